/*
 * Turns X11 key events into virtual-key codes, scan codes and typed text using xkbcommon. The
 * constructor sets up XKB, asks for detectable auto-repeat, subscribes to keyboard, map and state
 * notices and loads the locale's compose table and the keymap. HandleEvent keeps FState in step
 * with the server's notices, reloading the keymap when it changes, and passes key events to
 * HandleKey, which reports OnKey and then OnText. Per-event lookups use FLookup, a second state
 * set from the event's own modifier bits, while FDown records held keycodes for repeat detection
 * and KeyState.
 */
#include "X11Keyboard.h"

#define explicit explicit_  // xkb.h names a struct member "explicit"
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <clocale>
#include <cstdlib>

#include "X11Common.h"
#include "win/Windows.h"

namespace kxhost {
namespace {

// The XKB events share one event code; the kind is in the second byte.
union XkbEvent {
  // The shared header, read first to check the device and choose the member by xkbType.
  struct {
    std::uint8_t response_type;
    std::uint8_t xkbType;
    std::uint16_t sequence;
    xcb_timestamp_t time;
    std::uint8_t deviceID;
  } any;
  xcb_xkb_new_keyboard_notify_event_t newKeyboard;
  xcb_xkb_map_notify_event_t map;
  xcb_xkb_state_notify_event_t state;
};

// Keys named the same on every layout.
int VkFromKeysym(xkb_keysym_t s) {
  // Both keysym ranges and both virtual-key ranges run consecutively, so an offset maps them: F5
  // gives VK_F1 + 4.
  if (s >= XKB_KEY_F1 && s <= XKB_KEY_F24) return VK_F1 + int(s - XKB_KEY_F1);
  if (s >= XKB_KEY_KP_0 && s <= XKB_KEY_KP_9) return VK_NUMPAD0 + int(s - XKB_KEY_KP_0);
  // Zero means the key is not layout-independent and the caller falls back.
  switch (s) {
    case XKB_KEY_BackSpace: return VK_BACK;
    case XKB_KEY_Tab: case XKB_KEY_ISO_Left_Tab: return VK_TAB;
    case XKB_KEY_Clear: case XKB_KEY_KP_Begin: return VK_CLEAR;
    case XKB_KEY_Return: case XKB_KEY_KP_Enter: return VK_RETURN;
    case XKB_KEY_Shift_L: case XKB_KEY_Shift_R: return VK_SHIFT;
    case XKB_KEY_Control_L: case XKB_KEY_Control_R: return VK_CONTROL;
    // Alt, Meta and the third-level shift all report VK_MENU.
    case XKB_KEY_Alt_L: case XKB_KEY_Alt_R: case XKB_KEY_Meta_L: case XKB_KEY_Meta_R:
    case XKB_KEY_ISO_Level3_Shift: return VK_MENU;
    case XKB_KEY_Pause: case XKB_KEY_Break: return VK_PAUSE;
    case XKB_KEY_Caps_Lock: return VK_CAPITAL;
    case XKB_KEY_Escape: return VK_ESCAPE;
    case XKB_KEY_space: case XKB_KEY_KP_Space: return VK_SPACE;
    case XKB_KEY_Prior: case XKB_KEY_KP_Prior: return VK_PRIOR;
    case XKB_KEY_Next: case XKB_KEY_KP_Next: return VK_NEXT;
    case XKB_KEY_End: case XKB_KEY_KP_End: return VK_END;
    case XKB_KEY_Home: case XKB_KEY_KP_Home: return VK_HOME;
    case XKB_KEY_Left: case XKB_KEY_KP_Left: return VK_LEFT;
    case XKB_KEY_Up: case XKB_KEY_KP_Up: return VK_UP;
    case XKB_KEY_Right: case XKB_KEY_KP_Right: return VK_RIGHT;
    case XKB_KEY_Down: case XKB_KEY_KP_Down: return VK_DOWN;
    case XKB_KEY_Select: return VK_SELECT;
    case XKB_KEY_Print: case XKB_KEY_Sys_Req: return VK_SNAPSHOT;
    case XKB_KEY_Insert: case XKB_KEY_KP_Insert: return VK_INSERT;
    case XKB_KEY_Delete: case XKB_KEY_KP_Delete: return VK_DELETE;
    case XKB_KEY_Help: return VK_HELP;
    case XKB_KEY_Super_L: return VK_LWIN;
    case XKB_KEY_Super_R: return VK_RWIN;
    case XKB_KEY_Menu: return VK_APPS;
    case XKB_KEY_KP_Multiply: return VK_MULTIPLY;
    case XKB_KEY_KP_Add: return VK_ADD;
    case XKB_KEY_KP_Separator: return VK_SEPARATOR;
    case XKB_KEY_KP_Subtract: return VK_SUBTRACT;
    case XKB_KEY_KP_Decimal: return VK_DECIMAL;
    case XKB_KEY_KP_Divide: return VK_DIVIDE;
    case XKB_KEY_Num_Lock: return VK_NUMLOCK;
    case XKB_KEY_Scroll_Lock: return VK_SCROLL;
    default: return 0;
  }
}

// Letters and digits by what the key types on its first level (so the German Z key is VK_Z);
// punctuation and keys of non-Latin layouts by position, as the US layout has them.
int VkByPosition(int evdev) {
  static const char kRow1[] = "1234567890";  // evdev 2..11
  static const char kRow2[] = "QWERTYUIOP";  // 16..25
  static const char kRow3[] = "ASDFGHJKL";   // 30..38
  static const char kRow4[] = "ZXCVBNM";     // 44..50
  // Rows give ASCII uppercase letters and digits, which equal their virtual-key codes: evdev 17
  // gives kRow2[1], 'W'.
  if (evdev >= 2 && evdev <= 11) return kRow1[evdev - 2];
  if (evdev >= 16 && evdev <= 25) return kRow2[evdev - 16];
  if (evdev >= 30 && evdev <= 38) return kRow3[evdev - 30];
  if (evdev >= 44 && evdev <= 50) return kRow4[evdev - 44];
  switch (evdev) {
    case 12: return VK_OEM_MINUS;
    case 13: return VK_OEM_PLUS;
    case 26: return VK_OEM_4;
    case 27: return VK_OEM_6;
    case 39: return VK_OEM_1;
    case 40: return VK_OEM_7;
    case 41: return VK_OEM_3;
    case 43: return VK_OEM_5;
    case 51: return VK_OEM_COMMA;
    case 52: return VK_OEM_PERIOD;
    case 53: return VK_OEM_2;
    case 86: return 0xE2;  // VK_OEM_102, the extra key left of Z on ISO keyboards
    default: return 0;
  }
}

// The first non-empty of LC_ALL, LC_CTYPE and LANG, in the order POSIX gives them precedence; "C"
// when none is set.
std::string LocaleForCompose() {
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return v;
  }
  return "C";
}

}  // namespace

