// The pose-adjusting skeleton: evaluation order, lazy model matrices, scaling in and out, setting bones in
// model space, and two-bone IK reaching, straightening and refusing degenerate chains.
#include "animation/skeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

cMatrix SkelTestAt(float x, float y, float z) {
    cMatrix m;
    m.BuildIdentity();
    m.wa = cVector(x, y, z, 1.0f);
    return m;
}

float SkelTestDistance(const cVector& a, const cVector& b) {
    return (a - b).Length();
}

// Looks at all sixteen components, because a division by a zero length could leave a NaN in an
// axis while the position still looks right.
bool SkelTestFinite(const cMatrix& m) {
    for (const cVector* r : {&m.xa, &m.ya, &m.za, &m.wa}) {
        if (!std::isfinite(r->x) || !std::isfinite(r->y) || !std::isfinite(r->z) || !std::isfinite(r->w)) {
            return false;
        }
    }
    return true;
}

// A leg: root 0, hip 1, knee 2, ankle 3 and a toe 4 under the ankle, all unrotated.
struct SkelTestLeg {
    SkelTestLeg() {
        for (const short parent : {-1, 0, 1, 2, 3}) {
            hierarchy.AddParentIndex(parent);
        }
        hierarchy.AllParentIndicesAdded();
        // Model-space positions: hip at y = 2, knee at 1 and ankle at 0, so both leg bones have
        // length 1 and the leg starts fully straight.
        bones = {SkelTestAt(0, 0, 0), SkelTestAt(0, 2, 0), SkelTestAt(0, 1, 0), SkelTestAt(0, 0, 0),
                 SkelTestAt(0, 0, 0.2f)};
    }
    [[nodiscard]] SkeletonIKSetup Setup(const cVector& target) const {
        SkeletonIKSetup setup;
        setup.m_UnknownBendAxisLS = cVector(1.0f, 0.0f, 0.0f, 0.0f);
        setup.m_TargetPlacedBonePositionMS = target;
        setup.m_FixedBoneIndex = 1;
        setup.m_UnknownBoneIndex = 2;
        setup.m_PlacedBoneIndex = 3;
        setup.m_Gain = 1.0f;
        // Limits the distance from hip to ankle to 0.98 * (1 + 1) = 1.96, just short of a straight
        // leg.
        setup.m_MaximumStraightness = 0.98f;
        return setup;
    }
    SkeletonHierarchy hierarchy;
    std::vector<cMatrix> bones;
};

TEST(Skeleton, TheHierarchyOrdersDepthFirstAndSurvivesBadParents) {
    SkeletonHierarchy h;
    // 0 root; 1 and 3 under 0; 2 under 1; 4 its own parent; 5 names a bone that does not exist.
    for (const short parent : {-1, 0, 1, 0, 4, 40}) {
        h.AddParentIndex(parent);
    }
    h.AllParentIndicesAdded();
    // Each pair is a bone index and its depth. Bone 2 comes before bone 3 because the branch under
    // bone 1 is finished first.
    const int expected[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(h.GetOrderEntry(i).m_OriginalArrayIndex, expected[i][0]) << i;
        EXPECT_EQ(h.GetOrderEntry(i).m_Depth, expected[i][1]) << i;
    }
    EXPECT_EQ(h.GetOrderEntry(4).m_OriginalArrayIndex, HierarchyBone::kEmpty) << "4 and 5 are not under bone 0";
    EXPECT_EQ(h.GetParent(4), -1);
    EXPECT_EQ(h.GetParent(5), -1);

    // Past the limit nothing is added.
    SkeletonHierarchy full;
    // Each bone hangs from the one before it, and bone 0 gets parent -1, so the last bone kept has
    // depth kSkeletonMaxBones - 1.
    for (int i = 0; i < kSkeletonMaxBones + 3; ++i) {
        full.AddParentIndex(static_cast<short>(i - 1));
    }
    full.AllParentIndicesAdded();
    EXPECT_EQ(full.GetNumBones(), kSkeletonMaxBones);
    EXPECT_EQ(full.GetOrderEntry(kSkeletonMaxBones - 1).m_Depth, kSkeletonMaxBones - 1);

    // A bone that is its own parent evaluates as a root, without looping.
    std::vector<cMatrix> bones(6, SkelTestAt(1, 2, 3));
    Skeleton skeleton(bones.data(), nullptr, 0, h, Skeleton::kAccurate, 1.0f);
    skeleton.SetBoneLocalSpace(4, SkelTestAt(5, 0, 0));
    EXPECT_EQ(skeleton.GetBoneModelSpace(4).wa.x, 5.0f);
}

