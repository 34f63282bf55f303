/*
 * Builds effect images in memory, converts them with ConsoleImage and checks what the runtime
 * makes of them. Images reach a handler's Init either directly or through gVoskAssetManager once a
 * cPyraModule has been initialised; after that, LoadedDefinition or a cPyraInstance is asked about
 * the same data address and size. The tests pin down how instances bind to files, how long an
 * effect lives, how a trigger records its times and how durations are summed. Handlers and manager
 * are globals shared between tests, so the tests that go through the manager clear its assets at
 * both ends.
 */
#include "effects/pyra_runtime/pyra_asset_handlers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/pyra_instance.h"
#include "effects/pyra_module.h"
#include "effects/tests/console_image.h"
#include "foundation/hash/elf_hash.h"
#include "platform/os/os_address_space.h"
#include "tools/formats/effect_writer.h"

namespace {

// The effect holds one default force and nothing else, which is enough where a test is about
// loading or binding and not about durations.
std::vector<std::uint8_t> ForceImage() {
    Tools::Effect::Effect effect;
    effect.mForces.emplace();
    effect.mForces->mForces.resize(1);
    return Tools::Effect::WriteEffectImage(effect);
}

// Init returns true for a refused image as well, so its result can't tell success from refusal.
// Refusal shows in the report on stderr and in LoadedDefinition answering null, while an accepted
// image is its own definition, at the same address.
TEST(PyraAssetHandlers, LoadedImagesNameTheirDefinitionAndRefusedOnesNone) {
    for (cPyraPebHandler* handler :
         {static_cast<cPyraPebHandler*>(&gPyraPebHandler), static_cast<cPyraPebHandler*>(&gPyraPefHandler)}) {
        Image::ImageView view = ConsoleImage(ForceImage());
        cVoskFileIdentifier id;
        id.SetFileName("effects/fx_good.pef", "PEF");
        EXPECT_TRUE(handler->IsType(view.Data(), view.Size(), &id));
        EXPECT_TRUE(handler->Init(view.Data(), view.Size(), &id));
        EXPECT_EQ(Pyra::LoadedDefinition(view.Data(), view.Size()), view.Data());
    }

    std::vector<std::uint8_t> bad = ForceImage();
    // The version is the first four bytes with the highest byte first, so changing byte 3 alters
    // the lowest one and the report reads 0x0001000E.
    bad[3] = 0x0E;
    Image::ImageView view = ConsoleImage(bad);
    cVoskFileIdentifier id;
    id.SetFileName("effects/fx_old.pef", "PEF");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(gPyraPefHandler.Init(view.Data(), view.Size(), &id));
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("effects/fx_old.pef' at offset 0x0: version 0x0001000E"), std::string::npos) << report;
    EXPECT_EQ(Pyra::LoadedDefinition(view.Data(), view.Size()), nullptr);
    // Three bytes are too short to hold the four-byte version, and the lookup has to answer null
    // for such a size too.
    EXPECT_EQ(Pyra::LoadedDefinition(view.Data(), 3), nullptr);
}

