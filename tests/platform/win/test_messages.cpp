// Message delivery: send (re-entrant), post, retrieval order and filters, quit, registered
// messages, window procedures with identity and subclass chains removed in every order.
#include <algorithm>

#include "helpers_win.h"

namespace {

class MessageTest : public WinTest {};

TEST_F(MessageTest, SendIsSynchronousAndReentrant) {
  HWND a = MakeWindow(WS_POPUP, 0, Bounds(0, 0, 10, 10));
  HWND b = MakeWindow(WS_POPUP, 0, Bounds(0, 0, 10, 10));
  Rec().Override = [&](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_APP) return std::nullopt;
    if (w == 0) return 1;
    // Each level asks the other window one level down and adds one.
    return SendMessage(h == a ? b : a, WM_APP, w - 1, 0) + 1;
  };
  // Each level sends the other window one step lower and adds one, so 10 goes down to 0 and
  // returns 1 + 10 = 11. There are 11 sends in all (w = 10 … 0): a gets the six even values and b
  // gets the five odd ones.
  EXPECT_EQ(SendMessage(a, WM_APP, 10, 0), 11);
  EXPECT_EQ(Rec().Count(a, WM_APP) + Rec().Count(b, WM_APP), 11);
}

TEST_F(MessageTest, PostedMessagesComeInOrderAndFiltersWork) {
  HWND a = MakeWindow(WS_POPUP, 0, Bounds(0, 0, 10, 10));
  HWND b = MakeWindow(WS_POPUP, 0, Bounds(0, 0, 10, 10));
  PostMessage(a, WM_APP + 1, 1, 0);
  PostMessage(b, WM_APP + 2, 2, 0);
  PostMessage(a, WM_APP + 3, 3, 0);
  PostMessage(nullptr, WM_APP + 4, 4, 0);  // thread message
  MSG m;
  // The window filter picks b's message even though a's message was posted before it.
  ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_APP + 2);
  // The range filter skips WM_APP + 1, and PM_NOREMOVE leaves WM_APP + 3 in the queue for the loop
  // below.
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_APP + 3, WM_APP + 4, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_APP + 3);
  std::vector<UINT> got;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) got.push_back(m.message);
  EXPECT_EQ(got, (std::vector<UINT>{WM_APP + 1, WM_APP + 3, WM_APP + 4}));
  EXPECT_FALSE(PostMessage(reinterpret_cast<HWND>(std::uintptr_t(0x7777770)), WM_APP, 0, 0));
}

// WM_QUIT is posted first but is delivered only after the posted WM_APP, and GetMessage returns
// FALSE for it with the exit code in wParam.
TEST_F(MessageTest, QuitComesAfterPostedMessages) {
  HWND a = MakeWindow(WS_POPUP, 0, Bounds(0, 0, 10, 10));
  PostQuitMessage(7);
  PostMessage(a, WM_APP, 0, 0);
  MSG m;
  EXPECT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_APP);
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 7u);
}

TEST_F(MessageTest, IdleHandlerFeedsGetMessageUntilItGivesUp) {
  HWND a = MakeWindow(WS_POPUP | WS_VISIBLE, 0, Bounds(0, 0, 10, 10));
  // Drains the messages from showing the window, so the first GetMessage below sees only what the
  // idle handler posts.
  kxwin::PumpMessages();
  int calls = 0;
  // Calls 1 and 2 post WM_APP with wParam 1 and 2 and return true; from call 3 on the handler
  // returns false.
  kxwin::SetIdleHandler([&]() {
    ++calls;
    if (calls <= 2) PostMessage(a, WM_APP, WPARAM(calls), 0);
    return calls <= 2;
  });
  MSG m;
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.wParam, 1u);
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.wParam, 2u);
  // Starved: first the active window is asked to cancel its mode, then the loop is told to quit.
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_CANCELMODE);
  EXPECT_EQ(m.hwnd, a);
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  // The idle handler outlives this test unless it is cleared here.
  kxwin::SetIdleHandler(nullptr);
}

