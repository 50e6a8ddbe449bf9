// Geometry and z-order: SetWindowPos, ShowWindow, minimise/maximise/restore, deferred
// positioning, placement and finding windows under a point.
#include <algorithm>

#include "WinCore.h"

using namespace kxwin::detail;

namespace kxwin::detail {

// Fills the default MINMAXINFO that is sent with WM_GETMINMAXINFO. For a child window the work and
// monitor areas are both the parent's client rect at origin 0,0. A top-level window uses the
// nearest monitor, or the virtual screen if the monitor lookup fails. The maximised size reaches
// one frame width past each edge so the frame lies outside the work area: with a 1920x1040 work
// area and an 8x8 frame this gives 1936x1056 at -8,-8 when the work area and monitor share a
// top-left corner.
void ComputeMinMax(Window& w, MINMAXINFO& mmi, TRect& work, TRect& mon) {
  TPoint b = FrameSize(w.Style, w.ExStyle);
  if ((w.Style & WS_CHILD) && w.Parent) {
    Window* p = WinRaw(w.Parent);
    work = p ? Rect(0, 0, p->Client.Width(), p->Client.Height()) : TRect{};
    mon = work;
  } else {
    MONITORINFO mi;
    HMONITOR m = MonitorFromWindow(w.Handle, MONITOR_DEFAULTTONEAREST);
    if (m && GetMonitorInfo(m, &mi)) {
      work = mi.rcWork;
      mon = mi.rcMonitor;
    } else {
      work = mon = VirtualScreenRect();
    }
  }
  mmi = MINMAXINFO{};
  mmi.ptMaxSize = TPoint{work.Width() + 2 * b.X, work.Height() + 2 * b.Y};
  mmi.ptMaxPosition = TPoint{work.Left - mon.Left - b.X, work.Top - mon.Top - b.Y};
  int minX = GetSystemMetrics(SM_CXMINTRACK), minY = GetSystemMetrics(SM_CYMINTRACK);
  // A metric of zero or less falls back to a 136x39 minimum tracking size.
  mmi.ptMinTrackSize = TPoint{minX > 0 ? minX : 136, minY > 0 ? minY : 39};
  TRect vs = VirtualScreenRect();
  int maxX = GetSystemMetrics(SM_CXMAXTRACK), maxY = GetSystemMetrics(SM_CYMAXTRACK);
  // The maximum tracking size is never less than the whole virtual screen plus a frame on each
  // side and 16 spare pixels, whatever the metric reports.
  mmi.ptMaxTrackSize = TPoint{std::max(maxX, vs.Width() + 2 * b.X + 16), std::max(maxY, vs.Height() + 2 * b.Y + 16)};
}

namespace {

// Handles with no window record count as non-topmost, so the partitions below sort them into the
// lower band.
bool IsTopmost(HWND h) {
  Window* w = WinRaw(h);
  return w && (w->ExStyle & WS_EX_TOPMOST);
}

// Depth-first walk over the top-level windows: each window owned by `owner` is appended, then the
// windows it owns. If A owns B and B owns C, out becomes B, C. The find check keeps a window from
// being added twice, which also ends the walk if an owner chain loops back on itself.
void CollectOwned(HWND owner, std::vector<HWND>& out) {
  for (HWND t : S().TopLevels) {
    Window* o = WinRaw(t);
    if (o && o->Owner == owner && std::find(out.begin(), out.end(), t) == out.end()) {
      out.push_back(t);
      CollectOwned(t, out);
    }
  }
}

// The front of the sibling list is the top of the z-order: inserting at begin() raises a window
// and push_back() sends it to the bottom. Child windows are placed directly, with no topmost band.
// For top-level windows the topmost bit may change, the list is then partitioned so the topmost
// band stays in front, and windows owned by a raised window are moved just above it.
void ApplyZOrder(Window& w, HWND after, UINT flags) {
  std::vector<HWND>* list = SiblingList(w);
  if (!list) return;
  HWND h = w.Handle;
  bool top = !w.Parent;
  // Removing the window first keeps the reinsertion from making a duplicate and keeps the `after`
  // search from finding the window itself.
  list->erase(std::remove(list->begin(), list->end(), h), list->end());
  // The topmost band starts at begin(). The non-topmost band starts at the first non-topmost
  // entry, or at end() if every entry is topmost.
  auto frontOfBand = [&](bool topmost) {
    if (topmost) return list->begin();
    return std::find_if(list->begin(), list->end(), [](HWND x) { return !IsTopmost(x); });
  };
  bool placedAtTop = false;
  if (!top) {
    if (after == HWND_BOTTOM) list->push_back(h);
    else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
      list->insert(list->begin(), h);
      placedAtTop = true;
    } else {
      auto it = std::find(list->begin(), list->end(), after);
      // An unknown insert-after handle puts the child on top.
      if (it == list->end()) list->insert(list->begin(), h);
      else list->insert(it + 1, h);
    }
    return;
  }
  if (after == HWND_TOPMOST) {
    w.ExStyle |= WS_EX_TOPMOST;
    list->insert(list->begin(), h);
    placedAtTop = true;
  } else if (after == HWND_NOTOPMOST) {
    w.ExStyle &= ~WS_EX_TOPMOST;
    list->insert(frontOfBand(false), h);
    placedAtTop = true;
  } else if (after == HWND_TOP) {
    // HWND_TOP raises the window only to the front of its own band, so a non-topmost window never
    // goes above topmost ones.
    list->insert(frontOfBand((w.ExStyle & WS_EX_TOPMOST) != 0), h);
    placedAtTop = true;
  } else if (after == HWND_BOTTOM) {
    w.ExStyle &= ~WS_EX_TOPMOST;
    list->push_back(h);
  } else {
    auto it = std::find(list->begin(), list->end(), after);
    // An unknown insert-after handle puts the window at the front of its own band.
    if (it == list->end()) list->insert(frontOfBand((w.ExStyle & WS_EX_TOPMOST) != 0), h);
    else list->insert(it + 1, h);
  }
  // stable_partition keeps the order inside each band. A non-topmost window inserted just below a
  // topmost one ends up at the front of the non-topmost band.
  std::stable_partition(list->begin(), list->end(), [](HWND x) { return IsTopmost(x); });
  if (placedAtTop && !(flags & SWP_NOOWNERZORDER)) {
    // Owned windows stay above their owner.
    std::vector<HWND> owned;
    CollectOwned(h, owned);
    if (owned.empty()) return;
    // The owned windows are gathered in their current list order so that their stacking among
    // themselves stays the same.
    std::vector<HWND> ordered;
    for (HWND x : *list)
      if (std::find(owned.begin(), owned.end(), x) != owned.end()) ordered.push_back(x);
    for (HWND x : ordered) list->erase(std::remove(list->begin(), list->end(), x), list->end());
    auto pos = std::find(list->begin(), list->end(), h);
    // Inserting before the owner places the owned windows directly above it. Owned windows can
    // have a different topmost state, so the bands are partitioned again afterwards.
    list->insert(pos, ordered.begin(), ordered.end());
    std::stable_partition(list->begin(), list->end(), [](HWND x) { return IsTopmost(x); });
  }
}

}  // namespace

