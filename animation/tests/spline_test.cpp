// The non-uniform spline: tangents, Hermite positions by path fraction, segment numbering, storage.
#include "animation/spline/non_uniform_spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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
        spline.AddNode(cVector(static_cast<float>(i), 0.0f, 0.0f, 1.0f), kIdentity);
    }
    // The path is 2 long, so 0.25 of it is 0.5 along X. No call to BuildSpline is needed before
    // reading.
    ExpectNear(spline.GetPosition(0.25f), 0.5f, 0.0f, 0.0f);
    for (int i = 0; i < 3; ++i) {
        ExpectNear(spline.GetNode(i).m_Velocity, 1.0f, 0.0f, 0.0f);
    }
    // Fractions past the end are held at the last node.
    ExpectNear(spline.GetPosition(1.5f), 2.0f, 0.0f, 0.0f);
    ExpectNear(spline.GetPosition(1.0f), 2.0f, 0.0f, 0.0f);
    ExpectNear(spline.GetPosition(0.0f), 0.0f, 0.0f, 0.0f);
}

TEST(Spline, UnevenSegmentsAreParametrisedByDistance) {
    // Segments of 1 and 3: a quarter of the path is the middle node.
    SmoothNonUniformSpline spline;
    spline.AddNode(cVector(0.0f, 0.0f, 0.0f, 1.0f), kIdentity);
    spline.AddNode(cVector(0.0f, 0.0f, 1.0f, 1.0f), kIdentity);
    spline.AddNode(cVector(3.0f, 0.0f, 1.0f, 1.0f), kIdentity);
    EXPECT_FLOAT_EQ(spline.GetMaxDistance(), 4.0f);
    ExpectNear(spline.GetPosition(0.25f), 0.0f, 0.0f, 1.0f);
    // 0.2 * 4 = 0.8 is still inside the first segment, which has length 1; 0.3 * 4 = 1.2 is past
    // it.
    EXPECT_EQ(spline.GetCurrentNode(0.2f), 0);
    EXPECT_EQ(spline.GetCurrentNode(0.3f), 1);
}

