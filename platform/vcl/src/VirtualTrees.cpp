// The virtual tree: node model with subtree totals and per-parent Fenwick indexes, traversal,
// selection, focus, check boxes, expansion, scrolling and the window scroll bars.
// Painting, input and the header live in VirtualTreesPaint.cpp.
#include "vcl/VirtualTrees.h"

#include <algorithm>
#include <optional>
#include <climits>
#include <cstring>

#include "vcl/TypInfo.h"

// ---------------------------------------------------------------------------------------------
// Nodes
// ---------------------------------------------------------------------------------------------
PVirtualNode TVirtualNode::NextSibling() const {
  // Returns the next child of the same parent, or null for the root and for the last child. It
  // relies on Index matching the node's position in Parent->Children, which Renumber keeps true
  // after every insert and delete.
  if (!Parent || Index + 1 >= Parent->Children.size()) return nullptr;
  return Parent->Children[Index + 1];
}

// Mirrors NextSibling: null for the root and for the first child; otherwise the child just before
// it, found through Index.
PVirtualNode TVirtualNode::PrevSibling() const {
  if (!Parent || Index == 0) return nullptr;
  return Parent->Children[Index - 1];
}

namespace {
// Name tables that the class information below hands to its Set and Enum properties for the four
// option sets and the border style.
const TEnumInfo TVTPaintOptionInfo{
    "TVTPaintOption",
    {"toHideFocusRect", "toHideSelection", "toHotTrack", "toShowButtons", "toShowDropmark", "toShowHorzGridLines",
     "toShowRoot", "toShowTreeLines", "toShowVertGridLines", "toThemeAware", "toUseBlendedImages",
     "toAlwaysHideSelection", "toUseBlendedSelection"}};
const TEnumInfo TVTSelectionOptionInfo{
    "TVTSelectionOption",
    {"toDisableDrawSelection", "toExtendedFocus", "toFullRowSelect", "toLevelSelectConstraint",
     "toMiddleClickSelect", "toMultiSelect", "toRightClickSelect", "toSiblingSelectConstraint",
     "toCenterScrollIntoView", "toSimpleDrawSelection", "toAlwaysSelectNode"}};
const TEnumInfo TVTMiscOptionInfo{
    "TVTMiscOption",
    {"toAcceptOLEDrop", "toCheckSupport", "toEditable", "toFullRepaintOnResize", "toGridExtensions",
     "toInitOnSave", "toReportMode", "toToggleOnDblClick", "toWheelPanning", "toReadOnly", "toVariableNodeHeight",
     "toFullRowDrag"}};
const TEnumInfo TVTAutoOptionInfo{
    "TVTAutoOption",
    {"toAutoDropExpand", "toAutoExpand", "toAutoScroll", "toAutoScrollOnExpand", "toAutoSort",
     "toAutoSpanColumns", "toAutoTristateTracking", "toAutoHideButtons", "toAutoDeleteMovedNodes",
     "toDisableAutoscrollOnFocus", "toAutoChangeScale", "toAutoFreeOnCollapse", "toDisableAutoscrollOnEdit",
     "toAutoBidiColumnOrdering"}};
const TEnumInfo TBorderStyleInfo{"TBorderStyle",
                                 {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"}};

// Pressed and normal variants count alike, so a check box being clicked still reads as checked.
bool IsChecked(TCheckState S) { return S == csCheckedNormal || S == csCheckedPressed; }
bool IsMixed(TCheckState S) { return S == csMixedNormal || S == csMixedPressed; }
// Narrows 64-bit layout sums to int for window and scroll-bar coordinates, e.g. 3000000000 becomes
// INT_MAX rather than wrapping to a negative value.
int ClampToInt(std::int64_t V) { return int(std::clamp<std::int64_t>(V, INT_MIN, INT_MAX)); }
}  // namespace

// ---------------------------------------------------------------------------------------------
// Options and colours
// ---------------------------------------------------------------------------------------------
TClass TCustomVirtualTreeOptions::StaticClass() {
  // Registers the four option sets as persistent Set properties with their defaults given as
  // masks. SelectionOptions defaults to the empty set (0), so multi-select and full-row select
  // start off.
  static const TClass c =
      TClassBuilder<TCustomVirtualTreeOptions>("TCustomVirtualTreeOptions", TPersistent::StaticClass())
          .Persistent()
          .Set("PaintOptions", &TVTPaintOptionInfo, &TCustomVirtualTreeOptions::PaintOptions,
               &TCustomVirtualTreeOptions::SetPaintOptions, TVTPaintOptions{toShowButtons, toShowDropmark,
                                                                            toShowTreeLines, toShowRoot, toThemeAware,
                                                                            toUseBlendedImages}
                                                                .Mask())
          .Set("SelectionOptions", &TVTSelectionOptionInfo, &TCustomVirtualTreeOptions::SelectionOptions,
               &TCustomVirtualTreeOptions::SetSelectionOptions, 0)
          .Set("MiscOptions", &TVTMiscOptionInfo, &TCustomVirtualTreeOptions::MiscOptions,
               &TCustomVirtualTreeOptions::SetMiscOptions,
               TVTMiscOptions{toAcceptOLEDrop, toFullRepaintOnResize, toInitOnSave, toToggleOnDblClick,
                              toWheelPanning}
                   .Mask())
          .Set("AutoOptions", &TVTAutoOptionInfo, &TCustomVirtualTreeOptions::AutoOptions,
               &TCustomVirtualTreeOptions::SetAutoOptions,
               TVTAutoOptions{toAutoDropExpand, toAutoScrollOnExpand, toAutoTristateTracking,
                              toAutoDeleteMovedNodes, toAutoChangeScale}
                   .Mask())
          .Build();
  return c;
}

// Each setter returns early on an unchanged value, so the owning tree's OptionsChanged runs only
// on a real change.
void TCustomVirtualTreeOptions::SetPaintOptions(TVTPaintOptions V) {
  if (V == FPaintOptions) return;
  FPaintOptions = V;
  Changed();
}
void TCustomVirtualTreeOptions::SetSelectionOptions(TVTSelectionOptions V) {
  if (V == FSelectionOptions) return;
  FSelectionOptions = V;
  Changed();
}
void TCustomVirtualTreeOptions::SetMiscOptions(TVTMiscOptions V) {
  if (V == FMiscOptions) return;
  FMiscOptions = V;
  Changed();
}
void TCustomVirtualTreeOptions::SetAutoOptions(TVTAutoOptions V) {
  if (V == FAutoOptions) return;
  FAutoOptions = V;
  Changed();
}
// Copies all four sets straight into the fields, bypassing the setters, then calls Changed once,
// so the owner reacts to the whole copy in one step. Any other source class falls back to the base
// Assign.
void TCustomVirtualTreeOptions::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TCustomVirtualTreeOptions*>(Source);
  if (!s) return TPersistent::Assign(Source);
  FPaintOptions = s->FPaintOptions;
  FSelectionOptions = s->FSelectionOptions;
  FMiscOptions = s->FMiscOptions;
  FAutoOptions = s->FAutoOptions;
  Changed();
}
TPersistent* TCustomVirtualTreeOptions::GetOwner() const { return FOwner; }
// Options without an owner are a plain value holder; with one, every change goes to the tree's
// OptionsChanged, which may trim the selection.
void TCustomVirtualTreeOptions::Changed() {
  if (FOwner) FOwner->OptionsChanged();
}

// Only these nine colours are registered as properties. Assign below also copies BorderColor,
// DropMarkColor, HeaderHotColor and HotColor.
TClass TVTColors::StaticClass() {
  static const TClass c = TClassBuilder<TVTColors>("TVTColors", TPersistent::StaticClass())
                              .Persistent()
                              .Color("FocusedSelectionColor", &TVTColors::FocusedSelectionColor,
                                     &TVTColors::SetFocusedSelectionColor, clHighlight)
                              .Color("FocusedSelectionBorderColor", &TVTColors::FocusedSelectionBorderColor,
                                     &TVTColors::SetFocusedSelectionBorderColor, clHighlight)
                              .Color("GridLineColor", &TVTColors::GridLineColor, &TVTColors::SetGridLineColor,
                                     clBtnFace)
                              .Color("SelectionRectangleBlendColor", &TVTColors::SelectionRectangleBlendColor,
                                     &TVTColors::SetSelectionRectangleBlendColor, clHighlight)
                              .Color("SelectionRectangleBorderColor", &TVTColors::SelectionRectangleBorderColor,
                                     &TVTColors::SetSelectionRectangleBorderColor, clHighlight)
                              .Color("SelectionTextColor", &TVTColors::SelectionTextColor,
                                     &TVTColors::SetSelectionTextColor, clHighlightText)
                              .Color("TreeLineColor", &TVTColors::TreeLineColor, &TVTColors::SetTreeLineColor,
                                     clBtnShadow)
                              .Color("UnfocusedSelectionColor", &TVTColors::UnfocusedSelectionColor,
                                     &TVTColors::SetUnfocusedSelectionColor, clBtnFace)
                              .Color("UnfocusedSelectionBorderColor", &TVTColors::UnfocusedSelectionBorderColor,
                                     &TVTColors::SetUnfocusedSelectionBorderColor, clBtnFace)
                              .Build();
  return c;
}

void TVTColors::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TVTColors*>(Source);
  if (!s) return TPersistent::Assign(Source);
  FBorderColor = s->FBorderColor;
  FDropMarkColor = s->FDropMarkColor;
  FFocusedSelectionColor = s->FFocusedSelectionColor;
  FFocusedSelectionBorderColor = s->FFocusedSelectionBorderColor;
  FGridLineColor = s->FGridLineColor;
  FHeaderHotColor = s->FHeaderHotColor;
  FHotColor = s->FHotColor;
  FSelectionRectangleBlendColor = s->FSelectionRectangleBlendColor;
  FSelectionRectangleBorderColor = s->FSelectionRectangleBorderColor;
  FSelectionTextColor = s->FSelectionTextColor;
  FTreeLineColor = s->FTreeLineColor;
  FUnfocusedSelectionColor = s->FUnfocusedSelectionColor;
  FUnfocusedSelectionBorderColor = s->FUnfocusedSelectionBorderColor;
  Changed();
}
TPersistent* TVTColors::GetOwner() const { return FOwner; }
// Colours affect only painting, so a change repaints the owner without any relayout.
void TVTColors::Changed() {
  if (FOwner) FOwner->Invalidate();
}

