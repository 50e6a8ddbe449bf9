// The skinned list box and its inner list.
#include "uKxSkinListBox.h"

#include <algorithm>

#include "vcl/ExtCtrls.h"
#include "vcl/Graphics.h"
#include "vcl/TypInfo.h"
#include "win/ListBox.h"

namespace {
const TEnumInfo kAlignmentInfo{"TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}};

// These messages can move the top item or the scroll position, so WndProc resyncs the skinned bar
// after them whenever a bar exists.
bool ChangesTop(UINT msg) {
  switch (msg) {
    case WM_KEYDOWN: case WM_CHAR: case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_LBUTTONUP:
    case WM_MOUSEMOVE: case WM_TIMER: case WM_VSCROLL: case WM_HSCROLL: case WM_SIZE:
    case LB_SETTOPINDEX: case LB_SETCURSEL: case LB_SETCARETINDEX: case LB_SELECTSTRING: case LB_SETITEMHEIGHT:
      return true;
    default: return false;
  }
}
// These messages change the item count. WM_ERASEBKGND is included so every background erase also
// resyncs the bar.
bool ChangesItems(UINT msg) {
  return msg == LB_ADDSTRING || msg == LB_INSERTSTRING || msg == LB_DELETESTRING || msg == LB_RESETCONTENT ||
         msg == LB_SETCOUNT || msg == WM_ERASEBKGND;
}
}  // namespace

// ===== TKxListBox =================================================================================

TClass TKxListBox::StaticClass() {
  static const TClass c = TClassBuilder<TKxListBox>("TKxListBox", TCustomListBox::StaticClass()).Component().Build();
  return c;
}

TKxListBox::TKxListBox(TComponent* AOwner) : TCustomListBox(AOwner) {
  SetBorderStyle(bsNone);
  SetControlStyle(TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks});
}

void TKxListBox::CreateParams(TCreateParams& P) {
  TCustomListBox::CreateParams(P);
  P.Style &= ~DWORD(WS_BORDER);
  P.ExStyle &= ~DWORD(WS_EX_CLIENTEDGE);
  // The window class keeps only CS_DBLCLKS. WS_TABSTOP is forced on while the border and client
  // edge are stripped.
  P.WindowClass.style = CS_DBLCLKS;
  P.Style |= WS_TABSTOP;
}

void TKxListBox::CreateWnd() {
  TCustomListBox::CreateWnd();
  if (SkinListBox) SkinListBox->ListBoxCreateWnd();
}

void TKxListBox::WndProc(TMessage& M) {
  if (SkinListBox) {
    bool handled = true;
    // The owner's hook sees each message first and can drop it by clearing Handled. The shown
    // ListBoxWProc always sets it, so every message goes on.
    SkinListBox->ListBoxWProc(M, handled);
    if (!handled) return;
  }
  switch (M.Msg) {
    case WM_NCCALCSIZE:  // no non-client area: the native bars never show, the scroll state stays
      M.Result = 0;
      return;
    case WM_NCHITTEST:
      M.Result = HTCLIENT;
      return;
    case WM_NCPAINT:
      return;
    case WM_MOUSEWHEEL:
      // With a vertical bar, each wheel notch becomes one WM_VSCROLL line step, down for a delta
      // of zero or less. Otherwise the horizontal bar, or a bar whose kind is horizontal, moves by
      // SmallChange, left for a positive delta.
      if (SkinListBox && (SkinListBox->ScrollBar() || SkinListBox->HScrollBar())) {
        int delta = GET_WHEEL_DELTA_WPARAM(M.WParam);
        TKxSkinScrollBar* v = SkinListBox->ScrollBar();
        if (v && v->Kind() == sbVertical) {
          SendMessage(WindowHandle(), WM_VSCROLL, delta <= 0 ? SB_LINEDOWN : SB_LINEUP, 0);
          SkinListBox->UpDateScrollBar();
        } else if (TKxSkinScrollBar* h = SkinListBox->HScrollBar() ? SkinListBox->HScrollBar() : v) {
          h->SetPosition(delta > 0 ? h->Position() - h->SmallChange() : h->Position() + h->SmallChange());
        }
        M.Result = 0;
        return;
      }
      break;
    default: break;
  }
  TCustomListBox::WndProc(M);
  // The double-click is forwarded and the bar resynced only after the native list has handled the
  // message, so the scroll info read back is current.
  if (!SkinListBox || !HandleAllocated()) return;
  if (M.Msg == WM_LBUTTONDBLCLK) SkinListBox->ListBoxDblClick();
  if (ChangesItems(M.Msg) || (ChangesTop(M.Msg) && SkinListBox->ScrollBar())) SkinListBox->UpDateScrollBar();
}

void TKxListBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
  if (FStopDraw) return;
  DrawDefaultItem(Canvas(), Index, State, Rect);
}

void TKxListBox::DrawDefaultItem(TCanvas* ACanvas, int Index, TOwnerDrawState State, TRect Rect) {
  // Out-of-range indexes and empty rectangles draw nothing, and OnDrawItem is not raised for them.
  if (Index < 0 || Index >= Count() || Rect.Width() <= 0 || Rect.Height() <= 0) return;
  TBitmap bmp;
  bmp.SetPixelFormat(pf32bit);
  bmp.SetSize(Rect.Width(), Rect.Height());
  TCanvas* c = bmp.Canvas();
  // Items are painted into a 32-bit bitmap first. In the popup variant the rightmost column of the
  // bitmap is left unfilled.
  TRect fill(0, 0, Rect.Width() - (FPopupListBox ? 1 : 0), Rect.Height());
  // The owner's font governs item text when the list is hosted, except for its colour, which comes
  // from the selected or normal font colour fields.
  const TFont* src = SkinListBox ? SkinListBox->Font() : Font();
  c->Font()->SetName(src->Name());
  c->Font()->SetStyle(src->Style());
  c->Font()->SetHeight(src->Height());
  c->Font()->SetCharset(src->Charset());
  bool selected = State.Contains(odSelected);
  c->Brush()->SetColor(selected ? FItemSelectedColor : FItemBackgroundColor);
  c->Font()->SetColor(selected ? FItemSelectedFontColor : FItemNormalFontColor);
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(fill);
  TRect text(fill.Left + 2, fill.Top, fill.Right - 2, fill.Bottom);
  if (SkinListBox && SkinListBox->OnDrawItem) {
    SkinListBox->OnDrawItem(this, c, Index, bmp.Width(), bmp.Height(), text, State);
  } else {
    std::string s = ItemText(Index);
    // An empty item is measured as "Wg" so that it gets a normal line height.
    int th = c->TextHeight(s.empty() ? std::string("Wg") : s);
    // The text is centred and moved up one more pixel when the height is odd. For example, a row
    // of 20 with a text height of 13 gives y = 10 - 6 - 1 = 3.
    int y = Rect.Height() / 2 + fill.Top - th / 2;
    if (th % 2) --y;
    c->Brush()->SetStyle(bsClear);
    // Subtracting the horizontal extent shifts the text left, which is how horizontal scrolling
    // shows in single-column mode.
    c->TextOut(text.Left + 2 - FHorizontalExtentValue, y, s);
  }
  ACanvas->Draw(Rect.Left, Rect.Top, &bmp);
}

void TKxListBox::CMFontChanged(TMessage& M) {
  TCustomListBox::CMFontChanged(M);
  // The normal item font colour follows the list's own font colour each time the font changes.
  FItemNormalFontColor = Font()->Color();
}

void TKxListBox::KeyDown(WORD& Key, TShiftState Shift) {
  if (SkinListBox) {
    SkinListBox->ListBoxKeyDown(Key, Shift);
    // The owner's handler sees the key first. Left and right then move the horizontal bar, and Key
    // is zeroed so the native list does not also act on it.
    if (TKxSkinScrollBar* h = SkinListBox->HScrollBar(); h && (Key == VK_LEFT || Key == VK_RIGHT)) {
      h->SetPosition(Key == VK_LEFT ? h->Position() - h->SmallChange() : h->Position() + h->SmallChange());
      Key = 0;
    }
  }
  TCustomListBox::KeyDown(Key, Shift);
}

void TKxListBox::KeyPress(char32_t& Key) {
  if (SkinListBox) SkinListBox->ListBoxKeyPress(Key);
  TCustomListBox::KeyPress(Key);
}

