// The tab control: tab rectangles and display areas over position and row mode, hit edges, the
// scroll arrows of one overflowing row, selection by click and keys with the parent's veto, the
// messages that select without asking, and owner drawing.
#include <string>
#include <vector>

#include "helpers_win.h"
#include "win/TabCtrl.h"

namespace {

// Lets EXPECT_EQ compare rectangles field by field; the stream operator below prints a failing
// one.
[[maybe_unused]] bool operator==(const RECT& a, const RECT& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}
[[maybe_unused]] std::ostream& operator<<(std::ostream& o, const RECT& r) {
  return o << "(" << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom << ")";
}

class TabTest : public WinTest {
 protected:
  HWND Parent = nullptr;
  HWND Tab = nullptr;
  std::vector<UINT> Notes;
  // When true, the parent answers TCN_SELCHANGING with TRUE, and the selection stays where it is.
  bool Veto = false;
  std::vector<std::pair<UINT, UINT>> Drawn;  // item, state

  // A 200 x 150 tab control at (0, 0) of a popup at (10, 10), four tabs of 60 x 20.
  void Make(DWORD style, int count = 4) {
    // The popup sits at screen (10, 10) without a border, which is why Click adds 10 to each
    // control coordinate.
    Parent = MakeWindow(WS_POPUP | WS_VISIBLE, 0, Bounds(10, 10, 400, 300));
    Tab = CreateWindowEx(0, WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 200, 150, Parent, nullptr,
                         nullptr, nullptr);
    ASSERT_NE(Tab, nullptr);
    SendMessage(Tab, TCM_SETITEMSIZE, 0, MAKELPARAM(60, 20));
    for (int i = 0; i < count; ++i) {
      TCITEM it;
      it.mask = TCIF_TEXT | TCIF_PARAM;
      std::string t = "Page " + std::to_string(i);
      it.pszText = t.data();
      // Tab i carries 100 + i, so reading tab 1 back must give 101.
      it.lParam = 100 + i;
      EXPECT_EQ(SendMessage(Tab, TCM_INSERTITEM, WPARAM(i), reinterpret_cast<LPARAM>(&it)), i);
    }
    // Messages to other windows fall through with nullopt, every WM_DRAWITEM to the parent is
    // answered TRUE, and only TCN_SELCHANGING can be vetoed.
    Rec().Override = [this](HWND h, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
      if (h != Parent) return std::nullopt;
      if (m == WM_DRAWITEM) {
        auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        if (di->CtlType == ODT_TAB) Drawn.push_back({di->itemID, di->itemState});
        return TRUE;
      }
      if (m != WM_NOTIFY) return std::nullopt;
      auto* nm = reinterpret_cast<NMHDR*>(l);
      if (nm->hwndFrom != Tab) return std::nullopt;
      Notes.push_back(nm->code);
      return LRESULT(nm->code == TCN_SELCHANGING && Veto ? TRUE : FALSE);
    };
    kxwin::PumpMessages();
  }
  RECT ItemRect(int i) {
    RECT r{};
    SendMessage(Tab, TCM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
    return r;
  }
  // With larger false, TCM_ADJUSTRECT shrinks a window rectangle to the page area beside the tabs;
  // with true it grows a page area back to its window.
  RECT Display(bool larger = false, RECT r = RECT{0, 0, 200, 150}) {
    SendMessage(Tab, TCM_ADJUSTRECT, larger, reinterpret_cast<LPARAM>(&r));
    return r;
  }
  int Hit(int x, int y, UINT* flags = nullptr) {
    TCHITTESTINFO hi;
    hi.pt = POINT{x, y};
    const int i = int(SendMessage(Tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)));
    if (flags) *flags = hi.flags;
    return i;
  }
  void Click(int x, int y) {
    kxwin::InjectClick(10 + x, 10 + y);
    kxwin::PumpMessages();
  }
  int Sel() { return int(SendMessage(Tab, TCM_GETCURSEL, 0, 0)); }
};

TEST_F(TabTest, RectanglesAndDisplayAreaPerPositionAndRows) {
  // Each tab starts 2 in, leaving rows of 196. In one row tab 3 runs to 242, past the edge. In
  // rows, 196 splits as 66, 65 and 65, and tab 3 alone stretches to 2..198. Vertical tabs share
  // 146 as 73 each. The page lies 4 in from the free sides and 5 off the strip, e.g. top 22 + 5 =
  // 27.
  struct Case {
    const char* Name;
    DWORD Style;
    std::vector<RECT> Tabs;
    int Rows;
    RECT Display;
  } cases[] = {
      {"top", 0, {{2, 2, 62, 22}, {62, 2, 122, 22}, {122, 2, 182, 22}, {182, 2, 242, 22}}, 1, {4, 27, 196, 146}},
      {"bottom", TCS_BOTTOM, {{2, 128, 62, 148}, {62, 128, 122, 148}, {122, 128, 182, 148}, {182, 128, 242, 148}},
       1, {4, 4, 196, 123}},
      // three tabs fit in a row of 196; stretched rows, the selected tab's row next to the page
      {"top, rows", TCS_MULTILINE, {{2, 22, 68, 42}, {68, 22, 133, 42}, {133, 22, 198, 42}, {2, 2, 198, 22}}, 2,
       {4, 47, 196, 146}},
      {"bottom, rows", TCS_MULTILINE | TCS_BOTTOM,
       {{2, 108, 68, 128}, {68, 108, 133, 128}, {133, 108, 198, 128}, {2, 128, 198, 148}}, 2, {4, 4, 196, 103}},
      {"left", TCS_VERTICAL, {{22, 2, 42, 75}, {22, 75, 42, 148}, {2, 2, 22, 75}, {2, 75, 22, 148}}, 2,
       {47, 4, 196, 146}},
      {"right", TCS_VERTICAL | TCS_RIGHT, {{158, 2, 178, 75}, {158, 75, 178, 148}, {178, 2, 198, 75}, {178, 75, 198, 148}},
       2, {4, 4, 153, 146}},
      {"ragged", TCS_MULTILINE | TCS_RAGGEDRIGHT, {{2, 22, 62, 42}, {62, 22, 122, 42}, {122, 22, 182, 42}, {2, 2, 62, 22}},
       2, {4, 47, 196, 146}},
  };
  for (const Case& c : cases) {
    Make(c.Style);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ItemRect(i), c.Tabs[std::size_t(i)]) << c.Name << " tab " << i;
    EXPECT_EQ(SendMessage(Tab, TCM_GETROWCOUNT, 0, 0), c.Rows) << c.Name;
    EXPECT_EQ(Display(), c.Display) << c.Name;
    EXPECT_EQ(Display(true, c.Display), (RECT{0, 0, 200, 150})) << c.Name << ": the window of a display area";
    DestroyWindow(Parent);
  }
}

