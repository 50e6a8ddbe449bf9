// TWinControl: the window behind a control (created on demand from CreateParams), child lists,
// alignment, painting of windowless children, keyboard, focus and tab order; TCustomControl,
// TScrollingWinControl, THintWindow and the hidden utility windows.
#include <algorithm>
#include <memory>
#include <unordered_map>

#include "ControlsInternal.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/TypInfo.h"
#include "win/TextDraw.h"

namespace {
// Maps each window handle attached by TWinControlAccess::Attach to its control. Entries are
// removed in DestroyWindowHandle and on WM_NCDESTROY. As a function-local static it is built on
// first use.
std::unordered_map<HWND, TWinControl*>& ControlMap() {
  static std::unordered_map<HWND, TWinControl*> m;
  return m;
}
// The control whose window CreateWindowHandle is creating right now. InitWndProc takes it on the
// new window's first message, and CreateWindowHandle restores the previous value afterwards so
// that nested creations keep their own control.
TWinControl* CreationControl = nullptr;

// Declared here and defined after TWinControlAccess, whose members its body calls.
LRESULT InitWndProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
}  // namespace

// Grants the window-creation hook access to the control being created.
struct TWinControlAccess {
  // Stores the handle on the control and records it in ControlMap. It then replaces the window
  // procedure with the control's instance, so later messages reach MainWndProc and no longer pass
  // through InitWndProc.
  static void Attach(TWinControl* c, HWND h, WNDPROC instance) {
    c->FHandle = h;
    ControlMap()[h] = c;
    SetWindowLongPtr(h, GWLP_WNDPROC, instance.ToLong());
  }
  // Returns the window-procedure instance built in the TWinControl constructor.
  static WNDPROC Instance(TWinControl* c) { return c->FObjectInstance; }
};

namespace {
// Class procedure registered by CreateWnd, so it runs for the first message a newly created window
// receives. With no pending control it acts as DefWindowProc. Otherwise it attaches the pending
// control and forwards this same first message to the control's instance, so no message is lost.
LRESULT InitWndProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  TWinControl* c = CreationControl;
  if (!c) return DefWindowProc(hwnd, msg, w, l);
  // Cleared before attaching, so a window created while this first message is handled is not bound
  // to the same control.
  CreationControl = nullptr;
  WNDPROC inst = TWinControlAccess::Instance(c);
  TWinControlAccess::Attach(c, hwnd, inst);
  return CallWindowProc(inst, hwnd, msg, w, l);
}
}  // namespace

// Returns nullptr for a handle that no TWinControl attached or whose window is already destroyed.
// The WM_COMMAND, WM_NOTIFY and owner-draw reflections rely on this to skip foreign windows.
TWinControl* TWinControl::FindControl(HWND Handle) {
  auto it = ControlMap().find(Handle);
  return it == ControlMap().end() ? nullptr : it->second;
}

// Built once, on first call. It publishes TabStop (default false) and TabOrder on top of
// TControl's properties.
TClass TWinControl::StaticClass() {
  static const TClass c = TClassBuilder<TWinControl>("TWinControl", TControl::StaticClass())
                              .Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, false)
                              .Int("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder)
                              .Build();
  return c;
}

// The brush starts with the control's colour. The instance wraps every raw window message into
// MainWndProc. It captures this, so the destructor frees it only after the window is gone.
TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner), FBrush(new TBrush) {
  FBrush->SetColor(FColor);
  FObjectInstance = MakeWndProcInstance([this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    LRESULT r = 0;
    MainWndProc(h, m, w, l, r);
    return r;
  });
}

// Order matters: the control leaves its parent first, then deletes its remaining children, then
// destroys its own window. The window-procedure instance is freed only after DestroyHandle, so
// messages sent while the window is destroyed still reach a live instance.
TWinControl::~TWinControl() {
  Destroying();
  if (FParent) {
    TWinControl* p = FParent;
    p->RemoveControl(this);  // also destroys the window
  }
  // Children that are still here go with their parent.
  while (ControlCount() > 0) {
    // Always takes the last child: RemoveControl shrinks the list and clears the child's parent,
    // so the index stays valid and the child's own destructor does not detach it again.
    TControl* c = Controls(ControlCount() - 1);
    RemoveControl(c);
    delete c;
  }
  DestroyHandle();
  FreeWndProcInstance(FObjectInstance);
  delete FBrush;
}

// Windowless children come first in the index space, then windowed ones. Example: with 2
// windowless and 3 windowed children, index 3 gives FWinControls[1]. Any index outside
// 0..ControlCount()-1 throws EListError.
TControl* TWinControl::Controls(int Index) const {
  if (Index < 0 || Index >= ControlCount()) throw EListError(Format("List index out of bounds (%d)", Index));
  if (Index < int(FControls.size())) return FControls[std::size_t(Index)];
  return FWinControls[std::size_t(Index) - FControls.size()];
}

// Entry point for every message of the window. An exception derived from std::exception is shown
// through Application and does not escape into the system callback; other exception types are not
// caught here.
void TWinControl::MainWndProc(HWND, UINT Msg, WPARAM W, LPARAM L, LRESULT& Result) {
  TMessage M{Msg, W, L, 0};
  // A copy: the control may be freed while handling the message.
  TWndMethod proc = WindowProc;
  try {
    if (proc) proc(M);
  } catch (std::exception& e) {
    if (Application) Application->ShowException(e);
  }
  // Whatever the handler stored before an exception is still returned; TMessage starts with Result
  // 0.
  Result = M.Result;
}

// ----- handle ----------------------------------------------------------------------------------------
void TWinControl::CreateParams(TCreateParams& P) {
  // Starts from defaults, so an override that calls this base gets clean values before changing
  // them.
  P = TCreateParams();
  P.Caption = FText;
  P.Style = WS_CHILD | WS_CLIPSIBLINGS;
  // Containers clip their windowed children while painting and join dialog navigation as control
  // parents.
  if (FControlStyle.Contains(csAcceptsControls)) {
    P.Style |= WS_CLIPCHILDREN;
    P.ExStyle |= WS_EX_CONTROLPARENT;
  }
  if (!Enabled()) P.Style |= WS_DISABLED;
  if (FTabStop) P.Style |= WS_TABSTOP;
  P.X = FLeft;
  P.Y = FTop;
  P.Width = FWidth;
  P.Height = FHeight;
  // Asking for the parent's Handle creates the parent's window first if needed. A control without
  // a parent uses FParentWindow, and CreateWnd rejects a WS_CHILD style when that is null.
  if (FParent) P.WndParent = FParent->Handle();
  else P.WndParent = FParentWindow;
  P.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  // DefWindowProc becomes FDefWndProc in CreateWnd; the class itself is registered with
  // InitWndProc instead.
  P.WindowClass.lpfnWndProc = WNDPROC(&DefWindowProc);
  P.WindowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // The class name of the control names the window class, so each class registers once and its
  // windows share it.
  P.WinClassName = ClassName();
}

void TWinControl::CreateWnd() {
  TCreateParams P;
  CreateParams(P);
  if ((P.Style & WS_CHILD) && !P.WndParent) throw EInvalidOperation(Format("Control '%s' has no parent window", Name().c_str()));
  // Saved before registration; DefaultHandler passes unhandled system messages to this procedure.
  FDefWndProc = P.WindowClass.lpfnWndProc;
  WNDCLASS existing;
  // Registers only when no class of that name exists yet; an existing class keeps the procedure it
  // was registered with.
  if (!GetClassInfo(nullptr, P.WinClassName.c_str(), &existing)) {
    WNDCLASS wc = P.WindowClass;
    wc.lpfnWndProc = WNDPROC(&InitWndProc);
    wc.lpszClassName = P.WinClassName.c_str();
    RegisterClass(&wc);
  }
  CreateWindowHandle(P);
  if (!FHandle) throw EInvalidOperation(Format("Error creating window of class %s", P.WinClassName.c_str()));
}

