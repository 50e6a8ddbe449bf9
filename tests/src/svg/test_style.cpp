// Style sheets: parsing, selector matching and the cascade into element attributes.
#include <gtest/gtest.h>

#include "uKxSvgRender_Internal.h"

namespace {

// Reads a document, applies its sheet and returns the tree.
std::unique_ptr<TSvgNode> Styled(const std::string& svg) {
  // ParseSvgTree may give no tree, so the sheet is applied only when one exists. The tests still
  // dereference the result.
  auto root = ParseSvgTree(svg);
  if (root) ApplyStyleSheet(*root);
  return root;
}

// Searches depth-first, each parent before its children, and returns the first node whose id
// attribute equals id, or nullptr when none does.
const TSvgNode* FindById(const TSvgNode& n, const std::string& id) {
  if (n.Attr("id") == id) return &n;
  for (const auto& c : n.Children)
    if (const TSvgNode* r = FindById(*c, id)) return r;
  return nullptr;
}

// All rows use one tree. Element names, ids and classes compare without case (PATH, #X, .A), and
// every class of a compound must be present. A combinator such as > is not checked, so g > rect
// matches a rect whose parent is svg.
TEST(SvgStyle, SelectorMatching) {
  auto root = ParseSvgTree(
      "<svg><path id='P1' class='icon b a'/><rect id='x' class='a'/><circle class='c'/></svg>");
  const TSvgNode& path = *root->Children[0];
  const TSvgNode& rect = *root->Children[1];
  const TSvgNode& circle = *root->Children[2];
  struct Case {
    const char* Selector;
    const TSvgNode* Node;
    bool Match;
  } cases[] = {
      {"path", &path, true},
      {"PATH", &path, true},
      {"rect", &path, false},
      {"*", &rect, true},
      {".a.b", &path, true},
      {".a.b", &rect, false},
      {".A", &rect, true},
      {"#x", &rect, true},
      {"#X", &rect, true},
      {"rect#x.a", &rect, true},
      {"rect#y", &rect, false},
      {"svg .icon path", &path, true},   // only the last compound counts
      {"g > rect", &rect, true},
      {"path:hover", &path, true},       // pseudo-classes always match
      {":where(#p1, .c)", &path, true},
      {":where(#p1, .c)", &circle, true},
      {":where(#p1, .c)", &rect, false},
      {"g:is(.a,.b)", &rect, true},      // text outside the parentheses is ignored
      {":is(:is(.c))", &circle, true},
      {"", &rect, false},
      {".ico", &path, false},            // class names match whole words
  };
  for (const auto& c : cases) EXPECT_EQ(MatchSelector(c.Selector, *c.Node), c.Match) << c.Selector;
}

// Fifty thousand unclosed :is( openings surround .a. The test passes only if MatchSelector returns
// without exhausting the stack, and the unclosed nesting gives no match.
TEST(SvgStyle, HostileSelectorNestingDoesNotRecurseWithoutBound) {
  std::string sel;
  for (int i = 0; i < 50000; ++i) sel += ":is(";
  sel += ".a";
  auto root = ParseSvgTree("<svg><g class='a'/></svg>");
  EXPECT_FALSE(MatchSelector(sel, *root->Children[0]));
}

// Each sheet is styled into a fresh tree whose rect starts with fill='green'. The last matching
// rule sets fill, even over an id selector. Commented-out and @media rules leave fill alone, and
// !important stays in the written value.
TEST(SvgStyle, SheetOrderWinsAndThereIsNoSpecificity) {
  struct Case {
    const char* Sheet;
    const char* Expected;
  } cases[] = {
      {".a{fill:red} .a{fill:blue}", "blue"},
      {"#x{fill:red} rect{fill:blue}", "blue"},
      {"rect{fill:blue} #x{fill:red}", "red"},
      {"/* .a{fill:red} */ .b{fill:blue}", "blue"},
      {"@media (x){.a{fill:red}} .b{fill:blue}", "blue"},
      {"@import x; .a{fill:red}", "green"},  // the at-rule swallows the next block
      {".a, .b {fill: orange}", "orange"},
      {".a{fill:red !important}", "red !important"},
      {".a{fill:red", "red"},  // unbalanced braces extend the block to the end
  };
  for (const auto& c : cases) {
    auto root = Styled(std::string("<svg><style>") + c.Sheet +
                       "</style><rect id='x' class='a b' fill='green'/></svg>");
    EXPECT_EQ(FindById(*root, "x")->Attr("fill"), c.Expected) << c.Sheet;
  }
}

// An empty declaration value deletes the attribute instead of writing an empty string.
TEST(SvgStyle, EmptyValueRemovesTheAttribute) {
  auto root = Styled("<svg><style>.a{fill:}</style><rect id='x' class='a' fill='green'/></svg>");
  EXPECT_FALSE(FindById(*root, "x")->HasAttr("fill"));
}

// transform, transform-origin and animation-duration are dropped, while stroke-width from the same
// block is still written.
TEST(SvgStyle, TransformAndAnimationDeclarationsAreNotWritten) {
  auto root = Styled(
      "<svg><style>.a{transform: rotate(45deg); transform-origin: center; animation-duration: 2s; "
      "stroke-width: 3}</style><rect id='x' class='a'/></svg>");
  const TSvgNode& r = *FindById(*root, "x");
  EXPECT_FALSE(r.HasAttr("transform"));
  EXPECT_FALSE(r.HasAttr("transform-origin"));
  EXPECT_FALSE(r.HasAttr("animation-duration"));
  EXPECT_EQ(r.Attr("stroke-width"), "3");
}

// The root svg carries class a yet gets no fill. Rules from the style inside g and from the one in
// svg both reach the rect.
TEST(SvgStyle, RootIsNeverStyledAndSheetsJoin) {
  auto root = Styled(
      "<svg class='a' id='root'><style>.a{fill:#f00}</style><g><style>.b{stroke:blue}</style>"
      "<rect id='x' class='a b'/></g></svg>");
  EXPECT_FALSE(root->HasAttr("fill"));
  const TSvgNode& r = *FindById(*root, "x");
  EXPECT_EQ(r.Attr("fill"), "#f00");
  EXPECT_EQ(r.Attr("stroke"), "blue");
}

TEST(SvgStyle, CdataMarkersStayInTheSheet) {
  // With white space after the marker, the first rule still applies (only the last compound of
  // "<![CDATA[ .a" counts); written against the marker, the selector matches nothing.
  auto root = Styled("<svg><style><![CDATA[ .a{fill:red} ]]></style><rect id='x' class='a'/></svg>");
  EXPECT_EQ(FindById(*root, "x")->Attr("fill"), "red");
  root = Styled("<svg><style><![CDATA[.a{fill:red} ]]></style><rect id='x' class='a'/></svg>");
  EXPECT_FALSE(FindById(*root, "x")->HasAttr("fill"));
}

// The property name is found anywhere in the text, so opacity matches inside fill-opacity. A space
// before the colon defeats the match. The name compares without case, the value keeps its own
// case, and a missing name gives an empty string.
TEST(SvgStyle, DeclarationLookupIsPlainSubstringSearch) {
  EXPECT_EQ(FindDeclaration("fill-opacity: .5", "opacity"), ".5");
  EXPECT_EQ(FindDeclaration("fill : red", "fill"), "");
  EXPECT_EQ(FindDeclaration("Fill:Red; stroke:none", "FILL"), "Red");
  EXPECT_EQ(FindDeclaration("a:1;b:2", "c"), "");
}

// Commas split the selector list only outside parentheses, and Blocks[1] holds the body for the
// second selector. Keyframes bodies go to Keyframes rather than into the rules. An unterminated
// comment is cut off through to the end.
TEST(SvgStyle, SheetParsing) {
  TSvgStyleSheet sheet;
  ParseStyleSheet(
      " .a, :is(.b,.c) {fill:red} @-webkit-keyframes Spin {from{opacity:0} to{opacity:1}} @keyframes spin{x} ",
      sheet);
  ASSERT_EQ(sheet.Selectors.size(), 2u);
  EXPECT_EQ(sheet.Selectors[0], ".a");
  EXPECT_EQ(sheet.Selectors[1], ":is(.b,.c)");
  EXPECT_EQ(sheet.Blocks[1], "fill:red");
  EXPECT_EQ(sheet.Keyframes.Count(), 1);  // names compare without case: the later block wins
  EXPECT_EQ(sheet.Keyframes.Value("SPIN"), "x");
  EXPECT_EQ(StripCssComments("a/*b*/c/*d"), "ac");
}

// Without a viewBox the box is 0 0 100 100. A two-number viewBox sets only the origin. A negative
// width falls back to 100, while a height of 20 is kept.
TEST(SvgStyle, ReferenceBox) {
  struct Case {
    const char* Svg;
    double X, Y, W, H;
  } cases[] = {
      {"<svg/>", 0, 0, 100, 100},
      {"<svg viewBox='1 2 30 40'/>", 1, 2, 30, 40},
      {"<svg viewBox='5 6'/>", 5, 6, 100, 100},
      {"<svg viewBox='0 0 -1 20'/>", 0, 0, 100, 20},
  };
  for (const auto& c : cases) {
    auto root = ParseSvgTree(c.Svg);
    TSvgRefBox b = StyleReferenceBox(*root);
    EXPECT_EQ(b.MinX, c.X) << c.Svg;
    EXPECT_EQ(b.MinY, c.Y) << c.Svg;
    EXPECT_EQ(b.Width, c.W) << c.Svg;
    EXPECT_EQ(b.Height, c.H) << c.Svg;
  }
}

}  // namespace
