/*
 * Shows a value between MinValue and MaxValue as a skinned bar. The background image is stretched
 * to the control's width, the progress image is resized to the value's share of that width, and an
 * optional thumb and a glowing caption are drawn over them. Once the track button is visible, the
 * bar also takes input: dragging the thumb, pressing on the track with a repeat timer that replays
 * the press, and arrow keys. Painting computes FTrackRct and FThumbRct, and the mouse handlers
 * hit-test against those rectangles, so input relies on a previous paint. The owned track-button
 * and caption objects report changes through OnChanged, which repaints the bar.
 */
#include "uKxSkinProgressBar.h"

#include <algorithm>
#include <cmath>

#include "uKxComm.h"
#include "uKxImageScope.h"
#include "uKxSkinPanel.h"
#include "uKxSliderInput.h"
#include "vcl/TypInfo.h"

// ---------------------------------------------------------------------------------------------
// TKxPBTrackButton
// ---------------------------------------------------------------------------------------------
TClass TKxPBTrackButton::StaticClass() {
  using T = TKxPBTrackButton;
  // Track-button properties carry no component registration; the progress bar owns the object and
  // exposes it as a sub-object.
  static const TClass c = TClassBuilder<T>("TKxPBTrackButton", TPersistent::StaticClass())
                              .Str("Normal", &T::Normal, &T::SetNormal, "")
                              .Str("Hot", &T::Hot, &T::SetHot, "")
                              .Bool("Visible", &T::Visible, &T::SetVisible, false)
                              .Int("Offset", &T::Offset, &T::SetOffset, 0)
                              .Bool("AlwaysShow", &T::AlwaysShow, &T::SetAlwaysShow, true)
                              .Build();
  return c;
}

void TKxPBTrackButton::Assign(TPersistent* Source) {
  // Sources of any other type go to the base class. Copying through the setters fires Changed for
  // each field that changes, so one Assign can trigger several repaints.
  auto* s = dynamic_cast<TKxPBTrackButton*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  SetNormal(s->FNormal);
  SetHot(s->FHot);
  SetVisible(s->FVisible);
  SetOffset(s->FOffset);
  SetAlwaysShow(s->FAlwaysShow);
}

void TKxPBTrackButton::Changed() {
  if (OnChanged) OnChanged(this);
}

void TKxPBTrackButton::SetNormal(const TKxResID& Value) {
  if (FNormal == Value) return;
  FNormal = Value;
  Changed();
}

void TKxPBTrackButton::SetHot(const TKxResID& Value) {
  if (FHot == Value) return;
  FHot = Value;
  Changed();
}

void TKxPBTrackButton::SetVisible(bool Value) {
  // Unlike the other setters, this one notifies even when the value is unchanged.
  FVisible = Value;
  Changed();
}

void TKxPBTrackButton::SetOffset(std::int32_t Value) {
  if (FOffset == Value) return;
  FOffset = Value;
  Changed();
}

void TKxPBTrackButton::SetAlwaysShow(bool Value) {
  if (FAlwaysShow == Value) return;
  FAlwaysShow = Value;
  Changed();
}

// ---------------------------------------------------------------------------------------------
// TKxSkinProgressBar
// ---------------------------------------------------------------------------------------------
TClass TKxSkinProgressBar::StaticClass() {
  using T = TKxSkinProgressBar;
  // Caption and TrackButton are published as owned sub-objects with their own properties. The rest
  // are plain values with their defaults.
  static const TClass c = TClassBuilder<T>("TKxSkinProgressBar", TKxSkinCustomControl::StaticClass())
                              .Component()
                              .Object("Caption", &TKxCaption::StaticClass, &T::Caption)
                              .Str("Bar_Progress", &T::Bar_Progress, &T::SetBar_Progress, "KxSkinBar_cur")
                              .Str("Bar_Background", &T::Bar_Background, &T::SetBar_Background, "KxSkinBar_base")
                              .Int("BarLeftRightSize", &T::BarLeftRightSize, &T::SetBarLeftRightSize, 6)
                              .Object("TrackButton", &TKxPBTrackButton::StaticClass, &T::TrackButton)
                              .Int("MinValue", &T::MinValue, &T::SetMinValue, 0)
                              .Int("MaxValue", &T::MaxValue, &T::SetMaxValue, 100)
                              .Int("Value", &T::Value, &T::SetValue, 50)
                              .Build();
  return c;
}

