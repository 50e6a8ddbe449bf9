// TLabel, TButton and TCheckBox drawn with the canvas.
#include "vcl/StdCtrls.h"

#include "vcl/TypInfo.h"

namespace {
// The Alignment property is stored in form text under these names rather than as a number, and the
// writer looks each name up from the property's ordinal.
const TEnumInfo TLabelAlignmentInfo{"TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}};
}

// ---------------------------------------------------------------------------------------------
// TLabel
// ---------------------------------------------------------------------------------------------
TClass TLabel::StaticClass() {
  // Built once, on the first call, through a function-local static. It registers the published
  // properties, each with its getter and setter, and the streaming code finds them through this
  // class info. FocusControl is registered as a reference typed to TWinControl.
  static const TClass c =
      TClassBuilder<TLabel>("TLabel", TGraphicControl::StaticClass())
          .Component()
          .Enum("Alignment", &TLabelAlignmentInfo, &TLabel::Alignment, &TLabel::SetAlignment, taLeftJustify)
          .Bool("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize, true)
          .Bool("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap, false)
          .Bool("Transparent", &TLabel::Transparent, &TLabel::SetTransparent, false)
          .Bool("ShowAccelChar", &TLabel::ShowAccelChar, &TLabel::SetShowAccelChar, true)
          .Reference("FocusControl", &TWinControl::StaticClass, &TLabel::FocusControl, &TLabel::SetFocusControl)
          .Build();
  return c;
}

// Default size is 65x17. csOpaque matches Paint, which fills the whole client rect unless the
// label is transparent, and SetTransparent keeps the flag in step with that.
TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle.Include(csOpaque);
  FControlStyle.Include(csReplicatable);
  FWidth = 65;
  FHeight = 17;
  // Makes the background fill in Paint use the parent's colour.
  SetParentColor(true);
}

void TLabel::SetAlignment(TAlignment V) {
  FAlignment = V;
  Invalidate();
}
// Only the bounds are recomputed here. AdjustBounds does nothing when AutoSize is being turned
// off, so the label keeps its current size.
void TLabel::SetAutoSize(bool V) {
  FAutoSize = V;
  AdjustBounds();
}
// Word wrap changes both the measured size (AdjustBounds wraps at FWidth) and the drawing format
// (word break instead of single line), so both steps are needed.
void TLabel::SetWordWrap(bool V) {
  FWordWrap = V;
  AdjustBounds();
  Invalidate();
}
void TLabel::SetTransparent(bool V) {
  // An unchanged value returns early, skipping the style change and the repaint.
  if (FTransparent == V) return;
  FTransparent = V;
  if (V) FControlStyle.Exclude(csOpaque);
  else FControlStyle.Include(csOpaque);
  Invalidate();
}
void TLabel::SetShowAccelChar(bool V) {
  FShowAccelChar = V;
  Invalidate();
}
// The old target's free notification is removed first, and the new target is asked to notify this
// label, so Notification can clear the pointer when that control is freed.
void TLabel::SetFocusControl(TWinControl* V) {
  if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
  FFocusControl = V;
  if (V) V->FreeNotification(this);
}

void TLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  // Without this the label would keep a dangling FocusControl and use it for its next accelerator.
  if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

// Skipped while csLoading is set, which is the case while the form reader applies properties. With
// word wrap the measuring rect keeps the current width; without it the width starts at 0, so
// tfCalcRect returns the single-line text extent. An empty caption is measured as a space, so the
// height is one line rather than zero.
void TLabel::AdjustBounds() {
  if (!FAutoSize || ComponentState().Contains(csLoading)) return;
  TRect r = Rect(0, 0, FWordWrap ? FWidth : 0, 0);
  std::string t = Caption().empty() ? " " : Caption();
  // The canvas must carry the label's font before measuring, otherwise the text extent comes out
  // in whatever font the canvas last held.
  Canvas()->Font()->Assign(Font());
  TTextFormat f{tfCalcRect};
  if (FWordWrap) f.Include(tfWordBreak);
  if (!FShowAccelChar) f.Include(tfNoPrefix);
  Canvas()->TextRect(r, t, f);
  int left = FLeft;
  // Keeps the anchored edge fixed. With FLeft=10, FWidth=65 and a measured width of 40,
  // right-justify gives left=35, so the right edge stays at 75; centre gives 10+25/2=22 (integer
  // division).
  if (FAlignment == taRightJustify) left = FLeft + FWidth - r.Width();
  else if (FAlignment == taCenter) left = FLeft + (FWidth - r.Width()) / 2;
  SetBounds(left, FTop, r.Width(), r.Height());
}

void TLabel::Paint() {
  TRect r = ClientRect();
  // A transparent label skips the fill, so whatever lies beneath shows through.
  if (!FTransparent) {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->FillRect(r);
  }
  // A clear brush stops TextRect from painting a background box behind the glyphs.
  Canvas()->Brush()->SetStyle(bsClear);
  Canvas()->Font()->Assign(Font());
  if (!Enabled()) Canvas()->Font()->SetColor(clGrayText);
  TTextFormat f;
  // Alignment maps to tfCenter, tfRight or tfLeft. Without word wrap the text is forced onto a
  // single line, as in AdjustBounds.
  f.Include(FAlignment == taCenter ? tfCenter : FAlignment == taRightJustify ? tfRight : tfLeft);
  if (FWordWrap) f.Include(tfWordBreak);
  else f.Include(tfSingleLine);
  if (!FShowAccelChar) f.Include(tfNoPrefix);
  std::string t = Caption();
  Canvas()->TextRect(r, t, f);
}

// The label never takes focus itself. A matching accelerator moves focus to FocusControl, and
// Result=1 marks the character as handled. CM_DIALOGCHAR is never passed to the base class,
// whether or not it is handled.
void TLabel::Dispatch(TMessage& M) {
  if (M.Msg == CM_DIALOGCHAR) {
    if (FFocusControl && Enabled() && FShowAccelChar && IsAccel(WORD(M.WParam), Caption()) && FFocusControl->CanFocus()) {
      FFocusControl->SetFocus();
      M.Result = 1;
    }
    return;
  }
  TGraphicControl::Dispatch(M);
}

// ---------------------------------------------------------------------------------------------
// TButton
// ---------------------------------------------------------------------------------------------
TClass TButton::StaticClass() {
  // One-time class registration. The base is TCustomControl, so the button is a windowed,
  // focusable control.
  static const TClass c = TClassBuilder<TButton>("TButton", TCustomControl::StaticClass())
                              .Component()
                              .Bool("Default", &TButton::Default, &TButton::SetDefault, false)
                              .Bool("Cancel", &TButton::Cancel, &TButton::SetCancel, false)
                              .Int("ModalResult", &TButton::ModalResult, &TButton::SetModalResult, 0)
                              .Build();
  return c;
}

TButton::TButton(TComponent* AOwner) : TCustomControl(AOwner) {
  // The whole style set is assigned, replacing whatever the base constructor put there. Default
  // size is 75x25.
  FControlStyle = {csSetCaption, csDoubleClicks, csOpaque, csCaptureMouse, csClickEvents};
  FWidth = 75;
  FHeight = 25;
  SetTabStop(true);
  SetColor(clBtnFace);
}

// Paint draws an extra outer frame for the default button, so a change needs a repaint.
void TButton::SetDefault(bool V) {
  FDefault = V;
  Invalidate();
}

// The parent form's ModalResult is set before the base Click runs. mrNone, or a button with no
// parent form, leaves the form untouched.
void TButton::Click() {
  TCustomForm* f = GetParentForm();
  if (f && FModalResult != mrNone) f->SetModalResult(FModalResult);
  TCustomControl::Click();
}

// The frame is drawn in layers. The default or focused outline and the pressed shadow each shrink
// r by one pixel on every side before the next layer is drawn.
void TButton::Paint() {
  TRect r = ClientRect();
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  if (FDefault || Focused()) {
    c->Brush()->SetColor(clWindowFrame);
    c->FrameRect(r);
    InflateRect(r, -1, -1);
  }
  if (FPressed) {
    c->Brush()->SetColor(clBtnShadow);
    c->FrameRect(r);
    InflateRect(r, -1, -1);
  } else {
    Frame3D(c, r, clBtnHighlight, cl3DDkShadow, 1);
    Frame3D(c, r, Color(), clBtnShadow, 1);
  }
  c->Font()->Assign(Font());
  if (!Enabled()) c->Font()->SetColor(clGrayText);
  c->Brush()->SetStyle(bsClear);
  TRect tr = r;
  // While pressed, the caption shifts one pixel right and down, so it looks pushed in.
  if (FPressed) OffsetRect(tr, 1, 1);
  std::string t = Caption();
  c->TextRect(tr, t, TTextFormat{tfCenter, tfVerticalCenter, tfSingleLine});
  if (Focused()) {
    // The focus rectangle sits two pixels inside the bevels.
    InflateRect(r, -2, -2);
    c->DrawFocusRect(r);
  }
}

void TButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && Enabled()) {
    // A left click on an enabled button takes focus first. Repaint rather than Invalidate makes
    // the pressed look appear at once.
    if (CanFocus() && !Focused()) SetFocus();
    FPressed = true;
    Repaint();
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The pressed state is cleared only if this button set it in MouseDown.
  if (Button == mbLeft && FPressed) {
    FPressed = false;
    Invalidate();
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TButton::KeyDown(WORD& Key, TShiftState Shift) {
  // The base handler runs first. If it zeroes Key, the space check fails and no click happens.
  // Setting Key to 0 consumes the key.
  TCustomControl::KeyDown(Key, Shift);
  if (Key == VK_SPACE) {
    Key = 0;
    Click();
  }
}

// Focus changes both the outer frame and the focus rectangle in Paint, so entering and leaving
// focus both repaint.
void TButton::CMEnter(TMessage& M) {
  Invalidate();
  TCustomControl::CMEnter(M);
}
void TButton::CMExit(TMessage& M) {
  Invalidate();
  TCustomControl::CMExit(M);
}

void TButton::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_DIALOGKEY: {
      WORD key = WORD(M.WParam);
      // Enter clicks the default or the focused button, and Escape clicks a Cancel button. Both
      // need no shift modifiers and a focusable button, and a key that is not handled leaves
      // Result unchanged.
      if (((key == VK_RETURN && (FDefault || Focused())) || (key == VK_ESCAPE && FCancel)) &&
          KeyDataToShiftState(M.LParam).Empty() && CanFocus()) {
        Click();
        M.Result = 1;
      }
      return;
    }
    case CM_DIALOGCHAR:
      if (IsAccel(WORD(M.WParam), Caption()) && CanFocus()) {
        Click();
        M.Result = 1;
      }
      return;
    case WM_GETDLGCODE:
      // Tells the dialog code whether this button acts as the default push button.
      M.Result = DLGC_BUTTON | (FDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Falls through to the base class after the repaint, so normal focus handling still runs.
      Invalidate();
      break;
    default: break;
  }
  TCustomControl::Dispatch(M);
}

// ---------------------------------------------------------------------------------------------
// TCheckBox
// ---------------------------------------------------------------------------------------------
TClass TCheckBox::StaticClass() {
  // Registers Checked as the only published property added here.
  static const TClass c = TClassBuilder<TCheckBox>("TCheckBox", TCustomControl::StaticClass())
                              .Component()
                              .Bool("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked, false)
                              .Build();
  return c;
}

TCheckBox::TCheckBox(TComponent* AOwner) : TCustomControl(AOwner) {
  // The style set is replaced outright, and the default size is 97x17.
  FControlStyle = {csSetCaption, csDoubleClicks, csCaptureMouse, csClickEvents};
  FWidth = 97;
  FHeight = 17;
  SetTabStop(true);
  SetParentColor(true);
}

void TCheckBox::SetChecked(bool V) {
  // An unchanged value returns early, avoiding a needless repaint.
  if (FChecked == V) return;
  FChecked = V;
  Invalidate();
}

void TCheckBox::Click() {
  // The state toggles before the base Click, so click handlers already see the new Checked value.
  SetChecked(!FChecked);
  TCustomControl::Click();
}

void TCheckBox::KeyDown(WORD& Key, TShiftState Shift) {
  // As in TButton: the base handler runs first, and a space that survives it is consumed and
  // clicks.
  TCustomControl::KeyDown(Key, Shift);
  if (Key == VK_SPACE) {
    Key = 0;
    Click();
  }
}

void TCheckBox::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  // The 13-pixel box is centred vertically. With a height of 17, top=(17-13)/2=2, and the box
  // spans x 1..14.
  int s = 13, top = (r.Height() - s) / 2;
  TRect box = Bounds(1, top, s, s);
  c->Brush()->SetColor(Enabled() ? clWindow : clBtnFace);
  c->Pen()->SetColor(clBtnShadow);
  c->Rectangle(box);
  if (FChecked) {
    c->Pen()->SetColor(clWindowText);
    c->Pen()->SetWidth(2);
    // Check mark drawn at offsets inside the box with a 2-pixel pen. The pen width goes back to 1
    // afterwards, so later drawing on the canvas is not thickened.
    c->Polyline({Point(box.Left + 3, box.Top + 6), Point(box.Left + 5, box.Top + 9), Point(box.Left + 10, box.Top + 3)});
    c->Pen()->SetWidth(1);
  }
  c->Font()->Assign(Font());
  if (!Enabled()) c->Font()->SetColor(clGrayText);
  c->Brush()->SetStyle(bsClear);
  // The caption starts at x=19, which is the box size 13 plus a 6-pixel gap.
  TRect tr = Rect(s + 6, 0, r.Right, r.Bottom);
  std::string t = Caption();
  c->TextRect(tr, t, TTextFormat{tfLeft, tfVerticalCenter, tfSingleLine});
  if (Focused()) {
    // The second TextRect call with tfCalcRect only measures, shrinking tr to the text's extent.
    // Widening it by one pixel on each side lets the focus rectangle frame just the caption.
    c->TextRect(tr, t, TTextFormat{tfLeft, tfVerticalCenter, tfSingleLine, tfCalcRect});
    InflateRect(tr, 1, 0);
    c->DrawFocusRect(tr);
  }
}

void TCheckBox::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_DIALOGCHAR:
      // An accelerator both focuses and toggles the box, unlike TLabel, which only moves focus.
      if (IsAccel(WORD(M.WParam), Caption()) && CanFocus()) {
        SetFocus();
        Click();
        M.Result = 1;
      }
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Invalidate();
      break;
    default: break;
  }
  TCustomControl::Dispatch(M);
}
