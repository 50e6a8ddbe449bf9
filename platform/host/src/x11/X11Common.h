// Small helpers the X11 input modules share: owned xcb replies and events, atom interning and a
// bounded wait for one event that keeps every other event for the host.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace kxhost::x11 {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
// Replies and events come from malloc (xcb's contract); these free them.
template <class T>
using XPtr = std::unique_ptr<T, FreeDeleter>;
using XEventPtr = XPtr<xcb_generic_event_t>;

// The event code without the "sent by SendEvent" bit.
inline std::uint8_t EventType(const xcb_generic_event_t* e) { return std::uint8_t(e->response_type & 0x7f); }

// Interns the names in one round trip (XCB_ATOM_NONE for a name the server refused).
std::vector<xcb_atom_t> InternAtoms(xcb_connection_t* c, std::initializer_list<const char*> names,
                                    bool onlyIfExists = false);
xcb_atom_t InternAtom(xcb_connection_t* c, const char* name, bool onlyIfExists = false);

// The number of `screen` among the connection's screens (0 when not found).
int ScreenNumber(xcb_connection_t* c, const xcb_screen_t* screen);

// Waits up to timeoutMs for an event `match` accepts and returns it; every other event read
// meanwhile is appended to `deferred` (in arrival order) so the host can still handle it. Null on
// timeout or when the connection broke.
XEventPtr WaitForEvent(xcb_connection_t* c, const std::function<bool(const xcb_generic_event_t*)>& match,
                       int timeoutMs, std::deque<XEventPtr>& deferred);

// Milliseconds on the monotonic clock.
std::int64_t MonotonicMs();

// Creates an unmapped 1x1 input-only window on the root (for selections and property transfers);
// `eventMask` is selected on it.
xcb_window_t CreateHiddenWindow(xcb_connection_t* c, const xcb_screen_t* screen, std::uint32_t eventMask);

}  // namespace kxhost::x11
