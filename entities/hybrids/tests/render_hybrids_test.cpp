// The hybrids that place render plug-ins, and the billboard's fade by resident zones.
#include "entities/hybrids/render_hybrids.h"

#include "entities/hybrids/ambient_clutter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "assets/zone/zone_manager.h"
#include "entities/entity_audio.h"
#include "entities/hybrid_system/hybrid_loader.h"
#include "entities/plugins/plugin_time.h"
#include "entities/plugins/tests/model_managers.h"
#include "entities/tests/test_arena.h"
#include "foundation/hash/elf_hash.h"
#include "framework/clocks/dispatcher.h"
#include "physics/dynamics/physics_helper.h"
#include "render/framework/lights/lights.h"
#include "render/framework/visibility/visibility.h"
#include "tools/formats/level_writer.h"

namespace {

// Gives render hybrids what they need to be created: channels, model managers, lights and a small
// level whose zones the billboards look up by name.
class RenderHybridsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(gHybridManager.PreInit(&mHeap), eCALL_SUCCESS);
        gHybridManager.SetArena(&mArena);
        static CountingAllocator pages;
        PyraSmallAlloc::SetPageAllocator(&pages);
        ASSERT_EQ(gScubiModule.PreInit(&mScubiMemory), eCALL_SUCCESS);
        SCUBI::RenderCut(false, cTime{0}, cTime{0});
        mModels.Start();
        cLights::Singleton.PreInit(nullptr);
        Tools::LevelDescription level;
        level.name = "Town";
        Tools::LevelDescription::Cell cell;
        cell.name = "CELL1000Square";
        cell.volumes.push_back(Tools::BoxVolume({-5, -5, 0, 0}, {5, 5, 10, 0}));
        level.cells.push_back(cell);
        // The order of the zones sets their numbers: Harbour is 0 and Hill is 1. The billboard
        // tests use these numbers in Resident and when checking the zone array.
        level.zones.push_back({"Harbour", {}, {0}, 0xFFFFFFFF});
        level.zones.push_back({"Hill", {}, {}, 0xFFFFFFFF});
        // The image is a member, so the bytes the level was loaded from last until TearDown has
        // taken the level away again.
        mLevelImage = Tools::WriteLevel(level);
        const Visibility::Level* loaded =
            Visibility::Level::Load(mLevelImage.data(), static_cast<std::uint32_t>(mLevelImage.size()), "town");
        ASSERT_NE(loaded, nullptr);
        Visibility::VisibilityModule::msSingleton.SetLevel(loaded);
        Resident({});
    }
    // Hybrids go first, while the models, channels and level they were made with still exist. The
    // level and the zone mask are global and are cleared so that the next test starts without
    // them.
    void TearDown() override {
        gHybridManager.DestroyAll();
        gHybridManager.SetArena(nullptr);
        mModels.Stop();
        gScubiModule.PostDeInit();
        SCUBI::mpAllocator = nullptr;
        Visibility::VisibilityModule::msSingleton.SetLevel(nullptr);
        Resident({});
        cLights::Singleton.PreInit(nullptr);
    }
    // Makes exactly the listed zones resident. The reset drops zones from an earlier call, so
    // Resident({1}) after Resident({0, 1}) means that zone 0 has left.
    static void Resident(std::initializer_list<int> zones) {
        SOV::ZoneMask& mask = SOV::ZoneManager::It().mResidentZonesMask;
        mask.Reset();
        for (const int zone : zones) {
            mask.Set(zone);
        }
    }
    template <class Seed = HybridSeed>
    Hybrid* Make(const char* type, const std::function<void(Seed&)>& edit = {}) {
        auto* seed = reinterpret_cast<Seed*>(mSeed);
        if (CreateHybridSeed(ELFHASH::BuildHash(type), seed, sizeof mSeed) == nullptr) {
            // Reports which type failed and returns null. Callers still have to test the pointer
            // before using it.
            ADD_FAILURE() << type;
            return nullptr;
        }
        if (edit) {
            edit(*seed);
        }
        // Runs after edit, so these values win over whatever edit put in the same fields. Render
        // and model plug-ins get a mesh name and fade plug-ins are enabled, whichever hybrid is
        // being made.
        for (HybridSeedHeader* header = seed->Next(); header->mType != kHybridSeedEnd; header = header->Next()) {
            if (header->mID == PluginRender::kEnum) {
                static_cast<PluginSeedRender*>(static_cast<HybridPluginSeed*>(header))->mMeshName.m_Data[0] = 0x51;
            } else if (header->mID == cPluginModel::kEnum) {
                static_cast<cPluginSeedModel*>(static_cast<HybridPluginSeed*>(header))->mMeshName.m_Data[0] = 0x45;
            } else if (header->mID == PluginFade::kEnum) {
                static_cast<PluginSeedFade*>(static_cast<HybridPluginSeed*>(header))->mEnableFade = 1;
            }
        }
        Hybrid* hybrid = gHybridManager.HybridCreate(seed);
        gHybridManager.LinkDeferredHybrids();
        return hybrid;
    }
    cHybridBillboard* MakeBillboard(float seconds, const char* zone1, const char* zone2 = nullptr,
                                    std::uint32_t flags = 0) {
        return static_cast<cHybridBillboard*>(Make<HybridSeedBillboard>("HybridBillboard", [&](HybridSeedBillboard& s) {
            // Checks the default fade time before the requested one replaces it.
            EXPECT_EQ(s.mFadeOutTimeInSec, 1.0f);
            s.mFadeOutTimeInSec = seconds;
            s.mpLoadZone1 = zone1;
            s.mpLoadZone2 = zone2;
            s.mFlags = flags;
        }));
    }
    // A render plug-in's model instance with its channels applied at time.
    static cModelInstance& Model(const PluginRender& render, const cTime& time = cTime(0)) {
        cModelInstance* instance = ModelManagers::InstanceOf(render.mDynamicMesh, time);
        EXPECT_NE(instance, nullptr);
        return *instance;
    }
    // Not a plain read: it also advances the billboard to the given time, at 3000 ticks a second.
    // Calls must therefore come in rising order of time, and each one may start or move the fade.
    static float LevelAt(cHybridBillboard& billboard, float seconds) {
        billboard.SimUpdate(cTime(static_cast<std::int32_t>(seconds * 3000.0f)));
        return Model(billboard.mRender).mFadeLevel;
    }

    CountingAllocator mScubiMemory;
    ModelManagers mModels;
    std::vector<std::uint8_t> mLevelImage;
    probe::Heap mHeap;
    probe::Arena mArena{256 * 1024};
    alignas(16) std::uint8_t mSeed[2048];
};

