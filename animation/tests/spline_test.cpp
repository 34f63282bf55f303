// The non-uniform spline: tangents, Hermite positions by path fraction, segment numbering and its limits.
#include "animation/spline/non_uniform_spline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr cQuat kIdentity(0.0f, 0.0f, 0.0f, 1.0f);

void ExpectNear(const cVector& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

TEST(Spline, CollinearEvenNodesHaveUnitTangentsAndLinearPositions) {
    NonUniformSpline spline;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(spline.AddNode(cVector(static_cast<float>(i), 0.0f, 0.0f, 1.0f), kIdentity));
    }
    ExpectNear(spline.GetPosition(0.25f), 0.5f, 0.0f, 0.0f);
    for (int i = 0; i < 3; ++i) {
        ExpectNear(spline.GetNode(i).m_Velocity, 1.0f, 0.0f, 0.0f);
    }
    ExpectNear(spline.GetPosition(1.5f), 2.0f, 0.0f, 0.0f);
    ExpectNear(spline.GetPosition(1.0f), 2.0f, 0.0f, 0.0f);
    ExpectNear(spline.GetPosition(0.0f), 0.0f, 0.0f, 0.0f);
}

TEST(Spline, UnevenSegmentsAreParametrisedByDistance) {
    // Segments of 1 and 3: a quarter of the path is the middle node.
    SmoothNonUniformSpline spline;
    (void)spline.AddNode(cVector(0.0f, 0.0f, 0.0f, 1.0f), kIdentity);
    (void)spline.AddNode(cVector(0.0f, 0.0f, 1.0f, 1.0f), kIdentity);
    (void)spline.AddNode(cVector(3.0f, 0.0f, 1.0f, 1.0f), kIdentity);
    EXPECT_FLOAT_EQ(spline.GetMaxDistance(), 4.0f);
    ExpectNear(spline.GetPosition(0.25f), 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(spline.GetCurrentNode(0.2f), 0);
    EXPECT_EQ(spline.GetCurrentNode(0.3f), 1);
}

TEST(Spline, SmallSplinesAnswerFixedValues) {
    NonUniformSpline spline;
    ExpectNear(spline.GetPosition(0.5f), 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(spline.GetOrient(0.5f).w, 1.0f);
    (void)spline.AddNode(cVector(1.0f, 2.0f, 3.0f, 1.0f), kIdentity);
    ExpectNear(spline.GetPosition(0.7f), 1.0f, 2.0f, 3.0f);
    (void)spline.AddNode(cVector(3.0f, 2.0f, 3.0f, 1.0f), kIdentity);
    ExpectNear(spline.GetPosition(0.5f), 2.0f, 2.0f, 3.0f);
    EXPECT_EQ(spline.GetCurrentNode(0.5f), 0);
    spline.Clear();
    EXPECT_EQ(spline.GetNumNodes(), 0);
}

TEST(Spline, CurrentNodeCountsSegmentsAndGivesTheNodeCountAtTheEnd) {
    NonUniformSpline spline;
    for (int i = 0; i < 5; ++i) {
        (void)spline.AddNode(cVector(static_cast<float>(i), 0.0f, 0.0f, 1.0f), kIdentity);
    }
    EXPECT_EQ(spline.GetCurrentNode(0.0f), 0);
    EXPECT_EQ(spline.GetCurrentNode(0.1f), 0);
    EXPECT_EQ(spline.GetCurrentNode(0.3f), 1);
    EXPECT_EQ(spline.GetCurrentNode(0.99f), 3);
    EXPECT_EQ(spline.GetCurrentNode(1.0f), 5);
    EXPECT_EQ(spline.GetCurrentNode(2.0f), 5);
}

TEST(Spline, HoldsSixtyFourNodesAndRefusesMore) {
    SmoothNonUniformSpline spline;
    for (int i = 0; i < NonUniformSpline::kMaxNodes; ++i) {
        ASSERT_TRUE(spline.AddNode(cVector(static_cast<float>(i), 0.0f, 0.0f, 1.0f), kIdentity)) << i;
    }
    EXPECT_FALSE(spline.AddNode(cVector(1000.0f, 0.0f, 0.0f, 1.0f), kIdentity));
    EXPECT_EQ(spline.GetNumNodes(), 64);
    EXPECT_FLOAT_EQ(spline.GetMaxDistance(), 63.0f);
    ExpectNear(spline.GetPosition(1.0f), 63.0f, 0.0f, 0.0f);
}

TEST(Spline, CoincidentNodesGiveFinitePositions) {
    SmoothNonUniformSpline spline;
    (void)spline.AddNode(cVector(0.0f, 0.0f, 0.0f, 1.0f), kIdentity);
    (void)spline.AddNode(cVector(0.0f, 0.0f, 0.0f, 1.0f), kIdentity);
    (void)spline.AddNode(cVector(2.0f, 0.0f, 0.0f, 1.0f), kIdentity);
    (void)spline.AddNode(cVector(2.0f, 0.0f, 0.0f, 1.0f), kIdentity);
    for (const float t : {0.0f, 0.1f, 0.5f, 0.9f, 1.0f}) {
        const cVector p = spline.GetPosition(t);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << t;
    }
    ExpectNear(spline.GetPosition(1.0f), 2.0f, 0.0f, 0.0f);
}

TEST(Spline, OrientationsBlendAcrossTheSegment) {
    NonUniformSpline spline;
    const float s = std::sqrt(0.5f);
    (void)spline.AddNode(cVector(0.0f, 0.0f, 0.0f, 1.0f), kIdentity);
    (void)spline.AddNode(cVector(1.0f, 0.0f, 0.0f, 1.0f), kIdentity);
    (void)spline.AddNode(cVector(2.0f, 0.0f, 0.0f, 1.0f), cQuat(0.0f, s, 0.0f, s));  // a quarter turn about Y
    const cQuat half = spline.GetOrient(0.75f);
    EXPECT_NEAR(half.y, std::sin(0.3926991f), 1e-4f);
    EXPECT_NEAR(half.w, std::cos(0.3926991f), 1e-4f);
}

}  // namespace
