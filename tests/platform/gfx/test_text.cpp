// Text: font resolution, metrics, measuring, anti-aliased drawing and the multi-line layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/Bitmap32.h"
#include "gfx/Text.h"

namespace {

// Path of the regular font file the resolution tests expect; those tests call GTEST_SKIP when it
// is absent, so they only check anything on machines where the file exists.
const char* const kWineTahoma = "/usr/share/wine/fonts/tahoma.ttf";

// Builds the font description every test uses; Size is in points, so the default 9 becomes a 12
// pixel em at 96 pixels per inch, which the metrics test checks through FontPixelSize.
TFontDesc Tahoma(int size = 9, bool bold = false, bool italic = false) {
  TFontDesc f;
  f.Name = "Tahoma";
  f.Size = size;
  f.Bold = bold;
  f.Italic = italic;
  return f;
}

// Bounding box of pixels whose alpha differs from zero.
TRect InkRect(const TBitmap32& b) {
  // Starts inverted, with Left and Top at the far edges and Right and Bottom at zero, so the first
  // inked pixel sets all four sides through min and max; Right and Bottom are exclusive, hence x +
  // 1 and y + 1.
  TRect r{b.Width(), b.Height(), 0, 0};
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (AlphaComponent(b.Pixel(x, y))) {
        r.Left = std::min(r.Left, x);
        r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x + 1);
        r.Bottom = std::max(r.Bottom, y + 1);
      }
  // With no ink the rectangle keeps its inverted start, and the plain TRect{} is returned instead
  // so that comparisons against other empty rectangles succeed.
  return r.IsEmpty() ? TRect{} : r;
}

// Clamps r to the bitmap before summing alpha, so a rectangle partly outside counts only its
// inside pixels and one wholly outside gives zero.
long InkSum(const TBitmap32& b, const TRect& r) {
  long s = 0;
  for (int y = std::max(0, r.Top); y < std::min(b.Height(), r.Bottom); ++y)
    for (int x = std::max(0, r.Left); x < std::min(b.Width(), r.Right); ++x) s += AlphaComponent(b.Pixel(x, y));
  return s;
}

// Clear(0) leaves every pixel at zero alpha, so any nonzero alpha after drawing is ink, which is
// what InkRect and InkSum rely on.
TBitmap32 Transparent(int w, int h) {
  TBitmap32 b(w, h);
  b.Clear(0);
  return b;
}

// WordBreak is forced on and the height set to 1000 so the count reflects wrapping at the given
// width only, not lines cut at the bottom edge; flags arrive by value, so the caller's copy is not
// changed.
int CountLines(const TFontDesc& f, const std::string& text, int width, TTextFlags flags = {}) {
  flags.WordBreak = true;
  return int(LayoutText(f, text, TRect{0, 0, width, 1000}, flags).Lines.size());
}

}  // namespace

// A bold request must find its own bold file without synthesis, while italic, which has no file of
// its own, reuses the regular file and is flagged for synthetic slanting.
TEST(Text, TahomaResolvesToTheCompatibleFaces) {
  if (!std::filesystem::exists(kWineTahoma)) GTEST_SKIP() << "no " << kWineTahoma;
  const TFontInfo regular = ResolveFont(Tahoma());
  EXPECT_EQ(regular.Family, "Tahoma");
  EXPECT_EQ(regular.File, kWineTahoma);
  EXPECT_FALSE(regular.SyntheticBold);
  EXPECT_FALSE(regular.SyntheticItalic);
  const TFontInfo bold = ResolveFont(Tahoma(9, true));
  EXPECT_EQ(bold.File, "/usr/share/wine/fonts/tahomabd.ttf");
  EXPECT_FALSE(bold.SyntheticBold);
  // There is no italic Tahoma: the regular face is slanted.
  const TFontInfo italic = ResolveFont(Tahoma(9, false, true));
  EXPECT_EQ(italic.File, kWineTahoma);
  EXPECT_TRUE(italic.SyntheticItalic);
  // Characters Tahoma lacks come from another family.
  const std::string fallback = FallbackFamilyFor(Tahoma(), U'确');
  EXPECT_FALSE(fallback.empty());
  EXPECT_NE(fallback, "Tahoma");
}

