/*
 * Wraps the native tab control window and builds a page container on top of it. TCustomTabControl
 * keeps its style flags in fields and turns them into window style bits in CreateParams. When a
 * flag needs a new style, the window is recreated, and UpdateTabs rebuilds the tab items from the
 * virtual TabCaptions whenever a handle exists. FPendingIndex carries the selected tab across
 * handle recreation. TPageControl keeps an ordered list of TTabSheet pages and maps pages with
 * visible tabs to tab indexes. It shows the active page and hides the previous one, while sheets
 * join or leave through SetParent or SetPageControl, which call InsertPage and RemovePage.
 */
#include "vcl/TabControls.h"

#include <algorithm>

#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Canvas.h"
#include "vcl/TypInfo.h"

// The names must follow the declaration order of the enum, because names and values are mapped by
// position.
const TEnumInfo TTabPositionInfo{"TTabPosition", {"tpTop", "tpBottom", "tpLeft", "tpRight"}};
const TEnumInfo TTabStyleInfo{"TTabStyle", {"tsTabs", "tsButtons", "tsFlatButtons"}};

// ---------------------------------------------------------------------------------------------
// TCustomTabControl
// ---------------------------------------------------------------------------------------------
TClass TCustomTabControl::StaticClass() {
  using T = TCustomTabControl;
  // Registers the published properties with their defaults; a value equal to its default is not
  // stored.
  static const TClass c = TClassBuilder<T>("TCustomTabControl", TWinControl::StaticClass())
                              .Bool("HotTrack", &T::HotTrack, &T::SetHotTrack, false)
                              .Bool("MultiLine", &T::MultiLine, &T::SetMultiLine, false)
                              .Bool("OwnerDraw", &T::OwnerDraw, &T::SetOwnerDraw, false)
                              .Bool("RaggedRight", &T::RaggedRight, &T::SetRaggedRight, false)
                              .Bool("ScrollOpposite", &T::ScrollOpposite, &T::SetScrollOpposite, false)
                              .Enum("Style", &TTabStyleInfo, &T::Style, &T::SetStyle, tsTabs)
                              .Int("TabHeight", &T::TabHeight, &T::SetTabHeight, 0)
                              .Enum("TabPosition", &TTabPositionInfo, &T::TabPosition, &T::SetTabPosition, tpTop)
                              .Int("TabWidth", &T::TabWidth, &T::SetTabWidth, 0)
                              .Build();
  return c;
}

TCustomTabControl::TCustomTabControl(TComponent* AOwner) : TWinControl(AOwner) {
  SetControlStyle(TControlStyle{csDoubleClicks, csOpaque});
  // The default size is 289 by 193, and the current position is kept.
  SetBounds(Left(), Top(), 289, 193);
  SetTabStop(true);
}

TCustomTabControl::~TCustomTabControl() {
  // The control owns the font handle that UpdateTabs creates.
  if (FFontHandle) DeleteObject(FFontHandle);
}

void TCustomTabControl::CreateParams(TCreateParams& P) {
  TWinControl::CreateParams(P);
  WNDCLASS native;
  // Borrows the window procedure and class style of the native tab control, so the system handles
  // the tab messages.
  if (GetClassInfo(nullptr, WC_TABCONTROL, &native)) {
    P.WindowClass.lpfnWndProc = native.lpfnWndProc;
    P.WindowClass.style = native.style;
  }
  // Keeps the tab strip from painting over pages and other child windows.
  P.Style |= WS_CLIPCHILDREN;
  if (FMultiLine) P.Style |= TCS_MULTILINE;
  if (FRaggedRight) P.Style |= TCS_RAGGEDRIGHT;
  if (FHotTrack) P.Style |= TCS_HOTTRACK;
  if (FOwnerDraw) P.Style |= TCS_OWNERDRAWFIXED;
  if (FScrollOpposite) P.Style |= TCS_SCROLLOPPOSITE;
  // tsButtons sets TCS_BUTTONS; tsFlatButtons adds TCS_FLATBUTTONS on top of it.
  if (FStyle != tsTabs) P.Style |= TCS_BUTTONS | (FStyle == tsFlatButtons ? TCS_FLATBUTTONS : 0);
  // This bit is applied only here, which is why SetTabWidth recreates the window when the width
  // crosses zero.
  if (FTabWidth > 0) P.Style |= TCS_FIXEDWIDTH;
  switch (FTabPosition) {
    case tpBottom: P.Style |= TCS_BOTTOM; break;
    case tpLeft: P.Style |= TCS_VERTICAL | TCS_MULTILINE; break;
    case tpRight: P.Style |= TCS_VERTICAL | TCS_RIGHT | TCS_MULTILINE; break;
    default: break;
  }
}

