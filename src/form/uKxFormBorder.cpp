// The layered picture border: the pieces cut from the frame picture, the four side windows and how
// they follow the form.
#include "uKxFormBorder.h"
#include "uKxComm_dc.h"

#include <algorithm>
#include <cstdlib>

#include "gfx/Bitmap32.h"
#include "uKxGR32Lib.h"
#include "uKxMessages.h"
#include "uKxNCCtrlHost.h"
#include "uKxSkinNCCtrlBase.h"
#include "uKxSkinResManager.h"
#include "vcl/TypInfo.h"

// Names the two StretchKind values for streaming: with skAuto, InitFrameImages stretches the frame
// picture over the whole frame, and with skTile it tiles the picture.
const TEnumInfo TKxStretchKindInfo{"TKxStretchKind", {"skAuto", "skTile"}};

namespace {

constexpr LRESULT KX_HT_BORDERWINDOW = 19;  // the whole side window counts as non-client area
constexpr WPARAM KX_SC_DRAGMOVE = 0xF011;     // move the form with the mouse (button already down)

// Maps a side window's type to the side that non-client controls name in PutSide, so DrawSelf
// paints only the controls placed on that side. A value outside the four cases falls back to
// skdTop.
TSideKind SideKindOf(TkxFormLayerBorderType T) {
  switch (T) {
    case lbtLeft: return skdLeft;
    case lbtTop: return skdTop;
    case lbtRight: return skdRight;
    case lbtBottom: return skdBottom;
  }
  return skdTop;
}

// The form's outer rectangle on the screen: its window's when it has one, else its bounds.
TRect FormScreenRect(TCustomForm* F) {
  // When GetWindowRect fails, the form's VCL bounds are used instead.
  if (F->HandleAllocated()) {
    RECT r{};
    if (GetWindowRect(F->WindowHandle(), &r)) return r;
  }
  return TRect{F->Left(), F->Top(), F->Left() + F->Width(), F->Top() + F->Height()};
}

// Holds the address of every TKxFormLayerBorder from its constructor to its destructor.
// IsLiveLayerBorder looks a pointer up here without dereferencing it. Being a function-local
// static, the list is built on first use.
std::vector<const void*>& LiveBorders() {
  static std::vector<const void*> list;
  return list;
}

}  // namespace

// What the chained OnClose/OnShow handlers share with the border: cleared when the border goes, so
// a chain the border could not take back out (someone chained after it) never reaches it.
struct TKxFormLayerBorder::TChainState {
  // The border's destructor sets this to null, so a handler still chained on the form then does
  // nothing.
  TKxFormLayerBorder* Border = nullptr;
};

// The form's OnClose while the border is attached: the previous handler first, then the border
// learns that the form closed. Everything used after the previous handler is a local copy (that
// handler may free the border or reassign OnClose, which frees this object).
struct TKxFormLayerBorder::TCloseChain {
  std::shared_ptr<TChainState> S;
  TCloseEvent Old;
  // The shared_ptr is copied before the previous handler runs, so the shared state outlives this
  // functor even if that handler reassigns OnClose.
  void operator()(TObject* Sender, TCloseAction& Action) const {
    std::shared_ptr<TChainState> s = S;
    if (Old) {
      TCloseEvent old = Old;
      old(Sender, Action);
    }
    if (s->Border) s->Border->FFormClosed = true;
  }
};

// The counterpart of TCloseChain for OnShow: after the previous handler, it clears FFormClosed, so
// Show, ShowWithForm and SetBounds work again.
struct TKxFormLayerBorder::TShowChain {
  std::shared_ptr<TChainState> S;
  TNotifyEvent Old;
  void operator()(TObject* Sender) const {
    std::shared_ptr<TChainState> s = S;
    if (Old) {
      TNotifyEvent old = Old;
      old(Sender);
    }
    if (s->Border) s->Border->FFormClosed = false;
  }
};

// ---------------------------------------------------------------------------------------------
// TKxBorderSize
// ---------------------------------------------------------------------------------------------

TClass TKxBorderSize::StaticClass() {
  using T = TKxBorderSize;
  // Each of the four sides streams with a default of 8.
  static const TClass c = TClassBuilder<T>("TKxBorderSize", TPersistent::StaticClass())
                              .Persistent()
                              .Int("Left", &T::Left, &T::SetLeft, 8)
                              .Int("Top", &T::Top, &T::SetTop, 8)
                              .Int("Right", &T::Right, &T::SetRight, 8)
                              .Int("Bottom", &T::Bottom, &T::SetBottom, 8)
                              .Build();
  return c;
}

