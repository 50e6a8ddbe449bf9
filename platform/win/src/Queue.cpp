// The message queue: posting, retrieval order (posted, input, paint, timers), the idle handler,
// timers, translation and dispatching, and input injection.
#include <algorithm>
#include <limits>

#include "WinCore.h"

using namespace kxwin::detail;

namespace kxwin::detail {
namespace {

// Emulates a single-threaded message queue over the shared state returned by S(). FetchMessage is
// the one retrieval path, and PeekMessage, GetMessage, WaitMessage and GetQueueStatus sit on top
// of it. It searches in a fixed order: posted messages, the quit flag, converted input, raw input,
// paint, a due hover notice, then timers. When nothing is left, GetMessage runs the idle handler,
// then posts a single WM_CANCELMODE, then returns a synthesized WM_QUIT. The injection functions
// queue raw input and mark activity, which re-arms that starvation sequence. RunFor drives a
// stepped clock from one timer due time to the next and pumps messages after each step.
bool InRange(UINT m, UINT min, UINT max) { return (min == 0 && max == 0) || (m >= min && m <= max); }

// A null filter matches everything. The (HWND)-1 filter matches only messages with no window. Any
// other filter matches that window or any window IsChild reports under it.
bool MatchesFilter(HWND target, HWND filter) {
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(std::intptr_t(-1))) return target == nullptr;
  return target == filter || IsChild(filter, target);
}

// Clears both starvation flags, so the next starvation in GetMessage again posts one WM_CANCELMODE
// before giving up, and InputExhausted reports false until then.
void MarkActivity() {
  State& s = S();
  s.StarvedOnce = false;
  s.Exhausted = false;
}

// The next due timer matching the filter.
Timer* DueTimer(HWND filter) {
  State& s = S();
  std::uint64_t now = Now();
  Timer* best = nullptr;
  for (auto& [k, t] : s.Timers) {
    if (t.Due > now) continue;
    // Timers of destroyed windows are skipped here but stay in the map.
    if (t.Hwnd && !Win(t.Hwnd)) continue;
    if (!MatchesFilter(t.Hwnd, filter)) continue;
    // Equal due times are broken by Serial. A timer gets a new Serial each time it fires, so
    // timers due together take turns instead of one always winning.
    if (!best || t.Due < best->Due || (t.Due == best->Due && t.Serial < best->Serial)) best = &t;
  }
  return best;
}

}  // namespace

