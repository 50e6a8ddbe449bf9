// The skinned form: a component dropped on a form that takes over its window procedure and
// non-client area. The frame is FramWidth pixels on the left, right and bottom and the title bar
// TitleHeight pixels high; both are painted from colours (a title colour fading into the client
// colour) or from a picture, the window answers hit tests for sizing and dragging itself, keeps a
// maximised window inside its monitor's work area, hosts the caption-bar controls and hides the
// flicker of showing, minimising and restoring by making the form transparent for a moment.
//
// Message handling and window behaviour live in uKxSkinForm.cpp, painting in uKxSkinForm_Paint.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "gfx/Bitmap32.h"
#include "uKxSkinIntf.h"
#include "uKxStdCtrl.h"
#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "win/Windows.h"

class TKxSkinRes;
class TKxSkinNCCtrlBase;
class TKxFormLayerBorder;  // layered picture border windows (uKxFormBorder.h)
class TKxSkinMainMenu;     // menu bar in the caption (uKxSkinMainMenu.h), always present
class TKxFormShadow;       // drop shadow (uKxSkinFormShadow.h), created on first need

// A saved alpha-blend state of the form.
struct TKxAlphaBlend {
  bool Enabled = false;
  std::uint8_t Value = 255;
};

enum TDragFullWindowsKind { wkSystem, wkActive, wkDisable };

class TKxSkinFormOptions : public TPersistent {
  KX_CLASS(TKxSkinFormOptions)
 public:
  TKxSkinFormOptions() = default;
  void Assign(TPersistent* Source) override;

  bool MinimizeToTaskbar() const { return FMinimizeToTaskbar; }
  void SetMinimizeToTaskbar(bool Value) { FMinimizeToTaskbar = Value; }
  bool HideInTaskbar() const { return FHideInTaskbar; }
  void SetHideInTaskbar(bool Value) { FHideInTaskbar = Value; }
  TDragFullWindowsKind DragFullWindows() const { return FDragFullWindows; }
  void SetDragFullWindows(TDragFullWindowsKind Value) { FDragFullWindows = Value; }

 private:
  bool FMinimizeToTaskbar = false;
  bool FHideInTaskbar = false;
  TDragFullWindowsKind FDragFullWindows = wkSystem;
};

// Timer identifiers set on the form's own window.
constexpr UINT_PTR KX_TIMER_NCREPAINT = 3332;     // non-client repaint after sizing (50 ms)
constexpr UINT_PTR KX_TIMER_MENUCLICK = 3334;     // queued menu-bar click (20 ms)
constexpr UINT_PTR KX_TIMER_BORDERCHECK = 3335;   // border check after showing (500 ms)
constexpr UINT_PTR KX_TIMER_SHADOW = 3336;        // shadow rebuild after throttling (60 ms)

// The component's own state bits (FormState).
constexpr std::uint32_t KX_FS_MINIMIZING = 0x100;
constexpr std::uint32_t KX_FS_RESTORING = 0x200;

class TKxSkinForm : public TKxHookWindowProc {
  KX_CLASS(TKxSkinForm)
 public:
  explicit TKxSkinForm(TComponent* AOwner);
  ~TKxSkinForm() override;

  void Notification(TComponent* AComponent, TOperation Operation) override;

  // ---- Change notification ----
  void BeginChange();
  void EndChange();
  // Repaints the non-client area, invalidates the window, copies the look into the global form
  // style (unless Tag is 99999) and repaints the registered skinned controls; raises Changed.
  void DoChanged(bool Unused = false);
  void Repaint() { DoChanged(); }
  void Invalidate() { DoChanged(); }
  void InvalidateNC();  // the form performs MM_INVALIDATE
  void RefreshSkin();   // the form performs MM_RESETBACKGROUND

  virtual void PictureChanged();
  virtual void ResetGKxFormStyle();
  // Takes the form look from the theme settings component and repaints.
  void UseMainSkin();