// ---------------------------------------------------------------------------------------------
// TBaseVirtualTree: construction
// ---------------------------------------------------------------------------------------------
TClass TBaseVirtualTree::StaticClass() {
  // Registers the tree's streamed properties. Header, TreeOptions and Colors are registered as
  // objects owned by the tree, so their own class information handles their contents.
  static const TClass c =
      TClassBuilder<TBaseVirtualTree>("TBaseVirtualTree", TCustomControl::StaticClass())
          .Int("DefaultNodeHeight", &TBaseVirtualTree::DefaultNodeHeight, &TBaseVirtualTree::SetDefaultNodeHeight, 18)
          .Int("Indent", &TBaseVirtualTree::Indent, &TBaseVirtualTree::SetIndent, 18)
          .Int("Margin", &TBaseVirtualTree::Margin, &TBaseVirtualTree::SetMargin, 4)
          .Int("TextMargin", &TBaseVirtualTree::TextMargin, &TBaseVirtualTree::SetTextMargin, 4)
          .Int("NodeDataSize", &TBaseVirtualTree::NodeDataSize, &TBaseVirtualTree::SetNodeDataSize, 0)
          .Int("RootNodeCount", &TBaseVirtualTree::RootNodeCount, &TBaseVirtualTree::SetRootNodeCount, 0)
          .Enum("BorderStyle", &TBorderStyleInfo, &TBaseVirtualTree::BorderStyle, &TBaseVirtualTree::SetBorderStyle,
                bsSingle)
          .Object("Header", &TVTHeader::StaticClass, &TBaseVirtualTree::Header)
          .Object("TreeOptions", &TCustomVirtualTreeOptions::StaticClass, &TBaseVirtualTree::TreeOptions)
          .Object("Colors", &TVTColors::StaticClass, &TBaseVirtualTree::Colors)
          .Build();
  return c;
}

// The root is a hidden sentinel: it never shows as a row, and its ChildrenHeight and ChildrenCount
// are the height and row count of the whole tree.
TBaseVirtualTree::TBaseVirtualTree(TComponent* AOwner)
    : TCustomControl(AOwner),
      FRoot(new TVirtualNode),
      FHeader(new TVTHeader(this)),
      FOptions(new TCustomVirtualTreeOptions(this)),
      FColors(new TVTColors(this)) {
  FControlStyle = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  // The root is marked initialised, expanded, visible and parent so that InitNode, SetOwnTotals
  // and the traversal code treat it as an always-open container without special cases.
  FRoot->States = {vsInitialized, vsExpanded, vsVisible, vsHasChildren};
  FWidth = 200;
  FHeight = 100;
  SetColor(clWindow);
  SetTabStop(true);
}

// Nodes are freed first, while the colours, options and header still exist, because FreeNodeTree
// calls DoFreeNode and so OnFreeNode for each initialised node.
TBaseVirtualTree::~TBaseVirtualTree() {
  FreeNodeTree(FRoot);
  delete FColors;
  delete FOptions;
  delete FHeader;
}

// The client edge is added only for bsSingle; any other border style gets the plain window frame.
void TBaseVirtualTree::CreateParams(TCreateParams& P) {
  TCustomControl::CreateParams(P);
  P.Style |= WS_TABSTOP | WS_CLIPCHILDREN;
  if (FBorderStyle == bsSingle) P.ExStyle |= WS_EX_CLIENTEDGE;
}

// Scroll bars can only be set once a handle exists; UpdateScrollBars returns early without one, so
// they are brought in line here right after creation.
void TBaseVirtualTree::CreateWnd() {
  TCustomControl::CreateWnd();
  UpdateScrollBars(false);
}

// The border maps to a window style set in CreateParams, so an existing window has to be recreated
// for the change to show.
void TBaseVirtualTree::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  if (HandleAllocated()) RecreateWnd();
}

// ---------------------------------------------------------------------------------------------
// Node creation and removal
// ---------------------------------------------------------------------------------------------
PVirtualNode TBaseVirtualTree::MakeNode(PVirtualNode Parent, unsigned Index) {
  // Builds a detached node that is visible but not initialised, with its own totals equal to one
  // row. The caller must insert it into Parent->Children and add its totals to the parent's sums.
  // FTotalNodes counts it from here on.
  auto* n = new TVirtualNode;
  n->Parent = Parent;
  n->Index = Index;
  n->NodeHeight = FDefaultNodeHeight;
  n->States = {vsVisible};
  n->TotalHeight = n->NodeHeight;
  n->TotalCount = 1;
  // Node data is a zero-filled block of FNodeDataSize bytes; with size 0 no block is made and
  // GetNodeData returns null.
  if (FNodeDataSize) {
    n->Data.reset(new std::uint8_t[FNodeDataSize]);
    std::memset(n->Data.get(), 0, FNodeDataSize);
  }
  ++FTotalNodes;
  return n;
}

// Recursion depth equals tree depth, not sibling count. The function does not touch the parent's
// Children, so callers detach the node first. It fires no focus or change events; callers compare
// state before and after to do that.
void TBaseVirtualTree::FreeNodeTree(PVirtualNode Node) {
  // Children first, last to first, without recursion depth limits for flat lists.
  for (auto it = Node->Children.rbegin(); it != Node->Children.rend(); ++it) FreeNodeTree(*it);
  Node->Children.clear();
  if (Node != FRoot) {
    // Every tree-level pointer to the dying node is cleared here, so selection, focus, range
    // anchor and check press never point at freed memory.
    if (Node->States.Contains(vsSelected)) FSelection.erase(Node);
    if (Node == FFocusedNode) FFocusedNode = nullptr;
    if (Node == FRangeAnchor) FRangeAnchor = nullptr;
    if (Node == FCheckPressNode) FCheckPressNode = nullptr;
    DoFreeNode(Node);
    --FTotalNodes;
    delete Node;
  } else {
    // The root is deleted without DoFreeNode or a count change because MakeNode never created or
    // counted it.
    delete Node;
  }
}

// Only initialised nodes reach OnFreeNode, so a node whose OnInitNode never ran gets no free event
// either.
void TBaseVirtualTree::DoFreeNode(PVirtualNode Node) {
  if (OnFreeNode && Node->States.Contains(vsInitialized)) OnFreeNode(this, Node);
}

// Rewrites Index from From onward and resyncs ChildCount. Inserting at position 2 among 5 children
// rewrites indices 2 to 5 and sets ChildCount to 6.
void TBaseVirtualTree::Renumber(PVirtualNode Parent, unsigned From) {
  for (unsigned i = From; i < Parent->Children.size(); ++i) Parent->Children[i]->Index = i;
  Parent->ChildCount = unsigned(Parent->Children.size());
}

// Negative sizes become 0. The size can change only while the tree holds no nodes, because each
// existing node's block was sized when it was made.
void TBaseVirtualTree::SetNodeDataSize(int Value) {
  Value = std::max(0, Value);
  if (unsigned(Value) == FNodeDataSize || FTotalNodes) return;
  FNodeDataSize = unsigned(Value);
}

// Null for a null node, the root, or any node made while the data size was 0.
void* TBaseVirtualTree::GetNodeData(PVirtualNode Node) const {
  if (!Node || Node == FRoot || !Node->Data) return nullptr;
  return Node->Data.get();
}

unsigned TBaseVirtualTree::ChildCount(PVirtualNode Node) const { return (Node ? Node : FRoot)->ChildCount; }

void TBaseVirtualTree::SetRootNodeCount(unsigned Value) { SetChildCount(FRoot, Value); }

