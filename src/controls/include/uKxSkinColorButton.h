// The colour button: a flat colour fill per state (normal, hot, pressed, disabled) at an opacity,
// an optional rounded shape and border lines, an icon, a caption and a focus rectangle.
#pragma once

#include "uKxCustomButton.h"
#include "uKxSkinPanel.h"

// The fill colour of the current state: hot-look, then pressed-look, then normal; disabled
// buttons use $D3D3D3.
TColor KxColorButtonFill(bool Enabled, bool HotLook, bool PressedLook, TColor Normal, TColor Hot, TColor Pressed);

class TKxSkinCustomColorButton : public TKxSkinCustomButton {
  KX_CLASS(TKxSkinCustomColorButton)
 public:
  explicit TKxSkinCustomColorButton(TComponent* AOwner);

  const TKxResID& Image() const { return FImage; }
  void SetImage(const TKxResID& Value);
  const TKxResID& HotImage() const { return FHotImage; }
  void SetHotImage(const TKxResID& Value);
  TColor HotColor() const { return FHotColor; }
  void SetHotColor(TColor Value);
  TColor NormalColor() const { return FNormalColor; }
  void SetNormalColor(TColor Value);
  TColor PressedColor() const { return FPressedColor; }
  void SetPressedColor(TColor Value);
  int Alpha() const { return FAlpha; }
  void SetAlpha(int Value);
  bool RoundFrame() const { return FRoundFrame; }
  void SetRoundFrame(bool Value);
  int RoundSize() const { return FRoundSize; }
  void SetRoundSize(int Value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value) { FBorderColor = Value; }  // shows at the next repaint
  TSides BorderSides() const { return FBorderSides; }
  void SetBorderSides(TSides Value);
  bool SmoothRound() const { return FSmoothRound; }
  void SetSmoothRound(bool Value);

  // The fill colour of the current state with the opacity Alpha.
  TColor32 StateFill() const;

 protected:
  void DrawBody(TBitmap32* Buffer) override;
  void DrawFocusFrame(TBitmap32* Bitmap) override;
  void CreateWnd() override;
  void CMEnter(TMessage& M) override;
  void CMExit(TMessage& M) override;
  // Icon and caption (steps shared with the corner button); C and I are already moved for the
  // pressed look. WithArrow draws the drop-down arrow part between them.
  void DrawIconAndCaption(TBitmap32* Buffer, TRect C, TPoint I, bool WithArrow);

 private:
  TKxResID FImage;
  TKxResID FHotImage;
  TColor FHotColor = 4408288;
  TColor FNormalColor = 3691775;
  int FAlpha = 255;
  bool FRoundFrame = false;
  int FRoundSize = 3;
  TColor FBorderColor = 14666683;
  TSides FBorderSides{};
  bool FSmoothRound = true;
  TColor FPressedColor = 14326102;
};

class TKxSkinColorButton : public TKxSkinCustomColorButton {
  KX_CLASS(TKxSkinColorButton)
 public:
  explicit TKxSkinColorButton(TComponent* AOwner) : TKxSkinCustomColorButton(AOwner) {}
};
