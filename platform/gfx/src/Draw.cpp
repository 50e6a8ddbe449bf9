// Drawing one bitmap onto another: block transfer, stretching and the DrawTo family.
#include <algorithm>
#include <cmath>
#include <cstdint>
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

using i128 = __int128;

// Copies the pixels of r out of bmp (used when a bitmap is drawn onto itself).
TBitmap32 CopyRegion(const TBitmap32& bmp, const TRect& r) {
  TBitmap32 t(r.Width(), r.Height());
  for (int y = 0; y < r.Height(); ++y)
    std::copy_n(bmp.ScanLine(r.Top + y) + r.Left, r.Width(), t.ScanLine(y));
  bmp.CopyPropertiesTo(t);
  return t;
}

inline long long FloorDiv(i128 a, i128 b) {  // b > 0
  i128 q = a / b;
  if ((a % b) != 0 && a < 0) --q;
  return (long long)q;
}

// Maps destination columns (or rows) onto a source span. Destination pixel k (0-based inside the
// destination rectangle of size dn) has its centre at source position s0 + (k + 1/2) * sn / dn.
struct AxisMap {
  int first = 0, last = -1;  // destination range (absolute) whose centres fall inside the clipped source
  std::vector<int> nearest;   // per destination pixel in [first, last]: source index
  std::vector<int> i0, i1;    // linear: neighbour indices (edge-clamped to the clipped source)
  std::vector<float> w;  // linear: weight of i1 in 0..256 (whole numbers)
};

// d0/dn: destination start and size; c0/c1: destination clip range [c0, c1); s0/sn: source start and
// size; k0/k1: clipped source range [k0, k1).
bool BuildAxis(AxisMap& m, int d0, long long dn, int c0, int c1, int s0, long long sn, int k0, int k1, bool linear) {
  int lo = std::max(d0, c0);
  int hi = (int)std::min<long long>((long long)d0 + dn, c1);
  m.first = 0;
  m.last = -1;
  for (int x = lo; x < hi; ++x) {
    i128 u = i128(2) * dn * s0 + i128(2 * (long long)(x - d0) + 1) * sn;  // centre * 2dn
    if (u < i128(2) * dn * k0 || u >= i128(2) * dn * k1) {
      if (m.last >= m.first) break;  // past the end of the inside range
      continue;
    }
    if (m.last < m.first) m.first = m.last = x;
    else m.last = x;
    m.nearest.push_back((int)FloorDiv(u, i128(2) * dn));
    if (linear) {
      i128 p = (u - dn) * 256;  // (centre - 1/2) in 1/256 source pixels, times 2dn
      long long p256 = FloorDiv(p, i128(2) * dn);
      long long x0 = p256 >> 8;
      std::uint32_t f = std::uint32_t(p256 & 255);
      long long a = std::clamp<long long>(x0, k0, k1 - 1), b = std::clamp<long long>(x0 + 1, k0, k1 - 1);
      m.i0.push_back((int)a);
      m.i1.push_back((int)b);
      m.w.push_back(float(f));
    }
  }
  return m.last >= m.first;
}

// The linear stretcher works in two passes over planar single-precision rows. The horizontal pass
// premultiplies the two neighbours of every destination column and weights them (8-bit weights),
// giving B·A·w, G·A·w, R·A·w and 255·A·w sums: integers below 2^24, so exact. The vertical pass
// interpolates two such rows and turns the sums back into straight colours. The vector versions do
// the same operations in the same order, so every path gives the same pixels.
struct HRow {
  std::vector<float> c[4];  // B, G, R, A
  void Resize(int n) {
    for (auto& v : c) v.assign(std::size_t(n) + 8, 0.0f);
  }
};

