// Outline building in the SVG engine: the path builder with its curve flattening, the path-data
// grammar, elliptical arcs, ellipses, rounded rectangles and point lists.
#include <algorithm>
#include <cmath>

#include "uKxSvgRender_Internal.h"
#include "uKxSvgRender_Util.h"

using namespace kxsvg;

// ---------------------------------------------------------------------------------------------
// Path builder

void TSvgPathBuilder::Add(double x, double y) {
  if (FPointCount >= kMaxPoints) return;
  FOpen.push_back(TPt{x, y});
  ++FPointCount;
}

void TSvgPathBuilder::MoveTo(double x, double y) {
  if (!FOpen.empty()) FPolygons.emplace_back(FOpen.begin(), FOpen.end());  // FOpen keeps its buffer
  FOpen.clear();
  Add(x, y);
  FCurrent = TPt{x, y};
}

void TSvgPathBuilder::LineTo(double x, double y) {
  Add(x, y);
  FCurrent = TPt{x, y};
}

namespace {

// Number of equal parameter steps that keeps a curve within tol of its chords (Wang's bound), given
// the largest second difference of its control points and the curve's degree factor.
int SegmentsFor(double dd, double factor, double tol, int maxSegments) {
  if (!(tol > 0)) tol = 0.25;
  double n = std::ceil(std::sqrt(factor * dd / tol));
  if (!(n >= 1)) return 1;  // also catches NaN
  return n > maxSegments ? maxSegments : int(n);
}

}  // namespace

void TSvgPathBuilder::CurveTo(double x1, double y1, double x2, double y2, double x, double y) {
  double x0 = FCurrent.X, y0 = FCurrent.Y;
  double d1 = std::hypot(x0 - 2 * x1 + x2, y0 - 2 * y1 + y2);
  double d2 = std::hypot(x1 - 2 * x2 + x, y1 - 2 * y2 + y);
  int n = SegmentsFor(std::max(d1, d2), 0.75, Tolerance, kMaxCurveSegments);
  for (int i = 1; i < n; ++i) {
    double t = double(i) / n, u = 1 - t;
    double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    Add(a * x0 + b * x1 + c * x2 + d * x, a * y0 + b * y1 + c * y2 + d * y);
  }
  Add(x, y);
  FCurrent = TPt{x, y};
}

void TSvgPathBuilder::ConicTo(double x1, double y1, double x, double y) {
  double x0 = FCurrent.X, y0 = FCurrent.Y;
  double dd = std::hypot(x0 - 2 * x1 + x, y0 - 2 * y1 + y);
  int n = SegmentsFor(dd, 0.25, Tolerance, kMaxCurveSegments);
  for (int i = 1; i < n; ++i) {
    double t = double(i) / n, u = 1 - t;
    Add(u * u * x0 + 2 * u * t * x1 + t * t * x, u * u * y0 + 2 * u * t * y1 + t * t * y);
  }
  Add(x, y);
  FCurrent = TPt{x, y};
}

void TSvgPathBuilder::ClosePath() {
  if (FOpen.empty()) return;
  FCurrent = FOpen.front();
  FPolygons.emplace_back(FOpen.begin(), FOpen.end());
  FOpen.clear();
}

void TSvgPathBuilder::Reset() {
  FPolygons.clear();
  FOpen.clear();
  FCurrent = TPt{};
  FPointCount = 0;
}

// ---------------------------------------------------------------------------------------------
// Shapes

// Equal angle steps over Sweep radians on a radius of Radius (both in the builder's units) whose
// chords stay within Tol of the arc: a chord spanning angle a lies Radius (1 - cos(a / 2)) inside
// it. Capped like curves, at most kMaxArcSegments for a full turn.
int ArcStepsFor(double Radius, double Sweep, double Tol) {
  if (!(Radius > 0) || !(Sweep > 0) || !(Tol > 0) || !std::isfinite(Radius) || !std::isfinite(Sweep)) return 1;
  if (Tol >= Radius) return 1;
  double maxAngle = 2 * std::acos(1 - Tol / Radius);
  if (!(maxAngle > 0)) return kMaxArcSegments;
  double n = std::ceil(Sweep / maxAngle);
  double cap = std::ceil(kMaxArcSegments * std::min(1.0, Sweep / (2 * M_PI)));
  return int(std::clamp(n, 1.0, std::max(1.0, cap)));
}

