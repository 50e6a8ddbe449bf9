// Regions as y-x banded rectangle lists, and the region API on top of them.
#include <algorithm>
#include <cmath>

#include "WinCore.h"

namespace kxwin::detail {
namespace {

using Interval = std::pair<int, int>;

std::vector<Interval> IntervalsInBand(const std::vector<TRect>& rects, int y0, int y1) {
  std::vector<Interval> v;
  for (const TRect& r : rects)
    if (r.Top < y1 && r.Bottom > y0 && r.Left < r.Right) v.push_back({r.Left, r.Right});
  std::sort(v.begin(), v.end());
  std::vector<Interval> merged;
  for (const Interval& i : v) {
    // Touching intervals merge as well, so [0,5) and [5,8) become [0,8).
    if (!merged.empty() && i.first <= merged.back().second)
      merged.back().second = std::max(merged.back().second, i.second);
    else
      merged.push_back(i);
  }
  return merged;
}

// Any mode not listed, such as RGN_COPY, keeps a.
bool Keep(bool a, bool b, int mode) {
  switch (mode) {
    case RGN_AND: return a && b;
    case RGN_OR: return a || b;
    case RGN_XOR: return a != b;
    case RGN_DIFF: return a && !b;
    default: return a;
  }
}

bool Inside(const std::vector<Interval>& v, int x) {
  for (const Interval& i : v)
    if (x >= i.first && x < i.second) return true;
  return false;
}

// Splits x into elementary segments between all distinct endpoints. Testing only a segment's left
// end is enough because no endpoint lies inside one. With a=[0,10), b=[5,15) and RGN_DIFF, only
// [0,5) survives.
std::vector<Interval> CombineIntervals(const std::vector<Interval>& a, const std::vector<Interval>& b, int mode) {
  std::vector<int> xs;
  for (auto& i : a) { xs.push_back(i.first); xs.push_back(i.second); }
  for (auto& i : b) { xs.push_back(i.first); xs.push_back(i.second); }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::vector<Interval> out;
  for (std::size_t k = 0; k + 1 < xs.size(); ++k) {
    int x0 = xs[k], x1 = xs[k + 1];
    if (Keep(Inside(a, x0), Inside(b, x0), mode)) {
      // Adjacent kept segments are joined, so the output has no touching intervals.
      if (!out.empty() && out.back().second == x0) out.back().second = x1;
      else out.push_back({x0, x1});
    }
  }
  return out;
}

std::vector<TRect> Sweep(const std::vector<TRect>& a, const std::vector<TRect>& b, int mode) {
  std::vector<int> ys;
  for (auto* list : {&a, &b})
    for (const TRect& r : *list)
      if (!r.IsEmpty()) { ys.push_back(r.Top); ys.push_back(r.Bottom); }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<TRect> out;
  std::vector<Interval> prev;
  std::size_t prevStart = 0;
  int prevBottom = INT32_MIN;
  for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
    int y0 = ys[k], y1 = ys[k + 1];
    std::vector<Interval> iv = CombineIntervals(IntervalsInBand(a, y0, y1), IntervalsInBand(b, y0, y1), mode);
    // An empty strip ends vertical merging, so bands on either side of a gap stay separate.
    if (iv.empty()) { prev.clear(); prevBottom = INT32_MIN; continue; }
    // A strip with the same intervals that starts where the previous one ended extends that band's
    // rectangles downward. This keeps one band per run of identical rows.
    if (prevBottom == y0 && iv == prev) {
      for (std::size_t i = prevStart; i < out.size(); ++i) out[i].Bottom = y1;
    } else {
      prevStart = out.size();
      for (const Interval& i : iv) out.push_back(TRect{i.first, y0, i.second, y1});
      prev = iv;
    }
    prevBottom = y1;
  }
  return out;
}

}  // namespace

// An empty rectangle gives an empty region.
Region::Region(const TRect& r) {
  if (!r.IsEmpty()) FRects.push_back(r);
}

// An OR against an empty list puts overlapping or unordered input into banded form.
Region Region::FromRects(const std::vector<TRect>& rects) {
  Region g;
  g.FRects = Sweep(rects, {}, RGN_OR);
  return g;
}