// Copies the four fields directly, not through the setters. Any source that is not a TKxBorderSize
// goes to TPersistent::Assign.
void TKxBorderSize::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TKxBorderSize*>(Source)) {
    FLeft = s->FLeft;
    FTop = s->FTop;
    FRight = s->FRight;
    FBottom = s->FBottom;
    return;
  }
  TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------------------------
// TkxFormLayerWindow
// ---------------------------------------------------------------------------------------------

TClass TkxFormLayerWindow::StaticClass() {
  static const TClass c = TClassBuilder<TkxFormLayerWindow>("TkxFormLayerWindow", TForm::StaticClass()).Build();
  return c;
}

// The border owns the window as a component, and FreeLayerWindow also deletes it explicitly.
// Stay-on-top is copied from the form only here, which is why WindowsReusable compares FormStyle
// to notice a change.
TkxFormLayerWindow::TkxFormLayerWindow(TKxFormLayerBorder* AOwner, TCustomForm* AForm, bool Transparent)
    : TForm(AOwner), FTransparent(Transparent), FLayerBorder(AOwner), FForm(AForm) {
  SetScaled(false);
  SetBorderStyle(bsNone);
  SetFormStyle(AForm && AForm->FormStyle() == fsStayOnTop ? fsStayOnTop : fsNormal);
}

// Hands the hosted non-client controls back to their forms before the window goes.
TkxFormLayerWindow::~TkxFormLayerWindow() {
  ReturnControls();
}

// WS_EX_TOOLWINDOW keeps the side window off the taskbar, and WS_POPUP makes it a frameless
// top-level window. For the application's main form the window gets no owner window.
void TkxFormLayerWindow::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  Params.ExStyle |= WS_EX_TOOLWINDOW;
  Params.WindowClass.style = CS_OWNDC | CS_DBLCLKS;
  Params.Style = WS_POPUP;
  if (FForm && Application && Application->MainForm() == FForm) Params.WndParent = nullptr;
}

// The layered style is added after creation. A transparent border also lets mouse input pass
// through. An opaque one gets WS_EX_NOACTIVATE instead, so pressing it never activates it.
void TkxFormLayerWindow::CreateWnd() {
  TForm::CreateWnd();
  HWND h = WindowHandle();
  if (!h) return;
  LONG_PTR ex = GetWindowLongPtr(h, GWL_EXSTYLE);
  ex |= WS_EX_LAYERED | (FTransparent ? WS_EX_TRANSPARENT : WS_EX_NOACTIVATE);
  SetWindowLongPtr(h, GWL_EXSTYLE, ex);
}

// Undoes what DrawSelf did when it took a control: right-aligned controls get the border Size
// width added back to their X value. FHosted is emptied by the swap first, so a re-entrant call
// finds nothing. Controls that are dead, now hosted elsewhere, or whose form is being destroyed
// are skipped.
void TkxFormLayerWindow::ReturnControls() {
  const int shift = FLayerBorder ? FLayerBorder->Size()->Width() : 0;
  std::vector<TKxSkinNCCtrlBase*> hosted;
  hosted.swap(FHosted);
  for (TKxSkinNCCtrlBase* c : hosted) {
    if (!IsLiveNCCtrl(c) || c->Form() != this) continue;
    TWinControl* src = c->SourceForm();
    if (src && src->ComponentState().Contains(csDestroying)) continue;  // it goes with its form
    if (c->Pos()->Align() == caRight) c->Pos()->SetXValue(c->Pos()->XValue() + shift);
    c->SetForm(src);
    c->SetSourceForm(nullptr);
  }
}

void TkxFormLayerWindow::DoShow() {
  FHided = false;
  DrawSelf(0);
}

// The picture is pushed again with alpha 0, so the window becomes invisible but keeps its handle
// and place.
void TkxFormLayerWindow::DoHide() {
  FHided = true;
  DrawSelf(1);
}

