// The list view: geometry and hit testing of report rows and cells, the window scroll bars it
// keeps, owner data asking only for the visible cells, selection by mouse and keyboard with its
// notifications, and the header child it creates.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "helpers_win.h"
#include "win/CommCtrl.h"

namespace {

// Fixture that builds a list view inside a popup parent and records what the list tells that
// parent. Make creates the parent and installs an override on Rec() that answers LVN_GETDISPINFO
// with "r<item>c<sub>" text, logs list notifications into Notes and display requests into Asked,
// and returns TRUE for the code held in Refuse. It then adds three columns and either sets an
// owner-data count or inserts stored items. Tests call Make first and then use the helpers, which
// all query Lv by message. Make clears Notes and Asked as its last step, so a test sees only what
// its own actions cause.
class ListViewTest : public WinTest {
 protected:
  // The popup sits at screen (10, 10); Scr adds that offset to list client points.
  HWND Parent = nullptr;
  HWND Lv = nullptr;
  // One notification as the parent saw it, read through the NMLISTVIEW layout.
  struct Note {
    UINT Code;
    int Item, Sub;
    UINT NewState, OldState;
  };
  // Notifications in arrival order.
  std::vector<Note> Notes;
  // Repeats are kept; the owner-data test turns this into a set to count distinct cells.
  std::vector<std::pair<int, int>> Asked;  // LVN_GETDISPINFO (item, sub-item)
  // Notification code that the parent answers with TRUE; setting LVN_ITEMCHANGING here vetoes
  // state changes.
  UINT Refuse = 0;
  // Windows whose creation reached the popup as WM_PARENTNOTIFY / WM_CREATE.
  std::vector<HWND> CreatedChildren;

