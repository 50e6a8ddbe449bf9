// The skinned memo and the memo in a border panel with skinned bars.
#include "uKxSkinMemo.h"

#include "gfx/Bitmap32.h"
#include "uKxMessages.h"
#include "uKxSkinCtrls.h"
#include "vcl/Image32.h"
#include "vcl/TypInfo.h"
#include "win/Edit.h"

namespace {
// The names must stay in TAlignment's value order for the Alignment property to map correctly.
const TEnumInfo kAlignmentInfo{"TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}};
}

// ---------------------------------------------------------------------------------------------
// TKxSkinCustomMemo
// ---------------------------------------------------------------------------------------------
TClass TKxSkinCustomMemo::StaticClass() {
  // About is registered as never stored, so it is not saved with the form.
  static const TClass c =
      TClassBuilder<TKxSkinCustomMemo>("TKxSkinCustomMemo", TCustomMemo::StaticClass())
          .Enum("About", &TKxAboutInfoInfo, &TKxSkinCustomMemo::About, &TKxSkinCustomMemo::SetAbout)
          .NeverStored()
          .Reference("KxSkinBorderPanel", &TKxSkinBorderPanel::StaticClass, &TKxSkinCustomMemo::KxSkinBorderPanel,
                     &TKxSkinCustomMemo::SetKxSkinBorderPanel)
          .Reference("VScrollBar", &TKxSkinScrollBar::StaticClass, &TKxSkinCustomMemo::VScrollBar,
                     &TKxSkinCustomMemo::SetVScrollBar)
          .Reference("HScrollBar", &TKxSkinScrollBar::StaticClass, &TKxSkinCustomMemo::HScrollBar,
                     &TKxSkinCustomMemo::SetHScrollBar)
          .Bool("Transparent", &TKxSkinCustomMemo::Transparent, &TKxSkinCustomMemo::SetTransparent, false)
          .Build();
  return c;
}

TKxSkinCustomMemo::TKxSkinCustomMemo(TComponent* AOwner) : TCustomMemo(AOwner) {
  // There is no native border or bar style; linking skinned bars sets the bar style later, in
  // UpdateNativeBars.
  FBorderStyle = bsNone;
  FScrollBars = ssNone;
}

TKxSkinCustomMemo::~TKxSkinCustomMemo() {
  // Linked bars can outlive the memo, so their callbacks and binding are removed first.
  Unlink(FVScrollBar);
  Unlink(FHScrollBar);
  FVScrollBar = FHScrollBar = nullptr;
  if (FKxSkinBorderPanel) FKxSkinBorderPanel->RemoveFreeNotification(this);
  FKxSkinBorderPanel = nullptr;
  DestroyHandle();
}

void TKxSkinCustomMemo::Unlink(TKxSkinScrollBar* Bar) {
  if (!Bar) return;
  Bar->OnChange = nullptr;
  // The binding is cleared only if it still points at this memo.
  if (Bar->BindingWinControl() == this) Bar->SetBindingWinControl(nullptr);
  Bar->RemoveFreeNotification(this);
}

void TKxSkinCustomMemo::SetKxSkinBorderPanel(TKxSkinBorderPanel* Value) {
  if (FKxSkinBorderPanel == Value) return;
  if (FKxSkinBorderPanel) FKxSkinBorderPanel->RemoveFreeNotification(this);
  FKxSkinBorderPanel = Value;
  if (Value) Value->FreeNotification(this);
}

// Links Value in place of Field's bar (the other bar, when it is the same one, stays linked).
void TKxSkinCustomMemo::LinkBar(TKxSkinScrollBar*& Field, TKxSkinScrollBar* Other, TKxSkinScrollBar* Value) {
  if (Field == Value) return;
  // A bar also linked as the other field keeps its link, because that field still uses it.
  if (Field != Other) Unlink(Field);
  Field = Value;
  if (Value) {
    Value->FreeNotification(this);
    // The bar is zeroed until UpDateScrollRange reads the real range.
    Value->SetMin(0);
    Value->SetMax(0);
    Value->SetPosition(0);
    Value->OnChange = [this](TObject* Sender) { ScrollBarChange(Sender); };
    Value->SetBindingWinControl(this);
  }
  UpdateNativeBars();
}

void TKxSkinCustomMemo::SetVScrollBar(TKxSkinScrollBar* Value) { LinkBar(FVScrollBar, FHScrollBar, Value); }

void TKxSkinCustomMemo::SetHScrollBar(TKxSkinScrollBar* Value) { LinkBar(FHScrollBar, FVScrollBar, Value); }

// The native bars only keep the scroll information; which of them exist follows the linked bars.
void TKxSkinCustomMemo::UpdateNativeBars() {
  // Example: only a vertical bar linked gives ssVertical, so the edit keeps vertical scroll data.
  const TScrollStyle s = FVScrollBar && FHScrollBar ? ssBoth
                         : FVScrollBar              ? ssVertical
                         : FHScrollBar              ? ssHorizontal
                                                    : ssNone;
  SetScrollBars(s);
  UpDateScrollRange();
}

void TKxSkinCustomMemo::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  Invalidate();
}

