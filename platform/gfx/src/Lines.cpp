// TBitmap32 line primitives: horizontal/vertical spans, Bresenham lines and anti-aliased lines.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "ColorMath.h"
#include "gfx/Bitmap32.h"

void TBitmap32::HorzLine(int x1, int y, int x2, TColor32 c) {
  if (x1 > x2) std::swap(x1, x2);
  std::fill(ScanLine(y) + x1, ScanLine(y) + x2 + 1, c);
  Changed();
}

void TBitmap32::HorzLineS(int x1, int y, int x2, TColor32 c) {
  if (x1 > x2) std::swap(x1, x2);
  if (y < FClipRect.Top || y >= FClipRect.Bottom) return;
  x1 = std::max(x1, FClipRect.Left);
  x2 = std::min(x2, FClipRect.Right - 1);
  if (x2 < x1) return;
  HorzLine(x1, y, x2, c);
}

void TBitmap32::HorzLineT(int x1, int y, int x2, TColor32 c) {
  if (x1 > x2) std::swap(x1, x2);
  TColor32 f = gfxmath::ScaleAlpha(c, std::uint32_t(FMasterAlpha));
  if ((f >> 24) == 0) return;
  TColor32* p = ScanLine(y);
  for (int x = x1; x <= x2; ++x) p[x] = gfxmath::Over(f, p[x]);
  Changed();
}

void TBitmap32::HorzLineTS(int x1, int y, int x2, TColor32 c) {
  if (x1 > x2) std::swap(x1, x2);
  if (y < FClipRect.Top || y >= FClipRect.Bottom) return;
  x1 = std::max(x1, FClipRect.Left);
  x2 = std::min(x2, FClipRect.Right - 1);
  if (x2 < x1) return;
  HorzLineT(x1, y, x2, c);
}

void TBitmap32::VertLine(int x, int y1, int y2, TColor32 c) {
  if (y1 > y2) std::swap(y1, y2);
  for (int y = y1; y <= y2; ++y) ScanLine(y)[x] = c;
  Changed();
}

void TBitmap32::VertLineS(int x, int y1, int y2, TColor32 c) {
  if (y1 > y2) std::swap(y1, y2);
  if (x < FClipRect.Left || x >= FClipRect.Right) return;
  y1 = std::max(y1, FClipRect.Top);
  y2 = std::min(y2, FClipRect.Bottom - 1);
  if (y2 < y1) return;
  VertLine(x, y1, y2, c);
}

void TBitmap32::VertLineT(int x, int y1, int y2, TColor32 c) {
  if (y1 > y2) std::swap(y1, y2);
  TColor32 f = gfxmath::ScaleAlpha(c, std::uint32_t(FMasterAlpha));
  if ((f >> 24) == 0) return;
  for (int y = y1; y <= y2; ++y) {
    TColor32& p = ScanLine(y)[x];
    p = gfxmath::Over(f, p);
  }
  Changed();
}

void TBitmap32::VertLineTS(int x, int y1, int y2, TColor32 c) {
  if (y1 > y2) std::swap(y1, y2);
  if (x < FClipRect.Left || x >= FClipRect.Right) return;
  y1 = std::max(y1, FClipRect.Top);
  y2 = std::min(y2, FClipRect.Bottom - 1);
  if (y2 < y1) return;
  VertLineT(x, y1, y2, c);
}

namespace {

// Walks the Bresenham line from (x1, y1) to (x2, y2), calling plot(x, y) for every pixel inside clip.
// Both end points belong to the line; skipLast leaves out (x2, y2). The minor coordinate at major
// step i is round(i * dMinor / dMajor) with halves rounded away from the start, so the line is the
// same whichever clip rectangle is used: the walk starts directly at the first step that can be
// inside the clip rectangle instead of stepping through the pixels before it.
template <class Plot>
void WalkLine(const TRect& clip, int x1, int y1, int x2, int y2, bool skipLast, Plot plot) {
  if (clip.IsEmpty()) return;
  long long dx = (long long)x2 - x1, dy = (long long)y2 - y1;
  bool xMajor = std::llabs(dx) >= std::llabs(dy);
  long long dMaj = xMajor ? std::llabs(dx) : std::llabs(dy);
  long long dMin = xMajor ? std::llabs(dy) : std::llabs(dx);
  int sMaj = (xMajor ? dx : dy) < 0 ? -1 : 1;
  int sMin = (xMajor ? dy : dx) < 0 ? -1 : 1;
  long long m0 = xMajor ? x1 : y1, n0 = xMajor ? y1 : x1;
  long long last = skipLast ? dMaj - 1 : dMaj;
  if (last < 0) return;
  // Steps whose major coordinate lies inside the clip rectangle.
  long long lo = xMajor ? clip.Left : clip.Top, hi = (xMajor ? clip.Right : clip.Bottom) - 1;
  long long iFirst, iLast;
  if (sMaj > 0) {
    iFirst = lo - m0;
    iLast = hi - m0;
  } else {
    iFirst = m0 - hi;
    iLast = m0 - lo;
  }
  iFirst = std::max(iFirst, 0LL);
  iLast = std::min(iLast, last);
  if (iFirst > iLast) return;
  long long den = 2 * dMaj;
  if (den == 0) {  // a single point
    int x = int(x1), y = int(y1);
    if (clip.Contains(x, y)) plot(x, y);
    return;
  }
  long long num = 2 * iFirst * dMin + dMaj;  // minor offset = num / den
  long long off = num / den, rem = num % den;
  for (long long i = iFirst; i <= iLast; ++i) {
    long long m = m0 + sMaj * i, n = n0 + sMin * off;
    int x = int(xMajor ? m : n), y = int(xMajor ? n : m);
    if (clip.Contains(x, y)) plot(x, y);
    rem += 2 * dMin;
    while (rem >= den) {
      rem -= den;
      ++off;
    }
  }
}

}  // namespace

