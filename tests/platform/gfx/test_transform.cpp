#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "../../../platform/gfx/src/Sampling.h"  // the per-pixel reference path
#include "../../../platform/gfx/src/Simd.h"      // to run the plain kernels on a vector-capable CPU
#include "gfx/Bitmap32.h"

namespace {

TColor32 Tag(int x, int y) { return 0xFF000000u | TColor32(x << 8) | TColor32(y); }

TBitmap32 Tagged(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, Tag(x, y));
  return b;
}

void ExpectPoint(TFloatPoint p, float x, float y) {
  EXPECT_NEAR(p.X, x, 1e-4f);
  EXPECT_NEAR(p.Y, y, 1e-4f);
}

TEST(AffineTransformation, Operations) {
  TAffineTransformation t;
  ExpectPoint(t.Transform(FloatPoint(3, 4)), 3, 4);
  t.Translate(10, 20);
  ExpectPoint(t.Transform(FloatPoint(3, 4)), 13, 24);
  t.Clear();
  t.Scale(2, 3);
  t.Translate(1, 1);  // operations apply after the ones before
  ExpectPoint(t.Transform(FloatPoint(3, 4)), 7, 13);
  t.Clear();
  t.Rotate(90);  // counter-clockwise on screen, y down: right becomes up
  ExpectPoint(t.Transform(FloatPoint(1, 0)), 0, -1);
  ExpectPoint(t.Transform(FloatPoint(0, 1)), 1, 0);
  EXPECT_EQ(t.M[0][0], 0.0);  // multiples of 90 degrees are exact
  t.Clear();
  t.Rotate(5, 5, 180);
  ExpectPoint(t.Transform(FloatPoint(6, 5)), 4, 5);
  t.Clear();
  t.Rotate(30);
  ExpectPoint(t.Transform(FloatPoint(2, 0)), 2 * std::cos(0.5235988f), -2 * std::sin(0.5235988f));
  t.Clear();
  t.Skew(0.5f, 0);
  ExpectPoint(t.Transform(FloatPoint(0, 2)), 1, 2);
}

TEST(AffineTransformation, InvertAndReverse) {
  TAffineTransformation t;
  t.Scale(2, 0.5f);
  t.Rotate(33);
  t.Skew(0.2f, -0.1f);
  t.Translate(-7, 11);
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> d(-100, 100);
  for (int i = 0; i < 50; ++i) {
    TFloatPoint p = FloatPoint(d(rng), d(rng));
    TFloatPoint q = t.Transform(p);
    TFloatPoint back = t.ReverseTransform(q);
    EXPECT_NEAR(back.X, p.X, 1e-3f);
    EXPECT_NEAR(back.Y, p.Y, 1e-3f);
    TAffineTransformation inv = t;
    inv.Invert();
    TFloatPoint viaInv = inv.Transform(q);
    EXPECT_NEAR(viaInv.X, p.X, 1e-3f);
    EXPECT_NEAR(viaInv.Y, p.Y, 1e-3f);
  }
  TAffineTransformation singular;
  singular.Scale(0, 1);
  double before = singular.M[1][1];
  singular.Invert();  // left unchanged
  EXPECT_EQ(singular.M[0][0], 0.0);
  EXPECT_EQ(singular.M[1][1], before);
}

TEST(AffineTransformation, TransformedBounds) {
  TAffineTransformation t;
  t.SrcRect = FloatRect(0, 0, 4, 2);
  t.Rotate(90);
  TFloatRect b = t.GetTransformedBounds();
  EXPECT_FLOAT_EQ(b.Left, 0);
  EXPECT_FLOAT_EQ(b.Top, -4);
  EXPECT_FLOAT_EQ(b.Right, 2);
  EXPECT_FLOAT_EQ(b.Bottom, 0);
  t.Clear();
  t.Rotate(45);
  b = t.GetTransformedBounds(FloatRect(-1, -1, 1, 1));
  EXPECT_NEAR(b.Right, std::sqrt(2.0f), 1e-5f);
  EXPECT_NEAR(b.Top, -std::sqrt(2.0f), 1e-5f);
}

