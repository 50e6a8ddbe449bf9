// The virtual tree's header and columns, painting (only the rows in the update area), and input:
// mouse (buttons, check boxes, selection, header clicks and column sizing), keyboard and wheel.
#include <algorithm>
#include <climits>

#include "vcl/TypInfo.h"
#include "vcl/VirtualTrees.h"
#include "win/System.h"

namespace {
const TEnumInfo TVTColumnOptionInfo{
    "TVTColumnOption",
    {"coAllowClick", "coDraggable", "coEnabled", "coParentBidiMode", "coParentColor", "coResizable",
     "coShowDropMark", "coVisible", "coAutoSpring", "coFixed", "coSmartResize", "coAllowFocus"}};
const TEnumInfo TVTHeaderOptionInfo{
    "TVTHeaderOption",
    {"hoAutoResize", "hoColumnResize", "hoDblClickResize", "hoDrag", "hoHotTrack", "hoOwnerDraw", "hoRestrictDrag",
     "hoShowHint", "hoShowImages", "hoShowSortGlyphs", "hoVisible", "hoAutoSpring", "hoFullRepaintOnResize",
     "hoDisableAnimatedResize", "hoHeightResize", "hoHeightDblClickResize", "hoHeaderClickAutoSort"}};
const TEnumInfo TColumnAlignmentInfo{"TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}};

constexpr int kCheckSize = 13;      // check box square
// LayoutNode moves ContentLeft on by this much. PaintCheckBox draws the 13-pixel box one pixel
// into the cell, which leaves four pixels before the content. GetHitTestInfoAt treats the whole
// 18-pixel span as the check box.
constexpr int kCheckCell = 18;      // room a check box takes before the content
constexpr int kButtonSize = 9;      // expand button square
constexpr int kSizingGrip = 3;      // pixels either side of a column edge that start sizing
}  // namespace

// ---------------------------------------------------------------------------------------------
// Columns
// ---------------------------------------------------------------------------------------------
TClass TVirtualTreeColumn::StaticClass() {
  // Built once, on the first call. It registers the published column properties with their
  // defaults: width 50, min 10, max 10000, left alignment and clWindow. The default option mask
  // leaves out coAutoSpring, coFixed and coSmartResize. Position is registered without a default.
  static const TClass c =
      TClassBuilder<TVirtualTreeColumn>("TVirtualTreeColumn", TCollectionItem::StaticClass())
          .Item()
          .Int("Position", &TVirtualTreeColumn::Position, &TVirtualTreeColumn::SetPosition)
          .Int("Width", &TVirtualTreeColumn::Width, &TVirtualTreeColumn::SetWidth, 50)
          .Int("MinWidth", &TVirtualTreeColumn::MinWidth, &TVirtualTreeColumn::SetMinWidth, 10)
          .Int("MaxWidth", &TVirtualTreeColumn::MaxWidth, &TVirtualTreeColumn::SetMaxWidth, 10000)
          .Set("Options", &TVTColumnOptionInfo, &TVirtualTreeColumn::Options, &TVirtualTreeColumn::SetOptions,
               TVTColumnOptions{coAllowClick, coDraggable, coEnabled, coParentColor, coParentBidiMode, coResizable,
                                coShowDropMark, coVisible, coAllowFocus}
                   .Mask())
          .Enum("Alignment", &TColumnAlignmentInfo, &TVirtualTreeColumn::Alignment, &TVirtualTreeColumn::SetAlignment,
                taLeftJustify)
          .Color("Color", &TVirtualTreeColumn::Color, &TVirtualTreeColumn::SetColor, clWindow)
          .Str("Text", &TVirtualTreeColumn::Text, &TVirtualTreeColumn::SetText)
          .Build();
  return c;
}

TVirtualTreeColumn::TVirtualTreeColumn(TCollection* Collection) : TCollectionItem(Collection) {
  // This position is only provisional. If the collection then calls Notify with cnAdded, Notify
  // replaces it with INT_MAX and renumbers all columns.
  if (Collection) FPosition = Collection->Count() - 1;
}

TVirtualTreeColumns* TVirtualTreeColumn::Owner() const { return static_cast<TVirtualTreeColumns*>(Collection()); }

void TVirtualTreeColumn::SetText(const std::string& V) {
  // Like the other setters, this returns early on an equal value, so Changed (and with it a header
  // update) runs only on a real change.
  if (V == FText) return;
  FText = V;
  Changed(false);
}
void TVirtualTreeColumn::SetWidth(int V) {
  // Both clamp bounds are built with min/max because std::clamp needs lo <= hi. With MinWidth 100
  // and MaxWidth 50 the range becomes [50, 100] instead of being invalid. With the defaults (10,
  // 10000), a request of 5 becomes 10.
  V = std::clamp(V, std::min(FMinWidth, FMaxWidth), std::max(FMinWidth, FMaxWidth));
  if (V == FWidth) return;
  FWidth = V;
  Changed(false);
}
void TVirtualTreeColumn::SetMinWidth(int V) {
  // Negative limits become 0. Changed is reached only through SetWidth, when the current width
  // falls below the new minimum; otherwise the new limit is stored silently.
  FMinWidth = std::max(0, V);
  if (FWidth < FMinWidth) SetWidth(FMinWidth);
}
void TVirtualTreeColumn::SetMaxWidth(int V) {
  // This mirrors SetMinWidth: a width above the new maximum is pulled down through SetWidth, and
  // an in-range width is left as it is.
  FMaxWidth = std::max(0, V);
  if (FWidth > FMaxWidth) SetWidth(FMaxWidth);
}
void TVirtualTreeColumn::SetOptions(TVTColumnOptions V) {
  if (V == FOptions) return;
  FOptions = V;
  Changed(false);
}
void TVirtualTreeColumn::SetAlignment(TAlignment V) {
  if (V == FAlignment) return;
  FAlignment = V;
  Changed(false);
}
void TVirtualTreeColumn::SetColor(TColor V) {
  if (V == FColor) return;
  FColor = V;
  Changed(false);
}

void TVirtualTreeColumn::SetPosition(int V) {
  TVirtualTreeColumns* cols = Owner();
  // A column outside a collection has no others to reorder against, so the value is stored raw and
  // not clamped.
  if (!cols) {
    FPosition = V;
    return;
  }
  // The target slot is limited to the existing display slots. Then equal positions return before
  // any reordering.
  V = std::clamp(V, 0, cols->Count() - 1);
  if (V == FPosition) return;
  // Move this column to display slot V; the others keep their relative order.
  std::vector<TVirtualTreeColumn*> order;
  for (int i = 0; i < cols->Count(); ++i) order.push_back(cols->Items(i));
  // The sort puts the columns in display order. Being stable, it keeps collection order for
  // columns that share a position.
  std::stable_sort(order.begin(), order.end(),
                   [](TVirtualTreeColumn* a, TVirtualTreeColumn* b) { return a->FPosition < b->FPosition; });
  order.erase(std::find(order.begin(), order.end(), this));
  order.insert(order.begin() + V, this);
  // Renumbering makes the positions a gapless 0..n-1 sequence. For example, with A0 B1 C2 D3,
  // C.SetPosition(0) gives the order A,B,D, then C,A,B,D, so C0 A1 B2 D3.
  for (std::size_t i = 0; i < order.size(); ++i) order[i]->FPosition = int(i);
  Changed(true);
}

int TVirtualTreeColumn::Left() const {
  // The result is in column space (the left edge of the first visible column is 0), without the
  // horizontal scroll offset. It sums the widths of visible columns that come earlier in display
  // order. For a hidden column the loop finds no match and the total visible width is returned.
  int x = 0;
  TVirtualTreeColumns* cols = Owner();
  if (!cols) return 0;
  for (TColumnIndex c : cols->VisibleOrder()) {
    if (cols->Items(c) == this) return x;
    x += cols->Items(c)->Width();
  }
  return x;
}

std::string TVirtualTreeColumn::GetDisplayName() const { return FText.empty() ? "Column" : FText; }

void TVirtualTreeColumn::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TVirtualTreeColumn*>(Source);
  // Sources that are not columns fall back to the base class. FPosition is not copied, so the
  // target keeps its display slot.
  if (!s) return TCollectionItem::Assign(Source);
  FText = s->FText;
  FWidth = s->FWidth;
  FMinWidth = s->FMinWidth;
  FMaxWidth = s->FMaxWidth;
  FOptions = s->FOptions;
  FAlignment = s->FAlignment;
  FColor = s->FColor;
  Changed(false);
}