TEST_F(TabTest, TheSelectedRowMovesNextToThePage) {
  Make(TCS_MULTILINE);
  EXPECT_EQ(SendMessage(Tab, TCM_SETCURSEL, 3, 0), 0) << "the previous selection";
  // Tab 3's row now takes y 22..42 next to the page, and tab 0's row moves up to y 2..22.
  EXPECT_EQ(ItemRect(3), (RECT{2, 22, 198, 42}));
  EXPECT_EQ(ItemRect(0), (RECT{2, 2, 68, 22}));
  EXPECT_TRUE(Notes.empty()) << "TCM_SETCURSEL asks nobody";
  // buttons keep their rows
  DestroyWindow(Parent);
  Make(TCS_MULTILINE | TCS_BUTTONS);
  SendMessage(Tab, TCM_SETCURSEL, 3, 0);
  EXPECT_EQ(ItemRect(3), (RECT{2, 2, 198, 22}));
}

TEST_F(TabTest, HitTestEdges) {
  Make(TCS_MULTILINE);
  UINT flags = 0;
  // Tab 0 is 2..68 by 22..42 and tab 3 is 2..198 by 2..22. Left and top edges hit, right and
  // bottom ones do not, so x 67 is tab 0, x 68 is tab 1, and x 198 or y 42 hit nothing.
  struct Case {
    int X, Y, Item;
  } cases[] = {{2, 22, 0}, {1, 22, -1}, {67, 30, 0}, {68, 30, 1}, {197, 41, 2}, {198, 41, -1},
               {100, 42, -1}, {100, 21, 3}, {100, 2, 3}, {100, 1, -1}};
  for (const Case& c : cases) EXPECT_EQ(Hit(c.X, c.Y), c.Item) << c.X << "," << c.Y;
  Hit(10, 30, &flags);
  EXPECT_EQ(flags, TCHT_ONITEM);
  Hit(10, 80, &flags);
  EXPECT_EQ(flags, TCHT_NOWHERE);
}

