// The skinned check box: a state glyph cut from a four-frame skin strip next to a one-line
// caption; flips on a press of the left button or Space.
#pragma once

#include <memory>

#include "uKxSkinPanel.h"

// Reading order of a control's text (the right-to-left modes put the glyph at the right edge).
enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

// Frames of the check strip: 0 unchecked, 1 unchecked and hot, 2 checked, 3 checked and hot.
int KxCheckBoxFrame(bool Checked, bool Hot);
// Frames of the radio strip: 0 unchecked, 1 checked, 2 checked and hot, 3 unchecked and hot.
int KxRadioBoxFrame(bool Checked, bool Hot);


class TKxSkinCheckBox : public TKxSkinCustomControl {
  KX_CLASS(TKxSkinCheckBox)
 public:
  explicit TKxSkinCheckBox(TComponent* AOwner);
  ~TKxSkinCheckBox() override;

  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  const TKxResID& Pictures() const { return FPictures; }
  void SetPictures(const TKxResID& Value);
  TKxLightClass* Light() const { return FLight.get(); }
  void SetLight(TKxLightClass* Value) { FLight->Assign(Value); }
  TBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode Value);

  TNotifyEvent OnChanged;

 protected:
  void DrawBody(TBitmap32* Buffer) override;
  void CreateWnd() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void CMEnter(TMessage& M) override;
  void CMExit(TMessage& M) override;
  void CMDialogChar(TMessage& M) override;
  void Dispatch(TMessage& Message) override;

 private:
  bool FChecked = false;
  TKxResID FPictures = "KxSkinCheckBox";
  std::unique_ptr<TKxLightClass> FLight;
  TBiDiMode FBiDiMode = bdLeftToRight;
};
