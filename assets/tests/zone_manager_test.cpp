/*
 * Drives the zone manager through level loads, zone changes, failures, script preloads and its
 * debug camera, with a fake visibility service in place of real level data. A tracked position
 * goes to the fake, which turns it into a zone; the manager turns that into a stream name, and the
 * file comes from the temporary disc. Plain callback functions write what the manager reports into
 * one shared list, which each fixture set-up clears. The fakes are fixture members, so they are
 * installed before SetUp starts the module and outlive TearDown.
 */
#include "assets/zone/zone_manager.h"

#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <string>
#include <vector>

#include "assets/tests/stream_test_fixture.h"
#include "assets/zone/nq_zone_manager.h"
#include "foundation/maths/fast_trig.h"
#include "framework/modules/render_scene.h"

namespace Visibility {
// The test's own level: three zones in a row along x.
struct Zone {
    const char* mName;
    // Positions in Level::mZones, not names: hall has {0, 2}, which are start and yard.
    std::vector<int> mNeighbours;
    // Bit numbers for a CellMask. Yard's cell 64 lies one past the last bit of a single 64-bit
    // word, so the mask must reach further than that.
    std::vector<int> mCells;
};
struct Level {
    // Zones are identified by their address in this vector, so it must not grow or be reassigned
    // once a pointer to a zone has been given out.
    std::vector<Zone> mZones;
};
}  // namespace Visibility

namespace zone_manager_test {

using namespace SOV;

class FakeVisibility : public iZoneVisibility {
public:
    FakeVisibility() { mLevel.mZones = {{"start", {1}, {0, 1}}, {"hall", {0, 2}, {2}}, {"yard", {1}, {3, 64}}}; }
    [[nodiscard]] const Visibility::Level* GetCurrentLevel() const override { return mCurrent; }
    void SetCurrentLevel(const Visibility::Level* level) override { mCurrent = level; }
    // Keeps the bytes for the test to compare and returns the fixed level whatever they hold. It
    // does not make the level current; that takes a separate SetCurrentLevel call, which the level
    // test checks through mCurrent.
    [[nodiscard]] const Visibility::Level* LoadLevel(void* data, std::uint32_t size) override {
        mLoadedBytes.assign(static_cast<const char*>(data), size);
        return &mLevel;
    }
    [[nodiscard]] int ZoneFromPoint(const cVector& p) const override {
        // Only x counts: below 10 is start, from 10 to below 20 is hall, and 20 or more is yard.
        // So x = 5 gives 0 and x = 15 gives 1. Without a current level there is no zone, hence -1.
        return mCurrent == nullptr ? -1 : p.x < 10.0f ? 0 : p.x < 20.0f ? 1 : 2;
    }
    [[nodiscard]] const Visibility::Zone* FindZone(const char* name) const override {
        for (const Visibility::Zone& zone : mLevel.mZones) {
            // Case is ignored, and the search covers mLevel even when no level is current.
            if (strcasecmp(zone.mName, name) == 0) {
                return &zone;
            }
        }
        return nullptr;
    }
    [[nodiscard]] const Visibility::Zone* ZoneAt(int index) const override {
        return index >= 0 && index < 3 ? &mLevel.mZones[static_cast<std::size_t>(index)] : nullptr;
    }
    [[nodiscard]] int ZoneIndex(const Visibility::Zone* zone) const override {
        // Pointer subtraction has a meaning only for zones inside mZones, so no other zone pointer
        // may be passed here.
        return zone == nullptr ? -1 : static_cast<int>(zone - mLevel.mZones.data());
    }
    [[nodiscard]] const char* ZoneName(const Visibility::Zone* zone) const override { return zone->mName; }
    [[nodiscard]] int NeighbourCount(const Visibility::Zone* zone) const override {
        return static_cast<int>(zone->mNeighbours.size());
    }
    [[nodiscard]] const Visibility::Zone* Neighbour(const Visibility::Zone* zone, int index) const override {
        // The neighbour index is not checked, so callers must stay below NeighbourCount; ZoneAt
        // checks the zone number found there.
        return ZoneAt(zone->mNeighbours[static_cast<std::size_t>(index)]);
    }
    [[nodiscard]] CellMask Cells(const Visibility::Zone* zone) const override {
        CellMask mask;
        for (const int cell : zone->mCells) {
            mask.Set(cell);
        }
        return mask;
    }
    [[nodiscard]] int Override(const Visibility::Zone*, int) const override { return kNoZoneOverride; }
    [[nodiscard]] bool CullEnabled() const override { return true; }
    [[nodiscard]] CellMask VisibleCells() const override { return mVisible; }

