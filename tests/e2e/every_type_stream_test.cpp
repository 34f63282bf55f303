// A level stream with one entity of every registered hybrid type, written by our "Entity" writer: it
// loads, runs two seconds of simulated time and unloads clean (the sanitizers watch for the rest).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/tests/stream_test_fixture.h"
#include "entities/hybrid_system/hybrid_loader.h"
#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/hybrids/camera/rail_camera_hybrid.h"
#include "entities/plugins/tests/model_managers.h"
#include "entities/tests/test_arena.h"
#include "foundation/memory/global_allocator.h"
#include "framework/clocks/clocks.h"
#include "platform/os/os_report.h"
#include "render/framework/scubi/scubi_module.h"
#include "tools/formats/entity_writer.h"
#include "world/tests/presentation_test_support.h"

namespace {

using namespace SOV;

// Presentation entities keep their lists in the presentation heap, which start-up makes before anything
// else takes the global allocator's memory: so does this program, before its first test.
class PresentationHeapEnvironment final : public testing::Environment {
public:
    void SetUp() override {
        KRELL::GlobalAllocator::GetSingleton()->InitAlloc();
        presentation_test::EnsurePresentationHeap();
    }
};
[[maybe_unused]] testing::Environment* const gPresentationHeap =
    testing::AddGlobalTestEnvironment(new PresentationHeapEnvironment);

class EveryTypeStreamTest : public stream_test::StreamFixture {
protected:
    void SetUp() override {
        StreamFixture::SetUp();
        static CountingAllocator pages;
        PyraSmallAlloc::SetPageAllocator(&pages);
        ASSERT_EQ(gScubiModule.PreInit(&mScubiMemory), eCALL_SUCCESS);
        mModels.Start();
        ASSERT_EQ(gHybridManager.PreInit(&mHeap), eCALL_SUCCESS);
        ASSERT_EQ(gHybridManager.Init(), eCALL_SUCCESS);
        ZoneManager::It().mStreamUnloadPreStartCallback = [](BufferId id) {
            gHybridManager.DeferrForUnload_Hybrids(id);
        };
    }
    void TearDown() override {
        gHybridManager.DestroyAll();
        (void)gHybridManager.DeInit();
        mModels.Stop();
        gScubiModule.PostDeInit();
        SCUBI::mpAllocator = nullptr;
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(0);
        StreamFixture::TearDown();
    }

    CountingAllocator mScubiMemory;
    ModelManagers mModels;
    probe::Heap mHeap;
};

TEST_F(EveryTypeStreamTest, OneOfEachTypeLoadsRunsTwoSecondsAndUnloads) {
    Tools::StreamImageWriter writer;
    const int group = writer.AddGroup("Entity", 16);
    std::vector<std::string> names;
    for (const HybridInfo* info = HybridTypeLists::mpHybridInfosList; info != nullptr; info = info->mpNext) {
        names.push_back("e" + std::to_string(names.size()));
        Tools::EntitySource source;
        std::string error;
        const std::string text = "entity " + names.back() + "\nclass " + info->mpName + "\n";
        ASSERT_TRUE(Tools::ParseEntitySource(text, source, error)) << info->mpName << ": " << error;
        writer.AddAsset(group, names.back() + ".Entity", Tools::WriteEntityAsset(source));
    }
    ASSERT_GT(names.size(), 40u);
    Write("level.rpk", Pack(writer));
    ASSERT_GT(SlotLoad(SOV_SLOT_CHAPTER, "level.str", nullptr, nullptr), 0);
    ASSERT_TRUE(Settle());

    cHybridBrimboRailCamera* rail = nullptr;
    for (const std::string& name : names) {
        Hybrid* hybrid = gHybridManager.GetpHybridFromEntityName(name.c_str(), 0);
        EXPECT_NE(hybrid, nullptr) << name;
        if (hybrid != nullptr && hybrid->mTypeID == cHybridBrimboRailCamera::mBaseID) {
            rail = static_cast<cHybridBrimboRailCamera*>(hybrid);
        }
    }
    ASSERT_NE(rail, nullptr);
    EXPECT_EQ(rail->mBrimboRailCamera.mpRailBezier, nullptr) << "no path names it";
    EXPECT_EQ(rail->mBrimboRailCamera.mpGuideBezier, nullptr);

    // Two seconds at the simulation's 30 steps a second (3,000 ticks a second).
    for (std::int32_t tick = 100; tick <= 6000; tick += 100) {
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(tick);
        ASSERT_EQ(gHybridManager.SimUpdate(cTime(tick)), eCALL_SUCCESS);
    }

    const Host::ReportCapture quiet;  // the stream reports how long its unload took
    ASSERT_TRUE(Stream::It().VoskUnload(SOV_BUFFER_CHAPTER));
    for (int call = 0; call < 6; ++call) {
        Stream::It().DeferredProcessing();
    }
    EXPECT_EQ(gHybridManager.ActiveHybrids(), nullptr);
    EXPECT_EQ(gHybridManager.InactiveHybrids(), nullptr);
}

}  // namespace
