// The easing curves: values at the ends and at interior points for every curve, the shape
// properties each family promises, the curve lookup and the value tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "uKxAE.h"

namespace {

using E = TKxAnimateEasing;

// Each case pairs a curve ordinal with the name gtest uses as its parameter suffix, so every Name
// must be unique and made only of letters, digits or underscores.
struct CurveCase {
  TEasingType Type;
  const char* Name;
  // Values with firstNum 10 and diff 200 at p = 0, 0.2, 0.5, 0.7, 1 (worked out separately from
  // the curve definitions; the in-out curves via the mirrored "in" curve).
  double At[5];
};

// The table has 28 rows: ten families, with bounce and elastic having only their "in" and "out"
// forms. Every row starts at 10 (= firstNum) at p = 0. Every row except expoEaseIn ends at 210 (=
// 10 + 200) at p = 1; expoEaseIn stops at 209.8, which is 10 + 0.999 * 200. The in-out rows sit at
// the midpoint 110 at p = 0.5, except expoEaseInOut at 110.05.
const CurveCase kCurves[] = {
    {etBackEaseIn, "backEaseIn", {10, 0.709888, -7.5395, 28.573548, 210}},
    {etbackEaseOut, "backEaseOut", {10, 151.160448, 227.5395, 226.039908, 210}},
    {etBackEaseInOut, "backEaseInOut", {10, -8.5111312, 110, 225.7666968, 210}},
    {etBounceEaseIn, "bounceEaseIn", {10, 22, 56.875, 73.875, 210}},
    {etBounceEaseOut, "bounceEaseOut", {10, 70.5, 163.125, 196.125, 210}},
    {etCircEaseIn, "circEaseIn", {10, 14.04082058, 36.79491924, 67.17143143, 210}},
    {etCircEaseOut, "circEaseOut", {10, 130, 183.2050808, 200.7878403, 210}},
    {etCircEaseInOut, "circEaseInOut", {10, 18.3484861, 110, 190, 210}},
    {etCubicEaseIn, "cubicEaseIn", {10, 11.6, 35, 78.6, 210}},
    {etCubicEaseOut, "cubicEaseOut", {10, 107.6, 185, 204.6, 210}},
    {etCubicEaseInOut, "cubicEaseInOut", {10, 16.4, 110, 188.4, 210}},
    {etElasticEaseIn, "elasticEaseIn", {10, 10.24141953, 16.25, 17.72542486, 210}},
    {etElasticEaseOut, "elasticEaseOut", {10, 194.5491503, 203.75, 209.5171609, 210}},
    {etExpoEaseIn, "expoEaseIn", {10, 10.58125, 16.05, 34.8, 209.8}},
    {etExpoEaseOut, "expoEaseOut", {10, 160.15, 203.94375, 208.6359375, 210}},
    {etExpoEaseInOut, "expoEaseInOut", {10, 11.4625, 110.05, 203.846875, 210}},
    {etQuadEaseIn, "quadEaseIn", {10, 18, 60, 108, 210}},
    {etQuadEaseOut, "quadEaseOut", {10, 82, 160, 192, 210}},
    {etQuadEaseInOut, "quadEaseInOut", {10, 26, 110, 174, 210}},
    {etQuartEaseIn, "quartEaseIn", {10, 10.32, 22.5, 58.02, 210}},
    {etQuartEaseOut, "quartEaseOut", {10, 128.08, 197.5, 208.38, 210}},
    {etQuartEaseInOut, "quartEaseInOut", {10, 12.56, 110, 197.04, 210}},
    {etQuintEaseIn, "quintEaseIn", {10, 10.064, 16.25, 43.614, 210}},
    {etQuintEaseOut, "quintEaseOut", {10, 144.464, 203.75, 209.514, 210}},
    {etQuintEaseInOut, "quintEaseInOut", {10, 11.024, 110, 202.224, 210}},
    {etSineEaseIn, "sineEaseIn", {10, 19.78869674, 68.57864376, 119.2019001, 210}},
    {etSineEaseOut, "sineEaseOut", {10, 71.80339887, 151.4213562, 188.2013048, 210}},
    {etSineEaseInOut, "sineEaseInOut", {10, 29.09830056, 110, 168.7785252, 210}},
};

// The fixture carries no state; each instantiated test reads its row through GetParam.
class CurveTest : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveTest, ValuesAtEndsAndInside) {
  const CurveCase& c = GetParam();
  // A null pointer here would make every call below crash, so the lookup is asserted before use.
  TEasingFunction f = E::GetEasingFunc(c.Type);
  ASSERT_NE(f, nullptr);
  const double ps[5] = {0, 0.2, 0.5, 0.7, 1};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE("p = " + std::to_string(ps[i]));
    // The curves return Extended, which is cast to double for EXPECT_NEAR; 1e-6 is looser than the
    // decimals written in the table.
    EXPECT_NEAR(double(f(ps[i], 10, 200)), c.At[i], 1e-6);
  }
  // A negative change mirrors the curve around the start value.
  EXPECT_NEAR(double(f(0.7L, 10, -200)), 20 - c.At[3], 1e-6);
}

