// Timers on the virtual clock: firing counts, replacement, killing (also with WM_TIMER pending),
// low priority, callbacks and the tick counters.
#include "helpers_win.h"

namespace {

class TimerTest : public WinTest {};

TEST_F(TimerTest, FiresOncePerIntervalAsTheClockSteps) {
  HWND h = MakeWindow(WS_POPUP, 0, Bounds(0, 0, 50, 50));
  ASSERT_EQ(SetTimer(h, 3332, 50, nullptr), 3332u);
  kxwin::RunFor(49);
  EXPECT_EQ(Rec().Count(h, WM_TIMER), 0);
  kxwin::RunFor(1);
  EXPECT_EQ(Rec().Count(h, WM_TIMER), 1);
  kxwin::RunFor(1000);
  EXPECT_EQ(Rec().Count(h, WM_TIMER), 21);
  EXPECT_EQ(Rec().Last(h, WM_TIMER)->WParam, 3332u);
  EXPECT_EQ(Rec().Last(h, WM_TIMER)->LParam, 0);
}

TEST_F(TimerTest, MissedPeriodsDoNotPileUp) {
  HWND h = MakeWindow(WS_POPUP, 0, Bounds(0, 0, 50, 50));
  SetTimer(h, 1, 100, nullptr);
  kxwin::AdvanceClock(1000);  // the loop was busy for ten periods
  kxwin::PumpMessages();
  EXPECT_EQ(Rec().Count(h, WM_TIMER), 1);
}

TEST_F(TimerTest, ResettingAnIdReplacesTheTimer) {
  HWND h = MakeWindow(WS_POPUP, 0, Bounds(0, 0, 50, 50));
  SetTimer(h, 7, 100, nullptr);
  kxwin::RunFor(60);
  SetTimer(h, 7, 300, nullptr);  // restarts with the new interval
  kxwin::RunFor(299);
  EXPECT_EQ(Rec().Count(h, WM_TIMER), 0);
  kxwin::RunFor(1);
  EXPECT_EQ(Rec().Count(h, WM_TIMER), 1);
  // Another id on the same window is a separate timer.
  SetTimer(h, 8, 100, nullptr);
  kxwin::RunFor(300);
  EXPECT_EQ(Rec().Count(h, WM_TIMER), 1 + 1 + 3);
}

TEST_F(TimerTest, TimerMessagesComeAfterPostedMessages) {
  HWND h = MakeWindow(WS_POPUP, 0, Bounds(0, 0, 50, 50));
  SetTimer(h, 1, 10, nullptr);
  kxwin::AdvanceClock(20);
  PostMessage(h, WM_APP, 0, 0);
  PostMessage(h, WM_APP + 1, 0, 0);
  kxwin::PumpMessages();
  EXPECT_EQ(Names(Rec().Ids(h, {WM_APP, WM_APP + 1, WM_TIMER})),
            MsgName(WM_APP) + " " + MsgName(WM_APP + 1) + " TIMER");
}

TEST_F(TimerTest, KilledTimerNeverDeliversAgain) {
  HWND h = MakeWindow(WS_POPUP, 0, Bounds(0, 0, 50, 50));
  SetTimer(h, 5, 100, nullptr);
  kxwin::AdvanceClock(100);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, h, WM_TIMER, WM_TIMER, PM_NOREMOVE));  // due and visible
  EXPECT_TRUE(KillTimer(h, 5));
  EXPECT_FALSE(PeekMessage(&m, h, WM_TIMER, WM_TIMER, PM_NOREMOVE));
  EXPECT_FALSE(KillTimer(h, 5));
  kxwin::RunFor(1000);
  EXPECT_EQ(Rec().Count(h, WM_TIMER), 0);
  // Destroying the window kills its timers; a stale WM_TIMER posted by hand is dropped.
  SetTimer(h, 6, 100, nullptr);
  PostMessage(h, WM_TIMER, 6, 0);
  DestroyWindow(h);
  EXPECT_FALSE(KillTimer(h, 6));
  EXPECT_EQ(kxwin::PumpMessages(), 0);
}

namespace {
int gCallbackCount = 0;
HWND gCallbackHwnd = nullptr;
UINT_PTR gCallbackId = 0;
void CALLBACK CountingTimerProc(HWND h, UINT msg, UINT_PTR id, DWORD) {
  EXPECT_EQ(msg, WM_TIMER);
  gCallbackHwnd = h;
  gCallbackId = id;
  ++gCallbackCount;
}
}  // namespace

TEST_F(TimerTest, CallbacksRunInsteadOfTheWindowProcedure) {
  gCallbackCount = 0;
  HWND h = MakeWindow(WS_POPUP, 0, Bounds(0, 0, 50, 50));
  SetTimer(h, 9, 100, CountingTimerProc);
  UINT_PTR threadId = SetTimer(nullptr, 0, 250, CountingTimerProc);
  EXPECT_NE(threadId, 0u);
  kxwin::RunFor(500);
  EXPECT_EQ(gCallbackCount, 5 + 2);
  EXPECT_EQ(Rec().Count(h, WM_TIMER), 0);
  KillTimer(nullptr, threadId);
  KillTimer(h, 9);
  kxwin::RunFor(500);
  EXPECT_EQ(gCallbackCount, 7);
  // A WM_TIMER naming a callback of a killed timer is not dispatched.
  MSG fake{h, WM_TIMER, 9, LPARAM(reinterpret_cast<std::intptr_t>(&CountingTimerProc)), 0, {}};
  DispatchMessage(&fake);
  EXPECT_EQ(gCallbackCount, 7);
}

TEST_F(TimerTest, TickCountIs32BitAndWraps) {
  kxwin::AdvanceClock(0xFFFFFFF0ull);
  DWORD before = GetTickCount();
  kxwin::AdvanceClock(0x20);
  DWORD after = GetTickCount();
  EXPECT_EQ(after, 0x10u);
  EXPECT_EQ(DWORD(after - before), 0x20u);  // differences survive the wrap
  EXPECT_EQ(GetTickCount64(), 0x100000010ull);
}

TEST_F(TimerTest, BadTimerArguments) {
  EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(std::uintptr_t(0x12345678)), 1, 10, nullptr), 0u);
  EXPECT_FALSE(KillTimer(reinterpret_cast<HWND>(std::uintptr_t(0x12345678)), 1));
  EXPECT_FALSE(KillTimer(nullptr, 99));
  HWND h = MakeWindow(WS_POPUP, 0, Bounds(0, 0, 50, 50));
  SetTimer(h, 1, 0, nullptr);  // zero counts as the minimum interval
  kxwin::RunFor(100);
  EXPECT_EQ(Rec().Count(h, WM_TIMER), 10);
}

}  // namespace