// Applies a position change in this order: normalise the arguments, let WM_WINDOWPOSCHANGING edit
// them, ask WM_NCCALCSIZE for the client rect, commit the rects, z-order and visibility, then
// handle surface, focus, activation and painting, and finally send WM_WINDOWPOSCHANGED. A message
// handler may destroy the window, so the code checks Win(hwnd) after each SendMessage. It fails if
// the window is gone before the commit and returns TRUE if it is gone after.
BOOL SetWindowPosInternal(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  WindowPtr w = Win(hwnd);
  if (!w) return FALSE;
  State& s = S();
  bool child = (w->Style & WS_CHILD) != 0;
  bool visible = (w->Style & WS_VISIBLE) != 0;
  // Show/hide flags stay in the message (minimising a visible window reports SWP_SHOWWINDOW);
  // they only act when they change the visibility.
  if (flags & SWP_NOSIZE) {
    cx = w->Rect.Width();
    cy = w->Rect.Height();
  }
  if (flags & SWP_NOMOVE) {
    x = w->Rect.Left;
    y = w->Rect.Top;
  }
  // Sizes are clamped to 0..32767, so a width of -5 becomes 0.
  cx = std::clamp(cx, 0, 32767);
  cy = std::clamp(cy, 0, 32767);
  // The no-size and no-move flags are set whenever the values match the current rect, so later
  // steps and the messages report only real changes.
  if (cx == w->Rect.Width() && cy == w->Rect.Height()) flags |= SWP_NOSIZE;
  if (x == w->Rect.Left && y == w->Rect.Top) flags |= SWP_NOMOVE;
  // The active window is not activated again. Any other top-level window that may be activated is
  // always raised to the top, even if the caller passed SWP_NOZORDER.
  if (hwnd == s.Active) flags |= SWP_NOACTIVATE;
  else if (!child && !(flags & SWP_NOACTIVATE)) {
    flags &= ~SWP_NOZORDER;
    after = HWND_TOP;
  }
  if (after == hwnd) flags |= SWP_NOZORDER;

  WINDOWPOS wp{hwnd, after, x, y, cx, cy, flags};
  if (!(flags & SWP_NOSENDCHANGING)) {
    SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (!Win(hwnd)) return FALSE;
    flags = wp.flags;
    after = wp.hwndInsertAfter;
    // The handler's coordinates are taken only for the parts that are still flagged to change. Its
    // sizes are clamped again.
    if (!(flags & SWP_NOMOVE)) { x = wp.x; y = wp.y; }
    if (!(flags & SWP_NOSIZE)) { cx = std::clamp(wp.cx, 0, 32767); cy = std::clamp(wp.cy, 0, 32767); }
  }
  TRect oldRect = w->Rect;
  TRect oldClient = w->Client;
  TRect newRect = Bounds((flags & SWP_NOMOVE) ? oldRect.Left : x, (flags & SWP_NOMOVE) ? oldRect.Top : y,
                         (flags & SWP_NOSIZE) ? oldRect.Width() : cx, (flags & SWP_NOSIZE) ? oldRect.Height() : cy);
  TRect newClient = oldClient;
  // The client rect is recalculated only when the size or the frame changes. rgrc[0] holds the
  // proposed window rect, which the handler replaces with the client rect. rgrc[1] holds the old
  // window rect and rgrc[2] the old client rect, shifted into the same coordinates.
  if (!(flags & SWP_NOSIZE) || (flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS p;
    p.rgrc[0] = newRect;
    p.rgrc[1] = oldRect;
    p.rgrc[2] = oldClient;
    OffsetRect(p.rgrc[2], oldRect.Left, oldRect.Top);
    WINDOWPOS pos{hwnd, after, newRect.Left, newRect.Top, newRect.Width(), newRect.Height(), flags};
    p.lppos = &pos;
    SendMessage(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
    if (!Win(hwnd)) return FALSE;
    TRect c = p.rgrc[0];
    // A client rect with negative size collapses to zero. The result is stored relative to the
    // window rect: a window at 100,50 whose client starts at 108,81 gets a client origin of 8,31.
    c.Right = std::max(c.Left, c.Right);
    c.Bottom = std::max(c.Top, c.Bottom);
    newClient = TRect{c.Left - newRect.Left, c.Top - newRect.Top, c.Right - newRect.Left, c.Bottom - newRect.Top};
  }
  w->Rect = newRect;
  w->Client = newClient;
  if (!(flags & SWP_NOZORDER)) ApplyZOrder(*w, after, flags);
  // Showing applies only to a hidden window and hiding only to a visible one. If both flags are
  // set, showing wins.
  bool showing = (flags & SWP_SHOWWINDOW) && !visible;
  bool hiding = (flags & SWP_HIDEWINDOW) && visible && !showing;
  if (showing) w->Style |= WS_VISIBLE;
  if (hiding) w->Style &= ~WS_VISIBLE;
  if (newClient.Width() == oldClient.Width() && newClient.Height() == oldClient.Height()) flags |= SWP_NOCLIENTSIZE;
  // The client move test compares absolute client origins (window origin plus client offset), so a
  // frame change that shifts the client also counts as a move.
  if (newRect.Left + newClient.Left == oldRect.Left + oldClient.Left &&
      newRect.Top + newClient.Top == oldRect.Top + oldClient.Top)
    flags |= SWP_NOCLIENTMOVE;
  bool sizeChanged = newRect.Width() != oldRect.Width() || newRect.Height() != oldRect.Height();
  if (sizeChanged) ResizeSurface(*w);
  // NormalRect follows the window only while it is neither minimised nor maximised. Restoring
  // returns to this rect.
  if (!(w->Style & (WS_MINIMIZE | WS_MAXIMIZE))) w->NormalRect = newRect;
  bool repaint = showing || sizeChanged || (flags & SWP_FRAMECHANGED);
  if (repaint && !(flags & SWP_NOREDRAW)) InvalidateWhole(*w, true, true);
  Touch(*w);

  // When the window is hidden, activation moves elsewhere. Focus inside the window goes to the
  // parent of a child window if that parent still exists and is not being destroyed, and is
  // cleared otherwise.
  if (hiding) {
    if (s.Active == hwnd) ActivateOtherWindow(hwnd);
    if (!Win(hwnd)) return TRUE;
    if (s.Focus && (s.Focus == hwnd || IsChild(hwnd, s.Focus))) {
      HWND parent = child ? w->Parent : nullptr;
      SetFocus(parent && Win(parent) && !WinRaw(parent)->Destroying ? parent : nullptr);
    }
    FireWinEvent(EVENT_OBJECT_HIDE, hwnd);
  }
  if (showing) FireWinEvent(EVENT_OBJECT_SHOW, hwnd);
  // Only a visible window that is not being hidden is activated. A child gets WM_CHILDACTIVATE
  // instead.
  if (!(flags & SWP_NOACTIVATE) && !hiding && (w->Style & WS_VISIBLE)) {
    if (child) SendMessage(hwnd, WM_CHILDACTIVATE, 0, 0);
    else if (!(w->ExStyle & WS_EX_NOACTIVATE)) ActivateWindow(hwnd, WA_ACTIVE);
    if (!Win(hwnd)) return TRUE;
  }
  if (repaint && !(flags & SWP_NOREDRAW) && IsVisibleChain(*w)) SendSyncPaintMessages(*w);
  if (!Win(hwnd)) return TRUE;
  constexpr UINT kNoPosChange = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER;
  constexpr UINT kStatus = kNoPosChange | SWP_FRAMECHANGED | SWP_HIDEWINDOW | SWP_SHOWWINDOW;
  // WM_WINDOWPOSCHANGED is skipped only when nothing moved, resized or reordered and no frame,
  // show or hide flag is set. Flags of exactly NOSIZE|NOMOVE|NOZORDER mask to kNoPosChange and
  // send nothing.
  if ((flags & kStatus) != kNoPosChange) {
    WINDOWPOS done{hwnd, after, newRect.Left, newRect.Top, newRect.Width(), newRect.Height(), flags};
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
    if (!(flags & (SWP_NOMOVE)) || !(flags & SWP_NOSIZE)) FireWinEvent(EVENT_OBJECT_LOCATIONCHANGE, hwnd);
  }
  return TRUE;
}

// Updates the WS_MINIMIZE and WS_MAXIMIZE bits, writes the target rect to r, and returns SWP flags
// for the caller to merge. It returns 0 when there is no state change. It returns exactly
// SWP_NOSIZE|SWP_NOMOVE when WM_QUERYOPEN refuses, and ShowWindow checks for that exact value.
UINT MinMaximize(Window& w, int cmd, TRect& r) {
  r = w.Rect;
  UINT flags = 0;
  bool child = (w.Style & WS_CHILD) != 0;
  // The window may adjust the defaults in WM_GETMINMAXINFO. MaxPos is kept for GetWindowPlacement.
  // For a top-level window the position is relative to the monitor, so a monitor at left 1920 with
  // ptMaxPosition.X -8 gives left 1912. For a child window the position is already in parent
  // client coordinates.
  auto maxRect = [&]() {
    MINMAXINFO mmi;
    TRect work, mon;
    ComputeMinMax(w, mmi, work, mon);
    SendMessage(w.Handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    w.MaxPos = mmi.ptMaxPosition;
    TRect m = Bounds(mon.Left + mmi.ptMaxPosition.X, mon.Top + mmi.ptMaxPosition.Y, mmi.ptMaxSize.X, mmi.ptMaxSize.Y);
    if (child) m = Bounds(mmi.ptMaxPosition.X, mmi.ptMaxPosition.Y, mmi.ptMaxSize.X, mmi.ptMaxSize.Y);
    return m;
  };
  switch (cmd) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE: {
      if (w.Style & WS_MINIMIZE) return 0;
      // RestoreToMax records whether leaving the minimised state should go back to maximised.
      // NormalRect is saved only when leaving the normal state.
      if (w.Style & WS_MAXIMIZE) {
        w.RestoreToMax = true;
        w.Style &= ~WS_MAXIMIZE;
      } else {
        w.RestoreToMax = false;
        w.NormalRect = w.Rect;
      }
      w.Style |= WS_MINIMIZE;
      int mw = GetSystemMetrics(SM_CXMINIMIZED), mh = GetSystemMetrics(SM_CYMINIMIZED);
      if (mw <= 0) mw = 160;
      if (mh <= 0) mh = 28;
      // A minimised child sits at the bottom-left of its parent's client area: with a client
      // height of 400 and mh 28 its top is 372. A minimised top-level window is placed at
      // -32000,-32000.
      if (child) {
        Window* p = WinRaw(w.Parent);
        int ph = p ? p->Client.Height() : 0;
        r = Bounds(0, ph - mh, mw, mh);
      } else {
        r = Bounds(-32000, -32000, mw, mh);
      }
      w.MinPos = TPoint{r.Left, r.Top};
      flags |= SWP_NOCOPYBITS | SWP_STATECHANGED;
      break;
    }
    case SW_MAXIMIZE: {
      if (w.Style & WS_MAXIMIZE) return 0;
      // Maximising from the minimised state keeps the NormalRect saved at minimise time.
      if (!(w.Style & WS_MINIMIZE)) w.NormalRect = w.Rect;
      r = maxRect();
      w.Style &= ~WS_MINIMIZE;
      w.Style |= WS_MAXIMIZE;
      flags |= SWP_STATECHANGED;
      break;
    }
    default: {
      if (w.Style & WS_MINIMIZE) {
        // A zero reply to WM_QUERYOPEN keeps the window minimised.
        if (!SendMessage(w.Handle, WM_QUERYOPEN, 0, 0)) return SWP_NOSIZE | SWP_NOMOVE;
        if (!Win(w.Handle)) return 0;
        if (w.RestoreToMax) {
          r = maxRect();
          w.Style &= ~WS_MINIMIZE;
          w.Style |= WS_MAXIMIZE;
        } else {
          w.Style &= ~WS_MINIMIZE;
          r = w.NormalRect;
        }
        flags |= SWP_STATECHANGED;
      } else if (w.Style & WS_MAXIMIZE) {
        w.Style &= ~WS_MAXIMIZE;
        r = w.NormalRect;
        flags |= SWP_STATECHANGED;
      }
      break;
    }
  }
  return flags;
}

void OnWindowHidden(HWND) {}

}  // namespace kxwin::detail

// The client-size, client-move and state-changed flags are removed from caller input, so only the
// internal paths inside this code can set them.
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  if (!Win(hwnd)) return FALSE;
  return SetWindowPosInternal(hwnd, after, x, y, cx, cy, flags & ~(SWP_NOCLIENTSIZE | SWP_NOCLIENTMOVE | SWP_STATECHANGED));
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// SWP_NOACTIVATE is not passed, so a top-level window may also be activated.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// Returns the visibility the window had before the call. Min, max and restore commands first pass
// the CBT hook. A restore command skips the hook when the window is neither minimised nor
// maximised. Then the SWP flags and target rect are built, WM_SHOWWINDOW is sent, the position is
// applied, and owned popups, activation, focus and the first WM_SIZE/WM_MOVE are handled.
BOOL ShowWindow(HWND hwnd, int cmd) {
  WindowPtr w = Win(hwnd);
  if (!w) return FALSE;
  State& s = S();
  switch (cmd) {
    case SW_RESTORE: case SW_SHOWNORMAL: case SW_SHOWDEFAULT:
      if (!(w->Style & (WS_MINIMIZE | WS_MAXIMIZE))) break;  // nothing to restore: no min/max step
      [[fallthrough]];
    case SW_SHOWMINNOACTIVE: case SW_MINIMIZE: case SW_FORCEMINIMIZE: case SW_SHOWMINIMIZED:
    case SW_SHOWMAXIMIZED:
      // A vetoed command changes nothing and reports the current visibility.
      if (CbtVetoes(HCBT_MINMAX, reinterpret_cast<WPARAM>(hwnd), LPARAM(cmd))) return (w->Style & WS_VISIBLE) != 0;
      if (!Win(hwnd)) return FALSE;
      break;
    default: break;
  }
  bool wasVisible = (w->Style & WS_VISIBLE) != 0;
  bool child = (w->Style & WS_CHILD) != 0;
  bool showFlag = cmd != SW_HIDE;
  UINT swp = 0;
  TRect r = w->Rect;
  switch (cmd) {
    case SW_HIDE:
      if (!wasVisible) return FALSE;
      swp |= SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER;
      break;
    case SW_SHOWMINNOACTIVE:
    case SW_MINIMIZE:
    case SW_FORCEMINIMIZE:
      // These minimise commands neither activate nor reorder. SW_SHOWMINIMIZED does both.
      swp |= SWP_NOACTIVATE | SWP_NOZORDER;
      [[fallthrough]];
    case SW_SHOWMINIMIZED: {
      bool wasMin = (w->Style & WS_MINIMIZE) != 0;
      swp |= SWP_SHOWWINDOW | SWP_FRAMECHANGED;
      swp |= MinMaximize(*w, cmd, r);
      if (!Win(hwnd)) return FALSE;
      // A window that is already minimised and visible needs no work.
      if (wasMin && !(swp & SWP_STATECHANGED)) {
        if (wasVisible) return TRUE;
      }
      break;
    }
    case SW_SHOWMAXIMIZED: {
      bool wasMax = (w->Style & WS_MAXIMIZE) != 0;
      if (!wasVisible) swp |= SWP_SHOWWINDOW;
      swp |= SWP_FRAMECHANGED;
      swp |= MinMaximize(*w, SW_MAXIMIZE, r);
      if (!Win(hwnd)) return FALSE;
      if (wasMax && !(swp & SWP_STATECHANGED) && wasVisible) return TRUE;
      break;
    }
    case SW_SHOWNA:
      swp |= SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE;
      if (child) swp |= SWP_NOZORDER;
      break;
    case SW_SHOW:
      // SW_SHOW on a visible window returns at once and sends no messages.
      if (wasVisible) return TRUE;
      swp |= SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE;
      if (child) swp |= SWP_NOACTIVATE | SWP_NOZORDER;
      break;
    case SW_SHOWNOACTIVATE:
      swp |= SWP_NOACTIVATE | SWP_NOZORDER;
      [[fallthrough]];
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
    // Any command not listed above is handled as a restore/show-normal.
    default:
      if (!wasVisible) swp |= SWP_SHOWWINDOW;
      if (w->Style & (WS_MINIMIZE | WS_MAXIMIZE)) {
        swp |= SWP_FRAMECHANGED;
        UINT f = MinMaximize(*w, SW_RESTORE, r);
        if (!Win(hwnd)) return FALSE;
        // MinMaximize returns SWP_NOSIZE|SWP_NOMOVE only when WM_QUERYOPEN refuses, and the window
        // then stays as it is.
        if (f == (SWP_NOSIZE | SWP_NOMOVE)) return wasVisible;  // WM_QUERYOPEN refused
        swp |= f;
      } else {
        if (wasVisible) return TRUE;
        swp |= SWP_NOSIZE | SWP_NOMOVE;
      }
      // A child window that only becomes visible, without a state change, is neither activated nor
      // reordered.
      if (child && !(swp & SWP_STATECHANGED)) swp |= SWP_NOACTIVATE | SWP_NOZORDER;
      break;
  }
  // WM_SHOWWINDOW is sent only when visibility flips, except for SW_SHOWNA, which always sends it.
  if (showFlag != wasVisible || cmd == SW_SHOWNA) {
    SendMessage(hwnd, WM_SHOWWINDOW, showFlag ? TRUE : FALSE, 0);
    if (!Win(hwnd)) return wasVisible;
  }
  // Both values are read after MinMaximize has updated the style, so `restoring` is also true when
  // maximising.
  bool minimising = (swp & SWP_STATECHANGED) && (w->Style & WS_MINIMIZE);
  bool restoring = (swp & SWP_STATECHANGED) && !(w->Style & WS_MINIMIZE);
  SetWindowPosInternal(hwnd, HWND_TOP, r.Left, r.Top, r.Width(), r.Height(), swp);
  if (!Win(hwnd)) return wasVisible;
  if (!child) {
    if (minimising) ShowOwnedPopups(hwnd, FALSE);
    else if (restoring) ShowOwnedPopups(hwnd, TRUE);
  }
  // Only the non-activating minimise commands move activation away. SW_SHOWMINIMIZED keeps the
  // window active.
  if (minimising && (cmd == SW_MINIMIZE || cmd == SW_SHOWMINNOACTIVE || cmd == SW_FORCEMINIMIZE) &&
      s.Active == hwnd)
    ActivateOtherWindow(hwnd);
  if (minimising && s.Focus && (s.Focus == hwnd || IsChild(hwnd, s.Focus))) SetFocus(nullptr);
  // The first show without a state change sends WM_SIZE and WM_MOVE once. GotSize then stays set.
  // The WM_MOVE position is the absolute client origin.
  if (!(swp & SWP_STATECHANGED) && !w->GotSize && Win(hwnd)) {
    w->GotSize = true;
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->Client.Width(), w->Client.Height()));
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(w->Rect.Left + w->Client.Left, w->Rect.Top + w->Client.Top));
  }
  return wasVisible;
}

