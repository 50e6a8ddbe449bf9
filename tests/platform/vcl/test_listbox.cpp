// TListBox: items kept in step with the window (and across a re-created window), selection
// properties, click events from the window's notifications, owner drawing routed back from the
// parent, virtual lists and streaming.
#include <string>
#include <vector>

#include "vcl/ListBox.h"
#include "vcl/Streaming.h"
#include "vcl/TypInfo.h"
#include "vclctrl_fixture.h"
#include "win/ListBox.h"

namespace {

// Helpers for list box tests: one builds a list box on a shown form. The other three read items
// back from the window through list box messages or from the component's Items, and turn client
// points into screen points. Tests compare the window's copy with the component's to check that
// the two stay in step.
class ListBoxVclTest : public VclTest {
 protected:
  // A list box of 200 x 104 (100 inside the client edge) at (10, 10) of a shown form.
  TListBox* MakeList(TForm*& form) {
    form = MakeForm();
    auto* lb = new TListBox(form);
    lb->SetBounds(10, 10, 200, 104);
    lb->SetParent(form);
    return lb;
  }
  // Reads every item straight from the window, so a mismatch with ComponentItems shows that the
  // component failed to pass on a change.
  static std::vector<std::string> WindowItems(TListBox* lb) {
    std::vector<std::string> v;
    HWND h = lb->Handle();
    int n = int(SendMessage(h, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      // LB_GETTEXTLEN excludes the terminator, so one extra byte is allocated. The resize that
      // follows trims the string to the length LB_GETTEXT reports.
      std::string s(std::size_t(SendMessage(h, LB_GETTEXTLEN, WPARAM(i), 0)) + 1, '\0');
      s.resize(std::size_t(SendMessage(h, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(s.data()))));
      v.push_back(s);
    }
    return v;
  }
  static std::vector<std::string> ComponentItems(TListBox* lb) {
    std::vector<std::string> v;
    for (int i = 0; i < lb->Items()->Count(); ++i) v.push_back(lb->Items()->Get(i));
    return v;
  }
  // ClickAt takes screen coordinates, so client points inside the list must be converted first.
  static POINT ScreenOf(TListBox* lb, int x, int y) {
    POINT p{x, y};
    ClientToScreen(lb->Handle(), &p);
    return p;
  }
};

TEST_F(ListBoxVclTest, ItemsStayInStepWithTheWindow) {
  TForm* f;
  TListBox* lb = MakeList(f);
  lb->Items()->Add("one");  // before and after the handle exists
  Pump();
  lb->Items()->Add("two");
  // Trace: [one, two] becomes [zero, one, two], then [zero, one, two, three], then [zero, one,
  // three] after Delete(2), [one, three, zero] after Move(0, 2), [three, one, zero] after
  // Exchange, and finally [ONE, one, zero].
  lb->Items()->Insert(0, "zero");
  lb->Items()->Add("three");
  lb->Items()->Delete(2);
  lb->Items()->Move(0, 2);
  lb->Items()->Exchange(0, 1);
  lb->Items()->Put(0, "ONE");
  EXPECT_EQ(ComponentItems(lb), (std::vector<std::string>{"ONE", "one", "zero"}));
  EXPECT_EQ(WindowItems(lb), ComponentItems(lb));
  // The list is already in order when compared without regard to case, since ONE and one compare
  // equal, so turning sorting on leaves it as it is.
  lb->SetSorted(true);
  lb->Items()->Put(2, "three");  // a changed string moves to its sorted place
  EXPECT_EQ(ComponentItems(lb), (std::vector<std::string>{"ONE", "one", "three"}));
  // Adding Apple at 0 and banana at 1, ahead of ONE, only works if sorting ignores case. Ordered
  // by character code, banana would come after ONE at index 3.
  EXPECT_EQ(lb->Items()->Add("Apple"), 0);
  EXPECT_EQ(lb->Items()->Add("banana"), 1);
  EXPECT_EQ(WindowItems(lb), ComponentItems(lb));
  EXPECT_EQ(lb->Items()->IndexOf("BANANA"), 1);
  lb->Clear();
  EXPECT_EQ(SendMessage(lb->Handle(), LB_GETCOUNT, 0, 0), 0);
  // After Clear, index 0 is out of range and must throw rather than return an empty string.
  EXPECT_THROW(lb->Items()->Get(0), EListError);
}

TEST_F(ListBoxVclTest, ItemsAndSelectionSurviveARecreatedWindow) {
  TForm* f;
  TListBox* lb = MakeList(f);
  for (int i = 0; i < 20; ++i) lb->Items()->Add("Item " + std::to_string(i));
  // ItemIndex and TopIndex are set before the re-creation so the test can check they are carried
  // over to the new window.
  lb->SetItemIndex(12);
  lb->SetTopIndex(10);
  HWND before = lb->Handle();
  lb->SetMultiSelect(true);  // re-creates the window
  HWND after = lb->Handle();
  EXPECT_NE(before, after);
  // The old window must be destroyed, not just replaced, so no stale handle is left behind.
  EXPECT_FALSE(IsWindow(before));
  EXPECT_EQ(WindowItems(lb), ComponentItems(lb));
  EXPECT_EQ(lb->ItemIndex(), 12);
  EXPECT_EQ(lb->TopIndex(), 10);
  // MultiSelect with ExtendedSelect left at its default gives the extended selection style.
  EXPECT_TRUE(GetWindowLongPtr(after, GWL_STYLE) & LBS_EXTENDEDSEL);
  lb->SetSelected(3, true);
  lb->SetSelected(5, true);
  lb->SetExtendedSelect(false);  // again, now with a multiple selection to carry
  EXPECT_TRUE(GetWindowLongPtr(lb->Handle(), GWL_STYLE) & LBS_MULTIPLESEL);
  EXPECT_EQ(lb->SelCount(), 2);
  EXPECT_TRUE(lb->Selected(5));
  EXPECT_FALSE(lb->Selected(4));
  // There are 20 items, indexed 0 to 19, so 20 is the first index out of range.
  EXPECT_THROW(lb->Selected(20), EListError);
  lb->SelectAll();
  EXPECT_EQ(lb->SelCount(), 20);
  lb->ClearSelection();
  lb->SetSelected(0, true);
  lb->SetSelected(19, true);
  // Deleting items 0 and 19 leaves 18, and the old "Item 1" moves to the front.
  lb->DeleteSelected();
  EXPECT_EQ(lb->Items()->Count(), 18);
  EXPECT_EQ(lb->Items()->Get(0), "Item 1");
}

TEST_F(ListBoxVclTest, ClickAndDoubleClickComeFromTheNotifications) {
  TForm* f;
  TListBox* lb = MakeList(f);
  for (int i = 0; i < 10; ++i) lb->Items()->Add("Item " + std::to_string(i));
  Pump();
  int clicks = 0, doubles = 0;
  lb->OnClick = [&](TObject* s) {
    EXPECT_EQ(s, lb);
    ++clicks;
  };
  lb->OnDblClick = [&](TObject*) { ++doubles; };
  int h = lb->ItemHeight();
  // Items are h pixels tall, so y = 2h + 1 falls in the third row (2h to 3h - 1), which is index
  // 2.
  POINT p = ScreenOf(lb, 20, h * 2 + 1);
  ClickAt(p.X, p.Y);
  EXPECT_EQ(lb->ItemIndex(), 2);
  EXPECT_EQ(clicks, 1);
  // A second click at the same point is expected to arrive as a double click.
  ClickAt(p.X, p.Y);
  EXPECT_EQ(doubles, 1);
  // Moving the selection by keyboard fires OnClick as well, because the event follows the window's
  // selection notification and not the mouse.
  Key(VK_DOWN);
  EXPECT_EQ(lb->ItemIndex(), 3);
  EXPECT_EQ(clicks, 2);
  lb->SetItemIndex(5);  // setting the property does not click
  EXPECT_EQ(clicks, 2);
}

TEST_F(ListBoxVclTest, OwnerDrawFixedDrawsThroughOnDrawItem) {
  TForm* f;
  TListBox* lb = MakeList(f);
  lb->SetStyle(lbOwnerDrawFixed);
  lb->SetItemHeight(25);
  for (int i = 0; i < 10; ++i) lb->Items()->Add("Item " + std::to_string(i));
  lb->SetItemIndex(1);
  Pump();
  struct TDraw {
    int Index;
    TRect Rect;
    bool Selected;
  };
  std::vector<TDraw> draws;
  lb->OnDrawItem = [&](TWinControl* c, int i, TRect r, TOwnerDrawState st) {
    EXPECT_EQ(c, lb);
    draws.push_back({i, r, st.Contains(odSelected)});
    // Each reported rectangle is filled, which keeps drawing within the item's own rectangle.
    lb->Canvas()->FillRect(r);
  };
  lb->Invalidate();
  lb->Update();
  // The client area is 100 pixels high and items are 25, so exactly four rows (0 to 3) are
  // painted. Each row spans the full client width.
  ASSERT_EQ(draws.size(), 4u);  // 100 / 25
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(draws[std::size_t(i)].Index, i);
    EXPECT_EQ(draws[std::size_t(i)].Rect, TRect(0, i * 25, lb->ClientWidth(), i * 25 + 25));
    EXPECT_EQ(draws[std::size_t(i)].Selected, i == 1);
  }
  EXPECT_EQ(lb->ItemRect(3), TRect(0, 75, lb->ClientWidth(), 100));
  EXPECT_EQ(lb->ItemHeight(), 25);
}

TEST_F(ListBoxVclTest, OwnerDrawVariableAsksOnMeasureItemPerItem) {
  TForm* f;
  TListBox* lb = MakeList(f);
  lb->SetStyle(lbOwnerDrawVariable);
  std::vector<int> measured;
  lb->OnMeasureItem = [&](TWinControl*, int i, int& h) {
    measured.push_back(i);
    // The heights go 10, 15, 20, 25, and so on. Item 3 therefore starts at 10 + 15 + 20 = 45 and
    // is 25 tall.
    h = 10 + 5 * i;
  };
  Pump();
  for (int i = 0; i < 6; ++i) lb->Items()->Add("Item " + std::to_string(i));
  // Each Add measures only the new item, once and in order.
  EXPECT_EQ(measured, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(lb->ItemRect(3).Top, 10 + 15 + 20);
  EXPECT_EQ(lb->ItemRect(3).Height(), 25);
  // Re-created windows measure again.
  measured.clear();
  lb->RecreateWnd();
  lb->HandleNeeded();
  // All six items are measured again for the new window, because it does not inherit any heights.
  EXPECT_EQ(measured.size(), 6u);
}

TEST_F(ListBoxVclTest, ItemAtPosWithAndWithoutExisting) {
  TForm* f;
  TListBox* lb = MakeList(f);
  lb->SetStyle(lbOwnerDrawFixed);
  lb->SetItemHeight(20);
  for (int i = 0; i < 3; ++i) lb->Items()->Add("Item " + std::to_string(i));
  struct TCase {
    int Y;
    bool Existing;
    int Expected;
  };
  // With three 20-pixel items, rows cover y = 0 to 59. Existing = true gives -1 below them, while
  // Existing = false gives the count (3). y = 39 is the last pixel of item 1.
  const TCase cases[] = {
      {0, true, 0}, {59, true, 2}, {60, true, -1},  // the last pixel of the last item, the first below
      {60, false, 3},                               // below the items: one past the end
      {39, false, 1},
  };
  for (const TCase& c : cases) EXPECT_EQ(lb->ItemAtPos(TPoint{5, c.Y}, c.Existing), c.Expected) << c.Y << " " << c.Existing;
}

TEST_F(ListBoxVclTest, ColumnsMakeAMultiColumnWindowWithEvenColumns) {
  TForm* f;
  TListBox* lb = MakeList(f);
  lb->SetStyle(lbOwnerDrawFixed);
  lb->SetItemHeight(20);
  for (int i = 0; i < 30; ++i) lb->Items()->Add("Item " + std::to_string(i));
  // Thirty 20-pixel items cannot fit in 100 pixels of height. With two columns, each column is
  // half the client width wide.
  lb->SetColumns(2);
  EXPECT_TRUE(GetWindowLongPtr(lb->Handle(), GWL_STYLE) & LBS_MULTICOLUMN);
  // A point just right of the middle hits an item in the second column, whose rectangle must start
  // exactly at ClientWidth / 2.
  TRect r = lb->ItemRect(lb->ItemAtPos(TPoint{lb->ClientWidth() / 2 + 1, 0}, true));
  EXPECT_EQ(r.Left, lb->ClientWidth() / 2);
  EXPECT_EQ(lb->Items()->Count(), 30);
}

TEST_F(ListBoxVclTest, VirtualListTakesItsTextFromOnData) {
  TForm* f;
  TListBox* lb = MakeList(f);
  lb->SetStyle(lbVirtual);
  lb->SetItemHeight(20);
  lb->OnData = [](TWinControl*, int i, std::string& s) { s = "Row " + std::to_string(i); };
  // A virtual list holds only a count, and every text comes from OnData.
  lb->SetCount(100000);
  EXPECT_EQ(SendMessage(lb->Handle(), LB_GETCOUNT, 0, 0), 100000);
  // Items cannot be added to a virtual list, because it has no strings of its own.
  EXPECT_THROW(lb->Items()->Add("x"), EInvalidOperation);
  lb->SetTopIndex(99999);
  // 100 pixels of 20-pixel rows show 5 items, so the highest top index that still fills the page
  // is 100000 - 5 = 99995.
  EXPECT_EQ(lb->TopIndex(), 99995);
  std::vector<int> drawn;
  lb->OnDrawItem = [&](TWinControl*, int i, TRect, TOwnerDrawState) { drawn.push_back(i); };
  lb->Invalidate();
  lb->Update();
  EXPECT_EQ(drawn, (std::vector<int>{99995, 99996, 99997, 99998, 99999}));
}

TEST_F(ListBoxVclTest, PublishedPropertiesStreamAndReadBack) {
  // The list has no owner or parent, so streaming works from the component's own fields.
  TListBox lb(nullptr);
  lb.SetName("List1");
  lb.SetStyle(lbOwnerDrawFixed);
  lb.SetMultiSelect(true);
  lb.SetSorted(true);
  lb.SetColumns(3);
  lb.SetItemHeight(22);
  lb.Items()->Add("pear");
  lb.Items()->Add("apple");
  std::string text = ComponentToText(&lb);
  EXPECT_NE(text.find("Style = lbOwnerDrawFixed"), std::string::npos) << text;
  // Properties still at their defaults are left out of the text.
  EXPECT_EQ(text.find("ExtendedSelect"), std::string::npos) << text;  // default
  EXPECT_EQ(text.find("Count"), std::string::npos) << text;           // only virtual lists store it
  TListBox back(nullptr);
  ReadComponentFromText(text, &back);
  EXPECT_EQ(back.Style(), lbOwnerDrawFixed);
  EXPECT_TRUE(back.MultiSelect());
  EXPECT_TRUE(back.Sorted());
  EXPECT_EQ(back.Columns(), 3);
  EXPECT_EQ(back.ItemHeight(), 22);
  ASSERT_EQ(back.Items()->Count(), 2);
  // With Sorted set, apple is stored ahead of pear, so it is read back at index 0.
  EXPECT_EQ(back.Items()->Get(0), "apple");
  // Writing the copy must give text identical to the original's, which shows nothing was lost or
  // added on the way.
  EXPECT_EQ(ComponentToText(&back), text);
}

}  // namespace