  // A 300 x 200 list view at (0, 0) of a visible popup at (10, 10); columns 100, 80 and 60 wide.
  void Make(DWORD style, int items = 0) {
    Parent = MakeWindow(WS_POPUP | WS_VISIBLE, 0, Bounds(10, 10, 400, 300));
    Rec().Override = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
      // Messages to other windows fall through to normal handling.
      if (h != Parent) return std::nullopt;
      // Recorded before the WM_NOTIFY filter; returning nullopt afterwards keeps default handling
      // of the parent notify.
      if (m == WM_PARENTNOTIFY && LOWORD(w) == WM_CREATE) CreatedChildren.push_back(reinterpret_cast<HWND>(l));
      if (m != WM_NOTIFY) return std::nullopt;
      auto* hdr = reinterpret_cast<NMHDR*>(l);
      // Notifications from any other child, the header included, are answered 0 and not logged.
      if (hdr->hwndFrom != Lv) return LRESULT(0);
      if (hdr->code == LVN_GETDISPINFO) {
        auto* di = reinterpret_cast<NMLVDISPINFO*>(l);
        Asked.emplace_back(di->item.iItem, di->item.iSubItem);
        if (di->item.mask & LVIF_TEXT) {
          // For example item 1234, sub-item 2 gives "r1234c2", which the owner-data test reads
          // back through LVM_GETITEMTEXT.
          std::string t = "r" + std::to_string(di->item.iItem) + "c" + std::to_string(di->item.iSubItem);
          // snprintf cuts the text to cchTextMax characters including the terminator.
          snprintf(di->item.pszText, std::size_t(di->item.cchTextMax), "%s", t.c_str());
        }
        return LRESULT(0);
      }
      auto* nm = reinterpret_cast<NMLISTVIEW*>(l);
      // Only these codes are logged; any other code still gets the Refuse answer below.
      bool listNote = hdr->code == LVN_ITEMCHANGING || hdr->code == LVN_ITEMCHANGED ||
                      hdr->code == LVN_COLUMNCLICK || hdr->code == LVN_ITEMACTIVATE || hdr->code == NM_CLICK ||
                      hdr->code == NM_DBLCLK || hdr->code == LVN_DELETEITEM || hdr->code == LVN_INSERTITEM;
      if (listNote) Notes.push_back({hdr->code, nm->iItem, nm->iSubItem, nm->uNewState, nm->uOldState});
      // Every code other than Refuse gets FALSE, which lets the change go ahead.
      return LRESULT(hdr->code == Refuse ? TRUE : FALSE);
    };
    // Placed at (0, 0) of the popup's client area and 300 x 200 in size.
    Lv = CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 300, 200, Parent, nullptr, nullptr,
                        nullptr);
    ASSERT_NE(Lv, nullptr);
    const char* names[] = {"Name", "Size", "Type"};
    const int widths[] = {100, 80, 60};
    // The widths add up to 240, the right edge of every full row in the tests.
    for (int i = 0; i < 3; ++i) {
      LVCOLUMN c;
      c.mask = LVCF_TEXT | LVCF_WIDTH;
      std::string t = names[i];
      // The column text points into t, which stays alive until the send returns.
      c.pszText = t.data();
      c.cx = widths[i];
      // LVM_INSERTCOLUMN returns the new column's index, so each call should return i.
      EXPECT_EQ(SendMessage(Lv, LVM_INSERTCOLUMN, WPARAM(i), reinterpret_cast<LPARAM>(&c)), i);
    }
    // Owner data stores no items, only a count; every text comes from LVN_GETDISPINFO.
    if (style & LVS_OWNERDATA) {
      SendMessage(Lv, LVM_SETITEMCOUNT, WPARAM(items), 0);
    } else {
      for (int i = 0; i < items; ++i) {
        std::string t = "item" + std::to_string(i);
        LVITEM it;
        it.mask = LVIF_TEXT;
        it.iItem = i;
        it.pszText = t.data();
        // Each item goes at the end, so its returned index is i.
        EXPECT_EQ(SendMessage(Lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it)), i);
        std::string sub = "s" + std::to_string(i);
        // The same LVITEM is reused to give sub-item 1 the text "s<i>"; sub-item 2 is never set.
        it.iSubItem = 1;
        it.pszText = sub.data();
        SendMessage(Lv, LVM_SETITEMTEXT, WPARAM(i), reinterpret_cast<LPARAM>(&it));
      }
    }
    // Pumping delivers the notifications caused by creation and insertion, so clearing afterwards
    // drops them.
    kxwin::PumpMessages();
    Notes.clear();
    Asked.clear();
  }
  RECT ItemRect(int i, int code = LVIR_BOUNDS) {
    RECT r{};
    // LVM_GETITEMRECT reads from Left which part of the item to return.
    r.Left = code;
    SendMessage(Lv, LVM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
    return r;
  }
  // Row height taken from item 0; the tests that use it create items first.
  int RowH() { return ItemRect(0).Height(); }
  // Row 0's Top moves up as the list scrolls, and adding the top index times the row height undoes
  // that. For example, with a 24-pixel header, 16-pixel rows and top index 2, row 0's Top is -8,
  // and -8 + 32 gives 24.
  int ListTop() { return ItemRect(0).Top + int(SendMessage(Lv, LVM_GETTOPINDEX, 0, 0)) * RowH(); }
  SCROLLINFO Bar(int bar) {
    SCROLLINFO si;
    // SIF_ALL asks for range, page, position and track position together.
    si.fMask = SIF_ALL;
    GetScrollInfo(Lv, bar, &si);
    return si;
  }
  // Only the selected and focused bits are requested, so any other state bits are masked off.
  UINT State(int i) { return UINT(SendMessage(Lv, LVM_GETITEMSTATE, WPARAM(i), LVIS_SELECTED | LVIS_FOCUSED)); }
  std::vector<int> Selected() {
    std::vector<int> out;
    // The search starts from -1 so item 0 is included; each result becomes the next start until -1
    // comes back. For example, items 2 and 4 selected give 2, then 4, then -1.
    for (int i = -1; (i = int(SendMessage(Lv, LVM_GETNEXTITEM, WPARAM(i), LVNI_SELECTED))) >= 0;) out.push_back(i);
    return out;
  }
  // Screen point of a list client point.
  static POINT Scr(int x, int y) { return POINT{10 + x, 10 + y}; }
  // Clicks at a list client point. Advancing the clock by twice the double-click time keeps the
  // next click from pairing with this one.
  void Click(int x, int y) {
    POINT p = Scr(x, y);
    kxwin::InjectClick(p.X, p.Y);
    kxwin::PumpMessages();
    kxwin::AdvanceClock(2 * GetDoubleClickTime());
  }
};

