// System settings, monitors, metrics and colours.
#include <gtest/gtest.h>

#include "gfx/Color32.h"
#include "win/Desktop.h"
#include "win/Windows.h"

namespace {

// Both settings and windows are reset before and after each test, so a changed layout or setting
// never leaks into another test.
class SystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kxwin::ResetWindowSystem();
    kxwin::ResetSystemSettings();
  }
  void TearDown() override {
    kxwin::ResetSystemSettings();
    kxwin::ResetWindowSystem();
  }
  // Primary 1280 x 1024 with a work area that does not start at 0, a secondary monitor to the left
  // at negative coordinates.
  static void TwoMonitors() {
    // The secondary monitor comes first in the list. The primary is picked by its flag, not by its
    // place, while enumeration below follows the list order.
    kxwin::TMonitorDef primary, second;
    primary.Bounds = Rect(0, 0, 1280, 1024);
    primary.WorkArea = Rect(0, 40, 1280, 1024);
    primary.Primary = true;
    second.Bounds = Rect(-1024, 100, 0, 868);
    second.WorkArea = Rect(-1024, 130, 0, 868);
    kxwin::SetMonitors({second, primary});
  }
};

TEST_F(SystemTest, MonitorLookupByPointRectAndWindow) {
  TwoMonitors();
  HMONITOR prim = MonitorFromPoint(Point(10, 10), MONITOR_DEFAULTTONULL);
  HMONITOR left = MonitorFromPoint(Point(-5, 500), MONITOR_DEFAULTTONULL);
  ASSERT_NE(prim, nullptr);
  ASSERT_NE(left, nullptr);
  EXPECT_NE(prim, left);
  MONITORINFO mi;
  ASSERT_TRUE(GetMonitorInfo(left, &mi));
  EXPECT_EQ(mi.rcMonitor, Rect(-1024, 100, 0, 868));
  EXPECT_EQ(mi.rcWork, Rect(-1024, 130, 0, 868));
  // Only the primary monitor carries MONITORINFOF_PRIMARY.
  EXPECT_EQ(mi.dwFlags, 0u);
  ASSERT_TRUE(GetMonitorInfo(prim, &mi));
  EXPECT_EQ(mi.rcWork, Rect(0, 40, 1280, 1024));
  EXPECT_EQ(mi.dwFlags, MONITORINFOF_PRIMARY);

  // a point in no monitor: by flag
  POINT gap = Point(-500, 20);
  EXPECT_EQ(MonitorFromPoint(gap, MONITOR_DEFAULTTONULL), nullptr);
  EXPECT_EQ(MonitorFromPoint(gap, MONITOR_DEFAULTTOPRIMARY), prim);
  EXPECT_EQ(MonitorFromPoint(gap, MONITOR_DEFAULTTONEAREST), left);
  EXPECT_EQ(MonitorFromPoint(Point(5000, 5000), MONITOR_DEFAULTTONEAREST), prim);

  // a rectangle straddling both belongs to the one it covers most
  RECT r = Rect(-300, 200, 100, 300);
  EXPECT_EQ(MonitorFromRect(&r, MONITOR_DEFAULTTONULL), left);
  r = Rect(-100, 200, 300, 300);
  EXPECT_EQ(MonitorFromRect(&r, MONITOR_DEFAULTTONULL), prim);

  WNDCLASS wc;
  wc.lpfnWndProc = &DefWindowProc;
  wc.lpszClassName = "MonWin";
  RegisterClass(&wc);
  // A window at x -900..-700, y 300..400 lies wholly on the left monitor.
  HWND w = CreateWindowEx(0, "MonWin", "", WS_POPUP, -900, 300, 200, 100, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(MonitorFromWindow(w, MONITOR_DEFAULTTONULL), left);
  DestroyWindow(w);
  // A destroyed window has no monitor, so the flag decides as it does for a point.
  EXPECT_EQ(MonitorFromWindow(w, MONITOR_DEFAULTTONULL), nullptr);  // a dead window
  EXPECT_EQ(MonitorFromWindow(w, MONITOR_DEFAULTTOPRIMARY), prim);

  // enumeration, with a clip
  std::vector<RECT> seen;
  EnumDisplayMonitors(nullptr, nullptr, [&](HMONITOR, HDC, RECT* rc, LPARAM) { seen.push_back(*rc); return TRUE; }, 0);
  EXPECT_EQ(seen.size(), 2u);
  seen.clear();
  // The clip meets each monitor. The left monitor's part is x -50..0 over its own rows 100..868,
  // and it is reported first.
  RECT clip = Rect(-50, 0, 50, 1000);
  EnumDisplayMonitors(nullptr, &clip, [&](HMONITOR, HDC, RECT* rc, LPARAM) { seen.push_back(*rc); return TRUE; }, 0);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], Rect(-50, 100, 0, 868));
}

