// Rendering: viewport placement, paint and opacity rules, the cascade at render time, strokes and
// dashes, animation at chosen times, refusal of bad targets, and hostile geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gfx/Bitmap32.h"
#include "gfx/Color32.h"
#include "uKxSvgRender.h"

namespace {

struct TRendered {
  TBitmap32 Bmp;
  bool Ok = false;
  TColor32 At(int x, int y) const { return Bmp.Pixel(x, y); }
  int Alpha(int x, int y) const { return AlphaComponent(At(x, y)); }
};

TRendered Render(const std::string& svg, int w, int h, double t = 0, bool useOverride = false,
                 TColor32 overrideColor = 0, float opacity = 1) {
  TRendered r;
  TKxSvgDocument doc(svg);
  r.Ok = doc.RenderAt(&r.Bmp, w, h, t, overrideColor, useOverride, opacity);
  return r;
}

// Counts pixels whose alpha is at least half.
int Covered(const TBitmap32& b) {
  int n = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (AlphaComponent(b.Pixel(x, y)) >= 128) ++n;
  return n;
}

TEST(SvgRender, ViewportFitsAndCentres) {
  // A 24 x 24 viewBox at 48 x 32: scale 32/24, content from x = 8 to x = 40.
  auto r = Render("<svg viewBox='0 0 24 24'><rect width='24' height='24' fill='red'/></svg>", 48, 32);
  ASSERT_TRUE(r.Ok);
  ASSERT_EQ(r.Bmp.Width(), 48);
  ASSERT_EQ(r.Bmp.Height(), 32);
  EXPECT_EQ(r.Alpha(7, 16), 0);
  EXPECT_EQ(r.At(8, 16), Color32(255, 0, 0));
  EXPECT_EQ(r.At(39, 0), Color32(255, 0, 0));
  EXPECT_EQ(r.Alpha(40, 31), 0);
  // A viewBox not at the origin.
  r = Render("<svg viewBox='10 10 10 10'><rect x='10' y='10' width='5' height='5' fill='blue'/></svg>", 20, 20);
  EXPECT_EQ(r.At(9, 9), Color32(0, 0, 255));
  EXPECT_EQ(r.Alpha(10, 10), 0);
  // No viewBox: width and height give the user space; without them user units are pixels.
  r = Render("<svg width='10' height='10'><rect width='5' height='5'/></svg>", 20, 20);
  EXPECT_EQ(r.At(9, 9), Color32(0, 0, 0));
  EXPECT_EQ(r.Alpha(10, 10), 0);
  r = Render("<svg><rect x='2' y='3' width='4' height='5' fill='lime'/></svg>", 20, 20);
  EXPECT_EQ(r.At(2, 3), Color32(0, 255, 0));
  EXPECT_EQ(r.At(5, 7), Color32(0, 255, 0));
  EXPECT_EQ(r.Alpha(6, 7), 0);
  EXPECT_EQ(r.Alpha(1, 3), 0);
}

TEST(SvgRender, TargetIsResizedAndCleared) {
  // Whatever the target held before (nothing, pixels at another size or at this size, pixels it
  // was emptied of), a render leaves only the document's pixels.
  struct TCase {
    const char* Name;
    int W, H;      // target size before the render
    bool Emptied;  // filled, then resized to nothing
  };
  const TCase cases[] = {
      {"fresh", 0, 0, false}, {"smaller", 3, 3, false}, {"same size", 10, 10, false}, {"emptied", 10, 10, true}};
  const std::string text = "<svg viewBox='0 0 10 10'><rect width='5' height='10'/></svg>";
  TKxSvgDocument doc(text);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBitmap32 bmp;
    if (c.W > 0) {
      bmp.SetSize(c.W, c.H);
      bmp.Clear(clWhite32);
    }
    if (c.Emptied) bmp.SetSize(0, 0);
    ASSERT_TRUE(doc.RenderAt(&bmp, 10, 10, 0, 0, false, 1));
    EXPECT_EQ(bmp.Width(), 10);
    EXPECT_EQ(bmp.Height(), 10);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) ASSERT_EQ(bmp.Pixel(x, y), x < 5 ? clBlack32 : 0u) << x << "," << y;
    TBitmap32 once;
    if (c.W > 0) {
      once.SetSize(c.W, c.H);
      once.Clear(clWhite32);
    }
    if (c.Emptied) once.SetSize(0, 0);
    ASSERT_TRUE(RenderSvgToBitmap32(text, &once, 10, 10, 0, false, 1));
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) ASSERT_EQ(once.Pixel(x, y), bmp.Pixel(x, y)) << x << "," << y;
  }
}

