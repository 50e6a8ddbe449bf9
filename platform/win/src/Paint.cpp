// Painting: update regions, WM_PAINT/WM_NCPAINT/WM_ERASEBKGND, window regions, layered windows,
// window animation and composing window surfaces.
#include <algorithm>
#include <chrono>
#include <thread>

#include "WinCore.h"

using namespace kxwin::detail;

namespace kxwin::detail {

namespace {
// The client area in client coordinates, with its origin at 0,0. It is used to clip update
// regions.
Region ClientBounds(const Window& w) { return Region(Rect(0, 0, w.Client.Width(), w.Client.Height())); }
}  // namespace

// Keeps the backing surface the size of the window rect, with negative sizes clamped to 0. When
// the size is unchanged it returns at once and the pixels stay. Otherwise the surface is cleared
// and the overlapping top-left block of the old pixels is copied back. For example, 100x50 growing
// to 80x60 copies 80 columns of 50 rows, and the last 10 rows keep the clear value.
void ResizeSurface(Window& w) {
  int nw = std::max(0, w.Rect.Width()), nh = std::max(0, w.Rect.Height());
  if (w.Surface.Width() == nw && w.Surface.Height() == nh) return;
  // The old contents are saved first because the surface is resized in place.
  TBitmap32 old;
  old.Assign(w.Surface);
  w.Surface.SetSize(nw, nh);
  w.Surface.Clear(0xFFFFFFFFu);
  if (!old.Empty()) {
    int cw = std::min(nw, old.Width()), ch = std::min(nh, old.Height());
    for (int y = 0; y < ch; ++y) std::copy(old.ScanLine(y), old.ScanLine(y) + cw, w.Surface.ScanLine(y));
  }
}

// Replaces the update region with the whole client area instead of adding to it. Windows with
// NoRedraw set are left untouched. The frame flag makes the next sync pass send WM_NCPAINT.
void InvalidateWhole(Window& w, bool erase, bool frame) {
  if (w.NoRedraw) return;
  w.Update = ClientBounds(w);
  if (erase) w.UpdateErase = true;
  if (frame) w.NcPending = true;
}

// True for the window passed to LockWindowUpdate and for each of its descendants, found by walking
// the Parent links up to the top.
bool PaintLocked(const Window& w) {
  HWND locked = S().Locked;
  if (!locked) return false;
  if (w.Handle == locked) return true;
  for (const Window* p = &w; p && p->Parent; p = WinRaw(p->Parent))
    if (p->Parent == locked) return true;
  return false;
}

// A window needs painting when it has an update area, an internal-paint request or a pending frame
// paint, and it is visible along its whole parent chain.
bool NeedsPaint(const Window& w) {
  if (w.NoRedraw || w.Destroying || w.MessageOnly || PaintLocked(w)) return false;
  if (!w.Update.Empty() || w.InternalPaint || w.NcPending) return IsVisibleChain(w);
  return false;
}

namespace {
// Searches depth first: each window in list order, then its children. A window without WS_VISIBLE
// hides its whole subtree. A non-null filter accepts only the filter window and its descendants.
HWND FindPaintIn(const std::vector<HWND>& list, HWND filter) {
  for (HWND h : list) {
    Window* w = WinRaw(h);
    if (!w || !(w->Style & WS_VISIBLE)) continue;
    if (NeedsPaint(*w) && (!filter || filter == h || IsChild(filter, h))) return h;
    if (HWND c = FindPaintIn(w->Children, filter)) return c;
  }
  return nullptr;
}
}  // namespace

HWND FindPaintWindow(HWND filter) { return FindPaintIn(S().TopLevels, filter); }

// Sends the synchronous part of painting that comes before WM_PAINT: the frame first, then the
// background erase. Each flag is cleared before its message is sent, so a handler that invalidates
// again sets it anew.
void SendSyncPaintMessages(Window& w) {
  HWND h = w.Handle;
  if (PaintLocked(w)) return;  // held back until LockWindowUpdate(0)
  if (w.NcPending) {
    w.NcPending = false;
    SendMessage(h, WM_NCPAINT, 1, 0);
    // WM_NCPAINT may destroy the window, and then nothing more is sent.
    if (!Win(h)) return;
  }
  if (w.UpdateErase && !w.Update.Empty()) {
    w.UpdateErase = false;
    Region r = w.Update;
    // Update is in client coordinates, while the DC clip is in surface coordinates, so it is
    // shifted by the client origin.
    r.Offset(w.Client.Left, w.Client.Top);
    HDC dc = NewWindowDc(h, false, &r);
    SendMessage(h, WM_ERASEBKGND, WPARAM(Key(dc)), 0);
    ReleaseDcInternal(dc);
  }
}

void FillClassBackground(Window& w, HDC dc) {
  RECT r = Rect(0, 0, w.Client.Width(), w.Client.Height());
  FillRect(dc, &r, w.Class->Background);
}

// Tells whether the point (wx, wy) of a layered window lets input fall through. For per-pixel
// windows it falls through where the constant alpha is 0, outside the image, on a pixel with zero
// alpha when alpha is used, or on the key colour. For attribute windows it falls through where the
// alpha is 0 or the surface pixel matches the key.
bool LayeredPixelPassesThrough(const Window& w, int wx, int wy) {
  if (!(w.ExStyle & WS_EX_LAYERED)) return false;
  if (w.ExStyle & WS_EX_TRANSPARENT) return true;
  if (w.PerPixel) {
    if (w.UlwAlpha == 0) return true;
    const TBitmap32& img = w.LayeredImage;
    if (!img.BoundsRect().Contains(wx, wy)) return true;
    TColor32 p = img.Pixel(wx, wy);
    if (w.UlwUseAlpha && AlphaComponent(p) == 0) return true;
    // The pixel is unpremultiplied before comparison, and only the low 24 colour bits are compared
    // on both sides.
    if (w.UlwKeyed && (WinColor(Unpremultiply(p)) & 0xFFFFFF) == COLORREF(w.UlwKey & 0xFFFFFF)) return true;
    return false;
  }
  if (w.LayeredAttrSet) {
    if ((w.LwaFlags & LWA_ALPHA) && w.LwaAlpha == 0) return true;
    if ((w.LwaFlags & LWA_COLORKEY) && w.Surface.BoundsRect().Contains(wx, wy) &&
        (WinColor(w.Surface.Pixel(wx, wy)) & 0xFFFFFF) == COLORREF(w.LwaKey & 0xFFFFFF))
      return true;
    return false;
  }
  return true;  // a layered window shows nothing until it is given its content
}

// Copies the window's pixels into out with its top-left corner at (ox, oy), limited to allowedIn,
// the window region and out's bounds. Pixels are copied straight, with no blending. Children are
// limited to the parent's client area and drawn last-to-first, so the first entry in Children ends
// up on top.
void ComposeWindowInto(const Window& w, TBitmap32& out, int ox, int oy, const Region& allowedIn) {
  Region allowed = allowedIn.Intersect(Region(Bounds(ox, oy, w.Rect.Width(), w.Rect.Height())));
  if (w.HasRgn) {
    Region rg = w.Rgn;
    rg.Offset(ox, oy);
    allowed = allowed.Intersect(rg);
  }
  allowed = allowed.Intersect(Region(out.BoundsRect()));
  for (const TRect& r : allowed.Rects()) {
    for (int y = r.Top; y < r.Bottom; ++y) {
      // The allowed area lies inside the window rect, so y - oy and x - ox stay within the surface
      // while its size matches Rect, which ResizeSurface maintains.
      const TColor32* src = w.Surface.ScanLine(y - oy);
      TColor32* dst = out.ScanLine(y);
      for (int x = r.Left; x < r.Right; ++x) dst[x] = src[x - ox];
    }
  }
  Region clientArea = allowed.Intersect(Region(Bounds(ox + w.Client.Left, oy + w.Client.Top, w.Client.Width(), w.Client.Height())));
  for (auto it = w.Children.rbegin(); it != w.Children.rend(); ++it) {
    Window* c = WinRaw(*it);
    if (!c || !(c->Style & WS_VISIBLE)) continue;
    // A child's Rect is relative to the parent's client area. Its offset in out is therefore the
    // parent's origin plus the client offset plus the child's position.
    ComposeWindowInto(*c, out, ox + w.Client.Left + c->Rect.Left, oy + w.Client.Top + c->Rect.Top, clientArea);
  }
}

}  // namespace kxwin::detail

