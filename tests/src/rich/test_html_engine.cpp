// The markup engine of the HTML label: text preparation, the run list it lays out (text, place,
// size, style, colour) for each tag and their nesting, unterminated and unmatched tags, link hit
// tests at the link's edges, the measured extent, the bounds on font, rule and extent sizes, and
// what it draws. A monospaced font gives every character the same advance, so positions follow
// from character counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/Bitmap32.h"
#include "uKxSkinHtmlLabel.h"
#include "vcl/Canvas.h"

namespace {

constexpr int kSize = 12;
const char* const kMono = "DejaVu Sans Mono";

struct Metric {
  int Advance;  // one character
  int Height;   // text-metric height
};

// The advance and line height of the mono font at a size, measured on a canvas of its own.
Metric MonoMetric(int size) {
  TCanvas c;
  c.Font()->SetName(kMono);
  c.Font()->SetSize(size);
  return {c.TextWidth("M"), CanvasMaxTextHeight(&c)};
}

class HtmlEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Canvas.Font()->SetName(kMono);
    Canvas.Font()->SetSize(kSize);
    Canvas.Font()->SetColor(clBlack);
    Canvas.Brush()->SetStyle(bsClear);
    M = MonoMetric(kSize);
    ASSERT_GT(M.Advance, 0);
    ASSERT_EQ(MonoMetric(kSize).Advance * 4, Canvas.TextWidth("iWmW"));  // really monospaced
  }
  struct Result {
    std::vector<TKxHtmlRun> Runs;
    int Width = 0, Height = 0;
    bool Hit = false;
    std::string Link;
  };
  Result Lay(const std::string& text, TKxSkinHTMLCalcType mode = htmlCalcWidth, TOwnerDrawState state = {},
             int mx = 0, int my = 0, double ratio = DefaultSuperSubScriptRatio) {
    Result r;
    HTMLDrawTextEx(&Canvas, R, state, text, r.Width, r.Height, mode, mx, my, r.Hit, r.Link, ratio, clRed,
                   [&](const TKxHtmlRun& run) { r.Runs.push_back(run); });
    return r;
  }
  TBitmap32 Target{200, 120};
  TCanvas Canvas{&Target};
  TRect R = Rect(0, 0, 200, 120);
  Metric M{};
};

TEST(HtmlHelpers, PrepareText) {
  struct Case {
    const char* In;
    const char* Out;
  };
  const Case cases[] = {
      {"a&amp;b", "a&b"},
      {"&QUOT;q&quot;", "\"q\""},
      {"&REG;&copy;&Trade;&euro;", "\xC2\xAE\xC2\xA9\xE2\x84\xA2\xE2\x82\xAC"},
      {"a&nbsp;b", "a b"},
      {"a\r\nb", "ab"},               // caption line breaks do nothing
      {"a\rb\nc", "a\rb\nc"},          // only pairs go
      {"a<br>b<BR>c", "a\r\nb\r\nc"},  // <BR> in any case is the break
      {"a<hr>b", "a<HR>\r\nb"},
      {"<HR SIZE=2>", "<HR SIZE=2>"},  // only the bare tag is followed by a break
      {"x&lt;b&gt;y", "x&lt;b&gt;y"},  // left for the runs
      {"&amp;lt;", "&lt;"},
  };
  for (const Case& c : cases) EXPECT_EQ(HTMLPrepareText(c.In), c.Out) << c.In;
}

TEST(HtmlHelpers, TagSplitting) {
  std::string s = "ab<b>c";
  EXPECT_EQ(HTMLBeforeTag(s, false), "ab");
  EXPECT_EQ(s, "ab<b>c");
  EXPECT_EQ(HTMLBeforeTag(s, true), "ab");
  EXPECT_EQ(s, "<b>c");
  EXPECT_EQ(HTMLDeleteTag(s), "c");
  EXPECT_EQ(HTMLDeleteTag("c<b>"), "c<b>");
  std::string plain = "no tags";
  EXPECT_EQ(HTMLBeforeTag(plain, true), "no tags");
  EXPECT_EQ(plain, "");
  EXPECT_EQ(GetChar("sub", 2, true), 'B');
  EXPECT_EQ(GetChar("sub", 2, false), 'b');
  EXPECT_EQ(GetChar("sub", 3, true), ' ');
}

