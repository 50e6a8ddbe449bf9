// Double-buffered 32-bit controls and image layers.
#include "vcl/Image32.h"

#include <algorithm>
#include <cmath>

#include "vcl/TypInfo.h"

// Copies the bitmap's pixels unscaled onto DC with the bitmap's top-left at (X, Y), through a
// temporary memory DC. It returns without drawing when DC is null, the bitmap is empty, or the
// memory DC cannot be created.
void DrawBitmap32ToDC(const TBitmap32& Bmp, HDC DC, int X, int Y) {
  if (!DC || Bmp.Empty()) return;
  // The memory DC only reads from the bitmap here.
  HDC src = CreateBitmap32DC(const_cast<TBitmap32*>(&Bmp));
  if (!src) return;
  BitBlt(DC, X, Y, Bmp.Width(), Bmp.Height(), src, 0, 0, SRCCOPY);
  DeleteDC(src);
}

// ---------------------------------------------------------------------------------------------
// TCustomPaintBox32
// ---------------------------------------------------------------------------------------------
TClass TCustomPaintBox32::StaticClass() {
  // The function-local static builds the class record once, on first call, registered as a
  // component whose parent class is TCustomControl.
  static const TClass c = TClassBuilder<TCustomPaintBox32>("TCustomPaintBox32", TCustomControl::StaticClass())
                              .Component()
                              .Build();
  return c;
}

TCustomPaintBox32::TCustomPaintBox32(TComponent* AOwner)
    : TCustomControl(AOwner), FBuffer(std::make_unique<TBitmap32>()) {
  // csOpaque declares that the control paints its whole area itself, which matches WMEraseBkgnd
  // skipping the background erase.
  FControlStyle.Include(csOpaque);
  SetBounds(0, 0, 192, 192);
}

// Called in the body, so FBuffer and the other members still exist while the handle is torn down,
// before the base destructor runs.
TCustomPaintBox32::~TCustomPaintBox32() { DestroyHandle(); }

void TCustomPaintBox32::SetBufferOversize(int Value) {
  // Negative margins clamp to 0; an unchanged value returns early so the buffer is not resized or
  // marked stale.
  if (Value < 0) Value = 0;
  if (Value == FBufferOversize) return;
  FBufferOversize = Value;
  ResizeBuffer();
}

void TCustomPaintBox32::ResizeBuffer() {
  // The buffer is the control plus the margin on every side, e.g. width 192 with oversize 8 gives
  // 192 + 16 = 208; std::max keeps a negative size at 0.
  int w = std::max(0, Width() + 2 * FBufferOversize);
  int h = std::max(0, Height() + 2 * FBufferOversize);
  // Same size means the existing content is still usable, so the buffer stays valid and no full
  // repaint is forced.
  if (w == FBuffer->Width() && h == FBuffer->Height()) return;
  int ow = FBuffer->Width(), oh = FBuffer->Height();
  FBuffer->SetSize(w, h);
  FBufferValid = false;
  FForceFullRepaint = true;
  DoBufferResized(ow, oh);
}

void TCustomPaintBox32::Invalidate() {
  // Marks the buffer stale so the next Paint re-renders it instead of only re-blitting old
  // content.
  FBufferValid = false;
  TCustomControl::Invalidate();
}

void TCustomPaintBox32::ForceFullInvalidate() {
  FForceFullRepaint = true;
  Invalidate();
}

void TCustomPaintBox32::DoPaintBuffer() {
  if (OnPaintBuffer) OnPaintBuffer(this);
  // Flags are cleared after the handler runs. TCustomImage32 calls this after drawing its image,
  // so OnPaintBuffer draws on top of the image.
  FForceFullRepaint = false;
  FBufferValid = true;
}

void TCustomPaintBox32::DoBufferResized(int, int) {}

void TCustomPaintBox32::PaintTo(HDC DC, int X, int Y) {
  // Shifting by the margin places the oversize border outside the target, e.g. with oversize 8,
  // buffer pixel (8,8) lands at (X,Y).
  DrawBitmap32ToDC(*FBuffer, DC, X - FBufferOversize, Y - FBufferOversize);
}

