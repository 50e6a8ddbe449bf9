// Multi-line text layout: line breaks, word wrapping, prefixes, tabs, ellipses and alignment.
#include <algorithm>
#include <cstdint>

#include "FontInternal.h"
#include "gfx/Bitmap32.h"
#include "gfx/Text.h"

namespace kxtext {
void DrawShaped(TBitmap32& dst, TFontHandle& font, const TShapedLine& line, int x, int y, TColor32 color,
                const TRect& clip, bool decorations);
void DrawUnderlineSpan(TBitmap32& dst, TFontHandle& font, int x1, int x2, int y, TColor32 color, const TRect& clip);
}  // namespace kxtext

namespace {

using kxtext::TFontHandle;
using kxtext::TShapedLine;

bool IsSpace(char32_t c) { return c == U' ' || c == 0x3000 || c == 0xA0; }

// Wide East Asian characters may be broken before and after, like the desktop's word breaker.
bool IsWide(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Closing punctuation that must not start a line.
bool NoBreakBefore(char32_t c) {
  switch (c) {
    case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E: case 0xFF1A: case 0xFF1B: case 0xFF01: case 0xFF1F:
    case 0xFF09: case 0x300D: case 0x300F: case 0x3011: case 0x201D: case 0x2019:
      return true;
    default:
      return false;
  }
}

class TLineMeasurer {
 public:
  TLineMeasurer(TFontHandle& font, const TTextFlags& flags) : FFont(font), FFlags(flags) {
    FTabPx = std::max(1, std::max(1, flags.TabChars) * font.Metrics.AveCharWidth);
  }

  bool Tabbed(const std::u32string& s) const {
    return FFlags.ExpandTabs && s.find(U'\t') != std::u32string::npos;
  }

  int Width(const std::u32string& s) const {
    if (!Tabbed(s)) return kxtext::ShapeText(FFont, s).Width;
    int x = 0;
    std::size_t start = 0;
    for (;;) {
      const std::size_t tab = s.find(U'\t', start);
      x += kxtext::ShapeText(FFont, s.substr(start, tab == std::u32string::npos ? std::u32string::npos : tab - start)).Width;
      if (tab == std::u32string::npos) break;
      x = (x / FTabPx + 1) * FTabPx;
      start = tab + 1;
    }
    return x;
  }

  // Draws s with its cell's top-left at (x, y), expanding tabs.
  void Draw(TBitmap32& dst, const std::u32string& s, int x, int y, TColor32 color, const TRect& clip) const {
    if (!Tabbed(s)) {
      kxtext::DrawShaped(dst, FFont, kxtext::ShapeText(FFont, s), x, y, color, clip, true);
      return;
    }
    int pen = 0;
    std::size_t start = 0;
    for (;;) {
      const std::size_t tab = s.find(U'\t', start);
      const TShapedLine seg =
          kxtext::ShapeText(FFont, s.substr(start, tab == std::u32string::npos ? std::u32string::npos : tab - start));
      kxtext::DrawShaped(dst, FFont, seg, x + pen, y, color, clip, true);
      pen += seg.Width;
      if (tab == std::u32string::npos) break;
      const int next = (pen / FTabPx + 1) * FTabPx;
      if (FFont.Desc.Underline || FFont.Desc.StrikeOut) {
        // Decorations run through the tab gap as well.
        kxtext::TShapedLine gap;
        gap.Width = next - pen;
        kxtext::DrawShaped(dst, FFont, gap, x + pen, y, color, clip, true);
      }
      pen = next;
      start = tab + 1;
    }
  }

 private:
  TFontHandle& FFont;
  const TTextFlags& FFlags;
  int FTabPx;
};

struct TWorkLine {
  std::u32string Text;
  int Underline = -1;  // code point index of the prefix character in Text
};

std::u32string Sub(const std::u32string& s, std::size_t a, std::size_t b) { return s.substr(a, b - a); }

// Applies an ellipsis so that the line fits maxWidth. With force (more text follows that is not
// shown) the dots are added even when the line itself fits.
void ApplyEllipsis(TWorkLine& line, TEllipsisMode mode, int maxWidth, const TLineMeasurer& m, bool force = false) {
  const std::u32string dots = U"...";
  const std::u32string& s = line.Text;
  if (mode == TEllipsisMode::None) return;
  if (!force && m.Width(s) <= maxWidth) return;
  // With force, plain appending is tried first; if that does not fit, the cuts below run, and they
  // also end in the dots.
  if (force && m.Width(s + dots) <= maxWidth) {
    line.Text = s + dots;
    return;
  }
  const std::size_t n = s.size();
  // This is a binary search that relies on widths growing with prefix length. Example: maxWidth
  // 50, dots 12 px wide, characters 10 px wide: a 3-character prefix gives 42 and a 4-character
  // prefix gives 52, so the result is 3. It returns 0 when even the dots alone do not fit.
  auto endEllipsis = [&](const std::u32string& t) {
    std::size_t lo = 0, hi = t.size();  // largest k with width(t[0..k) + dots) <= maxWidth
    while (lo < hi) {
      const std::size_t mid = (lo + hi + 1) / 2;
      if (m.Width(t.substr(0, mid) + dots) <= maxWidth) lo = mid;
      else hi = mid - 1;
    }
    return lo;
  };
  // Path mode keeps the part from the last slash or backslash onward and cuts the text in front of
  // it, so the end of the path stays visible. A separator at index 0, or no separator, falls
  // through to the end cut.
  if (mode == TEllipsisMode::Path) {
    const std::size_t sep = s.find_last_of(U"\\/");
    if (sep != std::u32string::npos && sep > 0) {
      const std::u32string tail = s.substr(sep);
      if (m.Width(dots + tail) <= maxWidth) {
        // This finds the largest prefix of the text before the separator that still fits in front
        // of the dots and the tail; it may be 0.
        std::size_t lo = 0, hi = sep;
        while (lo < hi) {
          const std::size_t mid = (lo + hi + 1) / 2;
          if (m.Width(s.substr(0, mid) + dots + tail) <= maxWidth) lo = mid;
          else hi = mid - 1;
        }
        // A prefix inside the removed middle is dropped, and one in the tail moves by the shift.
        // Example: lo 4 and sep 10 put the tail at 4 + 3 = 7 in the result, so index 12 becomes 9.
        if (line.Underline >= int(lo) && line.Underline < int(sep)) line.Underline = -1;
        else if (line.Underline >= int(sep)) line.Underline += int(lo + 3) - int(sep);
        line.Text = s.substr(0, lo) + dots + tail;
        return;
      }
      // Not even the last part fits: shorten that from its end.
      const std::u32string t = dots + tail;
      const std::size_t k = endEllipsis(t);
      line.Underline = -1;
      line.Text = t.substr(0, k) + dots;
      return;
    }
    mode = TEllipsisMode::End;
  }
  // In Word mode this search moves back from k (capped at n - 1) to a space that follows a
  // non-space, which is the end of a word. Example: "ab cd" with k 4 gives k 2 and "ab...". If no
  // such place is found, the plain cut stays.
  std::size_t k = endEllipsis(s);  // widths grow with the prefix: every shorter prefix fits too
  if (mode == TEllipsisMode::Word) {
    // The longest of those prefixes that ends at the end of a word (else the plain end cut).
    for (std::size_t i = std::min(k, n - 1); i >= 1; --i)
      if (IsSpace(s[i]) && !IsSpace(s[i - 1])) {
        k = i;
        break;
      }
  }
  // A prefix character beyond the cut is no longer shown, so its underline goes.
  if (line.Underline >= int(k)) line.Underline = -1;
  line.Text = s.substr(0, k) + dots;
}

}  // namespace

// This reads a packed bit mask into TTextFlags. Bit 0x80 makes bits 8 to 15 a tab width in
// characters, where zero keeps the default. NoClip, ExternalLeading, CalcRect and NoPrefix then
// stay at their defaults, because their bits lie inside that byte.
TTextFlags TextFlagsFromDT(std::uint32_t dt) {
  TTextFlags f;
  f.HAlign = (dt & 0x2) ? THorzAlign::Right : (dt & 0x1) ? THorzAlign::Center : THorzAlign::Left;
  f.SingleLine = (dt & 0x20) != 0;
  // Vertical alignment is read only for single-line text. Right wins over center, and bottom wins
  // over center.
  if (f.SingleLine) f.VAlign = (dt & 0x8) ? TVertAlign::Bottom : (dt & 0x4) ? TVertAlign::Center : TVertAlign::Top;
  f.WordBreak = (dt & 0x10) != 0;
  f.ExpandTabs = (dt & 0x40) != 0;
  if ((dt & 0x80) && ((dt >> 8) & 0xFF)) f.TabChars = int((dt >> 8) & 0xFF);
  if (!(dt & 0x80)) {
    f.NoClip = (dt & 0x100) != 0;
    f.ExternalLeading = (dt & 0x200) != 0;
    f.CalcRect = (dt & 0x400) != 0;
    f.NoPrefix = (dt & 0x800) != 0;
  }
  f.EditControl = (dt & 0x2000) != 0;
  // Only one ellipsis mode is taken: path wins over end, and end wins over word.
  if (dt & 0x4000) f.Ellipsis = TEllipsisMode::Path;
  else if (dt & 0x8000) f.Ellipsis = TEllipsisMode::End;
  else if (dt & 0x40000) f.Ellipsis = TEllipsisMode::Word;
  f.ModifyString = (dt & 0x10000) != 0;
  f.NoFullWidthCharBreak = (dt & 0x80000) != 0;
  f.HidePrefix = (dt & 0x100000) != 0;
  f.PrefixOnly = (dt & 0x200000) != 0;
  return f;
}

// Layout runs in stages: prefix removal, paragraph splitting, wrapping, trimming to the height,
// ellipsis cuts, then line placement. Nothing is drawn; the result holds each line's UTF-8 text,
// position, width and underline span.
TTextLayout LayoutText(const TFontDesc& font, const std::string& utf8, const TRect& rect, const TTextFlags& flags) {
  TFontHandle& h = kxtext::GetFontHandle(font);
  const TLineMeasurer measure(h, flags);
  TTextLayout out;
  // Every line gets this same pitch.
  out.LineHeight = h.Metrics.Height + (flags.ExternalLeading ? h.Metrics.ExternalLeading : 0);
  const std::u32string src = Utf8ToU32(utf8);

  // Prefixes: "&x" marks x, "&&" is a literal '&'; the first marked character is underlined.
  std::u32string text;
  // This is the index in text of the one underlined character, or -1 for none; every later stage
  // keeps it in step with its own text.
  int underline = -1;
  if (flags.NoPrefix) {
    text = src;
  } else {
    // Example: "A&&B &Cd&" gives "A&B Cd" with underline 4 (the C), and the trailing '&' is
    // dropped.
    for (std::size_t i = 0; i < src.size(); ++i) {
      if (src[i] == U'&') {
        if (i + 1 >= src.size()) break;  // a trailing '&' shows nothing
        ++i;
        if (src[i] != U'&' && underline < 0) underline = int(text.size());
      }
      text.push_back(src[i]);
    }
  }

  // Paragraphs.
  std::vector<TWorkLine> paras;
  // CR and LF are deleted rather than breaking the line, and the underline index moves down for
  // each one removed before it. Text made only of breaks gives no line.
  if (flags.SingleLine) {
    TWorkLine l;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == U'\r' || text[i] == U'\n') {
        if (int(i) < underline) --underline;  // keep the index in step with removed characters
        else if (int(i) == underline) underline = -1;
        continue;
      }
      l.Text.push_back(text[i]);
    }
    l.Underline = underline;
    if (!l.Text.empty()) paras.push_back(l);
  } else {
    // Each CR, LF or CR LF pair ends a paragraph. Empty text gives none, and a final break adds no
    // empty paragraph, but blank lines between breaks stay as empty paragraphs.
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
      const bool end = i == text.size();
      if (!end && text[i] != U'\r' && text[i] != U'\n') continue;
      if (end && start == i && !paras.empty()) break;  // a final line break opens no new line
      if (end && text.empty()) break;
      TWorkLine l;
      l.Text = Sub(text, start, i);
      if (underline >= int(start) && underline < int(i)) l.Underline = underline - int(start);
      paras.push_back(l);
      // The LF of a CR LF pair is skipped so that it does not make an extra empty paragraph.
      if (!end && text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
      start = i + 1;
    }
  }

  // Wrapping.
  auto half = [](std::int64_t v) { return int(std::clamp<std::int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
  // Clamping to half the int range keeps later sums of two such values, such as a position plus a
  // width, from overflowing. A rectangle with Right below Left gives a negative maxWidth.
  const int maxWidth = half(std::int64_t(rect.Right) - rect.Left);
  const int maxHeight = half(std::int64_t(rect.Bottom) - rect.Top);
  std::vector<TWorkLine> lines;
  for (const TWorkLine& p : paras) {
    // Lines that are not wrapped pass through whole; an over-long one is left to the ellipsis pass
    // or to clipping.
    if (!flags.WordBreak || flags.SingleLine || p.Text.empty()) {
      lines.push_back(p);
      continue;
    }
    const std::u32string& s = p.Text;
    const std::size_t n = s.size();
    // Cheap widths from the caret positions of the whole paragraph (exact shaping for tabs).
    const bool tabbed = measure.Tabbed(s);
    // Without tabs, a range width is a difference of caret positions from one shaping of the
    // paragraph. Tabbed text is remeasured for each range, because a tab's width depends on where
    // it starts.
    const std::vector<int> carets = tabbed ? std::vector<int>() : kxtext::ShapeText(h, s).Carets;
    auto width = [&](std::size_t a, std::size_t b) {
      return tabbed ? measure.Width(Sub(s, a, b)) : carets[b] - carets[a];
    };
    // A break is allowed at the paragraph end, after a space when a non-space follows, or next to
    // a wide character. It is never allowed at 0, before a space, or before the punctuation of
    // NoBreakBefore.
    auto canBreakBefore = [&](std::size_t k) {
      if (k == 0 || k >= n) return k >= n;
      if (NoBreakBefore(s[k])) return false;
      if (IsSpace(s[k - 1]) && !IsSpace(s[k])) return true;
      return !flags.NoFullWidthCharBreak && (IsWide(s[k]) || IsWide(s[k - 1])) && !IsSpace(s[k]);
    };
    auto trimEnd = [&](std::size_t a, std::size_t b) {
      while (b > a && IsSpace(s[b - 1])) --b;
      return b;
    };
    std::size_t pos = 0;
    while (pos < n) {
      std::size_t best = 0;
      // The search is greedy: it keeps the last break whose text, without its trailing spaces,
      // fits, and stops at the first that does not.
      for (std::size_t k = pos + 1; k <= n; ++k) {
        if (!canBreakBefore(k)) continue;
        if (width(pos, trimEnd(pos, k)) <= maxWidth) best = k;
        else break;
      }
      // When nothing fits, the line still runs to the next break and overflows. In edit-control
      // mode it is cut between characters instead, keeping at least one character so pos always
      // advances.
      if (best == 0) {  // the first word does not fit
        std::size_t k = pos + 1;
        while (k < n && !canBreakBefore(k)) ++k;
        best = k;
        if (flags.EditControl) {
          std::size_t m = pos + 1;
          while (m < k && width(pos, m + 1) <= maxWidth) ++m;
          best = m;
        }
      }
      TWorkLine l;
      const std::size_t e = trimEnd(pos, best);
      // Trailing spaces are dropped, but a line made only of spaces keeps them instead of becoming
      // empty.
      l.Text = Sub(s, pos, e > pos ? e : best);
      // The underline moves into line coordinates; one that falls on a trimmed space is dropped.
      if (p.Underline >= int(pos) && p.Underline < int(pos + l.Text.size())) l.Underline = p.Underline - int(pos);
      lines.push_back(l);
      pos = best;
      while (pos < n && IsSpace(s[pos])) ++pos;  // the spaces of a break belong to no line
    }
  }

  // Wrapped text taller than the rectangle: with an end or word ellipsis the last line that fits
  // ends in the dots and the rest is dropped.
  if (flags.WordBreak && !flags.SingleLine && !flags.CalcRect && maxHeight > 0 &&
      (flags.Ellipsis == TEllipsisMode::End || flags.Ellipsis == TEllipsisMode::Word) &&
      std::int64_t(lines.size()) * out.LineHeight > maxHeight) {
    // At least one line stays even when the rectangle is shorter than a line. Example: maxHeight
    // 50 and LineHeight 16 keep 3 lines, and the third gets forced dots because text follows it.
    const std::size_t visible = std::size_t(std::max(1, maxHeight / std::max(1, out.LineHeight)));
    if (visible < lines.size()) {
      lines.resize(visible);
      ApplyEllipsis(lines.back(), flags.Ellipsis, maxWidth, measure, true);
    }
  }
  // Like an edit control: a line that would show only in part is not shown.
  if (flags.EditControl && !flags.SingleLine && !flags.CalcRect) {
    // Only whole lines that fit are kept; a zero or negative height removes every line.
    const std::size_t whole = std::size_t(std::max(0, maxHeight) / std::max(1, out.LineHeight));
    if (lines.size() > whole) lines.resize(whole);
  }
  // Each line still wider than maxWidth gets its own cut, and lines that fit are left as they are.
  if (flags.Ellipsis != TEllipsisMode::None)
    for (TWorkLine& l : lines) ApplyEllipsis(l, flags.Ellipsis, maxWidth, measure);

  // Placement.
  out.Height = half(std::int64_t(lines.size()) * out.LineHeight);
  int top = rect.Top;
  // Centering uses the rectangle height, so text taller than the rectangle starts above its top.
  if (flags.VAlign == TVertAlign::Center) top = half(std::int64_t(rect.Top) + (std::int64_t(maxHeight) - out.Height) / 2);
  else if (flags.VAlign == TVertAlign::Bottom) top = half(std::int64_t(rect.Bottom) - out.Height);
  // These zero-width bounds at the top stay when there are no lines; otherwise the union of the
  // line boxes replaces them.
  out.Bounds = TRect{rect.Left, top, rect.Left, top + out.Height};
  bool first = true;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    TLaidOutLine ll;
    ll.Text = U32ToUtf8(lines[i].Text);
    ll.Width = measure.Width(lines[i].Text);
    ll.Y = half(std::int64_t(top) + std::int64_t(i) * out.LineHeight);
    switch (flags.HAlign) {
      case THorzAlign::Left: ll.X = half(rect.Left); break;
      // Example: Left 10, maxWidth 100 and a 60 px line give X 30. A line wider than the rectangle
      // sticks out on both sides.
      case THorzAlign::Center: ll.X = half(std::int64_t(rect.Left) + (std::int64_t(maxWidth) - ll.Width) / 2); break;
      case THorzAlign::Right: ll.X = half(std::int64_t(rect.Right) - ll.Width); break;
    }
    if (lines[i].Underline >= 0 && !flags.HidePrefix) {
      const std::u32string& t = lines[i].Text;
      const auto u = std::size_t(lines[i].Underline);
      // The span is the width of the text before the marked character and through it, so kerning
      // and tabs shift the underline correctly.
      ll.UnderlineFrom = measure.Width(t.substr(0, u));
      ll.UnderlineTo = measure.Width(t.substr(0, u + 1));
      // A prefix on a space or a zero-width character underlines nothing visible.
      if (ll.UnderlineTo <= ll.UnderlineFrom) ll.UnderlineFrom = ll.UnderlineTo = -1;
    }
    out.Width = std::max(out.Width, ll.Width);
    const TRect lr{ll.X, ll.Y, ll.X + ll.Width, ll.Y + out.LineHeight};
    if (first) out.Bounds = lr;
    else UnionRect(out.Bounds, out.Bounds, lr);
    first = false;
    out.Lines.push_back(std::move(ll));
  }
  return out;
}

