// System settings kept in this process: SystemParametersInfo actions beyond the work area, system
// metrics and colours, and the monitor layout (several monitors, configurable by hosts and tests).
// Nothing here leaves the process: a "set" changes this process's value only.
#pragma once

#include <string>
#include <vector>

#include "win/Windows.h"

// SystemParametersInfo actions (SPI_GETWORKAREA is in Windows.h).
constexpr UINT SPI_GETBEEP = 0x0001, SPI_GETMOUSE = 0x0003, SPI_GETBORDER = 0x0005,
               SPI_GETKEYBOARDSPEED = 0x000A, SPI_ICONHORIZONTALSPACING = 0x000D,
               SPI_GETSCREENSAVETIMEOUT = 0x000E, SPI_GETICONTITLELOGFONT = 0x001F,
               SPI_SETDRAGFULLWINDOWS = 0x0025, SPI_GETDRAGFULLWINDOWS = 0x0026,
               SPI_GETNONCLIENTMETRICS = 0x0029, SPI_SETNONCLIENTMETRICS = 0x002A, SPI_SETWORKAREA = 0x002F,
               SPI_GETHIGHCONTRAST = 0x0042, SPI_GETANIMATION = 0x0048, SPI_SETANIMATION = 0x0049,
               SPI_GETFONTSMOOTHING = 0x004A, SPI_SETFONTSMOOTHING = 0x004B, SPI_GETWHEELSCROLLLINES = 0x0068,
               SPI_SETWHEELSCROLLLINES = 0x0069, SPI_GETMENUSHOWDELAY = 0x006A, SPI_SETMENUSHOWDELAY = 0x006B,
               SPI_GETWHEELSCROLLCHARS = 0x006C, SPI_GETMENUANIMATION = 0x1002, SPI_SETMENUANIMATION = 0x1003,
               SPI_GETCOMBOBOXANIMATION = 0x1004, SPI_SETCOMBOBOXANIMATION = 0x1005,
               SPI_GETLISTBOXSMOOTHSCROLLING = 0x1006, SPI_GETGRADIENTCAPTIONS = 0x1008,
               SPI_GETKEYBOARDCUES = 0x100A, SPI_SETKEYBOARDCUES = 0x100B, SPI_GETMENUUNDERLINES = 0x100A,
               SPI_SETMENUUNDERLINES = 0x100B, SPI_GETHOTTRACKING = 0x100E, SPI_GETMENUFADE = 0x1012,
               SPI_SETMENUFADE = 0x1013, SPI_GETSELECTIONFADE = 0x1014, SPI_SETSELECTIONFADE = 0x1015,
               SPI_GETTOOLTIPANIMATION = 0x1016, SPI_SETTOOLTIPANIMATION = 0x1017, SPI_GETTOOLTIPFADE = 0x1018,
               SPI_SETTOOLTIPFADE = 0x1019, SPI_GETCURSORSHADOW = 0x101A, SPI_GETFLATMENU = 0x1022,
               SPI_SETFLATMENU = 0x1023, SPI_GETDROPSHADOW = 0x1024, SPI_SETDROPSHADOW = 0x1025,
               SPI_GETUIEFFECTS = 0x103E, SPI_SETUIEFFECTS = 0x103F, SPI_GETCLIENTAREAANIMATION = 0x1042,
               SPI_GETFOCUSBORDERWIDTH = 0x200E, SPI_GETFONTSMOOTHINGTYPE = 0x200A,
               SPI_GETMOUSEHOVERWIDTH = 0x0062, SPI_SETMOUSEHOVERWIDTH = 0x0063,
               SPI_GETMOUSEHOVERHEIGHT = 0x0064, SPI_SETMOUSEHOVERHEIGHT = 0x0065,
               SPI_GETMOUSEHOVERTIME = 0x0066, SPI_SETMOUSEHOVERTIME = 0x0067,
               SPI_GETMOUSEWHEELROUTING = 0x201C, SPI_SETMOUSEWHEELROUTING = 0x201D;
// Where the wheel goes (SPI_GETMOUSEWHEELROUTING / SPI_SETMOUSEWHEELROUTING, the value in pvParam):
// to the focus window (the classic rule and the default), or to the window under the pointer (what
// desktops on Linux do; the live hosts choose it). Hybrid counts as under the pointer.
constexpr DWORD MOUSEWHEEL_ROUTING_FOCUS = 0, MOUSEWHEEL_ROUTING_HYBRID = 1, MOUSEWHEEL_ROUTING_MOUSE_POS = 2;
// winIni flags: SPIF_SENDCHANGE broadcasts WM_SETTINGCHANGE (WParam = action) to the top-level windows.
constexpr UINT SPIF_UPDATEINIFILE = 0x1, SPIF_SENDCHANGE = 0x2, SPIF_SENDWININICHANGE = 0x2;

struct ANIMATIONINFO {
  UINT cbSize = sizeof(ANIMATIONINFO);
  int iMinAnimate = 0;  // minimise/restore animation on (nonzero) or off
};

// LOGFONT lives with the text functions.
#include "win/TextDraw.h"

struct NONCLIENTMETRICS {
  UINT cbSize = sizeof(NONCLIENTMETRICS);
  int iBorderWidth = 1;
  int iScrollWidth = 17;
  int iScrollHeight = 17;
  int iCaptionWidth = 36;
  int iCaptionHeight = 22;
  LOGFONT lfCaptionFont;
  int iSmCaptionWidth = 22;
  int iSmCaptionHeight = 22;
  LOGFONT lfSmCaptionFont;
  int iMenuWidth = 19;
  int iMenuHeight = 19;
  LOGFONT lfMenuFont;
  LOGFONT lfStatusFont;
  LOGFONT lfMessageFont;
  int iPaddedBorderWidth = 0;
};
using NONCLIENTMETRICSW = NONCLIENTMETRICS;

BOOL SetSysColors(int count, const int* indexes, const COLORREF* values);  // WM_SYSCOLORCHANGE broadcast

namespace kxwin {

// ----- Monitors ---------------------------------------------------------------------------------
struct TMonitorDef {
  TRect Bounds;          // screen rectangle (may lie at negative coordinates)
  TRect WorkArea;        // empty: the whole monitor
  bool Primary = false;  // exactly one monitor is primary (the first one when none is marked)
  std::string Name;
};
// Replaces the monitor layout (an empty list restores the default single 1024 x 768 monitor).
// Monitor handles of the previous layout become invalid. Windows get WM_DISPLAYCHANGE.
void SetMonitors(const std::vector<TMonitorDef>& monitors);
std::vector<TMonitorDef> GetMonitors();
// Keeps `height` pixels at the bottom of the primary monitor out of its work area (the task bar).
void SetTaskbarReserve(int height);
int TaskbarReserve();
// The monitor handle for an index of GetMonitors() (0 when out of range).
HMONITOR MonitorHandle(int index);

// ----- Resetting --------------------------------------------------------------------------------
// Restores every parameter, metric, colour and the monitor layout to the defaults.
void ResetSystemSettings();

}  // namespace kxwin

using MONITORENUMPROC = std::function<BOOL(HMONITOR, HDC, RECT*, LPARAM)>;
// Calls fn for every monitor (intersecting clip, screen coordinates; dc must be 0 or the screen).
BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, const MONITORENUMPROC& fn, LPARAM data);
inline BOOL GetMonitorInfoExW(HMONITOR m, MONITORINFO* i) { return GetMonitorInfo(m, i); }
inline int GetSystemMetricsForDpi(int index, UINT) { return GetSystemMetrics(index); }
