// The skinned radio box: like the check box, but a press only checks it, and checking it
// unchecks the radio boxes of the same group index directly on the same parent.
#pragma once

#include <memory>

#include "uKxSkinCheckBox.h"

class TKxSkinRadioBox : public TKxSkinCustomControl {
  KX_CLASS(TKxSkinRadioBox)
 public:
  explicit TKxSkinRadioBox(TComponent* AOwner);
  ~TKxSkinRadioBox() override;

  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  const TKxResID& Pictures() const { return FPictures; }
  void SetPictures(const TKxResID& Value);
  TKxLightClass* Light() const { return FLight.get(); }
  void SetLight(TKxLightClass* Value) { FLight->Assign(Value); }
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value) { FGroupIndex = Value; }
  TBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode Value);

  void Click() override;

  TNotifyEvent OnChanged;

 protected:
  void TurnSiblingsOff();
  void DrawBody(TBitmap32* Buffer) override;
  void CreateWnd() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void CMEnter(TMessage& M) override;
  void CMExit(TMessage& M) override;
  void CMDialogChar(TMessage& M) override;
  void Dispatch(TMessage& Message) override;

 private:
  bool FChecked = false;
  bool FOldChecked = false;
  TKxResID FPictures = "KxSkinRadiobtn";
  std::unique_ptr<TKxLightClass> FLight;
  int FGroupIndex = 0;
  TBiDiMode FBiDiMode = bdLeftToRight;
};
