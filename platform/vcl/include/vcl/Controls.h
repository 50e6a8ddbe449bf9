// Controls: TControl (bounds, alignment, fonts and colours, mouse and key events, messages),
// TWinControl (a window of the window layer with child controls, focus and tab order),
// TGraphicControl (painted on the parent's canvas), TCustomControl (own canvas), TScrollingWinControl
// and THintWindow; the component-library notifications (CM_xxx) and the message records.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Canvas.h"
#include "vcl/Classes.h"
#include "vcl/Graphics.h"
#include "win/Windows.h"

class TWinControl;
class TCustomForm;
class TPopupMenu;

// ---------------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------------
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_ACTIVATE = CM_BASE + 0, CM_DEACTIVATE = CM_BASE + 1, CM_GOTFOCUS = CM_BASE + 2,
               CM_LOSTFOCUS = CM_BASE + 3, CM_CANCELMODE = CM_BASE + 4, CM_DIALOGKEY = CM_BASE + 5,
               CM_DIALOGCHAR = CM_BASE + 6, CM_FOCUSCHANGED = CM_BASE + 7, CM_PARENTFONTCHANGED = CM_BASE + 8,
               CM_PARENTCOLORCHANGED = CM_BASE + 9, CM_HITTEST = CM_BASE + 10, CM_VISIBLECHANGED = CM_BASE + 11,
               CM_ENABLEDCHANGED = CM_BASE + 12, CM_COLORCHANGED = CM_BASE + 13, CM_FONTCHANGED = CM_BASE + 14,
               CM_CURSORCHANGED = CM_BASE + 15, CM_TEXTCHANGED = CM_BASE + 18, CM_MOUSEENTER = CM_BASE + 19,
               CM_MOUSELEAVE = CM_BASE + 20, CM_MENUCHANGED = CM_BASE + 21, CM_APPKEYDOWN = CM_BASE + 22,
               CM_BUTTONPRESSED = CM_BASE + 24, CM_SHOWINGCHANGED = CM_BASE + 25, CM_ENTER = CM_BASE + 26,
               CM_EXIT = CM_BASE + 27, CM_ICONCHANGED = CM_BASE + 29, CM_WANTSPECIALKEY = CM_BASE + 30,
               CM_RELEASE = CM_BASE + 33, CM_SHOWHINTCHANGED = CM_BASE + 34,
               CM_PARENTSHOWHINTCHANGED = CM_BASE + 35, CM_SYSCOLORCHANGE = CM_BASE + 36,
               CM_TABSTOPCHANGED = CM_BASE + 40, CM_CONTROLLISTCHANGE = CM_BASE + 44, CM_CHILDKEY = CM_BASE + 46,
               CM_HINTSHOW = CM_BASE + 48, CM_RECREATEWND = CM_BASE + 51, CM_INVALIDATE = CM_BASE + 52,
               CM_CONTROLCHANGE = CM_BASE + 54, CM_CHANGED = CM_BASE + 55, CM_BORDERCHANGED = CM_BASE + 59,
               CM_MOUSEWHEEL = CM_BASE + 67;
constexpr UINT CN_BASE = 0xBC00;
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND, CN_KEYDOWN = CN_BASE + WM_KEYDOWN, CN_CHAR = CN_BASE + WM_CHAR,
               CN_DRAWITEM = CN_BASE + WM_DRAWITEM, CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM;

// One message as the component library passes it around; handlers set Result.
struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};
using TWndMethod = std::function<void(TMessage&)>;

// Keyboard and mouse state.
enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateFlag>;
enum TMouseButton { mbLeft, mbRight, mbMiddle };
TShiftState KeysToShiftState(WORD Keys);     // MK_xxx flags
TShiftState KeyDataToShiftState(LPARAM KeyData);  // current modifier keys (Alt from bit 29)
TShiftState KeyboardStateToShiftState();
// True when Caption marks VK (a letter or digit) as its accelerator with '&' ("&&" is a plain '&').
bool IsAccel(WORD VK, const std::string& Caption);
std::string StripHotkey(const std::string& Caption);

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char32_t& Key)>;
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;

