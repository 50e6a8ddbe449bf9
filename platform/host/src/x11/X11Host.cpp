// The native host on X11 (see host/X11Host.h).
#include "host/X11Host.h"
#include "host/Host.h"

#include <poll.h>
#include <unistd.h>
#include <xcb/randr.h>
#include <xcb/shape.h>
#include <xcb/sync.h>
#include <xcb/xcb.h>
#include <xcb/xcb_cursor.h>
#include <xcb/xcb_icccm.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "X11Clipboard.h"
#include "X11Dnd.h"
#include "X11Keyboard.h"
// The input method module comes with the window system's composition messages; the host uses it
// where both are present.
#if __has_include("X11Ime.h")
#include "X11Ime.h"
// Set only when the input method header exists; every IME member, call and event path in this file
// is compiled under it.
#define KX_X11_IME 1
#endif
#include "win/Desktop.h"
#include "win/DragDrop.h"
#include "win/Menus.h"
#include "win/System.h"

namespace kxhost {

// Milliseconds until the window system's next timer is due; TimeoutMs treats UINT64_MAX as no
// timer and then waits without limit.
std::uint64_t UntilNextTimer();  // Headless.cpp

namespace {

using Clock = std::chrono::steady_clock;

// The clock behind AskedAt, RecheckAt, GrabRetryAt and Handoff.At; X11Dnd keeps its own Now, which
// TimeoutMs reads separately.
std::uint64_t MonoMs() {
  using namespace std::chrono;
  return std::uint64_t(duration_cast<milliseconds>(Clock::now().time_since_epoch()).count());
}

// What a top-level window is to the desktop: managed windows get a task bar entry and are placed
// by the window manager; the others are placed by us (override-redirect).
enum class TRole { Normal, Dialog, Menu, DropDown, Tooltip, Notification, Dnd, Decoration };

// Only normal windows and dialogs are seen by the window manager; every other role is created
// override-redirect and SetProperties stops before protocols, hints and state for it.
bool Managed(TRole r) { return r == TRole::Normal || r == TRole::Dialog; }

// Band of the shadow that takes input (it sizes the window); the rest of the shadow lets clicks
// through to whatever lies below.
constexpr int kResizeBand = 8;
// Alpha from which a pixel of a layered window stays when no compositor blends it.
constexpr int kShapeAlphaThreshold = 128;
// How long a configure we asked for may still be reported back (older reports are stale).
constexpr std::uint64_t kConfigureEchoMs = 400;
// Pointer grabs refused because someone else holds the pointer are retried this often.
constexpr std::uint64_t kGrabRetryMs = 30;
// With kGrabRetryMs between tries, 60 refusals in a row give up after about 60 x 30 = 1800 ms, and
// then capture and menus are cancelled.
constexpr int kGrabRetries = 60;
// After a hand-off, motion with the button still held that arrives this late means the window
// manager ignored the request.
constexpr std::uint64_t kHandoffIgnoredMs = 150;
// The caret blinks on the clock without timers: the loop looks at it this often while it exists.
constexpr int kCaretPollMs = 100;
constexpr WPARAM kIconBig = 1;  // WM_GETICON

// _NET_WM_MOVERESIZE directions.
enum : std::uint32_t {
  // Counted from 0 in the _NET_WM_MOVERESIZE order, so kMrMove is 8; StartHandoff maps the system
  // command's edge code onto these.
  kMrTopLeft = 0, kMrTop, kMrTopRight, kMrRight, kMrBottomRight, kMrBottom, kMrBottomLeft, kMrLeft, kMrMove
};

// Must stay in TAtom's order: InternAtoms stores the reply for kAtomNames[i] in Atoms[i], so a new
// name needs its enum entry at the same position.
const char* const kAtomNames[] = {
    "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_STATE", "WM_CHANGE_STATE", "UTF8_STRING", "_NET_WM_NAME",
    "_NET_WM_ICON", "_NET_WM_PID", "_NET_WM_PING", "_NET_WM_SYNC_REQUEST", "_NET_WM_SYNC_REQUEST_COUNTER",
    "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "_NET_WM_WINDOW_TYPE_NOTIFICATION", "_NET_WM_WINDOW_TYPE_DND", "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_STATE",
    "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_MOVERESIZE", "_NET_ACTIVE_WINDOW", "_NET_WORKAREA",
    "_NET_CURRENT_DESKTOP", "_MOTIF_WM_HINTS", "_NET_WM_WINDOW_OPACITY", "_GTK_FRAME_EXTENTS",
    "_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_CLIENT_LIST", "_NET_WM_STRUT_PARTIAL",
    "_NET_WM_STRUT", "_KX_WINDOW_CLASS"};
enum TAtom {
  aWmProtocols, aWmDeleteWindow, aWmState, aWmChangeState, aUtf8String, aNetWmName, aNetWmIcon, aNetWmPid,
  aNetWmPing, aNetWmSyncRequest, aNetWmSyncRequestCounter, aNetWmWindowType, aTypeNormal, aTypeDialog,
  aTypePopupMenu, aTypeDropdownMenu, aTypeTooltip, aTypeNotification, aTypeDnd, aTypeUtility, aNetWmState,
  aStateMaxVert, aStateMaxHorz, aStateAbove, aStateSkipTaskbar, aNetWmMoveResize, aNetActiveWindow,
  aNetWorkarea, aNetCurrentDesktop, aMotifWmHints, aNetWmWindowOpacity, aGtkFrameExtents,
  aNetSupportingWmCheck, aNetSupported, aNetClientList, aNetWmStrutPartial, aNetWmStrut, aKxWindowClass,
  // Sizes the cookie and atom arrays.
  kAtomCount
};

// One top-level window of the window system shown as an X window.
struct TXWin {
  // The window-system handle; Find maps it back to this entry while Alive.
  HWND Hwnd = nullptr;
  // 0 until created; Sync treats an entry with Id 0 as having no X window.
  xcb_window_t Id = 0;
  // Used only by PutImage and freed in Destroy with the window.
  xcb_gcontext_t Gc = 0;
  TRole Role = TRole::Normal;
  // Created on the 32-bit visual: Present writes alpha into the pixels (or shapes by alpha when no
  // compositor runs) and PutImage sends depth 32.
  bool Argb = false;
  bool Mapped = false;          // what we asked for
  TRect Known;                  // geometry X has (or was asked for), root coordinates
  TRect Asked;                  // the last configure we sent
  // MonoMs time of that configure; a differing report within kConfigureEchoMs of it is taken for
  // stale.
  std::uint64_t AskedAt = 0;
  std::uint64_t RecheckAt = 0;  // a report was taken for stale: look again once the echo time is over
  std::uint64_t Shown = 0;      // window version last presented
  // Makes the next SyncWindow present even when Version did not change; set at creation, on
  // expose, map, our own configure and a compositor switch.
  bool ForcePresent = true;
  // Whether the caret was inverted into the last present; a mismatch with the current caret forces
  // a new present.
  bool CaretDrawn = false;
  bool MaxPushed = false;       // maximised as far as X knows
  // The window was iconified toward X; while set SyncWindow draws nothing, and a later show remaps
  // and activates it.
  bool IconicPushed = false;
  std::string Title;
  HICON Icon = nullptr;
  // True once WM_TRANSIENT_FOR is written, or at once for a window without owner; until then each
  // sync tries again.
  bool TransientSet = false;
  std::vector<xcb_rectangle_t> Bounding;  // shape last set (empty with ShapeSet: none)
  bool ShapeSet = false;
  std::vector<xcb_rectangle_t> Input;
  bool InputSet = false;
  xcb_window_t Frame = 0;       // the window manager's frame (the root child holding us)
  // The _NET_WM_WINDOW_OPACITY last written; 0xFFFFFFFF means the property was deleted.
  std::uint32_t Opacity = 0xFFFFFFFFu;
  // The XSync counter the window manager waits on; 0 without the Sync extension or for unmanaged
  // windows, and AnswerSync then does nothing.
  xcb_sync_counter_t Counter = 0;
  std::uint64_t SyncValue = 0;
  bool SyncPending = false;     // a sync request waits for the next configure
  bool SyncArmed = false;       // the configure came: answer after the next present
  // Sync's mark-and-sweep flag; Find and FindX ignore entries where it is cleared.
  bool Alive = true;
};

}  // namespace

// Holds the connection and all per-window state. The idle handler set in the constructor
// alternates Sync, which pushes the window system's state to X, and Wait, which turns X events
// into window-system input; RunFor runs the same pair in its own loop.
struct TX11Host::TImpl {
  xcb_connection_t* C = nullptr;
  xcb_screen_t* Screen = nullptr;
  int ScreenNumber = 0;
  xcb_window_t Root = 0;
  xcb_visualid_t ArgbVisual = 0;
  xcb_colormap_t ArgbColormap = 0;
  xcb_atom_t Atoms[kAtomCount] = {};
  xcb_atom_t CmSelection = 0;
  bool Compositor = false;
  bool HaveShape = false, HaveRandr = false, HaveXfixes = false, HaveSync = false;
  std::uint8_t RandrEventBase = 0, XfixesEventBase = 0;
  // Open replaces it with the server's limit, at most 4 MiB; PutImage sizes its bands from it.
  std::uint32_t MaxRequestBytes = 256 * 1024;
  xcb_cursor_context_t* CursorCtx = nullptr;
  // One loaded cursor per shape id, freed in the destructor.
  std::map<int, xcb_cursor_t> Cursors;
  // The shape and window last applied; UpdateCursor talks to X only when either differs.
  int CursorShape = -1;
  xcb_window_t CursorOn = 0;
  // Our window the pointer entered or moves in (never the grab window as such); 0 after a normal
  // leave.
  xcb_window_t PointerIn = 0;
  std::unique_ptr<X11Keyboard> Keys;
  std::unique_ptr<X11Clipboard> Clipboard;
  std::unique_ptr<X11Dnd> Dnd;
#ifdef KX_X11_IME
  std::unique_ptr<X11Ime> Ime;
  xcb_window_t ImeFocus = 0;
  xcb_rectangle_t ImeCaret{};
  void SyncImeCaret();
#endif
  xcb_atom_t ClipboardAtom = 0;
  std::string ClipboardSeen;  // the window system's clipboard text as last exchanged with X
  bool ClipboardChanged = false;  // another client took the clipboard: read it
  std::vector<std::unique_ptr<TXWin>> Wins;
  // Server time of the last input event; activation requests carry it so the window manager can
  // order them.
  xcb_timestamp_t LastTime = XCB_CURRENT_TIME;
  TPoint Pointer{};
  bool EndBatch = false;  // leave the rest of the events queued until the window system has run
  bool Quit = false;
  bool MonitorsDirty = true;
  bool RestackDecorations = false;
  // Set by focus events and handled once per Wait batch by CheckFocus, which asks the server where
  // the focus really is.
  bool FocusCheck = false;
  HWND LastActive = nullptr;  // the active window as the desktop knows it
  bool WmPresent = false;
  // Pointer grab for capture and open menus.
  xcb_window_t Grabbed = 0;
  // Refused grabs in a row; reset on success, on release and on giving up.
  int GrabTries = 0;
  std::uint64_t GrabRetryAt = 0;
  // The move/size hand-off in flight.
  struct {
    bool Active = false;
    bool SelfDrag = false;  // the window manager ignored it: we drag
    HWND Hwnd = nullptr;
    WPARAM Command = 0;
    TPoint Press{};
    TRect Start;
    std::uint64_t At = 0;
    // A configure of the handed-off window arrived, so the window manager is dragging; this keeps
    // OnMotion from switching to SelfDrag.
    bool WmMoved = false;
  } Handoff;
  kxwin::IdleHandler PrevIdle;
  kxwin::MoveSizeHandoff PrevHandoff;
  TX11Options Options;
  bool Trace = std::getenv("KX_X11_TRACE") != nullptr;  // input and hand-off lines on stderr

