// Triangle contact filters over masks and the capsule handlers' predicates.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "physics/collision/triangle_filters.h"

namespace triangle_filters_test {

using QV::Collision::Mask3;
using QV::Collision::MaskScalar;
using Vec3 = QV::Collision::FilterVector3;

// A lane counts as set when it is zero or positive, so 0.0f reads as true and a NaN as false.
bool Lane(const Mask3& m, int i) { return (i == 0 ? m.mX : (i == 1 ? m.mY : m.mZ)) >= 0.0f; }

struct Lanes {
    bool x;
    bool y;
    bool z;
};

// The right triangle v0 (0,0,0), v1 (1,0,0), v2 (0,1,0): normal +z.
const Vec3 kV0(0, 0, 0);
const Vec3 kV1(1, 0, 0);
const Vec3 kV2(0, 1, 0);

// The lanes of the result stand for v0, v1 and v2. One set lane names a vertex, two the edge
// between those vertices, and three the face itself.
Mask3 FeatureOf(const Vec3& d, const Vec3& v0 = kV0, const Vec3& v1 = kV1, const Vec3& v2 = kV2) {
    Mask3 out;
    QV::Collision::ComputeFeatureFromDirection_Branching(d, v0, v1, v2, 0.99985f, 0.05f, out);
    return out;
}

// True means the contact is discarded. A set lane in edges marks an active edge, and a set lane in
// vertices a disabled vertex.
bool Plain(const Vec3& d, const Mask3& f, const Mask3& edges, const Mask3& vertices, bool oneSided) {
    return QV::Collision::FilterTriangleContact_Branching(d, f, kV0, kV1, kV2, edges, vertices, MaskScalar(oneSided))
        .GetBool();
}
// Gives the verdict of the cosine filter on the same triangle, with the same meaning of true, so
// that the two can be compared line by line. k is 0.5 in each lane unless a caller passes another.
bool ByCosines(const Vec3& d, const Mask3& f, const Mask3& edges, const Mask3& vertices, bool oneSided,
               const Vec3& k = Vec3(0.5f, 0.5f, 0.5f)) {
    return QV::Collision::FilterTriangleContactByEdgeCosines_Branching(d, f, kV0, kV1, kV2, k, edges, vertices,
                                                                       MaskScalar(oneSided))
        .GetBool();
}

TEST(TriangleFilters, FeaturesOfDirections) {
    // The directions in the table have unit length: sqrt(0.5) squared twice adds up to 1, and for
    // v1 0.81 + 0.19 = 1. That last one lies between the outward normals of the two edges that
    // meet at v1, (0, -1, 0) and (0.707, 0.707, 0), so it belongs to the corner and to neither
    // edge.
    const float r2 = std::sqrt(0.5f);
    const struct {
        const char* what;
        Vec3 d;
        Lanes lanes;
    } cases[] = {
        {"along the normal", Vec3(0, 0, 1), {true, true, true}},
        {"against the normal", Vec3(0, 0, -1), {true, true, true}},
        {"across edge 0 (v0-v1)", Vec3(0, -1, 0), {true, true, false}},
        {"across edge 1 (v1-v2)", Vec3(r2, r2, 0), {false, true, true}},
        {"across edge 2 (v2-v0)", Vec3(-1, 0, 0), {true, false, true}},
        {"out through v0", Vec3(-r2, -r2, 0), {true, false, false}},
        {"out through v1", Vec3(0.9f, -0.43589f, 0), {false, true, false}},
    };
    for (const auto& c : cases) {
        const Mask3 m = FeatureOf(c.d);
        EXPECT_EQ(Lane(m, 0), c.lanes.x) << c.what;
        EXPECT_EQ(Lane(m, 1), c.lanes.y) << c.what;
        EXPECT_EQ(Lane(m, 2), c.lanes.z) << c.what;
    }
}

TEST(TriangleFilters, VerdictsByFlags) {
    const Mask3 none(false, false, false);
    const Mask3 all(true, true, true);
    const Vec3 down(0, 0, -1);
    // Against the normal: a two-sided triangle keeps it, a one-sided one discards it, in both filters.
    EXPECT_FALSE(Plain(down, FeatureOf(down), none, none, false));
    EXPECT_FALSE(ByCosines(down, FeatureOf(down), none, none, false));
    EXPECT_TRUE(Plain(down, FeatureOf(down), none, none, true));
    EXPECT_TRUE(ByCosines(down, FeatureOf(down), none, none, true));

    // Straight across edge 0 in the plane: discarded unless edge 0 is active.
    const Vec3 across(0, -1, 0);
    EXPECT_TRUE(Plain(across, FeatureOf(across), none, none, false));
    EXPECT_FALSE(Plain(across, FeatureOf(across), Mask3(true, false, false), none, false));

    // Out through v1, disabled: both filters discard.
    const Vec3 throughV1(0.9f, -0.43589f, 0);
    // With every edge active, a discard here can only come from the vertex mask. The last of the
    // three checks confirms it: with v1 enabled again the plain filter keeps the same contact.
    const Mask3 v1Off(false, true, false);
    EXPECT_TRUE(Plain(throughV1, FeatureOf(throughV1), all, v1Off, false));
    EXPECT_TRUE(ByCosines(throughV1, FeatureOf(throughV1), all, v1Off, false));
    EXPECT_FALSE(Plain(throughV1, FeatureOf(throughV1), all, none, false));

    // An empty mask: the plain filter keeps; the cosine filter judges it as vertex v2.
    EXPECT_FALSE(Plain(across, none, none, none, false));
    // Scaled to unit length this is about (-0.447, 0.894, 0), which lies between the outward
    // normals of the two edges that meet at v2.
    const Vec3 outward = Vec3(-0.5f, 1.0f, 0.0f) * (1.0f / std::sqrt(1.25f));
    EXPECT_TRUE(ByCosines(outward, none, none, none, false));
    // The check before shows only a discard; this one ties it to v2 by asking for the same verdict
    // as a mask with just the third lane set.
    EXPECT_EQ(ByCosines(outward, none, none, none, false), ByCosines(outward, Mask3(false, false, true), none, none, false));
}

TEST(TriangleFilters, AnObtuseTriangleCanLeaveNoFeature) {
    // v1 far out, v2 just above v0: an in-plane direction for which all three vertex comparisons hold.
    const Vec3 v0(0, 0, 0);
    const Vec3 v1(10, 0, 0);
    const Vec3 v2(1, 0.1f, 0);
    // Edge v2-v0 rises 0.1 over 1, so its outward normal stands at about 95.7 degrees. 97 degrees
    // is just past it, on the side of v0.
    const float angle = 97.0f * 3.14159265f / 180.0f;
    const Vec3 d(std::cos(angle), std::sin(angle), 0);
    const Mask3 m = FeatureOf(d, v0, v1, v2);
    // So an empty mask can come out of the feature step itself, and the filters do have to cope
    // with one.
    EXPECT_FALSE(Lane(m, 0) || Lane(m, 1) || Lane(m, 2));
}

TEST(TriangleFilters, Predicates) {
    using namespace QV::Collision::math;
    EXPECT_EQ(ClampMagnitude(5.0f, 2.0f), 2.0f);
    EXPECT_EQ(ClampMagnitude(-5.0f, 2.0f), -2.0f);
    EXPECT_EQ(ClampMagnitude(1.0f, 2.0f), 1.0f);
    EXPECT_TRUE(TestInZeroInterval(0.0f, 1.0f));
    // The upper bound is left out of the interval: 0 is inside, 1 is not.
    EXPECT_FALSE(TestInZeroInterval(1.0f, 1.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // An ordered comparison with a NaN is false, so these predicates answer no instead of letting
    // it through.
    EXPECT_FALSE(TestGreaterThan(nan, 0.0f));
    EXPECT_FALSE(TestNegative(nan));
    EXPECT_FALSE(TestMagnitudeLessThan(nan, 1.0f));
    EXPECT_TRUE(TestDotNegative(Vec3(1, 0, 0), Vec3(-1, 0, 0)));
    // The dot product is 2 and its square 4, which exceeds 3; the unsquared 2 would not.
    EXPECT_TRUE(TestDotSquaredGreaterThan(Vec3(2, 0, 0), Vec3(1, 0, 0), 3.0f));
    EXPECT_EQ(NegAbs(3.0f), -3.0f);
    EXPECT_EQ(NegateIfNegative_Positive(-1.0f, 2.0f), -2.0f);
    // The third value changes sign only when the first two differ in sign: -1 and 3 give -2, while
    // -1 and -3 leave 2.
    EXPECT_EQ(NegateIfSignsDiffer_Positive(-1.0f, 3.0f, 2.0f), -2.0f);
    EXPECT_EQ(NegateIfSignsDiffer_Positive(-1.0f, -3.0f, 2.0f), 2.0f);
}

}  // namespace triangle_filters_test
