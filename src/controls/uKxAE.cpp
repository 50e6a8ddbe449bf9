/*
 * Easing curves and a timer-driven animator built on them. Each curve maps a progress p from 0 to
 * 1 onto a value that runs from firstNum (b) to firstNum + diff (b + c). GetEasingFunc picks a
 * curve by the ordinal of a TEasingType, and GenerateValues samples one curve into an array.
 * TKxAnimateEasing plays a curve in real time: Animating stores the parameters and starts either
 * the cycle timer or, for a positive StartDelay, a delay timer that fires once and then starts the
 * cycle timer. Each tick evaluates the curve at the elapsed share of AnimLength, reports the value
 * through OnTick and re-arms the timer until the length has passed, then calls OnFinish.
 */
#include "uKxAE.h"

#include <cmath>

#include "uSimpleTimer.h"
#include "win/Windows.h"

namespace {

constexpr Extended kPi = 3.14159265358979323846264338327950288L;
// Overshoot of the back curves: backEaseIn at p = 0.2 gives c * 0.04 * (2.70158 * 0.2 - 1.70158) ≈
// -0.046c, a dip below the start before the rise.
constexpr Extended kBackS = 1.70158L;
constexpr Extended kBackSInOut = 2.5949095L;  // 1.70158 * 1.525
constexpr Extended kElasticPeriod = 0.25L;

// Two to the power x, kept in Extended precision for the expo and elastic curves.
Extended Pow2(Extended x) { return std::exp2(x); }

}  // namespace

// ----- Curves --------------------------------------------------------------------------------

Extended TKxAnimateEasing::backEaseIn(Extended p, std::int32_t firstNum, std::int32_t diff) {
  Extended b = firstNum, c = diff, s = kBackS;
  return c * p * p * ((s + 1) * p - s) + b;
}

// Mirror of backEaseIn: it passes beyond b + c before settling, and at p = 1 (q = 0) it is exactly
// b + c.
Extended TKxAnimateEasing::backEaseOut(Extended p, std::int32_t firstNum, std::int32_t diff) {
  Extended b = firstNum, c = diff, s = kBackS;
  Extended q = p - 1;
  return c * (q * q * ((s + 1) * q + s) + 1) + b;
}

Extended TKxAnimateEasing::backEaseInOut(Extended p, std::int32_t firstNum, std::int32_t diff) {
  Extended b = firstNum, c = diff, s = kBackSInOut;
  // t = 2p splits the run into halves: the first half is the in-curve at half amplitude and the
  // second half is the mirrored out-curve, and both give b + c/2 at p = 0.5.
  Extended t = p / 0.5L;
  if (t < 1) return (c / 2) * t * t * ((s + 1) * t - s) + b;
  Extended u = t - 2;
  return (c / 2) * (u * u * ((s + 1) * u + s) + 2) + b;
}

Extended TKxAnimateEasing::bounceEaseIn(Extended p, std::int32_t firstNum, std::int32_t diff) {
  Extended b = firstNum, c = diff;
  // Mirror of bounceEaseOut: at p = 0 this is c - out(1) + b = b, because bounceEaseOut(1) returns
  // exactly c.
  return c - bounceEaseOut(1 - p, 0, diff) + b;
}

Extended TKxAnimateEasing::bounceEaseOut(Extended p, std::int32_t firstNum, std::int32_t diff) {
  Extended b = firstNum, c = diff;
  // Four parabolic arcs with a factor of 7.5625 = 2.75², split at p = 1/2.75, 2/2.75 and 2.5/2.75.
  // Each arc touches c at its ends and dips to 0.75c, 0.9375c and 0.984375c at its midpoint, so
  // the bounces get smaller. For example, p = 1/2.75 gives 7.5625 / 7.5625 = 1, which is exactly
  // c.
  if (p < 1 / 2.75L) return c * 7.5625L * p * p + b;
  if (p < 2 / 2.75L) {
    Extended u = p - 1.5L / 2.75L;
    return c * (7.5625L * u * u + 0.75L) + b;
  }
  if (p < 2.5L / 2.75L) {
    Extended u = p - 2.25L / 2.75L;
    return c * (7.5625L * u * u + 0.9375L) + b;
  }
  Extended u = p - 2.625L / 2.75L;
  return c * (7.5625L * u * u + 0.984375L) + b;
}

