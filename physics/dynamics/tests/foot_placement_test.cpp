// Foot placement over a leg the test builds and ground the test describes: flat ground, a step, nothing
// below; the damped gain, the toe's ground plane, the lock's release and the foot's tilt.
#include "physics/dynamics/foot_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Ground as heights by x: each step covers x from its start on (the last that applies wins); no step, no hit.
class FootTestGround final : public FootPlacement::RayCastInterface {
public:
    struct Step {
        float fromX;
        float y;
    };
    bool CastRay(const cVector& start, const cVector& end, float& hitFraction, cVector& hitNormal) override {
        ++mCasts;
        const Step* under = nullptr;
        for (const Step& step : mSteps) {
            if (start.x >= step.fromX) {
                under = &step;
            }
        }
        if (under == nullptr || start.y < under->y || end.y > under->y) {
            return false;
        }
        hitFraction = (start.y - under->y) / (start.y - end.y);
        hitNormal = mNormal;
        return true;
    }
    std::vector<Step> mSteps;
    cVector mNormal{0.0f, 1.0f, 0.0f, 0.0f};
    int mCasts = 0;
};

// Root 0, hip 1, knee 2 (bent forward), ankle 3, toe 4; the character's frame placed at x.
struct FootTestLeg {
    explicit FootTestLeg(float x) {
        for (const short parent : {-1, 0, 1, 2, 3}) {
            hierarchy.AddParentIndex(parent);
        }
        hierarchy.AllParentIndicesAdded();
        const cVector at[] = {{0, 0, 0}, {0.1f, 0.9f, 0}, {0.1f, 0.5f, 0.05f}, {0.1f, 0.1f, 0}, {0.1f, 0, 0.15f}};
        for (const cVector& p : at) {
            cMatrix m;
            m.BuildIdentity();
            m.wa = cVector(p.x, p.y, p.z, 1.0f);
            bones.push_back(m);
        }
        frame.BuildIdentity();
        frame.wa = cVector(x, 0.0f, 0.0f, 1.0f);
        FootPlacement::SetupInfo setup;
        setup.m_TwoBoneIkSetup.m_UnknownBendAxisLS = cVector(-1.0f, 0.0f, 0.0f, 0.0f);
        setup.m_TwoBoneIkSetup.m_FixedBoneIndex = 1;
        setup.m_TwoBoneIkSetup.m_UnknownBoneIndex = 2;
        setup.m_TwoBoneIkSetup.m_PlacedBoneIndex = 3;
        setup.m_TwoBoneIkSetup.m_MaximumStraightness = 0.99f;
        setup.m_ToeIx = 4;
        setup.m_AnkleHeightMax = 0.3f;
        setup.m_AnkleHeightMin = -0.2f;
        setup.m_CosineClockwiseMaxFootRotateAngle = 0.90631f;
        setup.m_CosineAntiMaxFootRotateAngle = 0.707f;
        foot.Init(setup);
        input.m_pWorldFrame = &frame;
        input.m_On = true;
        input.m_GainOnOff = 1.0f;
        input.m_pRaycastInterface = &ground;
    }
    // One call over a fresh skeleton of the animated pose; the pose solved, unscaled.
    std::vector<cMatrix> Process() {
        std::vector<cMatrix> pose = bones;
        Skeleton skeleton(pose.data(), nullptr, 0, hierarchy, Skeleton::kAccurate, 1.0f);
        foot.ProcessFootPlacement(input, output, skeleton);
        skeleton.FinaliseAndScale(1.0f);
        return pose;
    }
    SkeletonHierarchy hierarchy;
    std::vector<cMatrix> bones;
    cMatrix frame;
    FootTestGround ground;
    FootPlacement foot;
    FootPlacement::Input input;
    FootPlacement::Output output;
};