// A null node means the root. Growing appends new uninitialised nodes, so their OnInitNode runs
// later through InitNode. Shrinking deletes from the end.
void TBaseVirtualTree::SetChildCount(PVirtualNode Node, unsigned Value) {
  if (!Node) Node = FRoot;
  unsigned cur = Node->ChildCount;
  if (Value == cur) return;
  if (Value > cur) {
    Node->Children.reserve(Value);
    // The new children's totals are summed once and added to the parent together. For example,
    // growing from 2 to 5 children with an 18-pixel default height gives dh = 54 and dc = 3.
    std::int64_t dh = 0, dc = 0;
    for (unsigned i = cur; i < Value; ++i) {
      PVirtualNode c = MakeNode(Node, i);
      Node->Children.push_back(c);
      dh += c->TotalHeight;
      dc += c->TotalCount;
    }
    Node->ChildCount = Value;
    Node->ChildrenHeight += dh;
    Node->ChildrenCount += dc;
    // Positions shift in bulk here, so the parent's Fenwick index is marked for a lazy rebuild
    // instead of being updated point by point.
    Node->FenDirty = true;
    Node->States.Include(vsHasChildren);
    // Recomputes the node's own totals from the enlarged children sums and passes any change to
    // its ancestors.
    SetOwnTotals(Node);
  } else {
    // Batching makes the repeated DeleteNode calls defer their LayoutChanged until EndUpdate, so
    // layout runs once rather than per child.
    BeginUpdate();
    while (Node->ChildCount > Value) DeleteNode(Node->Children.back());
    EndUpdate();
  }
  StructureChanged(Node);
}

PVirtualNode TBaseVirtualTree::AddChild(PVirtualNode Parent) {
  return InsertNode(Parent ? Parent : FRoot, amAddChildLast);
}

// A null node means the root. Before and after are relative to Node, so they make no sense for the
// root and return null; an unknown mode also returns null. For example, amInsertAfter on a node
// with Index 3 inserts at index 4 of its parent.
PVirtualNode TBaseVirtualTree::InsertNode(PVirtualNode Node, TVTNodeAttachMode Mode) {
  if (!Node) Node = FRoot;
  PVirtualNode parent;
  unsigned index;
  switch (Mode) {
    case amInsertBefore:
    case amInsertAfter:
      if (Node == FRoot) return nullptr;
      parent = Node->Parent;
      index = Node->Index + (Mode == amInsertAfter ? 1 : 0);
      break;
    case amAddChildFirst:
      parent = Node;
      index = 0;
      break;
    case amAddChildLast:
      parent = Node;
      index = Node->ChildCount;
      break;
    default: return nullptr;
  }
  PVirtualNode c = MakeNode(parent, index);
  // Nodes added by code count as initialised: their creator sets them up.
  c->States.Include(vsInitialized);
  // Inserting shifts every later sibling, so Renumber starts at the new index to fix their Index
  // fields.
  parent->Children.insert(parent->Children.begin() + index, c);
  Renumber(parent, index);
  parent->ChildrenHeight += c->TotalHeight;
  parent->ChildrenCount += c->TotalCount;
  // A middle insert moves the slots of all later children, which a Fenwick point update cannot
  // express, so the index is rebuilt lazily.
  parent->FenDirty = true;
  parent->States.Include(vsHasChildren);
  // The parent's own totals change only if it is visible and expanded; only then does SetOwnTotals
  // pass the new row up the ancestors.
  SetOwnTotals(parent);
  StructureChanged(parent);
  return c;
}

// Deleting from the back means Renumber never has to shift remaining siblings. The root keeps
// vsHasChildren, which the constructor gives it, while other nodes lose it so they stop showing as
// expandable.
void TBaseVirtualTree::DeleteChildren(PVirtualNode Node) {
  if (!Node) Node = FRoot;
  BeginUpdate();
  while (!Node->Children.empty()) DeleteNode(Node->Children.back());
  EndUpdate();
  if (Node != FRoot) Node->States.Exclude(vsHasChildren);
  StructureChanged(Node);
}

// vsDeleting makes a second DeleteNode on the same node a no-op, for example one made from an
// event raised during its own removal.
void TBaseVirtualTree::DeleteNode(PVirtualNode Node) {
  if (!Node || Node == FRoot || Node->States.Contains(vsDeleting)) return;
  Node->States.Include(vsDeleting);
  PVirtualNode parent = Node->Parent;
  // Focus and selection are sampled before freeing, because FreeNodeTree clears FFocusedNode and
  // removes freed nodes from FSelection without firing events.
  bool hadFocus = FFocusedNode && (FFocusedNode == Node || HasAsParent(FFocusedNode, Node));
  std::size_t selBefore = FSelection.size();
  std::int64_t dh = Node->TotalHeight, dc = Node->TotalCount;
  unsigned index = Node->Index;
  // The node is detached and its totals are taken out of the parent's sums before the subtree is
  // freed; FreeNodeTree does not touch the parent's list.
  parent->Children.erase(parent->Children.begin() + index);
  Renumber(parent, index);
  parent->ChildrenHeight -= dh;
  parent->ChildrenCount -= dc;
  parent->FenDirty = true;
  FreeNodeTree(Node);
  // The parent's ChildrenHeight and ChildrenCount are already reduced, so SetOwnTotals gets the
  // right delta for ancestors. A collapsed or hidden parent has unchanged totals, and propagation
  // stops there.
  SetOwnTotals(parent);
  // Focus change and selection change are reported once each, after the whole subtree is gone.
  if (hadFocus) DoFocusChange(nullptr, FFocusedColumn);
  if (selBefore != FSelection.size()) DoChange(nullptr);
  StructureChanged(parent);
}

// Frees the root's children directly rather than through DeleteNode, so there is no per-node
// renumbering or propagation, and resets all totals, offsets and the cached width in one pass.
void TBaseVirtualTree::Clear() {
  if (FRoot->Children.empty()) return;
  bool hadFocus = FFocusedNode != nullptr;
  bool hadSel = !FSelection.empty();
  for (auto it = FRoot->Children.rbegin(); it != FRoot->Children.rend(); ++it) FreeNodeTree(*it);
  FRoot->Children.clear();
  FRoot->ChildCount = 0;
  FRoot->ChildrenHeight = FRoot->ChildrenCount = 0;
  FRoot->TotalHeight = FRoot->TotalCount = 0;
  FRoot->FenDirty = true;
  FSelection.clear();
  FFocusedNode = FRangeAnchor = FCheckPressNode = nullptr;
  FOffsetX = FOffsetY = 0;
  FMaxNodeWidth = 0;
  // Events fire only if there was a focus or selection to lose, and only after the tree is empty.
  if (hadFocus) DoFocusChange(nullptr, FFocusedColumn);
  if (hadSel) DoChange(nullptr);
  StructureChanged(FRoot);
}

// Root children are level 0. For a grandchild G of a top-level node T (G's parent is C), the loop
// counts C and T and stops at the root, giving 2.
unsigned TBaseVirtualTree::GetNodeLevel(PVirtualNode Node) const {
  unsigned level = 0;
  if (!Node || Node == FRoot) return 0;
  for (PVirtualNode p = Node->Parent; p && p != FRoot; p = p->Parent) ++level;
  return level;
}

