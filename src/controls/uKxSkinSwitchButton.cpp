/*
 * Implements a two-state skinned switch that paints one of two three-frame image strips: the OFF
 * or ON strip according to the checked state, and the frame according to the mouse state. A left
 * press or the space key flips the state through SetChecked, which repaints and raises OnChanged
 * only when the value really changes. Mouse entry, exit, press and release only set the hot and
 * pressed flags and repaint. DrawBody reads those flags together with the checked state and the
 * caption settings, and places an optional caption to the left or right of the switch frame.
 */
#include "uKxSkinSwitchButton.h"

#include "uKxComm.h"
#include "uKxSkinPanel.h"
#include "vcl/TypInfo.h"


namespace {
// Sets up a strip of three frames: frame 0 is normal, 1 is hot and 2 is pressed. The settings are
// made between Lock and UnLock.
void InitStrip(TPngPictures& P, const char* Image) {
  P.Lock();
  P.SetActive(true);
  P.SetImage(Image);
  P.SetCount(3);
  P.SetNormal(0);
  P.SetHot(1);
  P.SetPressed(2);
  P.UnLock();
}
}  // namespace

// The function-local static builds the class description, with the published properties and their
// defaults, once on the first call.
TClass TKxSkinSwitchButton::StaticClass() {
  using T = TKxSkinSwitchButton;
  static const TClass c =
      TClassBuilder<T>("TKxSkinSwitchButton", TKxSkinCustomControl::StaticClass())
          .Component()
          .Bool("CanFocused", &T::CanFocused, &T::SetCanFocused, true)
          .Object("ImageOFF", &TPngPictures::StaticClass, &T::ImageOFF)
          .Object("ImageON", &TPngPictures::StaticClass, &T::ImageON)
          .Bool("Checked", &T::Checked, &T::SetChecked, false)
          .Bool("CaptionVisible", &T::CaptionVisible, &T::SetCaptionVisible, false)
          .Str("CaptionOFF", &T::CaptionOFF, &T::SetCaptionOFF, "关闭")
          .Str("CaptionON", &T::CaptionON, &T::SetCaptionON, "开启")
          .Enum("CaptionAlign", &TKxSwitchButtonCaptionAlignInfo, &T::CaptionAlign, &T::SetCaptionAlign, sbcaLeft)
          .Build();
  return c;
}

// The strips are configured before their change handlers are attached, so setting them up here
// does not call Invalidate. The default size is 34 by 18, and the current position is kept.
TKxSkinSwitchButton::TKxSkinSwitchButton(TComponent* AOwner)
    : TKxSkinCustomControl(AOwner),
      FImageOFF(std::make_unique<TPngPictures>()),
      FImageON(std::make_unique<TPngPictures>()) {
  InitStrip(*FImageOFF, "KxSkinSwitch_off");
  InitStrip(*FImageON, "KxSkinSwitch_on");
  FImageOFF->SetPicturesChanged([this](TObject*) { Invalidate(); });
  FImageON->SetPicturesChanged([this](TObject*) { Invalidate(); });
  SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks});
  SetBounds(Left(), Top(), 34, 18);
  SetTabStop(true);
}

// Locks both strips and detaches their handlers, so a strip change raised while the members are
// torn down cannot call back into this control.
TKxSkinSwitchButton::~TKxSkinSwitchButton() {
  FImageOFF->Lock();
  FImageON->Lock();
  FImageOFF->SetPicturesChanged(nullptr);
  FImageON->SetPicturesChanged(nullptr);
}

// Called only after FChecked already holds the new value, so an OnChanged handler reads the new
// state.
void TKxSkinSwitchButton::DoChange() {
  Invalidate();
  if (OnChanged) OnChanged(this);
}

// Setting the current value again returns early, so a duplicate causes neither a repaint nor
// OnChanged.
void TKxSkinSwitchButton::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  DoChange();
}

void TKxSkinSwitchButton::SetCaptionVisible(bool Value) { SetAndInvalidate(FCaptionVisible, Value); }

