#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "../../../platform/gfx/src/RowOps.h"  // the blend row implementations, tested directly
#include "../../../platform/gfx/src/Simd.h"    // to run the plain kernels on a vector-capable CPU
#include "gfx/Bitmap32.h"

namespace {

// Fills b with a deterministic mix of opaque, transparent and partly transparent pixels.
void FillRandom(TBitmap32& b, unsigned seed, bool opaque = false) {
  std::mt19937 rng(seed);
  for (int i = 0; i < b.Width() * b.Height(); ++i) {
    TColor32 c = rng();
    switch (rng() % 4) {
      case 0: c |= 0xFF000000u; break;
      case 1: c &= 0x00FFFFFFu; break;
      default: break;
    }
    if (opaque) c |= 0xFF000000u;
    b.Bits()[i] = c;
  }
}

// Source pixels are (x, y) encoded into the colour so positions can be read back.
TColor32 Tag(int x, int y) { return 0xFF000000u | TColor32(x << 8) | TColor32(y); }

TBitmap32 Tagged(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, Tag(x, y));
  return b;
}

TEST(Draw, OpaqueCopyIsClippedOnBothSides) {
  TBitmap32 src = Tagged(4, 3);
  struct Case {
    int dx, dy;
    TRect srcRect;
  } cases[] = {{0, 0, Rect(0, 0, 4, 3)},    {-2, -1, Rect(0, 0, 4, 3)}, {4, 3, Rect(0, 0, 4, 3)},
               {1, 1, Rect(1, 1, 3, 3)},    {0, 0, Rect(-2, -2, 2, 2)}, {2, 0, Rect(3, 0, 10, 10)},
               {0, 0, Rect(5, 5, 9, 9)},    {0, 0, Rect(2, 2, 1, 1)},   {1000000000, 0, Rect(0, 0, 4, 3)},
               {-2147483647, 0, Rect(0, 0, 4, 3)}};
  for (const auto& c : cases) {
    TBitmap32 dst(5, 4);
    dst.Clear(0x11111111u);
    dst.Draw(c.dx, c.dy, c.srcRect, src);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) {
        // Pixel (x, y) shows source (sx, sy) when that lies in both srcRect and src.
        long long sx = (long long)x - c.dx + c.srcRect.Left, sy = (long long)y - c.dy + c.srcRect.Top;
        bool inside = sx >= std::max(0, c.srcRect.Left) && sx < std::min(4, c.srcRect.Right) &&
                      sy >= std::max(0, c.srcRect.Top) && sy < std::min(3, c.srcRect.Bottom);
        TColor32 expected = inside ? Tag(int(sx), int(sy)) : 0x11111111u;
        ASSERT_EQ(dst.Pixel(x, y), expected) << "case " << c.dx << "," << c.dy << " at " << x << "," << y;
      }
  }
}

TEST(Draw, DestinationClipRectIsHonoured) {
  TBitmap32 src(6, 6);
  src.Clear(clRed32);
  src.SetDrawMode(dmBlend);
  src.SetMasterAlpha(200);
  TBitmap32 dst(6, 6);
  dst.Clear(clBlack32);
  dst.SetClipRect(Rect(1, 2, 4, 3));
  dst.Draw(0, 0, src);
  dst.Draw(Rect(0, 0, 6, 6), Rect(0, 0, 3, 3), src);  // stretched draws too
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      bool in = x >= 1 && x < 4 && y == 2;
      if (in) EXPECT_NE(dst.Pixel(x, y), clBlack32);
      else EXPECT_EQ(dst.Pixel(x, y), clBlack32) << x << "," << y;
    }
}

TEST(Draw, BlendMatchesPerPixelSourceOver) {
  // Widths that are not multiples of four and mixed destination alpha exercise every path.
  const int masters[] = {255, 128, 1, 0};
  for (int master : masters)
    for (int w : {1, 3, 4, 7, 33}) {
      TBitmap32 src(w, 5), dst(w, 5), before(w, 5);
      FillRandom(src, 100u + unsigned(w));
      FillRandom(dst, 200u + unsigned(w));
      for (int x = 0; x < w; ++x) dst.SetPixel(x, 0, dst.Pixel(x, 0) | 0xFF000000u);  // one opaque row
      before.Assign(dst);
      src.SetDrawMode(dmBlend);
      src.SetMasterAlpha(master);
      dst.Draw(0, 0, src);
      for (int i = 0; i < w * 5; ++i)
        ASSERT_EQ(dst.Bits()[i], BlendRegEx(src.Bits()[i], before.Bits()[i], master))
            << "w " << w << " master " << master << " pixel " << i;
    }
}

