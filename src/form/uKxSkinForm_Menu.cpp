// The skinned form's side of the menu bar in the caption: the owned settings object, the caption
// buttons of the entries (made at the next non-client paint after a reset), the close notice of a
// drop-down with the queued click of a neighbour (timer 3334, 20 ms), and the accelerators.
#include "uKxMessages.h"
#include "uKxSkinForm.h"
#include "uKxSkinMainMenu.h"
#include "uKxSkinMenu.h"

void TKxSkinForm::MenuBarCreate() {
  if (!FMainMenu) FMainMenu = new TKxSkinMainMenu(this);
}

void TKxSkinForm::MenuBarFree() {
  TKxSkinMainMenu* m = FMainMenu;
  FMainMenu = nullptr;
  delete m;
}

void TKxSkinForm::MenuBarReset() {
  if (FMainMenu) FMainMenu->Reset();
}

void TKxSkinForm::MenuBarNotification(TComponent* AComponent) {
  if (!FMainMenu || !AComponent) return;
  if (AComponent == FMainMenu->MainMenu()) FMainMenu->SetMainMenu(nullptr);
  if (AComponent == reinterpret_cast<TComponent*>(FMainMenu->MenuSkin())) FMainMenu->SetMenuSkin(nullptr);
}

void TKxSkinForm::CreateMainMenu() {
  if (!FMainMenu || FMainMenu->Done() || !FActive) return;
  TForm* f = DestForm();
  if (!f || f->ComponentState().Contains(csDestroying)) return;
  // Without a main menu this only takes the old entries away.
  FMainMenu->Build();
  TNCCtrlPos* pos = FMainMenu->Pos();
  int x = pos->XValue();
  for (int i = 0; i < FMainMenu->Count(); ++i) {
    TKxMainMenuData* d = FMainMenu->MenuList(i);
    auto* item = new TKxSkinNCMenuItem(f, d, FMainMenu);
    d->NCMenuItem = item;
    item->Pos()->SetAlign(pos->Align());
    item->Pos()->SetXValue(x);
    item->Pos()->SetYValue(pos->YValue());
    item->SetGroupIndex(99);
    // Entries read left to right in menu order from either edge.
    const int step = item->Pos()->Width() + FMainMenu->Space();
    x += pos->Align() == caRight ? -step : step;
  }
}

void TKxSkinForm::MenuBarClosed() {
  if (!FMainMenu || !FMainMenu->MainMenu()) return;
  if (!FMainMenu->MenuClosed()) return;
  if (HWND h = FormHandle()) SetTimer(h, KX_TIMER_MENUCLICK, 20, nullptr);
}

void TKxSkinForm::MenuBarClickQueued() {
  if (FMainMenu) FMainMenu->ClickQueued();
}

void TKxSkinForm::SetMainMenu(TKxSkinMainMenu* Value) {
  if (FMainMenu && Value && Value != FMainMenu) FMainMenu->Assign(Value);
}

bool TKxSkinForm::MenuBarDialogKey(TMessage& Message) {
  if (!FMainMenu || !FMainMenu->MainMenu()) return false;
  if (!FMainMenu->ClickAccelerator(unsigned(Message.WParam))) return false;
  Message.Result = 1;
  return true;
}
