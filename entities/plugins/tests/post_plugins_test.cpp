// The bloom, bloom-ray, fog-map and fade plug-ins: what they copy into the render passes' instances, what
// follows the hybrid, and the fade's levels over time on the render plug-in's model instance.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "entities/plugins/post/plugin_bloom.h"
#include "entities/plugins/post/plugin_fade.h"
#include "entities/plugins/post/plugin_fog_map.h"
#include "entities/plugins/rfw/plugin_render.h"
#include "entities/plugins/tests/model_managers.h"
#include "entities/plugins/tests/plugin_fixture.h"
#include "render/framework/tests/scubi_fixture.h"

namespace {

// Carries the three post plug-ins side by side, so one hybrid update shows which of them follow
// the matrix and which do not.
class cHybridTestGlow final : public Hybrid {
public:
    cPluginBloom mBloom;
    cPluginBloomRay mRay;
    cPluginFogMap mFog;
    static inline std::uint32_t mBaseID = 0;
};

// The fade has no model of its own: it writes its level on the model instance of the render
// plug-in, so the two must sit in the same hybrid.
class cHybridTestFading final : public Hybrid {
public:
    PluginRender mRender;
    PluginFade mFade;
    static inline std::uint32_t mBaseID = 0;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
HybridPluginOffset gHybridTestGlowOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridTestGlow, mBloom), cPluginBloom::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestGlow, mRay), cPluginBloomRay::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestGlow, mFog), cPluginFogMap::kEnum),
    HybridPluginOffset::End(),
};
HybridPluginOffset gHybridTestFadingOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridTestFading, mRender), PluginRender::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestFading, mFade), PluginFade::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop
// Both hybrid infos below point at this one attribute table.
HybridAttributeTable gHybridTestPostAttributes(nullptr);
HybridInfo gHybridTestGlowInfo("HybridTestGlow", &ConstructHybrid<cHybridTestGlow>, gHybridTestGlowOffsets,
                               &cHybridTestGlow::mBaseID, sizeof(cHybridTestGlow), sizeof(HybridSeed),
                               &gHybridTestPostAttributes, nullptr);
HybridInfo gHybridTestFadingInfo("HybridTestFading", &ConstructHybrid<cHybridTestFading>, gHybridTestFadingOffsets,
                                 &cHybridTestFading::mBaseID, sizeof(cHybridTestFading), sizeof(HybridSeed),
                                 &gHybridTestPostAttributes, nullptr);

class PostPluginsTest : public PluginFixture {
protected:
    void SetUp() override {
        PluginFixture::SetUp();
        ASSERT_EQ(cBloomRender::GetMe().PreInit(nullptr), eCALL_SUCCESS);
        // The render passes are singletons that outlive a test, and one test here marks slots as
        // taken by hand. The ray slots are therefore freed explicitly, so that each test can
        // expect its ray in slot 0.
        for (sBloomRayInstance& ray : cBloomRender::GetMe().mBloomRayInstances) {
            ray.mAllocFlag = 0;
        }
        ASSERT_EQ(cFogMapRender::GetMe().Init(), eCALL_SUCCESS);
    }

    // Seeds only the second bloom layer's colour and the fog texture. Everything else stays at the
    // seeds' defaults, which the first test reads back, such as four ray layers and a first ray
    // radius of 50.
    cHybridTestGlow& MakeGlow() {
        Hybrid* hybrid = Create(
            "HybridTestGlow", "glow",
            [](HybridPluginSeed& plugin) {
                // The callback runs for each plug-in's seed, and mID tells which derived seed it
                // really is. The cast is valid only after that check; the ray's seed falls through
                // untouched.
                if (plugin.mID == cPluginBloom::kEnum) {
                    auto& bloom = static_cast<cPluginSeedBloom&>(plugin);
                    EXPECT_EQ(bloom.mActive2, 0u) << "the third and fourth layers' flags have no default";
                    bloom.mColour1 = 0x11223344u;
                } else if (plugin.mID == cPluginFogMap::kEnum) {
                    static_cast<cPluginSeedFogMap&>(plugin).mTexture = "mist";
                }
            },
            cVector(1.0f, -10.0f, 2.0f, 1.0f));
        return *static_cast<cHybridTestGlow*>(hybrid);
    }
};

