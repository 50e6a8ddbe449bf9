// What the progress bar's slider and the colour track bar share: the press repeat timer and the
// keyboard steps.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "vcl/ExtCtrls.h"

namespace kxslider {

// The repeat of a held track press: first after this delay, then at the period.
constexpr unsigned kRepeatDelay = 200;
constexpr unsigned kRepeatPeriod = 100;

// A stopped repeat timer owned by Owner whose ticks go to Tick.
TTimer* MakeRepeatTimer(TComponent* Owner, TNotifyEvent Tick);
// Stops it and puts the first delay back.
void StopRepeat(TTimer* Timer);
// One tick: from now on the period; Replay runs while HoldsCapture says so. An exception
// thrown by Replay stops the timer and goes on to the caller.
void RepeatTick(TTimer* Timer, bool HoldsCapture, const std::function<void()>& Replay);

// The value after Key: End -> Max, Home -> Min; Left, Down and numeric minus one down while
// above Min, Page Down one down; Up, Right and numeric plus one up while below Max, Page Up one
// up. Nothing for other keys.
std::optional<std::int32_t> KeyStep(WORD Key, std::int32_t Value, std::int32_t Min, std::int32_t Max);

}  // namespace kxslider
