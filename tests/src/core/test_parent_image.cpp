// Parent background capture: a parent that paints a known pattern with windowless children over
// it; the background picture sources of skinned parents; the paint-copy marks; PaintControls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "gfx/Codecs.h"
#include "helpers_core.h"
#include "uKxComm.h"
#include "vcl/Canvas.h"
#include "vcl/Controls.h"
#include "win/Desktop.h"

namespace {

constexpr TColor32 kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kLime = 0xFF00FF00, kYellow = 0xFFFFFF00,
                   kBlack = 0xFF000000, kWhite = 0xFFFFFFFF, kGrey = 0xFF808080, kMagenta = 0xFFFF00FF;

// 60 x 40: its window paints red for x < 25 and blue for 25 <= x < 50; the rest is left to the
// background erase (lime). Optionally throws, or paints its windowless children through
// PaintControls as a skinned container does.
class TPatternParent : public TCustomControl {
 public:
  explicit TPatternParent(TComponent* AOwner) : TCustomControl(AOwner) {
    SetBounds(0, 0, 60, 40);
    SetColor(clLime);
  }
  bool Throw = false;
  bool PaintsChildren = false;
  int Paints = 0;

 protected:
  void Paint() override {
    ++Paints;
    if (Throw) throw std::runtime_error("paint failed");
    Canvas()->Brush()->SetColor(clRed);
    Canvas()->FillRect(Rect(0, 0, 25, 40));
    Canvas()->Brush()->SetColor(clBlue);
    Canvas()->FillRect(Rect(25, 0, 50, 40));
    if (PaintsChildren) ::PaintControls(Canvas()->Handle(), this, false, 0, TPoint{0, 0});
  }
};

// A windowless block filled with one colour (clNone: paints nothing); counts its paints and
// writes down whether it was marked as painting a copy.
class TBlock : public TGraphicControl {
 public:
  TBlock(TWinControl* AParent, TRect R, TColor Fill) : TGraphicControl(AParent), FFill(Fill) {
    SetParent(AParent);
    SetBoundsRect(R);
  }
  int Paints = 0;
  bool SawPaintCopy = false;
  bool Throw = false;
  TColor FFill;

 protected:
  void Paint() override {
    ++Paints;
    SawPaintCopy = ControlState().Contains(csPaintCopy);
    if (Throw) throw std::runtime_error("paint failed");
    if (FFill == clNone) return;
    Canvas()->Brush()->SetColor(FFill);
    Canvas()->FillRect(Rect(0, 0, Width(), Height()));
  }
};

// Writes a drawing for a person to look at when KX_DUMP_DIR names a folder.
void Dump(const TBitmap32& bmp, const std::string& name) {
  if (const char* dir = std::getenv("KX_DUMP_DIR")) SavePNG(bmp, std::string(dir) + "/" + name);
}

class ParentImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kxwin::ResetWindowSystem();
    Parent = new TPatternParent(nullptr);
    // Windowless children in z-order: one below the target, the target, one above it.
    Below = new TBlock(Parent, Rect(45, 15, 50, 20), clYellow);
    Far = new TBlock(Parent, Rect(0, 0, 5, 5), clBlack);  // below too, but apart from the target
    Target = new TBlock(Parent, Rect(40, 10, 60, 30), clNone);
    Above = new TBlock(Parent, Rect(50, 20, 55, 25), clBlack);
  }
  void TearDown() override {
    delete Parent;
    kxwin::ResetWindowSystem();
  }
  // The colour the parent shows at (x, y) of its client area without its children.
  static TColor32 Pattern(int x, int) { return x < 25 ? kRed : x < 50 ? kBlue : kLime; }

  TPatternParent* Parent = nullptr;
  TBlock *Below = nullptr, *Far = nullptr, *Target = nullptr, *Above = nullptr;
};

TEST_F(ParentImageTest, RendersTheParentAndTheSiblingsBelowTheControl) {
  TBitmap32 bmp(20, 20);
  GetParentImage(Target, &bmp, Target->BoundsRect());
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const int px = 40 + x, py = 10 + y;
      const bool inBelow = px >= 45 && px < 50 && py >= 15 && py < 20;
      ASSERT_EQ(kxtest::Hex(bmp.Pixel(x, y)), kxtest::Hex(inBelow ? kYellow : Pattern(px, py))) << x << "," << y;
    }
  EXPECT_EQ(Below->Paints, 1);
  EXPECT_TRUE(Below->SawPaintCopy);
  EXPECT_EQ(Far->Paints, 0);    // does not overlap the target
  EXPECT_EQ(Above->Paints, 0);  // above the target
  EXPECT_EQ(Target->Paints, 0);
  // The marks are gone again.
  EXPECT_FALSE(Parent->ControlState().Contains(csPaintCopy));
  EXPECT_FALSE(Below->ControlState().Contains(csPaintCopy));

  // Invisible siblings are left out.
  Below->Hide();
  GetParentImage(Target, &bmp, Target->BoundsRect());
  EXPECT_EQ(kxtest::Hex(bmp.Pixel(7, 7)), kxtest::Hex(kBlue));
}