  // ----- setup -----
  bool Open(std::string& error);
  void InternAtoms();
  void FindArgbVisual();
  void TrackCompositor();
  void ReadCompositor();
  void UpdateMonitors();
  // ----- windows -----
  TXWin* Find(HWND h);
  TXWin* FindX(xcb_window_t id);
  TRole RoleOf(HWND h, const kxwin::TopLevelInfo& info);
  TXWin* Create(const kxwin::TopLevelInfo& info);
  void Destroy(TXWin& x);
  void SetProperties(TXWin& x, const kxwin::TopLevelInfo& info);
  void SetAtomProp(xcb_window_t w, TAtom prop, const std::vector<xcb_atom_t>& atoms);
  void SetCardinals(xcb_window_t w, xcb_atom_t prop, const std::vector<std::uint32_t>& v);
  void SendRootMessage(xcb_window_t w, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1, std::uint32_t d2,
                       std::uint32_t d3, std::uint32_t d4);
  void UpdateTitleAndIcon(TXWin& x);
  void Sync();
  void SyncWindow(TXWin& x, const kxwin::TopLevelInfo& info);
  void Present(TXWin& x, const kxwin::TopLevelInfo& info);
  void PutImage(TXWin& x, const TBitmap32& img);
  void SetShape(TXWin& x, std::uint8_t kind, std::vector<xcb_rectangle_t> rects, bool none);
  void UpdateDecorationInput(TXWin& x, const kxwin::TopLevelInfo& info);
  void Restack();
  void UpdateGrab();
  void UpdateCursor();
  void SyncClipboard();
  std::deque<x11::XEventPtr> Deferred;  // events read while the clipboard waited for an answer
  void AnswerSync(TXWin& x);
  // ----- events -----
  void Wait(int timeoutMs);
  void Dispatch(xcb_generic_event_t* e);
  void OnConfigure(const xcb_configure_notify_event_t* e);
  void ApplyGeometry(TXWin& x, const TRect& r);
  void Recheck(TXWin& x);
  void OnProperty(const xcb_property_notify_event_t* e);
  void OnClientMessage(const xcb_client_message_event_t* e);
  void OnButton(const xcb_button_press_event_t* e, bool down);
  void OnMotion(const xcb_motion_notify_event_t* e);
  void CheckFocus();
  bool StartHandoff(HWND h, WPARAM cmd, TPoint press);
  void SelfDrag(TPoint pt);
  void EndHandoff();
  int TimeoutMs();
  void ComposeScreen(TBitmap32& out, const TRect& area);
  std::vector<std::uint32_t> GetCardinals(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type, std::uint32_t count);
  std::vector<xcb_atom_t> GetAtoms(xcb_window_t w, xcb_atom_t prop);
};

// ----- setup ----------------------------------------------------------------------------------------

bool TX11Host::TImpl::Open(std::string& error) {
  // An empty Display falls back to the DISPLAY environment; ScreenNumber receives the display's
  // default screen.
  C = xcb_connect(Options.Display.empty() ? nullptr : Options.Display.c_str(), &ScreenNumber);
  // A failed connect normally comes back as a connection in error state rather than null, so both
  // are tested.
  if (!C || xcb_connection_has_error(C)) {
    error = "cannot open the X display";
    return false;
  }
  const xcb_setup_t* setup = xcb_get_setup(C);
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
  // Steps to the default screen; rem stops the walk if the setup lists fewer screens.
  for (int i = 0; i < ScreenNumber && it.rem; ++i) xcb_screen_next(&it);
  Screen = it.data;
  if (!Screen) {
    error = "no X screen";
    return false;
  }
  Root = Screen->root;
  // The server reports 4-byte units: e.g. 65535 gives 262140 bytes; a larger big-requests limit is
  // capped at 4 MiB.
  MaxRequestBytes = std::min<std::uint32_t>(xcb_get_maximum_request_length(C) * 4u, 4u << 20);
  InternAtoms();
  FindArgbVisual();
  if (const xcb_query_extension_reply_t* q = xcb_get_extension_data(C, &xcb_shape_id); q && q->present)
    HaveShape = true;
  if (const xcb_query_extension_reply_t* q = xcb_get_extension_data(C, &xcb_randr_id); q && q->present) {
    HaveRandr = true;
    RandrEventBase = q->first_event;
    // The query announces RandR 1.5, the version with monitor requests used by UpdateMonitors;
    // only its completion matters and the reply is freed.
    xcb_randr_query_version_reply_t* v =
        xcb_randr_query_version_reply(C, xcb_randr_query_version(C, 1, 5), nullptr);
    std::free(v);
    // Each of these marks MonitorsDirty in Dispatch, and UpdateMonitors runs at the next Sync.
    xcb_randr_select_input(C, Root, XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                        XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
  }
  if (const xcb_query_extension_reply_t* q = xcb_get_extension_data(C, &xcb_xfixes_id); q && q->present) {
    HaveXfixes = true;
    XfixesEventBase = q->first_event;
    // XFixes takes further requests only after this version handshake, so it must come before the
    // selection inputs below.
    xcb_xfixes_query_version_reply_t* v =
        xcb_xfixes_query_version_reply(C, xcb_xfixes_query_version(C, 5, 0), nullptr);
    std::free(v);
  }
  if (const xcb_query_extension_reply_t* q = xcb_get_extension_data(C, &xcb_sync_id); q && q->present) {
    // HaveSync only when initialize answers; SetProperties then gives managed windows a sync
    // counter.
    xcb_sync_initialize_reply_t* v = xcb_sync_initialize_reply(C, xcb_sync_initialize(C, 3, 1), nullptr);
    HaveSync = v != nullptr;
    std::free(v);
  }
  // Root property changes bring work area, desktop, client list and WM check updates; substructure
  // notify brings configure, map and reparent of root children, used to restack decorations.
  const std::uint32_t rootMask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(C, Root, XCB_CW_EVENT_MASK, &rootMask);
  TrackCompositor();
  // Reads the compositor owner once; later switches arrive as XFixes selection events.
  ReadCompositor();
  // A failure leaves CursorCtx null and UpdateCursor does nothing.
  xcb_cursor_context_new(C, Screen, &CursorCtx);
  // keys: the characters come as text, except with Alt held (the window system makes WM_SYSCHAR)
  Keys = std::make_unique<X11Keyboard>(C, Screen);
  X11Keyboard* keys = Keys.get();
  // Only vk and down are used; the Alt flag comes from the keyboard module's own key state (bit
  // 0x8000 set while held) so the window system can tell system keys.
  Keys->OnKey = [keys](int vk, bool down, bool, int) {
    kxwin::InjectKey(vk, down, (keys->KeyState(VK_MENU) & 0x8000) != 0);
  };
  Keys->OnText = [](const std::string& text) { kxwin::InjectText(text.c_str()); };
  Clipboard = std::make_unique<X11Clipboard>(C, Screen);
  // Losing ownership means another client copied; the next Sync reads its text.
  Clipboard->OnOwnershipLost = [this] { ClipboardChanged = true; };
  ClipboardAtom = x11::InternAtom(C, "CLIPBOARD");
  // XFixes also reports a foreign owner replacing another foreign owner, which OnOwnershipLost
  // never sees; Dispatch skips notices naming our own clipboard window.
  if (HaveXfixes && ClipboardAtom)
    xcb_xfixes_select_selection_input(C, Root, ClipboardAtom, XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
  // The first Sync reads whatever the desktop clipboard holds at start.
  ClipboardChanged = true;
#ifdef KX_X11_IME
  // composition and result text to the focus window; keys the method does not use come back
  Ime = std::make_unique<X11Ime>(C, Screen);
  // Preedit and commit text become the window system's composition messages for the focused
  // window.
  Ime->OnPreedit = [](const std::string& text, int caret) { kxwin::InjectComposition(text, caret); };
  Ime->OnCommit = [](const std::string& text) { kxwin::InjectCompositionResult(text); };
  // Keys the method does not consume reach the keyboard module as if X had delivered them.
  Ime->OnForwardedKey = [keys](const xcb_key_press_event_t* e) {
    keys->HandleEvent(reinterpret_cast<const xcb_generic_event_t*>(e));
  };
#endif
  Dnd = std::make_unique<X11Dnd>(C, Screen);
  // File drags are accepted anywhere; what a drop means is left to the window system.
  Dnd->OnDragOver = [](xcb_window_t, int, int) { return true; };
  Dnd->OnDrop = [](xcb_window_t, int x, int y, std::vector<std::string> files) {
    // The point is in root coordinates, as the drag's positions are reported.
    if (!files.empty()) kxwin::DropFiles(files, Point(x, y));
  };
  {
    auto w = GetCardinals(Root, Atoms[aNetSupportingWmCheck], XCB_ATOM_WINDOW, 1);
    // A non-zero supporting-WM window counts as a window manager; without one StartHandoff
    // declines every move or size. OnProperty keeps this current.
    WmPresent = !w.empty() && w[0] != 0;
  }
  UpdateMonitors();
  return true;
}

// Sends every intern request, including the compositor selection, before reading any reply, so all
// names cost one round trip; a failed reply leaves XCB_ATOM_NONE.
void TX11Host::TImpl::InternAtoms() {
  xcb_intern_atom_cookie_t cookies[kAtomCount];
  for (int i = 0; i < kAtomCount; ++i)
    cookies[i] = xcb_intern_atom(C, 0, std::uint16_t(std::strlen(kAtomNames[i])), kAtomNames[i]);
  // e.g. screen 1 gives _NET_WM_CM_S1.
  std::string cm = "_NET_WM_CM_S" + std::to_string(ScreenNumber);
  xcb_intern_atom_cookie_t cmCookie = xcb_intern_atom(C, 0, std::uint16_t(cm.size()), cm.c_str());
  for (int i = 0; i < kAtomCount; ++i) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(C, cookies[i], nullptr);
    Atoms[i] = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
  }
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(C, cmCookie, nullptr);
  CmSelection = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(r);
}

// Takes the first depth-32 TrueColor visual whose masks put red, green and blue in the low three
// bytes, matching the 32-bit pixels PutImage sends; without one ArgbVisual stays 0 and layered
// windows use shapes.
void TX11Host::TImpl::FindArgbVisual() {
  for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(Screen); d.rem; xcb_depth_next(&d)) {
    if (d.data->depth != 32) continue;
    for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
      if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000u &&
          v.data->green_mask == 0xFF00u && v.data->blue_mask == 0xFFu) {
        ArgbVisual = v.data->visual_id;
        ArgbColormap = xcb_generate_id(C);
        // A window on a visual other than the root's needs a colormap of that visual, so one is
        // made and shared by all ARGB windows.
        xcb_create_colormap(C, XCB_COLORMAP_ALLOC_NONE, ArgbColormap, Root, ArgbVisual);
        return;
      }
  }
}