// Tests strict ancestry: a node is not its own parent. The loop runs up to and including the root,
// so the root counts as an ancestor of every attached node.
bool TBaseVirtualTree::HasAsParent(PVirtualNode Node, PVirtualNode Parent) const {
  if (!Node || !Parent || Node == Parent) return false;
  for (PVirtualNode p = Node->Parent; p; p = p->Parent)
    if (p == Parent) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// Layout totals
// ---------------------------------------------------------------------------------------------
void TBaseVirtualTree::RebuildFenwick(PVirtualNode P) const {
  std::size_t k = P->Children.size();
  P->FenHeight.assign(k + 1, 0);
  P->FenCount.assign(k + 1, 0);
  for (std::size_t i = 0; i < k; ++i) {
    P->FenHeight[i + 1] = P->Children[i]->TotalHeight;
    P->FenCount[i + 1] = P->Children[i]->TotalCount;
  }
  for (std::size_t i = 1; i <= k; ++i) {
    std::size_t j = i + (i & (~i + 1));
    if (j <= k) {
      P->FenHeight[j] += P->FenHeight[i];
      P->FenCount[j] += P->FenCount[i];
    }
  }
  P->FenDirty = false;
}

// Returns the summed TotalHeight of the first Count children. With the slots 18, 36, 18, 72, Count
// 3 adds slot 3 (18) and slot 2 (36) to give 54. A dirty index is rebuilt first, so this const
// read may refresh the cached arrays.
std::int64_t TBaseVirtualTree::PrefixHeight(PVirtualNode P, unsigned Count) const {
  if (P->FenDirty) RebuildFenwick(P);
  std::int64_t s = 0;
  for (std::size_t i = Count; i > 0; i -= i & (~i + 1)) s += P->FenHeight[i];
  return s;
}

// Same walk as PrefixHeight over row counts: the number of shown rows taken by the first Count
// children and their open subtrees.
std::int64_t TBaseVirtualTree::PrefixCount(PVirtualNode P, unsigned Count) const {
  if (P->FenDirty) RebuildFenwick(P);
  std::int64_t s = 0;
  for (std::size_t i = Count; i > 0; i -= i & (~i + 1)) s += P->FenCount[i];
  return s;
}

namespace {
// The child of P holding offset V of P's children area (heights or counts), with V made relative
// to that child; k when V is past the end.
std::size_t FenwickFind(const std::vector<std::int64_t>& Fen, std::size_t K, std::int64_t& V) {
  // Binary descent over the Fenwick array, from the largest power of two not above K. With heights
  // 18 each and V = 40, slot 4 (72) is too big, slot 2 (36) fits, giving pos 2 and V 4; slot 3
  // (18) is too big for 4. The result is the third child, 4 pixels into it.
  std::size_t pos = 0;
  std::size_t step = 1;
  while (step * 2 <= K) step *= 2;
  for (; step; step /= 2) {
    // The test uses less-or-equal, so entries of total 0, which are hidden children, are stepped
    // past and never returned for an offset inside the range.
    if (pos + step <= K && Fen[pos + step] <= V) {
      pos += step;
      V -= Fen[pos];
    }
  }
  return pos;
}
}  // namespace

// Recomputes a node's own totals from its current children sums, which must already be up to date.
// The root's totals equal its children, a hidden node's are 0, and otherwise its row plus, when
// expanded, the children's rows. Any difference is pushed up to the ancestors.
void TBaseVirtualTree::SetOwnTotals(PVirtualNode Node) {
  std::int64_t h, c;
  if (Node == FRoot) {
    h = Node->ChildrenHeight;
    c = Node->ChildrenCount;
  } else if (!Node->States.Contains(vsVisible)) {
    h = c = 0;
  } else {
    bool open = Node->States.Contains(vsExpanded);
    h = Node->NodeHeight + (open ? Node->ChildrenHeight : 0);
    c = 1 + (open ? Node->ChildrenCount : 0);
  }
  std::int64_t dh = h - Node->TotalHeight, dc = c - Node->TotalCount;
  Node->TotalHeight = h;
  Node->TotalCount = c;
  if ((dh || dc) && Node->Parent) PropagateDelta(Node, dh, dc);
}

// Walks up from Child, adding the delta to each ancestor's children sums. A clean Fenwick index is
// point-updated at the child's 1-based slot; a dirty one is skipped, since its rebuild reads the
// already-updated TotalHeight and TotalCount.
void TBaseVirtualTree::PropagateDelta(PVirtualNode Child, std::int64_t DH, std::int64_t DC) {
  while (PVirtualNode p = Child->Parent) {
    p->ChildrenHeight += DH;
    p->ChildrenCount += DC;
    if (!p->FenDirty) {
      std::size_t k = p->Children.size();
      for (std::size_t i = Child->Index + 1; i <= k; i += i & (~i + 1)) {
        p->FenHeight[i] += DH;
        p->FenCount[i] += DC;
      }
    }
    std::int64_t oldH = p->TotalHeight, oldC = p->TotalCount;
    // At the root the totals simply mirror the children sums, and the walk ends.
    if (p == FRoot) {
      p->TotalHeight = p->ChildrenHeight;
      p->TotalCount = p->ChildrenCount;
      return;
    }
    // A hidden or collapsed ancestor does not include its children in its own totals, so the
    // change stops there and nothing above it moves.
    if (!p->States.Contains(vsVisible) || !p->States.Contains(vsExpanded)) return;
    p->TotalHeight += DH;
    p->TotalCount += DC;
    DH = p->TotalHeight - oldH;
    DC = p->TotalCount - oldC;
    Child = p;
  }
}

// Parent is not used: every structural change goes to a full LayoutChanged.
void TBaseVirtualTree::StructureChanged(PVirtualNode Parent) {
  (void)Parent;
  LayoutChanged();
}

// Offsets are 0 or negative, and the lower limit is the view size minus the content size. With a
// node area of 100 pixels and RangeY 360, minY is -260, so -300 becomes -260. Content smaller than
// the view forces the offset to 0.
void TBaseVirtualTree::ClampOffsets() {
  TRect a = NodeArea();
  int minY = std::min(0, a.Height() - RangeY());
  int minX = std::min(0, a.Width() - RangeX());
  FOffsetY = std::clamp(FOffsetY, minY, 0);
  FOffsetX = std::clamp(FOffsetX, minX, 0);
}

// Inside BeginUpdate/EndUpdate the work is only recorded in FPendingLayout. Otherwise it reclamps,
// refreshes the bars and repaints, and reports OnScroll if clamping moved the view.
void TBaseVirtualTree::LayoutChanged() {
  if (InUpdate()) {
    FPendingLayout = true;
    return;
  }
  FPendingLayout = false;
  int ox = FOffsetX, oy = FOffsetY;
  ClampOffsets();
  UpdateScrollBars(true);
  Invalidate();
  if (ox != FOffsetX || oy != FOffsetY) DoScroll(FOffsetX - ox, FOffsetY - oy);
}

void TBaseVirtualTree::BeginUpdate() { ++FUpdateCount; }

// An unmatched EndUpdate is ignored. Only the outermost call acts: a recorded layout change runs
// in full; otherwise only the scroll bars are refreshed.
void TBaseVirtualTree::EndUpdate() {
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) {
    if (FPendingLayout) LayoutChanged();
    else UpdateScrollBars(true);
  }
}

// The whole tree's height, clamped to int because offsets and scroll ranges are ints.
int TBaseVirtualTree::RangeY() const { return ClampToInt(FRoot->ChildrenHeight); }

// With columns, the width is the columns' total width; otherwise it is FMaxNodeWidth, which Clear
// resets to 0.
int TBaseVirtualTree::RangeX() const {
  if (FHeader->UseColumns()) return FHeader->Columns()->TotalWidth();
  return FMaxNodeWidth;
}

// The client area below the header. A header taller than the client leaves an empty area with Top
// equal to Bottom.
TRect TBaseVirtualTree::NodeArea() {
  TRect r = ClientRect();
  r.Top = std::min(r.Bottom, r.Top + FHeader->VisibleHeight());
  return r;
}

// ---------------------------------------------------------------------------------------------
// Node state
// ---------------------------------------------------------------------------------------------
void TBaseVirtualTree::InitNode(PVirtualNode Node) const {
  if (!Node || Node == FRoot || Node->States.Contains(vsInitialized)) return;
  auto* self = const_cast<TBaseVirtualTree*>(this);
  // The flag is set before any callback, so re-entrant calls for this node from OnInitNode or from
  // SetExpanded below return at the first check.
  Node->States.Include(vsInitialized);
  TVirtualNodeInitStates st;
  // Ancestors are set up first, top down through the recursion, so a parent's data is ready when
  // OnInitNode runs for its child.
  if (Node->Parent != FRoot) self->InitNode(Node->Parent);
  self->DoInitNode(Node->Parent, Node, st);
  if (st.Contains(ivsHasChildren)) Node->States.Include(vsHasChildren);
  if (st.Contains(ivsDisabled)) Node->States.Include(vsDisabled);
  // The requested states are applied after the event. Selection goes through InternalSelect, which
  // raises no OnChange; expansion goes through SetExpanded with its full event sequence.
  if (st.Contains(ivsSelected)) self->InternalSelect(Node, true);
  if (st.Contains(ivsExpanded)) self->SetExpanded(Node, true);
}

void TBaseVirtualTree::DoInitNode(PVirtualNode Parent, PVirtualNode Node, TVirtualNodeInitStates& S) {
  // The sentinel root is passed to handlers as null, so top-level nodes report no parent.
  if (OnInitNode) OnInitNode(this, Parent == FRoot ? nullptr : Parent, Node, S);
}

// Count arrives as 0 from SetExpanded; a handler that leaves it at 0 turns the node into a leaf.
void TBaseVirtualTree::DoInitChildren(PVirtualNode Node, unsigned& Count) {
  if (OnInitChildren) OnInitChildren(this, Node, Count);
}

bool TBaseVirtualTree::Expanded(PVirtualNode Node) const {
  return Node && Node != FRoot && Node->States.Contains(vsExpanded);
}

// Also true for a node that is only flagged vsHasChildren: its children are made on first
// expansion.
bool TBaseVirtualTree::HasChildren(PVirtualNode Node) const {
  return Node && (Node->ChildCount > 0 || Node->States.Contains(vsHasChildren));
}

// Clearing the flag deletes any existing children first, so the node cannot be left with rows but
// no expand button.
void TBaseVirtualTree::SetHasChildren(PVirtualNode Node, bool Value) {
  if (!Node || Node == FRoot) return;
  if (Value) Node->States.Include(vsHasChildren);
  else {
    DeleteChildren(Node);
    Node->States.Exclude(vsHasChildren);
  }
  InvalidateNode(Node);
}

// The order matters. Initialisation may already expand the node, a leaf cannot expand, OnExpanding
// or OnCollapsing may veto, and lazy children are created before the expanded flag is set.
void TBaseVirtualTree::SetExpanded(PVirtualNode Node, bool Value) {
  if (!Node || Node == FRoot || Node->States.Contains(vsExpanded) == Value) return;
  InitNode(Node);
  if (Node->States.Contains(vsExpanded) == Value) return;  // initialisation may have expanded it
  if (Value && !HasChildren(Node)) return;                 // a leaf has nothing to show
  bool allowed = true;
  if (Value) {
    if (OnExpanding) OnExpanding(this, Node, allowed);
    if (!allowed) return;
    // Lazy children: OnInitChildren supplies the count, and SetChildCount creates that many
    // uninitialised nodes. A count of 0 clears vsHasChildren so the button disappears.
    if (Node->ChildCount == 0 && Node->States.Contains(vsHasChildren)) {
      unsigned n = 0;
      DoInitChildren(Node, n);
      if (n) SetChildCount(Node, n);
      else Node->States.Exclude(vsHasChildren);
    }
    Node->States.Include(vsExpanded);
  } else {
    if (OnCollapsing) OnCollapsing(this, Node, allowed);
    if (!allowed) return;
    Node->States.Exclude(vsExpanded);
  }
  // Adds or removes the children's rows from this node's totals and its ancestors' totals.
  SetOwnTotals(Node);
  // Collapsing hides descendants, so focus on one of them moves up to the collapsed node.
  if (!Value && FFocusedNode && HasAsParent(FFocusedNode, Node)) SetFocusedNode(Node);
  LayoutChanged();
  if (Value) DoExpanded(Node);
  else DoCollapsed(Node);
}

