#include "uKxSkinCheckBox.h"

#include "uKxComm.h"
#include "uKxSkinPanel.h"
#include "vcl/TypInfo.h"
#include "win/TextDraw.h"

namespace {
// Asks a button window for its check state; our boxes answer from their own field.
constexpr UINT kBmSetCheck = 0x00F1;
}  // namespace

static const TEnumInfo kBiDiModeInfo{"TBiDiMode",
                              {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"}};

int KxCheckBoxFrame(bool Checked, bool Hot) { return Checked ? (Hot ? 3 : 2) : (Hot ? 1 : 0); }
int KxRadioBoxFrame(bool Checked, bool Hot) { return Checked ? (Hot ? 2 : 1) : (Hot ? 3 : 0); }

TClass TKxSkinCheckBox::StaticClass() {
  using T = TKxSkinCheckBox;
  static const TClass c = TClassBuilder<T>("TKxSkinCheckBox", TKxSkinCustomControl::StaticClass())
                              .Component()
                              .Str("Pictures", &T::Pictures, &T::SetPictures, "KxSkinCheckBox")
                              .Bool("Checked", &T::Checked, &T::SetChecked, false)
                              .Object("Light", &TKxLightClass::StaticClass, &T::Light)
                              .Enum("BiDiMode", &kBiDiModeInfo, &T::BiDiMode, &T::SetBiDiMode, bdLeftToRight)
                              .Build();
  return c;
}

TKxSkinCheckBox::TKxSkinCheckBox(TComponent* AOwner)
    : TKxSkinCustomControl(AOwner), FLight(std::make_unique<TKxLightClass>()) {
  SetTabStop(true);
  SetBounds(Left(), Top(), 113, 17);
  FLight->OnChanged = [this](TObject*) { Invalidate(); };
}

TKxSkinCheckBox::~TKxSkinCheckBox() { FLight->OnChanged = nullptr; }

void TKxSkinCheckBox::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  Invalidate();
  if (OnChanged) OnChanged(this);
}

void TKxSkinCheckBox::SetPictures(const TKxResID& Value) {
  if (FPictures == Value) return;
  FPictures = Value;
  Invalidate();
}

void TKxSkinCheckBox::SetBiDiMode(TBiDiMode Value) {
  if (FBiDiMode == Value) return;
  FBiDiMode = Value;
  Invalidate();
}

void TKxSkinCheckBox::DrawBody(TBitmap32* Buffer) {
  TKxSkinCustomControl::DrawBody(Buffer);
  if (!Buffer || Buffer->Empty()) return;
  TKxSkinImage* strip = KxLookupImage(FPictures, true);
  if (!strip) return;
  TDynKxSkinImage frames;
  SpliteImg(strip, 4, frames);
  if (frames.size() < 4) return;
  const TKxSkinImage* frame = frames[std::size_t(KxCheckBoxFrame(FChecked, FMouseInControl))].get();
  if (!frame) return;
  KxDrawGlyphAndCaption(*Buffer, Rect(0, 0, Width(), Height()), *frame, GetDPIScaledPixels(this, 3), FBiDiMode != bdLeftToRight,
                        Caption(), Font(), Enabled(), KxGlowOf(FLight.get()));
}

void TKxSkinCheckBox::CreateWnd() {
  TKxSkinCustomControl::CreateWnd();
  SendMessage(WindowHandle(), kBmSetCheck, FChecked ? 1 : 0, 0);
}

void TKxSkinCheckBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TKxSkinCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || Shift.Contains(ssDouble)) return;
  if (CanFocus()) SetFocus();
  SetChecked(!FChecked);
}

void TKxSkinCheckBox::KeyDown(WORD& Key, TShiftState Shift) {
  TKxSkinCustomControl::KeyDown(Key, Shift);
  if (Key == VK_SPACE) SetChecked(!FChecked);
}

void TKxSkinCheckBox::MouseEnter() {
  TKxSkinCustomControl::MouseEnter();
  FMouseInControl = true;
  Invalidate();
}

void TKxSkinCheckBox::MouseLeave() {
  TKxSkinCustomControl::MouseLeave();
  FMouseInControl = false;
  Invalidate();
}

void TKxSkinCheckBox::CMEnter(TMessage& M) {
  TKxSkinCustomControl::CMEnter(M);
  Invalidate();
}

void TKxSkinCheckBox::CMExit(TMessage& M) {
  TKxSkinCustomControl::CMExit(M);
  Invalidate();
}

void TKxSkinCheckBox::CMDialogChar(TMessage& M) {
  if (IsAccel(WORD(M.WParam), Caption()) && CanFocus()) {
    SetFocus();
    M.Result = 1;
    return;
  }
  TKxSkinCustomControl::CMDialogChar(M);
}

void TKxSkinCheckBox::Dispatch(TMessage& Message) {
  if (Message.Msg == kBmSetCheck) {
    Message.Result = FChecked ? 1 : 0;
    Invalidate();
    return;
  }
  TKxSkinCustomControl::Dispatch(Message);
}