// Sets CreationControl around CreateWindowEx so InitWndProc can attach the control on the first
// message, then restores the earlier value for nested creations. If no message arrived during
// creation, FHandle is still null and the control is attached here instead.
void TWinControl::CreateWindowHandle(const TCreateParams& P) {
  TWinControl* saved = CreationControl;
  CreationControl = this;
  HWND h = CreateWindowEx(P.ExStyle, P.WinClassName.c_str(), P.Caption.c_str(), P.Style, P.X, P.Y, P.Width,
                          P.Height, P.WndParent, nullptr, nullptr, P.Param);
  CreationControl = saved;
  if (h && !FHandle) TWinControlAccess::Attach(this, h, FObjectInstance);
  if (!h) FHandle = nullptr;
}

// Does nothing when a window exists. After a child window is created, UpdateBounds reads back the
// rectangle the system actually gave it.
void TWinControl::CreateHandle() {
  if (FHandle) return;
  CreateWnd();
  // Z-order of the windowed children follows the list (they are created when shown).
  if (FParent) {
    UpdateBounds();
  }
}

// Creates the window on demand, ancestors included. Creation failure throws EInvalidOperation from
// CreateWnd, so the result is a handle or an exception.
HWND TWinControl::Handle() {
  HandleNeeded();
  return FHandle;
}

void TWinControl::HandleNeeded() {
  if (FHandle) return;
  // Ancestors are created top-down before this window.
  if (FParent) FParent->HandleNeeded();
  CreateHandle();
}

void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  // Children go first, so each runs its own DestroyWnd (saving its text, leaving ControlMap)
  // rather than dying silently with the parent window.
  for (TControl* c : FWinControls) static_cast<TWinControl*>(c)->DestroyHandle();
  DestroyWnd();
}

void TWinControl::DestroyWnd() {
  // Keeps the window's text across recreation, so text edited in the window survives. An empty
  // window text leaves FText unchanged.
  FText = GetWindowTextStr(FHandle).empty() ? FText : GetWindowTextStr(FHandle);
  DestroyWindowHandle();
}

// csDestroyingHandle is set while DestroyWindow runs, because the window still receives messages
// then. FHandle and FShowing are cleared even if WM_NCDESTROY already cleared them.
void TWinControl::DestroyWindowHandle() {
  FControlState.Include(csDestroyingHandle);
  HWND h = FHandle;
  if (h) {
    DestroyWindow(h);
    ControlMap().erase(h);
  }
  FHandle = nullptr;
  FShowing = false;
  FControlState.Exclude(csDestroyingHandle);
}

// Does nothing without a window. It destroys the window and its children; UpdateControlState then
// creates them again when the control and its ancestors are shown.
void TWinControl::RecreateWnd() {
  if (!FHandle) return;
  DestroyHandle();
  UpdateControlState();
}

// Only for parentless controls. The parent window is fixed at creation, so an existing window is
// destroyed and recreated through UpdateControlState.
void TWinControl::SetParentWindow(HWND Value) {
  if (FParent || FParentWindow == Value) return;
  if (FHandle) DestroyHandle();
  FParentWindow = Value;
  UpdateControlState();
}

// ----- children -----------------------------------------------------------------------------------
void TWinControl::InsertControl(TControl* C) {
  // The list-change notification goes out before the child joins the lists, and CM_CONTROLCHANGE
  // after. A windowed child is also appended to the end of the tab order.
  Perform(CM_CONTROLLISTCHANGE, WPARAM(C), 1);
  if (auto* w = dynamic_cast<TWinControl*>(C)) {
    FWinControls.push_back(C);
    FTabList.push_back(w);
  } else {
    FControls.push_back(C);
  }
  C->FParent = this;
  // While the child is being read, parent colour, font and hint notifications, showing and
  // alignment are all skipped here.
  if (!C->ComponentState().Contains(csReading)) {
    C->Perform(CM_PARENTCOLORCHANGED, 0, 0);
    C->Perform(CM_PARENTFONTCHANGED, 0, 0);
    C->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    if (auto* w = dynamic_cast<TWinControl*>(C)) w->UpdateControlState();
    else if (FHandle) C->Invalidate();
    // Passing the new child makes AlignControls place it first in its alignment group, nearest the
    // parent's edge.
    AlignControl(C);
  }
  Perform(CM_CONTROLCHANGE, WPARAM(C), 1);
}

// Mirrors InsertControl with the notifications reversed. A windowed child loses focus and its
// window before leaving the lists. A windowless child's area is invalidated while it is still
// listed. Capture and mouse pointers are cleared so they cannot dangle, and no realign happens
// while the parent itself is being destroyed.
void TWinControl::RemoveControl(TControl* C) {
  Perform(CM_CONTROLCHANGE, WPARAM(C), 0);
  if (auto* w = dynamic_cast<TWinControl*>(C)) {
    w->RemoveFocus(true);
    w->DestroyHandle();
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), w), FTabList.end());
    FWinControls.erase(std::remove(FWinControls.begin(), FWinControls.end(), C), FWinControls.end());
  } else {
    if (FHandle) C->InvalidateControl(C->Visible(), false);
    FControls.erase(std::remove(FControls.begin(), FControls.end(), C), FControls.end());
  }
  if (kxvcl::CaptureControlRef() == C) SetCaptureControl(nullptr);
  if (kxvcl::MouseControlRef() == C) kxvcl::MouseControlRef() = nullptr;
  C->FParent = nullptr;
  Perform(CM_CONTROLLISTCHANGE, WPARAM(C), 0);
  if (!ComponentState().Contains(csDestroying)) Realign();
}

// Walks up the parent chain. It is true for this control itself and for any descendant at any
// depth, and false for nullptr.
bool TWinControl::ContainsControl(TControl* Control) const {
  while (Control && Control != this) Control = Control->Parent();
  return Control != nullptr;
}

// Pos is in this control's client coordinates. Windowed children are tested before windowless ones
// when allowed, each list from last to first, so the later-added child wins.
TControl* TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls) {
  auto hit = [&](TControl* c) {
    if (!c->Visible() || (!AllowDisabled && !c->Enabled())) return false;
    if (!c->BoundsRect().Contains(Pos)) return false;
    // CM_HITTEST gets the point relative to the child, and a nonzero answer accepts it. Example: a
    // child at (10,20) hit at (15,25) is asked about (5,5).
    return c->Perform(CM_HITTEST, 0, MAKELPARAM(Pos.X - c->Left(), Pos.Y - c->Top())) != 0;
  };
  if (AllowWinControls)
    for (auto it = FWinControls.rbegin(); it != FWinControls.rend(); ++it)
      if (hit(*it)) return *it;
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it)
    if (hit(*it)) return *it;
  return nullptr;
}

// Looks only at direct children and matches names case-insensitively with SameText; the first
// match wins.
TControl* TWinControl::FindChildControl(const std::string& ControlName) const {
  for (int i = 0; i < ControlCount(); ++i)
    if (SameText(Controls(i)->Name(), ControlName)) return Controls(i);
  return nullptr;
}

void TWinControl::Broadcast(TMessage& M) {
  // A copy of the list: handlers may add or remove children.
  std::vector<TControl*> all(FControls);
  // Windowless children are visited before windowed ones.
  all.insert(all.end(), FWinControls.begin(), FWinControls.end());
  for (TControl* c : all) {
    // Skips a child that was removed by an earlier handler in this same loop.
    if (!ContainsControl(c)) continue;
    TWndMethod proc = c->WindowProc;
    if (proc) proc(M);
    // The first child that sets a nonzero Result consumes the message, and later children never
    // see it.
    if (M.Result != 0) return;
  }
}

// Sends a parameterless message to every child through Broadcast, so a nonzero result from one
// child stops the rest.
void TWinControl::NotifyControls(UINT Msg) {
  TMessage M{Msg, 0, 0, 0};
  Broadcast(M);
}

void TWinControl::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  // The root of a form file (a form) also stores what it owns outside the control tree: menus,
  // timers, skin components. Those come first, so controls read later can refer to them.
  if (Root == this)
    for (int i = 0; i < ComponentCount(); ++i) {
      // A component with a parent is skipped here; it is reported through the control loop below
      // if its owner is Root.
      TComponent* c = Components(i);
      if (!c->HasParent()) Proc(c);
    }
  // Only direct children owned by Root are reported; children owned by another component are left
  // out.
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (c->Owner() == Root) Proc(c);
  }
}

