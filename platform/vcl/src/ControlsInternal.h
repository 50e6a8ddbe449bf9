// Shared state of the control sources: mouse and capture tracking, live-control guards.
#pragma once

#include <cstdint>

#include "vcl/Controls.h"

namespace kxvcl {
// Sent to a scrolling parent when a child not aligned by it moved or changed size (the range of
// its scroll bars follows the children).
constexpr UINT CM_KXCHILDBOUNDS = CM_BASE + 0x7F0;
TControl*& CaptureControlRef();
TControl*& MouseControlRef();
void SetMouseControl(TControl* C);
void UpdateMouseControlAt(TPoint Screen);
void ForgetControl(TControl* C);
// Live-control registry: a serial per control so a guard survives address reuse.
void RegisterLive(TControl* C);
void UnregisterLive(TControl* C);
std::uint64_t LiveSerial(const TControl* C);  // 0 when not alive
}  // namespace kxvcl

// Tells whether a control still exists after calling out to event handlers.
class TComponentRef {
 public:
  explicit TComponentRef(const TControl* C) : FControl(C), FSerial(kxvcl::LiveSerial(C)) {}
  bool Alive() const { return FSerial != 0 && kxvcl::LiveSerial(FControl) == FSerial; }

 private:
  const TControl* FControl;
  std::uint64_t FSerial;
};
