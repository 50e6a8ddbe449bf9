// Input: turning injected events into messages, key state, capture, focus and activation,
// mouse tracking, cursors, the caret, the clipboard and the input-method answers.
#include <algorithm>
#include <limits>
#include <cstring>

#include "WinCore.h"
#include "win/System.h"

using namespace kxwin::detail;

namespace kxwin::detail {
namespace {

// Keeps two bits per key in the table: 0x80 means held down and bit 1 is the toggle. The toggle
// flips only when an up key goes down, so auto-repeat presses of a held key leave it alone. Codes
// outside 1..255 are ignored. For example, starting from 0, a press gives 0x81, the release gives
// 0x01 and the next press gives 0x80.
void SetKey(BYTE* table, int vk, bool down) {
  if (vk <= 0 || vk > 255) return;
  if (down && !(table[vk] & 0x80)) table[vk] ^= 1;  // toggle on each press
  table[vk] = down ? BYTE(table[vk] | 0x80) : BYTE(table[vk] & ~0x80);
}

// Keeps the generic and the sided entries in step. A sided key (left or right) also drives the
// generic entry. A generic key also drives the left entry. So VK_RSHIFT down sets both VK_RSHIFT
// and VK_SHIFT, and a plain VK_SHIFT press also marks VK_LSHIFT.
void SetKeyWithGeneric(int vk, bool down) {
  State& s = S();
  SetKey(s.KeyState, vk, down);
  switch (vk) {
    case VK_LSHIFT: case VK_RSHIFT: SetKey(s.KeyState, VK_SHIFT, down); break;
    case VK_LCONTROL: case VK_RCONTROL: SetKey(s.KeyState, VK_CONTROL, down); break;
    case VK_LMENU: case VK_RMENU: SetKey(s.KeyState, VK_MENU, down); break;
    case VK_SHIFT: SetKey(s.KeyState, VK_LSHIFT, down); break;
    case VK_CONTROL: SetKey(s.KeyState, VK_LCONTROL, down); break;
    case VK_MENU: SetKey(s.KeyState, VK_LMENU, down); break;
    default: break;
  }
}

// Built only from the down bits of KeyState. In ProcessMouse it runs after that event's SetKey, so
// a button just pressed is included and a button just released is not. X buttons are reported here
// but not in CheckHover's flags.
WPARAM MouseKeyFlags() {
  State& s = S();
  WPARAM f = 0;
  if (s.KeyState[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
  if (s.KeyState[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
  if (s.KeyState[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
  if (s.KeyState[VK_XBUTTON1] & 0x80) f |= MK_XBUTTON1;
  if (s.KeyState[VK_XBUTTON2] & 0x80) f |= MK_XBUTTON2;
  if (s.KeyState[VK_SHIFT] & 0x80) f |= MK_SHIFT;
  if (s.KeyState[VK_CONTROL] & 0x80) f |= MK_CONTROL;
  return f;
}

// Messages are queued in ConvertedInput with the current tick and the screen point, not sent. An
// event is dropped when the window no longer exists or a hook returns nonzero. Non-client mouse
// messages carry the hit code in wParam, so the mouse hook gets that code; client messages report
// HTCLIENT.
void Emit(HWND h, UINT msg, WPARAM w, LPARAM l, TPoint pt) {
  State& s = S();
  if (!h || !Win(h)) return;
  if (IsMouseMessage(msg) && HasHooks(WH_MOUSE)) {
    MOUSEHOOKSTRUCT mh{pt, h, UINT(IsNcMouseMessage(msg) ? w : HTCLIENT), 0};
    if (CallHooks(WH_MOUSE, HC_ACTION, msg, reinterpret_cast<LPARAM>(&mh))) return;
  }
  // WM_CHAR and WM_SYSCHAR lie inside the key range but are kept away from keyboard hooks, so only
  // key presses and releases can be vetoed there.
  bool key = msg >= WM_KEYFIRST && msg <= WM_KEYLAST && msg != WM_CHAR && msg != WM_SYSCHAR;
  if (key && HasHooks(WH_KEYBOARD)) {
    if (CallHooks(WH_KEYBOARD, HC_ACTION, w, l)) return;
  }
  s.ConvertedInput.push_back(MSG{h, msg, w, l, Tick(), pt});
}

// Set by an Alt press and kept through Alt's auto-repeat. Cleared by a press of any other key.
// Read through AltPressedAlone.
bool gAltAlone = false;  // Alt went down and no other key followed (yet)

// The hover rectangle of TrackMouseEvent: `width` by `height` around the cursor.
TRect HoverRectAround(TPoint c, int width, int height) {
  // Centres the box on the cursor, with the odd pixel going to the right or bottom. For example,
  // centre (100,50) with a 5 by 4 box gives {98,48,103,52}.
  return TRect{c.X - width / 2, c.Y - height / 2, c.X - width / 2 + width, c.Y - height / 2 + height};
}

// Whether the cursor is in the area TrackMouseEvent watches: the client area, or with `nc` the
// rest of the window; always while the window has the capture.
bool CursorInTrackedArea(HWND track, bool nc) {
  State& s = S();
  int hit = HTNOWHERE;
  // Hit-tests the stored cursor position, so the answer depends on the last processed mouse event
  // rather than on a point passed in.
  HWND under = HitTestPoint(s.CursorPos, &hit);
  bool inside = under == track && (nc ? hit != HTCLIENT : hit == HTCLIENT);
  if (s.Capture == track) inside = true;
  return inside;
}

// Runs for every non-wheel mouse event with its target and hit code. The tracking field is cleared
// before the leave message is posted, so each TME_LEAVE request yields exactly one notice. Leaving
// the client area means a different window or a non-client hit; leaving the non-client area means
// a different window or a client hit. HoverHit is stored here because CheckHover later puts it in
// WM_NCMOUSEHOVER.
void UpdateTracking(HWND target, int hit) {
  State& s = S();
  if (s.TrackLeave && (s.TrackLeave != target || hit != HTCLIENT)) {
    HWND h = s.TrackLeave;
    s.TrackLeave = nullptr;
    PostMessage(h, WM_MOUSELEAVE, 0, 0);
  }
  if (s.TrackLeaveNcWindow && (s.TrackLeaveNcWindow != target || hit == HTCLIENT)) {
    HWND h = s.TrackLeaveNcWindow;
    s.TrackLeaveNcWindow = nullptr;
    PostMessage(h, WM_NCMOUSELEAVE, 0, 0);
  }
  s.HoverWindow = target;
  s.HoverHit = hit;
  if (s.HoverTrack) {
    // Uses the same area test as CursorInTrackedArea but against the event's own target, and
    // without the capture exception.
    bool inside = s.HoverTrack == target && (s.HoverTrackNC ? hit != HTCLIENT : hit == HTCLIENT);
    if (!inside) {
      s.HoverTrack = nullptr;  // leaving the tracked area ends the hover request
    } else if (!s.HoverRect.Contains(s.CursorPos)) {
      // Moving out of the hover rectangle starts the resting time again around the new point.
      s.HoverRect = HoverRectAround(s.CursorPos, s.HoverRect.Width(), s.HoverRect.Height());
      // CheckHover compares this deadline with Now(). Every move out of the small rectangle
      // therefore delays the hover notice by a full HoverTime.
      s.HoverDue = Now() + s.HoverTime;
    }
  }
}

// Gives the index into MouseMessage's message tables. X1 and X2 share index 3, so both become the
// single WM_XBUTTON... pair.
int ButtonIndex(MouseButton b) {
  switch (b) {
    case MouseButton::Left: return 0;
    case MouseButton::Right: return 1;
    case MouseButton::Middle: return 2;
    default: return 3;
  }
}

// ----- the phases of a mouse event, in the order ProcessMouse runs them ----------------------

// Cursor clip: the point kept inside the ClipCursor rectangle.
TPoint ClipToCursorClip(TPoint pt) {
  // Right and Bottom are exclusive, hence the -1. For example, with clip {0,0,100,100}, the point
  // (150,-5) becomes (99,0).
  State& s = S();
  if (s.CursorClip) {
    pt.X = std::clamp(pt.X, s.CursorClip->Left, s.CursorClip->Right - 1);
    pt.Y = std::clamp(pt.Y, s.CursorClip->Top, s.CursorClip->Bottom - 1);
  }
  return pt;
}

// Wheel: to the focus, else the active window, else the window under the point; or, when the
// setting routes it by position, to the window under the point first.
void EmitWheel(const RawInput& in, TPoint pt) {
  State& s = S();
  DWORD routing = MOUSEWHEEL_ROUTING_FOCUS;
  // If the query fails, routing keeps the focus default.
  SystemParametersInfo(SPI_GETMOUSEWHEELROUTING, 0, &routing, 0);
  // Any routing other than focus tries the window under the point first and falls back to the
  // focus chain only when no window is there.
  HWND t = routing != MOUSEWHEEL_ROUTING_FOCUS ? HitTestPoint(pt, nullptr) : nullptr;
  if (!t) t = s.Focus ? s.Focus : s.Active;
  if (!t) t = HitTestPoint(pt, nullptr);
  // The low word of wParam holds the key flags and the high word the signed delta. lParam carries
  // screen coordinates, unlike the client mouse messages built in EmitMouse.
  if (t) Emit(t, in.Horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL, MAKEWPARAM(int(MouseKeyFlags()), in.Delta),
              MAKELPARAM(pt.X, pt.Y), pt);
}

// Capture or hit test: the window the event goes to and where in it (HTCLIENT under capture);
// null when the point is over no window.
HWND MouseTarget(TPoint pt, int& hit) {
  // Under capture the capture window gets every event even when the point is outside it, with hit
  // HTCLIENT. This is why captured events are always client messages.
  State& s = S();
  hit = HTCLIENT;
  if (s.Capture && Win(s.Capture)) return s.Capture;
  return HitTestPoint(pt, &hit);
}

// The client-area message of the event: a move, or the button's press or release.
UINT MouseMessage(const RawInput& in) {
  // Moves and anything else that is not a button map to WM_MOUSEMOVE. Wheel events never reach
  // this point because ProcessMouse handles them earlier.
  if (in.Kind != InputKind::Button) return WM_MOUSEMOVE;
  static const UINT downs[4] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_XBUTTONDOWN};
  static const UINT ups[4] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP, WM_XBUTTONUP};
  return in.Down ? downs[ButtonIndex(in.Button)] : ups[ButtonIndex(in.Button)];
}

// Activation and cursor, for a window not under capture: a disabled window (or one in a disabled
// top-level window) only gets the cursor question with HTERROR; a press first asks whether to
// activate, then the cursor is set. False when the event goes no further.
bool ActivateAndSetCursor(HWND target, const Window& tw, int hit, UINT msg, bool press) {
  State& s = S();
  // Activation and the disabled check work on the root window, so clicking a child activates its
  // top-level window.
  HWND top = RootOf(target);
  Window* topw = WinRaw(top);
  bool disabled = (tw.Style & WS_DISABLED) || (topw && (topw->Style & WS_DISABLED));
  if (disabled) {
    SendMessage(target, WM_SETCURSOR, WPARAM(Key(target)), MAKELPARAM(HTERROR, int(msg)));
    return false;
  }
  if (press) {
    LRESULT ma = SendMessage(target, WM_MOUSEACTIVATE, WPARAM(Key(top)), MAKELPARAM(hit, int(msg)));
    // Any SendMessage can run code that destroys the window, so the target is checked again after
    // each one.
    if (!Win(target)) return false;
    // Fetched again because the window record may have changed while WM_MOUSEACTIVATE was handled.
    topw = WinRaw(top);
    // Activation happens only when the answer asks for it, the root does not carry
    // WS_EX_NOACTIVATE, and the root is not already active.
    if ((ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT) && topw && !(topw->ExStyle & WS_EX_NOACTIVATE) &&
        s.Active != top)
      ActivateWindow(top, WA_CLICKACTIVE);
    if (!Win(target)) return false;
    // The "eat" answers end the event after activation has been handled. They also skip
    // WM_SETCURSOR and the button message itself.
    if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return false;
  }
  // The high word carries the mouse message, so the handler can tell a move from a press.
  SendMessage(target, WM_SETCURSOR, WPARAM(Key(target)), MAKELPARAM(hit, int(msg)));
  return Win(target) != nullptr;
}

// Double click: a press of the same button on the same window, within the time and the distance
// box, becomes ...BUTTONDBLCLK in the non-client area or for a CS_DBLCLKS class. Every press is
// remembered for the next one.
UINT DoubleClickMessage(HWND target, const Window& tw, UINT press, TPoint pt, bool nc) {
  State& s = S();
  UINT msg = press;
  int dx = GetSystemMetrics(SM_CXDOUBLECLK), dy = GetSystemMetrics(SM_CYDOUBLECLK);
  // Non-positive metrics fall back to a 4 by 4 box.
  if (dx <= 0) dx = 4;
  if (dy <= 0) dy = 4;
  std::uint64_t now = Now();
  bool dbl = !s.LastWasDouble && s.LastDownMsg == press && s.LastDownHwnd == target &&
             now - s.LastDownTime <= s.DoubleClickTime && std::abs(pt.X - s.LastDownPt.X) <= dx / 2 &&
             std::abs(pt.Y - s.LastDownPt.Y) <= dy / 2;
  bool classDbl = tw.Class && (tw.Class->Style & CS_DBLCLKS);
  if (dbl && (nc || classDbl)) {
    // In the standard message numbering, each DBLCLK message sits two above its DOWN message, for
    // example WM_LBUTTONDOWN to WM_LBUTTONDBLCLK.
    msg = press + 2;  // ...BUTTONDBLCLK
    s.LastWasDouble = true;
  } else {
    s.LastWasDouble = false;
  }
  s.LastDownMsg = press;
  s.LastDownHwnd = target;
  s.LastDownTime = now;
  s.LastDownPt = pt;
  return msg;
}

// Emit: the non-client form with the hit code and screen coordinates, or the client form with
// the key flags and client coordinates.
void EmitMouse(HWND target, const Window& tw, UINT msg, int hit, TPoint pt, bool nc) {
  if (nc) {
    // The non-client messages keep the same offsets from WM_NCMOUSEMOVE as the client ones from
    // WM_MOUSEMOVE. For example, WM_XBUTTONDOWN maps to WM_NCXBUTTONDOWN.
    Emit(target, msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE, WPARAM(hit), MAKELPARAM(pt.X, pt.Y), pt);
  } else {
    TPoint c = ClientOriginScreen(tw);
    // Converts to client coordinates. For example, client origin (100,200) and point (130,215)
    // give (30,15).
    Emit(target, msg, MouseKeyFlags(), MAKELPARAM(pt.X - c.X, pt.Y - c.Y), pt);
  }
}

void ProcessMouse(const RawInput& in) {
  State& s = S();
  TPoint pt = ClipToCursorClip(TPoint{in.X, in.Y});
  // Stored before anything else, so hit tests, tracking and hover all see the new, clipped point.
  s.CursorPos = pt;
  // Updated before any message is built, so the flags reflect this press or release.
  if (in.Kind == InputKind::Button) SetKey(s.KeyState, MouseButtonVk(in.Button), in.Down);
  if (in.Kind == InputKind::Wheel) {
    EmitWheel(in, pt);
    return;
  }
  int hit = HTCLIENT;
  HWND target = MouseTarget(pt, hit);
  if (!target) {
    // With no window under the point, pending leave requests still fire and any hover request
    // ends.
    UpdateTracking(nullptr, HTNOWHERE);
    return;
  }
  UINT base = MouseMessage(in);
  Window* tw = WinRaw(target);
  if (!tw) return;
  const bool press = in.Kind == InputKind::Button && in.Down;
  // The non-client form is only possible without capture, since MouseTarget reports HTCLIENT under
  // capture.
  const bool nc = !s.Capture && hit != HTCLIENT;
  // Captured events skip activation and WM_SETCURSOR. For other events, a false result stops
  // tracking and the message entirely.
  if (!s.Capture && !ActivateAndSetCursor(target, *tw, hit, base, press)) return;
  UpdateTracking(target, hit);
  // Only presses go through double-click detection, so releases and moves never reset the
  // last-press memory.
  UINT msg = press ? DoubleClickMessage(target, *tw, base, pt, nc) : base;
  EmitMouse(target, *tw, msg, hit, pt, nc);
}

// ----- keys and characters ----------------------------------------------------------------------

// The key data of WM_KEYDOWN and its kin: repeat count 1, the context bit (Alt held), the
// previous state, the transition, and bit 25 for a key that produces no character.
LPARAM KeyData(const RawInput& in, bool wasDown, bool alt) {
  LPARAM l = 1;
  if (alt) l |= LPARAM(1) << 29;
  if (in.Down ? wasDown : true) l |= LPARAM(1) << 30;
  if (!in.Down) l |= LPARAM(1) << 31;
  if (!in.GenerateChar) l |= LPARAM(1) << 25;
  return l & 0xFFFFFFFF;
}

void ProcessKey(const RawInput& in) {
  State& s = S();
  // Read before SetKeyWithGeneric changes the table, so auto-repeat presses report the key as
  // already down.
  bool wasDown = (s.KeyState[in.Vk] & 0x80) != 0;
  if (in.Down) {
    const bool altKey = in.Vk == VK_MENU || in.Vk == VK_LMENU || in.Vk == VK_RMENU;
    // An Alt press starts or keeps the flag (repeat keeps its current value). Any other press
    // clears it. Releases leave it untouched.
    gAltAlone = altKey ? (wasDown ? gAltAlone : true) : false;
  }
  SetKeyWithGeneric(in.Vk, in.Down);
  // Without a focus window, keys go to the active window.
  HWND target = s.Focus ? s.Focus : s.Active;
  if (!target || !Win(target)) return;
  bool alt = (s.KeyState[VK_MENU] & 0x80) != 0;
  bool ctrl = (s.KeyState[VK_CONTROL] & 0x80) != 0;
  // Alt with Ctrl (for example Ctrl+Alt+X) gives plain WM_KEYDOWN. Alt alone, F10, the Alt key
  // itself, or having no focus gives the SYS forms.
  bool sys = (alt && !ctrl) || in.Vk == VK_F10 || in.Vk == VK_MENU || in.Vk == VK_LMENU || in.Vk == VK_RMENU ||
             !s.Focus;
  UINT msg = in.Down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  Emit(target, msg, WPARAM(in.Vk), KeyData(in, wasDown, alt), s.CursorPos);
}

void ProcessChar(const RawInput& in) {
  State& s = S();
  HWND target = s.Focus ? s.Focus : s.Active;
  // lParam is a repeat count of 1. Emit drops the message if the target has been destroyed.
  if (target) Emit(target, WM_CHAR, WPARAM(in.Char), 1, s.CursorPos);
}

}  // namespace

// Every value other than Left, Right, Middle and X1 maps to the second X button.
int MouseButtonVk(MouseButton b) {
  switch (b) {
    case MouseButton::Left: return VK_LBUTTON;
    case MouseButton::Right: return VK_RBUTTON;
    case MouseButton::Middle: return VK_MBUTTON;
    case MouseButton::X1: return VK_XBUTTON1;
    default: return VK_XBUTTON2;
  }
}

void ProcessRawInput(const RawInput& in) {
  // Kinds not listed here are ignored.
  switch (in.Kind) {
    case InputKind::MouseMove:
    case InputKind::Button:
    case InputKind::Wheel: ProcessMouse(in); return;
    case InputKind::Key: ProcessKey(in); return;
    case InputKind::Char: ProcessChar(in); return;
  }
}

// Activation: deactivate the old window, activate the new one (bringing it to the top).
void ActivateWindow(HWND hwnd, int how) {
  State& s = S();
  // A null hwnd is allowed and means deactivate without activating anything.
  if (hwnd && !Win(hwnd)) return;
  HWND old = s.Active;
  if (old == hwnd) return;
  if (hwnd) {
    Window* w = WinRaw(hwnd);
    // Child windows, and windows being destroyed, cannot become active.
    if (!w || w->Destroying || (w->Style & WS_CHILD)) return;
    CBTACTIVATESTRUCT cbt{how == WA_CLICKACTIVE ? TRUE : FALSE, old};
    if (CbtVetoes(HCBT_ACTIVATE, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cbt))) return;
    // The CBT hook may have destroyed the window or activated it already, so both are checked
    // again.
    if (!Win(hwnd) || s.Active == hwnd) return;
    // Read again because the hook may have changed which window is active.
    old = s.Active;
    // Bring to the top of the z-order first.
    if (!s.TopLevels.empty() && s.TopLevels.front() != hwnd)
      SetWindowPosInternal(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (!Win(hwnd)) return;
  }
  // Set before any message goes out, so handlers of the deactivation and activation messages
  // already see the new active window.
  s.Active = hwnd;
  if (old && Win(old)) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    if (Win(old))
      SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0), reinterpret_cast<LPARAM>(hwnd));
  }
  // WM_ACTIVATEAPP is sent only when moving from no active window to one, or the reverse. The loop
  // runs over a copy because handlers may change TopLevels. Only the newly active window, or the
  // one losing activation, receives it.
  if (!old || !hwnd) {
    // The application changes between active and inactive.
    std::vector<HWND> tops = s.TopLevels;
    for (HWND t : tops) {
      Window* tw = WinRaw(t);
      if (!tw || tw->MessageOnly) continue;
      if (hwnd && t != hwnd) continue;
      if (!hwnd && t != old) continue;
      SendMessage(t, WM_ACTIVATEAPP, hwnd ? TRUE : FALSE, 1);
    }
  }
  // Skipped if a deactivation handler activated something else in the meantime. The high word of
  // wParam reports whether the window is minimized.
  if (hwnd && s.Active == hwnd && Win(hwnd)) {
    SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
    if (Win(hwnd) && s.Active == hwnd)
      SendMessage(hwnd, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(hwnd) ? 1 : 0), reinterpret_cast<LPARAM>(old));
    FireWinEvent(EVENT_SYSTEM_FOREGROUND, hwnd);
  }
  // Focus cannot stay in a window that is no longer active.
  if (s.Focus && RootOf(s.Focus) != s.Active) {
    HWND f = s.Focus;
    s.Focus = nullptr;
    if (Win(f)) SendMessage(f, WM_KILLFOCUS, 0, 0);
  }
}

// Chooses what becomes active when `hiding` goes away. The owner is preferred when it is visible,
// enabled, not minimized and not being destroyed. Otherwise the first suitable window in TopLevels
// order is used, which is the z-order since activation moves windows to the front. If nothing
// qualifies, the application is deactivated.
void ActivateOtherWindow(HWND hiding) {
  State& s = S();
  Window* hw = WinRaw(hiding);
  HWND next = nullptr;
  if (hw && hw->Owner) {
    Window* o = WinRaw(hw->Owner);
    if (o && (o->Style & WS_VISIBLE) && !(o->Style & WS_DISABLED) && !o->Destroying && !(o->Style & WS_MINIMIZE))
      next = hw->Owner;
  }
  if (!next) {
    for (HWND t : s.TopLevels) {
      if (t == hiding) continue;
      Window* w = WinRaw(t);
      if (!w || w->MessageOnly || w->Destroying || !(w->Style & WS_VISIBLE) || (w->Style & WS_DISABLED)) continue;
      if ((w->ExStyle & (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW)) || (w->Style & WS_MINIMIZE)) continue;
      next = t;
      break;
    }
  }
  ActivateWindow(next, WA_ACTIVE);
}

void ResetInputState() {
  State& s = S();
  // Clears both the down bits and the toggles. Capture, focus and activation are not touched.
  std::memset(s.KeyState, 0, sizeof s.KeyState);
  std::memset(s.AsyncKeyState, 0, sizeof s.AsyncKeyState);
}

void DestroyCaretFor(HWND h) {
  // Drops the caret only when h owns it, so other windows keep theirs.
  if (S().Caret.Owner == h) DestroyCaret();
}

}  // namespace kxwin::detail