// ----- showing -------------------------------------------------------------------------------------
void TWinControl::UpdateControlState() {
  // Walks every ancestor. If any of them is not showing, this control is not shown now; it is only
  // hidden when it is invisible and still marked shown. Otherwise UpdateShowing runs.
  TWinControl* c = this;
  while (c->FParent) {
    c = c->FParent;
    if (!c->Showing()) {
      // Not shown now; a shown parent brings the children along.
      if (!FVisible && FShowing) UpdateShowing();
      return;
    }
  }
  UpdateShowing();
}

// When visible, the window is created and the children are updated before this control becomes
// shown, so the window appears with its children in place. When hidden, this control hides first
// and the children follow. FShowing changes only while a window exists, and it is reverted before
// an exception from CM_SHOWINGCHANGED is rethrown.
void TWinControl::UpdateShowing() {
  // A child's own flag: its window shows when the parent's does.
  bool show = FVisible;
  if (show) {
    if (!FHandle) CreateHandle();
    // Iterates over a copy, because creating and showing windows can change the child list.
    for (TControl* c : std::vector<TControl*>(FWinControls)) static_cast<TWinControl*>(c)->UpdateShowing();
  }
  if (FHandle && FShowing != show) {
    FShowing = show;
    try {
      Perform(CM_SHOWINGCHANGED, 0, 0);
    } catch (...) {
      FShowing = !show;
      throw;
    }
  }
  if (!show)
    for (TControl* c : std::vector<TControl*>(FWinControls)) static_cast<TWinControl*>(c)->UpdateShowing();
}