// The compositing manager owns the selection _NET_WM_CM_S<screen> while it runs; XFixes tells us
// whenever the owner changes, so windows switch between alpha and shapes while running.
void TX11Host::TImpl::TrackCompositor() {
  // Without XFixes the compositor state is read once in Open and never updated.
  if (!HaveXfixes || !CmSelection) return;
  xcb_xfixes_select_selection_input(C, Root, CmSelection,
                                    XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                        XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                        XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
}

void TX11Host::TImpl::ReadCompositor() {
  bool on = false;
  if (CmSelection) {
    xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(C, xcb_get_selection_owner(C, CmSelection), nullptr);
    on = r && r->owner != XCB_WINDOW_NONE;
    std::free(r);
  }
  // On a switch every ARGB window presents again: with a compositor alpha is blended, without one
  // it is cut by threshold.
  if (on == Compositor) return;
  Compositor = on;
  for (auto& x : Wins)
    if (x->Argb) x->ForcePresent = true;
}

std::vector<std::uint32_t> TX11Host::TImpl::GetCardinals(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type,
                                                          std::uint32_t count) {
  std::vector<std::uint32_t> out;
  // count is in 32-bit units; a missing property, a type mismatch or another format yields an
  // empty vector, which callers read as absent.
  xcb_get_property_reply_t* r = xcb_get_property_reply(C, xcb_get_property(C, 0, w, prop, type, 0, count), nullptr);
  if (r && r->format == 32) {
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
    out.assign(v, v + xcb_get_property_value_length(r) / 4);
  }
  std::free(r);
  return out;
}

std::vector<xcb_atom_t> TX11Host::TImpl::GetAtoms(xcb_window_t w, xcb_atom_t prop) {
  // At most 64 atoms are read.
  return GetCardinals(w, prop, XCB_ATOM_ATOM, 64);
}

// Monitors from RandR (several, at negative coordinates too); work areas from _NET_WORKAREA
// (the desktop's reservation, cut per monitor) and the struts of the windows reserving space.
void TX11Host::TImpl::UpdateMonitors() {
  // Cleared before querying; events that dirty it again are only read in a later Wait.
  MonitorsDirty = false;
  std::vector<kxwin::TMonitorDef> mons;
  if (HaveRandr) {
    // Asks for active monitors only; a failed reply leaves the list empty and the fallback below
    // applies.
    xcb_randr_get_monitors_reply_t* r = xcb_randr_get_monitors_reply(C, xcb_randr_get_monitors(C, Root, 1), nullptr);
    if (r) {
      for (xcb_randr_monitor_info_iterator_t it = xcb_randr_get_monitors_monitors_iterator(r); it.rem;
           xcb_randr_monitor_info_next(&it)) {
        kxwin::TMonitorDef m;
        m.Bounds = Bounds(it.data->x, it.data->y, it.data->width, it.data->height);
        m.Primary = it.data->primary;
        // Monitors of zero size are skipped.
        if (!m.Bounds.IsEmpty()) mons.push_back(m);
      }
      std::free(r);
    }
  }
  // No usable RandR data: the whole screen becomes one primary monitor.
  if (mons.empty()) {
    kxwin::TMonitorDef m;
    m.Bounds = Rect(0, 0, Screen->width_in_pixels, Screen->height_in_pixels);
    m.Primary = true;
    mons.push_back(m);
  }
  // work area: the desktop-wide rectangle, then each reserving window's strut on its monitor
  TRect desk = Rect(0, 0, Screen->width_in_pixels, Screen->height_in_pixels);
  {
    auto cur = GetCardinals(Root, Atoms[aNetCurrentDesktop], XCB_ATOM_CARDINAL, 1);
    std::uint32_t d = cur.empty() ? 0 : cur[0];
    // Four values per desktop (x, y, width, height): e.g. current desktop 2 reads 12 values and
    // uses wa[8..11]. Too few values keep the whole screen.
    auto wa = GetCardinals(Root, Atoms[aNetWorkarea], XCB_ATOM_CARDINAL, 4 * (d + 1));
    if (wa.size() >= 4 * (d + 1)) desk = Bounds(int(wa[4 * d]), int(wa[4 * d + 1]), int(wa[4 * d + 2]), int(wa[4 * d + 3]));
  }
  std::vector<TRect> work;
  for (auto& m : mons) {
    TRect w;
    // A monitor entirely outside the desktop work area keeps its full bounds.
    if (!IntersectRect(w, m.Bounds, desk)) w = m.Bounds;
    work.push_back(w);
  }
  // struts cut only the monitor they touch (the desktop-wide rectangle spans every monitor)
  for (std::uint32_t client : GetCardinals(Root, Atoms[aNetClientList], XCB_ATOM_WINDOW, 1024)) {
    // Clients come from _NET_CLIENT_LIST, at most 1024; the 12-value partial strut is preferred
    // over the 4-value one.
    auto s = GetCardinals(client, Atoms[aNetWmStrutPartial], XCB_ATOM_CARDINAL, 12);
    if (s.size() < 12) {
      auto s4 = GetCardinals(client, Atoms[aNetWmStrut], XCB_ATOM_CARDINAL, 4);
      if (s4.size() < 4) continue;
      // The old form reserves its edges along the whole screen: each start-end span becomes 0 to
      // 0xFFFFFF so it meets every monitor on that edge.
      s = {s4[0], s4[1], s4[2], s4[3], 0, 0xFFFFFFu, 0, 0xFFFFFFu, 0, 0xFFFFFFu, 0, 0xFFFFFFu};
    }
    // Struts are measured from the edges of the whole screen, not of each monitor.
    const int sw = Screen->width_in_pixels, sh = Screen->height_in_pixels;
    for (std::size_t i = 0; i < mons.size(); ++i) {
      const TRect& b = mons[i].Bounds;
      TRect& w = work[i];
      auto spans = [](int a0, int a1, int b0, int b1) { return a0 <= b1 && b0 <= a1; };
      // Left strut s[0] cuts a monitor only if its y span s[4]..s[5] overlaps the monitor and it
      // reaches past the monitor's left edge: e.g. a 40-pixel panel moves the work area of a
      // monitor at x 0 to start at 40, while a monitor starting at x 1920 is untouched.
      if (s[0] && spans(int(s[4]), int(s[5]), b.Top, b.Bottom - 1) && int(s[0]) > b.Left)
        w.Left = std::max(w.Left, int(s[0]));
      // The right reservation starts at sw - s[1]: e.g. sw 3840 with s[1] 30 limits a monitor
      // ending at 3840 to 3810.
      if (s[1] && spans(int(s[6]), int(s[7]), b.Top, b.Bottom - 1) && sw - int(s[1]) < b.Right)
        w.Right = std::min(w.Right, sw - int(s[1]));
      // Top and bottom work the same way with the x spans s[8]..s[11] and the screen height.
      if (s[2] && spans(int(s[8]), int(s[9]), b.Left, b.Right - 1) && int(s[2]) > b.Top)
        w.Top = std::max(w.Top, int(s[2]));
      if (s[3] && spans(int(s[10]), int(s[11]), b.Left, b.Right - 1) && sh - int(s[3]) < b.Bottom)
        w.Bottom = std::min(w.Bottom, sh - int(s[3]));
    }
  }
  // A monitor cut to nothing keeps TMonitorDef's default work area.
  for (std::size_t i = 0; i < mons.size(); ++i)
    if (!work[i].IsEmpty()) mons[i].WorkArea = work[i];
  auto old = kxwin::GetMonitors();
  // Compared field by field in order, so the window system hears only of real changes.
  bool same = old.size() == mons.size();
  for (std::size_t i = 0; same && i < mons.size(); ++i)
    same = old[i].Bounds == mons[i].Bounds && old[i].WorkArea == mons[i].WorkArea && old[i].Primary == mons[i].Primary;
  if (!same) kxwin::SetMonitors(mons);
}

// ----- windows --------------------------------------------------------------------------------------

TXWin* TX11Host::TImpl::Find(HWND h) {
  for (auto& x : Wins)
    if (x->Hwnd == h && x->Alive) return x.get();
  return nullptr;
}

TXWin* TX11Host::TImpl::FindX(xcb_window_t id) {
  if (!id) return nullptr;
  for (auto& x : Wins)
    if ((x->Id == id || x->Frame == id) && x->Alive) return x.get();
  return nullptr;
}

TRole TX11Host::TImpl::RoleOf(HWND h, const kxwin::TopLevelInfo& info) {
  // Tests run in order and the first match wins; class names decide before styles, so a window
  // with a tooltip class is a tooltip even if its styles would pass a later test.
  const std::string cls = GetClassNameStr(h);
  const DWORD style = DWORD(GetWindowLongPtr(h, GWL_STYLE));
  const DWORD ex = DWORD(GetWindowLongPtr(h, GWL_EXSTYLE));
  const HWND owner = GetWindow(h, GW_OWNER);
  auto has = [&](const char* s) { return cls.find(s) != std::string::npos; };
  if (cls == "#32768") return TRole::Menu;
  if (cls == "tooltips_class32" || has("Hint")) return TRole::Tooltip;
  if (cls == "ComboLBox" || has("DropDown") || has("PopupList")) return TRole::DropDown;
  if (has("Drag")) return TRole::Dnd;
  const bool captionless = (style & WS_CAPTION) != WS_CAPTION;
  // An owned, non-activating, layered, captionless window is a decoration, checked before the
  // notification and drop-down tests.
  if (owner && (ex & WS_EX_NOACTIVATE) && (ex & WS_EX_LAYERED) && captionless) return TRole::Decoration;
  if ((ex & WS_EX_TOOLWINDOW) && (ex & WS_EX_NOACTIVATE) && (ex & WS_EX_TOPMOST)) return TRole::Notification;
  if ((ex & WS_EX_TOOLWINDOW) && (style & WS_POPUP) && captionless) return TRole::DropDown;
  (void)info;
  // Remaining owned windows are dialogs and unowned ones normal; info is not consulted.
  return owner ? TRole::Dialog : TRole::Normal;
}

void TX11Host::TImpl::SetAtomProp(xcb_window_t w, TAtom prop, const std::vector<xcb_atom_t>& atoms) {
  // Replaces the whole property; an empty list writes an empty property rather than deleting it.
  xcb_change_property(C, XCB_PROP_MODE_REPLACE, w, Atoms[prop], XCB_ATOM_ATOM, 32, std::uint32_t(atoms.size()),
                      atoms.data());
}

void TX11Host::TImpl::SetCardinals(xcb_window_t w, xcb_atom_t prop, const std::vector<std::uint32_t>& v) {
  xcb_change_property(C, XCB_PROP_MODE_REPLACE, w, prop, XCB_ATOM_CARDINAL, 32, std::uint32_t(v.size()), v.data());
}

void TX11Host::TImpl::SendRootMessage(xcb_window_t w, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1,
                                      std::uint32_t d2, std::uint32_t d3, std::uint32_t d4) {
  xcb_client_message_event_t m{};
  m.response_type = XCB_CLIENT_MESSAGE;
  m.format = 32;
  m.window = w;
  m.type = type;
  m.data.data32[0] = d0;
  m.data.data32[1] = d1;
  m.data.data32[2] = d2;
  m.data.data32[3] = d3;
  m.data.data32[4] = d4;
  // Sent to the root with substructure redirect and notify, where the window manager listens; w
  // names the window the request concerns.
  xcb_send_event(C, 0, Root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&m));
}

TXWin* TX11Host::TImpl::Create(const kxwin::TopLevelInfo& info) {
  auto x = std::make_unique<TXWin>();
  x->Hwnd = info.Handle;
  x->Role = RoleOf(info.Handle, info);
  // Layered windows get per-pixel alpha only when a 32-bit visual exists; otherwise Present makes
  // transparency with shapes.
  x->Argb = info.Layered && ArgbVisual != 0;
  x->Id = xcb_generate_id(C);
  const TRect r = info.Rect;
  // X refuses zero sizes, so an empty rect still yields a 1x1 window.
  const int w = std::max(1, r.Width()), h = std::max(1, r.Height());
  const std::uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                               XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_FOCUS_CHANGE |
                               XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                               XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                               XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
  // 1 keeps the window manager away: these windows are placed only by us.
  const std::uint32_t overrideRedirect = Managed(x->Role) ? 0 : 1;
  if (x->Argb) {
    // Values follow the mask bit order: back pixmap, border pixel, override-redirect, event mask,
    // colormap. A 32-bit window needs its own border pixel and colormap because they cannot be
    // copied from the root's visual.
    const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, overrideRedirect, events, ArgbColormap};
    xcb_create_window(C, 32, x->Id, Root, std::int16_t(r.Left), std::int16_t(r.Top), std::uint16_t(w),
                      std::uint16_t(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, ArgbVisual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK |
                          XCB_CW_COLORMAP,
                      values);
  } else {
    // No background: X leaves exposed areas as they are until Present repaints them.
    const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, overrideRedirect, events};
    xcb_create_window(C, XCB_COPY_FROM_PARENT, x->Id, Root, std::int16_t(r.Left), std::int16_t(r.Top),
                      std::uint16_t(w), std::uint16_t(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, Screen->root_visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                      values);
  }
  x->Gc = xcb_generate_id(C);
  xcb_create_gc(C, x->Gc, x->Id, 0, nullptr);
  // Starts as the creation geometry, so the first SyncWindow sends no configure for it.
  x->Known = Bounds(r.Left, r.Top, w, h);
  SetProperties(*x, info);
  // Only managed windows take drops; Destroy unregisters them again.
  if (Dnd && Managed(x->Role)) Dnd->AddWindow(x->Id);
  Wins.push_back(std::move(x));
  return Wins.back().get();
}