X11Keyboard::X11Keyboard(xcb_connection_t* connection, xcb_screen_t*) : FConnection(connection) {
  std::uint16_t major = 0, minor = 0;
  std::uint8_t baseEvent = 0, baseError = 0;
  if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, &major, &minor, &baseEvent, &baseError))
    return;
  // Zero means XKB was not set up, and HandleEvent then never matches XKB events.
  FXkbEvent = baseEvent;
  FDevice = xkb_x11_get_core_keyboard_device_id(connection);
  if (FDevice < 0) return;
  FContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (!FContext) return;

  // Auto-repeat as repeated presses without releases in between.
  x11::XPtr<xcb_xkb_per_client_flags_reply_t>(xcb_xkb_per_client_flags_reply(
      connection,
      xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                               XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
      nullptr));

  const std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                               XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
  // Map notices cover all these parts; any of them triggers ReloadKeymap.
  const std::uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                                 XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                                 XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                                 XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
  // New-keyboard notices only for keycode changes, the one case HandleEvent reloads on.
  const std::uint16_t newKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
  const std::uint16_t stateParts = XCB_XKB_STATE_PART_MODIFIER_BASE | XCB_XKB_STATE_PART_MODIFIER_LATCH |
                                   XCB_XKB_STATE_PART_MODIFIER_LOCK | XCB_XKB_STATE_PART_GROUP_BASE |
                                   XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;
  xcb_xkb_select_events_details_t details{};
  details.affectNewKeyboard = newKeyboard;
  details.newKeyboardDetails = newKeyboard;
  details.affectState = stateParts;
  details.stateDetails = stateParts;
  // Affect and detail masks are equal, so every listed part is reported.
  xcb_xkb_select_events_aux(connection, std::uint16_t(FDevice), events, 0, 0, mapParts, mapParts, &details);

  // Dead keys and compose sequences from the locale's table (none when the locale has none).
  std::string locale = LocaleForCompose();
  // Without a table FCompose stays null and TypedText skips composing.
  FComposeTable = xkb_compose_table_new_from_locale(FContext, locale.c_str(), XKB_COMPOSE_COMPILE_NO_FLAGS);
  if (FComposeTable) FCompose = xkb_compose_state_new(FComposeTable, XKB_COMPOSE_STATE_NO_FLAGS);
  ReloadKeymap();
}