TEST(Skeleton, ScalesInAndOutOnlyBeyondATolerance) {
    // The tolerance lies between the first two cases: 1.0005 leaves y at 2, while 1.002 gives 2 *
    // 1.002 = 2.004.
    const struct {
        float scale;
        float y;
    } cases[] = {{1.0005f, 2.0f}, {1.002f, 2.004f}, {0.5f, 1.0f}};
    for (const auto& c : cases) {
        SkelTestLeg leg;
        Skeleton skeleton(leg.bones.data(), nullptr, 0, leg.hierarchy, Skeleton::kFast, c.scale);
        EXPECT_FLOAT_EQ(leg.bones[1].wa.y, c.y) << c.scale;
        EXPECT_FLOAT_EQ(skeleton.GetBoneLocalSpace(2).wa.y, -c.y / 2.0f) << "locals in the scaled pose";
        // The inverse scale has to fall under the same tolerance: 1 / 1.0005 is about 0.9995 and
        // is ignored too, so a pose that was not scaled in is not scaled out.
        skeleton.FinaliseAndScale(1.0f / c.scale);
        EXPECT_NEAR(leg.bones[1].wa.y, 2.0f, 1e-5f) << c.scale;
        EXPECT_EQ(leg.bones[1].wa.w, 1.0f);
    }
}

TEST(Skeleton, LocalChangesReachChildrenOnlyWhenRead) {
    SkelTestLeg leg;
    Skeleton skeleton(leg.bones.data(), nullptr, 0, leg.hierarchy, Skeleton::kAccurate, 1.0f);
    skeleton.SetBoneLocalSpace(1, SkelTestAt(1, 2, 0));
    EXPECT_EQ(leg.bones[3].wa.x, 0.0f) << "not evaluated yet";
    EXPECT_TRUE(skeleton.IsDirty(3));
    // Reading the ankle evaluates the chain above it: hip at (1, 2, 0), knee at (1, 1, 0), ankle
    // at (1, 0, 0).
    EXPECT_EQ(skeleton.GetBoneModelSpace(3).wa.x, 1.0f);
    EXPECT_EQ(leg.bones[4].wa.x, 0.0f) << "the toe waits for its own read";
    skeleton.SetBoneLocalSpace(99, SkelTestAt(9, 9, 9));  // ignored
    skeleton.ReevaluateAllBones();
    EXPECT_EQ(leg.bones[4].wa.x, 1.0f);
    EXPECT_FLOAT_EQ(leg.bones[4].wa.z, 0.2f);
}

TEST(Skeleton, SettingABoneInModelSpaceMovesOrKeepsItsChildren) {
    for (const bool propagate : {true, false}) {
        SkelTestLeg leg;
        Skeleton skeleton(leg.bones.data(), nullptr, 0, leg.hierarchy, Skeleton::kAccurate, 1.0f);
        // The knee moves from x = 0 to 0.5. With propagation the ankle keeps its local offset and
        // moves along to 0.5; without it the ankle stays at 0, so its local x becomes 0 - 0.5 =
        // -0.5.
        skeleton.SetBoneModelSpace(2, SkelTestAt(0.5f, 1, 0), propagate);
        EXPECT_FLOAT_EQ(skeleton.GetBoneModelSpace(3).wa.x, propagate ? 0.5f : 0.0f) << propagate;
        EXPECT_FLOAT_EQ(skeleton.GetBoneLocalSpace(3).wa.x, propagate ? 0.0f : -0.5f) << propagate;
    }
    // Axes far from unit length are normalised; within the tolerance they are kept.
    SkelTestLeg leg;
    Skeleton skeleton(leg.bones.data(), nullptr, 0, leg.hierarchy, Skeleton::kAccurate, 1.0f);
    cMatrix m;
    m.BuildScale(2.0f);
    skeleton.SetBoneModelSpace(2, m, true);
    EXPECT_EQ(leg.bones[2].xa.x, 1.0f);
    // The squared axis length is then about 1.0005, inside the tolerance, so the value must come
    // back exactly as it was set.
    const float nearUnit = std::sqrt(1.0005f);
    m.BuildScale(nearUnit);
    skeleton.SetBoneModelSpace(2, m, true);
    EXPECT_EQ(leg.bones[2].ya.y, nearUnit);
}

