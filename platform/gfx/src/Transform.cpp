// Affine transformations and drawing a bitmap through them.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ColorMath.h"
#include "RowOps.h"
#include "Sampling.h"
#include "gfx/Bitmap32.h"

namespace {

using Mat = double[3][3];

void Mul(double (&m)[3][3], const double (&op)[3][3]) {  // m := op * m
  double r[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = op[i][0] * m[0][j] + op[i][1] * m[1][j] + op[i][2] * m[2][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = r[i][j];
}

// Inverse of the affine part; false when the matrix is singular or not finite.
bool Inverse(const double (&m)[3][3], double (&inv)[3][3]) {
  double det = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  if (!std::isfinite(det) || det == 0) return false;
  double id = 1.0 / det;
  inv[0][0] = m[1][1] * id;
  inv[0][1] = -m[0][1] * id;
  inv[1][0] = -m[1][0] * id;
  inv[1][1] = m[0][0] * id;
  inv[0][2] = -(inv[0][0] * m[0][2] + inv[0][1] * m[1][2]);
  inv[1][2] = -(inv[1][0] * m[0][2] + inv[1][1] * m[1][2]);
  inv[2][0] = inv[2][1] = 0;
  inv[2][2] = 1;
  for (auto& row : inv)
    for (double v : row)
      if (!std::isfinite(v)) return false;
  return true;
}

// cos/sin of an angle in degrees, exact for multiples of 90 degrees.
void SinCosDeg(double deg, double& s, double& c) {
  double r = std::fmod(deg, 360.0);
  if (r < 0) r += 360.0;
  if (r == 0) { s = 0; c = 1; }
  else if (r == 90) { s = 1; c = 0; }
  else if (r == 180) { s = 0; c = -1; }
  else if (r == 270) { s = -1; c = 0; }
  else {
    double a = deg * (3.14159265358979323846 / 180.0);
    s = std::sin(a);
    c = std::cos(a);
  }
}

}  // namespace

TAffineTransformation::TAffineTransformation() { Clear(); }

void TAffineTransformation::Clear() {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) M[i][j] = i == j ? 1.0 : 0.0;
}

void TAffineTransformation::Translate(float dx, float dy) {
  const double op[3][3] = {{1, 0, dx}, {0, 1, dy}, {0, 0, 1}};
  Mul(M, op);
}

void TAffineTransformation::Scale(float sx, float sy) {
  const double op[3][3] = {{sx, 0, 0}, {0, sy, 0}, {0, 0, 1}};
  Mul(M, op);
}

// Counter-clockwise on screen (y grows downwards): the point (1, 0) turned by 90 degrees is (0, -1).
void TAffineTransformation::Rotate(float alphaDeg) {
  double s, c;
  SinCosDeg(alphaDeg, s, c);
  const double op[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
  Mul(M, op);
}

void TAffineTransformation::Rotate(float cx, float cy, float alphaDeg) {
  Translate(-cx, -cy);
  Rotate(alphaDeg);
  Translate(cx, cy);
}

// x' = x + fx y, y' = fy x + y.
void TAffineTransformation::Skew(float fx, float fy) {
  const double op[3][3] = {{1, fx, 0}, {fy, 1, 0}, {0, 0, 1}};
  Mul(M, op);
}

// A singular transformation is left as it is.
void TAffineTransformation::Invert() {
  double inv[3][3];
  if (!Inverse(M, inv)) return;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) M[i][j] = inv[i][j];
}

TFloatPoint TAffineTransformation::Transform(TFloatPoint p) const {
  return TFloatPoint{float(M[0][0] * p.X + M[0][1] * p.Y + M[0][2]), float(M[1][0] * p.X + M[1][1] * p.Y + M[1][2])};
}

// A singular transformation has no reverse; the point is returned unchanged.
TFloatPoint TAffineTransformation::ReverseTransform(TFloatPoint p) const {
  double inv[3][3];
  if (!Inverse(M, inv)) return p;
  return TFloatPoint{float(inv[0][0] * p.X + inv[0][1] * p.Y + inv[0][2]),
                     float(inv[1][0] * p.X + inv[1][1] * p.Y + inv[1][2])};
}

TFloatRect TAffineTransformation::GetTransformedBounds() const { return GetTransformedBounds(SrcRect); }

TFloatRect TAffineTransformation::GetTransformedBounds(const TFloatRect& r) const {
  const double xs[4] = {r.Left, r.Right, r.Right, r.Left}, ys[4] = {r.Top, r.Top, r.Bottom, r.Bottom};
  double l = 0, t = 0, rt = 0, b = 0;
  for (int i = 0; i < 4; ++i) {
    double x = M[0][0] * xs[i] + M[0][1] * ys[i] + M[0][2];
    double y = M[1][0] * xs[i] + M[1][1] * ys[i] + M[1][2];
    if (i == 0) {
      l = rt = x;
      t = b = y;
    } else {
      l = std::min(l, x);
      rt = std::max(rt, x);
      t = std::min(t, y);
      b = std::max(b, y);
    }
  }
  return TFloatRect{float(l), float(t), float(rt), float(b)};
}

// Each destination pixel whose centre maps (through the inverse transformation) into SrcRect takes
// the source sampled there; other pixels are left alone. SrcRect defaults to the whole source when
// empty and is clipped to the source. Pure translations by whole pixels of a whole-pixel SrcRect are
// block transfers, so they copy pixels 1:1 whatever the resampler.
void Transform(TBitmap32& dst, const TBitmap32& src, const TAffineTransformation& t) {
  if (src.Empty() || dst.Empty()) return;
  TFloatRect sr = t.SrcRect;
  if (!(sr.Width() > 0 && sr.Height() > 0)) sr = FloatRect(src.BoundsRect());
  sr.Left = std::max(sr.Left, 0.0f);
  sr.Top = std::max(sr.Top, 0.0f);
  sr.Right = std::min(sr.Right, float(src.Width()));
  sr.Bottom = std::min(sr.Bottom, float(src.Height()));
  if (!(sr.Width() > 0 && sr.Height() > 0)) return;
  const TRect ri{int(std::floor(sr.Left)), int(std::floor(sr.Top)), int(std::ceil(sr.Right)), int(std::ceil(sr.Bottom))};
  const auto& M = t.M;

  auto isInt = [](double v) { return std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e9; };
  const bool wholeRect = isInt(sr.Left) && isInt(sr.Top) && isInt(sr.Right) && isInt(sr.Bottom);
  if (wholeRect && M[0][0] == 1 && M[1][1] == 1 && M[0][1] == 0 && M[1][0] == 0 && isInt(M[0][2]) &&
      isInt(M[1][2])) {
    if (&dst == &src) {
      TBitmap32 copy;
      copy.Assign(src);
      dst.Draw(ri.Left + int(M[0][2]), ri.Top + int(M[1][2]), ri, copy);
    } else {
      dst.Draw(ri.Left + int(M[0][2]), ri.Top + int(M[1][2]), ri, src);
    }
    return;
  }
  if (&dst == &src) {
    TBitmap32 copy;
    copy.Assign(src);
    Transform(dst, copy, t);
    return;
  }
  double inv[3][3];
  if (!Inverse(M, inv)) return;

  TFloatRect b = t.GetTransformedBounds(sr);
  if (!std::isfinite(b.Left) || !std::isfinite(b.Top) || !std::isfinite(b.Right) || !std::isfinite(b.Bottom)) return;
  const TRect clip = dst.ClipRect();
  double l = std::max<double>(std::floor(b.Left), clip.Left), tp = std::max<double>(std::floor(b.Top), clip.Top);
  double r = std::min<double>(std::ceil(b.Right), clip.Right), bt = std::min<double>(std::ceil(b.Bottom), clip.Bottom);
  if (r <= l || bt <= tp) return;
  const int x0 = int(l), x1 = int(r), y0 = int(tp), y1 = int(bt);

  const TCustomResampler& rs = src.Resampler();
  const bool isNearest = dynamic_cast<const TNearestResampler*>(&rs) != nullptr;
  const bool isLinear = dynamic_cast<const TLinearResampler*>(&rs) != nullptr;
  gfxrow::TCombiner comb = gfxrow::CombinerFor(src);
  const TColor32 key = comb.key;
  const bool keyInterp = isLinear && comb.kind == gfxrow::TCombiner::Key;
  if (keyInterp) {  // keyed pixels count as transparent before interpolation; the result is blended
    comb.kind = gfxrow::TCombiner::Blend;
    comb.master = 255;
  }
  std::vector<TColor32> row(std::size_t(x1 - x0));
  for (int y = y0; y < y1; ++y) {
    const double cy = y + 0.5;
    int runStart = -1;
    auto flush = [&](int end) {
      if (runStart >= 0) comb.Row(dst.ScanLine(y) + runStart, row.data() + (runStart - x0), end - runStart);
      runStart = -1;
    };
    for (int x = x0; x < x1; ++x) {
      const double cx = x + 0.5;
      double u = inv[0][0] * cx + inv[0][1] * cy + inv[0][2];
      double v = inv[1][0] * cx + inv[1][1] * cy + inv[1][2];
      if (!(u >= sr.Left && u < sr.Right && v >= sr.Top && v < sr.Bottom)) {
        flush(x);
        continue;
      }
      TColor32 c;
      if (isNearest) c = gfxsample::Nearest(src, ri, u, v);
      else if (isLinear) c = gfxsample::Linear(src, ri, u, v, keyInterp ? &key : nullptr);
      else c = rs.GetSampleFloat(src, float(u), float(v));
      row[std::size_t(x - x0)] = c;
      if (runStart < 0) runStart = x;
    }
    flush(x1);
  }
  dst.Changed();
}
