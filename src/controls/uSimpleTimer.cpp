/*
 * Runs timers on a hidden message-only window per unit. The first timer of a unit creates its
 * handler, which registers the window class once and maps timer identifiers to timers. Each timer
 * sets a native timer under its identifier on that window, and WM_TIMER reaches Fire through the
 * map. The handler counts timers and active timers, and the destructor of the last timer deletes
 * it.
 */
#include "uSimpleTimer.h"

#include <unordered_map>

struct TSimpleTimerHandler::TTimerTable {
  std::unordered_map<UINT_PTR, TCustomSimpleTimer*> Map;
};

namespace {

// Timer identifiers are handed out from one counter for both units; they are never reused while
// the process runs, so a stale identifier can never name a newer timer.
UINT_PTR gNextTimerId = 1;

// When the counter wraps it skips 0, so 0 is never handed out.
UINT_PTR NewTimerId() {
  UINT_PTR id = gNextTimerId++;
  if (gNextTimerId == 0) gNextTimerId = 1;
  return id;
}

// Its handler starts null and is created by the first TSimpleTimer.
TSimpleTimerUnit gSimpleTimerUnit{nullptr, "TSimpleTimerWindow"};

}  // namespace

// ----- TSimpleTimerHandler -------------------------------------------------------------------

TSimpleTimerHandler::TSimpleTimerHandler(TSimpleTimerUnit& Unit) : FUnit(Unit), FTimers(new TTimerTable) {
  // The class is registered only when the module lacks it, so a later handler of the same unit
  // reuses it.
  HINSTANCE inst = GetModuleHandle(nullptr);
  WNDCLASS wc;
  if (!GetClassInfo(inst, FUnit.WindowClassName, &wc)) {
    wc = WNDCLASS{};
    wc.lpfnWndProc = &TSimpleTimerHandler::WndProc;
    wc.hInstance = inst;
    wc.lpszClassName = FUnit.WindowClassName;
    RegisterClass(&wc);
  }
  FWindowHandle = CreateWindowEx(0, FUnit.WindowClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, inst, nullptr);
  // The user data points back to the handler so the static WndProc can reach it.
  if (FWindowHandle) SetWindowLongPtr(FWindowHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TSimpleTimerHandler::~TSimpleTimerHandler() {
  if (FWindowHandle) {
    // Cleared before DestroyWindow so messages sent during destruction go to DefWindowProc.
    SetWindowLongPtr(FWindowHandle, GWLP_USERDATA, 0);
    DestroyWindow(FWindowHandle);
    FWindowHandle = nullptr;
  }
  delete FTimers;
}

LRESULT CALLBACK TSimpleTimerHandler::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TSimpleTimerHandler*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  // The handle check also sends messages that arrive before the user data is set to the default
  // procedure.
  if (self && self->FWindowHandle == hwnd) return self->WindowProc(msg, wParam, lParam);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT TSimpleTimerHandler::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_TIMER) return DefWindowProc(FWindowHandle, msg, wParam, lParam);
  // The identifier is looked up, never used as an address: a message of a timer that has been
  // killed or freed finds nothing and is dropped.
  TCustomSimpleTimer* timer = Find(UINT_PTR(wParam));
  // A timer whose native timer is killed ignores a WM_TIMER that still arrives.
  if (timer && timer->FTimerSet) timer->Fire();
  return 0;
}

void TSimpleTimerHandler::Register(TCustomSimpleTimer* Timer) { FTimers->Map[Timer->FId] = Timer; }

void TSimpleTimerHandler::Unregister(TCustomSimpleTimer* Timer) {
  auto it = FTimers->Map.find(Timer->FId);
  // Erased only when the entry still names this timer.
  if (it != FTimers->Map.end() && it->second == Timer) FTimers->Map.erase(it);
}

TCustomSimpleTimer* TSimpleTimerHandler::Find(UINT_PTR Id) const {
  auto it = FTimers->Map.find(Id);
  return it == FTimers->Map.end() ? nullptr : it->second;
}

// ----- TCustomSimpleTimer --------------------------------------------------------------------

TCustomSimpleTimer::TCustomSimpleTimer(TSimpleTimerUnit& Unit, std::uint32_t AInterval, TNotifyEvent AOnTimer)
    : FUnit(Unit) {
  Initialize(AInterval, std::move(AOnTimer));
}