void LinearRowHScalar(const TColor32* srow, const int* i0, const int* i1, const float* wq, int n, HRow& h,
                      bool useKey, TColor32 key) {
  float* B = h.c[0].data();
  float* G = h.c[1].data();
  float* R = h.c[2].data();
  float* A = h.c[3].data();
  for (int i = 0; i < n; ++i) {
    TColor32 p = srow[i0[i]], q = srow[i1[i]];
    if (useKey) {
      if (p == key) p = 0;
      if (q == key) q = 0;
    }
    const float pw = float(p >> 24) * (256.0f - wq[i]), qw = float(q >> 24) * wq[i];
    B[i] = float(p & 0xFF) * pw + float(q & 0xFF) * qw;
    G[i] = float((p >> 8) & 0xFF) * pw + float((q >> 8) & 0xFF) * qw;
    R[i] = float((p >> 16) & 0xFF) * pw + float((q >> 16) & 0xFF) * qw;
    A[i] = 255.0f * (pw + qw);
  }
}

inline TColor32 UnpremultiplySums(float b, float g, float r, float a) {
  // a is 255 * alpha * 65536 at full weight.
  const int alpha = int(a * (1.0f / (255.0f * 65536.0f)) + 0.5f);
  if (alpha <= 0) return 0;
  const float inv = 255.0f / a;
  auto ch = [inv](float v) {
    int c = int(v * inv + 0.5f);
    return std::uint32_t(c > 255 ? 255 : c);
  };
  return (std::uint32_t(alpha > 255 ? 255 : alpha) << 24) | (ch(r) << 16) | (ch(g) << 8) | ch(b);
}

void LinearRowVScalar(const HRow& h0, const HRow& h1, float wy, int n, TColor32* out) {
  const float wx = 256.0f - wy;
  for (int i = 0; i < n; ++i) {
    float v[4];
    for (int c = 0; c < 4; ++c) v[c] = h0.c[c][std::size_t(i)] * wx + h1.c[c][std::size_t(i)] * wy;
    out[i] = UnpremultiplySums(v[0], v[1], v[2], v[3]);
  }
}

#if defined(__x86_64__) || defined(__i386__)
#define KX_STRETCH_AVX2 1
// Byte c of every pixel moved to the low byte of its 32-bit lane, the rest zero.
__attribute__((target("avx2"))) inline __m256i ChannelShuffle(int c) {
  const int k = int(0xFFFFFF00u) | c;
  return _mm256_setr_epi32(k, k + 4, k + 8, k + 12, k, k + 4, k + 8, k + 12);
}

__attribute__((target("avx2"))) inline __m256 WeightedChannel(__m256i p, __m256i q, __m256 pw, __m256 qw, int c) {
  const __m256i m = ChannelShuffle(c);
  __m256 pc = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(p, m));
  __m256 qc = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(q, m));
  return _mm256_add_ps(_mm256_mul_ps(pc, pw), _mm256_mul_ps(qc, qw));
}