void AddArcTo(TSvgPathBuilder& builder, double x1, double y1, double rx, double ry, double angle, bool largeArc,
              bool sweep, double x2, double y2) {
  if (rx == 0 || ry == 0) {
    builder.LineTo(x2, y2);
    return;
  }
  if (x1 == x2 && y1 == y2) return;
  double phi = angle * M_PI / 180.0;
  double cphi = std::cos(phi), sphi = std::sin(phi);
  double dx = (x1 - x2) / 2, dy = (y1 - y2) / 2;
  double x1p = cphi * dx + sphi * dy;
  double y1p = -sphi * dx + cphi * dy;
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  double lambda = x1p * x1p / (rx * rx) + y1p * y1p / (ry * ry);
  if (lambda > 1) {
    double s = std::sqrt(lambda);
    rx *= s;
    ry *= s;
  }
  double rx2 = rx * rx, ry2 = ry * ry;
  double num = rx2 * ry2 - rx2 * y1p * y1p - ry2 * x1p * x1p;
  if (num < 0) num = 0;
  double q = num / (rx2 * y1p * y1p + ry2 * x1p * x1p + 1e-12);
  double k = std::sqrt(q);
  if (largeArc == sweep) k = -k;
  double cxp = k * rx * y1p / ry;
  double cyp = -k * ry * x1p / rx;
  double cx = cphi * cxp - sphi * cyp + (x1 + x2) / 2;
  double cy = sphi * cxp + cphi * cyp + (y1 + y2) / 2;
  double ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
  double vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
  double ulen = std::max(std::hypot(ux, uy), 1e-12);
  double theta1 = std::acos(std::clamp(ux / ulen, -1.0, 1.0));
  if (uy < 0) theta1 = -theta1;
  double prod = std::max(std::hypot(ux, uy) * std::hypot(vx, vy), 1e-12);
  double dtheta = std::acos(std::clamp((ux * vx + uy * vy) / prod, -1.0, 1.0));
  if (ux * vy - uy * vx < 0) dtheta = -dtheta;
  if (!sweep && dtheta > 0) dtheta -= 2 * M_PI;
  if (sweep && dtheta < 0) dtheta += 2 * M_PI;
  if (!std::isfinite(dtheta) || !std::isfinite(theta1) || !std::isfinite(cx) || !std::isfinite(cy)) {
    builder.LineTo(x2, y2);
    return;
  }
  int n = std::max(2, int(std::ceil(std::fabs(dtheta) / (M_PI / 18))));
  n = std::max(n, ArcStepsFor(std::max(rx, ry), std::fabs(dtheta), builder.Tolerance));
  for (int i = 1; i <= n; ++i) {
    double th = theta1 + dtheta * i / n;
    double ct = std::cos(th), st = std::sin(th);
    builder.LineTo(rx * ct * cphi - ry * st * sphi + cx, rx * ct * sphi + ry * st * cphi + cy);
  }
}

namespace {

// Cosines and sines of the fixed steps: 2 pi i / 36 for full ellipses, and start + (pi / 2) i / 36
// for the four quarter-circle corners of a rounded rectangle.
struct TStepTables {
  double FullCos[37], FullSin[37];
  double CornerCos[4][37], CornerSin[4][37];
  TStepTables() {
    for (int i = 0; i <= 36; ++i) {
      double th = 2 * M_PI * i / 36;
      FullCos[i] = std::cos(th);
      FullSin[i] = std::sin(th);
    }
    const double starts[4] = {-M_PI / 2, 0, M_PI / 2, M_PI};
    const double ends[4] = {0, M_PI / 2, M_PI, 3 * M_PI / 2};
    for (int k = 0; k < 4; ++k)
      for (int i = 0; i <= 36; ++i) {
        double th = starts[k] + (ends[k] - starts[k]) * i / 36;
        CornerCos[k][i] = std::cos(th);
        CornerSin[k][i] = std::sin(th);
      }
  }
};

const TStepTables& Steps() {
  static const TStepTables tables;
  return tables;
}

// How many of the 36 fixed steps (each stepDeg degrees) one chord may span on a radius of
// radiusPx pixels while the skipped points stay within 1/16 pixel of it. Always a divisor of 36,
// so that the kept points are a subset of the fixed ones including both ends.
int StepStride(double radiusPx, double stepDeg) {
  if (!(radiusPx > 0) || !std::isfinite(radiusPx)) return 1;
  static const int kDivisors[] = {36, 18, 12, 9, 6, 4, 3, 2};
  for (int k : kDivisors) {
    double half = k * stepDeg * M_PI / 360.0;  // half the angle the chord spans
    if (radiusPx * (1 - std::cos(half)) <= 1.0 / 16.0 && k * stepDeg < 180) return k;
  }
  return 1;
}

int StrideFor(const TSvgPathBuilder& builder, double rx, double ry, double stepDeg) {
  if (!(builder.PixelScale > 0)) return 1;
  return StepStride(std::max(std::fabs(rx), std::fabs(ry)) * builder.PixelScale, stepDeg);
}

// Corner k: 0 from -pi/2 to 0, 1 from 0 to pi/2, 2 from pi/2 to pi, 3 from pi to 3 pi/2. The 36
// fixed steps are kept while they meet the builder's tolerance; a larger corner takes as many
// equal steps as the tolerance asks for.
void CornerArc(TSvgPathBuilder& builder, double cx, double cy, double rx, double ry, int k) {
  const TStepTables& t = Steps();
  int need = ArcStepsFor(std::max(std::fabs(rx), std::fabs(ry)), M_PI / 2, builder.Tolerance);
  if (need > 36) {
    const double start = -M_PI / 2 + k * (M_PI / 2);
    for (int i = 0; i <= need; ++i) {
      double th = start + (M_PI / 2) * i / need;
      builder.LineTo(cx + rx * std::cos(th), cy + ry * std::sin(th));
    }
    return;
  }
  int stride = StrideFor(builder, rx, ry, 2.5);
  for (int i = 0; i <= 36; i += stride) builder.LineTo(cx + rx * t.CornerCos[k][i], cy + ry * t.CornerSin[k][i]);
}

}  // namespace

