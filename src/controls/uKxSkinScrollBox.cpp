// The skinned scroll box.
#include "uKxSkinScrollBox.h"

#include <algorithm>

#include "vcl/TypInfo.h"

TClass TKxSkinScrollBox::StaticClass() {
  using T = TKxSkinScrollBox;
  // HScrollBar and VScrollBar reference separate scroll bar components, which are linked through
  // the setters below.
  static const TClass c = TClassBuilder<T>("TKxSkinScrollBox", TKxSkinCustomPanel::StaticClass())
                              .Component()
                              .Bool("CanFocused", &T::CanFocused, &T::SetCanFocused, false)
                              .Reference("HScrollBar", &TKxSkinScrollBar::StaticClass, &T::HScrollBar,
                                         &T::SetHScrollBar)
                              .Reference("VScrollBar", &TKxSkinScrollBar::StaticClass, &T::VScrollBar,
                                         &T::SetVScrollBar)
                              .Build();
  return c;
}

TKxSkinScrollBox::TKxSkinScrollBox(TComponent* AOwner) : TKxSkinCustomPanel(AOwner) {
  // The box takes child controls, has no border sides and is painted with alpha 0.
  SetControlStyle(ControlStyle() + TControlStyle{csAcceptsControls});
  SetBorderSides(TSides{});
  SetAlpha(0);
  SetBounds(Left(), Top(), 150, 150);
}

TKxSkinScrollBox::~TKxSkinScrollBox() {
  // Bars that outlive the box keep no handler that points into it.
  SetHScrollBar(nullptr);
  SetVScrollBar(nullptr);
}

