// X11Keyboard under a private Xvfb: keys typed through XTEST become virtual keys, scan codes,
// repeat flags and text; a layout switch while running (us -> de) is followed.
#include <gtest/gtest.h>
#include <xcb/xtest.h>

#include <cstdlib>

#include "X11Keyboard.h"
#include "helpers_xvfb.h"
#include "win/Windows.h"

using namespace kxhost;
using kxtest::TXvfb;

namespace {

// evdev code + 8 on the server's default keymap
constexpr xcb_keycode_t kA = 38, kOne = 10, kReturn = 36, kBackspace = 22, kTab = 23, kEscape = 9, kDelete = 119,
                        kLeft = 113, kF5 = 71, kSemicolon = 47, kShift = 50, kCtrl = 37, kRightCtrl = 105, kAlt = 64,
                        kCaps = 66, kY = 29, kZ = 52, kMinus = 20, kEqual = 21, kE = 26, kKp1 = 87;

struct KeyEvent {
  int Vk;
  bool Down;
  bool Repeat;
  int Scan;
};

class KeyboardFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!X.Ok()) GTEST_SKIP() << "Xvfb not available";
    // Compose sequences from the UTF-8 locale's table.
    ::setenv("LC_ALL", "C.UTF-8", 1);
    C = X.Connect(&Screen);
    ASSERT_FALSE(xcb_connection_has_error(C));
    Win = xcb_generate_id(C);
    std::uint32_t mask = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
    xcb_create_window(C, XCB_COPY_FROM_PARENT, Win, Screen->root, 0, 0, 100, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      Screen->root_visual, XCB_CW_EVENT_MASK, &mask);
    xcb_map_window(C, Win);
    xcb_set_input_focus(C, XCB_INPUT_FOCUS_POINTER_ROOT, Win, XCB_CURRENT_TIME);
    Kb = std::make_unique<X11Keyboard>(C, Screen);
    ASSERT_TRUE(Kb->Ok());
    Kb->OnKey = [this](int vk, bool down, bool repeat, int scan) { Keys.push_back({vk, down, repeat, scan}); };
    Kb->OnText = [this](const std::string& t) { Text += t; };
    Sync();
  }
  void TearDown() override {
    Kb.reset();
    if (C) xcb_disconnect(C);
  }
  // Everything the server made so far handed to the module.
  void Sync() {
    free(xcb_get_input_focus_reply(C, xcb_get_input_focus(C), nullptr));
    while (xcb_generic_event_t* e = xcb_poll_for_event(C)) {
      Kb->HandleEvent(e);
      free(e);
    }
  }
  void Fake(xcb_keycode_t k, bool down) {
    xcb_test_fake_input(C, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, k, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  }
  // Presses the modifiers, taps the key, releases the modifiers.
  void Type(const std::vector<xcb_keycode_t>& mods, xcb_keycode_t key) {
    for (auto m : mods) Fake(m, true);
    Fake(key, true);
    Fake(key, false);
    for (auto m : mods) Fake(m, false);
    Sync();
  }
  const KeyEvent* FirstDown(int vk) const {
    for (auto& k : Keys)
      if (k.Vk == vk && k.Down) return &k;
    return nullptr;
  }

  TXvfb X;
  xcb_connection_t* C = nullptr;
  xcb_screen_t* Screen = nullptr;
  xcb_window_t Win = 0;
  std::unique_ptr<X11Keyboard> Kb;
  std::vector<KeyEvent> Keys;
  std::string Text;
};

TEST_F(KeyboardFixture, KeysBecomeVirtualKeysScanCodesAndText) {
  struct Case {
    const char* Name;
    std::vector<xcb_keycode_t> Mods;
    xcb_keycode_t Key;
    int Vk;
    int Scan;
    const char* Text;
  };
  const Case cases[] = {
      {"a", {}, kA, 'A', 0x1E, "a"},
      {"shift a", {kShift}, kA, 'A', 0x1E, "A"},
      {"1", {}, kOne, '1', 0x02, "1"},
      {"shift 1", {kShift}, kOne, '1', 0x02, "!"},
      {"return", {}, kReturn, VK_RETURN, 0x1C, "\r"},
      {"backspace", {}, kBackspace, VK_BACK, 0x0E, "\b"},
      {"tab", {}, kTab, VK_TAB, 0x0F, "\t"},
      {"escape", {}, kEscape, VK_ESCAPE, 0x01, "\x1b"},
      {"delete types nothing", {}, kDelete, VK_DELETE, 0xE053, ""},
      {"left", {}, kLeft, VK_LEFT, 0xE04B, ""},
      {"f5", {}, kF5, VK_F5, 0x3F, ""},
      {"semicolon", {}, kSemicolon, VK_OEM_1, 0x27, ";"},
      {"ctrl a", {kCtrl}, kA, 'A', 0x1E, "\x01"},
      {"alt a types nothing", {kAlt}, kA, 'A', 0x1E, ""},
      {"right ctrl is extended", {}, kRightCtrl, VK_CONTROL, 0xE01D, ""},
      {"keypad 1 without num lock", {}, kKp1, VK_END, 0x4F, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Keys.clear();
    Text.clear();
    Type(c.Mods, c.Key);
    const KeyEvent* k = FirstDown(c.Vk);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->Scan, c.Scan);
    EXPECT_FALSE(k->Repeat);
    EXPECT_EQ(Text, c.Text);
    // every key that went down came up again
    int balance = 0;
    for (auto& e : Keys) balance += e.Down ? 1 : -1;
    EXPECT_EQ(balance, 0);
  }
}

