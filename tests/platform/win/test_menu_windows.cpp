// The "#32768" menu windows as a menu skin sees them: created by the system (hook flag 0),
// subclassable with their painting messages routed through the replaced procedure, layered
// content honoured, MN_ messages, placement around TPMPARAMS rcExclude, MF_MENUBREAK columns and
// the menu and selection fades on the clock.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "gfx/Bitmap32.h"
#include "win/Desktop.h"
#include "win/Windows.h"

namespace {

// Steps run one per idle call, which happens while a modal menu loop waits; a step is removed
// before it runs.
std::deque<std::function<void()>> gScript;
std::vector<std::pair<UINT, WPARAM>> gCommands;  // WM_COMMAND / WM_MENUSELECT seen by the owner
// Extra handling for each owner message, called after logging; its result is not used and
// DefWindowProc still runs.
std::function<void(UINT, WPARAM, LPARAM)> gOwnerHook;

LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_COMMAND || msg == WM_MENUSELECT) gCommands.push_back({msg, w});
  if (gOwnerHook) gOwnerHook(msg, w, l);
  return DefWindowProc(hwnd, msg, w, l);
}

class MenuWindowTest : public ::testing::Test {
 protected:
  // Every test starts from a reset window system, empty globals, and a visible owner popup at (50,
  // 50), 500 x 400.
  void SetUp() override {
    kxwin::ResetWindowSystem();
    gScript.clear();
    gCommands.clear();
    gOwnerHook = nullptr;
    WNDCLASS wc;
    wc.lpfnWndProc = &OwnerProc;
    wc.lpszClassName = "MenuWndOwner";
    RegisterClass(&wc);
    Owner = CreateWindowEx(0, "MenuWndOwner", "owner", WS_POPUP | WS_VISIBLE, 50, 50, 500, 400, nullptr, nullptr,
                           nullptr, nullptr);
    // Returns false when no step is queued, and true after running one.
    kxwin::SetIdleHandler([] {
      if (gScript.empty()) return false;
      auto step = gScript.front();
      gScript.pop_front();
      step();
      return true;
    });
    // Menu holds Open (11), Save (12), a separator and More, so More is at position 3 with Sub
    // holding Sub one (21).
    Menu = CreatePopupMenu();
    Sub = CreatePopupMenu();
    AppendMenu(Sub, MF_STRING, 21, "Sub one");
    AppendMenu(Menu, MF_STRING, 11, "Open");
    AppendMenu(Menu, MF_STRING, 12, "Save");
    AppendMenu(Menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(Menu, MF_POPUP, reinterpret_cast<UINT_PTR>(Sub), "More");
  }
  void TearDown() override {
    kxwin::SetIdleHandler(nullptr);
    gOwnerHook = nullptr;
    // Destroying Menu also destroys Sub, its submenu, so Sub gets no call of its own.
    DestroyMenu(Menu);
    kxwin::ResetWindowSystem();
  }
  // The press and the release are queued as two separate idle steps.
  static void Key(int vk) {
    gScript.push_back([vk] { kxwin::InjectKey(vk, true); });
    gScript.push_back([vk] { kxwin::InjectKey(vk, false); });
  }
  // First entry of the open menu windows, or nullptr when none is open.
  static HWND TopMenuWindow() {
    auto w = kxwin::OpenMenuWindows();
    return w.empty() ? nullptr : w.front();
  }
  // Command IDs from WM_COMMAND, in order; WM_MENUSELECT entries are skipped.
  std::vector<WPARAM> Commands() const {
    std::vector<WPARAM> r;
    for (auto& [m, w] : gCommands)
      if (m == WM_COMMAND) r.push_back(LOWORD(w));
    return r;
  }
  HWND Owner = nullptr;
  HMENU Menu = nullptr;
  HMENU Sub = nullptr;
};

// ----- the sent-by-this-thread flag -------------------------------------------------------------

TEST_F(MenuWindowTest, MenuWindowCreationReachesHooksAsSentByTheSystem) {
  // One message the hook saw: its code, the target's class, and the hook's wParam flag.
  struct TSeen {
    UINT Msg;
    std::string Class;
    WPARAM Flag;
  };
  std::vector<TSeen> seen;
  HHOOK hook = nullptr;
  // Records every message sent on this thread with the flag that says whether the current thread
  // sent it.
  hook = SetWindowsHookEx(
      WH_CALLWNDPROC,
      [&](int code, WPARAM w, LPARAM l) -> LRESULT {
        auto* cwp = reinterpret_cast<CWPSTRUCT*>(l);
        seen.push_back({cwp->message, GetClassNameStr(cwp->hwnd), w});
        return CallNextHookEx(hook, code, w, l);
      },
      nullptr, GetCurrentThreadId());
  // The owner's own send from inside a menu notification is application code again.
  gOwnerHook = [&](UINT msg, WPARAM, LPARAM) {
    // A message the owner sends itself while the menu loop is handling WM_INITMENUPOPUP.
    if (msg == WM_INITMENUPOPUP) SendMessage(Owner, WM_USER + 5, 0, 0);
  };
  // The queued Escape closes the menu at the first idle moments of the loop.
  Key(VK_ESCAPE);
  ASSERT_TRUE(TrackPopupMenu(Menu, TPM_LEFTALIGN, 100, 100, 0, Owner, nullptr));
  SendMessage(Owner, WM_USER + 6, 0, 0);
  UnhookWindowsHookEx(hook);

  // Flag of the first matching message, or -1 when none was seen.
  auto flagOf = [&](UINT msg, const std::string& cls) -> int {
    for (auto& s : seen)
      if (s.Msg == msg && s.Class == cls) return int(s.Flag);
    return -1;
  };
  EXPECT_EQ(flagOf(WM_CREATE, "#32768"), 0);
  EXPECT_EQ(flagOf(WM_NCCREATE, "#32768"), 0);
  EXPECT_EQ(flagOf(WM_INITMENUPOPUP, "MenuWndOwner"), 0);  // sent by the menu loop
  EXPECT_EQ(flagOf(WM_USER + 5, "MenuWndOwner"), 1);       // sent by the owner's procedure
  EXPECT_EQ(flagOf(WM_USER + 6, "MenuWndOwner"), 1);       // after the menu
  // An application window made while no menu runs is created with the flag 1.
  seen.clear();
  // seen was cleared, so flagOf reads only what this second hook records.
  hook = SetWindowsHookEx(
      WH_CALLWNDPROC,
      [&](int code, WPARAM w, LPARAM l) -> LRESULT {
        auto* cwp = reinterpret_cast<CWPSTRUCT*>(l);
        seen.push_back({cwp->message, GetClassNameStr(cwp->hwnd), w});
        return CallNextHookEx(hook, code, w, l);
      },
      nullptr, GetCurrentThreadId());
  HWND plain = CreateWindowEx(0, "MenuWndOwner", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  UnhookWindowsHookEx(hook);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(flagOf(WM_CREATE, "MenuWndOwner"), 1);
}

// ----- a skin taking the menu windows over --------------------------------------------------------

WNDPROC gPrevMenuProc;
// Until the owner has drawn, the skin swallows the menu window's painting.
bool gMenuDrawn = false;
int gSwallowedNcPaint = 0, gSwallowedErase = 0;

// Until gMenuDrawn is set, swallows and counts background erases, returning 1 so they count as
// done, and frame paints. After that, every message goes to the menu window's previous procedure.
LRESULT SkinMenuProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (!gMenuDrawn && msg == WM_ERASEBKGND) {
    ++gSwallowedErase;
    return 1;
  }
  if (!gMenuDrawn && msg == WM_NCPAINT) {
    ++gSwallowedNcPaint;
    return 0;
  }
  return CallWindowProc(gPrevMenuProc, hwnd, msg, w, l);
}

TEST_F(MenuWindowTest, ASubclassedMenuWindowPaintsThroughTheReplacedProcedureAndShowsLayeredContent) {
  // Globals keep their values across tests, so they are reset here.
  gPrevMenuProc = WNDPROC();
  gMenuDrawn = false;
  gSwallowedNcPaint = gSwallowedErase = 0;
  HHOOK hook = nullptr;
  hook = SetWindowsHookEx(
      WH_CALLWNDPROC,
      [&](int code, WPARAM w, LPARAM l) -> LRESULT {
        // The rest of the chain runs first, and this hook acts only afterwards.
        LRESULT r = CallNextHookEx(hook, code, w, l);
        auto* cwp = reinterpret_cast<CWPSTRUCT*>(l);
        // Acts only on menu windows created with flag 0, that is, by the menu loop.
        if (cwp->message == WM_CREATE && w == 0 && GetClassNameStr(cwp->hwnd) == "#32768") {
          // Changes the class style, so every later "#32768" window loses the shadow; GetClassInfo
          // checks this at the end.
          SetClassLongPtr(cwp->hwnd, GCL_STYLE, GetClassLongPtr(cwp->hwnd, GCL_STYLE) & ~LONG_PTR(CS_DROPSHADOW));
          // The check keeps a menu window whose procedure is already SkinMenuProc from saving it
          // as its own previous procedure.
          if (GetWindowProc(cwp->hwnd) != WNDPROC(&SkinMenuProc))
            gPrevMenuProc = WNDPROC::FromLong(SetWindowLongPtr(cwp->hwnd, GWLP_WNDPROC, WNDPROC(&SkinMenuProc).ToLong()));
        }
        return r;
      },
      nullptr, GetCurrentThreadId());
  // Owner-drawn items: the owner turns the menu window into a layered window filled with red.
  HMENU m = CreatePopupMenu();
  // Owner-drawn items carry the values 1 and 2 as item data in place of strings.
  AppendMenu(m, MF_OWNERDRAW, 31, reinterpret_cast<LPCSTR>(std::uintptr_t(1)));
  AppendMenu(m, MF_OWNERDRAW, 32, reinterpret_cast<LPCSTR>(std::uintptr_t(2)));
  HWND drawnInto = nullptr;
  gOwnerHook = [&](UINT msg, WPARAM, LPARAM l) {
    if (msg == WM_MEASUREITEM) {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      // Each item is measured at 80 x 20.
      mis->itemWidth = 80;
      mis->itemHeight = 20;
    }
    if (msg != WM_DRAWITEM) return;
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
    // The menu window is found through the DC it is drawing into.
    HWND wnd = WindowFromDC(dis->hDC);
    drawnInto = wnd;
    // Makes the menu window layered and puts a red bitmap of its full size over it with per-pixel
    // alpha; the desktop sample below should show that red.
    SetWindowLongPtr(wnd, GWL_EXSTYLE, GetWindowLongPtr(wnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    RECT wr;
    GetWindowRect(wnd, &wr);
    TBitmap32 img;
    img.SetSize(wr.Width(), wr.Height());
    img.Clear(0xFFFF0000u);
    HDC src = CreateBitmap32DC(&img);
    POINT dst{wr.Left, wr.Top}, origin{0, 0};
    SIZE size{wr.Width(), wr.Height()};
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(wnd, nullptr, &dst, &size, src, &origin, 0, &bf, ULW_ALPHA);
    DeleteDC(src);
    gMenuDrawn = true;
  };
  TColor32 shown = 0;
  HMENU viaWindow = nullptr;
  // Runs while the menu is open: MN_GETHMENU goes through SkinMenuProc, and the desktop is sampled
  // at the window's centre pixel.
  gScript.push_back([&] {
    HWND w = TopMenuWindow();
    ASSERT_NE(w, nullptr);
    viaWindow = reinterpret_cast<HMENU>(SendMessage(w, MN_GETHMENU, 0, 0));  // through the new procedure
    RECT wr;
    GetWindowRect(w, &wr);
    TBitmap32 shot;
    kxwin::ComposeDesktop(shot, Bounds(wr.Left + wr.Width() / 2, wr.Top + wr.Height() / 2, 1, 1));
    shown = shot.Pixel(0, 0);
  });
  // After the sample, Down selects the first item and Return chooses it, giving command 31.
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_TRUE(TrackPopupMenu(m, TPM_LEFTALIGN, 120, 120, 0, Owner, nullptr));
  kxwin::PumpMessages();
  UnhookWindowsHookEx(hook);

  EXPECT_NE(gPrevMenuProc, WNDPROC());
  EXPECT_GE(gSwallowedNcPaint, 1);  // the frame and background were left to the skin
  EXPECT_GE(gSwallowedErase, 1);
  EXPECT_NE(drawnInto, nullptr);
  EXPECT_EQ(viaWindow, m);
  EXPECT_EQ(shown & 0xFFFFFFu, 0xFF0000u);  // the layered picture is what the desktop shows
  WNDCLASS wc;
  ASSERT_TRUE(GetClassInfo(nullptr, "#32768", &wc));
  EXPECT_EQ(wc.style & CS_DROPSHADOW, 0u);
  EXPECT_EQ(Commands(), std::vector<WPARAM>{31});  // the menu still works
  DestroyMenu(m);
}

// ----- MN_ messages -----------------------------------------------------------------------------

TEST_F(MenuWindowTest, MenuWindowMessagesSelectOpenCloseAndChoose) {
  LRESULT size = 0;
  HWND subWnd = nullptr;
  HMENU subMenu = nullptr;
  size_t openAfterClose = 0;
  LRESULT first = -2;
  gScript.push_back([&] {
    HWND w = TopMenuWindow();
    RECT wr;
    GetWindowRect(w, &wr);
    // The result packs the width in the low word and the height in the high word.
    size = SendMessage(w, MN_SIZEWINDOW, 0, 0);
    EXPECT_EQ(LOWORD(size), wr.Width());
    EXPECT_EQ(HIWORD(size), wr.Height());
    // Position 0, "Open", is the first valid item.
    first = SendMessage(w, MN_SELECTFIRSTVALIDITEM, 0, 0);
    SendMessage(w, MN_SELECTITEM, 3, 0);  // "More"
    // Opens the selected item's submenu and returns its window.
    subWnd = reinterpret_cast<HWND>(SendMessage(w, MN_OPENHIERARCHY, 0, 0));
    subMenu = reinterpret_cast<HMENU>(SendMessage(subWnd, MN_GETHMENU, 0, 0));
    SendMessage(w, MN_CLOSEHIERARCHY, 0, 0);
    // Closing the submenu leaves only the top menu window open.
    openAfterClose = kxwin::OpenMenuWindows().size();
    // Position 1 is Save, so the owner gets command 12.
    SendMessage(w, MN_BUTTONUP, 1, 0);  // chooses "Save"
  });
  ASSERT_TRUE(TrackPopupMenu(Menu, TPM_LEFTALIGN, 100, 100, 0, Owner, nullptr));
  kxwin::PumpMessages();
  EXPECT_EQ(first, 0);
  ASSERT_NE(subWnd, nullptr);
  EXPECT_EQ(subMenu, Sub);
  EXPECT_EQ(openAfterClose, 1u);
  EXPECT_FALSE(IsWindow(subWnd));
  EXPECT_EQ(Commands(), std::vector<WPARAM>{12});
  // The selections reached the owner as WM_MENUSELECT: Open (first valid), then More (by position).
  std::vector<WPARAM> selected;
  for (auto& [msg, w] : gCommands)
    if (msg == WM_MENUSELECT && HIWORD(w) != 0xFFFF) selected.push_back(LOWORD(w));
  ASSERT_GE(selected.size(), 2u);
  EXPECT_EQ(selected[0], 11u);
  EXPECT_EQ(selected[1], 3u);

  gCommands.clear();
  gScript.push_back([] { SendMessage(TopMenuWindow(), MN_CANCELMENUS, 0, 0); });
  // With TPM_RETURNCMD a cancelled menu returns 0.
  EXPECT_EQ(TrackPopupMenu(Menu, TPM_LEFTALIGN | TPM_RETURNCMD, 100, 100, 0, Owner, nullptr), 0);
  EXPECT_TRUE(kxwin::OpenMenuWindows().empty());
}

// ----- placement around rcExclude ----------------------------------------------------------------

TEST_F(MenuWindowTest, TheExcludedRectangleIsKeptClear) {
  // The cases place exclusion rectangles against the work area's bottom and right edges.
  RECT work;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
  struct TCase {
    const char* Name;
    UINT Flags;
    RECT Exclude;
    POINT At;
    // expectations on the menu rectangle
    std::function<void(const RECT& menu, const RECT& ex)> Check;
  };
  const TCase cases[] = {
      {"below the item with room", TPM_VERTICAL, Rect(100, 100, 180, 120), {100, 120},
       [](const RECT& m, const RECT& ex) {
         EXPECT_EQ(m.Top, ex.Bottom);
         EXPECT_EQ(m.Left, 100);
       }},
      {"point inside, vertical", TPM_VERTICAL, Rect(100, 100, 180, 120), {110, 105},
       [](const RECT& m, const RECT& ex) { EXPECT_EQ(m.Top, ex.Bottom); }},
      {"no room below: above it", TPM_VERTICAL, Rect(100, work.Bottom - 20, 180, work.Bottom), {100, work.Bottom},
       [](const RECT& m, const RECT& ex) { EXPECT_EQ(m.Bottom, ex.Top); }},
      {"point inside, horizontal", 0, Rect(100, 100, 180, 300), {110, 150},
       [](const RECT& m, const RECT& ex) { EXPECT_EQ(m.Left, ex.Right); }},
      {"no room right: left of it", 0, Rect(work.Right - 60, 100, work.Right, 300), {work.Right - 30, 150},
       [](const RECT& m, const RECT& ex) { EXPECT_EQ(m.Right, ex.Left); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    RECT menuRect{};
    // Runs once the menu window exists; the queued Escape then closes it.
    gScript.push_back([&] { GetWindowRect(TopMenuWindow(), &menuRect); });
    Key(VK_ESCAPE);
    TPMPARAMS p;
    p.rcExclude = c.Exclude;
    ASSERT_TRUE(TrackPopupMenuEx(Menu, c.Flags, c.At.X, c.At.Y, Owner, &p));
    RECT overlap;
    // Whatever the case, the menu must not overlap the excluded rectangle.
    EXPECT_FALSE(IntersectRect(&overlap, &menuRect, &c.Exclude));
    c.Check(menuRect, c.Exclude);
    // Drops any step left unrun so it cannot reach the next case.
    gScript.clear();
  }
}

// ----- columns --------------------------------------------------------------------------------------

TEST_F(MenuWindowTest, MenuBreakStartsANewColumn) {
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, 1, "One");
  AppendMenu(m, MF_STRING, 2, "Two");
  AppendMenu(m, MF_STRING | MF_MENUBREAK, 3, "Three");
  AppendMenu(m, MF_STRING, 4, "Four");
  RECT r[4]{};
  RECT wr{};
  gScript.push_back([&] {
    // With a null window, GetMenuItemRect finds the open menu's window itself and gives screen
    // rectangles.
    for (UINT i = 0; i < 4; ++i) ASSERT_TRUE(GetMenuItemRect(nullptr, m, i, &r[i]));
    GetWindowRect(TopMenuWindow(), &wr);
    // Clicking the centre of "Four" chooses command 4 and ends the loop.
    kxwin::InjectClick((r[3].Left + r[3].Right) / 2, (r[3].Top + r[3].Bottom) / 2);
  });
  ASSERT_TRUE(TrackPopupMenu(m, TPM_LEFTALIGN, 100, 100, 0, Owner, nullptr));
  kxwin::PumpMessages();
  EXPECT_EQ(r[2].Top, r[0].Top);  // the new column starts at the top
  EXPECT_EQ(r[3].Top, r[1].Top);
  EXPECT_GE(r[2].Left, r[0].Right);
  EXPECT_EQ(r[0].Width(), r[1].Width());  // items of a column share its width
  // Each column holds two items, and the frame adds 3 pixels above and below.
  EXPECT_EQ(wr.Height(), r[1].Bottom - r[0].Top + 6);  // two rows high, with the 3-pixel frame
  EXPECT_EQ(Commands(), std::vector<WPARAM>{4});
  DestroyMenu(m);
}

// ----- the fades ------------------------------------------------------------------------------------

TEST_F(MenuWindowTest, MenuFadeRaisesTheWindowAlphaOnTheClock) {
  for (bool fadeOn : {false, true}) {
    SCOPED_TRACE(fadeOn);
    // Both switches are set on or off together for the pass.
    SystemParametersInfo(SPI_SETMENUANIMATION, 0, reinterpret_cast<void*>(std::uintptr_t(fadeOn)), 0);
    SystemParametersInfo(SPI_SETMENUFADE, 0, reinterpret_cast<void*>(std::uintptr_t(fadeOn)), 0);
    BYTE alphaAtOpen = 0, alphaLater = 0;
    bool layeredAtOpen = false;
    gScript.push_back([&] {
      HWND w = TopMenuWindow();
      layeredAtOpen = (GetWindowLongPtr(w, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
      // Stays 255 if the window has no layered attributes to read.
      alphaAtOpen = 255;
      GetLayeredWindowAttributes(w, nullptr, &alphaAtOpen, nullptr);
      // Moves the clock 250 ms on inside the menu loop, so the next step sees the fade's end.
      kxwin::AdvanceClock(250);
    });
    gScript.push_back([&] {
      alphaLater = 0;
      // A window without layered attributes counts as fully opaque.
      if (!GetLayeredWindowAttributes(TopMenuWindow(), nullptr, &alphaLater, nullptr)) alphaLater = 255;
    });
    // Escape is queued after both steps, so it closes the menu once they have run.
    Key(VK_ESCAPE);
    ASSERT_TRUE(TrackPopupMenu(Menu, TPM_LEFTALIGN, 100, 100, 0, Owner, nullptr));
    EXPECT_EQ(layeredAtOpen, fadeOn);
    if (fadeOn) {
      // The fade starts under 64 of 255.
      EXPECT_LT(alphaAtOpen, 64);
    }
    EXPECT_EQ(alphaLater, 255);
  }
  // TPM_NOANIMATION opts out even with the fade switched on.
  bool layered = true;
  // Reads whether the opened menu window was made layered.
  gScript.push_back([&] { layered = (GetWindowLongPtr(TopMenuWindow(), GWL_EXSTYLE) & WS_EX_LAYERED) != 0; });
  Key(VK_ESCAPE);
  ASSERT_TRUE(TrackPopupMenu(Menu, TPM_LEFTALIGN | TPM_NOANIMATION, 100, 100, 0, Owner, nullptr));
  EXPECT_FALSE(layered);
}

TEST_F(MenuWindowTest, SelectionFadeLeavesAFadingPictureOfTheChosenItem) {
  for (bool fadeOn : {false, true}) {
    SCOPED_TRACE(fadeOn);
    SystemParametersInfo(SPI_SETSELECTIONFADE, 0, reinterpret_cast<void*>(std::uintptr_t(fadeOn)), 0);
    RECT item{};
    gScript.push_back([&] {
      // Position 1 is "Save"; clicking it chooses the item and closes the menu.
      ASSERT_TRUE(GetMenuItemRect(nullptr, Menu, 1, &item));
      kxwin::InjectClick((item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2);
    });
    ASSERT_TRUE(TrackPopupMenu(Menu, TPM_LEFTALIGN, 100, 100, 0, Owner, nullptr));
    HWND fader = FindWindow("KxSelectionFade", nullptr);
    if (!fadeOn) {
      EXPECT_EQ(fader, nullptr);
      continue;
    }
    ASSERT_NE(fader, nullptr);
    RECT fr;
    GetWindowRect(fader, &fr);
    // The fading window covers exactly the chosen item's rectangle.
    EXPECT_EQ(fr, item);
    // Hit testing passes through the fading window to whatever lies below.
    EXPECT_NE(WindowFromPoint(Point((fr.Left + fr.Right) / 2, (fr.Top + fr.Bottom) / 2)), fader);  // click-through
    // After 150 ms it is partly transparent; 300 ms later it has been destroyed.
    kxwin::RunFor(150);
    BYTE alpha = 255;
    ASSERT_TRUE(GetLayeredWindowAttributes(fader, nullptr, &alpha, nullptr));
    EXPECT_LT(alpha, 255);
    EXPECT_GT(alpha, 0);
    kxwin::RunFor(300);
    EXPECT_FALSE(IsWindow(fader));
  }
}

}  // namespace