void TKxListBox::KeyUp(WORD& Key, TShiftState Shift) {
  if (SkinListBox) SkinListBox->ListBoxKeyUp(Key, Shift);
  TCustomListBox::KeyUp(Key, Shift);
}

void TKxListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (SkinListBox) SkinListBox->ListBoxMouseDown(Button, Shift, X, Y);
  TCustomListBox::MouseDown(Button, Shift, X, Y);
}

void TKxListBox::MouseMove(TShiftState Shift, int X, int Y) {
  if (SkinListBox) SkinListBox->ListBoxMouseMove(Shift, X, Y);
  TCustomListBox::MouseMove(Shift, X, Y);
}

void TKxListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (SkinListBox) SkinListBox->ListBoxMouseUp(Button, Shift, X, Y);
  TCustomListBox::MouseUp(Button, Shift, X, Y);
}

void TKxListBox::MouseEnter() {
  if (SkinListBox) SkinListBox->ListBoxMouseEnter();
  TCustomListBox::MouseEnter();
}

void TKxListBox::MouseLeave() {
  if (SkinListBox) SkinListBox->ListBoxMouseLeave();
  TCustomListBox::MouseLeave();
}

void TKxListBox::Click() {
  if (SkinListBox) SkinListBox->ListBoxClick();
  TCustomListBox::Click();
}

void TKxListBox::DoEnter() {
  if (SkinListBox) SkinListBox->ListBoxEnter();
  TCustomListBox::DoEnter();
}

void TKxListBox::DoExit() {
  if (SkinListBox) SkinListBox->ListBoxExit();
  TCustomListBox::DoExit();
}

void TKxListBox::Resize() {
  TCustomListBox::Resize();
  // A wider list needs less horizontal scrolling of the text.
  int w = Width();
  // Only a widening reduces the extent, by the gained width and never below 0. For example, 200 to
  // 250 pixels with an extent of 80 leaves 30. The first resize after a negative FLastWidth only
  // records the width.
  if (FLastWidth >= 0 && w > FLastWidth && FHorizontalExtentValue > 0) {
    FHorizontalExtentValue = std::max(0, FHorizontalExtentValue - (w - FLastWidth));
    Invalidate();
  }
  FLastWidth = w;
}

// ===== TKxSkinCustomListBox =======================================================================

TClass TKxSkinCustomListBox::StaticClass() {
  using T = TKxSkinCustomListBox;
  static const TClass c = TClassBuilder<T>("TKxSkinCustomListBox", TKxSkinBorderPanel::StaticClass()).Build();
  return c;
}

TClass TKxSkinListBox::StaticClass() {
  using T = TKxSkinListBox;
  static const TClass c =
      TClassBuilder<T>("TKxSkinListBox", TKxSkinCustomListBox::StaticClass())
          .Component()
          .Int("Columns", &T::Columns, &T::SetColumns, 0, 0, 10000)
          .Int("RowCount", &T::RowCount, &T::SetRowCount, 0)
          .Enum("Alignment", &kAlignmentInfo, &T::Alignment, &T::SetAlignment, taLeftJustify)
          .Int("DefaultItemHeight", &T::DefaultItemHeight, &T::SetDefaultItemHeight, 20, 1, kListBoxMaxItemHeight)
          .Object("Items", &TStrings::StaticClass, &T::Items)
          .Int("ItemIndex", &T::ItemIndex, &T::SetItemIndex, -1)
          .Bool("MultiSelect", &T::MultiSelect, &T::SetMultiSelect, false)
          .Object("ListBoxFont", &TFont::StaticClass, &T::ListBoxFont)
          .Int("ListBoxTabOrder", &T::ListBoxTabOrder, &T::SetListBoxTabOrder, 0)
          .Bool("ListBoxTabStop", &T::ListBoxTabStop, &T::SetListBoxTabStop, true)
          .Build();
  return c;
}

