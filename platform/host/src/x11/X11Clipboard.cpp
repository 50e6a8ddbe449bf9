/*
 * Text on the X CLIPBOARD selection, both served and read over xcb through a hidden window.
 * SetText claims the selection with a server timestamp. HandleEvent must see every X event so it
 * can answer requests, send long text in pieces as requestors delete properties, drop idle
 * transfers and notice lost ownership. GetText asks the current owner to convert and waits for the
 * answer; those waits pass FDeferred to x11::WaitForEvent, and TakeDeferredEvents hands that queue
 * to the caller. Text is UTF-8 throughout, and Latin-1 is used only for the STRING target.
 */
#include "X11Clipboard.h"

#include <algorithm>
#include <cstring>

#include "gfx/Text.h"

namespace kxhost {
namespace {

// Checked at the start of every HandleEvent call. A transfer with no property activity for longer
// than this is removed.
constexpr int kTransferIdleMs = 10000;  // an incremental answer nobody reads any more is dropped
// When this many incremental sends are running, another large request is refused with property
// None.
constexpr std::size_t kMaxTransfers = 16;

// Code points above 0xFF become '?'. For example, "é€" becomes 0xE9 followed by '?'.
std::string Latin1FromUtf8(const std::string& s) {
  std::string out;
  for (char32_t cp : Utf8ToU32(s)) out += cp <= 0xFF ? char(cp) : '?';
  return out;
}

// Each byte becomes one code point from 0 to 255, so any input converts.
std::string Utf8FromLatin1(const char* p, std::size_t n) {
  std::u32string cps(n, U'\0');
  for (std::size_t i = 0; i < n; ++i) cps[i] = static_cast<unsigned char>(p[i]);
  return U32ToUtf8(cps);
}

}  // namespace

// The interned atoms are copied into FAtoms by position, so the order of this list sets which atom
// each FAtoms index names. The hidden window receives property changes, which ServerTime and
// incremental reads wait for.
X11Clipboard::X11Clipboard(xcb_connection_t* connection, xcb_screen_t* screen) : FConnection(connection), FScreen(screen) {
  auto atoms = x11::InternAtoms(connection, {"CLIPBOARD", "UTF8_STRING", "TEXT", "TARGETS", "INCR", "TIMESTAMP",
                                             "MULTIPLE", "text/plain;charset=utf-8", "_KX_CLIPBOARD_IN", "_KX_TIME"});
  std::copy(atoms.begin(), atoms.end(), FAtoms);
  FWindow = x11::CreateHiddenWindow(connection, screen, XCB_EVENT_MASK_PROPERTY_CHANGE);
  xcb_flush(connection);
}

X11Clipboard::~X11Clipboard() {
  if (FWindow) xcb_destroy_window(FConnection, FWindow);
  xcb_flush(FConnection);
}

// The swap hands over the stashed events and leaves FDeferred empty.
std::deque<x11::XEventPtr> X11Clipboard::TakeDeferredEvents() {
  std::deque<x11::XEventPtr> out;
  out.swap(FDeferred);
  return out;
}

// Waits up to 2000 ms for the notice, and returns XCB_CURRENT_TIME if none arrives.
xcb_timestamp_t X11Clipboard::ServerTime() {
  // A zero-length append makes the server send a property notice carrying its time.
  xcb_change_property(FConnection, XCB_PROP_MODE_APPEND, FWindow, FAtoms[KX_TIME], XCB_ATOM_INTEGER, 32, 0, nullptr);
  xcb_window_t win = FWindow;
  xcb_atom_t atom = FAtoms[KX_TIME];
  x11::XEventPtr e = x11::WaitForEvent(
      FConnection,
      [win, atom](const xcb_generic_event_t* ev) {
        if (x11::EventType(ev) != XCB_PROPERTY_NOTIFY) return false;
        auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
        return p->window == win && p->atom == atom;
      },
      2000, FDeferred);
  return e ? reinterpret_cast<xcb_property_notify_event_t*>(e.get())->time : xcb_timestamp_t(XCB_CURRENT_TIME);
}

bool X11Clipboard::SetText(std::string utf8) {
  // Claims the selection, then asks the server who owns it. The text is kept only if this window
  // is the owner; otherwise it is cleared and false is returned. FOwnedSince records the claim
  // time either way.
  xcb_timestamp_t t = ServerTime();
  xcb_set_selection_owner(FConnection, FWindow, FAtoms[CLIPBOARD], t);
  x11::XPtr<xcb_get_selection_owner_reply_t> r(
      xcb_get_selection_owner_reply(FConnection, xcb_get_selection_owner(FConnection, FAtoms[CLIPBOARD]), nullptr));
  FOwned = r && r->owner == FWindow;
  FOwnedSince = t;
  FText = FOwned ? std::move(utf8) : std::string();
  return FOwned;
}

// Always sends a SelectionNotify, with property None meaning refusal. A request is answered only
// for CLIPBOARD while owned, and only if its time is CURRENT_TIME or not earlier than the claim.
void X11Clipboard::AnswerRequest(const xcb_selection_request_event_t* e) {
  xcb_selection_notify_event_t n{};
  n.response_type = XCB_SELECTION_NOTIFY;
  n.time = e->time;
  n.requestor = e->requestor;
  n.selection = e->selection;
  n.target = e->target;
  n.property = XCB_NONE;
  xcb_atom_t prop = e->property != XCB_NONE ? e->property : e->target;  // obsolete requestors name none
  bool ours = e->selection == FAtoms[CLIPBOARD] && FOwned &&
              (e->time == XCB_CURRENT_TIME || e->time >= FOwnedSince);
  if (ours) {
    if (e->target == FAtoms[TARGETS]) {
      // The targets this code can answer, offered to requestors that ask which formats exist.
      xcb_atom_t list[] = {FAtoms[TARGETS], FAtoms[TIMESTAMP], FAtoms[UTF8_STRING], FAtoms[TEXT_PLAIN_UTF8],
                           XCB_ATOM_STRING, FAtoms[TEXT]};
      xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, e->requestor, prop, XCB_ATOM_ATOM, 32,
                          std::uint32_t(std::size(list)), list);
      n.property = prop;
    } else if (e->target == FAtoms[TIMESTAMP]) {
      // Reports the time ownership was taken, as one 32-bit integer.
      xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, e->requestor, prop, XCB_ATOM_INTEGER, 32, 1,
                          &FOwnedSince);
      n.property = prop;
    } else if (e->target == FAtoms[UTF8_STRING] || e->target == FAtoms[TEXT] || e->target == FAtoms[TEXT_PLAIN_UTF8] ||
               e->target == XCB_ATOM_STRING) {
      bool latin1 = e->target == XCB_ATOM_STRING;
      // STRING is answered as Latin-1 STRING, and text/plain;charset=utf-8 with its own type.
      // UTF8_STRING and TEXT are answered as UTF8_STRING.
      xcb_atom_t type = latin1 ? xcb_atom_t(XCB_ATOM_STRING)
                        : e->target == FAtoms[TEXT_PLAIN_UTF8] ? FAtoms[TEXT_PLAIN_UTF8] : FAtoms[UTF8_STRING];
      std::string data = latin1 ? Latin1FromUtf8(FText) : FText;
      if (data.size() > IncrChunk) {
        // Incremental: announce the size, then one piece each time the requestor deletes the
        // property (a zero-length piece ends it).
        FTransfers.erase(std::remove_if(FTransfers.begin(), FTransfers.end(),
                                        [&](const Transfer& t) { return t.Requestor == e->requestor && t.Property == prop; }),
                         FTransfers.end());
        // The erase above drops any earlier transfer to the same window and property, so a
        // repeated request starts over. Past the cap, the request is refused.
        if (FTransfers.size() < kMaxTransfers) {
          std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
          // Subscribes to the requestor's property changes, so its deletions reach HandleEvent as
          // PropertyNotify.
          xcb_change_window_attributes(FConnection, e->requestor, XCB_CW_EVENT_MASK, &mask);
          // The announced size is clamped to 32 bits.
          std::uint32_t size = std::uint32_t(std::min<std::size_t>(data.size(), 0xFFFFFFFFu));
          xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, e->requestor, prop, FAtoms[INCR], 32, 1, &size);
          Transfer t;
          t.Requestor = e->requestor;
          t.Property = prop;
          t.Type = type;
          t.Data = std::move(data);
          t.LastActivity = x11::MonotonicMs();
          FTransfers.push_back(std::move(t));
          n.property = prop;
        }
      } else {
        // Text that fits in one chunk goes out whole as an 8-bit property.
        xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, e->requestor, prop, type, 8,
                            std::uint32_t(data.size()), data.data());
        n.property = prop;
      }
    }
    // MULTIPLE and anything else: refused (property None).
  }
  xcb_send_event(FConnection, 0, e->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
  xcb_flush(FConnection);
}

