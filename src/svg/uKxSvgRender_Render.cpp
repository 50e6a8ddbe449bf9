// Rendering in the SVG engine: viewport mapping, inherited render state, presentation properties,
// shape outlines, and filling and stroking through the graphics layer's polygon filler and stroker.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

#include "gfx/Bitmap32.h"
#include "gfx/Polygons.h"
#include "uKxSvgRender_Internal.h"
#include "uKxSvgRender_Util.h"

using namespace kxsvg;

TSvgMatrix ViewportMatrix(const TSvgNode& root, int w, int h) {
  double mx, my, vw, vh;
  if (!ReadViewBox(root, mx, my, vw, vh) || !(vw > 0) || !(vh > 0)) {
    mx = my = 0;
    vw = ParseSvgLength(root.Attr(TSvgAttr::Width));
    vh = ParseSvgLength(root.Attr(TSvgAttr::Height));
    if (!(vw > 0)) vw = w;
    if (!(vh > 0)) vh = h;
  }
  double s = std::min(w / vw, h / vh);
  return SvgMatrixMultiply(SvgMatrixMultiply(SvgTranslateMatrix((w - s * vw) / 2, (h - s * vh) / 2), SvgScaleMatrix(s, s)),
                           SvgTranslateMatrix(-mx, -my));
}

TColor32 ApplyOpacity(TColor32 color, double factor) {
  double a = std::nearbyint(AlphaComponent(color) / 255.0 * factor * 255.0);
  int alpha = !(a > 0) ? 0 : a > 255 ? 255 : int(a);
  return SetAlpha(color, alpha);
}

namespace {

bool IsNoPaint(std::string_view v) { return SameText(v, "none") || SameText(v, "transparent"); }

// A stroke length: a number, "px" allowed anywhere in the text.
double StrokeLength(std::string_view v) {
  if (v.find_first_of("pP") == std::string_view::npos) return SvgStrToFloat(v);
  return SvgStrToFloat(ReplaceAll(Lower(v), "px", ""));
}

}  // namespace

void ApplyProperty(TSvgAttr id, std::string_view value, TSvgContext& ctx) {
  if (value.empty()) return;
  const std::string_view v = Trim(value);
  switch (id) {
    case TSvgAttr::Fill:
      if (IsNoPaint(v)) {
        ctx.HasFill = false;
      } else {
        TColor32 c;
        if (ParseSvgColor(value, c)) {
          ctx.HasFill = true;
          ctx.FillColor = c;
        }
      }
      break;
    case TSvgAttr::FillOpacity: ctx.FillOpacity = SvgStrToFloat(value); break;
    case TSvgAttr::Opacity: ctx.Opacity = ctx.Opacity * SvgStrToFloat(value); break;
    case TSvgAttr::FillRule: ctx.EvenOdd = SameText(v, "evenodd"); break;
    case TSvgAttr::Stroke:
      if (IsNoPaint(v)) {
        ctx.HasStroke = false;
      } else {
        TColor32 c;
        if (ParseSvgColor(value, c)) {
          ctx.HasStroke = true;
          ctx.StrokeColor = c;
        }
      }
      break;
    case TSvgAttr::StrokeOpacity: ctx.StrokeOpacity = SvgStrToFloat(value); break;
    case TSvgAttr::StrokeWidth: ctx.StrokeWidth = StrokeLength(v); break;
    case TSvgAttr::StrokeDasharray:
      if (SameText(v, "none"))
        ctx.DashArray.clear();
      else
        ctx.DashArray.assign(value);
      break;
    case TSvgAttr::StrokeDashoffset: ctx.DashOffset = StrokeLength(v); break;
    case TSvgAttr::StrokeLinecap: ctx.LineCap = SameText(v, "round") ? 1 : SameText(v, "square") ? 2 : 0; break;
    case TSvgAttr::StrokeLinejoin: ctx.LineJoin = SameText(v, "round") ? 1 : SameText(v, "bevel") ? 2 : 0; break;
    default: break;
  }
}

void ApplyPresentation(const TSvgNode& node, const TSvgAttrList& animated, TSvgContext& ctx) {
  const std::string* style = nullptr;
  if (animated.Count() == 0) {
    // Nothing animated (the usual case): one pass over the node's own attributes. Each property
    // sets its own part of the state, so the order they come in does not matter.
    for (const auto& item : node.Attrs.Items()) {
      if (IsSvgPresentationAttr(item.Id))
        ApplyProperty(item.Id, item.Value, ctx);
      else if (item.Id == TSvgAttr::Style)
        style = &item.Value;
    }
  } else {
    for (auto p = std::size_t(TSvgAttr::Fill); p <= std::size_t(TSvgAttr::Opacity); ++p) {
      const TSvgAttr id = TSvgAttr(p);
      const std::string* v = animated.Find(id);
      if (!v) v = node.Attrs.Find(id);
      if (v) ApplyProperty(id, *v, ctx);
    }
    style = node.Attrs.Find(TSvgAttr::Style);
  }
  if (!style) return;
  std::string_view s = *style;
  std::size_t pos = 0;
  while (pos <= s.size()) {
    std::size_t stop = s.find_first_of(";\r\n", pos);
    if (stop == std::string_view::npos) stop = s.size();
    std::string_view decl = s.substr(pos, stop - pos);
    std::size_t colon = decl.find(':');
    if (colon != std::string_view::npos) {
      const TSvgAttr id = SvgAttrId(Trim(decl.substr(0, colon)));
      if (IsSvgPresentationAttr(id)) {
        const std::string* av = animated.Count() ? animated.Find(id) : nullptr;
        ApplyProperty(id, av ? std::string_view(*av) : Trim(decl.substr(colon + 1)), ctx);
      }
    }
    pos = stop + 1;
  }
}