void TX11Host::TImpl::SetProperties(TXWin& x, const kxwin::TopLevelInfo& info) {
  // WM_CLASS: instance and class, each NUL-terminated
  std::string wmClass = Options.AppName + '\0' + Options.AppClass + '\0';
  xcb_change_property(C, XCB_PROP_MODE_REPLACE, x.Id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      std::uint32_t(wmClass.size()), wmClass.data());
  const std::string cls = GetClassNameStr(x.Hwnd);
  xcb_change_property(C, XCB_PROP_MODE_REPLACE, x.Id, Atoms[aKxWindowClass], Atoms[aUtf8String], 8,
                      std::uint32_t(cls.size()), cls.data());
  // The process id as one 32-bit cardinal.
  SetCardinals(x.Id, Atoms[aNetWmPid], {std::uint32_t(getpid())});
  static const TAtom typeOf[] = {aTypeNormal, aTypeDialog, aTypePopupMenu, aTypeDropdownMenu,
                                 aTypeTooltip, aTypeNotification, aTypeDnd, aTypeUtility};
  // typeOf is indexed by TRole and must follow its order; Decoration, the last role, becomes a
  // utility window.
  SetAtomProp(x.Id, aNetWmWindowType, {Atoms[typeOf[int(x.Role)]]});
  // no decoration: the window draws its own frame (flags: decorations given; decorations: none)
  const std::uint32_t motif[5] = {2, 0, 0, 0, 0};
  xcb_change_property(C, XCB_PROP_MODE_REPLACE, x.Id, Atoms[aMotifWmHints], Atoms[aMotifWmHints], 32, 5, motif);
  // Everything below concerns only windows the window manager handles.
  if (!Managed(x.Role)) return;
  // Close requests become WM_CLOSE and pings are echoed in OnClientMessage.
  std::vector<xcb_atom_t> protocols = {Atoms[aWmDeleteWindow], Atoms[aNetWmPing]};
  if (HaveSync) {
    x.Counter = xcb_generate_id(C);
    // The counter starts at 0 and is advertised through the property; the sync-request protocol is
    // offered only with it.
    xcb_sync_create_counter(C, x.Counter, xcb_sync_int64_t{0, 0});
    SetCardinals(x.Id, Atoms[aNetWmSyncRequestCounter], {x.Counter});
    protocols.push_back(Atoms[aNetWmSyncRequest]);
  }
  SetAtomProp(x.Id, aWmProtocols, protocols);
  xcb_icccm_wm_hints_t hints{};
  // Windows with WS_EX_NOACTIVATE ask the window manager not to give them keyboard focus.
  xcb_icccm_wm_hints_set_input(&hints, !(GetWindowLongPtr(x.Hwnd, GWL_EXSTYLE) & WS_EX_NOACTIVATE));
  xcb_icccm_wm_hints_set_normal(&hints);
  xcb_icccm_set_wm_hints(C, x.Id, &hints);
  xcb_size_hints_t size{};
  // Flagged user-specified (the 1), so the window manager keeps the position and size the window
  // system chose.
  xcb_icccm_size_hints_set_position(&size, 1, info.Rect.Left, info.Rect.Top);
  xcb_icccm_size_hints_set_size(&size, 1, info.Rect.Width(), info.Rect.Height());
  MINMAXINFO mmi{};
  mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  // The window may tighten the system tracking limits; only the minimum becomes a hint, at least
  // 1x1.
  SendMessage(x.Hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  xcb_icccm_size_hints_set_min_size(&size, std::max(1, int(mmi.ptMinTrackSize.X)), std::max(1, int(mmi.ptMinTrackSize.Y)));
  // Static gravity: positions refer to the client window itself, not to a frame around it.
  xcb_icccm_size_hints_set_win_gravity(&size, XCB_GRAVITY_STATIC);
  xcb_icccm_set_wm_normal_hints(C, x.Id, &size);
  // the frame is all ours: no invisible margins inside the window
  SetCardinals(x.Id, Atoms[aGtkFrameExtents], {0, 0, 0, 0});
  std::vector<xcb_atom_t> state;
  if (info.Topmost) state.push_back(Atoms[aStateAbove]);
  if (GetWindowLongPtr(x.Hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) state.push_back(Atoms[aStateSkipTaskbar]);
  // A window created maximised is announced with both states and MaxPushed set, so SyncWindow
  // sends no further request.
  if (IsZoomed(x.Hwnd)) {
    state.push_back(Atoms[aStateMaxVert]);
    state.push_back(Atoms[aStateMaxHorz]);
    x.MaxPushed = true;
  }
  SetAtomProp(x.Id, aNetWmState, state);
  UpdateTitleAndIcon(x);
}

void TX11Host::TImpl::UpdateTitleAndIcon(TXWin& x) {
  std::string title = GetWindowTextStr(x.Hwnd);
  // Written when it changed; an empty title is rewritten on every call.
  if (title != x.Title || x.Title.empty()) {
    x.Title = title;
    xcb_change_property(C, XCB_PROP_MODE_REPLACE, x.Id, Atoms[aNetWmName], Atoms[aUtf8String], 8,
                        std::uint32_t(title.size()), title.data());
    // The legacy WM_NAME gets the same bytes.
    xcb_change_property(C, XCB_PROP_MODE_REPLACE, x.Id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        std::uint32_t(title.size()), title.data());
  }
  HICON icon = reinterpret_cast<HICON>(SendMessage(x.Hwnd, WM_GETICON, kIconBig, 0));
  // Falls back to the class icon when the window returns none.
  if (!icon) icon = reinterpret_cast<HICON>(GetClassLongPtr(x.Hwnd, GCLP_HICON));
  // Compared by handle only: a new image under the same handle is not sent again.
  if (icon == x.Icon) return;
  x.Icon = icon;
  const TBitmap32* img = icon ? IconImage(icon) : nullptr;
  // No icon, or an empty image, removes the property.
  if (!img || img->Empty()) {
    xcb_delete_property(C, x.Id, Atoms[aNetWmIcon]);
    return;
  }
  // width, height, then $AARRGGBB pixels (straight alpha), row by row
  std::vector<std::uint32_t> data;
  // e.g. a 32x32 icon sends 2 + 1024 cardinals.
  data.reserve(2 + std::size_t(img->Width()) * img->Height());
  data.push_back(std::uint32_t(img->Width()));
  data.push_back(std::uint32_t(img->Height()));
  for (int y = 0; y < img->Height(); ++y) {
    const TColor32* row = img->ScanLine(y);
    data.insert(data.end(), row, row + img->Width());
  }
  SetCardinals(x.Id, Atoms[aNetWmIcon], data);
}

void TX11Host::TImpl::Destroy(TXWin& x) {
  // Grabbed must not keep the id of a destroyed window, or UpdateGrab would believe the grab still
  // held.
  if (Grabbed == x.Id) {
    xcb_ungrab_pointer(C, XCB_CURRENT_TIME);
    Grabbed = 0;
  }
  if (Dnd && Managed(x.Role)) Dnd->RemoveWindow(x.Id);
#ifdef KX_X11_IME
  if (Ime) Ime->RemoveWindow(x.Id);
  if (ImeFocus == x.Id) ImeFocus = 0;
#endif
  // Frees the sync counter made in SetProperties.
  if (x.Counter) xcb_sync_destroy_counter(C, x.Counter);
  xcb_free_gc(C, x.Gc);
  xcb_destroy_window(C, x.Id);
  // Pointer and cursor windows are cleared so UpdateCursor never targets the destroyed window.
  if (PointerIn == x.Id) PointerIn = 0;
  if (CursorOn == x.Id) CursorOn = 0;
  // Sync then erases the entry; the destructor clears the whole list.
  x.Alive = false;
}

// Pushes the window system's state to X: windows created, shown, hidden, iconified, maximised,
// moved, sized, titled and drawn; the grab, the cursor and the active window follow.
void TX11Host::TImpl::Sync() {
  // Monitors first, so windows placed in this sync see current work areas.
  if (MonitorsDirty) UpdateMonitors();
  std::vector<kxwin::TopLevelInfo> tops = kxwin::EnumTopLevel();
  // Mark and sweep: every entry starts dead, listed windows are revived and the rest destroyed.
  for (auto& x : Wins) x->Alive = false;
  // bottom to top: owners usually come before what they own
  for (const kxwin::TopLevelInfo& info : tops) {
    TXWin* x = nullptr;
    // Searched by handle without Find's Alive test, since everything is marked dead at this point.
    for (auto& w : Wins)
      if (w->Hwnd == info.Handle && w->Id) {
        x = w.get();
        break;
      }
    if (!x) {
      // Hidden or empty windows get no X window; the first sync that sees one shown creates it.
      if (!info.Visible || info.Rect.IsEmpty()) continue;  // made when first shown
      x = Create(info);
    }
    x->Alive = true;
  }
  for (auto& x : Wins)
    if (!x->Alive && x->Id) {
      // Alive is set again only for Destroy, which clears it; the erase below then removes the
      // entry.
      x->Alive = true;
      Destroy(*x);
    }
  Wins.erase(std::remove_if(Wins.begin(), Wins.end(), [](const std::unique_ptr<TXWin>& x) { return !x->Alive; }),
             Wins.end());
  // A second pass once every X window exists, so owners, ancestors and decorations are all found.
  for (const kxwin::TopLevelInfo& info : tops)
    if (TXWin* x = Find(info.Handle)) SyncWindow(*x, info);
  // Decorations are restacked after this pass has queued its maps and configures.
  if (RestackDecorations) Restack();
  // activation made inside the window system (a form shown or clicked) goes to the desktop
  HWND active = GetActiveWindow();
  // Only a change counts, so an activation request is not re-sent every sync.
  if (active != LastActive) {
    LastActive = active;
    // Only mapped managed windows are activated through the window manager; for others just
    // LastActive changes.
    if (TXWin* x = Find(active); x && Managed(x->Role) && x->Mapped)
      SendRootMessage(x->Id, Atoms[aNetActiveWindow], 1, LastTime, 0, 0, 0);
  }
  // Grab, cursor, clipboard and IME caret look up the X windows just synced, so they come after.
  UpdateGrab();
  UpdateCursor();
  SyncClipboard();
#ifdef KX_X11_IME
  SyncImeCaret();
#endif
  // One flush sends every request this sync queued.
  xcb_flush(C);
}

#ifdef KX_X11_IME
// The candidate window follows the caret (in the coordinates of the caret's top-level window).
void TX11Host::TImpl::SyncImeCaret() {
  // Nothing to do without an input method or a focused window of ours.
  if (!Ime || !ImeFocus) return;
  HWND owner = nullptr;
  TRect r;
  if (!kxwin::CompositionCaretRect(&owner, &r)) return;
  // The caret may sit in a child window; its top-level must be the window holding IME focus.
  TXWin* x = Find(GetAncestor(owner, GA_ROOT));
  if (!x || x->Id != ImeFocus) return;
  // Relative to the top-level's known position and at least 1x1: e.g. a caret at screen 110,220 in
  // a window at 100,200 becomes 10,20.
  const xcb_rectangle_t c{std::int16_t(r.Left - x->Known.Left), std::int16_t(r.Top - x->Known.Top),
                          std::uint16_t(std::max(1, r.Width())), std::uint16_t(std::max(1, r.Height()))};
  // An unchanged rect is not sent again.
  if (c.x == ImeCaret.x && c.y == ImeCaret.y && c.width == ImeCaret.width && c.height == ImeCaret.height) return;
  ImeCaret = c;
  Ime->SetCaretRect(x->Id, c);
}
#endif

// The clipboard both ways: text copied inside the window system is offered to the desktop; text
// another client copied comes in when it takes the clipboard.
void TX11Host::TImpl::SyncClipboard() {
  if (!Clipboard) return;
  if (ClipboardChanged) {
    ClipboardChanged = false;
    // While we own the clipboard its text is already ours, so nothing is read.
    if (!Clipboard->Owns()) {
      // Waits at most 300 ms for the owner; events read meanwhile move to Deferred and the next
      // Wait dispatches them first, in their order.
      std::optional<std::string> text = Clipboard->GetText(300);
      for (auto& e : Clipboard->TakeDeferredEvents()) Deferred.push_back(std::move(e));
      // Empty or failed reads keep our text, and text equal to ClipboardSeen is not set again, so
      // our own copy coming back does not bounce.
      if (text && !text->empty() && *text != ClipboardSeen) {
        ClipboardSeen = *text;
        ::SetClipboardText(*text);
      }
    }
  }
  // Checked every sync: text copied in the window system that differs from the last exchange is
  // offered to X.
  std::string mine = ::GetClipboardText();
  if (mine != ClipboardSeen && !mine.empty()) {
    ClipboardSeen = mine;
    // ClipboardSeen is set either way, so the same text is offered only once.
    Clipboard->SetText(mine);
    // SetText may have waited on the server; events it collected join Deferred too.
    for (auto& e : Clipboard->TakeDeferredEvents()) Deferred.push_back(std::move(e));
  }
}

void TX11Host::TImpl::SyncWindow(TXWin& x, const kxwin::TopLevelInfo& info) {
  // Iconic windows keep their X geometry; only visible, non-empty windows are moved, mapped or
  // drawn.
  const bool iconic = IsIconic(x.Hwnd) != FALSE;
  const bool show = info.Visible && !info.Rect.IsEmpty();
  // WM_TRANSIENT_FOR is written once; while the owner's top-level has no X window it stays
  // pending.
  if (!x.TransientSet) {
    HWND owner = GetWindow(x.Hwnd, GW_OWNER);
    if (!owner) {
      x.TransientSet = true;
    } else if (TXWin* o = Find(GetAncestor(owner, GA_ROOT))) {
      xcb_change_property(C, XCB_PROP_MODE_REPLACE, x.Id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &o->Id);
      x.TransientSet = true;
    }
  }
  if (Managed(x.Role)) {
    // Title and icon are compared inside, so calling this each sync sends nothing when they are
    // unchanged.
    UpdateTitleAndIcon(x);
    const bool zoomed = IsZoomed(x.Hwnd) != FALSE;
    // An unmapped window keeps MaxPushed as it is; the request goes out on the first sync after
    // mapping.
    if (zoomed != x.MaxPushed && x.Mapped) {
      x.MaxPushed = zoomed;
      // Action 1 adds and 0 removes both maximised states; the final 1 marks an application
      // request.
      SendRootMessage(x.Id, Atoms[aNetWmState], zoomed ? 1 : 0, Atoms[aStateMaxVert], Atoms[aStateMaxHorz], 1, 0);
    }
  }
  // geometry (an iconic window keeps its place on the desktop)
  if (show && !iconic && !(info.Rect == x.Known)) {
    const TRect r = info.Rect;
    // Sizes below 1 become 1. Known and Asked record the request so OnConfigure can tell its echo
    // from a change made by the window manager.
    const std::uint32_t v[] = {std::uint32_t(r.Left), std::uint32_t(r.Top), std::uint32_t(std::max(1, r.Width())),
                               std::uint32_t(std::max(1, r.Height()))};
    xcb_configure_window(C, x.Id,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         v);
    x.Known = r;
    x.Asked = r;
    x.AskedAt = MonoMs();
    // The new size needs new pixels.
    x.ForcePresent = true;
  }
  // constant alpha goes to the compositor as the window's opacity
  const std::uint32_t opacity = info.Layered && !info.PerPixelAlpha
                                    ? std::uint32_t(std::uint64_t(info.ConstantAlpha) * 0xFFFFFFFFu / 255)
                                    : 0xFFFFFFFFu;
  // Opacity is ConstantAlpha scaled to 32 bits, the product taken in 64 bits: e.g. 128 gives 128 x
  // 0xFFFFFFFF / 255 = 0x80808080. Per-pixel alpha windows carry it in their pixels instead, and
  // opaque windows have no property.
  if (opacity != x.Opacity) {
    x.Opacity = opacity;
    if (opacity == 0xFFFFFFFFu)
      xcb_delete_property(C, x.Id, Atoms[aNetWmWindowOpacity]);
    else
      SetCardinals(x.Id, Atoms[aNetWmWindowOpacity], {opacity});
  }
  // The shadow's input shape is rebuilt each sync, since its owner may have moved.
  if (x.Role == TRole::Decoration) UpdateDecorationInput(x, info);
  // drawn while mapped (an unmapped window keeps no pixels; the map brings an expose)
  if (show && x.Mapped && !x.IconicPushed) {
    kxwin::CaretInfo caret = kxwin::CurrentCaret();
    // The caret is drawn into the window holding it, so a caret arriving or leaving forces a
    // present.
    const bool caretHere = caret.Visible && caret.Owner && GetAncestor(caret.Owner, GA_ROOT) == x.Hwnd;
    // Presents only on force, a new window version or a caret change.
    if (x.ForcePresent || x.Shown != info.Version || caretHere != x.CaretDrawn) Present(x, info);
  }
  if (show && iconic) {
    if (Managed(x.Role) && !x.IconicPushed) {
      // A first show as iconic maps with the iconic initial-state hint, which the window manager
      // follows.
      if (!x.Mapped) {
        xcb_icccm_wm_hints_t hints{};
        xcb_icccm_wm_hints_set_iconic(&hints);
        xcb_icccm_set_wm_hints(C, x.Id, &hints);
        xcb_map_window(C, x.Id);
        x.Mapped = true;
      } else {
        // Already mapped: iconified through WM_CHANGE_STATE to the root.
        SendRootMessage(x.Id, Atoms[aWmChangeState], XCB_ICCCM_WM_STATE_ICONIC, 0, 0, 0, 0);
      }
      x.IconicPushed = true;
    } else if (!Managed(x.Role) && x.Mapped) {
      // Unmanaged windows cannot be iconified by the window manager, so they are just hidden.
      xcb_unmap_window(C, x.Id);
      x.Mapped = false;
    }
  } else if (show) {
    if (!x.Mapped || x.IconicPushed) {
      // Menus, tooltips and drop-downs are raised before mapping so they open above everything.
      if (x.Role == TRole::Menu || x.Role == TRole::Tooltip || x.Role == TRole::DropDown) {
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(C, x.Id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
      }
      xcb_map_window(C, x.Id);
      x.ForcePresent = true;
      // Restoring from iconic asks the window manager to activate the window too.
      if (x.IconicPushed && Managed(x.Role)) SendRootMessage(x.Id, Atoms[aNetActiveWindow], 1, LastTime, 0, 0, 0);
      x.Mapped = true;
      x.IconicPushed = false;
      // A shadow just shown goes below its owner at the end of this sync.
      if (x.Role == TRole::Decoration) RestackDecorations = true;
    }
  } else if (x.Mapped) {
    xcb_unmap_window(C, x.Id);
    if (Managed(x.Role)) {
      // withdrawing a managed window: the synthetic unmap tells the window manager (ICCCM 4.1.4)
      xcb_unmap_notify_event_t u{};
      // Sent to the root with substructure masks, where the window manager listens for it.
      u.response_type = XCB_UNMAP_NOTIFY;
      u.event = Root;
      u.window = x.Id;
      xcb_send_event(C, 0, Root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                     reinterpret_cast<const char*>(&u));
    }
    x.Mapped = false;
    x.IconicPushed = false;
  }
  // A configure armed a sync request but no present ran this time; it is answered now so the
  // window manager is not left waiting.
  if (x.SyncArmed) AnswerSync(x);
  // A report taken for stale is looked up again once its echo time has passed.
  if (x.RecheckAt && MonoMs() >= x.RecheckAt) Recheck(x);
}

void TX11Host::TImpl::AnswerSync(TXWin& x) {
  x.SyncArmed = false;
  if (!x.Counter) return;
  // Splits the 64-bit value into Sync's hi/lo pair: e.g. 0x100000005 gives hi 1, lo 5.
  xcb_sync_int64_t v{std::int32_t(x.SyncValue >> 32), std::uint32_t(x.SyncValue & 0xFFFFFFFFu)};
  xcb_sync_set_counter(C, x.Counter, v);
}

namespace {

// Rectangles covering the set pixels of a mask (rows merged while their runs repeat).
std::vector<xcb_rectangle_t> MaskRects(const std::vector<std::uint8_t>& mask, int w, int h) {
  // Runs of set pixels per row become 1-pixel-high rectangles; a row with exactly the previous
  // row's runs grows those rectangles by one instead, so a solid 10x10 square gives one rectangle
  // of height 10.
  std::vector<xcb_rectangle_t> out;
  std::vector<std::pair<int, int>> prev, cur;
  std::vector<std::size_t> open;  // indices into out for prev's runs
  for (int y = 0; y <= h; ++y) {
    cur.clear();
    if (y < h) {
      const std::uint8_t* row = mask.data() + std::size_t(y) * w;
      for (int x = 0; x < w;) {
        if (!row[x]) {
          ++x;
          continue;
        }
        int s = x;
        while (x < w && row[x]) ++x;
        cur.emplace_back(s, x);
      }
    }
    // The y < h test keeps the extra pass after the last row from growing rectangles.
    if (cur == prev && y < h) {
      for (std::size_t i : open) out[i].height++;
      continue;
    }
    open.clear();
    for (auto [a, b] : cur) {
      open.push_back(out.size());
      // Rectangles started on one row share y and grow together, which gives the YX-banded order
      // SetShape declares.
      out.push_back(xcb_rectangle_t{std::int16_t(a), std::int16_t(y), std::uint16_t(b - a), 1});
    }
    prev = cur;
  }
  return out;
}

}  // namespace

// Sends a bounding or input shape only when it differs from the last one of that kind; none
// removes the shape so the whole window counts. Without the Shape extension nothing happens.
void TX11Host::TImpl::SetShape(TXWin& x, std::uint8_t kind, std::vector<xcb_rectangle_t> rects, bool none) {
  if (!HaveShape) return;
  auto eq = [](const std::vector<xcb_rectangle_t>& a, const std::vector<xcb_rectangle_t>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const xcb_rectangle_t& p, const xcb_rectangle_t& q) {
             return p.x == q.x && p.y == q.y && p.width == q.width && p.height == q.height;
           });
  };
  // Input and bounding shapes keep separate remembered state.
  bool& set = kind == XCB_SHAPE_SK_INPUT ? x.InputSet : x.ShapeSet;
  std::vector<xcb_rectangle_t>& last = kind == XCB_SHAPE_SK_INPUT ? x.Input : x.Bounding;
  if (none) {
    if (!set) return;
    // A None mask resets that kind of shape to the full window.
    xcb_shape_mask(C, XCB_SHAPE_SO_SET, kind, x.Id, 0, 0, XCB_PIXMAP_NONE);
    set = false;
    last.clear();
    return;
  }
  // Identical rectangles in the same order are not sent again.
  if (set && eq(last, rects)) return;
  xcb_shape_rectangles(C, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_YX_BANDED, x.Id, 0, 0,
                       std::uint32_t(rects.size()), rects.data());
  set = true;
  last = std::move(rects);
}

// The shadow around a form takes input only in a band along the form's edges (where it sizes the
// form), and none at all when it does not size; the rest lets clicks through.
void TX11Host::TImpl::UpdateDecorationInput(TXWin& x, const kxwin::TopLevelInfo& info) {
  // Needs the owner's screen rect; without one the input shape stays as it was.
  HWND owner = GetWindow(x.Hwnd, GW_OWNER);
  TRect o;
  if (!owner || !GetWindowRect(owner, &o)) return;
  const TRect r = info.Rect;
  std::vector<xcb_rectangle_t> rects;
  TRect inner = o;
  // inner is the owner's rect in this shadow's coordinates; outer is inner grown by kResizeBand on
  // each side.
  OffsetRect(inner, -r.Left, -r.Top);
  TRect outer = inner;
  InflateRect(outer, kResizeBand, kResizeBand);
  TRect win = Rect(0, 0, r.Width(), r.Height());
  TRect clip;
  // The shadow surrounds its owner only when the owner lies strictly inside it: e.g. an owner at
  // 100,100 in a 300x300 shadow at 90,90 gives inner starting at 10,10.
  bool surrounds = IntersectRect(clip, outer, win) && inner.Left > 0 && inner.Top > 0 && inner.Right < r.Width() &&
                   inner.Bottom < r.Height();
  if (surrounds) {
    // does a press in the band size the form? (the shadow says so through its hit test)
    POINT probe{o.Left - 1, o.Top + o.Height() / 2};
    // Probes one pixel left of the owner's vertical middle; any hit code but transparent or
    // nowhere means the band sizes the form.
    const LRESULT hit = SendMessage(x.Hwnd, WM_NCHITTEST, 0, MAKELPARAM(probe.X, probe.Y));
    if (hit != HTTRANSPARENT && hit != HTNOWHERE) {
      auto add = [&](int l, int t, int rr, int b) {
        TRect q = Rect(l, t, rr, b), c;
        if (IntersectRect(c, q, win))
          rects.push_back(xcb_rectangle_t{std::int16_t(c.Left), std::int16_t(c.Top), std::uint16_t(c.Width()),
                                          std::uint16_t(c.Height())});
      };
      // Four strips form the band: top, left, right, bottom, each clipped to the window.
      add(outer.Left, outer.Top, outer.Right, inner.Top);
      add(outer.Left, inner.Top, inner.Left, inner.Bottom);
      add(inner.Right, inner.Top, outer.Right, inner.Bottom);
      add(outer.Left, inner.Bottom, outer.Right, outer.Bottom);
    }
  }
  if (!surrounds && !x.InputSet) return;  // adjoining decorations (border sides) take input as drawn
  // An empty input shape still needs one rectangle; a 0x0 one makes the whole shadow
  // click-through.
  if (rects.empty()) rects.push_back(xcb_rectangle_t{0, 0, 0, 0});
  SetShape(x, XCB_SHAPE_SK_INPUT, std::move(rects), false);
}

void TX11Host::TImpl::Present(TXWin& x, const kxwin::TopLevelInfo& info) {
  x.ForcePresent = false;
  // SyncWindow compares this against info.Version to skip unchanged windows.
  x.Shown = info.Version;
  TBitmap32 img;
  kxwin::ComposeWindow(x.Hwnd, img);  // straight alpha, window size
  const int w = img.Width(), h = img.Height();
  if (w <= 0 || h <= 0) return;
  kxwin::CaretInfo caret = kxwin::CurrentCaret();
  // Remembered so SyncWindow can tell when the caret comes or goes.
  x.CaretDrawn = caret.Visible && caret.Owner && GetAncestor(caret.Owner, GA_ROOT) == x.Hwnd;
  if (x.CaretDrawn) {
    TRect c = caret.ScreenRect, v;
    OffsetRect(c, -info.Rect.Left, -info.Rect.Top);
    if (IntersectRect(v, c, Rect(0, 0, w, h)))
      for (int y = v.Top; y < v.Bottom; ++y) {
        TColor32* row = img.ScanLine(y);
        // The caret inverts the colour bits and leaves alpha.
        for (int i = v.Left; i < v.Right; ++i) row[i] ^= 0x00FFFFFFu;
      }
  }
  // Key colour in the low 24 bits with alpha cleared, to compare with p & 0xFFFFFF.
  const TColor32 key = Color32(GetRValue(info.ColorKey), GetGValue(info.ColorKey), GetBValue(info.ColorKey), 0) & 0xFFFFFFu;
  const bool keyed = info.Layered && info.ColorKeyed;
  // what is cut away: outside the region, keyed pixels, and (for layered windows without a
  // compositor) pixels under the alpha threshold
  const bool cutByAlpha = x.Argb && !Compositor;
  // A non-zero mask byte keeps its pixel; with a region everything starts cut and the region's
  // rectangles open it, otherwise everything starts kept.
  std::vector<std::uint8_t> mask;
  const bool needMask = keyed || cutByAlpha || info.HasRegion;
  if (needMask) {
    mask.assign(std::size_t(w) * h, info.HasRegion ? 0 : 1);
    if (info.HasRegion)
      for (const TRect& q : info.Region) {
        TRect c;
        if (!IntersectRect(c, q, Rect(0, 0, w, h))) continue;
        for (int y = c.Top; y < c.Bottom; ++y) std::memset(mask.data() + std::size_t(y) * w + c.Left, 1, std::size_t(c.Width()));
      }
  }
  for (int y = 0; y < h; ++y) {
    TColor32* row = img.ScanLine(y);
    std::uint8_t* m = needMask ? mask.data() + std::size_t(y) * w : nullptr;
    for (int i = 0; i < w; ++i) {
      TColor32 p = row[i];
      // Without per-pixel alpha every pixel starts opaque; the key colour and the mask can still
      // make it 0.
      int a = info.PerPixelAlpha ? int(p >> 24) : 255;
      if (keyed && (p & 0xFFFFFFu) == key) a = 0;
      if (m && !m[i]) a = 0;
      // Non-ARGB windows only cut: transparent pixels leave the mask and colours go as they are.
      if (!x.Argb) {
        if (m && a == 0) m[i] = 0;
        continue;
      }
      if (cutByAlpha) {
        // Without a compositor alpha below 128 is cut away and the rest is drawn fully opaque.
        if (a < kShapeAlphaThreshold) m[i] = 0;
        row[i] = p | 0xFF000000u;
        continue;
      }
      // per-pixel alpha to the compositor: premultiplied, with the constant alpha applied
      if (info.PerPixelAlpha) a = a * info.ConstantAlpha / 255;
      // For per-pixel windows ConstantAlpha was folded in above: e.g. pixel alpha 200 with
      // constant 128 gives 100. Colours are then premultiplied: red 200 at alpha 128 becomes 200 x
      // 128 / 255 = 100.
      if (a >= 255) {
        row[i] = p | 0xFF000000u;
      } else if (a <= 0) {
        row[i] = 0;
      } else {
        const std::uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
        row[i] = (std::uint32_t(a) << 24) | (r << 16) | (g << 8) | b;
      }
    }
  }
  // A compositor blends ARGB alpha itself, so there a shape is needed only for a region; every
  // other masked case sets a bounding shape, and without a mask any shape is removed.
  if (needMask && !(x.Argb && Compositor && !info.HasRegion)) {
    // A mask keeping every pixel means no shape at all.
    bool full = std::all_of(mask.begin(), mask.end(), [](std::uint8_t v) { return v != 0; });
    SetShape(x, XCB_SHAPE_SK_BOUNDING, full ? std::vector<xcb_rectangle_t>{} : MaskRects(mask, w, h), full);
  } else {
    SetShape(x, XCB_SHAPE_SK_BOUNDING, {}, true);
  }
  PutImage(x, img);
  // A pending sync request is answered once this frame's pixels are queued.
  if (x.SyncArmed) AnswerSync(x);
}

void TX11Host::TImpl::PutImage(TXWin& x, const TBitmap32& img) {
  const int w = img.Width(), h = img.Height();
  const std::uint32_t stride = std::uint32_t(w) * 4;
  // Rows per request fit MaxRequestBytes less 64 bytes of header: e.g. 262140 bytes and a
  // 1000-pixel row of 4000 bytes give 65 rows. At least one row always goes.
  const int rows = std::max<int>(1, int((MaxRequestBytes - 64) / stride));
  // ARGB windows take depth 32, others the root's depth.
  const std::uint8_t depth = x.Argb ? 32 : Screen->root_depth;
  for (int y = 0; y < h; y += rows) {
    const int n = std::min(rows, h - y);
    xcb_put_image(C, XCB_IMAGE_FORMAT_Z_PIXMAP, x.Id, x.Gc, std::uint16_t(w), std::uint16_t(n), 0, std::int16_t(y), 0,
                  depth, stride * std::uint32_t(n), reinterpret_cast<const std::uint8_t*>(img.ScanLine(y)));
  }
}

// Decorations (the shadow) stay just below the window they decorate, whatever the window manager
// raises.
void TX11Host::TImpl::Restack() {
  RestackDecorations = false;
  for (auto& x : Wins) {
    if (x->Role != TRole::Decoration || !x->Mapped) continue;
    // The shadow's owner is found through its top-level, whose X window must be mapped.
    TXWin* o = Find(GetAncestor(GetWindow(x->Hwnd, GW_OWNER), GA_ROOT));
    if (!o || !o->Mapped) continue;
    // Stacked directly below the owner's frame when reparented, since the sibling must share our
    // parent, the root.
    const std::uint32_t v[] = {o->Frame ? o->Frame : o->Id, XCB_STACK_MODE_BELOW};
    xcb_configure_window(C, x->Id, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, v);
  }
}

// Capture (and an open menu) grabs the pointer, so presses outside our windows come to us: the
// window system ends its menus and drags on them. A grab refused because the pointer is grabbed
// elsewhere for a moment is tried again.
void TX11Host::TImpl::UpdateGrab() {
  xcb_window_t want = 0;
  // During a hand-off no grab is wanted unless we drag the window ourselves.
  if (!Handoff.Active) {
    // Capture comes first; otherwise the most recently created mapped menu holds the grab.
    if (HWND cap = GetCapture())
      if (TXWin* x = Find(GetAncestor(cap, GA_ROOT)); x && x->Mapped) want = x->Id;
    if (!want)
      for (auto it = Wins.rbegin(); it != Wins.rend(); ++it)
        if ((*it)->Role == TRole::Menu && (*it)->Mapped) {
          want = (*it)->Id;
          break;
        }
  } else if (Handoff.SelfDrag) {
    if (TXWin* x = Find(Handoff.Hwnd)) want = x->Id;
  }
  // Nothing changes when the wanted window already holds the grab.
  if (want == Grabbed) return;
  if (!want) {
    xcb_ungrab_pointer(C, XCB_CURRENT_TIME);
    Grabbed = 0;
    GrabTries = 0;
    return;
  }
  // While a retry is pending, syncs before GrabRetryAt do not ask again.
  if (GrabRetryAt && MonoMs() < GrabRetryAt) return;
  const std::uint16_t mask = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                             XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW;
  // owner_events 1: events for our own windows still go to them; only those elsewhere are reported
  // to the grab window.
  xcb_grab_pointer_reply_t* r = xcb_grab_pointer_reply(
      C, xcb_grab_pointer(C, 1, want, mask, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE, XCB_CURSOR_NONE,
                          XCB_CURRENT_TIME),
      nullptr);
  // Any status but success, such as the pointer grabbed by another client, counts as refused.
  const bool ok = r && r->status == XCB_GRAB_STATUS_SUCCESS;
  std::free(r);
  if (ok) {
    Grabbed = want;
    GrabTries = 0;
    GrabRetryAt = 0;
  } else if (++GrabTries < kGrabRetries) {
    // TimeoutMs wakes the loop at GrabRetryAt, so the retry does not wait for some other input.
    GrabRetryAt = MonoMs() + kGrabRetryMs;
  } else {
    GrabRetryAt = 0;
    GrabTries = 0;
    Grabbed = 0;
    if (HWND cap = GetCapture()) PostMessage(cap, WM_CANCELMODE, 0, 0);
    // Giving up ends capture and menus, as focus leaving does.
    EndMenu();
  }
}

void TX11Host::TImpl::UpdateCursor() {
  if (!CursorCtx) return;
  // The shape id comes from the window system's current cursor.
  const int shape = ::CursorShapeId(kxwin::CurrentCursor());
  // The cursor goes on the grab window while grabbed, otherwise on the window under the pointer.
  const xcb_window_t on = Grabbed ? Grabbed : PointerIn;
  if (shape == CursorShape && on == CursorOn) return;
  CursorShape = shape;
  CursorOn = on;
  // With no window the state is still stored, and nothing is sent.
  if (!on) return;
  auto it = Cursors.find(shape);
  if (it == Cursors.end()) {
    // names every cursor theme carries and the core cursor font has too (no theme installed)
    const char* name = "left_ptr";
    // Unlisted shapes fall back to left_ptr.
    switch (shape) {
      case 32513: name = "xterm"; break;
      case 32514: case 32650: name = "watch"; break;
      case 32515: name = "crosshair"; break;
      case 32642: name = "bottom_right_corner"; break;
      case 32643: name = "bottom_left_corner"; break;
      case 32644: name = "sb_h_double_arrow"; break;
      case 32645: name = "sb_v_double_arrow"; break;
      case 32646: case 32640: name = "fleur"; break;
      case 32648: name = "X_cursor"; break;
      case 32649: name = "hand2"; break;
      case 32651: name = "question_arrow"; break;
      default: break;
    }
    // Whatever the load returns is cached, so each shape is loaded once.
    it = Cursors.emplace(shape, xcb_cursor_load_cursor(CursorCtx, name)).first;
  }
  const std::uint32_t c = it->second;
  xcb_change_window_attributes(C, on, XCB_CW_CURSOR, &c);
  // An active grab shows its own cursor, so it changes along.
  if (Grabbed) xcb_change_active_pointer_grab(C, c, XCB_CURRENT_TIME,
                                             XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                                 XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                                                 XCB_EVENT_MASK_LEAVE_WINDOW);
}

// ----- the move/size hand-off ------------------------------------------------------------------------

bool TX11Host::TImpl::StartHandoff(HWND h, WPARAM cmd, TPoint press) {
  TXWin* x = Find(h);
  // Returns false without a window manager, or for windows that are unmanaged or not mapped.
  if (!WmPresent || !x || !Managed(x->Role) || !x->Mapped) return false;
  std::uint32_t dir = kMrMove;
  // SC_SIZE carries the edge in its low four bits; edges[] maps 1 left, 2 right, 3 top, 4
  // top-left, 5 top-right, 6 bottom, 7 bottom-left and 8 bottom-right.
  if ((cmd & 0xFFF0) == SC_SIZE) {
    static const std::uint32_t edges[] = {kMrMove,        kMrLeft,    kMrRight,      kMrTop,        kMrTopLeft,
                                          kMrTopRight,    kMrBottom,  kMrBottomLeft, kMrBottomRight};
    const int e = int(cmd & 0x0F);
    // Any other edge code is refused.
    if (e < 1 || e > 8) return false;
    dir = edges[e];
  }
  // the window manager needs the pointer: ours (explicit and from the press) goes first
  if (Trace) std::fprintf(stderr, "x11: hand-off %u from %d,%d\n", dir, press.X, press.Y);
  // Our grab must go first, or the window manager cannot take the pointer.
  xcb_ungrab_pointer(C, XCB_CURRENT_TIME);
  Grabbed = 0;
  // Root press point, direction, button 1 and source indication 1 (an application request).
  SendRootMessage(x->Id, Atoms[aNetWmMoveResize], std::uint32_t(press.X), std::uint32_t(press.Y), dir, 1, 1);
  xcb_flush(C);
  Handoff.Active = true;
  Handoff.SelfDrag = false;
  Handoff.Hwnd = h;
  Handoff.Command = cmd;
  Handoff.Press = press;
  // The start rect and press point are what SelfDrag measures from.
  GetWindowRect(h, &Handoff.Start);
  Handoff.At = MonoMs();
  Handoff.WmMoved = false;
  // the window system's drag ends here: its button comes up (the real release goes to the
  // window manager)
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, false, Pointer.X, Pointer.Y);
  return true;
}

