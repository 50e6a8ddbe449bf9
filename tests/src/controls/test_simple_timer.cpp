// The light-weight timers: firing on the virtual clock, the shared hidden window of each timer
// unit, enabling, suspending and one-shot mode, the counters, and stale WM_TIMER messages.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "uKxSimpleTimer.h"
#include "uSimpleTimer.h"
#include "win/Desktop.h"
#include "win/Windows.h"

namespace {

class SimpleTimerTest : public ::testing::Test {
 protected:
  void SetUp() override { kxwin::ResetWindowSystem(); }
  void TearDown() override { kxwin::ResetWindowSystem(); }
};

// Counts the events of a timer and remembers the senders.
struct Counter {
  int Count = 0;
  std::vector<TObject*> Senders;
  TNotifyEvent Handler() {
    return [this](TObject* s) {
      ++Count;
      Senders.push_back(s);
    };
  }
};

TEST_F(SimpleTimerTest, FiresOncePerIntervalWithItselfAsSender) {
  Counter c;
  auto t = std::make_unique<TSimpleTimer>(100, c.Handler());
  EXPECT_FALSE(t->Enabled());  // created disabled
  kxwin::RunFor(500);
  EXPECT_EQ(c.Count, 0);
  t->SetEnabled(true);
  EXPECT_TRUE(t->Enabled());
  kxwin::RunFor(99);
  EXPECT_EQ(c.Count, 0);
  kxwin::RunFor(1);
  EXPECT_EQ(c.Count, 1);
  kxwin::RunFor(900);
  EXPECT_EQ(c.Count, 10);
  EXPECT_EQ(c.Senders.back(), t.get());
  t->SetEnabled(false);
  kxwin::RunFor(1000);
  EXPECT_EQ(c.Count, 10);
}

TEST_F(SimpleTimerTest, DefaultsAndProperties) {
  auto t = std::make_unique<TSimpleTimer>();
  EXPECT_EQ(t->Interval(), 1000u);
  EXPECT_EQ(t->Tag(), 0);
  EXPECT_FALSE(t->AutoDisable());
  EXPECT_FALSE(t->OnTimer());
  t->SetTag(-5);
  EXPECT_EQ(t->Tag(), -5);
  // Identifiers are distinct per timer.
  auto u = std::unique_ptr<TSimpleTimer>(TSimpleTimer::CreateEx(10, nullptr));
  EXPECT_NE(t->TimerId(), u->TimerId());
  EXPECT_NE(t->TimerId(), 0u);
}

TEST_F(SimpleTimerTest, InstancesShareOneWindowAndFireIndependently) {
  EXPECT_EQ(GetSimpleTimerWindow(), nullptr);
  EXPECT_EQ(GetSimpleTimerCount(), 0);
  Counter a, b, c;
  auto ta = std::make_unique<TSimpleTimer>(100, a.Handler());
  HWND shared = GetSimpleTimerWindow();
  ASSERT_NE(shared, nullptr);
  EXPECT_TRUE(IsWindow(shared));
  EXPECT_FALSE(IsWindowVisible(shared));
  auto tb = std::make_unique<TSimpleTimer>(100, b.Handler());
  auto tc = std::make_unique<TSimpleTimer>(250, c.Handler());
  EXPECT_EQ(GetSimpleTimerWindow(), shared);
  EXPECT_EQ(GetSimpleTimerCount(), 3);
  ta->SetEnabled(true);
  tb->SetEnabled(true);
  tc->SetEnabled(true);
  EXPECT_EQ(GetSimpleTimerActiveCount(), 3);
  kxwin::RunFor(500);
  EXPECT_EQ(a.Count, 5);
  EXPECT_EQ(b.Count, 5);
  EXPECT_EQ(c.Count, 2);

  // Freeing one leaves the others running on the same window.
  ta.reset();
  EXPECT_EQ(GetSimpleTimerCount(), 2);
  EXPECT_EQ(GetSimpleTimerActiveCount(), 2);
  kxwin::RunFor(500);
  EXPECT_EQ(a.Count, 5);
  EXPECT_EQ(b.Count, 10);
  EXPECT_EQ(c.Count, 4);
  EXPECT_EQ(GetSimpleTimerWindow(), shared);

  // The last one takes the window with it; a new timer makes a new one.
  tb.reset();
  tc.reset();
  EXPECT_EQ(GetSimpleTimerWindow(), nullptr);
  EXPECT_FALSE(IsWindow(shared));
  EXPECT_EQ(GetSimpleTimerCount(), 0);
  EXPECT_EQ(GetSimpleTimerActiveCount(), 0);
  Counter d;
  auto td = std::make_unique<TSimpleTimer>(50, d.Handler());
  ASSERT_NE(GetSimpleTimerWindow(), nullptr);
  EXPECT_TRUE(IsWindow(GetSimpleTimerWindow()));
  EXPECT_TRUE(td->Start());
  kxwin::RunFor(100);
  EXPECT_EQ(d.Count, 2);
}

TEST_F(SimpleTimerTest, ZeroIntervalCannotStart) {
  Counter c;
  auto t = std::make_unique<TSimpleTimer>(0, c.Handler());
  EXPECT_FALSE(t->Start());
  t->SetEnabled(true);
  EXPECT_FALSE(t->Enabled());
  EXPECT_EQ(GetSimpleTimerActiveCount(), 0);
  kxwin::RunFor(1000);
  EXPECT_EQ(c.Count, 0);
}

TEST_F(SimpleTimerTest, ZeroIntervalSuspendsAndANewIntervalResumes) {
  Counter c;
  auto t = std::make_unique<TSimpleTimer>(100, c.Handler());
  t->SetEnabled(true);
  kxwin::RunFor(250);
  EXPECT_EQ(c.Count, 2);
  t->SetInterval(0);
  EXPECT_TRUE(t->Enabled());
  EXPECT_EQ(GetSimpleTimerActiveCount(), 0);
  kxwin::RunFor(2000);
  EXPECT_EQ(c.Count, 2);
  t->SetInterval(500);
  EXPECT_TRUE(t->Enabled());
  EXPECT_EQ(GetSimpleTimerActiveCount(), 1);
  kxwin::RunFor(499);
  EXPECT_EQ(c.Count, 2);
  kxwin::RunFor(1001);
  EXPECT_EQ(c.Count, 5);
}

TEST_F(SimpleTimerTest, IntervalChangeRestartsARunningTimerOnly) {
  Counter c;
  auto t = std::make_unique<TSimpleTimer>(100, c.Handler());
  t->SetInterval(300);  // disabled: only stored
  EXPECT_FALSE(t->Enabled());
  kxwin::RunFor(1000);
  EXPECT_EQ(c.Count, 0);
  t->SetEnabled(true);
  kxwin::RunFor(250);
  t->SetInterval(100);  // restarts the period from now
  kxwin::RunFor(99);
  EXPECT_EQ(c.Count, 0);
  kxwin::RunFor(1);
  EXPECT_EQ(c.Count, 1);
  // Setting the same value again does not restart the period.
  kxwin::RunFor(50);
  t->SetInterval(100);
  kxwin::RunFor(50);
  EXPECT_EQ(c.Count, 2);
}

TEST_F(SimpleTimerTest, OneShotDeliversOncePerStart) {
  auto t = std::make_unique<TSimpleTimer>();
  t->SetInterval(100);
  t->SetAutoDisable(true);
  int count = 0;
  bool enabledInside = true;
  t->SetOnTimer([&](TObject* s) {
    ++count;
    enabledInside = static_cast<TSimpleTimer*>(s)->Enabled();
  });
  EXPECT_TRUE(t->Start());
  kxwin::RunFor(1000);
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(enabledInside);
  EXPECT_FALSE(t->Enabled());
  EXPECT_EQ(GetSimpleTimerActiveCount(), 0);
  t->Start();
  kxwin::RunFor(1000);
  EXPECT_EQ(count, 2);
}

TEST_F(SimpleTimerTest, ActiveCountFollowsTheSystemTimers) {
  auto t = std::make_unique<TSimpleTimer>(100, [](TObject*) {});
  auto u = std::make_unique<TSimpleTimer>(100, [](TObject*) {});
  EXPECT_TRUE(t->Start());
  EXPECT_TRUE(t->Start());  // restarting does not count twice
  EXPECT_EQ(GetSimpleTimerActiveCount(), 1);
  u->SetEnabled(true);
  EXPECT_EQ(GetSimpleTimerActiveCount(), 2);
  EXPECT_TRUE(t->Stop(true));
  EXPECT_FALSE(t->Enabled());
  EXPECT_EQ(GetSimpleTimerActiveCount(), 1);
  EXPECT_FALSE(t->Stop(true));  // nothing to kill: quiet, count unchanged
  EXPECT_EQ(GetSimpleTimerActiveCount(), 1);
  // Stop(false) kills the system timer but leaves Enabled set.
  EXPECT_TRUE(u->Stop(false));
  EXPECT_TRUE(u->Enabled());
  EXPECT_EQ(GetSimpleTimerActiveCount(), 0);
  u.reset();  // freeing an enabled-but-stopped timer kills nothing more
  EXPECT_EQ(GetSimpleTimerActiveCount(), 0);
  EXPECT_EQ(GetSimpleTimerCount(), 1);
}

TEST_F(SimpleTimerTest, ClearingTheHandlerSuspendsUntilStarted) {
  Counter c;
  auto t = std::make_unique<TSimpleTimer>(100, c.Handler());
  t->SetEnabled(true);
  kxwin::RunFor(100);
  EXPECT_EQ(c.Count, 1);
  t->SetOnTimer(nullptr);
  EXPECT_TRUE(t->Enabled());
  EXPECT_EQ(GetSimpleTimerActiveCount(), 0);
  t->SetOnTimer(c.Handler());  // does not restart by itself
  kxwin::RunFor(500);
  EXPECT_EQ(c.Count, 1);
  EXPECT_TRUE(t->Start());
  kxwin::RunFor(200);
  EXPECT_EQ(c.Count, 3);
}

TEST_F(SimpleTimerTest, StaleTimerMessagesAreIgnored) {
  Counter a, b;
  auto ta = std::make_unique<TSimpleTimer>(100, a.Handler());
  auto tb = std::make_unique<TSimpleTimer>(100, b.Handler());
  HWND w = GetSimpleTimerWindow();
  ta->SetEnabled(true);
  tb->SetEnabled(true);
  UINT_PTR idA = ta->TimerId();

  // A timer freed while its message is due and another one is queued by hand (sent directly as
  // well, in case the queue drops it).
  kxwin::AdvanceClock(100);
  PostMessage(w, WM_TIMER, idA, 0);
  ta.reset();
  kxwin::PumpMessages();
  SendMessage(w, WM_TIMER, idA, 0);
  EXPECT_EQ(a.Count, 0);
  EXPECT_EQ(b.Count, 1);

  // A killed (but live) timer ignores a message naming it.
  tb->SetEnabled(false);
  SendMessage(w, WM_TIMER, tb->TimerId(), 0);
  EXPECT_EQ(b.Count, 1);

  // Identifiers that were never handed out, including object addresses, are not dispatched.
  Counter bogus;
  SendMessage(w, WM_TIMER, reinterpret_cast<WPARAM>(&bogus), 0);
  SendMessage(w, WM_TIMER, reinterpret_cast<WPARAM>(tb.get()), 0);
  SendMessage(w, WM_TIMER, 0, 0);
  EXPECT_EQ(b.Count, 1);
  EXPECT_EQ(bogus.Count, 0);

  // A new timer does not inherit the freed timer's identifier.
  Counter c;
  auto tc = std::make_unique<TSimpleTimer>(100, c.Handler());
  EXPECT_NE(tc->TimerId(), idA);
  tc->SetEnabled(true);
  SendMessage(w, WM_TIMER, idA, 0);
  EXPECT_EQ(c.Count, 0);
}

TEST_F(SimpleTimerTest, HandlerMayFreeItsOwnTimer) {
  int count = 0;
  TSimpleTimer* t = nullptr;
  t = new TSimpleTimer(100, [&](TObject* s) {
    ++count;
    EXPECT_EQ(s, t);
    delete t;
    t = nullptr;
  });
  t->SetEnabled(true);
  kxwin::RunFor(1000);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(GetSimpleTimerCount(), 0);
  EXPECT_EQ(GetSimpleTimerWindow(), nullptr);
}

TEST_F(SimpleTimerTest, TheTwoUnitsKeepSeparateWindowsAndCounters) {
  Counter a, b;
  auto ta = std::make_unique<TSimpleTimer>(100, a.Handler());
  auto tb = std::make_unique<uKxSimpleTimer::TSimpleTimer>(100, b.Handler());
  ASSERT_NE(uKxSimpleTimer::GetSimpleTimerWindow(), nullptr);
  EXPECT_NE(uKxSimpleTimer::GetSimpleTimerWindow(), GetSimpleTimerWindow());
  EXPECT_EQ(GetSimpleTimerCount(), 1);
  EXPECT_EQ(uKxSimpleTimer::GetSimpleTimerCount(), 1);
  tb->SetEnabled(true);
  EXPECT_EQ(GetSimpleTimerActiveCount(), 0);
  EXPECT_EQ(uKxSimpleTimer::GetSimpleTimerActiveCount(), 1);
  kxwin::RunFor(300);
  EXPECT_EQ(a.Count, 0);
  EXPECT_EQ(b.Count, 3);
  tb.reset();
  EXPECT_EQ(uKxSimpleTimer::GetSimpleTimerWindow(), nullptr);
  EXPECT_NE(GetSimpleTimerWindow(), nullptr);
}

}  // namespace
