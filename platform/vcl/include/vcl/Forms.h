// Forms and the application: TCustomForm/TForm (top-level windows with border styles, modal
// showing and closing), TApplication (message loop, hints, main window hooks) and TScreen
// (forms, monitors, cursors). The globals Application and Screen exist for the program's lifetime.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vcl/Controls.h"

class TMainMenu;
class TMenu;

// TBorderIcons is a set of these flags; a new form starts with biSystemMenu, biMinimize and
// biMaximize, and without biHelp.
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition {
  poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter,
  poOwnerFormCenter
};
enum TCloseAction { caNone, caHide, caFree, caMinimize };
// These flags are kept in FFormState. FormState() only reads them, and there is no public setter,
// so only the form's own members change them.
enum TFormStateFlag { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormState = TSet<TFormStateFlag>;
using TModalResult = int;
// mrNone (0) means no result yet. mrOk through mrNo use the same numbers as the message box
// answers IDOK through IDNO (1 to 7), so a button id can be compared with a modal result directly.
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
                       mrNo = 7, mrClose = 8, mrHelp = 9, mrTryAgain = 10, mrContinue = 11, mrAll = 12,
                       mrNoToAll = 13, mrYesToAll = 14;
extern const TEnumInfo TFormBorderStyleInfo;
extern const TEnumInfo TPositionInfo;
extern const TEnumInfo TWindowStateInfo;
extern const TEnumInfo TFormStyleInfo;
extern const TEnumInfo TBorderIconInfo;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TShortCutEvent = std::function<void(TMessage& Msg, bool& Handled)>;

// A top-level form. Its defaults are a sizeable border, the poDesigned position, normal window
// state, alpha 255, Scaled on and 96 pixels per inch.
class TCustomForm : public TScrollingWinControl {
  KX_CLASS(TCustomForm)
 public:
  // The resource-free constructor (CreateNew). OnCreate is raised by DoCreate, which
  // TApplication::CreateForm and the form reader call once the form is built.
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;
  // Creates the form on the heap with the resource-free constructor. It does not call DoCreate, so
  // OnCreate is raised only once the caller calls DoCreate.
  static TCustomForm* CreateNew(TComponent* AOwner) { return new TCustomForm(AOwner); }
  virtual void DoCreate();

  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons Value);
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState Value);
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle Value);
  TPosition Position() const { return FPosition; }
  // Only stores the value and calls nothing else, unlike the setters around it, so a form that is
  // already shown is not moved here.
  void SetPosition(TPosition Value) { FPosition = Value; }
  bool AlphaBlend() const { return FAlphaBlend; }
  void SetAlphaBlend(bool Value);
  int AlphaBlendValue() const { return FAlphaBlendValue; }
  // The default is 255. The setter is out of line, while the getter returns the stored value
  // unchanged.
  void SetAlphaBlendValue(int Value);
  bool TransparentColor() const { return FTransparentColor; }
  void SetTransparentColor(bool Value);
  TColor TransparentColorValue() const { return FTransparentColorValue; }
  void SetTransparentColorValue(TColor Value);
  bool Scaled() const { return FScaled; }
  // Only stores the flag; it matters when loading completes, as described for PixelsPerInch.
  void SetScaled(bool Value) { FScaled = Value; }
  // The pixels per inch the form was designed at (stored in the form file). With Scaled on, a form
  // read at another value than the screen's is scaled to the screen when loading completes.
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int Value);
  // Rescales the form by the ratio M over D. With M 144 and D 96 the factor is 1.5, so a 100-pixel
  // width would become 150; the comment above says this happens when a form read at another
  // PixelsPerInch than the screen's is loaded with Scaled on.
  void ChangeScale(int M, int D) override;
  bool KeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool Value) { FKeyPreview = Value; }
  TMainMenu* Menu() const { return FMenu; }
  void SetMenu(TMainMenu* Value);
  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* Control);
  TModalResult ModalResult() const { return FModalResult; }
  // Only stores the value and raises nothing.
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  TFormState FormState() const { return FFormState; }
  bool Active() const { return FActive; }
  TCanvas* Canvas() const { return FCanvas; }
  // These four are plain forwarders to ClientWidth/SetClientWidth and
  // ClientHeight/SetClientHeight, giving each a getter/setter pair with one name.
  int ClientWidthValue() { return ClientWidth(); }
  void SetClientWidthValue(int v) { SetClientWidth(v); }
  int ClientHeightValue() { return ClientHeight(); }
  void SetClientHeightValue(int v) { SetClientHeight(v); }

  void Show();
  // Hiding only clears Visible. It goes through neither Close nor CloseQuery, so OnClose and
  // OnCloseQuery are not raised.
  void Hide() { SetVisible(false); }
  virtual TModalResult ShowModal();
  void Close();
  virtual bool CloseQuery();
  void Release();  // frees the form once the messages queued before now are handled
  void BringToFront();
  // The client area's pixels (the caller owns the result).
  TBitmap* GetFormImage();
  TRect ClientRect() override;

  // Focus bookkeeping (called by the controls).
  bool SetFocusedControl(TWinControl* Control);
  void DefocusControl(TWinControl* Control, bool Removing);
  void FocusControl(TWinControl* Control);
  void SetFocus() override;
  // The form can take focus when it is both visible and enabled. Nothing else is checked here.
  bool CanFocus() override { return Visible() && Enabled(); }
  void SendCancelMode(TControl* Sender);
  bool IsShortCut(WORD Key, TShiftState Shift);
  bool DoKeyDown(TMessage& M) override;
  bool DoKeyUp(TMessage& M) override;
  bool DoKeyPress(TMessage& M) override;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnPaint;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TShortCutEvent OnShortCut;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void PaintWindow(HDC DC) override;
  virtual void Paint();
  void Dispatch(TMessage& Message) override;
  void CMShowingChanged(TMessage& M) override;
  void CMDialogKey(TMessage& M) override;
  virtual void DoClose(TCloseAction& Action);
  virtual void DoShow();
  virtual void DoHide();
  virtual void Activate();
  virtual void Deactivate();
  void CloseModal();
  void ApplyPosition();
  void ApplyLayered();
  void SetWindowFocus();
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

  TBorderStyle FBorderStyle = bsSizeable;
  TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
  TWindowState FWindowState = wsNormal;
  TFormStyle FFormStyle = fsNormal;
  TPosition FPosition = poDesigned;
  bool FAlphaBlend = false;
  int FAlphaBlendValue = 255;
  bool FTransparentColor = false;
  TColor FTransparentColorValue = clNone;
  bool FScaled = true;
  int FPixelsPerInch = 96;
  bool FKeyPreview = false;
  TMainMenu* FMenu = nullptr;
  // The control the form reports as active is kept apart from the focused control below;
  // ActiveControl() returns this one, never FFocusedControl.
  TWinControl* FActiveControl = nullptr;
  TWinControl* FFocusedControl = nullptr;
  TModalResult FModalResult = mrNone;
  TFormState FFormState;
  bool FActive = false;
  TCanvas* FCanvas;
};