// Returns the first matching message in the order above. With remove false, nothing is taken from
// a queue, so the same message is found again on the next call.
bool FetchMessage(MSG* msg, HWND filter, UINT min, UINT max, bool remove) {
  State& s = S();
restart:
  DeliverWinEvents();
  // Posted messages.
  for (auto it = s.Posted.begin(); it != s.Posted.end(); ++it) {
    if (it->hwnd && !Win(it->hwnd)) continue;
    if (!MatchesFilter(it->hwnd, filter) || !InRange(it->message, min, max)) continue;
    *msg = *it;
    // The erase invalidates it, which is harmless because the function returns at once.
    if (remove) s.Posted.erase(it);
    return true;
  }
  // Dead entries are dropped on the way.
  s.Posted.erase(std::remove_if(s.Posted.begin(), s.Posted.end(), [](const MSG& m) { return m.hwnd && !Win(m.hwnd); }),
                 s.Posted.end());
  // Quit is checked only after posted messages, so messages posted before PostQuitMessage are
  // still delivered. A window filter never sees it, and peeking leaves the flag set.
  if (s.QuitPosted && (!filter)) {
    *msg = MSG{};
    msg->message = WM_QUIT;
    msg->wParam = WPARAM(s.QuitCode);
    msg->time = Tick();
    if (remove) s.QuitPosted = false;
    return true;
  }
  // Input: converted messages first, then raw events (converted when retrieved; a conversion may
  // post messages too, so the search starts again after each event).
  for (auto it = s.ConvertedInput.begin(); it != s.ConvertedInput.end(); ++it) {
    if (it->hwnd && !Win(it->hwnd)) continue;
    if (!MatchesFilter(it->hwnd, filter) || !InRange(it->message, min, max)) continue;
    *msg = *it;
    if (remove) s.ConvertedInput.erase(it);
    return true;
  }
  // Raw input is converted only if the range covers one of these input messages, and min = max = 0
  // covers all. A filter of WM_TIMER..WM_TIMER leaves raw events queued untouched.
  bool inputWanted = InRange(WM_MOUSEMOVE, min, max) || InRange(WM_KEYDOWN, min, max) ||
                     InRange(WM_NCMOUSEMOVE, min, max) || InRange(WM_LBUTTONDOWN, min, max) ||
                     InRange(WM_CHAR, min, max) || InRange(WM_KEYUP, min, max) || InRange(WM_MOUSELEAVE, min, max);
  if (!s.Input.empty() && inputWanted) {
    // Popped before processing because the conversion may queue further entries.
    RawInput in = s.Input.front();
    s.Input.pop_front();
    if (in.Ime) ProcessImeInput(in);
    else ProcessRawInput(in);
    // The conversion can fill Posted or ConvertedInput, and those rank above paint and timers, so
    // the search starts from the top.
    goto restart;
  }
  // Paint.
  if (InRange(WM_PAINT, min, max)) {
    HWND p = FindPaintWindow(filter);
    if (p) {
      *msg = MSG{p, WM_PAINT, 0, 0, Tick(), s.CursorPos};
      if (remove) s.LastMsgTime = msg->time;
      return true;
    }
  }
  // A hover request that came due posts its notice (retrieved on the next pass).
  if (HoverDueTime() <= Now()) {
    CheckHover();
    // Restarts only if the hover check posted something. Otherwise the search falls through to
    // timers.
    if (!s.Posted.empty()) goto restart;
  }
  // Timers.
  if (InRange(WM_TIMER, min, max)) {
    if (Timer* t = DueTimer(filter)) {
      *msg = MSG{t->Hwnd, WM_TIMER, t->Id, LPARAM(reinterpret_cast<std::intptr_t>(t->Proc)), Tick(), s.CursorPos};
      if (remove) {
        // Rescheduled from the current time, not from the old due time, so missed ticks do not
        // pile up. With interval 50, due 100 and retrieval at 180, the next due time is 230.
        t->Due = Now() + t->Interval;
        t->Serial = ++s.TimerSerial;
      }
      return true;
    }
  }
  // Nothing matched. Raw input outside the requested range is left queued.
  return false;
}

void StarveCheck() {}

}  // namespace kxwin::detail

// ---------------------------------------------------------------------------------------------
// Posting and retrieval
// ---------------------------------------------------------------------------------------------
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  State& s = S();
  // Each top-level window gets its own copy. The result is TRUE even if individual posts fail.
  if (hwnd == HWND_BROADCAST) {
    for (HWND h : s.TopLevels) PostMessage(h, msg, wParam, lParam);
    return TRUE;
  }
  if (hwnd && !Win(hwnd)) return FALSE;
  // Posts beyond the cap fail with FALSE rather than growing the queue.
  if (s.Posted.size() > 100000) return FALSE;  // a runaway poster cannot exhaust memory
  s.Posted.push_back(MSG{hwnd, msg, wParam, lParam, Tick(), s.CursorPos});
  MarkActivity();
  return TRUE;
}

// The thread id is ignored. The message goes into the one queue with no window.
BOOL PostThreadMessage(DWORD, UINT msg, WPARAM wParam, LPARAM lParam) { return PostMessage(nullptr, msg, wParam, lParam); }

// A flag, not a queue entry: a second call only replaces the exit code.
void PostQuitMessage(int code) {
  State& s = S();
  s.QuitPosted = true;
  s.QuitCode = code;
}

