#include <gtest/gtest.h>

#include <cmath>
#include <random>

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
