/*
 * Connects the program to the desktop input method over XIM through xcb-imdkit. The constructor
 * opens the server, Opened asks which input styles it supports, and each focused window gets a
 * Context whose input context is created with the first style in kStyles the server offers, moving
 * to the next one when the server refuses. Requests go through Later, which queues them while
 * FBusy marks an outstanding reply; ReplyArrived clears it and drains the queue, so creates, focus
 * changes, forwarded keys and spot updates reach the server in call order. The static
 * X11ImeCallbacks route the library's callbacks back to members, which keep each context's
 * composition text and report it through OnPreedit, OnCommit and OnForwardedKey.
 */
#include "X11Ime.h"

#include <xcb-imdkit/encoding.h>
#include <xcb-imdkit/imclient.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "X11Common.h"
#include "gfx/Text.h"

namespace kxhost {
namespace {

// Preferred first: we draw the composition (on the spot), the server draws it at the caret (over
// the spot), the server shows it in its own window (root).
constexpr std::uint32_t kStyles[] = {
    XCB_IM_PreeditCallbacks | XCB_IM_StatusNothing,
    XCB_IM_PreeditPosition | XCB_IM_StatusNothing,
    XCB_IM_PreeditNothing | XCB_IM_StatusNothing,
};
// Style indices passed between Create, SendCreate and Created run below this; reaching it means
// every style was tried.
constexpr int kStyleCount = int(std::size(kStyles));

}  // namespace

// Per-window state, owned by FContexts and keyed by window; it may exist before the window ever
// had the focus, because SetCaretRect creates it too.
struct X11Ime::Context {
  xcb_window_t Window = 0;
  // Zero until the server accepted a create request; ContextOf and InputStyle treat zero as no
  // input context.
  std::uint16_t Ic = 0;
  std::uint32_t Style = 0;
  // Set from the moment Create is called until the reply, so a repeated FocusIn does not start a
  // second create.
  bool Creating = false;
  bool Failed = false;  // no style was accepted
  // Which key events FilterKey hands to the server: presses only until the server's set-event-mask
  // callback replaces it.
  std::uint32_t ForwardMask = XCB_EVENT_MASK_KEY_PRESS;
  xcb_rectangle_t Caret{};
  bool HasCaret = false;
  bool SpotWaiting = false;  // a spot update is queued (it sends the caret current by then)
  // Code points rather than bytes, because the draw callback's change offsets and caret count
  // characters.
  std::u32string Preedit;
  int PreeditCaret = 0;
};

// User data of one create request; it lives in FPending until its reply, so the pointer handed to
// the library stays valid, and StyleIndex says where to continue after a refusal.
struct X11Ime::Pending {
  X11Ime* Owner = nullptr;
  xcb_window_t Window = 0;
  int StyleIndex = 0;
};

// The library's callbacks, routed to the module the user data names.
struct X11ImeCallbacks {
  // The user data is the X11Ime registered in the constructor and with each request.
  static X11Ime* Self(void* p) { return static_cast<X11Ime*>(p); }
  static void Open(xcb_xim_t*, void* user) { Self(user)->Opened(); }
  // Only the first returned attribute is read, the style list Opened asked for; ReplyArrived runs
  // even on an empty reply so the queue does not stall, and FServerStyles then stays empty,
  // meaning every style is tried.
  static void Styles(xcb_xim_t*, xcb_im_get_im_values_reply_fr_t* reply, void* user) {
    if (reply && reply->im_attribute_returned.size > 0) {
      const xcb_im_ximattribute_fr_t& a = reply->im_attribute_returned.items[0];
      Self(user)->StylesKnown(a.value, a.value_length);
    }
    Self(user)->ReplyArrived();
  }
  static void Answered(xcb_xim_t*, xcb_xic_t, void* user) { Self(user)->ReplyArrived(); }
  // Here the user data is the Pending of that request, not the module; an ic of zero means the
  // server refused.
  static void CreateIc(xcb_xim_t*, xcb_xic_t ic, void* user) {
    auto* p = static_cast<X11Ime::Pending*>(user);
    p->Owner->Created(p, ic);
  }
  static void SetEventMask(xcb_xim_t*, xcb_xic_t ic, std::uint32_t forwardMask, std::uint32_t, void* user) {
    if (auto* c = Self(user)->ContextOf(ic)) c->ForwardMask = forwardMask;
  }
  static void Forward(xcb_xim_t*, xcb_xic_t, xcb_key_press_event_t* event, void* user) {
    if (Self(user)->OnForwardedKey) Self(user)->OnForwardedKey(event);
  }
  static void Commit(xcb_xim_t*, xcb_xic_t, std::uint32_t flag, char* str, std::uint32_t length, std::uint32_t*,
                     std::size_t, void* user) {
    // Only lookups carrying characters are committed; keysym-only lookups are dropped.
    if ((flag & XCB_XIM_LOOKUP_CHARS) && str) Self(user)->Commit(str, length);
  }
  static void PreeditStart(xcb_xim_t*, xcb_xic_t, void*) {}
  static void PreeditDraw(xcb_xim_t*, xcb_xic_t ic, xcb_im_preedit_draw_fr_t* f, void* user) {
    X11Ime::Context* c = Self(user)->ContextOf(ic);
    if (!c || !f) return;
    // Bit 0 of the status marks a draw without a string: the changed range is deleted and nothing
    // is inserted.
    Self(user)->PreeditDraw(*c, f->caret, f->chg_first, f->chg_length, reinterpret_cast<const char*>(f->preedit_string),
                            f->length_of_preedit_string, (f->status & 1) != 0);
  }
  static void PreeditCaret(xcb_xim_t*, xcb_xic_t ic, xcb_im_preedit_caret_fr_t* f, void* user) {
    X11Ime::Context* c = Self(user)->ContextOf(ic);
    if (!c || !f) return;
    constexpr std::uint32_t kAbsolutePosition = 10;  // XIMAbsolutePosition
    // Relative caret moves are ignored; only absolute positions update the caret.
    if (f->direction == kAbsolutePosition) Self(user)->PreeditCaret(*c, f->position);
  }
  static void PreeditDone(xcb_xim_t*, xcb_xic_t ic, void* user) {
    if (X11Ime::Context* c = Self(user)->ContextOf(ic)) Self(user)->PreeditDone(*c);
  }
  static void Disconnected(xcb_xim_t*, void* user) { Self(user)->Disconnected(); }
};

namespace {
// Entries follow the field order of xcb_xim_im_callback; null entries are callbacks this module
// does not handle.
const xcb_xim_im_callback kCallbacks = {
    X11ImeCallbacks::SetEventMask,
    X11ImeCallbacks::Forward,
    X11ImeCallbacks::Commit,
    nullptr,  // geometry
    X11ImeCallbacks::PreeditStart,
    X11ImeCallbacks::PreeditDraw,
    X11ImeCallbacks::PreeditCaret,
    X11ImeCallbacks::PreeditDone,
    nullptr, nullptr, nullptr, nullptr,  // status: we ask for none
    nullptr,                             // sync
    X11ImeCallbacks::Disconnected,
};
}  // namespace

X11Ime::X11Ime(xcb_connection_t* connection, xcb_screen_t* screen) : FConnection(connection), FScreen(screen) {
  const char* mods = std::getenv("XMODIFIERS");
  // An XMODIFIERS naming "@im=none" turns the input method off; the status stays Unavailable.
  if (mods && std::string(mods).find("@im=none") != std::string::npos) return;
  // No server announced on the root window: nothing to open.
  xcb_atom_t servers = x11::InternAtom(connection, "XIM_SERVERS", true);
  if (servers == XCB_ATOM_NONE) return;
  // Only checks that the root window's server list is non-empty; its entries are not read.
  x11::XPtr<xcb_get_property_reply_t> p(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, screen->root, servers, XCB_ATOM_ATOM, 0, 1024), nullptr));
  if (!p || xcb_get_property_value_length(p.get()) <= 0) return;

  // Readies the compound-text conversion that ToUtf8 falls back to when the server does not use
  // UTF-8.
  xcb_compound_text_init();
  FIm = xcb_xim_create(connection, x11::ScreenNumber(connection, screen), nullptr);
  if (!FIm) return;
  xcb_xim_set_use_utf8_string(FIm, true);
  xcb_xim_set_im_callback(FIm, &kCallbacks, this);
  // Open is reached only in Opened; on a failed open FIm is reset to null and every other method
  // then returns early.
  FStatus = Status::Opening;
  if (!xcb_xim_open(FIm, X11ImeCallbacks::Open, false, this)) {
    xcb_xim_destroy(FIm);
    FIm = nullptr;
    FStatus = Status::Unavailable;
  }
  xcb_flush(connection);
}

