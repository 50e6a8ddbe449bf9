// The native X11 host on a real X server (Xvfb with openbox, picom where a test starts it), driven
// with real input (xdotool) and checked from a second connection, as the desktop sees it.
// Run through scripts/x11-env; without Xvfb every test skips.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/shape.h>
#include <xcb/sync.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/Bitmap32.h"
#include "host/X11Host.h"
#include "win/Desktop.h"
#include "win/Menus.h"
#include "win/System.h"
#include "win/Windows.h"

namespace {

bool HaveX() { return std::getenv("DISPLAY") && !std::getenv("KX_NO_XVFB"); }

// What each test window saw.
struct TSeen {
  int ClientDown = 0, ClientUp = 0;
  std::string Chars;
  std::vector<int> KeysDown;
};
TSeen gSeen;

LRESULT FrameProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_LBUTTONDOWN) gSeen.ClientDown++;
  if (msg == WM_LBUTTONUP) gSeen.ClientUp++;
  if (msg == WM_CHAR && w < 128) gSeen.Chars += char(w);
  if (msg == WM_KEYDOWN) gSeen.KeysDown.push_back(int(w));
  return DefWindowProc(h, msg, w, l);
}

// The shadow of a frame: takes presses in its band (as the skin's shadow does).
int gShadowPresses = 0;
LRESULT ShadowProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_NCHITTEST) return HTCLIENT;
  if (msg == WM_LBUTTONDOWN) {
    gShadowPresses++;
    return 0;
  }
  return DefWindowProc(h, msg, w, l);
}

