// The chunk editor over heap-built effects, gropers and bind groups: elements added and removed through
// their owners, properties read and written by keyword, durations, and the chunks of array elements
// following their elements when the array is remade.
#include <gtest/gtest.h>

#include <cstring>

#include "effects/gropers/groper_files.h"
#include "effects/gropers/groper_model.h"
#include "effects/pyra_runtime/geom/pyra_geom_effect.h"
#include "effects/pyra_runtime/lights/pyra_light_manager.h"
#include "effects/pyra_runtime/particle_edit.h"
#include "effects/pyra_runtime/particle_effect_manager.h"
#include "effects/pyra_runtime/pyra_chunks.h"
#include "effects/pyra_runtime/pyra_fx.h"
#include "effects/pyra_runtime/pyra_links.h"
#include "effects/tests/no_draw_particle_render.h"
#include "effects/tests/recording_groper_renderer.h"
#include "foundation/memory/global_allocator.h"
#include "foundation/memory/pyra_small_alloc.h"

namespace PyraChunkTests {

using namespace Pyra::Bin;
using Groper::Bin::At;
using Groper::Bin::cGroper;
using Groper::Bin::cGroperBindGroup;
using Groper::Bin::cGroperBinding;
using Groper::Bin::cGroperPass;
using Groper::Bin::cGroperState;
using Groper::Bin::cGroperUV;

// Each test edits one effect definition through the chunk manager, starting from a root chunk made
// for it. Chunks are the editor's handles: mpData points at the element itself, while
// mpParent-like nesting is kept by the manager, so the tests check the chunk tree and the records
// side by side.
class ChunkTest : public testing::Test {
protected:
    void SetUp() override {
        KRELL::GlobalAllocator* heap = KRELL::GlobalAllocator::GetSingleton();
        heap->InitAlloc();
        cPyraFX::Init(heap, &mNoDraw, 8, 64, 32);
        GROPERS::AppInit(nullptr);
        GROPERS::SetpRenderer(&mRenderer);
        // No field is set here. TearDown expects mpParticles to be 0 even after a test that adds
        // no particles, so the record has to come back from RecordAlloc already zeroed.
        mDefinition = static_cast<cPyraEffectDefinition*>(
            Pyra::RecordAlloc(heap, sizeof(cPyraEffectDefinition), 16, "test definition"));
        ASSERT_NE(mDefinition, nullptr);
        mRoot = mChunks.RootCreate(cPyraChunkManager::kEffect, mDefinition);
        ASSERT_NE(mRoot, nullptr);
    }
    // Parts are removed through the manager while the runtime is still up, then the manager is
    // shut down, and then the definition is freed, since the root chunk points at it until that
    // moment.
    void TearDown() override {
        // Removes the first child until none is left, which ends because ChunkRemove unlinks the
        // chunk from its parent.
        while (mRoot->mpChild != nullptr) {
            mChunks.ChunkRemove(mRoot->mpChild);
        }
        EXPECT_EQ(mDefinition->mpParticles.Get(), 0) << "removing a part clears the definition's field";
        mChunks.AppDeInit();
        Pyra::RecordFree(KRELL::GlobalAllocator::GetSingleton(), mDefinition);
        cPyraFX::DeInit();
        GROPERS::AppInit(nullptr);
        // mRenderer is a member of the fixture, so the global renderer pointer must go back to the
        // standard one before the fixture is destroyed.
        GROPERS::SetpRenderer(&gGroperRender_SC);
    }

    cPyraChunk* Add(cPyraChunk* parent, const char* kind, const char* name = nullptr) {
        return mChunks.ChunkAdd(parent, kind, name);
    }
    // Counts direct children alone; chunks further down are not included.
    static std::uint32_t Children(const cPyraChunk* chunk) {
        std::uint32_t n = 0;
        for (const cPyraChunk* c = chunk->mpChild; c != nullptr; c = c->mpNext) {
            ++n;
        }
        return n;
    }