  // ---- Metrics ----
  int GetMaxWidth();   // work-area width of the form's monitor
  int GetMaxHeight();  // work-area height of the form's monitor
  int GetSysBorderWidth();
  int ScaledTitleHeight() const;
  // The client rectangle for a window of W x H (window coordinates), as WM_NCCALCSIZE answers.
  TRect CalcClientRect(int W, int H) const;
  // The hit-test code for a point relative to the window's top-left (no side effects).
  int HitTestAt(int X, int Y);

  // ---- Caption-bar controls ----
  // The controls hosted by this form, in registration order.
  const std::vector<TKxSkinNCCtrlBase*>& NCCtrlList() const { return FNCCtrlList; }
  // Searches the list from the end, frees the first entry that is Ctrl and deletes it. A control
  // that is being destroyed is only unlinked (its destructor is already running).
  void RemoveNCCtrl(TKxSkinNCCtrlBase* Ctrl);
  // Posts Msg (parameters 0) to every direct child window control of the form.
  void BroadcastMsg(UINT Msg);
  void DoDPICHANGED();
  // Switches the minimise/restore animation off in this process; the previous value comes back
  // when this component goes away.
  void DisableWindowAnimate();

  // ---- Painting (uKxSkinForm_Paint.cpp) ----
  // The client background: the colour background in the colour style, the picture background in
  // the picture style (windowless children and transparent controls copy from it).
  TBitmap32* GetBackgroundPicture();
  void ResetBkColor();
  void ResetBkGraphic();
  void ResetBackground();  // the builder of the current style
  // The whole non-client area, or only the title bar's columns of Only (window coordinates).
  void DrawNCRect(const TRect* Only = nullptr);
  void DrawClient(HDC DC);
  void DrawERASEBKGND(HDC DC);
  void CreateNewRegion();
  TColor ClientBkColor() const { return FClientBkColor; }
  TColor NCBkColor() const { return FNCBkColor; }
  TColor PictureBgColor() const { return FPictureBgColor; }
  const TBitmap32& NCBuffer() const { return *FNCBuf; }