// Works on a copy of the top-level list because handlers may create or destroy windows. It only
// sends WM_SHOWWINDOW with a parent closing or opening reason and changes no style itself. Showing
// targets only popups marked HiddenByOwner.
BOOL ShowOwnedPopups(HWND owner, BOOL show) {
  if (!IsWindow(owner)) return FALSE;
  std::vector<HWND> tops = S().TopLevels;
  for (HWND t : tops) {
    Window* o = WinRaw(t);
    if (!o || o->Owner != owner || !(o->Style & WS_POPUP)) continue;
    if (!show && (o->Style & WS_VISIBLE)) SendMessage(t, WM_SHOWWINDOW, FALSE, SW_PARENTCLOSING);
    else if (show && o->HiddenByOwner) SendMessage(t, WM_SHOWWINDOW, TRUE, SW_PARENTOPENING);
  }
  return TRUE;
}

BOOL OpenIcon(HWND hwnd) {
  if (!IsIconic(hwnd)) return FALSE;
  ShowWindow(hwnd, SW_SHOWNORMAL);
  return TRUE;
}
// This minimises the window; it does not destroy it.
BOOL CloseWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  ShowWindow(hwnd, SW_MINIMIZE);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Deferred positioning
// ---------------------------------------------------------------------------------------------
HDWP BeginDeferWindowPos(int n) {
  // n is only checked for sign. Each handle maps to its own DeferredPos in S().Defers.
  if (n < 0) return nullptr;
  std::uintptr_t h = NewHandle();
  S().Defers[h] = std::make_shared<DeferredPos>();
  return HandleOf<HDWP>(h);
}