// ---------------------------------------------------------------------------------------------
// Invalidation and WM_PAINT
// ---------------------------------------------------------------------------------------------
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  // Sends any pending WM_NCPAINT first. It then takes the update region clipped to the client area
  // and clears Update, InternalPaint and UpdateErase, so the window no longer needs painting. The
  // returned DC is clipped to that area in surface coordinates.
  WindowPtr w = Win(hwnd);
  if (!w || !ps) return nullptr;
  *ps = PAINTSTRUCT{};
  if (w->NcPending) {
    w->NcPending = false;
    SendMessage(hwnd, WM_NCPAINT, 1, 0);
    if (!Win(hwnd)) return nullptr;
  }
  Region upd = w->Update.Intersect(ClientBounds(*w));
  w->Update = Region();
  w->InternalPaint = false;
  bool erase = w->UpdateErase;
  w->UpdateErase = false;
  Region surf = upd;
  surf.Offset(w->Client.Left, w->Client.Top);
  HDC dc = NewWindowDc(hwnd, false, &surf);
  Dc(dc)->Paint = true;
  ps->hdc = dc;
  ps->rcPaint = upd.Box();
  if (erase && !upd.Empty()) {
    // The erase message is sent only for a non-empty area. A zero result means the background was
    // not erased, which is reported through fErase.
    if (!SendMessage(hwnd, WM_ERASEBKGND, WPARAM(Key(dc)), 0)) ps->fErase = TRUE;
  }
  return dc;
}

