// Polyline stroking (joins, caps, miter limit), dash splitting and polygon growing.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gfx/Color32.h"
#include "gfx/Polygons.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Extent {
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
};

Extent Bounds(const TArrayOfArrayOfFloatPoint& polys) {
  Extent e;
  for (const auto& p : polys)
    for (const auto& q : p) {
      e.minX = std::min(e.minX, double(q.X));
      e.maxX = std::max(e.maxX, double(q.X));
      e.minY = std::min(e.minY, double(q.Y));
      e.maxY = std::max(e.maxY, double(q.Y));
    }
  return e;
}

// Area covered by the outline under the non-zero rule, measured by rasterising it.
double FilledArea(const TArrayOfArrayOfFloatPoint& polys, int size = 100) {
  TBitmap32 b(size, size);
  b.Clear(0);
  PolyPolygonFS(b, polys, clWhite32, pfWinding);
  double s = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) s += AlphaComponent(b.Pixel(x, y));
  return s / 255.0;
}

double Length(const TArrayOfFloatPoint& p) {
  double l = 0;
  for (std::size_t i = 1; i < p.size(); ++i) l += std::hypot(p[i].X - p[i - 1].X, p[i].Y - p[i - 1].Y);
  return l;
}

}  // namespace

TEST(Stroke, CapsReachTheirExtent) {
  // A horizontal segment from x 10 to 30, width 6.
  struct Case { TEndStyle cap; double minX, maxX, area; };
  for (const Case& c : {Case{esButt, 10, 30, 20 * 6}, Case{esSquare, 7, 33, 26 * 6},
                        Case{esRound, 7, 33, 20 * 6 + kPi * 9}}) {
    const auto outline = BuildPolyline({{10, 20}, {30, 20}}, 6, jsMiter, c.cap);
    const Extent e = Bounds(outline);
    EXPECT_NEAR(e.minX, c.minX, 1e-4) << "cap " << c.cap;
    EXPECT_NEAR(e.maxX, c.maxX, 1e-4) << "cap " << c.cap;
    EXPECT_NEAR(e.minY, 17, 1e-4);
    EXPECT_NEAR(e.maxY, 23, 1e-4);
    EXPECT_NEAR(FilledArea(outline), c.area, 0.005 * c.area) << "cap " << c.cap;
  }
  // Pixel-aligned butt stroke fills its rectangle exactly.
  TBitmap32 b(40, 40);
  b.Clear(0);
  PolylineFS(b, {{10, 20}, {30, 20}}, clWhite32, false, 6);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_EQ(AlphaComponent(b.Pixel(x, y)), (x >= 10 && x < 30 && y >= 17 && y < 23) ? 255 : 0) << x << "," << y;
}

TEST(Stroke, MiterTurnsIntoBevelPastTheLimit) {
  // A sharp turn at V: the miter tip lies hw / sin(phi / 2) from V along the outer bisector.
  const TArrayOfFloatPoint sharp{{10, 50}, {60, 50}, {10, 40}};
  const double hw = 2;
  const double ux = -1, uy = 0;
  const double vx = -50 / std::hypot(50.0, 10.0), vy = -10 / std::hypot(50.0, 10.0);
  const double phi = std::acos(ux * vx + uy * vy);
  const double bl = std::hypot(ux + vx, uy + vy);
  const double tipX = 60 - (ux + vx) / bl * hw / std::sin(phi / 2);  // ratio 1 / sin(phi / 2) ~ 10.2
  struct Case { TJoinStyle join; float limit; double maxX; };
  for (const Case& c : {Case{jsMiter, 20, tipX}, Case{jsMiter, 4, -1}, Case{jsBevel, 20, -1}, Case{jsRound, 4, -2}}) {
    const Extent e = Bounds(BuildPolyline(sharp, float(2 * hw), c.join, esButt, c.limit));
    if (c.maxX > 0) {
      EXPECT_NEAR(e.maxX, c.maxX, 1e-3) << "join " << c.join << " limit " << c.limit;
    } else if (c.maxX == -1) {  // bevel: nothing beyond the offset points
      EXPECT_LE(e.maxX, 60 + hw + 1e-4) << "join " << c.join << " limit " << c.limit;
      EXPECT_GT(e.maxX, 60);
    } else {  // round: the arc reaches hw from V along the bisector
      EXPECT_NEAR(e.maxX, 60 + hw * -(ux + vx) / bl, 0.01);
    }
  }
  // A right angle has ratio sqrt(2): a limit of 1.5 keeps the miter, 1.4 bevels.
  const TArrayOfFloatPoint corner{{10, 30}, {30, 30}, {30, 10}};
  EXPECT_NEAR(Bounds(BuildPolyline(corner, 4, jsMiter, esButt, 1.5f)).maxY, 32, 1e-4);
  EXPECT_NEAR(Bounds(BuildPolyline(corner, 4, jsMiter, esButt, 1.5f)).maxX, 32, 1e-4);
  const auto beveled = BuildPolyline(corner, 4, jsMiter, esButt, 1.4f);
  EXPECT_NEAR(FilledArea(beveled), FilledArea(BuildPolyline(corner, 4, jsMiter, esButt, 1.5f)) - 2, 0.05);
}

