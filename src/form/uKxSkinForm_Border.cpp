// The skinned form's side of the layered picture border: showing, hiding and moving the border
// windows with the form. While the drop shadow is on the border is never shown.
#include "uKxFormBorder.h"
#include "uKxMessages.h"
#include "uKxSkinForm.h"

namespace {

TRect FormWindowRect(TForm* F) {
  RECT r{};
  if (F->HandleAllocated() && GetWindowRect(F->WindowHandle(), &r)) return r;
  return TRect{F->Left(), F->Top(), F->Left() + F->Width(), F->Top() + F->Height()};
}

}  // namespace

bool TKxSkinForm::OpaqueImageBorder() const { return FImageBorder && !FImageBorder->Transparent(); }

void TKxSkinForm::ApplyOpaqueBorderFrame() {
  if (!OpaqueImageBorder()) return;
  // The border windows replace the frame: the form is flat, without sizing band or rounded corners.
  FFlatFrame = true;
  FHitTestWidth = 0;
  SetFramWidth(0);
  FRoundWindow = false;
}

void TKxSkinForm::BorderMove() {
  TForm* f = DestForm();
  if (!FImageBorder || !f) return;
  if (FShadowEnabled) {
    FImageBorder->Hide();
    return;
  }
  TRect r = FormWindowRect(f);
  FImageBorder->MoveWithForm(r.Left, r.Top);
}

void TKxSkinForm::BorderMoveTo(int X, int Y) {
  if (!FImageBorder) return;
  if (FShadowEnabled) {
    FImageBorder->Hide();
    return;
  }
  FImageBorder->MoveWithForm(X, Y);
}

void TKxSkinForm::BorderSize() {
  if (!FImageBorder) return;
  if (FShadowEnabled) {
    FImageBorder->Hide();
    return;
  }
  FImageBorder->SetBoundsWithForm();
}

void TKxSkinForm::BorderShow() {
  TForm* f = DestForm();
  if (!FImageBorder || !f || !FActive) return;
  if (FShadowEnabled) {
    FImageBorder->Hide();
    return;
  }
  if (OpaqueImageBorder() && (FFramWidth != 0 || FRoundWindow || FHitTestWidth != 0)) {
    ApplyOpaqueBorderFrame();
    FRgnChanged = true;
    if (f->HandleAllocated())
      SetWindowPos(f->WindowHandle(), nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  FImageBorder->InitFrame(f);
  FImageBorder->ShowWithForm(&FNCCtrlList);
}

void TKxSkinForm::BorderHide() {
  if (FImageBorder) FImageBorder->Hide();
}

void TKxSkinForm::BorderMinimize() {
  if (FImageBorder) FImageBorder->Minimizing();
}

void TKxSkinForm::BorderRestore() {
  if (!FImageBorder) return;
  if (FShadowEnabled) {
    FImageBorder->Hide();
    return;
  }
  FImageBorder->Restoring();
}

void TKxSkinForm::BorderRealign() {
  if (!FImageBorder) return;
  if (FShadowEnabled) {
    FImageBorder->Hide();
    return;
  }
  FImageBorder->ReAlign();
}

void TKxSkinForm::BorderInvalidate() {
  if (!OpaqueImageBorder()) return;
  if (TkxFormLayerWindow* top = FImageBorder->Window(lbtTop)) top->Perform(MM_INVALIDATE, 0, 0);
}

void TKxSkinForm::BorderNotification(TComponent* AComponent) {
  if (FImageBorder && AComponent == FImageBorder) FImageBorder = nullptr;
}

void TKxSkinForm::BorderDetach(bool FormGoing) {
  // Freed together with its form, the border may have gone first without telling this component
  // (components of one owner are not notified of each other's removal then).
  if (!IsLiveLayerBorder(FImageBorder)) FImageBorder = nullptr;
  if (!FImageBorder) return;
  // The border keeps no reference to this component's control list once it is gone.
  FImageBorder->SetNCCtrlList(nullptr);
  if (!FormGoing) FImageBorder->FreeLayerWindow();
  if (FImageBorder != Owner()) FImageBorder->RemoveFreeNotification(this);
  FImageBorder = nullptr;
}

void TKxSkinForm::SetImageBorder(TKxFormLayerBorder* Value) {
  if (Value == FImageBorder) return;
  if (FImageBorder) {
    FImageBorder->RemoveFreeNotification(this);
    FImageBorder->FreeLayerWindow();
  }
  FImageBorder = Value;
  if (FImageBorder) FImageBorder->FreeNotification(this);
  TForm* f = DestForm();
  if (FActive && FImageBorder && f && f->Visible() && !FShadowEnabled) BorderShow();
}

TPoint TKxSkinForm::BorderTileOffset() const {
  if (!FImageBorder || FImageBorder->StretchKind() != skTile) return TPoint{0, 0};
  return TPoint{FFramWidth - FImageBorder->Size()->Left(), ScaledTitleHeight() - FImageBorder->Size()->Top()};
}
