// Nearest and linear resamplers.
#include <cmath>
#include <cstring>

#include "ColorMath.h"
#include "gfx/Bitmap32.h"

// Pixel (i, j) covers [i, i + 1) x [j, j + 1); its centre is (i + 0.5, j + 0.5).
TColor32 TNearestResampler::GetSampleFloat(const TBitmap32& src, float x, float y) const {
  if (!std::isfinite(x) || !std::isfinite(y)) return src.OuterColor();
  double fx = std::floor(double(x)), fy = std::floor(double(y));
  if (fx < 0 || fy < 0 || fx >= src.Width() || fy >= src.Height()) return src.OuterColor();
  return src.Pixel(int(fx), int(fy));
}

// Bilinear interpolation between the four pixel centres around (x, y); neighbours outside the bitmap
// repeat the edge pixel, and positions more than half a pixel outside give the outer colour. Colours
// are weighted by alpha so transparent neighbours do not bleed their (meaningless) colour.
TColor32 TLinearResampler::GetSampleFloat(const TBitmap32& src, float x, float y) const {
  if (!std::isfinite(x) || !std::isfinite(y) || src.Empty()) return src.OuterColor();
  const int w = src.Width(), h = src.Height();
  if (x < 0 || y < 0 || x >= w || y >= h) return src.OuterColor();
  double px = double(x) - 0.5, py = double(y) - 0.5;
  double fx = std::floor(px), fy = std::floor(py);
  double tx = px - fx, ty = py - fy;
  int x0 = int(fx), y0 = int(fy);
  auto clampi = [](int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); };
  int xa = clampi(x0, 0, w - 1), xb = clampi(x0 + 1, 0, w - 1);
  int ya = clampi(y0, 0, h - 1), yb = clampi(y0 + 1, 0, h - 1);
  TColor32 c00 = src.Pixel(xa, ya), c10 = src.Pixel(xb, ya), c01 = src.Pixel(xa, yb), c11 = src.Pixel(xb, yb);
  double w00 = (1 - tx) * (1 - ty), w10 = tx * (1 - ty), w01 = (1 - tx) * ty, w11 = tx * ty;
  double a = 0, r = 0, g = 0, b = 0;
  auto acc = [&](TColor32 c, double wt) {
    double ca = double(c >> 24) * wt;
    a += ca;
    r += double((c >> 16) & 0xFF) * ca;
    g += double((c >> 8) & 0xFF) * ca;
    b += double(c & 0xFF) * ca;
  };
  acc(c00, w00);
  acc(c10, w10);
  acc(c01, w01);
  acc(c11, w11);
  if (a <= 0) return 0;
  auto q = [](double v) { return int(v + 0.5); };
  int ai = q(a);
  if (ai == 0) return 0;
  return Color32(q(r / a), q(g / a), q(b / a), ai);
}

std::unique_ptr<TCustomResampler> CreateResampler(const std::string& className) {
  if (className == "TLinearResampler") return std::make_unique<TLinearResampler>();
  return std::make_unique<TNearestResampler>();
}
