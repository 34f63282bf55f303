// Zone hybrids: the load zone that never asks in this game, the no-load box's flag, the walk-region list.
#include "entities/hybrids/zone_hybrids.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/zone/zone_manager.h"
#include "entities/plugins/tests/plugin_fixture.h"
#include "render/framework/visibility/visibility.h"
#include "tools/formats/level_writer.h"

namespace {

// Gives each test a loaded level with one cell, a box from (-5, -5, 0) to (5, 5, 10), and one
// zone, Harbour, that lists cell 0. The image is a member, so its bytes last beyond SetUp. The
// zone manager and the visibility module are singletons, so what a test leaves there would reach
// the next one.
class ZoneHybridsTest : public PluginFixture {
protected:
    void SetUp() override {
        PluginFixture::SetUp();
        Tools::LevelDescription level;
        level.name = "Town";
        Tools::LevelDescription::Cell cell;
        cell.name = "CELL1000Square";
        cell.volumes.push_back(Tools::BoxVolume({-5, -5, 0, 0}, {5, 5, 10, 0}));
        level.cells.push_back(cell);
        level.zones.push_back({"Harbour", {}, {0}, 0xFFFFFFFF});
        mLevelImage = Tools::WriteLevel(level);
        const Visibility::Level* loaded =
            Visibility::Level::Load(mLevelImage.data(), static_cast<std::uint32_t>(mLevelImage.size()), "town");
        ASSERT_NE(loaded, nullptr);
        Visibility::VisibilityModule::msSingleton.SetLevel(loaded);
        Zones().mResidentZonesMask.Reset();
        Zones().mPreloadZone = nullptr;
    }
    // The base tear-down runs while the level is still set; the shared zone and visibility state
    // is put back only after it.
    void TearDown() override {
        PluginFixture::TearDown();
        Zones().mPreloadZone = nullptr;
        Zones().mTrackedPosition = cVector(0.0f, 0.0f, 0.01f);
        Visibility::VisibilityModule::msSingleton.SetLevel(nullptr);
    }
    static SOV::ZoneManager& Zones() { return SOV::ZoneManager::It(); }

    // Builds a seed in the shared mSeed buffer, lets edit change it, then creates the hybrid and
    // links the deferred ones. edit is a plain function pointer, so a lambda passed to it cannot
    // capture; text carries its one argument instead. If no seed can be made, the test fails and
    // the result is null.
    template <class Seed>
    Hybrid* Make(const char* type, const cVector& position, void (*edit)(Seed&, const char*) = nullptr,
                 const char* text = nullptr) {
        auto* seed = reinterpret_cast<Seed*>(mSeed);
        if (CreateHybridSeed(ELFHASH::BuildHash(type), seed, sizeof mSeed) == nullptr) {
            ADD_FAILURE() << type;
            return nullptr;
        }
        seed->mPosition.wa = position;
        if (edit != nullptr) {
            edit(*seed, text);
        }
        Hybrid* hybrid = gHybridManager.HybridCreate(seed);
        gHybridManager.LinkDeferredHybrids();
        return hybrid;
    }
    cHybridLoadZone* MakeLoadZone(const char* zone) {
        return static_cast<cHybridLoadZone*>(Make<cHybridLoadZoneSeed>(
            "HybridLoadZone", cVector(0.0f, 0.0f, 0.0f, 1.0f),
            [](cHybridLoadZoneSeed& s, const char* name) { s.m_LoadZone = name; }, zone));
    }

