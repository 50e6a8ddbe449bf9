// The modal move and size loops: driven by injected mouse input, bracketed by
// WM_ENTERSIZEMOVE / WM_EXITSIZEMOVE, with timers and posted messages still running, and always
// ending (button release, Escape, cancel mode, lost capture, destroyed window or starvation).
#include "helpers_win.h"

namespace {

class ModalTest : public WinTest {
 protected:
  HWND Frame() { return MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, Bounds(100, 100, 400, 300)); }
  RECT WinRect(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
  }
};

TEST_F(ModalTest, CaptionDragMovesWindowByMouseDelta) {
  HWND h = Frame();
  kxwin::PumpMessages();
  Rec().Clear();
  // Press on the caption, drag by (+30, +20) in two steps, release.
  kxwin::InjectMouseMove(300, 110);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, 300, 110);
  kxwin::InjectMouseMove(310, 115);
  kxwin::InjectMouseMove(330, 130);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, false, 330, 130);
  kxwin::PumpMessages();
  EXPECT_EQ(WinRect(h), Bounds(130, 120, 400, 300));
  const std::set<UINT> keep = {WM_NCLBUTTONDOWN, WM_SYSCOMMAND, WM_ENTERSIZEMOVE, WM_MOVING, WM_CAPTURECHANGED,
                               WM_EXITSIZEMOVE};
  EXPECT_EQ(Names(Rec().Ids(h, keep)), "NCLBUTTONDOWN SYSCOMMAND ENTERSIZEMOVE MOVING MOVING MOVING CAPTURECHANGED EXITSIZEMOVE");
  EXPECT_EQ(Rec().Last(h, WM_SYSCOMMAND)->WParam, SC_DRAGMOVE);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ModalTest, MovingRectangleCanBeAdjustedByTheWindow) {
  HWND h = Frame();
  // The window keeps its top at 100 whatever the mouse does.
  Rec().Override = [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_MOVING) {
      RECT* r = reinterpret_cast<RECT*>(l);
      int hgt = r->Height();
      r->Top = 100;
      r->Bottom = 100 + hgt;
      return TRUE;
    }
    return std::nullopt;
  };
  kxwin::InjectMouseMove(300, 110);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, 300, 110);
  kxwin::InjectMouseMove(350, 190);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, false, 350, 190);
  kxwin::PumpMessages();
  EXPECT_EQ(WinRect(h), Bounds(150, 100, 400, 300));
}

TEST_F(ModalTest, SizeLoopFromEachEdgeHonoursMinimumTrackSize) {
  struct Case {
    WPARAM Edge;
    int Dx, Dy;
    TRect Expected;
  };
  const Case cases[] = {
      {WMSZ_RIGHT, 50, 0, Bounds(100, 100, 450, 300)},
      {WMSZ_BOTTOM, 0, 40, Bounds(100, 100, 400, 340)},
      {WMSZ_LEFT, -20, 0, Bounds(80, 100, 420, 300)},
      {WMSZ_TOPLEFT, 10, 10, Bounds(110, 110, 390, 290)},
      {WMSZ_BOTTOMRIGHT, -1000, -1000, Bounds(100, 100, 160, 120)},  // clamped to the minimum
  };
  Rec().Override = [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_GETMINMAXINFO) {
      reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = Point(160, 120);
      return 0;
    }
    return std::nullopt;
  };
  for (const Case& c : cases) {
    HWND h = Frame();
    kxwin::InjectMouseMove(250, 250);
    kxwin::PumpMessages();
    Rec().Clear();
    // Started without a pressed button (as from the system menu), the loop follows the mouse
    // and ends at the next click.
    kxwin::InjectMouseMove(250 + c.Dx, 250 + c.Dy);
    kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, 250 + c.Dx, 250 + c.Dy);
    SendMessage(h, WM_SYSCOMMAND, SC_SIZE + c.Edge, 0);
    EXPECT_EQ(WinRect(h), c.Expected) << c.Edge;
    ASSERT_NE(Rec().Last(h, WM_SIZING), nullptr);
    EXPECT_EQ(Rec().Last(h, WM_SIZING)->WParam, c.Edge);
    DestroyWindow(h);
  }
}

TEST_F(ModalTest, SizingByTheBorderSendsSizingWithTheEdge) {
  HWND h = Frame();
  kxwin::InjectMouseMove(499, 250);  // right edge
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, 499, 250);
  kxwin::InjectMouseMove(519, 250);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, false, 519, 250);
  kxwin::PumpMessages();
  EXPECT_EQ(WinRect(h), Bounds(100, 100, 420, 300));
  const RecordedMsg* s = Rec().Last(h, WM_SIZING);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->WParam, WMSZ_RIGHT);
  EXPECT_EQ(Rec().Last(h, WM_SYSCOMMAND)->WParam, SC_SIZE + WMSZ_RIGHT);
}

