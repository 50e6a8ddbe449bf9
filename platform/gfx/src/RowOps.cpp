// Row combiners: copy, straight-alpha source-over with master alpha, colour key.
#include "RowOps.h"

#include <cstring>

#include "ColorMath.h"
#include "Simd.h"

#if defined(__x86_64__) || defined(__i386__)
#define KX_GFX_X86 1
#include <immintrin.h>
#endif

namespace gfxrow {

void CopyRow(TColor32* d, const TColor32* s, int n) {
  if (n > 0) std::memmove(d, s, std::size_t(n) * sizeof(TColor32));
}

void KeyRow(TColor32* d, const TColor32* s, int n, TColor32 key) {
  for (int i = 0; i < n; ++i)
    if (s[i] != key) d[i] = s[i];
}

namespace {
inline void BlendOne(TColor32& d, TColor32 s, std::uint32_t master) {
  if (master != 255) s = gfxmath::ScaleAlpha(s, master);
  d = gfxmath::Over(s, d);
}
}  // namespace

void BlendRowScalar(TColor32* d, const TColor32* s, int n, std::uint32_t master) {
  if (master == 0) return;
  for (int i = 0; i < n; ++i) BlendOne(d[i], s[i], master);
}

#if KX_GFX_X86

bool HasSse2() { return __builtin_cpu_supports("sse2"); }
bool HasAvx2() { return __builtin_cpu_supports("avx2"); }

namespace {
// x / 255 rounded, per 16-bit lane, for x <= 65025: (x + 128) * 257 >> 16.
__attribute__((target("sse2"))) inline __m128i Div255x8(__m128i x) {
  return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}
__attribute__((target("sse2"))) inline __m128i AlphaX2(__m128i px16) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, 0xFF), 0xFF);
}
}  // namespace

// Runs of four pixels are handled together: all-transparent source runs leave the destination, fully
// opaque ones (with master 255) are copied, and runs over an opaque destination take the integer
// vector path colour = (f a + b (255 - a)) / 255. Everything else goes pixel by pixel through the
// general straight-alpha formula; both give identical results.
__attribute__((target("sse2"))) void BlendRowSse2(TColor32* d, const TColor32* s, int n, std::uint32_t master) {
  if (master == 0) return;
  int i = 0;
  const __m128i zero = _mm_setzero_si128();
  const __m128i amask = _mm_set1_epi32(int(0xFF000000u));
  const __m128i c255 = _mm_set1_epi16(255);
  const __m128i vmaster = _mm_set1_epi16(short(master));
  for (; i + 4 <= n; i += 4) {
    __m128i vs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    __m128i sa = _mm_and_si128(vs, amask);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, zero)) == 0xFFFF) continue;
    if (master == 255 && _mm_movemask_epi8(_mm_cmpeq_epi32(sa, amask)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), vs);
      continue;
    }
    __m128i vd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(vd, amask), amask)) != 0xFFFF) {
      for (int k = 0; k < 4; ++k) BlendOne(d[i + k], s[i + k], master);
      continue;
    }
    __m128i sl = _mm_unpacklo_epi8(vs, zero), sh = _mm_unpackhi_epi8(vs, zero);
    __m128i dl = _mm_unpacklo_epi8(vd, zero), dh = _mm_unpackhi_epi8(vd, zero);
    __m128i al = AlphaX2(sl), ah = AlphaX2(sh);
    if (master != 255) {
      al = Div255x8(_mm_mullo_epi16(al, vmaster));
      ah = Div255x8(_mm_mullo_epi16(ah, vmaster));
    }
    __m128i xl = _mm_add_epi16(_mm_mullo_epi16(sl, al), _mm_mullo_epi16(dl, _mm_sub_epi16(c255, al)));
    __m128i xh = _mm_add_epi16(_mm_mullo_epi16(sh, ah), _mm_mullo_epi16(dh, _mm_sub_epi16(c255, ah)));
    __m128i r = _mm_or_si128(_mm_packus_epi16(Div255x8(xl), Div255x8(xh)), amask);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), r);
  }
  for (; i < n; ++i) BlendOne(d[i], s[i], master);
}

namespace {
#define KX_AVX2 __attribute__((target("avx2")))
KX_AVX2 inline __m256i Div255x16(__m256i x) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}
KX_AVX2 inline __m256i Div255x8u32(__m256i x) {  // 32-bit lanes, x <= 65535 + 255 * 255
  x = _mm256_add_epi32(x, _mm256_set1_epi32(128));
  return _mm256_srli_epi32(_mm256_add_epi32(x, _mm256_srli_epi32(x, 8)), 8);
}