Extended TKxAnimateEasing::circEaseIn(Extended p, std::int32_t firstNum, std::int32_t diff) {
  Extended b = firstNum, c = diff;
  // A quarter circle. For p outside -1 to 1 the root is negative and the result is NaN.
  return -c * (std::sqrt(1 - p * p) - 1) + b;
}

Extended TKxAnimateEasing::circEaseOut(Extended p, std::int32_t firstNum, std::int32_t diff) {
  Extended b = firstNum, c = diff;
  Extended q = p - 1;
  return c * std::sqrt(1 - q * q) + b;
}

Extended TKxAnimateEasing::circEaseInOut(Extended p, std::int32_t firstNum, std::int32_t diff) {
  Extended b = firstNum, c = diff;
  Extended t = p / 0.5L;
  if (t < 1) return -(c / 2) * (std::sqrt(1 - t * t) - 1) + b;
  Extended u = t - 2;
  return (c / 2) * (std::sqrt(1 - u * u) + 1) + b;
}

Extended TKxAnimateEasing::cubicEaseIn(Extended p, std::int32_t firstNum, std::int32_t diff) {
  Extended b = firstNum, c = diff;
  return c * p * p * p + b;
}

Extended TKxAnimateEasing::cubicEaseOut(Extended p, std::int32_t firstNum, std::int32_t diff) {
  Extended b = firstNum, c = diff;
  Extended q = p - 1;
  return c * (q * q * q + 1) + b;
}

Extended TKxAnimateEasing::cubicEaseInOut(Extended p, std::int32_t firstNum, std::int32_t diff) {
  Extended b = firstNum, c = diff;
  Extended t = p / 0.5L;
  if (t < 1) return (c / 2) * t * t * t + b;
  Extended u = t - 2;
  return (c / 2) * (u * u * u + 2) + b;
}

// Elastic: period 0.25 of the duration, amplitude c; the phase shift s is P/4 for either sign of c
// (for c > 0, P/(2*pi)*asin(c/a) with a = c is P/4 as well).
Extended TKxAnimateEasing::elasticEaseIn(Extended p, std::int32_t firstNum, std::int32_t diff) {
  // The endpoints are returned outright because the sine formula does not land exactly on b or b +
  // c. The c == 0 test keeps asin(c / a) from computing 0/0.
  Extended b = firstNum, c = diff;
  if (p == 0) return b;
  if (p == 1) return b + c;
  if (c == 0) return b;
  Extended P = kElasticPeriod, a = c;
  Extended s = c < std::fabs(c) ? P / 4 : P / (2 * kPi) * std::asin(c / a);
  Extended q = p - 1;
  // The amplitude grows as 2^(10q), from 2^-10 at p = 0 up to 1 at p = 1, while the sine swings
  // four times over the run.
  return -(a * Pow2(10 * q) * std::sin((q - s) * (2 * kPi) / P)) + b;
}

Extended TKxAnimateEasing::elasticEaseOut(Extended p, std::int32_t firstNum, std::int32_t diff) {
  Extended b = firstNum, c = diff;
  // Here c == 0 is tested before the endpoints, which still keeps the 0/0 out of asin below.
  if (c == 0) return b;
  if (p == 0) return b;
  if (p == 1) return b + c;
  Extended P = kElasticPeriod, a = c;
  Extended s = c < std::fabs(c) ? P / 4 : P / (2 * kPi) * std::asin(c / a);
  return a * Pow2(-10 * p) * std::sin((p - s) * (2 * kPi) / P) + c + b;
}

Extended TKxAnimateEasing::expoEaseIn(Extended p, std::int32_t firstNum, std::int32_t diff) {
  Extended b = firstNum, c = diff;
  if (p == 0) return b;
  // 2^(10(p-1)) at p just above 0 is about 0.000977. Subtracting 0.001c starts the curve next to b
  // without a jump, and at p = 1 the value is b + 0.999c.
  return c * Pow2(10 * (p - 1)) + b - c * 0.001L;
}

