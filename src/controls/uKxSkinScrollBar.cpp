// The skinned scroll bar.
#include "uKxSkinScrollBar.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "uKxComm.h"
#include "vcl/Forms.h"
#include "vcl/TypInfo.h"

namespace {

// Nearest integer, halves to even.
std::int64_t RoundEven(double V) { return std::int64_t(std::nearbyint(V)); }

// Narrows a 64-bit result to int and saturates instead of wrapping. For example, Position +
// SmallChange beyond INT_MAX becomes INT_MAX.
int ClampInt(std::int64_t V) {
  return int(std::clamp<std::int64_t>(V, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Geometry and the value model
// ---------------------------------------------------------------------------------------------
std::int64_t KxScrollUpperLimit(int Max, int PageSize) {
  // Returns the highest reachable position: with a page, the page's last unit must still lie at or
  // below Max, so Max 100 with PageSize 10 gives 91. PageSize 0 means there is no page, and the
  // limit is Max itself. The 64-bit math keeps values near the int limits exact.
  return PageSize != 0 ? std::int64_t(Max) - PageSize + 1 : std::int64_t(Max);
}

// Lays out the thumb along the track. r is the position's fraction of the travel. Offset1 and
// Offset2 are the extremes of the thumb's centre, half a thumb in from each track end. BOffset is
// how far the centre sits past Offset1. Example: track 20..180, Min 0, Max 99, PageSize 20,
// Position 40, MinThumb 8 gives length round(160*20/100)=32, r=40/80=0.5, Offset1 36, Offset2 164,
// BOffset 64, thumb 84..116.
TKxScrollThumb KxScrollThumbLayout(TScrollBarKind Kind, int TrackStart, int TrackEnd, int Min, int Max, int PageSize,
                                   int Position, int MinThumb) {
  const std::int64_t span = std::int64_t(Max) - Min;
  double r = span == 0 ? 0.0 : double(std::int64_t(Position) - Min) / double(span);
  // Without a page the thumb is MinThumb long and r is (Position-Min)/(Max-Min). Position 25 in
  // 0..100 gives 0.25, and an empty range gives 0.
  int t = MinThumb;
  if (PageSize != 0) {
    const std::int64_t count = span + 1;
    const std::int64_t len = std::int64_t(TrackEnd) - TrackStart;
    t = count == 0 ? 0 : ClampInt(RoundEven(double(len) * double(PageSize) / double(count)));
    // A page larger than the range fills the track and no more.
    t = std::max(int(std::min<std::int64_t>(t, len)), MinThumb);
    // divisor is the upper limit minus Min. When it is zero or less, the page covers the whole
    // range and the thumb is pinned: at the far end on horizontal bars, at the near end on
    // vertical ones.
    const std::int64_t divisor = std::int64_t(Max) - PageSize + 1 - Min;
    if (divisor > 0)
      r = double(std::int64_t(Position) - Min) / double(divisor);
    else
      r = Kind == sbHorizontal ? 1.0 : 0.0;
  }
  TKxScrollThumb th;
  th.Length = t;
  th.Offset1 = TrackStart + t / 2;
  th.Offset2 = TrackEnd - t / 2;
  // The centre offset is the centre's travel scaled by r, rounded half to even.
  th.BOffset = ClampInt(RoundEven(double(th.Offset2 - th.Offset1) * r));
  th.Start = th.Offset1 + th.BOffset - t / 2;
  th.End = th.Offset1 + th.BOffset + t / 2;
  return th;
}

// Does the inverse of the layout. The new centre offset (press-time BOffset plus the pointer's
// movement) becomes a fraction of the centre travel, clamped to 0..1, and that fraction is scaled
// to the position range. Continuing the layout example: a 16-pixel drag from BOffset 64 over
// travel 128 gives 0.625, and range 99-0-20+1=80 turns it into position 50.
int KxScrollDragPosition(int Delta, int OldBOffset, int Offset1, int Offset2, int Min, int Max, int PageSize) {
  const std::int64_t travel = std::int64_t(Offset2) - Offset1;
  // With zero travel, which happens when the thumb fills the track, every drag maps to Min.
  double c = travel > 0 ? double(std::int64_t(Delta) + OldBOffset) / double(travel) : 0.0;
  c = std::clamp(c, 0.0, 1.0);
  const std::int64_t range =
      PageSize != 0 ? std::int64_t(Max) - Min - PageSize + 1 : std::int64_t(Max) - Min;
  return ClampInt(RoundEven(double(range) * c) + Min);
}

// ---------------------------------------------------------------------------------------------
// TKxSkinScrollBar
// ---------------------------------------------------------------------------------------------
TClass TKxSkinScrollBar::StaticClass() {
  using T = TKxSkinScrollBar;
  // Built once on the first call and shared afterwards. The string properties name the skin images
  // for each part and state.
  static const TClass c =
      TClassBuilder<T>("TKxSkinScrollBar", TKxSkinCustomControl::StaticClass())
          .Component()
          .Enum("Kind", &TScrollBarKindInfo, &T::Kind, &T::SetKind, sbHorizontal)
          .Int("Min", &T::Min, &T::SetMin, 0)
          .Int("Max", &T::Max, &T::SetMax, 100)
          .Int("PageSize", &T::PageSize, &T::SetPageSize, 0)
          .Int("Position", &T::Position, &T::SetPosition, 0)
          .Int("SmallChange", &T::SmallChange, &T::SetSmallChange, 1)
          .Int("LargeChange", &T::LargeChange, &T::SetLargeChange, 1)
          .Bool("AutoHide", &T::AutoHide, &T::SetAutoHide, false)
          .Bool("CanFocused", &T::CanFocused, &T::SetCanFocused, false)
          .Str("Scrollbar_bar_down", &T::Scrollbar_bar_down, &T::SetScrollbar_bar_down, "KxSkinScrollbar_bar_down")
          .Str("Scrollbar_bar_highlight", &T::Scrollbar_bar_highlight, &T::SetScrollbar_bar_highlight,
               "KxSkinScrollbar_bar_highlight")
          .Str("Scrollbar_bar_normal", &T::Scrollbar_bar_normal, &T::SetScrollbar_bar_normal,
               "KxSkinScrollbar_bar_normal")
          .Str("Scrollbar_bkg", &T::Scrollbar_bkg, &T::SetScrollbar_bkg, "KxSkinScrollbar_bkg")
          .Str("Scrollbar_horz_bkg", &T::Scrollbar_horz_bkg, &T::SetScrollbar_horz_bkg, "KxSkinScrollbar_horz_bkg")
          .Str("Scrollbar_horzbar_down", &T::Scrollbar_horzbar_down, &T::SetScrollbar_horzbar_down,
               "KxSkinScrollbar_horzbar_down")
          .Str("Scrollbar_horzbar_highlight", &T::Scrollbar_horzbar_highlight, &T::SetScrollbar_horzbar_highlight,
               "KxSkinScrollbar_horzbar_highlight")
          .Str("Scrollbar_horzbar_normal", &T::Scrollbar_horzbar_normal, &T::SetScrollbar_horzbar_normal,
               "KxSkinScrollbar_horzbar_normal")
          .Str("Scrollbar_arrowup_normal", &T::Scrollbar_arrowup_normal, &T::SetScrollbar_arrowup_normal,
               "KxSkinScrollbar_arrowup_normal")
          .Str("Scrollbar_arrowup_highlight", &T::Scrollbar_arrowup_highlight, &T::SetScrollbar_arrowup_highlight,
               "KxSkinScrollbar_arrowup_highlight")
          .Str("Scrollbar_arrowup_down", &T::Scrollbar_arrowup_down, &T::SetScrollbar_arrowup_down,
               "KxSkinScrollbar_arrowup_down")
          .Str("Scrollbar_arrowdown_normal", &T::Scrollbar_arrowdown_normal, &T::SetScrollbar_arrowdown_normal,
               "KxSkinScrollbar_arrowdown_normal")
          .Str("Scrollbar_arrowdown_highlight", &T::Scrollbar_arrowdown_highlight,
               &T::SetScrollbar_arrowdown_highlight, "KxSkinScrollbar_arrowdown_highlight")
          .Str("Scrollbar_arrowdown_down", &T::Scrollbar_arrowdown_down, &T::SetScrollbar_arrowdown_down,
               "KxSkinScrollbar_arrowdown_down")
          .Str("Scrollbar_arrowleft_normal", &T::Scrollbar_arrowleft_normal, &T::SetScrollbar_arrowleft_normal,
               "KxSkinScrollbar_arrowleft_normal")
          .Str("Scrollbar_arrowleft_highlight", &T::Scrollbar_arrowleft_highlight,
               &T::SetScrollbar_arrowleft_highlight, "KxSkinScrollbar_arrowleft_highlight")
          .Str("Scrollbar_arrowleft_down", &T::Scrollbar_arrowleft_down, &T::SetScrollbar_arrowleft_down,
               "KxSkinScrollbar_arrowleft_down")
          .Str("Scrollbar_arrowright_normal", &T::Scrollbar_arrowright_normal, &T::SetScrollbar_arrowright_normal,
               "KxSkinScrollbar_arrowright_normal")
          .Str("Scrollbar_arrowright_highlight", &T::Scrollbar_arrowright_highlight,
               &T::SetScrollbar_arrowright_highlight, "KxSkinScrollbar_arrowright_highlight")
          .Str("Scrollbar_arrowright_down", &T::Scrollbar_arrowright_down, &T::SetScrollbar_arrowright_down,
               "KxSkinScrollbar_arrowright_down")
          .Build();
  return c;
}

TKxSkinScrollBar::TKxSkinScrollBar(TComponent* AOwner) : TKxSkinCustomControl(AOwner) {
  // csCaptureMouse keeps moves and the release arriving after a press, even when the pointer
  // leaves the bar during a drag or a hold.
  SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque});
  SetBounds(Left(), Top(), 200, 19);
  SetColor(clWhite);
}

TKxSkinScrollBar::~TKxSkinScrollBar() {
  // Both timers belong to the window handle, so they can only be killed while the handle exists.
  if (HandleAllocated()) {
    KillTimer(WindowHandle(), KxScrollRepeatTimerId);
    KillTimer(WindowHandle(), KxScrollRealignTimerId);
  }
  // Unbinding also drops the free notification registered on the bound control.
  SetBindingWinControl(nullptr);
}

// ----- value model -----------------------------------------------------------------------------
int TKxSkinScrollBar::MaxPosition() const { return ClampInt(KxScrollUpperLimit(FMax, FPageSize)); }

// Clamps to the upper limit first and to Min second, so a limit below Min yields Min. OnChange
// fires only on a real change and only after Invalidate. The handler may free the bar, which is
// why callers watch FAlive.
void TKxSkinScrollBar::SetPosition(int Value) {
  std::int64_t v = std::min<std::int64_t>(Value, KxScrollUpperLimit(FMax, FPageSize));
  v = std::max<std::int64_t>(v, FMin);
  if (v == FPosition) return;
  FPosition = int(v);
  Invalidate();
  if (OnChange) OnChange(this);
}

void TKxSkinScrollBar::SetMin(int Value) {
  FMin = Value;
  // Min is raised directly, with no OnChange. Position is never checked against the upper limit
  // here.
  if (FPosition < Value) FPosition = Value;
  Invalidate();
}

void TKxSkinScrollBar::SetMax(int Value) {
  FMax = Value;
  // The position stays an absolute value: it is lowered only as far as the new upper limit.
  const std::int64_t limit = KxScrollUpperLimit(Value, FPageSize);
  // If the new limit is below Min, Min wins. Example: Max lowered to 50 with PageSize 10 and
  // Position 80 gives limit 41, so Position becomes 41 without an OnChange.
  if (FPosition > limit) FPosition = int(std::max<std::int64_t>(limit, FMin));
  Invalidate();
}

void TKxSkinScrollBar::SetPageSize(int Value) {
  // Accepts only a non-negative page that keeps the current position reachable. With Max 100 and
  // Position 95, a page of 10 gives 105 > 101 and is ignored without notice. The control is
  // repainted either way.
  if (Value >= 0 && std::int64_t(FPosition) + Value <= std::int64_t(FMax) + 1) FPageSize = Value;
  Invalidate();
}

void TKxSkinScrollBar::SetSmallChange(int Value) {
  FSmallChange = Value;
  Invalidate();
}

void TKxSkinScrollBar::SetLargeChange(int Value) {
  FLargeChange = Value;
  Invalidate();
}

// Sets all four values at once, with no check among Min, Max and PageSize. Nothing changes at
// design time. A position inside the range is stored directly and fires no OnChange; only a
// clamped one goes through SetPosition and may fire it.
void TKxSkinScrollBar::SetRange(int AMin, int AMax, int APageSize, int APosition) {
  if (IsDesigning()) return;
  FMin = AMin;
  FMax = AMax;
  FPageSize = APageSize;
  const std::int64_t limit = KxScrollUpperLimit(AMax, APageSize);
  auto alive = FAlive.Watch();
  if (APosition < AMin)
    SetPosition(FMin);
  else if (APosition > limit)
    SetPosition(ClampInt(limit));
  else
    FPosition = APosition;
  // If an OnChange handler freed the bar, nothing here touches it again.
  if (!alive) return;
  ApplyAutoHide();
  Invalidate();
}

// With AutoHide on, the bar is visible exactly when it has a page. An aligned bar asks for a
// realign through the realign timer instead of realigning right away.
void TKxSkinScrollBar::ApplyAutoHide() {
  if (!FAutoHide) return;
  const bool show = FPageSize != 0;
  if (show == Visible()) return;
  SetVisible(show);
  if (Align() != alNone && HandleAllocated())
    SetTimer(WindowHandle(), KxScrollRealignTimerId, KxScrollRealignDelay, nullptr);
}

void TKxSkinScrollBar::SetKind(TScrollBarKind Value) {
  SetAndInvalidate(FKind, Value);
  // An orientation that disagrees with the shape swaps width and height, so a horizontal 200x19
  // bar made vertical becomes 19x200.
  if ((FKind == sbHorizontal && Height() > Width()) || (FKind == sbVertical && Width() > Height()))
    SetBounds(Left(), Top(), Height(), Width());
}

void TKxSkinScrollBar::SetAutoHide(bool Value) {
  FAutoHide = Value;
  // Turning AutoHide on hides the bar at once. Turning it off leaves visibility as it is.
  if (Value) SetVisible(false);
}

void TKxSkinScrollBar::SetCanFocused(bool Value) {
  FCanFocused = Value;
  SetTabStop(Value);
}

void TKxSkinScrollBar::SetBindingWinControl(TWinControl* Control) {
  // Setting the same control again does nothing. Registering for free notification lets
  // Notification clear the pointer when that control is destroyed.
  if (FBindingWinControl == Control) return;
  if (FBindingWinControl) FBindingWinControl->RemoveFreeNotification(this);
  FBindingWinControl = Control;
  if (Control) Control->FreeNotification(this);
}

void TKxSkinScrollBar::Notification(TComponent* AComponent, TOperation Operation) {
  TKxSkinCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FBindingWinControl) FBindingWinControl = nullptr;
}

// ----- layout and painting -----------------------------------------------------------------------
void TKxSkinScrollBar::Resize() {
  TKxSkinCustomControl::Resize();
  // The thickness comes from the track image.
  if (FKind == sbHorizontal) {
    TKxSkinImage* bkg = KxLookupImage(FScrollbar_horz_bkg, true);
    const int h = bkg ? bkg->Height() : 0;
    if (h != Height()) SetHeight(h);
  } else {
    TKxSkinImage* bkg = KxLookupImage(FScrollbar_bkg, true);
    const int w = bkg ? bkg->Width() : 0;
    if (w != Width()) SetWidth(w);
  }
}

// Places the arrows at the two ends and the track between them, sized from the arrow image, then
// places the thumb. If the arrow image is missing, the arrow rectangles and NewTrackArea keep
// their earlier values. Offset1, Offset2 and BOffset are stored so MouseDown and MouseMove can
// start and follow a drag.
void TKxSkinScrollBar::CalcRects() {
  const int w = Width(), h = Height();
  int trackStart = 0, trackEnd = 0;
  if (FKind == sbVertical) {
    if (TKxSkinImage* a = KxLookupImage(FScrollbar_arrowup_normal, true)) {
      const int ah = a->Height();
      FButtons[KxScrollDecArrow].R = TRect{0, 0, w, ah};
      FButtons[KxScrollIncArrow].R = TRect{0, h - ah, w, h};
      NewTrackArea = TRect{0, ah, w, h - ah};
    }
    trackStart = NewTrackArea.Top;
    trackEnd = NewTrackArea.Bottom;
  } else {
    if (TKxSkinImage* a = KxLookupImage(FScrollbar_arrowleft_normal, true)) {
      const int aw = a->Width();
      FButtons[KxScrollDecArrow].R = TRect{0, 0, aw, a->Height()};
      FButtons[KxScrollIncArrow].R = TRect{w - aw, 0, w, h};
      NewTrackArea = TRect{aw, 0, w - aw, h};
    }
    trackStart = NewTrackArea.Left;
    trackEnd = NewTrackArea.Right;
  }
  const TKxScrollThumb th = KxScrollThumbLayout(FKind, trackStart, trackEnd, FMin, FMax, FPageSize, FPosition,
                                                GetDPIScaledPixels(this, KxScrollMinThumb));
  FThumbLength = th.Length;
  Offset1 = th.Offset1;
  Offset2 = th.Offset2;
  BOffset = th.BOffset;
  FButtons[KxScrollThumb].R = FKind == sbVertical
                                  ? TRect{NewTrackArea.Left, th.Start, NewTrackArea.Right, th.End}
                                  : TRect{th.Start, NewTrackArea.Top, th.End, NewTrackArea.Bottom};
}

void TKxSkinScrollBar::DrawBody(TBitmap32* Buffer) {
  const int w = Width(), h = Height();
  if (w <= 0 || h <= 0) return;
  TKxSkinImage* leftHi = KxLookupImage(FScrollbar_arrowleft_highlight, true);
  TKxSkinImage* upHi = KxLookupImage(FScrollbar_arrowup_highlight, true);
  TKxSkinImage* horzBkg = KxLookupImage(FScrollbar_horz_bkg, true);
  TKxSkinImage* vertBkg = KxLookupImage(FScrollbar_bkg, true);
  // If any of these four images is missing, no part of the bar is painted.
  if (!leftHi || !upHi || !horzBkg || !vertBkg) return;
  // The rectangles are recomputed on every paint, so the thumb always matches the current
  // Position.
  CalcRects();
  const bool vertical = FKind == sbVertical;

  // The track between the arrows.
  if (vertical) {
    const int len = h - 2 * upHi->Height();
    // The track image is stretched to the space between the arrows, but never drawn shorter than
    // its own length.
    if (auto img = ResizeVertImg(vertBkg, std::max(len, vertBkg->Height()))) Buffer->Draw(0, upHi->Height(), *img);
  } else {
    const int len = w - 2 * leftHi->Width();
    if (len > 0)
      if (auto img = ResizeHorzImg(horzBkg, std::max(len, horzBkg->Width()), 0))
        Buffer->Draw(leftHi->Width(), 0, *img);
  }

  // A focused bar draws every part with its pressed image.
  const bool focused = FCanFocused && Focused();
  // A part's image resized lengthwise to its rectangle, drawn blended at its top-left.
  auto drawPart = [&](const TkxControlButton& B, const TKxResID& Normal, const TKxResID& Hot, const TKxResID& Pressed,
                      bool NormalOnlyInside) {
    const TKxResID* name = nullptr;
    // The image is picked in this order: pressed when held or focused, hot when hovered, otherwise
    // normal. Arrows pass NormalOnlyInside, so an idle arrow is drawn only while the pointer is
    // over the bar; the thumb's normal image always shows.
    if (B.Down || focused)
      name = &Pressed;
    else if (B.MouseIn)
      name = &Hot;
    else if (!NormalOnlyInside || FMouseInClientRect)
      name = &Normal;
    if (!name) return;
    TKxSkinImage* src = KxLookupImage(*name, true);
    if (!src || src->Empty()) return;
    auto img = vertical ? ResizeVertImg(src, B.R.Height()) : ResizeHorzImg(src, B.R.Width(), 0);
    if (!img || img->Empty()) return;
    img->SetDrawMode(dmBlend);
    Buffer->Draw(B.R.Left, B.R.Top, *img);
  };
  // A disabled bar draws no thumb, but it still draws its arrows.
  if (Enabled()) {
    if (vertical)
      drawPart(FButtons[KxScrollThumb], FScrollbar_bar_normal, FScrollbar_bar_highlight, FScrollbar_bar_down, false);
    else
      drawPart(FButtons[KxScrollThumb], FScrollbar_horzbar_normal, FScrollbar_horzbar_highlight,
               FScrollbar_horzbar_down, false);
  }
  // The arrows are drawn after the thumb, so they cover it wherever the two overlap.
  if (vertical) {
    drawPart(FButtons[KxScrollIncArrow], FScrollbar_arrowdown_normal, FScrollbar_arrowdown_highlight,
             FScrollbar_arrowdown_down, true);
    drawPart(FButtons[KxScrollDecArrow], FScrollbar_arrowup_normal, FScrollbar_arrowup_highlight,
             FScrollbar_arrowup_down, true);
  } else {
    drawPart(FButtons[KxScrollIncArrow], FScrollbar_arrowright_normal, FScrollbar_arrowright_highlight,
             FScrollbar_arrowright_down, true);
    drawPart(FButtons[KxScrollDecArrow], FScrollbar_arrowleft_normal, FScrollbar_arrowleft_highlight,
             FScrollbar_arrowleft_down, true);
  }
}

// ----- hover -------------------------------------------------------------------------------------
void TKxSkinScrollBar::TestActive(int X, int Y) {
  // Finds which of the three parts (FButtons indices 0..2) holds the pointer; the first match
  // wins. While a part is captured, only that part can become active, so a hold never highlights a
  // different part.
  const TPoint p{X, Y};
  int found = -1;
  for (int i = 0; i < 3; ++i)
    if (FButtons[i].R.Contains(p)) {
      found = i;
      break;
    }
  if (CaptureButton != -1 && found != CaptureButton) found = -1;
  // If the active part has not changed, there is nothing to repaint or retime.
  if (found == ActiveButton) return;
  OldActiveButton = ActiveButton;
  ActiveButton = found;
  if (OldActiveButton != -1) {
    TkxControlButton& old = FButtons[OldActiveButton];
    old.MouseIn = false;
    Invalidate();
    // Moving off a held arrow pauses its repeat.
    if (old.Down && OldActiveButton != KxScrollThumb && HandleAllocated())
      KillTimer(WindowHandle(), KxScrollRepeatTimerId);
  }
  if (ActiveButton != -1) {
    TkxControlButton& cur = FButtons[ActiveButton];
    cur.MouseIn = true;
    Invalidate();
    // Back onto it: the repeat resumes.
    if (cur.Down && ActiveButton != KxScrollThumb && HandleAllocated())
      SetTimer(WindowHandle(), KxScrollRepeatTimerId, KxScrollRepeatInterval, nullptr);
  }
}

void TKxSkinScrollBar::MouseEnter() {
  TKxSkinCustomControl::MouseEnter();
  // At design time no hover state is tracked.
  if (IsDesigning()) return;
  FMouseInClientRect = true;
  Invalidate();
}

void TKxSkinScrollBar::MouseLeave() {
  TKxSkinCustomControl::MouseLeave();
  if (IsDesigning()) return;
  FMouseInClientRect = false;
  // While a part is captured or the thumb is dragged, its hover state is kept after the pointer
  // leaves.
  if (CaptureButton == -1 && !FDown && ActiveButton != -1) {
    FButtons[ActiveButton].MouseIn = false;
    OldActiveButton = ActiveButton;
    ActiveButton = -1;
  }
  // Only a page-increment repeat ends when the pointer leaves the bar; the other repeat modes keep
  // running.
  if (TimerMode == stmPageInc) StopRepeatTimer();
  Invalidate();
}

// ----- mouse -------------------------------------------------------------------------------------
void TKxSkinScrollBar::StartRepeatTimer(UINT Interval) {
  // SetTimer with an id that is already running replaces that timer's interval, which is how
  // RepeatStep switches from the first delay to the repeat rate.
  if (HandleAllocated()) SetTimer(WindowHandle(), KxScrollRepeatTimerId, Interval, nullptr);
}

void TKxSkinScrollBar::StopRepeatTimer() {
  if (HandleAllocated()) KillTimer(WindowHandle(), KxScrollRepeatTimerId);
  // TimerMode is reset even when there is no handle.
  TimerMode = stmNone;
}

// For the increment arrow, OnUpButtonClick replaces the default step when it is set; otherwise
// Position moves by SmallChange, summed in 64 bits and saturated. The decrement arrow works the
// same way with OnDownButtonClick.
void TKxSkinScrollBar::ArrowStep(int Button) {
  if (Button == KxScrollIncArrow) {
    if (OnUpButtonClick)
      OnUpButtonClick(this);
    else
      SetPosition(ClampInt(std::int64_t(FPosition) + FSmallChange));
  } else {
    if (OnDownButtonClick)
      OnDownButtonClick(this);
    else
      SetPosition(ClampInt(std::int64_t(FPosition) - FSmallChange));
  }
}

void TKxSkinScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The base handler may free the control, so nothing runs after it unless alive still holds.
  auto alive = FAlive.Watch();
  TKxSkinCustomControl::MouseDown(Button, Shift, X, Y);
  if (!alive || Button != mbLeft) return;
  MouseD = true;
  MX = X;
  MY = Y;
  // The rectangles are refreshed so the hit test below sees the current thumb.
  CalcRects();
  TimerMode = stmNone;
  // WaitMode makes the first timer tick only switch to the repeat interval.
  WaitMode = true;
  const TPoint p{X, Y};
  for (int i = 0; i < 3; ++i) {
    if (!FButtons[i].R.Contains(p)) continue;
    CaptureButton = i;
    FButtons[i].Down = true;
    Invalidate();
    if (i == KxScrollThumb) {
      // The press point and BOffset are the drag's origin. MouseMove measures from them each time
      // rather than step by step, so rounding does not add up.
      OMPos = FKind == sbVertical ? Y : X;
      OldBOffset = BOffset;
      FDown = true;
      Invalidate();
      return;
    }
    TimerMode = i == KxScrollIncArrow ? stmIncArrow : stmDecArrow;
    // An arrow steps once at the press and starts repeating after the first delay.
    StartRepeatTimer(KxScrollFirstRepeatDelay);
    ArrowStep(i);
    return;
  }
  if (!NewTrackArea.Contains(p)) return;
  const TRect& thumb = FButtons[KxScrollThumb].R;
  // A press inside the thumb was already handled above, so here the pointer is either before or
  // after the thumb along the bar's axis.
  const bool before = FKind == sbHorizontal ? X < thumb.Left : Y < thumb.Top;
  TimerMode = before ? stmPageDec : stmPageInc;
  StartRepeatTimer(KxScrollFirstRepeatDelay);
  if (before) {
    SetPosition(ClampInt(std::int64_t(FPosition) - FLargeChange));
    // alive is checked again because SetPosition's OnChange may have freed the bar.
    if (alive && OnPageUp) OnPageUp(this);
  } else {
    SetPosition(ClampInt(std::int64_t(FPosition) + FLargeChange));
    if (alive && OnPageDown) OnPageDown(this);
  }
}

