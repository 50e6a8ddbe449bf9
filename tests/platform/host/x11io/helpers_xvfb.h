// A private X server for one test (Xvfb on a free display among :50-:59), tools run against it,
// and bounded event pumping.
#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <functional>
#include <string>
#include <vector>

namespace kxtest {

class TXvfb {
 public:
  TXvfb();   // starts the server (Ok() false when Xvfb is missing or no display was free)
  ~TXvfb();  // stops it
  TXvfb(const TXvfb&) = delete;
  TXvfb& operator=(const TXvfb&) = delete;
  bool Ok() const { return FPid > 0; }
  const std::string& Display() const { return FDisplay; }  // ":5x"
  // A new connection to it (the caller disconnects) and its first screen.
  xcb_connection_t* Connect(xcb_screen_t** screen);

 private:
  pid_t FPid = -1;
  std::string FDisplay;
};

bool HaveProgram(const char* name);
// Runs a program against the display; stdout/stdin redirected to files when given. Returns the pid.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& display, const std::string& stdinFile = "",
            const std::string& stdoutFile = "");
// Waits up to timeoutMs for the process; kills it when it is still running. True when it exited
// by itself with status 0.
bool WaitExit(pid_t pid, int timeoutMs);
bool Exited(pid_t pid, int* status);
// Runs to completion (bounded).
bool Run(const std::vector<std::string>& argv, const std::string& display, int timeoutMs = 10000);

// Reads events from each connection and hands them to `handle` (with the connection's index)
// until done() or timeoutMs; true when done() became true.
bool PumpUntil(const std::vector<xcb_connection_t*>& connections,
               const std::function<void(int index, xcb_generic_event_t* event)>& handle,
               const std::function<bool()>& done, int timeoutMs = 5000);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& data);
std::string TempPath(const std::string& name);

}  // namespace kxtest