TKxSkinCustomListBox::TKxSkinCustomListBox(TComponent* AOwner) : TKxSkinBorderPanel(AOwner) {
  SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csReplicatable});
  Font()->SetName("Tahoma");
  Font()->SetColor(clWindowText);
  Font()->SetStyle(TFontStyles{});
  // The inner list is owner-drawn at a fixed height so every row goes through DrawItem. The back
  // pointer set next is what routes its events and messages to this box.
  FListBox = new TKxListBox(this);
  FListBox->SkinListBox = this;
  FListBox->SetStyle(lbOwnerDrawFixed);
  FListBox->SetItemHeight(FDefaultItemHeight);
  FListBox->SetParent(this);
  FListBox->SetVisible(true);
  SetColor(clWhite);
  SetBounds(Left(), Top(), 120, 120);
  SetAlpha(255);
  SetTransparent(false);
  CalcRects();
}

TKxSkinCustomListBox::~TKxSkinCustomListBox() {
  // Clearing the back pointer stops the inner list from calling into this box while the two are
  // torn down.
  if (FListBox) FListBox->SkinListBox = nullptr;
  if (FScrollBar) FScrollBar->OnChange = nullptr;
}

void TKxSkinCustomListBox::Notification(TComponent* AComponent, TOperation Operation) {
  TKxSkinBorderPanel::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FScrollBar) FScrollBar = nullptr;
  if (AComponent == FHScrollBar) FHScrollBar = nullptr;
  if (AComponent == FListBox) FListBox = nullptr;
}

// The inner list and the vertical bar are created in code, so they are kept out of the streamed
// children.
void TKxSkinCustomListBox::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  TKxSkinBorderPanel::GetChildren(
      [&](TComponent* c) {
        if (c != FListBox && c != FScrollBar) Proc(c);
      },
      Root);
}

void TKxSkinCustomListBox::SetHScrollBar(TKxSkinScrollBar* Value) {
  if (FHScrollBar == Value) return;
  FHScrollBar = Value;
  // FreeNotification makes Notification clear FHScrollBar if the bar is destroyed elsewhere.
  if (Value) Value->FreeNotification(this);
}

void TKxSkinCustomListBox::CMColorChanged(TMessage& M) {
  TKxSkinBorderPanel::CMColorChanged(M);
  // The vertical bar is recoloured to match the box on every colour change.
  if (FScrollBar) FScrollBar->SetColor(Color());
}

void TKxSkinCustomListBox::SetItems(TStrings* Value) {
  // A null list leaves the items untouched, but the bar is still resynced.
  if (Value) FListBox->Items()->Assign(Value);
  UpDateScrollBar();
}

void TKxSkinCustomListBox::SetTopIndex(int Value) {
  FListBox->SetTopIndex(Value);
  UpDateScrollBar();
}

void TKxSkinCustomListBox::SetColumns(int Value) {
  FListBox->SetColumns(Value);
  UpDateScrollBar();
}

void TKxSkinCustomListBox::Clear() {
  FListBox->Clear();
  UpDateScrollBar();
}

void TKxSkinCustomListBox::SetDefaultItemHeight(int Value) {
  // Heights of zero or less, or above kListBoxMaxItemHeight, are ignored with no change.
  if (Value <= 0 || Value > kListBoxMaxItemHeight) return;
  FDefaultItemHeight = Value;
  FListBox->SetItemHeight(Value);
  UpDateScrollBar();
}

int TKxSkinCustomListBox::CalcHeight(int N) const {
  // The result is the rows times the item height plus 4, plus the horizontal bar when one exists.
  // For example, 5 rows of 20 give 104.
  int h = N * FListBox->ItemHeight() + 4;
  if (FHScrollBar) h += FHScrollBar->Height();
  return h;
}

void TKxSkinCustomListBox::SetRowCount(int Value) {
  FRowCount = Value;
  // A stored height already is the result (and the item height may not be read yet).
  if (Value != 0 && !ComponentState().Contains(csReading)) SetBounds(Left(), Top(), Width(), CalcHeight(Value));
  UpDateScrollBar();
}

// ----- Layout and the bar -------------------------------------------------------------------------

