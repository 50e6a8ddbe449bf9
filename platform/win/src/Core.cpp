// The handle table, the clock, window classes, window procedures with identity, the subclass
// chain, SendMessage and the thread-wide hooks.
#include <algorithm>
#include <cctype>
#include <chrono>

#include "WinCore.h"

namespace kxwin::detail {

// Emulates a single-threaded Win32 window core on one process-wide State: handles come from a
// counter, and the clock either advances by hand or follows a steady clock. Each window keeps a
// procedure chain (Procs) plus a redirect map for entries removed from the middle, and a list of
// subclass entries called newest first. SubclassFrames records which entry is running so
// DefSubclassProc can continue below it. SendMessage wraps each delivery in the WH_CALLWNDPROC and
// WH_CALLWNDPROCRET hooks. Hooks removed during a call are only marked, and are compacted once
// HookDepth is zero; win events run in-context at once and out-of-context later from
// DeliverWinEvents.
State& S() {
  static State* state = new State();  // never destroyed: windows may outlive static destructors
  return *state;
}

// Handles step by 4 from State::NextHandle and restart at 0x10000 once the counter reaches
// 0x7FFF0000; for example, NextHandle 0x10000 returns 0x10000 and leaves 0x10004.
std::uintptr_t NewHandle() {
  std::uintptr_t h = S().NextHandle;
  S().NextHandle += 4;
  if (S().NextHandle >= 0x7FFF0000u) S().NextHandle = 0x10000;  // wraps only after ~500 million handles
  return h;
}

namespace {
// Only differences of two readings are used, so the steady_clock epoch does not matter.
std::int64_t RealNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

// In real-time mode Clock becomes RealBase plus the whole milliseconds elapsed since RealStartNs,
// with negative spans clamped to 0; RealBase 1000 and 2.7 ms elapsed gives 1002. Otherwise Clock
// changes only through AdvanceClock.
std::uint64_t Now() {
  State& s = S();
  if (s.RealTime) {
    std::int64_t ms = (RealNs() - s.RealStartNs) / 1000000;
    s.Clock = s.RealBase + std::uint64_t(std::max<std::int64_t>(0, ms));
  }
  return s.Clock;
}

// Keeps the low 32 bits, so the tick wraps to 0 after 2^32 ms.
DWORD Tick() { return DWORD(Now() & 0xFFFFFFFFu); }

std::uintptr_t Key(const void* h) { return reinterpret_cast<std::uintptr_t>(h); }

// Returns a shared owner so the window outlives the caller's use; entries still in the map but
// marked Destroyed count as absent.
WindowPtr Win(HWND h) {
  auto& m = S().Windows;
  auto it = m.find(Key(h));
  if (it == m.end() || it->second->Destroyed) return nullptr;
  return it->second;
}

// Same lookup as Win but without ownership, so the pointer is only good while the map still holds
// the window.
Window* WinRaw(HWND h) {
  auto& m = S().Windows;
  auto it = m.find(Key(h));
  if (it == m.end() || it->second->Destroyed) return nullptr;
  return it->second.get();
}

std::string Upper(const std::string& s) {
  std::string r = s;
  // Casting through unsigned char keeps toupper defined for bytes above 127.
  for (char& c : r) c = char(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

void TouchDesktop() { S().DesktopVersion++; }
// Bumps this window, then each ancestor through Parent until a handle is missing or destroyed,
// then the desktop version.
void Touch(Window& w) {
  w.Version++;
  // Parents' composed pictures change with their children.
  Window* p = &w;
  while (p && p->Parent) {
    p = WinRaw(p->Parent);
    if (p) p->Version++;
  }
  TouchDesktop();
}

}  // namespace kxwin::detail

using namespace kxwin::detail;

// ---------------------------------------------------------------------------------------------
// Clock
// ---------------------------------------------------------------------------------------------
namespace kxwin {
std::uint64_t ClockNow() { return Now(); }
void AdvanceClock(std::uint64_t ms) {
  // Folds elapsed real time into Clock first; also raising RealBase keeps the next Now() from
  // overwriting the jump. For example, Clock 1000 plus 50 gives 1050 in both modes.
  Now();
  State& s = S();
  if (s.RealTime) s.RealBase += ms;
  s.Clock += ms;
}
void SetRealTimeClock(bool on) {
  State& s = S();
  // Syncs Clock and then rebases RealBase and RealStartNs on the current instant, so switching
  // modes never makes time jump.
  Now();
  s.RealTime = on;
  s.RealBase = s.Clock;
  s.RealStartNs = RealNs();
}
}  // namespace kxwin

DWORD GetTickCount() { return Tick(); }
std::uint64_t GetTickCount64() { return Now(); }
DWORD timeGetTime() { return Tick(); }
// Does not block; it only moves the clock forward by ms.
void Sleep(DWORD ms) { kxwin::AdvanceClock(ms); }
UINT GetDoubleClickTime() { return S().DoubleClickTime; }
BOOL SetDoubleClickTime(UINT ms) {
  // 0 restores 500 ms, and larger values are capped at 5000 ms.
  S().DoubleClickTime = ms == 0 ? 500 : std::min(ms, 5000u);
  return TRUE;
}
UINT GetCaretBlinkTime() { return S().CaretBlinkTime; }
BOOL SetCaretBlinkTime(UINT ms) {
  S().CaretBlinkTime = ms;
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Window procedures with identity
// ---------------------------------------------------------------------------------------------
namespace {
// Closure ids have all of these bits set, which is what IsClosure tests to tell them from plain
// procedure addresses.
constexpr std::uintptr_t kClosureTag = 0xFFFF800000000000ull;
struct ClosureTable {
  std::unordered_map<std::uintptr_t, std::shared_ptr<WndProcFunction>> Map;
  std::uintptr_t Next = 1;
};
ClosureTable& Closures() {
  static ClosureTable* t = new ClosureTable();
  return *t;
}
}  // namespace

bool WNDPROC::IsClosure() const { return (FValue & kClosureTag) == kClosureTag; }

WNDPROC MakeWndProcInstance(WndProcFunction fn) {
  ClosureTable& t = Closures();
  // Each call yields a new id of tag | (counter << 4): the first is tag|0x10 and the second
  // tag|0x20.
  std::uintptr_t id = kClosureTag | (t.Next++ << 4);
  t.Map[id] = std::make_shared<WndProcFunction>(std::move(fn));
  return WNDPROC::FromLong(LONG_PTR(id));
}

void FreeWndProcInstance(WNDPROC proc) {
  // Plain procedure values and unknown ids leave the table unchanged.
  if (proc.IsClosure()) Closures().Map.erase(std::uintptr_t(proc.ToLong()));
}

namespace {
// Follows the redirects of procedures taken out of the window's chain.
WNDPROC ResolveProc(HWND hwnd, WNDPROC proc) {
  Window* w = WinRaw(hwnd);
  if (!w) return proc;
  // A value still in Procs is returned as is. Otherwise ProcRedirect leads from a removed entry to
  // the one below it, followed for at most 64 steps so that a cycle cannot loop forever.
  for (int guard = 0; guard < 64; ++guard) {
    if (std::find(w->Procs.begin(), w->Procs.end(), proc) != w->Procs.end()) return proc;
    auto it = w->ProcRedirect.find(proc.ToLong());
    if (it == w->ProcRedirect.end()) return proc;
    proc = WNDPROC::FromLong(it->second);
  }
  return proc;
}
}  // namespace

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A stale value saved by a subclasser is first resolved to the live entry it now stands for; a
  // null result gives 0.
  proc = ResolveProc(hwnd, proc);
  if (!proc) return 0;
  if (proc.IsClosure()) {
    auto& m = Closures().Map;
    auto it = m.find(std::uintptr_t(proc.ToLong()));
    if (it == m.end()) return 0;
    std::shared_ptr<WndProcFunction> keep = it->second;  // survives a free during the call
    // An empty function object yields 0 instead of being called.
    return (*keep) ? (*keep)(hwnd, msg, wParam, lParam) : 0;
  }
  // Any value without the closure tag is called as a plain procedure address.
  auto fn = reinterpret_cast<WNDPROCFN>(proc.ToLong());
  return fn(hwnd, msg, wParam, lParam);
}

WNDPROC GetWindowProc(HWND hwnd) {
  Window* w = WinRaw(hwnd);
  // The outermost procedure is the last entry of Procs; an unknown window or an empty chain gives
  // null.
  return (w && !w->Procs.empty()) ? w->Procs.back() : WNDPROC();
}

namespace kxwin::detail {
// Sets GWL_WNDPROC with the chain rules described in Windows.h.
LONG_PTR SetWindowProcValue(Window& w, LONG_PTR value) {
  WNDPROC p = WNDPROC::FromLong(value);
  WNDPROC prev = w.Procs.empty() ? WNDPROC() : w.Procs.back();
  // Null, or the value that is already outermost, changes nothing and returns the current
  // outermost value.
  if (!p) return prev.ToLong();
  if (p == prev) return prev.ToLong();
  // A value in the chain (directly or through a removed entry) unhooks the entry above it.
  WNDPROC target = p;
  // Resolves the value to a live chain entry the same way ResolveProc does, or to null if no
  // redirect leads into the chain.
  for (int guard = 0; guard < 64; ++guard) {
    if (std::find(w.Procs.begin(), w.Procs.end(), target) != w.Procs.end()) break;
    auto it = w.ProcRedirect.find(target.ToLong());
    if (it == w.ProcRedirect.end()) { target = WNDPROC(); break; }
    target = WNDPROC::FromLong(it->second);
  }
  if (target) {
    auto pos = std::find(w.Procs.begin(), w.Procs.end(), target);
    std::size_t i = std::size_t(pos - w.Procs.begin());
    // For example, with Procs [A,B,C], setting A removes B, redirects B to A, leaves [A,C] and
    // returns C.
    if (i + 1 < w.Procs.size()) {
      WNDPROC removed = w.Procs[i + 1];
      w.ProcRedirect[removed.ToLong()] = target.ToLong();
      w.Procs.erase(w.Procs.begin() + std::ptrdiff_t(i + 1));
      return prev.ToLong();
    }
    // Nothing above it: the procedure is hooked again.
  }
  // The value becomes the new outermost entry, and any old redirect for it is dropped so it
  // resolves to itself; [A] plus B gives [A,B] and returns A.
  w.ProcRedirect.erase(p.ToLong());
  w.Procs.push_back(p);
  return prev.ToLong();
}

// Calls the window's subclass entries (newest first) or its outermost procedure.
namespace {
// Window procedures run as application code: what they send is flagged as sent by this thread.
struct ApplicationScope {
  int Saved;
  // Zeroes SystemSendDepth for the procedure's duration and restores it in the destructor, so the
  // restore also happens during stack unwinding.
  ApplicationScope() : Saved(S().SystemSendDepth) { S().SystemSendDepth = 0; }
  ~ApplicationScope() { S().SystemSendDepth = Saved; }
  ApplicationScope(const ApplicationScope&) = delete;
  ApplicationScope& operator=(const ApplicationScope&) = delete;
};
}  // namespace

LRESULT CallProcChain(const WindowPtr& w, UINT msg, WPARAM wParam, LPARAM lParam) {
  ApplicationScope app;
  HWND h = w->Handle;
  // Only the newest live entry is called; it reaches older entries through DefSubclassProc, which
  // reads the frame pushed here.
  for (std::size_t i = w->Subclasses.size(); i-- > 0;) {
    // The copied shared_ptr keeps the entry alive if it is removed while it runs.
    auto e = w->Subclasses[i];
    if (e->Removed) continue;
    S().SubclassFrames.push_back({h, i});
    LRESULT r = e->Proc(h, msg, wParam, lParam, e->Id, e->Ref);
    S().SubclassFrames.pop_back();
    return r;
  }
  // With no live subclass entry, the outermost procedure runs, or DefWindowProc when the chain is
  // empty.
  WNDPROC p = w->Procs.empty() ? WNDPROC() : w->Procs.back();
  if (!p) return DefWindowProc(h, msg, wParam, lParam);
  return CallWindowProc(p, h, msg, wParam, lParam);
}
}  // namespace kxwin::detail

BOOL SetWindowSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR ref) {
  WindowPtr w = Win(hwnd);
  if (!w || !proc) return FALSE;
  // The same proc and id pair only gets its ref updated; a new pair is appended, making it the
  // first one called.
  for (auto& e : w->Subclasses)
    if (!e->Removed && e->Proc == proc && e->Id == id) {
      e->Ref = ref;
      return TRUE;
    }
  auto e = std::make_shared<SubclassEntry>();
  e->Proc = proc;
  e->Id = id;
  e->Ref = ref;
  w->Subclasses.push_back(e);
  return TRUE;
}

BOOL GetWindowSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR* ref) {
  WindowPtr w = Win(hwnd);
  if (!w) return FALSE;
  for (auto& e : w->Subclasses)
    if (!e->Removed && e->Proc == proc && e->Id == id) {
      // A null ref pointer is allowed and only reports whether the pair exists.
      if (ref) *ref = e->Ref;
      return TRUE;
    }
  return FALSE;
}

BOOL RemoveWindowSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id) {
  WindowPtr w = Win(hwnd);
  if (!w) return FALSE;
  for (std::size_t i = 0; i < w->Subclasses.size(); ++i) {
    auto& e = w->Subclasses[i];
    if (e->Removed || e->Proc != proc || e->Id != id) continue;
    e->Removed = true;
    // Entries still referenced by a running frame keep their index; compact only when idle.
    bool running = false;
    for (auto& f : S().SubclassFrames)
      if (f.Hwnd == hwnd) running = true;
    if (!running)
      w->Subclasses.erase(std::remove_if(w->Subclasses.begin(), w->Subclasses.end(),
                                         [](const std::shared_ptr<SubclassEntry>& x) { return x->Removed; }),
                          w->Subclasses.end());
    return TRUE;
  }
  return FALSE;
}

