// TListView over "SysListView32". The component keeps the items; the window keeps their states
// and asks for every text and image through LVN_GETDISPINFO, which the component answers from
// its items (or, with owner data, from one stand-in item filled by OnData).
#include "vcl/ComCtrls.h"

#include "vcl/Canvas.h"

#include <algorithm>
#include <cstring>

#include "ControlsInternal.h"
#include "vcl/SysUtils.h"
#include "vcl/TypInfo.h"

// The names must keep the order of the TViewStyle values, the same order CreateParams uses to
// index its style table.
const TEnumInfo TViewStyleInfo{"TViewStyle", {"vsIcon", "vsSmallIcon", "vsList", "vsReport"}};

namespace {
// Gives the column Alignment property its published names.
const TEnumInfo TColumnAlignmentInfo{"TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}};

// Right and centre map to their LVCFMT flags; every other value is left-aligned.
int ColumnFormat(TAlignment a) {
  return a == taRightJustify ? LVCFMT_RIGHT : a == taCenter ? LVCFMT_CENTER : LVCFMT_LEFT;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// TListColumn / TListColumns

TClass TListColumn::StaticClass() {
  using T = TListColumn;
  // ImageIndex defaults to -1, which CreateWnd and UpdateColumn treat as having no header image.
  static const TClass c = TClassBuilder<T>("TListColumn", TCollectionItem::StaticClass())
                              .Item()
                              .Str("Caption", &T::Caption, &T::SetCaption, "")
                              .Int("Width", &T::Width, &T::SetWidth, 50)
                              .Enum("Alignment", &TColumnAlignmentInfo, &T::Alignment, &T::SetAlignment, taLeftJustify)
                              .Int("ImageIndex", &T::ImageIndex, &T::SetImageIndex, -1)
                              .Build();
  return c;
}

TListColumn::TListColumn(TCollection* Collection) : TCollectionItem(Collection) {}

// Returns null when the column is not in a TListColumns or that collection has no owner.
static TCustomListView* ColumnOwner(const TListColumn* c) {
  auto* cols = dynamic_cast<TListColumns*>(c->Collection());
  return cols ? cols->Owner() : nullptr;
}

// Changed(false) reaches TListColumns::Update with this item, so only this column is resent to the
// window.
void TListColumn::SetCaption(const std::string& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  Changed(false);
}

// While the window exists in report view, the live width (which the user may have dragged) is
// returned; otherwise the stored FWidth is.
int TListColumn::Width() const {
  TCustomListView* lv = ColumnOwner(this);
  if (lv && lv->HandleAllocated() && lv->ViewStyle() == vsReport)
    return int(SendMessage(lv->WindowHandle(), LVM_GETCOLUMNWIDTH, WPARAM(Index()), 0));
  return FWidth;
}

void TListColumn::SetWidth(int Value) {
  // The setter returns early only when both the stored and the live width already match. For
  // example, with a stored width of 50 and a column dragged to 80, SetWidth(50) still pushes 50.
  if (Value == FWidth && Value == Width()) return;
  FWidth = Value;
  Changed(false);
}

void TListColumn::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  Changed(false);
}

void TListColumn::SetImageIndex(int Value) {
  if (Value == FImageIndex) return;
  FImageIndex = Value;
  Changed(false);
}

// Copies the source's live width through Width(), then sends one Changed for all the fields.
void TListColumn::Assign(TPersistent* Source) {
  if (auto* c = dynamic_cast<TListColumn*>(Source)) {
    FCaption = c->FCaption;
    FWidth = c->Width();
    FAlignment = c->FAlignment;
    FImageIndex = c->FImageIndex;
    Changed(false);
    return;
  }
  TCollectionItem::Assign(Source);
}

TClass TListColumns::StaticClass() {
  static const TClass c = TClassBuilder<TListColumns>("TListColumns", TOwnedCollection::StaticClass()).Build();
  return c;
}

TListColumns::TListColumns(TCustomListView* AOwner)
    : TOwnedCollection(AOwner, TListColumn::StaticClass()), FOwner(AOwner) {}

// A null Item means the whole set changed, so all columns are rebuilt; otherwise only that column
// is updated.
void TListColumns::Update(TCollectionItem* Item) {
  if (!FOwner) return;
  if (Item) FOwner->UpdateColumn(Item->Index());
  else FOwner->UpdateColumns();
}

// ---------------------------------------------------------------------------------------------
// TListItem

TClass TListItem::StaticClass() {
  static const TClass c = TClassBuilder<TListItem>("TListItem", TPersistent::StaticClass()).Build();
  return c;
}

// Any change to the subitem strings reaches SubItemsChanged through OnChange, which repaints the
// row.
TListItem::TListItem(TListItems* AOwner) : FOwner(AOwner), FSubItems(std::make_unique<TStringList>()) {
  FSubItems->OnChange = [this](TObject* s) { SubItemsChanged(s); };
}

// The hook is cleared before FSubItems is destroyed along with the item's members, so no OnChange
// can reach SubItemsChanged then.
TListItem::~TListItem() { FSubItems->OnChange = nullptr; }

TCustomListView* TListItem::ListView() const { return FOwner ? FOwner->Owner() : nullptr; }

int TListItem::Index() const {
  if (FIndex >= 0) return FIndex;
  return FOwner ? FOwner->IndexOf(this) : -1;
}

void TListItem::SetCaption(const std::string& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  // The owner-data stand-in only carries what OnData gives: nothing to repaint.
  if (FIndex >= 0) return;
  // Repaints the row first, then reports the text change through OnChange.
  if (TCustomListView* lv = ListView()) {
    lv->InvalidateItem(Index());
    if (lv->OnChange) lv->OnChange(lv, this, ctText);
  }
}

void TListItem::SetImageIndex(int Value) {
  if (Value == FImageIndex) return;
  FImageIndex = Value;
  if (FIndex >= 0) return;
  if (TCustomListView* lv = ListView()) {
    lv->InvalidateItem(Index());
    if (lv->OnChange) lv->OnChange(lv, this, ctImage);
  }
}

void TListItem::SubItemsChanged(TObject*) {
  if (FIndex >= 0) return;
  if (TCustomListView* lv = ListView()) lv->InvalidateItem(Index());
}

// With a window, only the selected and focused bits are read from it; without a window, the cached
// FState is used.
UINT TListItem::State() const {
  TCustomListView* lv = ListView();
  if (lv && lv->HandleAllocated())
    return UINT(SendMessage(lv->WindowHandle(), LVM_GETITEMSTATE, WPARAM(Index()), LVIS_SELECTED | LVIS_FOCUSED));
  return FState;
}

void TListItem::SetState(UINT Value, UINT Mask) {
  TCustomListView* lv = ListView();
  if (lv && lv->HandleAllocated()) {
    LVITEM it;
    it.state = Value;
    it.stateMask = Mask;
    SendMessage(lv->WindowHandle(), LVM_SETITEMSTATE, WPARAM(Index()), reinterpret_cast<LPARAM>(&it));
    return;
  }
  // Without a window, only the masked bits are merged. For example, FState SELECTED|FOCUSED with
  // Value 0 and Mask SELECTED leaves FOCUSED; CreateWnd later passes this state to the window.
  FState = (FState & ~Mask) | (Value & Mask);
}

bool TListItem::Selected() const { return (State() & LVIS_SELECTED) != 0; }
void TListItem::SetSelected(bool Value) { SetState(Value ? LVIS_SELECTED : 0, LVIS_SELECTED); }
bool TListItem::Focused() const { return (State() & LVIS_FOCUSED) != 0; }
void TListItem::SetFocused(bool Value) { SetState(Value ? LVIS_FOCUSED : 0, LVIS_FOCUSED); }

TRect TListItem::DisplayRect(int Code) const {
  TCustomListView* lv = ListView();
  RECT r{};
  if (!lv || !lv->HandleAllocated()) return r;
  // The request code travels in Left, as LVM_GETITEMRECT expects. An empty rect is returned when
  // there is no window.
  r.Left = Code;
  SendMessage(lv->WindowHandle(), LVM_GETITEMRECT, WPARAM(Index()), reinterpret_cast<LPARAM>(&r));
  return r;
}

void TListItem::MakeVisible(bool PartialOK) {
  TCustomListView* lv = ListView();
  if (lv && lv->HandleAllocated())
    SendMessage(lv->WindowHandle(), LVM_ENSUREVISIBLE, WPARAM(Index()), PartialOK ? TRUE : FALSE);
}

// Caption and image go through the setters, and the subitems through Assign, so repaints and
// OnChange fire as they would for user edits.
void TListItem::Assign(TPersistent* Source) {
  if (auto* i = dynamic_cast<TListItem*>(Source)) {
    SetCaption(i->FCaption);
    FSubItems->Assign(i->FSubItems.get());
    SetImageIndex(i->FImageIndex);
    FData = i->FData;
    return;
  }
  TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------------------------
// TListItems

TClass TListItems::StaticClass() {
  static const TClass c = TClassBuilder<TListItems>("TListItems", TPersistent::StaticClass()).Build();
  return c;
}

TListItems::TListItems(TCustomListView* AOwner) : FOwner(AOwner) {}
TListItems::~TListItems() = default;

// Appending is simply inserting at Count().
TListItem* TListItems::Add() { return Insert(Count()); }

// Owner-data views keep no items and throw here. Index may equal the size, which appends.
TListItem* TListItems::Insert(int Index) {
  if (FOwner->OwnerData()) throw EInvalidOperation("Owner-data list views keep no items");
  if (Index < 0 || Index > int(FItems.size())) throw EListError(Format("List index out of bounds (%d)", Index));
  FItems.insert(FItems.begin() + Index, std::make_unique<TListItem>(this));
  TListItem* item = FItems[std::size_t(Index)].get();
  if (FOwner->HandleAllocated()) {
    LVITEM it;
    it.mask = LVIF_TEXT | LVIF_IMAGE;
    it.iItem = Index;
    // The window row gets callback text and image, so its contents are always fetched through
    // LVN_GETDISPINFO.
    it.pszText = LPSTR_TEXTCALLBACK();
    it.iImage = I_IMAGECALLBACK;
    SendMessage(FOwner->WindowHandle(), LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
  }
  // Inside BeginUpdate, ItemsChanged is deferred to the final EndUpdate.
  if (!FUpdateCount) FOwner->ItemsChanged();
  return item;
}

void TListItems::Delete(int Index) {
  if (FOwner->OwnerData()) {
    // In owner-data mode, any valid index shrinks the count by one, and an invalid one is silently
    // ignored; stored-item mode throws instead.
    if (Index >= 0 && Index < FCount) SetCount(FCount - 1);
    return;
  }
  if (Index < 0 || Index >= int(FItems.size())) throw EListError(Format("List index out of bounds (%d)", Index));
  if (FOwner->HandleAllocated()) SendMessage(FOwner->WindowHandle(), LVM_DELETEITEM, WPARAM(Index), 0);
  FItems.erase(FItems.begin() + Index);
  if (!FUpdateCount) FOwner->ItemsChanged();
}

// Clears both the stored items and the owner-data count, and empties the window.
void TListItems::Clear() {
  if (FOwner->HandleAllocated()) SendMessage(FOwner->WindowHandle(), LVM_DELETEALLITEMS, 0, 0);
  FItems.clear();
  FCount = 0;
  FOwner->ItemsChanged();
}

// Owner data counts FCount; otherwise the size of the stored vector.
int TListItems::Count() const { return FOwner->OwnerData() ? FCount : int(FItems.size()); }

void TListItems::SetCount(int Value) {
  if (!FOwner->OwnerData()) return;
  // Ignored unless in owner-data mode. A negative value becomes 0, and the window is told the new
  // count.
  FCount = std::max(0, Value);
  if (FOwner->HandleAllocated()) SendMessage(FOwner->WindowHandle(), LVM_SETITEMCOUNT, WPARAM(FCount), 0);
  FOwner->ItemsChanged();
}

TListItem* TListItems::Item(int Index) {
  if (FOwner->OwnerData()) {
    if (Index < 0 || Index >= FCount) throw EListError(Format("List index out of bounds (%d)", Index));
    if (!FTemp) FTemp = std::make_unique<TListItem>(this);
    FTemp->FIndex = Index;
    // Fields are reset directly, not through the setters, so the reset triggers no repaint or
    // OnChange.
    FTemp->FCaption.clear();
    FTemp->FSubItems->Clear();
    FTemp->FImageIndex = -1;
    FTemp->FData = nullptr;
    if (FOwner->OnData) FOwner->OnData(FOwner, FTemp.get());
    return FTemp.get();
  }
  if (Index < 0 || Index >= int(FItems.size())) throw EListError(Format("List index out of bounds (%d)", Index));
  return FItems[std::size_t(Index)].get();
}

int TListItems::IndexOf(const TListItem* Value) const {
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == Value) return int(i);
  return Value && Value == FTemp.get() ? Value->FIndex : -1;
}

void TListItems::BeginUpdate() {
  // Only the outermost BeginUpdate turns off redraw.
  if (FUpdateCount++ == 0 && FOwner->HandleAllocated()) SendMessage(FOwner->WindowHandle(), WM_SETREDRAW, FALSE, 0);
}

// An unbalanced call is ignored. The last EndUpdate turns redraw back on, repaints the whole
// client area and reports ItemsChanged once.
void TListItems::EndUpdate() {
  if (FUpdateCount <= 0) return;
  if (--FUpdateCount == 0) {
    if (FOwner->HandleAllocated()) {
      SendMessage(FOwner->WindowHandle(), WM_SETREDRAW, TRUE, 0);
      InvalidateRect(FOwner->WindowHandle(), nullptr, TRUE);
    }
    FOwner->ItemsChanged();
  }
}

// ---------------------------------------------------------------------------------------------
// TCustomListView

TClass TCustomListView::StaticClass() {
  using T = TCustomListView;
  // Publishes nothing; TListView adds the published properties through PublishListViewProperties.
  static const TClass c = TClassBuilder<T>("TCustomListView", TWinControl::StaticClass()).Build();
  return c;
}

TClass TListView::StaticClass() {
  static const TClass c = [] {
    TClassBuilder<TListView> b("TListView", TCustomListView::StaticClass());
    return PublishListViewProperties(b.Component()).Build();
  }();
  return c;
}

TCustomListView::TCustomListView(TComponent* AOwner)
    : TWinControl(AOwner),
      FColumns(std::make_unique<TListColumns>(this)),
      FItems(std::make_unique<TListItems>(this)),
      FSmallLink(std::make_unique<TChangeLink>()),
      FLargeLink(std::make_unique<TChangeLink>()) {
  // Keeps the current position and sets a default size of 250 by 150.
  SetBounds(Left(), Top(), 250, 150);
  SetTabStop(true);
  FColor = clWindow;
  FBrush->SetColor(clWindow);
  // Any change in either image list rebuilds both native image lists.
  FSmallLink->OnChange = [this](TObject*) { ApplyImages(); };
  FLargeLink->OnChange = [this](TObject*) { ApplyImages(); };
}

TCustomListView::~TCustomListView() {
  // DestroyHandle runs first, while the columns and items still exist; then the change links leave
  // the image lists, and the native image lists and font handle are freed.
  DestroyHandle();
  if (FSmallImages) FSmallImages->UnRegisterChanges(FSmallLink.get());
  if (FLargeImages) FLargeImages->UnRegisterChanges(FLargeLink.get());
  if (FSmallHandle) ImageList_Destroy(FSmallHandle);
  if (FLargeHandle) ImageList_Destroy(FLargeHandle);
  if (FFontHandle) DeleteObject(FFontHandle);
}

void TCustomListView::CreateParams(TCreateParams& P) {
  TWinControl::CreateParams(P);
  WNDCLASS native;
  // The window class borrows the native list view's window procedure and class style when
  // WC_LISTVIEW is registered.
  if (GetClassInfo(nullptr, WC_LISTVIEW, &native)) {
    P.WindowClass.lpfnWndProc = native.lpfnWndProc;
    P.WindowClass.style = native.style;
  }
  static const DWORD views[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
  // Indexed by FViewStyle, so the table must follow the TViewStyle order.
  P.Style |= views[FViewStyle];
  if (FOwnerData) P.Style |= LVS_OWNERDATA;
  if (!FMultiSelect) P.Style |= LVS_SINGLESEL;
  if (!FHideSelection) P.Style |= LVS_SHOWSELALWAYS;
  if (!FShowColumnHeaders) P.Style |= LVS_NOCOLUMNHEADER;
  if (!FReadOnly) P.Style |= LVS_EDITLABELS;
}

void TCustomListView::CreateWnd() {
  TWinControl::CreateWnd();
  HWND h = WindowHandle();
  ApplyFont();
  DWORD ex = (FRowSelect ? LVS_EX_FULLROWSELECT : 0) | (FGridLines ? LVS_EX_GRIDLINES : 0);
  // The mask limits the change to the full-row-select and grid-line bits.
  SendMessage(h, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES, ex);
  ApplyImages();
  for (int i = 0; i < FColumns->Count(); ++i) {
    TListColumn* c = FColumns->Items(i);
    LVCOLUMN col;
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM | LVCF_IMAGE;
    // The caption is copied into a local buffer because pszText needs a writable pointer; the copy
    // lives until SendMessage returns.
    std::string text = c->FCaption;
    col.pszText = text.data();
    // Stored fields are used because the window has just been created and holds no live widths
    // yet.
    col.cx = c->FWidth;
    col.fmt = ColumnFormat(c->FAlignment) | (c->FImageIndex >= 0 ? LVCFMT_IMAGE : 0);
    col.iSubItem = i;
    col.iImage = c->FImageIndex;
    SendMessage(h, LVM_INSERTCOLUMN, WPARAM(i), reinterpret_cast<LPARAM>(&col));
  }
  // Owner data only sets a row count; stored items are inserted in order with callback text and
  // their cached selection and focus state.
  if (FOwnerData) {
    SendMessage(h, LVM_SETITEMCOUNT, WPARAM(FItems->FCount), 0);
  } else {
    for (int i = 0; i < int(FItems->FItems.size()); ++i) {
      TListItem* item = FItems->FItems[std::size_t(i)].get();
      LVITEM it;
      it.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE;
      it.iItem = i;
      it.pszText = LPSTR_TEXTCALLBACK();
      it.iImage = I_IMAGECALLBACK;
      it.state = item->FState;
      it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      SendMessage(h, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
    }
  }
}

void TCustomListView::DestroyWnd() {
  // The states outlive the window.
  if (HWND h = WindowHandle()) {
    // Selection and focus are read back only for stored items, since owner-data rows keep no
    // state. Column widths are read back too, so dragged widths survive RecreateWnd.
    if (!FOwnerData)
      for (int i = 0; i < int(FItems->FItems.size()); ++i)
        FItems->FItems[std::size_t(i)]->FState =
            UINT(SendMessage(h, LVM_GETITEMSTATE, WPARAM(i), LVIS_SELECTED | LVIS_FOCUSED));
    for (int i = 0; i < FColumns->Count(); ++i)
      FColumns->Items(i)->FWidth = int(SendMessage(h, LVM_GETCOLUMNWIDTH, WPARAM(i), 0));
  }
  TWinControl::DestroyWnd();
}

void TCustomListView::ApplyFont() {
  if (!HandleAllocated()) return;
  // The old font handle is deleted before a new one is made from Font(). Text and background
  // colours are resolved through ColorToRGB.
  if (FFontHandle) DeleteObject(FFontHandle);
  FFontHandle = CreateFontHandle(Font());
  SendMessage(WindowHandle(), WM_SETFONT, WPARAM(FFontHandle), TRUE);
  SendMessage(WindowHandle(), LVM_SETTEXTCOLOR, 0, LPARAM(ColorToRGB(Font()->Color())));
  SendMessage(WindowHandle(), LVM_SETBKCOLOR, 0, LPARAM(ColorToRGB(Color())));
}

void TCustomListView::CMFontChanged(TMessage& M) {
  TWinControl::CMFontChanged(M);
  ApplyFont();
}

static HIMAGELIST BuildImageList(TCustomImageList* list) {
  if (!list) return nullptr;
  // Copies the images into a new native list with 32-bit colour, initial room for Count images and
  // growth of 4. A null list gives a null handle, which removes the image list from the window.
  HIMAGELIST h = ImageList_Create(list->Width(), list->Height(), ILC_COLOR32, list->Count(), 4);
  for (int i = 0; i < list->Count(); ++i)
    if (const TBitmap32* b = list->Image(i)) ImageList_AddBitmap32(h, *b);
  return h;
}

void TCustomListView::ApplyImages() {
  if (!HandleAllocated()) return;
  HWND h = WindowHandle();
  // The new lists are installed before the old handles are destroyed, so the window never holds a
  // destroyed list.
  HIMAGELIST small = BuildImageList(FSmallImages), large = BuildImageList(FLargeImages);
  SendMessage(h, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small));
  SendMessage(h, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(large));
  if (FSmallHandle) ImageList_Destroy(FSmallHandle);
  if (FLargeHandle) ImageList_Destroy(FLargeHandle);
  FSmallHandle = small;
  FLargeHandle = large;
}

// The change link and free notification move from the old list to the new one. The free
// notification is what makes Notification clear the field when the list is destroyed.
void TCustomListView::ChangeImageList(TCustomImageList*& Field, TCustomImageList* Value, TChangeLink* Link) {
  if (Field == Value) return;
  if (Field) {
    Field->UnRegisterChanges(Link);
    Field->RemoveFreeNotification(this);
  }
  Field = Value;
  if (Field) {
    Field->RegisterChanges(Link);
    Field->FreeNotification(this);
  }
  ApplyImages();
}

void TCustomListView::SetSmallImages(TCustomImageList* Value) { ChangeImageList(FSmallImages, Value, FSmallLink.get()); }
void TCustomListView::SetLargeImages(TCustomImageList* Value) { ChangeImageList(FLargeImages, Value, FLargeLink.get()); }

void TCustomListView::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Each field is checked separately, so one list used for both small and large images clears
  // both.
  if (AComponent == FSmallImages) {
    FSmallImages = nullptr;
    ApplyImages();
  }
  if (AComponent == FLargeImages) {
    FLargeImages = nullptr;
    ApplyImages();
  }
}

// These style bits are fixed when the window is created, so any change recreates it.
void TCustomListView::SetStyleBit(bool& Field, bool Value) {
  if (Field == Value) return;
  Field = Value;
  RecreateWnd();
}

void TCustomListView::SetViewStyle(TViewStyle Value) {
  if (Value == FViewStyle) return;
  FViewStyle = Value;
  RecreateWnd();
}

void TCustomListView::SetOwnerData(bool Value) {
  if (Value == FOwnerData) return;
  // The stored items and the count are dropped before the mode changes, so neither mode starts
  // with leftovers from the other.
  FItems->FItems.clear();
  FItems->FCount = 0;
  SetStyleBit(FOwnerData, Value);
}

void TCustomListView::SetRowSelect(bool Value) {
  // Extended styles can change on a live window, so no recreation is needed.
  FRowSelect = Value;
  if (HandleAllocated())
    SendMessage(WindowHandle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, Value ? LVS_EX_FULLROWSELECT : 0);
}

void TCustomListView::SetGridLines(bool Value) {
  FGridLines = Value;
  if (HandleAllocated())
    SendMessage(WindowHandle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, Value ? LVS_EX_GRIDLINES : 0);
}

void TCustomListView::SetShowColumnHeaders(bool Value) { SetStyleBit(FShowColumnHeaders, Value); }
void TCustomListView::SetReadOnly(bool Value) { SetStyleBit(FReadOnly, Value); }
void TCustomListView::SetMultiSelect(bool Value) { SetStyleBit(FMultiSelect, Value); }
void TCustomListView::SetHideSelection(bool Value) { SetStyleBit(FHideSelection, Value); }

void TCustomListView::UpdateColumn(int Index) {
  // Does nothing without a window or for an index out of range. LVCF_SUBITEM is left out because
  // the column already exists.
  if (!HandleAllocated() || Index < 0 || Index >= FColumns->Count()) return;
  TListColumn* c = FColumns->Items(Index);
  LVCOLUMN col;
  col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_IMAGE;
  std::string text = c->FCaption;
  col.pszText = text.data();
  col.cx = c->FWidth;
  col.fmt = ColumnFormat(c->FAlignment) | (c->FImageIndex >= 0 ? LVCFMT_IMAGE : 0);
  col.iImage = c->FImageIndex;
  SendMessage(WindowHandle(), LVM_SETCOLUMN, WPARAM(Index), reinterpret_cast<LPARAM>(&col));
}

void TCustomListView::UpdateColumns() {
  // Columns were added, removed or reordered: the window takes the whole set again.
  if (!HandleAllocated()) return;
  HWND h = WindowHandle();
  // Deletes column 0 until the call fails, which empties the header.
  while (SendMessage(h, LVM_DELETECOLUMN, 0, 0)) {
  }
  for (int i = 0; i < FColumns->Count(); ++i) {
    TListColumn* c = FColumns->Items(i);
    LVCOLUMN col;
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM | LVCF_IMAGE;
    std::string text = c->FCaption;
    col.pszText = text.data();
    col.cx = c->FWidth;
    col.fmt = ColumnFormat(c->FAlignment) | (c->FImageIndex >= 0 ? LVCFMT_IMAGE : 0);
    col.iSubItem = i;
    col.iImage = c->FImageIndex;
    SendMessage(h, LVM_INSERTCOLUMN, WPARAM(i), reinterpret_cast<LPARAM>(&col));
  }
}

void TCustomListView::InvalidateItem(int Index) {
  if (!HandleAllocated() || Index < 0) return;
  RECT r{};
  r.Left = LVIR_BOUNDS;
  if (SendMessage(WindowHandle(), LVM_GETITEMRECT, WPARAM(Index), reinterpret_cast<LPARAM>(&r))) {
    RECT c{};
    GetClientRect(WindowHandle(), &c);
    // The row rectangle is widened to the full client width, so every subitem column repaints.
    // Nothing is invalidated when the rect query fails.
    r.Left = c.Left;
    r.Right = c.Right;
    InvalidateRect(WindowHandle(), &r, TRUE);
  }
}

TListItem* TCustomListView::ItemOf(int Index) {
  // Out-of-range indexes, including -1 from window queries with no result, give null.
  if (Index < 0 || Index >= FItems->Count()) return nullptr;
  return FItems->Item(Index);
}

TListItem* TCustomListView::TopItem() {
  // Without a window, the first item is treated as the top item.
  if (!HandleAllocated()) return ItemOf(0);
  return ItemOf(int(SendMessage(WindowHandle(), LVM_GETTOPINDEX, 0, 0)));
}

int TCustomListView::VisibleRowCount() {
  if (!HandleAllocated()) return 0;
  return int(SendMessage(WindowHandle(), LVM_GETCOUNTPERPAGE, 0, 0));
}

TListItem* TCustomListView::Selected() {
  if (!HandleAllocated()) {
    // Without a window, the cached states are scanned; owner-data views have no stored items, so
    // this gives null.
    for (auto& it : FItems->FItems)
      if (it->FState & LVIS_SELECTED) return it.get();
    return nullptr;
  }
  return ItemOf(int(SendMessage(WindowHandle(), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)));
}

void TCustomListView::ClearSelection() {
  if (HandleAllocated()) {
    LVITEM it;
    it.state = 0;
    it.stateMask = LVIS_SELECTED;
    // Index -1 applies the state to every item.
    SendMessage(WindowHandle(), LVM_SETITEMSTATE, WPARAM(-1), reinterpret_cast<LPARAM>(&it));
    return;
  }
  for (auto& it : FItems->FItems) it->FState &= ~UINT(LVIS_SELECTED);
}

void TCustomListView::SetSelected(TListItem* Value) {
  // The selection is cleared first, so a null Value simply leaves nothing selected.
  ClearSelection();
  if (Value) Value->SetSelected(true);
}

int TCustomListView::SelCount() {
  if (HandleAllocated()) return int(SendMessage(WindowHandle(), LVM_GETSELECTEDCOUNT, 0, 0));
  return int(std::count_if(FItems->FItems.begin(), FItems->FItems.end(),
                           [](const auto& it) { return (it->FState & LVIS_SELECTED) != 0; }));
}

TListItem* TCustomListView::ItemFocused() {
  if (!HandleAllocated()) {
    for (auto& it : FItems->FItems)
      if (it->FState & LVIS_FOCUSED) return it.get();
    return nullptr;
  }
  return ItemOf(int(SendMessage(WindowHandle(), LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED)));
}

void TCustomListView::SetItemFocused(TListItem* Value) {
  if (Value) {
    Value->SetFocused(true);
  } else if (TListItem* f = ItemFocused()) {
    f->SetFocused(false);
  }
}

void TCustomListView::Scroll(int DX, int DY) {
  if (HandleAllocated()) SendMessage(WindowHandle(), LVM_SCROLL, WPARAM(DX), LPARAM(DY));
}

TListItem* TCustomListView::GetItemAt(int X, int Y) {
  if (!HandleAllocated()) return nullptr;
  LVHITTESTINFO hi;
  hi.pt = POINT{X, Y};
  // The hit-test index is passed through ItemOf, so a miss (-1) gives null.
  return ItemOf(int(SendMessage(WindowHandle(), LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi))));
}

bool TCustomListView::IsEditing() {
  return HandleAllocated() && SendMessage(WindowHandle(), LVM_GETEDITCONTROL, 0, 0) != 0;
}

void TCustomListView::WndProc(TMessage& M) {
  // Mouse buttons reach the window's own procedure first (selection, focus, clicks), then the
  // component's mouse events.
  if (M.Msg >= WM_LBUTTONDOWN && M.Msg <= WM_MBUTTONDBLCLK && HandleAllocated()) {
    // DefaultHandler may end up destroying the component; the guard tells whether it still exists
    // before any member is used again.
    TComponentRef guard(this);
    DefaultHandler(M);
    if (!guard.Alive()) return;
  }
  TWinControl::WndProc(M);
}

void TCustomListView::Dispatch(TMessage& M) {
  // CN_NOTIFY messages are handled by CNNotify and not passed on to TWinControl.
  if (M.Msg == CN_NOTIFY) return CNNotify(M);
  TWinControl::Dispatch(M);
}

void TCustomListView::CNNotify(TMessage& M) {
  auto* hdr = reinterpret_cast<NMHDR*>(M.LParam);
  // Every notification is answered with 0.
  M.Result = 0;
  if (!hdr) return;
  switch (hdr->code) {
    case LVN_GETDISPINFO: {
      auto* di = reinterpret_cast<NMLVDISPINFO*>(M.LParam);
      TListItem* item = ItemOf(di->item.iItem);
      if (!item) return;
      if (di->item.mask & LVIF_TEXT) {
        int sub = di->item.iSubItem;
        // The text is kept in the FDispText member so the pointer stays valid after return.
        // Subitem 0 is the caption and subitem n is SubItems[n-1]; for example, iSubItem 2 on an
        // item with one subitem gives an empty string.
        FDispText = sub == 0 ? item->Caption()
                             : (sub - 1 < item->SubItems()->Count() ? item->SubItems()->Strings(sub - 1) : "");
        di->item.pszText = FDispText.data();
      }
      if (di->item.mask & LVIF_IMAGE) di->item.iImage = item->ImageIndex();
      return;
    }
    case LVN_ITEMCHANGED: {
      auto* nm = reinterpret_cast<NMLISTVIEW*>(M.LParam);
      if (!(nm->uChanged & LVIF_STATE)) return;
      // Only state changes are reported. Index -1, which covers all items, gives a null item.
      TListItem* item = nm->iItem >= 0 ? ItemOf(nm->iItem) : nullptr;
      if (OnChange) OnChange(this, item, ctState);
      // OnSelectItem fires only when the selected bit actually flipped.
      if (((nm->uNewState ^ nm->uOldState) & LVIS_SELECTED) && OnSelectItem) {
        item = nm->iItem >= 0 ? ItemOf(nm->iItem) : nullptr;  // OnChange may have used the stand-in
        OnSelectItem(this, item, (nm->uNewState & LVIS_SELECTED) != 0);
      }
      return;
    }
    case LVN_COLUMNCLICK: {
      auto* nm = reinterpret_cast<NMLISTVIEW*>(M.LParam);
      // The clicked column index must be within FColumns before the handler gets that column.
      if (OnColumnClick && nm->iSubItem >= 0 && nm->iSubItem < FColumns->Count())
        OnColumnClick(this, FColumns->Items(nm->iSubItem));
      return;
    }
    case HDN_ENDTRACK: {
      auto* nm = reinterpret_cast<NMHEADER*>(M.LParam);
      // Stores the width the user dragged to, so it survives window recreation and serves Width()
      // when there is no window.
      if (nm->iItem >= 0 && nm->iItem < FColumns->Count() && nm->pitem && (nm->pitem->mask & HDI_WIDTH))
        FColumns->Items(nm->iItem)->FWidth = nm->pitem->cxy;
      return;
    }
    default: return;
  }
}
