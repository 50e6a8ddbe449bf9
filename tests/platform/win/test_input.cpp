// Input: mouse messages and activation, double clicks, capture, mouse-leave tracking, keyboard
// with translation and system keys, key state, focus, cursors, caret, clipboard, input method.
#include "helpers_win.h"

namespace {

class InputTest : public WinTest {
 protected:
  // Each window is a visible, borderless popup, so client coordinates match screen coordinates for
  // windows placed at the origin.
  HWND Win(TRect r, DWORD ex = 0) { return MakeWindow(WS_POPUP | WS_VISIBLE, ex, r); }
};

TEST_F(InputTest, ClickActivatesAndDeliversClientCoordinates) {
  HWND a = Win(Bounds(0, 0, 100, 100));
  HWND b = Win(Bounds(200, 0, 100, 100));
  // The visible window created last is the one that becomes active.
  EXPECT_EQ(GetActiveWindow(), b);
  kxwin::PumpMessages();
  Rec().Clear();
  kxwin::InjectClick(10, 20);
  kxwin::PumpMessages();
  EXPECT_EQ(GetActiveWindow(), a);
  // A SETCURSOR precedes each mouse message, and activation runs before the press is delivered.
  EXPECT_EQ(Names(Rec().Ids(a, {WM_SETCURSOR, WM_MOUSEACTIVATE, WM_ACTIVATE, WM_LBUTTONDOWN, WM_LBUTTONUP})),
            "SETCURSOR MOUSEACTIVATE ACTIVATE SETCURSOR LBUTTONDOWN SETCURSOR LBUTTONUP");
  EXPECT_EQ(LOWORD(Rec().Last(a, WM_ACTIVATE)->WParam), WA_CLICKACTIVE);
  // Because a sits at the origin, the client point equals the screen point (10, 20).
  EXPECT_EQ(Rec().Last(a, WM_LBUTTONDOWN)->LParam, MAKELPARAM(10, 20));
  EXPECT_EQ(Rec().Last(a, WM_LBUTTONDOWN)->WParam, MK_LBUTTON);
  EXPECT_EQ(Rec().Last(b, WM_ACTIVATE)->WParam, WA_INACTIVE);
}

TEST_F(InputTest, NoActivateWindowsAndAnswers) {
  HWND main = Win(Bounds(0, 0, 100, 100));
  // tip is created after main and is visible, yet main stays active because of WS_EX_NOACTIVATE.
  HWND tip = Win(Bounds(200, 0, 100, 100), WS_EX_NOACTIVATE);
  EXPECT_EQ(GetActiveWindow(), main);
  kxwin::InjectClick(210, 10);
  kxwin::PumpMessages();
  EXPECT_EQ(GetActiveWindow(), main);
  EXPECT_EQ(Rec().Count(tip, WM_LBUTTONDOWN), 1);
  // MA_NOACTIVATE keeps the click, MA_NOACTIVATEANDEAT drops it.
  HWND other = Win(Bounds(400, 0, 100, 100));
  SetActiveWindow(main);
  // answer is captured by reference, so the second click sees the changed value.
  LRESULT answer = MA_NOACTIVATE;
  Rec().Override = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (h == other && m == WM_MOUSEACTIVATE) return answer;
    return std::nullopt;
  };
  kxwin::InjectClick(410, 10);
  kxwin::PumpMessages();
  EXPECT_EQ(GetActiveWindow(), main);
  EXPECT_EQ(Rec().Count(other, WM_LBUTTONDOWN), 1);
  answer = MA_NOACTIVATEANDEAT;
  // Without the clock jump, the second click on the same spot would pair with the first as a
  // double click.
  kxwin::AdvanceClock(1000);
  kxwin::InjectClick(410, 10);
  kxwin::PumpMessages();
  // The eaten press leaves the count at 1 from the earlier click.
  EXPECT_EQ(Rec().Count(other, WM_LBUTTONDOWN), 1);
}

