// The window system: windows, messages, painting, regions, timers, input and hooks, with the
// names and documented semantics of the classic desktop window-system API.
//
// Everything runs on one UI thread. Strings are UTF-8; the *W names are aliases of the plain ones.
// Handles are opaque values from a handle table: a handle of a destroyed object is never reused
// soon, and every function accepts unknown or stale handles (failing softly, never crashing).
//
// Menus, monitors, system metrics/colours/parameters, DrawText, the registry, the notification
// area and drag-drop live in their own sources; their declarations that this header needs are
// grouped under "System settings and monitors" below, the rest come from win/WinExtra.h (included
// at the end when present).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gfx/Types.h"

class TBitmap32;

// ---------------------------------------------------------------------------------------------
// Basic types
// ---------------------------------------------------------------------------------------------
using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using ATOM = std::uint16_t;
using LONG_PTR = std::intptr_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = std::uint32_t;  // $00BBGGRR
using LPCSTR = const char*;
using LPSTR = char*;
using LPCWSTR = const char*;  // UTF-8 as well
using LPWSTR = char*;
using LPVOID = void*;
using HANDLE = void*;
using HGDIOBJ = void*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef CALLBACK
#define CALLBACK
#endif
#ifndef WINAPI
#define WINAPI
#endif

#define KX_DECLARE_HANDLE(name) \
  struct name##__ {             \
    int unused;                 \
  };                            \
  using name = name##__*
KX_DECLARE_HANDLE(HWND);
KX_DECLARE_HANDLE(HDC);
KX_DECLARE_HANDLE(HRGN);
KX_DECLARE_HANDLE(HBRUSH);
KX_DECLARE_HANDLE(HPEN);
KX_DECLARE_HANDLE(HFONT);
KX_DECLARE_HANDLE(HBITMAP);
KX_DECLARE_HANDLE(HMENU);
KX_DECLARE_HANDLE(HICON);
KX_DECLARE_HANDLE(HINSTANCE);
KX_DECLARE_HANDLE(HHOOK);
KX_DECLARE_HANDLE(HWINEVENTHOOK);
KX_DECLARE_HANDLE(HMONITOR);
KX_DECLARE_HANDLE(HIMC);
KX_DECLARE_HANDLE(HDWP);
KX_DECLARE_HANDLE(HKL);
#undef KX_DECLARE_HANDLE
using HCURSOR = HICON;
using HMODULE = HINSTANCE;
using HGLOBAL = HANDLE;

using POINT = TPoint;
using RECT = TRect;
using LPPOINT = POINT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;
struct SIZE {
  LONG cx = 0;
  LONG cy = 0;
};
struct POINTS {
  SHORT x = 0;
  SHORT y = 0;
};

constexpr WORD LOWORD(std::uintptr_t v) { return WORD(v & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(std::uintptr_t v) { return BYTE(v & 0xFF); }
constexpr BYTE HIBYTE(std::uintptr_t v) { return BYTE((v >> 8) & 0xFF); }
constexpr DWORD MAKELONG(int lo, int hi) { return DWORD(WORD(lo)) | (DWORD(WORD(hi)) << 16); }
constexpr WPARAM MAKEWPARAM(int lo, int hi) { return WPARAM(MAKELONG(lo, hi)); }
// Packs two 16-bit values; the result is the zero-extended 32-bit value, as in the classic API.
constexpr LPARAM MAKELPARAM(int lo, int hi) { return LPARAM(MAKELONG(lo, hi)); }
constexpr LRESULT MAKELRESULT(int lo, int hi) { return LRESULT(MAKELONG(lo, hi)); }
// Signed 16-bit coordinates packed in an LPARAM (screen points left of or above the origin are negative).
constexpr int GET_X_LPARAM(LPARAM l) { return int(SHORT(LOWORD(std::uintptr_t(l)))); }
constexpr int GET_Y_LPARAM(LPARAM l) { return int(SHORT(HIWORD(std::uintptr_t(l)))); }
constexpr SHORT GET_WHEEL_DELTA_WPARAM(WPARAM w) { return SHORT(HIWORD(w)); }
constexpr WORD GET_KEYSTATE_WPARAM(WPARAM w) { return LOWORD(w); }
constexpr COLORREF RGB(int r, int g, int b) { return COLORREF((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16)); }
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE((c >> 16) & 0xFF); }
inline LPCSTR MAKEINTRESOURCE(std::uintptr_t id) { return reinterpret_cast<LPCSTR>(id); }
inline bool IS_INTRESOURCE(LPCSTR p) { return (reinterpret_cast<std::uintptr_t>(p) >> 16) == 0; }
POINTS MAKEPOINTS(LPARAM l);
int MulDiv(int number, int numerator, int denominator);  // rounded; -1 when denominator is 0

// ---------------------------------------------------------------------------------------------
// Window procedures
// ---------------------------------------------------------------------------------------------
using WNDPROCFN = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using WndProcFunction = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// A window procedure with identity: either a plain function (identity = its address) or a
// closure made by MakeWndProcInstance (identity = an id that is never a code address). It
// round-trips through LONG_PTR, so Get/SetWindowLongPtr(GWLP_WNDPROC) and CallWindowProc work
// with saved values exactly as with function pointers. Calling a freed closure returns 0.
class WNDPROC {
 public:
  constexpr WNDPROC() = default;
  constexpr WNDPROC(std::nullptr_t) {}
  WNDPROC(WNDPROCFN fn) : FValue(reinterpret_cast<std::uintptr_t>(fn)) {}
  static WNDPROC FromLong(LONG_PTR v) {
    WNDPROC p;
    p.FValue = std::uintptr_t(v);
    return p;
  }
  LONG_PTR ToLong() const { return LONG_PTR(FValue); }
  bool IsClosure() const;
  explicit operator bool() const { return FValue != 0; }
  friend bool operator==(const WNDPROC&, const WNDPROC&) = default;

 private:
  std::uintptr_t FValue = 0;
};
// Registers a closure as a window procedure (the object-instance thunk of the component library).
WNDPROC MakeWndProcInstance(WndProcFunction fn);
// Frees it; later calls through the value return 0. A call running at that moment completes.
void FreeWndProcInstance(WNDPROC proc);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The explicit subclass chain: procedures keyed by (function, id), newest first, each passing on
// with DefSubclassProc; removal in any order, also while a message is inside the chain.
using SUBCLASSPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM, UINT_PTR uIdSubclass, DWORD_PTR dwRefData);
BOOL SetWindowSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR refData);
BOOL GetWindowSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR* refData);
BOOL RemoveWindowSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id);
LRESULT DefSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------------
// General and lifecycle.
constexpr UINT WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003,
               WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008,
               WM_ENABLE = 0x000A, WM_SETREDRAW = 0x000B, WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D,
               WM_GETTEXTLENGTH = 0x000E, WM_PAINT = 0x000F, WM_CLOSE = 0x0010,
               WM_QUERYENDSESSION = 0x0011, WM_QUIT = 0x0012, WM_QUERYOPEN = 0x0013,
               WM_ERASEBKGND = 0x0014, WM_SYSCOLORCHANGE = 0x0015, WM_ENDSESSION = 0x0016,
               WM_SHOWWINDOW = 0x0018, WM_SETTINGCHANGE = 0x001A, WM_WININICHANGE = 0x001A,
               WM_ACTIVATEAPP = 0x001C, WM_FONTCHANGE = 0x001D, WM_TIMECHANGE = 0x001E,
               WM_CANCELMODE = 0x001F, WM_SETCURSOR = 0x0020, WM_MOUSEACTIVATE = 0x0021,
               WM_CHILDACTIVATE = 0x0022, WM_GETMINMAXINFO = 0x0024, WM_DRAWITEM = 0x002B,
               WM_MEASUREITEM = 0x002C, WM_DELETEITEM = 0x002D, WM_SETFONT = 0x0030, WM_GETFONT = 0x0031,
               WM_GETOBJECT = 0x003D, WM_WINDOWPOSCHANGING = 0x0046, WM_WINDOWPOSCHANGED = 0x0047,
               WM_COPYDATA = 0x004A, WM_NOTIFY = 0x004E, WM_HELP = 0x0053, WM_CONTEXTMENU = 0x007B,
               WM_STYLECHANGING = 0x007C, WM_STYLECHANGED = 0x007D, WM_DISPLAYCHANGE = 0x007E,
               WM_GETICON = 0x007F, WM_SETICON = 0x0080;
// Non-client area.
constexpr UINT WM_NCCREATE = 0x0081, WM_NCDESTROY = 0x0082, WM_NCCALCSIZE = 0x0083, WM_NCHITTEST = 0x0084,
               WM_NCPAINT = 0x0085, WM_NCACTIVATE = 0x0086, WM_GETDLGCODE = 0x0087,
               WM_NCMOUSEMOVE = 0x00A0, WM_NCLBUTTONDOWN = 0x00A1, WM_NCLBUTTONUP = 0x00A2,
               WM_NCLBUTTONDBLCLK = 0x00A3, WM_NCRBUTTONDOWN = 0x00A4, WM_NCRBUTTONUP = 0x00A5,
               WM_NCRBUTTONDBLCLK = 0x00A6, WM_NCMBUTTONDOWN = 0x00A7, WM_NCMBUTTONUP = 0x00A8,
               WM_NCMBUTTONDBLCLK = 0x00A9, WM_NCMOUSEHOVER = 0x02A0, WM_NCMOUSELEAVE = 0x02A2;