TEST_F(HtmlEngineTest, RunsOfTagsAndTheirNesting) {
  const int A = M.Advance, H = M.Height;
  const TFontStyles none{}, b{fsBold}, i{fsItalic}, u{fsUnderline}, s{fsStrikeOut};
  struct Want {
    std::string Text;
    int X, Top, Size;
    TFontStyles Style;
    TColor Color;
  };
  struct Case {
    std::string Markup;
    std::vector<Want> Runs;
  };
  const Case cases[] = {
      {"ab<B>cd</B>ef", {{"ab", 0, 0, kSize, none, clBlack}, {"cd", 2 * A, 0, kSize, b, clBlack},
                         {"ef", 4 * A, 0, kSize, none, clBlack}}},
      {"<i><u>a</i>b</u>c", {{"a", 0, 0, kSize, i + u, clBlack}, {"b", A, 0, kSize, u, clBlack},
                             {"c", 2 * A, 0, kSize, none, clBlack}}},
      {"<S>a</S><STRIKE>b</STRIKE>c", {{"a", 0, 0, kSize, s, clBlack}, {"b", A, 0, kSize, s, clBlack},
                                       {"c", 2 * A, 0, kSize, none, clBlack}}},
      {"a<BR>b", {{"a", 0, 0, kSize, none, clBlack}, {"b", 0, H, kSize, none, clBlack}}},
      {"a\r\nb", {{"ab", 0, 0, kSize, none, clBlack}}},
      {"x&lt;b&gt;y", {{"x<b>y", 0, 0, kSize, none, clBlack}}},
      {"&REG;", {{"\xC2\xAE", 0, 0, kSize, none, clBlack}}},
      // Unterminated tags are empty tags: their text shows, and they change nothing.
      {"a<b", {{"a", 0, 0, kSize, none, clBlack}, {"b", A, 0, kSize, none, clBlack}}},
      {"<B>a<i", {{"a", 0, 0, kSize, b, clBlack}, {"i", A, 0, kSize, b, clBlack}}},
      // Unknown tags and <AL...> do nothing.
      {"<X>a<ALIGN>b", {{"a", 0, 0, kSize, none, clBlack}, {"b", A, 0, kSize, none, clBlack}}},
      // Colours: names, VCL numbers, '#' read as '$' (so #0000FF is red), a bad value keeps the colour.
      {"<FONT COLOR=#0000FF>x</FONT>y", {{"x", 0, 0, kSize, none, clRed}, {"y", A, 0, kSize, none, clBlack}}},
      {"<font color=\"clGreen\">x", {{"x", 0, 0, kSize, none, clGreen}}},
      {"<FONT COLOR='$00FF0000'>x", {{"x", 0, 0, kSize, none, clBlue}}},
      {"<FONT COLOR=255>x", {{"x", 0, 0, kSize, none, clRed}}},
      {"<FONT COLOR=nocolour>x", {{"x", 0, 0, kSize, none, clBlack}}},
      // Sizes: n x size div 2; the closing tag returns to the size of the call's start.
      {"<FONT SIZE=4>big</FONT>x", {{"big", 0, 0, 2 * kSize, none, clBlack},
                                    {"x", 3 * MonoMetric(2 * kSize).Advance, 0, kSize, none, clBlack}}},
      {"<FONT SIZE=1>a", {{"a", 0, 0, kSize / 2, none, clBlack}}},
      {"<FONT SIZE=x>a", {{"a", 0, 0, kSize, none, clBlack}}},  // a bad SIZE is the default 2
      {"<FONT SIZE=4><FONT SIZE=4>a</FONT>b</FONT>",
       {{"a", 0, 0, 4 * kSize, none, clBlack}, {"b", MonoMetric(4 * kSize).Advance, 0, kSize, none, clBlack}}},
      // Links are blue and end with the font of their start.
      {"<A HREF='page1'><B>go</B></A>x", {{"go", 0, 0, kSize, b, clBlue}, {"x", 2 * A, 0, kSize, none, clBlack}}},
      {"<A>x</A>", {{"x", 0, 0, kSize, none, clBlack}}},  // no HREF, no link
      // Superscript stays on the line, subscript goes to the bottom of the rectangle.
      {"x<SUP>2</SUP>y", {{"x", 0, 0, kSize, none, clBlack}, {"2", A, 0, 8, none, clBlack},
                          {"y", A + MonoMetric(8).Advance, 0, kSize, none, clBlack}}},
      {"H<SUB>2</SUB>O", {{"H", 0, 0, kSize, none, clBlack}, {"2", A, 120 - MonoMetric(8).Height - 1, 8, none, clBlack},
                          {"O", A + MonoMetric(8).Advance, 0, kSize, none, clBlack}}},
      {"<FONT ALIGN=BOTTOM>a", {{"a", 0, 120 - MonoMetric(8).Height - 1, 8, none, clBlack}}},
  };
  for (const Case& c : cases) {
    const Result r = Lay(c.Markup);
    ASSERT_EQ(r.Runs.size(), c.Runs.size()) << c.Markup;
    for (std::size_t k = 0; k < c.Runs.size(); ++k) {
      const TKxHtmlRun& got = r.Runs[k];
      const Want& want = c.Runs[k];
      EXPECT_EQ(got.Text, want.Text) << c.Markup << " run " << k;
      EXPECT_EQ(got.X, want.X) << c.Markup << " run " << k;
      EXPECT_EQ(got.Top, want.Top) << c.Markup << " run " << k;
      EXPECT_EQ(got.Size, want.Size) << c.Markup << " run " << k;
      EXPECT_EQ(got.Style, want.Style) << c.Markup << " run " << k;
      EXPECT_EQ(got.Color, want.Color) << c.Markup << " run " << k;
    }
  }
}