void TKxSkinSwitchButton::SetCaptionOFF(const std::string& Value) { SetAndInvalidate(FCaptionOFF, Value); }

void TKxSkinSwitchButton::SetCaptionON(const std::string& Value) { SetAndInvalidate(FCaptionON, Value); }

void TKxSkinSwitchButton::SetCaptionAlign(TKxSwitchButtonCaptionAlign Value) { SetAndInvalidate(FCaptionAlign, Value); }

void TKxSkinSwitchButton::MouseEnter() {
  TKxSkinCustomControl::MouseEnter();
  FMouseIn = true;
  Invalidate();
}

void TKxSkinSwitchButton::MouseLeave() {
  TKxSkinCustomControl::MouseLeave();
  FMouseIn = false;
  Invalidate();
}

void TKxSkinSwitchButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TKxSkinCustomControl::MouseDown(Button, Shift, X, Y);
  // A fast second click arrives as a double click and does not flip the switch back.
  if (Button != mbLeft || Shift.Contains(ssDouble)) return;
  // FMouseDown makes DrawBody use the pressed frame until MouseUp clears it. The state itself
  // flips on the press, not on the release.
  FMouseDown = true;
  SetChecked(!FChecked);
}

void TKxSkinSwitchButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TKxSkinCustomControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  FMouseDown = false;
  Invalidate();
}

void TKxSkinSwitchButton::WndProc(TMessage& Message) {
  // Only a focusable switch toggles on space. A left press or double-click first takes focus, but
  // not at design time and only when a handle exists, the control is not already focused and it
  // can take focus. The message always reaches the base handler afterwards.
  if (FCanFocused) {
    if (Message.Msg == WM_KEYDOWN && Message.WParam == VK_SPACE) {
      SetChecked(!FChecked);
    } else if ((Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) && !IsDesigning() &&
               HandleAllocated() && !Focused() && CanFocus()) {
      SetFocus();
    }
  }
  TKxSkinCustomControl::WndProc(Message);
}

void TKxSkinSwitchButton::DrawBody(TBitmap32* Buffer) {
  TKxSkinCustomControl::DrawBody(Buffer);
  if (!Buffer || Buffer->Empty()) return;
  TPngPictures& strip = FChecked ? *FImageON : *FImageOFF;
  const std::string& caption = FChecked ? FCaptionON : FCaptionOFF;
  // The pressed frame wins over hot, and hot wins over normal.
  const int index = FMouseDown ? strip.Pressed() : FMouseIn ? strip.Hot() : strip.Normal();
  TKxSkinImage frame;
  if (!strip.GetImageByIndex(index, &frame) || frame.Empty()) return;  // no frames: nothing at all
  int x = 0;
  if (FCaptionVisible) {
    const SIZE sz = KxTextExtent(Font(), caption);
    // Centres the caption vertically. The value goes negative when the text is taller than the
    // control.
    const int ty = (Height() - sz.cy) / 2;
    if (FCaptionAlign == sbcaLeft) {
      KxBufferTextOut(*Buffer, Font(), GetDPIScaledPixels(this, 4), ty, caption);
      // With the caption on the left, the frame is pushed past the caption. If the scaled gaps are
      // 4 and 6 and the caption is 20 wide, the frame starts at x = 4 + 20 + 6 = 30.
      x = GetDPIScaledPixels(this, 4) + sz.cx + GetDPIScaledPixels(this, 6);
    } else {
      // With the caption on the right, the frame stays at x 0 and the caption starts 6 scaled
      // pixels past the frame's width.
      KxBufferTextOut(*Buffer, Font(), GetDPIScaledPixels(this, 6) + frame.Width(), ty, caption);
    }
  }
  Buffer->Draw(x, (Height() - frame.Height()) / 2, frame);
  // CustomDraw runs last, so it paints over the caption and the frame.
  if (CustomDraw) CustomDraw(this, Buffer);
}