// Keyboard and commands.
constexpr UINT WM_KEYFIRST = 0x0100, WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102,
               WM_DEADCHAR = 0x0103, WM_SYSKEYDOWN = 0x0104, WM_SYSKEYUP = 0x0105, WM_SYSCHAR = 0x0106,
               WM_SYSDEADCHAR = 0x0107, WM_UNICHAR = 0x0109, WM_KEYLAST = 0x0109,
               WM_IME_STARTCOMPOSITION = 0x010D, WM_IME_ENDCOMPOSITION = 0x010E, WM_IME_COMPOSITION = 0x010F,
               WM_INITDIALOG = 0x0110, WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112, WM_TIMER = 0x0113,
               WM_HSCROLL = 0x0114, WM_VSCROLL = 0x0115, WM_INITMENU = 0x0116, WM_INITMENUPOPUP = 0x0117,
               WM_MENUSELECT = 0x011F, WM_MENUCHAR = 0x0120, WM_ENTERIDLE = 0x0121,
               WM_UNINITMENUPOPUP = 0x0125, WM_CHANGEUISTATE = 0x0127, WM_UPDATEUISTATE = 0x0128,
               WM_QUERYUISTATE = 0x0129, WM_CTLCOLORMSGBOX = 0x0132, WM_CTLCOLOREDIT = 0x0133,
               WM_CTLCOLORLISTBOX = 0x0134, WM_CTLCOLORBTN = 0x0135, WM_CTLCOLORDLG = 0x0136,
               WM_CTLCOLORSCROLLBAR = 0x0137, WM_CTLCOLORSTATIC = 0x0138;
// Mouse.
constexpr UINT WM_MOUSEFIRST = 0x0200, WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202,
               WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205,
               WM_RBUTTONDBLCLK = 0x0206, WM_MBUTTONDOWN = 0x0207, WM_MBUTTONUP = 0x0208,
               WM_MBUTTONDBLCLK = 0x0209, WM_MOUSEWHEEL = 0x020A, WM_XBUTTONDOWN = 0x020B,
               WM_XBUTTONUP = 0x020C, WM_XBUTTONDBLCLK = 0x020D, WM_MOUSEHWHEEL = 0x020E,
               WM_MOUSELAST = 0x020E, WM_PARENTNOTIFY = 0x0210, WM_ENTERMENULOOP = 0x0211,
               WM_EXITMENULOOP = 0x0212, WM_SIZING = 0x0214, WM_CAPTURECHANGED = 0x0215, WM_MOVING = 0x0216,
               WM_ENTERSIZEMOVE = 0x0231, WM_EXITSIZEMOVE = 0x0232, WM_DROPFILES = 0x0233,
               WM_IME_SETCONTEXT = 0x0281, WM_IME_NOTIFY = 0x0282, WM_IME_CHAR = 0x0286,
               WM_MOUSEHOVER = 0x02A1, WM_MOUSELEAVE = 0x02A3, WM_DPICHANGED = 0x02E0;
// Button controls: messages, and the notifications carried in the high word of WM_COMMAND's wParam.
constexpr UINT BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1;
constexpr WPARAM BST_UNCHECKED = 0, BST_CHECKED = 1;
constexpr WORD BN_CLICKED = 0, BN_DOUBLECLICKED = 5, BN_DBLCLK = BN_DOUBLECLICKED;
// Clipboard, printing, ranges.
constexpr UINT WM_CUT = 0x0300, WM_COPY = 0x0301, WM_PASTE = 0x0302, WM_CLEAR = 0x0303, WM_UNDO = 0x0304,
               WM_PRINT = 0x0317, WM_PRINTCLIENT = 0x0318, WM_THEMECHANGED = 0x031A, WM_USER = 0x0400,
               WM_APP = 0x8000;
// WM_PRINT / WM_PRINTCLIENT flags.
constexpr LPARAM PRF_CHECKVISIBLE = 0x1, PRF_NONCLIENT = 0x2, PRF_CLIENT = 0x4, PRF_ERASEBKGND = 0x8,
                 PRF_CHILDREN = 0x10, PRF_OWNED = 0x20;

// Hit-test codes (WM_NCHITTEST results).
constexpr int HTERROR = -2, HTTRANSPARENT = -1, HTNOWHERE = 0, HTCLIENT = 1, HTCAPTION = 2, HTSYSMENU = 3,
              HTGROWBOX = 4, HTSIZE = 4, HTMENU = 5, HTHSCROLL = 6, HTVSCROLL = 7, HTMINBUTTON = 8,
              HTREDUCE = 8, HTMAXBUTTON = 9, HTZOOM = 9, HTLEFT = 10, HTRIGHT = 11, HTTOP = 12,
              HTTOPLEFT = 13, HTTOPRIGHT = 14, HTBOTTOM = 15, HTBOTTOMLEFT = 16, HTBOTTOMRIGHT = 17,
              HTBORDER = 18, HTOBJECT = 19, HTCLOSE = 20, HTHELP = 21;

// System commands (WM_SYSCOMMAND; the low 4 bits are used internally, mask with 0xFFF0).
constexpr WPARAM SC_SIZE = 0xF000, SC_MOVE = 0xF010, SC_DRAGMOVE = 0xF012, SC_MINIMIZE = 0xF020,
                 SC_MAXIMIZE = 0xF030, SC_NEXTWINDOW = 0xF040, SC_PREVWINDOW = 0xF050, SC_CLOSE = 0xF060,
                 SC_VSCROLL = 0xF070, SC_HSCROLL = 0xF080, SC_MOUSEMENU = 0xF090, SC_KEYMENU = 0xF100,
                 SC_RESTORE = 0xF120, SC_TASKLIST = 0xF130, SC_SCREENSAVE = 0xF140, SC_HOTKEY = 0xF150,
                 SC_DEFAULT = 0xF160, SC_CONTEXTHELP = 0xF180, SC_ICON = SC_MINIMIZE, SC_ZOOM = SC_MAXIMIZE;
// WM_SIZING edges (also added to SC_SIZE to start sizing from that edge).
constexpr WPARAM WMSZ_LEFT = 1, WMSZ_RIGHT = 2, WMSZ_TOP = 3, WMSZ_TOPLEFT = 4, WMSZ_TOPRIGHT = 5,
                 WMSZ_BOTTOM = 6, WMSZ_BOTTOMLEFT = 7, WMSZ_BOTTOMRIGHT = 8;
// WM_SIZE kinds.
constexpr WPARAM SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2, SIZE_MAXSHOW = 3, SIZE_MAXHIDE = 4;
// WM_ACTIVATE states and WM_MOUSEACTIVATE results.
constexpr WPARAM WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2;
constexpr LRESULT MA_ACTIVATE = 1, MA_ACTIVATEANDEAT = 2, MA_NOACTIVATE = 3, MA_NOACTIVATEANDEAT = 4;
// WM_SHOWWINDOW status (LParam).
constexpr LPARAM SW_PARENTCLOSING = 1, SW_OTHERZOOM = 2, SW_PARENTOPENING = 3, SW_OTHERUNZOOM = 4;
// WM_NCCALCSIZE results.
constexpr LRESULT WVR_ALIGNTOP = 0x10, WVR_ALIGNLEFT = 0x20, WVR_ALIGNBOTTOM = 0x40, WVR_ALIGNRIGHT = 0x80,
                  WVR_HREDRAW = 0x100, WVR_VREDRAW = 0x200, WVR_REDRAW = 0x300, WVR_VALIDRECTS = 0x400;
// WM_GETDLGCODE results.
constexpr LRESULT DLGC_WANTARROWS = 0x1, DLGC_WANTTAB = 0x2, DLGC_WANTALLKEYS = 0x4, DLGC_WANTMESSAGE = 0x4,
                  DLGC_HASSETSEL = 0x8, DLGC_DEFPUSHBUTTON = 0x10, DLGC_UNDEFPUSHBUTTON = 0x20,
                  DLGC_RADIOBUTTON = 0x40, DLGC_WANTCHARS = 0x80, DLGC_STATIC = 0x100, DLGC_BUTTON = 0x2000;
// Mouse key state flags (WParam of mouse messages).
constexpr WPARAM MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8, MK_MBUTTON = 0x10,
                 MK_XBUTTON1 = 0x20, MK_XBUTTON2 = 0x40;
constexpr int WHEEL_DELTA = 120;

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt{};
};
using LPMSG = MSG*;

struct CREATESTRUCT {
  LPVOID lpCreateParams = nullptr;
  HINSTANCE hInstance = nullptr;
  HMENU hMenu = nullptr;
  HWND hwndParent = nullptr;
  int cy = 0;
  int cx = 0;
  int y = 0;
  int x = 0;
  LONG style = 0;
  LPCSTR lpszName = nullptr;
  LPCSTR lpszClass = nullptr;
  DWORD dwExStyle = 0;
};

struct WINDOWPOS {
  HWND hwnd = nullptr;
  HWND hwndInsertAfter = nullptr;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  UINT flags = 0;
};

struct NCCALCSIZE_PARAMS {
  RECT rgrc[3]{};  // [0]: proposed window rect in, client rect out (parent coordinates)
  WINDOWPOS* lppos = nullptr;
};

