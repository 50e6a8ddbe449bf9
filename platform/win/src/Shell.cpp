// The task bar, its notification area and balloon notices (see win/Shell.h).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gfx/Text.h"
#include "win/Shell.h"
#include "win/System.h"
#include "win/TextDraw.h"
#include "win/Windows.h"

using namespace kxwin;

namespace {

// The tray and the task bar are drawn in plain colour fills.
constexpr COLORREF kTaskbarColor = RGB(36, 44, 62);
// Creates and deletes a brush on each call, so no GDI brush outlives the fill.
void FillColor(HDC dc, const RECT& r, COLORREF color) {
  HBRUSH b = CreateSolidBrush(color);
  FillRect(dc, &r, b);
  DeleteObject(b);
}
// BeginPaint for the task bar and its tray: the client rectangle, filled with the bar's colour.
HDC BeginTaskbarPaint(HWND hwnd, PAINTSTRUCT& ps, RECT& client) {
  HDC dc = BeginPaint(hwnd, &ps);
  GetClientRect(hwnd, &client);
  FillColor(dc, client, kTaskbarColor);
  return dc;
}

// The balloon and the hover tip share kBalloonClass; BalloonProc tells them apart by style bit
// 0x2, which only balloons are created with.
const char kTaskbarClass[] = "Shell_TrayWnd";
const char kNotifyClass[] = "TrayNotifyWnd";
const char kBalloonClass[] = "tooltips_class32";
// kBalloonTimer runs on the balloon window and kTipTimer on the tray window; kTipDelay is the
// hover wait in milliseconds before a tip appears.
constexpr UINT_PTR kBalloonTimer = 0x7B01;
constexpr UINT_PTR kTipTimer = 0x7B02;
constexpr UINT kTipDelay = 500;
constexpr LONG kBalloonStyle = 0x2 | 0x40;  // the balloon tooltip style bits
// The balloon text wraps within 244 of these pixels (8 px inset on each side), both when
// ShowBalloon measures it and when BalloonProc paints it.
constexpr int kBalloonWidth = 260;

// Per-icon record; BalloonTimeout holds uTimeout as passed, in milliseconds, and is clamped only
// when the timer is set.
struct TIcon {
  TNotifyIconInfo Info;
  UINT BalloonTimeout = 10000;
  DWORD BalloonFlags = 0;
};

// BalloonIcon and TipIcon are indexes into Icons, so any erase from Icons must shift or clear
// them, as NIM_DELETE does.
struct TShell {
  HWND Taskbar = nullptr;
  HWND Notify = nullptr;
  HWND Balloon = nullptr;
  int BalloonIcon = -1;  // index of the icon whose balloon is shown
  int Height = 30;
  std::vector<TIcon> Icons;
  HWND Tip = nullptr;    // the tooltip of the icon under the mouse
  int TipIcon = -1;      // the icon the mouse rests on
  std::string TipText;
};

// A function-local static, so there is one shell state per process, built on first use.
TShell& Sh() {
  static TShell s;
  return s;
}

// Edge of a square tray cell; with SM_CYCAPTION at 23 in System.cpp, cells are 22 px.
int CellSize() { return GetSystemMetrics(SM_CYCAPTION) - 1; }

// Linear search on the (window, ID) pair, giving -1 when nothing matches; NIM_ADD relies on it to
// refuse duplicates.
int Find(HWND wnd, UINT_PTR id) {
  auto& icons = Sh().Icons;
  for (std::size_t i = 0; i < icons.size(); ++i)
    if (icons[i].Info.Wnd == wnd && icons[i].Info.ID == id) return int(i);
  return -1;
}

// Tray slot k shows Icons[VisibleIcons()[k]]; painting, hit testing and NotifyIconRect all use
// this same order.
std::vector<int> VisibleIcons() {
  std::vector<int> r;
  auto& icons = Sh().Icons;
  for (std::size_t i = 0; i < icons.size(); ++i)
    if (!icons[i].Info.Hidden) r.push_back(int(i));
  return r;
}

// Owners at NOTIFYICON_VERSION_4 or later get screen x,y in wParam and the event plus the ID's low
// 16 bits in lParam; older owners get the full ID in wParam and the event in lParam. Nothing is
// posted without a callback message and a live window.
void Notify(const TIcon& icon, UINT event, int x = 0, int y = 0) {
  const TNotifyIconInfo& in = icon.Info;
  if (!in.CallbackMessage || !IsWindow(in.Wnd)) return;
  if (in.Version >= NOTIFYICON_VERSION_4)
    PostMessage(in.Wnd, in.CallbackMessage, MAKEWPARAM(x, y), MAKELPARAM(int(event), int(in.ID & 0xFFFF)));
  else
    PostMessage(in.Wnd, in.CallbackMessage, WPARAM(in.ID), LPARAM(event));
}

// Stops at the first NUL or at cap characters, so an unterminated fixed-size buffer still gives at
// most cap characters.
std::string Field(const char* s, std::size_t cap) { return std::string(s, strnlen(s, cap)); }

void LayoutTaskbar();

// Both fields are cleared before DestroyWindow, so messages reaching BalloonProc during
// destruction fail its hwnd == s.Balloon test. An event of 0 hides silently; any other value is
// posted to the icon's owner.
void HideBalloon(UINT event) {
  TShell& s = Sh();
  int idx = s.BalloonIcon;
  s.BalloonIcon = -1;
  if (s.Balloon) {
    HWND b = s.Balloon;
    s.Balloon = nullptr;
    DestroyWindow(b);
  }
  if (idx >= 0 && idx < int(s.Icons.size())) {
    s.Icons[std::size_t(idx)].Info.BalloonVisible = false;
    if (event) Notify(s.Icons[std::size_t(idx)], event);
  }
}

// One window procedure serves both balloons and hover tips.
LRESULT BalloonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TShell& s = Sh();
  switch (msg) {
    // Clicking a balloon or tip must not take activation from the active program.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_LBUTTONUP:
      if (hwnd == s.Balloon) HideBalloon(NIN_BALLOONUSERCLICK);
      return 0;
    case WM_TIMER:
      if (wParam == kBalloonTimer && hwnd == s.Balloon) HideBalloon(NIN_BALLOONTIMEOUT);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(dc, &r, GetSysColorBrush(COLOR_INFOBK));
      FrameRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW));
      if (!(GetWindowLongPtr(hwnd, GWL_STYLE) & 0x2)) {  // a plain tooltip
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
        RECT tr = r;
        DrawText(dc, s.TipText.c_str(), -1, &tr, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
      } else if (s.BalloonIcon >= 0 && s.BalloonIcon < int(s.Icons.size())) {
        const TNotifyIconInfo& in = s.Icons[std::size_t(s.BalloonIcon)].Info;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
        RECT tr = Rect(r.Left + 8, r.Top + 6, r.Right - 8, r.Bottom - 6);
        LOGFONT lf{};
        std::strcpy(lf.lfFaceName, "Tahoma");
        lf.lfHeight = -11;
        lf.lfWeight = FW_BOLD;
        HFONT bold = CreateFontIndirect(&lf);
        HGDIOBJ old = SelectObject(dc, bold);
        int h = DrawText(dc, in.BalloonTitle.c_str(), -1, &tr, DT_NOPREFIX | DT_WORDBREAK);
        SelectObject(dc, old);
        DeleteObject(bold);
        // The 4 px gap is added only when the title drew something (h is 0 for an empty title); a
        // 13 px title puts the text 17 px below the title's top.
        tr.Top += h + (h ? 4 : 0);
        DrawText(dc, in.BalloonText.c_str(), -1, &tr, DT_NOPREFIX | DT_WORDBREAK);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    default: break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void EnsureTipClass();
void HideTip();

// The current balloon is hidden silently first, so at most one shows. The hover tip is removed
// too, and ShowTip refuses while a balloon exists.
void ShowBalloon(int idx) {
  TShell& s = Sh();
  HideBalloon(0);
  if (!s.Notify || idx < 0) return;
  TIcon& icon = s.Icons[std::size_t(idx)];
  HideTip();
  EnsureTipClass();
  // height from the text
  TFontDesc f;
  f.Name = "Tahoma";
  f.Height = -11;
  TFontDesc fb = f;
  fb.Bold = true;
  TTextFlags fl;
  fl.WordBreak = true;
  fl.NoPrefix = true;
  fl.CalcRect = true;
  TRect tr = Rect(0, 0, kBalloonWidth - 16, 0);
  // Example: a 13 px title and two 13 px text lines give 17 + 26 + 12 = 55 px; the 12 covers the 6
  // px top and bottom insets used when painting.
  int h1 = icon.Info.BalloonTitle.empty() ? 0 : MeasureTextLayout(fb, icon.Info.BalloonTitle, tr, fl) + 4;
  tr = Rect(0, 0, kBalloonWidth - 16, 0);
  int h2 = MeasureTextLayout(f, icon.Info.BalloonText, tr, fl);
  int height = h1 + h2 + 12;
  TRect cell = NotifyIconRect(icon.Info.Wnd, icon.Info.ID);
  RECT work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  // Keeps the right edge 4 px inside the work area: with work right 1920 and cell left 1800, x
  // becomes min(1800, 1656) = 1656.
  int x = std::min(cell.Left, int(work.Right) - kBalloonWidth - 4);
  int y = cell.Top - height - 6;
  // Set before CreateWindowEx, so the balloon's first WM_PAINT already finds its icon.
  s.BalloonIcon = idx;
  icon.Info.BalloonVisible = true;
  s.Balloon = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kBalloonClass, "",
                             WS_POPUP | DWORD(kBalloonStyle), x, y, kBalloonWidth, height, s.Taskbar, nullptr,
                             nullptr, nullptr);
  if (!s.Balloon) return;
  ShowWindow(s.Balloon, SW_SHOWNOACTIVATE);
  // The timeout is clamped to 10–30 s: 5000 becomes 10000, and 60000 becomes 30000.
  SetTimer(s.Balloon, kBalloonTimer, std::clamp<UINT>(icon.BalloonTimeout, 10000, 30000), nullptr);
  Notify(icon, NIN_BALLOONSHOW);
}

// Registers the shared class once; later calls find it through GetClassInfo and return.
void EnsureTipClass() {
  WNDCLASS wc;
  if (GetClassInfo(nullptr, kBalloonClass, &wc)) return;
  wc = WNDCLASS();
  wc.style = CS_DROPSHADOW | CS_SAVEBITS;
  wc.lpfnWndProc = &BalloonProc;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kBalloonClass;
  RegisterClass(&wc);
}

// Stops a pending hover timer, forgets the hovered icon, and clears the handle before
// DestroyWindow, as HideBalloon does.
void HideTip() {
  TShell& s = Sh();
  if (IsWindow(s.Notify)) KillTimer(s.Notify, kTipTimer);
  s.TipIcon = -1;
  if (s.Tip) {
    HWND t = s.Tip;
    s.Tip = nullptr;
    DestroyWindow(t);
  }
}

// Runs when the hover timer fires. It does nothing if the hovered icon is gone, has no tip text,
// or a balloon is showing. TipText is copied because BalloonProc paints from it.
void ShowTip() {
  TShell& s = Sh();
  if (s.TipIcon < 0 || s.TipIcon >= int(s.Icons.size()) || s.Balloon) return;
  const TNotifyIconInfo& in = s.Icons[std::size_t(s.TipIcon)].Info;
  if (in.Tip.empty()) return;
  s.TipText = in.Tip;
  TFontDesc f;
  f.Name = "Tahoma";
  f.Height = -11;
  // Sized for one line: text width plus 12 and font height plus 8, placed 4 px above the cell.
  int w = TextWidth(f, s.TipText) + 12, h = GetFontMetrics(f).Height + 8;
  TRect cell = NotifyIconRect(in.Wnd, in.ID);
  RECT work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  int x = std::min(cell.Left, int(work.Right) - w - 2);
  EnsureTipClass();
  s.Tip = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT, kBalloonClass, "",
                         WS_POPUP, x, cell.Top - h - 4, w, h, s.Taskbar, nullptr, nullptr, nullptr);
  if (s.Tip) ShowWindow(s.Tip, SW_SHOWNOACTIVATE);
}