TEST(Transform, WholePixelTranslationCopiesFramesExactly) {
  // Cutting frame 2 (of 4) out of a strip, with either resampler and with a partly transparent strip.
  TBitmap32 strip = Tagged(16, 4);
  strip.SetPixel(9, 1, 0x40123456u);
  for (const char* rs : {"TNearestResampler", "TLinearResampler"}) {
    strip.SetResamplerClassName(rs);
    TBitmap32 frame(4, 4);
    frame.Clear();
    TAffineTransformation t;
    t.SrcRect = FloatRect(8, 0, 12, 4);
    t.Translate(-8, 0);
    Transform(frame, strip, t);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) ASSERT_EQ(frame.Pixel(x, y), strip.Pixel(8 + x, y)) << rs << " " << x << "," << y;
  }
}

TEST(Transform, FractionalAndGeneralMappings) {
  TBitmap32 src = Tagged(3, 2);
  // Scale 2 with nearest equals a nearest 2x stretch.
  TBitmap32 a(6, 4), b(6, 4);
  a.Clear();
  b.Clear();
  TAffineTransformation t;
  t.Scale(2);
  Transform(a, src, t);
  b.Draw(b.BoundsRect(), src.BoundsRect(), src);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(a.Bits()[i], b.Bits()[i]);

  // Rotation by 90 degrees about the origin, moved back into view: an exact pixel permutation.
  TBitmap32 rot(2, 3);
  rot.Clear();
  t.Clear();
  t.Rotate(90);
  t.Translate(0, 3);
  Transform(rot, src, t);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(rot.Pixel(x, y), Tag(2 - y, x)) << x << "," << y;

  // Half-pixel translation with the linear resampler averages neighbours; outside stays untouched.
  TBitmap32 two(2, 1), out(4, 1);
  two.SetPixel(0, 0, 0xFF000000u);
  two.SetPixel(1, 0, 0xFFFFFFFFu);
  two.SetResamplerClassName("TLinearResampler");
  out.Clear(0x11111111u);
  t.Clear();
  t.Translate(1.5f, 0);
  Transform(out, two, t);
  EXPECT_EQ(out.Pixel(0, 0), 0x11111111u);  // centre 0.5 maps to -1: outside the source
  EXPECT_EQ(out.Pixel(1, 0), 0xFF000000u);  // centre 1.5 maps to 0.0: left edge repeated
  EXPECT_EQ(out.Pixel(2, 0), 0xFF808080u);  // 1.0: halfway between the two centres
  EXPECT_EQ(out.Pixel(3, 0), 0x11111111u);  // 2.0: outside again
}

TEST(Transform, BlendClipAndBadInput) {
  TBitmap32 src(4, 4);
  src.Clear(0x80FF0000u);
  src.SetDrawMode(dmBlend);
  TBitmap32 dst(8, 8);
  dst.Clear(clBlack32);
  dst.SetClipRect(Rect(0, 0, 3, 8));
  TAffineTransformation t;
  t.Translate(1.25f, 1.25f);
  Transform(dst, src, t);
  EXPECT_EQ(dst.Pixel(2, 2), BlendReg(0x80FF0000u, clBlack32));
  EXPECT_EQ(dst.Pixel(3, 2), clBlack32);  // outside the clip rectangle
  EXPECT_EQ(dst.Pixel(0, 0), clBlack32);  // outside the transformed source

  dst.ResetClipRect();
  dst.Clear(clBlack32);
  TAffineTransformation singular;
  singular.Scale(0, 2);
  Transform(dst, src, singular);
  TAffineTransformation far;
  far.Translate(1e30f, 0);
  Transform(dst, src, far);
  TAffineTransformation nan;
  nan.Scale(std::nanf(""), 1);
  Transform(dst, src, nan);
  TAffineTransformation outside;
  outside.SrcRect = FloatRect(10, 10, 20, 20);  // entirely outside the source
  Transform(dst, src, outside);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(dst.Bits()[i], clBlack32);

  // Transforming a bitmap onto itself works on a copy.
  TBitmap32 self = Tagged(4, 4), expected, copy;
  copy.Assign(self);
  expected.Assign(self);
  TAffineTransformation shift;
  shift.Translate(1, 0);
  Transform(expected, copy, shift);
  Transform(self, self, shift);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(self.Bits()[i], expected.Bits()[i]);
  shift.Scale(1.5f);
  self.Assign(copy);
  expected.Assign(copy);
  Transform(expected, copy, shift);
  Transform(self, self, shift);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(self.Bits()[i], expected.Bits()[i]);
}

}  // namespace

