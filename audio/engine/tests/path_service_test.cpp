#include "audio/engine/music/path_service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "audio/engine/music/path_events.h"
#include "audio/engine/music/path_node.h"
#include "audio/engine/tests/path_project.h"

namespace {

using ServiceTest = path_project::ProjectTest;

using path_project::Action;
using path_project::Op;
constexpr int kProject0 = (1 << 24) | (1 << 28);

// Slot 0 streams section 0 -> 1 -> 2; event 1 sends it to node 1, event 2 fades its volume to 64 at once
// event 4 to 30 with no curve, event 3 waits for the bar to turn and then sets variable 0.
const std::string kStream = R"(track music selector=0x11000001 first=0
sample position=0 ms=4000
sample position=40 ms=4000
sample position=80 ms=0
node section beats=4 bars=2 note=4
node audio sample=0 section=0 beats=4 bars=2 note=4
branch 0-127 2
node audio sample=1 section=0 beats=4 bars=2 note=4
variable 0
event go id=1
)" + Action(1, Op(4), (1U << 16) | (0xFFU << 8)) +
                            "event fade id=2\n" + Action(1, Op(5), (64U << 24) | (1U << 17)) + "event idle id=4\n" +
                            Action(1, Op(5), (30U << 24) | (0x7FU << 17) | 500U) + "event bar id=3\n" +
                            Action(1, Op(2, 0, 1), 21U << 16) + Action(1, Op(8, 2), 1U << 16);

// An event starts the track's node; the task service moves it on once its time left drops below its lead.
TEST_F(ServiceTest, TheTaskServiceStartsEventsAndMovesStreamsOn) {
    Load(kStream);
    path_fakes::FakeTrack* const fake = Track(0, false);
    ASSERT_EQ(PATH_event(kProject0, (1U << 24) | 1), 0);
    files->now = 1000;
    PATHI_servicetask();  // not ready: the go-to waits
    EXPECT_EQ(Path::Project(0)->queued, 1);
    EXPECT_TRUE(log.empty());
    fake->ready = 1;
    fake->left = {4000};
    PATHI_servicetask();
    EXPECT_EQ(Path::Project(0)->queued, 0);
    EXPECT_EQ(TrackAt(0)->currentNode, 1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "play 1 at 0 beat 0 for 4000");
    PATHI_servicetimer();  // stream tracks belong to the task service
    fake->left = {1400};
    PATHI_servicetimer();
    EXPECT_EQ(log.size(), 1u);
    PATH_pause(-1, 1);
    PATHI_servicetask();
    EXPECT_EQ(log.size(), 2u);  // only the pause itself
    PATH_pause(-1, 0);
    PATHI_servicetask();
    EXPECT_EQ(log.back(), "play 2 at 40 beat 0 for 4000");
    EXPECT_EQ(TrackAt(0)->currentNode, 2);
}

// A fade of no duration ends at the next service on its target; a fade with a negative curve on an idle
// record never runs, though the track's volume already holds its target.
TEST_F(ServiceTest, FadesEndOnTheirTarget) {
    Load(kStream);
    path_fakes::FakeTrack* const fake = Track(0, false);
    fake->ready = 1;
    fake->left = {4000};
    ASSERT_EQ(PATH_event(kProject0, (1U << 24) | 1), 0);
    PATHI_servicetask();
    ASSERT_EQ(PATH_volume(kProject0 | 1, 50), 0);
    ASSERT_EQ(PATH_event(kProject0, (1U << 24) | 2), 0);
    files->now = 100;
    PATHI_servicetask();
    EXPECT_EQ(fake->volume, 32);                              // 64 at half scale
    EXPECT_EQ(TrackAt(0)->fades[kPathFadeVolume].curve, -1);  // cleared as it ended
    ASSERT_EQ(PATH_event(kProject0, (1U << 24) | 4), 0);
    for (files->now = 150; files->now < 1000; files->now += 50) {
        PATHI_servicetask();
    }
    EXPECT_EQ(fake->volume, 32);
    EXPECT_EQ(TrackAt(0)->volume, 30);
}