TKxSkinProgressBar::TKxSkinProgressBar(TComponent* AOwner)
    : TKxSkinCustomControl(AOwner),
      FTrackButton(std::make_unique<TKxPBTrackButton>()),
      FCaption(std::make_unique<TKxCaption>()) {
  // Both callbacks capture this. The destructor clears them before the owned objects are
  // destroyed.
  FTrackButton->OnChanged = [this](TObject*) { Invalidate(); };
  FCaption->OnChanged = [this](TObject*) { Invalidate(); };
  FRepeatTimer = kxslider::MakeRepeatTimer(this, [this](TObject* Sender) { RepeatTimer(Sender); });
  SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks});
  // The default size is 150x17, which is above the 30-pixel minimum width that DrawBody needs to
  // paint the bar.
  SetBounds(Left(), Top(), 150, 17);
}

TKxSkinProgressBar::~TKxSkinProgressBar() {
  // Removing the callbacks and stopping the repeat timer first means nothing calls back into this
  // control while its members are torn down.
  FTrackButton->OnChanged = nullptr;
  FCaption->OnChanged = nullptr;
  kxslider::StopRepeat(FRepeatTimer);
}

double TKxSkinProgressBar::Range() const {
  // The range is computed in double, so extreme limits cannot overflow int. A zero range becomes 1
  // to avoid dividing by zero. If Min is greater than Max, the range is negative.
  const double r = double(FMaxValue) - double(FMinValue);
  return r == 0 ? 1.0 : r;
}

void TKxSkinProgressBar::DoValueChanged() {
  // While an update is open, value-change events are suppressed, and EndUpdate does not replay
  // them.
  if (FUpdateCount > 0) return;
  if (OnChanged) OnChanged(this);
}

void TKxSkinProgressBar::SetValue(std::int32_t Value) {
  // The value is clamped between the two limits in whichever order they are set. With 0 and 100,
  // 150 becomes 100, and limits of 100 and 0 give the same result.
  const std::int32_t v = std::clamp(Value, std::min(FMinValue, FMaxValue), std::max(FMinValue, FMaxValue));
  if (v == FValue) return;
  FValue = v;
  // Repainting waits for EndUpdate while an update is open, but the event path is still called so
  // its own check applies.
  if (FUpdateCount == 0) Invalidate();
  DoValueChanged();
}

void TKxSkinProgressBar::SetMinValue(std::int32_t Value) {
  FMinValue = Value;
  if (FValue < FMinValue) FValue = FMinValue;  // into the range without an event
  Invalidate();
}

void TKxSkinProgressBar::SetMaxValue(std::int32_t Value) {
  FMaxValue = Value;
  if (FValue > FMaxValue) FValue = FMaxValue;
  Invalidate();
}

void TKxSkinProgressBar::SetBarLeftRightSize(std::int32_t Value) {
  FBarLeftRightSize = Value;
  Invalidate();
}

void TKxSkinProgressBar::SetTrackButton(TKxPBTrackButton* Value) {
  FTrackButton->Assign(Value);
  Invalidate();
}

void TKxSkinProgressBar::SetCaption(TKxCaption* Value) {
  FCaption->Assign(Value);
  Invalidate();
}

void TKxSkinProgressBar::EndUpdate() {
  // An unmatched call is ignored, so the counter never goes below zero. The last matching call
  // repaints once.
  if (FUpdateCount <= 0) return;
  if (--FUpdateCount == 0) Invalidate();
}

// Maps a horizontal position to a value and ignores Y. The grab offset from the thumb's centre is
// subtracted, so the thumb does not jump under the cursor. With FTrackRct 1..149, limits 0..100,
// offset 0 and X 75, the result is 100 * 74 / 148, which is 50.
std::int32_t TKxSkinProgressBar::ValueAt(int X, int Y) const {
  (void)Y;
  // Clamping the width to at least 1 avoids a division by zero when the track rectangle has never
  // been set.
  const int w = std::max(FTrackRct.Width(), 1);
  const double v = Range() * double(X - FTrackRct.Left - FThumbCenterOffsetX) / double(w) + FMinValue;
  const double clamped = std::clamp(v, double(std::min(FMinValue, FMaxValue)), double(std::max(FMinValue, FMaxValue)));
  return std::int32_t(kximg::RoundInt(clamped));
}

