// Cubic Bezier chains: parameters, evaluation, nearest searches and lengths.
#include "entities/hybrids/bezier_attribute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A straight chain along y, one unit of y per third of a segment, so that points and lengths are exact.
std::vector<cVector> StraightChain(int segments) {
    std::vector<cVector> vectors;
    // Neighbouring segments share an anchor, so a chain takes 3 * segments + 1 vectors, and the
    // inclusive bound adds the closing anchor. Two segments give y 0 to 6, with anchors at indices
    // 0, 3 and 6.
    for (int k = 0; k <= 3 * segments; ++k) {
        vectors.emplace_back(0.0f, static_cast<float>(k), 0.0f, 0.0f);
    }
    return vectors;
}

// Leaves w out of the comparison, because an anchor's w can hold a cumulative length. A test that
// cares about w checks it directly.
void ExpectNear(const cVector& actual, const cVector& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST(BezierAttribute, GlobalParameterMapsUniformlyBySegmentAndClamps) {
    // The inner points sit at exact thirds, so y equals u along the single segment and the
    // expected values can be read off directly.
    std::vector<cVector> one{{0, 0, 0}, {0, 1.0f / 3, 0}, {0, 2.0f / 3, 0}, {0, 1, 0}};
    const BezierAttribute curve(one.data(), 4);
    EXPECT_EQ(curve.GetControlPointCount(), 2);
    // At t = 1 the result stays on the last segment with u = 1 instead of moving to a segment that
    // does not exist. Values of t outside 0 to 1 are clamped to the nearer end.
    const struct {
        float t;
        std::int32_t i;
        float u;
    } cases[] = {{0.5f, 0, 0.5f}, {1.0f, 0, 1.0f}, {-3.0f, 0, 0.0f}, {7.0f, 0, 1.0f}};
    for (const auto& c : cases) {
        // Both outputs start at a value no case expects, so a call that fails to write them is
        // noticed.
        std::int32_t i = -9;
        float u = -9.0f;
        curve.ConvertTToIU(c.t, i, u);
        EXPECT_EQ(i, c.i) << c.t;
        EXPECT_FLOAT_EQ(u, c.u) << c.t;
    }
    ExpectNear(curve.Evaluate(0.5f), cVector(0, 0.5f, 0));

    std::vector<cVector> three = StraightChain(3);
    const BezierAttribute longer(three.data(), static_cast<std::uint32_t>(three.size()));
    std::int32_t i = 0;
    float u = 0.0f;
    // With three segments t is scaled by 3: 0.5 becomes 1.5, which is segment 1 at u = 0.5. The
    // way back is (1 + 0.5) / 3 = 0.5.
    longer.ConvertTToIU(0.5f, i, u);
    EXPECT_EQ(i, 1);
    EXPECT_NEAR(u, 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(longer.ConvertIUToT(1, 0.5f), 0.5f);
}

TEST(BezierAttribute, SegmentEndsAreTheAnchorsAndTangentsAreUnitOrZero) {
    // Two curved segments share the anchor at index 3, so segment 0 at u = 1 and segment 1 at u =
    // 0 must give the same point.
    std::vector<cVector> vectors{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}, {5, 3, 2}, {6, 4, 4}};
    const BezierAttribute curve(vectors.data(), 7);
    ExpectNear(curve.EvaluateFromControlPoint(0, 0.0f), vectors[0]);
    ExpectNear(curve.EvaluateFromControlPoint(0, 1.0f), vectors[3]);
    ExpectNear(curve.EvaluateFromControlPoint(1, 0.0f), vectors[3]);
    ExpectNear(curve.EvaluateFromControlPoint(1, 1.0f), vectors[6]);
    ExpectNear(curve.EvaluateFromControlPoint(1, 4.0f), vectors[6]);  // u clamped
    EXPECT_EQ(curve.Evaluate(0.0f).w, 0.0f);

    const cVector tangent = curve.GetPointTangent(0, 0.3f);
    // The dot product of the tangent with itself is its squared length, so 1 here means a unit
    // vector. At u = 0 the direction is from the first anchor to the control vector after it,
    // which is (1, 0, 0).
    EXPECT_NEAR(tangent.Dot(tangent), 1.0f, 1e-5f);
    ExpectNear(curve.GetPointTangent(0, 0.0f), cVector(1, 0, 0));

    // All four vectors coincide, so the derivative is zero and there is no direction to normalise.
    // The tangent must then be a zero vector and not the result of dividing by a zero length.
    std::vector<cVector> point(4, cVector(2, 2, 2, 0));
    const BezierAttribute still(point.data(), 4);
    ExpectNear(still.GetPointTangent(0.5f), cVector(0, 0, 0));
}

// One to three vectors would make segment -1 and divide by anchors - 1 = 0: such a curve is empty.
TEST(BezierAttribute, FewerThanTwoAnchorsIsAnEmptyCurve) {
    for (std::uint32_t count = 0; count <= 3; ++count) {
        std::vector<cVector> vectors(count, cVector(1, 2, 3, 0));
        BezierAttribute curve(count > 0 ? vectors.data() : nullptr, count);
        SCOPED_TRACE(count);
        EXPECT_TRUE(curve.IsEmpty());
        // Starts away from zero, so the checks below show that an empty curve still writes both
        // outputs.
        std::int32_t i = 5;
        float u = 5.0f;
        curve.ConvertTToIU(0.7f, i, u);
        EXPECT_EQ(i, 0);
        EXPECT_EQ(u, 0.0f);
        ExpectNear(curve.Evaluate(0.7f), cVector(0, 0, 0));
        ExpectNear(curve.GetPointTangent(0.7f), cVector(0, 0, 0));
        // An empty curve answers 0, which is also a valid anchor index. A caller that needs to
        // tell the two apart has to ask IsEmpty first.
        EXPECT_EQ(curve.GetClosestControlPoint(cVector(1, 2, 3), false, true), 0);
        ExpectNear(curve.GetClosestPointOnSpline(cVector(1, 2, 3), i, u), cVector(0, 0, 0));
        EXPECT_EQ(curve.GetLength(), 0.0f);
        EXPECT_EQ(curve.GetDataIncludingLength(), nullptr);
        EXPECT_EQ(curve.GetLocatorOnBezierDnC(cVector(1, 2, 3), 8), 0.0f);
        cVector point(9, 9, 9);
        EXPECT_EQ(curve.IncrementTByDistance(0.2f, 1.0f, point, false), 0.0f);
        ExpectNear(point, cVector(0, 0, 0));
        // The increment is zero here, so sampling ahead by it must end at once.
        float t = -1.0f;
        ExpectNear(curve.IncrementTToClosestWorldPosition(cVector(1, 2, 3), 0.3f, t, false, false), cVector(0, 0, 0));
        // The starting t comes back unchanged, since an empty curve has nowhere to move to.
        EXPECT_FLOAT_EQ(t, 0.3f);
    }
}

TEST(BezierAttribute, ClosestAnchorHonoursTheLastAnchorAndTheHeightBand) {
    std::vector<cVector> vectors = StraightChain(2);  // anchors at y 0, 3 and 6
    const BezierAttribute curve(vectors.data(), static_cast<std::uint32_t>(vectors.size()));
    // The last argument decides whether the final anchor takes part. Without it the candidates are
    // y 0 and 3, so y 10 picks index 1; with it y 6 wins as index 2. The result counts anchors, so
    // index 2 stands for vectors[6].
    EXPECT_EQ(curve.GetClosestControlPoint(cVector(0, 10, 0), false, false), 1);
    EXPECT_EQ(curve.GetClosestControlPoint(cVector(0, 10, 0), false, true), 2);
    EXPECT_EQ(curve.GetClosestControlPoint(cVector(0, 1.5f, 0), false, true), 0);  // a tie keeps the lower

    // Only an anchor whose height band (its own and its neighbours' y, 1.0 below, 0.5 above) holds the
    // position's y counts.
    std::vector<cVector> flat{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {10, 0, 0}, {11, 0, 0}, {12, 0, 0}, {20, 10, 0}};
    const BezierAttribute steps(flat.data(), 7);
    // The anchors are (0,0,0), (10,0,0) and (20,10,0). Without the band the plain distance
    // decides: the squares are about 98, 198 and 400, so anchor 0 wins.
    EXPECT_EQ(steps.GetClosestControlPoint(cVector(0, 9.9f, 0), false, true), 0);
    // Anchor 0 and its neighbour both lie at y 0, so its band is -1 to 0.5 and excludes 9.9.
    // Anchors 1 and 2 see both y 0 and y 10, which gives -1 to 10.5, and anchor 1 is the nearer of
    // the two.
    EXPECT_EQ(steps.GetClosestControlPoint(cVector(0, 9.9f, 0), true, true), 1);
    EXPECT_EQ(steps.GetClosestControlPoint(cVector(20, 10.4f, 0), true, true), 2);
    EXPECT_EQ(steps.GetClosestControlPoint(cVector(20, 10.6f, 0), true, true), 0);  // no band holds it
}

TEST(BezierAttribute, ClosestPointSearchesEverySegmentUpToTheLastAnchor) {
    std::vector<cVector> vectors = StraightChain(3);  // sized exactly: a read beyond the last anchor is caught
    BezierAttribute curve(vectors.data(), static_cast<std::uint32_t>(vectors.size()));
    std::int32_t i = -1;
    float u = -1.0f;
    // The offset of 2 in x is perpendicular to the chain and does not move the nearest point.
    // Segment 2 runs from y 6 to 9, so 7.5 lies at u = 1.5 / 3 = 0.5.
    ExpectNear(curve.GetClosestPointOnSpline(cVector(2, 7.5f, 0), i, u), cVector(0, 7.5f, 0));
    EXPECT_EQ(i, 2);
    EXPECT_NEAR(u, 0.5f, 1e-4f);
    // A position past the end resolves to the last anchor, given as segment 2 with u = 1 and not
    // as a segment 3.
    ExpectNear(curve.GetClosestPointOnSpline(cVector(0, 50, 0), i, u), cVector(0, 9, 0));
    EXPECT_EQ(i, 2);
    EXPECT_NEAR(u, 1.0f, 1e-4f);
    // GetUOnSegment answers within one segment, 1.2 / 3 = 0.4, while the next two calls answer
    // along the whole chain of 9 units: 6 / 9 and 4.5 / 9.
    EXPECT_NEAR(curve.GetUOnSegment(0, cVector(0, 1.2f, 0)), 0.4f, 1e-4f);
    EXPECT_NEAR(curve.GetLocatorOnBezierDnC(cVector(0, 6, 0), 30), 2.0f / 3.0f, 1e-4f);
    // This search is held to a wider tolerance: 0.02 in t is 0.18 units of y on this chain.
    EXPECT_NEAR(curve.GetTOnBezierIterate(cVector(0, 4.5f, 0)), 0.5f, 0.02f);
}

TEST(BezierAttribute, LengthsAreComputedOnceIntoTheAnchors) {
    std::vector<cVector> vectors = StraightChain(2);
    // The curve works on the caller's vectors without copying them, which is why the lengths show
    // up in this array below. The array has to outlive the curve.
    BezierAttribute curve(vectors.data(), static_cast<std::uint32_t>(vectors.size()));
    EXPECT_NEAR(curve.GetLength(), 6.0f, 1e-4f);
    EXPECT_EQ(vectors[0].w, 0.0f);
    EXPECT_NEAR(vectors[3].w, 3.0f, 1e-4f);
    EXPECT_NEAR(vectors[6].w, 6.0f, 1e-4f);
    vectors[6].w = 42.0f;  // present lengths are read, not recomputed
    EXPECT_EQ(curve.GetLength(), 42.0f);
    // The true length is put back so that the remaining checks again rest on correct anchor
    // values.
    vectors[6].w = 6.0f;
    // The length up to anchor 1 is 3, and half of the next segment adds 1.5. In the call below, t
    // = 0.25 over two segments is segment 0 at u = 0.5, hence 1.5.
    EXPECT_NEAR(curve.GetCummulativeLengthToControlPoint(1, 0.5f), 4.5f, 1e-3f);
    EXPECT_NEAR(curve.GetCummulativeLengthToControlPoint(0.25f), 1.5f, 1e-3f);
}

TEST(BezierAttribute, StepsByDistanceAndSamplesAheadForTheNearestPoint) {
    std::vector<cVector> vectors = StraightChain(3);  // 9 units long, uniform speed
    const BezierAttribute curve(vectors.data(), static_cast<std::uint32_t>(vectors.size()));
    cVector point;
    // The return value is the change in t, not the new t: 0.9 of 9 units is 0.1. A negative
    // distance steps backwards, so -1.8 gives -0.2.
    EXPECT_NEAR(curve.IncrementTByDistance(0.2f, 0.9f, point, false), 0.1f, 1e-3f);
    EXPECT_NEAR(curve.IncrementTByDistance(0.5f, -1.8f, point, false), -0.2f, 1e-3f);
    // A zero distance returns exactly zero but still writes the point for the current t, here y =
    // 0.5 * 9 = 4.5.
    EXPECT_EQ(curve.IncrementTByDistance(0.5f, 0.0f, point, false), 0.0f);
    ExpectNear(point, cVector(0, 4.5f, 0));

    float t = -1.0f;
    // The search starts at t = 0.5, which is y 4.5, and has to move ahead to y 5.4, so the t it
    // writes is 5.4 / 9 = 0.6.
    ExpectNear(curve.IncrementTToClosestWorldPosition(cVector(1, 5.4f, 0), 0.5f, t, false, false), cVector(0, 5.4f, 0));
    EXPECT_NEAR(t, 0.6f, 1e-3f);
}

}  // namespace
