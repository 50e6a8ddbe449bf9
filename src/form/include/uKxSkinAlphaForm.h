// The alpha form: a borderless form turned into a per-pixel-alpha layered window whose whole look
// is one skin picture stretched to the form (nine-block), with the caption-bar controls of the form
// painted on it. Windowed child controls are not shown by a window drawn this way, so it suits
// windows made only of a picture and caption controls (floating panels, previews).
//
// The component hosts caption-bar controls like the skinned form does (MM_ADDNCCTRL /
// MM_REMOVENCCTRL, see uKxSkinNCCtrlBase.h): client mouse moves and left presses are forwarded to
// them, a press that reaches no control drags the form, and the edges answer sizing hit tests.
#pragma once

#include <vector>

#include "uKxSkinIntf.h"
#include "uKxStdCtrl.h"

class TBitmap32;
class TKxSkinNCCtrlBase;

class TKxSkinAlphaForm : public TKxHookWindowProc {
  KX_CLASS(TKxSkinAlphaForm)
 public:
  // Outside design mode, with a form as owner: the form's scaling is switched off, its border
  // style becomes bsNone, its window gets WS_EX_LAYERED and loses WS_SYSMENU.
  explicit TKxSkinAlphaForm(TComponent* AOwner);
  // Unlinks the hosted caption-bar controls (their owner form frees them) and stops timer 10.
  ~TKxSkinAlphaForm() override;

  // Published.
  TKxAboutInfo About() const { return FAboutInfo; }
  void SetAbout(TKxAboutInfo) {}
  const TKxResID& Background() const { return FBackground; }
  // Stores a changed value and repaints.
  void SetBackground(const TKxResID& Value);
  bool EnabledMove() const { return FEnabledMove; }
  void SetEnabledMove(bool Value) { FEnabledMove = Value; }
  int HitTestWidth() const { return FHitTestWidth; }
  void SetHitTestWidth(int Value) { FHitTestWidth = Value; }

  // When set (not owned), every composed picture is also copied into it (straight alpha).
  TBitmap32* SaveBitmap = nullptr;

  // Repaints (DrawSelf).
  void Invalidate() { DrawSelf(); }
  // Composes the background picture and the visible caption-bar controls and puts the result on
  // the layered window. Nothing in design mode or when the picture does not resolve (the window
  // keeps its last picture).
  void DrawSelf();
  // Gives a left press (Down) or release to the first hosted control that is Visible, under the
  // cursor and, for a caption-bar image, capturing the mouse; repaints. True when a control took it.
  bool DoNCLButton(bool Down);
  // Takes Control out of the list (searching from the end) and frees it when it is still alive.
  void RemoveNCCtrl(TKxSkinNCCtrlBase* Control);

  // The hosted controls, in registration order.
  const std::vector<TKxSkinNCCtrlBase*>& NCCtrlList() const { return FNCCtrlList; }

  void NewWndProc(TMessage& Message) override;

  // The window timer that batches registrations into one repaint.
  static constexpr UINT_PTR RepaintTimerId = 10;

 private:
  bool Designing() const;
  void EnsureLayeredStyle();
  void Compose();
  int SizingHitTest(TPoint ScreenPt, int Normal) const;
  void MMAddNCCtrl(WPARAM Param);
  void NCMouseMove(TPoint ScreenPt);

  std::vector<TKxSkinNCCtrlBase*> FNCCtrlList;
  TKxResID FBackground = "KxSkinPreview_bkg";
  bool FEnabledMove = true;
  int FHitTestWidth = 10;
  TKxAboutInfo FAboutInfo = aiKxSkinComponent;
  int FDrawCount = 0;  // pictures put on the window (read by the tests' probe)
  friend struct TKxSkinAlphaFormTestProbe;
  bool FDrawing = false;
  bool FRedrawPending = false;
};

// Registers the alpha form with the streaming system so forms can store it (idempotent).
void RegisterKxSkinAlphaFormClasses();
