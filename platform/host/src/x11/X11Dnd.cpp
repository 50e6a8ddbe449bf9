/*
 * Receives XDND drops of file lists on registered windows. Enter records the source and whether
 * text/uri-list is offered, Position answers each move with an accept or refuse status, and Drop
 * asks for XdndSelection as text/uri-list on a hidden requestor window; the list arrives whole or
 * as INCR pieces, then Deliver decodes it and reports paths. One Drag at a time lives in FDrag;
 * Finish tells the source the outcome and clears it, and Deadline with CheckTimeout ends a drop
 * whose list stalls. The URI parsing is static and needs no connection.
 */
#include "X11Dnd.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>

#include "X11Common.h"

namespace kxhost {
namespace {

// -1 for any non-hex character, which PathFromFileUri treats as a broken escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only s is folded to lower case, so the prefix must be given in lower case.
bool StartsWithNoCase(const std::string& s, const char* prefix) {
  std::size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= s.size()) return false;
    char a = s[i], b = prefix[i];
    if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> X11Dnd::PathFromFileUri(const std::string& uri, const std::string& hostName) {
  if (!StartsWithNoCase(uri, "file://")) return std::nullopt;
  std::size_t slash = uri.find('/', 7);
  if (slash == std::string::npos) return std::nullopt;
  std::string host = uri.substr(7, slash - 7);
  if (!host.empty() && !EqualNoCase(host, "localhost") && !(hostName.size() && EqualNoCase(host, hostName)))
    return std::nullopt;  // a file on another machine
  std::string path;
  path.reserve(uri.size() - slash);
  for (std::size_t i = slash; i < uri.size(); ++i) {
    char c = uri[i];
    if (c == '%') {
      // A '%' needs two following characters; "%4" at the end rejects the whole URI instead of
      // keeping it literally.
      if (i + 2 >= uri.size()) return std::nullopt;
      int hi = HexValue(uri[i + 1]), lo = HexValue(uri[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      c = char(hi * 16 + lo);
      i += 2;
    } else if (c == '?' || c == '#') {
      return std::nullopt;  // queries and fragments name no file
    }
    // A NUL, literal or decoded from %00, rejects the URI, since C path functions would end the
    // name there.
    if (c == '\0') return std::nullopt;
    path += c;
  }
  // Only plain absolute paths: no "." or ".." segments.
  for (std::size_t start = 1; start <= path.size();) {
    // Segments are checked after decoding, so "%2e%2e" is caught too; empty segments from "//"
    // pass.
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string seg = path.substr(start, end - start);
    if (seg == "." || seg == "..") return std::nullopt;
    start = end + 1;
  }
  // The root "/" stays as it is.
  if (path.size() > 1 && path.back() == '/') path.pop_back();  // a folder
  return path;
}

std::vector<std::string> X11Dnd::FilesFromUriList(const std::string& list, const std::string& hostName) {
  std::vector<std::string> files;
  // Checked before parsing, so an oversized list yields no files at all rather than its first
  // ones.
  if (list.size() > MaxListBytes) return files;
  std::size_t pos = 0;
  // At most MaxFiles paths; the rest of the list is ignored.
  while (pos < list.size() && files.size() < MaxFiles) {
    std::size_t end = list.find('\n', pos);
    if (end == std::string::npos) end = list.size();
    std::string line = list.substr(pos, end - pos);
    // pos moves past the newline; with no newline left it goes past the end, which ends the loop.
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Some sources end the list with NUL bytes.
    while (!line.empty() && line.back() == '\0') line.pop_back();
    // Blank and '#' lines are skipped; lines that are not local file URIs are dropped without
    // error.
    if (line.empty() || line[0] == '#') continue;
    if (auto p = PathFromFileUri(line, hostName)) files.push_back(std::move(*p));
  }
  return files;
}

X11Dnd::X11Dnd(xcb_connection_t* connection, xcb_screen_t* screen) : FConnection(connection), FScreen(screen) {
  // Default clock; tests may replace Now, and Deadline and CheckTimeout read whichever is set.
  Now = [] {
    using namespace std::chrono;
    return std::uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  };
  auto atoms = x11::InternAtoms(connection, {"XdndAware", "XdndEnter", "XdndPosition", "XdndStatus", "XdndLeave",
                                             "XdndDrop", "XdndFinished", "XdndSelection", "XdndTypeList",
                                             "XdndActionCopy", "text/uri-list", "_KX_DND_IN", "INCR"});
  // InternAtoms keeps the names' order, so FAtoms is indexed by the Atom enum (13 names,
  // kAtomCount entries).
  std::copy(atoms.begin(), atoms.end(), FAtoms);
  FRequestor = x11::CreateHiddenWindow(connection, screen, XCB_EVENT_MASK_PROPERTY_CHANGE);
  // Passing sizeof name - 1 leaves the zeroed last byte as terminator even if the name is
  // truncated.
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) == 0) FHostName = name;
  xcb_flush(connection);
}

X11Dnd::~X11Dnd() {
  if (FRequestor) xcb_destroy_window(FConnection, FRequestor);
  xcb_flush(FConnection);
}

void X11Dnd::AddWindow(xcb_window_t window) {
  FWindows.insert(window);
  std::uint32_t version = Version;
  // XdndAware carries the highest protocol version spoken, 5.
  xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, window, FAtoms[XdndAware], XCB_ATOM_ATOM, 32, 1, &version);
  xcb_flush(FConnection);
}

void X11Dnd::RemoveWindow(xcb_window_t window) {
  FWindows.erase(window);
  // A drag aimed at a window that goes away is forgotten without telling the source.
  if (FDrag && FDrag->Target == window) FDrag.reset();
}

void X11Dnd::SendToSource(xcb_atom_t type, const std::uint32_t (&data)[5]) {
  xcb_client_message_event_t m{};
  m.response_type = XCB_CLIENT_MESSAGE;
  m.format = 32;
  m.window = FDrag->Source;
  m.type = type;
  std::copy(std::begin(data), std::end(data), m.data.data32);
  // Sent straight to the source window with an empty event mask, so it goes to the client that
  // created that window.
  xcb_send_event(FConnection, 0, FDrag->Source, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
  xcb_flush(FConnection);
}

void X11Dnd::Enter(const xcb_client_message_event_t* e) {
  Drag d;
  d.Source = e->data.data32[0];
  d.Target = e->window;
  // The version sits in the top byte of data32[1]: e.g. 0x05000001 is version 5 with the
  // more-than-three-types bit set.
  d.SourceVersion = e->data.data32[1] >> 24;
  if (d.SourceVersion < 3) {  // too old to talk to
    // An earlier drag still in FDrag is discarded too, so later messages from either source fail
    // the source check.
    FDrag.reset();
    return;
  }
  if (e->data.data32[1] & 1) {
    // More than three types: the list is on the source window.
    x11::XPtr<xcb_get_property_reply_t> p(xcb_get_property_reply(
        FConnection, xcb_get_property(FConnection, 0, d.Source, FAtoms[XdndTypeList], XCB_ATOM_ATOM, 0, 1024), nullptr));
    // Up to 1024 atoms are read; a missing list or another format leaves HasFiles false, so every
    // position is refused.
    if (p && p->format == 32) {
      auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(p.get()));
      int n = xcb_get_property_value_length(p.get()) / 4;
      d.HasFiles = std::find(atoms, atoms + n, FAtoms[TEXT_URI_LIST]) != atoms + n;
    }
  } else {
    // The first three types sit in data32[2..4]; unused slots hold None and never match.
    for (int i = 2; i < 5; ++i)
      if (e->data.data32[i] == FAtoms[TEXT_URI_LIST]) d.HasFiles = true;
  }
  // A new Enter replaces any drag in progress.
  FDrag = std::move(d);
}

void X11Dnd::SendStatus(bool accept) {
  // Accepting asks for every position (no "quiet" rectangle): the answer may differ per point.
  std::uint32_t data[5] = {FDrag->Target, accept ? 3u : 2u, 0, 0, accept ? FAtoms[XdndActionCopy] : 0u};
  SendToSource(FAtoms[XdndStatus], data);
}

void X11Dnd::Position(const xcb_client_message_event_t* e) {
  // Positions from another source, or after the drop, are ignored.
  if (!FDrag || FDrag->Source != e->data.data32[0] || FDrag->Dropped) return;
  std::uint32_t xy = e->data.data32[2];
  // Root coordinates packed x high and y low; the int16 casts keep negative values for monitors
  // left of or above the origin.
  FDrag->X = std::int16_t(xy >> 16);
  FDrag->Y = std::int16_t(xy & 0xFFFF);
  // The target follows whichever registered window the pointer is over.
  FDrag->Target = e->window;
  // Without OnDragOver any drag with files is accepted; one without files is always refused.
  bool accept = FDrag->HasFiles && (!OnDragOver || OnDragOver(FDrag->Target, FDrag->X, FDrag->Y));
  FDrag->Accepted = accept;
  SendStatus(accept);
}

void X11Dnd::Finish(bool accepted) {
  if (!FDrag) return;
  // An accepted drop reports copy as the action done; a refused one reports none.
  std::uint32_t data[5] = {FDrag->Target, accepted ? 1u : 0u, accepted ? FAtoms[XdndActionCopy] : 0u, 0, 0};
  SendToSource(FAtoms[XdndFinished], data);
  // With FDrag gone, late selection answers and pieces are ignored.
  FDrag.reset();
}

void X11Dnd::Drop(const xcb_client_message_event_t* e) {
  if (!FDrag || FDrag->Source != e->data.data32[0]) return;
  // Dropping where the last status refused gets an immediate failed finish.
  if (!FDrag->Accepted) {
    Finish(false);
    return;
  }
  FDrag->Dropped = true;
  FDrag->WaitingSince = Now();
  // The drop's timestamp from data32[2] names the selection ownership to convert; CurrentTime is
  // the fallback.
  xcb_timestamp_t t = FDrag->SourceVersion >= 1 ? e->data.data32[2] : XCB_CURRENT_TIME;
  // Deleted first so only the owner's new value of KX_DND_IN can be read as the answer.
  xcb_delete_property(FConnection, FRequestor, FAtoms[KX_DND_IN]);
  xcb_convert_selection(FConnection, FRequestor, FAtoms[XdndSelection], FAtoms[TEXT_URI_LIST], FAtoms[KX_DND_IN], t);
  xcb_flush(FConnection);
}

void X11Dnd::SelectionArrived(const xcb_selection_notify_event_t* e) {
  // A notice while no drop waits, or during an INCR transfer, is ignored.
  if (!FDrag || !FDrag->Dropped || FDrag->Incremental) return;
  // Property None means the owner refused the conversion.
  if (e->property == XCB_NONE) {
    Finish(false);
    return;
  }
  // delete=1 removes the property as it is read, which for INCR asks the owner for the first
  // piece; asking for MaxListBytes / 4 + 1 longs makes any list above the limit leave bytes_after
  // > 0 and fail.
  x11::XPtr<xcb_get_property_reply_t> p(xcb_get_property_reply(
      FConnection,
      xcb_get_property(FConnection, 1, FRequestor, e->property, XCB_GET_PROPERTY_TYPE_ANY, 0, MaxListBytes / 4 + 1),
      nullptr));
  if (!p || p->bytes_after > 0) {
    Finish(false);
    return;
  }
  if (p->type == FAtoms[INCR]) {
    FDrag->Incremental = true;  // pieces follow as new values of the property
    return;
  }
  int len = xcb_get_property_value_length(p.get());
  // Deliver also finishes the drag, so FDrag is empty after this line.
  FDrag->Data.assign(static_cast<const char*>(xcb_get_property_value(p.get())), std::size_t(std::max(len, 0)));
  Deliver();
}

// Each piece is read with delete, which asks the owner for the next one; a zero-length piece ends
// the transfer.
void X11Dnd::PieceArrived() {
  x11::XPtr<xcb_get_property_reply_t> p(xcb_get_property_reply(
      FConnection,
      xcb_get_property(FConnection, 1, FRequestor, FAtoms[KX_DND_IN], XCB_GET_PROPERTY_TYPE_ANY, 0, MaxListBytes / 4 + 1),
      nullptr));
  int len = p ? xcb_get_property_value_length(p.get()) : -1;
  // A piece that would push the total past MaxListBytes aborts: e.g. 16 MiB already stored plus
  // any non-empty piece fails.
  if (!p || p->bytes_after > 0 || FDrag->Data.size() + std::size_t(std::max(len, 0)) > MaxListBytes) {
    Finish(false);
    return;
  }
  if (len <= 0) {
    Deliver();
    return;
  }
  FDrag->Data.append(static_cast<const char*>(xcb_get_property_value(p.get())), std::size_t(len));
  // Each piece restarts the ListTimeoutMs window, so a slow but steady transfer survives while a
  // stalled one times out.
  FDrag->WaitingSince = Now();
}

std::optional<std::uint64_t> X11Dnd::Deadline() const {
  if (!FDrag || !FDrag->Dropped) return std::nullopt;
  // e.g. dropped at clock 5000 the deadline is 15000; a piece at 12000 moves it to 22000.
  return FDrag->WaitingSince + ListTimeoutMs;
}

void X11Dnd::CheckTimeout() {
  std::optional<std::uint64_t> d = Deadline();
  if (d && Now() >= *d) Finish(false);
}

void X11Dnd::Deliver() {
  // No local file URI in the list counts as failure toward the source, and OnDrop is not called.
  std::vector<std::string> files = FilesFromUriList(FDrag->Data, FHostName);
  bool ok = !files.empty();
  xcb_window_t target = FDrag->Target;
  // Target and point are copied out because Finish clears FDrag.
  int x = FDrag->X, y = FDrag->Y;
  Finish(ok);  // the source may clean up before the application handles the files
  if (ok && OnDrop) OnDrop(target, x, y, std::move(files));
}

bool X11Dnd::HandleEvent(const xcb_generic_event_t* event) {
  switch (x11::EventType(event)) {
    case XCB_CLIENT_MESSAGE: {
      auto* e = reinterpret_cast<const xcb_client_message_event_t*>(event);
      // Only 32-bit messages to registered windows are handled; all others go on to the host.
      if (e->format != 32 || !FWindows.count(e->window)) return false;
      if (e->type == FAtoms[XdndEnter]) Enter(e);
      else if (e->type == FAtoms[XdndPosition]) Position(e);
      else if (e->type == FAtoms[XdndLeave]) {
        // A Leave after the drop is ignored so the list transfer can complete.
        if (FDrag && FDrag->Source == e->data.data32[0] && !FDrag->Dropped) FDrag.reset();
      } else if (e->type == FAtoms[XdndDrop]) Drop(e);
      else return false;
      return true;
    }
    case XCB_SELECTION_NOTIFY: {
      auto* e = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
      // Selection answers to other windows, such as the clipboard's, are not consumed.
      if (e->requestor != FRequestor) return false;
      SelectionArrived(e);
      return true;
    }
    case XCB_PROPERTY_NOTIFY: {
      auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
      if (e->window != FRequestor) return false;
      // Every property change on the requestor is consumed, but only a new value of KX_DND_IN
      // during INCR reads a piece; the deletion notices caused by our own reads are skipped.
      if (FDrag && FDrag->Incremental && e->atom == FAtoms[KX_DND_IN] && e->state == XCB_PROPERTY_NEW_VALUE)
        PieceArrived();
      return true;
    }
    default: return false;
  }
}

}  // namespace kxhost
