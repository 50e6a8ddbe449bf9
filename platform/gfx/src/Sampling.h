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
