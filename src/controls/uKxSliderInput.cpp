/*
 * Holds the repeat timer and keyboard steps the slider controls share: a timer is made stopped
 * with the first delay, each tick switches to the shorter period and replays the press, and
 * StopRepeat restores the delay for the next press.
 */
#include "uKxSliderInput.h"

namespace kxslider {

TTimer* MakeRepeatTimer(TComponent* Owner, TNotifyEvent Tick) {
  auto* t = new TTimer(Owner);
  t->SetEnabled(false);
  t->SetInterval(kRepeatDelay);
  t->OnTimer = std::move(Tick);
  return t;
}

void StopRepeat(TTimer* Timer) {
  if (!Timer) return;
  Timer->SetEnabled(false);
  Timer->SetInterval(kRepeatDelay);
}

void RepeatTick(TTimer* Timer, bool HoldsCapture, const std::function<void()>& Replay) {
  Timer->SetInterval(kRepeatPeriod);
  if (!HoldsCapture) return;
  try {
    Replay();
  } catch (...) {
    StopRepeat(Timer);
    throw;
  }
}

// Page keys differ from the arrows only for a Value below Min or above Max: they return the bound,
// while the arrows keep Value.
std::optional<std::int32_t> KeyStep(WORD Key, std::int32_t Value, std::int32_t Min, std::int32_t Max) {
  switch (Key) {
    case VK_END: return Max;
    case VK_HOME: return Min;
    case VK_LEFT:
    case VK_DOWN:
    case VK_SUBTRACT: return Value > Min ? Value - 1 : Value;
    case VK_NEXT: return Value > Min ? Value - 1 : Min;  // the setter clamps to Min anyway
    case VK_UP:
    case VK_RIGHT:
    case VK_ADD: return Value < Max ? Value + 1 : Value;
    case VK_PRIOR: return Value < Max ? Value + 1 : Max;
    default: return std::nullopt;
  }
}

}  // namespace kxslider
