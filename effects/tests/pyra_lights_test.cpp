// Effect lights: the fade-in, hold and fade-out timeline, the behaviour a frame derives from its keyframes,
// and the manager that keeps one scene light per lit descriptor of a running instance.
#include <gtest/gtest.h>

#include <optional>

#include "effects/particle_render/particle_render_sc.h"
#include "effects/pyra_runtime/lights/pyra_light_descriptor.h"
#include "effects/pyra_runtime/lights/pyra_light_manager.h"
#include "effects/pyra_runtime/particle_effect_manager.h"
#include "effects/pyra_runtime/pyra_asset_handlers.h"
#include "effects/pyra_runtime/pyra_fx.h"
#include "effects/pyra_runtime/pyra_image_load.h"
#include "effects/tests/console_image.h"
#include "effects/tests/test_allocator.h"
#include "foundation/hash/elf_hash.h"
#include "foundation/maths/colour8.h"
#include "foundation/memory/global_allocator.h"
#include "render/framework/lights/lights.h"
#include "tools/formats/effect_writer.h"

namespace {

using Pyra::Bin::cPyraLightBehaviour;
using Pyra::Bin::cPyraLightDescriptor;

cTime Seconds(float s) {
    cTime t;
    t.SetTimeSeconds(s);
    return t;
}

// Starts from the defaults so that members a test leaves alone have known values. Wave type 0 then
// replaces the default wave, which keeps the held colour steady; a test that wants a pulse sets
// the type again.
cPyraLightBehaviour Keyframe(std::uint32_t rgba0, std::uint32_t rgba1, float size) {
    cPyraLightBehaviour b;
    Pyra::Light::BehaviourDefault(b);
    b.mRGBA0.Set(rgba0);
    b.mRGBA1.Set(rgba1);
    b.mSize.Set(size);
    b.mRGBAWave.mType.Set(0);
    return b;
}

// A light part of one descriptor: fade-in 1 s, held 2 s, fade-out 1 s.
Tools::Effect::LightDescriptor TimedLight(std::uint32_t flags, std::uint32_t type = Pyra::Light::kAmbient) {
    // The descriptor has no keyframes yet; callers add them to mBehaviours before building the
    // image. With the infinite flag the light holds until it is switched off, whatever the
    // duration says.
    Tools::Effect::LightDescriptor d;
    d.mRecord.mFadeInTime.Set(1.0f);
    d.mRecord.mDuration.Set(2.0f);
    d.mRecord.mFadeOutTime.Set(1.0f);
    d.mRecord.mFlags.Set(flags);
    d.mRecord.mSet.Set(Pyra::Light::kSetGlobal);
    d.mRecord.mType.Set(type);
    return d;
}

// A loaded image whose light part holds the descriptors; its definition.
Pyra::Bin::cPyraEffectDefinition* LightImage(std::vector<Tools::Effect::LightDescriptor> descriptors) {
    // Writing the effect out and loading it back gives the tests linked big-endian records like
    // those of a real image, rather than structures filled in by hand. The optional light part
    // must be emplaced before its list can be set.
    Tools::Effect::Effect effect;
    effect.mLights.emplace();
    effect.mLights->mDescriptors = std::move(descriptors);
    Image::ImageView view = ConsoleImage(Tools::Effect::WriteEffectImage(effect));
    return Pyra::ImageLoad(view);
}

// Follows both links without a null check, so the image must hold at least one light.
cPyraLightDescriptor& FirstLight(Pyra::Bin::cPyraEffectDefinition* def) {
    auto* part = Pyra::Follow<Pyra::Bin::cPyraLightEffect>(def->mpLights);
    return *Pyra::Follow<cPyraLightDescriptor>(part->mpDescriptors);
}

// Drives the light functions directly with bindings filled in by hand, so states and blends can be
// checked with no manager, renderer or instance involved.
class LightTimeline : public testing::Test {
protected:
    cParticleTrigger mTrigger;
    cParticleScaler mScaler;
    cPyraBindings mBindings;