// ---------------------------------------------------------------------------------------------
// Filling and stroking

namespace {

struct TDPt {
  double X, Y;
};
using TDPoly = std::vector<TDPt>;

// Geometry whose pixel coordinates stay within this margin of the bitmap is handed to the graphics
// layer as it is; anything further out is clipped first, so that huge coordinates never reach the
// filler and dash splitting only works on the visible part.
constexpr double kClipSlack = 4096;
// Dash pieces one stroke may produce; a finer pattern is drawn solid with the pattern's coverage.
constexpr double kMaxDashPieces = 200000;

// Outlines of the shape being drawn; buffers are kept between shapes of one render.
struct TPolySet {
  std::vector<TDPoly> Items;
  std::size_t Count = 0;
  bool Empty() const { return Count == 0; }
  const TDPoly* begin() const { return Items.data(); }
  const TDPoly* end() const { return Items.data() + Count; }
  TDPoly& Add() {
    if (Count == Items.size()) Items.emplace_back();
    TDPoly& p = Items[Count++];
    p.clear();
    return p;
  }
};

struct TRenderTarget {
  TBitmap32* Bmp;
  int W, H;
  bool UseOverride;
  TColor32 OverrideColor;
  TSvgPathBuilder* Builder;  // scratch, reused by every shape
  TPolySet* Polys;           // scratch, reused by every shape
  TArrayOfArrayOfFloatPoint* Floats;
  std::size_t* MostPoints;  // the most points one shape's outlines held in the builder so far
  bool KeepPaths;           // flattened paths and outlines are kept between renders (a document rendered
                            // again; never in a render nested in another, which may be using them)
};

// Outlines are simplified before they are handed to the filler or stroker: a run of points is
// replaced by one edge when every point of the run lies within kSimplifyTolerance pixels of it.
// The outline moves by less than that, which is invisible, while small shapes (the fixed 36-step
// corners and ellipses a few pixels wide) lose most of their edges; large shapes keep theirs.
constexpr double kSimplifyTolerance = 1.0 / 16.0;

void ToFloatInto(const TDPoly& p, TArrayOfFloatPoint& out) {
  out.clear();
  if (p.empty()) return;
  const double tol = kSimplifyTolerance, tol2 = tol * tol;
  auto put = [&](const TDPt& q) {
    TFloatPoint f{float(q.X), float(q.Y)};
    if (out.empty() || !(out.back() == f)) out.push_back(f);
  };
  // Sleeve walk: from the anchor, the directions that pass within tol of every point seen so far
  // form a window [R, L]; the last point whose direction lies inside it ends the current edge.
  TDPt a = p[0];
  put(a);
  bool have = false;
  double Lx = 0, Ly = 0, Rx = 0, Ry = 0, rmax = 0;
  std::size_t last = 0;
  for (std::size_t i = 1; i < p.size(); ++i) {
    double dx = p[i].X - a.X, dy = p[i].Y - a.Y, r2 = dx * dx + dy * dy;
    if (r2 <= tol2) continue;  // within tol of the anchor: near any edge leaving it
    double r = std::sqrt(r2), ux = dx / r, uy = dy / r;
    bool inside = !have || (Rx * uy - Ry * ux >= 0 && ux * Ly - uy * Lx >= 0 && r + tol >= rmax);
    if (!inside) {
      a = p[last];
      put(a);
      have = false;
      dx = p[i].X - a.X, dy = p[i].Y - a.Y, r2 = dx * dx + dy * dy;
      if (r2 <= tol2) {
        last = i;
        continue;
      }
      r = std::sqrt(r2), ux = dx / r, uy = dy / r;
    }
    double sn = tol / r, cs = std::sqrt(1 - sn * sn);
    double lx = ux * cs - uy * sn, ly = ux * sn + uy * cs;  // dir turned one way by asin(tol / r)
    double rx = ux * cs + uy * sn, ry = -ux * sn + uy * cs;  // and the other way
    if (!have) {
      Lx = lx, Ly = ly, Rx = rx, Ry = ry, rmax = r;
      have = true;
    } else {
      if (lx * Ly - ly * Lx > 0) Lx = lx, Ly = ly;  // keep the tighter bound on each side
      if (Rx * ry - Ry * rx > 0) Rx = rx, Ry = ry;
      rmax = std::max(rmax, r);
    }
    last = i;
  }
  put(p.back());
}

// Appends the simplified outline to a pool of arrays whose first used entries keep their buffers.
void AddFloat(TArrayOfArrayOfFloatPoint& pool, std::size_t& used, const TDPoly& p, std::size_t minPoints) {
  if (used == pool.size()) pool.emplace_back();
  ToFloatInto(p, pool[used]);
  if (pool[used].size() >= minPoints) ++used;
}

bool NeedsClip(const TPolySet& polys, int w, int h, double margin) {
  double lo = -kClipSlack - margin, hx = w + kClipSlack + margin, hy = h + kClipSlack + margin;
  for (const TDPoly& p : polys)
    for (const TDPt& q : p)
      if (q.X < lo || q.Y < lo || q.X > hx || q.Y > hy) return true;
  return false;
}

// Sutherland-Hodgman against one edge of an axis-aligned rectangle; keeps the winding of every point
// inside the rectangle, so both fill rules give the same coverage there.
TDPoly ClipEdge(const TDPoly& in, int axis, double bound, bool keepGreater) {
  TDPoly out;
  if (in.empty()) return out;
  auto inside = [&](const TDPt& p) {
    double v = axis == 0 ? p.X : p.Y;
    return keepGreater ? v >= bound : v <= bound;
  };
  TDPt prev = in.back();
  bool prevIn = inside(prev);
  for (const TDPt& cur : in) {
    bool curIn = inside(cur);
    if (curIn != prevIn) {
      double a = axis == 0 ? prev.X : prev.Y, b = axis == 0 ? cur.X : cur.Y;
      double t = (bound - a) / (b - a);
      TDPt ip{prev.X + (cur.X - prev.X) * t, prev.Y + (cur.Y - prev.Y) * t};
      if (axis == 0) ip.X = bound; else ip.Y = bound;
      out.push_back(ip);
    }
    if (curIn) out.push_back(cur);
    prev = cur;
    prevIn = curIn;
  }
  return out;
}

TDPoly ClipPolygon(const TDPoly& p, double x0, double y0, double x1, double y1) {
  TDPoly r = ClipEdge(p, 0, x0, true);
  r = ClipEdge(r, 0, x1, false);
  r = ClipEdge(r, 1, y0, true);
  r = ClipEdge(r, 1, y1, false);
  return r;
}

// Cuts a polyline to the parts inside a rectangle (Liang-Barsky per segment). Each run remembers how
// far along the original line it starts, so that dash patterns keep their phase.
struct TRun {
  TDPoly Pts;
  double Start;
};

void ClipPolyline(const TDPoly& p, double x0, double y0, double x1, double y1, std::vector<TRun>& runs) {
  double along = 0;
  TRun cur{{}, 0};
  auto flush = [&] {
    if (cur.Pts.size() >= 2) runs.push_back(std::move(cur));
    cur = TRun{{}, 0};
  };
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    TDPt a = p[i], b = p[i + 1];
    double dx = b.X - a.X, dy = b.Y - a.Y;
    double len = std::hypot(dx, dy);
    double t0 = 0, t1 = 1;
    bool visible = true;
    const double pq[4][2] = {{-dx, a.X - x0}, {dx, x1 - a.X}, {-dy, a.Y - y0}, {dy, y1 - a.Y}};
    for (const auto& e : pq) {
      double pp = e[0], qq = e[1];
      if (pp == 0) {
        if (qq < 0) visible = false;
      } else {
        double r = qq / pp;
        if (pp < 0) {
          if (r > t1) visible = false;
          else if (r > t0) t0 = r;
        } else {
          if (r < t0) visible = false;
          else if (r < t1) t1 = r;
        }
      }
      if (!visible) break;
    }
    if (!visible || !std::isfinite(len)) {
      flush();
    } else {
      TDPt s{a.X + dx * t0, a.Y + dy * t0}, e{a.X + dx * t1, a.Y + dy * t1};
      if (cur.Pts.empty() || t0 > 0) {
        flush();
        cur.Start = along + len * t0;
        cur.Pts.push_back(s);
      }
      cur.Pts.push_back(e);
      if (t1 < 1) flush();
    }
    if (std::isfinite(len)) along += len;
  }
  flush();
}

