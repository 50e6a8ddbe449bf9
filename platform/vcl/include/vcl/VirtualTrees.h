// The virtual tree: a window control that shows a tree of nodes whose content comes from events.
// Nodes hold a block of user data (NodeDataSize bytes) and are created on demand (RootNodeCount,
// ChildCount, OnInitNode, OnInitChildren); their text and look are asked for while painting.
//
// Layout: every node keeps the total height and the number of the visible rows of its subtree
// (TotalHeight, TotalCount: the node itself when visible, plus its children's totals when expanded),
// and every parent keeps a Fenwick index over its children's totals. Position -> node and
// node -> position therefore cost O(depth * log(siblings)), and painting walks only the rows that
// intersect the update area, whatever the number of nodes.
//
// Coordinates: client coordinates; the header (when visible) takes the top HeaderHeight pixels and
// rows start below it. OffsetX/OffsetY are <= 0 (the content moved left/up), RangeX/RangeY the
// content size. The window's own scroll bars follow the offsets (UpdateScrollBars); controls that
// show their own bars override UpdateScrollBars / DoScroll.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Graphics.h"
#include "vcl/Sets.h"

class TBaseVirtualTree;
class TVTHeader;

// ---------------------------------------------------------------------------------------------
// Nodes
// ---------------------------------------------------------------------------------------------
enum TVirtualNodeState {
  vsInitialized, vsChecking, vsCutOrCopy, vsDeleting, vsDisabled, vsExpanded, vsHasChildren, vsVisible,
  vsSelected, vsInitialUserData, vsAllChildrenHidden, vsMultiline, vsHeightMeasured
};
using TVirtualNodeStates = TSet<TVirtualNodeState>;
enum TVirtualNodeInitState { ivsDisabled, ivsExpanded, ivsHasChildren, ivsMultiline, ivsSelected, ivsReInit };
using TVirtualNodeInitStates = TSet<TVirtualNodeInitState>;

enum TCheckType { ctNone, ctTriStateCheckBox, ctCheckBox, ctRadioButton, ctButton };
enum TCheckState {
  csUncheckedNormal, csUncheckedPressed, csCheckedNormal, csCheckedPressed, csMixedNormal, csMixedPressed
};

struct TVirtualNode;
using PVirtualNode = TVirtualNode*;

struct TVirtualNode {
  unsigned Index = 0;       // position among the siblings
  unsigned ChildCount = 0;  // number of children (== Children.size())
  int NodeHeight = 0;
  TVirtualNodeStates States;
  TCheckState CheckState = csUncheckedNormal;
  TCheckType CheckType = ctNone;
  PVirtualNode Parent = nullptr;
  std::vector<PVirtualNode> Children;
  // Layout totals: rows of this subtree that are shown, and their pixel height.
  std::int64_t TotalHeight = 0;
  std::int64_t TotalCount = 0;
  // The same totals summed over the children (whatever this node's expansion).
  std::int64_t ChildrenHeight = 0;
  std::int64_t ChildrenCount = 0;
  // Fenwick index over the children's totals (rebuilt lazily after a structural change).
  std::vector<std::int64_t> FenHeight;
  std::vector<std::int64_t> FenCount;
  bool FenDirty = true;
  std::unique_ptr<std::uint8_t[]> Data;  // NodeDataSize bytes, zeroed

  PVirtualNode FirstChild() const { return Children.empty() ? nullptr : Children.front(); }
  PVirtualNode LastChild() const { return Children.empty() ? nullptr : Children.back(); }
  PVirtualNode NextSibling() const;
  PVirtualNode PrevSibling() const;
};

