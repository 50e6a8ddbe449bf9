// Device contexts and GDI objects on 32-bit surfaces: clipping, origins, brushes, pens, fonts,
// bitmaps, blits, alpha blending and the simple drawing calls.
#include <algorithm>
#include <cstring>

#include "WinCore.h"

using namespace kxwin::detail;

namespace kxwin::detail {

// Only the red, green and blue bytes of the COLORREF are used, and alpha is always set to 255, so
// every color that passes through here paints fully opaque.
TColor32 ColorRefTo32(COLORREF c) { return Color32(GetRValue(c), GetGValue(c), GetBValue(c), 255); }

// Looks the handle up in the shared object table and gives null for an unknown or already erased
// handle, so every caller must check the result. The returned shared_ptr keeps the object alive
// for the rest of the call even if its table entry is erased meanwhile.
std::shared_ptr<GdiObject> Obj(HGDIOBJ h) {
  auto& m = S().Gdi;
  auto it = m.find(Key(h));
  return it == m.end() ? nullptr : it->second;
}

// Same lookup as Obj but in the DC table: null for a handle that was never issued or has been
// released or deleted.
std::shared_ptr<DeviceContext> Dc(HDC h) {
  auto& m = S().DCs;
  auto it = m.find(Key(h));
  return it == m.end() ? nullptr : it->second;
}

namespace {

// The table entry is the object's owning reference: the object lives until DeleteObject or the
// last Unselect erases that entry.
HGDIOBJ MakeObject(std::shared_ptr<GdiObject> o) {
  std::uintptr_t h = NewHandle();
  S().Gdi[h] = std::move(o);
  return HandleOf<HGDIOBJ>(h);
}

// Index used for the 1×1 bitmap a fresh memory DC holds; because GetStockObject passes any index
// straight to Stock, that bitmap can also be fetched through GetStockObject with this index.
constexpr int kStockBitmap = 1000;

// Creates each stock object on first request and caches its handle by index, so later calls with
// the same index give the same handle. The Stock flag turns DeleteObject into a no-op for these
// objects. An unknown index gives null and caches nothing.
HGDIOBJ Stock(int index) {
  State& s = S();
  auto it = s.Stock.find(index);
  if (it != s.Stock.end()) return it->second;
  auto o = std::make_shared<GdiObject>();
  o->Stock = true;
  switch (index) {
    case WHITE_BRUSH: o->Kind = GdiKind::Brush; o->Color = RGB(255, 255, 255); break;
    case LTGRAY_BRUSH: o->Kind = GdiKind::Brush; o->Color = RGB(192, 192, 192); break;
    case GRAY_BRUSH: o->Kind = GdiKind::Brush; o->Color = RGB(128, 128, 128); break;
    case DKGRAY_BRUSH: o->Kind = GdiKind::Brush; o->Color = RGB(64, 64, 64); break;
    case BLACK_BRUSH: o->Kind = GdiKind::Brush; o->Color = 0; break;
    case NULL_BRUSH: o->Kind = GdiKind::Brush; o->Style = BS_NULL; break;
    case WHITE_PEN: o->Kind = GdiKind::Pen; o->Color = RGB(255, 255, 255); break;
    case BLACK_PEN: o->Kind = GdiKind::Pen; o->Color = 0; break;
    case NULL_PEN: o->Kind = GdiKind::Pen; o->Style = PS_NULL; break;
    // DcColor makes drawing take the color from the DC's DcBrushColor or DcPenColor at paint time
    // instead of the object's own Color, so SetDCBrushColor and SetDCPenColor retint these two
    // objects per DC.
    case DC_BRUSH: o->Kind = GdiKind::Brush; o->DcColor = true; break;
    case DC_PEN: o->Kind = GdiKind::Pen; o->DcColor = true; break;
    case DEFAULT_GUI_FONT: case SYSTEM_FONT: case ANSI_VAR_FONT:
      o->Kind = GdiKind::Font;
      o->Font.lfHeight = -12;
      o->Font.lfWeight = index == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
      // At most LF_FACESIZE - 1 bytes are copied, so the last byte of the face name is never
      // written by this call.
      std::strncpy(o->Font.lfFaceName, "DejaVu Sans", LF_FACESIZE - 1);
      break;
    case kStockBitmap:
      o->Kind = GdiKind::Bitmap;
      // Opaque black 1×1 bitmap held by a new memory DC until SelectObject puts a real bitmap in
      // its place.
      o->Bitmap = std::make_shared<TBitmap32>(1, 1);
      o->Bitmap->Clear(0xFF000000u);
      break;
    default: return nullptr;
  }
  HGDIOBJ h = MakeObject(o);
  s.Stock[index] = h;
  return h;
}

// Resets the state, selects the stock white brush, black pen and GUI font, plus the stock bitmap
// for memory DCs, and counts each selection. ReleaseState later drops exactly these counts. A slot
// holding a handle that Obj does not find is skipped.
void InitState(DcState& st, bool memory) {
  st = DcState{};
  st.Brush = Stock(WHITE_BRUSH);
  st.Pen = Stock(BLACK_PEN);
  st.Font = Stock(DEFAULT_GUI_FONT);
  if (memory) st.BitmapObj = Stock(kStockBitmap);
  for (HGDIOBJ h : {st.Brush, st.Pen, st.Font, st.BitmapObj})
    if (auto o = Obj(h)) o->SelectCount++;
}

// Drops one selection count without going below zero. An object that DeleteObject marked pending
// while it was selected is erased when its count reaches zero here, so its handle becomes invalid
// at that point.
void Unselect(HGDIOBJ h) {
  auto o = Obj(h);
  if (!o) return;
  if (o->SelectCount > 0) o->SelectCount--;
  if (o->SelectCount == 0 && o->DeletePending) S().Gdi.erase(Key(h));
}

// Drops the selection counts of all four slots; used whenever a current or saved state stops being
// live.
void ReleaseState(DcState& st) {
  for (HGDIOBJ h : {st.Brush, st.Pen, st.Font, st.BitmapObj}) Unselect(h);
}

// Counterpart of ReleaseState for a state copied by SaveDC, so each live copy holds its own count
// on every selected object.
void RetainState(DcState& st) {
  for (HGDIOBJ h : {st.Brush, st.Pen, st.Font, st.BitmapObj})
    if (auto o = Obj(h)) o->SelectCount++;
}

HDC AddDc(std::shared_ptr<DeviceContext> d) {
  std::uintptr_t h = NewHandle();
  S().DCs[h] = std::move(d);
  return HandleOf<HDC>(h);
}

// What a DC resolves to right now.
struct Ctx {
  // Surface drawn on: the window's Surface for window DCs, the selected bitmap or external target
  // for memory DCs, and a desktop snapshot for screen DCs.
  TBitmap32* Bmp = nullptr;
  TPoint Org{};   // device position of logical (0, 0)
  TPoint Base{};  // device position of the DC origin (without viewport/window origins)
  Region Clip;    // device coordinates
  // Set only for window DCs; Changed uses it to Touch the window after drawing.
  Window* Win = nullptr;
  // Raw pointer to the DC, valid only while the DC is still in the table; a Ctx is built fresh by
  // Resolve for each call and must not be kept.
  DeviceContext* D = nullptr;
};

// Rebuilds the context on every call, so origin, clip and bitmap changes apply at the next drawing
// call. Fails for an unknown DC, a destroyed window or a memory DC with no bitmap. The effective
// clip is the visible area intersected with the creation region and then the DC clip. Example:
// client at (4, 20), viewport origin (10, 0), window origin (3, 5) give Org = (4 + 10 - 3, 20 + 0
// - 5) = (11, 15).
bool Resolve(HDC hdc, Ctx& c) {
  auto d = Dc(hdc);
  if (!d) return false;
  c.D = d.get();
  TRect bounds;
  Region visible;
  switch (d->Kind) {
    case DcKind::Window: {
      Window* w = WinRaw(d->Hwnd);
      if (!w) return false;
      c.Win = w;
      c.Bmp = &w->Surface;
      bounds = c.Bmp->BoundsRect();
      // A whole-window DC addresses the entire surface from its corner; a client DC starts at the
      // client's top-left and is clipped to the client rectangle within the surface.
      if (d->WholeWindow) {
        c.Base = TPoint{0, 0};
        visible = Region(bounds);
      } else {
        c.Base = TPoint{w->Client.Left, w->Client.Top};
        TRect cr = w->Client;
        IntersectRect(cr, cr, bounds);
        visible = Region(cr);
      }
      break;
    }
    case DcKind::Memory: {
      if (d->ExternalTarget) {
        c.Bmp = d->ExternalTarget;
      } else {
        auto o = Obj(d->S.BitmapObj);
        c.Bmp = o ? o->Target() : nullptr;
      }
      if (!c.Bmp) return false;
      bounds = c.Bmp->BoundsRect();
      visible = Region(bounds);
      break;
    }
    case DcKind::Screen: {
      if (!d->ScreenSnapshot) d->ScreenSnapshot = std::make_shared<TBitmap32>();
      TRect vs = VirtualScreenRect();
      kxwin::ComposeDesktop(*d->ScreenSnapshot, vs);
      c.Bmp = d->ScreenSnapshot.get();
      // Screen coordinates map to snapshot pixels by subtracting the virtual screen's top-left:
      // with the virtual screen starting at (-1920, 0), screen x -1920 lands on snapshot column 0.
      c.Base = TPoint{-vs.Left, -vs.Top};
      visible = Region(c.Bmp->BoundsRect());
      break;
    }
  }
  // Base is the region given when the DC was created, in surface coordinates; the empty region
  // passed for a paint-locked window leaves nothing visible.
  if (d->HasBase) visible = visible.Intersect(d->Base);
  if (d->S.HasClip) visible = visible.Intersect(d->S.Clip);
  c.Clip = visible;
  // Logical (0, 0) sits at Base moved by the viewport origin and back by the window origin; only
  // offsets apply, with no scaling.
  c.Org = TPoint{c.Base.X + d->S.ViewportOrg.X - d->S.WindowOrg.X, c.Base.Y + d->S.ViewportOrg.Y - d->S.WindowOrg.Y};
  return true;
}

// Must run after every write to the surface: window DCs Touch their window, memory DCs notify
// their bitmap, and screen DCs notify nothing.
void Changed(Ctx& c) {
  if (c.Win) Touch(*c.Win);
  else if (c.D && c.D->Kind == DcKind::Memory && c.Bmp) c.Bmp->Changed();
}

// Logical to device is a plain offset by Org; right and bottom edges stay exclusive.
TRect ToDevice(const Ctx& c, TRect r) {
  OffsetRect(r, c.Org.X, c.Org.Y);
  return r;
}

// Calls f with a writable reference for every pixel of deviceRect that lies inside both the bitmap
// bounds and a clip rectangle, clip rectangle by clip rectangle and row by row. An empty clip or a
// rectangle off the bitmap visits nothing.
template <class F>
void ForEach(Ctx& c, const TRect& deviceRect, F f) {
  if (!c.Bmp) return;
  TRect area;
  if (!IntersectRect(area, deviceRect, c.Bmp->BoundsRect())) return;
  for (const TRect& cr : c.Clip.Rects()) {
    TRect q;
    if (!IntersectRect(q, cr, area)) continue;
    for (int y = q.Top; y < q.Bottom; ++y) {
      TColor32* row = c.Bmp->ScanLine(y);
      for (int x = q.Left; x < q.Right; ++x) f(x, y, row[x]);
    }
  }
}

struct BrushPaint {
  // Null means the brush paints nothing; it stays true for unknown handles, non-brush objects and
  // BS_NULL brushes.
  bool Null = true;
  TColor32 Color = 0;
  std::shared_ptr<TBitmap32> Pattern;
  // Tiles the pattern with a wrap that also works for negative coordinates: with width 8, x = -3
  // gives ((-3 % 8) + 8) % 8 = 5.
  TColor32 At(int x, int y) const {
    if (!Pattern || Pattern->Empty()) return Color;
    int w = Pattern->Width(), h = Pattern->Height();
    return Pattern->Pixel(((x % w) + w) % w, ((y % h) + h) % h);
  }
};

// Handle values 1 to 31 follow the COLOR_x + 1 convention and paint the system color: handle 6
// paints GetSysColor(5). Other handles must be brush objects. With a null d, a DC-color brush
// falls back to the object's own Color.
BrushPaint BrushOf(HBRUSH b, const DeviceContext* d) {
  BrushPaint p;
  std::uintptr_t v = Key(b);
  if (v >= 1 && v <= 31) {
    p.Null = false;
    p.Color = ColorRefTo32(GetSysColor(int(v - 1)));
    return p;
  }
  auto o = Obj(b);
  if (!o || o->Kind != GdiKind::Brush || o->Style == BS_NULL) return p;
  p.Null = false;
  p.Color = ColorRefTo32(o->DcColor && d ? d->S.DcBrushColor : o->Color);
  p.Pattern = o->Pattern;
  return p;
}

// The pattern is anchored at the DC's Base rather than Org, so moving the viewport or window
// origin does not shift the tiling.
void FillDevice(Ctx& c, const TRect& dev, const BrushPaint& b) {
  if (b.Null) return;
  TPoint org = c.Base;
  ForEach(c, dev, [&](int x, int y, TColor32& px) { px = b.At(x - org.X, y - org.Y); });
}

// False for a missing, non-pen or PS_NULL pen, which makes callers skip the outline; the reported
// width is at least 1.
bool PenColor(Ctx& c, TColor32& color, int& width) {
  auto o = Obj(c.D->S.Pen);
  if (!o || o->Kind != GdiKind::Pen || o->Style == PS_NULL) return false;
  color = ColorRefTo32(o->DcColor ? c.D->S.DcPenColor : o->Color);
  width = std::max(1, o->Width);
  return true;
}

// Paints a width × width square around the point: width 1 is a single pixel; width 4 gives h = 2
// and covers x - 2 to x + 1, so even widths reach one pixel further left and up.
void PlotPen(Ctx& c, int x, int y, TColor32 color, int width) {
  int h = width / 2;
  ForEach(c, TRect{x - h, y - h, x - h + width, y - h + width}, [&](int, int, TColor32& px) { px = color; });
}

}  // namespace

// Resolves without a DC, so a DC-color brush reports its object's Color; ok is false for a brush
// that paints nothing. Only the low 24 bits are returned.
COLORREF BrushColor(HBRUSH b, bool* ok) {
  BrushPaint p = BrushOf(b, nullptr);
  if (ok) *ok = !p.Null;
  return WinColor(p.Color) & 0xFFFFFF;
}

// A non-null clip becomes the DC's Base region in surface coordinates and is intersected with the
// visible area by Resolve; null adds no restriction.
HDC NewWindowDc(HWND hwnd, bool whole, const Region* clip) {
  auto d = std::make_shared<DeviceContext>();
  d->Kind = DcKind::Window;
  d->Hwnd = hwnd;
  d->WholeWindow = whole;
  if (clip) {
    d->HasBase = true;
    d->Base = *clip;
  }
  InitState(d->S, false);
  return AddDc(d);
}

// Releases the selection counts of the current and every saved state so pending deletions can
// complete, touches a still-existing window, then removes the handle; afterwards Dc finds nothing
// for it.
void ReleaseDcInternal(HDC dc) {
  auto d = Dc(dc);
  if (!d) return;
  ReleaseState(d->S);
  for (DcState& st : d->Saved) ReleaseState(st);
  if (d->Kind == DcKind::Window)
    if (Window* w = WinRaw(d->Hwnd)) Touch(*w);
  S().DCs.erase(Key(dc));
}

}  // namespace kxwin::detail

