/*
 * One shared unit record backs every TSimpleTimer built here, and the query functions read its
 * Handler, returning 0 or null while no handler exists.
 */
#include "uKxSimpleTimer.h"

namespace uKxSimpleTimer {

namespace {
TSimpleTimerUnit gUnit{nullptr, "TKxSimpleTimerWindow"};
}

// The default timer has a 1000 interval and no event.
TSimpleTimer::TSimpleTimer() : TCustomSimpleTimer(gUnit, 1000, nullptr) {}
TSimpleTimer::TSimpleTimer(std::uint32_t AInterval, TNotifyEvent AOnTimer)
    : TCustomSimpleTimer(gUnit, AInterval, std::move(AOnTimer)) {}

int GetSimpleTimerCount() { return gUnit.Handler ? gUnit.Handler->RefCount() : 0; }
int GetSimpleTimerActiveCount() { return gUnit.Handler ? gUnit.Handler->ActiveCount() : 0; }
HWND GetSimpleTimerWindow() { return gUnit.Handler ? gUnit.Handler->WindowHandle() : nullptr; }

}  // namespace uKxSimpleTimer