void TKxSkinScrollBar::MouseMove(TShiftState Shift, int X, int Y) {
  auto alive = FAlive.Watch();
  TKxSkinCustomControl::MouseMove(Shift, X, Y);
  if (!alive) return;
  MX = X;
  MY = Y;
  TestActive(X, Y);
  if (!FDown) return;
  // For example, a vertical drag pressed at Y 100 and now at Y 116 gives d = 16.
  const int d = (FKind == sbVertical ? Y : X) - OMPos;
  int o1 = Offset1, o2 = Offset2;
  // With a page, the centre extremes are recomputed from the current thumb length, using the same
  // formula as the layout. Without a page, the stored offsets are used.
  if (FPageSize != 0) {
    const TRect& thumb = FButtons[KxScrollThumb].R;
    const int t = FKind == sbVertical ? thumb.Height() : thumb.Width();
    o1 = (FKind == sbVertical ? NewTrackArea.Top : NewTrackArea.Left) + t / 2;
    o2 = (FKind == sbVertical ? NewTrackArea.Bottom : NewTrackArea.Right) - t / 2;
  }
  SetPosition(KxScrollDragPosition(d, OldBOffset, o1, o2, FMin, FMax, FPageSize));
}

void TKxSkinScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  auto alive = FAlive.Watch();
  TKxSkinCustomControl::MouseUp(Button, Shift, X, Y);
  if (!alive) return;
  if (Button != mbLeft) return;
  MouseD = false;
  // This stops a page repeat, that is, any TimerMode at or after stmPageDec in its enum. An
  // arrow's repeat stops below, with its capture.
  if (TimerMode >= stmPageDec) StopRepeatTimer();
  const int captured = CaptureButton;
  if (captured != -1) {
    TkxControlButton& b = FButtons[captured];
    b.Down = false;
    if (ActiveButton != captured) b.MouseIn = false;
    if (captured == KxScrollThumb)
      FDown = false;
    else
      StopRepeatTimer();
    Invalidate();
  }
  CaptureButton = -1;
  // OnLastChange fires only when a thumb drag ends, after the capture has been cleared.
  if (captured == KxScrollThumb && OnLastChange) OnLastChange(this);
}