// ---------------------------------------------------------------------------------------------
// DCs
// ---------------------------------------------------------------------------------------------
HDC GetDC(HWND hwnd) {
  // Null or the desktop handle gives a new screen DC on each call, and each one has to be
  // released.
  if (!hwnd || hwnd == DesktopHwnd()) {
    auto d = std::make_shared<DeviceContext>();
    d->Kind = DcKind::Screen;
    InitState(d->S, false);
    return AddDc(d);
  }
  Window* w = WinRaw(hwnd);
  if (!w) return nullptr;
  // A paint-locked window gets an empty Base region, so drawing through this DC reaches no pixels.
  if (PaintLocked(*w)) {
    Region nothing;  // a locked window shows nothing drawn on it until it is unlocked
    return NewWindowDc(hwnd, false, &nothing);
  }
  return NewWindowDc(hwnd, false, nullptr);
}

HDC GetWindowDC(HWND hwnd) {
  if (!hwnd || hwnd == DesktopHwnd()) return GetDC(nullptr);
  if (!Win(hwnd)) return nullptr;
  return NewWindowDc(hwnd, true, nullptr);
}

// DCX_LOCKWINDOWUPDATE lets the caller draw on a locked window. The region is moved from screen to
// surface coordinates: a window at screen (100, 50) turns a region point (110, 60) into (10, 10).
// DCX_INTERSECTRGN keeps only the region and DCX_EXCLUDERGN keeps everything else; an unknown or
// non-region handle adds no restriction.
HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags) {
  if (!hwnd || hwnd == DesktopHwnd()) return GetDC(nullptr);
  Window* w = WinRaw(hwnd);
  if (!w) return nullptr;
  bool whole = (flags & DCX_WINDOW) != 0;
  if (PaintLocked(*w) && !(flags & DCX_LOCKWINDOWUPDATE)) {
    Region nothing;
    return NewWindowDc(hwnd, whole, &nothing);
  }
  auto o = Obj(clip);
  if (o && o->Kind == GdiKind::Region && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
    Region r = o->Rgn;
    TPoint origin = WindowOriginScreen(*w);
    r.Offset(-origin.X, -origin.Y);  // screen -> surface coordinates
    Region all(w->Surface.BoundsRect());
    Region base = (flags & DCX_INTERSECTRGN) ? all.Intersect(r) : all.Subtract(r);
    return NewWindowDc(hwnd, whole, &base);
  }
  return NewWindowDc(hwnd, whole, nullptr);
}