// If the window is invalid, the whole batch is discarded and null is returned. A second entry for
// the same window is merged: only the parts not marked NO* are overwritten, and the show, hide,
// frame and no-redraw flags add up. A move followed by a resize with SWP_NOMOVE gives one entry
// with both.
HDWP DeferWindowPos(HDWP info, HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  auto& m = S().Defers;
  auto it = m.find(Key(info));
  if (it == m.end()) return nullptr;
  if (!IsWindow(hwnd)) {
    m.erase(it);
    return nullptr;
  }
  for (WINDOWPOS& p : it->second->Items)
    if (p.hwnd == hwnd) {
      if (!(flags & SWP_NOMOVE)) { p.x = x; p.y = y; p.flags &= ~SWP_NOMOVE; }
      if (!(flags & SWP_NOSIZE)) { p.cx = cx; p.cy = cy; p.flags &= ~SWP_NOSIZE; }
      if (!(flags & SWP_NOZORDER)) { p.hwndInsertAfter = after; p.flags &= ~SWP_NOZORDER; }
      p.flags |= flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED | SWP_NOREDRAW);
      return info;
    }
  it->second->Items.push_back(WINDOWPOS{hwnd, after, x, y, cx, cy, flags});
  return info;
}

// The handle is removed before the batch is applied, so it is already invalid while handlers run.
// Windows destroyed in the meantime are skipped.
BOOL EndDeferWindowPos(HDWP info) {
  auto& m = S().Defers;
  auto it = m.find(Key(info));
  if (it == m.end()) return FALSE;
  std::shared_ptr<DeferredPos> d = it->second;
  m.erase(it);
  for (const WINDOWPOS& p : d->Items)
    if (IsWindow(p.hwnd)) SetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Placement
// ---------------------------------------------------------------------------------------------
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp) {
  Window* w = WinRaw(hwnd);
  if (!w || !wp) return FALSE;
  wp->flags = w->RestoreToMax ? WPF_RESTORETOMAXIMIZED : 0;
  // A hidden normal window reports SW_HIDE. A hidden minimised or maximised window still reports
  // its min or max command.
  wp->showCmd = (w->Style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : (w->Style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                                                        : SW_SHOWNORMAL;
  if (!(w->Style & WS_VISIBLE)) wp->showCmd = (w->Style & (WS_MINIMIZE | WS_MAXIMIZE)) ? wp->showCmd : SW_HIDE;
  wp->ptMinPosition = w->MinPos;
  wp->ptMaxPosition = w->MaxPos;
  wp->rcNormalPosition = (w->Style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->NormalRect : w->Rect;
  return TRUE;
}

// The normal rect is always stored. Only a window in the normal state moves at once; a minimised
// or maximised window moves to it on restore. The show command is then applied through ShowWindow.
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp) {
  WindowPtr w = Win(hwnd);
  if (!w || !wp) return FALSE;
  w->NormalRect = wp->rcNormalPosition;
  if (wp->flags & WPF_SETMINPOSITION) w->MinPos = wp->ptMinPosition;
  w->RestoreToMax = (wp->flags & WPF_RESTORETOMAXIMIZED) != 0;
  if (!(w->Style & (WS_MINIMIZE | WS_MAXIMIZE))) {
    const TRect& r = wp->rcNormalPosition;
    SetWindowPos(hwnd, nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (Win(hwnd)) ShowWindow(hwnd, int(wp->showCmd));
  return TRUE;
}

// The client rect grows outward by the frame insets. Insets of 8,31,8,8 turn 0,0,800,600 into
// -8,-31,808,608.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  TRect ins = NcInsets(style, exStyle, menu != FALSE);
  rect->Left -= ins.Left;
  rect->Top -= ins.Top;
  rect->Right += ins.Right;
  rect->Bottom += ins.Bottom;
  return TRUE;
}
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

// ---------------------------------------------------------------------------------------------
// Windows under a point
// ---------------------------------------------------------------------------------------------
namespace kxwin::detail {
namespace {

bool PointInWindow(const Window& w, TPoint screen) {
  TRect r = ScreenRect(w);
  if (!r.Contains(screen)) return false;
  int wx = screen.X - r.Left, wy = screen.Y - r.Top;
  // Region coordinates are relative to the window's top-left corner.
  if (w.HasRgn && !w.Rgn.Contains(wx, wy)) return false;
  return true;
}

// A point outside the client area, on the frame, stays with this window. Children are tried in
// list order and the first match wins. Hidden, disabled and skipped children are passed over.
HWND Descend(HWND h, TPoint pt, const std::vector<HWND>& skip) {
  Window* w = WinRaw(h);
  if (!w) return nullptr;
  TPoint c = ClientOriginScreen(*w);
  if (!Bounds(c.X, c.Y, w->Client.Width(), w->Client.Height()).Contains(pt)) return h;
  for (HWND ch : w->Children) {
    Window* cw = WinRaw(ch);
    if (!cw || !(cw->Style & WS_VISIBLE) || (cw->Style & WS_DISABLED)) continue;
    if (std::find(skip.begin(), skip.end(), ch) != skip.end()) continue;
    if (!PointInWindow(*cw, pt)) continue;
    return Descend(ch, pt, skip);
  }
  return h;
}

}  // namespace

// Top-level windows are tried front to back. Layered pixels that pass through are ignored. The
// window found then gets WM_NCHITTEST. On HTTRANSPARENT the window joins the skip list and the
// search repeats. If the window is destroyed during the hit test, the search repeats without
// skipping it. The search stops after 64 rounds.
HWND HitTestPoint(TPoint pt, int* hitOut) {
  std::vector<HWND> skip;
  for (int guard = 0; guard < 64; ++guard) {
    HWND found = nullptr;
    std::vector<HWND> tops = S().TopLevels;
    for (HWND t : tops) {
      Window* w = WinRaw(t);
      if (!w || w->MessageOnly || !(w->Style & WS_VISIBLE)) continue;
      if (std::find(skip.begin(), skip.end(), t) != skip.end()) continue;
      if (!PointInWindow(*w, pt)) continue;
      TRect r = ScreenRect(*w);
      if (LayeredPixelPassesThrough(*w, pt.X - r.Left, pt.Y - r.Top)) continue;
      found = Descend(t, pt, skip);
      break;
    }
    if (!found) {
      if (hitOut) *hitOut = HTNOWHERE;
      return nullptr;
    }
    LRESULT hit = SendMessage(found, WM_NCHITTEST, 0, MAKELPARAM(pt.X, pt.Y));
    if (!IsWindow(found)) continue;
    if (hit == HTTRANSPARENT) {
      skip.push_back(found);
      continue;
    }
    if (hitOut) *hitOut = int(hit);
    return found;
  }
  if (hitOut) *hitOut = HTNOWHERE;
  return nullptr;
}

}  // namespace kxwin::detail

HWND WindowFromPoint(POINT pt) { return HitTestPoint(pt, nullptr); }

// pt is in parent client coordinates and is converted to screen coordinates. A point outside the
// parent gives null. Only direct children are tested, in list order. If none matches, the parent
// is returned.
HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags) {
  Window* p = WinRaw(parent);
  if (!p) return nullptr;
  TPoint c = ClientOriginScreen(*p);
  TPoint screen{pt.X + c.X, pt.Y + c.Y};
  if (!PointInWindow(*p, screen)) return nullptr;
  for (HWND ch : p->Children) {
    Window* cw = WinRaw(ch);
    if (!cw) continue;
    if ((flags & CWP_SKIPINVISIBLE) && !(cw->Style & WS_VISIBLE)) continue;
    if ((flags & CWP_SKIPDISABLED) && (cw->Style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (cw->ExStyle & WS_EX_TRANSPARENT)) continue;
    if (PointInWindow(*cw, screen)) return ch;
  }
  return parent;
}
HWND ChildWindowFromPoint(HWND parent, POINT pt) { return ChildWindowFromPointEx(parent, pt, CWP_ALL); }
// Unlike WindowFromPoint, disabled children are still returned here.
HWND RealChildWindowFromPoint(HWND parent, POINT pt) {
  return ChildWindowFromPointEx(parent, pt, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
}
