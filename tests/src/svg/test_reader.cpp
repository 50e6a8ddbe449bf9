// The markup reader and the shared value parsers of the SVG engine.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "gfx/Color32.h"
#include "uKxSvgRender_Internal.h"

namespace {

// Checks that a root closed with "/>" still takes the elements written after it as children, with
// nesting kept. Here rect and g become its two children, and circle stays under g.
TEST(SvgReader, SelfClosingRootAdoptsFollowingElements) {
  auto root = ParseSvgTree("<svg/><rect width='5'/><g><circle r='1'/></g>");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->Tag, "svg");
  ASSERT_EQ(root->Children.size(), 2u);
  EXPECT_EQ(root->Children[0]->Tag, "rect");
  EXPECT_EQ(root->Children[1]->Tag, "g");
  ASSERT_EQ(root->Children[1]->Children.size(), 1u);
  EXPECT_EQ(root->Children[1]->Children[0]->Tag, "circle");
}

// Namespace prefixes are dropped from both tags and attribute names, and lookups ignore case. So
// "svg:SVG" reads as "svg", and "svg:Path" reads as "path".
TEST(SvgReader, PrefixesAndCaseAreDropped) {
  auto root = ParseSvgTree(
      "<svg:SVG xmlns:xlink='http://x'><svg:Path D='M0 0' xlink:href='#a'/></svg:SVG>");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->Tag, "svg");
  EXPECT_EQ(root->Attr("xlink"), "http://x");  // xmlns:xlink is stored as xlink
  ASSERT_EQ(root->Children.size(), 1u);
  const TSvgNode& p = *root->Children[0];
  EXPECT_EQ(p.Tag, "path");
  EXPECT_EQ(p.Attr("d"), "M0 0");  // names compare without regard to case
  EXPECT_EQ(p.Attr("href"), "#a");
}

// Known tags and attribute names get enum ids in any case. Unknown ones fall to Other and keep
// their text. Every element is pushed as a child, so animateTransform and foo count among the
// three.
TEST(SvgReader, KnownNamesAreResolvedToIdsAndOthersKeepTheirText) {
  auto root = ParseSvgTree(
      "<svg VIEWBOX='0 0 4 4'><Rect Stroke-Width='2' data-x='7' fill='red'/><animateTransform/><foo/></svg>");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->TagId, TSvgTag::Svg);
  EXPECT_EQ(root->Attr(TSvgAttr::ViewBox), "0 0 4 4");
  ASSERT_EQ(root->Children.size(), 3u);
  const TSvgNode& r = *root->Children[0];
  EXPECT_EQ(r.TagId, TSvgTag::Rect);
  EXPECT_EQ(root->Children[1]->TagId, TSvgTag::AnimateTransform);
  EXPECT_EQ(root->Children[2]->TagId, TSvgTag::Other);
  EXPECT_EQ(root->Children[2]->Tag, "foo");
  // The same entry is found by id and by its name in any case; the written name is kept.
  struct TCase {
    const char* Name;
    TSvgAttr Id;
    const char* Value;
  };
  // Each case looks up the rect's attribute by name, and by id when the name is known. A known id
  // and any spelling of its name must hit the same stored entry.
  const TCase cases[] = {
      {"stroke-width", TSvgAttr::StrokeWidth, "2"},
      {"STROKE-WIDTH", TSvgAttr::StrokeWidth, "2"},
      {"Fill", TSvgAttr::Fill, "red"},
      {"data-x", TSvgAttr::Other, "7"},
      {"DATA-X", TSvgAttr::Other, "7"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(SvgAttrId(c.Name), c.Id) << c.Name;
    EXPECT_EQ(r.Attr(c.Name), c.Value) << c.Name;
    // Every unknown name shares the id Other, so that id cannot single out one entry; only known
    // ids are looked up by id.
    if (c.Id != TSvgAttr::Other) {
      EXPECT_EQ(r.Attr(c.Id), c.Value) << c.Name;
    }
  }
  // The three entries keep source order and the written spelling. "Stroke-Width" is stored as
  // written, although lookup ignores case.
  ASSERT_EQ(r.Attrs.Count(), 3);
  EXPECT_EQ(r.Attrs.Items()[0].Name, "Stroke-Width");
  EXPECT_EQ(r.Attrs.Items()[1].Name, "data-x");
  EXPECT_EQ(r.Attrs.Items()[1].Id, TSvgAttr::Other);
  EXPECT_FALSE(r.HasAttr(TSvgAttr::Stroke));  // a known name that is a prefix of a present one
  // Lookup matches whole names only, so "data" does not find "data-x".
  EXPECT_FALSE(r.HasAttr("data"));
}

