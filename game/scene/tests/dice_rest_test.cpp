// The board's dice brought to rest on its own collision mesh by their rolling test, which nudges a die
// that lies on no face along +X: a die leaning on the rim or on another die comes free whichever side its
// support is on, and the board's throws end on the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "entities/plugins/tests/board_mesh_dice.h"
#include "foundation/maths/quat.h"
#include "game/rules/random/random_channels.h"
#include "game/scene/dice/die.h"

namespace {

// A die's entity over a body of the physics world, as the physics plug-in serves the die.
class BodyDieEntity final : public iDieEntity {
public:
    explicit BodyDieEntity(ZTEntity& body) : mBody(body) { mWorld = body.GetPartTransform(); }

    cMatrix& WorldMatrix() override { return mWorld; }
    void SetOff(bool) override {}
    void Teleport(const cMatrix& m, bool, bool, bool) override {
        mBody.SetPartTransform(m);
        zt::physics::RigidBody& body = *mBody.GetBody();
        body.mVel = body.mOmega = zt::physics::Vector3(0.0f, 0.0f, 0.0f);
        mWorld = m;
    }
    bool HasPhysics() const override { return true; }
    void SetMaxAngularSpeed(float radiansPerSecond) override {
        mBody.GetPartDefinition()->m_inertia.mMaxOmega = radiansPerSecond;
    }
    void SetStatic(bool on) override { mBody.SetStatic(on); }
    void SetUpdateWorldMatrix(bool) override {}
    void SetCentreOfMass(const cVector&) override {}
    float GetMass() const override {
        const float inverse = mBody.GetBody()->mInvm;
        return inverse != 0.0f ? 1.0f / inverse : 1.0f;
    }
    void ApplyImpulse(const cVector& j) override {
        zt::physics::RigidBody& body = *mBody.GetBody();
        if ((body.mState & zt::physics::STATE_FILTER) == zt::physics::FROZEN_BODY) {
            body.mStasis->ActivateRigidBody(&body);
        }
        body.mCool = 0;
        body.mVel = body.mVel + zt::physics::Vector3(j.x, j.y, j.z) * body.mInvm;
    }
    void ApplyTorqueImpulse(const cVector& l) override {
        zt::physics::RigidBody& body = *mBody.GetBody();
        body.mOmega = body.mOmega + body.ApplyInvInertia(zt::physics::Vector3(l.x, l.y, l.z));
    }
    cVector GetLinearVelocity() const override {
        const zt::physics::Vector3& v = mBody.GetBody()->mVel;
        return cVector(v.x, v.y, v.z, 0.0f);
    }
    cVector GetAngularVelocity() const override {
        const zt::physics::Vector3& w = mBody.GetBody()->mOmega;
        return cVector(w.x, w.y, w.z, 0.0f);
    }
    void Publish(std::uint32_t) override {}
    void SetPublishName(const char*) override {}
    void SetShadow(std::int32_t) override {}
    void CreateOutline() override {}
    void DestroyOutline() override {}