void TCustomPaintBox32::Paint() {
  ResizeBuffer();
  if (!FBufferValid) {
    // FPaintBufferCount counts real re-renders, not blits of a still-valid buffer.
    ++FPaintBufferCount;
    DoPaintBuffer();
  }
  // Blits only when the canvas has a device context.
  if (FCanvas->HandleAllocated()) PaintTo(FCanvas->Handle(), 0, 0);
}

void TCustomPaintBox32::Resize() {
  ResizeBuffer();
  // Marks the buffer stale even when ResizeBuffer returned early because the size did not change.
  FBufferValid = false;
  TCustomControl::Resize();
}

void TCustomPaintBox32::MouseEnter() {
  FMouseInControl = true;
  TCustomControl::MouseEnter();
}

void TCustomPaintBox32::MouseLeave() {
  FMouseInControl = false;
  TCustomControl::MouseLeave();
}

// A nonzero result reports the background as handled, so nothing is erased between the buffer
// blits.
void TCustomPaintBox32::WMEraseBkgnd(TMessage& M) {
  // The buffer covers the whole client area.
  M.Result = 1;
}

void TCustomPaintBox32::WMSize(TMessage& M) {
  // The base handler runs first so Width() and Height() already hold the new size when the buffer
  // is resized.
  TCustomControl::WMSize(M);
  ResizeBuffer();
}

// ---------------------------------------------------------------------------------------------
// Layers
// ---------------------------------------------------------------------------------------------
TClass TCustomLayer::StaticClass() {
  static const TClass c = TClassBuilder<TCustomLayer>("TCustomLayer", TPersistent::StaticClass()).Build();
  return c;
}

TCustomLayer::TCustomLayer(TLayerCollection* ALayerCollection) {
  // InsertItem sets the back pointer and appends the layer, so a new layer starts at the top:
  // painted last and hit-tested first.
  if (ALayerCollection) ALayerCollection->InsertItem(this);
}

TCustomLayer::~TCustomLayer() {
  // Unlinking on destruction is what lets Delete and Clear just delete a layer.
  if (FLayerCollection) FLayerCollection->RemoveItem(this);
}

int TCustomLayer::Index() const {
  if (!FLayerCollection) return -1;
  auto& v = FLayerCollection->FItems;
  auto it = std::find(v.begin(), v.end(), this);
  return it == v.end() ? -1 : int(it - v.begin());
}

// Out-of-range targets clamp, e.g. with 3 layers SetIndex(10) moves the layer to 2. Erase then
// insert shifts the layers in between by one. A layer without a collection is ignored.
void TCustomLayer::SetIndex(int Value) {
  int cur = Index();
  if (cur < 0) return;
  auto& v = FLayerCollection->FItems;
  Value = std::clamp(Value, 0, int(v.size()) - 1);
  if (Value == cur) return;
  v.erase(v.begin() + cur);
  v.insert(v.begin() + Value, this);
  Changed();
}

void TCustomLayer::BringToFront() {
  // The last index is the front because PaintImage draws layers in ascending index order.
  if (FLayerCollection) SetIndex(FLayerCollection->Count() - 1);
}

void TCustomLayer::SendToBack() { SetIndex(0); }

void TCustomLayer::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  Changed();
}

void TCustomLayer::Changed() {
  if (FLayerCollection) FLayerCollection->Changed();
}

TClass TPositionedLayer::StaticClass() {
  static const TClass c =
      TClassBuilder<TPositionedLayer>("TPositionedLayer", TCustomLayer::StaticClass()).Build();
  return c;
}

void TPositionedLayer::SetLocation(const TFloatRect& Value) {
  if (FLocation.Left == Value.Left && FLocation.Top == Value.Top && FLocation.Right == Value.Right &&
      FLocation.Bottom == Value.Bottom)
    return;
  FLocation = Value;
  Changed();
}

void TPositionedLayer::SetScaled(bool Value) {
  if (FScaled == Value) return;
  FScaled = Value;
  Changed();
}

TFloatRect TPositionedLayer::GetAdjustedLocation() const {
  // Scaled layers map through the collection's callback. TCustomImage32 supplies one that offsets
  // the rectangle by the bitmap's origin.
  if (FScaled && FLayerCollection && FLayerCollection->OnGetViewportScale)
    return FLayerCollection->OnGetViewportScale(FLocation);
  return FLocation;
}

