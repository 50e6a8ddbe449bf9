/*
 * Provides the base for controls drawn in a form's non-client area, plus a process-wide registry
 * of live controls. The registry owns one shared timer that polls every control. It is created
 * with the first control, freed with the last, and also tells whether an address passed in a
 * message still names a live control. Controls reach their host by posting or performing
 * MM_ADDNCCTRL, MM_REMOVENCCTRL and MM_INVALIDATE with their own address. TNCCtrlPos keeps
 * designed positions and sizes unscaled and converts them to pixels for the host. Mouse enter and
 * leave come from NCMouseMove and from timer ticks.
 */
#include "uKxSkinNCCtrlBase.h"

#include <algorithm>

#include "gfx/Bitmap32.h"
#include "uKxComm.h"
#include "uKxMessages.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/TypInfo.h"

// Shared by all controls: true while a button has installed its own cursor, and cleared once the
// default is restored or that control goes away.
bool gHookedCursor = false;

const TEnumInfo TNCCtrlAlignInfo{"TNCCtrlAlign", {"caLeft", "caRight"}};
const TEnumInfo TSideKindInfo{"TSideKind", {"skdTop", "skdBottom", "skdLeft", "skdRight"}};

namespace {

const TEnumInfo KxAboutInfoInfo{"TKxAboutInfo", {"aiKxSkinComponent"}};

// Created by the first HubAdd and freed by the HubRemove that empties it.
TNCTimerHub* gHub = nullptr;
// A hub whose last control went away while the hub's own timer was running: it cannot free its
// timer from inside the timer's callback, so it is freed the next time the registry is touched.
TNCTimerHub* gRetiredHub = nullptr;
// True while any TimerTick runs; a nested tick leaves it set for the outer one to clear.
bool gHubTicking = false;

void FreeRetiredHub() {
  // A retired hub is freed only outside a tick, because its timer callback may still be on the
  // stack.
  if (gRetiredHub && !gHubTicking) {
    TNCTimerHub* h = gRetiredHub;
    gRetiredHub = nullptr;
    delete h;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TNCCtrlPos

TClass TNCCtrlPos::StaticClass() {
  using T = TNCCtrlPos;
  static const TClass c = TClassBuilder<T>("TNCCtrlPos", TPersistent::StaticClass())
                              .Persistent()
                              // No defaults: owners start from positions of their own (a
                              // system button from the right edge), so every value is stored.
                              .Enum("Align", &TNCCtrlAlignInfo, &T::Align, &T::SetAlign)
                              .Int("XValue", &T::XValue, &T::SetXValue)
                              .Int("YValue", &T::YValue, &T::SetYValue)
                              .Bool("UseDefault", &T::UseDefault, &T::SetUseDefault)
                              .Build();
  return c;
}

// The form is used for DPI scaling and, for right alignment, for its width; it may be null.
TNCCtrlPos::TNCCtrlPos(TWinControl* AForm) : FForm(AForm) {}

void TNCCtrlPos::SetAlign(TNCCtrlAlign Value) {
  if (FAlign == Value) return;
  FAlign = Value;
  DoChanged();
}

void TNCCtrlPos::SetXValue(int Value) {
  if (FXValue == Value) return;
  FXValue = Value;
  DoChanged();
}

void TNCCtrlPos::SetYValue(int Value) {
  if (FYValue == Value) return;
  FYValue = Value;
  DoChanged();
}

// Each value is copied through its setter, so every changed value fires DoChanged unless the
// position is locked.
void TNCCtrlPos::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TNCCtrlPos*>(Source)) {
    SetAlign(s->Align());
    SetXValue(s->XValue());
    SetYValue(s->YValue());
    SetUseDefault(s->UseDefault());
    return;
  }
  TPersistent::Assign(Source);
}

// With caLeft the scaled XValue is measured from the left edge; with caRight it is measured back
// from the form's width. For example, a width of 500 and a scaled XValue of 40 give 460. A null
// form counts as width 0, so the result is negative.
int TNCCtrlPos::GetX() const {
  if (FAlign == caLeft) return GetDPIScaledPixels(FForm, FXValue);
  const int w = FForm ? FForm->Width() : 0;
  return w - GetDPIScaledPixels(FForm, FXValue);
}

int TNCCtrlPos::GetY() const { return GetDPIScaledPixels(FForm, FYValue); }
int TNCCtrlPos::GetHeight() const { return GetDPIScaledPixels(FForm, FHeight); }
// Width and height are stored unscaled, like the X and Y values.
int TNCCtrlPos::GetWidth() const { return GetDPIScaledPixels(FForm, FWidth); }

// While locked, changes do not reach OnChanged. The base Paint relies on this so its maximized
// offsets never overwrite FOldPos.
void TNCCtrlPos::DoChanged() {
  if (!FLocked && OnChanged) OnChanged(this);
}

// ---------------------------------------------------------------------------------------------
// Live registry and shared timer

TNCTimerHub::TNCTimerHub() : FTimer(new TTimer(nullptr)) {
  // The timer has no owner and is freed by the hub's destructor.
  FTimer->SetInterval(100);
  FTimer->SetOnTimer([this](TObject* Sender) { TimerTick(Sender); });
  FTimer->SetEnabled(true);
}

TNCTimerHub::~TNCTimerHub() {
  FTimer->OnTimer = nullptr;
  delete FTimer;
}

void TNCTimerHub::Add(TKxSkinNCCtrlBase* Ctrl) {
  // A control already present is not added again.
  if (std::find(FList.begin(), FList.end(), Ctrl) == FList.end()) FList.push_back(Ctrl);
}

void TNCTimerHub::Remove(TKxSkinNCCtrlBase* Ctrl) {
  auto it = std::find(FList.begin(), FList.end(), Ctrl);
  if (it != FList.end()) FList.erase(it);
}

// Only addresses are compared and P is never dereferenced, so the address of a freed control can
// be tested.
bool TNCTimerHub::Contains(const void* P) const {
  if (!P) return false;
  for (const TKxSkinNCCtrlBase* c : FList)
    if (static_cast<const void*>(c) == P) return true;
  return false;
}

void TNCTimerHub::TimerTick(TObject* Sender) {
  const bool outer = !gHubTicking;
  gHubTicking = true;
  // Last entry first; the list may change under a control's DoTimer (a handler frees a control),
  // so the index is checked against the current count before each step.
  for (int i = int(FList.size()) - 1; i >= 0; --i) {
    // When handlers have removed entries, i is set to the count, and the decrement resumes at the
    // current last entry. For example, a list of 5 at i = 3 that drops to 2 entries goes next to i
    // = 2, which is reset, then steps to 1.
    if (i >= int(FList.size())) {
      i = int(FList.size());
      continue;
    }
    try {
      FList[std::size_t(i)]->DoTimer(Sender);
    } catch (...) {
      // One control's failure does not stop the others.
    }
  }
  // The hub itself outlives a tick that empties it, because HubRemove only retires it while
  // gHubTicking is set.
  if (outer) gHubTicking = false;
}

TNCTimerHub* NCTimerHub() { return gHub; }

// False whenever no hub exists, that is, when no control is registered.
bool IsLiveNCCtrl(const void* P) { return gHub && gHub->Contains(P); }

// Turns the address carried in a message's WPARAM back into a control, or null when that control
// is no longer registered.
TKxSkinNCCtrlBase* NCCtrlFromParam(WPARAM Param) {
  const void* p = reinterpret_cast<const void*>(Param);
  if (!IsLiveNCCtrl(p)) return nullptr;
  // Found by address among the live controls: the cast names that very object.
  for (int i = 0; i < gHub->Count(); ++i)
    if (static_cast<const void*>(gHub->Items(i)) == p) return gHub->Items(i);
  return nullptr;
}

static void HubAdd(TKxSkinNCCtrlBase* Ctrl) {
  FreeRetiredHub();
  // Any hub retired in an earlier tick is freed first, then a hub is created on demand.
  if (!gHub) gHub = new TNCTimerHub;
  gHub->Add(Ctrl);
}

static void HubRemove(TKxSkinNCCtrlBase* Ctrl) {
  if (!gHub) return;
  gHub->Remove(Ctrl);
  if (gHub->Count() == 0) {
    TNCTimerHub* h = gHub;
    gHub = nullptr;
    if (gHubTicking) {
      // Inside the hub's own timer callback: stop it now, free it later.
      h->Timer()->SetEnabled(false);
      // Only one retired hub is held; an older one is freed before it is replaced.
      delete gRetiredHub;
      gRetiredHub = h;
    } else {
      delete h;
    }
  }
  FreeRetiredHub();
}

// ---------------------------------------------------------------------------------------------
// TKxSkinNCCtrlBase

TClass TKxSkinNCCtrlBase::StaticClass() {
  using T = TKxSkinNCCtrlBase;
  static const TClass c = TClassBuilder<T>("TKxSkinNCCtrlBase", TComponent::StaticClass())
                              .Component()
                              .Enum("About", &KxAboutInfoInfo, &T::About, &T::SetAbout)
                              .NeverStored()
                              .Enum("PutSide", &TSideKindInfo, &T::PutSide, &T::SetPutSide, skdTop)
                              .Object("Pos", &TNCCtrlPos::StaticClass, &T::Pos)
                              .Str("Hint", &T::Hint, &T::SetHint, "")
                              .Bool("Visible", &T::Visible, &T::SetVisible, true)
                              .Build();
  return c;
}

// FForm is set only when the owner is a TWinControl. HubAdd runs in every case, while DoTimer and
// NCMouseMove return at once for a designing control.
TKxSkinNCCtrlBase::TKxSkinNCCtrlBase(TComponent* AOwner) : TComponent(AOwner) {
  FForm = dynamic_cast<TWinControl*>(AOwner);
  // A control dropped on a form being designed is designed too: it neither registers nor tracks.
  if (AOwner && AOwner->ComponentState().Contains(csDesigning)) SetDesigning(true, false);
  FHintWindow = new THintWindow(nullptr);
  FPos = new TNCCtrlPos(FForm);
  FPos->OnChanged = [this](TObject* Sender) { DoOnChanged(Sender); };
  FPos->SetXValue(0);
  FPos->SetYValue(0);
  FPos->SetWidth(25);
  // Default size is 25 by 25 unscaled. Each position change above also runs DoOnChanged, so
  // FOldPos starts at (0, 0).
  FPos->SetHeight(25);
  HubAdd(this);
  // Posted rather than sent, so the host handles it after construction, including derived
  // constructors, has finished.
  if (!Designing() && FForm && !FForm->ComponentState().Contains(csDestroying))
    PostMessage(FForm->Handle(), MM_ADDNCCTRL, reinterpret_cast<WPARAM>(this), 0);
}

TKxSkinNCCtrlBase::~TKxSkinNCCtrlBase() {
  UnlinkFromHost();
  // Leaves the shared cursor flag clear if the cursor was over this control when it was destroyed.
  if (FMouseEnter && gHookedCursor) gHookedCursor = false;
  delete FHintWindow;
  FHintWindow = nullptr;
  delete FPos;
  FPos = nullptr;
}

// FUnlinked makes the work happen once, although both the button's and the base's destructor call
// it. Perform is synchronous, so the host drops the control before its memory is freed.
void TKxSkinNCCtrlBase::UnlinkFromHost() {
  if (FUnlinked) return;
  FUnlinked = true;
  // Out of the live registry first: from now on a host that hears of this control only drops it.
  HubRemove(this);
  if (IsDestroying()) return;  // the owner form is going: no message to a window being destroyed
  TWinControl* host = FSourceForm ? FSourceForm : FForm;
  if (host && !host->ComponentState().Contains(csDestroying))
    host->Perform(MM_REMOVENCCTRL, reinterpret_cast<WPARAM>(this), 0);
}

void TKxSkinNCCtrlBase::SetVisible(bool Value) {
  if (FVisible == Value) return;
  if (!Value && FMouseEnter) {
    // Leave while still visible so the state, the hint and the events are reset.
    MouseLeave();
    FMouseEnter = false;
  }
  FVisible = Value;
  // Showing a control that the host has not hooked yet asks the host again.
  if (Value && !FHooked && !Designing()) PostAddRequest();
  Invalidate();
}

void TKxSkinNCCtrlBase::SetForm(TWinControl* Value) {
  if (FForm == Value) return;
  // Free notifications are kept only for forms other than the owner, which notifies through
  // ownership. The old form keeps its notification if it is still the source form.
  if (FForm && FForm != Owner() && FForm != FSourceForm) FForm->RemoveFreeNotification(this);
  FForm = Value;
  if (FForm && FForm != Owner()) FForm->FreeNotification(this);
  FPos->SetForm(FForm);
}

void TKxSkinNCCtrlBase::SetSourceForm(TWinControl* Value) {
  if (FSourceForm == Value) return;
  // The same rule as SetForm, with the roles of the two forms swapped.
  if (FSourceForm && FSourceForm != Owner() && FSourceForm != FForm) FSourceForm->RemoveFreeNotification(this);
  FSourceForm = Value;
  if (FSourceForm && FSourceForm != Owner()) FSourceForm->FreeNotification(this);
}

void TKxSkinNCCtrlBase::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FForm) {
    FForm = nullptr;
    if (FPos) FPos->SetForm(nullptr);
  }
  if (AComponent == FSourceForm) FSourceForm = nullptr;
}