// The colour order is checked at compile time, which needs BloomColour to stay constexpr.
// 0x11223344 keeps 0x11 on top and turns 22 33 44 into 44 33 22, while four equal bytes come out
// as they went in.
TEST(BloomColourOrder, TheTopByteStaysAndTheOtherThreeAreReversed) {
    static_assert(BloomColour(0x11223344u) == 0x11443322u);
    static_assert(BloomColour(0x80808080u) == 0x80808080u);
    // A fog colour byte maps 0 to 255 onto 0 to 2, so 0x80 gives 128 / 255 * 2 = 1.004, which is
    // why this check needs a tolerance and the 0xFF ones do not. The top byte lands in w.
    EXPECT_NEAR(FogMapColour(0x80808080u).x, 1.0f, 0.01f);
    EXPECT_EQ(FogMapColour(0xFF000000u).w, 2.0f);
    EXPECT_EQ(FogMapColour(0x00FF0000u).x, 2.0f) << "red is the second byte";
}

TEST_F(PostPluginsTest, BloomAndRayFollowTheHybridAndTheFogMapStaysWhereItWasPlaced) {
    cHybridTestGlow& glow = MakeGlow();
    ASSERT_NE(glow.mBloom.mpInstance, nullptr);
    ASSERT_NE(glow.mRay.mpInstance, nullptr);
    ASSERT_NE(glow.mFog.mpFogMapInstance, nullptr);
    // These references point at the render passes' own instances, so the later checks see what the
    // plug-ins write without fetching them again. They must not be used once the hybrid is
    // destroyed and the slots are given back.
    const sBloomInstance& bloom = *glow.mBloom.mpInstance;
    EXPECT_EQ(bloom.mLayers[1].mRGBA, 0x11443322u);
    EXPECT_EQ(bloom.mLayers[0].mActiveFlag, 1u);
    EXPECT_EQ(bloom.mLayers[3].mActiveFlag, 0u);
    EXPECT_EQ(bloom.mActiveFlag, 1u);
    EXPECT_EQ(bloom.mRadius, 1.0f);
    const sBloomRayInstance& ray = *glow.mRay.mpInstance;
    EXPECT_EQ(ray.mRGBA1, 0x40404040u);
    EXPECT_EQ(ray.mLayerCount, 4u);
    EXPECT_EQ(ray.mRadius1, 50.0f);
    const cFogMapRender::FogMapInstance& fog = *glow.mFog.mpFogMapInstance;
    EXPECT_STREQ(fog.texture_name, "mist");
    EXPECT_EQ(fog.position.y, -10.0f);
    EXPECT_EQ(fog.falloff_start, 0.5f);
    EXPECT_EQ(fog.projection_type, cFogMapRender::FOGMAP_PROJ_CAMERA_Z_WORLD_Y);
    EXPECT_EQ(fog.z_far, 100.0f);

    // The axes are given different lengths so that the radius shows how they are combined: (2 + 3
    // + 4) / 3 = 3. Nothing reaches the instances until PluginsUpdate runs.
    glow.mPosition.xa.x = 2.0f;
    glow.mPosition.ya.y = 3.0f;
    glow.mPosition.za.z = 4.0f;
    glow.mPosition.wa = cVector(5, 6, 7, 1);
    glow.PluginsUpdate(PluginNow());
    EXPECT_EQ(bloom.mRadius, 3.0f) << "the mean of the three axis scales";
    EXPECT_EQ(bloom.mPosition.x, 5.0f);
    EXPECT_EQ(ray.mPosition.z, 7.0f);
    EXPECT_EQ(fog.position.y, -10.0f) << "the fog map keeps the position it was placed at";

    const std::uint32_t colour = 0x01020304u;
    const float near = 12.0f;
    const std::uint32_t off = 0;
    // Tweak takes the address of the value, except for the texture, where the string itself is
    // passed. Colours go through the same byte reversal as at creation, so 0x01020304 arrives as
    // 0x01040302, and near reaches the instance as it is. The checks follow without another
    // update, so a tweak must write to the instance at once.
    glow.mBloom.Tweak(cPluginBloom::kColour3, &colour);
    glow.mBloom.Tweak(cPluginBloom::kActive2, &off);
    glow.mRay.Tweak(cPluginBloomRay::kColour0, &colour);
    glow.mFog.Tweak(cPluginFogMap::kNear, &near);
    glow.mFog.Tweak(cPluginFogMap::kTexture, "haze");
    EXPECT_EQ(bloom.mLayers[3].mRGBA, 0x01040302u);
    EXPECT_EQ(bloom.mLayers[2].mActiveFlag, 0u);
    EXPECT_EQ(ray.mRGBA0, 0x01040302u);
    EXPECT_EQ(fog.z_near, 12.0f);
    EXPECT_STREQ(fog.texture_name, "haze");

    gHybridManager.DestroyAll();
    // The slots are read through the singletons because glow and its plug-ins no longer exist.
    // Destroying the hybrid must free both slots and unlink the fog map, leaving its list empty.
    EXPECT_EQ(cBloomRender::GetMe().mBloomInstances[0].mAllocFlag, 0u);
    EXPECT_EQ(cBloomRender::GetMe().mBloomRayInstances[0].mAllocFlag, 0u);
    EXPECT_EQ(cFogMapRender::GetMe().Head(), nullptr);
}

