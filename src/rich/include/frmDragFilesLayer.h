// The overlay of the file drop target: a borderless, click-through, per-pixel-alpha tool window
// over the bound control's client area showing the owner's tip text and a dashed frame in the
// owner's current frame colour. Its owner is the TKxSkinDragFile that showed it; closing frees it.
#pragma once

#include "gfx/Bitmap32.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

class TKxSkinDragFile;

class TDragFilesLayerForm : public TForm {
  KX_CLASS(TDragFilesLayerForm)
 public:
  // Builds the form (no border, 662 x 357, caption "DragFilesLayerForm", not scaled, the 100 ms
  // timer running) and runs FormCreate.
  explicit TDragFilesLayerForm(TComponent* AOwner);
  ~TDragFilesLayerForm() override;

  bool LayerTransparent() const { return FLayerTransparent; }
  void SetLayerTransparent(bool Value);
  TColor LayerColor() const { return FLayerColor; }
  void SetLayerColor(TColor Value);
  BYTE LayerAlpha() const { return FLayerAlpha; }
  void SetLayerAlpha(BYTE Value);
  HWND SysDragImageHandle() const { return FSysDragImageHandle; }
  void SetSysDragImageHandle(HWND Value) { FSysDragImageHandle = Value; }
  TTimer* tmr1() const { return Ftmr1; }

  // Paints the overlay and gives it to the layered window.
  void ReDraw();
  // The last picture given to the window (straight alpha), for checks.
  const TBitmap32& Picture() const { return FPicture; }

  void FormCreate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormResize(TObject* Sender);
  void tmr1Timer(TObject* Sender);

 protected:
  virtual void DoChanged();
  void Dispatch(TMessage& Message) override;

 private:
  TKxSkinDragFile* DragFile() const;

  TTimer* Ftmr1 = nullptr;
  bool FLayerTransparent = true;
  TColor FLayerColor = TColor(0);
  BYTE FLayerAlpha = 0;
  HWND FSysDragImageHandle = nullptr;
  bool FClosing = false;
  TBitmap32 FPicture;
};
