// The skinned form's side of the layered picture border: showing, hiding and moving the border
// windows with the form.
#include "uKxSkinForm.h"

void TKxSkinForm::BorderMove() {}
void TKxSkinForm::BorderShow() {}
void TKxSkinForm::BorderHide() {}
void TKxSkinForm::BorderMinimize() {}
void TKxSkinForm::BorderRestore() {}
void TKxSkinForm::BorderRealign() {}

void TKxSkinForm::SetImageBorder(TKxFormLayerBorder* Value) {
  FImageBorder = Value;
  TForm* f = DestForm();
  if (FActive && FImageBorder && f && f->Visible() && !FShadowEnabled) BorderShow();
}
