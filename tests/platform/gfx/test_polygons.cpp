// Anti-aliased polygon filling checked against analytic shapes.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gfx/Color32.h"
#include "gfx/Polygons.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A transparent bitmap; filling with opaque white leaves coverage in the alpha channel.
TBitmap32 Canvas(int w, int h) {
  TBitmap32 b(w, h);
  b.Clear(0);
  return b;
}

int Cov(const TBitmap32& b, int x, int y) { return AlphaComponent(b.Pixel(x, y)); }

double CoverageSum(const TBitmap32& b) {
  double s = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) s += Cov(b, x, y);
  return s / 255.0;
}

double ShoelaceArea(const TArrayOfFloatPoint& p) {
  double a = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto& u = p[i];
    const auto& v = p[(i + 1) % p.size()];
    a += double(u.X) * v.Y - double(v.X) * u.Y;
  }
  return std::fabs(a) / 2;
}

TArrayOfFloatPoint Box(float l, float t, float r, float b) { return Rectangle(FloatRect(l, t, r, b)); }

}  // namespace

TEST(PolygonFill, CircleAreaMatchesAnalyticArea) {
  struct Case { float cx, cy, r; };
  for (const Case& c : {Case{20.5f, 21.7f, 10.3f}, Case{50.f, 50.f, 40.f}, Case{33.25f, 30.6f, 3.3f}}) {
    TBitmap32 b = Canvas(100, 100);
    TArrayOfFloatPoint circle = Circle(c.cx, c.cy, c.r, 512);
    PolygonFS(b, circle, clWhite32, pfWinding);
    const double sum = CoverageSum(b);
    // The rasteriser is exact up to 8-bit rounding along the rim; the 512-gon is within 0.01 %.
    EXPECT_NEAR(sum, ShoelaceArea(circle), 0.002 * ShoelaceArea(circle) + 0.5) << c.r;
    EXPECT_NEAR(sum, kPi * c.r * c.r, 0.01 * kPi * c.r * c.r) << c.r;
  }
}

TEST(PolygonFill, PixelAlignedRectangleFillsExactly) {
  for (TPolyFillMode mode : {pfAlternate, pfWinding}) {
    TBitmap32 b = Canvas(20, 16);
    PolygonFS(b, Box(3, 4, 13, 9), clWhite32, mode);
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        const bool inside = x >= 3 && x < 13 && y >= 4 && y < 9;
        ASSERT_EQ(Cov(b, x, y), inside ? 255 : 0) << x << "," << y << " mode " << mode;
        if (inside) {
          ASSERT_EQ(b.Pixel(x, y), clWhite32);
        }
      }
  }
}

TEST(PolygonFill, HalfPixelEdgesGiveHalfCoverage) {
  TBitmap32 b = Canvas(12, 10);
  PolygonFS(b, Box(2.5f, 2.f, 7.5f, 6.5f), clWhite32);
  EXPECT_NEAR(Cov(b, 2, 3), 128, 1);  // left edge through the pixel middle
  EXPECT_NEAR(Cov(b, 7, 3), 128, 1);  // right edge
  EXPECT_NEAR(Cov(b, 4, 6), 128, 1);  // bottom edge
  EXPECT_NEAR(Cov(b, 2, 6), 64, 1);   // corner: a quarter
  EXPECT_EQ(Cov(b, 4, 3), 255);
  EXPECT_EQ(Cov(b, 1, 3), 0);
  EXPECT_EQ(Cov(b, 8, 3), 0);
  EXPECT_EQ(Cov(b, 4, 1), 0);

  // A diagonal through a pixel's corners halves it; the pixels beside it stay whole or empty.
  TBitmap32 d = Canvas(8, 8);
  PolygonFS(d, TArrayOfFloatPoint{{0, 0}, {8, 0}, {0, 8}}, clWhite32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const int expected = x + y < 7 ? 255 : (x + y == 7 ? 128 : 0);
      EXPECT_NEAR(Cov(d, x, y), expected, 1) << x << "," << y;
    }
}

