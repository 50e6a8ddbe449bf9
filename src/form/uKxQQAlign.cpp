// Edge docking with hide-and-reveal.
#include "uKxQQAlign.h"

#include <algorithm>

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/TypInfo.h"
#include "win/Windows.h"

namespace {

// The width of the strip a hidden form leaves on screen.
constexpr int KxDockStrip = 2;

TRect WorkAreaOf(HMONITOR M) {
  MONITORINFO mi;
  if (M && GetMonitorInfo(M, &mi)) return mi.rcWork;
  return TRect{};
}

}  // namespace

TClass TKxQQAlign::StaticClass() {
  using T = TKxQQAlign;
  static const TClass c = TClassBuilder<T>("TKxQQAlign", TComponent::StaticClass())
                              .Component()
                              .Enum("About", &TKxAboutInfoInfo, &T::About, &T::SetAbout)
                              .NeverStored()
                              .Bool("Active", &T::Active, &T::SetActive)  // no default: always written
                              .Set("Anchors", &TAnchorKindInfo, &T::Anchors, &T::SetAnchors,
                                   TAnchors{akTop}.Mask())
                              .Build();
  return c;
}

void RegisterKxQQAlignClasses() { RegisterClasses({TKxQQAlign::StaticClass()}); }

TKxQQAlign::TKxQQAlign(TComponent* AOwner) : TComponent(AOwner) {
  FForm = dynamic_cast<TForm*>(AOwner);
  Ftimer = new TTimer(nullptr);
  Ftimer->SetInterval(30);
  Ftimer->SetEnabled(false);  // runs while an edge is docked
  Ftimer->SetOnTimer([this](TObject* Sender) { fOnTimer(Sender); });
  if (FForm)
    FHookId = FForm->HookWindowProc([this](TMessage& M, const TWndMethod& Next) { WndProc(M, Next); });
}

TKxQQAlign::~TKxQQAlign() {
  delete Ftimer;
  Ftimer = nullptr;
  // While the form is being destroyed its chain is already switched off.
  if (FForm && FHookId && !FForm->ComponentState().Contains(csDestroying)) FForm->UnhookWindowProc(FHookId);
  FHookId = 0;
}

bool TKxQQAlign::Designing() const {
  return ComponentState().Contains(csDesigning) || (Owner() && Owner()->ComponentState().Contains(csDesigning));
}

void TKxQQAlign::SetActive(bool Value) {
  FActive = Value;
  UpdateTimer();
}

void TKxQQAlign::UpdateTimer() {
  if (Ftimer) Ftimer->SetEnabled(FActive && !FCurAnchors.Empty() && !Designing());
}

void TKxQQAlign::WndProc(TMessage& Message, const TWndMethod& Next) {
  const bool handling = FActive && FForm && FForm->WindowState() == wsNormal && !Designing();
  if (handling && Message.Msg == WM_SHOWWINDOW) {
    // Only the docked edges are worked out: the form stays where it is.
    TRect r{FForm->Left(), FForm->Top(), FForm->Left() + FForm->Width(), FForm->Top() + FForm->Height()};
    FForm->Perform(WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
  } else if (handling && Message.Msg == WM_MOVING) {
    WMMoving(Message);
    return;
  }
  if (Next) Next(Message);
}

void TKxQQAlign::WMMoving(TMessage& Message) {
  auto* r = reinterpret_cast<TRect*>(Message.LParam);
  if (r) DoAlign(*r);
  Message.Result = TRUE;
}

void TKxQQAlign::DoAlign(TRect& R) {
  if (!FForm) return;
  // The monitor that holds the form. A form slid out of sight lies mostly outside its work area:
  // while its strip still touches the work area it docked in, that monitor keeps it.
  TRect wa{};
  TRect common{};
  if (!FCurAnchors.Empty() && !FWorkArea.IsEmpty() && IntersectRect(&common, &R, &FWorkArea)) {
    POINT c{FWorkArea.Left + FWorkArea.Width() / 2, FWorkArea.Top + FWorkArea.Height() / 2};
    wa = WorkAreaOf(MonitorFromPoint(c, MONITOR_DEFAULTTONEAREST));
  }
  if (wa.IsEmpty()) wa = WorkAreaOf(MonitorFromRect(&R, MONITOR_DEFAULTTONEAREST));
  if (wa.IsEmpty()) return;
  const int fw = FForm->Width(), fh = FForm->Height();
  if (FAnchors.Contains(akLeft)) {
    R.Left = std::min(std::max(wa.Left, R.Left), wa.Right - fw);
    R.Right = R.Left + fw;
  }
  if (FAnchors.Contains(akTop)) {
    R.Top = std::min(std::max(wa.Top, R.Top), wa.Bottom - fh);
    R.Bottom = R.Top + fh;
  }
  if (FAnchors.Contains(akRight)) {
    R.Right = std::min(std::max(wa.Left + fw, R.Right), wa.Right);
    R.Left = R.Right - fw;
  }
  // Only anchored edges dock: a form slid out at an edge it may not dock at could never come back.
  TAnchors cur;
  const bool atLeft = FAnchors.Contains(akLeft) && R.Left == wa.Left;
  const bool atRight = FAnchors.Contains(akRight) && R.Right == wa.Right;
  if (atLeft) cur.Include(akLeft);
  if (atRight) cur.Include(akRight);
  if (FAnchors.Contains(akTop) && R.Top == wa.Top && !atLeft && !atRight)
    cur.Include(akTop);
  else if (FAnchors.Contains(akRight) && !atLeft && !atRight && wa.Right < FForm->Left() + fw)
    cur.Include(akRight);  // slid out at the right edge
  FCurAnchors = cur;
  FWorkArea = wa;
  UpdateTimer();
}

HWND TKxQQAlign::FindCurHWMD(TPoint Pos) const {
  POINT p{Pos.X, Pos.Y};
  HWND h = WindowFromPoint(p);
  if (!FForm || !FForm->HandleAllocated()) return h;
  const TPoint c = FForm->ScreenToClient(Pos);
  if (FForm->ClientRect().Contains(c)) return FForm->WindowHandle();
  return h;
}

void TKxQQAlign::fOnTimer(TObject* /*Sender*/) {
  if (Designing() || !FForm || !FForm->HandleAllocated() || FCurAnchors.Empty()) return;
  POINT pt{};
  if (!GetCursorPos(&pt)) return;
  const HWND under = FindCurHWMD(TPoint{pt.X, pt.Y});
  const bool over = under && under == FForm->WindowHandle();
  const TRect& wa = FWorkArea;
  const int fw = FForm->Width(), fh = FForm->Height();
  int left = FForm->Left(), top = FForm->Top();
  if (over) {
    if (FCurAnchors.Contains(akLeft) && FAnchors.Contains(akLeft)) left = wa.Left;
    if (FCurAnchors.Contains(akTop) && FAnchors.Contains(akTop)) top = wa.Top;
    if (FCurAnchors.Contains(akRight) && FAnchors.Contains(akRight)) left = wa.Right - fw;
  } else {
    if (FCurAnchors.Contains(akLeft)) left = wa.Left + KxDockStrip - fw;
    if (FCurAnchors.Contains(akTop)) top = wa.Top + KxDockStrip - fh;
    if (FCurAnchors.Contains(akRight)) left = wa.Right - KxDockStrip;
  }
  if (left != FForm->Left()) FForm->SetLeft(left);
  if (top != FForm->Top()) FForm->SetTop(top);
}