// The lambda turns each row's Name into the test name, so a failure reads as
// AllCurves/CurveTest.ValuesAtEndsAndInside/quadEaseIn rather than a bare index.
INSTANTIATE_TEST_SUITE_P(AllCurves, CurveTest, ::testing::ValuesIn(kCurves),
                         [](const ::testing::TestParamInfo<CurveCase>& info) { return std::string(info.param.Name); });

TEST(Easing, EndValuesAreExactWhereTheCurveDefinesThem) {
  // Every curve except the exponential "in" family lands exactly on b and b + c.
  for (const CurveCase& c : kCurves) {
    SCOPED_TRACE(c.Name);
    TEasingFunction f = E::GetEasingFunc(c.Type);
    // Here the start is -7 and the change is 1000, unlike the table's 10 and 200, so exactness at
    // p = 0 is checked for a negative start and a different scale.
    EXPECT_NEAR(double(f(0, -7, 1000)), -7.0, 1e-9);
    // expoEaseIn is skipped because at p = 1 it gives b + 0.999c, which is 992 here, not 993.
    if (c.Type != etExpoEaseIn) {
      EXPECT_NEAR(double(f(1, -7, 1000)), 993.0, 1e-9);
    }
  }
  // The exponential curves are exact only through their p = 0 and p = 1 cases.
  EXPECT_EQ(E::expoEaseIn(0, 5, 1000), 5.0L);
  // With b = 5 and c = 1000 this is 1004, one short of 1005.
  EXPECT_NEAR(double(E::expoEaseIn(1, 5, 1000)), 5 + 0.999 * 1000, 1e-9);
  EXPECT_EQ(E::expoEaseOut(1, 5, 1000), 1005.0L);
  EXPECT_EQ(E::expoEaseInOut(0, 5, 1000), 5.0L);
  EXPECT_EQ(E::expoEaseInOut(1, 5, 1000), 1005.0L);
  EXPECT_EQ(E::elasticEaseIn(1, 5, 1000), 1005.0L);
  EXPECT_EQ(E::elasticEaseOut(0, 5, 1000), 5.0L);
}

// Back, elastic and bounce are left out because their curves move against the direction of the
// change; the 21 listed curves must only rise for a positive change.
TEST(Easing, MonotonicFamiliesNeverStepBack) {
  const TEasingType monotonic[] = {etCircEaseIn,    etCircEaseOut,  etCircEaseInOut, etCubicEaseIn, etCubicEaseOut,
                                   etCubicEaseInOut, etExpoEaseIn,  etExpoEaseOut,   etExpoEaseInOut, etQuadEaseIn,
                                   etQuadEaseOut,   etQuadEaseInOut, etQuartEaseIn,  etQuartEaseOut, etQuartEaseInOut,
                                   etQuintEaseIn,   etQuintEaseOut, etQuintEaseInOut, etSineEaseIn,  etSineEaseOut,
                                   etSineEaseInOut};
  for (TEasingType t : monotonic) {
    SCOPED_TRACE(int(t));
    TEasingFunction f = E::GetEasingFunc(t);
    // The exponential curves jump to their exact ends at p = 0 and p = 1 and stray up to 0.1% of
    // the change just inside them; they are monotonic strictly between.
    bool expo = t == etExpoEaseIn || t == etExpoEaseOut || t == etExpoEaseInOut;
    // For the exponential curves, sampling runs from step 1 to 999, so the exact jumps at p = 0
    // and p = 1 are not compared with their neighbours.
    int first = expo ? 1 : 0, last = expo ? 999 : 1000;
    // A slack of 1.0 is 0.1% of the change 1000; the extra 1e-9 covers rounding.
    Extended slack = expo ? 1.0L + 1e-9L : 1e-9L;
    Extended prev = f(Extended(first) / 1000, 0, 1000);
    for (int i = first + 1; i <= last; ++i) {
      Extended v = f(Extended(i) / 1000, 0, 1000);
      // A drop smaller than 1e-9 is accepted as rounding, not as stepping back.
      ASSERT_GE(v, prev - 1e-9L) << "at step " << i;
      ASSERT_GE(v, -slack);
      ASSERT_LE(v, 1000 + slack);
      prev = v;
    }
  }
}

