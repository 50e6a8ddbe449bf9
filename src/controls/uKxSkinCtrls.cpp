// The skinned control bases.
#include "uKxSkinCtrls.h"

#include "uKxComm.h"
#include "uKxMessages.h"
#include "uKxSkinHelper.h"
#include "vcl/TypInfo.h"

// ---------------------------------------------------------------------------------------------
// Parent background
// ---------------------------------------------------------------------------------------------
namespace {

// Lets the parent-background capture copy from a skinned control's buffer when that control is
// the parent (registered once, when the first skinned control is made).
void EnsureSkinControlPictureSource() {
  // The static local makes the registration happen only once, on the first call from either path
  // below. The source answers only when the parent is a skinned control, and then gives that
  // control's buffer with no client offset.
  static const int id = RegisterParentPictureSource(ppsSkinControl, [](TWinControl* Parent, TKxParentPicture& Out) {
    auto* c = dynamic_cast<TKxSkinCustomControl*>(Parent);
    if (!c) return false;
    Out.Picture = c->BackgroundPicture();
    Out.ClientOffset = TPoint{0, 0};
    return true;
  });
  (void)id;
}

}  // namespace

void KxDrawParentBackground(TControl* Control, TBitmap32* Bmp, const TRect& R) {
  // Registration is made sure of before drawing, so this works even when no skinned control has
  // been constructed yet.
  EnsureSkinControlPictureSource();
  DrawParentImage(Control, Bmp, R);
}

