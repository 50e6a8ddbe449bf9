// The alpha form: picture-shaped layered form hosting caption-bar controls.
#include "uKxSkinAlphaForm.h"
#include "uKxComm_dc.h"

#include <algorithm>

#include "gfx/Bitmap32.h"
#include "uKxGR32Lib.h"
#include "uKxMessages.h"
#include "uKxNCCtrlHost.h"
#include "uKxSkinNCCtrlBase.h"
#include "uKxSkinResManager.h"
#include "vcl/Forms.h"
#include "vcl/TypInfo.h"
#include "win/Windows.h"

namespace {

// A press goes to a visible control under the cursor; a caption image takes it only while it
// captures the mouse. Labels take presses here as plain controls.
TKxNCPressRules AlphaFormPressRules() {
  TKxNCPressRules rules;
  rules.LabelsNeedCapture = false;
  return rules;
}

}  // namespace

TClass TKxSkinAlphaForm::StaticClass() {
  using T = TKxSkinAlphaForm;
  // Background is always written: its "default" is a value no resource name takes.
  static const TClass c = TClassBuilder<T>("TKxSkinAlphaForm", TKxHookWindowProc::StaticClass())
                              .Component()
                              .Enum("About", &TKxAboutInfoInfo, &T::About, &T::SetAbout)
                              .NeverStored()
                              .Str("Background", &T::Background, &T::SetBackground, "\x01")
                              .Bool("EnabledMove", &T::EnabledMove, &T::SetEnabledMove, true)
                              .Int("HitTestWidth", &T::HitTestWidth, &T::SetHitTestWidth, 10)
                              .Build();
  return c;
}

void RegisterKxSkinAlphaFormClasses() { RegisterClasses({TKxSkinAlphaForm::StaticClass()}); }

TKxSkinAlphaForm::TKxSkinAlphaForm(TComponent* AOwner) : TKxHookWindowProc(AOwner) {
  TForm* f = DestForm();
  if (!f || Designing()) return;
  f->SetScaled(false);
  f->SetBorderStyle(bsNone);
  // Creating the window may already have composed a picture, which the form's own window set-up
  // then dropped with the layered style: compose again on the window as it is now.
  EnsureLayeredStyle();
  DrawSelf();
}

TKxSkinAlphaForm::~TKxSkinAlphaForm() {
  // The caption-bar controls belong to their owner form; only the links to this host go.
  KxNCHostRelease(FNCCtrlList, this);
  TForm* f = DestForm();
  const bool formGoing = f && f->ComponentState().Contains(csDestroying);
  if (f && !formGoing && f->HandleAllocated()) KillTimer(f->WindowHandle(), RepaintTimerId);
}

bool TKxSkinAlphaForm::Designing() const {
  return ComponentState().Contains(csDesigning) || (Owner() && Owner()->ComponentState().Contains(csDesigning));
}

void TKxSkinAlphaForm::SetBackground(const TKxResID& Value) {
  if (FBackground == Value) return;
  FBackground = Value;
  DrawSelf();
}

void TKxSkinAlphaForm::EnsureLayeredStyle() {
  TForm* f = DestForm();
  if (!f) return;
  // The form drops WS_EX_LAYERED whenever it (re)creates its window without AlphaBlend: put it back.
  HWND h = f->Handle();
  if (!h) return;
  const LONG_PTR ex = GetWindowLongPtr(h, GWL_EXSTYLE);
  if (!(ex & WS_EX_LAYERED)) SetWindowLongPtr(h, GWL_EXSTYLE, ex | WS_EX_LAYERED);
  const LONG_PTR st = GetWindowLongPtr(h, GWL_STYLE);
  if (st & WS_SYSMENU) SetWindowLongPtr(h, GWL_STYLE, st & ~LONG_PTR(WS_SYSMENU));
}

// ---------------------------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------------------------

void TKxSkinAlphaForm::DrawSelf() {
  if (Designing() || !DestForm()) return;
  // Composing pumps messages; a repaint asked for meanwhile is done once the current one is out.
  if (FDrawing) {
    FRedrawPending = true;
    return;
  }
  auto alive = FAlive.Watch();
  FDrawing = true;
  for (int pass = 0; pass < 2; ++pass) {
    FRedrawPending = false;
    Compose();
    if (!alive) return;
    if (!FRedrawPending) break;
  }
  FDrawing = false;
}

void TKxSkinAlphaForm::Compose() {
  auto alive = FAlive.Watch();
  TKxSkinImage* pic = TKxSkinResManagerObj()->GetImageByName(FBackground, true);
  if (!pic || pic->Empty()) return;
  TForm* f = DestForm();
  const int w = f->Width(), h = f->Height();
  if (w <= 0 || h <= 0) return;
  TBitmap32 bmp(w, h);
  bmp.Clear(0);
  StretchBitmap(pic, &bmp, false);
  // Components are walked by index and re-checked after every pump: a handler run meanwhile may
  // free any of them (or this component, or change the form's component list).
  for (int i = 0;; ++i) {
    if (Application) Application->ProcessMessages();
    if (!alive || !DestForm()) return;
    f = DestForm();
    if (i >= f->ComponentCount()) break;
    auto* c = dynamic_cast<TKxSkinNCCtrlBase*>(f->Components(i));
    if (c && IsLiveNCCtrl(c) && c->Visible()) c->Paint(bmp);
    if (!alive) return;
  }
  if (SaveBitmap) SaveBitmap->Assign(bmp);
  if (!f->HandleAllocated()) return;
  EnsureLayeredStyle();
  // The layered window takes premultiplied pixels.
  PremultiplyBitmap(&bmp);
  kxcomm::PushLayeredPicture(f->WindowHandle(), bmp, POINT{f->Left(), f->Top()});
  ++FDrawCount;
}

