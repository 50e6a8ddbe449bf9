// TCanvas on bitmaps and DCs: exact pixel coverage of aliased shapes, clipping, pen and brush
// styles, anti-aliased text, pictures and copies.
#include <gtest/gtest.h>

#include <set>

#include "gfx/Bitmap32.h"
#include "vcl/Canvas.h"
#include "win/Desktop.h"

namespace {
// Pixels are compared as opaque ARGB words, so the fixture's clBlue pen and clRed brush must come
// out as exactly kBlue and kRed.
constexpr TColor32 kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

// Each test draws on a white 40x30 bitmap with a blue pen and a red brush; TearDown deletes the
// canvas before the bitmap member is destroyed.
struct CanvasTest : ::testing::Test {
  TBitmap32 Bmp{40, 30};
  TCanvas* C = nullptr;
  void SetUp() override {
    kxwin::ResetWindowSystem();
    Bmp.Clear(kWhite);
    C = new TCanvas(&Bmp);
    C->Pen()->SetColor(clBlue);
    C->Brush()->SetColor(clRed);
  }
  void TearDown() override { delete C; }
  TColor32 At(int x, int y) const { return Bmp.Pixel(x, y); }
  // Collects every distinct pixel value; a result of exactly the background, pen and brush colours
  // shows that no blended edge pixels were drawn.
  std::set<TColor32> Colours() const {
    std::set<TColor32> s;
    for (int y = 0; y < Bmp.Height(); ++y)
      for (int x = 0; x < Bmp.Width(); ++x) s.insert(Bmp.Pixel(x, y));
    return s;
  }
};
}  // namespace

TEST_F(CanvasTest, RectanglesCoverLeftTopToRightBottomExclusive) {
  // The right and bottom edges are exclusive, so Rect(2, 3, 6, 8) paints columns 2 to 5 and rows 3
  // to 7.
  C->FillRect(Rect(2, 3, 6, 8));
  EXPECT_EQ(At(2, 3), kRed);
  EXPECT_EQ(At(5, 7), kRed);
  EXPECT_EQ(At(6, 7), kWhite);
  EXPECT_EQ(At(5, 8), kWhite);
  C->Rectangle(10, 10, 20, 16);
  EXPECT_EQ(At(10, 10), kBlue);  // pen outline
  EXPECT_EQ(At(19, 15), kBlue);
  EXPECT_EQ(At(11, 11), kRed);   // brush inside
  EXPECT_EQ(At(20, 15), kWhite);
  // A clear brush leaves the inside; a clear pen leaves the outline to the brush.
  C->Brush()->SetStyle(bsClear);
  C->Rectangle(22, 2, 30, 8);
  EXPECT_EQ(At(22, 2), kBlue);
  EXPECT_EQ(At(25, 5), kWhite);
  C->Brush()->SetStyle(bsSolid);
  C->Pen()->SetStyle(psClear);
  C->Rectangle(22, 20, 30, 26);
  EXPECT_EQ(At(22, 20), kRed);
  // FrameRect draws a one-pixel border in the brush colour even though the pen is clear, and
  // leaves the inside untouched.
  C->FrameRect(Rect(32, 20, 38, 26));
  EXPECT_EQ(At(32, 20), kRed);
  EXPECT_EQ(At(34, 22), kWhite);
}

TEST_F(CanvasTest, LinesSkipTheirEndPointAndWidePensGrow) {
  C->MoveTo(1, 1);
  // The end point (10, 1) is not drawn, but the pen position moves to it.
  C->LineTo(10, 1);
  EXPECT_EQ(At(1, 1), kBlue);
  EXPECT_EQ(At(9, 1), kBlue);
  EXPECT_EQ(At(10, 1), kWhite);
  EXPECT_EQ(C->PenPos(), Point(10, 1));
  C->Pen()->SetWidth(3);
  C->MoveTo(1, 10);
  C->LineTo(20, 10);
  // A pen of width 3 on row 10 covers rows 9 to 11 and nothing beyond.
  EXPECT_EQ(At(5, 9), kBlue);
  EXPECT_EQ(At(5, 11), kBlue);
  EXPECT_EQ(At(5, 12), kWhite);
  C->Pen()->SetWidth(1);
  // Each segment skips its own end, yet the corner (5, 20) is still painted as the start of the
  // next segment; only the final point (5, 25) is left out.
  C->Polyline({Point(1, 20), Point(5, 20), Point(5, 25)});
  EXPECT_EQ(At(5, 20), kBlue);
  EXPECT_EQ(At(5, 24), kBlue);
  EXPECT_EQ(At(5, 25), kWhite);
}