TEST(Stroke, ClosedOutlineAreaPerJoin) {
  // A 30 x 30 square stroked 4 wide: 34^2 - 26^2 with miters, minus the cut corners otherwise.
  const TArrayOfFloatPoint sq{{10, 10}, {40, 10}, {40, 40}, {10, 40}};
  const TArrayOfFloatPoint sqReversed(sq.rbegin(), sq.rend());
  struct Case { TJoinStyle join; double area; };
  for (const Case& c : {Case{jsMiter, 480}, Case{jsBevel, 480 - 4 * 2}, Case{jsRound, 480 - 4 * (4 - kPi)}}) {
    for (const auto* pts : {&sq, &sqReversed}) {
      const auto outline = BuildPolyline(*pts, 4, c.join, esButt, 4, true);
      EXPECT_NEAR(FilledArea(outline), c.area, 0.3) << "join " << c.join;
      const Extent e = Bounds(outline);
      EXPECT_NEAR(e.minX, 8, 1e-4);
      EXPECT_NEAR(e.maxY, 42, 1e-4);
    }
  }
  // Two points, closed: the segment and its way back, with flat ends.
  EXPECT_NEAR(FilledArea(BuildPolyline({{10, 10}, {30, 10}}, 4, jsMiter, esButt, 4, true)), 80, 0.1);
}

TEST(Stroke, OverlapsFillOnceWithoutHoles) {
  // A polyline folding back over itself, stroked with a semi-transparent colour: the overlap is
  // blended once, like the rest of the stroke.
  const TColor32 pen = Color32(255, 0, 0, 100);
  TBitmap32 b(50, 30);
  b.Clear(0);
  PolylineFS(b, {{5, 10}, {40, 10}, {40, 14}, {5, 14}}, pen, false, 6);
  EXPECT_EQ(b.Pixel(20, 8), pen);
  EXPECT_EQ(b.Pixel(20, 12), pen);  // covered by both legs
  EXPECT_EQ(b.Pixel(20, 16), pen);
  EXPECT_EQ(b.Pixel(20, 4), 0u);

  // A self-crossing polyline and two polylines running opposite ways both stay filled where
  // they overlap: every piece winds the same way.
  TBitmap32 x(40, 40);
  x.Clear(0);
  PolylineFS(x, {{5, 5}, {35, 35}, {35, 5}, {5, 35}}, clWhite32, false, 4);
  EXPECT_EQ(AlphaComponent(x.Pixel(20, 20)), 255);
  const TArrayOfFloatPoint line{{5, 20}, {35, 20}};
  const TArrayOfFloatPoint back{{35, 20}, {5, 21}};
  TBitmap32 y(40, 40);
  y.Clear(0);
  PolyPolylineFS(y, {line, back}, clWhite32, false, 4);
  EXPECT_EQ(AlphaComponent(y.Pixel(20, 20)), 255);
  EXPECT_EQ(AlphaComponent(y.Pixel(20, 19)), 255);

  // The gradient overload fills the same outline.
  TLinearGradientPolygonFiller g;
  g.SetColors(clBlack32, clWhite32);
  g.EndPoint = FloatPoint(40, 0);
  TBitmap32 z(40, 40);
  z.Clear(0);
  PolyPolylineFS(z, {line}, g, false, 4);
  EXPECT_EQ(AlphaComponent(z.Pixel(20, 20)), 255);
  EXPECT_LT(RedComponent(z.Pixel(6, 20)), RedComponent(z.Pixel(30, 20)));
}

