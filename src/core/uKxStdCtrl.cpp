// The window-procedure hook base of the skinned form components.
#include "uKxStdCtrl.h"

#include "vcl/Forms.h"
#include "vcl/TypInfo.h"

TClass TKxHookWindowProc::StaticClass() {
  static const TClass c =
      TClassBuilder<TKxHookWindowProc>("TKxHookWindowProc", TComponent::StaticClass()).Component().Build();
  return c;
}

TKxHookWindowProc::TKxHookWindowProc(TComponent* AOwner) : TComponent(AOwner) {
  bool designing = ComponentState().Contains(csDesigning) ||
                   (AOwner && AOwner->ComponentState().Contains(csDesigning));
  if (designing) return;
  auto* form = dynamic_cast<TForm*>(AOwner);
  if (!form) return;
  FDestForm = form;
  FHookId = form->HookWindowProc([this](TMessage& M, const TWndMethod& Next) { Dispatched(M, Next); });
}

TKxHookWindowProc::~TKxHookWindowProc() {
  UnhookDestForm();
}

void TKxHookWindowProc::UnhookDestForm() {
  if (!FDestForm || FHookId == 0) return;
  // While the form is being destroyed its control part is already gone (owned components are
  // freed by the component base last) and its chain was switched off with it.
  if (!FDestForm->ComponentState().Contains(csDestroying)) FDestForm->UnhookWindowProc(FHookId);
  FHookId = 0;
}

void TKxHookWindowProc::Dispatched(TMessage& Message, const TWndMethod& Next) {
  // Messages nest (a handler may send another message to the form): keep the outer one's link.
  const TWndMethod* outer = FOldWindowProc;
  FOldWindowProc = &Next;
  struct Restore {
    TKxHookWindowProc* Self;
    TKxAliveGuard::TWatcher Alive;
    const TWndMethod* Value;
    ~Restore() {
      if (Alive) Self->FOldWindowProc = Value;
    }
  } restore{this, FAlive.Watch(), outer};
  NewWndProc(Message);
}

void TKxHookWindowProc::NewWndProc(TMessage& Message) {
  if (FOldWindowProc) {
    if (*FOldWindowProc) (*FOldWindowProc)(Message);
    return;
  }
  // Called outside a message of the chain: the form's own handling.
  if (FDestForm && FHookId != 0) FDestForm->WndProc(Message);
}
