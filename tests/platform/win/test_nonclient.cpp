// Non-client messages in the order a real window gets them, default frame metrics and hit tests.
#include "helpers_win.h"

namespace {

// Seq keeps only these messages, so hit tests, cursor and paint messages do not disturb the
// expected strings.
const std::set<UINT> kLifecycle = {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                                   WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_ACTIVATEAPP,
                                   WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS, WM_NCPAINT,
                                   WM_ERASEBKGND, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY, WM_QUERYOPEN};

class NonClientTest : public WinTest {
 protected:
  std::string Seq(HWND h) { return Names(Rec().Ids(h, kLifecycle)); }
  // Returns the SWP flags of the last recorded message. When no such message exists it returns
  // 0xFFFFFFFF, which differs from every expected value below.
  UINT Flags(HWND h, UINT msg) {
    const RecordedMsg* m = Rec().Last(h, msg);
    return m ? m->SwpFlags : 0xFFFFFFFF;
  }
};

TEST_F(NonClientTest, CreateShowMoveSizeSequences) {
  HWND h = MakeWindow(WS_OVERLAPPEDWINDOW, 0, Bounds(100, 100, 400, 300));
  ASSERT_TRUE(IsWindow(h));
  EXPECT_EQ(Seq(h), "GETMINMAXINFO NCCREATE NCCALCSIZE CREATE SIZE MOVE");
  EXPECT_EQ(GetWindowTextStr(h), "test");  // set by the default WM_NCCREATE

  Rec().Clear();
  // Returns the earlier visibility, which is false because the window was created without
  // WS_VISIBLE.
  EXPECT_FALSE(ShowWindow(h, SW_SHOW));
  EXPECT_EQ(Seq(h),
            "SHOWWINDOW WINDOWPOSCHANGING ACTIVATEAPP NCACTIVATE ACTIVATE SETFOCUS NCPAINT ERASEBKGND "
            "WINDOWPOSCHANGED");
  EXPECT_EQ(Flags(h, WM_WINDOWPOSCHANGING), SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE);
  // Only the low byte is compared, so extra higher bits in the changed notification do not matter.
  EXPECT_EQ(Flags(h, WM_WINDOWPOSCHANGED) & 0xFF, SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE);
  EXPECT_EQ(GetActiveWindow(), h);
  EXPECT_EQ(GetFocus(), h);
  // Painting the client comes later, from the queue.
  EXPECT_EQ(Rec().Count(h, WM_PAINT), 0);
  // The queued WM_PAINT is dispatched here.
  kxwin::PumpMessages();
  EXPECT_EQ(Rec().Count(h, WM_PAINT), 1);

  Rec().Clear();
  // A pure move sends no WM_NCCALCSIZE or WM_SIZE, only WM_MOVE after the change.
  SetWindowPos(h, nullptr, 150, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(Seq(h), "WINDOWPOSCHANGING WINDOWPOSCHANGED MOVE");
  RECT r;
  GetWindowRect(h, &r);
  // Bounds takes left, top, width and height, so the 400×300 size is kept at the new position.
  EXPECT_EQ(r, Bounds(150, 120, 400, 300));

  Rec().Clear();
  // A resize asks for the track limits, recomputes the client area, repaints the frame, and sends
  // WM_SIZE last.
  SetWindowPos(h, nullptr, 0, 0, 500, 350, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(Seq(h), "WINDOWPOSCHANGING GETMINMAXINFO NCCALCSIZE NCPAINT ERASEBKGND WINDOWPOSCHANGED SIZE");
  const RecordedMsg* size = Rec().Last(h, WM_SIZE);
  RECT c;
  GetClientRect(h, &c);
  EXPECT_EQ(size->WParam, SIZE_RESTORED);
  // The client rectangle starts at 0,0, so Right and Bottom are the width and height packed into
  // the low and high words.
  EXPECT_EQ(size->LParam, MAKELPARAM(c.Right, c.Bottom));
}

TEST_F(NonClientTest, MaximiseMinimiseRestoreAndCloseSequences) {
  HWND h = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, Bounds(100, 100, 400, 300));
  kxwin::PumpMessages();
  MONITORINFO mi;
  ASSERT_TRUE(GetMonitorInfo(MonitorFromWindow(h, MONITOR_DEFAULTTONEAREST), &mi));

  Rec().Clear();
  SendMessage(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_EQ(Seq(h),
            "SYSCOMMAND GETMINMAXINFO WINDOWPOSCHANGING GETMINMAXINFO NCCALCSIZE NCPAINT ERASEBKGND "
            "WINDOWPOSCHANGED MOVE SIZE");
  // Maximising must carry both the state-change and frame-change bits; other bits are ignored.
  EXPECT_EQ(Flags(h, WM_WINDOWPOSCHANGING) & (SWP_STATECHANGED | SWP_FRAMECHANGED), SWP_STATECHANGED | SWP_FRAMECHANGED);
  EXPECT_EQ(Rec().Last(h, WM_SIZE)->WParam, SIZE_MAXIMIZED);
  EXPECT_TRUE(IsZoomed(h));
  // Maximised: the frame hangs over the work area's edges, the client fills it.
  RECT c{};
  GetClientRect(h, &c);
  POINT o{0, 0};
  ClientToScreen(h, &o);
  // The client origin sits at the work area's left edge, and the client width equals the work
  // area's width.
  EXPECT_EQ(o.X, mi.rcWork.Left);
  EXPECT_EQ(c.Right, mi.rcWork.Width());

  Rec().Clear();
  SendMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_EQ(Seq(h),
            "SYSCOMMAND WINDOWPOSCHANGING GETMINMAXINFO NCCALCSIZE NCPAINT WINDOWPOSCHANGED MOVE SIZE NCACTIVATE "
            "NCPAINT ACTIVATE ACTIVATEAPP KILLFOCUS");
  UINT minFlags = Flags(h, WM_WINDOWPOSCHANGING);
  EXPECT_EQ(minFlags & 0x8170u, 0x8170u);  // state change, no copy bits, show, frame changed, no activate
  EXPECT_EQ(Rec().Last(h, WM_SIZE)->WParam, SIZE_MINIMIZED);
  EXPECT_TRUE(IsIconic(h));
  EXPECT_FALSE(IsZoomed(h));
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_EQ(GetActiveWindow(), nullptr);

  // Restoring a window minimised from maximised brings it back maximised.
  Rec().Clear();
  SendMessage(h, WM_SYSCOMMAND, SC_RESTORE, 0);
  std::string seq = Seq(h);
  // rfind with position 0 only checks that the sequence starts with this prefix; the rest is not
  // fixed.
  EXPECT_EQ(seq.rfind("SYSCOMMAND QUERYOPEN GETMINMAXINFO WINDOWPOSCHANGING", 0), 0u) << seq;
  EXPECT_EQ(Flags(h, WM_WINDOWPOSCHANGING) & SWP_STATECHANGED, SWP_STATECHANGED);
  EXPECT_EQ(Rec().Last(h, WM_SIZE)->WParam, SIZE_MAXIMIZED);
  EXPECT_TRUE(IsZoomed(h));
  EXPECT_EQ(GetActiveWindow(), h);

  Rec().Clear();
  // A second restore returns to the normal rectangle remembered from before maximising.
  SendMessage(h, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_EQ(Rec().Last(h, WM_SIZE)->WParam, SIZE_RESTORED);
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r, Bounds(100, 100, 400, 300));

  Rec().Clear();
  SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(Seq(h),
            "SYSCOMMAND CLOSE WINDOWPOSCHANGING NCACTIVATE ACTIVATE ACTIVATEAPP KILLFOCUS WINDOWPOSCHANGED DESTROY "
            "NCDESTROY");
  // Log holds every recorded message, so index 2 is the hide request only when nothing outside
  // kLifecycle is recorded between WM_SYSCOMMAND, WM_CLOSE and that request.
  EXPECT_EQ(Rec().Log[2].SwpFlags, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(NonClientTest, ShowWindowCommandsSetTheState) {
  struct Case {
    int Cmd;
    bool Visible, Iconic, Zoomed, Active;
  };
  const Case cases[] = {
      {SW_SHOWNORMAL, true, false, false, true},   {SW_SHOWMINIMIZED, true, true, false, true},
      {SW_SHOWMAXIMIZED, true, false, true, true}, {SW_SHOWNOACTIVATE, true, false, false, false},
      {SW_SHOW, true, false, false, true},         {SW_MINIMIZE, true, true, false, false},
      {SW_SHOWMINNOACTIVE, true, true, false, false}, {SW_SHOWNA, true, false, false, false},
      {SW_RESTORE, true, false, false, true},      {SW_HIDE, false, false, false, false},
  };
  // Each command is applied to a fresh hidden window. The normal position stays the creation
  // rectangle whatever the command, and destroying the window keeps it from affecting the next
  // case's active-window check.
  for (const Case& c : cases) {
    HWND h = MakeWindow(WS_OVERLAPPEDWINDOW, 0, Bounds(10, 10, 300, 200));
    ShowWindow(h, c.Cmd);
    EXPECT_EQ(bool(IsWindowVisible(h)), c.Visible) << c.Cmd;
    EXPECT_EQ(bool(IsIconic(h)), c.Iconic) << c.Cmd;
    EXPECT_EQ(bool(IsZoomed(h)), c.Zoomed) << c.Cmd;
    EXPECT_EQ(GetActiveWindow() == h, c.Active) << c.Cmd;
    WINDOWPLACEMENT wp;
    GetWindowPlacement(h, &wp);
    EXPECT_EQ(wp.rcNormalPosition, Bounds(10, 10, 300, 200)) << c.Cmd;
    DestroyWindow(h);
  }
}

TEST_F(NonClientTest, CreatedMaximisedAndMinMaxInfoLimits) {
  // The application's WM_GETMINMAXINFO answer decides the maximised rectangle and the track limits.
  Rec().Override = [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m != WM_GETMINMAXINFO) return std::nullopt;
    auto* mmi = reinterpret_cast<MINMAXINFO*>(l);
    mmi->ptMaxPosition = Point(5, 6);
    mmi->ptMaxSize = Point(600, 400);
    mmi->ptMinTrackSize = Point(200, 150);
    return 0;
  };
  HWND h = MakeWindow(WS_OVERLAPPEDWINDOW | WS_MAXIMIZE | WS_VISIBLE, 0, Bounds(50, 50, 300, 200));
  ASSERT_TRUE(IsZoomed(h));
  MONITORINFO mi;
  GetMonitorInfo(MonitorFromWindow(h, MONITOR_DEFAULTTONEAREST), &mi);
  RECT r;
  GetWindowRect(h, &r);
  // ptMaxPosition is taken relative to the monitor origin, so the window lands at (left + 5, top +
  // 6) with size 600×400.
  EXPECT_EQ(r, Bounds(mi.rcMonitor.Left + 5, mi.rcMonitor.Top + 6, 600, 400));
  ShowWindow(h, SW_RESTORE);
  GetWindowRect(h, &r);
  EXPECT_EQ(r, Bounds(50, 50, 300, 200));
  // Sizing below the minimum track size is refused by the default WM_WINDOWPOSCHANGING.
  SetWindowPos(h, nullptr, 0, 0, 50, 40, SWP_NOMOVE | SWP_NOZORDER);
  GetWindowRect(h, &r);
  // The requested 50×40 is raised to the 200×150 minimum.
  EXPECT_EQ(r.Width(), 200);
  EXPECT_EQ(r.Height(), 150);
}

TEST_F(NonClientTest, NcCalcSizeProposedRectangleInShrunkRectangleOut) {
  // A window owning its frame: 3 px sides and bottom, 27 px title.
  Rec().Override = [](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_NCCALCSIZE) {
      // A nonzero wParam means the NCCALCSIZE_PARAMS form, where rgrc[0] is shrunk; zero means
      // lParam is a single RECT.
      RECT* r = w ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(l)->rgrc[0] : reinterpret_cast<RECT*>(l);
      r->Left += 3;
      r->Top += 27;
      r->Right -= 3;
      r->Bottom -= 3;
      return 0;
    }
    if (m == WM_NCPAINT) return 0;  // nothing drawn by the system
    return std::nullopt;
  };
  HWND h = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, Bounds(100, 50, 300, 200));
  RECT c;
  GetClientRect(h, &c);
  // 300 − 3 − 3 = 294 and 200 − 27 − 3 = 170.
  EXPECT_EQ(c, Rect(0, 0, 294, 170));
  POINT p{0, 0};
  ClientToScreen(h, &p);
  // 100 + 3 = 103 and 50 + 27 = 77.
  EXPECT_EQ(p, Point(103, 77));
  // The system frame is never drawn: the non-client pixels are the untouched surface.
  kxwin::PumpMessages();
  // Window DC coordinates start at the window's top-left, so (1, 1) lies inside the 3 px side
  // frame.
  HDC wdc = GetWindowDC(h);
  EXPECT_EQ(GetPixel(wdc, 1, 1), RGB(255, 255, 255));
  ReleaseDC(h, wdc);

  // Growing the window sends the proposed (new) rectangle and the old ones.
  NCCALCSIZE_PARAMS seen{};
  Rec().Override = [&seen](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_NCCALCSIZE && w) {
      auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(l);
      // The copy is taken before shrinking, so it holds the rectangles exactly as proposed.
      seen = *p;
      p->rgrc[0].Left += 3;
      p->rgrc[0].Top += 27;
      p->rgrc[0].Right -= 3;
      p->rgrc[0].Bottom -= 3;
      return 0;
    }
    return std::nullopt;
  };
  SetWindowPos(h, nullptr, 0, 0, 320, 220, SWP_NOMOVE | SWP_NOZORDER);
  // rgrc[0] is the new window rectangle and rgrc[1] the old one. rgrc[2] is the old client area in
  // screen coordinates: 100 + 300 − 3 = 397 and 50 + 200 − 3 = 247.
  EXPECT_EQ(seen.rgrc[0], Bounds(100, 50, 320, 220));
  EXPECT_EQ(seen.rgrc[1], Bounds(100, 50, 300, 200));
  EXPECT_EQ(seen.rgrc[2], Rect(103, 77, 397, 247));
  GetClientRect(h, &c);
  // 320 − 6 = 314 and 220 − 30 = 190.
  EXPECT_EQ(c, Rect(0, 0, 314, 190));
}

TEST_F(NonClientTest, DefaultHitTestOfAStandardFrame) {
  HWND h = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, Bounds(100, 100, 400, 300));
  RECT wr, cr;
  GetWindowRect(h, &wr);
  GetClientRect(h, &cr);
  POINT co{0, 0};
  ClientToScreen(h, &co);
  // frame is the left border width. captionMid is halfway between the window top and the client
  // top, which lies in the caption band.
  int frame = co.X - wr.Left;
  int captionMid = (wr.Top + co.Y) / 2;
  auto hit = [&](int x, int y) { return int(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(x, y))); };
  struct Case {
    int X, Y, Expected;
  };
  const Case cases[] = {
      {wr.Left, wr.Top, HTTOPLEFT},
      {wr.Right - 1, wr.Top, HTTOPRIGHT},
      {wr.Left, wr.Bottom - 1, HTBOTTOMLEFT},
      {wr.Right - 1, wr.Bottom - 1, HTBOTTOMRIGHT},
      {wr.Left + 200, wr.Top, HTTOP},
      {wr.Left + 200, wr.Bottom - 1, HTBOTTOM},
      {wr.Left, wr.Top + 150, HTLEFT},
      {wr.Right - 1, wr.Top + 150, HTRIGHT},
      {wr.Left + 200, captionMid, HTCAPTION},
      {wr.Right - frame - 2, captionMid, HTCLOSE},
      {co.X + 10, co.Y + 10, HTCLIENT},
      {wr.Right + 5, wr.Top + 5, HTNOWHERE},
  };
  for (const Case& c : cases) EXPECT_EQ(hit(c.X, c.Y), c.Expected) << c.X << "," << c.Y;
  // A maximised window cannot be sized from its edges.
  ShowWindow(h, SW_MAXIMIZE);
  GetWindowRect(h, &wr);
  // Only the corner is checked: it must not report a sizing code once the window is maximised.
  EXPECT_NE(hit(wr.Left + 1, wr.Top + 1), HTTOPLEFT);
}

