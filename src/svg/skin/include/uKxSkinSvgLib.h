// uKxSkinSvgLib: SVG sources as persistent brushes, and the helpers that turn SVG into skin
// images or draw it into a rectangle.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/Types.h"
#include "uKxSkinIntf.h"
#include "vcl/Classes.h"
#include "vcl/Graphics.h"

class TCanvas;

// A persistent SVG source with its drawing options. Every setter fires OnChange only when the
// value changes.
class TKxSvgBrush : public TPersistent {
  KX_CLASS(TKxSvgBrush)
 public:
  TKxSvgBrush() = default;

  const std::string& Source() const { return FSource; }
  void SetSource(const std::string& Value);
  // When its alpha byte is not 0, every painted fill and stroke uses this colour ($AARRGGBB).
  std::uint32_t OverrideColor() const { return FOverrideColor; }
  void SetOverrideColor(std::uint32_t Value);
  bool GrayScale() const { return FGrayScale; }
  void SetGrayScale(bool Value);
  // Output size for image conversion; 0 takes the document's own size.
  int Width() const { return FWidth; }
  void SetWidth(int Value);
  int Height() const { return FHeight; }
  void SetHeight(int Value);

  // The document's own size, or 24 x 24 when it states none.
  void GetOriginalSize(float& W, float& H) const;
  bool UsesOverride() const { return (FOverrideColor >> 24) != 0; }

  // From another brush: all five values, then one OnChange.
  void Assign(TPersistent* Source) override;

  TNotifyEvent OnChange;

 private:
  void Changed();
  std::string FSource;
  std::uint32_t FOverrideColor = 0;
  bool FGrayScale = false;
  int FWidth = 0;
  int FHeight = 0;
};

// System colours resolved; A * 2^24 + R * 2^16 + G * 2^8 + B.
TColor32 ColorToAlphaColor(TColor Color, std::uint8_t Alpha);
// Y = (77 R + 151 G + 28 B) div 256 into R, G and B; alpha unchanged.
void GrayscaleBitmap(TBitmap32& Bmp);

// SVG text at its own size (24 x 24 when it states none) times Scale, without override. A blank
// text leaves Img alone (false).
bool SvgDataToKxSkinImage(const std::string& Svg, TKxSkinImage& Img, float Scale, float Opacity);
// The brush at its size (Width/Height replacing the document's) times Scale, with its override
// colour and grey. Nothing for no brush or a blank source (false).
bool SvgBrushToKxSkinImage(const TKxSvgBrush* Brush, TKxSkinImage& Img, float Scale, float Opacity);
// The brush at exactly W x H pixels (the document keeps its aspect ratio inside), with its
// override colour and grey.
bool SvgBrushToKxSkinImageSize(const TKxSvgBrush* Brush, TKxSkinImage& Img, int W, int H, float Opacity);
// The file read as UTF-8 text, then SvgDataToKxSkinImage at opacity 1.
bool SvgFileToKxSkinImage(const std::string& FileName, TKxSkinImage& Img, float Scale);

// Renders into a temporary bitmap of R's size and blends it over the target at R's top-left;
// nothing without a brush, with a blank source or when R is narrower or lower than 1 pixel.
void DrawSvg(TCanvas* Canvas, const TRect& R, const TKxSvgBrush* Brush, float Opacity);
void DrawSvg(TCanvas* Canvas, const TRect& R, const std::string& Svg, float Opacity);
void DrawSvg(TBitmap32& Dst, const TRect& R, const TKxSvgBrush* Brush, float Opacity);