// ---------------------------------------------------------------------------------------------
// Key state
// ---------------------------------------------------------------------------------------------
SHORT GetKeyState(int vk) {
  // Returns 0x8000 when the key is down plus the toggle in bit 0. For example, a stored 0x81 gives
  // 0x8001, a negative SHORT.
  if (vk <= 0 || vk > 255) return 0;
  BYTE k = S().KeyState[vk];
  return SHORT(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}
// Reads the separate AsyncKeyState table and reports only the down bit. A generic modifier counts
// as down when either sided key is down.
SHORT GetAsyncKeyState(int vk) {
  if (vk <= 0 || vk > 255) return 0;
  State& s = S();
  BYTE k = s.AsyncKeyState[vk];
  bool down = (k & 0x80) != 0;
  if (vk == VK_SHIFT) down = down || (s.AsyncKeyState[VK_LSHIFT] & 0x80) || (s.AsyncKeyState[VK_RSHIFT] & 0x80);
  if (vk == VK_CONTROL) down = down || (s.AsyncKeyState[VK_LCONTROL] & 0x80) || (s.AsyncKeyState[VK_RCONTROL] & 0x80);
  if (vk == VK_MENU) down = down || (s.AsyncKeyState[VK_LMENU] & 0x80) || (s.AsyncKeyState[VK_RMENU] & 0x80);
  return SHORT(down ? 0x8000 : 0);
}
BOOL GetKeyboardState(BYTE* state) {
  if (!state) return FALSE;
  // Always copies 256 bytes, so the caller's buffer must hold that many.
  std::memcpy(state, S().KeyState, 256);
  return TRUE;
}
// Handles only type 2. It returns capital letters, digits and space unchanged, and 0 for every
// other code or type.
UINT MapVirtualKey(UINT code, UINT mapType) {
  if (mapType == 2) {  // MAPVK_VK_TO_CHAR
    if (code >= 'A' && code <= 'Z') return code;
    if (code >= '0' && code <= '9') return code;
    if (code == VK_SPACE) return ' ';
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Capture, focus, activation
// ---------------------------------------------------------------------------------------------
HWND SetCapture(HWND hwnd) {
  State& s = S();
  if (!Win(hwnd)) return nullptr;
  HWND old = s.Capture;
  s.Capture = hwnd;
  // The state changes before the notice is sent, so the old window already sees the new capture.
  // Capturing the same window again sends nothing.
  if (old && old != hwnd && Win(old)) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}
BOOL ReleaseCapture() {
  State& s = S();
  HWND old = s.Capture;
  s.Capture = nullptr;
  // Always succeeds, even when there was no capture.
  if (old && Win(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}
HWND GetCapture() { return LiveWindow(S().Capture); }

// Returns the focus held at the time of the call, or null when refused. Focusing a window in an
// inactive top-level window activates that root first.
HWND SetFocus(HWND hwnd) {
  State& s = S();
  HWND old = LiveWindow(s.Focus);
  HWND original = old;
  if (hwnd == old) return old;
  if (hwnd) {
    Window* w = WinRaw(hwnd);
    if (!w || (w->Style & WS_DISABLED) || w->Destroying) return nullptr;
    HWND top = RootOf(hwnd);
    if (top != s.Active) {
      ActivateWindow(top, WA_ACTIVE);
      if (!Win(hwnd) || s.Active != top) return nullptr;
      // An activation handler may already have moved the focus to hwnd. In that case nothing more
      // is sent.
      if (s.Focus == hwnd) return original;
    }
    // Read again because activation may have cleared the focus (ActivateWindow drops focus outside
    // the active root).
    old = s.Focus;
  }
  if (CbtVetoes(HCBT_SETFOCUS, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(old))) return nullptr;
  if (hwnd && !Win(hwnd)) return nullptr;
  if (old && !Win(old)) old = nullptr;
  // Set before WM_KILLFOCUS goes out. If the kill handler moves the focus elsewhere, WM_SETFOCUS
  // is skipped.
  s.Focus = hwnd;
  if (old && Win(old)) SendMessage(old, WM_KILLFOCUS, WPARAM(Key(hwnd)), 0);
  if (hwnd && Win(hwnd) && s.Focus == hwnd) {
    SendMessage(hwnd, WM_SETFOCUS, WPARAM(Key(old)), 0);
    FireWinEvent(EVENT_OBJECT_FOCUS, hwnd, OBJID_CLIENT);
  }
  return original;
}
HWND GetFocus() { return LiveWindow(S().Focus); }
HWND SetActiveWindow(HWND hwnd) {
  State& s = S();
  HWND old = s.Active;
  if (hwnd) {
    Window* w = WinRaw(hwnd);
    if (!w) return nullptr;
    // A child maps to its root. The previous active window is returned even if activation is then
    // refused.
    hwnd = RootOf(hwnd);
  }
  ActivateWindow(hwnd, WA_ACTIVE);
  return old;
}
HWND GetActiveWindow() { return LiveWindow(S().Active); }
BOOL SetForegroundWindow(HWND hwnd) {
  if (!Win(hwnd)) return FALSE;
  ActivateWindow(RootOf(hwnd), WA_ACTIVE);
  // Success means the root really became active. A CBT veto or a handler can prevent that.
  return GetActiveWindow() == RootOf(hwnd);
}
HWND GetForegroundWindow() { return GetActiveWindow(); }

BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme) {
  if (!tme) return FALSE;
  State& s = S();
  // A query reports the current requests in place. The non-client leave request and then the hover
  // request overwrite hwndTrack, so with several requests only the last one's window is shown.
  if (tme->dwFlags & TME_QUERY) {
    tme->dwFlags = 0;
    tme->hwndTrack = nullptr;
    if (s.TrackLeave) { tme->dwFlags |= TME_LEAVE; tme->hwndTrack = s.TrackLeave; }
    if (s.TrackLeaveNcWindow) { tme->dwFlags |= TME_LEAVE | TME_NONCLIENT; tme->hwndTrack = s.TrackLeaveNcWindow; }
    if (s.HoverTrack && Win(s.HoverTrack)) {
      tme->dwFlags |= TME_HOVER | (s.HoverTrackNC ? TME_NONCLIENT : 0);
      tme->hwndTrack = s.HoverTrack;
      tme->dwHoverTime = s.HoverTime;
    }
    return TRUE;
  }
  if (!Win(tme->hwndTrack)) return FALSE;
  bool nc = (tme->dwFlags & TME_NONCLIENT) != 0;
  // A cancel must name the same window, and for hover the same client or non-client kind. Requests
  // that do not match are left alone.
  if (tme->dwFlags & TME_CANCEL) {
    if ((tme->dwFlags & TME_LEAVE) && !nc && s.TrackLeave == tme->hwndTrack) s.TrackLeave = nullptr;
    if ((tme->dwFlags & TME_LEAVE) && nc && s.TrackLeaveNcWindow == tme->hwndTrack) s.TrackLeaveNcWindow = nullptr;
    if ((tme->dwFlags & TME_HOVER) && s.HoverTrack == tme->hwndTrack && s.HoverTrackNC == nc) s.HoverTrack = nullptr;
    return TRUE;
  }
  if (tme->dwFlags & TME_HOVER) {
    // A hover request made while the cursor is outside the tracked area is ignored, yet the call
    // still returns TRUE.
    if (CursorInTrackedArea(tme->hwndTrack, nc)) {
      UINT time = tme->dwHoverTime;
      if (time == HOVER_DEFAULT) {
        // 400 is used only if the system query fails. The same applies to the 4 by 4 default box
        // below.
        time = 400;
        SystemParametersInfo(SPI_GETMOUSEHOVERTIME, 0, &time, 0);
      }
      UINT hw = 4, hh = 4;
      SystemParametersInfo(SPI_GETMOUSEHOVERWIDTH, 0, &hw, 0);
      SystemParametersInfo(SPI_GETMOUSEHOVERHEIGHT, 0, &hh, 0);
      hw = std::max<UINT>(hw, 1);
      hh = std::max<UINT>(hh, 1);
      s.HoverTrack = tme->hwndTrack;
      s.HoverTrackNC = nc;
      // Time and box sizes are at least 1, so a zero setting cannot make a hover fire at once or
      // an empty rectangle.
      s.HoverTime = std::max<UINT>(time, 1);
      s.HoverRect = HoverRectAround(s.CursorPos, int(hw), int(hh));
      s.HoverDue = Now() + s.HoverTime;
    }
  }
  if (tme->dwFlags & TME_LEAVE) {
    // If the cursor is already outside, the leave notice is posted at once and nothing is
    // recorded.
    if (!CursorInTrackedArea(tme->hwndTrack, nc)) {
      PostMessage(tme->hwndTrack, nc ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
    } else if (nc) {
      s.TrackLeaveNcWindow = tme->hwndTrack;
    } else {
      s.TrackLeave = tme->hwndTrack;
    }
  }
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Cursors and icons
// ---------------------------------------------------------------------------------------------
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
  // Accepts only integer names with no instance, from the fixed list. Each id gets one lasting
  // handle. The reverse map lets CursorShapeId recover the id.
  if (instance || !IS_INTRESOURCE(name)) return nullptr;
  int id = int(reinterpret_cast<std::uintptr_t>(name));
  static const int known[] = {32512, 32513, 32514, 32515, 32516, 32640, 32641, 32642, 32643,
                              32644, 32645, 32646, 32648, 32649, 32650, 32651};
  if (std::find(std::begin(known), std::end(known), id) == std::end(known)) return nullptr;
  State& s = S();
  auto it = s.StandardCursors.find(id);
  if (it != s.StandardCursors.end()) return it->second;
  HCURSOR h = HandleOf<HCURSOR>(NewHandle());
  s.StandardCursors[id] = h;
  s.StandardCursorIds[Key(h)] = id;
  return h;
}
HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
  if (instance || !IS_INTRESOURCE(name)) return nullptr;
  int id = int(reinterpret_cast<std::uintptr_t>(name));
  if (id < 32512 || id > 32518) return nullptr;
  State& s = S();
  // Icons share the map with cursors under the negated id, so the two never collide.
  auto it = s.StandardCursors.find(-id);
  if (it != s.StandardCursors.end()) return it->second;
  auto bmp = std::make_shared<TBitmap32>(32, 32);
  bmp->Clear(0);
  TColor32 c = id == 32513 ? 0xFFD03030u : id == 32515 ? 0xFFE0B020u : 0xFF3070D0u;
  // Draws a filled circle of radius 14.5 around the pixel-centre point (15.5,15.5). Pixel (2,15)
  // is at distance² 182.5, within 210.25, so it is drawn. Pixel (1,15) is at 210.5, so it is not.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if ((x - 15.5) * (x - 15.5) + (y - 15.5) * (y - 15.5) <= 14.5 * 14.5) bmp->SetPixel(x, y, c);
  HICON h = HandleOf<HICON>(NewHandle());
  s.Icons[Key(h)] = bmp;
  s.StandardCursors[-id] = h;
  return h;
}
int CursorShapeId(HCURSOR cursor) {
  auto& m = S().StandardCursorIds;
  auto it = m.find(Key(cursor));
  // Cursors not obtained from LoadCursor report 0.
  return it == m.end() ? 0 : it->second;
}
// The copy is owned by the Icons map. The size and flag parameters are ignored.
HICON CreateIconFromBitmap32(const TBitmap32& image, int, int, bool) {
  auto bmp = std::make_shared<TBitmap32>();
  bmp->Assign(image);
  HICON h = HandleOf<HICON>(NewHandle());
  S().Icons[Key(h)] = bmp;
  return h;
}
const TBitmap32* IconImage(HICON icon) {
  auto& m = S().Icons;
  auto it = m.find(Key(icon));
  return it == m.end() ? nullptr : it->second.get();
}
BOOL DestroyIcon(HICON icon) {
  State& s = S();
  // Handles from LoadCursor and LoadIcon are shared and never removed, so destroying them returns
  // TRUE. For other handles, TRUE means an image was actually erased.
  for (auto& [id, h] : s.StandardCursors)
    if (h == icon) return TRUE;  // shared standard icons stay
  return s.Icons.erase(Key(icon)) ? TRUE : FALSE;
}
BOOL DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }
HICON CopyIcon(HICON icon) {
  const TBitmap32* img = IconImage(icon);
  // Standard cursors have no image in Icons, so copying one returns null.
  return img ? CreateIconFromBitmap32(*img, 0, 0, false) : nullptr;
}
HCURSOR SetCursor(HCURSOR cursor) {
  State& s = S();
  HCURSOR old = s.Cursor;
  // Only records the handle. CurrentCursor reads it back.
  s.Cursor = cursor;
  return old;
}
HCURSOR GetCursor() { return S().Cursor; }
// A counter with no floor. It returns the new count.
int ShowCursor(BOOL show) { return show ? ++S().CursorShowCount : --S().CursorShowCount; }
BOOL GetCursorPos(POINT* pt) {
  if (!pt) return FALSE;
  *pt = S().CursorPos;
  return TRUE;
}
BOOL SetCursorPos(int x, int y) {
  kxwin::InjectMouseMove(x, y);
  // Set after the injection and without ClipToCursorClip, so the stored position is exactly (x,
  // y).
  S().CursorPos = TPoint{x, y};
  return TRUE;
}
BOOL ClipCursor(const RECT* rect) {
  State& s = S();
  if (rect) s.CursorClip = std::make_unique<TRect>(*rect);
  else s.CursorClip.reset();
  return TRUE;
}
BOOL GetClipCursor(RECT* rect) {
  if (!rect) return FALSE;
  *rect = S().CursorClip ? *S().CursorClip : VirtualScreenRect();
  return TRUE;
}
// The point is ignored. The answer is whether the left button is held now.
BOOL DragDetect(HWND hwnd, POINT) { return IsWindow(hwnd) && (S().KeyState[VK_LBUTTON] & 0x80); }
void MessageBeep(UINT) {}

// ---------------------------------------------------------------------------------------------
// Caret
// ---------------------------------------------------------------------------------------------
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
  if (!Win(hwnd)) return FALSE;
  State& s = S();
  // Replaces any existing caret, even one owned by another window.
  if (s.Caret.Owner) DestroyCaret();
  s.Caret = CaretState{};
  s.Caret.Owner = hwnd;
  // Sizes below 1 become 1. A valid bitmap's size replaces the given size.
  s.Caret.Width = width > 0 ? width : 1;
  s.Caret.Height = height > 0 ? height : 1;
  if (TBitmap32* b = BitmapTarget(bitmap)) {
    s.Caret.Width = b->Width();
    s.Caret.Height = b->Height();
  }
  // A new caret starts hidden, so one ShowCaret is needed before it appears.
  s.Caret.HideCount = 1;
  s.Caret.BlinkStart = Now();
  TouchDesktop();
  return TRUE;
}
BOOL DestroyCaret() {
  State& s = S();
  if (!s.Caret.Owner) return FALSE;
  s.Caret = CaretState{};
  TouchDesktop();
  return TRUE;
}
BOOL ShowCaret(HWND hwnd) {
  State& s = S();
  // A null hwnd matches any owner. Shows and hides nest through HideCount, which never drops below
  // zero.
  if (!s.Caret.Owner || (hwnd && hwnd != s.Caret.Owner)) return FALSE;
  if (s.Caret.HideCount > 0) s.Caret.HideCount--;
  // Restarting the blink makes the caret appear on at once, since phase 0 is the visible half in
  // CurrentCaret.
  s.Caret.BlinkStart = Now();
  TouchDesktop();
  return TRUE;
}
BOOL HideCaret(HWND hwnd) {
  State& s = S();
  if (!s.Caret.Owner || (hwnd && hwnd != s.Caret.Owner)) return FALSE;
  s.Caret.HideCount++;
  TouchDesktop();
  return TRUE;
}
BOOL SetCaretPos(int x, int y) {
  State& s = S();
  if (!s.Caret.Owner) return FALSE;
  // The position is in the owner's client coordinates. CurrentCaret adds the client origin.
  s.Caret.Pos = TPoint{x, y};
  s.Caret.BlinkStart = Now();
  TouchDesktop();
  return TRUE;
}
BOOL GetCaretPos(POINT* pt) {
  State& s = S();
  if (!pt || !s.Caret.Owner) return FALSE;
  *pt = s.Caret.Pos;
  return TRUE;
}

namespace kxwin {
CaretInfo CurrentCaret() {
  State& s = S();
  CaretInfo c;
  Window* w = WinRaw(s.Caret.Owner);
  if (!w) return c;
  c.Owner = s.Caret.Owner;
  TPoint o = ClientOriginScreen(*w);
  c.ScreenRect = Bounds(o.X + s.Caret.Pos.X, o.Y + s.Caret.Pos.Y, s.Caret.Width, s.Caret.Height);
  bool on = true;
  // Blinking splits elapsed time into periods of CaretBlinkTime and shows the caret in even ones.
  // With 500, an elapsed 1200 gives period 2 (on) and 700 gives period 1 (off). A blink time of 0
  // or all ones keeps the caret on.
  if (s.CaretBlinkTime > 0 && s.CaretBlinkTime != 0xFFFFFFFFu)
    on = ((Now() - s.Caret.BlinkStart) / s.CaretBlinkTime) % 2 == 0;
  c.Visible = s.Caret.HideCount == 0 && on && IsVisibleChain(*w);
  return c;
}
HCURSOR CurrentCursor() { return S().Cursor; }
}  // namespace kxwin

// ---------------------------------------------------------------------------------------------
// Clipboard and global memory
// ---------------------------------------------------------------------------------------------
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes) {
  // Sizes above 1 GiB are refused. Blocks are zero-filled, a zero-size request gets 1 byte, and
  // flags are ignored.
  if (bytes > (std::size_t(1) << 30)) return nullptr;
  std::uintptr_t h = NewHandle();
  S().GlobalMem[h] = std::vector<std::uint8_t>(std::max<std::size_t>(bytes, 1), 0);
  (void)flags;
  return HandleOf<HGLOBAL>(h);
}
void* GlobalLock(HGLOBAL mem) {
  auto& m = S().GlobalMem;
  auto it = m.find(Key(mem));
  // Returns the start of the block's storage. Locks are not counted.
  return it == m.end() ? nullptr : it->second.data();
}
BOOL GlobalUnlock(HGLOBAL mem) { return S().GlobalMem.count(Key(mem)) ? TRUE : FALSE; }
std::size_t GlobalSize(HGLOBAL mem) {
  auto& m = S().GlobalMem;
  auto it = m.find(Key(mem));
  return it == m.end() ? 0 : it->second.size();
}
HGLOBAL GlobalFree(HGLOBAL mem) {
  State& s = S();
  for (auto& [f, h] : s.ClipboardHandles)
    if (h == mem) return mem;  // owned by the clipboard
  // Blocks handed out by GetClipboardData stay with the clipboard and return the handle (failure).
  // Otherwise null means freed and the handle means it was unknown.
  return s.GlobalMem.erase(Key(mem)) ? nullptr : mem;
}

namespace {
// The three text formats are treated as one entry, stored under CF_UNICODETEXT.
bool IsTextFormat(UINT f) { return f == CF_TEXT || f == CF_UNICODETEXT || f == CF_OEMTEXT; }
void DropClipboardHandles() {
  State& s = S();
  // Frees the blocks handed out by GetClipboardData, so those handles stop naming memory.
  for (auto& [f, h] : s.ClipboardHandles) s.GlobalMem.erase(Key(h));
  s.ClipboardHandles.clear();
}
}  // namespace

BOOL OpenClipboard(HWND owner) {
  State& s = S();
  // Only one open at a time, whoever the owner is.
  if (s.ClipboardOpen) return FALSE;
  s.ClipboardOpen = true;
  s.ClipboardOwner = owner;
  return TRUE;
}
BOOL CloseClipboard() {
  State& s = S();
  if (!s.ClipboardOpen) return FALSE;
  s.ClipboardOpen = false;
  return TRUE;
}
BOOL EmptyClipboard() {
  State& s = S();
  // Requires the clipboard to be open, and invalidates handles from earlier GetClipboardData
  // calls.
  if (!s.ClipboardOpen) return FALSE;
  DropClipboardHandles();
  s.Clipboard.clear();
  return TRUE;
}
BOOL IsClipboardFormatAvailable(UINT format) {
  State& s = S();
  // Works without opening the clipboard. Any text format answers for all three.
  if (IsTextFormat(format))
    return s.Clipboard.count(CF_TEXT) || s.Clipboard.count(CF_UNICODETEXT) || s.Clipboard.count(CF_OEMTEXT);
  return s.Clipboard.count(format) ? TRUE : FALSE;
}
HANDLE SetClipboardData(UINT format, HANDLE data) {
  State& s = S();
  if (!s.ClipboardOpen) return nullptr;
  auto it = s.GlobalMem.find(Key(data));
  // Only blocks from GlobalAlloc are accepted. Any other handle gives null.
  if (it == s.GlobalMem.end()) return nullptr;
  std::vector<std::uint8_t> bytes = it->second;
  // The bytes are copied and the block erased, so the caller's handle no longer names memory
  // afterwards.
  s.GlobalMem.erase(it);  // the clipboard takes the memory over
  if (IsTextFormat(format)) {
    auto z = std::find(bytes.begin(), bytes.end(), 0);
    // Text is cut at the first zero byte. For example, a 4-byte block "hi\0\0" is stored as "hi".
    bytes.erase(z, bytes.end());
    s.Clipboard.erase(CF_TEXT);
    s.Clipboard.erase(CF_UNICODETEXT);
    s.Clipboard.erase(CF_OEMTEXT);
    auto hh = s.ClipboardHandles.find(CF_TEXT);
    // Blocks handed out earlier for text are freed, so a reader cannot keep old text through a
    // stale handle.
    if (hh != s.ClipboardHandles.end()) { s.GlobalMem.erase(Key(hh->second)); s.ClipboardHandles.erase(hh); }
    hh = s.ClipboardHandles.find(CF_UNICODETEXT);
    if (hh != s.ClipboardHandles.end()) { s.GlobalMem.erase(Key(hh->second)); s.ClipboardHandles.erase(hh); }
    s.Clipboard[CF_UNICODETEXT] = bytes;
    // The stored bytes are passed to the change callback as a std::string.
    if (s.ClipboardChanged) s.ClipboardChanged(std::string(bytes.begin(), bytes.end()));
  } else {
    s.Clipboard[format] = bytes;
  }
  return data;
}
HANDLE GetClipboardData(UINT format) {
  State& s = S();
  if (!s.ClipboardOpen) return nullptr;
  // Any text format reads the single CF_UNICODETEXT entry.
  UINT key = IsTextFormat(format) ? CF_UNICODETEXT : format;
  auto it = s.Clipboard.find(key);
  if (it == s.Clipboard.end()) return nullptr;
  auto hh = s.ClipboardHandles.find(key);
  // One block per format is made on first request and reused by later calls until the data is
  // replaced or emptied.
  if (hh != s.ClipboardHandles.end()) return hh->second;
  std::vector<std::uint8_t> bytes = it->second;
  // A terminating zero is appended to text, which GetClipboardText relies on.
  if (IsTextFormat(format)) bytes.push_back(0);
  std::uintptr_t h = NewHandle();
  s.GlobalMem[h] = bytes;
  s.ClipboardHandles[key] = HandleOf<HGLOBAL>(h);
  return HandleOf<HANDLE>(h);
}
UINT RegisterClipboardFormat(LPCSTR name) {
  if (!name || !*name) return 0;
  State& s = S();
  // Names compare without regard to case, so the same name in any case gets the same id. Each new
  // name takes the next number.
  std::string k = Upper(name);
  auto it = s.ClipboardFormats.find(k);
  if (it != s.ClipboardFormats.end()) return it->second;
  return s.ClipboardFormats[k] = s.NextClipboardFormat++;
}
bool SetClipboardText(const std::string& utf8) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  // The extra zero byte ends the text. An embedded zero in utf8 still truncates it in
  // SetClipboardData. This fails if the clipboard is already open.
  HGLOBAL m = GlobalAlloc(GMEM_MOVEABLE, utf8.size() + 1);
  std::memcpy(GlobalLock(m), utf8.data(), utf8.size());
  bool ok = SetClipboardData(CF_UNICODETEXT, m) != nullptr;
  CloseClipboard();
  return ok;
}
std::string GetClipboardText() {
  if (!OpenClipboard(nullptr)) return {};
  std::string r;
  // Reads up to the zero byte appended by GetClipboardData.
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) r = static_cast<const char*>(GlobalLock(h));
  CloseClipboard();
  return r;
}

