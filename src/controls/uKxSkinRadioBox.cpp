/*
 * A skinned radio button that unchecks every radio box with the same GroupIndex under the same
 * parent whenever it becomes checked. It can become checked through SetChecked, a left press, the
 * space key or a BN_CLICKED command. FChecked is the shown state and FOldChecked is the state last
 * reported. Click raises the base click event only when the two differ, so a change made through
 * SetChecked raises no click.
 */
#include "uKxSkinRadioBox.h"

#include "uKxComm.h"
#include "vcl/TypInfo.h"

TClass TKxSkinRadioBox::StaticClass() {
  using T = TKxSkinRadioBox;
  // Registers the published properties and their defaults once, on the first call, and returns the
  // same class record afterwards.
  static const TClass c = TClassBuilder<T>("TKxSkinRadioBox", TKxSkinCustomCheckControl::StaticClass())
                              .Component()
                              .Str("Pictures", &T::Pictures, &T::SetPictures, "KxSkinRadiobtn")
                              .Int("GroupIndex", &T::GroupIndex, &T::SetGroupIndex, 0)
                              .Build();
  return c;
}

TKxSkinRadioBox::TKxSkinRadioBox(TComponent* AOwner) : TKxSkinCustomCheckControl(AOwner, "KxSkinRadiobtn") {}

void TKxSkinRadioBox::SetChecked(bool Value) {
  if (FChecked != Value) {
    FChecked = Value;
    FOldChecked = Value;
    if (Value) {
      TurnSiblingsOff();
      Click();  // raises nothing: the old state already equals the new one
    }
    DoChanged();
  }
  Invalidate();
}

// Each sibling's SetChecked(false) also sets its FOldChecked, so the siblings raise no click, only
// DoChanged.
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
  TKxSkinCustomCheckControl::Click();
}

// The glyph frame is chosen from the checked state together with the hover state.
int TKxSkinRadioBox::GlyphFrame() const { return KxRadioBoxFrame(FChecked, FMouseInControl); }

int TKxSkinRadioBox::CaptionGap() { return 3; }

void TKxSkinRadioBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TKxSkinCustomCheckControl::MouseDown(Button, Shift, X, Y);
  // Only the left button checks the box. Pressing a box that is already checked changes nothing,
  // because a radio box is never unchecked by a press.
  if (Button != mbLeft) return;
  FocusOnPress();
  if (!FChecked) {
    FChecked = true;  // the old state stays, so the click on release reports the change
    TurnSiblingsOff();
    DoChanged();
    Invalidate();
  }
}

void TKxSkinRadioBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TKxSkinCustomCheckControl::MouseUp(Button, Shift, X, Y);
  Invalidate();
}

void TKxSkinRadioBox::KeyDown(WORD& Key, TShiftState Shift) {
  TKxSkinCustomCheckControl::KeyDown(Key, Shift);
  // Space checks the box through SetChecked, which syncs FOldChecked, so no click event follows.
  if (Key == VK_SPACE) SetChecked(true);
}

void TKxSkinRadioBox::KeyUp(WORD& Key, TShiftState Shift) {
  TKxSkinCustomCheckControl::KeyUp(Key, Shift);
  if (Key == VK_SPACE) Invalidate();
}

void TKxSkinRadioBox::Dispatch(TMessage& Message) {
  if (Message.Msg == CN_COMMAND) {
    // The notification code is in the high word of WParam.
    const WORD code = HIWORD(Message.WParam);
    if (code == BN_CLICKED)
      SetChecked(true);
    else if (code == BN_DOUBLECLICKED)
      DblClick();
    // Every CN_COMMAND ends here and never reaches the base class.
    return;
  }
  TKxSkinCustomCheckControl::Dispatch(Message);
}