X11Ime::~X11Ime() {
  if (FIm) {
    xcb_xim_close(FIm);
    xcb_xim_destroy(FIm);
    xcb_flush(FConnection);
  }
}

bool X11Ime::HandleEvent(const xcb_generic_event_t* event) {
  if (!FIm) return false;
  // Callbacks run inside this call and may queue requests, hence the flush after it.
  bool used = xcb_xim_filter_event(FIm, const_cast<xcb_generic_event_t*>(event));
  xcb_flush(FConnection);
  return used;
}

void X11Ime::Opened() {
  FStatus = Status::Open;
  // FBusy holds whether the style query went out, so requests made before its reply wait in the
  // queue.
  FBusy = xcb_xim_get_im_values(FIm, X11ImeCallbacks::Styles, this, XCB_XIM_XNQueryInputStyle, nullptr);
  xcb_flush(FConnection);
  // A window focused while still opening gets its input context now.
  if (FFocus) FocusIn(FFocus);
}

void X11Ime::StylesKnown(const std::uint8_t* value, std::size_t length) {
  // XIMStyles: a count, two unused bytes, then the styles (in our byte order: the library talks
  // to the server in it).
  if (!value || length < 4) return;
  std::uint16_t count = 0;
  std::memcpy(&count, value, 2);
  FServerStyles.clear();
  // The loop stops at the count or at the end of the data: count 3 with length 12 reads i=0 (needs
  // 8) and i=1 (needs 12), then stops, giving two styles.
  for (std::size_t i = 0; i < count && 4 + 4 * (i + 1) <= length; ++i) {
    std::uint32_t st = 0;
    std::memcpy(&st, value + 4 + 4 * i, 4);
    FServerStyles.push_back(st);
  }
}