double PolylineLength(const TArrayOfFloatPoint& p, bool closed) {
  double len = 0;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) len += std::hypot(p[i + 1].X - p[i].X, p[i + 1].Y - p[i].Y);
  if (closed && p.size() > 2) len += std::hypot(p.front().X - p.back().X, p.front().Y - p.back().Y);
  return len;
}

// Outlines in pixels of one element as last drawn, kept between renders of a document: an element
// drawn again with the same matrix, raster size and stroke settings (a repaint at an unchanged
// size) replays them and builds nothing. Elements with animated attributes are never kept.
struct TOutlineEntry {
  // What the outlines were made from, besides the element's own (unchanging) attributes.
  TSvgMatrix Matrix;
  int W = 0, H = 0;
  double StrokeWidth = 0, DashOffset = 0;
  int LineCap = 0, LineJoin = 0;
  std::string DashArray;
  // The outlines; a part is valid once built (a part that was not needed is built when it is).
  bool FillBuilt = false, StrokeBuilt = false;
  TArrayOfArrayOfFloatPoint Fill;
  TArrayOfArrayOfFloatPoint StrokeDots;  // zero-length sub-paths shown by their caps
  TArrayOfArrayOfFloatPoint Stroke;
  bool StrokeFine = false;  // a dash pattern too fine to split: drawn solid with its share of coverage
  double StrokeShare = 1;