// Shows or hides the window without moving, sizing, reordering or activating it.
void TWinControl::CMShowingChanged(TMessage&) {
  if (!FHandle) return;
  SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::CMVisibleChanged(TMessage& M) {
  // Focus is moved away before the control hides, while a parent still exists to receive it.
  if (!FVisible && FParent) RemoveFocus(false);
  UpdateControlState();
  (void)M;
}

void TWinControl::CMEnabledChanged(TMessage& M) {
  if (!Enabled() && FParent) RemoveFocus(false);
  // The system window follows the control's enabled state; this only takes effect when a window
  // exists.
  if (FHandle) EnableWindow(FHandle, Enabled());
  TControl::CMEnabledChanged(M);
}

void TWinControl::CMFontChanged(TMessage& M) {
  TControl::CMFontChanged(M);
  // Children are told after this control's own font handling has run.
  NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMColorChanged(TMessage& M) {
  // The brush used for background erasing is updated before the children are told.
  FBrush->SetColor(FColor);
  NotifyControls(CM_PARENTCOLORCHANGED);
  TControl::CMColorChanged(M);
}

void TWinControl::CMTextChanged(TMessage& M) { TControl::CMTextChanged(M); }

// ----- bounds and alignment -------------------------------------------------------------------------
void TWinControl::SetBounds(int L, int T, int W, int H) {
  // A zero constraint means unset. Example: MinWidth 50 and W 30 give W 50. Negative sizes are
  // clamped to 0 after the constraints are applied.
  if (Constraints()->MinWidth() && W < Constraints()->MinWidth()) W = Constraints()->MinWidth();
  if (Constraints()->MaxWidth() && W > Constraints()->MaxWidth()) W = Constraints()->MaxWidth();
  if (Constraints()->MinHeight() && H < Constraints()->MinHeight()) H = Constraints()->MinHeight();
  if (Constraints()->MaxHeight() && H > Constraints()->MaxHeight()) H = Constraints()->MaxHeight();
  W = std::max(0, W);
  H = std::max(0, H);
  // Unchanged bounds return early, which also stops the echo from WM_SIZE and WM_MOVE through
  // UpdateBounds.
  if (L == FLeft && T == FTop && W == FWidth && H == FHeight) return;
  bool sized = W != FWidth || H != FHeight;
  FLeft = L, FTop = T, FWidth = W, FHeight = H;
  if (FHandle) SetWindowPos(FHandle, nullptr, L, T, W, H, SWP_NOZORDER | SWP_NOACTIVATE);
  UpdateAnchorRules();
  RequestAlign();
  // Children are realigned and Resize fires only when the size changes, not on a pure move.
  if (sized) {
    Realign();
    Resize();
  }
}

// Reads the window's actual rectangle back into the fields after the system moved or sized it,
// then follows the same update steps as SetBounds.
void TWinControl::UpdateBounds() {
  if (!FHandle) return;
  RECT r{};
  GetWindowRect(FHandle, &r);
  if (GetWindowLongPtr(FHandle, GWL_STYLE) & WS_CHILD) {
    HWND p = GetParent(FHandle);
    if (p) MapWindowPoints(nullptr, p, &r, 1);
  }
  // A minimized window keeps its stored bounds.
  if (IsIconic(FHandle)) return;
  if (r.Left == FLeft && r.Top == FTop && r.Width() == FWidth && r.Height() == FHeight) return;
  bool sized = r.Width() != FWidth || r.Height() != FHeight;
  FLeft = r.Left, FTop = r.Top, FWidth = r.Width(), FHeight = r.Height();
  UpdateAnchorRules();
  RequestAlign();
  if (sized) {
    Realign();
    Resize();
  }
}

// The client area comes from the window once it exists; before that, TControl computes it.
TRect TWinControl::ClientRect() {
  if (FHandle) {
    RECT r{};
    GetClientRect(FHandle, &r);
    return r;
  }
  return TControl::ClientRect();
}

// Screen position of the client area's top-left corner.
TPoint TWinControl::ClientOrigin() {
  if (FHandle) {
    POINT p{0, 0};
    ::ClientToScreen(FHandle, &p);
    return p;
  }
  return TControl::ClientOrigin();
}

// DisableAlign and EnableAlign nest. Example: after two DisableAlign calls and a deferred
// AlignControl, the first EnableAlign leaves the level at 1 and only the second one realigns.
void TWinControl::DisableAlign() { ++FAlignLevel; }

void TWinControl::EnableAlign() {
  // The level never drops below zero, and Realign runs only if an alignment was asked for in the
  // meantime.
  if (FAlignLevel > 0 && --FAlignLevel == 0 && FControlState.Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::Realign() { AlignControl(nullptr); }

// Skipped during destruction, and deferred through csAlignmentNeeded while alignment is held or
// the component is loading. The level is raised during the pass so children's SetBounds calls do
// not recurse into a nested pass. On an exception the level is restored and the flag stays set.
void TWinControl::AlignControl(TControl* AControl) {
  if (ComponentState().Contains(csDestroying)) return;
  if (FAlignLevel > 0 || ComponentState().Contains(csLoading)) {
    FControlState.Include(csAlignmentNeeded);
    return;
  }
  DisableAlign();
  try {
    TRect r = ClientRect();
    AlignControls(AControl, r);
  } catch (...) {
    --FAlignLevel;
    throw;
  }
  FControlState.Exclude(csAlignmentNeeded);
  --FAlignLevel;
}

// Groups are placed in order top, bottom, left, right, client, and each group shrinks the
// remaining Rect. Example: a 200x100 client area with an alTop child of height 20 puts it at
// (0,0,200,20); an alLeft child of width 30 then gets (0,20,30,80).
void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
  AdjustClientRect(Rect);
  std::vector<TControl*> all(FControls);
  all.insert(all.end(), FWinControls.begin(), FWinControls.end());

  // Order within a group: alTop by ascending top, alBottom with the lowest bottom edge first, and
  // the same pattern for left and right. alClient keeps list order.
  auto insertBefore = [](TControl* a, TControl* b, TAlign al) {
    switch (al) {
      case alTop: return a->Top() < b->Top();
      case alBottom: return a->Top() + a->Height() > b->Top() + b->Height();
      case alLeft: return a->Left() < b->Left();
      case alRight: return a->Left() + a->Width() > b->Left() + b->Width();
      default: return false;
    }
  };
  // Margins apply only with AlignWithMargins. The child keeps its own size along the stacking
  // direction and fills Rect in the other. csAligning marks the SetBounds as coming from
  // alignment.
  auto place = [&](TControl* c, TAlign al) {
    int ml = 0, mt = 0, mr = 0, mb = 0;
    if (c->AlignWithMargins()) {
      ml = c->Margins()->Left(), mt = c->Margins()->Top(), mr = c->Margins()->Right(), mb = c->Margins()->Bottom();
    }
    int l = Rect.Left + ml, t = Rect.Top + mt;
    int w = Rect.Width() - ml - mr, h = Rect.Height() - mt - mb;
    switch (al) {
      case alTop: h = c->Height(); break;
      case alBottom: h = c->Height(); t = Rect.Bottom - mb - h; break;
      case alLeft: w = c->Width(); break;
      case alRight: w = c->Width(); l = Rect.Right - mr - w; break;
      default: break;
    }
    c->FControlState.Include(csAligning);
    c->SetBounds(l, t, w, h);
    c->FControlState.Exclude(csAligning);
    // Rect shrinks by the size the child actually took, which constraints may have changed, plus
    // its margins.
    switch (al) {
      case alTop: Rect.Top += c->Height() + mt + mb; break;
      case alBottom: Rect.Bottom -= c->Height() + mt + mb; break;
      case alLeft: Rect.Left += c->Width() + ml + mr; break;
      case alRight: Rect.Right -= c->Width() + ml + mr; break;
      default: break;
    }
  };
  // AControl is put first in its group only if it is a visible direct child with that alignment.
  for (TAlign al : {alTop, alBottom, alLeft, alRight, alClient}) {
    std::vector<TControl*> list;
    if (AControl && AControl->Align() == al && AControl->Visible() && ContainsControl(AControl) &&
        AControl->Parent() == this)
      list.push_back(AControl);
    for (TControl* c : all) {
      if (c == AControl || c->Align() != al || !c->Visible()) continue;
      std::size_t j = 0;
      while (j < list.size() && !insertBefore(c, list[j], al)) ++j;
      list.insert(list.begin() + std::ptrdiff_t(j), c);
    }
    for (TControl* c : list) place(c, al);
  }
  // Anchored controls follow the parent's size.
  TRect cr = ClientRect();
  // Controls with the default left and top anchors, and those with no recorded original parent
  // size, are skipped. FAnchorRules holds the distances the other anchors keep.
  for (TControl* c : all) {
    if (c->Align() != alNone) continue;
    TAnchors a = c->Anchors();
    if (a == TAnchors{akLeft, akTop}) continue;
    if (c->FOriginalParentSize.X == 0 && c->FOriginalParentSize.Y == 0) continue;
    int l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
    const TRect& ar = c->FAnchorRules;
    if (a.Contains(akRight)) {
      if (a.Contains(akLeft)) w = cr.Width() - ar.Left - ar.Right;
      else l = cr.Width() - w - ar.Right;
    } else if (!a.Contains(akLeft) && c->FOriginalParentSize.X > 0) {
      // With neither side anchored, the centre is scaled to the new width. Example: ar.Left 40, w
      // 20, original width 200, now 400 gives l = (40+10)*400/200-10 = 90.
      l = (ar.Left + w / 2) * cr.Width() / c->FOriginalParentSize.X - w / 2;
    }
    if (a.Contains(akBottom)) {
      if (a.Contains(akTop)) h = cr.Height() - ar.Top - ar.Bottom;
      else t = cr.Height() - h - ar.Bottom;
    } else if (!a.Contains(akTop) && c->FOriginalParentSize.Y > 0) {
      t = (ar.Top + h / 2) * cr.Height() / c->FOriginalParentSize.Y - h / 2;
    }
    c->FControlState.Include(csAligning);
    c->SetBounds(l, t, w, h);
    c->FControlState.Exclude(csAligning);
  }
}

namespace {
// Holds a control's alignment for the lifetime of the scope.
struct TAlignHold {
  // Holds alignment for the lifetime of the scope; the destructor's EnableAlign runs a pending
  // realign.
  TWinControl* Control;
  explicit TAlignHold(TWinControl* C) : Control(C) { Control->DisableAlign(); }
  ~TAlignHold() { Control->EnableAlign(); }
  TAlignHold(const TAlignHold&) = delete;
  TAlignHold& operator=(const TAlignHold&) = delete;
};
}  // namespace

void TWinControl::ScaleBy(int M, int D) {
  TAlignHold hold(this);
  ChangeScale(M, D);
}

// Ignores a unit ratio and invalid ones (D zero or negative, M zero or negative). The children are
// collected first and scaled before this control. Alignment is held, so the realign happens at
// most once, on release.
void TWinControl::ChangeScale(int M, int D) {
  if (M == D || D == 0 || M <= 0 || D < 0) return;
  TAlignHold hold(this);
  std::vector<TControl*> children;
  for (int i = 0; i < ControlCount(); ++i) children.push_back(Controls(i));
  for (TControl* c : children) c->ChangeScale(M, D);
  TControl::ChangeScale(M, D);
}

// Moves every child by DX, DY while keeping its size; positive values move right and down.
// csAligning marks the moves as layout rather than user changes.
void TWinControl::ScrollBy(int DX, int DY) {
  for (TControl* c : FControls) {
    c->FControlState.Include(csAligning);
    c->SetBounds(c->Left() + DX, c->Top() + DY, c->Width(), c->Height());
    c->FControlState.Exclude(csAligning);
  }
  for (TControl* c : FWinControls) {
    c->FControlState.Include(csAligning);
    c->SetBounds(c->Left() + DX, c->Top() + DY, c->Width(), c->Height());
    c->FControlState.Exclude(csAligning);
  }
  Invalidate();
}

// ----- painting -----------------------------------------------------------------------------------
void TWinControl::Invalidate() {
  // The background is erased unless the control is csOpaque.
  if (FHandle) InvalidateRect(FHandle, nullptr, FControlStyle.Contains(csOpaque) ? FALSE : TRUE);
}

void TWinControl::Update() {
  if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

// Default painting goes through DefaultHandler with the DC in WParam; TCustomControl replaces this
// with Paint.
void TWinControl::PaintWindow(HDC DC) {
  TMessage M{WM_PAINT, WPARAM(DC), 0, 0};
  DefaultHandler(M);
}

void TWinControl::PaintControls(HDC DC, TControl* First) {
  // Paints windowless children in list order, so later ones end on top, starting at First. When
  // First is not found, painting starts at the beginning.
  std::size_t start = 0;
  if (First) {
    auto it = std::find(FControls.begin(), FControls.end(), First);
    if (it != FControls.end()) start = std::size_t(it - FControls.begin());
  }
  for (std::size_t i = start; i < FControls.size(); ++i) {
    TControl* c = FControls[i];
    if (!c->Visible()) continue;
    RECT r = c->BoundsRect();
    // A child outside the DC's clip region is not painted at all.
    if (!RectVisible(DC, &r)) continue;
    int saved = SaveDC(DC);
    // The child paints in its own coordinates: the origin moves to its top-left corner and drawing
    // is clipped to its size.
    OffsetViewportOrgEx(DC, c->Left(), c->Top(), nullptr);
    IntersectClipRect(DC, 0, 0, c->Width(), c->Height());
    c->Perform(WM_PAINT, WPARAM(DC), 0);
    RestoreDC(DC, saved);
  }
}

// Uses the DC in WParam (as PaintTo passes one) or begins its own paint cycle. With no opaque
// children, clip stays 0 and the window paints itself.
void TWinControl::PaintHandler(TMessage& M) {
  PAINTSTRUCT ps;
  HDC dc = reinterpret_cast<HDC>(M.WParam);
  bool own = !dc;
  if (own) dc = BeginPaint(FHandle, &ps);
  int saved = SaveDC(dc);
  // Opaque windowless children cover their area: the window does not paint under them.
  int clip = 0;
  for (TControl* c : FControls)
    if (c->Visible() && c->ControlStyle().Contains(csOpaque)) {
      RECT r = c->BoundsRect();
      clip = ExcludeClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
      // NULLREGION means the opaque children cover everything, so there is nothing left for the
      // window to paint.
      if (clip == NULLREGION) break;
    }
  if (clip != NULLREGION) PaintWindow(dc);
  // The clip is restored before the children paint, so they can draw in the excluded areas.
  RestoreDC(dc, saved);
  PaintControls(dc, nullptr);
  if (own) EndPaint(FHandle, &ps);
}

// Renders this control and its visible windowed descendants into any DC at X, Y. Each recursive
// call offsets the origin relative to the current one, so offsets accumulate down the tree.
void TWinControl::PaintTo(HDC DC, int X, int Y) {
  int saved = SaveDC(DC);
  OffsetViewportOrgEx(DC, X, Y, nullptr);
  IntersectClipRect(DC, 0, 0, FWidth, FHeight);
  TMessage e{WM_ERASEBKGND, WPARAM(DC), 0, 0};
  WMEraseBkgnd(e);
  TMessage p{WM_PAINT, WPARAM(DC), 0, 0};
  PaintHandler(p);
  for (TControl* c : FWinControls)
    if (c->Visible()) static_cast<TWinControl*>(c)->PaintTo(DC, c->Left(), c->Top());
  RestoreDC(DC, saved);
}

// Fills the client area with the brush colour through a temporary solid brush. Result 1 tells the
// system the background is erased.
void TWinControl::WMEraseBkgnd(TMessage& M) {
  HDC dc = reinterpret_cast<HDC>(M.WParam);
  RECT r = ClientRect();
  HBRUSH b = CreateSolidBrush(COLORREF(ColorToRGB(FBrush->Color())));
  ::FillRect(dc, &r, b);
  DeleteObject(b);
  M.Result = 1;
}

// ----- messages -----------------------------------------------------------------------------------
void TWinControl::RouteMouse(TMessage& M) {
  // Windowless children get the mouse messages over them (or all of them while they capture).
  POINT pt{GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)};
  // The target is the capturing control if it is a windowless child of this one. Any other capture
  // leaves no target, so this control handles the message itself. Without capture, the enabled
  // windowless child under the point is the target.
  TControl* target = nullptr;
  TControl* cap = GetCaptureControl();
  if (cap && cap->Parent() == this && !dynamic_cast<TWinControl*>(cap)) target = cap;
  else if (!cap) target = ControlAtPos(pt, false);
  if (M.Msg == WM_MOUSEMOVE) {
    TPoint s = TControl::ClientToScreen(pt);
    // Mouse moves update the control under the mouse and ask for a WM_MOUSELEAVE when the pointer
    // leaves this window.
    kxvcl::UpdateMouseControlAt(s);
    TRACKMOUSEEVENT t;
    t.dwFlags = TME_LEAVE;
    t.hwndTrack = FHandle;
    TrackMouseEvent(&t);
    if (Application) Application->HintMouseMessage(target ? target : this, M);
  }
  if (target) {
    // Forwarded with the point in the target's coordinates. Example: a target at (10,20) with the
    // mouse at (15,25) receives (5,5).
    M.Result = target->Perform(M.Msg, M.WParam, MAKELPARAM(pt.X - target->Left(), pt.Y - target->Top()));
    return;
  }
  TControl::WndProc(M);
}

void TWinControl::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_SETFOCUS: {
      TCustomForm* f = GetParentForm();
      // The form may refuse the focus change; the message is then dropped.
      if (f && f != this && !f->SetFocusedControl(this)) return;
      break;
    }
    case WM_MOUSELEAVE:
      UpdateMouseControl();
      return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // Dialog keys and menu shortcuts first, unless the control wants the key.
      WORD key = WORD(M.WParam);
      TCustomForm* f = GetParentForm();
      TShiftState shift = KeyDataToShiftState(M.LParam);
      // A menu shortcut consumes the key before the control sees it.
      if (f && f->IsShortCut(key, shift)) {
        M.Result = 0;
        return;
      }
      // Tab, arrows, Enter, Escape and Cancel become dialog keys for the form only if the control
      // claims them neither through CM_WANTSPECIALKEY nor through its WM_GETDLGCODE flags.
      LRESULT mask = 0;
      switch (key) {
        case VK_TAB: mask = DLGC_WANTTAB; break;
        case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: mask = DLGC_WANTARROWS; break;
        case VK_RETURN: case VK_ESCAPE: case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
        default: break;
      }
      if (mask && f && Perform(CM_WANTSPECIALKEY, key, M.LParam) == 0 && (Perform(WM_GETDLGCODE, 0, 0) & mask) == 0) {
        if (f->Perform(CM_DIALOGKEY, key, M.LParam) != 0) {
          M.Result = 0;
          return;
        }
      }
      // DoKeyDown returns true when a handler zeroed the key, and the message then stops here.
      if (DoKeyDown(M)) return;
      break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (DoKeyUp(M)) return;
      break;
    case WM_CHAR: {
      TCustomForm* f = GetParentForm();
      // Characters are offered to the form as dialog characters unless the control asks for all
      // characters.
      if (f && (Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) == 0 &&
          f->Perform(CM_DIALOGCHAR, M.WParam, M.LParam) != 0)
        return;
      if (DoKeyPress(M)) return;
      break;
    }
    case WM_SYSCHAR: {
      TCustomForm* f = GetParentForm();
      // System characters are always offered to the form first.
      if (f && f->Perform(CM_DIALOGCHAR, M.WParam, M.LParam) != 0) return;
      break;
    }
    default:
      // Client mouse messages, excluding the wheel messages, are routed to windowless children
      // instead of going to the default handling.
      if (M.Msg >= WM_MOUSEFIRST && M.Msg <= WM_MOUSELAST && M.Msg != WM_MOUSEWHEEL && M.Msg != WM_MOUSEHWHEEL &&
          M.Msg != WM_PARENTNOTIFY) {
        // Without csDoubleClicks a double click arrives as a plain button-down. The same offset
        // works for left, right and middle, because each button's messages are spaced alike.
        if (!FControlStyle.Contains(csDoubleClicks) &&
            (M.Msg == WM_LBUTTONDBLCLK || M.Msg == WM_RBUTTONDBLCLK || M.Msg == WM_MBUTTONDBLCLK))
          M.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
        RouteMouse(M);
        return;
      }
      break;
  }
  TControl::WndProc(M);
}

// Maps window and control messages to their handlers; anything unhandled goes to
// TControl::Dispatch.
void TWinControl::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_PAINT: return PaintHandler(M);
    case WM_ERASEBKGND: return WMEraseBkgnd(M);
    case WM_SIZE: return WMSize(M);
    case WM_MOVE: return WMMove(M);
    case WM_COMMAND: return WMCommand(M);
    case WM_NOTIFY:
      // Notifications of child windows go back to the child as CN_NOTIFY (CN_BASE + WM_NOTIFY).
      if (M.LParam) {
        // NMHDR starts with the sender's window handle, so reading an HWND at LParam finds the
        // child that sent it.
        if (TWinControl* c = FindControl(*reinterpret_cast<const HWND*>(M.LParam))) {
          M.Result = c->Perform(CN_BASE + WM_NOTIFY, M.WParam, M.LParam);
          return;
        }
      }
      break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORMSGBOX:
      // a child control's colours are its own business: asked of it as CN_BASE + message
      if (TWinControl* c = M.LParam ? FindControl(reinterpret_cast<HWND>(M.LParam)) : nullptr; c && c != this) {
        // The child's answer (its brush) is used only if nonzero; otherwise the default handling
        // applies.
        M.Result = c->Perform(CN_BASE + M.Msg, M.WParam, M.LParam);
        if (M.Result) return;
      }
      break;
    case WM_SETCURSOR: return WMSetCursor(M);
    // The last message a window gets. After default handling, the map entry and handle are
    // cleared, so a window the system destroys, for example with its parent, leaves no stale
    // entry.
    case WM_NCDESTROY: {
      HWND h = FHandle;
      DefaultHandler(M);
      if (h) ControlMap().erase(h);
      FHandle = nullptr;
      FShowing = false;
      return;
    }
    case WM_SETTEXT:
      // FText mirrors text set through the window, and the message still reaches the default
      // handling so the window stores it too.
      FText = M.LParam ? reinterpret_cast<const char*>(M.LParam) : "";
      break;
    case WM_CONTEXTMENU: {
      // A windowless child under the point gets the first chance.
      int sx = GET_X_LPARAM(M.LParam), sy = GET_Y_LPARAM(M.LParam);
      // (-1,-1) marks a keyboard-invoked menu, which has no point to test. Only requests for this
      // window itself go to a windowless child with a popup menu or handler. If the child leaves
      // Result 0, default handling follows.
      if (!(sx == -1 && sy == -1) && M.WParam == WPARAM(FHandle)) {
        TControl* c = ControlAtPos(ScreenToClient(Point(sx, sy)), false);
        if (c && (c->PopupMenu() || c->OnContextPopup)) {
          TMessage cm{WM_CONTEXTMENU, M.WParam, M.LParam, 0};
          c->WMContextMenu(cm);
          if (cm.Result) {
            M.Result = cm.Result;
            return;
          }
        }
      }
      break;
    }
    case WM_DRAWITEM: {
      // Owner-drawn child controls draw themselves (CN_DRAWITEM); menu items stay with the menus.
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(M.LParam);
      if (dis && dis->CtlType != ODT_MENU)
        if (TWinControl* c = FindControl(dis->hwndItem)) {
          M.Result = c->Perform(CN_DRAWITEM, M.WParam, M.LParam);
          return;
        }
      break;
    }
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(M.LParam);
      // MEASUREITEMSTRUCT carries no window handle, so the child is found by its control ID
      // through GetDlgItem.
      if (mis && mis->CtlType != ODT_MENU && FHandle && mis->CtlID)
        if (TWinControl* c = FindControl(GetDlgItem(FHandle, int(mis->CtlID)))) {
          M.Result = c->Perform(CN_MEASUREITEM, M.WParam, M.LParam);
          return;
        }
      break;
    }
    case CM_ENTER: return CMEnter(M);
    case CM_EXIT: return CMExit(M);
    case CM_DIALOGKEY: return CMDialogKey(M);
    case CM_DIALOGCHAR: return CMDialogChar(M);
    case CM_FOCUSCHANGED: return CMFocusChanged(M);
    case CM_SHOWINGCHANGED: return CMShowingChanged(M);
    case CM_CONTROLLISTCHANGE: return CMControlListChange(M);
    case CM_WANTSPECIALKEY: return CMWantSpecialKey(M);
    default: break;
  }
  TControl::Dispatch(M);
}