TRect Region::Box() const {
  // An empty region has a default TRect as its box.
  if (FRects.empty()) return TRect{};
  TRect b = FRects.front();
  for (const TRect& r : FRects) {
    b.Left = std::min(b.Left, r.Left);
    b.Top = std::min(b.Top, r.Top);
    b.Right = std::max(b.Right, r.Right);
    b.Bottom = std::max(b.Bottom, r.Bottom);
  }
  return b;
}

bool Region::Contains(int x, int y) const {
  for (const TRect& r : FRects) {
    // Relies on the bands being sorted by top to stop early.
    if (r.Top > y) break;
    if (r.Contains(x, y)) return true;
  }
  return false;
}

bool Region::Intersects(const TRect& q) const {
  TRect t;
  for (const TRect& r : FRects)
    if (IntersectRect(t, r, q)) return true;
  return false;
}

void Region::Offset(int dx, int dy) {
  for (TRect& r : FRects) OffsetRect(r, dx, dy);
}

Region Region::Combine(const Region& a, const Region& b, int mode) {
  Region g;
  // RGN_COPY returns a unchanged.
  if (mode == RGN_COPY) return a;
  g.FRects = Sweep(a.FRects, b.FRects, mode);
  return g;
}

// Rounded rectangle by the classic midpoint rule: the right and bottom edges are excluded one
// pixel further in than for a rectangle region.
Region RoundRectRegion(int left, int top, int right, int bottom, int ew, int eh) {
  // Input corners are put in order first.
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  right--;
  bottom--;
  ew = std::min(right - left, std::abs(ew));
  eh = std::min(bottom - top, std::abs(eh));
  // Ellipse sizes are clamped to the rectangle. If either is under 2, the result is a plain
  // rectangle with the shrunken right and bottom.
  if (ew < 2 || eh < 2) return Region(TRect{left, top, right, bottom});
  std::vector<TRect> rects;
  // asq and bsq are the squared half-sizes. xd and yd track the midpoint error's derivatives.
  long long asq = (long long)ew * ew / 4, bsq = (long long)eh * eh / 4;
  long long xd = 0, yd = asq * eh;
  long long err = bsq - asq * (eh / 2) + asq / 4;
  TRect r{left + ew / 2, 0, right - ew / 2, 0};
  // Emits one row at the current top and the mirrored row at the bottom, moving both edges inward.
  auto addRows = [&]() {
    rects.push_back(TRect{r.Left, top, r.Right, top + 1});
    top++;
    --bottom;
    rects.push_back(TRect{r.Left, bottom, r.Right, bottom + 1});
  };
  // First phase, where the curve is flatter than 45 degrees: the span widens each step and a row
  // is emitted only when the error turns positive.
  while (xd < yd) {
    if (err > 0) {
      addRows();
      yd -= 2 * asq;
      err -= yd;
    }
    r.Left--;
    r.Right++;
    xd += 2 * bsq;
    err += xd + bsq;
  }
  err += (3 * (asq - bsq) - (xd + yd)) / 2;
  // Second phase: one row per step, widening when the error is negative.
  while (yd >= 0) {
    addRows();
    if (err < 0) {
      r.Left--;
      r.Right++;
      xd += 2 * bsq;
      err += xd;
    }
    yd -= 2 * asq;
    err += asq - yd;
  }
  // The rows left between the two curved halves form one full-width block.
  if (top < bottom) rects.push_back(TRect{r.Left, top, r.Right, bottom});
  return Region::FromRects(rects);
}

}  // namespace kxwin::detail

using namespace kxwin::detail;

namespace {
HRGN NewRegion(Region r) {
  auto o = std::make_shared<GdiObject>();
  o->Kind = GdiKind::Region;
  o->Rgn = std::move(r);
  std::uintptr_t h = NewHandle();
  S().Gdi[h] = o;
  return HandleOf<HRGN>(h);
}
GdiObject* Rgn(HRGN h) {
  auto o = Obj(h);
  return (o && o->Kind == GdiKind::Region) ? o.get() : nullptr;
}
}  // namespace

HRGN CreateRectRgn(int l, int t, int r, int b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return NewRegion(Region(TRect{l, t, r, b}));
}
HRGN CreateRectRgnIndirect(const RECT* r) { return r ? CreateRectRgn(r->Left, r->Top, r->Right, r->Bottom) : nullptr; }
HRGN CreateRoundRectRgn(int l, int t, int r, int b, int ew, int eh) { return NewRegion(RoundRectRegion(l, t, r, b, ew, eh)); }
// An ellipse is a round rectangle whose corner sizes equal the full width and height.
HRGN CreateEllipticRgn(int l, int t, int r, int b) { return NewRegion(RoundRectRegion(l, t, r, b, r - l, b - t)); }
HRGN CreateEllipticRgnIndirect(const RECT* r) { return r ? CreateEllipticRgn(r->Left, r->Top, r->Right, r->Bottom) : nullptr; }