TEST_F(HtmlEngineTest, ColourMarkupIsOffWhenSelectedOrDisabled) {
  for (TOwnerDrawStateFlag f : {odSelected, odDisabled}) {
    const Result r = Lay("<FONT COLOR=clRed SIZE=4>a</FONT><A HREF=x>b</A>", htmlCalcWidth, TOwnerDrawState{f});
    ASSERT_EQ(r.Runs.size(), 2u);
    EXPECT_EQ(r.Runs[0].Color, clBlack);
    EXPECT_EQ(r.Runs[0].Size, kSize);  // the whole FONT tag is ignored
    EXPECT_EQ(r.Runs[1].Color, clBlack);
    EXPECT_EQ(r.Runs[1].Link, "x");  // still a link
  }
}

TEST_F(HtmlEngineTest, AttributeValues) {
  struct Case {
    const char* Markup;
    const char* Link;
  };
  const Case cases[] = {
      {"<A HREF=\"Page One\">x</A>", "Page One"},  // keeps case and blanks inside quotes
      {"<A href='p2'>x</A>", "p2"},
      {"<A HREF = p3 target>x</A>", "p3"},
      {"<A HREF=p4 TITLE=\"t\">x</A>", "t"},  // a quoted value later in the tag wins
      {"<A HREF=\"open>x", "open"},            // the tag ends at its first '>'
  };
  for (const Case& c : cases) {
    const Result r = Lay(c.Markup);
    ASSERT_FALSE(r.Runs.empty()) << c.Markup;
    EXPECT_EQ(r.Runs[0].Link, c.Link) << c.Markup;
  }
}