TEST_F(ListViewTest, ReportCreatesARealHeaderChildAndLaysRowsOutBelowIt) {
  Make(LVS_REPORT, 5);
  // LVM_GETHEADER returns the header child as the message result.
  HWND hdr = reinterpret_cast<HWND>(SendMessage(Lv, LVM_GETHEADER, 0, 0));
  ASSERT_NE(hdr, nullptr);
  EXPECT_EQ(GetClassNameStr(hdr), "SysHeader32");
  EXPECT_EQ(GetParent(hdr), Lv);
  EXPECT_TRUE(IsWindowVisible(hdr));
  RECT hr{};
  GetWindowRect(hdr, &hr);
  // The header height comes from its window rectangle; rows start right under it.
  int headerH = hr.Height();
  EXPECT_GT(headerH, 10);
  int rh = RowH();
  EXPECT_GT(rh, 10);
  // With a 20-pixel header and 16-pixel rows, row 2 spans 52 to 68 and every row spans 0 to the
  // 240 of the columns.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ItemRect(i), Rect(0, headerH + i * rh, 240, headerH + (i + 1) * rh));
  // Parts of a row: the label is column 0; a sub-item is its column; sub-item 0 is the whole row.
  EXPECT_EQ(ItemRect(1, LVIR_LABEL), Rect(2, headerH + rh, 100, headerH + 2 * rh));
  // LVM_GETSUBITEMRECT reads the sub-item index from Top and the part from Left; sub-item 2 is the
  // third column, 180 to 240.
  RECT sr{};
  sr.Top = 2;
  sr.Left = LVIR_BOUNDS;
  ASSERT_TRUE(SendMessage(Lv, LVM_GETSUBITEMRECT, 3, reinterpret_cast<LPARAM>(&sr)));
  EXPECT_EQ(sr, Rect(180, headerH + 3 * rh, 240, headerH + 4 * rh));
  sr = RECT{};
  // Sub-item 0 gives the whole row, the same as LVIR_BOUNDS on the item.
  sr.Top = 0;
  SendMessage(Lv, LVM_GETSUBITEMRECT, 3, reinterpret_cast<LPARAM>(&sr));
  EXPECT_EQ(sr, ItemRect(3));
  RECT bad{};
  // Index 5 is one past the last of five items, so the call fails.
  EXPECT_FALSE(SendMessage(Lv, LVM_GETITEMRECT, 5, reinterpret_cast<LPARAM>(&bad)));
  // The column header is hidden and takes no room with LVS_NOCOLUMNHEADER.
  SetWindowLongPtr(Lv, GWL_STYLE, GetWindowLongPtr(Lv, GWL_STYLE) | LVS_NOCOLUMNHEADER);
  // Setting the style alone hides the header, without any further message.
  EXPECT_FALSE(IsWindowVisible(hdr));
  // With the header gone, row 0 starts at the client top.
  EXPECT_EQ(ItemRect(0).Top, 0);
}

TEST_F(ListViewTest, HeaderCreationReachesTheListViewAsParentNotify) {
  // The list view is itself a child: its header's creation is told to the list view, whose own
  // creation is told to the popup.
  Make(LVS_REPORT);
  // Filled in by the subclass procedure through its reference data pointer.
  HWND seen = nullptr;
  // A second list view in icon style, not visible, made while the popup's recorder runs.
  HWND list = CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | LVS_ICON, 0, 0, 100, 100, Parent, nullptr, nullptr,
                             nullptr);
  SetWindowSubclass(
      list,
      [](HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR ref) -> LRESULT {
        // Keeps the HWND of a child whose creation is reported, then passes every message on.
        if (m == WM_PARENTNOTIFY && LOWORD(w) == WM_CREATE) *reinterpret_cast<HWND*>(ref) = reinterpret_cast<HWND>(l);
        return DefSubclassProc(h, m, w, l);
      },
      1, reinterpret_cast<DWORD_PTR>(&seen));
  EXPECT_EQ(SendMessage(list, LVM_GETHEADER, 0, 0), 0);  // icon view: no header yet
  // Switching to report style creates the header, whose creation is reported to this list.
  SetWindowLongPtr(list, GWL_STYLE, GetWindowLongPtr(list, GWL_STYLE) | LVS_REPORT);
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen, reinterpret_cast<HWND>(SendMessage(list, LVM_GETHEADER, 0, 0)));
  // The second list's own creation reached the popup's recorder.
  EXPECT_NE(std::find(CreatedChildren.begin(), CreatedChildren.end(), list), CreatedChildren.end());
}