// FPainting blocks re-entrant painting, and TDone clears it on every return path. The alive watch
// notices if the window is destroyed during SetWindowPos or while a control paints; after that
// nothing touches this.
void TkxFormLayerWindow::DrawSelf(int AFlag) {
  if (FPainting || !FLayerBorder || !HandleAllocated() || ComponentState().Contains(csDestroying)) return;
  TBitmap32* piece = FLayerBorder->Piece(FBorderType);
  if (!piece || piece->Empty()) {
    // Without a picture the window stays see-through (a layered window is given no pixels).
    ShowNothing();
    return;
  }
  FPainting = true;
  struct TDone {
    bool& Flag;
    ~TDone() { Flag = false; }
  } done{FPainting};
  auto alive = FAlive.Watch();

  // The window takes the piece's size first: the hosted controls measure themselves against it.
  if (Width() != piece->Width() || Height() != piece->Height())
    SetWindowPos(WindowHandle(), nullptr, 0, 0, piece->Width(), piece->Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  if (!alive) return;
  TBitmap32 bmp;
  bmp.Assign(*piece);
  bmp.SetDrawMode(dmOpaque);
  // Controls are drawn only on a full, visible, opaque paint. A hide (AFlag 1) or a transparent
  // window pushes the bare piece.
  if (AFlag == 0 && !FHided && !FTransparent && FLayerBorder->NCCtrlList()) {
    const TSideKind side = SideKindOf(FBorderType);
    // The list may change while a control paints (it can pump messages): each entry is checked
    // again before it is used.
    std::vector<TKxSkinNCCtrlBase*> list = *FLayerBorder->NCCtrlList();
    for (TKxSkinNCCtrlBase* c : list) {
      if (!FLayerBorder->IsListed(c) || c->PutSide() != side) continue;
      if (c->Form() != this) {
        // First paint here: this window becomes the control's host. A control coming from another
        // side window keeps its real form and its already shifted position.
        if (!c->SourceForm()) {
          c->SetSourceForm(c->Form());
          if (c->Pos()->Align() == caRight)
            c->Pos()->SetXValue(c->Pos()->XValue() - FLayerBorder->Size()->Width());
        }
        c->SetForm(this);
        // Kept free of duplicates so ReturnControls hands each control back once.
        if (std::find(FHosted.begin(), FHosted.end(), c) == FHosted.end()) FHosted.push_back(c);
      }
      if (c->Visible()) c->Paint(bmp);
      if (!alive) return;
    }
  }
  // The pixels are premultiplied by their alpha before being pushed as the layered window's
  // picture.
  PremultiplyBitmap32(bmp);
  HWND h = WindowHandle();
  if (!h) return;
  RECT r{};
  GetWindowRect(h, &r);
  // The picture goes to the window's current screen position, fully opaque when shown and with
  // alpha 0 when hiding or hidden.
  kxcomm::PushLayeredPicture(h, bmp, POINT{r.Left, r.Top}, (AFlag != 0 || FHided) ? 0 : 255);
}

// Pushes a fully cleared picture at the window's own size, at least 1 x 1, so a window without a
// piece shows nothing.
void TkxFormLayerWindow::ShowNothing() {
  HWND h = WindowHandle();
  RECT r{};
  if (!h || !GetWindowRect(h, &r)) return;
  TBitmap32 bmp;
  bmp.SetSize(std::max<int>(r.Width(), 1), std::max<int>(r.Height(), 1));
  bmp.Clear(0);
  kxcomm::PushLayeredPicture(h, bmp, POINT{r.Left, r.Top}, 0);
}

const TKxNCCtrlItems* TkxFormLayerWindow::NCCtrlList() const {
  return FLayerBorder ? FLayerBorder->NCCtrlList() : nullptr;
}

// Returns true when the press was taken by a control, or when the window went away during
// dispatch; Dispatch then stops. Otherwise the window repaints so the control states show.
bool TkxFormLayerWindow::DoNCLButton(bool Down) {
  // Any control of the list that has the cursor, whatever its side or visibility: the cursor can
  // only be inside one drawn on this window.
  TKxNCPressRules rules;
  rules.VisibleOnly = false;
  rules.ImagesNeedCapture = false;
  rules.LabelsNeedCapture = false;
  const TKxNCPressResult r = KxNCDispatchPress([this] { return NCCtrlList(); }, Down, rules, FAlive.Watch());
  if (r == TKxNCPressResult::HostGone) return true;
  DrawSelf(0);
  return r == TKxNCPressResult::Taken;
}

void TkxFormLayerWindow::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // The base handler still runs; its result is then replaced so the whole window reports as
    // border area.
    case WM_NCHITTEST:
      TForm::Dispatch(Message);
      Message.Result = KX_HT_BORDERWINDOW;
      return;
    // Clicking a side window never activates it; the form keeps activation.
    case WM_MOUSEACTIVATE:
      Message.Result = MA_NOACTIVATE;
      return;
    case WM_NCMOUSEMOVE: {
      auto alive = FAlive.Watch();
      TForm::Dispatch(Message);
      KxNCDispatchMouseMove([this] { return NCCtrlList(); },
                            TPoint{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)}, alive);
      return;
    }
    case WM_NCLBUTTONDOWN: {
      auto alive = FAlive.Watch();
      bool handled = DoNCLButton(true);
      // When no control took the press and dragging is on, the capture is released and the form is
      // sent the drag-move system command, so pressing the border moves the form.
      if (!alive || handled || !FDrag) return;
      ReleaseCapture();
      if (FForm && FForm->HandleAllocated()) SendMessage(FForm->WindowHandle(), WM_SYSCOMMAND, KX_SC_DRAGMOVE, 0);
      return;
    }
    case WM_NCLBUTTONUP:
      DoNCLButton(false);
      return;
    case MM_INVALIDATE:
      DrawSelf(0);
      return;
    // Only SC_DRAGMOVE is forwarded to the form. Every other system command sent to a side window
    // is dropped, because it never reaches TForm::Dispatch.
    case WM_SYSCOMMAND:
      if (Message.WParam == SC_DRAGMOVE && FForm && FForm->HandleAllocated())
        Message.Result = SendMessage(FForm->WindowHandle(), WM_SYSCOMMAND, Message.WParam, Message.LParam);
      return;
    default: break;
  }
  TForm::Dispatch(Message);
}

