// A level stream with entities, loaded through the slots: hybrids created deferred in the buffer's arena,
// linked when the stream is prepared, asleep with the buffer, destroyed with its unload.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "assets/tests/stream_test_fixture.h"
#include "entities/hybrid_reference/hybrid_ref.h"
#include "entities/hybrid_system/hybrid_loader.h"
#include "entities/tests/probe_types.h"
#include "tools/formats/entity_writer.h"

namespace {

using namespace SOV;

// The probe hybrids write each lifecycle step into the global probe::gLog, and the test reads that
// log to judge order and counts. Entity() turns a text description into the bytes of an "Entity"
// asset, and the fixture's Pack and Write put those assets into the chapter slot's file. The
// fixture starts the hybrid manager over the stream fixture and hooks it to the unload, so one
// test can follow its hybrids from load to destruction.
std::vector<std::uint8_t> Entity(const char* source) {
    Tools::EntitySource parsed;
    std::string error;
    EXPECT_TRUE(Tools::ParseEntitySource(source, parsed, error)) << error;
    return Tools::WriteEntityAsset(parsed);
}

// Counts the creation callbacks, so the test can tell a reference resolved once from one resolved
// repeatedly.
class CountingRef final : public HybridRef {
public:
    void OnHybridCreate() override { ++mCreated; }
    int mCreated = 0;
};

class EntityStreamTest : public stream_test::StreamFixture {
protected:
    // The stream fixture comes up first and goes down last, with the hybrid manager living inside
    // that span.
    void SetUp() override {
        StreamFixture::SetUp();
        ASSERT_EQ(gHybridManager.PreInit(&mHeap), eCALL_SUCCESS);
        ASSERT_EQ(gHybridManager.Init(), eCALL_SUCCESS);
        // Without this hook the manager would get no word from here that a buffer is about to
        // unload, and its hybrids would outlast their memory.
        ZoneManager::It().mStreamUnloadPreStartCallback = [](BufferId id) {
            gHybridManager.DeferrForUnload_Hybrids(id);
        };
        // The log is global to the program, so entries from an earlier test must not reach the
        // counts below.
        probe::gLog.clear();
    }
    void TearDown() override {
        gHybridManager.DestroyAll();
        (void)gHybridManager.DeInit();
        StreamFixture::TearDown();
    }
    probe::Heap mHeap;
};

TEST_F(EntityStreamTest, LevelStreamCreatesLinksSleepsAndUnloadsItsHybrids) {
    CountingRef parked;
    // Registered before any stream is loaded, so the name has to be resolved later, by the
    // statue's creation.
    parked.Register("statue");  // waits for the level

    Tools::StreamImageWriter writer;
    const int group = writer.AddGroup("Entity", 16);
    writer.AddAsset(group, "statue.Entity", Entity("entity statue\nclass HybridProbe\nposition 0 1 0\nref lamp\n"));
    // The Flags attribute is what sets the lamp apart from the statue, and the checks below expect
    // it to start off.
    writer.AddAsset(group, "lamp.Entity", Entity("entity lamp\nclass HybridProbe\nattr Flags u32 2048\n"));
    writer.AddAsset(group, "crate.Entity", Entity(R"(entity crate
class HybridProbe
plugin PluginProbeA 1
attr Value u32 21
plugin PluginProbeA 2
attr Value u32 99
)"));
    Write("level.rpk", Pack(writer));
    stream_test::RecordingCallbacks callbacks(mLog);
    // The slot is asked for "level.str" although the file on disc is "level.rpk"; the callback
    // reports the requested name.
    ASSERT_GT(SlotLoad(SOV_SLOT_CHAPTER, "level.str", nullptr, &callbacks), 0);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(mLog, (stream_test::Log{"cb.Loaded 2 level.str"}));

    Hybrid* statue = gHybridManager.GetpHybridFromEntityName("statue", 0);
    Hybrid* lamp = gHybridManager.GetpHybridFromEntityName("lamp", 0);
    auto* crate = static_cast<probe::cHybridProbe*>(gHybridManager.GetpHybridFromEntityName("crate", 0));
    ASSERT_NE(statue, nullptr);
    ASSERT_NE(lamp, nullptr);
    ASSERT_NE(crate, nullptr);
    // Created while the stream was parsed, linked once it was prepared.
    const auto firstPreUpdate = std::find(probe::gLog.begin(), probe::gLog.end(), "A.PreUpdate");
    // Three Init0 entries must stand before the first PreUpdate. Had no PreUpdate been logged,
    // find would give the end and the whole log would be counted.
    EXPECT_EQ(std::count(probe::gLog.begin(), firstPreUpdate, "A.Init0"), 3);
    EXPECT_FALSE(statue->HasState(HybridState::kDeferredLoading));
    const StreamBuffer& buffer = Stream::It().Buffer(SOV_BUFFER_CHAPTER);
    EXPECT_GE(reinterpret_cast<std::byte*>(statue), buffer.mBufferBSS);
    // Rounding applies to each hybrid, not to the sum: a size of 100 would give 3 * 112 = 336, not
    // 304. The exact match also shows that nothing else was taken from the arena.
    EXPECT_EQ(buffer.mBufferBSS_AllocBytes, 3 * RoundUp16(sizeof(probe::cHybridProbe)));
    EXPECT_EQ(statue->mbufferId, SOV_BUFFER_CHAPTER);
    EXPECT_EQ(statue->mPosition.wa.y, 1.0f);

    EXPECT_EQ(parked.GetHybrid(), statue);
    EXPECT_EQ(parked.mCreated, 1);
    EXPECT_TRUE(lamp->IsOff());  // start off
    bool lampInactive = false;
    for (Hybrid* h = gHybridManager.InactiveHybrids(); h != nullptr; h = h->mpNext) {
        lampInactive = lampInactive || h == lamp;
    }
    EXPECT_TRUE(lampInactive);
    EXPECT_EQ(crate->mSecond.mValue, 21u);  // block index 1: the second plug-in; index 2 ignored
    // No block in the source names index 0, so this value does not come from the stream.
    EXPECT_EQ(crate->mFirst.mValue, 7u);

    // Asleep with the buffer: no updates; awake again: updates.
    Stream::It().SetSleepState(SOV_BUFFER_CHAPTER, SLEEPSTATE_ASLEEP);
    // Cleared just before the step, so an empty log speaks for the sleeping buffer alone.
    probe::gLog.clear();
    (void)gHybridManager.SimUpdate(cTime(0));
    EXPECT_TRUE(probe::gLog.empty());
    Stream::It().SetSleepState(SOV_BUFFER_CHAPTER, SLEEPSTATE_AWAKE);
    (void)gHybridManager.SimUpdate(cTime(1));
    // Two entries for each of the two active hybrids; the lamp is on the inactive list and adds
    // none.
    EXPECT_EQ(std::count(probe::gLog.begin(), probe::gLog.end(), "A.SimUpdate"), 4);  // statue and crate

    // Unload: references parked again before the hybrids go with their assets.
    ASSERT_TRUE(Stream::It().VoskUnload(SOV_BUFFER_CHAPTER));
    // No frame loop runs here, so the test itself drives the rest of the unload, and six calls
    // must be enough to finish it.
    for (int call = 0; call < 6; ++call) {
        Stream::It().DeferredProcessing();
    }
    EXPECT_EQ(gHybridManager.ActiveHybrids(), nullptr);
    EXPECT_EQ(gHybridManager.InactiveHybrids(), nullptr);
    EXPECT_TRUE(parked.IsWaiting());
    // The reference is back in the list for its name, where a later statue could find it.
    EXPECT_EQ(HybridRef::PendingHead(parked.GetNameHash()), &parked);
}

}  // namespace
