// The nine-block painter, cutting and re-assembling skin images and PNG images, and the image
// conversions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "gfx/Codecs.h"
#include "gfx/Color32.h"
#include "helpers_core.h"
#include "uKxComm.h"

using namespace kxtest;

// ---- Nine-block painter ----

namespace {
// 30 x 30 whose top and bottom edge pieces (10..20 x 0..10 and 10..20 x 20..30) carry a colour
// per column, so a tiled piece shows which columns it took; other blocks as the nine-block fixture.
TBitmap32 EdgeFixture() {
  // The top edge piece gets R = x * 10 (100..190) with G, B = 1, 2 and the bottom piece the same R
  // with 3, 4, so each pixel shows its source column and which edge it came from.
  TBitmap32 b = NineBlock(30, 30);
  for (int y = 0; y < 10; ++y)
    for (int x = 10; x < 20; ++x) {
      b.SetPixel(x, y, Color32(x * 10, 1, 2));
      b.SetPixel(x, y + 20, Color32(x * 10, 3, 4));
    }
  return b;
}
}  // namespace

// With insets {10, 10, 20, 20} the caps are 10 wide; the right corner starts at xr = dw - 10. dw =
// 100 leaves 80 pixels of edge, exactly 8 copies of the 10-wide piece; dw = 105 leaves 85, 9
// copies with the last cut to 5.
TEST(DrawBitmapCapInsets, EdgesAreTiledAndTheLastCopyCut) {
  struct Case {
    int dw, copies;
  } cases[] = {{100, 8}, {105, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.dw);
    TBitmap32 src = EdgeFixture();
    TBitmap32 dst(c.dw, 30);
    dst.Clear(0);
    DrawBitmapCapInsets(&src, &dst, TRect{10, 10, 20, 20}, false);
    const int xr = c.dw + 20 - 30;
    // Ceiling division of the edge span by the piece width must match the table's copy count.
    EXPECT_EQ((xr - 10 + 9) / 10, c.copies);
    int bad = 0;
    for (int x = 10; x < xr; ++x) {
      // Each copy restarts at source column 10, so a cut last copy shows only the piece's leftmost
      // columns.
      const int col = 10 + (x - 10) % 10;  // the last copy takes the piece's left columns
      for (int y = 0; y < 10; ++y) {
        if (dst.Pixel(x, y) != Color32(col * 10, 1, 2)) ++bad;
        if (dst.Pixel(x, y + 20) != Color32(col * 10, 3, 4)) ++bad;
      }
    }
    EXPECT_EQ(bad, 0);
    // Corners keep their size, the centre and the side edges are stretched.
    EXPECT_EQ(CountNot(dst, TRect{0, 0, 10, 10}, BlockColor(0, 0)), 0);
    EXPECT_EQ(CountNot(dst, TRect{xr, 0, c.dw, 10}, BlockColor(2, 0)), 0);
    EXPECT_EQ(CountNot(dst, TRect{0, 20, 10, 30}, BlockColor(0, 2)), 0);
    EXPECT_EQ(CountNot(dst, TRect{xr, 20, c.dw, 30}, BlockColor(2, 2)), 0);
    // The centre and the side edges hold a single colour, so these checks show that they cover
    // their whole area.
    EXPECT_EQ(CountNot(dst, TRect{10, 10, xr, 20}, BlockColor(1, 1)), 0);
    EXPECT_EQ(CountNot(dst, TRect{0, 10, 10, 20}, BlockColor(0, 1)), 0);
    EXPECT_EQ(CountNot(dst, TRect{xr, 10, c.dw, 20}, BlockColor(2, 1)), 0);
  }
}

// Stretching maps target column x in 10..39 to source column 10 + (x - 10) div 3. With AllStretch
// the alpha-64 corner pixel lands as it is over the white target, and the source's dmBlend mode is
// back afterwards.
TEST(DrawBitmapCapInsets, AllStretchStretchesEdgesAndCopiesOpaquely) {
  TBitmap32 src = EdgeFixture();
  src.SetPixel(0, 0, Color32(255, 0, 0, 64));  // semi-transparent corner pixel
  src.SetDrawMode(dmBlend);
  TBitmap32 dst(50, 30);
  dst.Clear(clWhite32);
  DrawBitmapCapInsets(&src, &dst, TRect{10, 10, 20, 20}, true);
  // The 10 columns of the top piece stretched over 30: each source column three times.
  int bad = 0;
  for (int x = 10; x < 40; ++x)
    if (dst.Pixel(x, 0) != Color32((10 + (x - 10) / 3) * 10, 1, 2)) ++bad;
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(dst.Pixel(0, 0), Color32(255, 0, 0, 64));  // copied, not blended
  EXPECT_EQ(src.DrawMode(), dmBlend);                   // restored

  // Without AllStretch the source's blend mode applies.
  dst.Clear(clWhite32);
  DrawBitmapCapInsets(&src, &dst, TRect{10, 10, 20, 20}, false);
  // Without AllStretch the same pixel is blended over white instead.
  EXPECT_EQ(dst.Pixel(0, 0), BlendReg(Color32(255, 0, 0, 64), clWhite32));
}

