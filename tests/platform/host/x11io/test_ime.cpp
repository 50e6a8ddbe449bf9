// X11Ime under a private Xvfb: without an input method server it reports itself unavailable and
// lets every key through; with a small XIM server running here (on its own connection, built on
// the same library's server side) composition, commits, forwarded keys, the caret spot (also after
// a move) and the fall-back to over-the-spot are checked; with fcitx5 (when installed) the real
// server takes keys and gives unused ones back.
#include <gtest/gtest.h>
#include <xcb-imdkit/encoding.h>
#include <xcb-imdkit/imdkit.h>

#include <cstdlib>
#include <cstring>

#include "X11Common.h"
#include "X11Ime.h"
#include "helpers_xvfb.h"

using namespace kxhost;
using kxtest::TXvfb;

namespace {

constexpr xcb_keycode_t kN = 57, kX = 53, kSpace = 65;

xcb_key_press_event_t KeyEvent(xcb_window_t w, xcb_window_t root, xcb_keycode_t k, bool press) {
  xcb_key_press_event_t e{};
  e.response_type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
  e.detail = k;
  e.root = root;
  e.event = w;
  e.same_screen = 1;
  return e;
}

// A tiny input method: "n" starts a composition "ni", space commits 你, other keys come back.
struct TestServer {
  xcb_connection_t* C = nullptr;
  xcb_im_t* Im = nullptr;
  xcb_window_t Win = 0;
  std::vector<std::uint32_t> Styles;
  xcb_im_styles_t StyleList{};
  std::uint32_t CreatedStyle = 0;
  int Created = 0;
  int SpotUpdates = 0;
  xcb_point_t Spot{};
  xcb_im_input_context_t* Ic = nullptr;

  TestServer(xcb_connection_t* c, xcb_screen_t* s, std::vector<std::uint32_t> styles) : C(c), Styles(std::move(styles)) {
    static char compound[] = "COMPOUND_TEXT";
    static char* encodingNames[] = {compound};
    static xcb_im_encodings_t encodings = {1, encodingNames};
    static xcb_im_ximtriggerkey_fr_t key = {' ', 1 << 2, 1 << 2};  // Ctrl+Space
    static xcb_im_trigger_keys_t keys = {1, &key};
    StyleList.nStyles = std::uint32_t(Styles.size());
    StyleList.styles = Styles.data();
    Win = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, Win, s->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      s->root_visual, 0, nullptr);
    xcb_compound_text_init();
    Im = xcb_im_create(c, 0, Win, "kxtest", XCB_IM_ALL_LOCALES, &StyleList, &keys, &keys, &encodings,
                       XCB_EVENT_MASK_KEY_PRESS, &TestServer::Callback, this);
    if (Im && !xcb_im_open_im(Im)) {
      xcb_im_destroy(Im);
      Im = nullptr;
    }
    xcb_flush(c);
  }
  ~TestServer() {
    if (Im) {
      xcb_im_close_im(Im);
      xcb_im_destroy(Im);
    }
    xcb_flush(C);
  }
  void Handle(xcb_generic_event_t* e) { xcb_im_filter_event(Im, e); }

  void Draw(xcb_im_input_context_t* ic, const std::string& utf8, std::uint32_t caret, std::uint32_t replace) {
    std::size_t n = 0;
    char* ct = xcb_utf8_to_compound_text(utf8.data(), utf8.size(), &n);
    std::vector<std::uint32_t> feedback(utf8.size(), 0);
    xcb_im_preedit_draw_fr_t f{};
    f.caret = caret;
    f.chg_first = 0;
    f.chg_length = replace;
    f.status = 0;
    f.length_of_preedit_string = std::uint16_t(n);
    f.preedit_string = reinterpret_cast<std::uint8_t*>(ct);
    f.feedback_array.size = std::uint32_t(utf8.size());  // one per character (ASCII here)
    f.feedback_array.items = feedback.data();
    xcb_im_preedit_draw_callback(Im, ic, &f);
    std::free(ct);
  }
  void Commit(xcb_im_input_context_t* ic, const std::string& utf8) {
    std::size_t n = 0;
    char* ct = xcb_utf8_to_compound_text(utf8.data(), utf8.size(), &n);
    xcb_im_commit_string(Im, ic, XCB_XIM_LOOKUP_CHARS, ct, std::uint32_t(n), 0);
    std::free(ct);
  }