HWND TKxSkinNCCtrlBase::HostHandle() const { return FForm ? FForm->WindowHandle() : nullptr; }

bool TKxSkinNCCtrlBase::HostMaximized() const {
  if (!FForm) return false;
  // A form's WindowState is checked first; any other control, or a form in another state, falls
  // back to the WS_MAXIMIZE style bit.
  if (auto* f = dynamic_cast<TCustomForm*>(FForm)) {
    if (f->WindowState() == wsMaximized) return true;
  }
  HWND h = FForm->WindowHandle();
  return h && (GetWindowLong(h, GWL_STYLE) & WS_MAXIMIZE) != 0;
}

void TKxSkinNCCtrlBase::PostAddRequest() {
  HWND h = HostHandle();
  if (h) PostMessage(h, MM_ADDNCCTRL, reinterpret_cast<WPARAM>(this), 0);
}

// Returns true when there is no window to drag. It returns false only when the control was freed
// during the synchronous move, so callers must not touch it then. Capture is released so the
// system move can take the mouse.
bool TKxSkinNCCtrlBase::StartWindowDrag() {
  TWinControl* w = FSourceForm ? FSourceForm : FForm;
  if (!w || w->ComponentState().Contains(csDestroying)) return true;
  HWND h = w->WindowHandle();
  if (!h) return true;
  auto alive = FAlive.Watch();
  ReleaseCapture();
  SendMessage(h, WM_SYSCOMMAND, SC_DRAGMOVE, 0);
  return bool(alive);
}