TEST(DrawBitmapCapInsets, SmallTargetAndOutsideInsetsStayInside) {
  TBitmap32 src = NineBlock(30, 30);
  // Target narrower than both corners: the centre and edges vanish, the right corners win.
  TBitmap32 dst(15, 30);
  dst.Clear(0);
  DrawBitmapCapInsets(&src, &dst, TRect{10, 10, 20, 20}, false);
  EXPECT_EQ(CountNot(dst, TRect{0, 0, 5, 10}, BlockColor(0, 0)), 0);
  EXPECT_EQ(CountNot(dst, TRect{5, 0, 15, 10}, BlockColor(2, 0)), 0);
  // Insets reaching outside the source are clamped into it.
  TBitmap32 dst2(60, 60);
  dst2.Clear(0);
  // Insets of -5 and 45 lie outside the 30-wide source; after clamping every target pixel must be
  // painted, and since no fixture colour is 0, any 0 left would be an unpainted pixel.
  DrawBitmapCapInsets(&src, &dst2, TRect{-5, 10, 45, 20}, true);
  int uncovered = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x)
      if (dst2.Pixel(x, y) == 0) ++uncovered;
  EXPECT_EQ(uncovered, 0);
  EXPECT_EQ(dst2.Pixel(0, 0), BlockColor(0, 0));
  EXPECT_EQ(dst2.Pixel(59, 59), BlockColor(2, 2));
}

// ResizeImg returns a new bitmap of the requested size, painted with all edges stretched, that
// carries over the source's draw mode and master alpha; a null source gives null.
TEST(ResizeImg, NewImageWithPropertiesAllStretched) {
  TBitmap32 src = NineBlock(30, 30);
  src.SetDrawMode(dmBlend);
  src.SetMasterAlpha(99);
  auto img = ResizeImg(&src, 90, 30);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->Width(), 90);
  EXPECT_EQ(img->Height(), 30);
  EXPECT_EQ(img->DrawMode(), dmBlend);
  EXPECT_EQ(img->MasterAlpha(), 99);
  // The top middle block stretches over 10..80 between the 10-wide corners of the 90-wide result.
  EXPECT_EQ(CountNot(*img, TRect{10, 0, 80, 10}, BlockColor(1, 0)), 0);
  EXPECT_EQ(CountNot(*img, TRect{80, 20, 90, 30}, BlockColor(2, 2)), 0);
  EXPECT_EQ(ResizeImg(nullptr, 5, 5), nullptr);
}

// Translating by 4 puts the 4 x 4 source at columns 4..8. The pixels there keep alpha 100 instead
// of being blended, the left half stays white, and the source's draw mode is restored; the calls
// with a null bitmap are expected to return.
TEST(TransformImage, CopiesOpaquelyAndRestoresTheDrawMode) {
  TBitmap32 src(4, 4);
  src.Clear(Color32(0, 255, 0, 100));
  src.SetDrawMode(dmBlend);
  TBitmap32 dst(8, 4);
  dst.Clear(clWhite32);
  TAffineTransformation t;
  t.SrcRect = FloatRect(0, 0, 4, 4);
  t.Translate(4, 0);
  TransformImage(&dst, &src, t);
  EXPECT_EQ(CountNot(dst, TRect{4, 0, 8, 4}, Color32(0, 255, 0, 100)), 0);
  EXPECT_EQ(CountNot(dst, TRect{0, 0, 4, 4}, clWhite32), 0);
  EXPECT_EQ(src.DrawMode(), dmBlend);
  TransformImage(nullptr, &src, t);
  TransformImage(&dst, nullptr, t);
}

// ---- Cropping and splitting skin images ----

TEST(CropBitmap32, CopiesInsideAndClearsPastTheEdge) {
  // CropBitmap32 fills the whole target from the source block at (x, y) of the target's size.
  // Source pixels past the edge give 0, and negative offsets read from 0, so (-4, -2) copies from
  // the top-left corner.
  TBitmap32 src = CoordBitmap(20, 10);
  struct Case {
    int x, y, w, h;
    int overlapW, overlapH;  // copied part; the rest must be 0
    int fromX, fromY;
  } cases[] = {
      {3, 2, 5, 4, 5, 4, 3, 2},     // inside
      {17, 0, 6, 3, 3, 3, 17, 0},   // past the right edge
      {0, 8, 4, 4, 4, 2, 0, 8},     // past the bottom
      {-4, -2, 5, 5, 5, 5, 0, 0},   // negative positions count as 0
      {25, 0, 3, 3, 0, 0, 0, 0},    // wholly outside: cleared
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
    TBitmap32 dst(c.w, c.h);
    dst.Clear(clWhite32);
    CropBitmap32(&src, &dst, c.x, c.y);
    int bad = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const TColor32 want = x < c.overlapW && y < c.overlapH ? CoordColor(c.fromX + x, c.fromY + y) : 0;
        if (dst.Pixel(x, y) != want) ++bad;
      }
    EXPECT_EQ(bad, 0);
  }
  // An empty or null source and a null or empty target must each leave the white 2 x 2 target
  // untouched.
  TBitmap32 dst(2, 2), empty;
  dst.Clear(clWhite32);
  CropBitmap32(&empty, &dst, 0, 0);
  CropBitmap32(nullptr, &dst, 0, 0);
  CropBitmap32(&src, nullptr, 0, 0);
  CropBitmap32(&src, &empty, 0, 0);
  EXPECT_EQ(CountNot(dst, dst.BoundsRect(), clWhite32), 0);
}