// Calls OnLoad and OnUnLoad by hand, without the asset manager. Loading always sets mpDef for an
// accepted image, but mpEff is created only if kFlagSwitchOn was set beforehand, and even then the
// effect stays off until Update supplies a time.
TEST(PyraInstance, ALoadStartsARequestedEffectAndTheNextUpdateSwitchesItOn) {
    Image::ImageView view = ConsoleImage(ForceImage());
    ASSERT_TRUE(gPyraPefHandler.Init(view.Data(), view.Size(), nullptr));

    cPyraInstance waiting;
    waiting.Init();
    waiting.OnLoad(view.Data(), view.Size(), nullptr);
    EXPECT_EQ(waiting.mpDef, view.Data());
    EXPECT_EQ(waiting.mpEff, nullptr);  // nobody asked for it

    cPyraInstance requested;
    requested.Init();
    requested.SetFlags(cPyraInstance::kFlagSwitchOn);
    requested.OnLoad(view.Data(), view.Size(), nullptr);
    ASSERT_NE(requested.mpEff, nullptr);
    EXPECT_FALSE(requested.GetIsOn());
    requested.Update(cTime{300});
    EXPECT_TRUE(requested.GetIsOn());
    requested.OnUnLoad(view.Data(), view.Size(), nullptr);
    EXPECT_EQ(requested.mpEff, nullptr);
    EXPECT_EQ(requested.mpDef, nullptr);

    std::vector<std::uint8_t> bad = ForceImage();
    // Spoils the highest version byte, so the image is refused. The capture that follows keeps the
    // expected report out of the test output.
    bad[0] = 0xFF;
    Image::ImageView refused = ConsoleImage(bad);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(gPyraPefHandler.Init(refused.Data(), refused.Size(), nullptr));
    (void)testing::internal::GetCapturedStderr();
    cPyraInstance none;
    none.Init();
    none.SetFlags(cPyraInstance::kFlagSwitchOn);
    none.OnLoad(refused.Data(), refused.Size(), nullptr);
    EXPECT_EQ(none.mpDef, nullptr);
    EXPECT_EQ(none.mpEff, nullptr);
    // Updating an instance that has a request but no definition must neither crash nor report the
    // effect as on.
    none.Update(cTime{300});
    EXPECT_FALSE(none.GetIsOn());
}

}  // namespace

namespace {

// An image of one particle descriptor with the given emitter life and particle life (negative emitter
// life: without limit), loaded as its handler loads it.
Image::ImageView LoadedEffect(float emitterLife, float particleLife) {
    Tools::Effect::Effect effect;
    Tools::Effect::Descriptor d;
    // A life without limit is carried by the flag alone; the base is then written as 0, so the
    // negative argument never gets into the image.
    d.mRecord.mEmitterLifeInfiniteFlag.Set(emitterLife < 0.0f ? 1 : 0);
    d.mRecord.mEmitterLifeBase.Set(emitterLife < 0.0f ? 0.0f : emitterLife);
    d.mBehaviours.emplace_back();
    d.mBehaviours.back().mRecord.mLifeBase.Set(particleLife);
    effect.mDescriptors.push_back(d);
    Image::ImageView view = ConsoleImage(Tools::Effect::WriteEffectImage(effect));
    EXPECT_TRUE(gPyraPefHandler.Init(view.Data(), view.Size(), nullptr));
    return view;
}

// While on, the effect may live for mDuration, which is emitter life plus particle life, or -1 for
// no limit; once off, it may live for mParticleDuration. Both limits are inclusive: with 2 s + 1 s
// it is still alive at exactly 3 s and gone one tick later. A time before the start or the stop
// also ends it, except that without an on-limit an earlier time while on does no harm.
TEST(PyraInstance, TheEffectLivesWhileOnUpToItsEmitterDurationAndOffUpToItsParticles) {
    constexpr std::int32_t kSecond = cTime::kTicksPerSecond;
    struct Step {
        std::int32_t at;   // ticks
        std::uint32_t on;  // the trigger, switched at `at` when it changes
        bool alive;        // after Update(at)
    };
    struct Case {
        const char* what;
        float emitterLife, particleLife;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"an on-limit of 3 s", 2.0f, 1.0f, {{0, 1, true}, {3 * kSecond, 1, true}, {3 * kSecond + 1, 1, false}}},
        {"an on-limit of 0", 0.0f, 0.0f, {{10, 1, true}, {11, 1, false}}},
        {"no on-limit, then an off-limit of 1 s",
         -1.0f,
         1.0f,
         {{0, 1, true},
          {1000 * kSecond, 1, true},
          {1001 * kSecond, 0, true},
          {1002 * kSecond, 0, true},
          {1002 * kSecond + 1, 0, false}}},
        {"a time before the start", 5.0f, 1.0f, {{500, 1, true}, {499, 1, false}}},
        {"no on-limit, whatever the time", -1.0f, 1.0f, {{500, 1, true}, {499, 1, true}}},
        {"a time before the stop", 5.0f, 1.0f, {{0, 1, true}, {300, 0, true}, {299, 0, false}}},
    };
    for (const Case& c : cases) {
        Image::ImageView view = LoadedEffect(c.emitterLife, c.particleLife);
        cPyraInstance effect;
        effect.Init();
        effect.SetFlags(cPyraInstance::kFlagSwitchOn);
        effect.OnLoad(view.Data(), view.Size(), nullptr);
        EXPECT_EQ(effect.mDuration, c.emitterLife < 0.0f ? -1.0f : c.emitterLife + c.particleLife) << c.what;
        EXPECT_EQ(effect.mParticleDuration, c.particleLife) << c.what;
        for (const Step& step : c.steps) {
            const cTime now{step.at};
            // The trigger is touched only when the wanted state differs from its flag, so that
            // repeated steps leave the recorded start and stop to Update. An effect that has no
            // trigger is passed over.
            if (effect.mpTrigger != nullptr && effect.mpTrigger->mFlag != step.on) {
                if (step.on == 0) {
                    // The request is withdrawn before the trigger goes off, because Update
                    // switches on an effect whose kFlagSwitchOn is set.
                    effect.SetFlags(0);
                }
                cPyraFX::TriggerUpdate(effect.mpTrigger, step.on, now);
            }
            effect.Update(now);
            EXPECT_EQ(effect.mpEff != nullptr, step.alive) << c.what << " at " << step.at;
        }
    }
}