// The list holds one entry per attribute, whether it is written by name or by id. The four Set
// calls below therefore leave a count of 2.
TEST(SvgReader, AttributesSetByNameOrIdAreOneEntry) {
  TSvgAttrList list;
  list.Set("OPACITY", "0.5");
  list.Set(TSvgAttr::Opacity, "0.25");  // replaces the entry written by name
  list.Set("other", "a");
  list.Set("OTHER", "b");  // names outside the known set compare without regard to case too
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Value("opacity"), "0.25");
  EXPECT_EQ(list.Value("other"), "b");
  list.Set("Opacity", "");  // an empty value removes the entry, whichever way it was named
  list.Remove("Other");
  EXPECT_EQ(list.Count(), 0);
  // Every id's written name resolves back to the id.
  for (auto i = std::size_t(TSvgAttr::Fill); i < std::size_t(TSvgAttr::Count_); ++i)
    EXPECT_EQ(SvgAttrId(SvgAttrName(TSvgAttr(i))), TSvgAttr(i)) << SvgAttrName(TSvgAttr(i));
  // The empty name maps to Other, and Other maps back to the empty name. This is why the
  // round-trip loop starts after Other.
  EXPECT_EQ(SvgAttrId(""), TSvgAttr::Other);
  EXPECT_EQ(SvgAttrName(TSvgAttr::Other), "");
}

TEST(SvgReader, CommentEndsAtFirstGreaterThan) {
  // The comment stops at "a >"; " b -->" is skipped as character data, so the rect still counts.
  auto root = ParseSvgTree("<svg><!-- a > b --><rect id='r'/></svg>");
  ASSERT_TRUE(root);
  ASSERT_EQ(root->Children.size(), 1u);
  EXPECT_EQ(root->Children[0]->Attr("id"), "r");
  // A comment hiding markup after its first '>' leaks that markup into the document.
  root = ParseSvgTree("<svg><!-- x > <circle r='2'/> --></svg>");
  // The circle follows the comment's first '>', so it is parsed as an ordinary child of svg.
  ASSERT_EQ(root->Children.size(), 1u);
  EXPECT_EQ(root->Children[0]->Tag, "circle");
}

// The XML declaration and the DOCTYPE make no nodes. The first real element becomes the root, with
// g as its only child.
TEST(SvgReader, DeclarationsAndProcessingInstructionsAreSkipped) {
  auto root = ParseSvgTree("<?xml version='1.0'?><!DOCTYPE svg><svg><g/></svg>");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->Tag, "svg");
  EXPECT_EQ(root->Children.size(), 1u);
}

// width='' counts as absent, the second height replaces the first, and the bare name flag is
// dropped. Unquoted values end before the next blank, so y is still read.
TEST(SvgReader, EmptyAttributeIsAbsentAndLaterDuplicateWins) {
  auto root = ParseSvgTree("<svg><rect width='' height='1' height='2' flag x=3 y='4'/></svg>");
  const TSvgNode& r = *root->Children[0];
  EXPECT_FALSE(r.HasAttr("width"));
  EXPECT_EQ(r.Attr("height"), "2");
  EXPECT_FALSE(r.HasAttr("flag"));  // a name without '=' is not stored
  EXPECT_EQ(r.Attr("x"), "3");      // unquoted value
  EXPECT_EQ(r.Attr("y"), "4");
}

