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
#include <type_traits>
#include <vector>

#include "Simd.h"
#include "gfx/Bitmap32.h"

#if defined(__x86_64__) || defined(__i386__)
#define KX_BLUR_AVX2 1
#include <immintrin.h>
#endif

namespace {

// Radii beyond this make no visible difference and would overflow the 32-bit window sums.
constexpr int kMaxRadius = 16383;  // keeps window sums below 2^31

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

inline TColor32 FromSums(float b, float g, float r, float A) {
  const int a = int(A * (1.0f / 255.0f) + 0.5f);
  if (a <= 0) return 0;
  const float inv = 255.0f / A;
  auto ch = [inv](float v) {
    int c = int(v * inv + 0.5f);
    return std::uint32_t(c > 255 ? 255 : c);
  };
  return (std::uint32_t(a > 255 ? 255 : a) << 24) | (ch(r) << 16) | (ch(g) << 8) | ch(b);
}

void FromPlaneScalar(const std::uint16_t* s, TColor32* d, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    d[i] = FromSums(float(s[4 * i + 0]), float(s[4 * i + 1]), float(s[4 * i + 2]), float(s[4 * i + 3]));
}

// Window sum / n rounded: float(sum) * (1 / n) + 1/2, truncated. Sums are below 2^31; a flat image
// gives back exactly its value.
inline std::uint16_t DivideSum(std::int32_t sum, float inv) { return std::uint16_t(int(float(sum) * inv + 0.5f)); }

// Sum over i in [-r, r] of v[clamp(i, 0, n - 1)] for one channel with the given stride.
std::int32_t InitialSum(const std::uint16_t* v, int n, int r, std::size_t stride) {
  std::int32_t s = std::int32_t(r + 1) * v[0];
  int upto = std::min(r, n - 1);
  for (int i = 1; i <= upto; ++i) s += v[std::size_t(i) * stride];
  if (r > n - 1) s += std::int32_t(r - (n - 1)) * v[std::size_t(n - 1) * stride];
  return s;
}

void RowScalar(std::uint16_t* row, const std::uint16_t* in, int w, int r, float inv) {
  std::int32_t s[4];
  for (int c = 0; c < 4; ++c) s[c] = InitialSum(in + c, w, r, 4);
  for (int x = 0; x < w; ++x) {
    for (int c = 0; c < 4; ++c) row[4 * x + c] = DivideSum(s[c], inv);
    const std::size_t add = std::size_t(std::min(x + r + 1, w - 1)) * 4;
    const std::size_t sub = std::size_t(std::max(x - r, 0)) * 4;
    for (int c = 0; c < 4; ++c) s[c] += std::int32_t(in[add + c]) - std::int32_t(in[sub + c]);
  }
}

void ColumnStepScalar(std::uint16_t* o, std::int32_t* s, const std::uint16_t* add, const std::uint16_t* sub,
                      std::size_t len, float inv) {
  for (std::size_t i = 0; i < len; ++i) {
    o[i] = DivideSum(s[i], inv);
    s[i] += std::int32_t(add[i]) - std::int32_t(sub[i]);
  }
}

#if KX_BLUR_AVX2
#define KX_AVX2 __attribute__((target("avx2")))
// One pixel (four channels) per step; the same float operations as RowScalar.
KX_AVX2 void RowAvx2(std::uint16_t* row, const std::uint16_t* in, int w, int r, float inv) {
  __m128i s = _mm_setr_epi32(InitialSum(in + 0, w, r, 4), InitialSum(in + 1, w, r, 4), InitialSum(in + 2, w, r, 4),
                             InitialSum(in + 3, w, r, 4));
  const __m128 vinv = _mm_set1_ps(inv), half = _mm_set1_ps(0.5f);
  for (int x = 0; x < w; ++x) {
    __m128i q = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(s), vinv), half));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(row + 4 * x), _mm_packus_epi32(q, q));
    const std::size_t add = std::size_t(std::min(x + r + 1, w - 1)) * 4;
    const std::size_t sub = std::size_t(std::max(x - r, 0)) * 4;
    __m128i a = _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + add)));
    __m128i b = _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + sub)));
    s = _mm_add_epi32(s, _mm_sub_epi32(a, b));
  }
}

KX_AVX2 void ColumnStepAvx2(std::uint16_t* o, std::int32_t* s, const std::uint16_t* add, const std::uint16_t* sub,
                            std::size_t len, float inv) {
  const __m256 vinv = _mm256_set1_ps(inv), half = _mm256_set1_ps(0.5f);
  std::size_t i = 0;
  for (; i + 8 <= len; i += 8) {
    __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    __m256i q = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(sv), vinv), half));
    __m128i q16 = _mm_packus_epi32(_mm256_castsi256_si128(q), _mm256_extracti128_si256(q, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), q16);
    __m256i a = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(add + i)));
    __m256i b = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sub + i)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(s + i), _mm256_add_epi32(sv, _mm256_sub_epi32(a, b)));
  }
  ColumnStepScalar(o + i, s + i, add + i, sub + i, len - i, inv);
}