// The general straight-alpha source-over for eight pixels. Weights and numerators are formed in
// 32-bit integers (channels picked by byte shuffles); every one is below 2^24, so converting it to
// single precision is exact, and the quotient's rounding error (at most half an ulp of 255) is
// smaller than the distance of any inexact quotient num / sum from the next integer
// (1 / sum >= 1 / 65025): truncating it gives the same result as the integer formula. (Three
// divisions measured faster here than one reciprocal with exact remainder corrections; the cost is
// in the other lane operations, hence the integer products and the packed result.)
KX_AVX2 inline __m256i OverGeneral8(__m256i vs, __m256i vd, __m256i faI) {
  const __m256i ba = _mm256_srli_epi32(vd, 24);
  const __m256i wf = _mm256_sub_epi32(_mm256_slli_epi32(faI, 8), faI);
  const __m256i wb = _mm256_mullo_epi32(ba, _mm256_sub_epi32(_mm256_set1_epi32(255), faI));
  const __m256i sumI = _mm256_add_epi32(wf, wb);
  const __m256i half = _mm256_srli_epi32(sumI, 1);
  const __m256 sum = _mm256_cvtepi32_ps(sumI);
  __m256i q[3];
  for (int c = 0; c < 3; ++c) {
    // Byte c of every pixel moved to the low byte of its 32-bit lane, the rest zero.
    const int k = int(0xFFFFFF00u) | c;
    const __m256i m = _mm256_setr_epi32(k, k + 4, k + 8, k + 12, k, k + 4, k + 8, k + 12);
    const __m256i n = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_shuffle_epi8(vs, m), wf),
                                       _mm256_add_epi32(_mm256_mullo_epi32(_mm256_shuffle_epi8(vd, m), wb), half));
    const __m256 num = _mm256_cvtepi32_ps(n);
    q[c] = _mm256_cvttps_epi32(_mm256_div_ps(num, sum));
  }
  // Per 128-bit half: words b0-3 g0-3 and r0-3 a0-3, then bytes in that order, then interleaved.
  __m256i bg = _mm256_packus_epi32(q[0], q[1]);
  __m256i ra = _mm256_packus_epi32(q[2], Div255x8u32(sumI));
  __m256i out = _mm256_shuffle_epi8(_mm256_packus_epi16(bg, ra),
                                    _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12,
                                                     1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
  // Where the (scaled) source alpha is 0 the destination stays; this also covers sum = 0.
  return _mm256_blendv_epi8(out, vd, _mm256_cmpeq_epi32(faI, _mm256_setzero_si256()));
}
}  // namespace

// Eight pixels at a time: transparent runs are skipped, opaque runs (master 255) copied, runs over an
// opaque destination take the 16-bit integer path, the rest the exact single-precision path.
KX_AVX2 void BlendRowAvx2(TColor32* d, const TColor32* s, int n, std::uint32_t master) {
  if (master == 0) return;
  const __m256i zero = _mm256_setzero_si256();
  const __m256i amask = _mm256_set1_epi32(int(0xFF000000u));
  const __m256i c255 = _mm256_set1_epi16(255);
  const __m256i vmaster16 = _mm256_set1_epi16(short(master));
  const __m256i vmaster32 = _mm256_set1_epi32(int(master));
  // Alpha bytes spread over 16-bit lanes in the order of unpacklo / unpackhi.
  const __m256i shufLo = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1, 3, -1, 3, -1, 3, -1,
                                          3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
  const __m256i shufHi = _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1, 11, -1, 11,
                                          -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i vs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    __m256i sa = _mm256_and_si256(vs, amask);
    if (std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, zero))) == 0xFFFFFFFFu) continue;
    if (master == 255 && std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, amask))) == 0xFFFFFFFFu) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), vs);
      continue;
    }
    __m256i vd = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    __m256i r;
    if (std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(vd, amask), amask))) == 0xFFFFFFFFu) {
      __m256i sl = _mm256_unpacklo_epi8(vs, zero), sh = _mm256_unpackhi_epi8(vs, zero);
      __m256i dl = _mm256_unpacklo_epi8(vd, zero), dh = _mm256_unpackhi_epi8(vd, zero);
      __m256i al = _mm256_shuffle_epi8(vs, shufLo), ah = _mm256_shuffle_epi8(vs, shufHi);
      if (master != 255) {
        al = Div255x16(_mm256_mullo_epi16(al, vmaster16));
        ah = Div255x16(_mm256_mullo_epi16(ah, vmaster16));
      }
      __m256i xl = _mm256_add_epi16(_mm256_mullo_epi16(sl, al), _mm256_mullo_epi16(dl, _mm256_sub_epi16(c255, al)));
      __m256i xh = _mm256_add_epi16(_mm256_mullo_epi16(sh, ah), _mm256_mullo_epi16(dh, _mm256_sub_epi16(c255, ah)));
      r = _mm256_or_si256(_mm256_packus_epi16(Div255x16(xl), Div255x16(xh)), amask);
    } else {
      __m256i fa = _mm256_srli_epi32(vs, 24);
      if (master != 255) fa = Div255x8u32(_mm256_mullo_epi32(fa, vmaster32));
      r = OverGeneral8(vs, vd, fa);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), r);
  }
  BlendRowScalar(d + i, s + i, n - i, master);
}

void BlendRow(TColor32* d, const TColor32* s, int n, std::uint32_t master) {
  switch (gfxsimd::Level()) {
    case 2: BlendRowAvx2(d, s, n, master); break;
    case 1: BlendRowSse2(d, s, n, master); break;
    default: BlendRowScalar(d, s, n, master); break;
  }
}

#else  // not x86

bool HasSse2() { return false; }
bool HasAvx2() { return false; }
void BlendRowSse2(TColor32* d, const TColor32* s, int n, std::uint32_t master) { BlendRowScalar(d, s, n, master); }
void BlendRowAvx2(TColor32* d, const TColor32* s, int n, std::uint32_t master) { BlendRowScalar(d, s, n, master); }
void BlendRow(TColor32* d, const TColor32* s, int n, std::uint32_t master) { BlendRowScalar(d, s, n, master); }

#endif

}  // namespace gfxrow

namespace gfxsimd {
namespace {
int gMaxLevel = -1;
int Detected() {
  static const int level = gfxrow::HasAvx2() ? 2 : (gfxrow::HasSse2() ? 1 : 0);
  return level;
}
}  // namespace

int Level() {
  const int d = Detected();
  return gMaxLevel >= 0 && gMaxLevel < d ? gMaxLevel : d;
}

void SetMaxLevel(int level) { gMaxLevel = level; }
}  // namespace gfxsimd
