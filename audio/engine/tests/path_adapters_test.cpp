#include "audio/engine/music/path_to_orvik.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/file/async_file.h"
#include "assets/tests/file_test_disc.h"
#include "audio/engine/music/path_service.h"
#include "audio/engine/tests/path_fakes.h"
#include "tools/sound/sound_music_map_writer.h"

namespace {

// The clock in ms from timer ticks: a 32-bit product of 1000 x ticks would wrap after about 12 hours.
TEST(PathClock, MillisecondsFromTicksWrapOnlyAsTheClockDoes) {
    struct Case {
        std::uint32_t ticks;
        std::int32_t rate;
        std::uint32_t ms;
    };
    const Case cases[] = {
        {100, 100, 1000},
        {4294968, 100, 42949680},         // just past 12 hours, where 1000 x ticks leaves 32 bits
        {0xFFFFFFFFu, 100, 4294967286u},  // the tick count's own wrap
        {60, 60, 1000},
        {50, 0, 500},  // no rate yet: the default 100
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Path::TicksToMilliseconds(c.ticks, c.rate), c.ms) << c.ticks << " at " << c.rate;
    }
}

class PathFileAdapterTest : public file_test::StartedDiscFixture {
protected:
    void SetUp() override {
        StartedDiscFixture::SetUp();
        ASSERT_TRUE(ASYNCFILE_init(2));
        PATH_setallocator(&allocator, QV::TagValuePair{});
        PATH_vectortoorvik6async();
    }
    void TearDown() override {
        PATH_destroy(-1);
        EXPECT_TRUE(PATH_shutdown());
        PATH_setallocator(nullptr, QV::TagValuePair{});
        EXPECT_EQ(allocator.live, 0);
        EXPECT_TRUE(ASYNCFILE_restore());
        StartedDiscFixture::TearDown();
    }
    // Polls a load until it is no longer pending.
    static int Finish(std::uint32_t handle) {
        int done = Path::kLoadPending;
        for (int i = 0; i < 20000 && done == Path::kLoadPending; ++i) {
            done = Path::FileAdapter()->LoadFileDone(handle, nullptr);
            if (done == Path::kLoadPending) {
                ::usleep(100);
            }
        }
        return done;
    }
    path_fakes::MallocAllocator allocator;
};

// Reads finish done with their bytes, or failed when the file is missing or empty: a failed read is never
// taken for a loaded sub-bank.
TEST_F(PathFileAdapterTest, AsynchronousReadsFinishDoneOrFailed) {
    Write("perc0.mus", file_test::Pattern(100));
    Write("empty.mus", {});
    Path::IPathToOrvik* const files = Path::FileAdapter();
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->GetSynchMode(), 1);
    EXPECT_EQ(files->FileSize("perc0.mus"), 100);

    std::uint32_t handle = Path::kNoLoadHandle;
    void* const data = files->LoadFile("perc0.mus", handle, 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Finish(handle), Path::kLoadDone);
    EXPECT_EQ(std::memcmp(data, file_test::Pattern(100).data(), 100), 0);
    PATHI_memfree(data);

    EXPECT_EQ(files->LoadFile("gone.mus", handle, 0), nullptr);  // no size to read
    void* const unfilled = files->LoadFile("gone.mus", handle, 64);
    ASSERT_NE(unfilled, nullptr);
    EXPECT_EQ(Finish(handle), Path::kLoadFailed);
    PATHI_memfree(unfilled);
    void* const empty = files->LoadFile("empty.mus", handle, 16);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(Finish(handle), Path::kLoadFailed);
    PATHI_memfree(empty);

    files->SetSynchMode(0);
    void* const now = files->LoadFile("perc0.mus", handle, 0);
    EXPECT_EQ(handle, Path::kSyncLoadHandle);
    EXPECT_EQ(files->LoadFileDone(handle, now), Path::kLoadDone);
    PATHI_memfree(now);
}

// A sub-bank whose file is missing: the player frees the buffer and the slot once the read fails, so the
// sub-bank can be asked for again.
TEST_F(PathFileAdapterTest, AMissingSubBankFileLeavesNothingClaimed) {
    Tools::MusicProjectLayout layout;
    std::string error;
    ASSERT_TRUE(Tools::ParseMusicRecipe(
        "project p\nmap id=0\ntrack perc selector=0 first=0\nsubbank aram=1\nsample position=0 ms=0\n", "p", layout,
        error));
    const std::vector<std::uint8_t> bytes = Tools::WriteMusicMap(layout);
    std::vector<std::uint32_t> words(bytes.size() / 4 + 1);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    ASSERT_EQ(PATH_addmapfile(reinterpret_cast<std::uint8_t*>(words.data()), static_cast<int>(bytes.size())), 0);
    constexpr int kTrack = (1 << 24) | (1 << 28) | 1;
    ASSERT_EQ(PATH_createbanktrack(kTrack, "gone.mus", 2), 0);
    std::vector<std::string> log;
    auto* const fake = new path_fakes::FakeTrack(&log);
    fake->banks.resize(2);
    PATHTRACK* const track = Path::TrackOf(kTrack);
    track->imp = fake;
    {
        const Path::PlayerLock lock;
        fake->SetTrackInfo(PATHI_trackinfo(*Path::ProjectAt(0), 0));
    }
    ASSERT_EQ(PATH_loadbank(kTrack, 0), 0);
    for (int i = 0; i < 20000 && track->loadingSubBank >= 0; ++i) {
        PATHI_servicetask();
        ::usleep(100);
    }
    EXPECT_EQ(track->loadingSubBank, -1);
    EXPECT_EQ(fake->GetSubBankPtr(0), nullptr);
    EXPECT_EQ(log, std::vector<std::string>{});  // nothing attached
    EXPECT_EQ(allocator.live, 1);                // the track alone
    PATH_destroy(-1);                            // while its log and map live
}

}  // namespace
