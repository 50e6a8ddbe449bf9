// The skinned control bases.
//
//   TKxSkinCustomControl       paints into a 32-bit off-screen buffer: first the picture of what lies
//                              behind it (Transparent) or a solid Color, which OnBackgroundChanging
//                              may replace and OnBackgroundChanged post-process, then its body in the
//                              virtual DrawBody; the buffer is reused until something invalidates it.
//   TKxSkinCustomLayerControl  the same idea on the image control with layers: its Bitmap holds the
//                              background, rebuilt after moves, sizes and parent changes.
//   TKxCustomControl           a plain double-buffered paint box.
//
// A container whose background changed posts CWM_CHECKPARENTBG to its windowed children
// (RefreshSubControl), which drop their captured background and repaint.
#pragma once

#include <cstdint>
#include <functional>

#include "uKxAliveGuard.h"
#include "uKxSkinIntf.h"
#include "vcl/Image32.h"

// Events of the unit.
using TKxCustomDrawEvent = std::function<void(TObject* Sender, TBitmap32* ACanvas)>;
using TKxBackgroundEvent = std::function<void(TObject* Sender, TBitmap32* Background, bool& Handled)>;
using TKxDPIChangedEvent = std::function<void(TObject* Sender, int NewPPI)>;

// Reading order of a control's text; the right-to-left modes put a glyph at the right edge and
// right-align the caption before it.
enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
extern const TEnumInfo TBiDiModeInfo;
inline bool KxIsRightToLeft(TBiDiMode Mode) { return Mode != bdLeftToRight; }

// The window timer that ends a delayed refresh.
constexpr UINT_PTR KxDelayRefreshTimerId = 10000;
// Its period in milliseconds.
constexpr UINT KxDelayRefreshInterval = 10;

// Fills Bmp with what Control's parent shows under R (parent client coordinates): opaque white
// without a parent; the background picture a skinned parent keeps (form, control, page); otherwise
// the parent (its background, its own painting and its windowless children) rendered into Bmp.
void KxDrawParentBackground(TControl* Control, TBitmap32* Bmp, const TRect& R);

// A press on an unfocused control that takes the focus on presses: the focus moves first, with
// ClicksDisabled set while it does. False when the press is to be dropped: the focus change freed
// the control (Alive), or the control could not take the focus.
bool KxFocusOnPress(TWinControl* Control, bool& ClicksDisabled, TKxAliveGuard& Alive);

class TKxSkinCustomControl : public TCustomPaintBox32 {
  KX_CLASS(TKxSkinCustomControl)
 public:
  explicit TKxSkinCustomControl(TComponent* AOwner);
  ~TKxSkinCustomControl() override;