// ----- auto-repeat and the realign timer -----------------------------------------------------------
void TKxSkinScrollBar::RepeatStep() {
  // The first tick comes after KxScrollFirstRepeatDelay and does not step. The second press step
  // therefore comes after the first delay plus one KxScrollRepeatInterval.
  if (WaitMode) {
    WaitMode = false;
    StartRepeatTimer(KxScrollRepeatInterval);
    return;
  }
  auto alive = FAlive.Watch();
  switch (TimerMode) {
    case stmDecArrow: ArrowStep(KxScrollDecArrow); break;
    case stmIncArrow: ArrowStep(KxScrollIncArrow); break;
    case stmPageDec: {
      // Hover is refreshed at the last pointer point. The page repeat continues only while the
      // pointer is still beyond the thumb, and stops once the thumb reaches it.
      TestActive(MX, MY);
      const TRect& thumb = FButtons[KxScrollThumb].R;
      if (FKind == sbHorizontal ? MX < thumb.Left : MY < thumb.Top) {
        SetPosition(ClampInt(std::int64_t(FPosition) - FLargeChange));
        if (alive && OnPageUp) OnPageUp(this);
      } else {
        StopRepeatTimer();
      }
      break;
    }
    case stmPageInc: {
      TestActive(MX, MY);
      const TRect& thumb = FButtons[KxScrollThumb].R;
      if (FKind == sbHorizontal ? MX > thumb.Right : MY > thumb.Bottom) {
        SetPosition(ClampInt(std::int64_t(FPosition) + FLargeChange));
        if (alive && OnPageDown) OnPageDown(this);
      } else {
        StopRepeatTimer();
      }
      break;
    }
    // A tick that arrives with no mode stops the stray timer.
    default: StopRepeatTimer(); break;
  }
  // The thumb moved: the next page test sees where it is now.
  if (alive) CalcRects();
}

