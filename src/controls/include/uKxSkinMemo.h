// The skinned memo: the platform memo without border, non-client area or visible native scroll
// bars, painted in one piece over its parent's pixels (or its colour), its scrolling mirrored into
// linked skinned scroll bars; and TKxSkinMemoEx, a border panel holding such a memo and two
// auto-hiding skinned bars. Editing, selection, caret and scrolling stay the native control's.
#pragma once

#include "uKxSkinIntf.h"
#include "uKxSkinPanel.h"
#include "uKxSkinScrollBar.h"
#include "vcl/Memo.h"

class TKxSkinCustomMemo : public TCustomMemo {
  KX_CLASS(TKxSkinCustomMemo)
 public:
  explicit TKxSkinCustomMemo(TComponent* AOwner);
  ~TKxSkinCustomMemo() override;

  TKxAboutInfo About() const { return FAboutInfo; }
  void SetAbout(TKxAboutInfo Value) { (void)Value; }
  // The border panel whose frame follows the memo's focus and the mouse (or none).
  TKxSkinBorderPanel* KxSkinBorderPanel() const { return FKxSkinBorderPanel; }
  void SetKxSkinBorderPanel(TKxSkinBorderPanel* Value);
  // The linked bars (not owned): a linked bar starts at 0..0, position 0, and moves the memo; the
  // native scroll-bar setting follows which bars are linked (the native bars stay invisible, they
  // keep the scroll information).
  TKxSkinScrollBar* VScrollBar() const { return FVScrollBar; }
  void SetVScrollBar(TKxSkinScrollBar* Value);
  TKxSkinScrollBar* HScrollBar() const { return FHScrollBar; }
  void SetHScrollBar(TKxSkinScrollBar* Value);
  // Draw the parent's pixels behind the text instead of Color.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);

  // Copies the native scroll information into the linked bars.
  void UpDateScrollRange();
  // Composes background and text off-screen and copies them to the window / to DC.
  void DoPaint();
  void DoPaint2(HDC DC);
  void DrawMemoBackGround(HDC DC);
  void DoInvalidate() { Invalidate(); }
  bool Painting() const { return FPainting; }

  TNotifyEvent OnScrollBarChange;  // Sender: the bar that moved

 protected:
  void WndProc(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

 private:
  void ScrollBarChange(TObject* Sender);
  void UpdateNativeBars();
  void RedrawOn();    // redrawing back on after an input handler that suspended it
  void Inherited(TMessage& M) { TCustomMemo::WndProc(M); }
  void Unlink(TKxSkinScrollBar* Bar);
  void LinkBar(TKxSkinScrollBar*& Field, TKxSkinScrollBar* Other, TKxSkinScrollBar* Value);

  TKxSkinBorderPanel* FKxSkinBorderPanel = nullptr;
  bool FTransparent = false;
  bool FIsScroll = false;
  bool FIsCanScroll = false;
  bool FIsDown = false;
  bool FPainting = false;
  TKxSkinScrollBar* FVScrollBar = nullptr;
  TKxSkinScrollBar* FHScrollBar = nullptr;
  bool FFromWMPaint = false;
  bool FStopDraw = false;
  TKxAboutInfo FAboutInfo = aiKxSkinComponent;
};

class TKxSkinMemo : public TKxSkinCustomMemo {
  KX_CLASS(TKxSkinMemo)
 public:
  explicit TKxSkinMemo(TComponent* AOwner) : TKxSkinCustomMemo(AOwner) {}
};

class TKxSkinMemoEx : public TKxSkinBorderPanel {
  KX_CLASS(TKxSkinMemoEx)
 public:
  explicit TKxSkinMemoEx(TComponent* AOwner);
  TKxSkinMemo* Memo() const { return FMemo; }
  TKxSkinScrollBar* VScrollBar() const { return FVScrollBar; }
  TKxSkinScrollBar* HScrollBar() const { return FHScrollBar; }

 private:
  TKxSkinScrollBar* FVScrollBar;
  TKxSkinScrollBar* FHScrollBar;
  TKxSkinMemo* FMemo;
};
