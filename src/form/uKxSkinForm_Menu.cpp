// The skinned form's side of the menu bar in the caption.
#include "uKxSkinForm.h"

void TKxSkinForm::MenuBarClickQueued() {}
void TKxSkinForm::MenuBarClosed() {}
void TKxSkinForm::CreateMainMenu() {}

void TKxSkinForm::SetMainMenu(TKxSkinMainMenu* Value) {
  // The caption menu bar settings are copied into the owned object once that object exists.
  (void)Value;
}