// The window manager ignored the hand-off: the pointer still drives the window, through us.
void TX11Host::TImpl::SelfDrag(TPoint pt) {
  HWND h = Handoff.Hwnd;
  // The window may have been destroyed since the hand-off.
  if (!IsWindow(h)) {
    EndHandoff();
    return;
  }
  // Offsets from the press: e.g. moving from 100,100 to 130,90 shifts a moved window by 30,-10.
  const int dx = pt.X - Handoff.Press.X, dy = pt.Y - Handoff.Press.Y;
  TRect r = Handoff.Start;
  if ((Handoff.Command & 0xFFF0) == SC_MOVE) {
    OffsetRect(r, dx, dy);
  } else {
    MINMAXINFO mmi{};
    mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    SendMessage(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    const int e = int(Handoff.Command & 0x0F);
    // The WMSZ edge code decides which sides follow the pointer.
    const bool l = e == WMSZ_LEFT || e == WMSZ_TOPLEFT || e == WMSZ_BOTTOMLEFT;
    const bool rt = e == WMSZ_RIGHT || e == WMSZ_TOPRIGHT || e == WMSZ_BOTTOMRIGHT;
    const bool t = e == WMSZ_TOP || e == WMSZ_TOPLEFT || e == WMSZ_TOPRIGHT;
    const bool b = e == WMSZ_BOTTOM || e == WMSZ_BOTTOMLEFT || e == WMSZ_BOTTOMRIGHT;
    // Sizes are clamped to the window's tracking limits; a maximum below the minimum counts as the
    // minimum.
    auto cw = [&](int v) { return std::clamp(v, int(mmi.ptMinTrackSize.X), std::max(int(mmi.ptMinTrackSize.X), int(mmi.ptMaxTrackSize.X))); };
    auto ch = [&](int v) { return std::clamp(v, int(mmi.ptMinTrackSize.Y), std::max(int(mmi.ptMinTrackSize.Y), int(mmi.ptMaxTrackSize.Y))); };
    // Left and top sides move their own edge and keep the opposite one: e.g. width 400 with dx 50
    // gives 350, unless the minimum is larger.
    if (l) r.Left = r.Right - cw(r.Width() - dx);
    if (rt) r.Right = r.Left + cw(r.Width() + dx);
    if (t) r.Top = r.Bottom - ch(r.Height() - dy);
    if (b) r.Bottom = r.Top + ch(r.Height() + dy);
  }
  // The window system moves the window; the next Sync pushes the new rect to X.
  SetWindowPos(h, nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void TX11Host::TImpl::EndHandoff() {
  Handoff.Active = false;
  Handoff.SelfDrag = false;
  Handoff.Hwnd = nullptr;
}

// ----- events ---------------------------------------------------------------------------------------

void TX11Host::TImpl::OnConfigure(const xcb_configure_notify_event_t* e) {
  TXWin* x = nullptr;
  for (auto& w : Wins)
    if (w->Id == e->window) x = w.get();
  if (!x) {
    // a root child changed place in the stack: our decorations may need to follow their owner
    if (e->event == Root) {
      // Configures of other root children, such as frames raised or moved, schedule a restack of
      // our shadows.
      bool ours = false;
      for (auto& w : Wins)
        if (w->Id == e->window && w->Role == TRole::Decoration) ours = true;
      if (!ours) RestackDecorations = true;
    }
    return;
  }
  if (e->event != e->window) return;  // the root's copy of our own window's change
  TPoint pos{e->x, e->y};
  const bool synthetic = (e->response_type & 0x80) != 0;
  // A real configure of a reparented window gives coordinates inside its frame, so the root
  // position is asked for; synthetic ones from the window manager already use root coordinates.
  if (!synthetic && Managed(x->Role)) {
    xcb_translate_coordinates_reply_t* t =
        xcb_translate_coordinates_reply(C, xcb_translate_coordinates(C, x->Id, Root, 0, 0), nullptr);
    if (t) pos = TPoint{t->dst_x, t->dst_y};
    std::free(t);
  }
  const TRect r = Bounds(pos.X, pos.Y, e->width, e->height);
  if (Trace)
    std::fprintf(stderr, "x11: configure %x to %d,%d %dx%d%s (known %d,%d)\n", x->Id, r.Left, r.Top, r.Width(),
                 r.Height(), synthetic ? " (window manager)" : "", x->Known.Left, x->Known.Top);
  // A sync request waiting for this configure is armed; the next present answers it.
  if (x->SyncPending) {
    x->SyncPending = false;
    x->SyncArmed = true;
  }
  // Our own request echoed back needs nothing.
  if (r == x->Known) return;
  // a report of an older request of ours is stale: what we asked last is on its way
  if (MonoMs() - x->AskedAt < kConfigureEchoMs && !(r == x->Asked) && !Handoff.Active) {
    // e.g. we asked at 1000 and a report of an older size arrives at 1200: it is ignored and the
    // window looked up again at 1400.
    x->RecheckAt = x->AskedAt + kConfigureEchoMs;
    return;
  }
  ApplyGeometry(*x, r);
}

// The desktop moved or sized a window: the window system follows.
void TX11Host::TImpl::ApplyGeometry(TXWin& xw, const TRect& r) {
  TXWin* x = &xw;
  // A fresh geometry makes any pending recheck unnecessary.
  x->RecheckAt = 0;
  const bool moved = x->Known.Left != r.Left || x->Known.Top != r.Top;
  x->Known = r;
#ifdef KX_X11_IME
  if (moved && Ime && x->Id == ImeFocus) Ime->WindowMoved(x->Id);
#endif
  (void)moved;
  // An iconic window keeps its window-system position.
  if (IsIconic(x->Hwnd)) return;
  // A configure during a hand-off shows the window manager is dragging, which keeps OnMotion from
  // taking over.
  if (Handoff.Active && Handoff.Hwnd == x->Hwnd && !Handoff.SelfDrag) Handoff.WmMoved = true;
  TRect cur;
  GetWindowRect(x->Hwnd, &cur);
  if (!(cur == r)) {
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    // Same size: a move only, so the window is not resized.
    if (cur.Width() == r.Width() && cur.Height() == r.Height()) flags |= SWP_NOSIZE;
    SetWindowPos(x->Hwnd, nullptr, r.Left, r.Top, r.Width(), r.Height(), flags);
  }
}

void TX11Host::TImpl::Recheck(TXWin& x) {
  x.RecheckAt = 0;
  // Both requests go out before either reply is read; the window's own origin is translated to
  // root coordinates.
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(C, xcb_get_geometry(C, x.Id), nullptr);
  xcb_translate_coordinates_reply_t* t =
      xcb_translate_coordinates_reply(C, xcb_translate_coordinates(C, x.Id, Root, 0, 0), nullptr);
  if (g && t) {
    const TRect r = Bounds(t->dst_x, t->dst_y, g->width, g->height);
    // Only a difference from Known reaches the window system.
    if (!(r == x.Known)) ApplyGeometry(x, r);
  }
  std::free(g);
  std::free(t);
}

void TX11Host::TImpl::OnProperty(const xcb_property_notify_event_t* e) {
  if (e->window == Root) {
    // Work area, desktop and client list changes redo monitors at the next Sync.
    if (e->atom == Atoms[aNetWorkarea] || e->atom == Atoms[aNetCurrentDesktop] || e->atom == Atoms[aNetClientList])
      MonitorsDirty = true;
    // A window manager starting or leaving switches hand-offs on or off.
    if (e->atom == Atoms[aNetSupportingWmCheck]) {
      auto w = GetCardinals(Root, Atoms[aNetSupportingWmCheck], XCB_ATOM_WINDOW, 1);
      WmPresent = !w.empty() && w[0] != 0;
    }
    return;
  }
  TXWin* x = FindX(e->window);
  if (!x) {
    // Strut changes on other clients move work areas as well.
    if (e->atom == Atoms[aNetWmStrutPartial] || e->atom == Atoms[aNetWmStrut]) MonitorsDirty = true;
    return;
  }
  if (e->atom == Atoms[aNetWmState]) {
    // Read back after the change; maximised means both states are present.
    auto st = GetAtoms(x->Id, Atoms[aNetWmState]);
    const bool maxed = std::find(st.begin(), st.end(), Atoms[aStateMaxVert]) != st.end() &&
                       std::find(st.begin(), st.end(), Atoms[aStateMaxHorz]) != st.end();
    if (maxed != x->MaxPushed) {
      // the window manager (a key, a tiling layout) changed it
      x->MaxPushed = maxed;
      // Follows only when the window system disagrees and the window is not iconic.
      if (maxed != (IsZoomed(x->Hwnd) != FALSE) && !IsIconic(x->Hwnd))
        ShowWindow(x->Hwnd, maxed ? SW_MAXIMIZE : SW_RESTORE);
    }
  } else if (e->atom == Atoms[aWmState]) {
    // WM_STATE's first value is the state; only iconic and normal are acted on.
    auto st = GetCardinals(x->Id, Atoms[aWmState], Atoms[aWmState], 2);
    if (st.empty()) return;
    const bool iconic = st[0] == XCB_ICCCM_WM_STATE_ICONIC;
    if (iconic && !IsIconic(x->Hwnd)) {
      // Set first, so SyncWindow does not send the iconify back to X.
      x->IconicPushed = true;
      ShowWindow(x->Hwnd, SW_SHOWMINNOACTIVE);
    } else if (!iconic && st[0] == XCB_ICCCM_WM_STATE_NORMAL && IsIconic(x->Hwnd)) {
      // Cleared before the restore, so SyncWindow does not remap and activate the window again.
      x->IconicPushed = false;
      ShowWindow(x->Hwnd, SW_RESTORE);
    }
  }
}

void TX11Host::TImpl::OnClientMessage(const xcb_client_message_event_t* e) {
  TXWin* x = FindX(e->window);
  // Only WM_PROTOCOLS messages to our windows are handled.
  if (!x || e->type != Atoms[aWmProtocols]) return;
  const xcb_atom_t p = e->data.data32[0];
  if (p == Atoms[aWmDeleteWindow]) {
    // Closing goes through the window system's own WM_CLOSE handling.
    PostMessage(x->Hwnd, WM_CLOSE, 0, 0);
  } else if (p == Atoms[aNetWmPing]) {
    // The ping is answered by sending it back unchanged to the root, as the window manager
    // expects.
    xcb_client_message_event_t r = *e;
    r.response_type = XCB_CLIENT_MESSAGE;
    r.window = Root;
    xcb_send_event(C, 0, Root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&r));
  } else if (p == Atoms[aNetWmSyncRequest]) {
    // answered once the frame at the size of the coming configure is drawn
    x->SyncValue = std::uint64_t(e->data.data32[2]) | (std::uint64_t(e->data.data32[3]) << 32);
    // SyncValue joins data32[2] (low) and data32[3] (high): e.g. 5 and 1 give 0x100000005.
    x->SyncPending = true;
  }
}

void TX11Host::TImpl::OnButton(const xcb_button_press_event_t* e, bool down) {
  if (Trace) std::fprintf(stderr, "x11: button %d %s at %d,%d on %x handoff %d\n", e->detail, down ? "down" : "up",
                          e->root_x, e->root_y, e->event, int(Handoff.Active));
  // Button times feed LastTime for activation requests.
  LastTime = e->time;
  Pointer = TPoint{e->root_x, e->root_y};
  if (Handoff.Active) {
    // the drag's own release (the window system had its synthetic one already)
    if (!down && e->detail == 1) {
      // The release of button 1 ends the hand-off; in a self-drag the final position is applied
      // first.
      const bool self = Handoff.SelfDrag;
      if (self) SelfDrag(Pointer);
      EndHandoff();
      return;
    }
    // Any other button ends the hand-off and is then handled normally.
    EndHandoff();
  }
  using kxwin::MouseButton;
  switch (e->detail) {
    // Buttons 4 to 7 are wheel steps: 4 and 7 give +WHEEL_DELTA, 5 and 6 the negative, 6 and 7
    // horizontal. Only presses count, since each step also sends a release.
    case 4: case 5: case 6: case 7:
      if (down) {
        const bool horizontal = e->detail >= 6;
        const int delta = (e->detail == 4 || e->detail == 7) ? WHEEL_DELTA : -WHEEL_DELTA;
        kxwin::InjectMouseWheel(delta, Pointer.X, Pointer.Y, horizontal);
      }
      return;
    default: break;
  }
  MouseButton b = MouseButton::Left;
  switch (e->detail) {
    case 1: b = MouseButton::Left; break;
    case 2: b = MouseButton::Middle; break;
    case 3: b = MouseButton::Right; break;
    case 8: b = MouseButton::X1; break;
    case 9: b = MouseButton::X2; break;
    // Other buttons are ignored.
    default: return;
  }
  // The move comes first, so the window system sees the press where the pointer is.
  kxwin::InjectMouseMove(Pointer.X, Pointer.Y);
  kxwin::InjectMouseButton(b, down, Pointer.X, Pointer.Y);
  // one button change at a time: the window system acts on a press (a drag loop, a menu) before
  // it sees the release that follows it
  EndBatch = true;
}

void TX11Host::TImpl::OnMotion(const xcb_motion_notify_event_t* e) {
  LastTime = e->time;
  Pointer = TPoint{e->root_x, e->root_y};
  // Motion reported to the grab window does not count as being inside it.
  if (e->event != Grabbed) PointerIn = e->event;
  if (Handoff.Active) {
    // During a hand-off, button 1 up means the window manager's drag is over.
    const bool held = (e->state & XCB_KEY_BUT_MASK_BUTTON_1) != 0;
    if (!held) {
      EndHandoff();
    } else {
      // No window manager movement within 150 ms while the button is held means it ignored the
      // request, so we drag ourselves.
      if (!Handoff.SelfDrag && !Handoff.WmMoved && MonoMs() - Handoff.At >= kHandoffIgnoredMs)
        Handoff.SelfDrag = true;
      if (Handoff.SelfDrag) SelfDrag(Pointer);
      return;  // the window system's drag is over
    }
  }
  kxwin::InjectMouseMove(Pointer.X, Pointer.Y);
}

// Focus left for a window that is not ours: the application is deactivated, and its menus and
// drags end (as they do when another application comes forward).
void TX11Host::TImpl::CheckFocus() {
  FocusCheck = false;
  xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(C, xcb_get_input_focus(C), nullptr);
  // The real focus is asked from the server once, after a batch of focus events.
  if (!r) return;
  const xcb_window_t f = r->focus;
  std::free(r);
  // Focus on one of our windows or its frame moves IME focus there.
  if (TXWin* x = FindX(f)) {
#ifdef KX_X11_IME
    if (Ime && ImeFocus != x->Id) {
      if (ImeFocus) Ime->FocusOut(ImeFocus);
      ImeFocus = x->Id;
      Ime->FocusIn(ImeFocus);
    }
#endif
    // A managed window the window manager focused becomes the active window; LastActive is set
    // first so Sync does not send the activation back.
    if (GetActiveWindow() != x->Hwnd && Managed(x->Role)) {
      LastActive = x->Hwnd;
      SetActiveWindow(x->Hwnd);
    }
    return;
  }
#ifdef KX_X11_IME
  if (Ime && ImeFocus) {
    Ime->FocusOut(ImeFocus);
    ImeFocus = 0;
  }
#endif
  // Focus elsewhere ends menus and capture, as switching applications does.
  if (GetActiveWindow() || GetCapture()) {
    EndMenu();
    if (HWND cap = GetCapture()) SendMessage(cap, WM_CANCELMODE, 0, 0);
  }
}

void TX11Host::TImpl::Dispatch(xcb_generic_event_t* ev) {
  // Dropping the SendEvent bit lets synthetic events dispatch like real ones.
  const std::uint8_t type = ev->response_type & 0x7F;
  if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) LastTime = reinterpret_cast<xcb_key_press_event_t*>(ev)->time;
#ifdef KX_X11_IME
  // Order matters: the input method sees events first, then clipboard, drag and drop and keys; the
  // first that consumes an event ends its dispatch.
  if (Ime && Ime->HandleEvent(ev)) return;
  if (Ime && (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) &&
      Ime->FilterKey(reinterpret_cast<const xcb_key_press_event_t*>(ev)))
    return;
#endif
  if (Clipboard && Clipboard->HandleEvent(ev)) return;
  if (Dnd && Dnd->HandleEvent(ev)) return;
  if (Keys && Keys->HandleEvent(ev)) return;
  // Extension events are numbered from the extension's base code.
  if (HaveXfixes && type == XfixesEventBase + XCB_XFIXES_SELECTION_NOTIFY) {
    auto* e = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(ev);
    if (e->selection == ClipboardAtom) {
      // Our own clipboard window taking ownership is not a change.
      if (e->owner != Clipboard->Window()) ClipboardChanged = true;
    } else {
      // The only other selection watched is the compositor's.
      ReadCompositor();
    }
    return;
  }
  if (HaveRandr && (type == RandrEventBase + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == RandrEventBase + XCB_RANDR_NOTIFY)) {
    MonitorsDirty = true;
    return;
  }
  switch (type) {
    case 0:  // an error of a request sent without checking (a window gone meanwhile)
      break;
    case XCB_EXPOSE:
      // The window is repainted at the next sync.
      if (TXWin* x = FindX(reinterpret_cast<xcb_expose_event_t*>(ev)->window)) x->ForcePresent = true;
      break;
    case XCB_CONFIGURE_NOTIFY: OnConfigure(reinterpret_cast<xcb_configure_notify_event_t*>(ev)); break;
    case XCB_REPARENT_NOTIFY: {
      auto* e = reinterpret_cast<xcb_reparent_notify_event_t*>(ev);
      // Frame is 0 when reparented back to the root.
      for (auto& x : Wins)
        if (x->Id == e->window) x->Frame = e->parent == Root ? 0 : e->parent;
      // the frame may sit deeper (a frame inside a frame): the root child is the one to stack by
      for (auto& x : Wins)
        if (x->Id == e->window && x->Frame) {
          xcb_window_t w = x->Frame;
          // Climbs at most 8 levels toward the root child; a failed query keeps the window reached
          // so far.
          for (int guard = 0; guard < 8; ++guard) {
            xcb_query_tree_reply_t* t = xcb_query_tree_reply(C, xcb_query_tree(C, w), nullptr);
            if (!t) break;
            const xcb_window_t parent = t->parent;
            std::free(t);
            if (parent == Root || parent == XCB_WINDOW_NONE) break;
            w = parent;
          }
          x->Frame = w;
        }
      RestackDecorations = true;
      break;
    }
    case XCB_MAP_NOTIFY:
      // A root child was mapped, possibly above a decoration's owner.
      if (reinterpret_cast<xcb_map_notify_event_t*>(ev)->event == Root) RestackDecorations = true;
      break;
    case XCB_PROPERTY_NOTIFY: OnProperty(reinterpret_cast<xcb_property_notify_event_t*>(ev)); break;
    case XCB_CLIENT_MESSAGE: OnClientMessage(reinterpret_cast<xcb_client_message_event_t*>(ev)); break;
    case XCB_BUTTON_PRESS: OnButton(reinterpret_cast<xcb_button_press_event_t*>(ev), true); break;
    case XCB_BUTTON_RELEASE: OnButton(reinterpret_cast<xcb_button_press_event_t*>(ev), false); break;
    case XCB_MOTION_NOTIFY: OnMotion(reinterpret_cast<xcb_motion_notify_event_t*>(ev)); break;
    case XCB_ENTER_NOTIFY: {
      auto* e = reinterpret_cast<xcb_enter_notify_event_t*>(ev);
      LastTime = e->time;
      PointerIn = e->event;
      Pointer = TPoint{e->root_x, e->root_y};
      // During a hand-off pointer moves stay away from the window system.
      if (!Handoff.Active) kxwin::InjectMouseMove(Pointer.X, Pointer.Y);
      break;
    }
    case XCB_LEAVE_NOTIFY: {
      auto* e = reinterpret_cast<xcb_leave_notify_event_t*>(ev);
      LastTime = e->time;
      // Grab-related and inferior leaves are not real departures.
      if (e->mode != XCB_NOTIFY_MODE_NORMAL || e->detail == XCB_NOTIFY_DETAIL_INFERIOR) break;
      if (PointerIn == e->event) PointerIn = 0;
      Pointer = TPoint{e->root_x, e->root_y};
      // the window system sees the pointer where it went (no window of ours: hover ends)
      if (!Handoff.Active && !Grabbed) kxwin::InjectMouseMove(Pointer.X, Pointer.Y);
      break;
    }
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: {
      auto* e = reinterpret_cast<xcb_focus_in_event_t*>(ev);
      // Focus changes from grabs, and those with pointer or inferior detail, are not real focus
      // moves.
      if (e->mode == XCB_NOTIFY_MODE_GRAB || e->mode == XCB_NOTIFY_MODE_UNGRAB) break;
      if (e->detail == XCB_NOTIFY_DETAIL_POINTER || e->detail == XCB_NOTIFY_DETAIL_INFERIOR) break;
      FocusCheck = true;
      break;
    }
    default: break;
  }
}

int TX11Host::TImpl::TimeoutMs() {
  // The shortest of the next timer, the caret poll, a grab retry, stale-configure rechecks and the
  // drop deadline; 0 when work is already waiting.
  std::uint64_t t = UntilNextTimer();
  if (kxwin::CurrentCaret().Owner) t = std::min<std::uint64_t>(t, kCaretPollMs);
  if (EndBatch) t = 0;  // events wait in the queue
  if (GrabRetryAt) {
    const std::uint64_t now = MonoMs();
    t = std::min<std::uint64_t>(t, GrabRetryAt > now ? GrabRetryAt - now : 0);
  }
  const std::uint64_t now = MonoMs();
  for (auto& x : Wins)
    if (x->RecheckAt) t = std::min<std::uint64_t>(t, x->RecheckAt > now ? x->RecheckAt - now : 0);
  if (Dnd) {
    if (std::optional<std::uint64_t> d = Dnd->Deadline()) {
      const std::uint64_t dndNow = Dnd->Now();
      t = std::min<std::uint64_t>(t, *d > dndNow ? *d - dndNow : 0);
    }
  }
  // Dirty monitors, a pending restack or deferred events need the next Sync at once.
  if (MonitorsDirty || RestackDecorations || !Deferred.empty()) t = 0;
  // -1 makes poll wait without limit.
  if (t == UINT64_MAX) return -1;
  // Capped at 2^30 ms so it fits an int.
  return int(std::min<std::uint64_t>(t, 1u << 30));
}

void TX11Host::TImpl::Wait(int timeoutMs) {
  // Events read while the clipboard waited come first, in arrival order.
  while (!Deferred.empty()) {
    x11::XEventPtr e = std::move(Deferred.front());
    Deferred.pop_front();
    Dispatch(e.get());
  }
  // An already-queued event skips the poll; otherwise poll waits for data up to timeoutMs, and -1
  // blocks.
  xcb_generic_event_t* ev = xcb_poll_for_queued_event(C);
  if (!ev && timeoutMs != 0) {
    pollfd p{xcb_get_file_descriptor(C), POLLIN, 0};
    ::poll(&p, 1, timeoutMs);
  }
  if (!ev) ev = xcb_poll_for_event(C);
  // Cleared for this batch; a button event sets it to stop the batch.
  EndBatch = false;
  while (ev) {
    Dispatch(ev);
    std::free(ev);
    // Stops after a button event and leaves the rest queued until the window system has handled
    // it.
    if (EndBatch) break;
    ev = xcb_poll_for_event(C);
  }
  // Focus is checked once per batch.
  if (FocusCheck) CheckFocus();
  if (Dnd) Dnd->CheckTimeout();
  // A broken connection posts the quit once, with exit code 1.
  if (xcb_connection_has_error(C) && !Quit) {
    Quit = true;
    PostQuitMessage(1);
  }
}

// GetDC(0) and the skin's screen reads see the real screen.
void TX11Host::TImpl::ComposeScreen(TBitmap32& out, const TRect& area) {
  out.SetSize(std::max(0, area.Width()), std::max(0, area.Height()));
  if (out.Empty()) return;
  // Parts outside the screen stay opaque black.
  out.Clear(0xFF000000u);
  TRect screen = Rect(0, 0, Screen->width_in_pixels, Screen->height_in_pixels), c;
  if (!IntersectRect(c, screen, area)) return;
  // Reads only the part on screen, as Z-pixmap with all planes.
  xcb_get_image_reply_t* r = xcb_get_image_reply(
      C, xcb_get_image(C, XCB_IMAGE_FORMAT_Z_PIXMAP, Root, std::int16_t(c.Left), std::int16_t(c.Top),
                       std::uint16_t(c.Width()), std::uint16_t(c.Height()), ~0u),
      nullptr);
  if (!r) return;
  const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(r));
  const int len = xcb_get_image_data_length(r);
  // Copied only when the reply holds at least 4 bytes per pixel; otherwise the area stays black.
  if (len >= c.Width() * c.Height() * 4)
    for (int y = 0; y < c.Height(); ++y) {
      TColor32* dst = out.ScanLine(y + c.Top - area.Top) + (c.Left - area.Left);
      // Alpha is forced opaque.
      for (int i = 0; i < c.Width(); ++i) dst[i] = data[std::size_t(y) * c.Width() + i] | 0xFF000000u;
    }
  std::free(r);
}

