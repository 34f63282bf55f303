// Zone control lent to cut-scenes, against the real streaming zone manager and level streams on a
// temporary disc: control bits, the zone and event stream slots, the purge on the last return, and loads
// that streaming finishes without ever reporting them loaded.
#include "world/corvel_igc/cutscene_memory_manager.h"

#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "assets/tests/stream_test_fixture.h"
#include "assets/zone/zone_visibility.h"
#include "foundation/core/service.h"
#include "foundation/memory/global_allocator.h"
#include "platform/os/os_report.h"

namespace cutscene_memory_manager_test {

using namespace SOV;
using CMM = CutsceneMemoryManager;

// Two zones in a row along x; zones and the level are opaque tokens to the zone manager.
class TwoZones : public iZoneVisibility {
public:
    [[nodiscard]] const Visibility::Level* GetCurrentLevel() const override { return mCurrent; }
    void SetCurrentLevel(const Visibility::Level* level) override { mCurrent = level; }
    // The path and data are ignored; the third token's address stands for the level, and the first
    // two are the zones.
    [[nodiscard]] const Visibility::Level* LoadLevel(void*, std::uint32_t) override {
        return reinterpret_cast<const Visibility::Level*>(&mTokens[2]);
    }
    // Without a current level no point is in a zone. With one, x = 10 is the border and belongs to
    // zone 1.
    [[nodiscard]] int ZoneFromPoint(const cVector& p) const override {
        return mCurrent == nullptr ? -1 : p.x < 10.0f ? 0 : 1;
    }
    // Names match without regard to case, and an unknown name gives null.
    [[nodiscard]] const Visibility::Zone* FindZone(const char* name) const override {
        for (int i = 0; i < 2; ++i) {
            if (strcasecmp(kNames[i], name) == 0) {
                return ZoneAt(i);
            }
        }
        return nullptr;
    }
    [[nodiscard]] const Visibility::Zone* ZoneAt(int index) const override {
        return index >= 0 && index < 2 ? reinterpret_cast<const Visibility::Zone*>(&mTokens[index]) : nullptr;
    }
    // Zones are told apart by address alone, so a null or foreign pointer gives -1, which ZoneName
    // turns into an empty string.
    [[nodiscard]] int ZoneIndex(const Visibility::Zone* zone) const override {
        for (int i = 0; i < 2; ++i) {
            if (zone == ZoneAt(i)) {
                return i;
            }
        }
        return -1;
    }
    [[nodiscard]] const char* ZoneName(const Visibility::Zone* zone) const override {
        const int index = ZoneIndex(zone);
        return index >= 0 ? kNames[index] : "";
    }
    // With no neighbours, adjacency gives the zone manager no second zone to bring in, so "hall"
    // stays out unless a test asks for it.
    [[nodiscard]] int NeighbourCount(const Visibility::Zone*) const override { return 0; }
    [[nodiscard]] const Visibility::Zone* Neighbour(const Visibility::Zone*, int) const override { return nullptr; }
    // Each zone has the one cell that carries its own index. The argument has to be one of the two
    // zones, because the index goes straight into the mask.
    [[nodiscard]] CellMask Cells(const Visibility::Zone* zone) const override {
        CellMask mask;
        mask.Set(ZoneIndex(zone));
        return mask;
    }
    [[nodiscard]] int Override(const Visibility::Zone*, int) const override { return kNoZoneOverride; }
    [[nodiscard]] bool CullEnabled() const override { return false; }
    [[nodiscard]] CellMask VisibleCells() const override { return {}; }