TEST_F(ListViewTest, HitTestAtRowAndColumnEdges) {
  Make(LVS_REPORT, 5);
  const int top = ItemRect(0).Top, rh = RowH();
  // One hit test: point, full-row select and sub-item test switches, and the expected item, flags
  // and sub-item.
  struct TCase {
    const char* Name;
    int X, Y;
    bool FullRow, Sub;
    int Item;
    UINT Flags;
    int SubItem;
  };
  // Without full-row select only column 0 (x 0 to 99) is the label, so x 100 misses. Rows end at x
  // 240, and points outside the client get LVHT_TOLEFT or LVHT_BELOW.
  const TCase cases[] = {
      {"first pixel of row 0", 2, top, false, false, 0, LVHT_ONITEMLABEL, 0},
      {"last pixel of row 0", 99, top + rh - 1, false, false, 0, LVHT_ONITEMLABEL, 0},
      {"first pixel of row 1", 99, top + rh, false, false, 1, LVHT_ONITEMLABEL, 0},
      {"header area", 50, top - 1, false, false, -1, LVHT_NOWHERE, 0},
      {"below the last row", 50, top + 5 * rh, false, false, -1, LVHT_NOWHERE, 0},
      {"last row's last pixel", 50, top + 5 * rh - 1, false, false, 4, LVHT_ONITEMLABEL, 0},
      {"column 1 without full row", 100, top, false, false, -1, LVHT_NOWHERE, 0},
      {"column 1 with full row", 100, top, true, false, 0, LVHT_ONITEMLABEL, 0},
      {"last column's last pixel", 239, top, true, false, 0, LVHT_ONITEMLABEL, 0},
      {"right of the columns", 240, top, true, false, -1, LVHT_NOWHERE, 0},
      {"sub-item 1 first pixel", 100, top + rh, false, true, 1, LVHT_ONITEMLABEL, 1},
      {"sub-item 0 last pixel", 99, top + rh, false, true, 1, LVHT_ONITEMLABEL, 0},
      {"sub-item 2 last pixel", 239, top + rh, false, true, 1, LVHT_ONITEMLABEL, 2},
      {"left of the window", -1, top, false, false, -1, LVHT_TOLEFT, 0},
      {"below the window", 5, 200, false, false, -1, LVHT_BELOW, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The mask touches only LVS_EX_FULLROWSELECT, so each case sets or clears just that bit.
    SendMessage(Lv, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, c.FullRow ? LVS_EX_FULLROWSELECT : 0);
    LVHITTESTINFO hi;
    hi.pt = POINT{c.X, c.Y};
    // The message result is the hit item, -1 when nothing is hit.
    EXPECT_EQ(SendMessage(Lv, c.Sub ? LVM_SUBITEMHITTEST : LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)), c.Item);
    EXPECT_EQ(hi.iItem, c.Item);
    EXPECT_EQ(hi.flags, c.Flags);
    EXPECT_EQ(hi.iSubItem, c.SubItem);
  }
}