TEST(PolygonFill, PentagramCentreDependsOnFillRule) {
  TArrayOfFloatPoint star;
  for (int i = 0; i < 5; ++i) {
    const double a = -kPi / 2 + i * 4 * kPi / 5;  // every second vertex of a pentagon
    star.push_back(FloatPoint(float(50 + 40 * std::cos(a)), float(50 + 40 * std::sin(a))));
  }
  TBitmap32 evenOdd = Canvas(100, 100), nonZero = Canvas(100, 100);
  PolygonFS(evenOdd, star, clWhite32, pfAlternate);
  PolygonFS(nonZero, star, clWhite32, pfWinding);
  EXPECT_EQ(Cov(evenOdd, 50, 52), 0);
  EXPECT_EQ(Cov(nonZero, 50, 52), 255);
  // A point in one of the tips is covered once: both rules fill it.
  EXPECT_EQ(Cov(evenOdd, 50, 14), 255);
  EXPECT_EQ(Cov(nonZero, 50, 14), 255);
}

TEST(PolygonFill, HolesFollowWindingAndFillRule) {
  // An outer square with an inner square: with the same winding the non-zero rule fills the
  // inner one, with the opposite winding it is a hole; even-odd always makes a hole.
  const TArrayOfFloatPoint outer = Box(2, 2, 18, 18);
  const TArrayOfFloatPoint inner = Box(6, 6, 14, 14);
  const TArrayOfFloatPoint innerReversed(inner.rbegin(), inner.rend());
  struct Case { const TArrayOfFloatPoint* inner; TPolyFillMode mode; int centre; };
  for (const Case& c : {Case{&inner, pfWinding, 255}, Case{&innerReversed, pfWinding, 0},
                        Case{&inner, pfAlternate, 0}, Case{&innerReversed, pfAlternate, 0}}) {
    TBitmap32 b = Canvas(20, 20);
    PolyPolygonFS(b, TArrayOfArrayOfFloatPoint{outer, *c.inner}, clWhite32, c.mode);
    EXPECT_EQ(Cov(b, 10, 10), c.centre) << "mode " << c.mode;
    EXPECT_EQ(Cov(b, 3, 10), 255);
    EXPECT_EQ(Cov(b, 0, 0), 0);
  }
}

TEST(PolygonFill, CompositesSourceOverWithStraightAlpha) {
  // Onto a transparent bitmap: the colour is kept and alpha = coverage * colour alpha.
  const TColor32 color = Color32(200, 100, 50, 128);
  TBitmap32 b = Canvas(12, 10);
  PolygonFS(b, Box(2.5f, 2.f, 8.f, 7.f), color);
  EXPECT_EQ(b.Pixel(4, 4), color);
  const TColor32 edge = b.Pixel(2, 4);
  EXPECT_NEAR(AlphaComponent(edge), 64, 1);
  EXPECT_EQ(edge & 0xFFFFFF, color & 0xFFFFFF);
  EXPECT_EQ(b.Pixel(9, 4), 0u);

  // Onto an opaque background: the usual blend, alpha stays opaque.
  TBitmap32 o(12, 10);
  o.Clear(Color32(0, 0, 255));
  PolygonFS(o, Box(2, 2, 8, 7), Color32(255, 0, 0, 128));
  const TColor32 p = o.Pixel(4, 4);
  EXPECT_EQ(AlphaComponent(p), 255);
  EXPECT_NEAR(RedComponent(p), 128, 1);
  EXPECT_NEAR(BlueComponent(p), 127, 1);

  // Merge mode gives the same union of coverages.
  TBitmap32 m = Canvas(12, 10);
  m.SetCombineMode(cmMerge);
  PolygonFS(m, Box(2.5f, 2.f, 8.f, 7.f), color);
  EXPECT_EQ(m.Pixel(4, 4), color);
  EXPECT_NEAR(AlphaComponent(m.Pixel(2, 4)), 64, 1);
}

