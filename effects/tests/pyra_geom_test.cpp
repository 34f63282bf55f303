// Effect geometry: the timing envelope and trajectories of a descriptor, the shape registry, the manager
// that draws every running instance's shapes, and the shapes themselves as a recorded frame decodes them.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <optional>
#include <vector>

#include "effects/particle_render/particle_render_sc.h"
#include "effects/pyra_runtime/geom/pyra_geom_effect.h"
#include "effects/pyra_runtime/geom/pyra_geom_records.h"
#include "effects/pyra_runtime/particle_descriptor.h"
#include "effects/pyra_runtime/particle_effect_manager.h"
#include "effects/pyra_runtime/pyra_fx.h"
#include "effects/pyra_runtime/pyra_image_load.h"
#include "effects/pyra_runtime/pyra_links.h"
#include "effects/tests/console_image.h"
#include "effects/tests/frame_draws.h"
#include "effects/tests/test_allocator.h"
#include "foundation/memory/global_allocator.h"
#include "foundation/memory/pyra_small_alloc.h"
#include "framework/modules/render_scene.h"
#include "platform/gx/gx_stream.h"
#include "platform/gx/rasteriser.h"
#include "render/framework/layer_manager.h"
#include "render/framework/tests/perspective_view.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/primitive_builder.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"
#include "render/shader/screen.h"
#include "render/shader/tests/scene_test_setup.h"
#include "render/shader/tests/texture_test_memory.h"
#include "tools/formats/effect_writer.h"

namespace {

using Pyra::Bin::cPyraGeomDescriptor;
using Pyra::Bin::cPyraGeomEffect;

cTime GeomAt(float s) {
    cTime t;
    t.SetTimeSeconds(10.0f + s);  // a trigger switched on at 0 would read as never switched on
    return t;
}

// The record goes into the image as its raw bytes, so it must be a flat type whose members already
// hold the stored byte order.
template <class Record>
std::vector<std::uint8_t> Bytes(const Record& r) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&r);
    return std::vector<std::uint8_t>(p, p + sizeof r);
}

using GeomPart = Tools::Effect::PluginDescriptor<cPyraGeomDescriptor>;

// A descriptor with the defaults a new one gets, drawing the named shape with its record.
template <class Record>
GeomPart Shape(const char* plugin, const Record& behaviour, std::uint32_t flags = Pyra::Geom::kFlagInfinite) {
    GeomPart d;
    d.mRecord.mDotProdMax.Set(1.0f);
    d.mRecord.mDotProdMin.Set(1.0f);
    d.mRecord.mDotProdMul.Set(1.0f);
    d.mRecord.mFlags.Set(flags);
    d.mRecord.mScale.mPosBase.Set(1.0f, 1.0f, 1.0f, 0.0f);
    // A pivot of one half on each axis puts the shape's centre on its position, which is why the
    // extents checked below lie evenly about the locator.
    d.mRecord.mPivot.Set(0.5f, 0.5f, 0.5f, 0.0f);
    d.mPlugin = plugin;
    d.mBehaviours.push_back(Bytes(behaviour));
    // A shape without a material is not drawn, so one is given by default; a test that wants none
    // resets it.
    d.mMaterial.emplace();
    d.mMaterial->mTexture = "stone";
    return d;
}

// Goes through the effect writer and the loader instead of filling runtime records by hand, so the
// tests also cover the stored links between effect, descriptors and behaviours.
Pyra::Bin::cPyraEffectDefinition* GeomImage(std::vector<GeomPart> parts) {
    Tools::Effect::Effect effect;
    effect.mGeom = std::move(parts);
    Image::ImageView view = ConsoleImage(Tools::Effect::WriteEffectImage(effect));
    return Pyra::ImageLoad(view);
}

// Follows two links without a check, so the definition must have a geometry part with at least one
// descriptor.
cPyraGeomDescriptor& FirstShape(Pyra::Bin::cPyraEffectDefinition* def) {
    return *Pyra::Follow<cPyraGeomDescriptor>(Pyra::Follow<cPyraGeomEffect>(def->mpGeom)->mpDescriptors);
}

Pyra::Geom::cPyraGeomBehaviourCube Cube(float w = 1.0f, float h = 1.0f, float d = 1.0f) {
    Pyra::Geom::cPyraGeomBehaviourCube b{};
    b.mWidth.Set(w);
    b.mHeight.Set(h);
    b.mDepth.Set(d);
    return b;
}

// Calls the descriptor update directly, with just a trigger and a seed in the bindings. No runtime
// or renderer is started. The seed is fixed so that spreads can be worked out again.
class GeomTimeline : public testing::Test {
protected:
    void SetUp() override {
        mBindings.mpTrigger = &mTrigger;
        mBindings.mSeed.mSeed = 77;
        cPyraFX::TriggerUpdate(&mTrigger, 1, GeomAt(0.0f));
    }
    // Gives the state alone and drops the transform, for the checks of the envelope.
    std::uint32_t State(cPyraGeomDescriptor& d, float at) {
        sPyraGeomDesTransform t;
        return Pyra::Geom::Update(d, GeomAt(at), mBindings, t);
    }

    cParticleTrigger mTrigger;
    cPyraBindings mBindings;
};

