// TApplication (message loop, idle, hints on the virtual clock, main window hooks) and TScreen
// (forms, monitors, cursors), with their globals.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "ControlsInternal.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/TypInfo.h"

// Both globals are created during static initialization with no owner, so nothing in this file
// ever frees them.
TApplication* Application = new TApplication(nullptr);
TScreen* Screen = new TScreen(nullptr);

namespace {
// These are timer IDs on the application's utility window. WndProc tells the two apart by WParam:
// the show timer runs for the hint pause and the hide timer for the hide pause.
constexpr UINT_PTR kHintShowTimer = 1, kHintHideTimer = 2;
}

// ---------------------------------------------------------------------------------------------
// TScreen
// ---------------------------------------------------------------------------------------------
TClass TScreen::StaticClass() {
  // The class is built once, on the first call, because it is a function-local static. It
  // registers TScreen as a TComponent descendant with no published properties.
  static const TClass c = TClassBuilder<TScreen>("TScreen", TComponent::StaticClass()).Build();
  return c;
}

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}
TScreen::~TScreen() = default;

void TScreen::AddForm(TCustomForm* F) { FForms.push_back(F); }

// Every copy of F is erased. If F was the active form, both the active form and the active control
// are cleared before OnActiveFormChange fires, so the handler sees nullptr. OnActiveControlChange
// is not raised on this path.
void TScreen::RemoveForm(TCustomForm* F) {
  FForms.erase(std::remove(FForms.begin(), FForms.end(), F), FForms.end());
  if (FActiveForm == F) {
    FActiveForm = nullptr;
    FActiveControl = nullptr;
    if (OnActiveFormChange) OnActiveFormChange(this);
  }
}

// Both fields are stored before either event fires, so each handler reads the new pair. The form
// event comes first, and each event fires only when its own value really changed.
void TScreen::SetActive(TCustomForm* F, TWinControl* C) {
  bool formChanged = F != FActiveForm;
  bool controlChanged = C != FActiveControl;
  FActiveForm = F;
  FActiveControl = C;
  if (formChanged && OnActiveFormChange) OnActiveFormChange(this);
  if (controlChanged && OnActiveControlChange) OnActiveControlChange(this);
}

// The list is rebuilt from scratch on every call. Entry 0 is always the monitor at the origin, or
// the primary one as fallback. The rest come from sampling the virtual desktop on a 32-pixel grid
// until as many distinct handles are found as the system reports.
void TScreen::RefreshMonitors() {
  FMonitors.clear();
  // This clamps the target to at least one. Even without it, found always gets the primary pushed,
  // so FMonitors is never empty.
  int n = std::max(1, GetSystemMetrics(SM_CMONITORS));
  // Monitors are found by probing their rectangles from the primary one outwards.
  std::vector<HMONITOR> found;
  HMONITOR primary = ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  found.push_back(primary);
  int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
  int vw = GetSystemMetrics(SM_CXVIRTUALSCREEN), vh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  // Both loops stop as soon as n distinct handles are known. For example, a desktop from x=-1920
  // with width 3840 is probed at x=-1920, -1888, … until the second monitor turns up.
  for (int y = vy; y < vy + vh && int(found.size()) < n; y += 32)
    for (int x = vx; x < vx + vw && int(found.size()) < n; x += 32) {
      HMONITOR m = ::MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONULL);
      if (m && std::find(found.begin(), found.end(), m) == found.end()) found.push_back(m);
    }
  // Index records where the monitor came in the probe order, not any system numbering.
  for (std::size_t i = 0; i < found.size(); ++i) FMonitors.push_back(TMonitor{found[i], int(i)});
}

// Every query re-probes and clears FMonitors. Any TMonitor pointer returned earlier by Monitors or
// the MonitorFrom* methods therefore dangles after the next call to any of them.
int TScreen::MonitorCount() {
  RefreshMonitors();
  return int(FMonitors.size());
}

// An out-of-range Index gives nullptr. Index 0 is the origin/primary monitor.
TMonitor* TScreen::Monitors(int Index) {
  RefreshMonitors();
  if (Index < 0 || Index >= int(FMonitors.size())) return nullptr;
  return &FMonitors[std::size_t(Index)];
}