void TKxSkinScrollBox::CreateParams(TCreateParams& Params) {
  TKxSkinCustomPanel::CreateParams(Params);
  // Without these class styles, a resize does not invalidate the whole window.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// ----- links ---------------------------------------------------------------------------------------
void TKxSkinScrollBox::LinkBar(TKxSkinScrollBar*& Field, TKxSkinScrollBar* Value, bool Horizontal) {
  // Relinking the same bar does nothing. The old bar's handlers capture this box, so they are
  // cleared before the box lets go of the bar.
  if (Field == Value) return;
  if (Field) {
    Field->OnChange = nullptr;
    Field->OnLastChange = nullptr;
    Field->RemoveFreeNotification(this);
  }
  Field = Value;
  if (!Value) return;
  Value->FreeNotification(this);
  // A linked bar is made non-focusable and enabled, and starts hidden; UpdateRange shows it once
  // the content overflows.
  Value->SetCanFocused(false);
  Value->SetEnabled(true);
  Value->SetVisible(false);
  if (Horizontal) {
    Value->OnChange = [this](TObject* S) { OnHScrollBarChange(S); };
    Value->OnLastChange = [this](TObject* S) { OnHScrollBarLastChange(S); };
  } else {
    Value->OnChange = [this](TObject* S) { OnVScrollBarChange(S); };
    Value->OnLastChange = [this](TObject* S) { OnVScrollBarLastChange(S); };
  }
}

void TKxSkinScrollBox::SetHScrollBar(TKxSkinScrollBar* Value) {
  if (Value == FHScrollBar) return;
  LinkBar(FHScrollBar, Value, true);
  // The baseline is set so the first OnChange scrolls only by the difference from this position.
  FOldHScrollBarPos = FHScrollBar ? FHScrollBar->Position() : 0;
  GetHRange();
}

void TKxSkinScrollBox::SetVScrollBar(TKxSkinScrollBar* Value) {
  if (Value == FVScrollBar) return;
  LinkBar(FVScrollBar, Value, false);
  FOldVScrollBarPos = FVScrollBar ? FVScrollBar->Position() : 0;
  GetVRange();
}

void TKxSkinScrollBox::Notification(TComponent* AComponent, TOperation Operation) {
  TKxSkinCustomPanel::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // A bar that is being freed is forgotten; its handlers go with it.
  if (AComponent == FHScrollBar) FHScrollBar = nullptr;
  if (AComponent == FVScrollBar) FVScrollBar = nullptr;
}

// ----- scrolling -----------------------------------------------------------------------------------
void TKxSkinScrollBox::ScrollControls(bool Horizontal, int Delta) {
  // Content moves opposite to the bar: a position 10 higher shifts the children 10 pixels up or
  // left.
  if (Delta == 0) return;
  if (Horizontal)
    ScrollBy(-Delta, 0);
  else
    ScrollBy(0, -Delta);
}

void TKxSkinScrollBox::HScrollControls(int Delta) { ScrollControls(true, Delta); }

void TKxSkinScrollBox::VScrollControls(int Delta) {
  ScrollControls(false, Delta);
  Invalidate();
}

void TKxSkinScrollBox::OnHScrollBarChange(TObject*) {
  // The handler is skipped during UpdateRange, which scrolls the children itself once SetRange is
  // done.
  if (!FHScrollBar || FUpdatingRange) return;
  HScrollControls(FHScrollBar->Position() - FOldHScrollBarPos);
  FOldHScrollBarPos = FHScrollBar->Position();
}

void TKxSkinScrollBox::OnVScrollBarChange(TObject*) {
  if (!FVScrollBar || FUpdatingRange) return;
  VScrollControls(FVScrollBar->Position() - FOldVScrollBarPos);
  FOldVScrollBarPos = FVScrollBar->Position();
}

void TKxSkinScrollBox::OnHScrollBarLastChange(TObject*) { Invalidate(); }
void TKxSkinScrollBox::OnVScrollBarLastChange(TObject*) { Invalidate(); }

void TKxSkinScrollBox::HScroll(int APosition) {
  // A bar with no page has nothing to scroll.
  if (!FHScrollBar || FHScrollBar->PageSize() == 0) return;
  FHScrollBar->SetPosition(APosition);
}

void TKxSkinScrollBox::VScroll(int APosition) {
  if (!FVScrollBar || FVScrollBar->PageSize() == 0) return;
  // The request is capped at Max - PageSize before the bar applies its own clamp.
  APosition = std::min(APosition, FVScrollBar->Max() - FVScrollBar->PageSize());
  FVScrollBar->SetPosition(APosition);
}

void TKxSkinScrollBox::ScrollToControl(TControl* C) {
  if (!C || C->Parent() != this) return;
  // e is the edge that lies outside the view: the near edge when the child starts before the view,
  // otherwise its far edge. Example: Left -30 at position 50 with no growth offset gives position
  // 20. The bar clamps the result.
  if (FHScrollBar && FHScrollBar->Visible() && (C->Left() < 0 || C->Left() + C->Width() > Width())) {
    const int e = C->Left() < 0 ? C->Left() : C->Left() + C->Width();
    FHScrollBar->SetPosition(FHScrollBar->Position() + e - FHSizeOffset);
  }
  if (FVScrollBar && FVScrollBar->Visible() && (C->Top() < 0 || C->Top() + C->Height() > Height())) {
    const int e = C->Top() < 0 ? C->Top() : C->Top() + C->Height();
    FVScrollBar->SetPosition(FVScrollBar->Position() + e - FVSizeOffset);
  }
}

void TKxSkinScrollBox::ReChange() {
  // Changing the height and back runs the size handling again, which refreshes the ranges of an
  // aligned box.
  const int h = Height();
  SetHeight(h + 1);
  SetHeight(h);
}

// ----- ranges ---------------------------------------------------------------------------------------
void TKxSkinScrollBox::UpDateScrollRange() {
  GetHRange();
  GetVRange();
}

void TKxSkinScrollBox::GetHRange() { UpdateRange(true); }
void TKxSkinScrollBox::GetVRange() { UpdateRange(false); }

void TKxSkinScrollBox::UpdateRange(bool Horizontal) {
  TKxSkinScrollBar* bar = Horizontal ? FHScrollBar : FVScrollBar;
  // Nothing happens without a bar or a parent, or during the box's own change of bar visibility.
  if (!bar || FInCheckScrollBars || !Parent()) return;
  int& oldPos = Horizontal ? FOldHScrollBarPos : FOldVScrollBarPos;
  int& sizeOffset = Horizontal ? FHSizeOffset : FVSizeOffset;
  const TRect client = ClientRect();
  const int cw = Horizontal ? client.Width() : client.Height();
  int r = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!c->Visible()) continue;
    // r is the farthest edge of any visible child in the current scrolled coordinates, or 0 when
    // no child is visible.
    r = std::max(r, Horizontal ? c->Left() + c->Width() : c->Top() + c->Height());
  }
  const int p = bar->Position();
  const std::int64_t t = std::int64_t(p) + r;  // content length
  const bool visible = bar->Visible();
  bool show = visible;
  auto alive = FAlive.Watch();
  FUpdatingRange = true;
  // Example: client height 150, a child's bottom at 250 and position 0 give t 250, so Max 249 and
  // page 150; the upper limit of 100 lets the last 150 pixels show.
  if (t > cw) {
    show = true;
    const int tMax = int(std::min<std::int64_t>(t - 1, INT32_MAX));
    int target = p;
    // Growth example: sizeOffset 40, p 80, r 120 in a 150 view gives target 40. Shrink example:
    // sizeOffset 0, p 80, r 100, old Max 299 and new tMax 179 give target 80-min(50,80)=30.
    if (p > 0 && r < cw && sizeOffset > 0) {
      // The box grew while scrolled and the content's far edge is now inside the view: the
      // content follows the growth back toward the origin.
      target = p - std::min(sizeOffset, p);
    } else if (sizeOffset == 0 && tMax < bar->Max() && p > 0 && r < cw) {
      // The content shrank while scrolled, leaving a gap at the far edge.
      target = p - std::min(cw - r, p);
    }
    // The growth is used once: later updates start from the new state.
    sizeOffset = 0;
    bar->SetRange(0, tMax, cw, target);
  } else {
    sizeOffset = 0;
    // Content that fits collapses the range to zero and hides the bar. The position becomes 0, so
    // the children scroll back by p.
    bar->SetRange(0, 0, 0, 0);
    show = false;
  }
  if (!alive) return;
  // The guard is cleared only if the box still exists.
  FUpdatingRange = false;
  // The children show the bar's position, whichever way it got there (stored, or clamped by the bar).
  ScrollControls(Horizontal, bar->Position() - p);
  if (!Horizontal) Invalidate();
  oldPos = bar->Position();
  // FInCheckScrollBars blocks re-entry: showing or hiding the bar and realigning lead back through
  // AlignControls into UpDateScrollRange.
  if (show != visible) {
    FInCheckScrollBars = true;
    bar->SetVisible(show);
    if (Align() != alNone) {
      Parent()->Realign();
      Realign();
    }
    FInCheckScrollBars = false;
  }
}