// Runs the request at once when no reply is outstanding, otherwise appends it to the FIFO queue.
void X11Ime::Later(std::function<void()> request) {
  if (FBusy) FWaiting.push_back(std::move(request));
  else request();
}

void X11Ime::ReplyArrived() {
  FBusy = false;
  // Stops as soon as a request it ran sets FBusy again; the rest wait for that reply.
  while (!FBusy && !FWaiting.empty()) {
    auto next = std::move(FWaiting.front());
    FWaiting.pop_front();
    next();
  }
}

// Ends any visible composition, then drops all contexts, pending creates and queued requests;
// FFocus is kept, and the status makes the other methods do nothing from now on.
void X11Ime::Disconnected() {
  FStatus = Status::Unavailable;
  for (auto& [w, c] : FContexts)
    if (!c->Preedit.empty()) PreeditDone(*c);
  FContexts.clear();
  FPending.clear();
  FWaiting.clear();
  FBusy = false;
}

X11Ime::Context* X11Ime::ContextOf(std::uint16_t ic) {
  for (auto& [w, c] : FContexts)
    if (c->Ic == ic && ic) return c.get();
  return nullptr;
}

std::uint32_t X11Ime::InputStyle(xcb_window_t window) const {
  auto it = FContexts.find(window);
  return it != FContexts.end() && it->second->Ic ? it->second->Style : 0;
}

