// Boxes moved only by contact points and the simulation: a drop comes to rest on a face, a stack stands,
// and two runs are identical to the bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "physics/dynamics/tests/box_scene.h"

namespace box_drop_test {

using box_scene::BoxScene;
using box_scene::Turned;
using zt::physics::Vector3;

struct DropResult {
    // Steps taken until the sleep counter first reached the cool-down; -1 if it never did.
    int stepsToRest = -1;
    float up = 0.0f;  // the largest |axis . y| of the box at the end
    std::vector<zt::physics::Matrix44Affine> path;
};

// Builds its own scene on each call, so two calls share no bodies or contacts and their paths can
// be compared.
DropResult Drop(int steps) {
    BoxScene scene;
    (void)scene.AddGround(Vector3(5, 0.5f, 5), zt::math::fpu::Matrix44AffineFromTranslation(Vector3(0, -0.5f, 0)));
    // Makes (r, r, r) a unit vector, which Turned needs; the box starts tilted about its diagonal
    // and cannot land flat.
    const float r = std::sqrt(1.0f / 3.0f);
    zt::physics::RigidBody* die = scene.AddBox(Vector3(0.5f, 0.5f, 0.5f), Turned(Vector3(r, r, r), 0.7f, Vector3(0, 2, 0)), 1.0f);
    DropResult result;
    for (int step = 0; step < steps; ++step) {
        (void)scene.Step();
        result.path.push_back(die->GetTransform());
        // The first condition keeps the earliest such step, even if the counter drops and climbs
        // again later.
        if (result.stepsToRest < 0 && die->mCool == scene.Sim().m_CoolDown) {
            result.stepsToRest = step + 1;
        }
    }
    // Any of the six faces may end up below, so all three axes are tried. Whichever stands
    // vertical gives about 1; a box balanced on an edge would give about 0.71.
    for (const Vector3& axis : {die->mRi, die->mUp, die->mAt}) {
        result.up = std::fmax(result.up, std::fabs(axis.y));
    }
    return result;
}

TEST(BoxDrop, ComesToRestOnAFaceAndRunsRepeatExactly) {
    const DropResult first = Drop(400);
    ASSERT_GT(first.stepsToRest, 0) << "the sleep counter never reached the cool-down";
    EXPECT_GT(first.up, 0.999f) << "not resting on a face";
    const zt::physics::Matrix44Affine& end = first.path.back();
    // The ground's top is at -0.5 + 0.5 = 0, so a resting box has its centre one half extent above
    // it.
    EXPECT_NEAR(end.wAxis.y, 0.5f, 0.05f);

    const DropResult second = Drop(400);
    ASSERT_EQ(second.path.size(), first.path.size());
    // Compares bytes rather than values within a tolerance, so one differing bit in any step fails
    // the test.
    EXPECT_EQ(std::memcmp(first.path.data(), second.path.data(), first.path.size() * sizeof(first.path[0])), 0);
    EXPECT_EQ(second.stepsToRest, first.stepsToRest);
}

TEST(BoxDrop, AStackOfThreeStands) {
    BoxScene scene;
    (void)scene.AddGround(Vector3(5, 0.5f, 5), zt::math::fpu::Matrix44AffineFromTranslation(Vector3(0, -0.5f, 0)));
    zt::physics::RigidBody* boxes[3];
    for (int i = 0; i < 3; ++i) {
        // The centres start at 0.5, 1.51 and 2.52. The gaps of 0.01 are smaller than the scene's
        // default padding of 0.02, so neighbouring boxes are paired from the first step.
        boxes[i] = scene.AddBox(Vector3(0.5f, 0.5f, 0.5f),
                                zt::math::fpu::Matrix44AffineFromTranslation(Vector3(0, 0.5f + 1.01f * i, 0)), 1.0f);
    }
    for (int step = 0; step < 300; ++step) {
        (void)scene.Step();
    }
    for (int i = 0; i < 3; ++i) {
        // The gaps must have closed to centres of about 0.5, 1.5 and 2.5, without the boxes
        // sinking into each other or sliding sideways.
        EXPECT_NEAR(boxes[i]->mCom.y, 0.5f + i, 0.05f) << i;
        EXPECT_NEAR(boxes[i]->mCom.x, 0.0f, 0.05f) << i;
        EXPECT_NEAR(boxes[i]->mCom.z, 0.0f, 0.05f) << i;
        EXPECT_GT(boxes[i]->mUp.y, 0.999f) << i;
        EXPECT_EQ(boxes[i]->mCool, scene.Sim().m_CoolDown) << i;
    }
}

}  // namespace box_drop_test