TClass TVirtualTreeColumns::StaticClass() {
  static const TClass c =
      TClassBuilder<TVirtualTreeColumns>("TVirtualTreeColumns", TOwnedCollection::StaticClass()).Build();
  return c;
}

TVirtualTreeColumns::TVirtualTreeColumns(TVTHeader* AOwner)
    : TOwnedCollection(AOwner, TVirtualTreeColumn::StaticClass()), FHeader(AOwner) {}

std::vector<TColumnIndex> TVirtualTreeColumns::VisibleOrder() const {
  std::vector<TColumnIndex> r;
  // The result holds collection indexes, not positions. Hidden columns are dropped and the rest
  // are sorted by Position, with ties in index order. For three visible columns at positions 2, 0
  // and 1 it returns [1, 2, 0].
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Visible()) r.push_back(i);
  std::stable_sort(r.begin(), r.end(),
                   [this](TColumnIndex a, TColumnIndex b) { return Items(a)->Position() < Items(b)->Position(); });
  return r;
}

int TVirtualTreeColumns::TotalWidth() const {
  int w = 0;
  // Only visible columns count, and the order does not matter.
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Visible()) w += Items(i)->Width();
  return w;
}

TColumnIndex TVirtualTreeColumns::ColumnFromPosition(int X) const {
  // X is in column space. With visible widths 50 and 80, X = 49 gives the first column, 50 the
  // second, and 130 or more gives NoColumn.
  if (X < 0) return NoColumn;
  int x = 0;
  for (TColumnIndex c : VisibleOrder()) {
    int w = Items(c)->Width();
    if (X < x + w) return c;
    x += w;
  }
  return NoColumn;
}

void TVirtualTreeColumns::NormalizePositions() {
  std::vector<TVirtualTreeColumn*> order;
  for (int i = 0; i < Count(); ++i) order.push_back(Items(i));
  // Renumbers to 0..n-1 and keeps the relative order. Duplicate positions are settled by
  // collection order, and an INT_MAX entry sorts last.
  std::stable_sort(order.begin(), order.end(),
                   [](TVirtualTreeColumn* a, TVirtualTreeColumn* b) { return a->FPosition < b->FPosition; });
  for (std::size_t i = 0; i < order.size(); ++i) order[i]->FPosition = int(i);
}

void TVirtualTreeColumns::Update(TCollectionItem* Item) {
  (void)Item;
  // Any column change, with or without an item, goes on to the header's Changed and from there to
  // the tree's HeaderChanged.
  if (FHeader) FHeader->Changed();
}

void TVirtualTreeColumns::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  (void)Item;
  // The cast treats the added item as a column. Renumbering below runs for every notification, so
  // removals also leave no gaps.
  if (Action == cnAdded) {
    // A new column goes to the rightmost display slot.
    static_cast<TVirtualTreeColumn*>(Item)->FPosition = INT_MAX;
  }
  // After an addition, the INT_MAX entry becomes the last slot, n-1.
  NormalizePositions();
}

// ---------------------------------------------------------------------------------------------
// Header
// ---------------------------------------------------------------------------------------------
TClass TVTHeader::StaticClass() {
  // Built once. Registers the header's published properties: Columns as a sub-object, Height 19,
  // MainColumn 0, and Options that default to column resize, drag and sort glyphs.
  static const TClass c =
      TClassBuilder<TVTHeader>("TVTHeader", TPersistent::StaticClass())
          .Persistent()
          .Object("Columns", &TVirtualTreeColumns::StaticClass, &TVTHeader::Columns)
          .Int("Height", &TVTHeader::Height, &TVTHeader::SetHeight, 19)
          .Int("MainColumn", &TVTHeader::MainColumn, &TVTHeader::SetMainColumn, 0)
          .Set("Options", &TVTHeaderOptionInfo, &TVTHeader::Options, &TVTHeader::SetOptions,
               TVTHeaderOptions{hoColumnResize, hoDrag, hoShowSortGlyphs}.Mask())
          .Color("Background", &TVTHeader::Background, &TVTHeader::SetBackground, clBtnFace)
          .Build();
  return c;
}