void X11Ime::Create(xcb_window_t window, int styleIndex) {
  // Expects the window's Context to exist already; Creating is set now, before the queued request
  // runs.
  Context& ctx = *FContexts[window];
  ctx.Creating = true;
  Later([this, window, styleIndex] {
    auto it = FContexts.find(window);
    if (it == FContexts.end() || FStatus != Status::Open) return;
    // The first of ours the server offers (all of them in turn when it did not say).
    int index = styleIndex;
    auto offered = [&](std::uint32_t st) {
      return FServerStyles.empty() || std::find(FServerStyles.begin(), FServerStyles.end(), st) != FServerStyles.end();
    };
    while (index < kStyleCount && !offered(kStyles[index])) ++index;
    if (index >= kStyleCount) {
      it->second->Creating = false;
      // Failed keeps FocusIn from trying this window again.
      it->second->Failed = true;
      return;
    }
    SendCreate(window, index);
  });
}

void X11Ime::SendCreate(xcb_window_t window, int styleIndex) {
  auto p = std::make_unique<Pending>();
  p->Owner = this;
  p->Window = window;
  p->StyleIndex = styleIndex;
  std::uint32_t style = kStyles[styleIndex];
  Context& c = *FContexts[window];
  // The spot is the caret's bottom-left corner so the candidate window opens below it: caret x 10,
  // y 20, height 16 gives (10, 36).
  xcb_point_t spot{std::int16_t(c.Caret.x), std::int16_t(c.Caret.y + c.Caret.height)};
  xcb_xim_nested_list nested = xcb_xim_create_nested_list(FIm, XCB_XIM_XNSpotLocation, &spot, nullptr);
  bool sent;
  // The style drawn in the server's own window takes no preedit attributes, so no spot is sent for
  // it.
  if (style & XCB_IM_PreeditNothing)
    sent = xcb_xim_create_ic(FIm, X11ImeCallbacks::CreateIc, p.get(), XCB_XIM_XNInputStyle, &style,
                             XCB_XIM_XNClientWindow, &window, XCB_XIM_XNFocusWindow, &window, nullptr);
  else
    sent = xcb_xim_create_ic(FIm, X11ImeCallbacks::CreateIc, p.get(), XCB_XIM_XNInputStyle, &style,
                             XCB_XIM_XNClientWindow, &window, XCB_XIM_XNFocusWindow, &window,
                             XCB_XIM_XNPreeditAttributes, &nested, nullptr);
  std::free(nested.data);
  if (sent) {
    FBusy = true;
    // The Pending is kept only when the request went out; otherwise it is freed on return, and
    // FBusy waits for Created.
    FPending.push_back(std::move(p));
  } else {
    c.Creating = false;
    c.Failed = true;
  }
  xcb_flush(FConnection);
}

void X11Ime::Created(Pending* pending, std::uint16_t ic) {
  auto it = std::find_if(FPending.begin(), FPending.end(), [&](auto& p) { return p.get() == pending; });
  if (it == FPending.end()) return;
  // Copied before erase, which frees the original.
  Pending p = **it;
  FPending.erase(it);
  auto ci = FContexts.find(p.Window);
  if (ci == FContexts.end()) {  // the window went away meanwhile
    // FBusy is cleared first so DestroyIc's request can go out rather than wait.
    ReplyArrived();
    if (ic) DestroyIc(ic);
    return;
  }
  Context& c = *ci->second;
  if (!ic) {
    // Refused: the next style.
    ReplyArrived();
    // Create skips any following styles the server did not offer.
    if (p.StyleIndex + 1 < kStyleCount) Create(p.Window, p.StyleIndex + 1);
    else c.Creating = false, c.Failed = true;
    return;
  }
  c.Creating = false;
  c.Ic = ic;
  c.Style = kStyles[p.StyleIndex];
  if (FFocus == p.Window) xcb_xim_set_ic_focus(FIm, ic);
  xcb_flush(FConnection);
  // Runs only after Ic and Style are set, so queued work sees the new context; SendSpot then sends
  // the caret known so far.
  ReplyArrived();
  SendSpot(c);
}

