// Virtual tree input and window: keyboard scripts, mouse on buttons, check boxes and rows,
// multi-selection with Shift/Ctrl, header clicks and column sizing, wheel, the window's scroll bars
// and painting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vclctrl_fixture.h"
#include "vcl/VirtualTrees.h"
#include "win/Desktop.h"

namespace {

class VirtualTreeInput : public VclTest {
 protected:
  void SetUp() override {
    VclTest::SetUp();
    Form = MakeForm(100, 100, 400, 300);
    Tree = new TVirtualStringTree(Form);
    Tree->SetBorderStyle(bsNone);
    Tree->SetParent(Form);
    Tree->SetBounds(0, 0, 200, 180);  // 10 rows of 18
    Tree->OnGetText = [](TBaseVirtualTree*, PVirtualNode N, TColumnIndex, TVSTTextType, std::string& T) {
      T = "Item " + std::to_string(N->Index);
    };
    Pump();
    Tree->SetFocus();
    Pump();
  }
  // Screen point of client (x, y).
  TPoint At(int x, int y) { return Tree->ClientToScreen(Point(x, y)); }
  void Click(int x, int y) {
    TPoint p = At(x, y);
    ClickAt(p.X, p.Y);
  }
  void ShiftKey(int mod, int vk) {
    kxwin::InjectKey(mod, true);
    kxwin::InjectKey(vk, true);
    kxwin::InjectKey(vk, false);
    kxwin::InjectKey(mod, false);
    Pump();
  }
  std::int64_t FocusRow() { return Tree->VisibleIndex(Tree->FocusedNode()); }
  TForm* Form = nullptr;
  TVirtualStringTree* Tree = nullptr;
};

TEST_F(VirtualTreeInput, KeyboardScript) {
  Tree->SetRootNodeCount(30);
  PVirtualNode n2 = Tree->GetNodeAtVisibleIndex(2);
  Tree->SetChildCount(n2, 3);
  struct Step {
    int Key;
    std::int64_t Row;  // focused row after the key
    unsigned Visible;  // rows
    int OffsetY;
  } script[] = {
      {VK_DOWN, 0, 30, 0},      // nothing focused: the first row
      {VK_DOWN, 1, 30, 0},
      {VK_DOWN, 2, 30, 0},
      {VK_RIGHT, 2, 33, 0},     // expands
      {VK_RIGHT, 3, 33, 0},     // to the first child
      {VK_LEFT, 2, 33, 0},      // to the parent
      {VK_LEFT, 2, 30, 0},      // collapses
      {VK_ADD, 2, 33, 0},
      {VK_SUBTRACT, 2, 30, 0},
      {VK_NEXT, 12, 30, -(13 * 18 - 180)},  // a page (180 pixels = 10 rows) down; scrolled into view
      {VK_END, 29, 30, -(30 * 18 - 180)},
      {VK_DOWN, 29, 30, -(30 * 18 - 180)},  // stays on the last row
      {VK_PRIOR, 19, 30, -(19 * 18)},
      {VK_HOME, 0, 30, 0},
      {VK_UP, 0, 30, 0},
  };
  for (const Step& s : script) {
    Key(s.Key);
    EXPECT_EQ(FocusRow(), s.Row) << "key " << s.Key << " row";
    EXPECT_EQ(Tree->VisibleCount(), s.Visible) << "key " << s.Key;
    EXPECT_EQ(Tree->OffsetY(), s.OffsetY) << "key " << s.Key;
    EXPECT_EQ(Tree->SelectedCount(), 1u);
    EXPECT_TRUE(Tree->Selected(Tree->FocusedNode()));
  }
}

TEST_F(VirtualTreeInput, TypedPlusMinusStarExpand) {
  PVirtualNode a = Tree->AddChild(nullptr);
  PVirtualNode a1 = Tree->AddChild(a);
  Tree->AddChild(a1);
  Tree->SetFocusedNode(a);
  kxwin::InjectText("*");
  Pump();
  EXPECT_TRUE(Tree->Expanded(a));
  EXPECT_TRUE(Tree->Expanded(a1));
  kxwin::InjectText("-");
  Pump();
  EXPECT_FALSE(Tree->Expanded(a));
  kxwin::InjectText("+");
  Pump();
  EXPECT_TRUE(Tree->Expanded(a));
}

TEST_F(VirtualTreeInput, SpaceAndClickToggleCheckBoxes) {
  Tree->TreeOptions()->SetMiscOptions(Tree->TreeOptions()->MiscOptions() + TVTMiscOptions{toCheckSupport});
  Tree->OnInitNode = [](TBaseVirtualTree* S, PVirtualNode, PVirtualNode N, TVirtualNodeInitStates&) {
    S->SetCheckType(N, ctCheckBox);
  };
  Tree->SetRootNodeCount(5);
  int checks = 0;
  Tree->OnChecked = [&](TBaseVirtualTree*, PVirtualNode) { ++checks; };
  Key(VK_DOWN);
  Key(VK_SPACE);
  PVirtualNode n0 = Tree->GetFirst();
  EXPECT_TRUE(Tree->Checked(n0));
  Key(VK_SPACE);
  EXPECT_FALSE(Tree->Checked(n0));
  // The check box of a top-level row: margin 4 + one indent level (toShowRoot) 18 = x 22..39.
  PVirtualNode n1 = n0->NextSibling();
  Click(22, 18 + 9);
  EXPECT_TRUE(Tree->Checked(n1));
  Click(39, 18 + 9);
  EXPECT_FALSE(Tree->Checked(n1));
  Click(40, 18 + 9);  // the text: selects, no toggle
  EXPECT_FALSE(Tree->Checked(n1));
  EXPECT_EQ(Tree->FocusedNode(), n1);
  Click(21, 18 + 9);  // left of the box: the indent
  EXPECT_FALSE(Tree->Checked(n1));
  EXPECT_EQ(checks, 4);
}

TEST_F(VirtualTreeInput, ButtonClickExpandsAndDoubleClickToggles) {
  PVirtualNode a = Tree->AddChild(nullptr);
  Tree->AddChild(a);
  Tree->AddChild(a);
  // The button cell of a top-level row: x 4..21.
  Click(12, 9);
  EXPECT_TRUE(Tree->Expanded(a));
  Click(12, 9);
  EXPECT_FALSE(Tree->Expanded(a));
  TPoint p = At(60, 9);
  kxwin::InjectClick(p.X, p.Y);
  kxwin::InjectClick(p.X, p.Y);
  Pump();
  EXPECT_TRUE(Tree->Expanded(a));
}

TEST_F(VirtualTreeInput, MultiSelectWithShiftAndCtrl) {
  Tree->TreeOptions()->SetSelectionOptions({toMultiSelect});
  Tree->SetRootNodeCount(8);
  Click(60, 1 * 18 + 5);
  TPoint p = At(60, 4 * 18 + 5);
  kxwin::InjectKey(VK_SHIFT, true);
  ClickAt(p.X, p.Y);
  kxwin::InjectKey(VK_SHIFT, false);
  std::vector<std::int64_t> rows;
  for (PVirtualNode n : Tree->GetSelectedNodes()) rows.push_back(Tree->VisibleIndex(n));
  EXPECT_EQ(rows, (std::vector<std::int64_t>{1, 2, 3, 4}));
  p = At(60, 2 * 18 + 5);
  kxwin::InjectKey(VK_CONTROL, true);
  ClickAt(p.X, p.Y);
  p = At(60, 6 * 18 + 5);
  ClickAt(p.X, p.Y);
  kxwin::InjectKey(VK_CONTROL, false);
  rows.clear();
  for (PVirtualNode n : Tree->GetSelectedNodes()) rows.push_back(Tree->VisibleIndex(n));
  EXPECT_EQ(rows, (std::vector<std::int64_t>{1, 3, 4, 6}));
  // Shift+Down extends from the anchor (row 6) on.
  ShiftKey(VK_SHIFT, VK_DOWN);
  rows.clear();
  for (PVirtualNode n : Tree->GetSelectedNodes()) rows.push_back(Tree->VisibleIndex(n));
  EXPECT_EQ(rows, (std::vector<std::int64_t>{6, 7}));
  ShiftKey(VK_CONTROL, 'A');
  EXPECT_EQ(Tree->SelectedCount(), 8u);
  // A plain click selects one row again.
  Click(60, 5);
  EXPECT_EQ(Tree->SelectedCount(), 1u);
}

TEST_F(VirtualTreeInput, HeaderClickAndColumnSizing) {
  TVTHeader* h = Tree->Header();
  h->SetHeight(20);
  h->SetOptions(h->Options() + TVTHeaderOptions{hoVisible});
  TVirtualTreeColumn* c0 = h->Columns()->Add();
  c0->SetText("Name");
  c0->SetWidth(100);
  TVirtualTreeColumn* c1 = h->Columns()->Add();
  c1->SetText("Size");
  c1->SetWidth(60);
  c1->SetMinWidth(30);
  EXPECT_EQ(c1->Position(), 1);
  EXPECT_EQ(Tree->RangeX(), 160);
  std::vector<TColumnIndex> clicks;
  Tree->OnHeaderClick = [&](TVTHeader*, TColumnIndex c, TMouseButton, TShiftState, int, int) { clicks.push_back(c); };
  Click(50, 10);
  Click(120, 10);
  Click(180, 10);  // right of the columns
  EXPECT_EQ(clicks, (std::vector<TColumnIndex>{0, 1, NoColumn}));
  // Dragging the edge between the columns (x 100, grip +-3) widens column 0.
  TPoint p = At(102, 10);
  std::vector<int> resized;
  Tree->OnColumnResize = [&](TVTHeader*, TColumnIndex c) { resized.push_back(c); };
  kxwin::InjectMouseMove(p.X, p.Y);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, p.X, p.Y);
  kxwin::InjectMouseMove(p.X + 30, p.Y);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, false, p.X + 30, p.Y);
  Pump();
  EXPECT_EQ(c0->Width(), 130);
  EXPECT_EQ(Tree->RangeX(), 190);
  EXPECT_FALSE(resized.empty());
  EXPECT_EQ(clicks.size(), 3u) << "a sizing drag is no click";
  // Outside the grip (x 104 from edge 130 +- 3 is 127..133): a click, no sizing.
  Click(126, 10);
  EXPECT_EQ(c0->Width(), 130);
  // The minimum width holds.
  p = At(190, 10);
  kxwin::InjectMouseMove(p.X, p.Y);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, p.X, p.Y);
  kxwin::InjectMouseMove(p.X - 100, p.Y);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, false, p.X - 100, p.Y);
  Pump();
  EXPECT_EQ(c1->Width(), 30);
  // Positions reorder the display.
  c1->SetPosition(0);
  EXPECT_EQ(c0->Position(), 1);
  EXPECT_EQ(h->Columns()->VisibleOrder(), (std::vector<TColumnIndex>{1, 0}));
  EXPECT_EQ(c0->Left(), 30);
  EXPECT_EQ(h->Columns()->ColumnFromPosition(29), 1);
  EXPECT_EQ(h->Columns()->ColumnFromPosition(30), 0);
}

