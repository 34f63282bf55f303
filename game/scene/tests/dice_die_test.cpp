#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "framework/clocks/clocks.h"
#include "framework/modules/render_scene.h"
#include "game/rules/random/random_channels.h"
#include "game/scene/dice/die.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A die's entity: a world matrix and a body whose speeds the test sets. A push on a body resting on no
// face turns it onto the face nearest to up, as the physics world settles it.
class FakeDieEntity : public iDieEntity {
public:
    FakeDieEntity() { mWorld.BuildIdentity(); }
    cMatrix& WorldMatrix() override { return mWorld; }
    void SetOff(bool off) override { mOff = off; }
    void Teleport(const cMatrix& m, bool, bool, bool) override {
        mWorld = m;
        mV = mW = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    }
    bool HasPhysics() const override { return mHasPhysics; }
    void SetStatic(bool on) override { mStatic = on; }
    void SetUpdateWorldMatrix(bool on) override { mPhysicsWrites = on; }
    void SetCentreOfMass(const cVector&) override {}
    float GetMass() const override { return 2.0f; }
    void ApplyImpulse(const cVector& j) override {
        mImpulses.push_back(j);
        if (mSettleOnPush) {
            mWorld.BuildIdentity();  // the face nearest to up here is +X's neighbour +Y: value 2
        }
    }
    void ApplyTorqueImpulse(const cVector& l) override { mTorques.push_back(l); }
    cVector GetLinearVelocity() const override { return mV; }
    cVector GetAngularVelocity() const override { return mW; }
    void Publish(std::uint32_t value) override { mPublished = value; }
    void SetPublishName(const char* name) override { mPublishName = name; }
    void SetShadow(std::int32_t mode) override { mShadow = mode; }
    void CreateOutline() override { mOutline = true; }
    void DestroyOutline() override { mOutline = false; }

    cMatrix mWorld;
    cVector mV{0.0f, 0.0f, 0.0f, 0.0f}, mW{0.0f, 0.0f, 0.0f, 0.0f};
    bool mHasPhysics = true, mOff = true, mStatic = true, mPhysicsWrites = false, mOutline = false;
    bool mSettleOnPush = false;
    std::vector<cVector> mImpulses, mTorques;
    std::uint32_t mPublished = 0;
    const char* mPublishName = nullptr;
    std::int32_t mShadow = -1;
};

class Resolver : public iDieEntityResolver {
public:
    iDieEntity* Find(const char*) override { return mpNext; }
    iDieEntity* mpNext = nullptr;
};

class DieTest : public ::testing::Test {
protected:
    void SetUp() override {
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(30000);
        // A camera at the origin looking along +Z with tan(hfov) 1 and tan(vfov) 0.5, near plane 0.5.
        mView.mCam.mPos = cVector(0.0f, 0.0f, 0.0f, 0.0f);
        mView.mCam.mDir = cVector(0.0f, 0.0f, 1.0f, 0.0f);
        mView.mCam.mSide = cVector(1.0f, 0.0f, 0.0f, 0.0f);
        mView.mCam.mUp = cVector(0.0f, 1.0f, 0.0f, 0.0f);
        mView.mCam.mHfov = kPi / 4.0f;
        mView.mCam.mVfov = std::atan(0.5f);
        mView.mCam.mNear = 0.5f;
        for (int i = 0; i < 3; ++i) {
            mResolver.mpNext = &mEntities[i];
            mDice[i].Init();
            mDice[i].Register("Vantor_Die");
        }
    }
    void TearDown() override { gpSceneDisplayAspect = nullptr; }

    Resolver mResolver;
    ScopedService<iDieEntityResolver> mSlot{&mResolver};
    FakeDieEntity mEntities[3];
    cVNBoardDie mDice[3];
    sRenderView mView;
};

void ExpectPoint(const cVector& p, float x, float y, float z) {
    EXPECT_NEAR(p.x, x, 1e-4f);
    EXPECT_NEAR(p.y, y, 1e-4f);
    EXPECT_NEAR(p.z, z, 1e-4f);
}