// ---------------------------------------------------------------------------------------------
// Options
// ---------------------------------------------------------------------------------------------
enum TVTPaintOption {
  toHideFocusRect, toHideSelection, toHotTrack, toShowButtons, toShowDropmark, toShowHorzGridLines, toShowRoot,
  toShowTreeLines, toShowVertGridLines, toThemeAware, toUseBlendedImages, toAlwaysHideSelection,
  toUseBlendedSelection
};
using TVTPaintOptions = TSet<TVTPaintOption>;
enum TVTSelectionOption {
  toDisableDrawSelection, toExtendedFocus, toFullRowSelect, toLevelSelectConstraint, toMiddleClickSelect,
  toMultiSelect, toRightClickSelect, toSiblingSelectConstraint, toCenterScrollIntoView, toSimpleDrawSelection,
  toAlwaysSelectNode
};
using TVTSelectionOptions = TSet<TVTSelectionOption>;
enum TVTMiscOption {
  toAcceptOLEDrop, toCheckSupport, toEditable, toFullRepaintOnResize, toGridExtensions, toInitOnSave,
  toReportMode, toToggleOnDblClick, toWheelPanning, toReadOnly, toVariableNodeHeight, toFullRowDrag
};
using TVTMiscOptions = TSet<TVTMiscOption>;
enum TVTAutoOption {
  toAutoDropExpand, toAutoExpand, toAutoScroll, toAutoScrollOnExpand, toAutoSort, toAutoSpanColumns,
  toAutoTristateTracking, toAutoHideButtons, toAutoDeleteMovedNodes, toDisableAutoscrollOnFocus,
  toAutoChangeScale, toAutoFreeOnCollapse, toDisableAutoscrollOnEdit, toAutoBidiColumnOrdering
};
using TVTAutoOptions = TSet<TVTAutoOption>;

class TCustomVirtualTreeOptions : public TPersistent {
  KX_CLASS(TCustomVirtualTreeOptions)
 public:
  explicit TCustomVirtualTreeOptions(TBaseVirtualTree* AOwner = nullptr) : FOwner(AOwner) {}
  TVTPaintOptions PaintOptions() const { return FPaintOptions; }
  void SetPaintOptions(TVTPaintOptions Value);
  TVTSelectionOptions SelectionOptions() const { return FSelectionOptions; }
  void SetSelectionOptions(TVTSelectionOptions Value);
  TVTMiscOptions MiscOptions() const { return FMiscOptions; }
  void SetMiscOptions(TVTMiscOptions Value);
  TVTAutoOptions AutoOptions() const { return FAutoOptions; }
  void SetAutoOptions(TVTAutoOptions Value);
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() const override;

 private:
  void Changed();
  TBaseVirtualTree* FOwner;
  TVTPaintOptions FPaintOptions{toShowButtons, toShowDropmark, toShowTreeLines, toShowRoot, toThemeAware,
                                toUseBlendedImages};
  TVTSelectionOptions FSelectionOptions;
  TVTMiscOptions FMiscOptions{toAcceptOLEDrop, toFullRepaintOnResize, toInitOnSave, toToggleOnDblClick,
                              toWheelPanning};
  TVTAutoOptions FAutoOptions{toAutoDropExpand, toAutoScrollOnExpand, toAutoTristateTracking,
                              toAutoDeleteMovedNodes, toAutoChangeScale};
};
using TStringTreeOptions = TCustomVirtualTreeOptions;