  bool Fits(const TSvgContext& ctx, int w, int h) const {
    const TSvgMatrix& m = ctx.Matrix;
    return m.a == Matrix.a && m.b == Matrix.b && m.c == Matrix.c && m.d == Matrix.d && m.e == Matrix.e &&
           m.f == Matrix.f && w == W && h == H && ctx.StrokeWidth == StrokeWidth && ctx.DashOffset == DashOffset &&
           ctx.LineCap == LineCap && ctx.LineJoin == LineJoin && ctx.DashArray == DashArray;
  }
  std::size_t Points() const {
    std::size_t n = 0;
    for (const auto* set : {&Fill, &StrokeDots, &Stroke})
      for (const auto& p : *set) n += p.size();
    return n;
  }
};

void DrawFill(const TRenderTarget& rt, const TSvgContext& ctx, const TOutlineEntry& e) {
  if (!ctx.HasFill || e.Fill.empty()) return;
  TColor32 color = ApplyOpacity(rt.UseOverride ? rt.OverrideColor : ctx.FillColor, ctx.FillOpacity * ctx.Opacity);
  if (AlphaComponent(color) == 0) return;
  PolyPolygonFS(*rt.Bmp, e.Fill, color, ctx.EvenOdd ? pfAlternate : pfWinding);
}

void DrawStroke(const TRenderTarget& rt, const TSvgContext& ctx, const TOutlineEntry& e) {
  if (!ctx.HasStroke) return;
  TColor32 color =
      ApplyOpacity(rt.UseOverride ? rt.OverrideColor : ctx.StrokeColor, ctx.StrokeOpacity * ctx.Opacity);
  if (AlphaComponent(color) == 0) return;
  if (!e.StrokeDots.empty()) PolyPolygonFS(*rt.Bmp, e.StrokeDots, color, pfWinding);
  if (e.StrokeFine) {
    color = ApplyOpacity(color, e.StrokeShare);
    if (AlphaComponent(color) == 0) return;
  }
  if (!e.Stroke.empty()) PolyPolygonFS(*rt.Bmp, e.Stroke, color, pfWinding);
}

// Fills the outlines, or with keep, builds them into keep (whatever the colour) and draws from there.
void FillShape(const TRenderTarget& rt, const TSvgContext& ctx, const TPolySet& polys, TOutlineEntry* keep) {
  if (!ctx.HasFill) return;
  if (keep) {
    keep->FillBuilt = true;
    keep->Fill.clear();
  }
  if (polys.Empty()) return;
  TColor32 color = ApplyOpacity(rt.UseOverride ? rt.OverrideColor : ctx.FillColor, ctx.FillOpacity * ctx.Opacity);
  if (!keep && AlphaComponent(color) == 0) return;
  TArrayOfArrayOfFloatPoint& pts = keep ? keep->Fill : *rt.Floats;
  std::size_t used = 0;
  bool clip = NeedsClip(polys, rt.W, rt.H, 0);
  for (const TDPoly& p : polys) {
    if (clip)
      AddFloat(pts, used, ClipPolygon(p, -2, -2, rt.W + 2, rt.H + 2), 3);
    else
      AddFloat(pts, used, p, 3);
  }
  pts.resize(used);
  if (keep) {
    DrawFill(rt, ctx, *keep);
    return;
  }
  if (pts.empty()) return;
  PolyPolygonFS(*rt.Bmp, pts, color, ctx.EvenOdd ? pfAlternate : pfWinding);
}