LRESULT DefSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowPtr w = Win(hwnd);
  if (!w) return 0;
  auto& frames = S().SubclassFrames;
  std::size_t start = w->Subclasses.size();
  // Resumes below the innermost running frame for this window; with no frame it starts from the
  // newest entry. With entries [E0,E1,E2] and a frame at 2, E1 runs with a frame at 1 pushed.
  for (std::size_t k = frames.size(); k-- > 0;)
    if (frames[k].Hwnd == hwnd) {
      start = frames[k].Index;
      break;
    }
  // The min guards against a stored index beyond a list that has since shrunk.
  for (std::size_t i = std::min(start, w->Subclasses.size()); i-- > 0;) {
    auto e = w->Subclasses[i];
    if (e->Removed) continue;
    frames.push_back({hwnd, i});
    LRESULT r = e->Proc(hwnd, msg, wParam, lParam, e->Id, e->Ref);
    frames.pop_back();
    return r;
  }
  WNDPROC p = w->Procs.empty() ? WNDPROC() : w->Procs.back();
  if (!p) return DefWindowProc(hwnd, msg, wParam, lParam);
  return CallWindowProc(p, hwnd, msg, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// Sending
// ---------------------------------------------------------------------------------------------
UINT RegisterWindowMessage(LPCSTR name) {
  if (!name || !*name) return 0;
  State& s = S();
  // Names match case-insensitively, and a repeated name returns its first id. A null or empty
  // name, or a counter past 0xFFFF, gives 0.
  std::string key = Upper(name);
  auto it = s.RegisteredMessages.find(key);
  if (it != s.RegisteredMessages.end()) return it->second;
  if (s.NextRegisteredMessage > 0xFFFF) return 0;
  UINT id = s.NextRegisteredMessage++;
  s.RegisteredMessages[key] = id;
  return id;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    // Iterates a copy, because procedures may create or destroy top-level windows during the loop;
    // a broadcast returns 0.
    std::vector<HWND> tops = S().TopLevels;
    for (HWND h : tops) SendMessage(h, msg, wParam, lParam);
    return 0;
  }
  WindowPtr w = Win(hwnd);
  if (!w) return 0;
  State& s = S();
  if (s.SendDepth > 2000) return 0;  // runaway recursion guard
  // The hooks' wParam is 1 unless a SystemSendScope is active and no window procedure has since
  // reset the depth.
  const WPARAM sentByThread = s.SystemSendDepth > 0 ? 0 : 1;
  if (HasHooks(WH_CALLWNDPROC)) {
    CWPSTRUCT cwp{lParam, wParam, msg, hwnd};
    CallHooks(WH_CALLWNDPROC, HC_ACTION, sentByThread, reinterpret_cast<LPARAM>(&cwp));
    // A hook may destroy the target, in which case nothing is delivered.
    if (!Win(hwnd)) return 0;
  }
  s.SendDepth++;
  LRESULT r = CallProcChain(w, msg, wParam, lParam);
  s.SendDepth--;
  // The return hook sees the procedure's result.
  if (HasHooks(WH_CALLWNDPROCRET)) {
    CWPRETSTRUCT ret{r, lParam, wParam, msg, hwnd};
    CallHooks(WH_CALLWNDPROCRET, HC_ACTION, sentByThread, reinterpret_cast<LPARAM>(&ret));
  }
  return r;
}