TEST_F(GeomTimeline, TheEnvelopeLoopsAndTheSwitchOffFadesOut) {
    // Times are seconds after the trigger was switched on; off is empty where the trigger stays
    // on.
    struct Case {
        float pause, fadeIn, duration, fadeOut, loop;
        std::uint32_t flags;
        std::optional<float> off;
        float at;
        std::uint32_t state;
    };
    // With pause 1, fade in 0.5, duration 2 and fade out 0.5, the shape is dark to 1, fades in to
    // 1.5, runs to 3.5, fades out to 4 and is dark after that. With a loop of 1, time 7.2 counts
    // as 0.2, inside the fade in of 0.25. Switched off at 2 with a fade out of 0.5, it is dark
    // from exactly 2.5, while 1.5 still reads as running because the switch-off lies ahead of it.
    const Case cases[] = {
        {0, 0, 0, 0, 0, Pyra::Geom::kFlagInfinite, {}, 0.0f, Pyra::Geom::kRunning},
        {0, 0, 0, 0, 0, Pyra::Geom::kFlagInfinite, {}, 99.0f, Pyra::Geom::kRunning},
        {1, 0.5f, 2, 0.5f, 0, 0, {}, 0.9f, Pyra::Geom::kDark},
        {1, 0.5f, 2, 0.5f, 0, 0, {}, 1.2f, Pyra::Geom::kFadingIn},
        {1, 0.5f, 2, 0.5f, 0, 0, {}, 3.4f, Pyra::Geom::kRunning},
        {1, 0.5f, 2, 0.5f, 0, 0, {}, 3.75f, Pyra::Geom::kFadingOut},
        {1, 0.5f, 2, 0.5f, 0, 0, {}, 4.1f, Pyra::Geom::kDark},
        {0, 0.25f, 0, 0, 1, Pyra::Geom::kFlagInfinite, {}, 1.1f, Pyra::Geom::kFadingIn},
        {0, 0.25f, 0, 0, 1, Pyra::Geom::kFlagInfinite, {}, 1.5f, Pyra::Geom::kRunning},
        {0, 0.25f, 0, 0, 1, Pyra::Geom::kFlagInfinite, {}, 7.2f, Pyra::Geom::kFadingIn},
        {0, 0, 0, 0.5f, 0, Pyra::Geom::kFlagInfinite, 2.0f, 2.25f, Pyra::Geom::kFadingOut},
        {0, 0, 0, 0.5f, 0, Pyra::Geom::kFlagInfinite, 2.0f, 2.5f, Pyra::Geom::kDark},
        {0, 0, 0, 0, 0, Pyra::Geom::kFlagInfinite, 2.0f, 2.0f, Pyra::Geom::kDark},
        {0, 0, 0, 0.5f, 0, Pyra::Geom::kFlagInfinite, 2.0f, 1.5f, Pyra::Geom::kRunning},
        {0, 0, 0, 0, 0, Pyra::Geom::kFlagInfinite | Pyra::Geom::kFlagDisabled, {}, 1.0f, Pyra::Geom::kDark},
    };
    cPyraGeomDescriptor d{};
    for (const Case& c : cases) {
        d.mPauseTime.Set(c.pause);
        d.mFadeInTime.Set(c.fadeIn);
        d.mDuration.Set(c.duration);
        d.mFadeOutTime.Set(c.fadeOut);
        d.mLoopTime.Set(c.loop);
        d.mFlags.Set(c.flags);
        // A fresh trigger for each row, since a switch-off time from the row before would
        // otherwise carry over.
        mTrigger = cParticleTrigger{};
        cPyraFX::TriggerUpdate(&mTrigger, 1, GeomAt(0.0f));
        if (c.off) {
            cPyraFX::TriggerUpdate(&mTrigger, 0, GeomAt(*c.off));
        }
        EXPECT_EQ(State(d, c.at), c.state) << "at " << c.at << " pause " << c.pause << " loop " << c.loop;
    }
    mBindings.mpTrigger = nullptr;
    EXPECT_EQ(State(d, 1.0f), Pyra::Geom::kDark) << "no trigger";
}

TEST_F(GeomTimeline, TrajectoriesDrawTheirSpreadFromACopyOfTheSeed) {
    cPyraGeomDescriptor d{};
    // The rotation flag is left out on purpose, so that the rotation checked below has to stay at
    // zero.
    d.mFlags.Set(Pyra::Geom::kFlagInfinite | Pyra::Geom::kFlagTrajPos | Pyra::Geom::kFlagTrajScale);
    d.mPos.mPosBase.Set(1.0f, 2.0f, 3.0f, 0.0f);
    d.mPos.mPosVariance.Set(1.0f, 1.0f, 1.0f, 0.0f);
    d.mPos.mVelBase.Set(0.0f, 1.0f, 0.0f, 0.0f);
    d.mScale.mPosBase.Set(2.0f, 3.0f, 4.0f, 0.0f);
    sPyraGeomDesTransform first, later;
    // Updated twice at the same time. Because the spread is drawn from a copy of the seed, both
    // calls give the same position, and a shape does not jump from frame to frame.
    ASSERT_EQ(Pyra::Geom::Update(d, GeomAt(0.0f), mBindings, first), Pyra::Geom::kRunning);
    ASSERT_EQ(Pyra::Geom::Update(d, GeomAt(0.0f), mBindings, later), Pyra::Geom::kRunning);
    EXPECT_EQ(mBindings.mSeed.mSeed, 77u) << "the bindings' seed is not advanced";
    EXPECT_EQ(first.mPos.x, later.mPos.x);
    // Works out the expected position from its own seed of 77. This holds as long as the position
    // is the first spread that Update draws; a draw placed before it would shift the sequence and
    // change the result.
    cParticleRandomSeed seed{77};
    cVector p;
    seed.Build(p, cVector(1.0f, 2.0f, 3.0f, 0.0f), cVector(1.0f, 1.0f, 1.0f, 0.0f));
    EXPECT_FLOAT_EQ(first.mPos.x, p.x);
    EXPECT_FLOAT_EQ(first.mPos.y, p.y);
    EXPECT_FLOAT_EQ(first.mPos.z, p.z);
    // Base 1 with variance 1 gives a position between 1 and 2, so the spread adds to the base and
    // does not go below it.
    EXPECT_GT(first.mPos.x, 1.0f);
    EXPECT_LT(first.mPos.x, 2.0f);
    EXPECT_EQ(first.mRot.x, 0.0f) << "no rotation trajectory";
    EXPECT_FLOAT_EQ(first.mScale.z, 4.0f);

    ASSERT_EQ(Pyra::Geom::Update(d, GeomAt(2.0f), mBindings, later), Pyra::Geom::kRunning);
    // The y velocity is 1, so two seconds add 2 to the same starting point; the spread is not
    // drawn anew as time passes.
    EXPECT_FLOAT_EQ(later.mPos.y, p.y + 2.0f) << "velocity for two seconds";
    EXPECT_FLOAT_EQ(later.mTimeDiff, 2.0f);
}

