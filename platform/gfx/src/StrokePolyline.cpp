// Polyline stroking and polygon growing.
//
// The stroke of a polyline is the union of one rectangle per segment, a wedge at each vertex that
// fills the gap on the outer side of the turn (miter, bevel or round) and the two end caps. All
// pieces wind the same way, so their union fills correctly with the non-zero rule. Instead of
// emitting the pieces one by one, the outline is traced as one contour per open polyline (two for
// a closed one): the offset on one side forward, the end cap, the other side backward and the
// start cap. On the inner side of a turn the contour passes through the vertex itself; the edges
// shared by neighbouring pieces cancel, so the traced contour covers exactly what the pieces
// cover, with far fewer edges.

#include <algorithm>
#include <cmath>

#include "RasterInternal.h"
#include "gfx/Color32.h"
#include "gfx/Polygons.h"

namespace {

struct V2 {
  double x, y;
};
inline V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
inline V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
inline V2 operator*(V2 a, double s) { return {a.x * s, a.y * s}; }
inline double Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
inline double Cross(V2 a, V2 b) { return a.x * b.y - a.y * b.x; }
inline double Len(V2 a) { return std::sqrt(a.x * a.x + a.y * a.y); }  // float inputs: no overflow
inline V2 Rot(V2 v, double a) {
  double c = std::cos(a), s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
inline V2 Normal(V2 d) { return {-d.y, d.x}; }  // the "A" side

constexpr double kPi = 3.14159265358979323846;
constexpr double kMinSegment = 1e-6;

// Chords for an arc of the given sweep so that they stay within 1/50 pixel of the circle (round
// joins and caps of thin strokes keep their area within about 1 %).
int ArcSegments(double radius, double sweep) {
  double full = radius > 0.0 ? kPi / std::acos(radius / (radius + 0.02)) : 8.0;
  if (!std::isfinite(full)) full = 1024.0;
  full = std::clamp(full, 8.0, 1024.0);
  int n = int(std::ceil(full * std::fabs(sweep) / (2.0 * kPi)));
  return std::max(1, n);
}

// Drops non-finite points and points closer than kMinSegment to their predecessor; a closed
// polyline also drops trailing points equal to the first.
void CleanPointsInto(const TArrayOfFloatPoint& pts, bool closed, std::vector<V2>& out) {
  out.clear();
  out.reserve(pts.size());
  for (const auto& p : pts) {
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) continue;
    V2 v{p.X, p.Y};
    if (!out.empty() && Len(v - out.back()) < kMinSegment) continue;
    out.push_back(v);
  }
  if (closed)
    while (out.size() > 1 && Len(out.back() - out.front()) < kMinSegment) out.pop_back();
}

std::vector<V2> CleanPoints(const TArrayOfFloatPoint& pts, bool closed) {
  std::vector<V2> out;
  CleanPointsInto(pts, closed, out);
  return out;
}

// Output contours kept in a pool whose first `count` entries are in use; entries past them keep
// their buffers for the next stroke.
struct Contours {
  TArrayOfArrayOfFloatPoint& items;
  std::size_t count = 0;
  // Makes room for k more contours (so that references to them stay valid) and returns the first.
  TArrayOfFloatPoint* Add(std::size_t k = 1) {
    while (items.size() < count + k) items.emplace_back();
    TArrayOfFloatPoint* first = &items[count];
    for (std::size_t i = 0; i < k; ++i) items[count + i].clear();
    count += k;
    return first;
  }
};

inline void Put(TArrayOfFloatPoint& out, V2 p) { out.push_back(TFloatPoint{float(p.x), float(p.y)}); }

// Appends the points of an arc around c starting at c + r0 and turning by sweep (r0 excluded,
// end included).
void PutArc(TArrayOfFloatPoint& out, V2 c, V2 r0, double sweep) {
  const int n = ArcSegments(Len(r0), sweep);
  // Each step turns the radius by sweep / n; the last point is placed exactly.
  const double step = sweep / n, cs = std::cos(step), sn = std::sin(step);
  V2 r = r0;
  for (int i = 1; i < n; ++i) {
    r = V2{r.x * cs - r.y * sn, r.x * sn + r.y * cs};
    Put(out, c + r);
  }
  Put(out, c + Rot(r0, sweep));
}

enum class InnerMode { Pivot, Intersect };

struct JoinParams {
  double hw;  // offset distance (half the stroke width, or |delta| for growing)
  TJoinStyle join;
  double miterLimit;
  InnerMode inner;
};

// Appends the offset points at vertex v between the segment of direction da and that of db on
// side s (+1: Normal side, -1: the other): from v + s na hw to v + s nb hw, both included.
void PutJoin(TArrayOfFloatPoint& out, V2 v, V2 da, V2 db, double s, const JoinParams& jp) {
  const V2 na = Normal(da), nb = Normal(db);
  const V2 p1 = v + na * (s * jp.hw), p2 = v + nb * (s * jp.hw);
  const double cr = Cross(da, db), dt = Dot(da, db);
  if (jp.inner == InnerMode::Pivot) {
    // Stroking: the turn's angle is only needed for a round join; its side is the sign of the
    // cross product and the miter's cosine comes from the dot product.
    if (dt > 0 && std::fabs(cr) < 1e-9 * dt) {
      Put(out, p1);
      return;
    }
    const bool outer = s > 0 ? std::signbit(cr) : !std::signbit(cr);
    Put(out, p1);
    if (!outer) {
      Put(out, v);
    } else if (jp.join == jsRound) {
      PutArc(out, v, na * (s * jp.hw), std::atan2(cr, dt));
      return;  // the arc ends on p2
    } else if (jp.join == jsMiter) {
      const double c = std::sqrt(std::max(0.0, 0.5 * (1.0 + dt)));  // cos(turn / 2)
      if (jp.miterLimit >= 1.0 && c * jp.miterLimit >= 1.0) {
        V2 bis = na + nb;
        double bl = Len(bis);
        Put(out, v + bis * (s * jp.hw / (c * bl)));
      }
    }
    Put(out, p2);
    return;
  }
  const double turn = std::atan2(cr, dt);
  if (std::fabs(turn) < 1e-9) {
    Put(out, p1);
    return;
  }
  // The turn opens the side opposite to the direction it turns to. When growing, a reversal
  // (a polygon folded onto itself, like an inset rectangle that became a line) goes round the end
  // on the side being offset.
  double theta = turn;
  if (jp.inner == InnerMode::Intersect && std::fabs(theta) > kPi - 1e-9) theta = -s * kPi;
  const bool outer = s > 0 ? theta < 0 : theta > 0;
  if (!outer) {
    Put(out, p1);
    if (jp.inner == InnerMode::Pivot) {
      Put(out, v);
    } else {
      // Intersection of the two offset lines, when it is not absurdly far.
      double c = std::cos(theta / 2);
      if (c > 1e-3) {
        V2 bis = na + nb;
        double bl = Len(bis);
        Put(out, v + bis * (s * jp.hw / (c * bl)));
        return;
      }
      Put(out, v);
    }
    Put(out, p2);
    return;
  }
  Put(out, p1);
  switch (jp.join) {
    case jsRound:
      PutArc(out, v, na * (s * jp.hw), theta);
      return;  // the arc ends on p2
    case jsMiter: {
      // Miter length over stroke width is 1 / cos(theta / 2).
      double c = std::cos(theta / 2);
      if (jp.miterLimit >= 1.0 && c * jp.miterLimit >= 1.0) {
        V2 bis = na + nb;
        double bl = Len(bis);
        Put(out, v + bis * (s * jp.hw / (c * bl)));
      }
      break;
    }
    case jsBevel:
      break;
  }
  Put(out, p2);
}

// Outline contours of one polyline (already cleaned) appended to result; d is scratch.
void StrokeOne(const std::vector<V2>& p, bool closed, double hw, TJoinStyle join, TEndStyle cap, double limit,
               Contours& result, std::vector<V2>& d) {
  const std::size_t n = p.size();
  if (n == 0) return;
  if (n == 1) {
    // A dot: winds like the segment pieces (clockwise in y-up terms, as traced below).
    if (cap == esButt) return;
    TArrayOfFloatPoint& dot = *result.Add();
    if (cap == esRound) {
      int k = std::max(8, ArcSegments(hw, 2 * kPi));
      for (int i = 0; i < k; ++i) Put(dot, p[0] + Rot(V2{hw, 0}, -2 * kPi * i / k));
    } else {
      Put(dot, p[0] + V2{-hw, hw});
      Put(dot, p[0] + V2{hw, hw});
      Put(dot, p[0] + V2{hw, -hw});
      Put(dot, p[0] + V2{-hw, -hw});
    }
    return;
  }
  const std::size_t m = closed ? n : n - 1;  // segments
  d.resize(m);
  for (std::size_t i = 0; i < m; ++i) {
    V2 v = p[(i + 1) % n] - p[i];
    d[i] = v * (1.0 / Len(v));
  }
  const JoinParams jp{hw, join, limit, InnerMode::Pivot};
  if (closed) {
    TArrayOfFloatPoint* pair = result.Add(2);
    TArrayOfFloatPoint& a = pair[0];
    TArrayOfFloatPoint& b = pair[1];
    a.reserve(2 * n + 8);
    b.reserve(2 * n + 8);
    for (std::size_t i = 0; i < n; ++i) PutJoin(a, p[i], d[(i + m - 1) % m], d[i], +1, jp);
    for (std::size_t k = n; k-- > 0;) {
      const std::size_t from = b.size();
      PutJoin(b, p[k], d[(k + m - 1) % m], d[k], -1, jp);
      std::reverse(b.begin() + std::ptrdiff_t(from), b.end());
    }
    return;
  }
  TArrayOfFloatPoint& c = *result.Add();
  c.reserve(4 * n + 16);
  // Side A forward.
  Put(c, p[0] + Normal(d[0]) * hw);
  for (std::size_t i = 1; i + 1 < n; ++i) PutJoin(c, p[i], d[i - 1], d[i], +1, jp);
  const V2 e = p[n - 1], de = d[m - 1], ne = Normal(de);
  Put(c, e + ne * hw);
  // End cap from e + ne hw to e - ne hw.
  if (cap == esSquare) {
    Put(c, e + ne * hw + de * hw);
    Put(c, e - ne * hw + de * hw);
  } else if (cap == esRound) {
    PutArc(c, e, ne * hw, -kPi);
    c.pop_back();  // e - ne hw follows
  }
  Put(c, e - ne * hw);
  // Side B backward.
  for (std::size_t k = n - 1; k-- > 1;) {
    const std::size_t from = c.size();
    PutJoin(c, p[k], d[k - 1], d[k], -1, jp);
    std::reverse(c.begin() + std::ptrdiff_t(from), c.end());
  }
  const V2 s = p[0], ds = d[0], ns = Normal(ds);
  Put(c, s - ns * hw);
  // Start cap from s - ns hw back to s + ns hw (the contour's first point).
  if (cap == esSquare) {
    Put(c, s - ns * hw - ds * hw);
    Put(c, s + ns * hw - ds * hw);
  } else if (cap == esRound) {
    PutArc(c, s, ns * (-hw), -kPi);
    c.pop_back();
  }
}

bool ValidWidth(float w) { return std::isfinite(w) && w > 0.0f; }

}  // namespace