TEST(SvgRender, RefusesBadTargets) {
  TKxSvgDocument doc("<svg viewBox='0 0 10 10'><rect width='5' height='10'/></svg>");
  TBitmap32 bmp;
  EXPECT_FALSE(doc.RenderAt(nullptr, 10, 10, 0, 0, false, 1));
  EXPECT_FALSE(doc.RenderAt(&bmp, 0, 10, 0, 0, false, 1));
  EXPECT_FALSE(doc.RenderAt(&bmp, 10, -1, 0, 0, false, 1));
  // A raster beyond the engine's limit is refused instead of allocated.
  EXPECT_FALSE(doc.RenderAt(&bmp, 1000000, 1000000, 0, 0, false, 1));
  EXPECT_FALSE(doc.RenderAt(&bmp, kSvgMaxRasterSide + 1, 1, 0, 0, false, 1));
  TKxSvgDocument none("plain text");
  EXPECT_FALSE(none.IsValid());
  EXPECT_FALSE(none.RenderAt(&bmp, 10, 10, 0, 0, false, 1));
  EXPECT_FALSE(RenderSvgToBitmap32("plain", &bmp, 10, 10, 0, false, 1));
  EXPECT_FALSE(RenderSvgToBitmap32("<svg/>", nullptr, 10, 10, 0, false, 1));
  EXPECT_FALSE(RenderSvgToBitmap32("<svg/>", &bmp, 10, 0, 0, false, 1));
  EXPECT_TRUE(RenderSvgToBitmap32("<svg/>", &bmp, 10, 10, 0, false, 1));
}

TEST(SvgRender, PaintAndOpacityRules) {
  struct Case {
    const char* Body;
    TColor32 Expected;  // the pixel at (5, 5) of a 10 x 10 render
  } cases[] = {
      {"<rect width='10' height='10'/>", Color32(0, 0, 0)},
      {"<rect width='10' height='10' fill='url(#g)'/>", Color32(0, 0, 0)},
      {"<rect width='10' height='10' fill='none'/>", 0},
      {"<rect width='10' height='10' fill='#zzz' />", Color32(0, 0, 0)},
      {"<g fill='red'><rect width='10' height='10' fill='bogus-but-parsed'/></g>", Color32(0, 0, 0)},
      {"<g fill='red'><rect width='10' height='10' fill='#12'/></g>", Color32(255, 0, 0)},  // failed parse
      {"<g opacity='0.5'><rect width='10' height='10' fill='blue' fill-opacity='0.5'/></g>", Color32(0, 0, 255, 64)},
      {"<rect width='10' height='10' fill='blue' opacity='50%'/>", Color32(0, 0, 255)},  // 50 clamps to 1
      {"<rect width='10' height='10' fill='green' style='fill:red;stroke:blue'/>", Color32(255, 0, 0)},
      {"<rect width='10' height='10' style='fill:blue\nfill:red'/>", Color32(255, 0, 0)},  // line breaks cut too
      {"<rect width='10' height='10' style='fill:red&#10;'/>", Color32(0, 0, 0)},  // no character references
      {"<rect width='10' height='10' style='fill: red' fill-opacity='0'/>", 0},
      {"<defs><rect width='10' height='10' fill='red'/></defs>", 0},
      {"<symbol><rect width='10' height='10'/></symbol><use href='#x'/><text>t</text>", 0},
      {"<a><svg x='5' viewBox='0 0 1 1'><rect width='10' height='10' fill='red'/></svg></a>", Color32(255, 0, 0)},
      {"<rect width='10' height='10' fill='red' display='none'/>", Color32(255, 0, 0)},
      {"<rect width='10' height='0' fill='red'/><circle r='-1'/><ellipse rx='3'/>", 0},
  };
  for (const auto& c : cases) {
    auto r = Render(std::string("<svg viewBox='0 0 10 10'>") + c.Body + "</svg>", 10, 10);
    ASSERT_TRUE(r.Ok);
    TColor32 got = r.At(5, 5);
    if (AlphaComponent(c.Expected) == 0)
      EXPECT_EQ(AlphaComponent(got), 0) << c.Body;
    else
      EXPECT_EQ(got, c.Expected) << c.Body;
  }
}

