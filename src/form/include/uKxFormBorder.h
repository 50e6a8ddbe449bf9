// The layered picture border of a skinned form: four borderless per-pixel-alpha popup windows, one
// per side, that frame the form with a picture and follow it (moves are batched so the four move
// together).
//
// Transparent mode (the default): the windows are decorative and let the mouse through; they
// reach InflateSize under the form's edge and Size outward from it. Opaque mode: the windows
// replace the form's frame and title bar (the skinned form then paints itself flat), host the
// caption-bar controls whose PutSide names their side, pass presses to them and drag the form
// when a press hits no control.
//
// The skinned form drives the border through its ImageBorder property (uKxSkinForm_Border.cpp).
// The border chains the form's OnClose/OnShow (a closed form keeps its border away until it shows
// again) and gives the previous handlers back when it goes before the form.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "uKxAliveGuard.h"
#include "uKxSkinIntf.h"
#include "vcl/Classes.h"
#include "vcl/Forms.h"
#include "win/Windows.h"

class TBitmap32;
class TKxSkinNCCtrlBase;
class TKxFormLayerBorder;
struct TEnumInfo;

// Four signed sizes, one per side (each 8 by default).
class TKxBorderSize : public TPersistent {
  KX_CLASS(TKxBorderSize)
 public:
  TKxBorderSize() = default;
  TKxBorderSize(int L, int T, int R, int B) : FLeft(L), FTop(T), FRight(R), FBottom(B) {}
  void Assign(TPersistent* Source) override;

  int Left() const { return FLeft; }
  void SetLeft(int Value) { FLeft = Value; }
  int Top() const { return FTop; }
  void SetTop(int Value) { FTop = Value; }
  int Right() const { return FRight; }
  void SetRight(int Value) { FRight = Value; }
  int Bottom() const { return FBottom; }
  void SetBottom(int Value) { FBottom = Value; }
  int Width() const { return FLeft + FRight; }
  int Height() const { return FTop + FBottom; }

 private:
  int FLeft = 8;
  int FTop = 8;
  int FRight = 8;
  int FBottom = 8;
};

enum TKxStretchKind { skAuto, skTile };
extern const TEnumInfo TKxStretchKindInfo;

// The side of one border window, in creation order of the pieces.
enum TkxFormLayerBorderType { lbtLeft, lbtTop, lbtRight, lbtBottom };

// One side window of the border.
class TkxFormLayerWindow : public TForm {
  KX_CLASS(TkxFormLayerWindow)
 public:
  // Owner = the border; AForm = the skinned form. Nothing is created on screen yet.
  TkxFormLayerWindow(TKxFormLayerBorder* AOwner, TCustomForm* AForm, bool Transparent);
  ~TkxFormLayerWindow() override;
  static TkxFormLayerWindow* CreateEx(TKxFormLayerBorder* AOwner, TCustomForm* AForm, bool Transparent) {
    return new TkxFormLayerWindow(AOwner, AForm, Transparent);
  }

  TkxFormLayerBorderType BorderType() const { return FBorderType; }
  void SetBorderType(TkxFormLayerBorderType Value) { FBorderType = Value; }
  bool Drag() const { return FDrag; }
  void SetDrag(bool Value) { FDrag = Value; }
  bool IsTransparent() const { return FTransparent; }

  // Puts this side's piece on the window (with the hosted caption-bar controls in opaque mode).
  // AFlag != 0 or a hidden window: fully transparent (the window stays shown).
  void DrawSelf(int AFlag);
  void DoShow() override;
  void DoHide() override;
  bool IsHided() const { return FHided; }
  // A press or release: the first listed control that has the cursor gets it. True when one did.
  bool DoNCLButton(bool Down);
  // Hands every caption-bar control hosted here back to its real form (undoing the right-edge
  // shift made when it came here).
  void ReturnControls();

 protected:
  // The form's caption-bar control list as the border has it now (nil when none).
  const std::vector<TKxSkinNCCtrlBase*>* NCCtrlList() const;
  void CreateParams(TCreateParams& Params) override;
  void ShowNothing();
  void CreateWnd() override;
  void Dispatch(TMessage& Message) override;

 private:
  bool FTransparent = true;
  TkxFormLayerBorderType FBorderType = lbtLeft;
  bool FDrag = false;
  bool FHided = false;
  bool FPainting = false;
  std::vector<TKxSkinNCCtrlBase*> FHosted;  // controls moved here (handed back when this goes)
  TKxFormLayerBorder* FLayerBorder = nullptr;
  TCustomForm* FForm = nullptr;
  // Dead once this window is destroyed: a hosted control's handler may free the border.
  TKxAliveGuard FAlive;
};

