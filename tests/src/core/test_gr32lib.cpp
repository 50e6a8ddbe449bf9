// Placing images (nine-block stretch, tiling, cover scaling, resizing, rotation) and the pixel
// colour operations on 32-bit bitmaps.
#include <gtest/gtest.h>

#include "gfx/Color32.h"
#include "helpers_core.h"
#include "uKxGR32Lib.h"

using namespace kxtest;

namespace {

// Expected block layout of a stretched nine-block image: target column/row bands and the source
// block each band shows.
struct Bands {
  int edges[4];
};

// Checks that every pixel of dst inside band (c, r) has the colour of source block (c, r).
void ExpectBlocks(const TBitmap32& dst, const Bands& xs, const Bands& ys) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      TRect band{xs.edges[c], ys.edges[r], xs.edges[c + 1], ys.edges[r + 1]};
      EXPECT_EQ(CountNot(dst, band, BlockColor(c, r)), 0)
          << "block (" << c << ", " << r << ") over " << band.Left << "," << band.Top << "-" << band.Right << ","
          << band.Bottom;
    }
}

}  // namespace

// ---- Automatic insets and the nine-block stretch ----

TEST(AutoCapInsets, ThirdsAndThreeSlices) {
  struct Case {
    int sw, sh, dw, dh;
    TRect expected;
  } cases[] = {
      {30, 30, 90, 90, {10, 10, 20, 20}},  // nine blocks
      {30, 30, 30, 90, {0, 10, 0, 20}},    // same width: vertical three-slice
      {30, 30, 90, 30, {10, 0, 20, 0}},    // same height: horizontal three-slice
      {30, 30, 30, 30, {10, 0, 20, 0}},    // both: the height rule wins
      {31, 32, 60, 60, {10, 10, 20, 20}},  // thirds truncate
      {2, 2, 50, 50, {1, 1, 2, 2}},        // at least one pixel
      {1, 1, 50, 50, {0, 0, 1, 1}},        // a single pixel is stretched whole, never read past
      {1, 30, 50, 60, {0, 10, 1, 20}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AutoCapInsets(c.sw, c.sh, c.dw, c.dh), c.expected) << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh;
  }
}

TEST(StretchBitmap, KeepsCornersAndStretchesOnlyTheMiddle) {
  struct Case {
    int dw, dh;
    Bands xs, ys;
  } cases[] = {
      {30, 90, {{0, 10, 20, 30}}, {{0, 10, 80, 90}}},   // width kept, middle third stretched vertically
      {90, 30, {{0, 10, 80, 90}}, {{0, 10, 20, 30}}},   // height kept, middle third stretched horizontally
      {90, 90, {{0, 10, 80, 90}}, {{0, 10, 80, 90}}},   // corners stay 10 x 10
      {25, 40, {{0, 10, 15, 25}}, {{0, 10, 30, 40}}},   // shrinking the centre
  };
  for (bool allStretch : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.dw << "x" << c.dh << " allStretch=" << allStretch);
      TBitmap32 src = NineBlock(30, 30);
      TBitmap32 dst(c.dw, c.dh);
      dst.Clear(0);
      StretchBitmap(&src, &dst, allStretch);
      ExpectBlocks(dst, c.xs, c.ys);
    }
  }
}

TEST(StretchBitmap, OnePixelSourceFillsTheWholeTarget) {
  TBitmap32 src(1, 1);
  src.Clear(clRed32);
  TBitmap32 dst(7, 5);
  dst.Clear(0);
  StretchBitmap(&src, &dst, false);
  EXPECT_EQ(CountNot(dst, dst.BoundsRect(), clRed32), 0);
}

TEST(StretchBitmap, NilOrEmptyDoesNothing) {
  TBitmap32 src = NineBlock(), empty, dst(10, 10);
  dst.Clear(clWhite32);
  StretchBitmap(nullptr, &dst, false);
  StretchBitmap(&empty, &dst, false);
  StretchBitmap(&src, nullptr, false);
  StretchBitmap(&src, &empty, true);
  EXPECT_EQ(CountNot(dst, dst.BoundsRect(), clWhite32), 0);
}

// ---- Tiling ----

