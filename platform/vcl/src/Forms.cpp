// TCustomForm: top-level windows from the border style and icons, showing and positioning,
// activation and focus bookkeeping, modal showing, closing with its actions, layered forms.
#include "vcl/Forms.h"

#include <algorithm>

#include "ControlsInternal.h"
#include "vcl/Menus.h"
#include "vcl/TypInfo.h"
#include "win/Menus.h"

// Each table lists a type's identifiers in ordinal order, so an enum or set value is converted to
// and from its name by its position in the list.
const TEnumInfo TFormBorderStyleInfo{"TFormBorderStyle",
                                     {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"}};
const TEnumInfo TPositionInfo{"TPosition",
                              {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
                               "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"}};
const TEnumInfo TWindowStateInfo{"TWindowState", {"wsNormal", "wsMinimized", "wsMaximized"}};
const TEnumInfo TFormStyleInfo{"TFormStyle", {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"}};
const TEnumInfo TBorderIconInfo{"TBorderIcon", {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"}};

// The class record is built once, on first call, and reused after that. The last argument of each
// entry is its default value. ClientWidth and ClientHeight can be read and set by name but are
// marked never stored, so they are not streamed out. BorderIcons defaults to the mask of the
// system menu, minimize and maximize icons.
TClass TCustomForm::StaticClass() {
  static const TClass c =
      TClassBuilder<TCustomForm>("TCustomForm", TScrollingWinControl::StaticClass())
          .Enum("BorderStyle", &TFormBorderStyleInfo, &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle,
                bsSizeable)
          .Set("BorderIcons", &TBorderIconInfo, &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons,
               TBorderIcons{biSystemMenu, biMinimize, biMaximize}.Mask())
          .Int("ClientWidth", &TCustomForm::ClientWidthValue, &TCustomForm::SetClientWidthValue)
          .NeverStored()
          .Int("ClientHeight", &TCustomForm::ClientHeightValue, &TCustomForm::SetClientHeightValue)
          .NeverStored()
          .Enum("Position", &TPositionInfo, &TCustomForm::Position, &TCustomForm::SetPosition, poDesigned)
          .Enum("WindowState", &TWindowStateInfo, &TCustomForm::WindowState, &TCustomForm::SetWindowState, wsNormal)
          .Enum("FormStyle", &TFormStyleInfo, &TCustomForm::FormStyle, &TCustomForm::SetFormStyle, fsNormal)
          .Bool("AlphaBlend", &TCustomForm::AlphaBlend, &TCustomForm::SetAlphaBlend, false)
          .Int("AlphaBlendValue", &TCustomForm::AlphaBlendValue, &TCustomForm::SetAlphaBlendValue, 255)
          .Bool("TransparentColor", &TCustomForm::TransparentColor, &TCustomForm::SetTransparentColor, false)
          .Color("TransparentColorValue", &TCustomForm::TransparentColorValue,
                 &TCustomForm::SetTransparentColorValue, clNone)
          .Bool("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview, false)
          .Bool("Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled, true)
          .Int("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch, 96)
          .Reference("Menu", &TMainMenu::StaticClass, &TCustomForm::Menu, &TCustomForm::SetMenu)
          .Build();
  return c;
}

TClass TForm::StaticClass() {
  static const TClass c = TClassBuilder<TForm>("TForm", TCustomForm::StaticClass()).Component().Build();
  return c;
}

TForm::TForm(TComponent* AOwner) : TCustomForm(AOwner) {}

TCustomForm::TCustomForm(TComponent* AOwner) : TScrollingWinControl(AOwner), FCanvas(new TCanvas) {
  // fsCreating is set only while the constructor body runs. The form starts hidden, with its own
  // font and the button-face colour.
  FFormState.Include(fsCreating);
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FVisible = false;
  SetParentFont(false);
  SetColor(clBtnFace);
  // The default bounds are written straight to the fields, so no setter or resize logic runs while
  // the form is being constructed.
  FLeft = 0, FTop = 0, FWidth = 320, FHeight = 240;
  if (Screen) Screen->AddForm(this);
  FFormState.Exclude(fsCreating);
}

TCustomForm::~TCustomForm() {
  // An exception escaping a destructor would end the program, so any error from OnDestroy is
  // reported through Application instead. Application and Screen then drop their references before
  // the children and the window go away.
  Destroying();
  if (OnDestroy) {
    try {
      OnDestroy(this);
    } catch (std::exception& e) {
      if (Application) Application->ShowException(e);
    }
  }
  if (Application) Application->FormDestroyed(this);
  if (Screen) Screen->RemoveForm(this);
  // Children go first while the form's own parts still exist.
  while (ControlCount() > 0) {
    // The last child is taken each time, so removing it never shifts the index of a child still
    // waiting its turn.
    TControl* c = Controls(ControlCount() - 1);
    RemoveControl(c);
    delete c;
  }
  // Removing the free notification stops the menu from calling back into this form once it is
  // gone.
  if (FMenu) FMenu->RemoveFreeNotification(this);
  // The menu is unbound only if it is still bound to this form's window. The window's menu is
  // detached before DestroyHandle.
  if (FMenu && FMenu->WindowHandle() == WindowHandle()) FMenu->SetWindowHandle(nullptr);
  if (HandleAllocated() && GetMenu(WindowHandle())) ::SetMenu(WindowHandle(), nullptr);
  DestroyHandle();
  delete FCanvas;
  FCanvas = nullptr;
}

void TCustomForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

// ----- window ------------------------------------------------------------------------------------
void TCustomForm::CreateParams(TCreateParams& P) {
  // A form is a top-level window, so the child, group, tab-stop and control-parent styles
  // inherited from the control base are removed. The owner window is the main form when its handle
  // exists. Otherwise it is the application window, unless the main form shows on the taskbar. For
  // example, bsSizeable with the default icons gives WS_CAPTION, WS_THICKFRAME, WS_SYSMENU,
  // WS_MINIMIZEBOX and WS_MAXIMIZEBOX.
  TScrollingWinControl::CreateParams(P);
  P.Style &= ~DWORD(WS_CHILD | WS_GROUP | WS_TABSTOP | WS_CLIPSIBLINGS);
  P.Style |= WS_CLIPCHILDREN;
  P.ExStyle &= ~DWORD(WS_EX_CONTROLPARENT);
  P.WndParent = nullptr;
  if (Application && Application->MainForm() && Application->MainForm() != this &&
      Application->MainForm()->HandleAllocated())
    P.WndParent = Application->MainForm()->WindowHandle();
  else if (Application && Application->MainForm() != this && !Application->MainFormOnTaskBar())
    P.WndParent = Application->Handle();
  switch (FBorderStyle) {
    case bsNone: P.Style |= WS_POPUP; break;
    case bsSingle:
    case bsToolWindow: P.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable:
    case bsSizeToolWin: P.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
      P.Style |= WS_POPUP | WS_CAPTION;
      P.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      break;
  }
  if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin) P.ExStyle |= WS_EX_TOOLWINDOW;
  if (FBorderStyle != bsNone && FBorderIcons.Contains(biSystemMenu)) {
    P.Style |= WS_SYSMENU;
    // Minimize and maximize boxes are added only for bsSingle and bsSizeable. Dialogs and tool
    // windows get at most the system menu.
    if (FBorderStyle != bsDialog && FBorderStyle != bsToolWindow && FBorderStyle != bsSizeToolWin) {
      if (FBorderIcons.Contains(biMinimize)) P.Style |= WS_MINIMIZEBOX;
      if (FBorderIcons.Contains(biMaximize)) P.Style |= WS_MAXIMIZEBOX;
    }
  }
  // The help button is honoured only on bsDialog forms.
  if (FBorderIcons.Contains(biHelp) && FBorderStyle == bsDialog) P.ExStyle |= WS_EX_CONTEXTHELP;
  if (FFormStyle == fsStayOnTop) P.ExStyle |= WS_EX_TOPMOST;
  // This matches the rule in ApplyLayered, so a new window already has the layered style that
  // ApplyLayered would set.
  if (FAlphaBlend || FTransparentColor) P.ExStyle |= WS_EX_LAYERED;
  // WS_EX_APPWINDOW is set for the main form, or when there is no Application.
  if (!Application || Application->MainForm() == this) P.ExStyle |= WS_EX_APPWINDOW;
}

void TCustomForm::CreateWnd() {
  // A recreated window has no layered attributes and no menu, so both are applied again to each
  // new handle.
  TScrollingWinControl::CreateWnd();
  ApplyLayered();
  if (FMenu) {
    FMenu->SetWindowHandle(WindowHandle());
    ::SetMenu(WindowHandle(), FMenu->Handle());
    DrawMenuBar(WindowHandle());
  }
  UpdateBounds();
}

void TCustomForm::ApplyLayered() {
  // Nothing is done before the handle exists; CreateWnd calls this again once it does. The style
  // is written only when it differs. A clNone key falls back to black, but the key takes effect
  // only with LWA_COLORKEY. Alpha is 255 when blending is off.
  if (!HandleAllocated()) return;
  HWND h = WindowHandle();
  LONG_PTR ex = GetWindowLongPtr(h, GWL_EXSTYLE);
  bool layered = FAlphaBlend || FTransparentColor;
  LONG_PTR want = layered ? (ex | WS_EX_LAYERED) : (ex & ~LONG_PTR(WS_EX_LAYERED));
  if (want != ex) SetWindowLongPtr(h, GWL_EXSTYLE, want);
  if (layered) {
    DWORD flags = (FAlphaBlend ? LWA_ALPHA : 0) | (FTransparentColor ? LWA_COLORKEY : 0);
    SetLayeredWindowAttributes(h, COLORREF(ColorToRGB(FTransparentColorValue == clNone ? clBlack : FTransparentColorValue)),
                               BYTE(FAlphaBlend ? FAlphaBlendValue : 255), flags);
  }
}

TRect TCustomForm::ClientRect() {
  // Without a window, the frame size is estimated from the styles CreateParams would produce, with
  // a menu bar if one is set. AdjustWindowRectEx grows a zero rectangle by the frame. For example,
  // a frame that adds 16 across and 39 down turns a 320×240 form into a 304×201 client area. The
  // result is clamped at zero.
  if (HandleAllocated()) return TScrollingWinControl::ClientRect();
  TCreateParams p;
  const_cast<TCustomForm*>(this)->CreateParams(p);
  RECT r{0, 0, 0, 0};
  AdjustWindowRectEx(&r, p.Style, FMenu ? TRUE : FALSE, p.ExStyle);
  return Rect(0, 0, std::max(0, FWidth - r.Width()), std::max(0, FHeight - r.Height()));
}

// Border style and icons are fixed when the window is created, so a change needs RecreateWnd.
void TCustomForm::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
  if (FBorderIcons == Value) return;
  FBorderIcons = Value;
  RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
  if (FFormStyle == Value) return;
  FFormStyle = Value;
  // Only the topmost state is applied to a live window, without recreating it. Every style other
  // than fsStayOnTop sets HWND_NOTOPMOST.
  if (HandleAllocated())
    SetWindowPos(WindowHandle(), Value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::SetAlphaBlend(bool Value) {
  if (FAlphaBlend == Value) return;
  FAlphaBlend = Value;
  ApplyLayered();
}

void TCustomForm::SetAlphaBlendValue(int Value) {
  // Clamping happens before the equality test: 300 becomes 255 and -5 becomes 0, so repeated
  // out-of-range values are no-ops.
  Value = std::clamp(Value, 0, 255);
  if (FAlphaBlendValue == Value) return;
  FAlphaBlendValue = Value;
  ApplyLayered();
}

void TCustomForm::SetTransparentColor(bool Value) {
  if (FTransparentColor == Value) return;
  FTransparentColor = Value;
  ApplyLayered();
}

void TCustomForm::SetTransparentColorValue(TColor Value) {
  if (FTransparentColorValue == Value) return;
  FTransparentColorValue = Value;
  ApplyLayered();
}

void TCustomForm::SetWindowState(TWindowState Value) {
  if (FWindowState == Value) return;
  FWindowState = Value;
  // A hidden form only records the state. CMShowingChanged uses it when the form is shown.
  if (HandleAllocated() && Showing())
    ShowWindow(WindowHandle(), Value == wsMinimized ? SW_MINIMIZE : Value == wsMaximized ? SW_MAXIMIZE : SW_RESTORE);
}

void TCustomForm::SetMenu(TMainMenu* Value) {
  if (FMenu == Value) return;
  // The old menu loses both its notification and its window binding. The new one registers for
  // free notification, so Notification clears FMenu when the menu is destroyed.
  if (FMenu) {
    FMenu->RemoveFreeNotification(this);
    FMenu->SetWindowHandle(nullptr);
  }
  FMenu = Value;
  if (Value) Value->FreeNotification(this);
  if (HandleAllocated()) {
    if (Value) Value->SetWindowHandle(WindowHandle());
    ::SetMenu(WindowHandle(), Value ? Value->Handle() : nullptr);
    DrawMenuBar(WindowHandle());
  }
}

void TCustomForm::SetPixelsPerInch(int Value) {
  // Values of zero or less are ignored.
  if (Value > 0) FPixelsPerInch = Value;
}

void TCustomForm::ChangeScale(int M, int D) {
  // The scale is skipped for identity, zero, or non-positive factors.
  if (M == D || D == 0 || M <= 0 || D < 0) return;
  // The form keeps its place; its client area, font and children follow the scale.
  DisableAlign();
  // The client size is read before the children and the font are scaled, and alignment is held off
  // until everything is resized. With M=144 and D=96, a font height of -11 becomes
  // MulDiv(-11,144,96) = -16.5, rounded to -17, and a client width of 320 becomes 480.
  int cw = ClientWidth(), ch = ClientHeight();
  // The loop works on a copy of the child list, so changes to the control list during scaling do
  // not disturb it.
  std::vector<TControl*> children;
  for (int i = 0; i < ControlCount(); ++i) children.push_back(Controls(i));
  for (TControl* c : children) c->ChangeScale(M, D);
  if (Font()) Font()->SetHeight(MulDiv(Font()->Height(), M, D));
  SetClientWidth(MulDiv(cw, M, D));
  SetClientHeight(MulDiv(ch, M, D));
  EnableAlign();
}

void TCustomForm::Loaded() {
  // The design-time DPI is compared with the screen's. A form saved at 96 and loaded on a 144
  // screen is scaled by 144/96. The screen value is then stored, so it describes the form as it
  // now is.
  TScrollingWinControl::Loaded();
  const int screen = Screen->PixelsPerInch();
  if (FScaled && FPixelsPerInch != screen) ScaleBy(screen, FPixelsPerInch);
  FPixelsPerInch = screen;
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  TScrollingWinControl::Notification(AComponent, Operation);
  // Only removals matter here. Each reference to the departing component is cleared, and the menu
  // is also detached from the window.
  if (Operation != opRemove) return;
  if (AComponent == FMenu) {
    if (HandleAllocated()) ::SetMenu(WindowHandle(), nullptr);
    FMenu = nullptr;
  }
  if (AComponent == FActiveControl) FActiveControl = nullptr;
  if (AComponent == FFocusedControl) FFocusedControl = nullptr;
}

// ----- showing -----------------------------------------------------------------------------------
void TCustomForm::Show() {
  // SetVisible goes through the showing logic first; BringToFront acts only once the form is
  // showing.
  SetVisible(true);
  BringToFront();
}

void TCustomForm::BringToFront() {
  if (HandleAllocated() && Showing()) {
    SetWindowPos(WindowHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(WindowHandle());
  }
}

void TCustomForm::ApplyPosition() {
  // Only the centring positions move the form; every other position returns and keeps the current
  // bounds. A centring form is centred on the work area, or on the main or owner form when that
  // form is visible. For example, a 1920×1040 area and a 320×240 form give left 800 and top 400.
  // With no Screen, a 1024×768 area is assumed.
  TRect area = Screen ? Screen->WorkAreaRect() : Rect(0, 0, 1024, 768);
  TCustomForm* centreOn = nullptr;
  switch (FPosition) {
    case poMainFormCenter:
      if (Application && Application->MainForm() != this) centreOn = Application->MainForm();
      break;
    case poOwnerFormCenter:
      centreOn = dynamic_cast<TCustomForm*>(Owner());
      if (!centreOn && Application && Application->MainForm() != this) centreOn = Application->MainForm();
      break;
    case poScreenCenter:
    case poDesktopCenter: break;
    default: return;
  }
  if (centreOn && centreOn->Visible()) area = centreOn->BoundsRect();
  else if (FPosition == poMainFormCenter || FPosition == poOwnerFormCenter) {
    // Without a visible form to centre on, the screen is used.
  }
  // Integer division is used, so a form larger than the area gets a negative offset.
  int l = area.Left + (area.Width() - FWidth) / 2;
  int t = area.Top + (area.Height() - FHeight) / 2;
  SetBounds(l, t, FWidth, FHeight);
}

void TCustomForm::CMShowingChanged(TMessage&) {
  // fsShowing is set while OnShow or OnHide runs. It is cleared again if they throw, before the
  // exception goes on. Position and the first focus target are settled before ShowWindow, so the
  // window appears in place, in the mode given by FWindowState.
  HWND h = WindowHandle();
  if (!h) return;
  if (Showing()) {
    FFormState.Include(fsShowing);
    try {
      DoShow();
    } catch (...) {
      FFormState.Exclude(fsShowing);
      throw;
    }
    ApplyPosition();
    // When no active control has been chosen, FindNextControl picks one.
    if (!FActiveControl) FActiveControl = FindNextControl(nullptr, true, true, false);
    int cmd = FWindowState == wsMaximized ? SW_SHOWMAXIMIZED : FWindowState == wsMinimized ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
    ShowWindow(h, cmd);
    FFormState.Exclude(fsShowing);
    FFormState.Include(fsVisible);
  } else {
    FFormState.Include(fsShowing);
    try {
      DoHide();
    } catch (...) {
      FFormState.Exclude(fsShowing);
      throw;
    }
    ShowWindow(h, SW_HIDE);
    FFormState.Exclude(fsShowing);
    FFormState.Exclude(fsVisible);
  }
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}
void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}
void TCustomForm::Activate() {
  if (OnActivate) OnActivate(this);
}
void TCustomForm::Deactivate() {
  if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

void TCustomForm::PaintWindow(HDC DC) {
  // The scope binds the form's canvas to the DC only for the duration of Paint.
  TCanvasDCScope scope(*FCanvas, DC);
  Paint();
}

TBitmap* TCustomForm::GetFormImage() {
  // The caller owns the returned bitmap, which has the client size. A live window is captured with
  // PrintWindow; otherwise PaintTo draws the controls into the bitmap's DC.
  TRect cr = ClientRect();
  auto* bmp = new TBitmap(cr.Width(), cr.Height());
  HDC dc = CreateBitmap32DC(&bmp->Bitmap32());
  if (HandleAllocated()) {
    PrintWindow(WindowHandle(), dc, PW_CLIENTONLY);
  } else {
    PaintTo(dc, 0, 0);
  }
  DeleteDC(dc);
  return bmp;
}

// ----- modal and closing -----------------------------------------------------------------------------
TModalResult TCustomForm::ShowModal() {
  // A form cannot be made modal if it is already visible, disabled, modal or an MDI child.
  if (Visible() || !Enabled() || FFormState.Contains(fsModal) || FFormStyle == fsMDIChild)
    throw EInvalidOperation("Cannot make a visible window modal");
  // Mouse capture held by another window is cancelled, so that window does not keep input while
  // the modal form runs.
  if (HWND cap = GetCapture()) {
    SendMessage(cap, WM_CANCELMODE, 0, 0);
    ReleaseCapture();
  }
  FFormState.Include(fsModal);
  // The window that was active before is re-activated after the form closes, if it still exists.
  HWND previous = GetActiveWindow();
  HandleNeeded();
  HWND self = WindowHandle();
  // Every other top-level window is disabled while the form is modal.
  std::vector<HWND> disabled;
  // Only visible, enabled windows are disabled, and they are listed, so exactly those are enabled
  // again on every exit path.
  EnumWindows(
      [&](HWND w, LPARAM) {
        if (w != self && IsWindowVisible(w) && IsWindowEnabled(w)) {
          disabled.push_back(w);
          EnableWindow(w, FALSE);
        }
        return TRUE;
      },
      0);
  // The form can be deleted inside the loop; Dispatch deletes it on CM_RELEASE. alive is checked
  // before any member is touched after each message.
  TComponentRef alive(this);
  FModalResult = mrNone;
  try {
    Show();
    // The loop handles one message at a time. Application termination forces mrCancel. A non-zero
    // result runs CloseModal, which can reset it to mrNone and keep the loop going.
    for (;;) {
      Application->HandleMessage();
      if (!alive.Alive()) break;
      if (Application->Terminated()) FModalResult = mrCancel;
      else if (FModalResult != mrNone) CloseModal();
      if (FModalResult != mrNone) break;
    }
  } catch (...) {
    for (HWND w : disabled) EnableWindow(w, TRUE);
    if (alive.Alive()) FFormState.Exclude(fsModal);
    throw;
  }
  for (HWND w : disabled) EnableWindow(w, TRUE);
  // A form destroyed during the loop reports mrCancel.
  if (!alive.Alive()) return mrCancel;
  // The result is saved before Hide, because OnHide runs inside it. The owner windows were enabled
  // just before, so the previous window can be activated again.
  TModalResult result = FModalResult;
  Hide();
  if (previous && IsWindow(previous)) SetActiveWindow(previous);
  FFormState.Exclude(fsModal);
  return result;
}

void TCustomForm::CloseModal() {
  // A refused CloseQuery leaves caNone and resets the result, so ShowModal keeps waiting. caFree
  // posts a release. Every other action keeps the result, so the modal loop ends and hides the
  // form.
  TCloseAction action = caNone;
  if (CloseQuery()) {
    action = caHide;
    DoClose(action);
  }
  switch (action) {
    case caNone: FModalResult = mrNone; break;
    case caFree: Release(); break;
    default: break;
  }
}

bool TCustomForm::CloseQuery() {
  bool can = true;
  if (OnCloseQuery) OnCloseQuery(this, can);
  return can;
}

void TCustomForm::DoClose(TCloseAction& Action) {
  if (OnClose) OnClose(this, Action);
}

void TCustomForm::Close() {
  // A modal form only records mrCancel. The modal loop then runs CloseModal with its close
  // queries.
  if (FFormState.Contains(fsModal)) {
    FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  // OnClose may free the form, so alive is checked before anything else is done. If the main form
  // closes, the application terminates whatever the action, unless it is caNone.
  TComponentRef alive(this);
  DoClose(action);
  if (!alive.Alive() || action == caNone) return;
  if (Application && Application->MainForm() == this) {
    Application->Terminate();
    return;
  }
  switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Release(); break;
    default: break;
  }
}

// Deletion is deferred: Dispatch deletes the form when CM_RELEASE arrives, after the current
// handler has returned.
void TCustomForm::Release() { PostMessage(Handle(), CM_RELEASE, 0, 0); }

// ----- focus -------------------------------------------------------------------------------------
void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (FActiveControl == Control) return;
  // The control must lie inside this form and be able to take focus. Focus moves at once only if
  // the form is active and has a window.
  if (Control && (!ContainsControl(Control) || !Control->CanFocus()))
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  FActiveControl = Control;
  if (FActive && HandleAllocated()) SetWindowFocus();
}

void TCustomForm::SetWindowFocus() {
  // If there is no focusable active control, the form window itself takes the focus.
  HWND h = FActiveControl && FActiveControl->CanFocus() ? FActiveControl->Handle() : WindowHandle();
  if (h && GetFocus() != h) ::SetFocus(h);
}

void TCustomForm::FocusControl(TWinControl* Control) {
  // If the form was not active, it is activated as well.
  bool wasActive = FActive;
  SetActiveControl(Control);
  if (!wasActive) SetFocus();
}

void TCustomForm::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  if (HandleAllocated()) {
    SetActiveWindow(WindowHandle());
    if (GetActiveWindow() == WindowHandle()) SetWindowFocus();
  }
}

void TCustomForm::SendCancelMode(TControl* Sender) {
  // The active control and the capture control each get CM_CANCELMODE at most once, and the Sender
  // is skipped.
  if (FActiveControl && FActiveControl != Sender) FActiveControl->Perform(CM_CANCELMODE, 0, LPARAM(Sender));
  TControl* cap = GetCaptureControl();
  if (cap && cap != Sender && cap != FActiveControl && ContainsControl(cap)) cap->Perform(CM_CANCELMODE, 0, LPARAM(Sender));
}

bool TCustomForm::SetFocusedControl(TWinControl* Control) {
  // csFocusing blocks re-entry for a control already being focused. The result is false when
  // focusing was blocked or the control died during an exit or enter handler. For example, moving
  // from Edit1 in Panel1 to Edit2 in Panel2 sends CM_EXIT to Edit1 and then Panel1, up to the form
  // that contains both. It then sends CM_ENTER to Panel2 and then Edit2.
  if (Control->ControlState().Contains(csFocusing)) return false;
  FActiveControl = Control == this ? nullptr : Control;
  if (Screen) Screen->SetActive(this, Control);
  TControlState st = Control->ControlState();
  Control->SetControlState(st + TControlState{csFocusing});
  TComponentRef alive(Control);
  // The guard clears csFocusing on every return path, as long as the control still exists.
  struct TClear {
    TWinControl* C;
    TComponentRef& A;
    ~TClear() {
      if (A.Alive()) C->SetControlState(C->ControlState() - TControlState{csFocusing});
    }
  } clear{Control, alive};
  // The first focus in a form starts its walk from the form itself.
  if (!FFocusedControl) FFocusedControl = this;
  if (FFocusedControl != Control) {
    while (FFocusedControl && !FFocusedControl->ContainsControl(Control)) {
      TWinControl* leaving = FFocusedControl;
      FFocusedControl = FFocusedControl->Parent();
      leaving->Perform(CM_EXIT, 0, 0);
      if (!alive.Alive()) return false;
    }
    if (!FFocusedControl) FFocusedControl = this;
    while (FFocusedControl != Control) {
      TWinControl* c = Control;
      while (c->Parent() != FFocusedControl) c = c->Parent();
      FFocusedControl = c;
      c->Perform(CM_ENTER, 0, 0);
      if (!alive.Alive()) return false;
    }
    // Each scrolling ancestor brings the newly focused control into view.
    for (TWinControl* p = Control->Parent(); p; p = p->Parent())
      if (auto* s = dynamic_cast<TScrollingWinControl*>(p)) s->ScrollInView(Control);
    Perform(CM_FOCUSCHANGED, 0, LPARAM(Control));
  }
  return true;
}

void TCustomForm::DefocusControl(TWinControl* Control, bool Removing) {
  // When a control is removed, the focus chain falls back to its parent. If the active control was
  // inside it, the active control is cleared and the form window takes the focus.
  if (Removing && FFocusedControl && Control->ContainsControl(FFocusedControl)) FFocusedControl = Control->Parent();
  if (FActiveControl && Control->ContainsControl(FActiveControl)) {
    FActiveControl = nullptr;
    if (FActive && HandleAllocated() && GetFocus() != WindowHandle()) ::SetFocus(WindowHandle());
  }
}

// ----- keyboard ----------------------------------------------------------------------------------
bool TCustomForm::IsShortCut(WORD Key, TShiftState Shift) {
  // OnShortCut sees a synthetic WM_KEYDOWN first. The menu is asked only if OnShortCut leaves it
  // unhandled.
  if (OnShortCut) {
    TMessage m{WM_KEYDOWN, Key, 0, 0};
    bool handled = false;
    OnShortCut(m, handled);
    if (handled) return true;
  }
  return FMenu && FMenu->IsShortCut(Key, Shift);
}

bool TCustomForm::DoKeyDown(TMessage& M) {
  // The handler may change the key or set it to zero. The key is written back, and zero means the
  // key was consumed.
  WORD key = WORD(M.WParam);
  KeyDown(key, KeyDataToShiftState(M.LParam));
  M.WParam = key;
  return key == 0;
}

bool TCustomForm::DoKeyUp(TMessage& M) {
  WORD key = WORD(M.WParam);
  KeyUp(key, KeyDataToShiftState(M.LParam));
  M.WParam = key;
  return key == 0;
}

bool TCustomForm::DoKeyPress(TMessage& M) {
  char32_t ch = char32_t(M.WParam);
  KeyPress(ch);
  M.WParam = ch;
  return ch == 0;
}

void TCustomForm::CMDialogKey(TMessage& M) {
  // GetKeyState is negative while a key is held down, so navigation applies only when Alt is up.
  // Tab without Ctrl moves forward, or backward with Shift. Arrow keys move among the active
  // control's siblings, forward for Right and Down, and never reach the base handler.
  if (GetKeyState(VK_MENU) >= 0) {
    WORD key = WORD(M.WParam);
    switch (key) {
      case VK_TAB:
        if (GetKeyState(VK_CONTROL) >= 0) {
          SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
          M.Result = 1;
          return;
        }
        break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
        if (FActiveControl && FActiveControl->Parent()) {
          FActiveControl->Parent()->SelectNext(FActiveControl, key == VK_RIGHT || key == VK_DOWN, false);
          M.Result = 1;
        }
        return;
      default: break;
    }
  }
  TScrollingWinControl::CMDialogKey(M);
}

// ----- messages ----------------------------------------------------------------------------------
void TCustomForm::Dispatch(TMessage& M) {
  switch (M.Msg) {
    // WM_CLOSE goes through Close, so close queries and actions apply.
    case WM_CLOSE: Close(); return;
    // After delete this, nothing may touch a member, so the case returns at once.
    case CM_RELEASE: delete this; return;
    case WM_ACTIVATE: {
      bool active = LOWORD(M.WParam) != WA_INACTIVE;
      // Repeated activation of an already active form only restores the focus. A real change
      // records the state, tells Screen, and raises Activate through CM_ACTIVATE. Deactivation
      // cancels modes first.
      if (active == FActive) {
        if (active) SetWindowFocus();
        return;
      }
      FActive = active;
      if (active) {
        FFormState.Include(fsActivated);
        if (Screen) Screen->SetActive(this, FActiveControl);
        Perform(CM_ACTIVATE, 0, 0);
        SetWindowFocus();
      } else {
        SendCancelMode(nullptr);
        Perform(CM_DEACTIVATE, 0, 0);
      }
      return;
    }
    case CM_ACTIVATE: Activate(); return;
    case CM_DEACTIVATE: Deactivate(); return;
    case WM_SETFOCUS:
      // The form itself got the focus: hand it on to the active control.
      if (FActiveControl && FActiveControl != this && FActiveControl->CanFocus()) {
        ::SetFocus(FActiveControl->Handle());
        return;
      }
      // With no active control to pass the focus to, the form itself becomes the focused control
      // and the base handler runs too.
      SetFocusedControl(this);
      break;
    case WM_SIZE:
      // FWindowState follows the user's minimize and maximize actions. Bounds are not updated
      // while minimized, so the normal size is kept.
      if (M.WParam == SIZE_MINIMIZED) FWindowState = wsMinimized;
      else if (M.WParam == SIZE_MAXIMIZED) FWindowState = wsMaximized;
      else if (M.WParam == SIZE_RESTORED) FWindowState = wsNormal;
      if (M.WParam != SIZE_MINIMIZED) UpdateBounds();
      DefaultHandler(M);
      return;
    case WM_CANCELMODE:
      SendCancelMode(nullptr);
      break;
    case WM_COMMAND:
      // A notification code of zero with no control handle is a menu command. The main menu is
      // tried first, then the popup menus.
      if (HIWORD(M.WParam) == 0 && M.LParam == 0 && FMenu && FMenu->DispatchCommand(LOWORD(M.WParam))) return;
      if (HIWORD(M.WParam) == 0 && M.LParam == 0 && PopupList && PopupList->DispatchCommand(LOWORD(M.WParam))) return;
      break;
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
      if ((FMenu && FMenu->DispatchOwnerDraw(M)) || (PopupList && PopupList->DispatchOwnerDraw(M))) return;
      break;
    case WM_INITMENUPOPUP:
      if (FMenu && FMenu->DispatchPopup(reinterpret_cast<HMENU>(M.WParam))) return;
      break;
    default: break;
  }
  TScrollingWinControl::Dispatch(M);
}

TCustomForm* GetParentForm(TControl* Control, bool) {
  // The flag is ignored; a null control gives null.
  return Control ? Control->GetParentForm() : nullptr;
}