TEST(Draw, BlendOntoTransparentGivesStraightSource) {
  TBitmap32 src(9, 2), dst(9, 2);
  FillRandom(src, 5);
  src.SetDrawMode(dmBlend);
  dst.Clear(0x00FFFFFFu);  // transparent, whatever its colour
  dst.Draw(0, 0, src);
  for (int i = 0; i < 18; ++i) {
    TColor32 s = src.Bits()[i];
    EXPECT_EQ(dst.Bits()[i], (s >> 24) == 0 ? 0x00FFFFFFu : s) << i;
  }
}

TEST(Draw, ModesOpaqueTransparentKeyAndMerge) {
  TBitmap32 src(4, 1);
  src.SetPixel(0, 0, 0xFFFF00FFu);  // the key colour
  src.SetPixel(1, 0, 0x80FF0000u);
  src.SetPixel(2, 0, 0x00000000u);
  src.SetPixel(3, 0, 0xFF00FF00u);
  src.SetOuterColor(0xFFFF00FFu);
  TBitmap32 dst(4, 1);

  // Opaque: a plain copy; master alpha does not apply.
  src.SetMasterAlpha(10);
  dst.Clear(0xFF0000FFu);
  dst.Draw(0, 0, src);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.Pixel(x, 0), src.Pixel(x, 0));

  // Colour key: key pixels skipped, the others copied as they are.
  src.SetDrawMode(dmTransparent);
  dst.Clear(0xFF0000FFu);
  dst.Draw(0, 0, src);
  EXPECT_EQ(dst.Pixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(dst.Pixel(1, 0), 0x80FF0000u);
  EXPECT_EQ(dst.Pixel(2, 0), 0x00000000u);
  EXPECT_EQ(dst.Pixel(3, 0), 0xFF00FF00u);

  // Merge gives the same straight-alpha result as blend.
  src.SetDrawMode(dmBlend);
  src.SetMasterAlpha(255);
  TBitmap32 merged(4, 1), blended(4, 1);
  merged.Clear(0x80204080u);
  blended.Clear(0x80204080u);
  blended.Draw(0, 0, src);
  src.SetCombineMode(cmMerge);
  merged.Draw(0, 0, src);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(merged.Pixel(x, 0), blended.Pixel(x, 0));
}

TEST(Draw, SelfDrawWithOverlapActsLikeDrawingACopy) {
  for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 2}, {-2, -1}, {3, 3}}) {
    TBitmap32 b(7, 6), copy, expected(7, 6);
    FillRandom(b, 9, true);
    copy.Assign(b);
    expected.Assign(b);
    expected.Draw(dx, dy, copy);
    b.Draw(dx, dy, b);
    for (int i = 0; i < 42; ++i) ASSERT_EQ(b.Bits()[i], expected.Bits()[i]) << dx << "," << dy;
    // Stretched self-draw as well.
    b.Assign(copy);
    expected.Assign(copy);
    expected.Draw(Rect(0, 0, 7, 6), Rect(1, 1, 4, 4), copy);
    b.Draw(Rect(0, 0, 7, 6), Rect(1, 1, 4, 4), b);
    for (int i = 0; i < 42; ++i) ASSERT_EQ(b.Bits()[i], expected.Bits()[i]);
  }
}

