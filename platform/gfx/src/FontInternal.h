// Internal interface between the font cache (FontCache.cpp) and the text renderer and layout.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "gfx/Text.h"

namespace kxtext {

struct TGlyphImage {
  int Left = 0;  // from the pen position to the bitmap's left edge
  int Top = 0;   // from the baseline up to the bitmap's top edge
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Coverage;  // Width * Height, 0..255
};

// One face file at one pixel size, with its shaping font and its glyph images.
struct TSizedFace;

// A resolved font description: the primary face at its size, metrics and fallback faces.
struct TFontHandle {
  TFontDesc Desc;
  TFontInfo Info;
  TSizedFace* Primary = nullptr;
  TFontMetrics Metrics;
  std::vector<TSizedFace*> Fallbacks;                    // faces already used for missing characters
  std::unordered_map<char32_t, TSizedFace*> FallbackFor;  // nullptr: no face has the character
};

struct TShapedGlyph {
  TSizedFace* Face = nullptr;
  unsigned GlyphId = 0;
  int X = 0;        // pen position of the glyph (whole pixels from the line start)
  int DY = 0;       // vertical offset, pixels, positive downwards
  int Advance = 0;
  unsigned Cluster = 0;  // index of the first code point of its cluster
};

struct TShapedLine {
  std::vector<TShapedGlyph> Glyphs;
  int Width = 0;
  std::vector<int> Carets;  // code points + 1 entries
};

// Both throw std::runtime_error only when the font system itself is unusable (no fonts at all).
TFontHandle& GetFontHandle(const TFontDesc& desc);
TShapedLine ShapeText(TFontHandle& font, const std::u32string& text);
const TGlyphImage& GetGlyphImage(TSizedFace* face, unsigned glyphId);

}  // namespace kxtext
