// The skinned radio box: like the check box, but a press only checks it, and checking it
// unchecks the radio boxes of the same group index directly on the same parent.
#pragma once

#include "uKxSkinCheckBox.h"

class TKxSkinRadioBox : public TKxSkinCustomCheckControl {
  KX_CLASS(TKxSkinRadioBox)
 public:
  explicit TKxSkinRadioBox(TComponent* AOwner);

  // A change also unchecks the group's other boxes (when checking) and raises OnChanged; it
  // repaints in every case.
  void SetChecked(bool Value) override;
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value) { FGroupIndex = Value; }

  void Click() override;

 protected:
  void TurnSiblingsOff();
  int GlyphFrame() const override;
  int CaptionGap() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  void Dispatch(TMessage& Message) override;

 private:
  bool FOldChecked = false;
  int FGroupIndex = 0;
};
