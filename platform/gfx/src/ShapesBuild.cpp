// Shape builders: rectangles, rounded rectangles, ellipses, circles, arcs and pies.

#include <algorithm>
#include <cmath>

#include "gfx/Polygons.h"

namespace {

// Builds point lists for rectangles, rounded rectangles, ellipses, circles, arcs and pies by
// sampling circles at evenly spaced angles. CircleSteps picks the point count for a full circle
// from the radius. Ellipse and Arc use that count when steps is zero or negative; Circle goes
// through Ellipse and Pie through Arc. A bad radius or non-finite input gives an empty list,
// except in RoundRect, which falls back to the plain rectangle.
constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxCircleSteps = 16384;

bool ValidRadius(float r) { return std::isfinite(r) && r > 0.0f; }

}  // namespace

// Count = trunc(pi / acos(r / (r + 0.125))), between 3 and kMaxCircleSteps. Example: r = 8 gives
// acos(0.9846) ≈ 0.176 and pi / 0.176 ≈ 17.9, so 17. For r = 0 the count is 2, raised to 3.
int CircleSteps(float r) {
  if (!std::isfinite(r)) return kMaxCircleSteps;
  double a = std::fabs(double(r));
  double s = std::trunc(kPi / std::acos(a / (a + 0.125)));
  if (!std::isfinite(s)) return kMaxCircleSteps;
  return int(std::clamp(s, 3.0, double(kMaxCircleSteps)));
}

TArrayOfFloatPoint Rectangle(const TFloatRect& r) {
  return {FloatPoint(r.Left, r.Top), FloatPoint(r.Right, r.Top), FloatPoint(r.Right, r.Bottom),
          FloatPoint(r.Left, r.Bottom)};
}

// Corner order in r may be either way round: the sides are taken as absolute values and the corner
// as the minimum. The radius is capped at half the shorter side.
TArrayOfFloatPoint RoundRect(const TFloatRect& r, float radius) {
  const float w = std::fabs(r.Right - r.Left), h = std::fabs(r.Bottom - r.Top);
  if (!ValidRadius(radius)) return Rectangle(r);
  const float rad = std::min({radius, w / 2, h / 2});
  if (!(rad > 0.0f)) return Rectangle(r);
  const float l = std::min(r.Left, r.Right), t = std::min(r.Top, r.Bottom);
  const float rt = l + w, b = t + h;
  // Quarter arcs clockwise on screen: top-right, bottom-right, bottom-left, top-left.
  // Corners keep within 1/50 pixel of the true arc.
  const double quarter = std::ceil(kPi / 4 / std::acos(double(rad) / (double(rad) + 0.02)));
  // A huge radius drives the acos toward 0, and the count toward infinity; that case uses 1024.
  const int steps = std::isfinite(quarter) ? int(std::clamp(quarter, 1.0, 1024.0)) : 1024;
  TArrayOfFloatPoint out;
  auto corner = [&](float cx, float cy, double a0) {
    for (int i = 0; i <= steps; ++i) {
      double a = a0 + kPi / 2 * i / steps;
      out.push_back(FloatPoint(float(cx + rad * std::cos(a)), float(cy + rad * std::sin(a))));
    }
  };
  corner(rt - rad, t + rad, -kPi / 2);
  corner(rt - rad, b - rad, 0);
  corner(l + rad, b - rad, kPi / 2);
  corner(l + rad, t + rad, kPi);
  // Corners of radius half a side meet; drop the repeated points.
  TArrayOfFloatPoint clean;
  // Each arc's first point can equal the previous arc's last point, and the last point can equal
  // the first.
  for (const auto& p : out)
    if (clean.empty() || !(clean.back() == p)) clean.push_back(p);
  while (clean.size() > 1 && clean.back() == clean.front()) clean.pop_back();
  return clean;
}

TArrayOfFloatPoint Ellipse(float cx, float cy, float rx, float ry, int steps) {
  if (!ValidRadius(rx) || !ValidRadius(ry) || !std::isfinite(cx) || !std::isfinite(cy)) return {};
  // Steps are capped at kMaxCircleSteps, or taken from the smaller radius, but are never fewer
  // than 3.
  int n = steps > 0 ? std::min(steps, kMaxCircleSteps) : CircleSteps(std::min(rx, ry));
  n = std::max(n, 3);
  TArrayOfFloatPoint out(n);
  for (int i = 0; i < n; ++i) {
    double a = 2 * kPi * i / n;
    out[i] = FloatPoint(float(cx + rx * std::cos(a)), float(cy + ry * std::sin(a)));
  }
  return out;
}

TArrayOfFloatPoint Circle(float cx, float cy, float r, int steps) { return Ellipse(cx, cy, r, r, steps); }

TArrayOfFloatPoint Arc(float cx, float cy, float r, float startAngle, float endAngle, int steps) {
  if (!ValidRadius(r) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(startAngle) ||
      !std::isfinite(endAngle))
    return {};
  const double sweep = double(endAngle) - startAngle;
  int n = steps;
  // Full-circle count scaled by the swept fraction. Example: r = 8 with sweep pi gives ceil(17 /
  // 2) = 9 chords, or 10 points. A negative sweep runs the other way.
  if (n <= 0) n = int(std::ceil(CircleSteps(r) * std::fabs(sweep) / (2 * kPi)));
  n = std::clamp(n, 1, kMaxCircleSteps);
  TArrayOfFloatPoint out(n + 1);
  for (int i = 0; i <= n; ++i) {
    double a = startAngle + sweep * i / n;
    out[i] = FloatPoint(float(cx + r * std::cos(a)), float(cy + r * std::sin(a)));
  }
  return out;
}

TArrayOfFloatPoint Pie(float cx, float cy, float r, float startAngle, float endAngle, int steps) {
  TArrayOfFloatPoint out = Arc(cx, cy, r, startAngle, endAngle, steps);
  if (out.empty()) return out;
  // The centre comes first, so closing the outline gives the wedge.
  out.insert(out.begin(), FloatPoint(cx, cy));
  return out;
}
