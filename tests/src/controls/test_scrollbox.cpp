// The scroll box with its linked skinned bars: ranges that follow the children, children that
// follow the bars, growth and shrinking while scrolled, and links that go away first.
#include <gtest/gtest.h>

#include "plainform_fixture.h"
#include "scrollbar_probe.h"
#include "uKxSkinScrollBar.h"
#include "uKxSkinScrollBox.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "win/Desktop.h"

namespace {

using BoxProbe = TKxSkinScrollBoxTestProbe;

class ScrollBoxTest : public PlainFormTest {
 protected:
  ScrollBoxTest() : PlainFormTest(0xC0C0C0) {}

  void SetUp() override {
    PlainFormTest::SetUp();
    Box = Make<TKxSkinScrollBox>(10, 10, 100, 100);
    HBar = Make<TKxSkinScrollBar>(10, 112, 100, 10);
    VBar = Make<TKxSkinScrollBar>(112, 10, 10, 100);
    VBar->SetKind(sbVertical);
    VBar->SetBounds(112, 10, 10, 100);
    Box->SetHScrollBar(HBar);
    Box->SetVScrollBar(VBar);
    kxwin::PumpMessages();
  }
  // A plain child of the box at (X, Y) sized W x H.
  TPanel* Child(int X, int Y, int W, int H) {
    auto* c = new TPanel(Form);
    c->SetParent(Box);
    c->SetBounds(X, Y, W, H);
    kxwin::PumpMessages();
    return c;
  }