TEST(SvgRender, OverrideColourKeepsOpacities) {
  const char* svg =
      "<svg viewBox='0 0 20 10'><rect width='10' height='10' fill='red'/>"
      "<rect x='10' width='10' height='10' fill='blue' fill-opacity='0.5'/></svg>";
  auto r = Render(svg, 20, 10, 0, true, Color32(0, 128, 0));
  EXPECT_EQ(r.At(5, 5), Color32(0, 128, 0));
  EXPECT_EQ(r.At(15, 5), Color32(0, 128, 0, 128));
  // The caller's opacity multiplies everything.
  r = Render(svg, 20, 10, 0, false, 0, 0.5f);
  EXPECT_EQ(r.At(5, 5), Color32(255, 0, 0, 128));
  EXPECT_EQ(r.At(15, 5), Color32(0, 0, 255, 64));
}

TEST(SvgRender, FillRules) {
  const char* d = "M0 0 H20 V20 H0 Z M5 5 H15 V15 H5 Z";  // both squares wound the same way
  auto nz = Render(std::string("<svg viewBox='0 0 20 20'><path d='") + d + "'/></svg>", 20, 20);
  auto eo = Render(std::string("<svg viewBox='0 0 20 20'><path fill-rule='evenodd' d='") + d + "'/></svg>", 20, 20);
  EXPECT_EQ(nz.Alpha(10, 10), 255);
  EXPECT_EQ(eo.Alpha(10, 10), 0);
  EXPECT_EQ(eo.Alpha(2, 2), 255);
  // Open outlines are filled as if closed.
  auto open = Render("<svg viewBox='0 0 20 20'><polyline points='0,0 20,0 20,20'/></svg>", 20, 20);
  EXPECT_EQ(open.Alpha(18, 5), 255);
  EXPECT_EQ(open.Alpha(2, 15), 0);
}

TEST(SvgRender, StrokesAndWidths) {
  // fill none with a red stroke: only the outline, 1 unit x scale wide.
  auto r = Render("<svg viewBox='0 0 10 10'><rect x='2' y='2' width='6' height='6' fill='none' stroke='red'/></svg>",
                  40, 40);
  EXPECT_EQ(r.At(8, 20), Color32(255, 0, 0));  // the left edge at x = 8, 4 px wide
  EXPECT_EQ(r.Alpha(20, 20), 0);
  EXPECT_EQ(r.Alpha(3, 20), 0);
  // A non-uniform scale strokes with the geometric mean of the axis scales.
  r = Render("<svg viewBox='0 0 40 40'><line x1='0' y1='20' x2='40' y2='20' stroke='black' stroke-width='2' "
             "transform='scale(4 1)'/></svg>",
             40, 40);
  int rows = 0;
  for (int y = 0; y < 40; ++y)
    if (r.Alpha(2, y) >= 128) ++rows;
  EXPECT_EQ(rows, 4);  // 2 x sqrt(4 x 1)
  // A very thin stroke is still drawn (0.2 px), and stroke-width accepts a px suffix.
  r = Render("<svg viewBox='0 0 10 10'><line x1='0' y1='5' x2='10' y2='5' stroke='black' stroke-width='0.001'/></svg>",
             10, 10);
  EXPECT_GT(r.Alpha(5, 4) + r.Alpha(5, 5), 0);
  r = Render("<svg viewBox='0 0 10 10'><line x1='0' y1='5' x2='10' y2='5' stroke='black' stroke-width='4px'/></svg>",
             10, 10);
  EXPECT_EQ(r.Alpha(5, 3), 255);
  EXPECT_EQ(r.Alpha(5, 6), 255);
  EXPECT_EQ(r.Alpha(5, 1), 0);
}

