// Path building, Bézier flattening and the shape builders.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gfx/Polygons.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct P {
  double x, y;
};

P Cubic(const P c[4], double t) {
  const double u = 1 - t;
  return {u * u * u * c[0].x + 3 * u * u * t * c[1].x + 3 * u * t * t * c[2].x + t * t * t * c[3].x,
          u * u * u * c[0].y + 3 * u * u * t * c[1].y + 3 * u * t * t * c[2].y + t * t * t * c[3].y};
}

P Quad(const P c[3], double t) {
  const double u = 1 - t;
  return {u * u * c[0].x + 2 * u * t * c[1].x + t * t * c[2].x, u * u * c[0].y + 2 * u * t * c[1].y + t * t * c[2].y};
}

double DistToSegment(P p, TFloatPoint a, TFloatPoint b) {
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  const double l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((p.x - a.X) * dx + (p.y - a.Y) * dy) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.X + t * dx), p.y - (a.Y + t * dy));
}

double DistToPolyline(P p, const TArrayOfFloatPoint& pl) {
  double d = 1e300;
  for (std::size_t i = 1; i < pl.size(); ++i) d = std::min(d, DistToSegment(p, pl[i - 1], pl[i]));
  return d;
}

TFloatPoint F(P p) { return FloatPoint(float(p.x), float(p.y)); }

}  // namespace

TEST(Flatten, CurvesStayWithinTolerance) {
  struct Case { P c[4]; float tol; bool cubic; };
  const std::vector<Case> cases = {
      {{{0, 0}, {0, 100}, {100, 100}, {100, 0}}, 0.25f, true},
      {{{10, 10}, {300, -50}, {-200, 80}, {90, 60}}, 0.25f, true},  // with a loop
      {{{0, 0}, {50, 0}, {50, 0}, {0, 0}}, 0.1f, true},             // a cusp back to the start
      {{{0, 0}, {1000, 3000}, {-2000, 500}, {40, 40}}, 1.0f, true},
      {{{0, 0}, {50, 80}, {100, 0}, {}}, 0.25f, false},
      {{{5, 5}, {400, 5}, {5, 300}, {}}, 0.05f, false},
  };
  for (const Case& c : cases) {
    TArrayOfFloatPoint pts{F(c.c[0])};
    if (c.cubic)
      FlattenCubic(pts, F(c.c[0]), F(c.c[1]), F(c.c[2]), F(c.c[3]), c.tol);
    else
      FlattenQuadratic(pts, F(c.c[0]), F(c.c[1]), F(c.c[2]), c.tol);
    const P end = c.cubic ? c.c[3] : c.c[2];
    EXPECT_EQ(pts.back(), F(end));
    // Every point of the true curve lies within the tolerance of the chords ...
    for (int i = 0; i <= 2000; ++i) {
      const P q = c.cubic ? Cubic(c.c, i / 2000.0) : Quad(c.c, i / 2000.0);
      ASSERT_LE(DistToPolyline(q, pts), c.tol + 1e-3) << "t " << i / 2000.0;
    }
    // ... and the chords are not wastefully short: about sqrt(curvature bound / tol) of them.
    EXPECT_LE(pts.size(), 200u);
  }
  // A straight "curve" needs one chord.
  TArrayOfFloatPoint line;
  FlattenCubic(line, {0, 0}, {10, 0}, {20, 0}, {30, 0});
  EXPECT_EQ(line, (TArrayOfFloatPoint{{30, 0}}));
}

TEST(Flatten, SegmentCountIsCappedAndInputChecked) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  TArrayOfFloatPoint huge;
  FlattenCubic(huge, {0, 0}, {1e30f, -1e30f}, {-1e30f, 1e30f}, {5, 5}, 0.25f);
  EXPECT_EQ(huge.size(), std::size_t(TFlattenedPath::MaxCurveSegments));
  EXPECT_EQ(huge.back(), FloatPoint(5, 5));
  TArrayOfFloatPoint bad;
  FlattenQuadratic(bad, {0, 0}, {nan, 3}, {5, 5});
  EXPECT_EQ(bad.size(), 1u);
  // Tolerances that are not usable fall back to 0.25 instead of exploding.
  for (float tol : {0.0f, -1.0f, nan}) {
    TArrayOfFloatPoint t;
    FlattenCubic(t, {0, 0}, {0, 100}, {100, 100}, {100, 0}, tol);
    TArrayOfFloatPoint ref;
    FlattenCubic(ref, {0, 0}, {0, 100}, {100, 100}, {100, 0}, 0.25f);
    EXPECT_EQ(t.size(), ref.size()) << tol;
  }
}