// System messages go to the class procedure once a window exists; control messages, or any message
// before the window exists, go to TControl.
void TWinControl::DefaultHandler(TMessage& M) {
  if (FHandle && M.Msg < CM_BASE) {
    // A context menu request sent without a window gets this control's handle.
    if (M.Msg == WM_CONTEXTMENU && M.WParam == 0) M.WParam = WPARAM(FHandle);
    M.Result = CallWindowProc(FDefWndProc, FHandle, M.Msg, M.WParam, M.LParam);
    return;
  }
  TControl::DefaultHandler(M);
}

void TWinControl::WMSize(TMessage& M) {
  UpdateBounds();
  // The fields are updated first, then the system's default handling runs.
  DefaultHandler(M);
}

void TWinControl::WMMove(TMessage& M) {
  UpdateBounds();
  DefaultHandler(M);
}

// Commands from child windows are reflected to the sending control; menu and accelerator commands,
// which have no LParam, go to default handling.
void TWinControl::WMCommand(TMessage& M) {
  // Notifications of child windows go back to the child as CN_COMMAND.
  if (M.LParam) {
    if (TWinControl* c = FindControl(reinterpret_cast<HWND>(M.LParam))) {
      M.Result = c->Perform(CN_COMMAND, M.WParam, M.LParam);
      return;
    }
  }
  DefaultHandler(M);
}

