// The input method's composition as windows see it: start/change/result/end messages in input
// order, the composition string read while handling them, the default conversion of a result into
// characters, a composition ended when the focus moves, and where the candidate window belongs.
#include "helpers_win.h"

#include <map>

namespace {

struct Seen {
  UINT Msg;
  LPARAM Flags;
  std::string Comp, Result;
  LONG Caret;
};

class ImeTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    A = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, TRect{100, 100, 400, 300});
    B = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, TRect{500, 100, 700, 300});
    SetFocus(A);
    kxwin::PumpMessages();
    Rec().Override = [this](HWND h, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
      if (m == WM_IME_STARTCOMPOSITION || m == WM_IME_COMPOSITION || m == WM_IME_ENDCOMPOSITION) {
        Seen s{m, l, Read(h, GCS_COMPSTR), Read(h, GCS_RESULTSTR), 0};
        HIMC imc = ImmGetContext(h);
        s.Caret = ImmGetCompositionString(imc, GCS_CURSORPOS, nullptr, 0);
        ImmReleaseContext(h, imc);
        Log[h].push_back(s);
        if (m == WM_IME_COMPOSITION && Handles == h) return 0;  // reads the result itself
      }
      return std::nullopt;
    };
    Rec().Clear();
  }
  static std::string Read(HWND h, DWORD what) {
    HIMC imc = ImmGetContext(h);
    LONG n = ImmGetCompositionString(imc, what, nullptr, 0);
    std::string s(n > 0 ? std::size_t(n) : 0, '\0');
    if (n > 0) ImmGetCompositionString(imc, what, s.data(), DWORD(n));
    ImmReleaseContext(h, imc);
    return s;
  }
  // The characters a window got, as (message, code point).
  std::vector<std::pair<UINT, WPARAM>> CharsOf(HWND h) const {
    std::vector<std::pair<UINT, WPARAM>> out;
    for (auto& m : Rec().Log)
      if (m.Hwnd == h && (m.Msg == WM_CHAR || m.Msg == WM_IME_CHAR)) out.push_back({m.Msg, m.WParam});
    return out;
  }
  std::vector<UINT> Msgs(HWND h) const {
    std::vector<UINT> out;
    for (auto& s : Log.at(h)) out.push_back(s.Msg);
    return out;
  }

  HWND A = nullptr, B = nullptr;
  HWND Handles = nullptr;
  std::map<HWND, std::vector<Seen>> Log;
};

TEST_F(ImeTest, CompositionThenResultBecomesCharacters) {
  kxwin::InjectComposition("ni", 2);
  kxwin::InjectComposition("\xE4\xBD\xA0\xE5\xA5\xBD", 1);  // 你好, caret after the first
  kxwin::InjectCompositionResult("\xE4\xBD\xA0\xE5\xA5\xBD");
  kxwin::PumpMessages();
  ASSERT_EQ(Msgs(A), (std::vector<UINT>{WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_COMPOSITION,
                                        WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION}));
  const auto& s = Log[A];
  EXPECT_EQ(s[1].Flags, GCS_COMPSTR | GCS_CURSORPOS);
  EXPECT_EQ(s[1].Comp, "ni");
  EXPECT_EQ(s[1].Caret, 2);
  EXPECT_EQ(s[2].Comp, "\xE4\xBD\xA0\xE5\xA5\xBD");
  EXPECT_EQ(s[2].Caret, 1);
  EXPECT_EQ(s[3].Flags, GCS_RESULTSTR);
  EXPECT_EQ(s[3].Result, "\xE4\xBD\xA0\xE5\xA5\xBD");
  EXPECT_EQ(s[3].Comp, "");
  // DefWindowProc: WM_IME_CHAR per character, each turned into WM_CHAR.
  EXPECT_EQ(CharsOf(A), (std::vector<std::pair<UINT, WPARAM>>{
                            {WM_IME_CHAR, 0x4F60}, {WM_CHAR, 0x4F60}, {WM_IME_CHAR, 0x597D}, {WM_CHAR, 0x597D}}));
  EXPECT_TRUE(CharsOf(B).empty());
}

TEST_F(ImeTest, WindowReadingTheResultGetsNoCharactersAndOrderIsKept) {
  Handles = A;
  kxwin::InjectText("a");
  kxwin::InjectCompositionResult("\xE4\xB8\xAD");  // 中 committed without a composition shown
  kxwin::InjectText("c");
  kxwin::PumpMessages();
  EXPECT_EQ(Msgs(A), (std::vector<UINT>{WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION}));
  EXPECT_EQ(Log[A][1].Result, "\xE4\xB8\xAD");
  EXPECT_EQ(CharsOf(A), (std::vector<std::pair<UINT, WPARAM>>{{WM_CHAR, 'a'}, {WM_CHAR, 'c'}}));

  // Without the handling window: the characters land between the typed ones.
  Handles = nullptr;
  Rec().Clear();
  kxwin::InjectText("a");
  kxwin::InjectCompositionResult("\xE4\xB8\xAD");
  kxwin::InjectText("c");
  kxwin::PumpMessages();
  auto chars = CharsOf(A);
  std::vector<WPARAM> wm;
  for (auto& [m, c] : chars)
    if (m == WM_CHAR) wm.push_back(c);
  EXPECT_EQ(wm, (std::vector<WPARAM>{'a', 0x4E2D, 'c'}));
}