// mTimeStart is written on the change to on and afterwards only if time runs backwards: 100 then
// 200 keeps 100, but 50 moves it to 50. mTimeStop likewise keeps the first off time, 300, when a
// second off arrives at 400. mTime follows the latest call while on.
TEST(PyraTrigger, SwitchingOnKeepsTheFirstStartUnlessTimeGoesBack) {
    cParticleTrigger trigger;
    cPyraFX::TriggerUpdate(&trigger, 1, cTime{100});
    cPyraFX::TriggerUpdate(&trigger, 1, cTime{200});
    EXPECT_EQ(trigger.mTimeStart.mTicks, 100);
    EXPECT_EQ(trigger.mTime.mTicks, 200);
    cPyraFX::TriggerUpdate(&trigger, 1, cTime{50});
    EXPECT_EQ(trigger.mTimeStart.mTicks, 50);
    cPyraFX::TriggerUpdate(&trigger, 0, cTime{300});
    cPyraFX::TriggerUpdate(&trigger, 0, cTime{400});
    EXPECT_EQ(trigger.mTimeStop.mTicks, 300);
    EXPECT_EQ(trigger.mFlag, 0u);
    // A null trigger has to be accepted; the check is simply that the call returns.
    cPyraFX::TriggerUpdate(nullptr, 1, cTime{0});
}