TEST(TileBitmap, CoversTheTargetFromTheOffset) {
  struct Case {
    int ox, oy;
  } cases[] = {{0, 0}, {-3, -4}, {-9, 0}, {0, -25}};  // large negative offsets still cover
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.ox << "," << c.oy);
    TBitmap32 src = CoordBitmap(10, 10);
    TBitmap32 dst(25, 23);
    dst.Clear(0);
    TileBitmap(&src, &dst, c.ox, c.oy);
    int bad = 0;
    for (int y = 0; y < dst.Height(); ++y)
      for (int x = 0; x < dst.Width(); ++x)
        if (dst.Pixel(x, y) != CoordColor(((x - c.ox) % 10 + 10) % 10, ((y - c.oy) % 10 + 10) % 10)) ++bad;
    EXPECT_EQ(bad, 0);
  }
}

TEST(TileBitmap, PositiveOffsetLeavesTheLeadingBandAlone) {
  TBitmap32 src = CoordBitmap(10, 10);
  TBitmap32 dst(30, 30);
  dst.Clear(clWhite32);
  TileBitmap(&src, &dst, 5, 0);
  EXPECT_EQ(CountNot(dst, TRect{0, 0, 5, 30}, clWhite32), 0);
  EXPECT_EQ(dst.Pixel(5, 0), CoordColor(0, 0));
  EXPECT_EQ(dst.Pixel(29, 29), CoordColor(4, 9));
}

TEST(TileBitmap, SourceDrawModeIsHonoured) {
  TBitmap32 src(4, 4);
  src.Clear(Color32(0, 0, 255, 128));
  src.SetDrawMode(dmBlend);
  TBitmap32 dst(8, 8);
  dst.Clear(clWhite32);
  TileBitmap(&src, &dst);
  const TColor32 expected = BlendReg(Color32(0, 0, 255, 128), clWhite32);
  EXPECT_EQ(CountNot(dst, dst.BoundsRect(), expected), 0);
}

TEST(TileBitmap, OneChangeNotificationForTheWholeLoop) {
  TBitmap32 src = CoordBitmap(3, 3);
  TBitmap32 dst(20, 20);
  int changes = 0;
  dst.OnChange = [&](TBitmap32&) { ++changes; };
  TileBitmap(&src, &dst);
  EXPECT_EQ(changes, 1);
  changes = 0;
  TBitmap32 nine = NineBlock(30, 30);
  StretchBitmap(&nine, &dst, false);
  EXPECT_EQ(changes, 1);
}

TEST(TileBitmap, StretchIntoRectangle) {
  TBitmap32 src = NineBlock(3, 3);
  TBitmap32 dst(20, 20);
  dst.Clear(0);
  TileBitmap(&src, &dst, TRect{2, 2, 11, 11});
  EXPECT_EQ(CountNot(dst, TRect{2, 2, 5, 5}, BlockColor(0, 0)), 0);
  EXPECT_EQ(CountNot(dst, TRect{8, 8, 11, 11}, BlockColor(2, 2)), 0);
  EXPECT_EQ(CountNot(dst, TRect{11, 0, 20, 20}, 0), 0);
}

TEST(StripTiling, RepeatsAlongTheMatchingAxisAndCutsTheLastPiece) {
  TBitmap32 src = CoordBitmap(30, 30);
  // Same height: pieces run rightwards; 25 = 2 x 10 + 5, the last piece the left 5 columns.
  TBitmap32 dst(40, 20);
  dst.Clear(0);
  TileBitmap(&src, &dst, TRect{10, 3, 20, 13}, TRect{5, 4, 30, 14});
  int bad = 0;
  for (int y = 4; y < 14; ++y)
    for (int x = 5; x < 30; ++x)
      if (dst.Pixel(x, y) != CoordColor(10 + (x - 5) % 10, 3 + (y - 4))) ++bad;
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(CountNot(dst, TRect{30, 0, 40, 20}, 0), 0);
  EXPECT_EQ(CountNot(dst, TRect{0, 0, 5, 20}, 0), 0);

  // Same width: pieces stacked downwards; 23 = 2 x 10 + 3.
  TBitmap32 dst2(20, 40);
  dst2.Clear(0);
  TileBitmap(&src, &dst2, TRect{0, 10, 10, 20}, TRect{0, 0, 10, 23});
  bad = 0;
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 10; ++x)
      if (dst2.Pixel(x, y) != CoordColor(x, 10 + y % 10)) ++bad;
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(CountNot(dst2, TRect{0, 23, 20, 40}, 0), 0);
}

TEST(StripTiling, NoMatchingSideDrawsNothing) {
  TBitmap32 src = CoordBitmap(30, 30);
  TBitmap32 dst(40, 40);
  dst.Clear(clWhite32);
  TileBitmap(&src, &dst, TRect{0, 0, 10, 10}, TRect{0, 0, 25, 15});
  EXPECT_EQ(CountNot(dst, dst.BoundsRect(), clWhite32), 0);
}

