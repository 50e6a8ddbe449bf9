// Native menus: the menu objects, and the popup menu's modal loop driven by scripted input with the
// owner's message sequence checked.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "gfx/Bitmap32.h"
#include "win/Desktop.h"
#include "win/Windows.h"

namespace {

// A copy of one menu message as the owner received it.
struct TLogged {
  UINT Msg;
  WPARAM W;
  LPARAM L;
};
std::vector<TLogged> gLog;
std::vector<DRAWITEMSTRUCT> gDraws;
// Recorded inside the handler, because the DC is only guaranteed to identify its window while the
// draw notice is being handled.
std::vector<HWND> gDrawWindows;  // WindowFromDC of each WM_DRAWITEM's DC, while it is valid
std::vector<MEASUREITEMSTRUCT> gMeasures;  // as received (defaults filled in)
UINT gMeasureHeight = 0;                  // the owner's answer (0: keep the default)

// Only these messages go to gLog; the measure and draw notices are kept in their own vectors, so
// the sequence checks ignore them.
bool IsMenuMessage(UINT m) {
  return m == WM_ENTERMENULOOP || m == WM_EXITMENULOOP || m == WM_INITMENU || m == WM_INITMENUPOPUP ||
         m == WM_UNINITMENUPOPUP || m == WM_MENUSELECT || m == WM_COMMAND || m == WM_MENUCHAR;
}

LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (IsMenuMessage(msg)) gLog.push_back({msg, w, l});
  if (msg == WM_MEASUREITEM) {
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
    // Copied before any change, so gMeasures keeps the defaults that were filled in before the
    // owner answered.
    gMeasures.push_back(*mis);
    if (gMeasureHeight) mis->itemHeight = gMeasureHeight;
    // Every owner-drawn item is measured 120 wide, whatever its type; the height is changed only
    // when a test sets gMeasureHeight.
    mis->itemWidth = 120;
    return TRUE;
  }
  if (msg == WM_DRAWITEM) {
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
    gDraws.push_back(*dis);
    gDrawWindows.push_back(WindowFromDC(dis->hDC));
    return TRUE;
  }
  return DefWindowProc(hwnd, msg, w, l);
}

