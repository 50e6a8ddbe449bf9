// Affine transformations and drawing a bitmap through them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "ColorMath.h"
#include "RowOps.h"
#include "Sampling.h"
#include "Simd.h"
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


// Where the destination pixels of one axis sample the source when the transformation keeps the axes
// apart (no rotation or skew): the mapped centre depends on the column alone (or the row alone), so
// everything gfxsample::Nearest and gfxsample::Linear derive from it is worked out once per column
// and once per row, with the same double operations, and the pixels come out the same.
struct AxisSamples {
  std::vector<std::uint8_t> inside;  // the centre maps into the source rectangle
  std::vector<int> nearest;          // nearest: the source index
  std::vector<int> a, b;             // linear: the two neighbours, clamped to the source
  std::vector<double> t;             // linear: the fraction between them
};

// pos(k) is the mapped centre of destination index first + k; [lo, hi) the source rectangle on this
// axis (sr) and [ilo, ihi) its whole-pixel cover (ri).
template <class Pos>
void BuildAxisSamples(AxisSamples& s, int n, Pos pos, double lo, double hi, int ilo, int ihi, bool linear) {
  s.inside.assign(std::size_t(n), 0);
  s.nearest.assign(std::size_t(n), ilo);
  if (linear) {
    s.a.assign(std::size_t(n) + 4, ilo);
    s.b.assign(std::size_t(n) + 4, ilo);
    s.t.assign(std::size_t(n) + 4, 0.0);
  }
  auto clampi = [](int v, int l, int h) { return v < l ? l : (v > h ? h : v); };
  for (int k = 0; k < n; ++k) {
    const double u = pos(k);
    if (!(u >= lo && u < hi)) continue;
    s.inside[std::size_t(k)] = 1;
    int iu = int(std::floor(u));
    if (iu >= ihi) iu = ihi - 1;
    s.nearest[std::size_t(k)] = iu;
    if (linear) {
      const double p = u - 0.5, f = std::floor(p);
      const int i0 = int(f);
      s.a[std::size_t(k)] = clampi(i0, ilo, ihi - 1);
      s.b[std::size_t(k)] = clampi(i0 + 1, ilo, ihi - 1);
      s.t[std::size_t(k)] = p - f;
    }
  }
}

// One destination row of the axis-aligned linear path: out[k] for k in [k0, k1) from source rows ra
// (the upper neighbours) and rb, fraction ty between them.
void LinearRowScalar(TColor32* out, const TColor32* ra, const TColor32* rb, const AxisSamples& xs, int k0, int k1,
                     double ty, const TColor32* key) {
  for (int k = k0; k < k1; ++k) {
    const std::size_t i = std::size_t(k);
    const int xa = xs.a[i], xb = xs.b[i];
    out[k] = gfxsample::LinearWeights(ra[xa], ra[xb], rb[xa], rb[xb], xs.t[i], ty, key);
  }
}

#if defined(__x86_64__) || defined(__i386__)
#define KX_TRANSFORM_AVX2 1
#define KX_AVX2 __attribute__((target("avx2")))
// The left and right neighbours of four columns from one source row: one 64-bit load per column
// where they sit side by side (everywhere but at clamped edges), gathers otherwise.
KX_AVX2 inline void NeighbourPairs(const TColor32* r, const int* xa, bool adjacent, __m128i ia, __m128i ib,
                                   __m128i& left, __m128i& right) {
  if (adjacent) {
    const __m128i q0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + xa[0]));
    const __m128i q1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + xa[1]));
    const __m128i q2 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + xa[2]));
    const __m128i q3 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + xa[3]));
    const __m128i t01 = _mm_unpacklo_epi32(q0, q1), t23 = _mm_unpacklo_epi32(q2, q3);
    left = _mm_unpacklo_epi64(t01, t23);
    right = _mm_unpackhi_epi64(t01, t23);
  } else {
    left = _mm_i32gather_epi32(reinterpret_cast<const int*>(r), ia, 4);
    right = _mm_i32gather_epi32(reinterpret_cast<const int*>(r), ib, 4);
  }
}