// Strokes the outlines, or with keep, builds the stroke's outlines into keep (whatever the colour)
// and draws from there.
void StrokeShape(const TRenderTarget& rt, const TSvgContext& ctx, const TPolySet& polys, bool closed,
                 TOutlineEntry* keep) {
  if (!ctx.HasStroke) return;
  if (keep) {
    keep->StrokeBuilt = true;
    keep->StrokeDots.clear();
    keep->Stroke.clear();
    keep->StrokeFine = false;
    keep->StrokeShare = 1;
  }
  struct TDrawAfter {  // a kept stroke is drawn from its outlines however the building ends
    const TRenderTarget& Rt;
    const TSvgContext& Ctx;
    const TOutlineEntry* Keep;
    ~TDrawAfter() {
      if (Keep) DrawStroke(Rt, Ctx, *Keep);
    }
  } drawAfter{rt, ctx, keep};
  if (polys.Empty()) return;
  TColor32 color =
      ApplyOpacity(rt.UseOverride ? rt.OverrideColor : ctx.StrokeColor, ctx.StrokeOpacity * ctx.Opacity);
  if (!keep && AlphaComponent(color) == 0) return;
  const TSvgMatrix& m = ctx.Matrix;
  double scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
  double width = ctx.StrokeWidth * scale;
  if (!(width >= 0.2)) width = 0.2;
  // A stroke wider than twice the bitmap's perimeter looks the same as one of that width on the
  // bitmap; the cap keeps round joins and caps of absurd widths small.
  width = std::min(width, 2.0 * (rt.W + rt.H) + 16);
  TEndStyle cap = ctx.LineCap == 1 ? esRound : ctx.LineCap == 2 ? esSquare : esButt;
  TJoinStyle join = ctx.LineJoin == 1 ? jsRound : ctx.LineJoin == 2 ? jsBevel : jsMiter;
  const float miter = 4.0f;

  // Dash list.
  std::vector<float> dashes;
  std::string_view dashText = Trim(ctx.DashArray);
  if (!dashText.empty()) {
    std::string list = ReplaceAll(dashText, ",", " ");
    TNumScanner sc;
    InitNumScanner(sc, list);
    double v;
    std::vector<double> raw;
    while (raw.size() < 32 && ScanNumber(sc, v)) raw.push_back(v);
    if (raw.size() % 2 == 1) {
      std::size_t n = raw.size();
      for (std::size_t i = 0; i < n; ++i) raw.push_back(raw[i]);
    }
    double sum = 0;
    bool negative = false;
    for (double d : raw) {
      sum += d;
      if (d < 0) negative = true;
    }
    // A pattern that adds up to nothing (or has negative entries) cannot be walked: draw solid.
    if (!raw.empty() && sum > 0 && !negative && std::isfinite(sum * scale))
      for (double d : raw) dashes.push_back(float(d * scale));
  }

  // Outlines in pixels, clipped when they reach far outside the bitmap.
  double margin = 2 * width + 2;
  TArrayOfArrayOfFloatPoint& lines = *rt.Floats;
  std::size_t used = 0;
  std::vector<double> starts;
  bool linesClosed = closed;
  if (NeedsClip(polys, rt.W, rt.H, margin)) {
    std::vector<TRun> runs;
    for (const TDPoly& p : polys) {
      TDPoly q = p;
      if (closed && q.size() > 2) q.push_back(q.front());
      ClipPolyline(q, -margin, -margin, rt.W + margin, rt.H + margin, runs);
    }
    for (TRun& r : runs) {
      AddFloat(lines, used, r.Pts, 1);
      starts.push_back(r.Start);
    }
    linesClosed = false;
  } else {
    for (const TDPoly& p : polys) AddFloat(lines, used, p, 1);
  }
  lines.resize(used);
  // A sub-path of zero length still shows its round or square cap as a dot.
  if (cap != esButt && dashes.empty()) {
    TArrayOfArrayOfFloatPoint dots;
    float r = float(width / 2);
    for (const auto& l : lines) {
      if (l.size() != 1) continue;
      float x = l[0].X, y = l[0].Y;
      if (cap == esRound)
        dots.push_back(Circle(x, y, r));
      else
        dots.push_back(Rectangle(FloatRect(x - r, y - r, x + r, y + r)));
    }
    if (!dots.empty()) {
      if (keep)
        keep->StrokeDots = std::move(dots);
      else
        PolyPolygonFS(*rt.Bmp, dots, color, pfWinding);
    }
  }
  // Drop single points, keeping each line's dash start beside it.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].size() < 2) continue;
    if (kept != i) {
      std::swap(lines[kept], lines[i]);
      if (!starts.empty()) starts[kept] = starts[i];
    }
    ++kept;
  }
  lines.resize(kept);
  if (!starts.empty()) starts.resize(kept);
  if (lines.empty()) return;

  if (!dashes.empty()) {
    double period = 0, on = 0;
    for (std::size_t i = 0; i < dashes.size(); ++i) {
      period += dashes[i];
      if (i % 2 == 0) on += dashes[i];
    }
    double total = 0;
    for (const auto& l : lines) total += PolylineLength(l, linesClosed);
    if (total / period > kMaxDashPieces) {
      // Too fine to split: a solid line carrying the pattern's share of coverage.
      if (keep) {
        keep->StrokeFine = true;
        keep->StrokeShare = on / period;
      } else {
        color = ApplyOpacity(color, on / period);
        if (AlphaComponent(color) == 0) return;
      }
    } else {
      float offset = float(ctx.DashOffset * scale);
      TArrayOfArrayOfFloatPoint pieces;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        TArrayOfArrayOfFloatPoint d =
            BuildDashedLine(lines[i], dashes, offset + float(i < starts.size() ? starts[i] : 0), linesClosed);
        for (auto& piece : d)
          if (piece.size() >= 2) pieces.push_back(std::move(piece));
      }
      if (pieces.empty()) return;
      if (keep)
        keep->Stroke = BuildPolyPolyline(pieces, false, float(width), join, cap, miter);
      else
        PolyPolylineFS(*rt.Bmp, pieces, color, false, float(width), join, cap, miter);
      return;
    }
  }
  if (keep)
    keep->Stroke = BuildPolyPolyline(lines, linesClosed, float(width), join, cap, miter);
  else
    PolyPolylineFS(*rt.Bmp, lines, color, linesClosed, float(width), join, cap, miter);
}