TEST(Text, MetricsAreSaneAndScaleWithSize) {
  TFontMetrics prev;
  // Sizes ascend, so on each pass Height must strictly grow and AveCharWidth must not shrink
  // compared with the previous size kept in prev.
  for (int size : {6, 8, 9, 12, 18, 36}) {
    SCOPED_TRACE(size);
    const TFontMetrics m = GetFontMetrics(Tahoma(size));
    // Points to pixels at 96 per inch, rounded: 9 pt gives 9 * 96 / 72 = 12 exactly, 8 pt gives
    // 10.67, which rounds to 11.
    EXPECT_EQ(m.EmPixels, int(std::lround(size * 96.0 / 72.0)));
    EXPECT_EQ(m.Height, m.Ascent + m.Descent);
    // InternalLeading is the part of the cell above the em; for 8 pt that is 13 - 11 = 2, as the
    // classic-cell test expects.
    EXPECT_EQ(m.InternalLeading, m.Height - m.EmPixels);
    EXPECT_GT(m.Ascent, m.Descent);
    EXPECT_GT(m.Descent, 0);
    EXPECT_GE(m.ExternalLeading, 0);
    EXPECT_GT(m.AveCharWidth, 0);
    EXPECT_LT(m.AveCharWidth, m.EmPixels);
    EXPECT_GE(m.MaxCharWidth, m.AveCharWidth);
    EXPECT_GE(m.UnderlineThickness, 1);
    EXPECT_GT(m.StrikeOutPosition, 0);
    EXPECT_LT(m.StrikeOutPosition, m.Ascent);
    EXPECT_GT(m.Height, prev.Height);
    EXPECT_GE(m.AveCharWidth, prev.AveCharWidth);
    // The line height grows in proportion to the em.
    EXPECT_NEAR(double(m.Height) / m.EmPixels, 1.2, 0.25);
    prev = m;
  }
  // Height: negative is the em in pixels, positive the cell height.
  TFontDesc f = Tahoma();
  // A set Height overrides Size: -16 asks for a 16 pixel em, while 20 asks for a 20 pixel cell,
  // allowed one pixel of rounding either way.
  f.Height = -16;
  EXPECT_EQ(GetFontMetrics(f).EmPixels, 16);
  f.Height = 20;
  EXPECT_NEAR(GetFontMetrics(f).Height, 20, 1);
  EXPECT_EQ(FontPixelSize(Tahoma(9)), 12);
}

TEST(Text, ClassicTahomaEightPointCell) {
  if (!std::filesystem::exists(kWineTahoma)) GTEST_SKIP() << "no " << kWineTahoma;
  // The well-known cell of Tahoma 8 at 96 DPI: 13 pixels, 11 above the baseline.
  const TFontMetrics m = GetFontMetrics(Tahoma(8));
  EXPECT_EQ(m.EmPixels, 11);
  EXPECT_EQ(m.Height, 13);
  EXPECT_EQ(m.Ascent, 11);
  EXPECT_EQ(m.InternalLeading, 2);
}

TEST(Text, MeasuringMatchesDrawnInk) {
  for (const char* s : {"Hello World", "Wave AV To", "jump|gyp", "确定 OK"}) {
    SCOPED_TRACE(s);
    const TFontDesc f = Tahoma(12);
    TBitmap32 b = Transparent(300, 60);
    // DrawTextLine returns the advance, which must equal TextExtent's width; the ink drawn at (10,
    // 5) must equal TextInkBounds shifted by the same offset.
    const int adv = DrawTextLine(b, f, 10, 5, s, clBlack32);
    const TTextSize ext = TextExtent(f, s);
    EXPECT_EQ(adv, ext.Width);
    EXPECT_EQ(ext.Height, GetFontMetrics(f).Height);
    const TRect ink = InkRect(b);
    TRect expected = TextInkBounds(f, s);
    OffsetRect(expected, 10, 5);
    EXPECT_EQ(ink, expected);
    // Ink stays inside the cell and within a pixel or two of the advance.
    EXPECT_GE(ink.Left, 10 - 1);
    EXPECT_LE(ink.Right, 10 + ext.Width + 2);
    EXPECT_GE(ink.Top, 5);
    EXPECT_LE(ink.Bottom, 5 + ext.Height + 1);  // the descent is rounded to whole pixels
    // Requiring ink over three quarters of the advance catches glyphs that were measured but never
    // drawn.
    EXPECT_GT(ink.Width(), ext.Width * 3 / 4);
  }
  // Empty text has no advance; blanks advance but leave no ink, so their ink bounds are the empty
  // rectangle.
  EXPECT_EQ(TextWidth(Tahoma(), ""), 0);
  EXPECT_EQ(TextInkBounds(Tahoma(), "   "), TRect{});
  EXPECT_GT(TextWidth(Tahoma(), "   "), 0);
}

TEST(Text, BoldIsWiderAndHeavier) {
  const std::string s = "The quick brown fox";
  EXPECT_GT(TextWidth(Tahoma(9, true), s), TextWidth(Tahoma(9), s));
  TBitmap32 regular = Transparent(300, 30), bold = Transparent(300, 30);
  DrawTextLine(regular, Tahoma(9), 0, 0, s, clBlack32);
  DrawTextLine(bold, Tahoma(9, true), 0, 0, s, clBlack32);
  // Integer arithmetic: bold's total alpha must exceed the regular total by more than a quarter,
  // computed as * 5 / 4.
  EXPECT_GT(InkSum(bold, bold.BoundsRect()), InkSum(regular, regular.BoundsRect()) * 5 / 4);
  // Italic slants: the same text, shifted ink at the top.
  TBitmap32 italic = Transparent(300, 30);
  DrawTextLine(italic, Tahoma(9, false, true), 0, 0, "l", clBlack32);
  // The assignment inside the argument swaps regular for a fresh transparent bitmap, so both sides
  // compare a single drawn l.
  DrawTextLine(regular = Transparent(300, 30), Tahoma(9), 0, 0, "l", clBlack32);
  EXPECT_NE(InkRect(italic), InkRect(regular));
}

