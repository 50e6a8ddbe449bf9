/*
 * Shared xcb helpers: atom interning that sends every request before reading any reply, screen
 * lookup by root window, a monotonic millisecond clock, a bounded wait for one event that queues
 * every other event for the caller, and creation of an input-only helper window. WaitForEvent
 * flushes first so requests queued before the wait reach the server, and takes its deadline from
 * MonotonicMs. Replies and events are held in XPtr so they are freed on every return path.
 */
#include "X11Common.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace kxhost::x11 {

std::vector<xcb_atom_t> InternAtoms(xcb_connection_t* c, std::initializer_list<const char*> names, bool onlyIfExists) {
  std::vector<xcb_intern_atom_cookie_t> cookies;
  cookies.reserve(names.size());
  // All requests go out before any reply is read, so n names cost one round trip instead of n.
  for (const char* n : names) cookies.push_back(xcb_intern_atom(c, onlyIfExists ? 1 : 0, std::uint16_t(std::strlen(n)), n));
  std::vector<xcb_atom_t> atoms;
  atoms.reserve(names.size());
  for (auto& ck : cookies) {
    XPtr<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, ck, nullptr));
    // A failed reply yields XCB_ATOM_NONE in the same slot, so result index i always matches name
    // i; with onlyIfExists an unknown name also comes back as none.
    atoms.push_back(r ? r->atom : xcb_atom_t(XCB_ATOM_NONE));
  }
  return atoms;
}

xcb_atom_t InternAtom(xcb_connection_t* c, const char* name, bool onlyIfExists) {
  return InternAtoms(c, {name}, onlyIfExists).front();
}

int ScreenNumber(xcb_connection_t* c, const xcb_screen_t* screen) {
  if (!screen) return 0;
  int n = 0;
  // Screens are matched by root window; a null or unknown screen counts as screen 0.
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it), ++n)
    if (it.data->root == screen->root) return n;
  return 0;
}

std::int64_t MonotonicMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

XEventPtr WaitForEvent(xcb_connection_t* c, const std::function<bool(const xcb_generic_event_t*)>& match,
                       int timeoutMs, std::deque<XEventPtr>& deferred) {
  xcb_flush(c);
  std::int64_t end = MonotonicMs() + std::max(timeoutMs, 0);
  for (;;) {
    // Events already read are drained first; each one match rejects keeps its arrival order in
    // deferred.
    while (xcb_generic_event_t* raw = xcb_poll_for_event(c)) {
      XEventPtr e(raw);
      if (match(e.get())) return e;
      deferred.push_back(std::move(e));
    }
    if (xcb_connection_has_error(c)) return nullptr;
    std::int64_t left = end - MonotonicMs();
    if (left <= 0) return nullptr;
    // poll wakes on new data or at the deadline; the loop then drains again, so a wakeup that
    // brings only other events just waits out the remaining time.
    pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
    ::poll(&p, 1, int(left));
  }
}

xcb_window_t CreateHiddenWindow(xcb_connection_t* c, const xcb_screen_t* screen, std::uint32_t eventMask) {
  // Placed at -10,-10 with size 1x1 and border 0, which input-only windows require.
  xcb_window_t w = xcb_generate_id(c);
  std::uint32_t values[] = {1, eventMask};  // override-redirect: never managed even if mapped
  xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  return w;
}

}  // namespace kxhost::x11