// Registered ids are at least 0xC000, the same name in any case maps to one id, and empty or null
// names give 0.
TEST_F(MessageTest, RegisteredMessagesAreCaseInsensitiveAndUnique) {
  UINT a = RegisterWindowMessage("TaskbarCreated");
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(RegisterWindowMessage("TASKBARCREATED"), a);
  EXPECT_NE(RegisterWindowMessage("Other"), a);
  EXPECT_EQ(RegisterWindowMessage(""), 0u);
  EXPECT_EQ(RegisterWindowMessage(nullptr), 0u);
}

TEST_F(MessageTest, PointerSizedParametersSurvive) {
  HWND a = MakeWindow(WS_POPUP, 0, Bounds(0, 0, 10, 10));
  int object = 5;
  Rec().Override = [](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_APP) return LRESULT(w) ^ l;
    return std::nullopt;
  };
  WPARAM w = reinterpret_cast<WPARAM>(&object);
  // Bits above the low 32 are set, and the result XORs both parameters, so losing bits from either
  // one changes the returned value.
  LPARAM l = LPARAM(0x7FFF00000000ll);
  EXPECT_EQ(SendMessage(a, WM_APP, w, l), LRESULT(w) ^ l);
}

// ----- Subclassing -----------------------------------------------------------------------------
// Three components each hook the window by swapping the window procedure and saving the old one,
// pass messages on with CallWindowProc(saved) and unhook by restoring what they saved.
struct Hooker {
  // Tag is appended to gTrail for each WM_APP. Saved is the procedure this hook replaced. Mine is
  // the closure it installed.
  char Tag;
  WNDPROC Saved;
  WNDPROC Mine;
};
// Shared by the hook closures and ChainProc; Run clears it before each send.
std::string gTrail;

class SubclassTest : public WinTest {
 protected:
  HWND Target() { return MakeWindow(WS_POPUP, 0, Bounds(0, 0, 10, 10)); }
  // Each new hook becomes the outermost procedure, so hooking A, B, then C runs C first and gives
  // "CBA".
  Hooker* Hook(HWND h, char tag) {
    auto* k = new Hooker{tag, {}, {}};
    hookers.emplace_back(k);
    k->Mine = MakeWndProcInstance([k](HWND hw, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == WM_APP) gTrail += k->Tag;
      return CallWindowProc(k->Saved, hw, m, w, l);
    });
    // SetWindowLongPtr returns the previous procedure, which the closure forwards to.
    k->Saved = WNDPROC::FromLong(SetWindowLongPtr(h, GWLP_WNDPROC, k->Mine.ToLong()));
    return k;
  }
  // Writes back the saved procedure even when later hooks sit above this one; the tests below
  // expect the remaining hooks to keep running anyway.
  void Unhook(HWND h, Hooker* k) {
    SetWindowLongPtr(h, GWLP_WNDPROC, k->Saved.ToLong());
    FreeWndProcInstance(k->Mine);  // the component is gone
  }
  std::string Run(HWND h) {
    gTrail.clear();
    SendMessage(h, WM_APP, 0, 0);
    return gTrail;
  }
  // Owns each Hooker for the whole fixture, so the pointer captured by a closure stays valid after
  // Unhook.
  std::vector<std::unique_ptr<Hooker>> hookers;
};

