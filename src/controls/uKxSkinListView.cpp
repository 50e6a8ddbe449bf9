// The skinned list view: flat header painting through the subclassed "SysHeader32" child, and the
// list's scroll state mirrored into linked skinned scroll bars per view style.
#include "uKxSkinListView.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "uKxComm.h"
#include "vcl/SysUtils.h"
#include "vcl/TypInfo.h"
#include "win/TextDraw.h"

namespace {
constexpr const char* kEllipsis = "...";
constexpr int kHeaderWiden = 25;    // the header window is kept this much wider than asked
constexpr int kHeaderTextInset = 5;  // text area inside a section, left and right
constexpr int kHeaderImageGap = 10;  // between a column image and its caption

}  // namespace

// Returns Caption unchanged when it fits in Available pixels; otherwise returns the longest
// leading run of whole code points followed by the ellipsis that still fits. Shortened, when
// given, reports which case happened. If even the ellipsis alone is too wide, the search ends at
// zero and the bare ellipsis is returned, even though it overflows.
std::string KxFitHeaderCaption(const std::string& Caption, int Available,
                               const std::function<int(const std::string&)>& TextWidth, bool* Shortened) {
  // Reset first so the early return for a caption that fits reports false.
  if (Shortened) *Shortened = false;
  if (TextWidth(Caption) <= Available) return Caption;
  if (Shortened) *Shortened = true;
  // Binary search for the longest leading part that fits with the ellipsis (widths grow with length).
  const std::vector<char32_t> cps = Utf8ToCodePoints(Caption);
  // Rebuilding UTF-8 from the first n code points means a cut never splits a multi-byte character.
  auto lead = [&cps](std::size_t n) { return CodePointsToUtf8(std::u32string(cps.begin(), cps.begin() + long(n))); };
  // Search invariant: lead(lo) plus the ellipsis fits (or lo is 0), and no prefix longer than hi
  // fits.
  std::size_t lo = 0, hi = cps.size();
  while (lo < hi) {
    // mid rounds up so that "lo = mid" always moves. With lo 2 and hi 3, mid is 3; rounding down
    // would give 2 and loop forever whenever that prefix fits.
    std::size_t mid = (lo + hi + 1) / 2;
    if (TextWidth(lead(mid) + kEllipsis) <= Available) lo = mid;
    else hi = mid - 1;
  }
  return lead(lo) + kEllipsis;
}

// Registration is built once, on the first call, and the same TClass is returned after that.
TClass TKxSkinCustomListView::StaticClass() {
  static const TClass c =
      TClassBuilder<TKxSkinCustomListView>("TKxSkinCustomListView", TCustomListView::StaticClass()).Build();
  return c;
}

TClass TKxSkinListView::StaticClass() {
  using T = TKxSkinListView;
  // The published defaults are a header height of 25 and Alpha 192, with the two header colours
  // given as plain integers.
  static const TClass c = [] {
    TClassBuilder<T> b("TKxSkinListView", TKxSkinCustomListView::StaticClass());
    return PublishListViewProperties(b.Component())
          .Int("HeaderHeight", &T::HeaderHeight, &T::SetHeaderHeight, 25)
          .Color("HeaderBgColor", &T::HeaderBgColor, &T::SetHeaderBgColor, 16579836)
          .Color("HeaderPenColor", &T::HeaderPenColor, &T::SetHeaderPenColor, 16511464)
          .Int("Alpha", &T::Alpha, &T::SetAlpha, 192)
          .Reference("VScrollBar", &TKxSkinScrollBar::StaticClass, &T::VScrollBar, &T::SetVScrollBar)
          .Reference("HScrollBar", &TKxSkinScrollBar::StaticClass, &T::HScrollBar, &T::SetHScrollBar)
          .Build();
  }();
  return c;
}

// FHeaderInstance turns HeaderWndProc into a real window procedure so the header child can be
// subclassed. The HWND argument is ignored because HeaderWndProc works on FHeaderHandle.
TKxSkinCustomListView::TKxSkinCustomListView(TComponent* AOwner) : TCustomListView(AOwner) {
  FHeaderInstance = MakeWndProcInstance([this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    TMessage M{m, w, l, 0};
    (void)h;
    HeaderWndProc(M);
    return M.Result;
  });
}

