// The caption-bar control framework: light-weight components without a window of their own that
// live in a skinned form's title bar (or on one of its layered border windows). The form they are
// dropped on hosts them: it keeps a list of them, paints them into its title-bar bitmap, tells them
// where the mouse is and forwards left-button presses to the one under the cursor.
//
// Host protocol (messages of uKxMessages.h). MM_ADDNCCTRL is posted to the host window's handle;
// MM_REMOVENCCTRL and MM_INVALIDATE are performed on the host control (its window procedure chain,
// so hooks such as the skinned form's see them; no handle is needed). MM_REMOVENCCTRL goes to
// SourceForm when the control was moved onto a border window, else to Form.
//
//   MM_ADDNCCTRL (posted by the control, WParam = the control): a request to be hosted. The control
//     posts it when created and again every 100 ms (shared hub timer) until a host has set Hooked.
//     A host must not trust WParam: it looks the value up with NCCtrlFromParam (nullptr for anything
//     that is not a live caption-bar control, so forged or stale pointers are never dereferenced),
//     ignores a control already in its list, appends it, sets ParentObject to itself, sets Hooked and
//     repaints its caption bar.
//
//   MM_REMOVENCCTRL (sent synchronously by the control, WParam = the control): leave the host. The
//     host removes every entry equal to WParam from its list, comparing pointers only. Then:
//       - NCCtrlFromParam(WParam) != nullptr: the control asked to be removed (RemoveSelf) and is
//         still alive: the host frees it (delete), after taking it out of the list (the destructor
//         sends MM_REMOVENCCTRL once more, which then finds nothing).
//       - NCCtrlFromParam(WParam) == nullptr: the control is already being destroyed (its destructor
//         took itself out of the live registry before sending); the host only drops the entry and
//         must not touch or free the pointer.
//     A destroyed control therefore never stays in a host list, and no control is freed twice.
//
//   When a host goes away with entries still in its list it frees none of them (their owner form
//     does); it clears ParentObject and Hooked of the entries that are still live (IsLiveNCCtrl) and
//     never touches the others. A control whose owner form is being destroyed sends nothing (the
//     form's window is going); a host destroyed after it finds the entry not live.
//
//   MM_INVALIDATE (sent): repaint the caption bar; WParam 0, or the control whose hover or press
//     state alone changed (a host may then repaint just that control's rectangle).
//
// What the host calls, all on the UI thread:
//   Paint(TitleBitmap)  for every Visible control in list order (bitmap origin = host window's
//                       top-left corner);
//   NCMouseMove(pt)     for every control on each non-client mouse move (the control reads the
//                       cursor itself);
//   LMouseDown/LMouseUp on a non-client left press/release, for the first control in list order
//                       that is Visible and CursorEnter (the press is then handled by the control);
//   DPIChanged(NewPPI)  when the form's display scale changes.
//
// gHookedCursor is true while a caption-bar control has set the mouse cursor itself: the host then
// leaves WM_SETCURSOR unanswered so the cursor is not reset.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "uKxAliveGuard.h"
#include "uKxSkinIntf.h"
#include "vcl/Classes.h"
#include "vcl/Controls.h"

class TBitmap32;
class TTimer;
class TKxSkinNCCtrlBase;
struct TEnumInfo;

enum TNCCtrlAlign { caLeft, caRight };
enum TSideKind { skdTop, skdBottom, skdLeft, skdRight };
extern const TEnumInfo TNCCtrlAlignInfo;
extern const TEnumInfo TSideKindInfo;

// True while a caption-bar control owns the mouse cursor (see above).
extern bool gHookedCursor;

// ---- Position ----

// Where a caption-bar control sits in its host window. XValue/YValue are in 96-DPI pixels and pass
// through the display scaling; Width/Height are unscaled sizes the control keeps up to date.
class TNCCtrlPos : public TPersistent {
  KX_CLASS(TNCCtrlPos)
 public:
  explicit TNCCtrlPos(TWinControl* AForm = nullptr);

  TNCCtrlAlign Align() const { return FAlign; }
  void SetAlign(TNCCtrlAlign Value);
  int XValue() const { return FXValue; }
  void SetXValue(int Value);
  int YValue() const { return FYValue; }
  void SetYValue(int Value);
  bool UseDefault() const { return FUseDefault; }
  void SetUseDefault(bool Value) { FUseDefault = Value; }
  // Plain stores, no change event.
  int Width() const { return FWidth; }
  void SetWidth(int Value) { FWidth = Value; }
  int Height() const { return FHeight; }
  void SetHeight(int Value) { FHeight = Value; }