// The part width is w / n rounded with halves to even: 100 / 3 -> 33, 11 / 3 -> 4, 10 / 4 = 2.5 ->
// 2, 14 / 4 = 3.5 -> 4. A part reaching past the source, such as the third of 11 / 3 covering
// 8..11, holds 0 there.
TEST(SpliteImg, PartWidthIsRoundedAndPartsCroppedInOrder) {
  struct Case {
    int w, n, partW;
  } cases[] = {{100, 3, 33}, {11, 3, 4}, {10, 4, 2}, {14, 4, 4}, {12, 4, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " / " << c.n);
    TBitmap32 src = CoordBitmap(c.w, 6);
    src.SetDrawMode(dmBlend);
    TDynKxSkinImage parts;
    SpliteImg(&src, c.n, parts);
    ASSERT_EQ(int(parts.size()), c.n);
    for (int i = 0; i < c.n; ++i) {
      ASSERT_NE(parts[i], nullptr);
      EXPECT_EQ(parts[i]->Width(), c.partW);
      EXPECT_EQ(parts[i]->Height(), 6);
      EXPECT_EQ(parts[i]->DrawMode(), dmBlend);
      for (int x = 0; x < c.partW; ++x) {
        const int sx = i * c.partW + x;
        EXPECT_EQ(parts[i]->Pixel(x, 5), sx < c.w ? CoordColor(sx, 5) : 0u) << "part " << i << " x " << x;
      }
    }
  }
  // A null source empties a list that already held a part, and so does a count of 0.
  TDynKxSkinImage parts;
  parts.push_back(std::make_unique<TKxSkinImage>());
  SpliteImg(nullptr, 3, parts);
  EXPECT_TRUE(parts.empty());
  TBitmap32 src = CoordBitmap(9, 9);
  SpliteImg(&src, 0, parts);
  EXPECT_TRUE(parts.empty());
}

// 100 / 3 truncates to 33 here, so the parts start at rows 0, 33 and 66 and the last row is left
// out.
TEST(SpliteVertImg, PartHeightTruncates) {
  TBitmap32 src = CoordBitmap(4, 100);
  TDynKxSkinImage parts;
  SpliteVertImg(&src, 3, parts);
  ASSERT_EQ(parts.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(parts[i]->Width(), 4);
    EXPECT_EQ(parts[i]->Height(), 33);
    EXPECT_EQ(parts[i]->Pixel(1, 0), CoordColor(1, 33 * i));
    EXPECT_EQ(parts[i]->Pixel(1, 32), CoordColor(1, 33 * i + 32));
  }
}

// Caps below W div 3 (10 for a width of 30) keep their width, and the middle takes the rest, e.g.
// 9 -> 9, 12, 9 with the right part at 21; a cap of 10 or more, 0 or a negative value gives equal
// thirds.
TEST(SpliteHorz3Img, CapsOrEqualThirds) {
  struct Case {
    int capW;
    int w0, w1, w2;
    int x1, x2;  // source x of the middle and right parts
  } cases[] = {
      {5, 5, 20, 5, 5, 25},
      {9, 9, 12, 9, 9, 21},
      {10, 10, 10, 10, 10, 20},  // CapW >= W div 3: equal thirds
      {0, 10, 10, 10, 10, 20},
      {-2, 10, 10, 10, 10, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "CapW " << c.capW);
    TBitmap32 src = CoordBitmap(30, 3);
    TDynKxSkinImage parts;
    SpliteHorz3Img(&src, c.capW, parts);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0]->Width(), c.w0);
    EXPECT_EQ(parts[1]->Width(), c.w1);
    EXPECT_EQ(parts[2]->Width(), c.w2);
    EXPECT_EQ(parts[1]->Pixel(0, 0), CoordColor(c.x1, 0));
    EXPECT_EQ(parts[2]->Pixel(0, 0), CoordColor(c.x2, 0));
  }
}

