// Value animation on the virtual clock: ticks follow the curve over time, the finish event, start
// delays, stopping and restarting, zero lengths and the 32-bit tick counter wrapping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "uKxAE.h"
#include "uSimpleTimer.h"
#include "win/Desktop.h"
#include "win/Windows.h"

namespace {

// One recorded tick: the virtual clock when the handler ran and the value it received.
struct Tick {
  std::uint64_t At;  // clock when the tick arrived
  double Value;
};

class AnimateTest : public ::testing::Test {
 protected:
  // The window system is reset before the animation is made, so each test starts on a fresh clock
  // and timer state.
  void SetUp() override {
    kxwin::ResetWindowSystem();
    Anim = std::make_unique<TKxAnimateEasing>();
  }
  void TearDown() override {
    // The animation is destroyed before the reset, while the window system it was made under still
    // exists.
    Anim.reset();
    kxwin::ResetWindowSystem();
  }
  TAnimateTickEvent OnTick() {
    // Checks that the sender is the animation object itself and records the clock time with the
    // value.
    return [this](TObject* s, Extended v) {
      EXPECT_EQ(s, Anim.get());
      Ticks.push_back({kxwin::ClockNow(), double(v)});
    };
  }
  TANotifyEvent OnFinish() {
    // Counts finish events and keeps the clock time of the last one.
    return [this](TObject* s) {
      EXPECT_EQ(s, Anim.get());
      ++Finished;
      FinishedAt = kxwin::ClockNow();
    };
  }
  std::unique_ptr<TKxAnimateEasing> Anim;
  std::vector<Tick> Ticks;
  int Finished = 0;
  std::uint64_t FinishedAt = 0;
};

TEST_F(AnimateTest, TicksFollowTheCurveUntilTheLengthIsReached) {
  std::uint64_t start = kxwin::ClockNow();
  // Start 20, change 100, length 100 ms, quad ease-in: value = 20 + 100 * p * p with p = elapsed /
  // 100, so at 50 ms the value is 20 + 100 * 0.25 = 45.
  Anim->Animating(20, 100, 100, etQuadEaseIn, OnTick(), OnFinish());
  EXPECT_TRUE(Ticks.empty());  // nothing happens before the first cycle
  kxwin::RunFor(500);
  ASSERT_EQ(Ticks.size(), 10u);  // every 10 ms up to and including 100 ms
  for (const Tick& t : Ticks) {
    double p = double(t.At - start) / 100.0;
    EXPECT_NEAR(t.Value, 20 + 100 * p * p, 1e-9) << "at " << t.At - start;
  }
  EXPECT_EQ(Ticks.front().At - start, 10u);
  EXPECT_NEAR(Ticks.back().Value, 120, 1e-9);
  EXPECT_EQ(Finished, 1);
  EXPECT_EQ(FinishedAt - start, 100u);
  EXPECT_FALSE(Anim->Busy());
}

TEST_F(AnimateTest, CycleTimeSetsTheTickRateAndTheLastTickMayPassTheEnd) {
  std::uint64_t start = kxwin::ClockNow();
  // A 30 ms cycle gives ticks at 30, 60, 90 and 120 ms. The tick at 120 carries p = 1.2, so its
  // value is 1000 * 1.44 = 1440, not 1000.
  Anim->Animating(0, 1000, 100, etQuadEaseIn, 30, -1, OnTick(), OnFinish());
  kxwin::RunFor(500);
  ASSERT_EQ(Ticks.size(), 4u);  // 30, 60, 90, 120
  EXPECT_EQ(Ticks.back().At - start, 120u);
  EXPECT_NEAR(Ticks.back().Value, 1000 * 1.2 * 1.2, 1e-9);  // progress is not clamped
  EXPECT_EQ(Finished, 1);
}

TEST_F(AnimateTest, StartDelayPostponesTheStartOfTiming) {
  std::uint64_t start = kxwin::ClockNow();
  // A 200 ms delay, a 10 ms cycle and a 50 ms length put the ticks at 210 to 250 ms, five in all,
  // and the finish at 250 ms.
  Anim->Animating(0, 100, 50, etQuadEaseIn, 10, 200, OnTick(), OnFinish());
  kxwin::RunFor(200);
  EXPECT_TRUE(Ticks.empty());
  EXPECT_TRUE(Anim->Busy());
  kxwin::RunFor(10);
  ASSERT_EQ(Ticks.size(), 1u);
  // Elapsed time counts from the end of the delay.
  EXPECT_NEAR(Ticks[0].Value, 100 * 0.2 * 0.2, 1e-9);
  kxwin::RunFor(500);
  EXPECT_EQ(Ticks.size(), 5u);
  EXPECT_EQ(FinishedAt - start, 250u);
}

TEST_F(AnimateTest, StopAnimatingFinishesFromAnyState) {
  // With no run stored, StopAnimating has no finish handler to call.
  Anim->StopAnimating();  // idle
  EXPECT_EQ(Finished, 0);  // no handler stored yet
  Anim->Animating(0, 100, 1000, etSineEaseOut, OnTick(), OnFinish());
  // 35 ms of a 10 ms cycle gives ticks at 10, 20 and 30 ms.
  kxwin::RunFor(35);
  EXPECT_EQ(Ticks.size(), 3u);
  Anim->StopAnimating();
  EXPECT_EQ(Finished, 1);
  EXPECT_FALSE(Anim->Busy());
  kxwin::RunFor(2000);
  EXPECT_EQ(Ticks.size(), 3u);
  EXPECT_EQ(Finished, 1);
  // During a start delay as well.
  Anim->Animating(0, 100, 1000, etSineEaseOut, 10, 300, OnTick(), OnFinish());
  kxwin::RunFor(100);
  // Stopping during the start delay still calls the finish handler once, and no tick ever follows.
  Anim->StopAnimating();
  EXPECT_EQ(Finished, 2);
  kxwin::RunFor(2000);
  EXPECT_EQ(Ticks.size(), 3u);
}

TEST_F(AnimateTest, ANewCallReplacesTheRunningAnimation) {
  Anim->Animating(0, 100, 1000, etQuadEaseIn, OnTick(), OnFinish());
  kxwin::RunFor(500);
  std::vector<Tick> second;
  int secondFinished = 0;
  std::uint64_t restart = kxwin::ClockNow();
  // The second run goes from 500 with change -100, so it ends at 400. The first run's handlers are
  // never called again, not even its finish.
  Anim->Animating(
      500, -100, 100, etCubicEaseOut, [&](TObject*, Extended v) { second.push_back({kxwin::ClockNow(), double(v)}); },
      [&](TObject*) { ++secondFinished; });
  std::size_t firstTicks = Ticks.size();
  kxwin::RunFor(1000);
  EXPECT_EQ(Ticks.size(), firstTicks);
  EXPECT_EQ(Finished, 0);
  EXPECT_EQ(secondFinished, 1);
  ASSERT_EQ(second.size(), 10u);
  EXPECT_NEAR(second.back().Value, 400, 1e-9);
  // Timing restarts from the new call: the first tick of the new run comes one 10 ms cycle after
  // it.
  EXPECT_EQ(second.front().At - restart, 10u);
}

TEST_F(AnimateTest, HandlersMayRestartOrStopFromATick) {
  int restarts = 0;
  Anim->Animating(0, 10, 30, etQuadEaseIn, 10, -1,
                  [&](TObject*, Extended) {
                    // Restarting from inside the first tick: the new run, 30 ms long at the
                    // default 10 ms cycle, must give exactly three ticks and one finish.
                    if (restarts++ == 0) Anim->Animating(0, 10, 30, etQuadEaseIn, OnTick(), OnFinish());
                  },
                  nullptr);
  kxwin::RunFor(200);
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(Ticks.size(), 3u);  // the restarted run is not cut short or doubled
  EXPECT_EQ(Finished, 1);

  Ticks.clear();
  Anim->Animating(0, 10, 1000, etQuadEaseIn, 10, -1,
                  [&](TObject*, Extended) { Anim->StopAnimating(); }, OnFinish());
  kxwin::RunFor(200);
  EXPECT_EQ(Finished, 2);  // once, from StopAnimating
  EXPECT_FALSE(Anim->Busy());
}

TEST_F(AnimateTest, ZeroOrNegativeLengthEndsAtOnceWithTheEndValue) {
  for (std::int32_t len : {0, -50}) {
    SCOPED_TRACE(len);
    Ticks.clear();
    Finished = 0;
    // The length 0 or -50 still yields one tick with the end value 5 + 20 = 25, which must also be
    // a finite number.
    Anim->Animating(5, 20, len, etBackEaseIn, OnTick(), OnFinish());
    kxwin::RunFor(500);
    ASSERT_EQ(Ticks.size(), 1u);
    EXPECT_TRUE(std::isfinite(Ticks[0].Value));
    EXPECT_NEAR(Ticks[0].Value, 25, 1e-9);
    EXPECT_EQ(Finished, 1);
    EXPECT_FALSE(Anim->Busy());
  }
}

TEST_F(AnimateTest, ElapsedTimeSurvivesTheTickCounterWrapping) {
  // Start 40 ms before the 32-bit tick count wraps to 0.
  kxwin::AdvanceClock(0xFFFFFFFFull - 40);
  std::uint64_t start = kxwin::ClockNow();
  Anim->Animating(0, 100, 100, etQuadEaseIn, OnTick(), OnFinish());
  kxwin::RunFor(1000);
  ASSERT_EQ(Ticks.size(), 10u);
  for (const Tick& t : Ticks) {
    double p = double(t.At - start) / 100.0;
    EXPECT_NEAR(t.Value, 100 * p * p, 1e-9) << "at " << t.At - start;
  }
  EXPECT_EQ(Finished, 1);
  EXPECT_EQ(FinishedAt - start, 100u);
}

TEST_F(AnimateTest, AnimationTimersAreSharedLightWeightTimers) {
  // Two animation objects use two timers each on the one shared window.
  int before = GetSimpleTimerCount();
  auto other = std::make_unique<TKxAnimateEasing>();
  EXPECT_EQ(GetSimpleTimerCount(), before + 2);
  Anim->Animating(0, 100, 100, etQuadEaseIn);
  // While the run has no start delay, only one timer across both objects is active.
  EXPECT_EQ(GetSimpleTimerActiveCount(), 1);
  // Destroying the other, idle object must not disturb Anim, whose run still ends and releases its
  // active timer.
  other.reset();
  kxwin::RunFor(200);
  EXPECT_FALSE(Anim->Busy());
  EXPECT_EQ(GetSimpleTimerActiveCount(), 0);
}

}  // namespace
