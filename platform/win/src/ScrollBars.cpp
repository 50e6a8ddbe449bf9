// Window scroll bars: the state behind SetScrollInfo and friends, their look in the non-client
// area, and the mouse on them (arrows, page areas and the dragged thumb).
#include <algorithm>

#include "WinCore.h"

using namespace kxwin::detail;

namespace kxwin::detail {
namespace {

// Keeps per-window scroll bar state for the horizontal (index 0) and vertical (index 1) bars,
// draws both bars into the window surface outside its client rect, and runs modal mouse loops for
// clicks on them. Measure turns a bar's range, page and position into arrow, track and thumb
// lengths; drawing, hit testing in ScrollBarMouseDown and GetScrollBarInfo all use it, so they
// agree pixel for pixel. A press on an arrow or page area repeats WM_HSCROLL or WM_VSCROLL codes
// on a timer, while a thumb drag updates only TrackPos and sends SB_THUMBTRACK. The Win32 entry
// points at the end read and change the same ScrollBarState and show or hide bars through the
// window style.
int BarIndex(int bar) { return bar == SB_HORZ ? 0 : bar == SB_VERT ? 1 : -1; }
DWORD BarStyle(int index) { return index == 0 ? WS_HSCROLL : WS_VSCROLL; }
UINT ScrollMessage(int index) { return index == 0 ? WM_HSCROLL : WM_VSCROLL; }

int MaxPos(const ScrollBarState& sb) {
  // Largest position with a full page in view, Max - (Page - 1), never below Min; e.g. Min 0, Max
  // 99, Page 10 gives 90, and Page 0 gives Max. Capping the page keeps the conversion to int in
  // range.
  int page = sb.Page > 0 ? int(std::min<UINT>(sb.Page, 0x7FFFFFFF)) - 1 : 0;
  return std::max(sb.Min, sb.Max - page);
}

// Thumb and arrows along a bar of `length` pixels and `breadth` across.
struct Geometry {
  int Arrow = 0;   // each arrow button's length
  int Track = 0;   // between the arrows
  int Thumb = 0;   // thumb length
  int ThumbStart = 0;  // from the bar's start
};

// Arrows are square up to half the bar, the thumb takes Page/range of the track but at least 8
// pixels, and its offset scales pos over Min..MaxPos. E.g. length 200, breadth 16, range 0..99,
// Page 10, pos 45: Arrow 16, Track 168, Thumb 16, movable 152, MaxPos 90, offset 76, ThumbStart
// 92.
Geometry Measure(const ScrollBarState& sb, int length, int breadth, int pos) {
  Geometry g;
  g.Arrow = std::min(breadth, length / 2);
  g.Track = std::max(0, length - 2 * g.Arrow);
  long long range = (long long)sb.Max - sb.Min + 1;
  // A range below one (Max under Min) counts as one, so the division stays defined; long long
  // keeps Max - Min + 1 from overflowing.
  if (range <= 0) range = 1;
  if (sb.Page > 0)
    g.Thumb = int(std::min<long long>(g.Track, std::max<long long>(8, (long long)g.Track * sb.Page / range)));
  else
    g.Thumb = std::min(breadth, g.Track);
  int movable = g.Track - g.Thumb;
  int maxPos = MaxPos(sb);
  long long span = (long long)maxPos - sb.Min;
  // pos is clamped first, and a bar with nothing to scroll keeps its thumb at the track start.
  int off = span > 0 ? int((long long)movable * (std::clamp(pos, sb.Min, maxPos) - sb.Min) / span) : 0;
  g.ThumbStart = g.Arrow + off;
  return g;
}

TColor32 Sys(int index) { return ColorRefTo32(GetSysColor(index)); }

// Draws a small triangle of four lines centred in r, each line wider than the one before,
// narrowest at the tip that points in dir.
void DrawArrowGlyph(TBitmap32& s, const TRect& r, int dir, TColor32 c) {
  // dir: 0 left, 1 up, 2 right, 3 down
  int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
  for (int k = 0; k < 4; ++k) {
    switch (dir) {
      case 0: s.VertLineS(cx - 2 + k, cy - k, cy + k, c); break;
      case 2: s.VertLineS(cx + 1 - k, cy - k, cy + k, c); break;
      case 1: s.HorzLineS(cx - k, cy - 2 + k, cx + k, c); break;
      default: s.HorzLineS(cx - k, cy + 1 - k, cx + k, c); break;
    }
  }
}

void DrawButton(TBitmap32& s, const TRect& r) {
  s.FillRectS(r, Sys(COLOR_BTNFACE));
  s.FrameRectS(r, Sys(COLOR_BTNSHADOW));
}

// Paints the frame at once when IsVisibleChain holds and painting is not locked; otherwise only
// sets NcPending.
void NcRepaint(HWND hwnd) {
  Window* w = WinRaw(hwnd);
  if (w && IsVisibleChain(*w) && !PaintLocked(*w)) SendMessage(hwnd, WM_NCPAINT, 1, 0);
  else if (w) w->NcPending = true;
}

void SetBarVisible(HWND hwnd, int index, bool show) {
  Window* w = WinRaw(hwnd);
  if (!w) return;
  DWORD bit = BarStyle(index);
  bool has = (w->Style & bit) != 0;
  if (has == show) return;
  if (show) w->Style |= bit;
  else w->Style &= ~bit;
  // SWP_FRAMECHANGED without moving or sizing asks for the frame to be recalculated for the
  // changed style.
  SetWindowPosInternal(hwnd, nullptr, 0, 0, 0, 0,
                       SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// Rect in window coordinates just outside the client rect: the vertical bar to its right, the
// horizontal one below, each at least one pixel thick; empty for an unknown bar, a missing style
// bit or a minimized window.
TRect ScrollBarRect(const Window& w, int bar) {
  int i = BarIndex(bar);
  if (i < 0 || !(w.Style & BarStyle(i)) || (w.Style & WS_MINIMIZE)) return TRect{};
  const TRect& c = w.Client;
  if (i == 1) return TRect{c.Right, c.Top, c.Right + std::max(1, GetSystemMetrics(SM_CXVSCROLL)), c.Bottom};
  return TRect{c.Left, c.Bottom, c.Right, c.Bottom + std::max(1, GetSystemMetrics(SM_CYHSCROLL))};
}

void DrawScrollBars(Window& w) {
  TBitmap32& s = w.Surface;
  for (int i = 0; i < 2; ++i) {
    TRect r = ScrollBarRect(w, i == 0 ? SB_HORZ : SB_VERT);
    if (r.Width() <= 0 || r.Height() <= 0) continue;
    const ScrollBarState& sb = w.Scroll[i];
    bool vertical = i == 1;
    int length = vertical ? r.Height() : r.Width(), breadth = vertical ? r.Width() : r.Height();
    // While dragging, the thumb is drawn at TrackPos so it follows the mouse even though Pos has
    // not changed.
    Geometry g = Measure(sb, length, breadth, sb.Tracking ? sb.TrackPos : sb.Pos);
    s.FillRectS(r, Sys(COLOR_SCROLLBAR));
    // Arrows grey out and the thumb disappears when both arrows are disabled or there is nothing
    // to scroll.
    bool enabled = sb.Disabled != ESB_DISABLE_BOTH && MaxPos(sb) > sb.Min;
    TColor32 glyph = Sys(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    auto part = [&](int from, int len) {
      return vertical ? TRect{r.Left, r.Top + from, r.Right, r.Top + from + len}
                      : TRect{r.Left + from, r.Top, r.Left + from + len, r.Bottom};
    };
    TRect a1 = part(0, g.Arrow), a2 = part(length - g.Arrow, g.Arrow);
    DrawButton(s, a1);
    DrawButton(s, a2);
    DrawArrowGlyph(s, a1, vertical ? 1 : 0, glyph);
    DrawArrowGlyph(s, a2, vertical ? 3 : 2, glyph);
    if (enabled && g.Thumb > 0) DrawButton(s, part(g.ThumbStart, g.Thumb));
  }
  // The corner square where both bars meet is filled with the button face colour.
  if ((w.Style & WS_HSCROLL) && (w.Style & WS_VSCROLL)) {
    TRect v = ScrollBarRect(w, SB_VERT), h = ScrollBarRect(w, SB_HORZ);
    s.FillRectS(TRect{v.Left, h.Top, v.Right, h.Bottom}, Sys(COLOR_BTNFACE));
  }
}

namespace {
constexpr UINT kRepeatDelay = 400;  // ms before an arrow or page area held down repeats
constexpr UINT kRepeatRate = 50;    // ms between repeats

// Arrow or page area pressed: the code is sent at once and, while the button stays down over the
// same part, again after the delay and then at the repeat rate; SB_ENDSCROLL on release.
void ArrowOrPageLoop(HWND hwnd, int i, WPARAM code, const TRect& r, TPoint org) {
  const UINT msg = ScrollMessage(i);
  const bool vertical = i == 1;
  SendMessage(hwnd, msg, MAKEWPARAM(int(code), 0), 0);
  if (!IsWindow(hwnd)) return;
  // Cursor in screen coordinates, updated from mouse messages; subtracting org converts it to
  // window coordinates.
  TPoint cursor = S().CursorPos;
  // Whether the part under the cursor still asks for this code (a page area ends at the thumb).
  auto stillOver = [&]() {
    Window* w = WinRaw(hwnd);
    if (!w) return false;
    const ScrollBarState& sb = w->Scroll[i];
    int length = vertical ? r.Height() : r.Width(), breadth = vertical ? r.Width() : r.Height();
    int at = vertical ? cursor.Y - org.Y - r.Top : cursor.X - org.X - r.Left;
    int across = vertical ? cursor.X - org.X - r.Left : cursor.Y - org.Y - r.Top;
    if (at < 0 || at >= length || across < 0 || across >= breadth) return false;
    // Measured with the current Pos, so after each page step the thumb moves and the repeat stops
    // once the thumb reaches the cursor.
    Geometry g = Measure(sb, length, breadth, sb.Pos);
    switch (code) {
      case SB_LINEUP: return at < g.Arrow;
      case SB_LINEDOWN: return at >= length - g.Arrow;
      case SB_PAGEUP: return at >= g.Arrow && at < g.ThumbStart;
      default: return at < length - g.Arrow && at >= g.ThumbStart + g.Thumb;
    }
  };
  // A thread timer (no window) that first fires after the delay; the first tick resets it to the
  // repeat rate.
  UINT_PTR timer = SetTimer(nullptr, 0, kRepeatDelay, nullptr);
  SetCapture(hwnd);
  MSG m;
  ModalMessages fetch;
  for (;;) {
    // The loop ends when the window is gone, capture is lost, the fetch ends, WM_CANCELMODE
    // arrives or the button is released.
    if (!Win(hwnd) || GetCapture() != hwnd) break;
    if (!fetch.Next(m)) break;
    if (m.message == WM_CANCELMODE) break;
    if (m.message == WM_TIMER && m.hwnd == nullptr && m.wParam == timer) {
      SetTimer(nullptr, timer, kRepeatRate, nullptr);
      if (stillOver()) SendMessage(hwnd, msg, MAKEWPARAM(int(code), 0), 0);
      continue;
    }
    if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
      cursor = m.pt;
      continue;
    }
    if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) break;
    if (IsMouseMessage(m.message) || m.message == WM_KEYDOWN || m.message == WM_KEYUP || m.message == WM_CHAR)
      continue;  // swallowed while the part is held
    // Other messages, such as paints and timers for other windows, are dispatched normally.
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  KillTimer(nullptr, timer);
  if (GetCapture() == hwnd) ReleaseCapture();
  // SB_ENDSCROLL follows whichever way the loop ended, as long as the window still exists.
  if (IsWindow(hwnd)) SendMessage(hwnd, msg, SB_ENDSCROLL, 0);
  fetch.Repost();
}
}  // namespace

// pt is in screen coordinates; the window origin converts it to a distance along the bar.
void ScrollBarMouseDown(HWND hwnd, int bar, TPoint pt) {
  WindowPtr w = Win(hwnd);
  int i = BarIndex(bar);
  if (!w || i < 0) return;
  TRect r = ScrollBarRect(*w, bar);
  if (r.Width() <= 0 || r.Height() <= 0) return;
  ScrollBarState& sb = w->Scroll[i];
  // Clicks on a bar with both arrows disabled or nothing to scroll do nothing.
  if (sb.Disabled == ESB_DISABLE_BOTH || MaxPos(sb) <= sb.Min) return;
  TPoint org = WindowOriginScreen(*w);
  bool vertical = i == 1;
  int length = vertical ? r.Height() : r.Width(), breadth = vertical ? r.Width() : r.Height();
  int at = vertical ? pt.Y - org.Y - r.Top : pt.X - org.X - r.Left;
  Geometry g = Measure(sb, length, breadth, sb.Pos);
  const UINT msg = ScrollMessage(i);
  WPARAM code;
  // Hit order: arrows first, then the page areas either side of the thumb, otherwise the thumb
  // itself.
  if (at < g.Arrow) code = SB_LINEUP;
  else if (at >= length - g.Arrow) code = SB_LINEDOWN;
  else if (at < g.ThumbStart) code = SB_PAGEUP;
  else if (at >= g.ThumbStart + g.Thumb) code = SB_PAGEDOWN;
  else code = SB_THUMBTRACK;
  if (code != SB_THUMBTRACK) {
    ArrowOrPageLoop(hwnd, i, code, r, org);
    return;
  }
  // Dragging the thumb: SB_THUMBTRACK while it moves, SB_THUMBPOSITION where it is let go.
  const int grab = at - g.ThumbStart;
  const int movable = g.Track - g.Thumb;
  const int minPos = sb.Min, maxPos = MaxPos(sb);
  // Maps a cursor point back to a position, rounding to the nearest; with the Measure example
  // (movable 152, positions 0..90) an offset of 76 gives (76*90 + 76) / 152 = 45.
  auto posAt = [&](TPoint p) {
    int a = vertical ? p.Y - org.Y - r.Top : p.X - org.X - r.Left;
    int off = std::clamp(a - grab - g.Arrow, 0, std::max(0, movable));
    if (movable <= 0) return minPos;
    return minPos + int(((long long)off * (maxPos - minPos) + movable / 2) / movable);
  };
  // Pos stays unchanged during the drag; only TrackPos follows it.
  sb.Tracking = true;
  sb.TrackPos = sb.Pos;
  SetCapture(hwnd);
  MSG m;
  ModalMessages fetch;
  int last = sb.Pos;
  for (;;) {
    if (!Win(hwnd) || GetCapture() != hwnd) break;
    if (!fetch.Next(m)) break;
    if (m.message == WM_CANCELMODE) break;
    if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
      int p = posAt(m.pt);
      if (p != last) {
        last = p;
        // The window is looked up again after each SendMessage because a handler may destroy it.
        if (Window* ww = WinRaw(hwnd)) {
          ww->Scroll[i].TrackPos = p;
          NcRepaint(hwnd);
        }
        // The high word carries only the low 16 bits of the position; GetScrollInfo with
        // SIF_TRACKPOS returns the full value.
        SendMessage(hwnd, msg, MAKEWPARAM(int(SB_THUMBTRACK), p & 0xFFFF), 0);
      }
      continue;
    }
    if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) {
      // The release point decides the final position even if no move came before it.
      last = posAt(m.pt);
      break;
    }
    if (m.message == WM_KEYDOWN || m.message == WM_KEYUP || m.message == WM_CHAR || IsMouseMessage(m.message))
      continue;  // swallowed while the thumb is held
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  if (Window* ww = WinRaw(hwnd)) {
    // nTrackPos (SIF_TRACKPOS) still holds the released position during SB_THUMBPOSITION.
    ww->Scroll[i].TrackPos = last;
    SendMessage(hwnd, msg, MAKEWPARAM(int(SB_THUMBPOSITION), last & 0xFFFF), 0);
    // Tracking is cleared only after SB_THUMBPOSITION returns, so GetScrollInfo during that
    // message still reports TrackPos.
    if (Window* w2 = WinRaw(hwnd)) w2->Scroll[i].Tracking = false;
    if (IsWindow(hwnd)) SendMessage(hwnd, msg, SB_ENDSCROLL, 0);
    if (IsWindow(hwnd)) NcRepaint(hwnd);
  }
  fetch.Repost();
}

}  // namespace kxwin::detail

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
  Window* w = WinRaw(hwnd);
  int i = BarIndex(bar);
  if (!w || i < 0 || !info) return 0;
  ScrollBarState& sb = w->Scroll[i];
  bool rangeChanged = false;
  if (info->fMask & SIF_RANGE) {
    rangeChanged = sb.Min != info->nMin || sb.Max != info->nMax;
    sb.Min = info->nMin;
    // Max is raised to Min when below it.
    sb.Max = std::max(info->nMin, info->nMax);
  }
  if (info->fMask & SIF_PAGE) {
    long long range = (long long)sb.Max - sb.Min + 1;
    // The page is capped at the range size; e.g. range 0..99 caps nPage 500 to 100.
    UINT page = UINT(std::min<long long>(info->nPage, range));
    rangeChanged = rangeChanged || page != sb.Page;
    sb.Page = page;
  }
  if (info->fMask & SIF_POS) sb.Pos = info->nPos;
  // Pos is clamped on every call, even without SIF_POS, so a shrinking range pulls it back; e.g.
  // 0..99 with Page 10 clamps 200 to 90.
  sb.Pos = std::clamp(sb.Pos, sb.Min, MaxPos(sb));
  int pos = sb.Pos;
  if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
    // The bar shows while there is something to scroll (or stays, disabled, with SIF_DISABLENOSCROLL).
    bool needed = MaxPos(sb) > sb.Min;
    // Only range or page changes touch visibility: the bar is shown when needed and hidden
    // otherwise, except that SIF_DISABLENOSCROLL leaves an unneeded bar as it is.
    if (needed || !(info->fMask & SIF_DISABLENOSCROLL)) SetBarVisible(hwnd, i, needed);
    (void)rangeChanged;
  }
  if (redraw) NcRepaint(hwnd);
  // Returns the clamped position.
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
  Window* w = WinRaw(hwnd);
  int i = BarIndex(bar);
  if (!w || i < 0 || !info) return FALSE;
  const ScrollBarState& sb = w->Scroll[i];
  if (info->fMask & SIF_RANGE) {
    info->nMin = sb.Min;
    info->nMax = sb.Max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = sb.Page;
  if (info->fMask & SIF_POS) info->nPos = sb.Pos;
  // Outside a drag the track position equals Pos.
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = sb.Tracking ? sb.TrackPos : sb.Pos;
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  Window* w = WinRaw(hwnd);
  int i = BarIndex(bar);
  if (!w || i < 0) return 0;
  // Returns the position from before the call; SetScrollInfo clamps the new one.
  int old = w->Scroll[i].Pos;
  SCROLLINFO si;
  si.fMask = SIF_POS;
  si.nPos = pos;
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  Window* w = WinRaw(hwnd);
  int i = BarIndex(bar);
  return (w && i >= 0) ? w->Scroll[i].Pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  if (!WinRaw(hwnd) || BarIndex(bar) < 0) return FALSE;
  SCROLLINFO si;
  si.fMask = SIF_RANGE;
  si.nMin = minPos;
  si.nMax = maxPos;
  SetScrollInfo(hwnd, bar, &si, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
  Window* w = WinRaw(hwnd);
  int i = BarIndex(bar);
  if (!w || i < 0) return FALSE;
  if (minPos) *minPos = w->Scroll[i].Min;
  if (maxPos) *maxPos = w->Scroll[i].Max;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (!WinRaw(hwnd)) return FALSE;
  if (bar == SB_HORZ || bar == SB_BOTH) SetBarVisible(hwnd, 0, show != FALSE);
  if (bar == SB_VERT || bar == SB_BOTH) SetBarVisible(hwnd, 1, show != FALSE);
  // FALSE for any bar code other than SB_HORZ, SB_VERT and SB_BOTH, which changes nothing.
  return bar == SB_HORZ || bar == SB_VERT || bar == SB_BOTH;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  Window* w = WinRaw(hwnd);
  if (!w) return FALSE;
  // The arrows value is stored as given; drawing and mouse handling here act only on
  // ESB_DISABLE_BOTH.
  if (bar == UINT(SB_HORZ) || bar == UINT(SB_BOTH)) w->Scroll[0].Disabled = arrows;
  if (bar == UINT(SB_VERT) || bar == UINT(SB_BOTH)) w->Scroll[1].Disabled = arrows;
  NcRepaint(hwnd);
  return TRUE;
}

BOOL GetScrollBarInfo(HWND hwnd, LONG idObject, SCROLLBARINFO* info) {
  Window* w = WinRaw(hwnd);
  if (!w || !info) return FALSE;
  int bar = idObject == OBJID_VSCROLL ? SB_VERT : idObject == OBJID_HSCROLL ? SB_HORZ : -1;
  if (bar < 0) return FALSE;
  int i = BarIndex(bar);
  TRect r = ScrollBarRect(*w, bar);
  TPoint org = WindowOriginScreen(*w);
  *info = SCROLLBARINFO{};
  // The bar rect is reported in screen coordinates and the arrow and thumb values relative to the
  // bar's start; a hidden bar yields a zero-sized rect and zeroed fields.
  OffsetRect(r, org.X, org.Y);
  info->rcScrollBar = r;
  if (r.Width() <= 0 || r.Height() <= 0) return TRUE;
  bool vertical = bar == SB_VERT;
  const ScrollBarState& sb = w->Scroll[i];
  Geometry g = Measure(sb, vertical ? r.Height() : r.Width(), vertical ? r.Width() : r.Height(),
                       sb.Tracking ? sb.TrackPos : sb.Pos);
  info->dxyLineButton = g.Arrow;
  info->xyThumbTop = g.ThumbStart;
  info->xyThumbBottom = g.ThumbStart + g.Thumb;
  return TRUE;
}