  // ---- Properties ----
  bool Active() const { return FActive; }
  bool FlatFrame() const { return FFlatFrame; }
  void SetFlatFrame(bool Value) { FFlatFrame = Value; }
  int TitleHeight() const { return FTitleHeight; }
  void SetTitleHeight(int Value) { FTitleHeight = Value; }
  TColor TitlerColor() const { return FTitlerColor; }
  void SetTitlerColor(TColor Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  TKxSkinFormOptions* Options() const { return FOptions.get(); }
  void SetOptions(TKxSkinFormOptions* Value);
  bool RoundWindow() const { return FRoundWindow; }
  void SetRoundWindow(bool Value) { FRoundWindow = Value; }
  int FramWidth() const { return FFramWidth; }
  void SetFramWidth(int Value);
  TColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(TColor Value) { FFrameColor = Value; }
  TKxFillStyle FillStyle() const { return FFillStyle; }
  void SetFillStyle(TKxFillStyle Value);
  int HitTestWidth() const { return FHitTestWidth; }
  void SetHitTestWidth(int Value) { FHitTestWidth = Value; }
  bool EraseBackGround() const { return FEraseBackGround; }
  void SetEraseBackGround(bool Value) { FEraseBackGround = Value; }
  int GradientHeight() const { return FGradientHeight; }
  void SetGradientHeight(int Value) { FGradientHeight = Value; }
  const TKxResID& CustomPicture() const { return FCustomPicture; }
  void SetCustomPicture(const TKxResID& Value);
  TKxSkinStyle Style() const { return FStyle; }
  void SetStyle(TKxSkinStyle Value);
  bool ActiveGradient() const { return FActiveGradient; }
  void SetActiveGradient(bool Value) { FActiveGradient = Value; }
  TKxSkinRes* SkinRes() const { return FSkinRes; }
  void SetRes(TKxSkinRes* Value);
  void SetSkinRes(TKxSkinRes* Value) { SetRes(Value); }
  TKxFormLayerBorder* ImageBorder() const { return FImageBorder; }
  void SetImageBorder(TKxFormLayerBorder* Value);
  TKxSkinMainMenu* MainMenu() const { return FMainMenu; }
  void SetMainMenu(TKxSkinMainMenu* Value);
  bool DoubleFrame() const { return FDoubleFrame; }
  void SetDoubleFrame(bool Value) { FDoubleFrame = Value; }
  bool KeepTitlerColor() const { return FKeepTitlerColor; }
  void SetKeepTitlerColor(bool Value) { FKeepTitlerColor = Value; }
  bool KeepFrameColor() const { return FKeepFrameColor; }
  void SetKeepFrameColor(bool Value) { FKeepFrameColor = Value; }
  bool ShadowEnabled() const { return FShadowEnabled; }
  void SetShadowEnabled(bool Value);
  TColor ShadowColor() const { return FShadowColor; }
  void SetShadowColor(TColor Value) { FShadowColor = Value; }
  int ShadowSize() const { return FShadowSize; }
  void SetShadowSize(int Value) { FShadowSize = Value; }
  std::uint8_t ShadowAlpha() const { return FShadowAlpha; }
  void SetShadowAlpha(std::uint8_t Value) { FShadowAlpha = Value; }
  // The drop shadow, nil until the first update that needs it.
  TKxFormShadow* Shadow() const { return FShadow; }
  TNotifyEvent Changed;

  // ---- State (read-only) ----
  std::uint32_t FormState() const { return FFormState; }
  int OldFramWidth() const { return FOldFramWidth; }
  int StretchBuiltW() const { return FStretchBuiltW; }
  int StretchBuiltH() const { return FStretchBuiltH; }

  void NewWndProc(TMessage& Message) override;

 protected:
  friend struct TKxSkinFormTestProbe;  // the tests read the show masking and the size-move state
  void Inherited(TMessage& Message) { TKxHookWindowProc::NewWndProc(Message); }
  HWND FormHandle() const;
  bool HasBorder() const;
  bool IsMaximized() const;
  bool IsMinimized() const;

  // Message handlers (uKxSkinForm.cpp).
  bool WMNCCalcSize(TMessage& Message);
  bool WMNCHitTest(TMessage& Message);
  bool WMGetMinMaxInfo(TMessage& Message);
  void WMWindowPosChanging(TMessage& Message);
  void WMWindowPosChanged(TMessage& Message);
  void WMSysCommand(TMessage& Message);
  void WMTimer(TMessage& Message);
  void WMNCLButtonDown(TMessage& Message);
  void WMNCLButtonDblClk(TMessage& Message);
  void CMShowingChanged(TMessage& Message);
  void MMShowInitBorder();
  void MMAddNCCtrl(TMessage& Message);
  bool CMDialogKey(TMessage& Message);
  bool CMDialogChar(TMessage& Message);
  void DoNCMOUSEMOVE(int X, int Y);
  bool DoNCLButton(bool Down);
  void StartMinimizing();
  void StartRestoring();
  void Restoring() { StartRestoring(); }
  bool MainWindowHook(TMessage& Message);
  void SaveAlpha();
  void RestoreAlpha();

  // The layered border, the drop shadow and the caption menu bar, each driven from its own file.
  void BorderMove();
  void BorderShow();
  void BorderHide();
  void BorderMinimize();
  void BorderRestore();
  void BorderRealign();
  bool BorderExists() const { return FImageBorder != nullptr; }
  void BorderMoveTo(int X, int Y);  // the form is about to move to (X, Y)
  void BorderSize();                // the form's size changed
  void BorderInvalidate();          // an opaque border repaints its top window
  void BorderNotification(TComponent* AComponent);
  void BorderDetach(bool FormGoing);
  // An opaque image border replaces the frame and the title bar: the form is flat.
  bool OpaqueImageBorder() const;
  void ApplyOpaqueBorderFrame();
  // Where the client picture starts so that a tiled image border continues it ((0, 0) without one).
  TPoint BorderTileOffset() const;
  void UpdateFormShadow(bool Force);
  void MenuBarClickQueued();
  void MenuBarClosed();
  void CreateMainMenu();
  void MenuBarCreate();                           // the owned settings object (constructor)
  void MenuBarFree();                             // frees it and its entries (destructor)
  void MenuBarNotification(TComponent* AComponent);  // a main menu or menu skin going
  bool MenuBarDialogKey(TMessage& Message);       // Alt+letter of a top-level entry
  void MenuBarReset();                            // the theme changed: entries rebuilt

  // Painting helpers (uKxSkinForm_Paint.cpp).
  void DrawNCBoderSide(TBitmap32& Bmp, TNCBoderSideKind Side);
  void PreparePicture();
  void BuildPictureBackground(bool Nearest);
  void EffectiveColors(TColor& Title, TColor& Client) const;
  void CopyToWindow(HDC DC, const TBitmap32& Bmp, int X, int Y);
  void SetClassBrush();

 private:
  TBorderIcons FOldBorderIcons;
  int FHitTestWidth = 5;
  int FTitleHeight = 27;
  int FOldFramWidth = 2;
  int FFramWidth = 2;
  bool FActive = false;
  TColor FColor = TColor(15920353);
  TColor FTitlerColor = TColor(16761926);
  TKxResID FCustomPicture;
  TColor FClientBkColor = TColor(15920353);
  TColor FNCBkColor = TColor(16761926);
  TKxSkinStyle FStyle = ssColor;
  TKxSkinRes* FSkinRes = nullptr;
  std::unique_ptr<TBitmap32> FColorBgBitmap, FColorBkGraphic, FPictureBgBitmap, FPictureBkGraphic, FNCBuf,
      FNCBorderBuf;
  std::unique_ptr<TBitmap32> FPictureSrc;  // the looked-up picture, recoloured (before fading)
  bool FHasPicture = false;  // FPictureSrc holds a picture
  TColor FPictureBgColor = TColor(0xFFFFFF);
  int FStretchBuiltW = -1;
  int FStretchBuiltH = -1;
  bool FActiveGradient = true;
  int FGradientHeight = 168;
  bool FFlatFrame = false;
  bool FRgnChanging = false;
  bool FRgnChanged = true;
  int FChangeCount = 0;
  bool FDoChanging = false;
  bool FRoundWindow = true;
  std::uint32_t FFormState = 0;
  std::vector<TKxSkinNCCtrlBase*> FNCCtrlList;
  TKxAlphaBlend FOldAlphaBlend;
  TKxFillStyle FFillStyle = mfsBlur;
  bool FMM_SKINRESCHANGED = false;
  TKxFormLayerBorder* FImageBorder = nullptr;
  std::unique_ptr<TKxSkinFormOptions> FOptions;
  TKxSkinMainMenu* FMainMenu = nullptr;
  bool FDoubleFrame = true;
  bool FIgnoreNCHit = false;
  bool FKeepTitlerColor = false;
  bool FEraseBackGround = false;
  bool FFixedStartFlash = false;
  bool FWasHidden = false;
  bool FMasking = false;
  TWindowState FOldWS = wsNormal;
  bool FKeepFrameColor = false;
  TColor FFrameColor = TColor(0);
  int FMinMainInfoOffset_x = 0;
  int FMinMainInfoOffset_y = 0;
  bool FFixedMinMaxInfo = false;
  bool FFormOldMonitorIsPrimary = true;
  TPoint FOldPtMaxPosition{};
  TPoint FOldPtMaxSize{};
  bool FBlockUIFlash = true;
  HBRUSH FBgDefBrush = nullptr;
  HBRUSH FClassBrushBefore = nullptr;  // the class brush before ours replaced it
  bool FClassBrushSaved = false;
  TKxFormShadow* FShadow = nullptr;
  bool FShadowEnabled = false;
  TColor FShadowColor = TColor(0);
  int FShadowSize = 20;
  std::uint8_t FShadowAlpha = 150;
  int FShadowLastW = -1;
  int FShadowLastH = -1;
  std::uint32_t FShadowLastBuild = 0;  // tick count of the last full shadow build
  bool FShadowBuilt = false;           // a full build happened (a tick count of 0 is a real time)
  bool FInSizeMove = false;
  TCustomForm* FRegForm = nullptr;  // the form registered in the form-skin list
  int FMainHookId = 0;
  bool FAnimationSaved = false;
  int FSavedMinAnimate = 0;
};