// Flattened path data kept between renders, per element. An entry is used only while the
// element's data and the flattening settings are the ones it was made from, so an element freed
// and another created at the same address cannot pick up a stale outline.
struct TPathEntry {
  std::string Data;
  double Tolerance = 0, PixelScale = 0;
  bool Closed = false;
  std::vector<TSvgPathBuilder::TPolygon> Polygons;
};
constexpr std::size_t kMaxKeptPaths = 4096;
constexpr std::size_t kMaxKeptPathPoints = std::size_t(1) << 16;  // per path

std::unordered_map<const TSvgNode*, TPathEntry>& KeptPaths() {
  thread_local std::unordered_map<const TSvgNode*, TPathEntry> kept;
  return kept;
}

const TPathEntry* FindPath(const TSvgNode& node, const std::string& data, double tolerance, double pixelScale) {
  auto& kept = KeptPaths();
  auto it = kept.find(&node);
  if (it == kept.end()) return nullptr;
  const TPathEntry& e = it->second;
  if (e.Tolerance != tolerance || e.PixelScale != pixelScale || e.Data != data) return nullptr;
  return &e;
}

void KeepPath(const TSvgNode& node, const std::string& data, const TSvgPathBuilder& builder, bool closed) {
  if (builder.PointCount() > kMaxKeptPathPoints) return;
  auto& kept = KeptPaths();
  if (kept.size() >= kMaxKeptPaths && !kept.count(&node)) kept.clear();
  TPathEntry& e = kept[&node];
  e.Data = data;
  e.Tolerance = builder.Tolerance;
  e.PixelScale = builder.PixelScale;
  e.Closed = closed;
  e.Polygons = builder.Polygons();
}

// Kept outlines by element serial; bounded by entries and by points in all.
constexpr std::size_t kMaxKeptOutlines = 4096;
constexpr std::size_t kMaxKeptOutlinePoints = std::size_t(1) << 20;

struct TKeptOutlines {
  std::unordered_map<std::uint64_t, TOutlineEntry> Entries;
  std::size_t Points = 0;  // in all entries, as they were when kept
};

TKeptOutlines& KeptOutlines() {
  thread_local TKeptOutlines kept;
  return kept;
}

// The kept outlines of node when they fit the render state and hold every part it draws.
const TOutlineEntry* FindOutlines(const TSvgNode& node, const TSvgContext& ctx, int w, int h) {
  auto& kept = KeptOutlines().Entries;
  auto it = kept.find(node.Serial);
  if (it == kept.end()) return nullptr;
  const TOutlineEntry& e = it->second;
  if (!e.Fits(ctx, w, h) || (ctx.HasFill && !e.FillBuilt) || (ctx.HasStroke && !e.StrokeBuilt)) return nullptr;
  return &e;
}

// An empty entry for node's outlines under the render state, replacing what was kept for it.
TOutlineEntry& NewOutlines(const TSvgNode& node, const TSvgContext& ctx, int w, int h) {
  TKeptOutlines& kept = KeptOutlines();
  auto it = kept.Entries.find(node.Serial);
  if (it != kept.Entries.end()) {
    kept.Points -= std::min(kept.Points, it->second.Points());
  } else if (kept.Entries.size() >= kMaxKeptOutlines) {
    kept.Entries.clear();
    kept.Points = 0;
  }
  TOutlineEntry& e = kept.Entries[node.Serial];
  e = TOutlineEntry{};
  e.Matrix = ctx.Matrix;
  e.W = w;
  e.H = h;
  e.StrokeWidth = ctx.StrokeWidth;
  e.DashOffset = ctx.DashOffset;
  e.LineCap = ctx.LineCap;
  e.LineJoin = ctx.LineJoin;
  e.DashArray = ctx.DashArray;
  return e;
}