bool TPositionedLayer::HitTest(int X, int Y) {
  TFloatRect r = GetAdjustedLocation();
  // Tests the pixel centre against a half-open rectangle, e.g. Left 10 and Right 20: X=19 gives
  // 19.5, inside; X=20 gives 20.5, outside.
  float px = float(X) + 0.5f, py = float(Y) + 0.5f;
  return px >= r.Left && px < r.Right && py >= r.Top && py < r.Bottom;
}

TClass TBitmapLayer::StaticClass() {
  static const TClass c = TClassBuilder<TBitmapLayer>("TBitmapLayer", TPositionedLayer::StaticClass()).Build();
  return c;
}

TBitmapLayer::TBitmapLayer(TLayerCollection* ALayerCollection)
    : TPositionedLayer(ALayerCollection), FBitmap(std::make_unique<TBitmap32>()) {
  // Any change to the layer's bitmap is reported as a layer change and passed on to the
  // collection.
  FBitmap->OnChange = [this](TBitmap32&) { Changed(); };
}

void TBitmapLayer::Paint(TBitmap32& Buffer) {
  if (FBitmap->Empty()) return;
  TFloatRect r = GetAdjustedLocation();
  // Edges are rounded separately, e.g. 10.4 to 30.6 becomes 10 to 31, width 21. A size equal to
  // the bitmap draws it unscaled; any other size stretches it into dst.
  TRect dst{int(std::lround(r.Left)), int(std::lround(r.Top)), int(std::lround(r.Right)),
            int(std::lround(r.Bottom))};
  if (dst.Width() <= 0 || dst.Height() <= 0) return;
  if (dst.Width() == FBitmap->Width() && dst.Height() == FBitmap->Height())
    Buffer.Draw(dst.Left, dst.Top, *FBitmap);
  else
    Buffer.Draw(dst, FBitmap->BoundsRect(), *FBitmap);
}

TClass TLayerCollection::StaticClass() {
  static const TClass c =
      TClassBuilder<TLayerCollection>("TLayerCollection", TPersistent::StaticClass()).Build();
  return c;
}

TLayerCollection::TLayerCollection(TPersistent* AOwner) : FOwner(AOwner) {}

TLayerCollection::~TLayerCollection() {
  // With the count above zero, Changed only records the change, so deleting the layers sends no
  // OnChange.
  FUpdateCount = 1;  // no change notices while the layers go
  Clear();
}

TCustomLayer* TLayerCollection::Items(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FItems[std::size_t(Index)];
}

void TLayerCollection::InsertItem(TCustomLayer* Layer) {
  Layer->FLayerCollection = this;
  FItems.push_back(Layer);
  Changed();
}

void TLayerCollection::RemoveItem(TCustomLayer* Layer) {
  auto it = std::find(FItems.begin(), FItems.end(), Layer);
  if (it == FItems.end()) return;
  FItems.erase(it);
  Layer->FLayerCollection = nullptr;
  Changed();
}

void TLayerCollection::Delete(int Index) {
  TCustomLayer* l = Items(Index);
  // Each layer's destructor removes it from FItems. An out-of-range index gives nullptr, and
  // deleting nullptr does nothing.
  delete l;  // removes itself
}

void TLayerCollection::Clear() {
  BeginUpdate();
  while (!FItems.empty()) delete FItems.back();
  EndUpdate();
}

TCustomLayer* TLayerCollection::FindLayerAtPos(int X, int Y) const {
  // Walks from the top layer down, so the topmost visible layer that takes mouse events wins.
  for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) {
    TCustomLayer* l = *it;
    if (l->Visible() && l->MouseEvents() && l->HitTest(X, Y)) return l;
  }
  return nullptr;
}

void TLayerCollection::EndUpdate() {
  // Only the EndUpdate that brings the count to zero notifies, and only if a change was recorded.
  // An extra call at zero is ignored.
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FChangedInUpdate) {
    FChangedInUpdate = false;
    Changed();
  }
}