void TKxSkinCustomListBox::CalcRects() {
  if (!FListBox || FResizeing) return;
  const int n = NCSize();
  const int w = Width(), h = Height();
  // The list is inset by NCSize()+1 on every side. Room for the bar is taken only when the bar is
  // visible.
  TRect list(n + 1, n + 1, w - n - 1, h - n - 1);
  if (FScrollBar && FScrollBar->Visible()) {
    if (FListBox->Columns() == 0) {
      int size = FScrollBar->Width();
      // In single-column mode the bar runs down the right edge. For example, width 120, NCSize 1
      // and a bar width of 17 give x = 102, and the list's right edge becomes 102.
      int x = w - size - 2 * n + 1;
      FScrollBar->SetBounds(x, n + 1, size, std::max(0, h - 2 * n - 2));
      list.Right = x;
    } else {
      int size = FScrollBar->Height();
      // In multi-column mode the bar runs along the bottom, and the list ends where the bar
      // starts.
      int y = h - size - 2 * n + 1;
      FScrollBar->SetBounds(n + 1, y, std::max(0, w - 2 * n - 2), size);
      list.Right = w - 2;
      list.Bottom = y;
    }
  }
  FListBox->SetBounds(list.Left, list.Top, std::max(0, list.Width()), std::max(0, list.Height()));
}

void TKxSkinCustomListBox::ScrollBarChange(TObject* Sender) {
  auto* bar = static_cast<TKxSkinScrollBar*>(Sender);
  // FUpdating blocks this while UpDateScrollBar sets the bar's range and position, so those
  // changes are not sent back to the list.
  if (!FListBox || !FListBox->HandleAllocated() || FUpdating) return;
  if (bar->Kind() == sbVertical)  // the top item is the position (32-bit, unlike a scroll message)
    SendMessage(FListBox->WindowHandle(), LB_SETTOPINDEX, WPARAM(bar->Position()), 0);
  else
    SendMessage(FListBox->WindowHandle(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, bar->Position()), 0);
}

void TKxSkinCustomListBox::CreateScrollBar(bool Horizontal) {
  auto* bar = new TKxSkinScrollBar(this);
  bar->SetKind(Horizontal ? sbHorizontal : sbVertical);
  bar->SetBounds(0, 0, 20, 100);
  bar->SetPageSize(0);
  bar->SetTransparent(false);
  bar->SetMin(0);
  bar->SetPosition(0);
  bar->OnChange = [this](TObject* s) { ScrollBarChange(s); };
  bar->SetBindingWinControl(FListBox);
  bar->SetParent(this);
  FScrollBar = bar;
  CalcRects();
  bar->SetColor(Color());
  bar->SetVisible(true);
  // CalcRects is run again after the bar is shown, because it reserves room only for a visible
  // bar.
  CalcRects();
}

void TKxSkinCustomListBox::FreeScrollBar() {
  if (!FScrollBar) return;
  TKxSkinScrollBar* bar = FScrollBar;
  // The member is cleared before deletion, so the final CalcRects lays the list out with no bar.
  FScrollBar = nullptr;
  bar->OnChange = nullptr;
  bar->SetVisible(false);
  delete bar;
  CalcRects();
}

