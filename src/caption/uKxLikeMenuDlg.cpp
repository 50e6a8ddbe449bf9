#include "uKxLikeMenuDlg.h"

#include "uKxMessages.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/TypInfo.h"
#include "win/Windows.h"

TClass TKxLikeMenuDlg::StaticClass() {
  using T = TKxLikeMenuDlg;
  static const TClass c = TClassBuilder<T>("TKxLikeMenuDlg", TComponent::StaticClass())
                              .Component()
                              .Bool("AnyClickCancel", &T::AnyClickCancel, &T::SetAnyClickCancel, false)
                              .Build();
  return c;
}

TKxLikeMenuDlg::TKxLikeMenuDlg(TComponent* AOwner) : TComponent(AOwner) {
  FOwnerForm = dynamic_cast<TCustomForm*>(AOwner);
  // The timers are plain objects of this component (not streamed, not visible to the owner).
  FOutsideCapture = new TTimer(nullptr);
  FOutsideCapture->SetEnabled(false);
  FOutsideCapture->SetInterval(20);
  FOutsideCapture->OnTimer = [this](TObject* S) { OutsideCaptureTick(S); };
  FDoStop = new TTimer(nullptr);
  FDoStop->SetEnabled(false);
  FDoStop->SetInterval(200);
  FDoStop->OnTimer = [this](TObject* S) { DoStopTick(S); };
  if (!ComponentState().Contains(csDesigning) && FOwnerForm && FOwnerForm->HandleAllocated())
    PostMessage(FOwnerForm->WindowHandle(), MM_LIKEMENUADD, reinterpret_cast<WPARAM>(this), 0);
}

TKxLikeMenuDlg::~TKxLikeMenuDlg() {
  const bool destroying = ComponentState().Contains(csDestroying);
  Unwatch();
  delete FOutsideCapture;
  FOutsideCapture = nullptr;
  delete FDoStop;
  FDoStop = nullptr;
  if (!destroying && FOwnerForm && !FOwnerForm->ComponentState().Contains(csDestroying) &&
      FOwnerForm->HandleAllocated())
    PostMessage(FOwnerForm->WindowHandle(), MM_LIKEMENUREMOVE, reinterpret_cast<WPARAM>(this), 0);
}

HWND TKxLikeMenuDlg::DestHandle() const {
  return FDestWin && FDestWin->HandleAllocated() ? FDestWin->WindowHandle() : nullptr;
}

void TKxLikeMenuDlg::Unwatch() {
  if (!FDestWin) return;
  if (FDestWin->ComponentState().Contains(csDestroying)) {
    // The window is going (it may be our owner form, already past its control parts): its hooks
    // and capture go with it; nothing of it may be called any more.
    FHookId = 0;
    FCaptured = false;
    FDestWin = nullptr;
    return;
  }
  HWND h = DestHandle();
  if (FCaptured && h && GetCapture() == h) ReleaseCapture();
  FCaptured = false;
  if (FHookId) FDestWin->UnhookWindowProc(FHookId);
  FHookId = 0;
  FDestWin->RemoveFreeNotification(this);
  FDestWin = nullptr;
}

void TKxLikeMenuDlg::Capture(TWinControl* DestWin) {
  Unwatch();
  FOutsideCapture->SetEnabled(false);
  FDoStop->SetEnabled(false);
  FCaptured = false;
  FStop = false;
  if (!DestWin) return;
  FDestWin = DestWin;
  FDestWin->FreeNotification(this);
  FHookId = FDestWin->HookWindowProc([this](TMessage& M, const TWndMethod& Next) {
    NewWndProc(M);  // may end with this component freed: touch only the arguments afterwards
    Next(M);
  });
  FOutsideCapture->SetEnabled(true);
}

void TKxLikeMenuDlg::Stop() {
  FStop = true;
  FOutsideCapture->SetEnabled(false);
  HWND h = DestHandle();
  // Only a capture this component set is released.
  if (h && GetCapture() == h) ReleaseCapture();
  FCaptured = false;
  if (OnMouseClickOutside) OnMouseClickOutside(this);
}

bool TKxLikeMenuDlg::MouseIn() const {
  HWND h = DestHandle();
  if (!h) return false;
  POINT pt{};
  if (!GetCursorPos(&pt)) return false;
  RECT cr{};
  GetClientRect(h, &cr);
  POINT o{0, 0};
  ClientToScreen(h, &o);
  return pt.X >= o.X + cr.Left && pt.X < o.X + cr.Right && pt.Y >= o.Y + cr.Top && pt.Y < o.Y + cr.Bottom;
}

void TKxLikeMenuDlg::RestartOutsideCapture() {
  FOutsideCapture->SetEnabled(false);
  FOutsideCapture->SetEnabled(true);
}

void TKxLikeMenuDlg::OutsideCaptureTick(TObject* /*Sender*/) {
  if (FStop) return;
  HWND h = DestHandle();
  if (!h) return;
  if (!MouseIn()) {
    if (!FCaptured) {
      SetCapture(h);
      FCaptured = true;
    }
  } else if (FCaptured) {
    if (GetCapture() == h) ReleaseCapture();
    FCaptured = false;
  }
}

void TKxLikeMenuDlg::DoStopTick(TObject* /*Sender*/) {
  FDoStop->SetEnabled(false);
  Stop();
}

void TKxLikeMenuDlg::NewWndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCACTIVATE:
      // Activation arriving is no outside click; losing it is, unless the window was hidden
      // (closing the "menu" deactivates it too).
      if (Message.Msg == WM_NCACTIVATE && (Message.WParam || !IsWindowVisible(DestHandle()))) break;
      if (MouseIn()) {
        if (!FStop) RestartOutsideCapture();
      } else if (FStop) {
        FDoStop->SetEnabled(true);
      } else {
        Stop();
      }
      break;
    case WM_MOUSEMOVE:
      if (!FAnyClickCancel && !FStop) RestartOutsideCapture();
      break;
    case WM_CAPTURECHANGED:
      // Someone else took the mouse: this component no longer holds it.
      if (FCaptured && reinterpret_cast<HWND>(Message.LParam) != DestHandle()) FCaptured = false;
      break;
    default: break;
  }
}

void TKxLikeMenuDlg::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent && AComponent == FDestWin) {
    // The window is going: its hooks go with it.
    FHookId = 0;
    FCaptured = false;
    FDestWin = nullptr;
    FOutsideCapture->SetEnabled(false);
    FDoStop->SetEnabled(false);
  }
}