// Blocks are indexed [column][row], matching BlockColor(col, row); 31 x 32 gives 10 x 10 blocks
// and the extra pixels are dropped. A null source leaves the array without blocks.
TEST(SpliteImgTo9Block, CellIsColumnThenRow) {
  TBitmap32 src = NineBlock(31, 32);  // blocks of 10 x 10 (remainders dropped)
  TImgArray9Block blocks;
  SpliteImgTo9Block(&src, blocks);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      ASSERT_NE(blocks[i][j], nullptr);
      EXPECT_EQ(blocks[i][j]->Width(), 10);
      EXPECT_EQ(blocks[i][j]->Height(), 10);
      EXPECT_EQ(CountNot(*blocks[i][j], blocks[i][j]->BoundsRect(), BlockColor(i, j)), 0) << i << "," << j;
    }
  SpliteImgTo9Block(nullptr, blocks);
  EXPECT_EQ(blocks[1][1], nullptr);
}

// The band is h high and w wide, taken from x = 0 and centred vertically. Each fallback case has h
// not above 0, h above the height, w not above 0 or w above the width (31 > 30), and gives a full
// copy instead.
TEST(SpliteImgCenterPart, CentredBandOrFullCopy) {
  TBitmap32 src = CoordBitmap(30, 31);
  auto part = SpliteImgCenterPart(&src, 10, 20);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->Width(), 20);
  EXPECT_EQ(part->Height(), 10);
  EXPECT_EQ(part->Pixel(0, 0), CoordColor(0, 10));  // (31 - 10) div 2
  EXPECT_EQ(part->Pixel(19, 9), CoordColor(19, 19));

  struct Case {
    int h, w;
  } fallbacks[] = {{0, 20}, {-3, 20}, {32, 20}, {10, 0}, {10, 31}};
  for (const Case& c : fallbacks) {
    auto copy = SpliteImgCenterPart(&src, c.h, c.w);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Width(), 30) << c.h << "," << c.w;
    EXPECT_EQ(copy->Height(), 31);
    EXPECT_EQ(copy->Pixel(29, 30), CoordColor(29, 30));
  }
  EXPECT_EQ(SpliteImgCenterPart(nullptr, 5, 5), nullptr);
}

// The top and bottom thirds keep their 10 rows and the middle stretches between them: H = 90 gives
// bands 0..10, 10..80 and 80..90.
TEST(ResizeVertImg, EndsKeptMiddleStretched) {
  TBitmap32 src = NineBlock(30, 30);
  struct Case {
    int h;
    int topEnd, bottomStart;  // band limits in the result
    int topRow, midRow, bottomRow;  // which source row of blocks each band shows
  } cases[] = {
      {90, 10, 80, 0, 1, 2},
      {20, 10, 10, 0, 1, 2},  // the middle vanishes between the ends
      {10, 0, 0, 1, 1, 1},    // not higher than the middle part: the middle stretched over all
      {3, 0, 0, 0, 0, 0},     // very low: the top part instead
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "H " << c.h);
    auto img = ResizeVertImg(&src, c.h);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->Width(), 30);
    EXPECT_EQ(img->Height(), c.h);
    for (int col = 0; col < 3; ++col) {
      const int x0 = col * 10, x1 = x0 + 10;
      EXPECT_EQ(CountNot(*img, TRect{x0, 0, x1, c.topEnd}, BlockColor(col, c.topRow)), 0);
      EXPECT_EQ(CountNot(*img, TRect{x0, c.topEnd, x1, c.bottomStart}, BlockColor(col, c.midRow)), 0);
      // bottomStart 0 marks the cases where a single band covers the whole result.
      if (c.bottomStart > 0)
        EXPECT_EQ(CountNot(*img, TRect{x0, c.bottomStart, x1, c.h}, BlockColor(col, c.bottomRow)), 0);
      else
        EXPECT_EQ(CountNot(*img, TRect{x0, 0, x1, c.h}, BlockColor(col, c.midRow)), 0);
    }
  }
  // A height of 0 gives an empty bitmap, not null; only a null source gives null.
  auto zero = ResizeVertImg(&src, 0);
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(zero->Height(), 0);
  EXPECT_TRUE(zero->Empty());
  EXPECT_EQ(ResizeVertImg(nullptr, 10), nullptr);
}