// ----- the host --------------------------------------------------------------------------------------

TX11Host::TX11Host(const TX11Options& options) : FImpl(std::make_unique<TImpl>()) {
  FImpl->Options = options;
  // On failure FError holds the reason and FOk stays false, so Run returns 1.
  if (!FImpl->Open(FError)) return;
  TImpl* m = FImpl.get();
  // Screen reads of the window system now come from the X root.
  kxwin::SetScreenComposer([m](TBitmap32& out, const TRect& area) { m->ComposeScreen(out, area); });
  kxwin::SetRealTimeClock(true);
  // the wheel scrolls what is under the pointer, as everywhere else on the desktop
  SystemParametersInfo(SPI_SETMOUSEWHEELROUTING, 0, reinterpret_cast<void*>(std::uintptr_t(MOUSEWHEEL_ROUTING_MOUSE_POS)), 0);
  // The idle handler drives the host: Sync pushes state, then Wait blocks until X input or
  // TimeoutMs passes.
  FImpl->PrevIdle = kxwin::SetIdleHandler([m] {
    m->Sync();
    // After the connection broke the handler stops waiting on X.
    if (m->Quit) return true;
    m->Wait(m->TimeoutMs());
    return true;
  });
  // Move and size commands are offered to the window manager through StartHandoff.
  FImpl->PrevHandoff = kxwin::SetMoveSizeHandoff(
      [m](HWND h, WPARAM cmd, TPoint press) { return m->StartHandoff(h, cmd, press); });
  // Trace also logs every mouse message except moves.
  if (FImpl->Trace)
    SetWindowsHookEx(
        WH_MOUSE,
        [](int code, WPARAM msg, LPARAM lParam) -> LRESULT {
          const auto* mh = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
          if (code >= 0 && mh && msg != WM_MOUSEMOVE && msg != WM_NCMOUSEMOVE)
            std::fprintf(stderr, "x11: message %04x to %s hit %u at %d,%d (capture %s)\n", unsigned(msg),
                         GetClassNameStr(mh->hwnd).c_str(), mh->wHitTestCode, mh->pt.X, mh->pt.Y,
                         GetClassNameStr(GetCapture()).c_str());
          return 0;
        },
        nullptr, 0);
  FOk = true;
}