TEST_F(ImeTest, CancelFocusChangeAndForeignContexts) {
  // An empty composition ends it without characters.
  kxwin::InjectComposition("a", 1);
  kxwin::InjectComposition("", 0);
  kxwin::PumpMessages();
  EXPECT_EQ(Msgs(A), (std::vector<UINT>{WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_COMPOSITION,
                                        WM_IME_ENDCOMPOSITION}));
  EXPECT_EQ(Log[A][2].Comp, "");
  EXPECT_TRUE(CharsOf(A).empty());
  // An empty composition while none is shown does nothing.
  Log.clear();
  kxwin::InjectComposition("", 0);
  kxwin::PumpMessages();
  EXPECT_TRUE(Log.empty());

  // The focus moves during a composition: it ends on the old window, a new one starts on the new.
  kxwin::InjectComposition("x", 1);
  kxwin::PumpMessages();
  SetFocus(B);
  kxwin::InjectComposition("y", 1);
  kxwin::PumpMessages();
  EXPECT_EQ(Msgs(A), (std::vector<UINT>{WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION}));
  EXPECT_EQ(Msgs(B), (std::vector<UINT>{WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION}));
  EXPECT_EQ(Log[B][1].Comp, "y");

  // Another window's context reads nothing; sizes and short buffers.
  HIMC other = ImmGetContext(A);
  EXPECT_EQ(ImmGetCompositionString(other, GCS_COMPSTR, nullptr, 0), IMM_ERROR_NODATA);
  HIMC mine = ImmGetContext(B);
  EXPECT_EQ(ImmGetCompositionString(mine, GCS_COMPSTR, nullptr, 0), 1);
  EXPECT_EQ(ImmGetCompositionString(mine, 0x4000, nullptr, 0), IMM_ERROR_GENERAL);
  kxwin::InjectComposition("abcdef", 9);  // caret beyond the text: clamped
  kxwin::PumpMessages();
  char buf[4] = {};
  EXPECT_EQ(ImmGetCompositionString(mine, GCS_COMPSTR, buf, 3), 3);
  EXPECT_EQ(std::string(buf, 3), "abc");
  EXPECT_EQ(ImmGetCompositionString(mine, GCS_CURSORPOS, nullptr, 0), 6);
  EXPECT_EQ(ImmGetCompositionString(nullptr, GCS_COMPSTR, nullptr, 0), IMM_ERROR_GENERAL);
}

TEST_F(ImeTest, CandidateWindowFollowsCaretAndCompositionWindow) {
  HWND owner = nullptr;
  TRect r;
  EXPECT_FALSE(kxwin::CompositionCaretRect(&owner, &r));  // no caret, no position
  POINT origin{};
  ClientToScreen(A, &origin);
  CreateCaret(A, nullptr, 2, 14);
  SetCaretPos(5, 6);
  ASSERT_TRUE(kxwin::CompositionCaretRect(&owner, &r));
  EXPECT_EQ(owner, A);
  EXPECT_EQ(r, (TRect{origin.X + 5, origin.Y + 6, origin.X + 7, origin.Y + 20}));
  // A composition position given by the window wins (as tall as the caret).
  HIMC imc = ImmGetContext(A);
  COMPOSITIONFORM cf;
  cf.dwStyle = CFS_POINT;
  cf.ptCurrentPos = POINT{30, 40};
  ImmSetCompositionWindow(imc, &cf);
  ASSERT_TRUE(kxwin::CompositionCaretRect(&owner, &r));
  EXPECT_EQ(r.Left, origin.X + 30);
  EXPECT_EQ(r.Top, origin.Y + 40);
  EXPECT_EQ(r.Height(), 14);
  // It follows the window when it moves.
  SetWindowPos(A, nullptr, 150, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  POINT moved{};
  ClientToScreen(A, &moved);
  ASSERT_TRUE(kxwin::CompositionCaretRect(&owner, &r));
  EXPECT_EQ(r.Left, moved.X + 30);
  EXPECT_EQ(r.Top, moved.Y + 40);
  // Another window with the focus and no caret: nothing.
  SetFocus(B);
  EXPECT_FALSE(kxwin::CompositionCaretRect(&owner, &r));
  DestroyCaret();
}

}  // namespace