// Fails for a null PAINTSTRUCT or a DC that no longer resolves. The update state was already
// cleared in BeginPaint.
BOOL EndPaint(HWND, const PAINTSTRUCT* ps) {
  if (!ps || !Dc(ps->hdc)) return FALSE;
  ReleaseDcInternal(ps->hdc);
  return TRUE;
}

namespace {
// Adds the area, clipped to the client, to the update region. An area outside the client leaves
// even the erase flag untouched.
void InvalidateArea(Window& w, const Region& area, bool erase) {
  if (w.NoRedraw) return;
  Region a = area.Intersect(ClientBounds(w));
  if (a.Empty()) return;
  w.Update = w.Update.Union(a);
  if (erase) w.UpdateErase = true;
}
}  // namespace

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  // A null or desktop handle redraws each top level with its frame, erase and children, ignoring
  // rect and erase. The list is copied so redraws that change TopLevels do not disturb the loop.
  if (!hwnd || hwnd == DesktopHwnd()) {
    for (HWND t : std::vector<HWND>(S().TopLevels)) RedrawWindow(t, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return TRUE;
  }
  Window* w = WinRaw(hwnd);
  if (!w) return FALSE;
  InvalidateArea(*w, rect ? Region(*rect) : ClientBounds(*w), erase != FALSE);
  return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  Window* w = WinRaw(hwnd);
  if (!w) return FALSE;
  auto o = Obj(rgn);
  // A null region means the whole client area. A non-null handle must resolve to a region object.
  if (rgn && (!o || o->Kind != GdiKind::Region)) return FALSE;
  InvalidateArea(*w, o ? o->Rgn : ClientBounds(*w), erase != FALSE);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  Window* w = WinRaw(hwnd);
  if (!w) return FALSE;
  // A null rect clears all pending paint state except the frame flag. A rect only subtracts from
  // Update, and the erase flag is dropped once nothing is left.
  if (!rect) {
    w->Update = Region();
    w->UpdateErase = false;
    w->InternalPaint = false;
    return TRUE;
  }
  w->Update = w->Update.Subtract(Region(*rect));
  if (w->Update.Empty()) w->UpdateErase = false;
  return TRUE;
}