__attribute__((target("avx2"))) void LinearRowHAvx2(const TColor32* srow, const int* i0, const int* i1,
                                                      const float* wq, int n, HRow& h, bool useKey, TColor32 key) {
  float* B = h.c[0].data();
  float* G = h.c[1].data();
  float* R = h.c[2].data();
  float* A = h.c[3].data();
  const __m256i vkey = _mm256_set1_epi32(int(key));
  const __m256 f256 = _mm256_set1_ps(256.0f), f255 = _mm256_set1_ps(255.0f);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i vi0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(i0 + i));
    const __m256i vi1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(i1 + i));
    __m256i p, q;
    if (std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi32(vi1, _mm256_add_epi32(vi0, _mm256_set1_epi32(1))))) ==
        0xFFFFFFFFu) {
      // Neighbours side by side (everywhere but at clamped edges): one 64-bit load per column is
      // much cheaper than two gathers; the pairs are then split into the p and q vectors.
      auto pair = [&](int k) {
        long long v;
        std::memcpy(&v, srow + i0[i + k], sizeof v);
        return v;
      };
      const __m256 x0 = _mm256_castsi256_ps(_mm256_setr_epi64x(pair(0), pair(1), pair(2), pair(3)));
      const __m256 x1 = _mm256_castsi256_ps(_mm256_setr_epi64x(pair(4), pair(5), pair(6), pair(7)));
      p = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(x0, x1, _MM_SHUFFLE(2, 0, 2, 0))),
                                   _MM_SHUFFLE(3, 1, 2, 0));
      q = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(x0, x1, _MM_SHUFFLE(3, 1, 3, 1))),
                                   _MM_SHUFFLE(3, 1, 2, 0));
    } else {
      p = _mm256_i32gather_epi32(reinterpret_cast<const int*>(srow), vi0, 4);
      q = _mm256_i32gather_epi32(reinterpret_cast<const int*>(srow), vi1, 4);
    }
    if (useKey) {
      p = _mm256_andnot_si256(_mm256_cmpeq_epi32(p, vkey), p);
      q = _mm256_andnot_si256(_mm256_cmpeq_epi32(q, vkey), q);
    }
    const __m256 w = _mm256_loadu_ps(wq + i);
    const __m256 pw = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(p, 24)), _mm256_sub_ps(f256, w));
    const __m256 qw = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(q, 24)), w);
    _mm256_storeu_ps(B + i, WeightedChannel(p, q, pw, qw, 0));
    _mm256_storeu_ps(G + i, WeightedChannel(p, q, pw, qw, 1));
    _mm256_storeu_ps(R + i, WeightedChannel(p, q, pw, qw, 2));
    _mm256_storeu_ps(A + i, _mm256_mul_ps(f255, _mm256_add_ps(pw, qw)));
  }
  if (i < n) {
    HRow tail;  // rare: only the last few columns
    tail.Resize(n - i);
    LinearRowHScalar(srow, i0 + i, i1 + i, wq + i, n - i, tail, useKey, key);
    for (int c = 0; c < 4; ++c) std::copy_n(tail.c[c].data(), n - i, h.c[c].data() + i);
  }
}

__attribute__((target("avx2"))) void LinearRowVAvx2(const HRow& h0, const HRow& h1, float wy, int n, TColor32* out) {
  const __m256 vwy = _mm256_set1_ps(wy), vwx = _mm256_set1_ps(256.0f - wy);
  const __m256 aScale = _mm256_set1_ps(1.0f / (255.0f * 65536.0f)), half = _mm256_set1_ps(0.5f);
  const __m256 f255 = _mm256_set1_ps(255.0f);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256 v[4];
    for (int c = 0; c < 4; ++c)
      v[c] = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(h0.c[c].data() + i), vwx),
                           _mm256_mul_ps(_mm256_loadu_ps(h1.c[c].data() + i), vwy));
    const __m256i alpha = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(v[3], aScale), half));
    const __m256 inv = _mm256_div_ps(f255, v[3]);
    __m256i ch[3];
    for (int c = 0; c < 3; ++c) ch[c] = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(v[c], inv), half));
    // Unsigned saturation clamps to 255 (the values are never negative: sums and weights are not).
    // Per 128-bit half: words b0-3 g0-3 and r0-3 a0-3, then bytes in that order, then interleaved.
    __m256i px = _mm256_shuffle_epi8(
        _mm256_packus_epi16(_mm256_packus_epi32(ch[0], ch[1]), _mm256_packus_epi32(ch[2], alpha)),
        _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3,
                         7, 11, 15));
    // Pixels whose alpha rounds to 0 are transparent black (this also covers a zero sum).
    const __m256i zeroA = _mm256_cmpgt_epi32(_mm256_set1_epi32(1), alpha);
    px = _mm256_andnot_si256(zeroA, px);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), px);
  }
  const float wx = 256.0f - wy;
  for (; i < n; ++i) {
    float v[4];
    for (int c = 0; c < 4; ++c) v[c] = h0.c[c][std::size_t(i)] * wx + h1.c[c][std::size_t(i)] * wy;
    out[i] = UnpremultiplySums(v[0], v[1], v[2], v[3]);
  }
}
#endif