// The 10-wide middle stretched over 70 columns puts source 10 + 69 * 10 div 70 = 19 at x = 79;
// with caps of 5 the 20-wide middle over 30 columns puts 5 + 29 * 20 div 30 = 24 at x = 34.
TEST(ResizeHorzImg, ThirdsAndCaps) {
  TBitmap32 src = CoordBitmap(30, 4);
  // Equal thirds into 90: left 0..9, middle stretched over 10..79, right 80..89.
  auto a = ResizeHorzImg(&src, 90, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Width(), 90);
  EXPECT_EQ(a->Height(), 4);
  EXPECT_EQ(a->Pixel(9, 0), CoordColor(9, 0));
  EXPECT_EQ(a->Pixel(10, 0), CoordColor(10, 0));
  EXPECT_EQ(a->Pixel(79, 3), CoordColor(19, 3));
  EXPECT_EQ(a->Pixel(80, 0), CoordColor(20, 0));
  EXPECT_EQ(a->Pixel(89, 0), CoordColor(29, 0));

  // Caps of 5 into 40: caps kept, the 20-wide middle stretched over 30.
  auto b = ResizeHorzImg(&src, 40, 5);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Pixel(4, 1), CoordColor(4, 1));
  EXPECT_EQ(b->Pixel(5, 1), CoordColor(5, 1));
  EXPECT_EQ(b->Pixel(34, 1), CoordColor(24, 1));
  EXPECT_EQ(b->Pixel(35, 1), CoordColor(25, 1));
  EXPECT_EQ(b->Pixel(39, 1), CoordColor(29, 1));

  // Caps of 5 into 8: 5 + 3 < 8 fails, so no right cap; only the left cap is drawn.
  auto c = ResizeHorzImg(&src, 8, 5);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Pixel(4, 0), CoordColor(4, 0));
  // The columns after the left cap stay 0.
  EXPECT_EQ(CountNot(*c, TRect{5, 0, 8, 4}, 0), 0);

  // Not wider than the left part: the left part alone.
  auto d = ResizeHorzImg(&src, 7, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Width(), 7);
  EXPECT_EQ(d->Pixel(6, 2), CoordColor(6, 2));
  EXPECT_EQ(ResizeHorzImg(nullptr, 7, 0), nullptr);
}

// ---- PNG images ----

namespace {
// An 8-bit RGBA PNG whose pixel (x, y) is R = x, G = y, B = tag, alpha = 100 + x + y.
TPngImage RgbaPng(int w, int h, int tag = 7) {
  // The colour scanline holds 3 bytes per pixel and alpha comes from a separate alpha scanline;
  // 100 + x + y stays within a byte for the sizes used here.
  TPngImage p;
  p.CreateBlank(COLOR_RGBALPHA, 8, w, h);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* s = p.Scanline(y);
    std::uint8_t* a = p.AlphaScanline(y);
    for (int x = 0; x < w; ++x) {
      s[3 * x] = std::uint8_t(x);
      s[3 * x + 1] = std::uint8_t(y);
      s[3 * x + 2] = std::uint8_t(tag);
      a[x] = std::uint8_t(100 + x + y);
    }
  }
  return p;
}
// Source pixel (x, y) of an RgbaPng-made image read back from a PNG, or (-1, -1) on a mismatch.
TPoint Origin(const TPngImage& p, int x, int y) {
  const std::uint8_t* s = p.Scanline(y);
  const std::uint8_t* a = p.AlphaScanline(y);
  const int sx = s[3 * x], sy = s[3 * x + 1];
  if (a == nullptr || a[x] != std::uint8_t(100 + sx + sy)) return TPoint{-1, -1};
  return TPoint{sx, sy};
}
}  // namespace

TEST(CropPNG, CopiesColourAndAlphaOfTheBlock) {
  TPngImage src = RgbaPng(9, 6);
  std::unique_ptr<TPngImage> dst;
  // The block size is passed as height and then width: 4 high and 5 wide, taken from (2, 1).
  CropPNG(&src, 2, 1, dst, 4, 5);
  ASSERT_NE(dst, nullptr);
  EXPECT_EQ(dst->Width(), 5);
  EXPECT_EQ(dst->Height(), 4);
  EXPECT_EQ(dst->ColorType(), COLOR_RGBALPHA);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(Origin(*dst, x, y), (TPoint{2 + x, 1 + y}));
}

// Each case leaves the 9 x 6 source or has a negative value: x 5 + w 5 = 10, y 3 + h 4 = 7, x 9
// equals the width. The call passes h before w, as CropPNG takes them.
TEST(CropPNG, RefusesBlocksOutsideTheSource) {
  TPngImage src = RgbaPng(9, 6);
  struct Case {
    int x, y, w, h;
  } bad[] = {{5, 0, 5, 1}, {0, 3, 1, 4}, {-1, 0, 2, 2}, {0, -1, 2, 2}, {0, 0, -1, 2}, {9, 0, 1, 1}};
  for (const Case& c : bad) {
    std::unique_ptr<TPngImage> dst;
    try {
      CropPNG(&src, c.x, c.y, dst, c.h, c.w);
      ADD_FAILURE() << "no error for " << c.x << "," << c.y << " " << c.w << "x" << c.h;
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "Invalid position/size");
    }
  }
  // The block reaching exactly to the edges is fine.
  std::unique_ptr<TPngImage> dst;
  // 4 + 5 = 9 and 2 + 4 = 6 touch the right and bottom edges exactly.
  EXPECT_NO_THROW(CropPNG(&src, 4, 2, dst, 4, 5));
  // CopyPng takes the block of the target's size.
  TPngImage target;
  target.CreateBlank(COLOR_RGBALPHA, 8, 3, 2);
  // CopyPng copies a 3 x 2 block from (6, 0) and then from (1, 4), so target (2, 1) comes from (3,
  // 5); x = 7 would need columns up to 10 and throws std::out_of_range rather than CropPNG's
  // error.
  CopyPng(&src, &target, 6);
  EXPECT_EQ(Origin(target, 0, 0), (TPoint{6, 0}));
  CopyPng(&src, &target, 1, 4);
  EXPECT_EQ(Origin(target, 2, 1), (TPoint{3, 5}));
  EXPECT_THROW(CopyPng(&src, &target, 7), std::out_of_range);
  // A nil source leaves the target alone.
  std::unique_ptr<TPngImage> kept = std::make_unique<TPngImage>();
  TPngImage* before = kept.get();
  EXPECT_NO_THROW(CropPNG(nullptr, 0, 0, kept, 1, 1));
  EXPECT_EQ(kept.get(), before);
}

