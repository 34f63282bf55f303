// Thrown dice in the game's world: they fall under the game's gravity, meet each other and the floor,
// settle on a face and freeze; the steps replay bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>

#include "physics/dynamics/tests/dice_scene.h"
#include "tests/support/golden.h"

namespace {

using dice_scene::DiceScene;
using zt::physics::Vector3;

cMatrix Pose(const cVector& angles, const cVector& position) {
    cMatrix m;
    m.BuildRotate(angles);
    m.wa = cVector(position.x, position.y, position.z, 1.0f);
    return m;
}

void AppendBits(std::string& out, const cVector& v) {
    char text[40];
    std::snprintf(text, sizeof text, " %08x %08x %08x", std::bit_cast<std::uint32_t>(v.x),
                  std::bit_cast<std::uint32_t>(v.y), std::bit_cast<std::uint32_t>(v.z));
    out += text;
}

TEST_F(DiceScene, TwoDiceThrownTogetherReplayTheirGoldenStepsAndFreezeOnAFace) {
    // Thrown towards each other from either side, so that they meet in the air and on the floor.
    Throw(mDice[0], Pose(cVector(0.3f, 1.1f, 2.0f), cVector(-2.0f, 4.0f, 0.0f)), Vector3(6.0f, 0.0f, 0.5f),
          Vector3(1.5f, 0.2f, -1.0f));
    Throw(mDice[1], Pose(cVector(2.2f, 0.4f, 1.3f), cVector(2.0f, 4.5f, 0.3f)), Vector3(-6.0f, 0.0f, 0.0f),
          Vector3(-0.4f, 1.8f, 0.9f));
    std::string steps;
    int ticks = 0;
    for (; ticks < 300 && !(Frozen(mDice[0]) && Frozen(mDice[1])); ++ticks) {
        mManager->Step();
        steps += std::to_string(ticks + 1);
        for (const ZTEntity& die : mDice) {
            const cMatrix m = die.GetPartTransform();
            for (const cVector& row : {m.xa, m.ya, m.za, m.wa}) {
                AppendBits(steps, row);
            }
            steps += Frozen(die) ? " f" : " a";
        }
        steps += '\n';
    }
    EXPECT_TRUE(golden::Matches("physics/dynamics/tests/golden/two_dice_steps.txt", steps));
    ASSERT_LT(ticks, 300) << "the dice never came to rest";
    for (const ZTEntity& die : mDice) {
        const cMatrix m = die.GetPartTransform();
        EXPECT_NE(dice_scene::FaceUp(m), 0);
        EXPECT_NEAR(m.wa.y, 0.5f, 0.02f);  // lying on the floor, not in it
    }
}

TEST_F(DiceScene, EveryFaceComesUpInSeededThrows) {
    // The board's throw: a random orientation, power 20 along the player's diagonal, a random spin of 2.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float twoPi = 2.0f * std::numbers::pi_v<float>;
    int faces[7] = {};
    constexpr int kThrows = 150;
    for (int t = 0; t < kThrows; ++t) {
        for (int i = 0; i < 2; ++i) {
            const float r1 = unit(random);
            const float r2 = unit(random);
            const float r3 = unit(random);
            const cVector start(-24.0f - 2.0f * static_cast<float>(i), 15.0f, -30.0f + 2.0f * static_cast<float>(i));
            const Vector3 spin(unit(random), unit(random), -unit(random));
            Throw(mDice[i], Pose(cVector(twoPi * r1, twoPi * r2, twoPi * r3), start),
                  Vector3(0.707f, 0.0f, 0.707f) * 20.0f, spin * 2.0f);
        }
        ASSERT_LT(SettleDice(400), 400) << "throw " << t;
        for (const ZTEntity& die : mDice) {
            ++faces[dice_scene::FaceUp(die.GetPartTransform())];
        }
    }
    for (int face = 1; face <= 6; ++face) {
        EXPECT_GT(faces[face], 0) << "face " << face;
    }
    EXPECT_LE(faces[0], kThrows / 10) << "dice left leaning on an edge";
}

}  // namespace