void TKxSkinScrollBar::WMTimer(TMessage& M) {
  if (M.WParam == KxScrollRepeatTimerId) {
    RepeatStep();
    return;
  }
  if (M.WParam == KxScrollRealignTimerId) {
    // The realign timer fires only once.
    if (HandleAllocated()) KillTimer(WindowHandle(), KxScrollRealignTimerId);
    // One pixel less and back: the parent re-arranges its aligned controls.
    const int h = Height();
    SetHeight(h - 1);
    SetHeight(h);
    return;
  }
  TKxSkinCustomControl::WMTimer(M);
}

// ----- keyboard, wheel and focus ---------------------------------------------------------------------
void TKxSkinScrollBar::KeyDown(WORD& Key, TShiftState Shift) {
  auto alive = FAlive.Watch();
  TKxSkinCustomControl::KeyDown(Key, Shift);
  // Arrow keys act only on a focusable bar: Left and Up decrease Position, Right and Down increase
  // it.
  if (!alive || !FCanFocused) return;
  switch (Key) {
    case VK_LEFT:
    case VK_UP: SetPosition(ClampInt(std::int64_t(FPosition) - FSmallChange)); break;
    case VK_RIGHT:
    case VK_DOWN: SetPosition(ClampInt(std::int64_t(FPosition) + FSmallChange)); break;
    default: break;
  }
}