class X11HostTest : public ::testing::Test {
 public:
  void SetUp() override {
    if (!HaveX()) GTEST_SKIP() << "Xvfb is not installed";
    kxwin::ResetWindowSystem();
    gSeen = TSeen();
    gShadowPresses = 0;
    for (const char* cls : {"KxTestFrame", "KxTestHint", "KxTestPopup"}) {
      WNDCLASS wc;
      wc.lpfnWndProc = FrameProc;
      wc.lpszClassName = cls;
      wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
      wc.style = CS_DBLCLKS;
      RegisterClass(&wc);
    }
    WNDCLASS sc;
    sc.lpfnWndProc = ShadowProc;
    sc.lpszClassName = "KxTestShadow";
    RegisterClass(&sc);
    Host = std::make_unique<kxhost::TX11Host>();
    ASSERT_TRUE(Host->Ok()) << Host->Error();
    C = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(C));
    Screen = xcb_setup_roots_iterator(xcb_get_setup(C)).data;
    Root = Screen->root;
  }
  void TearDown() override {
    StopPicom();
    if (Host) {
      std::vector<std::uint32_t> ours;
      for (const auto& t : kxwin::EnumTopLevel())
        if (std::uint32_t x = Host->XWindowOf(t.Handle)) ours.push_back(x);
      kxwin::ResetWindowSystem();
      Host->RunFor(50);
      Host.reset();
      // The next test's connection gets the same window numbers: wait until the window manager
      // has let go of these, or it takes a new window for an old one (and gives it its geometry).
      for (int t = 0; t < 2000 && C; t += 20) {
        const auto managed = Prop32(Root, "_NET_CLIENT_LIST");
        if (std::none_of(ours.begin(), ours.end(), [&](std::uint32_t x) {
              return std::find(managed.begin(), managed.end(), x) != managed.end();
            }))
          break;
        usleep(20000);
      }
    }
    if (C) xcb_disconnect(C);
  }

  xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(C, xcb_intern_atom(C, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
  }
  std::vector<std::uint32_t> Prop32(xcb_window_t w, const char* name, xcb_atom_t type = XCB_ATOM_ANY) {
    std::vector<std::uint32_t> out;
    xcb_get_property_reply_t* r = xcb_get_property_reply(C, xcb_get_property(C, 0, w, Atom(name), type, 0, 1024), nullptr);
    if (r && r->format == 32) {
      auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
      out.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return out;
  }
  std::string PropText(xcb_window_t w, const char* name) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(C, xcb_get_property(C, 0, w, Atom(name), XCB_ATOM_ANY, 0, 1024), nullptr);
    std::string s;
    if (r && r->format == 8) s.assign(static_cast<const char*>(xcb_get_property_value(r)), std::size_t(xcb_get_property_value_length(r)));
    std::free(r);
    return s;
  }
  bool HasAtom(xcb_window_t w, const char* prop, const char* atom) {
    auto v = Prop32(w, prop);
    return std::find(v.begin(), v.end(), Atom(atom)) != v.end();
  }
  // Root-relative geometry as the desktop has it.
  TRect XRect(xcb_window_t w) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(C, xcb_get_geometry(C, w), nullptr);
    xcb_translate_coordinates_reply_t* t = xcb_translate_coordinates_reply(C, xcb_translate_coordinates(C, w, Root, 0, 0), nullptr);
    TRect r;
    if (g && t) r = Bounds(t->dst_x, t->dst_y, g->width, g->height);
    std::free(g);
    std::free(t);
    return r;
  }
  bool Viewable(xcb_window_t w) {
    xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(C, xcb_get_window_attributes(C, w), nullptr);
    bool v = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return v;
  }
  bool WaitFor(const std::function<bool()>& cond, int ms = 3000) {
    for (int t = 0; t < ms; t += 20) {
      if (cond()) return true;
      Host->RunFor(20);
    }
    return cond();
  }
  // Runs a shell command (xdotool ...) to its end while the host keeps running.
  void Sh(const std::string& cmd) {
    pid_t pid = fork();
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    for (int t = 0; t < 15000 && waitpid(pid, &status, WNOHANG) == 0; t += 10) Host->RunFor(10);
    if (waitpid(pid, &status, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
  }
  pid_t ShAsync(const std::string& cmd) {
    pid_t pid = fork();
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }
  void StartPicom() {
    if (Picom) return;
    Picom = ShAsync("exec picom --backend xrender >/dev/null 2>&1");
    ASSERT_TRUE(WaitFor([&] { return Host->CompositorActive(); }, 5000)) << "picom did not start";
  }
  void StopPicom() {
    if (!Picom) return;
    kill(Picom, SIGTERM);
    int status = 0;
    waitpid(Picom, &status, 0);
    Picom = 0;
    if (Host) WaitFor([&] { return !Host->CompositorActive(); }, 3000);
  }
  HWND Frame(const TRect& r, const char* caption = "Frame", DWORD style = WS_OVERLAPPEDWINDOW) {
    HWND h = CreateWindowEx(0, "KxTestFrame", caption, style | WS_VISIBLE, r.Left, r.Top, r.Width(), r.Height(),
                            nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(WaitFor([&] { return Host->XWindowOf(h) && Viewable(Host->XWindowOf(h)); })) << caption;
    Host->RunFor(150);
    return h;
  }
  // A point of the window where its hit test answers `hit` (scanning its outer band and caption).
  TPoint PointWithHit(HWND h, int hit) {
    TRect r;
    GetWindowRect(h, &r);
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    std::vector<TPoint> tries;
    for (int d = 0; d < 40; ++d) {
      tries.push_back({cx, r.Top + d});
      tries.push_back({r.Left + d, cy});
      tries.push_back({r.Right - 1 - d, cy});
      tries.push_back({cx, r.Bottom - 1 - d});
      tries.push_back({r.Left + d, r.Top + d});
      tries.push_back({r.Right - 1 - d, r.Top + d});
      tries.push_back({r.Left + d, r.Bottom - 1 - d});
      tries.push_back({r.Right - 1 - d, r.Bottom - 1 - d});
    }
    for (TPoint p : tries)
      if (SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(p.X, p.Y)) == hit) return p;
    ADD_FAILURE() << "no point with hit " << hit;
    return {cx, cy};
  }
  // The pixels of the pointer's cursor as the server shows it.
  std::vector<std::uint32_t> CursorImage() {
    xcb_xfixes_query_version_reply_t* v = xcb_xfixes_query_version_reply(C, xcb_xfixes_query_version(C, 4, 0), nullptr);
    std::free(v);
    xcb_xfixes_get_cursor_image_reply_t* r = xcb_xfixes_get_cursor_image_reply(C, xcb_xfixes_get_cursor_image(C), nullptr);
    std::vector<std::uint32_t> px;
    if (r) {
      const std::uint32_t* p = xcb_xfixes_get_cursor_image_cursor_image(r);
      px.assign(p, p + xcb_xfixes_get_cursor_image_cursor_image_length(r));
      px.push_back(r->width);
      px.push_back(r->height);
    }
    std::free(r);
    return px;
  }
  std::string Drag(TPoint from, int dx, int dy) {
    // press, a first small move (the hand-off starts there), then the rest in steps
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "xdotool mousemove %d %d sleep 0.15 mousedown 1 sleep 0.15 mousemove %d %d sleep 0.15 "
                  "mousemove %d %d sleep 0.1 mousemove %d %d sleep 0.1 mousemove %d %d sleep 0.2 mouseup 1 sleep 0.2",
                  from.X, from.Y, from.X + (dx ? 1 : 0), from.Y + (dy ? 1 : 0), from.X + dx / 3, from.Y + dy / 3,
                  from.X + dx * 2 / 3, from.Y + dy * 2 / 3, from.X + dx, from.Y + dy);
    return buf;
  }

  std::unique_ptr<kxhost::TX11Host> Host;
  xcb_connection_t* C = nullptr;
  xcb_screen_t* Screen = nullptr;
  xcb_window_t Root = 0;
  pid_t Picom = 0;
};

