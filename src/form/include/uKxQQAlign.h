// Edge docking: while being dragged the form cannot leave the work area on its anchored sides, and
// a form docked at an anchored edge slides out of sight, leaving a 2-pixel strip, until the mouse
// comes over it again.
//
// Every edge is measured against the work area of the monitor that holds the form (which need not
// start at 0, and need not be the primary monitor). The work area is remembered when the form
// docks, so a form slid out of sight keeps its monitor even though most of it lies outside.
#pragma once

#include "uKxSkinIntf.h"
#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/Sets.h"

class TForm;
class TTimer;

class TKxQQAlign : public TComponent {
  KX_CLASS(TKxQQAlign)
 public:
  // The owner must be the form. Creates the 30 ms timer and hooks the form's window procedure.
  explicit TKxQQAlign(TComponent* AOwner);
  // Frees the timer and takes the hook out of the form's chain.
  ~TKxQQAlign() override;

  // Published.
  TKxAboutInfo About() const { return FAboutInfo; }
  void SetAbout(TKxAboutInfo) {}
  bool Active() const { return FActive; }
  // Stores; the timer runs only while active and docked.
  void SetActive(bool Value);
  // The edges the form may dock at (akLeft, akTop, akRight; akBottom has no effect).
  TAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TAnchors Value) { FAnchors = Value; }

  // The edges the form is docked at now.
  TAnchors CurAnchors() const { return FCurAnchors; }
  // The work area the docked edges are measured against (screen coordinates).
  TRect WorkArea() const { return FWorkArea; }
  TTimer* Timer() const { return Ftimer; }

  // Installed on the form's window procedure chain.
  void WndProc(TMessage& Message, const TWndMethod& Next);
  // Clamps R (a proposed screen rectangle of the form) to the work area on the anchored sides and
  // works out the docked edges; the timer runs exactly while an edge is docked.
  void DoAlign(TRect& R);
  // The window under Pos, or the form's own window when Pos lies inside the form's client area.
  HWND FindCurHWMD(TPoint Pos) const;
  // Reveals the form while the mouse is over it, hides it against its docked edge otherwise.
  void fOnTimer(TObject* Sender);

 private:
  bool Designing() const;
  void WMMoving(TMessage& Message);
  void UpdateTimer();

  bool FActive = true;
  TForm* FForm = nullptr;
  TTimer* Ftimer = nullptr;
  TAnchors FCurAnchors;
  TKxAboutInfo FAboutInfo = aiKxSkinComponent;
  TAnchors FAnchors{akTop};
  TRect FWorkArea{};
  int FHookId = 0;
};

// Registers the docking component with the streaming system so forms can store it (idempotent).
void RegisterKxQQAlignClasses();