TEST(GeomParts, DurationsAndTheShapeRegistry) {
    // For one finite descriptor the total is 1 + 0.5 + 2 + 0.5 = 4. No descriptors give 0, and an
    // infinite one gives -1 whether it comes first or last.
    struct Case {
        std::vector<std::uint32_t> flags;
        float expected;
    };
    // Each descriptor: duration 2, fades 0.5 each, pause 1 unless infinite.
    for (const Case& c : {Case{{}, 0.0f}, Case{{0}, 4.0f}, Case{{0, Pyra::Geom::kFlagInfinite}, -1.0f},
                          Case{{Pyra::Geom::kFlagInfinite, 0}, -1.0f}}) {
        std::vector<GeomPart> parts;
        for (std::uint32_t f : c.flags) {
            GeomPart d = Shape("Cube", Cube(), f);
            d.mRecord.mDuration.Set(2.0f);
            d.mRecord.mFadeInTime.Set(0.5f);
            d.mRecord.mFadeOutTime.Set(0.5f);
            d.mRecord.mPauseTime.Set(1.0f);
            parts.push_back(d);
        }
        Tools::Effect::Effect effect;
        effect.mGeom = parts;
        // The row without descriptors also follows the effect's geometry link below, so its image
        // must hold a geometry part even though that part is empty.
        effect.mGeomRenderGroup = 0;
        Image::ImageView view = ConsoleImage(Tools::Effect::WriteEffectImage(effect));
        auto* def = Pyra::ImageLoad(view);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(Pyra::Geom::GetDurationMax(*Pyra::Follow<cPyraGeomEffect>(def->mpGeom)), c.expected)
            << c.flags.size();
    }

    EffectsTestAllocator heap;
    cPyraGeomSystem::AppInit(&heap);
    const cPyraGeomPluginManager& shapes = cPyraGeomPluginManager::mSingleton;
    EXPECT_EQ(shapes.PluginCount(), 4u);
    std::vector<std::string> names;
    // Walks the registry's own list, so the comparison below fixes the order of the shapes as well
    // as their names.
    for (const cPyraGeomPlugin* p = shapes.Plugins(); p != nullptr; p = p->mpNext) {
        names.emplace_back(p->GetpName());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Sphere", "Quad", "Cylinder", "Cube"}));
    // Names match whatever their case. "Spline" has a class but is not registered, so looking it
    // up gives null, as a null name does.
    EXPECT_EQ(shapes.GetpPlugin("cUBE"), &gPyraGeomPluginCube);
    EXPECT_EQ(shapes.GetpPlugin("SPHERE"), &gPyraGeomPluginSphere);
    EXPECT_EQ(shapes.GetpPlugin("Spline"), nullptr);
    EXPECT_EQ(shapes.GetpPlugin(nullptr), nullptr);
    // The room each shape's record takes in an image.
    static const cPyraGeomPluginSpline spline;
    struct Stored {
        const cPyraGeomPlugin* shape;
        std::uint32_t size;
    };
    for (const Stored s : {Stored{&gPyraGeomPluginCube, 16}, Stored{&gPyraGeomPluginCylinder, 32},
                           Stored{&gPyraGeomPluginQuad, 32}, Stored{&gPyraGeomPluginSphere, 32}, Stored{&spline, 16}}) {
        std::uint32_t size = 0;
        const std::uint8_t record[32] = {};
        s.shape->GetSerialiseSize(record, size);
        // Asks again without a record into the same total. The result must still be the size of
        // one record, not of two.
        s.shape->GetSerialiseSize(nullptr, size);
        EXPECT_EQ(size, s.size) << s.shape->GetpName();
    }
    // Shapes blend their keyworded members.
    const auto a = Cube(1, 2, 3), b = Cube(3, 2, 1);
    auto out = Cube(0, 0, 0);
    // A quarter of the way from a to b: the width is 1 + (3 - 1) * 0.25 = 1.5 and the depth 3 + (1
    // - 3) * 0.25 = 2.5. The output starts at zero, so both values must come from the blend.
    gPyraGeomPluginCube.Lerp(&out, &a, &b, 0.25f);
    EXPECT_EQ(out.mWidth.Get(), 1.5f);
    EXPECT_EQ(out.mDepth.Get(), 2.5f);
    // Shut down while the local heap that was given to AppInit still exists.
    cPyraGeomSystem::AppDeInit();
    EXPECT_EQ(shapes.PluginCount(), 0u);
}

using GeomVertex = frame_draws::Vertex;
struct GeomPrimitive {
    std::uint8_t command;  // 0x80 quads, 0x98 a strip
    std::vector<GeomVertex> vertices;
};

// The draws of a frame; the quads of one display list as one primitive.
std::vector<GeomPrimitive> FramePrimitives(const std::vector<Host::GXCall>& calls) {
    std::vector<GeomPrimitive> out;
    // Starts at a value taken to match no list, so the first draw opens a primitive of its own.
    std::uint32_t lastList = UINT32_MAX;
    frame_draws::ForEachDraw(calls, [&](std::uint32_t list, std::uint8_t command, const std::vector<GeomVertex>& v) {
        // A draw joins the one before it only if both are quads and come from the same display
        // list. Strips stay apart, so a sphere counts one primitive for each gore, while the six
        // faces of a cube count as one.
        if (command != 0x80 || out.empty() || out.back().command != 0x80 || list != lastList) {
            out.push_back(GeomPrimitive{command, {}});
        }
        out.back().vertices.insert(out.back().vertices.end(), v.begin(), v.end());
        lastList = list;
    });
    return out;
}

// The runtime drawing into a frame seen from (0, 0, -6) along +z.
class GeomShapes : public testing::Test {
protected:
    static constexpr std::uint32_t kWidth = 64;
    static constexpr std::uint32_t kHeight = 48;

    void SetUp() override {
        // The scene and its layers come up before the runtime, and the renderer's own Init follows
        // the runtime that was given it. TearDown undoes this in reverse.
        KRELL::GlobalAllocator::GetSingleton()->InitAlloc();
        ASSERT_TRUE(scene_test::OpenScene(mMemory));
        LayerManager::Init();
        cPyraFX::Init(KRELL::GlobalAllocator::GetSingleton(), &gParticleRenderSC, 8, 64, 32);
        gParticleRenderSC.Init();
        mLocator = cPyraFX::LocatorRegister(nullptr);
        mTrigger = cPyraFX::TriggerRegister(nullptr);
        mScaler = cPyraFX::ScalerRegister(nullptr);
    }
    // Pending frames are finished before anything they may use is released. The renderer's view is
    // cleared because mView belongs to this fixture.
    void TearDown() override {
        scene_test::FinishFrames();
        gParticleRenderSC.SetView(nullptr);
        gParticleRenderSC.DeInit();
        cPyraFX::DeInit();
        scene_test::CloseScene();
    }

    // The definition is started before an instance is made of it, and the trigger is switched on
    // at time 0, so the times passed to Frame count from the start of the effect.
    cPyraEffectInstance* Start(Pyra::Bin::cPyraEffectDefinition* def) {
        Pyra::DefinitionStart(def);
        cPyraFX::TriggerUpdate(mTrigger, 1, GeomAt(0.0f));
        return cPyraFX::EffectCreate(def, mLocator, mScaler, mTrigger, 0);
    }

    // Records a frame and decodes the finished display list back into draws, so the tests check
    // what was sent to the graphics chip and not the renderer's inner state.
    std::vector<GeomPrimitive> Frame(float at = 1.0f) {
        Record(at);
        std::vector<Host::GXCall> calls;
        EXPECT_TRUE(Host::GXDecode(Scene::DisplayListBegin[0], Scene::DisplayListEnd[0], calls));
        return FramePrimitives(calls);
    }

    // The frame drawn into a picture.
    bool Draw(float at, Host::GXRasteriser& rasteriser) {
        Record(at);
        return Host::GXRasterise(Scene::DisplayListBegin[0], Scene::DisplayListEnd[0], rasteriser);
    }

    // Records one whole frame into display list 0. The render region and the view are set up anew
    // each time, and Scene::End closes the list before a caller decodes it.
    void Record(float at) {
        EXPECT_TRUE(Scene::Begin());
        const long region = RenderRegionManager::Create("view", 0, 0, kWidth, kHeight, 0, 0, 1, 0, kWidth, kHeight);
        RenderRegionManager::SetActiveRenderRegion(region);
        LayerManager::UpdateLayerMapping();
        SetUpPerspectiveView(mView, region, cVector(0.0f, 0.0f, -6.0f, 0.0f), cVector(0.0f, 0.0f, 1.0f, 0.0f), kWidth,
                             kHeight);
        gParticleRenderSC.SetView(&mView);
        // Draws world 0. An instance created with 1 as its last argument belongs to another world
        // and does not appear.
        cPyraFX::Render(GeomAt(at), 0, 0, 63);
        Scene::End(false);
    }

    // The one primitive of a frame that draws one shape.
    GeomPrimitive Only(const GeomPart& shape, float at = 1.0f) {
        // Loads, starts, draws and releases one shape. The vertices are copies, so they can be
        // checked after the effect is gone. A shape that may draw nothing, or more than one
        // primitive, cannot go through here, since the frame is expected to hold exactly one.
        Pyra::Bin::cPyraEffectDefinition* def = GeomImage({shape});
        EXPECT_NE(def, nullptr);
        cPyraEffectInstance* fx = Start(def);
        const std::vector<GeomPrimitive> frame = Frame(at);

        cPyraFX::EffectDestroy(fx);
        Stop(def);
        EXPECT_EQ(frame.size(), 1u);
        // An empty frame gives an empty primitive instead of reading past the end of the vector;
        // the caller's own checks on command or size then stop the test.
        return frame.empty() ? GeomPrimitive{} : frame[0];
    }

    void Stop(Pyra::Bin::cPyraEffectDefinition* def) { Pyra::DefinitionStop(def); }

    texture_test::TextureTestMemory mMemory;
    sRenderView mView;
    cParticleLocator* mLocator = nullptr;
    cParticleTrigger* mTrigger = nullptr;
    cParticleScaler* mScaler = nullptr;
};

TEST_F(GeomShapes, CubesAreBoxesAboutThePivotOfTheirScaledExtent) {
    cMatrix at;
    at.BuildTranslation(cVector(1.0f, 0.0f, 0.0f, 0.0f));
    mLocator->Update(at, GeomAt(0.0f));
    struct Case {
        std::uint32_t flags;
        cVector scale;
        cVector lo, hi;
    };
    // The scale counts only with its trajectory flag. Without it the unit cube spans half a unit
    // to each side of the locator at x = 1, from 0.5 to 1.5. With it the half extents are 1, 1.5
    // and 2, so x runs from 0 to 2.
    for (const Case& c :
         {Case{Pyra::Geom::kFlagInfinite, cVector(2, 3, 4), cVector(0.5f, -0.5f, -0.5f), cVector(1.5f, 0.5f, 0.5f)},
          Case{Pyra::Geom::kFlagInfinite | Pyra::Geom::kFlagTrajScale, cVector(2, 3, 4), cVector(0, -1.5f, -2),
               cVector(2, 1.5f, 2)}}) {
        GeomPart shape = Shape("cube", Cube(), c.flags);
        shape.mRecord.mScale.mPosBase.Set(c.scale.x, c.scale.y, c.scale.z, 0.0f);
        const GeomPrimitive quads = Only(shape);
        ASSERT_EQ(quads.command, 0x80);
        ASSERT_EQ(quads.vertices.size(), 24u) << "six quads";
        // Starts with the bounds inside out, so that the first vertex sets both of them.
        cVector lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
        for (const GeomVertex& v : quads.vertices) {
            lo = cVector(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
            hi = cVector(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
            EXPECT_EQ(v.colour, 0x808080FFu);
        }
        EXPECT_NEAR(lo.x, c.lo.x, 1e-5f);
        EXPECT_NEAR(lo.y, c.lo.y, 1e-5f);
        EXPECT_NEAR(lo.z, c.lo.z, 1e-5f);
        EXPECT_NEAR(hi.x, c.hi.x, 1e-5f);
        EXPECT_NEAR(hi.y, c.hi.y, 1e-5f);
        EXPECT_NEAR(hi.z, c.hi.z, 1e-5f);
        // The first face: c2, c0, c1, c3 at z0, textured (0, 1) (1, 1) (1, 0) (0, 0).
        const std::int16_t uv[4][2] = {{0, 4096}, {4096, 4096}, {4096, 0}, {0, 0}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(quads.vertices[i].z, c.lo.z, 1e-5f);
            // Texture coordinates are sent as 16-bit fixed point with 4096 for 1.0, so the corner
            // (0, 1) reads 0 and 4096.
            EXPECT_EQ(quads.vertices[i].u, uv[i][0]);
            EXPECT_EQ(quads.vertices[i].v, uv[i][1]);
        }
        EXPECT_NEAR(quads.vertices[0].x, c.hi.x, 1e-5f) << "c2 is on the far x side";
        EXPECT_NEAR(quads.vertices[2].y, c.hi.y, 1e-5f) << "c1 is on the top";
    }
}

TEST_F(GeomShapes, CylindersCloseTheirRingAndConesMeetAtTheTop) {
    for (const float top : {1.0f, 0.0f}) {
        Pyra::Geom::cPyraGeomBehaviourCylinder b{};
        b.mBotWidth.Set(1.0f);
        b.mTopWidth.Set(top);
        b.mHeight.Set(2.0f);
        b.mSubdivisions.Set(8);
        const GeomPrimitive quads = Only(Shape("Cylinder", b));
        ASSERT_EQ(quads.vertices.size(), 32u) << "eight side quads";
        const GeomVertex& firstBottom = quads.vertices[0];
        // Vertex 29 is the second one of the eighth quad: 7 * 4 + 1.
        const GeomVertex& lastNewBottom = quads.vertices[29];
        // Compared exactly, not nearly. The last quad has to reuse the first edge's position,
        // because an angle worked out for a full turn could round differently and leave a crack in
        // the ring.
        EXPECT_EQ(lastNewBottom.x, firstBottom.x) << "the last quad ends on the first edge";
        EXPECT_EQ(lastNewBottom.z, firstBottom.z);
        // The bottom width of 1 acts as a radius, and the height of 2 runs from -1 to 1 about the
        // pivot.
        EXPECT_FLOAT_EQ(firstBottom.x, 1.0f);
        EXPECT_FLOAT_EQ(firstBottom.y, -1.0f);
        EXPECT_FLOAT_EQ(quads.vertices[2].y, 1.0f);
        if (top == 0.0f) {
            // Vertices 2 and 3 of each quad lie on the top edge, so with a top width of 0 they
            // must all fall on the axis.
            for (std::size_t q = 0; q < 8; ++q) {
                EXPECT_NEAR(quads.vertices[4 * q + 2].x, 0.0f, 1e-6f) << "the tip";
                EXPECT_NEAR(quads.vertices[4 * q + 3].z, 0.0f, 1e-6f);
            }
        }
    }
    Pyra::Geom::cPyraGeomBehaviourCylinder none{};
    none.mSubdivisions.Set(0);
    // Started by hand, because Only expects one primitive and a ring with no sides must give none.
    Pyra::Bin::cPyraEffectDefinition* def = GeomImage({Shape("Cylinder", none)});
    cPyraEffectInstance* fx = Start(def);
    EXPECT_TRUE(Frame().empty()) << "no sides, nothing drawn";
    cPyraFX::EffectDestroy(fx);
    Stop(def);
}

TEST_F(GeomShapes, QuadsShrinkEdgeOnAndCameraFacingKeepsShapesSquareToTheView) {
    Pyra::Geom::cPyraGeomBehaviourQuad q{};
    q.mWidth.Set(2.0f);
    q.mHeight.Set(1.0f);
    // The locator's z axis turned across the view: the dot product with the camera direction is 0.
    cMatrix turned;
    // A quarter turn about y, in radians.
    turned.BuildRotateY(1.5707964f);
    mLocator->Update(turned, GeomAt(0.0f));
    GeomPart edgeOn = Shape("Quad", q, Pyra::Geom::kFlagInfinite | Pyra::Geom::kFlagDotProd);
    // Shape sets the lower limit to 1. It is brought down to 0 here so that the size can shrink to
    // nothing when the quad is seen edge on.
    edgeOn.mRecord.mDotProdMin.Set(0.0f);
    const GeomPrimitive shrunk = Only(edgeOn);
    ASSERT_EQ(shrunk.vertices.size(), 4u);
    for (const GeomVertex& v : shrunk.vertices) {
        EXPECT_NEAR(v.x, shrunk.vertices[0].x, 1e-6f) << "all four corners at one point";
        EXPECT_NEAR(v.y, 0.0f, 1e-6f);
        EXPECT_NEAR(v.z, shrunk.vertices[0].z, 1e-6f);
    }
    // Camera facing: the same quad whatever the locator's turn, moved only by its position.
    cMatrix turnedAndMoved = turned;
    // The wa row holds the translation, so this moves the locator up by 1 and keeps its turn.
    turnedAndMoved.wa = cVector(0.0f, 1.0f, 0.0f, 1.0f);
    mLocator->Update(turnedAndMoved, GeomAt(0.5f));
    // A later frame: the locator keeps the pose it bridged to for a frame of the same time.
    const GeomPrimitive facing = Only(Shape("Quad", q, Pyra::Geom::kFlagInfinite | Pyra::Geom::kFlagCamFace), 2.0f);
    ASSERT_EQ(facing.vertices.size(), 4u);
    // Width 2 and height 1 about the point (0, 1): x is -1 or 1, and y runs from 0.5 to 1.5. The
    // quarter turn must not show in these numbers.
    const float expected[4][2] = {{1.0f, 0.5f}, {-1.0f, 0.5f}, {-1.0f, 1.5f}, {1.0f, 1.5f}};
    for (int i = 0; i < 4; ++i) {
        // Compares the size of x without its sign, so this check does not fix which side the quad
        // starts on.
        EXPECT_NEAR(std::fabs(facing.vertices[i].x), std::fabs(expected[i][0]), 1e-5f) << i;
        EXPECT_NEAR(facing.vertices[i].y, expected[i][1], 1e-5f) << i;
        EXPECT_NEAR(facing.vertices[i].z, 0.5f, 1e-5f) << "in the plane at the pivot's z";
    }
}

TEST_F(GeomShapes, SpheresAreStripsOfGoresWithTheirTextureRunningBackwards) {
    Pyra::Geom::cPyraGeomBehaviourSphere s{};
    s.mRadius.Set(1.0f);
    s.mHeight.Set(2.0f);
    s.mU0.Set(0.25f);
    s.mU1.Set(0.75f);
    s.mV1.Set(1.0f);
    s.mSubdivisions.Set(8);
    Pyra::Bin::cPyraEffectDefinition* def = GeomImage({Shape("Sphere", s)});
    cPyraEffectInstance* fx = Start(def);
    const std::vector<GeomPrimitive> strips = Frame();
    // Eight subdivisions give eight gores, each a strip of 2 * (8 + 1) = 18 vertices that runs
    // from the top pole to the bottom one.
    ASSERT_EQ(strips.size(), 8u);
    for (std::size_t i = 0; i < strips.size(); ++i) {
        const GeomPrimitive& strip = strips[i];
        ASSERT_EQ(strip.command, 0x98);
        ASSERT_EQ(strip.vertices.size(), 18u);
        // The texture spans 0.25 to 0.75 across eight gores, so each gore covers 4096 * 0.5 / 8 =
        // 256. For gore 0, u is 1024 and the strip starts at 4096 - 1024 = 3072, with its other
        // side at 2816.
        const std::int32_t u = static_cast<std::int32_t>(4096 * (0.25f + 0.5f * static_cast<float>(i) / 8.0f));
        EXPECT_EQ(strip.vertices[0].u, 4096 - u) << "the top pole";
        // A height of 2 puts the poles at 2 and -2, so for a sphere it is the distance from the
        // centre and not the full extent, as it is for a cylinder.
        EXPECT_FLOAT_EQ(strip.vertices[0].y, 2.0f);
        EXPECT_EQ(strip.vertices[0].v, 0);
        EXPECT_EQ(strip.vertices[1].u, 4096 - u);
        EXPECT_EQ(strip.vertices[2].u, 4096 - u - 256);
        // The strip's first side vertex lies half a row below the pole: a row is 4096 / 8 = 512,
        // so v is 256.
        EXPECT_EQ(strip.vertices[1].v, static_cast<std::int16_t>(4096 * 0.5f / 8.0f));
        EXPECT_FLOAT_EQ(strip.vertices[17].y, -2.0f);
        EXPECT_EQ(strip.vertices[17].v, 4096);
    }
    EXPECT_EQ(strips[0].vertices[1].u, 4096 - 1024) << "1 - U0";
    EXPECT_EQ(strips[7].vertices[2].u, 4096 - 3072) << "1 - U1";
    cPyraFX::EffectDestroy(fx);
    Stop(def);

    // More gores than the strip array holds are drawn as 32.
    s.mSubdivisions.Set(1000);
    def = GeomImage({Shape("Sphere", s)});
    fx = Start(def);
    const std::vector<GeomPrimitive> clamped = Frame();
    // 1000 subdivisions are brought down to 32 in both directions: 32 strips of 2 * (32 + 1) = 66
    // vertices.
    ASSERT_EQ(clamped.size(), 32u);
    EXPECT_EQ(clamped[0].vertices.size(), 66u);
    cPyraFX::EffectDestroy(fx);
    Stop(def);
}

// A ring whose material names no texture shows in the picture: an opaque grey band over the view, not the
// shader core's see-through invalid material.
TEST_F(GeomShapes, ARingWithoutATextureShowsOverTheView) {
    Pyra::Geom::cPyraGeomBehaviourCylinder ring{};
    ring.mBotWidth.Set(1.5f);
    ring.mTopWidth.Set(1.5f);
    ring.mHeight.Set(1.0f);
    ring.mSubdivisions.Set(16);
    GeomPart shape = Shape("Cylinder", ring);
    // Material defaults with the texture name emptied, so the ring must still get a material that
    // can be seen.
    Pyra::MaterialInit(shape.mMaterial->mRecord);
    shape.mMaterial->mTexture.clear();
    Pyra::Bin::cPyraEffectDefinition* def = GeomImage({shape});
    ASSERT_NE(def, nullptr);
    cPyraEffectInstance* fx = Start(def);
    // The same size as the render region, so that picture positions match view positions.
    Host::GXRasteriser rasteriser(kWidth, kHeight);
    ASSERT_TRUE(Draw(1.0f, rasteriser));
    cPyraFX::EffectDestroy(fx);
    Stop(def);
    const Host::GXPicture& picture = rasteriser.FrameBuffer();
    // The ring is centred on the origin, where the view looks, so the middle pixel falls on the
    // band. Equal red, green and blue make it grey.
    const Host::GXRgba band = picture.At(kWidth / 2, kHeight / 2);
    EXPECT_EQ(band.a, 255);
    EXPECT_GT(band.r, 100);
    EXPECT_EQ(band.r, band.g);
    EXPECT_EQ(band.g, band.b);
    // Row 2 is near the top edge, beyond the ring's height, and must keep the background.
    const Host::GXRgba above = picture.At(kWidth / 2, 2);
    EXPECT_EQ(above.r, 0) << "the view above the band";
}

TEST_F(GeomShapes, EachInstanceDrawsItsShapesAndOnlyNamedShapesWithMaterialsDraw) {
    // Of the three parts in this definition, one lacks a material and one names a shape that is
    // not registered. Just the textured cube may draw.
    GeomPart noMaterial = Shape("Cube", Cube());
    noMaterial.mMaterial.reset();
    GeomPart spline = Shape("Spline", Cube());
    // The stored material: its texture, an additive blend, depth tested, never written.
    GeomPart textured = Shape("Cube", Cube());
    Pyra::MaterialInit(textured.mMaterial->mRecord);
    textured.mMaterial->mRecord.mBlendMode = 6;  // SRCALPHA_ADD
    Pyra::Bin::cPyraEffectDefinition* def = GeomImage({textured, noMaterial, spline});
    ASSERT_NE(def, nullptr);
    // Loading builds the material the effect stored, as a particle's: the shape draws with its texture and
    // its blend.
    Pyra::DefinitionStart(def);
    const auto* material = Pyra::Follow<Pyra::Bin::cParticleMaterial>(FirstShape(def).mpMaterial);
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(Pyra::FollowString(material->mpTextureName), "stone");
    EXPECT_EQ(material->mFrameCount.Get(), 1);
    // The low 16 bits of the stored word hold the material handle. The cast gives it the type that
    // the material manager's handles are compared in.
    const auto handle = static_cast<std::int16_t>(material->mMaterialHandle.Get() & 0xFFFFu);
    const EngineMaterial* drawn = EngineMaterialManager::Find(handle);
    ASSERT_NE(handle, EngineMaterialManager::INVALID_MATERIAL_HANDLE);
    ASSERT_NE(drawn, nullptr);
    EXPECT_NE(drawn->texture_list[0].tex_handle, EngineTextureManager::NOTEXTURE_HANDLE);
    EXPECT_EQ(drawn->rstate.alpha_mode, static_cast<std::uint32_t>(BLENDMODE_SRCALPHA_ADD));
    EXPECT_EQ(drawn->rstate.zwrite_enable, 0u);
    EXPECT_EQ(drawn->rstate.zdepthtest_method, static_cast<std::uint32_t>(ZDEPTHTEST_GEQUAL));
    Pyra::DefinitionStop(def);
    EXPECT_EQ(material->mMaterialHandle.Get() & 0xFFFFu, 0u) << "given back when the effect is unloaded";
    // Starting the definition again after the stop has to build its material afresh, since the
    // handle was cleared when it was given back.
    cPyraEffectInstance* a = Start(def);
    // Created directly and not through Start, because the definition is already started and the
    // instances share it.
    cPyraEffectInstance* b = cPyraFX::EffectCreate(def, mLocator, mScaler, mTrigger, 0);
    cPyraEffectInstance* elsewhere = cPyraFX::EffectCreate(def, mLocator, mScaler, mTrigger, 1);
    EXPECT_EQ(Frame().size(), 2u) << "one cube for each instance of this world";
    cPyraFX::EffectDestroy(a);
    cPyraFX::EffectDestroy(b);
    cPyraFX::EffectDestroy(elsewhere);
    // The geometry manager's emitters go with their instances, so none may be left before the
    // definition is stopped.
    EXPECT_EQ(cPyraGeomEffectManager::mSingleton.Emitters(), nullptr);
    Stop(def);
}

TEST(GeomParts, HeapBuiltDescriptorsTakeTheirShapeByNameAndItsDefaults) {
    KRELL::GlobalAllocator* heap = KRELL::GlobalAllocator::GetSingleton();
    heap->InitAlloc();
    cPyraGeomSystem::AppInit(heap);
    cPyraGeomEffectManager& manager = cPyraGeomEffectManager::mSingleton;
    cPyraGeomEffect* effect = manager.EffectCreate("Ring");
    ASSERT_NE(effect, nullptr);
    cPyraGeomDescriptor* ring = manager.DescriptorAdd(*effect, "CYLINDER");
    // A shape name that is not found still gives a descriptor, and it counts in the effect. It
    // just has no shape, so adding a behaviour to it fails below.
    cPyraGeomDescriptor* unknown = manager.DescriptorAdd(*effect, "Spline");
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(effect->mDescriptorCount.Get(), 2u);
    EXPECT_EQ(ring->mFlags.Get(), Pyra::Geom::kFlagInfinite);
    EXPECT_EQ(ring->mScale.mPosBase.y.Get(), 1.0f);
    EXPECT_EQ(ring->mPivot.z.Get(), 0.5f);
    EXPECT_EQ(ring->mDotProdMin.Get(), 1.0f);
    EXPECT_EQ(ring->mPos.mWaveFormX.mType.Get(), 0u);
    EXPECT_EQ(ring->mPos.mWaveFormX.mFreq.Get(), 1.0f);
    // A new descriptor also carries a spare behaviour record filled with its shape's defaults,
    // here the cylinder's eight subdivisions, before any real behaviour is added.
    const auto* scratch = Pyra::Follow<Pyra::Geom::cPyraGeomBehaviourCylinder>(ring->mpBehaviourTemp);
    ASSERT_NE(scratch, nullptr);
    EXPECT_EQ(scratch->mSubdivisions.Get(), 8u);
    // The result is untyped because its layout depends on the shape. This cast is right only
    // because the descriptor was made as a cylinder.
    auto* b = static_cast<Pyra::Geom::cPyraGeomBehaviourCylinder*>(manager.BehaviourAdd(*ring));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->mTopWidth.Get(), 1.0f);
    EXPECT_EQ(Pyra::Follow<void>(ring->mpBehaviours), b);
    EXPECT_EQ(manager.BehaviourAdd(*unknown), nullptr) << "no shape, no behaviours";
    manager.BehaviourRemove(*ring, b);
    // Removing the only behaviour must clear the descriptor's link, which would otherwise lead to
    // freed memory.
    EXPECT_EQ(ring->mpBehaviours.Get(), 0);

    // A material of the defaults; removing it gives back its names too.
    const std::uint32_t smallBlocks = PyraSmallAlloc::UsedCount();
    Pyra::Bin::cParticleMaterial* material = manager.MaterialAdd(*ring);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(Pyra::Follow<Pyra::Bin::cParticleMaterial>(ring->mpMaterial), material);
    EXPECT_EQ(material->mXFrames, 1);
    EXPECT_EQ(material->mFPS, 15);
    EXPECT_EQ(material->mFlags.Get(), 0x14u);
    EXPECT_EQ(material->mDistortionFactor.Get(), 0.9f);
    // Five letters and the terminating zero. The name has to come from the small allocator,
    // because MaterialRemove is expected to return it there, which the block count below confirms.
    auto* name = static_cast<char*>(PyraSmallAlloc::Alloc(6));
    std::strcpy(name, "stone");
    Pyra::SetLink(material->mpTextureName, name);
    manager.MaterialRemove(*ring, material);
    EXPECT_EQ(ring->mpMaterial.Get(), 0);
    EXPECT_EQ(PyraSmallAlloc::UsedCount(), smallBlocks);
    // The descriptor without a shape can be removed like any other. The ring stays in the effect
    // until EffectDestroy.
    manager.DescriptorRemove(*effect, unknown);
    EXPECT_EQ(effect->mDescriptorCount.Get(), 1u);
    manager.EffectDestroy(effect);
    cPyraGeomSystem::AppDeInit();
}

}  // namespace
