// Post-processing parts: their durations, their life with running instances (the plug-ins registered at
// start-up act while a layer's envelope shows it), plug-ins found in any case, and the shader-core materials
// layers share.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "effects/pyra_runtime/particle_effect_manager.h"
#include "effects/pyra_runtime/post_pro/pyra_postpro_effect.h"
#include "effects/pyra_runtime/post_pro/pyra_postpro_material.h"
#include "effects/pyra_runtime/post_pro/pyra_postpro_plugins.h"
#include "effects/pyra_runtime/pyra_fx.h"
#include "effects/pyra_runtime/pyra_image_load.h"
#include "effects/tests/console_image.h"
#include "effects/tests/test_allocator.h"
#include "foundation/memory/global_allocator.h"
#include "render/framework/layer_manager.h"
#include "tools/formats/effect_writer.h"

namespace {

using Pyra::Bin::cPyraPostProDescriptor;
using Pyra::Bin::cPyraPostProEffect;
using PostProPart = Tools::Effect::PluginDescriptor<cPyraPostProDescriptor>;

// Builds a layer ready to be written into an image. The pause of 7 is larger than the test's other
// times, so a duration that wrongly included it would stand out. The 40 zero bytes are one
// keyframe record of the texture tint's size.
PostProPart Layer(float duration, float fadeIn, float fadeOut, std::uint32_t flags = 0) {
    PostProPart d;
    d.mRecord.mDuration.Set(duration);
    d.mRecord.mFadeInTime.Set(fadeIn);
    d.mRecord.mFadeOutTime.Set(fadeOut);
    d.mRecord.mPauseTime.Set(7.0f);  // never counted
    d.mRecord.mFlags.Set(flags);
    d.mPlugin = "TextureTint";
    d.mBehaviours.push_back(std::vector<std::uint8_t>(40, 0));
    d.mTexture = "screen";
    return d;
}

// Takes the layers through the whole load path: written as an effect image, placed in console
// memory, then loaded. Tests thus see the pointers and records that a real load produces. Callers
// check the result for null before following it.
Pyra::Bin::cPyraEffectDefinition* PostProImage(std::vector<PostProPart> layers) {
    Tools::Effect::Effect effect;
    effect.mPostProRenderGroup = 3;
    effect.mPostPro = std::move(layers);
    Image::ImageView view = ConsoleImage(Tools::Effect::WriteEffectImage(effect));
    return Pyra::ImageLoad(view);
}

TEST(PostProParts, DurationsCountFadesButNotThePause) {
    constexpr std::uint32_t kInfinite = Pyra::PostPro::kDoInfinite;
    struct Case {
        std::vector<PostProPart> layers;
        float duration, element;
    };
    // A layer lasts fade-in + duration + fade-out, and the longest layer decides: 1 + 3 + 1 = 5.
    // In the third row the element figure of 2.5 comes from the shorter layer's fade-out, so the
    // two maxima are found separately. One infinite layer makes the whole part -1, even next to a
    // finite layer of 9.
    const Case cases[] = {
        {{}, 0.0f, 0.0f},
        {{Layer(1.0f, 0.5f, 0.5f), Layer(3.0f, 1.0f, 1.0f)}, 5.0f, 1.0f},
        {{Layer(1.0f, 0.5f, 2.5f), Layer(3.0f, 1.0f, 1.0f)}, 5.0f, 2.5f},
        {{Layer(1.0f, 0.0f, 0.0f, kInfinite), Layer(9.0f, 0.0f, 0.0f)}, -1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        auto* def = PostProImage(c.layers);
        ASSERT_NE(def, nullptr);
        const auto& part = *Pyra::Follow<cPyraPostProEffect>(def->mpPostPro);
        EXPECT_EQ(Pyra::PostPro::GetDurationMax(part), c.duration) << c.layers.size();
        EXPECT_EQ(Pyra::PostPro::GetElementDurationMax(part), c.element) << c.layers.size();
    }
}

class PostProNoDraw final : public iParticleRender {
public:
    void Render(sParticle*, cMatrix**, std::uint32_t, std::uint32_t, cParticleEmitter*) override {}
    void TextureRegister(Pyra::Bin::cParticleMaterial*, const char*) override {}
    void TextureUnRegister(Pyra::Bin::cParticleMaterial*) override {}
    // Counts the calls and ignores the vectors. The test asks whether the shake acts in a frame,
    // not how strongly.
    void CameraShakeUpdate(const cVector&, const cVector&) override { ++mShakes; }
    int mShakes = 0;
};

// A camera shake that pauses 1 s, fades in 0.5 s, holds 1 s and fades out 0.5 s.
PostProPart Shake() {
    PostProPart d;
    d.mRecord.mPauseTime.Set(1.0f);
    d.mRecord.mFadeInTime.Set(0.5f);
    d.mRecord.mDuration.Set(1.0f);
    d.mRecord.mFadeOutTime.Set(0.5f);
    d.mPlugin = "CameraShake";
    // A keyframe of 400 zero bytes, the camera shake's record size. Its amplitudes are all 0,
    // which does no harm because the renderer counts updates and not their strength.
    d.mBehaviours.push_back(std::vector<std::uint8_t>(400, 0));
    return d;
}

TEST(PostProParts, LoadedLayersFindTheirPlugInsAndActWhileTheirEnvelopeShowsThem) {
    EffectsTestAllocator heap;
    PostProNoDraw renderer;
    // Init must come before the image is loaded and started: it registers the plug-ins that the
    // layers are matched to by name.
    cPyraFX::Init(&heap, &renderer, 4, 32, 32);
    EXPECT_EQ(cPyraPostProPluginManager::mSingleton.PluginCount(), 9u) << "start-up registers every plug-in";
    auto* def = PostProImage({Shake()});
    ASSERT_NE(def, nullptr);
    // Starting the definition puts its part on the manager's list and ties its layer to a plug-in
    // and back to the definition. The name CameraShake finds a plug-in that calls itself
    // CAMERASHAKE.
    Pyra::DefinitionStart(def);
    auto* part = Pyra::Follow<cPyraPostProEffect>(def->mpPostPro);
    EXPECT_EQ(cPyraPostProEffectManager::mSingleton.Effects(), part);
    const auto& layer = *Pyra::Follow<cPyraPostProDescriptor>(part->mpDescriptors);
    EXPECT_EQ(cPyraPostProPluginManager::mSingleton.PluginOf(layer), &gPyraPostProPluginCameraShake);
    EXPECT_EQ(Pyra::Follow<Pyra::Bin::cPyraEffectDefinition>(layer.mpDef), def);
    // The current record starts out as the first of the layer's keyframes.
    EXPECT_EQ(layer.mpBehaviour.Get(), layer.mpBehaviours.Get());

    cParticleLocator* locator = cPyraFX::LocatorRegister(nullptr);
    cParticleScaler* scaler = cPyraFX::ScalerRegister(nullptr);
    cParticleTrigger* trigger = cPyraFX::TriggerRegister(nullptr);
    // Turns seconds into ticks at 3000 a second, counted from one second after time zero. So 0.5 s
    // is 3000 + 1500 = 4500.
    const auto at = [](float seconds) { return cTime(3000 + static_cast<std::int32_t>(seconds * 3000.0f)); };
    cPyraFX::TriggerUpdate(trigger, 1, at(0.0f));
    cPyraEffectInstance* a = cPyraFX::EffectCreate(def, locator, scaler, trigger, 0);
    // The same effect with the same locator, scaler and trigger, but with 1 as the last argument.
    // The frames below draw 0, so a count of 2 would mean that this instance acted as well.
    cPyraEffectInstance* elsewhere = cPyraFX::EffectCreate(def, locator, scaler, trigger, 1);
    ASSERT_NE(elsewhere, nullptr);
    // The shake acts once a frame for the instance of the world drawn, from its pause's end to its fade-out's.
    const struct {
        // The envelope ends its pause at 1 s, its fade-in at 1.5, its hold at 2.5 and its fade-out
        // at 3. The frames fall in the pause, the fade-in, the hold, the fade-out and just past
        // the end.
        float at;
        int shakes;
    } frames[] = {{0.5f, 0}, {1.2f, 1}, {2.0f, 1}, {2.9f, 1}, {3.1f, 0}};
    for (const auto& frame : frames) {
        renderer.mShakes = 0;
        cPyraFX::Render(at(frame.at), 0, 0, 63);
        EXPECT_EQ(renderer.mShakes, frame.shakes) << frame.at << " s";
    }
    // Taken down in reverse: instances first, then the definition, then the system. After each
    // stage the matching list is empty, and DeInit also drops the registered plug-ins.
    cPyraFX::EffectDestroy(elsewhere);
    cPyraFX::EffectDestroy(a);
    EXPECT_EQ(cPyraPostProEffectManager::mSingleton.Emitters(), nullptr);
    Pyra::DefinitionStop(def);
    EXPECT_EQ(cPyraPostProEffectManager::mSingleton.Effects(), nullptr);
    cPyraFX::DeInit();
    EXPECT_EQ(cPyraPostProPluginManager::mSingleton.PluginCount(), 0u);
}

// A plug-in of 12-byte records: its first values and its defaults differ.
class TintPlugIn final : public cPyraPostProPlugin {
public:
    const cPyraTokenTable* GetpTokenTable() const override { return nullptr; }
    const char* GetpName() const override { return "TEXTURETINT"; }
    std::uint32_t GetBehaviourSize() const override { return 12; }
    // The byte at offset 8 tells which call came last: 1 for the first values, 2 for the defaults.
    void BehaviourInit(void* b) const override { static_cast<std::uint8_t*>(b)[8] = 1; }
    void BehaviourSetDefaults(void* b) const override { static_cast<std::uint8_t*>(b)[8] = 2; }
    // Counts up on RenderInit and down on RenderDeInit, so the total is the number of records now
    // set up for drawing. It is mutable because the interface's methods are const.
    void RenderInit(void*, cPyraPostProDescriptor&) const override { ++mRenderInits; }
    void RenderDeInit(void*, cPyraPostProDescriptor&) const override { --mRenderInits; }
    mutable int mRenderInits = 0;
};

TEST(PostProParts, HeapBuiltLayersTakeTheirPlugInByNameInAnyCase) {
    KRELL::GlobalAllocator* heap = KRELL::GlobalAllocator::GetSingleton();
    heap->InitAlloc();
    cPyraPostProSystem::AppInit(heap);
    cPyraPostProPluginManager& plugins = cPyraPostProPluginManager::mSingleton;
    plugins.Reset();  // this test's own plug-in in place of the real ones
    TintPlugIn tint;
    plugins.Register(tint);
    plugins.mpAllocator = heap;
    // The plug-in is registered in capitals and found in lower case. Bloom is missing because
    // Reset dropped the real plug-ins.
    EXPECT_EQ(plugins.GetpPlugin("texturetint"), &tint);
    EXPECT_EQ(plugins.GetpPlugin("Bloom"), nullptr);

    cPyraPostProEffectManager& manager = cPyraPostProEffectManager::mSingleton;
    cPyraPostProEffect* effect = manager.EffectCreate("Shake");
    ASSERT_NE(effect, nullptr);
    cPyraPostProDescriptor* tinted = manager.DescriptorAdd(*effect, "TextureTint");
    // No plug-in of this name is registered here, yet the layer is still created. It gets no
    // scratch record, and BehaviourAdd gives it no keyframe, so code must be ready for layers
    // without a plug-in.
    cPyraPostProDescriptor* unknown = manager.DescriptorAdd(*effect, "CameraShake");
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(tinted->mFlags.Get(), Pyra::PostPro::kDoInfinite);
    const auto* scratch = Pyra::Follow<const std::uint8_t>(tinted->mpBehaviourTemp);
    ASSERT_NE(scratch, nullptr);
    EXPECT_EQ(scratch[8], 1) << "the scratch record keeps the first values, not the defaults";
    EXPECT_EQ(unknown->mpBehaviourTemp.Get(), 0);
    EXPECT_EQ(manager.BehaviourAdd(*unknown), nullptr);
    auto* keyframe = static_cast<std::uint8_t*>(manager.BehaviourAdd(*tinted));
    ASSERT_NE(keyframe, nullptr);
    EXPECT_EQ(keyframe[8], 2) << "a keyframe takes the defaults";
    // The layer's scratch record accounts for one and the new keyframe for the other. Removing the
    // keyframe brings the count to 1, and destroying the effect releases the scratch record and
    // brings it to 0.
    EXPECT_EQ(tint.mRenderInits, 2);
    manager.BehaviourRemove(*tinted, keyframe);
    EXPECT_EQ(tint.mRenderInits, 1);
    manager.DescriptorRemove(*effect, unknown);
    EXPECT_EQ(effect->mDescriptorCount.Get(), 1u);
    manager.EffectDestroy(effect);
    EXPECT_EQ(tint.mRenderInits, 0);
    // The manager keeps the address of the local plug-in, so it must forget it before the test
    // returns and the object goes away.
    plugins.Reset();
    cPyraPostProSystem::AppDeInit();
}

// Materials that count their starts and stops.
class CountedMaterial final : public cPyraPostProPluginMaterialSC {
public:
    void Init() override { ++mInits; }
    void DeInit() override { ++mDeInits; }
    int mInits = 0;
    int mDeInits = 0;
};

TEST(PostProParts, LayersOfOneGroupRenderGroupAndTextureShareAMaterial) {
    LayerManager::Init();
    ASSERT_NE(LayerManager::RegisterGroup("FSFX", LayerManager::LT_NONE), nullptr);
    ASSERT_NE(LayerManager::RegisterGroup("Glow", LayerManager::LT_NONE), nullptr);
    CountedMaterial materials[3];
    // The manager receives a pointer to the array with the element size and count. The size has to
    // be that of the derived class, because its counters make it larger than the base and stepping
    // by the base size would miss the elements.
    cPyraPostProPluginMaterialManagerSC manager(materials, sizeof(CountedMaterial), 3);

    // Descriptors in console memory with their names, as a loaded image holds them.
    struct Named {
        // The names sit beside the descriptor in console memory, so their addresses can be stored
        // in its 32-bit pointer fields. A name may have 15 characters plus the ending zero.
        cPyraPostProDescriptor d;
        char texture[16];
        char group[16];
    };
    // Room for the seven cases below, which make indexes by position. A further case needs this
    // number raised too.
    auto* records = reinterpret_cast<Named*>(ConsoleScratch(sizeof(Named) * 7));
    const auto make = [&](int i, const char* group, std::uint32_t renderGroup, const char* texture) {
        Named& n = *new (&records[i]) Named{};
        n.d.mRenderGroup.Set(renderGroup);
        // A null name leaves the field at the zero that Named{} gave it, which stands for no name.
        if (texture != nullptr) {
            std::strcpy(n.texture, texture);
            n.d.mpTextureName.Set(static_cast<std::int32_t>(Host::AddressSpace::ToConsole(n.texture)));
        }
        if (group != nullptr) {
            std::strcpy(n.group, group);
            n.d.mpLayerGroupName.Set(static_cast<std::int32_t>(Host::AddressSpace::ToConsole(n.group)));
        }
        return &n.d;
    };
    struct Case {
        const char* group;
        std::uint32_t renderGroup;
        const char* texture;
        int material;  // index into materials, -1 for none
        const char* storedGroup;
    };
    // The rows build on each other and their order matters. The first three share slot 0, Dust
    // needs slot 1, and the two unmatched groups fall back to FSFX and share slot 2. By the last
    // row no slot is free, so Register returns null.
    const Case cases[] = {
        {"Glow", 4, "Haze", 0, "Glow"},    {"Glow", 4, "HAZE", 0, "Glow"},      // any case of the texture
        {"Glow", 4, nullptr, 0, "Glow"},                                        // no texture shares too
        {"Glow", 4, "Dust", 1, "Glow"},    {"Nowhere", 4, nullptr, 2, "FSFX"},  // unregistered: the default
        {"glow", 4, nullptr, 2, "FSFX"},    // the group is matched exactly: the default again
        {"Glow", 5, nullptr, -1, nullptr},  // another render group, and all three are taken
    };
    // Holds the successful registrations in order, one entry for each reference: 0 to 2 are slot
    // 0, 3 is slot 1, and 4 and 5 are slot 2.
    std::vector<cPyraPostProPluginMaterialSC*> held;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        cPyraPostProPluginMaterialSC* m =
            manager.Register(make(static_cast<int>(i), c.group, c.renderGroup, c.texture));
        if (c.material < 0) {
            EXPECT_EQ(m, nullptr) << i;
            continue;
        }
        ASSERT_EQ(m, &materials[c.material]) << i;
        EXPECT_STREQ(m->mpLayerGroupName, c.storedGroup) << i;
        held.push_back(m);
    }
    // Three registrations give three references but a single Init, since a shared material is
    // started when first taken and not again.
    EXPECT_EQ(materials[0].mRefCount, 3u);
    EXPECT_EQ(materials[0].mInits, 1);
    // Slot 2 has two references, so the first release must not stop it and the second must. That
    // frees the slot for the registration that follows.
    manager.UnRegister(held[4]);
    EXPECT_EQ(materials[2].mDeInits, 0);
    manager.UnRegister(held[5]);
    EXPECT_EQ(materials[2].mDeInits, 1) << "the last reference stops it";
    cPyraPostProPluginMaterialSC* plain = manager.Register(nullptr);
    ASSERT_EQ(plain, &materials[2]) << "and the next registration reuses it";
    // Without a descriptor: the default group and render group 111.
    EXPECT_EQ(plain->mRenderGroup, 111);
    EXPECT_STREQ(plain->mpLayerGroupName, "FSFX");
    // Releasing nothing is accepted, so a caller whose registration returned null can release it
    // without a check.
    manager.UnRegister(nullptr);
    // The two groups registered at the top are shared static state, so the layers are set up
    // afresh for whatever test runs next.
    LayerManager::Init();
}

}  // namespace