TVTHeader::TVTHeader(TBaseVirtualTree* AOwner)
    : FOwner(AOwner), FColumns(new TVirtualTreeColumns(this)), FFont(new TFont) {
  // Font changes only repaint. Unlike the header setters, they do not call Changed.
  FFont->OnChange = [this](TObject*) { Invalidate(); };
}

TVTHeader::~TVTHeader() {
  // The header owns its column collection and font, and frees both here.
  delete FColumns;
  delete FFont;
}

void TVTHeader::SetHeight(int V) {
  V = std::max(0, V);
  if (V == FHeight) return;
  FHeight = V;
  Changed();
}
void TVTHeader::SetOptions(TVTHeaderOptions V) {
  if (V == FOptions) return;
  FOptions = V;
  Changed();
}
void TVTHeader::SetMainColumn(TColumnIndex V) {
  if (V == FMainColumn) return;
  FMainColumn = V;
  Changed();
}
void TVTHeader::SetBackground(TColor V) {
  if (V == FBackground) return;
  FBackground = V;
  // The background only affects colour, so it repaints instead of reporting a header change to the
  // tree.
  Invalidate();
}
void TVTHeader::Invalidate() {
  if (FOwner) FOwner->Invalidate();
}
void TVTHeader::Changed() {
  if (FOwner) FOwner->HeaderChanged();
}
void TVTHeader::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TVTHeader*>(Source);
  if (!s) return TPersistent::Assign(Source);
  // Fields are copied straight, not through the setters, so the tree gets a single HeaderChanged
  // at the end instead of one per property.
  FColumns->Assign(s->FColumns);
  FHeight = s->FHeight;
  FOptions = s->FOptions;
  FMainColumn = s->FMainColumn;
  FFont->Assign(s->FFont);
  FBackground = s->FBackground;
  Changed();
}
// The owning tree is reported as the persistence owner.
TPersistent* TVTHeader::GetOwner() const { return FOwner; }

// ---------------------------------------------------------------------------------------------
// Layout helpers
// ---------------------------------------------------------------------------------------------
TColumnIndex TBaseVirtualTree::MainColumnIndex() const {
  // NoColumn means "no column layout". A MainColumn outside 0..Count-1 falls back to column 0, so
  // MainColumn 5 with three columns gives 0.
  if (!FHeader->UseColumns()) return NoColumn;
  TColumnIndex m = FHeader->MainColumn();
  if (m < 0 || m >= FHeader->Columns()->Count()) return 0;
  return m;
}

void TBaseVirtualTree::ColumnBounds(TColumnIndex Column, int& Left, int& Right) {
  // Without columns the one cell starts at 0. It reaches whichever is larger: the right edge of
  // the client area in tree space, or the horizontal range. With ClientWidth 300 and FOffsetX -50,
  // that is max(350, RangeX()).
  if (Column == NoColumn || !FHeader->UseColumns()) {
    Left = 0;
    Right = std::max(ClientWidth() - FOffsetX, RangeX());
    return;
  }
  TVirtualTreeColumn* c = FHeader->Columns()->Items(Column);
  // This is column space, so callers add FOffsetX to get client coordinates.
  Left = c->Left();
  Right = Left + c->Width();
}

int TBaseVirtualTree::NodeIndentLevel(PVirtualNode Node) const {
  // toShowRoot adds one level. Painting and hit testing give a node a button slot and tree lines
  // only when this count is above 0.
  return int(GetNodeLevel(Node)) + (FOptions->PaintOptions().Contains(toShowRoot) ? 1 : 0);
}

TBaseVirtualTree::TNodeLayout TBaseVirtualTree::LayoutNode(PVirtualNode Node, int CellLeft) const {
  TNodeLayout l;
  int levels = NodeIndentLevel(Node);
  // The button slot is the last indent step before the node. With CellLeft 0, FMargin 4, FIndent
  // 18 and two levels, ButtonLeft = 4 + 18 = 22 and x = 4 + 36 = 40. A check box then sits at 40
  // and the content starts at 58.
  l.ButtonLeft = CellLeft + FMargin + (levels - 1) * FIndent;
  int x = CellLeft + FMargin + levels * FIndent;
  // Without a check box, CheckLeft keeps its initial value from TNodeLayout. Callers test
  // CheckLeft >= 0 to tell the two cases apart.
  if (FOptions->MiscOptions().Contains(toCheckSupport) && Node->CheckType != ctNone) {
    l.CheckLeft = x;
    x += kCheckCell;
  }
  l.ContentLeft = x;
  return l;
}

void TBaseVirtualTree::GetHitTestInfoAt(int X, int Y, THitInfo& Info) {
  Info = THitInfo{};
  TRect a = NodeArea();
  // The header rows and anything above the node area count as hiAbove, with no node and no column.
  if (Y < a.Top) {
    Info.HitPositions.Include(hiAbove);
    return;
  }
  if (Y >= a.Bottom) {
    Info.HitPositions.Include(hiBelow);
    return;
  }
  // From here on, cx is in tree space, matching ColumnBounds and ColumnFromPosition.
  int cx = X - FOffsetX;
  Info.HitColumn = FHeader->UseColumns() ? FHeader->Columns()->ColumnFromPosition(cx) : NoColumn;
  PVirtualNode n = GetNodeAt(X, Y);
  if (!n) {
    Info.HitPositions.Include(hiNowhere);
    return;
  }
  Info.HitNode = n;
  Info.HitPositions.Include(hiOnItem);
  // In other columns only the label and the space past the last column are told apart. The indent,
  // the button and the check box exist only in the main column.
  if (FHeader->UseColumns() && Info.HitColumn != MainColumnIndex()) {
    Info.HitPositions.Include(Info.HitColumn == NoColumn ? hiOnItemRight : hiOnItemLabel);
    return;
  }
  int l, r;
  ColumnBounds(MainColumnIndex(), l, r);
  TNodeLayout lay = LayoutNode(n, l);
  if (cx < lay.ButtonLeft) Info.HitPositions.Include(hiOnItemIndent);
  else if (cx < lay.ButtonLeft + FIndent && NodeIndentLevel(n) > 0) {
    if (FOptions->PaintOptions().Contains(toShowButtons) && HasChildren(n)) Info.HitPositions.Include(hiOnItemButton);
    else Info.HitPositions.Include(hiOnItemIndent);
  } else if (lay.CheckLeft >= 0 && cx >= lay.CheckLeft && cx < lay.CheckLeft + kCheckCell)
    Info.HitPositions.Include(hiOnItemCheckbox);
  else
    Info.HitPositions.Include(hiOnItemLabel);
}