TEST(FlattenedPath, CommandsBuildPolygons) {
  TFlattenedPath p;
  p.MoveTo(0, 0);
  p.LineTo(10, 0);
  p.LineTo(10, 10);
  p.ClosePath();
  EXPECT_EQ(p.CurrentPoint(), FloatPoint(0, 0));
  // A segment after a close without a move starts a new polygon at the segment's end point.
  p.LineTo(20, 0);
  p.LineTo(20, 5);
  p.MoveTo(30, 30);  // ends the open polygon
  p.ConicTo(40, 40, 50, 30);
  p.CurveTo(50, 10, 70, 10, 70, 30);
  const auto& path = p.Path();  // reading ends the pending polygon
  ASSERT_EQ(path.size(), 3u);
  EXPECT_EQ(path[0], (TArrayOfFloatPoint{{0, 0}, {10, 0}, {10, 10}}));
  EXPECT_EQ(path[1], (TArrayOfFloatPoint{{20, 0}, {20, 5}}));
  EXPECT_EQ(p.Closed(), (std::vector<bool>{true, false, false}));
  const auto& curve = path[2];
  EXPECT_EQ(curve.front(), FloatPoint(30, 30));
  EXPECT_GT(curve.size(), 6u);
  EXPECT_EQ(curve.back(), FloatPoint(70, 30));
  EXPECT_EQ(p.CurrentPoint(), FloatPoint(70, 30));
  // The quadratic's end point is a vertex of the polygon and its middle lies on the curve.
  EXPECT_NE(std::find(curve.begin(), curve.end(), FloatPoint(50, 30)), curve.end());
  EXPECT_LE(DistToPolyline(P{40, 35}, curve), 0.25 + 1e-4);

  // A close after a move alone keeps the one point; Clear starts over.
  p.Clear();
  EXPECT_TRUE(p.Path().empty());
  p.MoveTo(1, 1);
  p.MoveTo(2, 2);
  p.EndPath();
  EXPECT_EQ(p.Path().size(), 2u);
  p.Clear();
  p.ClosePath();  // nothing pending: nothing added
  EXPECT_TRUE(p.Path().empty());
  // A coarser tolerance gives fewer points.
  TFlattenedPath fine, coarse;
  coarse.Tolerance = 2;
  for (TFlattenedPath* q : {&fine, &coarse}) {
    q->MoveTo(0, 0);
    q->CurveTo(0, 200, 200, 200, 200, 0);
  }
  EXPECT_LT(coarse.Path()[0].size(), fine.Path()[0].size());
}

TEST(Shapes, CirclesFollowTheVertexRule) {
  // Trunc(pi / arccos(r / (r + 0.125))) vertices.
  struct Case { float r; int steps; };
  for (const Case& c : {Case{4.06f, 12}, Case{10, 19}, Case{100, 62}, Case{0.01f, 3}})
    EXPECT_EQ(CircleSteps(c.r), c.steps) << c.r;
  const auto circle = Circle(10, 20, 5);
  ASSERT_EQ(int(circle.size()), CircleSteps(5));
  for (const auto& p : circle) EXPECT_NEAR(std::hypot(p.X - 10, p.Y - 20), 5, 1e-4);
  EXPECT_EQ(circle[0], FloatPoint(15, 20));
  EXPECT_EQ(Circle(0, 0, 5, 7).size(), 7u);
  const auto ellipse = Ellipse(0, 0, 20, 4);
  EXPECT_EQ(int(ellipse.size()), CircleSteps(4));
  EXPECT_NEAR(ellipse[0].X, 20, 1e-5);
  for (float bad : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_TRUE(Circle(0, 0, bad).empty());
    EXPECT_TRUE(Ellipse(0, 0, 5, bad).empty());
  }
  EXPECT_LE(Circle(0, 0, 1e30f).size(), 16384u);
}

TEST(Shapes, ArcsPiesAndRoundRects) {
  // Growing angles run clockwise on screen (y down): a quarter from 0 to pi/2 ends below.
  const auto arc = Arc(50, 50, 10, 0, float(kPi / 2), 4);
  ASSERT_EQ(arc.size(), 5u);
  EXPECT_NEAR(arc.front().X, 60, 1e-4);
  EXPECT_NEAR(arc.back().Y, 60, 1e-4);
  EXPECT_NEAR(arc[2].X, 50 + 10 * std::cos(kPi / 4), 1e-4);
  // The other way round.
  const auto back = Arc(50, 50, 10, float(kPi / 2), 0);
  EXPECT_NEAR(back.front().Y, 60, 1e-4);
  EXPECT_NEAR(back.back().X, 60, 1e-4);
  const auto pie = Pie(50, 50, 10, 0, float(kPi));
  EXPECT_EQ(pie.front(), FloatPoint(50, 50));
  EXPECT_EQ(pie.size(), Arc(50, 50, 10, 0, float(kPi)).size() + 1);

  // A rounded rectangle keeps its bounds; its radius is limited to half the shorter side.
  for (float radius : {3.0f, 100.0f}) {
    const auto rr = RoundRect(FloatRect(10, 20, 50, 30), radius);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const auto& p : rr) {
      minX = std::min(minX, p.X);
      maxX = std::max(maxX, p.X);
      minY = std::min(minY, p.Y);
      maxY = std::max(maxY, p.Y);
    }
    EXPECT_NEAR(minX, 10, 1e-4);
    EXPECT_NEAR(maxX, 50, 1e-4);
    EXPECT_NEAR(minY, 20, 1e-4);
    EXPECT_NEAR(maxY, 30, 1e-4);
    // Vertices on a corner arc sit at the radius from its centre.
    const float r = std::min(radius, 5.0f);
    EXPECT_NEAR(std::hypot(rr[1].X - (50 - r), rr[1].Y - (20 + r)), r, 1e-3);
  }
  EXPECT_EQ(RoundRect(FloatRect(0, 0, 10, 10), 0).size(), 4u);
}