  static void Callback(xcb_im_t* im, xcb_im_client_t*, xcb_im_input_context_t* ic, const xcb_im_packet_header_fr_t* hdr,
                       void*, void* arg, void* user) {
    auto* self = static_cast<TestServer*>(user);
    if (!ic) return;
    switch (hdr->major_opcode) {
      case XCB_XIM_CREATE_IC:
        self->CreatedStyle = xcb_im_input_context_get_input_style(ic);
        ++self->Created;
        self->Ic = ic;
        [[fallthrough]];
      case XCB_XIM_SET_IC_VALUES:
        if (xcb_im_input_context_get_preedit_attr_mask(ic) & XCB_XIM_XNSpotLocation_MASK) {
          self->Spot = xcb_im_input_context_get_preedit_attr(ic)->spot_location;
          ++self->SpotUpdates;
        }
        break;
      case XCB_XIM_FORWARD_EVENT: {
        auto* key = static_cast<xcb_key_press_event_t*>(arg);
        bool callbacks = xcb_im_input_context_get_input_style(ic) & XCB_IM_PreeditCallbacks;
        if (key->detail == kN && callbacks) {
          xcb_im_preedit_start_callback(im, ic);
          self->Draw(ic, "ni", 2, 0);
        } else if (key->detail == kSpace) {
          if (callbacks) {
            self->Draw(ic, "", 0, 2);
            xcb_im_preedit_done_callback(im, ic);
          }
          self->Commit(ic, "\xE4\xBD\xA0");  // 你
        } else {
          xcb_im_forward_event(im, ic, key);
        }
        break;
      }
      default: break;
    }
  }
};

class ImeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!X.Ok()) GTEST_SKIP() << "Xvfb not available";
    ::setenv("XMODIFIERS", "@im=kxtest", 1);
    C = X.Connect(&Screen);
    ServerC = X.Connect(&ServerScreen);
    W = xcb_generate_id(C);
    xcb_create_window(C, XCB_COPY_FROM_PARENT, W, Screen->root, 100, 100, 300, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      Screen->root_visual, 0, nullptr);
    xcb_map_window(C, W);
    xcb_flush(C);
  }
  void TearDown() override {
    Ime.reset();
    Server.reset();
    if (C) xcb_disconnect(C);
    if (ServerC) xcb_disconnect(ServerC);
  }
  void StartClient() {
    Ime = std::make_unique<X11Ime>(C, Screen);
    Ime->OnPreedit = [this](const std::string& s, int caret) {
      Preedits.push_back(s);
      Caret = caret;
    };
    Ime->OnCommit = [this](const std::string& s) { Commits += s; };
    Ime->OnForwardedKey = [this](const xcb_key_press_event_t* e) { Forwarded.push_back(e->detail); };
  }
  bool Pump(const std::function<bool()>& done) {
    std::vector<xcb_connection_t*> cs = {C};
    if (Server) cs.push_back(ServerC);
    return kxtest::PumpUntil(
        cs,
        [&](int i, xcb_generic_event_t* e) {
          if (i == 0) Ime->HandleEvent(e);
          else Server->Handle(e);
        },
        done, 5000);
  }

  TXvfb X;
  xcb_connection_t* C = nullptr;
  xcb_connection_t* ServerC = nullptr;
  xcb_screen_t* Screen = nullptr;
  xcb_screen_t* ServerScreen = nullptr;
  xcb_window_t W = 0;
  std::unique_ptr<TestServer> Server;
  std::unique_ptr<X11Ime> Ime;
  std::vector<std::string> Preedits;
  int Caret = -1;
  std::string Commits;
  std::vector<int> Forwarded;
};

TEST_F(ImeFixture, WithoutServerItIsUnavailableAndKeysPassThrough) {
  StartClient();
  EXPECT_EQ(Ime->State(), X11Ime::Status::Unavailable);
  EXPECT_FALSE(Ime->Available());
  Ime->FocusIn(W);
  xcb_rectangle_t r{10, 10, 2, 16};
  Ime->SetCaretRect(W, r);
  Ime->WindowMoved(W);
  auto e = KeyEvent(W, Screen->root, kN, true);
  EXPECT_FALSE(Ime->FilterKey(&e));
  EXPECT_EQ(Ime->InputStyle(W), 0u);
  Ime->FocusOut(W);
  Ime->RemoveWindow(W);
}

