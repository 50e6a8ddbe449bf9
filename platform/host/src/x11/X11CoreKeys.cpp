// Key events to virtual keys and text through xkbcommon.
#include "X11CoreKeys.h"

// xcb's XKB header names a field "explicit", a C++ keyword
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include "win/Windows.h"

namespace kxhost::x11 {

TX11CoreKeys::TX11CoreKeys(xcb_connection_t* connection, xcb_screen_t*) : FConnection(connection) {
  std::uint16_t major = 0, minor = 0;
  std::uint8_t eventBase = 0, errorBase = 0;
  // Without the XKB extension, a context or a core keyboard the object keeps no state: Ok() is
  // false and HandleEvent swallows key events without reporting anything.
  if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, &major, &minor, &eventBase, &errorBase))
    return;
  FXkbEventBase = eventBase;
  FContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (!FContext) return;
  FDevice = xkb_x11_get_core_keyboard_device_id(connection);
  if (FDevice < 0) return;
  // A failed load leaves FState null; the events selected below still arrive, and a later map or
  // new-keyboard notice retries the load.
  LoadKeymap();
  // keymap and state changes made by other clients (layout switches, latched modifiers)
  const std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                               XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
  xcb_xkb_select_events(connection, std::uint16_t(FDevice), events, 0, events, 0xFF, 0xFF, nullptr);
}

TX11CoreKeys::~TX11CoreKeys() {
  if (FState) xkb_state_unref(FState);
  if (FKeymap) xkb_keymap_unref(FKeymap);
  if (FContext) xkb_context_unref(FContext);
}