TEST_F(KeyboardFixture, HeldKeyRepeatsAndModifierStateIsKnown) {
  Fake(kShift, true);
  Fake(kA, true);
  Sync();
  // Auto-repeat with detectable repeat: another press without a release between them (made
  // here, as the server makes it from a held key).
  xcb_key_press_event_t again{};
  again.response_type = XCB_KEY_PRESS;
  again.detail = kA;
  again.event = Win;
  again.root = Screen->root;
  again.state = XCB_MOD_MASK_SHIFT;
  again.same_screen = 1;
  Kb->HandleEvent(reinterpret_cast<xcb_generic_event_t*>(&again));
  ASSERT_EQ(Keys.size(), 3u);
  EXPECT_FALSE(Keys[1].Repeat);
  EXPECT_TRUE(Keys[2].Repeat);
  EXPECT_EQ(Text, "AA");
  EXPECT_NE(Kb->KeyState(VK_SHIFT) & 0x8000, 0);
  EXPECT_NE(Kb->KeyState('A') & 0x8000, 0);
  Fake(kA, false);
  Fake(kShift, false);
  Sync();
  EXPECT_EQ(Kb->KeyState(VK_SHIFT) & 0x8000, 0);
  EXPECT_EQ(Kb->KeyState('A') & 0x8000, 0);
  // a new press after the release is no repeat
  Keys.clear();
  Type({}, kA);
  ASSERT_FALSE(Keys.empty());
  EXPECT_FALSE(Keys[0].Repeat);

  // Caps Lock toggles (low bit) and shifts letters only.
  EXPECT_EQ(Kb->KeyState(VK_CAPITAL) & 1, 0);
  Type({}, kCaps);
  EXPECT_EQ(Kb->KeyState(VK_CAPITAL) & 1, 1);
  Text.clear();
  Type({}, kA);
  Type({}, kOne);
  EXPECT_EQ(Text, "A1");
  Type({}, kCaps);
  EXPECT_EQ(Kb->KeyState(VK_CAPITAL) & 1, 0);
}

TEST_F(KeyboardFixture, LayoutSwitchWhileRunning) {
  if (!kxtest::HaveProgram("setxkbmap")) GTEST_SKIP() << "setxkbmap missing";
  Type({}, kY);
  Type({}, kZ);
  EXPECT_EQ(Text, "yz");
  ASSERT_TRUE(kxtest::Run({"setxkbmap", "-display", X.Display(), "de"}, X.Display()));
  // The module reloads its keymap on the server's notice.
  bool switched = kxtest::PumpUntil(
      {C}, [&](int, xcb_generic_event_t* e) { Kb->HandleEvent(e); },
      [&] { return Kb->VirtualKey(kY) == 'Z'; }, 5000);
  ASSERT_TRUE(switched) << Kb->LayoutName();
  Keys.clear();
  Text.clear();
  Type({}, kY);
  Type({}, kZ);
  Type({}, kMinus);  // sharp s on the German layout
  EXPECT_EQ(Text, "zy\xC3\x9F");
  ASSERT_GE(Keys.size(), 2u);
  EXPECT_EQ(Keys[0].Vk, 'Z');  // letters follow the layout, scan codes the position
  EXPECT_EQ(Keys[0].Scan, 0x15);
  EXPECT_EQ(Keys[2].Vk, 'Y');
  EXPECT_EQ(Keys[2].Scan, 0x2C);
  // Dead acute, then e: one composed character, nothing for the dead key itself.
  if (Kb->HasCompose()) {
    Text.clear();
    Type({}, kEqual);
    EXPECT_EQ(Text, "");
    Type({}, kE);
    EXPECT_EQ(Text, "\xC3\xA9");
  }
  kxtest::Run({"setxkbmap", "-display", X.Display(), "us"}, X.Display());
}

}  // namespace
