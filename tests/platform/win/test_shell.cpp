// The notification area: icons, callback messages from mouse input on them, balloon notices and
// "TaskbarCreated".
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "win/Desktop.h"
#include "win/Windows.h"

namespace {

// The message each test icon asks to have posted to its owner.
constexpr UINT kCallback = WM_APP + 7;

struct TNote {
  UINT Msg;
  WPARAM W;
  LPARAM L;
};
// Global, because the window procedure is a free function with no access to the fixture. SetUp
// clears it.
std::vector<TNote> gNotes;
// Stays 0 until SetUp registers the message. The guard in the procedure keeps a message number of
// 0 from ever being recorded as this one.
UINT gTaskbarCreated = 0;

// Records the icon callback and the taskbar announcement, and passes every message on to
// DefWindowProc.
LRESULT IconOwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == kCallback || (gTaskbarCreated && m == gTaskbarCreated)) gNotes.push_back({m, w, l});
  return DefWindowProc(h, m, w, l);
}

class ShellTest : public ::testing::Test {
 protected:
  // Resets the window system and settings, registers the owner class, creates the hidden owner and
  // then a taskbar 30 pixels high. Notes recorded during this setup are cleared after pumping, so
  // each test sees only what it causes itself.
  void SetUp() override {
    kxwin::ResetWindowSystem();
    kxwin::ResetSystemSettings();
    gNotes.clear();
    gTaskbarCreated = RegisterWindowMessage("TaskbarCreated");
    WNDCLASS wc;
    wc.lpfnWndProc = &IconOwnerProc;
    wc.lpszClassName = "IconOwner";
    RegisterClass(&wc);
    // hidden, like the component library's utility windows
    Owner = CreateWindowEx(0, "IconOwner", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(kxwin::CreateTaskbar(30), nullptr);
    kxwin::PumpMessages();
    gNotes.clear();
  }
  // The taskbar is destroyed before the resets, the reverse of the order SetUp creates things in.
  void TearDown() override {
    kxwin::DestroyTaskbar();
    kxwin::ResetSystemSettings();
    kxwin::ResetWindowSystem();
  }
  // Builds an icon record that sets a callback message and a tip, for the fixture's owner and the
  // given id.
  NOTIFYICONDATA Data(UINT_PTR id) const {
    NOTIFYICONDATA d;
    d.hWnd = Owner;
    d.uID = id;
    d.uFlags = NIF_MESSAGE | NIF_TIP;
    d.uCallbackMessage = kCallback;
    std::strcpy(d.szTip, "tip");
    return d;
  }
  // Returns the screen point at the middle of the icon's rectangle, where injected clicks should
  // hit it.
  POINT IconCentre(UINT_PTR id) const {
    TRect r = kxwin::NotifyIconRect(Owner, id);
    return Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  // Keeps only the LParam of callback messages, so taskbar announcements never show up in event
  // lists.
  std::vector<LPARAM> Events() const {
    std::vector<LPARAM> r;
    for (auto& n : gNotes)
      if (n.Msg == kCallback) r.push_back(n.L);
    return r;
  }
  HWND Owner = nullptr;
};

TEST_F(ShellTest, TaskbarReservesTheBottomOfTheWorkArea) {
  RECT work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  // The default screen is 1024 x 768 and the taskbar takes the bottom 30 rows, so the work area
  // ends at 738.
  EXPECT_EQ(work, Rect(0, 0, 1024, 768 - 30));
  RECT tb;
  GetWindowRect(kxwin::TaskbarWindow(), &tb);
  EXPECT_EQ(tb, Rect(0, 738, 1024, 768));
  EXPECT_EQ(GetClassNameStr(kxwin::TaskbarWindow()), "Shell_TrayWnd");
  kxwin::DestroyTaskbar();
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  // Destroying the taskbar gives its rows back to the work area.
  EXPECT_EQ(work.Bottom, 768);
}

TEST_F(ShellTest, AddModifyDeleteFollowTheIdentity) {
  // An id above 32 bits; the test checks that it comes back unchanged.
  NOTIFYICONDATA d = Data(0x1234ABCD5678);  // a pointer-sized identifier survives
  EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &d));
  // Adding an owner and id pair that is already present fails.
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &d));  // already there
  auto icons = kxwin::NotifyIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].ID, UINT_PTR(0x1234ABCD5678));
  EXPECT_EQ(icons[0].Tip, "tip");
  std::strcpy(d.szTip, "changed");
  d.uFlags = NIF_TIP;
  EXPECT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &d));
  EXPECT_EQ(kxwin::NotifyIcons()[0].Tip, "changed");
  // NIM_MODIFY changes only what uFlags names, so the callback message set by the add stays.
  EXPECT_EQ(kxwin::NotifyIcons()[0].CallbackMessage, kCallback);  // kept: NIF_MESSAGE not given
  NOTIFYICONDATA other = Data(99);
  // Id 99 was never added, so modifying, deleting or setting its version fails.
  EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &other));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &other));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_SETVERSION, &other));
  EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &d));
  EXPECT_TRUE(kxwin::NotifyIcons().empty());
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, nullptr));
  NOTIFYICONDATA dead = Data(5);
  dead.hWnd = reinterpret_cast<HWND>(std::uintptr_t(0x999));
  // An owner handle that names no window is refused.
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &dead));
}