// ---- DrawImage ----

TEST(DrawImage, FillTypes) {
  TBitmap32 src = NineBlock(6, 6);

  TBitmap32 dst(10, 8);
  dst.Clear(clWhite32);
  DrawImage(&src, &dst, ftNormal);
  EXPECT_EQ(CountNot(dst, TRect{0, 0, 2, 2}, BlockColor(0, 0)), 0);
  EXPECT_EQ(CountNot(dst, TRect{4, 4, 6, 6}, BlockColor(2, 2)), 0);
  EXPECT_EQ(CountNot(dst, TRect{6, 0, 10, 8}, clWhite32), 0);

  dst.Clear(clWhite32);
  DrawImage(&src, &dst, ftCenter);  // at (2, 1)
  EXPECT_EQ(CountNot(dst, TRect{2, 1, 4, 3}, BlockColor(0, 0)), 0);
  EXPECT_EQ(CountNot(dst, TRect{6, 5, 8, 7}, BlockColor(2, 2)), 0);
  EXPECT_EQ(CountNot(dst, TRect{0, 0, 2, 8}, clWhite32), 0);
  EXPECT_EQ(CountNot(dst, TRect{0, 7, 10, 8}, clWhite32), 0);

  TBitmap32 big(12, 12);
  big.Clear(0);
  DrawImage(&src, &big, ftStretch);  // every block doubled
  ExpectBlocks(big, Bands{{0, 4, 8, 12}}, Bands{{0, 4, 8, 12}});

  big.Clear(0);
  DrawImage(&src, &big, ftTile);
  EXPECT_EQ(CountNot(big, TRect{6, 6, 8, 8}, BlockColor(0, 0)), 0);
  EXPECT_EQ(CountNot(big, TRect{10, 10, 12, 12}, BlockColor(2, 2)), 0);

  TBitmap32 wide(30, 6), expected(30, 6);
  wide.Clear(0);
  expected.Clear(0);
  DrawImage(&src, &wide, ftAutoStretch);
  StretchBitmap(&src, &expected, false);
  EXPECT_EQ(std::vector<TColor32>(wide.Bits(), wide.Bits() + 180),
            std::vector<TColor32>(expected.Bits(), expected.Bits() + 180));

  dst.Clear(clWhite32);
  DrawImage(&src, &dst, ftGradient);
  EXPECT_EQ(CountNot(dst, dst.BoundsRect(), clWhite32), 0);
}

// ---- PNG placing ----

namespace {
TPngImage PngOf(const TBitmap32& b, bool alpha) {
  TPngImage p;
  p.AssignFrom(b, alpha);
  return p;
}
}  // namespace

TEST(DrawPng, PlacesAndStretches) {
  TBitmap32 src = NineBlock(6, 6);
  TPngImage png = PngOf(src, false);

  TBitmap32 dst(10, 10);
  dst.Clear(clWhite32);
  DrawPng(&png, 3, 4, &dst);
  EXPECT_EQ(CountNot(dst, TRect{3, 4, 5, 6}, BlockColor(0, 0)), 0);
  EXPECT_EQ(CountNot(dst, TRect{0, 0, 10, 4}, clWhite32), 0);

  dst.Clear(clWhite32);
  DrawPng(&png, &dst, ftCenter);
  EXPECT_EQ(CountNot(dst, TRect{2, 2, 4, 4}, BlockColor(0, 0)), 0);

  // ftStretch scales uniformly by DW / PngWidth and resizes the target to the result.
  TBitmap32 tall(12, 40);
  DrawPng(&png, &tall, ftStretch);
  EXPECT_EQ(tall.Width(), 12);
  EXPECT_EQ(tall.Height(), 12);

  // ftAutoStretch: a nine-block stretch of the PNG.
  TBitmap32 wide(18, 6), expected(18, 6);
  wide.Clear(0);
  expected.Clear(0);
  DrawPng(&png, &wide, ftAutoStretch);
  StretchBitmap(&src, &expected, false);
  EXPECT_EQ(std::vector<TColor32>(wide.Bits(), wide.Bits() + 108),
            std::vector<TColor32>(expected.Bits(), expected.Bits() + 108));
}