TKxSkinCustomListView::~TKxSkinCustomListView() {
  // The header's original procedure must be restored before the thunk is freed below; otherwise
  // the header would keep calling into freed code.
  UnhookHeader();
  for (TKxSkinScrollBar* bar : {FVScrollBar, FHScrollBar}) {
    if (!bar) continue;
    // Linked bars outlive this view, so their OnChange must stop calling back into it.
    bar->OnChange = nullptr;
    bar->RemoveFreeNotification(this);
  }
  FVScrollBar = FHScrollBar = nullptr;
  DestroyHandle();
  FreeWndProcInstance(FHeaderInstance);
  // FHeaderFont holds the last font created by DrawHeaderSection, which replaces it on every
  // section it draws.
  if (FHeaderFont) DeleteObject(FHeaderFont);
}

void TKxSkinCustomListView::CreateParams(TCreateParams& P) {
  TCustomListView::CreateParams(P);
  // Native bars and the frame are removed; the linked skinned bars and the non-client handling in
  // WndProc take their place.
  P.Style &= ~DWORD(WS_HSCROLL | WS_VSCROLL | WS_BORDER);
  P.ExStyle &= ~DWORD(WS_EX_CLIENTEDGE);
}

void TKxSkinCustomListView::DestroyWnd() {
  // Unhooking before the base destroys the window puts the header's own procedure back while the
  // header still exists.
  UnhookHeader();
  TCustomListView::DestroyWnd();
}

// ----- header -----------------------------------------------------------------------------------
void TKxSkinCustomListView::HookHeader(HWND Header) {
  // Only one header is subclassed at a time, and the previous one gets its original procedure
  // back.
  UnhookHeader();
  FHeaderHandle = Header;
  // The saved procedure receives every message that HeaderWndProc does not fully handle.
  FDefHeaderProc = WNDPROC::FromLong(GetWindowLongPtr(Header, GWLP_WNDPROC));
  SetWindowLongPtr(Header, GWLP_WNDPROC, FHeaderInstance.ToLong());
}

void TKxSkinCustomListView::UnhookHeader() {
  // The IsWindow check skips a header that is already gone. After WM_NCDESTROY both fields are
  // already cleared.
  if (FHeaderHandle && IsWindow(FHeaderHandle)) SetWindowLongPtr(FHeaderHandle, GWLP_WNDPROC, FDefHeaderProc.ToLong());
  FHeaderHandle = nullptr;
  FDefHeaderProc = nullptr;
}

void TKxSkinCustomListView::HeaderWndProc(TMessage& M) {
  HWND h = FHeaderHandle;
  switch (M.Msg) {
    case WM_WINDOWPOSCHANGING: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(M.LParam);
      // The header is kept 25 px wider whenever a move or resize changes its size.
      if (wp && !(wp->flags & SWP_NOSIZE)) wp->cx += kHeaderWiden;
      break;
    }
    case WM_PAINT: {
      // A DC passed in WParam is painted directly; otherwise a normal BeginPaint/EndPaint cycle is
      // used.
      if (M.WParam) {
        DrawHeader(reinterpret_cast<HDC>(M.WParam));
      } else {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        DrawHeader(dc);
        EndPaint(h, &ps);
      }
      M.Result = 0;
      return;
    }
    case HDM_LAYOUT: {
      // Default layout runs first, then the header height is overridden and the list area starts 2
      // px below it. Example: FHeaderHeight 25 at unscaled DPI gives cy 25 and Top 27.
      M.Result = CallWindowProc(FDefHeaderProc, h, M.Msg, M.WParam, M.LParam);
      auto* l = reinterpret_cast<HDLAYOUT*>(M.LParam);
      if (l && l->prc && l->pwpos) {
        int hh = GetDPIScaledPixels(this, FHeaderHeight);
        l->pwpos->cy = hh;
        l->prc->Top = hh + 2;
      }
      return;
    }
    // Erasing is skipped because DrawHeader fills every pixel itself.
    case WM_ERASEBKGND: M.Result = 1; return;
    case WM_NCDESTROY: {
      // The fields are cleared before forwarding, so a later UnhookHeader will not touch the dying
      // window. The original procedure is reinstalled before it handles the final message.
      WNDPROC def = FDefHeaderProc;
      FHeaderHandle = nullptr;
      FDefHeaderProc = nullptr;
      SetWindowLongPtr(h, GWLP_WNDPROC, def.ToLong());
      M.Result = CallWindowProc(def, h, M.Msg, M.WParam, M.LParam);
      return;
    }
    default: break;
  }
  M.Result = CallWindowProc(FDefHeaderProc, h, M.Msg, M.WParam, M.LParam);
}

