/*
 * Draws skinned check boxes from a four-frame picture strip chosen by check state and mouse hover.
 * TKxSkinCustomCheckControl holds the shared state (Checked, hover flag, Light glow, BiDiMode) and
 * paints the strip frame that the descendant's GlyphFrame picks, next to the caption.
 * TKxSkinCheckBox supplies that frame choice and the caption gap, and toggles Checked on a left
 * click or Space. Each state change ends in Invalidate, so the next DrawBody picks up the new
 * frame.
 */
#include "uKxSkinCheckBox.h"

#include "uKxComm.h"
#include "uKxSkinPanel.h"
#include "vcl/TypInfo.h"
#include "win/TextDraw.h"

// Maps state to a strip index: unchecked 0, unchecked hot 1, checked 2, checked hot 3. For
// example, Checked=true and Hot=false gives 2.
int KxCheckBoxFrame(bool Checked, bool Hot) { return Checked ? (Hot ? 3 : 2) : (Hot ? 1 : 0); }
// Radio strips use a different order: unchecked 0, checked 1, checked hot 2, unchecked hot 3. So
// an unchecked, hovered radio gives 3, not 1.
int KxRadioBoxFrame(bool Checked, bool Hot) { return Checked ? (Hot ? 2 : 1) : (Hot ? 3 : 0); }

// ---------------------------------------------------------------------------------------------
// TKxSkinCustomCheckControl
// ---------------------------------------------------------------------------------------------
TClass TKxSkinCustomCheckControl::StaticClass() {
  using T = TKxSkinCustomCheckControl;
  // Descendants declare Pictures again with their own strip as the default.
  static const TClass c = TClassBuilder<T>("TKxSkinCustomCheckControl", TKxSkinCustomControl::StaticClass())
                              .Str("Pictures", &T::Pictures, &T::SetPictures, "")
                              .Bool("Checked", &T::Checked, &T::SetChecked, false)
                              .Object("Light", &TKxLightClass::StaticClass, &T::Light)
                              .Enum("BiDiMode", &TBiDiModeInfo, &T::BiDiMode, &T::SetBiDiMode, bdLeftToRight)
                              .Build();
  // The class record is built once, on the first call, and shared by every later call.
  return c;
}

TKxSkinCustomCheckControl::TKxSkinCustomCheckControl(TComponent* AOwner, const char* DefaultPictures)
    : TKxSkinCustomControl(AOwner), FPictures(DefaultPictures), FLight(std::make_unique<TKxLightClass>()) {
  SetTabStop(true);
  // Keeps the current position and sets a default size of 113 by 17 pixels.
  SetBounds(Left(), Top(), 113, 17);
  // Any change to the glow settings repaints the control.
  FLight->OnChanged = [this](TObject*) { Invalidate(); };
}

// Clearing the callback stops the lambda, which captures this, from running while FLight is torn
// down after this body.
TKxSkinCustomCheckControl::~TKxSkinCustomCheckControl() { FLight->OnChanged = nullptr; }

void TKxSkinCustomCheckControl::DoChanged() {
  if (OnChanged) OnChanged(this);
}

void TKxSkinCustomCheckControl::FocusOnPress() {
  if (CanFocus()) SetFocus();
}

// The base body is drawn first, then the glyph frame and caption on top. Nothing more is drawn if
// the buffer is empty, the strip is not found, or it splits into fewer than four frames.
void TKxSkinCustomCheckControl::DrawBody(TBitmap32* Buffer) {
  TKxSkinCustomControl::DrawBody(Buffer);
  if (!Buffer || Buffer->Empty()) return;
  TKxSkinImage* strip = KxLookupImage(FPictures, true);
  if (!strip) return;
  TDynKxSkinImage frames;
  SpliteImg(strip, 4, frames);
  if (frames.size() < 4) return;
  // GlyphFrame must return 0 to 3, or the index runs past the four frames.
  const TKxSkinImage* frame = frames[std::size_t(GlyphFrame())].get();
  if (!frame) return;
  KxDrawGlyphAndCaption(*Buffer, Rect(0, 0, Width(), Height()), *frame, CaptionGap(), KxIsRightToLeft(FBiDiMode),
                        Caption(), Font(), Enabled(), KxGlowOf(FLight.get()));
}