X11Keyboard::~X11Keyboard() {
  if (FCompose) xkb_compose_state_unref(FCompose);
  if (FComposeTable) xkb_compose_table_unref(FComposeTable);
  if (FLookup) xkb_state_unref(FLookup);
  if (FState) xkb_state_unref(FState);
  if (FKeymap) xkb_keymap_unref(FKeymap);
  // Compose state and table first, then states, keymap and context.
  if (FContext) xkb_context_unref(FContext);
}

// The new keymap and both states are built before the old ones are released, so a failure leaves
// the previous keymap in use.
bool X11Keyboard::ReloadKeymap() {
  if (!FContext || FDevice < 0) return false;
  xkb_keymap* km = xkb_x11_keymap_new_from_device(FContext, FConnection, FDevice, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (!km) return false;
  // Takes the server's current modifiers and group, while the lookup state starts empty and is set
  // per event.
  xkb_state* st = xkb_x11_state_new_from_device(km, FConnection, FDevice);
  xkb_state* lookup = xkb_state_new(km);
  if (!st || !lookup) {
    if (st) xkb_state_unref(st);
    if (lookup) xkb_state_unref(lookup);
    xkb_keymap_unref(km);
    return false;
  }
  if (FLookup) xkb_state_unref(FLookup);
  if (FState) xkb_state_unref(FState);
  if (FKeymap) xkb_keymap_unref(FKeymap);
  FKeymap = km;
  FState = st;
  FLookup = lookup;
  // A sequence in progress is dropped since it was built against the old keymap.
  if (FCompose) xkb_compose_state_reset(FCompose);
  return true;
}

// The name of the first layout active in the effective state; empty without a state, an active
// layout or a name.
std::string X11Keyboard::LayoutName() const {
  if (!FState) return {};
  xkb_layout_index_t n = xkb_keymap_num_layouts(FKeymap);
  for (xkb_layout_index_t i = 0; i < n; ++i)
    if (xkb_state_layout_index_is_active(FState, i, XKB_STATE_LAYOUT_EFFECTIVE) > 0) {
      const char* name = xkb_keymap_layout_get_name(FKeymap, i);
      return name ? name : "";
    }
  return {};
}

bool X11Keyboard::HandleEvent(const xcb_generic_event_t* event) {
  std::uint8_t type = x11::EventType(event);
  if (FXkbEvent && type == FXkbEvent) {
    auto* xe = reinterpret_cast<const XkbEvent*>(event);
    // XKB events for other devices are consumed but ignored.
    if (xe->any.deviceID != FDevice) return true;
    switch (xe->any.xkbType) {
      case XCB_XKB_NEW_KEYBOARD_NOTIFY:
        if (xe->newKeyboard.changed & XCB_XKB_NKN_DETAIL_KEYCODES) ReloadKeymap();
        break;
      case XCB_XKB_MAP_NOTIFY: ReloadKeymap(); break;
      case XCB_XKB_STATE_NOTIFY:
        // Mirrors the server's base, latched and locked modifiers and groups into FState, which
        // VirtualKey and KeyState read.
        if (FState)
          xkb_state_update_mask(FState, xe->state.baseMods, xe->state.latchedMods, xe->state.lockedMods,
                                xkb_layout_index_t(xe->state.baseGroup), xkb_layout_index_t(xe->state.latchedGroup),
                                xkb_layout_index_t(xe->state.lockedGroup));
        break;
      default: break;
    }
    return true;
  }
  if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
    if (!FState) return false;
    HandleKey(reinterpret_cast<const xcb_key_press_event_t*>(event), type == XCB_KEY_PRESS);
    return true;
  }
  if (type == XCB_MAPPING_NOTIFY) {
    // Core mapping changes come with XKB's own notices; nothing more to do.
    return false;
  }
  return false;
}

xkb_state* X11Keyboard::LookupState(std::uint16_t coreState) const {
  // The event's own modifiers and group (bits 13-14 for XKB-aware clients) decide what the key
  // means, not whatever state notice came last.
  xkb_layout_index_t group = (coreState >> 13) & 3;
  // The low byte counts as depressed core modifiers and the group as locked: state 0x2001 gives
  // Shift and group 1. FLookup is shared, so the returned state holds only until the next call.
  xkb_state_update_mask(FLookup, coreState & 0xFF, 0, 0, 0, 0, group);
  return FLookup;
}