TEST(DrawPng, AlphaIsBlendedAndSameSizeIsOneCopy) {
  TBitmap32 src(4, 4);
  src.Clear(Color32(255, 0, 0, 128));
  TPngImage png = PngOf(src, true);
  TBitmap32 dst(4, 4);
  dst.Clear(clWhite32);
  Png2Bitmap(&png, &dst, true);
  EXPECT_EQ(CountNot(dst, dst.BoundsRect(), BlendReg(Color32(255, 0, 0, 128), clWhite32)), 0);

  dst.Clear(clWhite32);
  TileBitmap(&png, &dst);
  EXPECT_EQ(CountNot(dst, dst.BoundsRect(), BlendReg(Color32(255, 0, 0, 128), clWhite32)), 0);
}

// ---- Cover scaling and resizing ----

TEST(AutoStretchBitmap, CoversAndCutsTheOverflowEqually) {
  // 10 x 20: rows 0..9 red, 10..19 blue. Into 40 x 40 the scale is 4: 40 x 80 centred at y = -20,
  // so the target shows source rows 5..14.
  TBitmap32 src(10, 20);
  src.FillRect(0, 0, 10, 10, clRed32);
  src.FillRect(0, 10, 10, 20, clBlue32);
  TBitmap32 dst(40, 40);
  dst.Clear(0);
  AutoStretchBitmap(&src, &dst, false, 0.0f, true);
  EXPECT_STREQ(src.Resampler().ClassName(), "TNearestResampler");
  EXPECT_EQ(CountNot(dst, TRect{0, 0, 40, 20}, clRed32), 0);
  EXPECT_EQ(CountNot(dst, TRect{0, 20, 40, 40}, clBlue32), 0);

  AutoStretchBitmapEx(&src, &dst);
  EXPECT_STREQ(src.Resampler().ClassName(), "TLinearResampler");
  EXPECT_EQ(dst.Pixel(20, 2), clRed32);
  EXPECT_EQ(dst.Pixel(20, 37), clBlue32);
}

TEST(AutoStretchBitmap, ExtraScaleCutsMore) {
  // Columns coloured by x; with Extra 1 the 10-wide source is scaled 2x into 10 x 10 (20 x 20),
  // centred at -5: the target shows source columns 2..7.
  TBitmap32 src = CoordBitmap(10, 10);
  TBitmap32 dst(10, 10);
  dst.Clear(0);
  AutoStretchBitmap(&src, &dst, false, 1.0f, true);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(RedComponent(dst.Pixel(x, 5)), (x + 5) / 2) << x;
}

TEST(ResizeBitmap32, UniformScaleCopiesOpaquely) {
  TBitmap32 src(5, 3);
  src.Clear(Color32(10, 20, 30, 100));
  src.SetDrawMode(dmBlend);
  TBitmap32 dst;
  ResizeBitmap32(&src, &dst, 2.0f);
  EXPECT_EQ(dst.Width(), 10);
  EXPECT_EQ(dst.Height(), 6);
  EXPECT_EQ(CountNot(dst, dst.BoundsRect(), Color32(10, 20, 30, 100)), 0);
  EXPECT_EQ(src.DrawMode(), dmBlend);
  EXPECT_STREQ(src.Resampler().ClassName(), "TLinearResampler");
}

// ---- Rotation with a colour key ----

TEST(ShakeBitmap, ZeroAngleKeepsThePixels) {
  TBitmap32 bmp = CoordBitmap(12, 8, 9);
  ShakeBitmap(&bmp, 0.0f, [](int n) { return n - 1; });
  EXPECT_EQ(bmp.Width(), 12);
  EXPECT_EQ(bmp.Height(), 8);
  int bad = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x)
      if (bmp.Pixel(x, y) != CoordColor(x, y, 9)) ++bad;
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(bmp.DrawMode(), dmTransparent);
  EXPECT_EQ(bmp.OuterColor(), 0x1FFFFFFFu);
}

TEST(ShakeBitmap, RotatesAboutTheRandomPivot) {
  // 10 x 10, random pick 2 -> f = 0.5: the pivot is (5, 5) and -90 degrees turns clockwise on
  // screen, so source pixel (x, y) lands on (9 - y, x).
  TBitmap32 bmp = CoordBitmap(10, 10, 3);
  int asked = 0;
  ShakeBitmapGR32(&bmp, false, clWhite32, true, 90.0f, [&](int n) {
    asked = n;
    return 2;
  });
  EXPECT_EQ(asked, 7);
  int bad = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      if (bmp.Pixel(9 - y, x) != CoordColor(x, y, 3)) ++bad;
  EXPECT_EQ(bad, 0);

  // With f = 0.3 the pivot is (3, 3): the result's right columns would come from above the image and
  // show the fill colour.
  TBitmap32 b2 = CoordBitmap(10, 10, 3);
  ShakeBitmapGR32(&b2, false, clWhite32, false, 90.0f, [](int) { return 0; });
  EXPECT_EQ(b2.Pixel(5, 0), CoordColor(0, 0, 3));  // (x, y) -> (5 - y, x)
  EXPECT_EQ(b2.Pixel(0, 9), CoordColor(9, 5, 3));
  EXPECT_EQ(CountNot(b2, TRect{6, 0, 10, 10}, clWhite32), 0);
  EXPECT_EQ(b2.OuterColor(), clWhite32);
}