struct MINMAXINFO {
  POINT ptReserved{};
  POINT ptMaxSize{};
  POINT ptMaxPosition{};
  POINT ptMinTrackSize{};
  POINT ptMaxTrackSize{};
};

struct STYLESTRUCT {
  DWORD styleOld = 0;
  DWORD styleNew = 0;
};

struct COPYDATASTRUCT {
  ULONG_PTR dwData = 0;
  DWORD cbData = 0;
  LPVOID lpData = nullptr;
};

UINT RegisterWindowMessage(LPCSTR name);  // case-insensitive; 0xC000..0xFFFF; 0 for null/empty
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Bounded send; our windows all live on this thread, so this is SendMessage plus the result slot.
LRESULT SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                           DWORD_PTR* result);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);  // hwnd 0 = thread message
BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Blocks until a message is there; the desktop's idle handler supplies input and time (Desktop.h).
// Returns FALSE for WM_QUIT, -1 for an invalid filter window.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
constexpr UINT PM_NOREMOVE = 0, PM_REMOVE = 1, PM_NOYIELD = 2;
BOOL WaitMessage();
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
BOOL InSendMessage();
DWORD GetQueueStatus(UINT flags);
DWORD GetMessageTime();
DWORD GetMessagePos();  // MAKELONG of the screen point
BOOL ReplyMessage(LRESULT result);
DWORD GetCurrentThreadId();
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);
DWORD GetCurrentProcessId();
HINSTANCE GetModuleHandle(LPCSTR name);
constexpr UINT QS_KEY = 0x1, QS_MOUSEMOVE = 0x2, QS_MOUSEBUTTON = 0x4, QS_POSTMESSAGE = 0x8, QS_TIMER = 0x10,
               QS_PAINT = 0x20, QS_SENDMESSAGE = 0x40, QS_MOUSE = 0x6, QS_INPUT = 0x7, QS_ALLINPUT = 0xFF;
constexpr UINT SMTO_NORMAL = 0, SMTO_BLOCK = 1, SMTO_ABORTIFHUNG = 2;
inline const HWND HWND_BROADCAST = reinterpret_cast<HWND>(std::uintptr_t(0xFFFF));

// ---------------------------------------------------------------------------------------------
// Window classes and windows
// ---------------------------------------------------------------------------------------------
constexpr UINT CS_VREDRAW = 0x1, CS_HREDRAW = 0x2, CS_DBLCLKS = 0x8, CS_OWNDC = 0x20, CS_CLASSDC = 0x40,
               CS_PARENTDC = 0x80, CS_NOCLOSE = 0x200, CS_SAVEBITS = 0x800, CS_BYTEALIGNCLIENT = 0x1000,
               CS_BYTEALIGNWINDOW = 0x2000, CS_GLOBALCLASS = 0x4000, CS_DROPSHADOW = 0x20000;

constexpr DWORD WS_OVERLAPPED = 0x00000000, WS_POPUP = 0x80000000, WS_CHILD = 0x40000000,
                WS_MINIMIZE = 0x20000000, WS_VISIBLE = 0x10000000, WS_DISABLED = 0x08000000,
                WS_CLIPSIBLINGS = 0x04000000, WS_CLIPCHILDREN = 0x02000000, WS_MAXIMIZE = 0x01000000,
                WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000, WS_DLGFRAME = 0x00400000,
                WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000, WS_SYSMENU = 0x00080000,
                WS_THICKFRAME = 0x00040000, WS_GROUP = 0x00020000, WS_TABSTOP = 0x00010000,
                WS_MINIMIZEBOX = 0x00020000, WS_MAXIMIZEBOX = 0x00010000, WS_TILED = WS_OVERLAPPED,
                WS_ICONIC = WS_MINIMIZE, WS_SIZEBOX = WS_THICKFRAME, WS_CHILDWINDOW = WS_CHILD,
                WS_OVERLAPPEDWINDOW = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                                      WS_MAXIMIZEBOX,
                WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
constexpr DWORD WS_EX_DLGMODALFRAME = 0x1, WS_EX_NOPARENTNOTIFY = 0x4, WS_EX_TOPMOST = 0x8,
                WS_EX_ACCEPTFILES = 0x10, WS_EX_TRANSPARENT = 0x20, WS_EX_MDICHILD = 0x40,
                WS_EX_TOOLWINDOW = 0x80, WS_EX_WINDOWEDGE = 0x100, WS_EX_CLIENTEDGE = 0x200,
                WS_EX_CONTEXTHELP = 0x400, WS_EX_RIGHT = 0x1000, WS_EX_RTLREADING = 0x2000,
                WS_EX_LEFTSCROLLBAR = 0x4000, WS_EX_CONTROLPARENT = 0x10000, WS_EX_STATICEDGE = 0x20000,
                WS_EX_APPWINDOW = 0x40000, WS_EX_LAYERED = 0x80000, WS_EX_NOINHERITLAYOUT = 0x100000,
                WS_EX_LAYOUTRTL = 0x400000, WS_EX_COMPOSITED = 0x2000000, WS_EX_NOACTIVATE = 0x8000000,
                WS_EX_OVERLAPPEDWINDOW = WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE,
                WS_EX_PALETTEWINDOW = WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
constexpr int CW_USEDEFAULT = int(0x80000000);

// Window long indexes (Get/SetWindowLongPtr; non-negative indexes address the extra bytes).
constexpr int GWL_WNDPROC = -4, GWLP_WNDPROC = -4, GWL_HINSTANCE = -6, GWLP_HINSTANCE = -6,
              GWL_HWNDPARENT = -8, GWLP_HWNDPARENT = -8, GWL_ID = -12, GWLP_ID = -12, GWL_STYLE = -16,
              GWL_EXSTYLE = -20, GWL_USERDATA = -21, GWLP_USERDATA = -21;
constexpr int GCL_MENUNAME = -8, GCL_HBRBACKGROUND = -10, GCLP_HBRBACKGROUND = -10, GCL_HCURSOR = -12,
              GCLP_HCURSOR = -12, GCL_HICON = -14, GCLP_HICON = -14, GCL_HMODULE = -16, GCL_CBWNDEXTRA = -18,
              GCL_CBCLSEXTRA = -20, GCL_WNDPROC = -24, GCLP_WNDPROC = -24, GCL_STYLE = -26, GCW_ATOM = -32,
              GCL_HICONSM = -34, GCLP_HICONSM = -34;

struct WNDCLASS {
  UINT style = 0;
  WNDPROC lpfnWndProc;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
  LPCSTR lpszMenuName = nullptr;
  LPCSTR lpszClassName = nullptr;
};
struct WNDCLASSEX {
  UINT cbSize = sizeof(WNDCLASSEX);
  UINT style = 0;
  WNDPROC lpfnWndProc;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
  LPCSTR lpszMenuName = nullptr;
  LPCSTR lpszClassName = nullptr;
  HICON hIconSm = nullptr;
};

// Class names are case-insensitive; registering a taken name fails (0).
ATOM RegisterClass(const WNDCLASS* wc);
ATOM RegisterClassEx(const WNDCLASSEX* wc);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);  // fails while windows of it exist
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* wc);
BOOL GetClassInfoEx(HINSTANCE instance, LPCSTR className, WNDCLASSEX* wc);
int GetClassName(HWND hwnd, LPSTR buffer, int maxCount);
std::string GetClassNameStr(HWND hwnd);
LONG_PTR GetClassLongPtr(HWND hwnd, int index);
LONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value);
inline LONG_PTR GetClassLong(HWND hwnd, int index) { return GetClassLongPtr(hwnd, index); }
inline LONG_PTR SetClassLong(HWND hwnd, int index, LONG_PTR value) { return SetClassLongPtr(hwnd, index, value); }

// Creation: WM_GETMINMAXINFO (framed top-level windows), WM_NCCREATE, WM_NCCALCSIZE(FALSE),
// WM_CREATE, WM_SIZE, WM_MOVE, then WS_VISIBLE shows and WS_MAXIMIZE/WS_MINIMIZE apply.
// A FALSE from WM_NCCREATE or -1 from WM_CREATE destroys the window and returns 0.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
inline HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                         HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}
// Hides the window, destroys owned windows, sends WM_DESTROY (parent first) and WM_NCDESTROY (children
// first), releases capture/focus/activation, kills its timers and drops its queued messages.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);  // the window and all its ancestors have WS_VISIBLE
BOOL IsWindowEnabled(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);  // returns TRUE when it was disabled before
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
BOOL IsWindowUnicode(HWND hwnd);

LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
// GWL_WNDPROC: pushing a procedure subclasses the window; setting a procedure that is already in
// the window's chain (or one that was taken out of it) removes the entry installed on top of it, so
// components may unhook in any order by restoring the value they saved. Returns the previous top.
// GWL_STYLE / GWL_EXSTYLE send WM_STYLECHANGING / WM_STYLECHANGED.
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
// The 32-bit names are pointer-sized here, so saved window procedures survive the round trip.
inline LONG_PTR GetWindowLong(HWND hwnd, int index) { return GetWindowLongPtr(hwnd, index); }
inline LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value) { return SetWindowLongPtr(hwnd, index, value); }
// The window's current (outermost) window procedure.
WNDPROC GetWindowProc(HWND hwnd);

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data);
HANDLE GetProp(HWND hwnd, LPCSTR name);
HANDLE RemoveProp(HWND hwnd, LPCSTR name);