TEST(Text, ChineseFallsBackToAFaceThatHasIt) {
  for (const char* s : {"确定", "取消"}) {
    SCOPED_TRACE(s);
    const TFontDesc f = Tahoma(9);
    const int w = TextWidth(f, s);
    const int em = FontPixelSize(f);
    // Each full-width character should be about one em: at 9 pt the em is 12, so w must lie
    // between 22 and 28.
    EXPECT_GE(w, 2 * em - 2);  // two full-width characters
    EXPECT_LE(w, 2 * em + 4);
    TBitmap32 b = Transparent(60, 30);
    DrawTextLine(b, f, 2, 2, s, clBlack32);
    // Both characters have real ink (not the empty or boxed missing glyph).
    const long left = InkSum(b, TRect{2, 0, 2 + w / 2, 30});
    const long right = InkSum(b, TRect{2 + w / 2, 0, 2 + w, 30});
    EXPECT_GT(left, 255 * 12);
    EXPECT_GT(right, 255 * 12);
    // Two code points give three caret positions: before, between and after.
    EXPECT_EQ(TextCaretPositions(f, s).size(), 3u);
  }
}

// Drawing composites source-over with alpha = coverage * colour alpha.
TEST(Text, AlphaOnTransparentTargetIsCoverage) {
  const TFontDesc f = Tahoma(12);
  // White on opaque black makes the red channel of each pixel equal its coverage, giving a
  // reference for the red drawing on a transparent target below.
  TBitmap32 onBlack(120, 30);
  onBlack.Clear(clBlack32);
  DrawTextLine(onBlack, f, 2, 2, "Alpha 确", clWhite32);
  for (int colourAlpha : {255, 128}) {
    SCOPED_TRACE(colourAlpha);
    TBitmap32 clear = Transparent(120, 30);
    const TColor32 red = Color32(255, 0, 0, colourAlpha);
    DrawTextLine(clear, f, 2, 2, "Alpha 确", red);
    int partial = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 120; ++x) {
        const TColor32 c = clear.Pixel(x, y);
        const int coverage = RedComponent(onBlack.Pixel(x, y));  // white on black: grey = coverage
        // Alpha must be coverage times colour alpha over 255, within one: coverage 200 at colour
        // alpha 128 expects about 100.4.
        EXPECT_NEAR(AlphaComponent(c), coverage * colourAlpha / 255.0, 1.0) << x << "," << y;
        if (AlphaComponent(c)) {
          // The mask drops the top byte, so every inked pixel's colour channels must be exactly
          // the pure red value whatever its alpha.
          ASSERT_EQ(c & 0x00FFFFFFu, 0x00FF0000u) << x << "," << y;
        }
        // Counts pixels with coverage strictly between 0 and 255, the anti-aliased edges.
        partial += coverage > 0 && coverage < 255;
      }
    EXPECT_GT(partial, 20);  // anti-aliased edges
  }
  // Over an opaque target the result stays opaque.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 120; ++x) ASSERT_EQ(AlphaComponent(onBlack.Pixel(x, y)), 255);
}