// Pixel x of a 1-bit row sits in byte x / 8 at mask 0x80 >> x % 8. Cropping from x = 3 shifts
// every bit across byte boundaries, and 13 columns span two bytes of the result.
TEST(CropPNG, PackedBitDepthsKeepTheirBits) {
  // 1-bit grey: bit pattern of row y is the binary of x * 37 + y, crop at an odd offset.
  TPngImage src;
  src.CreateBlank(COLOR_GRAYSCALE, 1, 19, 2);
  auto bit = [](int x, int y) { return ((x * 37 + y) >> 2) & 1; };
  for (int y = 0; y < 2; ++y) {
    std::uint8_t* s = src.Scanline(y);
    for (int x = 0; x < 19; ++x)
      if (bit(x, y)) s[x / 8] = std::uint8_t(s[x / 8] | (0x80 >> (x % 8)));
  }
  std::unique_ptr<TPngImage> dst;
  CropPNG(&src, 3, 0, dst, 2, 13);
  ASSERT_NE(dst, nullptr);
  EXPECT_EQ(dst->BitDepth(), 1);
  int bad = 0;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 13; ++x)
      if (((dst->Scanline(y)[x / 8] >> (7 - x % 8)) & 1) != bit(x + 3, y)) ++bad;
  EXPECT_EQ(bad, 0);
}

// 10 / 3 truncates to 3, so the parts start at 0, 3 and 6 and column 9 is dropped.
TEST(SplitePng, EqualPartsAndRemainderRules) {
  TPngImage src = RgbaPng(10, 8);
  TPngArray parts;
  SplitePng(&src, 3, parts);
  ASSERT_EQ(parts.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(parts[i]->Width(), 3);
    EXPECT_EQ(parts[i]->Height(), 8);
    EXPECT_EQ(Origin(*parts[i], 0, 7), (TPoint{3 * i, 7}));
  }

  // Nine blocks [row][column]: columns 3, 3, 4 wide, rows 2, 2, 4 high.
  TPngArray9Block nine;
  // Unlike SplitePng, the three-way splits give the remainder to the last row and column: 10
  // columns split 3, 3, 4 and 8 rows split 2, 2, 4. Blocks are indexed [row][column], the reverse
  // of SpliteImgTo9Block.
  SplitePngTo9Block(&src, nine);
  const int xs[3] = {0, 3, 6}, ws[3] = {3, 3, 4}, ys[3] = {0, 2, 4}, hs[3] = {2, 2, 4};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      ASSERT_NE(nine[r][c], nullptr);
      EXPECT_EQ(nine[r][c]->Width(), ws[c]);
      EXPECT_EQ(nine[r][c]->Height(), hs[r]);
      EXPECT_EQ(Origin(*nine[r][c], 0, 0), (TPoint{xs[c], ys[r]}));
    }

  TPngArray3Block three;
  SplitePngTo3vertBlock(&src, three);
  EXPECT_EQ(three[0]->Height(), 2);
  EXPECT_EQ(three[2]->Height(), 4);
  EXPECT_EQ(Origin(*three[2], 9, 0), (TPoint{9, 4}));
  SplitePngTo3horzBlock(&src, three);
  EXPECT_EQ(three[1]->Width(), 3);
  EXPECT_EQ(three[2]->Width(), 4);
  EXPECT_EQ(Origin(*three[2], 0, 0), (TPoint{6, 0}));

  struct Case {
    int capW, w0, w1, w2;
  } caps[] = {{2, 2, 6, 2}, {3, 3, 3, 4}, {0, 3, 3, 4}};  // 3 >= 10 div 3: equal split
  for (const Case& c : caps) {
    SplitePngTo3horzBlock(&src, c.capW, three);
    EXPECT_EQ(three[0]->Width(), c.w0) << c.capW;
    EXPECT_EQ(three[1]->Width(), c.w1) << c.capW;
    EXPECT_EQ(three[2]->Width(), c.w2) << c.capW;
    EXPECT_EQ(Origin(*three[2], 0, 0), (TPoint{10 - c.w2, 0})) << c.capW;
  }
}

