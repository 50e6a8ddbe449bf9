// Skinned virtual trees: the string and draw trees without a border and without native scroll
// bars. Their scroll state is mirrored into linked TKxSkinScrollBar controls (which in turn drive
// the tree's offsets), and focus and hover are reported to an optional TKxSkinBorderPanel that
// draws the frame around the tree.
#pragma once

#include <functional>

#include "uKxSkinIntf.h"
#include "uKxSkinPanel.h"
#include "uKxSkinScrollBar.h"
#include "vcl/VirtualTrees.h"

// The skin layer shared by both trees; Base is TVirtualStringTree or TVirtualDrawTree.
template <class Base>
class TKxSkinVirtualTreeT : public Base {
 public:
  explicit TKxSkinVirtualTreeT(TComponent* AOwner) : Base(AOwner) { this->SetBorderStyle(bsNone); }
  ~TKxSkinVirtualTreeT() override {
    UnlinkBar(FVScrollBar);
    UnlinkBar(FHScrollBar);
    if (FKxSkinBorderPanel) FKxSkinBorderPanel->RemoveFreeNotification(this);
  }

  TKxAboutInfo About() const { return FAboutInfo; }
  void SetAbout(TKxAboutInfo) {}
  TKxSkinScrollBar* VScrollBar() const { return FVScrollBar; }
  void SetVScrollBar(TKxSkinScrollBar* Value) { SetBar(FVScrollBar, Value); }
  TKxSkinScrollBar* HScrollBar() const { return FHScrollBar; }
  void SetHScrollBar(TKxSkinScrollBar* Value) { SetBar(FHScrollBar, Value); }
  TKxSkinBorderPanel* KxSkinBorderPanel() const { return FKxSkinBorderPanel; }
  void SetKxSkinBorderPanel(TKxSkinBorderPanel* Value) {
    if (Value == FKxSkinBorderPanel) return;
    if (FKxSkinBorderPanel) FKxSkinBorderPanel->RemoveFreeNotification(this);
    FKxSkinBorderPanel = Value;
    if (Value) {
      Value->FreeNotification(this);
      // The tree drives the frame; the panel's own mouse tracking would undo it.
      Value->SetCMMouse(false);
    }
  }
  // A bar is moving the tree (its change is being applied).
  bool LockUpdate() const { return FLockUpdate; }
  // Copies the tree's scroll state into the linked bars.
  void UpdateSkinScrollBars();

  TNotifyEvent OnScrollBarChange;  // Sender = the bar that moved the tree

  void UpdateScrollBars(bool DoRepaint) override {
    Base::UpdateScrollBars(DoRepaint);
    UpdateSkinScrollBars();
  }

 protected:
  void CreateParams(TCreateParams& Params) override {
    Base::CreateParams(Params);
    Params.Style &= ~DWORD(WS_HSCROLL | WS_VSCROLL);
  }
  void Dispatch(TMessage& M) override {
    if (M.Msg == WM_NCCALCSIZE && this->HandleAllocated()) {
      // The window layer adds the scroll styles when the tree sets its ranges; the bars are ours.
      HWND h = this->Handle();
      LONG style = GetWindowLong(h, GWL_STYLE);
      if (style & (WS_HSCROLL | WS_VSCROLL)) SetWindowLong(h, GWL_STYLE, style & ~LONG(WS_HSCROLL | WS_VSCROLL));
    }
    Base::Dispatch(M);
  }
  void DoScroll(int DeltaX, int DeltaY) override {
    Base::DoScroll(DeltaX, DeltaY);
    if (!FLockUpdate) UpdateSkinScrollBars();
  }
  void AlignControls(TControl* AControl, TRect& Rect) override {
    UpdateSkinScrollBars();
    Base::AlignControls(AControl, Rect);
  }
  void DoEnter() override {
    Base::DoEnter();
    if (FKxSkinBorderPanel) FKxSkinBorderPanel->UpdateFrame(false, true);
  }
  void DoExit() override {
    Base::DoExit();
    if (FKxSkinBorderPanel) FKxSkinBorderPanel->UpdateFrame(false, false);
  }
  void MouseEnter() override {
    Base::MouseEnter();
    if (FKxSkinBorderPanel) FKxSkinBorderPanel->UpdateFrame(true, true);
  }
  void MouseLeave() override {
    Base::MouseLeave();
    if (FKxSkinBorderPanel) FKxSkinBorderPanel->UpdateFrame(true, false);
  }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    Base::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FVScrollBar) FVScrollBar = nullptr;
    if (AComponent == FHScrollBar) FHScrollBar = nullptr;
    if (AComponent == FKxSkinBorderPanel) FKxSkinBorderPanel = nullptr;
  }
  // A linked bar moved: the tree follows.
  void ScrollBarChange(TObject* Sender);

 private:
  void SetBar(TKxSkinScrollBar*& Field, TKxSkinScrollBar* Value);
  void UnlinkBar(TKxSkinScrollBar* Bar) {
    if (!Bar) return;
    Bar->OnChange = nullptr;
    if (Bar->BindingWinControl() == this) Bar->SetBindingWinControl(nullptr);
    Bar->RemoveFreeNotification(this);
  }
  bool FLockUpdate = false;
  bool FInRealign = false;  // re-entrancy guard of the parent's re-arrangement
  TKxSkinScrollBar* FVScrollBar = nullptr;
  TKxSkinScrollBar* FHScrollBar = nullptr;
  TKxSkinBorderPanel* FKxSkinBorderPanel = nullptr;
  TKxAboutInfo FAboutInfo = aiKxSkinComponent;
};

class TKxSkinVirtualStringTree : public TKxSkinVirtualTreeT<TVirtualStringTree> {
  KX_CLASS(TKxSkinVirtualStringTree)
 public:
  explicit TKxSkinVirtualStringTree(TComponent* AOwner) : TKxSkinVirtualTreeT(AOwner) {}
};

class TKxSkinVirtualDrawTree : public TKxSkinVirtualTreeT<TVirtualDrawTree> {
  KX_CLASS(TKxSkinVirtualDrawTree)
 public:
  explicit TKxSkinVirtualDrawTree(TComponent* AOwner) : TKxSkinVirtualTreeT(AOwner) {}
};

extern template class TKxSkinVirtualTreeT<TVirtualStringTree>;
extern template class TKxSkinVirtualTreeT<TVirtualDrawTree>;
