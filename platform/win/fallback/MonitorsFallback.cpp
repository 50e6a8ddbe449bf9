// Stand-in for the monitor sources: one 1024 x 768 monitor whose work area is the whole screen.
#include "win/Windows.h"

namespace {
HMONITOR PrimaryMonitor() { return reinterpret_cast<HMONITOR>(std::uintptr_t(1)); }
}  // namespace

HMONITOR MonitorFromWindow(HWND, DWORD) { return PrimaryMonitor(); }
HMONITOR MonitorFromPoint(POINT, DWORD) { return PrimaryMonitor(); }
HMONITOR MonitorFromRect(const RECT*, DWORD) { return PrimaryMonitor(); }
BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info) {
  if (monitor != PrimaryMonitor() || !info) return FALSE;
  info->rcMonitor = Rect(0, 0, 1024, 768);
  info->rcWork = info->rcMonitor;
  info->dwFlags = MONITORINFOF_PRIMARY;
  return TRUE;
}