TX11Host::~TX11Host() {
  if (FOk) {
    // Handlers are restored only when the constructor installed them.
    kxwin::SetIdleHandler(FImpl->PrevIdle);
    kxwin::SetMoveSizeHandoff(FImpl->PrevHandoff);
    kxwin::SetRealTimeClock(false);
    kxwin::SetScreenComposer(nullptr);
  }
  if (FImpl->C) {
    // Windows are destroyed before the modules and the connection they use.
    for (auto& x : FImpl->Wins) FImpl->Destroy(*x);
    FImpl->Wins.clear();
    for (auto& [shape, c] : FImpl->Cursors) xcb_free_cursor(FImpl->C, c);
    if (FImpl->CursorCtx) xcb_cursor_context_free(FImpl->CursorCtx);
    FImpl->Keys.reset();
    FImpl->Clipboard.reset();
    FImpl->Dnd.reset();
#ifdef KX_X11_IME
    FImpl->Ime.reset();
#endif
    xcb_flush(FImpl->C);
    xcb_disconnect(FImpl->C);
  }
}

int TX11Host::Run() {
  return FOk ? RunMessageLoop() : 1;
}

bool TX11Host::RunFor(std::uint64_t ms) {
  if (!FOk) return false;
  const std::uint64_t end = MonoMs() + ms;
  MSG msg;
  for (;;) {
    // Window-system messages go first; WM_QUIT is posted again so the caller's loop sees it too.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(int(msg.wParam));
        return false;
      }
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    FImpl->Sync();
    const std::uint64_t now = MonoMs();
    // Stops at the deadline or once the connection broke.
    if (now >= end || FImpl->Quit) break;
    int t = FImpl->TimeoutMs();
    const int left = int(end - now);
    // Waits for the nearer of the host's timeout and the time left.
    FImpl->Wait(t < 0 ? left : std::min(t, left));
  }
  // False when the connection broke.
  return !FImpl->Quit;
}

std::uint32_t TX11Host::XWindowOf(HWND hwnd) const {
  TXWin* x = FImpl->Find(hwnd);
  // 0 for a window without an X window.
  return x ? x->Id : 0;
}

bool TX11Host::CompositorActive() const { return FImpl->Compositor; }

}  // namespace kxhost