TEST(PolygonFill, HonoursClipRectAndReportsChange) {
  TBitmap32 b = Canvas(20, 20);
  b.SetClipRect(Rect(5, 5, 10, 10));
  int changes = 0;
  b.OnChange = [&](TBitmap32&) { ++changes; };
  PolygonFS(b, Box(0, 0, 20, 20), clWhite32);
  EXPECT_EQ(changes, 1);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(Cov(b, x, y), (x >= 5 && x < 10 && y >= 5 && y < 10) ? 255 : 0);
  // Nothing inside the clip: no change raised.
  PolygonFS(b, Box(12, 12, 18, 18), clWhite32);
  EXPECT_EQ(changes, 1);
}

TEST(PolygonFill, HugeAndInvalidCoordinatesAreClippedSafely) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A half-plane x > 5.5 given with coordinates far outside the 26.6 range.
  TBitmap32 b = Canvas(16, 8);
  PolygonFS(b, TArrayOfFloatPoint{{5.5f, -1e30f}, {1e30f, -1e30f}, {1e30f, 1e30f}, {5.5f, 1e30f}}, clWhite32);
  for (int x = 0; x < 16; ++x) EXPECT_NEAR(Cov(b, x, 4), x < 5 ? 0 : (x == 5 ? 128 : 255), 1) << x;

  // An edge entering through a corner region: clipping must keep the exact half-plane
  // x + y < 6, the same as the small triangle that lies inside the bitmap.
  TBitmap32 big = Canvas(20, 20), small = Canvas(20, 20);
  PolygonFS(big, TArrayOfFloatPoint{{-10, 16}, {16, -10}, {-10, -10}}, clWhite32);
  PolygonFS(small, TArrayOfFloatPoint{{0, 0}, {6, 0}, {0, 6}}, clWhite32);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(Cov(big, x, y), Cov(small, x, y)) << x << "," << y;

  // NaN and infinite points are skipped; what remains is the square.
  TBitmap32 n = Canvas(10, 10);
  PolygonFS(n, TArrayOfFloatPoint{{2, 2}, {nan, 3}, {8, 2}, {inf, inf}, {8, 8}, {2, 8}, {-inf, nan}}, clWhite32);
  EXPECT_EQ(Cov(n, 5, 5), 255);
  EXPECT_EQ(Cov(n, 1, 5), 0);
  EXPECT_NEAR(CoverageSum(n), 36.0, 1e-9);

  // Degenerate input draws nothing and never fails.
  TBitmap32 e = Canvas(10, 10);
  PolygonFS(e, TArrayOfFloatPoint{}, clWhite32);
  PolygonFS(e, TArrayOfFloatPoint{{1, 1}, {5, 5}}, clWhite32);
  PolygonFS(e, TArrayOfFloatPoint{{1, 1}, {5, 5}, {9, 9}}, clWhite32);  // no area
  PolygonFS(e, Box(-50, -50, -10, -10), clWhite32);                    // off the bitmap
  PolyPolygonFS(e, TArrayOfArrayOfFloatPoint{}, clWhite32);
  EXPECT_EQ(CoverageSum(e), 0.0);
  TBitmap32 empty;
  PolygonFS(empty, Box(0, 0, 10, 10), clWhite32);
  EXPECT_TRUE(empty.Empty());
}

TEST(PolygonFill, RasterizeReportsSpansInsideClipInRowOrder) {
  std::vector<std::pair<int, int>> rows;
  double sum = 0;
  const TRect clip = Rect(2, 3, 30, 20);
  RasterizePolyPolygon({Circle(15, 12, 20, 256)}, pfWinding, clip,
                       [&](int x, int y, int len, const std::uint8_t* c) {
                         ASSERT_GT(len, 0);
                         ASSERT_GE(x, clip.Left);
                         ASSERT_LE(x + len, clip.Right);
                         ASSERT_GE(y, clip.Top);
                         ASSERT_LT(y, clip.Bottom);
                         if (!rows.empty()) {
                           ASSERT_GE(y, rows.back().first);
                         }
                         rows.push_back({y, x});
                         for (int i = 0; i < len; ++i) {
                           ASSERT_GT(c[i], 0);
                           sum += c[i] / 255.0;
                         }
                       });
  // The circle covers the whole clip rectangle.
  EXPECT_NEAR(sum, double(clip.Width()) * clip.Height(), 1e-6);
}