// Returns true for any notice on a running transfer's property, and false otherwise. Each deletion
// writes the next piece of up to IncrChunk bytes. If IncrChunk were 4, 10 bytes would go as 4, 4,
// 2, then a zero-length piece that ends the transfer.
bool X11Clipboard::PropertyDeleted(const xcb_property_notify_event_t* e) {
  for (auto it = FTransfers.begin(); it != FTransfers.end(); ++it) {
    if (it->Requestor != e->window || it->Property != e->atom) continue;
    if (e->state != XCB_PROPERTY_DELETE) return true;  // our own piece arriving
    std::size_t n = std::min(IncrChunk, it->Data.size() - it->Offset);
    xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, it->Requestor, it->Property, it->Type, 8,
                        std::uint32_t(n), it->Data.data() + it->Offset);
    it->Offset += n;
    it->LastActivity = x11::MonotonicMs();
    // The loop returns right after this erase, so the invalidated iterator is never advanced. The
    // event mask is reset only when no other transfer targets the same window.
    if (n == 0) {
      xcb_window_t requestor = it->Requestor;
      FTransfers.erase(it);
      bool more = std::any_of(FTransfers.begin(), FTransfers.end(),
                              [&](const Transfer& t) { return t.Requestor == requestor; });
      if (!more) {  // stop listening to the requestor's properties
        std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(FConnection, requestor, XCB_CW_EVENT_MASK, &none);
      }
    }
    xcb_flush(FConnection);
    return true;
  }
  return false;
}