void TLayerCollection::Changed() {
  if (FUpdateCount > 0) {
    FChangedInUpdate = true;
    return;
  }
  if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------------------------
// TCustomImage32
// ---------------------------------------------------------------------------------------------
TClass TCustomImage32::StaticClass() {
  static const TClass c = TClassBuilder<TCustomImage32>("TCustomImage32", TCustomPaintBox32::StaticClass())
                              .Component()
                              .Build();
  return c;
}

TCustomImage32::TCustomImage32(TComponent* AOwner)
    : TCustomPaintBox32(AOwner),
      FBitmap(std::make_unique<TBitmap32>()),
      FLayers(std::make_unique<TLayerCollection>(this)) {
  FBitmap->OnChange = [this](TBitmap32&) { BitmapChanged(); };
  // Bitmap and layer changes both reach Changed, which invalidates the control unless an image
  // update is in progress.
  FLayers->OnChange = [this](TObject*) { Changed(); };
  FLayers->OnGetViewportScale = [this](const TFloatRect& R) {
    TRect b = GetBitmapRect();
    return TFloatRect{R.Left + float(b.Left), R.Top + float(b.Top), R.Right + float(b.Left),
                      R.Bottom + float(b.Top)};
  };
}

TCustomImage32::~TCustomImage32() {
  // Clearing the callbacks before the layers go keeps their removal notices from reaching Changed
  // on an object being destroyed.
  FBitmap->OnChange = nullptr;
  FLayers->OnChange = nullptr;
  FLayers.reset();
}

void TCustomImage32::SetBitmapAlign(TBitmapAlign Value) {
  if (FBitmapAlign == Value) return;
  FBitmapAlign = Value;
  Changed();
}

TRect TCustomImage32::GetBitmapRect() const {
  int w = FBitmap->Width(), h = FBitmap->Height();
  if (FBitmapAlign == baCenter) {
    // For example, a 200x100 control with a 50x40 bitmap gives {75,30,125,70}. A bitmap larger
    // than the control gives negative offsets; any other alignment uses the top-left corner.
    int l = (Width() - w) / 2, t = (Height() - h) / 2;
    return TRect{l, t, l + w, t + h};
  }
  return TRect{0, 0, w, h};
}

TPoint TCustomImage32::ControlToBitmap(TPoint P) const {
  TRect b = GetBitmapRect();
  // Inverse of BitmapToControl; both use the rectangle from GetBitmapRect.
  return TPoint{P.X - b.Left, P.Y - b.Top};
}

TPoint TCustomImage32::BitmapToControl(TPoint P) const {
  TRect b = GetBitmapRect();
  return TPoint{P.X + b.Left, P.Y + b.Top};
}

void TCustomImage32::EndUpdate() {
  if (FImageUpdateCount > 0 && --FImageUpdateCount == 0 && FImageChangedInUpdate) {
    FImageChangedInUpdate = false;
    Changed();
  }
}

void TCustomImage32::Changed() {
  if (FImageUpdateCount > 0) {
    FImageChangedInUpdate = true;
    return;
  }
  Invalidate();
}

void TCustomImage32::BitmapChanged() { Changed(); }

void TCustomImage32::PaintImage(TBitmap32& Dest) {
  if (!FBitmap->Empty()) {
    if (FBitmapAlign == baTile) {
      // Tiles from the origin in bitmap-sized steps, e.g. a 100-wide destination and a 30-wide
      // bitmap draw at x = 0, 30, 60 and 90.
      for (int y = 0; y < Dest.Height(); y += FBitmap->Height())
        for (int x = 0; x < Dest.Width(); x += FBitmap->Width()) Dest.Draw(x, y, *FBitmap);
    } else {
      TRect b = GetBitmapRect();
      Dest.Draw(b.Left, b.Top, *FBitmap);
    }
  }
  // Layers paint in index order, so index 0 is the bottom. Hidden layers are skipped, and OnPaint
  // runs after the layer's own Paint.
  for (int i = 0; i < FLayers->Count(); ++i) {
    TCustomLayer* l = FLayers->Items(i);
    if (!l->Visible()) continue;
    l->Paint(Dest);
    if (l->OnPaint) l->OnPaint(l, Dest);
  }
}

void TCustomImage32::DoPaintBuffer() {
  FBuffer->BeginUpdate();
  // The buffer is cleared to the control's colour first, so areas the bitmap does not cover show
  // that colour.
  FBuffer->Clear(Color32(Color()));
  PaintImage(*FBuffer);
  FBuffer->EndUpdate();
  TCustomPaintBox32::DoPaintBuffer();
}