// Accounts for the entry just built; one too large, or too many points in all, is not kept.
void SettleOutlines(const TSvgNode& node, const TOutlineEntry& e) {
  TKeptOutlines& kept = KeptOutlines();
  const std::size_t points = e.Points();
  if (points > kMaxKeptPathPoints) {
    kept.Entries.erase(node.Serial);
    return;
  }
  if (kept.Points + points > kMaxKeptOutlinePoints) {
    TOutlineEntry keep = std::move(kept.Entries[node.Serial]);
    kept.Entries.clear();
    kept.Entries.emplace(node.Serial, std::move(keep));
    kept.Points = 0;
  }
  kept.Points += points;
}

const std::string* GeomAttr(const TSvgNode& node, const TSvgAttrList& animated, TSvgAttr id) {
  const std::string* v = animated.Count() ? animated.Find(id) : nullptr;
  return v ? v : node.Attrs.Find(id);
}

double GeomNum(const TSvgNode& node, const TSvgAttrList& animated, TSvgAttr id) {
  const std::string* v = GeomAttr(node, animated, id);
  return v ? SvgStrToFloat(*v) : 0.0;
}

void RenderSvgNode(const TRenderTarget& rt, const TSvgNode& node, const TSvgContext& parent) {
  TSvgContext ctx = parent;
  TSvgAttrList animated;
  TSvgMatrix animMatrix;
  bool hasAnimTransform = false;
  EvaluateNodeAnimations(node, ctx.Time, animated, animMatrix, hasAnimTransform);
  if (const std::string* tr = node.Attrs.Find(TSvgAttr::Transform))
    ctx.Matrix = SvgMatrixMultiply(ctx.Matrix, ParseTransformList(*tr));
  if (hasAnimTransform) ctx.Matrix = SvgMatrixMultiply(ctx.Matrix, animMatrix);
  ApplyPresentation(node, animated, ctx);

  const TSvgTag tag = node.TagId;
  if (tag == TSvgTag::G || tag == TSvgTag::Svg || tag == TSvgTag::A) {
    for (const auto& child : node.Children) RenderSvgNode(rt, *child, ctx);
    return;
  }
  if (!ctx.HasFill && !ctx.HasStroke) return;
  // An element without animated attributes drawn as last time replays its kept outlines.
  const bool keepable = rt.KeepPaths && animated.Count() == 0;
  if (keepable)
    if (const TOutlineEntry* e = FindOutlines(node, ctx, rt.W, rt.H)) {
      DrawFill(rt, ctx, *e);
      DrawStroke(rt, ctx, *e);
      return;
    }

  // Curves are flattened in user units; the tolerance is 0.25 units, and finer when a unit covers
  // more than one pixel so that curves stay smooth at large sizes.
  const TSvgMatrix& m = ctx.Matrix;
  double unit = std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
  TSvgPathBuilder& builder = *rt.Builder;
  builder.Reset();
  builder.Tolerance = unit > 1 && std::isfinite(unit) ? 0.25 / unit : 0.25;
  builder.PixelScale = std::isfinite(unit) ? unit : 0;
  bool closed = false;
  const std::vector<TSvgPathBuilder::TPolygon>* outlines = &builder.Polygons();
  if (tag == TSvgTag::Path) {
    const std::string* d = GeomAttr(node, animated, TSvgAttr::D);
    if (!d) return;
    // Path data that is not animated is flattened once per flattening setting and kept.
    const bool cacheable = rt.KeepPaths && (animated.Count() == 0 || !animated.Find(TSvgAttr::D));
    if (const TPathEntry* hit = cacheable ? FindPath(node, *d, builder.Tolerance, builder.PixelScale) : nullptr) {
      outlines = &hit->Polygons;
      closed = hit->Closed;
    } else {
      ParsePathData(builder, *d);
      builder.ClosePath();
      closed = d->find_first_of("zZ") != std::string::npos;
      if (cacheable) KeepPath(node, *d, builder, closed);
    }
  } else if (tag == TSvgTag::Rect) {
    double x = GeomNum(node, animated, TSvgAttr::X), y = GeomNum(node, animated, TSvgAttr::Y);
    double w = GeomNum(node, animated, TSvgAttr::Width), h = GeomNum(node, animated, TSvgAttr::Height);
    if (!(w > 0 && h > 0)) return;
    AddRoundRect(builder, x, y, w, h, GeomNum(node, animated, TSvgAttr::Rx), GeomNum(node, animated, TSvgAttr::Ry));
    closed = true;
  } else if (tag == TSvgTag::Circle) {
    double r = GeomNum(node, animated, TSvgAttr::R);
    if (!(r > 0)) return;
    AddEllipse(builder, GeomNum(node, animated, TSvgAttr::Cx), GeomNum(node, animated, TSvgAttr::Cy), r, r);
    closed = true;
  } else if (tag == TSvgTag::Ellipse) {
    double rx = GeomNum(node, animated, TSvgAttr::Rx), ry = GeomNum(node, animated, TSvgAttr::Ry);
    if (!(rx > 0 && ry > 0)) return;
    AddEllipse(builder, GeomNum(node, animated, TSvgAttr::Cx), GeomNum(node, animated, TSvgAttr::Cy), rx, ry);
    closed = true;
  } else if (tag == TSvgTag::Polygon || tag == TSvgTag::Polyline) {
    const std::string* pts = GeomAttr(node, animated, TSvgAttr::Points);
    if (!pts) return;
    closed = tag == TSvgTag::Polygon;
    AddPointList(builder, *pts, closed);
  } else if (tag == TSvgTag::Line) {
    builder.MoveTo(GeomNum(node, animated, TSvgAttr::X1), GeomNum(node, animated, TSvgAttr::Y1));
    builder.LineTo(GeomNum(node, animated, TSvgAttr::X2), GeomNum(node, animated, TSvgAttr::Y2));
  } else {
    return;
  }
  if (tag != TSvgTag::Path) builder.ClosePath();
  *rt.MostPoints = std::max(*rt.MostPoints, builder.PointCount());

  TPolySet& polys = *rt.Polys;
  polys.Count = 0;
  for (const auto& poly : *outlines) {
    if (poly.size() < 2) continue;
    TDPoly& out = polys.Add();
    out.reserve(poly.size());
    for (const auto& p : poly) {
      TDPt q;
      SvgTransformPoint(m, p.X, p.Y, q.X, q.Y);
      if (!std::isfinite(q.X) || !std::isfinite(q.Y)) return;  // degenerate geometry draws nothing
      out.push_back(q);
    }
  }
  if (!keepable) {
    FillShape(rt, ctx, polys, nullptr);
    StrokeShape(rt, ctx, polys, closed, nullptr);
    return;
  }
  TOutlineEntry& keep = NewOutlines(node, ctx, rt.W, rt.H);
  FillShape(rt, ctx, polys, &keep);
  StrokeShape(rt, ctx, polys, closed, &keep);
  SettleOutlines(node, keep);
}