void TBaseVirtualTree::DoExpanded(PVirtualNode Node) {
  if (OnExpanded) OnExpanded(this, Node);
}
void TBaseVirtualTree::DoCollapsed(PVirtualNode Node) {
  if (OnCollapsed) OnCollapsed(this, Node);
}

void TBaseVirtualTree::ToggleNode(PVirtualNode Node) {
  if (!Node || Node == FRoot) return;
  SetExpanded(Node, !Node->States.Contains(vsExpanded));
}

// Batched so the many SetExpanded calls cause one layout. Children are pushed after their parent
// expands, so lazily created ones are visited too. A veto from OnExpanding stops only that node;
// children it already has are still visited.
void TBaseVirtualTree::FullExpand(PVirtualNode Node) {
  BeginUpdate();
  // Iterative: expanding a node may create its children, which are then visited in turn.
  std::vector<PVirtualNode> stack;
  if (Node) stack.push_back(Node);
  else
    for (PVirtualNode c : FRoot->Children) stack.push_back(c);
  while (!stack.empty()) {
    PVirtualNode n = stack.back();
    stack.pop_back();
    InitNode(n);
    // Only nodes that have or may have children are expanded, so leaves skip the event sequence.
    if (HasChildren(n)) SetExpanded(n, true);
    for (PVirtualNode c : n->Children) stack.push_back(c);
  }
  EndUpdate();
}

// Collapses the node and every created descendant, not only the top, so a later single expansion
// shows its children collapsed.
void TBaseVirtualTree::FullCollapse(PVirtualNode Node) {
  BeginUpdate();
  std::vector<PVirtualNode> stack;
  if (Node) stack.push_back(Node);
  else
    for (PVirtualNode c : FRoot->Children) stack.push_back(c);
  while (!stack.empty()) {
    PVirtualNode n = stack.back();
    stack.pop_back();
    SetExpanded(n, false);
    for (PVirtualNode c : n->Children) stack.push_back(c);
  }
  EndUpdate();
}

bool TBaseVirtualTree::IsVisible(PVirtualNode Node) const { return Node && Node->States.Contains(vsVisible); }

// A hidden node's totals drop to 0, which removes it and its whole subtree from row indexes and
// heights without detaching anything.
void TBaseVirtualTree::SetIsVisible(PVirtualNode Node, bool Value) {
  if (!Node || Node == FRoot || Node->States.Contains(vsVisible) == Value) return;
  if (Value) Node->States.Include(vsVisible);
  else Node->States.Exclude(vsVisible);
  SetOwnTotals(Node);
  LayoutChanged();
}

// True only when the node is visible and every ancestor below the root is visible and expanded,
// that is, when the node occupies a row. VisibleIndex and GetNodeTop depend on this.
bool TBaseVirtualTree::FullyVisible(PVirtualNode Node) const {
  if (!Node || Node == FRoot || !Node->States.Contains(vsVisible)) return false;
  for (PVirtualNode p = Node->Parent; p && p != FRoot; p = p->Parent)
    if (!p->States.Contains(vsVisible) || !p->States.Contains(vsExpanded)) return false;
  return true;
}

// Heights are kept at 1 pixel or more so every shown row covers some height; FenwickFind steps
// past zero-sized entries, and GetNodeAt could never land on one.
void TBaseVirtualTree::SetNodeHeight(PVirtualNode Node, int Value) {
  if (!Node || Node == FRoot) return;
  Value = std::max(1, Value);
  if (Node->NodeHeight == Value) return;
  Node->NodeHeight = Value;
  SetOwnTotals(Node);
  LayoutChanged();
}

// Only nodes made afterwards read this value in MakeNode; existing rows keep their heights, so no
// relayout is needed.
void TBaseVirtualTree::SetDefaultNodeHeight(int Value) {
  FDefaultNodeHeight = std::max(1, Value);
}

// Indent, Margin and TextMargin only change how rows are drawn, so a repaint is enough and the
// totals stay as they are.
void TBaseVirtualTree::SetIndent(int Value) {
  if (Value == FIndent) return;
  FIndent = std::max(0, Value);
  Invalidate();
}
void TBaseVirtualTree::SetMargin(int Value) {
  if (Value == FMargin) return;
  FMargin = std::max(0, Value);
  Invalidate();
}
void TBaseVirtualTree::SetTextMargin(int Value) {
  if (Value == FTextMargin) return;
  FTextMargin = std::max(0, Value);
  Invalidate();
}

// When multi-select is turned off with several nodes selected, only the focused node survives, and
// only if it was selected. ClearSelection and SetSelected each fire OnChange.
void TBaseVirtualTree::OptionsChanged() {
  if (!IsMultiSelect() && FSelection.size() > 1) {
    PVirtualNode keep = FFocusedNode && FFocusedNode->States.Contains(vsSelected) ? FFocusedNode : nullptr;
    ClearSelection();
    if (keep) SetSelected(keep, true);
  }
  Invalidate();
}

// Header height and column widths change the node area and horizontal range, so this gets a full
// layout.
void TBaseVirtualTree::HeaderChanged() { LayoutChanged(); }

// ---------------------------------------------------------------------------------------------
// Selection and focus
// ---------------------------------------------------------------------------------------------
bool TBaseVirtualTree::IsMultiSelect() const { return FOptions->SelectionOptions().Contains(toMultiSelect); }

bool TBaseVirtualTree::Selected(PVirtualNode Node) const { return Node && Node->States.Contains(vsSelected); }

// Keeps the vsSelected flag and the FSelection set in step and repaints the row. It fires no
// OnChange, so batch callers report one change at the end.
void TBaseVirtualTree::InternalSelect(PVirtualNode Node, bool Value) {
  if (!Node || Node == FRoot || Node->States.Contains(vsSelected) == Value) return;
  if (Value) {
    Node->States.Include(vsSelected);
    FSelection.insert(Node);
  } else {
    Node->States.Exclude(vsSelected);
    FSelection.erase(Node);
  }
  InvalidateNode(Node);
}

// In single-select mode, selecting a node first deselects all others. The set is copied because
// InternalSelect erases from it during the loop.
void TBaseVirtualTree::SetSelected(PVirtualNode Node, bool Value) {
  if (!Node || Node == FRoot || Node->States.Contains(vsSelected) == Value) return;
  if (Value && !IsMultiSelect()) {
    std::vector<PVirtualNode> old(FSelection.begin(), FSelection.end());
    for (PVirtualNode n : old) InternalSelect(n, false);
  }
  InternalSelect(Node, Value);
  DoChange(Node);
}

// Results come in tree order, not in the set's order, by scanning every created node.
std::vector<PVirtualNode> TBaseVirtualTree::GetSelectedNodes() const {
  std::vector<PVirtualNode> r;
  for (PVirtualNode n = GetFirstSelected(); n; n = GetNextSelected(n)) r.push_back(n);
  return r;
}

void TBaseVirtualTree::ClearSelection() {
  if (FSelection.empty()) return;
  std::vector<PVirtualNode> old(FSelection.begin(), FSelection.end());
  for (PVirtualNode n : old) InternalSelect(n, false);
  DoChange(nullptr);
}

// VisibleOnly selects shown rows only; otherwise every created node is selected, including hidden
// and collapsed ones. Single-select trees ignore the call.
void TBaseVirtualTree::SelectAll(bool VisibleOnly) {
  if (!IsMultiSelect()) return;
  if (VisibleOnly)
    for (PVirtualNode n = GetFirstVisible(); n; n = GetNextVisible(n)) InternalSelect(n, true);
  else
    for (PVirtualNode n = GetFirst(); n; n = GetNext(n)) InternalSelect(n, true);
  DoChange(nullptr);
}

// Works on visible row indexes, so both ends must be fully visible or nothing changes. A null From
// selects just To. The ends may come in either order: an anchor at row 7 and To at row 3 swap to
// select rows 3 to 7.
void TBaseVirtualTree::SelectRange(PVirtualNode From, PVirtualNode To, bool AddToSelection) {
  if (!From) From = To;
  std::int64_t a = VisibleIndex(From), b = VisibleIndex(To);
  if (a < 0 || b < 0) return;
  if (a > b) std::swap(a, b);
  if (!AddToSelection) {
    std::vector<PVirtualNode> old(FSelection.begin(), FSelection.end());
    // Without AddToSelection, selected nodes outside the range are dropped. Nodes not fully
    // visible have index -1, which is below a, so they are dropped too.
    for (PVirtualNode n : old) {
      std::int64_t i = VisibleIndex(n);
      if (i < a || i > b) InternalSelect(n, false);
    }
  }
  PVirtualNode n = GetNodeAtVisibleIndex(a);
  for (std::int64_t i = a; n && i <= b; ++i, n = GetNextVisible(n)) InternalSelect(n, true);
  DoChange(nullptr);
}

