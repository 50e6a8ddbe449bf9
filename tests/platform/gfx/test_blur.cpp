#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <random>
#include <vector>

#include "../../../platform/gfx/src/Simd.h"  // to run the plain kernels on a vector-capable CPU
#include "gfx/Bitmap32.h"

namespace {

long long AlphaSum(const TBitmap32& b) {
  long long s = 0;
  for (int i = 0; i < b.Width() * b.Height(); ++i) s += b.Bits()[i] >> 24;
  return s;
}

TEST(Blur, FlatImageStaysFlat) {
  struct Case {
    int w, h, radius, passes;
  } cases[] = {{7, 5, 1, 1}, {7, 5, 3, 2}, {3, 9, 20, 1}, {1, 1, 5, 3}, {40, 2, 2, 3}};
  for (auto c : cases) {
    for (TColor32 colour : {0xFF336699u, 0x80FFFFFFu, 0x01020304u}) {
      TBitmap32 b(c.w, c.h);
      b.Clear(colour);
      BoxBlur(b, c.radius, c.passes);
      for (int i = 0; i < c.w * c.h; ++i) ASSERT_EQ(b.Bits()[i], colour) << c.w << "x" << c.h << " r" << c.radius;
      FastBlur(b, float(c.radius));
      for (int i = 0; i < c.w * c.h; ++i) ASSERT_EQ(b.Bits()[i], colour);
    }
  }
}

TEST(Blur, NothingToDoLeavesPixels) {
  TBitmap32 b(3, 3);
  for (int i = 0; i < 9; ++i) b.Bits()[i] = 0x10203040u * TColor32(i);
  TBitmap32 before;
  before.Assign(b);
  BoxBlur(b, 0, 3);
  BoxBlur(b, -2, 3);
  BoxBlur(b, 2, 0);
  FastBlur(b, 0.2f);
  FastBlur(b, -4.0f);
  FastBlur(b, std::nanf(""));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(b.Bits()[i], before.Bits()[i]);
  TBitmap32 empty;
  BoxBlur(empty, 3);
  FastBlur(empty, 3);
  EXPECT_TRUE(empty.Empty());
}

TEST(Blur, BoxOfOnePixelSpreadsEvenlyAndKeepsTotalAlpha) {
  TBitmap32 b(9, 9);
  b.Clear();
  b.SetPixel(4, 4, 0xFFFF8000u);
  BoxBlur(b, 1, 1);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) {
      bool in = std::abs(x - 4) <= 1 && std::abs(y - 4) <= 1;
      // 255 / 9 rounded; the colour is kept exactly because transparent neighbours carry no colour.
      EXPECT_EQ(b.Pixel(x, y), in ? 0x1CFF8000u : 0u) << x << "," << y;
    }
  // A block away from the edges keeps its total alpha through several passes (up to rounding).
  TBitmap32 c(40, 40);
  c.Clear();
  c.FillRect(15, 15, 25, 25, 0xFF00FF00u);
  long long before = AlphaSum(c);
  BoxBlur(c, 2, 3);
  EXPECT_NEAR(double(AlphaSum(c)), double(before), before * 0.01);
  FastBlur(c, 4.0f);
  EXPECT_NEAR(double(AlphaSum(c)), double(before), before * 0.01);
}

TEST(Blur, TransparentBorderDoesNotDarken) {
  for (int mode = 0; mode < 2; ++mode) {
    TBitmap32 b(30, 30);
    b.Clear(0x00000000u);  // transparent black around
    b.FillRect(5, 5, 25, 25, 0xFFFFFFFFu);
    if (mode == 0) BoxBlur(b, 3, 2);
    else FastBlur(b, 6.0f);
    bool faded = false;
    for (int i = 0; i < 900; ++i) {
      TColor32 p = b.Bits()[i];
      if ((p >> 24) == 0) continue;
      if ((p >> 24) < 255) faded = true;
      ASSERT_EQ(p & 0xFFFFFFu, 0xFFFFFFu) << "pixel " << i << " mode " << mode;
    }
    EXPECT_TRUE(faded);
    EXPECT_EQ(b.Pixel(15, 15), 0xFFFFFFFFu);  // the middle stays opaque
  }
}

TEST(Blur, EdgesRepeatAndSymmetryIsKept) {
  // An opaque left half next to a transparent right half: edge repetition keeps the far left fully
  // opaque, and a mirror-symmetric picture stays symmetric.
  TBitmap32 b(12, 6);
  b.Clear();
  b.FillRect(0, 0, 6, 6, 0xFF0000FFu);
  BoxBlur(b, 2, 2);
  EXPECT_EQ(b.Pixel(0, 3), 0xFF0000FFu);
  EXPECT_EQ(b.Pixel(11, 3), 0u);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(AlphaComponent(b.Pixel(x, y)) + AlphaComponent(b.Pixel(11 - x, y)), 255) << x << "," << y;

  // FastBlur of a larger radius spreads further.
  TBitmap32 s(61, 1), l(61, 1);
  s.Clear();
  l.Clear();
  s.SetPixel(30, 0, clWhite32);
  l.SetPixel(30, 0, clWhite32);
  FastBlur(s, 3);
  FastBlur(l, 12);
  auto extent = [](const TBitmap32& b) {
    int n = 0;
    for (int x = 0; x < b.Width(); ++x) n += b.Pixel(x, 0) >> 24 ? 1 : 0;
    return n;
  };
  EXPECT_GT(extent(l), extent(s));
  EXPECT_GT(extent(s), 1);
}

