// TControl: bounds, alignment requests, fonts and colours with their parent notifications, text,
// mouse messages and events, the window procedure chain and message dispatch.
#include "vcl/Controls.h"

#include <algorithm>
#include <unordered_map>

#include "ControlsInternal.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/TypInfo.h"

const TEnumInfo TAlignInfo{"TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"}};
const TEnumInfo TAnchorKindInfo{"TAnchorKind", {"akLeft", "akTop", "akRight", "akBottom"}};
const TEnumInfo TScrollBarKindInfo{"TScrollBarKind", {"sbHorizontal", "sbVertical"}};

// ---------------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------------
TShiftState KeysToShiftState(WORD Keys) {
  // Builds the shift state from the MK_* flags that mouse messages carry in WParam. Those flags
  // have no Alt bit, so Alt is read from the live keyboard state, where a negative GetKeyState
  // result means the key is down.
  TShiftState s;
  if (Keys & MK_SHIFT) s.Include(ssShift);
  if (Keys & MK_CONTROL) s.Include(ssCtrl);
  if (Keys & MK_LBUTTON) s.Include(ssLeft);
  if (Keys & MK_RBUTTON) s.Include(ssRight);
  if (Keys & MK_MBUTTON) s.Include(ssMiddle);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

// Shift and Ctrl come from the current key state. Alt is set if bit 29 of the keyboard message
// data is set (the context code, which keyboard messages set while Alt is held) or if Alt is down
// right now. Passing 0 leaves only the live key state.
TShiftState KeyDataToShiftState(LPARAM KeyData) {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if ((KeyData & (LPARAM(1) << 29)) || GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

// Uses the key-data path with no data, so only live key states count. The three mouse buttons are
// then added from their virtual-key states, for code that has no message WParam to read.
TShiftState KeyboardStateToShiftState() {
  TShiftState s = KeyDataToShiftState(0);
  if (GetKeyState(VK_LBUTTON) < 0) s.Include(ssLeft);
  if (GetKeyState(VK_RBUTTON) < 0) s.Include(ssRight);
  if (GetKeyState(VK_MBUTTON) < 0) s.Include(ssMiddle);
  return s;
}

// Looks only at the first single '&' in the caption, skips each doubled "&&", and folds both sides
// to upper case before comparing. For "Sa&ve" and VK 'V' this yields true. A caption whose only
// '&' is the last character never matches, because the loop stops one character before the end.
bool IsAccel(WORD VK, const std::string& Caption) {
  for (std::size_t i = 0; i + 1 < Caption.size(); ++i) {
    if (Caption[i] != '&') continue;
    if (Caption[i + 1] == '&') {
      ++i;
      continue;
    }
    char c = Caption[i + 1];
    if (c >= 'a' && c <= 'z') c = char(c - 32);
    WORD k = VK;
    if (k >= 'a' && k <= 'z') k = WORD(k - 32);
    return WORD(static_cast<unsigned char>(c)) == k;
  }
  return false;
}

// Removes hotkey markers: "&&" becomes a literal '&', and "&x" becomes "x". For example "Save &&
// E&xit" gives "Save & Exit". A lone '&' at the very end is dropped.
std::string StripHotkey(const std::string& Caption) {
  std::string r;
  for (std::size_t i = 0; i < Caption.size(); ++i) {
    if (Caption[i] == '&') {
      if (i + 1 < Caption.size() && Caption[i + 1] == '&') r += '&';
      if (i + 1 < Caption.size()) ++i, r += Caption[i] == '&' ? "" : std::string(1, Caption[i]);
      continue;
    }
    r += Caption[i];
  }
  return r;
}

namespace kxvcl {
// Function-local statics hold the control that owns the mouse capture and the control under the
// mouse. Every reader and writer in this file goes through these two references.
TControl*& CaptureControlRef() {
  static TControl* c = nullptr;
  return c;
}
TControl*& MouseControlRef() {
  static TControl* c = nullptr;
  return c;
}
// The new control is stored before the old one hears CM_MOUSELEAVE. That leave handler may itself
// change the mouse control, so CM_MOUSEENTER is sent only if C is still current afterwards.
// Setting the same control again sends nothing.
void SetMouseControl(TControl* C) {
  TControl*& cur = MouseControlRef();
  if (cur == C) return;
  TControl* old = cur;
  cur = C;
  if (old) old->Perform(CM_MOUSELEAVE, 0, 0);
  if (C && MouseControlRef() == C) C->Perform(CM_MOUSEENTER, 0, 0);
}
namespace {
// Maps each constructed control to a serial number. Serials start at 1, so LiveSerial's 0 result
// unambiguously means the pointer is not currently registered.
std::unordered_map<const TControl*, std::uint64_t>& Live() {
  static std::unordered_map<const TControl*, std::uint64_t> m;
  return m;
}
std::uint64_t NextSerial = 1;
}  // namespace
// A pointer that is freed and later reused by a new control gets a fresh serial. Comparing serials
// therefore tells the two objects apart.
void RegisterLive(TControl* C) { Live()[C] = NextSerial++; }
void UnregisterLive(TControl* C) { Live().erase(C); }
std::uint64_t LiveSerial(const TControl* C) {
  auto it = Live().find(C);
  return it == Live().end() ? 0 : it->second;
}
// Clears the capture and mouse-control slots if they point at a control being destroyed, so later
// lookups never return it.
void ForgetControl(TControl* C) {
  if (CaptureControlRef() == C) CaptureControlRef() = nullptr;
  if (MouseControlRef() == C) MouseControlRef() = nullptr;
}
}  // namespace kxvcl

// Trusts the stored capture control only while the operating system capture is still on the window
// it expects. Otherwise it clears the stale entry and returns null.
TControl* GetCaptureControl() {
  TControl* c = kxvcl::CaptureControlRef();
  if (!c) return nullptr;
  // The window layer may have taken the capture away meanwhile.
  HWND h = GetCapture();
  // A windowed control expects its own handle. A windowless control expects its parent's handle,
  // because the capture was set on that window. A windowless control with no parent expects null,
  // which never matches a live capture.
  TWinControl* w = dynamic_cast<TWinControl*>(c);
  HWND want = w ? w->WindowHandle() : (c->Parent() ? c->Parent()->WindowHandle() : nullptr);
  if (!h || h != want) {
    kxvcl::CaptureControlRef() = nullptr;
    return nullptr;
  }
  return c;
}

// The stored pointer is cleared first, so it stays null whenever no window handle can be found.
// Passing null releases the operating system capture. A windowless control captures through its
// parent's window.
void SetCaptureControl(TControl* Control) {
  kxvcl::CaptureControlRef() = nullptr;
  if (!Control) {
    ReleaseCapture();
    return;
  }
  TWinControl* w = dynamic_cast<TWinControl*>(Control);
  HWND h = nullptr;
  if (w) h = w->Handle();
  else if (Control->Parent()) h = Control->Parent()->Handle();
  if (!h) return;
  SetCapture(h);
  kxvcl::CaptureControlRef() = Control;
}

TControl* MouseControl() { return kxvcl::MouseControlRef(); }

// Starts from the topmost window under the point and walks up the window hierarchy until it
// reaches one registered as a TWinControl. It returns null if no ancestor is registered.
TControl* FindVCLWindow(TPoint Pos) {
  HWND h = WindowFromPoint(Pos);
  while (h) {
    if (TWinControl* w = TWinControl::FindControl(h)) return w;
    h = GetAncestor(h, GA_PARENT);
  }
  return nullptr;
}

// Returns the child control at the point if there is one, otherwise the windowed control itself.
// AllowDisabled is passed through to ControlAtPos.
TControl* FindDragTarget(TPoint Pos, bool AllowDisabled) {
  TWinControl* w = dynamic_cast<TWinControl*>(FindVCLWindow(Pos));
  if (!w) return nullptr;
  TControl* c = w->ControlAtPos(w->ScreenToClient(Pos), AllowDisabled);
  return c ? c : w;
}

// The capture holder takes precedence over whatever lies under the cursor, so a dragged control
// keeps receiving enter and leave tracking while the mouse is outside it. Disabled controls also
// count as being under the mouse.
void kxvcl::UpdateMouseControlAt(TPoint Screen) {
  TControl* c = GetCaptureControl();
  if (!c) c = FindDragTarget(Screen, true);
  SetMouseControl(c);
}

// Reads the cursor position in screen coordinates and reuses the point-based update.
void UpdateMouseControl() {
  POINT p{};
  GetCursorPos(&p);
  kxvcl::UpdateMouseControlAt(p);
}

// ---------------------------------------------------------------------------------------------
// TMargins / TSizeConstraints
// ---------------------------------------------------------------------------------------------
TClass TMargins::StaticClass() {
  // Registers the four margin properties as persistent, each with a default of 3.
  static const TClass c = TClassBuilder<TMargins>("TMargins", TPersistent::StaticClass())
                              .Persistent()
                              .Int("Left", &TMargins::Left, &TMargins::SetLeft, 3)
                              .Int("Top", &TMargins::Top, &TMargins::SetTop, 3)
                              .Int("Right", &TMargins::Right, &TMargins::SetRight, 3)
                              .Int("Bottom", &TMargins::Bottom, &TMargins::SetBottom, 3)
                              .Build();
  return c;
}

// Setting the same four values does nothing. Any difference assigns all four and fires OnChange
// once.
void TMargins::SetMargins(int L, int T, int R, int B) {
  if (L == FLeft && T == FTop && R == FRight && B == FBottom) return;
  FLeft = L, FTop = T, FRight = R, FBottom = B;
  if (OnChange) OnChange(this);
}

// Goes through SetMargins, so copying equal margins fires no change notification. Other source
// types go to the base class.
void TMargins::Assign(TPersistent* Source) {
  if (auto* m = dynamic_cast<TMargins*>(Source)) return SetMargins(m->FLeft, m->FTop, m->FRight, m->FBottom);
  TPersistent::Assign(Source);
}

// All four limits default to 0, which the setters and TControl::SetBounds read as "no limit".
TClass TSizeConstraints::StaticClass() {
  static const TClass c = TClassBuilder<TSizeConstraints>("TSizeConstraints", TPersistent::StaticClass())
                              .Persistent()
                              .Int("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight, 0)
                              .Int("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth, 0)
                              .Int("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight, 0)
                              .Int("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth, 0)
                              .Build();
  return c;
}
// Owners react through OnChange. TControl uses it to re-apply its bounds.
void TSizeConstraints::Changed() {
  if (OnChange) OnChange(this);
}
// Negative values clamp to 0. A nonzero maximum is raised to keep min <= max: with MaxWidth 100,
// SetMinWidth(150) also sets MaxWidth to 150.
void TSizeConstraints::SetMinWidth(int v) {
  if (v == FMinWidth) return;
  FMinWidth = std::max(0, v);
  if (FMaxWidth && FMinWidth > FMaxWidth) FMaxWidth = FMinWidth;
  Changed();
}
// Same rule as the width setter: a nonzero maximum that falls below the new minimum is raised to
// match it.
void TSizeConstraints::SetMinHeight(int v) {
  if (v == FMinHeight) return;
  FMinHeight = std::max(0, v);
  if (FMaxHeight && FMinHeight > FMaxHeight) FMaxHeight = FMinHeight;
  Changed();
}
// Lowering a nonzero maximum below the minimum pulls the minimum down with it: with MinWidth 80,
// SetMaxWidth(50) leaves both at 50. Setting 0 removes the limit and leaves the minimum alone.
void TSizeConstraints::SetMaxWidth(int v) {
  if (v == FMaxWidth) return;
  FMaxWidth = std::max(0, v);
  if (FMaxWidth && FMinWidth > FMaxWidth) FMinWidth = FMaxWidth;
  Changed();
}
// Vertical counterpart: a nonzero maximum pulls a larger minimum down to itself.
void TSizeConstraints::SetMaxHeight(int v) {
  if (v == FMaxHeight) return;
  FMaxHeight = std::max(0, v);
  if (FMaxHeight && FMinHeight > FMaxHeight) FMinHeight = FMaxHeight;
  Changed();
}
// Copies all four limits at once without running the per-setter min/max adjustments, then notifies
// once. Other source types go to the base class.
void TSizeConstraints::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TSizeConstraints*>(Source)) {
    FMinWidth = s->FMinWidth, FMinHeight = s->FMinHeight, FMaxWidth = s->FMaxWidth, FMaxHeight = s->FMaxHeight;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------------------------
// TControl
// ---------------------------------------------------------------------------------------------
namespace {
// An empty enum table named TCursor. StaticClass only references it and never registers it as a
// property type.
const TEnumInfo TCursorNames{"TCursor", {}};
}

// One installed window-procedure hook. Entries are held by shared_ptr so that a chain walk already
// in progress keeps them alive after removal. Clearing Active makes that walk skip the hook.
struct TControl::THookEntry {
  int Id = 0;
  THookProc Proc;
  bool Active = true;
};

TClass TControl::StaticClass() {
  // Registers the streamed properties with their defaults. Color, Font and ShowHint are stored
  // only while the matching Parent* flag is off, because an inherited value is taken from the
  // parent when loading rather than from the stream.
  static const TClass c =
      TClassBuilder<TControl>("TControl", TComponent::StaticClass())
          .Int("Left", &TControl::Left, &TControl::SetLeft)
          .Int("Top", &TControl::Top, &TControl::SetTop)
          .Int("Width", &TControl::Width, &TControl::SetWidth)
          .Int("Height", &TControl::Height, &TControl::SetHeight)
          .Enum("Align", &TAlignInfo, &TControl::Align, &TControl::SetAlign, alNone)
          .Set("Anchors", &TAnchorKindInfo, &TControl::Anchors, &TControl::SetAnchors,
               TAnchors{akLeft, akTop}.Mask())
          .Bool("AlignWithMargins", &TControl::AlignWithMargins, &TControl::SetAlignWithMargins, false)
          .Object("Margins", &TMargins::StaticClass, &TControl::Margins)
          .Object("Constraints", &TSizeConstraints::StaticClass, &TControl::Constraints)
          .Str("Caption", &TControl::Caption, &TControl::SetCaption)
          .Color("Color", &TControl::Color, &TControl::SetColor)
          .StoredIf(&TControl::ColorStored)
          .Bool("ParentColor", &TControl::ParentColor, &TControl::SetParentColor)
          .Object("Font", &TFont::StaticClass, &TControl::Font)
          .StoredIf(&TControl::FontStored)
          .Bool("ParentFont", &TControl::ParentFont, &TControl::SetParentFont, true)
          .Bool("Enabled", &TControl::Enabled, &TControl::SetEnabled, true)
          .Bool("Visible", &TControl::Visible, &TControl::SetVisible, true)
          .Str("Hint", &TControl::Hint, &TControl::SetHint)
          .Bool("ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
          .StoredIf(&TControl::ShowHintStored)
          .Bool("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint, true)
          .Int("Cursor", &TControl::Cursor, &TControl::SetCursor, crDefault)
          .Reference("PopupMenu", &TPopupMenu::StaticClass, &TControl::PopupMenu, &TControl::SetPopupMenu)
          .Build();
  (void)TCursorNames;
  return c;
}

// The default window procedure is WndProc until hooks are installed. The font's change event
// clears ParentFont, the margins only re-align while AlignWithMargins is on, and a constraints
// change re-runs SetBounds so the current size is clamped to the new limits at once.
TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner), FFont(new TFont), FMargins(new TMargins), FConstraints(new TSizeConstraints) {
  kxvcl::RegisterLive(this);
  WindowProc = [this](TMessage& M) { WndProc(M); };
  FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FFont->OnChange = [this](TObject* s) { FontChanged(s); };
  FMargins->OnChange = [this](TObject*) {
    if (FAlignWithMargins) RequestAlign();
  };
  FConstraints->OnChange = [this](TObject*) { SetBounds(FLeft, FTop, FWidth, FHeight); };
}

// Teardown order matters. The control leaves the live registry, then the global capture and mouse
// slots, the application and its parent's child list. Its hooks are then deactivated so that a
// chain walk still running elsewhere will not call into them.
TControl::~TControl() {
  kxvcl::UnregisterLive(this);
  kxvcl::ForgetControl(this);
  if (Application) Application->ControlDestroyed(this);
  if (FParent) {
    TWinControl* p = FParent;
    p->RemoveControl(this);
  }
  for (auto& h : FHooks) h->Active = false;
  delete FFont;
  delete FMargins;
  delete FConstraints;
}

bool TControl::ColorStored() const { return !FParentColor; }
bool TControl::FontStored() const { return !FParentFont; }
bool TControl::ShowHintStored() const { return !FParentShowHint; }

// ----- window procedure chain ------------------------------------------------------------------

int TControl::HookWindowProc(THookProc Hook) {
  // On the first hook, the current WindowProc becomes the chain's end point and WindowProc is
  // replaced by a dispatcher over the hooks. The dispatcher passes FHooks by value, so each
  // message walks a copy of the list as it was when dispatch began.
  if (FHooks.empty()) {
    FChainBase = WindowProc;
    WindowProc = [this](TMessage& M) { CallChain(0, FHooks, M); };
  }
  auto e = std::make_shared<THookEntry>();
  e->Id = FNextHookId++;
  e->Proc = std::move(Hook);
  FHooks.push_back(e);
  return e->Id;
}

// An unknown Id does nothing. Removing the last hook restores the saved procedure, undoing the
// swap made when the first hook was added.
void TControl::UnhookWindowProc(int Id) {
  for (std::size_t i = 0; i < FHooks.size(); ++i) {
    if (FHooks[i]->Id != Id) continue;
    FHooks[i]->Active = false;
    FHooks.erase(FHooks.begin() + std::ptrdiff_t(i));
    if (FHooks.empty()) WindowProc = FChainBase;
    return;
  }
}

// Depth counts from the newest hook. With hooks A then B installed, B runs first, and its "next"
// call reaches A, whose "next" call reaches the saved base procedure. Inactive entries are
// skipped, and a hook that never calls next stops the message there.
void TControl::CallChain(std::size_t Depth, std::vector<std::shared_ptr<THookEntry>> Snapshot, TMessage& M) {
  // Newest hook first; hooks removed meanwhile are skipped.
  while (Depth < Snapshot.size() && !Snapshot[Snapshot.size() - 1 - Depth]->Active) ++Depth;
  // Once every hook has been passed, the message reaches the procedure that was in place before
  // hooking.
  if (Depth >= Snapshot.size()) {
    TWndMethod base = FChainBase;
    if (base) base(M);
    return;
  }
  std::shared_ptr<THookEntry> e = Snapshot[Snapshot.size() - 1 - Depth];
  // The continuation captures the same snapshot, so hooks added during this message are not
  // visited and removed ones are skipped by their Active flag.
  TWndMethod next = [this, Depth, Snapshot](TMessage& Msg) { CallChain(Depth + 1, Snapshot, Msg); };
  e->Proc(M, next);
}

// Builds a message with Result 0 and runs it through the current window procedure, so an unhandled
// message returns 0.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage M{Msg, WParam, LParam, 0};
  // Runs a local copy of the procedure, so a handler that reassigns WindowProc (for example by
  // adding or removing a hook) does not destroy the function object that is still executing.
  TWndMethod proc = WindowProc;
  if (proc) proc(M);
  return M.Result;
}

// Mouse-range messages go to WMMouse. Wheel messages and WM_PARENTNOTIFY fall through to normal
// dispatch instead.
void TControl::WndProc(TMessage& M) {
  if (M.Msg >= WM_MOUSEFIRST && M.Msg <= WM_MOUSELAST) {
    // Without csDoubleClicks, a double click becomes a plain press. The double-click and
    // button-down codes of each button are the same distance apart, so WM_RBUTTONDBLCLK becomes
    // WM_RBUTTONDOWN.
    if (!FControlStyle.Contains(csDoubleClicks) &&
        (M.Msg == WM_LBUTTONDBLCLK || M.Msg == WM_RBUTTONDBLCLK || M.Msg == WM_MBUTTONDBLCLK))
      M.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
    if (M.Msg != WM_MOUSEWHEEL && M.Msg != WM_MOUSEHWHEEL && M.Msg != WM_PARENTNOTIFY) {
      WMMouse(M);
      return;
    }
  }
  Dispatch(M);
}

// Routes the known CM_* messages and the context-menu message to their named handlers. Everything
// else, including an unhandled wheel message, ends in DefaultHandler.
void TControl::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_ENABLEDCHANGED: return CMEnabledChanged(M);
    case CM_VISIBLECHANGED: return CMVisibleChanged(M);
    case CM_TEXTCHANGED: return CMTextChanged(M);
    case CM_FONTCHANGED: return CMFontChanged(M);
    case CM_COLORCHANGED: return CMColorChanged(M);
    case CM_PARENTFONTCHANGED: return CMParentFontChanged(M);
    case CM_PARENTCOLORCHANGED: return CMParentColorChanged(M);
    case CM_PARENTSHOWHINTCHANGED: return CMParentShowHintChanged(M);
    case CM_MOUSEENTER: return CMMouseEnter(M);
    case CM_MOUSELEAVE: return CMMouseLeave(M);
    case CM_HITTEST: return CMHitTest(M);
    case CM_CANCELMODE: return CMCancelMode(M);
    case CM_HINTSHOW: return CMHintShow(M);
    case WM_CONTEXTMENU: return WMContextMenu(M);
    // The wheel event gets its key flags, signed delta and screen position from the message. A
    // handler that sets Handled stops the message with Result 1. Otherwise it falls through to
    // DefaultHandler, which forwards it to the parent.
    case WM_MOUSEWHEEL: {
      TShiftState s = KeysToShiftState(GET_KEYSTATE_WPARAM(M.WParam));
      if (DoMouseWheel(s, GET_WHEEL_DELTA_WPARAM(M.WParam), Point(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)))) {
        M.Result = 1;
        return;
      }
      break;
    }
    default: break;
  }
  DefaultHandler(M);
}

// Supplies the standard text messages for controls that have no window of their own, plus
// forwarding to the parent. Other messages are left with their Result unchanged.
void TControl::DefaultHandler(TMessage& M) {
  switch (M.Msg) {
    // WParam is the buffer size including the terminator. A zero size or null buffer copies
    // nothing and returns 0.
    case WM_GETTEXT: {
      std::string t = GetText();
      if (M.WParam == 0 || !M.LParam) {
        M.Result = 0;
        return;
      }
      // Truncates to fit: with text "Hello" and WParam 4, "Hel" is copied, terminated, and Result
      // is 3.
      std::size_t n = std::min<std::size_t>(t.size(), std::size_t(M.WParam) - 1);
      std::copy_n(t.data(), n, reinterpret_cast<char*>(M.LParam));
      reinterpret_cast<char*>(M.LParam)[n] = 0;
      M.Result = LRESULT(n);
      return;
    }
    case WM_GETTEXTLENGTH: M.Result = LRESULT(GetText().size()); return;
    // Stores the text directly, without SetText's change check or CM_TEXTCHANGED. A null pointer
    // stores an empty string.
    case WM_SETTEXT:
      FText = M.LParam ? reinterpret_cast<const char*>(M.LParam) : "";
      M.Result = 1;
      return;
    // With no parent the Result is left as it was, which is 0 when the message came through
    // Perform.
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
      // Windowless controls pass these on to the parent.
      if (FParent) M.Result = FParent->Perform(M.Msg, M.WParam, M.LParam);
      return;
    default: break;
  }
}

// ----- bounds --------------------------------------------------------------------------------------
void TControl::SetBounds(int L, int T, int W, int H) {
  // Each constraint applies only when it is nonzero: with MinWidth 50 and MaxWidth 200, a width of
  // 300 becomes 200 and a width of 20 becomes 50.
  if (FConstraints->MinWidth() && W < FConstraints->MinWidth()) W = FConstraints->MinWidth();
  if (FConstraints->MaxWidth() && W > FConstraints->MaxWidth()) W = FConstraints->MaxWidth();
  if (FConstraints->MinHeight() && H < FConstraints->MinHeight()) H = FConstraints->MinHeight();
  if (FConstraints->MaxHeight() && H > FConstraints->MaxHeight()) H = FConstraints->MaxHeight();
  // Negative sizes become 0 after the constraints are applied.
  W = std::max(0, W);
  H = std::max(0, H);
  // Compares after clamping, so a request that clamps to the current bounds does nothing and fires
  // no events.
  if (L == FLeft && T == FTop && W == FWidth && H == FHeight) return;
  bool sized = W != FWidth || H != FHeight;
  // The old area is invalidated with erasing before the fields change and the new area after, so
  // both the vacated and the newly covered parts of the parent repaint.
  InvalidateControl(FVisible, false);
  FLeft = L, FTop = T, FWidth = W, FHeight = H;
  UpdateAnchorRules();
  // The anchor distances are recaptured from the new position, and the parent is asked to re-align
  // before Resize runs.
  InvalidateControl(FVisible, FControlStyle.Contains(csOpaque));
  RequestAlign();
  // A pure move does not fire OnResize.
  if (sized) Resize();
}

// Covers the whole control, starting at 0,0.
TRect TControl::ClientRect() { return Rect(0, 0, FWidth, FHeight); }

// Keeps the difference between the outer and client size: with Width 100, ClientWidth 96 and a
// requested client width of 200, the control is set to 204 wide.
void TControl::SetClientWidth(int v) { SetWidth(FWidth - ClientWidth() + v); }
void TControl::SetClientHeight(int v) { SetHeight(FHeight - ClientHeight() + v); }

// Adds this control's Left and Top to the parent's origin, recursing up the chain. A control with
// no parent uses its own Left and Top.
TPoint TControl::ClientOrigin() {
  if (!FParent) return Point(FLeft, FTop);
  TPoint p = FParent->ClientOrigin();
  return Point(p.X + FLeft, p.Y + FTop);
}

TPoint TControl::ClientToScreen(TPoint P) {
  TPoint o = ClientOrigin();
  return Point(P.X + o.X, P.Y + o.Y);
}

TPoint TControl::ScreenToClient(TPoint P) {
  TPoint o = ClientOrigin();
  return Point(P.X - o.X, P.Y - o.Y);
}

// With no parent given, the control's own parent is used. Having neither throws.
TPoint TControl::ClientToParent(TPoint P, TWinControl* AParent) {
  if (!AParent) AParent = FParent;
  if (!AParent) throw EInvalidOperation("Control has no parent window");
  TPoint r = P;
  const TControl* c = this;
  // Sums the offsets of this control and each ancestor below AParent. A control at (10,5) inside a
  // panel at (20,30) on AParent maps P(1,1) to (31,36). Reaching the top without meeting AParent
  // throws.
  while (c && c != AParent) {
    r.X += c->FLeft;
    r.Y += c->FTop;
    c = c->FParent;
  }
  if (!c) throw EInvalidOperation("Control is not a child of the given parent");
  return r;
}

// Records the distance from each edge of the parent's client area. With a 300x200 parent and the
// control at 10,20 sized 100x50, the rules are (10,20,190,130) and the original parent size is
// (300,200).
void TControl::UpdateAnchorRules() {
  // Skipped while csAligning is set, so positions applied by the aligner do not overwrite the
  // distances the user chose.
  if (!FParent || FControlState.Contains(csAligning)) return;
  TRect pr = FParent->ClientRect();
  // Right and bottom are stored as distances from the parent's right and bottom edges rather than
  // as coordinates.
  FAnchorRules = Rect(FLeft, FTop, pr.Width() - (FLeft + FWidth), pr.Height() - (FTop + FHeight));
  FOriginalParentSize = Point(pr.Width(), pr.Height());
}

// Without a parent there is nothing to lay out.
void TControl::RequestAlign() {
  if (!FParent) return;
  // Aligned controls are placed by the parent's AlignControl. Unaligned ones only report the new
  // bounds through CM_KXCHILDBOUNDS, with this control in LParam.
  if (FAlign != alNone) {
    FParent->AlignControl(this);
    return;
  }
  // Moves made while the parent aligns or scrolls its children do not count.
  if (!FControlState.Contains(csAligning)) FParent->Perform(kxvcl::CM_KXCHILDBOUNDS, 0, LPARAM(this));
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::Changed() { Perform(CM_CHANGED, 0, LPARAM(this)); }

// ----- parent -------------------------------------------------------------------------------------
void TControl::SetParent(TWinControl* AParent) {
  // Re-parenting to the current parent does nothing, and a control cannot parent itself. A null
  // parent just detaches the control. Anchor rules are recaptured against the new parent's client
  // area.
  if (FParent == AParent) return;
  if (static_cast<TControl*>(AParent) == this) throw EInvalidOperation("A control cannot have itself as its parent");
  if (FParent) FParent->RemoveControl(this);
  if (AParent) {
    AParent->InsertControl(this);
    UpdateAnchorRules();
  }
}

TComponent* TControl::GetParentComponent() const { return FParent; }

void TControl::SetParentComponent(TComponent* Value) {
  if (auto* w = dynamic_cast<TWinControl*>(Value)) SetParent(w);
}

// Walks to the topmost ancestor. The result is null if that ancestor is not a TCustomForm.
TCustomForm* TControl::GetParentForm() const {
  const TControl* c = this;
  while (c->FParent) c = c->FParent;
  // Walks to the topmost ancestor. The result is null if that ancestor is not a TCustomForm.
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

// ----- visible, enabled, align ---------------------------------------------------------------------
bool TControl::Showing() const { return FVisible && (!FParent || FParent->Showing()); }

// The control's own Visible flag must be set and every ancestor must be showing.
void TControl::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  // WParam carries the new state as 1 or 0. RequestAlign follows so the parent can lay out again
  // around a shown or hidden aligned control.
  Perform(CM_VISIBLECHANGED, Value ? 1 : 0, 0);
  RequestAlign();
}

void TControl::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

// Leaving a non-none alignment while parented resets the anchors to left and top. The parent
// re-aligns even when the new value is alNone, so the control's old slot is released.
void TControl::SetAlign(TAlign Value) {
  if (FAlign == Value) return;
  TAlign old = FAlign;
  FAlign = Value;
  // Leaving a non-none alignment while parented resets the anchors to left and top.
  if (old != alNone && FParent) {
    FAnchors = {akLeft, akTop};
  }
  if (FParent) FParent->AlignControl(this);
}

// Changing anchors recaptures the edge distances from the current position.
void TControl::SetAnchors(TAnchors Value) {
  if (FAnchors == Value) return;
  FAnchors = Value;
  UpdateAnchorRules();
}

void TControl::SetAlignWithMargins(bool Value) {
  if (FAlignWithMargins == Value) return;
  FAlignWithMargins = Value;
  RequestAlign();
}

// ----- font, colour, text, hint -------------------------------------------------------------------
void TControl::FontChanged(TObject*) {
  // Any change to this control's own font, including one copied from the parent, clears
  // ParentFont. CMParentFontChanged sets it back afterwards for that reason.
  FParentFont = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

// Only switching to true, with a parent, pulls in the parent's font. Switching to false keeps the
// current font as the control's own.
void TControl::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  // Only switching to true, with a parent, pulls in the parent's font. Switching to false keeps
  // the current font as the control's own.
  if (FParent && Value) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

// An explicit colour always ends colour inheritance. CMParentColorChanged restores the flag after
// using this setter.
void TControl::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  FParentColor = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool Value) {
  if (FParentColor == Value) return;
  FParentColor = Value;
  if (FParent && Value) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

// Compares against GetText, so an override of GetText decides what counts as unchanged. A windowed
// control with a handle also has its window text updated before CM_TEXTCHANGED is sent.
void TControl::SetText(const std::string& Value) {
  if (GetText() == Value) return;
  FText = Value;
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated()) SetWindowText(w->WindowHandle(), Value.c_str());
  Perform(CM_TEXTCHANGED, 0, 0);
}

// An explicit value ends hint inheritance, mirroring SetColor.
void TControl::SetShowHint(bool Value) {
  if (FShowHint == Value) return;
  FShowHint = Value;
  FParentShowHint = false;
  Perform(CM_SHOWHINTCHANGED, 0, 0);
}

// Only switching to true, with a parent, pulls in the parent's hint setting.
void TControl::SetParentShowHint(bool Value) {
  if (FParentShowHint == Value) return;
  FParentShowHint = Value;
  if (FParent && Value) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

// CM_CURSORCHANGED has no case in Dispatch here, so it reaches DefaultHandler unless a hook or
// subclass takes it.
void TControl::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  FCursor = Value;
  Perform(CM_CURSORCHANGED, 0, 0);
}

// Moves the free notification from the old menu to the new one, so Notification can clear the
// pointer if the menu is destroyed first.
void TControl::SetPopupMenu(TPopupMenu* Value) {
  if (FPopupMenu == Value) return;
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = Value;
  if (Value) Value->FreeNotification(this);
}

// Drops the popup-menu pointer when that menu is being removed, so the control never keeps a
// reference to it.
void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

// After streaming, inherited colour and font are pulled from the parent, because they were not
// stored. The anchor distances are then captured and the parent asked to align.
void TControl::Loaded() {
  TComponent::Loaded();
  if (FParent) {
    if (FParentColor) Perform(CM_PARENTCOLORCHANGED, 0, 0);
    if (FParentFont) Perform(CM_PARENTFONTCHANGED, 0, 0);
  }
  UpdateAnchorRules();
  RequestAlign();
}

// Ignores identity, zero or negative ratios.
void TControl::ChangeScale(int M, int D) {
  if (M == D || D == 0 || M <= 0 || D < 0) return;
  // Scales the edges rather than the size, so neighbours stay flush after rounding. With M=3, D=2,
  // Left 5 and Width 11: the left edge becomes 8 and the right edge (16) becomes 24, giving width
  // 16.
  int l = MulDiv(FLeft, M, D), t = MulDiv(FTop, M, D);
  int r = MulDiv(FLeft + FWidth, M, D), b = MulDiv(FTop + FHeight, M, D);
  // A font of its own is scaled; a parent's font arrives already scaled.
  if (!FParentFont && Font()) Font()->SetHeight(MulDiv(Font()->Height(), M, D));
  // The scaled bounds still pass through the size constraints.
  SetBounds(l, t, r - l, b - t);
}

// ----- named handlers ------------------------------------------------------------------------------
void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }
// Always invalidates, so hiding erases the old area. The area is treated as opaque only when the
// control becomes visible with csOpaque.
void TControl::CMVisibleChanged(TMessage&) { InvalidateControl(true, FVisible && FControlStyle.Contains(csOpaque)); }
void TControl::CMTextChanged(TMessage&) {
  TextChanged();
  Invalidate();
}
void TControl::CMFontChanged(TMessage&) { Invalidate(); }
void TControl::CMColorChanged(TMessage&) { Invalidate(); }

// Ignored while the control has its own font. A nonzero WParam means LParam carries the font to
// copy. Otherwise the parent's font is used.
void TControl::CMParentFontChanged(TMessage& M) {
  if (!FParentFont) return;
  // Assigning fires FontChanged, which clears FParentFont, so the flag is set again afterwards.
  if (M.WParam != 0 && M.LParam) FFont->Assign(reinterpret_cast<TFont*>(M.LParam));
  else if (FParent) FFont->Assign(FParent->Font());
  FParentFont = true;
}

// Ignored while the control has its own colour. A nonzero WParam means LParam holds the colour.
// SetColor clears ParentColor, so the flag is restored afterwards.
void TControl::CMParentColorChanged(TMessage& M) {
  if (!FParentColor) return;
  if (M.WParam != 0) SetColor(TColor(M.LParam));
  else if (FParent) SetColor(FParent->Color());
  FParentColor = true;
}

// Copies the parent's ShowHint through the setter, then restores the inheritance flag that the
// setter cleared.
void TControl::CMParentShowHintChanged(TMessage&) {
  if (FParentShowHint && FParent) {
    SetShowHint(FParent->ShowHint());
    FParentShowHint = true;
  }
}

// LParam 0 means this control itself was entered, so its flag and event fire. Ancestors receive
// the originating control in LParam and only pass it upward: entering a button in a panel fires
// the button's event, while the panel forwards LParam=button to its own parent without firing.
void TControl::CMMouseEnter(TMessage& M) {
  if (M.LParam == 0) {
    FMouseInClient = true;
    MouseEnter();
  }
  // The originating control is kept in LParam all the way up the parent chain.
  if (FParent) FParent->Perform(CM_MOUSEENTER, 0, M.LParam ? M.LParam : LPARAM(this));
}

// Mirrors CMMouseEnter: only the control that was left updates its flag and fires its event, while
// ancestors forward the originator upward.
void TControl::CMMouseLeave(TMessage& M) {
  if (M.LParam == 0) {
    FMouseInClient = false;
    MouseLeave();
  }
  if (FParent) FParent->Perform(CM_MOUSELEAVE, 0, M.LParam ? M.LParam : LPARAM(this));
}

void TControl::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}
void TControl::MouseLeave() {
  if (OnMouseLeave) OnMouseLeave(this);
}

// Every point inside the control counts as its client area.
void TControl::CMHitTest(TMessage& M) { M.Result = HTCLIENT; }

// Releases capture and drops the pending click, so a later button release does not fire Click.
void TControl::CMCancelMode(TMessage&) {
  if (MouseCapture()) {
    SetMouseCapture(false);
    FControlState.Exclude(csClicked);
  }
}

void TControl::CMHintShow(TMessage&) {}

// Hands the cancel request to the containing form. A control that is not on a form does nothing.
void TControl::SendCancelMode(TControl* Sender) {
  TCustomForm* f = GetParentForm();
  if (f) f->SendCancelMode(Sender);
}

// ----- mouse --------------------------------------------------------------------------------------
bool TControl::MouseCapture() const { return GetCaptureControl() == this; }

// Goes through GetCaptureControl, so a capture the system has already taken away reads as false
// and is not released twice.
void TControl::SetMouseCapture(bool Value) {
  if (MouseCapture() == Value) return;
  SetCaptureControl(Value ? this : nullptr);
}

// Coordinates are signed client positions taken from LParam, and the shift state comes from the
// MK_* flags in WParam.
void TControl::WMMouse(TMessage& M) {
  TShiftState shift = KeysToShiftState(WORD(M.WParam));
  int x = GET_X_LPARAM(M.LParam), y = GET_Y_LPARAM(M.LParam);
  switch (M.Msg) {
    case WM_MOUSEMOVE:
      MouseMove(shift, x, y);
      break;
    // Other controls are told to cancel their modes first. Capture then keeps the release coming
    // here even if the mouse leaves, and csClicked marks that a click may follow.
    case WM_LBUTTONDOWN:
      SendCancelMode(this);
      if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
      if (FControlStyle.Contains(csClickEvents)) FControlState.Include(csClicked);
      DoMouseDown(M, mbLeft, {});
      return;
    // A double click fires DblClick before MouseDown, which receives ssDouble. No csClicked is
    // set, so the matching release produces no Click.
    case WM_LBUTTONDBLCLK:
      SendCancelMode(this);
      if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
      if (FControlStyle.Contains(csClickEvents)) DblClick();
      DoMouseDown(M, mbLeft, {ssDouble});
      return;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      DoMouseDown(M, mbRight, M.Msg == WM_RBUTTONDBLCLK ? TShiftState{ssDouble} : TShiftState{});
      return;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      DoMouseDown(M, mbMiddle, M.Msg == WM_MBUTTONDBLCLK ? TShiftState{ssDouble} : TShiftState{});
      return;
    // A click needs both a press recorded on this control and a release inside its client rect.
    // Pressing here and releasing outside yields only MouseUp.
    case WM_LBUTTONUP: {
      if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
      bool click = false;
      if (FControlState.Contains(csClicked)) {
        FControlState.Exclude(csClicked);
        click = ClientRect().Contains(x, y);
      }
      if (click) {
        // The handler may free the control: nothing touches it afterwards unless it survived.
        TComponentRef guard(this);
        Click();
        if (!guard.Alive()) return;
      }
      DoMouseUp(M, mbLeft);
      return;
    }
    // MouseUp runs first. If the control survives it, a WM_CONTEXTMENU follows with the release
    // point converted to screen coordinates.
    case WM_RBUTTONUP: {
      TComponentRef guard(this);
      DoMouseUp(M, mbRight);
      if (!guard.Alive()) return;
      TPoint s = ClientToScreen(Point(x, y));
      Perform(WM_CONTEXTMENU, 0, MAKELPARAM(s.X, s.Y));
      return;
    }
    case WM_MBUTTONUP:
      DoMouseUp(M, mbMiddle);
      return;
    default: break;
  }
  Dispatch(M);
}

// Adds extra flags such as ssDouble to the state decoded from WParam.
void TControl::DoMouseDown(TMessage& M, TMouseButton Button, TShiftState Shift) {
  TShiftState s = KeysToShiftState(WORD(M.WParam)) + Shift;
  MouseDown(Button, s, GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam));
}

void TControl::DoMouseUp(TMessage& M, TMouseButton Button) {
  MouseUp(Button, KeysToShiftState(WORD(M.WParam)), GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam));
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}
void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}
void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}
// Handled starts false, so with no OnMouseWheel the wheel message falls through to the parent.
bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
  return handled;
}
void TControl::Click() {
  if (OnClick) OnClick(this);
}
void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::DoContextPopup(TPoint MousePos, bool& Handled) {
  if (OnContextPopup) OnContextPopup(this, MousePos, Handled);
}

