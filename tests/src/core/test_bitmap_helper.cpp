// The image-editor style hue/saturation/brightness adjustment and the fade into the average
// colour.
#include <gtest/gtest.h>

#include <cmath>

#include "gfx/Color32.h"
#include "helpers_core.h"
#include "uBitmapHelper.h"

using namespace kxtest;

namespace {
// The step functions change the three channels in place by reference; the defaulted == lets
// EXPECT_EQ compare whole triples and operator<< prints them on failure.
struct RGB {
  int r, g, b;
  friend bool operator==(const RGB&, const RGB&) = default;
};
std::ostream& operator<<(std::ostream& os, const RGB& c) { return os << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }
}  // namespace

// Positive L moves each channel towards 255, negative L towards 0. For the first case: 100 + 51 *
// 155 div 255 = 100 + 31 = 131, 0 goes to 51 and 255 stays. For the second: 101 - 20 = 81 and 255
// - 51 = 204.
TEST(HSBBrightnessStep, MovesTowardsWhiteOrBlackTruncating) {
  struct Case {
    RGB in;
    int l;
    RGB out;
  } cases[] = {
      {{100, 0, 255}, 51, {131, 51, 255}},   // c + 51 (255 - c) div 255
      {{101, 0, 255}, -51, {81, 0, 204}},    // c + (-51 c) div 255: -20.2 truncates to -20
      {{101, 7, 255}, 0, {101, 7, 255}},
      {{10, 20, 30}, 255, {255, 255, 255}},
      {{10, 20, 30}, -255, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    RGB v = c.in;
    HSBBrightnessStep(v.r, v.g, v.b, c.l);
    EXPECT_EQ(v, c.out) << c.in << " L=" << c.l;
  }
}

TEST(HSBHueSaturationStep, WorkedExamples) {
  struct Case {
    RGB in;
    int s, hue;
    RGB out;
  } cases[] = {
      // lum 125, sat 153; hue 20 + 30 = 50 in sector 0: m = 213 -> 179 (saturation) -> 175 (lum).
      {{200, 100, 50}, 0, 30, {200, 175, 50}},
      // 20 - 30 = -10 -> 350: sector 5, f = 60 - 50 = 10, m = 43 -> 77 -> 76.
      {{200, 100, 50}, 0, -30, {200, 50, 76}},
      {{255, 0, 0}, 0, 120, {0, 255, 0}},  // red turned to green
      {{255, 0, 0}, 0, 360, {255, 0, 0}},  // exactly 360 degrees: sector 6 is sector 0
      // S > 0: factor 65025 div max(153, 155) - 255 = 164.
      {{200, 100, 50}, 100, 0, {248, 84, 2}},
      // S < 0: factor -100; the green channel moves by (-100 * -25) div 255 = 9.
      {{200, 100, 50}, -100, 0, {171, 109, 79}},
  };
  for (const Case& c : cases) {
    RGB v = c.in;
    HSBHueSaturationStep(v.r, v.g, v.b, c.s, c.hue);
    EXPECT_EQ(v, c.out) << c.in << " S=" << c.s << " hue=" << c.hue;
  }
}

// A grey has no hue or saturation to change, so every mix of S and hue here, including negative
// hue and a full turn, must leave all three channels as they were.
TEST(HSBHueSaturationStep, GreyNeverChanges) {
  for (int grey : {0, 1, 127, 128, 254, 255})
    for (int s : {-255, -100, 0, 100, 255})
      for (int hue : {-180, 0, 90, 360}) {
        RGB v{grey, grey, grey};
        HSBHueSaturationStep(v.r, v.g, v.b, s, hue);
        EXPECT_EQ(v, (RGB{grey, grey, grey})) << grey << " S=" << s << " hue=" << hue;
      }
}

// A hue of 750 equals 30 plus two full turns, so both inputs must give the same result.
TEST(HSBHueSaturationStep, HueBeyondOneTurnStaysInRange) {
  RGB a{200, 100, 50}, b{200, 100, 50};
  HSBHueSaturationStep(a.r, a.g, a.b, 0, 30 + 720);
  HSBHueSaturationStep(b.r, b.g, b.b, 0, 30);
  EXPECT_EQ(a, b);
}

// The arguments after the colour are hue, saturation and brightness in percent; 40 % scales to 40
// * 255 div 100 = 102 and 20 % to 51.
TEST(MakeHSBColor, OrderDependsOnTheSaturationSign) {
  TColor out = 0;
  // Sat 40 % -> 102 > 0: brightness (51) first -> (211, 131, 91); then lum 151, sat 147,
  // factor 65025 div 153 - 255 = 170.
  MakeHSBColor(RGBColor(200, 100, 50), 0, 40, 20, out);
  EXPECT_EQ(out, RGBColor(251, 118, 51));
  // Sat -40 % -> -102: saturation first -> (170, 110, 80); then brightness 51.
  MakeHSBColor(RGBColor(200, 100, 50), 0, -40, 20, out);
  EXPECT_EQ(out, RGBColor(187, 139, 115));
  // Nothing to do.
  MakeHSBColor(RGBColor(200, 100, 50), 0, 0, 0, out);
  EXPECT_EQ(out, RGBColor(200, 100, 50));
  // Brightness percentages scale by 255 div 100: -100 % is black.
  MakeHSBColor(RGBColor(200, 100, 50), 0, 0, -100, out);
  EXPECT_EQ(out, RGBColor(0, 0, 0));
}

// GdipHSBAdjustment must give each pixel the colour MakeHSBColor computes for its RGB, with that
// pixel's own alpha put back; the pixels carry alpha 77, 255 and 0 so each alpha is checked.
TEST(GdipHSBAdjustment, EveryPixelAsMakeHSBColorAlphaKept) {
  TBitmap32 bmp(3, 1);
  bmp.SetPixel(0, 0, Color32(200, 100, 50, 77));
  bmp.SetPixel(1, 0, Color32(128, 128, 128, 255));
  bmp.SetPixel(2, 0, Color32(10, 240, 90, 0));
  TBitmap32 orig;
  // The copy is taken before the adjustments so the expectations come from the untouched pixels.
  orig.Assign(bmp);
  // All-zero percentages must leave every pixel, alpha included, exactly as it was.
  GdipHSBAdjustment(&bmp, 0, 0, 0);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(bmp.Pixel(x, 0), orig.Pixel(x, 0));

  GdipHSBAdjustment(&bmp, 25, 40, -10);
  for (int x = 0; x < 3; ++x) {
    const TColor32 o = orig.Pixel(x, 0);
    TColor expected = 0;
    MakeHSBColor(WinColor(o), 25, 40, -10, expected);
    EXPECT_EQ(Hex(bmp.Pixel(x, 0)), Hex(SetAlpha(Color32(expected), AlphaComponent(o)))) << x;
  }
}

// ---- MakeBmp ----

namespace {
// Every pixel has alpha 128, so the fully opaque output checked below shows that MakeBmp sets
// alpha itself; the channels wrap with & 255.
TBitmap32 Pattern(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, Color32((x * 7) & 255, (y * 5) & 255, (x + y) & 255, 128));
  return b;
}
// Sets the top byte to 0xFF, the form in which MakeBmp's plain picture pixels are compared.
TColor32 Opaque(TColor32 c) { return c | 0xFF000000u; }
}  // namespace