    void SetUp() override {
        mBindings.mpTrigger = &mTrigger;
        // A fixed seed makes the random draws of a wave the same on each run.
        mBindings.mSeed.mSeed = 1;
    }
    // Times count from 10 s: a trigger switched on at 0 reads as never switched on.
    static cTime At(float s) { return Seconds(10.0f + s); }
    void SwitchOn(float at) { cPyraFX::TriggerUpdate(&mTrigger, 1, At(at)); }
    void SwitchOff(float at) { cPyraFX::TriggerUpdate(&mTrigger, 0, At(at)); }
};

TEST_F(LightTimeline, StatesFollowFadeInHoldFadeOutAndTheSwitch) {
    struct Case {
        std::uint32_t flags;
        std::optional<float> off;  // switched off then
        float at;
        std::uint32_t state;
        // What IsActive writes to its last argument: seconds since switching on while fading in or
        // held, seconds since the fade-out began afterwards. At 3.5 s the fade-out is 0.5 s old,
        // since it starts at 1 + 2 = 3 s. The row switched off at 3.5 s is the exception and gives
        // 0.
        float t;
    };
    // The rows at 1, 3 and 4 s pin the boundaries: both ends of the hold count as full, and the
    // end of the fade-out is already dark. Switching off at 2 s starts the fade-out at once, so
    // that light is dark at 3 s instead of 4.
    const Case cases[] = {
        {0, {}, 0.5f, Pyra::Light::kFadingIn, 0.5f},
        {0, {}, 1.0f, Pyra::Light::kFull, 1.0f},
        {0, {}, 2.9f, Pyra::Light::kFull, 2.9f},
        {0, {}, 3.0f, Pyra::Light::kFull, 3.0f},
        {0, {}, 3.5f, Pyra::Light::kFadingOut, 0.5f},
        {0, {}, 4.0f, Pyra::Light::kDark, 1.0f},
        {0, {}, 9.0f, Pyra::Light::kDark, 6.0f},
        {0, 2.0f, 2.5f, Pyra::Light::kFadingOut, 0.5f},
        {0, 2.0f, 3.0f, Pyra::Light::kDark, 1.0f},
        {0, 3.5f, 5.0f, Pyra::Light::kDark, 0.0f},  // its whole life had run out
        {Pyra::Light::kDoInfinite, {}, 60.0f, Pyra::Light::kFull, 60.0f},
        {Pyra::Light::kDoInfinite, 60.0f, 60.25f, Pyra::Light::kFadingOut, 0.25f},
        {Pyra::Light::kDoInfinite, 60.0f, 61.0f, Pyra::Light::kDark, 1.0f},
    };
    cPyraLightDescriptor d{};
    d.mFadeInTime.Set(1.0f);
    d.mDuration.Set(2.0f);
    d.mFadeOutTime.Set(1.0f);
    for (const Case& c : cases) {
        // A fresh trigger for each row, otherwise the switch-off time of an earlier row would
        // carry over into the next.
        mTrigger = cParticleTrigger{};
        d.mFlags.Set(c.flags);
        SwitchOn(0.0f);
        if (c.off) {
            SwitchOff(*c.off);
        }
        // No row expects -1, so a call that leaves the time unwritten fails the comparison.
        float t = -1.0f;
        EXPECT_EQ(Pyra::Light::IsActive(d, At(c.at), mBindings, t), c.state) << c.flags << " at " << c.at;
        EXPECT_NEAR(t, c.t, 1e-3f) << c.flags << " at " << c.at;
    }
    // Never switched on, or nothing to switch: dark.
    mTrigger = cParticleTrigger{};
    float t = 0.0f;
    EXPECT_EQ(Pyra::Light::IsActive(d, At(0.5f), mBindings, t), Pyra::Light::kDark);
    mBindings.mpTrigger = nullptr;
    EXPECT_EQ(Pyra::Light::IsActive(d, At(0.5f), mBindings, t), Pyra::Light::kDark);
}

TEST_F(LightTimeline, TheFadeInBlendsFromBlackAndThePulseEndsAtTheSecondColour) {
    auto light = TimedLight(0);
    cPyraLightBehaviour k = Keyframe(0x80FF4020u, 0x80102030u, 4.0f);
    k.mDir.Set(1.0f, 0.0f, 0.0f, 0.0f);
    k.mConeAngle.Set(0.7f);
    light.mBehaviours.push_back(k);
    cPyraLightDescriptor& d = FirstLight(LightImage({light}));
    SwitchOn(0.0f);

    ASSERT_EQ(Pyra::Light::Update(d, At(0.5f), mBindings), Pyra::Light::kFadingIn);
    const auto* half = Pyra::Follow<const cPyraLightBehaviour>(d.mpBehaviour);
    // The descriptor's current behaviour is its own scratch record, which Update fills; the
    // keyframe itself is not what gets handed on.
    ASSERT_EQ(half, &d.mBehaviourTemp);
    EXPECT_EQ(half->mRGBA0.Get(), cColour8::Lerp(cColour8(0), cColour8(0x80FF4020u), 0.5f).m_RGBA);
    EXPECT_EQ(half->mRGBA1.Get(), cColour8::Lerp(cColour8(0), cColour8(0x80102030u), 0.5f).m_RGBA);
    // The fade starts from the default keyframe, whose direction is 0, -1, 0 and whose size is 1.
    // Halfway to 1, 0, 0 and 4 that gives 0.5 and -0.5 for the direction and 1 + 3 * 0.5 = 2.5 for
    // the size.
    EXPECT_FLOAT_EQ(half->mDir.x.Get(), 0.5f);
    EXPECT_FLOAT_EQ(half->mDir.y.Get(), -0.5f);
    EXPECT_FLOAT_EQ(half->mSize.Get(), 2.5f);
    EXPECT_EQ(half->mConeAngle.Get(), 0.0f) << "fades keep the default cone";

    // Held, the keyframe's own wave of type 0 gives the second colour's end of the blend.
    ASSERT_EQ(Pyra::Light::Update(d, At(2.0f), mBindings), Pyra::Light::kFull);
    EXPECT_EQ(d.mBehaviourTemp.mConeAngle.Get(), 0.7f);
    EXPECT_EQ(d.mBehaviourTemp.mRGBA.Get(), cColour8::Lerp(cColour8(0x80FF4020u), cColour8(0x80102030u), 1.0f).m_RGBA);
    ASSERT_EQ(Pyra::Light::Update(d, At(3.75f), mBindings), Pyra::Light::kFadingOut);
    // The fade-out began at 3 s, so at 3.75 s a quarter of the keyframe is left over the default
    // size: 1.75.
    EXPECT_FLOAT_EQ(d.mBehaviourTemp.mSize.Get(), 1.0f + 3.0f * 0.25f);
}

TEST_F(LightTimeline, TheScalerChoosesAndBlendsKeyframes) {
    auto light = TimedLight(Pyra::Light::kDoInfinite);
    for (float size : {10.0f, 20.0f, 30.0f}) {
        // Each keyframe is told apart by its size alone, so the blended size shows which two were
        // used and in what proportion.
        light.mBehaviours.push_back(Keyframe(0, 0, size));
    }
    cPyraLightDescriptor& d = FirstLight(LightImage({light}));
    SwitchOn(0.0f);
    mBindings.mpScaler = &mScaler;
    struct Case {
        float scale;
        float size;
    };
    // The scale is a keyframe index whose fraction blends towards the next: 1.25 lies a quarter of
    // the way from 20 to 30, which is 22.5. An index outside the list, 3 or -1 here, falls back to
    // the first keyframe instead of the nearest one.
    for (const Case c :
         {Case{1.25f, 22.5f}, Case{2.0f, 30.0f}, Case{3.0f, 10.0f}, Case{-1.0f, 10.0f}, Case{0.5f, 15.0f}}) {
        mScaler.mScale = c.scale;
        ASSERT_EQ(Pyra::Light::Update(d, At(5.0f), mBindings), Pyra::Light::kFull);
        EXPECT_FLOAT_EQ(d.mBehaviourTemp.mSize.Get(), c.size) << c.scale;
    }
    mBindings.mpScaler = nullptr;
    ASSERT_EQ(Pyra::Light::Update(d, At(5.0f), mBindings), Pyra::Light::kFull);
    EXPECT_FLOAT_EQ(d.mBehaviourTemp.mSize.Get(), 10.0f) << "no scaler: the first keyframe";
}

TEST_F(LightTimeline, AWavePulsesWithTheBindingsSeedAndNoKeyframesLeavesTheScratchAlone) {
    auto light = TimedLight(Pyra::Light::kDoInfinite);
    cPyraLightBehaviour k = Keyframe(0x00000000u, 0xFFFFFFFFu, 1.0f);
    k.mRGBAWave.mType.Set(4);  // SAW: 0 at the start of each second, rising
    light.mBehaviours.push_back(k);
    cPyraLightDescriptor& d = FirstLight(LightImage({light, TimedLight(Pyra::Light::kDoInfinite)}));
    SwitchOn(0.0f);
    // Taken before Update, which advances the seed held in the bindings.
    const std::uint32_t seed = mBindings.mSeed.mSeed;
    ASSERT_EQ(Pyra::Light::Update(d, At(1.5f), mBindings), Pyra::Light::kFull);
    // Replays the draws on a copy. A change in the number of draws per frame would shift every
    // later random value, so the count is pinned even though this wave has no visible variance.
    cParticleRandomSeed six{seed};
    for (int i = 0; i < 6; ++i) {
        six.Step();
    }
    EXPECT_EQ(mBindings.mSeed.mSeed, six.mSeed) << "six draws a frame";
    const std::uint32_t rgba = d.mBehaviourTemp.mRGBA.Get();
    // Half a second into the saw the blend is about halfway from 0 to 255, close to 0x7F. All four
    // channels run between the same ends, so the lowest byte is enough to check.
    EXPECT_GT(rgba & 0xFFu, 0x70u);
    EXPECT_LT(rgba & 0xFFu, 0x90u);

    cPyraLightDescriptor& bare = *Pyra::Follow<cPyraLightDescriptor>(d.mpNext);
    // A marker that differs from the default size of 1, so both a reset to defaults and a write by
    // Update would show.
    bare.mBehaviourTemp.mSize.Set(7.0f);
    EXPECT_EQ(Pyra::Light::Update(bare, At(1.5f), mBindings), Pyra::Light::kFull);
    EXPECT_EQ(bare.mBehaviourTemp.mSize.Get(), 7.0f);
    EXPECT_EQ(Pyra::Follow<const cPyraLightBehaviour>(bare.mpBehaviour), &bare.mBehaviourTemp);
}

// The runtime with the shader-core renderer's light table behind it.
class LightEffects : public testing::Test {
protected:
    void SetUp() override {
        // The table is a singleton shared by the whole program; emptying it here lets each test
        // count lights from zero.
        cLights::Singleton.fx_lights.Init();
        cPyraFX::Init(&mHeap, &mRenderer, 8, 64, 32);
        mLocator = cPyraFX::LocatorRegister(nullptr);
        mTrigger = cPyraFX::TriggerRegister(nullptr);
        mScaler = cPyraFX::ScalerRegister(nullptr);
    }
    void TearDown() override {
        // The runtime must stop while the heap and renderer it was given still exist, and before
        // the table is emptied, because stopping gives its remaining lights back.
        cPyraFX::DeInit();
        cLights::Singleton.fx_lights.Init();
    }
    // The definition is started before an instance is made from it. Instances made here share the
    // fixture's locator, scaler and trigger.
    cPyraEffectInstance* Start(Pyra::Bin::cPyraEffectDefinition* def, std::uint32_t world = 0) {
        Pyra::DefinitionStart(def);
        cPyraFX::TriggerUpdate(mTrigger, 1, Seconds(0.0f));
        return cPyraFX::EffectCreate(def, mLocator, mScaler, mTrigger, world);
    }
    void Render(float at, std::uint32_t world = 0) { cPyraFX::Render(Seconds(at), world, 0, 63); }