// ---------------------------------------------------------------------------------------------
// TKxFormLayerBorder
// ---------------------------------------------------------------------------------------------

TClass TKxFormLayerBorder::StaticClass() {
  using T = TKxFormLayerBorder;
  // Image has an empty default, so the non-empty value set in the constructor is always written.
  // Transparent and DragEnabled default to true.
  static const TClass c =
      TClassBuilder<T>("TKxFormLayerBorder", TComponent::StaticClass())
          .Component()
          .Bool("DragEnabled", &T::DragEnabled, &T::SetDragEnabled, true)
          .Enum("StretchKind", &TKxStretchKindInfo, &T::StretchKind, &T::SetStretchKind, skAuto)
          .Str("Image", &T::Image, &T::SetImage, "")  // always stored
          .Object("Size", &TKxBorderSize::StaticClass, &T::Size)
          .Bool("Transparent", &T::Transparent, &T::SetTransparent, true)
          .Object("InflateSize", &TKxBorderSize::StaticClass, &T::InflateSize)
          .Build();
  return c;
}

// InflateSize starts at 5, 5, -5, -5; InitFrameImages and PlaceWindows use its absolute values.
// FChain is shared with the handlers InitFrame chains onto the form.
TKxFormLayerBorder::TKxFormLayerBorder(TComponent* AOwner)
    : TComponent(AOwner),
      FImage("KxSkinSlider_Aio_light_bkg"),
      FSize(std::make_unique<TKxBorderSize>()),
      FInflateSize(std::make_unique<TKxBorderSize>(5, 5, -5, -5)),
      FChain(std::make_shared<TChainState>()) {
  FChain->Border = this;
  LiveBorders().push_back(this);
}

// Order matters. The border leaves the live list first, then the chained handlers are disarmed,
// then the windows are freed (they return their controls), and last the form's events are
// restored.
TKxFormLayerBorder::~TKxFormLayerBorder() {
  auto& live = LiveBorders();
  live.erase(std::remove(live.begin(), live.end(), static_cast<const void*>(this)), live.end());
  FChain->Border = nullptr;
  FreeLayerWindow();
  ForgetForm();
}

void TKxFormLayerBorder::ForgetForm() {
  if (!FForm) return;
  // A form that is being destroyed has lost its events already: only a live form gets its
  // handlers back.
  if (!FForm->ComponentState().Contains(csDestroying)) {
    UnchainForm();
    // Matches InitFrame, which asks for a free notification only when the form is not the owner.
    if (FForm != Owner()) FForm->RemoveFreeNotification(this);
  }
  FForm = nullptr;
}

// A handler is put back only if the form still holds this border's own chain object. If someone
// chained after it, their handler stays, and it reaches a disarmed TChainState. The saved handlers
// are cleared either way.
void TKxFormLayerBorder::UnchainForm() {
  if (!FInited || !FForm) return;
  if (auto* t = FForm->OnClose.target<TCloseChain>(); t && t->S == FChain) FForm->OnClose = FOldCloseEvent;
  if (auto* t = FForm->OnShow.target<TShowChain>(); t && t->S == FChain) FForm->OnShow = FOldShowEvent;
  FOldCloseEvent = nullptr;
  FOldShowEvent = nullptr;
}