TEST(Text, DrawingIsClipped) {
  const TFontDesc f = Tahoma(12);
  TBitmap32 b = Transparent(100, 30);
  const TRect clip{20, 0, 40, 30};
  // The explicit clip limits ink to columns 20 through 39 although the text starts at x 2.
  DrawTextLine(b, f, 2, 2, "WWWWWWWW", clBlack32, &clip);
  const TRect ink = InkRect(b);
  EXPECT_GE(ink.Left, 20);
  EXPECT_LE(ink.Right, 40);
  EXPECT_FALSE(ink.IsEmpty());
  // The bitmap's own clip rectangle counts too, and drawing far outside is harmless.
  TBitmap32 c = Transparent(100, 30);
  c.SetClipRect(TRect{0, 0, 10, 30});
  DrawTextLine(c, f, 2, 2, "WWWWWWWW", clBlack32);
  EXPECT_LE(InkRect(c).Right, 10);
  // Origins at the ends of the int range must neither put ink inside the clip nor fail; the
  // underlined call adds a line spanning the whole advance from such an origin.
  DrawTextLine(c, f, -100000, 100000, "W", clBlack32);
  DrawTextLine(c, f, 2000000000, -5, "WWW", clBlack32);
  DrawTextLine(c, f, INT_MAX, INT_MIN, "WWW", clBlack32);
  TFontDesc u = f;
  u.Underline = true;
  DrawTextLine(c, u, INT_MIN, INT_MAX, "WWW", clBlack32);
  EXPECT_LE(InkRect(c).Right, 10);
  // Rectangles spanning the whole coordinate range lay out without overflow.
  TTextFlags centred;
  centred.SingleLine = true;
  centred.HAlign = THorzAlign::Center;
  std::string s = "&Wide";
  TRect huge{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  // The rectangle spans the full int range, so centring must compute widths near 2^32 without
  // overflow; the return value is one line height.
  EXPECT_EQ(DrawTextLayout(c, u, s, huge, centred, clBlack32), GetFontMetrics(u).Height);
  // A rectangle touching INT_MAX must measure one line and leave Right at INT_MAX rather than wrap
  // around.
  TRect edge{INT_MAX - 5, 0, INT_MAX, 30};
  EXPECT_EQ(MeasureTextLayout(f, "text", edge, TTextFlags{}), GetFontMetrics(f).Height);
  EXPECT_EQ(edge.Right, INT_MAX);
}

TEST(Text, UnderlineAndStrikeOutSpanTheAdvance) {
  TFontDesc f = Tahoma(12);
  f.Underline = true;
  TBitmap32 b = Transparent(200, 30);
  const int w = DrawTextLine(b, f, 5, 0, "under line", clBlack32);
  const TFontMetrics m = GetFontMetrics(f);
  // Text is drawn at y 0, so the baseline is row Ascent and the underline sits UnderlinePosition
  // below it; every column of the advance must be opaque there and the column just past it clear.
  const int row = m.Ascent + m.UnderlinePosition;
  for (int x = 5; x < 5 + w; ++x) ASSERT_EQ(AlphaComponent(b.Pixel(x, row)), 255) << x;
  EXPECT_EQ(AlphaComponent(b.Pixel(5 + w, row)), 0);
  f.Underline = false;
  f.StrikeOut = true;
  TBitmap32 s = Transparent(200, 30);
  DrawTextLine(s, f, 5, 0, "a   b", clBlack32);
  // The strikeout row lies StrikeOutPosition above the baseline; the sampled column reuses the
  // underline advance w and is expected to fall among the blanks, where only the line can put ink.
  const int srow = m.Ascent - m.StrikeOutPosition;
  EXPECT_EQ(AlphaComponent(s.Pixel(5 + w / 8, srow)), 255);  // through the blanks as well
}

TEST(Text, CaretPositionsFollowCodePoints) {
  const TFontDesc f = Tahoma(10);
  // "Ab确定 é" with é as e + combining acute: one cluster of two code points.
  const std::string decomposed = "Ab\xE7\xA1\xAE\xE5\xAE\x9A e\xCC\x81";
  // Utf8Length counts code points: A, b, two CJK characters, a space, e and the combining accent
  // make 7.
  ASSERT_EQ(Utf8Length(decomposed), 7u);
  const std::vector<int> carets = TextCaretPositions(f, decomposed);
  // One caret before each code point plus one at the end: 7 code points give 8 positions.
  ASSERT_EQ(carets.size(), 8u);
  EXPECT_EQ(carets.front(), 0);
  EXPECT_EQ(carets.back(), TextWidth(f, decomposed));
  for (std::size_t i = 1; i < carets.size(); ++i) EXPECT_GE(carets[i], carets[i - 1]);
  EXPECT_EQ(carets[1], TextWidth(f, "A"));
  EXPECT_EQ(carets[2], TextWidth(f, "Ab"));
  // The two code points of the last cluster share its advance.
  EXPECT_GT(carets[7], carets[5]);
  // The cluster's advance is split evenly between its two code points, with integer division.
  EXPECT_EQ(carets[6] - carets[5], (carets[7] - carets[5]) / 2);
}

TEST(Text, Utf8DecodingCountsCodePointsAndReplacesBadBytes) {
  EXPECT_EQ(Utf8Length("确定"), 2u);
  // Each invalid byte becomes one U+FFFD: the overlong pair gives two, the encoded surrogate
  // three, and the cut-short sequence two.
  EXPECT_EQ(Utf8ToU32("a\xFF" "b"), std::u32string(U"a\uFFFDb"));
  EXPECT_EQ(Utf8ToU32("\xC0\xAF"), std::u32string(U"\uFFFD\uFFFD"));       // overlong
  EXPECT_EQ(Utf8ToU32("\xED\xA0\x80"), std::u32string(U"\uFFFD\uFFFD\uFFFD"));  // surrogate
  EXPECT_EQ(Utf8ToU32("\xE7\xA1"), std::u32string(U"\uFFFD\uFFFD"));       // cut short
  EXPECT_EQ(U32ToUtf8(U"确\U0001F600"), "确\xF0\x9F\x98\x80");
  // Invalid bytes still measure wider than zero, since their replacements get an advance.
  EXPECT_GT(TextWidth(Tahoma(), "\xFF\xFE"), 0);
}

TEST(TextLayout, WordBreakSplitsAtSpaces) {
  const TFontDesc f = Tahoma(9);
  const std::string text = "word word word word word word";
  const struct {
    const char* FitsOnOneLine;
    int Slack;
    int Lines;
  } cases[] = {{"word word word word word word", 1, 1},
               {"word word word", 1, 2},
               {"word word word", 0, 2},  // exactly the width still fits
               {"word word", 1, 3},
               {"word word", -1, 6},
               {"word", 0, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.FitsOnOneLine << " " << c.Slack);
    // Width is that of the fitting prefix plus Slack: zero slack still fits exactly, while -1 on
    // "word word" leaves room for one word only, so six lines.
    const int width = TextWidth(f, c.FitsOnOneLine) + c.Slack;
    EXPECT_EQ(CountLines(f, text, width), c.Lines);
  }
  // One pixel narrower than "alpha beta gamma" forces the break before gamma; the lambda builds
  // the word-break flags inline.
  const TTextLayout l = LayoutText(f, "alpha beta  gamma delta", TRect{0, 0, TextWidth(f, "alpha beta gamma") - 1, 100}, [] {
    TTextFlags fl;
    fl.WordBreak = true;
    return fl;
  }());
  ASSERT_EQ(l.Lines.size(), 2u);
  EXPECT_EQ(l.Lines[0].Text, "alpha beta");  // the break's space belongs to no line
  EXPECT_EQ(l.Lines[1].Text, "gamma delta");
  // Consecutive lines step down by exactly one line height.
  EXPECT_EQ(l.Lines[1].Y - l.Lines[0].Y, GetFontMetrics(f).Height);
}

TEST(TextLayout, LineBreaksLongWordsAndWideCharacters) {
  const TFontDesc f = Tahoma(9);
  // \n, \r\n and \r each end a line; a trailing newline adds no line, a doubled one adds an empty
  // line, and empty text gives none.
  EXPECT_EQ(CountLines(f, "one\ntwo\r\nthree\rfour", 1000), 4);
  EXPECT_EQ(CountLines(f, "one\n\nthree", 1000), 3);
  EXPECT_EQ(CountLines(f, "one\n", 1000), 1);
  EXPECT_EQ(CountLines(f, "", 1000), 0);
  TTextFlags single;
  single.SingleLine = true;
  const TTextLayout sl = LayoutText(f, "one\ntwo", TRect{0, 0, 1000, 100}, single);
  ASSERT_EQ(sl.Lines.size(), 1u);
  // SingleLine drops the newline entirely, joining both words without a space.
  EXPECT_EQ(sl.Lines[0].Text, "onetwo");
  // A word wider than the rectangle overflows, unless edit-control breaking splits it.
  const int narrow = TextWidth(f, "abcd") + 1;
  EXPECT_EQ(CountLines(f, "abcdefghijkl", narrow), 1);
  TTextFlags edit;
  edit.EditControl = true;
  EXPECT_EQ(CountLines(f, "abcdefghijkl", narrow, edit), 3);
  // Chinese breaks between characters, unless told not to.
  EXPECT_EQ(CountLines(f, "确定取消确定", TextWidth(f, "确定") + 1), 3);
  TTextFlags noWide;
  noWide.NoFullWidthCharBreak = true;
  EXPECT_EQ(CountLines(f, "确定取消确定", TextWidth(f, "确定") + 1, noWide), 1);
  // Edit-control layout drops a partly visible last line when drawing, not when measuring.
  const int lh = GetFontMetrics(f).Height;
  TTextFlags ec;
  ec.WordBreak = true;
  ec.EditControl = true;
  // Two and a half line heights tall: EditControl layout keeps only the two whole lines, plain
  // layout three, and measuring still reports 3 * lh.
  const TRect twoAndAHalf{0, 0, TextWidth(f, "word") + 1, 2 * lh + lh / 2};
  EXPECT_EQ(LayoutText(f, "word word word", twoAndAHalf, ec).Lines.size(), 2u);
  ec.EditControl = false;
  EXPECT_EQ(LayoutText(f, "word word word", twoAndAHalf, ec).Lines.size(), 3u);
  ec.EditControl = true;
  TRect measured = twoAndAHalf;
  EXPECT_EQ(MeasureTextLayout(f, "word word word", measured, ec), 3 * lh);
}

TEST(TextLayout, EllipsesShortenToFit) {
  const TFontDesc f = Tahoma(9);
  const std::string longText = "The quick brown fox jumps over the lazy dog";
  const std::string path = "C:\\Program Files\\Vendor\\Application\\settings.ini";
  const int width = 120;
  const struct {
    TEllipsisMode Mode;
    std::string Text;
  } cases[] = {{TEllipsisMode::End, longText}, {TEllipsisMode::Word, longText}, {TEllipsisMode::Path, path}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Mode));
    TTextFlags fl;
    fl.SingleLine = true;
    fl.Ellipsis = c.Mode;
    fl.ModifyString = true;
    // Each mode must shorten the single line to between 60 and 120 pixels and include "..."; Path
    // keeps the drive and file name, End and Word keep a prefix of the original followed by "...".
    const TTextLayout l = LayoutText(f, c.Text, TRect{0, 0, width, 20}, fl);
    ASSERT_EQ(l.Lines.size(), 1u);
    const std::string shown = l.Lines[0].Text;
    EXPECT_LE(l.Lines[0].Width, width);
    EXPECT_GT(l.Lines[0].Width, width / 2);
    EXPECT_NE(shown.find("..."), std::string::npos) << shown;
    if (c.Mode == TEllipsisMode::Path) {
      EXPECT_NE(shown.find("\\settings.ini"), std::string::npos) << shown;
      EXPECT_EQ(shown.compare(0, 3, "C:\\"), 0) << shown;
    } else {
      ASSERT_GE(shown.size(), 3u);
      EXPECT_EQ(shown.substr(shown.size() - 3), "...");
      const std::string kept = shown.substr(0, shown.size() - 3);
      EXPECT_EQ(c.Text.compare(0, kept.size(), kept), 0) << shown;
      if (c.Mode == TEllipsisMode::Word) {
        // For Word the cut lands just before a space in the original text.
        EXPECT_EQ(c.Text[kept.size()], ' ') << shown;  // cut at the end of a word
      }
    }
    // The shown text comes back through the text argument.
    std::string arg = c.Text;
    TRect r{0, 0, width, 20};
    TBitmap32 b = Transparent(200, 20);
    // With ModifyString the shown text is written back into arg.
    DrawTextLayout(b, f, arg, r, fl, clBlack32);
    EXPECT_EQ(arg, shown);
    // Text that fits is left alone.
    const TTextLayout fits = LayoutText(f, "short", TRect{0, 0, width, 20}, fl);
    EXPECT_EQ(fits.Lines[0].Text, "short");
  }
}

