// The desktop's input method through XIM: opened when an input method server is running, one input
// context per focused window (composition drawn by us through the preedit callbacks, or by the
// server at the caret when it offers nothing better), key events passed through it, and the caret
// position kept current so its candidate window stays at the caret.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct _xcb_xim_t;

namespace kxhost {

class X11Ime {
 public:
  X11Ime(xcb_connection_t* connection, xcb_screen_t* screen);
  ~X11Ime();
  X11Ime(const X11Ime&) = delete;
  X11Ime& operator=(const X11Ime&) = delete;

  enum class Status { Unavailable, Opening, Open };
  // Unavailable when no server is announced (or it went away): keys then go straight to the
  // keyboard. Opening until the handshake finished.
  Status State() const { return FStatus; }
  bool Available() const { return FStatus == Status::Open; }

  // The input method's own traffic. True when consumed.
  bool HandleEvent(const xcb_generic_event_t* event);

  // The host's focus: an input context is made for the window the first time it gets the focus.
  void FocusIn(xcb_window_t window);
  void FocusOut(xcb_window_t window);
  // The window is going away: its input context too.
  void RemoveWindow(xcb_window_t window);

  // A key event for the focused window: true when it went to the input method (it comes back
  // through OnForwardedKey when the method does not use it), false when the host handles it itself.
  bool FilterKey(const xcb_key_press_event_t* event);

  // The caret in window coordinates; the candidate window opens below it. Call WindowMoved after
  // the window moved so the input method places it anew.
  void SetCaretRect(xcb_window_t window, const xcb_rectangle_t& rect);
  void WindowMoved(xcb_window_t window);

  // Composition text being typed (empty when it ended) with the caret as a character index.
  std::function<void(const std::string& utf8, int caretIndex)> OnPreedit;
  // Text the input method committed.
  std::function<void(const std::string& utf8)> OnCommit;
  // A key the input method did not use: the host handles it as if it came from the server.
  std::function<void(const xcb_key_press_event_t* event)> OnForwardedKey;

  // The style of the window's input context (the XIM style bits; 0 while it has none).
  std::uint32_t InputStyle(xcb_window_t window) const;

 private:
  friend struct X11ImeCallbacks;  // the library's C callbacks
  struct Context;
  struct Pending;
  void Created(Pending* pending, std::uint16_t ic);
  void Disconnected();
  Context* ContextOf(std::uint16_t ic);
  void Commit(const char* text, std::size_t length);
  void PreeditDraw(Context& c, std::uint32_t caret, std::uint32_t first, std::uint32_t length, const char* text,
                   std::size_t bytes, bool noString);
  void PreeditCaret(Context& c, std::uint32_t position);
  void PreeditDone(Context& c);
  void Opened();
  void StylesKnown(const std::uint8_t* value, std::size_t length);
  void Create(xcb_window_t window, int styleIndex);
  // The library sends one request awaiting a reply at a time; ours wait here for their turn (and
  // key events wait behind them, so they keep their order).
  void Later(std::function<void()> request);
  void ReplyArrived();
  void SendCreate(xcb_window_t window, int styleIndex);
  void DestroyIc(std::uint16_t ic);
  void SendSpot(Context& c);
  std::string ToUtf8(const char* text, std::size_t length) const;
  void ReportPreedit(const Context& c);

  xcb_connection_t* FConnection;
  xcb_screen_t* FScreen;
  _xcb_xim_t* FIm = nullptr;
  Status FStatus = Status::Unavailable;
  std::map<xcb_window_t, std::unique_ptr<Context>> FContexts;
  std::list<std::unique_ptr<Pending>> FPending;
  xcb_window_t FFocus = 0;
  std::vector<std::uint32_t> FServerStyles;  // empty: not known
  bool FBusy = false;
  std::deque<std::function<void()>> FWaiting;
};

}  // namespace kxhost