// Names are matched to TBiDiMode values by position, so their order must follow the enum.
const TEnumInfo TBiDiModeInfo{"TBiDiMode",
                              {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"}};

// ---------------------------------------------------------------------------------------------
// TKxSkinCustomControl
// ---------------------------------------------------------------------------------------------
TClass TKxSkinCustomControl::StaticClass() {
  static const TClass c = TClassBuilder<TKxSkinCustomControl>("TKxSkinCustomControl",
                                                              TCustomPaintBox32::StaticClass())
                              .Component()
                              .Bool("Transparent", &TKxSkinCustomControl::Transparent,
                                    &TKxSkinCustomControl::SetTransparent, true)
                              .Bool("AutoInvalidate", &TKxSkinCustomControl::AutoInvalidate,
                                    &TKxSkinCustomControl::SetAutoInvalidate, false)
                              .Bool("EraseBackground", &TKxSkinCustomControl::EraseBackground,
                                    &TKxSkinCustomControl::SetEraseBackground, false)
                              .Enum("About", &TKxAboutInfoInfo, &TKxSkinCustomControl::About,
                                    &TKxSkinCustomControl::SetAbout)
                              .NeverStored()
                              .Build();
  return c;
}

TKxSkinCustomControl::TKxSkinCustomControl(TComponent* AOwner) : TCustomPaintBox32(AOwner) {
  EnsureSkinControlPictureSource();
  SetColor(clWhite);
  SetBufferOversize(0);
  // Only runtime controls are registered with the helper. The destructor calls Remove for every
  // control, including design-time ones that were never added.
  if (!IsDesigning()) TKxWinControlHelperObj()->Add(this);
}

TKxSkinCustomControl::~TKxSkinCustomControl() {
  TKxWinControlHelperObj()->Remove(this);
  DestroyHandle();
}

TBitmap32* TKxSkinCustomControl::GetBackgroundPicture() { return FBuffer.get(); }

void TKxSkinCustomControl::DrawBody(TBitmap32*) {}

// This returns no second buffer, so callers get nullptr.
TBitmap32* TKxSkinCustomControl::GetDoubleBuffer() { return nullptr; }

void TKxSkinCustomControl::DoOnBackgroundChanging(TBitmap32* Buffer, bool& Handled) {
  if (OnBackgroundChanging) OnBackgroundChanging(this, Buffer, Handled);
}

void TKxSkinCustomControl::DoOnBackgroundChanged(TBitmap32* Buffer) {
  if (OnBackgroundChanged) OnBackgroundChanged(this, Buffer);
}

void TKxSkinCustomControl::DoVisibleChanged() {
  if (!IsDesigning() && OnVisibleChanged) OnVisibleChanged(this);
}

void TKxSkinCustomControl::ScaleControlsForDpi(int) {}

void TKxSkinCustomControl::RefreshSubControl(bool All) {
  // Only a call with All = false reaches the loop, and then only outside design mode.
  if (IsDesigning() || All) return;
  for (TControl* c : FWinControls) {
    // This cast assumes FWinControls holds only windowed controls.
    auto* w = static_cast<TWinControl*>(c);
    // Posting lets each child recheck its parent background later, after the current paint
    // finishes.
    if (w->HandleAllocated()) PostMessage(w->WindowHandle(), CWM_CHECKPARENTBG, 0, 0);
  }
}

void TKxSkinCustomControl::InvalidateNC() {
  if (!HandleAllocated()) return;
  // A repaint is sent only when a non-client area exists, that is, when the client size differs
  // from the full size.
  if (ClientWidth() != Width() || ClientHeight() != Height()) SendMessage(WindowHandle(), WM_NCPAINT, 0, 0);
}

void TKxSkinCustomControl::AdjustClientRect(TRect& Rect) {
  TCustomPaintBox32::AdjustClientRect(Rect);
  if (!IsDesigning()) Invalidate();
}

void TKxSkinCustomControl::CreateParams(TCreateParams& Params) {
  TCustomPaintBox32::CreateParams(Params);
  Params.Style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
}

void TKxSkinCustomControl::DoPaintBuffer() {
  TBitmap32* buf = FBuffer.get();
  buf->BeginUpdate();
  bool handled = false;
  DoOnBackgroundChanging(buf, handled);
  if (!handled) {
    if (FTransparent) {
      // The parent background is copied from the control's own rectangle in parent coordinates,
      // shifted by FXOffset and FYOffset.
      TRect r{Left() + FXOffset, Top() + FYOffset, Left() + Width() + FXOffset, Top() + Height() + FYOffset};
      KxDrawParentBackground(this, buf, r);
    } else {
      buf->FillRectS(0, 0, Width(), Height(), Color32(Color()));
    }
  }
  DoOnBackgroundChanged(buf);
  // DrawBody is skipped during a delayed resize. The background alone is painted until the timer
  // in WMTimer clears the flag.
  if (!FStopDrawBody) {
    ++FDrawBodyCount;
    DrawBody(buf);
  }
  buf->EndUpdate();
  // A control that sticks out of its parent repaints on every paint: its captured background
  // would otherwise go stale.
  TWinControl* p = Parent();
  // For example, with a parent 100 pixels wide, a control with Left 90 and Width 20 needs 110
  // pixels, so FBufferValid becomes false.
  FBufferValid = !p || (p->Width() >= Left() + Width() && p->Height() >= Top() + Height());
}

void TKxSkinCustomControl::Resize() {
  FBuffer->BeginUpdate();
  TCustomPaintBox32::Resize();
  // The resized buffer is filled with the control colour, so no old pixels show before the next
  // paint.
  FBuffer->FillRectS(FBuffer->BoundsRect(), Color32(Color()));
  FBuffer->EndUpdate();
}

void TKxSkinCustomControl::Dispatch(TMessage& M) {
  switch (M.Msg) {
    // These three messages go only to their handlers and skip the base Dispatch.
    case WM_WINDOWPOSCHANGED: return WMWindowPosChanged(M);
    case WM_TIMER: return WMTimer(M);
    case CWM_CHECKPARENTBG: return CWMCheckParentBg(M);
    default: break;
  }
  TCustomPaintBox32::Dispatch(M);
}

void TKxSkinCustomControl::CMEnabledChanged(TMessage& M) {
  TCustomPaintBox32::CMEnabledChanged(M);
  Invalidate();
}

void TKxSkinCustomControl::CMTextChanged(TMessage& M) {
  TCustomPaintBox32::CMTextChanged(M);
  Invalidate();
}

void TKxSkinCustomControl::CMVisibleChanged(TMessage& M) {
  TCustomPaintBox32::CMVisibleChanged(M);
  DoVisibleChanged();
}

void TKxSkinCustomControl::CMColorChanged(TMessage& M) {
  TCustomPaintBox32::CMColorChanged(M);
  Invalidate();
}

void TKxSkinCustomControl::WMEraseBkgnd(TMessage& M) {
  HDC dc = reinterpret_cast<HDC>(M.WParam);
  // The buffer is copied to the DC only when EraseBackground is on, a DC is given and LParam is 1.
  // Result is always 1, which reports the erase as done.
  if (FEraseBackground && dc && M.LParam == 1) DrawBitmap32ToDC(*FBuffer, dc, 0, 0);
  M.Result = 1;
}

void TKxSkinCustomControl::WMSize(TMessage& M) {
  if (FDelayRefresh && !IsDesigning() && HandleAllocated()) {
    FStopDrawBody = true;
    // Killing and restarting the timer on each resize means drawing resumes only after resizing
    // pauses for KxDelayRefreshInterval.
    KillTimer(WindowHandle(), KxDelayRefreshTimerId);
    SetTimer(WindowHandle(), KxDelayRefreshTimerId, KxDelayRefreshInterval, nullptr);
  }
  TCustomPaintBox32::WMSize(M);
}

void TKxSkinCustomControl::WMMove(TMessage& M) {
  TCustomPaintBox32::WMMove(M);
  if (FAutoInvalidate) {
    Invalidate();
    // With AutoInvalidate on, a move repaints this control and asks its windowed children to
    // recheck their backgrounds.
    RefreshSubControl(false);
  }
}

void TKxSkinCustomControl::WMWindowPosChanged(TMessage& M) {
  // The buffer is not resized at design time or while the component is being destroyed. The buffer
  // is still marked invalid, so the next paint rebuilds it.
  if (!IsDesigning() && !ComponentState().Contains(csDestroying)) ResizeBuffer();
  FBufferValid = false;
  DefaultHandler(M);
}

void TKxSkinCustomControl::WMTimer(TMessage& M) {
  if (M.WParam == KxDelayRefreshTimerId) {
    // The delay timer fires once: it is killed, body drawing is switched back on and a full
    // repaint is asked for. Other timer ids go to the default handler.
    if (HandleAllocated()) KillTimer(WindowHandle(), KxDelayRefreshTimerId);
    FStopDrawBody = false;
    Invalidate();
    return;
  }
  DefaultHandler(M);
}

void TKxSkinCustomControl::CWMCheckParentBg(TMessage&) {
  if (IsDesigning()) return;
  Invalidate();
  // Both the client and non-client areas are repainted, because the parent background may show
  // through either.
  InvalidateNC();
}

// ---------------------------------------------------------------------------------------------
// TKxSkinCustomLayerControl
// ---------------------------------------------------------------------------------------------
TClass TKxSkinCustomLayerControl::StaticClass() {
  static const TClass c = TClassBuilder<TKxSkinCustomLayerControl>("TKxSkinCustomLayerControl",
                                                                   TCustomImage32::StaticClass())
                              .Component()
                              .Bool("Transparent", &TKxSkinCustomLayerControl::Transparent,
                                    &TKxSkinCustomLayerControl::SetTransparent, false)
                              .Build();
  return c;
}

TKxSkinCustomLayerControl::TKxSkinCustomLayerControl(TComponent* AOwner) : TCustomImage32(AOwner) {}

TKxSkinCustomLayerControl::~TKxSkinCustomLayerControl() {}

void TKxSkinCustomLayerControl::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  // Changing the mode only marks the background for a rebuild. The rebuild itself happens in the
  // next Paint.
  FRedrawBackground = true;
  Invalidate();
}

void TKxSkinCustomLayerControl::ScaleControlsForDpi(int) {}
void TKxSkinCustomLayerControl::DoDpiChangedProc(int) {}

void TKxSkinCustomLayerControl::Paint() {
  TCustomImage32::Paint();
  // The rebuild needs the paint hook to be set, a pending rebuild, runtime mode and a non-zero
  // size. The flag is cleared first, so the repaint caused by the rebuild does not start another
  // one.
  if (FHookPaintBufferProc && FRedrawBackground && !IsDesigning() && Width() > 0 && Height() > 0) {
    FRedrawBackground = false;
    RebuildBackground();
  }
}

void TKxSkinCustomLayerControl::RebuildBackground() {
  TBitmap32* bmp = Bitmap();
  bmp->BeginUpdate();
  // The layer bitmap is resized to match the control before it is filled.
  bmp->SetSize(Width(), Height());
  if (FTransparent) {
    KxDrawParentBackground(this, bmp, TRect{Left(), Top(), Left() + Width(), Top() + Height()});
  } else {
    bmp->Clear(Color32(Color()));
  }
  bmp->Changed();
  bmp->EndUpdate();  // the change repaints the control with the new background
}

void TKxSkinCustomLayerControl::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_MOVE:
    case WM_SIZE:
      FRedrawBackground = true;
      // A move or resize marks the background for a rebuild, and the base class still handles the
      // message.
      break;
    case CWM_CHECKPARENTBG:
      if (!IsDesigning()) {
        FRedrawBackground = true;
        Invalidate();
      }
      // The parent-background check is handled here and never reaches the base class.
      return;
    default: break;
  }
  TCustomImage32::Dispatch(M);
}

