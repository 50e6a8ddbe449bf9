// The keyboard of an X server through XKB: the core keyboard's keymap and state (following layout
// and group changes while running), key events turned into the window system's virtual keys, scan
// codes and repeat flags, and the typed text (modifiers, dead keys and compose sequences applied).
#pragma once

#include <xcb/xcb.h>

#include <bitset>
#include <cstdint>
#include <functional>
#include <string>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct xkb_compose_table;
struct xkb_compose_state;

namespace kxhost {

class X11Keyboard {
 public:
  X11Keyboard(xcb_connection_t* connection, xcb_screen_t* screen);
  ~X11Keyboard();
  X11Keyboard(const X11Keyboard&) = delete;
  X11Keyboard& operator=(const X11Keyboard&) = delete;

  // False when the server has no usable XKB (no keys are reported then).
  bool Ok() const { return FState != nullptr; }

  // Key presses and releases, and the XKB notices about keymap and state changes. True when the
  // event was consumed.
  bool HandleEvent(const xcb_generic_event_t* event);

  // A key went down or up: the virtual key (VK_*; generic VK_SHIFT/VK_CONTROL/VK_MENU for both
  // sides), whether it is an auto-repeat, and the set-1 scan code (0xE0xx for extended keys).
  std::function<void(int vk, bool down, bool repeat, int scancode)> OnKey;
  // The text a key press typed (after OnKey): printable characters, plus the control characters
  // the desktop reports as characters (Return, Tab, Backspace, Escape, Ctrl+letter). Keys held with
  // Alt type nothing (they are commands), nor does a key that only advances a dead key or compose
  // sequence.
  std::function<void(const std::string& utf8)> OnText;

  // GetKeyState-like: 0x8000 while down (by the keys seen), 0x0001 while Caps, Num or Scroll Lock
  // is locked (for those keys). Shift, Control and Alt follow the server's modifier state.
  std::int16_t KeyState(int vk) const;

  // Translation without side effects (the state of the last XKB notice, with the event's modifier
  // and group bits applied), for tables and for the input method's fallbacks.
  int VirtualKey(xcb_keycode_t keycode) const;
  std::string Text(xcb_keycode_t keycode, std::uint16_t state) const;
  static int ScanCode(xcb_keycode_t keycode);

  // Reloads the keymap from the server (done by itself on the XKB notices).
  bool ReloadKeymap();
  // Dead keys and compose sequences work (the locale has a compose table).
  bool HasCompose() const { return FCompose != nullptr; }
  // The name of the active layout ("English (US)"), empty when unknown.
  std::string LayoutName() const;

 private:
  void HandleKey(const xcb_key_press_event_t* e, bool down);
  int VirtualKeyIn(xkb_state* st, xcb_keycode_t keycode) const;
  std::string TypedText(xcb_keycode_t keycode, std::uint16_t state, bool* composing);
  xkb_state* LookupState(std::uint16_t coreState) const;

  xcb_connection_t* FConnection;
  xkb_context* FContext = nullptr;
  xkb_keymap* FKeymap = nullptr;
  xkb_state* FState = nullptr;         // follows the server (StateNotify)
  xkb_state* FLookup = nullptr;        // scratch: the state a single event carried
  xkb_compose_table* FComposeTable = nullptr;
  xkb_compose_state* FCompose = nullptr;
  std::int32_t FDevice = -1;
  std::uint8_t FXkbEvent = 0;          // first event code of the extension
  std::bitset<256> FDown;              // keycodes down
};

}  // namespace kxhost