// Builds the new keymap and state first and swaps them in only when both succeed, so a failure
// keeps the previous pair working.
void TX11CoreKeys::LoadKeymap() {
  xkb_keymap* keymap = xkb_x11_keymap_new_from_device(FContext, FConnection, FDevice, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (!keymap) return;
  xkb_state* state = xkb_x11_state_new_from_device(keymap, FConnection, FDevice);
  if (!state) {
    xkb_keymap_unref(keymap);
    return;
  }
  if (FState) xkb_state_unref(FState);
  if (FKeymap) xkb_keymap_unref(FKeymap);
  FKeymap = keymap;
  FState = state;
}

// Letters fold to upper case, digits map to '0'..'9', F1..F24 and keypad digits by offset: e.g.
// XKB_KEY_c gives 'A' + 2 = 'C'. Anything else goes through the table, first match wins, 0 when
// absent.
int TX11CoreKeys::VkFromKeysym(std::uint32_t k) {
  if (k >= XKB_KEY_a && k <= XKB_KEY_z) return 'A' + int(k - XKB_KEY_a);
  if (k >= XKB_KEY_A && k <= XKB_KEY_Z) return 'A' + int(k - XKB_KEY_A);
  if (k >= XKB_KEY_0 && k <= XKB_KEY_9) return '0' + int(k - XKB_KEY_0);
  if (k >= XKB_KEY_F1 && k <= XKB_KEY_F24) return VK_F1 + int(k - XKB_KEY_F1);
  if (k >= XKB_KEY_KP_0 && k <= XKB_KEY_KP_9) return VK_NUMPAD0 + int(k - XKB_KEY_KP_0);
  struct Pair {
    std::uint32_t Sym;
    int Vk;
  };
  static const Pair table[] = {
      {XKB_KEY_Return, VK_RETURN},       {XKB_KEY_KP_Enter, VK_RETURN},    {XKB_KEY_Escape, VK_ESCAPE},
      {XKB_KEY_BackSpace, VK_BACK},      {XKB_KEY_Tab, VK_TAB},            {XKB_KEY_ISO_Left_Tab, VK_TAB},
      {XKB_KEY_space, VK_SPACE},         {XKB_KEY_Left, VK_LEFT},          {XKB_KEY_Right, VK_RIGHT},
      {XKB_KEY_Up, VK_UP},               {XKB_KEY_Down, VK_DOWN},          {XKB_KEY_Home, VK_HOME},
      {XKB_KEY_End, VK_END},             {XKB_KEY_Prior, VK_PRIOR},        {XKB_KEY_Next, VK_NEXT},
      {XKB_KEY_Insert, VK_INSERT},       {XKB_KEY_Delete, VK_DELETE},      {XKB_KEY_KP_Left, VK_LEFT},
      {XKB_KEY_KP_Right, VK_RIGHT},      {XKB_KEY_KP_Up, VK_UP},           {XKB_KEY_KP_Down, VK_DOWN},
      {XKB_KEY_KP_Home, VK_HOME},        {XKB_KEY_KP_End, VK_END},         {XKB_KEY_KP_Prior, VK_PRIOR},
      {XKB_KEY_KP_Next, VK_NEXT},        {XKB_KEY_KP_Insert, VK_INSERT},   {XKB_KEY_KP_Delete, VK_DELETE},
      {XKB_KEY_Shift_L, VK_SHIFT},       {XKB_KEY_Shift_R, VK_SHIFT},      {XKB_KEY_Control_L, VK_CONTROL},
      {XKB_KEY_Control_R, VK_CONTROL},   {XKB_KEY_Alt_L, VK_MENU},         {XKB_KEY_Alt_R, VK_MENU},
      {XKB_KEY_ISO_Level3_Shift, VK_MENU}, {XKB_KEY_Caps_Lock, VK_CAPITAL}, {XKB_KEY_minus, VK_OEM_MINUS},
      {XKB_KEY_underscore, VK_OEM_MINUS}, {XKB_KEY_equal, VK_OEM_PLUS},    {XKB_KEY_plus, VK_OEM_PLUS},
      {XKB_KEY_comma, VK_OEM_COMMA},     {XKB_KEY_less, VK_OEM_COMMA},     {XKB_KEY_period, VK_OEM_PERIOD},
      {XKB_KEY_greater, VK_OEM_PERIOD},  {XKB_KEY_slash, VK_OEM_2},        {XKB_KEY_question, VK_OEM_2},
      {XKB_KEY_semicolon, VK_OEM_1},     {XKB_KEY_colon, VK_OEM_1},        {XKB_KEY_apostrophe, VK_OEM_7},
      {XKB_KEY_quotedbl, VK_OEM_7},      {XKB_KEY_bracketleft, VK_OEM_4},  {XKB_KEY_braceleft, VK_OEM_4},
      {XKB_KEY_bracketright, VK_OEM_6},  {XKB_KEY_braceright, VK_OEM_6},   {XKB_KEY_backslash, VK_OEM_5},
      {XKB_KEY_bar, VK_OEM_5},           {XKB_KEY_grave, VK_OEM_3},        {XKB_KEY_asciitilde, VK_OEM_3},
      {XKB_KEY_Menu, VK_APPS},
  };
  for (const Pair& p : table)
    if (p.Sym == k) return p.Vk;
  return 0;
}

bool TX11CoreKeys::HandleEvent(const xcb_generic_event_t* event) {
  const std::uint8_t type = event->response_type & 0x7F;
  // A base of 0 means no XKB; the test keeps code 0, which X uses for errors, from being taken for
  // an XKB event.
  if (FXkbEventBase && type == FXkbEventBase) {
    // every XKB event shares the header carrying its own kind
    const auto* any = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
    if (any->xkbType == XCB_XKB_STATE_NOTIFY) {
      if (FState)
        xkb_state_update_mask(FState, any->baseMods, any->latchedMods, any->lockedMods, any->baseGroup,
                              any->latchedGroup, any->lockedGroup);
    } else {
      // Any other selected XKB kind (new keyboard, map change) rebuilds keymap and state from the
      // server.
      LoadKeymap();
    }
    return true;
  }
  if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
  // Without a state, key events are still consumed so no later handler sees them, but nothing is
  // reported.
  if (!FState) return true;
  const auto* e = reinterpret_cast<const xcb_key_press_event_t*>(event);
  const bool down = type == XCB_KEY_PRESS;
  const xkb_keycode_t code = e->detail;
  const xkb_keysym_t sym = xkb_state_key_get_one_sym(FState, code);
  // the key's own virtual key does not depend on shift (shift+1 is still VK '1')
  xkb_keysym_t base = sym;
  // Level 0 of layout 0 gives the unshifted symbol: e.g. on a US layout shift+1 has sym exclam but
  // base 1, so vk is '1'. Only when base has no virtual key is the shifted symbol tried. Layout 0
  // is used even while another group is active.
  if (const xkb_keysym_t* syms = nullptr; xkb_keymap_key_get_syms_by_level(FKeymap, code, 0, 0, &syms) > 0)
    base = syms[0];
  int vk = VkFromKeysym(base);
  if (!vk) vk = VkFromKeysym(sym);
  std::string text;
  // With Ctrl or Alt held no text is produced, so OnKey gets generateChar true and the window
  // system makes its control or system character from the key.
  const bool ctrlOrAlt = xkb_state_mod_name_is_active(FState, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0 ||
                         xkb_state_mod_name_is_active(FState, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0;
  if (down && !ctrlOrAlt) {
    char buf[64] = {};
    // n is the byte count of the key's text in the current state, without the terminator.
    int n = xkb_state_key_get_utf8(FState, code, buf, sizeof buf);
    // control characters (Enter, Tab, Backspace, Escape) come from the key itself
    if (n > 0 && static_cast<unsigned char>(buf[0]) >= 0x20 && buf[0] != 0x7F) text.assign(buf, std::size_t(n));
  }
  // generateChar is true exactly when no text goes to OnText, so a press yields its character
  // through one path, never both.
  if (vk && OnKey) OnKey(vk, down, text.empty());
  // Text is reported after the key, so listeners see the key-down before its characters.
  if (!text.empty() && OnText) OnText(text);
  return true;
}

}  // namespace kxhost::x11