TEST(Stroke, DegenerateInputNeverFails) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Widths that are not positive give nothing.
  for (float w : {0.0f, -3.0f, nan, inf}) {
    EXPECT_TRUE(BuildPolyline({{0, 0}, {10, 0}}, w).empty()) << w;
    EXPECT_TRUE(BuildPolyPolyline({{{0, 0}, {10, 0}}}, false, w).empty()) << w;
  }
  EXPECT_TRUE(BuildPolyline({}, 3).empty());
  // A lone point, or points that all coincide, make a dot with round or square ends only.
  struct Case { TArrayOfFloatPoint pts; TEndStyle cap; double area; };
  const std::vector<Case> cases = {
      {{{20, 20}}, esButt, 0},
      {{{20, 20}}, esSquare, 36},
      {{{20, 20}}, esRound, kPi * 9},
      {{{20, 20}, {20, 20}, {20, 20}}, esRound, kPi * 9},
      {{{20, 20}, {nan, 3}, {20, 20}, {inf, 0}}, esSquare, 36},
  };
  for (const Case& c : cases) {
    const auto outline = BuildPolyline(c.pts, 6, jsRound, c.cap);
    EXPECT_NEAR(FilledArea(outline), c.area, 0.015 * c.area + 1e-9) << "cap " << c.cap;
    // Dots wind like strokes, so they merge with other outlines.
    auto both = BuildPolyline({{20, 20}, {30, 20}}, 6, jsRound, c.cap);
    both.insert(both.end(), outline.begin(), outline.end());
    TBitmap32 b(40, 40);
    b.Clear(0);
    PolyPolygonFS(b, both, clWhite32, pfWinding);
    EXPECT_EQ(AlphaComponent(b.Pixel(21, 20)), 255);
  }
  // Repeated and invalid points inside a line are skipped.
  EXPECT_NEAR(FilledArea(BuildPolyline({{10, 20}, {10, 20}, {nan, nan}, {30, 20}, {30, 20}}, 4)), 80, 0.01);
}

// Dash intervals of a straight line from 0 to length along x, for comparison.
std::vector<std::pair<double, double>> ExpectedDashes(double length, std::vector<double> pattern, double offset) {
  if (pattern.size() % 2) pattern.insert(pattern.end(), pattern.begin(), pattern.end());
  double sum = 0;
  for (double v : pattern) sum += v;
  double o = std::fmod(offset, sum);
  if (o < 0) o += sum;
  std::vector<std::pair<double, double>> out;
  double pos = -o;
  for (std::size_t k = 0; pos < length; k = (k + 1) % pattern.size()) {
    const double end = pos + pattern[k];
    if (k % 2 == 0 && end > 0 && pos < length) out.push_back({std::max(pos, 0.0), std::min(end, length)});
    pos = end;
  }
  return out;
}

TEST(Dash, PiecesFollowPatternAndOffset) {
  struct Case { std::vector<float> pattern; float offset; };
  const std::vector<Case> cases = {
      {{10, 5}, 0}, {{10, 5}, 3}, {{10, 5}, -3}, {{10, 5}, 18}, {{10, 5}, -48},
      {{7, 5, 2, 5}, 4.5f}, {{5}, 0},  // an odd pattern repeats: 5 on, 5 off
      {{10, 5}, 10},                   // starts exactly at a gap
  };
  for (const Case& c : cases) {
    const auto pieces = BuildDashedLine({{0, 0}, {100, 0}}, c.pattern, c.offset);
    const auto expected = ExpectedDashes(100, std::vector<double>(c.pattern.begin(), c.pattern.end()), c.offset);
    ASSERT_EQ(pieces.size(), expected.size()) << "offset " << c.offset;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      ASSERT_EQ(pieces[i].size(), 2u);
      EXPECT_NEAR(pieces[i].front().X, expected[i].first, 1e-4) << "offset " << c.offset << " piece " << i;
      EXPECT_NEAR(pieces[i].back().X, expected[i].second, 1e-4) << "offset " << c.offset << " piece " << i;
      EXPECT_EQ(pieces[i].front().Y, 0.f);
    }
  }
}