TEST_F(DieTest, TheFaceUpGivesTheValue) {
    const cVector up(0.0f, 1.0f, 0.0f, 0.0f), down(0.0f, -1.0f, 0.0f, 0.0f);
    const cVector east(1.0f, 0.0f, 0.0f, 0.0f), north(0.0f, 0.0f, 1.0f, 0.0f);
    const float r = std::sqrt(0.5f);
    const cVector leanUp(0.0f, r, r, 0.0f), leanDown(0.0f, -r, r, 0.0f);
    const struct {
        cVector xa, ya, za;
        std::int32_t value;
    } cases[] = {
        {up, east, north, 1}, {down, east, north, 6}, {east, up, north, 2},        {east, down, north, 5},
        {east, north, up, 4}, {east, north, down, 3}, {east, leanUp, leanDown, 0},  // on an edge
    };
    for (const auto& c : cases) {
        cMatrix& m = mEntities[0].mWorld;
        m.xa = c.xa;
        m.ya = c.ya;
        m.za = c.za;
        EXPECT_EQ(mDice[0].CalcResult(), c.value);
    }
}

TEST_F(DieTest, ADieRestsAtTheThresholdAndIsPushedOffAnEdge) {
    FakeDieEntity& body = mEntities[0];
    body.mStatic = false;
    body.mV = cVector(std::sqrt(0.05f), 0.0f, 0.0f, 0.0f);
    body.mV = body.mV * (std::sqrt(0.05f) / body.mV.Length());
    body.mW = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_LE(body.mV.SquaredLength(), 0.05f);
    EXPECT_FALSE(mDice[0].IsRolling());
    EXPECT_TRUE(body.mStatic);

    body.mStatic = false;
    body.mW = cVector(0.0f, 0.0f, 0.3f, 0.0f);
    EXPECT_TRUE(mDice[0].IsRolling());

    // Leaning on an edge: pushed along +X by one unit of speed, still rolling, then settled on a face.
    body.mW = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    body.mWorld.BuildRotateX(kPi / 4.0f);
    body.mSettleOnPush = true;
    EXPECT_TRUE(mDice[0].IsRolling());
    ASSERT_EQ(body.mImpulses.size(), 1u);
    ExpectPoint(body.mImpulses[0], 2.0f, 0.0f, 0.0f);
    EXPECT_FALSE(mDice[0].IsRolling());
    EXPECT_EQ(mDice[0].GetResult(), 2);

    // Over a run every resting die is frozen, even while another still rolls.
    mEntities[1].mStatic = false;
    mEntities[2].mStatic = false;
    mEntities[2].mV = cVector(1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(cVNBoardDie::IsRolling(mDice, 3));
    EXPECT_TRUE(mEntities[1].mStatic);
    EXPECT_FALSE(mEntities[2].mStatic);
}

TEST_F(DieTest, AFullThrowTakesSixDrawsOfTheDiceChannel) {
    g_RandomNumberChannelManager.SetSeed(RAND_DICE, 77);
    std::vector<float> draws;
    for (int i = 0; i < 13; ++i) {
        draws.push_back(g_RandomNumberChannelManager.FRand(RAND_DICE));
    }
    g_RandomNumberChannelManager.SetSeed(RAND_DICE, 77);
    mDice[0].ThrowDie(cVector(0.707f, 0.0f, -0.707f, 0.0f), cVNBoardDie::msDiePower, cVNBoardDie::kSpin, true);
    mDice[1].ThrowDie(cVector(0.707f, 0.0f, -0.707f, 0.0f), cVNBoardDie::msDiePower, cVNBoardDie::kSpin, true);
    EXPECT_EQ(g_RandomNumberChannelManager.FRand(RAND_DICE), draws[12]);

    const FakeDieEntity& body = mEntities[0];
    EXPECT_FALSE(body.mOff);
    EXPECT_FALSE(body.mStatic);
    EXPECT_TRUE(body.mPhysicsWrites);
    ASSERT_EQ(body.mImpulses.size(), 1u);
    const float s = 20.0f * 2.0f / std::sqrt(2.0f);
    ExpectPoint(body.mImpulses[0], s, 0.0f, -s);
    // The spin takes the direction's signs, the last three draws, spin 2 and mass 2.
    ASSERT_EQ(body.mTorques.size(), 1u);
    ExpectPoint(body.mTorques[0], 4.0f * draws[3], 4.0f * draws[4], -4.0f * draws[5]);

    // Without a physics body the die is only switched on.
    mEntities[2].mHasPhysics = false;
    mDice[2].ThrowDie(cVector(1.0f, 0.0f, 0.0f, 0.0f), 20.0f, 2.0f, true);
    EXPECT_FALSE(mEntities[2].mOff);
    EXPECT_TRUE(mEntities[2].mImpulses.empty());
    EXPECT_FALSE(mDice[2].IsRolling());
}

TEST_F(DieTest, ZoomSlotsAndCornerPlacesOnTheScreen) {
    cVNBoardDie::Zoom(mDice, mView, 3, 0);
    // Depth 9 past the near plane: 9.5 units ahead; x maps to -side by 9.5 * x / 640.
    ExpectPoint(mDice[0].m_Target, 9.5f * 300.0f / 640.0f, 0.0f, 9.5f);
    ExpectPoint(mDice[1].m_Target, 9.5f * 100.0f / 640.0f, 0.0f, 9.5f);
    ExpectPoint(mDice[2].m_Target, -9.5f * 100.0f / 640.0f, 0.0f, 9.5f);
    EXPECT_TRUE(cVNBoardDie::AreAllStatesSet(mDice, cVNBoardDie::DIESTATE_ZOOMING, 3));
    EXPECT_TRUE(cVNBoardDie::AreAllStatesSet(mDice, cVNBoardDie::DIESTATE_ZOOMING, 0));
    EXPECT_FALSE(cVNBoardDie::IsStateSet(mDice, cVNBoardDie::DIESTATE_ZOOMING, 0));

    const struct {
        float aspect;
        float x;
    } screens[] = {{16.0f / 9.0f, -330.0f / 640.0f}, {4.0f / 3.0f, -230.0f / 480.0f}};
    for (const auto& s : screens) {
        static float aspect = 0.0f;
        aspect = s.aspect;
        gpSceneDisplayAspect = [] { return aspect; };
        mDice[0].FlyToPlayerCorner(2, 1, mView);
        ExpectPoint(mDice[0].m_Target, -24.5f * s.x, 24.5f * 0.5f * -135.0f / 360.0f, 24.5f);
        EXPECT_EQ(mDice[0].m_State, cVNBoardDie::DIESTATE_FLYING_TO_PLAYER_CORNER);
        EXPECT_EQ(mDice[0].m_PlayerCornerIndex, 2);
    }
}

TEST_F(DieTest, APairInItsCornerStandsApart) {
    // The board's overhead cameras see 45 degrees across. A unit die seen off the axis shows a side too: the
    // two places of a pair must be further apart than that, or the dice cross.
    mView.mCam.mHfov = 22.5f * kPi / 180.0f;
    constexpr float kDieAcross = 1.3f;
    for (const float aspect : {16.0f / 9.0f, 4.0f / 3.0f}) {
        static float shown = 0.0f;
        shown = aspect;
        gpSceneDisplayAspect = [] { return shown; };
        for (std::int32_t player = 0; player < 4; ++player) {
            mDice[0].FlyToPlayerCorner(player, 0, mView);
            mDice[1].FlyToPlayerCorner(player, 1, mView);
            const float apart = std::sqrt((mDice[0].m_Target - mDice[1].m_Target).SquaredLength());
            EXPECT_GT(apart, kDieAcross) << "player " << player << ", aspect " << aspect;
        }
    }
}

TEST_F(DieTest, AZoomEndsOnlyOnceItsTimeHasPassed) {
    mEntities[0].mWorld.BuildIdentity();  // showing 2
    mDice[0].Zoom(0, mView);
    EXPECT_EQ(mDice[0].m_Result, 2);
    EXPECT_FALSE(mEntities[0].mPhysicsWrites);
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(30000 + cVNBoardDie::kZoomDuration);
    mDice[0].Update(mView);
    EXPECT_EQ(mDice[0].m_State, cVNBoardDie::DIESTATE_ZOOMING);
    ExpectPoint(mEntities[0].mWorld.wa, mDice[0].m_Target.x, mDice[0].m_Target.y, mDice[0].m_Target.z);
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(30001 + cVNBoardDie::kZoomDuration);
    mDice[0].Update(mView);
    EXPECT_EQ(mDice[0].m_State, cVNBoardDie::DIESTATE_SELECTION);
    EXPECT_STREQ(mEntities[0].mPublishName, "DIESTATE");
    EXPECT_EQ(mEntities[0].mShadow, 0);
}

// A die lifted off the board faces the camera, whose view need not look straight down: it keeps the
// value it was thrown to, held for selection, flown aside and at the corner, and a run of dice reads so.
TEST_F(DieTest, ALiftedDieKeepsItsThrownValueWhicheverWayItFaces) {
    mEntities[0].mWorld.BuildIdentity();  // showing 2
    mEntities[1].mWorld.BuildRotateZ(kPi / 2.0f);
    const std::int32_t thrown = mDice[1].CalcResult();
    ASSERT_NE(thrown, 0);
    cVNBoardDie::Zoom(mDice, mView, 2, 0);
    for (const cVNBoardDie::eDieState state : {cVNBoardDie::DIESTATE_ZOOMING, cVNBoardDie::DIESTATE_SELECTION}) {
        mDice[0].SetRenderState(state);
        mDice[1].SetRenderState(state);
        mEntities[0].mWorld.BuildRotateX(kPi / 4.0f);  // facing the camera: no face up
        mEntities[1].mWorld.BuildRotateX(kPi / 4.0f);
        ASSERT_EQ(mDice[0].CalcResult(), 0);
        std::int32_t values[2] = {};
        cVNBoardDie::GetResult(mDice, values, 2);
        EXPECT_EQ(values[0], 2);
        EXPECT_EQ(values[1], thrown);
    }
    mDice[0].Fly(1, mView);
    EXPECT_EQ(mDice[0].m_CornerResult, 2);
    EXPECT_EQ(mDice[0].GetResult(), 2);
    mDice[1].FlyToPlayerCorner(3, 0, mView);
    EXPECT_EQ(mDice[1].m_CornerResult, thrown);
    EXPECT_EQ(mDice[1].GetResult(), thrown);
}

TEST_F(DieTest, CountingDownFromOneUsesTheDieUp) {
    mDice[0].SetRenderState(cVNBoardDie::DIESTATE_AT_CORNER_DEALING_TOKENS);
    mDice[0].m_PlayerCornerIndex = 1;
    mDice[0].m_CornerResult = 2;
    cVNBoardDie::ReduceValue(mDice, 3, 3);  // nobody's die
    EXPECT_EQ(mDice[0].m_CornerResult, 2);
    cVNBoardDie::ReduceValue(mDice, 1, 3);
    EXPECT_EQ(mDice[0].m_State, cVNBoardDie::DIESTATE_ROTATE_TO_VALUE);
    EXPECT_EQ(mDice[0].m_CornerResult, 1);
    mEntities[0].mOff = false;
    cVNBoardDie::ReduceValue(mDice, 1, 3);
    EXPECT_EQ(mDice[0].m_State, cVNBoardDie::DIESTATE_WORLD);
    EXPECT_TRUE(mEntities[0].mOff);
    cVNBoardDie::ReduceValue(mDice, 1, 3);  // outside the counting states: nothing
    EXPECT_EQ(mDice[0].m_CornerResult, 0);
}

}  // namespace
