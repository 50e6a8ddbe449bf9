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
#include <typeinfo>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "RasterInternal.h"
#include "SolidSpan.h"
#include "gfx/Color32.h"
#include "gfx/Polygons.h"

namespace {

struct DPoint {
  double x, y;
};

// An edge in the local coordinates of the region being swept (x >= 0, y >= 0).
struct DEdge {
  float x0, y0, x1, y1;  // y0 < y1
  float dxdy;            // x step per unit of y
  float dir;             // +1 downwards in the input, -1 upwards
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

// Cells are tracked in chunks of four: a row's touched chunks are visited, the cells between
// them all hold zero.
constexpr int kChunkShift = 2;
constexpr int kChunkCells = 1 << kChunkShift;

inline void MarkChunk(std::uint64_t* m, int b) { m[b >> 6] |= std::uint64_t(1) << (b & 63); }

// Marks chunks b0..b1 (inclusive).
inline void MarkChunks(std::uint64_t* m, int b0, int b1) {
  const int w0 = b0 >> 6, w1 = b1 >> 6;
  const std::uint64_t all = ~std::uint64_t(0);
  if (w0 == w1) {
    m[w0] |= (all >> (63 - (b1 - b0))) << (b0 & 63);
    return;
  }
  m[w0] |= all << (b0 & 63);
  for (int w = w0 + 1; w < w1; ++w) m[w] = all;
  m[w1] |= all >> (63 - (b1 & 63));
}

// Accumulates one edge into the band rows [bandTop, bandTop + rows) of acc (stride cells per row).
// rowMask holds, per row, `words` 64-bit words marking the chunks of kChunkCells cells that were
// touched. Each row adds, for the cells the edge crosses, the differences of
// C(i) = d / (hi - lo) * integral over s in [lo, hi] of clamp(i + 1 - s, 0, 1), the share of the
// row's winding d to the right of the edge within cells up to i; a running sum along the row then
// gives each pixel's integrated winding.
inline void AccumulateEdge(const DEdge& e, float* acc, int stride, int bandTop, int rows, std::uint64_t* rowMask,
                           int words) {
  const float yTop = std::max(e.y0, float(bandTop));
  const float yBot = std::min(e.y1, float(bandTop + rows));
  if (!(yBot > yTop)) return;
  const float dxdy = e.dxdy;
  const int r0 = int(yTop);  // both are >= 0: truncation is floor
  int r1 = int(yBot);
  if (float(r1) < yBot) ++r1;
  const int last = stride - 2;  // the rightmost cell an edge may touch (the region's right border)
  if (dxdy == 0.0f) {
    // A vertical edge (the sides of rectangles) splits the same two cells in every row.
    const float x = std::max(0.0f, e.x0);
    const int i0 = std::min(int(x), last);
    const float share = float(i0) + 1.0f - x;
    const int b0 = i0 >> kChunkShift, b1 = (i0 + 1) >> kChunkShift;
    for (int row = r0; row < r1; ++row) {
      const float d = e.dir * (std::min(yBot, float(row + 1)) - std::max(yTop, float(row)));
      const int local = row - bandTop;
      float* line = acc + std::size_t(local) * std::size_t(stride);
      const float c = d * share;
      line[i0] += c;
      line[i0 + 1] += d - c;
      std::uint64_t* m = rowMask + std::size_t(local) * std::size_t(words);
      MarkChunk(m, b0);
      MarkChunk(m, b1);
    }
    return;
  }
  float xa = e.x0 + (yTop - e.y0) * dxdy;
  for (int row = r0; row < r1; ++row) {
    const float ya = std::max(yTop, float(row));
    const float yb = std::min(yBot, float(row + 1));
    const float xb = e.x0 + (yb - e.y0) * dxdy;
    const float d = e.dir * (yb - ya);
    // Keep the edge inside the cells it spans despite rounding.
    float lo = std::max(0.0f, std::min(xa, xb));
    float hi = std::max(0.0f, std::max(xa, xb));
    xa = xb;
    if (!(d != 0.0f)) continue;
    const int local = row - bandTop;
    float* line = acc + std::size_t(local) * std::size_t(stride);
    int i0 = int(lo);
    int i1 = int(hi);
    if (i1 > last) {
      i1 = last;
      hi = std::min(hi, float(last) + 1.0f);
    }
    if (i0 > i1) {
      i0 = i1;
      lo = std::min(lo, hi);
    }
    if (i0 == i1) {
      // Within one cell: the covered share to the right is 1 - (mean x - cell left).
      const float c = d * (float(i0) + 1.0f - 0.5f * (lo + hi));
      line[i0] += c;
      line[i0 + 1] += d - c;
      std::uint64_t* m = rowMask + std::size_t(local) * std::size_t(words);
      MarkChunk(m, i0 >> kChunkShift);
      MarkChunk(m, (i0 + 1) >> kChunkShift);
      continue;
    }
    const float ds = d / (hi - lo);
    const float f0 = lo - float(i0);  // 0..1: where the edge enters the first cell
    const float f1 = hi - float(i1);  // where it leaves the last one
    const float c0 = 0.5f * ds * (1.0f - f0) * (1.0f - f0);  // C(i0)
    const float tail = 0.5f * ds * f1 * f1;                   // d - C(i1)
    line[i0] += c0;
    if (i1 == i0 + 1) {
      line[i1] += d - tail - c0;
    } else {
      // C(i) = ds (i - lo + 1/2) for the cells crossed completely.
      const float c1 = ds * (1.5f - f0);
      line[i0 + 1] += c1 - c0;
      for (int i = i0 + 2; i < i1; ++i) line[i] += ds;
      const float cLast = c1 + float(i1 - i0 - 2) * ds;  // C(i1 - 1)
      line[i1] += d - tail - cLast;
    }
    line[i1 + 1] += tail;
    MarkChunks(rowMask + std::size_t(local) * std::size_t(words), i0 >> kChunkShift, (i1 + 1) >> kChunkShift);
  }
}

struct SweepBuffers {
  std::vector<DEdge> edges;
  std::vector<DPoint> src, poly;
  std::vector<std::uint64_t> rowMask;
  std::vector<float> acc;
  std::vector<std::uint8_t> cover;
  bool dirty = false;  // set while a sweep runs: a sweep that did not finish leaves cells behind
};

// The winding integral of a pixel turned into its coverage under the fill rule.
inline std::uint8_t CoverageByte(float sum, bool evenOdd) {
  float w = std::fabs(sum);
  if (evenOdd && w >= 1.0f) {
    w = std::fmod(w, 2.0f);
    if (w > 1.0f) w = 2.0f - w;
  }
  return std::uint8_t(int(std::min(w, 1.0f) * 255.0f + 0.5f));
}

// The non-zero coverage of four cells following a running sum; returns the sum after them.
inline float ChunkCoverageNonZero(const float* cells, float sum, std::uint8_t* cov) {
  static_assert(kChunkCells == 4, "four cells per chunk");
#if defined(__SSE2__)
  // Prefix sum of the four cells in one register, then |w| clamped to 1, scaled and rounded.
  __m128 v = _mm_loadu_ps(cells);
  v = _mm_add_ps(v, _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(v), 4)));
  v = _mm_add_ps(v, _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(v), 8)));
  v = _mm_add_ps(v, _mm_set1_ps(sum));
  const __m128 w = _mm_min_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), v), _mm_set1_ps(1.0f));
  const __m128i q = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(w, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
  const __m128i b = _mm_packus_epi16(_mm_packs_epi32(q, q), _mm_setzero_si128());
  const int packed = _mm_cvtsi128_si32(b);
  std::memcpy(cov, &packed, 4);
  return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3)));