void TBaseVirtualTree::DoChange(PVirtualNode Node) {
  if (OnChange) OnChange(this, Node);
}

// Passing the root means no focus. The old row is repainted before the new one is set up, scrolled
// into view unless toDisableAutoscrollOnFocus is set, and repainted.
void TBaseVirtualTree::SetFocusedNode(PVirtualNode Value) {
  if (Value == FRoot) Value = nullptr;
  if (Value == FFocusedNode) return;
  PVirtualNode old = FFocusedNode;
  FFocusedNode = Value;
  InvalidateNode(old);
  if (Value) {
    InitNode(Value);
    if (!FOptions->AutoOptions().Contains(toDisableAutoscrollOnFocus))
      ScrollIntoView(Value, FOptions->SelectionOptions().Contains(toCenterScrollIntoView));
    InvalidateNode(Value);
  }
  DoFocusChange(Value, FFocusedColumn);
}

// Repaints the focused row so the focus mark moves to the new column, then reports the node and
// column together.
void TBaseVirtualTree::SetFocusedColumn(TColumnIndex Value) {
  if (Value == FFocusedColumn) return;
  FFocusedColumn = Value;
  InvalidateNode(FFocusedNode);
  DoFocusChange(FFocusedNode, Value);
}

void TBaseVirtualTree::DoFocusChange(PVirtualNode Node, TColumnIndex Column) {
  if (OnFocusChanged) OnFocusChanged(this, Node, Column);
}

// Shift with multi-select extends from the range anchor, which is taken from the current focus or
// from Node if unset; adding Ctrl keeps the selection outside the range. Ctrl alone moves only the
// focus. A plain move resets the anchor and selects just Node, firing OnChange only if the
// selection really differs.
void TBaseVirtualTree::MoveFocus(PVirtualNode Node, TShiftState Shift) {
  if (!Node) return;
  bool multi = IsMultiSelect();
  if (multi && Shift.Contains(ssShift)) {
    if (!FRangeAnchor) FRangeAnchor = FFocusedNode ? FFocusedNode : Node;
    SelectRange(FRangeAnchor, Node, Shift.Contains(ssCtrl));
  } else if (multi && Shift.Contains(ssCtrl)) {
    // Ctrl moves the focus only.
  } else {
    FRangeAnchor = Node;
    if (FSelection.size() != 1 || !Node->States.Contains(vsSelected)) {
      std::vector<PVirtualNode> old(FSelection.begin(), FSelection.end());
      for (PVirtualNode n : old)
        if (n != Node) InternalSelect(n, false);
      InternalSelect(Node, true);
      DoChange(Node);
    }
  }
  SetFocusedNode(Node);
}

// ---------------------------------------------------------------------------------------------
// Check boxes
// ---------------------------------------------------------------------------------------------
void TBaseVirtualTree::SetCheckType(PVirtualNode Node, TCheckType Value) {
  // The check type only changes what is drawn, so a repaint is enough and no check events fire.
  if (!Node || Node == FRoot || Node->CheckType == Value) return;
  Node->CheckType = Value;
  InvalidateNode(Node);
}

// OnChecking may veto the change or replace the requested state in s. The final state then
// propagates per ChangeCheckState, and OnChecked follows.
void TBaseVirtualTree::SetCheckState(PVirtualNode Node, TCheckState Value) {
  if (!Node || Node == FRoot) return;
  InitNode(Node);  // its check type comes from its setup
  if (Node->CheckState == Value) return;
  bool allowed = true;
  TCheckState s = Value;
  if (OnChecking) OnChecking(this, Node, s, allowed);
  if (!allowed) return;
  ChangeCheckState(Node, s, true);
  DoChecked(Node);
}

// With Propagate false only this node changes. Radio buttons and tri-state tracking call it that
// way for siblings so that each change spreads just once.
void TBaseVirtualTree::ChangeCheckState(PVirtualNode Node, TCheckState Value, bool Propagate) {
  Node->CheckState = Value;
  InvalidateNode(Node);
  if (!Propagate) return;
  // Checking a radio button clears every other radio button among its siblings; other check types
  // on those siblings are left alone.
  if (Node->CheckType == ctRadioButton && IsChecked(Value)) {
    for (PVirtualNode s : Node->Parent->Children)
      if (s != Node && s->CheckType == ctRadioButton && s->CheckState != csUncheckedNormal)
        ChangeCheckState(s, csUncheckedNormal, false);
  }
  if (Node->CheckType == ctTriStateCheckBox && FOptions->AutoOptions().Contains(toAutoTristateTracking) &&
      !IsMixed(Value)) {
    // Down: check-box children take the state (tri-state ones pass it on); up: the parents
    // summarise their children. Children not set up yet are set up first, so that the
    // application's own initial state does not overwrite the propagated one later.
    TCheckState plain = IsChecked(Value) ? csCheckedNormal : csUncheckedNormal;
    std::vector<PVirtualNode> stack(Node->Children.begin(), Node->Children.end());
    while (!stack.empty()) {
      PVirtualNode n = stack.back();
      stack.pop_back();
      InitNode(n);
      // Nodes with other check types are skipped with their subtrees; plain check boxes take the
      // state but their children are not descended into.
      if (n->CheckType != ctTriStateCheckBox && n->CheckType != ctCheckBox) continue;
      if (n->CheckState != plain) {
        n->CheckState = plain;
        InvalidateNode(n);
      }
      if (n->CheckType == ctTriStateCheckBox) stack.insert(stack.end(), n->Children.begin(), n->Children.end());
    }
  }
  // Both check box types report up, so a parent tri-state box can recompute its summary.
  if ((Node->CheckType == ctTriStateCheckBox || Node->CheckType == ctCheckBox) &&
      FOptions->AutoOptions().Contains(toAutoTristateTracking))
    UpdateParentCheckState(Node->Parent);
}

// Walks up while nodes are tri-state boxes. Checkable children that are all checked give checked,
// all unchecked give unchecked, and any mix or any mixed child gives mixed. It stops when there
// are no checkable children or the state is unchanged, since higher ancestors already match.
void TBaseVirtualTree::UpdateParentCheckState(PVirtualNode Node) {
  for (; Node && Node != FRoot && Node->CheckType == ctTriStateCheckBox; Node = Node->Parent) {
    bool anyChecked = false, anyUnchecked = false;
    for (PVirtualNode c : Node->Children) {
      if (c->CheckType != ctTriStateCheckBox && c->CheckType != ctCheckBox) continue;
      if (IsMixed(c->CheckState)) anyChecked = anyUnchecked = true;
      else if (IsChecked(c->CheckState)) anyChecked = true;
      else anyUnchecked = true;
    }
    if (!anyChecked && !anyUnchecked) return;
    TCheckState s = anyChecked && anyUnchecked ? csMixedNormal : anyChecked ? csCheckedNormal : csUncheckedNormal;
    if (s == Node->CheckState) return;
    Node->CheckState = s;
    InvalidateNode(Node);
  }
}

// Disabled nodes, nodes without a box and read-only trees are ignored. A radio button can only be
// turned on. Other boxes flip, and a mixed box becomes checked because IsChecked is false for
// mixed.
void TBaseVirtualTree::ToggleCheck(PVirtualNode Node) {
  if (!Node || Node->CheckType == ctNone || Node->States.Contains(vsDisabled)) return;
  if (FOptions->MiscOptions().Contains(toReadOnly)) return;
  TCheckState next;
  if (Node->CheckType == ctRadioButton) next = csCheckedNormal;
  else next = IsChecked(Node->CheckState) ? csUncheckedNormal : csCheckedNormal;
  if (next == Node->CheckState) return;
  SetCheckState(Node, next);
}

void TBaseVirtualTree::DoChecked(PVirtualNode Node) {
  if (OnChecked) OnChecked(this, Node);
}

// ---------------------------------------------------------------------------------------------
// Traversal
// ---------------------------------------------------------------------------------------------
PVirtualNode TBaseVirtualTree::GetFirst() const { return FRoot->FirstChild(); }

// The last node in preorder: the deepest last descendant of the last top-level node, whatever its
// expansion or visibility.
PVirtualNode TBaseVirtualTree::GetLast() const {
  PVirtualNode n = FRoot->LastChild();
  while (n && !n->Children.empty()) n = n->Children.back();
  return n;
}

// Preorder over all created nodes, ignoring expansion and visibility. Without children, it climbs
// to the nearest ancestor that has a next sibling.
PVirtualNode TBaseVirtualTree::GetNext(PVirtualNode Node) const {
  if (!Node) return nullptr;
  if (!Node->Children.empty()) return Node->Children.front();
  for (PVirtualNode n = Node; n && n != FRoot; n = n->Parent)
    if (PVirtualNode s = n->NextSibling()) return s;
  return nullptr;
}

// Reverse preorder: the deepest last descendant of the previous sibling, or the parent when there
// is none. Top-level nodes have no parent to return.
PVirtualNode TBaseVirtualTree::GetPrevious(PVirtualNode Node) const {
  if (!Node || Node == FRoot) return nullptr;
  PVirtualNode s = Node->PrevSibling();
  if (!s) return Node->Parent == FRoot ? nullptr : Node->Parent;
  while (!s->Children.empty()) s = s->Children.back();
  return s;
}