LRESULT SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT, UINT, DWORD_PTR* result) {
  // Delivery is synchronous whatever the flags and timeout: an unknown target gives 0, otherwise 1
  // with the result stored when result is non-null.
  if (!IsWindow(hwnd) && hwnd != HWND_BROADCAST) return 0;
  LRESULT r = SendMessage(hwnd, msg, wParam, lParam);
  if (result) *result = DWORD_PTR(r);
  return 1;
}

BOOL InSendMessage() { return FALSE; }  // every message comes from this thread
BOOL ReplyMessage(LRESULT) { return FALSE; }
// The same fixed id is reported for the thread and the process, matching GetWindowThreadProcessId.
DWORD GetCurrentThreadId() { return 1; }
DWORD GetCurrentProcessId() { return 1; }
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* pid) {
  if (!IsWindow(hwnd)) return 0;
  if (pid) *pid = 1;
  return 1;
}
// Returns the same constant for any module name.
HINSTANCE GetModuleHandle(LPCSTR) { return reinterpret_cast<HINSTANCE>(std::uintptr_t(0x400000)); }

// ---------------------------------------------------------------------------------------------
// Hooks
// ---------------------------------------------------------------------------------------------
namespace kxwin::detail {
// Hooks that are marked removed but not yet compacted do not count.
bool HasHooks(int type) {
  for (auto& h : S().Hooks)
    if (!h->Removed && h->Type == type) return true;
  return false;
}

namespace {
void CompactHooks() {
  State& s = S();
  // CallFrom and CallNextHookEx work with indices into Hooks, so entries are only erased when no
  // hook call is running.
  if (s.HookDepth > 0) return;
  s.Hooks.erase(std::remove_if(s.Hooks.begin(), s.Hooks.end(), [](auto& h) { return h->Removed; }), s.Hooks.end());
  s.WinEventHooks.erase(
      std::remove_if(s.WinEventHooks.begin(), s.WinEventHooks.end(), [](auto& h) { return h->Removed; }),
      s.WinEventHooks.end());
}

// Calls only the first live hook of the type below startExclusive and returns its result; earlier
// hooks run only through CallNextHookEx. With [H0,H1,H2], CallHooks runs H2, and H2's
// CallNextHookEx runs H1. Gives 0 when no hook matches.
LRESULT CallFrom(std::size_t startExclusive, int type, int code, WPARAM w, LPARAM l) {
  State& s = S();
  for (std::size_t i = std::min(startExclusive, s.Hooks.size()); i-- > 0;) {
    std::shared_ptr<Hook> h = s.Hooks[i];
    if (h->Removed || h->Type != type) continue;
    // A copy keeps the procedure's captured state alive when it unhooks itself while running.
    HOOKPROC proc = h->Proc;
    s.HookDepth++;
    LRESULT r = proc ? proc(code, w, l) : 0;
    s.HookDepth--;
    CompactHooks();
    return r;
  }
  return 0;
}
}  // namespace

// Starting above the last index makes the newest hook run first.
LRESULT CallHooks(int type, int code, WPARAM w, LPARAM l) { return CallFrom(S().Hooks.size(), type, code, w, l); }

bool CbtVetoes(int code, WPARAM w, LPARAM l) {
  if (!HasHooks(WH_CBT)) return false;
  // Any nonzero result from the CBT chain counts as a veto.
  return CallHooks(WH_CBT, code, w, l) != 0;
}
}  // namespace kxwin::detail

