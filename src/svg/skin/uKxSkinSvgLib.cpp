// SVG brushes and the conversions from SVG to skin images.
#include "uKxSkinSvgLib.h"

#include <algorithm>
#include <cmath>

#include "gfx/Bitmap32.h"
#include "uKxComm.h"
#include "uKxSvgRender.h"
#include "vcl/Canvas.h"
#include "vcl/SysUtils.h"
#include "vcl/TypInfo.h"

// ---------------------------------------------------------------------------------------------
// TKxSvgBrush

TClass TKxSvgBrush::StaticClass() {
  using T = TKxSvgBrush;
  // Width and Height default to 0, which the conversions read as "use the SVG's own size";
  // OverrideColor spans the full 32-bit range.
  static const TClass c = TClassBuilder<T>("TKxSvgBrush", TPersistent::StaticClass())
                              .Persistent()
                              .Str("Source", &T::Source, &T::SetSource, "")
                              .Int("OverrideColor", &T::OverrideColor, &T::SetOverrideColor, 0, 0, 0xFFFFFFFFll)
                              .Bool("GrayScale", &T::GrayScale, &T::SetGrayScale, false)
                              .Int("Width", &T::Width, &T::SetWidth, 0)
                              .Int("Height", &T::Height, &T::SetHeight, 0)
                              .Build();
  return c;
}

// OnChange is a single handler, and the owning image item installs one that restamps it.
void TKxSvgBrush::Changed() {
  if (OnChange) OnChange(this);
}

// Each setter fires Changed only when the value really differs, so setting an equal value leaves
// the item's stamp alone.
void TKxSvgBrush::SetSource(const std::string& Value) {
  if (Value == FSource) return;
  FSource = Value;
  Changed();
}

void TKxSvgBrush::SetOverrideColor(std::uint32_t Value) {
  if (Value == FOverrideColor) return;
  FOverrideColor = Value;
  Changed();
}

void TKxSvgBrush::SetGrayScale(bool Value) {
  if (Value == FGrayScale) return;
  FGrayScale = Value;
  Changed();
}

void TKxSvgBrush::SetWidth(int Value) {
  if (Value == FWidth) return;
  FWidth = Value;
  Changed();
}

void TKxSvgBrush::SetHeight(int Value) {
  if (Value == FHeight) return;
  FHeight = Value;
  Changed();
}

// Falls back to 24×24 when the size cannot be read or either side is zero, negative or NaN; the
// !(x > 0) tests also catch NaN.
void TKxSvgBrush::GetOriginalSize(float& W, float& H) const {
  if (!GetSvgOriginalSize(FSource, W, H) || !(W > 0) || !(H > 0)) {
    W = 24;
    H = 24;
  }
}