// ---------------------------------------------------------------------------------------------
// Control properties
// ---------------------------------------------------------------------------------------------
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;
enum TControlStyleFlag {
  csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed, csSetCaption, csOpaque,
  csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible, csReplicatable, csNoStdEvents,
  csDisplayDragImage, csReflector, csActionClient, csMenuEvents, csNeedsBorderPaint, csParentBackground,
  csPannable, csAlignWithMargins, csGestures, csPaintBlackOpaqueOnGlass, csOverrideStylePaint
};
using TControlStyle = TSet<TControlStyleFlag>;
enum TControlStateFlag {
  csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing, csCreating, csPaintCopy,
  csCustomPaint, csDestroyingHandle, csDocking, csDesignerHide, csPanning, csRecreating, csAligning,
  csGlassPaint, csPrintClient
};
using TControlState = TSet<TControlStateFlag>;
using TCursor = int;
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSize = -22,
                  crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10,
                  crHourGlass = -11, crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15,
                  crMultiDrag = -16, crSQLWait = -17, crNo = -18, crAppStart = -19, crHelp = -20,
                  crHandPoint = -21, crSizeAll = -22;
enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
extern const TEnumInfo TAlignInfo;
extern const TEnumInfo TAnchorKindInfo;

// Left/Top/Right/Bottom spacing used when AlignWithMargins is on.
class TMargins : public TPersistent {
  KX_CLASS(TMargins)
 public:
  TMargins() = default;
  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Right() const { return FRight; }
  int Bottom() const { return FBottom; }
  void SetLeft(int v) { SetMargins(v, FTop, FRight, FBottom); }
  void SetTop(int v) { SetMargins(FLeft, v, FRight, FBottom); }
  void SetRight(int v) { SetMargins(FLeft, FTop, v, FBottom); }
  void SetBottom(int v) { SetMargins(FLeft, FTop, FRight, v); }
  void SetMargins(int L, int T, int R, int B);
  void Assign(TPersistent* Source) override;
  TNotifyEvent OnChange;

 private:
  int FLeft = 3, FTop = 3, FRight = 3, FBottom = 3;
};

// Size limits (0 = no limit).
class TSizeConstraints : public TPersistent {
  KX_CLASS(TSizeConstraints)
 public:
  TSizeConstraints() = default;
  int MinWidth() const { return FMinWidth; }
  int MinHeight() const { return FMinHeight; }
  int MaxWidth() const { return FMaxWidth; }
  int MaxHeight() const { return FMaxHeight; }
  void SetMinWidth(int v);
  void SetMinHeight(int v);
  void SetMaxWidth(int v);
  void SetMaxHeight(int v);
  void Assign(TPersistent* Source) override;
  TNotifyEvent OnChange;

 private:
  void Changed();
  int FMinWidth = 0, FMinHeight = 0, FMaxWidth = 0, FMaxHeight = 0;
};

// ---------------------------------------------------------------------------------------------
// TControl
// ---------------------------------------------------------------------------------------------
class TControl : public TComponent {
  KX_CLASS(TControl)
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  // The chainable window procedure: every message of the control passes through it. A component
  // that replaces it saves the old value and calls it; to unhook in any order use HookWindowProc.
  TWndMethod WindowProc;
  using THookProc = std::function<void(TMessage& Message, const TWndMethod& Next)>;
  // Installs Hook on top of the current chain; returns an id for UnhookWindowProc. Hooks may be
  // removed in any order, also while a message is inside the chain.
  int HookWindowProc(THookProc Hook);
  void UnhookWindowProc(int Id);
  LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
  virtual void WndProc(TMessage& Message);
  // Calls the named handler of the message (a virtual method per message) or DefaultHandler.
  virtual void Dispatch(TMessage& Message);
  virtual void DefaultHandler(TMessage& Message);