int X11Keyboard::VirtualKeyIn(xkb_state* st, xcb_keycode_t keycode) const {
  // The keysym without modifiers in the active group names the key.
  xkb_layout_index_t group = xkb_state_key_get_layout(st, keycode);
  const xkb_keysym_t* syms = nullptr;
  // Level 0 of the key in its current group; an invalid group yields no symbol and the fallback
  // below.
  int n = group == XKB_LAYOUT_INVALID ? 0 : xkb_keymap_key_get_syms_by_level(FKeymap, keycode, group, 0, &syms);
  xkb_keysym_t sym = n > 0 ? syms[0] : XKB_KEY_NoSymbol;
  if (sym == XKB_KEY_NoSymbol) sym = xkb_state_key_get_one_sym(st, keycode);
  if (int vk = VkFromKeysym(sym)) return vk;
  // Evdev codes are X keycodes minus 8.
  int evdev = int(keycode) - 8;
  // The keypad keys with Num Lock off name navigation keys; with it on, digits (handled above).
  if (sym >= 'a' && sym <= 'z') return int('A' + (sym - 'a'));
  if (sym >= 'A' && sym <= 'Z') return int(sym);
  // Digits count only on the top row; a top-row key whose first level types punctuation gets its
  // digit from VkByPosition.
  if (sym >= '0' && sym <= '9' && evdev >= 2 && evdev <= 11) return int(sym);
  return VkByPosition(evdev);
}

int X11Keyboard::VirtualKey(xcb_keycode_t keycode) const {
  if (!FState) return 0;
  // Uses the server-tracked state, not an event's modifiers.
  return VirtualKeyIn(FState, keycode);
}

int X11Keyboard::ScanCode(xcb_keycode_t keycode) {
  // Codes up to 88 pass through: X keycode 36 is evdev 28, returned as 0x1C.
  int evdev = int(keycode) - 8;
  switch (evdev) {
    case 96: return 0xE01C;   // keypad Enter
    case 97: return 0xE01D;   // right Ctrl
    case 98: return 0xE035;   // keypad /
    case 99: return 0xE037;   // Print
    case 100: return 0xE038;  // right Alt
    case 102: return 0xE047;  // Home
    case 103: return 0xE048;  // Up
    case 104: return 0xE049;  // Page Up
    case 105: return 0xE04B;  // Left
    case 106: return 0xE04D;  // Right
    case 107: return 0xE04F;  // End
    case 108: return 0xE050;  // Down
    case 109: return 0xE051;  // Page Down
    case 110: return 0xE052;  // Insert
    case 111: return 0xE053;  // Delete
    case 119: return 0x0045;  // Pause
    case 125: return 0xE05B;  // left Super
    case 126: return 0xE05C;  // right Super
    case 127: return 0xE05D;  // Menu
    default: return evdev > 0 && evdev <= 88 ? evdev : 0;  // the first 88 are set 1 as they are
  }
}

std::string X11Keyboard::Text(xcb_keycode_t keycode, std::uint16_t state) const {
  if (!FState) return {};
  xkb_state* st = LookupState(state);
  char buf[64];
  int n = xkb_state_key_get_utf8(st, keycode, buf, sizeof buf);
  // A result that fills the buffer may be cut short, so it is dropped along with empty ones.
  if (n <= 0 || n >= int(sizeof buf)) return {};
  return std::string(buf, std::size_t(n));
}

std::string X11Keyboard::TypedText(xcb_keycode_t keycode, std::uint16_t state, bool* composing) {
  *composing = false;
  xkb_state* st = LookupState(state);
  xkb_keysym_t sym = xkb_state_key_get_one_sym(st, keycode);
  // Every keysym is fed to the compose state; composing set to true tells the caller the result
  // belongs to a sequence.
  if (FCompose && sym != XKB_KEY_NoSymbol) {
    xkb_compose_state_feed(FCompose, sym);
    switch (xkb_compose_state_get_status(FCompose)) {
      // Midway through a sequence, such as after a dead key, nothing is typed yet.
      case XKB_COMPOSE_COMPOSING:
        *composing = true;
        return {};
      case XKB_COMPOSE_COMPOSED: {
        char buf[64];
        int n = xkb_compose_state_get_utf8(FCompose, buf, sizeof buf);
        xkb_compose_state_reset(FCompose);
        *composing = true;  // the text is the sequence's, not this key's
        return n > 0 && n < int(sizeof buf) ? std::string(buf, std::size_t(n)) : std::string();
      }
      case XKB_COMPOSE_CANCELLED:
        // A sequence that does not exist types nothing, and the state restarts.
        xkb_compose_state_reset(FCompose);
        *composing = true;
        return {};
      case XKB_COMPOSE_NOTHING: break;
    }
  }
  // No sequence involved: the key's own text with the event's modifiers.
  return Text(keycode, state);
}

