// Row combiners: copy, straight-alpha source-over with master alpha, colour key.
#include "RowOps.h"

#include <cstring>

#include "ColorMath.h"

#if defined(__SSE2__)
#include <emmintrin.h>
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

#if defined(__SSE2__)
// x / 255 rounded, per 16-bit lane, for x <= 65025.
inline __m128i Div255x8(__m128i x) {
  x = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}
inline __m128i AlphaX2(__m128i px16) {  // broadcast the alpha lane of two unpacked pixels
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, 0xFF), 0xFF);
}
#endif
}  // namespace

// Runs of four pixels are handled together: all-transparent source runs leave the destination, fully
// opaque ones (with master 255) are copied, and runs over an opaque destination take the integer
// vector path colour = (f a + b (255 - a)) / 255. Everything else goes pixel by pixel through the
// general straight-alpha formula; both give identical results.
void BlendRow(TColor32* d, const TColor32* s, int n, std::uint32_t master) {
  if (master == 0) return;
  int i = 0;
#if defined(__SSE2__)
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
#endif
  for (; i < n; ++i) BlendOne(d[i], s[i], master);
}

}  // namespace gfxrow