TEST_F(ImeFixture, CompositionCommitAndCaretThroughServer) {
  Server = std::make_unique<TestServer>(ServerC, ServerScreen,
                                        std::vector<std::uint32_t>{XCB_IM_PreeditCallbacks | XCB_IM_StatusNothing,
                                                                   XCB_IM_PreeditPosition | XCB_IM_StatusNothing,
                                                                   XCB_IM_PreeditNothing | XCB_IM_StatusNothing});
  ASSERT_NE(Server->Im, nullptr);
  StartClient();
  ASSERT_NE(Ime->State(), X11Ime::Status::Unavailable);
  ASSERT_TRUE(Pump([&] { return Ime->Available(); }));

  // The caret is known before the focus: the context is made with it.
  Ime->SetCaretRect(W, xcb_rectangle_t{10, 20, 2, 16});
  Ime->FocusIn(W);
  ASSERT_TRUE(Pump([&] { return Ime->InputStyle(W) != 0; }));
  EXPECT_EQ(Ime->InputStyle(W), std::uint32_t(XCB_IM_PreeditCallbacks | XCB_IM_StatusNothing));
  EXPECT_EQ(Server->CreatedStyle, Ime->InputStyle(W));
  ASSERT_TRUE(Pump([&] { return Server->SpotUpdates > 0; }));
  EXPECT_EQ(Server->Spot.x, 10);
  EXPECT_EQ(Server->Spot.y, 36);  // below the caret

  // A new caret position, and the same one again after a move, reach the server.
  Ime->SetCaretRect(W, xcb_rectangle_t{40, 50, 2, 18});
  EXPECT_TRUE(Pump([&] { return Server->Spot.x == 40 && Server->Spot.y == 68; }));
  int before = Server->SpotUpdates;
  Ime->WindowMoved(W);
  ASSERT_TRUE(Pump([&] { return Server->SpotUpdates > before; }));
  EXPECT_EQ(Server->Spot.y, 68);

  // Composition on the spot.
  auto n = KeyEvent(W, Screen->root, kN, true);
  ASSERT_TRUE(Ime->FilterKey(&n));
  ASSERT_TRUE(Pump([&] { return !Preedits.empty() && Preedits.back() == "ni"; }));
  EXPECT_EQ(Caret, 2);
  // Releases are not wanted by this server: they stay with the host.
  auto nUp = KeyEvent(W, Screen->root, kN, false);
  EXPECT_FALSE(Ime->FilterKey(&nUp));
  // A key the method does not use comes back.
  auto x = KeyEvent(W, Screen->root, kX, true);
  ASSERT_TRUE(Ime->FilterKey(&x));
  ASSERT_TRUE(Pump([&] { return !Forwarded.empty(); }));
  EXPECT_EQ(Forwarded, std::vector<int>{kX});
  // Commit: the composition ends and the Chinese text arrives.
  auto space = KeyEvent(W, Screen->root, kSpace, true);
  ASSERT_TRUE(Ime->FilterKey(&space));
  ASSERT_TRUE(Pump([&] { return !Commits.empty(); }));
  EXPECT_EQ(Commits, "\xE4\xBD\xA0");
  ASSERT_FALSE(Preedits.empty());
  EXPECT_EQ(Preedits.back(), "");

  // Keys for a window without a context are not taken.
  auto other = KeyEvent(W + 1, Screen->root, kN, true);
  EXPECT_FALSE(Ime->FilterKey(&other));

  // A second window gets its own context when it gets the focus; going back reuses the first.
  xcb_window_t w2 = xcb_generate_id(C);
  xcb_create_window(C, XCB_COPY_FROM_PARENT, w2, Screen->root, 400, 100, 100, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    Screen->root_visual, 0, nullptr);
  Ime->FocusOut(W);
  Ime->FocusIn(w2);
  ASSERT_TRUE(Pump([&] { return Ime->InputStyle(w2) != 0; }));
  EXPECT_EQ(Server->Created, 2);
  Forwarded.clear();
  auto x2 = KeyEvent(w2, Screen->root, kX, true);
  ASSERT_TRUE(Ime->FilterKey(&x2));
  ASSERT_TRUE(Pump([&] { return !Forwarded.empty(); }));
  Ime->FocusOut(w2);
  Ime->FocusIn(W);
  Commits.clear();
  ASSERT_TRUE(Ime->FilterKey(&space));
  ASSERT_TRUE(Pump([&] { return !Commits.empty(); }));
  EXPECT_EQ(Server->Created, 2);
  Ime->RemoveWindow(w2);
  Ime->FocusOut(W);
  Ime->RemoveWindow(W);
  EXPECT_EQ(Ime->InputStyle(W), 0u);
}