TEST(Easing, BackAndElasticOvershootBounceStaysInside) {
  // The lambda samples 1001 evenly spaced points from p = 0 to 1 with b = 0 and c = 1000, and
  // returns the smallest and largest values seen.
  auto minMax = [](TEasingFunction f, Extended& lo, Extended& hi) {
    lo = hi = f(0, 0, 1000);
    for (int i = 1; i <= 1000; ++i) {
      Extended v = f(Extended(i) / 1000, 0, 1000);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  };
  Extended lo, hi;
  minMax(E::backEaseIn, lo, hi);
  // -90 is 9% of the change, a bound a little inside the pull-back the comment describes.
  EXPECT_LT(lo, -90);  // pulls back about 10% before the start
  EXPECT_NEAR(double(hi), 1000, 1e-6);
  minMax(E::backEaseOut, lo, hi);
  EXPECT_GT(hi, 1090);  // overshoots the end by about 10%
  EXPECT_NEAR(double(lo), 0, 1e-6);
  minMax(E::backEaseInOut, lo, hi);
  EXPECT_LT(lo, -90);
  EXPECT_GT(hi, 1090);
  minMax(E::elasticEaseOut, lo, hi);
  EXPECT_GT(hi, 1000);
  minMax(E::elasticEaseIn, lo, hi);
  EXPECT_LT(lo, 0);
  // Bounce curves bounce within the range, so their extremes stay within 1e-9 of 0 and 1000.
  for (TEasingFunction f : {E::bounceEaseIn, E::bounceEaseOut}) {
    minMax(f, lo, hi);
    EXPECT_GE(lo, -1e-9L);
    EXPECT_LE(hi, 1000 + 1e-9L);
  }
}

TEST(Easing, BounceIsContinuousAtItsThresholds) {
  // These three points are where bounceEaseOut switches pieces. A value 1e-12 before each must
  // match the value at it to 1e-6, or the curve would jump visibly.
  for (Extended t : {1 / 2.75L, 2 / 2.75L, 2.5L / 2.75L}) {
    Extended below = E::bounceEaseOut(t - 1e-12L, 0, 1000);
    Extended at = E::bounceEaseOut(t, 0, 1000);
    EXPECT_NEAR(double(below), double(at), 1e-6) << "threshold " << double(t);
  }
  // The last piece still lands exactly on b + c, checked with b = 3.
  EXPECT_NEAR(double(E::bounceEaseOut(1, 3, 1000)), 1003, 1e-9);
}

TEST(Easing, ElasticWithoutChangeStaysAtTheStart) {
  // Zero change must give exactly the start value at every p, interior points included, not merely
  // something close to it.
  for (Extended p : {0.0L, 0.3L, 0.99L, 1.0L}) {
    EXPECT_EQ(E::elasticEaseIn(p, 42, 0), 42.0L);
    EXPECT_EQ(E::elasticEaseOut(p, 42, 0), 42.0L);
  }
}

// Ordinals 21 and 28, as well as -1 and 1000, are all expected to return quartEaseInOut.
TEST(Easing, LookupFollowsTheOrdinalsAndFallsBackToQuartInOut) {
  EXPECT_EQ(E::GetEasingFunc(etBackEaseIn), &E::backEaseIn);
  EXPECT_EQ(E::GetEasingFunc(etElasticEaseOut), &E::elasticEaseOut);
  EXPECT_EQ(E::GetEasingFunc(etQuadEaseIn), &E::quadEaseIn);
  EXPECT_EQ(E::GetEasingFunc(etSineEaseInOut), &E::sineEaseInOut);
  EXPECT_EQ(E::GetEasingFunc(TEasingType(21)), &E::quartEaseInOut);
  EXPECT_EQ(E::GetEasingFunc(TEasingType(28)), &E::quartEaseInOut);
  EXPECT_EQ(E::GetEasingFunc(TEasingType(-1)), &E::quartEaseInOut);
  EXPECT_EQ(E::GetEasingFunc(TEasingType(1000)), &E::quartEaseInOut);
}

TEST(Easing, GenerateValuesStopsShortOfTheEnd) {
  // With four steps the samples are p = i/4 for i = 0..3, so p = 1 is never produced. For
  // quadEaseIn with c = 100, the values are 100 * 0.25² = 6.25, 100 * 0.5² = 25 and 100 * 0.75² =
  // 56.25.
  TResultArray v = E::GenerateValues(100, 4, etQuadEaseIn);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_NEAR(double(v[0]), 0, 1e-12);
  EXPECT_NEAR(double(v[1]), 6.25, 1e-12);
  EXPECT_NEAR(double(v[2]), 25, 1e-12);
  EXPECT_NEAR(double(v[3]), 56.25, 1e-12);
  // Out-of-range ordinals use the fallback curve here too.
  TResultArray w = E::GenerateValues(100, 4, TEasingType(99));
  ASSERT_EQ(w.size(), 4u);
  // w[1] is the sample at p = 0.25, with start 0 and change 100.
  EXPECT_NEAR(double(w[1]), double(E::quartEaseInOut(0.25L, 0, 100)), 1e-12);
}

TEST(Easing, GenerateValuesWithoutStepsIsEmpty) {
  EXPECT_TRUE(E::GenerateValues(100, 0, etQuadEaseIn).empty());
  // A negative count is no steps, not a huge allocation.
  EXPECT_TRUE(E::GenerateValues(100, -1, etQuadEaseIn).empty());
  // The smallest int cannot be negated without overflow, so it checks that any negative count
  // yields an empty result.
  EXPECT_TRUE(E::GenerateValues(100, -2147483647 - 1, etSineEaseOut).empty());
}

}  // namespace