void TKxSkinCustomMemo::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomMemo::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FVScrollBar) FVScrollBar = nullptr;
  if (AComponent == FHScrollBar) FHScrollBar = nullptr;
  if (AComponent == FKxSkinBorderPanel) FKxSkinBorderPanel = nullptr;
}

void TKxSkinCustomMemo::Loaded() {
  TCustomMemo::Loaded();
  // The range is refreshed once the loaded text and bar links are in place.
  UpDateScrollRange();
}

void TKxSkinCustomMemo::UpDateScrollRange() {
  if (!HandleAllocated()) return;
  HWND h = WindowHandle();
  // an auto-hiding bar that appears or goes takes its aligned place (and gives the memo its
  // room) now, not only when its delayed re-arrangement comes
  struct TShownWatch {
    TKxSkinScrollBar* Bar;
    bool Was;
    explicit TShownWatch(TKxSkinScrollBar* B) : Bar(B), Was(B && B->Visible()) {}
    ~TShownWatch() {
      if (Bar && Bar->Visible() != Was && Bar->Parent()) Bar->Parent()->Realign();
    }
  };
  TShownWatch watchV(FVScrollBar), watchH(FHScrollBar);
  if (FVScrollBar) {
    if (!Enabled()) {
      FVScrollBar->SetEnabled(false);
    } else {
      SCROLLINFO si;
      si.fMask = SIF_ALL;
      GetScrollInfo(h, SB_VERT, &si);
      // Widening to 64 bits keeps nMax + 1 from overflowing. Example: nPage 10 and nMax 30 enable
      // the bar, since 10 < 31.
      if (std::int64_t(si.nPage) < std::int64_t(si.nMax) + 1) {
        FVScrollBar->SetRange(0, si.nMax, int(si.nPage), si.nPos);
        FVScrollBar->SetEnabled(true);
      } else {
        FVScrollBar->SetRange(0, 0, 0, 0);
        FVScrollBar->SetEnabled(false);
      }
    }
  }
  if (FHScrollBar) {
    if (!Enabled()) {
      FHScrollBar->SetEnabled(false);
    } else {
      SCROLLINFO si;
      si.fMask = SIF_ALL;
      GetScrollInfo(h, SB_HORZ, &si);
      // The horizontal test compares with nMax itself, without the + 1 used for the vertical bar.
      if (std::int64_t(si.nPage) < std::int64_t(si.nMax)) {
        FHScrollBar->SetRange(0, si.nMax, int(si.nPage), si.nPos);
        FHScrollBar->SetEnabled(true);
      } else {
        FHScrollBar->SetRange(0, 0, 0, 0);
        FHScrollBar->SetEnabled(false);
      }
    }
  }
}

void TKxSkinCustomMemo::ScrollBarChange(TObject* Sender) {
  if (!HandleAllocated()) return;
  // MAKEWPARAM carries the position in the 16-bit high word of the thumb-position message.
  if (Sender && Sender == FVScrollBar)
    SendMessage(WindowHandle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, FVScrollBar->Position()), 0);
  else if (Sender && Sender == FHScrollBar)
    SendMessage(WindowHandle(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, FHScrollBar->Position()), 0);
  if (OnScrollBarChange) OnScrollBarChange(Sender);
}