// Colours of the tree's own parts.
class TVTColors : public TPersistent {
  KX_CLASS(TVTColors)
 public:
  explicit TVTColors(TBaseVirtualTree* AOwner = nullptr) : FOwner(AOwner) {}
#define KX_VT_COLOR(Name, Default)                 \
 public:                                           \
  TColor Name() const { return F##Name; }          \
  void Set##Name(TColor Value) {                   \
    if (F##Name == Value) return;                  \
    F##Name = Value;                               \
    Changed();                                     \
  }                                                \
                                                   \
 private:                                          \
  TColor F##Name = Default;
  KX_VT_COLOR(BorderColor, clBtnFace)
  KX_VT_COLOR(DropMarkColor, TColor(0xE0A010))
  KX_VT_COLOR(FocusedSelectionColor, clHighlight)
  KX_VT_COLOR(FocusedSelectionBorderColor, clHighlight)
  KX_VT_COLOR(GridLineColor, clBtnFace)
  KX_VT_COLOR(HeaderHotColor, clBtnShadow)
  KX_VT_COLOR(HotColor, clWindowText)
  KX_VT_COLOR(SelectionRectangleBlendColor, clHighlight)
  KX_VT_COLOR(SelectionRectangleBorderColor, clHighlight)
  KX_VT_COLOR(SelectionTextColor, clHighlightText)
  KX_VT_COLOR(TreeLineColor, clBtnShadow)
  KX_VT_COLOR(UnfocusedSelectionColor, clBtnFace)
  KX_VT_COLOR(UnfocusedSelectionBorderColor, clBtnFace)
#undef KX_VT_COLOR
 public:
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() const override;

 private:
  void Changed();
  TBaseVirtualTree* FOwner;
};

// ---------------------------------------------------------------------------------------------
// Header and columns
// ---------------------------------------------------------------------------------------------
using TColumnIndex = int;
constexpr TColumnIndex NoColumn = -1;
constexpr TColumnIndex InvalidColumn = -2;

enum TVTColumnOption {
  coAllowClick, coDraggable, coEnabled, coParentBidiMode, coParentColor, coResizable, coShowDropMark, coVisible,
  coAutoSpring, coFixed, coSmartResize, coAllowFocus
};
using TVTColumnOptions = TSet<TVTColumnOption>;

class TVirtualTreeColumns;

class TVirtualTreeColumn : public TCollectionItem {
  KX_CLASS(TVirtualTreeColumn)
 public:
  explicit TVirtualTreeColumn(TCollection* Collection);
  const std::string& Text() const { return FText; }
  void SetText(const std::string& Value);
  int Width() const { return FWidth; }
  void SetWidth(int Value);  // kept within MinWidth..MaxWidth
  int MinWidth() const { return FMinWidth; }
  void SetMinWidth(int Value);
  int MaxWidth() const { return FMaxWidth; }
  void SetMaxWidth(int Value);
  // Display position (0 = leftmost); the columns keep their positions a permutation.
  int Position() const { return FPosition; }
  void SetPosition(int Value);
  TVTColumnOptions Options() const { return FOptions; }
  void SetOptions(TVTColumnOptions Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  int Left() const;  // content x of the left edge (offset not applied)
  bool Visible() const { return FOptions.Contains(coVisible); }
  std::string GetDisplayName() const override;
  void Assign(TPersistent* Source) override;
  TVirtualTreeColumns* Owner() const;

 private:
  friend class TVirtualTreeColumns;
  std::string FText;
  int FWidth = 50;
  int FMinWidth = 10;
  int FMaxWidth = 10000;
  int FPosition = 0;
  TVTColumnOptions FOptions{coAllowClick, coDraggable, coEnabled, coParentColor, coParentBidiMode, coResizable,
                            coShowDropMark, coVisible, coAllowFocus};
  TAlignment FAlignment = taLeftJustify;
  TColor FColor = clWindow;
};

class TVirtualTreeColumns : public TOwnedCollection {
  KX_CLASS(TVirtualTreeColumns)
 public:
  explicit TVirtualTreeColumns(TVTHeader* AOwner);
  TVirtualTreeColumn* Add() { return static_cast<TVirtualTreeColumn*>(TCollection::Add()); }
  TVirtualTreeColumn* Items(int Index) const { return static_cast<TVirtualTreeColumn*>(TCollection::Items(Index)); }
  TVirtualTreeColumn* operator[](int Index) const { return Items(Index); }
  TVTHeader* Header() const { return FHeader; }
  // Column indices in display order (visible ones only).
  std::vector<TColumnIndex> VisibleOrder() const;
  int TotalWidth() const;  // of the visible columns
  // The visible column at content x (offset not applied), or NoColumn.
  TColumnIndex ColumnFromPosition(int X) const;
  void Update(TCollectionItem* Item) override;
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;