// All five fields are copied before a single Changed, so the listener sees one change rather than
// five.
void TKxSvgBrush::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TKxSvgBrush*>(Source)) {
    if (src == this) return;
    FSource = src->FSource;
    FOverrideColor = src->FOverrideColor;
    FGrayScale = src->FGrayScale;
    FWidth = src->FWidth;
    FHeight = src->FHeight;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------------------------
// Conversions

TColor32 ColorToAlphaColor(TColor Color, std::uint8_t Alpha) {
  // TColor's low byte is red, while TColor32 is ARGB with blue lowest, so clRed with Alpha 255
  // gives 0xFFFF0000.
  TColor rgb = ColorToRGB(Color);
  std::uint32_t r = std::uint32_t(rgb) & 0xFF, g = (std::uint32_t(rgb) >> 8) & 0xFF, b = (std::uint32_t(rgb) >> 16) & 0xFF;
  return (std::uint32_t(Alpha) << 24) | (r << 16) | (g << 8) | b;
}

// The weights 77, 151 and 28 add up to 256, so the shift gives a weighted average and white stays
// 255; alpha is kept as is.
void GrayscaleBitmap(TBitmap32& Bmp) {
  if (Bmp.Empty()) return;
  TColor32* p = Bmp.Bits();
  const std::size_t n = std::size_t(Bmp.Width()) * std::size_t(Bmp.Height());
  for (std::size_t i = 0; i < n; ++i) {
    TColor32 c = p[i];
    std::uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    std::uint32_t y = (77 * r + 151 * g + 28 * b) >> 8;
    p[i] = (c & 0xFF000000u) | (y << 16) | (y << 8) | y;
  }
  Bmp.Changed();
}

namespace {

bool Blank(const std::string& s) { return Trim(s).empty(); }

// Rounds, then clamps: NaN or anything under 1 becomes 1 (24 × 0.01 gives 1), and sides over
// kSvgMaxRasterSide are capped.
int ScaledSide(float Side, float Scale) {
  double v = std::round(double(Side) * double(Scale));
  if (!(v >= 1)) return 1;
  return v > kSvgMaxRasterSide ? kSvgMaxRasterSide : int(v);
}

// Greying is applied after rendering, to the finished pixels.
bool RenderBrush(const TKxSvgBrush& Brush, TBitmap32& Bmp, int W, int H, float Opacity, bool Grey) {
  if (!RenderSvgToBitmap32(Brush.Source(), &Bmp, W, H, TColor32(Brush.OverrideColor()), Brush.UsesOverride(), Opacity))
    return false;
  if (Grey) GrayscaleBitmap(Bmp);
  return true;
}

}  // namespace

// Raw text has no brush, so no override colour or greying applies; an unreadable or non-positive
// size falls back to 24×24.
bool SvgDataToKxSkinImage(const std::string& Svg, TKxSkinImage& Img, float Scale, float Opacity) {
  if (Blank(Svg)) return false;
  float w = 24, h = 24;
  if (!GetSvgOriginalSize(Svg, w, h) || !(w > 0) || !(h > 0)) w = h = 24;
  if (!RenderSvgToBitmap32(Svg, &Img, ScaledSide(w, Scale), ScaledSide(h, Scale), 0, false, Opacity)) return false;
  Img.SetDrawMode(dmBlend);
  Img.SetIsFromSVG(true);
  return true;
}

// The brush's Width and Height replace the SVG's size, each side on its own, before scaling: a
// 24×24 SVG with Width 48 at scale 2 renders 96×48.
bool SvgBrushToKxSkinImage(const TKxSvgBrush* Brush, TKxSkinImage& Img, float Scale, float Opacity) {
  if (!Brush || Blank(Brush->Source())) return false;
  float w, h;
  Brush->GetOriginalSize(w, h);
  if (Brush->Width() > 0) w = float(Brush->Width());
  if (Brush->Height() > 0) h = float(Brush->Height());
  if (!RenderBrush(*Brush, Img, ScaledSide(w, Scale), ScaledSide(h, Scale), Opacity, Brush->GrayScale())) return false;
  Img.SetDrawMode(dmBlend);
  Img.SetIsFromSVG(true);
  return true;
}

// The exact size is used with no scaling, and either side under 1 fails.
bool SvgBrushToKxSkinImageSize(const TKxSvgBrush* Brush, TKxSkinImage& Img, int W, int H, float Opacity) {
  if (!Brush || Blank(Brush->Source()) || W < 1 || H < 1) return false;
  if (!RenderBrush(*Brush, Img, W, H, Opacity, Brush->GrayScale())) return false;
  Img.SetDrawMode(dmBlend);
  Img.SetIsFromSVG(true);
  return true;
}

// The file is read as UTF-8 and rendered at full opacity.
bool SvgFileToKxSkinImage(const std::string& FileName, TKxSkinImage& Img, float Scale) {
  return SvgDataToKxSkinImage(ReadUTF8File(FileName), Img, Scale, 1.0f);
}

// Renders into a temporary bitmap of the rectangle's size and blends it onto Dst at the
// rectangle's top-left corner.
void DrawSvg(TBitmap32& Dst, const TRect& R, const TKxSvgBrush* Brush, float Opacity) {
  if (!Brush || Blank(Brush->Source()) || R.Width() < 1 || R.Height() < 1) return;
  TBitmap32 tmp;
  if (!RenderBrush(*Brush, tmp, R.Width(), R.Height(), Opacity, Brush->GrayScale())) return;
  tmp.SetDrawMode(dmBlend);
  Dst.Draw(R.Left, R.Top, tmp);
}

void DrawSvg(TCanvas* Canvas, const TRect& R, const TKxSvgBrush* Brush, float Opacity) {
  if (!Canvas || !Brush || Blank(Brush->Source()) || R.Width() < 1 || R.Height() < 1) return;
  TBitmap32 tmp;
  if (!RenderBrush(*Brush, tmp, R.Width(), R.Height(), Opacity, Brush->GrayScale())) return;
  Canvas->DrawBitmap32(R.Left, R.Top, tmp);
}

// Raw text is drawn without an override colour or greying.
void DrawSvg(TCanvas* Canvas, const TRect& R, const std::string& Svg, float Opacity) {
  if (!Canvas || Blank(Svg) || R.Width() < 1 || R.Height() < 1) return;
  TBitmap32 tmp;
  if (!RenderSvgToBitmap32(Svg, &tmp, R.Width(), R.Height(), 0, false, Opacity)) return;
  Canvas->DrawBitmap32(R.Left, R.Top, tmp);
}