TEST_F(PostPluginsTest, WithEveryBloomSlotTakenTheBloomIsInertAndIgnoresTweaks) {
    // The slots are filled before the hybrid is made, because the plug-in asks for its instance
    // during creation. From then on its null instance has to be tolerated by Tweak, the update and
    // DeInit alike.
    for (sBloomInstance& slot : cBloomRender::GetMe().mBloomInstances) {
        slot.mAllocFlag = 1;
    }
    cHybridTestGlow& glow = MakeGlow();
    EXPECT_EQ(glow.mBloom.mpInstance, nullptr);
    const std::uint32_t on = 1;
    glow.mBloom.Tweak(cPluginBloom::kActive, &on);
    glow.PluginsUpdate(PluginNow());
    // Called directly to show that a plug-in without an instance frees nothing: slot 0 must keep
    // the flag set by the loop above.
    glow.mBloom.DeInit();
    EXPECT_EQ(cBloomRender::GetMe().mBloomInstances[0].mAllocFlag, 1u) << "not given back: never taken";
    EXPECT_NE(glow.mRay.mpInstance, nullptr) << "the ray has its own slots";
}

// Drives a fade by hand through SetFadeState and SimUpdate and reads the result from the model.
// Model, FadeOn and Level look at the fader made last, so making a second one moves them away from
// the first.
class FadePluginTest : public ModelPluginFixture {
protected:
    PluginFade& Make(std::uint32_t enable, std::int32_t inMS, std::int32_t outMS, std::uint32_t mesh = 0x51) {
        Hybrid* hybrid = Create("HybridTestFading", "fader", [&](HybridPluginSeed& seed) {
            // Two seeds arrive, one for each plug-in. A mesh name of 0 leaves the render plug-in
            // without a model, which is how a test gets a fade with nothing to act on.
            if (seed.mID == PluginRender::kEnum) {
                static_cast<PluginSeedRender&>(seed).mMeshName.m_Data[0] = mesh;
            } else {
                auto& fade = static_cast<PluginSeedFade&>(seed);
                EXPECT_EQ(fade.mFadeInTimeMS, 1000);
                fade.mEnableFade = enable;
                fade.mFadeInTimeMS = inMS;
                fade.mFadeOutTimeMS = outMS;
            }
        });
        mpLast = static_cast<cHybridTestFading*>(hybrid);
        return mpLast->mFade;
    }
    // Plug-in time runs at three ticks to the millisecond: 250 ms is tick 750.
    static void AtMS(std::int32_t ms) { SetNow(ms * 3); }
    // The last fader's model instance.
    [[nodiscard]] cModelInstance& Model() const {
        // The instance is looked up on each call through the render plug-in's mesh at the current
        // time, not cached.
        cModelInstance* instance = ModelManagers::InstanceOf(mpLast->mRender.mDynamicMesh, PluginNow());
        EXPECT_NE(instance, nullptr);
        return *instance;
    }
    [[nodiscard]] bool FadeOn() const { return Model().mpFadeModel != nullptr; }
    [[nodiscard]] float Level() const { return Model().mFadeLevel; }
    // Updates the fade at ms and answers the level it set.
    float LevelAt(PluginFade& fade, std::int32_t ms) const {
        // The clock moves first, since the fade works out its progress from the time passed to
        // SimUpdate.
        AtMS(ms);
        fade.SimUpdate(PluginNow());
        return Level();
    }