// When the form goes, its windows, form pointer and control list are dropped together. A side
// window destroyed by other means just clears its slot.
void TKxFormLayerBorder::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove || !AComponent) return;
  if (AComponent == FForm) {
    // The form is going: its events and list go with it.
    FreeLayerWindow();
    FForm = nullptr;
    FNCCtrlList = nullptr;
    return;
  }
  if (AComponent == LeftBorder) LeftBorder = nullptr;
  if (AComponent == TopBorder) TopBorder = nullptr;
  if (AComponent == RightBorder) RightBorder = nullptr;
  if (AComponent == BottomBorder) BottomBorder = nullptr;
}

// Setting FBuiltW to -1 makes the next SetBounds rebuild the pieces, because the width no longer
// matches.
void TKxFormLayerBorder::SetStretchKind(TKxStretchKind Value) {
  FStretchKind = Value;
  FBuiltW = -1;
}

// Only SetImage skips an unchanged value; the other setters always force a rebuild.
void TKxFormLayerBorder::SetImage(const TKxResID& Value) {
  if (Value == FImage) return;
  FImage = Value;
  FBuiltW = -1;
}

// A null Value keeps the current sizes but still forces a rebuild.
void TKxFormLayerBorder::SetSize(TKxBorderSize* Value) {
  if (Value) FSize->Assign(Value);
  FBuiltW = -1;
}

void TKxFormLayerBorder::SetTransparent(bool Value) {
  FTransparent = Value;
  FBuiltW = -1;
}

void TKxFormLayerBorder::SetInflateSize(TKxBorderSize* Value) {
  if (Value) FInflateSize->Assign(Value);
  FBuiltW = -1;
}

// Returns the side window for Side, or null for a value outside the four cases.
TkxFormLayerWindow* TKxFormLayerBorder::Window(TkxFormLayerBorderType Side) const {
  switch (Side) {
    case lbtLeft: return LeftBorder;
    case lbtTop: return TopBorder;
    case lbtRight: return RightBorder;
    case lbtBottom: return BottomBorder;
  }
  return nullptr;
}

// Returns the picture piece for Side; it is null before InitFrameImages has built it or when that
// side's cut was empty.
TBitmap32* TKxFormLayerBorder::Piece(TkxFormLayerBorderType Side) const {
  switch (Side) {
    case lbtLeft: return LeftImage.get();
    case lbtTop: return TopImage.get();
    case lbtRight: return RightImage.get();
    case lbtBottom: return BottomImage.get();
  }
  return nullptr;
}

// The liveness check comes before the search, so a freed control is never compared as listed.
bool TKxFormLayerBorder::IsListed(const TKxSkinNCCtrlBase* C) const {
  if (!FNCCtrlList || !IsLiveNCCtrl(C)) return false;
  return std::find(FNCCtrlList->begin(), FNCCtrlList->end(), C) != FNCCtrlList->end();
}

HWND TKxFormLayerBorder::OwnerHandle() const {
  return FForm && FForm->HandleAllocated() ? FForm->WindowHandle() : nullptr;
}

// Asks the window manager when the form has a window, and otherwise trusts the form's WindowState.
bool TKxFormLayerBorder::FormMinimized() const {
  HWND h = OwnerHandle();
  return h ? IsIconic(h) != FALSE : (FForm && FForm->WindowState() == wsMinimized);
}

bool TKxFormLayerBorder::FormMaximized() const {
  HWND h = OwnerHandle();
  return h ? IsZoomed(h) != FALSE : (FForm && FForm->WindowState() == wsMaximized);
}

// The zeroes are stored in InflateSize itself. Switching back to skAuto later leaves InflateSize
// at zero until it is set again.
void TKxFormLayerBorder::ApplyInflateRule() {
  // A tiled picture around a transparent border does not reach under the form.
  if (FTransparent && FStretchKind == skTile) {
    FInflateSize->SetLeft(0);
    FInflateSize->SetTop(0);
    FInflateSize->SetRight(0);
    FInflateSize->SetBottom(0);
  }
}

