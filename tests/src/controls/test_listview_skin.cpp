// The skinned list view: its subclassed flat header (layout, painting, caption fitting), no
// native frame or bars, and the scroll state mirrored into linked skinned bars per view style.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "uKxSkinListView.h"
#include "uKxSkinScrollBar.h"
#include "vcl/Forms.h"
#include "win/Desktop.h"
#include "win/Windows.h"

namespace {

// Fixture: a borderless 500x500 form holding a 300x200 report-style list with three columns 100,
// 80 and 60 wide (240 pixels in all), plus two skinned bars placed beside and below it but not
// linked; each test links only the bars it needs.
class SkinListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Resetting first means no window left from an earlier test can receive messages or focus
    // during this one.
    kxwin::ResetWindowSystem();
    Form = new TForm(nullptr);
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(100, 100, 500, 500);
    Form->Show();
    // Pumping here lets the form's window exist and show before any child is parented to it.
    kxwin::PumpMessages();
    Lv = new TKxSkinListView(Form);
    Lv->SetParent(Form);
    Lv->SetBounds(0, 0, 300, 200);
    Lv->SetViewStyle(vsReport);
    const int widths[] = {100, 80, 60};
    const char* names[] = {"Name", "Size", "Type"};
    for (int i = 0; i < 3; ++i) {
      TListColumn* c = Lv->Columns()->Add();
      c->SetCaption(names[i]);
      c->SetWidth(widths[i]);
    }
    VBar = new TKxSkinScrollBar(Form);
    VBar->SetParent(Form);
    VBar->SetKind(sbVertical);
    VBar->SetBounds(310, 0, 17, 200);
    HBar = new TKxSkinScrollBar(Form);
    HBar->SetParent(Form);
    HBar->SetBounds(0, 210, 300, 17);
    kxwin::PumpMessages();
  }
  void TearDown() override {
    // The form owns the list and both bars, so deleting it frees them all; the pump lets their
    // queued destroy messages run before the window system is reset.
    delete Form;
    kxwin::PumpMessages();
    kxwin::ResetWindowSystem();
  }
  // Adds n rows in one BeginUpdate/EndUpdate batch, then pumps so the list and any linked bar
  // settle once the batch ends.
  void AddRows(int n) {
    Lv->Items()->BeginUpdate();
    for (int i = 0; i < n; ++i) Lv->Items()->Add()->SetCaption("row " + std::to_string(i));
    Lv->Items()->EndUpdate();
    kxwin::PumpMessages();
  }
  // Reads item 0, so at least one row must exist when this is called.
  int RowH() { return Lv->Items()->Item(0)->DisplayRect().Height(); }
  // A height giving a page of `rows` whole rows (and part of one more).
  int HeightFor(int rows, int rh) { return 27 + rows * rh + rh / 2; }
  // Reads the window's current on-screen pixel through its own DC and releases the DC before
  // returning.
  static COLORREF Pixel(HWND h, int x, int y) {
    HDC dc = GetDC(h);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(h, dc);
    return c;
  }

  TForm* Form = nullptr;
  TKxSkinListView* Lv = nullptr;
  TKxSkinScrollBar* VBar = nullptr;
  TKxSkinScrollBar* HBar = nullptr;
};

