/*
 * Tests the rectangle helpers and TBitmap32: how sizes are accepted or refused, clipped
 * end-exclusive fills, blending with master alpha, line end-point rules, coalesced change
 * notification, property copy and move, and resampler sampling. Most tests clear a small bitmap to
 * a known colour, draw, then scan every pixel with CountPixels or PixelsOf. Exact pixel sets catch
 * a stray pixel that a simple count could hide. Expected blended colours come from BlendReg
 * itself, so these tests check which colours and alphas are combined, not the blend formula.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <limits>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "gfx/Bitmap32.h"

namespace {

// Counts exact matches over the whole bitmap, for example 6 for a 3x2 bitmap cleared to that
// colour.
int CountPixels(const TBitmap32& b, TColor32 c) {
  int n = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) n += b.Pixel(x, y) == c;
  return n;
}

// The coordinate set lets a test compare the exact shape drawn, whatever the scan order.
std::set<std::pair<int, int>> PixelsOf(const TBitmap32& b, TColor32 c) {
  std::set<std::pair<int, int>> s;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Pixel(x, y) == c) s.insert({x, y});
  return s;
}

TEST(Rects, IntersectUnionOffsetInflate) {
  struct Case {
    TRect a, b, inter, uni;
    bool overlaps;
  } cases[] = {
      {Rect(0, 0, 10, 10), Rect(5, 5, 15, 15), Rect(5, 5, 10, 10), Rect(0, 0, 15, 15), true},
      {Rect(0, 0, 10, 10), Rect(10, 0, 20, 10), TRect{}, Rect(0, 0, 20, 10), false},  // touching only
      {Rect(0, 0, 10, 10), Rect(2, 2, 4, 4), Rect(2, 2, 4, 4), Rect(0, 0, 10, 10), true},
      {Rect(0, 0, 0, 0), Rect(3, 3, 6, 6), TRect{}, Rect(3, 3, 6, 6), false},  // empty operand ignored
      {Rect(5, 5, 1, 1), Rect(0, 0, 2, 2), TRect{}, Rect(0, 0, 2, 2), false},  // inverted counts as empty
  };
  for (const auto& c : cases) {
    // r starts non-empty, which proves IntersectRect writes an empty rectangle on no overlap
    // instead of leaving r untouched.
    TRect r{1, 2, 3, 4};
    EXPECT_EQ(IntersectRect(r, c.a, c.b), c.overlaps);
    EXPECT_EQ(r, c.inter);
    EXPECT_TRUE(UnionRect(r, c.a, c.b));
    EXPECT_EQ(r, c.uni);
  }
  TRect u{9, 9, 9, 9};
  // Both operands are empty (the second has zero width), so UnionRect returns false and also
  // resets the output.
  EXPECT_FALSE(UnionRect(u, TRect{}, Rect(4, 4, 4, 9)));
  EXPECT_EQ(u, TRect{});
  TRect r = Rect(1, 2, 5, 6);
  OffsetRect(r, 10, -2);
  EXPECT_EQ(r, Rect(11, 0, 15, 4));
  // (11,0,15,4) grows by 1 and 2 on each side to (10,-2,16,6). Shrinking by 3 then gives left 13
  // and right 13, which is empty.
  InflateRect(r, 1, 2);
  EXPECT_EQ(r, Rect(10, -2, 16, 6));
  InflateRect(r, -3, -4);
  EXPECT_TRUE(r.IsEmpty());
}

TEST(Bitmap32, SetSizeAcceptsZeroAndNegativeAsEmpty) {
  struct Case {
    int w, h;
  } cases[] = {{0, 0}, {-5, 10}, {10, -5}, {0, 7}, {INT_MIN, INT_MIN}};
  for (auto c : cases) {
    TBitmap32 b(4, 4);
    b.SetSize(c.w, c.h);
    EXPECT_TRUE(b.Empty()) << c.w << "x" << c.h;
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Height(), 0);
    EXPECT_TRUE(b.ClipRect().IsEmpty());
    b.Clear(clRed32);  // harmless on an empty bitmap
    b.FillRectS(0, 0, 10, 10, clRed32);
  }
}

TEST(Bitmap32, SetSizeRefusesHugeOrOverflowingSizes) {
  struct Case {
    int w, h;
  } cases[] = {{INT_MAX, INT_MAX}, {1 << 16, 1 << 16}, {INT_MAX, 2}, {(1 << 14) + 1, 1 << 14}};
  for (auto c : cases) {
    TBitmap32 b(3, 2);
    b.Clear(clBlue32);
    EXPECT_THROW(b.SetSize(c.w, c.h), std::length_error) << c.w << "x" << c.h;
    // A refused size leaves the bitmap as it was.
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(b.Height(), 2);
    // All 3 * 2 = 6 pixels must still be blue after the refusal.
    EXPECT_EQ(CountPixels(b, clBlue32), 6);
  }
  TBitmap32 ok;
  // 2^20 x 2 is about 2 million pixels, so only the pixel count is limited, not either side on its
  // own.
  ok.SetSize(1 << 20, 2);  // long and thin is fine while the pixel count is
  EXPECT_EQ(ok.Width(), 1 << 20);
  EXPECT_EQ(ok.Height(), 2);
}

TEST(Bitmap32, FillsAreClippedAndEndExclusive) {
  TBitmap32 b(8, 6);
  b.Clear();
  EXPECT_EQ(CountPixels(b, clTransparent32), 48);
  // The span -3..2 with an exclusive end clips to columns and rows 0 and 1, which is 4 pixels.
  b.FillRectS(-3, -3, 2, 2, clRed32);  // clipped at the top-left
  // The span 6..100 clips to columns 6-7 and rows 4-5.
  b.FillRectS(6, 4, 100, 100, clGreen32);  // clipped at the bottom-right
  b.FillRectS(5, 5, 3, 6, clBlue32);  // inverted: nothing
  EXPECT_EQ(PixelsOf(b, clRed32), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
  EXPECT_EQ(PixelsOf(b, clGreen32), (std::set<std::pair<int, int>>{{6, 4}, {7, 4}, {6, 5}, {7, 5}}));
  EXPECT_EQ(CountPixels(b, clBlue32), 0);

  // The clip rectangle limits the S forms.
  b.Clear(clBlack32);
  // The clip (2,2,4,3) admits only columns 2 and 3 of row 2.
  b.SetClipRect(Rect(2, 2, 4, 3));
  b.FillRectS(0, 0, 8, 6, clWhite32);
  EXPECT_EQ(PixelsOf(b, clWhite32), (std::set<std::pair<int, int>>{{2, 2}, {3, 2}}));
  b.SetClipRect(Rect(-10, -10, 100, 100));  // clipped to the bounds
  EXPECT_EQ(b.ClipRect(), b.BoundsRect());
}

TEST(Bitmap32, BlendedFillUsesSourceOverAndMasterAlpha) {
  TBitmap32 b(4, 1);
  // FillRect without the T suffix overwrites, so the right half really becomes fully transparent.
  b.Clear(0xFF0000FFu);
  b.FillRect(2, 0, 4, 1, 0x00000000u);  // right half transparent
  b.FillRectTS(0, 0, 4, 1, 0x80FF0000u);
  EXPECT_EQ(b.Pixel(0, 0), BlendReg(0x80FF0000u, 0xFF0000FFu));
  EXPECT_EQ(b.Pixel(3, 0), 0x80FF0000u);  // over transparent: the colour itself
  b.Clear(0xFF000000u);
  // Master alpha 128 scales the opaque white source down to alpha 0x80 before blending.
  b.SetMasterAlpha(128);
  b.FillRectTS(0, 0, 4, 1, 0xFFFFFFFFu);
  EXPECT_EQ(b.Pixel(1, 0), BlendReg(0x80FFFFFFu, 0xFF000000u));
  // Each of these coordinates lies just outside the bitmap, which is 4x1 (x = -1, x = 4, y = 7).
  b.SetPixelTS(-1, 0, clRed32);  // ignored
  b.SetPixelTS(4, 0, clRed32);
  b.SetPixelS(0, 7, clRed32);
  EXPECT_EQ(CountPixels(b, clRed32), 0);
  b.SetOuterColor(0x12345678u);
  // Reads outside the bounds return OuterColor instead of failing.
  EXPECT_EQ(b.PixelS(-1, 0), 0x12345678u);
  EXPECT_EQ(b.PixelS(0, 1), 0x12345678u);
}

TEST(Bitmap32, FrameAndStraightLinesIncludeBothEnds) {
  TBitmap32 b(6, 5);
  b.Clear();
  b.FrameRectS(1, 1, 5, 4, clRed32);  // 4x3 outline
  std::set<std::pair<int, int>> frame;
  // The top and bottom rows give 8 pixels; the two sides add (1,2) and (4,2), for a total of 10.
  for (int x = 1; x <= 4; ++x) frame.insert({x, 1}), frame.insert({x, 3});
  frame.insert({1, 2});
  frame.insert({4, 2});
  EXPECT_EQ(PixelsOf(b, clRed32), frame);

  b.Clear();
  // The ends 4 and 1 are swapped but both are still drawn, giving x 1..4. The vertical line from
  // -10 to 10 clips to rows 0..4, which is the 5 blue pixels counted below.
  b.HorzLineS(4, 0, 1, clGreen32);  // reversed ends
  b.VertLineS(5, -10, 10, clBlue32);  // clipped
  b.HorzLineS(0, 9, 5, clRed32);  // row outside
  EXPECT_EQ(PixelsOf(b, clGreen32), (std::set<std::pair<int, int>>{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
  EXPECT_EQ(CountPixels(b, clBlue32), 5);
  EXPECT_EQ(CountPixels(b, clRed32), 0);
  b.HorzLineTS(0, 4, 5, 0x80FFFFFFu);
  EXPECT_EQ(b.Pixel(0, 4), 0x80FFFFFFu);

  TBitmap32 one(3, 3);  // a 1x1 frame is one pixel
  one.Clear();
  // With an exclusive end, (1,1,2,2) covers one pixel, so all four sides fall on it.
  one.FrameRectS(1, 1, 2, 2, clRed32);
  EXPECT_EQ(PixelsOf(one, clRed32), (std::set<std::pair<int, int>>{{1, 1}}));
}

TEST(Bitmap32, LineEndPointRule) {
  struct Case {
    int x1, y1, x2, y2;
  } cases[] = {{0, 0, 7, 3}, {7, 3, 0, 0}, {2, 6, 2, 0}, {0, 7, 7, 0}, {3, 3, 3, 3}, {1, 0, 6, 7}};
  for (auto c : cases) {
    TBitmap32 b(8, 8);
    b.Clear();
    b.LineS(c.x1, c.y1, c.x2, c.y2, clRed32);
    auto full = PixelsOf(b, clRed32);
    EXPECT_TRUE(full.count({c.x1, c.y1}) && full.count({c.x2, c.y2}));
    int major = std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1));
    // For example, (0,0)-(7,3) has a major length of 7, so it gives 8 pixels. The single point
    // (3,3,3,3) gives 1 pixel, and with skipLast it gives none.
    EXPECT_EQ(int(full.size()), major + 1);  // one pixel per major step, no gaps or doubles
    b.Clear();
    b.LineS(c.x1, c.y1, c.x2, c.y2, clRed32, true);
    auto skipped = PixelsOf(b, clRed32);
    full.erase({c.x2, c.y2});
    // skipLast must follow the same path and drop only the end point.
    EXPECT_EQ(skipped, full) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

TEST(Bitmap32, ClippedLinesMatchUnclippedOnesAndFarEndsAreCheap) {
  // The same line on a large canvas and on a canvas clipped to a window must agree inside the window.
  TBitmap32 big(64, 64), small(64, 64);
  // The third line's ends lie a billion pixels away. Drawing it must still finish and match the
  // large canvas inside the window.
  const int lines[][4] = {{-50, -20, 120, 70}, {63, -40, 0, 100}, {-1000000000, 10, 1000000000, 40}};
  for (auto& l : lines) {
    big.Clear();
    small.Clear();
    small.SetClipRect(Rect(20, 10, 40, 50));
    big.LineS(l[0], l[1], l[2], l[3], clWhite32);
    small.LineS(l[0], l[1], l[2], l[3], clWhite32);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        // Outside the clip window the small canvas must stay cleared to 0.
        TColor32 expected = (x >= 20 && x < 40 && y >= 10 && y < 50) ? big.Pixel(x, y) : 0;
        ASSERT_EQ(small.Pixel(x, y), expected) << x << "," << y;
      }
  }
}

TEST(Bitmap32, AntiAliasedLines) {
  // On pixel centres an anti-aliased line draws the aliased pixels at full strength.
  TBitmap32 a(10, 10), b(10, 10);
  a.Clear();
  b.Clear();
  a.LineAS(1, 2, 8, 2, clRed32);
  b.LineS(1, 2, 8, 2, clRed32);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.Bits()[i], b.Bits()[i]);
  // Halfway between two rows, both rows get half the alpha.
  a.Clear();
  a.LineFS(1.0f, 4.5f, 8.0f, 4.5f, 0xFF00FF00u);
  // The line lies exactly halfway between rows 4 and 5, so each row gets half of 255, rounded to
  // 128.
  EXPECT_EQ(AlphaComponent(a.Pixel(3, 4)), 128);
  EXPECT_EQ(AlphaComponent(a.Pixel(3, 5)), 128);
  // Only alpha is split; the colour channels stay at full green.
  EXPECT_EQ(a.Pixel(3, 4) & 0xFFFFFFu, 0x00FF00u);
  // skipLast leaves out the last column; coverage of each column adds up to the colour's alpha.
  a.Clear();
  // The end at x = 9 is skipped, so column 9 sums to 0. Every other column's coverage sums to 255,
  // give or take 1 for rounding.
  a.LineFS(0.0f, 0.0f, 9.0f, 3.3f, clWhite32, true);
  for (int x = 0; x < 10; ++x) {
    int sum = 0;
    for (int y = 0; y < 10; ++y) sum += AlphaComponent(a.Pixel(x, y));
    if (x == 9) EXPECT_EQ(sum, 0);
    else EXPECT_NEAR(sum, 255, 1) << x;
  }
  a.LineFS(0.0f, 0.0f, 1e30f, 5.0f, clWhite32);  // extreme input stays bounded and safe
  // A NaN end only has to be survived; nothing is checked about what gets drawn.
  a.LineFS(0.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(), 5.0f, clWhite32);
}

TEST(Bitmap32, ChangeNotificationIsCoalescedInsideUpdates) {
  TBitmap32 b(2, 2);
  int calls = 0;
  b.OnChange = [&](TBitmap32& s) {
    EXPECT_EQ(&s, &b);
    ++calls;
  };
  b.Clear(clRed32);
  EXPECT_EQ(calls, 1);
  // Updates nest. Only the outermost EndUpdate reports, and only if something changed inside.
  b.BeginUpdate();
  b.BeginUpdate();
  b.FillRectS(0, 0, 1, 1, clBlue32);
  b.SetDrawMode(dmBlend);
  b.EndUpdate();
  EXPECT_EQ(calls, 1);  // still inside the outer update
  b.EndUpdate();
  EXPECT_EQ(calls, 2);  // one notification for the whole update
  b.BeginUpdate();
  b.EndUpdate();
  EXPECT_EQ(calls, 2);  // nothing changed, nothing reported
  // An extra EndUpdate leaves the count at 0 and fires no call.
  b.EndUpdate();  // unbalanced: ignored
  EXPECT_EQ(b.UpdateCount(), 0);
  b.SetSize(5, 5);
  EXPECT_EQ(calls, 3);
}

TEST(Bitmap32, AssignCopyPropertiesAndMove) {
  TBitmap32 src(3, 2);
  // Each pixel is distinct, for example i = 1 gives 0x02040608, so a shifted or partial copy would
  // be detected.
  for (int i = 0; i < 6; ++i) src.Bits()[i] = 0x01020304u * TColor32(i + 1);
  src.SetDrawMode(dmTransparent);
  src.SetCombineMode(cmMerge);
  src.SetMasterAlpha(77);
  src.SetOuterColor(0xFF00FF00u);
  src.SetResamplerClassName("TLinearResampler");

  TBitmap32 props(1, 1);
  src.CopyPropertiesTo(props);
  EXPECT_EQ(props.Width(), 1);  // properties only
  EXPECT_EQ(props.DrawMode(), dmTransparent);
  EXPECT_EQ(props.CombineMode(), cmMerge);
  EXPECT_EQ(props.MasterAlpha(), 77);
  EXPECT_EQ(props.OuterColor(), 0xFF00FF00u);
  EXPECT_EQ(props.ResamplerClassName(), "TLinearResampler");

  TBitmap32 copy;
  copy.Assign(src);
  EXPECT_EQ(copy.Width(), 3);
  EXPECT_EQ(copy.Height(), 2);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(copy.Bits()[i], src.Bits()[i]);
  EXPECT_EQ(copy.ResamplerClassName(), "TLinearResampler");
  copy.Assign(copy);  // self-assignment keeps everything
  EXPECT_EQ(copy.Bits()[5], src.Bits()[5]);

  TBitmap32 moved(std::move(copy));
  EXPECT_EQ(moved.Width(), 3);
  EXPECT_EQ(moved.Bits()[5], src.Bits()[5]);
  // A moved-from bitmap is empty and falls back to the default nearest resampler.
  EXPECT_TRUE(copy.Empty());  // NOLINT(bugprone-use-after-move): a moved-from bitmap is empty and usable
  EXPECT_EQ(copy.ResamplerClassName(), "TNearestResampler");
  copy.SetSize(2, 2);
  copy.Clear(clRed32);
  EXPECT_EQ(copy.Pixel(1, 1), clRed32);
}

TEST(Bitmap32, ResamplerNames) {
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {{"TNearestResampler", "TNearestResampler"},
               {"TLinearResampler", "TLinearResampler"},
               {"TKernelResampler", "TNearestResampler"},
               {"", "TNearestResampler"}};
  for (auto c : cases) {
    TBitmap32 b;
    b.SetResamplerClassName(c.name);
    EXPECT_EQ(b.ResamplerClassName(), c.expected);
    EXPECT_STREQ(CreateResampler(c.name)->ClassName(), c.expected);
  }
  TBitmap32 b;
  b.SetResampler(nullptr);
  EXPECT_EQ(b.ResamplerClassName(), "TNearestResampler");
}

TEST(Bitmap32, ResamplerSamplesAtPixelCentres) {
  TBitmap32 b(2, 1);
  b.SetPixel(0, 0, 0xFF000000u);
  b.SetPixel(1, 0, 0xFFFFFFFFu);
  b.SetOuterColor(0x11223344u);
  TNearestResampler n;
  TLinearResampler l;
  // Nearest sampling takes pixel floor(x): 0.99 gives pixel 0, 1.0 gives pixel 1, and -0.01 lies
  // outside, so it returns OuterColor.
  EXPECT_EQ(n.GetSampleFloat(b, 0.99f, 0.5f), 0xFF000000u);
  EXPECT_EQ(n.GetSampleFloat(b, 1.0f, 0.5f), 0xFFFFFFFFu);
  EXPECT_EQ(n.GetSampleFloat(b, -0.01f, 0.5f), 0x11223344u);
  // Linear sampling puts pixel centres at 0.5 and 1.5, so x = 0.5 is exactly pixel 0. At x = 1.0
  // each channel is halfway, which is 0x80. At x = 1.9 the last pixel is repeated, and x = 2.0
  // lies outside.
  EXPECT_EQ(l.GetSampleFloat(b, 0.5f, 0.5f), 0xFF000000u);
  EXPECT_EQ(l.GetSampleFloat(b, 1.0f, 0.5f), 0xFF808080u);  // halfway between the centres
  EXPECT_EQ(l.GetSampleFloat(b, 1.9f, 0.2f), 0xFFFFFFFFu);  // beyond the last centre: edge repeated
  EXPECT_EQ(l.GetSampleFloat(b, 2.0f, 0.5f), 0x11223344u);
  // Interpolating towards a transparent neighbour fades alpha but keeps the colour.
  b.SetPixel(1, 0, 0x00000000u);
  b.SetPixel(0, 0, 0xFFFF0000u);
  // Halfway between opaque red and transparent black, the sample stays pure red with alpha 128,
  // instead of darkening towards black.
  TColor32 mid = l.GetSampleFloat(b, 1.0f, 0.5f);
  EXPECT_EQ(mid & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(AlphaComponent(mid), 128);
}

}  // namespace
