// WH_CBT notifications (and their vetoes) and WM_MOUSEHOVER through TrackMouseEvent on the clock.
#include "helpers_win.h"

namespace {

// One hook call as received: code, wParam and lParam unchanged.
struct TCbtCall {
  int Code;
  WPARAM W;
  LPARAM L;
};

// SetUp installs a WH_CBT hook on the current thread after the base reset, so the hook sees every
// window the test creates. Fields that live behind hook pointers are copied out inside the
// callback.
class CbtTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    Calls.clear();
    // -1 matches no HCBT code, so nothing is vetoed until a test sets Veto.
    Veto = -1;
    Hook = SetWindowsHookEx(
        WH_CBT,
        [this](int code, WPARAM w, LPARAM l) -> LRESULT {
          Calls.push_back({code, w, l});
          if (code == HCBT_CREATEWND) {
            auto* cbt = reinterpret_cast<CBT_CREATEWND*>(l);
            // The CBT_CREATEWND data is only valid during the hook, so class and width are copied
            // now. A null pointer gives "" and -1.
            CreatedClass = cbt && cbt->lpcs && cbt->lpcs->lpszClass ? cbt->lpcs->lpszClass : "";
            CreatedWidth = cbt && cbt->lpcs ? cbt->lpcs->cx : -1;
            // Counts the messages already logged for the new window; 0 shows the hook runs before
            // the window's first message.
            HeardBeforeCreateHook = int(Rec().Ids(reinterpret_cast<HWND>(w)).size());
          }
          if (code == HCBT_ACTIVATE) ActivateFrom = reinterpret_cast<CBTACTIVATESTRUCT*>(l)->hWndActive;
          // A nonzero answer vetoes the action, and the next hook is not called.
          if (code == Veto) return 1;
          return CallNextHookEx(Hook, code, w, l);
        },
        nullptr, GetCurrentThreadId());
  }
  void TearDown() override {
    // The hook is removed before the base reset, so the reset cannot call a lambda holding this
    // fixture.
    UnhookWindowsHookEx(Hook);
    WinTest::TearDown();
  }
  // Matches wParam as a window, which fits the codes that carry a window in wParam. It does not
  // fit HCBT_SYSCOMMAND, whose wParam is the command.
  int CountOf(int code, HWND h) const {
    int n = 0;
    for (auto& c : Calls)
      if (c.Code == code && reinterpret_cast<HWND>(c.W) == h) ++n;
    return n;
  }
  HHOOK Hook = nullptr;
  std::vector<TCbtCall> Calls;
  int Veto = -1;
  std::string CreatedClass;
  int CreatedWidth = 0;
  int HeardBeforeCreateHook = -1;
  HWND ActivateFrom = nullptr;
};

TEST_F(CbtTest, LifecycleAndStateChangesAreAnnouncedBeforeTheyHappen) {
  HWND a = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, Bounds(10, 10, 300, 200));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(CountOf(HCBT_CREATEWND, a), 1);
  EXPECT_EQ(CreatedClass, TestClass());
  EXPECT_EQ(CreatedWidth, 300);
  EXPECT_EQ(HeardBeforeCreateHook, 0);  // before the window hears anything
  HWND b = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, Bounds(40, 40, 300, 200));
  // b was created last and is active, so activating a must report b as the window losing
  // activation.
  SetForegroundWindow(a);
  EXPECT_GE(CountOf(HCBT_ACTIVATE, a), 1);
  EXPECT_EQ(ActivateFrom, b);
  // Cleared so that the minmax list holds only the three ShowWindow calls below.
  Calls.clear();
  ShowWindow(a, SW_MAXIMIZE);
  ShowWindow(a, SW_RESTORE);
  ShowWindow(a, SW_MINIMIZE);
  std::vector<LPARAM> minmax;
  for (auto& c : Calls)
    if (c.Code == HCBT_MINMAX && reinterpret_cast<HWND>(c.W) == a) minmax.push_back(c.L);
  // HCBT_MINMAX carries the SW_ command in lParam, one call per ShowWindow, in call order.
  EXPECT_EQ(minmax, (std::vector<LPARAM>{SW_MAXIMIZE, SW_RESTORE, SW_MINIMIZE}));
  SetFocus(b);
  EXPECT_GE(CountOf(HCBT_SETFOCUS, b), 1);
  SendMessage(b, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  bool sys = false;
  // Checks c.W directly, because for this code wParam is SC_MINIMIZE, not a window.
  for (auto& c : Calls) sys = sys || (c.Code == HCBT_SYSCOMMAND && c.W == SC_MINIMIZE);
  EXPECT_TRUE(sys);
  DestroyWindow(b);
  EXPECT_EQ(CountOf(HCBT_DESTROYWND, b), 1);
}