  // Bounds (parent client coordinates).
  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
  void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
  void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
  void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
  void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
  virtual TRect ClientRect();
  int ClientWidth() { return ClientRect().Width(); }
  int ClientHeight() { return ClientRect().Height(); }
  void SetClientWidth(int v);
  void SetClientHeight(int v);
  virtual TPoint ClientOrigin();  // screen position of the client's top-left
  TPoint ClientToScreen(TPoint P);
  TPoint ScreenToClient(TPoint P);
  TPoint ClientToParent(TPoint P, TWinControl* AParent = nullptr);

  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* AParent);
  bool HasParent() const override { return FParent != nullptr; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  TCustomForm* GetParentForm() const;

  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool Value);
  virtual bool Showing() const;  // visible, with every parent showing
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value);
  TAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TAnchors Value);
  TMargins* Margins() const { return FMargins; }
  bool AlignWithMargins() const { return FAlignWithMargins; }
  void SetAlignWithMargins(bool Value);
  TSizeConstraints* Constraints() const { return FConstraints; }

  TFont* Font() const { return FFont; }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  std::string Caption() const { return GetText(); }
  void SetCaption(const std::string& Value) { SetText(Value); }
  std::string Text() const { return GetText(); }
  void SetText(const std::string& Value);
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value) { FHint = Value; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool Value);
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);
  TControlStyle ControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }
  TControlState ControlState() const { return FControlState; }
  void SetControlState(TControlState Value) { FControlState = Value; }
  bool MouseCapture() const;
  void SetMouseCapture(bool Value);
  bool MouseInClient() const { return FMouseInClient; }
  bool ColorStored() const;
  bool FontStored() const;
  bool ShowHintStored() const;

  virtual void Invalidate();
  virtual void Update();
  virtual void Repaint();
  virtual void Refresh() { Repaint(); }
  void BringToFront();
  void SendToBack();
  virtual void Click();
  virtual void DblClick();
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  // Scales the bounds (and a font of its own) by M / D; windowed controls scale their children too.
  virtual void ChangeScale(int M, int D);

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TMouseWheelEvent OnMouseWheel;
  TNotifyEvent OnResize;
  TContextPopupEvent OnContextPopup;

 protected:
  friend class TWinControl;
  virtual std::string GetText() const { return FText; }
  virtual void TextChanged() {}
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
  virtual void Resize();
  virtual void RequestAlign();
  virtual void Changed();
  virtual void DoContextPopup(TPoint MousePos, bool& Handled);
  void UpdateAnchorRules();
  void InvalidateControl(bool IsVisible, bool IsOpaque);
  virtual void SetParentComponentBounds() {}
  void SendCancelMode(TControl* Sender);

  // Named message handlers.
  virtual void CMEnabledChanged(TMessage& Message);
  virtual void CMVisibleChanged(TMessage& Message);
  virtual void CMTextChanged(TMessage& Message);
  virtual void CMFontChanged(TMessage& Message);
  virtual void CMColorChanged(TMessage& Message);
  virtual void CMParentFontChanged(TMessage& Message);
  virtual void CMParentColorChanged(TMessage& Message);
  virtual void CMParentShowHintChanged(TMessage& Message);
  virtual void CMMouseEnter(TMessage& Message);
  virtual void CMMouseLeave(TMessage& Message);
  virtual void CMHitTest(TMessage& Message);
  virtual void CMCancelMode(TMessage& Message);
  virtual void CMHintShow(TMessage& Message);
  virtual void WMMouse(TMessage& Message);  // button and move messages in client coordinates
  virtual void WMContextMenu(TMessage& Message);

  TWinControl* FParent = nullptr;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TControlStyle FControlStyle;
  TControlState FControlState;
  bool FVisible = true;
  bool FEnabled = true;
  TColor FColor = clWindow;
  TFont* FFont;
  std::string FText;
  bool FMouseInClient = false;
  TRect FAnchorRules;  // distances to the parent's right/bottom and original left/top
  TPoint FOriginalParentSize{};

 private:
  void FontChanged(TObject*);
  void DoMouseDown(TMessage& M, TMouseButton Button, TShiftState Shift);
  void DoMouseUp(TMessage& M, TMouseButton Button);
  struct THookEntry;
  std::vector<std::shared_ptr<THookEntry>> FHooks;
  TWndMethod FChainBase;
  int FNextHookId = 1;
  void CallChain(std::size_t Depth, std::vector<std::shared_ptr<THookEntry>> Snapshot, TMessage& M);

  TAlign FAlign = alNone;
  TAnchors FAnchors{akLeft, akTop};
  TMargins* FMargins;
  bool FAlignWithMargins = false;
  TSizeConstraints* FConstraints;
  bool FParentFont = true;
  bool FParentColor = false;
  std::string FHint;
  bool FShowHint = false;
  bool FParentShowHint = true;
  TCursor FCursor = crDefault;
  TPopupMenu* FPopupMenu = nullptr;
  bool FUpdatingFont = false;
};