// Items are filled once the base has created the window. A tab index that was set while there was
// no handle, or saved by DestroyWnd, is then applied once and cleared.
void TCustomTabControl::CreateWnd() {
  TWinControl::CreateWnd();
  UpdateTabs();
  if (FPendingIndex >= 0) {
    SendMessage(WindowHandle(), TCM_SETCURSEL, WPARAM(FPendingIndex), 0);
    FPendingIndex = -1;
  }
}

void TCustomTabControl::DestroyWnd() {
  // Saves the live selection before the window goes, so that CreateWnd can restore it after a
  // recreate.
  FPendingIndex = HandleAllocated() ? int(SendMessage(WindowHandle(), TCM_GETCURSEL, 0, 0)) : -1;
  TWinControl::DestroyWnd();
}

// Rebuilds every tab from scratch. It replaces the font handle, resets the item size, deletes all
// items and reinserts TabCaptions, then reselects the old index if it still exists. Does nothing
// until a handle exists, and CreateWnd calls it once one does.
void TCustomTabControl::UpdateTabs() {
  if (!HandleAllocated()) return;
  HWND h = WindowHandle();
  if (FFontHandle) DeleteObject(FFontHandle);
  FFontHandle = CreateFontHandle(Font());
  SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(FFontHandle), 0);
  SendMessage(h, TCM_SETIMAGELIST, 0, 0);
  SetItemSize(FTabWidth, FTabHeight);
  // Read before TCM_DELETEALLITEMS clears the selection.
  const int sel = int(SendMessage(h, TCM_GETCURSEL, 0, 0));
  SendMessage(h, TCM_DELETEALLITEMS, 0, 0);
  const std::vector<std::string> captions = TabCaptions();
  for (std::size_t i = 0; i < captions.size(); ++i) {
    TCITEM it;
    it.mask = TCIF_TEXT | TCIF_IMAGE;
    // The local copy gives pszText a writable buffer that lives until the insert message returns.
    std::string text = captions[i];
    it.pszText = text.data();
    it.iImage = GetImageIndex(int(i));
    SendMessage(h, TCM_INSERTITEM, i, reinterpret_cast<LPARAM>(&it));
  }
  if (sel >= 0 && sel < int(captions.size())) SendMessage(h, TCM_SETCURSEL, WPARAM(sel), 0);
  // The tab rows may change in height, so the area for child controls is aligned again.
  RequestAlign();
  Realign();
  Invalidate();
}

void TCustomTabControl::SetItemSize(int W, int H) {
  // Negative sizes are clamped to zero before packing. Realign runs even without a handle.
  if (HandleAllocated()) SendMessage(WindowHandle(), TCM_SETITEMSIZE, 0, MAKELPARAM(std::max(0, W), std::max(0, H)));
  Realign();
}

int TCustomTabControl::GetImageIndex(int TabIndex) {
  // Defaults to the tab's own index; OnGetImageIndex may overwrite it through its reference
  // argument.
  int index = TabIndex;
  if (OnGetImageIndex) OnGetImageIndex(this, TabIndex, index);
  return index;
}

void TCustomTabControl::RecreateStyle() {
  // Style bits take effect only in CreateParams, so a live window must be recreated; without one,
  // the next creation picks them up.
  if (HandleAllocated()) RecreateWnd();
  else Realign();
}