// ---------------------------------------------------------------------------------------------
// TKxCustomControl
// ---------------------------------------------------------------------------------------------
TClass TKxCustomControl::StaticClass() {
  static const TClass c =
      TClassBuilder<TKxCustomControl>("TKxCustomControl", TCustomPaintBox32::StaticClass()).Component().Build();
  return c;
}

TKxCustomControl::TKxCustomControl(TComponent* AOwner) : TCustomPaintBox32(AOwner) { SetDoubleBuffered(true); }

void TKxCustomControl::CreateParams(TCreateParams& Params) {
  TCustomPaintBox32::CreateParams(Params);
  Params.Style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
}

void TKxCustomControl::Dispatch(TMessage& M) {
  if (M.Msg == CWM_CHECKPARENTBG) {
    // This class repaints on the parent-background check even at design time, unlike the skinned
    // bases above.
    Invalidate();
    return;
  }
  TCustomPaintBox32::Dispatch(M);
}

bool KxFocusOnPress(TWinControl* Control, bool& ClicksDisabled, TKxAliveGuard& Alive) {
  // A control that already has focus returns true without calling SetFocus.
  if (Control->Focused()) return true;
  auto alive = Alive.Watch();
  // Clicks are disabled while SetFocus runs, because focus handlers may react before the press is
  // processed.
  ClicksDisabled = true;
  if (Control->CanFocus()) Control->SetFocus();
  // If the watch reports the guarded object gone after SetFocus, false is returned and
  // ClicksDisabled is not touched again.
  if (!alive) return false;
  ClicksDisabled = false;
  // The result says whether focus actually landed. SetFocus may have been refused or redirected.
  return Control->Focused();
}
