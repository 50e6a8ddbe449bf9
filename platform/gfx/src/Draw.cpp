// Drawing one bitmap onto another: block transfer, stretching and the DrawTo family.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ColorMath.h"
#include "RowOps.h"
#include "Sampling.h"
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
  std::vector<std::uint32_t> w;  // linear: weight of i1 in 0..256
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
      m.w.push_back(f);
    }
  }
  return m.last >= m.first;
}

// Horizontal pass of the linear stretcher for one source row: premultiplied channels scaled by 255
// (alpha) or by alpha (colours), interpolated with 8-bit weights. Values stay below 2^24.
void LinearRowH(const TColor32* srow, const AxisMap& mx, std::uint32_t* out, bool useKey, TColor32 key) {
  const int n = mx.last - mx.first + 1;
  for (int i = 0; i < n; ++i) {
    TColor32 p = srow[mx.i0[i]], q = srow[mx.i1[i]];
    if (useKey) {
      if (p == key) p = 0;
      if (q == key) q = 0;
    }
    std::uint32_t wq = mx.w[i], wp = 256 - wq;
    std::uint32_t pa = p >> 24, qa = q >> 24;
    out[4 * i + 0] = ((p & 0xFF) * pa) * wp + ((q & 0xFF) * qa) * wq;
    out[4 * i + 1] = (((p >> 8) & 0xFF) * pa) * wp + (((q >> 8) & 0xFF) * qa) * wq;
    out[4 * i + 2] = (((p >> 16) & 0xFF) * pa) * wp + (((q >> 16) & 0xFF) * qa) * wq;
    out[4 * i + 3] = (pa * 255u) * wp + (qa * 255u) * wq;
  }
}

// Vertical pass: blends two horizontal rows with weight wy (of the second) and turns the
// premultiplied sums back into straight colours.
void LinearRowV(const std::uint32_t* h0, const std::uint32_t* h1, std::uint32_t wy, int n, TColor32* out) {
  const std::uint32_t wx = 256 - wy;
  for (int i = 0; i < n; ++i) {
    // Sums are below 65025 * 65536 < 2^32.
    std::uint32_t a = h0[4 * i + 3] * wx + h1[4 * i + 3] * wy;
    std::uint32_t alpha = (a + (255u << 15)) / (255u << 16);
    if (alpha == 0) {
      out[i] = 0;
      continue;
    }
    float inv = 255.0f / float(a);
    std::uint32_t b = std::uint32_t(float(h0[4 * i + 0] * wx + h1[4 * i + 0] * wy) * inv + 0.5f);
    std::uint32_t g = std::uint32_t(float(h0[4 * i + 1] * wx + h1[4 * i + 1] * wy) * inv + 0.5f);
    std::uint32_t r = std::uint32_t(float(h0[4 * i + 2] * wx + h1[4 * i + 2] * wy) * inv + 0.5f);
    b = std::min(b, 255u);
    g = std::min(g, 255u);
    r = std::min(r, 255u);
    out[i] = (alpha << 24) | (r << 16) | (g << 8) | b;
  }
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
    std::vector<std::uint32_t> h0(std::size_t(n) * 4), h1(std::size_t(n) * 4);
    int r0 = -1, r1 = -1;  // source rows held by h0 and h1
    for (int y = my.first; y <= my.last; ++y) {
      std::size_t k = std::size_t(y - my.first);
      int ya = my.i0[k], yb = my.i1[k];
      if (r0 != ya) {
        if (r1 == ya) {
          std::swap(h0, h1);
          std::swap(r0, r1);
        } else {
          LinearRowH(src.ScanLine(ya), mx, h0.data(), useKey, comb.key);
          r0 = ya;
        }
      }
      if (r1 != yb) {
        LinearRowH(src.ScanLine(yb), mx, h1.data(), useKey, comb.key);
        r1 = yb;
      }
      LinearRowV(h0.data(), h1.data(), my.w[k], n, row.data());
      comb.Row(ScanLine(y) + mx.first, row.data(), n);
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