TEST_F(CanvasTest, EllipsesRoundRectsAndPolygonsAreAliased) {
  C->Ellipse(2, 2, 22, 16);
  C->RoundRect(24, 2, 38, 16, 6, 6);
  C->Polygon({Point(2, 18), Point(20, 18), Point(11, 28)});
  EXPECT_EQ(Colours(), (std::set<TColor32>{kWhite, kRed, kBlue}));
  EXPECT_EQ(At(12, 9), kRed);    // centre filled
  EXPECT_EQ(At(2, 2), kWhite);   // bounding corner outside
  EXPECT_EQ(At(12, 2), kBlue);   // top of the outline
  EXPECT_EQ(At(24, 2), kWhite);  // rounded corner cut off
  EXPECT_EQ(At(30, 2), kBlue);
  EXPECT_EQ(At(11, 21), kRed);
  EXPECT_EQ(At(2, 27), kWhite);
  // Symmetric left to right.
  for (int y = 2; y < 16; ++y)
    for (int x = 2; x < 12; ++x) EXPECT_EQ(At(x, y), At(23 - x, y)) << x << "," << y;
}

TEST_F(CanvasTest, ClippingOfTheDeviceContextBoundsEveryPrimitive) {
  // The clip is set on the device context rather than the canvas, and ClipRect must report it
  // back.
  IntersectClipRect(C->Handle(), 5, 5, 15, 15);
  EXPECT_EQ(C->ClipRect(), Rect(5, 5, 15, 15));
  C->FillRect(Rect(0, 0, 40, 30));
  C->MoveTo(0, 20);
  C->LineTo(40, 0);
  C->Ellipse(0, 0, 40, 30);
  // Every pixel outside the 10x10 clip square must stay white after the fill, the diagonal line
  // and the ellipse.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      if (!(x >= 5 && x < 15 && y >= 5 && y < 15)) {
        ASSERT_EQ(At(x, y), kWhite) << x << "," << y;
      }
    }
  EXPECT_EQ(At(10, 10), kRed);
}

TEST_F(CanvasTest, TextIsAntiAliasedAndMeasured) {
  C->Brush()->SetStyle(bsClear);
  C->Font()->SetColor(clBlack);
  C->Font()->SetSize(14);
  EXPECT_EQ(C->TextWidth(""), 0);
  int w1 = C->TextWidth("W"), w3 = C->TextWidth("WWW");
  EXPECT_GT(w1, 0);
  EXPECT_GT(w3, 2 * w1);
  EXPECT_GT(C->TextHeight("Wg"), 10);
  C->TextOut(2, 2, "Wg");
  std::set<TColor32> c = Colours();
  // Black text on a white background gives more than three distinct colours only if edge pixels
  // are blended.
  EXPECT_GT(c.size(), 3u) << "edges blend into the background";
  // TextOut leaves the pen position at the end of the drawn text.
  EXPECT_EQ(C->PenPos(), Point(2 + C->TextWidth("Wg"), 2));
  // An opaque brush fills the text cell.
  Bmp.Clear(kWhite);
  C->Brush()->SetStyle(bsSolid);
  C->TextOut(0, 0, "i");
  EXPECT_EQ(At(0, 0), kRed);
  // TextRect clips to its rectangle.
  Bmp.Clear(kWhite);
  C->Brush()->SetStyle(bsClear);
  C->TextRect(Rect(0, 0, 5, 30), 0, 0, "WWWWWW");
  for (int y = 0; y < 30; ++y)
    for (int x = 5; x < 40; ++x) ASSERT_EQ(At(x, y), kWhite);
}

TEST_F(CanvasTest, PicturesPixelsAndCopies) {
  TBitmap pic(4, 3);
  pic.Bitmap32().Clear(0xFF00FF00u);
  C->Draw(10, 10, &pic);
  EXPECT_EQ(At(10, 10), 0xFF00FF00u);
  EXPECT_EQ(At(13, 12), 0xFF00FF00u);
  EXPECT_EQ(At(14, 12), kWhite);
  // The 4x3 picture is stretched to 8x6, so its last pixel lands at (27, 25).
  C->StretchDraw(Rect(20, 20, 28, 26), &pic);
  EXPECT_EQ(At(27, 25), 0xFF00FF00u);
  EXPECT_EQ(At(28, 25), kWhite);
  C->SetPixels(1, 1, clBlue);
  // Pixels reads back a COLORREF in RGB order, unlike the ARGB words of the bitmap.
  EXPECT_EQ(C->Pixels(1, 1), COLORREF(RGB(0, 0, 255)));
  TBitmap32 other(10, 10);
  other.Clear(kWhite);
  TCanvas dst(&other);
  // CopyRect takes the green block at (10, 10) on C and places it at the origin of the other
  // bitmap.
  dst.CopyRect(Rect(0, 0, 4, 3), C, Rect(10, 10, 14, 13));
  EXPECT_EQ(other.Pixel(3, 2), 0xFF00FF00u);
  EXPECT_EQ(other.Pixel(4, 2), kWhite);
  C->Draw(0, 0, nullptr);  // nothing to draw is fine
}