void TKxSkinCustomMemo::RedrawOn() {
  // Only redraw that CN_COMMAND switched off is switched back on, and the memo is then repainted.
  if (!FIsScroll) return;
  FIsScroll = false;
  if (HandleAllocated()) SendMessage(WindowHandle(), WM_SETREDRAW, TRUE, 0);
  Invalidate();
}

// ----- painting ------------------------------------------------------------------------------------
void TKxSkinCustomMemo::DrawMemoBackGround(HDC DC) {
  TBitmap32 b;
  b.SetSize(std::max(1, Width()), std::max(1, Height()));
  // A transparent memo shows the parent's pixels under its bounds; otherwise it is filled with its
  // opaque colour.
  if (FTransparent && Parent()) {
    KxDrawParentBackground(this, &b, BoundsRect());
  } else {
    const TColor c = ColorToRGB(Color());
    b.Clear(Color32(GetRValue(COLORREF(c)), GetGValue(COLORREF(c)), GetBValue(COLORREF(c)), 255));
  }
  DrawBitmap32ToDC(b, DC, 0, 0);
}

void TKxSkinCustomMemo::DoPaint2(HDC DC) {
  // FStopDraw both marks composition and blocks re-entry while it runs.
  if (!HandleAllocated() || FStopDraw) return;
  HWND h = WindowHandle();
  FStopDraw = true;
  const int w = std::max(1, Width()), hh = std::max(1, Height());
  HDC mem = CreateCompatibleDC(DC);
  HBITMAP bmp = CreateCompatibleBitmap(DC, w + 1, hh + 1);
  HGDIOBJ old = SelectObject(mem, bmp);
  // While FStopDraw is set, the erase draws only the background and the paint goes to the edit's
  // default drawing, both into the memory DC.
  SendMessage(h, WM_ERASEBKGND, WPARAM(mem), 0);
  SendMessage(h, WM_PAINT, WPARAM(mem), 0);
  BitBlt(DC, 0, 0, w, hh, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  FStopDraw = false;
}

void TKxSkinCustomMemo::DoPaint() {
  if (!HandleAllocated()) return;
  HWND h = WindowHandle();
  HDC dc = GetDC(h);
  // The caret is hidden so the blit does not paint over it or leave a stale copy.
  HideCaret(h);
  DoPaint2(dc);
  ShowCaret(h);
  ReleaseDC(h, dc);
}

// ----- messages -----------------------------------------------------------------------------------
void TKxSkinCustomMemo::WndProc(TMessage& M) {
  const bool design = ComponentState().Contains(csDesigning);
  HWND h = WindowHandle();
  switch (M.Msg) {
    case WM_NCCALCSIZE:
      // no non-client area: the client is the whole window (the native bars keep only their data)
      M.Result = 0;
      return;
    case WM_NCPAINT: M.Result = 0; return;
    case WM_NCHITTEST: M.Result = HTCLIENT; return;
    case WM_PAINT: {
      // During composition, the edit draws its own text onto the DC that DoPaint2 supplied.
      if (FStopDraw) {
        DefaultHandler(M);  // the native text onto the composing context
        return;
      }
      FFromWMPaint = true;
      PAINTSTRUCT ps;
      // A DC passed in WParam is painted directly, without BeginPaint.
      HDC dc = M.WParam ? reinterpret_cast<HDC>(M.WParam) : BeginPaint(h, &ps);
      FPainting = true;
      DoPaint2(dc);
      FPainting = false;
      if (!M.WParam) EndPaint(h, &ps);
      FFromWMPaint = false;
      M.Result = 0;
      return;
    }
    case WM_ERASEBKGND:
      // At design time, erasing goes to the inherited handling.
      if (design) break;
      // Outside composition, an erase repaints the whole memo, so nothing is lost when the
      // background is cleared.
      if (FStopDraw) DrawMemoBackGround(reinterpret_cast<HDC>(M.WParam));
      else DoPaint();
      M.Result = 1;
      return;
    case WM_KEYDOWN:
      // In read-only mode, Delete is dropped before the edit sees it.
      if (M.WParam == VK_DELETE && ReadOnly()) return;
      // FIsCanScroll marks a user action, so only scrolls caused by it switch redraw off in
      // CN_COMMAND until RedrawOn.
      FIsCanScroll = true;
      Inherited(M);
      FIsCanScroll = false;
      RedrawOn();
      UpDateScrollRange();
      return;
    case WM_KEYUP:
      Inherited(M);
      RedrawOn();
      UpDateScrollRange();
      return;
    case WM_CHAR:
      if (ReadOnly() && M.WParam != 3) return;  // only Ctrl+C
      Inherited(M);
      UpDateScrollRange();
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      FIsDown = true;
      FIsCanScroll = true;
      Inherited(M);
      FIsCanScroll = false;
      RedrawOn();
      UpDateScrollRange();
      return;
    case WM_MOUSEMOVE:
      // Mouse moves count only while the left button is down.
      if (!FIsDown) break;
      FIsCanScroll = true;
      Inherited(M);
      FIsCanScroll = false;
      RedrawOn();
      UpDateScrollRange();
      return;
    case WM_LBUTTONUP:
      Inherited(M);
      RedrawOn();
      return;
    case WM_MOUSEWHEEL:
      // one line per notch, nothing else
      if (h) SendMessage(h, WM_VSCROLL, GET_WHEEL_DELTA_WPARAM(M.WParam) > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
      M.Result = 0;
      return;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // Redraw is suspended during the native scroll and restored afterwards with one invalidate.
      if (h) SendMessage(h, WM_SETREDRAW, FALSE, 0);
      Inherited(M);
      // The handle is checked again because inherited handling may have destroyed the window.
      if (IsWindow(h)) {
        SendMessage(h, WM_SETREDRAW, TRUE, 0);
        Invalidate();
      }
      UpDateScrollRange();
      return;
    case WM_CLEAR:
    case WM_CUT:
    case WM_PASTE:
    case WM_UNDO:
    case EM_UNDO:
      // Editing commands are dropped in read-only mode.
      if (ReadOnly()) return;
      Inherited(M);
      UpDateScrollRange();
      return;
    case WM_SETTEXT:
      Inherited(M);
      UpDateScrollRange();
      return;
    case WM_SIZE:
      Inherited(M);
      RedrawOn();
      UpDateScrollRange();
      return;
    case WM_MOVE:
      Inherited(M);
      if (!design) Invalidate();
      return;
    case CM_ENABLEDCHANGED:
      // The text is scrolled fully left before the enabled state changes.
      if (h) SendMessage(h, WM_HSCROLL, SB_LEFT, 0);
      Inherited(M);
      UpDateScrollRange();
      return;
    case CM_PARENTCOLORCHANGED:
      Inherited(M);
      if (FTransparent) Invalidate();
      return;
    case CWM_CHECKPARENTBG:
      Invalidate();
      return;
    case CN_COMMAND: {
      const WORD code = HIWORD(M.WParam);
      if (code == EN_HSCROLL || code == EN_VSCROLL) {
        // Only the first scroll notification of a user action suspends redraw; RedrawOn resumes it
        // when the action ends.
        if (FIsCanScroll && !FIsScroll && h) {
          FIsScroll = true;
          SendMessage(h, WM_SETREDRAW, FALSE, 0);
        }
        UpDateScrollRange();
      } else if (code == EN_CHANGE) {
        RedrawOn();
        // A text change repaints at once through the composing path while the memo is visible.
        if (h && IsWindowVisible(h)) DoPaint();
      }
      Inherited(M);
      return;
    }
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORSTATIC:
    case CN_CTLCOLORMSGBOX:
      if (FTransparent) {
        HDC dc = reinterpret_cast<HDC>(M.WParam);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, COLORREF(ColorToRGB(Font()->Color())));
        // A null brush keeps the edit from filling its background, so the background drawn by
        // DrawMemoBackGround shows through.
        M.Result = LRESULT(GetStockObject(NULL_BRUSH));
        return;
      }
      break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      Inherited(M);
      // Mouse enter and leave drive the panel's hot frame (first argument true); focus changes
      // below drive its focused frame.
      if (FKxSkinBorderPanel) FKxSkinBorderPanel->UpdateFrame(true, M.Msg == CM_MOUSEENTER);
      return;
    case CM_ENTER:
    case CM_EXIT:
      Inherited(M);
      if (FKxSkinBorderPanel) FKxSkinBorderPanel->UpdateFrame(false, M.Msg == CM_ENTER);
      return;
    default: break;
  }
  Inherited(M);
}

// ---------------------------------------------------------------------------------------------
// TKxSkinMemo
// ---------------------------------------------------------------------------------------------
TClass TKxSkinMemo::StaticClass() {
  static const TClass c =
      TClassBuilder<TKxSkinMemo>("TKxSkinMemo", TKxSkinCustomMemo::StaticClass())
          .Component()
          .Enum("Alignment", &kAlignmentInfo, &TKxSkinMemo::Alignment, &TKxSkinMemo::SetAlignment, taLeftJustify)
          .Enum("CharCase", &TEditCharCaseInfo, &TKxSkinMemo::CharCase, &TKxSkinMemo::SetCharCase, ecNormal)
          .Bool("HideSelection", &TKxSkinMemo::HideSelection, &TKxSkinMemo::SetHideSelection, true)
          .Object("Lines", &TStrings::StaticClass, &TKxSkinMemo::Lines)
          .Int("MaxLength", &TKxSkinMemo::MaxLength, &TKxSkinMemo::SetMaxLength, 0)
          .Bool("ReadOnly", &TKxSkinMemo::ReadOnly, &TKxSkinMemo::SetReadOnly, false)
          .Enum("ScrollBars", &TScrollStyleInfo, &TKxSkinMemo::ScrollBars, &TKxSkinMemo::SetScrollBars, ssNone)
          .Bool("WantReturns", &TKxSkinMemo::WantReturns, &TKxSkinMemo::SetWantReturns, true)
          .Bool("WantTabs", &TKxSkinMemo::WantTabs, &TKxSkinMemo::SetWantTabs, false)
          .Bool("WordWrap", &TKxSkinMemo::WordWrap, &TKxSkinMemo::SetWordWrap, true)
          .Build();
  return c;
}

// ---------------------------------------------------------------------------------------------
// TKxSkinMemoEx
// ---------------------------------------------------------------------------------------------
TClass TKxSkinMemoEx::StaticClass() {
  static const TClass c = TClassBuilder<TKxSkinMemoEx>("TKxSkinMemoEx", TKxSkinBorderPanel::StaticClass())
                              .Component()
                              .Build();
  return c;
}

TKxSkinMemoEx::TKxSkinMemoEx(TComponent* AOwner) : TKxSkinBorderPanel(AOwner) {
  // The panel creates the bars, then the memo, and links them.
  SetCMMouse(false);  // the memo drives the hot frame
  SetAlpha(255);
  SetTransparent(false);
  // The bars are parented before the alClient memo, so the memo fills what remains after they take
  // the right and bottom edges.
  FVScrollBar = new TKxSkinScrollBar(this);
  FVScrollBar->SetKind(sbVertical);
  FVScrollBar->SetWidth(19);
  FVScrollBar->SetAlign(alRight);
  // Auto-hiding bars appear and vanish as the memo's range changes; UpDateScrollRange then
  // realigns the panel.
  FVScrollBar->SetAutoHide(true);
  FVScrollBar->SetTransparent(false);
  FVScrollBar->SetParent(this);
  FHScrollBar = new TKxSkinScrollBar(this);
  FHScrollBar->SetKind(sbHorizontal);
  FHScrollBar->SetHeight(19);
  FHScrollBar->SetAlign(alBottom);
  FHScrollBar->SetAutoHide(true);
  FHScrollBar->SetTransparent(false);
  FHScrollBar->SetParent(this);
  FMemo = new TKxSkinMemo(this);
  FMemo->SetAlignWithMargins(true);
  // There are 2 px gaps above and below the text and none at the sides.
  FMemo->Margins()->SetMargins(0, 2, 0, 2);
  FMemo->SetAlign(alClient);
  FMemo->SetParent(this);
  FMemo->SetVScrollBar(FVScrollBar);
  FMemo->SetHScrollBar(FHScrollBar);
  // Linking the panel makes the memo forward mouse and focus changes to the frame.
  FMemo->SetKxSkinBorderPanel(this);
}