// A wait on the time left in the bar completes on the service where it wraps to a new bar.
TEST_F(ServiceTest, AWaitOnTheBarCompletesWhenTheBarTurns) {
    Load(kStream);
    path_fakes::FakeTrack* const fake = Track(0, false);
    ASSERT_EQ(PATH_event(kProject0, (1U << 24) | 3), 0);
    for (const int left : {1500, 900, 20}) {
        fake->status.timeleftinbar = left;
        files->now += 50;
        PATHI_servicetask();
        const Path::PlayerLock lock;
        Path::SetCurrent(Path::ProjectAt(0));
        EXPECT_EQ(PATHI_getvalue(0, 2, nullptr, nullptr), 0) << left;
    }
    fake->status.timeleftinbar = 1990;
    files->now += 50;
    PATHI_servicetask();
    const Path::PlayerLock lock;
    Path::SetCurrent(Path::ProjectAt(0));
    EXPECT_EQ(PATHI_getvalue(0, 2, nullptr, nullptr), 1);
}

// Three bank tracks with 130 KB of audio memory and three 60 KB sub-banks (priorities 5, 9, 1); sub-bank 0
// has played, 1 has not. The third load evicts by purge mode: 0 none, 1 the never played, 2 the lowest
// priority.
TEST_F(ServiceTest, SubBankLoadsEvictByPurgeMode) {
    std::string tracks;
    for (int purge = 0; purge < 3; ++purge) {
        tracks += "track perc" + std::to_string(purge) + " selector=0 first=0 aram=130 purge=" + std::to_string(purge) +
                  "\nsubbank priority=5 aram=60\nsubbank priority=9 aram=60\n" + "subbank priority=1 aram=60\n";
    }
    Load(tracks + "sample position=0 ms=0\n");
    const std::vector<std::string> evicted[] = {{}, {"remove 1"}, {"remove 0"}};
    for (int purge = 0; purge < 3; ++purge) {
        path_fakes::FakeTrack* const fake = Track(purge, true);
        PATHTRACK* const track = TrackAt(purge);
        const Inside inside;
        ASSERT_EQ(PATHI_loadbank(track, 0), 0);
        EXPECT_EQ(log.back(), "header 0 7");
        ASSERT_EQ(PATHI_loadbank(track, 1), 0);
        EXPECT_EQ(PATHI_loadbank(track, 1), kPathAlreadyLoaded);
        EXPECT_EQ(PATHI_loadbank(track, 3), kPathBadParameter);
        fake->GetSubBankPtr(0)->lastplaytime = 500;
        log.clear();
        ASSERT_EQ(PATHI_loadbank(track, 2), 0);
        std::vector<std::string> removed;
        for (const std::string& line : log) {
            if (line.rfind("remove", 0) == 0) {
                removed.push_back(line);
            }
        }
        EXPECT_EQ(removed, evicted[purge]) << "purge " << purge;
        EXPECT_EQ(track->aramKb, purge == 0 ? 180 : 120);
    }
}

// A read that cannot start, or that fails later, gives its buffer and slot back: the sub-bank loads again.
TEST_F(ServiceTest, AFailedSubBankReadFreesItsSlot) {
    Load("track perc selector=0 first=0\nsubbank aram=1\nsample position=0 ms=0\n");
    path_fakes::FakeTrack* const fake = Track(0, true);
    PATHTRACK* const track = TrackAt(0);
    files->readable = false;
    {
        const Inside inside;
        EXPECT_EQ(PATHI_loadbank(track, 0), kPathNoFile);
        EXPECT_EQ(fake->GetSubBankPtr(0), nullptr);
    }
    files->readable = true;
    files->done = Path::kLoadPending;
    {
        const Inside inside;
        EXPECT_EQ(PATHI_loadbank(track, 0), 0);
        EXPECT_EQ(log.back(), "load music/perc0.mus 1024");
        EXPECT_EQ(PATHI_loadbank(track, 0), kPathAlreadyLoaded);
        EXPECT_EQ(PATHI_unloadbank(track, 0), kPathPending);  // its read still fills the buffer
    }
    PATHI_servicetask();
    EXPECT_EQ(track->loadingSubBank, 0);
    files->done = Path::kLoadFailed;
    PATHI_servicetask();  // nothing attached from the unfilled buffer
    EXPECT_EQ(track->loadingSubBank, -1);
    EXPECT_EQ(fake->GetSubBankPtr(0), nullptr);
    EXPECT_EQ(allocator.live, 1);  // the track alone
    files->done = Path::kLoadDone;
    EXPECT_EQ(PATH_loadbank(kProject0 | 1, 0), 0);
    EXPECT_TRUE(fake->GetSubBankPtr(0)->ready);
    EXPECT_EQ(log.back(), "header 0 7");
}

