// Effect hybrids: pooled copies, the waveform-driven scaler and the shared level-of-detail distances.
#include "entities/hybrids/effects/effect_hybrids.h"

#include <gtest/gtest.h>

#include "entities/plugins/tests/plugin_fixture.h"

namespace {

class EffectHybridsTest : public PluginFixture {
protected:
    template <class Seed>
    Seed* NewSeed(const char* type) {
        // Seeds of every type are built in the same mSeed buffer, so a later call overwrites the
        // earlier seed. Create the hybrid from one seed before asking for the next.
        auto* seed = reinterpret_cast<Seed*>(mSeed);
        return CreateHybridSeed(ELFHASH::BuildHash(type), seed, sizeof mSeed) != nullptr ? seed : nullptr;
    }
    template <class T>
    T* Make(HybridSeed* seed) {
        // The cast is unchecked: T has to be the hybrid class that belongs to the type name given
        // to NewSeed.
        auto* hybrid = static_cast<T*>(gHybridManager.HybridCreate(seed));
        // Deferred links are resolved here, so a test receives the hybrid after that step and not
        // before it.
        gHybridManager.LinkDeferredHybrids();
        return hybrid;
    }
};

// Compares two clones field by field, since their plugins' back pointers must differ and a
// bytewise comparison would fail.
void ExpectSameCopy(const cHybridPyraEffect& a, const cHybridPyraEffect& b) {
    EXPECT_EQ(a.mTypeID, cHybridPyraEffect::mBaseID);
    EXPECT_EQ(a.mTypeID, b.mTypeID);
    EXPECT_EQ(a.mFlags, b.mFlags);
    EXPECT_EQ(a.mCellID, b.mCellID);
    EXPECT_EQ(a.mState, b.mState);
    EXPECT_EQ(a.mpEntityName, b.mpEntityName);
    EXPECT_EQ(a.mPosition.wa.y, b.mPosition.wa.y);
    EXPECT_EQ(a.mPyra.mPefName, b.mPyra.mPefName);
    EXPECT_EQ(a.mPyra.mPyraEffect.GetPefId(), b.mPyra.mPyraEffect.GetPefId());
    EXPECT_EQ(a.mPyra.mPyraEffect.GetFlags(), b.mPyra.mPyraEffect.GetFlags());
    EXPECT_EQ(a.mPyra.mPyraEffect.GetWorldIndex(), b.mPyra.mPyraEffect.GetWorldIndex());
    EXPECT_EQ(a.mAudio.mCategory, b.mAudio.mCategory);
    EXPECT_EQ(a.mAudio.mEvent, b.mAudio.mEvent);
    EXPECT_EQ(a.mAudio.mPlayOnStart, b.mAudio.mPlayOnStart);
    // Each plugin has to point at the hybrid that contains it. A plain memberwise copy would leave
    // these pointers aimed at the original.
    EXPECT_EQ(a.mPyra.mpHybrid, &a);
    EXPECT_EQ(a.mAudio.mpHybrid, &a);
    EXPECT_EQ(b.mPyra.mpHybrid, &b);
}

TEST_F(EffectHybridsTest, ACloneIntoReusedStorageEqualsACloneIntoFreshStorage) {
    // The callback treats a seed that is not the Pyra one as audio, so it holds only while this
    // hybrid type has just those two plugins.
    Hybrid* hybrid = Create("HybridPyraEffect", "torch", [](HybridPluginSeed& seed) {
        if (seed.mID == PluginPyra::kEnum) {
            auto& pyra = static_cast<PluginSeedPyra&>(seed);
            pyra.mPefName.m_Data[0] = ELFHASH::BuildHash("flame");
            pyra.mWorldIndex = 3;
        } else {
            static_cast<PluginSeedAudio&>(seed).mCategory = "Fire";
        }
    });
    auto* original = static_cast<cHybridPyraEffect*>(hybrid);
    ASSERT_NE(original, nullptr);
    // Raw aligned bytes stand in for pool slots. Nothing constructs or destroys an object here on
    // its own, so each Clone is paired with an explicit destructor call.
    alignas(cHybridPyraEffect) unsigned char fresh[sizeof(cHybridPyraEffect)];
    alignas(cHybridPyraEffect) unsigned char reused[sizeof(cHybridPyraEffect)];
    auto* freshCopy = reinterpret_cast<cHybridPyraEffect*>(fresh);
    auto* reusedCopy = reinterpret_cast<cHybridPyraEffect*>(reused);
    original->Clone(reusedCopy);
    // The first copy is changed on purpose, leaving a switched-off effect, an extra flag and a
    // sound that plays on start in the bytes. If the second Clone missed one of these fields, the
    // old value could show up in the comparison.
    reusedCopy->mPyra.TurnOff();
    reusedCopy->mFlags |= HybridFlags::kStartOff;
    reusedCopy->mAudio.mPlayOnStart = true;
    reusedCopy->~cHybridPyraEffect();  // a pool gives its copies back this way
    original->Clone(reusedCopy);
    original->Clone(freshCopy);
    ExpectSameCopy(*reusedCopy, *freshCopy);
    EXPECT_EQ(freshCopy->mPyra.mPefName.m_Data[0], ELFHASH::BuildHash("flame"));
    EXPECT_TRUE(freshCopy->mPyra.mDesiredActive);  // switched as the original is meant to be
    EXPECT_FALSE(freshCopy->mAudio.mPlayOnStart);  // a silent sound
    EXPECT_EQ(gHybridManager.GetpHybridFromEntityName("torch", 0), original);  // copies are not entered
    freshCopy->~cHybridPyraEffect();
    reusedCopy->~cHybridPyraEffect();
}

TEST_F(EffectHybridsTest, ABlenderWithTheDefaultSeedSetsItsScalerToOneEveryStep) {
    auto* seed = NewSeed<cHybridSeedPyraEffectBlender>("HybridPyraEffectBlender");
    ASSERT_NE(seed, nullptr);
    auto* blender = Make<cHybridPyraEffectBlender>(seed);
    ASSERT_NE(blender, nullptr);
    EXPECT_EQ(blender->mWaveForm.mFreq, 1.0f);
    EXPECT_EQ(blender->mWaveForm.mClampMax, 1.0f);
    cParticleScaler scaler;
    // The blender keeps a raw pointer to this local scaler, so it is cleared at the end of the
    // test, before the fixture destroys the blender.
    blender->mPyra.mPyraEffect.mpScaler = &scaler;
    for (const std::int32_t ticks : {0, 1500, 3000, 90000}) {
        // Resetting to -1 before each step proves that SimUpdate writes the value every time, not
        // just once.
        scaler.mScale = -1.0f;
        blender->SimUpdate(cTime(ticks));
        EXPECT_EQ(scaler.mScale, 1.0f) << ticks;
    }
    const float base = 0.25f;
    const float amp = 0.5f;
    // Index 1 sets the base and index 4 the amplitude. At tick 0 the wave contributes its full
    // amplitude, so the scale is 0.25 + 0.5 = 0.75.
    blender->Tweak(1, &base);
    blender->Tweak(4, &amp);
    blender->SimUpdate(cTime(0));
    EXPECT_EQ(scaler.mScale, 0.75f);
    const float clampMax = 0.5f;
    // Index 6 sets the upper clamp, which cuts the same 0.75 down to 0.5.
    blender->Tweak(6, &clampMax);
    blender->SimUpdate(cTime(0));
    EXPECT_EQ(scaler.mScale, 0.5f);
    blender->mPyra.mPyraEffect.mpScaler = nullptr;
}

TEST_F(EffectHybridsTest, TheLastControlInitialisedSetsTheSharedDistancesAndEitherTweaksThem) {
    auto* seed = NewSeed<cHybridSeedPyraControl>("HybridPyraControl");
    ASSERT_NE(seed, nullptr);
    auto* first = Make<cHybridPyraControl>(seed);
    EXPECT_EQ(cParticleRender::mLodDistances[0], 100.0f);
    EXPECT_EQ(cParticleRender::mLodDistances[7], 30.0f);
    // The first control already exists, so the seed buffer can be rebuilt. Only entry 3 departs
    // from the defaults this time.
    seed = NewSeed<cHybridSeedPyraControl>("HybridPyraControl");
    seed->mLod[3] = 12.0f;
    auto* second = Make<cHybridPyraControl>(seed);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(cParticleRender::mLodDistances[3], 12.0f);
    const float far = 500.0f;
    // The distances are static and shared, so the older control can still change them after the
    // second has been initialised. The tweak index is the table index, with 7 as the last one
    // accepted.
    first->Tweak(7, &far);
    first->Tweak(8, &far);  // past the table: nothing
    EXPECT_EQ(cParticleRender::mLodDistances[7], 500.0f);
    gHybridManager.HybridDestroy(second);
    EXPECT_EQ(cParticleRender::mLodDistances[3], 12.0f);  // not restored
    auto* blend = NewSeed<HybridSeedBlendablePyra>("HybridBlendablePyra");
    ASSERT_NE(blend, nullptr);
    blend->m_BlendOneValue = 0.8f;
    auto* blendable = Make<cHybridBlendablePyra>(blend);
    ASSERT_NE(blendable, nullptr);
    // The test does not ask for this state; the hybrid sets it by itself during creation.
    EXPECT_TRUE(blendable->HasState(HybridState::kDontSleep));
    EXPECT_EQ(blendable->m_BlendOneValue, 0.8f);
    EXPECT_EQ(blendable->m_BlendZeroValue, 0.0f);
}

}  // namespace
