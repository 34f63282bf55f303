// Hybrids of the earlier games' spell reactions and cut-scenes: the non-combat prop's impacts, the
// cut-scene object's one update, the targetable effect's plug-ins.
#include "entities/hybrids/cutscene_object.h"
#include "entities/hybrids/effects/effect_hybrids.h"
#include "entities/hybrids/non_combat_basic.h"

#include <gtest/gtest.h>

#include <vector>

#include "entities/entity_audio.h"
#include "entities/plugins/tests/model_managers.h"
#include "entities/plugins/tests/plugin_fixture.h"
#include "framework/chapters/agent_manager.h"
#include "framework/services/input_services.h"
#include "render/framework/scubi/scubi_module.h"

namespace {

// Keeps the speed of each notification, so the length of the list is the number of sounds asked
// for.
class Collisions final : public AudioCollisionManager {
public:
    void Notify(AudioCollisionInfo* info, bool) override { mSpeeds.push_back(info->mMySpeed); }
    std::vector<float> mSpeeds;
};

class Rumbles final : public iInputServices {
public:
    void InputManagerInit() override {}
    void InputManagerUpdate() override {}
    void StopAllRumble() override {}
    // Answers 2 for any player, so the controller number checked at the end of the prop test is
    // this one.
    [[nodiscard]] int GetControllerIndexFromPlayerIndex(int) const override { return 2; }
    bool HardStopMotor(int) override { return false; }
    void SpeakerStopAllSounds() override {}
    // The arguments of the latest call stay until another call replaces them; the count alone is
    // reset between cases.
    void DoRumble(int controller, float seconds, float strength) override {
        ++mCount;
        mController = controller;
        mSeconds = seconds;
        mStrength = strength;
    }
    int mCount = 0;
    int mController = -1;
    float mSeconds = 0.0f;
    float mStrength = 0.0f;
};

class ReactionHybridsTest : public PluginFixture {
protected:
    // The channel module starts before the model managers, and TearDown stops the two in the
    // opposite order.
    void SetUp() override {
        PluginFixture::SetUp();
        static CountingAllocator pages;
        PyraSmallAlloc::SetPageAllocator(&pages);
        ASSERT_EQ(gScubiModule.PreInit(&mScubiMemory), eCALL_SUCCESS);
        mModels.Start();
        gAudioManager.mpCollisionManager = &mCollisions;
        Service<iInputServices>::Install(&mRumbles);
    }
    // The base tears down first, while the input service, the collision manager and the model
    // managers are still in place.
    void TearDown() override {
        PluginFixture::TearDown();
        Service<iInputServices>::Install(nullptr);
        gAudioManager.mpCollisionManager = nullptr;
        mModels.Stop();
        gScubiModule.PostDeInit();
        SCUBI::mpAllocator = nullptr;
    }