TEST_F(SystemTest, MetricsAndWorkAreaFollowTheLayoutAndTheTaskbar) {
  TwoMonitors();
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  // The virtual screen spans x -1024..1280, which is 2304 wide. It spans y 0..1024, because the
  // secondary's rows 100..868 fall inside the primary's.
  EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -1024);
  EXPECT_EQ(GetSystemMetrics(SM_YVIRTUALSCREEN), 0);
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 2304);
  EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1024);
  RECT work;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work, Rect(0, 40, 1280, 1024));
  // The taskbar reserve takes 30 rows off the bottom of the primary work area only: 1024 - 30 =
  // 994.
  kxwin::SetTaskbarReserve(30);
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work, Rect(0, 40, 1280, 994));
  // the secondary monitor keeps its own work area
  MONITORINFO mi;
  GetMonitorInfo(MonitorFromPoint(Point(-10, 500), MONITOR_DEFAULTTONULL), &mi);
  EXPECT_EQ(mi.rcWork.Bottom, 868);
  // a replaced layout invalidates old monitor handles
  HMONITOR old = MonitorFromPoint(Point(10, 10), MONITOR_DEFAULTTONULL);
  // With an empty layout there is one 1024-wide monitor, and handles from the old layout no longer
  // resolve.
  kxwin::SetMonitors({});
  EXPECT_FALSE(GetMonitorInfo(old, &mi));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
  // fixed metrics the toolkit uses
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 23);
  EXPECT_GT(GetSystemMetrics(SM_CXVSCROLL), 0);
  EXPECT_GT(GetSystemMetrics(SM_CXDRAG), 0);
  EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 16);
  // An unknown index yields 0.
  EXPECT_EQ(GetSystemMetrics(-5), 0);
}

// Boolean settings: each is process-local, can be switched and restored, and broadcasts only when
// asked to.
TEST_F(SystemTest, BooleanSettingsSwitchRestoreAndBroadcast) {
  // Static, because the window procedure is a captureless lambda turned into a function pointer by
  // the unary plus, and it can only reach a static.
  static int changes = 0;
  WNDCLASS wc;
  wc.lpfnWndProc = +[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_SETTINGCHANGE) ++changes;
    return DefWindowProc(h, m, w, l);
  };
  wc.lpszClassName = "SettingWin";
  RegisterClass(&wc);
  // This window exists only to receive the WM_SETTINGCHANGE broadcasts being counted.
  CreateWindowEx(0, "SettingWin", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);

  struct TCase {
    UINT Get, Set;
    bool Default;
  };
  // The menu effects start off (they run on the clock; see the menu window tests).
  const TCase cases[] = {{SPI_GETSELECTIONFADE, SPI_SETSELECTIONFADE, false},
                         {SPI_GETMENUFADE, SPI_SETMENUFADE, false},
                         {SPI_GETMENUANIMATION, SPI_SETMENUANIMATION, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Get);
    // Starting at -1 means a get that writes nothing would look true, and would fail against the
    // false defaults.
    BOOL v = -1;
    ASSERT_TRUE(SystemParametersInfo(c.Get, 0, &v, 0));
    EXPECT_EQ(v != 0, c.Default);
    changes = 0;
    // The new value travels in the pointer argument itself. fWinIni 0 changes the setting without
    // any broadcast.
    ASSERT_TRUE(SystemParametersInfo(c.Set, 0, reinterpret_cast<void*>(std::uintptr_t(!c.Default)), 0));
    EXPECT_EQ(changes, 0);
    SystemParametersInfo(c.Get, 0, &v, 0);
    EXPECT_EQ(v != 0, !c.Default);
    // SPIF_SENDCHANGE yields exactly one WM_SETTINGCHANGE at the one window.
    ASSERT_TRUE(SystemParametersInfo(c.Set, 0, reinterpret_cast<void*>(std::uintptr_t(c.Default)), SPIF_SENDCHANGE));
    EXPECT_EQ(changes, 1);
    SystemParametersInfo(c.Get, 0, &v, 0);
    EXPECT_EQ(v != 0, c.Default);
    EXPECT_FALSE(SystemParametersInfo(c.Get, 0, nullptr, 0));  // no out pointer
  }
  // full-window drag takes its value in uiParam
  BOOL drag = FALSE;
  // Unlike the cases above, this setting reads its value from uiParam and takes no pointer.
  SystemParametersInfo(SPI_SETDRAGFULLWINDOWS, FALSE, nullptr, 0);
  SystemParametersInfo(SPI_GETDRAGFULLWINDOWS, 0, &drag, 0);
  EXPECT_FALSE(drag);
  SystemParametersInfo(SPI_SETDRAGFULLWINDOWS, TRUE, nullptr, 0);
  SystemParametersInfo(SPI_GETDRAGFULLWINDOWS, 0, &drag, 0);
  EXPECT_TRUE(drag);
  EXPECT_FALSE(SystemParametersInfo(0xBEEF, 0, &drag, 0));  // unknown action
}