TEST(FootPlacement, TheAnkleFollowsTheGroundBelowIt) {
    const struct {
        const char* name;
        std::vector<FootTestGround::Step> steps;
        float frameX;
        bool found;
        float ankleY;
    } cases[] = {
        {"flat ground", {{-10.0f, 0.0f}}, 0.0f, true, 0.1f},
        {"on a step", {{-10.0f, 0.0f}, {0.0f, 0.15f}}, 0.0f, true, 0.25f},
        {"before the step", {{-10.0f, 0.0f}, {0.0f, 0.15f}}, -0.6f, true, 0.1f},
        {"a step down, out of reach", {{-10.0f, -0.1f}}, 0.0f, true, 0.9f - 0.99f * 2.0f * std::sqrt(0.1625f)},
        {"a step too high", {{-10.0f, 0.5f}}, 0.0f, true, 0.1f},
        {"nothing below", {}, 0.0f, false, 0.1f},
    };
    for (const auto& c : cases) {
        FootTestLeg leg(c.frameX);
        leg.ground.mSteps = c.steps;
        const std::vector<cMatrix> pose = leg.Process();
        EXPECT_EQ(leg.output.m_FloorFound, c.found) << c.name;
        EXPECT_NEAR(pose[3].wa.y, c.ankleY, 1e-4f) << c.name;
        EXPECT_NEAR(pose[3].wa.x, 0.1f, 1e-4f) << c.name;
        EXPECT_NEAR((pose[2].wa - pose[1].wa).Length(), (leg.bones[2].wa - leg.bones[1].wa).Length(), 1e-4f) << c.name;
        EXPECT_NEAR((pose[3].wa - pose[2].wa).Length(), (leg.bones[3].wa - leg.bones[2].wa).Length(), 1e-4f) << c.name;
    }
    FootTestLeg leg(0.0f);
    leg.ground.mSteps = {{-10.0f, 0.15f}};
    (void)leg.Process();
    EXPECT_NEAR(leg.output.m_FootDisplacement, 0.15f, 1e-5f);
    EXPECT_NEAR(leg.output.m_ActualGroundHeightWS, 0.15f, 1e-5f);
    EXPECT_NEAR(leg.foot.m_PreviousWSGroundY, 0.15f, 1e-5f);
}

TEST(FootPlacement, TheGainFadesInAndOutAtItsRate) {
    FootTestLeg leg(0.0f);
    leg.ground.mSteps = {{-10.0f, 0.0f}};
    leg.input.m_GainOnOff = 0.5f;
    for (const float expected : {0.5f, 0.75f, 0.875f}) {
        (void)leg.Process();
        EXPECT_FLOAT_EQ(leg.foot.m_DampedGain, expected);
    }
    leg.ground.mSteps.clear();
    float previous = leg.foot.m_DampedGain;
    int calls = 0;
    while (leg.foot.m_DampedGain > 0.0f && calls < 20) {
        (void)leg.Process();
        ++calls;
        if (leg.foot.m_DampedGain > 0.0f) {
            EXPECT_FLOAT_EQ(leg.foot.m_DampedGain, previous / 2.0f);
        }
        previous = leg.foot.m_DampedGain;
    }
    EXPECT_EQ(calls, 7) << "0.4375 ... 0.0137, then below 0.01 snaps to 0";
    EXPECT_EQ(leg.output.m_FootDisplacement, 0.0f);
}

TEST(FootPlacement, TheToesGroundPlaneStandsInForTheAnkle) {
    const FootPlacement foot;
    FootTestGround ground;
    cVector impact;
    cVector normal;
    const cVector ankle(0.0f, 0.1f, 0.0f, 0.0f);
    // A toe exactly at the ankle: one ray only.
    ground.mSteps = {{-10.0f, 0.0f}};
    ASSERT_TRUE(foot.CastFoot(&ground, ankle, ankle, impact, normal, false));
    EXPECT_EQ(ground.mCasts, 1);
    EXPECT_NEAR(impact.y, 0.0f, 1e-6f);
    // The ankle's ray misses, the toe's finds a slope rising towards it: its plane meets the ankle's ray.
    ground.mSteps = {{0.1f, 0.0f}};
    ground.mNormal = Normalised(cVector(-1.0f, 1.0f, 0.0f));
    ASSERT_TRUE(foot.CastFoot(&ground, ankle, cVector(0.2f, 0.1f, 0.0f, 0.0f), impact, normal, false));
    EXPECT_NEAR(impact.y, -0.2f, 1e-5f);
    EXPECT_NEAR(normal.x, -std::sqrt(0.5f), 1e-6f);
    // A toe normal facing down is ignored.
    ground.mNormal = cVector(0.0f, -1.0f, 0.0f);
    EXPECT_FALSE(foot.CastFoot(&ground, ankle, cVector(0.2f, 0.1f, 0.0f, 0.0f), impact, normal, false));
    EXPECT_FALSE(foot.CastFoot(nullptr, ankle, ankle, impact, normal, false));
}