#else
  for (int k = 0; k < 4; ++k) {
    sum += cells[k];
    cov[k] = CoverageByte(sum, false);
  }
  return sum;
#endif
}

inline void AddEdge(std::vector<DEdge>& edges, float ax, float ay, float bx, float by) {
  if (ay == by) return;  // horizontal edges add nothing
  DEdge e = ay < by ? DEdge{ax, ay, bx, by, 0.0f, 1.0f} : DEdge{bx, by, ax, ay, 0.0f, -1.0f};
  e.dxdy = (e.x1 - e.x0) / (e.y1 - e.y0);
  // A height too small for the slope to be a float (a denormal) covers nothing worth a cell.
  if (!std::isfinite(e.dxdy)) return;
  edges.push_back(e);
}

// Clamps every polygon to the clip rectangle and gathers its edges in buf.edges (pixel
// coordinates); returns false when nothing can be covered. Polygons inside the rectangle (the
// usual case) pass their edges on unchanged.
bool GatherEdges(SweepBuffers& buf, const TArrayOfFloatPoint* points, std::size_t count, const TRect& clip,
                 float& minX, float& maxX, float& minY, float& maxY) {
  const double L = clip.Left, T = clip.Top, R = clip.Right, B = clip.Bottom;
  const float fL = float(clip.Left), fT = float(clip.Top), fR = float(clip.Right), fB = float(clip.Bottom);
  std::vector<DEdge>& edges = buf.edges;
  std::vector<DPoint>& src = buf.src;
  std::vector<DPoint>& poly = buf.poly;
  edges.clear();
  minX = fR, maxX = fL, minY = fB, maxY = fT;
  for (std::size_t pi = 0; pi < count; ++pi) {
    const TArrayOfFloatPoint& pts = points[pi];
    const std::size_t n = pts.size();
    if (n < 3) continue;
    // Bounds; comparisons with NaN fail, so a polygon with a NaN point never counts as inside.
    float bx0 = pts[0].X, bx1 = pts[0].X, by0 = pts[0].Y, by1 = pts[0].Y;
    bool inside = true;
    for (const auto& p : pts) {
      if (!(p.X >= fL && p.X <= fR && p.Y >= fT && p.Y <= fB)) {
        inside = false;
        break;
      }
      bx0 = std::min(bx0, p.X);
      bx1 = std::max(bx1, p.X);
      by0 = std::min(by0, p.Y);
      by1 = std::max(by1, p.Y);
    }
    if (inside) {
      if (bx1 <= bx0 || by1 <= by0) continue;  // no area
      minX = std::min(minX, bx0);
      maxX = std::max(maxX, bx1);
      minY = std::min(minY, by0);
      maxY = std::max(maxY, by1);
      for (std::size_t i = 0; i + 1 < n; ++i) AddEdge(edges, pts[i].X, pts[i].Y, pts[i + 1].X, pts[i + 1].Y);
      AddEdge(edges, pts[n - 1].X, pts[n - 1].Y, pts[0].X, pts[0].Y);
      continue;
    }
    src.clear();
    double dx0 = R, dx1 = L, dy0 = B, dy1 = T;
    for (const auto& p : pts)
      if (Finite(p)) {
        src.push_back(DPoint{double(p.X), double(p.Y)});
        dx0 = std::min(dx0, src.back().x);
        dx1 = std::max(dx1, src.back().x);
        dy0 = std::min(dy0, src.back().y);
        dy1 = std::max(dy1, src.back().y);
      }
    if (src.size() < 3) continue;
    // A closed polygon winds zero times around every point outside its bounds: one that misses
    // the clip rectangle changes nothing there.
    if (dx1 <= L || dx0 >= R || dy1 <= T || dy0 >= B) continue;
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
      if (a.y == b.y) continue;
      const float ax = float(a.x), ay = float(a.y), bx = float(b.x), by = float(b.y);
      const std::size_t before = edges.size();
      AddEdge(edges, ax, ay, bx, by);
      if (edges.size() == before) continue;
      minX = std::min(minX, std::min(ax, bx));
      maxX = std::max(maxX, std::max(ax, bx));
      minY = std::min(minY, std::min(ay, by));
      maxY = std::max(maxY, std::max(ay, by));
    }
  }
  return !edges.empty() && maxX > minX && maxY > minY;
}

