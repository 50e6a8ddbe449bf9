// Outline building: path-data grammar, curve and arc flattening, ellipses, rounded rectangles.
#include <gtest/gtest.h>

#include <cmath>

#include "uKxSvgRender_Internal.h"

namespace {

using TPolys = TArrayOfArrayOfFloatPoint;

std::string Dump(const TPolys& polys) {
  std::string s;
  for (const auto& p : polys) {
    s += "[";
    for (const auto& q : p) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "(%g,%g)", q.X, q.Y);
      s += buf;
    }
    s += "]";
  }
  return s;
}

TEST(SvgPath, LineCommandsAndImplicitRepeats) {
  struct Case {
    const char* D;
    const char* Expected;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {"M0 0 L10 0 L10 10 Z", "[(0,0)(10,0)(10,10)]"},
      {"M0,0 10,0 10,10z", "[(0,0)(10,0)(10,10)]"},                 // pairs after M are line-tos
      {"m1 1 2 0 0 2", "[(1,1)(3,1)(3,3)]"},                        // relative line-tos after m
      {"M0 0 L10 0 20 0 30 0", "[(0,0)(10,0)(20,0)(30,0)]"},
      {"M0 0 H5 V5 h-5 v-5", "[(0,0)(5,0)(5,5)(0,5)(0,0)]"},
      {"M0 0 H1 2 3", "[(0,0)(1,0)(2,0)(3,0)]"},
      {"M10 10 h5 v5 h-5 z m10 0 h5", "[(10,10)(15,10)(15,15)(10,15)][(20,10)(25,10)]"},
      {"M0 0 L5 5 Z L10 0", "[(0,0)(5,5)][(10,0)]"},                 // a segment after Z opens a new polygon
      {"M0 0 L10 0 M20 0 L20 10 Z", "[(0,0)(10,0)][(20,0)(20,10)]"},
      {"M1-2L3.5.5", "[(1,-2)(3.5,0.5)]"},                           // packed numbers
      {"L5 5 M1 1", "[(5,5)][(1,1)]"},                                // no move first: draws from the origin point
      {"10 10 M1 1 L2 2", "[(1,1)(2,2)]"},                            // numbers before any command are skipped
      {"M0 0 X 5 5 L1 1", "[(0,0)(1,1)]"},                            // unknown letters and their numbers
      {"M0 0 L10", "[(0,0)]"},                                        // L needs both numbers
      {"M", "[(0,0)]"},
      {"M0 0 L1 1 # L2 2", "[(0,0)(1,1)(2,2)]"},
  };
  for (const auto& c : cases) EXPECT_EQ(Dump(FlattenSvgPathData(c.D)), c.Expected) << c.D;
}

// Largest distance of a point of a cubic Bezier from the flattened polyline.
double CubicError(const TArrayOfFloatPoint& poly, double x0, double y0, double x1, double y1, double x2, double y2,
                  double x3, double y3) {
  double worst = 0;
  for (int i = 0; i <= 400; ++i) {
    double t = i / 400.0, u = 1 - t;
    double x = u * u * u * x0 + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3;
    double y = u * u * u * y0 + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y3;
    double best = 1e300;
    for (std::size_t k = 0; k + 1 < poly.size(); ++k) {
      double ax = poly[k].X, ay = poly[k].Y, bx = poly[k + 1].X, by = poly[k + 1].Y;
      double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
      double s = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0) : 0;
      best = std::min(best, std::hypot(ax + s * dx - x, ay + s * dy - y));
    }
    worst = std::max(worst, best);
  }
  return worst;
}

TEST(SvgPath, CurvesStayWithinQuarterUnit) {
  auto polys = FlattenSvgPathData("M0 0 C0 100 100 100 100 0");
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_GT(polys[0].size(), 8u);
  EXPECT_LE(CubicError(polys[0], 0, 0, 0, 100, 100, 100, 100, 0), 0.25);
  EXPECT_EQ(polys[0].back(), (TFloatPoint{100, 0}));
  // A quadratic is a cubic with controls at 2/3 of the way to its control point.
  polys = FlattenSvgPathData("M0 0 Q50 90 100 0");
  EXPECT_LE(CubicError(polys[0], 0, 0, 100 / 3.0, 60, 200 / 3.0, 60, 100, 0), 0.25);
}