class TForm : public TCustomForm {
  KX_CLASS(TForm)
 public:
  explicit TForm(TComponent* AOwner);
};

// ---------------------------------------------------------------------------------------------
// Screen
// ---------------------------------------------------------------------------------------------
class TMonitor {
 public:
  // This is null until set; MonitorNum starts at 0.
  HMONITOR Handle = nullptr;
  int MonitorNum = 0;
  TRect BoundsRect() const;
  TRect WorkareaRect() const;
  bool Primary() const;
  // Each of these four accessors calls BoundsRect again, so each reads the bounds afresh.
  int Left() const { return BoundsRect().Left; }
  int Top() const { return BoundsRect().Top; }
  int Width() const { return BoundsRect().Width(); }
  int Height() const { return BoundsRect().Height(); }
};

class TScreen : public TComponent {
  KX_CLASS(TScreen)
 public:
  explicit TScreen(TComponent* AOwner);
  ~TScreen() override;
  // The count is the size of the form list cast to int.
  int FormCount() const { return int(FForms.size()); }
  // std::vector::at checks the index. A negative index converts to a huge size_t, so Forms(-1)
  // throws std::out_of_range, like any index of FormCount or more.
  TCustomForm* Forms(int Index) const { return FForms.at(std::size_t(Index)); }
  // The custom-form accessors read the same list as FormCount and Forms; ActiveCustomForm returns
  // the same pointer as ActiveForm.
  int CustomFormCount() const { return FormCount(); }
  TCustomForm* CustomForms(int Index) const { return Forms(Index); }
  TCustomForm* ActiveForm() const { return FActiveForm; }
  TCustomForm* ActiveCustomForm() const { return FActiveForm; }
  TWinControl* ActiveControl() const { return FActiveControl; }
  int MonitorCount();
  TMonitor* Monitors(int Index);
  TMonitor* PrimaryMonitor();
  TMonitor* MonitorFromPoint(TPoint P);
  TMonitor* MonitorFromRect(const TRect& R);
  TMonitor* MonitorFromWindow(HWND H);
  TRect WorkAreaRect();
  int WorkAreaWidth() { return WorkAreaRect().Width(); }
  int WorkAreaHeight() { return WorkAreaRect().Height(); }
  TRect DesktopRect();
  int Width();
  int Height();
  int PixelsPerInch() const { return FPixelsPerInch; }
  // A zero or negative value is ignored, so SetPixelsPerInch(0) leaves the previous value, which
  // is 96 at start.
  void SetPixelsPerInch(int Value) {
    if (Value > 0) FPixelsPerInch = Value;
  }
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  HCURSOR Cursors(TCursor Index);
  void SetCursors(TCursor Index, HCURSOR Handle);
  TPoint CursorPos() const;