TEST_F(NonClientTest, HitTestPointsAreSigned16BitScreenCoordinates) {
  // A window left of and above the origin (a monitor there) gets negative coordinates in LParam.
  HWND h = MakeWindow(WS_POPUP | WS_VISIBLE, 0, Bounds(-300, -200, 200, 100));
  int seenX = 0, seenY = 0;
  Rec().Override = [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_NCHITTEST) {
      seenX = GET_X_LPARAM(l);
      seenY = GET_Y_LPARAM(l);
    }
    return std::nullopt;
  };
  // WindowFromPoint sends WM_NCHITTEST with the point. The window spans x −300…−100 and y
  // −200…−100, so (−250, −150) is inside it.
  EXPECT_EQ(WindowFromPoint(Point(-250, -150)), h);
  EXPECT_EQ(seenX, -250);
  EXPECT_EQ(seenY, -150);
  // Masking to 32 bits leaves the value unchanged, so MAKELPARAM does not sign-extend into higher
  // bits.
  EXPECT_EQ(MAKELPARAM(-250, -150) & 0xFFFFFFFF, MAKELPARAM(-250, -150));
  // The X word 0xFFFF reads back as −1 through sign extension, while 32767 stays positive.
  EXPECT_EQ(GET_X_LPARAM(MAKELPARAM(-1, 32767)), -1);
  EXPECT_EQ(GET_Y_LPARAM(MAKELPARAM(-1, 32767)), 32767);
}