TEST_F(ParentImageTest, RectOtherThanTheBoundsShiftsTheCapture) {
  // A control that shows its parent with an offset (parent client coordinates of the rectangle).
  TBitmap32 bmp(20, 20);
  GetParentImage(Target, &bmp, Rect(10, 10, 30, 30));
  EXPECT_EQ(kxtest::Hex(bmp.Pixel(0, 0)), kxtest::Hex(kRed));   // parent x 10
  EXPECT_EQ(kxtest::Hex(bmp.Pixel(19, 0)), kxtest::Hex(kBlue)); // parent x 29
}

TEST_F(ParentImageTest, WithoutParentWhite) {
  TBlock lone(nullptr, Rect(0, 0, 4, 4), clBlack);
  TBitmap32 bmp(4, 4);
  bmp.Clear(kGrey);
  GetParentImage(&lone, &bmp, lone.BoundsRect());
  EXPECT_EQ(kxtest::CountNot(bmp, bmp.BoundsRect(), kWhite), 0);

  TBitmap32 surface(8, 8);
  surface.Clear(kGrey);
  TCanvas canvas(&surface);
  GetParentImage(&lone, &canvas, Rect(0, 0, 4, 4));
  EXPECT_EQ(kxtest::CountNot(surface, Rect(0, 0, 4, 4), kWhite), 0);
  EXPECT_EQ(kxtest::Hex(surface.Pixel(5, 5)), kxtest::Hex(kGrey));
  // The canvas form of the always-rendering variant fills the whole clip.
  GetParentImageEx(nullptr, &canvas);
  EXPECT_EQ(kxtest::CountNot(surface, surface.BoundsRect(), kWhite), 0);
}

TEST_F(ParentImageTest, PaintCopyMarksClearedWhenAPaintThrows) {
  TBitmap32 bmp(20, 20);
  Parent->Throw = true;
  EXPECT_THROW(GetParentImage(Target, &bmp, Target->BoundsRect()), std::runtime_error);
  EXPECT_FALSE(Parent->ControlState().Contains(csPaintCopy));
  Parent->Throw = false;
  Below->Throw = true;
  EXPECT_THROW(GetParentImage(Target, &bmp, Target->BoundsRect()), std::runtime_error);
  EXPECT_FALSE(Parent->ControlState().Contains(csPaintCopy));
  EXPECT_FALSE(Below->ControlState().Contains(csPaintCopy));
}

TEST_F(ParentImageTest, BackgroundPictureOfASkinnedParent) {
  // The skinned form keeps a picture of its whole window: client origin at (3, 7) inside it.
  TBitmap32 picture = kxtest::CoordBitmap(100, 80);
  bool askedForm = false;
  int form = RegisterParentPictureSource(ppsSkinForm, [&](TWinControl* P, TKxParentPicture& Out) {
    askedForm = true;
    if (P != Parent) return false;
    Out.Picture = &picture;
    Out.ClientOffset = TPoint{3, 7};
    return true;
  });
  TBitmap32 bmp(20, 20);
  GetParentImage(Target, &bmp, Target->BoundsRect());
  EXPECT_TRUE(askedForm);
  EXPECT_EQ(Parent->Paints, 0);  // copied, not painted
  EXPECT_EQ(Below->Paints, 0);
  for (int y : {0, 9, 19})
    for (int x : {0, 11, 19}) EXPECT_EQ(kxtest::Hex(bmp.Pixel(x, y)), kxtest::Hex(kxtest::CoordColor(43 + x, 17 + y)));

  // Onto a canvas (origin at the control): the same pixels at (0, 0), nothing beyond the size.
  TBitmap32 surface(30, 30);
  surface.Clear(kGrey);
  TCanvas canvas(&surface);
  GetParentImage(Target, &canvas, Target->BoundsRect());
  EXPECT_EQ(kxtest::Hex(surface.Pixel(0, 0)), kxtest::Hex(kxtest::CoordColor(43, 17)));
  EXPECT_EQ(kxtest::Hex(surface.Pixel(19, 19)), kxtest::Hex(kxtest::CoordColor(62, 36)));
  EXPECT_EQ(kxtest::Hex(surface.Pixel(25, 25)), kxtest::Hex(kGrey));

  // Designing: no picture, the parent is rendered.
  Target->SetDesigning(true);
  GetParentImage(Target, &bmp, Target->BoundsRect());
  EXPECT_EQ(kxtest::Hex(bmp.Pixel(0, 0)), kxtest::Hex(kBlue));
  Target->SetDesigning(false);
  UnregisterParentPictureSource(form);

  // A skinned control's picture serves the bitmap form only; the canvas form renders the parent.
  int control = RegisterParentPictureSource(ppsSkinControl, [&](TWinControl*, TKxParentPicture& Out) {
    Out.Picture = &picture;
    return true;
  });
  GetParentImage(Target, &bmp, Target->BoundsRect());
  EXPECT_EQ(kxtest::Hex(bmp.Pixel(0, 0)), kxtest::Hex(kxtest::CoordColor(40, 10)));
  GetParentImage(Target, &canvas, Target->BoundsRect());
  EXPECT_EQ(kxtest::Hex(surface.Pixel(0, 0)), kxtest::Hex(kBlue));
  UnregisterParentPictureSource(control);
  // Gone: rendered again.
  GetParentImage(Target, &bmp, Target->BoundsRect());
  EXPECT_EQ(kxtest::Hex(bmp.Pixel(0, 0)), kxtest::Hex(kBlue));
}

