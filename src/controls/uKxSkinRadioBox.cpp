#include "uKxSkinRadioBox.h"

#include "uKxComm.h"
#include "vcl/TypInfo.h"

namespace {
constexpr UINT kBmSetCheck = 0x00F1;
// Button notifications carried in the high word of a command's wParam.
constexpr WORD kBnClicked = 0;
constexpr WORD kBnDoubleClicked = 5;
}  // namespace

static const TEnumInfo kBiDiModeInfo{"TBiDiMode",
                                     {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"}};

TClass TKxSkinRadioBox::StaticClass() {
  using T = TKxSkinRadioBox;
  static const TClass c = TClassBuilder<T>("TKxSkinRadioBox", TKxSkinCustomControl::StaticClass())
                              .Component()
                              .Str("Pictures", &T::Pictures, &T::SetPictures, "KxSkinRadiobtn")
                              .Bool("Checked", &T::Checked, &T::SetChecked, false)
                              .Object("Light", &TKxLightClass::StaticClass, &T::Light)
                              .Int("GroupIndex", &T::GroupIndex, &T::SetGroupIndex, 0)
                              .Enum("BiDiMode", &kBiDiModeInfo, &T::BiDiMode, &T::SetBiDiMode, bdLeftToRight)
                              .Build();
  return c;
}

TKxSkinRadioBox::TKxSkinRadioBox(TComponent* AOwner)
    : TKxSkinCustomControl(AOwner), FLight(std::make_unique<TKxLightClass>()) {
  SetTabStop(true);
  SetBounds(Left(), Top(), 113, 17);
  FLight->OnChanged = [this](TObject*) { Invalidate(); };
}

TKxSkinRadioBox::~TKxSkinRadioBox() { FLight->OnChanged = nullptr; }

void TKxSkinRadioBox::SetChecked(bool Value) {
  if (FChecked != Value) {
    FChecked = Value;
    FOldChecked = Value;
    if (Value) {
      TurnSiblingsOff();
      Click();  // raises nothing: the old state already equals the new one
    }
    if (OnChanged) OnChanged(this);
  }
  Invalidate();
}

void TKxSkinRadioBox::SetPictures(const TKxResID& Value) {
  if (FPictures == Value) return;
  FPictures = Value;
  Invalidate();
}

void TKxSkinRadioBox::SetBiDiMode(TBiDiMode Value) {
  if (FBiDiMode == Value) return;
  FBiDiMode = Value;
  Invalidate();
}

void TKxSkinRadioBox::TurnSiblingsOff() {
  TWinControl* parent = Parent();
  if (!parent) return;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    auto* other = dynamic_cast<TKxSkinRadioBox*>(parent->Controls(i));
    if (other && other != this && other->FGroupIndex == FGroupIndex) other->SetChecked(false);
  }
}

void TKxSkinRadioBox::Click() {
  if (FChecked == FOldChecked) return;
  FOldChecked = FChecked;
  TKxSkinCustomControl::Click();
}

void TKxSkinRadioBox::DrawBody(TBitmap32* Buffer) {
  TKxSkinCustomControl::DrawBody(Buffer);
  if (!Buffer || Buffer->Empty()) return;
  TKxSkinImage* strip = KxLookupImage(FPictures, true);
  if (!strip) return;
  TDynKxSkinImage frames;
  SpliteImg(strip, 4, frames);
  if (frames.size() < 4) return;
  const TKxSkinImage* frame = frames[std::size_t(KxRadioBoxFrame(FChecked, FMouseInControl))].get();
  if (!frame) return;
  KxDrawGlyphAndCaption(*Buffer, Rect(0, 0, Width(), Height()), *frame, 3, FBiDiMode != bdLeftToRight, Caption(),
                        Font(), Enabled(), KxGlowOf(FLight.get()));
}

void TKxSkinRadioBox::CreateWnd() {
  TKxSkinCustomControl::CreateWnd();
  SendMessage(WindowHandle(), kBmSetCheck, FChecked ? 1 : 0, 0);
}

void TKxSkinRadioBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TKxSkinCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  if (CanFocus()) SetFocus();
  if (!FChecked) {
    FChecked = true;  // the old state stays, so the click on release reports the change
    TurnSiblingsOff();
    if (OnChanged) OnChanged(this);
    Invalidate();
  }
}

void TKxSkinRadioBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TKxSkinCustomControl::MouseUp(Button, Shift, X, Y);
  Invalidate();
}

void TKxSkinRadioBox::KeyDown(WORD& Key, TShiftState Shift) {
  TKxSkinCustomControl::KeyDown(Key, Shift);
  if (Key == VK_SPACE) SetChecked(true);
}

void TKxSkinRadioBox::KeyUp(WORD& Key, TShiftState Shift) {
  TKxSkinCustomControl::KeyUp(Key, Shift);
  if (Key == VK_SPACE) Invalidate();
}

void TKxSkinRadioBox::MouseEnter() {
  TKxSkinCustomControl::MouseEnter();
  FMouseInControl = true;
  Invalidate();
}

void TKxSkinRadioBox::MouseLeave() {
  TKxSkinCustomControl::MouseLeave();
  FMouseInControl = false;
  Invalidate();
}

void TKxSkinRadioBox::CMEnter(TMessage& M) {
  TKxSkinCustomControl::CMEnter(M);
  Invalidate();
}

void TKxSkinRadioBox::CMExit(TMessage& M) {
  TKxSkinCustomControl::CMExit(M);
  Invalidate();
}

void TKxSkinRadioBox::CMDialogChar(TMessage& M) {
  if (IsAccel(WORD(M.WParam), Caption()) && CanFocus()) {
    SetFocus();
    M.Result = 1;
    return;
  }
  TKxSkinCustomControl::CMDialogChar(M);
}

void TKxSkinRadioBox::Dispatch(TMessage& Message) {
  if (Message.Msg == kBmSetCheck) {
    Message.Result = FChecked ? 1 : 0;
    Invalidate();
    return;
  }
  if (Message.Msg == CN_COMMAND) {
    const WORD code = HIWORD(Message.WParam);
    if (code == kBnClicked)
      SetChecked(true);
    else if (code == kBnDoubleClicked)
      DblClick();
    return;
  }
  TKxSkinCustomControl::Dispatch(Message);
}