// The point (-1,-1) is the convention for a menu opened from the keyboard. In that case the
// handler receives (-1,-1) unconverted, and the popup appears at the control's top-left corner on
// screen.
void TControl::WMContextMenu(TMessage& M) {
  int sx = GET_X_LPARAM(M.LParam), sy = GET_Y_LPARAM(M.LParam);
  TPoint local = (sx == -1 && sy == -1) ? Point(-1, -1) : ScreenToClient(Point(sx, sy));
  bool handled = false;
  DoContextPopup(local, handled);
  if (handled) {
    M.Result = 1;
    return;
  }
  // The popup menu is used only when OnContextPopup did not handle the request and AutoPopup is
  // on. It is told which control opened it before popping up.
  if (FPopupMenu && FPopupMenu->AutoPopup()) {
    TPoint at = (sx == -1 && sy == -1) ? ClientToScreen(Point(0, 0)) : Point(sx, sy);
    FPopupMenu->SetPopupComponent(this);
    FPopupMenu->Popup(at.X, at.Y);
    M.Result = 1;
    return;
  }
  // Not handled here, so DefaultHandler forwards the message to the parent.
  DefaultHandler(M);
}

// ----- painting -----------------------------------------------------------------------------------
void TControl::InvalidateControl(bool IsVisible, bool IsOpaque) {
  // A windowless control paints on its parent, so nothing is invalidated while it is hidden or the
  // parent has no handle.
  if (!IsVisible || !FParent || !FParent->HandleAllocated()) return;
  RECT r = BoundsRect();
  // BoundsRect is used in the parent's client coordinates. The background is erased unless the
  // control is opaque.
  InvalidateRect(FParent->WindowHandle(), &r, IsOpaque ? FALSE : TRUE);
}

