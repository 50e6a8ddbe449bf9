// The CLIPBOARD selection as UTF-8 text: owned through a hidden window (answering UTF8_STRING,
// STRING, TEXT, TARGETS and TIMESTAMP, large texts incrementally), and read from another owner
// with a bounded wait (incremental transfers included).
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "X11Common.h"

namespace kxhost {

class X11Clipboard {
 public:
  X11Clipboard(xcb_connection_t* connection, xcb_screen_t* screen);
  ~X11Clipboard();
  X11Clipboard(const X11Clipboard&) = delete;
  X11Clipboard& operator=(const X11Clipboard&) = delete;

  // Takes the clipboard with this text; false when the server did not give us the ownership.
  bool SetText(std::string utf8);
  // The clipboard's text: ours while we own it, otherwise asked from the owner, waiting at most
  // timeoutMs for its answer (and as long again for each piece of an incremental transfer). Empty
  // when there is no owner, the owner has no text, did not answer in time or sent more than
  // MaxTextBytes. Events of other kinds read meanwhile are kept (TakeDeferredEvents).
  std::optional<std::string> GetText(int timeoutMs);
  bool Owns() const { return FOwned; }

  // SelectionRequest, SelectionClear and the property notices of transfers. True when consumed.
  bool HandleEvent(const xcb_generic_event_t* event);

  // Events that arrived while GetText or SetText waited and that belong to the host.
  std::deque<x11::XEventPtr> TakeDeferredEvents();

  // Another client took the clipboard.
  std::function<void()> OnOwnershipLost;

  static constexpr std::size_t MaxTextBytes = 64u << 20;  // read limit
  static constexpr std::size_t IncrChunk = 256u << 10;     // larger answers go incrementally
  xcb_window_t Window() const { return FWindow; }

 private:
  struct Transfer {  // an incremental answer in progress
    xcb_window_t Requestor = 0;
    xcb_atom_t Property = 0;
    xcb_atom_t Type = 0;
    std::string Data;
    std::size_t Offset = 0;
    std::int64_t LastActivity = 0;
  };
  enum Atom {
    CLIPBOARD, UTF8_STRING, TEXT, TARGETS, INCR, TIMESTAMP, MULTIPLE, TEXT_PLAIN_UTF8, KX_CLIP_IN, KX_TIME,
    kAtomCount
  };
  xcb_timestamp_t ServerTime();
  void AnswerRequest(const xcb_selection_request_event_t* e);
  bool PropertyDeleted(const xcb_property_notify_event_t* e);
  std::optional<std::string> Convert(xcb_atom_t target, int timeoutMs, bool* refused);
  std::optional<std::string> ReadIncremental(int timeoutMs);

  xcb_connection_t* FConnection;
  xcb_screen_t* FScreen;
  xcb_window_t FWindow = 0;
  xcb_atom_t FAtoms[kAtomCount]{};
  std::string FText;
  bool FOwned = false;
  xcb_timestamp_t FOwnedSince = 0;
  std::vector<Transfer> FTransfers;
  std::deque<x11::XEventPtr> FDeferred;
};

}  // namespace kxhost