void TKxSkinProgressBar::DrawBody(TBitmap32* Buffer) {
  TKxSkinCustomControl::DrawBody(Buffer);
  // Controls narrower than 30 pixels show only what the base class painted.
  if (!Buffer || Buffer->Empty() || Width() < 30) return;
  TKxSkinImage* background = KxLookupImage(FBar_Background, true);
  if (!background || background->Empty()) return;  // no track: nothing at all
  Buffer->BeginUpdate();
  if (auto bg = ResizeImg(background, Width(), background->Height()))
    Buffer->Draw(0, (Height() - bg->Height()) / 2, *bg);
  const double range = Range();
  // The progress width is the value's share of the full width, truncated. At 50 of 0..100 on a
  // 150-pixel bar it is 75 pixels, and values below Min give 0.
  const int w = std::max(0, int(std::trunc((double(FValue) - FMinValue) / range * Width())));
  if (TKxSkinImage* fill = KxLookupImage(FBar_Progress, true); fill && !fill->Empty() && w > 0) {
    if (auto f = ResizeHorzImg(fill, w, FBarLeftRightSize); f && !f->Empty())
      Buffer->Draw(0, (Height() - f->Height()) / 2, *f);
  }
  if (FTrackButton->Visible()) {
    // The track rectangle is refreshed only while the thumb is shown, and it is the client area
    // inset by 1 pixel.
    FTrackRct = ClientRect();
    InflateRect(FTrackRct, -1, -1);
    DrawThumb(Buffer);
  }
  if (FCaption->Visible() && !FCaption->Text().empty()) {
    TFont font;
    // The caption font is copied into a local font scaled for DPI, which leaves FCaption's own
    // font unchanged.
    SetDPIScaledFont(FCaption->Font(), &font);
    TRect r{0, 0, Width(), Height()};
    OffsetRect(r, FCaption->OffsetX(), FCaption->OffsetY());
    const unsigned flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    KxBufferGlow(*Buffer, &font, r, FCaption->Text(), flags, KxGlowOf(FCaption->Light()));
    KxBufferDrawText(*Buffer, &font, r, FCaption->Text(), flags);
  }
  Buffer->EndUpdate();
}

void TKxSkinProgressBar::DrawThumb(TBitmap32* Buffer) {
  // The hot image is used only while the mouse is over the bar and only if it is non-empty.
  // Otherwise the normal image is used.
  TKxSkinImage* hot = FMouseIn ? KxLookupImage(FTrackButton->Hot(), true) : nullptr;
  if (hot && hot->Empty()) hot = nullptr;
  TKxSkinImage* img = hot ? hot : KxLookupImage(FTrackButton->Normal(), true);
  if (!img || img->Empty()) {
    // With no image the thumb rectangle is emptied, so MouseDown can never start a drag.
    FThumbRct = TRect{};
    return;
  }
  FThumbWidth = std::uint16_t(img->Width());
  FThumbHeight = std::uint16_t(img->Height());
  const int x = int(std::trunc((double(FValue) - FMinValue) / Range() * Width()));
  const int top = (Height() - FThumbHeight) / 2;
  // The thumb's right edge sits at the value position plus Offset. At 50 of 0..100, a width of
  // 150, a 10-pixel thumb and Offset 0, the thumb spans 65..75.
  FThumbRct = TRect{x + FTrackButton->Offset() - FThumbWidth, top, x + FTrackButton->Offset(), top + FThumbHeight};
  // With AlwaysShow or the hot image, a thumb that would stick out past either end is pushed back
  // inside the control. Otherwise it may be partly clipped.
  if (FTrackButton->AlwaysShow() || hot) {
    if (FThumbRct.Left < 0) FThumbRct = TRect{0, top, FThumbWidth, top + FThumbHeight};
    else if (FThumbRct.Right > Width()) FThumbRct = TRect{Width() - FThumbWidth, top, Width(), top + FThumbHeight};
  }
  // A null buffer is allowed, so the thumb rectangle can be recomputed without drawing.
  if (Buffer) Buffer->Draw(FThumbRct.Left, FThumbRct.Top, *img);
}

void TKxSkinProgressBar::MouseEnter() {
  TKxSkinCustomControl::MouseEnter();
  // The hover state is tracked only while the thumb is shown, since it only selects the thumb
  // image.
  if (!FTrackButton->Visible()) return;
  FMouseIn = true;
  Invalidate();
}