TEST(Draw, NearestStretchIsExactForIntegerRatios) {
  TBitmap32 src = Tagged(3, 2);
  for (int k : {2, 3, 5}) {
    TBitmap32 dst(3 * k, 2 * k);
    dst.Clear();
    dst.Draw(dst.BoundsRect(), src.BoundsRect(), src);
    for (int y = 0; y < 2 * k; ++y)
      for (int x = 0; x < 3 * k; ++x) ASSERT_EQ(dst.Pixel(x, y), Tag(x / k, y / k)) << k << ": " << x << "," << y;
  }
  // Reduction by two takes one pixel of each pair: the one under the destination centre.
  TBitmap32 big = Tagged(8, 4), half(4, 2);
  half.Draw(half.BoundsRect(), big.BoundsRect(), big);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(half.Pixel(x, y), Tag(2 * x + 1, 2 * y + 1));
  // Stretching only part of the source, and a source rectangle partly outside keeps its scale.
  TBitmap32 part(4, 4);
  part.Clear();
  part.Draw(Rect(0, 0, 4, 4), Rect(1, 0, 3, 2), src);
  EXPECT_EQ(part.Pixel(0, 0), Tag(1, 0));
  EXPECT_EQ(part.Pixel(3, 3), Tag(2, 1));
  part.Clear();
  part.Draw(Rect(0, 0, 4, 4), Rect(-1, 0, 1, 2), src);  // left half of the source rect is outside
  EXPECT_EQ(part.Pixel(1, 0), 0u);
  EXPECT_EQ(part.Pixel(2, 0), Tag(0, 0));
  EXPECT_EQ(part.Pixel(3, 3), Tag(0, 1));
}

TEST(Draw, StretchWithBadRectanglesDrawsNothing) {
  TBitmap32 src = Tagged(3, 3), dst(4, 4);
  const std::pair<TRect, TRect> cases[] = {
      {Rect(0, 0, 0, 4), Rect(0, 0, 3, 3)},     {Rect(0, 0, 4, 4), Rect(2, 2, 2, 3)},
      {Rect(4, 4, 0, 0), Rect(0, 0, 3, 3)},     {Rect(0, 0, 4, 4), Rect(3, 0, 6, 3)},
      {Rect(10, 10, 20, 20), Rect(0, 0, 3, 3)}, {Rect(-2000000000, 0, 2000000000, 4), Rect(0, 0, 2000000000, 3)}};
  for (const auto& [d, s] : cases) {
    dst.Clear(0x12345678u);
    dst.Draw(d, s, src);
    if (d.Left == -2000000000) continue;  // huge but valid: only checks it finishes safely
    for (int i = 0; i < 16; ++i) ASSERT_EQ(dst.Bits()[i], 0x12345678u);
  }
  TBitmap32 empty;
  dst.Draw(0, 0, empty);
  dst.Draw(dst.BoundsRect(), Rect(0, 0, 1, 1), empty);
  empty.Draw(0, 0, src);
  empty.Draw(Rect(0, 0, 5, 5), src.BoundsRect(), src);
}