void X11Ime::DestroyIc(std::uint16_t ic) {
  Later([this, ic] {
    if (FStatus != Status::Open) return;
    // FBusy is set only when the request was sent; Answered clears it.
    if (xcb_xim_destroy_ic(FIm, ic, X11ImeCallbacks::Answered, this)) FBusy = true;
    xcb_flush(FConnection);
  });
}

void X11Ime::FocusIn(xcb_window_t window) {
  // Recorded even while not open, so Opened can give the focus once ready.
  FFocus = window;
  if (FStatus != Status::Open) return;
  auto& slot = FContexts[window];
  if (!slot) {
    slot = std::make_unique<Context>();
    slot->Window = window;
  }
  if (slot->Ic) {
    std::uint16_t ic = slot->Ic;
    // Queued like every request, so the focus change reaches the server after earlier forwarded
    // keys.
    Later([this, ic] {  // after the keys sent before it
      if (FStatus != Status::Open || !ContextOf(ic)) return;
      xcb_xim_set_ic_focus(FIm, ic);
      xcb_flush(FConnection);
    });
    SendSpot(*slot);
  } else if (!slot->Creating && !slot->Failed) {
    Create(window, 0);
  }
}

void X11Ime::FocusOut(xcb_window_t window) {
  if (FFocus == window) FFocus = 0;
  if (FStatus != Status::Open) return;
  auto it = FContexts.find(window);
  if (it != FContexts.end() && it->second->Ic) {
    std::uint16_t ic = it->second->Ic;
    Later([this, ic] {
      if (FStatus != Status::Open || !ContextOf(ic)) return;
      xcb_xim_unset_ic_focus(FIm, ic);
      xcb_flush(FConnection);
    });
  }
}

void X11Ime::RemoveWindow(xcb_window_t window) {
  if (FFocus == window) FFocus = 0;
  auto it = FContexts.find(window);
  if (it == FContexts.end()) return;
  std::uint16_t ic = it->second->Ic;
  // Erased before the destroy request, so late callbacks for that ic find no context; a create
  // still outstanding sees the window gone in Created and destroys its ic there.
  FContexts.erase(it);
  if (FIm && FStatus == Status::Open && ic) DestroyIc(ic);
}

bool X11Ime::FilterKey(const xcb_key_press_event_t* event) {
  if (FStatus != Status::Open || !event) return false;
  auto it = FContexts.find(event->event);
  if (it == FContexts.end() || !it->second->Ic) return false;
  bool press = x11::EventType(reinterpret_cast<const xcb_generic_event_t*>(event)) == XCB_KEY_PRESS;
  std::uint32_t bit = press ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE;
  if (!(it->second->ForwardMask & bit)) return false;
  std::uint16_t ic = it->second->Ic;
  // A copy goes into the queue since the request may run later; mutable because the forward call
  // takes a non-const event.
  xcb_key_press_event_t copy = *event;
  Later([this, ic, copy]() mutable {
    if (FStatus != Status::Open || !ContextOf(ic)) return;
    xcb_xim_forward_event(FIm, ic, &copy);
    xcb_flush(FConnection);
  });
  // True means the host must not handle the key now; it returns through OnForwardedKey if the
  // method does not use it.
  return true;
}

void X11Ime::SetCaretRect(xcb_window_t window, const xcb_rectangle_t& rect) {
  auto& slot = FContexts[window];
  if (!slot) {
    slot = std::make_unique<Context>();
    slot->Window = window;
  }
  bool same = slot->HasCaret && slot->Caret.x == rect.x && slot->Caret.y == rect.y &&
              slot->Caret.width == rect.width && slot->Caret.height == rect.height;
  slot->Caret = rect;
  slot->HasCaret = true;
  // An unchanged rectangle sends nothing.
  if (!same) SendSpot(*slot);
}