using LinearRowHFn = void (*)(const TColor32*, const int*, const int*, const float*, int, HRow&, bool, TColor32);
using LinearRowVFn = void (*)(const HRow&, const HRow&, float, int, TColor32*);

void PickLinearKernels(LinearRowHFn& hf, LinearRowVFn& vf) {
#if KX_STRETCH_AVX2
  if (gfxsimd::Level() >= 2) {
    hf = LinearRowHAvx2;
    vf = LinearRowVAvx2;
    return;
  }
#endif
  hf = LinearRowHScalar;
  vf = LinearRowVScalar;
}

}  // namespace

// Block transfer: srcRect is clipped to src, the destination to this bitmap's clip rectangle.
void TBitmap32::Draw(int dstX, int dstY, const TRect& srcRect, const TBitmap32& src) {
  TRect sr;
  if (!IntersectRect(sr, srcRect, src.BoundsRect())) return;
  long long dx = (long long)dstX + (sr.Left - (long long)srcRect.Left);
  long long dy = (long long)dstY + (sr.Top - (long long)srcRect.Top);
  long long l = std::max<long long>(dx, FClipRect.Left), t = std::max<long long>(dy, FClipRect.Top);
  long long r = std::min<long long>(dx + sr.Width(), FClipRect.Right);
  long long b = std::min<long long>(dy + sr.Height(), FClipRect.Bottom);
  if (r <= l || b <= t) return;
  int sx = int(sr.Left + (l - dx)), sy = int(sr.Top + (t - dy));
  int w = int(r - l), h = int(b - t);
  const gfxrow::TCombiner comb = gfxrow::CombinerFor(src);
  if (&src == this) {
    TBitmap32 tmp = CopyRegion(src, Bounds(sx, sy, w, h));
    for (int y = 0; y < h; ++y) comb.Row(ScanLine(int(t) + y) + l, tmp.ScanLine(y), w);
  } else {
    for (int y = 0; y < h; ++y) comb.Row(ScanLine(int(t) + y) + l, src.ScanLine(sy + y) + sx, w);
  }
  Changed();
}

void TBitmap32::Draw(int dstX, int dstY, const TBitmap32& src) { Draw(dstX, dstY, src.BoundsRect(), src); }