// Each container is checked by what its plug-in obtained on creation: a light handle, a fog map
// instance, a model instance or a valid mesh. The last three types are checked for creation alone.
TEST_F(RenderHybridsTest, EachContainerBringsItsPlugInToLife) {
    auto* light = static_cast<cHybridLight*>(Make("HybridLight"));
    ASSERT_NE(light, nullptr);
    EXPECT_NE(light->mLight.mLightHandle, cLightSettings::kNone);
    auto* fog = static_cast<cHybridFogMap*>(Make("HybridFogMap"));
    ASSERT_NE(fog, nullptr);
    EXPECT_NE(fog->mFogMap.mpFogMapInstance, nullptr);
    auto* model = static_cast<cHybridModel*>(Make("HybridModel"));
    ASSERT_NE(model, nullptr);
    EXPECT_NE(model->mModel.mpIns, nullptr);
    auto* render = static_cast<cHybridRender*>(Make("HybridRender"));
    ASSERT_NE(render, nullptr);
    EXPECT_TRUE(render->mRender.mDynamicMesh.IsValid());
    for (const char* type : {"HybridLightModulator", "HybridBloom", "HybridBloomRay"}) {
        EXPECT_NE(Make(type), nullptr) << type;
    }
    gHybridManager.DestroyAll();
    // Destroying the hybrids must also give the light's place back, which leaves the world lights
    // empty.
    EXPECT_EQ(cLights::Singleton.world_lights.lights, 0u);
}

TEST_F(RenderHybridsTest, AFadingModelFadesItsModelPlugInsInstance) {
    auto* fading = static_cast<cHybridModelFading*>(Make("HybridModelFading"));
    ASSERT_NE(fading, nullptr);
    cModelInstance* instance = fading->mModel.mpIns;
    ASSERT_NE(instance, nullptr);
    // A reference to the global game clock, so assigning to it moves the time the fade sees. The
    // test sets it back to 0 at the end, because the clock outlives the fixture.
    cTime& now = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
    now = cTime(3000);
    fading->mFade.SetFadeState(PluginFade::FadeState_In);
    EXPECT_TRUE(fading->mFade.IsFading());
    EXPECT_NE(instance->mpFadeModel, nullptr);
    EXPECT_EQ(instance->mFadeLevel, 1.0f) << "a fade in starts at the upper end";
    now = cTime(4500);  // half a second on
    fading->PluginsUpdate(now);
    // The fade began at tick 3000, and 4500 is 1500 ticks or half a second later, so a level of
    // 0.5 means a fade of one second. The level falls from 1 during this fade in, whereas a
    // billboard's rises from 0.
    EXPECT_EQ(instance->mFadeLevel, 0.5f);
    now = cTime(0);
}