TMonitor* TScreen::PrimaryMonitor() { return Monitors(0); }

// The system picks the nearest monitor before the list is refreshed; the result is then matched by
// handle. If that handle was not found by probing, entry 0 is returned instead.
TMonitor* TScreen::MonitorFromPoint(TPoint P) {
  HMONITOR m = ::MonitorFromPoint(P, MONITOR_DEFAULTTONEAREST);
  RefreshMonitors();
  for (auto& mon : FMonitors)
    if (mon.Handle == m) return &mon;
  return FMonitors.empty() ? nullptr : &FMonitors[0];
}

// This works the same way as MonitorFromPoint, but uses the monitor that has the largest overlap
// with R, or the nearest one.
TMonitor* TScreen::MonitorFromRect(const TRect& R) {
  RECT r = R;
  HMONITOR m = ::MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST);
  RefreshMonitors();
  for (auto& mon : FMonitors)
    if (mon.Handle == m) return &mon;
  return FMonitors.empty() ? nullptr : &FMonitors[0];
}

// This works the same way as MonitorFromPoint, using the monitor that holds most of window H.
TMonitor* TScreen::MonitorFromWindow(HWND H) {
  HMONITOR m = ::MonitorFromWindow(H, MONITOR_DEFAULTTONEAREST);
  RefreshMonitors();
  for (auto& mon : FMonitors)
    if (mon.Handle == m) return &mon;
  return FMonitors.empty() ? nullptr : &FMonitors[0];
}

// This is the monitor's full rectangle in virtual-desktop coordinates. WorkareaRect gives the part
// that taskbars and similar reservations leave free.
TRect TMonitor::BoundsRect() const {
  MONITORINFO mi;
  GetMonitorInfo(Handle, &mi);
  return mi.rcMonitor;
}
TRect TMonitor::WorkareaRect() const {
  MONITORINFO mi;
  GetMonitorInfo(Handle, &mi);
  return mi.rcWork;
}
bool TMonitor::Primary() const {
  MONITORINFO mi;
  GetMonitorInfo(Handle, &mi);
  return (mi.dwFlags & MONITORINFOF_PRIMARY) != 0;
}