void TKxSkinCustomListView::DrawHeader(HDC DC) {
  HWND h = FHeaderHandle;
  if (!h) return;
  int count = int(SendMessage(h, HDM_GETITEMCOUNT, 0, 0));
  // max(0, count) keeps the vector valid when HDM_GETITEMCOUNT reports a failure as -1.
  std::vector<int> order(std::size_t(std::max(0, count)));
  // If the order array cannot be read, display order falls back to column order.
  if (count > 0 && !SendMessage(h, HDM_GETORDERARRAY, WPARAM(count), reinterpret_cast<LPARAM>(order.data())))
    for (int i = 0; i < count; ++i) order[std::size_t(i)] = i;
  // right ends at the rightmost section edge; the strip beyond it is filled as a blank section.
  int right = 0;
  for (int pos = 0; pos < count; ++pos) {
    // The section at display position pos shows the column it belongs to.
    int item = order[std::size_t(pos)];
    RECT r{};
    SendMessage(h, HDM_GETITEMRECT, WPARAM(item), reinterpret_cast<LPARAM>(&r));
    DrawHeaderSection(DC, r, item);
    right = std::max<int>(right, r.Right);
  }
  RECT c{};
  GetClientRect(h, &c);
  // The strip runs one pixel past the client's right edge.
  TRect rest{right, 0, c.Right + 1, c.Bottom};
  if (rest.Right > rest.Left && rest.Bottom > rest.Top) {
    HBRUSH bg = CreateSolidBrush(COLORREF(ColorToRGB(FHeaderBgColor)));
    FillRect(DC, &rest, bg);
    DeleteObject(bg);
    // The bottom line uses the same pen colour and position as the bottom line of each section.
    HBRUSH pen = CreateSolidBrush(COLORREF(ColorToRGB(FHeaderPenColor)));
    RECT line{rest.Left, rest.Bottom - 1, rest.Right, rest.Bottom};
    FillRect(DC, &line, pen);
    DeleteObject(pen);
  }
}