  TKxSkinScrollBox* Box = nullptr;
  TKxSkinScrollBar* HBar = nullptr;
  TKxSkinScrollBar* VBar = nullptr;
};

TEST_F(ScrollBoxTest, LinkingTakesTheBarsOver) {
  EXPECT_FALSE(HBar->Visible());
  EXPECT_FALSE(VBar->Visible());
  EXPECT_FALSE(HBar->CanFocused());
  EXPECT_TRUE(HBar->Enabled());
  EXPECT_TRUE(bool(HBar->OnChange));
  EXPECT_TRUE(bool(HBar->OnLastChange));
  Box->SetHScrollBar(nullptr);  // an unlinked bar keeps no handler of the box
  EXPECT_FALSE(bool(HBar->OnChange));
  EXPECT_FALSE(bool(HBar->OnLastChange));
}

TEST_F(ScrollBoxTest, ChildrenThatFitNeedNoBar) {
  auto* c = Child(10, 20, 90, 80);  // right and bottom edges exactly at the view's edges
  Box->UpDateScrollRange();
  EXPECT_FALSE(HBar->Visible());
  EXPECT_FALSE(VBar->Visible());
  EXPECT_EQ(c->BoundsRect(), Rect(10, 20, 100, 100));
  c->SetWidth(91);  // one pixel past the edge
  Box->UpDateScrollRange();
  EXPECT_TRUE(HBar->Visible());
  EXPECT_FALSE(VBar->Visible());
}

TEST_F(ScrollBoxTest, RangeFollowsTheWidestChild) {
  Child(0, 0, 150, 40);  // 50 beyond the right edge
  Box->UpDateScrollRange();
  EXPECT_TRUE(HBar->Visible());
  EXPECT_EQ(HBar->Min(), 0);
  EXPECT_EQ(HBar->Max(), 100 + 49);
  EXPECT_EQ(HBar->PageSize(), 100);
  EXPECT_EQ(HBar->MaxPosition(), 50);
  EXPECT_FALSE(VBar->Visible());
  EXPECT_EQ(VBar->PageSize(), 0);
}

TEST_F(ScrollBoxTest, ChildrenFollowTheBarsAndBack) {
  auto* wide = Child(0, 0, 150, 300);
  auto* small = Child(20, 30, 10, 10);
  Box->UpDateScrollRange();
  HBar->SetPosition(30);
  EXPECT_EQ(wide->Left(), -30);
  EXPECT_EQ(small->Left(), -10);
  VBar->SetPosition(120);
  EXPECT_EQ(wide->Top(), -120);
  EXPECT_EQ(small->Top(), -90);
  HBar->SetPosition(0);
  VBar->SetPosition(0);
  EXPECT_EQ(wide->BoundsRect(), Rect(0, 0, 150, 300));
  EXPECT_EQ(small->BoundsRect(), Rect(20, 30, 30, 40));
  // The bar's own input scrolls the box: a click on the down arrow steps by the small change.
  VBar->SetSmallChange(7);
  VBar->CalcRects();
  ClickAt(VBar, 5, 95);
  EXPECT_EQ(VBar->Position(), 7);
  EXPECT_EQ(wide->Top(), -7);
}

TEST_F(ScrollBoxTest, VScrollStopsBeforeTheBarsLastPosition) {
  auto* c = Child(0, 0, 50, 300);
  Box->UpDateScrollRange();
  EXPECT_EQ(VBar->Max(), 299);
  EXPECT_EQ(VBar->PageSize(), 100);
  Box->VScroll(1000);
  EXPECT_EQ(VBar->Position(), 199);  // Max - PageSize, one short of the bar's own limit
  EXPECT_EQ(c->Top(), -199);
  Box->HScroll(10);  // no horizontal page: nothing
  EXPECT_EQ(HBar->Position(), 0);
  EXPECT_EQ(c->Left(), 0);
}

TEST_F(ScrollBoxTest, WideningAtTheEndClosesTheGap) {
  auto* c = Child(0, 0, 200, 50);
  Box->UpDateScrollRange();
  HBar->SetPosition(100);  // scrolled to the end
  EXPECT_EQ(c->Left(), -100);
  Box->SetWidth(130);
  Box->UpDateScrollRange();
  EXPECT_EQ(HBar->Position(), 70);
  EXPECT_EQ(c->Left(), -70);  // the content's right edge stays at the view's
  EXPECT_EQ(HBar->PageSize(), 130);
  // Wider than the scroll position allows: back to the origin, no further; the bar hides.
  Box->SetWidth(250);
  Box->UpDateScrollRange();
  EXPECT_EQ(HBar->Position(), 0);
  EXPECT_EQ(c->Left(), 0);
  EXPECT_FALSE(HBar->Visible());
}

TEST_F(ScrollBoxTest, GrowthWhileScrolledIsUsedOnce) {
  auto* c = Child(0, 0, 300, 50);
  Box->UpDateScrollRange();
  HBar->SetPosition(100);
  Box->SetWidth(120);  // grew by 20 while scrolled
  EXPECT_EQ(BoxProbe::HSizeOffset(*Box), 20);
  c->SetWidth(210);  // the content's right edge now at 110, inside the view
  Box->UpDateScrollRange();
  EXPECT_EQ(HBar->Position(), 80);  // the growth moved the content back by 20
  EXPECT_EQ(c->Left(), -80);
  EXPECT_EQ(BoxProbe::HSizeOffset(*Box), 0);
  c->SetWidth(190);  // right edge at 110 again: a gap of 10
  Box->UpDateScrollRange();
  EXPECT_EQ(HBar->Position(), 70);  // exactly the gap, not the old growth once more
  EXPECT_EQ(c->Left(), -70);
  Box->UpDateScrollRange();
  EXPECT_EQ(c->Left(), -70);  // a further update changes nothing
}

TEST_F(ScrollBoxTest, RemovingTheWideChildWhileScrolledReturnsToTheOrigin) {
  auto* wide = Child(0, 0, 300, 300);
  auto* small = Child(10, 10, 20, 20);
  Box->UpDateScrollRange();
  HBar->SetPosition(50);
  VBar->SetPosition(60);
  EXPECT_EQ(small->BoundsRect(), Rect(-40, -50, -20, -30));
  delete wide;
  kxwin::PumpMessages();
  EXPECT_EQ(small->BoundsRect(), Rect(10, 10, 30, 30));
  EXPECT_FALSE(HBar->Visible());
  EXPECT_FALSE(VBar->Visible());
  EXPECT_EQ(HBar->Position(), 0);
  EXPECT_EQ(VBar->Position(), 0);
}

TEST_F(ScrollBoxTest, ScrollToControlBringsACutChildIntoView) {
  auto* a = Child(0, 0, 40, 40);
  auto* b = Child(160, 150, 40, 40);
  Box->UpDateScrollRange();
  Box->ScrollToControl(b);
  // The bar moves by the child's far edge (200 / 190), clamped to its last position.
  EXPECT_EQ(HBar->Position(), 100);
  EXPECT_EQ(VBar->Position(), 90);
  EXPECT_EQ(b->Left(), 60);
  Box->ScrollToControl(a);  // cut at the left and top: back by its negative position
  EXPECT_EQ(HBar->Position(), 0);
  EXPECT_EQ(VBar->Position(), 0);
  auto* outsider = Make<TPanel>(200, 0, 10, 10);
  Box->ScrollToControl(outsider);  // not a child: nothing
  EXPECT_EQ(HBar->Position(), 0);
}

TEST_F(ScrollBoxTest, AlignedChildrenFillTheContent) {
  auto* wide = Child(0, 0, 250, 50);
  auto* top = new TPanel(Form);
  top->SetParent(Box);
  top->SetAlign(alTop);
  top->SetHeight(20);
  kxwin::PumpMessages();
  EXPECT_EQ(top->Width(), 250);  // the content's width, not the view's
  HBar->SetPosition(150);
  Box->Realign();
  EXPECT_EQ(top->Left(), -150);
  EXPECT_EQ(top->Width(), 250);
  for (int i = 0; i < 3; ++i) Box->Realign();
  EXPECT_EQ(top->Width(), 250);  // stable over alignment passes
  EXPECT_EQ(wide->Left(), -150);
}

TEST_F(ScrollBoxTest, BarsComeAndGoWithTheBox) {
  Child(0, 0, 300, 50);
  Box->UpDateScrollRange();
  EXPECT_TRUE(HBar->Visible());
  Box->Hide();
  EXPECT_FALSE(HBar->Visible());
  EXPECT_FALSE(VBar->Visible());
  Box->Show();
  EXPECT_TRUE(HBar->Visible());
  EXPECT_FALSE(VBar->Visible());  // nothing to scroll vertically
}

TEST_F(ScrollBoxTest, FocusableBoxTakesTheFocusOnAPress) {
  auto* other = Make<TKxSkinScrollBar>(150, 150, 100, 10);
  other->SetCanFocused(true);
  other->SetFocus();
  ClickAt(Box, 50, 50);
  EXPECT_FALSE(Box->Focused());  // not without CanFocused
  Box->SetCanFocused(true);
  ClickAt(Box, 50, 50);
  EXPECT_TRUE(Box->Focused());
}

TEST_F(ScrollBoxTest, BarFreedFirstIsForgotten) {
  Child(0, 0, 300, 300);
  Box->UpDateScrollRange();
  delete HBar;
  EXPECT_EQ(Box->HScrollBar(), nullptr);
  Box->UpDateScrollRange();
  Box->HScroll(10);
  Box->SetWidth(150);
  kxwin::PumpMessages();
  EXPECT_EQ(Box->VScrollBar(), VBar);
}

TEST_F(ScrollBoxTest, BoxFreedFirstLeavesTheBarsNoHandler) {
  Child(0, 0, 300, 300);
  Box->UpDateScrollRange();
  delete Box;
  EXPECT_FALSE(bool(HBar->OnChange));
  EXPECT_FALSE(bool(VBar->OnLastChange));
  HBar->SetPosition(40);  // no handler into the freed box
  VBar->CalcRects();
  ClickAt(VBar, 5, 95);
  EXPECT_EQ(HBar->Position(), 40);
}

}  // namespace