// Straightforward box blur on premultiplied doubles: every output is the average of 2r + 1 inputs
// with edge pixels repeated, rows first, then columns.
TBitmap32 ReferenceBoxBlur(const TBitmap32& src, int r, int passes) {
  const int w = src.Width(), h = src.Height();
  std::vector<double> v(std::size_t(w) * h * 4), t(v.size());
  for (int i = 0; i < w * h; ++i) {
    TColor32 c = src.Bits()[i];
    double a = c >> 24;
    v[4 * i + 0] = (c & 0xFF) * a;
    v[4 * i + 1] = ((c >> 8) & 0xFF) * a;
    v[4 * i + 2] = ((c >> 16) & 0xFF) * a;
    v[4 * i + 3] = a * 255;
  }
  auto at = [&](std::vector<double>& b, int x, int y, int c) -> double& { return b[(std::size_t(y) * w + x) * 4 + c]; };
  for (int p = 0; p < passes; ++p) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 4; ++c) {
          double s = 0;
          for (int k = -r; k <= r; ++k) s += at(v, std::clamp(x + k, 0, w - 1), y, c);
          at(t, x, y, c) = s / (2 * r + 1);
        }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 4; ++c) {
          double s = 0;
          for (int k = -r; k <= r; ++k) s += at(t, x, std::clamp(y + k, 0, h - 1), c);
          at(v, x, y, c) = s / (2 * r + 1);
        }
  }
  TBitmap32 out(w, h);
  for (int i = 0; i < w * h; ++i) {
    double A = v[4 * i + 3];
    int a = int(A / 255 + 0.5);
    if (a == 0) {
      out.Bits()[i] = 0;
      continue;
    }
    auto ch = [&](int c) { return std::min(255, int(v[4 * i + c] * 255 / A + 0.5)); };
    out.Bits()[i] = Color32(ch(2), ch(1), ch(0), a);
  }
  return out;
}

TEST(Blur, MatchesStraightforwardBoxBlur) {
  // Sizes around the radius exercise the edge repetition and the row ring of the column pass.
  struct Case {
    int w, h, r, passes;
  } cases[] = {{13, 11, 1, 1}, {13, 11, 3, 2}, {5, 17, 4, 1}, {17, 3, 6, 1}, {9, 9, 9, 2}, {31, 20, 2, 3}};
  for (auto c : cases)
    for (int level : {0, 2}) {
      TBitmap32 b(c.w, c.h);
      std::mt19937 rng(unsigned(c.w * 100 + c.h));
      for (int i = 0; i < c.w * c.h; ++i) {
        TColor32 px = rng();
        b.Bits()[i] = (i % 5 == 0) ? (px & 0x00FFFFFFu) : (i % 3 == 0 ? px | 0xFF000000u : px);
      }
      TBitmap32 expected = ReferenceBoxBlur(b, c.r, c.passes);
      gfxsimd::SetMaxLevel(level);
      BoxBlur(b, c.r, c.passes);
      gfxsimd::SetMaxLevel(-1);
      for (int i = 0; i < c.w * c.h; ++i) {
        TColor32 got = b.Bits()[i], want = expected.Bits()[i];
        // Rounding after every pass: a level or two apart; colours of nearly transparent pixels are
        // only as precise as their alpha allows.
        const int tol = AlphaComponent(want) >= 16 ? 2 + c.passes : 255;
        ASSERT_LE(std::abs(AlphaComponent(got) - AlphaComponent(want)), 1 + c.passes)
            << c.w << "x" << c.h << " r" << c.r << " level " << level << " pixel " << i;
        for (int sh = 0; sh < 24; sh += 8)
          ASSERT_LE(std::abs(int((got >> sh) & 0xFF) - int((want >> sh) & 0xFF)), tol)
              << c.w << "x" << c.h << " r" << c.r << " level " << level << " pixel " << i;
      }
    }
}

TEST(Blur, PlainAndVectorKernelsAgree) {
  TBitmap32 a(41, 29), b;
  std::mt19937 rng(8);
  for (int i = 0; i < 41 * 29; ++i) a.Bits()[i] = rng();
  b.Assign(a);
  gfxsimd::SetMaxLevel(0);
  FastBlur(a, 5.5f);
  gfxsimd::SetMaxLevel(-1);
  FastBlur(b, 5.5f);
  for (int i = 0; i < 41 * 29; ++i) ASSERT_EQ(a.Bits()[i], b.Bits()[i]) << i;
}

}  // namespace
