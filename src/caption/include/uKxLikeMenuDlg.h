// TKxLikeMenuDlg makes any window behave like a menu: while the cursor is outside the watched
// window the mouse is captured for it, and a press outside it ends the "menu" (Stop) and raises
// OnMouseClickOutside, where the owner typically hides the window. Popup lists and other transient
// windows use it to close on outside clicks.
//
// Capture(DestWin) watches a window: its window procedure is hooked (removed again by identity, so
// other hooks may come and go in any order) and a 20 ms timer checks where the cursor is. A press
// or a loss of activation with the cursor outside calls Stop, which releases the capture and raises
// the event; a further outside press after that raises it again 200 ms later.
#pragma once

#include "uKxSkinIntf.h"
#include "vcl/Classes.h"
#include "vcl/Controls.h"

class TTimer;
class TCustomForm;

class TKxLikeMenuDlg : public TComponent {
  KX_CLASS(TKxLikeMenuDlg)
 public:
  // Timers are created off. At run time MM_LIKEMENUADD (WParam = this) is posted to the owner
  // form's window when it has one.
  explicit TKxLikeMenuDlg(TComponent* AOwner);
  // Unhooks the watched window, releases a capture this component holds, frees the timers and,
  // unless already being destroyed, posts MM_LIKEMENUREMOVE.
  ~TKxLikeMenuDlg() override;

  // Watches DestWin (nil only stops watching the previous window).
  void Capture(TWinControl* DestWin);
  // Ends the capture sequence and raises OnMouseClickOutside (the handler may free this component).
  void Stop();
  // True when the cursor lies in the watched window's client rectangle.
  bool MouseIn() const;

  TWinControl* DestWin() const { return FDestWin; }

  // Published.
  TKxAboutInfo About() const { return FAboutInfo; }
  void SetAbout(TKxAboutInfo) {}
  bool AnyClickCancel() const { return FAnyClickCancel; }
  void SetAnyClickCancel(bool Value) { FAnyClickCancel = Value; }
  TNotifyEvent OnMouseClickOutside;

  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  // Sees every message of the watched window before its previous procedure does.
  virtual void NewWndProc(TMessage& Message);

 private:
  friend struct TKxLikeMenuDlgTestProbe;  // the tests read the capture state and its timers
  void Unwatch();
  void OutsideCaptureTick(TObject* Sender);
  void DoStopTick(TObject* Sender);
  void RestartOutsideCapture();
  HWND DestHandle() const;

  TCustomForm* FOwnerForm = nullptr;
  TTimer* FOutsideCapture = nullptr;
  TTimer* FDoStop = nullptr;
  TWinControl* FDestWin = nullptr;
  int FHookId = 0;  // the watched window's hook (by identity)
  bool FCaptured = false;
  bool FStop = false;
  TKxAboutInfo FAboutInfo = aiKxSkinComponent;
  bool FAnyClickCancel = false;
};