bool TKxSkinNCCtrlBase::HostCursorPos(TPoint& P) const {
  if (!FForm) return false;
  POINT pt{};
  if (!GetCursorPos(&pt)) return false;
  // The cursor position is made relative to the form's outer corner, then converted through the
  // parent for a child form.
  TPoint p{pt.X - FForm->Left(), pt.Y - FForm->Top()};
  if (TWinControl* parent = FForm->Parent()) p = parent->ScreenToClient(p);
  P = p;
  return true;
}

void TKxSkinNCCtrlBase::DoTimer(TObject* /*Sender*/) {
  if (Designing()) return;
  try {
    POINT pt{};
    if (!GetCursorPos(&pt)) return;
    // Each tick asks the host again until the control has been hooked.
    if (!FHooked) PostAddRequest();
    HWND h = HostHandle();
    // Catches a leave that no caption message reports: the cursor is now over some other window.
    if (FMouseEnter && WindowFromPoint(pt) != h) {
      FMouseEnter = false;
      MouseLeave();
    }
  } catch (...) {
  }
}

void TKxSkinNCCtrlBase::NCMouseMove(TPoint /*CursorPos*/) {
  if (Designing()) return;
  try {
    TPoint p;
    if (!HostCursorPos(p)) return;
    const bool inside = GetRect().Contains(p);
    // MouseMove fires on every move inside. MouseEnter and MouseLeave fire only when the inside
    // state changes.
    if (inside) MouseMove();
    if (inside != FMouseEnter) {
      FMouseEnter = inside;
      if (inside)
        MouseEnter();
      else
        MouseLeave();
    }
  } catch (...) {
  }
}