// The element duration of a descriptor is the largest life base plus variance among its
// behaviours, plus that of its child. The emitter duration adds the emitter life and the pause
// time at each level. Post effects and lights are then tried on the same two functions.
TEST(PyraDurations, NegativeLengthsWinAndChildrenAddOn) {
    Tools::Effect::Effect effect;
    Tools::Effect::Descriptor a;
    a.mRecord.mEmitterLifeBase.Set(1.0f);
    a.mRecord.mPauseTime.Set(0.5f);
    a.mBehaviours.resize(2);
    a.mBehaviours[0].mRecord.mLifeBase.Set(2.0f);
    a.mBehaviours[1].mRecord.mLifeBase.Set(1.0f);
    // Base 1.0 plus variance 1.5 gives 2.5, which beats the 2.0 of the first behaviour, so
    // variance decides which behaviour counts.
    a.mBehaviours[1].mRecord.mLifeVariance.Set(1.5f);
    Tools::Effect::Descriptor child;
    child.mRecord.mEmitterLifeBase.Set(4.0f);
    child.mBehaviours.resize(1);
    child.mBehaviours[0].mRecord.mLifeBase.Set(3.0f);
    a.mChildren.push_back(child);
    effect.mDescriptors.push_back(a);
    Image::ImageView view = ConsoleImage(Tools::Effect::WriteEffectImage(effect));
    ASSERT_TRUE(gPyraPefHandler.Init(view.Data(), view.Size(), nullptr));
    const void* def = Pyra::LoadedDefinition(view.Data(), view.Size());
    // In order: 2.5 particle life, 0.5 pause, 1.0 emitter life, and 7.0 for the child, which is
    // its 4.0 emitter life plus 3.0 particle life. The sum is 11.0.
    EXPECT_FLOAT_EQ(cPyraFX::DefinitionGetEmitterDuration(def), 2.5f + 0.5f + 1.0f + 7.0f);
    EXPECT_FLOAT_EQ(cPyraFX::DefinitionGetElementDuration(def), 2.5f + 3.0f);

    // An endless post effect ends the walk: its emitter duration is negative whatever the particles hold.
    Tools::Effect::PluginDescriptor<Pyra::Bin::cPyraPostProDescriptor> post;
    post.mPlugin = "MOTIONBLUR";
    post.mRecord.mFlags.Set(0x2);
    // The effect still holds the particle descriptor from above. Its element duration of 5.5 is
    // shorter than this fade-out, so the result is 9.0 and not the sum of 14.5.
    post.mRecord.mFadeOutTime.Set(9.0f);
    effect.mPostPro.push_back(post);
    Image::ImageView endless = ConsoleImage(Tools::Effect::WriteEffectImage(effect));
    ASSERT_TRUE(gPyraPefHandler.Init(endless.Data(), endless.Size(), nullptr));
    def = Pyra::LoadedDefinition(endless.Data(), endless.Size());
    EXPECT_FLOAT_EQ(cPyraFX::DefinitionGetEmitterDuration(def), -1.0f);
    EXPECT_FLOAT_EQ(cPyraFX::DefinitionGetElementDuration(def), 9.0f);
    // No definition counts as a duration of 0, not as the negative value that means endless.
    EXPECT_EQ(cPyraFX::DefinitionGetEmitterDuration(nullptr), 0.0f);

    // Only lights: nothing to wait for.
    Tools::Effect::Effect lights;
    lights.mLights.emplace();
    lights.mLights->mDescriptors.emplace_back();
    Image::ImageView lit = ConsoleImage(Tools::Effect::WriteEffectImage(lights));
    ASSERT_TRUE(gPyraPefHandler.Init(lit.Data(), lit.Size(), nullptr));
    def = Pyra::LoadedDefinition(lit.Data(), lit.Size());
    EXPECT_EQ(cPyraFX::DefinitionGetEmitterDuration(def), 0.0f);
    EXPECT_EQ(cPyraFX::DefinitionGetElementDuration(def), 0.0f);
}

}  // namespace

