// The rasteriser's coverage pixel by pixel against the exact area of the polygon inside each pixel,
// on shapes chosen to reach every path of the sweep: edges within one cell and across many,
// rows wider than one word of touched-cell marks, regions taller than one band, polygons cut by
// the clip rectangle, and several polygons sharing rows.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gfx/Color32.h"
#include "gfx/Polygons.h"

namespace {

struct P {
  double x, y;
};

// Area of polygon poly inside the square [px, px + 1) x [py, py + 1): the polygon clipped by each
// side of the square in turn (exact for simple polygons, convex or not).
double AreaInPixel(const std::vector<P>& poly, int px, int py) {
  std::vector<P> cur = poly, next;
  auto clip = [&](auto inside, auto cross) {
    next.clear();
    for (std::size_t i = 0; i < cur.size(); ++i) {
      const P a = cur[i], b = cur[(i + 1) % cur.size()];
      const bool ia = inside(a), ib = inside(b);
      if (ia) next.push_back(a);
      if (ia != ib) next.push_back(cross(a, b));
    }
    cur.swap(next);
  };
  const double l = px, r = px + 1.0, t = py, btm = py + 1.0;
  auto atX = [](double x) {
    return [x](P a, P b) { return P{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
  };
  auto atY = [](double y) {
    return [y](P a, P b) { return P{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
  };
  clip([l](P p) { return p.x >= l; }, atX(l));
  clip([r](P p) { return p.x <= r; }, atX(r));
  clip([t](P p) { return p.y >= t; }, atY(t));
  clip([btm](P p) { return p.y <= btm; }, atY(btm));
  double a = 0;
  for (std::size_t i = 0; i < cur.size(); ++i) {
    const P u = cur[i], v = cur[(i + 1) % cur.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return std::fabs(a) / 2;
}

TArrayOfFloatPoint ToFloat(const std::vector<P>& p) {
  TArrayOfFloatPoint out;
  for (const P& q : p) out.push_back(TFloatPoint{float(q.x), float(q.y)});
  return out;
}

std::vector<P> RegularPolygon(double cx, double cy, double r, int n, double phase) {
  std::vector<P> p;
  for (int i = 0; i < n; ++i) {
    const double a = phase + 2 * 3.14159265358979323846 * i / n;
    p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return p;
}

struct TCase {
  std::string Name;
  int W, H;
  std::vector<std::vector<P>> Polys;  // disjoint simple polygons
};

std::vector<TCase> Cases() {
  return {
      {"steep sliver within single cells", 20, 20, {{{5.3, 1.2}, {6.1, 18.7}, {5.9, 1.0}}}},
      {"shallow edges across many cells", 80, 12, {{{1.5, 2.25}, {78.25, 5.5}, {60.1, 10.9}, {3.3, 9.6}}}},
      {"edges on cell borders", 16, 16, {{{2, 2}, {13, 2}, {13, 13}, {2, 13}}}},
      {"half-pixel borders", 16, 16, {{{2.5, 3.5}, {10.5, 3.5}, {10.5, 9.5}, {2.5, 9.5}}}},
      {"wider than one word of marks", 700, 10, {{{0.7, 1.1}, {699.2, 1.9}, {350.5, 9.4}}}},
      {"taller than one band", 24, 300, {{{2.2, 0.5}, {21.7, 150.3}, {3.1, 299.6}}}},
      {"concave with a notch", 40, 40, {{{2, 2}, {38, 3}, {20.5, 20.25}, {37.5, 38}, {3, 37}}}},
      {"two shapes sharing rows", 60, 30,
       {RegularPolygon(15, 15, 11.3, 23, 0.1), RegularPolygon(44.6, 14.2, 9.7, 7, 0.4)}},
      {"reaching the right and bottom border", 30, 30, {{{10.4, 10.6}, {30, 12.2}, {30, 30}, {8.2, 30}}}},
  };
}

}  // namespace

TEST(RasterCoverage, EveryPixelMatchesItsExactArea) {
  for (const TCase& c : Cases()) {
    SCOPED_TRACE(c.Name);
    std::vector<std::vector<int>> got(std::size_t(c.H), std::vector<int>(std::size_t(c.W), 0));
    TArrayOfArrayOfFloatPoint polys;
    for (const auto& p : c.Polys) polys.push_back(ToFloat(p));
    RasterizePolyPolygon(polys, pfWinding, Rect(0, 0, c.W, c.H), [&](int x, int y, int len, const std::uint8_t* cov) {
      for (int i = 0; i < len; ++i) got[std::size_t(y)][std::size_t(x + i)] = cov[i];
    });
    for (int y = 0; y < c.H; ++y)
      for (int x = 0; x < c.W; ++x) {
        double area = 0;
        for (const auto& p : c.Polys) area += AreaInPixel(p, x, y);
        const int want = int(std::lround(std::min(area, 1.0) * 255));
        const int diff = std::abs(got[std::size_t(y)][std::size_t(x)] - want);
        ASSERT_LE(diff, 1) << "pixel " << x << "," << y << " area " << area;
      }
  }
}

// A polygon cut by the clip rectangle gives, inside it, the same coverage as uncut; a bitmap's
// solid fill takes the same coverage as the span callback reports.
TEST(RasterCoverage, ClippedAndBitmapFillsAgreeWithTheSpans) {
  const std::vector<P> shape = RegularPolygon(40, 30, 37, 41, 0.2);  // reaches past the clip
  const TRect clip = Rect(10, 5, 70, 50);
  std::vector<int> spans(80 * 60, 0);
  RasterizePolyPolygon({ToFloat(shape)}, pfWinding, clip, [&](int x, int y, int len, const std::uint8_t* cov) {
    for (int i = 0; i < len; ++i) spans[std::size_t(y * 80 + x + i)] = cov[i];
  });
  TBitmap32 bmp(80, 60);
  bmp.Clear(0);
  bmp.SetClipRect(clip);
  PolygonFS(bmp, ToFloat(shape), clWhite32, pfWinding);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) {
      const bool inside = x >= clip.Left && x < clip.Right && y >= clip.Top && y < clip.Bottom;
      const int want = inside ? int(std::lround(std::min(AreaInPixel(shape, x, y), 1.0) * 255)) : 0;
      ASSERT_NEAR(spans[std::size_t(y * 80 + x)], want, 1) << x << "," << y;
      ASSERT_EQ(int(AlphaComponent(bmp.Pixel(x, y))), spans[std::size_t(y * 80 + x)]) << x << "," << y;
    }
}

// An edge whose height is a denormal number has a slope beyond the float range; it covers nothing
// and must neither crash the sweep nor disturb the rest of the polygon.
TEST(RasterCoverage, EdgesOfDenormalHeightAreHarmless) {
  const std::vector<P> shape = {{0, 0}, {30, 1e-40}, {31.5, 12.25}, {2.5, 14.5}};
  std::vector<int> got(40 * 20, 0);
  auto keep = [&](int x, int y, int len, const std::uint8_t* cov) {
    for (int i = 0; i < len; ++i) got[std::size_t(y * 40 + x + i)] = cov[i];
  };
  RasterizePolyPolygon({ToFloat(shape)}, pfWinding, Rect(0, 0, 40, 20), keep);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_NEAR(got[std::size_t(y * 40 + x)], std::lround(std::min(AreaInPixel(shape, x, y), 1.0) * 255), 1)
          << x << "," << y;
}
