// Double-buffered 32-bit controls: TCustomPaintBox32 keeps a TBitmap32 buffer the size of the
// control and copies it to the window on WM_PAINT, re-filling it through the virtual DoPaintBuffer
// only while it is marked invalid; TCustomImage32 adds a Bitmap drawn under a collection of layers.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "gfx/Bitmap32.h"
#include "vcl/Controls.h"

// Copies Bmp's pixels (unblended) onto DC with its top-left at (X, Y).
void DrawBitmap32ToDC(const TBitmap32& Bmp, HDC DC, int X, int Y);

// ---------------------------------------------------------------------------------------------
// TCustomPaintBox32
// ---------------------------------------------------------------------------------------------
class TCustomPaintBox32 : public TCustomControl {
  KX_CLASS(TCustomPaintBox32)
 public:
  explicit TCustomPaintBox32(TComponent* AOwner);
  ~TCustomPaintBox32() override;

  // The off-screen buffer (owned); sized to the control plus twice the oversize.
  TBitmap32* Buffer() const { return FBuffer.get(); }
  bool BufferValid() const { return FBufferValid; }
  int BufferOversize() const { return FBufferOversize; }
  void SetBufferOversize(int Value);
  // Sizes the buffer to the control (plus oversize); a size change invalidates the buffer and
  // calls DoBufferResized.
  void ResizeBuffer();
  bool MouseInControl() const { return FMouseInControl; }

  // Marks the buffer invalid and invalidates the window.
  void Invalidate() override;
  // The same; the next paint re-fills the whole buffer.
  void ForceFullInvalidate();
  // Paints the buffer to a DC (the window's paint handler does this after re-filling it).
  void PaintTo(HDC DC, int X, int Y);

  // Raised by the base DoPaintBuffer with the buffer (a paint box without descendants draws here).
  std::function<void(TObject* Sender)> OnPaintBuffer;
  // Times the buffer was re-filled (diagnostics).
  int PaintBufferCount() const { return FPaintBufferCount; }

 protected:
  // Re-fills the buffer; the base raises OnPaintBuffer and marks the buffer valid. Descendants that
  // override it decide about FBufferValid themselves.
  virtual void DoPaintBuffer();
  virtual void DoBufferResized(int OldWidth, int OldHeight);
  void Paint() override;
  void Resize() override;
  void MouseEnter() override;
  void MouseLeave() override;
  void WMEraseBkgnd(TMessage& M) override;
  void WMSize(TMessage& M) override;

  std::unique_ptr<TBitmap32> FBuffer;
  bool FBufferValid = false;
  int FBufferOversize = 0;
  bool FForceFullRepaint = true;
  bool FMouseInControl = false;

 private:
  int FPaintBufferCount = 0;
};

// ---------------------------------------------------------------------------------------------
// Layers
// ---------------------------------------------------------------------------------------------
class TLayerCollection;

// One layer over an image control's bitmap; painted in collection order (bottom first).
class TCustomLayer : public TPersistent {
  KX_CLASS(TCustomLayer)
 public:
  // Appends the layer to ALayerCollection (which owns it) when given.
  explicit TCustomLayer(TLayerCollection* ALayerCollection);
  ~TCustomLayer() override;

  TLayerCollection* LayerCollection() const { return FLayerCollection; }
  int Index() const;
  void SetIndex(int Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool MouseEvents() const { return FMouseEvents; }
  void SetMouseEvents(bool Value) { FMouseEvents = Value; }
  // Paints the layer onto the buffer.
  virtual void Paint(TBitmap32& Buffer) { (void)Buffer; }
  // Whether (X, Y) (control client coordinates) hits the layer.
  virtual bool HitTest(int X, int Y) { (void)X; (void)Y; return false; }
  // The owner repaints.
  void Changed();
  void BringToFront();
  void SendToBack();

  std::function<void(TCustomLayer* Sender, TBitmap32& Buffer)> OnPaint;

 protected:
  friend class TLayerCollection;
  TLayerCollection* FLayerCollection = nullptr;
  bool FVisible = true;
  bool FMouseEvents = false;
};

// A layer with a location (control client coordinates unless Scaled).
class TPositionedLayer : public TCustomLayer {
  KX_CLASS(TPositionedLayer)
 public:
  explicit TPositionedLayer(TLayerCollection* ALayerCollection) : TCustomLayer(ALayerCollection) {}
  const TFloatRect& Location() const { return FLocation; }
  void SetLocation(const TFloatRect& Value);
  bool Scaled() const { return FScaled; }
  void SetScaled(bool Value);
  // The location in control client coordinates (a scaled layer follows the bitmap's placement).
  TFloatRect GetAdjustedLocation() const;
  bool HitTest(int X, int Y) override;

