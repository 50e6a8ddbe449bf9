// The header control: its item messages, hit testing at the divider edges, the display order,
// the layout answer, dragging a divider and clicking sections (with the notifications the parent
// sees).
#include <string>
#include <vector>

#include "helpers_win.h"
#include "win/CommCtrl.h"

namespace {

// One entry per WM_NOTIFY that the header sends to the parent, kept in arrival order; Item is the
// notification's iItem.
struct HeaderNote {
  UINT Code;
  int Item;
  int Width;  // pitem->cxy when the notification carries a width, else -1
};

// Make builds the parent and the header and hooks the parent's notifications into Notes. The other
// helpers only query the header through messages, so every test must call Make first. Each call to
// Make replaces Parent and Hdr.
class HeaderTest : public WinTest {
 protected:
  HWND Parent = nullptr;
  HWND Hdr = nullptr;
  std::vector<HeaderNote> Notes;
  // Set it before an action that should be vetoed, and set it back to 0 to accept everything
  // again.
  UINT Refuse = 0;  // a notification code the parent answers with TRUE

  // A 300 x 24 header at (0, 0) of a visible popup at (10, 10) with items 50, 80 and 60 wide.
  void Make(DWORD style) {
    // The header sits at client (0, 0) of this popup placed at (10, 10), which is why Scr adds 10
    // to both coordinates.
    Parent = MakeWindow(WS_POPUP | WS_VISIBLE, 0, Bounds(10, 10, 400, 200));
    Hdr = CreateWindowEx(0, WC_HEADER, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 300, 24, Parent, nullptr,
                         nullptr, nullptr);
    ASSERT_NE(Hdr, nullptr);
    const char* names[] = {"Name", "Size", "Type"};
    const int widths[] = {50, 80, 60};
    for (int i = 0; i < 3; ++i) {
      // The struct is not zeroed; the header reads only the fields named in mask.
      HDITEM it;
      it.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT;
      it.cxy = widths[i];
      std::string t = names[i];
      // t is destroyed at the end of each iteration, so the later text read returns "Siz" only if
      // the header copied the text during the insert.
      it.pszText = t.data();
      it.fmt = HDF_LEFT | HDF_STRING;
      // Inserting at index i into a header that already holds i items returns i, so the calls
      // return 0, 1 and 2.
      EXPECT_EQ(SendMessage(Hdr, HDM_INSERTITEM, WPARAM(i), reinterpret_cast<LPARAM>(&it)), i);
    }
    // The recorder is installed after the inserts, so Notes holds only what the tests themselves
    // trigger.
    Rec().Override = [this](HWND h, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
      if (h != Parent || m != WM_NOTIFY) return std::nullopt;
      auto* nm = reinterpret_cast<NMHEADER*>(l);
      if (nm->hdr.hwndFrom != Hdr) return std::nullopt;
      // Only notifications whose pitem carries HDI_WIDTH record a width, such as the tracking
      // codes checked below.
      int w = nm->pitem && (nm->pitem->mask & HDI_WIDTH) ? nm->pitem->cxy : -1;
      Notes.push_back({nm->hdr.code, nm->iItem, w});
      // For other messages, or notifications from other windows, std::nullopt lets normal handling
      // go on. For the header's own notifications, TRUE vetoes the matching code and FALSE accepts
      // the rest.
      return LRESULT(nm->hdr.code == Refuse ? TRUE : FALSE);
    };
    // Pumping here lets creation and show messages finish, so a test starts from an idle queue.
    kxwin::PumpMessages();
  }
  // r starts zeroed, so an index the header rejects yields an empty rectangle.
  RECT ItemRect(int i) {
    RECT r{};
    SendMessage(Hdr, HDM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
    return r;
  }
  int Width(int i) {
    HDITEM it;
    it.mask = HDI_WIDTH;
    SendMessage(Hdr, HDM_GETITEM, WPARAM(i), reinterpret_cast<LPARAM>(&it));
    return it.cxy;
  }
  std::vector<UINT> Codes() const {
    std::vector<UINT> c;
    for (const HeaderNote& n : Notes) c.push_back(n.Code);
    return c;
  }
  // Screen point of a header client point.
  static POINT Scr(int x, int y) { return POINT{10 + x, 10 + y}; }
};

TEST_F(HeaderTest, ItemMessagesKeepWidthsTextAndRectangles) {
  Make(HDS_BUTTONS);
  EXPECT_EQ(SendMessage(Hdr, HDM_GETITEMCOUNT, 0, 0), 3);
  // Left edges accumulate the widths: 0, 0 + 50 = 50 and 50 + 80 = 130, and the last item ends at
  // 190. Columns 190 to 299 hold no item.
  EXPECT_EQ(ItemRect(0), Rect(0, 0, 50, 24));
  EXPECT_EQ(ItemRect(1), Rect(50, 0, 130, 24));
  EXPECT_EQ(ItemRect(2), Rect(130, 0, 190, 24));
  RECT r{};
  // Only indexes 0 to 2 exist.
  EXPECT_FALSE(SendMessage(Hdr, HDM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r)));
  // Text is copied up to the buffer, terminated.
  char buf[4];
  HDITEM it;
  it.mask = HDI_TEXT | HDI_FORMAT;
  it.pszText = buf;
  // A four-character buffer leaves room for three characters and the terminator, so "Size" comes
  // back as "Siz".
  it.cchTextMax = 4;
  ASSERT_TRUE(SendMessage(Hdr, HDM_GETITEM, 1, reinterpret_cast<LPARAM>(&it)));
  EXPECT_STREQ(buf, "Siz");
  EXPECT_EQ(it.fmt, HDF_LEFT | HDF_STRING);
  // A wider item moves the ones after it; negative widths count as 0.
  HDITEM w;
  w.mask = HDI_WIDTH;
  w.cxy = 100;
  ASSERT_TRUE(SendMessage(Hdr, HDM_SETITEM, 0, reinterpret_cast<LPARAM>(&w)));
  // Item 1 now starts at 100 and ends at 100 + 80 = 180.
  EXPECT_EQ(ItemRect(1), Rect(100, 0, 180, 24));
  w.cxy = -5;
  SendMessage(Hdr, HDM_SETITEM, 0, reinterpret_cast<LPARAM>(&w));
  // The width of -5 is stored as 0, so item 1 slides back to x = 0.
  EXPECT_EQ(ItemRect(1), Rect(0, 0, 80, 24));
  // Each accepted HDM_SETITEM sends a changing and then a changed notification, so the two calls
  // give four codes.
  EXPECT_EQ(Codes(), (std::vector<UINT>{HDN_ITEMCHANGING, HDN_ITEMCHANGED, HDN_ITEMCHANGING, HDN_ITEMCHANGED}));
  // A refused change keeps the item.
  Refuse = HDN_ITEMCHANGING;
  w.cxy = 70;
  EXPECT_FALSE(SendMessage(Hdr, HDM_SETITEM, 0, reinterpret_cast<LPARAM>(&w)));
  // The width stays at the 0 set before, not 70.
  EXPECT_EQ(Width(0), 0);
  // Deleting renumbers.
  EXPECT_TRUE(SendMessage(Hdr, HDM_DELETEITEM, 0, 0));
  // Only two items remain at this point, so index 5 fails.
  EXPECT_FALSE(SendMessage(Hdr, HDM_DELETEITEM, 5, 0));
  EXPECT_EQ(SendMessage(Hdr, HDM_GETITEMCOUNT, 0, 0), 2);
  // The old item 1, 80 wide, is now index 0 and starts at 0.
  EXPECT_EQ(ItemRect(0), Rect(0, 0, 80, 24));
}

TEST_F(HeaderTest, HitTestPinsTheDividerGrip) {
  Make(HDS_BUTTONS);
  struct TCase {
    int X, Y;
    UINT Flags;
    int Item;
  };
  // Items end at 50, 130 and 190; each divider reaches from right - 4 to right + 3.
  const TCase cases[] = {
      {0, 5, HHT_ONHEADER, 0},     {45, 5, HHT_ONHEADER, 0},    {46, 5, HHT_ONDIVIDER, 0},
      {53, 5, HHT_ONDIVIDER, 0},   {54, 5, HHT_ONHEADER, 1},    {125, 5, HHT_ONHEADER, 1},
      {126, 5, HHT_ONDIVIDER, 1},  {193, 23, HHT_ONDIVIDER, 2}, {194, 5, HHT_NOWHERE, -1},
      {299, 5, HHT_NOWHERE, -1},   {300, 5, HHT_TORIGHT, -1},   {-1, 5, HHT_TOLEFT, -1},
      {10, 24, HHT_BELOW, -1},     {10, -1, HHT_ABOVE, -1},
  };
  // Worked example: item 0 ends at 50, so its divider covers 46 to 53 and x = 54 already belongs
  // to item 1. Past the last divider but inside the width of 300, the result is HHT_NOWHERE. At x
  // = 300 or y = 24 the point lies outside the control.
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
    HDHITTESTINFO hi;
    hi.pt = POINT{c.X, c.Y};
    // The return value equals the item index, and it is -1 whenever no item is hit.
    EXPECT_EQ(SendMessage(Hdr, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)), c.Item);
    EXPECT_EQ(hi.flags, c.Flags);
    EXPECT_EQ(hi.iItem, c.Item);
  }
}