// ---------------------------------------------------------------------------------------------
// Input method
// ---------------------------------------------------------------------------------------------
HIMC ImmGetContext(HWND hwnd) {
  if (!Win(hwnd)) return nullptr;
  State& s = S();
  // Each window gets one context, made on first request with a zeroed composition form.
  auto it = s.ImcOfWindow.find(Key(hwnd));
  if (it != s.ImcOfWindow.end()) return HandleOf<HIMC>(it->second);
  std::uintptr_t h = NewHandle();
  s.ImcOfWindow[Key(hwnd)] = h;
  s.ImcComposition[h] = COMPOSITIONFORM{};
  return HandleOf<HIMC>(h);
}
// Checks only that the window exists and imc is non-null. Nothing is released.
BOOL ImmReleaseContext(HWND hwnd, HIMC imc) { return IsWindow(hwnd) && imc ? TRUE : FALSE; }
BOOL ImmSetCompositionWindow(HIMC imc, const COMPOSITIONFORM* form) {
  auto& m = S().ImcComposition;
  auto it = m.find(Key(imc));
  if (it == m.end() || !form) return FALSE;
  it->second = *form;
  return TRUE;
}
BOOL ImmGetCompositionWindow(HIMC imc, COMPOSITIONFORM* form) {
  auto& m = S().ImcComposition;
  auto it = m.find(Key(imc));
  if (it == m.end() || !form) return FALSE;
  *form = it->second;
  return TRUE;
}
// Only checks that the context and form exist. Nothing is stored.
BOOL ImmSetCandidateWindow(HIMC imc, const CANDIDATEFORM* form) { return S().ImcComposition.count(Key(imc)) && form; }
BOOL ImmSetCompositionFont(HIMC imc, const void* lf) { return S().ImcComposition.count(Key(imc)) && lf; }
HIMC ImmAssociateContext(HWND hwnd, HIMC imc) {
  if (!Win(hwnd)) return nullptr;
  State& s = S();
  HIMC old = nullptr;
  auto it = s.ImcOfWindow.find(Key(hwnd));
  if (it != s.ImcOfWindow.end()) old = HandleOf<HIMC>(it->second);
  // A null imc removes the link, so the next ImmGetContext makes a new context. The previous one
  // is returned.
  if (imc) s.ImcOfWindow[Key(hwnd)] = Key(imc);
  else s.ImcOfWindow.erase(Key(hwnd));
  return old;
}
BOOL ImmGetOpenStatus(HIMC) { return FALSE; }
BOOL ImmSetOpenStatus(HIMC imc, BOOL) { return S().ImcComposition.count(Key(imc)) ? TRUE : FALSE; }
HKL GetKeyboardLayout(DWORD) { return reinterpret_cast<HKL>(std::uintptr_t(0x04090409)); }

