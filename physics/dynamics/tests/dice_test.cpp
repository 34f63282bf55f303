// Thrown dice in the game's world: they fall under the game's gravity, meet each other and the floor,
// settle on a face and freeze; the steps replay bit for bit.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <string>

#include "physics/collision/tests/mesh_fixture.h"
#include "physics/dynamics/tests/dice_scene.h"
#include "platform/os/os_report.h"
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
    ExpectEveryFaceInSeededThrows();
}

TEST_F(DiceScene, DiceThrownOntoAMeshFloorComeToRestOnAFace) {
    using V = zt::collision::Volume::Vector3;
    PhysicsHelper::RemoveEntity(mFloor);
    const mesh_fixture::MeshBlock floor(
        {{{V(-60, 0, -60), V(-60, 0, 60), V(60, 0, -60), V(60, 0, 60)}, {0x02, 0, 1, 2, 3}, 1}}, 1,
        zt::collision::AABBox(V(-60, -0.1f, -60), V(60, 0.1f, 60)));
    ZTEntity board;
    (void)zt::collision::AggregateVolume::Initialize(board.m_vol, floor.mesh);
    board.GetPartDefinition()->m_volume = &board.m_vol;
    board.InitializePart(1);
    PhysicsHelper::UpdateCollisionFilter(board, PhysicsHelper::GetCollisionFilter(2, 0, 0, 0));
    ASSERT_TRUE(PhysicsHelper::AddEntity(board));
    Throw(mDice[0], Pose(cVector(0.3f, 1.1f, 2.0f), cVector(-2.0f, 4.0f, 0.0f)), Vector3(6.0f, 0.0f, 0.5f),
          Vector3(1.5f, 0.2f, -1.0f));
    Throw(mDice[1], Pose(cVector(2.2f, 0.4f, 1.3f), cVector(2.0f, 4.5f, 0.3f)), Vector3(-6.0f, 0.0f, 0.0f),
          Vector3(-0.4f, 1.8f, 0.9f));
    const int ticks = SettleDice(300);
    for (const ZTEntity& die : mDice) {
        const cMatrix m = die.GetPartTransform();
        EXPECT_NE(dice_scene::FaceUp(m), 0);
        EXPECT_NEAR(m.wa.y, 0.5f, 0.02f);
    }
    EXPECT_LT(ticks, 300) << "the dice never came to rest";
    PhysicsHelper::RemoveEntity(board);
}

// Thirty dice dropped in three layers overlap in more boxes than the world's 200 pairs hold: the first pair
// dropped is named once on standard error, and every die still lands on the floor or on another die, none
// in the floor or under it.
TEST_F(DiceScene, DiceInLayersOutnumberingThePairPoolAllLandAboveTheFloor) {
    Host::ReportCapture report;
    std::array<ZTEntity, 30> pile;
    for (std::size_t i = 0; i < pile.size(); ++i) {
        CreateDie(pile[i]);
        const float layer = static_cast<float>(i / 10);
        const float x = 1.15f * static_cast<float>(i % 5) + 10.0f;  // clear of the fixture's two dice
        const float z = 1.15f * static_cast<float>((i / 5) % 2) + 0.2f * layer;
        Throw(pile[i],
              Pose(cVector(0.1f * layer, 0.3f * static_cast<float>(i % 3), 0.0f), cVector(x, 1.0f + 1.2f * layer, z)),
              Vector3(0.0f, 0.0f, 0.0f), Vector3(0.1f, 0.0f, -0.1f));
    }
    for (int tick = 0; tick < 400; ++tick) {
        mManager->Step();
    }
    const std::string text = report.Text();
    const std::size_t first = text.find("overlap pairs are in use");
    EXPECT_NE(first, std::string::npos) << "the pile never filled the pool: " << text;
    EXPECT_EQ(text.find("overlap pairs are in use", first + 1), std::string::npos) << "reported once";
    for (std::size_t i = 0; i < pile.size(); ++i) {
        const float y = pile[i].GetPartTransform().wa.y;
        EXPECT_GT(y, 0.45f) << "die " << i << " went into the floor";
        EXPECT_LT(y, 4.0f) << "die " << i;
        PhysicsHelper::RemoveEntity(pile[i]);
    }
}

}  // namespace