TEST_F(ModalTest, EscapeRestoresTheStartRectangle) {
  HWND h = Frame();
  kxwin::InjectMouseMove(300, 110);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, 300, 110);
  kxwin::InjectMouseMove(380, 160);
  kxwin::InjectKeyPress(VK_ESCAPE);
  kxwin::PumpMessages();
  EXPECT_EQ(WinRect(h), Bounds(100, 100, 400, 300));
  EXPECT_EQ(Rec().Count(h, WM_EXITSIZEMOVE), 1);
}

TEST_F(ModalTest, TimersAndPostedMessagesRunInsideTheLoop) {
  HWND h = Frame();
  const UINT kPing = WM_APP + 7;
  SetTimer(h, 42, 100, nullptr);
  // While the loop runs, the idle handler steps the clock 50 ms at a time and feeds the drag:
  // five moves, then the release after 1000 ms.
  int step = 0;
  kxwin::SetIdleHandler([&]() {
    ++step;
    kxwin::AdvanceClock(50);
    if (step == 3) PostMessage(h, kPing, 0, 0);
    if (step <= 5) kxwin::InjectMouseMove(300 + step * 10, 110);
    if (step == 21) kxwin::InjectMouseButton(kxwin::MouseButton::Left, false, 350, 110);
    return step <= 21;
  });
  kxwin::InjectMouseMove(300, 110);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, 300, 110);
  kxwin::PumpMessages();
  kxwin::SetIdleHandler(nullptr);
  EXPECT_EQ(Rec().Count(h, WM_EXITSIZEMOVE), 1);
  EXPECT_EQ(Rec().Count(h, kPing), 1);
  EXPECT_EQ(Rec().Count(h, WM_TIMER), 10);  // 1000 ms of a 100 ms timer
  EXPECT_EQ(WinRect(h), Bounds(150, 100, 400, 300));
  // Everything happened between entering and leaving the loop.
  std::vector<UINT> ids = Rec().Ids(h, {WM_ENTERSIZEMOVE, WM_TIMER, WM_EXITSIZEMOVE});
  EXPECT_EQ(ids.front(), WM_ENTERSIZEMOVE);
  EXPECT_EQ(ids.back(), WM_EXITSIZEMOVE);
}

TEST_F(ModalTest, LoopEndsWhenNoMoreInputCanCome) {
  HWND h = Frame();
  kxwin::InjectMouseMove(300, 110);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, 300, 110);
  kxwin::InjectMouseMove(320, 120);
  // No release and no idle handler: the starved loop gets WM_CANCELMODE and ends.
  kxwin::PumpMessages();
  EXPECT_EQ(Rec().Count(h, WM_EXITSIZEMOVE), 1);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_TRUE(kxwin::InputExhausted());
  // A blocking GetMessage now reports WM_QUIT instead of hanging.
  MSG m;
  EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), FALSE);
  EXPECT_EQ(m.message, WM_QUIT);
}

TEST_F(ModalTest, LoopEndsWhenTheWindowIsDestroyedByATimer) {
  HWND h = Frame();
  SetTimer(h, 1, 100, nullptr);
  Rec().Override = [](HWND hw, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_TIMER) {
      DestroyWindow(hw);
      return 0;
    }
    return std::nullopt;
  };
  kxwin::SetIdleHandler([]() {
    kxwin::AdvanceClock(60);
    return kxwin::ClockNow() < 5000;
  });
  kxwin::InjectMouseMove(300, 110);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, 300, 110);
  kxwin::PumpMessages();
  kxwin::SetIdleHandler(nullptr);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_LT(kxwin::ClockNow(), 1000u);
}

TEST_F(ModalTest, QuitInsideTheLoopEndsItAndIsPostedAgain) {
  HWND h = Frame();
  kxwin::SetIdleHandler([h]() {
    PostQuitMessage(3);
    (void)h;
    return true;
  });
  kxwin::InjectMouseMove(300, 110);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, 300, 110);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));  // the mouse move
  DispatchMessage(&m);
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));  // the press: starts the loop
  DispatchMessage(&m);
  kxwin::SetIdleHandler(nullptr);
  EXPECT_EQ(Rec().Count(h, WM_EXITSIZEMOVE), 1);
  EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), FALSE);
  EXPECT_EQ(m.wParam, 3u);
}

}  // namespace