 private:
  friend class TVirtualTreeColumn;
  void NormalizePositions();
  TVTHeader* FHeader;
};

enum TVTHeaderOption {
  hoAutoResize, hoColumnResize, hoDblClickResize, hoDrag, hoHotTrack, hoOwnerDraw, hoRestrictDrag, hoShowHint,
  hoShowImages, hoShowSortGlyphs, hoVisible, hoAutoSpring, hoFullRepaintOnResize, hoDisableAnimatedResize,
  hoHeightResize, hoHeightDblClickResize, hoHeaderClickAutoSort
};
using TVTHeaderOptions = TSet<TVTHeaderOption>;

class TVTHeader : public TPersistent {
  KX_CLASS(TVTHeader)
 public:
  explicit TVTHeader(TBaseVirtualTree* AOwner = nullptr);
  ~TVTHeader() override;
  TVirtualTreeColumns* Columns() const { return FColumns; }
  int Height() const { return FHeight; }
  void SetHeight(int Value);
  TVTHeaderOptions Options() const { return FOptions; }
  void SetOptions(TVTHeaderOptions Value);
  TColumnIndex MainColumn() const { return FMainColumn; }
  void SetMainColumn(TColumnIndex Value);
  TFont* Font() const { return FFont; }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  TColor Background() const { return FBackground; }
  void SetBackground(TColor Value);
  TBaseVirtualTree* Treeview() const { return FOwner; }
  // Height taken from the client area: Height when hoVisible, else 0.
  int VisibleHeight() const { return FOptions.Contains(hoVisible) ? FHeight : 0; }
  bool UseColumns() const { return FColumns->Count() > 0; }
  void Invalidate();
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() const override;

 private:
  friend class TVirtualTreeColumns;
  void Changed();
  TBaseVirtualTree* FOwner;
  TVirtualTreeColumns* FColumns;
  int FHeight = 19;
  TVTHeaderOptions FOptions{hoColumnResize, hoDrag, hoShowSortGlyphs};
  TColumnIndex FMainColumn = 0;
  TFont* FFont;
  TColor FBackground = clBtnFace;
};

// ---------------------------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------------------------
enum TVSTTextType { ttNormal, ttStatic };
enum TVTCellPaintMode { cpmPaint, cpmGetContentMargin };
enum THitPosition { hiAbove, hiBelow, hiNowhere, hiOnItem, hiOnItemButton, hiOnItemCheckbox, hiOnItemIndent,
                    hiOnItemLabel, hiOnItemLeft, hiOnItemRight, hiToLeft, hiToRight };
using THitPositions = TSet<THitPosition>;
struct THitInfo {
  PVirtualNode HitNode = nullptr;
  THitPositions HitPositions;
  TColumnIndex HitColumn = NoColumn;
};

// What OnDrawNode gets: the canvas, the node's row rectangle (client coordinates), the column and
// the content rectangle (right of indentation, check box and button).
struct TVTPaintInfo {
  TCanvas* Canvas = nullptr;
  PVirtualNode Node = nullptr;
  TColumnIndex Column = NoColumn;
  TRect CellRect{};
  TRect ContentRect{};
  bool Selected = false;
  bool Focused = false;
};

using TVTChangeEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node)>;
using TVTFocusChangeEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column)>;
using TVTInitNodeEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode ParentNode, PVirtualNode Node,
                                            TVirtualNodeInitStates& InitialStates)>;
using TVTInitChildrenEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, unsigned& ChildCount)>;
using TVTFreeNodeEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node)>;
using TVTExpandingEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, bool& Allowed)>;
using TVTCheckChangingEvent =
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TCheckState& NewState, bool& Allowed)>;
using TVTScrollEvent = std::function<void(TBaseVirtualTree* Sender, int DeltaX, int DeltaY)>;
using TVTHeaderClickEvent = std::function<void(TVTHeader* Sender, TColumnIndex Column, TMouseButton Button,
                                               TShiftState Shift, int X, int Y)>;
using TVTHeaderNotifyEvent = std::function<void(TVTHeader* Sender, TColumnIndex Column)>;
using TVTBeforeCellPaintEvent =
    std::function<void(TBaseVirtualTree* Sender, TCanvas* TargetCanvas, PVirtualNode Node, TColumnIndex Column,
                       TVTCellPaintMode CellPaintMode, TRect CellRect, TRect& ContentRect)>;
using TVTAfterCellPaintEvent = std::function<void(TBaseVirtualTree* Sender, TCanvas* TargetCanvas, PVirtualNode Node,
                                                  TColumnIndex Column, TRect CellRect)>;
using TVTMeasureItemEvent =
    std::function<void(TBaseVirtualTree* Sender, TCanvas* TargetCanvas, PVirtualNode Node, int& NodeHeight)>;
using TVTNodeClickEvent = std::function<void(TBaseVirtualTree* Sender, const THitInfo& HitInfo)>;