namespace {

// Both files share one name hash and differ only in type, so the type alone decides which load
// reaches the instance. One instance binds before the file arrives and the other after, and a
// single unload must reach both.
TEST(PyraInstance, BindsOnlyToEffectFilesOfTypePefAndStartsARequestedEffectWhenOneArrives) {
    gVoskAssetManager.Assets().Clear();
    cPyraModule module;
    // Has to come before the first AssetLoad, since the manager finds the handler for a type among
    // those registered here.
    ASSERT_EQ(module.Init(), eCALL_SUCCESS);  // the handlers of both types
    const std::uint32_t name = ELFHASH::BuildHash("fx_spark");
    cVoskFileIdentifier peb;
    peb.SetFileName(name, "PEB");
    cVoskFileIdentifier pef;
    pef.SetFileName(name, "PEF");
    Image::ImageView pebImage = ConsoleImage(ForceImage());
    Image::ImageView pefImage = ConsoleImage(ForceImage());

    cPyraInstance waiting;
    waiting.Init();
    waiting.SetFlags(cPyraInstance::kFlagSwitchOn);
    waiting.SetPef(name);
    ASSERT_TRUE(gVoskAssetManager.AssetLoad(pebImage.Data(), pebImage.Size(), peb));
    EXPECT_EQ(Pyra::LoadedDefinition(pebImage.Data(), pebImage.Size()), pebImage.Data());  // loaded all the same
    EXPECT_EQ(waiting.mpDef, nullptr);
    ASSERT_TRUE(gVoskAssetManager.AssetLoad(pefImage.Data(), pefImage.Size(), pef));
    EXPECT_EQ(waiting.mpDef, pefImage.Data());
    EXPECT_NE(waiting.mpEff, nullptr);

    // Bound once the file is there: the load reaches it inside SetPef.
    cPyraInstance late;
    late.Init();
    late.SetFlags(cPyraInstance::kFlagSwitchOn);
    late.SetPef(name);
    EXPECT_EQ(late.mpDef, pefImage.Data());
    EXPECT_NE(late.mpEff, nullptr);

    gVoskAssetManager.AssetUnLoad(pefImage.Data(), pefImage.Size(), pef);
    EXPECT_EQ(waiting.mpEff, nullptr);
    EXPECT_EQ(late.mpDef, nullptr);
    // Instances let go first, then the remaining file is unloaded while its handler is still
    // registered, and the module goes last.
    waiting.DeInit();
    late.DeInit();
    gVoskAssetManager.AssetUnLoad(pebImage.Data(), pebImage.Size(), peb);
    EXPECT_EQ(module.DeInit(), eCALL_SUCCESS);
    gVoskAssetManager.Assets().Clear();
}

// Follows one instance through binding by path, rebinding to a name that has no file yet, DeInit
// and a null name. The flags show the state: kFlagRegistered is set while the instance is bound,
// whether or not the file is loaded.
TEST(PyraInstance, BindsByFileNameAsByItsHashAndRebindingOrDeInitLeavesTheOldFile) {
    gVoskAssetManager.Assets().Clear();
    cPyraModule module;
    ASSERT_EQ(module.Init(), eCALL_SUCCESS);
    cVoskFileIdentifier spark;
    spark.SetFileName(ELFHASH::BuildHash("fx_spark"), "PEF");
    Image::ImageView sparkImage = ConsoleImage(ForceImage());
    ASSERT_TRUE(gVoskAssetManager.AssetLoad(sparkImage.Data(), sparkImage.Size(), spark));

    cPyraInstance effect;
    effect.Init();
    effect.SetWorldIndex(3);
    effect.SetFlags(cPyraInstance::kFlagSwitchOn);
    {
        // Folder and extension are not part of the name, and the name need not outlive the call.
        std::string name = "effects\\Board/fx_spark.pef";
        // Both kinds of slash separate folders here, so what gets hashed is fx_spark, the same
        // name the file was loaded under.
        effect.SetPefName(name.c_str());
        name.assign(name.size(), 'x');
    }
    EXPECT_EQ(effect.GetFlags(), cPyraInstance::kFlagRegistered | cPyraInstance::kFlagSwitchOn);
    EXPECT_EQ(effect.GetPefId(), ELFHASH::BuildHash("fx_spark"));
    EXPECT_EQ(effect.mpDef, sparkImage.Data());  // already loaded: delivered inside the call
    EXPECT_NE(effect.mpEff, nullptr);

    // Rebinding to a file not yet there lets go of the first one: its unload no longer reaches the instance.
    effect.SetPefName("fx_dust");
    EXPECT_EQ(effect.mpDef, nullptr);
    EXPECT_EQ(effect.mpEff, nullptr);
    EXPECT_NE(effect.GetFlags() & cPyraInstance::kFlagRegistered, 0u);
    // The instance now waits for fx_dust, and unloading fx_spark must leave its id alone.
    gVoskAssetManager.AssetUnLoad(sparkImage.Data(), sparkImage.Size(), spark);
    EXPECT_EQ(effect.GetPefId(), ELFHASH::BuildHash("fx_dust"));

    // DeInit clears every flag and keeps the world index; a null name leaves the instance unbound.
    effect.DeInit();
    EXPECT_EQ(effect.GetFlags(), 0u);
    EXPECT_EQ(effect.GetWorldIndex(), 3u);
    effect.SetPefName(nullptr);
    EXPECT_EQ(effect.GetFlags(), 0u);
    cPyraInstance never;
    never.Init();
    never.SetFlags(cPyraInstance::kFlagSwitchOn);
    // DeInit must also work on an instance that was never bound, and still clear the request flag.
    never.DeInit();
    EXPECT_EQ(never.GetFlags(), 0u);
    EXPECT_EQ(module.DeInit(), eCALL_SUCCESS);
    gVoskAssetManager.Assets().Clear();
}

}  // namespace
