// Double-buffered 32-bit controls: when the paint box re-fills its buffer, what reaches the window,
// buffer size, the mouse-in flag; the image control's bitmap and layers.
#include <gtest/gtest.h>

#include "vcl/Image32.h"
#include "vclctrl_fixture.h"

namespace {

constexpr TColor32 kRed = 0xFFD02020u, kBlue = 0xFF2020D0u, kGreen = 0xFF20A020u;

TColor32 WindowPixel(TWinControl* c, int x, int y) {
  HDC dc = GetDC(c->Handle());
  COLORREF p = GetPixel(dc, x, y);
  ReleaseDC(c->Handle(), dc);
  return Color32(TColor(p));
}

template <class T>
T* Make(TComponent* owner, TWinControl* parent, TRect r) {
  T* c = new T(owner);
  c->SetBoundsRect(r);
  c->SetParent(parent);
  return c;
}

void PaintNow() {
  kxwin::PumpMessages();
  kxwin::PumpMessages();
}

}  // namespace

// The buffer is filled once per invalidation and copied to the window on every paint.
TEST_F(VclTest, PaintBoxRefillsItsBufferOnlyAfterInvalidation) {
  TForm* f = MakeForm();
  auto* box = Make<TCustomPaintBox32>(f, f, Rect(10, 10, 70, 50));
  TColor32 fill = kRed;
  int fills = 0;
  box->OnPaintBuffer = [&](TObject*) {
    ++fills;
    box->Buffer()->Clear(fill);
  };
  PaintNow();
  EXPECT_EQ(fills, 1);
  EXPECT_TRUE(box->BufferValid());
  EXPECT_EQ(box->Buffer()->Width(), 60);
  EXPECT_EQ(box->Buffer()->Height(), 40);
  EXPECT_EQ(WindowPixel(box, 30, 20), kRed);

  // A window repaint without invalidating the buffer copies the old buffer again.
  fill = kBlue;
  InvalidateRect(box->Handle(), nullptr, TRUE);
  UpdateWindow(box->Handle());
  EXPECT_EQ(fills, 1);
  EXPECT_EQ(WindowPixel(box, 30, 20), kRed);

  box->Invalidate();
  EXPECT_FALSE(box->BufferValid());
  PaintNow();
  EXPECT_EQ(fills, 2);
  EXPECT_EQ(WindowPixel(box, 59, 39), kBlue);

  box->ForceFullInvalidate();
  box->Repaint();
  EXPECT_EQ(fills, 3);
  EXPECT_EQ(box->PaintBufferCount(), 3);
}

// The buffer follows the control's size (plus the oversize margin on every side); a new size
// invalidates it.
TEST_F(VclTest, PaintBoxBufferFollowsTheSize) {
  TForm* f = MakeForm();
  auto* box = Make<TCustomPaintBox32>(f, f, Rect(10, 10, 70, 50));
  box->OnPaintBuffer = [&](TObject*) { box->Buffer()->Clear(kGreen); };
  PaintNow();
  box->SetBounds(10, 10, 100, 30);
  EXPECT_FALSE(box->BufferValid());
  EXPECT_EQ(box->Buffer()->Width(), 100);
  EXPECT_EQ(box->Buffer()->Height(), 30);
  PaintNow();
  EXPECT_EQ(WindowPixel(box, 99, 29), kGreen);
  box->SetBufferOversize(5);
  EXPECT_EQ(box->Buffer()->Width(), 110);
  EXPECT_EQ(box->Buffer()->Height(), 40);
  box->SetBufferOversize(-3);
  EXPECT_EQ(box->BufferOversize(), 0);
  EXPECT_EQ(box->Buffer()->Width(), 100);
  // A background erase paints nothing under the buffer.
  EXPECT_EQ(SendMessage(box->Handle(), WM_ERASEBKGND, 0, 0), 1);
}

TEST_F(VclTest, PaintBoxTracksTheMouse) {
  TForm* f = MakeForm();
  auto* box = Make<TCustomPaintBox32>(f, f, Rect(10, 10, 70, 50));
  std::vector<std::string> log;
  box->OnMouseEnter = [&](TObject*) { log.push_back("enter"); };
  box->OnMouseLeave = [&](TObject*) { log.push_back("leave"); };
  PaintNow();
  TPoint in = box->ClientToScreen(TPoint{5, 5});
  MoveTo(in.X, in.Y);
  EXPECT_TRUE(box->MouseInControl());
  MoveTo(in.X + 200, in.Y + 150);
  EXPECT_FALSE(box->MouseInControl());
  EXPECT_EQ(log, (std::vector<std::string>{"enter", "leave"}));
}