class TKxFormLayerBorder : public TComponent {
  KX_CLASS(TKxFormLayerBorder)
 public:
  explicit TKxFormLayerBorder(TComponent* AOwner);
  ~TKxFormLayerBorder() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // ---- Published ----
  bool DragEnabled() const { return FDragEnabled; }
  void SetDragEnabled(bool Value) { FDragEnabled = Value; }
  TKxStretchKind StretchKind() const { return FStretchKind; }
  void SetStretchKind(TKxStretchKind Value);
  const TKxResID& Image() const { return FImage; }
  void SetImage(const TKxResID& Value);
  TKxBorderSize* Size() const { return FSize.get(); }
  void SetSize(TKxBorderSize* Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  TKxBorderSize* InflateSize() const { return FInflateSize.get(); }
  void SetInflateSize(TKxBorderSize* Value);

  // ---- Public ----
  // The form's caption-bar control list (not owned; nil when none is given).
  const std::vector<TKxSkinNCCtrlBase*>* NCCtrlList() const { return FNCCtrlList; }
  void SetNCCtrlList(const std::vector<TKxSkinNCCtrlBase*>* Value) { FNCCtrlList = Value; }
  TCustomForm* Form() const { return FForm; }

  // Once per component: remembers the form and chains its OnClose/OnShow.
  void InitFrame(TCustomForm* AForm);
  // Unless the form closed: takes the control list and shows the border around the form.
  void ShowWithForm(const std::vector<TKxSkinNCCtrlBase*>* NCItems);
  // Builds the pieces when the size changed (or a property did), makes the four windows unless
  // they exist already, shows them and places them around X, Y, AWidth, AHeight.
  void Show(int X, int Y, int AWidth, int AHeight);
  // Rebuilds the pieces when the size changed, then moves the windows (one batch).
  void SetBounds(int X, int Y, int AWidth, int AHeight);
  void SetBoundsWithForm();
  // Moves the windows to a new form position (one batch, no rebuild).
  void MoveWithForm(int ALeft, int ATop);
  void Hide();
  void Show();
  void Minimizing();
  void Restoring();
  void ReAlign();
  void CheckFormAlpha(bool AUpdate);
  void FreeLayerWindow();
  HWND OwnerHandle() const;

  // ---- State (read-only) ----
  bool Hidden() const { return FHide; }
  bool Visible() const { return FVisible; }
  TkxFormLayerWindow* Window(TkxFormLayerBorderType Side) const;
  TBitmap32* Piece(TkxFormLayerBorderType Side) const;
  // True while C is still a live entry of the control list.
  bool IsListed(const TKxSkinNCCtrlBase* C) const;

 private:
  friend class TkxFormLayerWindow;
  friend struct TKxFormLayerBorderTestProbe;  // the tests read the built size and the closed flag
  struct TChainState;
  struct TCloseChain;
  struct TShowChain;
  // Builds the four pieces for a form of W x H (outer size).
  void InitFrameImages(int W, int H);
  void ApplyInflateRule();
  // The four windows exist and were made for the current mode and form style.
  bool WindowsReusable() const;
  bool FormMinimized() const;
  bool FormMaximized() const;
  // Works out where the windows go in the z-order (raising the form first when needed).
  HWND PrepareZOrder(HWND& P);
  // Places the four windows around the form rectangle, directly or into a batch (Info).
  void PlaceWindows(int X, int Y, int W, int H, HWND InsertAfter, HDWP* Info);
  void UnchainForm();
  void ForgetForm();

  bool FDragEnabled = true;
  TKxStretchKind FStretchKind = skAuto;
  TKxResID FImage;
  std::unique_ptr<TKxBorderSize> FSize;
  bool FTransparent = true;
  std::unique_ptr<TKxBorderSize> FInflateSize;

  bool FMinimized = false;
  bool FHide = false;
  bool FFormClosed = false;
  const std::vector<TKxSkinNCCtrlBase*>* FNCCtrlList = nullptr;
  bool FInited = false;
  TCloseEvent FOldCloseEvent;
  TNotifyEvent FOldShowEvent;
  std::shared_ptr<TChainState> FChain;
  TCustomForm* FForm = nullptr;
  int FWidth = 0;
  int FHeight = 0;
  int FBuiltW = -1;
  int FBuiltH = -1;
  std::unique_ptr<TBitmap32> LeftImage, TopImage, RightImage, BottomImage;
  TkxFormLayerWindow* LeftBorder = nullptr;
  TkxFormLayerWindow* TopBorder = nullptr;
  TkxFormLayerWindow* RightBorder = nullptr;
  TkxFormLayerWindow* BottomBorder = nullptr;
  bool FVisible = false;
};

// True while P is a constructed border that is not being destroyed (no pointer is followed).
bool IsLiveLayerBorder(const void* P);