TEST_F(SkinListViewTest, HeaderIsSubclassedAndLaidOutAtTheHeaderHeight) {
  AddRows(3);
  HWND h = Lv->Handle();
  // The header is asked of the native list itself, so the check compares the view's record against
  // the window the control really uses.
  HWND hdr = reinterpret_cast<HWND>(SendMessage(h, LVM_GETHEADER, 0, 0));
  ASSERT_NE(hdr, nullptr);
  EXPECT_EQ(Lv->HeaderHandle(), hdr);
  RECT hr{};
  GetWindowRect(hdr, &hr);
  EXPECT_EQ(hr.Height(), 25);
  EXPECT_EQ(hr.Width(), 300 + 25);  // widened on every position change
  // Rows start two pixels below the 25-pixel header (25 + 2 = 27); the same gap under a 30-pixel
  // header gives 32.
  EXPECT_EQ(Lv->Items()->Item(0)->DisplayRect().Top, 27);
  // No frame and no native bars, even with rows to scroll.
  AddRows(40);
  RECT c{};
  GetClientRect(h, &c);
  // A 300x200 client in 300x200 bounds shows that no pixel went to a frame or a native bar.
  EXPECT_EQ(c, Rect(0, 0, 300, 200));
  // A new window gets its new header hooked.
  Lv->SetHeaderHeight(30);
  // Changing multi-select after the height is expected to give the list a new window, whose header
  // must be hooked again and laid out at 30 pixels.
  Lv->SetMultiSelect(true);
  HWND hdr2 = reinterpret_cast<HWND>(SendMessage(Lv->Handle(), LVM_GETHEADER, 0, 0));
  EXPECT_EQ(Lv->HeaderHandle(), hdr2);
  GetWindowRect(hdr2, &hr);
  EXPECT_EQ(hr.Height(), 30);
  EXPECT_EQ(Lv->Items()->Item(0)->DisplayRect().Top, 32);
  // Without column headers nothing is hooked.
  Lv->SetShowColumnHeaders(false);
  // Makes sure the window exists after the style change, so the check sees a live window.
  Lv->HandleNeeded();
  EXPECT_EQ(Lv->HeaderHandle(), nullptr);
  EXPECT_EQ(Lv->Items()->Item(0)->DisplayRect().Top, 0);
}

TEST_F(SkinListViewTest, HeaderPaintsFlatSectionsAndTheRestOfTheRow) {
  AddRows(1);
  Lv->SetHeaderBgColor(TColor(0x00DDEEFF));
  Lv->SetHeaderPenColor(TColor(0x00102030));
  HWND hdr = Lv->HeaderHandle();
  ASSERT_NE(hdr, nullptr);
  // Repainting synchronously means the pixels read below come from a paint that used the new
  // colours.
  InvalidateRect(hdr, nullptr, TRUE);
  UpdateWindow(hdr);
  const COLORREF bg = 0x00DDEEFF, pen = 0x00102030;
  struct TCase {
    const char* Name;
    int X, Y;
    COLORREF Color;
  };
  // Columns span x 0..99, 100..179 and 180..239; each section's last pixel column and the header's
  // bottom row (y 24 of 25) take the pen colour, everything else the background, and past x 239
  // only the bottom line continues.
  const TCase cases[] = {
      {"inside column 0, left of the text", 2, 3, bg},
      {"last pixel of column 0: its right edge", 99, 3, pen},
      {"first pixel of column 1", 100, 3, bg},
      {"bottom line of column 1", 150, 24, pen},
      {"the row above the bottom line", 150, 23, bg},
      {"right edge of the last column", 239, 10, pen},
      {"right of the columns", 240, 10, bg},
      {"bottom line right of the columns", 300, 24, pen},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Pixel(hdr, c.X, c.Y), c.Color);
  }
}

TEST_F(SkinListViewTest, ReorderedColumnsPaintTheirOwnCaptions) {
  AddRows(1);
  Lv->Columns()->Items(0)->SetCaption("WWWWWW");
  Lv->Columns()->Items(1)->SetCaption("");
  int order[3] = {1, 0, 2};  // column 1 (80 wide) first, then column 0 (100 wide)
  // After reordering, column 1 occupies x 0..79 and column 0 occupies x 80..179.
  ASSERT_TRUE(SendMessage(Lv->Handle(), LVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order)));
  HWND hdr = Lv->HeaderHandle();
  InvalidateRect(hdr, nullptr, TRUE);
  UpdateWindow(hdr);
  const COLORREF bg = COLORREF(ColorToRGB(Lv->HeaderBgColor()));
  // Counts non-background pixels in rows 3..21 between x0 and x1; the ranges used stop short of
  // the section edges, so separator lines are not counted.
  auto inked = [&](int x0, int x1) {
    int n = 0;
    for (int y = 3; y < 22; ++y)
      for (int x = x0; x < x1; ++x) n += Pixel(hdr, x, y) != bg;
    return n;
  };
  // No ink in the first section shows the empty caption is drawn where its own column sits, not
  // the "WWWWWW" of the column with that index.
  EXPECT_EQ(inked(1, 78), 0);  // the empty caption of column 1
  EXPECT_GT(inked(81, 178), 0);  // column 0's caption where column 0 now is
}

