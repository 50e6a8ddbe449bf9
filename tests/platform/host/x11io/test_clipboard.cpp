// X11Clipboard under a private Xvfb, against xclip as the other application: our text read by
// xclip in each target, xclip's text read by us (plain and incremental), losing the ownership, no
// owner and an owner that never answers.
#include <gtest/gtest.h>

#include "X11Clipboard.h"
#include "helpers_xvfb.h"

using namespace kxhost;
using kxtest::TXvfb;

namespace {

// Text of `bytes` bytes mixing one-, two- and three-byte characters, with line breaks.
std::string BigText(std::size_t bytes) {
  std::string s;
  const char* parts[] = {"clipboard ", "\xC3\xA9t\xC3\xA9 ", "\xE4\xB8\xAD\xE6\x96\x87 ", "line\n"};
  for (int i = 0; s.size() < bytes; ++i) s += parts[i % 4];
  while (s.size() > bytes) s.pop_back();
  return s;
}

class ClipboardFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!X.Ok()) GTEST_SKIP() << "Xvfb not available";
    if (!kxtest::HaveProgram("xclip")) GTEST_SKIP() << "xclip missing";
    C = X.Connect(&Screen);
    ASSERT_FALSE(xcb_connection_has_error(C));
    Clip = std::make_unique<X11Clipboard>(C, Screen);
  }
  void TearDown() override {
    Clip.reset();
    if (C) xcb_disconnect(C);
  }
  // Runs xclip with the module answering meanwhile; its output.
  std::string XclipOut(const std::string& target) {
    std::string out = kxtest::TempPath("out");
    pid_t pid = kxtest::Spawn({"xclip", "-selection", "clipboard", "-o", "-target", target}, X.Display(), "", out);
    int status = -1;
    bool done = kxtest::PumpUntil(
        {C}, [&](int, xcb_generic_event_t* e) { Clip->HandleEvent(e); }, [&] { return kxtest::Exited(pid, &status); },
        10000);
    if (!done) kxtest::WaitExit(pid, 0);
    std::string s = kxtest::ReadFile(out);
    std::remove(out.c_str());
    return s;
  }
  // xclip owns the clipboard with `text` (serving one request); returns its pid.
  pid_t XclipIn(const std::string& text) {
    std::string in = kxtest::TempPath("in");
    kxtest::WriteFile(in, text);
    pid_t pid = kxtest::Spawn({"xclip", "-selection", "clipboard", "-i", "-quiet", "-loops", "1", in}, X.Display());
    xcb_atom_t clip = x11::InternAtom(C, "CLIPBOARD");
    // wait until it owns the selection
    for (int i = 0; i < 500; ++i) {
      x11::XPtr<xcb_get_selection_owner_reply_t> r(
          xcb_get_selection_owner_reply(C, xcb_get_selection_owner(C, clip), nullptr));
      if (r && r->owner != XCB_NONE && r->owner != Clip->Window()) break;
      usleep(10000);
    }
    InFile = in;
    return pid;
  }

  TXvfb X;
  xcb_connection_t* C = nullptr;
  xcb_screen_t* Screen = nullptr;
  std::unique_ptr<X11Clipboard> Clip;
  std::string InFile;
};

TEST_F(ClipboardFixture, OurTextReachesOtherApplications) {
  const std::string text = "h\xC3\xA9llo \xE2\x9C\x93 \xE4\xB8\xAD";  // héllo ✓ 中
  ASSERT_TRUE(Clip->SetText(text));
  EXPECT_TRUE(Clip->Owns());
  struct Case {
    const char* Target;
    std::string Expected;
  };
  const Case cases[] = {
      {"UTF8_STRING", text},
      {"TEXT", text},
      {"STRING", "h\xE9llo ? ?"},  // Latin-1: what it cannot hold becomes '?'
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Target);
    EXPECT_EQ(XclipOut(c.Target), c.Expected);
  }
  std::string targets = XclipOut("TARGETS");
  for (const char* t : {"UTF8_STRING", "STRING", "TEXT", "TARGETS"}) EXPECT_NE(targets.find(t), std::string::npos) << t;

  // Larger than one piece: sent incrementally, arrives whole.
  const std::string big = BigText(X11Clipboard::IncrChunk * 2 + 12345);
  ASSERT_TRUE(Clip->SetText(big));
  EXPECT_EQ(XclipOut("UTF8_STRING"), big);
  // Exactly one piece still goes in one answer.
  const std::string edge = BigText(X11Clipboard::IncrChunk);
  ASSERT_TRUE(Clip->SetText(edge));
  EXPECT_EQ(XclipOut("UTF8_STRING"), edge);
}

TEST_F(ClipboardFixture, TextOfOtherApplicationsIsRead) {
  struct Case {
    const char* Name;
    std::size_t Bytes;
  };
  // xclip answers in one piece up to about 1 MB and incrementally above.
  const Case cases[] = {{"small", 40}, {"300 KB", 300u << 10}, {"1.5 MB (incremental)", 1536u << 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string text = BigText(c.Bytes);
    pid_t pid = XclipIn(text);
    std::optional<std::string> got = Clip->GetText(5000);
    // hand over what arrived meanwhile (nothing of ours may be lost)
    for (auto& e : Clip->TakeDeferredEvents()) Clip->HandleEvent(e.get());
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->size(), text.size());
    EXPECT_TRUE(*got == text);
    kxtest::WaitExit(pid, 5000);
    std::remove(InFile.c_str());
  }
}

TEST_F(ClipboardFixture, OwnershipLostToAnotherApplication) {
  int lost = 0;
  Clip->OnOwnershipLost = [&] { ++lost; };
  ASSERT_TRUE(Clip->SetText("mine"));
  pid_t pid = XclipIn("theirs");
  EXPECT_TRUE(kxtest::PumpUntil(
      {C}, [&](int, xcb_generic_event_t* e) { Clip->HandleEvent(e); }, [&] { return lost > 0; }, 5000));
  EXPECT_EQ(lost, 1);
  EXPECT_FALSE(Clip->Owns());
  EXPECT_EQ(Clip->GetText(5000).value_or(""), "theirs");
  kxtest::WaitExit(pid, 5000);
  std::remove(InFile.c_str());
}

TEST_F(ClipboardFixture, NoOwnerOrSilentOwnerGivesNothing) {
  EXPECT_FALSE(Clip->GetText(2000).has_value());  // nobody owns it
  // An owner that never answers: the wait ends without text.
  xcb_screen_t* s2 = nullptr;
  xcb_connection_t* other = X.Connect(&s2);
  xcb_window_t w = xcb_generate_id(other);
  xcb_create_window(other, XCB_COPY_FROM_PARENT, w, s2->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  xcb_set_selection_owner(other, w, x11::InternAtom(other, "CLIPBOARD"), XCB_CURRENT_TIME);
  free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
  EXPECT_FALSE(Clip->GetText(300).has_value());
  xcb_disconnect(other);
}

}  // namespace
