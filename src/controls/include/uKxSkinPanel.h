// Panels: the translucent panel (a colour at an opacity over the parent's pixels, a gradient band
// or a background image, an optional centred caption, one- or two-line borders on chosen sides)
// and the border panel, whose 2-pixel frame is cut from a nine-block skin image that turns "hot"
// while the mouse is over it or the hosted control has the focus. Also the text helpers the
// skinned controls use to write on their off-screen buffers.
#pragma once

#include <string>
#include <vector>

#include "uKxSkinCtrls.h"
#include "uKxSkinIntf.h"


// ---- Text on a 32-bit buffer ----

// Writes Text with Font (colour Color, clDefault: the font's colour) into R on Buffer with the
// DrawText flags Flags (DT_xxx); the brush is clear, so only the glyphs are drawn.
void KxBufferDrawText(TBitmap32& Buffer, const TFont* Font, const TRect& R, const std::string& Text, unsigned Flags,
                      TColor Color = 0x20000000 /* clDefault */);
// Writes Text at (X, Y) (top-left of the text cell).
void KxBufferTextOut(TBitmap32& Buffer, const TFont* Font, int X, int Y, const std::string& Text,
                     TColor Color = 0x20000000 /* clDefault */);
// One-line size of Text in Font (line feeds respected, no word breaks).
SIZE KxTextExtent(const TFont* Font, const std::string& Text);
// A glow behind a caption: the active flag, colour and blur radius of a glow object.
struct TKxGlow {
  bool Active = false;
  TColor Color = 16777214;
  int Radius = 1;
};
// The glow settings of a glow object (inactive for nil).
TKxGlow KxGlowOf(const TKxLightClass* Light);
// The glow behind Text laid out in R with Flags (the text itself is not drawn); nothing when the
// glow is not active.
void KxBufferGlow(TBitmap32& Buffer, const TFont* Font, const TRect& R, const std::string& Text, unsigned Flags,
                  const TKxGlow& Glow);
// Fills the whole buffer with a rounded rectangle of corner radius Radius (the buffer rectangle
// inset by Radius, grown back by Radius with round joins), anti-aliased and blended.
void KxFillRoundRect(TBitmap32& Buffer, float Radius, TColor32 Color);

// Draws the glyph Frame (vertically centred, at the left edge or at the right edge when
// RightToLeft) and Caption in the rest of Client, Gap pixels after the glyph; disabled captions in
// $D1D1D1, with the glow of Light first when it is active. Frames: the strip cut into its parts.
void KxDrawGlyphAndCaption(TBitmap32& Buffer, const TRect& Client, const TBitmap32& Frame, int Gap,
                           bool RightToLeft, const std::string& Caption, const TFont* Font, bool Enabled,
                           const TKxGlow& Glow);
// ---- Panel geometry ----

// One border line of the panel, both end points as given to the line painter, the last point
// left out.
struct TKxBorderLine {
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  bool Inner = false;  // the white inner line of a double border
  friend bool operator==(const TKxBorderLine&, const TKxBorderLine&) = default;
};
// The lines of the run-time border in drawing order (left, top, right, bottom; outer then inner).
std::vector<TKxBorderLine> KxPanelBorderLines(int Width, int Height, TSides Sides, bool DoubleBorder);

// A gradient band: the pixels From .. To - 1 along the gradient axis; the start colour sits at
// StartAt (either From or To) and fades to the end colour at the other end.
struct TKxGradientBand {
  int From = 0, To = 0, StartAt = 0;
  friend bool operator==(const TKxGradientBand&, const TKxGradientBand&) = default;
};
// The bands for a side of Length pixels (the width for a horizontal gradient, the height for a
// vertical one) and a band size of GradientSize percent.
std::vector<TKxGradientBand> KxGradientBands(int Length, int GradientSize, TGradientAlign Align);

// ---- TKxSkinCustomPanel ----

class TKxSkinCustomPanel : public TKxSkinCustomControl {
  KX_CLASS(TKxSkinCustomPanel)
 public:
  explicit TKxSkinCustomPanel(TComponent* AOwner);
  ~TKxSkinCustomPanel() override;