bool TKxSkinScrollBar::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  if (FCanFocused && Focused()) {
    // A positive delta, meaning the wheel turned away from the user, decreases Position by
    // SmallChange once per message, whatever the delta's size. Returning true marks the wheel as
    // handled. An unfocused bar passes the wheel to the base class.
    SetPosition(ClampInt(std::int64_t(FPosition) + (WheelDelta > 0 ? -std::int64_t(FSmallChange) : FSmallChange)));
    return true;
  }
  return TKxSkinCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos);
}

void TKxSkinScrollBar::CMEnter(TMessage& M) {
  TKxSkinCustomControl::CMEnter(M);
  Invalidate();
}

void TKxSkinScrollBar::CMExit(TMessage& M) {
  TKxSkinCustomControl::CMExit(M);
  Invalidate();
}

void TKxSkinScrollBar::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_GETDLGCODE:
      if (FCanFocused) {
        // DLGC_WANTARROWS makes the dialog manager deliver the arrow keys to KeyDown instead of
        // using them to move focus.
        M.Result = DLGC_WANTARROWS;
        return;
      }
      break;
    case WM_COMMAND:
    case CN_COMMAND:
      // While FClicksDisabled is set, command notifications are dropped.
      if (FClicksDisabled) return;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A press on an unfocused bar takes the focus first; a press that could not focus it is dropped.
      if (FCanFocused && !IsDesigning() && !KxFocusOnPress(this, FClicksDisabled, FAlive)) return;
      break;
    default: break;
  }
  TKxSkinCustomControl::WndProc(M);
}