void TCustomTabControl::SetTabPosition(TTabPosition Value) {
  if (FTabPosition == Value) return;
  FTabPosition = Value;
  RecreateStyle();
}
void TCustomTabControl::SetMultiLine(bool Value) {
  if (FMultiLine == Value) return;
  FMultiLine = Value;
  RecreateStyle();
}
void TCustomTabControl::SetHotTrack(bool Value) {
  if (FHotTrack == Value) return;
  FHotTrack = Value;
  RecreateStyle();
}
void TCustomTabControl::SetOwnerDraw(bool Value) {
  if (FOwnerDraw == Value) return;
  FOwnerDraw = Value;
  RecreateStyle();
}
void TCustomTabControl::SetRaggedRight(bool Value) {
  if (FRaggedRight == Value) return;
  FRaggedRight = Value;
  RecreateStyle();
}
void TCustomTabControl::SetScrollOpposite(bool Value) {
  if (FScrollOpposite == Value) return;
  FScrollOpposite = Value;
  RecreateStyle();
}
void TCustomTabControl::SetStyle(TTabStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  RecreateStyle();
}
void TCustomTabControl::SetTabHeight(int Value) {
  if (FTabHeight == Value) return;
  FTabHeight = std::max(0, Value);
  // Height never needs a new window; only the item size is sent again.
  SetItemSize(FTabWidth, FTabHeight);
}
void TCustomTabControl::SetTabWidth(int Value) {
  if (FTabWidth == Value) return;
  // fixed is true when the width crosses between zero and positive, which toggles TCS_FIXEDWIDTH.
  // For example, 0 to 80 recreates the window, while 80 to 100 only resizes. A negative value is
  // stored as 0.
  const bool fixed = (FTabWidth > 0) != (Value > 0);
  FTabWidth = std::max(0, Value);
  if (fixed) RecreateStyle();
  else SetItemSize(FTabWidth, FTabHeight);
}

void TCustomTabControl::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  if (FImages) RemoveFreeNotification(FImages);
  FImages = Value;
  // Asks for free notification, so that Notification can clear FImages if the image list is
  // destroyed first.
  if (FImages) FreeNotification(FImages);
  Invalidate();
}

void TCustomTabControl::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

int TCustomTabControl::TabIndex() {
  // Without a handle, reports the index that CreateWnd will apply.
  if (!HandleAllocated()) return FPendingIndex;
  return int(SendMessage(WindowHandle(), TCM_GETCURSEL, 0, 0));
}

void TCustomTabControl::SetTabIndex(int Value) {
  if (!HandleAllocated()) {
    FPendingIndex = Value;
    return;
  }
  SendMessage(WindowHandle(), TCM_SETCURSEL, WPARAM(Value), 0);
}

int TCustomTabControl::TabCount() { return int(SendMessage(Handle(), TCM_GETITEMCOUNT, 0, 0)); }
int TCustomTabControl::RowCount() { return int(SendMessage(Handle(), TCM_GETROWCOUNT, 0, 0)); }

// Returns the hit-test result from the window: the index of the tab under the client point, or -1
// when there is none.
int TCustomTabControl::IndexOfTabAt(int X, int Y) {
  TCHITTESTINFO hi;
  hi.pt = POINT{X, Y};
  return int(SendMessage(Handle(), TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)));
}

TRect TCustomTabControl::TabRect(int Index) {
  RECT r{};
  SendMessage(Handle(), TCM_GETITEMRECT, WPARAM(Index), reinterpret_cast<LPARAM>(&r));
  return TRect{r.Left, r.Top, r.Right, r.Bottom};
}

// The area left for page content, which is the client rectangle with the tab strip removed.
TRect TCustomTabControl::DisplayRect() {
  TRect r = ClientRect();
  AdjustClientRect(r);
  return r;
}

