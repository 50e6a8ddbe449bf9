// The skinned list box: the inner list's layout, the skinned bar appearing with the row that
// overflows and going with it, the bar and the list kept in step both ways (keys, wheel, mouse,
// the bar itself), item drawing and colours, the outer events and streaming.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plainform_fixture.h"
#include "uKxSkinListBox.h"
#include "vcl/Streaming.h"
#include "win/Desktop.h"
#include "win/ListBox.h"
#include "win/Windows.h"

namespace {

// Each test builds its list boxes on the base fixture's plain form. The helpers inject real input
// and then pump messages, so every effect has settled before the checks run.
class SkinListBoxTest : public PlainFormTest {
 protected:
  SkinListBoxTest() : PlainFormTest(0x808080) {}

  // The default 120 x 120 list box at (10, 10) with Count items "Item <i>".
  TKxSkinListBox* MakeList(int Count) {
    // Items are added one at a time, so each Add may decide again whether the skinned bar is
    // needed. The final pump lets layout and painting catch up before the caller inspects
    // anything.
    auto* lb = Make<TKxSkinListBox>(10, 10, 120, 120);
    for (int i = 0; i < Count; ++i) lb->Items()->Add("Item " + std::to_string(i));
    kxwin::PumpMessages();
    return lb;
  }
  // Focus goes to the inner list and not the outer control, because keys are handled by the inner
  // window.
  static void Focus(TKxSkinListBox* lb) {
    lb->ListBox()->SetFocus();
    kxwin::PumpMessages();
  }
  static void Key(int vk) {
    kxwin::InjectKeyPress(vk);
    kxwin::PumpMessages();
  }
  // The cursor is moved over the control first and the wheel is injected at that same screen
  // point, so the wheel message reaches the control under the mouse. The point is (10, 10) in
  // client coordinates, converted to screen coordinates.
  static void Wheel(TControl* c, int delta) {
    const TPoint p = c->ClientToScreen(Point(10, 10));
    kxwin::InjectMouseMove(p.X, p.Y);
    kxwin::InjectMouseWheel(delta, p.X, p.Y);
    kxwin::PumpMessages();
  }
  // UpdateWindow forces any pending paint to run now, so the pixel reflects invalidations made
  // just before the call. The GetDC is paired with ReleaseDC.
  static COLORREF ListPixel(TKxSkinListBox* lb, int x, int y) {
    HWND h = lb->ListBox()->Handle();
    UpdateWindow(h);
    HDC dc = GetDC(h);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(h, dc);
    return c;
  }
};

// The inner list sits NCSize + 1 in from each edge, so with n = 2 its bounds would be (3, 3, 117,
// 117). A client width equal to the window width shows that the list keeps no border and no native
// bars. Hit-testing answers HTCLIENT, so the whole inner window takes mouse input.
TEST_F(SkinListBoxTest, InnerListFillsTheFrameWithoutBorderOrNativeBars) {
  TKxSkinListBox* lb = MakeList(3);
  const int n = lb->NCSize();
  EXPECT_EQ(lb->ListBox()->BoundsRect(), TRect(n + 1, n + 1, 120 - n - 1, 120 - n - 1));
  HWND h = lb->ListBox()->Handle();
  EXPECT_FALSE(GetWindowLongPtr(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  EXPECT_TRUE(GetWindowLongPtr(h, GWL_STYLE) & LBS_OWNERDRAWFIXED);
  RECT wr, cr;
  GetWindowRect(h, &wr);
  GetClientRect(h, &cr);
  EXPECT_EQ(cr.Right, wr.Right - wr.Left);  // no non-client area at all
  EXPECT_EQ(lb->ListBox()->ItemHeight(), 20);
  EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, 0), HTCLIENT);
}

// Six rows of 20 need 120 pixels, which is more than the 114 inside. The bar's left edge x = 120 -
// width - 2n + 1 is also the list's right edge, so the two abut. Max is count - 1 (5) and the page
// is the five visible rows.
TEST_F(SkinListBoxTest, BarAppearsWithTheSixthRowAndGoesWithIt) {
  TKxSkinListBox* lb = MakeList(5);  // 114 inside: five rows of 20 fit
  EXPECT_EQ(lb->ScrollBar(), nullptr);
  lb->Items()->Add("Item 5");
  TKxSkinScrollBar* bar = lb->ScrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->Visible());
  EXPECT_EQ(bar->Kind(), sbVertical);
  EXPECT_EQ(bar->Owner(), lb);
  const int n = lb->NCSize();
  const int x = 120 - bar->Width() - 2 * n + 1;
  EXPECT_EQ(bar->BoundsRect(), TRect(x, n + 1, x + bar->Width(), 120 - n - 1));
  EXPECT_EQ(lb->ListBox()->BoundsRect().Right, x);
  EXPECT_EQ(bar->Min(), 0);
  EXPECT_EQ(bar->Max(), 5);
  EXPECT_EQ(bar->PageSize(), 5);
  EXPECT_EQ(bar->LargeChange(), 5);
  // Dropping back to five items frees the bar and gives the list its full width again. Insert and
  // Clear change the count just as Add and Delete do.
  lb->Items()->Delete(5);
  EXPECT_EQ(lb->ScrollBar(), nullptr);
  EXPECT_EQ(lb->ListBox()->BoundsRect().Right, 120 - n - 1);
  lb->Items()->Insert(0, "again");  // inserting counts too
  EXPECT_NE(lb->ScrollBar(), nullptr);
  lb->Clear();
  EXPECT_EQ(lb->ScrollBar(), nullptr);
}