// A public call that holds the player's lock for long never blocks the sound thread: its timer services
// skip their turn until the lock is free, then play what is due.
TEST_F(ServiceTest, ALongPublicCallNeverBlocksTheSoundThread) {
    Load(
        "track perc selector=0 first=0\nsample position=0 ms=1000\nnode section\nnode audio sample=0\nbranch 0-127 "
        "1\n");
    path_fakes::FakeTrack* const fake = Track(0, true);
    fake->ready = 1;
    PATHTRACK* const bank = TrackAt(0);
    bank->currentNode = 1;
    bank->section = PATHI_nodeptr(*Path::ProjectAt(0), 0);
    bank->nextSeek = 500;
    files->now = 1000;
    std::atomic<int> services{0};
    std::thread sound;
    {
        const Path::PlayerLock held;  // the long call
        sound = std::thread([&services] {
            for (int i = 0; i < 50; ++i) {
                PATHI_servicetimer();
                ++services;
            }
        });
        for (int wait = 0; wait < 5000 && services.load() < 50; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(services.load(), 50) << "the sound thread waited for the player's lock";
    }
    sound.join();
    EXPECT_TRUE(log.empty());  // every turn skipped
    PATHI_servicetimer();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "play 1 at 0 beat 1 for 1000");
}

// Two instances of one project share events: destroying the second takes the events of its own pool out
// of the first's queue and leaves the first's own events queued.
TEST_F(ServiceTest, DestroyingAnInstanceKeepsTheOthersEvents) {
    const std::string recipe =
        "project p\nmap id=0\ntrack music selector=0 first=0\nsample position=0 ms=0\n"
        "event starter id=1\n" +
        Action(1, Op(9), 2U << 8) + "event held id=2\n" + Action(2, Op(2), 60000U << 16);
    Tools::MusicProjectLayout layout;
    std::string error;
    ASSERT_TRUE(Tools::ParseMusicRecipe(recipe, "p", layout, error)) << error;
    const std::vector<std::uint8_t> bytes = Tools::WriteMusicMap(layout);
    std::vector<std::uint32_t> first(bytes.size() / 4 + 1), second(bytes.size() / 4 + 1);
    std::memcpy(first.data(), bytes.data(), bytes.size());
    std::memcpy(second.data(), bytes.data(), bytes.size());
    ASSERT_EQ(PATH_addmapfile(reinterpret_cast<std::uint8_t*>(first.data()), static_cast<int>(bytes.size())), 0);
    ASSERT_EQ(PATH_addmapfile(reinterpret_cast<std::uint8_t*>(second.data()), static_cast<int>(bytes.size())), 0);
    constexpr int kSecond = (1 << 24) | (1 << 29);
    ASSERT_EQ(PATH_createstreamtrack(kSecond | 1, "t", 0), 0);
    Path::TrackOf(kSecond | 1)->imp = new path_fakes::FakeTrack(&log);
    ASSERT_EQ(PATH_event(1 << 24, (1U << 24) | 2), 0);  // into the first's pool, queued in both
    ASSERT_EQ(PATH_event(kSecond, (1U << 24) | 1), 0);  // the second's own
    PATHI_servicetask();  // its action starts event 2 from the second's pool, queued in both
    ASSERT_EQ(Path::Project(0)->queued, 2);
    EXPECT_EQ(PATH_destroy(kSecond | 1), 1);
    ASSERT_EQ(Path::Project(1), nullptr);
    ASSERT_EQ(Path::Project(0)->queued, 1);
    EXPECT_EQ(Path::Project(0)->queue[0], Path::Project(0)->pool);

    // The first goes while the second holds an event of its own pool: the second moves up the table with
    // its queue still pointing into its pool.
    ASSERT_EQ(PATH_addmapfile(reinterpret_cast<std::uint8_t*>(second.data()), static_cast<int>(bytes.size())), 0);
    ASSERT_EQ(PATH_event(kSecond, (1U << 24) | 2), 0);
    EXPECT_EQ(PATH_destroy((1 << 24) | (1 << 28)), 0);
    ASSERT_NE(Path::Project(0), nullptr);
    EXPECT_EQ(Path::Project(0)->selector, static_cast<std::uint32_t>(kSecond));
    ASSERT_EQ(Path::Project(0)->queued, 1);
    EXPECT_EQ(Path::Project(0)->queue[0], Path::Project(0)->pool);
}

}  // namespace