// Memory DCs are refused here and must go through DeleteDC; the window argument is not used.
int ReleaseDC(HWND, HDC dc) {
  auto d = Dc(dc);
  if (!d || d->Kind == DcKind::Memory) return 0;
  ReleaseDcInternal(dc);
  return 1;
}

// Memory DCs, and window DCs whose window no longer exists, give null.
HWND WindowFromDC(HDC dc) {
  auto d = Dc(dc);
  if (!d) return nullptr;
  if (d->Kind == DcKind::Screen) return DesktopHwnd();
  return d->Kind == DcKind::Window && IsWindow(d->Hwnd) ? d->Hwnd : nullptr;
}

// The argument is not used; the new DC starts with the stock 1×1 bitmap selected.
HDC CreateCompatibleDC(HDC) {
  auto d = std::make_shared<DeviceContext>();
  d->Kind = DcKind::Memory;
  InitState(d->S, true);
  return AddDc(d);
}

// Draws directly into the caller's bitmap, which the DC does not own and which must outlive it;
// SelectObject refuses bitmaps for such a DC.
HDC CreateBitmap32DC(TBitmap32* target) {
  if (!target) return nullptr;
  auto d = std::make_shared<DeviceContext>();
  d->Kind = DcKind::Memory;
  d->ExternalTarget = target;
  InitState(d->S, false);
  return AddDc(d);
}

// Accepts DCs of every kind, including window and screen DCs.
BOOL DeleteDC(HDC dc) {
  auto d = Dc(dc);
  if (!d) return FALSE;
  ReleaseDcInternal(dc);
  return TRUE;
}

// Pushes a copy of the state and counts its selections again, so each selected object is held once
// per live copy; returns the new depth, 1 after the first save.
int SaveDC(HDC dc) {
  auto d = Dc(dc);
  if (!d) return 0;
  d->Saved.push_back(d->S);
  RetainState(d->Saved.back());
  return int(d->Saved.size());
}

// A negative value counts back from the top: with depth 3, -1 gives level 3 and -2 gives level 2.
// Levels above the target are released and discarded; the target's own counts move into the
// current state after the current state's counts are released.
BOOL RestoreDC(HDC dc, int saved) {
  auto d = Dc(dc);
  if (!d) return FALSE;
  int depth = int(d->Saved.size());
  int level = saved < 0 ? depth + saved + 1 : saved;
  if (level < 1 || level > depth) return FALSE;
  while (int(d->Saved.size()) > level) {
    ReleaseState(d->Saved.back());
    d->Saved.pop_back();
  }
  ReleaseState(d->S);
  d->S = d->Saved.back();  // the saved state's selections move over
  d->Saved.pop_back();
  return TRUE;
}

namespace {
// The viewport and window origins of a DC: `org` names which one.
BOOL MoveDcOrigin(HDC dc, TPoint DcState::*org, TPoint to, bool relative, POINT* old) {
  auto d = Dc(dc);
  if (!d) return FALSE;
  TPoint& o = d->S.*org;
  if (old) *old = o;
  // Reports the old value before changing it; relative mode adds: (5, 5) offset by (2, -3) becomes
  // (7, 2).
  o = relative ? TPoint{o.X + to.X, o.Y + to.Y} : to;
  return TRUE;
}
BOOL GetDcOrigin(HDC dc, TPoint DcState::*org, POINT* out) {
  auto d = Dc(dc);
  // Fails when no output pointer is given.
  if (!d || !out) return FALSE;
  *out = d->S.*org;
  return TRUE;
}
}  // namespace

// Origins only take effect through Resolve; a clip already set is stored in device coordinates and
// does not move when an origin changes later.
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) {
  return MoveDcOrigin(dc, &DcState::ViewportOrg, TPoint{x, y}, false, old);
}
BOOL GetViewportOrgEx(HDC dc, POINT* org) { return GetDcOrigin(dc, &DcState::ViewportOrg, org); }
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old) {
  return MoveDcOrigin(dc, &DcState::ViewportOrg, TPoint{dx, dy}, true, old);
}
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old) {
  return MoveDcOrigin(dc, &DcState::WindowOrg, TPoint{x, y}, false, old);
}
BOOL GetWindowOrgEx(HDC dc, POINT* org) { return GetDcOrigin(dc, &DcState::WindowOrg, org); }

// ---------------------------------------------------------------------------------------------
// Clipping
// ---------------------------------------------------------------------------------------------
namespace {
// Without an explicit clip, a rectangle reaching 1,000,000 pixels in each direction serves as the
// unclipped area, so RGN_DIFF can cut a hole out of it.
Region CurrentClipOrAll(Ctx& c) {
  if (c.D->S.HasClip) return c.D->S.Clip;
  return Region(TRect{-1000000, -1000000, 1000000, 1000000});
}
// Reports the kind of the effective clip, which includes the visible area and Base region, not
// just the DC clip.
int ClipKind(HDC dc) {
  Ctx c;
  if (!Resolve(dc, c)) return ERROR;
  return c.Clip.Kind();
}
// The clip combined with a rectangle in logical coordinates (RGN_AND keeps, RGN_DIFF cuts out).
int CombineClipRect(HDC dc, const TRect& r, int mode) {
  Ctx c;
  if (!Resolve(dc, c)) return ERROR;
  // The rectangle is converted with the current Org, fixing the clip in device coordinates.
  c.D->S.Clip = Region::Combine(CurrentClipOrAll(c), Region(ToDevice(c, r)), mode);
  c.D->S.HasClip = true;
  return ClipKind(dc);
}
}  // namespace