    // Physics writes the entity's world matrix after each step.
    void Follow() { mWorld = mBody.GetPartTransform(); }

private:
    ZTEntity& mBody;
    cMatrix mWorld;
};

class DiceRestTest : public board_mesh_dice::BoardMeshDice {
protected:
    // The die at (x, y, z), turned about world Z by the angle (cMatrix turns clockwise seen from +Z).
    void Place(ZTEntity& die, float x, float y, float z, float turn) {
        cMatrix pose;
        pose.BuildRotateZ(turn);
        pose.wa = cVector(x, y, z, 1.0f);
        Throw(die, pose, zt::physics::Vector3(0.0f, 0.0f, 0.0f), zt::physics::Vector3(0.0f, 0.0f, 0.0f));
    }
    // Steps as the board does, a physics step then the rolling test over the run; the passes taken until
    // no die rolls, at most limit.
    int RollOut(cVNBoardDie* dice, BodyDieEntity* entities, int n, int limit) {
        for (int pass = 1; pass <= limit; ++pass) {
            mManager->Step();
            for (int i = 0; i < n; ++i) {
                entities[i].Follow();
            }
            if (!cVNBoardDie::IsRolling(dice, n)) {
                return pass;
            }
        }
        return limit;
    }
};

// A die placed leaning at 40 degrees, its lowest edge on the table and its bottom face on the support's
// top edge (the rim) or its upper corner against the support's side (a die), comes to rest on a face.
TEST_F(DiceRestTest, ADieLeaningOnTheRimOrADieComesFreeWhicheverSideItLeansOn) {
    constexpr float kTurn = 40.0f * std::numbers::pi_v<float> / 180.0f;
    constexpr int kLimit = 400;
    const struct {
        const char* what;
        float edgeX;   // the support's edge the die leans on
        float height;  // the support's top
        float side;    // +1: the support is on the die's +X side
        bool dieSupport;
    } cases[] = {
        {"the rim on its +X side", 56.0f, 0.5f, 1.0f, false},
        {"the rim on its -X side", -56.0f, 0.5f, -1.0f, false},
        {"a die at rest on its +X side", 9.5f, 1.0f, 1.0f, true},
        {"a die at rest on its -X side", -9.5f, 1.0f, -1.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BodyDieEntity entities[2] = {BodyDieEntity(mDice[0]), BodyDieEntity(mDice[1])};
        cVNBoardDie dice[2];
        for (int i = 0; i < 2; ++i) {
            dice[i].Init();
            dice[i].m_pEntity = &entities[i];
        }
        const float s = std::sin(kTurn), co = std::cos(kTurn);
        // The lowest corner on the table, the bottom face through the edge, or its far corner at the
        // support's side where the support stands higher than the face reaches: the die's centre.
        const float reach = std::min(c.height / s, 1.0f) * co;
        const float low = -0.5f * co + 0.5f * s;
        const float centreX = c.edgeX - c.side * (reach + low);
        const float centreY = 0.5f * s + 0.5f * co;
        Place(mDice[0], centreX, centreY, 0.0f, -c.side * kTurn);
        if (c.dieSupport) {
            Place(mDice[1], c.edgeX + 0.5f * c.side, 0.5f, 0.0f, 0.0f);
            mDice[1].SetStatic(true);
        } else {
            Place(mDice[1], 0.0f, 0.5f, 30.0f, 0.0f);
        }
        const int passes = RollOut(dice, entities, 2, kLimit);
        EXPECT_LT(passes, kLimit) << "still rolling";
        EXPECT_NE(dice[0].GetResult(), 0);
        mDice[0].SetStatic(false);
        mDice[1].SetStatic(false);
    }
}

// A die landing hard on the table while turning, in the state an uncapped throw of the board left one die
// a pass before it hit (its pose as a quaternion, centre, velocity and spin), stays on the table. Unless the
// throw caps its spin, the corner it lands on turns it at 36 radians a second, 1.8 radians a step, so each
// step's contacts are at corners already turning up out of the table; their separation is met by the
// depth projection alone, the leading corner is never a contact, and it sinks until the table's two-sided
// triangles push it down for ever.
TEST_F(DiceRestTest, AHardLandingDieTurningFastStaysOnTheTable) {
    BodyDieEntity entity(mDice[0]);
    cVNBoardDie die;
    die.Init();
    die.m_pEntity = &entity;
    // The throw caps the die's spin; the state recorded replaces its pose and speeds.
    die.ThrowDie(cVector(0.707f, 0.0f, 0.707f, 0.0f), cVNBoardDie::msDiePower, cVNBoardDie::kSpin, true);
    // The body's orientation (0.470013916, -0.372995198, -0.473603457, 0.644717932) as a row-vector pose:
    // the game side's matrix of its conjugate.
    cMatrix pose;
    cQuat(-0.470013916f, 0.372995198f, 0.473603457f, 0.644717932f).ToMatrix(pose);
    pose.wa = cVector(-11.1507483f, 0.836811781f, 13.1507463f, 1.0f);
    Throw(mDice[0], pose, zt::physics::Vector3(14.1421366f, -25.7512512f, -14.1421366f),
          zt::physics::Vector3(0.0f, 0.0f, 0.0f));
    mDice[0].GetBody()->mOmega = zt::physics::Vector3(5.24998331f, 10.1010628f, -10.4569225f);
    Place(mDice[1], 0.0f, 0.5f, 30.0f, 0.0f);
    float lowest = 1.0f;
    for (int pass = 0; pass < 40; ++pass) {
        mManager->Step();
        lowest = std::min(lowest, mDice[0].GetPartTransform().wa.y);
    }
    EXPECT_GT(lowest, 0.3f);
}

// A die that passed through the table (as one thrown in a seeded game did, landing hard while turning) falls
// for ever: the rolling test drops it again from where it was thrown, so the roll still ends on the table
// with a value and the go goes on.
TEST_F(DiceRestTest, ADieFallenThroughTheTableIsDroppedAgainAndComesToRestOnIt) {
    BodyDieEntity entities[2] = {BodyDieEntity(mDice[0]), BodyDieEntity(mDice[1])};
    cVNBoardDie dice[2];
    for (int i = 0; i < 2; ++i) {
        dice[i].Init();
        dice[i].m_pEntity = &entities[i];
    }
    dice[0].SetPosition(cVector(24.0f, 15.0f, -30.0f, 0.0f));
    dice[0].ThrowDie(cVector(-0.707f, 0.0f, 0.707f, 0.0f), cVNBoardDie::msDiePower, cVNBoardDie::kSpin, true);
    // Under the table, falling fast, as the game's die was a few seconds after its throw.
    cMatrix pose;
    pose.BuildRotateZ(0.4f);
    pose.wa = cVector(-60.0f, -230.0f, 40.0f, 1.0f);
    Throw(mDice[0], pose, zt::physics::Vector3(-17.2f, -107.3f, 13.7f), zt::physics::Vector3(15.1f, 0.5f, 19.4f));
    entities[0].Follow();
    Place(mDice[1], 12.8f, 0.5f, -9.5f, 0.0f);
    entities[1].Follow();
    constexpr int kLimit = 1000;
    EXPECT_LT(RollOut(dice, entities, 2, kLimit), kLimit) << "still rolling";
    EXPECT_GT(mDice[0].GetPartTransform().wa.y, 0.4f) << "on the table, not under it";
    EXPECT_NE(dice[0].GetResult(), 0);
}

// Both dice thrown from each seat's corner as the board throws them, a few hundred times, each roll left
// to the rolling test; uncapped, three of these dice land as the one above and fall through (the first at
// throw 94).
TEST_F(DiceRestTest, EveryThrowOfTheBoardComesToRestOnTheTable) {
    g_RandomNumberChannelManager.SetSeed(RAND_DICE, 11);
    struct Corner {
        float x, z, stepX, stepZ, dirX, dirZ;
    };
    constexpr Corner kCorners[4] = {{-24.0f, -30.0f, -2.0f, 2.0f, 0.707f, 0.707f},
                                    {24.0f, -30.0f, 2.0f, 2.0f, -0.707f, 0.707f},
                                    {-24.0f, 30.0f, -2.0f, -2.0f, 0.707f, -0.707f},
                                    {24.0f, 30.0f, 2.0f, -2.0f, -0.707f, -0.707f}};
    constexpr int kLimit = 1000;
    BodyDieEntity entities[2] = {BodyDieEntity(mDice[0]), BodyDieEntity(mDice[1])};
    cVNBoardDie dice[2];
    for (int i = 0; i < 2; ++i) {
        dice[i].Init();
        dice[i].m_pEntity = &entities[i];
    }
    for (int t = 0; t < 400; ++t) {
        const Corner& c = kCorners[t % 4];
        for (int i = 0; i < 2; ++i) {
            const auto step = static_cast<float>(i);
            dice[i].SetPosition(cVector(c.x + step * c.stepX, 15.0f, c.z + step * c.stepZ, 0.0f));
            dice[i].ThrowDie(cVector(c.dirX, 0.0f, c.dirZ, 0.0f), cVNBoardDie::msDiePower, cVNBoardDie::kSpin, true);
        }
        ASSERT_LT(RollOut(dice, entities, 2, kLimit), kLimit) << "throw " << t;
        for (const ZTEntity& die : mDice) {
            EXPECT_GT(die.GetPartTransform().wa.y, 0.4f) << "throw " << t << ": on the table, not under it";
        }
    }
}

}  // namespace
