// The second light-weight timer unit looks timers up by identifier too: a WM_TIMER whose parameter
// names a timer object, a freed timer or nothing is not dispatched.
#include <gtest/gtest.h>

#include <memory>

#include "uKxSimpleTimer.h"
#include "win/Desktop.h"

TEST(KxSimpleTimerStale, MessagesNamingObjectsOrFreedTimersAreIgnored) {
  kxwin::ResetWindowSystem();
  int live = 0, gone = 0;
  auto keep = std::make_unique<uKxSimpleTimer::TSimpleTimer>(100, [&](TObject*) { ++live; });
  auto* freed = new uKxSimpleTimer::TSimpleTimer(100, [&](TObject*) { ++gone; });
  keep->SetEnabled(true);
  freed->SetEnabled(true);
  HWND w = uKxSimpleTimer::GetSimpleTimerWindow();
  ASSERT_NE(w, nullptr);

  kxwin::AdvanceClock(100);  // both are due
  delete freed;
  kxwin::PumpMessages();
  EXPECT_EQ(live, 1);
  EXPECT_EQ(gone, 0);

  // Object addresses and zero are not identifiers.
  SendMessage(w, WM_TIMER, reinterpret_cast<WPARAM>(keep.get()), 0);
  SendMessage(w, WM_TIMER, reinterpret_cast<WPARAM>(freed), 0);
  SendMessage(w, WM_TIMER, 0, 0);
  EXPECT_EQ(live, 1);
  EXPECT_EQ(gone, 0);

  // A disabled timer ignores the ticks it would have had.
  keep->SetEnabled(false);
  kxwin::RunFor(500);
  EXPECT_EQ(live, 1);
  keep.reset();
  kxwin::ResetWindowSystem();
}
