// The skinned check box: a state glyph cut from a four-frame skin strip next to a one-line
// caption; flips on a press of the left button or Space. TKxSkinCustomCheckControl holds what it
// shares with the radio box.
#pragma once

#include <memory>

#include "uKxSkinPanel.h"

// Frames of the check strip: 0 unchecked, 1 unchecked and hot, 2 checked, 3 checked and hot.
int KxCheckBoxFrame(bool Checked, bool Hot);
// Frames of the radio strip: 0 unchecked, 1 checked, 2 checked and hot, 3 unchecked and hot.
int KxRadioBoxFrame(bool Checked, bool Hot);

// A selection control of one option: the checked state, a glyph of a four-frame strip next to the
// caption (with an optional glow), right-to-left placement, repaints on hover and focus, an
// accelerator that focuses without changing the state, and the button-window check query
// (BM_SETCHECK), which answers the state and changes nothing. Descendants decide how input and
// SetChecked change the state and which frame shows it.
class TKxSkinCustomCheckControl : public TKxSkinCustomControl {
  KX_CLASS(TKxSkinCustomCheckControl)
 public:
  ~TKxSkinCustomCheckControl() override;

  bool Checked() const { return FChecked; }
  virtual void SetChecked(bool Value) = 0;
  const TKxResID& Pictures() const { return FPictures; }
  void SetPictures(const TKxResID& Value) { SetAndInvalidate(FPictures, Value); }
  TKxLightClass* Light() const { return FLight.get(); }
  void SetLight(TKxLightClass* Value) { FLight->Assign(Value); }
  TBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode Value) { SetAndInvalidate(FBiDiMode, Value); }

  TNotifyEvent OnChanged;

 protected:
  TKxSkinCustomCheckControl(TComponent* AOwner, const char* DefaultPictures);

  // The strip frame that shows the current state.
  virtual int GlyphFrame() const = 0;
  // The gap between glyph and caption.
  virtual int CaptionGap() = 0;
  void DoChanged();
  // A left press takes the focus when the control can take it.
  void FocusOnPress();

  void DrawBody(TBitmap32* Buffer) override;
  void CreateWnd() override;
  void MouseEnter() override;
  void MouseLeave() override;
  void CMEnter(TMessage& M) override;
  void CMExit(TMessage& M) override;
  void CMDialogChar(TMessage& M) override;
  void Dispatch(TMessage& Message) override;

  bool FChecked = false;

 private:
  TKxResID FPictures;
  std::unique_ptr<TKxLightClass> FLight;
  TBiDiMode FBiDiMode = bdLeftToRight;
};

class TKxSkinCheckBox : public TKxSkinCustomCheckControl {
  KX_CLASS(TKxSkinCheckBox)
 public:
  explicit TKxSkinCheckBox(TComponent* AOwner);

  // A change repaints and raises OnChanged.
  void SetChecked(bool Value) override;

 protected:
  int GlyphFrame() const override;
  int CaptionGap() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
};
