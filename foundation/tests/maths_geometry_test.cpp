/*
 * Checks the geometric helpers that build frames and quaternions from directions, read Euler
 * angles back, and find nearest points and intersections. Results mostly arrive through an out
 * parameter, while a return value or region number tells the caller how to read it. Many cases
 * therefore preset the output with a marker and check whether a failed call left it alone. The
 * degenerate inputs, such as a parallel up vector, a zero-length segment or a line that ends on a
 * plane, fix what callers get back in those cases.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/maths/fast_trig.h"
#include "foundation/maths/geometry.h"
#include "foundation/tests/maths_expect.h"

namespace maths_geometry_test {

using maths_expect::ExpectMatrixNear;
using maths_expect::ExpectQuatNear;
using maths_expect::ExpectVectorNear;
using maths_expect::ExpectXyzNear;

TEST(Geometry, LookAtBuildsAFrameAndDegeneratesForAParallelUp) {
    cMatrix m;
    LookAt(cVector(0, 0, 0), cVector(0, 0, 5), cVector(0, 1, 0), m);
    ExpectMatrixNear(m, maths_expect::IdentityMatrix(), 0.0f);
    LookAt(cVector(1, 1, 1), cVector(4, 1, 1), cVector(0, 1, 0), m);  // looking along +X
    // The z axis is the normalised direction from the first point to the second, (3, 0, 0) scaled
    // to length 1.
    ExpectVectorNear(m.za, cVector(1, 0, 0, 0), 1e-6f);
    // The x axis is up cross z: (0, 1, 0) x (1, 0, 0) = (0, 0, -1). The y axis follows as z cross
    // x.
    ExpectVectorNear(m.xa, cVector(0, 0, -1, 0), 1e-6f);
    ExpectVectorNear(m.ya, cVector(0, 1, 0, 0), 1e-6f);
    // The viewing position (1, 1, 1) is not stored: the frame is a pure rotation, and a caller who
    // wants it placed must set the translation.
    ExpectVectorNear(m.wa, cVector(0, 0, 0, 1), 0.0f);
    LookAt(cVector(0, 0, 0), cVector(0, 3, 0), cVector(0, 1, 0), m);
    // With up parallel to the view the cross product is zero, so two rows collapse and the matrix
    // is no rotation. Callers must choose another up vector in that case.
    ExpectVectorNear(m.xa, VectorZero, 0.0f);
    ExpectVectorNear(m.ya, VectorZero, 0.0f);
}

TEST(Geometry, DirectionToQuaternionPutsZAlongTheDirection) {
    cQuat q;
    DirectionVector2Quaternion(cVector(1, 0, 0), q);
    ExpectQuatNear(q, 0, -0.70710677f, 0, 0.70710677f, 1e-6f);
    // The direction need not have unit length: (1, 2, -3) divided by the square root of 14 is the
    // z row expected below.
    DirectionVector2Quaternion(cVector(1, 2, -3), q);
    cMatrix m;
    q.ToMatrix(m);
    ExpectXyzNear(m.za, 0.26726124f, 0.5345225f, -0.8017837f, 1e-5f);
}

TEST(Geometry, SlerpOfDirections) {
    cVector out(7, 7, 7, 7);
    Slerp(cVector(0, 0, 1), cVector(1, 0, 0), 0.5f, out);
    ExpectVectorNear(out, cVector(0.70710677f, 0, 0.70710677f, 0), 1e-5f);
    cQuat q;
    // Lengths 2 and 3 do not matter, and at t = 1 the result equals the quaternion for +X in the
    // test above.
    Slerp(cVector(0, 0, 2), cVector(3, 0, 0), 1.0f, q);
    ExpectQuatNear(q, 0, -0.70710677f, 0, 0.70710677f, 1e-5f);
}

TEST(Geometry, EulerAnglesUndoBuildRotate) {
    cMatrix m;
    m.BuildRotate(cVector(0.3f, 0.5f, 0.7f));
    cVector out(0, 0, 0, 9);
    EulerFromMatrix(m, out);
    // The angles come back negated relative to the ones given to BuildRotate, so they cannot be
    // fed back unchanged. The 9 in w is not touched.
    ExpectVectorNear(out, cVector(-0.3f, -0.5f, -0.7f, 9), 1e-5f);

    // Near a quarter turn in y the first angle absorbs the roll and the last is 0.
    m.BuildRotate(cVector(0.2f, qtrig::kHalfPi, 0.0f));
    EulerFromMatrix(m, out);
    EXPECT_EQ(out.z, 0.0f);
    // The tolerance is loose because the sine is flat near a quarter turn: a rounding error of
    // 6e-8 there shifts the angle by about 3.5e-4.
    EXPECT_NEAR(out.y, -qtrig::kHalfPi, 1e-3f);

    // ToMatrix of a turn about X by 0.4 is BuildRotateX(0.4).
    cQuat q;
    q.Build(VectorXAxis, 0.4f);
    EulerFromQuaternion(q, out);
    ExpectXyzNear(out, -0.4f, 0, 0, 1e-5f);
}

TEST(Geometry, AngleBetweenAndSafeNormalise) {
    EXPECT_NEAR(AngleBetween(cVector(1, 0, 0), cVector(-2, 0, 0)), qtrig::kPi, 1e-6f);
    // A zero vector has no direction; the answer is then a quarter turn, with nothing to tell the
    // caller that it is a fallback.
    EXPECT_EQ(AngleBetween(cVector(1, 0, 0), VectorZero), qtrig::kHalfPi);
    EXPECT_NEAR(AngleBetween(cVector(1, 0, 0), cVector(1, 1, 0)), 0.7853982f, 1e-5f);

    cVector out(5, 5, 5, 5);
    // A length of 1e-4 already counts as too short. The output keeps its old value, so the return
    // value must be checked before it is used.
    EXPECT_FALSE(SafeNormalise(cVector(1e-4f, 0, 0), out));
    ExpectVectorNear(out, cVector(5, 5, 5, 5), 0.0f);
    // The length comes from x, y and z alone, 5 for a 3-4-5 triangle; the 2 in w is replaced by 0.
    EXPECT_TRUE(SafeNormalise(cVector(0, 3, 4, 2), out));
    ExpectVectorNear(out, cVector(0, 0.6f, 0.8f, 0), 1e-7f);
    cVector v(0, 0, 2, 3);
    EXPECT_TRUE(SafeNormalise(v));
    ExpectVectorNear(v, cVector(0, 0, 1, 0), 0.0f);
}

TEST(Geometry, NearestPointOnLineSegment) {
    struct Case {
        cVector p;
        cVector expected;
    };
    const cVector a(0, 0, 0);
    const cVector b(4, 0, 0);
    // The projection parameter is clamped to 0..1: 5 / 4 becomes 1, -1 / 4 becomes 0, and 1 / 4
    // gives (1, 0, 0).
    const Case cases[] = {
        {cVector(5, 2, 3), cVector(4, 0, 0)},
        {cVector(-1, 2, 3), cVector(0, 0, 0)},
        {cVector(1, 2, 3), cVector(1, 0, 0)},
    };
    for (const Case& c : cases) {
        ExpectXyzNear(NearestPointOnLineSegment(a, b, c.p), c.expected.x, c.expected.y, c.expected.z, 0.0f);
    }
    // Both ends coincide, so the squared length is 0 and a projection would divide by it; the
    // start point is expected instead.
    ExpectXyzNear(NearestPointOnLineSegment(a, a, cVector(1, 1, 1)), 0, 0, 0, 0.0f);
}

TEST(Geometry, Line2DIntersectionInTheXZPlane) {
    struct Case {
        const char* what;
        cVector b1;
        cVector b2;
        Intersection result;
        cVector point;
    };
    // The first line lies at y = 5 and the second at y = 0, yet they count as crossing: y plays no
    // part in the test, and the result takes it from the first line.
    const cVector a1(0, 5, 0);
    const cVector a2(4, 5, 0);
    const cVector untouched(9, 9, 9, 9);
    // The two lines are treated differently. A crossing outside the second segment or beyond a2 is
    // still written and gets its own result code, but one behind a1 reports False and leaves the
    // output alone.
    const Case cases[] = {
        {"crossing", cVector(2, 0, -1), cVector(2, 0, 1), Intersection_True, cVector(2, 5, 0, 0)},
        {"outside b", cVector(2, 0, 1), cVector(2, 0, 3), Intersection_Outside2, cVector(2, 5, 0, 0)},
        {"beyond a2", cVector(6, 0, -1), cVector(6, 0, 1), Intersection_Outside1, cVector(6, 5, 0, 0)},
        {"behind a1", cVector(-2, 0, -1), cVector(-2, 0, 1), Intersection_False, untouched},
        {"parallel", cVector(0, 0, 1), cVector(4, 0, 1), Intersection_False, untouched},
    };
    for (const Case& c : cases) {
        cVector out = untouched;
        EXPECT_EQ(Line2DIntersection(a1, a2, c.b1, c.b2, out), c.result) << c.what;
        ExpectVectorNear(out, c.point, 1e-6f);
    }
}

TEST(Geometry, ClosestPointOnTriangleByRegion) {
    struct Case {
        cVector p;
        cVector expected;
        std::int32_t region;
    };
    // The w values mark the corners. A result at a corner carries that corner's w, while points on
    // an edge or inside come back with w = 0.
    const cVector a(0, 0, 0, 0.5f);
    const cVector b(4, 0, 0, 1.5f);
    const cVector c(0, 0, 4, 2.5f);
    // The region is -1 for a point over the face; otherwise it is 0 for corner a or edge ab, 1 for
    // b or bc, and 2 for c or ca.
    const Case cases[] = {
        {cVector(3, 0, 3), cVector(2, 0, 2, 0), 1},
        {cVector(1, 7, 1), cVector(1, 0, 1, 0), -1},
        {cVector(6, 2, -1), b, 1},
        {cVector(-1, 0, -1), a, 0},
        {cVector(-1, 3, 6), c, 2},
        {cVector(2, 1, -3), cVector(2, 0, 0, 0), 0},
        {cVector(-2, 0, 1), cVector(0, 0, 1, 0), 2},
    };
    for (const Case& tc : cases) {
        cVector out;
        // 99 is not one of the regions, so a call that failed to write the number would be
        // noticed.
        std::int32_t region = 99;
        const cVector& returned = ClosestPointOnTri(tc.p, a, b, c, out, &region);
        EXPECT_EQ(&returned, &out);
        ExpectVectorNear(out, tc.expected, 1e-6f);
        EXPECT_EQ(region, tc.region);
    }
    cVector out;
    ClosestPointOnTri(cVector(1, 7, 1), a, b, c, out);  // no region pointer
    ExpectVectorNear(out, cVector(1, 0, 1, 0), 1e-6f);
}

TEST(Geometry, PlaneLineIntersectionExcludesTheEnds) {
    const cVector pp(0, 2, 0);
    const cVector n(0, 1, 0);
    cVector out(9, 9, 9, 9);
    // The segment rises from y = 0 to 4 and meets the plane at t = 0.5. The end's w of 3 is not
    // interpolated; w is 0.
    EXPECT_TRUE(PlaneLineIntersection(pp, n, cVector(1, 0, 1), cVector(1, 4, 1, 3), out));
    ExpectVectorNear(out, cVector(1, 2, 1, 0), 1e-6f);
    // Restores the marker, so the final check covers all three failing calls at once.
    out = cVector(9, 9, 9, 9);
    EXPECT_FALSE(PlaneLineIntersection(pp, n, cVector(1, 0, 1), cVector(1, 2, 1), out));  // ends on the plane
    EXPECT_FALSE(PlaneLineIntersection(pp, n, cVector(1, 3, 1), cVector(1, 4, 1), out));  // does not reach it
    EXPECT_FALSE(PlaneLineIntersection(pp, n, cVector(0, 0, 0), cVector(5, 0.0001f, 0), out));  // nearly parallel
    ExpectVectorNear(out, cVector(9, 9, 9, 9), 0.0f);
}

}  // namespace maths_geometry_test