// The tag text is cut at the first '>', even inside quotes. title keeps only "a", and id, lying
// past the cut, is lost.
TEST(SvgReader, GreaterThanInsideQuotesEndsTheTag) {
  auto root = ParseSvgTree("<svg><rect title='a>b' id='x'/></svg>");
  ASSERT_TRUE(root);
  const TSvgNode& r = *root->Children[0];
  EXPECT_EQ(r.Attr("title"), "a");  // the quoted value runs to the end of the (cut) tag text
  EXPECT_FALSE(r.HasAttr("id"));
}

// Entities are replaced one kind at a time, with &amp; last. So "&amp;lt;" yields the literal
// "&lt;", not "<".
TEST(SvgReader, EntitiesDecodeInFixedOrder) {
  struct Case {
    const char* In;
    const char* Out;
  } cases[] = {
      {"a &amp;lt; b", "a &lt; b"},  // &amp; is decoded last
      {"&lt;&gt;&quot;&apos;", "<>\"'"},
      {"&LT;", "&LT;"},     // case-sensitive
      {"&#65;", "&#65;"},   // numeric references stay
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeEntities(c.In), c.Out) << c.In;
  // Attribute values decode the same way: one pass turns "&amp;amp;" into "&amp;".
  auto root = ParseSvgTree("<svg><g id=\"a &amp;amp; b\"/></svg>");
  EXPECT_EQ(root->Children[0]->Attr("id"), "a &amp; b");
}

// The style element keeps its content verbatim, so the '>' in ".a>b" ends nothing. Style is not
// left open either, so rect becomes its sibling.
TEST(SvgReader, StyleTextIsRawAndStyleIsNotPushed) {
  auto root = ParseSvgTree("<svg><style>.a>b{fill:red}</style><rect/></svg>");
  ASSERT_EQ(root->Children.size(), 2u);
  EXPECT_EQ(root->Children[0]->Tag, "style");
  EXPECT_EQ(root->Children[0]->Text, ".a>b{fill:red}");
  EXPECT_EQ(root->Children[1]->Tag, "rect");
  // Character data of other elements is never stored.
  root = ParseSvgTree("<svg><text>hello</text></svg>");
  EXPECT_TRUE(root->Children[0]->Text.empty());
}

// Text without any element, and empty text, both give a null root.
TEST(SvgReader, TolerantStructure) {
  EXPECT_EQ(ParseSvgTree("just text"), nullptr);
  EXPECT_EQ(ParseSvgTree(""), nullptr);
  // Missing end tags are implied, surplus end tags ignored.
  auto root = ParseSvgTree("<svg><g><rect/></svg></g></g><circle/>");
  ASSERT_TRUE(root);
  ASSERT_EQ(root->Children.size(), 1u);
  // An unterminated tag runs to the end of the text.
  root = ParseSvgTree("<svg><rect width='3'");
  ASSERT_EQ(root->Children.size(), 1u);
  // The cut-off tag still yields its complete attributes.
  EXPECT_EQ(root->Children[0]->Attr("width"), "3");
}

// Unlike a self-closed root, an explicitly closed root takes nothing written after it.
TEST(SvgReader, ElementsAfterTheClosedRootAreDropped) {
  auto root = ParseSvgTree("<svg><rect/></svg><g><circle/></g><path/>");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->Children.size(), 1u);
}

