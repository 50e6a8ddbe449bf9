// A menu bar set with SetMenu: its row in the non-client area (metrics, hit testing, painting)
// and its drop-downs opened by mouse and keyboard, with the owner's message sequence.
#include <deque>
#include <filesystem>

#include "gfx/Codecs.h"
#include "helpers_win.h"

namespace {

// Queue of scripted steps the idle handler runs one at a time, front first. Steps often capture
// locals of the running test by reference, so the queue is emptied in both SetUp and TearDown so
// that no step outlives its test.
std::deque<std::function<void()>> gSteps;

class MenuBarTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    gSteps.clear();
    // Each call runs at most one step and returns true; it returns false only once the queue is
    // empty. A drop-down opened inside the test body therefore walks through the queued steps in
    // order, one step per idle turn.
    kxwin::SetIdleHandler([] {
      if (gSteps.empty()) return false;
      auto step = gSteps.front();
      gSteps.pop_front();
      step();
      return true;
    });
    // Bar layout by position: 0 is File (101 New, 102 Quit), 1 is Edit (201 Copy, 202 Paste), 2 is
    // Help, a plain command 301 with no drop-down. The tests below depend on these positions and
    // ids.
    Bar = CreateMenu();
    File = CreatePopupMenu();
    Edit = CreatePopupMenu();
    AppendMenu(File, MF_STRING, 101, "&New");
    AppendMenu(File, MF_STRING, 102, "&Quit");
    AppendMenu(Edit, MF_STRING, 201, "&Copy");
    AppendMenu(Edit, MF_STRING, 202, "&Paste");
    AppendMenu(Bar, MF_POPUP, reinterpret_cast<UINT_PTR>(File), "&File");
    AppendMenu(Bar, MF_POPUP, reinterpret_cast<UINT_PTR>(Edit), "&Edit");
    AppendMenu(Bar, MF_STRING, 301, "&Help");
    Wnd = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, Bounds(40, 40, 400, 300), nullptr, "bar");
    // The keyboard cases inject keys without naming a window, so this window is made the
    // foreground one first.
    SetForegroundWindow(Wnd);
  }
  // The handler is removed before the queue is cleared, so no step can run after this point while
  // the test's locals are being torn down.
  void TearDown() override {
    kxwin::SetIdleHandler(nullptr);
    gSteps.clear();
    WinTest::TearDown();
  }
  // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that returns a
  // value. On failure the zeroed rect is returned.
  RECT ItemRect(int i) const {
    RECT r{};
    EXPECT_TRUE(GetMenuItemRect(Wnd, Bar, UINT(i), &r));
    return r;
  }
  // Integer halves truncate: Left 10 and Right 15 give X 12.
  static POINT Centre(const RECT& r) { return POINT{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
  // Press and release are queued as two separate steps, so the menu loop handles the key-down
  // before the key-up arrives.
  static void Key(int vk) {
    gSteps.push_back([vk] { kxwin::InjectKey(vk, true); });
    gSteps.push_back([vk] { kxwin::InjectKey(vk, false); });
  }
  // Keeps only the six loop and command messages sent to Wnd, in the order they were recorded, so
  // the sequence checks are not affected by unrelated traffic.
  std::vector<UINT> MenuMessages() const {
    return Rec().Ids(Wnd, {WM_ENTERMENULOOP, WM_EXITMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_UNINITMENUPOPUP,
                           WM_COMMAND});
  }
  // WM_INITMENUPOPUP carries the popup's handle in wParam, so this lists the drop-downs in the
  // order they were opened, one entry per opening.
  std::vector<HMENU> PopupsInitialised() const {
    std::vector<HMENU> r;
    for (auto& m : Rec().Log)
      if (m.Hwnd == Wnd && m.Msg == WM_INITMENUPOPUP) r.push_back(reinterpret_cast<HMENU>(m.WParam));
    return r;
  }
  // The chosen id is the low word of WM_COMMAND's wParam. A result of 0 means no command was
  // recorded, which the keyboard cases use for "nothing chosen".
  WPARAM LastCommand() const {
    const RecordedMsg* m = Rec().Last(Wnd, WM_COMMAND);
    return m ? LOWORD(m->WParam) : 0;
  }
  HMENU Bar = nullptr, File = nullptr, Edit = nullptr;
  HWND Wnd = nullptr;
};

TEST_F(MenuBarTest, TheBarTakesItsRowOfTheFrameAndHitTestsAsMenu) {
  RECT before, wr;
  GetClientRect(Wnd, &before);
  ASSERT_TRUE(SetMenu(Wnd, Bar));
  EXPECT_EQ(GetMenu(Wnd), Bar);
  RECT after;
  GetClientRect(Wnd, &after);
  // With all three captions fitting on one row, attaching the bar takes exactly one SM_CYMENU from
  // the client height.
  EXPECT_EQ(after.Height(), before.Height() - GetSystemMetrics(SM_CYMENU));
  GetWindowRect(Wnd, &wr);
  RECT r0 = ItemRect(0), r1 = ItemRect(1), r2 = ItemRect(2);
  EXPECT_EQ(r0.Top, r1.Top);
  EXPECT_EQ(r0.Right, r1.Left);  // one row, left to right
  EXPECT_EQ(r1.Right, r2.Left);
  EXPECT_EQ(r0.Height(), GetSystemMetrics(SM_CYMENU));
  POINT clientOrigin{0, 0};
  ClientToScreen(Wnd, &clientOrigin);
  EXPECT_EQ(r0.Bottom, clientOrigin.Y);  // right above the client area
  POINT c = Centre(r1);
  // WM_NCHITTEST takes screen coordinates, and so does the item rect, so the centre can be passed
  // without any conversion.
  EXPECT_EQ(SendMessage(Wnd, WM_NCHITTEST, 0, MAKELPARAM(c.X, c.Y)), HTMENU);
  EXPECT_EQ(MenuItemFromPoint(Wnd, Bar, c), 1);
  // Five pixels into the client area lies below the bar's row, so no item is found.
  EXPECT_EQ(MenuItemFromPoint(Wnd, Bar, POINT{clientOrigin.X + 5, clientOrigin.Y + 5}), -1);
  // Painted: the item captions are drawn on the bar colour; saved for looking at.
  kxwin::PumpMessages();
  TBitmap32 pic;
  kxwin::ComposeWindow(Wnd, pic);
  std::filesystem::create_directories("/tmp/platform");
  SavePNG(pic, "/tmp/platform/menubar.png");
  // GetSysColor returns the colour as 0x00BBGGRR. Red and blue are swapped into the pixel layout
  // and alpha is forced to 0xFF; for example 0x00F0E0D0 becomes 0xFFD0E0F0.
  TColor32 barColour = 0xFF000000u | ((GetSysColor(COLOR_MENUBAR) & 0xFF) << 16) |
                       (GetSysColor(COLOR_MENUBAR) & 0xFF00) | ((GetSysColor(COLOR_MENUBAR) >> 16) & 0xFF);
  int textPixels = 0;
  // The item rect is in screen coordinates, while the picture starts at the window's top-left
  // corner. Subtracting wr's origin gives the rows and columns that hold File's caption.
  for (int y = r0.Top - wr.Top; y < r0.Bottom - wr.Top; ++y)
    for (int x = r0.Left - wr.Left; x < r0.Right - wr.Left; ++x)
      if ((pic.Pixel(x, y) | 0xFF000000u) != barColour) ++textPixels;
  EXPECT_GT(textPixels, 10);
  // Removing the bar gives the row back.
  SetMenu(Wnd, nullptr);
  GetClientRect(Wnd, &after);
  EXPECT_EQ(after.Height(), before.Height());
  // Once detached, the bar no longer has item rects, so the lookup fails.
  EXPECT_FALSE(GetMenuItemRect(Wnd, Bar, 0, &after));
  DestroyMenu(Bar);
}

TEST_F(MenuBarTest, ClickingOpensTheDropDownAndHoveringSwitchesIt) {
  SetMenu(Wnd, Bar);
  kxwin::PumpMessages();
  Rec().Clear();
  RECT file = ItemRect(0), edit = ItemRect(1);
  RECT dropFile{}, dropEdit{};
  HMENU shown1 = nullptr, shown2 = nullptr;
  // Runs after the click has opened File's drop-down. It records that window and its menu, then
  // moves over Edit's bar item without clicking; the next step checks that this alone switched the
  // drop-down.
  gSteps.push_back([&] {
    auto wins = kxwin::OpenMenuWindows();
    ASSERT_EQ(wins.size(), 1u);
    GetWindowRect(wins[0], &dropFile);
    shown1 = reinterpret_cast<HMENU>(SendMessage(wins[0], MN_GETHMENU, 0, 0));
    POINT c = Centre(edit);
    kxwin::InjectMouseMove(c.X, c.Y);
  });
  // Edit's drop-down is open by now. Its position 1 is Paste (202); the null window makes
  // GetMenuItemRect look the item up in the open popup.
  gSteps.push_back([&] {
    auto wins = kxwin::OpenMenuWindows();
    ASSERT_EQ(wins.size(), 1u);
    GetWindowRect(wins[0], &dropEdit);
    shown2 = reinterpret_cast<HMENU>(SendMessage(wins[0], MN_GETHMENU, 0, 0));
    RECT item{};
    ASSERT_TRUE(GetMenuItemRect(nullptr, Edit, 1, &item));
    POINT c = Centre(item);
    kxwin::InjectMouseMove(c.X, c.Y);
    kxwin::InjectClick(c.X, c.Y);
  });
  POINT c = Centre(file);
  // The click starts the bar's modal loop, and the queued steps then run inside that loop during
  // its idle turns.
  kxwin::InjectMouseMove(c.X, c.Y);
  kxwin::InjectClick(c.X, c.Y);
  kxwin::PumpMessages();
  EXPECT_EQ(shown1, File);
  EXPECT_EQ(shown2, Edit);
  EXPECT_EQ(dropFile.Left, file.Left);  // below its item
  EXPECT_EQ(dropFile.Top, file.Bottom);
  EXPECT_EQ(dropEdit.Left, edit.Left);
  EXPECT_EQ(LastCommand(), 202u);
  // There is one WM_INITMENU for the whole loop, an init/uninit pair for each drop-down shown, and
  // the WM_COMMAND arrives only after the loop has exited.
  EXPECT_EQ(Names(MenuMessages()), Names({WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_UNINITMENUPOPUP,
                                          WM_INITMENUPOPUP, WM_UNINITMENUPOPUP, WM_EXITMENULOOP, WM_COMMAND}));
  EXPECT_EQ(PopupsInitialised(), (std::vector<HMENU>{File, Edit}));
  const RecordedMsg* enter = Rec().Last(Wnd, WM_ENTERMENULOOP);
  ASSERT_NE(enter, nullptr);
  EXPECT_EQ(enter->WParam, WPARAM(FALSE));  // a menu bar, not TrackPopupMenu
  EXPECT_TRUE(kxwin::OpenMenuWindows().empty());
  EXPECT_FALSE(kxwin::IsMenuTracking());
}

TEST_F(MenuBarTest, KeyboardOpensWalksAndChoosesAndABarCommandIsChosenDirectly) {
  SetMenu(Wnd, Bar);
  kxwin::PumpMessages();
  // Name labels the trace, Start enters the bar, Keys are fed one key-down and key-up at a time
  // once the loop idles, Command is the expected id (0 for none) and Popups lists the drop-downs
  // expected to be initialised.
  struct TCase {
    const char* Name;
    std::function<void()> Start;
    std::vector<int> Keys;
    WPARAM Command;
    std::vector<HMENU> Popups;
  };
  // Alt is held across the key's press and release, all inside a single step, so the chord reaches
  // the window as one uninterrupted sequence.
  auto altKey = [](int vk) {
    return [vk] {
      kxwin::InjectKey(VK_MENU, true);
      kxwin::InjectKey(vk, true);
      kxwin::InjectKey(vk, false);
      kxwin::InjectKey(VK_MENU, false);
    };
  };
  const TCase cases[] = {
      // F10 (or Alt alone) highlights the bar; Enter opens the highlighted drop-down.
      {"F10, right, enter, enter", [] { kxwin::InjectKeyPress(VK_F10); }, {VK_RIGHT, VK_RETURN, VK_RETURN}, 201,
       {Edit}},
      {"F10, left wraps to the bar command", [] { kxwin::InjectKeyPress(VK_F10); }, {VK_LEFT, VK_RETURN}, 301, {}},
      {"F10, escape leaves", [] { kxwin::InjectKeyPress(VK_F10); }, {VK_ESCAPE}, 0, {}},
      // A mnemonic opens at once with the first item selected; arrows walk across the bar.
      {"Alt+E, down, enter", altKey('E'), {VK_DOWN, VK_RETURN}, 202, {Edit}},
      {"Alt+F, right into Edit, enter", altKey('F'), {VK_RIGHT, VK_RETURN}, 201, {File, Edit}},
      {"Alt+F, escape", altKey('F'), {VK_ESCAPE}, 0, {File}},
  };
  // Each case starts from an empty log and queue. The keys are queued before Start so that they
  // are waiting when the loop first goes idle.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Rec().Clear();
    gSteps.clear();
    for (int k : c.Keys) Key(k);
    c.Start();
    kxwin::PumpMessages();
    EXPECT_EQ(LastCommand(), c.Command);
    EXPECT_EQ(PopupsInitialised(), c.Popups);
    // Each case, including the Escape cases, must end the loop exactly once.
    EXPECT_EQ(Rec().Count(Wnd, WM_EXITMENULOOP), 1);
    EXPECT_FALSE(kxwin::IsMenuTracking());
  }
  // The Alt of an Alt+key chord with no matching mnemonic does not enter the bar when released.
  Rec().Clear();
  gSteps.clear();
  // Called directly, not queued: no bar item has an X mnemonic, so no loop is running to consume
  // the steps.
  altKey('X')();
  kxwin::PumpMessages();
  EXPECT_EQ(Rec().Count(Wnd, WM_ENTERMENULOOP), 0);
}