// Builds the frame at the form size plus the border Size, then cuts it into four pieces. For
// example, with TW=420, TH=320, Size 8 on every side and InflateSize 5, 5, -5, -5: the top piece
// is 420 x 13 at y 0 and the bottom is 420 x 13 at y 307. A transparent border gets 13 x 294 sides
// starting at y 13.
void TKxFormLayerBorder::InitFrameImages(int W, int H) {
  LeftImage.reset();
  TopImage.reset();
  RightImage.reset();
  BottomImage.reset();
  const int TW = W + FSize->Width(), TH = H + FSize->Height();
  ApplyInflateRule();
  TKxSkinImage* pic = TKxSkinResManagerObj()->GetImageByName(FImage, true);
  // Without a picture, or with a non-positive size, all four pieces stay null and each window
  // shows nothing.
  if (!pic || pic->Empty() || TW <= 0 || TH <= 0) return;
  TBitmap32 frame;
  frame.SetSize(TW, TH);
  frame.Clear(0);
  if (FStretchKind == skAuto)
    StretchBitmap(pic, &frame, false);
  else
    TileBitmap(pic, &frame);

  // Absolute values are used because the right and bottom insets default to negative.
  const int IL = std::abs(FInflateSize->Left()), IT = std::abs(FInflateSize->Top());
  const int IR = std::abs(FInflateSize->Right()), IB = std::abs(FInflateSize->Bottom());
  auto cut = [&frame](int x, int y, int w, int h) -> std::unique_ptr<TBitmap32> {
    // An empty cut gives no piece rather than a zero-sized bitmap.
    if (w <= 0 || h <= 0) return nullptr;
    auto piece = std::make_unique<TBitmap32>();
    piece->SetSize(w, h);
    piece->Clear(0);
    piece->Draw(0, 0, TRect{x, y, x + w, y + h}, frame);
    return piece;
  };
  const int topH = IT + FSize->Top(), botH = IB + FSize->Bottom();
  const int leftW = IL + FSize->Left(), rightW = IR + FSize->Right();
  TopImage = cut(0, 0, TW, topH);
  BottomImage = cut(0, TH - botH, TW, botH);
  // Transparent sides fill only the gap between the top and bottom pieces. Opaque sides run the
  // full height and overlap them at the corners.
  if (FTransparent) {
    const int sideH = TH - topH - botH;
    LeftImage = cut(0, topH, leftW, sideH);
    RightImage = cut(TW - rightW, topH, rightW, sideH);
  } else {
    LeftImage = cut(0, 0, leftW, TH);
    RightImage = cut(TW - rightW, 0, rightW, TH);
  }
}

// Returns the window the side windows go after, which puts them just below the form; P receives
// the form's window. A stay-on-top form is raised when active. A topmost form has its topmost
// state asserted again, and the side windows become topmost too. For an iconic form they go after
// the window above it.
HWND TKxFormLayerBorder::PrepareZOrder(HWND& P) {
  P = OwnerHandle();
  const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;
  HWND after;
  if (FForm && FForm->FormStyle() == fsStayOnTop) {
    if (P && P == GetActiveWindow()) SetWindowPos(P, HWND_TOP, 0, 0, 0, 0, flags);
    after = HWND_TOP;
  } else {
    after = P;
    if (P && (GetWindowLongPtr(P, GWL_EXSTYLE) & WS_EX_TOPMOST)) {
      SetWindowPos(P, HWND_TOPMOST, 0, 0, 0, 0, flags);
      after = HWND_TOPMOST;
    }
  }
  if (after == HWND_TOP) {
    after = P;
    if (P && IsIconic(P)) after = GetWindow(P, GW_HWNDPREV);
  }
  return after;
}

// Windows are only moved, never resized, because DrawSelf already gave each one its piece's size.
// With X=Y=100, W=400, H=300, Size 8 and insets 5: left and top sit at x 92, top at y 92, right at
// x 495, bottom at y 395. On a transparent border the sides start below the top piece (y 105 when
// it is 13 tall).
void TKxFormLayerBorder::PlaceWindows(int X, int Y, int W, int H, HWND InsertAfter, HDWP* Info) {
  const int SL = FSize->Left(), ST = FSize->Top();
  const int IR = std::abs(FInflateSize->Right()), IB = std::abs(FInflateSize->Bottom());
  const int topWinH = TopImage ? TopImage->Height() : std::abs(FInflateSize->Top()) + ST;
  const int sideY = FTransparent ? Y - ST + topWinH : Y - ST;
  HWND P = OwnerHandle();
  auto place = [&](TkxFormLayerWindow* w, int x, int y) {
    if (!w || !w->HandleAllocated()) return;
    HWND h = w->WindowHandle();
    UINT flags = SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOSIZE;
    // Without a reference window (the form has none) the z-order is left alone; a topmost side
    // window over a topmost form keeps its place.
    if (!P || (InsertAfter == HWND_TOPMOST && (GetWindowLongPtr(h, GWL_EXSTYLE) & WS_EX_TOPMOST)))
      flags |= SWP_NOZORDER;
    // Inside a deferred batch the move is queued. Without a batch, or when the batch handle was
    // lost, the window moves at once.
    if (Info && *Info)
      *Info = DeferWindowPos(*Info, h, InsertAfter, x, y, 0, 0, flags);
    else
      SetWindowPos(h, InsertAfter, x, y, 0, 0, flags);
  };
  // Top and bottom go last, so they lie over the side windows' ends.
  place(LeftBorder, X - SL, sideY);
  place(RightBorder, X + W - IR, sideY);
  place(TopBorder, X - SL, Y - ST);
  place(BottomBorder, X - SL, Y + H - IB);
}