TEST_F(HeaderTest, OrderArrayPlacesItemsAndRejectsWhatIsNotAPermutation) {
  Make(HDS_BUTTONS);
  int order[3] = {2, 0, 1};
  // Display positions 0, 1 and 2 show items 2, 0 and 1, so item 2 is drawn first at 0 to 60 and
  // the others follow it.
  ASSERT_TRUE(SendMessage(Hdr, HDM_SETORDERARRAY, 3, reinterpret_cast<LPARAM>(order)));
  EXPECT_EQ(ItemRect(2), Rect(0, 0, 60, 24));
  EXPECT_EQ(ItemRect(0), Rect(60, 0, 110, 24));
  EXPECT_EQ(ItemRect(1), Rect(110, 0, 190, 24));
  // Position 0 maps to item 2, and item 0 reports that it sits at position 1.
  EXPECT_EQ(SendMessage(Hdr, HDM_ORDERTOINDEX, 0, 0), 2);
  HDITEM it;
  it.mask = HDI_ORDER;
  SendMessage(Hdr, HDM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
  EXPECT_EQ(it.iOrder, 1);
  int bad[3] = {0, 0, 1};
  // A duplicate index or a count that differs from the item count is rejected. The read-back below
  // shows the earlier order survived both failures.
  EXPECT_FALSE(SendMessage(Hdr, HDM_SETORDERARRAY, 3, reinterpret_cast<LPARAM>(bad)));
  EXPECT_FALSE(SendMessage(Hdr, HDM_SETORDERARRAY, 2, reinterpret_cast<LPARAM>(order)));
  int back[3] = {};
  ASSERT_TRUE(SendMessage(Hdr, HDM_GETORDERARRAY, 3, reinterpret_cast<LPARAM>(back)));
  EXPECT_EQ(std::vector<int>(back, back + 3), (std::vector<int>{2, 0, 1}));
}

TEST_F(HeaderTest, LayoutTakesTheTopOfTheAreaUnlessHidden) {
  // Make runs again on each pass, so every style gets a fresh parent and header.
  for (DWORD style : {DWORD(0), DWORD(HDS_HIDDEN)}) {
    SCOPED_TRACE(style);
    Make(style);
    RECT area = Rect(0, 0, 300, 200);
    WINDOWPOS wp;
    HDLAYOUT l;
    l.prc = &area;
    l.pwpos = &wp;
    // The header fills wp with its own placement and moves area's top down by its height. When
    // hidden, its height is 0 and area is left as it was.
    ASSERT_TRUE(SendMessage(Hdr, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&l)));
    EXPECT_EQ(wp.x, 0);
    EXPECT_EQ(wp.y, 0);
    EXPECT_EQ(wp.cx, 300);
    if (style & HDS_HIDDEN) EXPECT_EQ(wp.cy, 0);
    else EXPECT_GT(wp.cy, 10);
    EXPECT_EQ(area.Top, wp.cy);
    EXPECT_EQ(area.Bottom, 200);
  }
}

