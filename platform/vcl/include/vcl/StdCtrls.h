// Standard controls drawn by the component library itself: TLabel, TButton, TCheckBox.
#pragma once

#include "vcl/Controls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

// Declares three controls that the library paints itself: a label built on TGraphicControl, and a
// push button and a check box built on TCustomControl. Each one overrides Paint and Dispatch. The
// button and the check box also handle keys and Click, and the button adds mouse and focus
// handling. The label sends every text change through AdjustBounds instead of only repainting.
class TLabel : public TGraphicControl {
  KX_CLASS(TLabel)
 public:
  explicit TLabel(TComponent* AOwner);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool Value);
  // FFocusControl points to a control that the label refers to but does not own. Notification is
  // overridden together with it.
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* Value);
  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  void Paint() override;
  void Dispatch(TMessage& M) override;
  void TextChanged() override { AdjustBounds(); }
  void AdjustBounds();

 private:
  TAlignment FAlignment = taLeftJustify;
  // AutoSize starts as true, so a new label runs its AdjustBounds logic on each text change.
  bool FAutoSize = true;
  bool FWordWrap = false;
  bool FTransparent = false;
  bool FShowAccelChar = true;
  TWinControl* FFocusControl = nullptr;
};

// A push button; Default answers Enter and Cancel answers Esc anywhere on the form; a nonzero
// ModalResult closes a modal form.
class TButton : public TCustomControl {
  KX_CLASS(TButton)
 public:
  explicit TButton(TComponent* AOwner);
  bool Default() const { return FDefault; }
  void SetDefault(bool Value);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  void Click() override;

 protected:
  void Paint() override;
  void Dispatch(TMessage& M) override;
  // KeyDown takes the key by reference, so the button can change or clear the key it handles.
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void CMEnter(TMessage& M) override;
  void CMExit(TMessage& M) override;

 private:
  bool FDefault = false;
  bool FCancel = false;
  // FPressed is private state next to the MouseDown and MouseUp overrides, and it is separate from
  // the Default and Cancel flags.
  bool FPressed = false;
  TModalResult FModalResult = mrNone;
};

class TCheckBox : public TCustomControl {
  KX_CLASS(TCheckBox)
 public:
  explicit TCheckBox(TComponent* AOwner);
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  void Click() override;

 protected:
  void Paint() override;
  void Dispatch(TMessage& M) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;

 private:
  bool FChecked = false;
};