TEST_F(ParentImageTest, PaintControlsCopiesEachChildOverItsBackground) {
  Target->SetBoundsRect(Rect(20, 25, 30, 35));  // paints nothing: shows red | blue of the parent
  auto* magenta = new TBlock(Parent, Rect(52, 30, 58, 36), clFuchsia);
  TBitmap32 surface(80, 60);
  surface.Clear(kGrey);
  TCanvas canvas(&surface);
  PaintControls(canvas.Handle(), Parent, false, 0, TPoint{10, 5});
  Dump(surface, "paint_controls.png");
  // Below (45, 15) yellow lands at (55, 20).
  EXPECT_EQ(kxtest::CountNot(surface, Rect(55, 20, 60, 25), kYellow), 0);
  // The transparent target shows the parent under it.
  EXPECT_EQ(kxtest::Hex(surface.Pixel(30, 30)), kxtest::Hex(kRed));
  EXPECT_EQ(kxtest::Hex(surface.Pixel(39, 39)), kxtest::Hex(kBlue));
  // A child whose top-left pixel is magenta is not copied.
  EXPECT_EQ(kxtest::CountNot(surface, Rect(62, 35, 68, 41), kGrey), 0);
  EXPECT_EQ(magenta->Paints, 1);
  // Outside the children nothing is drawn.
  EXPECT_EQ(kxtest::Hex(surface.Pixel(0, 0)), kxtest::Hex(kGrey));
  EXPECT_EQ(kxtest::Hex(surface.Pixel(45, 10)), kxtest::Hex(kGrey));

  // Children outside the visible part of the DC are skipped.
  const int before = Above->Paints;
  HDC dc = canvas.Handle();
  int saved = SaveDC(dc);
  IntersectClipRect(dc, 0, 0, 20, 20);
  PaintControls(dc, Parent, false, 0, TPoint{10, 5});
  RestoreDC(dc, saved);
  EXPECT_EQ(Above->Paints, before);
}

TEST_F(ParentImageTest, ContainerPaintingItsChildrenThroughTheHelperEndsItsRecursion) {
  // The parent paints its windowless children with PaintControls, which captures the parent
  // for each child, which paints the parent again ... the parent already painting a copy is
  // not asked a second time.
  Parent->PaintsChildren = true;
  TBitmap32 surface(60, 40);
  TCanvas canvas(&surface);
  Parent->Perform(WM_PAINT, WPARAM(canvas.Handle()), 0);
  EXPECT_LE(Parent->Paints, 1 + Parent->ControlCount());
  EXPECT_EQ(kxtest::CountNot(surface, Rect(45, 15, 50, 20), kYellow), 0);
  EXPECT_FALSE(Parent->ControlState().Contains(csPaintCopy));
}

TEST_F(ParentImageTest, CopyCanvasRegionToBitmap) {
  TBitmap32 surface = kxtest::CoordBitmap(30, 30);
  TCanvas canvas(&surface);
  std::unique_ptr<TBitmap> copy = CopyCanvasRegionToBitmap(&canvas, Rect(5, 6, 15, 12));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->PixelFormat(), pf32bit);
  ASSERT_EQ(copy->Width(), 10);
  ASSERT_EQ(copy->Height(), 6);
  EXPECT_EQ(kxtest::Hex(copy->Bitmap32().Pixel(0, 0)), kxtest::Hex(kxtest::CoordColor(5, 6)));
  EXPECT_EQ(kxtest::Hex(copy->Bitmap32().Pixel(9, 5)), kxtest::Hex(kxtest::CoordColor(14, 11)));
  EXPECT_EQ(CopyCanvasRegionToBitmap(nullptr, Rect(0, 0, 1, 1)), nullptr);
}

}  // namespace