Extended TKxAnimateEasing::expoEaseOut(Extended p, std::int32_t firstNum, std::int32_t diff) {
  Extended b = firstNum, c = diff;
  if (p == 1) return b + c;
  // Without the factor, p near 1 gives 1 - 2^-10 ≈ 0.99902 of c. The factor 1.001 lifts this to
  // about 1.00002c, which meets the exact b + c returned at p = 1.
  return c * 1.001L * (1 - Pow2(-10 * p)) + b;
}

Extended TKxAnimateEasing::expoEaseInOut(Extended p, std::int32_t firstNum, std::int32_t diff) {
  Extended b = firstNum, c = diff;
  if (p == 0) return b;
  if (p == 1) return b + c;
  Extended t = p / 0.5L;
  // The same offset and scale as the single expo curves, halved for each half of the run.
  if (t < 1) return (c / 2) * Pow2(10 * (t - 1)) + b - c * 0.0005L;
  return (c / 2) * 1.0005L * (2 - Pow2(-10 * (t - 1))) + b;
}

Extended TKxAnimateEasing::quadEaseIn(Extended p, std::int32_t firstNum, std::int32_t diff) {
  Extended b = firstNum, c = diff;
  return c * p * p + b;
}

Extended TKxAnimateEasing::quadEaseOut(Extended p, std::int32_t firstNum, std::int32_t diff) {
  Extended b = firstNum, c = diff;
  // Equal to c(2p - p²): at p = 0.5 the value is already b + 0.75c.
  return -c * p * (p - 2) + b;
}

Extended TKxAnimateEasing::quadEaseInOut(Extended p, std::int32_t firstNum, std::int32_t diff) {
  Extended b = firstNum, c = diff;
  Extended t = p / 0.5L;
  if (t < 1) return (c / 2) * t * t + b;
  Extended u = t - 1;
  // With u = t - 1 this is -(c/2)(u² - 2u - 1): u = 0 gives b + c/2 and u = 1 gives b + c.
  return -(c / 2) * (u * (u - 2) - 1) + b;
}

Extended TKxAnimateEasing::quartEaseIn(Extended p, std::int32_t firstNum, std::int32_t diff) {
  Extended b = firstNum, c = diff;
  return c * p * p * p * p + b;
}

Extended TKxAnimateEasing::quartEaseOut(Extended p, std::int32_t firstNum, std::int32_t diff) {
  Extended b = firstNum, c = diff;
  Extended q = p - 1;
  return -c * (q * q * q * q - 1) + b;
}

Extended TKxAnimateEasing::quartEaseInOut(Extended p, std::int32_t firstNum, std::int32_t diff) {
  Extended b = firstNum, c = diff;
  Extended t = p / 0.5L;
  if (t < 1) return (c / 2) * t * t * t * t + b;
  Extended u = t - 2;
  return -(c / 2) * (u * u * u * u - 2) + b;
}

Extended TKxAnimateEasing::quintEaseIn(Extended p, std::int32_t firstNum, std::int32_t diff) {
  Extended b = firstNum, c = diff;
  return c * p * p * p * p * p + b;
}

Extended TKxAnimateEasing::quintEaseOut(Extended p, std::int32_t firstNum, std::int32_t diff) {
  Extended b = firstNum, c = diff;
  Extended q = p - 1;
  return c * (q * q * q * q * q + 1) + b;
}

Extended TKxAnimateEasing::quintEaseInOut(Extended p, std::int32_t firstNum, std::int32_t diff) {
  Extended b = firstNum, c = diff;
  Extended t = p / 0.5L;
  if (t < 1) return (c / 2) * t * t * t * t * t + b;
  Extended u = t - 2;
  return (c / 2) * (u * u * u * u * u + 2) + b;
}

Extended TKxAnimateEasing::sineEaseIn(Extended p, std::int32_t firstNum, std::int32_t diff) {
  Extended b = firstNum, c = diff;
  // At p = 0, cos is 1 and the result is b; at p = 1, cos is 0 and the result is b + c.
  return -c * std::cos(p * (kPi / 2)) + c + b;
}

Extended TKxAnimateEasing::sineEaseOut(Extended p, std::int32_t firstNum, std::int32_t diff) {
  Extended b = firstNum, c = diff;
  return c * std::sin(p * (kPi / 2)) + b;
}