void TBaseVirtualTree::InvalidateNode(PVirtualNode Node) {
  // Nothing is invalidated for a missing node, the root, a window without a handle, or during an
  // update.
  if (!Node || Node == FRoot || !HandleAllocated() || InUpdate()) return;
  std::int64_t top = GetNodeTop(Node);
  // A negative top from GetNodeTop ends the call without invalidating anything.
  if (top < 0) return;
  // Tree-space top plus the vertical scroll offset plus the header height gives the client y. Rows
  // wholly above or below the client area are skipped.
  std::int64_t y = top + FOffsetY + FHeader->VisibleHeight();
  if (y + Node->NodeHeight < 0 || y > ClientHeight()) return;
  RECT r{0, int(y), ClientWidth(), int(y) + Node->NodeHeight};
  // FALSE skips the erase, since WM_ERASEBKGND is swallowed anyway and Paint fills every row
  // itself.
  InvalidateRect(Handle(), &r, FALSE);
}

void TBaseVirtualTree::InvalidateToBottom(PVirtualNode Node) {
  if (!HandleAllocated()) return;
  // A null node invalidates from the top of the node area down to the bottom.
  std::int64_t top = Node ? GetNodeTop(Node) : 0;
  if (top < 0) return;
  // The start is clamped to 0, so a node scrolled above the view still invalidates the whole
  // visible part below.
  std::int64_t y = std::max<std::int64_t>(0, top + FOffsetY + FHeader->VisibleHeight());
  if (y > ClientHeight()) return;
  RECT r{0, int(y), ClientWidth(), ClientHeight()};
  InvalidateRect(Handle(), &r, FALSE);
}

// ---------------------------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------------------------
void TBaseVirtualTree::PaintHeader(TCanvas* C, const TRect& Clip) {
  int h = FHeader->VisibleHeight();
  // The header is skipped when it is hidden or when the clip region starts below it.
  if (h <= 0 || Clip.Top >= h) return;
  TRect hr{0, 0, ClientWidth(), h};
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(FHeader->Background());
  C->FillRect(hr);
  C->Font()->Assign(FHeader->Font());
  C->Pen()->SetColor(clBtnShadow);
  // Columns start at FOffsetX, so the header scrolls sideways with the rows.
  int x = FOffsetX;
  TVirtualTreeColumns* cols = FHeader->Columns();
  for (TColumnIndex ci : cols->VisibleOrder()) {
    TVirtualTreeColumn* col = cols->Items(ci);
    TRect r{x, 0, x + col->Width(), h};
    // x moves on before the clip test, so columns skipped for lying outside the clip do not shift
    // the ones after them.
    x = r.Right;
    if (r.Right <= Clip.Left || r.Left >= Clip.Right) continue;
    // Each column gets a separator on its last pixel, inset two pixels from the top and bottom.
    C->MoveTo(r.Right - 1, 2);
    C->LineTo(r.Right - 1, h - 2);
    TRect tr{r.Left + 4, r.Top, r.Right - 4, r.Bottom};
    std::string t = col->Text();
    TTextFormat f{tfSingleLine, tfVerticalCenter, tfEndEllipsis, tfNoPrefix};
    f.Include(col->Alignment() == taCenter ? tfCenter : col->Alignment() == taRightJustify ? tfRight : tfLeft);
    // A clear brush lets the text sit on the header background instead of a text-sized block of
    // brush colour.
    C->Brush()->SetStyle(bsClear);
    C->TextRect(tr, t, f);
    C->Brush()->SetStyle(bsSolid);
  }
  // The bottom line spans the whole client width, not just the columns.
  C->MoveTo(0, h - 1);
  C->LineTo(ClientWidth(), h - 1);
}

void TBaseVirtualTree::PaintCheckBox(TCanvas* C, int X, int Y, TCheckState State, TCheckType Type) {
  // The pressed states only change the box face to clBtnFace.
  bool pressed = State == csUncheckedPressed || State == csCheckedPressed || State == csMixedPressed;
  C->Pen()->SetColor(clBtnShadow);
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(pressed ? clBtnFace : clWindow);
  if (Type == ctRadioButton) C->Ellipse(X, Y, X + kCheckSize, Y + kCheckSize);
  else C->Rectangle(X, Y, X + kCheckSize, Y + kCheckSize);
  C->Pen()->SetColor(clWindowText);
  C->Brush()->SetColor(clWindowText);
  if (State == csCheckedNormal || State == csCheckedPressed) {
    if (Type == ctRadioButton) {
      // The radio dot is inset four pixels on each side of the 13-pixel circle.
      C->Ellipse(X + 4, Y + 4, X + kCheckSize - 4, Y + kCheckSize - 4);
    } else {
      // A tick two pixels thick.
      for (int d = 0; d < 2; ++d) C->Polyline({Point(X + 3, Y + 6 + d), Point(X + 5, Y + 8 + d), Point(X + 10, Y + 3 + d)});
    }
  } else if (State == csMixedNormal || State == csMixedPressed) {
    // The mixed state is a filled square inset three pixels, 7 by 7 inside the 13-pixel box.
    C->FillRect(TRect{X + 3, Y + 3, X + kCheckSize - 3, Y + kCheckSize - 3});
  }
}