int IntersectClipRect(HDC dc, int l, int t, int r, int b) { return CombineClipRect(dc, TRect{l, t, r, b}, RGN_AND); }
int ExcludeClipRect(HDC dc, int l, int t, int r, int b) { return CombineClipRect(dc, TRect{l, t, r, b}, RGN_DIFF); }

// A missing or non-region handle removes the clip with RGN_COPY and fails with every other mode.
// The region is copied, so later changes to the HRGN do not affect the DC. Example: with Base (4,
// 20), region rect (0, 0, 10, 10) clips device pixels (4, 20, 14, 30) whatever the viewport
// origin.
int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode) {
  Ctx c;
  if (!Resolve(dc, c)) return ERROR;
  auto o = Obj(rgn);
  if (!o || o->Kind != GdiKind::Region) {
    if (mode == RGN_COPY) {
      c.D->S.HasClip = false;
      c.D->S.Clip = Region();
      return ClipKind(dc);
    }
    return ERROR;
  }
  // Region coordinates are device units relative to the DC origin (not moved by the viewport).
  Region r = o->Rgn;
  r.Offset(c.Base.X, c.Base.Y);
  if (mode == RGN_COPY) c.D->S.Clip = r;
  else c.D->S.Clip = Region::Combine(CurrentClipOrAll(c), r, mode);
  c.D->S.HasClip = true;
  return ClipKind(dc);
}

int SelectClipRgn(HDC dc, HRGN rgn) { return ExtSelectClipRgn(dc, rgn, RGN_COPY); }

// Gives the bounding box of the effective clip, moved back into logical coordinates by subtracting
// Org.
int GetClipBox(HDC dc, RECT* rect) {
  Ctx c;
  if (!Resolve(dc, c) || !rect) return ERROR;
  TRect b = c.Clip.Box();
  OffsetRect(b, -c.Org.X, -c.Org.Y);
  *rect = b;
  return c.Clip.Kind();
}

// Gives 0 and leaves the region untouched when no explicit clip is set, 1 after copying the clip
// back into coordinates relative to the DC origin, and -1 on any error.
int GetClipRgn(HDC dc, HRGN rgn) {
  auto d = Dc(dc);
  auto o = Obj(rgn);
  if (!d || !o || o->Kind != GdiKind::Region) return -1;
  if (!d->S.HasClip) return 0;
  Ctx c;
  if (!Resolve(dc, c)) return -1;
  o->Rgn = d->S.Clip;
  o->Rgn.Offset(-c.Base.X, -c.Base.Y);
  return 1;
}

// Tests the point against the effective clip only, after converting it with the current Org.
BOOL PtVisible(HDC dc, int x, int y) {
  Ctx c;
  if (!Resolve(dc, c)) return FALSE;
  return c.Clip.Contains(x + c.Org.X, y + c.Org.Y);
}
BOOL RectVisible(HDC dc, const RECT* r) {
  Ctx c;
  if (!r || !Resolve(dc, c)) return FALSE;
  return c.Clip.Intersects(ToDevice(c, *r));
}

// ---------------------------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------------------------
HBRUSH CreateSolidBrush(COLORREF color) {
  auto o = std::make_shared<GdiObject>();
  o->Kind = GdiKind::Brush;
  o->Color = color & 0xFFFFFF;
  return static_cast<HBRUSH>(MakeObject(o));
}
// BS_NULL gives the shared stock null brush and BS_PATTERN reads lbHatch as a bitmap handle; every
// other style becomes a solid brush in lbColor.
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  if (lb->lbStyle == BS_NULL) return static_cast<HBRUSH>(Stock(NULL_BRUSH));
  if (lb->lbStyle == BS_PATTERN) return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
  return CreateSolidBrush(lb->lbColor);
}
// Copies the bitmap's pixels, so later changes to the bitmap or its deletion do not affect the
// brush; an unknown or empty bitmap gives null.
HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  TBitmap32* b = BitmapTarget(bitmap);
  if (!b || b->Empty()) return nullptr;
  auto o = std::make_shared<GdiObject>();
  o->Kind = GdiKind::Brush;
  o->Style = BS_PATTERN;
  o->Pattern = std::make_shared<TBitmap32>();
  o->Pattern->Assign(*b);
  return static_cast<HBRUSH>(MakeObject(o));
}
// Widths below 1 become 1; the style is stored as given, and drawing only treats PS_NULL
// specially.
HPEN CreatePen(int style, int width, COLORREF color) {
  auto o = std::make_shared<GdiObject>();
  o->Kind = GdiKind::Pen;
  o->Style = style;
  o->Width = std::max(1, width);
  o->Color = color & 0xFFFFFF;
  return static_cast<HPEN>(MakeObject(o));
}
HFONT CreateFontIndirect(const LOGFONT* lf) {
  if (!lf) return nullptr;
  auto o = std::make_shared<GdiObject>();
  o->Kind = GdiKind::Font;
  o->Font = *lf;
  // The last face-name byte is forced to zero so the stored name is always terminated.
  o->Font.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(MakeObject(o));
}
HFONT CreateFont(int height, int width, int esc, int orient, int weight, DWORD italic, DWORD underline, DWORD strike,
                 DWORD charSet, DWORD outPrec, DWORD clipPrec, DWORD quality, DWORD pitch, LPCSTR face) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = esc;
  lf.lfOrientation = orient;
  lf.lfWeight = weight;
  lf.lfItalic = BYTE(italic != 0);
  lf.lfUnderline = BYTE(underline != 0);
  lf.lfStrikeOut = BYTE(strike != 0);
  lf.lfCharSet = BYTE(charSet);
  lf.lfOutPrecision = BYTE(outPrec);
  lf.lfClipPrecision = BYTE(clipPrec);
  lf.lfQuality = BYTE(quality);
  lf.lfPitchAndFamily = BYTE(pitch);
  // Longer face names are cut to LF_FACESIZE - 1 bytes.
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}
// The pointer refers into the font object and is valid only while that object remains in the
// table.
const LOGFONT* FontInfo(HFONT font) {
  auto o = Obj(font);
  return (o && o->Kind == GdiKind::Font) ? &o->Font : nullptr;
}
HGDIOBJ GetStockObject(int index) { return Stock(index); }

// Counts the new object before unselecting the old one; if the old one was pending deletion, the
// handle returned is already invalid. Bitmaps only go into memory DCs that have no external
// target. Regions set the clip, and the clip kind is returned in place of a handle. Selecting the
// current object again changes no counts.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) {
  auto d = Dc(dc);
  auto o = Obj(obj);
  if (!d || !o) return nullptr;
  HGDIOBJ* slot = nullptr;
  switch (o->Kind) {
    case GdiKind::Brush: slot = &d->S.Brush; break;
    case GdiKind::Pen: slot = &d->S.Pen; break;
    case GdiKind::Font: slot = &d->S.Font; break;
    case GdiKind::Bitmap:
      if (d->Kind != DcKind::Memory || d->ExternalTarget) return nullptr;
      slot = &d->S.BitmapObj;
      break;
    case GdiKind::Region: {
      int k = SelectClipRgn(dc, static_cast<HRGN>(obj));
      return reinterpret_cast<HGDIOBJ>(std::uintptr_t(k));
    }
  }
  HGDIOBJ old = *slot;
  if (old == obj) return old;
  o->SelectCount++;
  *slot = obj;
  Unselect(old);
  return old;
}

