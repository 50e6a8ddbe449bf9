// Anti-aliased polygon rasteriser: exact area coverage accumulated per pixel.
//
// Every edge adds, to the pixels it crosses, the signed area it leaves to its right within the
// pixel (the classic area/cover accumulation); a running sum along each row then gives the winding
// number integrated over each pixel's square. The non-zero rule takes min(1, |w|), the even-odd
// rule folds w into 0..1 as a triangle wave. Pixel-aligned edges therefore give exactly 0 or 255,
// and an edge through the middle of a pixel gives half coverage.
//
// Before rasterising, each polygon is clamped to the clip rectangle: every edge is split where it
// crosses the rectangle's lines and each piece is projected onto the rectangle. That projection
// keeps the winding number of every point inside the rectangle, so the visible result is the
// same while huge coordinates can neither overflow nor make the work grow beyond the clip.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gfx/Color32.h"
#include "gfx/Polygons.h"

namespace {

struct DPoint {
  double x, y;
};

struct DEdge {
  double x0, y0, x1, y1;  // y0 < y1
  double dir;             // +1 downwards in the input, -1 upwards
};

// Bound on the accumulation buffer of one band (cells of 4 bytes).
constexpr std::size_t kMaxBandCells = std::size_t(1) << 21;
// Rows per band: enough to amortise visiting the edges, few enough to stay in cache.
constexpr std::size_t kBandRows = 64;

inline DPoint ClampPoint(DPoint p, double l, double t, double r, double b) {
  return DPoint{std::clamp(p.x, l, r), std::clamp(p.y, t, b)};
}

// Appends the clamped edge a -> b (without b) to out, split at the crossings of the clip lines.
void ClampEdge(std::vector<DPoint>& out, DPoint a, DPoint b, double l, double t, double r, double bt) {
  out.push_back(ClampPoint(a, l, t, r, bt));
  double ts[4];
  int n = 0;
  double dx = b.x - a.x, dy = b.y - a.y;
  auto add = [&](double v) {
    if (v > 0.0 && v < 1.0) ts[n++] = v;
  };
  if (dx != 0.0) {
    if ((a.x < l) != (b.x < l)) add((l - a.x) / dx);
    if ((a.x > r) != (b.x > r)) add((r - a.x) / dx);
  }
  if (dy != 0.0) {
    if ((a.y < t) != (b.y < t)) add((t - a.y) / dy);
    if ((a.y > bt) != (b.y > bt)) add((bt - a.y) / dy);
  }
  if (n == 0) return;
  for (int i = 1; i < n; ++i)  // at most four values: insertion sort
    for (int j = i; j > 0 && ts[j - 1] > ts[j]; --j) std::swap(ts[j - 1], ts[j]);
  for (int i = 0; i < n; ++i) {
    DPoint p{a.x + dx * ts[i], a.y + dy * ts[i]};
    out.push_back(ClampPoint(p, l, t, r, bt));
  }
}

inline bool Finite(const TFloatPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

// Accumulates one edge into the band rows [bandTop, bandTop + rows) of acc (stride cells per row).
// Coordinates are local to the region (x >= 0, y >= 0); rowMin/rowMax track touched cells.
void AccumulateEdge(const DEdge& e, float* acc, int stride, int bandTop, int rows, int* rowMin, int* rowMax) {
  double yTop = std::max(e.y0, double(bandTop));
  double yBot = std::min(e.y1, double(bandTop + rows));
  if (yBot <= yTop) return;
  double dxdy = (e.x1 - e.x0) / (e.y1 - e.y0);
  int r0 = int(std::floor(yTop));
  int r1 = int(std::ceil(yBot));
  for (int row = r0; row < r1; ++row) {
    double ya = std::max(yTop, double(row));
    double yb = std::min(yBot, double(row + 1));
    if (yb <= ya) continue;
    double xa = e.x0 + (ya - e.y0) * dxdy;
    double xb = e.x0 + (yb - e.y0) * dxdy;
    // Keep the edge inside the cells it spans despite rounding.
    double lo = std::max(0.0, std::min(xa, xb));
    double hi = std::max(0.0, std::max(xa, xb));
    double d = e.dir * (yb - ya);
    int local = row - bandTop;
    float* line = acc + std::size_t(local) * std::size_t(stride);
    int i0 = int(std::floor(lo));
    int i1 = int(std::floor(hi));
    if (i1 > stride - 2) i1 = stride - 2;
    if (i0 > i1) i0 = i1;
    if (i0 == i1) {
      // Within one cell: the covered share to the right is 1 - (mean x - cell left).
      double c = d * (double(i0) + 1.0 - 0.5 * (lo + hi));
      line[i0] += float(c);
      line[i0 + 1] += float(d - c);
      rowMin[local] = std::min(rowMin[local], i0);
      rowMax[local] = std::max(rowMax[local], i0 + 1);
    } else {
      // C(i) = d / (hi - lo) * integral over s in [lo, hi] of clamp(i + 1 - s, 0, 1): the cover of
      // cell i after this edge; acc holds its differences.
      double inv = d / (hi - lo);
      double prev = 0.0;
      for (int i = i0; i <= i1; ++i) {
        double full = std::max(0.0, std::min(hi, double(i)) - lo);
        double pl = std::max(lo, double(i)), ph = std::min(hi, double(i + 1));
        double part = ph > pl ? ((double(i + 1) - pl) + (double(i + 1) - ph)) * 0.5 * (ph - pl) : 0.0;
        double c = inv * (full + part);
        line[i] += float(c - prev);
        prev = c;
      }
      line[i1 + 1] += float(d - prev);
      rowMin[local] = std::min(rowMin[local], i0);
      rowMax[local] = std::max(rowMax[local], i1 + 1);
    }
  }
}

struct SweepBuffers {
  std::vector<DEdge> edges;
  std::vector<DPoint> src, poly;
  std::vector<int> rowMin, rowMax;
  std::vector<float> acc;
  std::vector<std::uint8_t> cover;
  bool dirty = false;  // set while a sweep runs: a sweep that did not finish leaves cells behind
};

// The winding integral of a pixel turned into its coverage under the fill rule.
inline std::uint8_t CoverageByte(float sum, bool evenOdd) {
  float w = std::fabs(sum);
  if (w >= 1.0f) {
    if (!evenOdd) return 255;
    w = std::fmod(w, 2.0f);
    if (w > 1.0f) w = 2.0f - w;
  }
  return std::uint8_t(int(w * 255.0f + 0.5f));
}

void Rasterize(const TArrayOfFloatPoint* points, std::size_t count, TPolyFillMode mode, const TRect& clip,
               const TCoverageSpanProc& span) {
  if (clip.IsEmpty() || !span) return;
  const double L = clip.Left, T = clip.Top, R = clip.Right, B = clip.Bottom;

  // Buffers are kept per thread between calls; the accumulator is all zero between uses (each
  // row is cleared as it is read), so only a call that was interrupted needs a full clear. A
  // span callback that rasterises again gets buffers of its own.
  thread_local SweepBuffers shared;
  thread_local bool busy = false;
  SweepBuffers nested;
  SweepBuffers& buf = busy ? nested : shared;
  struct BusyGuard {
    bool& flag;
    bool saved;
    ~BusyGuard() { flag = saved; }
  } guard{busy, busy};
  busy = true;

  // Clamp every polygon to the clip rectangle and gather its edges.
  std::vector<DEdge>& edges = buf.edges;
  std::vector<DPoint>& src = buf.src;
  std::vector<DPoint>& poly = buf.poly;
  edges.clear();
  double minX = R, maxX = L, minY = B, maxY = T;
  for (std::size_t pi = 0; pi < count; ++pi) {
    const TArrayOfFloatPoint& pts = points[pi];
    src.clear();
    double bx0 = R, bx1 = L, by0 = B, by1 = T;
    for (const auto& p : pts)
      if (Finite(p)) {
        src.push_back(DPoint{double(p.X), double(p.Y)});
        bx0 = std::min(bx0, src.back().x);
        bx1 = std::max(bx1, src.back().x);
        by0 = std::min(by0, src.back().y);
        by1 = std::max(by1, src.back().y);
      }
    if (src.size() < 3) continue;
    // A closed polygon winds zero times around every point outside its bounds: one that misses
    // the clip rectangle changes nothing there.
    if (bx1 <= L || bx0 >= R || by1 <= T || by0 >= B) continue;
    poly.clear();
    for (std::size_t i = 0; i < src.size(); ++i) {
      ClampEdge(poly, src[i], src[(i + 1) % src.size()], L, T, R, B);
      // Points running along one side of the rectangle: only the ends of the run matter.
      while (poly.size() >= 3) {
        const DPoint& a = poly[poly.size() - 3];
        const DPoint& m = poly[poly.size() - 2];
        const DPoint& c = poly.back();
        const bool sameSide = (a.x == m.x && m.x == c.x && (m.x == L || m.x == R)) ||
                              (a.y == m.y && m.y == c.y && (m.y == T || m.y == B));
        if (!sameSide) break;
        poly[poly.size() - 2] = c;
        poly.pop_back();
      }
    }
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const DPoint& a = poly[i];
      const DPoint& b = poly[(i + 1) % poly.size()];
      if (a.y == b.y) continue;  // horizontal edges add nothing
      DEdge e = a.y < b.y ? DEdge{a.x, a.y, b.x, b.y, 1.0} : DEdge{b.x, b.y, a.x, a.y, -1.0};
      edges.push_back(e);
      minX = std::min(minX, std::min(a.x, b.x));
      maxX = std::max(maxX, std::max(a.x, b.x));
      minY = std::min(minY, e.y0);
      maxY = std::max(maxY, e.y1);
    }
  }
  if (edges.empty() || maxX <= minX || maxY <= minY) return;

  // The region of pixels that can be covered, and edges in its local coordinates.
  const int rx0 = std::max(clip.Left, int(std::floor(minX)));
  const int rx1 = std::min(clip.Right, int(std::ceil(maxX)));
  const int ry0 = std::max(clip.Top, int(std::floor(minY)));
  const int ry1 = std::min(clip.Bottom, int(std::ceil(maxY)));
  if (rx1 <= rx0 || ry1 <= ry0) return;
  for (auto& e : edges) {
    e.x0 -= rx0;
    e.x1 -= rx0;
    e.y0 -= ry0;
    e.y1 -= ry0;
  }
  std::sort(edges.begin(), edges.end(), [](const DEdge& a, const DEdge& b) { return a.y0 < b.y0; });

  const int width = rx1 - rx0;
  const int height = ry1 - ry0;
  const int stride = width + 2;
  const int bandRows = int(std::clamp<std::size_t>(kMaxBandCells / std::size_t(stride), 1, kBandRows));
  std::vector<float>& acc = buf.acc;
  std::vector<std::uint8_t>& cover = buf.cover;
  const std::size_t cells = std::size_t(stride) * std::size_t(bandRows);
  if (acc.size() < cells || buf.dirty) acc.assign(std::max(acc.size(), cells), 0.0f);
  if (cover.size() < std::size_t(width)) cover.resize(width);
  buf.dirty = true;
  std::vector<int>& rowMin = buf.rowMin;
  std::vector<int>& rowMax = buf.rowMax;
  rowMin.resize(bandRows);
  rowMax.resize(bandRows);
  const bool evenOdd = mode == pfAlternate;

  std::size_t firstEdge = 0;  // edges are sorted by top; a prefix that ended above is skipped
  for (int bandTop = 0; bandTop < height; bandTop += bandRows) {
    const int rows = std::min(bandRows, height - bandTop);
    std::fill(rowMin.begin(), rowMin.end(), stride);
    std::fill(rowMax.begin(), rowMax.end(), -1);
    const double bandBottom = double(bandTop + rows);
    while (firstEdge < edges.size() && edges[firstEdge].y1 <= bandTop) ++firstEdge;
    for (std::size_t k = firstEdge; k < edges.size(); ++k) {
      const DEdge& e = edges[k];
      if (e.y0 >= bandBottom) break;
      if (e.y1 <= bandTop) continue;
      AccumulateEdge(e, acc.data(), stride, bandTop, rows, rowMin.data(), rowMax.data());
    }
    for (int r = 0; r < rows; ++r) {
      if (rowMax[r] < 0) continue;
      float* line = acc.data() + std::size_t(r) * std::size_t(stride);
      const int y = ry0 + bandTop + r;
      const int start = rowMin[r];
      const int stop = std::min(width, rowMax[r] + 1);
      std::uint8_t* cov = cover.data();
      float sum = 0.0f;
      std::uint8_t c = 0;
      int runStart = -1;  // the run of non-zero coverage being collected
      auto flush = [&](int end) {
        if (runStart >= 0 && end > runStart) span(rx0 + runStart, y, end - runStart, cov + runStart);
        runStart = -1;
      };
      for (int i = start; i < stop;) {
        const float v = line[i];
        if (v == 0.0f) {
          // Inside a shape or between shapes the coverage stays until the next touched cell.
          int j = i + 1;
          while (j + 4 <= stop) {
            std::uint64_t q[2];
            std::memcpy(q, line + j, sizeof q);
            if ((q[0] | q[1]) != 0) break;
            j += 4;
          }
          while (j < stop && line[j] == 0.0f) ++j;
          if (c != 0) std::memset(cov + i, c, std::size_t(j - i));
          i = j;
          continue;
        }
        sum += v;
        line[i] = 0.0f;
        c = CoverageByte(sum, evenOdd);
        if (c == 0) {
          flush(i);
        } else {
          cov[i] = c;
          if (runStart < 0) runStart = i;
        }
        ++i;
      }
      flush(stop);
      for (int i = stop; i <= rowMax[r]; ++i) line[i] = 0.0f;
    }
  }
  buf.dirty = false;
}

struct FillTarget {
  TBitmap32& bmp;
  TCustomPolygonFiller& filler;
  TCombineMode mode;
  bool drawn;
};

void Fill(TBitmap32& bmp, const TArrayOfFloatPoint* points, std::size_t count, TCustomPolygonFiller& filler,
          TPolyFillMode mode) {
  TRect clip;
  if (!IntersectRect(clip, bmp.ClipRect(), bmp.BoundsRect())) return;
  FillTarget t{bmp, filler, bmp.CombineMode(), false};
  FillTarget* tp = &t;  // one pointer: the callback needs no allocation
  Rasterize(points, count, mode, clip, [tp](int x, int y, int length, const std::uint8_t* coverage) {
    tp->filler.FillLine(tp->bmp.ScanLine(y) + x, x, y, length, coverage, tp->mode);
    tp->drawn = true;
  });
  if (t.drawn) bmp.Changed();
}

}  // namespace