// TCN_SELCHANGING asks before the change and TCN_SELCHANGE reports it afterwards.
TEST_F(TabTest, ClicksAndKeysAskTheParentFirst) {
  Make(TCS_MULTILINE);
  EXPECT_EQ(Sel(), 0) << "the first tab starts selected";
  Click(100, 30);  // tab 1
  EXPECT_EQ(Sel(), 1);
  EXPECT_EQ(Notes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
  EXPECT_EQ(GetFocus(), Tab);
  Notes.clear();
  Click(100, 30);  // the selected tab again: nothing to ask
  EXPECT_TRUE(Notes.empty());
  Veto = true;
  Click(10, 30);
  EXPECT_EQ(Sel(), 1) << "vetoed";
  EXPECT_EQ(Notes, (std::vector<UINT>{TCN_SELCHANGING}));
  Notes.clear();
  kxwin::InjectKeyPress(VK_RIGHT);
  kxwin::PumpMessages();
  EXPECT_EQ(Sel(), 1) << "vetoed by key as well";
  // A key first sends TCN_KEYDOWN, then asks as a click does.
  EXPECT_EQ(Notes, (std::vector<UINT>{TCN_KEYDOWN, TCN_SELCHANGING}));
  Veto = false;
  Notes.clear();
  for (int vk : {VK_RIGHT, VK_RIGHT, VK_RIGHT}) {  // the last tab stops it
    kxwin::InjectKeyPress(vk);
    kxwin::PumpMessages();
  }
  EXPECT_EQ(Sel(), 3);
  kxwin::InjectKeyPress(VK_HOME);
  kxwin::PumpMessages();
  EXPECT_EQ(Sel(), 0);
  EXPECT_EQ(SendMessage(Tab, WM_GETDLGCODE, 0, 0), LRESULT(DLGC_WANTARROWS | DLGC_WANTCHARS));
}

TEST_F(TabTest, OneOverflowingRowScrollsWithItsArrows) {
  Make(0, 5);  // 5 x 60 in 196
  // The arrows cover the right end of the row: x 170 and 190 hit no tab, while x 130 still hits
  // tab 2 at 122..182.
  EXPECT_EQ(Hit(190, 10), -1) << "under the arrows";
  EXPECT_EQ(Hit(170, 10), -1);
  EXPECT_EQ(Hit(130, 10), 2);
  Click(190, 10);  // forward
  // One forward step moves every tab left by 60, so tab 0 goes from 2..62 to -58..2.
  EXPECT_EQ(ItemRect(0), (RECT{-58, 2, 2, 22}));
  EXPECT_EQ(Hit(10, 10), 1);
  EXPECT_EQ(Hit(1, 10), -1) << "the scrolled-out tab takes no clicks";
  EXPECT_EQ(Sel(), 0) << "the arrows do not select";
  Click(190, 10);
  Click(190, 10);  // until the last tab is clear of the arrows
  // After two steps tab 4 would sit at 122..182, still under the arrows; the third step brings it
  // to 62..122, and a fourth changes nothing.
  EXPECT_EQ(ItemRect(4), (RECT{62, 2, 122, 22}));
  Click(190, 10);  // no further
  EXPECT_EQ(ItemRect(4), (RECT{62, 2, 122, 22}));
  Click(174, 10);  // back
  EXPECT_EQ(ItemRect(4), (RECT{122, 2, 182, 22}));
  // selecting a scrolled-out tab brings it in
  SendMessage(Tab, TCM_SETCURSEL, 0, 0);
  EXPECT_EQ(ItemRect(0), (RECT{2, 2, 62, 22}));
}

TEST_F(TabTest, ItemsInsertDeleteAndText) {
  Make(0, 3);
  TCITEM it;
  char buf[4];
  it.mask = TCIF_TEXT | TCIF_PARAM;
  it.pszText = buf;
  // Four bytes take three characters of Page 1 plus the terminator.
  it.cchTextMax = sizeof buf;
  ASSERT_TRUE(SendMessage(Tab, TCM_GETITEM, 1, reinterpret_cast<LPARAM>(&it)));
  EXPECT_EQ(std::string(buf), "Pag") << "cut to the buffer, terminated";
  EXPECT_EQ(it.lParam, 101);
  SendMessage(Tab, TCM_SETCURSEL, 2, 0);
  // Tab 2 is selected, so deleting tab 0 moves the selection to index 1.
  EXPECT_TRUE(SendMessage(Tab, TCM_DELETEITEM, 0, 0));
  EXPECT_EQ(Sel(), 1) << "the selection follows its tab";
  EXPECT_TRUE(SendMessage(Tab, TCM_DELETEITEM, 1, 0));
  EXPECT_EQ(Sel(), -1) << "the selected tab is gone";
  // Index 5 and index 7 lie past the one remaining tab.
  EXPECT_FALSE(SendMessage(Tab, TCM_DELETEITEM, 5, 0));
  EXPECT_EQ(SendMessage(Tab, TCM_SETCURSEL, 7, 0), -1);
  EXPECT_TRUE(SendMessage(Tab, TCM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(SendMessage(Tab, TCM_GETITEMCOUNT, 0, 0), 0);
  // Without tabs, only the 4 margin on each side is left.
  EXPECT_EQ(Display(), (RECT{4, 4, 196, 146})) << "no tabs: no strip";
}

TEST_F(TabTest, OwnerDrawAsksTheParentPerTab) {
  Make(TCS_OWNERDRAWFIXED, 3);
  SendMessage(Tab, TCM_SETCURSEL, 1, 0);
  // Cleared after selecting, so only the draws of the repaint count: the unselected tabs in index
  // order, then the selected one.
  Drawn.clear();
  UpdateWindow(Tab);
  kxwin::PumpMessages();
  EXPECT_EQ(Drawn, (std::vector<std::pair<UINT, UINT>>{{0, 0}, {2, 0}, {1, ODS_SELECTED}})) << "the selected last";
}

}  // namespace