TEST_F(ListViewTest, ReportScrollBarsCountRowsAndPixels) {
  Make(LVS_REPORT, 30);
  const int rh = RowH(), top = ItemRect(0).Top;
  RECT c{};
  GetClientRect(Lv, &c);
  // Whole rows below the header; for example (200 - 24) / 16 gives 11.
  int page = (c.Bottom - top) / rh;
  EXPECT_EQ(SendMessage(Lv, LVM_GETCOUNTPERPAGE, 0, 0), page);
  SCROLLINFO v = Bar(SB_VERT);
  EXPECT_EQ(v.nMin, 0);
  // The vertical range counts rows, 0 to 29 for 30 items.
  EXPECT_EQ(v.nMax, 29);
  EXPECT_EQ(int(v.nPage), page);
  EXPECT_EQ(v.nPos, 0);
  EXPECT_TRUE(GetWindowLongPtr(Lv, GWL_STYLE) & WS_VSCROLL);
  EXPECT_FALSE(GetWindowLongPtr(Lv, GWL_STYLE) & WS_HSCROLL);  // 240 pixels of columns fit
  // LVM_SCROLL moves whole rows, rounding toward zero.
  struct TCase {
    int Dy;
    int Top;
  };
  // Pixel deltas become whole rows truncated toward zero. From top 0: +2 rows gives 2; rh-1 pixels
  // is 0 rows, so 2 stays; -rh gives 1; -(2rh-1) is -1 row, giving 0. 100 rows clamps at 30 - page
  // and -1000 rows clamps at 0.
  const TCase cases[] = {{2 * rh, 2}, {rh - 1, 2}, {-rh, 1}, {-(2 * rh - 1), 0}, {100 * rh, 30 - page}, {-1000 * rh, 0}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Dy);
    SendMessage(Lv, LVM_SCROLL, 0, k.Dy);
    EXPECT_EQ(SendMessage(Lv, LVM_GETTOPINDEX, 0, 0), k.Top);
    EXPECT_EQ(Bar(SB_VERT).nPos, k.Top);
    // The new top row sits exactly at the first-row position, with no part-row offset.
    EXPECT_EQ(ItemRect(k.Top).Top, top);
  }
  // Wider columns than the client: a horizontal bar in pixels.
  SendMessage(Lv, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(400, 0));
  GetClientRect(Lv, &c);
  SCROLLINFO hz = Bar(SB_HORZ);
  EXPECT_EQ(hz.nMax, 539);
  EXPECT_EQ(int(hz.nPage), c.Width());
  // Horizontal LVM_SCROLL moves pixels, so rows shift 25 pixels to the left.
  SendMessage(Lv, LVM_SCROLL, 25, 0);
  EXPECT_EQ(Bar(SB_HORZ).nPos, 25);
  EXPECT_EQ(ItemRect(0).Left, -25);
  // The thumb drags with 32-bit positions.
  SendMessage(Lv, WM_VSCROLL, SB_BOTTOM, 0);
  // SB_BOTTOM leaves the last full page showing, so the top index is 30 minus the page.
  EXPECT_EQ(SendMessage(Lv, LVM_GETTOPINDEX, 0, 0), 30 - Bar(SB_VERT).nPage);
  SendMessage(Lv, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(SendMessage(Lv, LVM_GETTOPINDEX, 0, 0), 0);
  // Three rows a wheel notch.
  SendMessage(Lv, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  EXPECT_EQ(SendMessage(Lv, LVM_GETTOPINDEX, 0, 0), 3);
  // A few rows need no bar.
  SendMessage(Lv, LVM_DELETEALLITEMS, 0, 0);
  EXPECT_FALSE(GetWindowLongPtr(Lv, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(ListViewTest, OwnerDataAsksOnlyForTheVisibleCells) {
  // Each pass calls Make again, which makes a new parent, and destroys that parent at the end.
  for (int count : {10000, 100000}) {
    SCOPED_TRACE(count);
    Make(LVS_REPORT | LVS_OWNERDATA, count);
    EXPECT_EQ(SendMessage(Lv, LVM_GETITEMCOUNT, 0, 0), count);
    const int rh = RowH(), top = ItemRect(0).Top;
    RECT c{};
    GetClientRect(Lv, &c);
    // Rounding up counts a partly shown last row; for example 176 / 16 is exactly 11, while 180
    // pixels give 12.
    int visible = (c.Bottom - top + rh - 1) / rh;  // the last one partly
    InvalidateRect(Lv, nullptr, TRUE);
    UpdateWindow(Lv);
    // Repaints can ask for a cell more than once, so only distinct cells are counted.
    std::set<std::pair<int, int>> asked(Asked.begin(), Asked.end());
    // Each visible row is asked for all three columns.
    EXPECT_EQ(int(asked.size()), visible * 3);
    EXPECT_EQ(asked.begin()->first, 0);
    EXPECT_EQ(asked.rbegin()->first, visible - 1);
    // Far down the list it asks for the rows there.
    Asked.clear();
    // With FALSE the last item is scrolled fully into view, so it ends up on the bottom row of the
    // page.
    SendMessage(Lv, LVM_ENSUREVISIBLE, WPARAM(count - 1), FALSE);
    UpdateWindow(Lv);
    int firstShown = int(SendMessage(Lv, LVM_GETTOPINDEX, 0, 0));
    EXPECT_EQ(firstShown, count - int(SendMessage(Lv, LVM_GETCOUNTPERPAGE, 0, 0)));
    ASSERT_FALSE(Asked.empty());
    // After the scroll, every request falls between the new top row and the end of the list.
    for (const auto& [item, sub] : Asked) {
      EXPECT_GE(item, firstShown);
      EXPECT_LT(item, count);
    }
    // Texts come through the same notification.
    char buf[32];
    LVITEM it;
    it.iSubItem = 2;
    it.pszText = buf;
    it.cchTextMax = 32;
    // Item 1234 need not be on screen; its text still comes from LVN_GETDISPINFO.
    SendMessage(Lv, LVM_GETITEMTEXT, 1234, reinterpret_cast<LPARAM>(&it));
    EXPECT_STREQ(buf, "r1234c2");
    // Inserting is for stored items only.
    LVITEM ins;
    EXPECT_EQ(SendMessage(Lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)), -1);
    // Destroying the parent takes the list with it before the next pass makes a new pair.
    DestroyWindow(Parent);
  }
}

TEST_F(ListViewTest, OwnerDataKeepsSelectionStatesAcrossTheCount) {
  Make(LVS_REPORT | LVS_OWNERDATA, 100000);
  LVITEM st;
  // Setting both state and mask to LVIS_SELECTED selects; the later clear keeps the mask and
  // zeroes the state.
  st.state = st.stateMask = LVIS_SELECTED;
  SendMessage(Lv, LVM_SETITEMSTATE, 5, reinterpret_cast<LPARAM>(&st));
  // An item far outside the visible rows keeps its state under owner data too.
  SendMessage(Lv, LVM_SETITEMSTATE, 99999, reinterpret_cast<LPARAM>(&st));
  EXPECT_EQ(Selected(), (std::vector<int>{5, 99999}));
  EXPECT_EQ(SendMessage(Lv, LVM_GETSELECTEDCOUNT, 0, 0), 2);
  // A smaller count drops the states beyond it.
  SendMessage(Lv, LVM_SETITEMCOUNT, 50000, 0);
  EXPECT_EQ(Selected(), (std::vector<int>{5}));
  // Clearing every item reports once with item -1.
  Notes.clear();
  st.state = 0;
  // Item -1 applies the state to every item.
  SendMessage(Lv, LVM_SETITEMSTATE, WPARAM(-1), reinterpret_cast<LPARAM>(&st));
  EXPECT_TRUE(Selected().empty());
  // One notification covers all the items that were cleared.
  ASSERT_EQ(Notes.size(), 1u);
  EXPECT_EQ(Notes[0].Code, LVN_ITEMCHANGED);
  EXPECT_EQ(Notes[0].Item, -1);
}

TEST_F(ListViewTest, MouseSelectionWithShiftAndCtrl) {
  Make(LVS_REPORT | LVS_SHOWSELALWAYS, 8);
  const int top = ItemRect(0).Top, rh = RowH();
  // Vertical middle of row i in client coordinates.
  auto rowY = [&](int i) { return top + i * rh + rh / 2; };
  // x 20 lies inside column 0's label.
  Click(20, rowY(2));
  EXPECT_EQ(Selected(), (std::vector<int>{2}));
  EXPECT_EQ(State(2), UINT(LVIS_SELECTED | LVIS_FOCUSED));
  EXPECT_EQ(GetFocus(), Lv);
  // The notifications: changing then changed for the new state, then the click.
  ASSERT_GE(Notes.size(), 3u);
  EXPECT_EQ(Notes[0].Code, LVN_ITEMCHANGING);
  EXPECT_EQ(Notes[1].Code, LVN_ITEMCHANGED);
  EXPECT_EQ(Notes[1].NewState, UINT(LVIS_SELECTED | LVIS_FOCUSED));
  EXPECT_EQ(Notes.back().Code, NM_CLICK);
  EXPECT_EQ(Notes.back().Item, 2);
  // Shift extends from the anchor at row 2 through row 5 and moves the focus to 5.
  kxwin::InjectKey(VK_SHIFT, true);
  Click(20, rowY(5));
  kxwin::InjectKey(VK_SHIFT, false);
  EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(SendMessage(Lv, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 5);
  kxwin::InjectKey(VK_CONTROL, true);
  // Ctrl toggles row 3 alone and leaves the rest selected.
  Click(20, rowY(3));
  kxwin::InjectKey(VK_CONTROL, false);
  EXPECT_EQ(Selected(), (std::vector<int>{2, 4, 5}));
  // A plain click on empty space clears the selection.
  Click(20, rowY(7) + rh);
  EXPECT_TRUE(Selected().empty());
  // A refused change keeps the state.
  Refuse = LVN_ITEMCHANGING;
  Click(20, rowY(1));
  EXPECT_TRUE(Selected().empty());
  Refuse = 0;
  // Single selection: Ctrl and Shift do not extend.
  SetWindowLongPtr(Lv, GWL_STYLE, GetWindowLongPtr(Lv, GWL_STYLE) | LVS_SINGLESEL);
  // A plain click selects row 1; under single selection the Ctrl-click on row 3 replaces it.
  Click(20, rowY(1));
  kxwin::InjectKey(VK_CONTROL, true);
  Click(20, rowY(3));
  kxwin::InjectKey(VK_CONTROL, false);
  EXPECT_EQ(Selected(), (std::vector<int>{3}));
  // A double click activates.
  Notes.clear();
  // Two clicks with no clock advance between them make a double click.
  POINT p = Scr(20, rowY(4));
  kxwin::InjectClick(p.X, p.Y);
  kxwin::InjectClick(p.X, p.Y);
  kxwin::PumpMessages();
  bool activated = std::any_of(Notes.begin(), Notes.end(),
                               [](const Note& n) { return n.Code == LVN_ITEMACTIVATE && n.Item == 4; });
  EXPECT_TRUE(activated);
}

TEST_F(ListViewTest, KeyboardMovesFocusAndScrollsItIntoView) {
  Make(LVS_REPORT, 40);
  // Focus is needed for the injected keys to reach the list.
  SetFocus(Lv);
  const int page = int(SendMessage(Lv, LVM_GETCOUNTPERPAGE, 0, 0));
  // Nothing focused yet: a relative move starts at the first item.
  kxwin::InjectKeyPress(VK_DOWN);
  kxwin::PumpMessages();
  EXPECT_EQ(SendMessage(Lv, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 0);
  LVITEM none;
  none.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
  SendMessage(Lv, LVM_SETITEMSTATE, WPARAM(-1), reinterpret_cast<LPARAM>(&none));
  // Confirms nothing is focused before the key table runs.
  ASSERT_EQ(SendMessage(Lv, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), -1);
  struct TCase {
    int Vk;
    int Focus;
    int Top;
  };
  // Worked numbers with page = 11: Page Down from focus 1 goes to 10, the bottom of the page. The
  // next Page Down goes to 20 with top index 10. Page Up goes back to 10, still with top index 10.
  const TCase cases[] = {
      {VK_END, 39, 40 - page},         // nothing focused yet: End still goes to the end
      {VK_HOME, 0, 0},
      {VK_DOWN, 1, 0},
      {VK_NEXT, page - 1, 0},          // to the bottom of the page first
      {VK_NEXT, 2 * page - 2, page - 1},  // a page on, the old last row now at the top
      {VK_PRIOR, page - 1, page - 1},    // the top of the page
      {VK_PRIOR, 0, 0},
      {VK_END, 39, 40 - page},
      {VK_DOWN, 39, 40 - page},        // stays on the last
      {VK_HOME, 0, 0},
      {VK_UP, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Vk << " -> " << c.Focus);
    kxwin::InjectKeyPress(c.Vk);
    kxwin::PumpMessages();
    EXPECT_EQ(SendMessage(Lv, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), c.Focus);
    // A key move without modifiers selects only the newly focused item.
    EXPECT_EQ(Selected(), (std::vector<int>{c.Focus}));
    EXPECT_EQ(SendMessage(Lv, LVM_GETTOPINDEX, 0, 0), c.Top);
  }
  kxwin::InjectKey(VK_SHIFT, true);
  // Shift+Down twice from item 0 extends the selection to 0, 1 and 2.
  kxwin::InjectKeyPress(VK_DOWN);
  kxwin::InjectKeyPress(VK_DOWN);
  kxwin::InjectKey(VK_SHIFT, false);
  kxwin::PumpMessages();
  EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2}));
  Notes.clear();
  // Enter activates the focused item, which is 2 after the Shift moves.
  kxwin::InjectKeyPress(VK_RETURN);
  kxwin::PumpMessages();
  ASSERT_FALSE(Notes.empty());
  EXPECT_EQ(Notes.back().Code, LVN_ITEMACTIVATE);
  EXPECT_EQ(Notes.back().Item, 2);
}

TEST_F(ListViewTest, ItemMessagesAndTheirNotifications) {
  Make(LVS_REPORT, 3);
  char buf[16];
  LVITEM it;
  it.mask = LVIF_TEXT | LVIF_PARAM;
  it.iItem = 1;
  it.pszText = buf;
  it.cchTextMax = 16;
  ASSERT_TRUE(SendMessage(Lv, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it)));
  EXPECT_STREQ(buf, "item1");
  // Make set sub-item 1 of each item to "s<i>".
  it.iSubItem = 1;
  SendMessage(Lv, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
  EXPECT_STREQ(buf, "s1");
  it.iSubItem = 2;  // never set
  SendMessage(Lv, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
  // An unset sub-item reads back as an empty string.
  EXPECT_STREQ(buf, "");
  // Inserting in the middle shifts the focus with its item.
  LVITEM st;
  st.state = st.stateMask = LVIS_FOCUSED;
  SendMessage(Lv, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&st));
  std::string t = "new";
  LVITEM ins;
  ins.mask = LVIF_TEXT;
  ins.iItem = 0;
  ins.pszText = t.data();
  // Inserting at 0 moves the old item 1 to index 2, and the focus goes with it.
  EXPECT_EQ(SendMessage(Lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)), 0);
  EXPECT_EQ(SendMessage(Lv, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 2);
  ins.iItem = 99;  // past the end: appended
  // Four items exist at this point, so the appended item gets index 4.
  EXPECT_EQ(SendMessage(Lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)), 4);
  Notes.clear();
  // Item 2 is the focused one; the failed delete of index 9 sends nothing, so exactly one
  // notification arrives and the focus is gone.
  EXPECT_TRUE(SendMessage(Lv, LVM_DELETEITEM, 2, 0));
  EXPECT_FALSE(SendMessage(Lv, LVM_DELETEITEM, 9, 0));
  ASSERT_EQ(Notes.size(), 1u);
  EXPECT_EQ(Notes[0].Code, LVN_DELETEITEM);
  EXPECT_EQ(SendMessage(Lv, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), -1);
  // Three items plus two inserts, minus one deleted, leaves 4.
  EXPECT_EQ(SendMessage(Lv, LVM_GETITEMCOUNT, 0, 0), 4);
  // Column messages.
  LVCOLUMN col;
  col.mask = LVCF_WIDTH | LVCF_TEXT;
  col.pszText = buf;
  col.cchTextMax = 16;
  ASSERT_TRUE(SendMessage(Lv, LVM_GETCOLUMN, 1, reinterpret_cast<LPARAM>(&col)));
  EXPECT_EQ(col.cx, 80);
  EXPECT_STREQ(buf, "Size");
  // Index 3 is past the three columns.
  EXPECT_FALSE(SendMessage(Lv, LVM_GETCOLUMN, 3, reinterpret_cast<LPARAM>(&col)));
  SendMessage(Lv, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(30, 0));
  EXPECT_EQ(SendMessage(Lv, LVM_GETCOLUMNWIDTH, 1, 0), 30);
  HWND hdr = reinterpret_cast<HWND>(SendMessage(Lv, LVM_GETHEADER, 0, 0));
  RECT hr{};
  // The width set on the list view shows in the header's own item rectangle.
  SendMessage(hdr, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&hr));
  EXPECT_EQ(hr.Width(), 30);
  // A zero mask affects every extended style; the result is the previous styles, none here.
  EXPECT_EQ(SendMessage(Lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES), 0);
  EXPECT_EQ(SendMessage(Lv, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_GRIDLINES);
}

TEST_F(ListViewTest, HeaderDragAndClickReachTheList) {
  Make(LVS_REPORT, 3);
  HWND hdr = reinterpret_cast<HWND>(SendMessage(Lv, LVM_GETHEADER, 0, 0));
  RECT hr{};
  GetWindowRect(hdr, &hr);
  // Middle of the header in screen coordinates, as the injected mouse events use.
  int y = hr.Top + hr.Height() / 2;
  // Dragging the divider between columns 0 and 1 sizes column 0.
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, hr.Left + 100, y);
  kxwin::InjectMouseMove(hr.Left + 130, y);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, false, hr.Left + 130, y);
  kxwin::PumpMessages();
  EXPECT_EQ(SendMessage(Lv, LVM_GETCOLUMNWIDTH, 0, 0), 130);
  // The row's right edge becomes 130 + 80 + 60 = 270.
  EXPECT_EQ(ItemRect(0).Right, 270);
  // Keeps the click below from pairing with the drag's button-up as a double click.
  kxwin::AdvanceClock(2 * GetDoubleClickTime());
  Notes.clear();
  // x 160 lies in column 1, which now spans 130 to 210.
  kxwin::InjectClick(hr.Left + 160, y);
  kxwin::PumpMessages();
  ASSERT_EQ(Notes.size(), 1u);
  EXPECT_EQ(Notes[0].Code, LVN_COLUMNCLICK);
  EXPECT_EQ(Notes[0].Sub, 1);
}