// ---------------------------------------------------------------------------------------------
// TBaseVirtualTree
// ---------------------------------------------------------------------------------------------
class TBaseVirtualTree : public TCustomControl {
  KX_CLASS(TBaseVirtualTree)
 public:
  explicit TBaseVirtualTree(TComponent* AOwner);
  ~TBaseVirtualTree() override;

  // ---- nodes ----
  PVirtualNode RootNode() const { return FRoot; }
  unsigned RootNodeCount() const { return FRoot->ChildCount; }
  void SetRootNodeCount(unsigned Value);
  unsigned NodeDataSize() const { return FNodeDataSize; }
  void SetNodeDataSize(int Value);  // only while the tree has no nodes; negative = 0
  void* GetNodeData(PVirtualNode Node) const;
  template <class T>
  T* GetNodeData(PVirtualNode Node) const {
    return static_cast<T*>(GetNodeData(Node));
  }
  unsigned ChildCount(PVirtualNode Node) const;
  void SetChildCount(PVirtualNode Node, unsigned Value);
  PVirtualNode AddChild(PVirtualNode Parent);
  // Inserts a new node relative to Node: amInsertBefore/amInsertAfter as a sibling,
  // amAddChildFirst/amAddChildLast as a child.
  enum TVTNodeAttachMode { amNoWhere, amInsertBefore, amInsertAfter, amAddChildFirst, amAddChildLast };
  PVirtualNode InsertNode(PVirtualNode Node, TVTNodeAttachMode Mode);
  void DeleteNode(PVirtualNode Node);
  void DeleteChildren(PVirtualNode Node);
  void Clear();
  unsigned TotalCount() const { return FTotalNodes; }  // every node but the root
  unsigned GetNodeLevel(PVirtualNode Node) const;
  bool HasAsParent(PVirtualNode Node, PVirtualNode Parent) const;

  // ---- node state ----
  bool Expanded(PVirtualNode Node) const;
  void SetExpanded(PVirtualNode Node, bool Value);
  void ToggleNode(PVirtualNode Node);
  void FullExpand(PVirtualNode Node = nullptr);
  void FullCollapse(PVirtualNode Node = nullptr);
  bool HasChildren(PVirtualNode Node) const;
  void SetHasChildren(PVirtualNode Node, bool Value);
  bool IsVisible(PVirtualNode Node) const;  // not hidden (its own flag)
  void SetIsVisible(PVirtualNode Node, bool Value);
  bool FullyVisible(PVirtualNode Node) const;  // not hidden and every ancestor expanded and not hidden
  int NodeHeight(PVirtualNode Node) const { return Node ? Node->NodeHeight : 0; }
  void SetNodeHeight(PVirtualNode Node, int Value);
  bool Selected(PVirtualNode Node) const;
  void SetSelected(PVirtualNode Node, bool Value);
  unsigned SelectedCount() const { return unsigned(FSelection.size()); }
  std::vector<PVirtualNode> GetSelectedNodes() const;
  void ClearSelection();
  void SelectAll(bool VisibleOnly);
  PVirtualNode FocusedNode() const { return FFocusedNode; }
  void SetFocusedNode(PVirtualNode Value);
  TColumnIndex FocusedColumn() const { return FFocusedColumn; }
  void SetFocusedColumn(TColumnIndex Value);
  TCheckState CheckState(PVirtualNode Node) const { return Node ? Node->CheckState : csUncheckedNormal; }
  void SetCheckState(PVirtualNode Node, TCheckState Value);
  TCheckType CheckType(PVirtualNode Node) const { return Node ? Node->CheckType : ctNone; }
  void SetCheckType(PVirtualNode Node, TCheckType Value);
  bool Checked(PVirtualNode Node) const {
    return Node && (Node->CheckState == csCheckedNormal || Node->CheckState == csCheckedPressed);
  }