TEST_F(HeaderTest, DraggingADividerSizesTheColumn) {
  struct TCase {
    DWORD Style;
    bool LiveWidth;  // the width follows during the drag
  };
  // Without HDS_FULLDRAG the width changes only on release; with it, the width follows each move.
  for (TCase c : {TCase{HDS_BUTTONS, false}, TCase{HDS_BUTTONS | HDS_FULLDRAG, true}}) {
    SCOPED_TRACE(c.Style);
    Make(c.Style);
    // Grabbed 2 pixels left of the edge: the grab offset is kept, so the edge follows the cursor.
    POINT p = Scr(48, 10);
    kxwin::InjectMouseMove(p.X, p.Y);
    kxwin::PumpMessages();
    // Hovering within the divider band (46 to 53) switches the cursor to the west-east sizing
    // arrow before any press.
    EXPECT_EQ(kxwin::CurrentCursor(), LoadCursor(nullptr, IDC_SIZEWE));
    kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, p.X, p.Y);
    kxwin::InjectMouseMove(p.X + 20, p.Y);
    kxwin::PumpMessages();
    // The cursor moves to x = 68. Keeping the 2-pixel grab offset puts the edge at 70, so the
    // full-drag case already reads 70.
    EXPECT_EQ(Width(0), c.LiveWidth ? 70 : 50);
    kxwin::InjectMouseMove(p.X + 30, p.Y + 40);  // off the header: still tracking
    kxwin::InjectMouseButton(kxwin::MouseButton::Left, false, p.X + 30, p.Y + 40);
    kxwin::PumpMessages();
    // Release at x = 78 gives 78 + 2 = 80, and item 1 then spans 80 to 160. The release point lies
    // 50 pixels below the top of a 24-pixel header, yet the drag still counts.
    EXPECT_EQ(Width(0), 80);
    EXPECT_EQ(ItemRect(1), Rect(80, 0, 160, 24));
    EXPECT_EQ(GetCapture(), nullptr);
    ASSERT_FALSE(Notes.empty());
    EXPECT_EQ(Notes.front().Code, HDN_BEGINTRACK);
    // BEGINTRACK carries the width at the start of the drag, TRACK the width at the first move,
    // and ENDTRACK the final width. This holds in both styles, even though only one of them
    // applies the width live.
    EXPECT_EQ(Notes.front().Width, 50);
    EXPECT_EQ(Notes.back().Code, HDN_ENDTRACK);
    EXPECT_EQ(Notes.back().Width, 80);
    EXPECT_EQ(Notes[1].Code, HDN_TRACK);
    EXPECT_EQ(Notes[1].Width, 70);
    // Notes is shared across passes, so it is emptied for the next style.
    Notes.clear();
  }
}