// A closing tag without its opening one returns to the state the call started with.
TEST_F(HtmlEngineTest, UnmatchedClosingTagsRestoreTheStartingState) {
  Canvas.Font()->SetColor(clGreen);
  Canvas.Font()->SetSize(10);
  Canvas.Font()->SetStyle(TFontStyles{fsItalic});
  for (const char* markup : {"a</FONT>b", "a</A>b", "<FONT SIZE=4 COLOR=clRed>a</A>b"}) {
    const Result r = Lay(markup);
    ASSERT_EQ(r.Runs.size(), 2u) << markup;
    EXPECT_EQ(r.Runs[1].Color, clGreen) << markup;
    EXPECT_EQ(r.Runs[1].Size, 10) << markup;
    EXPECT_EQ(r.Runs[1].Style, TFontStyles{fsItalic}) << markup;
  }
}

TEST_F(HtmlEngineTest, CanvasStateIsRestored) {
  Canvas.Font()->SetColor(clGreen);
  Canvas.Brush()->SetColor(clYellow);
  Canvas.Brush()->SetStyle(bsSolid);
  Canvas.Pen()->SetColor(clNavy);
  Canvas.Pen()->SetWidth(3);
  for (TKxSkinHTMLCalcType mode : {htmlShow, htmlCalcWidth, htmlCalcHeight, htmlHyperLink}) {
    Lay("<B><I><FONT SIZE=4 COLOR=clRed>x</FONT><FONT SIZE=6><A HREF=a>y<HR SIZE=9>z<SUB>w", mode,
        TOwnerDrawState{odDisabled});
    Lay("<B><I><FONT SIZE=4 COLOR=clRed>x</FONT><FONT SIZE=6><A HREF=a>y<HR SIZE=9>z<SUB>w", mode);
    EXPECT_EQ(Canvas.Font()->Style(), TFontStyles{});
    EXPECT_EQ(Canvas.Font()->Size(), kSize);
    EXPECT_EQ(Canvas.Font()->Color(), clGreen);
    EXPECT_EQ(Canvas.Brush()->Color(), clYellow);
    EXPECT_EQ(Canvas.Brush()->Style(), bsSolid);
    EXPECT_EQ(Canvas.Pen()->Color(), clNavy);
    EXPECT_EQ(Canvas.Pen()->Width(), 3);
  }
}

TEST_F(HtmlEngineTest, Extent) {
  const int A = M.Advance, H = M.Height;
  struct Case {
    const char* Markup;
    int Width, Height;
  };
  const Case cases[] = {
      {"abc<BR>abcdef", 6 * A, 2 * H},
      {"abcdef<BR>abc", 6 * A, 2 * H},
      {"", 0, H},
      {"<BR><BR>", 0, 3 * H},
      // A bare rule: its own 1 + 1 pixels, then the line break after it.
      {"a<HR>b", A, 2 + 2 * H},
      // A rule with attributes breaks the line when text follows it.
      {"a<HR SIZE=5>b", A, 6 + 2 * H},
      {"a<HR SIZE=5>", A, 6 + H},
  };
  for (const Case& c : cases) {
    const Result r = Lay(c.Markup);
    EXPECT_EQ(r.Width, c.Width) << c.Markup;
    EXPECT_EQ(r.Height, c.Height) << c.Markup;
  }
  EXPECT_EQ(HTMLTextWidth(&Canvas, R, {}, "abc<BR>abcdef"), 6 * A);
  EXPECT_EQ(HTMLTextHeight(&Canvas, "abc<BR>abcdef"), 2 * H + 1);
  EXPECT_EQ(ItemHTHeight(&Canvas, ""), H + 1);
  // The run after a rule with text following starts on the next line.
  const Result r = Lay("a<HR SIZE=5>b");
  ASSERT_EQ(r.Runs.size(), 2u);
  EXPECT_EQ(r.Runs[1].X, 0);
  EXPECT_EQ(r.Runs[1].Top, 6 + H);
}

