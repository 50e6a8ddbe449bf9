// windemo: a top-level window with a caption, frame and menu bar, a child window, painted text and shapes,
// a translucent layered window, a round window, a tray icon with a balloon, and a popup menu on a
// right click. "windemo --headless out.png" saves the desktop (with the menu open); "windemo" runs
// on the live desktop.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "gfx/Bitmap32.h"
#include "gfx/Text.h"
#include "host/Host.h"
#include "win/Windows.h"

namespace {

// The tray icon's callback message. MainProc's WM_TRAY case reads lParam as the mouse message that
// hit the icon, not as coordinates.
constexpr UINT WM_TRAY = WM_APP + 1;
// Command identifiers shared by the popup, the menu bar and MainProc's WM_COMMAND switch.
// ID_DISABLED is appended grayed, so choosing it sends nothing.
constexpr UINT ID_ABOUT = 101, ID_CHECK = 102, ID_DISABLED = 103, ID_SUB1 = 111, ID_SUB2 = 112, ID_EXIT = 199;

HWND gMain = nullptr;
HWND gPanel = nullptr;
HMENU gMenu = nullptr;
// Read by BuildMenu, PopupAt and PaintMain, and toggled by ID_CHECK. It decides both the check
// mark and whether the grid is drawn.
bool gChecked = true;
// Drawn in the status strip at the bottom of the main window. Each handled command replaces it
// before the repaint.
std::string gStatus = "Right-click for the menu.";
std::string gOutFile;
bool gSaved = false;

// Creates and deletes a brush on every call. PanelProc calls it once per pixel row of its
// gradient.
void Fill(HDC dc, RECT r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

// A negative height asks for that character height in logical units, the LOGFONT convention. The
// caller owns the font and must deselect it before DeleteObject.
HFONT MakeFont(int height, bool bold) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  std::strcpy(lf.lfFaceName, "Tahoma");
  return CreateFontIndirect(&lf);
}

// gMenu serves both as the right-click popup and, in CreateDemo, as the "&Demo" drop-down of the
// menu bar. It must therefore exist before the bar is built.
void BuildMenu() {
  gMenu = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  AppendMenu(sub, MF_STRING, ID_SUB1, "&First choice");
  AppendMenu(sub, MF_STRING | MF_CHECKED, ID_SUB2, "&Second choice");
  AppendMenu(gMenu, MF_STRING, ID_ABOUT, "&About...\tF1");
  AppendMenu(gMenu, MF_STRING | (gChecked ? MF_CHECKED : 0), ID_CHECK, "&Show the grid");
  AppendMenu(gMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "More &options");
  AppendMenu(gMenu, MF_STRING | MF_GRAYED, ID_DISABLED, "&Unavailable");
  AppendMenu(gMenu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(gMenu, MF_STRING, ID_EXIT, "E&xit\tAlt+F4");
  // FALSE means ID_ABOUT is a command identifier, not a position.
  SetMenuDefaultItem(gMenu, ID_ABOUT, FALSE);
}

// Re-syncs the check mark, because WM_COMMAND flips gChecked after the menu was built.
// Foregrounding the owner first lets the menu close when the user clicks elsewhere.
void PopupAt(HWND owner, POINT screen) {
  CheckMenuItem(gMenu, ID_CHECK, gChecked ? MF_CHECKED : MF_UNCHECKED);
  SetForegroundWindow(owner);
  TrackPopupMenu(gMenu, TPM_RIGHTBUTTON, screen.X, screen.Y, 0, owner, nullptr);
}

void PaintMain(HWND hwnd, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  Fill(dc, rc, RGB(250, 250, 252));
  // One-pixel lines every 20 pixels: x = 0, 20, 40 … up to the client width.
  if (gChecked)
    for (int x = 0; x < rc.Right; x += 20) Fill(dc, Rect(x, 0, x + 1, rc.Bottom), RGB(232, 236, 242));
  HFONT title = MakeFont(-20, true), body = MakeFont(-12, false);
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ old = SelectObject(dc, title);
  SetTextColor(dc, RGB(30, 60, 110));
  // The text column starts at x = 290, right of the child panel, which spans 20 to 270.
  RECT t = Rect(290, 16, rc.Right - 16, 50);
  DrawText(dc, "Window system demo", -1, &t, DT_SINGLELINE | DT_LEFT | DT_VCENTER);
  SelectObject(dc, body);
  SetTextColor(dc, RGB(40, 40, 40));
  RECT p = Rect(290, 56, rc.Right - 16, 150);
  DrawText(dc,
           "Windows, child windows, painting with device contexts, text with word breaks, layered windows, "
           "regions, a tray icon and native menus, shown by the desktop host.",
           -1, &p, DT_WORDBREAK | DT_LEFT);
  RECT e = Rect(290, 156, rc.Right - 16, 176);
  SetTextColor(dc, RGB(120, 70, 20));
  // DT_PATH_ELLIPSIS shortens the middle of the path when it does not fit the 20-pixel line.
  DrawText(dc, "C:\\Program Files\\Some Vendor\\A very long folder name\\settings.ini", -1, &e,
           DT_SINGLELINE | DT_PATH_ELLIPSIS);
  // colour swatches
  const COLORREF sw[] = {RGB(231, 76, 60), RGB(241, 196, 15), RGB(46, 204, 113), RGB(52, 152, 219), RGB(155, 89, 182)};
  for (int i = 0; i < 5; ++i) {
    // Swatch i is 44 pixels wide with 8-pixel gaps. For example, i = 4 covers 228 to 272, below
    // the panel, which ends at y = 200.
    RECT s = Rect(20 + i * 52, 220, 20 + i * 52 + 44, 264);
    Fill(dc, s, sw[i]);
    HBRUSH frame = CreateSolidBrush(RGB(60, 60, 60));
    FrameRect(dc, &s, frame);
    DeleteObject(frame);
  }
  // A 22-pixel strip ending 8 pixels above the client bottom, so it follows the window as it
  // resizes.
  RECT st = Rect(20, rc.Bottom - 30, rc.Right - 20, rc.Bottom - 8);
  Fill(dc, st, RGB(236, 240, 246));
  SetTextColor(dc, RGB(60, 60, 60));
  RECT stt = st;
  // Insets the text 6 pixels on each side of the strip.
  InflateRect(&stt, -6, 0);
  // DT_NOPREFIX keeps an '&' in a status string from turning into an underline.
  DrawText(dc, gStatus.c_str(), -1, &stt, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  // The original font goes back before the two fonts are deleted, since a font still selected into
  // the DC must not be deleted.
  SelectObject(dc, old);
  DeleteObject(title);
  DeleteObject(body);
}

LRESULT PanelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    for (int y = 0; y < rc.Bottom; ++y) {  // a vertical gradient
      // k runs from 0 up to about 254 down the panel. The max(1, …) guards a zero-high client. For
      // a client 176 high, y = 88 gives k = 127 and RGB(71, 115, 191).
      int k = y * 255 / std::max(1, int(rc.Bottom));
      Fill(dc, Rect(0, y, rc.Right, y + 1), RGB(40 + k / 4, 90 + k / 5, 160 + k / 4));
    }
    HFONT f = MakeFont(-13, true);
    HGDIOBJ old = SelectObject(dc, f);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT t = rc;
    DrawText(dc, "A child window", -1, &t, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    SelectObject(dc, old);
    DeleteObject(f);
    EndPaint(hwnd, &ps);
    return 0;
  }
  if (msg == WM_RBUTTONUP) {
    POINT p = Point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    ClientToScreen(hwnd, &p);
    // The popup is owned by gMain, so the chosen command reaches MainProc rather than the panel.
    PopupAt(gMain, p);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      PaintMain(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_RBUTTONUP: {
      POINT p = Point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      ClientToScreen(hwnd, &p);
      PopupAt(hwnd, p);
      return 0;
    }
    // ID_EXIT returns at once because the window is gone. Every other identifier, known or not,
    // falls through to a full erase and repaint.
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case ID_ABOUT: gStatus = "About: a demo of the window system."; break;
        case ID_CHECK: gChecked = !gChecked; gStatus = gChecked ? "Grid on." : "Grid off."; break;
        case ID_SUB1: gStatus = "First choice."; break;
        case ID_SUB2: gStatus = "Second choice."; break;
        case ID_EXIT: DestroyWindow(hwnd); return 0;
        default: break;
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_TRAY:
      // The icon reports mouse messages without a position, so the cursor position places the
      // menu.
      if (lParam == WM_RBUTTONUP || lParam == WM_LBUTTONUP) {
        POINT p;
        GetCursorPos(&p);
        PopupAt(hwnd, p);
      }
      return 0;
    case WM_DESTROY: {
      NOTIFYICONDATA nid;
      // NIM_DELETE finds the icon by window and uID, which must match the values CreateDemo added
      // it with.
      nid.hWnd = hwnd;
      nid.uID = 1;
      Shell_NotifyIcon(NIM_DELETE, &nid);
      // Ends the message loop the host runs.
      PostQuitMessage(0);
      return 0;
    }
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    Fill(dc, rc, RGB(46, 204, 113));
    HFONT f = MakeFont(-13, true);
    HGDIOBJ old = SelectObject(dc, f);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    DrawText(dc, "Round region", -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
    DeleteObject(f);
    EndPaint(hwnd, &ps);
    return 0;
  }
  // Treats every client point as caption, so the borderless round and layered windows of this
  // class can be dragged.
  if (msg == WM_NCHITTEST) return HTCAPTION;  // drag it anywhere
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void Register(const char* name, WNDPROCFN proc, HBRUSH bg) {
  WNDCLASS wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // A null brush means no erase on WM_PAINT; each procedure paints its whole client itself.
  wc.hbrBackground = bg;
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

// A translucent rounded card: per-pixel alpha through UpdateLayeredWindow.
HWND MakeLayered(int x, int y) {
  const int w = 300, h = 150;
  HWND hwnd = CreateWindowEx(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "WinDemoPlain", "Layered", WS_POPUP, x,
                             y, w, h, nullptr, nullptr, nullptr, nullptr);
  TBitmap32 img(w, h);
  img.Clear(0);
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px) {
      // rounded rectangle with radius 18, soft alpha ramp from left to right
      int dx = std::max({18 - px, 0, px - (w - 19)}), dy = std::max({18 - py, 0, py - (h - 19)});
      double d = std::sqrt(double(dx * dx + dy * dy));
      if (d > 18.0) continue;
      // A one-pixel fade on the curve; for example, d = 17.5 gives half the alpha.
      double edge = std::min(1.0, 18.0 - d);
      // Alpha rises from 140 at the left to 219 at px = 299 (140 + 80·299/300 with integer
      // division).
      int a = int((140 + 80 * px / w) * edge);
      img.SetPixel(px, py, Color32(20, 30, 60, a));
    }
  TFontDesc f;
  f.Name = "Tahoma";
  f.Height = -16;
  f.Bold = true;
  DrawTextLine(img, f, 24, 30, "Layered window", Color32(255, 255, 255));
  f.Height = -12;
  f.Bold = false;
  DrawTextLine(img, f, 24, 62, "Per-pixel alpha: the desktop", Color32(220, 230, 255));
  DrawTextLine(img, f, 24, 80, "shows through this card.", Color32(220, 230, 255));
  // UpdateLayeredWindow with AC_SRC_ALPHA expects premultiplied colours.
  PremultiplyBitmap32(img);
  HDC src = CreateBitmap32DC(&img);
  POINT zero{0, 0}, pos{x, y};
  SIZE size{w, h};
  BLENDFUNCTION bf;
  bf.AlphaFormat = AC_SRC_ALPHA;
  // The window is placed at pos, and the bitmap is copied from its origin.
  UpdateLayeredWindow(hwnd, nullptr, &pos, &size, src, &zero, 0, &bf, ULW_ALPHA);
  DeleteDC(src);
  // Shown without activation, so the main window keeps the focus.
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  return hwnd;
}

HICON MakeTrayIcon() {
  TBitmap32 b(16, 16);
  b.Clear(0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      int dx = x - 8, dy = y - 8;
      // A filled disc of radius 7 centred on (8,8).
      if (dx * dx + dy * dy <= 49) b.SetPixel(x, y, Color32(241, 196, 15));
    }
  b.FillRectS(6, 4, 10, 12, Color32(200, 90, 20));
  return CreateIconFromBitmap32(b, 0, 0, false);
}

void CreateDemo() {
  // The Win32 convention: a system colour index plus one stands for that colour's brush.
  Register("WinDemoMain", &MainProc, reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_WINDOW + 1)));
  Register("WinDemoPanel", &PanelProc, nullptr);
  Register("WinDemoPlain", &PlainProc, nullptr);
  BuildMenu();
  // WS_CLIPCHILDREN keeps PaintMain's fills from painting over the child panel.
  gMain = CreateWindowEx(0, "WinDemoMain", "Window demo", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 60, 50, 620, 420,
                         nullptr, nullptr, nullptr, nullptr);
  // A menu bar with the same drop-down as the right-click menu.
  HMENU bar = CreateMenu();
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(gMenu), "&Demo");
  AppendMenu(bar, MF_STRING, ID_ABOUT, "&About");
  SetMenu(gMain, bar);
  gPanel = CreateWindowEx(WS_EX_CLIENTEDGE, "WinDemoPanel", "", WS_CHILD | WS_VISIBLE, 20, 20, 250, 180, gMain,
                          nullptr, nullptr, nullptr);
  ShowWindow(gMain, SW_SHOW);
  UpdateWindow(gMain);
  HWND round = CreateWindowEx(WS_EX_TOOLWINDOW, "WinDemoPlain", "Round", WS_POPUP, 720, 80, 140, 140, nullptr,
                              nullptr, nullptr, nullptr);
  // The system takes ownership of the region once it is set on the window.
  SetWindowRgn(round, CreateEllipticRgn(0, 0, 141, 141), TRUE);
  ShowWindow(round, SW_SHOWNOACTIVATE);
  MakeLayered(560, 380);
  NOTIFYICONDATA nid;
  nid.hWnd = gMain;
  nid.uID = 1;
  // NIF_INFO shows the balloon built from szInfoTitle and szInfo for uTimeout milliseconds.
  nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO;
  nid.uCallbackMessage = WM_TRAY;
  nid.hIcon = MakeTrayIcon();
  std::strcpy(nid.szTip, "Window demo");
  std::strcpy(nid.szInfoTitle, "Window demo");
  std::strcpy(nid.szInfo, "The demo is running. Right-click the icon for its menu.");
  nid.uTimeout = 15000;
  Shell_NotifyIcon(NIM_ADD, &nid);
}

}  // namespace

int main(int argc, char** argv) {
  kxhost::TDesktopOptions opt;
  opt.Width = 1024;
  opt.Height = 768;
  // The headless path scripts a right click, saves the desktop with the menu open and reports the
  // file.
  if (argc >= 2 && std::string(argv[1]) == "--headless") {
    gOutFile = argc >= 3 ? argv[2] : "windemo.png";
    kxhost::THeadlessHost host(opt);
    CreateDemo();
    // Processes the creation and first paint messages before any input is scripted.
    host.Pump();
    // open the menu with a right click on the main window and hover the sub-menu
    RECT wr;
    GetWindowRect(gMain, &wr);
    int x = wr.Left + 330, y = wr.Top + 260;
    host.Click(x, y, kxwin::MouseButton::Right);
    // Moves past two item heights into the third item, the "More &options" sub-menu, so that it
    // opens too.
    host.MouseMove(x + 30, y + 3 + 2 * GetSystemMetrics(SM_CYMENU) + 10);
    host.Wait(600);
    // TrackPopupMenu runs its own modal loop. Queuing the save lets it run inside that loop while
    // both menus are still shown.
    host.Call([&host] {  // inside the menu loop: the menu and its sub-menu are open
      gSaved = host.SaveDesktopPNG(gOutFile);
    });
    host.RunScript();
    // If the call never ran, the desktop alone is saved.
    if (!gSaved) gSaved = host.SaveDesktopPNG(gOutFile);  // the menu did not open: the desktop alone
    std::printf("%s\n", gOutFile.c_str());
    // The exit code reports whether a PNG was written.
    return gSaved ? 0 : 1;
  }
  kxhost::TLiveHost host(opt);
  if (!host.Ok()) {
    std::fprintf(stderr, "windemo: cannot open the display: %s\n", host.Error().c_str());
    return 1;
  }
  CreateDemo();
  return host.Run();
}