// Each section is composed in a 32-bit bitmap (background, right and bottom lines, image, caption)
// and then copied onto the header DC in one blit.
void TKxSkinCustomListView::DrawHeaderSection(HDC DC, const TRect& R, int Column) {
  const int w = R.Width(), hgt = R.Height();
  if (w <= 0 || hgt <= 0) return;  // empty sections are skipped
  TBitmap32 bmp;
  bmp.SetSize(w, hgt);
  bmp.FillRectS(0, 0, w, hgt, Color32(FHeaderBgColor));
  const TColor32 pen = Color32(FHeaderPenColor);
  // A one-pixel pen line is drawn on the right edge and another on the bottom edge.
  bmp.FillRectS(w - 1, 0, w, hgt, pen);
  bmp.FillRectS(0, hgt - 1, w, hgt, pen);

  HDC mdc = CreateBitmap32DC(&bmp);
  // A new font is built for every section from the control's Font, and the previous one is deleted
  // here.
  if (FHeaderFont) DeleteObject(FHeaderFont);
  LOGFONT lf;
  lf.lfHeight = Font()->Height();
  lf.lfWeight = Font()->Style().Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = Font()->Style().Contains(fsItalic);
  std::strncpy(lf.lfFaceName, Font()->Name().c_str(), LF_FACESIZE - 1);
  FHeaderFont = CreateFontIndirect(&lf);
  HGDIOBJ oldFont = SelectObject(mdc, FHeaderFont);
  SetBkMode(mdc, TRANSPARENT);
  SetTextColor(mdc, COLORREF(ColorToRGB(Font()->Color())));
  // Widths are measured with the header font already selected, so the fitting matches what TextOut
  // draws.
  auto textWidth = [mdc](const std::string& s) {
    SIZE sz{};
    GetTextExtentPoint32(mdc, s.c_str(), int(s.size()), &sz);
    return int(sz.cx);
  };

  std::string caption;
  TAlignment align = taLeftJustify;
  int image = -1;
  // A column index with no matching column draws an empty, left-aligned section with no image.
  if (Column >= 0 && Column < Columns()->Count()) {
    TListColumn* col = Columns()->Items(Column);
    caption = col->Caption();
    align = col->Alignment();
    image = col->ImageIndex();
  }
  // Example: w 100 gives a text area from 5 to 95 with centre 50.
  TRect text{kHeaderTextInset, 0, w - kHeaderTextInset, hgt};
  const int centre = (text.Left + text.Right) / 2;
  TCustomImageList* images = SmallImages();
  // The image is used only when SmallImages exists and the index is inside it.
  bool withImage = images && image >= 0 && image < images->Count();
  bool shortened = false;
  int x = text.Left;
  int capX = 0;
  if (withImage) {
    int iw = images->Width();
    // Example: w 100 and a 16 px image leave 90 - 16 - 10 = 64 px for the caption.
    caption = KxFitHeaderCaption(caption, text.Width() - iw - kHeaderImageGap, textWidth, &shortened);
    int cw = textWidth(caption);
    // A shortened caption already fills the space, so it stays left-aligned.
    if (!shortened) {
      if (align == taRightJustify) x = text.Right - cw - iw - kHeaderImageGap;
      else if (align == taCenter) x = centre - (cw + iw + kHeaderImageGap) / 2;
    }
    if (const TBitmap32* img = images->Image(image)) {
      TBitmap32 copy;
      copy.Assign(*img);
      copy.SetDrawMode(dmBlend);
      // Blend mode lets the image's alpha show over the header background; the image is centred
      // vertically.
      copy.DrawTo(bmp, x, (hgt - images->Height()) / 2);
    }
    capX = x + iw + kHeaderImageGap;
  } else {
    caption = KxFitHeaderCaption(caption, text.Width(), textWidth, &shortened);
    int cw = textWidth(caption);
    // Example with text 5..95 and cw 30: right-justified x = 65, centred x = 50 - 15 = 35.
    if (align == taRightJustify) x = text.Right - cw;
    else if (align == taCenter) x = centre - cw / 2;
    capX = x;
  }
  SIZE ext{};
  GetTextExtentPoint32(mdc, caption.c_str(), int(caption.size()), &ext);
  // text.Top is 0, so this centres the text's extent height in the section.
  int y = hgt / 2 + text.Top - int(ext.cy) / 2;
  // Odd font heights are moved up one pixel.
  if (Font()->Height() % 2 != 0) y -= 1;
  if (!caption.empty()) TextOut(mdc, capX, y, caption.c_str(), int(caption.size()));
  SelectObject(mdc, oldFont);
  BitBlt(DC, R.Left, R.Top, w, hgt, mdc, 0, 0, SRCCOPY);
  DeleteDC(mdc);
}

// ----- the list's own messages ------------------------------------------------------------------
void TKxSkinCustomListView::WndProc(TMessage& M) {
  // The first switch works before the base handler and can swallow a message; the second reacts
  // after the base has processed it.
  switch (M.Msg) {
    case WM_NCCALCSIZE:  // no frame and no native bars: the client is the whole window
    case WM_NCPAINT:
      M.Result = 0;
      return;
    case WM_ERASEBKGND:
      M.Result = 1;
      return;
    case WM_PARENTNOTIFY:
      // The header is hooked only if it is created while column headers are shown.
      if (LOWORD(M.WParam) == WM_CREATE && ShowColumnHeaders()) {
        HWND child = reinterpret_cast<HWND>(M.LParam);
        if (GetClassNameStr(child) == WC_HEADER) HookHeader(child);
      }
      break;
    default: break;
  }
  TCustomListView::WndProc(M);
  switch (M.Msg) {
    case WM_PAINT:
    case WM_KEYDOWN:
    // Painting, keys and mouse-up can move the scroll position, so the linked bars are re-read.
    case WM_LBUTTONUP: UpDateScrollBars(); break;
    case WM_SIZE:
      if (ViewStyle() == vsReport && FHeaderHandle) InvalidateRect(FHeaderHandle, nullptr, TRUE);
      // With no items, a resize leaves the bars as they were.
      if (Items()->Count() > 0) UpDateScrollBars();
      break;
    default: break;
  }
}