TEST(Draw, LinearStretch) {
  // A flat colour stays flat; partly transparent pixels keep their colour.
  TBitmap32 flat(3, 3), out(7, 5);
  flat.Clear(0x80336699u);
  flat.SetResamplerClassName("TLinearResampler");
  out.Clear();
  out.Draw(out.BoundsRect(), flat.BoundsRect(), flat);
  for (int i = 0; i < 35; ++i) ASSERT_EQ(out.Bits()[i], 0x80336699u);

  // Black to white across two pixels, doubled: ends repeat, the middle interpolates monotonically.
  TBitmap32 ramp(2, 1), wide(4, 1);
  ramp.SetPixel(0, 0, 0xFF000000u);
  ramp.SetPixel(1, 0, 0xFFFFFFFFu);
  ramp.SetResamplerClassName("TLinearResampler");
  wide.Draw(wide.BoundsRect(), ramp.BoundsRect(), ramp);
  EXPECT_EQ(wide.Pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(BlueComponent(wide.Pixel(1, 0)), 64);  // centre 0.75 -> a quarter of the way
  EXPECT_EQ(BlueComponent(wide.Pixel(2, 0)), 191);
  EXPECT_EQ(wide.Pixel(3, 0), 0xFFFFFFFFu);

  // Neighbouring cells of a strip outside the source rectangle do not bleed in.
  TBitmap32 strip(4, 2), cell(6, 6);
  strip.FillRect(0, 0, 2, 2, clRed32);
  strip.FillRect(2, 0, 4, 2, clBlue32);
  strip.SetResamplerClassName("TLinearResampler");
  cell.Draw(cell.BoundsRect(), Rect(0, 0, 2, 2), strip);
  for (int i = 0; i < 36; ++i) ASSERT_EQ(cell.Bits()[i], clRed32);

  // Next to transparent pixels the colour is not darkened.
  TBitmap32 dot(2, 2), big(8, 8);
  dot.Clear();
  dot.SetPixel(0, 0, 0xFFFF0000u);
  dot.SetResamplerClassName("TLinearResampler");
  big.Draw(big.BoundsRect(), dot.BoundsRect(), dot);
  for (int i = 0; i < 64; ++i) {
    if (big.Bits()[i] >> 24) {
      ASSERT_EQ(big.Bits()[i] & 0xFFFFFFu, 0xFF0000u) << i;
    }
  }
}

TEST(Draw, StretchedColourKeyAndBlend) {
  TBitmap32 src(2, 1), dst(4, 1);
  src.SetPixel(0, 0, 0xFF00FF00u);
  src.SetPixel(1, 0, 0xFFFF00FFu);
  src.SetOuterColor(0xFFFF00FFu);
  src.SetDrawMode(dmTransparent);
  dst.Clear(0xFF000000u);
  dst.Draw(dst.BoundsRect(), src.BoundsRect(), src);
  EXPECT_EQ(dst.Pixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(dst.Pixel(1, 0), 0xFF00FF00u);
  EXPECT_EQ(dst.Pixel(2, 0), 0xFF000000u);
  EXPECT_EQ(dst.Pixel(3, 0), 0xFF000000u);
  // With the linear resampler keyed pixels fade out instead of showing the key colour.
  src.SetResamplerClassName("TLinearResampler");
  dst.Clear(0xFF000000u);
  dst.Draw(dst.BoundsRect(), src.BoundsRect(), src);
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(RedComponent(dst.Pixel(x, 0)), 0) << x;
    EXPECT_EQ(BlueComponent(dst.Pixel(x, 0)), 0) << x;
  }
  EXPECT_EQ(dst.Pixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(dst.Pixel(3, 0), 0xFF000000u);
  // Blend mode with master alpha when stretching.
  TBitmap32 red(1, 1), out(3, 3);
  red.Clear(clRed32);
  red.SetDrawMode(dmBlend);
  red.SetMasterAlpha(128);
  out.Clear(clBlack32);
  out.Draw(out.BoundsRect(), red.BoundsRect(), red);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(out.Bits()[i], BlendRegEx(clRed32, clBlack32, 128));
}

TEST(Draw, DrawToFamilyMatchesDraw) {
  TBitmap32 src = Tagged(5, 4);
  src.SetDrawMode(dmBlend);
  TBitmap32 a(9, 9), b(9, 9);
  auto same = [&] {
    for (int i = 0; i < 81; ++i)
      if (a.Bits()[i] != b.Bits()[i]) return false;
    return true;
  };
  a.Clear(); b.Clear();
  src.DrawTo(a);
  b.Draw(0, 0, src);
  EXPECT_TRUE(same());
  a.Clear(); b.Clear();
  src.DrawTo(a, 3, 2);
  b.Draw(3, 2, src);
  EXPECT_TRUE(same());
  a.Clear(); b.Clear();
  src.DrawTo(a, 1, 1, Rect(1, 1, 4, 3));
  b.Draw(1, 1, Rect(1, 1, 4, 3), src);
  EXPECT_TRUE(same());
  a.Clear(); b.Clear();
  src.DrawTo(a, Rect(0, 0, 9, 8));
  b.Draw(Rect(0, 0, 9, 8), src.BoundsRect(), src);
  EXPECT_TRUE(same());
  a.Clear(); b.Clear();
  src.DrawTo(a, Rect(2, 2, 8, 6), Rect(1, 0, 4, 2));
  b.Draw(Rect(2, 2, 8, 6), Rect(1, 0, 4, 2), src);
  EXPECT_TRUE(same());
  // Same size through the stretching form is a plain block transfer.
  a.Clear(); b.Clear();
  a.Draw(Rect(1, 1, 6, 5), src.BoundsRect(), src);
  b.Draw(1, 1, src);
  EXPECT_TRUE(same());
}

}  // namespace

namespace {

// White-box check of the vector blend paths: every implementation the CPU offers must give the same
// pixels as the per-pixel formula, whatever mix of transparent, opaque and partial runs it meets.
TEST(Draw, VectorBlendPathsMatchPerPixelFormula) {
  std::mt19937 rng(42);
  auto pixel = [&](int kind) {
    TColor32 c = rng();
    switch (kind) {
      case 0: return c & 0x00FFFFFFu;
      case 1: return c | 0xFF000000u;
      default: return c;
    }
  };
  for (int round = 0; round < 400; ++round) {
    const int n = int(rng() % 70);
    const std::uint32_t master = (round % 4 == 0) ? rng() % 256 : 255;
    std::vector<TColor32> s(std::size_t(n) + 1), d(std::size_t(n) + 1);
    // Runs of eight pixels of one kind for source and destination, so every vector path is taken.
    for (int i = 0; i < n; i += 8) {
      int sk = int(rng() % 3), dk = int(rng() % 3);
      for (int k = i; k < std::min(n, i + 8); ++k) {
        s[std::size_t(k)] = pixel(sk);
        d[std::size_t(k)] = pixel(dk);
      }
    }
    std::vector<TColor32> expected = d;
    for (int i = 0; i < n; ++i) expected[std::size_t(i)] = BlendRegEx(s[std::size_t(i)], d[std::size_t(i)], int(master));
    auto check = [&](void (*fn)(TColor32*, const TColor32*, int, std::uint32_t), const char* name) {
      std::vector<TColor32> out = d;
      fn(out.data(), s.data(), n, master);
      for (int i = 0; i <= n; ++i)  // the element past the end must stay untouched
        ASSERT_EQ(out[std::size_t(i)], expected[std::size_t(i)]) << name << " n " << n << " i " << i << " master " << master;
    };
    check(gfxrow::BlendRowScalar, "scalar");
    if (gfxrow::HasSse2()) check(gfxrow::BlendRowSse2, "sse2");
    if (gfxrow::HasAvx2()) check(gfxrow::BlendRowAvx2, "avx2");
  }
}

// The division of the general blend for every pair of source and destination alphas (0..255 each):
// one row per source alpha, the destination alpha running through all values, with channel values
// at the ends of their range (0, 1, 254, 255 against each other) and random ones; the row lengths
// leave tails of every size after the vector runs. Master alphas 255 and 254 (the latter scales the
// source alpha on the way in).
TEST(Draw, VectorBlendPathsMatchPerPixelFormulaForEveryAlphaPair) {
  std::mt19937 rng(17);
  const TColor32 ends[][2] = {{0x000000u, 0xFFFFFFu}, {0xFFFFFFu, 0x000000u}, {0x01FE01u, 0xFE01FEu},
                              {0xFEFFFEu, 0x010001u}, {0xFFFFFFu, 0xFFFFFFu}, {0x000000u, 0x000000u}};
  const int kinds = 8;  // six rows of ends, two random
  for (std::uint32_t master : {255u, 254u}) {
    for (std::uint32_t fa = 0; fa < 256; ++fa) {
      const int n = 256 * kinds + int(fa % 8);
      std::vector<TColor32> s(std::size_t(n) + 1), d(std::size_t(n) + 1);
      for (int k = 0; k < n; ++k) {
        const int kind = (k / 256) % kinds;
        TColor32 cs = rng() & 0xFFFFFFu, cd = rng() & 0xFFFFFFu;
        if (kind < 6) {
          cs = ends[kind][0];
          cd = ends[kind][1];
        }
        s[std::size_t(k)] = cs | (fa << 24);
        d[std::size_t(k)] = cd | (TColor32(k & 255) << 24);
      }
      std::vector<TColor32> expected = d;
      for (int i = 0; i < n; ++i)
        expected[std::size_t(i)] = BlendRegEx(s[std::size_t(i)], d[std::size_t(i)], int(master));
      auto check = [&](void (*fn)(TColor32*, const TColor32*, int, std::uint32_t), const char* name) {
        std::vector<TColor32> out = d;
        fn(out.data(), s.data(), n, master);
        for (int i = 0; i <= n; ++i)
          ASSERT_EQ(out[std::size_t(i)], expected[std::size_t(i)])
              << name << " source alpha " << fa << " destination alpha " << (i & 255) << " i " << i << " master "
              << master;
      };
      check(gfxrow::BlendRowScalar, "scalar");
      if (gfxrow::HasSse2()) check(gfxrow::BlendRowSse2, "sse2");
      if (gfxrow::HasAvx2()) check(gfxrow::BlendRowAvx2, "avx2");
    }
  }
}

}  // namespace

namespace {

// The plain C++ kernels and the vector ones must draw identical pixels.
TEST(Draw, PlainAndVectorKernelsDrawTheSame) {
  TBitmap32 src(37, 23);
  FillRandom(src, 77);
  for (int i = 0; i < 37 * 5; ++i) src.Bits()[i] = 0x80336699u;  // a flat translucent band
  auto render = [&](int level) {
    gfxsimd::SetMaxLevel(level);
    std::vector<TBitmap32> out;
    for (const char* rs : {"TNearestResampler", "TLinearResampler"})
      for (TDrawMode mode : {dmOpaque, dmBlend, dmTransparent}) {
        src.SetResamplerClassName(rs);
        src.SetDrawMode(mode);
        src.SetOuterColor(src.Pixel(3, 7));
        src.SetMasterAlpha(mode == dmBlend ? 200 : 255);
        for (TRect dr : {Rect(0, 0, 80, 51), Rect(-5, 3, 20, 14), Rect(2, 2, 61, 33)}) {
          TBitmap32 dst(64, 48);
          FillRandom(dst, 5);
          dst.Draw(dr, Rect(1, 2, 36, 21), src);
          out.push_back(std::move(dst));
        }
      }
    gfxsimd::SetMaxLevel(-1);
    return out;
  };
  std::vector<TBitmap32> plain = render(0), vec = render(2), sse = render(1);
  ASSERT_EQ(plain.size(), vec.size());
  for (std::size_t k = 0; k < plain.size(); ++k)
    for (int i = 0; i < 64 * 48; ++i) {
      ASSERT_EQ(plain[k].Bits()[i], vec[k].Bits()[i]) << "case " << k << " pixel " << i;
      ASSERT_EQ(plain[k].Bits()[i], sse[k].Bits()[i]) << "case " << k << " pixel " << i;
    }
}

// The linear stretch of pixels with alphas 0, 1, 254 and 255 (neighbours of every kind, channels at
// 0 and 255 as well as random), shrunk and enlarged to odd sizes that leave vector tails: the vector
// rows must give the plain rows' pixels.
TEST(Draw, LinearStretchOfExtremeAlphasSameAtEveryLevel) {
  TBitmap32 src(53, 29);
  std::mt19937 rng(9);
  const TColor32 alphas[] = {0, 1, 254, 255};
  const TColor32 colours[] = {0x000000u, 0xFFFFFFu, 0x00FF00u};
  for (int i = 0; i < 53 * 29; ++i) {
    const TColor32 c = rng() % 4 == 0 ? colours[rng() % 3] : rng() & 0xFFFFFFu;
    src.Bits()[i] = c | (alphas[rng() % 4] << 24);
  }
  src.SetResamplerClassName("TLinearResampler");
  for (TDrawMode mode : {dmOpaque, dmBlend}) {
    src.SetDrawMode(mode);
    for (TRect dr : {Rect(0, 0, 35, 19), Rect(0, 0, 17, 11), Rect(0, 0, 107, 61), Rect(1, 2, 80, 40)}) {
      auto render = [&](int level) {
        gfxsimd::SetMaxLevel(level);
        TBitmap32 dst(110, 64);
        FillRandom(dst, 3);
        dst.Draw(dr, src.BoundsRect(), src);
        gfxsimd::SetMaxLevel(-1);
        return dst;
      };
      const TBitmap32 plain = render(0);
      for (int level : {1, 2}) {
        const TBitmap32 vec = render(level);
        for (int i = 0; i < 110 * 64; ++i)
          ASSERT_EQ(plain.Bits()[i], vec.Bits()[i]) << "level " << level << " mode " << int(mode) << " pixel " << i
                                                    << " width " << dr.Right - dr.Left;
      }
    }
  }
}

}  // namespace
