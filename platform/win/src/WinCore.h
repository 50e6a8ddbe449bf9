// Internal state of the window system: the handle table, windows, classes, the queue, timers,
// hooks, device contexts and GDI objects. One instance per process (one UI thread).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "gfx/Bitmap32.h"
#include "win/Desktop.h"
#include "win/Windows.h"

namespace kxwin::detail {

// ----- Regions: y-x banded rectangles --------------------------------------------------------
class Region {
 public:
  Region() = default;
  explicit Region(const TRect& r);
  static Region FromRects(const std::vector<TRect>& rects);  // any rectangles, overlapping allowed
  const std::vector<TRect>& Rects() const { return FRects; }
  bool Empty() const { return FRects.empty(); }
  TRect Box() const;
  bool Contains(int x, int y) const;
  bool Intersects(const TRect& r) const;
  void Offset(int dx, int dy);
  int Kind() const { return FRects.empty() ? NULLREGION : FRects.size() == 1 ? SIMPLEREGION : COMPLEXREGION; }
  static Region Combine(const Region& a, const Region& b, int mode);
  Region Intersect(const Region& o) const { return Combine(*this, o, RGN_AND); }
  Region Union(const Region& o) const { return Combine(*this, o, RGN_OR); }
  Region Subtract(const Region& o) const { return Combine(*this, o, RGN_DIFF); }
  friend bool operator==(const Region& a, const Region& b) { return a.FRects == b.FRects; }