// Every top-level window is an X window of the desktop, with the type of its role, no window
// manager decoration, its owner as transient-for, its caption as title and a 32-bit visual when
// it is layered.
TEST_F(X11HostTest, TopLevelWindowsAreDesktopWindowsWithTheirRole) {
  HWND owner = Frame(Bounds(100, 100, 400, 300), "The owner");
  struct TCase {
    const char* Name;
    const char* Class;
    DWORD Style, Ex;
    bool Owned;
    const char* Type;
    bool OverrideRedirect;
  };
  const TCase cases[] = {
      {"dialog", "KxTestFrame", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, true, "_NET_WM_WINDOW_TYPE_DIALOG", false},
      {"hint", "KxTestHint", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, false, "_NET_WM_WINDOW_TYPE_TOOLTIP", true},
      {"notice", "KxTestPopup", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST, false,
       "_NET_WM_WINDOW_TYPE_NOTIFICATION", true},
      {"drop-down", "KxTestPopup", WS_POPUP, WS_EX_TOOLWINDOW, true, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", true},
      {"shadow", "KxTestShadow", WS_POPUP, WS_EX_LAYERED | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, true,
       "_NET_WM_WINDOW_TYPE_UTILITY", true},
  };
  const xcb_window_t ownerX = Host->XWindowOf(owner);
  ASSERT_NE(ownerX, 0u);
  EXPECT_TRUE(HasAtom(ownerX, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL"));
  EXPECT_EQ(PropText(ownerX, "_NET_WM_NAME"), "The owner");
  EXPECT_EQ(Prop32(ownerX, "_MOTIF_WM_HINTS"), (std::vector<std::uint32_t>{2, 0, 0, 0, 0}));
  EXPECT_TRUE(Prop32(ownerX, "WM_TRANSIENT_FOR").empty());
  SetWindowText(owner, "Renamed");
  EXPECT_TRUE(WaitFor([&] { return PropText(ownerX, "_NET_WM_NAME") == "Renamed"; }));
  int y = 420;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    HWND h = CreateWindowEx(c.Ex, c.Class, c.Name, c.Style, 120, y, 200, 60, c.Owned ? owner : nullptr, nullptr,
                            nullptr, nullptr);
    y += 70;
    if (c.Ex & WS_EX_LAYERED) SetLayeredWindowAttributes(h, 0, 200, LWA_ALPHA);
    ShowWindow(h, SW_SHOWNOACTIVATE);
    ASSERT_TRUE(WaitFor([&] { return Host->XWindowOf(h) && Viewable(Host->XWindowOf(h)); }));
    const xcb_window_t x = Host->XWindowOf(h);
    EXPECT_NE(x, ownerX);
    EXPECT_TRUE(HasAtom(x, "_NET_WM_WINDOW_TYPE", c.Type));
    xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(C, xcb_get_window_attributes(C, x), nullptr);
    ASSERT_TRUE(a);
    EXPECT_EQ(bool(a->override_redirect), c.OverrideRedirect);
    std::free(a);
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(C, xcb_get_geometry(C, x), nullptr);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->depth, (c.Ex & WS_EX_LAYERED) ? 32 : Screen->root_depth);
    std::free(g);
    if (c.Owned) EXPECT_EQ(Prop32(x, "WM_TRANSIENT_FOR"), (std::vector<std::uint32_t>{ownerX}));
    if (!c.OverrideRedirect) EXPECT_EQ(PropText(x, "_NET_WM_NAME"), c.Name);
  }
  // destroyed with its window
  DestroyWindow(owner);
  EXPECT_TRUE(WaitFor([&] {
    xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(C, xcb_get_window_attributes(C, ownerX), nullptr);
    std::free(a);
    return a == nullptr;
  }));
}

// A caption drag of 200 px moves the window by 200 px (the window manager moves it after the
// hand-off) and the click after it is an ordinary click, with and without the compositor.
TEST_F(X11HostTest, CaptionDragMovesByTheDragAndTheNextClickIsOrdinary) {
  for (bool compositor : {false, true}) {
    SCOPED_TRACE(compositor ? "picom running" : "no compositor");
    if (compositor) StartPicom();
    HWND h = Frame(Bounds(150, 120, 400, 300), "Drag me");
    const xcb_window_t x = Host->XWindowOf(h);
    const TRect before = XRect(x);
    ASSERT_EQ(before, Bounds(150, 120, 400, 300));
    Sh(Drag(PointWithHit(h, HTCAPTION), 200, 0));
    EXPECT_TRUE(WaitFor([&] { return XRect(x).Left == before.Left + 200; }));
    TRect now = XRect(x), ours;
    GetWindowRect(h, &ours);
    EXPECT_EQ(now, Bounds(before.Left + 200, before.Top, 400, 300));
    EXPECT_EQ(ours, now);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(GetAsyncKeyState(VK_LBUTTON) & 0x8000);
    // the next click: a plain press and release in the client area, nothing moves
    gSeen = TSeen();
    TPoint c = PointWithHit(h, HTCLIENT);
    c.Y += 60;
    Sh("xdotool mousemove " + std::to_string(c.X) + " " + std::to_string(c.Y) + " sleep 0.1 click 1 sleep 0.1 mousemove " +
       std::to_string(c.X + 40) + " " + std::to_string(c.Y + 20) + " sleep 0.3");
    EXPECT_EQ(gSeen.ClientDown, 1);
    EXPECT_EQ(gSeen.ClientUp, 1);
    EXPECT_EQ(XRect(x), now);
    DestroyWindow(h);
    Host->RunFor(100);
    if (compositor) StopPicom();
  }
}

// A right click on the caption opens the window menu; Escape closes it.
TEST_F(X11HostTest, ARightClickOnTheCaptionOpensTheWindowMenu) {
  HWND h = Frame(Bounds(200, 200, 300, 200), "Window menu");
  const TPoint p = PointWithHit(h, HTCAPTION);
  static bool gMenuSeen;
  gMenuSeen = false;
  SetTimer(h, 1, 400, [](HWND, UINT, UINT_PTR, DWORD) {
    for (const auto& t : kxwin::EnumTopLevel())
      if (t.Visible && GetClassNameStr(t.Handle) == "#32768") gMenuSeen = true;
  });
  SetTimer(h, 2, 5000, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });  // never hang
  Sh("xdotool mousemove " + std::to_string(p.X) + " " + std::to_string(p.Y) + " sleep 0.1 click 3 sleep 0.8 key Escape sleep 0.3");
  KillTimer(h, 1);
  KillTimer(h, 2);
  EXPECT_TRUE(gMenuSeen);
  for (const auto& t : kxwin::EnumTopLevel()) EXPECT_FALSE(t.Visible && GetClassNameStr(t.Handle) == "#32768");
  EXPECT_FALSE(IsZoomed(h));
  EXPECT_TRUE(IsWindow(h));
}