TEST_F(ImeFixture, FallsBackToOverTheSpot) {
  Server = std::make_unique<TestServer>(ServerC, ServerScreen,
                                        std::vector<std::uint32_t>{XCB_IM_PreeditPosition | XCB_IM_StatusNothing});
  ASSERT_NE(Server->Im, nullptr);
  StartClient();
  ASSERT_TRUE(Pump([&] { return Ime->Available(); }));
  Ime->FocusIn(W);
  ASSERT_TRUE(Pump([&] { return Ime->InputStyle(W) != 0; }));
  EXPECT_EQ(Ime->InputStyle(W), std::uint32_t(XCB_IM_PreeditPosition | XCB_IM_StatusNothing));
  int before = Server->SpotUpdates;
  Ime->SetCaretRect(W, xcb_rectangle_t{5, 6, 2, 10});
  ASSERT_TRUE(Pump([&] { return Server->SpotUpdates > before; }));
  EXPECT_EQ(Server->Spot.x, 5);
  EXPECT_EQ(Server->Spot.y, 16);
  // The server draws the composition itself; the commit still arrives.
  auto space = KeyEvent(W, Screen->root, kSpace, true);
  ASSERT_TRUE(Ime->FilterKey(&space));
  ASSERT_TRUE(Pump([&] { return !Commits.empty(); }));
  EXPECT_EQ(Commits, "\xE4\xBD\xA0");
  EXPECT_TRUE(Preedits.empty());
}

// The desktop's own input method server, when installed: fcitx5 with only its XIM front end and
// the plain keyboard engine (which gives every key back).
TEST_F(ImeFixture, RealServerTakesKeysAndGivesThemBack) {
  if (!kxtest::HaveProgram("fcitx5")) GTEST_SKIP() << "fcitx5 not installed";
  std::string config = kxtest::TempPath("fcitx5");
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);  // its settings stay out of the user's
  ::setenv("XMODIFIERS", "@im=fcitx", 1);
  pid_t server = kxtest::Spawn({"fcitx5", "--disable=all", "--enable=xim,xcb,keyboard"}, X.Display());
  // Up when it announces itself on the root window.
  xcb_atom_t servers = x11::InternAtom(C, "XIM_SERVERS");
  bool up = false;
  for (int i = 0; i < 500 && !up; ++i) {
    x11::XPtr<xcb_get_property_reply_t> p(
        xcb_get_property_reply(C, xcb_get_property(C, 0, Screen->root, servers, XCB_ATOM_ATOM, 0, 16), nullptr));
    up = p && xcb_get_property_value_length(p.get()) > 0;
    if (!up) usleep(20000);
  }
  if (up) {
    StartClient();
    EXPECT_TRUE(Pump([&] { return Ime->Available(); }));
    Ime->SetCaretRect(W, xcb_rectangle_t{10, 20, 2, 16});
    Ime->FocusIn(W);
    EXPECT_TRUE(Pump([&] { return Ime->InputStyle(W) != 0; }));
    auto a = KeyEvent(W, Screen->root, 38, true);
    EXPECT_TRUE(Ime->FilterKey(&a));
    EXPECT_TRUE(Pump([&] { return !Forwarded.empty(); }));
    EXPECT_EQ(Forwarded, std::vector<int>{38});
    Ime->WindowMoved(W);
    Ime->RemoveWindow(W);
    Ime.reset();
  }
  kxtest::WaitExit(server, 0);  // stops it
  kxtest::Run({"rm", "-rf", config}, "");
  ASSERT_TRUE(up) << "fcitx5 did not start";
}

}  // namespace