BOOL SetWindowText(HWND hwnd, LPCSTR text);  // sends WM_SETTEXT
int GetWindowText(HWND hwnd, LPSTR buffer, int maxCount);  // sends WM_GETTEXT; bytes copied
int GetWindowTextLength(HWND hwnd);
std::string GetWindowTextStr(HWND hwnd);
// WM_GETTEXT / WM_SETTEXT carry UTF-8: WParam = buffer size in bytes, LParam = char*.

// Relations.
constexpr UINT GW_HWNDFIRST = 0, GW_HWNDLAST = 1, GW_HWNDNEXT = 2, GW_HWNDPREV = 3, GW_OWNER = 4, GW_CHILD = 5,
               GW_ENABLEDPOPUP = 6;
constexpr UINT GA_PARENT = 1, GA_ROOT = 2, GA_ROOTOWNER = 3;
HWND GetWindow(HWND hwnd, UINT cmd);  // z-order: HWNDNEXT is the window below
HWND GetParent(HWND hwnd);            // the parent of a child, the owner of a popup/overlapped window
HWND GetAncestor(HWND hwnd, UINT flags);
HWND SetParent(HWND child, HWND newParent);  // returns the previous parent
HWND GetTopWindow(HWND hwnd);                // topmost child; hwnd 0 = top-level windows
HWND GetDesktopWindow();
HWND FindWindow(LPCSTR className, LPCSTR windowName);
HWND FindWindowEx(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName);
using WNDENUMPROC = std::function<BOOL(HWND, LPARAM)>;
BOOL EnumWindows(const WNDENUMPROC& fn, LPARAM lParam);  // top-level windows, top first
BOOL EnumChildWindows(HWND parent, const WNDENUMPROC& fn, LPARAM lParam);  // all descendants
BOOL EnumThreadWindows(DWORD threadId, const WNDENUMPROC& fn, LPARAM lParam);
int GetDlgCtrlID(HWND hwnd);
HWND GetDlgItem(HWND dialog, int id);
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
HWND GetLastActivePopup(HWND owner);

// ---------------------------------------------------------------------------------------------
// Geometry, z-order and showing
// ---------------------------------------------------------------------------------------------
constexpr UINT SWP_NOSIZE = 0x1, SWP_NOMOVE = 0x2, SWP_NOZORDER = 0x4, SWP_NOREDRAW = 0x8,
               SWP_NOACTIVATE = 0x10, SWP_FRAMECHANGED = 0x20, SWP_DRAWFRAME = 0x20, SWP_SHOWWINDOW = 0x40,
               SWP_HIDEWINDOW = 0x80, SWP_NOCOPYBITS = 0x100, SWP_NOOWNERZORDER = 0x200,
               SWP_NOREPOSITION = 0x200, SWP_NOSENDCHANGING = 0x400, SWP_NOCLIENTSIZE = 0x800,
               SWP_NOCLIENTMOVE = 0x1000, SWP_DEFERERASE = 0x2000, SWP_ASYNCWINDOWPOS = 0x4000,
               SWP_STATECHANGED = 0x8000;
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(std::uintptr_t(1));
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(std::intptr_t(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(std::intptr_t(-2));
inline const HWND HWND_MESSAGE = reinterpret_cast<HWND>(std::intptr_t(-3));
inline const HWND HWND_DESKTOP = nullptr;

constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_NORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3,
              SW_MAXIMIZE = 3, SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_MINIMIZE = 6, SW_SHOWMINNOACTIVE = 7,
              SW_SHOWNA = 8, SW_RESTORE = 9, SW_SHOWDEFAULT = 10, SW_FORCEMINIMIZE = 11;

// Window rectangles are in screen coordinates; a child's position arguments are relative to the
// parent's client area. Minimised top-level windows sit at (-32000, -32000).
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL BringWindowToTop(HWND hwnd);
HDWP BeginDeferWindowPos(int numWindows);
HDWP DeferWindowPos(HDWP info, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL EndDeferWindowPos(HDWP info);
// Returns whether the window was visible before.
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL ShowOwnedPopups(HWND owner, BOOL show);
BOOL OpenIcon(HWND hwnd);
BOOL CloseWindow(HWND hwnd);  // minimises

BOOL GetWindowRect(HWND hwnd, RECT* rect);  // screen coordinates
BOOL GetClientRect(HWND hwnd, RECT* rect);  // (0, 0, width, height) of the client area
BOOL ClientToScreen(HWND hwnd, POINT* pt);
BOOL ScreenToClient(HWND hwnd, POINT* pt);
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);  // 0 = screen
inline int MapWindowPoints(HWND from, HWND to, RECT* r, UINT count) {
  return MapWindowPoints(from, to, reinterpret_cast<POINT*>(r), count * 2);
}
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);

// The deepest visible, enabled-or-not window under a screen point: regions are honoured, windows
// answering HTTRANSPARENT are skipped in favour of the windows below, layered windows with
// WS_EX_TRANSPARENT and pixels of per-pixel-alpha layered windows with alpha 0 let the point through.
HWND WindowFromPoint(POINT pt);
constexpr UINT CWP_ALL = 0, CWP_SKIPINVISIBLE = 1, CWP_SKIPDISABLED = 2, CWP_SKIPTRANSPARENT = 4;
HWND ChildWindowFromPoint(HWND parent, POINT clientPt);  // parent itself when no child; 0 outside
HWND ChildWindowFromPointEx(HWND parent, POINT clientPt, UINT flags);
HWND RealChildWindowFromPoint(HWND parent, POINT clientPt);

constexpr UINT WPF_SETMINPOSITION = 1, WPF_RESTORETOMAXIMIZED = 2, WPF_ASYNCWINDOWPLACEMENT = 4;
struct WINDOWPLACEMENT {
  UINT length = sizeof(WINDOWPLACEMENT);
  UINT flags = 0;
  UINT showCmd = 0;
  POINT ptMinPosition{};
  POINT ptMaxPosition{};
  RECT rcNormalPosition{};
};
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp);
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp);

// Rectangle helpers on RECT pointers (the reference forms live in gfx/Types.h).
BOOL SetRect(RECT* r, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* r);
BOOL CopyRect(RECT* dst, const RECT* src);
BOOL IsRectEmpty(const RECT* r);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* r, POINT pt);
BOOL OffsetRect(RECT* r, int dx, int dy);
BOOL InflateRect(RECT* r, int dx, int dy);
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b);
BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b);

// ---------------------------------------------------------------------------------------------
// GDI: device contexts, objects, drawing
// ---------------------------------------------------------------------------------------------
// Every window has its own surface (a TBitmap32 the size of its window rectangle). Window DCs draw
// into it: GetWindowDC's origin is the window's top-left, GetDC's the client's top-left, clipped to
// the client area. Children have surfaces of their own; the desktop composes them over their parent
// (clipped to the parent's client area and both regions). GetDC(0) is the screen: reading from it
// gives the composed desktop; drawing on it is discarded.
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
constexpr DWORD DCX_WINDOW = 0x1, DCX_CACHE = 0x2, DCX_NORESETATTRS = 0x4, DCX_CLIPCHILDREN = 0x8,
                DCX_CLIPSIBLINGS = 0x10, DCX_PARENTCLIP = 0x20, DCX_EXCLUDERGN = 0x40, DCX_INTERSECTRGN = 0x80,
                DCX_EXCLUDEUPDATE = 0x100, DCX_INTERSECTUPDATE = 0x200, DCX_LOCKWINDOWUPDATE = 0x400,
                DCX_VALIDATE = 0x200000;
// DCX_INTERSECTRGN / DCX_EXCLUDERGN combine the region (screen coordinates; copied, the caller keeps
// it) with the visible area; the non-client paint value 1 means "everything".
HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags);
int ReleaseDC(HWND hwnd, HDC dc);
HWND WindowFromDC(HDC dc);
HDC CreateCompatibleDC(HDC dc);  // a memory DC with a 1x1 default bitmap selected
BOOL DeleteDC(HDC dc);
int SaveDC(HDC dc);                 // returns the new depth
BOOL RestoreDC(HDC dc, int saved);  // positive = that level, negative = relative
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetViewportOrgEx(HDC dc, POINT* org);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetWindowOrgEx(HDC dc, POINT* org);

// Clipping (logical coordinates). Results are region kinds.
constexpr int ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3, RGN_ERROR = 0;
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int SelectClipRgn(HDC dc, HRGN rgn);  // rgn 0 removes the clip; the region is copied
constexpr int RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5;
int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode);
int GetClipBox(HDC dc, RECT* rect);
int GetClipRgn(HDC dc, HRGN rgn);  // 1 with a clip, 0 without, -1 on error
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, const RECT* rect);

// Objects. HBRUSH values 1..31 stand for system colours (COLOR_xxx + 1), as in class backgrounds.
constexpr int BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_PATTERN = 3;
constexpr int PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_NULL = 5;
constexpr int WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4,
              NULL_BRUSH = 5, HOLLOW_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8,
              DEFAULT_GUI_FONT = 17, DC_BRUSH = 18, DC_PEN = 19;