void TKxSkinCustomListView::CNNotify(TMessage& M) {
  TCustomListView::CNNotify(M);
  auto* hdr = reinterpret_cast<NMHDR*>(M.LParam);
  if (!hdr) return;
  switch (hdr->code) {
    case LVN_INSERTITEM:
    case LVN_DELETEITEM:
    case LVN_DELETEALLITEMS:
    // Item insertions, deletions and changes alter the scroll range.
    case LVN_ITEMCHANGED: UpDateScrollBars(); break;
    default: break;
  }
}

void TKxSkinCustomListView::ItemsChanged() {
  TCustomListView::ItemsChanged();
  UpDateScrollBars();
}

// ----- bars ---------------------------------------------------------------------------------------
void TKxSkinCustomListView::LinkBar(TKxSkinScrollBar*& Field, TKxSkinScrollBar* Bar) {
  // Relinking the same bar does nothing, so no reset happens.
  if (Field == Bar) return;
  if (Field) {
    Field->OnChange = nullptr;
    Field->RemoveFreeNotification(this);
  }
  Field = Bar;
  // A new bar starts hidden with an empty range; UpDateScrollBars below fills in the real values.
  if (Bar) {
    Bar->FreeNotification(this);
    Bar->SetEnabled(true);
    Bar->SetVisible(false);
    Bar->SetRange(0, 0, 0, 0);
    Bar->SetBindingWinControl(this);
    Bar->OnChange = [this](TObject* Sender) { ScrollBarChange(Sender); };
  }
  // The remembered position restarts at 0 to match the reset range, so the next change scrolls by
  // the bar's full position.
  if (Field == FVScrollBar) FOldVScrollBarPos = 0;
  else FOldHScrollBarPos = 0;
  UpDateScrollBars();
}

void TKxSkinCustomListView::SetVScrollBar(TKxSkinScrollBar* Bar) { LinkBar(FVScrollBar, Bar); }
void TKxSkinCustomListView::SetHScrollBar(TKxSkinScrollBar* Bar) { LinkBar(FHScrollBar, Bar); }

void TKxSkinCustomListView::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomListView::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // A freed bar is dropped so UpDateScrollBars and ScrollBarChange never reach it.
  if (AComponent == FVScrollBar) FVScrollBar = nullptr;
  if (AComponent == FHScrollBar) FHScrollBar = nullptr;
}

int TKxSkinCustomListView::ItemHeight0() {
  // Item 0's bounds serve as the size of every item; with no handle or no item, the result is 0.
  if (!HandleAllocated()) return 0;
  RECT r{};
  // LVM_GETITEMRECT reads the rectangle kind from the Left field.
  r.Left = LVIR_BOUNDS;
  if (!SendMessage(WindowHandle(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r))) return 0;
  return r.Height();
}

int TKxSkinCustomListView::ItemWidth0() {
  if (!HandleAllocated()) return 0;
  RECT r{};
  r.Left = LVIR_BOUNDS;
  if (!SendMessage(WindowHandle(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r))) return 0;
  return r.Width();
}

