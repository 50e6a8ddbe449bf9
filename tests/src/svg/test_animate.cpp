// Animation: clock values, begin chains, timing at chosen times, interpolation, transforms and CSS
// animations turned into animation nodes.
#include <gtest/gtest.h>

#include <cmath>

#include "uKxSvgRender_Internal.h"

namespace {

// A prepared document (style sheets and timing) kept as a tree for inspection.
struct TPrepared {
  // Owns the parsed tree; the tests read BeginTime, LoopPeriod and inserted child nodes straight
  // from it after construction.
  std::unique_ptr<TSvgNode> Root;
  double Duration = 0;
  bool HasAnim = false;
  // Style sheets are applied before PrepareAnimations and ComputeDuration, so animation nodes
  // inserted from CSS rules are in the tree when begin times are resolved and the duration is
  // counted. The CSS spin test relies on this, expecting HasAnim true and Duration 1.
  explicit TPrepared(const std::string& svg) {
    Root = ParseSvgTree(svg);
    ApplyStyleSheet(*Root);
    PrepareAnimations(*Root);
    Duration = ComputeDuration(*Root, HasAnim);
  }
  // The shape is the root's last child: with Doc the rect is the only child, and in CSS documents
  // the style element comes first. The root must have at least one child.
  const TSvgNode& Shape() const { return *Root->Children.back(); }
};

// Depth-first, parent before children, so the first node in document order with that id wins. It
// returns nullptr when none matches, but callers dereference the result directly, so the id must
// exist.
const TSvgNode* FindById(const TSvgNode& n, const std::string& id) {
  if (n.Attr("id") == id) return &n;
  for (const auto& c : n.Children)
    if (const TSvgNode* r = FindById(*c, id)) return r;
  return nullptr;
}

// The animated value of one attribute of a shape at time t ("" when no animation is active).
std::string ValueAt(const TSvgNode& shape, const char* attr, double t) {
  TSvgAttrList values;
  TSvgMatrix m;
  bool hasT;
  // A fresh attribute list and matrix are used on each call, so no value carries over between
  // queried times.
  EvaluateNodeAnimations(shape, t, values, m, hasT);
  return values.Value(attr);
}

// Wraps the animation markup in a 10x10 rect inside a 24-unit viewBox. The default opacity 0.25 is
// the base value used by 'to'-only and 'by' animations. For example, to='1' at t=0.5 gives 0.25 +
// 0.5 × (1 − 0.25) = 0.625, and by='0.5' gives 0.25 + 0.5 × 0.5 = 0.5.
std::string Doc(const std::string& anims, const std::string& shapeAttrs = "opacity='0.25'") {
  return "<svg viewBox='0 0 24 24'><rect width='10' height='10' " + shapeAttrs + ">" + anims + "</rect></svg>";
}

TEST(SvgAnimate, ClockValuesAndRepeatCounts) {
  struct Case {
    const char* In;
    double Out;
  } clocks[] = {{"500ms", 0.5}, {"0.5s", 0.5}, {"2", 2}, {" 1.5S ", 1.5}, {"", -7}, {"2min", 2}};
  // The second argument is the fallback, returned for the empty string; -7 cannot be mistaken for
  // a parsed value. The "2min" case expects 2.
  for (const auto& c : clocks) EXPECT_DOUBLE_EQ(ParseClockValue(c.In, -7), c.Out) << c.In;
  struct RCase {
    const char* In;
    double Out;
  } counts[] = {{"", 1}, {"indefinite", -1}, {"Indefinite", -1}, {"0", 1}, {"-3", 1}, {"2.5", 2.5}};
  for (const auto& c : counts) EXPECT_DOUBLE_EQ(ParseRepeatCount(c.In), c.Out) << c.In;
}

// Worked cases: begin='0.25s' at t=0.5 is 0.25 s into the play, giving 0.25. repeatCount='1.5' at
// t=1.25 is 0.25 s into the second iteration, giving 0.25; at t=1.6 the active end of 1.5 s has
// passed, so the result is "". With keyTimes '0;0.8;1' at t=0.9, the 1→0 segment is halfway done,
// giving 0.5. A keyTimes list of the wrong length falls back to 0;0.5;1, so t=0.9 is 0.8 of the
// way from 1 to 0, giving 0.2.
TEST(SvgAnimate, ValuesAtChosenTimes) {
  struct Case {
    const char* Anim;
    double T;
    const char* Expected;  // "" = inactive, the base value shows
  } cases[] = {
      {"<animate attributeName='opacity' from='0' to='1' dur='1s'/>", 0.5, "0.5"},
      {"<animate attributeName='opacity' from='0' to='1' dur='500ms'/>", 0.25, "0.5"},
      {"<animate attributeName='opacity' from='0' to='1' dur='2'/>", 1, "0.5"},
      {"<animate attributeName='opacity' from='0' to='1' dur='1s' begin='0.25s'/>", 0.2, ""},
      {"<animate attributeName='opacity' from='0' to='1' dur='1s' begin='0.25s'/>", 0.5, "0.25"},
      {"<animate attributeName='opacity' from='0' to='1' dur='1s' begin='-0.25s'/>", 0, "0.25"},
      // Finite repeats: inactive afterwards unless frozen.
      {"<animate attributeName='opacity' from='0' to='1' dur='1s' repeatCount='2'/>", 1.5, "0.5"},
      {"<animate attributeName='opacity' from='0' to='1' dur='1s' repeatCount='2'/>", 2.5, ""},
      {"<animate attributeName='opacity' from='0' to='1' dur='1s' repeatCount='2' fill='freeze'/>", 2.5, "1"},
      {"<animate attributeName='opacity' from='0' to='1' dur='1s' repeatCount='1.5' fill='freeze'/>", 9, "1"},
      {"<animate attributeName='opacity' from='0' to='1' dur='1s' repeatCount='1.5'/>", 1.25, "0.25"},
      {"<animate attributeName='opacity' from='0' to='1' dur='1s' repeatCount='1.5'/>", 1.6, ""},
      {"<animate attributeName='opacity' from='0' to='1' dur='1s' repeatCount='indefinite'/>", 7.75, "0.75"},
      // Key times and their fallback to even spacing.
      {"<animate attributeName='opacity' values='0;1;0' keyTimes='0;0.8;1' dur='1s'/>", 0.9, "0.5"},
      {"<animate attributeName='opacity' values='0;1;0' keyTimes='0;1' dur='1s'/>", 0.9, "0.2"},
      {"<animate attributeName='opacity' values='0;1;0' dur='1s'/>", 0.25, "0.5"},
      // by, from defaults to the base value, one value, zero duration.
      {"<animate attributeName='opacity' by='0.5' dur='1s'/>", 0.5, "0.5"},
      {"<animate attributeName='opacity' from='1' by='-1' dur='1s'/>", 0.25, "0.75"},
      {"<animate attributeName='opacity' to='1' dur='1s'/>", 0.5, "0.625"},
      {"<animate attributeName='opacity' values='0.7' dur='1s' begin='1s'/>", 5, "0.7"},
      {"<animate attributeName='opacity' from='0.1' to='1' dur='0'/>", 3, "0.1"},
      {"<animate attributeName='opacity' dur='1s'/>", 0.5, ""},
      {"<animate attributeName=' ' from='0' to='1' dur='1s'/>", 0.5, ""},
      // Splines, and modes that behave as linear.
      {"<animate attributeName='opacity' from='0' to='1' dur='1s' calcMode='spline' "
       "keySplines='0.42 0 0.58 1'/>", 0.5, "0.5"},
      {"<animate attributeName='opacity' from='0' to='1' dur='1s' calcMode='discrete'/>", 0.3, "0.3"},
      // A later child overrides an earlier one; units are dropped.
      {"<animate attributeName='opacity' from='0' to='1' dur='1s'/>"
       "<animate attributeName='opacity' from='2' to='4' dur='1s'/>", 0.5, "3"},
      {"<animate attributeName='opacity' from='10px' to='20px' dur='1s'/>", 0.5, "15"},
  };
  // Each case builds its own document, so no timing state is shared between cases.
  for (const auto& c : cases) {
    TPrepared p(Doc(c.Anim));
    EXPECT_EQ(ValueAt(p.Shape(), "opacity", c.T), c.Expected) << c.Anim << " @" << c.T;
  }
}

TEST(SvgAnimate, SplineEasing) {
  // A symmetric easing curve crosses 0.5 at 0.5, and control points on the diagonal give the
  // identity.
  EXPECT_NEAR(CubicBezierEase(0.42, 0, 0.58, 1, 0.5), 0.5, 1e-9);
  EXPECT_NEAR(CubicBezierEase(0, 0, 1, 1, 0.3), 0.3, 1e-9);
  // Progress outside 0..1 is clamped to exactly 0 and 1.
  EXPECT_EQ(CubicBezierEase(0.25, 0.1, 0.25, 1, -1), 0);
  EXPECT_EQ(CubicBezierEase(0.25, 0.1, 0.25, 1, 2), 1);
  // ease-in is slower than linear at the start, ease-out faster.
  EXPECT_LT(CubicBezierEase(0.42, 0, 1, 1, 0.25), 0.25);
  EXPECT_GT(CubicBezierEase(0, 0, 0.58, 1, 0.25), 0.25);
  // The spline of the segment being played is used.
  TPrepared p(Doc("<animate attributeName='opacity' values='0;1;2' dur='2s' calcMode='spline' "
                  "keySplines='0 0 1 1; 0.42 0 1 1'/>"));
  EXPECT_EQ(ValueAt(p.Shape(), "opacity", 0.5), "0.5");
  double v = std::stod(ValueAt(p.Shape(), "opacity", 1.5));
  EXPECT_NEAR(v, 1 + CubicBezierEase(0.42, 0, 1, 1, 0.5), 1e-9);
}

TEST(SvgAnimate, SetStaysOnForever) {
  // Even with dur='0.1s', the set keeps 'red' from its begin at 1 s onward, still at t=1000.
  // Before the begin the base fill shows, so the result is "".
  TPrepared p(Doc("<set attributeName='fill' to='red' begin='1s' dur='0.1s'/>", "fill='green'"));
  EXPECT_EQ(ValueAt(p.Shape(), "fill", 0.5), "");
  EXPECT_EQ(ValueAt(p.Shape(), "fill", 1), "red");
  EXPECT_EQ(ValueAt(p.Shape(), "fill", 1000), "red");
}

TEST(SvgAnimate, ColorInterpolation) {
  TPrepared p(Doc("<animateColor attributeName='fill' from='#000' to='#fff' dur='1s'/>"));
  // Halfway from #000 to #fff, 255 × 0.5 = 127.5 comes out as 0x80. For red→blue at 0.25, red 255
  // × 0.75 = 191.25 gives 0xbf and blue 63.75 gives 0x40. The attribute name "STROKE" matches in
  // any letter case.
  EXPECT_EQ(ValueAt(p.Shape(), "fill", 0.5), "#808080");
  EXPECT_EQ(InterpolateValue("red", "blue", "STROKE", 0.25), "#bf0040");
  EXPECT_EQ(InterpolateValue("none", "#ffffff", "fill", 0.5), "#808080");  // failures count as black
  // Values that are neither colours nor numbers, such as path data, come out as "0" here.
  EXPECT_EQ(InterpolateValue("M0 0", "M10 10", "d", 0.5), "0");
}

TEST(SvgAnimate, TransformAnimationsComposeAfterTheStaticTransform) {
  // A quarter of the way through 0→360 is 90 degrees about (12,12), so (24,12) maps to (12,24).
  TPrepared p(Doc("<animateTransform attributeName='transform' type='rotate' from='0 12 12' to='360 12 12' "
                  "dur='1s' repeatCount='indefinite'/>",
                  "transform='translate(100 0)'"));
  TSvgAttrList values;
  TSvgMatrix m;
  bool hasT = false;
  EvaluateNodeAnimations(p.Shape(), 0.25, values, m, hasT);
  ASSERT_TRUE(hasT);
  double x, y;
  SvgTransformPoint(m, 24, 12, x, y);  // 90 degrees about (12, 12)
  EXPECT_NEAR(x, 12, 1e-9);
  // The expected point has no 100-unit shift, so the matrix filled by EvaluateNodeAnimations holds
  // only the animated part, not the static translate.
  EXPECT_NEAR(y, 24, 1e-9);

  struct Case {
    const char* Anim;
    double T, X, Y, EX, EY;
  } cases[] = {
      {"<animateTransform attributeName='transform' type='scale' from='1' to='3' dur='1s'/>", 0.5, 1, 1, 2, 2},
      {"<animateTransform attributeName='transform' type='scale' from='1 1' to='3 1' dur='1s'/>", 0.5, 1, 1, 2, 1},
      {"<animateTransform attributeName='transform' to='10 20' dur='1s'/>", 0.5, 0, 0, 5, 10},
      {"<animateTransform attributeName='transform' type='skewX' values='45' dur='1s'/>", 0.5, 0, 1, 1, 1},
      // Two animations compose in document order: translate, then scale acting first.
      {"<animateTransform attributeName='transform' type='translate' values='10 0' dur='1s'/>"
       "<animateTransform attributeName='transform' type='scale' values='2' dur='1s'/>", 0.5, 1, 1, 12, 2},
  };
  for (const auto& c : cases) {
    TPrepared q(Doc(c.Anim));
    EvaluateNodeAnimations(q.Shape(), c.T, values, m, hasT);
    ASSERT_TRUE(hasT) << c.Anim;
    SvgTransformPoint(m, c.X, c.Y, x, y);
    EXPECT_NEAR(x, c.EX, 1e-9) << c.Anim;
    EXPECT_NEAR(y, c.EY, 1e-9) << c.Anim;
  }
}

TEST(SvgAnimate, BeginChainsAndLoopPeriod) {
  // a starts at 0 and again at b's end; b starts at a's end (1 s). Together they repeat every 2 s,
  // so at t=2.5 a is 0.5 s in, giving opacity 0.5, while x is inactive. At t=3.5 b is 0.5 s in,
  // giving x=5.
  TPrepared p(
      "<svg><rect>"
      "<animate id='a' attributeName='opacity' from='0' to='1' begin='0;b.end' dur='1s'/>"
      "<animate id='b' attributeName='x' from='0' to='10' begin='a.end' dur='1s'/>"
      "</rect></svg>");
  const TSvgNode& a = *FindById(*p.Root, "a");
  const TSvgNode& b = *FindById(*p.Root, "b");
  EXPECT_EQ(a.BeginTime, 0);
  EXPECT_EQ(b.BeginTime, 1);
  EXPECT_EQ(a.LoopPeriod, 2);
  EXPECT_EQ(b.LoopPeriod, 2);
  EXPECT_EQ(p.Duration, 2);
  EXPECT_TRUE(p.HasAnim);
  const TSvgNode& rect = p.Shape();
  EXPECT_EQ(ValueAt(rect, "opacity", 2.5), "0.5");
  EXPECT_EQ(ValueAt(rect, "x", 2.5), "");
  EXPECT_EQ(ValueAt(rect, "x", 3.5), "5");
  EXPECT_EQ(ValueAt(rect, "opacity", 3.5), "");
}

TEST(SvgAnimate, BeginReferences) {
  // base begins at 0.5 s and plays 1 s twice, so its end is 2.5. Offsets add to this: +0.5s gives
  // 3, and -500ms gives 2. Ids match in any letter case. The click event resolves to base's begin.
  // An unknown id, 'indefinite' and an empty value all give 0. A list takes its first entry, and
  // spaces are trimmed.
  struct Case {
    const char* Begin;
    double Expected;
  } cases[] = {
      {"base.begin", 0.5},       {"base.end", 2.5},        {"BASE.end+0.5s", 3},
      {"base.end-500ms", 2},     {"base.click", 0.5},      {"nobody.end", 0},
      {"indefinite", 0},         {"2s; 5s", 2},            {"", 0},
      {" 1.5 ", 1.5},
  };
  for (const auto& c : cases) {
    TPrepared p(std::string("<svg><rect>"
                            "<animate id='base' attributeName='x' begin='0.5s' dur='1s' repeatCount='2' to='1'/>"
                            "<animate id='t' attributeName='y' to='1' dur='1s' begin='") +
                c.Begin + "'/></rect></svg>");
    EXPECT_DOUBLE_EQ(FindById(*p.Root, "t")->BeginTime, c.Expected) << c.Begin;
  }
}

TEST(SvgAnimate, CyclicAndLongReferenceChainsResolve) {
  TPrepared cyc(
      "<svg><rect><animate id='a' attributeName='x' to='1' dur='1s' begin='b.end'/>"
      "<animate id='b' attributeName='x' to='1' dur='1s' begin='a.end'/></rect></svg>");
  // Two animations whose begins wait on each other's end still get finite begin times.
  EXPECT_TRUE(std::isfinite(FindById(*cyc.Root, "a")->BeginTime));
  EXPECT_TRUE(std::isfinite(FindById(*cyc.Root, "b")->BeginTime));
  // A very long chain of sync references is resolved without deep recursion.
  std::string s = "<svg><rect>";
  // Each animation begins at the end of the next one and only the last starts at 0, so the chain
  // is 20000 references deep.
  const int n = 20000;
  for (int i = 0; i < n; ++i)
    s += "<animate id='a" + std::to_string(i) + "' attributeName='x' to='1' dur='1s' begin='" +
         (i + 1 < n ? "a" + std::to_string(i + 1) + ".end" : std::string("0")) + "'/>";
  s += "</rect></svg>";
  // Goes through the public document class rather than TPrepared, so the whole preparation path is
  // covered.
  TKxSvgDocument doc(s);
  EXPECT_TRUE(doc.HasAnimation());
  EXPECT_TRUE(std::isfinite(doc.Duration()));
}

TEST(SvgAnimate, DocumentDuration) {
  struct Case {
    const char* Anims;
    double Duration;
    bool HasAnim;
  } cases[] = {
      {"", 0, false},
      {"<animate attributeName='x' to='1' dur='1.5s' repeatCount='indefinite' begin='3s'/>", 1.5, true},
      {"<animate attributeName='x' to='1' dur='1s' repeatCount='3' begin='0.5s'/>", 3.5, true},
      {"<set attributeName='x' to='1' begin='2s'/>", 2, true},
      {"<animateMotion dur='4s'/>", 4, true},
      {"<animate attributeName='x' to='1' dur='1s'/><animate attributeName='y' to='1' dur='2s'/>", 2, true},
  };
  for (const auto& c : cases) {
    TKxSvgDocument doc(Doc(c.Anims));
    EXPECT_DOUBLE_EQ(doc.Duration(), c.Duration) << c.Anims;
    EXPECT_EQ(doc.HasAnimation(), c.HasAnim) << c.Anims;
  }
}

TEST(SvgAnimate, TimeMayJumpWrapOrRunBackwards) {
  TPrepared p(Doc("<animate attributeName='opacity' from='0' to='1' dur='1s' repeatCount='indefinite'/>"));
  // Frames depend only on t: the same time gives the same value in any order, and times far out
  // (as after a wrapped tick counter) still land inside the cycle.
  EXPECT_EQ(ValueAt(p.Shape(), "opacity", 0.25), "0.25");
  // Only the fractional part matters within the 1 s cycle, so .25 gives 0.25 however large the
  // time. A negative time lies before the begin and yields "".
  EXPECT_EQ(ValueAt(p.Shape(), "opacity", 4294967.25), "0.25");
  EXPECT_EQ(ValueAt(p.Shape(), "opacity", 0.25), "0.25");
  EXPECT_EQ(ValueAt(p.Shape(), "opacity", -1), "");
}

TEST(SvgAnimate, CssSpinBecomesRotateAnimation) {
  TPrepared p(
      "<svg viewBox='0 0 24 24'><style>.s{animation: spin 1s linear infinite}"
      "@keyframes spin{from{transform:rotate(0deg)}to{transform:rotate(360deg)}}</style>"
      "<path class='s' d='M0 0'/></svg>");
  const TSvgNode& path = p.Shape();
  ASSERT_EQ(path.Children.size(), 1u);
  const TSvgNode& a = *path.Children[0];
  EXPECT_EQ(a.Tag, "animatetransform");
  EXPECT_EQ(a.Attr("attributeName"), "transform");
  EXPECT_EQ(a.Attr("type"), "rotate");
  // The rotation centre (12,12) is the middle of the 24-unit viewBox, since the path's own outline
  // is just the point (0,0).
  EXPECT_EQ(a.Attr("values"), "0 12 12;360 12 12");
  EXPECT_EQ(a.Attr("keyTimes"), "0;1");
  EXPECT_EQ(a.Attr("calcMode"), "linear");
  EXPECT_EQ(a.Attr("repeatCount"), "indefinite");
  EXPECT_EQ(a.Attr("dur"), "1s");
  EXPECT_TRUE(p.HasAnim);
  EXPECT_EQ(p.Duration, 1);
}

TEST(SvgAnimate, CssAnimationVariants) {
  struct Case {
    const char* Rule;
    const char* Keyframes;
    const char* Shape;
    // Expected attributes of the first inserted node; Tag "" = no animation.
    const char* Tag;
    const char* Values;
    const char* KeyTimes;
    const char* CalcMode;
    const char* KeySplines;
    const char* Dur;
    const char* Repeat;
  } cases[] = {
      {"animation: spin 1s linear infinite", "@keyframes spin{to{transform:rotate(360deg)}}", "<path class='s'/>",
       "", "", "", "", "", "", ""},
      {"animation: p 2s", "@keyframes p{50%{opacity:.3}}", "<path class='s'/>", "animate", "1;.3;1", "0;0.5;1",
       "linear", "", "2s", "1"},
      {"animation: pulse 2s ease-in-out infinite", "@keyframes pulse{0%,100%{opacity:1}50%{opacity:0.2}}",
       "<path class='s'/>", "animate", "1;0.2;1", "0;0.5;1", "spline", "0.42 0 0.58 1;0.42 0 0.58 1", "2s",
       "indefinite"},
      {"animation: grow 500ms ease 3", "@keyframes grow{from{stroke-width:2px}to{stroke-width:6px}}",
       "<path class='s'/>", "animate", "2;6", "0;1", "spline", "0.25 0.1 0.25 1", "0.5s", "3"},
      {"animation-name: m; animation-duration: 4s; animation-iteration-count: INFINITE; "
       "animation-timing-function: ease-out",
       "@keyframes m{from{transform:translate(0px, 0px)}to{transform:translate(10px,5px)}}", "<path class='s'/>",
       "animatetransform", "0  0;10 5", "0;1", "spline", "0 0 0.58 1", "4s", "indefinite"},
      {"animation: r 1s infinite; transform-origin: left 25%",
       "@keyframes r{from{transform:rotate(0)}to{transform:rotate(90deg)}}", "<path class='s'/>",
       "animatetransform", "0 0 6;90 0 6", "0;1", "linear", "", "1s", "indefinite"},
      {"animation: k 1s", "@keyframes k{from{transform:skewX(10deg)}to{transform:skewX(20deg)}}",
       "<path class='s'/>", "", "", "", "", "", "", ""},
      {"animation: f 1s", "@keyframes f{from{fill:red}to{fill:blue}}", "<path class='s' fill='green'/>",
       "animate", "red;blue", "0;1", "linear", "", "1s", "1"},
      {"animation: missing 1s", "@keyframes other{to{opacity:0}}", "<path class='s'/>", "", "", "", "", "", "", ""},
      {"animation: 1s linear", "@keyframes x{to{opacity:0}}", "<path class='s'/>", "", "", "", "", "", "", ""},
  };
  for (const auto& c : cases) {
    TPrepared p(std::string("<svg viewBox='0 0 24 24'><style>.s{") + c.Rule + "}" + c.Keyframes + "</style>" +
                c.Shape + "</svg>");
    const TSvgNode& shape = p.Shape();
    if (c.Tag[0] == 0) {
      EXPECT_TRUE(shape.Children.empty()) << c.Rule;
      continue;
    }
    ASSERT_FALSE(shape.Children.empty()) << c.Rule;
    const TSvgNode& a = *shape.Children[0];
    EXPECT_EQ(a.Tag, c.Tag) << c.Rule;
    EXPECT_EQ(a.Attr("values"), c.Values) << c.Rule;
    EXPECT_EQ(a.Attr("keyTimes"), c.KeyTimes) << c.Rule;
    EXPECT_EQ(a.Attr("calcMode"), c.CalcMode) << c.Rule;
    EXPECT_EQ(a.Attr("keySplines"), c.KeySplines) << c.Rule;
    EXPECT_EQ(a.Attr("dur"), c.Dur) << c.Rule;
    EXPECT_EQ(a.Attr("repeatCount"), c.Repeat) << c.Rule;
  }
}

TEST(SvgAnimate, SmilWinsOverCss) {
  TPrepared p(
      "<svg><style>.s{animation: o 1s infinite} @keyframes o{from{opacity:0}to{opacity:1}}</style>"
      "<rect class='s'><animate attributeName='opacity' from='0.5' to='0.5' dur='1s'/></rect></svg>");
  const TSvgNode& rect = p.Shape();
  // The CSS rule adds a node beside the SMIL child, making two.
  ASSERT_EQ(rect.Children.size(), 2u);
  // At 0.25 s CSS alone would give 0.25, but the SMIL value 0.5 shows instead.
  EXPECT_EQ(ValueAt(rect, "opacity", 0.25), "0.5");
  EXPECT_EQ(ValueAt(rect, "opacity", 1.25), "0.25");  // the SMIL one has ended; CSS still runs
}

}  // namespace