    CountingAllocator mScubiMemory;
    ModelManagers mModels;
    Collisions mCollisions;
    Rumbles mRumbles;
};

TEST_F(ReactionHybridsTest, ANonCombatPropSoundsAboveAFifthAndRumblesOnlyForALevitatingPlayer) {
    auto* prop = static_cast<cHybridNonCombatBasic*>(Create("HybridNonCombatBasic", "crate"));
    ASSERT_NE(prop, nullptr);
    auto* caster = Create("HybridLocator", "caster");
    ASSERT_NE(caster, nullptr);
    EXPECT_EQ(prop->m_Physics.GetHitHandlers(), nullptr) << "set up in the first update, not at Init";
    EXPECT_EQ(prop->m_NonCombat.m_pCollisionAudio, nullptr);
    EXPECT_EQ(prop->m_NonCombat.m_CurrentReaction, PluginNonCombat::NONE);
    // Three updates, 10 ms apart. They set up what was still null just above: the hit handler, the
    // two audio pointers and the collision audio.
    for (int i = 0; i < 3; ++i) {
        prop->SimUpdate(cTime(i * 30));
    }
    EXPECT_EQ(prop->m_Physics.GetHitHandlers(), &prop->m_NonCombatHitHandler);
    EXPECT_EQ(prop->m_NonCombat.m_pAudio[0], &prop->m_Audio[0]);
    EXPECT_EQ(prop->m_NonCombat.m_pAudio[1], &prop->m_Audio[1]);
    EXPECT_EQ(prop->m_NonCombat.m_pCollisionAudio, &prop->m_CollisionAudio);
    ASSERT_TRUE(prop->m_CollisionAudio.mElapsed);

    // The player's controller casts levitation at the prop, or nobody does.
    AgentManager agents;
    // The agent is tied to the caster hybrid by the hash of its name. That link is what lets a
    // levitation cast by the hybrid count as the player's.
    AgentInterface player;
    player.m_PlayerControlled = true;
    player.m_JoypadId = 2;
    player.m_HybridRef = caster->mEntityNameHash;
    agents.m_pAgentList[0] = &player;

    // Sound needs a non-zero own speed and an impact above 0.2. Rumble needs a harder impact as
    // well, with QUONDA running and the player as caster: 0.5 is too soft and 0.9 is enough.
    const struct {
        float mySpeedSquared;
        float fall;  // the body's downward speed onto an upward normal
        bool levitating;
        std::size_t sounds;
        int rumbles;
    } cases[] = {
        {0.0f, 5.0f, true, 0, 0},   // no own speed: nothing at all
        {1.0f, 0.2f, true, 0, 0},   // exactly a fifth is silent
        {1.0f, 0.5f, true, 2, 0},   // heard, too soft to rumble
        {1.0f, 0.9f, false, 2, 0},  // hard, but nobody levitates it
        {1.0f, 0.9f, true, 2, 1},   // hard while the player levitates it
        {1.0f, -0.9f, true, 0, 0},  // moving away from the surface
    };
    for (const auto& c : cases) {
        // Both records are cleared for each case, so the counts in a row belong to that row alone.
        mCollisions.mSpeeds.clear();
        mRumbles.mCount = 0;
        if (c.levitating) {
            prop->m_NonCombat.m_Casters[0].m_Character.Register(caster);
            prop->m_NonCombat.m_CurrentReaction = PluginNonCombat::QUONDA;
        } else {
            prop->m_NonCombat.m_Casters[0].m_Character.UnRegister();
            prop->m_NonCombat.m_CurrentReaction = PluginNonCombat::NONE;
        }
        // The vertical speed is supplied directly instead of coming from a simulated body. A fall
        // of 0.9 is a velocity of -0.9 along y; against the normal (0, 1, 0) it closes at 0.9,
        // while a negative fall moves away.
        prop->m_Physics.m_UseUserSuppliedY = true;
        prop->m_Physics.m_UserVelocityY = -c.fall;
        cCollisionInfo info;
        info.m_ImpactNormal = cVector(0.0f, 1.0f, 0.0f, 0.0f);
        info.m_MySpeedSquared = c.mySpeedSquared;
        prop->m_NonCombatHitHandler.HandlePhysicsHit(info);
        // An assertion rather than an expectation, because the first element is read just below
        // and must exist.
        ASSERT_EQ(mCollisions.mSpeeds.size(), c.sounds) << c.fall;
        if (c.sounds != 0) {
            EXPECT_FLOAT_EQ(mCollisions.mSpeeds[0], c.fall);
        }
        EXPECT_EQ(mRumbles.mCount, c.rumbles) << c.fall << " " << c.levitating;
    }
    // These come from the fifth case, the one that rumbles. The sixth resets the count but not the
    // other fields.
    EXPECT_EQ(mRumbles.mController, 2);
    EXPECT_FLOAT_EQ(mRumbles.mSeconds, 0.35f);
    EXPECT_FLOAT_EQ(mRumbles.mStrength, 0.45f);
    // The caster is still registered after the last case, so the reference is released before
    // teardown.
    prop->m_NonCombat.m_Casters[0].m_Character.UnRegister();
}

// The object starts switched on and awake, because it needs one update before it can go off.
TEST_F(ReactionHybridsTest, ACutsceneObjectRunsOneUpdateThenStaysOffUntilSwitchedOn) {
    auto* actor = static_cast<cHybridCorvelObject*>(Create("HybridCorvelObject", "actor"));
    ASSERT_NE(actor, nullptr);
    EXPECT_FALSE(actor->IsOff());
    EXPECT_TRUE(actor->HasState(HybridState::kDontSleep));
    gHybridManager.SimUpdate(cTime(30));
    EXPECT_TRUE(actor->IsOff()) << "off from the end of its first update";
    EXPECT_EQ(actor->mSkin.mpHybrid, actor) << "its plug-ins were built and bound";
    actor->SetOff(0);
    // Two updates, because one could not tell an object that stays on from one that goes off again
    // a step later.
    gHybridManager.SimUpdate(cTime(60));
    gHybridManager.SimUpdate(cTime(90));
    EXPECT_FALSE(actor->IsOff()) << "switched on again, it stays on";
}

// Looking a plug-in up by its enum must give the address of the matching member. The seed is not
// edited, so the values at the end are its defaults.
TEST_F(ReactionHybridsTest, ATargetableEffectCarriesItsThreePlugins) {
    auto* effect = static_cast<cHybridPyraEffectTargetable*>(Create("HybridPyraEffectTargetable", "sparks"));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(gHybridManager.GetpPlugin(effect, PluginNonCombat::kEnum), &effect->mNonCombat);
    EXPECT_EQ(gHybridManager.GetpPlugin(effect, PluginPyra::kEnum), &effect->mPyra);
    EXPECT_EQ(gHybridManager.GetpPlugin(effect, PluginAudio::kEnum), &effect->mAudio);
    EXPECT_TRUE(effect->mNonCombat.m_Targetable) << "the seed's default";
    EXPECT_FLOAT_EQ(effect->mNonCombat.m_QuondaHeight, 1.5f);
    EXPECT_FLOAT_EQ(effect->mNonCombat.m_SnapToRadius, 2.5f);
}

}  // namespace