// Gives aligned children a rectangle shifted back by the bar positions and as large as the whole
// range, so they lay out in content coordinates. Example: vertical Max 249, position 40 and a
// 150-pixel client give a rectangle with top -40 and height 250.
void TKxSkinScrollBox::AdjustClientRect(TRect& Rect) {
  const TRect client = ClientRect();
  const bool h = FHScrollBar && FHScrollBar->Visible();
  const bool v = FVScrollBar && FVScrollBar->Visible();
  const int x = h ? -FHScrollBar->Position() : 0;
  const int y = v ? -FVScrollBar->Position() : 0;
  // The content runs over the bars' whole range (0 .. Max).
  const int w = h ? std::max(FHScrollBar->Max() + 1, client.Width()) : client.Width();
  const int ht = v ? std::max(FVScrollBar->Max() + 1, client.Height()) : client.Height();
  Rect = TRect{x, y, x + w, y + ht};
  TKxSkinCustomPanel::AdjustClientRect(Rect);
}

void TKxSkinScrollBox::AlignControls(TControl* AControl, TRect& Rect) {
  // The ranges are refreshed before the children are aligned.
  UpDateScrollRange();
  TKxSkinCustomPanel::AlignControls(AControl, Rect);
}

void TKxSkinScrollBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  const int oldW = Width(), oldH = Height();
  TKxSkinCustomPanel::SetBounds(ALeft, ATop, AWidth, AHeight);
  // Records how much the box grew, for UpdateRange: a width going from 150 to 190 gives 40, while
  // shrinking or a first size from 0 gives 0. An aligned box updates its ranges here; other boxes
  // update in WMWindowPosChanged.
  FHSizeOffset = oldW != 0 && Width() > oldW ? Width() - oldW : 0;
  if (Align() != alNone) GetHRange();
  FVSizeOffset = oldH != 0 && Height() > oldH ? Height() - oldH : 0;
  if (Align() != alNone) GetVRange();
}

void TKxSkinScrollBox::WMWindowPosChanged(TMessage& M) {
  TKxSkinCustomPanel::WMWindowPosChanged(M);
  // Only a box that is not aligned refreshes its ranges here; aligned boxes refresh in SetBounds.
  if (HandleAllocated() && Align() == alNone) {
    GetVRange();
    GetHRange();
  }
}

void TKxSkinScrollBox::CMVisibleChanged(TMessage& M) {
  TKxSkinCustomPanel::CMVisibleChanged(M);
  // The bars come and go with the box (a bar with nothing to scroll stays hidden).
  for (TKxSkinScrollBar* bar : {FHScrollBar, FVScrollBar})
    if (bar) bar->SetVisible(Visible() && bar->PageSize() != 0);
}

void TKxSkinScrollBox::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_COMMAND:
    case CN_COMMAND:
      // While FClicksDisabled is set, command notifications are dropped.
      if (FClicksDisabled) return;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A press on an unfocused box takes the focus first; a press that could not focus it is dropped.
      if (FCanFocused && !Designing() && !KxFocusOnPress(this, FClicksDisabled, FAlive)) return;
      break;
    default: break;
  }
  TKxSkinCustomPanel::WndProc(M);
}
