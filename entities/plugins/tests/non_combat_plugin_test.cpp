// The non-combat plug-in's casters, lift start and end, hit memory, tweaks and tilt.
#include <gtest/gtest.h>

#include <vector>

#include "entities/plugins/audio/plugin_audio.h"
#include "entities/plugins/audio/plugin_collision_audio.h"
#include "entities/plugins/behaviour/plugin_nav_lock.h"
#include "entities/plugins/behaviour/plugin_non_combat.h"
#include "entities/plugins/state/plugin_state.h"
#include "entities/plugins/state_manager/plugin_state_manager.h"
#include "entities/plugins/tests/plugin_fixture.h"
#include "input/pad/pad_data_record.h"

namespace {

// Holds its plug-ins by value, so the offset table below can find each one inside the object. The
// nav lock and state manager are here because starting and ending a lift act on them. There is no
// physics plug-in, which is why the lift test expects m_OstrelLand to stay false.
class cHybridTestNonCombat final : public Hybrid {
public:
    PluginNonCombat mNonCombat;
    PluginNavLock mNavLock;
    PluginStateManager mManager;
    PluginState mState;
    static inline std::uint32_t mBaseID = 0;
};
// A caster is only an identity and a position to the plug-in, so this hybrid has no plug-ins and
// its info passes null for the offset table.
class cHybridTestCaster final : public Hybrid {
public:
    static inline std::uint32_t mBaseID = 0;
};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
HybridPluginOffset gTestNonCombatOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridTestNonCombat, mNonCombat), PluginNonCombat::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestNonCombat, mNavLock), PluginNavLock::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestNonCombat, mManager), PluginStateManager::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestNonCombat, mState), PluginState::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop
HybridAttributeTable gTestNonCombatAttributes(nullptr);
// Create finds a class by the name string given here, so it must match the one in MakeTarget. The
// two sizes must be those of the class that ConstructHybrid is instantiated with.
HybridInfo gTestNonCombatInfo("HybridTestNonCombat", &ConstructHybrid<cHybridTestNonCombat>, gTestNonCombatOffsets,
                              &cHybridTestNonCombat::mBaseID, sizeof(cHybridTestNonCombat), sizeof(HybridSeed),
                              &gTestNonCombatAttributes, nullptr);
HybridInfo gTestCasterInfo("HybridTestCaster", &ConstructHybrid<cHybridTestCaster>, nullptr,
                           &cHybridTestCaster::mBaseID, sizeof(cHybridTestCaster), sizeof(HybridSeed),
                           &gTestNonCombatAttributes, nullptr);

class NonCombatPluginTest : public PluginFixture {
protected:
    // The cast holds because the name passed to Create belongs to this class's info. Null is
    // passed on when creation fails, so each test asserts on the result before using it.
    cHybridTestNonCombat* MakeTarget() {
        auto* target = static_cast<cHybridTestNonCombat*>(Create("HybridTestNonCombat", "crate"));
        if (target != nullptr) {
            EXPECT_NE(target->GetTargetingRelated(), 0u);
        }
        return target;
    }
    Hybrid* MakeCaster(const char* name, const cVector& at = cVector(0.0f, 0.0f, 0.0f, 1.0f)) {
        return Create("HybridTestCaster", name, {}, at);
    }
};