    // A process-wide manager, shared by all tests in the program, so whatever a test adds has to
    // be gone by the end of TearDown.
    cPyraChunkManager& mChunks = cPyraChunkManager::mSingleton;
    NoDrawParticleRender mNoDraw;
    GroperTests::RecordingRenderer mRenderer;
    cPyraEffectDefinition* mDefinition = nullptr;
    cPyraChunk* mRoot = nullptr;
};

// Each kind is made by its owner under the parent kind it belongs to, and nowhere else.
TEST_F(ChunkTest, ElementsAreMadeUnderTheirOwnParentKindOnly) {
    cPyraChunk* const particles = Add(mRoot, "PYRA_PARTICLES", "Sparks");
    ASSERT_NE(particles, nullptr);
    // The definition stores a link, which must be followed before it can be compared with the
    // chunk's plain pointer.
    EXPECT_EQ(Pyra::Follow<void>(mDefinition->mpParticles), particles->mpData);
    cPyraChunk* const descriptor = Add(particles, "DESCRIPTOR");
    cPyraChunk* const behaviour = Add(descriptor, "BEHAVIOUR");
    // One check covers both adds: a null parent makes ChunkAdd return null, so a failed descriptor
    // would also leave the behaviour null.
    ASSERT_NE(behaviour, nullptr);
    // A second part of a kind takes the definition's field; removing the first leaves the second there.
    cPyraChunk* const older = Add(mRoot, "PYRA_LIGHTS");
    cPyraChunk* const newer = Add(mRoot, "PYRA_LIGHTS");
    ASSERT_NE(newer, nullptr);
    // By now the field names the newer part. Removing the older one must clear the field only if
    // it still pointed there, or the newer part would be lost from the definition.
    mChunks.ChunkRemove(older);
    EXPECT_EQ(Pyra::Follow<void>(mDefinition->mpLights), newer->mpData);
    cPyraChunk* const geom = Add(mRoot, "PYRA_GEOM", "Ring");
    cPyraChunk* const ring = Add(geom, "GEOM_DESCRIPTOR", "cylinder");
    ASSERT_NE(ring, nullptr);

    // The rows run in order and what they make stays. The X waveform, the child emitter and the
    // geometry material made here are read again after the loop.
    const struct {
        cPyraChunk* parent;
        const char* kind;
        bool made;
    } cases[] = {
        {behaviour, "WAVEFORM_X", true},    // the behaviour's X slot
        {descriptor, "WAVEFORM_X", false},  // not a behaviour
        {mRoot, "PYRA_EFFECT", false},      // never added
        {mRoot, "PYRA_FORCES", false},     {mRoot, "NO_SUCH_KIND", false},
        {nullptr, "DESCRIPTOR", false},    {descriptor, "DESCRIPTOR", true},  // a child emitter
        {ring, "MATERIAL", true},                                             // the geometry descriptor's own material
        {ring, "GEOM_BEHAVIOUR", true},                                       // through the cylinder
        {particles, "GROPER_PASS", false},
    };
    for (const auto& c : cases) {
        const std::uint32_t before = c.parent != nullptr ? Children(c.parent) : 0;
        cPyraChunk* const chunk = Add(c.parent, c.kind);
        EXPECT_EQ(chunk != nullptr, c.made) << c.kind;
        if (c.parent != nullptr) {
            // A refused add is checked on the tree as well as on the result, so that no half-made
            // chunk stays linked under the parent.
            EXPECT_EQ(Children(c.parent), before + (c.made ? 1 : 0)) << c.kind;
        }
    }
    auto& b = *static_cast<cParticleBehaviour*>(behaviour->mpData);
    EXPECT_NE(b.mpWaveFormX.Get(), 0);
    EXPECT_EQ(Pyra::Follow<Pyra::Bin::cParticleWaveForm>(b.mpWaveFormX)->mType.Get(), 6u);
    EXPECT_EQ(b.mLifeBase.Get(), 1.0f) << "a new behaviour has its defaults";
    const auto& d = *static_cast<cParticleDescriptor*>(descriptor->mpData);
    EXPECT_NE(d.mpChild.Get(), 0);
    EXPECT_EQ(d.mBehaviourCount.Get(), 1);
    EXPECT_NE(static_cast<cPyraGeomDescriptor*>(ring->mpData)->mpMaterial.Get(), 0);

    // Inserted after no sibling: first among the children.
    cPyraChunk* const first = mChunks.ChunkAddAfter(descriptor, nullptr, "BEHAVIOUR", nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(descriptor->mpChild, first);
    // The ring lies under the geometry part, so it cannot mark a place among the descriptor's
    // children. The add must fail before it changes anything, which is why the count below is 2
    // and not 3.
    EXPECT_EQ(mChunks.ChunkAddAfter(descriptor, ring, "BEHAVIOUR", nullptr), nullptr) << "a sibling elsewhere";
    EXPECT_EQ(static_cast<cParticleDescriptor*>(descriptor->mpData)->mBehaviourCount.Get(), 2);

    // From a waveform up through behaviour, descriptor and part to the effect.
    cPyraChunk* const wave = behaviour->mpChild;
    // The search climbs from the waveform through its parents. Kind 8 stops at the descriptor,
    // while a groper is not on the path, so that search runs past the root and gives null.
    EXPECT_EQ(mChunks.ChunkFindUp(wave, cPyraChunkManager::kEffect), mRoot);
    EXPECT_EQ(mChunks.ChunkFindUp(wave, 8), descriptor);
    EXPECT_EQ(mChunks.ChunkFindUp(wave, cPyraChunkManager::kGroper), nullptr);
}

TEST_F(ChunkTest, BehaviourDurationsAreTheirDescriptorsAndNothingElsewhere) {
    cPyraChunk* const lights = Add(mRoot, "PYRA_LIGHTS", "Flash");
    cPyraChunk* const light = Add(lights, "LIGHT_DESCRIPTOR");
    cPyraChunk* const key = Add(light, "LIGHT_BEHAVIOUR");
    cPyraChunk* const geom = Add(mRoot, "PYRA_GEOM", "Ring");
    cPyraChunk* const cube = Add(geom, "GEOM_DESCRIPTOR", "CUBE");
    cPyraChunk* const shape = Add(cube, "GEOM_BEHAVIOUR");
    ASSERT_NE(key, nullptr);
    ASSERT_NE(shape, nullptr);
    // Values are handed over in the form the record stores, so float properties are passed as
    // big-endian floats.
    const Image::BeF32 three(3.0f);
    const Image::BeF32 half(0.5f);
    mChunks.ChunkSetPropertyValue(light, "DURATION", &three);
    mChunks.ChunkSetPropertyValue(cube, "DURATION", &half);
    // The light and the cube get different durations, 3 and 0.5, so that each behaviour can be
    // seen to take the value of its own descriptor.
    EXPECT_EQ(mChunks.ChunkGetDuration(key), 3.0f);
    EXPECT_EQ(mChunks.ChunkGetDuration(shape), 0.5f);
    EXPECT_EQ(mChunks.ChunkGetDuration(light), 3.0f);
    EXPECT_EQ(mChunks.ChunkGetDuration(lights), 0.0f) << "lights never lengthen an effect";
    EXPECT_EQ(mChunks.ChunkGetDuration(nullptr), 0.0f);

    // A keyframe of a light under any other parent has no descriptor to take its duration from.
    cPyraChunk stray{18, key->mpData, cube, nullptr, nullptr};
    // The stray chunk lives on the stack and its parent is the cube. The cube's duration of 0.5
    // must not be taken, because a geometry descriptor says nothing about a light's keyframe.
    EXPECT_EQ(mChunks.ChunkGetDuration(&stray), 0.0f);

    cPyraChunk* const particles = Add(mRoot, "PYRA_PARTICLES");
    cPyraChunk* const sparks = Add(particles, "DESCRIPTOR");
    cPyraChunk* const burst = Add(sparks, "BEHAVIOUR");
    const Image::BeU32 finite(0);
    // The emitter life is made finite so that the descriptor has an end to report: 1 for the
    // emitter plus 1 for its particles gives 2.
    mChunks.ChunkSetPropertyValue(sparks, "EMITTER_LIFE_INFINITE", &finite);
    EXPECT_EQ(mChunks.ChunkGetDuration(burst), 1.0f) << "a behaviour's life";
    EXPECT_EQ(mChunks.ChunkGetDuration(sparks), 2.0f) << "emitter life and its particles' life";
}

TEST_F(ChunkTest, PropertiesAreReadAndWrittenByKeyword) {
    cPyraChunk* const descriptor = Add(Add(mRoot, "PYRA_PARTICLES"), "DESCRIPTOR");
    ASSERT_NE(descriptor, nullptr);
    const std::uint32_t on = 1;
    mChunks.ChunkSetPropertyValue(descriptor, "DO_REPEAT", &on);
    // The pointer leads to a word shared by the flag properties. It reads 0 here and 1 after the
    // next lookup, so a caller who needs the value later must copy it before asking for another
    // flag.
    const auto* lighting = static_cast<const std::uint32_t*>(mChunks.ChunkGetPropertyValue(descriptor, "DO_LIGHTING"));
    ASSERT_NE(lighting, nullptr);
    EXPECT_EQ(*lighting, 0u);
    // Keywords match whatever their case.
    const auto* repeat = static_cast<const std::uint32_t*>(mChunks.ChunkGetPropertyValue(descriptor, "do_repeat"));
    EXPECT_EQ(repeat, lighting) << "every flag reads into the same word";
    EXPECT_EQ(*lighting, 1u);
    // DO_REPEAT is bit 0x4. The whole word is compared, so setting one flag must leave the others
    // as they were.
    EXPECT_EQ(static_cast<cParticleDescriptor*>(descriptor->mpData)->mFlags.Get(), 0x4u);
    EXPECT_EQ(mChunks.ChunkGetPropertyValue(descriptor, "NOT_A_KEYWORD"), nullptr);
    EXPECT_EQ(mChunks.ChunkGetPropertyValue(mRoot, "NAME"), nullptr) << "parts and roots have no properties";

    // A string set twice keeps one copy, the second.
    const std::uint32_t before = PyraSmallAlloc::UsedCount();
    mChunks.ChunkSetPropertyValue(descriptor, "NAME", "first");
    mChunks.ChunkSetPropertyValue(descriptor, "NAME", "second");
    // Two sets add a single small block, which means that the first copy was given back when the
    // second took its place.
    EXPECT_EQ(PyraSmallAlloc::UsedCount(), before + 1);
    EXPECT_STREQ(static_cast<const char*>(mChunks.ChunkGetPropertyValue(descriptor, "NAME")), "second");
    const std::string tooLong(300, 'x');
    mChunks.ChunkSetPropertyValue(descriptor, "NAME", tooLong.c_str());
    EXPECT_STREQ(static_cast<const char*>(mChunks.ChunkGetPropertyValue(descriptor, "NAME")), "second")
        << "a text no small block holds leaves the old one";

    // The property table can be asked for by kind name or by chunk, and both lead to the same
    // first entry.
    EXPECT_EQ(mChunks.PropertyGetFirst("DESCRIPTOR"), mChunks.PropertyGetFirst(descriptor));
    EXPECT_STREQ(mChunks.PropertyGetFirst("DESCRIPTOR")->mpString, "DO_LIGHTING");
    EXPECT_EQ(mChunks.PropertyGetFirst("PYRA_GEOM"), nullptr);
    EXPECT_EQ(mChunks.PropertyGetFirst("GEOM_BEHAVIOUR"), nullptr) << "a plug-in's table needs its descriptor";
}

// A removed element takes its chunks with it; an edit stops the effect's instances and starts them again.
TEST_F(ChunkTest, RemovingAnElementReleasesItsChunksAndRunningInstancesFollowEdits) {
    cParticleLocator* locator = cPyraFX::LocatorRegister(nullptr);
    cParticleScaler* scaler = cPyraFX::ScalerRegister(nullptr);
    cParticleTrigger* trigger = cPyraFX::TriggerRegister(nullptr);
    // The instance is created while the definition has no parts at all, so whatever it runs later
    // can have come only through the edits below.
    cPyraEffectInstance* running = cPyraFX::EffectCreate(mDefinition, locator, scaler, trigger, 0);
    ASSERT_NE(running, nullptr);

    cPyraChunk* const particles = Add(mRoot, "PYRA_PARTICLES");
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(cPyraParticleEffectManager::mSingleton.Effects(), particles->mpData)
        << "the running effect's definition was attached again with its new part";

    cPyraChunk* const descriptor = Add(particles, "DESCRIPTOR");
    cPyraChunk* const behaviour = Add(descriptor, "BEHAVIOUR");
    // Builds a waveform, a material and a child emitter under the descriptor, so that the one
    // removal below has to release several levels and kinds of chunk.
    ASSERT_NE(Add(behaviour, "WAVEFORM_ALPHA"), nullptr);
    ASSERT_NE(Add(descriptor, "MATERIAL"), nullptr);
    ASSERT_NE(Add(descriptor, "DESCRIPTOR"), nullptr);
    mChunks.ChunkRemove(descriptor);
    EXPECT_EQ(particles->mpChild, nullptr);
    EXPECT_EQ(static_cast<cPyraParticleEffect*>(particles->mpData)->mpDescriptors.Get(), 0);

    // The instance was created with the trigger, scaler and locator, so it is destroyed before
    // they are unregistered.
    cPyraFX::EffectDestroy(running);
    cPyraFX::TriggerUnRegister(trigger);
    cPyraFX::ScalerUnRegister(scaler);
    cPyraFX::LocatorUnRegister(locator);
}

// Passes, UVs, bindings and states live in arrays remade on every add and remove: the chunks of the
// elements that stay follow them.
TEST_F(ChunkTest, ChunksOfArrayElementsFollowTheirElements) {
    constexpr char kGroper[] = "<GROPER name=\"g\">\n{\nNAME = rim\n}\n";
    std::uint32_t at = 0;
    // The length leaves out the terminating zero, so the loader is given the text alone.
    cGroper* const groper = Groper::GroperTextLoad(kGroper, sizeof kGroper - 1, at);
    ASSERT_NE(groper, nullptr);
    cPyraChunk* const root = mChunks.RootCreate(cPyraChunkManager::kGroper, groper);
    cPyraChunk* const first = Add(root, "GROPER_PASS");
    cPyraChunk* const second = Add(root, "GROPER_PASS");
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(groper->mPassCount.Get(), 2u);
    const Image::BeF32 four(4.0f);
    // Marks the second pass with a duration of 4, so that it can be recognised once the array has
    // been remade.
    mChunks.ChunkSetPropertyValue(second, "DURATION", &four);
    ASSERT_NE(Add(second, "GROPER_WAVEFORM_RGB"), nullptr);  // a pass's first child of another kind
    cPyraChunk* const uv = Add(second, "GROPER_UV");
    ASSERT_NE(Add(uv, "GROPER_WAVEFORM_UV"), nullptr);
    ASSERT_NE(Add(second, "GROPER_UV"), nullptr);
    // Adding the second UV remade the pass's UV array, so the first UV's chunk must now point at
    // element 0 of the new array and not at the old storage.
    EXPECT_EQ(uv->mpData, At<cGroperUV>(static_cast<cGroperPass*>(second->mpData)->mpUVs.Get()));
    // The second pass moves from index 1 to index 0. Its chunk has to follow, and so does the UV
    // chunk below it, which is reached through the moved pass.
    mChunks.ChunkRemove(first);
    ASSERT_EQ(groper->mPassCount.Get(), 1u);
    EXPECT_EQ(second->mpData, At<cGroperPass>(groper->mpPasses.Get()));
    // The 4.0 set earlier shows that the pass itself moved with its contents, and was not replaced
    // by a new one with defaults.
    EXPECT_EQ(static_cast<const Image::BeF32*>(mChunks.ChunkGetPropertyValue(second, "DURATION"))->Get(), 4.0f);
    EXPECT_EQ(uv->mpData, At<cGroperUV>(static_cast<cGroperPass*>(second->mpData)->mpUVs.Get()));

    constexpr char kGroup[] = "<GROPER_BINDGROUP name=\"g\">\n{\nBASE_TEXTURE = tag\n}\n";
    cGroperBindGroup* const group = Groper::BindGroupTextLoad(kGroup, sizeof kGroup - 1);
    ASSERT_NE(group, nullptr);
    cPyraChunk* const groupRoot = mChunks.RootCreate(cPyraChunkManager::kBindGroup, group);
    cPyraChunk* const icon = Add(groupRoot, "GROPER_BINDING");
    mChunks.ChunkSetPropertyValue(icon, "SCUBI_VAR", "ICON");
    cPyraChunk* const lit = Add(icon, "GROPER_STATE");
    // Adding a second binding remakes the binding array while the first binding already has a
    // state chunk below it.
    ASSERT_NE(Add(groupRoot, "GROPER_BINDING"), nullptr);
    ASSERT_EQ(group->mBindingCount.Get(), 2u);
    EXPECT_EQ(icon->mpData, At<cGroperBinding>(group->mpBindings.Get()));
    EXPECT_STREQ(static_cast<const char*>(mChunks.ChunkGetPropertyValue(icon, "SCUBI_VAR")), "ICON");
    // Written through a state chunk made before the bindings moved. Reading the name back from the
    // group downwards proves that the chunk still reaches the live state.
    mChunks.ChunkSetPropertyValue(lit, "GROPER", "rim");
    EXPECT_STREQ(At<const char>(
                     At<cGroperState>(At<cGroperBinding>(group->mpBindings.Get())->mpStates.Get())->mpGroperName.Get()),
                 "rim");
    EXPECT_EQ(GROPERS::mpBindGroups, group) << "an edited group is attached again";

    // One root goes through ChunkRemove and the other through RootDestroy; both must leave the
    // root list.
    mChunks.ChunkRemove(groupRoot);
    mChunks.RootDestroy(root);
    EXPECT_EQ(mChunks.Roots(), mRoot) << "a removed root leaves the root list";
    // The chunks were only handles to the group and the groper, so the test unloads both itself,
    // once no chunk points into them.
    Groper::BindGroupUnLoad(group);
    Groper::GroperUnLoad(groper);
}

}  // namespace PyraChunkTests
