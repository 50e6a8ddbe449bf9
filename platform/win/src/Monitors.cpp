// Monitors: a configurable layout of screens with work areas; monitor handles encode the layout
// generation and the index, so handles of a replaced layout are refused.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "win/System.h"
#include "win/Windows.h"

namespace kxwin {

namespace {

// Process-wide monitor layout that every function below reads. Generation is packed into each
// handle from MonitorHandle, so raising it makes all earlier handles fail in IndexOf.
struct TMonitorState {
  std::vector<TMonitorDef> Monitors;
  std::uint32_t Generation = 1;
  // Pixels trimmed from the bottom of the primary monitor's work area by WorkAreaOf. It is always
  // 0 or more, because SetTaskbarReserve clamps negative values.
  int TaskbarReserve = 0;
  bool Initialised = false;
};

// Creates the state on first use and seeds it with one primary 1024x768 monitor, the same layout
// ResetMonitors restores. Every path that fills Monitors leaves at least one entry, so index 0 is
// always valid.
TMonitorState& State() {
  static TMonitorState s;
  if (!s.Initialised) {
    s.Initialised = true;
    TMonitorDef d;
    d.Bounds = Rect(0, 0, 1024, 768);
    d.Primary = true;
    d.Name = "\\\\.\\DISPLAY1";
    s.Monitors = {d};
  }
  return s;
}

// Returns the first monitor flagged Primary. SetMonitors keeps exactly one flag, and the fallback
// to 0 only covers a layout with none.
int PrimaryIndex() {
  auto& s = State();
  for (std::size_t i = 0; i < s.Monitors.size(); ++i)
    if (s.Monitors[i].Primary) return int(i);
  return 0;
}

// The index must be in range, because it is not checked here. The stored WorkArea is used, or the
// full Bounds when none was set. On the primary monitor the taskbar reserve then lowers Bottom:
// with Bounds 0,0,1024,768 and a reserve of 40, Bottom becomes min(768, 728) = 728.
TRect WorkAreaOf(int index) {
  auto& s = State();
  const TMonitorDef& m = s.Monitors[std::size_t(index)];
  TRect w = m.WorkArea.IsEmpty() ? m.Bounds : m.WorkArea;
  if (index == PrimaryIndex() && s.TaskbarReserve > 0) w.Bottom = std::min(w.Bottom, m.Bounds.Bottom - s.TaskbarReserve);
  // A reserve taller than the monitor would put Bottom above Top. This clamps it to a zero-height
  // rectangle instead of an inverted one.
  if (w.Bottom < w.Top) w.Bottom = w.Top;
  return w;
}

// Decodes a handle from MonitorHandle. The bits above the low byte must equal the current
// Generation, and the low byte holds index+1. For example, generation 3 and index 1 give 0x302:
// 0x302 >> 8 = 3 and 0x302 & 0xFF = 2, so idx = 1. A null handle decodes to generation 0, which
// never matches because Generation starts at 1.
int IndexOf(HMONITOR h) {
  auto v = reinterpret_cast<std::uintptr_t>(h);
  auto& s = State();
  if ((v >> 8) != s.Generation) return -1;
  int idx = int(v & 0xFF) - 1;
  if (idx < 0 || idx >= int(s.Monitors.size())) return -1;
  return idx;
}

// Squared gap between two rectangles, used to find the nearest monitor. For example, r spanning x
// 0..1024 and q starting at x 1030 gives dx = 1030 - 1024 + 1 = 7, dy = 0, and a result of 49.
long long DistanceSq(const TRect& r, const TRect& q) {
  // distance between rectangles (0 when they touch or overlap)
  long long dx = 0, dy = 0;
  if (q.Right <= r.Left) dx = r.Left - q.Right + 1;
  else if (q.Left >= r.Right) dx = q.Left - r.Right + 1;
  if (q.Bottom <= r.Top) dy = r.Top - q.Bottom + 1;
  else if (q.Top >= r.Bottom) dy = q.Top - r.Bottom + 1;
  return dx * dx + dy * dy;
}

// Picks the monitor whose bounds share the largest intersection area with q. On ties the earlier
// monitor wins, because only a strictly larger area replaces the current best.
HMONITOR FromRect(const TRect& q, DWORD flags) {
  auto& s = State();
  int best = -1;
  long long bestArea = 0;
  for (std::size_t i = 0; i < s.Monitors.size(); ++i) {
    TRect x;
    if (IntersectRect(x, s.Monitors[i].Bounds, q)) {
      long long a = (long long)x.Width() * x.Height();
      if (a > bestArea) {
        bestArea = a;
        best = int(i);
      }
    }
  }
  // No monitor overlaps q. DEFAULTTONULL yields nullptr and DEFAULTTOPRIMARY yields the primary
  // monitor. Any other flag picks the monitor with the smallest squared distance, earlier on ties;
  // the list is never empty, so best always ends up set.
  if (best < 0) {
    if (flags == MONITOR_DEFAULTTONULL) return nullptr;
    if (flags == MONITOR_DEFAULTTOPRIMARY) return MonitorHandle(PrimaryIndex());
    long long bestD = LLONG_MAX;
    for (std::size_t i = 0; i < s.Monitors.size(); ++i) {
      long long d = DistanceSq(s.Monitors[i].Bounds, q);
      if (d < bestD) {
        bestD = d;
        best = int(i);
      }
    }
  }
  return MonitorHandle(best);
}

// Handles are collected before any message is sent, so windows created by a handler are not
// enumerated. IsWindow skips windows destroyed by an earlier handler.
void Broadcast(UINT msg, WPARAM w, LPARAM l) {
  std::vector<HWND> all;
  EnumWindows([&](HWND h, LPARAM) { all.push_back(h); return TRUE; }, 0);
  for (HWND h : all)
    if (IsWindow(h)) SendMessage(h, msg, w, l);
}

}  // namespace

// The generation sits above the low 8 bits and index+1 sits in them, so index 0 still gives a
// non-null handle. Out-of-range indexes give nullptr.
HMONITOR MonitorHandle(int index) {
  auto& s = State();
  if (index < 0 || index >= int(s.Monitors.size())) return nullptr;
  return reinterpret_cast<HMONITOR>((std::uintptr_t(s.Generation) << 8) | std::uintptr_t(index + 1));
}

// Replaces the layout, then raises Generation and broadcasts WM_DISPLAYCHANGE. Entries with empty
// bounds are dropped, and an empty result falls back to one 1024x768 monitor.
void SetMonitors(const std::vector<TMonitorDef>& monitors) {
  auto& s = State();
  std::vector<TMonitorDef> list;
  for (const auto& m : monitors)
    if (!m.Bounds.IsEmpty() && list.size() < 255) list.push_back(m);
  if (list.empty()) {
    TMonitorDef d;
    d.Bounds = Rect(0, 0, 1024, 768);
    list.push_back(d);
  }
  // exactly one primary: the first marked one, else the first
  bool seen = false;
  // For example, Primary flags [false, true, true] become [false, true, false]. With no flag set
  // at all, the first monitor becomes primary.
  for (auto& m : list) {
    if (m.Primary && !seen) seen = true;
    else m.Primary = false;
  }
  if (!seen) list[0].Primary = true;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Unnamed monitors get a DISPLAY name numbered by their position after filtering, starting at
    // 1.
    if (list[i].Name.empty()) list[i].Name = "\\\\.\\DISPLAY" + std::to_string(i + 1);
    // An empty work area stays empty, meaning "use Bounds" in WorkAreaOf. A work area that misses
    // the bounds entirely becomes the whole bounds.
    if (!list[i].WorkArea.IsEmpty()) {
      TRect w;
      if (!IntersectRect(w, list[i].WorkArea, list[i].Bounds)) w = list[i].Bounds;
      list[i].WorkArea = w;
    }
  }
  s.Monitors = std::move(list);
  // Raising the generation after storing the list makes every previously issued handle stop
  // decoding in IndexOf.
  ++s.Generation;
  const TRect& p = s.Monitors[std::size_t(PrimaryIndex())].Bounds;
  // wParam is the bits per pixel. lParam carries the primary monitor's width in the low word and
  // its height in the high word.
  Broadcast(WM_DISPLAYCHANGE, 32, MAKELPARAM(p.Width(), p.Height()));
}