    EffectsTestAllocator mHeap;
    cParticleRenderSC mRenderer;
    cParticleLocator* mLocator = nullptr;
    cParticleTrigger* mTrigger = nullptr;
    cParticleScaler* mScaler = nullptr;
};

TEST_F(LightEffects, ALightEffectDrivesOneSceneLightThroughItsLife) {
    auto point = TimedLight(0, Pyra::Light::kPoint);
    cPyraLightBehaviour k = Keyframe(0xFF000080u, 0xFF000080u, 6.0f);
    // The keyframe's position is relative to the locator, so with the locator moved to x = 3 the
    // fully lit light stands at 3, 2, 0.
    k.mPos.Set(0.0f, 2.0f, 0.0f, 0.0f);
    point.mBehaviours.push_back(k);
    Pyra::Bin::cPyraEffectDefinition* def = LightImage({point});
    cMatrix at;
    at.BuildTranslation(cVector(3.0f, 0.0f, 0.0f, 0.0f));
    mLocator->Update(at, Seconds(0.0f));
    cPyraEffectInstance* fx = Start(def);
    ASSERT_NE(fx, nullptr);
    const cLightSettings& table = cLights::Singleton.fx_lights;

    Render(0.5f, 1);
    EXPECT_EQ(table.lights, 0u) << "another world's draw registers nothing";
    Render(0.5f);
    ASSERT_EQ(table.lights, 1u);
    // A reference to the slot in the table, so the checks after later draws read the current
    // values. This relies on the light being updated in place, which the single creation counted
    // at the end confirms.
    const cLight& light = table.light[table.first_light];
    EXPECT_EQ(light.type, cLight::ePOINT);
    EXPECT_NEAR(light.colour.x, 0.5f, 0.02f) << "half faded in";
    EXPECT_FLOAT_EQ(light.position.x, 3.0f);
    EXPECT_FLOAT_EQ(light.position.y, 1.0f) << "halfway up from the default position";
    Render(2.0f);
    EXPECT_NEAR(light.colour.x, 1.0f, 0.02f);
    EXPECT_FLOAT_EQ(light.position.y, 2.0f);
    EXPECT_FLOAT_EQ(light.size, 6.0f);
    Render(3.5f);
    EXPECT_NEAR(light.colour.x, 0.5f, 0.02f) << "half faded out";
    Render(4.5f);
    EXPECT_EQ(table.lights, 0u) << "dark again";
    // One creation and one destruction over the whole life: the draws in between reused the light,
    // and turning dark already gave it back, which is why destroying the instance must not do so
    // again.
    EXPECT_EQ(mRenderer.LightCounters().created_lights, 1u);
    EXPECT_EQ(mRenderer.LightCounters().destroyed_lights, 1u);
    cPyraFX::EffectDestroy(fx);
    EXPECT_EQ(mRenderer.LightCounters().destroyed_lights, 1u) << "nothing left to give back";
    Pyra::DefinitionStop(def);
}

TEST_F(LightEffects, EndingAnInstanceGivesBackEachOfItsLightsOnce) {
    Pyra::Bin::cPyraEffectDefinition* def =
        LightImage({TimedLight(Pyra::Light::kDoInfinite, Pyra::Light::kAmbient),
                    TimedLight(Pyra::Light::kDoInfinite, Pyra::Light::kSpotlight),
                    TimedLight(Pyra::Light::kDoInfinite, Pyra::Light::kDirectional)});
    cPyraEffectInstance* fx = Start(def);
    ASSERT_NE(fx, nullptr);
    Render(1.5f);
    // A second draw must update the lights already registered; adding new ones would raise the
    // count past 2.
    Render(1.6f);
    EXPECT_EQ(cLights::Singleton.fx_lights.lights, 2u) << "the scene has no spotlights";
    cPyraFX::EffectDestroy(fx);
    EXPECT_EQ(cLights::Singleton.fx_lights.lights, 0u);
    EXPECT_EQ(mRenderer.LightCounters().destroyed_lights, 2u);
    EXPECT_EQ(cPyraLightEffectManager::mSingleton.Emitters(), nullptr);
    // Lights that never end by themselves add nothing to the longest duration, so a part made only
    // of them reports 0.
    EXPECT_EQ(Pyra::Light::GetDurationMax(*Pyra::Follow<Pyra::Bin::cPyraLightEffect>(def->mpLights)), 0.0f);

    // Stopping the runtime gives back what instances still hold.
    ASSERT_NE(Start(def), nullptr);
    Render(2.0f);
    EXPECT_EQ(cLights::Singleton.fx_lights.lights, 2u);
    // The instance is deliberately still running. TearDown stops the runtime once more, so a
    // second stop has to be harmless.
    cPyraFX::DeInit();
    EXPECT_EQ(cLights::Singleton.fx_lights.lights, 0u);
}

TEST_F(LightEffects, AnEmitterWithoutItsContainersIsNotMade) {
    Pyra::Bin::cPyraEffectDefinition* def = LightImage({TimedLight(Pyra::Light::kDoInfinite)});
    auto* part = Pyra::Follow<Pyra::Bin::cPyraLightEffect>(def->mpLights);
    cPyraBindings bindings;
    // With the heap refusing, the attach must leave no half-built emitter in the list. The same
    // call succeeds once memory is available, so the failure leaves nothing behind that blocks a
    // retry.
    mHeap.mRefuse = true;
    cPyraLightEffectManager::mSingleton.BindingsAttach(part, &bindings);
    mHeap.mRefuse = false;
    EXPECT_EQ(cPyraLightEffectManager::mSingleton.Emitters(), nullptr);
    cPyraLightEffectManager::mSingleton.BindingsAttach(part, &bindings);
    ASSERT_NE(cPyraLightEffectManager::mSingleton.Emitters(), nullptr);
    // One container for the part's single descriptor. Removing the only bindings then takes the
    // emitter away as well.
    EXPECT_EQ(cPyraLightEffectManager::mSingleton.Emitters()->mContainerCount, 1u);
    cPyraLightEffectManager::mSingleton.BindingsRemove(part, &bindings);
    EXPECT_EQ(cPyraLightEffectManager::mSingleton.Emitters(), nullptr);
}

// Parts built on the heap, as the effect editor builds them, live in console memory.
TEST(LightParts, HeapBuiltDescriptorsAndKeyframesStartFromTheirDefaults) {
    KRELL::GlobalAllocator* heap = KRELL::GlobalAllocator::GetSingleton();
    heap->InitAlloc();
    // Sets the heap that parts are made from, so it has to come after the heap's own start and
    // before the first part is created.
    cPyraLightSystem::AppInit(heap);
    cPyraLightEffectManager& manager = cPyraLightEffectManager::mSingleton;
    Pyra::Bin::cPyraLightEffect* effect = manager.EffectCreate("Glow", nullptr);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->mHash.Get(), ELFHASH::BuildHash("Glow", 0));
    cPyraLightDescriptor* a = manager.DescriptorAdd(*effect);
    cPyraLightDescriptor* b = manager.DescriptorAdd(*effect);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(effect->mDescriptorCount.Get(), 2u);
    EXPECT_EQ(a->mFlags.Get(), Pyra::Light::kDoInfinite);
    EXPECT_EQ(a->mSet.Get(), Pyra::Light::kSetGlobal);
    // Descriptors are appended, so the order of adding is the order of the list; keyframes below
    // behave the same way.
    EXPECT_EQ(Pyra::Follow<cPyraLightDescriptor>(a->mpNext), b);
    EXPECT_EQ(Pyra::Follow<cPyraLightBehaviour>(a->mpBehaviour), &a->mBehaviourTemp);