// The plug-in has five caster slots. A removed caster keeps its slot for one second, no longer
// counts towards the number of casters, and gives way to staying ones in GetCaster.
TEST_F(NonCombatPluginTest, FiveCastersEachOnceAndALeavingOneMayComeBack) {
    cHybridTestNonCombat* target = MakeTarget();
    ASSERT_NE(target, nullptr);
    PluginNonCombat& nc = target->mNonCombat;
    Hybrid* casters[6];
    const char* names[6] = {"c0", "c1", "c2", "c3", "c4", "c5"};
    for (int i = 0; i < 6; ++i) {
        casters[i] = MakeCaster(names[i]);
        ASSERT_NE(casters[i], nullptr);
    }
    // Null and a repeated caster are both ignored, so these three calls leave a count of 1.
    nc.AddCaster(nullptr);
    nc.AddCaster(casters[0]);
    nc.AddCaster(casters[0]);
    EXPECT_EQ(nc.GetCurrentNumberOfCasters(), 1);
    for (int i = 1; i < 6; ++i) {
        nc.AddCaster(casters[i]);
    }
    EXPECT_EQ(nc.GetCurrentNumberOfCasters(), 5);
    EXPECT_FALSE(nc.IsACaster(casters[5])) << "a sixth is ignored";

    // Written straight to the field, past SetCurrentReaction, so that UpdateCasters has a reaction
    // to clear further down.
    nc.m_CurrentReaction = PluginNonCombat::QUONDA;
    // Removal only marks the slot as leaving: the count drops from 5 to 4 and IsACaster still says
    // yes, but GetCaster passes over slot 0 to the next staying caster.
    nc.RemoveCaster(casters[0]);
    EXPECT_EQ(nc.GetCurrentNumberOfCasters(), 4);
    EXPECT_TRUE(nc.IsACaster(casters[0])) << "it lingers";
    EXPECT_EQ(nc.GetCaster(), casters[1]);
    nc.AddCaster(casters[0]);  // back before its second is up
    EXPECT_EQ(nc.GetCurrentNumberOfCasters(), 5);
    EXPECT_EQ(nc.GetCaster(), casters[0]);

    for (int i = 0; i < 5; ++i) {
        nc.RemoveCaster(casters[i]);
    }
    EXPECT_EQ(nc.GetCaster(), casters[0]) << "a leaving caster when no other is left";
    // The clock runs at three units to the millisecond: 2999 / 3 is 999 whole milliseconds, one
    // short of the second, so the slots are still held. At 3000 the second is complete and they
    // empty. The reaction does not wait for that; it ends as soon as no caster is staying.
    SetNow(2999);  // 999 ms
    nc.UpdateCasters();
    EXPECT_EQ(nc.m_CurrentReaction, PluginNonCombat::NONE) << "no caster stays";
    EXPECT_TRUE(nc.IsACaster(casters[4]));
    SetNow(3000);
    nc.SimUpdate(cTime(3000));
    EXPECT_FALSE(nc.IsACaster(casters[4]));
    EXPECT_EQ(nc.GetCaster(), nullptr);
}

TEST_F(NonCombatPluginTest, ALiftOverridesTheNavLockAndItsEndProdsTheStateManager) {
    cHybridTestNonCombat* target = MakeTarget();
    ASSERT_NE(target, nullptr);
    // The two positions differ in every coordinate, so the x of 4 read back after StartOstrel can
    // only have come from the second caster.
    Hybrid* first = MakeCaster("first", cVector(1.0f, 2.0f, 3.0f, 1.0f));
    Hybrid* second = MakeCaster("second", cVector(4.0f, 5.0f, 6.0f, 1.0f));
    ASSERT_NE(second, nullptr);
    PluginNonCombat& nc = target->mNonCombat;
    nc.AddCaster(first);
    nc.AddCaster(second);
    target->mManager.SimUpdate(cTime(0));  // binds its state

    nc.StartOstrel();
    EXPECT_TRUE(target->mNavLock.m_HeightOverride);
    EXPECT_EQ(target->mNavLock.m_OverrideNavCheckDistance, 3.0f);
    EXPECT_EQ(nc.m_OstrelCasterPreviousPosition.x, 4.0f) << "the last caster in slot order";

    // Puts the plug-in by hand into the middle of a lift, so that each check after EndOstrel sees
    // a real change. The height of 7 must go back to the saved 2.
    nc.m_OstrelVerticalActive = true;
    nc.m_OldQuondaHeight = 2.0f;
    nc.m_QuondaHeight = 7.0f;
    nc.m_UseAbsoluteHeight = true;
    nc.m_OstrelSnapTo = true;
    nc.EndOstrel();
    EXPECT_EQ(target->mManager.GetHeadOfProdQueue(), ProdTypes::OSTREL_CANCEL);
    EXPECT_EQ(nc.m_QuondaHeight, 2.0f);
    EXPECT_FALSE(nc.m_UseAbsoluteHeight);
    EXPECT_FALSE(nc.m_OstrelVerticalActive);
    EXPECT_FALSE(nc.m_OstrelSnapTo);
    EXPECT_FALSE(nc.m_OstrelLand) << "no physics plug-in";
    EXPECT_TRUE(target->mNavLock.m_OverrideFadeActive);
}