void TKxSkinCustomListBox::UpDateScrollBar() {
  // FUpdating stops re-entry from layout and scroll changes made here. Destruction is skipped too.
  if (!FListBox || FUpdating || ComponentState().Contains(csDestroying)) return;
  if (!FListBox->HandleAllocated()) return;  // nothing to read yet; the window's creation comes back here
  FUpdating = true;
  HWND h = FListBox->WindowHandle();
  const int count = FListBox->Count();
  const int itemHeight = std::max(1, FListBox->ItemHeight());
  bool shown = false;
  if (FListBox->Columns() == 0) {
    if (FHScrollBar) {
      TKxSkinScrollBar* hb = FHScrollBar;
      FHScrollBar = nullptr;
      hb->SetVisible(false);
      delete hb;
      FListBox->SetHorizontalExtentValue(0);
    }
    // A RowCount equal to the item count means the box was sized to fit every row, so no bar is
    // shown.
    if (FRowCount <= 0 || FRowCount != count) {
      SCROLLINFO si;
      si.fMask = SIF_ALL;
      GetScrollInfo(h, SB_VERT, &si);
      int page = FListBox->ClientHeight() / itemHeight;
      // A vertical bar is needed when the native scroll info has a range and fewer full rows fit
      // than there are items. For example, client height 100, item height 20 and 8 items give a
      // page of 5, with a bar whose large change is 5.
      if (si.nMin < si.nMax && si.nMax >= si.nPos && page < count) {
        if (FScrollBar && FScrollBar->Kind() != sbVertical) FreeScrollBar();
        if (!FScrollBar) {
          FUpdating = false;
          CreateScrollBar(false);
          FUpdating = true;
          // The page is recomputed because placing the new bar can change the list's bounds.
          page = FListBox->ClientHeight() / itemHeight;
        }
        FScrollBar->SetRange(si.nMin, si.nMax, page, si.nPos);
        FScrollBar->SetLargeChange(std::max(1, page));
        shown = true;
      }
    }
  } else {
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(h, SB_HORZ, &si);
    int cols = FListBox->Columns();
    // A horizontal bar appears when rows times columns is less than the count. The product is
    // taken in 64 bits so it cannot overflow.
    if (si.nMin < si.nMax && si.nMax >= si.nPos && si.nMax >= cols &&
        (long long)(FListBox->ClientHeight() / itemHeight) * cols < count) {
      if (FScrollBar && FScrollBar->Kind() != sbHorizontal) FreeScrollBar();
      if (!FScrollBar) {
        FUpdating = false;
        CreateScrollBar(true);
        FUpdating = true;
        // The scroll info is read again because creating the bar re-laid the list.
        GetScrollInfo(h, SB_HORZ, &si);
      }
      // For the horizontal bar the page is the column count.
      FScrollBar->SetRange(si.nMin, si.nMax, cols, si.nPos);
      shown = true;
    }
  }
  // When neither mode needs a bar, any existing bar is destroyed.
  if (!shown && FScrollBar) FreeScrollBar();
  FUpdating = false;
}

void TKxSkinCustomListBox::Resize() {
  TKxSkinBorderPanel::Resize();
  // The layout is refreshed before the resync, so the page sizes are read from the new list size.
  CalcRects();
  UpDateScrollBar();
  if (FScrollBar) FScrollBar->Invalidate();
}

// ----- Hooks --------------------------------------------------------------------------------------

void TKxSkinCustomListBox::ListBoxClick() {
  if (OnListBoxClick) OnListBoxClick(this);
}
void TKxSkinCustomListBox::ListBoxDblClick() {
  if (OnListBoxDblClick) OnListBoxDblClick(this);
}
void TKxSkinCustomListBox::ListBoxEnter() { UpdateFrame(false, true); }
void TKxSkinCustomListBox::ListBoxExit() { UpdateFrame(false, false); }
void TKxSkinCustomListBox::ListBoxMouseEnter() { UpdateFrame(true, true); }
void TKxSkinCustomListBox::ListBoxMouseLeave() { UpdateFrame(true, false); }
void TKxSkinCustomListBox::ListBoxKeyDown(WORD& Key, TShiftState Shift) {
  if (OnListBoxKeyDown) OnListBoxKeyDown(this, Key, Shift);
}
void TKxSkinCustomListBox::ListBoxKeyPress(char32_t& Key) {
  if (OnListBoxKeyPress) OnListBoxKeyPress(this, Key);
}
void TKxSkinCustomListBox::ListBoxKeyUp(WORD& Key, TShiftState Shift) {
  if (OnListBoxKeyUp) OnListBoxKeyUp(this, Key, Shift);
}
void TKxSkinCustomListBox::ListBoxMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnListBoxMouseDown) OnListBoxMouseDown(this, Button, Shift, X, Y);
}
void TKxSkinCustomListBox::ListBoxMouseMove(TShiftState Shift, int X, int Y) {
  if (OnListBoxMouseMove) OnListBoxMouseMove(this, Shift, X, Y);
}
void TKxSkinCustomListBox::ListBoxMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnListBoxMouseUp) OnListBoxMouseUp(this, Button, Shift, X, Y);
}
void TKxSkinCustomListBox::ListBoxWProc(TMessage& Message, bool& Handled) {
  (void)Message;
  // Every message is left to go on through TKxListBox::WndProc, and the message itself is not
  // read.
  Handled = true;
}