TEST(Dash, PiecesTurnCornersAndCloseAcrossTheStart) {
  // An open L: the dash crossing the corner keeps the corner point.
  const auto l = BuildDashedLine({{0, 0}, {12, 0}, {12, 12}}, {8, 2});
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0], (TArrayOfFloatPoint{{0, 0}, {8, 0}}));
  EXPECT_EQ(l[1], (TArrayOfFloatPoint{{10, 0}, {12, 0}, {12, 6}}));
  EXPECT_EQ(l[2], (TArrayOfFloatPoint{{12, 8}, {12, 12}}));

  // A closed 10 x 10 square with 7 on / 5 off: 40 long, so the last dash (36..40) runs across
  // the start and continues into the first one (0..7): one piece of 11 around the corner.
  const TArrayOfFloatPoint sq{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const auto c = BuildDashedLine(sq, {7, 5}, 0, true);
  double total = 0;
  for (const auto& p : c) total += Length(p);
  EXPECT_NEAR(total, 11 + 7 + 7, 1e-4);  // 36..40 joined to 0..7, then 12..19 and 24..31
  ASSERT_EQ(c.size(), 3u);
  EXPECT_NEAR(Length(c.front()), 11, 1e-4);
  EXPECT_EQ(c.front().front(), FloatPoint(0, 4));
  EXPECT_EQ(c.front().back(), FloatPoint(7, 0));
  // Open, the same outline leaves off the closing side.
  double openTotal = 0;
  for (const auto& p : BuildDashedLine(sq, {7, 5}, 0, false)) openTotal += Length(p);
  EXPECT_NEAR(openTotal, 7 + 7 + 6, 1e-4);
}

TEST(Dash, InvalidOrAbsurdPatternsKeepTheLineAndTerminate) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const TArrayOfFloatPoint line{{0, 0}, {50, 0}, {50, 50}};
  for (const std::vector<float>& pattern :
       {std::vector<float>{}, {0, 0}, {0}, {5, -1}, {-5, -5}, {nan, 5}, {std::numeric_limits<float>::infinity(), 1}}) {
    const auto open = BuildDashedLine(line, pattern);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0], line);
    const auto closed = BuildDashedLine(line, pattern, 0, true);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].size(), 4u);
    EXPECT_EQ(closed[0].back(), line.front());
  }
  // Dashes of 1e-9 on a line of 1e6 would make 1e15 pieces: the line is kept instead.
  const TArrayOfFloatPoint longLine{{0, 0}, {1e6f, 0}};
  EXPECT_EQ(BuildDashedLine(longLine, {1e-9f, 1e-9f}).size(), 1u);
  // Near the cap the pieces are made, and never more than the cap.
  const auto many = BuildDashedLine({{0, 0}, {1000, 0}}, {1.0f / 64, 1.0f / 64});
  EXPECT_EQ(many.size(), 32000u);
  EXPECT_LE(BuildDashedLine({{0, 0}, {1e4f, 0}}, {1.0f / 64, 1.0f / 64}).size(), std::size_t(MaxDashPieces));
  // A huge offset, a lone point and no points.
  EXPECT_FALSE(BuildDashedLine(line, {3, 2}, 1e30f).empty());
  EXPECT_EQ(BuildDashedLine({{1, 1}}, {3, 2}).size(), 1u);
  EXPECT_TRUE(BuildDashedLine({}, {3, 2}).empty());
}

TEST(Dash, ZeroLengthDashesBecomeDots) {
  const auto dots = BuildDashedLine({{10, 10}, {30, 10}}, {0, 5});
  ASSERT_EQ(dots.size(), 4u);  // at 10, 15, 20, 25 (30 is the end of the line)
  for (std::size_t i = 0; i < dots.size(); ++i) {
    ASSERT_EQ(dots[i].size(), 2u);
    EXPECT_EQ(dots[i][0], dots[i][1]);
    EXPECT_NEAR(dots[i][0].X, 10 + 5.0 * i, 1e-5);
  }
  // Stroked with round ends each becomes a disc.
  EXPECT_NEAR(FilledArea(BuildPolyPolyline(dots, false, 4, jsMiter, esRound)), 4 * kPi * 4, 0.015 * 4 * kPi * 4);
}

