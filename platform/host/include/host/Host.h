// The desktop hosts: the compositor that draws the window system's top-level windows onto the
// desktop picture, the headless host (desktop in memory, scripted input, PNG output) and the live
// host (one SDL2 window following real time, with mouse, keyboard, text, clipboard and file drops).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/Bitmap32.h"
#include "win/Desktop.h"
#include "win/Windows.h"

namespace kxhost {

// ----- Compositor -------------------------------------------------------------------------------
// Draws the desktop background (a colour, or a picture stretched to cover the screen), then every
// visible top-level window from the bottom of the z-order to the top: regions clip, per-pixel
// alpha and constant alpha blend, colour keys drop pixels; then the caret. Click-through windows
// are drawn like the others (they only let the mouse through).
class TCompositor {
 public:
  TCompositor();
  void SetBackgroundColor(TColor32 color);
  // A picture (PNG/JPEG/BMP); false when it cannot be read (the colour stays).
  bool SetBackgroundImage(const std::string& fileName);
  void SetBackgroundImage(const TBitmap32& image);
  void ClearBackgroundImage();
  // Draws the screen rectangle `area` into out (sized to it).
  void Compose(TBitmap32& out, const TRect& area);

 private:
  void DrawBackground(TBitmap32& out, const TRect& area);
  TColor32 FBackground;
  TBitmap32 FPicture;
  TBitmap32 FScaled;  // the picture stretched to the screen (cached by size)
  TRect FScaledFor;
  bool FHasPicture = false;
};

// ----- Desktop setup shared by both hosts -------------------------------------------------------
struct TDesktopOptions {
  int Width = 1024;
  int Height = 768;
  // More monitors beside the primary one (screen coordinates; may be negative).
  std::vector<TRect> ExtraMonitors;
  bool Taskbar = true;
  int TaskbarHeight = 30;
  TColor32 Background = 0xFF3A6EA5u;
  std::string BackgroundImage;  // optional picture file
};

// ----- Headless host ------------------------------------------------------------------------------
// Input is queued as a script; the window system consumes it through the idle handler whenever a
// message loop (the application's, or a modal one: menus, move/size loops, modal forms) finds its
// queue empty. When the script is used up the idle handler reports starvation (modal loops end).
class THeadlessHost {
 public:
  explicit THeadlessHost(const TDesktopOptions& options = TDesktopOptions());
  ~THeadlessHost();
  THeadlessHost(const THeadlessHost&) = delete;
  THeadlessHost& operator=(const THeadlessHost&) = delete;

  // Script (screen coordinates).
  void MouseMove(int x, int y);
  void MouseDown(int x, int y, kxwin::MouseButton b = kxwin::MouseButton::Left);
  void MouseUp(int x, int y, kxwin::MouseButton b = kxwin::MouseButton::Left);
  void Click(int x, int y, kxwin::MouseButton b = kxwin::MouseButton::Left);  // move, down, up
  void Wheel(int x, int y, int delta);
  void KeyDown(int vk);
  void KeyUp(int vk);
  void KeyPress(int vk);
  void Text(const std::string& utf8);
  void Wait(std::uint64_t ms);  // the clock moves on (timers fire on the way)
  void DropFiles(const std::vector<std::string>& files, int x, int y);
  // Runs a function at this point of the script (for example to take a picture inside a modal loop).
  void Call(std::function<void()> fn);
  std::size_t PendingScript() const { return FScript.size(); }

  // Runs: dispatches messages until the script is used up and nothing is left to do.
  void RunScript();
  // Moves the clock forward, dispatching everything due on the way.
  void Step(std::uint64_t ms);
  int Pump();

  // Pictures.
  TCompositor& Compositor() { return FCompositor; }
  void Snapshot(TBitmap32& out);                       // the whole primary screen
  TColor32 PixelAt(int x, int y);                      // composed desktop pixel
  bool SaveDesktopPNG(const std::string& fileName);
  bool SaveWindowPNG(HWND hwnd, const std::string& fileName);  // the window with its children

 private:
  struct TEvent;
  bool Idle();
  std::deque<std::shared_ptr<TEvent>> FScript;
  TCompositor FCompositor;
  TDesktopOptions FOptions;
  kxwin::IdleHandler FPrevIdle;
};

// ----- Live host ----------------------------------------------------------------------------------
// One SDL window showing the desktop (software rendering works), following real time.
class TLiveHost {
 public:
  explicit TLiveHost(const TDesktopOptions& options = TDesktopOptions());
  ~TLiveHost();
  TLiveHost(const TLiveHost&) = delete;
  TLiveHost& operator=(const TLiveHost&) = delete;
  bool Ok() const { return FOk; }
  const std::string& Error() const { return FError; }
  // The application's message loop: runs until WM_QUIT (closing the SDL window posts it);
  // returns the exit code.
  int Run();
  // Runs for a while (real time) and returns; false once WM_QUIT was seen.
  bool RunFor(std::uint64_t ms);
  TCompositor& Compositor() { return FCompositor; }

 private:
  bool Idle();
  bool PollEvents(int waitMs);
  void Present(bool force);
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
  TCompositor FCompositor;
  TDesktopOptions FOptions;
  kxwin::IdleHandler FPrevIdle;
  bool FOk = false;
  std::string FError;
};

// Sets up the monitors and the task bar as the options say (both hosts call it).
void SetupDesktop(const TDesktopOptions& options);
// Undoes SetupDesktop's task bar and screen composer.
void TeardownDesktop();
// The application's message loop of the live hosts: translates and dispatches until WM_QUIT and
// returns its exit code.
int RunMessageLoop();

}  // namespace kxhost
