// Private row combiners used by Draw, Transform and the stretchers.
#pragma once

#include <cstdint>

#include "gfx/Types.h"

namespace gfxrow {

// d[i] := s[i].
void CopyRow(TColor32* d, const TColor32* s, int n);
// d[i] := s[i] (alpha scaled by master / 255) source-over d[i], straight alpha in and out.
void BlendRow(TColor32* d, const TColor32* s, int n, std::uint32_t master);
// The implementations behind BlendRow, all giving identical results: plain C++, SSE2 and AVX2 (the
// latter only where the CPU has it; see HasAvx2). BlendRow picks the best one once.
void BlendRowScalar(TColor32* d, const TColor32* s, int n, std::uint32_t master);
void BlendRowSse2(TColor32* d, const TColor32* s, int n, std::uint32_t master);
void BlendRowAvx2(TColor32* d, const TColor32* s, int n, std::uint32_t master);
bool HasSse2();
bool HasAvx2();
// d[i] := s[i] wherever s[i] differs from key.
void KeyRow(TColor32* d, const TColor32* s, int n, TColor32 key);

// How a source's draw mode combines its pixels with a destination.
struct TCombiner {
  enum Kind { Copy, Blend, Key } kind = Copy;
  std::uint32_t master = 255;
  TColor32 key = 0;
  void Row(TColor32* d, const TColor32* s, int n) const {
    switch (kind) {
      case Copy: CopyRow(d, s, n); break;
      case Blend: BlendRow(d, s, n, master); break;
      case Key: KeyRow(d, s, n, key); break;
    }
  }
};

}  // namespace gfxrow