  // Scaled position in host-window coordinates: caLeft counts from the left edge, caRight is the
  // host's width minus the scaled XValue.
  int X() const { return GetX(); }
  int Y() const { return GetY(); }
  int DisplayWidth() const { return GetWidth(); }
  int DisplayHeight() const { return GetHeight(); }

  // The host window measured against (right edge, display scale); nil gives a width of 0.
  TWinControl* Form() const { return FForm; }
  void SetForm(TWinControl* Value) { FForm = Value; }

  // While locked, Align/XValue/YValue changes fire no OnChanged.
  void Lock() { FLocked = true; }
  void UnLock() { FLocked = false; }
  bool Locked() const { return FLocked; }

  void Assign(TPersistent* Source) override;

  TNotifyEvent OnChanged;

 protected:
  virtual int GetX() const;
  virtual int GetY() const;
  virtual int GetHeight() const;
  virtual int GetWidth() const;
  virtual void DoChanged();

 private:
  int FWidth = 0;
  int FYValue = 0;
  int FHeight = 0;
  int FXValue = 0;
  TNCCtrlAlign FAlign = caLeft;
  TWinControl* FForm = nullptr;
  bool FUseDefault = false;
  bool FLocked = false;
};

// ---- Base control ----

class TKxSkinNCCtrlBase : public TComponent {
  KX_CLASS(TKxSkinNCCtrlBase)
 public:
  // FForm := AOwner when it is a window control. Joins the live registry (the hub) and, unless
  // designing, posts MM_ADDNCCTRL to the owner's window.
  explicit TKxSkinNCCtrlBase(TComponent* AOwner);
  // Leaves the live registry first, then (unless already marked as being destroyed) unlinks
  // itself from its host synchronously with MM_REMOVENCCTRL. Frees the hint window and Pos.
  ~TKxSkinNCCtrlBase() override;