  // ---- traversal ----
  PVirtualNode GetFirst() const;
  PVirtualNode GetLast() const;  // the last node in tree order (deepest last child)
  PVirtualNode GetNext(PVirtualNode Node) const;
  PVirtualNode GetPrevious(PVirtualNode Node) const;
  PVirtualNode GetFirstChild(PVirtualNode Node) const;
  PVirtualNode GetNextSibling(PVirtualNode Node) const;
  PVirtualNode GetPreviousSibling(PVirtualNode Node) const;
  PVirtualNode GetFirstVisible() const;
  PVirtualNode GetLastVisible() const;
  PVirtualNode GetNextVisible(PVirtualNode Node) const;
  PVirtualNode GetPreviousVisible(PVirtualNode Node) const;
  PVirtualNode GetNextVisibleSibling(PVirtualNode Node) const;
  PVirtualNode GetPreviousVisibleSibling(PVirtualNode Node) const;
  PVirtualNode GetFirstSelected() const;
  PVirtualNode GetNextSelected(PVirtualNode Node) const;
  PVirtualNode GetFirstChecked() const;
  PVirtualNode GetNextChecked(PVirtualNode Node) const;
  unsigned VisibleCount() const { return unsigned(FRoot->ChildrenCount); }  // rows shown when scrolled through
  // Index of a visible node among the shown rows (0-based), or -1.
  std::int64_t VisibleIndex(PVirtualNode Node) const;
  PVirtualNode GetNodeAtVisibleIndex(std::int64_t Index) const;

  // ---- geometry ----
  // The row under a client point (the header excluded), or null.
  PVirtualNode GetNodeAt(int X, int Y) const;
  PVirtualNode GetNodeAt(int X, int Y, bool Relative, int& NodeTop) const;
  void GetHitTestInfoAt(int X, int Y, THitInfo& HitInfo);
  // The node's top in content coordinates (offset not applied), or -1 when not shown.
  std::int64_t GetNodeTop(PVirtualNode Node) const;
  // The node's row rectangle in client coordinates (Empty when not shown).
  TRect GetDisplayRect(PVirtualNode Node, TColumnIndex Column = NoColumn, bool TextOnly = false);
  bool ScrollIntoView(PVirtualNode Node, bool Center, bool Horizontally = false);
  int OffsetX() const { return FOffsetX; }
  int OffsetY() const { return FOffsetY; }
  void SetOffsetX(int Value);
  void SetOffsetY(int Value);
  void SetOffsetXY(TPoint Value) {
    SetOffsetX(Value.X);
    SetOffsetY(Value.Y);
  }
  int RangeX() const;
  int RangeY() const;
  // The part of the client area that shows rows (below the header).
  TRect NodeArea();

  // ---- appearance ----
  int DefaultNodeHeight() const { return FDefaultNodeHeight; }
  void SetDefaultNodeHeight(int Value);
  int Indent() const { return FIndent; }
  void SetIndent(int Value);
  int Margin() const { return FMargin; }
  void SetMargin(int Value);
  int TextMargin() const { return FTextMargin; }
  void SetTextMargin(int Value);
  TVTHeader* Header() const { return FHeader; }
  TCustomVirtualTreeOptions* TreeOptions() const { return FOptions; }
  void SetTreeOptions(TCustomVirtualTreeOptions* Value) { FOptions->Assign(Value); }
  TVTColors* Colors() const { return FColors; }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  void InvalidateNode(PVirtualNode Node);
  void InvalidateToBottom(PVirtualNode Node);