    static constexpr const char* kNames[2] = {"start", "hall"};
    // The values are never read; the array exists to give three distinct addresses.
    std::array<std::uint64_t, 3> mTokens{};
    const Visibility::Level* mCurrent = nullptr;
};

// The index is an offset from the base slot, so base slot s with index 1 loads into s + 1. A zero
// from SlotLoad becomes false.
bool LoadDatabase(const char* path, SlotId slot, long index) {
    return SlotLoad(static_cast<SlotId>(slot + index), path, nullptr, nullptr) != 0;
}

// Shared by both callbacks below and emptied in SetUp, so a test can check which calls came and in
// what order.
std::vector<std::string> gHeard;
void Returned(bool returned) {
    gHeard.push_back(returned ? "returned" : "kept");
}
// The user pointer is read as a terminated string, so a requester has to register text that is
// still alive when the failure arrives.
void EventFailed(void* user, CMM::EventSlotType type) {
    gHeard.push_back(std::string("event failed ") + static_cast<const char*>(user) + " " + std::to_string(type));
}

class CutsceneMemoryManagerTest : public stream_test::StreamFixture {
protected:
    void SetUp() override {
        // The stream memory is carved from the top of the arena the game heap spans: the heap is laid out
        // again first, as the other streaming tests of this program do.
        KRELL::GlobalAllocator::GetSingleton()->InitAlloc();
        StreamFixture::SetUp();
        gHeard.clear();
        // The zone manager loads databases through this pointer, so it is set before a test can
        // stream a level.
        ZoneManager::It().mLoadGameDatabaseFileFunction = &LoadDatabase;
        // A fatal failure here makes the test framework skip the test body, so no test runs on a
        // manager that did not start.
        ASSERT_EQ(mManager.Init(), eCALL_SUCCESS);
    }

    // The stream holds a single asset whose one payload byte is 'Z', which a recording handler
    // later shows in its log line.
    static std::vector<std::uint8_t> File(const char* name, const char* type = "TX") {
        Tools::StreamImageWriter writer;
        writer.AddAsset(writer.AddGroup(type, 4), name, {'Z'});
        return Pack(writer);
    }
    // Both modules' load passes until streaming has settled and the manager is idle.
    bool Run() {
        return Pump([this] {
            (void)mManager.LoadUpdate(cTime{});
            // The manager's pass comes first, so a stream it asks for in this pass is already seen
            // as pending. All three conditions are needed: the manager can be between two steps
            // while streaming is idle, and the reverse.
            return !mManager.mBusy && !AsyncStreamManager::It().StreamsPending() &&
                   Stream::It().GetState() == STREAMSTATE_NULL;
        });
    }
    // The level streamed in with the tracked zone "start" resident, as the zone manager left it.
    void LoadLevel() {
        // The level, its texts and its zone have to be on the disc before the load is asked for.
        Write("Chapters/Board.rpk", File("board.sov", "SOV"));
        Write("Chapters/Board/EN-GB.rpk", File("texts.tx"));
        Write("Chapters/Board/Zones/start.rpk", File("start.tx"));
        ZoneManager& zones = ZoneManager::It();
        zones.LoadLevel("Board", "EN-GB");
        ASSERT_TRUE(Settle());
        // x = 5 lies below the border at 10, so zone 0, "start", becomes the tracked one. The wait
        // below ends when its bit is set in the resident mask.
        zones.SetTrackedPosition(cVector(5.0f, 0.0f, 0.0f));
        ASSERT_TRUE(Pump([&zones] { return zones.mResidentZonesMask.Test(0); }));
    }
    [[nodiscard]] bool Reported(const char* text) const { return mReport.Text().find(text) != std::string::npos; }