void TCustomSimpleTimer::Initialize(std::uint32_t AInterval, TNotifyEvent AOnTimer) {
  FId = NewTimerId();
  FAutoDisable = false;
  FEnabled = false;
  FInterval = AInterval;
  FOnTimer = std::move(AOnTimer);
  if (!FUnit.Handler) FUnit.Handler = new TSimpleTimerHandler(FUnit);
  FUnit.Handler->AddTimer();
  FUnit.Handler->Register(this);
}

// The last timer frees the handler and clears the unit's pointer, so the next timer creates a
// fresh one.
TCustomSimpleTimer::~TCustomSimpleTimer() {
  if (FEnabled) Stop(true);
  if (TSimpleTimerHandler* h = FUnit.Handler) {
    h->Unregister(this);
    h->RemoveTimer();
    if (h->RefCount() == 0) {
      FUnit.Handler = nullptr;
      delete h;
    }
  }
}

// A zero interval is refused. An enabled timer is killed and set again, restarting its countdown;
// on failure it stays disabled.
bool TCustomSimpleTimer::Start() {
  if (FInterval == 0) return false;
  if (FEnabled) Stop(true);
  TSimpleTimerHandler* h = FUnit.Handler;
  if (!h || !h->FWindowHandle) return false;
  if (SetTimer(h->FWindowHandle, FId, FInterval, nullptr) == 0) return false;
  FEnabled = true;
  FTimerSet = true;
  ++h->FActiveCount;
  return true;
}

// Disable false keeps Enabled true (a suspension). When KillTimer fails, FTimerSet and the active
// count are left as they were.
bool TCustomSimpleTimer::Stop(bool Disable) {
  if (Disable) FEnabled = false;
  TSimpleTimerHandler* h = FUnit.Handler;
  if (!h || !h->FWindowHandle) return false;
  if (!KillTimer(h->FWindowHandle, FId)) return false;
  FTimerSet = false;
  if (h->FActiveCount > 0) --h->FActiveCount;
  return true;
}

void TCustomSimpleTimer::SetEnabled(bool Value) {
  if (Value)
    Start();
  else
    Stop(true);
}

// Example: enabled at 500 ms, SetInterval(0) suspends it; SetInterval(300) later restarts it
// because Enabled stayed true.
void TCustomSimpleTimer::SetInterval(std::uint32_t Value) {
  if (Value == FInterval) return;
  FInterval = Value;
  if (!FEnabled) return;
  if (Value != 0)
    Start();
  else
    Stop(false);  // suspended: Enabled stays true until a non-zero interval resumes it
}

void TCustomSimpleTimer::SetOnTimer(TNotifyEvent Handler) {
  FOnTimer = std::move(Handler);
  // Clearing the handler suspends the timer; setting a new one does not restart it.
  if (!FOnTimer && FEnabled) Stop(false);
}

void TCustomSimpleTimer::Fire() {
  // Stopping before the handler runs makes an auto-disabling timer fire once.
  if (FAutoDisable) Stop(true);
  if (!FOnTimer) return;
  // The handler may free this timer (or assign another handler): call a copy.
  TNotifyEvent handler = FOnTimer;
  handler(this);
}

// ----- TSimpleTimer --------------------------------------------------------------------------

TSimpleTimer::TSimpleTimer() : TCustomSimpleTimer(gSimpleTimerUnit, 1000, nullptr) {}
TSimpleTimer::TSimpleTimer(std::uint32_t AInterval, TNotifyEvent AOnTimer)
    : TCustomSimpleTimer(gSimpleTimerUnit, AInterval, std::move(AOnTimer)) {}

int GetSimpleTimerCount() { return gSimpleTimerUnit.Handler ? gSimpleTimerUnit.Handler->RefCount() : 0; }
int GetSimpleTimerActiveCount() {
  return gSimpleTimerUnit.Handler ? gSimpleTimerUnit.Handler->ActiveCount() : 0;
}
HWND GetSimpleTimerWindow() {
  return gSimpleTimerUnit.Handler ? gSimpleTimerUnit.Handler->WindowHandle() : nullptr;
}
