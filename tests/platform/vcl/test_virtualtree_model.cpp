// Virtual tree node model: counts, expansion, hidden nodes, positions (node <-> row), visible
// indexes, lazy initialisation, deletion, check states and selection rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vclctrl_fixture.h"
#include "vcl/VirtualTrees.h"

namespace {

// A borderless 200 by 100 pixel string tree on a 400 by 300 form, with pending messages pumped
// before each test begins.
class VirtualTreeModel : public VclTest {
 protected:
  void SetUp() override {
    VclTest::SetUp();
    Form = MakeForm(100, 100, 400, 300);
    Tree = new TVirtualStringTree(Form);
    Tree->SetBorderStyle(bsNone);
    Tree->SetParent(Form);
    Tree->SetBounds(0, 0, 200, 100);  // 100 pixels: rows of 18 -> 5 whole rows and part of a sixth
    Pump();
  }
  TForm* Form = nullptr;
  TVirtualStringTree* Tree = nullptr;
};

TEST_F(VirtualTreeModel, RootCountChildrenAndTotals) {
  Tree->SetRootNodeCount(10);
  EXPECT_EQ(Tree->RootNodeCount(), 10u);
  EXPECT_EQ(Tree->TotalCount(), 10u);
  EXPECT_EQ(Tree->VisibleCount(), 10u);
  // With 18-pixel rows the vertical range is the row count times 18: 10 rows give 180.
  EXPECT_EQ(Tree->RangeY(), 180);
  PVirtualNode third = Tree->GetFirst()->NextSibling()->NextSibling();
  Tree->SetChildCount(third, 4);
  EXPECT_EQ(Tree->TotalCount(), 14u);
  EXPECT_EQ(Tree->VisibleCount(), 10u) << "children of a collapsed node are not rows";
  Tree->SetExpanded(third, true);
  EXPECT_EQ(Tree->VisibleCount(), 14u);
  EXPECT_EQ(Tree->RangeY(), 14 * 18);
  Tree->SetExpanded(third, false);
  EXPECT_EQ(Tree->VisibleCount(), 10u);
  Tree->SetRootNodeCount(3);  // shrinking deletes from the end, the third node's children with it
  EXPECT_EQ(Tree->TotalCount(), 7u);
  // Dropping to 2 roots removes the third root and its four children, leaving only the two roots.
  Tree->SetRootNodeCount(2);
  EXPECT_EQ(Tree->TotalCount(), 2u);
  Tree->Clear();
  EXPECT_EQ(Tree->TotalCount(), 0u);
  EXPECT_EQ(Tree->RangeY(), 0);
  EXPECT_EQ(Tree->GetFirst(), nullptr);
}

TEST_F(VirtualTreeModel, NodeTopsAndRowLookupAcrossNestedExpansion) {
  // r0, r1 (c0, c1 (g0, g1), c2), r2 -- everything expanded.
  PVirtualNode r0 = Tree->AddChild(nullptr);
  PVirtualNode r1 = Tree->AddChild(nullptr);
  PVirtualNode r2 = Tree->AddChild(nullptr);
  PVirtualNode c0 = Tree->AddChild(r1);
  PVirtualNode c1 = Tree->AddChild(r1);
  PVirtualNode c2 = Tree->AddChild(r1);
  PVirtualNode g0 = Tree->AddChild(c1);
  PVirtualNode g1 = Tree->AddChild(c1);
  Tree->SetExpanded(r1, true);
  Tree->SetExpanded(c1, true);
  std::vector<PVirtualNode> rows{r0, r1, c0, c1, g0, g1, c2, r2};
  ASSERT_EQ(Tree->VisibleCount(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // With everything expanded each node is one row, so row i starts at i times 18 and has visible
    // index i, looked up both ways.
    EXPECT_EQ(Tree->GetNodeTop(rows[i]), std::int64_t(i) * 18) << i;
    EXPECT_EQ(Tree->VisibleIndex(rows[i]), std::int64_t(i)) << i;
    EXPECT_EQ(Tree->GetNodeAtVisibleIndex(std::int64_t(i)), rows[i]) << i;
  }
  // Walking forwards and backwards over the rows.
  std::vector<PVirtualNode> fwd, back;
  for (PVirtualNode n = Tree->GetFirstVisible(); n; n = Tree->GetNextVisible(n)) fwd.push_back(n);
  // Walking backwards, each node goes to the front so the result reads in forward order.
  for (PVirtualNode n = Tree->GetLastVisible(); n; n = Tree->GetPreviousVisible(n)) back.insert(back.begin(), n);
  EXPECT_EQ(fwd, rows);
  EXPECT_EQ(back, rows);
  // Tree order (all nodes) is the same here since everything is expanded.
  std::vector<PVirtualNode> all;
  for (PVirtualNode n = Tree->GetFirst(); n; n = Tree->GetNext(n)) all.push_back(n);
  EXPECT_EQ(all, rows);
  std::vector<PVirtualNode> allBack;
  for (PVirtualNode n = Tree->GetLast(); n; n = Tree->GetPrevious(n)) allBack.insert(allBack.begin(), n);
  EXPECT_EQ(allBack, rows);
  // Levels count from 0 at the top: r1 is 0, c1 is 1, g1 is 2.
  EXPECT_EQ(Tree->GetNodeLevel(g1), 2u);
  EXPECT_TRUE(Tree->HasAsParent(g1, r1));
  EXPECT_FALSE(Tree->HasAsParent(r1, g1));
  // Collapsing c1 hides g0, g1: c2 moves up two rows.
  Tree->SetExpanded(c1, false);
  EXPECT_EQ(Tree->GetNodeTop(c2), 4 * 18);
  // A node with no row reports -1 for both its top and its visible index.
  EXPECT_EQ(Tree->GetNodeTop(g0), -1);
  EXPECT_EQ(Tree->VisibleIndex(g0), -1);
}

TEST_F(VirtualTreeModel, GetNodeAtRowEdges) {
  Tree->SetRootNodeCount(20);
  PVirtualNode n0 = Tree->GetFirst();
  PVirtualNode n1 = n0->NextSibling();
  // Client y: row k covers [18k, 18k+17]; the header is hidden.
  struct Case {
    int Y;
    int Row;  // -1 = none
  } cases[] = {{-1, -1}, {0, 0}, {17, 0}, {18, 1}, {35, 1}, {36, 2}, {99, 5}, {100, -1}};
  for (const Case& c : cases) {
    PVirtualNode n = Tree->GetNodeAt(5, c.Y);
    if (c.Row < 0) EXPECT_EQ(n, nullptr) << c.Y;
    else EXPECT_EQ(n, Tree->GetNodeAtVisibleIndex(c.Row)) << c.Y;
  }
  int top = -1;
  // The overload with true also returns the row's top in client coordinates: y 35 is in row 1,
  // whose top is 18.
  EXPECT_EQ(Tree->GetNodeAt(0, 35, true, top), n1);
  EXPECT_EQ(top, 18);
  // Scrolled by 10 pixels: row 0 shows its last 8 pixels.
  Tree->SetOffsetY(-10);
  EXPECT_EQ(Tree->GetNodeAt(0, 7), n0);
  EXPECT_EQ(Tree->GetNodeAt(0, 8), n1);
  // The returned top follows the offset: row 1 starts at 18 - 10 = 8.
  EXPECT_EQ(Tree->GetNodeAt(0, 8, true, top), n1);
  EXPECT_EQ(top, 8);
  // Past the last row of a short tree.
  Tree->SetRootNodeCount(2);
  EXPECT_EQ(Tree->OffsetY(), 0) << "the offset is clamped when the range shrinks";
  EXPECT_EQ(Tree->GetNodeAt(0, 35), n1);
  // Two rows end at y 35; y 36 is inside the client area but below the last row.
  EXPECT_EQ(Tree->GetNodeAt(0, 36), nullptr);
  // With the header shown, rows start below it.
  Tree->Header()->SetHeight(20);
  Tree->Header()->SetOptions(Tree->Header()->Options() + TVTHeaderOptions{hoVisible});
  // With a 20-pixel header row 0 covers y 20 to 37 and row 1 starts at 38.
  EXPECT_EQ(Tree->GetNodeAt(0, 19), nullptr);
  EXPECT_EQ(Tree->GetNodeAt(0, 20), n0);
  EXPECT_EQ(Tree->GetNodeAt(0, 37), n0);
  EXPECT_EQ(Tree->GetNodeAt(0, 38), n1);
}

TEST_F(VirtualTreeModel, HiddenNodesTakeNoRows) {
  Tree->SetRootNodeCount(6);
  std::vector<PVirtualNode> n;
  for (PVirtualNode x = Tree->GetFirst(); x; x = x->NextSibling()) n.push_back(x);
  // Hiding nodes 1, 2 and 5 leaves rows for nodes 0, 3 and 4, so node 3 sits at y 18 and node 4 at
  // 36.
  Tree->SetIsVisible(n[1], false);
  Tree->SetIsVisible(n[2], false);
  Tree->SetIsVisible(n[5], false);
  EXPECT_EQ(Tree->VisibleCount(), 3u);
  EXPECT_EQ(Tree->RangeY(), 3 * 18);
  EXPECT_EQ(Tree->GetNextVisible(n[0]), n[3]);
  EXPECT_EQ(Tree->GetPreviousVisible(n[3]), n[0]);
  EXPECT_EQ(Tree->GetNextVisibleSibling(n[0]), n[3]);
  EXPECT_EQ(Tree->GetPreviousVisibleSibling(n[4]), n[3]);
  EXPECT_EQ(Tree->GetLastVisible(), n[4]);
  EXPECT_EQ(Tree->GetNodeAt(0, 18), n[3]);
  EXPECT_EQ(Tree->GetNodeTop(n[4]), 36);
  Tree->SetIsVisible(n[0], false);
  EXPECT_EQ(Tree->GetFirstVisible(), n[3]);
  // A hidden parent hides its expanded children too.
  Tree->SetChildCount(n[3], 3);
  Tree->SetExpanded(n[3], true);
  // n[3], its three children and n[4] make 5 rows; hiding n[3] takes its children's rows too,
  // leaving only n[4].
  EXPECT_EQ(Tree->VisibleCount(), 5u);
  Tree->SetIsVisible(n[3], false);
  EXPECT_EQ(Tree->VisibleCount(), 1u);
  EXPECT_EQ(Tree->GetFirstVisible(), n[4]);
}

TEST_F(VirtualTreeModel, InsertAndDeleteKeepIndexesAndPositions) {
  Tree->SetRootNodeCount(3);
  PVirtualNode a = Tree->GetFirst(), b = a->NextSibling(), c = b->NextSibling();
  // amInsertBefore and amInsertAfter add siblings and amAddChildFirst adds a first child; the
  // sibling Index values are renumbered from 0.
  PVirtualNode x = Tree->InsertNode(b, TBaseVirtualTree::amInsertBefore);
  PVirtualNode y = Tree->InsertNode(c, TBaseVirtualTree::amInsertAfter);
  PVirtualNode first = Tree->InsertNode(a, TBaseVirtualTree::amAddChildFirst);
  std::vector<PVirtualNode> roots;
  for (PVirtualNode n = Tree->GetFirst(); n; n = n->NextSibling()) roots.push_back(n);
  EXPECT_EQ(roots, (std::vector<PVirtualNode>{a, x, b, c, y}));
  for (unsigned i = 0; i < roots.size(); ++i) EXPECT_EQ(roots[i]->Index, i);
  EXPECT_EQ(first->Parent, a);
  EXPECT_TRUE(Tree->HasChildren(a));
  // a stays collapsed, so its new child takes no row and c is the fourth row after a, x and b.
  EXPECT_EQ(Tree->GetNodeTop(c), 3 * 18);
  // Deleting a node with the focus and the selection clears both and reports them.
  Tree->SetFocusedNode(x);
  Tree->SetSelected(x, true);
  int focusEvents = 0, changeEvents = 0;
  Tree->OnFocusChanged = [&](TBaseVirtualTree*, PVirtualNode n, TColumnIndex) {
    EXPECT_EQ(n, nullptr);
    ++focusEvents;
  };
  Tree->OnChange = [&](TBaseVirtualTree*, PVirtualNode) { ++changeEvents; };
  // Deleting x fires one focus change to nullptr and one OnChange; b's index drops back to 1 and c
  // moves up a row.
  Tree->DeleteNode(x);
  EXPECT_EQ(Tree->FocusedNode(), nullptr);
  EXPECT_EQ(Tree->SelectedCount(), 0u);
  EXPECT_EQ(focusEvents, 1);
  EXPECT_EQ(changeEvents, 1);
  EXPECT_EQ(b->Index, 1u);
  EXPECT_EQ(Tree->GetNodeTop(c), 2 * 18);
  // Left are a, its child, b, c and y.
  EXPECT_EQ(Tree->TotalCount(), 5u);
}

TEST_F(VirtualTreeModel, NodeDataAndFreeEvent) {
  Tree->SetNodeDataSize(sizeof(int));
  Tree->SetRootNodeCount(3);
  Tree->SetNodeDataSize(64);  // ignored while there are nodes
  EXPECT_EQ(Tree->NodeDataSize(), sizeof(int));
  int k = 0;
  for (PVirtualNode n = Tree->GetFirst(); n; n = n->NextSibling()) {
    EXPECT_EQ(*Tree->GetNodeData<int>(n), 0) << "data starts zeroed";
    *Tree->GetNodeData<int>(n) = ++k * 10;
  }
  // RootNode gets no data area, so GetNodeData returns nullptr for it.
  EXPECT_EQ(Tree->GetNodeData(Tree->RootNode()), nullptr);
  std::vector<int> freed;
  Tree->OnFreeNode = [&](TBaseVirtualTree* s, PVirtualNode n) { freed.push_back(*s->GetNodeData<int>(n)); };
  // Only initialised nodes are reported (the application set them up in OnInitNode).
  Tree->Text(Tree->GetFirst());
  // Of the values 10, 20 and 30 only the first node's reaches OnFreeNode, as only it was
  // initialised by the Text call.
  Tree->Clear();
  EXPECT_EQ(freed, (std::vector<int>{10}));
}

TEST_F(VirtualTreeModel, LazyInitialisationAndChildren) {
  int inits = 0;
  Tree->OnInitNode = [&](TBaseVirtualTree*, PVirtualNode Parent, PVirtualNode Node, TVirtualNodeInitStates& S) {
    ++inits;
    // Top-level nodes with an even index announce children, and index 4 also asks to start
    // expanded.
    if (!Parent && Node->Index % 2 == 0) S.Include(ivsHasChildren);
    if (!Parent && Node->Index == 4) S.Include(ivsExpanded);
  };
  // Each expanded node gets one more child than its index: n0 gets 1, n4 gets 5.
  Tree->OnInitChildren = [&](TBaseVirtualTree*, PVirtualNode Node, unsigned& Count) { Count = Node->Index + 1; };
  Tree->SetRootNodeCount(100000);
  EXPECT_EQ(inits, 0) << "nodes are set up when they are needed";
  PVirtualNode n0 = Tree->GetFirst();
  Tree->SetExpanded(n0, true);
  // Expanding n0 initialises only n0; its new child exists but is not yet initialised.
  EXPECT_EQ(inits, 1);
  EXPECT_EQ(Tree->ChildCount(n0), 1u);
  PVirtualNode n1 = n0->NextSibling();
  Tree->SetExpanded(n1, true);  // no children announced: nothing happens
  EXPECT_FALSE(Tree->Expanded(n1));
  PVirtualNode n4 = Tree->GetNodeAtVisibleIndex(5);  // rows: n0, child, n1, n2, n3, n4
  ASSERT_EQ(n4->Index, 4u);
  Tree->Text(n4);  // initialises n4, which expands itself with 5 children
  EXPECT_TRUE(Tree->Expanded(n4));
  // All roots stay rows, plus n0's single child and n4's five.
  EXPECT_EQ(Tree->VisibleCount(), 100000u + 1 + 5);
  // Painting a page initialises that page only.
  inits = 0;
  Tree->Repaint();
  // The client area shows about six rows, so a repaint initialises far fewer than 20 nodes.
  EXPECT_LT(inits, 20);
}

TEST_F(VirtualTreeModel, TriStateChecksPropagate) {
  Tree->TreeOptions()->SetMiscOptions(Tree->TreeOptions()->MiscOptions() + TVTMiscOptions{toCheckSupport});
  PVirtualNode p = Tree->AddChild(nullptr);
  PVirtualNode a = Tree->AddChild(p), b = Tree->AddChild(p);
  PVirtualNode a1 = Tree->AddChild(a);
  for (PVirtualNode n : {p, a, b, a1}) Tree->SetCheckType(n, ctTriStateCheckBox);
  std::vector<PVirtualNode> checked;
  Tree->OnChecked = [&](TBaseVirtualTree*, PVirtualNode n) { checked.push_back(n); };
  // Checking a pushes the state down to a1 and up to p, which is mixed because b is still
  // unchecked.
  Tree->SetCheckState(a, csCheckedNormal);
  EXPECT_EQ(Tree->CheckState(a1), csCheckedNormal);
  EXPECT_EQ(Tree->CheckState(p), csMixedNormal);
  Tree->SetCheckState(b, csCheckedNormal);
  // With both children checked the parent turns checked; unchecking p then clears every
  // descendant.
  EXPECT_EQ(Tree->CheckState(p), csCheckedNormal);
  Tree->SetCheckState(p, csUncheckedNormal);
  for (PVirtualNode n : {a, b, a1}) EXPECT_EQ(Tree->CheckState(n), csUncheckedNormal);
  // OnChecked reports only the three nodes set directly, never those changed by propagation.
  EXPECT_EQ(checked, (std::vector<PVirtualNode>{a, b, p}));
  // Children made later (lazily) are set up before they take the state, so their own setup does not
  // overwrite it; unchecking one makes the parent mixed.
  Tree->OnInitNode = [](TBaseVirtualTree* S, PVirtualNode, PVirtualNode N, TVirtualNodeInitStates&) {
    S->SetCheckType(N, ctCheckBox);
    N->CheckState = csUncheckedNormal;
  };
  PVirtualNode q = Tree->AddChild(nullptr);
  Tree->SetCheckType(q, ctTriStateCheckBox);
  Tree->SetChildCount(q, 3);
  // The three lazily created children take q's checked state.
  Tree->SetCheckState(q, csCheckedNormal);
  for (PVirtualNode c = Tree->GetFirstChild(q); c; c = c->NextSibling()) EXPECT_TRUE(Tree->Checked(c));
  Tree->SetCheckState(Tree->GetFirstChild(q), csUncheckedNormal);
  EXPECT_EQ(Tree->CheckState(q), csMixedNormal);
  Tree->OnInitNode = nullptr;
  // Radio buttons: one checked among siblings.
  PVirtualNode r1 = Tree->AddChild(nullptr), r2 = Tree->AddChild(nullptr);
  Tree->SetCheckType(r1, ctRadioButton);
  Tree->SetCheckType(r2, ctRadioButton);
  Tree->SetCheckState(r1, csCheckedNormal);
  // Checking r2 unchecks its radio sibling r1.
  Tree->SetCheckState(r2, csCheckedNormal);
  EXPECT_EQ(Tree->CheckState(r1), csUncheckedNormal);
  EXPECT_TRUE(Tree->Checked(r2));
  // A veto in OnChecking keeps the state.
  Tree->OnChecking = [](TBaseVirtualTree*, PVirtualNode, TCheckState&, bool& Allowed) { Allowed = false; };
  Tree->SetCheckState(r1, csCheckedNormal);
  EXPECT_EQ(Tree->CheckState(r1), csUncheckedNormal);
}

TEST_F(VirtualTreeModel, SingleAndMultiSelection) {
  Tree->SetRootNodeCount(5);
  PVirtualNode a = Tree->GetFirst(), b = a->NextSibling();
  Tree->SetSelected(a, true);
  Tree->SetSelected(b, true);
  EXPECT_EQ(Tree->SelectedCount(), 1u) << "single selection drops the previous node";
  EXPECT_FALSE(Tree->Selected(a));
  Tree->TreeOptions()->SetSelectionOptions({toMultiSelect});
  Tree->SetSelected(a, true);
  EXPECT_EQ(Tree->SelectedCount(), 2u);
  // GetSelectedNodes lists in tree order, a before b, though b was selected first.
  EXPECT_EQ(Tree->GetSelectedNodes(), (std::vector<PVirtualNode>{a, b}));
  Tree->SelectAll(false);
  EXPECT_EQ(Tree->SelectedCount(), 5u);
  // Leaving multi-selection keeps only the focused node's selection.
  Tree->SetFocusedNode(b);
  Tree->TreeOptions()->SetSelectionOptions({});
  EXPECT_EQ(Tree->GetSelectedNodes(), (std::vector<PVirtualNode>{b}));
  Tree->ClearSelection();
  EXPECT_EQ(Tree->GetFirstSelected(), nullptr);
}

TEST_F(VirtualTreeModel, ScrollIntoViewAndOffsetLimits) {
  Tree->SetRootNodeCount(50);  // range 900, page 100
  EXPECT_EQ(Tree->RangeY(), 900);
  Tree->SetOffsetY(-10000);
  // The lowest offset is -(range - page) = -(900 - 100) = -800, and a positive offset clamps to 0.
  EXPECT_EQ(Tree->OffsetY(), -800) << "the last row ends at the bottom edge";
  Tree->SetOffsetY(5);
  EXPECT_EQ(Tree->OffsetY(), 0);
  PVirtualNode n10 = Tree->GetNodeAtVisibleIndex(10);  // top 180
  // n10 spans 180 to 198; with a 100-pixel page, bringing its bottom to the edge gives -98, and
  // ScrollIntoView returns true because it moved.
  EXPECT_TRUE(Tree->ScrollIntoView(n10, false));
  EXPECT_EQ(Tree->OffsetY(), -(198 - 100)) << "scrolled just enough: the row's bottom at the edge";
  // Already fully shown, so nothing moves and it returns false.
  EXPECT_FALSE(Tree->ScrollIntoView(n10, false));
  Tree->ScrollIntoView(Tree->GetFirst(), false);
  EXPECT_EQ(Tree->OffsetY(), 0);
  // Centring puts the row's top at (100 - 18) / 2 = 41, an offset of -(180 - 41) = -139.
  Tree->ScrollIntoView(n10, true);
  EXPECT_EQ(Tree->OffsetY(), -(180 - (100 - 18) / 2));
  // Focus scrolls into view.
  Tree->SetFocusedNode(Tree->GetLastVisible());
  EXPECT_EQ(Tree->OffsetY(), -800);
  std::vector<int> deltas;
  Tree->OnScroll = [&](TBaseVirtualTree*, int, int dy) { deltas.push_back(dy); };
  // OnScroll gets the change in offset: from -800 to -790 is +10.
  Tree->SetOffsetY(-790);
  EXPECT_EQ(deltas, std::vector<int>{10});
}

}  // namespace
