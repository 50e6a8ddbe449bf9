// The desktop side of the window system: what a host (headless or live) needs to show the
// windows, feed them input and drive the clock.
//
// Model:
// - One virtual clock (milliseconds since the start) drives GetTickCount, timers, double clicks,
//   caret blinking and animations. Tests advance it explicitly; the live host follows real time.
// - Input is injected at screen points into a raw input queue; it becomes window messages when the
//   message loop retrieves it (so the target is found at that moment, as the real system does).
// - When the message loop finds nothing to do (GetMessage, WaitMessage, modal loops inside the
//   window system) it calls the idle handler. A handler returns true when it supplied something
//   (input, time, a posted message) and false when nothing more will ever come. Without a handler,
//   or when it returns false, the loop is starved: WM_CANCELMODE goes to the capture window (or the
//   active window), which ends move/size loops and menus; starving again makes GetMessage return
//   FALSE with WM_QUIT, so modal loops and application loops end instead of hanging a test.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gfx/Bitmap32.h"
#include "win/Windows.h"

namespace kxwin {

// ----- Clock ------------------------------------------------------------------------------------
std::uint64_t ClockNow();  // milliseconds
// Moves the clock forward without running anything.
void AdvanceClock(std::uint64_t ms);
// Moves the clock forward in steps, stopping at every timer's due time and at the end, and at each
// stop retrieves and dispatches every available message (timers fire as often as they are due).
void RunFor(std::uint64_t ms);
// Dispatches every message available now (posted, input, paint, due timers); returns how many.
int PumpMessages();
// The clock time (in ms, as GetTickCount64) at which the next timer is due (UINT64_MAX when none).
std::uint64_t NextTimerDue();
// Live mode: the clock follows the real monotonic clock from now on (false: back to manual).
void SetRealTimeClock(bool on);

// ----- Idle handler -----------------------------------------------------------------------------
using IdleHandler = std::function<bool()>;
// Returns the previous handler.
IdleHandler SetIdleHandler(IdleHandler handler);
// True after the loop starved once (no handler input); cleared when new input or messages arrive.
bool InputExhausted();

// ----- Input injection (screen coordinates) -----------------------------------------------------
enum class MouseButton { Left, Right, Middle, X1, X2 };
void InjectMouseMove(int x, int y);
void InjectMouseButton(MouseButton button, bool down, int x, int y);
void InjectMouseWheel(int delta, int x, int y, bool horizontal = false);
// Key by virtual-key code. With generateChar false, TranslateMessage makes no WM_CHAR for this key
// (hosts that deliver text separately through InjectText).
void InjectKey(int vk, bool down, bool generateChar = true);
// Characters typed (UTF-8): WM_CHAR per code point to the focus window (UTF-16 code units above
// U+FFFF are sent as one WM_CHAR carrying the code point).
void InjectText(const char* utf8);
// Convenience: a full click / key press.
void InjectClick(int x, int y, MouseButton button = MouseButton::Left);
void InjectKeyPress(int vk);
bool HasPendingInput();
// Input method (hosts with a real one). The composition being typed, for the focus window, in
// input order: WM_IME_STARTCOMPOSITION when one begins, WM_IME_COMPOSITION with GCS_COMPSTR |
// GCS_CURSORPOS for each change (caret as a character index), WM_IME_ENDCOMPOSITION when an empty
// text ends it. A result: WM_IME_COMPOSITION with GCS_RESULTSTR (DefWindowProc makes WM_IME_CHAR
// and from it WM_CHAR per character), then WM_IME_ENDCOMPOSITION.
void InjectComposition(const std::string& utf8, int caret);
void InjectCompositionResult(const std::string& utf8);
// Where the focus window wants the candidate window: its composition position
// (ImmSetCompositionWindow, as tall as its caret) or else its caret, in screen coordinates. False
// when it has neither.
bool CompositionCaretRect(HWND* owner, TRect* screenRect);

// ----- What to show -----------------------------------------------------------------------------
struct TopLevelInfo {
  HWND Handle = nullptr;
  TRect Rect;                       // screen rectangle
  bool Visible = false;             // shown (alpha 0 still counts as shown)
  bool Layered = false;             // WS_EX_LAYERED
  bool PerPixelAlpha = false;       // the content comes from UpdateLayeredWindow
  bool ClickThrough = false;        // WS_EX_TRANSPARENT
  bool Topmost = false;
  std::uint8_t ConstantAlpha = 255; // SetLayeredWindowAttributes / UpdateLayeredWindow constant alpha
  bool ColorKeyed = false;
  COLORREF ColorKey = 0;
  const TBitmap32* Surface = nullptr;  // the window's own pixels (window-rect size)
  const TBitmap32* LayeredImage = nullptr;  // premultiplied per-pixel-alpha image, or null
  std::vector<TRect> Region;        // window region in window coordinates; empty = whole rect
  bool HasRegion = false;
  std::uint64_t Version = 0;        // changes when anything drawn in the window (or its children) changes
};
// Top-level windows from the bottom of the z-order to the top.
std::vector<TopLevelInfo> EnumTopLevel();
// Renders one top-level window with its children composed (children over parents, clipped to the
// parent client area and the regions), straight alpha, window-rect size. For per-pixel-alpha layered
// windows the layered image (unpremultiplied); constant alpha and colour key are not applied.
void ComposeWindow(HWND hwnd, TBitmap32& out);
// Draws the screen rectangle `area` of the desktop into out (sized to it): background, then every
// visible top-level window bottom to top with regions, alpha and colour keys applied.
void ComposeDesktop(TBitmap32& out, const TRect& area);
// The desktop background colour (opaque TColor32).
void SetDesktopBackground(TColor32 color);
// A host may draw the screen itself (task bar, notification area); GetDC(0) reads through it.
using ScreenComposer = std::function<void(TBitmap32& out, const TRect& area)>;
void SetScreenComposer(ScreenComposer composer);
// Bumped whenever anything visible may have changed (paint, move, show, z-order, layered update).
std::uint64_t DesktopVersion();
// The cursor shape the host should show (the last SetCursor).
HCURSOR CurrentCursor();
// Caret state for drawing it (screen rectangle; Visible includes the blink phase).
struct CaretInfo {
  HWND Owner = nullptr;
  TRect ScreenRect;
  bool Visible = false;
};
CaretInfo CurrentCaret();

// ----- Move/size hand-off ------------------------------------------------------------------------
// A host on a real desktop lets the desktop's window manager move and size top-level windows. The
// modal move/size loop, started with the left button down on a top-level window, calls the handler
// at the first pointer movement (never at the press, so a double click on a caption stays a double
// click) with the loop's command (SC_MOVE / SC_SIZE + edge) and the screen point of the press.
// When the handler returns true the loop ends there, without moving anything itself: the host owns
// the rest of the drag and feeds the button release back as input.
using MoveSizeHandoff = std::function<bool(HWND hwnd, WPARAM command, TPoint pressPoint)>;
// Returns the previous handler.
MoveSizeHandoff SetMoveSizeHandoff(MoveSizeHandoff handler);
const MoveSizeHandoff& CurrentMoveSizeHandoff();

// ----- Tests and diagnostics ---------------------------------------------------------------------
// Destroys every window, hook, timer and object and resets the clock, queue, key state and
// settings to their initial state (for test fixtures).
void ResetWindowSystem();
// Number of live handles by kind (windows, DCs, GDI objects) for leak checks.
struct HandleCounts {
  int Windows = 0;
  int DCs = 0;
  int GdiObjects = 0;
};
HandleCounts CountHandles();

}  // namespace kxwin