// Handles only this window's client area.
void TWinControl::WMSetCursor(TMessage& M) {
  if (LOWORD(M.LParam) == HTCLIENT && reinterpret_cast<HWND>(M.WParam) == FHandle) {
    POINT p{};
    GetCursorPos(&p);
    TControl* c = ControlAtPos(TControl::ScreenToClient(p), false);
    // Priority order: a Screen cursor that is not default, then the windowless child's own cursor,
    // then this control's cursor. If all are default, the class arrow applies.
    TCursor cur = c && c->Cursor() != crDefault ? c->Cursor() : Cursor();
    if (Screen && Screen->Cursor() != crDefault) cur = Screen->Cursor();
    if (cur != crDefault && Screen) {
      ::SetCursor(Screen->Cursors(cur));
      M.Result = 1;
      return;
    }
  }
  DefaultHandler(M);
}

// ----- keyboard -----------------------------------------------------------------------------------
bool TWinControl::DoKeyDown(TMessage& M) {
  // A form with KeyPreview sees the key first and may consume it. KeyDown may then change or zero
  // the key; the change is written back to WParam so later processing sees it.
  TCustomForm* f = GetParentForm();
  if (f && f != this && f->KeyPreview() && f->DoKeyDown(M)) return true;
  WORD key = WORD(M.WParam);
  KeyDown(key, KeyDataToShiftState(M.LParam));
  M.WParam = key;
  return key == 0;
}

bool TWinControl::DoKeyUp(TMessage& M) {
  TCustomForm* f = GetParentForm();
  if (f && f != this && f->KeyPreview() && f->DoKeyUp(M)) return true;
  WORD key = WORD(M.WParam);
  KeyUp(key, KeyDataToShiftState(M.LParam));
  M.WParam = key;
  return key == 0;
}

bool TWinControl::DoKeyPress(TMessage& M) {
  TCustomForm* f = GetParentForm();
  if (f && f != this && f->KeyPreview() && f->DoKeyPress(M)) return true;
  // Same protocol as DoKeyDown: a zeroed character means consumed.
  char32_t ch = char32_t(M.WParam);
  KeyPress(ch);
  M.WParam = WPARAM(ch);
  return ch == 0;
}

void TWinControl::KeyDown(WORD& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}
void TWinControl::KeyUp(WORD& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}
void TWinControl::KeyPress(char32_t& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

// The native procedure handles the mouse message first, on a copy. If that frees the control,
// nothing else runs. Otherwise the control's own mouse handling follows, and the native result is
// returned.
void TWinControl::NativeMouseFirst(TMessage& M) {
  TComponentRef guard(this);
  TMessage native = M;
  DefaultHandler(native);
  if (!guard.Alive()) return;
  TWinControl::WMMouse(M);
  M.Result = native.Result;
}

// Dialog keys, dialog characters and focus changes pass to the children until one of them sets a
// nonzero Result.
void TWinControl::CMDialogKey(TMessage& M) { Broadcast(M); }
void TWinControl::CMDialogChar(TMessage& M) { Broadcast(M); }
void TWinControl::CMFocusChanged(TMessage& M) { Broadcast(M); }

// ----- focus --------------------------------------------------------------------------------------
void TWinControl::CMEnter(TMessage&) { DoEnter(); }
// Entering and leaving focus only fire the OnEnter and OnExit handlers.
void TWinControl::CMExit(TMessage&) { DoExit(); }
void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}
void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

// False without a parent form. Every control from this one up to, but not including, the form must
// be visible and enabled. For the form itself the loop does not run.
bool TWinControl::CanFocus() {
  TCustomForm* f = GetParentForm();
  if (!f) return false;
  TControl* c = this;
  while (c != f) {
    if (!(c->Visible() && c->Enabled())) return false;
    c = c->Parent();
  }
  return true;
}

// True only when a window exists and it has the keyboard focus.
bool TWinControl::Focused() { return FHandle && GetFocus() == FHandle; }

// With a form, focus goes through it so the form tracks its active control. A control with a
// parent but no form is not focused.
void TWinControl::SetFocus() {
  TCustomForm* f = GetParentForm();
  if (f) f->FocusControl(this);
  else if (FParentWindow) ::SetFocus(Handle());
  else if (!FParent) ::SetFocus(Handle());
}

void TWinControl::RemoveFocus(bool Removing) {
  TCustomForm* f = GetParentForm();
  // The form decides where focus goes; with no form nothing happens.
  if (f) f->DefocusControl(this, Removing);
}