// Gives the handles selected in the current state; a window or screen DC has no bitmap in its
// slot.
HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  auto d = Dc(dc);
  if (!d) return nullptr;
  switch (type) {
    case OBJ_BRUSH: return d->S.Brush;
    case OBJ_PEN: return d->S.Pen;
    case OBJ_FONT: return d->S.Font;
    case OBJ_BITMAP: return d->S.BitmapObj;
    default: return nullptr;
  }
}

// Stock objects are never removed. An object selected in any live state, including a state saved
// by SaveDC, is only marked and is erased by its last Unselect.
BOOL DeleteObject(HGDIOBJ obj) {
  auto o = Obj(obj);
  if (!o) return FALSE;
  if (o->Stock) return TRUE;
  if (o->SelectCount > 0) {
    o->DeletePending = true;
    return TRUE;
  }
  S().Gdi.erase(Key(obj));
  return TRUE;
}

// The DC table is checked first, so a handle found there is reported as a DC.
DWORD GetObjectType(HGDIOBJ obj) {
  if (Dc(static_cast<HDC>(obj))) {
    auto d = Dc(static_cast<HDC>(obj));
    return d->Kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
  }
  auto o = Obj(obj);
  if (!o) return 0;
  switch (o->Kind) {
    case GdiKind::Brush: return OBJ_BRUSH;
    case GdiKind::Pen: return OBJ_PEN;
    case GdiKind::Bitmap: return OBJ_BITMAP;
    case GdiKind::Region: return OBJ_REGION;
    case GdiKind::Font: return OBJ_FONT;
  }
  return 0;
}

namespace {
// A value of a DC's state: `field` names it, `fail` is the answer for an unknown DC. The setter
// answers the previous value.
template <class T>
T SetDcValue(HDC dc, T DcState::*field, T value, T fail) {
  auto d = Dc(dc);
  if (!d) return fail;
  T old = d->S.*field;
  d->S.*field = value;
  return old;
}
template <class T>
T GetDcValue(HDC dc, T DcState::*field, T fail) {
  auto d = Dc(dc);
  return d ? d->S.*field : fail;
}
}  // namespace

COLORREF SetTextColor(HDC dc, COLORREF c) { return SetDcValue(dc, &DcState::TextColor, c, CLR_INVALID); }
COLORREF GetTextColor(HDC dc) { return GetDcValue(dc, &DcState::TextColor, CLR_INVALID); }
COLORREF SetBkColor(HDC dc, COLORREF c) { return SetDcValue(dc, &DcState::BkColor, c, CLR_INVALID); }
COLORREF GetBkColor(HDC dc) { return GetDcValue(dc, &DcState::BkColor, CLR_INVALID); }
// Modes other than TRANSPARENT and OPAQUE give 0 and leave the mode unchanged.
int SetBkMode(HDC dc, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return SetDcValue(dc, &DcState::BkMode, mode, 0);
}
int GetBkMode(HDC dc) { return GetDcValue(dc, &DcState::BkMode, 0); }
// This color is used whenever the stock DC_BRUSH selected in the DC is painted; SetDCPenColor does
// the same for DC_PEN.
COLORREF SetDCBrushColor(HDC dc, COLORREF c) { return SetDcValue(dc, &DcState::DcBrushColor, c, CLR_INVALID); }
COLORREF SetDCPenColor(HDC dc, COLORREF c) { return SetDcValue(dc, &DcState::DcPenColor, c, CLR_INVALID); }

// ---------------------------------------------------------------------------------------------
// Bitmaps
// ---------------------------------------------------------------------------------------------
namespace {
// Each side must be between 1 and 32767; a failed allocation gives null instead of throwing.
// Pixels start as 0, which includes zero alpha.
HBITMAP NewBitmap(int w, int h) {
  if (w <= 0 || h <= 0 || w > 32767 || h > 32767) return nullptr;
  auto o = std::make_shared<GdiObject>();
  o->Kind = GdiKind::Bitmap;
  try {
    o->Bitmap = std::make_shared<TBitmap32>(w, h);
  } catch (...) {
    return nullptr;
  }
  o->Bitmap->Clear(0);
  return static_cast<HBITMAP>(MakeObject(o));
}
}  // namespace

// Only uncompressed 32-bit layouts are accepted. The sign of the height is dropped, so top-down
// and bottom-up requests give the same bitmap. The bits pointer refers into the bitmap's own
// memory and stays valid only while the bitmap exists.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* bmi, UINT, void** bits, HANDLE, DWORD) {
  if (bits) *bits = nullptr;
  if (!bmi || bmi->bmiHeader.biBitCount != 32 || bmi->bmiHeader.biCompression != BI_RGB) return nullptr;
  int w = bmi->bmiHeader.biWidth;
  int h = bmi->bmiHeader.biHeight < 0 ? -bmi->bmiHeader.biHeight : bmi->bmiHeader.biHeight;
  HBITMAP b = NewBitmap(w, h);
  if (b && bits) *bits = BitmapTarget(b)->Bits();
  return b;
}

HBITMAP CreateCompatibleBitmap(HDC, int w, int h) {
  HBITMAP b = NewBitmap(w, h);
  // Unlike a DIB section, a compatible bitmap starts opaque black.
  if (b) BitmapTarget(b)->Clear(0xFF000000u);
  return b;
}

// One-bit rows are padded to 16-bit words: width 20 gives (20 + 15) / 16 = 2 words, a 4-byte
// stride. Bit 7 of each byte is the leftmost pixel; set bits give white. 32-bit data is copied as
// contiguous rows of width × 4 bytes; other depths leave the bitmap zeroed.
HBITMAP CreateBitmap(int w, int h, UINT, UINT bitCount, const void* bits) {
  HBITMAP b = NewBitmap(w, h);
  if (!b || !bits) return b;
  TBitmap32* t = BitmapTarget(b);
  const auto* p = static_cast<const std::uint8_t*>(bits);
  if (bitCount == 1) {
    int stride = ((w + 15) / 16) * 2;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        bool on = (p[y * stride + x / 8] >> (7 - x % 8)) & 1;
        t->SetPixel(x, y, on ? 0xFFFFFFFFu : 0xFF000000u);
      }
  } else if (bitCount == 32) {
    std::memcpy(t->Bits(), p, std::size_t(w) * std::size_t(h) * 4);
  }
  return b;
}

// The bitmap object only refers to the caller's bitmap, which must outlive the handle.
HBITMAP CreateBitmapOnBitmap32(TBitmap32* target) {
  if (!target) return nullptr;
  auto o = std::make_shared<GdiObject>();
  o->Kind = GdiKind::Bitmap;
  o->External = target;
  return static_cast<HBITMAP>(MakeObject(o));
}

TBitmap32* BitmapTarget(HBITMAP bmp) {
  auto o = Obj(bmp);
  return (o && o->Kind == GdiKind::Bitmap) ? o->Target() : nullptr;
}

