// The headless host: the desktop in memory, input from a script fed through the idle handler.
#include <algorithm>

#include "gfx/Codecs.h"
#include "host/Host.h"
#include "win/DragDrop.h"
#include "win/System.h"

namespace kxhost {

// Milliseconds from now to the next timer (the window system reports its due time on the clock).
std::uint64_t UntilNextTimer() {
  // Returns UINT64_MAX when the window system reports no timer, and 0 instead of a wrapped value
  // when the due time has already passed; for example, due 1500 with the clock at 1200 gives 300.
  std::uint64_t due = kxwin::NextTimerDue(), now = kxwin::ClockNow();
  if (due == UINT64_MAX) return UINT64_MAX;
  return due > now ? due - now : 0;
}

// One queued script step. What decides which fields Idle reads: X/Y for pointer events and drops,
// B and Down for buttons, Vk and Down for keys, Str for text, Ms for waits, Files for drops and Fn
// for calls. Events are held by shared_ptr so a partly used Wait can go back to the front of the
// queue.
struct THeadlessHost::TEvent {
  enum Kind { Move, Button, Wheel, Key, Text, Wait, Drop, Call } What = Move;
  int X = 0, Y = 0;
  kxwin::MouseButton B = kxwin::MouseButton::Left;
  bool Down = false;
  int Vk = 0;
  int Delta = 0;
  std::uint64_t Ms = 0;
  std::string Str;
  std::vector<std::string> Files;
  std::function<void()> Fn;
};

// Sets up the background and the desktop before the composer and idle handler are installed. The
// previous idle handler is kept so the destructor can put it back.
THeadlessHost::THeadlessHost(const TDesktopOptions& options) : FOptions(options) {
  FCompositor.SetBackgroundColor(options.Background);
  if (!options.BackgroundImage.empty()) FCompositor.SetBackgroundImage(options.BackgroundImage);
  SetupDesktop(options);
  kxwin::SetScreenComposer([this](TBitmap32& out, const TRect& area) { FCompositor.Compose(out, area); });
  FPrevIdle = kxwin::SetIdleHandler([this] { return Idle(); });
}

// Restores the old idle handler before teardown, so the window system stops calling a lambda bound
// to this object.
THeadlessHost::~THeadlessHost() {
  kxwin::SetIdleHandler(FPrevIdle);
  TeardownDesktop();
}

void THeadlessHost::MouseMove(int x, int y) {
  auto e = std::make_shared<TEvent>();
  e->What = TEvent::Move;
  e->X = x;
  e->Y = y;
  FScript.push_back(e);
}

void THeadlessHost::MouseDown(int x, int y, kxwin::MouseButton b) {
  auto e = std::make_shared<TEvent>();
  e->What = TEvent::Button;
  e->X = x;
  e->Y = y;
  e->B = b;
  e->Down = true;
  FScript.push_back(e);
}

// Same as MouseDown, but Down keeps its default of false, so this is a release.
void THeadlessHost::MouseUp(int x, int y, kxwin::MouseButton b) {
  auto e = std::make_shared<TEvent>();
  e->What = TEvent::Button;
  e->X = x;
  e->Y = y;
  e->B = b;
  FScript.push_back(e);
}

// Queues three separate events, and Idle takes one per call. RunScript pumps messages between
// them, so the move is handled before the press.
void THeadlessHost::Click(int x, int y, kxwin::MouseButton b) {
  MouseMove(x, y);
  MouseDown(x, y, b);
  MouseUp(x, y, b);
}

void THeadlessHost::Wheel(int x, int y, int delta) {
  auto e = std::make_shared<TEvent>();
  e->What = TEvent::Wheel;
  e->X = x;
  e->Y = y;
  e->Delta = delta;
  FScript.push_back(e);
}

void THeadlessHost::KeyDown(int vk) {
  auto e = std::make_shared<TEvent>();
  e->What = TEvent::Key;
  e->Vk = vk;
  e->Down = true;
  FScript.push_back(e);
}

// Down stays false, so this queues a key release.
void THeadlessHost::KeyUp(int vk) {
  auto e = std::make_shared<TEvent>();
  e->What = TEvent::Key;
  e->Vk = vk;
  FScript.push_back(e);
}

void THeadlessHost::KeyPress(int vk) {
  KeyDown(vk);
  KeyUp(vk);
}

void THeadlessHost::Text(const std::string& utf8) {
  auto e = std::make_shared<TEvent>();
  e->What = TEvent::Text;
  e->Str = utf8;
  FScript.push_back(e);
}

// Nothing sleeps here; when Idle reaches this event, it advances the window system's clock.
void THeadlessHost::Wait(std::uint64_t ms) {
  auto e = std::make_shared<TEvent>();
  e->What = TEvent::Wait;
  e->Ms = ms;
  FScript.push_back(e);
}

void THeadlessHost::DropFiles(const std::vector<std::string>& files, int x, int y) {
  auto e = std::make_shared<TEvent>();
  e->What = TEvent::Drop;
  e->Files = files;
  e->X = x;
  e->Y = y;
  FScript.push_back(e);
}

void THeadlessHost::Call(std::function<void()> fn) {
  auto e = std::make_shared<TEvent>();
  e->What = TEvent::Call;
  e->Fn = std::move(fn);
  FScript.push_back(e);
}

// Takes at most one script event per call. It returns false only when the script is empty, which
// tells RunScript that the script has finished.
bool THeadlessHost::Idle() {
  if (FScript.empty()) return false;
  std::shared_ptr<TEvent> e = FScript.front();
  FScript.pop_front();
  switch (e->What) {
    case TEvent::Move: kxwin::InjectMouseMove(e->X, e->Y); break;
    case TEvent::Button: kxwin::InjectMouseButton(e->B, e->Down, e->X, e->Y); break;
    case TEvent::Wheel: kxwin::InjectMouseWheel(e->Delta, e->X, e->Y); break;
    case TEvent::Key: kxwin::InjectKey(e->Vk, e->Down); break;
    case TEvent::Text: kxwin::InjectText(e->Str.c_str()); break;
    case TEvent::Wait: {
      // stop at the next timer so it fires at its time; the rest of the wait stays queued
      std::uint64_t step = std::min<std::uint64_t>(e->Ms, std::max<std::uint64_t>(1, UntilNextTimer()));
      // Taking at least 1 ms stops an overdue timer from stalling the wait. For example, Ms 50
      // with a timer due in 20 advances 20 and requeues 30. With a timer due in 0, it advances 1
      // and requeues 49. A wait of 0 advances nothing and is dropped.
      kxwin::AdvanceClock(step);
      if (step < e->Ms) {
        e->Ms -= step;
        FScript.push_front(e);
      }
      break;
    }
    case TEvent::Drop: kxwin::DropFiles(e->Files, Point(e->X, e->Y)); break;
    case TEvent::Call:
      // An empty function is skipped, and the event still counts as consumed.
      if (e->Fn) e->Fn();
      break;
  }
  return true;
}

// Pending messages are always handled before the next script event. The loop ends once there are
// no messages and the script is empty, or after one million rounds. The last pump handles whatever
// the final round left behind.
void THeadlessHost::RunScript() {
  for (int guard = 0; guard < 1000000; ++guard) {
    if (kxwin::PumpMessages() > 0) continue;
    if (!Idle()) break;
  }
  kxwin::PumpMessages();
}

void THeadlessHost::Step(std::uint64_t ms) { kxwin::RunFor(ms); }

int THeadlessHost::Pump() { return kxwin::PumpMessages(); }

// Uses the configured size unless the window system reports a primary monitor. In that case the
// bounds of the last primary monitor in the list are used.
void THeadlessHost::Snapshot(TBitmap32& out) {
  TRect screen = Rect(0, 0, FOptions.Width, FOptions.Height);
  for (const auto& m : kxwin::GetMonitors())
    if (m.Primary) screen = m.Bounds;
  kxwin::PumpMessages();  // pending paints first
  FCompositor.Compose(out, screen);
}

TColor32 THeadlessHost::PixelAt(int x, int y) {
  TBitmap32 one;
  kxwin::PumpMessages();
  // Composing only a 1×1 area at (x, y) renders just the pixel that was asked for.
  FCompositor.Compose(one, Bounds(x, y, 1, 1));
  return one.Pixel(0, 0);
}

// An exception from SavePNG becomes a false return, so the caller sees one kind of failure.
bool THeadlessHost::SaveDesktopPNG(const std::string& fileName) {
  TBitmap32 b;
  Snapshot(b);
  try {
    SavePNG(b, fileName, false);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool THeadlessHost::SaveWindowPNG(HWND hwnd, const std::string& fileName) {
  // Returns false for a handle that is not a window, for a composition that comes out empty, and
  // for a failed write.
  if (!IsWindow(hwnd)) return false;
  kxwin::PumpMessages();
  TBitmap32 b;
  kxwin::ComposeWindow(hwnd, b);
  if (b.Empty()) return false;
  try {
    SavePNG(b, fileName, true);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

}  // namespace kxhost
