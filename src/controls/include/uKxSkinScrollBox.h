// The skinned scroll box: a transparent container whose children may extend past its client area.
// It has no scroll bars of its own: one or two separate skinned scroll bars are linked to it
// (usually placed beside it); the box keeps their ranges in step with the extent of its children,
// shows a bar exactly while the content exceeds the view in its direction, and moves the children
// when a bar moves. A child at client position (x, y) lies at (x + horizontal position,
// y + vertical position) of the scrolled content.
#pragma once

#include "uKxAliveGuard.h"
#include "uKxSkinPanel.h"
#include "uKxSkinScrollBar.h"

class TKxSkinScrollBox : public TKxSkinCustomPanel {
  KX_CLASS(TKxSkinScrollBox)
 public:
  explicit TKxSkinScrollBox(TComponent* AOwner);
  ~TKxSkinScrollBox() override;

  bool CanFocused() const { return FCanFocused; }
  void SetCanFocused(bool Value) { FCanFocused = Value; }
  TKxSkinScrollBar* HScrollBar() const { return FHScrollBar; }
  TKxSkinScrollBar* VScrollBar() const { return FVScrollBar; }
  // Links a bar (nil unlinks): the bar becomes unfocusable, enabled and hidden, the box takes over
  // its OnChange and OnLastChange, and the range is recomputed. A bar unlinked or replaced gets its
  // handlers back empty; a bar freed first is forgotten.
  void SetHScrollBar(TKxSkinScrollBar* Value);
  void SetVScrollBar(TKxSkinScrollBar* Value);

  // Recomputes both ranges (horizontal first).
  void UpDateScrollRange();
  // Scrolls to APosition through the linked bar (which clamps it); nothing without a bar or while
  // the bar has no page. The vertical one stops at Max - PageSize first.
  void HScroll(int APosition);
  void VScroll(int APosition);
  // Moves every child left (up) by Delta.
  void HScrollControls(int Delta);
  void VScrollControls(int Delta);
  // Scrolls a direct child that is cut off at an edge into view.
  void ScrollToControl(TControl* C);
  // One pixel higher and back, so that the parent re-arranges its aligned controls.
  void ReChange();

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

 protected:
  void GetHRange();
  void GetVRange();
  void OnHScrollBarChange(TObject* Sender);
  void OnVScrollBarChange(TObject* Sender);
  void OnHScrollBarLastChange(TObject* Sender);
  void OnVScrollBarLastChange(TObject* Sender);

  void AdjustClientRect(TRect& Rect) override;
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void CreateParams(TCreateParams& Params) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;
  void WMWindowPosChanged(TMessage& M) override;
  void CMVisibleChanged(TMessage& M) override;

  bool FCanFocused = false;
  bool FInCheckScrollBars = false;
  TKxSkinScrollBar* FVScrollBar = nullptr;
  TKxSkinScrollBar* FHScrollBar = nullptr;
  int FOldVScrollBarPos = 0;
  int FOldHScrollBarPos = 0;
  int FVSizeOffset = 0;
  int FHSizeOffset = 0;
  bool FClicksDisabled = false;

 private:
  friend struct TKxSkinScrollBoxTestProbe;
  // One direction of the range update (GetHRange / GetVRange).
  void UpdateRange(bool Horizontal);
  // Replaces the bar of one direction, unhooking the old one.
  void LinkBar(TKxSkinScrollBar*& Field, TKxSkinScrollBar* Value, bool Horizontal);
  void ScrollControls(bool Horizontal, int Delta);
  bool FUpdatingRange = false;  // the bar's change handler leaves the children to the range update
  TKxAliveGuard FAlive;
};