void TBaseVirtualTree::PaintButton(TCanvas* C, int X, int Y, bool IsExpanded) {
  C->Pen()->SetColor(FColors->TreeLineColor());
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(clWindow);
  C->Rectangle(X, Y, X + kButtonSize, Y + kButtonSize);
  C->Pen()->SetColor(clWindowText);
  // With a 9-pixel box the centre is at offset 4. The minus sign runs from offset 2 to 7, and the
  // vertical stroke is added only for collapsed nodes, which makes a plus.
  int cy = Y + kButtonSize / 2, cx = X + kButtonSize / 2;
  C->MoveTo(X + 2, cy);
  C->LineTo(X + kButtonSize - 2, cy);
  if (!IsExpanded) {
    C->MoveTo(cx, Y + 2);
    C->LineTo(cx, Y + kButtonSize - 2);
  }
}

void TBaseVirtualTree::Paint() {
  TCanvas* C = Canvas();
  TRect clip = C->ClipRect();
  TRect area = NodeArea();
  C->Font()->Assign(Font());
  PaintHeader(C, clip);
  // Rows are painted only where the clip and the node area overlap. An empty overlap skips the row
  // search, and the clip rectangle keeps drawing inside its bounds.
  int top = std::max(clip.Top, area.Top);
  int bottom = std::min(clip.Bottom, area.Bottom);
  const TVTPaintOptions po = FOptions->PaintOptions();
  const TVTSelectionOptions so = FOptions->SelectionOptions();
  const bool focused = HandleAllocated() && GetFocus() == Handle();
  const bool fullRow = so.Contains(toFullRowSelect);
  // toAlwaysHideSelection hides the selection in every case. toHideSelection hides it only while
  // the tree lacks focus.
  const bool showSel = !po.Contains(toAlwaysHideSelection) && (focused || !po.Contains(toHideSelection));
  const TColor selColor = focused ? FColors->FocusedSelectionColor() : FColors->UnfocusedSelectionColor();
  const TColor selBorder = focused ? FColors->FocusedSelectionBorderColor() : FColors->UnfocusedSelectionBorderColor();
  const int width = ClientWidth();
  const TColumnIndex mainCol = MainColumnIndex();
  std::vector<TColumnIndex> cols;
  if (FHeader->UseColumns()) cols = FHeader->Columns()->VisibleOrder();
  else cols.push_back(NoColumn);

  int rowTop = top;
  PVirtualNode node = nullptr;
  // The trailing argument receives the top of the row found. It is used as the running y for every
  // row below.
  if (top < bottom) node = GetNodeAt(0, top, true, rowTop);
  C->Brush()->SetStyle(bsSolid);
  // If the first row found starts below top, the strip above it gets the background colour.
  if (node && rowTop > top) {
    C->Brush()->SetColor(Color());
    C->FillRect(TRect{0, top, width, rowTop});
  }
  // widest starts at the known maximum, so the horizontal range can only grow during a paint.
  int widest = FMaxNodeWidth;
  while (node && rowTop < bottom) {
    // Nodes are initialised as they are painted, so each row's height and state are set before
    // use.
    InitNode(node);
    const int h = node->NodeHeight;
    TRect row{0, rowTop, width, rowTop + h};
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    C->FillRect(row);
    const bool sel = showSel && node->States.Contains(vsSelected);
    if (sel && fullRow) {
      C->Brush()->SetColor(selColor);
      C->Pen()->SetColor(selBorder);
      C->Rectangle(row);
    }
    for (TColumnIndex col : cols) {
      int l, r;
      ColumnBounds(col, l, r);
      // Column-space bounds become client coordinates by adding FOffsetX. Cells outside the clip
      // are skipped without painting.
      TRect cell{l + FOffsetX, rowTop, r + FOffsetX, rowTop + h};
      if (cell.Right <= clip.Left || cell.Left >= clip.Right) continue;
      TRect content = cell;
      const bool isMain = col == mainCol;
      if (isMain) {
        TNodeLayout lay = LayoutNode(node, cell.Left);
        int levels = NodeIndentLevel(node);
        if (po.Contains(toShowTreeLines) && levels > 0) {
          // Dotted lines: one vertical per ancestor level that continues below, and this node's elbow.
          TColor lc = FColors->TreeLineColor();
          auto vline = [&](int x, int y0, int y1) {
            // The dot start is aligned to the parity of x+y, so dots fall on one fixed
            // checkerboard. Rows painted separately then join up: for x = 13 and y0 = 20 the first
            // dot is at y = 21.
            for (int y = y0 + ((y0 + x) & 1); y < y1; y += 2) C->SetPixels(x, y, lc);
          };
          auto hline = [&](int x0, int x1, int y) {
            for (int x = x0 + ((x0 + y) & 1); x < x1; x += 2) C->SetPixels(x, y, lc);
          };
          int mid = rowTop + h / 2;
          int bx = lay.ButtonLeft + FIndent / 2;
          // The very first top-level node starts its vertical line at the middle of its row. A
          // node with no next visible sibling ends its line just below the middle, which gives an
          // elbow instead of a tee.
          bool first = node->Parent == FRoot && !GetPreviousVisibleSibling(node);
          vline(bx, first ? mid : rowTop, GetNextVisibleSibling(node) ? rowTop + h : mid + 1);
          hline(bx, lay.ButtonLeft + FIndent, mid);
          int x = lay.ButtonLeft;
          // Moving left one indent per ancestor, a line is drawn only where that ancestor has a
          // later visible sibling. The walk stops at the root or when the next step would fall
          // left of the cell margin.
          for (PVirtualNode p = node->Parent; p != FRoot && x - FIndent >= cell.Left + FMargin; p = p->Parent) {
            x -= FIndent;
            if (GetNextVisibleSibling(p)) vline(x + FIndent / 2, rowTop, rowTop + h);
          }
        }
        if (po.Contains(toShowButtons) && levels > 0 && HasChildren(node)) {
          // The button is centred in its indent slot: with FIndent 18 it sits (18-9)/2 = 4 pixels
          // in.
          int bx = lay.ButtonLeft + (FIndent - kButtonSize) / 2;
          PaintButton(C, bx, rowTop + (h - kButtonSize) / 2, node->States.Contains(vsExpanded));
        }
        if (lay.CheckLeft >= 0)
          PaintCheckBox(C, lay.CheckLeft + 1, rowTop + (h - kCheckSize) / 2, node->CheckState, node->CheckType);
        // In the main column the content starts after the indent, button and check box. In other
        // columns it is the whole cell.
        content.Left = lay.ContentLeft;
      }
      if (OnBeforeCellPaint) OnBeforeCellPaint(this, C, node, col, cpmPaint, cell, content);
      if (sel && !fullRow && isMain) {
        // Without full-row select, the highlight covers only the node's own width from the content
        // start, cut off at the cell's right edge.
        int w = DoGetNodeWidth(node, col, C);
        TRect sr{content.Left, rowTop, std::min(content.Right, content.Left + w), rowTop + h};
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(selColor);
        C->Pen()->SetColor(selBorder);
        C->Rectangle(sr);
      }
      TVTPaintInfo info;
      info.Canvas = C;
      info.Node = node;
      info.Column = col;
      info.CellRect = cell;
      info.ContentRect = content;
      // Other columns are reported as selected only under full-row select.
      info.Selected = sel && (fullRow || isMain);
      info.Focused = node == FFocusedNode && focused;
      // The font is reset before every cell, so a colour that one cell's painting changed (the
      // string tree's selection text colour, for one) does not carry into the next.
      C->Font()->Assign(Font());
      DoPaintNode(info);
      if (col == NoColumn) {
        // Subtracting FOffsetX turns the client x back into tree space, which keeps the measured
        // width independent of the scroll position. This is tracked only in the single-column
        // layout.
        int w = content.Left - FOffsetX + DoGetNodeWidth(node, col, C);
        widest = std::max(widest, w);
      }
      if (OnAfterCellPaint) OnAfterCellPaint(this, C, node, col, cell);
      if (po.Contains(toShowVertGridLines) && col != NoColumn) {
        C->Pen()->SetColor(FColors->GridLineColor());
        C->MoveTo(cell.Right - 1, rowTop);
        C->LineTo(cell.Right - 1, rowTop + h);
      }
      if (isMain && node == FFocusedNode && focused && !po.Contains(toHideFocusRect)) {
        // The focus rectangle covers the row under full-row select. Otherwise it covers the same
        // span as the partial selection highlight.
        TRect fr = fullRow ? row : TRect{content.Left, rowTop, std::min(content.Right, content.Left + DoGetNodeWidth(node, col, C)), rowTop + h};
        C->Brush()->SetStyle(bsSolid);
        C->DrawFocusRect(fr);
      }
    }
    if (po.Contains(toShowHorzGridLines)) {
      C->Pen()->SetColor(FColors->GridLineColor());
      // The horizontal grid line uses the row's last pixel, so row heights include it.
      C->MoveTo(0, rowTop + h - 1);
      C->LineTo(width, rowTop + h - 1);
    }
    rowTop += h;
    node = GetNextVisible(node);
  }
  // Space below the last row down to the clip bottom gets the background colour.
  if (rowTop < bottom) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    C->FillRect(TRect{0, rowTop, width, bottom});
  }
  if (widest > FMaxNodeWidth && !FHeader->UseColumns()) {
    // Only the single-column layout learns its width from painting. The scroll bars are updated
    // only when the range grows.
    FMaxNodeWidth = widest;
    // The horizontal range grew: the bar follows.
    UpdateScrollBars(false);
  }
}