TEST(SvgRender, ZeroLengthSubPathsShowTheirCaps) {
  auto dot = [](const char* cap) {
    return Render(std::string("<svg viewBox='0 0 20 20'><path d='M10 10 L10 10' stroke='black' stroke-width='8' "
                              "stroke-linecap='") +
                      cap + "'/></svg>",
                  20, 20);
  };
  auto round = dot("round"), square = dot("square"), butt = dot("butt");
  EXPECT_EQ(round.Alpha(10, 10), 255);
  EXPECT_EQ(round.Alpha(6, 6), 0);      // outside the circle of radius 4
  EXPECT_EQ(square.Alpha(6, 6), 255);   // inside the 8 x 8 square
  EXPECT_EQ(Covered(butt.Bmp), 0);
}

TEST(SvgRender, ClosedFlagCoversTheWholePath) {
  // Both sub-paths are stroked closed because the path contains a z: the second one gets its
  // closing edge from (20,10) back to (20,0)... and the first from (10,0) back to (0,0).
  auto closed = Render("<svg viewBox='0 0 30 30'><path fill='none' stroke='black' stroke-width='2' "
                       "d='M2 2 L10 2 L10 10 M20 2 L20 10 L28 10 Z'/></svg>",
                       30, 30);
  auto open = Render("<svg viewBox='0 0 30 30'><path fill='none' stroke='black' stroke-width='2' "
                     "d='M2 2 L10 2 L10 10 M20 2 L20 10 L28 10'/></svg>",
                     30, 30);
  EXPECT_EQ(closed.Alpha(6, 6), 255);  // the diagonal (10,10)-(2,2) of the first sub-path
  EXPECT_EQ(open.Alpha(6, 6), 0);
}

TEST(SvgRender, Dashes) {
  auto dashed = [](const char* attrs) {
    return Render(std::string("<svg viewBox='0 0 40 4'><line x1='0' y1='2' x2='40' y2='2' stroke='black' "
                              "stroke-width='2' ") +
                      attrs + "/></svg>",
                  40, 4);
  };
  auto single = dashed("stroke-dasharray='4'");
  auto pair = dashed("stroke-dasharray='4 4'");
  EXPECT_EQ(Covered(single.Bmp), Covered(pair.Bmp));
  EXPECT_EQ(single.Alpha(2, 2), 255);
  EXPECT_EQ(single.Alpha(6, 2), 0);
  EXPECT_EQ(single.Alpha(10, 2), 255);
  auto solid = dashed("stroke-dasharray='none'");
  EXPECT_EQ(Covered(solid.Bmp), 80);
  auto offset = dashed("stroke-dasharray='4' stroke-dashoffset='4'");
  EXPECT_EQ(offset.Alpha(2, 2), 0);
  EXPECT_EQ(offset.Alpha(6, 2), 255);
  // Patterns that cannot be walked are drawn solid rather than looping.
  for (const char* bad : {"stroke-dasharray='0'", "stroke-dasharray='0 0'", "stroke-dasharray='4 -4'",
                          "stroke-dasharray='x'"})
    EXPECT_EQ(Covered(dashed(bad).Bmp), 80) << bad;
  // A line reaching far outside is clipped before dashing, and the visible dashes keep the phase
  // they have from the line's real start.
  auto far = Render("<svg viewBox='0 0 40 4'><line x1='-100000' y1='2' x2='40' y2='2' stroke='black' "
                    "stroke-width='2' stroke-dasharray='4 4'/></svg>",
                    40, 4);
  EXPECT_EQ(far.Alpha(2, 2), 255);
  EXPECT_EQ(far.Alpha(6, 2), 0);
  EXPECT_EQ(far.Alpha(10, 2), 255);
  // A pattern far finer than a pixel on a long line is drawn as a lighter solid line.
  auto fine = dashed("stroke-dasharray='0.00001 0.00003'");
  EXPECT_EQ(fine.Alpha(10, 2), 64);
}