// A null output gives the size needed. Bitmap rows are reported as width × 4 bytes, and bmBits
// points into the live pixels. Brushes report their stored style and color with lbHatch always 0;
// pens and regions give 0.
int GetObject(HGDIOBJ obj, int size, void* out) {
  auto o = Obj(obj);
  if (!o) return 0;
  switch (o->Kind) {
    case GdiKind::Bitmap: {
      TBitmap32* t = o->Target();
      if (!out) return int(sizeof(BITMAP));
      if (size < int(sizeof(BITMAP)) || !t) return 0;
      BITMAP b;
      b.bmWidth = t->Width();
      b.bmHeight = t->Height();
      b.bmWidthBytes = t->Width() * 4;
      b.bmBits = t->Bits();
      std::memcpy(out, &b, sizeof b);
      return int(sizeof b);
    }
    case GdiKind::Brush: {
      if (!out) return int(sizeof(LOGBRUSH));
      if (size < int(sizeof(LOGBRUSH))) return 0;
      LOGBRUSH lb{UINT(o->Style), o->Color, 0};
      std::memcpy(out, &lb, sizeof lb);
      return int(sizeof lb);
    }
    case GdiKind::Font:
      if (!out) return int(sizeof(LOGFONT));
      if (size < int(sizeof(LOGFONT))) return 0;
      std::memcpy(out, &o->Font, sizeof(LOGFONT));
      return int(sizeof(LOGFONT));
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------
COLORREF GetPixel(HDC dc, int x, int y) {
  Ctx c;
  if (!Resolve(dc, c)) return CLR_INVALID;
  // Logical to device conversion; the pixel must lie inside both the effective clip and the
  // bitmap, otherwise CLR_INVALID is returned.
  int dx = x + c.Org.X, dy = y + c.Org.Y;
  if (!c.Clip.Contains(dx, dy) || !c.Bmp->BoundsRect().Contains(dx, dy)) return CLR_INVALID;
  return COLORREF(WinColor(c.Bmp->Pixel(dx, dy))) & 0xFFFFFF;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  Ctx c;
  if (!Resolve(dc, c)) return CLR_INVALID;
  int dx = x + c.Org.X, dy = y + c.Org.Y;
  if (!c.Clip.Contains(dx, dy) || !c.Bmp->BoundsRect().Contains(dx, dy)) return CLR_INVALID;
  // The stored pixel is opaque; the requested color, without its high byte, is returned.
  c.Bmp->SetPixel(dx, dy, ColorRefTo32(color));
  Changed(c);
  return color & 0xFFFFFF;
}

// A brush that paints nothing returns 0 and draws nothing; right and bottom edges are exclusive.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  Ctx c;
  if (!rect || !Resolve(dc, c)) return 0;
  BrushPaint b = BrushOf(brush, c.D);
  if (b.Null) return 0;
  FillDevice(c, ToDevice(c, *rect), b);
  Changed(c);
  return 1;
}

// Paints a 1-pixel frame on the inside of the rectangle as four strips that overlap at the
// corners.
int FrameRect(HDC dc, const RECT* r, HBRUSH brush) {
  Ctx c;
  if (!r || !Resolve(dc, c) || r->IsEmpty()) return 0;
  BrushPaint b = BrushOf(brush, c.D);
  if (b.Null) return 0;
  TRect d = ToDevice(c, *r);
  FillDevice(c, TRect{d.Left, d.Top, d.Right, d.Top + 1}, b);
  FillDevice(c, TRect{d.Left, d.Bottom - 1, d.Right, d.Bottom}, b);
  FillDevice(c, TRect{d.Left, d.Top, d.Left + 1, d.Bottom}, b);
  FillDevice(c, TRect{d.Right - 1, d.Top, d.Right, d.Bottom}, b);
  Changed(c);
  return 1;
}

BOOL InvertRect(HDC dc, const RECT* r) {
  Ctx c;
  if (!r || !Resolve(dc, c)) return FALSE;
  // Inverts the RGB bits and keeps the alpha byte.
  ForEach(c, ToDevice(c, *r), [](int, int, TColor32& px) { px ^= 0x00FFFFFFu; });
  Changed(c);
  return TRUE;
}

// Region rectangles are taken in logical coordinates and moved by Org, unlike clip regions, which
// are moved by Base. A brush that paints nothing still returns TRUE.
BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush) {
  Ctx c;
  auto o = Obj(rgn);
  if (!o || o->Kind != GdiKind::Region || !Resolve(dc, c)) return FALSE;
  BrushPaint b = BrushOf(brush, c.D);
  for (const TRect& r : o->Rgn.Rects()) FillDevice(c, ToDevice(c, r), b);
  Changed(c);
  return TRUE;
}

BOOL PaintRgn(HDC dc, HRGN rgn) {
  auto d = Dc(dc);
  // Uses whatever brush the DC currently has selected.
  return d ? FillRgn(dc, rgn, static_cast<HBRUSH>(d->S.Brush)) : FALSE;
}

// Erodes the region by intersecting copies shifted by -w, 0 and w horizontally and -h, 0 and h
// vertically, then paints what the erosion removed. Example: rect (0, 0, 10, 10) with w = h = 1
// erodes to (1, 1, 9, 9), leaving a 1-pixel ring.
BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int w, int h) {
  auto o = Obj(rgn);
  if (!o || o->Kind != GdiKind::Region) return FALSE;
  // The frame is the region minus the region shrunk by w, h.
  Region inner = o->Rgn;
  Region shrunk = inner;
  for (int dx = -w; dx <= w; dx += std::max(1, w)) {
    for (int dy = -h; dy <= h; dy += std::max(1, h)) {
      Region moved = inner;
      moved.Offset(dx, dy);
      shrunk = shrunk.Intersect(moved);
    }
  }
  Region frame = inner.Subtract(shrunk);
  HRGN tmp = CreateRectRgn(0, 0, 0, 0);
  Obj(tmp)->Rgn = frame;
  BOOL ok = FillRgn(dc, tmp, brush);
  DeleteObject(tmp);
  return ok;
}

BOOL PatBlt(HDC dc, int x, int y, int cx, int cy, DWORD rop) {
  Ctx c;
  if (!Resolve(dc, c)) return FALSE;
  // Negative extents are normalized: x = 10, cx = -4 gives left 6 and right 10.
  TRect r{x, y, x + cx, y + cy};
  if (r.Left > r.Right) std::swap(r.Left, r.Right);
  if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
  TRect d = ToDevice(c, r);
  BrushPaint b = BrushOf(static_cast<HBRUSH>(c.D->S.Brush), c.D);
  TPoint org = c.Base;
  switch (rop) {
    case PATCOPY:
      FillDevice(c, d, b);
      break;
    case PATINVERT:
      if (b.Null) break;
      // XORs the brush's RGB into the pixel and keeps the destination alpha; a brush that paints
      // nothing leaves the area untouched.
      ForEach(c, d, [&](int px, int py, TColor32& v) { v ^= (b.At(px - org.X, py - org.Y) & 0x00FFFFFFu); });
      break;
    case DSTINVERT:
      ForEach(c, d, [](int, int, TColor32& v) { v ^= 0x00FFFFFFu; });
      break;
    case BLACKNESS:
      ForEach(c, d, [](int, int, TColor32& v) { v = 0xFF000000u; });
      break;
    case WHITENESS:
      ForEach(c, d, [](int, int, TColor32& v) { v = 0xFFFFFFFFu; });
      break;
    // Any other raster operation fails without drawing.
    default:
      return FALSE;
  }
  Changed(c);
  return TRUE;
}