void AddEllipse(TSvgPathBuilder& builder, double cx, double cy, double rx, double ry) {
  const TStepTables& t = Steps();
  builder.MoveTo(cx + rx, cy);
  // The 36 fixed steps while they meet the builder's tolerance (as curves do); a larger ellipse
  // takes as many equal steps as the tolerance asks for, so it is never faceted.
  int need = ArcStepsFor(std::max(std::fabs(rx), std::fabs(ry)), 2 * M_PI, builder.Tolerance);
  if (need > 36) {
    for (int i = 1; i <= need; ++i) {
      double th = 2 * M_PI * i / need;
      builder.LineTo(cx + rx * std::cos(th), cy + ry * std::sin(th));
    }
    builder.ClosePath();
    return;
  }
  int stride = StrideFor(builder, rx, ry, 10);
  for (int i = 0; i <= 36; i += stride) builder.LineTo(cx + rx * t.FullCos[i], cy + ry * t.FullSin[i]);
  builder.ClosePath();
}

void AddRoundRect(TSvgPathBuilder& builder, double x, double y, double w, double h, double rx, double ry) {
  if (rx <= 0 && ry <= 0) {
    builder.MoveTo(x, y);
    builder.LineTo(x + w, y);
    builder.LineTo(x + w, y + h);
    builder.LineTo(x, y + h);
    builder.ClosePath();
    return;
  }
  if (rx <= 0) rx = ry;
  if (ry <= 0) ry = rx;
  rx = std::min(rx, w / 2);
  ry = std::min(ry, h / 2);
  builder.MoveTo(x + rx, y);
  builder.LineTo(x + w - rx, y);
  CornerArc(builder, x + w - rx, y + ry, rx, ry, 0);
  builder.LineTo(x + w, y + h - ry);
  CornerArc(builder, x + w - rx, y + h - ry, rx, ry, 1);
  builder.LineTo(x + rx, y + h);
  CornerArc(builder, x + rx, y + h - ry, rx, ry, 2);
  builder.LineTo(x, y + ry);
  CornerArc(builder, x + rx, y + ry, rx, ry, 3);
  builder.ClosePath();
}

void AddPointList(TSvgPathBuilder& builder, std::string_view text, bool closed) {
  TNumScanner sc;
  InitNumScanner(sc, text);
  int pairs = 0;
  double x, y;
  while (ScanNumber(sc, x) && ScanNumber(sc, y)) {
    if (pairs == 0)
      builder.MoveTo(x, y);
    else
      builder.LineTo(x, y);
    ++pairs;
  }
  if (closed && pairs > 0) builder.ClosePath();
}

// ---------------------------------------------------------------------------------------------
// Path data