// PNG resizing repeats the middle part instead of stretching it. The 15-wide case has 3-wide ends,
// so the middle 9 columns are three copies of 3..5.
TEST(ResizePng, EndsPlacedMiddleRepeated) {
  TPngImage src = RgbaPng(9, 6);
  // Width 15 with thirds: 0 1 2 | 3 4 5 3 4 5 3 4 5 | 6 7 8.
  auto h = ResizeHorzPng(&src, 15, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->Width(), 15);
  EXPECT_EQ(h->Height(), 6);
  const int cols[15] = {0, 1, 2, 3, 4, 5, 3, 4, 5, 3, 4, 5, 6, 7, 8};
  for (int x = 0; x < 15; ++x) EXPECT_EQ(Origin(*h, x, 2), (TPoint{cols[x], 2})) << x;

  // Caps of 2: 0 1 | 2..6 repeated | 7 8.
  auto c = ResizeHorzPng(&src, 12, 2);
  // The 5-wide middle 2..6 fills 8 columns: one full copy and then 2, 3, 4.
  const int capCols[12] = {0, 1, 2, 3, 4, 5, 6, 2, 3, 4, 7, 8};
  for (int x = 0; x < 12; ++x) EXPECT_EQ(Origin(*c, x, 0).X, capCols[x]) << x;

  // Height 10 with thirds of 2: 0 1 | 2 3 2 3 2 3 | 4 5.
  auto v = ResizeVertPng(&src, 10);
  ASSERT_NE(v, nullptr);
  const int rows[10] = {0, 1, 2, 3, 2, 3, 2, 3, 4, 5};
  for (int y = 0; y < 10; ++y) EXPECT_EQ(Origin(*v, 4, y), (TPoint{4, rows[y]})) << y;

  // Both axes; shrinking keeps the ends.
  auto both = ResizePng(&src, 7, 4);
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(Origin(*both, 0, 0), (TPoint{0, 0}));
  EXPECT_EQ(Origin(*both, 6, 3), (TPoint{8, 5}));
  EXPECT_EQ(Origin(*both, 3, 1), (TPoint{3, 1}));  // the one middle column, a top row
  EXPECT_EQ(Origin(*both, 4, 2), (TPoint{6, 4}));  // the right end starts at 7 - 3, the bottom at 4 - 2
  EXPECT_EQ(ResizePng(nullptr, 5, 5), nullptr);
  // A height of 0 gives null, unlike ResizeVertImg, which returns an empty bitmap.
  EXPECT_EQ(ResizeVertPng(&src, 0), nullptr);
}

// Insets {1, 2, 8, 3} cut columns 0 | 1..7 | 8 and rows 0..1 | 2 | 3..5, and the pieces are
// returned in parts. For 12 x 8 the middle has 10 columns (one copy of 1..7, then 1..3) and rows
// 2..4 repeat row 2; the bottom rows start at 8 - 3 = 5, so out (5, 5) comes from (5, 3).
TEST(ResizePng, InsetsGiveThePartsAndTheRepeat) {
  TPngImage src = RgbaPng(9, 6);
  TPngArray9Block parts;
  auto out = ResizePng(&src, 12, 8, TRect{1, 2, 8, 3}, parts);
  ASSERT_NE(out, nullptr);
  ASSERT_NE(parts[1][1], nullptr);
  EXPECT_EQ(parts[0][0]->Width(), 1);
  EXPECT_EQ(parts[0][0]->Height(), 2);
  EXPECT_EQ(parts[1][1]->Width(), 7);
  EXPECT_EQ(parts[1][1]->Height(), 1);
  EXPECT_EQ(parts[2][2]->Width(), 1);
  EXPECT_EQ(parts[2][2]->Height(), 3);
  EXPECT_EQ(Origin(*parts[2][1], 0, 0), (TPoint{1, 3}));
  // Columns: 0 | 1..7 1..3 | 8; rows: 0 1 | 2 2 2 | 3 4 5.
  EXPECT_EQ(Origin(*out, 0, 0), (TPoint{0, 0}));
  EXPECT_EQ(Origin(*out, 8, 2), (TPoint{1, 2}));
  EXPECT_EQ(Origin(*out, 10, 4), (TPoint{3, 2}));
  EXPECT_EQ(Origin(*out, 11, 7), (TPoint{8, 5}));
  EXPECT_EQ(Origin(*out, 5, 5), (TPoint{5, 3}));
}

// The 9 x 9 fixture has 3 x 3 blocks. Drawn into 30 x 21, the corners keep 3 pixels and the edges
// and centre fill 3..27 and 3..18, each region in its block's single colour.
TEST(ExtendPicture, NineBlockRenderingOfAPng) {
  TBitmap32 nb = NineBlock(9, 9);
  TPngImage png;
  png.AssignFrom(nb, false);
  TBitmap32 bmp(30, 21);
  bmp.Clear(0);
  ExtendPicture(&png, &bmp);
  const int xs[4] = {0, 3, 27, 30}, ys[4] = {0, 3, 18, 21};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(CountNot(bmp, TRect{xs[c], ys[r], xs[c + 1], ys[r + 1]}, BlockColor(c, r)), 0) << c << "," << r;
}

