// Private sampling helpers shared by the resamplers, the stretcher and Transform.
#pragma once

#include "RowOps.h"
#include "gfx/Bitmap32.h"

namespace gfxsample {

// Nearest pixel to (x, y) (pixel centres at +0.5) inside r, or the outer colour outside r.
TColor32 Nearest(const TBitmap32& src, const TRect& r, double x, double y);
// Bilinear sample at (x, y) from the pixels of r: centres outside r repeat r's edge pixels; positions
// outside r give the outer colour. Colours are weighted by alpha. When key is given, pixels equal to
// *key count as fully transparent.
TColor32 Linear(const TBitmap32& src, const TRect& r, double x, double y, const TColor32* key = nullptr);

// The weighting behind Linear: pixels p00 (xa, ya), p01 (xb, ya), p10 (xa, yb), p11 (xb, yb) at the
// fractions tx, ty between their centres. Transform's axis-aligned path calls it (or its vector
// twin, which repeats the same double operations in the same order) with per-column and per-row
// values computed once, and so gets the same pixels as sampling each position through Linear.
inline TColor32 LinearWeights(TColor32 p00, TColor32 p01, TColor32 p10, TColor32 p11, double tx, double ty,
                              const TColor32* key) {
  double a = 0, cr = 0, cg = 0, cb = 0;
  auto acc = [&](TColor32 c, double wt) {
    if (wt == 0) return;
    if (key && c == *key) return;
    double ca = double(c >> 24) * wt;
    a += ca;
    cr += double((c >> 16) & 0xFF) * ca;
    cg += double((c >> 8) & 0xFF) * ca;
    cb += double(c & 0xFF) * ca;
  };
  acc(p00, (1 - tx) * (1 - ty));
  acc(p01, tx * (1 - ty));
  acc(p10, (1 - tx) * ty);
  acc(p11, tx * ty);
  int ai = int(a + 0.5);
  if (ai <= 0) return 0;
  auto q = [](double v) { return std::uint32_t(int(v + 0.5)) & 0xFF; };
  return (std::uint32_t(ai & 0xFF) << 24) | (q(cr / a) << 16) | (q(cg / a) << 8) | q(cb / a);
}

// Transform sampling every destination pixel on its own, also where the transformation keeps the
// axes apart (the reference the per-column and per-row path is tested against).
void TransformPerPixel(TBitmap32& dst, const TBitmap32& src, const TAffineTransformation& t);

}  // namespace gfxsample

namespace gfxrow {
// The combiner for drawing src with its draw mode: dmOpaque copies (master alpha does not apply),
// dmBlend and dmCustom blend with master alpha (both combine modes give the same straight-alpha
// result), dmTransparent copies every pixel except those equal to src's outer colour.
inline TCombiner CombinerFor(const TBitmap32& src) {
  TCombiner c;
  switch (src.DrawMode()) {
    case dmOpaque: c.kind = TCombiner::Copy; break;
    case dmBlend:
    case dmCustom: c.kind = TCombiner::Blend; break;
    case dmTransparent: c.kind = TCombiner::Key; break;
  }
  c.master = std::uint32_t(src.MasterAlpha());
  c.key = src.OuterColor();
  return c;
}
}  // namespace gfxrow