// ---------------------------------------------------------------------------------------------
// Caption-bar controls
// ---------------------------------------------------------------------------------------------

void TKxSkinAlphaForm::MMAddNCCtrl(WPARAM Param) {
  if (!KxNCHostAdd(FNCCtrlList, Param, this)) return;
  if (TForm* f = DestForm(); f && f->HandleAllocated()) {
    KillTimer(f->WindowHandle(), RepaintTimerId);
    SetTimer(f->WindowHandle(), RepaintTimerId, 50, nullptr);
  }
}

void TKxSkinAlphaForm::RemoveNCCtrl(TKxSkinNCCtrlBase* Control) { KxNCHostRemove(FNCCtrlList, Control); }

void TKxSkinAlphaForm::NCMouseMove(TPoint ScreenPt) {
  KxNCDispatchMouseMove([this] { return &FNCCtrlList; }, ScreenPt, FAlive.Watch());
}

bool TKxSkinAlphaForm::DoNCLButton(bool Down) {
  const TKxNCPressResult r =
      KxNCDispatchPress([this] { return &FNCCtrlList; }, Down, AlphaFormPressRules(), FAlive.Watch());
  // The control's handler may have closed or freed the form.
  if (r != TKxNCPressResult::HostGone) DrawSelf();
  return r != TKxNCPressResult::None;
}

// ---------------------------------------------------------------------------------------------
// Window procedure
// ---------------------------------------------------------------------------------------------

int TKxSkinAlphaForm::SizingHitTest(TPoint ScreenPt, int Normal) const {
  TForm* f = DestForm();
  if (!f || f->WindowState() == wsMaximized) return Normal;
  if (f->HandleAllocated() && IsZoomed(f->WindowHandle())) return Normal;
  const TPoint p{ScreenPt.X - f->Left(), ScreenPt.Y - f->Top()};
  // A visible caption control drawn in a band keeps the point: it could not be clicked otherwise.
  for (TKxSkinNCCtrlBase* c : FNCCtrlList)
    if (IsLiveNCCtrl(c) && c->Visible() && c->ClientRect().Contains(p)) return Normal;
  const int t = FHitTestWidth, w = f->Width(), h = f->Height();
  struct TBand {
    TRect R;
    int Hit;
  };
  const TBand bands[] = {
      {{0, 0, t, t}, HTTOPLEFT},           {{t, 0, w - t, t}, HTTOP},
      {{w - t, 0, w, t}, HTTOPRIGHT},      {{w - t, t, w, h - t}, HTRIGHT},
      {{w - t, h - t, w, h}, HTBOTTOMRIGHT}, {{t, h - t, w - t, h}, HTBOTTOM},
      {{0, h - t, t, h}, HTBOTTOMLEFT},    {{0, t, t, h - t}, HTLEFT},
  };
  for (const TBand& b : bands)
    if (p.X >= b.R.Left && p.X < b.R.Right && p.Y >= b.R.Top && p.Y < b.R.Bottom) return b.Hit;
  return Normal;
}

void TKxSkinAlphaForm::NewWndProc(TMessage& Message) {
  auto alive = FAlive.Watch();
  TKxHookWindowProc::NewWndProc(Message);
  if (!alive || Designing()) return;
  TForm* f = DestForm();
  if (!f) return;
  switch (Message.Msg) {
    case WM_SIZE:
      DrawSelf();
      break;
    case WM_NCHITTEST:
      Message.Result = SizingHitTest(TPoint{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)},
                                     int(Message.Result));
      break;
    case WM_TIMER:
      if (Message.WParam == RepaintTimerId) {
        DrawSelf();
        if (alive && f->HandleAllocated()) KillTimer(f->WindowHandle(), RepaintTimerId);
      }
      break;
    case WM_MOUSEMOVE: {
      const TPoint p = f->ClientToScreen(TPoint{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
      NCMouseMove(p);
      break;
    }
    case WM_LBUTTONDOWN:
      if (!DoNCLButton(true) && alive && FEnabledMove && DestForm()) {
        ReleaseCapture();
        if (f->HandleAllocated()) SendMessage(f->WindowHandle(), WM_SYSCOMMAND, SC_MOVE + 1, 0);
      }
      break;
    case WM_LBUTTONUP:
      DoNCLButton(false);
      break;
    case WM_STYLECHANGED:
      // The form drops the layered style (and with it the picture) when it sets its window up
      // again: put both back once the change is over.
      if (Message.WParam == WPARAM(GWL_EXSTYLE) && Message.LParam &&
          !(reinterpret_cast<const STYLESTRUCT*>(Message.LParam)->styleNew & WS_EX_LAYERED) && f->HandleAllocated())
        SetTimer(f->WindowHandle(), RepaintTimerId, 10, nullptr);
      break;
    case MM_INVALIDATE:
      DrawSelf();
      break;
    case MM_ADDNCCTRL:
      MMAddNCCtrl(Message.WParam);
      break;
    case MM_REMOVENCCTRL:
      RemoveNCCtrl(reinterpret_cast<TKxSkinNCCtrlBase*>(Message.WParam));
      break;
    default:
      break;
  }
}