TEST_F(SystemTest, MinimizeAnimationNeedsTheRecordSize) {
  ANIMATIONINFO ai;
  // uiParam gives the record size, and a get with the full size succeeds.
  ASSERT_TRUE(SystemParametersInfo(SPI_GETANIMATION, sizeof ai, &ai, 0));
  EXPECT_NE(ai.iMinAnimate, 0);
  ai.iMinAnimate = 0;
  ASSERT_TRUE(SystemParametersInfo(SPI_SETANIMATION, sizeof ai, &ai, 0));
  ANIMATIONINFO back;
  SystemParametersInfo(SPI_GETANIMATION, sizeof back, &back, 0);
  EXPECT_EQ(back.iMinAnimate, 0);
  ANIMATIONINFO bad;
  // A record size of 2 is refused.
  bad.cbSize = 2;
  EXPECT_FALSE(SystemParametersInfo(SPI_GETANIMATION, 2, &bad, 0));
  // A reset brings back the default, which is on.
  kxwin::ResetSystemSettings();
  SystemParametersInfo(SPI_GETANIMATION, sizeof back, &back, 0);
  EXPECT_NE(back.iMinAnimate, 0);

  NONCLIENTMETRICS ncm;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
  EXPECT_STRNE(ncm.lfMenuFont.lfFaceName, "");
  // A negative lfHeight gives the font height in character height rather than cell height, as
  // LOGFONT defines.
  EXPECT_LT(ncm.lfMenuFont.lfHeight, 0);
}

TEST_F(SystemTest, SystemColoursResolveThroughTheTable) {
  const TColor clHighlight = TColor(0x8000000D);  // system colour COLOR_HIGHLIGHT
  COLORREF hl = GetSysColor(COLOR_HIGHLIGHT);
  // Color32 resolves a system colour through the same table GetSysColor reads, so changing the
  // table changes what clHighlight becomes.
  EXPECT_EQ(Color32(clHighlight), Color32(GetRValue(hl), GetGValue(hl), GetBValue(hl)));
  int idx = COLOR_HIGHLIGHT;
  COLORREF pink = RGB(255, 0, 128);
  ASSERT_TRUE(SetSysColors(1, &idx, &pink));
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), pink);
  EXPECT_EQ(Color32(clHighlight), Color32(255, 0, 128));
  kxwin::ResetSystemSettings();
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), hl);
  // The brush for a system colour is the colour index plus one, given as a handle.
  EXPECT_EQ(GetSysColorBrush(COLOR_WINDOW), reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_WINDOW + 1)));
  // An index outside the table gives no brush and the colour 0.
  EXPECT_EQ(GetSysColorBrush(99), nullptr);
  EXPECT_EQ(GetSysColor(99), 0u);
}

}  // namespace