TEST(PolygonFillers, LinearGradientInterpolatesAndPads) {
  TLinearGradientPolygonFiller g;
  g.Stops = {{0.2f, Color32(0, 0, 0)}, {0.8f, Color32(255, 255, 255)}};
  struct Case { float t; int gray; };
  for (const Case& c : {Case{-1.f, 0}, Case{0.f, 0}, Case{0.2f, 0}, Case{0.5f, 128}, Case{0.8f, 255}, Case{2.f, 255}})
    EXPECT_NEAR(RedComponent(g.ColorAt(c.t)), c.gray, 1) << c.t;
  EXPECT_EQ(AlphaComponent(g.ColorAt(0.5f)), 255);

  // Along a horizontal axis from x = 0 to x = 10 each column samples its centre.
  g.SetColors(Color32(0, 0, 0), Color32(250, 0, 0));
  g.StartPoint = FloatPoint(0, 0);
  g.EndPoint = FloatPoint(10, 0);
  TBitmap32 b = Canvas(14, 4);
  PolygonFS(b, Box(0, 0, 14, 4), g);
  for (int x = 0; x < 14; ++x) {
    const double t = std::min(1.0, (x + 0.5) / 10.0);
    EXPECT_NEAR(RedComponent(b.Pixel(x, 2)), 250 * t, 1) << x;
    EXPECT_EQ(AlphaComponent(b.Pixel(x, 2)), 255);
  }
  // Coinciding end points paint the last colour.
  g.EndPoint = g.StartPoint;
  PolygonFS(b, Box(0, 0, 14, 4), g);
  EXPECT_EQ(b.Pixel(3, 1), Color32(250, 0, 0));
}

TEST(PolygonFillers, BitmapFillerClipsImageToEllipse) {
  TBitmap32 image(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) image.SetPixel(x, y, Color32(x * 16, y * 16, 7));
  TBitmap32 b(24, 24);
  b.Clear(Color32(0, 0, 255));
  TBitmapPolygonFiller f(&image, 4, 4);
  PolygonFS(b, Ellipse(12, 12, 8, 8), f);
  EXPECT_EQ(b.Pixel(12, 12), image.Pixel(8, 8));  // inside: the image pixel at the offset
  EXPECT_EQ(b.Pixel(7, 9), image.Pixel(3, 5));
  EXPECT_EQ(b.Pixel(4, 4), Color32(0, 0, 255));   // inside the image, outside the circle
  EXPECT_EQ(b.Pixel(1, 12), Color32(0, 0, 255));  // outside both
  const TColor32 rim = b.Pixel(12, 4);            // the rim blends the two
  EXPECT_GT(RedComponent(rim), 0);
  EXPECT_GT(BlueComponent(rim), 7);

  // Beyond the pattern nothing is drawn unless it wraps.
  TBitmap32 c = Canvas(40, 8);
  TBitmapPolygonFiller plain(&image);
  PolygonFS(c, Box(0, 0, 40, 8), plain);
  EXPECT_EQ(c.Pixel(20, 3), 0u);
  plain.Wrap = true;
  PolygonFS(c, Box(0, 0, 40, 8), plain);
  EXPECT_EQ(c.Pixel(20, 3), image.Pixel(4, 3));
  TBitmapPolygonFiller none;
  PolygonFS(c, Box(0, 0, 40, 8), none);  // no pattern: nothing happens
  EXPECT_EQ(c.Pixel(20, 3), image.Pixel(4, 3));
}