  TKxAboutInfo About() const { return FAboutInfo; }
  void SetAbout(TKxAboutInfo Value) { (void)Value; }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value) { FTransparent = Value; }  // shows at the next repaint
  // Color (inherited property, default white) fills the background when not Transparent;
  // setting it invalidates.
  bool AutoInvalidate() const { return FAutoInvalidate; }
  void SetAutoInvalidate(bool Value) { FAutoInvalidate = Value; }
  bool EraseBackground() const { return FEraseBackground; }
  void SetEraseBackground(bool Value) { FEraseBackground = Value; }
  bool DelayRefresh() const { return FDelayRefresh; }
  void SetDelayRefresh(bool Value) { FDelayRefresh = Value; }
  TCursor DragCursor() const { return FDragCursor; }
  void SetDragCursor(TCursor Value) { FDragCursor = Value; }

  // The control's buffer.
  TBitmap32* BackgroundPicture() { return GetBackgroundPicture(); }
  // Posts CWM_CHECKPARENTBG to every direct windowed child; nothing when All is true or at design time.
  void RefreshSubControl(bool All);
  // Repaints the non-client border, when the control has one.
  void InvalidateNC();

  TKxBackgroundEvent OnBackgroundChanging;
  TKxCustomDrawEvent OnBackgroundChanged;
  TNotifyEvent OnVisibleChanged;
  TKxDPIChangedEvent OnDPIChanged;  // kept for descendants; the base never raises it

 protected:
  virtual TBitmap32* GetBackgroundPicture();
  // Paints the control's own look over the background; the base draws nothing. Not called while
  // a delayed refresh is pending (FStopDrawBody): during a live resize only the background shows.
  virtual void DrawBody(TBitmap32* Buffer);
  // A second buffer of a descendant's own, or null.
  virtual TBitmap32* GetDoubleBuffer();
  virtual void DoOnBackgroundChanging(TBitmap32* Buffer, bool& Handled);
  virtual void DoOnBackgroundChanged(TBitmap32* Buffer);
  virtual void DoVisibleChanged();
  virtual void ScaleControlsForDpi(int NewPPI);

  void AdjustClientRect(TRect& Rect) override;
  void CreateParams(TCreateParams& Params) override;
  void DoPaintBuffer() override;
  void Resize() override;
  void Dispatch(TMessage& Message) override;

  void CMEnabledChanged(TMessage& M) override;
  void CMTextChanged(TMessage& M) override;
  void CMVisibleChanged(TMessage& M) override;
  void CMColorChanged(TMessage& M) override;
  void WMEraseBkgnd(TMessage& M) override;
  void WMSize(TMessage& M) override;
  void WMMove(TMessage& M) override;
  virtual void WMWindowPosChanged(TMessage& M);
  virtual void WMTimer(TMessage& M);
  virtual void CWMCheckParentBg(TMessage& M);

  bool IsDesigning() const { return ComponentState().Contains(csDesigning); }

  // The setter idiom of the skinned controls: stores a changed Value in Field and invalidates.
  // Returns whether it changed, so a setter can follow up (raise its change event and the like).
  template <class F, class V>
  bool SetAndInvalidate(F& Field, const V& Value) {
    if (Field == Value) return false;
    Field = Value;
    Invalidate();
    return true;
  }

  int FXOffset = 0;
  int FYOffset = 0;
  bool FStopDrawBody = false;
  bool FRgnChanging = false;

 private:
  TKxAboutInfo FAboutInfo = aiKxSkinComponent;
  bool FTransparent = true;
  bool FAutoInvalidate = false;
  bool FEraseBackground = false;
  bool FDelayRefresh = false;
  TCursor FDragCursor = crDrag;
  int FDrawBodyCount = 0;  // bodies drawn

  // Tests read the inner state through it (defined by the tests).
  friend struct TKxSkinCustomControlTestProbe;
};

class TKxSkinCustomLayerControl : public TCustomImage32 {
  KX_CLASS(TKxSkinCustomLayerControl)
 public:
  explicit TKxSkinCustomLayerControl(TComponent* AOwner);
  ~TKxSkinCustomLayerControl() override;

  TKxAboutInfo About() const { return FAboutInfo; }
  void SetAbout(TKxAboutInfo Value) { (void)Value; }
  bool Transparent() const { return FTransparent; }
  // A change rebuilds the background and invalidates.
  void SetTransparent(bool Value);
  bool HookPaintBufferProc() const { return FHookPaintBufferProc; }
  void SetHookPaintBufferProc(bool Value) { FHookPaintBufferProc = Value; }

 protected:
  virtual void ScaleControlsForDpi(int NewPPI);
  virtual void DoDpiChangedProc(int NewPPI);
  // The image control's painting, then the background rebuild when one is due.
  void Paint() override;
  void Dispatch(TMessage& Message) override;
  bool IsDesigning() const { return ComponentState().Contains(csDesigning); }

  bool FRedrawBackground = true;  // the background bitmap must be rebuilt at the next paint

 private:
  friend struct TKxSkinCustomLayerControlTestProbe;
  void RebuildBackground();
  TKxAboutInfo FAboutInfo = aiKxSkinComponent;
  bool FTransparent = false;
  bool FHookPaintBufferProc = true;
};

class TKxCustomControl : public TCustomPaintBox32 {
  KX_CLASS(TKxCustomControl)
 public:
  explicit TKxCustomControl(TComponent* AOwner);
  TKxAboutInfo About() const { return FAboutInfo; }
  void SetAbout(TKxAboutInfo Value) { (void)Value; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Dispatch(TMessage& Message) override;

 private:
  TKxAboutInfo FAboutInfo = aiKxSkinComponent;
};