    Visibility::Level mLevel;
    const Visibility::Level* mCurrent = nullptr;
    std::string mLoadedBytes;
    // Starts with no cell set, so a resident zone counts as unseen until a test sets one of its
    // cells.
    CellMask mVisible;
};

// Global because the callbacks are plain function pointers and have no object to log into.
std::vector<std::string> gCalls;

bool LoadDatabase(const char* path, SlotId slot, long index) {
    gCalls.push_back(std::string(path) + " " + std::to_string(slot) + " " + std::to_string(index));
    // The log keeps slot and index apart, but the load goes to their sum: slot 2 with index 1
    // loads into slot 3. The file is really requested, so the manager sees a true load finish or
    // fail.
    return SlotLoad(static_cast<SlotId>(slot + index), path, nullptr, nullptr) != 0;
}
void LevelStream(ZoneManager*, BufferId id) {
    gCalls.push_back("level stream " + std::to_string(id));
}
void Failed(BufferId id, StreamError error) {
    gCalls.push_back("failed " + std::to_string(id) + " " + StreamErrorName(error));
}
void Sleep(BufferId id, SleepState state) {
    gCalls.push_back("sleep " + std::to_string(id) + " " + std::to_string(state));
}

class ZoneManagerTest : public stream_test::StreamFixture {
protected:
    void SetUp() override {
        StreamFixture::SetUp();
        // The list is emptied and the callbacks set after the base set-up, so nothing from the
        // module's start is logged.
        gCalls.clear();
        ZoneManager& zones = ZoneManager::It();
        zones.mLoadGameDatabaseFileFunction = &LoadDatabase;
        zones.mLevelStreamCallback = &LevelStream;
        zones.mStreamFailedNotificationCallback = &Failed;
        Stream::It().mSleepCallback = &Sleep;
    }
    void TearDown() override {
        // The base teardown replaces the zone manager, and its callbacks with it, but does not
        // reset this pointer. It is cleared first so that closing the module logs no sleep
        // changes.
        Stream::It().mSleepCallback = nullptr;
        StreamFixture::TearDown();
    }

    // Shares its name with the SOV class. Stream::It() in this fixture still finds the class,
    // because a name before :: is never looked up as a function.
    static std::vector<std::uint8_t> Stream(const char* type, const char* name, const std::string& bytes) {
        Tools::StreamImageWriter writer;
        writer.AddAsset(writer.AddGroup(type, 4), name, {bytes.begin(), bytes.end()});
        return Pack(writer);
    }

    // Runs the module until the zone slot has settled.
    static bool Step(int passes = 2000) {
        // Zone loads are requested from within the update, so the queue may still be empty at the
        // start and Settle alone could return at once. The fixed number of passes gives the
        // manager time to make its request.
        for (int i = 0; i < passes; ++i) {
            (void)GetSOVModule().LoadUpdate(cTime{});
            THREAD_yield(0);
        }
        return Settle();
    }