void TCustomTabControl::AdjustClientRect(TRect& Rect) {
  TWinControl::AdjustClientRect(Rect);
  if (!HandleAllocated()) return;
  RECT r{Rect.Left, Rect.Top, Rect.Right, Rect.Bottom};
  // FALSE asks for the display area inside the given window rectangle.
  SendMessage(WindowHandle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  Rect = TRect{r.Left, r.Top, r.Right, r.Bottom};
}

bool TCustomTabControl::CanChange() {
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  return allow;
}

void TCustomTabControl::Change() {
  if (OnChange) OnChange(this);
}

// Turns native notifications into events. On TCN_SELCHANGING, a TRUE result vetoes the switch when
// CanChange refuses it, and TCN_SELCHANGE fires Change after the selection has moved. Owner-draw
// messages go to OnDrawTab only for tab items and only when a handler is set; everything else goes
// to the base.
void TCustomTabControl::WndProc(TMessage& M) {
  if (M.Msg == CN_NOTIFY && M.LParam) {
    const auto* nm = reinterpret_cast<const NMHDR*>(M.LParam);
    if (nm->code == TCN_SELCHANGING) {
      M.Result = CanChange() ? FALSE : TRUE;
      return;
    }
    if (nm->code == TCN_SELCHANGE) {
      Change();
      M.Result = 0;
      return;
    }
  }
  if (M.Msg == WM_DRAWITEM || M.Msg == CN_DRAWITEM) {
    const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(M.LParam);
    if (di && di->CtlType == ODT_TAB && OnDrawTab) {
      const RECT& r = di->rcItem;
      OnDrawTab(this, int(di->itemID), TRect{r.Left, r.Top, r.Right, r.Bottom}, (di->itemState & ODS_SELECTED) != 0);
      M.Result = TRUE;
      return;
    }
  }
  TWinControl::WndProc(M);
}

// The window picks the tab first; the component's mouse events follow.
void TCustomTabControl::WMMouse(TMessage& M) { NativeMouseFirst(M); }

void TCustomTabControl::CMFontChanged(TMessage& M) {
  TWinControl::CMFontChanged(M);
  // Rebuilds the tabs so the window gets a handle for the new font.
  UpdateTabs();
}

// ---------------------------------------------------------------------------------------------
// TTabSheet
// ---------------------------------------------------------------------------------------------
TClass TTabSheet::StaticClass() {
  using T = TTabSheet;
  // ImageIndex defaults to 0 and TabVisible to true, so those values are left out when storing.
  static const TClass c = TClassBuilder<T>("TTabSheet", TWinControl::StaticClass())
                              .Component()
                              .Int("ImageIndex", &T::ImageIndex, &T::SetImageIndex, 0)
                              .Int("PageIndex", &T::PageIndex, &T::SetPageIndex, -1)
                              .NeverStored()
                              .Bool("TabVisible", &T::TabVisible, &T::SetTabVisible, true)
                              .Build();
  return c;
}

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
  SetControlStyle(TControlStyle{csAcceptsControls});
  SetAlign(alClient);
  // A sheet fills its page control's client area and starts hidden until SetActivePage shows it.
  SetVisible(false);
}

// Leaving the page control here lets it choose a new active page and drop its pointer to this
// sheet.
TTabSheet::~TTabSheet() { SetPageControl(nullptr); }

void TTabSheet::SetPageControl(TPageControl* Value) {
  if (FPageControl == Value) return;
  if (FPageControl) FPageControl->RemovePage(this);
  // Cleared before SetParent so that SetParent sees a change and inserts the page. The InsertPage
  // call after it runs only if SetParent did not register the page. A null Value detaches the page
  // but leaves its parent unchanged.
  FPageControl = nullptr;
  if (Value) {
    SetParent(Value);  // registers the page through SetParent
    if (!FPageControl) Value->InsertPage(this);
  }
}

void TTabSheet::SetParent(TWinControl* AParent) {
  // A page read from a form file, or given a page control as parent, joins it.
  TWinControl::SetParent(AParent);
  // Any other parent, including nullptr, detaches the page from its former page control.
  auto* pc = dynamic_cast<TPageControl*>(AParent);
  if (pc != FPageControl) {
    if (FPageControl) FPageControl->RemovePage(this);
    FPageControl = nullptr;
    if (pc) pc->InsertPage(this);
  }
}

// The position in the page list, which counts pages with hidden tabs too; -1 when unattached.
int TTabSheet::PageIndex() const {
  if (!FPageControl) return -1;
  const auto& p = FPageControl->FPages;
  return int(std::find(p.begin(), p.end(), this) - p.begin());
}

