// Anti-aliased polygon filling: this layer's rasteriser against pixman on the same polygons.
//
// Shapes: a pentagram and a circle of about 1000 pixels across, and 2000 small polygons drawn one
// call each. "Fill" composites an opaque colour source-over onto a 1024 x 1024 ARGB bitmap;
// "Coverage" only produces the 8-bit coverage (pixman: trapezoids added into an a8 mask).
// pixman takes trapezoids, so the polygons are cut into trapezoids once, outside the timing
// (that work is not counted for pixman). At the end the time ratios ours / pixman are printed.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "gfx/Color32.h"
#include "gfx/Polygons.h"

namespace {

constexpr int kSize = 1024;
constexpr double kPi = 3.14159265358979323846;

TArrayOfArrayOfFloatPoint Star() {
  TArrayOfFloatPoint s;
  for (int i = 0; i < 5; ++i) {
    const double a = -kPi / 2 + i * 4 * kPi / 5;
    s.push_back(FloatPoint(float(512 + 500 * std::cos(a)), float(512 + 500 * std::sin(a))));
  }
  return {s};
}

TArrayOfArrayOfFloatPoint BigCircle() { return {Circle(512.3f, 511.7f, 500.f)}; }

// Small triangles and quadrilaterals of 6..16 pixels, one per cell of a 22-pixel grid (so they
// do not overlap), placed at random inside their cells.
std::vector<TArrayOfArrayOfFloatPoint> SmallPolygons() {
  std::vector<TArrayOfArrayOfFloatPoint> out;
  unsigned seed = 12345;
  auto rnd = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return double((seed >> 8) & 0xFFFF) / 65536.0;
  };
  for (int i = 0; i < 2000; ++i) {
    const double cx = 11 + 22 * (i % 46) + (rnd() - 0.5) * 4, cy = 11 + 22 * (i / 46) + (rnd() - 0.5) * 4;
    const double r = 3 + rnd() * 5;  // at most 8: the cell keeps 1 pixel free around it
    const int n = i % 2 ? 3 : 4;
    const double a0 = rnd() * 2 * kPi;
    TArrayOfFloatPoint p;
    for (int k = 0; k < n; ++k) {
      const double a = a0 + 2 * kPi * k / n;
      p.push_back(FloatPoint(float(cx + r * std::cos(a)), float(cy + r * std::sin(a))));
    }
    out.push_back({p});
  }
  return out;
}

// Cuts polygons into non-overlapping trapezoids covering the non-zero region: horizontal bands
// at every vertex and every edge crossing, edges sorted across each band, spans where the winding
// is not zero.
std::vector<pixman_trapezoid_t> Trapezoids(const TArrayOfArrayOfFloatPoint& polys) {
  struct E {
    double x0, y0, x1, y1;
    int dir;
    double XAt(double y) const { return x0 + (x1 - x0) * (y - y0) / (y1 - y0); }
  };
  std::vector<E> edges;
  std::vector<double> ys;
  for (const auto& p : polys)
    for (std::size_t i = 0; i < p.size(); ++i) {
      const auto& a = p[i];
      const auto& b = p[(i + 1) % p.size()];
      ys.push_back(a.Y);
      if (a.Y == b.Y) continue;
      edges.push_back(a.Y < b.Y ? E{a.X, a.Y, b.X, b.Y, 1} : E{b.X, b.Y, a.X, a.Y, -1});
    }
  for (std::size_t i = 0; i < edges.size(); ++i)
    for (std::size_t j = i + 1; j < edges.size(); ++j) {
      const E& a = edges[i];
      const E& b = edges[j];
      const double d = (a.x1 - a.x0) * (b.y1 - b.y0) - (a.y1 - a.y0) * (b.x1 - b.x0);
      if (d == 0) continue;
      const double t = ((b.x0 - a.x0) * (b.y1 - b.y0) - (b.y0 - a.y0) * (b.x1 - b.x0)) / d;
      const double u = ((b.x0 - a.x0) * (a.y1 - a.y0) - (b.y0 - a.y0) * (a.x1 - a.x0)) / d;
      if (t > 0 && t < 1 && u > 0 && u < 1) ys.push_back(a.y0 + t * (a.y1 - a.y0));
    }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<pixman_trapezoid_t> traps;
  auto line = [](const E& e) {
    return pixman_line_fixed_t{{pixman_double_to_fixed(e.x0), pixman_double_to_fixed(e.y0)},
                               {pixman_double_to_fixed(e.x1), pixman_double_to_fixed(e.y1)}};
  };
  for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
    const double ya = ys[k], yb = ys[k + 1], ym = (ya + yb) / 2;
    std::vector<const E*> act;
    for (const E& e : edges)
      if (e.y0 <= ya && e.y1 >= yb) act.push_back(&e);
    std::sort(act.begin(), act.end(), [ym](const E* a, const E* b) { return a->XAt(ym) < b->XAt(ym); });
    int w = 0;
    const E* left = nullptr;
    for (const E* e : act) {
      const int before = w;
      w += e->dir;
      if (before == 0 && w != 0) left = e;
      if (before != 0 && w == 0 && left)
        traps.push_back(pixman_trapezoid_t{pixman_double_to_fixed(ya), pixman_double_to_fixed(yb), line(*left),
                                           line(*e)});
    }
  }
  return traps;
}

struct Shapes {
  std::vector<TArrayOfArrayOfFloatPoint> polys;
  std::vector<std::vector<pixman_trapezoid_t>> traps;
};