TEST(TextLayout, WrappedTextTallerThanTheRectangleEndsInAnEllipsis) {
  const TFontDesc f = Tahoma(9);
  const int lh = GetFontMetrics(f).Height;
  const std::string text = "word word word word word word";
  const int width = TextWidth(f, "word word") + 1;
  for (TEllipsisMode mode : {TEllipsisMode::End, TEllipsisMode::Word}) {
    SCOPED_TRACE(int(mode));
    TTextFlags fl;
    fl.WordBreak = true;
    fl.Ellipsis = mode;
    // The rectangle holds two whole lines, so the second line carries the ellipsis while measuring
    // still counts all three.
    const TTextLayout l = LayoutText(f, text, TRect{0, 0, width, 2 * lh + lh / 2}, fl);
    ASSERT_EQ(l.Lines.size(), 2u);
    EXPECT_EQ(l.Lines[0].Text, "word word");
    const std::string last = l.Lines[1].Text;
    ASSERT_GE(last.size(), 3u);
    EXPECT_EQ(last.substr(last.size() - 3), "...");
    EXPECT_LE(l.Lines[1].Width, width);
    // Measuring is not cut: it reports the whole text.
    TRect r{0, 0, width, 2 * lh};
    EXPECT_EQ(MeasureTextLayout(f, text, r, fl), 3 * lh);
  }
}