// Nests: each scope adds one to the saved depth, so messages sent inside it report wParam 0 to the
// hooks, and the saved value is restored on exit.
kxwin::SystemSendScope::SystemSendScope() : FSaved(S().SystemSendDepth) { S().SystemSendDepth = FSaved + 1; }
kxwin::SystemSendScope::~SystemSendScope() { S().SystemSendDepth = FSaved; }

HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE, DWORD) {
  if (!proc) return nullptr;
  // Only these types are accepted; other types and a null proc give null.
  switch (idHook) {
    case WH_CALLWNDPROC: case WH_CALLWNDPROCRET: case WH_GETMESSAGE: case WH_MOUSE: case WH_KEYBOARD:
    case WH_CBT: case WH_MSGFILTER: break;
    default: return nullptr;
  }
  auto h = std::make_shared<Hook>();
  h->Handle = HandleOf<HHOOK>(NewHandle());
  h->Type = idHook;
  h->Proc = std::move(proc);
  S().Hooks.push_back(h);
  return h->Handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  for (auto& h : S().Hooks)
    if (h->Handle == hook && !h->Removed) {
      // Only marks the entry, so indices stay valid for running calls; an unknown or already
      // removed handle gives FALSE.
      h->Removed = true;
      h->Proc = nullptr;  // frees captured state now; a running call holds its own copy
      CompactHooks();
      return TRUE;
    }
  return FALSE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM w, LPARAM l) {
  State& s = S();
  for (std::size_t i = s.Hooks.size(); i-- > 0;)
    if (s.Hooks[i]->Handle == hook) return CallFrom(i, s.Hooks[i]->Type, code, w, l);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Window events
// ---------------------------------------------------------------------------------------------
HWINEVENTHOOK SetWinEventHook(DWORD eventMin, DWORD eventMax, HMODULE, WINEVENTPROC proc, DWORD, DWORD, DWORD flags) {
  // The event range is inclusive; a null proc or an inverted range gives null.
  if (!proc || eventMin > eventMax) return nullptr;
  auto h = std::make_shared<WinEventHook>();
  h->Handle = HandleOf<HWINEVENTHOOK>(NewHandle());
  h->Min = eventMin;
  h->Max = eventMax;
  h->Proc = std::move(proc);
  h->Flags = flags;
  S().WinEventHooks.push_back(h);
  return h->Handle;
}

BOOL UnhookWinEvent(HWINEVENTHOOK hook) {
  for (auto& h : S().WinEventHooks)
    if (h->Handle == hook && !h->Removed) {
      h->Removed = true;
      h->Proc = nullptr;
      CompactHooks();
      return TRUE;
    }
  return FALSE;
}

namespace kxwin::detail {
namespace {
void CallWinEventHooks(const PendingWinEvent& e, bool inContext) {
  State& s = S();
  // Works on a copy, so hooks added or removed by a callback do not disturb this pass.
  std::vector<std::shared_ptr<WinEventHook>> hooks = s.WinEventHooks;
  for (auto& h : hooks) {
    if (h->Removed || e.Event < h->Min || e.Event > h->Max) continue;
    // In-context hooks run at fire time and the others at delivery, so each hook sees an event
    // once.
    if (bool(h->Flags & WINEVENT_INCONTEXT) != inContext) continue;
    // Every window belongs to this thread and process.
    if (h->Flags & (WINEVENT_SKIPOWNTHREAD | WINEVENT_SKIPOWNPROCESS)) continue;
    WINEVENTPROC p = h->Proc;
    s.HookDepth++;
    if (p) p(h->Handle, e.Event, e.Hwnd, e.IdObject, e.IdChild, 1, e.Time);
    s.HookDepth--;
  }
  CompactHooks();
}
}  // namespace

void FireWinEvent(DWORD event, HWND hwnd, LONG idObject, LONG idChild) {
  State& s = S();
  // With no win-event hook registered, the event is neither delivered nor queued.
  if (s.WinEventHooks.empty()) return;
  PendingWinEvent e{event, hwnd, idObject, idChild, Tick()};
  CallWinEventHooks(e, true);
  s.PendingWinEvents.push_back(e);
}

void DeliverWinEvents() {
  State& s = S();
  // Delivery is FIFO, and events fired by a callback are appended and handled in the same loop.
  while (!s.PendingWinEvents.empty()) {
    PendingWinEvent e = s.PendingWinEvents.front();
    s.PendingWinEvents.pop_front();
    CallWinEventHooks(e, false);
  }
}
}  // namespace kxwin::detail

void NotifyWinEvent(DWORD event, HWND hwnd, LONG idObject, LONG idChild) { FireWinEvent(event, hwnd, idObject, idChild); }