// MakeBmp writes the average colour of all pixels into avg and fades the listed sides into it;
// here the right and bottom strips start at x = 60 and y = 30, fading over 100 pixels.
TEST(MakeBmp, FadesRightAndBottomIntoTheAverage) {
  const int w = 160, h = 130;
  TBitmap32 src = Pattern(w, h);
  TBitmap32 bmp;
  bmp.Assign(src);
  TColor avg = 0;
  MakeBmp(&bmp, avg, {TSmoothSide::ssRight, TSmoothSide::ssBottom});

  // The channel sums are divided by the pixel count with truncation, which is how the expected
  // average is formed.
  std::uint64_t sr = 0, sg = 0, sb = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      sr += RedComponent(src.Pixel(x, y));
      sg += GreenComponent(src.Pixel(x, y));
      sb += BlueComponent(src.Pixel(x, y));
    }
  const std::uint64_t n = std::uint64_t(w) * h;
  EXPECT_EQ(avg, RGBColor(int(sr / n), int(sg / n), int(sb / n)));
  const TColor32 a32 = Color32(avg);

  // The top-left block is the picture, made opaque.
  EXPECT_EQ(bmp.Pixel(0, 0), Opaque(src.Pixel(0, 0)));
  // (59, 29) is the last pixel before both strips, so it is the picture alone.
  EXPECT_EQ(bmp.Pixel(59, 29), Opaque(src.Pixel(59, 29)));
  struct Case {
    int x, y, alpha;
  } cases[] = {
      {60, 10, 255},         // right strip, c = 0
      {80, 10, 255 - 51},    // c = 20
      {159, 0, 255 - 252},   // c = 99: Round(252.45)
      {10, 30, 255},         // bottom strip, r = 0
      {10, 71, 255 - 105},   // r = 41: Round(104.55)
      {63, 34, 255 - 13},    // corner at (3, 4): distance 5, Round(12.75)
      {159, 129, 255 - 252}, // corner far end: distance capped at 99
  };
  // Inside a strip the alpha is 255 - Round(d * 2.55) for the distance d into it: d = 20 gives 51,
  // d = 99 gives 252.45 -> 252; in the corner d is the distance from the strip start, e.g. (3, 4)
  // gives 5.
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(bmp.Pixel(c.x, c.y)), Hex(CombineReg(Opaque(src.Pixel(c.x, c.y)), a32, c.alpha)))
        << c.x << "," << c.y;
  }
  // No pixel may keep the source's alpha of 128 or any other value below 255.
  int translucent = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (AlphaComponent(bmp.Pixel(x, y)) != 255) ++translucent;
  EXPECT_EQ(translucent, 0);
}