TEST_F(CbtTest, AnsweringNonzeroVetoesTheAction) {
  HWND keep = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, Bounds(10, 10, 300, 200));
  HWND other = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, Bounds(60, 60, 300, 200));
  auto countWindows = [] {
    int n = 0;
    EnumWindows([&](HWND, LPARAM) { ++n; return TRUE; }, 0);
    return n;
  };
  // Baseline for the create case: a vetoed creation must leave this count unchanged.
  const int windowsBefore = countWindows();
  struct TCase {
    const char* Name;
    int Code;
    std::function<void()> Act;
    std::function<void()> Check;
  };
  const TCase cases[] = {
      {"create", HCBT_CREATEWND,
       [&] { EXPECT_EQ(MakeWindow(WS_POPUP, 0, Bounds(0, 0, 10, 10)), nullptr); },
       [&] { EXPECT_EQ(countWindows(), windowsBefore); }},
      {"destroy", HCBT_DESTROYWND, [&] { EXPECT_FALSE(DestroyWindow(keep)); }, [&] { EXPECT_TRUE(IsWindow(keep)); }},
      {"minimise", HCBT_MINMAX, [&] { ShowWindow(keep, SW_MINIMIZE); }, [&] { EXPECT_FALSE(IsIconic(keep)); }},
      {"activate", HCBT_ACTIVATE, [&] { SetForegroundWindow(keep); },
       [&] { EXPECT_EQ(GetActiveWindow(), other); }},
      {"focus", HCBT_SETFOCUS, [&] { SetFocus(keep); }, [&] { EXPECT_NE(GetFocus(), keep); }},
  };
  // Makes other active first, so a vetoed activation of keep shows up as other still being active.
  SetForegroundWindow(other);
  ASSERT_EQ(GetActiveWindow(), other);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The cases run in order on the same windows. The destroy case comes early and, being vetoed,
    // leaves keep alive for the minimise, activate and focus cases.
    Veto = c.Code;
    c.Act();
    c.Check();
    Veto = -1;
  }
  // With the veto gone, the same actions go through.
  SetForegroundWindow(keep);
  EXPECT_EQ(GetActiveWindow(), keep);
  EXPECT_TRUE(DestroyWindow(keep));
}

// ----- hover ----------------------------------------------------------------------------------------

TEST_F(WinTest, HoverIsPostedAfterTheCursorRestsForTheHoverTime) {
  // The window spans screen 100..300, so the cursor at (150,150) is at client (50,50).
  HWND h = MakeWindow(WS_POPUP | WS_VISIBLE, 0, Bounds(100, 100, 200, 200));
  kxwin::InjectMouseMove(150, 150);
  kxwin::PumpMessages();
  TRACKMOUSEEVENT tme;
  tme.dwFlags = TME_HOVER;
  tme.hwndTrack = h;
  ASSERT_TRUE(TrackMouseEvent(&tme));
  TRACKMOUSEEVENT q;
  q.dwFlags = TME_QUERY;
  TrackMouseEvent(&q);
  EXPECT_NE(q.dwFlags & TME_HOVER, 0u);
  EXPECT_EQ(q.dwHoverTime, 400u);
  Rec().Clear();
  // 300 ms is less than the 400 ms hover time, so nothing has been posted yet.
  kxwin::RunFor(300);
  EXPECT_EQ(Rec().Count(h, WM_MOUSEHOVER), 0);
  // A move within the hover rectangle does not restart the wait; one outside it does.
  kxwin::InjectMouseMove(151, 151);
  kxwin::RunFor(50);
  // The move to (170,170) is 19 px away from (151,151) and leaves the hover rectangle, so the 400
  // ms wait restarts here.
  kxwin::InjectMouseMove(170, 170);
  kxwin::RunFor(100);  // 450 ms since the request, 100 since the big move
  EXPECT_EQ(Rec().Count(h, WM_MOUSEHOVER), 0);
  // 100 + 320 = 420 ms since the big move, which is past 400, so exactly one hover arrives.
  kxwin::RunFor(320);
  ASSERT_EQ(Rec().Count(h, WM_MOUSEHOVER), 1);
  const RecordedMsg* m = Rec().Last(h, WM_MOUSEHOVER);
  // Screen 170 minus the window's 100 gives 70.
  EXPECT_EQ(GET_X_LPARAM(m->LParam), 70);  // client coordinates
  EXPECT_EQ(GET_Y_LPARAM(m->LParam), 70);
  kxwin::RunFor(1000);
  EXPECT_EQ(Rec().Count(h, WM_MOUSEHOVER), 1);  // one notice per request

  // Custom time; leaving the window cancels; TME_CANCEL cancels.
  tme.dwHoverTime = 100;
  // Re-armed with 100 ms. The move to (10,10) leaves the window and ends the request, so the count
  // stays 1.
  TrackMouseEvent(&tme);
  kxwin::InjectMouseMove(10, 10);
  kxwin::RunFor(200);
  EXPECT_EQ(Rec().Count(h, WM_MOUSEHOVER), 1);
  kxwin::InjectMouseMove(150, 150);
  kxwin::PumpMessages();
  TrackMouseEvent(&tme);
  TRACKMOUSEEVENT cancel = tme;
  cancel.dwFlags = TME_HOVER | TME_CANCEL;
  // Cancelling the request just made means the 200 ms wait below posts nothing.
  TrackMouseEvent(&cancel);
  kxwin::RunFor(200);
  EXPECT_EQ(Rec().Count(h, WM_MOUSEHOVER), 1);
  TrackMouseEvent(&tme);
  // A fresh request with 100 ms fires within 120 ms, giving the second hover.
  kxwin::RunFor(120);
  EXPECT_EQ(Rec().Count(h, WM_MOUSEHOVER), 2);
  // A window destroyed while tracked posts nothing and nothing crashes.
  TrackMouseEvent(&tme);
  // Passes as long as RunFor returns without crashing. No message count is checked after the
  // destroy.
  DestroyWindow(h);
  kxwin::RunFor(200);
}

