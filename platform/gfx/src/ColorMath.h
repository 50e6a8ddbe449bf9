// Private integer colour arithmetic shared by the raster sources of the graphics layer.
#pragma once

#include <cstdint>

#include "gfx/Types.h"

namespace gfxmath {

// x / 255 rounded to nearest, exact for 0 <= x <= 65535 + 255 * 255.
inline std::uint32_t Div255(std::uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// Source-over of straight-alpha f onto straight-alpha b, straight alpha out.
// With fa, ba the alphas: wf = 255 fa, wb = ba (255 - fa);
// alpha = (wf + wb) / 255 and colour = (f wf + b wb) / (wf + wb), both rounded to nearest.
// For an opaque b this is colour = (f fa + b (255 - fa)) / 255, alpha 255.
inline TColor32 OverGeneral(TColor32 f, TColor32 b, std::uint32_t fa, std::uint32_t ba) {
  std::uint32_t wf = fa * 255u, wb = ba * (255u - fa);
  std::uint32_t sum = wf + wb;  // > 0 because fa > 0
  std::uint32_t half = sum >> 1;
  // One reciprocal for the three channels; the quotient estimate is off by at most one (the
  // numerators stay below 2^24) and is corrected to the exact rounded-down integer division.
  const double inv = 1.0 / double(sum);
  std::uint32_t r = 0;
  for (int sh = 0; sh < 24; sh += 8) {
    std::uint32_t cf = (f >> sh) & 0xFF, cb = (b >> sh) & 0xFF;
    const std::uint32_t n = cf * wf + cb * wb + half;
    std::uint32_t q = std::uint32_t(double(n) * inv);
    if (q * sum > n)
      --q;
    else if ((q + 1) * sum <= n)
      ++q;
    r |= q << sh;
  }
  return r | (Div255(sum) << 24);
}

inline TColor32 OverOpaque(TColor32 f, TColor32 b, std::uint32_t fa) {
  std::uint32_t ia = 255u - fa;
  std::uint32_t r = Div255(((f >> 16) & 0xFF) * fa + ((b >> 16) & 0xFF) * ia);
  std::uint32_t g = Div255(((f >> 8) & 0xFF) * fa + ((b >> 8) & 0xFF) * ia);
  std::uint32_t bl = Div255((f & 0xFF) * fa + (b & 0xFF) * ia);
  return 0xFF000000u | (r << 16) | (g << 8) | bl;
}

inline TColor32 Over(TColor32 f, TColor32 b) {
  std::uint32_t fa = f >> 24;
  if (fa == 0) return b;
  if (fa == 255) return f;
  std::uint32_t ba = b >> 24;
  if (ba == 255) return OverOpaque(f, b, fa);
  if (ba == 0) return f;
  return OverGeneral(f, b, fa, ba);
}

// f with its alpha scaled by master / 255.
inline TColor32 ScaleAlpha(TColor32 f, std::uint32_t master) {
  return (f & 0x00FFFFFFu) | (Div255((f >> 24) * master) << 24);
}

inline TColor32 Premul(TColor32 c) {
  std::uint32_t a = c >> 24;
  if (a == 255) return c;
  if (a == 0) return 0;
  return (c & 0xFF000000u) | (Div255(((c >> 16) & 0xFF) * a) << 16) | (Div255(((c >> 8) & 0xFF) * a) << 8) |
         Div255((c & 0xFF) * a);
}

inline TColor32 Unpremul(TColor32 c) {
  std::uint32_t a = c >> 24;
  if (a == 255) return c;
  if (a == 0) return 0;
  auto ch = [a](std::uint32_t v) {
    std::uint32_t r = (v * 255u + a / 2) / a;
    return r > 255u ? 255u : r;
  };
  return (c & 0xFF000000u) | (ch((c >> 16) & 0xFF) << 16) | (ch((c >> 8) & 0xFF) << 8) | ch(c & 0xFF);
}

}  // namespace gfxmath