namespace {
// Operations not listed here are handed to PatBlt by StretchBlt, which ignores the source.
bool UsesSource(DWORD rop) {
  return rop == SRCCOPY || rop == SRCPAINT || rop == SRCAND || rop == SRCINVERT || rop == SRCERASE ||
         rop == NOTSRCCOPY || rop == MERGECOPY;
}

// Boolean operations act on RGB and keep the destination alpha; SRCCOPY copies the source alpha
// too, and NOTSRCCOPY forces alpha to 255. Example SRCERASE: s = 0x00FF00 and d = 0x0F0F0F give s
// & ~d = 0x00F000.
TColor32 ApplyRop(DWORD rop, TColor32 s, TColor32 d) {
  const TColor32 rgb = 0x00FFFFFFu;
  switch (rop) {
    case SRCCOPY: return s;
    case SRCPAINT: return (d & ~rgb) | ((s | d) & rgb);
    case SRCAND: return (d & ~rgb) | ((s & d) & rgb);
    case SRCINVERT: return (d & ~rgb) | ((s ^ d) & rgb);
    case SRCERASE: return (d & ~rgb) | ((s & ~d) & rgb);
    case NOTSRCCOPY: return 0xFF000000u | (~s & rgb);
    default: return s;
  }
}

// Copies (with stretching, nearest sample) a source rectangle through a per-pixel function.
template <class F>
bool Transfer(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx, int scy, F f) {
  Ctx D, Sc;
  if (!Resolve(dst, D) || !Resolve(src, Sc)) return false;
  // Any zero extent succeeds without drawing.
  if (cx == 0 || cy == 0 || scx == 0 || scy == 0) return true;
  // Snapshot the source area first: source and destination may be the same bitmap.
  int aw = std::abs(scx), ah = std::abs(scy);
  // A negative source extent is normalized to its top-left: sx = 10 with scx = -4 starts at 6.
  TRect sdev = ToDevice(Sc, TRect{std::min(sx, sx + scx), std::min(sy, sy + scy), 0, 0});
  // Areas above 64M pixels fail rather than allocate the snapshot.
  if (std::int64_t(aw) * ah > 64 * 1024 * 1024) return false;
  std::vector<TColor32> snap(std::size_t(aw) * std::size_t(ah));
  // Marks snapshot pixels that exist in the source bitmap; pixels outside it leave the destination
  // unchanged. The source DC's clip is not applied.
  std::vector<std::uint8_t> valid(snap.size(), 0);
  TRect sb = Sc.Bmp->BoundsRect();
  for (int j = 0; j < ah; ++j) {
    int syy = sdev.Top + j;
    if (syy < sb.Top || syy >= sb.Bottom) continue;
    const TColor32* row = Sc.Bmp->ScanLine(syy);
    for (int i = 0; i < aw; ++i) {
      int sxx = sdev.Left + i;
      if (sxx < sb.Left || sxx >= sb.Right) continue;
      snap[std::size_t(j) * aw + i] = row[sxx];
      valid[std::size_t(j) * aw + i] = 1;
    }
  }
  // Flips only when the destination and source extents differ in sign.
  bool mirrorX = (cx < 0) != (scx < 0), mirrorY = (cy < 0) != (scy < 0);
  int aw2 = std::abs(cx), ah2 = std::abs(cy);
  TRect ddev = ToDevice(D, TRect{std::min(x, x + cx), std::min(y, y + cy), 0, 0});
  TRect area{ddev.Left, ddev.Top, ddev.Left + aw2, ddev.Top + ah2};
  ForEach(D, area, [&](int px, int py, TColor32& v) {
    // Nearest sample: 100 source pixels drawn over 200 map destination offset 7 to source column 7
    // × 100 / 200 = 3.
    int i = int((std::int64_t(px - ddev.Left) * aw) / aw2);
    int j = int((std::int64_t(py - ddev.Top) * ah) / ah2);
    if (mirrorX) i = aw - 1 - i;
    if (mirrorY) j = ah - 1 - j;
    std::size_t k = std::size_t(j) * aw + i;
    if (!valid[k]) return;
    v = f(snap[k], v);
  });
  Changed(D);
  return true;
}
}  // namespace

namespace {
// A plain copy at scale 1 between two different bitmaps: the rows of every clip rectangle are copied
// whole, which gives what Transfer gives pixel by pixel. False when the fast path does not apply.
bool CopyBlock(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy) {
  if (cx <= 0 || cy <= 0 || std::int64_t(cx) * cy > 64 * 1024 * 1024) return false;
  Ctx D, Sc;
  // The same bitmap on both sides is refused because the rows are copied directly without a
  // snapshot; Transfer handles that case.
  if (!Resolve(dst, D) || !Resolve(src, Sc) || !D.Bmp || !Sc.Bmp || D.Bmp == Sc.Bmp) return false;
  const TRect ddev = ToDevice(D, TRect{x, y, x + cx, y + cy});
  const TRect sdev = ToDevice(Sc, TRect{sx, sy, sx + cx, sy + cy});
  // The destination area whose source pixels exist.
  TRect sb = Sc.Bmp->BoundsRect();
  // Shifts the source bounds into destination coordinates, so the area keeps only pixels that have
  // a source.
  OffsetRect(sb, ddev.Left - sdev.Left, ddev.Top - sdev.Top);
  TRect area;
  // No overlap leaves an empty area; the call still succeeds and notifies the surface.
  if (!IntersectRect(area, ddev, sb) || !IntersectRect(area, area, D.Bmp->BoundsRect())) area = TRect{};
  for (const TRect& cr : D.Clip.Rects()) {
    TRect q;
    if (!IntersectRect(q, cr, area)) continue;
    for (int py = q.Top; py < q.Bottom; ++py)
      std::memcpy(D.Bmp->ScanLine(py) + q.Left, Sc.Bmp->ScanLine(py - ddev.Top + sdev.Top) + (q.Left - ddev.Left + sdev.Left),
                  std::size_t(q.Width()) * sizeof(TColor32));
  }
  Changed(D);
  return true;
}
}  // namespace

// CAPTUREBLT is ignored. Operations that do not read the source become PatBlt. A same-size SRCCOPY
// tries the row copy first and falls back to Transfer when CopyBlock declines, such as for
// negative sizes, a shared bitmap or the size cap.
BOOL StretchBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx, int scy, DWORD rop) {
  rop &= ~CAPTUREBLT;
  if (!UsesSource(rop)) return PatBlt(dst, x, y, cx, cy, rop);
  if (rop == SRCCOPY && cx == scx && cy == scy && CopyBlock(dst, x, y, cx, cy, src, sx, sy)) return TRUE;
  return Transfer(dst, x, y, cx, cy, src, sx, sy, scx, scy, [rop](TColor32 s, TColor32 d) { return ApplyRop(rop, s, d); });
}

// A stretch with equal destination and source sizes.
BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, DWORD rop) {
  return StretchBlt(dst, x, y, cx, cy, src, sx, sy, cx, cy, rop);
}

// Negative sizes, used for mirroring elsewhere, are refused here, as is any operation other than
// AC_SRC_OVER. With AC_SRC_ALPHA each channel, alpha included, is s × k / 255 + d × (255 - sa) /
// 255, capped at 255: k = 255, source alpha 128, red 100 over 200 gives 100 + 200 × 127 / 255 =
// 199.
BOOL AlphaBlend(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx, int scy, BLENDFUNCTION bf) {
  if (cx < 0 || cy < 0 || scx < 0 || scy < 0 || bf.BlendOp != AC_SRC_OVER) return FALSE;
  int k = bf.SourceConstantAlpha;
  if (bf.AlphaFormat & AC_SRC_ALPHA) {
    return Transfer(dst, x, y, cx, cy, src, sx, sy, scx, scy, [k](TColor32 s, TColor32 d) {
      auto ch = [](TColor32 c, int sh) { return int((c >> sh) & 0xFF); };
      int sa = ch(s, 24) * k / 255;
      TColor32 out = 0;
      for (int sh = 0; sh <= 24; sh += 8) {
        int sv = ch(s, sh) * k / 255;
        int dv = ch(d, sh);
        int v = sv + dv * (255 - sa) / 255;
        out |= TColor32(std::min(v, 255)) << sh;
      }
      return out;
    });
  }
  // Without per-pixel alpha every channel, alpha included, is a rounded mix: k = 128, s = 255, d =
  // 0 gives (255 × 128 + 127) / 255 = 128.
  return Transfer(dst, x, y, cx, cy, src, sx, sy, scx, scy, [k](TColor32 s, TColor32 d) {
    TColor32 out = 0;
    for (int sh = 0; sh <= 24; sh += 8) {
      int sv = int((s >> sh) & 0xFF), dv = int((d >> sh) & 0xFF);
      out |= TColor32((sv * k + dv * (255 - k) + 127) / 255) << sh;
    }
    return out;
  });
}