PVirtualNode TBaseVirtualTree::GetFirstChild(PVirtualNode Node) const { return (Node ? Node : FRoot)->FirstChild(); }
PVirtualNode TBaseVirtualTree::GetNextSibling(PVirtualNode Node) const { return Node ? Node->NextSibling() : nullptr; }
PVirtualNode TBaseVirtualTree::GetPreviousSibling(PVirtualNode Node) const {
  return Node ? Node->PrevSibling() : nullptr;
}

// Finds the sibling owning the first row after Node's subtree, skipping hidden siblings through
// the index. With sibling row counts 1 (Node), 0 (hidden), 3, before is 1, and FenwickFind steps
// past the empty slot and returns the third child.
PVirtualNode TBaseVirtualTree::GetNextVisibleSibling(PVirtualNode Node) const {
  if (!Node || Node == FRoot) return nullptr;
  PVirtualNode p = Node->Parent;
  // Skip hidden siblings through the index: the next shown row of p's children after Node.
  std::int64_t before = PrefixCount(p, Node->Index + 1);
  // Node's subtree ends at or after the last row of p's children area, so no shown sibling
  // follows.
  if (before >= p->ChildrenCount) return nullptr;
  std::int64_t v = before;
  std::size_t i = FenwickFind(p->FenCount, p->Children.size(), v);
  return i < p->Children.size() ? p->Children[i] : nullptr;
}

// The row just before Node's own row belongs to the previous shown sibling's subtree. With counts
// 1, 0, 3 and Node at index 2, before is 1, v is 0, and the search returns the first child.
PVirtualNode TBaseVirtualTree::GetPreviousVisibleSibling(PVirtualNode Node) const {
  if (!Node || Node == FRoot) return nullptr;
  PVirtualNode p = Node->Parent;
  std::int64_t before = PrefixCount(p, Node->Index);
  if (before <= 0) return nullptr;
  std::int64_t v = before - 1;
  std::size_t i = FenwickFind(p->FenCount, p->Children.size(), v);
  return i < p->Children.size() ? p->Children[i] : nullptr;
}

PVirtualNode TBaseVirtualTree::GetFirstVisible() const { return GetNodeAtVisibleIndex(0); }

// The root's ChildrenCount is the number of shown rows, so the last one is at that count minus 1.
PVirtualNode TBaseVirtualTree::GetLastVisible() const {
  return FRoot->ChildrenCount ? GetNodeAtVisibleIndex(FRoot->ChildrenCount - 1) : nullptr;
}

// Expects Node to be shown. An expanded node with at least one shown row below it goes to its
// first shown child; otherwise the walk climbs to the nearest ancestor that has a next shown
// sibling.
PVirtualNode TBaseVirtualTree::GetNextVisible(PVirtualNode Node) const {
  if (!Node || Node == FRoot) return nullptr;
  if (Node->States.Contains(vsExpanded) && Node->ChildrenCount > 0) {
    PVirtualNode c = Node->FirstChild();
    return c->States.Contains(vsVisible) ? c : GetNextVisibleSibling(c);
  }
  for (PVirtualNode n = Node; n && n != FRoot; n = n->Parent)
    if (PVirtualNode s = GetNextVisibleSibling(n)) return s;
  return nullptr;
}

// The previous shown sibling's last shown descendant comes first; with no previous shown sibling,
// the answer is the parent's row, or null at top level.
PVirtualNode TBaseVirtualTree::GetPreviousVisible(PVirtualNode Node) const {
  if (!Node || Node == FRoot) return nullptr;
  PVirtualNode s = GetPreviousVisibleSibling(Node);
  if (!s) return Node->Parent == FRoot ? nullptr : Node->Parent;
  // The last shown row of s's subtree.
  while (s->States.Contains(vsExpanded) && s->ChildrenCount > 0) {
    PVirtualNode last = s->LastChild();
    s = last->States.Contains(vsVisible) ? last : GetPreviousVisibleSibling(last);
  }
  return s;
}

// Scans in tree order so the answer does not depend on the set's order; an empty set returns at
// once.
PVirtualNode TBaseVirtualTree::GetFirstSelected() const {
  if (FSelection.empty()) return nullptr;
  for (PVirtualNode n = GetFirst(); n; n = GetNext(n))
    if (n->States.Contains(vsSelected)) return n;
  return nullptr;
}

PVirtualNode TBaseVirtualTree::GetNextSelected(PVirtualNode Node) const {
  for (PVirtualNode n = GetNext(Node); n; n = GetNext(n))
    if (n->States.Contains(vsSelected)) return n;
  return nullptr;
}

// Only fully checked nodes count; mixed ones are skipped.
PVirtualNode TBaseVirtualTree::GetFirstChecked() const {
  for (PVirtualNode n = GetFirst(); n; n = GetNext(n))
    if (IsChecked(n->CheckState)) return n;
  return nullptr;
}

PVirtualNode TBaseVirtualTree::GetNextChecked(PVirtualNode Node) const {
  for (PVirtualNode n = GetNext(Node); n; n = GetNext(n))
    if (IsChecked(n->CheckState)) return n;
  return nullptr;
}

// Zero-based row among shown rows, or -1 if the node is not fully visible. Each level adds the
// rows of earlier siblings plus the parent's own row. With top-level A (collapsed) and expanded B
// holding B0 and B1, B1 gets 1 + 1 at its level and 1 at B's level, giving 3.
std::int64_t TBaseVirtualTree::VisibleIndex(PVirtualNode Node) const {
  if (!FullyVisible(Node)) return -1;
  std::int64_t idx = 0;
  for (PVirtualNode n = Node; n != FRoot; n = n->Parent) {
    idx += PrefixCount(n->Parent, n->Index);
    if (n->Parent != FRoot) idx += 1;  // the parent's own row
  }
  return idx;
}

// Descends by row count. At each level it finds the child holding row v; v 0 is that child's own
// row, otherwise one is taken off for the row and the search goes into its children. In the A, B
// example, index 3 reaches B with v 2, then v 1 in B's children, which lands on B1.
PVirtualNode TBaseVirtualTree::GetNodeAtVisibleIndex(std::int64_t Index) const {
  if (Index < 0 || Index >= FRoot->ChildrenCount) return nullptr;
  PVirtualNode p = FRoot;
  std::int64_t v = Index;
  for (;;) {
    if (p->FenDirty) RebuildFenwick(p);
    std::size_t i = FenwickFind(p->FenCount, p->Children.size(), v);
    if (i >= p->Children.size()) return nullptr;
    PVirtualNode c = p->Children[i];
    if (v == 0) return c;
    v -= 1;
    p = c;
  }
}

// ---------------------------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------------------------
std::int64_t TBaseVirtualTree::GetNodeTop(PVirtualNode Node) const {
  if (!FullyVisible(Node)) return -1;
  std::int64_t top = 0;
  for (PVirtualNode n = Node; n != FRoot; n = n->Parent) {
    top += PrefixHeight(n->Parent, n->Index);
    if (n->Parent != FRoot) top += n->Parent->NodeHeight;
  }
  return top;
}

PVirtualNode TBaseVirtualTree::GetNodeAt(int X, int Y) const {
  int top;
  return GetNodeAt(X, Y, true, top);
}

// X is not used. Relative means Y is a client coordinate, so the header height and the scroll
// offset are taken off. NodeTop is written only on a hit. With a 20-pixel header, offset -36 and Y
// 50, y is 66, which falls in the fourth 18-pixel row (54 to 72), and NodeTop is 54 + 20 - 36 =
// 38.
PVirtualNode TBaseVirtualTree::GetNodeAt(int X, int Y, bool Relative, int& NodeTop) const {
  (void)X;
  auto* self = const_cast<TBaseVirtualTree*>(this);
  std::int64_t y = Y;
  int area = FHeader->VisibleHeight();
  if (Relative) {
    if (Y < area || Y >= self->ClientHeight()) return nullptr;
    y = std::int64_t(Y) - area - FOffsetY;
  }
  if (y < 0 || y >= FRoot->ChildrenHeight) return nullptr;
  PVirtualNode p = FRoot;
  std::int64_t v = y, top = 0;
  for (;;) {
    if (p->FenDirty) RebuildFenwick(p);
    std::int64_t before = v;
    std::size_t i = FenwickFind(p->FenHeight, p->Children.size(), v);
    if (i >= p->Children.size()) return nullptr;
    // The heights of the siblings FenwickFind stepped past are added to the running top.
    top += before - v;
    PVirtualNode c = p->Children[i];
    // A hit on c's own row; otherwise the row is taken off and the search goes into c's children.
    if (v < c->NodeHeight) {
      NodeTop = Relative ? ClampToInt(top + area + FOffsetY) : ClampToInt(top);
      return c;
    }
    v -= c->NodeHeight;
    top += c->NodeHeight;
    p = c;
  }
}

// Returns an empty rect for nodes not shown. Without a column and with TextOnly false, the row
// spans the whole client width. A column narrows it to that column's bounds, shifted by the
// horizontal offset. TextOnly in the main column also starts it at the ContentLeft that LayoutNode
// reports.
TRect TBaseVirtualTree::GetDisplayRect(PVirtualNode Node, TColumnIndex Column, bool TextOnly) {
  std::int64_t top = GetNodeTop(Node);
  if (top < 0) return TRect{};
  int y = ClampToInt(top + FOffsetY + FHeader->VisibleHeight());
  TRect r{0, y, ClientWidth(), y + Node->NodeHeight};
  if (Column != NoColumn || TextOnly) {
    int l, rr;
    ColumnBounds(Column == NoColumn ? MainColumnIndex() : Column, l, rr);
    r.Left = l + FOffsetX;
    r.Right = rr + FOffsetX;
    if (TextOnly && (Column == NoColumn || Column == MainColumnIndex()))
      r.Left = LayoutNode(Node, r.Left).ContentLeft;
  }
  return r;
}