BOOL ValidateRgn(HWND hwnd, HRGN rgn) {
  Window* w = WinRaw(hwnd);
  if (!w) return FALSE;
  auto o = Obj(rgn);
  // A handle that does not resolve, null included, validates the whole window. An object of
  // another kind fails.
  if (!o) return ValidateRect(hwnd, nullptr);
  if (o->Kind != GdiKind::Region) return FALSE;
  w->Update = w->Update.Subtract(o->Rgn);
  if (w->Update.Empty()) w->UpdateErase = false;
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase) {
  Window* w = WinRaw(hwnd);
  if (!w) return FALSE;
  if (rect) *rect = w->Update.Box();
  bool any = !w->Update.Empty();
  // Reports the bounding box and whether anything is pending. With erase set and an erase pending,
  // the frame and erase messages are sent now.
  if (any && erase && w->UpdateErase) SendSyncPaintMessages(*w);
  return any ? TRUE : FALSE;
}

int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  Window* w = WinRaw(hwnd);
  auto o = Obj(rgn);
  if (!w || !o || o->Kind != GdiKind::Region) return ERROR;
  o->Rgn = w->Update;
  // The region kind is taken before the erase messages run, so it describes the region that was
  // copied.
  int kind = o->Rgn.Kind();
  if (erase && w->UpdateErase) SendSyncPaintMessages(*w);
  return kind;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags) {
  // A null or desktop handle repeats the call for each top level with ALLCHILDREN added, dropping
  // rect and region.
  if (!hwnd || hwnd == DesktopHwnd()) {
    for (HWND t : std::vector<HWND>(S().TopLevels)) RedrawWindow(t, nullptr, nullptr, flags | RDW_ALLCHILDREN);
    return TRUE;
  }
  WindowPtr w = Win(hwnd);
  if (!w) return FALSE;
  auto o = Obj(rgn);
  // A region object takes priority over rect, and rect over the whole client area. All are in
  // client coordinates.
  Region area = (o && o->Kind == GdiKind::Region) ? o->Rgn : rect ? Region(*rect) : ClientBounds(*w);
  if (flags & RDW_INVALIDATE) {
    if (!w->NoRedraw) {
      w->Update = w->Update.Union(area.Intersect(ClientBounds(*w)));
      if ((flags & RDW_ERASE) && !(flags & RDW_NOERASE)) w->UpdateErase = true;
      if (flags & RDW_FRAME) w->NcPending = true;
    }
  }
  if (flags & RDW_INTERNALPAINT) w->InternalPaint = true;
  // Validation runs after invalidation, so flags holding both remove the area again. NOERASE or an
  // empty remainder drops the erase flag.
  if (flags & RDW_VALIDATE) {
    w->Update = w->Update.Subtract(area);
    if (flags & RDW_NOFRAME) w->NcPending = false;
    if ((flags & RDW_NOERASE) || w->Update.Empty()) w->UpdateErase = false;
  }
  if (flags & RDW_NOINTERNALPAINT) w->InternalPaint = false;
  if ((flags & RDW_ALLCHILDREN) && (flags & (RDW_INVALIDATE | RDW_VALIDATE))) {
    for (HWND c : std::vector<HWND>(w->Children)) {
      Window* cw = WinRaw(c);
      if (!cw) continue;
      Region ca = area;
      // Moves the area from the parent's client coordinates to the child's. For a child at (10,20)
      // with a client offset of (2,2), the parent point (15,25) becomes (3,3).
      ca.Offset(-(cw->Rect.Left + cw->Client.Left), -(cw->Rect.Top + cw->Client.Top));
      // The test covers the child's whole window rect, whose origin lies at (-Client.Left,
      // -Client.Top) in client coordinates, so an area touching only the frame still recurses.
      if (!ca.Intersect(Region(Rect(-cw->Client.Left, -cw->Client.Top, cw->Rect.Width(), cw->Rect.Height()))).Empty()) {
        HRGN tmp = CreateRectRgn(0, 0, 0, 0);
        Obj(tmp)->Rgn = ca;
        // The now-flags are removed here so each child is painted by the pass below, after its
        // parent, rather than during invalidation.
        RedrawWindow(c, nullptr, tmp, flags & ~(RDW_UPDATENOW | RDW_ERASENOW));
        DeleteObject(tmp);
      }
    }
  }
  // The immediate pass runs only for windows visible along their whole chain. It paints the parent
  // and then recurses into the children with only the now-flags.
  if ((flags & (RDW_ERASENOW | RDW_UPDATENOW)) && IsVisibleChain(*w)) {
    SendSyncPaintMessages(*w);
    // Paint handlers may destroy the window, and then the call ends quietly.
    if (!Win(hwnd)) return TRUE;
    if ((flags & RDW_UPDATENOW) && NeedsPaint(*w)) SendMessage(hwnd, WM_PAINT, 0, 0);
    if (flags & RDW_ALLCHILDREN)
      for (HWND c : std::vector<HWND>(w->Children))
        if (IsWindow(c)) RedrawWindow(c, nullptr, nullptr, flags & (RDW_ERASENOW | RDW_UPDATENOW | RDW_ALLCHILDREN));
  }
  return TRUE;
}