    FakeVisibility mVisibility;
    // Declared after mVisibility, so it is removed before the object it points to is destroyed.
    ScopedService<iZoneVisibility> mInstalled{&mVisibility};
};

TEST_F(ZoneManagerTest, LevelLoadStreamsTheChapterThenTheTrackedZone) {
    Write("Chapters/Board.rpk", Stream("SOV", "board.sov", "LEVEL"));
    Write("Chapters/Board/EN-GB.rpk", Stream("TX", "texts.tx", "T"));
    Write("Chapters/Board/Zones/start.rpk", Stream("TX", "start.tx", "S"));
    Write("Chapters/Board/Zones/alt.rpk", Stream("TX", "alt.tx", "A"));
    ZoneManager& zones = ZoneManager::It();
    zones.SetTrackedPosition(cVector(0.0f, 0.0f, 0.0f));
    zones.LoadLevel("Board", "EN-GB");
    // Both requests are logged before any pump: the chapter at index 0 and its language file at
    // index 1 of base slot 2.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"Chapters/Board.str 2 0", "Chapters/Board/EN-GB.str 2 1"}));
    ASSERT_TRUE(Step());
    EXPECT_EQ(mVisibility.mLoadedBytes, "LEVEL");
    EXPECT_EQ(mVisibility.mCurrent, &mVisibility.mLevel);
    EXPECT_TRUE(zones.mLevelStreamReady);
    EXPECT_EQ(gCalls.back(), "level stream 2");
    EXPECT_FALSE(GlobalSlotManager::It().GetSlot(SOV_SLOT_ZONE)->GetState() == ssLoading)
        << "a tracked position of (0, 0, 0) changes no zone";

    // x = 5 is below 10, so the fake answers zone 0, start.
    zones.SetTrackedPosition(cVector(5.0f, 0.0f, 0.0f));
    ASSERT_TRUE(Step());
    // The hand-over runs in time slices, so on a busy machine the zone turns resident some passes later.
    ASSERT_TRUE(Pump([&zones] { return zones.mResidentZonesMask.Test(0); }));
    const Slot* zoneSlot = GlobalSlotManager::It().GetSlot(SOV_SLOT_ZONE);
    EXPECT_EQ(zoneSlot->GetState(), ssReady);
    EXPECT_EQ(zoneSlot->mFileName.mHashCode, FileName("Chapters/Board/Zones/start.str").mHashCode);
    EXPECT_EQ(zones.GetSlotManager()->mActiveZoneList[0], &mVisibility.mLevel.mZones[0]);
    EXPECT_TRUE(zones.mCameraZoneReady);
    EXPECT_TRUE(zones.mResidentZonesMask.Test(0));
    // Start owns cells 0 and 1; the sleep check below makes this same cell visible.
    EXPECT_TRUE(zones.mResidentCells.Test(1));
    EXPECT_EQ(zones.ZoneFromStreamContext(SOV_BUFFER_ZONE), &mVisibility.mLevel.mZones[0]);

    // Nothing of the zone seen: asleep; a resident cell seen: awake again.
    sRenderScene scene;
    zones.RenderUpdate(scene, cTime{});
    EXPECT_EQ(Stream::It().GetSleepState(SOV_BUFFER_ZONE), SLEEPSTATE_ASLEEP);
    mVisibility.mVisible.Set(1);
    zones.RenderUpdate(scene, cTime{});
    EXPECT_EQ(Stream::It().GetSleepState(SOV_BUFFER_ZONE), SLEEPSTATE_AWAKE);
    EXPECT_EQ(gCalls.back(), "sleep 5 0");

    // A substitute name streams in place of the zone's own and finds the zone.
    zones.SetZoneFileSubstitute(&mVisibility.mLevel.mZones[0], "alt");
    // The fake knows no zone called alt, so the match must come from the substitute, and without
    // regard to case.
    EXPECT_EQ(zones.FindZone("ALT"), &mVisibility.mLevel.mZones[0]);
    EXPECT_STREQ(zones.GetZoneFileSubstitute("start"), "alt");
    ASSERT_TRUE(Step());
    // The lower-case path matches the generated Chapters/Board/Zones/alt.str because the file name
    // hash ignores case.
    EXPECT_EQ(zoneSlot->mFileName.mHashCode, FileName("chapters/board/zones/alt.str").mHashCode);
    EXPECT_EQ(zoneSlot->GetState(), ssReady);
}

// The render framework's camera slots, as the debug camera sees them.
class FakeCameras : public iCameraManServices {
public:
    std::int32_t CameraCreate() override {
        mLog.push_back("create");
        // An arbitrary slot number, chosen to be recognised again in the update, select and
        // destroy entries.
        return 7;
    }
    void CameraDestroy(std::int32_t slot) override { mLog.push_back("destroy " + std::to_string(slot)); }
    void CameraUpdate(std::int32_t slot, const sCameraUpdate& update, const cTime& time, bool teleport) override {
        mLog.push_back("update " + std::to_string(slot) + " at " + std::to_string(time.mTicks) +
                       (teleport ? " cut" : ""));
        mLast = update;
    }
    void CameraSelect(std::int32_t camera, std::int32_t view, const cTime&) override {
        mLog.push_back("select " + std::to_string(camera) + " view " + std::to_string(view));
    }
    std::vector<std::string> mLog;
    sCameraUpdate mLast;
};

class ZoneDebugCameraTest : public ZoneManagerTest {
protected:
    FakeCameras mCameras;
    ScopedService<iCameraManServices> mInstalledCameras{&mCameras};  // before the zone manager's Init
};

TEST_F(ZoneDebugCameraTest, TheDebugCameraLivesWithTheZoneManagerAndDrivesViewZeroWhileEnabled) {
    ZoneManager& zones = ZoneManager::It();
    // The fixture's set-up has already started the zone manager, which made its camera there.
    EXPECT_EQ(mCameras.mLog, (std::vector<std::string>{"create"}));
    sRenderScene scene;
    zones.RenderUpdate(scene, cTime{0});
    EXPECT_EQ(mCameras.mLog.size(), 1u) << "disabled: the game's cameras keep the view";

    zones.GetDebugCamera().Reset(cVector(1.0f, 2.0f, 3.0f), 0.0f, 0.0f);
    zones.GetDebugCamera().SetControls({.mForward = 1.0f, .mUp = 4.0f});  // up is clamped to 1
    zones.SetDebugCameraEnable(true);
    // The first enabled frame moves nothing, though a whole second has passed since the previous
    // RenderUpdate. The distance expected below covers only the time from 3000 to 4500.
    zones.RenderUpdate(scene, cTime{3000});
    zones.RenderUpdate(scene, cTime{4500});  // half a second later
    EXPECT_EQ(mCameras.mLog, (std::vector<std::string>{"create", "update 7 at 3000", "select 7 view 0",
                                                       "update 7 at 4500", "select 7 view 0"}));
    // 1500 ticks are half a second at 3000 a second. Up and forward both move by this one step; an
    // unclamped up of 4 would have given four times as much in y.
    const float step = DebugCamera::kMetresPerSecond * 0.5f;
    EXPECT_NEAR(mCameras.mLast.Pos.GetX(), 1.0f, 1e-4f);
    EXPECT_NEAR(mCameras.mLast.Pos.GetY(), 2.0f + step, 1e-4f);
    EXPECT_NEAR(mCameras.mLast.Pos.GetZ(), 3.0f + step, 1e-4f);
    // With yaw 0 the view direction is one unit along +z, so this point lies 1 beyond the
    // position: 3 + step + 1.
    EXPECT_NEAR((mCameras.mLast.Pos + mCameras.mLast.Dir).GetZ(), 4.0f + step, 1e-4f);

    // Turning a quarter turn to the right at full rate, then moving forward, goes along +x.
    zones.GetDebugCamera().SetControls({.mYaw = 1.0f});
    // Seconds for a quarter turn times 3000 ticks. The cast drops part of a tick, which the
    // tolerance of 1e-3 has to absorb.
    const auto quarter = static_cast<std::int32_t>(qtrig::kHalfPi / DebugCamera::kRadiansPerSecond * 3000.0f);
    zones.RenderUpdate(scene, cTime{4500 + quarter});
    EXPECT_NEAR(zones.GetDebugCamera().GetYaw(), qtrig::kHalfPi, 1e-3f);
    EXPECT_NEAR(mCameras.mLast.Dir.GetX(), 1.0f, 1e-3f);

    zones.DeInit();
    EXPECT_EQ(mCameras.mLog.back(), "destroy 7");
    zones.DeInit();  // the camera goes once
    EXPECT_EQ(std::count(mCameras.mLog.begin(), mCameras.mLog.end(), "destroy 7"), 1);
}

TEST_F(ZoneManagerTest, AZoneStreamThatFailsLeavesTheZoneUnresidentAndSaysSo) {
    Write("Chapters/Board.rpk", Stream("SOV", "board.sov", "LEVEL"));
    ZoneManager& zones = ZoneManager::It();
    zones.LoadLevel("Board", "EN-GB");
    ASSERT_TRUE(Step());
    // The language file was not written, so the chapter load may log a failure of its own.
    // Clearing here leaves the calls of the zone change alone.
    gCalls.clear();
    // x = 15 is hall, for which no file was written.
    zones.SetTrackedPosition(cVector(15.0f, 0.0f, 0.0f));
    ASSERT_TRUE(Step());
    // Exactly one entry after at least 2000 passes: the failed zone is not reported again on later
    // updates.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"failed 5 open failed"}));
    EXPECT_EQ(zones.GetSlotManager()->mActiveZoneList[0], nullptr);
    EXPECT_FALSE(zones.mResidentZonesMask.Any());
    EXPECT_FALSE(zones.mCameraZoneReady);
    EXPECT_EQ(GlobalSlotManager::It().GetSlot(SOV_SLOT_ZONE)->GetState(), ssEmpty);
}

TEST_F(ZoneManagerTest, ScriptsPreloadZonesAndUnloadsNeedALevelName) {
    ZoneManager& zones = ZoneManager::It();
    // Made current by hand, so zone names can be looked up without streaming a chapter.
    mVisibility.mCurrent = &mVisibility.mLevel;
    EXPECT_FALSE(zones.LoadZoneFromScript("nowhere"));
    EXPECT_TRUE(zones.LoadZoneFromScript("yard"));
    EXPECT_TRUE(zones.mForceZoneUpdate);
    // Cleared by hand to show whether the repeated request sets it again.
    zones.mForceZoneUpdate = false;
    EXPECT_TRUE(zones.LoadZoneFromScript("yard"));
    EXPECT_FALSE(zones.mForceZoneUpdate) << "the current preload zone forces nothing";
    // A null name is a valid request: it drops the preload zone and, as that is a change, forces
    // an update.
    EXPECT_TRUE(zones.LoadZoneFromScript(nullptr));
    EXPECT_TRUE(zones.mForceZoneUpdate);
    EXPECT_EQ(zones.mPreloadZone, nullptr);

    zones.EnableCutsceneManagingZones();
    EXPECT_FALSE(zones.LoadZoneFromScript("yard")) << "no script callback while cut-scenes manage zones";
    zones.DisableCutsceneManagingZones();

    // No level name: no chapter slot is unloaded.
    zones.UnloadLevel(false);
    EXPECT_TRUE(zones.mUnloadLevel);
    EXPECT_FALSE(AsyncStreamManager::It().StreamsPending());
    EXPECT_EQ(mVisibility.mCurrent, nullptr);
    zones.DeferredDestruction();
    EXPECT_FALSE(zones.mUnloadLevel);
}

TEST(ZoneStreamName, ZonesStreamUnderTheirLevel) {
    FakeVisibility visibility;
    ScopedService<iZoneVisibility> installed(&visibility);
    NqZoneManager manager;
    manager.mCurrentLevelName = "Board";
    char name[64];
    manager.GenerateStreamNameForZone(name, sizeof name, &visibility.mLevel.mZones[2]);
    EXPECT_STREQ(name, "Chapters/Board/Zones/yard.str");
    // Substitutes are indexed by the zone's position in the level, and yard is number 2.
    manager.mZoneSubstitute[2] = "garden";
    manager.GenerateStreamNameForZone(name, sizeof name, &visibility.mLevel.mZones[2]);
    EXPECT_STREQ(name, "Chapters/Board/Zones/garden.str");
    // Ten bytes hold the nine characters of Chapters/ and the terminator, so a name too long is
    // cut and still terminated.
    manager.GenerateStreamNameForZone(name, 10, &visibility.mLevel.mZones[2]);
    EXPECT_STREQ(name, "Chapters/");
    // The buffer still holds the cut name, so a zone without a stream must write an empty string
    // and not leave it untouched.
    manager.GenerateStreamNameForZone(name, sizeof name, ReservedZone());
    EXPECT_STREQ(name, "");
    manager.GenerateStreamNameForZone(name, sizeof name, nullptr);
    EXPECT_STREQ(name, "");
}

}  // namespace zone_manager_test