// Link hits: the run's rectangle [left, left + width] x [top, top + height], both ends included;
// (0, 0) means no mouse.
TEST_F(HtmlEngineTest, LinkHitsAtTheLinkEdges) {
  const int A = M.Advance, H = M.Height;
  R = Rect(10, 5, 200, 120);
  const std::string markup = "ab<A HREF='first'>link</A>c<A HREF=second>two</A>";
  const int left = 10 + 2 * A, right = left + 4 * A, top = 5, bottom = 5 + H, midX = left + A, midY = 5 + H / 2;
  struct Case {
    int X, Y;
    const char* Link;  // nullptr: no hit
  };
  const Case cases[] = {
      {left - 1, midY, nullptr}, {left, midY, "first"},   {right, midY, "first"},
      {right + 1, midY, nullptr}, {midX, top - 1, nullptr}, {midX, top, "first"},
      {midX, bottom, "first"},    {midX, bottom + 1, nullptr},
      {right + A + 1, midY, "second"},  // the second link starts after "c"
      {right + A + 3 * A + 1, midY, nullptr},
  };
  for (const Case& c : cases) {
    const Result r = Lay(markup, htmlHyperLink, {}, c.X, c.Y);
    EXPECT_EQ(r.Hit, c.Link != nullptr) << c.X << "," << c.Y;
    EXPECT_EQ(r.Link, c.Link ? c.Link : "") << c.X << "," << c.Y;
    std::string name;
    EXPECT_EQ(IsHyperLink(&Canvas, R, markup, clRed, name, c.X, c.Y), c.Link != nullptr) << c.X << "," << c.Y;
  }
  // The hovered link's runs turn the hot colour; the text after the link does not.
  const Result hot = Lay("<A HREF=x>ab<B>cd</B></A>e", htmlShow, {}, 10 + A / 2, midY);
  ASSERT_EQ(hot.Runs.size(), 3u);
  EXPECT_EQ(hot.Runs[0].Color, clRed);
  EXPECT_EQ(hot.Runs[1].Color, clRed);
  EXPECT_EQ(hot.Runs[2].Color, clBlack);
  // Text outside links never hits.
  EXPECT_FALSE(Lay("plain text", htmlHyperLink, {}, 12, midY).Hit);
}

TEST_F(HtmlEngineTest, NoMouseAtTheOrigin) {
  const Result none = Lay("<A HREF=x>link</A>", htmlHyperLink, {}, 0, 0);
  EXPECT_FALSE(none.Hit);
  EXPECT_TRUE(Lay("<A HREF=x>link</A>", htmlHyperLink, {}, 0, 1).Hit);
  EXPECT_TRUE(Lay("<A HREF=x>link</A>", htmlHyperLink, {}, 1, 0).Hit);
}

