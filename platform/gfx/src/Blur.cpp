// Box blur and fast (three-box) approximate Gaussian blur over all four channels.
//
// The bitmap is blurred in premultiplied form with extra precision (colour c·a, alpha a·255, both up
// to 65025 in 16 bits), so fully transparent pixels contribute nothing to their neighbours' colour:
// a transparent border does not darken an image, it only fades its alpha. Each pass is a running-sum
// box filter of window 2r + 1 over rows, then over columns, with the first and last pixel of the row
// (column) repeated beyond the edges; the window sum is divided by 2r + 1 with rounding.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "gfx/Bitmap32.h"

namespace {

// Radii beyond this make no visible difference and would overflow the 32-bit window sums.
constexpr int kMaxRadius = 32767;

struct Plane {
  int w = 0, h = 0;
  std::vector<std::uint16_t> v;  // 4 values per pixel: B·A, G·A, R·A, A·255
};

void ToPlane(const TBitmap32& bmp, Plane& p) {
  p.w = bmp.Width();
  p.h = bmp.Height();
  p.v.resize(std::size_t(p.w) * std::size_t(p.h) * 4);
  const TColor32* s = bmp.Bits();
  std::uint16_t* d = p.v.data();
  const std::size_t n = std::size_t(p.w) * std::size_t(p.h);
  for (std::size_t i = 0; i < n; ++i) {
    TColor32 c = s[i];
    std::uint32_t a = c >> 24;
    d[4 * i + 0] = std::uint16_t((c & 0xFF) * a);
    d[4 * i + 1] = std::uint16_t(((c >> 8) & 0xFF) * a);
    d[4 * i + 2] = std::uint16_t(((c >> 16) & 0xFF) * a);
    d[4 * i + 3] = std::uint16_t(a * 255u);
  }
}

void FromPlane(const Plane& p, TBitmap32& bmp) {
  const std::uint16_t* s = p.v.data();
  TColor32* d = bmp.Bits();
  const std::size_t n = std::size_t(p.w) * std::size_t(p.h);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t A = s[4 * i + 3];
    std::uint32_t a = (A + 127) / 255;
    if (a == 0) {
      d[i] = 0;
      continue;
    }
    float inv = 255.0f / float(A);
    std::uint32_t b = std::min(255u, std::uint32_t(float(s[4 * i + 0]) * inv + 0.5f));
    std::uint32_t g = std::min(255u, std::uint32_t(float(s[4 * i + 1]) * inv + 0.5f));
    std::uint32_t r = std::min(255u, std::uint32_t(float(s[4 * i + 2]) * inv + 0.5f));
    d[i] = (a << 24) | (r << 16) | (g << 8) | b;
  }
}

// sum / n rounded, through a 32.32 fixed-point reciprocal (sum < 2^32).
struct Divider {
  std::uint64_t m;
  explicit Divider(std::uint32_t n) : m((std::uint64_t(1) << 32) / n + (((std::uint64_t(1) << 32) % n) * 2 >= n)) {}
  std::uint16_t operator()(std::uint32_t sum) const { return std::uint16_t((sum * m + (std::uint64_t(1) << 31)) >> 32); }
};

// Sum over i in [-r, r] of v[clamp(i, 0, n - 1)] for one channel with the given stride.
std::uint32_t InitialSum(const std::uint16_t* v, int n, int r, std::size_t stride) {
  std::uint32_t s = std::uint32_t(r + 1) * v[0];
  int upto = std::min(r, n - 1);
  for (int i = 1; i <= upto; ++i) s += v[std::size_t(i) * stride];
  if (r > n - 1) s += std::uint32_t(r - (n - 1)) * v[std::size_t(n - 1) * stride];
  return s;
}

