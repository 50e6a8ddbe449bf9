// The base component that hooks its owner form's window procedure: every message of the form
// passes through the virtual NewWndProc before the form sees it.
#pragma once

#include "uKxAliveGuard.h"
#include "vcl/Classes.h"
#include "vcl/Controls.h"

class TForm;

class TKxHookWindowProc : public TComponent {
  KX_CLASS(TKxHookWindowProc)
 public:
  // When not designing and AOwner is a form: DestForm := AOwner and the form's window procedure
  // chain gets this component's NewWndProc on top.
  explicit TKxHookWindowProc(TComponent* AOwner);
  // Takes the hook out of the form's chain again; hooks added after this one keep working, in
  // whatever order they are removed.
  ~TKxHookWindowProc() override;

  TForm* DestForm() const { return FDestForm; }

  // The replacement window method. The base passes the message on to the form's handling below
  // this hook (the saved window procedure); descendants call it for the normal handling.
  virtual void NewWndProc(TMessage& Message);

 protected:
  // Removes the hook at once (also called by the destructor); later messages no longer reach
  // NewWndProc. Safe to call twice and while a message is inside the chain.
  void UnhookDestForm();

  // Dead once this component is destroyed: a handler may free it while its message is running.
  // Descendants watch it around calls that may free them.
  TKxAliveGuard FAlive;

 private:
  void Dispatched(TMessage& Message, const TWndMethod& Next);

  // The part of the chain below this hook for the message being handled (nil outside a message).
  const TWndMethod* FOldWindowProc = nullptr;
  TForm* FDestForm = nullptr;
  int FHookId = 0;
};