TEST_F(SkinListViewTest, CaptionFittingKeepsTheLeadingCharactersThatFit) {
  // Six pixels per code point makes widths easy to trace: "Columns" is 7 * 6 = 42 and "..." is 18.
  auto width = [](const std::string& s) { return int(CodePointCount(s)) * 6; };  // 6 pixels a character
  struct TCase {
    std::string Caption;
    int Available;
    std::string Result;
    bool Shortened;
  };
  // With 41 available, 41 - 18 = 23 leaves room for 3 characters ("Col..."); with 35, 17 leaves 2
  // ("Co..."); with 18 or less, none; "Größe" is 5 code points, 30 pixels, so 29 forces "G...".
  const TCase cases[] = {
      {"Columns", 42, "Columns", false},  // fits exactly
      {"Columns", 41, "Col...", true},    // one pixel short: as many as fit before "..."
      {"Columns", 36, "Col...", true},
      {"Columns", 35, "Co...", true},
      {"Columns", 18, "...", true},
      {"Columns", 5, "...", true},        // nothing fits: the ellipsis alone
      {"Größe", 30, "Größe", false},      // characters, not bytes
      {"Größe", 29, "G...", true},   // "Gr..." would need 30
      {"", 0, "", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Caption + " in " + std::to_string(c.Available));
    // The flag starts at the opposite of the expected value, so a case fails unless the function
    // sets it.
    bool shortened = !c.Shortened;
    EXPECT_EQ(KxFitHeaderCaption(c.Caption, c.Available, width, &shortened), c.Result);
    EXPECT_EQ(shortened, c.Shortened);
  }
}

TEST_F(SkinListViewTest, ReportViewMirrorsRowsIntoTheVerticalBar) {
  AddRows(1);
  const int rh = RowH();
  // 27 pixels of header offset, 10 rows and half a row: exactly 10 whole rows fit the page.
  Lv->SetBounds(0, 0, 300, HeightFor(10, rh));
  Lv->Items()->Clear();
  Lv->SetVScrollBar(VBar);
  EXPECT_EQ(VBar->BindingWinControl(), Lv);
  struct TCase {
    int Rows;
    bool Visible;
  };
  // A page of 10 rows: the bar shows from the 11th row on.
  for (TCase c : {TCase{3, false}, TCase{10, false}, TCase{11, true}, TCase{30, true}}) {
    SCOPED_TRACE(c.Rows);
    Lv->Items()->Clear();
    AddRows(c.Rows);
    EXPECT_EQ(Lv->VisibleRowCount(), 10);
    EXPECT_EQ(VBar->Visible(), c.Visible);
    // Max is the last row index, so with a page of 10 the bar appears only past 10 rows: 3 rows
    // give Max 2, 11 rows give Max 10.
    EXPECT_EQ(VBar->Max(), c.Rows - 1);
    EXPECT_EQ(VBar->PageSize(), 10);
    EXPECT_EQ(VBar->LargeChange(), 10);
    EXPECT_EQ(VBar->SmallChange(), 1);
  }
}

TEST_F(SkinListViewTest, MovingTheVerticalBarScrollsWholeRows) {
  AddRows(30);
  const int rh = RowH();
  Lv->SetBounds(0, 0, 300, HeightFor(10, rh));
  Lv->SetVScrollBar(VBar);
  TObject* sender = nullptr;
  int raised = 0;
  Lv->OnScrollBarChange = [&](TObject* s) {
    sender = s;
    ++raised;
  };
  VBar->SetPosition(2);  // what a thumb drag by 2 ends in
  // Row 2 becomes the top row and sits directly under the header at 27; the handler fires once
  // with the bar as sender.
  EXPECT_EQ(Lv->TopItem()->Index(), 2);
  EXPECT_EQ(Lv->Items()->Item(2)->DisplayRect().Top, 27);
  EXPECT_EQ(sender, VBar);
  EXPECT_EQ(raised, 1);
  VBar->SetPosition(1);
  EXPECT_EQ(Lv->TopItem()->Index(), 1);
  // The list scrolling itself moves the bar.
  Lv->SetFocus();
  kxwin::PumpMessages();
  ASSERT_EQ(GetFocus(), Lv->Handle());
  kxwin::InjectKeyPress(VK_END);
  kxwin::PumpMessages();
  // End brings the last row onto the page's last whole row: 30 rows - 10 visible = top row 20, and
  // the bar follows to 20.
  EXPECT_EQ(Lv->TopItem()->Index(), 20);
  EXPECT_EQ(VBar->Position(), 20);
}