// Keys typed on the desktop reach the focused window as key messages and characters.
TEST_F(X11HostTest, TypedKeysReachTheFocusedWindow) {
  HWND h = Frame(Bounds(200, 200, 300, 200), "Type here");
  SetFocus(h);
  const TPoint c = PointWithHit(h, HTCLIENT);
  Sh("xdotool mousemove " + std::to_string(c.X) + " " + std::to_string(c.Y + 50) + " click 1 sleep 0.3");
  gSeen = TSeen();
  Sh("xdotool type --delay 30 'aB1' && xdotool key Return sleep 0.3");
  EXPECT_EQ(gSeen.Chars, "aB1\r");
  const std::vector<int> want = {'A', VK_SHIFT, 'B', '1', VK_RETURN};
  EXPECT_EQ(gSeen.KeysDown, want);
}

// A window manager that ignores the hand-off (it names itself but does not move anything): the
// host drags the window itself, and the click after it is still an ordinary click. Runs on a
// desktop without a window manager (the test plays the ignoring one).
TEST_F(X11HostTest, AHandOffTheWindowManagerIgnoresIsDoneByTheHost) {
  if (!Prop32(Root, "_NET_SUPPORTING_WM_CHECK").empty()) GTEST_SKIP() << "needs a desktop without a window manager";
  xcb_window_t check = xcb_generate_id(C);
  xcb_create_window(C, XCB_COPY_FROM_PARENT, check, Root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    Screen->root_visual, 0, nullptr);
  xcb_change_property(C, XCB_PROP_MODE_REPLACE, check, Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 32, 1, &check);
  xcb_change_property(C, XCB_PROP_MODE_REPLACE, Root, Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 32, 1, &check);
  xcb_flush(C);
  Host->RunFor(100);
  HWND h = Frame(Bounds(150, 120, 400, 300), "Drag me anyway");
  const xcb_window_t x = Host->XWindowOf(h);
  Sh(Drag(PointWithHit(h, HTCAPTION), 200, 30));
  EXPECT_TRUE(WaitFor([&] { return XRect(x) == Bounds(350, 150, 400, 300); })) << XRect(x).Left << "," << XRect(x).Top;
  TRect ours;
  GetWindowRect(h, &ours);
  EXPECT_EQ(ours, XRect(x));
  EXPECT_EQ(GetCapture(), nullptr);
  gSeen = TSeen();
  const TPoint c = PointWithHit(h, HTCLIENT);
  Sh("xdotool mousemove " + std::to_string(c.X) + " " + std::to_string(c.Y + 60) + " sleep 0.1 click 1 sleep 0.1 mousemove " +
     std::to_string(c.X + 40) + " " + std::to_string(c.Y + 80) + " sleep 0.3");
  EXPECT_EQ(gSeen.ClientDown, 1);
  EXPECT_EQ(gSeen.ClientUp, 1);
  EXPECT_EQ(XRect(x), Bounds(350, 150, 400, 300));
  xcb_delete_property(C, Root, Atom("_NET_SUPPORTING_WM_CHECK"));
  xcb_destroy_window(C, check);
  xcb_flush(C);
}

