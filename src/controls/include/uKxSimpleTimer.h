// The second timer unit: the same light-weight timer with its own hidden window and counters,
// without the TimerId property.
#pragma once

#include "uSimpleTimer.h"

namespace uKxSimpleTimer {

class TSimpleTimer : public TCustomSimpleTimer {
 public:
  TSimpleTimer();  // interval 1000, no handler
  TSimpleTimer(std::uint32_t AInterval, TNotifyEvent AOnTimer);
  static TSimpleTimer* Create() { return new TSimpleTimer(); }
  static TSimpleTimer* CreateEx(std::uint32_t AInterval, TNotifyEvent AOnTimer) {
    return new TSimpleTimer(AInterval, std::move(AOnTimer));
  }
};

int GetSimpleTimerCount();
int GetSimpleTimerActiveCount();
HWND GetSimpleTimerWindow();

}  // namespace uKxSimpleTimer