TEST_F(NonClientTest, NonClientMouseMessagesCarryHitCodeAndScreenPoint) {
  HWND h = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, Bounds(100, 100, 400, 300));
  kxwin::PumpMessages();
  Rec().Clear();
  kxwin::InjectMouseMove(300, 110);
  kxwin::PumpMessages();
  const RecordedMsg* m = Rec().Last(h, WM_NCMOUSEMOVE);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(int(m->WParam), HTCAPTION);
  EXPECT_EQ(m->LParam, MAKELPARAM(300, 110));
  const RecordedMsg* sc = Rec().Last(h, WM_SETCURSOR);
  ASSERT_NE(sc, nullptr);
  // The low word is the hit code, and the high word is the mouse message that caused the cursor
  // query.
  EXPECT_EQ(LOWORD(std::uintptr_t(sc->LParam)), HTCAPTION);
  EXPECT_EQ(HIWORD(std::uintptr_t(sc->LParam)), WM_MOUSEMOVE);
  // The default cursor for a sizing edge.
  kxwin::InjectMouseMove(100, 250);
  kxwin::PumpMessages();
  EXPECT_EQ(CursorShapeId(GetCursor()), 32644);  // IDC_SIZEWE
}

TEST_F(NonClientTest, CaptionDoubleClickMaximisesAndCloseButtonCloses) {
  HWND h = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, Bounds(100, 100, 400, 300));
  kxwin::InjectClick(300, 110);
  // Two clicks at the same point with no clock advance between them are expected to form a caption
  // double-click.
  kxwin::InjectClick(300, 110);
  kxwin::PumpMessages();
  EXPECT_EQ(Rec().Count(h, WM_NCLBUTTONDBLCLK), 1);
  EXPECT_TRUE(IsZoomed(h));
  RECT wr;
  GetWindowRect(h, &wr);
  POINT co{0, 0};
  ClientToScreen(h, &co);
  int frame = co.X - wr.Left;
  // The clock is moved forward so the next click is not paired with the earlier ones as a
  // double-click.
  kxwin::AdvanceClock(1000);
  // frame + 2 px in from the right edge and frame + 4 px down lands on the maximised window's
  // close button.
  kxwin::InjectClick(wr.Right - frame - 2, wr.Top + frame + 4);
  kxwin::PumpMessages();
  EXPECT_FALSE(IsWindow(h));
}

}  // namespace