TEST(TextLayout, AlignmentPlacesLines) {
  const TFontDesc f = Tahoma(10);
  const TRect r{10, 20, 210, 80};
  TTextFlags fl;
  fl.SingleLine = true;
  fl.HAlign = THorzAlign::Center;
  fl.VAlign = TVertAlign::Center;
  TTextLayout l = LayoutText(f, "Centre", r, fl);
  ASSERT_EQ(l.Lines.size(), 1u);
  // Centred gaps may differ by one pixel when the leftover width is odd; the vertical check
  // applies the same rule with the line height.
  const int leftGap = l.Lines[0].X - r.Left, rightGap = r.Right - (l.Lines[0].X + l.Lines[0].Width);
  EXPECT_LE(std::abs(leftGap - rightGap), 1);
  const int lh = GetFontMetrics(f).Height;
  EXPECT_LE(std::abs((l.Lines[0].Y - r.Top) - (r.Bottom - l.Lines[0].Y - lh)), 1);
  // Drawn ink is centred too (within the side bearings).
  TBitmap32 b = Transparent(220, 100);
  std::string s = "Centre";
  TRect rr = r;
  DrawTextLayout(b, f, s, rr, fl, clBlack32);
  const TRect ink = InkRect(b);
  // Three pixels allow for the glyphs' side bearings.
  EXPECT_LE(std::abs((ink.Left - r.Left) - (r.Right - ink.Right)), 3);

  fl.HAlign = THorzAlign::Right;
  fl.VAlign = TVertAlign::Bottom;
  l = LayoutText(f, "Right", r, fl);
  // Right and bottom alignment are exact: line end at r.Right, line bottom at r.Bottom.
  EXPECT_EQ(l.Lines[0].X + l.Lines[0].Width, r.Right);
  EXPECT_EQ(l.Lines[0].Y + lh, r.Bottom);
  // Return value: the bottom of the text measured from the rectangle's top.
  rr = r;
  s = "Right";
  // With bottom alignment the text ends at r.Bottom, so the returned bottom equals r.Height(), 60.
  EXPECT_EQ(DrawTextLayout(b, f, s, rr, fl, clBlack32), r.Height());
}