constexpr int OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_DC = 3, OBJ_PAL = 5, OBJ_FONT = 6, OBJ_BITMAP = 7, OBJ_REGION = 8,
              OBJ_MEMDC = 10;
struct LOGBRUSH {
  UINT lbStyle = 0;
  COLORREF lbColor = 0;
  ULONG_PTR lbHatch = 0;
};
constexpr int FW_DONTCARE = 0, FW_THIN = 100, FW_LIGHT = 300, FW_NORMAL = 400, FW_MEDIUM = 500,
              FW_SEMIBOLD = 600, FW_BOLD = 700, FW_HEAVY = 900;
constexpr int ANSI_VAR_FONT = 12, SYSTEM_FONT = 13;
constexpr int LF_FACESIZE = 32;
struct LOGFONT {
  LONG lfHeight = 0;  // negative: character height in pixels; positive: cell height
  LONG lfWidth = 0;
  LONG lfEscapement = 0;
  LONG lfOrientation = 0;
  LONG lfWeight = FW_NORMAL;
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  BYTE lfStrikeOut = 0;
  BYTE lfCharSet = 1;
  BYTE lfOutPrecision = 0;
  BYTE lfClipPrecision = 0;
  BYTE lfQuality = 0;
  BYTE lfPitchAndFamily = 0;
  char lfFaceName[LF_FACESIZE]{};  // UTF-8
};
using LOGFONTW = LOGFONT;
HFONT CreateFontIndirect(const LOGFONT* lf);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, LPCSTR faceName);
// The description of a font object (null for other handles).
const LOGFONT* FontInfo(HFONT font);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb);
HBRUSH CreatePatternBrush(HBITMAP bitmap);  // the pattern is copied; tiled from the DC origin
HPEN CreatePen(int style, int width, COLORREF color);
HGDIOBJ GetStockObject(int index);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);  // a region selects the clip and returns a region kind
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
BOOL DeleteObject(HGDIOBJ obj);  // stock objects and objects selected into a DC are kept
DWORD GetObjectType(HGDIOBJ obj);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
constexpr int TRANSPARENT = 1, OPAQUE = 2;
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
COLORREF SetDCBrushColor(HDC dc, COLORREF color);
COLORREF SetDCPenColor(HDC dc, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);  // CLR_INVALID outside the clip
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Bitmaps. CreateDIBSection makes a 32-bit top-down bitmap whatever the sign of biHeight; its bits
// are the rows of a TBitmap32 (B, G, R, A bytes), reachable through BitmapTarget().
struct BITMAPINFOHEADER {
  DWORD biSize = sizeof(BITMAPINFOHEADER);
  LONG biWidth = 0;
  LONG biHeight = 0;
  WORD biPlanes = 1;
  WORD biBitCount = 32;
  DWORD biCompression = 0;
  DWORD biSizeImage = 0;
  LONG biXPelsPerMeter = 0;
  LONG biYPelsPerMeter = 0;
  DWORD biClrUsed = 0;
  DWORD biClrImportant = 0;
};
struct RGBQUAD {
  BYTE rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
};
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
struct BITMAP {
  LONG bmType = 0;
  LONG bmWidth = 0;
  LONG bmHeight = 0;
  LONG bmWidthBytes = 0;
  WORD bmPlanes = 1;
  WORD bmBitsPixel = 32;
  LPVOID bmBits = nullptr;
};
constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE section, DWORD offset);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);
// A bitmap handle onto an existing TBitmap32 (not owned; it must outlive the handle).
HBITMAP CreateBitmapOnBitmap32(TBitmap32* target);
int GetObject(HGDIOBJ obj, int size, void* out);  // BITMAP, LOGBRUSH, LOGFONT or LOGPEN-less pen colour
TBitmap32* BitmapTarget(HBITMAP bmp);

// Raster operations.
constexpr DWORD SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
                SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008, MERGECOPY = 0x00C000CA, PATCOPY = 0x00F00021,
                PATINVERT = 0x005A0049, DSTINVERT = 0x00550009, BLACKNESS = 0x00000042,
                WHITENESS = 0x00FF0062, CAPTUREBLT = 0x40000000;
BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int srcX, int srcY, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int srcX, int srcY, int srcCx, int srcCy,
                DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int cx, int cy, DWORD rop);
constexpr BYTE AC_SRC_OVER = 0, AC_SRC_ALPHA = 1;
struct BLENDFUNCTION {
  BYTE BlendOp = AC_SRC_OVER;
  BYTE BlendFlags = 0;
  BYTE SourceConstantAlpha = 255;
  BYTE AlphaFormat = 0;
};
// AC_SRC_ALPHA: the source is premultiplied; dst = src * k + dst * (1 - srcAlpha * k), k = constant/255.
// Without it every channel is mixed by the constant alpha.
BOOL AlphaBlend(HDC dst, int x, int y, int cx, int cy, HDC src, int srcX, int srcY, int srcCx, int srcCy,
                BLENDFUNCTION blend);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush);
BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int w, int h);
BOOL PaintRgn(HDC dc, HRGN rgn);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);  // pen outline + brush fill
BOOL MoveToEx(HDC dc, int x, int y, POINT* old);
BOOL LineTo(HDC dc, int x, int y);
BOOL DrawFocusRect(HDC dc, const RECT* rect);  // XOR dotted frame
constexpr UINT BDR_RAISEDOUTER = 0x1, BDR_SUNKENOUTER = 0x2, BDR_RAISEDINNER = 0x4, BDR_SUNKENINNER = 0x8,
               EDGE_RAISED = 0x5, EDGE_SUNKEN = 0xA, EDGE_ETCHED = 0x6, EDGE_BUMP = 0x9, BF_LEFT = 0x1,
               BF_TOP = 0x2, BF_RIGHT = 0x4, BF_BOTTOM = 0x8, BF_RECT = 0xF, BF_ADJUST = 0x2000;
BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags);
BOOL GdiFlush();

// What a DC draws on, for the component library's canvas: logical (0, 0) is at Origin on Bitmap;
// ClipRect (bitmap coordinates) bounds the visible area, ClipRects lists it exactly. Bitmap is null
// for an invalid DC or one with nothing selected. The screen DC yields a fresh composed snapshot.
struct DcTargetInfo {
  TBitmap32* Bitmap = nullptr;
  TPoint Origin{};
  TRect ClipRect{};
  std::vector<TRect> ClipRects;
  HWND Window = nullptr;
  HFONT Font = nullptr;  // the selected font (the default GUI font unless another is selected)
  COLORREF TextColor = 0;
  COLORREF BkColor = 0xFFFFFF;
  int BkMode = 2;
  HBRUSH Brush = nullptr;
  HPEN Pen = nullptr;
};
DcTargetInfo DcTarget(HDC dc);
// A memory DC drawing straight onto an existing TBitmap32 (not owned).
HDC CreateBitmap32DC(TBitmap32* target);
// Marks pixels of a window DC as drawn (the desktop repaints them); done by every GDI call itself.
void DcChanged(HDC dc);

// ---------------------------------------------------------------------------------------------
// Regions: sorted rectangle bands
// ---------------------------------------------------------------------------------------------
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* r);
// Rounded corners by the classic pixel rule: the region covers (left, top) to (right - 1, bottom - 1)
// exclusive, so (0, 0, W + 1, H + 1) covers a W x H window.
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* r);
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
constexpr int ALTERNATE = 1, WINDING = 2;
int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode);  // dst may equal a source
int OffsetRgn(HRGN rgn, int dx, int dy);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* r);
int GetRgnBox(HRGN rgn, RECT* box);
BOOL EqualRgn(HRGN a, HRGN b);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
// The rectangles of a region, top-to-bottom, left-to-right bands.
std::vector<RECT> GetRegionRects(HRGN rgn);
// The window takes ownership of the region (window coordinates) and deletes it; 0 removes it.
int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw);
int GetWindowRgn(HWND hwnd, HRGN copyInto);  // region kind, ERROR when the window has none
int GetWindowRgnBox(HWND hwnd, RECT* box);

// ---------------------------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------------------------
struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = FALSE;
  RECT rcPaint{};
  BOOL fRestore = FALSE;
  BOOL fIncUpdate = FALSE;
  BYTE rgbReserved[32]{};
};
// Starts painting: sends WM_NCPAINT when the frame is pending, WM_ERASEBKGND when erasing is
// pending, validates the update region and returns a client DC clipped to it.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);  // client coordinates; null = all
BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL ValidateRgn(HWND hwnd, HRGN rgn);
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL UpdateWindow(HWND hwnd);  // sends WM_PAINT now when the update region is not empty
constexpr UINT RDW_INVALIDATE = 0x1, RDW_INTERNALPAINT = 0x2, RDW_ERASE = 0x4, RDW_VALIDATE = 0x8,
               RDW_NOINTERNALPAINT = 0x10, RDW_NOERASE = 0x20, RDW_NOCHILDREN = 0x40, RDW_ALLCHILDREN = 0x80,
               RDW_UPDATENOW = 0x100, RDW_ERASENOW = 0x200, RDW_FRAME = 0x400, RDW_NOFRAME = 0x800;
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags);
// One window at a time: its painting (and its children's) is held back, and the update region
// collected, until LockWindowUpdate(0) unlocks it. FALSE while another window is locked.
BOOL LockWindowUpdate(HWND hwnd);
HWND GetLockedWindow();
// Moves the client pixels in `scroll` (whole client area when null) by (dx, dy), clipped to `clip`;
// the uncovered part is invalidated (with erase). Without `scroll`, child windows move along.
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);
constexpr UINT SW_SCROLLCHILDREN = 0x1, SW_INVALIDATE = 0x2, SW_ERASE = 0x4, SW_SMOOTHSCROLL = 0x10;
// As ScrollWindow, with the uncovered area returned in `update` / `updateRect` and only invalidated
// with SW_INVALIDATE (erased with SW_ERASE); children intersecting `scroll` move with
// SW_SCROLLCHILDREN. Returns the region kind of the uncovered area (ERROR for a bad window).
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateRect,
                   UINT flags);