    Host::ReportCapture mReport;  // streaming's own complaints about the files this test leaves out
    TwoZones mVisibility;
    // Declared after mVisibility because it takes its address. Members are destroyed in reverse
    // order, so the service is uninstalled before the object behind it goes away.
    ScopedService<iZoneVisibility> mInstalled{&mVisibility};
    CMM mManager;
};

TEST_F(CutsceneMemoryManagerTest, ControlIsTakenFromTheActiveZonesAndKeptWhileAnotherOwnerHoldsIt) {
    // Called before a level is loaded, so control is not taken, no owner bit is set, and the zone
    // request that follows is refused.
    mManager.TakeControlFromZoneManager(CMM::ZMC_CORVEL_PRELOAD);
    EXPECT_EQ(mManager.mZoneControlReferenceBitfield, 0u) << "no active zones: nothing to take";
    EXPECT_FALSE(mManager.RequestZoneLoad(CMM::ZMC_CORVEL, "hall", false, nullptr));

    LoadLevel();
    ZoneManager& zones = ZoneManager::It();
    mManager.TakeControlFromZoneManager(CMM::ZMC_CORVEL_PRELOAD);
    // Each owner has its own bit: 0x40 for the preload, 0x8 for the other, and 0x48 when both hold
    // control.
    EXPECT_EQ(mManager.mZoneControlReferenceBitfield, 0x40u);
    EXPECT_TRUE(zones.mCutsceneManagingZones);
    EXPECT_STREQ(mManager.mCurrentLevelName, "Board");
    EXPECT_EQ(mManager.mLoadedEventSlot[0].mSasSlotNumber, SOV_SLOT_EVENT);
    EXPECT_EQ(mManager.mLoadedZoneSlot[0].mSasSlotNumber, SOV_SLOT_ZONE);
    // Taking control copies the zone that is already resident into the manager's slot as loaded,
    // so it is not streamed again.
    EXPECT_STREQ(mManager.mLoadedZoneSlot[0].mLoadedZoneNameString, "start");
    EXPECT_EQ(mManager.mLoadedZoneSlot[0].mStatus, CMM::SLOT_LOADED);
    EXPECT_TRUE(mManager.IsZoneLoadedOrPending("START"));
    EXPECT_TRUE(mManager.IsZoneLoaded("Start"));
    EXPECT_FALSE(mManager.IsZoneLoadedOrPending("hall"));
    EXPECT_EQ(mManager.GetTrackedZoneIndex(), 0);
    const Visibility::Zone* tracked = zones.mTrackedZone;
    // The tracked zone is cleared just for this check. With one zone slot, an answer of 1 means
    // one past the last slot. The pointer is put back because the later steps depend on it.
    zones.mTrackedZone = nullptr;
    EXPECT_EQ(mManager.GetTrackedZoneIndex(), 1) << "no slot holds the tracked zone";
    zones.mTrackedZone = tracked;
    EXPECT_EQ(mManager.RequestForceLoadZones(CMM::ZMC_CORVEL_PRELOAD, "a", "b", "c", "d", true), nullptr);
    // A repeated request succeeds without using a slot, and the stored name keeps its first
    // spelling.
    EXPECT_TRUE(mManager.RequestZoneLoad(CMM::ZMC_CORVEL_PRELOAD, "START", false, nullptr)) << "already asked for";
    EXPECT_STREQ(mManager.mDesiredZoneSlot[0].mDesiredZoneNameString, "start");

    mManager.TakeControlFromZoneManager(CMM::ZMC_CORVEL);
    EXPECT_EQ(mManager.mZoneControlReferenceBitfield, 0x48u);
    // Another owner's bit remains, so the callback hears false at once, during the call, and the
    // zone manager stays locked out.
    mManager.ReturnControlToZoneManager(CMM::ZMC_CORVEL_PRELOAD, false, &Returned);
    EXPECT_EQ(gHeard, std::vector<std::string>{"kept"});
    EXPECT_EQ(mManager.mZoneControlReferenceBitfield, 0x8u);
    EXPECT_TRUE(mManager.IsControllingZones());
    EXPECT_TRUE(zones.mCutsceneManagingZones);

    // The last owner's return hands the level's own zone back with the zone manager's handling.
    mManager.ReturnControlToZoneManager(CMM::ZMC_CORVEL, false, &Returned);
    EXPECT_FALSE(mManager.mLoadedZoneSlot[0].mPurge) << "a zone of the level is not purged";
    // The callback for the last return waits for later update passes. A second return in the
    // meantime must not add another entry, which the list after Run confirms.
    mManager.ReturnControlToZoneManager(CMM::ZMC_CORVEL, false, &Returned);  // ignored while pending
    ASSERT_TRUE(Run());
    EXPECT_EQ(gHeard, (std::vector<std::string>{"kept", "returned"}));
    EXPECT_FALSE(zones.mCutsceneManagingZones);
    EXPECT_EQ(mManager.mCurrentLevelName, nullptr);
    // The zone manager has its own zone back in its active list, still the one that was resident
    // before control was lent.
    EXPECT_EQ(zones.mActiveZones[0].mpZone, mVisibility.ZoneAt(0));
    // The callback's flag says whether this call gave control back, not who has it now. With no
    // bit held the answer is false, although the zone manager is in charge.
    mManager.ReturnControlToZoneManager(CMM::ZMC_CORVEL, false, &Returned);
    EXPECT_EQ(gHeard.back(), "kept") << "nothing held";
}

TEST_F(CutsceneMemoryManagerTest, ACutsceneZoneStreamsIntoTheZoneSlotAndIsPurgedOnTheLastReturn) {
    LoadLevel();
    // Cut-scene zones have a folder of their own under the level; the true passed with the
    // requests for "pier" selects it.
    Write("Chapters/Board/Cutscenes/Zones/pier.rpk", File("pier.tx"));
    // Registered after the level has loaded, so the log does not start with the level's own texts.
    stream_test::RecordingHandler texts(mLog, "TX");
    gVoskAssetManager.AssetHandlerAdd(&texts, "TX");
    mManager.TakeControlFromZoneManager(CMM::ZMC_CORVEL);
    EXPECT_FALSE(mManager.RequestZoneLoad(CMM::ZMC_CORVEL, "pier", true, nullptr)) << "the one slot is taken";
    // The unload frees the wanted slot at once, while the stream itself leaves later. That is why
    // the next request is accepted although "start" is still resident.
    EXPECT_TRUE(mManager.RequestZoneUnload(CMM::ZMC_CORVEL, "START"));
    // Starts at 7 so that the 0 below can only have been written by the request.
    int index = 7;
    EXPECT_TRUE(mManager.RequestZoneLoad(CMM::ZMC_CORVEL, "pier", true, &index));
    EXPECT_EQ(index, 0);

    // "start" leaves the slot first, then "pier" is asked for under the level's cut-scene zones.
    ASSERT_TRUE(Pump([this] {
        (void)mManager.LoadUpdate(cTime{});
        // Stops as soon as the load has been asked for, so that the slot can be checked while it
        // is still loading.
        return mManager.mLoadedZoneSlot[0].mStatus == CMM::SLOT_LOADING;
    }));
    EXPECT_STREQ(mManager.mLoadedZoneSlot[0].mLoadedZoneNameString, "pier");
    ASSERT_TRUE(Settle());
    EXPECT_NE(std::find(mLog.begin(), mLog.end(), "TX.Init pier.tx Z"), mLog.end());
    // The stream's loaded notice, as a routing of the zone manager's notices would give it.
    mManager.StreamLoadedNotificationCallback(SOV_BUFFER_ZONE);
    EXPECT_TRUE(mManager.IsZoneLoaded("PIER"));
    ASSERT_TRUE(Run());

    mManager.ReturnControlToZoneManager(CMM::ZMC_CORVEL, false, &Returned);
    // Unlike the level's own "start", a cut-scene zone is marked for purging. The wanted list
    // empties immediately, but the slot's name is cleared only by the update passes in Run.
    EXPECT_TRUE(mManager.mLoadedZoneSlot[0].mPurge);
    EXPECT_EQ(mManager.GetNumDesiredZones(), 0);
    ASSERT_TRUE(Run());
    EXPECT_EQ(gHeard, std::vector<std::string>{"returned"});
    EXPECT_EQ(mManager.mLoadedZoneSlot[0].mLoadedZoneNameString[0], '\0');
    EXPECT_FALSE(ZoneManager::It().mCutsceneManagingZones);
}

TEST_F(CutsceneMemoryManagerTest, LoadsThatNeverReportLoadedAreDroppedOnceStreamingIsIdle) {
    LoadLevel();
    mManager.TakeControlFromZoneManager(CMM::ZMC_CORVEL_PRELOAD);
    ASSERT_TRUE(mManager.RequestZoneUnload(CMM::ZMC_CORVEL_PRELOAD, "start"));
    ASSERT_TRUE(mManager.RequestZoneLoad(CMM::ZMC_CORVEL_PRELOAD, "nowhere", false, nullptr));  // no such file
    // A request counts as pending from the moment it is accepted, before the file has been looked
    // for.
    EXPECT_TRUE(mManager.IsZoneLoadedOrPending("NOWHERE"));
    ASSERT_TRUE(Run());
    // The complaint names the file in lower case and with the .rpk ending, whereas the manager
    // builds its zone names with .str.
    EXPECT_TRUE(Reported("chapters/board/zones/nowhere.rpk")) << mReport.Text();
    EXPECT_FALSE(mManager.IsZoneLoadedOrPending("nowhere")) << "dropped, not retried";
    EXPECT_EQ(mManager.mLoadedZoneSlot[0].mStatus, CMM::SLOT_EMPTY);
    // The in-progress pointer must be cleared along with the slot, otherwise the manager would
    // still be waiting on the dropped load.
    EXPECT_EQ(mManager.mpInProgressZone, nullptr);

    // The event slot streams into slot 4; its requester hears of the failure with its data and kind.
    Write("Chapters/Board/Events/bell.rpk", File("bell.tx"));
    // Passed on as the request's user data and read by EventFailed during Run, so it has to live
    // until then.
    char requester[] = "bells";
    mManager.RegisterEventSlotFailureCallback(&EventFailed);
    EXPECT_FALSE(mManager.AreEventSlotsFull());
    ASSERT_TRUE(mManager.RequestEventSlotLoad("Chapters/Board/Events/bell.str", CMM::EVENT_SLOT_SCRIPT, requester));
    EXPECT_TRUE(mManager.AreEventSlotsFull());
    // The check for a repeat comes before the check for room: the same file is accepted while the
    // slot is full, and a different one is refused.
    EXPECT_TRUE(mManager.RequestEventSlotLoad("Chapters/Board/Events/bell.str", CMM::EVENT_SLOT_SCRIPT, requester))
        << "already requested";
    EXPECT_FALSE(mManager.RequestEventSlotLoad("other.str", CMM::EVENT_SLOT_AUDIO, requester)) << "no slot left";
    ASSERT_TRUE(Run());
    EXPECT_TRUE(Reported("chapters/board/events/bell.rpk")) << "this game gives the event buffer no room";
    // The failure is reported once, with the requester's text and 4, the value of the script kind.
    EXPECT_EQ(gHeard, std::vector<std::string>{"event failed bells 4"});
    // The failed request leaves both the wanted and the loaded side, so the slot is not retried.
    EXPECT_FALSE(mManager.IsEventSlotRequested("Chapters/Board/Events/bell.str"));
    EXPECT_FALSE(mManager.IsEventSlotLoadedOrLoading("Chapters/Board/Events/bell.str"));
}

TEST(CutsceneZoneNames, FileNamesAndNameMatching) {
    // Building names needs the level name and the slot, so the manager is used without Init and
    // without the streaming fixture.
    CMM manager;
    CMM::DesiredZoneSlot slot;
    std::snprintf(slot.mDesiredZoneNameString, sizeof slot.mDesiredZoneNameString, "pier");
    char name[CMM::kFileNameLength] = {};
    manager.mCurrentLevelName = "Board";
    manager.CreateZoneFileName(name, sizeof name, slot);
    EXPECT_STREQ(name, "Chapters/Board/Zones/pier.str");
    slot.mIsCutsceneZone = true;
    // Twelve bytes hold 11 characters and the terminator, so the path is cut after "Chapters/Bo".
    // Both kinds of zone path begin this way, so this checks the cut and not the cut-scene folder.
    char shortName[12] = {};
    manager.CreateZoneFileName(shortName, sizeof shortName, slot);
    EXPECT_STREQ(shortName, "Chapters/Bo");
    // Null candidates are skipped, so a match after one is still found, and case is ignored.
    EXPECT_TRUE(CMM::IsZoneOneOfThese4("PIER", nullptr, "dock", "pier", nullptr));
    // A null name matches nothing; in the next check a real name finds nothing among four nulls.
    EXPECT_FALSE(CMM::IsZoneOneOfThese4(nullptr, "a", "b", "c", "d"));
    EXPECT_FALSE(CMM::IsZoneOneOfThese4("pier", nullptr, nullptr, nullptr, nullptr));
}

}  // namespace cutscene_memory_manager_test
