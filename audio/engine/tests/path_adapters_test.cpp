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
#include "platform/os/os_report.h"
#include "platform/os/os_report_once.h"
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
    static constexpr int kTrack = (1 << 24) | (1 << 28) | 1;
    // A project whose one bank track plays `file`'s sub-banks (the map asks for 1 KB of the first), on the
    // fake track: null when it does not register.
    PATHTRACK* BankTrack(const char* file) {
        Tools::MusicProjectLayout layout;
        std::string error;
        EXPECT_TRUE(Tools::ParseMusicRecipe(
            "project p\nmap id=0\ntrack perc selector=0 first=0\nsubbank aram=1\nsample position=0 ms=0\n", "p", layout,
            error));
        const std::vector<std::uint8_t> bytes = Tools::WriteMusicMap(layout);
        mMap.assign(bytes.size() / 4 + 1, 0);
        std::memcpy(mMap.data(), bytes.data(), bytes.size());
        if (PATH_addmapfile(reinterpret_cast<std::uint8_t*>(mMap.data()), static_cast<int>(bytes.size())) != 0 ||
            PATH_createbanktrack(kTrack, file, 2) != 0) {
            return nullptr;
        }
        mFake = new path_fakes::FakeTrack(&mLog);
        mFake->banks.resize(2);
        PATHTRACK* const track = Path::TrackOf(kTrack);
        track->imp = mFake;
        const Path::PlayerLock lock;
        mFake->SetTrackInfo(PATHI_trackinfo(*Path::ProjectAt(0), 0));
        return track;
    }
    // Services the player until the track's sub-bank load has ended.
    static void FinishSubBank(const PATHTRACK& track) {
        for (int i = 0; i < 20000 && track.loadingSubBank >= 0; ++i) {
            PATHI_servicetask();
            ::usleep(100);
        }
    }
    path_fakes::MallocAllocator allocator;
    std::vector<std::uint32_t> mMap;
    std::vector<std::string> mLog;
    path_fakes::FakeTrack* mFake = nullptr;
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
    PATHTRACK* const track = BankTrack("gone.mus");
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(PATH_loadbank(kTrack, 0), 0);
    FinishSubBank(*track);
    EXPECT_EQ(track->loadingSubBank, -1);
    EXPECT_EQ(mFake->GetSubBankPtr(0), nullptr);
    EXPECT_EQ(mLog, std::vector<std::string>{});  // nothing attached
    EXPECT_EQ(allocator.live, 1);                 // the track alone
    PATH_destroy(-1);                             // while its log and map live
}

// The map gives a sub-bank's size in whole kilobytes: the bank handed over holds no more than its file, so a
// file cut short is not read on into the buffer's spare bytes. A bank refused is named once, and the track
// plays on without it.
TEST_F(PathFileAdapterTest, ASubBankHoldsNoMoreThanItsFileAndARefusedOneIsNamed) {
    Host::ForgetReports();  // the damaged file is named again, however often the test runs
    Host::ReportCapture capture;
    Write("short0.mus", file_test::Pattern(100));
    PATHTRACK* const track = BankTrack("short.mus");
    ASSERT_NE(track, nullptr);
    mFake->attachResult = -5;
    ASSERT_EQ(PATH_loadbank(kTrack, 0), 0);
    FinishSubBank(*track);
    EXPECT_EQ(mFake->attachedSizes, std::vector<int>{100});
    ASSERT_NE(mFake->GetSubBankPtr(0), nullptr);
    EXPECT_TRUE(mFake->GetSubBankPtr(0)->ready);
    const std::string named = "music: the bank file short0.mus is refused (error -5); its sounds are left out\n";
    EXPECT_NE(capture.Text().find(named), std::string::npos) << capture.Text();
    PATH_destroy(-1);
}

}  // namespace