// The box height is rows * item height + 4: 5 * 20 + 4 = 104 here, and CalcHeight(3) = 3 * 20 + 4
// = 64. At exactly five items the rows fit, so no bar is made.
TEST_F(SkinListBoxTest, RowCountSizesTheBoxAndKeepsTheBarAwayAtExactlyThatCount) {
  TKxSkinListBox* lb = MakeList(5);
  lb->SetRowCount(5);
  EXPECT_EQ(lb->Height(), 5 * 20 + 4);
  EXPECT_EQ(lb->CalcHeight(3), 64);
  EXPECT_EQ(lb->ScrollBar(), nullptr);
  lb->Items()->Add("Item 5");  // six items no longer match the row count, and do not fit
  EXPECT_NE(lb->ScrollBar(), nullptr);
}

// Every step is followed by a check that the list's top index and the bar's position agree. All
// expected tops assume five visible rows out of 30, so the largest top is 30 - 5 = 25. Setting the
// bar to 40 clamps to 25, and selecting item 29 scrolls it into the last visible row, again top
// 25.
TEST_F(SkinListBoxTest, KeysWheelAndBarStayInStep) {
  TKxSkinListBox* lb = MakeList(30);
  TKxSkinScrollBar* bar = lb->ScrollBar();
  ASSERT_NE(bar, nullptr);
  Focus(lb);
  struct TStep {
    const char* What;
    std::function<void()> Do;
    int Top;
  };
  const TStep steps[] = {
      {"End", [] { Key(VK_END); }, 25},
      {"Home", [] { Key(VK_HOME); }, 0},
      {"PageDown twice", [] { Key(VK_NEXT); Key(VK_NEXT); }, 4},
      {"wheel down", [&] { Wheel(lb->ListBox(), -120); }, 5},  // one line a wheel message
      {"wheel up", [&] { Wheel(lb->ListBox(), 120); }, 4},
      {"bar position", [&] { bar->SetPosition(12); }, 12},
      {"bar past the end", [&] { bar->SetPosition(40); }, 25},
      {"top index", [&] { lb->SetTopIndex(7); }, 7},
      {"item index far down", [&] { lb->SetItemIndex(29); }, 25},
  };
  for (const TStep& s : steps) {
    s.Do();
    EXPECT_EQ(lb->TopIndex(), s.Top) << s.What;
    EXPECT_EQ(bar->Position(), s.Top) << s.What;
  }
}

// 70000 items pass the 65535 limit of a 16-bit scroll value, so any position carried in 16 bits
// would wrap here. Max stays count - 1 = 69999, and End leaves the top at 70000 - 5.
TEST_F(SkinListBoxTest, ThousandsOfItemsScrollBeyondSixteenBits) {
  auto* lb = Make<TKxSkinListBox>(10, 10, 120, 120);
  lb->Items()->BeginUpdate();
  for (int i = 0; i < 70000; ++i) lb->Items()->Add("Row " + std::to_string(i));
  lb->Items()->EndUpdate();
  TKxSkinScrollBar* bar = lb->ScrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->Max(), 69999);
  bar->SetPosition(66000);
  EXPECT_EQ(lb->TopIndex(), 66000);
  Focus(lb);
  Key(VK_END);
  EXPECT_EQ(bar->Position(), 70000 - 5);
}

// The UpdateWindow in ListPixel triggers the paint that calls OnDrawItem once for each visible
// item, in order. The handler gets the inner list as Sender and a text rectangle inset 2 pixels on
// each side.
TEST_F(SkinListBoxTest, OnDrawItemGetsTheInnerListAndAnInsetTextRect) {
  TKxSkinListBox* lb = MakeList(3);
  std::vector<int> drawn;
  lb->OnDrawItem = [&](TObject* Sender, TCanvas* C, int Index, int W, int H, TRect Txt, TOwnerDrawState) {
    EXPECT_EQ(Sender, lb->ListBox());
    EXPECT_NE(C, nullptr);
    EXPECT_EQ(W, lb->ListBox()->ClientWidth());
    EXPECT_EQ(H, 20);
    EXPECT_EQ(Txt, TRect(2, 0, W - 2, 20));
    drawn.push_back(Index);
  };
  lb->ListBox()->Invalidate();
  ListPixel(lb, 0, 0);
  EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2}));
}