TEST(ShakeBitmap, KeyBeforeTheTransformSkipsKeyPixels) {
  // A source pixel equal to the fill colour is skipped when keyed before, copied otherwise: both
  // give the fill colour, while other pixels are copied.
  for (bool keyAfter : {false, true}) {
    TBitmap32 bmp(4, 4);
    bmp.Clear(clRed32);
    bmp.SetPixel(1, 1, clBlue32);
    ShakeBitmapGR32(&bmp, false, clBlue32, keyAfter, 0.0f, [](int) { return 6; });
    EXPECT_EQ(bmp.Pixel(1, 1), clBlue32);
    EXPECT_EQ(bmp.Pixel(2, 2), clRed32);
    EXPECT_EQ(bmp.DrawMode(), dmTransparent);
  }
}

TEST(ShakeBitmap, GrowTakesTheRotatedBounds) {
  TBitmap32 bmp = CoordBitmap(10, 20);
  ShakeBitmapGR32(&bmp, true, clWhite32, false, 90.0f, [](int) { return 2; });
  EXPECT_EQ(bmp.Width(), 20);
  EXPECT_EQ(bmp.Height(), 10);
}

// ---- Pixel operations ----

TEST(ApplyHSL, HueWrapsAndTransparentPixelsStay) {
  // Find a colour whose hue reads back as 100 so the expected result is exact.
  TColor32 c = 0;
  int h = -1, s = 0, l = 0;
  for (int light = 100; light < 160 && h != 100; ++light) {
    c = HSLtoRGB(100, 200, light, 200);
    RGBtoHSL(c, h, s, l);
  }
  ASSERT_EQ(h, 100);
  TBitmap32 bmp(2, 1);
  bmp.SetPixel(0, 0, c);
  bmp.SetPixel(1, 0, Color32(10, 200, 30, 0));
  ApplyHSL(&bmp, 200, 0, 0);
  EXPECT_EQ(Hex(bmp.Pixel(0, 0)), Hex(HSLtoRGB(44, s, l, 200)));
  EXPECT_EQ(bmp.Pixel(1, 0), Color32(10, 200, 30, 0));

  // A negative shift wraps too.
  TBitmap32 b2(1, 1);
  b2.SetPixel(0, 0, c);
  ApplyHSL(&b2, -150, 0, 0);
  EXPECT_EQ(Hex(b2.Pixel(0, 0)), Hex(HSLtoRGB(206, s, l, 200)));
}

TEST(ApplyHSL, SaturationAndLightnessRules) {
  // Pick a colour whose saturation reads back as 101 so the expected results are exact.
  TColor32 c = 0;
  int h = 0, s = -1, l = 0;
  for (int light = 90; light < 170 && s != 101; ++light)
    for (int hue = 0; hue < 256 && s != 101; hue += 5) {
      c = HSLtoRGB(hue, 101, light);
      RGBtoHSL(c, h, s, l);
    }
  ASSERT_EQ(s, 101);
  struct Case {
    int ds, dl, s, l;
  } cases[] = {
      {-33, 0, 68, l},       // 101 + 101 * -33 div 100 = 101 - 33 (truncating toward zero)
      {-100, 0, 0, l},       // all saturation taken
      {50, 0, 151, l},       // positive: added
      {200, 0, 255, l},      // clamped
      {0, -255, 101, 0},     // lightness clamped at 0
      {0, 40, 101, l + 40},
  };
  for (const Case& k : cases) {
    TBitmap32 bmp(1, 1);
    bmp.SetPixel(0, 0, c);
    ApplyHSL(&bmp, 0, k.ds, k.dl);
    EXPECT_EQ(Hex(bmp.Pixel(0, 0)), Hex(HSLtoRGB(h, k.s, k.l))) << "ds=" << k.ds << " dl=" << k.dl;
  }
}

