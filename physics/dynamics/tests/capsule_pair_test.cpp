// Closest points and contacts of two capsule cores: crossing, coaxial, side by side and antiparallel.
#include <gtest/gtest.h>

#include "physics/dynamics/capsule_pair.h"

namespace capsule_pair_test {

using zt::collision::CapsuleClosestPoints;
using zt::collision::CapsuleContact;
using zt::collision::CapsuleCore;
using Vec3 = CapsuleCore::Vector3;

// Compares each component on its own, within 1e-5.
void ExpectNear(const Vec3& v, const Vec3& expected) {
    EXPECT_NEAR(v.x, expected.x, 1e-5f);
    EXPECT_NEAR(v.y, expected.y, 1e-5f);
    EXPECT_NEAR(v.z, expected.z, 1e-5f);
}

TEST(CapsulePairs, CrossingAxesMakeOneContactWithinReach) {
    // A core is a centre, a unit axis and a half length: this one runs from x = -5 to 5.
    const CapsuleCore a{Vec3(0, 0, 0), Vec3(1, 0, 0), 5.0f};
    const CapsuleCore b{Vec3(0, 0, 0.5f), Vec3(0, 1, 0), 5.0f};
    const CapsuleClosestPoints points = zt::collision::FindCapsuleClosestPoints(a, b);
    ASSERT_EQ(points.count, 1);
    ExpectNear(points.pA, Vec3(0, 0, 0));
    ExpectNear(points.pB, Vec3(0, 0, 0.5f));
    // The last argument limits the distance between the cores, not the gap between the surfaces:
    // the cores are 0.5 apart, so 0.4 refuses them although the surfaces are only 0.5 - 0.1 - 0.2
    // = 0.2 apart.
    EXPECT_EQ(zt::collision::MakeCapsuleContact(points, 0.1f, 0.2f, 0.4f).count, 0);

    const CapsuleContact contact = zt::collision::MakeCapsuleContact(points, 0.1f, 0.2f, 0.6f);
    ASSERT_EQ(contact.count, 1);
    ExpectNear(contact.normal, Vec3(0, 0, 1));
    // Contact points lie on the surfaces, each moved from its core along the normal by its own
    // radius: 0 + 0.1 on A and 0.5 - 0.2 = 0.3 on B.
    ExpectNear(contact.pointsA[0], Vec3(0, 0, 0.1f));
    ExpectNear(contact.pointsB[0], Vec3(0, 0, 0.3f));

    // Beyond A's end: the end's point and the nearest point of B.
    const CapsuleCore past{Vec3(7, 0, 0.5f), Vec3(0, 0.6f, 0.8f), 1.0f};
    // A stops at x = 5, short of B at x = 7. Projecting (5, 0, 0) on B's axis gives -0.5 * 0.8 =
    // -0.4, and B's centre moved by that is (7, -0.24, 0.18).
    const CapsuleClosestPoints end = zt::collision::FindCapsuleClosestPoints(a, past);
    ASSERT_EQ(end.count, 1);
    ExpectNear(end.pA, Vec3(5, 0, 0));
    ExpectNear(end.pB, Vec3(7, -0.24f, 0.18f));
}

TEST(CapsulePairs, CoaxialCoresEndToEndMeetAtTheirEnds) {
    // A ends at z = 1 and B begins at 1.6 - 0.5 = 1.1. The axes are parallel but the cores do not
    // overlap along them, so there is one point, at a distance of 0.1.
    const CapsuleCore a{Vec3(0, 0, 0), Vec3(0, 0, 1), 1.0f};
    const CapsuleCore b{Vec3(0, 0, 1.6f), Vec3(0, 0, 1), 0.5f};
    const CapsuleClosestPoints points = zt::collision::FindCapsuleClosestPoints(a, b);
    ASSERT_EQ(points.count, 1);
    ExpectNear(points.pA, Vec3(0, 0, 1));
    ExpectNear(points.pB, Vec3(0, 0, 1.1f));
    EXPECT_EQ(zt::collision::MakeCapsuleContact(points, 0.0f, 0.0f, 0.11f).count, 1);
    EXPECT_EQ(zt::collision::MakeCapsuleContact(points, 0.0f, 0.0f, 0.09f).count, 0);
}

TEST(CapsulePairs, SideBySideCoresMakeTwoPointsOnOneNormalWhicheverWayBPoints) {
    const CapsuleCore a{Vec3(0, 0, 0), Vec3(1, 0, 0), 1.0f};
    // B covers x from -0.7 to 1.3 and A from -1 to 1, so the shared stretch runs from -0.7 to 1;
    // its two ends become the two points.
    const CapsuleCore same{Vec3(0.3f, 0.5f, 0), Vec3(1, 0, 0), 1.0f};
    const CapsuleCore flipped{Vec3(0.3f, 0.5f, 0), Vec3(-1, 0, 0), 1.0f};
    // Both directions of B must give the same points in the same order, so the order follows A's
    // axis.
    for (const CapsuleCore* b : {&same, &flipped}) {
        const CapsuleClosestPoints points = zt::collision::FindCapsuleClosestPoints(a, *b);
        ASSERT_EQ(points.count, 2);
        ExpectNear(points.pA, Vec3(-0.7f, 0, 0));
        ExpectNear(points.pB, Vec3(-0.7f, 0.5f, 0));
        ExpectNear(points.qA, Vec3(1, 0, 0));
        ExpectNear(points.qB, Vec3(1, 0.5f, 0));
        const CapsuleContact contact = zt::collision::MakeCapsuleContact(points, 0.2f, 0.2f, 0.6f);
        ASSERT_EQ(contact.count, 2);
        ExpectNear(contact.normal, Vec3(0, 1, 0));
        ExpectNear(contact.pointsA[1], Vec3(1, 0.2f, 0));
        ExpectNear(contact.pointsB[1], Vec3(1, 0.3f, 0));
    }
}

TEST(CapsulePairs, CoresAlmostTouchingMakeNoContact) {
    const CapsuleCore a{Vec3(0, 0, 0), Vec3(1, 0, 0), 1.0f};
    // The cores are 0.03 apart, far within the limit of 2, and the radii overlap deeply. There is
    // still no contact: the normal comes from the line between the closest points, which is very
    // short here.
    const CapsuleCore b{Vec3(0, 0.03f, 0), Vec3(0, 0, 1), 1.0f};
    EXPECT_EQ(zt::collision::MakeCapsuleContact(zt::collision::FindCapsuleClosestPoints(a, b), 0.5f, 0.5f, 2.0f).count,
              0);
}

}  // namespace capsule_pair_test