  // ---- updates ----
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }
  // Brings the window's scroll bars in step with the offsets and ranges.
  virtual void UpdateScrollBars(bool DoRepaint);
  void UpdateHorizontalScrollBar(bool DoRepaint);
  void UpdateVerticalScrollBar(bool DoRepaint);
  // Options changed (called by the option objects).
  virtual void OptionsChanged();
  void HeaderChanged();

  // ---- events ----
  TVTInitNodeEvent OnInitNode;
  TVTInitChildrenEvent OnInitChildren;
  TVTFreeNodeEvent OnFreeNode;
  TVTChangeEvent OnChange;  // selection changed (Node = the node, or null for many)
  TVTFocusChangeEvent OnFocusChanged;
  TVTChangeEvent OnChecked;
  TVTCheckChangingEvent OnChecking;
  TVTExpandingEvent OnExpanding;
  TVTExpandingEvent OnCollapsing;
  TVTChangeEvent OnExpanded;
  TVTChangeEvent OnCollapsed;
  TVTScrollEvent OnScroll;
  TVTHeaderClickEvent OnHeaderClick;
  TVTHeaderNotifyEvent OnColumnResize;
  TVTBeforeCellPaintEvent OnBeforeCellPaint;
  TVTAfterCellPaintEvent OnAfterCellPaint;
  TVTMeasureItemEvent OnMeasureItem;
  TVTNodeClickEvent OnNodeClick;
  TVTNodeClickEvent OnNodeDblClick;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Paint() override;
  void Dispatch(TMessage& Message) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void Resize() override;
  void DoEnter() override;
  void DoExit() override;

  // Paints one row's cell; the string tree draws text, the draw tree calls OnDrawNode.
  virtual void DoPaintNode(TVTPaintInfo& PaintInfo) { (void)PaintInfo; }
  virtual void DoInitNode(PVirtualNode Parent, PVirtualNode Node, TVirtualNodeInitStates& InitStates);
  virtual void DoInitChildren(PVirtualNode Node, unsigned& ChildCount);
  virtual void DoFreeNode(PVirtualNode Node);
  // Width of a node's content in a column (for the horizontal range without columns).
  virtual int DoGetNodeWidth(PVirtualNode Node, TColumnIndex Column, TCanvas* Canvas) {
    (void)Node, (void)Column, (void)Canvas;
    return 0;
  }
  virtual void DoScroll(int DeltaX, int DeltaY);
  virtual void DoChecked(PVirtualNode Node);
  virtual void DoFocusChange(PVirtualNode Node, TColumnIndex Column);
  virtual void DoChange(PVirtualNode Node);
  virtual void DoExpanded(PVirtualNode Node);
  virtual void DoCollapsed(PVirtualNode Node);
  virtual void DoHeaderClick(TColumnIndex Column, TMouseButton Button, TShiftState Shift, int X, int Y);
  // Ensures the node is initialised (OnInitNode ran once).
  void InitNode(PVirtualNode Node) const;
  // Levels of indentation of a node (the top level counts when toShowRoot).
  int NodeIndentLevel(PVirtualNode Node) const;
  // Where a node's parts lie in client coordinates for the main column.
  struct TNodeLayout {
    int ButtonLeft = 0;  // left of the expand button cell (Indent wide)
    int CheckLeft = -1;  // left of the check box, -1 without
    int ContentLeft = 0;
  };
  TNodeLayout LayoutNode(PVirtualNode Node, int CellLeft) const;
  // Column cell (content x from/to, offset not applied); the whole width without columns.
  void ColumnBounds(TColumnIndex Column, int& Left, int& Right);
  TColumnIndex MainColumnIndex() const;
  void PaintHeader(TCanvas* Canvas, const TRect& Clip);
  void PaintCheckBox(TCanvas* Canvas, int X, int Y, TCheckState State, TCheckType Type);
  void PaintButton(TCanvas* Canvas, int X, int Y, bool Expanded);
  bool InUpdate() const { return FUpdateCount > 0; }
  // Scrolling by the window's scroll bars.
  void WMVScroll(TMessage& M);
  void WMHScroll(TMessage& M);
  bool HandleCheckClick(PVirtualNode Node);
  void ToggleCheck(PVirtualNode Node);

  TBorderStyle FBorderStyle = bsSingle;
  int FMaxNodeWidth = 0;  // widest row seen (content coordinates), for RangeX without columns

 private:
  friend class TCustomVirtualTreeOptions;
  friend class TVTColors;
  friend class TVTHeader;
  PVirtualNode MakeNode(PVirtualNode Parent, unsigned Index);
  void FreeNodeTree(PVirtualNode Node);
  void Renumber(PVirtualNode Parent, unsigned From);
  // Layout totals.
  void RebuildFenwick(PVirtualNode Parent) const;
  std::int64_t PrefixHeight(PVirtualNode Parent, unsigned Count) const;  // of the first Count children
  std::int64_t PrefixCount(PVirtualNode Parent, unsigned Count) const;
  void SetOwnTotals(PVirtualNode Node);  // recomputes Node's totals and passes the change upwards
  void PropagateDelta(PVirtualNode Child, std::int64_t DH, std::int64_t DC);
  void StructureChanged(PVirtualNode Parent);  // children of Parent were added or removed
  void LayoutChanged();                        // ranges moved: clamp offsets, update bars, repaint
  void ClampOffsets();
  void ChangeCheckState(PVirtualNode Node, TCheckState Value, bool Propagate);
  void UpdateParentCheckState(PVirtualNode Node);
  // Selection.
  void SelectRange(PVirtualNode From, PVirtualNode To, bool AddToSelection);
  void InternalSelect(PVirtualNode Node, bool Value);
  void MoveFocus(PVirtualNode Node, TShiftState Shift);
  bool IsMultiSelect() const;

  PVirtualNode FRoot;
  unsigned FNodeDataSize = 0;
  unsigned FTotalNodes = 0;
  std::unordered_set<PVirtualNode> FSelection;  // the selected nodes (deselecting costs what is selected)
  PVirtualNode FFocusedNode = nullptr;
  PVirtualNode FRangeAnchor = nullptr;
  TColumnIndex FFocusedColumn = NoColumn;
  int FOffsetX = 0, FOffsetY = 0;
  int FDefaultNodeHeight = 18;
  int FIndent = 18;
  int FMargin = 4;
  int FTextMargin = 4;
  int FUpdateCount = 0;
  bool FPendingLayout = false;
  TVTHeader* FHeader;
  TCustomVirtualTreeOptions* FOptions;
  TVTColors* FColors;
  // Header column sizing by drag.
  TColumnIndex FSizingColumn = NoColumn;
  int FSizingStartX = 0, FSizingStartWidth = 0;
  TColumnIndex FHeaderPressColumn = InvalidColumn;  // the column pressed in the header (NoColumn: right of them)
  PVirtualNode FCheckPressNode = nullptr;
  bool FUpdatingBars = false;
};