// Updates the window style bit on an existing window as well as the flag.
void TWinControl::SetTabStop(bool Value) {
  if (FTabStop == Value) return;
  FTabStop = Value;
  if (FHandle) {
    LONG_PTR s = GetWindowLongPtr(FHandle, GWL_STYLE);
    SetWindowLongPtr(FHandle, GWL_STYLE, Value ? (s | WS_TABSTOP) : (s & ~LONG_PTR(WS_TABSTOP)));
  }
  Perform(CM_TABSTOPCHANGED, 0, 0);
}

// Position in the parent's tab list; -1 without a parent.
int TWinControl::TabOrder() const {
  if (!FParent) return -1;
  auto& l = FParent->FTabList;
  auto it = std::find(l.begin(), l.end(), this);
  return it == l.end() ? -1 : int(it - l.begin());
}

// The target is clamped to the list after removal. Example: in a list of 3, asking for 10 leaves 2
// entries and inserts at 2, the end.
void TWinControl::SetTabOrder(int Value) {
  if (!FParent) return;
  auto& l = FParent->FTabList;
  auto it = std::find(l.begin(), l.end(), this);
  if (it == l.end()) return;
  l.erase(it);
  if (Value < 0) Value = 0;
  if (Value > int(l.size())) Value = int(l.size());
  l.insert(l.begin() + Value, this);
}

// Depth first, each control before its own children.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) {
  for (TWinControl* c : FTabList) {
    List.push_back(c);
    c->GetTabOrderList(List);
  }
}

// Cycles through every descendant in tab order, starting after Cur, and Cur itself is tested last.
// When Cur is not in the list, start is set so the first step lands on the first control (forward)
// or the last (backward). Example: forward with 4 entries, start is 3 and the first test is index
// 0.
TWinControl* TWinControl::FindNextControl(TWinControl* Cur, bool GoForward, bool CheckTabStop, bool CheckParent) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  int n = int(list.size());
  auto it = std::find(list.begin(), list.end(), Cur);
  int start = it == list.end() ? (GoForward ? n - 1 : 0) : int(it - list.begin());
  int i = start;
  do {
    if (GoForward) i = (i + 1) % n;
    else i = (i == 0 ? n : i) - 1;
    TWinControl* c = list[std::size_t(i)];
    if (c->CanFocus() && (!CheckTabStop || c->TabStop()) && (!CheckParent || c->Parent() == this)) return c;
  } while (i != start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* Cur, bool GoForward, bool CheckTabStop) {
  // Without tab-stop checking, only direct children are candidates.
  TWinControl* c = FindNextControl(Cur, GoForward, CheckTabStop, !CheckTabStop);
  if (c) c->SetFocus();
}

// The first focusable control with a tab stop, searching all descendants forward.
TWinControl* TWinControl::FindFocusableChild() { return FindNextControl(nullptr, true, true, false); }

// ---------------------------------------------------------------------------------------------
// TCustomControl
// ---------------------------------------------------------------------------------------------
TClass TCustomControl::StaticClass() {
  static const TClass c = TClassBuilder<TCustomControl>("TCustomControl", TWinControl::StaticClass()).Build();
  return c;
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner), FCanvas(new TCanvas) {}

// Destroys the window while the canvas still exists; the base destructor's DestroyHandle runs only
// after FCanvas is deleted.
TCustomControl::~TCustomControl() {
  DestroyHandle();
  delete FCanvas;
  FCanvas = nullptr;
}

void TCustomControl::Paint() {}

// The canvas draws on the given DC only for the duration of Paint.
void TCustomControl::PaintWindow(HDC DC) {
  TCanvasDCScope scope(*FCanvas, DC);
  Paint();
}

// ---------------------------------------------------------------------------------------------
// TScrollingWinControl
// ---------------------------------------------------------------------------------------------
TClass TScrollingWinControl::StaticClass() {
  static const TClass c =
      TClassBuilder<TScrollingWinControl>("TScrollingWinControl", TWinControl::StaticClass())
          .Bool("AutoScroll", &TScrollingWinControl::AutoScroll, &TScrollingWinControl::SetAutoScroll, false)
          .Build();
  return c;
}

TScrollingWinControl::TScrollingWinControl(TComponent* AOwner) : TWinControl(AOwner) {}

// Turning scrolling off moves the content back by the current offset and resets it to 0.
void TScrollingWinControl::SetAutoScroll(bool Value) {
  if (FAutoScroll == Value) return;
  FAutoScroll = Value;
  if (!Value && (FScrollPos.X || FScrollPos.Y)) {
    ScrollBy(FScrollPos.X, FScrollPos.Y);
    FScrollPos = {};
  }
  UpdateScrollBars();
}

// Extent of the visible, unaligned children in unscrolled coordinates. Example: a child at Left
// -40, scroll 40, width 100 gives 100. With no such children the result is (0,0).
TPoint TScrollingWinControl::ContentSize() {
  int w = 0, h = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!c->Visible() || c->Align() != alNone) continue;
    w = std::max(w, c->Left() + FScrollPos.X + c->Width());
    h = std::max(h, c->Top() + FScrollPos.Y + c->Height());
  }
  return Point(w, h);
}

namespace {
TScrollingWinControl* gUpdatingBars = nullptr;  // guards against re-entry through WM_SIZE
constexpr int kScrollLine = 8;                  // pixels per arrow click
}  // namespace

// Needs a window. A re-entry for the same control (SetScrollInfo can resize the client area, which
// leads back here through alignment) is ignored. The outer value is restored even on an exception.
void TScrollingWinControl::UpdateScrollBars() {
  if (!HandleAllocated() || gUpdatingBars == this) return;
  TScrollingWinControl* outer = gUpdatingBars;
  gUpdatingBars = this;
  struct TRestore {
    TScrollingWinControl* Outer;
    ~TRestore() { gUpdatingBars = Outer; }
  } restore{outer};
  // Two passes: a bar shown in the first narrows the client area, which may call for the other.
  for (int pass = 0; pass < 2; ++pass) {
    TPoint content = ContentSize();
    TRect cr = ClientRect();
    int maxX = FAutoScroll ? std::max(0, content.X - cr.Width()) : 0;
    int maxY = FAutoScroll ? std::max(0, content.Y - cr.Height()) : 0;
    // The position is clamped to the new maximum, and the content moves back by the difference.
    // Example: position 100 with maximum 60 scrolls by 40 and sets 60.
    int nx = std::min(FScrollPos.X, maxX), ny = std::min(FScrollPos.Y, maxY);
    if (nx != FScrollPos.X || ny != FScrollPos.Y) {
      ScrollBy(FScrollPos.X - nx, FScrollPos.Y - ny);
      FScrollPos = Point(nx, ny);
    }
    auto setBar = [&](int bar, int extent, int page, int pos) {
      SCROLLINFO si;
      si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
      if (FAutoScroll && extent > page) {
        si.nMin = 0;
        // The range is inclusive and the page is the client extent. Example: content 500 and
        // client 200 give 0..499 with page 200, so the thumb reaches at most 300.
        si.nMax = extent - 1;
        si.nPage = UINT(std::max(0, page));
        si.nPos = pos;
      }
      SetScrollInfo(Handle(), bar, &si, TRUE);
    };
    setBar(SB_HORZ, content.X, cr.Width(), FScrollPos.X);
    setBar(SB_VERT, content.Y, cr.Height(), FScrollPos.Y);
  }
}

// The position is clamped to 0..content minus client, and the bar is set whenever a window exists.
void TScrollingWinControl::ScrollTo(bool Horizontal, int Pos) {
  if (!FAutoScroll) return;
  TPoint content = ContentSize();
  TRect cr = ClientRect();
  int maxPos = Horizontal ? std::max(0, content.X - cr.Width()) : std::max(0, content.Y - cr.Height());
  Pos = std::clamp(Pos, 0, maxPos);
  int& cur = Horizontal ? FScrollPos.X : FScrollPos.Y;
  if (Pos != cur) {
    // Children move opposite to the position. Example: going from 0 to 50 scrolls by -50, so the
    // children move up 50.
    int delta = cur - Pos;
    cur = Pos;
    if (Horizontal) ScrollBy(delta, 0);
    else ScrollBy(0, delta);
  }
  if (HandleAllocated()) SetScrollPos(Handle(), Horizontal ? SB_HORZ : SB_VERT, Pos, TRUE);
}