namespace kxwin::detail {
bool AltPressedAlone() { return gAltAlone; }

std::uint64_t HoverDueTime() {
  State& s = S();
  // The maximum value means no pending hover, which orders after any real deadline.
  if (!s.HoverTrack || !Win(s.HoverTrack)) return std::numeric_limits<std::uint64_t>::max();
  return s.HoverDue;
}

// Posts the hover notice once it is due. A request whose window has gone is simply dropped.
void CheckHover() {
  State& s = S();
  if (!s.HoverTrack) return;
  if (!Win(s.HoverTrack)) {
    s.HoverTrack = nullptr;
    return;
  }
  if (Now() < s.HoverDue) return;
  HWND h = s.HoverTrack;
  s.HoverTrack = nullptr;  // one notice per request
  if (s.HoverTrackNC) {
    // The non-client form carries the hit code recorded by UpdateTracking and screen coordinates.
    PostMessage(h, WM_NCMOUSEHOVER, WPARAM(s.HoverHit), MAKELPARAM(s.CursorPos.X, s.CursorPos.Y));
  } else {
    POINT p = s.CursorPos;
    // The client form converts to client coordinates and adds key flags, without the X buttons.
    ScreenToClient(h, &p);
    WPARAM keys = 0;
    if (s.KeyState[VK_LBUTTON] & 0x80) keys |= MK_LBUTTON;
    if (s.KeyState[VK_RBUTTON] & 0x80) keys |= MK_RBUTTON;
    if (s.KeyState[VK_MBUTTON] & 0x80) keys |= MK_MBUTTON;
    if (s.KeyState[VK_SHIFT] & 0x80) keys |= MK_SHIFT;
    if (s.KeyState[VK_CONTROL] & 0x80) keys |= MK_CONTROL;
    PostMessage(h, WM_MOUSEHOVER, keys, MAKELPARAM(p.X, p.Y));
  }
}
}  // namespace kxwin::detail
