// The corner button: the colour button with per-corner rounding and per-side borders of a given
// width.
#pragma once

#include "uKxSkinColorButton.h"

// The corner button's look: white, bordered all round in blue, rounded by 10 pixels.
inline constexpr TKxColorButtonLook KxCornerButtonLook{
    clWhite, 13603668, 16742922, 16742922, TSides{sdLeft, sdTop, sdRight, sdBottom}, true, 10, 16742922, clWhite};


class TKxSkinCustomCornerButton : public TKxSkinCustomColorButton {
  KX_CLASS(TKxSkinCustomCornerButton)
 public:
  explicit TKxSkinCustomCornerButton(TComponent* AOwner);

  TKxCorners Corners() const { return FCorners; }
  void SetCorners(TKxCorners Value);
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int Value);

 protected:
  void DrawBody(TBitmap32* Buffer) override;

 private:
  TKxCorners FCorners{TopLeft, TopRight, BottomLeft, BottomRight};
  int FBorderWidth = 1;
};

class TKxSkinCornerButton : public TKxSkinCustomCornerButton {
  KX_CLASS(TKxSkinCornerButton)
 public:
  explicit TKxSkinCornerButton(TComponent* AOwner) : TKxSkinCustomCornerButton(AOwner) {}
};