TEST(SvgPath, SmoothCurvesReflectTheLastControlPoint) {
  // S reflects (10,10) about (10,0) into (10,-10): the same as writing the cubic out.
  EXPECT_EQ(Dump(FlattenSvgPathData("M0 0 C0 10 10 10 10 0 S20 -10 20 0")),
            Dump(FlattenSvgPathData("M0 0 C0 10 10 10 10 0 C10 -10 20 -10 20 0")));
  // Without a curve before, the first control is the current point.
  EXPECT_EQ(Dump(FlattenSvgPathData("M0 0 L5 0 S10 10 15 0")),
            Dump(FlattenSvgPathData("M0 0 L5 0 C5 0 10 10 15 0")));
  // T after Q, T after T, and the shared flag: S after Q reflects the quadratic control point.
  EXPECT_EQ(Dump(FlattenSvgPathData("M0 0 Q5 10 10 0 T20 0")),
            Dump(FlattenSvgPathData("M0 0 Q5 10 10 0 Q15 -10 20 0")));
  EXPECT_EQ(Dump(FlattenSvgPathData("M0 0 Q5 10 10 0 S20 5 20 0")),
            Dump(FlattenSvgPathData("M0 0 Q5 10 10 0 C15 -10 20 5 20 0")));
  EXPECT_EQ(Dump(FlattenSvgPathData("M0 0 C0 10 10 10 10 0 T20 0")),
            Dump(FlattenSvgPathData("M0 0 C0 10 10 10 10 0 Q10 -10 20 0")));
  // Relative forms.
  EXPECT_EQ(Dump(FlattenSvgPathData("M10 10 c0 10 10 10 10 0 s10 -10 10 0")),
            Dump(FlattenSvgPathData("M10 10 C10 20 20 20 20 10 S30 0 30 10")));
  // Implicit repeats of C.
  EXPECT_EQ(Dump(FlattenSvgPathData("M0 0 C0 1 1 1 1 0 1 -1 2 -1 2 0")),
            Dump(FlattenSvgPathData("M0 0 C0 1 1 1 1 0 C1 -1 2 -1 2 0")));
}

TEST(SvgPath, Arcs) {
  // Equal end points add nothing; a zero radius is a straight line.
  EXPECT_EQ(Dump(FlattenSvgPathData("M5 5 A10 10 0 0 1 5 5")), "[(5,5)]");
  EXPECT_EQ(Dump(FlattenSvgPathData("M0 0 A0 10 0 0 1 10 0")), "[(0,0)(10,0)]");
  // A half circle: 180 degrees in 18 steps, every point on the circle, ending exactly.
  auto polys = FlattenSvgPathData("M0 0 A10 10 0 0 1 20 0");
  ASSERT_EQ(polys.size(), 1u);
  ASSERT_EQ(polys[0].size(), 19u);
  for (const auto& p : polys[0]) EXPECT_NEAR(std::hypot(p.X - 10, p.Y), 10, 1e-4);
  EXPECT_NEAR(polys[0].back().X, 20, 1e-4);
  // Sweep 1 from (0,0) to (20,0) runs through y < 0 (clockwise on screen), sweep 0 through y > 0.
  EXPECT_LT(polys[0][9].Y, -9.9);
  polys = FlattenSvgPathData("M0 0 A10 10 0 0 0 20 0");
  EXPECT_GT(polys[0][9].Y, 9.9);
  // Radii too small are scaled up; the large-arc flag picks the long way round.
  polys = FlattenSvgPathData("M0 0 A1 1 0 0 1 20 0");
  EXPECT_NEAR(polys[0][9].Y, -10, 1e-3);
  polys = FlattenSvgPathData("M0 0 A20 20 0 1 1 20 0");
  EXPECT_GT(polys[0].size(), 19u + 1);  // more than 180 degrees
  // Relative end point; flags need separators.
  EXPECT_EQ(Dump(FlattenSvgPathData("M10 0 a10 10 0 0 1 20 0")), Dump(FlattenSvgPathData("M10 0 A10 10 0 0 1 30 0")));
  // At least two segments even for a tiny sweep.
  polys = FlattenSvgPathData("M0 0 A1000 1000 0 0 1 1 0");
  EXPECT_EQ(polys[0].size(), 3u);
}

TEST(SvgPath, HugeCoordinatesDoNotExplodeTheOutline) {
  auto polys = FlattenSvgPathData("M0 0 C1e300 1e300 -1e300 1e300 1e30 0 Q1e300 1e300 0 0");
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_LE(polys[0].size(), 2u * TSvgPathBuilder::kMaxCurveSegments + 1);
  // Many curves: the total number of points is bounded.
  std::string d = "M0 0";
  for (int i = 0; i < 5000; ++i) d += " C1e9 1e9 -1e9 1e9 0 0";
  TSvgPathBuilder b;
  b.Tolerance = 1e-9;
  ParsePathData(b, d);
  EXPECT_LE(b.PointCount(), TSvgPathBuilder::kMaxPoints);
}

TEST(SvgPath, EllipseUsesThirtySixSegments) {
  TSvgPathBuilder b;
  AddEllipse(b, 10, 20, 5, 3);
  ASSERT_EQ(b.Polygons().size(), 1u);
  const auto& p = b.Polygons()[0];
  ASSERT_EQ(p.size(), 38u);  // move, then 37 points from 0 to 360 degrees
  EXPECT_NEAR(p[10].X, 10 + 5 * std::cos(M_PI * 2 * 9 / 36), 1e-12);
  EXPECT_NEAR(p[10].Y, 20 + 3 * std::sin(M_PI * 2 * 9 / 36), 1e-12);
  for (const auto& q : p) EXPECT_NEAR(std::pow((q.X - 10) / 5, 2) + std::pow((q.Y - 20) / 3, 2), 1, 1e-12);
}