// ---------------------------------------------------------------------------------------------
// String and draw trees
// ---------------------------------------------------------------------------------------------
void TCustomVirtualStringTree::DoPaintNode(TVTPaintInfo& PI) {
  TCanvas* C = PI.Canvas;
  TVSTTextType tt = ttNormal;
  // Selected cells switch to the selection text colour. Paint resets the font before the next
  // cell.
  if (PI.Selected) C->Font()->SetColor(Colors()->SelectionTextColor());
  // OnPaintText runs before the text is fetched, so it can adjust the canvas font for this cell.
  if (OnPaintText) OnPaintText(this, C, PI.Node, PI.Column, tt);
  std::string s = Text(PI.Node, PI.Column);
  if (s.empty()) return;
  // TextMargin is taken off both sides. Empty text, or a margin that leaves no width, ends the
  // call without drawing.
  TRect r{PI.ContentRect.Left + TextMargin(), PI.ContentRect.Top, PI.ContentRect.Right - TextMargin(),
          PI.ContentRect.Bottom};
  if (r.Right <= r.Left) return;
  TTextFormat f{tfSingleLine, tfVerticalCenter, tfEndEllipsis, tfNoPrefix};
  TAlignment a = taLeftJustify;
  // Only a real column index reads a column's alignment. NoColumn and out-of-range indexes stay
  // left-aligned.
  if (PI.Column >= 0 && PI.Column < Header()->Columns()->Count()) a = Header()->Columns()->Items(PI.Column)->Alignment();
  f.Include(a == taCenter ? tfCenter : a == taRightJustify ? tfRight : tfLeft);
  C->Brush()->SetStyle(bsClear);
  C->TextRect(r, s, f);
  C->Brush()->SetStyle(bsSolid);
}

int TCustomVirtualStringTree::DoGetNodeWidth(PVirtualNode Node, TColumnIndex Column, TCanvas* C) {
  std::string s = Text(Node, Column);
  // The width uses the canvas's current font and adds the same margin on both sides that
  // DoPaintNode leaves.
  return C->TextWidth(s) + 2 * TextMargin();
}

void TCustomVirtualDrawTree::DoPaintNode(TVTPaintInfo& PI) {
  // Drawing is left entirely to OnDrawNode. Without a handler the cell shows only the background
  // and the selection that Paint draws.
  if (OnDrawNode) OnDrawNode(this, PI);
}

int TCustomVirtualDrawTree::DoGetNodeWidth(PVirtualNode Node, TColumnIndex Column, TCanvas* C) {
  // Without OnGetNodeWidth the width is 0. The selection and focus rectangles then have no width,
  // and the horizontal range never grows.
  int w = 0;
  if (OnGetNodeWidth) OnGetNodeWidth(this, C, Node, Column, w);
  return w;
}