namespace {
// Only removal updates what GetMessageTime and GetMessagePos report. WH_GETMESSAGE hooks get the
// removal flag as wParam and the MSG pointer as lParam.
void AfterRetrieve(MSG* msg, bool remove) {
  State& s = S();
  if (remove) {
    s.LastMsgTime = msg->time;
    s.LastMsgPos = msg->pt;
  }
  if (HasHooks(WH_GETMESSAGE)) CallHooks(WH_GETMESSAGE, HC_ACTION, remove ? PM_REMOVE : PM_NOREMOVE, reinterpret_cast<LPARAM>(msg));
}
}  // namespace

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT min, UINT max, UINT flags) {
  if (!msg) return FALSE;
  // (HWND)-1 passes through as the no-window filter. A handle to an unknown window fails.
  if (hwnd && hwnd != reinterpret_cast<HWND>(std::intptr_t(-1)) && !Win(hwnd)) return FALSE;
  bool remove = (flags & PM_REMOVE) != 0;
  if (!FetchMessage(msg, hwnd, min, max, remove)) return FALSE;
  // WM_CANCELMODE is not counted as activity. Otherwise the notice that GetMessage posts on
  // starvation would re-arm itself, and GetMessage would never return its final WM_QUIT.
  if (msg->message != WM_CANCELMODE) MarkActivity();
  AfterRetrieve(msg, remove);
  return TRUE;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT min, UINT max) {
  // Invalid arguments return -1, as distinct from the FALSE that marks WM_QUIT.
  if (!msg) return -1;
  if (hwnd && hwnd != reinterpret_cast<HWND>(std::intptr_t(-1)) && !Win(hwnd)) return -1;
  State& s = S();
  for (;;) {
    if (FetchMessage(msg, hwnd, min, max, true)) {
      if (msg->message != WM_CANCELMODE) MarkActivity();
      AfterRetrieve(msg, true);
      return msg->message == WM_QUIT ? FALSE : TRUE;
    }
    if (s.Idle) {
      // The handler is called through a copy so it can replace or clear itself while running.
      kxwin::IdleHandler h = s.Idle;  // the handler may replace itself
      if (h()) {
        // Progress from the idle handler re-arms the one-time WM_CANCELMODE.
        s.StarvedOnce = false;
        continue;
      }
    }
    // Starved: nothing can come any more.
    s.Exhausted = true;
    // On the first starvation since the last activity, WM_CANCELMODE goes to the capture window,
    // or else the active window, and the loop continues. On the next starvation, or if there is no
    // such window, WM_QUIT is synthesized without touching QuitPosted.
    if (!s.StarvedOnce) {
      s.StarvedOnce = true;
      HWND target = s.Capture ? s.Capture : s.Active;
      if (target && Win(target)) {
        s.Posted.push_back(MSG{target, WM_CANCELMODE, 0, 0, Tick(), s.CursorPos});
        continue;
      }
    }
    *msg = MSG{};
    msg->message = WM_QUIT;
    msg->time = Tick();
    return FALSE;
  }
}

// Peeks without removing, with no filter. It returns FALSE instead of blocking when neither the
// queue nor the idle handler can produce anything.
BOOL WaitMessage() {
  MSG m;
  State& s = S();
  for (;;) {
    if (FetchMessage(&m, nullptr, 0, 0, false)) return TRUE;
    if (s.Idle) {
      kxwin::IdleHandler h = s.Idle;
      if (h()) continue;
    }
    s.Exhausted = true;
    return FALSE;
  }
}