void X11Ime::WindowMoved(xcb_window_t window) {
  // The server turns the spot into a screen position when it is set: setting it again after a
  // move brings the candidate window along.
  auto it = FContexts.find(window);
  if (it != FContexts.end()) SendSpot(*it->second);
}

void X11Ime::SendSpot(Context& c) {
  if (FStatus != Status::Open || !c.Ic || !c.HasCaret || (c.Style & XCB_IM_PreeditNothing) || c.SpotWaiting) return;
  // SpotWaiting keeps one spot update queued at most; it reads the caret when it runs, so several
  // moves while busy give one request with the latest caret.
  c.SpotWaiting = true;
  xcb_window_t window = c.Window;
  Later([this, window] {
    auto it = FContexts.find(window);
    if (it == FContexts.end() || FStatus != Status::Open) return;
    Context& ctx = *it->second;
    ctx.SpotWaiting = false;  // the latest caret goes now
    xcb_point_t spot{std::int16_t(ctx.Caret.x), std::int16_t(ctx.Caret.y + ctx.Caret.height)};
    xcb_xim_nested_list nested = xcb_xim_create_nested_list(FIm, XCB_XIM_XNSpotLocation, &spot, nullptr);
    if (xcb_xim_set_ic_values(FIm, ctx.Ic, X11ImeCallbacks::Answered, this, XCB_XIM_XNPreeditAttributes, &nested,
                              nullptr))
      FBusy = true;
    std::free(nested.data);
    xcb_flush(FConnection);
  });
}

std::string X11Ime::ToUtf8(const char* text, std::size_t length) const {
  if (!text || !length) return {};
  // UTF-8 passes through when the library settled on it; otherwise compound text is converted, and
  // a failed conversion gives an empty string.
  if (xcb_xim_get_encoding(FIm) == XCB_XIM_UTF8_STRING) return std::string(text, length);
  std::size_t n = 0;
  char* utf8 = xcb_compound_text_to_utf8(text, length, &n);
  if (!utf8) return {};
  std::string out(utf8, n);
  std::free(utf8);
  return out;
}

void X11Ime::Commit(const char* text, std::size_t length) {
  std::string s = ToUtf8(text, length);
  if (!s.empty() && OnCommit) OnCommit(s);
}

void X11Ime::ReportPreedit(const Context& c) {
  if (OnPreedit) OnPreedit(U32ToUtf8(c.Preedit), c.PreeditCaret);
}

void X11Ime::PreeditDraw(Context& c, std::uint32_t caret, std::uint32_t first, std::uint32_t length,
                         const char* text, std::size_t bytes, bool noString) {
  // Replaces the changed range with the new text, clamping both to the current length: "abc" with
  // first 1, length 1 and "XY" gives "aXYc"; first 10 appends at 3.
  std::u32string add = noString ? std::u32string() : Utf8ToU32(ToUtf8(text, bytes));
  std::size_t at = std::min<std::size_t>(first, c.Preedit.size());
  std::size_t n = std::min<std::size_t>(length, c.Preedit.size() - at);
  c.Preedit.replace(at, n, add);
  // The caret is clamped to the new length.
  c.PreeditCaret = int(std::min<std::size_t>(caret, c.Preedit.size()));
  ReportPreedit(c);
}

void X11Ime::PreeditCaret(Context& c, std::uint32_t position) {
  c.PreeditCaret = int(std::min<std::size_t>(position, c.Preedit.size()));
  ReportPreedit(c);
}

void X11Ime::PreeditDone(Context& c) {
  c.Preedit.clear();
  c.PreeditCaret = 0;
  ReportPreedit(c);
}

}  // namespace kxhost