// ---------------------------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------------------------
void TBaseVirtualTree::Dispatch(TMessage& M) {
  switch (M.Msg) {
    // Asking for arrows and characters keeps dialog navigation from taking those keys away from
    // KeyDown and KeyPress.
    case WM_GETDLGCODE: M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case WM_VSCROLL:
      // A zero LParam marks the window's own scroll bars, as opposed to a separate scroll-bar
      // control. Only those go to the tree's handler.
      if (M.LParam == 0 && HandleAllocated()) return WMVScroll(M);
      break;
    case WM_HSCROLL:
      if (M.LParam == 0 && HandleAllocated()) return WMHScroll(M);
      break;
    // Paint fills every pixel, so background erasing is reported as done. This avoids a flash
    // before each paint.
    case WM_ERASEBKGND: M.Result = 1; return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TCustomControl::Dispatch(M);
      // Selection colours depend on the focus.
      if (!FSelection.empty() || FFocusedNode) Invalidate();
      return;
    default: break;
  }
  TCustomControl::Dispatch(M);
}

void TBaseVirtualTree::DoEnter() { TCustomControl::DoEnter(); }
void TBaseVirtualTree::DoExit() { TCustomControl::DoExit(); }

bool TBaseVirtualTree::HandleCheckClick(PVirtualNode Node) {
  // Returns false, without touching the node, when check support is off or the node has no check
  // box.
  if (!Node || !FOptions->MiscOptions().Contains(toCheckSupport) || Node->CheckType == ctNone) return false;
  ToggleCheck(Node);
  return true;
}

void TBaseVirtualTree::DoHeaderClick(TColumnIndex Column, TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnHeaderClick) OnHeaderClick(FHeader, Column, Button, Shift, X, Y);
}

void TBaseVirtualTree::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Clicking focuses the tree first, so the keys and the focused selection colours apply at once.
  if (CanFocus() && !Focused()) SetFocus();
  TCustomControl::MouseDown(Button, Shift, X, Y);
  int hh = FHeader->VisibleHeight();
  // Header clicks are only recorded here. They become a click, or a resize, in MouseUp and
  // MouseMove.
  if (Y < hh) {
    int cx = X - FOffsetX;
    if (!FHeader->UseColumns()) {
      // NoColumn marks a pending press in a header without columns. InvalidColumn, which MouseUp
      // resets to, means no press is pending.
      FHeaderPressColumn = NoColumn;
      return;
    }
    TVirtualTreeColumns* cols = FHeader->Columns();
    if (Button == mbLeft && FHeader->Options().Contains(hoColumnResize)) {
      int x = 0;
      for (TColumnIndex c : cols->VisibleOrder()) {
        // x accumulates each visible column's right edge in display order. A press within
        // kSizingGrip of an edge starts sizing that column if it is resizable. With an edge at 50,
        // cx from 47 to 53 grabs it. The first such edge found wins.
        x += cols->Items(c)->Width();
        if (std::abs(cx - x) <= kSizingGrip && cols->Items(c)->Options().Contains(coResizable)) {
          FSizingColumn = c;
          FSizingStartX = X;
          FSizingStartWidth = cols->Items(c)->Width();
          return;
        }
      }
    }
    // A press past the last column records NoColumn.
    FHeaderPressColumn = cols->ColumnFromPosition(cx);
    return;
  }
  THitInfo hit;
  GetHitTestInfoAt(X, Y, hit);
  PVirtualNode n = hit.HitNode;
  if (!n) {
    // A plain left click on empty space clears the selection. Ctrl or Shift clicks leave it alone.
    if (Button == mbLeft && !Shift.Contains(ssCtrl) && !Shift.Contains(ssShift)) ClearSelection();
    return;
  }
  InitNode(n);
  // A click on the expand button only toggles the node. Selection and focus stay as they are.
  if (Button == mbLeft && hit.HitPositions.Contains(hiOnItemButton)) {
    ToggleNode(n);
    return;
  }
  if (Button == mbLeft && hit.HitPositions.Contains(hiOnItemCheckbox) &&
      FOptions->MiscOptions().Contains(toCheckSupport)) {
    // The check box only records the press here. The toggle waits for MouseUp over the same box,
    // so dragging off it cancels.
    FCheckPressNode = n;
    return;
  }
  if (Button == mbRight && !FOptions->SelectionOptions().Contains(toRightClickSelect)) return;
  if (Button == mbMiddle && !FOptions->SelectionOptions().Contains(toMiddleClickSelect)) return;
  if (hit.HitColumn != NoColumn && hit.HitColumn != FFocusedColumn) {
    FFocusedColumn = hit.HitColumn;
  }
  // Ctrl+left click in multi-select toggles this node alone and makes it the anchor for a later
  // range. Every other click goes through MoveFocus with the shift state.
  if (IsMultiSelect() && Shift.Contains(ssCtrl) && Button == mbLeft) {
    FRangeAnchor = n;
    SetSelected(n, !n->States.Contains(vsSelected));
    SetFocusedNode(n);
  } else {
    MoveFocus(n, Shift);
  }
  if (Button == mbLeft && Shift.Contains(ssDouble)) {
    // The double-click handling runs after the focus move, so the double-clicked node is already
    // focused.
    if (FOptions->MiscOptions().Contains(toToggleOnDblClick) && HasChildren(n)) ToggleNode(n);
    if (OnNodeDblClick) OnNodeDblClick(this, hit);
  }
}

void TBaseVirtualTree::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (FSizingColumn != NoColumn) {
    TVirtualTreeColumn* c = FHeader->Columns()->Items(FSizingColumn);
    int old = c->Width();
    // The new width is the start width plus the drag distance, clamped by SetWidth. From 100 at X
    // = 200, a move to X = 230 asks for 130. The event fires only when the width really changes.
    c->SetWidth(FSizingStartWidth + (X - FSizingStartX));
    if (c->Width() != old && OnColumnResize) OnColumnResize(FHeader, FSizingColumn);
  }
}