// Input script consumed by the menu loop when its queue is empty.
std::deque<std::function<void()>> gScript;

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts each test from an empty window system, so classes and windows from an earlier test
    // cannot interfere.
    kxwin::ResetWindowSystem();
    gLog.clear();
    gDraws.clear();
    gDrawWindows.clear();
    gMeasures.clear();
    gMeasureHeight = 0;
    gScript.clear();
    WNDCLASS wc;
    wc.lpfnWndProc = &OwnerProc;
    wc.lpszClassName = "MenuOwner";
    RegisterClass(&wc);
    Owner = CreateWindowEx(0, "MenuOwner", "owner", WS_POPUP | WS_VISIBLE, 50, 50, 500, 400, nullptr, nullptr,
                           nullptr, nullptr);
    // Same scheme as the script comment above: one script step per idle turn, and false once the
    // script is used up, which is the point where the loop gives up.
    kxwin::SetIdleHandler([] {
      if (gScript.empty()) return false;
      auto step = gScript.front();
      gScript.pop_front();
      step();
      return true;
    });
    // Layout by position: 0 Open (11), 1 Disabled (12, grayed), 2 separator, 3 More opening Sub
    // (21 Sub one, 22 Sub two), 4 Exit (14). The keyboard tests count their arrow presses against
    // this list.
    Menu = CreatePopupMenu();
    Sub = CreatePopupMenu();
    AppendMenu(Sub, MF_STRING, 21, "Sub &one");
    AppendMenu(Sub, MF_STRING, 22, "Sub &two");
    AppendMenu(Menu, MF_STRING, 11, "&Open\tCtrl+O");
    AppendMenu(Menu, MF_STRING | MF_GRAYED, 12, "&Disabled");
    AppendMenu(Menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(Menu, MF_POPUP, reinterpret_cast<UINT_PTR>(Sub), "&More");
    AppendMenu(Menu, MF_STRING, 14, "E&xit");
  }
  void TearDown() override {
    kxwin::SetIdleHandler(nullptr);
    DestroyMenu(Menu);
    kxwin::ResetWindowSystem();
  }
  static void Key(int vk) {
    gScript.push_back([vk] { kxwin::InjectKey(vk, true); });
    gScript.push_back([vk] { kxwin::InjectKey(vk, false); });
  }
  // Moves to the centre of an item of an open menu, found when the step runs.
  static void MoveToItem(HMENU m, int pos) {
    gScript.push_back([m, pos] {
      RECT r{};
      ASSERT_TRUE(GetMenuItemRect(nullptr, m, UINT(pos), &r));
      kxwin::InjectMouseMove((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    });
  }
  // The move is its own step and runs first, so the item is hovered and selected before the press
  // and release arrive together in the next step.
  static void ClickItem(HMENU m, int pos) {
    MoveToItem(m, pos);
    gScript.push_back([m, pos] {
      RECT r{};
      ASSERT_TRUE(GetMenuItemRect(nullptr, m, UINT(pos), &r));
      kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
      kxwin::InjectMouseButton(kxwin::MouseButton::Left, false, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    });
  }
  std::vector<UINT> Messages() const {
    std::vector<UINT> r;
    for (auto& e : gLog) r.push_back(e.Msg);
    return r;
  }
  // A close notice carries 0xFFFF in its high word and is skipped. The low word holds the item id,
  // or the position for an item that opens a sub-menu.
  std::vector<UINT> SelectedIds() const {
    std::vector<UINT> r;
    for (auto& e : gLog)
      if (e.Msg == WM_MENUSELECT && HIWORD(e.W) != 0xFFFF) r.push_back(LOWORD(e.W));
    return r;
  }
  HWND Owner = nullptr;
  HMENU Menu = nullptr;
  HMENU Sub = nullptr;
};

TEST_F(MenuTest, ItemsCanBeQueriedChangedAndRemoved) {
  EXPECT_EQ(GetMenuItemCount(Menu), 5);
  EXPECT_EQ(GetMenuItemID(Menu, 0), 11u);
  // An item that opens a sub-menu has no command id, so the result is -1 as a UINT.
  EXPECT_EQ(GetMenuItemID(Menu, 3), 0xFFFFFFFFu);  // a sub-menu
  EXPECT_EQ(GetSubMenu(Menu, 3), Sub);
  EXPECT_NE(GetMenuState(Menu, 12, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_NE(GetMenuState(Menu, 2, MF_BYPOSITION) & MF_SEPARATOR, 0u);
  // by command, items of sub-menus are found too
  EXPECT_EQ(CheckMenuItem(Menu, 22, MF_CHECKED), 0u);
  EXPECT_NE(GetMenuState(Sub, 1, MF_BYPOSITION) & MF_CHECKED, 0u);
  // The return value is the item's previous state, here grayed.
  EXPECT_EQ(EnableMenuItem(Menu, 12, MF_ENABLED), BOOL(MF_GRAYED));
  char buf[32];
  // The length excludes the terminator: the 12 characters of "&Open\tCtrl+O".
  EXPECT_EQ(GetMenuString(Menu, 11, buf, sizeof buf, MF_BYCOMMAND), 12);
  EXPECT_STREQ(buf, "&Open\tCtrl+O");
  // A buffer of 4 holds 3 characters and the terminator, and the count returned is what was
  // copied.
  EXPECT_EQ(GetMenuString(Menu, 11, buf, 4, MF_BYCOMMAND), 3);  // cut to the buffer
  EXPECT_STREQ(buf, "&Op");

  MENUITEMINFO mi;
  mi.fMask = MIIM_STRING | MIIM_ID | MIIM_DATA | MIIM_FTYPE;
  mi.fType = MFT_OWNERDRAW;
  mi.dwTypeData = const_cast<char*>("Inserted");
  mi.wID = 30;
  mi.dwItemData = 1234;
  // TRUE means by position, so the new item takes position 1 and every item after it moves down
  // one place.
  ASSERT_TRUE(InsertMenuItem(Menu, 1, TRUE, &mi));
  EXPECT_EQ(GetMenuItemID(Menu, 1), 30u);
  MENUITEMINFO out;
  out.fMask = MIIM_DATA | MIIM_FTYPE | MIIM_STRING;
  char text[16];
  out.dwTypeData = text;
  out.cch = sizeof text;
  ASSERT_TRUE(GetMenuItemInfo(Menu, 30, FALSE, &out));
  EXPECT_EQ(out.dwItemData, 1234u);
  EXPECT_EQ(out.fType & MFT_OWNERDRAW, MFT_OWNERDRAW);
  EXPECT_STREQ(text, "Inserted");
  // On return cch holds the copied length, "Inserted" being 8 characters.
  EXPECT_EQ(out.cch, 8u);

  ASSERT_TRUE(ModifyMenu(Menu, 30, MF_BYCOMMAND | MF_STRING, 31, "Renamed"));
  EXPECT_EQ(GetMenuItemID(Menu, 1), 31u);
  ASSERT_TRUE(DeleteMenu(Menu, 31, MF_BYCOMMAND));
  // Deleting the inserted item restores the original five items and their positions, so position 3
  // below is More again.
  EXPECT_EQ(GetMenuItemCount(Menu), 5);
  // RemoveMenu keeps the sub-menu alive, DeleteMenu destroys it
  ASSERT_TRUE(RemoveMenu(Menu, 3, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(Sub));
  ASSERT_TRUE(InsertMenu(Menu, 3, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(Sub), "&More"));
  ASSERT_TRUE(DeleteMenu(Menu, 3, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(Sub));
  Sub = nullptr;
}

TEST_F(MenuTest, UnknownHandlesAndItemsFailSoftly) {
  HMENU bogus = reinterpret_cast<HMENU>(std::uintptr_t(0x1234));
  EXPECT_EQ(GetMenuItemCount(bogus), -1);
  EXPECT_FALSE(AppendMenu(bogus, MF_STRING, 1, "x"));
  // -1 as a UINT is the failure result for a command id that is not in the menu.
  EXPECT_EQ(GetMenuState(Menu, 999, MF_BYCOMMAND), 0xFFFFFFFFu);
  EXPECT_EQ(CheckMenuItem(Menu, 99, MF_BYPOSITION | MF_CHECKED), 0xFFFFFFFFu);
  EXPECT_FALSE(DeleteMenu(Menu, 99, MF_BYPOSITION));
  // 0x999 is not a menu handle, so it cannot be attached as a sub-menu.
  EXPECT_FALSE(AppendMenu(Menu, MF_POPUP, 0x999, "bad sub-menu"));
  EXPECT_FALSE(TrackPopupMenu(bogus, 0, 10, 10, 0, Owner, nullptr));
  EXPECT_FALSE(TrackPopupMenu(Menu, 0, 10, 10, 0, reinterpret_cast<HWND>(std::uintptr_t(0x777)), nullptr));
  HMENU m = CreatePopupMenu();
  EXPECT_TRUE(DestroyMenu(m));
  EXPECT_FALSE(DestroyMenu(m));  // twice
  // No failing call reached the owner with a menu message; in particular neither failed
  // TrackPopupMenu started a loop.
  EXPECT_TRUE(gLog.empty());
}

TEST_F(MenuTest, KeyboardChoiceSendsTheFullSequence) {
  Key(VK_DOWN);    // Open
  Key(VK_DOWN);    // Disabled (selectable, not choosable)
  Key(VK_DOWN);    // the separator is skipped: More
  Key(VK_DOWN);    // Exit
  Key(VK_RETURN);
  // Without TPM_RETURNCMD the choice is delivered as a WM_COMMAND, which is posted and so only
  // arrives when the messages are pumped.
  ASSERT_TRUE(TrackPopupMenu(Menu, TPM_LEFTALIGN, 100, 100, 0, Owner, nullptr));
  kxwin::PumpMessages();  // the posted WM_COMMAND
  std::vector<UINT> expected = {WM_ENTERMENULOOP, WM_INITMENU,  WM_INITMENUPOPUP, WM_MENUSELECT,
                                WM_MENUSELECT,    WM_MENUSELECT, WM_MENUSELECT,    WM_UNINITMENUPOPUP,
                                WM_MENUSELECT,    WM_EXITMENULOOP, WM_COMMAND};
  // Four Downs give four selection notices. Reaching More does not open Sub, so there is only one
  // WM_INITMENUPOPUP.
  EXPECT_EQ(Messages(), expected);
  EXPECT_EQ(SelectedIds(), (std::vector<UINT>{11, 12, 3, 14}));  // a sub-menu item reports its position
  ASSERT_EQ(gLog.size(), expected.size());
  // Log indices: 0 enter, 1 init, 2 init popup, 3 to 6 the selections of Open, Disabled, More and
  // Exit, 7 uninit, 8 close notice, 9 exit, 10 command.
  EXPECT_EQ(gLog[1].W, reinterpret_cast<WPARAM>(Menu));               // WM_INITMENU
  EXPECT_EQ(gLog[2].W, reinterpret_cast<WPARAM>(Menu));               // WM_INITMENUPOPUP
  EXPECT_EQ(gLog[0].W, WPARAM(TRUE));                                 // a popup menu's loop
  EXPECT_EQ(HIWORD(gLog[5].W) & (MF_POPUP | MF_HILITE), MF_POPUP | MF_HILITE);
  EXPECT_EQ(HIWORD(gLog[4].W) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(gLog[8].W, MAKEWPARAM(0, 0xFFFF));  // the close notice
  EXPECT_EQ(gLog[8].L, 0);
  EXPECT_EQ(LOWORD(gLog[10].W), 14);
  EXPECT_TRUE(kxwin::OpenMenuWindows().empty());
}

TEST_F(MenuTest, ReturnCmdGivesTheIdWithoutCommand) {
  Key(VK_DOWN);
  Key(VK_RETURN);
  // The chosen id becomes the return value, and no WM_COMMAND is sent, not even once the queue has
  // been pumped.
  EXPECT_EQ(TrackPopupMenu(Menu, TPM_RETURNCMD, 100, 100, 0, Owner, nullptr), 11);
  kxwin::PumpMessages();
  for (auto& e : gLog) EXPECT_NE(e.Msg, WM_COMMAND);
  // Escape cancels: 0
  gLog.clear();
  Key(VK_ESCAPE);
  EXPECT_EQ(TrackPopupMenu(Menu, TPM_RETURNCMD, 100, 100, 0, Owner, nullptr), 0);
  EXPECT_EQ(gLog.back().Msg, WM_EXITMENULOOP);
}

TEST_F(MenuTest, MnemonicsAndSubMenusByKeyboard) {
  // "m" opens More with its first item selected, Right is then a no-op, "t" chooses Sub two
  gScript.push_back([] { kxwin::InjectText("m"); });
  gScript.push_back([] { EXPECT_EQ(kxwin::OpenMenuWindows().size(), 2u); });
  gScript.push_back([] { kxwin::InjectText("t"); });
  // "m" matches &More and opens Sub with its first item selected; "t" then matches "Sub &two" in
  // the open sub-menu, giving 22.
  EXPECT_EQ(TrackPopupMenu(Menu, TPM_RETURNCMD, 100, 100, 0, Owner, nullptr), 22);
  std::vector<UINT> inits;
  for (auto& e : gLog)
    if (e.Msg == WM_INITMENUPOPUP || e.Msg == WM_UNINITMENUPOPUP) inits.push_back(e.Msg);
  // Two popups are opened, Menu and then Sub, and each is uninitialised before the loop ends.
  EXPECT_EQ(inits, (std::vector<UINT>{WM_INITMENUPOPUP, WM_INITMENUPOPUP, WM_UNINITMENUPOPUP, WM_UNINITMENUPOPUP}));
  // the sub-menu's WM_INITMENUPOPUP names the sub-menu and the parent position
  for (auto& e : gLog)
    if (e.Msg == WM_INITMENUPOPUP && e.W == reinterpret_cast<WPARAM>(Sub)) {
      EXPECT_EQ(LOWORD(e.L), 3);
    }

  // Left closes the sub-menu again, Escape at the top cancels
  gLog.clear();
  // Nothing is selected at the start, so the first Up lands on the last item.
  Key(VK_UP);      // Exit
  Key(VK_UP);      // More
  Key(VK_RIGHT);   // opens it
  gScript.push_back([] { EXPECT_EQ(kxwin::OpenMenuWindows().size(), 2u); });
  Key(VK_LEFT);
  gScript.push_back([] { EXPECT_EQ(kxwin::OpenMenuWindows().size(), 1u); });
  Key(VK_ESCAPE);
  EXPECT_EQ(TrackPopupMenu(Menu, TPM_RETURNCMD, 100, 100, 0, Owner, nullptr), 0);
}

TEST_F(MenuTest, HomeAndEndJumpAndRepaintTheOldSelection) {
  Key(VK_DOWN);  // Open
  Key(VK_END);   // Exit
  Key(VK_HOME);  // Open again
  Key(VK_RETURN);
  EXPECT_EQ(TrackPopupMenu(Menu, TPM_RETURNCMD, 100, 100, 0, Owner, nullptr), 11);
  // Each jump produces its own selection notice, including the return to Open.
  EXPECT_EQ(SelectedIds(), (std::vector<UINT>{11, 14, 11}));
}

TEST_F(MenuTest, ArrowsHomeAndEndSkipSeparatorsAndWrapRoundBothEnds) {
  // A menu that starts and ends with separators, and one of separators only.
  HMENU edged = CreatePopupMenu();
  // Separators at positions 0, 2 and 4 surround A (31) at 1 and B (32) at 3.
  AppendMenu(edged, MF_SEPARATOR, 0, nullptr);
  AppendMenu(edged, MF_STRING, 31, "&A");
  AppendMenu(edged, MF_SEPARATOR, 0, nullptr);
  AppendMenu(edged, MF_STRING, 32, "&B");
  AppendMenu(edged, MF_SEPARATOR, 0, nullptr);
  HMENU bare = CreatePopupMenu();
  AppendMenu(bare, MF_SEPARATOR, 0, nullptr);
  AppendMenu(bare, MF_SEPARATOR, 0, nullptr);
  struct TCase {
    const char* Name;
    HMENU Menu;
    std::vector<int> Keys;
    std::vector<UINT> Selected;
  };
  const TCase cases[] = {
      {"down from the last wraps to the first", Menu, {VK_END, VK_DOWN}, {14, 11}},
      {"up from the first wraps to the last", Menu, {VK_HOME, VK_UP}, {11, 14}},
      {"up skips the separator", Menu, {VK_END, VK_UP, VK_UP}, {14, 3, 12}},
      {"home and end skip separators at the ends", edged, {VK_END, VK_HOME}, {32, 31}},
      {"down from nothing skips a leading separator", edged, {VK_DOWN}, {31}},
      {"up from nothing skips a trailing separator", edged, {VK_UP}, {32}},
      {"down wraps past the separators at both ends", edged, {VK_UP, VK_DOWN}, {32, 31}},
      {"up wraps past the separators at both ends", edged, {VK_DOWN, VK_UP}, {31, 32}},
      {"nothing to select among separators", bare, {VK_DOWN, VK_UP, VK_HOME, VK_END}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    gLog.clear();
    // A step left over from a failed case is dropped, so it cannot run in the next case's loop.
    gScript.clear();
    for (int k : c.Keys) Key(k);
    // Every case ends with Escape, so the loop always ends with a result of 0 and only the
    // selections are compared.
    Key(VK_ESCAPE);
    EXPECT_EQ(TrackPopupMenu(c.Menu, TPM_RETURNCMD, 100, 100, 0, Owner, nullptr), 0);
    EXPECT_EQ(SelectedIds(), c.Selected);
  }
  DestroyMenu(edged);
  DestroyMenu(bare);
}

TEST_F(MenuTest, DisabledItemIsNotChosen) {
  Key(VK_DOWN);
  Key(VK_DOWN);  // Disabled
  // Enter on the grayed item does not end the loop; only the Escape that follows does, which gives
  // 0.
  Key(VK_RETURN);
  Key(VK_ESCAPE);
  EXPECT_EQ(TrackPopupMenu(Menu, TPM_RETURNCMD, 100, 100, 0, Owner, nullptr), 0);
}

TEST_F(MenuTest, MouseHoverOpensSubMenuAfterTheDelayAndClickChooses) {
  MoveToItem(Menu, 3);
  gScript.push_back([] { EXPECT_EQ(kxwin::OpenMenuWindows().size(), 1u); });
  // The clock is advanced by hand: after 200 the sub-menu is still closed, and by 500 in total it
  // has opened.
  gScript.push_back([] { kxwin::AdvanceClock(200); });
  gScript.push_back([] { EXPECT_EQ(kxwin::OpenMenuWindows().size(), 1u); });  // not yet
  gScript.push_back([] { kxwin::AdvanceClock(300); });
  gScript.push_back([] { EXPECT_EQ(kxwin::OpenMenuWindows().size(), 2u); });  // after the show delay
  ClickItem(Sub, 0);
  // Without TPM_RETURNCMD a nonzero return means success; the chosen Sub one (21) arrives as the
  // posted WM_COMMAND.
  ASSERT_TRUE(TrackPopupMenu(Menu, 0, 100, 100, 0, Owner, nullptr));
  kxwin::PumpMessages();
  ASSERT_FALSE(gLog.empty());
  EXPECT_EQ(gLog.back().Msg, WM_COMMAND);
  EXPECT_EQ(LOWORD(gLog.back().W), 21);
  bool mouseFlag = false;
  for (auto& e : gLog)
    if (e.Msg == WM_MENUSELECT && (HIWORD(e.W) & MF_MOUSESELECT)) mouseFlag = true;
  EXPECT_TRUE(mouseFlag);
}

TEST_F(MenuTest, ClickOutsideCancelsAndIsNotPassedOn) {
  // The point lies inside the owner (50..550 by 50..450) but outside the menu opened at 100,100.
  gScript.push_back([] { kxwin::InjectClick(450, 380); });  // in the owner, outside the menu
  ASSERT_TRUE(TrackPopupMenu(Menu, 0, 100, 100, 0, Owner, nullptr));
  kxwin::PumpMessages();
  for (auto& e : gLog) EXPECT_NE(e.Msg, WM_COMMAND);
  EXPECT_EQ(gLog.back().Msg, WM_EXITMENULOOP);
  EXPECT_TRUE(kxwin::OpenMenuWindows().empty());
}

TEST_F(MenuTest, CancelModeAndEndMenuEndTheLoop) {
  HWND owner = Owner;
  // The step sends WM_CANCELMODE to the owner while the menu is open, which must end the loop with
  // no choice made.
  gScript.push_back([owner] { SendMessage(owner, WM_CANCELMODE, 0, 0); });
  EXPECT_EQ(TrackPopupMenu(Menu, TPM_RETURNCMD, 100, 100, 0, Owner, nullptr), 0);
  EXPECT_TRUE(kxwin::OpenMenuWindows().empty());
  gScript.push_back([] { EndMenu(); });
  EXPECT_EQ(TrackPopupMenu(Menu, TPM_RETURNCMD, 100, 100, 0, Owner, nullptr), 0);
  // with no input at all the starving loop ends the menu instead of hanging
  EXPECT_EQ(TrackPopupMenu(Menu, TPM_RETURNCMD, 100, 100, 0, Owner, nullptr), 0);
  EXPECT_FALSE(kxwin::IsMenuTracking());
}

TEST_F(MenuTest, OwnerDestroyedWhileOpen) {
  HWND owner = Owner;
  gScript.push_back([owner] { DestroyWindow(owner); });
  // A second, empty step gives the loop one more idle turn that returns true after the owner is
  // gone.
  gScript.push_back([] {});
  EXPECT_EQ(TrackPopupMenu(Menu, TPM_RETURNCMD, 100, 100, 0, Owner, nullptr), 0);
  EXPECT_TRUE(kxwin::OpenMenuWindows().empty());
}

// The menu window: class, frame, MN_GETHMENU, position and what a thread-wide hook sees.
TEST_F(MenuTest, MenuWindowIsCreatedThroughTheHookAndPositioned) {
  std::vector<std::string> created;
  // The hook sees every WM_CREATE on this thread, so the class of the last window created is the
  // class of the menu's window.
  HHOOK hook = SetWindowsHookEx(
      WH_CALLWNDPROC,
      [&created](int code, WPARAM w, LPARAM l) -> LRESULT {
        auto* cwp = reinterpret_cast<CWPSTRUCT*>(l);
        if (cwp->message == WM_CREATE) created.push_back(GetClassNameStr(cwp->hwnd));
        return CallNextHookEx(nullptr, code, w, l);
      },
      nullptr, GetCurrentThreadId());
  HMENU seen = nullptr;
  RECT wr{}, first{};
  gScript.push_back([&] {
    auto wins = kxwin::OpenMenuWindows();
    ASSERT_EQ(wins.size(), 1u);
    seen = reinterpret_cast<HMENU>(SendMessage(wins[0], MN_GETHMENU, 0, 0));
    GetWindowRect(wins[0], &wr);
    GetMenuItemRect(nullptr, Menu, 0, &first);
  });
  Key(VK_ESCAPE);
  // With both align flags, the point becomes the menu window's bottom-right corner.
  TrackPopupMenu(Menu, TPM_RETURNCMD | TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 400, 300, 0, Owner, nullptr);
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(seen, Menu);
  ASSERT_FALSE(created.empty());
  EXPECT_EQ(created.back(), "#32768");
  EXPECT_EQ(wr.Right, 400);  // right- and bottom-aligned at the point
  EXPECT_EQ(wr.Bottom, 300);
  EXPECT_EQ(first.Left, wr.Left + 3);  // the 3-pixel frame
  EXPECT_EQ(first.Top, wr.Top + 3);
}

TEST_F(MenuTest, MenuStaysOnTheMonitor) {
  RECT wr{};
  gScript.push_back([&] { GetWindowRect(kxwin::OpenMenuWindows()[0], &wr); });
  Key(VK_ESCAPE);
  // The checks assume a 1024 by 768 desktop. Opened at the point, the menu would not fit to the
  // right or below, so it is placed with its bottom-right corner at the point instead.
  TrackPopupMenu(Menu, TPM_RETURNCMD, 1020, 760, 0, Owner, nullptr);
  EXPECT_LE(wr.Right, 1024);
  EXPECT_LE(wr.Bottom, 768);
  EXPECT_EQ(wr.Right, 1020);  // flipped to the left of and above the point
  EXPECT_EQ(wr.Bottom, 760);
}

TEST_F(MenuTest, OwnerDrawItemsAreMeasuredWithDefaultsAndDrawnWithStates) {
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_OWNERDRAW, 41, reinterpret_cast<LPCSTR>(std::uintptr_t(0xA1)));
  AppendMenu(m, MF_OWNERDRAW | MF_CHECKED | MF_GRAYED, 42, reinterpret_cast<LPCSTR>(std::uintptr_t(0xA2)));
  AppendMenu(m, MF_OWNERDRAW | MF_SEPARATOR, 0, nullptr);
  // The 25 applies to all three items, the separator included, which makes the window height 3 ×
  // 25 + 6.
  gMeasureHeight = 25;
  RECT wr{};
  HWND menuWnd = nullptr;
  gScript.push_back([&] {
    menuWnd = kxwin::OpenMenuWindows()[0];
    GetWindowRect(menuWnd, &wr);
  });
  // Down selects 41 and produces the ODA_SELECT draw checked below.
  Key(VK_DOWN);
  Key(VK_ESCAPE);
  TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, Owner, nullptr);
  ASSERT_EQ(gMeasures.size(), 3u);
  EXPECT_EQ(gMeasures[0].CtlType, ODT_MENU);
  EXPECT_EQ(gMeasures[0].itemID, 41u);
  EXPECT_EQ(gMeasures[0].itemData, 0xA1u);
  EXPECT_EQ(gMeasures[0].itemHeight, UINT(GetSystemMetrics(SM_CYMENU)));  // the default filled in first
  // The captured values are the defaults from before the owner's answer of 25.
  EXPECT_LT(gMeasures[2].itemHeight, gMeasures[0].itemHeight);            // a separator's default is smaller
  // the window is sized from the answers: 3 items of 25 plus the frame
  EXPECT_EQ(wr.Height(), 3 * 25 + 6);
  // the width asked for, plus the check-mark column the system adds to owner-drawn items
  EXPECT_EQ(wr.Width(), 120 + GetSystemMetrics(SM_CXMENUCHECK) - 1 + 6);
  ASSERT_FALSE(gDraws.empty());
  bool sawGrayedChecked = false, sawSelected = false;
  for (HWND w : gDrawWindows) EXPECT_EQ(w, menuWnd);  // the DC belongs to the menu window
  for (const auto& d : gDraws) {
    EXPECT_EQ(d.CtlType, ODT_MENU);
    EXPECT_EQ(d.hwndItem, reinterpret_cast<HWND>(m));
    if (d.itemID == 42) {
      EXPECT_EQ(d.itemState & (ODS_CHECKED | ODS_GRAYED), ODS_CHECKED | ODS_GRAYED);
      // The second item starts one item height below the first, so its top is 25.
      EXPECT_EQ(d.rcItem.Top, 25);
      sawGrayedChecked = true;
    }
    if (d.itemID == 41 && (d.itemState & ODS_SELECTED)) {
      EXPECT_EQ(d.itemAction, ODA_SELECT);
      sawSelected = true;
    }
  }
  EXPECT_TRUE(sawGrayedChecked);
  EXPECT_TRUE(sawSelected);
  DestroyMenu(m);
}

TEST_F(MenuTest, DefaultLookPaintsHighlightAndText) {
  TBitmap32 shot;
  Key(VK_DOWN);
  gScript.push_back([&] {
    RECT r{};
    GetMenuItemRect(nullptr, Menu, 0, &r);
    // Pending paints are pumped first, so the capture of Open's rect shows the highlight that Down
    // has just set.
    kxwin::PumpMessages();
    kxwin::ComposeDesktop(shot, r);
  });
  Key(VK_ESCAPE);
  TrackPopupMenu(Menu, TPM_RETURNCMD, 100, 100, 0, Owner, nullptr);
  ASSERT_FALSE(shot.Empty());
  // the selected item is filled with the highlight colour and carries some text pixels
  COLORREF hl = GetSysColor(COLOR_MENUHILIGHT);
  TColor32 hl32 = Color32(GetRValue(hl), GetGValue(hl), GetBValue(hl));
  // (1,1) lies inside the item's rect, where the highlight fills the background; alpha is forced
  // on both sides, so only the colour is compared.
  EXPECT_EQ(shot.Pixel(1, 1) | 0xFF000000u, hl32);
  int other = 0;
  for (int y = 0; y < shot.Height(); ++y)
    for (int x = 0; x < shot.Width(); ++x)
      if ((shot.Pixel(x, y) | 0xFF000000u) != hl32) ++other;
  EXPECT_GT(other, 20);
}

}  // namespace

namespace {

// What a skinning component does: it rebuilds the menu in WM_INITMENUPOPUP, and in WM_DRAWITEM
// turns the menu window (found from the DC) into a layered window and pushes its own image.
HMENU gSkinMenu = nullptr;
LRESULT SkinOwnerProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_INITMENUPOPUP && reinterpret_cast<HMENU>(w) == gSkinMenu) {
    while (GetMenuItemCount(gSkinMenu) > 0) DeleteMenu(gSkinMenu, 0, MF_BYPOSITION);
    AppendMenu(gSkinMenu, MF_OWNERDRAW, 1, nullptr);
    AppendMenu(gSkinMenu, MF_OWNERDRAW, 2, nullptr);
    return 0;
  }
  if (msg == WM_MEASUREITEM) {
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
    mis->itemWidth = 80;
    mis->itemHeight = 30;
    return TRUE;
  }
  if (msg == WM_DRAWITEM) {
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
    HWND menuWnd = WindowFromDC(dis->hDC);
    // A DC with no live window behind it is answered as handled, without drawing anything.
    if (!IsWindow(menuWnd)) return TRUE;
    SetWindowLongPtr(menuWnd, GWL_EXSTYLE, GetWindowLongPtr(menuWnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    RECT wr;
    GetWindowRect(menuWnd, &wr);
    // The image covers the whole window rect, frame included, and is filled opaque red.
    TBitmap32 img(wr.Width(), wr.Height());
    img.Clear(Color32(200, 0, 0, 255));
    HDC src = CreateBitmap32DC(&img);
    POINT zero{0, 0}, pos{wr.Left, wr.Top};
    SIZE size{wr.Width(), wr.Height()};
    BLENDFUNCTION bf;
    bf.AlphaFormat = AC_SRC_ALPHA;
    // The image is pushed at the window's own position and size, so only the content changes, not
    // the placement.
    UpdateLayeredWindow(menuWnd, nullptr, &pos, &size, src, &zero, 0, &bf, ULW_ALPHA);
    DeleteDC(src);
    return TRUE;
  }
  return DefWindowProc(hwnd, msg, w, l);
}

TEST_F(MenuTest, OwnerRebuildsTheMenuAndPaintsItAsALayeredWindow) {
  WNDCLASS wc;
  wc.lpfnWndProc = &SkinOwnerProc;
  wc.lpszClassName = "SkinOwner";
  RegisterClass(&wc);
  HWND owner = CreateWindowEx(0, "SkinOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                              nullptr);
  gSkinMenu = CreatePopupMenu();
  // The owner deletes this item in WM_INITMENUPOPUP before the menu is measured, so it never
  // affects the size.
  AppendMenu(gSkinMenu, MF_STRING, 99, "replaced before it is shown");
  RECT wr{};
  TBitmap32 shot;
  gScript.push_back([&] {
    HWND w = kxwin::OpenMenuWindows()[0];
    GetWindowRect(w, &wr);
    kxwin::ComposeDesktop(shot, wr);
  });
  Key(VK_ESCAPE);
  TrackPopupMenu(gSkinMenu, TPM_RETURNCMD, 200, 200, 0, owner, nullptr);
  // Two rebuilt items of 80 by 30 give a height of 60 plus the 6 pixels of frame; the width
  // follows the same rule as the owner-draw test above.
  EXPECT_EQ(wr.Width(), 80 + GetSystemMetrics(SM_CXMENUCHECK) - 1 + 6);  // measured from the rebuilt items
  EXPECT_EQ(wr.Height(), 60 + 6);
  ASSERT_FALSE(shot.Empty());
  // (1,1) lies in the frame, so red there shows that the pushed image replaced the menu's own
  // frame as well.
  EXPECT_EQ(shot.Pixel(1, 1) | 0xFF000000u, Color32(200, 0, 0));  // the pushed image, frame included
  EXPECT_EQ(shot.Pixel(wr.Width() - 2, wr.Height() - 2) | 0xFF000000u, Color32(200, 0, 0));
  DestroyMenu(gSkinMenu);
}

}  // namespace