// Returns a copy whose WorkArea fields hold the effective work areas, with the taskbar reserve
// applied, matching what GetMonitorInfo reports.
std::vector<TMonitorDef> GetMonitors() {
  auto& s = State();
  std::vector<TMonitorDef> r = s.Monitors;
  for (std::size_t i = 0; i < r.size(); ++i) r[i].WorkArea = WorkAreaOf(int(i));
  return r;
}

void SetTaskbarReserve(int height) { State().TaskbarReserve = std::max(0, height); }
int TaskbarReserve() { return State().TaskbarReserve; }

// Used by the system-settings source.
TRect PrimaryWorkArea() { return WorkAreaOf(PrimaryIndex()); }
TRect PrimaryBounds() { return State().Monitors[std::size_t(PrimaryIndex())].Bounds; }
TRect VirtualScreen() {
  TRect u;
  for (const auto& m : State().Monitors) UnionRect(u, u, m.Bounds);
  return u;
}
int MonitorCount() { return int(State().Monitors.size()); }
// Stores the primary work area clipped to the primary bounds, or the whole bounds when r misses
// them.
void SetPrimaryWorkArea(const TRect& r) {
  auto& s = State();
  TMonitorDef& m = s.Monitors[std::size_t(PrimaryIndex())];
  TRect w;
  if (!IntersectRect(w, r, m.Bounds)) w = m.Bounds;
  m.WorkArea = w;
  s.TaskbarReserve = 0;  // an explicit work area replaces the task bar's reservation
}
// Restores the initial single-monitor layout and invalidates old handles. Unlike SetMonitors, it
// sends no WM_DISPLAYCHANGE.
void ResetMonitors() {
  auto& s = State();
  TMonitorDef d;
  d.Bounds = Rect(0, 0, 1024, 768);
  d.Primary = true;
  d.Name = "\\\\.\\DISPLAY1";
  s.Monitors = {d};
  s.TaskbarReserve = 0;
  ++s.Generation;
}

}  // namespace kxwin