// Scrolls pixels of a DC; the uncovered area (logical coordinates) is returned.
BOOL ScrollDC(HDC dc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateRect);

// ---------------------------------------------------------------------------------------------
// Window scroll bars (WS_HSCROLL / WS_VSCROLL): drawn in the non-client area by the default frame;
// a click or drag on them sends WM_HSCROLL / WM_VSCROLL with the SB_ codes.
// ---------------------------------------------------------------------------------------------
constexpr int SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3;
constexpr WPARAM SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2,
                 SB_PAGELEFT = 2, SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5,
                 SB_TOP = 6, SB_LEFT = 6, SB_BOTTOM = 7, SB_RIGHT = 7, SB_ENDSCROLL = 8;
constexpr UINT SIF_RANGE = 0x1, SIF_PAGE = 0x2, SIF_POS = 0x4, SIF_DISABLENOSCROLL = 0x8, SIF_TRACKPOS = 0x10,
               SIF_ALL = 0x17;
constexpr UINT ESB_ENABLE_BOTH = 0, ESB_DISABLE_BOTH = 3;
struct SCROLLINFO {
  UINT cbSize = sizeof(SCROLLINFO);
  UINT fMask = 0;
  int nMin = 0;
  int nMax = 0;
  UINT nPage = 0;
  int nPos = 0;
  int nTrackPos = 0;
};
using LPSCROLLINFO = SCROLLINFO*;
using LPCSCROLLINFO = const SCROLLINFO*;
// The position is kept within [nMin, nMax - max(nPage - 1, 0)]. Returns the new position.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);  // returns the previous position
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);
// Adds or removes WS_HSCROLL / WS_VSCROLL (the frame changes).
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);
struct SCROLLBARINFO {
  DWORD cbSize = sizeof(SCROLLBARINFO);
  RECT rcScrollBar{};  // screen coordinates
  int dxyLineButton = 0;
  int xyThumbTop = 0;  // relative to rcScrollBar
  int xyThumbBottom = 0;
  int reserved = 0;
  DWORD rgstate[6]{};
};
constexpr LONG OBJID_HSCROLL = -6, OBJID_VSCROLL = -5;
BOOL GetScrollBarInfo(HWND hwnd, LONG idObject, SCROLLBARINFO* info);
constexpr UINT PW_CLIENTONLY = 1;
// Draws the window (with its children) into dc: the surfaces as they are, composed.
BOOL PrintWindow(HWND hwnd, HDC dc, UINT flags);
BOOL GetWindowSurfaceRect(HWND hwnd, RECT* rect);

// ---------------------------------------------------------------------------------------------
// Layered windows
// ---------------------------------------------------------------------------------------------
constexpr DWORD ULW_COLORKEY = 0x1, ULW_ALPHA = 0x2, ULW_OPAQUE = 0x4;
constexpr DWORD LWA_COLORKEY = 0x1, LWA_ALPHA = 0x2;
// Per-pixel alpha: copies the premultiplied 32-bit image from srcDc at srcPt, moves/resizes the
// window to dstPt/size (null keeps them). Works on WS_EX_LAYERED windows only.
BOOL UpdateLayeredWindow(HWND hwnd, HDC dstDc, const POINT* dstPt, const SIZE* size, HDC srcDc, const POINT* srcPt,
                         COLORREF key, const BLENDFUNCTION* blend, DWORD flags);
// Constant alpha / colour key over the window's own painting.
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags);
constexpr DWORD AW_HOR_POSITIVE = 0x1, AW_HOR_NEGATIVE = 0x2, AW_VER_POSITIVE = 0x4, AW_VER_NEGATIVE = 0x8,
                AW_CENTER = 0x10, AW_HIDE = 0x10000, AW_ACTIVATE = 0x20000, AW_SLIDE = 0x40000,
                AW_BLEND = 0x80000;
// Runs the animation on the virtual clock (pumping messages, so timers keep running); AW_BLEND fades
// through the constant alpha and leaves the window's own layered settings as they were.
BOOL AnimateWindow(HWND hwnd, DWORD time, DWORD flags);

// ---------------------------------------------------------------------------------------------
// Timers and time
// ---------------------------------------------------------------------------------------------
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
// Re-setting (hwnd, id) replaces the timer. With hwnd 0 a new id is returned. Intervals below 10 ms
// count as 10 ms. WM_TIMER is made when the queue is otherwise empty and the timer is due; one
// message per due timer per retrieval (missed periods do not pile up).
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);  // also drops its WM_TIMER not yet retrieved
DWORD GetTickCount();                    // 32-bit milliseconds of the virtual clock, wraps
std::uint64_t GetTickCount64();
DWORD timeGetTime();
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT ms);
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT ms);
void Sleep(DWORD ms);  // advances the virtual clock (no real sleeping)

// ---------------------------------------------------------------------------------------------
// Input: mouse, keyboard, focus, activation, capture
// ---------------------------------------------------------------------------------------------
constexpr int VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_CANCEL = 0x03, VK_MBUTTON = 0x04, VK_XBUTTON1 = 0x05,
              VK_XBUTTON2 = 0x06, VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D,
              VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14,
              VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23,
              VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_SELECT = 0x29,
              VK_PRINT = 0x2A, VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_HELP = 0x2F,
              VK_LWIN = 0x5B, VK_RWIN = 0x5C, VK_APPS = 0x5D, VK_NUMPAD0 = 0x60, VK_NUMPAD9 = 0x69,
              VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SEPARATOR = 0x6C, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E,
              VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F2 = 0x71, VK_F3 = 0x72, VK_F4 = 0x73, VK_F5 = 0x74,
              VK_F6 = 0x75, VK_F7 = 0x76, VK_F8 = 0x77, VK_F9 = 0x78, VK_F10 = 0x79, VK_F11 = 0x7A,
              VK_F12 = 0x7B, VK_NUMLOCK = 0x90, VK_SCROLL = 0x91, VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1,
              VK_LCONTROL = 0xA2, VK_RCONTROL = 0xA3, VK_LMENU = 0xA4, VK_RMENU = 0xA5, VK_OEM_1 = 0xBA,
              VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE,
              VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD,
              VK_OEM_7 = 0xDE;
// Key state as of the last retrieved input message: high bit (0x8000 as SHORT) down, bit 0 toggled.
SHORT GetKeyState(int vk);
// Key state at this moment (input injected but not yet retrieved counts).
SHORT GetAsyncKeyState(int vk);
BOOL GetKeyboardState(BYTE* state256);
UINT MapVirtualKey(UINT code, UINT mapType);

HWND SetCapture(HWND hwnd);  // returns the previous capture window; WM_CAPTURECHANGED to the old one
BOOL ReleaseCapture();
HWND GetCapture();
HWND SetFocus(HWND hwnd);  // activates the top-level window if needed; returns the previous focus
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();

constexpr DWORD TME_HOVER = 0x1, TME_LEAVE = 0x2, TME_NONCLIENT = 0x10, TME_QUERY = 0x40000000,
                TME_CANCEL = 0x80000000;
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;
struct TRACKMOUSEEVENT {
  DWORD cbSize = sizeof(TRACKMOUSEEVENT);
  DWORD dwFlags = 0;
  HWND hwndTrack = nullptr;
  DWORD dwHoverTime = HOVER_DEFAULT;
};
// WM_MOUSELEAVE (WM_NCMOUSELEAVE with TME_NONCLIENT) is posted once the cursor leaves the client
// (non-client) area; a request while the cursor is already elsewhere posts it at once.
// TME_HOVER posts WM_MOUSEHOVER (client point, key state; WM_NCMOUSEHOVER with the hit code and
// screen point) once the cursor has rested inside the hover rectangle (SPI_GETMOUSEHOVERWIDTH x
// HEIGHT around where it was) for the hover time (HOVER_DEFAULT: SPI_GETMOUSEHOVERTIME) on the
// clock; one notice per request.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme);
inline BOOL _TrackMouseEvent(TRACKMOUSEEVENT* tme) { return TrackMouseEvent(tme); }

// Cursors (shapes are identified by the standard ids).
inline LPCSTR const IDC_ARROW = MAKEINTRESOURCE(32512), IDC_IBEAM = MAKEINTRESOURCE(32513),
                    IDC_WAIT = MAKEINTRESOURCE(32514), IDC_CROSS = MAKEINTRESOURCE(32515),
                    IDC_UPARROW = MAKEINTRESOURCE(32516), IDC_SIZE = MAKEINTRESOURCE(32640),
                    IDC_ICON = MAKEINTRESOURCE(32641), IDC_SIZENWSE = MAKEINTRESOURCE(32642),
                    IDC_SIZENESW = MAKEINTRESOURCE(32643), IDC_SIZEWE = MAKEINTRESOURCE(32644),
                    IDC_SIZENS = MAKEINTRESOURCE(32645), IDC_SIZEALL = MAKEINTRESOURCE(32646),
                    IDC_NO = MAKEINTRESOURCE(32648), IDC_HAND = MAKEINTRESOURCE(32649),
                    IDC_APPSTARTING = MAKEINTRESOURCE(32650), IDC_HELP = MAKEINTRESOURCE(32651);