// Markup cannot ask for an unbounded font, rule or extent.
TEST_F(HtmlEngineTest, SizesAreBounded) {
  struct Case {
    std::string Markup;
    int Size;
  };
  static_assert(KxHtmlMaxFontSize == 144);
  const Case fonts[] = {
      {"<FONT SIZE=24>x", 144},          // 24 x 12 / 2 = 144: the largest size
      {"<FONT SIZE=25>x", 144},          // 150 is cut to it
      {"<FONT SIZE=2147483647>x", 144},
      {"<FONT SIZE=4294967298>x", 144},  // beyond 32 bits
      {"<FONT SIZE=99999999999999999999999>x", kSize},  // not a number: the default
      {"<FONT SIZE=0>x", 1},
      {"<FONT SIZE=-4>x", 1},
      {"<FONT SIZE=4><FONT SIZE=4><FONT SIZE=4><FONT SIZE=4>x", 144},
  };
  for (const Case& c : fonts) {
    const Result r = Lay(c.Markup);
    ASSERT_EQ(r.Runs.size(), 1u) << c.Markup;
    EXPECT_EQ(r.Runs[0].Size, c.Size) << c.Markup;
  }
  // Raised and lowered text at an absurd ratio stays inside the bounds too.
  EXPECT_EQ(Lay("<SUP>x", htmlCalcWidth, {}, 0, 0, 1e12).Runs.at(0).Size, 144);
  EXPECT_EQ(Lay("<SUP>x", htmlCalcWidth, {}, 0, 0, 0.0).Runs.at(0).Size, 1);

  const int H = M.Height;
  static_assert(KxHtmlMaxRuleSize == 100);
  struct Rule {
    const char* Markup;
    int Height;
  };
  const Rule rules[] = {
      {"<HR SIZE=100>", 101 + H},  // the thickest rule
      {"<HR SIZE=101>", 101 + H},
      {"<HR SIZE=2147483647>", 101 + H},
      {"<HR SIZE=0>", 2 + H},
      {"<HR SIZE=-7>", 2 + H},
      {"<HR SIZE=wide>", 2 + H},  // a bad SIZE is the default 1
  };
  for (const Rule& c : rules) EXPECT_EQ(Lay(c.Markup).Height, c.Height) << c.Markup;

  // The extent is capped: a tall pile of rules and a long line of the largest font.
  std::string tall;
  for (int k = 0; k < 400; ++k) tall += "<HR SIZE=100>";
  EXPECT_EQ(Lay(tall).Height, KxHtmlMaxExtent);
  std::string wide = "<FONT SIZE=100>" + std::string(1000, 'W');
  EXPECT_EQ(Lay(wide).Width, KxHtmlMaxExtent);
  EXPECT_EQ(HTMLTextHeight(&Canvas, tall), KxHtmlMaxExtent + 1);
}

TEST_F(HtmlEngineTest, DrawsRunsAndRules) {
  Target.Clear(Color32(clWhite));
  HTMLDrawText(&Canvas, R, {}, "<FONT COLOR=#0000FF>XX</FONT>XX<HR SIZE=3>");
  const int A = M.Advance, H = M.Height;
  auto count = [&](int x0, int x1, int y0, int y1, auto pred) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += pred(Target.Pixel(x, y)) ? 1 : 0;
    return n;
  };
  auto reddish = [](TColor32 c) { return RedComponent(c) > 200 && GreenComponent(c) < 100; };
  auto dark = [](TColor32 c) { return RedComponent(c) < 80 && GreenComponent(c) < 80; };
  EXPECT_GT(count(0, 2 * A, 0, H, reddish), 10);
  EXPECT_EQ(count(2 * A, 4 * A, 0, H, reddish), 0);
  EXPECT_GT(count(2 * A, 4 * A, 0, H, dark), 10);
  // The rule: three pixels thick around y = H across the rectangle, in the pen colour (black).
  for (int x : {0, 100, 199}) {
    EXPECT_EQ(Target.Pixel(x, H), Color32(clBlack)) << x;
    EXPECT_EQ(Target.Pixel(x, H + 1), Color32(clBlack)) << x;
    EXPECT_EQ(Target.Pixel(x, H - 1), Color32(clBlack)) << x;
    EXPECT_EQ(Target.Pixel(x, H + 2), Color32(clWhite)) << x;
  }
  // Disabled: the rule takes the font colour; an opaque canvas brush fills the text cells.
  Target.Clear(Color32(clWhite));
  Canvas.Font()->SetColor(clGreen);
  HTMLDrawText(&Canvas, R, TOwnerDrawState{odDisabled}, "<HR>");
  EXPECT_EQ(Target.Pixel(50, H), Color32(clGreen));
  Target.Clear(Color32(clWhite));
  Canvas.Brush()->SetColor(clYellow);
  HTMLDrawText(&Canvas, R, {}, "ab</FONT>cd");
  EXPECT_EQ(Target.Pixel(0, 0), Color32(clYellow));          // the cell of "ab" is filled
  EXPECT_EQ(Target.Pixel(2 * A + 1, 0), Color32(clWhite));   // after </FONT> the brush is clear
}

}  // namespace