TEST(Grow, RoundJoinsRoundTheCorners) {
  // A rectangle inset by r and grown back by r with round joins: a rounded rectangle with the
  // original bounds and area w h - (4 - pi) r^2, whatever the winding.
  const TArrayOfFloatPoint inset{{15, 15}, {45, 15}, {45, 35}, {15, 35}};
  const TArrayOfFloatPoint insetReversed(inset.rbegin(), inset.rend());
  for (const auto* pts : {&inset, &insetReversed}) {
    const TArrayOfFloatPoint grown = Grow(*pts, 5, jsRound);
    const Extent e = Bounds({grown});
    EXPECT_NEAR(e.minX, 10, 1e-4);
    EXPECT_NEAR(e.maxX, 50, 1e-4);
    EXPECT_NEAR(e.minY, 10, 1e-4);
    EXPECT_NEAR(e.maxY, 40, 1e-4);
    EXPECT_NEAR(FilledArea({grown}), 40 * 30 - (4 - kPi) * 25, 0.5);
    // Miter joins keep the sharp corners; negative deltas shrink.
    EXPECT_NEAR(FilledArea({Grow(*pts, 5, jsMiter)}), 40 * 30, 0.01);
    EXPECT_NEAR(FilledArea({Grow(*pts, -5, jsRound)}), 20 * 10, 0.01);
  }
  // The rounded rectangle builder agrees with the grown rectangle.
  EXPECT_NEAR(FilledArea({RoundRect(FloatRect(10, 10, 50, 40), 5)}), 40 * 30 - (4 - kPi) * 25, 0.5);

  // A concave L grows by pushing its inner corner out to the offset edges' crossing.
  const TArrayOfFloatPoint ell{{10, 10}, {30, 10}, {30, 20}, {20, 20}, {20, 30}, {10, 30}};
  const TArrayOfFloatPoint g = Grow(ell, 2, jsMiter);
  EXPECT_NEAR(FilledArea({g}), 24 * 24 - 10 * 10, 0.01);
  // A rectangle inset to a line or a point still grows back into its rounded shape: a pill
  // (10 long, 10 wide, with radius 5) and a disc.
  EXPECT_NEAR(FilledArea({Grow({{15, 15}, {25, 15}, {25, 15}, {15, 15}}, 5, jsRound)}), 10 * 10 + kPi * 25, 0.6);
  EXPECT_NEAR(FilledArea({Grow({{20, 20}, {20, 20}, {20, 20}, {20, 20}}, 5, jsRound)}), kPi * 25, 0.5);
  EXPECT_NEAR(FilledArea({Grow({{20, 20}}, 5, jsMiter)}), 100, 0.01);
  EXPECT_TRUE(Grow({{20, 20}}, -5, jsRound).empty());
  // Degenerate input.
  EXPECT_TRUE(Grow({}, 3).empty());
  EXPECT_TRUE(Grow(inset, std::numeric_limits<float>::quiet_NaN()).empty());
}

// Stroking straight onto a bitmap keeps its outline buffers between calls: each call must draw
// exactly the outline BuildPolyPolyline gives, whatever the calls before it left behind.
TEST(Stroke, DirectStrokeMatchesTheBuiltOutlineAcrossCalls) {
  struct TCall {
    TArrayOfArrayOfFloatPoint Lines;
    bool Closed;
    TEndStyle Cap;
  };
  const TCall calls[] = {
      {{{{5, 5}, {60, 8}, {30, 50}}, {{10, 55}, {55, 55}}, {{40, 40}}}, true, esRound},  // many contours
      {{{{8, 20}, {50, 25}}}, false, esSquare},                                      // fewer
      {{{{20, 20}}}, false, esRound},                                                 // a dot only
      {{{{20, 20}}}, false, esButt},                                                  // nothing
      {{{{12, 40}, {30, 12}, {52, 40}}}, true, esButt},
  };
  for (const TCall& c : calls) {
    TBitmap32 direct(64, 64), built(64, 64);
    direct.Clear(0);
    built.Clear(0);
    PolyPolylineFS(direct, c.Lines, clWhite32, c.Closed, 5, jsRound, c.Cap);
    PolyPolygonFS(built, BuildPolyPolyline(c.Lines, c.Closed, 5, jsRound, c.Cap), clWhite32, pfWinding);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) ASSERT_EQ(direct.Pixel(x, y), built.Pixel(x, y)) << x << "," << y;
  }
}