// Double-clicking the caption maximises to the work area another window's strut leaves.
TEST_F(X11HostTest, DoubleClickOnTheCaptionMaximisesToTheWorkArea) {
  // a dock reserving 40 px at the bottom of the screen
  const int sw = Screen->width_in_pixels, sh = Screen->height_in_pixels;
  xcb_window_t dock = xcb_generate_id(C);
  xcb_create_window(C, XCB_COPY_FROM_PARENT, dock, Root, 0, std::int16_t(sh - 40), std::uint16_t(sw), 40, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, Screen->root_visual, 0, nullptr);
  xcb_atom_t dockType = Atom("_NET_WM_WINDOW_TYPE_DOCK");
  xcb_change_property(C, XCB_PROP_MODE_REPLACE, dock, Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dockType);
  const std::uint32_t strut[12] = {0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, std::uint32_t(sw - 1)};
  xcb_change_property(C, XCB_PROP_MODE_REPLACE, dock, Atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12, strut);
  xcb_map_window(C, dock);
  xcb_flush(C);
  ASSERT_TRUE(WaitFor([&] {
    auto wa = Prop32(Root, "_NET_WORKAREA");
    return wa.size() >= 4 && int(wa[3]) == sh - 40;
  }));
  HWND h = Frame(Bounds(200, 150, 500, 300), "Maximise me");
  const xcb_window_t x = Host->XWindowOf(h);
  const TPoint p = PointWithHit(h, HTCAPTION);
  Sh("xdotool mousemove " + std::to_string(p.X) + " " + std::to_string(p.Y) + " sleep 0.2 click --repeat 2 --delay 80 1");
  TRect ours;
  EXPECT_TRUE(WaitFor([&] {
    GetWindowRect(h, &ours);
    return IsZoomed(h) && XRect(x) == Bounds(0, 0, sw, sh - 40) && ours == XRect(x);
  }));
  EXPECT_TRUE(IsZoomed(h));
  EXPECT_EQ(XRect(x), Bounds(0, 0, sw, sh - 40));
  EXPECT_TRUE(HasAtom(x, "_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_VERT"));
  EXPECT_TRUE(HasAtom(x, "_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_HORZ"));
  EXPECT_EQ(ours, Bounds(0, 0, sw, sh - 40));
  // and back
  ShowWindow(h, SW_RESTORE);
  EXPECT_TRUE(WaitFor([&] { return XRect(x) == Bounds(200, 150, 500, 300); }));
  EXPECT_FALSE(HasAtom(x, "_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_VERT"));
  xcb_destroy_window(C, dock);
  xcb_flush(C);
}

// Each of the 8 grips shows its sizing cursor and sizes the window from its edge (through the
// window manager); a maximised window has none.
TEST_F(X11HostTest, EightGripsSizeTheWindowWithTheirCursorsAndNoneWhileMaximised) {
  struct TGrip {
    int Hit;
    LPCSTR Cursor;
    int L, T, R, B;  // which edges follow the drag
  };
  const TGrip grips[] = {
      {HTLEFT, IDC_SIZEWE, 1, 0, 0, 0},        {HTRIGHT, IDC_SIZEWE, 0, 0, 1, 0},
      {HTTOP, IDC_SIZENS, 0, 1, 0, 0},         {HTBOTTOM, IDC_SIZENS, 0, 0, 0, 1},
      {HTTOPLEFT, IDC_SIZENWSE, 1, 1, 0, 0},   {HTBOTTOMRIGHT, IDC_SIZENWSE, 0, 0, 1, 1},
      {HTTOPRIGHT, IDC_SIZENESW, 0, 1, 1, 0},  {HTBOTTOMLEFT, IDC_SIZENESW, 1, 0, 0, 1},
  };
  const TRect start = Bounds(300, 200, 400, 300);
  HWND h = Frame(start, "Size me");
  const xcb_window_t x = Host->XWindowOf(h);
  std::map<int, std::vector<std::uint32_t>> imageOf;  // cursor id -> server cursor pixels
  for (const TGrip& g : grips) {
    SCOPED_TRACE(g.Hit);
    SetWindowPos(h, nullptr, start.Left, start.Top, start.Width(), start.Height(), SWP_NOZORDER);
    ASSERT_TRUE(WaitFor([&] { return XRect(x) == start; }));
    const TPoint p = PointWithHit(h, g.Hit);
    Sh("xdotool mousemove " + std::to_string(p.X - 1) + " " + std::to_string(p.Y) + " sleep 0.1 mousemove " +
       std::to_string(p.X) + " " + std::to_string(p.Y) + " sleep 0.2");
    EXPECT_EQ(CursorShapeId(kxwin::CurrentCursor()), CursorShapeId(LoadCursor(nullptr, g.Cursor)));
    const int id = CursorShapeId(LoadCursor(nullptr, g.Cursor));
    auto img = CursorImage();
    if (imageOf.count(id))
      EXPECT_EQ(imageOf[id], img) << "the same sizing cursor at both ends";
    else
      imageOf[id] = img;
    Sh(Drag(p, 30, 24));
    const TRect want = Rect(start.Left + 30 * g.L, start.Top + 24 * g.T, start.Right + 30 * g.R, start.Bottom + 24 * g.B);
    EXPECT_TRUE(WaitFor([&] { return XRect(x) == want; })) << XRect(x).Left << "," << XRect(x).Top << " "
                                                         << XRect(x).Width() << "x" << XRect(x).Height();
    TRect ours;
    GetWindowRect(h, &ours);
    EXPECT_EQ(ours, XRect(x));
  }
  // four different cursors for the four directions
  ASSERT_EQ(imageOf.size(), 4u);
  for (auto a = imageOf.begin(); a != imageOf.end(); ++a)
    for (auto b = std::next(a); b != imageOf.end(); ++b) EXPECT_NE(a->second, b->second);
  // maximised: no grip on any edge, and a drag at the edge sizes nothing
  ShowWindow(h, SW_MAXIMIZE);
  ASSERT_TRUE(WaitFor([&] { return XRect(x).Left == 0 && XRect(x).Top == 0; }));
  TRect m = XRect(x);
  const TPoint edges[] = {{m.Left, m.Top + m.Height() / 2}, {m.Right - 1, m.Top + m.Height() / 2},
                          {m.Left + m.Width() / 2, m.Bottom - 1}, {m.Right - 1, m.Bottom - 1}};
  for (TPoint p : edges) {
    const LRESULT hit = SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(p.X, p.Y));
    EXPECT_FALSE(hit >= HTLEFT && hit <= HTBOTTOMRIGHT) << p.X << "," << p.Y;
  }
  Sh("xdotool mousemove " + std::to_string(m.Left + 1) + " " + std::to_string(m.Top + m.Height() / 2) + " sleep 0.2");
  EXPECT_EQ(CursorShapeId(kxwin::CurrentCursor()), CursorShapeId(LoadCursor(nullptr, IDC_ARROW)));
  Sh(Drag({m.Right - 1, m.Bottom - 1}, -40, -40));
  EXPECT_EQ(XRect(x), m);
}