// With a pen, the interior inset by 1 pixel is filled, then pen strips of the pen's width are
// painted inside the edges: (0, 0, 10, 10) at width 1 fills (1, 1, 9, 9) and rings it. Without a
// pen, the fill drops the last column and row: (0, 0, 9, 9). Only PS_NULL affects the pen; other
// styles draw solid.
BOOL Rectangle(HDC dc, int l, int t, int r, int b) {
  Ctx c;
  if (!Resolve(dc, c)) return FALSE;
  TColor32 pc;
  int pw;
  bool pen = PenColor(c, pc, pw);
  TRect d = ToDevice(c, TRect{l, t, r, b});
  BrushPaint br = BrushOf(static_cast<HBRUSH>(c.D->S.Brush), c.D);
  if (pen) {
    FillDevice(c, TRect{d.Left + 1, d.Top + 1, d.Right - 1, d.Bottom - 1}, br);
    BrushPaint pp;
    pp.Null = false;
    pp.Color = pc;
    FillDevice(c, TRect{d.Left, d.Top, d.Right, d.Top + pw}, pp);
    FillDevice(c, TRect{d.Left, d.Bottom - pw, d.Right, d.Bottom}, pp);
    FillDevice(c, TRect{d.Left, d.Top, d.Left + pw, d.Bottom}, pp);
    FillDevice(c, TRect{d.Right - pw, d.Top, d.Right, d.Bottom}, pp);
  } else {
    FillDevice(c, TRect{d.Left, d.Top, d.Right - 1, d.Bottom - 1}, br);
  }
  Changed(c);
  return TRUE;
}

// The position is kept in logical coordinates and converted with whatever Org applies when LineTo
// runs.
BOOL MoveToEx(HDC dc, int x, int y, POINT* old) {
  auto d = Dc(dc);
  if (!d) return FALSE;
  if (old) *old = d->S.PenPos;
  d->S.PenPos = TPoint{x, y};
  return TRUE;
}

// Moves the position even when no pen draws. Steps a Bresenham walk in device coordinates,
// plotting each point with the pen square and skipping the end point: (0, 0) to (3, 1) plots (0,
// 0), (1, 0) and (2, 1).
BOOL LineTo(HDC dc, int x, int y) {
  Ctx c;
  if (!Resolve(dc, c)) return FALSE;
  TPoint from = c.D->S.PenPos;
  c.D->S.PenPos = TPoint{x, y};
  TColor32 pc;
  int pw;
  if (!PenColor(c, pc, pw)) return TRUE;
  int x0 = from.X + c.Org.X, y0 = from.Y + c.Org.Y, x1 = x + c.Org.X, y1 = y + c.Org.Y;
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  while (!(x0 == x1 && y0 == y1)) {  // the end point is not drawn
    PlotPen(c, x0, y0, pc, pw);
    int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x0 += sx; }
    if (e2 <= dx) { err += dx; y0 += sy; }
  }
  Changed(c);
  return TRUE;
}

// XORs the RGB of every second pixel along the 1-pixel edge, chosen by even device x + y, so
// drawing the same rectangle twice restores it.
BOOL DrawFocusRect(HDC dc, const RECT* r) {
  Ctx c;
  if (!r || !Resolve(dc, c) || r->IsEmpty()) return FALSE;
  TRect d = ToDevice(c, *r);
  ForEach(c, d, [&](int px, int py, TColor32& v) {
    bool edge = px == d.Left || px == d.Right - 1 || py == d.Top || py == d.Bottom - 1;
    if (edge && ((px + py) & 1) == 0) v ^= 0x00FFFFFFu;
  });
  Changed(c);
  return TRUE;
}

// Each ring paints 1-pixel lines on the sides named in flags, then moves those sides inward; the
// outer ring is drawn before the inner. Both rings on all four sides of (0, 0, 10, 10) leave (2,
// 2, 8, 8), which BF_ADJUST writes back.
BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags) {
  Ctx c;
  if (!rect || !Resolve(dc, c)) return FALSE;
  TRect r = *rect;
  auto line = [&](const TRect& lr, int color) {
    BrushPaint p;
    p.Null = false;
    p.Color = ColorRefTo32(GetSysColor(color));
    FillDevice(c, ToDevice(c, lr), p);
  };
  auto ring = [&](int tl, int br) {
    if (flags & BF_TOP) line(TRect{r.Left, r.Top, r.Right, r.Top + 1}, tl);
    if (flags & BF_LEFT) line(TRect{r.Left, r.Top, r.Left + 1, r.Bottom}, tl);
    if (flags & BF_BOTTOM) line(TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom}, br);
    if (flags & BF_RIGHT) line(TRect{r.Right - 1, r.Top, r.Right, r.Bottom}, br);
    if (flags & BF_TOP) r.Top++;
    if (flags & BF_LEFT) r.Left++;
    if (flags & BF_BOTTOM) r.Bottom--;
    if (flags & BF_RIGHT) r.Right--;
  };
  if (edge & BDR_RAISEDOUTER) ring(COLOR_3DLIGHT, COLOR_3DDKSHADOW);
  else if (edge & BDR_SUNKENOUTER) ring(COLOR_3DSHADOW, COLOR_3DHIGHLIGHT);
  if (edge & BDR_RAISEDINNER) ring(COLOR_3DHIGHLIGHT, COLOR_3DSHADOW);
  else if (edge & BDR_SUNKENINNER) ring(COLOR_3DDKSHADOW, COLOR_3DLIGHT);
  if (flags & BF_ADJUST) *rect = r;
  Changed(c);
  return TRUE;
}

// A size of 0 or less uses the image's own size, and scaling samples the nearest pixel: a 16-pixel
// icon drawn 32 wide reads column offset × 16 / 32. The step, background brush and flags are not
// used.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH, UINT) {
  const TBitmap32* img = IconImage(icon);
  Ctx c;
  if (!img || img->Empty() || !Resolve(dc, c)) return FALSE;
  if (cx <= 0) cx = img->Width();
  if (cy <= 0) cy = img->Height();
  TRect d = ToDevice(c, Bounds(x, y, cx, cy));
  ForEach(c, d, [&](int px, int py, TColor32& v) {
    int sx = (px - d.Left) * img->Width() / cx, sy = (py - d.Top) * img->Height() / cy;
    v = BlendReg(img->Pixel(sx, sy), v);
  });
  Changed(c);
  return TRUE;
}
BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

// Drawing here writes pixels immediately, so there is nothing to flush.
BOOL GdiFlush() { return TRUE; }

// Gives the resolved surface, origin, clip and text settings so text code can draw directly; an
// unresolvable DC gives a default-constructed result.
DcTargetInfo DcTarget(HDC dc) {
  DcTargetInfo info;
  Ctx c;
  if (!Resolve(dc, c)) return info;
  info.Bitmap = c.Bmp;
  info.Origin = c.Org;
  info.ClipRect = c.Clip.Box();
  info.ClipRects = c.Clip.Rects();
  info.Window = c.Win ? c.Win->Handle : nullptr;
  info.Font = static_cast<HFONT>(c.D->S.Font);
  info.TextColor = c.D->S.TextColor;
  info.BkColor = c.D->S.BkColor;
  info.BkMode = c.D->S.BkMode;
  info.Brush = static_cast<HBRUSH>(c.D->S.Brush);
  info.Pen = static_cast<HPEN>(c.D->S.Pen);
  return info;
}

// Lets code that wrote through DcTarget notify the window or bitmap the same way the drawing calls
// here do.
void DcChanged(HDC dc) {
  Ctx c;
  if (Resolve(dc, c)) Changed(c);
}