// This is the work area of the primary monitor only. DesktopRect, by contrast, spans every
// monitor.
TRect TScreen::WorkAreaRect() {
  RECT r{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

// This bounds all monitors. Its Left/Top go negative when a monitor lies left of or above the
// primary.
TRect TScreen::DesktopRect() {
  return Bounds(GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
}

// These are the primary monitor's dimensions only.
int TScreen::Width() { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::Height() { return GetSystemMetrics(SM_CYSCREEN); }

// Entries registered with SetCursors override the stock mapping. Several indices share one stock
// shape; for example, crVSplit uses the same shape as crSizeNS. Unknown indices fall back to the
// arrow, and crNone gives nullptr.
HCURSOR TScreen::Cursors(TCursor Index) {
  for (auto& [k, h] : FCursors)
    if (k == Index) return h;
  LPCSTR id = IDC_ARROW;
  switch (Index) {
    case crCross: id = IDC_CROSS; break;
    case crIBeam: id = IDC_IBEAM; break;
    case crSizeAll: id = IDC_SIZEALL; break;
    case crSizeNESW: id = IDC_SIZENESW; break;
    case crSizeNS:
    case crVSplit: id = IDC_SIZENS; break;
    case crSizeNWSE: id = IDC_SIZENWSE; break;
    case crSizeWE:
    case crHSplit: id = IDC_SIZEWE; break;
    case crUpArrow: id = IDC_UPARROW; break;
    case crHourGlass:
    case crSQLWait: id = IDC_WAIT; break;
    case crNo:
    case crNoDrop: id = IDC_NO; break;
    case crAppStart: id = IDC_APPSTARTING; break;
    case crHelp: id = IDC_HELP; break;
    case crHandPoint: id = IDC_HAND; break;
    case crNone: return nullptr;
    default: break;
  }
  return LoadCursor(nullptr, id);
}

// An existing entry for Index is overwritten rather than duplicated, so Cursors finds exactly one
// handle per index.
void TScreen::SetCursors(TCursor Index, HCURSOR Handle) {
  for (auto& [k, h] : FCursors)
    if (k == Index) {
      h = Handle;
      return;
    }
  FCursors.push_back({Index, Handle});
}

// Nothing happens when the value is unchanged. Any value other than crDefault sets the shape
// directly. crDefault sends WM_SETCURSOR (HTCLIENT) to the window under the pointer so that window
// restores its own cursor.
void TScreen::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  FCursor = Value;
  if (Value != crDefault) ::SetCursor(Cursors(Value));
  else {
    // Ask the window under the cursor for its shape again.
    POINT p{};
    GetCursorPos(&p);
    if (HWND h = WindowFromPoint(p)) SendMessage(h, WM_SETCURSOR, WPARAM(h), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  }
}

TPoint TScreen::CursorPos() const {
  POINT p{};
  GetCursorPos(&p);
  return p;
}

// ---------------------------------------------------------------------------------------------
// TApplication
// ---------------------------------------------------------------------------------------------
TClass TApplication::StaticClass() {
  // Built once on first call, like TScreen's class.
  static const TClass c = TClassBuilder<TApplication>("TApplication", TComponent::StaticClass()).Build();
  return c;
}

// The title defaults to the executable name without path or extension, so "/usr/bin/editor" gives
// "editor". It is empty when ExeName fails.
TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
  std::string exe = ExeName();
  FTitle = ChangeFileExt(ExtractFileName(exe), "");
}

// The utility window is only destroyed if it was allocated for this object.
TApplication::~TApplication() {
  if (IsUtilWindowOf(FHandle, this)) DeallocateHWnd(FHandle);
}

// The hidden utility window is created lazily, on the first call while FHandle is not this
// object's utility window. Its messages reach WndProc through the lambda. The hint timers are set
// on it, which is why HintMouseMessage calls Handle() rather than reading FHandle.
HWND TApplication::Handle() {
  if (!IsUtilWindowOf(FHandle, this)) {
    FHandle = AllocateHWnd([this](TMessage& M) { WndProc(M); }, this);
    SetWindowText(FHandle, FTitle.c_str());
  }
  return FHandle;
}

// When the window does not exist yet, Handle() applies FTitle at creation instead.
void TApplication::SetTitle(const std::string& Value) {
  FTitle = Value;
  if (IsUtilWindowOf(FHandle, this)) SetWindowText(FHandle, Value.c_str());
}

// The path comes from the /proc/self/exe symlink. readlink adds no terminator, so the string is
// built from the returned length. Paths longer than 4095 bytes are truncated, and any failure
// gives an empty string.
std::string TApplication::ExeName() const {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return std::string();
  return std::string(buf, std::size_t(n));
}

// Only the first registered form becomes the main form. DoCreate runs afterwards, so its handlers
// already see FMainForm set.
void TApplication::AddCreatedForm(TCustomForm* Form) {
  if (!FMainForm) FMainForm = Form;
  Form->DoCreate();
}

// IDs only ever increase, so each ID names exactly one hook. Unhooking an unknown ID does nothing.
int TApplication::HookMainWindow(TWindowHook Hook) {
  int id = FNextHookId++;
  FWindowHooks.push_back({id, std::move(Hook)});
  return id;
}

void TApplication::UnhookMainWindow(int Id) {
  FWindowHooks.erase(std::remove_if(FWindowHooks.begin(), FWindowHooks.end(), [&](const THook& h) { return h.Id == Id; }),
                     FWindowHooks.end());
}

// The loop walks a reversed copy of the hooks, so they can unhook themselves or others
// mid-dispatch. Hooks added during dispatch miss the current message. A hook returning true
// consumes the message: default handling is skipped and M.Result is left as the hook set it.
void TApplication::WndProc(TMessage& M) {
  // Hooks first, newest first; a hook removed while the list runs is skipped.
  std::vector<THook> hooks(FWindowHooks.rbegin(), FWindowHooks.rend());
  for (auto& h : hooks) {
    bool still = std::any_of(FWindowHooks.begin(), FWindowHooks.end(), [&](const THook& x) { return x.Id == h.Id; });
    if (still && h.Fn && h.Fn(M)) return;
  }
  switch (M.Msg) {
    case WM_TIMER:
      // Each timer is killed before it acts, so it behaves as one-shot.
      if (M.WParam == kHintShowTimer) {
        KillTimer(FHandle, kHintShowTimer);
        HintTimerExpired();
        return;
      }
      if (M.WParam == kHintHideTimer) {
        KillTimer(FHandle, kHintHideTimer);
        HideHint();
        return;
      }
      break;
    case WM_ACTIVATEAPP:
      // A nonzero WParam means the application gained activation.
      FActive = M.WParam != 0;
      if (FActive && OnActivate) OnActivate(this);
      if (!FActive && OnDeactivate) OnDeactivate(this);
      break;
    // Closing the utility window closes the main form instead. Returning skips DefWindowProc, so
    // this window survives. With no main form the message is simply swallowed.
    case WM_CLOSE:
      if (FMainForm) FMainForm->Close();
      return;
    default: break;
  }
  M.Result = DefWindowProc(FHandle, M.Msg, M.WParam, M.LParam);
}

// This call is non-blocking and returns false on an empty queue. WM_QUIT is not dispatched; it
// only sets FTerminate. An OnMessage handler that sets handled suppresses translation and
// dispatch.
bool TApplication::ProcessMessage(MSG& Msg) {
  if (!PeekMessage(&Msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (Msg.message == WM_QUIT) {
    FTerminate = true;
    return true;
  }
  bool handled = false;
  if (OnMessage) OnMessage(Msg, handled);
  if (!handled) {
    TranslateMessage(&Msg);
    DispatchMessage(&Msg);
  }
  return true;
}

// This drains the whole queue and does not stop at WM_QUIT, which is only recorded in FTerminate.
void TApplication::ProcessMessages() {
  MSG m;
  while (ProcessMessage(m)) {
  }
}

// This runs each time HandleMessage finds the queue empty, just before it blocks. It first
// refreshes the control under the mouse, then calls OnIdle.
void TApplication::Idle(const MSG&) {
  UpdateMouseControl();
  bool done = true;
  if (OnIdle) OnIdle(this, done);
}

// FHandleMessageDepth counts nested calls while a message is being handled.
void TApplication::HandleMessage() {
  ++FHandleMessageDepth;
  MSG m;
  if (!ProcessMessage(m)) {
    Idle(m);
    // Waits (the desktop's idle handler supplies input and time); starving ends in WM_QUIT.
    BOOL r = GetMessage(&m, nullptr, 0, 0);
    if (r == 0 || m.message == WM_QUIT) {
      FTerminate = true;
    } else if (r > 0) {
      bool handled = false;
      if (OnMessage) OnMessage(m, handled);
      if (!handled) {
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
    }
  }
  --FHandleMessageDepth;
}

// The main form is shown only if it exists and FShowMainForm is set. The loop then runs until
// WM_QUIT arrives or Terminate is called.
void TApplication::Run() {
  if (FMainForm && FShowMainForm) {
    if (FMainForm->WindowState() == wsMinimized) FMainForm->SetWindowState(wsMinimized);
    FMainForm->SetVisible(true);
  }
  while (!FTerminate) HandleMessage();
}

// The flag stops Run after the current message. The posted WM_QUIT also wakes a HandleMessage that
// is blocked in GetMessage.
void TApplication::Terminate() {
  FTerminate = true;
  PostQuitMessage(0);
}

// The window is only minimized if the main form's handle exists, but OnMinimize fires either way.
// Restore follows the same rule.
void TApplication::Minimize() {
  if (FMainForm && FMainForm->HandleAllocated()) ShowWindow(FMainForm->WindowHandle(), SW_MINIMIZE);
  if (OnMinimize) OnMinimize(this);
}

void TApplication::Restore() {
  if (FMainForm && FMainForm->HandleAllocated()) ShowWindow(FMainForm->WindowHandle(), SW_RESTORE);
  if (OnRestore) OnRestore(this);
}

void TApplication::BringToFront() {
  if (FMainForm) FMainForm->BringToFront();
}

// When OnException is assigned it fully replaces the stderr output.
void TApplication::ShowException(const std::exception& E) {
  if (OnException) {
    OnException(this, E);
    return;
  }
  std::fprintf(stderr, "%s\n", E.what());
}

// This must be called from inside a catch block: the bare throw rethrows the active exception, and
// with none active it calls std::terminate. Exceptions not derived from std::exception are dropped
// silently.
void TApplication::HandleException(TObject*) {
  try {
    throw;
  } catch (std::exception& e) {
    ShowException(e);
  } catch (...) {
  }
}

// ----- hints ---------------------------------------------------------------------------------------
void TApplication::SetShowHint(bool Value) {
  // Turning hints off also cancels any pending or visible hint.
  FShowHint = Value;
  if (!Value) CancelHint();
}

// Only a mouse move onto a different control counts; moving within the same control keeps the
// running timer. A control with no hint is still recorded, so moving over it does not retry. The
// short pause is used when a hint was already showing, for quick moves between neighbouring
// controls.
void TApplication::HintMouseMessage(TControl* Control, TMessage& M) {
  if (M.Msg != WM_MOUSEMOVE) return;
  if (Control == FHintControl) return;
  bool wasActive = FHintActive;
  CancelHint();
  FHintControl = Control;
  if (!FShowHint || !Control || !Control->ShowHint() || Control->Hint().empty()) return;
  SetTimer(Handle(), kHintShowTimer, UINT(wasActive ? FHintShortPause : FHintPause), nullptr);
}

// The hint is placed at the cursor position at expiry, not where the mouse entered the control.
void TApplication::HintTimerExpired() {
  POINT p{};
  GetCursorPos(&p);
  ActivateHint(p);
}

// Only text before the first '|' is shown, so "Save|Saves the file" displays "Save". FHint holds
// the full string, and OnHint fires even when the shown part is empty. The window is created once,
// with its colour set only at creation. The hint is laid out at up to 300 pixels wide and placed
// 20 pixels below the cursor.
void TApplication::ActivateHint(TPoint CursorPos) {
  TControl* c = FHintControl ? FHintControl : FindDragTarget(CursorPos, false);
  if (!c || !FShowHint) return;
  std::string hint = c->Hint();
  std::size_t bar = hint.find('|');
  if (bar != std::string::npos) hint = hint.substr(0, bar);
  FHint = c->Hint();
  if (OnHint) OnHint(this);
  if (hint.empty()) return;
  if (!FHintWindow) {
    FHintWindow = HintWindowClass ? HintWindowClass(this) : new THintWindow(this);
    FHintWindow->SetColor(FHintColor);
  }
  TRect r = FHintWindow->CalcHintRect(300, hint);
  int y = CursorPos.Y + 20;
  OffsetRect(r, CursorPos.X, y);
  FHintWindow->ActivateHint(r, hint);
  FHintActive = true;
  SetTimer(Handle(), kHintHideTimer, UINT(FHintHidePause), nullptr);
}

// The window is only hidden, so later hints reuse it.
void TApplication::HideHint() {
  if (FHintWindow && FHintWindow->HandleAllocated()) ShowWindow(FHintWindow->WindowHandle(), SW_HIDE);
  FHintActive = false;
}

// Timers are killed only if the utility window exists, so cancelling never creates it. Clearing
// FHintControl lets the next move over the same control start a new hint.
void TApplication::CancelHint() {
  if (IsUtilWindowOf(FHandle, this)) {
    KillTimer(FHandle, kHintShowTimer);
    KillTimer(FHandle, kHintHideTimer);
  }
  HideHint();
  FHintControl = nullptr;
}

// This prevents dangling pointers. If the hint window itself is destroyed, it is forgotten without
// deletion and ActivateHint creates a new one. A pending hide timer is harmless because HideHint
// accepts a null window.
void TApplication::ControlDestroyed(TControl* Control) {
  if (FHintControl == Control) {
    FHintControl = nullptr;
    if (IsUtilWindowOf(FHandle, this)) KillTimer(FHandle, kHintShowTimer);
  }
  if (static_cast<TControl*>(FHintWindow) == Control) FHintWindow = nullptr;
}

void TApplication::FormDestroyed(TCustomForm* Form) {
  // Afterwards a WM_CLOSE on the utility window closes nothing.
  if (FMainForm == Form) FMainForm = nullptr;
}

void ShowMessage(const std::string& Text) { ShowMessageBox(Text); }
