// Dash splitting of polylines.

#include <cmath>

#include "gfx/Polygons.h"

namespace {

TArrayOfArrayOfFloatPoint Unsplit(const TArrayOfFloatPoint& pts, bool closed) {
  if (pts.empty()) return {};
  TArrayOfFloatPoint line = pts;
  if (closed && pts.size() > 1) line.push_back(pts.front());
  return {line};
}

}  // namespace

TArrayOfArrayOfFloatPoint BuildDashedLine(const TArrayOfFloatPoint& points, const std::vector<float>& dashArray,
                                          float dashOffset, bool closed) {
  TArrayOfFloatPoint pts;
  pts.reserve(points.size());
  for (const auto& p : points)
    if (std::isfinite(p.X) && std::isfinite(p.Y)) pts.push_back(p);
  if (pts.size() < 2) return Unsplit(pts, closed);

  std::vector<double> pattern;
  double sum = 0.0;
  for (float v : dashArray) {
    if (!std::isfinite(v) || v < 0.0f) return Unsplit(pts, closed);
    pattern.push_back(v);
    sum += v;
  }
  if (pattern.empty() || !(sum > 0.0) || !std::isfinite(sum)) return Unsplit(pts, closed);
  if (pattern.size() % 2 != 0) {
    pattern.insert(pattern.end(), pattern.begin(), pattern.end());
    sum *= 2.0;
  }
  const std::size_t count = pattern.size();

  // Segment lengths and the total; refuse patterns that would produce too many pieces.
  const std::size_t n = pts.size();
  const std::size_t segs = closed ? n : n - 1;
  double total = 0.0;
  for (std::size_t i = 0; i < segs; ++i) {
    const TFloatPoint& a = pts[i];
    const TFloatPoint& b = pts[(i + 1) % n];
    total += std::hypot(double(b.X) - a.X, double(b.Y) - a.Y);
  }
  if (!std::isfinite(total)) return Unsplit(pts, closed);
  const double expected = total / sum * double(count / 2) + double(count) + 2.0;
  if (!(expected <= double(MaxDashPieces))) return Unsplit(pts, closed);

  // Where the line starts within the pattern.
  double o = std::isfinite(dashOffset) ? std::fmod(double(dashOffset), sum) : 0.0;
  if (o < 0.0) o += sum;
  std::size_t k = 0;
  for (std::size_t guard = 0; guard < 2 * count + 2; ++guard) {
    const double v = pattern[k];
    if (o > v || (o == v && v > 0.0)) {
      o -= v;
      k = (k + 1) % count;
    } else {
      break;
    }
  }
  double remaining = pattern[k] - o;
  bool on = k % 2 == 0;
  const bool startsOn = on;

  TArrayOfArrayOfFloatPoint result;
  TArrayOfFloatPoint piece;
  if (on) piece.push_back(pts[0]);
  // Every iteration either finishes a segment or consumes a pattern entry; the piece bound above
  // limits the entries, this guard backs it up against rounding.
  std::size_t steps = 0;
  const std::size_t maxSteps = std::size_t(4) * MaxDashPieces + 4 * count + segs + 16;
  for (std::size_t i = 0; i < segs && steps < maxSteps; ++i) {
    const TFloatPoint a = pts[i];
    const TFloatPoint b = pts[(i + 1) % n];
    const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
    const double len = std::hypot(dx, dy);
    double t = 0.0;  // distance done along this segment
    while (len - t > remaining && ++steps < maxSteps) {
      t += remaining;
      const double f = t / len;
      const TFloatPoint q{float(a.X + dx * f), float(a.Y + dy * f)};
      if (on) {
        piece.push_back(q);
        result.push_back(std::move(piece));
        piece.clear();
      } else {
        piece.push_back(q);
      }
      on = !on;
      k = (k + 1) % count;
      remaining = pattern[k];
    }
    remaining -= len - t;
    if (on) piece.push_back(b);
  }
  if (on && piece.size() >= 2) {
    if (closed && startsOn && !result.empty()) {
      // The dash running across the start point continues into the first piece.
      piece.insert(piece.end(), result.front().begin() + 1, result.front().end());
      result.front() = std::move(piece);
    } else {
      result.push_back(std::move(piece));
    }
  }
  return result;
}