    std::vector<std::uint8_t> mLevelImage;
};

// A global, so that the callback lambda can count without a capture.
int gScriptLoads = 0;

// Keeps the tracked position inside the zone's box for five updates, at times 0 to 400, with the
// cut-scene flag clear and then set, and expects neither a preload zone nor a script load.
TEST_F(ZoneHybridsTest, ALoadZoneNeverRequestsItsZone) {
    Zones().mScriptLoadCallback = [](const char*) {
        ++gScriptLoads;
        return true;
    };
    for (const bool cutscene : {false, true}) {
        Zones().mCutsceneManagingZones = cutscene;
        gScriptLoads = 0;
        cHybridLoadZone* zone = MakeLoadZone("Harbour");
        ASSERT_NE(zone, nullptr);
        EXPECT_STREQ(zone->m_LoadZone, "Harbour");
        EXPECT_TRUE(zone->m_FirstUpdate);
        Zones().mTrackedPosition = cVector(0.0f, 0.0f, 0.0f, 1.0f);  // inside its box
        ASSERT_TRUE(zone->mTriggerBox.Contains(Zones().mTrackedPosition));
        for (int i = 0; i < 5; ++i) {
            zone->SimUpdate(cTime(i * 100));
        }
        EXPECT_FALSE(zone->m_FirstUpdate);
        EXPECT_TRUE(zone->m_leftTrigger);
        EXPECT_FALSE(zone->m_LoadSucceed);
        EXPECT_EQ(Zones().mPreloadZone, nullptr) << cutscene;
        EXPECT_FALSE(Zones().mForceZoneUpdate) << "nothing held, so nothing cleared";
        EXPECT_EQ(gScriptLoads, 0) << cutscene;
    }
    ASSERT_TRUE(Zones().LoadZoneFromScript("Harbour"));
    EXPECT_EQ(gScriptLoads, 1) << "a request would have been seen";
    // Put back by hand, since this class's TearDown leaves these two alone.
    Zones().mCutsceneManagingZones = false;
    Zones().mScriptLoadCallback = nullptr;
}

// The longest name kept is 119 characters plus the terminator: 119 fits whole, 120 loses one
// character and 200 loses 81. A null name has to give an empty string.
TEST_F(ZoneHybridsTest, ALongZoneNameIsCutAndTerminated) {
    for (const std::size_t length : {119u, 120u, 200u}) {
        const std::string name(length, 'z');
        cHybridLoadZone* zone = MakeLoadZone(name.c_str());
        ASSERT_NE(zone, nullptr);
        EXPECT_EQ(std::strlen(zone->m_LoadZone), 119u) << length;
        EXPECT_EQ(std::string(zone->m_LoadZone), name.substr(0, 119)) << length;
    }
    cHybridLoadZone* unnamed = MakeLoadZone(nullptr);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_STREQ(unnamed->m_LoadZone, "");
}

// The box stands at x = 4. A position 0.2 away counts as inside and one at x = 9, five units off,
// as outside. The flag starts set, so it is the first update inside that clears it.
TEST_F(ZoneHybridsTest, ANoLoadBoxClearsItsFlagInsideAndSetsItOnLeaving) {
    auto* box = static_cast<cHybridNoLoadBox*>(Make<HybridSeed>("HybridNoLoadBox", cVector(4.0f, 0.0f, 0.0f, 1.0f)));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->m_LeftTrigger);
    Zones().mTrackedPosition = cVector(4.0f, 0.2f, 0.0f, 1.0f);
    box->SimUpdate(cTime(0));
    EXPECT_FALSE(box->m_LeftTrigger);
    box->SimUpdate(cTime(100));
    EXPECT_FALSE(box->m_LeftTrigger) << "stays clear while inside";
    Zones().mTrackedPosition = cVector(9.0f, 0.0f, 0.0f, 1.0f);
    box->SimUpdate(cTime(200));
    EXPECT_TRUE(box->m_LeftTrigger);
}

// Each new region becomes the head, so creating a, b, c gives c, b, a. Destroying the middle, then
// the head, then the last one covers three ways to unlink, and registering null has to leave the
// list alone. The head is static, so the test first makes sure that it starts empty.
TEST_F(ZoneHybridsTest, WalkRegionsListNewestFirstAndUnlinkInPlace) {
    ASSERT_EQ(cHybridWalkRegion::m_WalkRegionList, nullptr);
    cHybridWalkRegion* regions[3];
    for (cHybridWalkRegion*& region : regions) {
        region = static_cast<cHybridWalkRegion*>(Make<HybridSeed>("HybridWalkRegion", cVector(0, 0, 0, 1)));
        ASSERT_NE(region, nullptr);
    }
    const auto [a, b, c] = regions;
    EXPECT_EQ(cHybridWalkRegion::m_WalkRegionList, c);
    EXPECT_EQ(c->m_pNext, b);
    EXPECT_EQ(b->m_pNext, a);
    EXPECT_EQ(a->m_pNext, nullptr);
    EXPECT_EQ(a->m_pPrev, b);
    EXPECT_EQ(b->m_pPrev, c);

    gHybridManager.HybridDestroy(b);
    EXPECT_EQ(c->m_pNext, a);
    EXPECT_EQ(a->m_pPrev, c);
    gHybridManager.HybridDestroy(c);  // the head: the next one takes its place
    EXPECT_EQ(cHybridWalkRegion::m_WalkRegionList, a);
    EXPECT_EQ(a->m_pPrev, nullptr);
    cHybridWalkRegion::RegisterWalkRegion(nullptr);
    EXPECT_EQ(cHybridWalkRegion::m_WalkRegionList, a);
    gHybridManager.HybridDestroy(a);
    EXPECT_EQ(cHybridWalkRegion::m_WalkRegionList, nullptr);
}

}  // namespace
