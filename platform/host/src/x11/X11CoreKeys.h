// The host's own keyboard path: key events through xkbcommon (the server's keymap, its layouts
// and modifiers) to virtual keys and typed text. Used when no fuller keyboard module is present.
#pragma once

#include <xcb/xcb.h>

#include <functional>
#include <string>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace kxhost::x11 {

class TX11CoreKeys {
 public:
  TX11CoreKeys(xcb_connection_t* connection, xcb_screen_t* screen);
  ~TX11CoreKeys();
  TX11CoreKeys(const TX11CoreKeys&) = delete;
  TX11CoreKeys& operator=(const TX11CoreKeys&) = delete;
  bool Ok() const { return FState != nullptr; }
  // Key presses and releases (and keymap changes); true when consumed.
  bool HandleEvent(const xcb_generic_event_t* event);
  // vk, down, and whether the window system should make WM_CHAR itself (false when the key's text
  // is reported through OnText).
  std::function<void(int vk, bool down, bool generateChar)> OnKey;
  std::function<void(const std::string& utf8)> OnText;
  // The virtual key of an X keysym (0 for none).
  static int VkFromKeysym(std::uint32_t keysym);

 private:
  void LoadKeymap();
  xcb_connection_t* FConnection;
  xkb_context* FContext = nullptr;
  xkb_keymap* FKeymap = nullptr;
  xkb_state* FState = nullptr;
  std::int32_t FDevice = -1;
  std::uint8_t FXkbEventBase = 0;
};

}  // namespace kxhost::x11