TEST_F(MenuBarTest, OwnerDrawnAndRightJustifiedBarItems) {
  HMENU bar = CreateMenu();
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(File), "&File");
  // For an owner-drawn item the string argument carries the item data instead of text; the 77
  // comes back in WM_MEASUREITEM's itemData.
  AppendMenu(bar, MF_OWNERDRAW, 401, reinterpret_cast<LPCSTR>(std::uintptr_t(77)));
  AppendMenu(bar, MF_STRING | MF_RIGHTJUSTIFY, 402, "&Help");
  std::vector<DRAWITEMSTRUCT> draws;
  // Returning nullopt leaves the message to default handling. Only the measure and draw notices
  // for Wnd are answered here.
  Rec().Override = [&](HWND w, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (w != Wnd) return std::nullopt;
    if (msg == WM_MEASUREITEM) {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      EXPECT_EQ(mis->itemData, 77u);
      mis->itemWidth = 57;
      return TRUE;
    }
    if (msg == WM_DRAWITEM) {
      draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(l));
      return TRUE;
    }
    return std::nullopt;
  };
  SetMenu(Wnd, bar);
  kxwin::PumpMessages();
  RECT wr, r1{}, r2{};
  GetWindowRect(Wnd, &wr);
  ASSERT_TRUE(GetMenuItemRect(Wnd, bar, 1, &r1));
  ASSERT_TRUE(GetMenuItemRect(Wnd, bar, 2, &r2));
  EXPECT_EQ(r1.Width(), 57);  // the owner's measure
  int frame = GetSystemMetrics(SM_CXFRAME);
  // The right-justified Help is placed flush against the right frame, so its right edge equals the
  // window's right edge minus SM_CXFRAME.
  EXPECT_EQ(r2.Right, wr.Right - frame);  // right-justified: at the right end of the row
  ASSERT_FALSE(draws.empty());
  const DRAWITEMSTRUCT& d = draws.back();
  EXPECT_EQ(d.CtlType, UINT(ODT_MENU));
  EXPECT_EQ(d.itemID, 401u);
  EXPECT_EQ(reinterpret_cast<HMENU>(d.hwndItem), bar);
  // The bar is drawn on the window DC, so rcItem is relative to the window's top-left corner
  // rather than to the screen.
  EXPECT_EQ(d.rcItem.Left, r1.Left - wr.Left);  // window coordinates on the window DC
  EXPECT_EQ(d.rcItem.Top, r1.Top - wr.Top);
  EXPECT_EQ(WindowFromDC(d.hDC), nullptr);  // the DC was released after the frame was painted
}