Extended TKxAnimateEasing::sineEaseInOut(Extended p, std::int32_t firstNum, std::int32_t diff) {
  Extended b = firstNum, c = diff;
  // Half a cosine wave over the whole run, symmetric about p = 0.5.
  return -(c / 2) * (std::cos(kPi * p) - 1) + b;
}

TEasingFunction TKxAnimateEasing::GetEasingFunc(TEasingType Easing) {
  // Indexed by the ordinal of Easing, so the order of the entries is the mapping from ordinal to
  // curve: 28 entries, three per family and two for bounce.
  static const TEasingFunction kFuncs[] = {
      backEaseIn,    backEaseOut,    backEaseInOut,  bounceEaseIn,  bounceEaseOut,  circEaseIn,
      circEaseOut,   circEaseInOut,  cubicEaseIn,    cubicEaseOut,  cubicEaseInOut, elasticEaseIn,
      elasticEaseOut, expoEaseIn,    expoEaseOut,    expoEaseInOut, quadEaseIn,     quadEaseOut,
      quadEaseInOut, quartEaseIn,    quartEaseOut,   quartEaseInOut, quintEaseIn,   quintEaseOut,
      quintEaseInOut, sineEaseIn,    sineEaseOut,    sineEaseInOut};
  int ordinal = static_cast<int>(Easing);
  // Any ordinal outside the table falls back to quartEaseInOut instead of reading past its end.
  if (ordinal < 0 || ordinal >= int(sizeof kFuncs / sizeof kFuncs[0])) return quartEaseInOut;
  return kFuncs[ordinal];
}

// Samples the curve from 0 to Different (the start is taken as 0) at p = i / StepCount. For
// example, StepCount 4 samples p = 0, 0.25, 0.5 and 0.75, so the final value p = 1 is never part
// of the result.
TResultArray TKxAnimateEasing::GenerateValues(std::int32_t Different, std::int32_t StepCount, TEasingType Easing) {
  TResultArray result;
  if (StepCount <= 0) return result;  // a negative count is no steps at all
  TEasingFunction f = GetEasingFunc(Easing);
  result.resize(std::size_t(StepCount));
  for (std::int32_t i = 0; i < StepCount; ++i) result[std::size_t(i)] = f(Extended(i) / StepCount, 0, Different);
  return result;
}

// ----- Animation -----------------------------------------------------------------------------

TKxAnimateEasing::TKxAnimateEasing() {
  // Both callbacks capture this. The destructor deletes both timers, so neither can call into a
  // freed animator.
  FTimer = new TSimpleTimer(10, [this](TObject* Sender) { FTimerTimer(Sender); });
  FDelayTimer = new TSimpleTimer(1000, [this](TObject* Sender) { FDelayTimerTimer(Sender); });
}

TKxAnimateEasing::~TKxAnimateEasing() {
  delete FTimer;
  delete FDelayTimer;
}

// Inside OnTick this is false, because FTimerTimer disables the cycle timer before calling the
// handler and enables it again only afterwards.
bool TKxAnimateEasing::Busy() const { return FTimer->Enabled() || FDelayTimer->Enabled(); }

void TKxAnimateEasing::Animating(std::int32_t StartPos, std::int32_t Different, std::int32_t AnimLength,
                                 TEasingType Easing) {
  // Default cycle of 10 ms, no delay and no handlers. Like the other short forms, it forwards to
  // the full Animating.
  Animating(StartPos, Different, AnimLength, Easing, 10, -1, nullptr, nullptr);
}

void TKxAnimateEasing::Animating(std::int32_t StartPos, std::int32_t Different, std::int32_t AnimLength,
                                 TEasingType Easing, TAnimateTickEvent OnTickEvent, TANotifyEvent OnFinishEvent) {
  Animating(StartPos, Different, AnimLength, Easing, 10, -1, std::move(OnTickEvent), std::move(OnFinishEvent));
}

void TKxAnimateEasing::Animating(std::int32_t StartPos, std::int32_t Different, std::int32_t AnimLength,
                                 TEasingType Easing, std::uint32_t CycleTime) {
  Animating(StartPos, Different, AnimLength, Easing, CycleTime, -1, nullptr, nullptr);
}