// Four pixels at a time in double precision: the operations of gfxsample::LinearWeights in the same
// order (a weight of 0, or a keyed pixel made transparent, adds exact zeros where the scalar code
// skips the term, which leaves the sums as they are).
KX_AVX2 void LinearRowAvx2(TColor32* out, const TColor32* ra, const TColor32* rb, const AxisSamples& xs, int k0,
                           int k1, double ty, const TColor32* key) {
  const __m256d one = _mm256_set1_pd(1.0), half = _mm256_set1_pd(0.5);
  const __m256d vty = _mm256_set1_pd(ty), vomty = _mm256_sub_pd(one, vty);
  const __m128i m8 = _mm_set1_epi32(0xFF);
  const __m128i vkey = _mm_set1_epi32(key ? int(*key) : 0);
  // Byte c of every pixel moved to the bottom of its lane (c = 0 blue .. 3 alpha).
  const __m128i chan[4] = {_mm_setr_epi8(0, -1, -1, -1, 4, -1, -1, -1, 8, -1, -1, -1, 12, -1, -1, -1),
                           _mm_setr_epi8(1, -1, -1, -1, 5, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1),
                           _mm_setr_epi8(2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1, -1),
                           _mm_setr_epi8(3, -1, -1, -1, 7, -1, -1, -1, 11, -1, -1, -1, 15, -1, -1, -1)};
  const int* xa = xs.a.data();
  const int* xb = xs.b.data();
  int k = k0;
  for (; k + 4 <= k1; k += 4) {
    const __m128i ia = _mm_loadu_si128(reinterpret_cast<const __m128i*>(xa + k));
    const __m128i ib = _mm_loadu_si128(reinterpret_cast<const __m128i*>(xb + k));
    const bool adjacent = _mm_movemask_epi8(_mm_cmpeq_epi32(ib, _mm_add_epi32(ia, _mm_set1_epi32(1)))) == 0xFFFF;
    __m128i px[4];
    NeighbourPairs(ra, xa + k, adjacent, ia, ib, px[0], px[1]);
    NeighbourPairs(rb, xa + k, adjacent, ia, ib, px[2], px[3]);
    if (key)
      for (auto& p : px) p = _mm_andnot_si128(_mm_cmpeq_epi32(p, vkey), p);
    const __m256d tx = _mm256_loadu_pd(xs.t.data() + k), omtx = _mm256_sub_pd(one, tx);
    const __m256d w[4] = {_mm256_mul_pd(omtx, vomty), _mm256_mul_pd(tx, vomty), _mm256_mul_pd(omtx, vty),
                          _mm256_mul_pd(tx, vty)};
    __m256d a = _mm256_setzero_pd(), cr = a, cg = a, cb = a;
    for (int j = 0; j < 4; ++j) {
      const __m256d ca = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm_shuffle_epi8(px[j], chan[3])), w[j]);
      a = _mm256_add_pd(a, ca);
      cr = _mm256_add_pd(cr, _mm256_mul_pd(_mm256_cvtepi32_pd(_mm_shuffle_epi8(px[j], chan[2])), ca));
      cg = _mm256_add_pd(cg, _mm256_mul_pd(_mm256_cvtepi32_pd(_mm_shuffle_epi8(px[j], chan[1])), ca));
      cb = _mm256_add_pd(cb, _mm256_mul_pd(_mm256_cvtepi32_pd(_mm_shuffle_epi8(px[j], chan[0])), ca));
    }
    const __m128i ai = _mm256_cvttpd_epi32(_mm256_add_pd(a, half));
    const __m128i qr = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_div_pd(cr, a), half));
    const __m128i qg = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_div_pd(cg, a), half));
    const __m128i qb = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_div_pd(cb, a), half));
    __m128i r = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(ai, m8), 24), _mm_slli_epi32(_mm_and_si128(qr, m8), 16));
    r = _mm_or_si128(r, _mm_or_si128(_mm_slli_epi32(_mm_and_si128(qg, m8), 8), _mm_and_si128(qb, m8)));
    // Alpha that rounds to 0 (a zero sum too, whose quotients are meaningless) gives transparent black.
    r = _mm_andnot_si128(_mm_cmpgt_epi32(_mm_set1_epi32(1), ai), r);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), r);
  }
  LinearRowScalar(out, ra, rb, xs, k, k1, ty, key);
}
#endif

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
namespace {
void TransformImpl(TBitmap32& dst, const TBitmap32& src, const TAffineTransformation& t, bool separable) {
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
    TransformImpl(dst, copy, t, separable);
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
  if (separable && (isNearest || isLinear) && inv[0][1] == 0 && inv[1][0] == 0) {
    // No rotation or skew: u depends on the column alone and v on the row alone (the cross terms are
    // signed zeros, which change neither sum), so both are worked out once.
    const double cy0 = y0 + 0.5, cx0 = x0 + 0.5;
    AxisSamples xs, ys;
    BuildAxisSamples(
        xs, x1 - x0, [&](int k) { return inv[0][0] * (x0 + k + 0.5) + inv[0][1] * cy0 + inv[0][2]; }, sr.Left,
        sr.Right, ri.Left, ri.Right, isLinear);
    BuildAxisSamples(
        ys, y1 - y0, [&](int k) { return inv[1][0] * cx0 + inv[1][1] * (y0 + k + 0.5) + inv[1][2]; }, sr.Top,
        sr.Bottom, ri.Top, ri.Bottom, isLinear);
    // The columns inside form one run: u is monotonic in x.
    int k0 = 0, k1 = x1 - x0;
    while (k0 < k1 && !xs.inside[std::size_t(k0)]) ++k0;
    while (k1 > k0 && !xs.inside[std::size_t(k1 - 1)]) --k1;
    if (k0 >= k1) return;
    auto rowFn = LinearRowScalar;
#if KX_TRANSFORM_AVX2
    if (gfxsimd::Level() >= 2) rowFn = LinearRowAvx2;
#endif
    const TColor32* keyp = keyInterp ? &key : nullptr;
    for (int y = y0; y < y1; ++y) {
      const std::size_t j = std::size_t(y - y0);
      if (!ys.inside[j]) continue;
      if (isNearest) {
        const TColor32* s = src.ScanLine(ys.nearest[j]);
        for (int k = k0; k < k1; ++k) row[std::size_t(k)] = s[xs.nearest[std::size_t(k)]];
      } else {
        rowFn(row.data(), src.ScanLine(ys.a[j]), src.ScanLine(ys.b[j]), xs, k0, k1, ys.t[j], keyp);
      }
      comb.Row(dst.ScanLine(y) + x0 + k0, row.data() + k0, k1 - k0);
    }
    dst.Changed();
    return;
  }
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
}  // namespace

void Transform(TBitmap32& dst, const TBitmap32& src, const TAffineTransformation& t) {
  TransformImpl(dst, src, t, true);
}

void gfxsample::TransformPerPixel(TBitmap32& dst, const TBitmap32& src, const TAffineTransformation& t) {
  TransformImpl(dst, src, t, false);
}
