// The published push buttons on the button engine: the image button (the engine's own face), the
// skinned button (a nine-block stretched state frame), the tool button (flat frame, icon, caption
// with glow), the animated button (a frame strip played forwards on hover and backwards on leave)
// and the link button (a label whose font changes under the mouse).
#pragma once

#include <memory>
#include <string>

#include "uKxCustomButton.h"
#include "uKxSkinLabel.h"
#include "vcl/ExtCtrls.h"

// The engine's face: state frame (unstretched or stretched), overlay strip, arrow, caption.
class TKxSkinImageButton : public TKxSkinCustomButton {
  KX_CLASS(TKxSkinImageButton)
 public:
  explicit TKxSkinImageButton(TComponent* AOwner) : TKxSkinCustomButton(AOwner) {}
};

// A nine-block stretched frame of "KxSkinButton" (normal, hot, pressed, disabled) with a centred
// caption.
class TKxSkinButton : public TKxSkinCustomButton {
  KX_CLASS(TKxSkinButton)
 public:
  explicit TKxSkinButton(TComponent* AOwner);

 protected:
  void DrawBody(TBitmap32* Buffer) override;
};

// A flat frame of "KxSkinFlatBtn" (no disabled frame), an icon and a caption with optional glow.
class TKxSkinToolButton : public TKxSkinCustomButton {
  KX_CLASS(TKxSkinToolButton)
 public:
  explicit TKxSkinToolButton(TComponent* AOwner);
  ~TKxSkinToolButton() override;

  const TKxResID& Image() const { return FImage; }
  void SetImage(const TKxResID& Value);
  TKxLightClass* Light() const { return FLight.get(); }
  void SetLight(TKxLightClass* Value) { FLight->Assign(Value); }

 protected:
  void DrawBody(TBitmap32* Buffer) override;

 private:
  TKxResID FImage;
  std::unique_ptr<TKxLightClass> FLight;
};

// The frame strip of an animated button: a horizontal strip of Count frames.
class TKxAnimatePicture : public TPersistent {
  KX_CLASS(TKxAnimatePicture)
 public:
  TKxAnimatePicture() = default;
  const TKxResID& Picture() const { return FPicture; }
  void SetPicture(const TKxResID& Value);  // raises OnChanged when the name changes
  int Count() const { return FCount; }
  void SetCount(int Value);  // stores and always raises OnChanged
  void Assign(TPersistent* Source) override;
  TNotifyEvent OnChanged;

 private:
  TKxResID FPicture;
  int FCount = 0;
};

class TKxSkinAnimateButton : public TKxSkinCustomButton {
  KX_CLASS(TKxSkinAnimateButton)
 public:
  explicit TKxSkinAnimateButton(TComponent* AOwner);
  ~TKxSkinAnimateButton() override;

  TKxAnimatePicture* Animate() const { return FAnimate.get(); }
  void SetAnimate(TKxAnimatePicture* Value) { FAnimate->Assign(Value); }
  unsigned AnimateSpeed() const { return FAnimateSpeed; }
  void SetAnimateSpeed(unsigned Value);

 protected:
  void DrawBody(TBitmap32* Buffer) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void ScaleControlsForDpi(int NewPPI) override;
  void PrepareFrames();
  void TimerTick(TObject* Sender);

 private:
  int FAnimateIndex = 0;
  TTimer* FTimer;
  std::unique_ptr<TKxAnimatePicture> FAnimate;
  TDynKxSkinImage FDynImg;
  TKxSkinImage* FCurrentImg = nullptr;
  unsigned FAnimateSpeed = 80;

  // The frame shown now (-1 for none).
  int CurrentFrame() const;
  friend struct TKxSkinAnimateButtonTestProbe;
};

// A label that reacts to the mouse: FontHot while the mouse is over it.
class TKxURLButton : public TKxSkinLabel {
  KX_CLASS(TKxURLButton)
 public:
  explicit TKxURLButton(TComponent* AOwner);
  ~TKxURLButton() override;

  TFont* FontHot() const { return FFontHot.get(); }
  void SetFontHot(TFont* Value) { FFontHot->Assign(Value); }
  void Click() override;

 protected:
  void DrawBody(TBitmap32* Buffer) override;
  void MouseEnter() override;
  void MouseLeave() override;

  bool FMouseIn = false;

 private:
  std::unique_ptr<TFont> FFontHot;

  friend struct TKxURLButtonTestProbe;
};