// Wheel and button events both count as QS_MOUSEBUTTON, and any converted input is reported as
// QS_MOUSEBUTTON whatever its kind. The high word repeats the low word.
DWORD GetQueueStatus(UINT flags) {
  State& s = S();
  DWORD st = 0;
  if (!s.Posted.empty()) st |= QS_POSTMESSAGE;
  for (auto& in : s.Input) st |= (in.Kind == InputKind::Key || in.Kind == InputKind::Char) ? QS_KEY
                                 : in.Kind == InputKind::MouseMove ? QS_MOUSEMOVE : QS_MOUSEBUTTON;
  if (!s.ConvertedInput.empty()) st |= QS_MOUSEBUTTON;
  if (FindPaintWindow(nullptr)) st |= QS_PAINT;
  std::uint64_t now = Now();
  for (auto& [k, t] : s.Timers)
    if (t.Due <= now) st |= QS_TIMER;
  st &= flags;
  return (st << 16) | st;
}

DWORD GetMessageTime() { return S().LastMsgTime; }
// X goes in the low word and Y in the high word.
DWORD GetMessagePos() { return MAKELONG(S().LastMsgPos.X, S().LastMsgPos.Y); }

// ---------------------------------------------------------------------------------------------
// Translation and dispatch
// ---------------------------------------------------------------------------------------------
namespace {
// Returns 0 for keys that make no character. With Ctrl, letters give control codes, so 'C' gives
// 3. Otherwise Shift xor Caps Lock picks the case, so 'A' without either gives 'A' + 32 = 'a'.
// Shifted digits come from the table, so '2' gives '@'.
std::uint32_t VkToChar(int vk, bool shift, bool caps, bool ctrl) {
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl) return std::uint32_t(vk - 'A' + 1);
    bool upper = shift != caps;
    return std::uint32_t(upper ? vk : vk + 32);
  }
  // Ctrl with any non-letter gives no character.
  if (ctrl) return 0;
  if (vk >= '0' && vk <= '9') {
    static const char shifted[] = ")!@#$%^&*(";
    return shift ? std::uint32_t(shifted[vk - '0']) : std::uint32_t(vk);
  }
  // Keypad digits ignore Shift.
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return std::uint32_t('0' + vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return 8;
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 27;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
    default: return 0;
  }
}
// A key-down whose lParam has this bit set is translated to no character.
constexpr LPARAM kNoCharBit = LPARAM(1) << 25;
}  // namespace

// Key-ups return TRUE without generating anything. A key-down that yields a character appends
// WM_CHAR, or WM_SYSCHAR for WM_SYSKEYDOWN, to the end of Posted. The new message reuses the key's
// lParam, time and point.
BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) {
    return msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
  }
  if (msg->lParam & kNoCharBit) return TRUE;
  State& s = S();
  bool shift = (s.KeyState[VK_SHIFT] & 0x80) != 0;
  bool ctrl = (s.KeyState[VK_CONTROL] & 0x80) != 0;
  bool alt = (s.KeyState[VK_MENU] & 0x80) != 0;
  // Caps Lock is read from the toggle bit, not the pressed bit.
  bool caps = (s.KeyState[VK_CAPITAL] & 1) != 0;
  // Ctrl held together with Alt counts as no Ctrl, so Ctrl+Alt+A translates like A.
  std::uint32_t ch = VkToChar(int(msg->wParam), shift, caps, ctrl && !alt);
  if (ch == 0) return TRUE;
  UINT m = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  s.Posted.push_back(MSG{msg->hwnd, m, ch, msg->lParam, msg->time, msg->pt});
  return TRUE;
}

