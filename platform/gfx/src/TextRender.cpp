// Text measuring and drawing of single lines, and the UTF-8 helpers.
#include <algorithm>
#include <cstdint>

#include "FontInternal.h"
#include "gfx/Bitmap32.h"
#include "gfx/Text.h"

// Each malformed sequence becomes one U+FFFD for its first byte, and decoding resumes at the next
// byte. Example: bytes E2 82 'A' give FFFD, FFFD, 'A'.
std::u32string Utf8ToU32(const std::string& s) {
  std::u32string out;
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned c = p[i];
    int len;
    char32_t cp;
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The length check comes first, so no continuation byte is read past the end.
    bool ok = i + std::size_t(len) <= n;
    for (int k = 1; ok && k < len; ++k) {
      if ((p[i + std::size_t(k)] & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (p[i + std::size_t(k)] & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are invalid.
    if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
               (cp >= 0xD800 && cp <= 0xDFFF)))
      ok = false;
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += std::size_t(len);
  }
  return out;
}

// Values beyond U+10FFFF and surrogates become U+FFFD, so the output is well-formed UTF-8 that
// Utf8ToU32 decodes to the same sequence.
std::string U32ToUtf8(const std::u32string& s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
      out.push_back(char(c));
    } else if (c < 0x800) {
      out.push_back(char(0xC0 | (c >> 6)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(char(0xE0 | (c >> 12)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (c >> 18)));
      out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// This counts code points, and each invalid byte counts as one replacement character.
std::size_t Utf8Length(const std::string& s) { return Utf8ToU32(s).size(); }

namespace {

// Source-over of colour c with coverage cov onto straight-alpha pixel d.
inline void BlendCoverage(TColor32& d, TColor32 c, unsigned cov) {
  // The source alpha is scaled by coverage and rounded. Zero leaves the pixel as it is, and 255
  // overwrites it.
  const unsigned sa = (cov * (c >> 24) + 127) / 255;
  if (sa == 0) return;
  if (sa == 255) {
    d = c | 0xFF000000u;
    return;
  }
  const unsigned da = d >> 24;
  // Integer straight-alpha source-over, scaled by 255 squared. Example: sa 128 over da 255 gives
  // dw 32385, outX 65025 and outA 255, and each channel becomes (128s + 127b) / 255.
  const unsigned dw = da * (255 - sa);             // destination weight, scale 255 * 255
  const unsigned outX = sa * 255 + dw;             // result alpha, scale 255 * 255
  const unsigned outA = (outX + 127) / 255;
  auto ch = [&](int shift) {
    const unsigned s = (c >> shift) & 0xFF, b = (d >> shift) & 0xFF;
    return ((s * sa * 255 + b * dw + outX / 2) / outX) & 0xFF;
  };
  d = outA << 24 | ch(16) << 16 | ch(8) << 8 | ch(0);
}

// The bitmap bounds are intersected with its clip rectangle and, if given, the caller's rectangle.
TRect EffectiveClip(const TBitmap32& dst, const TRect* clip) {
  TRect r = dst.BoundsRect();
  TRect c = dst.ClipRect();
  IntersectRect(r, r, c);
  if (clip) IntersectRect(r, r, *clip);
  return r;
}

// This fills the half-open range [x1, x2) by [y1, y2) inside clip; an inverted range draws
// nothing. The clip must lie within the bitmap, because rows are written without further checks.
void FillCoverageRect(TBitmap32& dst, const TRect& clip, int x1, int y1, int x2, int y2, TColor32 color) {
  x1 = std::max(x1, clip.Left);
  y1 = std::max(y1, clip.Top);
  x2 = std::min(x2, clip.Right);
  y2 = std::min(y2, clip.Bottom);
  for (int y = y1; y < y2; ++y) {
    TColor32* row = dst.ScanLine(y);
    for (int x = x1; x < x2; ++x) BlendCoverage(row[x], color, 255);
  }
}

}  // namespace

namespace kxtext {

// Draws a shaped line; shared with the layout code.
void DrawShaped(TBitmap32& dst, TFontHandle& font, const TShapedLine& line, int x, int y, TColor32 color,
                const TRect& clip, bool decorations) {
  if (clip.IsEmpty()) return;
  // Positions in 64 bits: callers may pass coordinates anywhere in the int range.
  const std::int64_t baseline = std::int64_t(y) + font.Metrics.Ascent;
  for (const TShapedGlyph& g : line.Glyphs) {
    const std::int64_t gx0 = std::int64_t(x) + g.X, gy0 = baseline + g.DY;
    // Glyph origins more than 65536 px outside the clip are skipped before their image is looked
    // up.
    if (gx0 < std::int64_t(clip.Left) - 65536 || gx0 > std::int64_t(clip.Right) + 65536 ||
        gy0 < std::int64_t(clip.Top) - 65536 || gy0 > std::int64_t(clip.Bottom) + 65536)
      continue;  // far outside: no glyph reaches the clip rectangle
    const TGlyphImage& img = GetGlyphImage(g.Face, g.GlyphId);
    if (img.Width <= 0 || img.Height <= 0) continue;
    // img.Left and img.Top place the image relative to the pen on the baseline; Top counts upward,
    // hence the subtraction.
    const int gx = int(gx0) + img.Left;
    const int gy = int(gy0) - img.Top;
    const int x1 = std::max(gx, clip.Left), x2 = std::min(gx + img.Width, clip.Right);
    const int y1 = std::max(gy, clip.Top), y2 = std::min(gy + img.Height, clip.Bottom);
    for (int py = y1; py < y2; ++py) {
      const std::uint8_t* cov = img.Coverage.data() + std::size_t(py - gy) * std::size_t(img.Width);
      TColor32* row = dst.ScanLine(py);
      for (int px = x1; px < x2; ++px)
        if (const unsigned c = cov[px - gx]) BlendCoverage(row[px], color, c);
    }
  }
  // The bars span the line's advance width. UnderlinePosition is added to the baseline, and
  // StrikeOutPosition is subtracted from it.
  if (decorations && line.Width > 0) {
    const TFontMetrics& m = font.Metrics;
    auto bar = [&](std::int64_t top, int thickness) {
      auto clampI = [](std::int64_t v) { return int(std::clamp<std::int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
      FillCoverageRect(dst, clip, clampI(x), clampI(top), clampI(std::int64_t(x) + line.Width),
                       clampI(top + thickness), color);
    };
    if (font.Desc.Underline) bar(baseline + m.UnderlinePosition, m.UnderlineThickness);
    if (font.Desc.StrikeOut) bar(baseline - m.StrikeOutPosition, m.StrikeOutThickness);
  }
}

// This draws an underline over a pixel range at the same height as the underline bar in
// DrawShaped; the layout code uses it for the prefix character.
void DrawUnderlineSpan(TBitmap32& dst, TFontHandle& font, int x1, int x2, int y, TColor32 color, const TRect& clip) {
  const int top = int(std::clamp<std::int64_t>(std::int64_t(y) + font.Metrics.Ascent + font.Metrics.UnderlinePosition,
                                               INT32_MIN / 2, INT32_MAX / 2));
  FillCoverageRect(dst, clip, x1, top, x2, top + font.Metrics.UnderlineThickness, color);
}

}  // namespace kxtext

// The result is the shaped advance width and the font height, with no tab expansion or line
// breaking.
TTextSize TextExtent(const TFontDesc& font, const std::string& utf8) {
  kxtext::TFontHandle& h = kxtext::GetFontHandle(font);
  const kxtext::TShapedLine line = kxtext::ShapeText(h, Utf8ToU32(utf8));
  return TTextSize{line.Width, h.Metrics.Height};
}

int TextWidth(const TFontDesc& font, const std::string& utf8) { return TextExtent(font, utf8).Width; }

std::vector<int> TextCaretPositions(const TFontDesc& font, const std::string& utf8) {
  kxtext::TFontHandle& h = kxtext::GetFontHandle(font);
  return kxtext::ShapeText(h, Utf8ToU32(utf8)).Carets;
}

int DrawTextLine(TBitmap32& dst, const TFontDesc& font, int x, int y, const std::string& utf8, TColor32 color,
                 const TRect* clip) {
  kxtext::TFontHandle& h = kxtext::GetFontHandle(font);
  const kxtext::TShapedLine line = kxtext::ShapeText(h, Utf8ToU32(utf8));
  // An empty bitmap only measures, and the advance width is returned either way.
  if (!dst.Empty()) kxtext::DrawShaped(dst, h, line, x, y, color, EffectiveClip(dst, clip), true);
  return line.Width;
}

// The box covers only the inked pixels, found by scanning each glyph's coverage, relative to the
// pen at x 0 and the line top. A string without ink returns the value-initialized rectangle.
TRect TextInkBounds(const TFontDesc& font, const std::string& utf8) {
  kxtext::TFontHandle& h = kxtext::GetFontHandle(font);
  const kxtext::TShapedLine line = kxtext::ShapeText(h, Utf8ToU32(utf8));
  TRect r{};
  for (const kxtext::TShapedGlyph& g : line.Glyphs) {
    const kxtext::TGlyphImage& img = kxtext::GetGlyphImage(g.Face, g.GlyphId);
    // Only rows and columns with ink count.
    int minX = img.Width, maxX = -1, minY = img.Height, maxY = -1;
    for (int y = 0; y < img.Height; ++y)
      for (int x = 0; x < img.Width; ++x)
        if (img.Coverage[std::size_t(y) * std::size_t(img.Width) + std::size_t(x)]) {
          minX = std::min(minX, x);
          maxX = std::max(maxX, x);
          minY = std::min(minY, y);
          maxY = std::max(maxY, y);
        }
    if (maxX < 0) continue;
    const int gx = g.X + img.Left, gy = h.Metrics.Ascent + g.DY - img.Top;
    const TRect gr{gx + minX, gy + minY, gx + maxX + 1, gy + maxY + 1};
    UnionRect(r, r, gr);
  }
  return r;
}
