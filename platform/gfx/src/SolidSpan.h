// Private: source-over of one straight-alpha colour onto runs of pixels, shared by the solid
// filler and the rasteriser's direct solid path.
#pragma once

#include <algorithm>
#include <cstdint>

#include "ColorMath.h"

namespace gfxsolid {

// f (alpha fa > 0) over one pixel.
inline TColor32 OverPixel(TColor32 f, std::uint32_t fa, TColor32 b) {
  const std::uint32_t ba = b >> 24;
  if (ba == 255) return fa == 255 ? f : gfxmath::OverOpaque(f, b, fa);
  if (ba == 0 || fa == 255) return f;
  return gfxmath::OverGeneral(f, b, fa, ba);
}

// color with its alpha scaled by coverage (1..255) over n pixels.
inline void BlendRun(TColor32* dst, int n, TColor32 color, std::uint32_t coverage) {
  if ((color >> 24) == 255 && coverage == 255) {
    std::fill(dst, dst + n, color);
    return;
  }
  const TColor32 f = gfxmath::ScaleAlpha(color, coverage);
  const std::uint32_t fa = f >> 24;
  if (fa == 0 || n <= 0) return;
  // Runs usually cover a uniform background: a pixel equal to the previous one gets the same result.
  TColor32 lastB = dst[0], lastR = OverPixel(f, fa, lastB);
  dst[0] = lastR;
  for (int k = 1; k < n; ++k) {
    const TColor32 b = dst[k];
    if (b != lastB) {
      lastB = b;
      lastR = OverPixel(f, fa, b);
    }
    dst[k] = lastR;
  }
}

}  // namespace gfxsolid