// Stretching: destination pixel centres map linearly onto srcRect; pixels whose centre falls outside
// the part of srcRect that lies inside src are left alone (so a partly outside srcRect keeps its
// scale instead of being squeezed). Nearest takes the source pixel under the mapped centre, which is
// exact for integer ratios; linear interpolates between the four nearest source centres of srcRect
// (edges repeated inside srcRect, so neighbouring cells of a strip do not bleed in).
void TBitmap32::Draw(const TRect& dstRect, const TRect& srcRect, const TBitmap32& src) {
  if (dstRect.IsEmpty() || srcRect.IsEmpty() || src.Empty()) return;
  // Sizes in 64 bits: rectangles may span more than the int range.
  const long long dw = (long long)dstRect.Right - dstRect.Left, dh = (long long)dstRect.Bottom - dstRect.Top;
  const long long sw = (long long)srcRect.Right - srcRect.Left, sh = (long long)srcRect.Bottom - srcRect.Top;
  if (dw == sw && dh == sh) {
    Draw(dstRect.Left, dstRect.Top, srcRect, src);
    return;
  }
  TRect clipped;
  if (!IntersectRect(clipped, srcRect, src.BoundsRect())) return;
  if (&src == this) {
    TBitmap32 tmp = CopyRegion(src, clipped);
    TRect moved = srcRect;
    OffsetRect(moved, -clipped.Left, -clipped.Top);
    Draw(dstRect, moved, tmp);
    return;
  }
  const TCustomResampler& rs = src.Resampler();
  const bool isNearest = dynamic_cast<const TNearestResampler*>(&rs) != nullptr;
  const bool isLinear = dynamic_cast<const TLinearResampler*>(&rs) != nullptr;
  AxisMap mx, my;
  if (!BuildAxis(mx, dstRect.Left, dw, FClipRect.Left, FClipRect.Right, srcRect.Left, sw, clipped.Left,
                 clipped.Right, isLinear))
    return;
  if (!BuildAxis(my, dstRect.Top, dh, FClipRect.Top, FClipRect.Bottom, srcRect.Top, sh, clipped.Top,
                 clipped.Bottom, isLinear))
    return;
  const int n = mx.last - mx.first + 1;
  gfxrow::TCombiner comb = gfxrow::CombinerFor(src);
  std::vector<TColor32> row(std::size_t(n), 0);
  if (isNearest) {
    for (int y = my.first; y <= my.last; ++y) {
      const TColor32* s = src.ScanLine(my.nearest[std::size_t(y - my.first)]);
      for (int i = 0; i < n; ++i) row[std::size_t(i)] = s[mx.nearest[std::size_t(i)]];
      comb.Row(ScanLine(y) + mx.first, row.data(), n);
    }
  } else if (isLinear) {
    // Colour-keyed pixels count as transparent before interpolation; the result is then blended.
    const bool useKey = comb.kind == gfxrow::TCombiner::Key;
    if (useKey) {
      comb.kind = gfxrow::TCombiner::Blend;
      comb.master = 255;
    }
    LinearRowHFn rowH;
    LinearRowVFn rowV;
    PickLinearKernels(rowH, rowV);
    HRow h0, h1;
    h0.Resize(n);
    h1.Resize(n);
    // Writing straight into the destination row when the result is copied.
    const bool direct = comb.kind == gfxrow::TCombiner::Copy;
    int r0 = -1, r1 = -1;  // source rows held by h0 and h1
    for (int y = my.first; y <= my.last; ++y) {
      std::size_t k = std::size_t(y - my.first);
      int ya = my.i0[k], yb = my.i1[k];
      if (r0 != ya) {
        if (r1 == ya) {
          std::swap(h0, h1);
          std::swap(r0, r1);
        } else {
          rowH(src.ScanLine(ya), mx.i0.data(), mx.i1.data(), mx.w.data(), n, h0, useKey, comb.key);
          r0 = ya;
        }
      }
      if (r1 != yb) {
        rowH(src.ScanLine(yb), mx.i0.data(), mx.i1.data(), mx.w.data(), n, h1, useKey, comb.key);
        r1 = yb;
      }
      if (direct) {
        rowV(h0, h1, my.w[k], n, ScanLine(y) + mx.first);
      } else {
        rowV(h0, h1, my.w[k], n, row.data());
        comb.Row(ScanLine(y) + mx.first, row.data(), n);
      }
    }
  } else {
    // Some other resampler: sample each mapped centre through it.
    const double sx = double(sw) / double(dw), sy = double(sh) / double(dh);
    for (int y = my.first; y <= my.last; ++y) {
      double v = srcRect.Top + (y - dstRect.Top + 0.5) * sy;
      for (int i = 0; i < n; ++i) {
        double u = srcRect.Left + (mx.first + i - dstRect.Left + 0.5) * sx;
        row[std::size_t(i)] = rs.GetSampleFloat(src, float(u), float(v));
      }
      comb.Row(ScanLine(y) + mx.first, row.data(), n);
    }
  }
  Changed();
}

void TBitmap32::DrawTo(TBitmap32& dst) const { dst.Draw(0, 0, *this); }
void TBitmap32::DrawTo(TBitmap32& dst, int dstX, int dstY) const { dst.Draw(dstX, dstY, *this); }
void TBitmap32::DrawTo(TBitmap32& dst, int dstX, int dstY, const TRect& srcRect) const {
  dst.Draw(dstX, dstY, srcRect, *this);
}
void TBitmap32::DrawTo(TBitmap32& dst, const TRect& dstRect) const { dst.Draw(dstRect, BoundsRect(), *this); }
void TBitmap32::DrawTo(TBitmap32& dst, const TRect& dstRect, const TRect& srcRect) const {
  dst.Draw(dstRect, srcRect, *this);
}