// With three clock units to the millisecond, 1497 is 499 ms and the hit still counts; 1500 is
// exactly 500 ms and it is gone, so the limit itself is already outside.
TEST_F(NonCombatPluginTest, AHitIsRememberedForHalfASecond) {
    cHybridTestNonCombat* target = MakeTarget();
    ASSERT_NE(target, nullptr);
    PluginNonCombat& nc = target->mNonCombat;
    cVector where(9.0f, 9.0f, 9.0f, 9.0f);
    EXPECT_FALSE(nc.HasHitCharacter(where));
    nc.HitCharacter(cVector(1.0f, 2.0f, 3.0f, 1.0f));
    SetNow(1497);  // 499 ms
    ASSERT_TRUE(nc.HasHitCharacter(where));
    EXPECT_EQ(where.y, 2.0f);
    SetNow(1500);
    EXPECT_FALSE(nc.HasHitCharacter(where));
}

TEST_F(NonCombatPluginTest, TweaksReachTheirFieldsUpToThirteen) {
    cHybridTestNonCombat* target = MakeTarget();
    ASSERT_NE(target, nullptr);
    PluginNonCombat& nc = target->mNonCombat;
    EXPECT_EQ(nc.m_SnapToRadius, 2.5f);
    EXPECT_EQ(nc.m_CurrentReaction, PluginNonCombat::NONE);
    const float radius = 4.0f;
    const std::uint32_t one = 1;
    // Tweak takes an attribute index and an untyped pointer, so the value pointed at must have the
    // type of the field behind that index: a float for 8, a 32-bit flag for 13.
    nc.Tweak(8, &radius);
    nc.Tweak(13, &one);
    nc.Tweak(14, &one);  // front-only targeting is level data alone
    EXPECT_EQ(nc.m_SnapToRadius, 4.0f);
    EXPECT_TRUE(nc.m_UseOstrelGravityWell);
    EXPECT_FALSE(nc.m_TargetableFromInFrontOnly);
}

TEST_F(NonCombatPluginTest, TheTiltHasADeadZoneAndTurnsWithTheCamera) {
    cMatrix identity;
    identity.BuildIdentity();
    cMatrix turned;  // a camera looking along x: its side axis is -z
    turned.BuildIdentity();
    turned.xa = cVector(0.0f, 0.0f, -1.0f, 0.0f);
    turned.za = cVector(1.0f, 0.0f, 0.0f, 0.0f);
    // The result is x times the view's side axis plus z times its za. For the turned view, 0.3 *
    // (0, 0, -1) + 0.4 * (1, 0, 0) gives (0.4, 0, -0.3). A tilt of exactly 0.1 still yields zero,
    // and beyond the dead zone the values pass through unscaled.
    const struct {
        float x, z;
        const cMatrix& view;
        cVector expected;
    } cases[] = {
        {0.1f, 0.0f, identity, {0.0f, 0.0f, 0.0f, 0.0f}},  // exactly the dead zone
        {0.0f, -0.1f, identity, {0.0f, 0.0f, 0.0f, 0.0f}},
        {0.3f, 0.4f, identity, {0.3f, 0.0f, 0.4f, 0.0f}},
        {0.3f, 0.4f, turned, {0.4f, 0.0f, -0.3f, 0.0f}},
    };
    for (const auto& c : cases) {
        // Filled with nines so that a component the function fails to write shows up; y and w must
        // be written as zero too.
        cVector out(9.0f, 9.0f, 9.0f, 9.0f);
        PluginNonCombat::QuondaTiltFromAxes(c.x, c.z, c.view, out);
        EXPECT_FLOAT_EQ(out.x, c.expected.x) << c.x << " " << c.z;
        EXPECT_EQ(out.y, 0.0f);
        EXPECT_FLOAT_EQ(out.z, c.expected.z);
        EXPECT_EQ(out.w, 0.0f);
    }
    PadDataRecord pad{};
    // Half of the 16-bit range is 16384 / 32768 = 0.5. The x axis changes sign and is multiplied
    // by 5, giving 2.5; the z axis keeps its sign and loses 0.11 before the same factor, giving
    // 1.95.
    pad.accX = static_cast<std::int16_t>(-16384);
    pad.accZ = static_cast<std::int16_t>(16384);
    float x = 0.0f;
    float z = 0.0f;
    PluginNonCombat::QuondaTiltAxes(pad, x, z);
    EXPECT_FLOAT_EQ(x, 2.5f);
    EXPECT_FLOAT_EQ(z, 5.0f * (0.5f - 0.11f));

    // Without the first controller's data the output is left alone.
    cHybridTestNonCombat* target = MakeTarget();
    ASSERT_NE(target, nullptr);
    cVector out(9.0f, 9.0f, 9.0f, 9.0f);
    target->mNonCombat.GetQuondaTilt(out);
    EXPECT_EQ(out.x, 9.0f);
}

