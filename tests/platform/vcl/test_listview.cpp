// TListView: columns and items reaching the window, owner data through OnData, selection events,
// view styles, scrolling helpers and the published properties in the form-file text.
#include <string>
#include <vector>

#include "vcl/ComCtrls.h"
#include "vcl/Streaming.h"
#include "vcl/TypInfo.h"
#include "vclctrl_fixture.h"

namespace {

// The fixture puts a report-style list view on a form and gives it three columns, 80, 90 and 100
// pixels wide.
class ListViewVcl : public VclTest {
 protected:
  TForm* Form = nullptr;
  TListView* Lv = nullptr;
  void SetUp() override {
    VclTest::SetUp();
    Form = MakeForm(100, 100, 400, 300);
    Lv = new TListView(Form);
    Lv->SetParent(Form);
    Lv->SetBounds(0, 0, 300, 200);
    Lv->SetViewStyle(vsReport);
    const char* names[] = {"Name", "Size", "Type"};
    for (int i = 0; i < 3; ++i) {
      TListColumn* c = Lv->Columns()->Add();
      c->SetCaption(names[i]);
      c->SetWidth(80 + 10 * i);
    }
  }
  // Reads one cell's text from the window. iSubItem picks the column, and the buffer holds at most
  // 64 characters including the terminator.
  std::string CellText(int item, int sub) {
    char buf[64];
    LVITEM it;
    it.iSubItem = sub;
    it.pszText = buf;
    it.cchTextMax = 64;
    SendMessage(Lv->Handle(), LVM_GETITEMTEXT, WPARAM(item), reinterpret_cast<LPARAM>(&it));
    return buf;
  }
};

TEST_F(ListViewVcl, ItemsAndColumnsReachTheWindowAndSurviveItsRecreation) {
  for (int i = 0; i < 4; ++i) {
    TListItem* it = Lv->Items()->Add();
    it->SetCaption("item" + std::to_string(i));
    // Each item gets one sub-item, so it has text in columns 0 and 1 only.
    it->SubItems()->Add("size" + std::to_string(i));
  }
  HWND h = Lv->Handle();
  EXPECT_EQ(SendMessage(h, LVM_GETITEMCOUNT, 0, 0), 4);
  EXPECT_EQ(CellText(2, 0), "item2");
  EXPECT_EQ(CellText(2, 1), "size2");
  EXPECT_EQ(CellText(2, 2), "");  // no such sub-item
  // Column 1 was given a width of 80 + 10 * 1 = 90 in SetUp.
  EXPECT_EQ(SendMessage(h, LVM_GETCOLUMNWIDTH, 1, 0), 90);
  // A caption change shows at once (the window asks again).
  Lv->Items()->Item(2)->SetCaption("renamed");
  EXPECT_EQ(CellText(2, 0), "renamed");
  // States and widths the user set survive a new window.
  Lv->Items()->Item(1)->SetSelected(true);
  // A width changed directly in the window must be read back into the column object, so that it
  // can survive the re-creation below.
  SendMessage(h, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(120, 0));
  EXPECT_EQ(Lv->Columns()->Items(0)->Width(), 120);
  Lv->SetGridLines(true);
  // Changing MultiSelect needs a new window. The item count, selection, column width and grid
  // lines must all be carried over to it.
  Lv->SetMultiSelect(true);  // a new window
  EXPECT_NE(Lv->Handle(), nullptr);
  EXPECT_EQ(SendMessage(Lv->Handle(), LVM_GETITEMCOUNT, 0, 0), 4);
  EXPECT_TRUE(Lv->Items()->Item(1)->Selected());
  EXPECT_EQ(Lv->Selected(), Lv->Items()->Item(1));
  EXPECT_EQ(SendMessage(Lv->Handle(), LVM_GETCOLUMNWIDTH, 0, 0), 120);
  // Only the grid-lines bit is expected, so no other extended style is turned on.
  EXPECT_EQ(SendMessage(Lv->Handle(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_GRIDLINES);
  EXPECT_FALSE(GetWindowLongPtr(Lv->Handle(), GWL_STYLE) & LVS_SINGLESEL);
  // Deleting keeps the window in step.
  Lv->Items()->Delete(0);
  EXPECT_EQ(SendMessage(Lv->Handle(), LVM_GETITEMCOUNT, 0, 0), 3);
  // After deleting row 0 the others move up, and "item1" is now at row 0.
  EXPECT_EQ(CellText(0, 0), "item1");
  // Three items remain, so index 7 is out of range.
  EXPECT_THROW(Lv->Items()->Delete(7), EListError);
}

TEST_F(ListViewVcl, OwnerDataAsksOnDataForTheRowsOnScreenOnly) {
  Lv->SetOwnerData(true);
  std::vector<int> asked;
  Lv->OnData = [&](TObject*, TListItem* Item) {
    asked.push_back(Item->Index());
    Item->SetCaption("row " + std::to_string(Item->Index()));
    Item->SubItems()->Add("sub " + std::to_string(Item->Index()));
  };
  // With owner data the list keeps only a count, and each item's text comes from OnData when the
  // item is needed.
  Lv->Items()->SetCount(100000);
  EXPECT_EQ(Lv->Items()->Count(), 100000);
  EXPECT_EQ(SendMessage(Lv->Handle(), LVM_GETITEMCOUNT, 0, 0), 100000);
  // Items cannot be added one by one to an owner-data list.
  EXPECT_THROW(Lv->Items()->Add(), EInvalidOperation);
  Pump();
  // Requests made during the first paint are discarded, so only those from the repaint below are
  // checked.
  asked.clear();
  Lv->Invalidate();
  UpdateWindow(Lv->Handle());
  ASSERT_FALSE(asked.empty());
  // Filling the stand-in during the paint leaves nothing to repaint (no endless painting).
  RECT pending{};
  EXPECT_FALSE(GetUpdateRect(Lv->Handle(), &pending, FALSE));
  int rows = Lv->VisibleRowCount();
  // The view is at the top, so every requested index must be within the visible rows, plus at most
  // one more.
  for (int i : asked) EXPECT_LE(i, rows);  // the page plus the row cut by the bottom edge
  // Asking the window for a far-off cell calls OnData for that item alone, and returns the
  // sub-item it filled in.
  EXPECT_EQ(CellText(77777, 1), "sub 77777");
  EXPECT_EQ(Lv->Items()->Item(5)->Caption(), "row 5");
  // Scrolling by 500 row heights puts item 500 at the top.
  Lv->Scroll(0, Lv->Items()->Item(0)->DisplayRect().Height() * 500);
  EXPECT_EQ(Lv->TopItem()->Index(), 500);
}

TEST_F(ListViewVcl, SelectionEventsAndHelpers) {
  for (int i = 0; i < 5; ++i) Lv->Items()->Add()->SetCaption("i" + std::to_string(i));
  Lv->SetRowSelect(true);
  std::vector<std::pair<int, bool>> selects;
  Lv->OnSelectItem = [&](TObject*, TListItem* Item, bool Selected) {
    selects.emplace_back(Item ? Item->Index() : -1, Selected);
  };
  TListColumn* clicked = nullptr;
  Lv->OnColumnClick = [&](TObject*, TListColumn* Column) { clicked = Column; };
  Lv->HandleNeeded();
  Pump();
  TRect r = Lv->Items()->Item(3)->DisplayRect();
  // A click in the third column selects the row (row select).
  TPoint p = Lv->ClientToScreen(Point(200, r.Top + 2));
  ClickAt(p.X, p.Y);
  EXPECT_EQ(Lv->Selected(), Lv->Items()->Item(3));
  EXPECT_EQ(Lv->ItemFocused(), Lv->Items()->Item(3));
  EXPECT_EQ(selects, (std::vector<std::pair<int, bool>>{{3, true}}));
  EXPECT_EQ(Lv->GetItemAt(200, r.Top + 2), Lv->Items()->Item(3));
  // r.Top - 1 is the last pixel row of item 2.
  EXPECT_EQ(Lv->GetItemAt(200, r.Top - 1), Lv->Items()->Item(2));
  selects.clear();
  Lv->SetSelected(Lv->Items()->Item(0));
  // Selecting from code reports the old item's deselection before the new item's selection.
  EXPECT_EQ(selects, (std::vector<std::pair<int, bool>>{{3, false}, {0, true}}));
  EXPECT_EQ(Lv->SelCount(), 1);
  // A click on a column header.
  TPoint hp = Lv->ClientToScreen(Point(100, 5));
  kxwin::AdvanceClock(1000);
  ClickAt(hp.X, hp.Y);
  ASSERT_NE(clicked, nullptr);
  EXPECT_EQ(clicked->Index(), 1);
}

TEST_F(ListViewVcl, ViewStylesMapToWindowStyles) {
  struct TCase {
    TViewStyle Style;
    DWORD Lvs;
  };
  for (TCase c : {TCase{vsIcon, LVS_ICON}, TCase{vsSmallIcon, LVS_SMALLICON}, TCase{vsList, LVS_LIST},
                  TCase{vsReport, LVS_REPORT}}) {
    Lv->SetViewStyle(c.Style);
    // Only the bits under LVS_TYPEMASK are compared, because the other style bits vary with the
    // other properties.
    EXPECT_EQ(GetWindowLongPtr(Lv->Handle(), GWL_STYLE) & LVS_TYPEMASK, LONG_PTR(c.Lvs));
  }
  Lv->SetShowColumnHeaders(false);
  EXPECT_TRUE(GetWindowLongPtr(Lv->Handle(), GWL_STYLE) & LVS_NOCOLUMNHEADER);
}

TEST_F(ListViewVcl, PublishedPropertiesRoundTripThroughFormText) {
  RegisterClasses({TListView::StaticClass()});
  Lv->SetName("List");
  Lv->SetRowSelect(true);
  Lv->SetMultiSelect(true);
  Lv->Columns()->Items(2)->SetAlignment(taRightJustify);
  std::string text = ComponentToText(Lv);
  EXPECT_NE(text.find("ViewStyle = vsReport"), std::string::npos);
  EXPECT_NE(text.find("RowSelect = True"), std::string::npos);
  EXPECT_NE(text.find("Caption = 'Size'"), std::string::npos);
  EXPECT_NE(text.find("Alignment = taRightJustify"), std::string::npos);
  // GridLines is still at its default here, so it is not written.
  EXPECT_EQ(text.find("GridLines"), std::string::npos);  // default: not stored
  TListView copy(nullptr);
  ReadComponentFromText(text, &copy);
  EXPECT_EQ(copy.ViewStyle(), vsReport);
  EXPECT_TRUE(copy.RowSelect());
  EXPECT_TRUE(copy.MultiSelect());
  ASSERT_EQ(copy.Columns()->Count(), 3);
  EXPECT_EQ(copy.Columns()->Items(1)->Caption(), "Size");
  // The width 90 given in SetUp must come back from the text.
  EXPECT_EQ(copy.Columns()->Items(1)->Width(), 90);
  EXPECT_EQ(copy.Columns()->Items(2)->Alignment(), taRightJustify);
}

}  // namespace