TEST_F(ShellTest, MouseOnTheIconPostsTheCallbackByVersion) {
  NOTIFYICONDATA a = Data(1), b = Data(2);
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &a));
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &b));
  POINT pa = IconCentre(1), pb = IconCentre(2);
  EXPECT_NE(pa.X, pb.X);
  // the window under the icon and the cell arithmetic a caller may use
  HWND under = WindowFromPoint(pb);
  EXPECT_EQ(GetClassNameStr(under), "TrayNotifyWnd");
  POINT c = pb;
  ScreenToClient(under, &c);
  // Icons sit in cells one caption height minus one pixel wide, e.g. 22 pixels if SM_CYCAPTION is
  // 23. Icon 2 falls in cell 1, the second cell.
  int cell = GetSystemMetrics(SM_CYCAPTION) - 1;
  EXPECT_EQ(c.X / cell, 1);

  // version 0: WParam = id, LParam = the mouse message
  kxwin::InjectClick(pb.X, pb.Y, kxwin::MouseButton::Right);
  kxwin::PumpMessages();
  EXPECT_EQ(Events(), (std::vector<LPARAM>{WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_RBUTTONUP}));
  for (auto& n : gNotes) EXPECT_EQ(n.W, WPARAM(2));

  // version 3 adds WM_CONTEXTMENU after a right release and NIN_SELECT after a left release
  a.uVersion = NOTIFYICON_VERSION;
  ASSERT_TRUE(Shell_NotifyIcon(NIM_SETVERSION, &a));
  gNotes.clear();
  // Advancing the clock a second keeps these presses from pairing into double-clicks with earlier
  // ones.
  kxwin::AdvanceClock(1000);
  kxwin::InjectMouseButton(kxwin::MouseButton::Right, true, pa.X, pa.Y);
  kxwin::InjectMouseButton(kxwin::MouseButton::Right, false, pa.X, pa.Y);
  kxwin::AdvanceClock(1000);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, pa.X, pa.Y);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, false, pa.X, pa.Y);
  kxwin::PumpMessages();
  std::vector<LPARAM> ev = Events();
  std::vector<LPARAM> withoutMoves;
  for (LPARAM e : ev)
    if (e != WM_MOUSEMOVE) withoutMoves.push_back(e);
  EXPECT_EQ(withoutMoves, (std::vector<LPARAM>{WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU, WM_LBUTTONDOWN,
                                               WM_LBUTTONUP, NIN_SELECT}));
  // a quick second click is a double-click
  gNotes.clear();
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, pa.X, pa.Y);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, false, pa.X, pa.Y);
  kxwin::PumpMessages();
  ev = Events();
  EXPECT_NE(std::find(ev.begin(), ev.end(), LPARAM(WM_LBUTTONDBLCLK)), ev.end());

  // version 4: LParam = MAKELPARAM(message, id), WParam = the point
  b.uVersion = NOTIFYICON_VERSION_4;
  ASSERT_TRUE(Shell_NotifyIcon(NIM_SETVERSION, &b));
  gNotes.clear();
  kxwin::AdvanceClock(1000);
  kxwin::InjectMouseButton(kxwin::MouseButton::Middle, true, pb.X, pb.Y);
  kxwin::PumpMessages();
  ASSERT_FALSE(gNotes.empty());
  EXPECT_EQ(LOWORD(std::uintptr_t(gNotes.back().L)), WM_MBUTTONDOWN);
  EXPECT_EQ(HIWORD(std::uintptr_t(gNotes.back().L)), 2);
  EXPECT_EQ(GET_X_LPARAM(LPARAM(gNotes.back().W)), pb.X);
}

