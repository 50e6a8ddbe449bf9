// Skinned virtual trees: no border or native bars, the bar linking defaults, mirroring of the
// scroll state into the skinned bars (and its limits), a bar driving the tree, the wheel moving the
// bar, free notifications, and the border panel frame following focus and hover.
#include <gtest/gtest.h>

#include <string>

#include "skinctrl_fixture.h"
#include "uKxSkinPanel.h"
#include "uKxSkinScrollBar.h"
#include "uKxSkinVirtualTree.h"

namespace {

class SkinVirtualTree : public SkinCtrlTest {
 protected:
  void SetUp() override {
    SkinCtrlTest::SetUp();
    Form = MakeForm(100, 100, 400, 300);
    Tree = new TKxSkinVirtualStringTree(Form);
    Tree->SetParent(Form);
    Tree->SetBounds(0, 0, 200, 180);  // a page of 180 pixels: 10 rows of 18
    VBar = new TKxSkinScrollBar(Form);
    VBar->SetKind(sbVertical);
    VBar->SetParent(Form);
    VBar->SetBounds(200, 0, 10, 180);
    HBar = new TKxSkinScrollBar(Form);
    HBar->SetParent(Form);
    HBar->SetBounds(0, 180, 200, 10);
    Pump();
  }
  TForm* Form = nullptr;
  TKxSkinVirtualStringTree* Tree = nullptr;
  TKxSkinScrollBar* VBar = nullptr;
  TKxSkinScrollBar* HBar = nullptr;
};

TEST_F(SkinVirtualTree, NoBorderNoNativeBars) {
  Tree->SetRootNodeCount(100);
  Tree->SetVScrollBar(VBar);
  Pump();
  HWND h = Tree->Handle();
  EXPECT_EQ(GetWindowLong(h, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);
  EXPECT_EQ(GetWindowLong(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  EXPECT_EQ(Tree->ClientWidth(), 200) << "no room is taken for a native bar";
  EXPECT_EQ(Tree->ClientHeight(), 180);
  // The native scroll state is still kept (the mirror reads it).
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  GetScrollInfo(h, SB_VERT, &si);
  EXPECT_EQ(si.nMax, 1799);
}

TEST_F(SkinVirtualTree, LinkingSetsTheBarUp) {
  VBar->SetSmallChange(3);
  Tree->SetVScrollBar(VBar);
  EXPECT_TRUE(VBar->AutoHide());
  EXPECT_EQ(VBar->SmallChange(), 20);
  EXPECT_EQ(VBar->BindingWinControl(), Tree);
  EXPECT_EQ(VBar->Min(), 0);
  EXPECT_EQ(VBar->Max(), 0);
  EXPECT_EQ(VBar->Position(), 0);
  EXPECT_FALSE(VBar->Enabled()) << "an empty tree has nothing to scroll";
  // Setting a border panel switches its own mouse tracking off.
  auto* panel = new TKxSkinBorderPanel(Form);
  panel->SetParent(Form);
  EXPECT_TRUE(panel->CMMouse());
  Tree->SetKxSkinBorderPanel(panel);
  EXPECT_FALSE(panel->CMMouse());
}

TEST_F(SkinVirtualTree, VerticalMirrorTable) {
  Tree->SetVScrollBar(VBar);
  // Rows of 18 on a page of 180: range 18 * rows; max = range - 1; scrollable while page < max + 1.
  struct Case {
    unsigned Rows;
    int Extra;  // pixels added to the first row
    bool Enabled;
    int Max, Page;
  } cases[] = {
      {0, 0, false, 0, 0},
      {9, 0, false, 0, 0},     // 162 < 180
      {10, 0, false, 0, 0},    // 180: page 180 == max + 1 -> not scrollable
      {10, 1, true, 180, 180}, // 181: one pixel to scroll
      {11, 0, true, 197, 180},
      {100, 0, true, 1799, 180},
  };
  for (const Case& c : cases) {
    Tree->Clear();
    Tree->SetRootNodeCount(c.Rows);
    if (c.Extra) Tree->SetNodeHeight(Tree->GetFirst(), 18 + c.Extra);
    EXPECT_EQ(VBar->Enabled(), c.Enabled) << c.Rows;
    EXPECT_EQ(VBar->Max(), c.Max) << c.Rows;
    EXPECT_EQ(VBar->PageSize(), c.Page) << c.Rows;
    EXPECT_EQ(VBar->Visible(), c.Enabled) << c.Rows << " (auto-hide)";
  }
  // A disabled tree disables its bar.
  Tree->SetEnabled(false);
  Tree->UpdateScrollBars(true);
  EXPECT_FALSE(VBar->Enabled());
}

TEST_F(SkinVirtualTree, HorizontalMirrorTable) {
  Tree->SetHScrollBar(HBar);
  TVirtualTreeColumn* col = Tree->Header()->Columns()->Add();
  col->SetMaxWidth(100000);
  // Columns give the horizontal range; page = client width 200; max = range - 1; scrollable
  // while page < max.
  struct Case {
    int Width;
    bool Enabled;
    int Max;
  } cases[] = {
      {150, false, 0},
      {200, false, 0},
      {201, false, 0},  // max 200: the page is not below it
      {202, true, 201},
      {500, true, 499},
  };
  for (const Case& c : cases) {
    col->SetWidth(c.Width);
    EXPECT_EQ(HBar->Enabled(), c.Enabled) << c.Width;
    EXPECT_EQ(HBar->Max(), c.Max) << c.Width;
    if (c.Enabled) {
      EXPECT_EQ(HBar->PageSize(), 200) << c.Width;
    }
  }
}

TEST_F(SkinVirtualTree, BarDrivesTheTreeAndTheTreeDrivesTheBar) {
  Tree->SetRootNodeCount(100);
  Tree->SetVScrollBar(VBar);
  int changes = 0;
  TObject* sender = nullptr;
  Tree->OnScrollBarChange = [&](TObject* S) {
    ++changes;
    sender = S;
  };
  VBar->SetPosition(360);
  EXPECT_EQ(Tree->OffsetY(), -360);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(sender, VBar);
  EXPECT_EQ(Tree->GetNodeAt(0, 0), Tree->GetNodeAtVisibleIndex(20));
  // The bar's end: the tree's last page.
  VBar->SetPosition(VBar->MaxPosition());
  EXPECT_EQ(Tree->OffsetY(), -(1800 - 180));
  // Keyboard scrolling of the tree moves the bar (no bar change event).
  Tree->SetFocus();
  Pump();
  Key(VK_HOME);
  EXPECT_EQ(Tree->OffsetY(), 0);
  EXPECT_EQ(VBar->Position(), 0);
  EXPECT_EQ(changes, 2);
  // The wheel over the tree: three rows per notch, the bar follows.
  TPoint c = Centre(Tree);
  MoveTo(c.X, c.Y);
  kxwin::InjectMouseWheel(-2 * WHEEL_DELTA, c.X, c.Y);
  Pump();
  EXPECT_EQ(Tree->OffsetY(), -108);
  EXPECT_EQ(VBar->Position(), 108);
  // Collapsing the range clamps the offset and the bar.
  Tree->SetRootNodeCount(12);
  EXPECT_EQ(Tree->OffsetY(), -(216 - 180));
  EXPECT_EQ(VBar->Position(), 36);
  EXPECT_EQ(VBar->Max(), 215);
}

TEST_F(SkinVirtualTree, FreedBarsAndPanelAreForgotten) {
  auto* panel = new TKxSkinBorderPanel(Form);
  panel->SetParent(Form);
  Tree->SetVScrollBar(VBar);
  Tree->SetHScrollBar(HBar);
  Tree->SetKxSkinBorderPanel(panel);
  delete VBar;
  delete panel;
  EXPECT_EQ(Tree->VScrollBar(), nullptr);
  EXPECT_EQ(Tree->KxSkinBorderPanel(), nullptr);
  EXPECT_EQ(Tree->HScrollBar(), HBar);
  Tree->SetRootNodeCount(100);  // mirroring with one bar gone
  Tree->SetFocus();
  Pump();
  // A tree freed before its bar leaves the bar without a handler into it.
  delete Tree;
  EXPECT_FALSE(bool(HBar->OnChange));
  EXPECT_EQ(HBar->BindingWinControl(), nullptr);
  HBar->SetRange(0, 100, 10, 50);
}

TEST_F(SkinVirtualTree, BorderPanelHotWithFocusAndHover) {
  auto* panel = new TKxSkinBorderPanel(Form);
  panel->SetParent(Form);
  panel->SetBounds(0, 200, 220, 90);
  auto* other = new TKxSkinVirtualDrawTree(Form);
  other->SetParent(Form);
  other->SetBounds(250, 0, 100, 100);
  Tree->SetParent(panel);
  Tree->SetBounds(2, 2, 150, 60);
  Tree->SetKxSkinBorderPanel(panel);
  Pump();
  EXPECT_FALSE(panel->HotFrameShown());
  Tree->SetFocus();
  Pump();
  EXPECT_TRUE(panel->InControl());
  EXPECT_TRUE(panel->HotFrameShown());
  other->SetFocus();
  Pump();
  EXPECT_FALSE(panel->InControl());
  EXPECT_FALSE(panel->HotFrameShown());
  // Hover.
  TPoint c = Centre(Tree);
  MoveTo(c.X, c.Y);
  EXPECT_TRUE(panel->OverControl());
  EXPECT_TRUE(panel->HotFrameShown());
  TPoint away = Centre(other);
  MoveTo(away.X, away.Y);
  EXPECT_FALSE(panel->OverControl());
  EXPECT_FALSE(panel->HotFrameShown());
}

TEST_F(SkinVirtualTree, DrawTreeMirrorsToo) {
  auto* t = new TKxSkinVirtualDrawTree(Form);
  t->SetParent(Form);
  t->SetBounds(250, 0, 100, 90);
  int drawn = 0;
  t->OnDrawNode = [&](TBaseVirtualTree*, const TVTPaintInfo&) { ++drawn; };
  t->SetRootNodeCount(20);
  t->SetVScrollBar(VBar);
  EXPECT_TRUE(VBar->Enabled());
  EXPECT_EQ(VBar->Max(), 359);
  EXPECT_EQ(VBar->PageSize(), 90);
  VBar->SetPosition(18);
  EXPECT_EQ(t->OffsetY(), -18);
  t->Repaint();
  EXPECT_EQ(drawn, 5);
  EXPECT_EQ(GetWindowLong(t->Handle(), GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);
}

}  // namespace

namespace {

// The layout of a list page: a border panel holding the tree (client-aligned) between a vertical
// bar on the right and a horizontal bar at the bottom, the bars linked before the tree is shown.
TEST_F(SkinVirtualTree, BarsAlignedInAPanelShowForWideColumnsAndManyRows) {
  // Built on a form that is not shown yet, hidden, and shown later (a page of a gallery or a tab).
  auto* page = new TForm(nullptr);
  Owned.push_back(page);
  page->SetBorderStyle(bsNone);
  page->SetBounds(50, 50, 400, 300);
  auto* frame = new TKxSkinBorderPanel(page);
  frame->SetBounds(0, 0, 300, 200);
  frame->SetParent(page);
  auto* v = new TKxSkinScrollBar(page);
  v->SetKind(sbVertical);
  v->SetParent(frame);
  v->SetWidth(10);
  v->SetAlign(alRight);
  auto* h = new TKxSkinScrollBar(page);
  h->SetParent(frame);
  h->SetHeight(10);
  h->SetAlign(alBottom);
  auto* t = new TKxSkinVirtualStringTree(page);
  t->SetParent(frame);
  t->SetAlign(alClient);
  TVirtualTreeColumn* c = t->Header()->Columns()->Add();
  c->SetWidth(500);
  t->SetRootNodeCount(1000);
  t->SetVScrollBar(v);
  t->SetHScrollBar(h);
  frame->SetVisible(false);
  page->Show();
  Pump();
  frame->SetVisible(true);
  Pump();
  EXPECT_EQ(t->Top() + t->Height(), h->Top()) << "the tree ends above the horizontal bar";
  EXPECT_TRUE(v->Visible());
  EXPECT_TRUE(h->Visible());
  EXPECT_TRUE(h->Enabled());
  EXPECT_EQ(h->Max(), 499);
  EXPECT_EQ(h->PageSize(), t->ClientWidth());
  h->SetPosition(100);
  EXPECT_EQ(t->OffsetX(), -100);
}

}  // namespace