void TTabSheet::SetPageIndex(int Value) {
  if (!FPageControl) return;
  auto& p = FPageControl->FPages;
  const int cur = PageIndex();
  // The target is clamped into the list: with three pages, SetPageIndex(7) moves the page last.
  const int to = std::clamp(Value, 0, int(p.size()) - 1);
  if (cur < 0 || cur == to) return;
  p.erase(p.begin() + cur);
  p.insert(p.begin() + to, this);
  FPageControl->PagesChanged();
}

void TTabSheet::SetTabVisible(bool Value) {
  if (FTabVisible == Value) return;
  FTabVisible = Value;
  if (FPageControl) FPageControl->PagesChanged();
}

// Counts only the pages with visible tabs ahead of this one, which gives the native tab index. For
// pages A (hidden), B and C, C's tab index is 1. A page with a hidden tab has none.
int TTabSheet::TabIndex() const {
  if (!FPageControl || !FTabVisible) return -1;
  int n = 0;
  for (TTabSheet* p : FPageControl->FPages) {
    if (p == this) return n;
    n += p->FTabVisible;
  }
  return -1;
}

void TTabSheet::SetImageIndex(int Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  if (FPageControl) FPageControl->PagesChanged();
}

void TTabSheet::CMTextChanged(TMessage& M) {
  TWinControl::CMTextChanged(M);
  // A caption change rebuilds the tab strip so the tab text follows it.
  if (FPageControl) FPageControl->PagesChanged();
}

// ---------------------------------------------------------------------------------------------
// TPageControl
// ---------------------------------------------------------------------------------------------
TClass TPageControl::StaticClass() {
  static const TClass c =
      TClassBuilder<TPageControl>("TPageControl", TCustomTabControl::StaticClass()).Component().Build();
  return c;
}

TPageControl::TPageControl(TComponent* AOwner) : TCustomTabControl(AOwner) {
  // Unlike the base, accepts child controls, which is how sheets are parented to it.
  SetControlStyle(TControlStyle{csDoubleClicks, csOpaque, csAcceptsControls});
}

TPageControl::~TPageControl() {
  // Pages are not destroyed here. Each one only loses its back pointer, so a later ~TTabSheet or
  // SetPageControl does not call into this destroyed control.
  for (TTabSheet* p : FPages) p->FPageControl = nullptr;
  FPages.clear();
  FActivePage = nullptr;
}

TTabSheet* TPageControl::Pages(int Index) const {
  // An out-of-range index gives nullptr, which SetActivePageIndex turns into having no active
  // page.
  return Index >= 0 && Index < int(FPages.size()) ? FPages[std::size_t(Index)] : nullptr;
}

// Appends the page at the end; if nothing is active yet, the first page with a visible tab becomes
// active.
void TPageControl::InsertPage(TTabSheet* Page) {
  FPages.push_back(Page);
  Page->FPageControl = this;
  PagesChanged();
  if (!FActivePage && Page->TabVisible()) SetActivePage(Page);
}

void TPageControl::RemovePage(TTabSheet* Page) {
  auto it = std::find(FPages.begin(), FPages.end(), Page);
  if (it == FPages.end()) return;
  // The replacement is found before the erase, while the removed page is still in the list to
  // anchor the search.
  TTabSheet* next = Page == FActivePage ? FindNextPage(Page, true, true) : nullptr;
  FPages.erase(it);
  Page->FPageControl = nullptr;
  if (Page == FActivePage) {
    // Cleared first so that SetActivePage neither returns early nor hides the page that was just
    // detached. When the only visible candidate is the removed page itself, no page becomes
    // active.
    FActivePage = nullptr;
    SetActivePage(next != Page ? next : nullptr);
  }
  PagesChanged();
}

// Rebuilds the native tabs and selects the active page again, because its tab index may have
// shifted after an insert, a move or a visibility change.
void TPageControl::PagesChanged() {
  UpdateTabs();
  if (FActivePage) SetTabIndex(FActivePage->TabIndex());
}