// A control without a window: painted by its parent on the parent's canvas (Canvas is the
// parent's DC during Paint, with the origin moved to this control's top-left and clipped to it).
class TGraphicControl : public TControl {
  KX_CLASS(TGraphicControl)
 public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  TCanvas* Canvas() const { return FCanvas; }

 protected:
  virtual void Paint() {}
  void Dispatch(TMessage& Message) override;
  TCanvas* FCanvas;
};

struct TCreateParams {
  std::string Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = nullptr;
  void* Param = nullptr;
  WNDCLASS WindowClass;
  std::string WinClassName;
};

enum TBevelEdge { beLeft, beTop, beRight, beBottom };
enum TBevelKind { bkNone, bkTile, bkSoft, bkFlat };

class TWinControl : public TControl {
  KX_CLASS(TWinControl)
 public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  HWND Handle();  // created on demand
  HWND WindowHandle() const { return FHandle; }
  bool HandleAllocated() const { return FHandle != nullptr; }
  void HandleNeeded();
  void RecreateWnd();
  void DestroyHandle();
  // A control created for an outside parent window (a plug-in host).
  void SetParentWindow(HWND Value);
  HWND ParentWindow() const { return FParentWindow; }

  int ControlCount() const { return int(FControls.size() + FWinControls.size()); }
  TControl* Controls(int Index) const;  // windowless first, then windowed (each in z-order, bottom first)
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  bool ContainsControl(TControl* Control) const;
  TControl* ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls = false);
  TControl* FindChildControl(const std::string& ControlName) const;
  void Broadcast(TMessage& Message);  // to every child until one answers with a nonzero result
  void NotifyControls(UINT Msg);
  void PaintControls(HDC DC, TControl* First);
  void PaintTo(HDC DC, int X, int Y);
  void GetTabOrderList(std::vector<TWinControl*>& List);
  TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent);
  void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);

  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool Value);
  int TabOrder() const;
  void SetTabOrder(int Value);
  virtual bool CanFocus();
  virtual bool Focused();
  virtual void SetFocus();
  bool Showing() const override { return FShowing; }
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  TRect ClientRect() override;
  TPoint ClientOrigin() override;
  void Invalidate() override;
  void Update() override;
  void Repaint() override;
  void Realign();
  void DisableAlign();
  void EnableAlign();
  int AlignDisabled() const { return FAlignLevel; }
  void ScrollBy(int DeltaX, int DeltaY);
  // ChangeScale(M, D) with the alignment held until every child is scaled.
  void ScaleBy(int M, int D);
  void ChangeScale(int M, int D) override;
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;
  bool DoubleBuffered() const { return FDoubleBuffered; }
  void SetDoubleBuffered(bool v) { FDoubleBuffered = v; }
  TBrush* Brush() const { return FBrush; }
  void WndProc(TMessage& Message) override;
  void Dispatch(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;
  // The control whose window this is, or null.
  static TWinControl* FindControl(HWND Handle);

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;

 protected:
  friend class TControl;
  friend class TCustomForm;
  friend struct TWinControlAccess;
  virtual void CreateParams(TCreateParams& Params);
  virtual void CreateWnd();
  virtual void CreateWindowHandle(const TCreateParams& Params);
  virtual void CreateHandle();
  virtual void DestroyWnd();
  virtual void DestroyWindowHandle();
  virtual void AlignControls(TControl* AControl, TRect& Rect);
  virtual void AdjustClientRect(TRect& Rect) { (void)Rect; }
  virtual void PaintWindow(HDC DC);
  virtual void PaintHandler(TMessage& Message);
  virtual void UpdateShowing();
  void UpdateControlState();
  virtual bool DoKeyDown(TMessage& Message);
  virtual bool DoKeyPress(TMessage& Message);
  virtual bool DoKeyUp(TMessage& Message);
  virtual void KeyDown(WORD& Key, TShiftState Shift);
  virtual void KeyUp(WORD& Key, TShiftState Shift);
  virtual void KeyPress(char32_t& Key);
  virtual void DoEnter();
  virtual void DoExit();
  void AlignControl(TControl* AControl);
  void RemoveFocus(bool Removing);
  void UpdateBounds();
  TWinControl* FindFocusableChild();

  virtual void CMEnter(TMessage& M);
  virtual void CMExit(TMessage& M);
  virtual void CMDialogKey(TMessage& M);
  virtual void CMDialogChar(TMessage& M);
  virtual void CMFocusChanged(TMessage& M);
  virtual void CMShowingChanged(TMessage& M);
  virtual void CMControlListChange(TMessage& M) { (void)M; }
  virtual void CMWantSpecialKey(TMessage& M) { (void)M; }
  void CMEnabledChanged(TMessage& M) override;
  void CMVisibleChanged(TMessage& M) override;
  void CMFontChanged(TMessage& M) override;
  void CMColorChanged(TMessage& M) override;
  void CMTextChanged(TMessage& M) override;
  virtual void WMEraseBkgnd(TMessage& M);
  // For controls on a native window class: the window handles the mouse message first (it
  // selects, presses, scrolls), then the component raises its mouse events, unless the window's
  // handling freed it.
  void NativeMouseFirst(TMessage& M);
  virtual void WMCommand(TMessage& M);
  virtual void WMSize(TMessage& M);
  virtual void WMMove(TMessage& M);
  virtual void WMSetCursor(TMessage& M);

  HWND FHandle = nullptr;
  HWND FParentWindow = nullptr;
  WNDPROC FDefWndProc;
  TBrush* FBrush;
  bool FShowing = false;
  std::vector<TControl*> FControls;     // windowless children, bottom first
  std::vector<TControl*> FWinControls;  // windowed children, bottom first

 private:
  void MainWndProc(HWND H, UINT Msg, WPARAM W, LPARAM L, LRESULT& Result);
  void RouteMouse(TMessage& M);
  WNDPROC FObjectInstance;
  std::vector<TWinControl*> FTabList;
  bool FTabStop = false;
  int FAlignLevel = 0;
  bool FDoubleBuffered = false;
  std::string FRecreateText;
};