TEST_F(SubclassTest, SavedPointerRestoresInEveryOrder) {
  std::vector<int> order = {0, 1, 2};
  // Starting from the sorted {0, 1, 2}, next_permutation visits all six removal orders.
  do {
    HWND h = Target();
    WNDPROC base = GetWindowProc(h);
    Hooker* ks[3] = {Hook(h, 'A'), Hook(h, 'B'), Hook(h, 'C')};
    EXPECT_EQ(Run(h), "CBA");
    std::string remaining = "CBA";
    // The Run above already delivered one WM_APP, and each Run in the loop adds one, giving 4 at
    // the end.
    int sent = 1;
    for (int i : order) {
      Unhook(h, ks[i]);
      // For the order 1, 0, 2 the expected trail goes "CA", "C", "".
      remaining.erase(remaining.find(ks[i]->Tag), 1);
      EXPECT_EQ(Run(h), remaining) << "order " << order[0] << order[1] << order[2];
      EXPECT_EQ(Rec().Count(h, WM_APP), ++sent);  // every message still reaches the window
    }
    EXPECT_EQ(GetWindowProc(h), base);
    int before = Rec().Count(h, WM_APP);
    SendMessage(h, WM_APP, 0, 0);
    EXPECT_EQ(Rec().Count(h, WM_APP), before + 1);
    DestroyWindow(h);
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(SubclassTest, HookingAgainWithTheSameProcedureWorks) {
  HWND h = Target();
  Hooker* a = Hook(h, 'A');
  WNDPROC mine = a->Mine;
  // The closure is not freed, so installing the same Mine value again must still work.
  SetWindowLongPtr(h, GWLP_WNDPROC, a->Saved.ToLong());  // unhook, keep the closure
  EXPECT_EQ(Run(h), "");
  a->Saved = WNDPROC::FromLong(SetWindowLongPtr(h, GWLP_WNDPROC, mine.ToLong()));
  EXPECT_EQ(Run(h), "A");
}

TEST_F(SubclassTest, FreedClosureCallsAreHarmless) {
  HWND h = Target();
  WNDPROC p = MakeWndProcInstance([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 5; });
  EXPECT_TRUE(p.IsClosure());
  EXPECT_EQ(CallWindowProc(p, h, WM_APP, 0, 0), 5);
  FreeWndProcInstance(p);
  // A freed closure, and an empty WNDPROC below, return 0 instead of running anything.
  EXPECT_EQ(CallWindowProc(p, h, WM_APP, 0, 0), 0);
  EXPECT_EQ(CallWindowProc(WNDPROC(), h, WM_APP, 0, 0), 0);
}

namespace {
// id carries the tag letter; ref 1 removes this entry and ref 2 removes 'A'. DefSubclassProc
// passes the message on to the entry installed before this one.
LRESULT CALLBACK ChainProc(HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR ref) {
  if (m == WM_APP) {
    gTrail += char(id);
    // The middle entry removes itself (and optionally another one) while running.
    if (ref == 1) RemoveWindowSubclass(h, ChainProc, id);
    if (ref == 2) RemoveWindowSubclass(h, ChainProc, 'A');
  }
  return DefSubclassProc(h, m, w, l);
}
}  // namespace

TEST_F(SubclassTest, ExplicitChainRemovesInEveryOrder) {
  std::vector<int> order = {0, 1, 2};
  do {
    HWND h = Target();
    const char ids[3] = {'A', 'B', 'C'};
    for (char id : ids) EXPECT_TRUE(SetWindowSubclass(h, ChainProc, UINT_PTR(id), 0));
    EXPECT_EQ(Run(h), "CBA");
    std::string remaining = "CBA";
    for (int i : order) {
      EXPECT_TRUE(RemoveWindowSubclass(h, ChainProc, UINT_PTR(ids[i])));
      // Removing an id that is already gone reports false.
      EXPECT_FALSE(RemoveWindowSubclass(h, ChainProc, UINT_PTR(ids[i])));
      remaining.erase(remaining.find(ids[i]), 1);
      EXPECT_EQ(Run(h), remaining);
    }
    // One Run before the loop plus three inside it.
    EXPECT_EQ(Rec().Count(h, WM_APP), 4);  // the window procedure got every message
    DestroyWindow(h);
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(SubclassTest, EntriesRemovedWhileRunning) {
  HWND h = Target();
  SetWindowSubclass(h, ChainProc, 'A', 0);
  SetWindowSubclass(h, ChainProc, 'B', 1);  // removes itself
  SetWindowSubclass(h, ChainProc, 'C', 2);  // removes A, which has not run yet
  // C runs first and removes A, then B runs and removes itself. A is no longer in the chain, so
  // the trail is "CB" and only C is left for the second Run.
  EXPECT_EQ(Run(h), "CB");
  EXPECT_EQ(Run(h), "C");
  DWORD_PTR ref = 0;
  EXPECT_TRUE(GetWindowSubclass(h, ChainProc, 'C', &ref));
  EXPECT_EQ(ref, 2u);
  EXPECT_FALSE(GetWindowSubclass(h, ChainProc, 'A', &ref));
  EXPECT_EQ(Rec().Count(h, WM_APP), 2);
}

}  // namespace