void BlurRows(Plane& p, int r, std::vector<std::uint16_t>& tmp) {
  const Divider div(std::uint32_t(2 * r + 1));
  const int w = p.w;
  tmp.resize(std::size_t(w) * 4);
  for (int y = 0; y < p.h; ++y) {
    std::uint16_t* row = p.v.data() + std::size_t(y) * std::size_t(w) * 4;
    std::copy_n(row, std::size_t(w) * 4, tmp.data());
    const std::uint16_t* in = tmp.data();
    std::uint32_t s[4];
    for (int c = 0; c < 4; ++c) s[c] = InitialSum(in + c, w, r, 4);
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 4; ++c) row[4 * x + c] = div(s[c]);
      const std::size_t add = std::size_t(std::min(x + r + 1, w - 1)) * 4;
      const std::size_t sub = std::size_t(std::max(x - r, 0)) * 4;
      for (int c = 0; c < 4; ++c) s[c] += std::uint32_t(in[add + c]) - std::uint32_t(in[sub + c]);
    }
  }
}

// Columns are filtered all at once, row by row, with one running sum per column and channel.
void BlurColumns(Plane& p, int r, std::vector<std::uint16_t>& out, std::vector<std::uint32_t>& sums) {
  const Divider div(std::uint32_t(2 * r + 1));
  const std::size_t rowLen = std::size_t(p.w) * 4;
  const int h = p.h;
  out.resize(p.v.size());
  sums.assign(rowLen, 0);
  const std::uint16_t* in = p.v.data();
  for (std::size_t i = 0; i < rowLen; ++i) sums[i] = InitialSum(in + i, h, r, rowLen);
  for (int y = 0; y < h; ++y) {
    std::uint16_t* o = out.data() + std::size_t(y) * rowLen;
    const std::uint16_t* add = in + std::size_t(std::min(y + r + 1, h - 1)) * rowLen;
    const std::uint16_t* sub = in + std::size_t(std::max(y - r, 0)) * rowLen;
    std::uint32_t* s = sums.data();
    for (std::size_t i = 0; i < rowLen; ++i) {
      o[i] = div(s[i]);
      s[i] += std::uint32_t(add[i]) - std::uint32_t(sub[i]);
    }
  }
  p.v.swap(out);
}

void RunBoxes(TBitmap32& bmp, const std::vector<int>& radii) {
  Plane p;
  ToPlane(bmp, p);
  std::vector<std::uint16_t> tmp, out;
  std::vector<std::uint32_t> sums;
  for (int r : radii) {
    if (r <= 0) continue;
    r = std::min(r, kMaxRadius);
    BlurRows(p, r, tmp);
    BlurColumns(p, r, out, sums);
  }
  FromPlane(p, bmp);
  bmp.Changed();
}

}  // namespace

void BoxBlur(TBitmap32& bmp, int radius, int passes) {
  if (bmp.Empty() || radius <= 0 || passes <= 0) return;
  RunBoxes(bmp, std::vector<int>(std::size_t(passes), radius));
}

// Three box passes whose combined variance matches a Gaussian of standard deviation radius / 2
// (so the blur fades out over about the given radius): box widths wl and wl + 2 around
// sqrt(12 sigma^2 / 3 + 1), the number of narrow passes chosen to match the variance. Radii below
// 0.5 leave the bitmap unchanged.
void FastBlur(TBitmap32& bmp, float radius) {
  if (bmp.Empty() || !(radius >= 0.5f) || !std::isfinite(radius)) return;
  const double sigma = std::min<double>(radius, 4.0 * kMaxRadius) / 2.0;
  const int n = 3;
  const double wIdeal = std::sqrt(12.0 * sigma * sigma / n + 1.0);
  int wl = int(std::floor(wIdeal));
  if (wl % 2 == 0) --wl;
  const int wu = wl + 2;
  const double mIdeal = (12.0 * sigma * sigma - n * wl * wl - 4.0 * n * wl - 3.0 * n) / (-4.0 * wl - 4.0);
  const int m = int(std::lround(mIdeal));
  std::vector<int> radii;
  for (int i = 0; i < n; ++i) radii.push_back(((i < m ? wl : wu) - 1) / 2);
  if (std::all_of(radii.begin(), radii.end(), [](int r) { return r <= 0; })) radii.assign(1, 1);
  RunBoxes(bmp, radii);
}