  TSides BorderSides() const { return FBorderSides; }
  void SetBorderSides(TSides Value);
  int Alpha() const { return FAlpha; }
  void SetAlpha(int Value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);
  bool DoubleBorder() const { return FDoubleBorder; }
  void SetDoubleBorder(bool Value);
  const TKxResID& BackgroundImage() const { return FBackgroundImage; }
  void SetBackgroundImage(const TKxResID& Value);
  int BackgroundOffsetX() const { return FBackgroundOffsetX; }
  void SetBackgroundOffsetX(int Value) { FBackgroundOffsetX = Value; }
  int BackgroundOffsetY() const { return FBackgroundOffsetY; }
  void SetBackgroundOffsetY(int Value) { FBackgroundOffsetY = Value; }
  int BorderAlpha() const { return FBorderAlpha; }
  void SetBorderAlpha(int Value);
  TKxPngFillType BackgroundFillType() const { return FBackgroundFillType; }
  void SetBackgroundFillType(TKxPngFillType Value);
  bool CaptionVisible() const { return FCaptionVisible; }
  void SetCaptionVisible(bool Value);
  int GradientSize() const { return FGradientSize; }
  void SetGradientSize(int Value);
  TColor GradientStartColor() const { return FGradientStartColor; }
  void SetGradientStartColor(TColor Value);
  TGradientAlign GradientAlign() const { return FGradientAlign; }
  void SetGradientAlign(TGradientAlign Value);
  TColor GradientEndColor() const { return FGradientEndColor; }
  void SetGradientEndColor(TColor Value);
  TGradientDirection GradientDirection() const { return FGradientDirection; }
  void SetGradientDirection(TGradientDirection Value);

  // The opacity a new control of this class starts with (not stored when unchanged).
  virtual int AlphaDefault() const { return 192; }

  // After the fill and caption, at run time and only while Alpha < 255.
  TKxCustomDrawEvent OnCustomDraw;

 protected:
  void DrawBody(TBitmap32* Buffer) override;
  virtual void DrawBorder(TBitmap32* Buffer);
  void DoFillGradientColor(TBitmap32* Buffer);
  void DrawCaption(TBitmap32* Buffer);
  void AdjustClientRect(TRect& Rect) override;
  void CMFontChanged(TMessage& Message) override;
  void CMColorChanged(TMessage& Message) override;
  bool Designing() const { return ComponentState().Contains(csDesigning); }

 private:
  TSides FBorderSides{sdLeft, sdTop, sdRight, sdBottom};
  int FAlpha = 192;
  TColor FBorderColor = 14273466;
  bool FDoubleBorder = true;
  TKxResID FBackgroundImage;
  int FBackgroundOffsetX = 0;
  int FBackgroundOffsetY = 0;
  int FBorderAlpha = 255;
  TKxPngFillType FBackgroundFillType = ftNormal;
  bool FCaptionVisible = false;
  int FGradientSize = 60;
  TColor FGradientStartColor = 16761926;
  TGradientAlign FGradientAlign = gaCenter;
  TColor FGradientEndColor = 16644339;
  TGradientDirection FGradientDirection = gdVertical;
};

class TKxSkinPanel : public TKxSkinCustomPanel {
  KX_CLASS(TKxSkinPanel)
 public:
  explicit TKxSkinPanel(TComponent* AOwner) : TKxSkinCustomPanel(AOwner) {}
};

// ---- TKxSkinBorderPanel ----

class TKxSkinBorderPanel : public TKxSkinPanel {
  KX_CLASS(TKxSkinBorderPanel)
 public:
  explicit TKxSkinBorderPanel(TComponent* AOwner);

  bool InControl() const { return FInControl; }
  void SetInControl(bool Value);
  bool OverControl() const { return FOverControl; }
  void SetOverControl(bool Value);
  bool CMMouse() const { return FCMMouse; }
  void SetCMMouse(bool Value) { FCMMouse = Value; }
  int NCSize() const { return FNCSize; }
  void SetNCSize(int Value) { FNCSize = Value; }
  const TKxResID& BorderEffectHot() const { return FframeBorderEffect_mouseDownDraw; }
  void SetBorderEffectHot(const TKxResID& Value);
  const TKxResID& BorderEffectNormal() const { return FframeBorderEffect_normalDraw; }
  void SetBorderEffectNormal(const TKxResID& Value);
  bool ActiveHotFrame() const { return FActiveHotFrame; }
  void SetActiveHotFrame(bool Value);
  // ViaMouse: the mouse entered (InFocus true) or left the hosted control; otherwise the hosted
  // control gained or lost the focus.
  void UpdateFrame(bool ViaMouse, bool InFocus);
  // Whether the hot frame shows now.
  bool HotFrameShown();
  int AlphaDefault() const override { return 0; }

 protected:
  void DrawBody(TBitmap32* Buffer) override;
  void AdjustClientRect(TRect& Rect) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void CMEnter(TMessage& M) override;
  void CMExit(TMessage& M) override;

 private:
  bool FInControl = false;
  bool FOverControl = false;
  bool FCMMouse = true;
  TKxResID FframeBorderEffect_mouseDownDraw = "KxSkinBorderHot";
  TKxResID FframeBorderEffect_normalDraw = "KxSkinBorderNormal";
  bool FActiveHotFrame = true;
  int FNCSize = 2;
};