bool X11Clipboard::HandleEvent(const xcb_generic_event_t* event) {
  // Idle transfers are pruned before any event is handled, so the cap counts only live ones.
  if (!FTransfers.empty()) {
    std::int64_t now = x11::MonotonicMs();
    FTransfers.erase(std::remove_if(FTransfers.begin(), FTransfers.end(),
                                    [now](const Transfer& t) { return now - t.LastActivity > kTransferIdleMs; }),
                     FTransfers.end());
  }
  switch (x11::EventType(event)) {
    case XCB_SELECTION_REQUEST: {
      auto* e = reinterpret_cast<const xcb_selection_request_event_t*>(event);
      // A request aimed at another window is left to the caller.
      if (e->owner != FWindow) return false;
      AnswerRequest(e);
      return true;
    }
    case XCB_SELECTION_CLEAR: {
      auto* e = reinterpret_cast<const xcb_selection_clear_event_t*>(event);
      if (e->owner != FWindow || e->selection != FAtoms[CLIPBOARD]) return false;
      if (e->time != XCB_CURRENT_TIME && e->time < FOwnedSince) return true;  // about an older ownership
      bool was = FOwned;
      FOwned = false;
      FText.clear();
      // The callback fires only when ownership was actually held, not for repeated clears.
      if (was && OnOwnershipLost) OnOwnershipLost();
      return true;
    }
    case XCB_PROPERTY_NOTIFY: {
      auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
      if (PropertyDeleted(e)) return true;
      // Other property notices on the hidden window are consumed too, such as a late ServerTime
      // notice.
      return e->window == FWindow;
    }
    case XCB_SELECTION_NOTIFY:
      // A late answer to a request that timed out.
      return reinterpret_cast<const xcb_selection_notify_event_t*>(event)->requestor == FWindow;
    default: return false;
  }
}

// Owned text is returned without a round trip. With no owner, the result is nullopt. STRING is
// tried only when UTF8_STRING was refused, not after a timeout.
std::optional<std::string> X11Clipboard::GetText(int timeoutMs) {
  if (FOwned) return FText;
  x11::XPtr<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(FConnection, xcb_get_selection_owner(FConnection, FAtoms[CLIPBOARD]), nullptr));
  if (!owner || owner->owner == XCB_NONE) return std::nullopt;
  bool refused = false;
  std::optional<std::string> r = Convert(FAtoms[UTF8_STRING], timeoutMs, &refused);
  if (!r && refused) r = Convert(XCB_ATOM_STRING, timeoutMs, &refused);
  return r;
}