void RasterizePolyPolygon(const TArrayOfArrayOfFloatPoint& points, TPolyFillMode mode, const TRect& clip,
                          const TCoverageSpanProc& span) {
  Rasterize(points.data(), points.size(), mode, clip, span);
}

void PolyPolygonFS(TBitmap32& bmp, const TArrayOfArrayOfFloatPoint& points, TCustomPolygonFiller& filler,
                   TPolyFillMode mode) {
  Fill(bmp, points.data(), points.size(), filler, mode);
}

void PolygonFS(TBitmap32& bmp, const TArrayOfFloatPoint& points, TCustomPolygonFiller& filler, TPolyFillMode mode) {
  Fill(bmp, &points, 1, filler, mode);
}

void PolyPolygonFS(TBitmap32& bmp, const TArrayOfArrayOfFloatPoint& points, TColor32 color, TPolyFillMode mode) {
  if (AlphaComponent(color) == 0) return;
  TSolidFiller filler(color);
  Fill(bmp, points.data(), points.size(), filler, mode);
}

void PolygonFS(TBitmap32& bmp, const TArrayOfFloatPoint& points, TColor32 color, TPolyFillMode mode) {
  if (AlphaComponent(color) == 0) return;
  TSolidFiller filler(color);
  Fill(bmp, &points, 1, filler, mode);
}
