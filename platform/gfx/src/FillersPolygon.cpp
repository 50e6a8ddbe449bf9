// Polygon fillers: solid colour, linear gradient with stops and bitmap pattern.

#include <algorithm>
#include <cmath>

#include "ColorMath.h"
#include "SolidSpan.h"
#include "gfx/Color32.h"
#include "gfx/Polygons.h"

namespace {

// Source-over of c with its alpha scaled by the coverage; merge mode unions the coverages, which
// for straight alpha is the same operation.
inline TColor32 Composite(TColor32 c, TColor32 dst, int coverage, TCombineMode mode) {
  if (mode == cmMerge) return MergeReg(SetAlpha(c, (AlphaComponent(c) * coverage + 127) / 255), dst);
  return BlendRegEx(c, dst, coverage);
}

inline TColor32 Lerp(TColor32 a, TColor32 b, float t) {
  TColor32 r = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    float ca = float((a >> sh) & 0xFF), cb = float((b >> sh) & 0xFF);
    int v = int(std::lround(ca + (cb - ca) * t));
    r |= TColor32(std::clamp(v, 0, 255)) << sh;
  }
  return r;
}

}  // namespace

void TSolidFiller::FillLine(TColor32* dst, int, int, int length, const std::uint8_t* coverage, TCombineMode) {
  // Both combine modes are source-over of the colour with its alpha scaled by the coverage.
  const TColor32 c = Color;
  if ((c >> 24) == 0) return;
  for (int i = 0; i < length;) {
    const int a = coverage[i];
    if (a == 0) {
      ++i;
      continue;
    }
    // A stretch of equal coverage shares one scaled colour.
    int j = i + 1;
    while (j < length && coverage[j] == a) ++j;
    gfxsolid::BlendRun(dst + i, j - i, c, std::uint32_t(a));
    i = j;
  }
}

TColor32 TLinearGradientPolygonFiller::ColorAt(float t) const {
  if (Stops.empty()) return 0;
  if (!(t == t)) t = 0.0f;  // NaN
  if (t <= Stops.front().Offset) return Stops.front().Color;
  if (t >= Stops.back().Offset) return Stops.back().Color;
  for (std::size_t i = 1; i < Stops.size(); ++i) {
    const TStop& a = Stops[i - 1];
    const TStop& b = Stops[i];
    if (t <= b.Offset) {
      float span = b.Offset - a.Offset;
      if (!(span > 0.0f)) return b.Color;
      return Lerp(a.Color, b.Color, (t - a.Offset) / span);
    }
  }
  return Stops.back().Color;
}

void TLinearGradientPolygonFiller::FillLine(TColor32* dst, int x, int y, int length, const std::uint8_t* coverage,
                                            TCombineMode mode) {
  if (Stops.empty()) return;
  const double ax = double(EndPoint.X) - StartPoint.X, ay = double(EndPoint.Y) - StartPoint.Y;
  const double len2 = ax * ax + ay * ay;
  const bool degenerate = !(len2 > 1e-12) || !std::isfinite(len2);
  const TColor32 last = Stops.back().Color;
  // t at the centre of pixel x, and its step per pixel.
  double t0 = 0.0, dt = 0.0;
  if (!degenerate) {
    t0 = ((x + 0.5 - StartPoint.X) * ax + (y + 0.5 - StartPoint.Y) * ay) / len2;
    dt = ax / len2;
  }
  for (int i = 0; i < length; ++i) {
    const int a = coverage[i];
    if (a == 0) continue;
    const TColor32 c = degenerate ? last : ColorAt(float(t0 + dt * i));
    if (a == 255 && AlphaComponent(c) == 255)
      dst[i] = c;
    else
      dst[i] = Composite(c, dst[i], a, mode);
  }
}

void TBitmapPolygonFiller::FillLine(TColor32* dst, int x, int y, int length, const std::uint8_t* coverage,
                                    TCombineMode mode) {
  if (!Pattern || Pattern->Empty()) return;
  const int pw = Pattern->Width(), ph = Pattern->Height();
  long long sy = (long long)y - OffsetY;
  if (Wrap) {
    sy %= ph;
    if (sy < 0) sy += ph;
  } else if (sy < 0 || sy >= ph) {
    return;
  }
  const TColor32* row = Pattern->ScanLine(int(sy));
  for (int i = 0; i < length; ++i) {
    const int a = coverage[i];
    if (a == 0) continue;
    long long sx = (long long)x + i - OffsetX;
    if (Wrap) {
      sx %= pw;
      if (sx < 0) sx += pw;
    } else if (sx < 0 || sx >= pw) {
      continue;
    }
    const TColor32 c = row[sx];
    if (a == 255 && AlphaComponent(c) == 255)
      dst[i] = c;
    else
      dst[i] = Composite(c, dst[i], a, mode);
  }
}