using namespace kxwin;

// The point is treated as a 1x1 rectangle, so the monitor containing it overlaps with area 1.
HMONITOR MonitorFromPoint(POINT pt, DWORD flags) { return FromRect(Bounds(pt.X, pt.Y, 1, 1), flags); }

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
  // A null rect gives nullptr for DEFAULTTONULL and the primary monitor for any other flag,
  // nearest included.
  if (!rect) return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorHandle(PrimaryIndex());
  TRect q = *rect;
  // An empty or inverted rectangle is widened to at least 1x1 at its top-left corner, so it can
  // still overlap a monitor.
  if (q.IsEmpty()) q = Bounds(q.Left, q.Top, std::max(1, q.Width()), std::max(1, q.Height()));
  return FromRect(q, flags);
}

// An invalid window, or one whose rect cannot be read, falls back like a null rect.
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
  RECT r;
  if (!IsWindow(hwnd) || !GetWindowRect(hwnd, &r))
    return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorHandle(PrimaryIndex());
  // A minimized window is matched by its restored position from its placement, not by its iconic
  // rect.
  if (IsIconic(hwnd)) {
    WINDOWPLACEMENT wp;
    if (GetWindowPlacement(hwnd, &wp)) r = wp.rcNormalPosition;
  }
  return MonitorFromRect(&r, flags);
}

BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info) {
  int idx = IndexOf(monitor);
  // Handles from an older layout generation fail here, as do null handles and a null info pointer.
  if (idx < 0 || !info) return FALSE;
  const TMonitorDef& m = State().Monitors[std::size_t(idx)];
  info->rcMonitor = m.Bounds;
  // rcWork includes the taskbar reserve on the primary monitor.
  info->rcWork = WorkAreaOf(idx);
  info->dwFlags = m.Primary ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}

BOOL EnumDisplayMonitors(HDC, const RECT* clip, const MONITORENUMPROC& fn, LPARAM data) {
  if (!fn) return FALSE;
  auto list = State().Monitors;  // a callback may change the layout
  // Monitors outside clip are skipped, and the rectangle passed is the part inside clip. A
  // callback returning FALSE stops the loop, but the function still returns TRUE.
  for (std::size_t i = 0; i < list.size(); ++i) {
    TRect r = list[i].Bounds;
    if (clip) {
      TRect x;
      if (!IntersectRect(x, r, *clip)) continue;
      r = x;
    }
    if (!fn(MonitorHandle(int(i)), nullptr, &r, data)) return TRUE;
  }
  return TRUE;
}