TArrayOfArrayOfFloatPoint BuildPolyline(const TArrayOfFloatPoint& points, float strokeWidth, TJoinStyle join,
                                        TEndStyle end, float miterLimit, bool closed) {
  TArrayOfArrayOfFloatPoint result;
  if (!ValidWidth(strokeWidth)) return result;
  Contours out{result};
  std::vector<V2> d;
  StrokeOne(CleanPoints(points, closed), closed, strokeWidth * 0.5, join, end, miterLimit, out, d);
  result.resize(out.count);
  return result;
}

TArrayOfArrayOfFloatPoint BuildPolyPolyline(const TArrayOfArrayOfFloatPoint& points, bool closed, float strokeWidth,
                                            TJoinStyle join, TEndStyle end, float miterLimit) {
  TArrayOfArrayOfFloatPoint result;
  if (!ValidWidth(strokeWidth)) return result;
  Contours out{result};
  std::vector<V2> p, d;
  for (const auto& pts : points) {
    CleanPointsInto(pts, closed, p);
    StrokeOne(p, closed, strokeWidth * 0.5, join, end, miterLimit, out, d);
  }
  result.resize(out.count);
  return result;
}

void PolylineFS(TBitmap32& bmp, const TArrayOfFloatPoint& points, TColor32 color, bool closed, float strokeWidth,
                TJoinStyle join, TEndStyle end, float miterLimit) {
  PolyPolygonFS(bmp, BuildPolyline(points, strokeWidth, join, end, miterLimit, closed), color, pfWinding);
}