TEST(TextLayout, PrefixesAndTabs) {
  const TFontDesc f = Tahoma(10);
  const TRect r{0, 0, 300, 40};
  // A single & marks the next character and disappears, && leaves one &; UnderlineFrom and
  // UnderlineTo are pixel offsets of the marked character, here 0 to the width of F.
  TTextLayout l = LayoutText(f, "&File && more", r, TTextFlags{});
  ASSERT_EQ(l.Lines.size(), 1u);
  EXPECT_EQ(l.Lines[0].Text, "File & more");
  EXPECT_EQ(l.Lines[0].UnderlineFrom, 0);
  EXPECT_EQ(l.Lines[0].UnderlineTo, TextWidth(f, "F"));
  TTextFlags noPrefix;
  noPrefix.NoPrefix = true;
  EXPECT_EQ(LayoutText(f, "&File", r, noPrefix).Lines[0].Text, "&File");
  TTextFlags hide;
  hide.HidePrefix = true;
  // HidePrefix strips the & like the default but marks nothing, so UnderlineFrom is -1.
  l = LayoutText(f, "&File", r, hide);
  EXPECT_EQ(l.Lines[0].Text, "File");
  EXPECT_EQ(l.Lines[0].UnderlineFrom, -1);
  // The underline is drawn under the prefixed character only.
  TBitmap32 b = Transparent(300, 40);
  std::string s = "Fi&le";
  TRect rr = r;
  DrawTextLayout(b, f, s, rr, TTextFlags{}, clBlack32);
  const TFontMetrics m = GetFontMetrics(f);
  const int row = m.Ascent + m.UnderlinePosition;
  // In "Fi&le" the l spans the widths of "Fi" to "Fil"; its midpoint on the underline row must be
  // opaque and a point two pixels left of it clear.
  const int from = TextWidth(f, "Fi"), to = TextWidth(f, "Fil");
  EXPECT_EQ(AlphaComponent(b.Pixel((from + to) / 2, row)), 255);
  EXPECT_EQ(AlphaComponent(b.Pixel(from - 2, row)), 0);

  TTextFlags tabs;
  tabs.ExpandTabs = true;
  // Default tab stops fall every 8 average character widths: "a\tb" puts b at the first stop,
  // "\t\tb" at the second, and TabChars 4 halves the spacing.
  const int tabPx = 8 * m.AveCharWidth;
  EXPECT_EQ(LayoutText(f, "a\tb", r, tabs).Lines[0].Width, tabPx + TextWidth(f, "b"));
  EXPECT_EQ(LayoutText(f, "\t\tb", r, tabs).Lines[0].Width, 2 * tabPx + TextWidth(f, "b"));
  tabs.TabChars = 4;
  EXPECT_EQ(LayoutText(f, "a\tb", r, tabs).Lines[0].Width, 4 * m.AveCharWidth + TextWidth(f, "b"));
}

TEST(TextLayout, CalcRectMeasuresWithoutDrawing) {
  const TFontDesc f = Tahoma(9);
  const int lh = GetFontMetrics(f).Height;
  TTextFlags fl;
  fl.WordBreak = true;
  TRect r{5, 7, 5 + TextWidth(f, "alpha beta") + 1, 7};
  // Measuring rewrites r: Top stays, Bottom becomes Top plus the height and Right narrows to Left
  // plus the widest line.
  const int h = MeasureTextLayout(f, "alpha beta gamma", r, fl);
  EXPECT_EQ(h, 2 * lh);
  EXPECT_EQ(r.Top, 7);
  EXPECT_EQ(r.Bottom, 7 + 2 * lh);
  EXPECT_EQ(r.Right, 5 + TextWidth(f, "alpha beta"));  // narrowed to the widest line
  // A zero-width rectangle without WordBreak still measures one line and widens Right to fit it.
  TRect one{0, 0, 0, 0};
  EXPECT_EQ(MeasureTextLayout(f, "one line", one, TTextFlags{}), lh);
  EXPECT_EQ(one.Right, TextWidth(f, "one line"));
  TTextFlags calc;
  calc.CalcRect = true;
  TBitmap32 b = Transparent(100, 30);
  std::string s = "nothing drawn";
  TRect br{0, 0, 100, 30};
  // With CalcRect the drawing call only measures, so no ink appears.
  DrawTextLayout(b, f, s, br, calc, clBlack32);
  EXPECT_EQ(InkRect(b), TRect{});
  TRect empty{0, 0, 50, 50};
  EXPECT_EQ(MeasureTextLayout(f, "", empty, fl), 0);
}

