#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "gfx/Color32.h"

namespace {

int Ch(TColor32 c, int shift) { return int((c >> shift) & 0xFF); }

// Straight-alpha source-over computed independently in double precision.
TColor32 ReferenceOver(TColor32 f, TColor32 b) {
  double fa = AlphaComponent(f) / 255.0, ba = AlphaComponent(b) / 255.0;
  double oa = fa + ba * (1 - fa);
  if (oa <= 0) return 0;
  auto ch = [&](int sh) {
    double v = (Ch(f, sh) * fa + Ch(b, sh) * ba * (1 - fa)) / oa;
    return int(std::lround(v));
  };
  return Color32(ch(16), ch(8), ch(0), int(std::lround(oa * 255)));
}

bool Near(TColor32 a, TColor32 b, int tol) {
  for (int sh = 0; sh < 32; sh += 8)
    if (std::abs(Ch(a, sh) - Ch(b, sh)) > tol) return false;
  return true;
}

TEST(Color32, ChannelPackingAndWinColor) {
  TColor32 c = Color32(0x12, 0x34, 0x56, 0x78);
  EXPECT_EQ(c, 0x78123456u);
  EXPECT_EQ(RedComponent(c), 0x12);
  EXPECT_EQ(GreenComponent(c), 0x34);
  EXPECT_EQ(BlueComponent(c), 0x56);
  EXPECT_EQ(AlphaComponent(c), 0x78);
  EXPECT_EQ(SetAlpha(c, 0xFF), 0xFF123456u);
  // TColor is $00BBGGRR; conversion is opaque and drops alpha on the way back.
  EXPECT_EQ(Color32(TColor(0x00563412)), 0xFF123456u);
  EXPECT_EQ(WinColor(0x00123456u), TColor(0x00563412));
  EXPECT_EQ(RGBColor(0x12, 0x34, 0x56), TColor(0x00563412));
  // Bits above the colour (special TColor values) are ignored.
  EXPECT_EQ(Color32(TColor(0x1FFFFFFF)), 0xFFFFFFFFu);
}

TColor32 TestResolver(int index) { return 0x00010203u + TColor32(index); }

TEST(Color32, SystemColoursResolveThroughTableAndResolver) {
  // Negative TColor values are system colours with the index in the low byte.
  const TColor clBtnFace = TColor(0xFF00000F), clWindow = TColor(0xFF000005), clWindowText = TColor(0xFF000008);
  EXPECT_EQ(Color32(clBtnFace), 0xFFF0F0F0u);
  EXPECT_EQ(Color32(clWindow), 0xFFFFFFFFu);
  EXPECT_EQ(Color32(clWindowText), 0xFF000000u);
  // Every built-in index gives an opaque colour; indices beyond the table give black.
  for (int i = 0; i < 31; ++i) EXPECT_EQ(AlphaComponent(Color32(TColor(0xFF000000u | unsigned(i)))), 255) << i;
  EXPECT_EQ(Color32(TColor(0xFF0000C8)), clBlack32);

  SetSysColorResolver(&TestResolver);
  EXPECT_EQ(Color32(clBtnFace), 0xFF010203u + 15u);  // resolver result, forced opaque
  SetSysColorResolver(nullptr);
  EXPECT_EQ(Color32(clBtnFace), 0xFFF0F0F0u);
}

TEST(Color32, BlendOverOpaqueAndTransparentDestinations) {
  struct Case {
    TColor32 f, b, expected;
  } cases[] = {
      {0x00FF0000u, 0xFF00FF00u, 0xFF00FF00u},  // transparent source leaves the destination
      {0xFFFF0000u, 0xFF00FF00u, 0xFFFF0000u},  // opaque source replaces it
      {0x80FF0000u, 0xFF0000FFu, 0xFF80007Fu},  // (255*128 + 0*127)/255 = 128, (255*127)/255 = 127
      {0x80FF0000u, 0x00000000u, 0x80FF0000u},  // onto transparent: the source itself, not darkened
      {0x40204060u, 0x00FFFFFFu, 0x40204060u},  // colour of a transparent destination does not matter
      {0x80FFFFFFu, 0x80000000u, 0xC0AAAAAAu},  // 50% white over 50% black: alpha 192, colour 2/3 white
  };
  for (const auto& c : cases) EXPECT_EQ(BlendReg(c.f, c.b), c.expected) << std::hex << c.f << " over " << c.b;
}

TEST(Color32, BlendMatchesReferenceSourceOver) {
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    TColor32 f = rng(), b = rng();
    if (i % 3 == 0) b |= 0xFF000000u;
    EXPECT_TRUE(Near(BlendReg(f, b), ReferenceOver(f, b), 1)) << std::hex << f << " over " << b;
    EXPECT_EQ(MergeReg(f, b), BlendReg(f, b));
  }
}

TEST(Color32, BlendingIntoTransparentBufferThenOntoBackgroundMatchesDirectBlending) {
  // What a per-pixel-alpha window shows: layer composed in a transparent buffer, then over the desktop.
  std::mt19937 rng(11);
  for (int i = 0; i < 5000; ++i) {
    TColor32 layer1 = rng(), layer2 = rng(), desktop = rng() | 0xFF000000u;
    TColor32 buffer = BlendReg(layer2, BlendReg(layer1, 0));
    TColor32 viaBuffer = BlendReg(buffer, desktop);
    TColor32 direct = BlendReg(layer2, BlendReg(layer1, desktop));
    EXPECT_TRUE(Near(viaBuffer, direct, 3)) << std::hex << layer1 << " " << layer2 << " " << desktop;
  }
}

