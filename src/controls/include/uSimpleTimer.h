// Light-weight timers: plain objects (not components) whose instances share one hidden message
// window per timer unit. Each timer owns a unique identifier; the window's WM_TIMER is dispatched
// by looking that identifier up among the live timers of the unit, so a message left over from a
// killed or freed timer is ignored.
//
// Two units carry this facility with separate windows and counters: this one (TSimpleTimer, with
// TimerId) and uKxSimpleTimer (uKxSimpleTimer::TSimpleTimer). TCustomSimpleTimer holds the shared
// behaviour; TSimpleTimerUnit is the per-unit state (the handler variable).
#pragma once

#include <cstdint>
#include <utility>

#include "vcl/Classes.h"
#include "win/Windows.h"

class TCustomSimpleTimer;
class TSimpleTimerHandler;

// The unit-level variable of one timer unit: its handler (null while no timer exists) and the
// class name of its hidden window.
struct TSimpleTimerUnit {
  TSimpleTimerHandler* Handler = nullptr;
  const char* WindowClassName = "";
};

// One per timer unit: the hidden window and the counters.
class TSimpleTimerHandler : public TObject {
 public:
  explicit TSimpleTimerHandler(TSimpleTimerUnit& Unit);
  ~TSimpleTimerHandler() override;

  void AddTimer() { ++FRefCount; }
  void RemoveTimer() {
    if (FRefCount > 0) --FRefCount;
  }
  int RefCount() const { return FRefCount; }
  int ActiveCount() const { return FActiveCount; }
  HWND WindowHandle() const { return FWindowHandle; }

 private:
  friend class TCustomSimpleTimer;
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  void Register(TCustomSimpleTimer* Timer);
  void Unregister(TCustomSimpleTimer* Timer);
  TCustomSimpleTimer* Find(UINT_PTR Id) const;

  TSimpleTimerUnit& FUnit;
  int FRefCount = 0;
  int FActiveCount = 0;
  HWND FWindowHandle = nullptr;
  struct TTimerTable;
  TTimerTable* FTimers = nullptr;  // live timers of the unit, looked up by identifier
};

class TCustomSimpleTimer : public TObject {
 public:
  ~TCustomSimpleTimer() override;

  // Sets the system timer (restarting it when already enabled). False when Interval is 0 or the
  // system refuses; Enabled is then unchanged.
  bool Start();
  // Kills the system timer; with Disable true Enabled becomes false first. Returns whether a
  // system timer was killed.
  bool Stop(bool Disable);

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  std::uint32_t Interval() const { return FInterval; }
  void SetInterval(std::uint32_t Value);
  bool AutoDisable() const { return FAutoDisable; }
  void SetAutoDisable(bool Value) { FAutoDisable = Value; }
  std::int32_t Tag() const { return FTag; }
  void SetTag(std::int32_t Value) { FTag = Value; }
  const TNotifyEvent& OnTimer() const { return FOnTimer; }
  void SetOnTimer(TNotifyEvent Handler);

 protected:
  TCustomSimpleTimer(TSimpleTimerUnit& Unit, std::uint32_t AInterval, TNotifyEvent AOnTimer);
  UINT_PTR Id() const { return FId; }

 private:
  friend class TSimpleTimerHandler;
  void Initialize(std::uint32_t AInterval, TNotifyEvent AOnTimer);
  void Fire();

  TSimpleTimerUnit& FUnit;
  UINT_PTR FId = 0;
  bool FEnabled = false;
  bool FTimerSet = false;  // a system timer is currently set for FId
  std::uint32_t FInterval = 1000;
  bool FAutoDisable = false;
  TNotifyEvent FOnTimer;
  std::int32_t FTag = 0;
};

class TSimpleTimer : public TCustomSimpleTimer {
 public:
  TSimpleTimer();  // interval 1000, no handler
  TSimpleTimer(std::uint32_t AInterval, TNotifyEvent AOnTimer);
  static TSimpleTimer* Create() { return new TSimpleTimer(); }
  static TSimpleTimer* CreateEx(std::uint32_t AInterval, TNotifyEvent AOnTimer) {
    return new TSimpleTimer(AInterval, std::move(AOnTimer));
  }
  // The identifier given to the system for this timer.
  UINT_PTR TimerId() const { return Id(); }
};

// Live timers of this unit, and system timers currently set (0 when no handler exists).
int GetSimpleTimerCount();
int GetSimpleTimerActiveCount();
// The unit's hidden window, or null while no timer exists (for diagnostics and tests).
HWND GetSimpleTimerWindow();
