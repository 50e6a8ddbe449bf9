// Files dropped from other applications (XDND version 5, as a drop target): the host's windows
// announce XdndAware, a drag that offers text/uri-list is asked about on every position, and the
// drop's list is fetched, its file:// URIs decoded to local paths and reported.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kxhost {

class X11Dnd {
 public:
  X11Dnd(xcb_connection_t* connection, xcb_screen_t* screen);
  ~X11Dnd();
  X11Dnd(const X11Dnd&) = delete;
  X11Dnd& operator=(const X11Dnd&) = delete;

  // Makes a top-level window a drop target (and forgets it again).
  void AddWindow(xcb_window_t window);
  void RemoveWindow(xcb_window_t window);

  // The XDND client messages, and the answer to the drop's selection request. True when consumed.
  bool HandleEvent(const xcb_generic_event_t* event);

  // A drag carrying files is over `window` at the root point (x, y): true accepts the drop there.
  std::function<bool(xcb_window_t window, int x, int y)> OnDragOver;
  // Files were dropped (local absolute paths, in the source's order).
  std::function<void(xcb_window_t window, int x, int y, std::vector<std::string> files)> OnDrop;

  // Milliseconds of a monotonic clock (tests set their own).
  std::function<std::uint64_t()> Now;
  // While a dropped list is awaited: when the wait gives up (the clock's time); nothing otherwise.
  // A source that never answers, or stops sending pieces, must not keep the drag open for ever.
  std::optional<std::uint64_t> Deadline() const;
  // Ends an awaited drop whose deadline has passed: the source is told it failed, nothing is
  // delivered, and a late answer is ignored.
  void CheckTimeout();

  // Local file paths of a text/uri-list (comment lines skipped, CRLF or LF separated). A URI of
  // another host, another scheme or with a broken escape is left out; names are not shortened and
  // decoded line breaks stay part of the name. Empty when the list is larger than MaxListBytes.
  static std::vector<std::string> FilesFromUriList(const std::string& list, const std::string& hostName);
  // One file URI decoded to a path, or nothing when it is not a plain local file URI.
  static std::optional<std::string> PathFromFileUri(const std::string& uri, const std::string& hostName);

  static constexpr std::size_t MaxListBytes = 16u << 20;
  static constexpr std::size_t MaxFiles = 100000;
  static constexpr std::uint32_t Version = 5;
  // How long the list (or its next piece) may take.
  static constexpr std::uint64_t ListTimeoutMs = 10000;

 private:
  enum Atom {
    XdndAware, XdndEnter, XdndPosition, XdndStatus, XdndLeave, XdndDrop, XdndFinished, XdndSelection,
    XdndTypeList, XdndActionCopy, TEXT_URI_LIST, KX_DND_IN, INCR, kAtomCount
  };
  struct Drag {
    xcb_window_t Source = 0;
    xcb_window_t Target = 0;
    std::uint32_t SourceVersion = 0;
    bool HasFiles = false;
    bool Accepted = false;
    int X = 0, Y = 0;
    bool Dropped = false;         // waiting for the list
    bool Incremental = false;     // the list comes in pieces
    std::string Data;
    std::uint64_t WaitingSince = 0;  // the drop, then the last piece
  };
  void Enter(const xcb_client_message_event_t* e);
  void Position(const xcb_client_message_event_t* e);
  void Drop(const xcb_client_message_event_t* e);
  void SendStatus(bool accept);
  void Finish(bool accepted);
  void SelectionArrived(const xcb_selection_notify_event_t* e);
  void PieceArrived();
  void Deliver();
  void SendToSource(xcb_atom_t type, const std::uint32_t (&data)[5]);

  xcb_connection_t* FConnection;
  xcb_screen_t* FScreen;
  xcb_window_t FRequestor = 0;  // hidden window the list is converted to
  xcb_atom_t FAtoms[kAtomCount]{};
  std::set<xcb_window_t> FWindows;
  std::optional<Drag> FDrag;
  std::string FHostName;
};

}  // namespace kxhost
