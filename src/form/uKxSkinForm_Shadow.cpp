// The skinned form's side of the drop shadow: deciding on each move, size, show and state change
// whether the shadow is rebuilt, stretched, moved or hidden.
#include "uKxSkinForm.h"

void TKxSkinForm::UpdateFormShadow(bool) {}

void TKxSkinForm::SetShadowEnabled(bool Value) {
  if (Value == FShadowEnabled) return;
  FShadowEnabled = Value;
  UpdateFormShadow(true);
}