TEST_F(RenderHybridsTest, ABillboardFadesInOnceAllItsZonesAreResidentAndRestartsWhenOneLeaves) {
    cHybridBillboard* billboard = MakeBillboard(2.0f, "Harbour", "Hill");
    ASSERT_NE(billboard, nullptr);
    EXPECT_EQ(Model(billboard->mRender).mDisableCullingFlag, 1) << "never culled";
    // The names have become zone numbers in the order given, and an unused slot holds -1, which
    // cannot be mistaken for zone 0.
    EXPECT_EQ(billboard->mLoadZoneArray[0], 0);
    EXPECT_EQ(billboard->mLoadZoneArray[1], 1);
    EXPECT_EQ(billboard->mLoadZoneArray[2], -1);
    // One zone of the two is not enough: the level stays at 0 although the clock moves on, and the
    // model already has its fade model.
    Resident({0});
    EXPECT_EQ(billboard->GetLoadedZoneNum(), 1);
    EXPECT_EQ(LevelAt(*billboard, 1.0f), 0.0f);
    EXPECT_NE(Model(billboard->mRender).mpFadeModel, nullptr);
    Resident({0, 1});
    // The fade counts from the first update that finds both zones, here at 2.0 s. With a fade time
    // of 2 s, the level at 3.0 s is (3.0 - 2.0) / 2 = 0.5.
    EXPECT_EQ(LevelAt(*billboard, 2.0f), 0.0f) << "the fade starts now";
    EXPECT_EQ(LevelAt(*billboard, 3.0f), 0.5f);
    Resident({1});
    EXPECT_EQ(LevelAt(*billboard, 3.5f), 0.0f) << "a zone left: hidden at once";
    Resident({0, 1});
    // The time faded before does not count. The new start is 4.0 s, so 5.0 s gives 0.5 and 6.0 s
    // gives 1, where the level then stays.
    EXPECT_EQ(LevelAt(*billboard, 4.0f), 0.0f) << "and the fade starts again";
    EXPECT_EQ(LevelAt(*billboard, 5.0f), 0.5f);
    EXPECT_EQ(LevelAt(*billboard, 6.0f), 1.0f);
    EXPECT_EQ(LevelAt(*billboard, 9.0f), 1.0f);
}

TEST_F(RenderHybridsTest, BillboardsWhoseZonesAreThereAtCreationOrNeedNoTimeShowFully) {
    const struct {
        const char* what;
        float seconds;
        const char* zone;
    } cases[] = {
        {"no zones", 2.0f, nullptr},
        {"an unknown zone counts as loaded", 2.0f, "Nowhere"},
        {"resident at creation", 2.0f, "Harbour"},
        {"no fade time", 0.0f, "Hill"},
    };
    // Harbour is resident before any billboard is made, which is what the third case depends on.
    Resident({0});
    for (const auto& c : cases) {
        cHybridBillboard* billboard = MakeBillboard(c.seconds, c.zone);
        ASSERT_NE(billboard, nullptr) << c.what;
        // Hill arrives after creation here, so the billboard has to go through its fade, and a
        // time of zero must give the full level at once. The mask stays changed afterwards, so a
        // case added after this one would start with both zones resident.
        if (c.seconds == 0.0f) {
            Resident({0, 1});
        }
        EXPECT_EQ(LevelAt(*billboard, 10.0f), 1.0f) << c.what;
    }
}

TEST_F(RenderHybridsTest, ABillboardIsNotSwitchedOffByTheStartOffFlag) {
    // No zones are named, so the flag is the one thing here that could have switched the billboard
    // off.
    cHybridBillboard* billboard = MakeBillboard(1.0f, nullptr, nullptr, HybridFlags::kStartOff);
    ASSERT_NE(billboard, nullptr);
    EXPECT_FALSE(billboard->IsOff());
}

}  // namespace