TEST(Color32, MasterAlphaAndCombine) {
  EXPECT_EQ(BlendRegEx(0xFFFF0000u, 0xFF0000FFu, 0), 0xFF0000FFu);
  EXPECT_EQ(BlendRegEx(0xFFFF0000u, 0xFF0000FFu, 255), 0xFFFF0000u);
  EXPECT_EQ(BlendRegEx(0xFFFF0000u, 0xFF0000FFu, 128), BlendReg(0x80FF0000u, 0xFF0000FFu));
  EXPECT_EQ(BlendRegEx(0x80FF0000u, 0xFF000000u, 128), BlendReg(0x40FF0000u, 0xFF000000u));  // 128*128/255 = 64
  EXPECT_EQ(BlendRegEx(0x80FF0000u, 0xFF000000u, 999), BlendReg(0x80FF0000u, 0xFF000000u));  // clamped
  // CombineReg: w = 255 gives a, 0 gives b, all channels rounded (a*w + b*(255-w)) / 255.
  for (int w = 0; w <= 255; ++w)
    for (int a = 0; a <= 255; a += 17)
      for (int b = 0; b <= 255; b += 15) {
        TColor32 r = CombineReg(Color32(a, a, a, a), Color32(b, b, b, b), w);
        int expected = int(std::lround((a * w + b * (255 - w)) / 255.0));
        ASSERT_EQ(r, Color32(expected, expected, expected, expected)) << a << " " << b << " " << w;
      }
}

TEST(Color32, HslKnownValues) {
  struct Case {
    TColor32 c;
    int h, s, l;
  } cases[] = {
      {0xFFFF0000u, 0, 255, 128},  {0xFF00FF00u, 85, 255, 128}, {0xFF0000FFu, 170, 255, 128},
      {0xFFFFFFFFu, 0, 0, 255},    {0xFF000000u, 0, 0, 0},      {0xFF808080u, 0, 0, 128},
      {0xFFFFFF00u, 43, 255, 128}, {0xFF800000u, 0, 255, 64},   {0xFFFF7F7Fu, 0, 255, 191},
  };
  for (const auto& c : cases) {
    int h, s, l;
    RGBtoHSL(c.c, h, s, l);
    EXPECT_EQ(h, c.h) << std::hex << c.c;
    EXPECT_EQ(s, c.s) << std::hex << c.c;
    EXPECT_EQ(l, c.l) << std::hex << c.c;
  }
  // L = 128/255 is just above one half: m2 = 1, m1 = 2L - 1 = 1/255.
  EXPECT_EQ(HSLtoRGB(0, 255, 128), 0xFFFF0101u);
  EXPECT_EQ(HSLtoRGB(85, 255, 64), 0xFF008000u);
  EXPECT_EQ(HSLtoRGB(0, 0, 200, 0x40), 0x40C8C8C8u);  // grey keeps the requested alpha
  EXPECT_EQ(HSLtoRGB(256, 255, 128), HSLtoRGB(0, 255, 128));  // hue wraps
  EXPECT_EQ(HSLtoRGB(-1, 255, 128), HSLtoRGB(255, 255, 128));
  EXPECT_EQ(HSLtoRGB(10, 999, 999), 0xFFFFFFFFu);  // clamped to full lightness
}

TEST(Color32, HslRoundTripIsClose) {
  // Hue is kept in steps of 1/255 of a turn; one step moves the middle channel of a saturated colour
  // by 6 levels, so rounding the hue costs up to 3 levels, and rounding S and L one more.
  for (int r = 0; r <= 255; r += 5)
    for (int g = 0; g <= 255; g += 5)
      for (int b = 0; b <= 255; b += 5) {
        TColor32 c = Color32(r, g, b);
        int h, s, l;
        RGBtoHSL(c, h, s, l);
        ASSERT_TRUE(Near(HSLtoRGB(h, s, l), c, 4)) << r << "," << g << "," << b;
      }
}

TEST(Color32, GreyKeepsAlpha) {
  struct Case {
    TColor32 c, grey;
  } cases[] = {
      {0xFFFFFFFFu, 0xFFFFFFFFu},  // (77+150+29)*255 >> 8 = 255
      {0x80FF0000u, 0x804C4C4Cu},  // 77*255 >> 8 = 76
      {0x0000FF00u, 0x00959595u},  // 150*255 >> 8 = 149
      {0xFF0000FFu, 0xFF1C1C1Cu},  // 29*255 >> 8 = 28
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Gray32(c.c), c.grey) << std::hex << c.c;
    EXPECT_EQ(Intensity(c.c), BlueComponent(c.grey));
  }
}

TEST(Color32, PremultiplyRoundTrip) {
  EXPECT_EQ(Premultiply(0xFFABCDEFu), 0xFFABCDEFu);  // opaque pixels are unchanged
  EXPECT_EQ(Premultiply(0x00ABCDEFu), 0u);
  EXPECT_EQ(Premultiply(0x80FF4000u), 0x80802000u);  // 255*128/255 = 128, 64*128/255 = 32.1
  EXPECT_EQ(Unpremultiply(0x80802000u), 0x80FF4000u);
  EXPECT_EQ(Unpremultiply(0x00123456u), 0u);
  EXPECT_EQ(Unpremultiply(0x10FF0000u), 0x10FF0000u);  // channels above alpha clamp to 255
  for (int a = 1; a <= 255; ++a)
    for (int c = 0; c <= 255; ++c) {
      TColor32 x = Color32(c, 255 - c, c / 2, a);
      TColor32 p = Premultiply(x);
      TColor32 u = Unpremultiply(p);
      ASSERT_EQ(Premultiply(u), p) << a << " " << c;  // premultiplied values survive a round trip
      ASSERT_EQ(AlphaComponent(u), a);
      const int tol = int(255.0 / (2 * a) + 1);
      ASSERT_TRUE(Near(u, x, tol)) << std::hex << x << " -> " << u;
    }
}

}  // namespace