void PolyPolylineFS(TBitmap32& bmp, const TArrayOfArrayOfFloatPoint& points, TColor32 color, bool closed,
                    float strokeWidth, TJoinStyle join, TEndStyle end, float miterLimit) {
  if (!ValidWidth(strokeWidth) || AlphaComponent(color) == 0) return;
  // Outlines are built into buffers kept between calls (a call made while one runs, say from a
  // change notification, gets buffers of its own).
  struct Scratch {
    TArrayOfArrayOfFloatPoint pool;
    std::vector<V2> p, d;
  };
  TScratchScope<Scratch> scratch;
  Scratch& s = scratch.Get();
  Contours out{s.pool};
  for (const auto& pts : points) {
    CleanPointsInto(pts, closed, s.p);
    StrokeOne(s.p, closed, strokeWidth * 0.5, join, end, miterLimit, out, s.d);
  }
  FillPolygonsSolid(bmp, s.pool.data(), out.count, color, pfWinding);
}

void PolyPolylineFS(TBitmap32& bmp, const TArrayOfArrayOfFloatPoint& points, TCustomPolygonFiller& filler,
                    bool closed, float strokeWidth, TJoinStyle join, TEndStyle end, float miterLimit) {
  PolyPolygonFS(bmp, BuildPolyPolyline(points, closed, strokeWidth, join, end, miterLimit), filler, pfWinding);
}