TEST_F(InputTest, DoubleClickNeedsClassStyleTimeAndDistance) {
  HWND h = Win(Bounds(0, 0, 100, 100));
  struct Case {
    std::uint64_t Gap;
    int Dx;
    bool Double;
  };
  // A gap of 100 passes the time limit while 600 does not, and an offset of 1 passes the distance
  // limit while 5 does not.
  const Case cases[] = {{100, 0, true}, {100, 1, true}, {600, 0, false}, {100, 5, false}};
  for (const Case& c : cases) {
    // The jump keeps each case's first click from pairing with the previous case's last click.
    kxwin::AdvanceClock(5000);
    Rec().Clear();
    kxwin::InjectClick(50, 50);
    kxwin::PumpMessages();
    kxwin::AdvanceClock(c.Gap);
    kxwin::InjectClick(50 + c.Dx, 50);
    kxwin::PumpMessages();
    EXPECT_EQ(Rec().Count(h, WM_LBUTTONDBLCLK), c.Double ? 1 : 0) << c.Gap << " " << c.Dx;
    // A double click replaces the second press, so one press remains instead of two.
    EXPECT_EQ(Rec().Count(h, WM_LBUTTONDOWN), c.Double ? 1 : 2);
  }
  // Without CS_DBLCLKS the second press stays a press.
  SetClassLong(h, GCL_STYLE, 0);
  kxwin::AdvanceClock(5000);
  Rec().Clear();
  kxwin::InjectClick(50, 50);
  kxwin::InjectClick(50, 50);
  kxwin::PumpMessages();
  EXPECT_EQ(Rec().Count(h, WM_LBUTTONDBLCLK), 0);
  EXPECT_EQ(Rec().Count(h, WM_LBUTTONDOWN), 2);
}