// The text is laid out, then written back, measured into rect, or drawn. The result is the text
// height; for non-top alignment without CalcRect it runs from rect.Top to the text bottom.
// Example: bottom alignment in a 100 px rect with 32 px of text puts the top at 68 and returns
// 100.
int DrawTextLayout(TBitmap32& dst, const TFontDesc& font, std::string& utf8, TRect& rect, const TTextFlags& flags,
                   TColor32 color) {
  const TTextLayout layout = LayoutText(font, utf8, rect, flags);
  auto clampInt = [](std::int64_t v) { return int(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
  const int result = (flags.VAlign != TVertAlign::Top && !flags.CalcRect)
                         ? clampInt(std::int64_t(layout.Bounds.Top) + layout.Height - rect.Top)
                         : layout.Height;
  // utf8 becomes the shown lines joined by CR LF, after prefix removal, wrapping and ellipsis
  // cuts.
  if (flags.ModifyString && flags.Ellipsis != TEllipsisMode::None) {
    std::string shown;
    for (std::size_t i = 0; i < layout.Lines.size(); ++i) {
      if (i) shown += "\r\n";
      shown += layout.Lines[i].Text;
    }
    utf8 = shown;
  }
  if (flags.CalcRect) {
    // Only Right and Bottom change, set from the widest line and the total height.
    rect.Right = clampInt(std::int64_t(rect.Left) + layout.Width);
    rect.Bottom = clampInt(std::int64_t(rect.Top) + layout.Height);
    return result;
  }
  // An empty bitmap, such as the one MeasureTextLayout passes, only measures.
  if (dst.Empty() || layout.Lines.empty()) return result;
  TFontHandle& h = kxtext::GetFontHandle(font);
  const TLineMeasurer measure(h, flags);
  TRect clip = dst.BoundsRect();
  IntersectRect(clip, clip, dst.ClipRect());
  // Drawing stays inside the bitmap and its clip rectangle, and also inside rect unless NoClip is
  // set.
  if (!flags.NoClip) IntersectRect(clip, clip, rect);
  if (clip.IsEmpty()) return result;
  for (const TLaidOutLine& l : layout.Lines) {
    // Lines wholly outside the clip are skipped before any shaping.
    if (l.Y >= clip.Bottom || l.Y + layout.LineHeight <= clip.Top) continue;
    // With PrefixOnly, only the prefix underline is drawn.
    if (!flags.PrefixOnly) measure.Draw(dst, Utf8ToU32(l.Text), l.X, l.Y, color, clip);
    if (l.UnderlineFrom >= 0)
      kxtext::DrawUnderlineSpan(dst, h, l.X + l.UnderlineFrom, l.X + l.UnderlineTo, l.Y, color, clip);
  }
  return result;
}

// The same path runs with CalcRect forced and on a copy of the text, so only rect changes.
int MeasureTextLayout(const TFontDesc& font, const std::string& utf8, TRect& rect, const TTextFlags& flags) {
  TTextFlags f = flags;
  f.CalcRect = true;
  f.ModifyString = false;
  std::string copy = utf8;
  TBitmap32 none;
  return DrawTextLayout(none, font, copy, rect, f, 0);
}