TEST(ApplyColorMask32, TintsGreyValueAndKeepsWhiteHighlights) {
  struct Case {
    TColor32 pixel, mask, expected;
  } cases[] = {
      {Color32(245, 250, 255), Color32(0, 0, 255), Color32(245, 250, 255)},          // near white stays
      {Color32(255, 0, 0), Color32(0, 0, 255), Color32(0, 0, 75)},                   // grey 76 -> 76 * 255 shr 8
      {Color32(255, 0, 0, 90), Color32(0, 0, 255), Color32(0, 0, 75, 90)},           // alpha kept
      {Color32(241, 241, 240), Color32(255, 255, 255), Color32(239, 239, 239)},      // 240 is not above 240
      {Color32(100, 150, 200), Color32(128, 64, 255), Color32(70, 35, 139)},         // grey 140
      {Color32(100, 150, 200, 0), Color32(0, 0, 0), Color32(100, 150, 200, 0)},      // transparent stays
  };
  for (const Case& k : cases) {
    TBitmap32 bmp(1, 1);
    bmp.SetPixel(0, 0, k.pixel);
    ApplyColorMask32(&bmp, k.mask);
    EXPECT_EQ(Hex(bmp.Pixel(0, 0)), Hex(k.expected)) << Hex(k.pixel);
  }
  // The TColor form: $00BBGGRR, opaque.
  TBitmap32 bmp(1, 1);
  bmp.SetPixel(0, 0, Color32(255, 0, 0));
  ApplyColorMask32(&bmp, RGBColor(0, 0, 255));
  EXPECT_EQ(Hex(bmp.Pixel(0, 0)), Hex(Color32(0, 0, 75)));
}

TEST(ApplyAlpha, OnlyValidAlphaSwitchesToBlend) {
  TBitmap32 bmp(2, 2);
  ApplyAlpha(&bmp, 300);
  ApplyAlpha(&bmp, -1);
  EXPECT_EQ(bmp.DrawMode(), dmOpaque);
  EXPECT_EQ(bmp.MasterAlpha(), 255);
  ApplyAlpha(&bmp, 0);
  EXPECT_EQ(bmp.DrawMode(), dmBlend);
  EXPECT_EQ(bmp.MasterAlpha(), 0);
  ApplyAlpha(&bmp, 128);
  EXPECT_EQ(bmp.MasterAlpha(), 128);
}

TEST(PremultiplyBitmap, ColourChannelsScaledByAlpha) {
  TBitmap32 bmp(3, 1);
  bmp.SetPixel(0, 0, Color32(200, 100, 50, 128));  // * 32896 shr 16
  bmp.SetPixel(1, 0, Color32(200, 100, 50, 0));
  bmp.SetPixel(2, 0, Color32(200, 100, 1, 255));  // * 65535 shr 16 loses one step
  PremultiplyBitmap(&bmp);
  EXPECT_EQ(Hex(bmp.Pixel(0, 0)), Hex(Color32(100, 50, 25, 128)));
  EXPECT_EQ(Hex(bmp.Pixel(1, 0)), Hex(Color32(0, 0, 0, 0)));
  EXPECT_EQ(Hex(bmp.Pixel(2, 0)), Hex(Color32(199, 99, 0, 255)));
  TBitmap32 empty;
  PremultiplyBitmap(&empty);
  PremultiplyBitmap(nullptr);
}

TEST(GetAverageColor, IntegerMeanAsTColor) {
  TBitmap32 bmp(3, 1);
  bmp.SetPixel(0, 0, Color32(10, 20, 30, 0));  // alpha plays no part
  bmp.SetPixel(1, 0, Color32(11, 21, 31));
  bmp.SetPixel(2, 0, Color32(11, 22, 255));
  EXPECT_EQ(GetAverageColor(&bmp), RGBColor(10, 21, 105));
  TBitmap32 empty;
  EXPECT_EQ(GetAverageColor(&empty), RGBColor(0, 0, 0));
}

TEST(FreeArrays, ElementsAreFreedAndCellsNil) {
  TBmp32Array arr;
  arr.push_back(std::make_unique<TBitmap32>(2, 2));
  arr.push_back(nullptr);
  FreeArrayBmps(arr);
  EXPECT_EQ(arr.size(), 2u);
  EXPECT_EQ(arr[0], nullptr);
  TBmp32Array9Block nine;
  nine[1][2] = std::make_unique<TBitmap32>(1, 1);
  FreeArray9BlockBmp(nine);
  EXPECT_EQ(nine[1][2], nullptr);
}
