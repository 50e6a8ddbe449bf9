// The native host on X11: every top-level window of the window system is one window of the user's
// desktop (children stay inside the window system and are drawn into their top-level's pixels).
//
// - Windows draw their own frame: no window-manager decoration, a window type by role, owned
//   windows transient for their owner, titles and icons for the task bar and the window switcher.
//   Popup menus, hints, drop-downs and the frame's decoration windows (the shadow) are not managed
//   by the window manager; the decoration windows stay just below their owner.
// - Layered windows use a 32-bit visual: with a compositing manager per-pixel alpha, without one a
//   shape cut at half alpha; the host follows the compositor coming and going. Window regions
//   become shapes. The shadow takes input only in its resize band.
// - Moving and sizing are handed to the window manager at the first pointer movement of a drag
//   (a synthetic release ends the window system's own loop); a window manager that ignores the
//   request is stood in for by the host.
// - Maximise and minimise follow the window manager's state both ways; monitors and work areas come
//   from RandR and _NET_WORKAREA; the clock follows real time and the loop waits on the connection
//   and the next timer together.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "win/Windows.h"

namespace kxhost {

struct TX11Options {
  std::string Display;             // empty: $DISPLAY
  std::string AppName = "kx";      // WM_CLASS instance
  std::string AppClass = "KxSkin"; // WM_CLASS class
};

class TX11Host {
 public:
  explicit TX11Host(const TX11Options& options = TX11Options());
  ~TX11Host();
  TX11Host(const TX11Host&) = delete;
  TX11Host& operator=(const TX11Host&) = delete;
  bool Ok() const { return FOk; }
  const std::string& Error() const { return FError; }
  // The application's message loop: runs until WM_QUIT; returns the exit code.
  int Run();
  // Runs for a while (real time) and returns; false once WM_QUIT was seen.
  bool RunFor(std::uint64_t ms);

  // Diagnostics (tests, scripts): the X window showing a top-level window (0 when none), and
  // whether a compositing manager is running.
  std::uint32_t XWindowOf(HWND hwnd) const;
  bool CompositorActive() const;

  struct TImpl;

 private:
  std::unique_ptr<TImpl> FImpl;
  bool FOk = false;
  std::string FError;
};

}  // namespace kxhost