TEST_F(ShellTest, BalloonShowsTimesOutAndReportsClicks) {
  NOTIFYICONDATA d = Data(1);
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &d));
  d.uFlags = NIF_INFO;
  std::strcpy(d.szInfoTitle, "Title");
  std::strcpy(d.szInfo, "Something happened");
  // The balloon asks for a 12 s timeout. At 11 s it is still up; by 12.5 s it has timed out.
  d.uTimeout = 12000;
  ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &d));
  kxwin::PumpMessages();
  EXPECT_EQ(Events(), (std::vector<LPARAM>{NIN_BALLOONSHOW}));
  ASSERT_TRUE(kxwin::NotifyIcons()[0].BalloonVisible);
  HWND balloon = FindWindow("tooltips_class32", nullptr);
  ASSERT_NE(balloon, nullptr);
  EXPECT_TRUE(IsWindowVisible(balloon));
  // This style bit is what sets the balloon apart from the plain tip tested further down.
  EXPECT_NE(GetWindowLongPtr(balloon, GWL_STYLE) & 0x2, 0);
  kxwin::RunFor(11000);
  EXPECT_EQ(Events().size(), 1u);  // not yet
  kxwin::RunFor(1500);
  EXPECT_EQ(Events(), (std::vector<LPARAM>{NIN_BALLOONSHOW, NIN_BALLOONTIMEOUT}));
  EXPECT_FALSE(IsWindow(balloon));

  // shown again, then hidden by an empty text
  gNotes.clear();
  // d still carries NIF_INFO and the earlier text, so this modify shows the balloon again.
  // Emptying szInfo then hides it.
  ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &d));
  d.szInfo[0] = 0;
  ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &d));
  kxwin::PumpMessages();
  EXPECT_EQ(Events(), (std::vector<LPARAM>{NIN_BALLOONSHOW, NIN_BALLOONHIDE}));

  // clicked
  gNotes.clear();
  std::strcpy(d.szInfo, "Click me");
  ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &d));
  balloon = FindWindow("tooltips_class32", nullptr);
  RECT br;
  GetWindowRect(balloon, &br);
  // A click inside the balloon reports NIN_BALLOONUSERCLICK after the show.
  kxwin::InjectClick(br.Left + 10, br.Top + 10);
  kxwin::PumpMessages();
  EXPECT_EQ(Events(), (std::vector<LPARAM>{NIN_BALLOONSHOW, NIN_BALLOONUSERCLICK}));
}

TEST_F(ShellTest, RecreatedTaskbarDropsIconsAndAnnouncesItself) {
  NOTIFYICONDATA d = Data(1);
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &d));
  // Creating a taskbar while one exists drops every icon and sends the owner the registered
  // TaskbarCreated message.
  kxwin::CreateTaskbar(30);
  EXPECT_TRUE(kxwin::NotifyIcons().empty());
  kxwin::PumpMessages();
  ASSERT_EQ(gNotes.size(), 1u);
  EXPECT_EQ(gNotes[0].Msg, gTaskbarCreated);
  // the owner adds its icon again
  EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &d));
  // icons of a destroyed owner post nothing (and do not crash)
  DestroyWindow(Owner);
  POINT p = IconCentre(1);
  kxwin::InjectClick(p.X, p.Y);
  kxwin::PumpMessages();
  // without a task bar nothing can be added
  kxwin::DestroyTaskbar();
  // With no taskbar, adding an icon fails.
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &d));
}

}  // namespace

namespace {

TEST_F(ShellTest, RestingOnAnIconShowsItsTip) {
  NOTIFYICONDATA d = Data(1);
  std::strcpy(d.szTip, "Tip text");
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &d));
  POINT p = IconCentre(1);
  kxwin::InjectMouseMove(p.X, p.Y);
  kxwin::PumpMessages();
  // Right after the move there is no tip yet; it appears only after the hover delay, which the 600
  // ms run covers.
  EXPECT_EQ(FindWindow("tooltips_class32", nullptr), nullptr);  // not before the delay
  kxwin::RunFor(600);
  HWND tip = FindWindow("tooltips_class32", nullptr);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(GetWindowLongPtr(tip, GWL_STYLE) & 0x2, 0);  // a tooltip, not a balloon
  RECT tr;
  GetWindowRect(tip, &tr);
  // The taskbar is at the bottom of the screen, so the tip opens above the icon.
  EXPECT_LT(tr.Bottom, p.Y);  // above the icon
  // Moving the pointer off the icon closes the tip within 50 ms.
  kxwin::InjectMouseMove(300, 300);  // away
  kxwin::RunFor(50);
  EXPECT_FALSE(IsWindow(tip));
}

}  // namespace
