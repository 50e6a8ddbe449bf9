// The custom button engine shared by the skinned push buttons: the button's state (mouse over,
// mouse held, down), push-button keyboard and dialog behaviour (default and cancel buttons,
// accelerators, Space and Enter, modal result), sticky group buttons, auto-repeat while held, an
// optional drop-down menu part at the right edge, and a generic face: a state frame of a skin image
// strip, an optional overlay strip, the drop-down arrow, the caption, a design-time frame, a
// focus-frame hook and a custom-paint event. Descendants override DrawBody for other looks and keep
// the state machine.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "uKxSkinCtrls.h"
#include "uKxSkinIntf.h"
#include "vcl/Forms.h"

class TPopupMenu;
class TSimpleTimer;

using TCustomPaintEvent = std::function<void(TObject* Sender, TBitmap32* Bitmap32)>;

// An X/Y pair owned by a windowed control; a changed value invalidates the owner.
class TKxBtnItemOffset : public TPersistent {
  KX_CLASS(TKxBtnItemOffset)
 public:
  explicit TKxBtnItemOffset(TWinControl* AOwner) : FOwner(AOwner) {}
  int X() const { return FX; }
  int Y() const { return FY; }
  void SetX(int Value);
  void SetY(int Value);
  // From another offset: X and Y.
  void Assign(TPersistent* Source) override;

 private:
  TWinControl* FOwner;
  int FX = 0;
  int FY = 0;
};

// The visual state a button shows (which state frame is drawn).
enum TKxButtonFace { bfNone, bfNormal, bfHot, bfPressed, bfDisabled };

class TKxSkinCustomButton : public TKxSkinCustomControl {
  KX_CLASS(TKxSkinCustomButton)
 public:
  explicit TKxSkinCustomButton(TComponent* AOwner);
  ~TKxSkinCustomButton() override;

