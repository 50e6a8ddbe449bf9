/*
 * Helpers for X11 tests that start, wait for and reap child processes, run a private Xvfb server
 * and pump XCB events. TXvfb picks an unused display number, starts Xvfb through Spawn, and polls
 * the lock file plus a trial connection until the server is ready; Connect then opens clients on
 * that display. Every spawned pid is meant to be reaped once, either through Exited or by WaitExit
 * killing it on timeout. PumpUntil drains several connections until a predicate holds or a
 * deadline passes.
 */
#include "helpers_xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace kxtest {
namespace {

// A steady clock keeps deadlines unaffected by wall-clock changes.
std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool FileExists(const std::string& p) {
  struct stat st{};
  return ::stat(p.c_str(), &st) == 0;
}

}  // namespace

// Empty PATH entries are skipped, and an unset PATH falls back to /usr/bin:/bin.
bool HaveProgram(const char* name) {
  const char* path = std::getenv("PATH");
  std::stringstream ss(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(ss, dir, ':'))
    if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::string& display, const std::string& stdinFile,
            const std::string& stdoutFile) {
  pid_t pid = ::fork();
  // The parent gets the child pid, or -1 if fork failed; only the child continues below.
  if (pid != 0) return pid;
  // Ends with the test even when the test dies (no stray servers or clipboard owners).
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (!display.empty()) ::setenv("DISPLAY", display.c_str(), 1);
  int in = ::open(stdinFile.empty() ? "/dev/null" : stdinFile.c_str(), O_RDONLY);
  // A named stdout file is created with mode 0600 and truncated; stderr is always discarded.
  int out = stdoutFile.empty() ? ::open("/dev/null", O_WRONLY) : ::open(stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int err = ::open("/dev/null", O_WRONLY);
  if (in >= 0) ::dup2(in, 0);
  if (out >= 0) ::dup2(out, 1);
  if (err >= 0) ::dup2(err, 2);
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  ::_exit(127);
}

bool Exited(pid_t pid, int* status) {
  int st = 0;
  // With WNOHANG this returns 0 while the child runs; once the child is reaped, later calls no
  // longer match pid.
  pid_t r = ::waitpid(pid, &st, WNOHANG);
  if (r == pid) {
    if (status) *status = st;
    return true;
  }
  return false;
}

bool WaitExit(pid_t pid, int timeoutMs) {
  std::int64_t end = NowMs() + timeoutMs;
  int st = 0;
  while (NowMs() < end) {
    // Only a normal exit with code 0 counts as success; a signal or a nonzero code does not.
    if (Exited(pid, &st)) return WIFEXITED(st) && WEXITSTATUS(st) == 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &st, 0);
  // On timeout the child has been killed and reaped, so no zombie remains.
  return false;
}

bool Run(const std::vector<std::string>& argv, const std::string& display, int timeoutMs) {
  return WaitExit(Spawn(argv, display), timeoutMs);
}

TXvfb::TXvfb() {
  if (!HaveProgram("Xvfb")) return;
  // Tries :50 through :59 and stops at the first server that comes up; if none does, FPid stays
  // negative.
  for (int n = 50; n <= 59 && FPid < 0; ++n) {
    std::string d = ":" + std::to_string(n);
    std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    // A display whose lock file or socket already exists belongs to someone else.
    if (FileExists(lock) || FileExists("/tmp/.X11-unix/X" + std::to_string(n))) continue;
    pid_t pid = Spawn({"Xvfb", d, "-screen", "0", "800x600x24", "-nolisten", "tcp", "-noreset"}, "");
    // Ready when the display's lock names our server and a client can connect; given up when the
    // server ended (another test took the display first).
    std::int64_t end = NowMs() + 10000;
    bool up = false;
    while (NowMs() < end && !up) {
      if (Exited(pid, nullptr)) break;
      std::string owner = ReadFile(lock);
      // The lock holds the server pid as text; an empty or missing file parses as 0 and never
      // matches.
      if (std::atoi(owner.c_str()) == pid) {
        xcb_connection_t* c = xcb_connect(d.c_str(), nullptr);
        // xcb_connect returns a connection object even on failure, so it is disconnected either
        // way.
        up = !xcb_connection_has_error(c);
        xcb_disconnect(c);
      }
      if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (up) {
      FPid = pid;
      FDisplay = d;
    } else {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
}

TXvfb::~TXvfb() {
  if (FPid > 0) {
    ::kill(FPid, SIGTERM);
    // Whether the server exits in time or not, it ends up reaped.
    if (!WaitExit(FPid, 3000)) {
      // killed by WaitExit
    }
  }
}

xcb_connection_t* TXvfb::Connect(xcb_screen_t** screen) {
  int n = 0;
  // n receives the screen number from the display string, for example 0 for ":50".
  xcb_connection_t* c = xcb_connect(FDisplay.c_str(), &n);
  if (screen) {
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Advances the roots iterator n times so it.data is that screen.
    for (int i = 0; i < n && it.rem; ++i) xcb_screen_next(&it);
    *screen = it.data;
  }
  return c;
}

bool PumpUntil(const std::vector<xcb_connection_t*>& connections,
               const std::function<void(int index, xcb_generic_event_t* event)>& handle,
               const std::function<bool()>& done, int timeoutMs) {
  std::int64_t end = NowMs() + timeoutMs;
  for (;;) {
    bool any = false;
    for (std::size_t i = 0; i < connections.size(); ++i) {
      xcb_flush(connections[i]);
      while (xcb_generic_event_t* e = xcb_poll_for_event(connections[i])) {
        any = true;
        // The event is freed right after the handler returns, so the handler must not keep it.
        handle(int(i), e);
        std::free(e);
        if (done()) return true;
      }
    }
    if (done()) return true;
    if (NowMs() >= end) return false;
    // Waits in poll only after a pass with no events, and at most 10 ms, so the deadline is
    // rechecked often.
    if (!any) {
      std::vector<pollfd> fds;
      for (auto* c : connections) fds.push_back(pollfd{xcb_get_file_descriptor(c), POLLIN, 0});
      ::poll(fds.data(), fds.size(), 10);
    }
  }
}

std::string ReadFile(const std::string& path) {
  // A missing file yields an empty string.
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream f(path, std::ios::binary);
  f << data;
}

std::string TempPath(const std::string& name) {
  const char* t = std::getenv("TMPDIR");
  // The pid keeps parallel test processes apart; with pid 123 and no TMPDIR, "a" gives
  // /tmp/kx_x11io_123_a.
  return std::string(t && *t ? t : "/tmp") + "/kx_x11io_" + std::to_string(::getpid()) + "_" + name;
}

}  // namespace kxtest