TEST(SvgRender, HostileGeometryStaysBounded) {
  const char* cases[] = {
      "<path d='M-1e30 -1e30 L1e30 5 L5 1e30 Z' fill='red'/>",
      "<path d='M0 0 C1e300 1e300 -1e300 1e300 10 10 Z'/>",
      "<line x1='-1e20' y1='5' x2='1e20' y2='5' stroke='black' stroke-dasharray='1 1'/>",
      "<rect width='1e38' height='1e38' stroke='black' stroke-width='1e30' stroke-linejoin='round'/>",
      "<circle r='1e300' cx='-1e300' stroke='red' stroke-width='1e300'/>",
      "<path d='M0 0 L10 0' stroke='black' stroke-width='1e400' stroke-linecap='round'/>",
      "<g transform='scale(1e300)'><rect width='1e300' height='1' stroke='black'/></g>",
      "<g transform='matrix(0 0 0 0 0 0)'><rect width='10' height='10' stroke='black'/></g>",
  };
  for (const char* body : cases) {
    auto r = Render(std::string("<svg viewBox='0 0 10 10'>") + body + "</svg>", 16, 16);
    EXPECT_TRUE(r.Ok) << body;
  }
  // The huge triangle still covers the visible area correctly after clipping.
  auto r = Render("<svg viewBox='0 0 10 10'><path d='M-1e6 -1e6 L1000010 -1e6 L-1e6 1000010 Z' fill='red'/></svg>", 10, 10);
  EXPECT_EQ(r.At(1, 1), Color32(255, 0, 0));
  EXPECT_EQ(r.Alpha(8, 8), 0);
  // A huge intrinsic size allocates nothing by itself.
  TKxSvgDocument big("<svg width='1e30' height='1e30' viewBox='0 0 1e30 1e30'><rect width='1e30' height='1e30'/></svg>");
  float w, h;
  big.GetOriginalSize(w, h);
  EXPECT_GT(w, 1e29f);
  TBitmap32 bmp;
  EXPECT_TRUE(big.RenderAt(&bmp, 8, 8, 0, 0, false, 1));
  EXPECT_EQ(bmp.Pixel(4, 4), clBlack32);
}

TEST(SvgRender, AnimationAtChosenTimes) {
  const char* svg =
      "<svg viewBox='0 0 24 24'><rect x='12' y='10' width='12' height='4' fill='red'>"
      "<animateTransform attributeName='transform' type='rotate' from='0 12 12' to='360 12 12' dur='1s' "
      "repeatCount='indefinite'/>"
      "<animate attributeName='fill' values='red;blue' dur='1s' keyTimes='0;0.5' calcMode='discrete'/>"
      "</rect></svg>";
  TKxSvgDocument doc(svg);
  ASSERT_TRUE(doc.HasAnimation());
  EXPECT_DOUBLE_EQ(doc.Duration(), 1);
  TBitmap32 bmp;
  ASSERT_TRUE(doc.RenderAt(&bmp, 24, 24, 0, 0, false, 1));
  EXPECT_EQ(bmp.Pixel(20, 12), Color32(255, 0, 0));
  EXPECT_EQ(AlphaComponent(bmp.Pixel(12, 20)), 0);
  // A quarter turn later the bar points down.
  ASSERT_TRUE(doc.RenderAt(&bmp, 24, 24, 0.25, 0, false, 1));
  EXPECT_EQ(AlphaComponent(bmp.Pixel(20, 12)), 0);
  EXPECT_EQ(bmp.Pixel(11, 20), Color32(128, 0, 128));  // halfway from red to blue at p = 0.25
  // Rendering does not change the tree: time 0 again gives the first picture.
  ASSERT_TRUE(doc.RenderAt(&bmp, 24, 24, 0, 0, false, 1));
  EXPECT_EQ(bmp.Pixel(20, 12), Color32(255, 0, 0));
  // RenderSvgToBitmap32 renders at time 0 with the same preparation (here a CSS rule).
  ASSERT_TRUE(RenderSvgToBitmap32("<svg viewBox='0 0 10 10'><style>rect{fill:blue}</style>"
                                  "<rect width='10' height='10'><set attributeName='fill' to='lime'/></rect></svg>",
                                  &bmp, 10, 10, 0, false, 1));
  EXPECT_EQ(bmp.Pixel(5, 5), Color32(0, 255, 0));
}

TEST(SvgRender, AnimatedGeometryAndStyleOverride) {
  const char* svg =
      "<svg viewBox='0 0 20 20'><rect width='5' height='20' style='fill:red'>"
      "<animate attributeName='width' from='5' to='15' dur='1s' fill='freeze'/>"
      "<animate attributeName='fill' to='blue' dur='1s' begin='0.5s' fill='freeze'/>"
      "</rect></svg>";
  TKxSvgDocument doc(svg);
  TBitmap32 bmp;
  doc.RenderAt(&bmp, 20, 20, 0, 0, false, 1);
  EXPECT_EQ(AlphaComponent(bmp.Pixel(7, 10)), 0);
  EXPECT_EQ(bmp.Pixel(2, 10), Color32(255, 0, 0));
  doc.RenderAt(&bmp, 20, 20, 5, 0, false, 1);
  EXPECT_EQ(bmp.Pixel(14, 10), Color32(0, 0, 255));  // an animated value beats the inline style
}

}  // namespace