TEST(TextLayout, ClipsToTheRectangleUnlessNoClip) {
  const TFontDesc f = Tahoma(12);
  std::string s = "WWWWWWWWWWWW";
  TBitmap32 b = Transparent(200, 40);
  TRect r{10, 5, 40, 30};
  // By default ink is clipped to the layout rectangle; NoClip lets it pass r.Right.
  DrawTextLayout(b, f, s, r, TTextFlags{}, clBlack32);
  EXPECT_LE(InkRect(b).Right, 40);
  TTextFlags noClip;
  noClip.NoClip = true;
  TBitmap32 c = Transparent(200, 40);
  r = TRect{10, 5, 40, 30};
  DrawTextLayout(c, f, s, r, noClip, clBlack32);
  EXPECT_GT(InkRect(c).Right, 40);
}

TEST(TextLayout, FlagsFromClassicBits) {
  const struct {
    std::uint32_t Bits;
    THorzAlign H;
    TVertAlign V;
    bool SingleLine, WordBreak, NoPrefix, CalcRect;
    TEllipsisMode Ellipsis;
  } cases[] = {
      {0x0, THorzAlign::Left, TVertAlign::Top, false, false, false, false, TEllipsisMode::None},
      {0x1 | 0x4 | 0x20, THorzAlign::Center, TVertAlign::Center, true, false, false, false, TEllipsisMode::None},
      {0x2 | 0x8 | 0x20, THorzAlign::Right, TVertAlign::Bottom, true, false, false, false, TEllipsisMode::None},
      {0x4 | 0x10, THorzAlign::Left, TVertAlign::Top, false, true, false, false, TEllipsisMode::None},  // vcentre needs single line
      {0x800 | 0x400 | 0x8000, THorzAlign::Left, TVertAlign::Top, false, false, true, true, TEllipsisMode::End},
      {0x4000, THorzAlign::Left, TVertAlign::Top, false, false, false, false, TEllipsisMode::Path},
      {0x40000, THorzAlign::Left, TVertAlign::Top, false, false, false, false, TEllipsisMode::Word},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bits);
    // Each row pairs a bit combination with the fields TextFlagsFromDT must set; bits absent from
    // a row leave the defaults.
    const TTextFlags f = TextFlagsFromDT(c.Bits);
    EXPECT_EQ(f.HAlign, c.H);
    EXPECT_EQ(f.VAlign, c.V);
    EXPECT_EQ(f.SingleLine, c.SingleLine);
    EXPECT_EQ(f.WordBreak, c.WordBreak);
    EXPECT_EQ(f.NoPrefix, c.NoPrefix);
    EXPECT_EQ(f.CalcRect, c.CalcRect);
    EXPECT_EQ(f.Ellipsis, c.Ellipsis);
  }
  // DT_TABSTOP carries the tab width in the second byte.
  EXPECT_TRUE(TextFlagsFromDT(0x80000).NoFullWidthCharBreak);
  EXPECT_TRUE(TextFlagsFromDT(0x2000).EditControl);
  // 4 << 8 places the tab width in bits 8 to 15, read back as TabChars 4.
  const TTextFlags t = TextFlagsFromDT(0x40 | 0x80 | (4 << 8));
  EXPECT_TRUE(t.ExpandTabs);
  EXPECT_EQ(t.TabChars, 4);
}

TEST(Text, CachedAndFreshRenderingsAgree) {
  const TFontDesc f = Tahoma(11, true);
  TBitmap32 a = Transparent(150, 30), b = Transparent(150, 30);
  DrawTextLine(a, f, 3, 3, "Cache 确定", clBlack32);
  // Clearing the cache between two identical draws shows that rebuilt faces render pixel for pixel
  // like cached ones.
  ClearFontCache();
  DrawTextLine(b, f, 3, 3, "Cache 确定", clBlack32);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 150; ++x) ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y));
}

TEST(Text, ManyFontSizesKeepWorkingPastTheCacheBounds) {
  // More sizes than the face cache holds: evicted entries are rebuilt transparently.
  TBitmap32 first = Transparent(120, 30);
  DrawTextLine(first, Tahoma(10), 2, 2, "Evict 确定", clBlack32);
  // Requests pixel sizes 5 to 299 through FontPixelSize, with -h giving an em of h; the redraw
  // below must still match the first drawing exactly.
  for (int h = 5; h < 300; ++h) {
    TFontDesc f = Tahoma();
    f.Height = -h;
    ASSERT_EQ(FontPixelSize(f), h);
  }
  TBitmap32 again = Transparent(120, 30);
  DrawTextLine(again, Tahoma(10), 2, 2, "Evict 确定", clBlack32);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 120; ++x) ASSERT_EQ(first.Pixel(x, y), again.Pixel(x, y));
}

TEST(Text, UnknownFamilyStillDraws) {
  TFontDesc f;
  f.Name = "No Such Family Anywhere";
  f.Size = 10;
  // An unknown family still resolves to some font file and measures text wider than zero.
  EXPECT_FALSE(ResolveFont(f).File.empty());
  EXPECT_GT(TextWidth(f, "text"), 0);
}