TEST_F(WinTest, NonClientHoverCarriesTheHitCodeAndTheScreenPoint) {
  HWND h = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, Bounds(100, 100, 300, 200));
  // y = 110 lies in the caption band just under the window's top edge at 100.
  kxwin::InjectMouseMove(200, 110);  // on the caption
  kxwin::PumpMessages();
  TRACKMOUSEEVENT tme;
  tme.dwFlags = TME_HOVER | TME_NONCLIENT;
  tme.hwndTrack = h;
  tme.dwHoverTime = 200;
  ASSERT_TRUE(TrackMouseEvent(&tme));
  kxwin::RunFor(250);
  EXPECT_EQ(Rec().Count(h, WM_MOUSEHOVER), 0);
  ASSERT_EQ(Rec().Count(h, WM_NCMOUSEHOVER), 1);
  const RecordedMsg* m = Rec().Last(h, WM_NCMOUSEHOVER);
  EXPECT_EQ(m->WParam, WPARAM(HTCAPTION));
  // Non-client hover reports the screen point, so (200,110) comes back unchanged.
  EXPECT_EQ(GET_X_LPARAM(m->LParam), 200);
  EXPECT_EQ(GET_Y_LPARAM(m->LParam), 110);
  // A non-client request ends when the cursor goes into the client area.
  TrackMouseEvent(&tme);
  // (200,200) is in the client area. That ends the non-client request before its 200 ms are up, so
  // neither count grows.
  kxwin::InjectMouseMove(200, 200);
  kxwin::RunFor(300);
  EXPECT_EQ(Rec().Count(h, WM_NCMOUSEHOVER), 1);
  EXPECT_EQ(Rec().Count(h, WM_MOUSEHOVER), 0);
}

TEST_F(WinTest, HoverTimeAndRectangleComeFromTheSystemSettings) {
  ASSERT_TRUE(SystemParametersInfo(SPI_SETMOUSEHOVERTIME, 250, nullptr, 0));
  ASSERT_TRUE(SystemParametersInfo(SPI_SETMOUSEHOVERWIDTH, 40, nullptr, 0));
  ASSERT_TRUE(SystemParametersInfo(SPI_SETMOUSEHOVERHEIGHT, 40, nullptr, 0));
  // A zero hover time is refused, and the earlier 250 stays in force, as the read below shows.
  EXPECT_FALSE(SystemParametersInfo(SPI_SETMOUSEHOVERTIME, 0, nullptr, 0));
  UINT v = 0;
  SystemParametersInfo(SPI_GETMOUSEHOVERTIME, 0, &v, 0);
  EXPECT_EQ(v, 250u);
  HWND h = MakeWindow(WS_POPUP | WS_VISIBLE, 0, Bounds(0, 0, 200, 200));
  kxwin::InjectMouseMove(100, 100);
  kxwin::PumpMessages();
  TRACKMOUSEEVENT tme;
  tme.dwFlags = TME_HOVER;
  tme.hwndTrack = h;
  TrackMouseEvent(&tme);
  kxwin::RunFor(100);
  kxwin::InjectMouseMove(115, 115);  // inside the 40 x 40 rectangle
  // 100 + 160 = 260 ms, past 250. If the move had restarted the wait, the hover would not be due
  // until 350 ms.
  kxwin::RunFor(160);
  EXPECT_EQ(Rec().Count(h, WM_MOUSEHOVER), 1);
}

}  // namespace