// Flattened path data is kept between renders: a document rendered again, at another size, after
// other documents, or with its path animated must look exactly as a first render does.
TEST(SvgRender, KeptPathsNeverShowStaleOutlines) {
  // Leading blanks make each reference's path data text new, so that nothing kept can serve it.
  auto curveWith = [](int blanks) {
    return "<svg viewBox='0 0 40 40'><path d='" + std::string(std::size_t(blanks), ' ') +
           "M4 20 C4 4 36 4 36 20 S4 36 4 20Z' fill='#204080' stroke='#000' stroke-width='2'/></svg>";
  };
  const std::string curve = curveWith(0);
  const std::string left = "<svg viewBox='0 0 40 40'><path d='M0 0H20V40H0Z' fill='#000'/></svg>";
  const std::string right = "<svg viewBox='0 0 40 40'><path d='M20 0H40V40H20Z' fill='#000'/></svg>";
  auto same = [](const TBitmap32& a, const TBitmap32& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return true;
  };
  // The same document at changing sizes matches separate documents at each size.
  TKxSvgDocument doc(curve);
  int blanks = 0;
  for (int size : {24, 256, 48, 24, 256}) {
    SCOPED_TRACE(size);
    TBitmap32 kept;
    ASSERT_TRUE(doc.RenderAt(&kept, size, size, 0, 0, false, 1.0f));
    EXPECT_TRUE(same(kept, Render(curveWith(++blanks), size, size).Bmp));
  }
  // Documents made and freed in turn (their elements may reuse addresses) each draw their own path.
  for (int i = 0; i < 4; ++i) {
    auto l = Render(left, 40, 40), r = Render(right, 40, 40);
    EXPECT_EQ(l.Alpha(5, 20), 255);
    EXPECT_EQ(l.Alpha(35, 20), 0);
    EXPECT_EQ(r.Alpha(5, 20), 0);
    EXPECT_EQ(r.Alpha(35, 20), 255);
  }
  // Animated path data follows the clock on one document.
  TKxSvgDocument moving(
      "<svg viewBox='0 0 40 40'><path d='M0 0H20V40H0Z' fill='#000'>"
      "<set attributeName='d' to='M20 0H40V40H20Z' begin='1s'/></path></svg>");
  for (double t : {0.0, 2.0, 0.0, 2.0}) {
    SCOPED_TRACE(t);
    TBitmap32 b;
    ASSERT_TRUE(moving.RenderAt(&b, 40, 40, t, 0, false, 1.0f));
    EXPECT_EQ(AlphaComponent(b.Pixel(5, 20)), t < 1 ? 255 : 0);
    EXPECT_EQ(AlphaComponent(b.Pixel(35, 20)), t < 1 ? 0 : 255);
  }
}

TEST(SvgRender, RendersInTurnMatchTheirFirstRender) {
  // Outline buffers are kept between renders: documents with more, fewer and far larger outlines
  // rendered in turn must each draw exactly what they drew the first time.
  std::string many = "<svg viewBox='0 0 64 64'>";
  for (int i = 0; i < 12; ++i)
    many += "<circle cx='" + std::to_string(6 + 5 * i) + "' cy='" + std::to_string(10 + 4 * i) +
            "' r='7' fill='#80c040' stroke='#102030' stroke-width='1.5'/>";
  many += "</svg>";
  std::string huge = "<svg viewBox='0 0 64 64'><polyline fill='#c04080' stroke='#000' points='";
  for (int i = 0; i < 40000; ++i)
    huge += std::to_string(32 + 30 * std::cos(i * 0.01) * (i % 7) / 7.0) + "," +
            std::to_string(32 + 30 * std::sin(i * 0.013)) + " ";
  huge += "'/></svg>";
  const std::string few = "<svg viewBox='0 0 64 64'><rect x='3' y='5' width='40' height='30' fill='none' "
                          "stroke='#204080' stroke-width='3'/></svg>";
  std::vector<std::unique_ptr<TKxSvgDocument>> docs;
  for (const std::string* text : {&std::as_const(many), &std::as_const(huge), &few}) docs.push_back(std::make_unique<TKxSvgDocument>(*text));
  std::vector<TBitmap32> first(docs.size());
  for (std::size_t i = 0; i < docs.size(); ++i) ASSERT_TRUE(docs[i]->RenderAt(&first[i], 64, 64, 0, 0, false, 1.0f));
  for (std::size_t i : {2u, 0u, 1u, 2u, 1u, 0u}) {
    SCOPED_TRACE(i);
    TBitmap32 again;
    ASSERT_TRUE(docs[i]->RenderAt(&again, 64, 64, 0, 0, false, 1.0f));
    int changed = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) changed += again.Pixel(x, y) != first[i].Pixel(x, y);
    EXPECT_EQ(changed, 0);
    EXPECT_GT(Covered(again), 100);
  }
}