TEST_F(SkinListViewTest, ReportViewMirrorsPixelsIntoTheHorizontalBar) {
  AddRows(3);
  Lv->SetHScrollBar(HBar);
  EXPECT_FALSE(HBar->Visible());  // 240 pixels of columns in 300
  // Widening column 0 to 360 gives 360 + 80 + 60 = 500 pixels of columns, so Max is 499 against a
  // 300-pixel page.
  Lv->Columns()->Items(0)->SetWidth(360);
  Lv->Items()->Add()->SetCaption("more");
  kxwin::PumpMessages();
  EXPECT_TRUE(HBar->Visible());
  EXPECT_EQ(HBar->Max(), 499);
  EXPECT_EQ(HBar->PageSize(), 300);
  HBar->SetPosition(40);
  // The horizontal bar counts pixels here: position 40 moves items 40 to the left.
  EXPECT_EQ(Lv->Items()->Item(0)->DisplayRect().Left, -40);
}

TEST_F(SkinListViewTest, IconAndListViewsMirrorTheirOwnUnits) {
  AddRows(60);
  Lv->SetViewStyle(vsIcon);
  Lv->SetVScrollBar(VBar);
  Lv->SetHScrollBar(HBar);
  SCROLLINFO v;
  v.fMask = SIF_ALL;
  // The native vertical range is read so the bar's Max can be compared with the list's own.
  GetScrollInfo(Lv->Handle(), SB_VERT, &v);
  const int cellH = Lv->Items()->Item(0)->DisplayRect().Height();
  EXPECT_TRUE(VBar->Visible());
  EXPECT_EQ(VBar->Max(), v.nMax);
  // Page is the 200-pixel client height; both steps are half a cell.
  EXPECT_EQ(VBar->PageSize(), 200);
  EXPECT_EQ(VBar->SmallChange(), cellH / 2);
  EXPECT_EQ(VBar->LargeChange(), cellH / 2);
  VBar->SetPosition(15);  // icon views scroll in pixels
  EXPECT_EQ(Lv->Items()->Item(0)->DisplayRect().Top, -15);
  // List view: columns sideways, never a vertical bar.
  Lv->SetViewStyle(vsList);
  Lv->SetVScrollBar(VBar);
  const TRect item0 = Lv->Items()->Item(0)->DisplayRect();
  // Whole items per column in 200 pixels; the columns count is 60 rounded up by that, e.g. 11 per
  // column gives (60 + 10) / 11 = 6 columns and Max 5.
  const int perColumn = 200 / item0.Height();
  EXPECT_FALSE(VBar->Visible());
  EXPECT_TRUE(HBar->Visible());
  EXPECT_EQ(HBar->PageSize(), 300 / item0.Width());
  EXPECT_EQ(HBar->Max(), (60 + perColumn - 1) / perColumn - 1);
  HBar->SetPosition(1);
  // One step in list view is one column, so the new top row is the first of the second column,
  // drawn at the left edge.
  EXPECT_EQ(Lv->TopItem()->Index(), perColumn);
  EXPECT_EQ(Lv->Items()->Item(perColumn)->DisplayRect().Left, 0);
}

TEST_F(SkinListViewTest, AFreedBarIsForgotten) {
  AddRows(30);
  Lv->SetVScrollBar(VBar);
  Lv->SetHScrollBar(HBar);
  delete VBar;
  VBar = nullptr;
  // Freeing a linked bar clears only that link; the other stays.
  EXPECT_EQ(Lv->VScrollBar(), nullptr);
  EXPECT_EQ(Lv->HScrollBar(), HBar);
  Lv->Items()->Add()->SetCaption("after");
  // Scrolling by three rows' pixels still moves the list with just the horizontal bar linked.
  Lv->Scroll(0, 3 * RowH());
  kxwin::PumpMessages();
  EXPECT_EQ(Lv->TopItem()->Index(), 3);
  // The list going first leaves the bar without its handler.
  delete Lv;
  Lv = nullptr;
  // With the list gone the bar still takes range and position on its own.
  HBar->SetRange(0, 100, 10, 0);
  HBar->SetPosition(50);
  EXPECT_EQ(HBar->Position(), 50);
}

}  // namespace
