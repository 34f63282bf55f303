/*
 * Checks the fast trigonometry and the scalar helpers in three ways: worked values, sweeps against
 * the double-precision library, and exact bit patterns. The sweeps bound the error, while the
 * pinned bits catch changes too small for any tolerance. The sweeps use assertions that stop at
 * the first bad input, so one fault does not print thousands of lines.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <initializer_list>

#include "foundation/maths/fast_trig.h"
#include "foundation/maths/scalar.h"

namespace maths_fast_trig_test {

using qtrig::kHalfPi;
using qtrig::kPi;
using qtrig::kTwoPi;

TEST(FastTrig, CosineCoefficientsAreTheSeriesTermsRoundedToFloat) {
    double factorial = 1.0;
    double sign = -1.0;
    for (int k = 0; k < 8; ++k) {
        // Builds (2k + 2)! step by step: 1 * 2 = 2 gives the term -1/2, then 2 * 3 * 4 = 24 gives
        // +1/24. Working in double leaves the conversion to float as the rounding that matters.
        factorial *= (2.0 * k + 1.0) * (2.0 * k + 2.0);
        EXPECT_EQ(gQtrigCosMults[k], static_cast<float>(sign / factorial)) << "term " << k;
        sign = -sign;
    }
}

TEST(FastTrig, WorkedValues) {
    struct Case {
        const char* what;
        float got;
        float expected;
        float tolerance;
    };
    // A tolerance of 0 demands the exact value. Arguments of acos beyond 1 or -1 are treated as
    // the nearer limit, so 2 gives 0 and -2 gives pi, not a NaN.
    const Case cases[] = {
        {"cos 0", qcosf(0.0f), 1.0f, 0.0f},
        {"cos pi", qcosf(kPi), -1.0f, 1e-6f},
        {"sin pi/2", qsinf(kHalfPi), 1.0f, 1e-6f},
        {"sin -1", qsinf(-1.0f), -0.841471f, 2e-6f},
        {"sin 0", qsinf(0.0f), 0.0f, 2e-7f},
        {"acos 1", qacosf(1.0f), 0.0f, 0.0f},
        {"acos -1", qacosf(-1.0f), kPi, 0.0f},
        {"acos 0", qacosf(0.0f), kHalfPi, 0.0f},
        {"acos 2", qacosf(2.0f), 0.0f, 0.0f},
        {"acos -2", qacosf(-2.0f), kPi, 0.0f},
        {"acos 0.5", qacosf(0.5f), 1.0471976f, 1e-5f},
        {"atan 1", qatanf(1.0f), 0.7853982f, 1e-5f},
        {"atan -4", qatanf(-4.0f), -1.3258177f, 1e-5f},
        {"sqrt 0", qsqrtf(0.0f), 0.0f, 0.0f},
        {"sqrt 16", qsqrtf(16.0f), 4.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.got, c.expected, c.tolerance) << c.what;
    }
    // Compares bits because -0.0 equals 0.0 in an ordinary comparison.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(qsqrtf(0.0f)), 0u);
}

TEST(FastTrig, CosineStaysWithinItsErrorBoundUpToTwenty) {
    for (int i = -2000; i <= 2000; ++i) {
        const float a = static_cast<float>(i) * 0.01f;
        ASSERT_NEAR(qcosf(a), std::cos(static_cast<double>(a)), 2e-6) << a;
        // Each side may be off by 2e-6, so the two may differ by twice that.
        ASSERT_NEAR(qcosf(-a), qcosf(a), 4e-6) << a;
        ASSERT_NEAR(qsinf(a), std::sin(static_cast<double>(a)), 4e-6) << a;
    }
}

TEST(FastTrig, ArcFunctionsAndSquareRootFollowTheLibraryClosely) {
    for (int i = -400; i <= 400; ++i) {
        const float t = static_cast<float>(i) * 0.05f;
        ASSERT_NEAR(qatanf(t), std::atan(static_cast<double>(t)), 1e-5) << t;
    }
    for (int i = -100; i <= 100; ++i) {
        const float x = static_cast<float>(i) * 0.01f;
        ASSERT_NEAR(qacosf(x), std::acos(static_cast<double>(x)), 1e-5) << x;
    }
    for (const float x : {1e-30f, 2.0f, 3.0f, 0.37f, 12345.678f, 1e30f}) {
        const double root = std::sqrt(static_cast<double>(x));
        // The inputs run from 1e-30 to 1e30, so the tolerance is scaled by the root; a fixed one
        // would be useless at one end or the other.
        EXPECT_NEAR(qsqrtf(x), root, root * 2e-7) << x;
    }
    // Must equal the library's result rounded to float, here 3 pi / 4, with the quadrant taken
    // from both signs.
    EXPECT_EQ(qfatan2(1.0f, -1.0f), static_cast<float>(std::atan2(1.0, -1.0)));
}

// Replays depend on these exact bits: a change of evaluation order or of fused operations shows here.
TEST(FastTrig, ResultsArePinnedToTheBit) {
    EXPECT_EQ(qcosf(1.0f), std::bit_cast<float>(0x3F0A5140u));
    EXPECT_EQ(qcosf(10.0f), std::bit_cast<float>(0xBF56CD66u));
    EXPECT_EQ(qatanf(0.5f), std::bit_cast<float>(0x3EED6377u));
    EXPECT_EQ(qatanf(3.0f), std::bit_cast<float>(0x3F9FE087u));
}

TEST(ScalarFunctions, AngleWrapping) {
    // Angles are brought into the range from 0 up to but not including 2 pi, so a full turn gives
    // exactly 0.
    EXPECT_NEAR(NormalizeAngle(-kHalfPi), 3.0f * kHalfPi, 1e-6f);
    EXPECT_EQ(NormalizeAngle(kTwoPi), 0.0f);
    EXPECT_NEAR(NormalizeAngle(7.0f), 7.0f - kTwoPi, 1e-6f);
    struct Case {
        float a;
        float b;
        float expected;
    };
    // The result is the shorter signed turn from a to b. From 0 to 3 pi / 2 that is -pi / 2, and
    // from 2 to -2 it is -4 + 2 pi, about 2.28. A half turn comes out as +pi in either direction.
    const Case cases[] = {
        {0.0f, 3.0f * kHalfPi, -kHalfPi},
        {0.0f, kPi, kPi},
        {0.0f, -kPi, kPi},
        {kPi, 0.0f, kPi},
        {1.0f, 1.5f, 0.5f},
        {0.0f, 7.0f, 7.0f - kTwoPi},
        {2.0f, -2.0f, kTwoPi - 4.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(MinimumAngleDiffence(c.a, c.b), c.expected, 2e-6f) << c.a << " -> " << c.b;
    }
}

TEST(ScalarFunctions, LerpShortCutsAndNoClamping) {
    EXPECT_EQ(Lerp(3.25f, 10.0f, 1e-8f), 3.25f);
    EXPECT_EQ(Lerp(2.0f, 2.0f + 1e-8f, 0.5f), 2.0f + 1e-8f);
    // t is not limited to 0..1: 2 * (10 - 0) + 0 = 20 lies beyond b. Callers that need a value
    // between the ends must limit t themselves.
    EXPECT_EQ(Lerp(0.0f, 10.0f, 2.0f), 20.0f);
    EXPECT_EQ(Lerp(0.0f, 10.0f, -0.5f), -5.0f);
    // One rounding: t (b - a) + a is fused, which a separate multiply and add would round to 0.432999998.
    EXPECT_EQ(Lerp(0.1f, 1.21000004f, 0.3f), 0.433000028f);
}

TEST(ScalarFunctions, SignMaximumAndAbsolute) {
    // Zero of either sign counts as positive, so the result is never 0 here and multiplying by it
    // cannot wipe out a value.
    EXPECT_EQ(Sgn(0.0f), 1.0f);
    EXPECT_EQ(Sgn(-0.0f), 1.0f);
    EXPECT_EQ(Sgn(-3.0f), -1.0f);
    EXPECT_EQ(fmax2(1.0f, 2.0f), 2.0f);
    EXPECT_EQ(fmax2(2.0f, 1.0f), 2.0f);
    EXPECT_EQ(fabs_f(-2.5f), 2.5f);
    EXPECT_EQ(fabs_f(2.5f), 2.5f);
}

}  // namespace maths_fast_trig_test