void TBaseVirtualTree::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (FSizingColumn != NoColumn) {
    // The release that ends sizing does nothing else.
    FSizingColumn = NoColumn;
    return;
  }
  int hh = FHeader->VisibleHeight();
  if (FHeaderPressColumn != InvalidColumn) {
    TColumnIndex pressed = FHeaderPressColumn;
    FHeaderPressColumn = InvalidColumn;
    // The release must land in the header over the same column as the press. The column must also
    // allow clicks, except NoColumn, which is always reported.
    if (Y >= 0 && Y < hh) {
      TColumnIndex c = FHeader->UseColumns() ? FHeader->Columns()->ColumnFromPosition(X - FOffsetX) : NoColumn;
      if (c == pressed && (c == NoColumn || FHeader->Columns()->Items(c)->Options().Contains(coAllowClick)))
        DoHeaderClick(c, Button, Shift, X, Y);
    }
    return;
  }
  THitInfo hit;
  GetHitTestInfoAt(X, Y, hit);
  if (FCheckPressNode) {
    PVirtualNode n = FCheckPressNode;
    FCheckPressNode = nullptr;
    // The check box toggles only when the release is over the same node's check box.
    if (hit.HitNode == n && hit.HitPositions.Contains(hiOnItemCheckbox)) HandleCheckClick(n);
    return;
  }
  if (Button == mbLeft && hit.HitNode && OnNodeClick) OnNodeClick(this, hit);
}

void TBaseVirtualTree::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  // A key the base class consumed, by zeroing it, is not handled again.
  if (Key == 0) return;
  PVirtualNode n = FFocusedNode;
  PVirtualNode target = nullptr;
  int page = std::max(1, NodeArea().Height());
  switch (Key) {
    // At the first or last visible node, up and down stay put instead of losing focus. With no
    // focused node, both keys go to the first visible node.
    case VK_UP: target = n ? GetPreviousVisible(n) : GetFirstVisible(); if (!target) target = n; break;
    case VK_DOWN: target = n ? GetNextVisible(n) : GetFirstVisible(); if (!target) target = n; break;
    case VK_HOME: target = GetFirstVisible(); break;
    case VK_END: target = GetLastVisible(); break;
    case VK_PRIOR:
    case VK_NEXT: {
      if (!n) {
        target = GetFirstVisible();
        break;
      }
      std::int64_t top = GetNodeTop(n);
      // Paging moves by the node area's height in pixels from the focused node's top. From top 400
      // with a 200-pixel area, PgUp goes to the node at y 200. Positions past either end snap to
      // the first or last node.
      std::int64_t y = Key == VK_PRIOR ? top - page : top + page;
      int dummy;
      if (y < 0) target = GetFirstVisible();
      else if (y >= RangeY()) target = GetLastVisible();
      else target = GetNodeAt(0, int(std::min<std::int64_t>(y, INT_MAX)), false, dummy);
      break;
    }
    case VK_LEFT:
      if (!n) {
        // With no focused node, Left and Right scroll by one indent. Adding moves FOffsetX toward
        // 0, which shows more of the left side.
        SetOffsetX(FOffsetX + FIndent);
      } else if (Expanded(n) && HasChildren(n)) {
        SetExpanded(n, false);
      } else if (n->Parent != FRoot) {
        target = n->Parent;
      }
      break;
    case VK_RIGHT:
      if (!n) {
        SetOffsetX(FOffsetX - FIndent);
      } else {
        // The node is initialised first, so HasChildren and ChildrenCount are set. Right then
        // expands a collapsed node, or moves into an expanded one. The next visible node after an
        // expanded parent is its first child.
        InitNode(n);
        if (HasChildren(n) && !Expanded(n)) SetExpanded(n, true);
        else if (Expanded(n) && n->ChildrenCount > 0) target = GetNextVisible(n);
      }
      break;
    case VK_ADD:
      if (n) SetExpanded(n, true);
      break;
    case VK_SUBTRACT:
      if (n) SetExpanded(n, false);
      break;
    case VK_MULTIPLY:
      if (n) FullExpand(n);
      break;
    case VK_SPACE:
      // With check support, space toggles the check box. Without it, Ctrl+Space toggles the
      // selection in multi-select.
      if (n && FOptions->MiscOptions().Contains(toCheckSupport) && n->CheckType != ctNone) HandleCheckClick(n);
      else if (n && IsMultiSelect() && Shift.Contains(ssCtrl)) SetSelected(n, !n->States.Contains(vsSelected));
      break;
    case 'A':
      if (Shift.Contains(ssCtrl) && IsMultiSelect()) SelectAll(true);
      else return;
      break;
    default: return;
  }
  // Every handled key ends here with Key set to 0. Keys that return early keep their value for
  // other handlers.
  if (target) MoveFocus(target, Shift);
  Key = 0;
}

void TBaseVirtualTree::KeyPress(char32_t& Key) {
  TCustomControl::KeyPress(Key);
  PVirtualNode n = FFocusedNode;
  switch (Key) {
    // The character forms of +, - and * give the same expand, collapse and full-expand as the
    // numeric-pad keys in KeyDown.
    case U'+':
      if (n) SetExpanded(n, true);
      break;
    case U'-':
      if (n) SetExpanded(n, false);
      break;
    case U'*':
      if (n) FullExpand(n);
      break;
    default: return;
  }
  Key = 0;
}

bool TBaseVirtualTree::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  // A handler in the base class that takes the wheel stops the tree's own scrolling.
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  UINT lines = 3;
  SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  // A setting of zero lines means no scrolling, but the wheel is still reported as handled.
  if (lines == 0) return true;
  int step = int(lines) * FDefaultNodeHeight;
  // UINT(-1) is the system's page-scroll setting, WHEEL_PAGESCROLL.
  if (lines == UINT(-1)) step = NodeArea().Height();  // a page per notch
  // The step is scaled by notches. One notch of 120 with 3 lines and an 18-pixel default height
  // gives 54 pixels. The 64-bit product avoids overflow with large deltas.
  long long d = (long long)WheelDelta * step / WHEEL_DELTA;
  // Wheel-up (a positive delta) moves the offset toward 0, and the result never goes above 0.
  // Shift turns the wheel into horizontal scrolling.
  if (Shift.Contains(ssShift)) SetOffsetX(int(std::clamp<long long>(FOffsetX + d, INT_MIN, 0)));
  else SetOffsetY(int(std::clamp<long long>(FOffsetY + d, INT_MIN, 0)));
  return true;
}