TArrayOfFloatPoint Grow(const TArrayOfFloatPoint& points, float delta, TJoinStyle join, float miterLimit,
                        bool closed) {
  TArrayOfFloatPoint out;
  std::vector<V2> p = CleanPoints(points, closed);
  const std::size_t n = p.size();
  if (!std::isfinite(delta) || n == 0) return out;
  if (delta == 0.0f) {
    for (const V2& v : p) Put(out, v);
    return out;
  }
  if (n == 1) {
    // A point (say a rectangle inset to nothing) grows into a disc, or a square without round
    // joins; shrinking leaves nothing.
    const double r = delta;
    if (r <= 0) return out;
    if (join == jsRound) {
      const int k = std::max(8, ArcSegments(r, 2 * kPi));
      for (int i = 0; i < k; ++i) Put(out, p[0] + Rot(V2{r, 0}, 2 * kPi * i / k));
    } else {
      for (V2 c : {V2{-r, -r}, V2{r, -r}, V2{r, r}, V2{-r, r}}) Put(out, p[0] + c);
    }
    return out;
  }
  const std::size_t m = closed ? n : n - 1;
  std::vector<V2> d(m);
  for (std::size_t i = 0; i < m; ++i) {
    V2 v = p[(i + 1) % n] - p[i];
    d[i] = v * (1.0 / Len(v));
  }
  // Side: for a closed polygon outward is away from the interior. Normal() points into the
  // interior of a polygon with positive signed area (x right, y up terms).
  double side = delta > 0 ? 1.0 : -1.0;
  if (closed) {
    double area = 0.0;
    for (std::size_t i = 0; i < n; ++i) area += Cross(p[i], p[(i + 1) % n]);
    if (area > 0) side = -side;
  }
  const JoinParams jp{std::fabs(double(delta)), join, double(miterLimit), InnerMode::Intersect};
  if (closed) {
    for (std::size_t i = 0; i < n; ++i) PutJoin(out, p[i], d[(i + m - 1) % m], d[i], side, jp);
  } else {
    Put(out, p[0] + Normal(d[0]) * (side * jp.hw));
    for (std::size_t i = 1; i + 1 < n; ++i) PutJoin(out, p[i], d[i - 1], d[i], side, jp);
    Put(out, p[n - 1] + Normal(d[m - 1]) * (side * jp.hw));
  }
  return out;
}