void X11Keyboard::HandleKey(const xcb_key_press_event_t* e, bool down) {
  xcb_keycode_t kc = e->detail;
  // A press of a key already down is a repeat; detectable auto-repeat sends no release between
  // repeats.
  bool repeat = down && FDown.test(kc);
  // Updated before anything else so KeyState sees the key held during OnKey.
  FDown.set(kc, down);
  xkb_state* st = LookupState(e->state);
  int vk = VirtualKeyIn(st, kc);
  xkb_keysym_t sym = xkb_state_key_get_one_sym(st, kc);
  // OnKey runs for presses and releases of every key with a virtual key; text follows only on
  // presses.
  if (vk && OnKey) OnKey(vk, down, repeat, ScanCode(kc));
  if (!down || !OnText) return;
  // Modifier keys themselves never type (and must not disturb a compose sequence).
  if (xkb_keysym_t(sym) >= XKB_KEY_Shift_L && sym <= XKB_KEY_Hyper_R) return;
  // Level-shift keys lie outside the Shift_L..Hyper_R range, so they are listed separately.
  if (sym == XKB_KEY_ISO_Level3_Shift || sym == XKB_KEY_Mode_switch || sym == XKB_KEY_ISO_Level5_Shift) return;
  // Alt held and not consumed by the key's own type marks a shortcut, which types nothing; a
  // layout that uses Alt to pick a level still types.
  bool alt = xkb_state_mod_name_is_active(st, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0 &&
             !xkb_state_mod_index_is_consumed(st, kc, xkb_keymap_mod_get_index(FKeymap, XKB_MOD_NAME_ALT));
  if (alt) return;
  bool composing = false;
  std::string text = TypedText(kc, e->state, &composing);
  if (text.empty()) return;
  // Delete types nothing on the desktop (xkbcommon reports DEL for it).
  if (text == "\x7f") return;
  OnText(text);
}

// Windows-style result: 0x8000 when down, bit 0 when locked; left and right variants share the
// modifier, so VK_LSHIFT reads down for either Shift. As int16, a held key is negative.
std::int16_t X11Keyboard::KeyState(int vk) const {
  if (!FState) return 0;
  auto modActive = [&](const char* name, xkb_state_component c) {
    return xkb_state_mod_name_is_active(FState, name, c) > 0;
  };
  std::uint16_t r = 0;
  switch (vk) {
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT:
      if (modActive(XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_DEPRESSED)) r |= 0x8000;
      break;
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL:
      if (modActive(XKB_MOD_NAME_CTRL, XKB_STATE_MODS_DEPRESSED)) r |= 0x8000;
      break;
    case VK_MENU: case VK_LMENU: case VK_RMENU:
      if (modActive(XKB_MOD_NAME_ALT, XKB_STATE_MODS_DEPRESSED)) r |= 0x8000;
      break;
    case VK_CAPITAL:
      if (modActive(XKB_MOD_NAME_CAPS, XKB_STATE_MODS_LOCKED)) r |= 1;
      break;
    case VK_NUMLOCK:
      if (modActive(XKB_MOD_NAME_NUM, XKB_STATE_MODS_LOCKED)) r |= 1;
      break;
    case VK_SCROLL:
      if (xkb_state_led_name_is_active(FState, XKB_LED_NAME_SCROLL) > 0) r |= 1;
      break;
    default: break;
  }
  // Otherwise any held keycode whose virtual key matches counts as down: VK 'A' with the A key
  // held gives 0x8000. The scan starts at 8, the lowest X keycode.
  if (!(r & 0x8000) && vk > 0 && vk < 256) {
    for (std::size_t kc = 8; kc < FDown.size(); ++kc)
      if (FDown.test(kc) && VirtualKeyIn(FState, xcb_keycode_t(kc)) == vk) {
        r |= 0x8000;
        break;
      }
  }
  return std::int16_t(r);
}

}  // namespace kxhost