namespace {

// Source pixels mixing the alphas that matter to straight-alpha interpolation (0, 1, 254, 255) with
// random ones, and a few pixels equal to the outer colour for the keyed cases.
TBitmap32 MixedAlphaSource(int w, int h, unsigned seed) {
  TBitmap32 b(w, h);
  std::mt19937 rng(seed);
  const TColor32 alphas[] = {0, 1, 254, 255, 128};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TColor32 rgb = rng() & 0x00FFFFFFu;
      const unsigned pick = rng() % 7;
      const TColor32 a = pick < 5 ? alphas[pick] : (rng() & 0xFF);
      b.SetPixel(x, y, rgb | (a << 24));
    }
  b.SetOuterColor(0xFF102030u);
  for (int i = 2; i < w * h; i += 5) b.Bits()[i] = 0xFF102030u;
  b.SetPixel(0, 0, 0xC0123456u);  // something to see in every mode, also from a one-pixel source
  return b;
}

}  // namespace

// Scales and translations without rotation are sampled per column and per row (with vector kernels
// where the CPU has them): every pixel must equal sampling each position on its own, for both
// resamplers, every draw mode, mirrored and sub-rectangle sources, odd sizes and clipped targets.
TEST(Transform, AxisAlignedPathMatchesPerPixelSampling) {
  struct Case {
    const char* Name;
    int SrcW, SrcH;
    float Sx, Sy, Dx, Dy;
    TFloatRect SrcRect;  // empty: the whole source
    TRect Clip;          // empty: the whole target
  };
  const Case cases[] = {
      {"up 2.025", 37, 23, 2.025f, 2.025f, 0, 0, {}, {}},
      {"down 0.37", 61, 45, 0.37f, 0.41f, 0.5f, 0.25f, {}, {}},
      {"odd widths", 13, 7, 3.3f, 1.7f, 0.3f, 0.6f, {}, {}},
      {"mirrored", 29, 17, -1.6f, -2.2f, 70, 60, {}, {}},
      {"sub-rectangle", 40, 30, 1.9f, 1.3f, -3.5f, 2.25f, {4.5f, 3.25f, 33.75f, 27.5f}, {}},
      {"clipped target", 31, 19, 2.5f, 2.5f, -5, -7, {}, {3, 4, 50, 33}},
      {"one pixel", 1, 1, 7.5f, 3.5f, 1, 1, {}, {}},
      {"one column", 1, 9, 5.0f, 1.5f, 0, 0, {}, {}},
  };
  for (const Case& c : cases)
    for (const char* rs : {"TNearestResampler", "TLinearResampler"})
      for (TDrawMode mode : {dmOpaque, dmBlend, dmTransparent})
        for (int level : {0, 2}) {
          SCOPED_TRACE(std::string(c.Name) + " " + rs + " mode " + std::to_string(int(mode)) + " level " +
                       std::to_string(level));
          TBitmap32 src = MixedAlphaSource(c.SrcW, c.SrcH, unsigned(c.SrcW * 131 + c.SrcH));
          src.SetResamplerClassName(rs);
          src.SetDrawMode(mode);
          src.SetMasterAlpha(mode == dmBlend ? 200 : 255);
          TAffineTransformation t;
          t.SrcRect = c.SrcRect;
          t.Scale(c.Sx, c.Sy);
          t.Translate(c.Dx, c.Dy);
          TBitmap32 want(83, 71), got(83, 71);
          for (TBitmap32* b : {&want, &got}) {
            for (int i = 0; i < 83 * 71; ++i) b->Bits()[i] = i % 3 ? 0x80C0A060u : 0xFF204060u;
            if (!c.Clip.IsEmpty()) b->SetClipRect(c.Clip);
          }
          gfxsample::TransformPerPixel(want, src, t);
          gfxsimd::SetMaxLevel(level);
          Transform(got, src, t);
          gfxsimd::SetMaxLevel(-1);
          int diff = 0, drawn = 0;
          for (int i = 0; i < 83 * 71; ++i) {
            diff += want.Bits()[i] != got.Bits()[i];
            drawn += want.Bits()[i] != (i % 3 ? 0x80C0A060u : 0xFF204060u);
          }
          EXPECT_GT(drawn, 0);
          EXPECT_EQ(diff, 0);
        }
}