// Works in content coordinates, where the visible band starts at -FOffsetY. Centring puts the
// row's middle at the view's middle: with h 100, an 18-pixel row at 500 asks for offset -459.
// Otherwise it scrolls just enough to align the row's top or bottom edge. The result reports only
// vertical movement.
bool TBaseVirtualTree::ScrollIntoView(PVirtualNode Node, bool Center, bool Horizontally) {
  std::int64_t top = GetNodeTop(Node);
  if (top < 0) return false;
  TRect a = NodeArea();
  int h = a.Height();
  int oy = FOffsetY;
  std::int64_t viewTop = -std::int64_t(FOffsetY);
  if (Center) {
    SetOffsetY(ClampToInt(-(top - (h - Node->NodeHeight) / 2)));
  } else if (top < viewTop) {
    SetOffsetY(ClampToInt(-top));
  } else if (top + Node->NodeHeight > viewTop + h) {
    SetOffsetY(ClampToInt(-(top + Node->NodeHeight - h)));
  }
  if (Horizontally) {
    int l = LayoutNode(Node, 0).ContentLeft;
    // Horizontal scrolling happens only when the content's left edge falls outside the node area;
    // it then aligns that edge with the view's left.
    if (l + FOffsetX < 0 || l + FOffsetX > a.Width()) SetOffsetX(-l);
  }
  return oy != FOffsetY;
}

// Clamps with the same limits as ClampOffsets. Inside an update the bar is left for EndUpdate; the
// window is repainted in full, and OnScroll gets the actual change.
void TBaseVirtualTree::SetOffsetY(int Value) {
  TRect a = NodeArea();
  Value = std::clamp(Value, std::min(0, a.Height() - RangeY()), 0);
  if (Value == FOffsetY) return;
  int dy = Value - FOffsetY;
  FOffsetY = Value;
  if (HandleAllocated()) {
    if (!InUpdate()) UpdateVerticalScrollBar(true);
    InvalidateRect(Handle(), nullptr, FALSE);
  }
  DoScroll(0, dy);
}

void TBaseVirtualTree::SetOffsetX(int Value) {
  TRect a = NodeArea();
  Value = std::clamp(Value, std::min(0, a.Width() - RangeX()), 0);
  if (Value == FOffsetX) return;
  int dx = Value - FOffsetX;
  FOffsetX = Value;
  if (HandleAllocated()) {
    if (!InUpdate()) UpdateHorizontalScrollBar(true);
    InvalidateRect(Handle(), nullptr, FALSE);
  }
  DoScroll(dx, 0);
}

void TBaseVirtualTree::DoScroll(int DeltaX, int DeltaY) {
  if (OnScroll) OnScroll(this, DeltaX, DeltaY);
}

// ---------------------------------------------------------------------------------------------
// Window scroll bars
// ---------------------------------------------------------------------------------------------
void TBaseVirtualTree::UpdateVerticalScrollBar(bool DoRepaint) {
  // nMax is inclusive, hence range minus 1, and the position is the positive form of the offset.
  // With range 360 and page 100, the thumb runs 0 to 260, matching the -260 clamp.
  if (!HandleAllocated()) return;
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = std::max(0, RangeY() - 1);
  si.nPage = UINT(std::max(0, NodeArea().Height()));
  si.nPos = -FOffsetY;
  SetScrollInfo(Handle(), SB_VERT, &si, DoRepaint ? TRUE : FALSE);
}

void TBaseVirtualTree::UpdateHorizontalScrollBar(bool DoRepaint) {
  if (!HandleAllocated()) return;
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = std::max(0, RangeX() - 1);
  // NodeArea keeps the full client width, so this page matches the clamp in SetOffsetX.
  si.nPage = UINT(std::max(0, ClientWidth()));
  si.nPos = -FOffsetX;
  SetScrollInfo(Handle(), SB_HORZ, &si, DoRepaint ? TRUE : FALSE);
}

void TBaseVirtualTree::UpdateScrollBars(bool DoRepaint) {
  // FUpdatingBars stops re-entry while bars are being set, since showing or hiding a bar resizes
  // the client and raises Resize. The guard struct clears the flag on every exit.
  if (!HandleAllocated() || FUpdatingBars || InUpdate()) return;
  FUpdatingBars = true;
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } reset{FUpdatingBars};
  // Two passes: a bar that appears narrows the client area, which may call for the other bar.
  for (int pass = 0; pass < 2; ++pass) {
    ClampOffsets();
    UpdateVerticalScrollBar(DoRepaint);
    UpdateHorizontalScrollBar(DoRepaint);
  }
}

namespace {

// The scroll position a scroll-bar request asks for (line, page, thumb, ends), or nothing for
// requests that do not move.
std::optional<int> ScrollRequestTarget(WPARAM wParam, int Pos, int Line, int Page, int TrackPos, int Range) {
  switch (LOWORD(wParam)) {
    case SB_LINEUP: return Pos - Line;
    case SB_LINEDOWN: return Pos + Line;
    case SB_PAGEUP: return Pos - std::max(1, Page);
    case SB_PAGEDOWN: return Pos + std::max(1, Page);
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return TrackPos;
    case SB_TOP: return 0;
    case SB_BOTTOM: return Range;
    default: return std::nullopt;
  }
}

}  // namespace

// A line is the default node height. The thumb position comes from GetScrollInfo's nTrackPos,
// which carries a full 32-bit value, unlike the 16-bit position packed in the message.
void TBaseVirtualTree::WMVScroll(TMessage& M) {
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  GetScrollInfo(Handle(), SB_VERT, &si);
  if (auto pos = ScrollRequestTarget(M.WParam, -FOffsetY, FDefaultNodeHeight, NodeArea().Height(), si.nTrackPos, RangeY()))
    SetOffsetY(-*pos);
  M.Result = 0;
}

// A horizontal line step is one indent, and a page is the client width.
void TBaseVirtualTree::WMHScroll(TMessage& M) {
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  GetScrollInfo(Handle(), SB_HORZ, &si);
  if (auto pos = ScrollRequestTarget(M.WParam, -FOffsetX, FIndent, ClientWidth(), si.nTrackPos, RangeX()))
    SetOffsetX(-*pos);
  M.Result = 0;
}

// A new size can change the allowed offsets. Resizes caused by the bar update itself are skipped,
// because UpdateScrollBars is already clamping. Repaint and OnScroll happen only if the view
// moved.
void TBaseVirtualTree::Resize() {
  TCustomControl::Resize();
  if (!FUpdatingBars) {
    int ox = FOffsetX, oy = FOffsetY;
    UpdateScrollBars(true);
    if (ox != FOffsetX || oy != FOffsetY) {
      Invalidate();
      DoScroll(FOffsetX - ox, FOffsetY - oy);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// String and draw trees: class information
// ---------------------------------------------------------------------------------------------
TClass TCustomVirtualStringTree::StaticClass() {
  static const TClass c =
      TClassBuilder<TCustomVirtualStringTree>("TCustomVirtualStringTree", TBaseVirtualTree::StaticClass())
          .Str("DefaultText", &TCustomVirtualStringTree::DefaultText, &TCustomVirtualStringTree::SetDefaultText,
               "Node")
          .Build();
  return c;
}

TCustomVirtualStringTree::TCustomVirtualStringTree(TComponent* AOwner) : TBaseVirtualTree(AOwner) {}

void TCustomVirtualStringTree::SetDefaultText(const std::string& Value) {
  if (Value == FDefaultText) return;
  FDefaultText = Value;
  Invalidate();
}

// Null and the root yield empty text. Otherwise the node is set up first so OnInitNode runs before
// OnGetText, which may replace the default text.
std::string TCustomVirtualStringTree::Text(PVirtualNode Node, TColumnIndex Column) {
  std::string s = FDefaultText;
  if (!Node || Node == RootNode()) return std::string();
  InitNode(Node);
  if (OnGetText) OnGetText(this, Node, Column, ttNormal, s);
  return s;
}

// The concrete string tree adds no properties of its own; it registers itself as a component on
// top of the custom class.
TClass TVirtualStringTree::StaticClass() {
  static const TClass c =
      TClassBuilder<TVirtualStringTree>("TVirtualStringTree", TCustomVirtualStringTree::StaticClass())
          .Component()
          .Build();
  return c;
}

TClass TCustomVirtualDrawTree::StaticClass() {
  static const TClass c =
      TClassBuilder<TCustomVirtualDrawTree>("TCustomVirtualDrawTree", TBaseVirtualTree::StaticClass()).Build();
  return c;
}

// Same arrangement for the draw tree: the concrete class only registers itself as a component.
TClass TVirtualDrawTree::StaticClass() {
  static const TClass c =
      TClassBuilder<TVirtualDrawTree>("TVirtualDrawTree", TCustomVirtualDrawTree::StaticClass()).Component().Build();
  return c;
}