std::vector<std::string> TPageControl::TabCaptions() {
  // Only pages with visible tabs get a tab, so tab indexes differ from page indexes when some tabs
  // are hidden.
  std::vector<std::string> c;
  for (TTabSheet* p : FPages)
    if (p->TabVisible()) c.push_back(p->Caption());
  return c;
}

// The inverse of TTabSheet::TabIndex: the visible page at TabIndex, or nullptr when the index is
// -1 or out of range.
TTabSheet* TPageControl::PageOfTab(int TabIndex) const {
  int n = 0;
  for (TTabSheet* p : FPages) {
    if (!p->TabVisible()) continue;
    if (n == TabIndex) return p;
    ++n;
  }
  return nullptr;
}

int TPageControl::GetImageIndex(int TabIndex) {
  TTabSheet* p = PageOfTab(TabIndex);
  // Uses the sheet's ImageIndex rather than the tab index, and the event can still override it.
  int index = p ? p->ImageIndex() : TabIndex;
  if (OnGetImageIndex) OnGetImageIndex(this, TabIndex, index);
  return index;
}

// Ignores pages that belong to another control. The new page is brought to the front and shown
// before the old one is hidden, and OnShow and OnHide fire in that order. The native selection is
// synced last, to -1 for nullptr or a page with a hidden tab.
void TPageControl::SetActivePage(TTabSheet* Page) {
  if (Page && Page->PageControl() != this) return;
  if (Page == FActivePage) return;
  TTabSheet* old = FActivePage;
  FActivePage = Page;
  if (Page) {
    Page->BringToFront();
    Page->SetVisible(true);
    if (Page->OnShow) Page->OnShow(Page);
  }
  if (old && old != Page) {
    old->SetVisible(false);
    if (old->OnHide) old->OnHide(old);
  }
  SetTabIndex(Page ? Page->TabIndex() : -1);
}

int TPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int Value) { SetActivePage(Pages(Value)); }

// Searches in a circle from CurPage, visiting every other page once and CurPage last, so a lone
// candidate returns CurPage itself. A null or unknown CurPage starts at the first page going
// forward or at the last going backward. Returns nullptr when no page qualifies.
TTabSheet* TPageControl::FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) {
  const int n = int(FPages.size());
  if (n == 0) return nullptr;
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (FPages[std::size_t(i)] == CurPage) start = i;
  if (start < 0) start = GoForward ? n - 1 : 0;
  int i = start;
  for (int k = 0; k < n; ++k) {
    i = GoForward ? (i + 1) % n : (i - 1 + n) % n;
    TTabSheet* p = FPages[std::size_t(i)];
    if (!CheckTabVisible || p->TabVisible()) return p;
  }
  return nullptr;
}

// Follows the same veto and event order as a user click. The base Change is called because the
// active page is already set and need not be looked up again from the tab index.
void TPageControl::SelectNextPage(bool GoForward, bool CheckTabVisible) {
  TTabSheet* next = FindNextPage(FActivePage, GoForward, CheckTabVisible);
  if (!next || next == FActivePage) return;
  if (!CanChange()) return;
  SetActivePage(next);
  TCustomTabControl::Change();
}

// Runs after TCN_SELCHANGE; if the selected tab maps to no page, the active page is kept.
void TPageControl::Change() {
  // the user picked a tab: its page shows
  if (TTabSheet* p = PageOfTab(TabIndex())) SetActivePage(p);
  TCustomTabControl::Change();
}

void TPageControl::CMDialogKey(TMessage& M) {
  // Ctrl+Tab moves forward and Ctrl+Shift+Tab backward, but only while focus is on this control or
  // inside it; the key is then consumed.
  if (M.WParam == VK_TAB && GetKeyState(VK_CONTROL) < 0) {
    TWinControl* focus = TWinControl::FindControl(GetFocus());
    if (focus == this || (focus && ContainsControl(focus))) {
      SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
      M.Result = 1;
      return;
    }
  }
  TCustomTabControl::CMDialogKey(M);
}

void TPageControl::CreateWnd() {
  TCustomTabControl::CreateWnd();
  // The base restores the saved index first; this call then syncs to the active page's current tab
  // index, which wins if the two differ.
  if (FActivePage) SetTabIndex(FActivePage->TabIndex());
}