  // Published (Tag is the component's own).
  TKxAboutInfo About() const { return FAboutInfo; }
  void SetAbout(TKxAboutInfo) {}
  TSideKind PutSide() const { return FPutSide; }
  void SetPutSide(TSideKind Value) { FPutSide = Value; }
  TNCCtrlPos* Pos() const { return FPos; }
  void SetPos(TNCCtrlPos* Value) { FPos->Assign(Value); }
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value) { FHint = Value; }
  bool Visible() const { return FVisible; }
  // Hiding also drops the hover state (and the hint); showing again asks to be hosted when no host
  // has the control yet. The host is repainted either way.
  void SetVisible(bool Value);

  TNotifyEvent OnLMouseDown;
  TNotifyEvent OnLMouseUp;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TKxDPIChangedEvent OnDPIChanged;  // kept for descendants; the base never raises it

  // Public.
  bool CursorEnter() const { return FMouseEnter; }
  TRect ClientRect() const { return GetRect(); }
  TPoint ClientRectOffset() const { return FClientRectOffset; }
  void SetClientRectOffset(TPoint Value) { FClientRectOffset = Value; }
  bool Hooked() const { return FHooked; }
  void SetHooked(bool Value) { FHooked = Value; }
  // The component that hosts the control (a skinned form), set by the host; never dereferenced
  // here, only compared (siblings of a button group share it).
  TObject* ParentObject() const { return FParentObject; }
  void SetParentObject(TObject* Value) { FParentObject = Value; }
  std::int32_t Data() const { return FData; }
  void SetData(std::int32_t Value) { FData = Value; }
  // The window the control is drawn on and measured against (initially the owner), and the real
  // form when the control was moved onto a layered border window (else nil). System commands go to
  // SourceForm when set, else to Form.
  TWinControl* Form() const { return FForm; }
  void SetForm(TWinControl* Value);
  TWinControl* SourceForm() const { return FSourceForm; }
  void SetSourceForm(TWinControl* Value);
  // The designed position: the last XValue/YValue set while the position was unlocked.
  TPoint OldPos() const { return FOldPos; }
  THintWindow* HintWindow() const { return FHintWindow; }

  // Operations the host calls (see the header comment).
  virtual void DoTimer(TObject* Sender);
  virtual int GetWidth() const;
  virtual int GetHeight() const;
  virtual TRect GetRect() const;
  virtual void LMouseDown();
  virtual void LMouseUp();
  virtual void Paint(TBitmap32& Canvas);
  virtual void NCMouseMove(TPoint CursorPos);
  virtual void DPIChanged(int NewPPI);

  // Asks the host to repaint the caption bar (MM_INVALIDATE, synchronously); nothing in design mode.
  void Invalidate();
  // The same for a change of this control's hover or press state only: MM_INVALIDATE names the
  // control, so the host may repaint its rectangle alone.
  void InvalidateState();
  // Asks the host to remove and free this control (MM_REMOVENCCTRL, synchronously). Does nothing
  // while being destroyed or without a form. The control may be gone when this returns.
  void RemoveSelf();

  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual void MouseMove();
  void DoOnChanged(TObject* Sender);
  bool Designing() const { return ComponentState().Contains(csDesigning); }
  bool IsDestroying() const { return ComponentState().Contains(csDestroying); }
  // The cursor in host-window coordinates; false when it cannot be read.
  bool HostCursorPos(TPoint& P) const;
  // The host window's handle without creating one (nil when there is none).
  HWND HostHandle() const;
  // True when the host window (Form) is maximized.
  bool HostMaximized() const;
  void PostAddRequest();
  // Starts dragging the window the control sits on, as a press on the title does: mouse capture is
  // released and the window (SourceForm when the control was moved onto a border window, else
  // Form) is sent WM_SYSCOMMAND with the move command plus the caption hit code (61458). The move
  // runs to its end inside the call. Returns whether the control is still alive afterwards
  // (something run during the move may have freed it).
  bool StartWindowDrag();
  // Leaves the live registry and, unless already marked as being destroyed, the host's list
  // (MM_REMOVENCCTRL, synchronously). Idempotent. The base destructor calls it; a descendant whose
  // destructor does more than free memory calls it first, so no host reaches a half-destroyed
  // control.
  void UnlinkFromHost();

  TNCCtrlPos* FPos;
  // Dead once the control is destroyed: its events (OnClick, OnLMouseUp, ...) and the window moves
  // it starts may free it before they return.
  TKxAliveGuard FAlive;

 private:
  THintWindow* FHintWindow = nullptr;
  std::string FHint;
  TKxAboutInfo FAboutInfo = aiKxSkinComponent;
  TPoint FClientRectOffset{};
  bool FVisible = true;
  TObject* FParentObject = nullptr;
  std::int32_t FData = 0;
  TPoint FOldPos{};
  TSideKind FPutSide = skdTop;
  bool FHooked = false;
  bool FMouseEnter = false;
  bool FUnlinked = false;
  TWinControl* FForm = nullptr;
  TWinControl* FSourceForm = nullptr;
};

// ---- Live registry and shared timer ----

// One per process: the list of every live caption-bar control and the 100 ms timer that serves
// them (DoTimer, last entry first). Created with the first control, freed with the last one.
class TNCTimerHub {
 public:
  TNCTimerHub();
  ~TNCTimerHub();
  TNCTimerHub(const TNCTimerHub&) = delete;
  TNCTimerHub& operator=(const TNCTimerHub&) = delete;

  void Add(TKxSkinNCCtrlBase* Ctrl);
  void Remove(TKxSkinNCCtrlBase* Ctrl);
  bool Contains(const void* P) const;
  int Count() const { return int(FList.size()); }
  TKxSkinNCCtrlBase* Items(int Index) const { return FList[std::size_t(Index)]; }
  TTimer* Timer() const { return FTimer; }

 private:
  void TimerTick(TObject* Sender);
  TTimer* FTimer;
  std::vector<TKxSkinNCCtrlBase*> FList;
};

// The hub, or nil while no caption-bar control exists.
TNCTimerHub* NCTimerHub();
// True when P is a live caption-bar control (constructed and not yet being destroyed).
bool IsLiveNCCtrl(const void* P);
// The live caption-bar control a message parameter names, or nil (forged, stale or foreign values).
TKxSkinNCCtrlBase* NCCtrlFromParam(WPARAM Param);