void TKxSkinProgressBar::MouseLeave() {
  TKxSkinCustomControl::MouseLeave();
  if (!FTrackButton->Visible()) return;
  FMouseIn = false;
  Invalidate();
}

void TKxSkinProgressBar::EndPaging() {
  kxslider::StopRepeat(FRepeatTimer);
  FPaging = false;
}

void TKxSkinProgressBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TKxSkinCustomControl::MouseDown(Button, Shift, X, Y);
  if (!FTrackButton->Visible() || Button != mbLeft) return;
  // Clicking moves focus to the bar, which lets the arrow keys reach it.
  if (!IsDesigning() && HandleAllocated() && CanFocus() && !Focused()) SetFocus();
  const TPoint p{X, Y};
  // Pressing on the thumb starts a drag and cancels any paging. The offset from the thumb's centre
  // is kept so that ValueAt can keep the grab point under the cursor.
  if (PtInRect(FThumbRct, p)) {
    if (FPaging) EndPaging();
    SetMouseCapture(true);
    FSliding = true;
    FThumbCenterOffsetX = X - (FThumbRct.Left + FThumbRct.Width() / 2);
    FThumbCenterOffsetY = Y - (FThumbRct.Top + FThumbRct.Height() / 2);
  } else if (PtInRect(FTrackRct, p)) {
    // Pressing on the track starts the repeat timer, which replays this method at the saved point.
    FRepeatTimer->SetEnabled(true);
    FLastX = X;
    FLastY = Y;
    // g is the thumb's current position, computed over the width minus the thumb. The first press
    // fixes the direction from which side of g it lands on.
    const int g = int(std::trunc((double(FValue) - FMinValue) * (Width() - FThumbWidth) / Range()));
    if (!FPaging) {
      FPaging = true;
      FPagingDirInc = X >= g;
    }
    // Each replay that lands on the same side sets the value straight to the point under the
    // cursor. The value is assigned directly, so the only clamp is the one inside ValueAt.
    if (FPagingDirInc == (X >= g)) {
      const std::int32_t v = ValueAt(X, Y);
      if (v >= 0 && v != FValue) {
        FValue = v;
        DoValueChanged();
      }
    } else {
      EndPaging();  // the thumb has passed the point
    }
  }
  Invalidate();
}

void TKxSkinProgressBar::MouseMove(TShiftState Shift, int X, int Y) {
  TKxSkinCustomControl::MouseMove(Shift, X, Y);
  if (!FTrackButton->Visible() || !FSliding) return;
  // While dragging, every move recomputes the value from X and raises the change event only when
  // the value differs.
  const std::int32_t v = ValueAt(X, Y);
  if (v == FValue) return;
  FValue = v;
  DoValueChanged();
  Invalidate();
}

void TKxSkinProgressBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TKxSkinCustomControl::MouseUp(Button, Shift, X, Y);
  if (!FTrackButton->Visible()) return;
  // Re-clamps the value to the current limits. When it is already in range, SetValue returns
  // without any effect.
  SetValue(FValue);
  EndPaging();
  // The mouse capture is released only by the left button that started the drag.
  if (FSliding && Button == mbLeft) {
    FSliding = false;
    SetMouseCapture(false);
  }
  Invalidate();
}

void TKxSkinProgressBar::RepeatTimer(TObject*) {
  // The repeat helper gets the capture state and a callback that presses again at the last track
  // position.
  kxslider::RepeatTick(FRepeatTimer, MouseCapture(), [this] { MouseDown(mbLeft, TShiftState{}, FLastX, FLastY); });
}

void TKxSkinProgressBar::KeyDown(WORD& Key, TShiftState Shift) {
  TKxSkinCustomControl::KeyDown(Key, Shift);
  if (!FTrackButton->Visible()) return;
  // KeyStep gives a new value only for keys it handles. Applying it through SetValue clamps it and
  // raises the change event.
  if (auto v = kxslider::KeyStep(Key, FValue, FMinValue, FMaxValue)) SetValue(*v);
}

void TKxSkinProgressBar::WndProc(TMessage& Message) {
  // Answering WM_GETDLGCODE with DLGC_WANTARROWS makes the dialog manager hand arrow keys to the
  // bar instead of using them to move focus.
  if (Message.Msg == WM_GETDLGCODE) {
    Message.Result = DLGC_WANTARROWS;
    return;
  }
  TKxSkinCustomControl::WndProc(Message);
}