const Shapes& ShapeSet(int which) {
  static std::map<int, Shapes> cache;
  auto it = cache.find(which);
  if (it != cache.end()) return it->second;
  Shapes s;
  if (which == 0) s.polys = {Star()};
  if (which == 1) s.polys = {BigCircle()};
  if (which == 2) s.polys = SmallPolygons();
  for (const auto& p : s.polys) s.traps.push_back(Trapezoids(p));
  return cache[which] = std::move(s);
}

const char* kNames[] = {"Star", "Circle", "SmallPolys"};

void BM_OursFill(benchmark::State& state) {
  const Shapes& s = ShapeSet(int(state.range(0)));
  TBitmap32 bmp(kSize, kSize);
  bmp.Clear(clWhite32);
  for (auto _ : state) {
    for (const auto& p : s.polys) PolyPolygonFS(bmp, p, Color32(30, 60, 200), pfWinding);
    benchmark::DoNotOptimize(bmp.Bits());
  }
  state.SetLabel(kNames[state.range(0)]);
}

void BM_PixmanFill(benchmark::State& state) {
  const Shapes& s = ShapeSet(int(state.range(0)));
  std::vector<std::uint32_t> bits(std::size_t(kSize) * kSize, 0xFFFFFFFFu);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSize, kSize, bits.data(), kSize * 4);
  pixman_color_t c{std::uint16_t(30 * 257), std::uint16_t(60 * 257), std::uint16_t(200 * 257), 0xFFFF};
  pixman_image_t* src = pixman_image_create_solid_fill(&c);
  for (auto _ : state) {
    for (const auto& t : s.traps)
      pixman_composite_trapezoids(PIXMAN_OP_OVER, src, dst, PIXMAN_a8, 0, 0, 0, 0, int(t.size()), t.data());
    benchmark::DoNotOptimize(bits.data());
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  state.SetLabel(kNames[state.range(0)]);
}

void BM_OursCoverage(benchmark::State& state) {
  const Shapes& s = ShapeSet(int(state.range(0)));
  std::vector<std::uint8_t> mask(std::size_t(kSize) * kSize);
  const TRect clip{0, 0, kSize, kSize};
  for (auto _ : state) {
    for (const auto& p : s.polys)
      RasterizePolyPolygon(p, pfWinding, clip, [&](int x, int y, int len, const std::uint8_t* c) {
        std::uint8_t* row = mask.data() + std::size_t(y) * kSize + x;
        for (int i = 0; i < len; ++i) row[i] = std::uint8_t(std::min(255, row[i] + c[i]));
      });
    benchmark::DoNotOptimize(mask.data());
  }
  state.SetLabel(kNames[state.range(0)]);
}

void BM_PixmanCoverage(benchmark::State& state) {
  const Shapes& s = ShapeSet(int(state.range(0)));
  std::vector<std::uint32_t> bits(std::size_t(kSize) * kSize / 4);
  pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, kSize, kSize, bits.data(), kSize);
  for (auto _ : state) {
    for (const auto& t : s.traps) pixman_add_trapezoids(mask, 0, 0, int(t.size()), t.data());
    benchmark::DoNotOptimize(bits.data());
  }
  pixman_image_unref(mask);
  state.SetLabel(kNames[state.range(0)]);
}

BENCHMARK(BM_OursFill)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanFill)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OursCoverage)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanCoverage)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Keeps the CPU time of every run (steadier than wall time on a shared machine) so the ratios
// can be printed after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> Times;
  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& r : reports) Times[r.benchmark_name()] = r.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(reports);
  }
};

}  // namespace

// Both sides must cover the same area; printed so a broken tessellation cannot go unnoticed.
void PrintCoveredAreas() {
  const TRect clip{0, 0, kSize, kSize};
  for (int i = 0; i < 3; ++i) {
    const Shapes& s = ShapeSet(i);
    double ours = 0, theirs = 0;
    for (const auto& p : s.polys)
      RasterizePolyPolygon(p, pfWinding, clip, [&](int, int, int len, const std::uint8_t* c) {
        for (int k = 0; k < len; ++k) ours += c[k] / 255.0;
      });
    std::vector<std::uint32_t> bits(std::size_t(kSize) * kSize / 4);
    pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, kSize, kSize, bits.data(), kSize);
    for (const auto& t : s.traps) pixman_add_trapezoids(mask, 0, 0, int(t.size()), t.data());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(bits.data());
    for (std::size_t k = 0; k < std::size_t(kSize) * kSize; ++k) theirs += bytes[k] / 255.0;
    pixman_image_unref(mask);
    std::printf("%-10s covered area: ours %.1f, pixman %.1f\n", kNames[i], ours, theirs);
  }
}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  PrintCoveredAreas();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nCPU time ratio ours / pixman (below 1: ours is faster)\n");
  for (const char* kind : {"Fill", "Coverage"})
    for (int i = 0; i < 3; ++i) {
      const std::string ours = std::string("BM_Ours") + kind + "/" + std::to_string(i);
      const std::string theirs = std::string("BM_Pixman") + kind + "/" + std::to_string(i);
      if (reporter.Times.count(ours) && reporter.Times.count(theirs) && reporter.Times[theirs] > 0)
        std::printf("  %-8s %-10s %6.2f\n", kind, kNames[i], reporter.Times[ours] / reporter.Times[theirs]);
    }
  benchmark::Shutdown();
  return 0;
}