// Paints what is already pending in the window and its descendants without invalidating anything.
BOOL UpdateWindow(HWND hwnd) {
  if (!Win(hwnd)) return FALSE;
  return RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

BOOL LockWindowUpdate(HWND hwnd) {
  State& s = S();
  LiveWindow(s.Locked);
  if (!hwnd) {
    HWND was = s.Locked;
    s.Locked = nullptr;
    if (WinRaw(was)) {
      // Drawing on it was discarded meanwhile: the whole window (frame and children) is painted
      // again, together with what was collected.
      RedrawWindow(was, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
      if (Window* w = WinRaw(was)) {
        if (NeedsPaint(*w)) SendSyncPaintMessages(*w);
        Touch(*w);
      }
    }
    return TRUE;
  }
  // Only one window can be locked at a time. Locking while any window is locked fails, even when
  // it is the same window.
  if (!Win(hwnd) || s.Locked) return FALSE;
  s.Locked = hwnd;
  return TRUE;
}

HWND GetLockedWindow() { return LiveWindow(S().Locked); }

namespace {
// Moves the pixels of `area` (surface coordinates) by (dx, dy), clipped to `clip`.
void MoveSurfacePixels(TBitmap32& surf, const TRect& area, const TRect& clip, int dx, int dy) {
  // The whole surface is copied first, so overlapping source and destination read the original
  // pixels. For example, area 0,0,100,100 with dy = 10 writes rows 10 to 99 from rows 0 to 89 and
  // leaves rows 0 to 9 as they were.
  TRect src = area;
  TRect dst = area;
  OffsetRect(dst, dx, dy);
  TRect target;
  if (!IntersectRect(target, dst, clip)) return;
  if (!IntersectRect(target, target, surf.BoundsRect())) return;
  TBitmap32 copy;
  copy.Assign(surf);
  for (int y = target.Top; y < target.Bottom; ++y) {
    int sy = y - dy;
    for (int x = target.Left; x < target.Right; ++x) {
      int sx = x - dx;
      if (sx < src.Left || sx >= src.Right || sy < src.Top || sy >= src.Bottom) continue;
      if (sx < 0 || sy < 0 || sx >= copy.Width() || sy >= copy.Height()) continue;
      surf.ScanLine(y)[x] = copy.ScanLine(sy)[sx];
    }
  }
}

int ScrollImpl(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateRect,
               UINT flags, bool moveAllChildren) {
  WindowPtr w = Win(hwnd);
  if (!w) return ERROR;
  // Scroll and clip rectangles are in client coordinates and are limited to the client area. The
  // pixels are moved in surface coordinates.
  TRect client = Rect(0, 0, w->Client.Width(), w->Client.Height());
  TRect area = client;
  if (scroll) IntersectRect(area, *scroll, client);
  TRect clipRect = client;
  if (clip) IntersectRect(clipRect, *clip, client);
  // Pixels: the surface holds the client at (Client.Left, Client.Top).
  TRect sa = area, sc = clipRect;
  OffsetRect(sa, w->Client.Left, w->Client.Top);
  OffsetRect(sc, w->Client.Left, w->Client.Top);
  // While the window is locked the pixels stay put, but the update bookkeeping below still runs.
  if (!PaintLocked(*w)) MoveSurfacePixels(w->Surface, sa, sc, dx, dy);
  // The uncovered part: what the clip shows of the scrolled area, minus where pixels arrived.
  TRect moved = area;
  OffsetRect(moved, dx, dy);
  Region visible = Region(area).Intersect(Region(clipRect));
  // For example, an area and clip of 0,0,100,100 with dy = 10 give moved = 0,10,100,110, so rows 0
  // to 9 are exposed.
  Region exposed = visible.Subtract(Region(moved).Intersect(Region(clipRect)));
  // A pending update region inside the area moves along with the pixels.
  if (!w->Update.Empty()) {
    Region inside = w->Update.Intersect(Region(area));
    Region rest = w->Update.Subtract(Region(area));
    inside.Offset(dx, dy);
    // Pending updates inside the area shift with the pixels and are clipped to the clip rect.
    // Those outside the area stay where they are.
    w->Update = rest.Union(inside.Intersect(Region(clipRect)));
  }
  if (flags & SW_INVALIDATE) InvalidateArea(*w, exposed, (flags & SW_ERASE) != 0);
  if (update)
    if (auto o = Obj(update); o && o->Kind == GdiKind::Region) o->Rgn = exposed;
  if (updateRect) *updateRect = exposed.Box();
  int kind = exposed.Kind();
  if (flags & SW_SCROLLCHILDREN) {
    for (HWND c : std::vector<HWND>(w->Children)) {
      Window* cw = WinRaw(c);
      if (!cw) continue;
      TRect cr = cw->Rect;
      // ScrollWindowEx given a scroll rect moves only children that overlap it. ScrollWindow moves
      // every child.
      if (!moveAllChildren && scroll) {
        TRect tmp;
        if (!IntersectRect(tmp, cr, area)) continue;
      }
      SetWindowPosInternal(c, nullptr, cr.Left + dx, cr.Top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  if (Window* ww = WinRaw(hwnd)) Touch(*ww);
  return kind;
}
}  // namespace

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
  // The exposed area is always invalidated and erased. Children move only when the whole client
  // area scrolls.
  UINT flags = SW_INVALIDATE | SW_ERASE | (scroll ? 0u : SW_SCROLLCHILDREN);
  return ScrollImpl(hwnd, dx, dy, scroll, clip, nullptr, nullptr, flags, true) != ERROR;
}

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateRect,
                   UINT flags) {
  return ScrollImpl(hwnd, dx, dy, scroll, clip, update, updateRect, flags, false);
}

BOOL ScrollDC(HDC dc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateRect) {
  auto d = Dc(dc);
  if (!d) return FALSE;
  DcTargetInfo t = DcTarget(dc);
  if (!t.Bitmap) return FALSE;
  // Scroll and clip arrive in DC coordinates and are shifted by the DC origin into bitmap
  // coordinates, limited to the DC clip. The exposed region is shifted back before it is returned.
  TRect bounds = t.ClipRect;  // bitmap coordinates
  TRect area = bounds;
  if (scroll) {
    TRect a = *scroll;
    OffsetRect(a, t.Origin.X, t.Origin.Y);
    IntersectRect(area, a, bounds);
  }
  TRect clipRect = bounds;
  if (clip) {
    TRect c = *clip;
    OffsetRect(c, t.Origin.X, t.Origin.Y);
    IntersectRect(clipRect, c, bounds);
  }
  MoveSurfacePixels(*t.Bitmap, area, clipRect, dx, dy);
  TRect moved = area;
  OffsetRect(moved, dx, dy);
  Region exposed = Region(area).Intersect(Region(clipRect)).Subtract(Region(moved));
  exposed.Offset(-t.Origin.X, -t.Origin.Y);
  if (update)
    if (auto o = Obj(update); o && o->Kind == GdiKind::Region) o->Rgn = exposed;
  if (updateRect) *updateRect = exposed.Box();
  DcChanged(dc);
  return TRUE;
}

BOOL PrintWindow(HWND hwnd, HDC dc, UINT flags) {
  Window* w = WinRaw(hwnd);
  if (!w || !Dc(dc)) return FALSE;
  TBitmap32 pic;
  // The whole window, frame and children, is composed first. Either the client part, taken from
  // the client offset, or the whole picture is then copied to the DC at 0,0.
  kxwin::ComposeWindow(hwnd, pic);
  HDC mem = CreateBitmap32DC(&pic);
  if (flags & PW_CLIENTONLY)
    BitBlt(dc, 0, 0, w->Client.Width(), w->Client.Height(), mem, w->Client.Left, w->Client.Top, SRCCOPY);
  else
    BitBlt(dc, 0, 0, pic.Width(), pic.Height(), mem, 0, 0, SRCCOPY);
  DeleteDC(mem);
  return TRUE;
}

BOOL GetWindowSurfaceRect(HWND hwnd, RECT* rect) {
  Window* w = WinRaw(hwnd);
  if (!w || !rect) return FALSE;
  *rect = w->Surface.BoundsRect();
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Window regions
// ---------------------------------------------------------------------------------------------
int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw) {
  WindowPtr w = Win(hwnd);
  if (!w) return 0;
  auto o = Obj(rgn);
  // A handle that is not a region fails with 0 and leaves the window unchanged. A null handle
  // removes the region.
  if (rgn && (!o || o->Kind != GdiKind::Region)) return 0;
  if (o) {
    w->HasRgn = true;
    w->Rgn = o->Rgn;
    DeleteObject(rgn);  // the window owns the region now
  } else {
    w->HasRgn = false;
    w->Rgn = Region();
  }
  Touch(*w);
  // The frame change is applied through a position update without moving or resizing, and without
  // redrawing when redraw is FALSE.
  SetWindowPosInternal(hwnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED |
                           (redraw ? 0 : SWP_NOREDRAW));
  return 1;
}

int GetWindowRgn(HWND hwnd, HRGN copyInto) {
  Window* w = WinRaw(hwnd);
  auto o = Obj(copyInto);
  // Fails with ERROR when the window has no region set.
  if (!w || !w->HasRgn || !o || o->Kind != GdiKind::Region) return ERROR;
  o->Rgn = w->Rgn;
  return o->Rgn.Kind();
}

int GetWindowRgnBox(HWND hwnd, RECT* box) {
  Window* w = WinRaw(hwnd);
  if (!w || !w->HasRgn || !box) return ERROR;
  *box = w->Rgn.Box();
  return w->Rgn.Kind();
}

// ---------------------------------------------------------------------------------------------
// Layered windows and animation
// ---------------------------------------------------------------------------------------------
BOOL UpdateLayeredWindow(HWND hwnd, HDC, const POINT* dstPt, const SIZE* size, HDC srcDc, const POINT* srcPt,
                         COLORREF key, const BLENDFUNCTION* blend, DWORD flags) {
  WindowPtr w = Win(hwnd);
  // A window uses either UpdateLayeredWindow or SetLayeredWindowAttributes, whichever was called
  // first; the other call fails. The size defaults to the window size and must lie between 1 and
  // 32767.
  if (!w || !(w->ExStyle & WS_EX_LAYERED) || w->LayeredAttrSet) return FALSE;
  int cx = size ? int(size->cx) : w->Rect.Width();
  int cy = size ? int(size->cy) : w->Rect.Height();
  if (cx <= 0 || cy <= 0 || cx > 32767 || cy > 32767) return FALSE;
  // Copies cx by cy pixels from the source bitmap, starting at srcPt plus the DC origin. Pixels
  // outside the bitmap stay 0, which counts as see-through.
  if (srcDc) {
    DcTargetInfo t = DcTarget(srcDc);
    if (!t.Bitmap) return FALSE;
    TPoint sp = srcPt ? *srcPt : TPoint{};
    w->LayeredImage.SetSize(cx, cy);
    w->LayeredImage.Clear(0);
    TRect sb = t.Bitmap->BoundsRect();
    for (int y = 0; y < cy; ++y) {
      int sy = sp.Y + y + t.Origin.Y;
      if (sy < sb.Top || sy >= sb.Bottom) continue;
      const TColor32* src = t.Bitmap->ScanLine(sy);
      TColor32* dst = w->LayeredImage.ScanLine(y);
      for (int x = 0; x < cx; ++x) {
        int sx = sp.X + x + t.Origin.X;
        if (sx >= sb.Left && sx < sb.Right) dst[x] = src[sx];
      }
    }
  } else if (w->LayeredImage.Width() != cx || w->LayeredImage.Height() != cy) {
    return FALSE;
  }
  w->PerPixel = true;
  w->UlwAlpha = blend ? blend->SourceConstantAlpha : 255;
  // Per-pixel alpha applies only with ULW_ALPHA, a blend carrying AC_SRC_ALPHA, and no ULW_OPAQUE.
  w->UlwUseAlpha = (flags & ULW_ALPHA) && blend && (blend->AlphaFormat & AC_SRC_ALPHA) && !(flags & ULW_OPAQUE);
  w->UlwKeyed = (flags & ULW_COLORKEY) != 0;
  w->UlwKey = key;
  UINT swp = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
  int x = dstPt ? dstPt->X : w->Rect.Left, y = dstPt ? dstPt->Y : w->Rect.Top;
  if (!dstPt) swp |= SWP_NOMOVE;
  if (cx == w->Rect.Width() && cy == w->Rect.Height()) swp |= SWP_NOSIZE;
  // dstPt is in screen coordinates. For a child window it is converted to the parent's client
  // coordinates.
  if (w->Parent && dstPt) {
    if (Window* p = WinRaw(w->Parent)) {
      TPoint o = ClientOriginScreen(*p);
      x -= o.X;
      y -= o.Y;
    }
  }
  // The window is repositioned only when it actually moves or resizes.
  if ((swp & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
    SetWindowPosInternal(hwnd, nullptr, x, y, cx, cy, swp);
  if (Window* ww = WinRaw(hwnd)) Touch(*ww);
  return TRUE;
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
  Window* w = WinRaw(hwnd);
  // Fails once UpdateLayeredWindow has made the window per-pixel.
  if (!w || !(w->ExStyle & WS_EX_LAYERED) || w->PerPixel) return FALSE;
  w->LayeredAttrSet = true;
  w->LwaAlpha = alpha;
  w->LwaKey = key;
  w->LwaFlags = flags;
  Touch(*w);
  return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags) {
  Window* w = WinRaw(hwnd);
  if (!w || !(w->ExStyle & WS_EX_LAYERED) || !w->LayeredAttrSet) return FALSE;
  if (key) *key = w->LwaKey;
  if (alpha) *alpha = w->LwaAlpha;
  if (flags) *flags = w->LwaFlags;
  return TRUE;
}

BOOL AnimateWindow(HWND hwnd, DWORD time, DWORD flags) {
  WindowPtr w = Win(hwnd);
  if (!w) return FALSE;
  bool hide = (flags & AW_HIDE) != 0;
  bool visible = (w->Style & WS_VISIBLE) != 0;
  // Fails when the request matches the current state, such as showing a visible window, and for a
  // blend on a child window. A time of 0 means 200 ms.
  if (hide != visible) return FALSE;
  if ((flags & AW_BLEND) && (w->Style & WS_CHILD)) return FALSE;
  bool blend = (flags & AW_BLEND) != 0;
  if (time == 0) time = 200;
  if (!hide) {
    // Alpha starts at 0 before showing, so the first composition of a blended window shows
    // nothing.
    if (blend) w->AnimAlpha = 0;
    w->Animating = true;
    ShowWindow(hwnd, (flags & AW_ACTIVATE) ? SW_SHOW : SW_SHOWNA);
    if (!Win(hwnd)) return FALSE;
  }
  w->Animating = true;
  // The animation runs on the clock in 10 ms steps.
  for (DWORD t = 0; t < time; t += 10) {
    DWORD step = std::min<DWORD>(10, time - t);
    if (blend) {
      // The alpha after each step is (t + step) * 255 / time. For time = 25 the steps are 10, 10
      // and 5 ms, giving 102, 204 and 255 when showing, and 153, 51 and 0 when hiding.
      int a = int((std::uint64_t(t + step) * 255) / time);
      w->AnimAlpha = BYTE(hide ? 255 - a : a);
      Touch(*w);
    }
    // With RealTime set the thread sleeps; otherwise the simulated clock is advanced by the same
    // amount.
    if (S().RealTime) std::this_thread::sleep_for(std::chrono::milliseconds(step));
    else kxwin::AdvanceClock(step);
    // The window may be destroyed between steps, and the animation then reports failure.
    if (!Win(hwnd)) return FALSE;
  }
  w->Animating = false;
  // Hiding happens before alpha is reset to 255, so a hidden window never shows at full opacity.
  if (hide) ShowWindow(hwnd, SW_HIDE);
  w->AnimAlpha = 255;
  Touch(*w);
  return TRUE;
}