// ---------------------------------------------------------------------------------------------
// String and draw trees
// ---------------------------------------------------------------------------------------------
using TVSTGetTextEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column,
                                            TVSTTextType TextType, std::string& CellText)>;
using TVTPaintText = std::function<void(TBaseVirtualTree* Sender, TCanvas* TargetCanvas, PVirtualNode Node,
                                        TColumnIndex Column, TVSTTextType TextType)>;
using TVTDrawNodeEvent = std::function<void(TBaseVirtualTree* Sender, const TVTPaintInfo& PaintInfo)>;
using TVTGetNodeWidthEvent = std::function<void(TBaseVirtualTree* Sender, TCanvas* HintCanvas, PVirtualNode Node,
                                                TColumnIndex Column, int& NodeWidth)>;

class TCustomVirtualStringTree : public TBaseVirtualTree {
  KX_CLASS(TCustomVirtualStringTree)
 public:
  explicit TCustomVirtualStringTree(TComponent* AOwner);
  // The node's text in a column (OnGetText; the column's DefaultText otherwise).
  std::string Text(PVirtualNode Node, TColumnIndex Column = NoColumn);
  const std::string& DefaultText() const { return FDefaultText; }
  void SetDefaultText(const std::string& Value);
  TVSTGetTextEvent OnGetText;
  TVTPaintText OnPaintText;

 protected:
  void DoPaintNode(TVTPaintInfo& PaintInfo) override;
  int DoGetNodeWidth(PVirtualNode Node, TColumnIndex Column, TCanvas* Canvas) override;

 private:
  std::string FDefaultText = "Node";
};

class TVirtualStringTree : public TCustomVirtualStringTree {
  KX_CLASS(TVirtualStringTree)
 public:
  explicit TVirtualStringTree(TComponent* AOwner) : TCustomVirtualStringTree(AOwner) {}
};

class TCustomVirtualDrawTree : public TBaseVirtualTree {
  KX_CLASS(TCustomVirtualDrawTree)
 public:
  explicit TCustomVirtualDrawTree(TComponent* AOwner) : TBaseVirtualTree(AOwner) {}
  TVTDrawNodeEvent OnDrawNode;
  TVTGetNodeWidthEvent OnGetNodeWidth;

 protected:
  void DoPaintNode(TVTPaintInfo& PaintInfo) override;
  int DoGetNodeWidth(PVirtualNode Node, TColumnIndex Column, TCanvas* Canvas) override;
};

class TVirtualDrawTree : public TCustomVirtualDrawTree {
  KX_CLASS(TVirtualDrawTree)
 public:
  explicit TVirtualDrawTree(TComponent* AOwner) : TCustomVirtualDrawTree(AOwner) {}
};