TEST_F(HeaderTest, RefusedOrCancelledTrackingKeepsTheWidth) {
  Make(HDS_BUTTONS | HDS_FULLDRAG);
  Refuse = HDN_BEGINTRACK;
  POINT p = Scr(50, 10);
  // x = 50 is the exact edge of item 0, inside its divider band.
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, p.X, p.Y);
  kxwin::InjectMouseMove(p.X + 20, p.Y);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, false, p.X + 20, p.Y);
  kxwin::PumpMessages();
  EXPECT_EQ(Width(0), 50);
  // The vetoed begin stops the drag entirely: no TRACK or ENDTRACK follows, and no section click
  // is reported.
  EXPECT_EQ(Codes(), (std::vector<UINT>{HDN_BEGINTRACK}));
  // Escape during the drag puts the width back.
  Refuse = 0;
  Notes.clear();
  // Without the clock jump, this press at the same spot would pair with the previous press as a
  // double click.
  kxwin::AdvanceClock(2 * GetDoubleClickTime());  // not a double click
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, p.X, p.Y);
  kxwin::InjectMouseMove(p.X + 20, p.Y);
  kxwin::PumpMessages();
  EXPECT_EQ(Width(0), 70);
  // The key is sent straight to the header while the mouse is still down.
  SendMessage(Hdr, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(Width(0), 50);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Notes.back().Code, HDN_ENDTRACK);
  // The release that follows the cancel must not apply the dragged width again.
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, false, p.X + 20, p.Y);
  kxwin::PumpMessages();
  EXPECT_EQ(Width(0), 50);
}

TEST_F(HeaderTest, ClicksOnSectionsAndDividers) {
  Make(HDS_BUTTONS);
  // x = 90 lies inside item 1 (50 to 130) and away from its divider band (126 to 133).
  kxwin::InjectClick(Scr(90, 10).X, Scr(90, 10).Y);
  kxwin::PumpMessages();
  ASSERT_EQ(Codes(), (std::vector<UINT>{HDN_ITEMCLICK}));
  EXPECT_EQ(Notes[0].Item, 1);
  // Released over another section: no click.
  Notes.clear();
  // The press lands in item 0 and the release in item 1, so no ITEMCLICK is sent.
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, Scr(20, 10).X, Scr(20, 10).Y);
  kxwin::InjectMouseMove(Scr(90, 10).X, Scr(90, 10).Y);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, false, Scr(90, 10).X, Scr(90, 10).Y);
  kxwin::PumpMessages();
  EXPECT_TRUE(Notes.empty());
  // A double click on a divider.
  SendMessage(Hdr, WM_LBUTTONDBLCLK, 0, MAKELPARAM(131, 5));
  ASSERT_EQ(Codes(), (std::vector<UINT>{HDN_DIVIDERDBLCLICK}));
  EXPECT_EQ(Notes[0].Item, 1);
  // Without HDS_BUTTONS sections do not click.
  Notes.clear();
  // The style is changed after creation, and the next click already honours it.
  SetWindowLongPtr(Hdr, GWL_STYLE, GetWindowLongPtr(Hdr, GWL_STYLE) & ~LONG_PTR(HDS_BUTTONS));
  kxwin::InjectClick(Scr(90, 10).X, Scr(90, 10).Y);
  kxwin::PumpMessages();
  EXPECT_TRUE(Notes.empty());
}

}  // namespace
