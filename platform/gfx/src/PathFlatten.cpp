// Path building with Bézier flattening.
//
// A curve is cut into n chords of equal parameter steps. The distance between a curve piece over a
// parameter step h and its chord is at most h^2 / 8 times the largest second derivative. For a
// cubic that derivative is at most 6 M, M the larger of |P0 - 2 P1 + P2| and |P1 - 2 P2 + P3|, so
// n = ceil(sqrt(3 M / (4 tol))) chords keep every chord within tol; for a quadratic (second
// derivative 2 |P0 - 2 P1 + P2|) n = ceil(sqrt(M / (4 tol))).

#include <algorithm>
#include <cmath>

#include "gfx/Polygons.h"

namespace {

double SaneTolerance(float tol) { return (std::isfinite(tol) && tol >= 0.001f) ? double(tol) : 0.25; }

int Segments(double k) {
  if (!std::isfinite(k) || k <= 0.0) return 1;
  double n = std::ceil(std::sqrt(k));
  if (!std::isfinite(n)) return TFlattenedPath::MaxCurveSegments;
  return int(std::clamp(n, 1.0, double(TFlattenedPath::MaxCurveSegments)));
}

double Norm2(double x, double y) { return std::hypot(x, y); }

}  // namespace

void FlattenCubic(TArrayOfFloatPoint& out, TFloatPoint p0, TFloatPoint p1, TFloatPoint p2, TFloatPoint p3,
                  float tolerance) {
  const double tol = SaneTolerance(tolerance);
  const double m = std::max(Norm2(double(p0.X) - 2.0 * p1.X + p2.X, double(p0.Y) - 2.0 * p1.Y + p2.Y),
                            Norm2(double(p1.X) - 2.0 * p2.X + p3.X, double(p1.Y) - 2.0 * p2.Y + p3.Y));
  const int n = Segments(3.0 * m / (4.0 * tol));
  for (int i = 1; i < n; ++i) {
    const double t = double(i) / n, u = 1.0 - t;
    const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
    out.push_back(FloatPoint(float(b0 * p0.X + b1 * p1.X + b2 * p2.X + b3 * p3.X),
                             float(b0 * p0.Y + b1 * p1.Y + b2 * p2.Y + b3 * p3.Y)));
  }
  out.push_back(p3);
}

void FlattenQuadratic(TArrayOfFloatPoint& out, TFloatPoint p0, TFloatPoint p1, TFloatPoint p2, float tolerance) {
  const double tol = SaneTolerance(tolerance);
  const double m = Norm2(double(p0.X) - 2.0 * p1.X + p2.X, double(p0.Y) - 2.0 * p1.Y + p2.Y);
  const int n = Segments(m / (4.0 * tol));
  for (int i = 1; i < n; ++i) {
    const double t = double(i) / n, u = 1.0 - t;
    const double b0 = u * u, b1 = 2 * u * t, b2 = t * t;
    out.push_back(FloatPoint(float(b0 * p0.X + b1 * p1.X + b2 * p2.X), float(b0 * p0.Y + b1 * p1.Y + b2 * p2.Y)));
  }
  out.push_back(p2);
}

void TFlattenedPath::Flush(bool closed) const {
  if (FPoints.empty()) return;
  FPath.push_back(std::move(FPoints));
  FClosed.push_back(closed);
  FPoints.clear();
}

void TFlattenedPath::MoveTo(float x, float y) {
  Flush(false);
  FCurrent = FStart = FloatPoint(x, y);
  FPoints.push_back(FCurrent);
}

void TFlattenedPath::LineTo(float x, float y) {
  FCurrent = FloatPoint(x, y);
  FPoints.push_back(FCurrent);
}

void TFlattenedPath::CurveTo(float x1, float y1, float x2, float y2, float x, float y) {
  FlattenCubic(FPoints, FCurrent, FloatPoint(x1, y1), FloatPoint(x2, y2), FloatPoint(x, y), Tolerance);
  FCurrent = FloatPoint(x, y);
}

void TFlattenedPath::ConicTo(float x1, float y1, float x, float y) {
  FlattenQuadratic(FPoints, FCurrent, FloatPoint(x1, y1), FloatPoint(x, y), Tolerance);
  FCurrent = FloatPoint(x, y);
}

void TFlattenedPath::ClosePath() {
  if (!FPoints.empty()) FStart = FPoints.front();
  Flush(true);
  FCurrent = FStart;
}

void TFlattenedPath::EndPath() { Flush(false); }

void TFlattenedPath::Clear() {
  FPath.clear();
  FClosed.clear();
  FPoints.clear();
  FCurrent = FStart = TFloatPoint{};
}