// Fewer than 3 points gives an empty region handle. Each scanline is sampled at y + 0.5. Each
// non-horizontal edge crossing it adds an x and a direction of +1 or -1, and the half-open edge
// test counts a shared vertex once. WINDING fills where the running sum is nonzero. Any other mode
// fills between alternate crossings. Span ends are rounded to whole pixels.
HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode) {
  if (!pts || count < 3) return NewRegion(Region());
  int minY = pts[0].Y, maxY = pts[0].Y;
  for (int i = 0; i < count; ++i) { minY = std::min(minY, pts[i].Y); maxY = std::max(maxY, pts[i].Y); }
  std::vector<TRect> rects;
  for (int y = minY; y < maxY; ++y) {
    double cy = y + 0.5;
    std::vector<std::pair<double, int>> xs;
    for (int i = 0; i < count; ++i) {
      POINT a = pts[i], b = pts[(i + 1) % count];
      if (a.Y == b.Y) continue;
      bool up = b.Y < a.Y;
      double y0 = std::min(a.Y, b.Y), y1 = std::max(a.Y, b.Y);
      if (cy < y0 || cy >= y1) continue;
      double x = a.X + (cy - a.Y) * double(b.X - a.X) / double(b.Y - a.Y);
      xs.push_back({x, up ? -1 : 1});
    }
    std::sort(xs.begin(), xs.end());
    int wind = 0;
    for (std::size_t k = 0; k + 1 < xs.size(); ++k) {
      wind += xs[k].second;
      bool in = fillMode == WINDING ? wind != 0 : (k % 2) == 0;
      if (!in) continue;
      int x0 = int(std::lround(xs[k].first)), x1 = int(std::lround(xs[k + 1].first));
      if (x1 > x0) rects.push_back(TRect{x0, y, x1, y + 1});
    }
  }
  return NewRegion(Region::FromRects(rects));
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  GdiObject* d = Rgn(dst);
  GdiObject* ra = Rgn(a);
  // Modes outside RGN_AND..RGN_COPY fail, and b is checked only when the mode uses it.
  if (!d || !ra || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  if (mode == RGN_COPY) {
    d->Rgn = ra->Rgn;
    return d->Rgn.Kind();
  }
  GdiObject* rb = Rgn(b);
  if (!rb) return ERROR;
  d->Rgn = Region::Combine(ra->Rgn, rb->Rgn, mode);
  return d->Rgn.Kind();
}

int OffsetRgn(HRGN h, int dx, int dy) {
  GdiObject* r = Rgn(h);
  if (!r) return ERROR;
  r->Rgn.Offset(dx, dy);
  return r->Rgn.Kind();
}

BOOL PtInRegion(HRGN h, int x, int y) {
  GdiObject* r = Rgn(h);
  return r && r->Rgn.Contains(x, y);
}

BOOL RectInRegion(HRGN h, const RECT* rc) {
  GdiObject* r = Rgn(h);
  return r && rc && r->Rgn.Intersects(*rc);
}

int GetRgnBox(HRGN h, RECT* box) {
  GdiObject* r = Rgn(h);
  if (!r || !box) return ERROR;
  *box = r->Rgn.Box();
  return r->Rgn.Kind();
}

BOOL EqualRgn(HRGN a, HRGN b) {
  GdiObject* ra = Rgn(a);
  GdiObject* rb = Rgn(b);
  if (!ra || !rb) return ERROR;
  return ra->Rgn == rb->Rgn;
}

BOOL SetRectRgn(HRGN h, int l, int t, int r, int b) {
  GdiObject* g = Rgn(h);
  if (!g) return FALSE;
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  g->Rgn = Region(TRect{l, t, r, b});
  return TRUE;
}

std::vector<RECT> GetRegionRects(HRGN h) {
  GdiObject* r = Rgn(h);
  // An invalid handle gives an empty list.
  return r ? r->Rgn.Rects() : std::vector<RECT>{};
}