// Collects the coverage of a row into runs of covered pixels and hands each run to emit(x, y,
// length, coverage).
template <class Emit>
struct CoverageRuns {
  Emit& emit;
  std::uint8_t* cov;
  int x0 = 0, y = 0;
  int runStart = -1, runEnd = 0;
  void BeginRow(int rowX, int rowY) {
    x0 = rowX;
    y = rowY;
    runStart = -1;
  }
  void Flush() {
    if (runStart >= 0 && runEnd > runStart) emit(x0 + runStart, y, runEnd - runStart, cov + runStart);
    runStart = -1;
  }
  void Run(int i, int j, std::uint8_t c) {
    if (c == 0) {
      Flush();
      return;
    }
    std::memset(cov + i, c, std::size_t(j - i));
    if (runStart < 0) runStart = i;
    runEnd = j;
  }
  void Pixels(int i, int n, const std::uint8_t* c) {
    for (int k = 0; k < n; ++k) Run(i + k, i + k + 1, c[k]);
  }
  void EndRow() { Flush(); }
};

// Sweeps the polygons and hands each run of covered pixels to span(x, y, length, coverage).
template <class SpanSink>
void Rasterize(const TArrayOfFloatPoint* points, std::size_t count, TPolyFillMode mode, const TRect& clip,
               SpanSink& span) {
  if (clip.IsEmpty()) return;

  // Buffers are kept per thread between calls; the accumulator is all zero between uses (each
  // row is cleared as it is read), so only a call that was interrupted needs a full clear. A
  // span callback that rasterises again gets buffers of its own.
  TScratchScope<SweepBuffers> scratch;
  SweepBuffers& buf = scratch.Get();

  float minX, maxX, minY, maxY;
  if (!GatherEdges(buf, points, count, clip, minX, maxX, minY, maxY)) return;
  std::vector<DEdge>& edges = buf.edges;

  // The region of pixels that can be covered, and edges in its local coordinates.
  const int rx0 = std::max(clip.Left, int(std::floor(minX)));
  const int rx1 = std::min(clip.Right, int(std::ceil(maxX)));
  const int ry0 = std::max(clip.Top, int(std::floor(minY)));
  const int ry1 = std::min(clip.Bottom, int(std::ceil(maxY)));
  if (rx1 <= rx0 || ry1 <= ry0) return;
  const float ox = float(rx0), oy = float(ry0);
  for (auto& e : edges) {
    e.x0 -= ox;
    e.x1 -= ox;
    e.y0 -= oy;
    e.y1 -= oy;
  }

  const int width = rx1 - rx0;
  const int height = ry1 - ry0;
  const int stride = width + 2;
  const int bandRows = int(std::clamp<std::size_t>(kMaxBandCells / std::size_t(stride), 1, kBandRows));
  // One band needs no order; several visit the edges sorted by top.
  if (height > bandRows)
    std::sort(edges.begin(), edges.end(), [](const DEdge& a, const DEdge& b) { return a.y0 < b.y0; });
  std::vector<float>& acc = buf.acc;
  std::vector<std::uint8_t>& cover = buf.cover;
  const std::size_t cells = std::size_t(stride) * std::size_t(bandRows);
  if (acc.size() < cells || buf.dirty) acc.assign(std::max(acc.size(), cells), 0.0f);
  if (cover.size() < std::size_t(width)) cover.resize(width);
  buf.dirty = true;
  // Touched chunks are marked per row; the coverage stays constant across the cells between them.
  const int words = (((stride - 1) >> kChunkShift) >> 6) + 1;
  std::vector<std::uint64_t>& rowMask = buf.rowMask;
  rowMask.assign(std::size_t(bandRows) * std::size_t(words), 0);
  const bool evenOdd = mode == pfAlternate;

  // The sweep hands rows to a sink as BeginRow, Run(from, to, coverage) for each stretch of equal
  // coverage from left to right, and EndRow; a plain span callback
  // gets the rows collected into runs of covered pixels.
  auto sweep = [&](auto& sink) {
    std::size_t firstEdge = 0;  // edges are sorted by top; a prefix that ended above is skipped
    for (int bandTop = 0; bandTop < height; bandTop += bandRows) {
      const int rows = std::min(bandRows, height - bandTop);
      const float bandBottom = float(bandTop + rows);
      while (firstEdge < edges.size() && edges[firstEdge].y1 <= float(bandTop)) ++firstEdge;
      for (std::size_t k = firstEdge; k < edges.size(); ++k) {
        const DEdge& e = edges[k];
        if (e.y0 >= bandBottom) {
          if (height > bandRows) break;
          continue;
        }
        if (e.y1 <= float(bandTop)) continue;
        AccumulateEdge(e, acc.data(), stride, bandTop, rows, rowMask.data(), words);
      }
      for (int r = 0; r < rows; ++r) {
        std::uint64_t* m = rowMask.data() + std::size_t(r) * std::size_t(words);
        int w = 0;
        while (w < words && m[w] == 0) ++w;
        if (w == words) continue;
        float* line = acc.data() + std::size_t(r) * std::size_t(stride);
        sink.BeginRow(rx0, ry0 + bandTop + r);
        float sum = 0.0f;
        std::uint8_t c = 0;
        int from = 0;  // pixels from..i share coverage c
        for (; w < words; ++w) {
          std::uint64_t mask = m[w];
          m[w] = 0;
          while (mask) {
            const int chunk = (w << 6) + __builtin_ctzll(mask);
            mask &= mask - 1;
            const int cs = chunk * kChunkCells;
            if (cs + kChunkCells <= width) {
              // A whole chunk of pixels: its coverage without a branch per cell, then handed on as
              // one stretch when it did not change, or pixel by pixel.
              alignas(4) std::uint8_t cov[kChunkCells];
              if (evenOdd) {
                for (int k = 0; k < kChunkCells; ++k) {
                  sum += line[cs + k];
                  cov[k] = CoverageByte(sum, true);
                }
              } else {
                sum = ChunkCoverageNonZero(line + cs, sum, cov);
              }
              std::memset(line + cs, 0, sizeof(float) * kChunkCells);
              std::uint32_t packed;
              std::memcpy(&packed, cov, sizeof packed);
              if (packed == std::uint32_t(c) * 0x01010101u) continue;
              if (cs > from) sink.Run(from, cs, c);
              sink.Pixels(cs, kChunkCells, cov);
              from = cs + kChunkCells;
              c = cov[kChunkCells - 1];
              continue;
            }
            const int ce = std::min(stride, cs + kChunkCells);
            int i = cs;
            for (; i < width; ++i) {
              sum += line[i];
              line[i] = 0.0f;
              const std::uint8_t nc = CoverageByte(sum, evenOdd);
              if (nc == c) continue;
              if (i > from) sink.Run(from, i, c);
              from = i;
              c = nc;
            }
            for (; i < ce; ++i) line[i] = 0.0f;  // the cells right of the region hold no pixel
          }
        }
        if (from < width) sink.Run(from, width, c);
        sink.EndRow();
      }
    }
  };
  if constexpr (requires { span.BeginRow(0, 0); }) {
    sweep(span);
  } else {
    CoverageRuns<SpanSink> runs{span, cover.data()};
    sweep(runs);
  }
  buf.dirty = false;
}