TEST(Skeleton, TwoBoneIkReachesOrStraightensAndKeepsBoneLengths) {
    // The hip is at y = 2. The target out of reach is 3 away, so the ankle stops 1.96 down the
    // same line, at y = 0.04. Half way, a gain of 0.5 takes it from y = 0 to half of 1. With no
    // gain it stays at y = 0, although that is 2 from the hip and beyond the 1.96 limit.
    const struct {
        const char* name;
        cVector target;
        float gain;
        cVector placed;  // where the ankle ends
    } cases[] = {
        {"reachable", cVector(0, 0.5f, 0), 1.0f, cVector(0, 0.5f, 0)},
        {"out of reach", cVector(0, -1, 0), 1.0f, cVector(0, 2 - 1.96f, 0)},
        {"half way", cVector(0, 1, 0), 0.5f, cVector(0, 0.5f, 0)},
        {"no gain", cVector(0, 1.5f, 0), 0.0f, cVector(0, 0, 0)},
        {"sideways", cVector(0, 1, -1), 1.0f, cVector(0, 1, -1)},
    };
    for (const auto& c : cases) {
        SkelTestLeg leg;
        Skeleton skeleton(leg.bones.data(), nullptr, 0, leg.hierarchy, Skeleton::kAccurate, 1.0f);
        SkeletonIKSetup setup = leg.Setup(c.target);
        setup.m_Gain = c.gain;
        ASSERT_TRUE(skeleton.TwoBoneIK(setup)) << c.name;
        // Model matrices are evaluated lazily, so the pose is finalised before the array is read
        // directly; otherwise the toe could still hold its old matrix.
        skeleton.FinaliseAndScale(1.0f);
        const cVector hip = leg.bones[1].wa;
        const cVector knee = leg.bones[2].wa;
        const cVector ankle = leg.bones[3].wa;
        EXPECT_NEAR(SkelTestDistance(ankle, c.placed), 0.0f, 1e-4f) << c.name;
        EXPECT_NEAR(SkelTestDistance(knee, hip), 1.0f, 1e-4f) << c.name;
        EXPECT_NEAR(SkelTestDistance(ankle, knee), 1.0f, 1e-4f) << c.name;
        EXPECT_NEAR(SkelTestDistance(leg.bones[4].wa, ankle), 0.2f, 1e-4f) << c.name << ": the toe follows";
        EXPECT_NEAR(hip.y, 2.0f, 1e-6f) << c.name << ": the fixed bone stays";
        for (const cMatrix& bone : leg.bones) {
            EXPECT_TRUE(SkelTestFinite(bone)) << c.name;
        }
    }
    // The knee bends to the side of the bend axis x the direction to the target: (1, 0, 0) x down = -z.
    SkelTestLeg leg;
    Skeleton skeleton(leg.bones.data(), nullptr, 0, leg.hierarchy, Skeleton::kAccurate, 1.0f);
    ASSERT_TRUE(skeleton.TwoBoneIK(leg.Setup(cVector(0, 0.5f, 0))));
    const cVector knee = skeleton.GetBoneModelSpace(2).wa;
    // The target is 1.5 from the hip and both bones have length 1, so the knee sits level with the
    // middle, 0.75 down, and Pythagoras gives the offset: sqrt(1 - 0.5625), about 0.661.
    EXPECT_NEAR(knee.y, 2.0f - 0.75f, 1e-5f);
    EXPECT_NEAR(knee.z, -std::sqrt(1.0f - 0.75f * 0.75f), 1e-5f);
}

TEST(Skeleton, DegenerateChainsLeaveThePoseUnchanged) {
    // The cases take away, in turn, the upper bone's length, the lower bone's length, the
    // direction to the target, the bend plane (an axis parallel to that direction gives a zero
    // cross product) and the bone itself, as index 7 is past the five bones.
    const struct {
        const char* name;
        cVector knee;
        cVector target;
        cVector axis;
        short placed;
    } cases[] = {
        {"knee on the hip", cVector(0, 2, 0), cVector(0, 0.5f, 0), cVector(1, 0, 0), 3},
        {"knee on the ankle", cVector(0, 0, 0), cVector(0, 0.5f, 0), cVector(1, 0, 0), 3},
        {"target on the hip", cVector(0, 1, 0), cVector(0, 2, 0), cVector(1, 0, 0), 3},
        {"axis along the target", cVector(0, 1, 0), cVector(0, 0.5f, 0), cVector(0, 1, 0), 3},
        {"no such bone", cVector(0, 1, 0), cVector(0, 0.5f, 0), cVector(1, 0, 0), 7},
    };
    for (const auto& c : cases) {
        SkelTestLeg leg;
        leg.bones[2].wa = cVector(c.knee.x, c.knee.y, c.knee.z, 1.0f);
        // Copied after the knee is moved and before the skeleton is built, so it holds the pose
        // that a refused solve must leave.
        const std::vector<cMatrix> before = leg.bones;
        Skeleton skeleton(leg.bones.data(), nullptr, 0, leg.hierarchy, Skeleton::kAccurate, 1.0f);
        SkeletonIKSetup setup = leg.Setup(c.target);
        setup.m_UnknownBendAxisLS = c.axis;
        setup.m_PlacedBoneIndex = c.placed;
        EXPECT_FALSE(skeleton.TwoBoneIK(setup)) << c.name;
        skeleton.FinaliseAndScale(1.0f);
        for (std::size_t i = 0; i < before.size(); ++i) {
            // The comparison is exact: a refused solve may not leave even a rounding change. The
            // xa check catches a rotation that moved no position.
            EXPECT_EQ(SkelTestDistance(leg.bones[i].wa, before[i].wa), 0.0f) << c.name << " bone " << i;
            EXPECT_EQ(leg.bones[i].xa.x, 1.0f) << c.name << " bone " << i;
        }
    }
}

}  // namespace