// Messages for destroyed windows return 0. A WM_TIMER with a nonzero lParam runs the timer
// callback instead of the window procedure, but only if that timer still exists. For window
// timers, its callback must also still equal lParam, so a timer killed or reset with another
// callback since retrieval is not called.
LRESULT DispatchMessage(const MSG* msg) {
  if (!msg || !msg->hwnd) {
    if (msg && msg->message == WM_TIMER && msg->lParam) {
      // Thread timer with a callback: only while the timer still exists.
      auto& t = S().Timers;
      auto it = t.find({0, msg->wParam});
      if (it != t.end() && it->second.Proc)
        it->second.Proc(nullptr, WM_TIMER, msg->wParam, Tick());
    }
    return 0;
  }
  WindowPtr w = Win(msg->hwnd);
  if (!w) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    auto& t = S().Timers;
    auto it = t.find({Key(msg->hwnd), msg->wParam});
    if (it == t.end() || reinterpret_cast<std::intptr_t>(it->second.Proc) != msg->lParam) return 0;
    it->second.Proc(msg->hwnd, WM_TIMER, msg->wParam, Tick());
    return 0;
  }
  if (msg->message == WM_PAINT) {
    LRESULT r = CallProcChain(w, WM_PAINT, msg->wParam, msg->lParam);
    return r;
  }
  return CallProcChain(w, msg->message, msg->wParam, msg->lParam);
}