struct FillerEmit {
  TBitmap32& bmp;
  TCustomPolygonFiller& filler;
  TCombineMode mode;
  bool drawn;
  void operator()(int x, int y, int length, const std::uint8_t* coverage) {
    filler.FillLine(bmp.ScanLine(y) + x, x, y, length, coverage, mode);
    drawn = true;
  }
};

// A solid colour (the common case) is composited straight from the sweep: both combine modes
// are source-over of the colour with its alpha scaled by the coverage.
struct SolidSink {
  TBitmap32& bmp;
  TColor32 color;
  bool drawn;
  TColor32* row = nullptr;
  void BeginRow(int rowX, int rowY) { row = bmp.ScanLine(rowY) + rowX; }
  void Run(int i, int j, std::uint8_t c) {
    if (c == 0) return;
    gfxsolid::BlendRun(row + i, j - i, color, c);
    drawn = true;
  }
  void Pixels(int i, int n, const std::uint8_t* c) {
#if defined(__SSE2__)
    if (n == 4) {
      std::uint32_t packed;
      std::memcpy(&packed, c, sizeof packed);
      if (packed == 0) return;
      BlendFour(row + i, packed);
      drawn = true;
      return;
    }
#endif
    const bool opaque = (color >> 24) == 255;
    for (int k = 0; k < n; ++k) {
      const std::uint32_t a = c[k];
      if (a == 0) continue;
      TColor32& d = row[i + k];
      if (a == 255 && opaque) {
        d = color;
      } else {
        const TColor32 f = gfxmath::ScaleAlpha(color, a);
        const std::uint32_t fa = f >> 24;
        if (fa != 0) d = gfxsolid::OverPixel(f, fa, d);
      }
      drawn = true;
    }
  }
  void EndRow() {}

#if defined(__SSE2__)
  // Four pixels of differing coverage (packed, one byte each) at once. Backgrounds that are opaque
  // or fully transparent, nearly all of them, are blended in vector lanes with the same integer
  // rounding as the pixel-by-pixel path; a partly transparent one is blended alone.
  void BlendFour(TColor32* d, std::uint32_t packed) {
    const __m128i zero = _mm_setzero_si128();
    // fa = colour alpha * coverage / 255, rounded: (x + 128) * 257 >> 16 for x <= 255 * 255.
    const __m128i cov16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(packed)), zero);
    const __m128i k128 = _mm_set1_epi16(128), k257 = _mm_set1_epi16(257);
    const __m128i fa16 = _mm_mulhi_epu16(
        _mm_add_epi16(_mm_mullo_epi16(cov16, _mm_set1_epi16(short(color >> 24))), k128), k257);
    const __m128i fa32 = _mm_unpacklo_epi16(fa16, zero);
    const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    // Transparent background: the colour with alpha fa; a pixel left uncovered keeps its value.
    const __m128i onClear = _mm_or_si128(_mm_set1_epi32(int(color & 0x00FFFFFFu)), _mm_slli_epi32(fa32, 24));
    const __m128i uncovered = _mm_cmpeq_epi32(fa32, zero);
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(dst, alpha), zero)) == 0xFFFF) {
      // All four on a transparent background, the usual case at the edges of a first shape.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                       _mm_or_si128(_mm_and_si128(uncovered, dst), _mm_andnot_si128(uncovered, onClear)));
      return;
    }
    // Opaque background: channel = (f fa + b (255 - fa)) / 255, alpha 255.
    const __m128i faPairs = _mm_unpacklo_epi16(fa16, fa16);  // fa0 fa0 fa1 fa1 fa2 fa2 fa3 fa3
    const __m128i fa01 = _mm_unpacklo_epi32(faPairs, faPairs);
    const __m128i fa23 = _mm_unpackhi_epi32(faPairs, faPairs);
    const __m128i k255 = _mm_set1_epi16(255);
    const __m128i f16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(color)), zero);
    const __m128i fPair = _mm_unpacklo_epi64(f16, f16);
    auto over = [&](__m128i b16, __m128i fa) {
      const __m128i x = _mm_add_epi16(_mm_mullo_epi16(fPair, fa), _mm_mullo_epi16(b16, _mm_sub_epi16(k255, fa)));
      return _mm_mulhi_epu16(_mm_add_epi16(x, k128), k257);
    };
    const __m128i lo = over(_mm_unpacklo_epi8(dst, zero), fa01);
    const __m128i hi = over(_mm_unpackhi_epi8(dst, zero), fa23);
    const __m128i onOpaque = _mm_or_si128(_mm_packus_epi16(lo, hi), alpha);
    const __m128i ba = _mm_srli_epi32(dst, 24);
    const __m128i isOpaque = _mm_cmpeq_epi32(ba, _mm_set1_epi32(255));
    const __m128i isClear = _mm_andnot_si128(uncovered, _mm_cmpeq_epi32(ba, zero));
    __m128i out = _mm_or_si128(_mm_and_si128(isOpaque, onOpaque), _mm_andnot_si128(isOpaque, dst));
    out = _mm_or_si128(_mm_and_si128(isClear, onClear), _mm_andnot_si128(isClear, out));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), out);
    // Lanes over a partly transparent background that the colour covers: the general blend.
    const __m128i partial = _mm_or_si128(_mm_or_si128(isOpaque, _mm_cmpeq_epi32(ba, zero)), uncovered);
    int rest = ~_mm_movemask_ps(_mm_castsi128_ps(partial)) & 0xF;
    while (rest) {
      const int k = __builtin_ctz(unsigned(rest));
      rest &= rest - 1;
      const std::uint32_t a = (packed >> (8 * k)) & 0xFF;
      const TColor32 f = gfxmath::ScaleAlpha(color, a);
      d[k] = gfxsolid::OverPixel(f, f >> 24, d[k]);
    }
  }