// Hit-tests the tray, runs the hover tips, forwards mouse events to icon owners and paints the
// icons.
LRESULT NotifyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TShell& s = Sh();
  switch (msg) {
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    // This arrives because WM_MOUSEMOVE asked TrackMouseEvent for TME_LEAVE.
    case WM_MOUSELEAVE: HideTip(); return 0;
    case WM_TIMER:
      if (wParam == kTipTimer) {
        KillTimer(hwnd, kTipTimer);
        ShowTip();
      }
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: {
      int cell = CellSize();
      int x = GET_X_LPARAM(lParam);
      auto vis = VisibleIcons();
      // Cells run left to right from x 0; with 22 px cells, x = 50 gives k = 2, the third visible
      // icon. Points past the last cell hide the tip and are not forwarded.
      int k = x / cell;
      if (x < 0 || k >= int(vis.size())) {
        HideTip();
        return 0;
      }
      if (msg == WM_MOUSEMOVE) {
        // Only a move onto a different icon restarts the 500 ms timer and re-arms leave tracking;
        // moves within the same cell leave the pending timer alone.
        if (vis[std::size_t(k)] != s.TipIcon) {
          HideTip();
          s.TipIcon = vis[std::size_t(k)];
          SetTimer(hwnd, kTipTimer, kTipDelay, nullptr);
          TRACKMOUSEEVENT tme;
          tme.dwFlags = TME_LEAVE;
          tme.hwndTrack = hwnd;
          TrackMouseEvent(&tme);
        }
      } else {
        HideTip();
      }
      TIcon icon = s.Icons[std::size_t(vis[std::size_t(k)])];  // posting may not change the list, but be safe
      // Screen coordinates are what Notify packs into wParam for version-4 owners.
      POINT sp = Point(x, GET_Y_LPARAM(lParam));
      ClientToScreen(hwnd, &sp);
      Notify(icon, msg, sp.X, sp.Y);
      // Owners at NOTIFYICON_VERSION or later also get WM_CONTEXTMENU on a right-button release
      // and NIN_SELECT on a left-button release, after the raw message.
      if (icon.Info.Version >= NOTIFYICON_VERSION) {
        if (msg == WM_RBUTTONUP) Notify(icon, WM_CONTEXTMENU, sp.X, sp.Y);
        if (msg == WM_LBUTTONUP) Notify(icon, NIN_SELECT, sp.X, sp.Y);
      }
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      RECT r;
      HDC dc = BeginTaskbarPaint(hwnd, ps, r);
      int cell = CellSize();
      int k = 0;
      for (int i : VisibleIcons()) {
        const TNotifyIconInfo& in = s.Icons[std::size_t(i)].Info;
        // Centres a 16x16 icon in its cell: with 22 px cells the offset is 3 px, and slot k starts
        // at k * 22.
        int x = k * cell + (cell - 16) / 2, y = (cell - 16) / 2;
        // An icon without a valid image is drawn as an outlined 12x12 placeholder square.
        if (in.Icon && IconImage(in.Icon)) {
          DrawIconEx(dc, x, y, in.Icon, 16, 16, 0, nullptr, DI_NORMAL);
        } else {
          RECT q = Rect(x + 2, y + 2, x + 14, y + 14);
          FrameRect(dc, &q, GetSysColorBrush(COLOR_3DHIGHLIGHT));
        }
        ++k;
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    default: break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT TaskbarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    // Every timer repaints; CreateTaskbar sets a one-minute timer for the clock.
    case WM_TIMER:
      InvalidateRect(hwnd, nullptr, FALSE);  // the clock
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      RECT r;
      HDC dc = BeginTaskbarPaint(hwnd, ps, r);
      FillColor(dc, Rect(r.Left, r.Top, r.Right, r.Top + 1), RGB(70, 82, 108));
      // the start button
      FillColor(dc, Rect(6, 5, 6 + r.Height() - 10, r.Bottom - 5), RGB(0, 120, 215));
      // the clock (virtual time since the start)
      std::uint64_t sec = GetTickCount64() / 1000;
      char buf[16];
      // Hours are uptime hours plus 12 and minutes are uptime minutes, so 90 s after start shows
      // "12:01".
      std::snprintf(buf, sizeof buf, "%02u:%02u", unsigned((sec / 3600 + 12) % 24), unsigned((sec / 60) % 60));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(230, 234, 242));
      RECT cr = Rect(r.Right - 56, r.Top, r.Right - 8, r.Bottom);
      DrawText(dc, buf, -1, &cr, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default: break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Skips registration when the class already exists, so CreateTaskbar can run again.
void Register(const char* name, WNDPROCFN proc, UINT style) {
  WNDCLASS wc;
  if (GetClassInfo(nullptr, name, &wc)) return;
  wc = WNDCLASS();
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

// Puts the tray 64 px from the bar's right edge, beside the clock, and centres it vertically.
// Three visible icons with 22 px cells give 66 px, with the left edge at r.Right - 130. With no
// visible icon it keeps one cell's width but is hidden.
void LayoutTaskbar() {
  TShell& s = Sh();
  if (!IsWindow(s.Taskbar) || !IsWindow(s.Notify)) return;
  RECT r;
  GetClientRect(s.Taskbar, &r);
  int cell = CellSize();
  int n = int(VisibleIcons().size());
  int w = std::max(1, n) * cell;
  SetWindowPos(s.Notify, nullptr, r.Right - 64 - w, (r.Height() - cell) / 2, w, cell,
               SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(s.Notify, n ? SW_SHOWNA : SW_HIDE);
  InvalidateRect(s.Notify, nullptr, TRUE);
}

// Copies only the fields flagged in uFlags. NIF_STATE changes Hidden only when NIS_HIDDEN is in
// dwStateMask. Balloon data (NIF_INFO) is handled afterwards in Shell_NotifyIcon.
void ApplyData(TIcon& icon, const NOTIFYICONDATA* d, bool adding) {
  TNotifyIconInfo& in = icon.Info;
  if (d->uFlags & NIF_MESSAGE) in.CallbackMessage = d->uCallbackMessage;
  if (d->uFlags & NIF_ICON) in.Icon = d->hIcon;
  if (d->uFlags & NIF_TIP) in.Tip = Field(d->szTip, sizeof d->szTip);
  if (d->uFlags & NIF_STATE) {
    DWORD mask = d->dwStateMask & NIS_HIDDEN;
    if (mask) in.Hidden = (d->dwState & NIS_HIDDEN) != 0;
  }
  (void)adding;
}

}  // namespace

// Returns copies. If the task bar window no longer exists, the icon list is dropped as well and
// the result is empty.
std::vector<TNotifyIconInfo> kxwin::NotifyIcons() {
  std::vector<TNotifyIconInfo> r;
  if (!IsWindow(Sh().Taskbar)) {  // the task bar went away with everything it showed
    Sh().Icons.clear();
    return r;
  }
  for (const auto& i : Sh().Icons) r.push_back(i.Info);
  return r;
}

HWND kxwin::TaskbarWindow() { return IsWindow(Sh().Taskbar) ? Sh().Taskbar : nullptr; }

void kxwin::DestroyTaskbar() {
  TShell& s = Sh();
  // Tip and balloon go first, while Notify is still recorded, so HideTip can kill its timer on it.
  HideTip();
  HideBalloon(0);
  if (IsWindow(s.Taskbar)) DestroyWindow(s.Taskbar);
  s.Taskbar = s.Notify = nullptr;
  s.Icons.clear();
  SetTaskbarReserve(0);
}

// Any earlier task bar is torn down first, so at most one exists. The height is clamped to 16–200
// px and the bar sits along the bottom of the primary monitor.
HWND kxwin::CreateTaskbar(int height) {
  DestroyTaskbar();
  TShell& s = Sh();
  s.Height = std::clamp(height, 16, 200);
  Register(kTaskbarClass, &TaskbarProc, 0);
  Register(kNotifyClass, &NotifyProc, CS_DBLCLKS);
  MONITORINFO mi;
  GetMonitorInfo(MonitorFromPoint(Point(0, 0), MONITOR_DEFAULTTOPRIMARY), &mi);
  TRect m = mi.rcMonitor;
  s.Taskbar = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kTaskbarClass, "",
                             WS_POPUP | WS_CLIPCHILDREN, m.Left, m.Bottom - s.Height, m.Width(), s.Height, nullptr,
                             nullptr, nullptr, nullptr);
  if (!s.Taskbar) return nullptr;
  // The tray starts at 1x1; LayoutTaskbar gives it its real size.
  s.Notify = CreateWindowEx(0, kNotifyClass, "", WS_CHILD, 0, 0, 1, 1, s.Taskbar, nullptr, nullptr, nullptr);
  SetTaskbarReserve(s.Height);
  LayoutTaskbar();
  ShowWindow(s.Taskbar, SW_SHOWNA);
  // Timer ID 1 repaints the clock once a minute.
  SetTimer(s.Taskbar, 1, 60000, nullptr);
  // Every other top-level window is told through the registered "TaskbarCreated" message; handles
  // are collected first and posted to afterwards.
  UINT created = RegisterWindowMessage("TaskbarCreated");
  std::vector<HWND> all;
  EnumWindows([&](HWND h, LPARAM) { all.push_back(h); return TRUE; }, 0);
  for (HWND h : all)
    if (h != s.Taskbar) PostMessage(h, created, 0, 0);
  return s.Taskbar;
}

// Screen rectangle of an icon's cell, or an empty TRect when the icon is unknown, hidden, or the
// tray is hidden.
TRect kxwin::NotifyIconRect(HWND wnd, UINT_PTR id) {
  TShell& s = Sh();
  int idx = Find(wnd, id);
  if (idx < 0 || !IsWindow(s.Notify) || !IsWindowVisible(s.Notify)) return TRect();
  auto vis = VisibleIcons();
  auto it = std::find(vis.begin(), vis.end(), idx);
  if (it == vis.end()) return TRect();
  int k = int(it - vis.begin()), cell = CellSize();
  POINT org{0, 0};
  ClientToScreen(s.Notify, &org);
  return Bounds(org.X + k * cell, org.Y, cell, cell);
}

// Fails on a null d or a missing task bar. Add and modify fall through to the shared layout and
// balloon step below, while the other messages return directly.
BOOL Shell_NotifyIcon(DWORD message, NOTIFYICONDATA* d) {
  TShell& s = Sh();
  if (!d || !IsWindow(s.Taskbar)) return FALSE;
  int idx = Find(d->hWnd, d->uID);
  switch (message) {
    case NIM_ADD: {
      if (idx >= 0 || !IsWindow(d->hWnd)) return FALSE;
      TIcon icon;
      icon.Info.Wnd = d->hWnd;
      icon.Info.ID = d->uID;
      ApplyData(icon, d, true);
      s.Icons.push_back(icon);
      idx = int(s.Icons.size()) - 1;
      break;
    }
    case NIM_MODIFY:
      if (idx < 0) return FALSE;
      ApplyData(s.Icons[std::size_t(idx)], d, false);
      break;
    case NIM_DELETE:
      if (idx < 0) return FALSE;
      HideTip();
      // Keeps BalloonIcon on the same icon after the erase: with a balloon on icon 3, deleting
      // icon 1 makes it 2.
      if (s.BalloonIcon == idx) HideBalloon(0);
      else if (s.BalloonIcon > idx) --s.BalloonIcon;
      s.Icons.erase(s.Icons.begin() + idx);
      LayoutTaskbar();
      return TRUE;
    case NIM_SETFOCUS: return idx >= 0 ? TRUE : FALSE;
    case NIM_SETVERSION:
      // Versions above NOTIFYICON_VERSION_4 are refused.
      if (idx < 0 || d->uVersion > NOTIFYICON_VERSION_4) return FALSE;
      s.Icons[std::size_t(idx)].Info.Version = d->uVersion;
      return TRUE;
    default: return FALSE;
  }
  TIcon& icon = s.Icons[std::size_t(idx)];
  LayoutTaskbar();
  // Non-empty balloon text shows this icon's balloon and replaces any other; empty text hides this
  // icon's balloon with NIN_BALLOONHIDE.
  if (d->uFlags & NIF_INFO) {
    icon.Info.BalloonText = Field(d->szInfo, sizeof d->szInfo);
    icon.Info.BalloonTitle = Field(d->szInfoTitle, sizeof d->szInfoTitle);
    icon.BalloonTimeout = d->uTimeout;
    icon.BalloonFlags = d->dwInfoFlags;
    if (!icon.Info.BalloonText.empty())
      ShowBalloon(idx);
    else if (s.BalloonIcon == idx)
      HideBalloon(NIN_BALLOONHIDE);
  }
  return TRUE;
}