// The shadow takes presses only in its band along the frame: further out, a click reaches the
// window below it (another application's).
TEST_F(X11HostTest, AClickInTheShadowOutsideTheBandReachesTheWindowBelow) {
  StartPicom();
  // another application's window, below where the shadow will be
  xcb_window_t below = xcb_generate_id(C);
  const std::uint32_t values[] = {0xFF00FFu, 1, XCB_EVENT_MASK_BUTTON_PRESS};
  xcb_create_window(C, XCB_COPY_FROM_PARENT, below, Root, 250, 150, 200, 400, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    Screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  xcb_map_window(C, below);
  const std::uint32_t bottom = XCB_STACK_MODE_BELOW;  // under everything, as a window left behind
  xcb_configure_window(C, below, XCB_CONFIG_WINDOW_STACK_MODE, &bottom);
  xcb_flush(C);
  Host->RunFor(100);
  const TRect form = Bounds(400, 250, 300, 200);
  HWND owner = Frame(form, "With a shadow");
  const int margin = 30;
  HWND shadow = CreateWindowEx(WS_EX_LAYERED | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, "KxTestShadow", "", WS_POPUP,
                               form.Left - margin, form.Top - margin, form.Width() + 2 * margin,
                               form.Height() + 2 * margin, owner, nullptr, nullptr, nullptr);
  {
    // a soft black band around the form's place
    TBitmap32 img(form.Width() + 2 * margin, form.Height() + 2 * margin);
    img.Clear(0x60000000u);
    img.FillRectS(margin, margin, margin + form.Width(), margin + form.Height(), 0);
    PremultiplyBitmap32(img);
    HDC mem = CreateBitmap32DC(&img);
    POINT dst{form.Left - margin, form.Top - margin}, src{0, 0};
    SIZE size{img.Width(), img.Height()};
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(UpdateLayeredWindow(shadow, nullptr, &dst, &size, mem, &src, 0, &bf, ULW_ALPHA));
    DeleteDC(mem);
  }
  ShowWindow(shadow, SW_SHOWNOACTIVATE);
  ASSERT_TRUE(WaitFor([&] { return Host->XWindowOf(shadow) && Viewable(Host->XWindowOf(shadow)); }));
  Host->RunFor(300);
  auto pressesBelow = [&] {
    int n = 0;
    while (xcb_generic_event_t* e = xcb_poll_for_event(C)) {
      if ((e->response_type & 0x7F) == XCB_BUTTON_PRESS) n++;
      std::free(e);
    }
    return n;
  };
  pressesBelow();
  const int y = form.Top + form.Height() / 2;
  // 20 px out from the frame: shadow, but outside the band
  Sh("xdotool mousemove " + std::to_string(form.Left - 20) + " " + std::to_string(y) + " sleep 0.1 click 1 sleep 0.3");
  EXPECT_EQ(pressesBelow(), 1);
  EXPECT_EQ(gShadowPresses, 0);
  // 3 px out: the band, which sizes the form
  Sh("xdotool mousemove " + std::to_string(form.Left - 3) + " " + std::to_string(y) + " sleep 0.1 click 1 sleep 0.3");
  EXPECT_EQ(pressesBelow(), 0);
  EXPECT_EQ(gShadowPresses, 1);
  // the frame itself takes its clicks
  Sh("xdotool mousemove " + std::to_string(form.Left + 50) + " " + std::to_string(y) + " sleep 0.1 click 1 sleep 0.3");
  EXPECT_EQ(pressesBelow(), 0);
  xcb_destroy_window(C, below);
  xcb_flush(C);
}

// The compositor going away turns per-pixel alpha into a shape (no black where the window is
// transparent); coming back, the alpha (and the shadow with it) returns.
TEST_F(X11HostTest, CompositorGoingAndComingBackSwitchesBetweenShapeAndAlpha) {
  StartPicom();
  // magenta below the corner of the layered window
  xcb_window_t below = xcb_generate_id(C);
  const std::uint32_t values[] = {0xFF00FFu, 1};
  xcb_create_window(C, XCB_COPY_FROM_PARENT, below, Root, 500, 300, 100, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    Screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
  xcb_map_window(C, below);
  xcb_flush(C);
  Host->RunFor(100);
  HWND h = CreateWindowEx(WS_EX_LAYERED | WS_EX_TOOLWINDOW, "KxTestPopup", "", WS_POPUP, 520, 320, 200, 120, nullptr,
                          nullptr, nullptr, nullptr);
  {
    // opaque blue with a transparent 16 x 16 corner at the top left
    TBitmap32 img(200, 120);
    img.Clear(0xFF2050C0u);
    img.FillRectS(0, 0, 16, 16, 0);
    PremultiplyBitmap32(img);
    HDC mem = CreateBitmap32DC(&img);
    POINT dst{520, 320}, src{0, 0};
    SIZE size{200, 120};
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(UpdateLayeredWindow(h, nullptr, &dst, &size, mem, &src, 0, &bf, ULW_ALPHA));
    DeleteDC(mem);
  }
  ShowWindow(h, SW_SHOWNOACTIVATE);
  ASSERT_TRUE(WaitFor([&] { return Host->XWindowOf(h) && Viewable(Host->XWindowOf(h)); }));
  const xcb_window_t x = Host->XWindowOf(h);
  auto shaped = [&] {
    xcb_shape_query_extents_reply_t* r = xcb_shape_query_extents_reply(C, xcb_shape_query_extents(C, x), nullptr);
    const bool s = r && r->bounding_shaped;
    std::free(r);
    return s;
  };
  auto rootPixel = [&](int px, int py) {
    xcb_get_image_reply_t* r = xcb_get_image_reply(
        C, xcb_get_image(C, XCB_IMAGE_FORMAT_Z_PIXMAP, Root, std::int16_t(px), std::int16_t(py), 1, 1, ~0u), nullptr);
    std::uint32_t v = r ? *reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(r)) & 0xFFFFFFu : 0;
    std::free(r);
    return v;
  };
  Host->RunFor(200);
  EXPECT_FALSE(shaped()) << "per-pixel alpha goes to the compositor";
  StopPicom();
  EXPECT_TRUE(WaitFor([&] { return shaped(); })) << "without a compositor the transparent corner is cut away";
  Host->RunFor(200);
  EXPECT_EQ(rootPixel(524, 324), 0xFF00FFu) << "no black corner";
  EXPECT_EQ(rootPixel(600, 380), 0x2050C0u);
  StartPicom();
  EXPECT_TRUE(WaitFor([&] { return !shaped(); })) << "the compositor back: alpha again";
  xcb_destroy_window(C, below);
  xcb_flush(C);
}

// With two monitors side by side, a menu opened at the inner edge of the left one flips to stay
// on it, and a click outside (on the other monitor) closes it.
TEST_F(X11HostTest, AMenuAtAMonitorsEdgeStaysOnItAndClosesOnAnOutsideClick) {
  const int sw = Screen->width_in_pixels, sh = Screen->height_in_pixels, half = sw / 2;
  // the left monitor takes the screen's output (so the whole-screen monitor goes), the right one none
  Sh("out=$(xrandr --listmonitors | awk 'NR==2{print $NF}'); xrandr --setmonitor KXLEFT " + std::to_string(half) +
     "/100x" + std::to_string(sh) + "/100+0+0 $out >/dev/null && xrandr --setmonitor KXRIGHT " +
     std::to_string(sw - half) + "/100x" + std::to_string(sh) + "/100+" + std::to_string(half) + "+0 none");
  ASSERT_TRUE(WaitFor([&] { return kxwin::GetMonitors().size() == 2; }));
  HWND owner = Frame(Bounds(100, 200, 400, 300), "Menu owner");
  HMENU menu = CreatePopupMenu();
  for (const char* item : {"First item with a long text", "Second", "Third", "Fourth"})
    AppendMenu(menu, MF_STRING, 100, item);
  static TRect gMenuRect;
  static std::uint32_t gMenuX;
  static kxhost::TX11Host* gHost;
  static X11HostTest* gTest;
  gMenuRect = TRect();
  gMenuX = 0;
  gHost = Host.get();
  gTest = this;
  SetTimer(owner, 1, 500, [](HWND, UINT, UINT_PTR, DWORD) {
    for (const auto& t : kxwin::EnumTopLevel())
      if (t.Visible && GetClassNameStr(t.Handle) == "#32768") {
        gMenuX = gHost->XWindowOf(t.Handle);
        if (gMenuX) gMenuRect = gTest->XRect(gMenuX);
      }
  });
  SetTimer(owner, 2, 6000, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });  // never hang
  pid_t clicker = ShAsync("sleep 1.2; xdotool mousemove " + std::to_string(half + 300) + " 600 sleep 0.1 click 1");
  const BOOL chosen = TrackPopupMenu(menu, TPM_RETURNCMD, half - 10, 300, 0, owner, nullptr);
  KillTimer(owner, 1);
  KillTimer(owner, 2);
  int status = 0;
  waitpid(clicker, &status, 0);
  EXPECT_EQ(chosen, 0);
  ASSERT_NE(gMenuX, 0u) << "the menu was an X window";
  EXPECT_TRUE(HasAtom(gMenuX, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_POPUP_MENU"));
  EXPECT_LE(gMenuRect.Right, half) << "flipped to stay on the left monitor";
  EXPECT_GE(gMenuRect.Left, 0);
  EXPECT_LE(gMenuRect.Right, half - 10 + 1);
  Host->RunFor(200);
  for (const auto& t : kxwin::EnumTopLevel())
    EXPECT_FALSE(t.Visible && GetClassNameStr(t.Handle) == "#32768") << "closed by the outside click";
  DestroyMenu(menu);
  Sh("xrandr --delmonitor KXLEFT; xrandr --delmonitor KXRIGHT");
}


// Minimising goes to the desktop as the iconic state and back; the desktop's own requests (close,
// restore) come back to the window system.
TEST_F(X11HostTest, MinimiseRestoreAndCloseFollowTheDesktop) {
  HWND h = Frame(Bounds(200, 150, 400, 300), "Minimise me");
  const xcb_window_t x = Host->XWindowOf(h);
  auto wmState = [&] {
    auto v = Prop32(x, "WM_STATE");
    return v.empty() ? -1 : int(v[0]);
  };
  ShowWindow(h, SW_MINIMIZE);
  EXPECT_TRUE(WaitFor([&] { return wmState() == 3; })) << "iconic on the desktop";
  EXPECT_FALSE(Viewable(x));
  // the desktop restores it (a click on its task bar entry)
  Sh("xdotool windowactivate " + std::to_string(x) + " sleep 0.3");
  EXPECT_TRUE(WaitFor([&] { return !IsIconic(h) && wmState() == 1; }));
  EXPECT_TRUE(Viewable(x));
  EXPECT_EQ(XRect(x), Bounds(200, 150, 400, 300));
  // the desktop asks it to close
  xcb_client_message_event_t m{};
  m.response_type = XCB_CLIENT_MESSAGE;
  m.format = 32;
  m.window = x;
  m.type = Atom("WM_PROTOCOLS");
  m.data.data32[0] = Atom("WM_DELETE_WINDOW");
  m.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(C, 0, x, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
  xcb_flush(C);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(h); })) << "WM_CLOSE destroyed it";
}