TEST(FootPlacement, AReleasedLockSlidesBackOverFourFrames) {
    FootTestLeg leg(0.0f);
    leg.ground.mSteps = {{-10.0f, 0.0f}};
    leg.input.m_LockFoot = true;
    (void)leg.Process();  // stores the lock
    ASSERT_TRUE(leg.foot.m_LockedFootPositionValid);
    leg.frame.wa = cVector(-0.3f, 0.0f, -1.161895f, 1.0f);  // 0.3 to the side, 1.2 from the lock
    (void)leg.Process();
    EXPECT_TRUE(leg.foot.m_LockedLastFrame);
    EXPECT_NEAR(leg.foot.m_FootPositionForLockingWS.x, 0.1f, 1e-6f) << "held";
    leg.input.m_LockFoot = false;
    std::vector<float> blend;
    for (int frame = 0; frame < 4; ++frame) {
        (void)leg.Process();
        blend.push_back(leg.foot.m_FootLockDampValue);
    }
    EXPECT_NEAR(leg.foot.m_ReleaseGain, 0.3f, 1e-5f);
    EXPECT_NEAR(blend[0], 0.7f, 1e-5f);
    EXPECT_NEAR(blend[2], 0.1f, 1e-5f);
    EXPECT_EQ(blend[3], 0.0f);
}

TEST(FootPlacement, TheFootTiltsToTheSlopeOnlyWhenAligned) {
    for (const bool align : {false, true}) {
        FootTestLeg leg(0.0f);
        leg.ground.mSteps = {{-10.0f, 0.0f}};
        leg.ground.mNormal = cVector(std::sin(1.0472f), std::cos(1.0472f), 0.0f);  // 60 degrees towards x
        leg.input.m_AlignFoot = align;
        const std::vector<cMatrix> pose = leg.Process();
        if (!align) {
            EXPECT_NEAR(pose[3].ya.y, 1.0f, 1e-5f) << "level";
            EXPECT_EQ(leg.foot.m_PreviousWSGroundNormal.x, 0.0f) << "the y axis is kept as the ground's normal";
        } else {
            // The slope is limited to 0.577 in x: the foot turns by 30 degrees, not 60.
            EXPECT_NEAR(std::fabs(pose[3].ya.x), 0.5f, 1e-3f);
            EXPECT_NEAR(pose[3].ya.y, std::sqrt(0.75f), 1e-3f);
        }
    }
}

// A ground normal whose dot product rounds a little above 1 tilts the foot by nothing, not by NaN.
TEST(FootPlacement, ANormalARoundingAboveOneGivesNoNaN) {
    const float above = std::nextafter(1.0f, 2.0f);
    EXPECT_EQ(qacosf(above), 0.0f);
    EXPECT_NEAR(qacosf(-above), 3.14159265f, 1e-6f);
    FootTestLeg leg(0.0f);
    leg.ground.mSteps = {{-10.0f, 0.0f}};
    leg.ground.mNormal = cVector(0.0f, above, 0.0f);
    leg.input.m_AlignFoot = true;
    for (const cMatrix& m : leg.Process()) {
        for (const float v : {m.xa.x, m.xa.y, m.xa.z, m.ya.x, m.ya.y, m.ya.z, m.wa.x, m.wa.y, m.wa.z}) {
            ASSERT_FALSE(std::isnan(v));
        }
    }
}

}  // namespace