void TBitmap32::LineS(int x1, int y1, int x2, int y2, TColor32 c, bool skipLast) {
  WalkLine(FClipRect, x1, y1, x2, y2, skipLast, [&](int x, int y) { SetPixel(x, y, c); });
  Changed();
}

void TBitmap32::LineTS(int x1, int y1, int x2, int y2, TColor32 c, bool skipLast) {
  TColor32 f = gfxmath::ScaleAlpha(c, std::uint32_t(FMasterAlpha));
  if ((f >> 24) == 0) return;
  WalkLine(FClipRect, x1, y1, x2, y2, skipLast, [&](int x, int y) {
    TColor32& p = ScanLine(y)[x];
    p = gfxmath::Over(f, p);
  });
  Changed();
}

namespace {

// Anti-aliased line between two points given with pixel centres at integer coordinates. The line
// visits every integer position of its major axis from round(start) to round(end) (the end left out
// when skipLast); at each, the two pixels straddling the exact minor coordinate share the colour's
// alpha in proportion to their closeness to it. A line that lies on pixel centres therefore draws
// exactly the pixels the aliased line draws, at full strength.
void WuLine(TBitmap32& bmp, double x1, double y1, double x2, double y2, TColor32 c, bool skipLast) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  const TRect clip = bmp.ClipRect();
  if (clip.IsEmpty()) return;
  bool xMajor = std::fabs(x2 - x1) >= std::fabs(y2 - y1);
  double a1 = xMajor ? x1 : y1, b1 = xMajor ? y1 : x1, a2 = xMajor ? x2 : y2, b2 = xMajor ? y2 : x2;
  // Major positions from round(start) to round(end), limited to the clip rectangle; computed in
  // double so far-away end points cannot overflow.
  const double i1 = std::round(a1), i2 = std::round(a2);
  double mlo, mhi;
  if (i2 >= i1) {
    mlo = i1;
    mhi = skipLast ? i2 - 1 : i2;
  } else {
    mlo = skipLast ? i2 + 1 : i2;
    mhi = i1;
  }
  const double slope = a2 != a1 ? (b2 - b1) / (a2 - a1) : 0.0;
  mlo = std::max(mlo, double(xMajor ? clip.Left : clip.Top));
  mhi = std::min(mhi, double((xMajor ? clip.Right : clip.Bottom) - 1));
  if (mhi < mlo) return;
  const long long kFirst = (long long)mlo, kLast = (long long)mhi;
  std::uint32_t alpha = c >> 24;
  auto plot = [&](long long maj, long long mnr, double cov) {
    int x = int(xMajor ? maj : mnr), y = int(xMajor ? mnr : maj);
    if (!clip.Contains(x, y)) return;
    std::uint32_t a = std::uint32_t(std::lround(alpha * cov));
    if (a == 0) return;
    bmp.SetPixelT(x, y, SetAlpha(c, int(a)));
  };
  for (long long maj = kFirst; maj <= kLast; ++maj) {
    double t = double(maj);
    double b = b1 + (t - a1) * slope;
    double fl = std::floor(b);
    double frac = b - fl;
    if (fl < -2e9 || fl > 2e9) continue;
    long long base = (long long)fl;
    plot(maj, base, 1.0 - frac);
    plot(maj, base + 1, frac);
  }
}

}  // namespace

void TBitmap32::LineAS(int x1, int y1, int x2, int y2, TColor32 c, bool skipLast) {
  WuLine(*this, x1, y1, x2, y2, c, skipLast);
  Changed();
}

void TBitmap32::LineFS(float x1, float y1, float x2, float y2, TColor32 c, bool skipLast) {
  WuLine(*this, x1, y1, x2, y2, c, skipLast);
  Changed();
}