// Scrolls just enough to show the child: a negative edge scrolls back to it, and an overflow
// scrolls forward by the overflow, but never past the child's own left or top edge.
void TScrollingWinControl::ScrollInView(TControl* AControl) {
  if (!AControl || !FAutoScroll || !ContainsControl(AControl)) return;
  TRect cr = ClientRect();
  int dx = 0, dy = 0;
  if (AControl->Left() < 0) dx = -AControl->Left();
  else if (AControl->Left() + AControl->Width() > cr.Width())
    dx = -std::min(AControl->Left(), AControl->Left() + AControl->Width() - cr.Width());
  if (AControl->Top() < 0) dy = -AControl->Top();
  else if (AControl->Top() + AControl->Height() > cr.Height())
    dy = -std::min(AControl->Top(), AControl->Top() + AControl->Height() - cr.Height());
  if (dx) ScrollTo(true, FScrollPos.X - dx);
  if (dy) ScrollTo(false, FScrollPos.Y - dy);
}

// Scroll bars follow each layout pass, because alignment can move or resize children.
void TScrollingWinControl::AlignControls(TControl* AControl, TRect& Rect) {
  TWinControl::AlignControls(AControl, Rect);
  UpdateScrollBars();
}

void TScrollingWinControl::Dispatch(TMessage& M) {
  if (M.Msg == WM_MOUSEWHEEL && FAutoScroll) {
    // Integer division: each 120-unit notch scrolls 24 pixels (3 lines of 8), and partial deltas
    // below 120 scroll nothing. A positive delta scrolls toward the top.
    int delta = GET_WHEEL_DELTA_WPARAM(M.WParam) / WHEEL_DELTA * 3 * kScrollLine;
    ScrollTo(false, FScrollPos.Y - delta);
    M.Result = 1;
    return;
  }
  // Consumed even when scrolling is off.
  if (M.Msg == kxvcl::CM_KXCHILDBOUNDS) {
    if (FAutoScroll) UpdateScrollBars();
    return;
  }
  if ((M.Msg == WM_HSCROLL || M.Msg == WM_VSCROLL) && M.LParam == 0 && HandleAllocated() && FAutoScroll) {
    // The window's own scroll bars (a bar control would name itself in LParam).
    const bool horz = M.Msg == WM_HSCROLL;
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(Handle(), horz ? SB_HORZ : SB_VERT, &si);
    int cur = horz ? FScrollPos.X : FScrollPos.Y;
    int page = int(si.nPage);
    int pos = cur;
    switch (LOWORD(M.WParam)) {
      case SB_LINEUP: pos -= kScrollLine; break;
      case SB_LINEDOWN: pos += kScrollLine; break;
      // A page moves at least 1 pixel.
      case SB_PAGEUP: pos -= std::max(1, page); break;
      case SB_PAGEDOWN: pos += std::max(1, page); break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: pos = si.nTrackPos; break;
      case SB_TOP: pos = 0; break;
      // ScrollTo clamps nMax to the real maximum.
      case SB_BOTTOM: pos = si.nMax; break;
      default: M.Result = 0; return;  // SB_ENDSCROLL
    }
    ScrollTo(horz, pos);
    M.Result = 0;
    return;
  }
  TWinControl::Dispatch(M);
}

// ---------------------------------------------------------------------------------------------
// THintWindow
// ---------------------------------------------------------------------------------------------
TClass THintWindow::StaticClass() {
  static const TClass c = TClassBuilder<THintWindow>("THintWindow", TCustomControl::StaticClass()).Build();
  return c;
}

// Hint colours are applied, and the window starts hidden.
THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  SetColor(clInfoBk);
  Font()->SetColor(clInfoText);
  SetVisible(false);
}

// A parentless popup that stays on top, does not take activation and is a tool window.
void THintWindow::CreateParams(TCreateParams& P) {
  TCustomControl::CreateParams(P);
  P.Style = WS_POPUP | WS_BORDER;
  P.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  P.WndParent = nullptr;
  P.WindowClass.style |= CS_SAVEBITS;
}

// Measures the word-wrapped text within MaxWidth using the hint font; tfCalcRect grows r to fit
// the text.
TRect THintWindow::CalcHintRect(int MaxWidth, const std::string& AHint) {
  TRect r = Rect(0, 0, MaxWidth, 0);
  std::string t = AHint;
  Canvas()->Font()->Assign(Font());
  Canvas()->TextRect(r, t, TTextFormat{tfCalcRect, tfLeft, tfWordBreak, tfNoPrefix});
  // Adds padding around the measured text, which Paint's 2-pixel inset uses.
  r.Right += 8;
  r.Bottom += 4;
  return r;
}

// Sets text and bounds, then shows the window topmost without activating it. FVisible and FShowing
// are set directly, bypassing UpdateShowing.
void THintWindow::ActivateHint(TRect R, const std::string& AHint) {
  SetCaption(AHint);
  HandleNeeded();
  SetBounds(R.Left, R.Top, R.Width(), R.Height());
  SetWindowPos(Handle(), HWND_TOPMOST, R.Left, R.Top, R.Width(), R.Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
  FVisible = true;
  FShowing = true;
  Invalidate();
}

// Fills the background, then draws transparent text inset 2 pixels on each side.
void THintWindow::Paint() {
  TRect r = ClientRect();
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(r);
  Canvas()->Font()->Assign(Font());
  Canvas()->Brush()->SetStyle(bsClear);
  InflateRect(r, -2, -2);
  std::string t = Caption();
  Canvas()->TextRect(r, t, TTextFormat{tfLeft, tfWordBreak, tfNoPrefix});
}

// ---------------------------------------------------------------------------------------------
// Utility windows
// ---------------------------------------------------------------------------------------------
namespace {
// Maps utility windows to their methods. shared_ptr keeps a running method alive even if its entry
// is erased meanwhile.
std::unordered_map<HWND, std::shared_ptr<TWndMethod>>& UtilMethods() {
  static std::unordered_map<HWND, std::shared_ptr<TWndMethod>> m;
  return m;
}
// Unknown handles, including messages that arrive during CreateWindowEx before registration, get
// default handling. Exceptions are shown through Application.
LRESULT UtilWndProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  auto it = UtilMethods().find(h);
  if (it == UtilMethods().end()) return DefWindowProc(h, msg, w, l);
  std::shared_ptr<TWndMethod> m = it->second;  // stays alive while it runs
  // On WM_NCDESTROY the entry is erased first, yet the method still receives this last message.
  if (msg == WM_NCDESTROY) UtilMethods().erase(h);
  TMessage M{msg, w, l, 0};
  try {
    if (*m) (*m)(M);
  } catch (std::exception& e) {
    if (Application) Application->ShowException(e);
  }
  return M.Result;
}
}  // namespace

// Creates a hidden, zero-sized popup window whose messages go to Method. The class is registered
// once, and Owner is stored in the window's user data. It returns null if creation fails.
HWND AllocateHWnd(TWndMethod Method, const void* Owner) {
  static const char* cls = "TPUtilWindow";
  WNDCLASS wc;
  if (!GetClassInfo(nullptr, cls, &wc)) {
    WNDCLASS n;
    n.lpfnWndProc = WNDPROC(&UtilWndProc);
    n.lpszClassName = cls;
    RegisterClass(&n);
  }
  HWND h = CreateWindowEx(WS_EX_TOOLWINDOW, cls, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (h) {
    // Stored only after the window exists.
    UtilMethods()[h] = std::make_shared<TWndMethod>(std::move(Method));
    SetWindowLongPtr(h, GWLP_USERDATA, LONG_PTR(Owner));
  }
  return h;
}

// True only for a live window made by AllocateHWnd, still registered, whose stored owner equals
// Owner.
bool IsUtilWindowOf(HWND Wnd, const void* Owner) {
  return Wnd && IsWindow(Wnd) && UtilMethods().count(Wnd) && GetWindowLongPtr(Wnd, GWLP_USERDATA) == LONG_PTR(Owner);
}

// The entry goes first, so messages sent during destruction, WM_NCDESTROY included, get default
// handling rather than the method.
void DeallocateHWnd(HWND Wnd) {
  UtilMethods().erase(Wnd);
  DestroyWindow(Wnd);
}