// A sync request is answered (the counter set to its value) once the window has its new size.
TEST_F(X11HostTest, SyncRequestIsAnsweredAfterTheResize) {
  HWND h = Frame(Bounds(200, 150, 400, 300), "Sync");
  const xcb_window_t x = Host->XWindowOf(h);
  auto counter = Prop32(x, "_NET_WM_SYNC_REQUEST_COUNTER");
  ASSERT_EQ(counter.size(), 1u);
  xcb_client_message_event_t m{};
  m.response_type = XCB_CLIENT_MESSAGE;
  m.format = 32;
  m.window = x;
  m.type = Atom("WM_PROTOCOLS");
  m.data.data32[0] = Atom("_NET_WM_SYNC_REQUEST");
  m.data.data32[1] = XCB_CURRENT_TIME;
  m.data.data32[2] = 4242;  // low, high
  m.data.data32[3] = 0;
  xcb_send_event(C, 0, x, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
  const std::uint32_t size[] = {520, 340};
  xcb_configure_window(C, x, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
  xcb_flush(C);
  auto value = [&] {
    xcb_sync_query_counter_reply_t* r = xcb_sync_query_counter_reply(C, xcb_sync_query_counter(C, counter[0]), nullptr);
    const std::int64_t v = r ? (std::int64_t(r->counter_value.hi) << 32) | r->counter_value.lo : -1;
    std::free(r);
    return v;
  };
  EXPECT_TRUE(WaitFor([&] { return value() == 4242; }));
  TRect ours;
  GetWindowRect(h, &ours);
  EXPECT_EQ(ours.Width(), 520);
  EXPECT_EQ(ours.Height(), 340);
}

// An open menu also closes on Escape and when another application takes the focus.
TEST_F(X11HostTest, AMenuClosesOnEscapeAndOnFocusLoss) {
  // another application's managed window to hand the focus to
  xcb_window_t other = xcb_generate_id(C);
  xcb_create_window(C, XCB_COPY_FROM_PARENT, other, Root, 700, 100, 200, 150, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    Screen->root_visual, 0, nullptr);
  xcb_map_window(C, other);
  xcb_flush(C);
  HWND owner = Frame(Bounds(100, 200, 400, 300), "Menu owner");
  struct TCase {
    const char* Name;
    std::string Command;
  };
  const TCase cases[] = {{"Escape", "xdotool key Escape"},
                         {"focus to another application", "xdotool windowactivate " + std::to_string(other)}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetForegroundWindow(owner);
    Sh("xdotool windowactivate --sync " + std::to_string(Host->XWindowOf(owner)) + " sleep 0.3");
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 100, "Item");
    AppendMenu(menu, MF_STRING, 101, "Another item");
    SetTimer(owner, 2, 6000, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });  // never hang
    pid_t closer = ShAsync("sleep 0.8; " + c.Command);
    const std::uint64_t start = kxwin::ClockNow();
    const BOOL chosen = TrackPopupMenu(menu, TPM_RETURNCMD, 200, 300, 0, owner, nullptr);
    const std::uint64_t took = kxwin::ClockNow() - start;
    KillTimer(owner, 2);
    int status = 0;
    waitpid(closer, &status, 0);
    EXPECT_EQ(chosen, 0);
    EXPECT_LT(took, 5000u) << "closed by the " << c.Name << ", not by the safety timer";
    DestroyMenu(menu);
  }
  xcb_destroy_window(C, other);
  xcb_flush(C);
}

}  // namespace