// ---------------------------------------------------------------------------------------------
// Timers
// ---------------------------------------------------------------------------------------------
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  State& s = S();
  if (hwnd && !Win(hwnd)) return 0;
  // Intervals are clamped to at least 10 ms.
  elapse = std::max<UINT>(elapse, 10);
  if (!hwnd) {
    // A thread timer with id 0, or an id not in use, gets a fresh unused id. Passing an existing
    // id replaces that timer. Window timers keep the id given, even 0.
    if (id == 0 || !s.Timers.count({0, id})) {
      do {
        id = s.NextThreadTimerId++;
      } while (s.Timers.count({0, id}));
    }
  }
  Timer t;
  t.Hwnd = hwnd;
  t.Id = id;
  t.Interval = elapse;
  t.Due = Now() + elapse;
  t.Proc = proc;
  t.Serial = ++s.TimerSerial;
  // An existing timer under the same key is overwritten, which restarts its due time.
  s.Timers[{Key(hwnd), id}] = t;
  // A window timer with id 0 still reports success as 1.
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  State& s = S();
  auto it = s.Timers.find({Key(hwnd), id});
  if (it == s.Timers.end()) return FALSE;
  s.Timers.erase(it);
  // Matching WM_TIMER entries already sitting in Posted are dropped too.
  s.Posted.erase(std::remove_if(s.Posted.begin(), s.Posted.end(),
                                [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == id; }),
                 s.Posted.end());
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// The desktop side: clock stepping, idle handler, injection
// ---------------------------------------------------------------------------------------------
namespace kxwin {

// Returns the maximum uint64 when no live timer and no hover request is pending. Timers of
// destroyed windows are ignored.
std::uint64_t NextTimerDue() {
  State& s = S();
  std::uint64_t best = std::numeric_limits<std::uint64_t>::max();
  for (auto& [k, t] : s.Timers)
    if (!t.Hwnd || Win(t.Hwnd)) best = std::min(best, t.Due);
  return std::min(best, HoverDueTime());
}

// Stops after 100000 messages per call. A WM_QUIT is re-posted, so a later GetMessage or
// PeekMessage still sees it, and it is not counted in the result.
int PumpMessages() {
  MSG m;
  int n = 0;
  while (n < 100000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      PostQuitMessage(int(m.wParam));
      break;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
    ++n;
  }
  return n;
}

// Jumps the clock to each next timer due time, capped at the target, and pumps after each jump.
// Starting at 0 with ms 100 and a 50 ms timer due at 30, the clock goes to 30, then 80, then 100.
// The guard bounds the number of steps.
void RunFor(std::uint64_t ms) {
  std::uint64_t target = Now() + ms;
  PumpMessages();
  for (int guard = 0; guard < 1000000; ++guard) {
    std::uint64_t now = Now();
    if (now >= target) break;
    std::uint64_t next = std::min(NextTimerDue(), target);
    if (next > now) AdvanceClock(next - now);
    PumpMessages();
  }
  PumpMessages();
}

// Returns the previous handler so a caller can restore it.
IdleHandler SetIdleHandler(IdleHandler handler) {
  IdleHandler old = std::move(S().Idle);
  S().Idle = std::move(handler);
  return old;
}

bool InputExhausted() { return S().Exhausted; }

namespace {
// Events beyond the cap are dropped silently. The async key state changes at push time, before the
// event is processed by the queue.
void Push(const RawInput& in) {
  State& s = S();
  if (s.Input.size() > 100000) return;
  s.Input.push_back(in);
  MarkActivity();
  // Asynchronous key state follows the injection at once.
  if (in.Kind == InputKind::Key && in.Vk > 0 && in.Vk < 256) {
    BYTE& k = s.AsyncKeyState[in.Vk];
    k = in.Down ? BYTE(k | 0x80) : BYTE(k & ~0x80);
  } else if (in.Kind == InputKind::Button) {
    BYTE& k = s.AsyncKeyState[MouseButtonVk(in.Button)];
    k = in.Down ? BYTE(k | 0x80) : BYTE(k & ~0x80);
  }
}
}  // namespace
void detail::PushInput(const RawInput& in) { Push(in); }

void InjectMouseMove(int x, int y) {
  RawInput in;
  in.Kind = InputKind::MouseMove;
  in.X = x;
  in.Y = y;
  Push(in);
}
void InjectMouseButton(MouseButton button, bool down, int x, int y) {
  RawInput in;
  in.Kind = InputKind::Button;
  in.Button = button;
  in.Down = down;
  in.X = x;
  in.Y = y;
  Push(in);
}
void InjectMouseWheel(int delta, int x, int y, bool horizontal) {
  RawInput in;
  in.Kind = InputKind::Wheel;
  in.Delta = delta;
  in.X = x;
  in.Y = y;
  in.Horizontal = horizontal;
  Push(in);
}
// Only virtual keys 1..255 are accepted, which also keeps the index into AsyncKeyState in range.
void InjectKey(int vk, bool down, bool generateChar) {
  if (vk <= 0 || vk > 255) return;
  RawInput in;
  in.Kind = InputKind::Key;
  in.Vk = vk;
  in.Down = down;
  in.GenerateChar = generateChar;
  Push(in);
}
// Decodes UTF-8 into one Char event per code point. Stray bytes are skipped. When a sequence is
// cut short, it is dropped and decoding resumes at the offending byte, so a terminating NUL ends
// the loop. The bytes C3 A9 give (0x03 << 6) | 0x29 = 0xE9.
void InjectText(const char* utf8) {
  if (!utf8) return;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    std::uint32_t cp;
    int extra;
    if (*p < 0x80) { cp = *p; extra = 0; }
    else if ((*p & 0xE0) == 0xC0) { cp = *p & 0x1F; extra = 1; }
    else if ((*p & 0xF0) == 0xE0) { cp = *p & 0x0F; extra = 2; }
    else if ((*p & 0xF8) == 0xF0) { cp = *p & 0x07; extra = 3; }
    else { ++p; continue; }  // stray continuation byte
    ++p;
    bool ok = true;
    for (int i = 0; i < extra; ++i) {
      if ((*p & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (*p & 0x3F);
      ++p;
    }
    // Sequences above 0x10FFFF produce no event.
    if (!ok || cp > 0x10FFFF) continue;
    RawInput in;
    in.Kind = InputKind::Char;
    in.Char = cp;
    Push(in);
  }
}
// Queues three events: a move to the point, a press and a release.
void InjectClick(int x, int y, MouseButton button) {
  InjectMouseMove(x, y);
  InjectMouseButton(button, true, x, y);
  InjectMouseButton(button, false, x, y);
}
void InjectKeyPress(int vk) {
  InjectKey(vk, true);
  InjectKey(vk, false);
}
// Reports only queued input, not posted messages, paint or timers.
bool HasPendingInput() { return !S().Input.empty() || !S().ConvertedInput.empty(); }

}  // namespace kxwin