  // Properties published by the engine.
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool Value) { FAllowAllUp = Value; }
  bool IgnoreMouse() const { return FIgnoreMouse; }
  void SetIgnoreMouse(bool Value) { FIgnoreMouse = Value; }
  bool CycleDownClick() const { return FCycleDownClick; }
  void SetCycleDownClick(bool Value) { FCycleDownClick = Value; }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value) { FWordWrap = Value; }
  bool Down() const { return FDown; }
  void SetDown(bool Value);
  TFont* HotFont() const { return FHotFont; }
  void SetHotFont(TFont* Value);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value);
  TKxBtnItemOffset* DropdownMenuOffset() const { return FDropdownMenuOffset; }
  void SetDropdownMenuOffset(TKxBtnItemOffset* Value);
  int PressedOffset() const { return FPressedOffset; }
  void SetPressedOffset(int Value) { FPressedOffset = Value; }
  bool CanFocused() const { return FCanFocused; }
  void SetCanFocused(bool Value) { FCanFocused = Value; }
  bool Default() const { return FDefault; }
  void SetDefault(bool Value);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  bool ShowFocusFrame() const { return FShowFocusFrame; }
  void SetShowFocusFrame(bool Value);
  TCustomPaintEvent OnCustomPaint;
  TNotifyEvent OnCycleDownClick;

  // Properties that descendants publish.
  bool CaptionVisible() const { return FCaptionVisible; }
  void SetCaptionVisible(bool Value);
  TPngPictures* Pictures() const { return FPictures; }
  void SetPictures(TPngPictures* Value);
  bool LayerMode() const { return FLayerMode; }
  void SetLayerMode(bool Value);
  TPngPictures* Layers() const { return FLayers; }
  void SetLayers(TPngPictures* Value);
  TKxBtnItemOffset* LayersOffset() const { return FLayersOffset; }
  void SetLayersOffset(TKxBtnItemOffset* Value);
  TKxBtnItemOffset* ImageOffset() const { return FImageOffset; }
  void SetImageOffset(TKxBtnItemOffset* Value);
  TKxBtnItemOffset* CaptionOffset() const { return FCaptionOffset; }
  void SetCaptionOffset(TKxBtnItemOffset* Value);
  bool Streach() const { return FStreach; }
  void SetStreach(bool Value);
  TPopupMenu* DropdownMenu() const { return FDropdownMenu; }
  void SetDropdownMenu(TPopupMenu* Value);
  // The client rectangle of the arrow part (empty without a menu).
  TRect DropdownMenuRect() const { return FDropdownMenuRect; }

  void Click() override;

 protected:
  // pressed-look = held or down; hot-look = mouse over and not down.
  bool PressedLook() const { return FMouseDown || FDown; }
  bool HotLook() const { return FMouseIn && !FDown; }
  // The face frame the current state selects (hot, then disabled, then pressed, then normal).
  TKxButtonFace CurrentFace() const;
  // The frame of Strip for the current state; false when the strip is inactive or lacks it.
  bool GetStateImage(TPngPictures* Strip, TKxSkinImage* Image) const;

  virtual void TurnSiblingsOff();
  virtual void DrawDropdownMenu(TBitmap32* Bitmap);
  virtual void DrawLayers(TBitmap32* Bitmap);
  virtual void DrawFocusFrame(TBitmap32* Bitmap);
  // At design time, a thin frame round the whole buffer.
  void DrawDesignFrame(TBitmap32* Bitmap);
  // Opens the drop-down menu under the button (returns when it closes).
  virtual void PopupDropdownMenu();

  void CreateWnd() override;
  void DrawBody(TBitmap32* Buffer) override;
  void ScaleControlsForDpi(int NewPPI) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;
  void CMDialogKey(TMessage& M) override;
  void CMDialogChar(TMessage& M) override;
  void CMFocusChanged(TMessage& M) override;
  void CMFontChanged(TMessage& M) override;
  void WMSize(TMessage& M) override;

  void UpdateDropdownMenuRect();
  // The mouse left: not hot, not held, off the arrow part.
  void HoverLeft();
  void PictureChangedHandler(TObject* Sender);
  void CycleDownStart(TObject* Sender);
  void CycleDownTick(TObject* Sender);

  std::uint64_t FLastClick = 0;
  bool FSkipNextClick = false;
  bool FMouseIn = false;
  bool FMouseDown = false;
  bool FDown = false;
  bool FClicksDisabled = false;
  bool FIsFocused = false;
  bool FPictureChanged = false;
  bool FFromWMPaint = false;
  bool FStopDraw = false;

 private:
  friend struct TKxSkinCustomButtonTestProbe;
  unsigned FClickSerial = 0;  // counts clicks, so one key press never clicks twice
  bool FCaptionVisible = false;
  TFont* FHotFont;
  TPngPictures* FPictures;
  TPngPictures* FDropdownMenuPictures;
  int FGroupIndex = 0;
  bool FLayerMode = false;
  TPopupMenu* FDropdownMenu = nullptr;
  TRect FDropdownMenuRect{};
  bool FMouseInDropdownMenuRect = false;
  bool FPressedInDropdownMenuRect = false;
  TKxBtnItemOffset* FImageOffset;
  TKxBtnItemOffset* FCaptionOffset;
  int FPressedOffset = 1;
  TModalResult FModalResult = mrNone;
  bool FCancel = false;
  bool FDefault = false;
  bool FCanFocused = true;
  bool FActive = false;
  bool FWordWrap = false;
  TKxBtnItemOffset* FDropdownMenuOffset;
  std::unique_ptr<TSimpleTimer> FTimer;
  std::unique_ptr<TSimpleTimer> FActiveCycleDown;
  bool FCycleDownClick = false;
  bool FIgnoreMouse = false;
  TPngPictures* FLayers;
  TKxBtnItemOffset* FLayersOffset;
  bool FAllowAllUp = false;
  bool FStreach = false;
  bool FShowFocusFrame = false;
};