// Largest distance between the true circle (cx, cy, r) and the flattened outline: its vertices and
// the middles of its chords (where a chord lies furthest inside the arc).
template <class TPoly>
double MaxCircleDeviation(const TPoly& p, double cx, double cy, double r) {
  double worst = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % p.size()];
    worst = std::max(worst, std::fabs(std::hypot(a.X - cx, a.Y - cy) - r));
    worst = std::max(worst, std::fabs(std::hypot((a.X + b.X) / 2 - cx, (a.Y + b.Y) / 2 - cy) - r));
  }
  return worst;
}

TEST(SvgPath, CirclesCornersAndArcsMeetTheQuarterPixelTolerance) {
  // A 256 px circle at one unit per pixel: within a quarter pixel everywhere.
  {
    TSvgPathBuilder b;
    b.PixelScale = 1;
    AddEllipse(b, 128, 128, 128, 128);
    ASSERT_EQ(b.Polygons().size(), 1u);
    EXPECT_LE(MaxCircleDeviation(b.Polygons()[0], 128, 128, 128), 0.25);
  }
  // The 36 fixed steps stay while they meet the tolerance (up to r (1 - cos 5 deg) = 0.25, r about
  // 65.698) and give way to finer equal steps just above.
  for (double r : {8.0, 65.69, 65.71, 100.0, 128.0, 1000.0}) {
    SCOPED_TRACE(r);
    TSvgPathBuilder b;
    AddEllipse(b, 0, 0, r, r);
    const auto& p = b.Polygons()[0];
    EXPECT_LE(MaxCircleDeviation(p, 0, 0, r), 0.25);
    const bool fixed = r <= 65.69;
    EXPECT_EQ(p.size() == 38u && std::fabs(p[10].X - r * std::cos(M_PI * 2 * 9 / 36)) < 1e-9, fixed);
  }
  // Drawn at 4 pixels per unit (tolerance a quarter of that), a 32-unit circle is a 256 px one.
  {
    TSvgPathBuilder b;
    b.Tolerance = 0.25 / 4;
    b.PixelScale = 4;
    AddEllipse(b, 16, 16, 32, 32);
    EXPECT_LE(MaxCircleDeviation(b.Polygons()[0], 16, 16, 32) * 4, 0.25);
  }
  // Rounded corners: a 256 px square with radius 128 is a circle made of four corners.
  {
    TSvgPathBuilder b;
    b.PixelScale = 1;
    AddRoundRect(b, 0, 0, 256, 256, 128, 128);
    EXPECT_LE(MaxCircleDeviation(b.Polygons()[0], 128, 128, 128), 0.25);
  }
  // Arcs of path data: two half circles of radius 128.
  {
    auto polys = FlattenSvgPathData("M0 128 A128 128 0 0 1 256 128 A128 128 0 0 1 0 128");
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_LE(MaxCircleDeviation(polys[0], 128, 128, 128), 0.25);
  }
}

TEST(SvgPath, RoundRectRadiusRules) {
  struct Case {
    double W, H, Rx, Ry;
    double ExpectRx, ExpectRy;  // 0 = square corners
  } cases[] = {
      {10, 10, 3, 0, 3, 3},   // a missing radius takes the other
      {10, 10, 0, 4, 4, 4},
      {10, 10, 8, 0, 5, 5},   // limited to half the side
      {10, 20, 8, 12, 5, 10},
      {10, 10, 0, 0, 0, 0},
      {10, 10, -2, 0, 0, 0},
  };
  for (const auto& c : cases) {
    TSvgPathBuilder b;
    AddRoundRect(b, 0, 0, c.W, c.H, c.Rx, c.Ry);
    ASSERT_EQ(b.Polygons().size(), 1u);
    const auto& p = b.Polygons()[0];
    if (c.ExpectRx == 0) {
      ASSERT_EQ(p.size(), 4u);
      continue;
    }
    EXPECT_EQ(p.size(), 5u + 4 * 37) << c.Rx;  // move, four edges, four 37-point corners
    EXPECT_DOUBLE_EQ(p[0].X, c.ExpectRx) << c.Rx;  // MoveTo(x + rx, y)
    double minY = 1e9;
    for (const auto& q : p)
      if (q.X == 0) minY = std::min(minY, q.Y);
    EXPECT_NEAR(minY, c.ExpectRy, 1e-9) << c.Rx << "," << c.Ry;  // left edge starts at y + ry
  }
}

TEST(SvgPath, PointLists) {
  TSvgPathBuilder b;
  AddPointList(b, "0,0 10,0 10,10 5", true);  // the incomplete pair is dropped
  b.ClosePath();
  ASSERT_EQ(b.Polygons().size(), 1u);
  EXPECT_EQ(b.Polygons()[0].size(), 3u);
  TSvgPathBuilder e;
  AddPointList(e, "", true);
  e.ClosePath();
  EXPECT_TRUE(e.Polygons().empty());
}

}  // namespace