// A nesting of 100000 groups is read without recursion and cut at kSvgMaxDepth levels. The root
// counts as level 1, and the loop below measures the depth by following first children.
TEST(SvgReader, DeepNestingIsCappedWithoutRecursion) {
  std::string s;
  const int depth = 100000;
  for (int i = 0; i < depth; ++i) s += "<g>";
  s += "<rect/>";
  for (int i = 0; i < depth; ++i) s += "</g>";
  s += "<circle/>";  // after the root closes: dropped
  auto root = ParseSvgTree(s);
  ASSERT_TRUE(root);
  int levels = 1;
  const TSvgNode* n = root.get();
  while (!n->Children.empty()) {
    n = n->Children[0].get();
    ++levels;
  }
  EXPECT_EQ(levels, kSvgMaxDepth);
  // A whole document of that depth is prepared, rendered and freed without trouble.
  TKxSvgDocument doc(s);
  EXPECT_TRUE(doc.IsValid());
}

// SvgStrToFloat reads the longest numeric prefix after leading blanks and ignores what follows.
// Text with no digits gives 0, and "1.5.5" stops at the second point, giving 1.5. An exponent that
// overflows clamps to DBL_MAX, and one that underflows gives 0.
TEST(SvgValues, NumberConversion) {
  struct Case {
    const char* In;
    double Out;
  } cases[] = {{"1e2", 100},   {"-.5", -0.5}, {"12px", 12},  {"  +3.25", 3.25}, {"abc", 0},
               {"2em", 2},     {"1.5e-1", 0.15}, {"", 0},    {"-", 0},         {"7.", 7},
               {"0.1", 0.1},   {"1.5.5", 1.5},   {".", 0},   {"-0.000000000000001", -1e-15},
               {"123456789012345678", 123456789012345678.0}, {"0.30000000000000004", 0.30000000000000004},
               {"1e+2x", 100}, {"12.5px", 12.5},
               // Exponents of any length, leading zeros included.
               {"1e0000000005", 100000}, {"1E+00000000000002", 100}, {"5e-0000000000001", 0.5},
               {"1e000000000000000000000000000308", 1e308}, {"2.5e0000000000", 2.5}, {"1e123456789012", DBL_MAX},
               {"1e-123456789012", 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(SvgStrToFloat(c.In), c.Out) << c.In;
  // Overflow stays finite.
  EXPECT_TRUE(std::isfinite(SvgStrToFloat("1e999")));
  // 400 nines exceed the double range by the mantissa alone, yet the result must stay finite.
  EXPECT_TRUE(std::isfinite(SvgStrToFloat(std::string(400, '9'))));
}

// Numbers may be separated by commas or whitespace. A sign or a second point also starts a new
// number, so "10-5" gives 10 and -5. Scanning stops at the first text that is not a number, so
// "4x5" yields only 4.
TEST(SvgValues, NumberScanner) {
  struct Case {
    const char* In;
    std::vector<double> Out;
  } cases[] = {
      {"1,2 3", {1, 2, 3}},     {"1.5.5", {1.5, 0.5}}, {"10-5", {10, -5}},
      {"1e2e3", {100}},         // the second e stops the number, and "e3" is none
      {"\t-1,\n+2", {-1, 2}},   {"4x5", {4}},
  };
  for (const auto& c : cases) {
    TNumScanner sc;
    InitNumScanner(sc, c.In);
    std::vector<double> got;
    double v;
    while (ScanNumber(sc, v)) got.push_back(v);
    EXPECT_EQ(got, c.Out) << c.In;
  }
}

// Any unit suffix is dropped and the number kept unchanged. "50%" gives 50 and "2em" gives 2;
// nothing is resolved against a size.
TEST(SvgValues, LengthsArePixelsOnly) {
  EXPECT_DOUBLE_EQ(ParseSvgLength(" 64px "), 64);
  EXPECT_DOUBLE_EQ(ParseSvgLength("64PX"), 64);
  EXPECT_DOUBLE_EQ(ParseSvgLength("50%"), 50);
  EXPECT_DOUBLE_EQ(ParseSvgLength("2em"), 2);
  EXPECT_DOUBLE_EQ(ParseSvgLength("p"), 0);
}

// ParseSvgColor reports whether the text gives a usable paint. Unknown names, url() references and
// hex with bad digits are accepted as black. "none", "transparent", empty text and short hex are
// refused. Percentages in rgb() are taken as plain numbers, so 100% gives 100.
TEST(SvgValues, Colors) {
  struct Case {
    const char* In;
    bool Ok;
    TColor32 Color;
  } cases[] = {
      {"#ABC", true, Color32(170, 187, 204)},
      {"#ff000080", true, Color32(255, 0, 0)},
      {"#12", false, Color32(0, 0, 0)},
      {"#1234", true, Color32(17, 34, 51)},
      {"#zz0000", true, Color32(0, 0, 0)},
      {"rgb(255, 0, 0)", true, Color32(255, 0, 0)},
      {"rgb(255 0 0)", true, Color32(255, 0, 0)},
      {"RGBA(0,0,255,0.5)", true, Color32(0, 0, 255)},
      {"rgb(100%,0%,0%)", true, Color32(100, 0, 0)},
      {"rgb(0.5, 1.5, 2.5)", true, Color32(0, 2, 2)},  // halves to even
      {"rgb(300,-4,7)", true, Color32(255, 0, 7)},
      {"hsl(120, 100%, 50%)", true, Color32(0, 255, 0)},
      {"hsl(-120, 100%, 50%)", true, Color32(0, 0, 255)},
      {"hsl(0, 0%, 50%)", true, Color32(128, 128, 128)},
      {"transparent", false, Color32(0, 0, 0)},
      {" none ", false, Color32(0, 0, 0)},
      {"", false, Color32(0, 0, 0)},
      {"currentColor", true, Color32(0, 0, 0)},
      {"purple", true, Color32(0, 0, 0)},
      {"url(#g)", true, Color32(0, 0, 0)},
      {"red !important", true, Color32(0, 0, 0)},
      {"Orange", true, Color32(255, 165, 0)},
      {"grey", true, Color32(128, 128, 128)},
      {"green", true, Color32(0, 128, 0)},
      {"lime", true, Color32(0, 255, 0)},
      {"silver", true, Color32(192, 192, 192)},
  };
  for (const auto& c : cases) {
    // col starts at a sentinel value. Because refused cases also expect black, this proves the
    // output is written on every path.
    TColor32 col = 0x12345678;
    EXPECT_EQ(ParseSvgColor(c.In, col), c.Ok) << c.In;
    EXPECT_EQ(col, c.Color) << c.In;
  }
  // A negative hue wraps around: -120 gives the same colour as 240.
  TColor32 a, b;
  ParseSvgColor("hsl(-120, 100%, 50%)", a);
  ParseSvgColor("hsl(240, 100%, 50%)", b);
  EXPECT_EQ(a, b);
}

// Maps (x, y) through m and checks the result within 1e-9, reporting the case text on failure.
void ExpectMaps(const TSvgMatrix& m, double x, double y, double ex, double ey, const char* what) {
  double ox, oy;
  SvgTransformPoint(m, x, y, ox, oy);
  EXPECT_NEAR(ox, ex, 1e-9) << what;
  EXPECT_NEAR(oy, ey, 1e-9) << what;
}

// The rightmost function applies to the point first: "translate(5) scale(2)" takes (1,1) to (2,2),
// then to (7,2). For rotate(90 10 10), (20,10) lies (10,0) from the centre, turns to (0,10) and
// ends at (10,20). A matrix with too few arguments, an empty translate and an empty text all leave
// the point unchanged. Unknown functions are skipped while the rest still apply.
TEST(SvgValues, TransformLists) {
  struct Case {
    const char* Text;
    double X, Y, EX, EY;
  } cases[] = {
      {"rotate(90 10 10)", 20, 10, 10, 20},
      {"translate(5) scale(2)", 1, 1, 7, 2},
      {"matrix(1 2 3)", 4, 5, 4, 5},
      {"matrix(1,0,0,1,3,4)", 1, 1, 4, 5},
      {"scale(2,3)", 1, 1, 2, 3},
      {"rotate(90)", 1, 0, 0, 1},
      {"skewX(45)", 0, 1, 1, 1},
      {"skewY(45)", 1, 0, 1, 1},
      {"bogus(9) translate(1 2)", 0, 0, 1, 2},
      {"translate()", 3, 3, 3, 3},
      {"translate(10,20", 0, 0, 10, 20},  // an unclosed list still applies
      {"", 2, 2, 2, 2},
  };
  for (const auto& c : cases) ExpectMaps(ParseTransformList(c.Text), c.X, c.Y, c.EX, c.EY, c.Text);
}

// SplitSemicolonList trims each item and keeps the empty item after a final ';'. It replaces the
// list's earlier contents, so the second call leaves only "x". FormatSvgNumber prints at most 15
// significant digits without trailing zeros, so 0.1 + 0.2 prints as 0.3.
TEST(SvgValues, ListsAndNumberOutput) {
  std::vector<std::string> list;
  SplitSemicolonList(" a ; b;", list);
  EXPECT_EQ(list, (std::vector<std::string>{"a", "b", ""}));
  SplitSemicolonList("x", list);
  EXPECT_EQ(list, (std::vector<std::string>{"x"}));
  EXPECT_EQ(FormatSvgNumber(0.5), "0.5");
  EXPECT_EQ(FormatSvgNumber(100), "100");
  EXPECT_EQ(FormatSvgNumber(0.1 + 0.2), "0.3");
  EXPECT_EQ(FormatSvgNumber(-2.25), "-2.25");
  EXPECT_EQ(FormatSvgNumber(1.0 / 3.0), "0.333333333333333");
}

// w and h start at -1 to prove they are always written. On failure they are zero. A four-number
// viewBox gives the size when width and height do not; here width alone yields 30 x 40. A negative
// width or a short viewBox fails. The document's GetOriginalSize must report the same width.
TEST(SvgValues, IntrinsicSize) {
  struct Case {
    const char* Svg;
    bool Ok;
    float W, H;
  } cases[] = {
      {"<svg width='64px' height='32'/>", true, 64, 32},
      {"<svg viewBox='0 0 24 24'/>", true, 24, 24},
      {"<svg viewBox='0 0 24'/>", false, 0, 0},
      {"<svg width='100%' height='100%'/>", true, 100, 100},
      {"<svg width='10' viewBox='0,0,30,40'/>", true, 30, 40},
      {"<svg width='-5' height='5'/>", false, 0, 0},
      {"no markup", false, 0, 0},
  };
  for (const auto& c : cases) {
    float w = -1, h = -1;
    EXPECT_EQ(GetSvgOriginalSize(c.Svg, w, h), c.Ok) << c.Svg;
    EXPECT_EQ(w, c.W) << c.Svg;
    EXPECT_EQ(h, c.H) << c.Svg;
    TKxSvgDocument doc(c.Svg);
    doc.GetOriginalSize(w, h);
    EXPECT_EQ(w, c.W) << c.Svg;
  }
}

// ReadViewBox finds "VIEWBOX" whatever its case, and fails when fewer than four numbers are given.
TEST(SvgValues, ViewBoxNeedsFourNumbers) {
  auto root = ParseSvgTree("<svg VIEWBOX='1 2 3 4'/>");
  double x, y, w, h;
  ASSERT_TRUE(ReadViewBox(*root, x, y, w, h));
  EXPECT_EQ(x, 1);
  EXPECT_EQ(h, 4);
  root = ParseSvgTree("<svg viewBox='1 2 3'/>");
  EXPECT_FALSE(ReadViewBox(*root, x, y, w, h));
}

}  // namespace