inline LPCSTR const IDI_APPLICATION = MAKEINTRESOURCE(32512), IDI_ERROR = MAKEINTRESOURCE(32513),
                    IDI_QUESTION = MAKEINTRESOURCE(32514), IDI_WARNING = MAKEINTRESOURCE(32515),
                    IDI_INFORMATION = MAKEINTRESOURCE(32516), IDI_WINLOGO = MAKEINTRESOURCE(32517),
                    IDI_HAND = IDI_ERROR, IDI_EXCLAMATION = IDI_WARNING, IDI_ASTERISK = IDI_INFORMATION;
// Standard cursors for a null instance (the same handle every time); 0 for unknown ids.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
// The standard id of a cursor (32512 for IDC_ARROW ...), 0 for others.
int CursorShapeId(HCURSOR cursor);
// Icons/cursors from 32-bit images (the pixels are copied; straight alpha).
HICON CreateIconFromBitmap32(const TBitmap32& image, int hotX, int hotY, bool isCursor);
const TBitmap32* IconImage(HICON icon);
BOOL DestroyIcon(HICON icon);
BOOL DestroyCursor(HCURSOR cursor);
HICON CopyIcon(HICON icon);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
constexpr UINT DI_NORMAL = 3;
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flicker, UINT flags);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
int ShowCursor(BOOL show);
BOOL GetCursorPos(POINT* pt);
BOOL SetCursorPos(int x, int y);  // moves the cursor: the windows get mouse-move input
BOOL ClipCursor(const RECT* rect);
BOOL GetClipCursor(RECT* rect);
BOOL DragDetect(HWND hwnd, POINT pt);

// Caret: one per thread, owned by a window; blinks on the virtual clock.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND hwnd);  // hide/show counts nest
BOOL HideCaret(HWND hwnd);
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* pt);

// Clipboard (text formats; CF_UNICODETEXT and CF_TEXT both hold UTF-8 here).
constexpr UINT CF_TEXT = 1, CF_BITMAP = 2, CF_OEMTEXT = 7, CF_DIB = 8, CF_UNICODETEXT = 13, CF_HDROP = 15,
               CF_LOCALE = 16;
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
BOOL IsClipboardFormatAvailable(UINT format);
// GlobalAlloc-style memory for clipboard data: GlobalAlloc/GlobalLock/GlobalUnlock/GlobalSize/GlobalFree.
constexpr UINT GMEM_FIXED = 0, GMEM_MOVEABLE = 2, GMEM_ZEROINIT = 0x40, GHND = 0x42;
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
void* GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
std::size_t GlobalSize(HGLOBAL mem);
HGLOBAL GlobalFree(HGLOBAL mem);
HANDLE SetClipboardData(UINT format, HANDLE data);  // the clipboard takes over the memory
HANDLE GetClipboardData(UINT format);               // owned by the clipboard
UINT RegisterClipboardFormat(LPCSTR name);
// Convenience text access (opens and closes the clipboard itself).
bool SetClipboardText(const std::string& utf8);
std::string GetClipboardText();

// Input method: one context per window, answered without a real input method.
struct COMPOSITIONFORM {
  DWORD dwStyle = 0;
  POINT ptCurrentPos{};
  RECT rcArea{};
};
struct CANDIDATEFORM {
  DWORD dwIndex = 0;
  DWORD dwStyle = 0;
  POINT ptCurrentPos{};
  RECT rcArea{};
};
constexpr DWORD CFS_DEFAULT = 0, CFS_RECT = 1, CFS_POINT = 2, CFS_FORCE_POSITION = 0x20, CFS_CANDIDATEPOS = 0x40,
                CFS_EXCLUDE = 0x80;
HIMC ImmGetContext(HWND hwnd);
BOOL ImmReleaseContext(HWND hwnd, HIMC imc);
BOOL ImmSetCompositionWindow(HIMC imc, const COMPOSITIONFORM* form);
BOOL ImmGetCompositionWindow(HIMC imc, COMPOSITIONFORM* form);
BOOL ImmSetCandidateWindow(HIMC imc, const CANDIDATEFORM* form);
BOOL ImmSetCompositionFont(HIMC imc, const void* logFont);
HIMC ImmAssociateContext(HWND hwnd, HIMC imc);
BOOL ImmGetOpenStatus(HIMC imc);
BOOL ImmSetOpenStatus(HIMC imc, BOOL open);
// The composition a window reads while handling WM_IME_COMPOSITION (lParam says what changed):
// strings in UTF-8 (the byte count is returned; with bufferBytes 0 only the size), GCS_CURSORPOS
// the caret as a character index in the composition. IMM_ERROR_NODATA for another window's context.
constexpr LPARAM GCS_COMPSTR = 0x0008, GCS_CURSORPOS = 0x0080, GCS_RESULTSTR = 0x0800;
constexpr LONG IMM_ERROR_NODATA = -1, IMM_ERROR_GENERAL = -2;
LONG ImmGetCompositionString(HIMC imc, DWORD index, void* buffer, DWORD bufferBytes);
HKL GetKeyboardLayout(DWORD threadId);
void MessageBeep(UINT type);

// ---------------------------------------------------------------------------------------------
// Hooks
// ---------------------------------------------------------------------------------------------
constexpr int WH_MSGFILTER = -1, WH_KEYBOARD = 2, WH_GETMESSAGE = 3, WH_CALLWNDPROC = 4, WH_CBT = 5,
              WH_MOUSE = 7, WH_CALLWNDPROCRET = 12;
constexpr int HC_ACTION = 0, HC_NOREMOVE = 3;
using HOOKPROC = std::function<LRESULT(int code, WPARAM wParam, LPARAM lParam)>;
struct CWPSTRUCT {
  LPARAM lParam = 0;
  WPARAM wParam = 0;
  UINT message = 0;
  HWND hwnd = nullptr;
};
struct CWPRETSTRUCT {
  LRESULT lResult = 0;
  LPARAM lParam = 0;
  WPARAM wParam = 0;
  UINT message = 0;
  HWND hwnd = nullptr;
};
struct MOUSEHOOKSTRUCT {
  POINT pt{};
  HWND hwnd = nullptr;
  UINT wHitTestCode = 0;
  ULONG_PTR dwExtraInfo = 0;
};
// Thread-wide hooks, newest first. WH_CALLWNDPROC: (HC_ACTION, sent-by-this-thread flag, CWPSTRUCT*)
// before every sent message reaches the window; WH_CALLWNDPROCRET after, with CWPRETSTRUCT*;
// WH_GETMESSAGE: (HC_ACTION, PM_REMOVE/PM_NOREMOVE, MSG*) for every retrieved message (the hook may
// change it); WH_MOUSE: (HC_ACTION, message, MOUSEHOOKSTRUCT*) before mouse messages, nonzero drops it;
// WH_KEYBOARD: (HC_ACTION, vk, lParam) before key messages, nonzero drops it.
// A hook unhooked while running is skipped from then on; unhooking in any order is safe.
// WH_CBT: (code, window, data) before the window system acts; a nonzero answer vetoes the action.
// HCBT_CREATEWND (CBT_CREATEWND*, before WM_NCCREATE), HCBT_DESTROYWND (0), HCBT_ACTIVATE
// (CBTACTIVATESTRUCT*), HCBT_MINMAX (the SW_ command in the low word), HCBT_SETFOCUS (window losing
// focus), HCBT_MOVESIZE (RECT* of the new screen rectangle), HCBT_SYSCOMMAND (SC_ in wParam, lParam
// of the command).
HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
constexpr int HCBT_MOVESIZE = 0, HCBT_MINMAX = 1, HCBT_QS = 2, HCBT_CREATEWND = 3, HCBT_DESTROYWND = 4,
              HCBT_ACTIVATE = 5, HCBT_CLICKSKIPPED = 6, HCBT_KEYSKIPPED = 7, HCBT_SYSCOMMAND = 8,
              HCBT_SETFOCUS = 9;
struct CBT_CREATEWND {
  CREATESTRUCT* lpcs = nullptr;
  HWND hwndInsertAfter = nullptr;
};
struct CBTACTIVATESTRUCT {
  BOOL fMouse = FALSE;
  HWND hWndActive = nullptr;
};

namespace kxwin {
// While one of these is alive, messages the window system sends on its own account (the menu
// loop creating and driving its "#32768" windows, ...) reach WH_CALLWNDPROC hooks with the
// sent-by-this-thread flag 0. Calls a window procedure makes from inside get the flag 1 again,
// as do all SendMessage calls of application code.
class SystemSendScope {
 public:
  SystemSendScope();
  ~SystemSendScope();
  SystemSendScope(const SystemSendScope&) = delete;
  SystemSendScope& operator=(const SystemSendScope&) = delete;

 private:
  int FSaved;
};
}  // namespace kxwin