void TKxSkinCustomListView::UpDateScrollBars() {
  // FLockUpdate is set while ScrollBarChange moves the list, so that move does not rewrite the
  // bars it came from. Controls of 5 px or less are skipped.
  if (!HandleAllocated() || FLockUpdate || Width() <= 5 || Height() <= 5) return;
  if (!FVScrollBar && !FHScrollBar) return;
  HWND h = WindowHandle();
  SCROLLINFO v, hz;
  v.fMask = hz.fMask = SIF_ALL;
  GetScrollInfo(h, SB_VERT, &v);
  GetScrollInfo(h, SB_HORZ, &hz);
  const bool wasV = FVScrollBar && FVScrollBar->Visible();
  const bool wasH = FHScrollBar && FHScrollBar->Visible();
  const int perPage = int(SendMessage(h, LVM_GETCOUNTPERPAGE, 0, 0));
  switch (ViewStyle()) {
    case vsIcon:
    case vsSmallIcon: {
      // Icon styles scroll in pixels, with a step of half an item height and at least 1. Example:
      // items 40 px high give a step of 20.
      int step = std::max(1, ItemHeight0() / 2);
      if (FVScrollBar) {
        // The page is the control's height in pixels, and the bar shows only while the content is
        // taller.
        FVScrollBar->SetVisible(Visible() && Height() < v.nMax);
        FVScrollBar->SetRange(v.nMin, v.nMax, Height(), v.nPos);
        FVScrollBar->SetSmallChange(step);
        FVScrollBar->SetLargeChange(step);
        FOldVScrollBarPos = FVScrollBar->Position();
      }
      if (FHScrollBar) {
        FHScrollBar->SetVisible(Width() < hz.nMax);
        FHScrollBar->SetRange(hz.nMin, hz.nMax, Width(), hz.nPos);
        FHScrollBar->SetSmallChange(step);
        FHScrollBar->SetLargeChange(step);
        FOldHScrollBarPos = FHScrollBar->Position();
      }
      break;
    }
    case vsReport: {
      if (FVScrollBar) {
        // Report style scrolls in rows. Example: 100 rows (nMax 99) with 20 per page shows the
        // bar, because 20 < 100.
        FVScrollBar->SetVisible(perPage < v.nMax + 1);
        FVScrollBar->SetRange(v.nMin, v.nMax, perPage, v.nPos);
        FVScrollBar->SetSmallChange(1);
        FVScrollBar->SetLargeChange(std::max(1, perPage));
        FOldVScrollBarPos = FVScrollBar->Position();
      }
      if (FHScrollBar) {
        FHScrollBar->SetVisible(Width() < hz.nMax);
        FHScrollBar->SetRange(hz.nMin, hz.nMax, Width(), hz.nPos);
        FOldHScrollBarPos = FHScrollBar->Position();
      }
      break;
    }
    case vsList: {
      if (FVScrollBar) FVScrollBar->SetVisible(false);
      if (FHScrollBar) {
        // List style scrolls horizontally by columns. Example: width 300 with items 100 wide gives
        // a page of 3.
        int itemW = Items()->Count() > 0 ? std::max(1, ItemWidth0()) : 1;
        int page = Width() / itemW;
        FHScrollBar->SetVisible(perPage < Items()->Count());
        FHScrollBar->SetRange(hz.nMin, hz.nMax, page, hz.nPos);
        FHScrollBar->SetSmallChange(1);
        FHScrollBar->SetLargeChange(1);
        FOldHScrollBarPos = FHScrollBar->Position();
      }
      break;
    }
  }
  // When an aligned view's bar appears or disappears, the parent realigns so the bar gets its
  // place. FInCheckScrollBars blocks re-entry if that realignment resizes this view.
  bool changed = (FVScrollBar && FVScrollBar->Visible() != wasV) || (FHScrollBar && FHScrollBar->Visible() != wasH);
  if (changed && Align() != alNone && Parent() && !FInCheckScrollBars) {
    FInCheckScrollBars = true;
    Parent()->Realign();
    FInCheckScrollBars = false;
  }
}

void TKxSkinCustomListView::ScrollBarChange(TObject* Sender) {
  auto* bar = dynamic_cast<TKxSkinScrollBar*>(Sender);
  if (!bar || !HandleAllocated()) return;
  HWND h = WindowHandle();
  // An open label editor is closed before the items move under it.
  if (IsEditing()) SendMessage(h, LVM_CANCELEDITLABEL, 0, 0);
  FLockUpdate = true;
  if (bar == FVScrollBar) {
    int diff = bar->Position() - FOldVScrollBarPos;
    // In report and list styles the bar counts rows, so they are converted to pixels. Example:
    // diff 3 with rows 17 px high scrolls 51 px.
    if (ViewStyle() == vsReport || ViewStyle() == vsList) Scroll(0, diff * ItemHeight0());
    else Scroll(0, diff);
    FOldVScrollBarPos = bar->Position();
  } else if (bar == FHScrollBar) {
    int diff = bar->Position() - FOldHScrollBarPos;
    if (ViewStyle() == vsList) {
      // In list style, one line step is sent per column of difference, in the direction of its
      // sign.
      for (int k = 0; k < std::abs(diff); ++k) SendMessage(h, WM_HSCROLL, diff < 0 ? SB_LINELEFT : SB_LINERIGHT, 0);
    } else {
      Scroll(diff, 0);
    }
    FOldHScrollBarPos = bar->Position();
  }
  FLockUpdate = false;
  // The user handler runs after the list has moved and the remembered position is current.
  if (OnScrollBarChange) OnScrollBarChange(bar);
}