TEST_F(MenuBarTest, OwnerDestroyedWhileTheDropDownIsOpenEndsTheLoopSafely) {
  SetMenu(Wnd, Bar);
  kxwin::PumpMessages();
  // Runs on the drop-down loop's first idle turn after the click has opened File. The window is
  // destroyed while that loop is still running.
  gSteps.push_back([&] { DestroyWindow(Wnd); });
  RECT file = ItemRect(0);
  POINT c = Centre(file);
  kxwin::InjectClick(c.X, c.Y);
  kxwin::PumpMessages();
  EXPECT_FALSE(IsWindow(Wnd));
  EXPECT_TRUE(kxwin::OpenMenuWindows().empty());
  EXPECT_FALSE(kxwin::IsMenuTracking());
  DestroyMenu(Bar);
}

TEST_F(MenuBarTest, OwnerDestroyedByItsInitMenuNoticeStartsNoLoop) {
  // Destroyed by its own WM_INITMENU, from the keyboard: the bar loop does not start.
  HWND other = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, Bounds(40, 40, 400, 300), nullptr, "other");
  HMENU bar2 = CreateMenu();
  AppendMenu(bar2, MF_STRING, 1, "&Go");
  SetMenu(other, bar2);
  SetForegroundWindow(other);
  Rec().Override = [&](HWND w, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // The window is destroyed inside the loop's very first notice, before any drop-down or
    // highlight is shown.
    if (w == other && msg == WM_INITMENU) DestroyWindow(other);
    return std::nullopt;
  };
  kxwin::InjectKeyPress(VK_F10);
  kxwin::PumpMessages();
  // Cleared after pumping, so no later message reaches a lambda that refers to the destroyed
  // window.
  Rec().Override = nullptr;
  EXPECT_FALSE(IsWindow(other));
  EXPECT_FALSE(kxwin::IsMenuTracking());
  DestroyMenu(bar2);
}

}  // namespace