constexpr DWORD EVENT_MIN = 0x1, EVENT_MAX = 0x7FFFFFFF, EVENT_SYSTEM_FOREGROUND = 0x3,
                EVENT_SYSTEM_MOVESIZESTART = 0xA, EVENT_SYSTEM_MOVESIZEEND = 0xB,
                EVENT_SYSTEM_MINIMIZESTART = 0x16, EVENT_SYSTEM_MINIMIZEEND = 0x17, EVENT_OBJECT_CREATE = 0x8000,
                EVENT_OBJECT_DESTROY = 0x8001, EVENT_OBJECT_SHOW = 0x8002, EVENT_OBJECT_HIDE = 0x8003,
                EVENT_OBJECT_REORDER = 0x8004, EVENT_OBJECT_FOCUS = 0x8005, EVENT_OBJECT_LOCATIONCHANGE = 0x800B,
                EVENT_OBJECT_NAMECHANGE = 0x800C;
constexpr DWORD WINEVENT_OUTOFCONTEXT = 0x0, WINEVENT_SKIPOWNTHREAD = 0x1, WINEVENT_SKIPOWNPROCESS = 0x2,
                WINEVENT_INCONTEXT = 0x4;
constexpr LONG OBJID_WINDOW = 0, OBJID_CLIENT = -4, CHILDID_SELF = 0;
using WINEVENTPROC = std::function<void(HWINEVENTHOOK, DWORD event, HWND, LONG idObject, LONG idChild,
                                        DWORD eventThread, DWORD eventTime)>;
// Out-of-context hooks are called from the message loop (when the next message is retrieved),
// in-context ones at once. The skip flags are honoured (all windows belong to this thread/process).
HWINEVENTHOOK SetWinEventHook(DWORD eventMin, DWORD eventMax, HMODULE module, WINEVENTPROC proc, DWORD processId,
                              DWORD threadId, DWORD flags);
BOOL UnhookWinEvent(HWINEVENTHOOK hook);
void NotifyWinEvent(DWORD event, HWND hwnd, LONG idObject, LONG idChild);

// ---------------------------------------------------------------------------------------------
// System settings and monitors (implemented with the system-settings sources)
// ---------------------------------------------------------------------------------------------
constexpr DWORD MONITOR_DEFAULTTONULL = 0, MONITOR_DEFAULTTOPRIMARY = 1, MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;
struct MONITORINFO {
  DWORD cbSize = sizeof(MONITORINFO);
  RECT rcMonitor{};
  RECT rcWork{};
  DWORD dwFlags = 0;
};
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
HMONITOR MonitorFromPoint(POINT pt, DWORD flags);
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info);
BOOL SystemParametersInfo(UINT action, UINT uiParam, void* pvParam, UINT winIni);
int GetSystemMetrics(int index);
DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);
constexpr UINT SPI_GETWORKAREA = 0x0030;

constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3, SM_CYCAPTION = 4,
              SM_CXBORDER = 5, SM_CYBORDER = 6, SM_CXDLGFRAME = 7, SM_CXFIXEDFRAME = 7, SM_CYDLGFRAME = 8,
              SM_CYFIXEDFRAME = 8, SM_CYVTHUMB = 9, SM_CXHTHUMB = 10, SM_CXICON = 11, SM_CYICON = 12,
              SM_CXCURSOR = 13, SM_CYCURSOR = 14, SM_CYMENU = 15, SM_CXFULLSCREEN = 16, SM_CYFULLSCREEN = 17,
              SM_CYVSCROLL = 20, SM_CXHSCROLL = 21, SM_SWAPBUTTON = 23, SM_CXMIN = 28, SM_CYMIN = 29,
              SM_CXSIZE = 30, SM_CYSIZE = 31, SM_CXFRAME = 32, SM_CXSIZEFRAME = 32, SM_CYFRAME = 33,
              SM_CYSIZEFRAME = 33, SM_CXMINTRACK = 34, SM_CYMINTRACK = 35, SM_CXDOUBLECLK = 36,
              SM_CYDOUBLECLK = 37, SM_CXICONSPACING = 38, SM_CYICONSPACING = 39, SM_MENUDROPALIGNMENT = 40,
              SM_CXEDGE = 45, SM_CYEDGE = 46, SM_CXMINIMIZED = 57, SM_CYMINIMIZED = 58, SM_CXMAXTRACK = 59,
              SM_CYMAXTRACK = 60, SM_CXMAXIMIZED = 61, SM_CYMAXIMIZED = 62, SM_CXDRAG = 68, SM_CYDRAG = 69,
              SM_CXMENUCHECK = 71, SM_CYMENUCHECK = 72, SM_CXSMICON = 49, SM_CYSMICON = 50,
              SM_CYSMCAPTION = 51, SM_CXSMSIZE = 52, SM_CYSMSIZE = 53, SM_CXMENUSIZE = 54, SM_CYMENUSIZE = 55,
              SM_XVIRTUALSCREEN = 76, SM_YVIRTUALSCREEN = 77, SM_CXVIRTUALSCREEN = 78,
              SM_CYVIRTUALSCREEN = 79, SM_CMONITORS = 80, SM_CXPADDEDBORDER = 92;
constexpr int COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_DESKTOP = 1, COLOR_ACTIVECAPTION = 2,
              COLOR_INACTIVECAPTION = 3, COLOR_MENU = 4, COLOR_WINDOW = 5, COLOR_WINDOWFRAME = 6,
              COLOR_MENUTEXT = 7, COLOR_WINDOWTEXT = 8, COLOR_CAPTIONTEXT = 9, COLOR_ACTIVEBORDER = 10,
              COLOR_INACTIVEBORDER = 11, COLOR_APPWORKSPACE = 12, COLOR_HIGHLIGHT = 13,
              COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15, COLOR_3DFACE = 15, COLOR_BTNSHADOW = 16,
              COLOR_3DSHADOW = 16, COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18, COLOR_INACTIVECAPTIONTEXT = 19,
              COLOR_BTNHIGHLIGHT = 20, COLOR_3DHIGHLIGHT = 20, COLOR_3DDKSHADOW = 21, COLOR_3DLIGHT = 22,
              COLOR_INFOTEXT = 23, COLOR_INFOBK = 24, COLOR_HOTLIGHT = 26, COLOR_GRADIENTACTIVECAPTION = 27,
              COLOR_GRADIENTINACTIVECAPTION = 28, COLOR_MENUHILIGHT = 29, COLOR_MENUBAR = 30;

// ---------------------------------------------------------------------------------------------
// Wide-name aliases (strings are UTF-8 in both)
// ---------------------------------------------------------------------------------------------
inline LRESULT SendMessageW(HWND h, UINT m, WPARAM w, LPARAM l) { return SendMessage(h, m, w, l); }
inline BOOL PostMessageW(HWND h, UINT m, WPARAM w, LPARAM l) { return PostMessage(h, m, w, l); }
inline LRESULT DefWindowProcW(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }
inline LRESULT CallWindowProcW(WNDPROC p, HWND h, UINT m, WPARAM w, LPARAM l) { return CallWindowProc(p, h, m, w, l); }
inline LONG_PTR GetWindowLongW(HWND h, int i) { return GetWindowLongPtr(h, i); }
inline LONG_PTR SetWindowLongW(HWND h, int i, LONG_PTR v) { return SetWindowLongPtr(h, i, v); }
inline LONG_PTR GetWindowLongPtrW(HWND h, int i) { return GetWindowLongPtr(h, i); }
inline LONG_PTR SetWindowLongPtrW(HWND h, int i, LONG_PTR v) { return SetWindowLongPtr(h, i, v); }
inline UINT RegisterWindowMessageW(LPCSTR n) { return RegisterWindowMessage(n); }
inline HHOOK SetWindowsHookExW(int id, HOOKPROC p, HINSTANCE m, DWORD t) { return SetWindowsHookEx(id, std::move(p), m, t); }
inline BOOL GetMessageW(MSG* m, HWND h, UINT a, UINT b) { return GetMessage(m, h, a, b); }
inline BOOL PeekMessageW(MSG* m, HWND h, UINT a, UINT b, UINT r) { return PeekMessage(m, h, a, b, r); }
inline LRESULT DispatchMessageW(const MSG* m) { return DispatchMessage(m); }
inline BOOL SetWindowTextW(HWND h, LPCSTR t) { return SetWindowText(h, t); }
inline int GetWindowTextW(HWND h, LPSTR b, int n) { return GetWindowText(h, b, n); }
inline BOOL GetMonitorInfoW(HMONITOR m, MONITORINFO* i) { return GetMonitorInfo(m, i); }
inline BOOL GetMonitorInfoA(HMONITOR m, MONITORINFO* i) { return GetMonitorInfo(m, i); }
inline BOOL SystemParametersInfoW(UINT a, UINT u, void* p, UINT w) { return SystemParametersInfo(a, u, p, w); }
inline HWND CreateWindowExW(DWORD ex, LPCSTR c, LPCSTR n, DWORD s, int x, int y, int w, int h, HWND p, HMENU m,
                            HINSTANCE i, LPVOID a) {
  return CreateWindowEx(ex, c, n, s, x, y, w, h, p, m, i, a);
}

#if __has_include("win/WinExtra.h")
#include "win/WinExtra.h"
#endif