namespace {

// Straight down from anything: the platform when one is set, else nothing.
class Below final : public iPhysicsRayCast {
public:
    // Records the query and reports the platform as hit. The distance, normal and remaining
    // outputs are left as the caller set them, so code under test can take no more from this cast
    // than the result and the hybrid.
    bool CastRay(const cVector& from, const cVector& to, bool, std::uint32_t filter, float&, cVector&, std::uint32_t*,
                 Hybrid** hit) override {
        mDrop = from.y - to.y;
        mFilter = filter;
        ++mCasts;
        if (hit != nullptr) {
            *hit = mpPlatform;
        }
        return mpPlatform != nullptr;
    }
    Hybrid* mpPlatform = nullptr;
    float mDrop = 0.0f;
    std::uint32_t mFilter = 0;
    int mCasts = 0;
};

// Counts touch-downs and keeps the speed of the latest one.
class Landings final : public AudioCollisionManager {
public:
    void Notify(AudioCollisionInfo* info, bool) override {
        ++mCount;
        mSpeed = info->mMySpeed;
    }
    int mCount = 0;
    float mSpeed = 0.0f;
};

class ClutterTest : public RenderHybridsTest {
protected:
    void SetUp() override {
        RenderHybridsTest::SetUp();
        // A rate of 0.25 is a quarter of a second a step, the same as the 750 ticks that Steps
        // adds. The two must change together.
        KRELL::Clocks::Dispatcher::SetSimRate(0.25f);  // the downward test runs in the sixth step
        Service<iPhysicsRayCast>::Install(&mBelow);
        gAudioManager.mpCollisionManager = &mLandings;
    }
    // The base destroys the clutter first, while the ray cast and the collision manager are still
    // installed.
    void TearDown() override {
        RenderHybridsTest::TearDown();
        Service<iPhysicsRayCast>::Install(nullptr);
        gAudioManager.mpCollisionManager = nullptr;
    }
    cHybridAmbientClutter* MakeClutter(float height) {
        return static_cast<cHybridAmbientClutter*>(
            Make<HybridSeedAmbientClutter>("HybridAmbientClutter", [&](HybridSeedAmbientClutter& s) {
                EXPECT_EQ(s.mHeightOffset, 1.0f);
                s.mHeightOffset = height;
                // The fixed starting point for the tests. The expected positions are measured from
                // it, such as x = 1 moving to 4.
                s.mPosition.wa = cVector(1.0f, 0.5f, 2.0f, 1.0f);
            }));
    }
    // The time is kept in the fixture and runs on across calls, so Steps(8) followed by Steps(1)
    // is nine steps in a row.
    void Steps(cHybridAmbientClutter& clutter, int count) {
        for (int i = 0; i < count; ++i) {
            mNow += 750;
            clutter.SimUpdate(cTime(mNow));
        }
    }

