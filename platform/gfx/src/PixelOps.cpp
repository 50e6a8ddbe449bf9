// Whole-bitmap pixel operations: premultiplication and greyscale.
#include "ColorMath.h"
#include "gfx/Bitmap32.h"

void PremultiplyBitmap32(TBitmap32& bmp) {
  if (bmp.Empty()) return;
  TColor32* p = bmp.Bits();
  const std::size_t n = std::size_t(bmp.Width()) * std::size_t(bmp.Height());
  for (std::size_t i = 0; i < n; ++i) p[i] = gfxmath::Premul(p[i]);
  bmp.Changed();
}

void UnpremultiplyBitmap32(TBitmap32& bmp) {
  if (bmp.Empty()) return;
  TColor32* p = bmp.Bits();
  const std::size_t n = std::size_t(bmp.Width()) * std::size_t(bmp.Height());
  for (std::size_t i = 0; i < n; ++i) p[i] = gfxmath::Unpremul(p[i]);
  bmp.Changed();
}

// dst takes src's size; every pixel becomes its intensity (77 R + 150 G + 29 B) >> 8 in all three
// colour channels, with src's alpha (preserveAlpha) or opaque. dst may be src itself.
void ColorToGrayscale(TBitmap32& dst, const TBitmap32& src, bool preserveAlpha) {
  if (&dst != &src) dst.SetSize(src.Width(), src.Height());
  if (src.Empty()) return;
  const TColor32* s = src.Bits();
  TColor32* d = dst.Bits();
  const std::size_t n = std::size_t(src.Width()) * std::size_t(src.Height());
  for (std::size_t i = 0; i < n; ++i) {
    TColor32 g = Gray32(s[i]);
    d[i] = preserveAlpha ? g : (g | 0xFF000000u);
  }
  dst.Changed();
}