    cPyraLightBehaviour* k0 = Pyra::Light::BehaviourAdd(*a);
    cPyraLightBehaviour* k1 = Pyra::Light::BehaviourAdd(*a);
    ASSERT_NE(k1, nullptr);
    EXPECT_EQ(Pyra::Follow<cPyraLightBehaviour>(k0->mpNext), k1);
    EXPECT_EQ(k1->mDir.y.Get(), -1.0f);
    EXPECT_EQ(k1->mRGBAWave.mType.Get(), 6u);
    EXPECT_EQ(k1->mSize.Get(), 1.0f);
    EXPECT_EQ(k1->mRGBA0.Get(), 0u);
    // Removing the first keyframe has to move the list's head on to the second. Removing null is
    // ignored, and k0 must not be used after this.
    Pyra::Light::BehaviourRemove(*a, k0);
    Pyra::Light::BehaviourRemove(*a, nullptr);
    EXPECT_EQ(Pyra::Follow<cPyraLightBehaviour>(a->mpBehaviours), k1);

    // The descriptor still owns a keyframe when it is removed. The count drops with it and the
    // head moves on to b, which is left for EffectDestroy.
    manager.DescriptorRemove(*effect, a);
    manager.DescriptorRemove(*effect, nullptr);
    EXPECT_EQ(effect->mDescriptorCount.Get(), 1u);
    EXPECT_EQ(Pyra::Follow<cPyraLightDescriptor>(effect->mpDescriptors), b);
    manager.EffectDestroy(effect);