// A windowed control with its own canvas: Paint draws the client area.
class TCustomControl : public TWinControl {
  KX_CLASS(TCustomControl)
 public:
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;
  TCanvas* Canvas() const { return FCanvas; }

 protected:
  virtual void Paint();
  void PaintWindow(HDC DC) override;
  TCanvas* FCanvas;
};

// Orientation of a scroll bar.
enum TScrollBarKind { sbHorizontal, sbVertical };
extern const TEnumInfo TScrollBarKindInfo;

// A windowed container with a scrollable range (the client moves over its children).
class TScrollingWinControl : public TWinControl {
  KX_CLASS(TScrollingWinControl)
 public:
  explicit TScrollingWinControl(TComponent* AOwner);
  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool Value);
  TPoint ScrollPos() const { return FScrollPos; }
  void ScrollInView(TControl* AControl);
  TPoint ContentSize();  // the extent of the children (unscrolled)

 protected:
  void AlignControls(TControl* AControl, TRect& Rect) override;
  virtual void UpdateScrollBars();
  // Scrolls the children so that Pos (clamped to the range) is at the client's left/top edge.
  void ScrollTo(bool Horizontal, int Pos);
  void Dispatch(TMessage& Message) override;
  bool FAutoScroll = false;
  TPoint FScrollPos{};
};

// The small pop-up that shows hints.
class THintWindow : public TCustomControl {
  KX_CLASS(THintWindow)
 public:
  explicit THintWindow(TComponent* AOwner);
  virtual void ActivateHint(TRect Rect, const std::string& AHint);
  virtual TRect CalcHintRect(int MaxWidth, const std::string& AHint);
  void ReleaseHandle() { DestroyHandle(); }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
};
using THintWindowClass = THintWindow* (*)(TComponent* AOwner);

// The control under a screen point (windowless controls included); null outside our windows.
TControl* FindDragTarget(TPoint Pos, bool AllowDisabled);
TControl* FindVCLWindow(TPoint Pos);
// The control that has the mouse capture (windowless controls included), or null.
TControl* GetCaptureControl();
void SetCaptureControl(TControl* Control);
// The control the mouse is over as far as enter/leave notices go; updated from mouse messages.
TControl* MouseControl();
// Re-evaluates which control is under the cursor and sends CM_MOUSELEAVE / CM_MOUSEENTER.
void UpdateMouseControl();

// Hidden windows for non-visual components (timers, the popup list). Owner (optional) tags the
// window so IsUtilWindowOf can tell it from a later window that happens to get the same handle.
HWND AllocateHWnd(TWndMethod Method, const void* Owner = nullptr);
void DeallocateHWnd(HWND Wnd);
bool IsUtilWindowOf(HWND Wnd, const void* Owner);