int TKxSkinNCCtrlBase::GetWidth() const { return FPos->Width(); }
int TKxSkinNCCtrlBase::GetHeight() const { return FPos->Height(); }

TRect TKxSkinNCCtrlBase::GetRect() const {
  // The scaled position is shifted by the client offset; the size is scaled too.
  const int x = FPos->X() + FClientRectOffset.X;
  const int y = FPos->Y() + FClientRectOffset.Y;
  return TRect{x, y, x + GetWidth(), y + GetHeight()};
}

void TKxSkinNCCtrlBase::MouseEnter() {
  if (!FVisible) return;
  InvalidateState();
  if (!FHint.empty() && FHintWindow) {
    POINT pt{};
    GetCursorPos(&pt);
    TCanvas* c = FHintWindow->Canvas();
    c->Font()->Assign(FHintWindow->Font());
    const SIZE sz = c->TextExtent(FHint);
    TRect r;
    // The hint sits 16 pixels below and right of the cursor, padded by 8 in width and 2 in height.
    // For example, a cursor at (100, 200) with 60 by 14 text gives (116, 216, 184, 232).
    r.Left = pt.X + 16;
    r.Top = pt.Y + 16;
    r.Right = r.Left + sz.cx + 8;
    r.Bottom = r.Top + sz.cy + 2;
    FHintWindow->ActivateHint(r, FHint);
  }
  if (OnMouseEnter) OnMouseEnter(this);
}