    // Memory no link can reach is no record.
    EffectsTestAllocator host;
    cPyraLightSystem::AppInit(&host);
    EXPECT_EQ(manager.EffectCreate("Glow", nullptr), nullptr);
    // The refused block went back to its allocator, so a failed creation leaks nothing.
    EXPECT_TRUE(host.mLive.empty());
    // The allocator is local to this test, so the light system must let go of it before it goes
    // out of scope.
    cPyraLightSystem::AppInit(nullptr);
}

TEST(LightParts, ALightCountThatDiffersFromItsListIsRefused) {
    Tools::Effect::Effect effect;
    effect.mLights.emplace();
    effect.mLights->mDescriptors = {TimedLight(0), TimedLight(0)};
    std::vector<std::uint8_t> bytes = Tools::Effect::WriteEffectImage(effect);
    // Reads the big-endian word at 0x18, the light part's offset in the image, to find the count
    // byte that the loop overwrites.
    const std::uint32_t part =
        static_cast<std::uint32_t>(bytes[0x18]) << 24 | bytes[0x19] << 16 | bytes[0x1A] << 8 | bytes[0x1B];
    // The list really has two lights, so these are one too few, one too many and the largest value
    // the byte can hold. Every pass rewrites the same byte and leaves the rest of the image
    // intact.
    for (std::uint8_t count : {1, 3, 0xFF}) {
        bytes[part + 11] = count;
        Image::ImageView view = ConsoleImage(bytes);
        EXPECT_EQ(Pyra::ImageLoad(view), nullptr) << int{count};
        // The message is checked too, so an image refused for some other reason does not pass.
        EXPECT_NE(view.Error().find("light count differs from its list"), std::string::npos) << view.Error();
    }
}

}  // namespace