TEST_F(VirtualTreeInput, WheelAndWindowScrollBars) {
  Tree->SetRootNodeCount(100);  // range 1800, page 180 (less a horizontal bar if any)
  HWND hw = Tree->Handle();
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  GetScrollInfo(hw, SB_VERT, &si);
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nMax, 1799);
  EXPECT_EQ(int(si.nPage), Tree->NodeArea().Height());
  EXPECT_NE(GetWindowLong(hw, GWL_STYLE) & WS_VSCROLL, 0);
  TPoint p = At(50, 50);
  kxwin::InjectMouseMove(p.X, p.Y);
  kxwin::InjectMouseWheel(-WHEEL_DELTA, p.X, p.Y);
  Pump();
  EXPECT_EQ(Tree->OffsetY(), -3 * 18) << "three lines per notch";
  EXPECT_EQ(GetScrollPos(hw, SB_VERT), 54);
  // The window bar drives the offset.
  SendMessage(hw, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(Tree->OffsetY(), -72);
  SendMessage(hw, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(Tree->OffsetY(), -72 - Tree->NodeArea().Height());
  SendMessage(hw, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(Tree->OffsetY(), Tree->NodeArea().Height() - 1800);
  SendMessage(hw, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(Tree->OffsetY(), 0);
  // Few rows: no bar.
  Tree->SetRootNodeCount(3);
  EXPECT_EQ(GetWindowLong(hw, GWL_STYLE) & WS_VSCROLL, 0);
}

TEST_F(VirtualTreeInput, PaintsTextSelectionAndCheckBoxes) {
  Tree->TreeOptions()->SetMiscOptions(Tree->TreeOptions()->MiscOptions() + TVTMiscOptions{toCheckSupport});
  Tree->TreeOptions()->SetSelectionOptions({toFullRowSelect});
  Tree->Colors()->SetFocusedSelectionColor(TColor(0x00FF0000));  // blue
  Tree->OnInitNode = [](TBaseVirtualTree* S, PVirtualNode, PVirtualNode N, TVirtualNodeInitStates&) {
    S->SetCheckType(N, ctCheckBox);
  };
  Tree->SetRootNodeCount(20);
  Tree->SetFocusedNode(Tree->GetNodeAtVisibleIndex(2));
  Tree->SetSelected(Tree->FocusedNode(), true);
  std::vector<std::int64_t> painted;
  Tree->OnBeforeCellPaint = [&](TBaseVirtualTree* S, TCanvas*, PVirtualNode N, TColumnIndex, TVTCellPaintMode,
                                TRect, TRect&) { painted.push_back(S->VisibleIndex(N)); };
  Tree->Repaint();
  // Only the rows of the client area are painted.
  EXPECT_EQ(painted, (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  HDC dc = GetDC(Tree->Handle());
  EXPECT_EQ(GetPixel(dc, 150, 2 * 18 + 3), COLORREF(0x00FF0000)) << "the selected row is filled";
  EXPECT_NE(GetPixel(dc, 150, 1 * 18 + 3), COLORREF(0x00FF0000));
  // The check box frame of row 0 (x 23..35, y 2..14) is darker than the window.
  EXPECT_NE(GetPixel(dc, 23, 8), GetPixel(dc, 28, 8));
  ReleaseDC(Tree->Handle(), dc);
  painted.clear();
  Tree->SetOffsetY(-18 * 5 - 9);
  Tree->Repaint();
  EXPECT_EQ(painted.front(), 5);
  EXPECT_EQ(painted.back(), 15);
}

}  // namespace