void TKxSkinNCCtrlBase::MouseLeave() {
  if (!FVisible) return;
  InvalidateState();
  // Releasing the handle hides the hint window.
  if (FHintWindow) FHintWindow->ReleaseHandle();
  if (OnMouseLeave) OnMouseLeave(this);
}

void TKxSkinNCCtrlBase::MouseMove() {}

void TKxSkinNCCtrlBase::LMouseDown() {
  InvalidateState();
  if (OnLMouseDown) OnLMouseDown(this);
}

void TKxSkinNCCtrlBase::LMouseUp() {
  InvalidateState();
  if (OnLMouseUp) OnLMouseUp(this);
}

void TKxSkinNCCtrlBase::Paint(TBitmap32& /*Canvas*/) {
  if (IsDestroying() || !FForm) return;
  // A maximized window draws its caption controls one pixel higher and one pixel closer to their
  // anchoring edge; the designed position (OldPos) stays as it is.
  FPos->Lock();
  if (HostMaximized()) {
    FPos->SetXValue(FOldPos.X - 1);
    FPos->SetYValue(FOldPos.Y - 1);
  } else {
    FPos->SetXValue(FOldPos.X);
    FPos->SetYValue(FOldPos.Y);
  }
  FPos->UnLock();
}

void TKxSkinNCCtrlBase::DPIChanged(int /*NewPPI*/) {}

void TKxSkinNCCtrlBase::Invalidate() {
  if (Designing() || !FForm || FForm->ComponentState().Contains(csDestroying)) return;
  // WPARAM 0 asks the host to repaint everything; InvalidateState passes the control's own address
  // instead.
  FForm->Perform(MM_INVALIDATE, 0, 0);
}

void TKxSkinNCCtrlBase::InvalidateState() {
  if (Designing() || !FForm || FForm->ComponentState().Contains(csDestroying)) return;
  FForm->Perform(MM_INVALIDATE, reinterpret_cast<WPARAM>(this), 0);
}

// Sends the same request as UnlinkFromHost but leaves the registry alone, so it can be repeated.
void TKxSkinNCCtrlBase::RemoveSelf() {
  if (IsDestroying()) return;
  TWinControl* host = FSourceForm ? FSourceForm : FForm;
  if (!host || host->ComponentState().Contains(csDestroying)) return;
  host->Perform(MM_REMOVENCCTRL, reinterpret_cast<WPARAM>(this), 0);
}

// Records the designed position on every unlocked change. The base Paint derives the maximized
// placement from it.
void TKxSkinNCCtrlBase::DoOnChanged(TObject* /*Sender*/) { FOldPos = TPoint{FPos->XValue(), FPos->YValue()}; }
