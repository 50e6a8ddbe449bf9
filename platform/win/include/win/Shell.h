// The notification area (tray icons) and the task bar that shows it.
//
// The task bar is a top-level window of class "Shell_TrayWnd" along the bottom of the primary
// monitor (its height is kept out of the work area), with a child "TrayNotifyWnd" that shows the
// icons in cells of (SM_CYCAPTION - 1) pixels. Mouse input on an icon is posted to the icon's
// window as its callback message: WParam = uID, LParam = the mouse message (versions 0 and 3; with
// version 3 WM_CONTEXTMENU follows a right release and NIN_SELECT a left release), or for version 4
// WParam = MAKEWPARAM(x, y), LParam = MAKELPARAM(message, uID). Balloon notices are windows of class
// "tooltips_class32" above the icon, with NIN_BALLOONSHOW/HIDE/TIMEOUT/USERCLICK notifications.
// (Re)creating the task bar drops every icon and posts the registered "TaskbarCreated" message
// to all top-level windows.
#pragma once

#include <string>
#include <vector>

#include "win/Windows.h"

constexpr DWORD NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2, NIM_SETFOCUS = 3, NIM_SETVERSION = 4;
constexpr UINT NIF_MESSAGE = 0x1, NIF_ICON = 0x2, NIF_TIP = 0x4, NIF_STATE = 0x8, NIF_INFO = 0x10,
               NIF_GUID = 0x20, NIF_REALTIME = 0x40, NIF_SHOWTIP = 0x80;
constexpr DWORD NIIF_NONE = 0, NIIF_INFO = 1, NIIF_WARNING = 2, NIIF_ERROR = 3, NIIF_USER = 4,
                NIIF_NOSOUND = 0x10, NIIF_LARGE_ICON = 0x20, NIIF_ICON_MASK = 0xF;
constexpr DWORD NIS_HIDDEN = 0x1, NIS_SHAREDICON = 0x2;
constexpr UINT NIN_SELECT = 0x400, NIN_KEYSELECT = 0x401, NIN_BALLOONSHOW = 0x402, NIN_BALLOONHIDE = 0x403,
               NIN_BALLOONTIMEOUT = 0x404, NIN_BALLOONUSERCLICK = 0x405, NIN_POPUPOPEN = 0x406,
               NIN_POPUPCLOSE = 0x407;
constexpr UINT NOTIFYICON_VERSION = 3, NOTIFYICON_VERSION_4 = 4;

// Text fields are UTF-8 and zero-terminated; they are sized for 127 (tip), 255 (info) and 63
// (title) characters of any script. The identifier is pointer-sized so an object address fits.
struct NOTIFYICONDATA {
  DWORD cbSize = sizeof(NOTIFYICONDATA);
  HWND hWnd = nullptr;
  UINT_PTR uID = 0;
  UINT uFlags = 0;
  UINT uCallbackMessage = 0;
  HICON hIcon = nullptr;
  char szTip[128 * 4] = {};
  DWORD dwState = 0;
  DWORD dwStateMask = 0;
  char szInfo[256 * 4] = {};
  union {
    UINT uTimeout = 0;  // balloon time in milliseconds (10 to 30 seconds are used)
    UINT uVersion;      // NIM_SETVERSION: 0, NOTIFYICON_VERSION or NOTIFYICON_VERSION_4
  };
  char szInfoTitle[64 * 4] = {};
  DWORD dwInfoFlags = 0;
  HICON hBalloonIcon = nullptr;
};
using NOTIFYICONDATAW = NOTIFYICONDATA;
using PNOTIFYICONDATA = NOTIFYICONDATA*;

BOOL Shell_NotifyIcon(DWORD message, NOTIFYICONDATA* data);
inline BOOL Shell_NotifyIconW(DWORD message, NOTIFYICONDATA* data) { return Shell_NotifyIcon(message, data); }

namespace kxwin {

// What the notification area holds (for hosts and tests), left to right.
struct TNotifyIconInfo {
  HWND Wnd = nullptr;
  UINT_PTR ID = 0;
  UINT CallbackMessage = 0;
  HICON Icon = nullptr;
  std::string Tip;
  std::string BalloonTitle;
  std::string BalloonText;
  bool BalloonVisible = false;
  UINT Version = 0;
  bool Hidden = false;
};
std::vector<TNotifyIconInfo> NotifyIcons();

// Creates (or re-creates) the task bar on the primary monitor: icons are dropped, the work area
// shrinks by its height and "TaskbarCreated" is posted to every top-level window.
HWND CreateTaskbar(int height = 30);
void DestroyTaskbar();
HWND TaskbarWindow();
// The screen rectangle of an icon's cell (empty when the icon is not shown).
TRect NotifyIconRect(HWND wnd, UINT_PTR id);

}  // namespace kxwin