// With the blend flag set, the image made by AssignFrom(b, true) becomes dmBlend and the one made
// with false dmOpaque; empty slots stay null, and with the flag clear every bitmap is opaque.
TEST(Pngs2Bmps, ConvertsAndSetsBlendForAlpha) {
  TBitmap32 b(2, 2);
  b.Clear(Color32(1, 2, 3, 40));
  TPngArray9Block pngs;
  pngs[0][0] = std::make_unique<TPngImage>();
  pngs[0][0]->AssignFrom(b, true);
  pngs[1][2] = std::make_unique<TPngImage>();
  pngs[1][2]->AssignFrom(b, false);
  TBmp32Array9Block bmps;
  Pngs2Bmps(pngs, bmps, true);
  ASSERT_NE(bmps[0][0], nullptr);
  ASSERT_NE(bmps[1][2], nullptr);
  EXPECT_EQ(bmps[2][2], nullptr);
  EXPECT_EQ(bmps[0][0]->DrawMode(), dmBlend);
  EXPECT_EQ(bmps[1][2]->DrawMode(), dmOpaque);
  EXPECT_EQ(bmps[0][0]->Pixel(1, 1), Color32(1, 2, 3, 40));
  Pngs2Bmps(pngs, bmps, false);
  EXPECT_EQ(bmps[0][0]->DrawMode(), dmOpaque);

  TPngArray list;
  list.push_back(nullptr);
  list.push_back(std::make_unique<TPngImage>());
  list[1]->AssignFrom(b, true);
  TBmp32Array out;
  // The list form keeps positions: a null PNG gives a null bitmap in the same slot.
  Pngs2Bmps(list, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], nullptr);
  ASSERT_NE(out[1], nullptr);
  EXPECT_EQ(out[1]->Width(), 2);
}

// ---- Misc ----

TEST(Conversions, RectsAndFixedPoints) {
  EXPECT_EQ(RectToFloatRect(TRect{1, 2, 3, 4}), FloatRect(1, 2, 3, 4));
  // Halves round to even: 2.5 -> 2 and -1.5 -> -2, while 0.4 -> 0 and 1.6 -> 2.
  EXPECT_EQ(FloatRectToRect(FloatRect(0.4f, 1.6f, 2.5f, -1.5f)), (TRect{0, 2, 2, -2}));  // half to even
  // The four corners come out clockwise from top-left, (L, T), (R, T), (R, B), (L, B), in 16.16
  // fixed point, a negative bottom included.
  const auto p = RectToFixedPoint(TRect{1, 2, 3, -4});
  EXPECT_EQ(p[0], (TKxFixedPoint{1 << 16, 2 << 16}));
  EXPECT_EQ(p[1], (TKxFixedPoint{3 << 16, 2 << 16}));
  EXPECT_EQ(p[2], (TKxFixedPoint{3 << 16, -4 * 65536}));
  EXPECT_EQ(p[3], (TKxFixedPoint{1 << 16, -4 * 65536}));
  TBitmap32 b(3, 3);
  ClearBmp32(&b);
  EXPECT_TRUE(b.Empty());
  // ClearBmp32 empties a bitmap and is expected to return for null.
  ClearBmp32(nullptr);
}

TEST(Jpeg, SaveAndCoverScaledCopy) {
  // The process id in the directory name keeps parallel runs from sharing files.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kx_core_jpg_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "pic.jpg").string();

  TBitmap32 b(40, 20);
  b.FillRect(0, 0, 20, 20, clRed32);
  b.FillRect(20, 0, 40, 20, clBlue32);
  // Without a file name Bmp32ToJpg returns the encoded data, which must not be empty.
  EXPECT_FALSE(Bmp32ToJpg(&b).empty());
  Bmp32ToJpg(&b, file);
  ASSERT_TRUE(std::filesystem::exists(file));

  // The scaled copy is written next to the original under the original's path followed by
  // "10x10.jpg", and that name is returned; a missing file gives an empty string.
  const std::string out = ResizeJpgImage(file, 10, 10);
  EXPECT_EQ(out, file + "10x10.jpg");
  TBitmap32 back;
  LoadBitmap32FromFile(back, out);
  EXPECT_EQ(back.Width(), 10);
  EXPECT_EQ(back.Height(), 10);
  // The 40 x 20 picture scaled by 0.5 covers 10 x 10 with its middle: red left, blue right.
  EXPECT_GT(RedComponent(back.Pixel(1, 5)), 200);
  EXPECT_GT(BlueComponent(back.Pixel(8, 5)), 200);

  EXPECT_EQ(ResizeJpgImage((dir / "missing.jpg").string(), 10, 10), "");
  std::filesystem::remove_all(dir);
}