void TKxSkinCustomCheckControl::CreateWnd() {
  TKxSkinCustomControl::CreateWnd();
  // Pushes the stored state to the new window. Dispatch below answers BM_SETCHECK with FChecked
  // and a repaint, without changing the state.
  SendMessage(WindowHandle(), BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TKxSkinCustomCheckControl::MouseEnter() {
  TKxSkinCustomControl::MouseEnter();
  FMouseInControl = true;
  Invalidate();
}

void TKxSkinCustomCheckControl::MouseLeave() {
  TKxSkinCustomControl::MouseLeave();
  FMouseInControl = false;
  Invalidate();
}

void TKxSkinCustomCheckControl::CMEnter(TMessage& M) {
  TKxSkinCustomControl::CMEnter(M);
  Invalidate();
}

void TKxSkinCustomCheckControl::CMExit(TMessage& M) {
  TKxSkinCustomControl::CMExit(M);
  Invalidate();
}

void TKxSkinCustomCheckControl::CMDialogChar(TMessage& M) {
  // An accelerator key only moves focus here. It does not toggle, and Result 1 marks the key as
  // handled.
  if (IsAccel(WORD(M.WParam), Caption()) && CanFocus()) {
    SetFocus();
    M.Result = 1;
    return;
  }
  TKxSkinCustomControl::CMDialogChar(M);
}

void TKxSkinCustomCheckControl::Dispatch(TMessage& Message) {
  if (Message.Msg == BM_SETCHECK) {
    // Reports the current state and stops the message here, so the base class never sees it.
    Message.Result = FChecked ? 1 : 0;
    Invalidate();
    return;
  }
  TKxSkinCustomControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------------------------
// TKxSkinCheckBox
// ---------------------------------------------------------------------------------------------
TClass TKxSkinCheckBox::StaticClass() {
  using T = TKxSkinCheckBox;
  static const TClass c = TClassBuilder<T>("TKxSkinCheckBox", TKxSkinCustomCheckControl::StaticClass())
                              .Component()
                              .Str("Pictures", &T::Pictures, &T::SetPictures, "KxSkinCheckBox")
                              .Build();
  return c;
}

TKxSkinCheckBox::TKxSkinCheckBox(TComponent* AOwner) : TKxSkinCustomCheckControl(AOwner, "KxSkinCheckBox") {}

void TKxSkinCheckBox::SetChecked(bool Value) {
  // DoChanged fires only when SetAndInvalidate reports a change, so setting the same value twice
  // raises no event.
  if (SetAndInvalidate(FChecked, Value)) DoChanged();
}

int TKxSkinCheckBox::GlyphFrame() const { return KxCheckBoxFrame(FChecked, FMouseInControl); }

int TKxSkinCheckBox::CaptionGap() { return GetDPIScaledPixels(this, 3); }

void TKxSkinCheckBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TKxSkinCustomCheckControl::MouseDown(Button, Shift, X, Y);
  // Right or middle presses and double-clicks do not toggle. A double-click would otherwise flip
  // the state a second time.
  if (Button != mbLeft || Shift.Contains(ssDouble)) return;
  // Focus moves before the toggle, so the OnChanged handler sees the box already focused.
  FocusOnPress();
  SetChecked(!FChecked);
}

void TKxSkinCheckBox::KeyDown(WORD& Key, TShiftState Shift) {
  TKxSkinCustomCheckControl::KeyDown(Key, Shift);
  if (Key == VK_SPACE) SetChecked(!FChecked);
}