TEST(SvgRender, KeptOutlinesDrawAsAFirstRenderDoes) {
  // Outlines are kept per element between renders of a document and replayed while the matrix,
  // raster size and stroke settings stay; colours, opacities and override may change in between,
  // and a render where nothing showed must still leave outlines that draw right later.
  const std::string text =
      "<svg viewBox='0 0 40 40'>"
      "<rect x='2' y='3' width='20' height='14' rx='3' fill='#208040' stroke='#000' stroke-width='2' "
      "stroke-dasharray='3 1'/>"
      "<path d='M5 30 L5 30 M10 30 H30' stroke='#c00' stroke-width='3' stroke-linecap='round' fill='none'/>"
      "<circle cx='30' cy='12' r='6' fill='#00f' fill-opacity='0.5' stroke='#ff0' "
      "stroke-dasharray='0.0001 0.0001'/>"
      "<g transform='translate(2 2)'><polyline points='1 36 8 33 14 38' fill='none' stroke='#808'>"
      "<animateTransform attributeName='transform' type='translate' values='0 0;6 0' dur='2s'/></polyline></g>"
      "<ellipse cx='20' cy='20' rx='8' ry='3' fill='#f80'><set attributeName='fill' to='none' begin='1s'/>"
      "</ellipse></svg>";
  struct TCase {
    int Size;
    double Time;
    bool UseOverride;
    TColor32 Override;
    float Opacity;
  };
  const TCase cases[] = {
      {40, 0, false, 0, 0.0f},  // nothing shows
      {40, 0, false, 0, 1.0f},          {40, 0, true, 0x00FFFFFFu, 1.0f},  // nor with a clear override {40, 0, true, 0xFF336699u, 0.5f},
      {64, 0.5, false, 0, 1.0f},        {40, 1.5, false, 0, 1.0f},        {40, 0, false, 0, 1.0f},
      {64, 0.5, false, 0, 1.0f},        {64, 1.5, true, 0xC0102030u, 1.0f},
  };
  TKxSvgDocument doc(text);
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Size << " px at " << c.Time << " s, opacity " << c.Opacity);
    TBitmap32 kept;
    ASSERT_TRUE(doc.RenderAt(&kept, c.Size, c.Size, c.Time, c.Override, c.UseOverride, c.Opacity));
    // The reference draws straight from the shapes: rendered once from the text at time 0, or by
    // a new document otherwise.
    TBitmap32 first;
    if (c.Time == 0)
      ASSERT_TRUE(RenderSvgToBitmap32(text, &first, c.Size, c.Size, c.Override, c.UseOverride, c.Opacity));
    else
      ASSERT_TRUE(TKxSvgDocument(text).RenderAt(&first, c.Size, c.Size, c.Time, c.Override, c.UseOverride, c.Opacity));
    int changed = 0;
    for (int y = 0; y < c.Size; ++y)
      for (int x = 0; x < c.Size; ++x) changed += kept.Pixel(x, y) != first.Pixel(x, y);
    EXPECT_EQ(changed, 0);
    const bool shows = c.Opacity > 0 && !(c.UseOverride && AlphaComponent(c.Override) == 0);
    EXPECT_EQ(Covered(kept) > 0, shows);
  }
}