// With a fade of 30 the right strip begins at x = 10, so (5, 0) is outside both strips; the last
// row r = 29 gives 246.5, which rounds to the even 246.
TEST(MakeBmp, SmallPictureFadesOverItsOwnSize) {
  // 40 x 30: the fade width is clamped to 30, the alpha falls by 8.5 per pixel.
  TBitmap32 src = Pattern(40, 30);
  TBitmap32 bmp;
  bmp.Assign(src);
  TColor avg = 0;
  MakeBmp(&bmp, avg, {TSmoothSide::ssRight, TSmoothSide::ssBottom});
  const TColor32 a32 = Color32(avg);
  EXPECT_EQ(bmp.Width(), 40);
  EXPECT_EQ(bmp.Height(), 30);
  EXPECT_EQ(Hex(bmp.Pixel(5, 0)), Hex(Opaque(src.Pixel(5, 0))));                                  // r = 0
  EXPECT_EQ(Hex(bmp.Pixel(5, 29)), Hex(CombineReg(Opaque(src.Pixel(5, 29)), a32, 255 - 246)));    // Round(246.5)
  EXPECT_EQ(Hex(bmp.Pixel(39, 29)), Hex(CombineReg(Opaque(src.Pixel(39, 29)), a32, 255 - 246)));  // corner, capped

  // A one-pixel picture with no sides to fade: its average is its own colour and the pixel is left
  // unchanged.
  TBitmap32 one(1, 1);
  one.SetPixel(0, 0, Color32(9, 8, 7));
  MakeBmp(&one, avg, {});
  EXPECT_EQ(avg, RGBColor(9, 8, 7));
  EXPECT_EQ(one.Pixel(0, 0), Color32(9, 8, 7));
}

TEST(MakeBmp, EmptyPictureGivesBlack) {
  TBitmap32 empty;
  // avg starts non-zero so the check sees it overwritten with black for a picture of zero pixels.
  TColor avg = 12345;
  MakeBmp(&empty, avg, {TSmoothSide::ssRight, TSmoothSide::ssBottom});
  EXPECT_EQ(avg, RGBColor(0, 0, 0));
  EXPECT_TRUE(empty.Empty());
}