 private:
  std::vector<TRect> FRects;  // bands top to bottom; inside a band left to right, disjoint
};
Region RoundRectRegion(int left, int top, int right, int bottom, int ew, int eh);

// ----- Classes and windows ---------------------------------------------------------------------
struct WindowClass {
  std::string Name;
  UINT Style = 0;
  WNDPROC Proc;
  int ClsExtra = 0;
  int WndExtra = 0;
  HINSTANCE Instance = nullptr;
  HICON Icon = nullptr;
  HICON IconSm = nullptr;
  HCURSOR Cursor = nullptr;
  HBRUSH Background = nullptr;
  std::string MenuName;
  ATOM Atom = 0;
  std::vector<std::uint8_t> Extra;
  int Windows = 0;
};

struct SubclassEntry {
  SUBCLASSPROC Proc = nullptr;
  UINT_PTR Id = 0;
  DWORD_PTR Ref = 0;
  bool Removed = false;
};

// One window scroll bar (SB_HORZ / SB_VERT).
struct ScrollBarState {
  int Min = 0;
  int Max = 100;
  UINT Page = 0;
  int Pos = 0;
  int TrackPos = 0;
  bool Tracking = false;
  UINT Disabled = 0;  // ESB_ flags
};

struct Window {
  HWND Handle = nullptr;
  ScrollBarState Scroll[2];
  std::shared_ptr<WindowClass> Class;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  HWND Parent = nullptr;  // for children
  HWND Owner = nullptr;   // for top-level windows
  LONG_PTR Id = 0;        // child id / menu
  HMENU Menu = nullptr;
  HINSTANCE Instance = nullptr;
  LONG_PTR UserData = 0;
  std::vector<std::uint8_t> Extra;
  std::string Text;
  TRect Rect;    // parent client coordinates (screen for top-level windows)
  TRect Client;  // window coordinates
  std::vector<WNDPROC> Procs;  // the subclass chain, outermost last
  std::unordered_map<LONG_PTR, LONG_PTR> ProcRedirect;  // removed entry -> what it passed on to
  std::vector<std::shared_ptr<SubclassEntry>> Subclasses;  // newest last
  std::map<std::string, HANDLE> Props;  // upper-cased names
  std::vector<HWND> Children;  // z-order, top first
  TBitmap32 Surface;
  bool HasRgn = false;
  Region Rgn;  // window coordinates
  Region Update;  // client coordinates
  bool UpdateErase = false;
  bool NcPending = false;
  bool InternalPaint = false;
  bool NoRedraw = false;  // WM_SETREDRAW FALSE
  // Layered state.
  bool LayeredAttrSet = false;
  BYTE LwaAlpha = 255;
  COLORREF LwaKey = 0;
  DWORD LwaFlags = 0;
  bool PerPixel = false;
  TBitmap32 LayeredImage;  // premultiplied
  BYTE UlwAlpha = 255;
  bool UlwUseAlpha = true;
  bool UlwKeyed = false;
  COLORREF UlwKey = 0;
  BYTE AnimAlpha = 255;  // AnimateWindow fades
  bool Animating = false;
  // Lifecycle and state.
  bool MessageOnly = false;
  bool HiddenByOwner = false;
  bool Destroying = false;
  bool Destroyed = false;
  bool NcActive = false;
  bool RestoreToMax = false;
  TRect NormalRect;  // restored rectangle (parent coordinates)
  TPoint MinPos{-1, -1};
  TPoint MaxPos{-1, -1};
  bool GotSize = false;
  int NcPressedHit = 0;  // non-client button pressed (min/max/close) awaiting release
  std::uint64_t Version = 1;
  std::uint64_t CreationOrder = 0;
};
using WindowPtr = std::shared_ptr<Window>;

// ----- GDI -------------------------------------------------------------------------------------
enum class GdiKind { Brush, Pen, Bitmap, Region, Font };
struct GdiObject {
  GdiKind Kind = GdiKind::Brush;
  bool Stock = false;
  int SelectCount = 0;     // how many DCs have it selected
  bool DeletePending = false;
  // Brush / pen.
  int Style = 0;
  COLORREF Color = 0;
  int Width = 1;
  std::shared_ptr<TBitmap32> Pattern;  // pattern brush
  bool DcColor = false;                // DC_BRUSH / DC_PEN
  // Bitmap.
  std::shared_ptr<TBitmap32> Bitmap;  // owned
  TBitmap32* External = nullptr;      // not owned
  TBitmap32* Target() { return External ? External : Bitmap.get(); }
  // Region.
  Region Rgn;
  // Font.
  LOGFONT Font;
};

struct DcState {
  bool HasClip = false;
  Region Clip;  // device (target bitmap) coordinates
  TPoint ViewportOrg{};
  TPoint WindowOrg{};
  HGDIOBJ Brush = nullptr;
  HGDIOBJ Pen = nullptr;
  HGDIOBJ Font = nullptr;
  HGDIOBJ BitmapObj = nullptr;
  COLORREF TextColor = 0;
  COLORREF BkColor = 0xFFFFFF;
  int BkMode = OPAQUE;
  COLORREF DcBrushColor = 0xFFFFFF;
  COLORREF DcPenColor = 0;
  TPoint PenPos{};
};

enum class DcKind { Window, Memory, Screen };
struct DeviceContext {
  DcKind Kind = DcKind::Memory;
  HWND Hwnd = nullptr;
  bool WholeWindow = false;  // GetWindowDC: origin at the window's top-left
  bool Paint = false;        // from BeginPaint
  Region Base;               // system clip (device coordinates) for window DCs
  bool HasBase = false;
  TPoint BaseOrigin{};       // device position of logical (0, 0) before viewport/window origins
  DcState S;
  std::vector<DcState> Saved;
  std::shared_ptr<TBitmap32> ScreenSnapshot;
  TBitmap32* ExternalTarget = nullptr;  // CreateBitmap32DC
};

// ----- Queue, timers, hooks --------------------------------------------------------------------
enum class InputKind { MouseMove, Button, Wheel, Key, Char };
struct RawInput {
  InputKind Kind = InputKind::MouseMove;
  int X = 0, Y = 0;
  MouseButton Button = MouseButton::Left;
  bool Down = false;
  int Delta = 0;
  bool Horizontal = false;
  int Vk = 0;
  bool GenerateChar = true;
  std::uint32_t Char = 0;
  bool Ime = false;     // (Kind Char) the input method's composition, or its Result, in Text;
  std::string Text;     // Char holds the composition's caret
  bool Result = false;
};

struct Timer {
  HWND Hwnd = nullptr;
  UINT_PTR Id = 0;
  UINT Interval = 0;
  std::uint64_t Due = 0;
  TIMERPROC Proc = nullptr;
  std::uint64_t Serial = 0;
};

struct Hook {
  HHOOK Handle = nullptr;
  int Type = 0;
  HOOKPROC Proc;
  bool Removed = false;
};
struct WinEventHook {
  HWINEVENTHOOK Handle = nullptr;
  DWORD Min = 0, Max = 0;
  WINEVENTPROC Proc;
  DWORD Flags = 0;
  bool Removed = false;
};
struct PendingWinEvent {
  DWORD Event = 0;
  HWND Hwnd = nullptr;
  LONG IdObject = 0, IdChild = 0;
  DWORD Time = 0;
};

struct SubclassFrame {
  HWND Hwnd = nullptr;
  std::size_t Index = 0;  // entry currently running (index into Subclasses)
};

struct DeferredPos {
  std::vector<WINDOWPOS> Items;
};

struct CaretState {
  HWND Owner = nullptr;
  int Width = 1, Height = 1;
  TPoint Pos{};
  int HideCount = 1;
  std::uint64_t BlinkStart = 0;
};

struct ImeState {  // the composition in progress (one, for the focus window)
  HWND Owner = nullptr;
  bool Active = false;
  std::string Composition, Result;
  int Caret = 0;  // in characters
};

struct State {
  // Handles.
  std::uintptr_t NextHandle = 0x10000;
  std::unordered_map<std::uintptr_t, WindowPtr> Windows;
  std::unordered_map<std::uintptr_t, std::shared_ptr<DeviceContext>> DCs;
  std::unordered_map<std::uintptr_t, std::shared_ptr<GdiObject>> Gdi;
  std::unordered_map<std::uintptr_t, std::shared_ptr<DeferredPos>> Defers;
  std::map<std::string, std::shared_ptr<WindowClass>> Classes;  // upper-cased names
  ATOM NextAtom = 0xC000;
  std::vector<HWND> TopLevels;  // z-order, top first
  std::uint64_t CreationCounter = 0;
  // Messages.
  std::deque<MSG> Posted;
  std::deque<MSG> ConvertedInput;
  std::deque<RawInput> Input;
  bool QuitPosted = false;
  int QuitCode = 0;
  bool StarvedOnce = false;
  bool Exhausted = false;
  int SendDepth = 0;
  DWORD LastMsgTime = 0;
  TPoint LastMsgPos{};
  std::map<std::string, UINT> RegisteredMessages;
  UINT NextRegisteredMessage = 0xC000;
  std::vector<SubclassFrame> SubclassFrames;
  IdleHandler Idle;
  // Timers and clock.
  std::map<std::pair<std::uintptr_t, UINT_PTR>, Timer> Timers;
  std::uint64_t TimerSerial = 0;
  UINT_PTR NextThreadTimerId = 1;
  std::uint64_t Clock = 0;
  bool RealTime = false;
  std::uint64_t RealBase = 0;      // clock value when real time started
  std::int64_t RealStartNs = 0;
  UINT DoubleClickTime = 500;
  UINT CaretBlinkTime = 530;
  // Hooks.
  std::vector<std::shared_ptr<Hook>> Hooks;  // newest last
  int HookDepth = 0;
  int SystemSendDepth = 0;  // > 0: sends come from the window system itself (SystemSendScope)
  // LockWindowUpdate.
  HWND Locked = nullptr;
  // TrackMouseEvent(TME_HOVER).
  HWND HoverTrack = nullptr;
  bool HoverTrackNC = false;
  std::uint64_t HoverDue = 0;
  UINT HoverTime = 400;
  TRect HoverRect{};
  std::vector<std::shared_ptr<WinEventHook>> WinEventHooks;
  std::deque<PendingWinEvent> PendingWinEvents;
  // Input state.
  HWND Focus = nullptr;
  HWND Active = nullptr;
  HWND Capture = nullptr;
  BYTE KeyState[256]{};
  BYTE AsyncKeyState[256]{};
  TPoint CursorPos{};
  HCURSOR Cursor = nullptr;
  int CursorShowCount = 0;
  HWND HoverWindow = nullptr;
  int HoverHit = HTNOWHERE;
  HWND TrackLeave = nullptr;
  bool TrackLeaveNC = false;
  HWND TrackLeaveNcWindow = nullptr;
  // Double clicks.
  UINT LastDownMsg = 0;
  HWND LastDownHwnd = nullptr;
  std::uint64_t LastDownTime = 0;
  TPoint LastDownPt{};
  bool LastWasDouble = false;
  CaretState Caret;
  std::unique_ptr<TRect> CursorClip;
  // Clipboard.
  bool ClipboardOpen = false;
  HWND ClipboardOwner = nullptr;
  std::map<UINT, std::vector<std::uint8_t>> Clipboard;
  std::map<UINT, HGLOBAL> ClipboardHandles;
  std::unordered_map<std::uintptr_t, std::vector<std::uint8_t>> GlobalMem;
  std::map<std::string, UINT> ClipboardFormats;
  UINT NextClipboardFormat = 0xC000;
  std::function<void(const std::string&)> ClipboardChanged;
  // Input method.
  std::unordered_map<std::uintptr_t, std::uintptr_t> ImcOfWindow;
  std::unordered_map<std::uintptr_t, COMPOSITIONFORM> ImcComposition;
  ImeState Ime;  // Ime.cpp
  // Icons and cursors.
  std::unordered_map<std::uintptr_t, std::shared_ptr<TBitmap32>> Icons;
  std::unordered_map<std::uintptr_t, int> StandardCursorIds;
  std::map<int, HCURSOR> StandardCursors;
  // Desktop.
  TColor32 DesktopBackground = 0xFF3A6EA5;
  ScreenComposer Composer;
  std::uint64_t DesktopVersion = 1;
  bool Resetting = false;
  bool InComposer = false;
  // Stock objects (index -> handle).
  std::map<int, HGDIOBJ> Stock;
};

State& S();
std::uintptr_t NewHandle();
std::uint64_t Now();
DWORD Tick();

WindowPtr Win(HWND h);        // live windows only
Window* WinRaw(HWND h);
// A remembered window (the capture, focus, active or locked window): forgotten once it has been
// destroyed. Answers what is left.
inline HWND LiveWindow(HWND& slot) {
  if (slot && !Win(slot)) slot = nullptr;
  return slot;
}
std::uintptr_t Key(const void* h);
template <class T>
T HandleOf(std::uintptr_t v) {
  return reinterpret_cast<T>(v);
}
std::string Upper(const std::string& s);
void Touch(Window& w);  // something visible changed
void TouchDesktop();

// Messaging internals.
LRESULT CallProcChain(const WindowPtr& w, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallHooks(int type, int code, WPARAM wParam, LPARAM lParam);
// WH_CBT: true when a hook vetoes the action.
bool CbtVetoes(int code, WPARAM wParam, LPARAM lParam);
// TME_HOVER: posts WM_MOUSEHOVER when due (called by the message loop and on mouse moves).
void CheckHover();
std::uint64_t HoverDueTime();  // UINT64_MAX when no hover is tracked
// LockWindowUpdate: whether painting of the window is held back.
bool PaintLocked(const Window& w);
bool HasHooks(int type);
void FireWinEvent(DWORD event, HWND hwnd, LONG idObject = OBJID_WINDOW, LONG idChild = CHILDID_SELF);
void DeliverWinEvents();
void RemoveMessagesFor(HWND h);
void KillTimersFor(HWND h);
bool FetchMessage(MSG* msg, HWND filter, UINT min, UINT max, bool remove);
void StarveCheck();

// Geometry internals.
TPoint ClientOriginScreen(const Window& w);  // screen position of the client's top-left
TPoint WindowOriginScreen(const Window& w);  // screen position of the window's top-left
TRect ScreenRect(const Window& w);
bool IsVisibleChain(const Window& w);
HWND RootOf(HWND h);
std::vector<HWND>* SiblingList(Window& w);
void ComputeMinMax(Window& w, MINMAXINFO& mmi, TRect& work, TRect& monitor);
int NcHitTestDefault(Window& w, TPoint screenPt);
TRect DefaultClientRect(const Window& w, const TRect& windowRect);  // both parent coords
void DrawDefaultFrame(Window& w, HDC dc);
// Window scroll bars: their rectangles in window coordinates (empty without the style), drawing on
// the surface, and the mouse on them (WM_NCLBUTTONDOWN with HTHSCROLL / HTVSCROLL).
TRect ScrollBarRect(const Window& w, int bar);
// The menu bar row of a top-level window with a menu (window coordinates; empty without one).
TRect MenuBarRect(HWND hwnd);
// Implemented with the menus: draws the bar's items into the row, and the bar's modal loop
// (mouse: the item under the screen point; keyboard: the item whose mnemonic is `key`, the first
// item for 0).
void PaintMenuBar(HWND hwnd, HDC windowDc, const TRect& bar);
void TrackMenuBar(HWND hwnd, bool byMouse, TPoint screenPt, char32_t key);
void DrawScrollBars(Window& w);
void ScrollBarMouseDown(HWND hwnd, int bar, TPoint screenPt);
void MoveSizeLoop(HWND hwnd, WPARAM cmd);
void ActivateWindow(HWND hwnd, int how);  // WA_ACTIVE / WA_CLICKACTIVE, 0 deactivates
void ActivateOtherWindow(HWND hiding);
void OnWindowHidden(HWND h);
void DestroyCaretFor(HWND h);
void ResetInputState();
void ProcessRawInput(const RawInput& in);
void PushInput(const RawInput& in);
void ProcessImeInput(const RawInput& in);                             // Ime.cpp
LRESULT DefImeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);  // Ime.cpp
HWND HitTestPoint(TPoint pt, int* hit);
int MouseButtonVk(MouseButton b);  // VK_LBUTTON ... VK_XBUTTON2
constexpr bool IsNcMouseMessage(UINT m) { return m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK; }
constexpr bool IsMouseMessage(UINT m) { return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || IsNcMouseMessage(m); }
// The message fetch of a modal loop (move and size, scroll bars, the menu bar): Next() is false
// when the queue ends the loop (WM_QUIT, or GetMessage failing); Repost() hands a WM_QUIT taken
// that way on once the loop has cleaned up.
struct ModalMessages {
  bool Quit = false;
  int QuitCode = 0;
  bool Next(MSG& msg) {
    BOOL got = GetMessage(&msg, nullptr, 0, 0);
    if (got != 0 && got != -1) return true;
    Quit = got == 0;
    QuitCode = int(msg.wParam);
    return false;
  }
  void Repost() const {
    if (Quit) PostQuitMessage(QuitCode);
  }
};
LONG_PTR SetWindowProcValue(Window& w, LONG_PTR value);
constexpr std::uintptr_t kDesktopHandle = 0xFFF0;
inline HWND DesktopHwnd() { return reinterpret_cast<HWND>(kDesktopHandle); }
TRect VirtualScreenRect();
// Non-client thickness of a style (Left/Top/Right/Bottom hold the widths).
TRect NcInsets(DWORD style, DWORD exStyle, bool menu);
TPoint FrameSize(DWORD style, DWORD exStyle);
BOOL SetWindowPosInternal(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
UINT MinMaximize(Window& w, int cmd, TRect& newRect);  // returns SWP flags, newRect in parent coords

// Painting internals.
void InvalidateWhole(Window& w, bool erase, bool frame);
void SendSyncPaintMessages(Window& w);  // WM_NCPAINT / WM_ERASEBKGND pending now
bool NeedsPaint(const Window& w);
HWND FindPaintWindow(HWND filter);
void ResizeSurface(Window& w);
void FillClassBackground(Window& w, HDC dc);
bool LayeredPixelPassesThrough(const Window& w, int wx, int wy);
void ComposeWindowInto(const Window& w, TBitmap32& out, int ox, int oy, const Region& allowed);
TColor32 ColorRefTo32(COLORREF c);
COLORREF BrushColor(HBRUSH b, bool* ok);
std::shared_ptr<GdiObject> Obj(HGDIOBJ h);
std::shared_ptr<DeviceContext> Dc(HDC h);
HDC NewWindowDc(HWND hwnd, bool whole, const Region* clip);
void ReleaseDcInternal(HDC dc);

// The system's own control classes ("ListBox", "Edit", ...): registered on the first lookup of
// their name, so they exist again after the window system is reset. `upperName` is upper-cased;
// false when the name is not one of them. Table in SystemClasses.cpp.
bool RegisterSystemClass(const std::string& upperName);
// Drops every drop-target registration (DragDrop.cpp); the window system's reset calls it.
void ForgetDropTargets();
void RegisterHeaderClass();    // Header.cpp
void RegisterListViewClass();  // ListView.cpp
void RegisterTabControlClass();  // TabControl.cpp
void RegisterListBoxClass();     // ListBox.cpp
void RegisterEditClass();        // Edit.cpp

// The painting messages of a control that draws itself: WM_PAINT through BeginPaint/EndPaint
// (or into the DC a WM_PAINT carries), WM_PRINTCLIENT into the given DC. `paint(dc, area)` gets
// the area to draw: the update rectangle, or the whole client area for a given DC.
template <class F>
LRESULT PaintControl(HWND h, UINT msg, WPARAM wParam, F&& paint) {
  if (msg == WM_PAINT && !wParam) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    paint(dc, ps.rcPaint);
    EndPaint(h, &ps);
  } else {
    RECT c{};
    GetClientRect(h, &c);
    paint(reinterpret_cast<HDC>(wParam), c);
  }
  return 0;
}

// The state of each window of a control class: made at WM_NCCREATE, found by handle while the
// window lives, dropped at WM_NCDESTROY.
template <class T>
class ControlStates {
 public:
  T* Make(HWND h) { return (FStates[h] = std::make_unique<T>()).get(); }
  void Put(HWND h, std::unique_ptr<T> State) { FStates[h] = std::move(State); }
  T* Find(HWND h) const {
    auto it = FStates.find(h);
    return it == FStates.end() ? nullptr : it->second.get();
  }
  void Drop(HWND h) { FStates.erase(h); }

 private:
  std::unordered_map<HWND, std::unique_ptr<T>> FStates;
};

}  // namespace kxwin::detail