 protected:
  TFloatRect FLocation{};
  bool FScaled = false;
};

// A positioned layer showing a bitmap stretched over its location.
class TBitmapLayer : public TPositionedLayer {
  KX_CLASS(TBitmapLayer)
 public:
  explicit TBitmapLayer(TLayerCollection* ALayerCollection);
  TBitmap32* Bitmap() const { return FBitmap.get(); }
  void Paint(TBitmap32& Buffer) override;

 private:
  std::unique_ptr<TBitmap32> FBitmap;
};

// The layers of an image control, owned; a change repaints the control unless inside an update.
class TLayerCollection : public TPersistent {
  KX_CLASS(TLayerCollection)
 public:
  explicit TLayerCollection(TPersistent* AOwner);
  ~TLayerCollection() override;
  TPersistent* GetOwner() const override { return FOwner; }

  int Count() const { return int(FItems.size()); }
  TCustomLayer* Items(int Index) const;  // null outside the range
  // Creates a layer of type T in the collection.
  template <class T>
  T* Add() {
    return new T(this);
  }
  void Delete(int Index);
  void Clear();
  // The topmost visible layer that takes mouse events and whose HitTest holds, or null.
  TCustomLayer* FindLayerAtPos(int X, int Y) const;
  bool MouseEvents() const { return FMouseEvents; }
  void SetMouseEvents(bool Value) { FMouseEvents = Value; }
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  void Changed();
  // Maps a bitmap coordinate rectangle to control coordinates (the owner's placement).
  std::function<TFloatRect(const TFloatRect&)> OnGetViewportScale;
  TNotifyEvent OnChange;

 private:
  friend class TCustomLayer;
  void InsertItem(TCustomLayer* Layer);
  void RemoveItem(TCustomLayer* Layer);
  TPersistent* FOwner;
  std::vector<TCustomLayer*> FItems;
  int FUpdateCount = 0;
  bool FChangedInUpdate = false;
  bool FMouseEvents = true;
  bool FClearing = false;
};

// ---------------------------------------------------------------------------------------------
// TCustomImage32
// ---------------------------------------------------------------------------------------------
enum TBitmapAlign { baTopLeft, baCenter, baTile, baCustom };
enum TRepaintMode { rmFull, rmDirect, rmOptimizer };

class TCustomImage32 : public TCustomPaintBox32 {
  KX_CLASS(TCustomImage32)
 public:
  explicit TCustomImage32(TComponent* AOwner);
  ~TCustomImage32() override;

  // Drawn under the layers (unscaled, placed by BitmapAlign); a change repaints the control.
  TBitmap32* Bitmap() const { return FBitmap.get(); }
  void SetBitmap(const TBitmap32& Value) { FBitmap->Assign(Value); }
  TLayerCollection* Layers() const { return FLayers.get(); }
  TBitmapAlign BitmapAlign() const { return FBitmapAlign; }
  void SetBitmapAlign(TBitmapAlign Value);
  TRepaintMode RepaintMode() const { return FRepaintMode; }
  void SetRepaintMode(TRepaintMode Value) { FRepaintMode = Value; }
  // The bitmap's rectangle in control client coordinates.
  TRect GetBitmapRect() const;
  // Bitmap coordinates of a control point and back.
  TPoint ControlToBitmap(TPoint P) const;
  TPoint BitmapToControl(TPoint P) const;
  void BeginUpdate() { ++FImageUpdateCount; }
  void EndUpdate();
  void Changed();

 protected:
  // Fills the buffer with Color, draws the bitmap, then the layers.
  void DoPaintBuffer() override;
  // Draws the bitmap and the layers onto the buffer (DoPaintBuffer's work after the fill).
  virtual void PaintImage(TBitmap32& Dest);
  virtual void BitmapChanged();

  std::unique_ptr<TBitmap32> FBitmap;
  std::unique_ptr<TLayerCollection> FLayers;
  TBitmapAlign FBitmapAlign = baTopLeft;
  TRepaintMode FRepaintMode = rmFull;

 private:
  int FImageUpdateCount = 0;
  bool FImageChangedInUpdate = false;
};