TEST_F(InputTest, CaptureGetsMouseOutsideAndIsNotified) {
  HWND a = Win(Bounds(0, 0, 100, 100));
  HWND b = Win(Bounds(200, 0, 100, 100));
  EXPECT_EQ(SetCapture(a), nullptr);
  kxwin::InjectMouseMove(250, 50);
  kxwin::PumpMessages();
  EXPECT_EQ(Rec().Count(b, WM_MOUSEMOVE), 0);
  ASSERT_NE(Rec().Last(a, WM_MOUSEMOVE), nullptr);
  // The captured window receives the move even though the point (250, 50) lies over b. Since a
  // sits at the origin, the point reads (250, 50).
  EXPECT_EQ(Rec().Last(a, WM_MOUSEMOVE)->LParam, MAKELPARAM(250, 50));
  EXPECT_EQ(SetCapture(b), a);
  // The window that loses capture is told which window took it.
  EXPECT_EQ(Rec().Last(a, WM_CAPTURECHANGED)->LParam, reinterpret_cast<LPARAM>(b));
  ReleaseCapture();
  EXPECT_EQ(Rec().Count(b, WM_CAPTURECHANGED), 1);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(InputTest, MouseLeaveTracking) {
  HWND a = Win(Bounds(0, 0, 100, 100));
  kxwin::InjectMouseMove(50, 50);
  kxwin::PumpMessages();
  TRACKMOUSEEVENT tme;
  tme.dwFlags = TME_LEAVE;
  tme.hwndTrack = a;
  // The cursor is already inside a from the move to (50, 50), so only a later exit posts the
  // leave.
  EXPECT_TRUE(TrackMouseEvent(&tme));
  kxwin::InjectMouseMove(60, 60);
  kxwin::PumpMessages();
  EXPECT_EQ(Rec().Count(a, WM_MOUSELEAVE), 0);
  kxwin::InjectMouseMove(300, 300);
  kxwin::PumpMessages();
  EXPECT_EQ(Rec().Count(a, WM_MOUSELEAVE), 1);
  kxwin::InjectMouseMove(310, 310);
  kxwin::PumpMessages();
  EXPECT_EQ(Rec().Count(a, WM_MOUSELEAVE), 1);  // once per request
  // Asking while the cursor is already outside posts the leave at once.
  TrackMouseEvent(&tme);
  kxwin::PumpMessages();
  EXPECT_EQ(Rec().Count(a, WM_MOUSELEAVE), 2);
}

TEST_F(InputTest, KeyboardTranslationSystemKeysAndKeyState) {
  HWND a = Win(Bounds(0, 0, 100, 100));
  EXPECT_EQ(GetFocus(), a);
  kxwin::PumpMessages();
  Rec().Clear();
  kxwin::InjectKey(VK_SHIFT, true);
  kxwin::InjectKeyPress('A');
  kxwin::InjectKey(VK_SHIFT, false);
  kxwin::InjectKeyPress('B');
  // The asynchronous state already reflects every injected key, even before the queue is pumped.
  EXPECT_TRUE(GetAsyncKeyState(VK_SHIFT) == 0);  // released already
  kxwin::PumpMessages();
  std::string chars;
  for (auto& m : Rec().Log)
    if (m.Hwnd == a && m.Msg == WM_CHAR) chars += char(m.WParam);
  // Shift is held for A but released before B, giving "A" and then "b".
  EXPECT_EQ(chars, "Ab");
  // Alt + F4 arrives as a system key and closes the window.
  kxwin::InjectKey(VK_MENU, true);
  kxwin::InjectKey(VK_F4, true);
  MSG m;
  // This loop replaces PumpMessages so the system key can be inspected. GetKeyState there reports
  // the state as of the message being handled.
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_SYSKEYDOWN && m.wParam == VK_F4) {
      EXPECT_TRUE(GetKeyState(VK_MENU) & 0x8000);
      // Bit 29 is the context code that marks Alt as held.
      EXPECT_TRUE(m.lParam & (1 << 29));
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  // Default handling turns Alt+F4 into a close, which destroys the window.
  EXPECT_FALSE(IsWindow(a));
  kxwin::InjectKey(VK_MENU, false);
  kxwin::PumpMessages();
  EXPECT_FALSE(GetKeyState(VK_MENU) & 0x8000);
}

TEST_F(InputTest, TextInjectionAndCharsWithoutTranslation) {
  HWND a = Win(Bounds(0, 0, 100, 100));
  kxwin::InjectKey('X', true, false);  // the host delivers the text itself
  kxwin::InjectKey('X', false, false);
  kxwin::InjectText("x\xE4\xB8\xAD");  // x and U+4E2D
  kxwin::PumpMessages();
  std::vector<WPARAM> chars;
  for (auto& m : Rec().Log)
    if (m.Hwnd == a && m.Msg == WM_CHAR) chars.push_back(m.WParam);
  // The key events yield no WM_CHAR, and U+4E2D arrives as a single character, 0x4E2D.
  EXPECT_EQ(chars, (std::vector<WPARAM>{'x', 0x4E2D}));
  kxwin::InjectText("\xFF\xC3");  // broken UTF-8 is skipped
  // Nothing is queued, so the pump returns 0.
  EXPECT_EQ(kxwin::PumpMessages(), 0);
}

TEST_F(InputTest, FocusAndActivationMessages) {
  HWND a = Win(Bounds(0, 0, 100, 100));
  HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 0, Bounds(0, 0, 10, 10), a);
  HWND b = Win(Bounds(200, 0, 100, 100));
  Rec().Clear();
  // Focusing the child also activates its top-level window a, and the call returns the previous
  // focus b.
  EXPECT_EQ(SetFocus(child), b);
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(GetFocus(), child);
  // b is deactivated before it loses the focus.
  EXPECT_EQ(Names(Rec().Ids(b, {WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS})), "NCACTIVATE ACTIVATE KILLFOCUS");
  EXPECT_EQ(Names(Rec().Ids(child, {WM_SETFOCUS})), "SETFOCUS");
  EnableWindow(child, FALSE);
  // Disabling the focused window clears the focus.
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(SetFocus(child), nullptr);  // disabled windows take no focus
  EXPECT_TRUE(SetForegroundWindow(b));
  EXPECT_EQ(GetForegroundWindow(), b);
}