#endif
};

void Fill(TBitmap32& bmp, const TArrayOfFloatPoint* points, std::size_t count, TCustomPolygonFiller& filler,
          TPolyFillMode mode) {
  TRect clip;
  if (!IntersectRect(clip, bmp.ClipRect(), bmp.BoundsRect())) return;
  bool drawn;
  if (typeid(filler) == typeid(TSolidFiller)) {  // not a subclass that fills differently
    const TColor32 color = static_cast<TSolidFiller&>(filler).Color;
    if ((color >> 24) == 0) return;
    SolidSink sink{bmp, color, false};
    Rasterize(points, count, mode, clip, sink);
    drawn = sink.drawn;
  } else {
    FillerEmit emit{bmp, filler, bmp.CombineMode(), false};
    Rasterize(points, count, mode, clip, emit);
    drawn = emit.drawn;
  }
  if (drawn) bmp.Changed();
}

}  // namespace

void RasterizePolyPolygon(const TArrayOfArrayOfFloatPoint& points, TPolyFillMode mode, const TRect& clip,
                          const TCoverageSpanProc& span) {
  if (!span) return;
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

void FillPolygonsSolid(TBitmap32& bmp, const TArrayOfFloatPoint* points, std::size_t count, TColor32 color,
                       TPolyFillMode mode) {
  if (AlphaComponent(color) == 0) return;
  TSolidFiller filler(color);
  Fill(bmp, points, count, filler, mode);
}

void PolygonFS(TBitmap32& bmp, const TArrayOfFloatPoint& points, TColor32 color, TPolyFillMode mode) {
  if (AlphaComponent(color) == 0) return;
  TSolidFiller filler(color);
  Fill(bmp, &points, 1, filler, mode);
}