// Counts what each sound plug-in's emitter is asked to do, and what reaches the collision manager.
class ReactionEmitter final : public audio::IEmitter {
public:
    void SetPos(const cVector&) override {}
    void PlayEvent(std::uint32_t) override { ++mPlays; }
    void Stop() override {}
    // Stays true after the first play, since Stop changes nothing here. The test therefore
    // recognises a stopped sound by the plug-in's cleared emitter pointer.
    [[nodiscard]] bool IsPlaying() const override { return mPlays > 0; }
    void AttachResource(const audio::ResourceId&) override {}
    int mPlays = 0;
};
// Stands in for both the audio main object and its effect handler. The category picks the emitter,
// so plays are counted per plug-in; a category outside 0 to 4 gets null. The emitters are members
// of the array, so RemoveEmitter has nothing to release.
class ReactionEmitters final : public audio::SFXHandler, public KRELL::Framework::AudioMain {
public:
    audio::SFXHandler* GetSFXHandler() override { return this; }
    audio::IEmitter* CreateSFXEmitter(int& category) override {
        return category >= 0 && category < 5 ? &mEmitters[category] : nullptr;
    }
    void RemoveEmitter(audio::IEmitter*) override {}
    ReactionEmitter mEmitters[5];
};
class ReactionCollisions final : public AudioCollisionManager {
public:
    void Notify(AudioCollisionInfo* info, bool) override { mSent.push_back(info->mOtherId); }
    std::vector<std::uint32_t> mSent;
};

TEST_F(NonCombatPluginTest, EachReactionPlaysAndStopsItsSounds) {
    ReactionEmitters emitters;
    ReactionCollisions collisions;
    KRELL::Framework::gAudioMain = &emitters;
    gAudioManager.mpCollisionManager = &collisions;
    cHybridTestNonCombat* target = MakeTarget();
    ASSERT_NE(target, nullptr);
    PluginNonCombat& nc = target->mNonCombat;
    const cVector here(0.0f, 0.0f, 0.0f, 1.0f);
    PluginAudio audio[5];
    for (std::uint32_t i = 0; i < 5; ++i) {
        audio[i].mCategory = i;  // each plug-in its own emitter
        audio[i].mMultiInstance = false;
        audio[i].mpPosition = &here;
    }
    PluginCollisionAudio collision;
    nc.SetUpOstrelLoopAudio(&audio[0], &collision);
    nc.SetUpOstrelLiftAudio(&audio[1]);
    nc.SetUpRepairAudio(&audio[2], &audio[3], &audio[4]);

    nc.SetCurrentReaction(PluginNonCombat::QUONDA);
    nc.SetCurrentReaction(PluginNonCombat::QUONDA);  // no change, no sound
    EXPECT_EQ(emitters.mEmitters[0].mPlays, 1);
    ASSERT_NE(audio[0].mpEmitter[0], nullptr);
    nc.SetCurrentReaction(PluginNonCombat::NONE);
    EXPECT_EQ(audio[0].mpEmitter[0], nullptr) << "leaving the lift stops its loop";
    nc.SetCurrentReaction(PluginNonCombat::REPAIR);
    EXPECT_EQ(emitters.mEmitters[2].mPlays, 1);
    nc.SetCurrentReaction(PluginNonCombat::NONE);
    EXPECT_EQ(audio[2].mpEmitter[0], nullptr);
    nc.PlayRepairedAudio();
    EXPECT_EQ(emitters.mEmitters[3].mPlays, 1);
    // Both of these reactions report through the collision plug-in rather than an emitter, each
    // sending the scrape hash once, hence two equal entries.
    nc.SetCurrentReaction(PluginNonCombat::THARN);
    nc.SetCurrentReaction(PluginNonCombat::PEMMIN);
    EXPECT_EQ(collisions.mSent, (std::vector<std::uint32_t>{nc.m_CollisionScrapeHash, nc.m_CollisionScrapeHash}));
    nc.StartOstrel();
    EXPECT_EQ(emitters.mEmitters[1].mPlays, 1);

    // The plug-ins drop their pointers into the local emitters while the audio globals are still
    // set; the globals follow, because they point at objects that end with this test.
    for (PluginAudio& a : audio) {
        a.Stop();
        a.mpEmitter = {};
    }
    KRELL::Framework::gAudioMain = nullptr;
    gAudioManager.mpCollisionManager = nullptr;
}

}  // namespace