// The path builder and outline buffers of a render, kept per thread between renders so that their
// memory is reused. A render started while the thread's buffers are in use gets buffers of its own;
// buffers grown by a large document are given back when the render ends.
struct TRenderScratch {
  TSvgPathBuilder Builder;
  TPolySet Polys;
  TArrayOfArrayOfFloatPoint Floats;
  std::size_t MostPoints = 0;
};

constexpr std::size_t kMaxKeptScratchPoints = std::size_t(1) << 16;

class TScratchUse {
 public:
  TScratchUse() : FOuterBusy(Busy()) { Busy() = true; }
  ~TScratchUse() {
    Busy() = FOuterBusy;
    if (FOuterBusy) return;
    TRenderScratch& sc = Shared();
    std::size_t points = sc.Floats.capacity();
    for (const auto& f : sc.Floats) points += f.capacity();
    for (const auto& p : sc.Polys.Items) points += p.capacity();
    sc.Builder.Reset();
    if (points > kMaxKeptScratchPoints || sc.MostPoints > kMaxKeptScratchPoints) {
      sc.Builder = TSvgPathBuilder{};
      sc.Polys = TPolySet{};
      sc.Floats = TArrayOfArrayOfFloatPoint{};
    }
    sc.MostPoints = 0;
  }
  TScratchUse(const TScratchUse&) = delete;
  TScratchUse& operator=(const TScratchUse&) = delete;
  TRenderScratch& Get() { return FOuterBusy ? FOwn : Shared(); }
  // True for a render started while another one runs on this thread (from a change notification).
  bool Nested() const { return FOuterBusy; }

 private:
  static TRenderScratch& Shared() {
    thread_local TRenderScratch shared;
    return shared;
  }
  static bool& Busy() {
    thread_local bool busy = false;
    return busy;
  }
  bool FOuterBusy;
  TRenderScratch FOwn;
};

}  // namespace

bool RenderTree(const TSvgNode* root, TBitmap32* bmp, int w, int h, double timeSec, TColor32 overrideColor,
                bool useOverride, float opacity, bool keepPaths) {
  if (!root || !bmp || w < 1 || h < 1) return false;
  if (w > kSvgMaxRasterSide || h > kSvgMaxRasterSide || (long long)w * h > kSvgMaxRasterPixels) return false;
  // An empty bitmap grows with every pixel 0: it needs no clearing.
  const bool cleared = bmp->Empty();
  try {
    bmp->SetSize(w, h);
  } catch (const std::exception&) {
    return false;
  }
  bmp->SetDrawMode(dmBlend);
  if (!cleared) bmp->Clear(0);
  TSvgContext ctx;
  ctx.Matrix = ViewportMatrix(*root, w, h);
  ctx.Opacity = opacity;
  ctx.Time = std::isfinite(timeSec) ? timeSec : 0;
  TScratchUse scratch;
  TRenderScratch& sc = scratch.Get();
  TRenderTarget rt{bmp, w, h, useOverride, overrideColor, &sc.Builder, &sc.Polys, &sc.Floats, &sc.MostPoints,
                   keepPaths && !scratch.Nested()};
  RenderSvgNode(rt, *root, ctx);
  return true;
}