  TNotifyEvent OnActiveFormChange;
  TNotifyEvent OnActiveControlChange;

 private:
  // Only TCustomForm (and TScreen itself) may call AddForm, RemoveForm and SetActive, which keep
  // FForms, FActiveForm and FActiveControl.
  friend class TCustomForm;
  void AddForm(TCustomForm* F);
  void RemoveForm(TCustomForm* F);
  void SetActive(TCustomForm* F, TWinControl* C);
  void RefreshMonitors();
  std::vector<TCustomForm*> FForms;
  TCustomForm* FActiveForm = nullptr;
  TWinControl* FActiveControl = nullptr;
  std::vector<TMonitor> FMonitors;
  // Each pair maps a cursor id to its handle; Cursors and SetCursors look entries up by the
  // TCursor.
  std::vector<std::pair<TCursor, HCURSOR>> FCursors;
  TCursor FCursor = crDefault;
  int FPixelsPerInch = 96;
};

// ---------------------------------------------------------------------------------------------
// Application
// ---------------------------------------------------------------------------------------------
using TMessageEvent = std::function<void(MSG& Msg, bool& Handled)>;
using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;
using TExceptionEvent = std::function<void(TObject* Sender, const std::exception& E)>;
using TWindowHook = std::function<bool(TMessage& Message)>;

class TApplication : public TComponent {
  KX_CLASS(TApplication)
 public:
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;