TEST(Spline, SmallSplinesAnswerFixedValues) {
    NonUniformSpline spline;
    // Without nodes the answers are the zero position and the identity turn. One node gives its
    // own position at 0.7, and two give the line between them: (1 + 3) / 2 = 2.
    ExpectNear(spline.GetPosition(0.5f), 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(spline.GetOrient(0.5f).w, 1.0f);
    spline.AddNode(cVector(1.0f, 2.0f, 3.0f, 1.0f), kIdentity);
    ExpectNear(spline.GetPosition(0.7f), 1.0f, 2.0f, 3.0f);
    spline.AddNode(cVector(3.0f, 2.0f, 3.0f, 1.0f), kIdentity);
    ExpectNear(spline.GetPosition(0.5f), 2.0f, 2.0f, 3.0f);
    EXPECT_EQ(spline.GetCurrentNode(0.5f), 0);
    spline.Clear();
    EXPECT_EQ(spline.GetNumNodes(), 0);
}

TEST(Spline, CurrentNodeCountsSegmentsAndGivesTheNodeCountAtTheEnd) {
    NonUniformSpline spline;
    for (int i = 0; i < 5; ++i) {
        spline.AddNode(cVector(static_cast<float>(i), 0.0f, 0.0f, 1.0f), kIdentity);
    }
    // With four unit segments, 0.3 * 4 = 1.2 lies in segment 1 and 0.99 * 4 = 3.96 in segment 3.
    // From 1.0 on the result is 5, one past the last node index, so check it before using it as an
    // index.
    EXPECT_EQ(spline.GetCurrentNode(0.0f), 0);
    EXPECT_EQ(spline.GetCurrentNode(0.1f), 0);
    EXPECT_EQ(spline.GetCurrentNode(0.3f), 1);
    EXPECT_EQ(spline.GetCurrentNode(0.99f), 3);
    EXPECT_EQ(spline.GetCurrentNode(1.0f), 5);
    EXPECT_EQ(spline.GetCurrentNode(2.0f), 5);
}

// One relaxation pass computed from a copy of the velocities, as a reference for the spline's own.
std::vector<cVector> ReferencePass(const SmoothNonUniformSpline& spline, const std::vector<cVector>& v) {
    const int n = spline.GetNumNodes();
    const auto p = [&](int i) { return spline.GetNode(i).m_Position; };
    const auto d = [&](int i) { return spline.GetNode(i).m_Distance; };
    // The tangent at the start of segment i that makes the Hermite curve's second derivative zero
    // there, given the tangent at the other end; end(i) mirrors it for the segment before. A step
    // of 1 with d = 1 and v = 1 gives (3 - 1) / 2 = 1, so an even straight line stays unchanged.
    const auto start = [&](int i) { return ((p(i + 1) - p(i)) * (3.0f / d(i)) - v[i + 1]) * 0.5f; };
    const auto end = [&](int i) { return ((p(i) - p(i - 1)) * (3.0f / d(i - 1)) - v[i - 1]) * 0.5f; };
    std::vector<cVector> next(v.size());
    // The first node has no segment before it and the last has none after it, so each uses the one
    // form that stays in range.
    next[0] = start(0);
    for (int i = 1; i <= n - 2; ++i) {
        // Each side is weighted by the length of the other, so the shorter segment counts more:
        // lengths 1 before and 3 after give start a quarter and end three quarters.
        next[i] = (start(i) * d(i - 1) + end(i) * d(i)) * (1.0f / (d(i - 1) + d(i)));
    }
    next[n - 1] = end(n - 1);
    return next;
}

TEST(Spline, NodesBeyondTheInlineRoomMoveToTheHeapAndSmoothAsBefore) {
    SmoothNonUniformSpline spline;
    const auto zigzag = [](int i) {
        return cVector(static_cast<float>(i), (i % 2) * 0.5f + (i % 3) * 0.25f, 0.0f, 1.0f);
    };
    for (int i = 0; i < NonUniformSpline::kInlineNodes; ++i) {
        spline.AddNode(zigzag(i), kIdentity);
    }
    EXPECT_FALSE(spline.IsOnHeap());
    for (int i = NonUniformSpline::kInlineNodes; i < 45; ++i) {
        spline.AddNode(zigzag(i), kIdentity);
    }
    EXPECT_TRUE(spline.IsOnHeap());
    ASSERT_EQ(spline.GetNumNodes(), 45);
    EXPECT_FLOAT_EQ(spline.GetNode(0).m_Position.y, 0.0f) << "the inline nodes came along";
    EXPECT_FLOAT_EQ(spline.GetNode(41).m_Position.y, zigzag(41).y);

    // Supplies the tangents as they are before smoothing; three reference passes over them must
    // match what the smooth spline builds.
    NonUniformSpline plain;
    for (int i = 0; i < 45; ++i) {
        plain.AddNode(zigzag(i), kIdentity);
    }
    plain.BuildSpline();
    std::vector<cVector> expected;
    for (int i = 0; i < 45; ++i) {
        expected.push_back(plain.GetNode(i).m_Velocity);
    }
    for (int pass = 0; pass < 3; ++pass) {
        // The smooth spline has not been built yet: the pass takes only positions and segment
        // lengths from it, and the tangents from expected.
        expected = ReferencePass(spline, expected);
    }
    spline.BuildSpline();
    for (int i = 0; i < 45; ++i) {
        ExpectNear(spline.GetNode(i).m_Velocity, expected[i].x, expected[i].y, expected[i].z);
    }
    ExpectNear(spline.GetPosition(1.0f), 44.0f, zigzag(44).y, 0.0f);
    // Clear also gives up the heap room, and the spline has to work again from its first new node.
    spline.Clear();
    EXPECT_FALSE(spline.IsOnHeap());
    spline.AddNode(zigzag(3), kIdentity);
    ExpectNear(spline.GetPosition(0.5f), 3.0f, zigzag(3).y, 0.0f);
}

TEST(Spline, CoincidentNodesGiveFinitePositions) {
    SmoothNonUniformSpline spline;
    // The segment lengths are 0, 2 and 0, so dividing by a length without a guard would give
    // infinities or NaN.
    spline.AddNode(cVector(0.0f, 0.0f, 0.0f, 1.0f), kIdentity);
    spline.AddNode(cVector(0.0f, 0.0f, 0.0f, 1.0f), kIdentity);
    spline.AddNode(cVector(2.0f, 0.0f, 0.0f, 1.0f), kIdentity);
    spline.AddNode(cVector(2.0f, 0.0f, 0.0f, 1.0f), kIdentity);
    for (const float t : {0.0f, 0.1f, 0.5f, 0.9f, 1.0f}) {
        const cVector p = spline.GetPosition(t);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << t;
    }
    ExpectNear(spline.GetPosition(1.0f), 2.0f, 0.0f, 0.0f);
}

TEST(Spline, OrientationsBlendAcrossTheSegment) {
    NonUniformSpline spline;
    const float s = std::sqrt(0.5f);
    spline.AddNode(cVector(0.0f, 0.0f, 0.0f, 1.0f), kIdentity);
    spline.AddNode(cVector(1.0f, 0.0f, 0.0f, 1.0f), kIdentity);
    spline.AddNode(cVector(2.0f, 0.0f, 0.0f, 1.0f), cQuat(0.0f, s, 0.0f, s));  // a quarter turn about Y
    // The path is 2 long, so 0.75 of it is 1.5, the middle of the second segment. Half of the 90
    // degree turn is 45 degrees, and a quaternion holds the sine and cosine of half its angle:
    // 22.5 degrees, or 0.3926991 radians.
    const cQuat half = spline.GetOrient(0.75f);
    EXPECT_NEAR(half.y, std::sin(0.3926991f), 1e-4f);
    EXPECT_NEAR(half.w, std::cos(0.3926991f), 1e-4f);
}

}  // namespace