void ParsePathData(TSvgPathBuilder& builder, std::string_view text) {
  double cx = 0, cy = 0;      // current point
  double sx = 0, sy = 0;      // sub-path start
  double lcx = 0, lcy = 0;    // last control point
  bool curve = false;
  char cmd = 0;
  TNumScanner sc;
  InitNumScanner(sc, text);
  auto num = [&](double& v) { return ScanNumber(sc, v); };
  auto rest = [&](double* v, int count) {
    for (int i = 0; i < count; ++i)
      if (!num(v[i])) v[i] = 0;
  };
  while (sc.Pos < sc.Len) {
    while (sc.Pos < sc.Len) {
      char ch = text[sc.Pos];
      if (ch == ' ' || ch == ',' || ch == '\t' || ch == '\r' || ch == '\n')
        ++sc.Pos;
      else
        break;
    }
    if (sc.Pos >= sc.Len) break;
    std::size_t passStart = sc.Pos;
    bool explicitLetter = false;
    if (IsAsciiLetter(text[sc.Pos])) {
      cmd = text[sc.Pos++];
      explicitLetter = true;
    }
    bool rel = cmd >= 'a' && cmd <= 'z';
    char up = rel ? char(cmd - 'a' + 'A') : cmd;
    double ox = rel ? cx : 0, oy = rel ? cy : 0;
    double v[7];
    switch (up) {
      case 'M': {
        // The first pair follows the letter (missing numbers read as 0); an implicit repeat
        // needs a number to be present.
        std::size_t save = sc.Pos;
        bool have = num(v[0]);
        if (!have && !explicitLetter) {
          sc.Pos = save;
          break;
        }
        if (!have) v[0] = 0;
        if (!num(v[1])) v[1] = 0;
        cx = sx = v[0] + ox;
        cy = sy = v[1] + oy;
        builder.MoveTo(cx, cy);
        curve = false;
        while (true) {
          save = sc.Pos;
          if (!(num(v[0]) && num(v[1]))) {
            sc.Pos = save;
            break;
          }
          if (rel) v[0] += cx, v[1] += cy;
          cx = v[0];
          cy = v[1];
          builder.LineTo(cx, cy);
        }
        break;
      }
      case 'L':
        while (true) {
          std::size_t save = sc.Pos;
          if (!(num(v[0]) && num(v[1]))) {
            sc.Pos = save;
            break;
          }
          if (rel) v[0] += cx, v[1] += cy;
          cx = v[0];
          cy = v[1];
          builder.LineTo(cx, cy);
          curve = false;
        }
        break;
      case 'H':
      case 'V':
        while (true) {
          std::size_t save = sc.Pos;
          if (!num(v[0])) {
            sc.Pos = save;
            break;
          }
          if (up == 'H')
            cx = rel ? cx + v[0] : v[0];
          else
            cy = rel ? cy + v[0] : v[0];
          builder.LineTo(cx, cy);
          curve = false;
        }
        break;
      case 'C':
      case 'S':
      case 'Q':
      case 'T':
      case 'A': {
        int count = up == 'C' ? 6 : up == 'S' || up == 'Q' ? 4 : up == 'T' ? 2 : 7;
        while (true) {
          std::size_t save = sc.Pos;
          if (!num(v[0])) {
            sc.Pos = save;
            break;
          }
          rest(v + 1, count - 1);
          double bx = rel ? cx : 0, by = rel ? cy : 0;
          if (up == 'C') {
            double x1 = v[0] + bx, y1 = v[1] + by, x2 = v[2] + bx, y2 = v[3] + by, x = v[4] + bx, y = v[5] + by;
            builder.CurveTo(x1, y1, x2, y2, x, y);
            lcx = x2, lcy = y2, cx = x, cy = y, curve = true;
          } else if (up == 'S') {
            double x1 = curve ? 2 * cx - lcx : cx, y1 = curve ? 2 * cy - lcy : cy;
            double x2 = v[0] + bx, y2 = v[1] + by, x = v[2] + bx, y = v[3] + by;
            builder.CurveTo(x1, y1, x2, y2, x, y);
            lcx = x2, lcy = y2, cx = x, cy = y, curve = true;
          } else if (up == 'Q') {
            double x1 = v[0] + bx, y1 = v[1] + by, x = v[2] + bx, y = v[3] + by;
            builder.ConicTo(x1, y1, x, y);
            lcx = x1, lcy = y1, cx = x, cy = y, curve = true;
          } else if (up == 'T') {
            double x1 = curve ? 2 * cx - lcx : cx, y1 = curve ? 2 * cy - lcy : cy;
            double x = v[0] + bx, y = v[1] + by;
            builder.ConicTo(x1, y1, x, y);
            lcx = x1, lcy = y1, cx = x, cy = y, curve = true;
          } else {
            double x = v[5] + bx, y = v[6] + by;
            AddArcTo(builder, cx, cy, v[0], v[1], v[2], v[3] != 0, v[4] != 0, x, y);
            cx = x, cy = y, curve = false;
          }
        }
        break;
      }
      case 'Z':
        builder.ClosePath();
        cx = sx;
        cy = sy;
        curve = false;
        break;
      default:
        break;  // unknown letters (and text before the first command) draw nothing
    }
    if (sc.Pos <= passStart) sc.Pos = passStart + 1;
  }
}

TArrayOfArrayOfFloatPoint FlattenSvgPathData(const std::string& PathData) {
  TArrayOfArrayOfFloatPoint result;
  if (Trim(PathData).empty()) return result;
  TSvgPathBuilder builder;
  ParsePathData(builder, PathData);
  builder.ClosePath();
  for (const auto& poly : builder.Polygons()) {
    TArrayOfFloatPoint pts;
    pts.reserve(poly.size());
    for (const auto& p : poly) pts.push_back(TFloatPoint{float(p.X), float(p.Y)});
    result.push_back(std::move(pts));
  }
  return result;
}