    Below mBelow;
    Landings mLandings;
    std::int32_t mNow = 0;
};

TEST_F(ClutterTest, WithNothingBelowItNeverMovesOrBobs) {
    cHybridAmbientClutter* clutter = MakeClutter(1.0f);
    ASSERT_NE(clutter, nullptr);
    // Twenty steps are five seconds, long enough for a bob or a repeated ray cast to show. The
    // position is compared after each step, so a movement that later returns would be caught too.
    for (int i = 0; i < 20; ++i) {
        Steps(*clutter, 1);
        EXPECT_EQ(clutter->mPosition.wa.x, 1.0f) << i;
        EXPECT_EQ(clutter->mPosition.wa.y, 0.5f) << i;
        EXPECT_EQ(clutter->mPosition.wa.z, 2.0f) << i;
    }
    EXPECT_EQ(mBelow.mCasts, 1) << "one look, a second after creation";
    EXPECT_EQ(mBelow.mDrop, 2.0f);
    EXPECT_EQ(mBelow.mFilter, PhysicsHelper::GetCollisionFilter(2, 0, 0, 0));
    EXPECT_EQ(clutter->m_ObjectAssociated, 0);
}

TEST_F(ClutterTest, OnAStillUprightEntityItRestsAndLandsOnce) {
    mBelow.mpPlatform = Make("HybridLocator");
    ASSERT_NE(mBelow.mpPlatform, nullptr);
    // The platform sits at the origin and the clutter at x = 1, so the clutter rides with an
    // offset of 1 along x.
    mBelow.mpPlatform->mPosition.wa = cVector(0.0f, 0.0f, 0.0f, 1.0f);
    cHybridAmbientClutter* clutter = MakeClutter(1.0f);
    ASSERT_NE(clutter, nullptr);
    // The downward test comes in the sixth step, and the other six leave time to land and to show
    // that resting makes no further sound.
    Steps(*clutter, 12);
    EXPECT_EQ(clutter->m_ObjectAssociated, 1);
    EXPECT_TRUE(clutter->mbLanded);
    EXPECT_EQ(mLandings.mCount, 1) << "one sound per touch-down, none while resting";
    EXPECT_EQ(mLandings.mSpeed, 0.5f);
    EXPECT_NEAR(clutter->mPosition.wa.x, 1.0f, 1e-6f);
    EXPECT_NEAR(clutter->mPosition.wa.y, 0.5f, 1e-6f);

    // The platform jumps from 0 to 3, and with the offset of 1 the clutter should end at x = 4.
    // Ten seconds of steps let it settle, which is why the tolerance is wider than before.
    mBelow.mpPlatform->mPosition.wa.x = 3.0f;  // a shove: floats up, then settles and lands again
    Steps(*clutter, 1);
    EXPECT_FALSE(clutter->mbLanded);
    EXPECT_NEAR(clutter->m_TrackingHeight, 0.2f, 1e-6f);
    Steps(*clutter, 40);
    EXPECT_TRUE(clutter->mbLanded);
    EXPECT_EQ(mLandings.mCount, 2);
    EXPECT_NEAR(clutter->mPosition.wa.x, 4.0f, 0.01f) << "it rides along";
}

TEST_F(ClutterTest, OnATiltedEntityItRisesShrinksAndHides) {
    mBelow.mpPlatform = Make("HybridLocator");
    ASSERT_NE(mBelow.mpPlatform, nullptr);
    cHybridAmbientClutter* clutter = MakeClutter(0.5f);
    ASSERT_NE(clutter, nullptr);
    Steps(*clutter, 8);
    ASSERT_EQ(clutter->m_ObjectAssociated, 1);
    // The x axis is still (1, 0, 0), and its cross product with the new y axis (0, 0, 1) is (0,
    // -1, 0), so the three axes stay consistent. The platform's y axis now has no upward part.
    mBelow.mpPlatform->mPosition.ya = cVector(0.0f, 0.0f, 1.0f, 0.0f);  // on its side
    mBelow.mpPlatform->mPosition.za = cVector(0.0f, -1.0f, 0.0f, 0.0f);
    Steps(*clutter, 1);
    // Taken after the first step on the tilted platform, because that step includes the shove. The
    // steady rise is measured from the next one.
    const float afterShove = clutter->m_TrackingHeight;
    Steps(*clutter, 1);
    EXPECT_NEAR(clutter->m_TrackingHeight, afterShove + 0.04f, 1e-5f) << "rises 0.04 a step";
    // Ends because the height grows with each step; if the rise stopped, the loop would not
    // finish.
    while (clutter->m_TrackingHeight < 2.5f) {
        Steps(*clutter, 1);
    }
    const float size = clutter->mPosition.xa.Length();
    // With an offset of 0.5, the size is full at a height of 1.5 and reaches 0 at 3.5; at 2.5 it
    // is 0.5. The loop can overshoot by part of a step, so the expected size uses the actual
    // height.
    EXPECT_NEAR(size, 0.5f * (3.5f - clutter->m_TrackingHeight), 1e-4f) << "shrinks above 1 + HeightOffset";
    // Still shown while it shrinks. The model is read at the current plug-in time, so that the
    // flag is the one for this step.
    EXPECT_EQ(Model(clutter->mRender, PluginNow()).mHiddenFlag, 0);
    while (clutter->m_TrackingHeight < 3.5f) {
        Steps(*clutter, 1);
    }
    EXPECT_NE(Model(clutter->mRender, PluginNow()).mHiddenFlag, 0) << "hidden from 3 + HeightOffset";
}

TEST_F(ClutterTest, AHeightOffsetOfZeroTakesTheSmallestAllowed) {
    EXPECT_EQ(MakeClutter(0.0f)->m_HeightOffset, cHybridAmbientClutter::kMinHeightOffset);
    cHybridAmbientClutter* clutter = MakeClutter(2.0f);
    EXPECT_EQ(clutter->m_HeightOffset, 2.0f);
    const float zero = 0.0f;
    // Tweak 0 sets the height offset and applies the same lower limit as creation does, so a 2
    // already in place is replaced by the minimum and not by 0.
    clutter->Tweak(0, &zero);
    EXPECT_EQ(clutter->m_HeightOffset, cHybridAmbientClutter::kMinHeightOffset);
}

}  // namespace