// The image control draws its bitmap (placed by BitmapAlign) under its layers, bottom layer first;
// a change of the bitmap or of a layer repaints it.
TEST_F(VclTest, ImageDrawsBitmapThenLayersInOrder) {
  TForm* f = MakeForm();
  auto* img = Make<TCustomImage32>(f, f, Rect(10, 10, 110, 70));
  img->SetColor(clWhite);
  img->Bitmap()->SetSize(20, 10);
  img->Bitmap()->Clear(kGreen);
  auto* low = img->Layers()->Add<TBitmapLayer>();
  low->Bitmap()->SetSize(2, 2);
  low->Bitmap()->Clear(kRed);
  low->SetLocation(TFloatRect{30, 10, 50, 30});  // stretched 10x
  auto* high = img->Layers()->Add<TBitmapLayer>();
  high->Bitmap()->SetSize(10, 10);
  high->Bitmap()->Clear(kBlue);
  high->SetLocation(TFloatRect{40, 20, 50, 30});
  PaintNow();
  EXPECT_EQ(WindowPixel(img, 5, 5), kGreen);
  EXPECT_EQ(WindowPixel(img, 25, 5), Color32(clWhite));
  EXPECT_EQ(WindowPixel(img, 31, 11), kRed);
  EXPECT_EQ(WindowPixel(img, 45, 25), kBlue);
  EXPECT_EQ(WindowPixel(img, 49, 29), kBlue);

  high->SendToBack();
  PaintNow();
  EXPECT_EQ(WindowPixel(img, 45, 25), kRed);
  EXPECT_EQ(low->Index(), 1);

  low->SetVisible(false);
  PaintNow();
  EXPECT_EQ(WindowPixel(img, 45, 25), kBlue);

  img->Bitmap()->Clear(kBlue);  // a bitmap change repaints
  PaintNow();
  EXPECT_EQ(WindowPixel(img, 5, 5), kBlue);

  img->SetBitmapAlign(baCenter);
  EXPECT_EQ(img->GetBitmapRect(), Rect(40, 25, 60, 35));
  EXPECT_EQ(img->ControlToBitmap(TPoint{45, 30}), (TPoint{5, 5}));
  EXPECT_EQ(img->BitmapToControl(TPoint{0, 0}), (TPoint{40, 25}));
  PaintNow();
  EXPECT_EQ(WindowPixel(img, 5, 5), Color32(clWhite));
  EXPECT_EQ(WindowPixel(img, 55, 27), kBlue);
}

// Layers: hit tests find the topmost visible layer taking mouse events; a scaled layer follows the
// bitmap's placement; deleting and clearing free the layers; changes inside an update repaint once.
TEST_F(VclTest, LayerCollectionOwnershipHitTestsAndUpdates) {
  TForm* f = MakeForm();
  auto* img = Make<TCustomImage32>(f, f, Rect(10, 10, 110, 70));
  TLayerCollection* layers = img->Layers();
  auto* a = layers->Add<TPositionedLayer>();
  auto* b = layers->Add<TPositionedLayer>();
  a->SetLocation(TFloatRect{0, 0, 50, 50});
  b->SetLocation(TFloatRect{20, 20, 40, 40});
  EXPECT_EQ(layers->FindLayerAtPos(25, 25), nullptr);  // no mouse events yet
  a->SetMouseEvents(true);
  b->SetMouseEvents(true);
  EXPECT_EQ(layers->FindLayerAtPos(25, 25), b);
  EXPECT_EQ(layers->FindLayerAtPos(5, 5), a);
  EXPECT_EQ(layers->FindLayerAtPos(60, 5), nullptr);
  b->SetVisible(false);
  EXPECT_EQ(layers->FindLayerAtPos(25, 25), a);

  img->Bitmap()->SetSize(20, 20);
  img->SetBitmapAlign(baCenter);  // bitmap at (40, 20)
  b->SetVisible(true);
  b->SetScaled(true);
  b->SetLocation(TFloatRect{0, 0, 10, 10});
  EXPECT_EQ(layers->FindLayerAtPos(45, 25), b);
  EXPECT_EQ(layers->FindLayerAtPos(5, 5), a);

  int changes = 0;
  layers->OnChange = [&](TObject*) { ++changes; };
  layers->BeginUpdate();
  a->SetLocation(TFloatRect{1, 1, 2, 2});
  b->SetIndex(0);
  layers->EndUpdate();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(layers->Items(0), b);
  EXPECT_EQ(layers->Items(2), nullptr);

  layers->Delete(0);
  EXPECT_EQ(layers->Count(), 1);
  EXPECT_EQ(layers->Items(0), a);
  layers->Delete(5);  // out of range: nothing
  EXPECT_EQ(layers->Count(), 1);
  delete a;  // a layer freed by itself leaves the collection
  EXPECT_EQ(layers->Count(), 0);
  layers->Add<TBitmapLayer>();
  layers->Add<TBitmapLayer>();
  layers->Clear();
  EXPECT_EQ(layers->Count(), 0);
}
