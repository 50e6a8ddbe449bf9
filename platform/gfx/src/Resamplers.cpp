// Nearest and linear resamplers.
#include <cmath>

#include "ColorMath.h"
#include "Sampling.h"
#include "gfx/Bitmap32.h"

namespace gfxsample {

TColor32 Nearest(const TBitmap32& src, const TRect& r, double x, double y) {
  if (!(x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom)) return src.OuterColor();  // NaN too
  int ix = int(std::floor(x)), iy = int(std::floor(y));
  if (ix >= r.Right) ix = r.Right - 1;
  if (iy >= r.Bottom) iy = r.Bottom - 1;
  return src.Pixel(ix, iy);
}

TColor32 Linear(const TBitmap32& src, const TRect& r, double x, double y, const TColor32* key) {
  if (!(x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom)) return src.OuterColor();
  double px = x - 0.5, py = y - 0.5;
  double fx = std::floor(px), fy = std::floor(py);
  double tx = px - fx, ty = py - fy;
  int x0 = int(fx), y0 = int(fy);
  auto clampi = [](int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); };
  int xa = clampi(x0, r.Left, r.Right - 1), xb = clampi(x0 + 1, r.Left, r.Right - 1);
  int ya = clampi(y0, r.Top, r.Bottom - 1), yb = clampi(y0 + 1, r.Top, r.Bottom - 1);
  return LinearWeights(src.Pixel(xa, ya), src.Pixel(xb, ya), src.Pixel(xa, yb), src.Pixel(xb, yb), tx, ty, key);
}

}  // namespace gfxsample

// Pixel (i, j) covers [i, i + 1) x [j, j + 1); its centre is (i + 0.5, j + 0.5). Positions outside the
// bitmap give the outer colour.
TColor32 TNearestResampler::GetSampleFloat(const TBitmap32& src, float x, float y) const {
  return gfxsample::Nearest(src, src.BoundsRect(), x, y);
}

// Bilinear interpolation between the four pixel centres around (x, y); neighbours outside the bitmap
// repeat the edge pixel. Colours are weighted by alpha so transparent neighbours do not bleed their
// (meaningless) colour.
TColor32 TLinearResampler::GetSampleFloat(const TBitmap32& src, float x, float y) const {
  return gfxsample::Linear(src, src.BoundsRect(), x, y);
}

std::unique_ptr<TCustomResampler> CreateResampler(const std::string& className) {
  if (className == "TLinearResampler") return std::make_unique<TLinearResampler>();
  return std::make_unique<TNearestResampler>();
}