void TKxAnimateEasing::Animating(std::int32_t StartPos, std::int32_t Different, std::int32_t AnimLength,
                                 TEasingType Easing, std::uint32_t CycleTime, std::int32_t StartDelay) {
  Animating(StartPos, Different, AnimLength, Easing, CycleTime, StartDelay, nullptr, nullptr);
}

void TKxAnimateEasing::Animating(std::int32_t StartPos, std::int32_t Different, std::int32_t AnimLength,
                                 TEasingType Easing, std::uint32_t CycleTime, std::int32_t StartDelay,
                                 TAnimateTickEvent OnTickEvent, TANotifyEvent OnFinishEvent) {
  // Each start or stop advances FRun. A tick that is calling a handler compares the counter
  // afterwards to learn whether that handler began a new run.
  ++FRun;
  FEasingFunc = GetEasingFunc(Easing);
  FStartPos = StartPos;
  FDifferent = Different;
  FAnimLength = AnimLength;
  FOnTick = std::move(OnTickEvent);
  FOnFinish = std::move(OnFinishEvent);
  // The start time for the no-delay case. With a delay, FDelayTimerTimer sets it again so that the
  // wait is not counted as progress.
  FStartTime = GetTickCount();

  // Both timers stop before they are reconfigured, so a running animation or a pending delay is
  // replaced, not run alongside the new one.
  FTimer->SetEnabled(false);
  FDelayTimer->SetEnabled(false);
  FTimer->SetInterval(CycleTime);
  if (StartDelay <= 0) {
    // -1 means no delay; a zero or other negative delay cannot be waited for either.
    FTimer->SetEnabled(true);
  } else {
    FDelayTimer->SetInterval(std::uint32_t(StartDelay));
    FDelayTimer->SetEnabled(true);
  }
}

// The delay timer disables itself first, so it fires only once per Animating call.
void TKxAnimateEasing::FDelayTimerTimer(TObject*) {
  FDelayTimer->SetEnabled(false);
  FStartTime = GetTickCount();
  FTimer->SetEnabled(true);
}

// The timer is disabled for the duration of the tick and enabled again at its end, so each cycle
// is counted from the end of the previous handler, not on a fixed grid.
void TKxAnimateEasing::FTimerTimer(TObject*) {
  FTimer->SetEnabled(false);
  // Wrap-safe: the tick count is 32-bit and wraps about every 49.7 days.
  std::int64_t elapsed = std::int64_t(std::uint32_t(GetTickCount() - FStartTime));
  // For example, a start of 0xFFFFFF00 and a current count of 0x100 subtract as 32-bit values to
  // 0x200, so elapsed is 512 ms across the wrap.
  bool done = FAnimLength <= 0 || elapsed >= FAnimLength;
  // A zero length has no progress to divide out: it is complete at once.
  Extended p = FAnimLength <= 0 ? Extended(1) : Extended(elapsed) / FAnimLength;
  // Without a curve the value jumps straight to the end position.
  Extended value = FEasingFunc ? FEasingFunc(p, FStartPos, FDifferent) : Extended(FStartPos + FDifferent);
  std::uint32_t run = FRun;
  if (FOnTick) {
    // The handler runs on a local copy, so the callable stays alive even if the handler replaces
    // FOnTick by calling Animating.
    TAnimateTickEvent tick = FOnTick;
    tick(this, value);
    // The handler restarted or stopped the animation: that call now rules.
    if (FRun != run) return;
  }
  // When the run is not done, the tick re-arms itself; on the last tick the finish handler runs
  // instead.
  if (!done)
    FTimer->SetEnabled(true);
  else
    FinishAnim();
}

// Advancing FRun makes a tick that is inside its handler return without re-arming the timer or
// finishing.
void TKxAnimateEasing::StopAnimating() {
  ++FRun;
  FTimer->SetEnabled(false);
  FDelayTimer->SetEnabled(false);
  // OnFinish is called whenever one is stored, also when no animation was running at the time.
  FinishAnim();
}

void TKxAnimateEasing::FinishAnim() {
  if (!FOnFinish) return;
  // The handler is copied for the same reason as in FTimerTimer: it may start a new animation and
  // replace FOnFinish.
  TANotifyEvent finish = FOnFinish;
  finish(this);
}
