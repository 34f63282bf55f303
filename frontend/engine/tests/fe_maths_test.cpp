/*
 * Checks the front end's matrix, quaternion, scalar and vector helpers against values worked out
 * by hand or taken from the standard library. Sample numbers the sixteen elements 1 to 16, so a
 * swapped or transposed element shows up when ExpectMatrixEq compares two matrices. The tests
 * share no state and may run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "frontend/engine/feng/fe_maths.h"

namespace {

FEMatrix4 Sample() {
    FEMatrix4 m;
    float v = 1.0f;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            m.At(r, c) = v++;
        }
    }
    return m;
}

void ExpectMatrixEq(const FEMatrix4& a, const FEMatrix4& b) {
    // Stepping on from m11 needs the sixteen floats to lie side by side in memory.
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ((&a.m11)[i], (&b.m11)[i]) << i;
    }
}

TEST(FEMathsTest, MatrixProductsAndPointForm) {
    const FEMatrix4 id;
    const FEMatrix4 m = Sample();
    FEMatrix4 out;
    FEMultMatrix(out, id, m);
    ExpectMatrixEq(out, m);
    FEMultMatrix(out, m, id);
    ExpectMatrixEq(out, m);

    // out = b × a: a translation applied after a scale moves the scaled point.
    FEMatrix4 scale;
    scale.m11 = 2.0f;
    FEMatrix4 move;
    move.m41 = 5.0f;
    FEMatrix4 both = scale;
    // x = 1 is scaled to 2 and then moved to 7; the other order would give (1 + 5) × 2 = 12. Using
    // both as operand and result checks that no element is overwritten before it is read.
    FEMultMatrix(both, move, both);  // scale × move, in place
    FEVector3 p;
    FEMultMatrix(p, both, FEVector3{1.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(p.x, 7.0f);

    // The fourth column and m44 must not affect a transformed point: there is no divide by w.
    FEMatrix4 skewed;
    skewed.m14 = skewed.m24 = skewed.m34 = 9.0f;
    skewed.m44 = 3.0f;
    FEMultMatrix(p, skewed, FEVector3{1.0f, 2.0f, 3.0f});
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.z, 3.0f);
}

TEST(FEMathsTest, QuaternionMatrixAndProduct) {
    ExpectMatrixEq(FEQuaternion{}.GetMatrix(), FEMatrix4{});
    // √0.5 is the sine and cosine of 45°, half the angle, so this quaternion turns 90° about z and
    // its square 180°.
    const float s = std::sqrt(0.5f);
    const FEQuaternion quarterZ{0.0f, 0.0f, s, s};
    FEVector3 p;
    FEMultMatrix(p, quarterZ.GetMatrix(), FEVector3{1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 1.0f, 1e-6f);
    const FEQuaternion half = quarterZ * quarterZ;
    EXPECT_NEAR(half.z, 1.0f, 1e-6f);
    EXPECT_NEAR(half.w, 0.0f, 1e-6f);
}

TEST(FEMathsTest, ScalarFunctions) {
    EXPECT_EQ(FEngSqrt(0.0f), 0.0f);
    EXPECT_EQ(FEngInvSqrt(0.0f), std::numeric_limits<float>::infinity());
    EXPECT_NEAR(FEngSqrt(2.0f), std::sqrt(2.0f), 1e-6f);
    EXPECT_NEAR(FEngSin(1.5707964f), 1.0f, 1e-6f);
    EXPECT_NEAR(FEngSin(0.5f), std::sin(0.5f), 1e-5f);
    EXPECT_NEAR(FEngSin(3.0f), std::sin(3.0f), 1e-5f);
    EXPECT_NEAR(FEngACos(1.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(FEngACos(-1.0f), 3.14159265f, 1e-6f);
    EXPECT_FLOAT_EQ(FEngACos(0.0f), 1.5707964f);
    EXPECT_NEAR(FEngACos(0.5f), std::acos(0.5f), 1e-4f);
    EXPECT_NEAR(FEngACos(-0.9f), std::acos(-0.9f), 1e-4f);
    EXPECT_TRUE(Close(1.0f, 1.05f, 0.1f));
    EXPECT_FALSE(Close(3, 5, 1));
}

TEST(FEMathsTest, BisectAndQuadBounds) {
    // Opposite vectors sum to zero, which has no direction, so a fixed answer along z is expected.
    const FEVector3 up = BisectVector({1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f});
    EXPECT_EQ(up.z, 1.0f);
    const FEVector3 half = BisectVector({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    EXPECT_NEAR(half.x, std::sqrt(0.5f), 1e-5f);
    FEQuad q{{{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}}};
    FEMatrix4 move;
    move.m41 = -1.0f;
    q.MultMatrix(move);
    EXPECT_EQ(q.GetMinX(), -1.0f);
    EXPECT_EQ(q.GetMaxX(), 1.0f);
    EXPECT_EQ(q.GetMaxY(), 3.0f);
    EXPECT_EQ(q.GetMinY(), 0.0f);
}

}  // namespace
