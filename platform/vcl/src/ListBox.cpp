// TCustomListBox / TListBox over the window system's "ListBox" class.
#include "vcl/ListBox.h"

#include <algorithm>
#include <cstring>

#include "ControlsInternal.h"
#include "vcl/Canvas.h"
#include "vcl/SysUtils.h"
#include "vcl/TypInfo.h"
#include "win/ListBox.h"

// Wraps the window system's "ListBox" control. TListBoxStrings keeps the item text and objects in
// the owner's FList and repeats each edit in the window through WinInsert, WinDelete and WinReset,
// which do nothing while no handle exists. CreateWnd fills a new window from FList, or for
// lbVirtual sets only a count. It then restores the caret, selection and top item that DestroyWnd
// saved in the FSaved fields, so state survives the RecreateWnd that many setters trigger.
// Drawing, measuring and click notifications arrive as CN_ messages that Dispatch routes to
// handlers here. Maps TListBoxStyle values to the names used for the Style property.
const TEnumInfo TListBoxStyleInfo{"TListBoxStyle", {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable", "lbVirtual"}};
namespace {
const TEnumInfo TListBorderStyleInfo{"TBorderStyle", {"bsNone", "bsSingle"}};

// Converts the native ODS_ item-state bits into the owner-draw state set. Any other bits are
// dropped.
TOwnerDrawState StateOf(UINT s) {
  TOwnerDrawState r;
  if (s & ODS_SELECTED) r.Include(odSelected);
  if (s & ODS_GRAYED) r.Include(odGrayed);
  if (s & ODS_DISABLED) r.Include(odDisabled);
  if (s & ODS_CHECKED) r.Include(odChecked);
  if (s & ODS_FOCUS) r.Include(odFocused);
  return r;
}

// Lowercases only ASCII A to Z. Every other byte, including bytes above 127, is left unchanged.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
// The window's sort order (byte-wise, ASCII letters folded).
bool LessFolded(const std::string& a, const std::string& b) {
  // Bytes are compared as unsigned, so bytes above 127 sort after ASCII. "a" comes before "B"
  // because 'a' < 'b'. When one string is a prefix of the other, the shorter one comes first, so
  // "ab" < "abc".
  std::size_t k = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < k; ++i) {
    unsigned char x = static_cast<unsigned char>(Fold(a[i])), y = static_cast<unsigned char>(Fold(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}
}  // namespace

// ----- Items --------------------------------------------------------------------------------------

TClass TListBoxStrings::StaticClass() {
  static const TClass c = TClassBuilder<TListBoxStrings>("TListBoxStrings", TStrings::StaticClass()).Build();
  return c;
}

// Counts stored strings only. SetStyle empties FList for lbVirtual and Insert refuses that style,
// so a virtual box reports 0 here.
int TListBoxStrings::Count() const { return int(FListBox->FList.size()); }

std::string TListBoxStrings::Get(int Index) const {
  if (Index < 0 || Index >= Count()) Error("List index out of bounds (%d)", Index);
  return FListBox->FList[std::size_t(Index)].S;
}

// Replacing an item removes it and inserts it again. With Sorted set, the new text moves to its
// sorted place, and the item's object goes with it. For example, Put(0,"d") on sorted ["a","c"]
// deletes "a" and inserts "d" at SortedIndex = 1.
void TListBoxStrings::Put(int Index, const std::string& S) {
  if (Index < 0 || Index >= Count()) Error("List index out of bounds (%d)", Index);
  TObject* obj = FListBox->FList[std::size_t(Index)].Obj;
  // The selection is read before Delete, because deleting the native string moves it. It is
  // restored only if the item lands at the index that was selected.
  int sel = FListBox->HandleAllocated() ? FListBox->ItemIndex() : -1;
  Delete(Index);
  if (FListBox->FSorted) Index = FListBox->SortedIndex(S);
  FListBox->FList.insert(FListBox->FList.begin() + Index, {S, obj});
  FListBox->WinInsert(Index, S);
  if (sel == Index) FListBox->SetItemIndex(Index);
}

TObject* TListBoxStrings::GetObject(int Index) const {
  if (Index < 0 || Index >= Count()) Error("List index out of bounds (%d)", Index);
  return FListBox->FList[std::size_t(Index)].Obj;
}

void TListBoxStrings::PutObject(int Index, TObject* AObject) {
  if (Index < 0 || Index >= Count()) Error("List index out of bounds (%d)", Index);
  FListBox->FList[std::size_t(Index)].Obj = AObject;
}

// Index may equal Count, which appends. FList is updated before the window so indices in both stay
// aligned.
void TListBoxStrings::Insert(int Index, const std::string& S) {
  if (FListBox->FStyle == lbVirtual) throw EInvalidOperation("A virtual list box has no strings");
  if (Index < 0 || Index > Count()) Error("List index out of bounds (%d)", Index);
  FListBox->FList.insert(FListBox->FList.begin() + Index, {S, nullptr});
  FListBox->WinInsert(Index, S);
}

int TListBoxStrings::Add(const std::string& S) {
  // For a sorted box the position comes from upper_bound, so a string equal to an existing one
  // when folded goes after it. Add returns that position.
  int at = FListBox->FSorted ? FListBox->SortedIndex(S) : Count();
  Insert(at, S);
  return at;
}

void TListBoxStrings::Delete(int Index) {
  if (Index < 0 || Index >= Count()) Error("List index out of bounds (%d)", Index);
  FListBox->FList.erase(FListBox->FList.begin() + Index);
  FListBox->WinDelete(Index);
}

void TListBoxStrings::Clear() {
  // WinReset also forgets the saved caret, top index and selection, which would otherwise point at
  // items that no longer exist.
  FListBox->FList.clear();
  FListBox->WinReset();
}

// Get validates both indices before anything changes. The window is updated by deleting and
// reinserting at each of the two positions.
void TListBoxStrings::Exchange(int Index1, int Index2) {
  if (Index1 == Index2) return;
  std::string a = Get(Index1), b = Get(Index2);
  TObject *oa = GetObject(Index1), *ob = GetObject(Index2);
  FListBox->FList[std::size_t(Index1)] = {b, ob};
  FListBox->FList[std::size_t(Index2)] = {a, oa};
  FListBox->WinDelete(Index1);
  FListBox->WinInsert(Index1, b);
  FListBox->WinDelete(Index2);
  FListBox->WinInsert(Index2, a);
}

// NewIndex is checked after the item is removed, so it is a position in the shortened list and may
// equal the new Count.
void TListBoxStrings::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  std::string s = Get(CurIndex);
  TObject* o = GetObject(CurIndex);
  Delete(CurIndex);
  if (NewIndex < 0 || NewIndex > Count()) Error("List index out of bounds (%d)", NewIndex);
  FListBox->FList.insert(FListBox->FList.begin() + NewIndex, {s, o});
  FListBox->WinInsert(NewIndex, s);
}

// Linear search that returns the first match under TStrings' CompareStrings, or -1.
int TListBoxStrings::IndexOf(const std::string& S) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(FListBox->FList[std::size_t(i)].S, S) == 0) return i;
  return -1;
}

// ----- The component ------------------------------------------------------------------------------

TClass TCustomListBox::StaticClass() {
  // Registers the published properties with their defaults and ranges. Count is written out only
  // when CountStored agrees.
  static const TClass c =
      TClassBuilder<TCustomListBox>("TCustomListBox", TWinControl::StaticClass())
          .Enum("Style", &TListBoxStyleInfo, &TCustomListBox::Style, &TCustomListBox::SetStyle, lbStandard)
          .Bool("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect, false)
          .Bool("ExtendedSelect", &TCustomListBox::ExtendedSelect, &TCustomListBox::SetExtendedSelect, true)
          .Bool("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted, false)
          .Int("Columns", &TCustomListBox::Columns, &TCustomListBox::SetColumns, 0, 0, 10000)
          .Bool("IntegralHeight", &TCustomListBox::IntegralHeight, &TCustomListBox::SetIntegralHeight, false)
          .Enum("BorderStyle", &TListBorderStyleInfo, &TCustomListBox::BorderStyle, &TCustomListBox::SetBorderStyle,
                bsSingle)
          .Int("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight, 16, 1, kListBoxMaxItemHeight)
          .Object("Items", &TStrings::StaticClass, &TCustomListBox::Items)
          .Int("ItemIndex", &TCustomListBox::ItemIndex, &TCustomListBox::SetItemIndex, -1)
          .Int("Count", &TCustomListBox::Count, &TCustomListBox::SetCount, 0, 0, 1 << 26)
          .StoredIf(&TCustomListBox::CountStored)
          .Build();
  return c;
}

TClass TListBox::StaticClass() {
  static const TClass c = TClassBuilder<TListBox>("TListBox", TCustomListBox::StaticClass()).Component().Build();
  return c;
}

// The control starts 121x97, takes part in tab order and uses the window background colour. FItems
// and FCanvas are owned and freed in the destructor.
TCustomListBox::TCustomListBox(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = {csSetCaption, csDoubleClicks, csOpaque};
  FWidth = 121;
  FHeight = 97;
  FItems = new TListBoxStrings(this);
  FCanvas = new TCanvas();
  SetTabStop(true);
  SetColor(clWindow);
}

TCustomListBox::~TCustomListBox() {
  // The window is destroyed before the items and canvas are freed. FFontHandle is created by
  // UpdateFont and owned by this control.
  DestroyHandle();
  delete FItems;
  delete FCanvas;
  if (FFontHandle) DeleteObject(FFontHandle);
}

// Copies the native ListBox class but registers it under this class's own name. Style flags come
// from the properties, and most property setters recreate the window so that new flags apply.
void TCustomListBox::CreateParams(TCreateParams& P) {
  TWinControl::CreateParams(P);
  WNDCLASS native;
  GetClassInfo(nullptr, "ListBox", &native);
  P.WindowClass = native;
  P.WindowClass.lpszClassName = nullptr;
  P.WinClassName = ClassName();
  P.Style |= WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_HASSTRINGS;
  if (!FIntegralHeight) P.Style |= LBS_NOINTEGRALHEIGHT;
  if (FMultiSelect) P.Style |= FExtendedSelect ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
  if (FColumns > 0) P.Style |= LBS_MULTICOLUMN;
  switch (FStyle) {
    case lbOwnerDrawFixed: P.Style |= LBS_OWNERDRAWFIXED; break;
    case lbOwnerDrawVariable: P.Style |= LBS_OWNERDRAWVARIABLE; break;
    // A virtual box drops LBS_HASSTRINGS and uses fixed owner draw with no data, so the window
    // stores only a count and each row is drawn through CNDrawItem using ItemText.
    case lbVirtual: P.Style = (P.Style & ~DWORD(LBS_HASSTRINGS)) | LBS_OWNERDRAWFIXED | LBS_NODATA; break;
    default: break;
  }
  if (FBorderStyle == bsSingle) P.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListBox::CreateWnd() {
  TWinControl::CreateWnd();
  HWND h = WindowHandle();
  // The id lets the parent find this control from a WM_MEASUREITEM (which names no window).
  SetWindowLongPtr(h, GWLP_ID, LONG_PTR(reinterpret_cast<std::uintptr_t>(h) & 0x7FFFFFFF));
  // The font is set before the items are inserted. Fixed-height styles get FItemHeight, and
  // standard boxes let the window size their rows from the font.
  UpdateFont();
  if (FStyle == lbOwnerDrawFixed || FStyle == lbVirtual) SendMessage(h, LB_SETITEMHEIGHT, 0, FItemHeight);
  UpdateColumnWidth();
  // Redraw is off while the window is filled and the saved state is restored, then turned back on
  // once.
  SendMessage(h, WM_SETREDRAW, FALSE, 0);
  if (FStyle == lbVirtual) {
    SendMessage(h, LB_SETCOUNT, WPARAM(FVirtualCount), 0);
  } else {
    // Storage is reserved for all items, then each string is appended with index -1, so the window
    // order matches FList.
    SendMessage(h, LB_INITSTORAGE, FList.size(), 0);
    for (const TItem& it : FList) SendMessage(h, LB_INSERTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(it.S.c_str()));
  }
  if (FMultiSelect) {
    // Selection is restored after the items exist, because LB_SETSEL and LB_SETCURSEL refer to
    // item indices. FSavedIndex is kept, since ItemIndex reads the window while a handle exists.
    for (int i : FSavedSelection) SendMessage(h, LB_SETSEL, TRUE, i);
    if (FSavedIndex >= 0) SendMessage(h, LB_SETCARETINDEX, WPARAM(FSavedIndex), 0);
  } else if (FSavedIndex >= 0) {
    SendMessage(h, LB_SETCURSEL, WPARAM(FSavedIndex), 0);
  }
  SendMessage(h, LB_SETTOPINDEX, WPARAM(FSavedTop), 0);
  SendMessage(h, WM_SETREDRAW, TRUE, 0);
  FSavedSelection.clear();
}

void TCustomListBox::DestroyWnd() {
  HWND h = WindowHandle();
  if (h) {
    // State is read before the base class destroys the window. Multi-select boxes save the caret,
    // and others save the current selection.
    FSavedIndex = int(SendMessage(h, FMultiSelect ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0));
    FSavedTop = int(SendMessage(h, LB_GETTOPINDEX, 0, 0));
    FSavedSelection.clear();
    if (FMultiSelect) {
      int n = int(SendMessage(h, LB_GETSELCOUNT, 0, 0));
      // A negative reply leaves the saved selection empty instead of resizing with a huge count.
      FSavedSelection.resize(std::size_t(std::max(0, n)));
      if (n > 0) SendMessage(h, LB_GETSELITEMS, WPARAM(n), reinterpret_cast<LPARAM>(FSavedSelection.data()));
    }
  }
  TWinControl::DestroyWnd();
}

void TCustomListBox::UpdateFont() {
  if (!HandleAllocated()) return;
  // The new font is given to the window before the old one is deleted, so the window never holds a
  // deleted font.
  HFONT old = FFontHandle;
  FFontHandle = CreateFontHandle(Font());
  SendMessage(WindowHandle(), WM_SETFONT, reinterpret_cast<WPARAM>(FFontHandle), TRUE);
  if (old) DeleteObject(old);
}

void TCustomListBox::UpdateColumnWidth() {
  // Each column gets an equal share of the client width, at least 1. A width of 121 with 4 columns
  // gives 30 per column.
  if (HandleAllocated() && FColumns > 0)
    SendMessage(WindowHandle(), LB_SETCOLUMNWIDTH, WPARAM(std::max(1, ClientWidth() / FColumns)), 0);
}

void TCustomListBox::CMFontChanged(TMessage& M) {
  TWinControl::CMFontChanged(M);
  UpdateFont();
}

void TCustomListBox::Resize() {
  TWinControl::Resize();
  UpdateColumnWidth();
}

// ----- Window side of the items -----------------------------------------------------------------

void TCustomListBox::WinInsert(int Index, const std::string& S) {
  if (HandleAllocated()) SendMessage(WindowHandle(), LB_INSERTSTRING, WPARAM(Index), reinterpret_cast<LPARAM>(S.c_str()));
}

void TCustomListBox::WinDelete(int Index) {
  if (HandleAllocated()) SendMessage(WindowHandle(), LB_DELETESTRING, WPARAM(Index), 0);
}

// Besides emptying the window, this resets the saved state used by CreateWnd and by the
// handle-less ItemIndex and TopIndex.
void TCustomListBox::WinReset() {
  if (HandleAllocated()) SendMessage(WindowHandle(), LB_RESETCONTENT, 0, 0);
  FSavedIndex = -1;
  FSavedTop = 0;
  FSavedSelection.clear();
}

// Binary search that requires FList to already be in LessFolded order. In
// ["apple","Banana","cherry"], "banana" folds equal to "Banana" and gets index 2.
int TCustomListBox::SortedIndex(const std::string& S) const {
  auto it = std::upper_bound(FList.begin(), FList.end(), S,
                             [](const std::string& s, const TItem& item) { return LessFolded(s, item.S); });
  return int(it - FList.begin());
}

std::string TCustomListBox::ItemText(int Index) const {
  // Virtual boxes ask OnData for the text. With no handler, or for an out-of-range index, the text
  // is empty.
  if (FStyle == lbVirtual) {
    std::string s;
    if (OnData) OnData(const_cast<TCustomListBox*>(this), Index, s);
    return s;
  }
  return Index >= 0 && Index < int(FList.size()) ? FList[std::size_t(Index)].S : std::string();
}

// ----- Properties ---------------------------------------------------------------------------------

void TCustomListBox::SetItems(TStrings* Value) {
  // A null source is ignored.
  if (Value) FItems->Assign(Value);
}

int TCustomListBox::Count() const { return FStyle == lbVirtual ? FVirtualCount : int(FList.size()); }

// Has an effect only in lbVirtual style. Negative counts become 0.
void TCustomListBox::SetCount(int Value) {
  if (FStyle != lbVirtual) return;
  FVirtualCount = std::max(0, Value);
  if (HandleAllocated()) SendMessage(WindowHandle(), LB_SETCOUNT, WPARAM(FVirtualCount), 0);
}

int TCustomListBox::ItemIndex() {
  // Without a window this returns the saved index, which SetItemIndex keeps within range.
  if (!HandleAllocated()) return FSavedIndex;
  return int(SendMessage(WindowHandle(), FMultiSelect ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0));
}

void TCustomListBox::SetItemIndex(int Value) {
  // Without a window, an out-of-range value is stored as -1. With a window, the value is passed on
  // as is.
  if (!HandleAllocated()) {
    FSavedIndex = Value >= 0 && Value < Count() ? Value : -1;
    return;
  }
  if (ItemIndex() == Value) return;
  if (FMultiSelect) SendMessage(WindowHandle(), LB_SETCARETINDEX, WPARAM(Value), 0);
  else SendMessage(WindowHandle(), LB_SETCURSEL, WPARAM(Value), 0);
}

void TCustomListBox::SetMultiSelect(bool Value) {
  if (FMultiSelect == Value) return;
  FMultiSelect = Value;
  RecreateWnd();
}

void TCustomListBox::SetExtendedSelect(bool Value) {
  if (FExtendedSelect == Value) return;
  FExtendedSelect = Value;
  RecreateWnd();
}

// Creates the window if needed, because selection lives only in the native control.
bool TCustomListBox::Selected(int Index) {
  if (Index < 0 || Index >= Count()) throw EListError(Format("List index out of bounds (%d)", Index));
  HandleNeeded();
  return SendMessage(WindowHandle(), LB_GETSEL, WPARAM(Index), 0) > 0;
}

void TCustomListBox::SetSelected(int Index, bool Value) {
  if (Index < 0 || Index >= Count()) throw EListError(Format("List index out of bounds (%d)", Index));
  HandleNeeded();
  // In single-select mode, a false value clears the selection only when this item is the current
  // one.
  if (FMultiSelect) SendMessage(WindowHandle(), LB_SETSEL, Value ? TRUE : FALSE, Index);
  else if (Value) SendMessage(WindowHandle(), LB_SETCURSEL, WPARAM(Index), 0);
  else if (ItemIndex() == Index) SendMessage(WindowHandle(), LB_SETCURSEL, WPARAM(-1), 0);
}

int TCustomListBox::SelCount() {
  // Returns -1 for single-select boxes without asking the window.
  if (!FMultiSelect) return -1;
  HandleNeeded();
  return int(SendMessage(WindowHandle(), LB_GETSELCOUNT, 0, 0));
}

int TCustomListBox::TopIndex() { return HandleAllocated() ? int(SendMessage(WindowHandle(), LB_GETTOPINDEX, 0, 0)) : FSavedTop; }

void TCustomListBox::SetTopIndex(int Value) {
  if (HandleAllocated()) SendMessage(WindowHandle(), LB_SETTOPINDEX, WPARAM(Value), 0);
  else FSavedTop = std::max(0, Value);
}

int TCustomListBox::ItemHeight() {
  // A standard box reports the height the window picked from the font. Owner-drawn styles report
  // FItemHeight.
  if (FStyle == lbStandard && HandleAllocated()) return int(SendMessage(WindowHandle(), LB_GETITEMHEIGHT, 0, 0));
  return FItemHeight;
}

void TCustomListBox::SetItemHeight(int Value) {
  // Values outside 1..kListBoxMaxItemHeight are ignored without error.
  if (Value <= 0 || Value > kListBoxMaxItemHeight || FItemHeight == Value) return;
  FItemHeight = Value;
  if (HandleAllocated() && (FStyle == lbOwnerDrawFixed || FStyle == lbVirtual))
    SendMessage(WindowHandle(), LB_SETITEMHEIGHT, 0, Value);
}

void TCustomListBox::SetStyle(TListBoxStyle Value) {
  if (FStyle == Value) return;
  // Switching to lbVirtual discards all strings and objects. Switching back does not restore them.
  if (Value == lbVirtual) FList.clear();
  FStyle = Value;
  RecreateWnd();
}

void TCustomListBox::SetSorted(bool Value) {
  if (FSorted == Value) return;
  FSorted = Value;
  // Turning sorting off keeps the current order and needs no new window. Turning it on uses a
  // stable sort, so strings equal when folded keep their relative order, then refills the window.
  if (!Value) return;
  std::stable_sort(FList.begin(), FList.end(), [](const TItem& a, const TItem& b) { return LessFolded(a.S, b.S); });
  RecreateWnd();
}

void TCustomListBox::SetColumns(int Value) {
  Value = std::max(0, Value);
  if (FColumns == Value) return;
  // Only crossing zero toggles LBS_MULTICOLUMN and forces a new window. Going from 0 to 3
  // recreates it, while going from 3 to 5 only recomputes the column width.
  bool styleChanges = (FColumns == 0) != (Value == 0);
  FColumns = Value;
  if (styleChanges) RecreateWnd();
  else UpdateColumnWidth();
}

void TCustomListBox::SetIntegralHeight(bool Value) {
  if (FIntegralHeight == Value) return;
  FIntegralHeight = Value;
  RecreateWnd();
}

void TCustomListBox::SetBorderStyle(TBorderStyle Value) {
  // Any value other than bsNone is treated as bsSingle.
  if (Value != bsNone) Value = bsSingle;
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  RecreateWnd();
}

// With Existing set, this returns -1 unless the point is over an item. Otherwise it returns a drop
// position: a point below the last of 5 items gives 5, and a point outside any row gives Count.
int TCustomListBox::ItemAtPos(TPoint Pos, bool Existing) {
  HandleNeeded();
  LRESULT r = SendMessage(WindowHandle(), LB_ITEMFROMPOINT, 0, MAKELPARAM(Pos.X, Pos.Y));
  int i = ListBoxItemFromPointIndex(r);
  if (i < 0 || i >= Count()) return Existing ? -1 : Count();
  if (ListBoxItemFromPointOutside(r)) {
    if (Existing) return -1;
    // Below the last item: one past the end (where a dropped item would go).
    RECT last{};
    SendMessage(WindowHandle(), LB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&last));
    return Pos.Y >= last.Bottom && i == Count() - 1 ? Count() : i;
  }
  return i;
}

TRect TCustomListBox::ItemRect(int Index) {
  HandleNeeded();
  RECT r{};
  // Raising the bound to at least 1 lets index 0 be queried in an empty box. Other indices out of
  // range give an empty rect.
  if (Index >= 0 && Index < std::max(1, Count())) SendMessage(WindowHandle(), LB_GETITEMRECT, WPARAM(Index), reinterpret_cast<LPARAM>(&r));
  return r;
}

void TCustomListBox::Clear() {
  // A virtual box clears by setting its count to 0, and other boxes clear their strings.
  if (FStyle == lbVirtual) SetCount(0);
  else FItems->Clear();
}

void TCustomListBox::ClearSelection() {
  if (!HandleAllocated()) {
    FSavedIndex = -1;
    FSavedSelection.clear();
    return;
  }
  if (FMultiSelect) SendMessage(WindowHandle(), LB_SETSEL, FALSE, -1);
  else SendMessage(WindowHandle(), LB_SETCURSEL, WPARAM(-1), 0);
}

void TCustomListBox::SelectAll() {
  if (FMultiSelect) {
    HandleNeeded();
    SendMessage(WindowHandle(), LB_SETSEL, TRUE, -1);
  }
}

void TCustomListBox::DeleteSelected() {
  if (FStyle == lbVirtual) return;
  if (!FMultiSelect) {
    int i = ItemIndex();
    if (i >= 0) FItems->Delete(i);
    return;
  }
  // Deleting from the end keeps the indices not yet visited valid. With 2 and 4 selected, 4 goes
  // first and 2 still names the same item.
  for (int i = Count() - 1; i >= 0; --i)
    if (Selected(i)) FItems->Delete(i);
}

// ----- Messages -----------------------------------------------------------------------------------

void TCustomListBox::Dispatch(TMessage& M) {
  // The three CN_ notifications are handled here, and every other message goes to the base class.
  switch (M.Msg) {
    case CN_DRAWITEM: return CNDrawItem(M);
    case CN_MEASUREITEM: return CNMeasureItem(M);
    case CN_COMMAND: return CNCommand(M);
    default: break;
  }
  TWinControl::Dispatch(M);
}

// The window selects first, then the mouse events are raised.
void TCustomListBox::WMMouse(TMessage& M) { NativeMouseFirst(M); }

void TCustomListBox::CNCommand(TMessage& M) {
  // The notification code is in the high word of WParam. A selection change raises Click, and a
  // double click raises DblClick.
  switch (HIWORD(M.WParam)) {
    case LBN_SELCHANGE: Click(); break;
    case LBN_DBLCLK: DblClick(); break;
    default: break;
  }
}

void TCustomListBox::CNDrawItem(TMessage& M) {
  auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(M.LParam);
  if (!dis) return;
  TOwnerDrawState state = StateOf(dis->itemState);
  // The DC is saved and restored around the canvas, and the canvas is detached afterwards, so it
  // never keeps a DC it does not own.
  int saved = SaveDC(dis->hDC);
  FCanvas->SetHandle(dis->hDC);
  FCanvas->Font()->Assign(Font());
  FCanvas->Brush()->Assign(Brush());
  // Highlight colours are set before DrawItem, so an OnDrawItem handler sees them already applied.
  if (state.Contains(odSelected)) {
    FCanvas->Brush()->SetColor(clHighlight);
    FCanvas->Font()->SetColor(clHighlightText);
  }
  // An itemID outside the item range, such as the focus row of an empty box, only fills the
  // background.
  if (int(dis->itemID) >= 0 && int(dis->itemID) < Count()) DrawItem(int(dis->itemID), dis->rcItem, state);
  else FCanvas->FillRect(dis->rcItem);
  if (state.Contains(odFocused)) DrawFocusRect(dis->hDC, &dis->rcItem);
  FCanvas->SetHandle(nullptr);
  RestoreDC(dis->hDC, saved);
  M.Result = 1;
}

void TCustomListBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
  if (OnDrawItem) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  FCanvas->FillRect(Rect);
  // The text is placed 2 pixels in and centred vertically using the height of "Wg". A 16-pixel row
  // with 13-pixel text starts 1 pixel down.
  FCanvas->TextOut(Rect.Left + 2, Rect.Top + (Rect.Height() - FCanvas->TextHeight("Wg")) / 2, ItemText(Index));
}

void TCustomListBox::CNMeasureItem(TMessage& M) {
  auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(M.LParam);
  if (!mis) return;
  // Only lbOwnerDrawVariable consults MeasureItem. The result is always clamped to
  // 1..kListBoxMaxItemHeight, so a handler returning 0 gives 1.
  int h = FItemHeight;
  if (FStyle == lbOwnerDrawVariable) MeasureItem(int(mis->itemID), h);
  mis->itemHeight = UINT(std::clamp(h, 1, kListBoxMaxItemHeight));
  M.Result = 1;
}

void TCustomListBox::MeasureItem(int Index, int& Height) {
  // Without an OnMeasureItem handler, Height keeps the FItemHeight value it came in with.
  if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}