    cHybridTestFading* mpLast = nullptr;
};

TEST_F(FadePluginTest, FadesRunBetweenTheRangeEndsOverTheirTimes) {
    // Level 1 is fully faded and 0 fully shown, so fading in runs downwards: 250 of 1000 ms gives
    // 1 - 0.25 = 0.75. The end test is strict: at 1000 ms the level is already 0 but the fade
    // still runs, and only the next millisecond ends it.
    PluginFade& fade = Make(1, 1000, 400);
    fade.SetFadeState(PluginFade::FadeState_In);
    EXPECT_TRUE(FadeOn());
    EXPECT_EQ(Level(), 1.0f);
    EXPECT_EQ(LevelAt(fade, 250), 0.75f);
    EXPECT_EQ(LevelAt(fade, 1000), 0.0f);
    EXPECT_TRUE(fade.IsFading()) << "still fading at exactly its time";
    EXPECT_EQ(LevelAt(fade, 1001), 0.0f);
    EXPECT_FALSE(fade.IsFading());

    // The clock still stands at 1001, so that is where fading out begins. With 400 ms to run, 1101
    // gives 100 / 400 = 0.25, and 1402 is 401 ms in, past the end, so the level is held at 1.
    fade.SetFadeState(PluginFade::FadeState_Out);  // restarts from now
    EXPECT_EQ(Level(), 0.0f);
    EXPECT_EQ(LevelAt(fade, 1101), 0.25f);
    EXPECT_EQ(LevelAt(fade, 1402), 1.0f);
    EXPECT_FALSE(fade.IsFading());
    // The level is set by hand to a value that neither end of the fade would give, so an update
    // that still wrote to the model would show.
    cModelInstanceManager::SetFadeLevel(&Model(), 0.5f);
    EXPECT_EQ(LevelAt(fade, 1500), 0.5f) << "nothing once the fade has ended";
}

TEST_F(FadePluginTest, AZeroTimeEndsInTheStartsOwnTick) {
    // SimUpdate is not called in this test, so both end levels have to come from SetFadeState
    // itself. The second call also shows that a fade which ended in the same tick does not block
    // the next one.
    PluginFade& fade = Make(1, 0, 0);
    AtMS(500);
    fade.SetFadeState(PluginFade::FadeState_In);
    EXPECT_FALSE(fade.IsFading());
    EXPECT_EQ(Level(), 0.0f);
    fade.SetFadeState(PluginFade::FadeState_Out);
    EXPECT_FALSE(fade.IsFading());
    EXPECT_EQ(Level(), 1.0f);
}

TEST_F(FadePluginTest, ADisabledFadeOrOneWithoutAModelNeverStarts) {
    PluginFade& disabled = Make(0, 1000, 1000);
    // 0.5 is neither end of the range, so a fade that started in spite of being disabled would
    // overwrite it.
    cModelInstanceManager::SetFadeLevel(&Model(), 0.5f);
    disabled.SetFadeState(PluginFade::FadeState_Out);
    EXPECT_FALSE(disabled.IsFading());
    EXPECT_EQ(Level(), 0.5f);
    EXPECT_FALSE(FadeOn());
    const std::uint32_t on = 1;
    // Enabling through the tweak is enough for the next SetFadeState to start a fade; the request
    // refused earlier is simply made again.
    disabled.Tweak(PluginFade::kEnableFade, &on);
    disabled.SetFadeState(PluginFade::FadeState_Out);
    EXPECT_TRUE(disabled.IsFading());
    EXPECT_TRUE(FadeOn());

    // Make has now moved mpLast to a fader without a model, so Model and Level cannot be used from
    // here on and only IsFading is checked.
    PluginFade& bare = Make(1, 1000, 1000, 0);  // its render plug-in has no model
    bare.SetFadeState(PluginFade::FadeState_In);
    EXPECT_FALSE(bare.IsFading());
}

}  // namespace