namespace {

// A filler that draws another polygon elsewhere while it fills (for example a pattern made on
// demand): the inner fill must not disturb the outer one.
class NestingFiller : public TCustomPolygonFiller {
 public:
  TBitmap32 Side = Canvas(10, 10);
  void FillLine(TColor32* dst, int, int, int length, const std::uint8_t* coverage, TCombineMode) override {
    PolygonFS(Side, Box(1, 1, 9, 9), clWhite32);
    for (int i = 0; i < length; ++i) dst[i] = SetAlpha(clWhite32, coverage[i]);
  }
};

}  // namespace

TEST(PolygonFill, NestedAndInterruptedSweepsStayCorrect) {
  TBitmap32 reference = Canvas(40, 40);
  PolygonFS(reference, Circle(20, 20, 15, 64), clWhite32);

  NestingFiller nesting;
  TBitmap32 b = Canvas(40, 40);
  PolygonFS(b, Circle(20, 20, 15, 64), nesting);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(Cov(b, x, y), Cov(reference, x, y)) << x << "," << y;
  EXPECT_EQ(CoverageSum(nesting.Side), 64.0);

  // A callback that gives up halfway leaves nothing behind for the next sweep.
  struct Stop {};
  EXPECT_THROW(RasterizePolyPolygon({Circle(20, 20, 15, 64)}, pfWinding, Rect(0, 0, 40, 40),
                                    [](int, int, int, const std::uint8_t*) { throw Stop{}; }),
               Stop);
  TBitmap32 after = Canvas(40, 40);
  PolygonFS(after, Circle(20, 20, 15, 64), clWhite32);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(Cov(after, x, y), Cov(reference, x, y)) << x << "," << y;
}

namespace {

// The solid filler's own per-line blending, reached through a subclass: the rasteriser's direct
// path for solid colours must give exactly the same pixels.
class LineBySolidFiller : public TSolidFiller {
 public:
  using TSolidFiller::TSolidFiller;
};

// A background mixing transparent, opaque and partly transparent pixels in a fixed pattern.
TBitmap32 MixedBackground(int w, int h) {
  TBitmap32 b(w, h);
  std::uint32_t s = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      s = s * 1103515245u + 12345u;
      const std::uint32_t kind = (s >> 16) % 4;
      const std::uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : (s >> 8) & 0xFF;
      b.SetPixel(x, y, Color32(int((s >> 3) & 0xFF), int((s >> 11) & 0xFF), int((s >> 19) & 0xFF), int(alpha)));
    }
  return b;
}

}  // namespace

TEST(PolygonFill, DirectSolidPathMatchesFillerOnAnyBackground) {
  struct Case {
    const char* name;
    TColor32 color;
  };
  const Case cases[] = {{"opaque", Color32(200, 30, 90)},
                        {"translucent", Color32(20, 180, 240, 150)},
                        {"faint", Color32(255, 255, 0, 3)}};
  // A circle and a thin ring leave many pixels of partial, differing coverage next to each other.
  const TArrayOfArrayOfFloatPoint shapes = {Circle(30.3f, 25.7f, 21.2f, 90), Circle(30.3f, 25.7f, 12.1f, 90),
                                            Box(3.3f, 44.6f, 57.9f, 46.1f)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap32 direct = MixedBackground(61, 50);
    TBitmap32 byLine = MixedBackground(61, 50);
    PolyPolygonFS(direct, shapes, c.color, pfAlternate);
    LineBySolidFiller filler(c.color);
    PolyPolygonFS(byLine, shapes, filler, pfAlternate);
    int changed = 0;
    const TBitmap32 untouched = MixedBackground(61, 50);
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 61; ++x) {
        ASSERT_EQ(direct.Pixel(x, y), byLine.Pixel(x, y)) << x << "," << y;
        changed += direct.Pixel(x, y) != untouched.Pixel(x, y);
      }
    EXPECT_GT(changed, 500);  // the comparison covered real blending, not an empty fill
  }
}