TEST_F(InputTest, CursorsCaretClipboardAndInputMethod) {
  HWND a = Win(Bounds(0, 0, 100, 100));
  // Loading the same system cursor twice returns the same handle.
  EXPECT_EQ(LoadCursor(nullptr, IDC_IBEAM), LoadCursor(nullptr, IDC_IBEAM));
  EXPECT_EQ(CursorShapeId(LoadCursor(nullptr, IDC_HAND)), 32649);
  // 1 names no system cursor, so the load fails.
  EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(1)), nullptr);
  SetCursor(LoadCursor(nullptr, IDC_WAIT));
  EXPECT_EQ(kxwin::CurrentCursor(), LoadCursor(nullptr, IDC_WAIT));

  ASSERT_TRUE(CreateCaret(a, nullptr, 2, 14));
  SetCaretPos(5, 6);
  EXPECT_FALSE(kxwin::CurrentCaret().Visible);  // created hidden
  ShowCaret(a);
  EXPECT_TRUE(kxwin::CurrentCaret().Visible);
  // Because a sits at the origin, the caret's client position equals its screen position.
  EXPECT_EQ(kxwin::CurrentCaret().ScreenRect, Bounds(5, 6, 2, 14));
  // Each blink interval toggles the caret's visibility.
  kxwin::AdvanceClock(GetCaretBlinkTime());
  EXPECT_FALSE(kxwin::CurrentCaret().Visible);  // blink phase
  kxwin::AdvanceClock(GetCaretBlinkTime());
  EXPECT_TRUE(kxwin::CurrentCaret().Visible);
  HideCaret(a);
  EXPECT_FALSE(kxwin::CurrentCaret().Visible);
  DestroyWindow(a);
  // Destroying the owner also removes its caret.
  EXPECT_EQ(kxwin::CurrentCaret().Owner, nullptr);

  EXPECT_TRUE(SetClipboardText("Grüße"));
  EXPECT_EQ(GetClipboardText(), "Grüße");
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr));  // already open
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT))), "Grüße");
  CloseClipboard();
  // The data can be read only while the clipboard is open.
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);  // closed

  HWND b = Win(Bounds(0, 0, 50, 50));
  HIMC imc = ImmGetContext(b);
  ASSERT_NE(imc, nullptr);
  COMPOSITIONFORM cf;
  cf.dwStyle = CFS_POINT;
  cf.ptCurrentPos = Point(3, 4);
  EXPECT_TRUE(ImmSetCompositionWindow(imc, &cf));
  COMPOSITIONFORM back;
  EXPECT_TRUE(ImmGetCompositionWindow(imc, &back));
  EXPECT_EQ(back.ptCurrentPos, Point(3, 4));
  EXPECT_TRUE(ImmReleaseContext(b, imc));
  // A handle that names no window gets no context.
  EXPECT_EQ(ImmGetContext(reinterpret_cast<HWND>(std::uintptr_t(0x55550))), nullptr);
}

}  // namespace

namespace {

// The wheel goes to the focus window by default, to the window under the pointer when the
// setting routes it by position (a child without its own handling passes it to its parent).
TEST_F(InputTest, WheelFollowsTheFocusOrThePointerAsSet) {
  HWND a = Win(Bounds(0, 0, 200, 200));
  HWND b = Win(Bounds(300, 0, 200, 200));
  // The child covers screen (310, 10) to (360, 60), so (320, 20) lies over it and (400, 100) lies
  // over b beside it.
  HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 0, Bounds(10, 10, 50, 50), b);
  SetFocus(a);
  kxwin::PumpMessages();
  // The 99 is overwritten by a successful query.
  DWORD routing = 99;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETMOUSEWHEELROUTING, 0, &routing, 0));
  EXPECT_EQ(routing, MOUSEWHEEL_ROUTING_FOCUS);
  Rec().Clear();
  // The pointer is over b, but with focus routing the wheel goes to a.
  kxwin::InjectMouseWheel(-120, 400, 100);
  kxwin::PumpMessages();
  EXPECT_EQ(Rec().Count(a, WM_MOUSEWHEEL), 1) << "to the focus";
  EXPECT_EQ(Rec().Count(b, WM_MOUSEWHEEL), 0);
  ASSERT_TRUE(SystemParametersInfo(SPI_SETMOUSEWHEELROUTING, 0,
                                   reinterpret_cast<void*>(std::uintptr_t(MOUSEWHEEL_ROUTING_MOUSE_POS)), 0));
  Rec().Clear();
  kxwin::InjectMouseWheel(-120, 400, 100);  // over b, not over its child
  kxwin::InjectMouseWheel(-120, 320, 20);   // over the child: it passes the wheel up
  kxwin::PumpMessages();
  EXPECT_EQ(Rec().Count(a, WM_MOUSEWHEEL), 0);
  EXPECT_EQ(Rec().Count(child, WM_MOUSEWHEEL), 1);
  // b receives 2 messages: one direct, and one that default handling passes up from the child.
  EXPECT_EQ(Rec().Count(b, WM_MOUSEWHEEL), 2);
  EXPECT_EQ(GetFocus(), a) << "the wheel moves no focus";
  // 3 is not one of the routing values, so the setting is refused.
  EXPECT_FALSE(SystemParametersInfo(SPI_SETMOUSEWHEELROUTING, 0, reinterpret_cast<void*>(std::uintptr_t(3)), 0));
}

}  // namespace