TEST_F(ListViewTest, ListViewScrollsByColumnsAndIconViewsByPixels) {
  Make(LVS_LIST, 100);
  const int rh = RowH();
  // Uses the 200-pixel window height; list view shows no vertical bar, so the client height can
  // only be the same or less.
  const int rowsPerColumn = 200 / rh;  // no vertical bar in list view
  EXPECT_FALSE(GetWindowLongPtr(Lv, GWL_STYLE) & WS_VSCROLL);
  RECT c{};
  GetClientRect(Lv, &c);
  const int perColumn = c.Height() / rh;
  EXPECT_LE(perColumn, rowsPerColumn);
  // Item perColumn is the first of the second column, which starts at x 100.
  EXPECT_EQ(ItemRect(perColumn), Rect(100, 0, 200, rh));
  SCROLLINFO hz = Bar(SB_HORZ);
  // The range counts columns: with 12 items a column, 100 items need 9 columns, giving a maximum
  // of 8.
  EXPECT_EQ(hz.nMax, (100 + perColumn - 1) / perColumn - 1);
  EXPECT_EQ(int(hz.nPage), 3);  // 300 / 100 whole columns
  // One line right moves one column, so the first item of column 1 becomes the top index and moves
  // to x 0.
  SendMessage(Lv, WM_HSCROLL, SB_LINERIGHT, 0);
  EXPECT_EQ(Bar(SB_HORZ).nPos, 1);
  EXPECT_EQ(SendMessage(Lv, LVM_GETTOPINDEX, 0, 0), perColumn);
  EXPECT_EQ(ItemRect(perColumn).Left, 0);
  // Icon view: pixels.
  SetWindowLongPtr(Lv, GWL_STYLE, (GetWindowLongPtr(Lv, GWL_STYLE) & ~LONG_PTR(LVS_TYPEMASK)) | LVS_ICON);
  SCROLLINFO v = Bar(SB_VERT);
  GetClientRect(Lv, &c);
  EXPECT_EQ(int(v.nPage), c.Height());
  int cellH = ItemRect(0).Height();
  int perRow = c.Width() / ItemRect(0).Width();
  // Icon rows are 100 items divided by perRow, rounded up, times the cell height, in pixels minus
  // 1.
  EXPECT_EQ(v.nMax, (100 + perRow - 1) / perRow * cellH - 1);
  // In icon view LVM_SCROLL moves 7 pixels, not 7 items.
  SendMessage(Lv, LVM_SCROLL, 0, 7);
  EXPECT_EQ(Bar(SB_VERT).nPos, 7);
  EXPECT_EQ(ItemRect(0).Top, -7);
  POINT org{};
  EXPECT_TRUE(SendMessage(Lv, LVM_GETORIGIN, 0, reinterpret_cast<LPARAM>(&org)));
  // The origin reports the same 7-pixel scroll.
  EXPECT_EQ(org.Y, 7);
}

}  // namespace