void TControl::Invalidate() { InvalidateControl(FVisible, FControlStyle.Contains(csOpaque)); }

// Paints immediately through the parent's window, which is where this control draws.
void TControl::Update() {
  if (FParent) FParent->Update();
}

// Skips hidden or unparented controls. Otherwise it invalidates and then has the parent paint at
// once.
void TControl::Repaint() {
  if (!FVisible || !FParent || !FParent->HandleAllocated()) return;
  Invalidate();
  FParent->Update();
}

// Moves the control to the end of its parent's child list and invalidates it. A control missing
// from the list is left alone.
void TControl::BringToFront() {
  if (!FParent) return;
  auto& list = FParent->FControls;
  auto it = std::find(list.begin(), list.end(), this);
  if (it != list.end()) {
    list.erase(it);
    list.push_back(this);
    Invalidate();
  }
}

// Moves the control to the start of its parent's child list and invalidates it.
void TControl::SendToBack() {
  if (!FParent) return;
  auto& list = FParent->FControls;
  auto it = std::find(list.begin(), list.end(), this);
  if (it != list.end()) {
    list.erase(it);
    list.insert(list.begin(), this);
    Invalidate();
  }
}

// ---------------------------------------------------------------------------------------------
// TGraphicControl
// ---------------------------------------------------------------------------------------------
TClass TGraphicControl::StaticClass() {
  // Registers no properties beyond those inherited from TControl.
  static const TClass c = TClassBuilder<TGraphicControl>("TGraphicControl", TControl::StaticClass()).Build();
  return c;
}

// Owns a canvas for painting, which the destructor frees.
TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner), FCanvas(new TCanvas) {}

TGraphicControl::~TGraphicControl() { delete FCanvas; }

// Paint messages are handled here. Every other message takes the TControl path.
void TGraphicControl::Dispatch(TMessage& M) {
  if (M.Msg == WM_PAINT) {
    // WParam carries the device context to draw on. Without one, nothing is painted.
    HDC dc = reinterpret_cast<HDC>(M.WParam);
    if (!dc) return;
    // Binds the canvas to the given context only for the duration of Paint.
    TCanvasDCScope scope(*FCanvas, dc);
    Paint();
    return;
  }
  TControl::Dispatch(M);
}