// Two pixels per step; the same float operations as FromPlaneScalar.
KX_AVX2 void FromPlaneAvx2(const std::uint16_t* s, TColor32* d, std::size_t n) {
  const __m256 r255 = _mm256_set1_ps(1.0f / 255.0f), f255 = _mm256_set1_ps(255.0f), half = _mm256_set1_ps(0.5f);
  const __m256i i255 = _mm256_set1_epi32(255);
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    // Lanes: B G R A of pixel i, then of pixel i + 1.
    __m256 v = _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i))));
    __m256 A = _mm256_permutevar8x32_ps(v, _mm256_setr_epi32(3, 3, 3, 3, 7, 7, 7, 7));
    __m256i a = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(A, r255), half));
    __m256i c = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(v, _mm256_div_ps(f255, A)), half));
    c = _mm256_min_epi32(_mm256_max_epi32(c, _mm256_setzero_si256()), i255);
    a = _mm256_min_epi32(a, i255);
    // Alpha lane from a, colour lanes from c; then pack the bytes of each pixel together.
    __m256i px = _mm256_blend_epi32(c, a, 0x88);
    px = _mm256_andnot_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(1), a), px);  // alpha 0: transparent black
    __m256i bytes = _mm256_shuffle_epi8(px, _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                             -1, 0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                             -1, -1));
    d[i] = TColor32(_mm256_extract_epi32(bytes, 0));
    d[i + 1] = TColor32(_mm256_extract_epi32(bytes, 4));
  }
  FromPlaneScalar(s + 4 * i, d + i, n - i);
}
#endif

bool UseAvx2() {
#if KX_BLUR_AVX2
  return gfxsimd::Level() >= 2;
#else
  return false;
#endif
}

void FromPlane(const Plane& p, TBitmap32& bmp) {
  const std::size_t n = std::size_t(p.w) * std::size_t(p.h);
#if KX_BLUR_AVX2
  if (UseAvx2()) return FromPlaneAvx2(p.v.data(), bmp.Bits(), n);
#endif
  FromPlaneScalar(p.v.data(), bmp.Bits(), n);
}

void BlurRows(Plane& p, int r, std::vector<std::uint16_t>& tmp) {
  const float inv = 1.0f / float(2 * r + 1);
  const int w = p.w;
  tmp.resize(std::size_t(w) * 4);
  for (int y = 0; y < p.h; ++y) {
    std::uint16_t* row = p.v.data() + std::size_t(y) * std::size_t(w) * 4;
    std::copy_n(row, std::size_t(w) * 4, tmp.data());
#if KX_BLUR_AVX2
    if (UseAvx2()) {
      RowAvx2(row, tmp.data(), w, r, inv);
      continue;
    }
#endif
    RowScalar(row, tmp.data(), w, r, inv);
  }
}

// Columns are filtered all at once, row by row, with one running sum per column and channel, in place:
// each original row is kept in a ring of the last min(r + 2, h) rows before it is overwritten, which
// holds every row the running sums still have to add or subtract.
void BlurColumns(Plane& p, int r, std::vector<std::uint16_t>& ring, std::vector<std::int32_t>& sums) {
  const float inv = 1.0f / float(2 * r + 1);
  const std::size_t rowLen = std::size_t(p.w) * 4;
  const int h = p.h;
  const int R = std::min(r + 2, h);
  ring.resize(std::size_t(R) * rowLen);
  sums.resize(rowLen);
  std::uint16_t* v = p.v.data();
  for (std::size_t i = 0; i < rowLen; ++i) sums[i] = InitialSum(v + i, h, r, rowLen);
  auto saved = [&](int row) { return ring.data() + std::size_t(row % R) * rowLen; };
  for (int y = 0; y < h; ++y) {
    std::uint16_t* o = v + std::size_t(y) * rowLen;
    std::copy_n(o, rowLen, saved(y));
    const int addRow = std::min(y + r + 1, h - 1), subRow = std::max(y - r, 0);
    const std::uint16_t* add = addRow > y ? v + std::size_t(addRow) * rowLen : saved(addRow);
    const std::uint16_t* sub = saved(subRow);
#if KX_BLUR_AVX2
    if (UseAvx2()) {
      ColumnStepAvx2(o, sums.data(), add, sub, rowLen, inv);
      continue;
    }
#endif
    ColumnStepScalar(o, sums.data(), add, sub, rowLen, inv);
  }
}

// Scratch memory kept between blurs on the (single) UI thread, so repeated blurs of the same size do
// not allocate and fault in fresh pages each time; buffers above kKeepBytes are released after use.
struct Scratch {
  Plane plane;
  std::vector<std::uint16_t> tmp, ring;
  std::vector<std::int32_t> sums;
};
constexpr std::size_t kKeepBytes = std::size_t(32) << 20;

void RunBoxes(TBitmap32& bmp, const std::vector<int>& radii) {
  thread_local Scratch scratch;
  Plane& p = scratch.plane;
  ToPlane(bmp, p);
  for (int r : radii) {
    if (r <= 0) continue;
    r = std::min(r, kMaxRadius);
    BlurRows(p, r, scratch.tmp);
    BlurColumns(p, r, scratch.ring, scratch.sums);
  }
  FromPlane(p, bmp);
  auto release = [](auto& vec) {
    if (vec.capacity() * sizeof(vec[0]) > kKeepBytes) std::vector<std::decay_t<decltype(vec[0])>>().swap(vec);
  };
  release(p.v);
  release(scratch.tmp);
  release(scratch.ring);
  release(scratch.sums);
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