// TColor values are in BGR order, so 0x0000FF is red and 0x00FF00 is green. Row 1 spans y 20 to
// 39, so y = 30 samples the selected row and y = 10 samples row 0. y = 70 lies below the three
// rows (0 to 59). x = ClientWidth - 3 stays inside the text rectangle, at its far right.
TEST_F(SkinListBoxTest, SelectedItemsUseTheHighlightColoursAndTheFontColourFollows) {
  TKxSkinListBox* lb = MakeList(3);
  TKxListBox* in = lb->ListBox();
  in->SetItemSelectedColor(TColor(0x0000FF));    // red
  in->SetItemBackgroundColor(TColor(0x00FF00));  // green
  lb->SetItemIndex(1);
  in->Invalidate();
  EXPECT_EQ(ListPixel(lb, in->ClientWidth() - 3, 30), RGB(255, 0, 0));
  EXPECT_EQ(ListPixel(lb, in->ClientWidth() - 3, 10), RGB(0, 255, 0));
  EXPECT_EQ(ListPixel(lb, in->ClientWidth() - 3, 70), GetSysColor(COLOR_WINDOW));  // below the items
  // The normal item font colour follows the inner list's font colour rather than being stored on
  // its own.
  EXPECT_EQ(in->ItemNormalFontColor(), clBlack);
  in->Font()->SetColor(TColor(0x123456));
  EXPECT_EQ(in->ItemNormalFontColor(), TColor(0x123456));
}

// y = 45 falls in row 2 (40 to 59). The second click comes soon enough to become a double-click,
// so the order is down, click, down, dblclick. VK_DOWN then moves the selection to 3, which raises
// the key event and another click. Every handler sees the outer control as its sender.
TEST_F(SkinListBoxTest, InnerEventsReachTheOuterControl) {
  TKxSkinListBox* lb = MakeList(5);
  std::vector<std::string> seen;
  lb->OnListBoxClick = [&](TObject* s) { seen.push_back(s == lb ? "click" : "click?"); };
  lb->OnListBoxDblClick = [&](TObject* s) { seen.push_back(s == lb ? "dblclick" : "dblclick?"); };
  lb->OnListBoxMouseDown = [&](TObject* s, TMouseButton, TShiftState, int, int Y) {
    seen.push_back((s == lb ? "down " : "down? ") + std::to_string(Y));
  };
  lb->OnListBoxKeyDown = [&](TObject* s, WORD& Key, TShiftState) {
    if (s == lb && Key == VK_DOWN) seen.push_back("key down");
  };
  ClickAt(lb->ListBox(), 10, 45);
  ClickAt(lb->ListBox(), 10, 45);
  Key(VK_DOWN);
  EXPECT_EQ(seen, (std::vector<std::string>{"down 45", "click", "down 45", "dblclick", "key down", "click"}));
  EXPECT_EQ(lb->ItemIndex(), 3);
  EXPECT_TRUE(lb->HotFrameShown());  // the list has the focus
}

// With columns the bar turns horizontal and sits along the bottom, and the list ends where the bar
// starts. A bar position counts whole columns: position 2 puts the top at 2 * rows per column.
// Setting columns back to 0 restores a vertical bar.
TEST_F(SkinListBoxTest, ColumnsUseAHorizontalBarAtTheBottom) {
  TKxSkinListBox* lb = MakeList(30);
  lb->SetColumns(2);
  TKxSkinScrollBar* bar = lb->ScrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->Kind(), sbHorizontal);
  const int n = lb->NCSize();
  EXPECT_EQ(bar->Top(), 120 - bar->Height() - 2 * n + 1);
  EXPECT_EQ(lb->ListBox()->BoundsRect().Bottom, bar->Top());
  bar->SetPosition(2);
  EXPECT_EQ(lb->TopIndex(), 2 * (lb->ListBox()->ClientHeight() / 20));
  lb->SetColumns(0);
  ASSERT_NE(lb->ScrollBar(), nullptr);
  EXPECT_EQ(lb->ScrollBar()->Kind(), sbVertical);
}

// The control is streamed to text and read back into a fresh one. Its height is recomputed from
// the row count and item height: 4 * 24 + 4 = 100. Writing the copy gives the same text, so no
// property is lost or added in the round trip.
TEST_F(SkinListBoxTest, PublishedPropertiesStream) {
  TKxSkinListBox lb(nullptr);
  lb.SetName("Skin1");
  lb.Items()->Add("alpha");
  lb.Items()->Add("beta");
  lb.SetDefaultItemHeight(24);
  lb.SetRowCount(4);
  std::string text = ComponentToText(&lb);
  TKxSkinListBox back(nullptr);
  ReadComponentFromText(text, &back);
  EXPECT_EQ(back.Items()->Count(), 2);
  EXPECT_EQ(back.Items()->Get(1), "beta");
  EXPECT_EQ(back.DefaultItemHeight(), 24);
  EXPECT_EQ(back.RowCount(), 4);
  EXPECT_EQ(back.Height(), 4 * 24 + 4);
  EXPECT_EQ(ComponentToText(&back), text);
}

}  // namespace
