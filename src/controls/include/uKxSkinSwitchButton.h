// The switch button: an on/off toggle drawn from two three-frame skin strips, with an optional
// caption beside it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "uKxSkinCtrls.h"

using TSWBCustomDraw = std::function<void(TObject* Sender, TBitmap32* Bmp32)>;

class TKxSkinSwitchButton : public TKxSkinCustomControl {
  KX_CLASS(TKxSkinSwitchButton)
 public:
  explicit TKxSkinSwitchButton(TComponent* AOwner);
  ~TKxSkinSwitchButton() override;

  TPngPictures* ImageOFF() const { return FImageOFF.get(); }
  // Copies Value into the strip the control already owns instead of taking the pointer, so the
  // caller keeps its own object; ImageON below works the same way.
  void SetImageOFF(TPngPictures* Value) { FImageOFF->Assign(Value); }
  TPngPictures* ImageON() const { return FImageON.get(); }
  void SetImageON(TPngPictures* Value) { FImageON->Assign(Value); }
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  bool CanFocused() const { return FCanFocused; }
  // Only stores the flag: nothing repaints and, unlike the scroll bar's SetCanFocused, TabStop is
  // not touched here.
  void SetCanFocused(bool Value) { FCanFocused = Value; }
  bool CaptionVisible() const { return FCaptionVisible; }
  void SetCaptionVisible(bool Value);
  const std::string& CaptionOFF() const { return FCaptionOFF; }
  void SetCaptionOFF(const std::string& Value);
  const std::string& CaptionON() const { return FCaptionON; }
  void SetCaptionON(const std::string& Value);
  TKxSwitchButtonCaptionAlign CaptionAlign() const { return FCaptionAlign; }
  void SetCaptionAlign(TKxSwitchButtonCaptionAlign Value);

  TNotifyEvent OnChanged;
  // Empty until assigned; calling an empty std::function throws std::bad_function_call, so anyone
  // invoking it must test it first.
  TSWBCustomDraw CustomDraw;

 protected:
  void DoChange();
  void DrawBody(TBitmap32* Buffer) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void WndProc(TMessage& Message) override;

  bool FMouseIn = false;
  bool FMouseDown = false;

 private:
  std::unique_ptr<TPngPictures> FImageOFF;
  std::unique_ptr<TPngPictures> FImageON;
  bool FChecked = false;
  // Starts true, while the scroll bar and scroll box start their CanFocused at false.
  bool FCanFocused = true;
  bool FCaptionVisible = false;
  // Both default captions are non-ASCII literals kept as bytes in std::string, so their encoding
  // is the encoding of this source file; a new default must use the same one.
  std::string FCaptionOFF = "关闭";
  std::string FCaptionON = "开启";
  TKxSwitchButtonCaptionAlign FCaptionAlign = sbcaLeft;

  friend struct TKxSkinSwitchButtonTestProbe;
};