  // Does nothing; it is an empty inline body.
  void Initialize() {}
  // Creates a form owned by the application; the first one becomes the main form.
  template <class T>
  void CreateForm(T*& Reference) {
    // The form is built with the application as owner, so T needs a constructor taking TComponent*
    // and must convert to TCustomForm*.
    T* f = new T(this);
    // Reference is set before AddCreatedForm, so any code that runs while the form is added
    // already finds the caller's variable pointing at the form.
    Reference = f;
    AddCreatedForm(f);
  }
  void AddCreatedForm(TCustomForm* Form);
  void Run();
  void ProcessMessages();
  void HandleMessage();
  void Terminate();
  bool Terminated() const { return FTerminate; }
  // Clears Terminated so a program (or a test) may run another message loop.
  void ResetTerminated() { FTerminate = false; }
  TCustomForm* MainForm() const { return FMainForm; }
  void SetMainForm(TCustomForm* Form) { FMainForm = Form; }
  bool MainFormOnTaskBar() const { return FMainFormOnTaskBar; }
  void SetMainFormOnTaskBar(bool Value) { FMainFormOnTaskBar = Value; }
  bool ShowMainForm() const { return FShowMainForm; }
  void SetShowMainForm(bool Value) { FShowMainForm = Value; }
  HWND Handle();  // the hidden application window
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value);
  std::string ExeName() const;
  void Minimize();
  void Restore();
  void BringToFront();
  bool Active() const { return FActive; }
  // Hooks see every message of the application window first (newest first); a hook returning true
  // handles it. Returns an id for UnhookMainWindow; unhooking in any order, also from inside a hook.
  int HookMainWindow(TWindowHook Hook);
  void UnhookMainWindow(int Id);

  // Hints.
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  int HintPause() const { return FHintPause; }
  void SetHintPause(int Value) { FHintPause = Value; }
  int HintHidePause() const { return FHintHidePause; }
  void SetHintHidePause(int Value) { FHintHidePause = Value; }
  int HintShortPause() const { return FHintShortPause; }
  void SetHintShortPause(int Value) { FHintShortPause = Value; }
  TColor HintColor() const { return FHintColor; }
  void SetHintColor(TColor Value) { FHintColor = Value; }
  const std::string& Hint() const { return FHint; }
  void ActivateHint(TPoint CursorPos);
  void CancelHint();
  void HideHint();
  THintWindow* HintWindow() const { return FHintWindow; }
  // When this is null, THintWindow is used, as the trailing comment says.
  THintWindowClass HintWindowClass = nullptr;  // null: THintWindow

  int MessageBox(const std::string& Text, const std::string& Caption, UINT Flags = 0);
  // Answers MessageBox without showing anything (tests, scripted runs); returns the button id.
  std::function<int(const std::string& Text, const std::string& Caption, UINT Flags)> MessageBoxHook;
  void ShowException(const std::exception& E);
  void HandleException(TObject* Sender);

  TMessageEvent OnMessage;
  TIdleEvent OnIdle;
  TExceptionEvent OnException;
  TNotifyEvent OnHint;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnMinimize;
  TNotifyEvent OnRestore;

  // Called by the controls.
  void HintMouseMessage(TControl* Control, TMessage& Message);
  void ControlDestroyed(TControl* Control);
  void FormDestroyed(TCustomForm* Form);
  bool ProcessMessage(MSG& Msg);

 private:
  void Idle(const MSG& Msg);
  void WndProc(TMessage& Message);
  void HintTimerExpired();
  bool FTerminate = false;
  TCustomForm* FMainForm = nullptr;
  bool FMainFormOnTaskBar = true;
  bool FShowMainForm = true;
  HWND FHandle = nullptr;
  std::string FTitle;
  bool FActive = true;
  // Pairs each hook with its id, so UnhookMainWindow can find a hook by id rather than by its
  // position in the list.
  struct THook {
    int Id;
    TWindowHook Fn;
  };
  std::vector<THook> FWindowHooks;
  int FNextHookId = 1;
  bool FShowHint = true;
  int FHintPause = 500;
  int FHintHidePause = 2500;
  int FHintShortPause = 50;
  TColor FHintColor = clInfoBk;
  std::string FHint;
  TControl* FHintControl = nullptr;
  THintWindow* FHintWindow = nullptr;
  bool FHintActive = false;
  int FHandleMessageDepth = 0;
};

extern TApplication* Application;
extern TScreen* Screen;

// TopForm defaults to true.
TCustomForm* GetParentForm(TControl* Control, bool TopForm = true);
// Shows a message in a modal box (Application->MessageBox with the application title).
int ShowMessageBox(const std::string& Text);
// ShowMessage takes only the text; ShowMessageBox above also returns the id of the button pressed.
void ShowMessage(const std::string& Text);