// Runs only once per border. The form's OnClose and OnShow are saved and wrapped so the border
// learns of close and show; UnchainForm undoes this.
void TKxFormLayerBorder::InitFrame(TCustomForm* AForm) {
  if (FInited || !AForm) return;
  FInited = true;
  FForm = AForm;
  if (FForm != Owner()) FForm->FreeNotification(this);
  FOldCloseEvent = FForm->OnClose;
  FOldShowEvent = FForm->OnShow;
  FForm->OnClose = TCloseChain{FChain, FOldCloseEvent};
  FForm->OnShow = TShowChain{FChain, FOldShowEvent};
}

// The control list is stored even when there is no form, and nothing happens after the form
// closed.
void TKxFormLayerBorder::ShowWithForm(const std::vector<TKxSkinNCCtrlBase*>* NCItems) {
  if (FFormClosed) return;
  FNCCtrlList = NCItems;
  if (!FForm) return;
  TRect r = FormScreenRect(FForm);
  Show(r.Left, r.Top, r.Width(), r.Height());
}

// The pieces are built before any window paints, so DoShow can size each window to its piece.
void TKxFormLayerBorder::Show(int X, int Y, int AWidth, int AHeight) {
  if (FFormClosed) return;
  FWidth = AWidth;
  FHeight = AHeight;
  FVisible = true;
  FHide = false;
  InitFrameImages(AWidth, AHeight);
  // The windows outlive hiding and showing the form: a show repaints and places the ones there
  // are, and makes new ones only when a window is missing or was made for another mode.
  const bool reuse = WindowsReusable();
  if (!reuse) FreeLayerWindow();
  HWND P = nullptr;
  HWND after = PrepareZOrder(P);
  if (!reuse) {
    auto make = [&](TkxFormLayerBorderType side) {
      TkxFormLayerWindow* w = TkxFormLayerWindow::CreateEx(this, FForm, FTransparent);
      w->SetBorderType(side);
      // Forces the window handle, so HandleAllocated, DrawSelf and PlaceWindows work at once.
      w->Handle();
      return w;
    };
    LeftBorder = make(lbtLeft);
    RightBorder = make(lbtRight);
    TopBorder = make(lbtTop);
    BottomBorder = make(lbtBottom);
  }
  for (TkxFormLayerWindow* w : {TopBorder, BottomBorder, LeftBorder, RightBorder})
    if (w) {
      w->SetDrag(FDragEnabled);
      w->DoShow();
    }
  FBuiltW = AWidth;
  FBuiltH = AHeight;
  ApplyInflateRule();
  PlaceWindows(X, Y, AWidth, AHeight, after, nullptr);
  // After the side windows have been placed topmost, the form is made topmost again so it stays
  // above them.
  if (after == HWND_TOPMOST && P)
    SetWindowPos(P, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
}

// All four windows must exist with a handle, match the current Transparent setting, and match the
// form's stay-on-top style; otherwise Show recreates every one of them.
bool TKxFormLayerBorder::WindowsReusable() const {
  const TFormStyle style = FForm && FForm->FormStyle() == fsStayOnTop ? fsStayOnTop : fsNormal;
  for (TkxFormLayerWindow* w : {LeftBorder, TopBorder, RightBorder, BottomBorder})
    if (!w || !w->HandleAllocated() || w->IsTransparent() != FTransparent || w->FormStyle() != style) return false;
  return true;
}

// Pieces are rebuilt and repainted only when the size differs from the last build. A minimised
// form keeps its windows where they are.
void TKxFormLayerBorder::SetBounds(int X, int Y, int AWidth, int AHeight) {
  if (!FVisible || FFormClosed) return;
  FWidth = AWidth;
  FHeight = AHeight;
  if (AWidth != FBuiltW || AHeight != FBuiltH) {
    InitFrameImages(AWidth, AHeight);
    for (TkxFormLayerWindow* w : {TopBorder, BottomBorder, LeftBorder, RightBorder})
      if (w) w->DrawSelf(0);
    FBuiltW = AWidth;
    FBuiltH = AHeight;
  }
  HWND P = nullptr;
  HWND after = PrepareZOrder(P);
  ApplyInflateRule();
  if (FormMinimized()) return;
  // The four windows move in one deferred batch. EndDeferWindowPos runs only when the batch handle
  // survived.
  HDWP info = BeginDeferWindowPos(4);
  PlaceWindows(X, Y, AWidth, AHeight, after, &info);
  if (info) EndDeferWindowPos(info);
  if (after == HWND_TOPMOST && P)
    SetWindowPos(P, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
}

// A maximised form hides its border through Minimizing. A hidden border comes back through
// Restoring, which acts only after Minimizing, once the form is neither maximised nor minimised.
void TKxFormLayerBorder::SetBoundsWithForm() {
  if (FFormClosed) return;
  if (FForm) {
    if (FormMaximized()) {
      Minimizing();
      return;
    }
    if (FHide && !FormMinimized()) Restoring();
  }
  if (FVisible && FForm && FForm->Visible()) {
    TRect r = FormScreenRect(FForm);
    SetBounds(r.Left, r.Top, r.Width(), r.Height());
  }
}

// Uses the given position with the form's current size, and only when all four windows exist and
// the border is shown.
void TKxFormLayerBorder::MoveWithForm(int ALeft, int ATop) {
  if (!FVisible || FFormClosed || !FForm || !LeftBorder || !TopBorder || !RightBorder || !BottomBorder ||
      FormMinimized() || FHide)
    return;
  TRect r = FormScreenRect(FForm);
  HWND P = nullptr;
  HWND after = PrepareZOrder(P);
  ApplyInflateRule();
  HDWP info = BeginDeferWindowPos(4);
  PlaceWindows(ALeft, ATop, r.Width(), r.Height(), after, &info);
  if (info) EndDeferWindowPos(info);
  if (after == HWND_TOPMOST && P)
    SetWindowPos(P, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
}

// FVisible is left as it is. The windows keep their place, and later paints still push alpha 0
// because each window's FHided is set.
void TKxFormLayerBorder::Hide() {
  FHide = true;
  for (TkxFormLayerWindow* w : {LeftBorder, TopBorder, RightBorder, BottomBorder})
    if (w) w->DoHide();
}

// Shows the existing windows again without rebuilding pieces or moving windows.
void TKxFormLayerBorder::Show() {
  if (FFormClosed) return;
  FHide = false;
  for (TkxFormLayerWindow* w : {LeftBorder, TopBorder, RightBorder, BottomBorder})
    if (w) w->DoShow();
}

// Also used for a maximised form. Clearing FVisible stops SetBounds, MoveWithForm and
// CheckFormAlpha until Restoring runs.
void TKxFormLayerBorder::Minimizing() {
  if (FMinimized) return;
  FMinimized = true;
  FHide = true;
  FVisible = false;
  for (TkxFormLayerWindow* w : {LeftBorder, TopBorder, RightBorder, BottomBorder})
    if (w) w->DoHide();
}

// Undoes only Minimizing: after a plain Hide, FMinimized is false and nothing happens.
void TKxFormLayerBorder::Restoring() {
  if (FFormClosed || !FMinimized) return;
  FMinimized = false;
  FHide = false;
  FVisible = true;
  for (TkxFormLayerWindow* w : {LeftBorder, TopBorder, RightBorder, BottomBorder})
    if (w) w->DoShow();
}

void TKxFormLayerBorder::ReAlign() {
  if (FormMaximized())
    Minimizing();
  else
    Restoring();
}

// Repaints the side windows only when the border is shown and an update was asked for.
void TKxFormLayerBorder::CheckFormAlpha(bool AUpdate) {
  if (!FVisible || !AUpdate) return;
  for (TkxFormLayerWindow* w : {LeftBorder, TopBorder, RightBorder, BottomBorder})
    if (w) w->DrawSelf(0);
}

void TKxFormLayerBorder::FreeLayerWindow() {
  // Each slot is cleared before its window is deleted, so a Notification raised by that deletion
  // finds nothing to clear.
  for (TkxFormLayerWindow** slot : {&LeftBorder, &TopBorder, &RightBorder, &BottomBorder}) {
    TkxFormLayerWindow* w = *slot;
    *slot = nullptr;
    delete w;
  }
  // The built size is reset so the next SetBounds rebuilds the pieces.
  FBuiltW = FBuiltH = -1;
}

// Compares addresses only and never dereferences P; null is never live.
bool IsLiveLayerBorder(const void* P) {
  const auto& live = LiveBorders();
  return P && std::find(live.begin(), live.end(), P) != live.end();
}