std::optional<std::string> X11Clipboard::Convert(xcb_atom_t target, int timeoutMs, bool* refused) {
  *refused = false;
  xcb_atom_t prop = FAtoms[KX_CLIP_IN];
  // Deleting first means a leftover value from an earlier conversion cannot be mistaken for this
  // answer.
  xcb_delete_property(FConnection, FWindow, prop);
  xcb_convert_selection(FConnection, FWindow, FAtoms[CLIPBOARD], target, prop, XCB_CURRENT_TIME);
  xcb_window_t win = FWindow;
  xcb_atom_t sel = FAtoms[CLIPBOARD];
  x11::XEventPtr e = x11::WaitForEvent(
      FConnection,
      [win, sel](const xcb_generic_event_t* ev) {
        if (x11::EventType(ev) != XCB_SELECTION_NOTIFY) return false;
        auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(ev);
        return n->requestor == win && n->selection == sel;
      },
      timeoutMs, FDeferred);
  if (!e) return std::nullopt;
  auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(e.get());
  if (n->property == XCB_NONE) {
    *refused = true;
    return std::nullopt;
  }
  // The length is counted in 4-byte units. MaxTextBytes / 4 + 1 covers the limit plus one unit, so
  // for 1000 bytes it asks for 251 units, or 1004 bytes. Text longer than that leaves bytes_after
  // above 0. The delete flag clears the property as it is read.
  x11::XPtr<xcb_get_property_reply_t> p(xcb_get_property_reply(
      FConnection,
      xcb_get_property(FConnection, 1, FWindow, n->property, XCB_GET_PROPERTY_TYPE_ANY, 0, MaxTextBytes / 4 + 1),
      nullptr));
  if (!p) return std::nullopt;
  // Reading the INCR announcement with delete set is what starts the owner sending pieces.
  if (p->type == FAtoms[INCR]) return ReadIncremental(timeoutMs);
  if (p->format != 8 || p->bytes_after > 0) return std::nullopt;
  int len = xcb_get_property_value_length(p.get());
  if (len < 0 || std::size_t(len) > MaxTextBytes) return std::nullopt;
  const char* v = static_cast<const char*>(xcb_get_property_value(p.get()));
  if (p->type == XCB_ATOM_STRING) return Utf8FromLatin1(v, std::size_t(len));
  return std::string(v, std::size_t(len));
}

// Each piece is read with delete set, which asks the owner for the next one. Every wait gets the
// full timeoutMs, and a timeout, an oversized piece or a total above MaxTextBytes gives nullopt.
std::optional<std::string> X11Clipboard::ReadIncremental(int timeoutMs) {
  // The INCR property was deleted by the read above: the owner now sends pieces, each as a new
  // value of the property, until an empty one.
  std::string out;
  xcb_window_t win = FWindow;
  xcb_atom_t prop = FAtoms[KX_CLIP_IN];
  for (;;) {
    x11::XEventPtr e = x11::WaitForEvent(
        FConnection,
        [win, prop](const xcb_generic_event_t* ev) {
          if (x11::EventType(ev) != XCB_PROPERTY_NOTIFY) return false;
          auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
          return p->window == win && p->atom == prop && p->state == XCB_PROPERTY_NEW_VALUE;
        },
        timeoutMs, FDeferred);
    if (!e) return std::nullopt;
    x11::XPtr<xcb_get_property_reply_t> p(xcb_get_property_reply(
        FConnection, xcb_get_property(FConnection, 1, FWindow, prop, XCB_GET_PROPERTY_TYPE_ANY, 0, MaxTextBytes / 4 + 1),
        nullptr));
    if (!p || p->bytes_after > 0) return std::nullopt;
    int len = xcb_get_property_value_length(p.get());
    // A zero-length piece ends the transfer, and the pieces collected so far are returned.
    if (len <= 0) break;
    if (out.size() + std::size_t(len) > MaxTextBytes) {
      xcb_delete_property(FConnection, FWindow, prop);
      return std::nullopt;
    }
    const char* v = static_cast<const char*>(xcb_get_property_value(p.get()));
    if (p->type == XCB_ATOM_STRING) out += Utf8FromLatin1(v, std::size_t(len));
    else out.append(v, std::size_t(len));
  }
  return out;
}

}  // namespace kxhost
