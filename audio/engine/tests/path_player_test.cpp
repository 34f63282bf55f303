/*
 * Checks the track player through its public calls, then its fade, random number and data rate
 * helpers directly. The fixture registers two copies of one small map, so a selector needs an id
 * bit, an instance bit and a slot bit to name one track. Track tests build tracks, attach a
 * recording fake where implementation calls matter, and read results back from the track record,
 * the status and the log. The helper tests run without the fixture and compare tables of inputs
 * with worked results.
 */
#include "audio/engine/music/path_player.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "audio/engine/music/path_track.h"
#include "audio/engine/music/path_util.h"
#include "audio/engine/tests/path_fakes.h"
#include "audio/engine/tests/path_map_fixture.h"
#include "platform/os/os_report.h"

namespace {

using path_fakes::FakeTrack;
using path_fakes::MallocAllocator;

// Project id n is selected by bit 24 + n. Both maps register as id 1, which gives bit 25, and bits
// 28 and 29 tell the two instances apart.
constexpr std::uint32_t kId1 = 1U << 25;
constexpr std::uint32_t kFirst = 1U << 28;
constexpr std::uint32_t kSecond = 1U << 29;

class PathPlayerTest : public testing::Test {
protected:
    void SetUp() override {
        // The allocator has to be in place before a track is made, because track memory comes from
        // it and creation fails without one.
        PATH_setallocator(&allocator, QV::TagValuePair{QV::TagValuePair::kName, 0, nullptr});
        ASSERT_EQ(PATH_addmapfile(first.data(), static_cast<int>(first.size())), 1);
        ASSERT_EQ(PATH_addmapfile(second.data(), static_cast<int>(second.size())), 1);
    }
    void TearDown() override {
        // Volume scale and pause are player-wide and outlive a test, so they are put back to 100
        // and running here. Tracks go before the shutdown, which refuses while one remains, and
        // the allocator is detached last so that it sees their memory freed.
        PATH_volume(-1, 100);
        PATH_pause(-1, 0);
        PATH_destroy(-1);
        EXPECT_TRUE(PATH_shutdown());
        EXPECT_EQ(allocator.live, 0);
        PATH_setallocator(nullptr, QV::TagValuePair{});
    }
    MallocAllocator allocator;
    // The player works on these bytes in place, so each instance needs its own copy, kept alive
    // until the shutdown.
    std::vector<std::uint8_t> first = path_map_fixture::SmallMap();
    std::vector<std::uint8_t> second = path_map_fixture::SmallMap();
};

TEST_F(PathPlayerTest, TracksAreMadeInTheirSlotWithTheirNamesAndTheMainVoice) {
    EXPECT_EQ(PATH_createstreamtrack(static_cast<int>(kId1 | kFirst | 0x4), "music/Theme_A-2.mus", 300), 0);
    PATHTRACK* const t = Path::TrackOf(kId1 | kFirst | 0x4);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->slot, 2);
    // The name is the instance's digit, then the file name in lower case without folder or
    // extension, with spaces for "_" and "-". The plain "perc" below ends without the trailing
    // space.
    EXPECT_STREQ(t->name, "0theme a 2 ");
    EXPECT_STREQ(t->path, "music/Theme_A-2.mus");
    EXPECT_EQ(t->lead, 300);
    EXPECT_EQ(t->volume, 127);
    EXPECT_EQ(t->currentNode, -1);
    EXPECT_EQ(t->loadHandle, PATH_NO_LOAD);
    EXPECT_TRUE(t->mainVoice);
    EXPECT_EQ(allocator.lastTag, QV::TagValuePair::kName);
    EXPECT_EQ(PATH_trackstatus(kId1 | kFirst | 0x4), 1);

    EXPECT_EQ(PATH_createbanktrack(static_cast<int>(kId1 | kSecond | 0x4), "perc", 3), 0);
    PATHTRACK* const other = Path::TrackOf(kId1 | kSecond | 0x4);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->bank);
    EXPECT_EQ(other->slots, 3);
    EXPECT_STREQ(other->name, "1perc");
    EXPECT_FALSE(other->mainVoice);  // only the first instance's track starts as the main voice
    EXPECT_EQ(PATH_numtracks(0xFFFFFFFF), 2);

    struct Case {
        std::uint32_t sel;
        int result;
    };
    // In order: slot 2 is already taken, no slot bit, no id bit, no instance bit, and id 0, which
    // has no registered map.
    for (const Case c : {Case{kId1 | kFirst | 0x4, kPathTooMany}, Case{kId1 | kFirst, kPathBadParameter},
                         Case{kFirst | 0x1, kPathBadParameter}, Case{kId1 | 0x1, kPathBadParameter},
                         Case{(1U << 24) | kFirst | 0x1, kPathBadParameter}}) {
        EXPECT_EQ(PATH_createstreamtrack(static_cast<int>(c.sel), "x", 0), c.result) << std::hex << c.sel;
    }
    // Slot 0 is free, so the missing allocator is the only reason to fail. It is set again before
    // the destroy, which must return the track's memory to it.
    PATH_setallocator(nullptr, QV::TagValuePair{});
    EXPECT_EQ(PATH_createstreamtrack(static_cast<int>(kId1 | kFirst | 0x1), "x", 0), kPathNoMemory);
    PATH_setallocator(&allocator, QV::TagValuePair{});
    EXPECT_EQ(PATH_destroy(static_cast<int>(kId1 | kFirst | 0x4)), 1);
    EXPECT_EQ(PATH_numtracks(0xFFFFFFFF), 1);
    EXPECT_FALSE(PATH_shutdown());  // a track remains
}

// Control values, volume scales, pauses and stops reach every selected track and its implementation.
TEST_F(PathPlayerTest, SelectedTracksTakeControlVolumePauseAndStop) {
    std::vector<std::string> log;
    // Two slot bits make one track, on the lowest slot. Slot 1 stays free for "b".
    ASSERT_EQ(PATH_createstreamtrack(static_cast<int>(kId1 | kFirst | 0x3), "a", 100), 0);
    ASSERT_EQ(PATH_createstreamtrack(static_cast<int>(kId1 | kFirst | 0x2), "b", 100), 0);
    PATHTRACK* const a = Path::TrackOf(kId1 | kFirst | 0x1);
    PATHTRACK* const b = Path::TrackOf(kId1 | kFirst | 0x2);
    auto* fake = new FakeTrack(&log);
    // The track owns the fake from here and deletes it when destroyed.
    a->imp = fake;
    EXPECT_EQ(PATH_gettrackimp(static_cast<int>(kId1 | kFirst | 0x1)), fake);

    EXPECT_EQ(PATH_control(static_cast<int>(kId1 | 0x3), 64), 0);
    EXPECT_EQ(a->control, 64);
    EXPECT_EQ(b->control, 64);
    EXPECT_EQ(PATH_control(static_cast<int>(kId1 | 0x3), 128), kPathBadParameter);
    EXPECT_EQ(a->control, 64);
    EXPECT_EQ(PATH_control(static_cast<int>(kId1 | 0x8), 1), kPathBadParameter);  // no track there

    EXPECT_EQ(PATH_volume(static_cast<int>(kId1 | 0x1), 50), 0);
    EXPECT_EQ(a->volumeScale, 50);
    // 127 x 50 / 100 is 63.5, cut to 63.
    EXPECT_EQ(fake->volume, 63);
    a->fades[kPathFadeVolume].curve = 1;  // a running fade keeps the implementation's volume
    // A negative scale is held at 0. Selector -1 also sets the player-wide scale, not just the
    // tracks' own.
    EXPECT_EQ(PATH_volume(-1, static_cast<signed char>(-20)), 0);
    EXPECT_EQ(a->volumeScale, 0);
    EXPECT_EQ(b->volumeScale, 0);
    EXPECT_EQ(fake->volume, 63);
    EXPECT_EQ(Path::VolumeScale(), 0);
    a->fades[kPathFadeVolume].curve = -1;

    // Without a current node the status would stay 1, whatever the pause or the implementation
    // says.
    a->currentNode = 1;
    EXPECT_EQ(PATH_pause(-1, 1), 0);
    EXPECT_TRUE(Path::IsPaused());
    EXPECT_EQ(PATH_trackstatus(kId1 | kFirst | 0x1), 3);
    EXPECT_EQ(PATH_pause(-1, 0), 0);
    EXPECT_FALSE(Path::IsPaused());

    struct Case {
        int ready;
        std::vector<int> left;
        int total, buffered;
        int status;
    };
    // The last row has 60 ms left, inside the lead, yet gives 5 and not 4 because the
    // implementation is not ready.
    const Case cases[] = {
        {1, {60, 30}, 90, 90, 4},    // wants its next node: 90 ms left within the lead of 100
        {1, {60, 50}, 110, 110, 5},  // more than the lead left
        {0, {60}, 200, 100, 2},      // starving: less buffered than left
        {0, {60}, 100, 100, 5},
    };
    for (const Case& c : cases) {
        fake->ready = c.ready;
        fake->left = c.left;
        fake->total = c.total;
        fake->buffered = c.buffered;
        EXPECT_EQ(PATH_trackstatus(kId1 | kFirst | 0x1), c.status) << c.total;
    }
    // The target alone turns 5 into 6: the fake still holds the last row's values and the fade's
    // curve is still -1.
    a->fades[kPathFadeVolume].target = 0;
    EXPECT_EQ(PATH_trackstatus(kId1 | kFirst | 0x1), 6);

    EXPECT_EQ(PATH_stop(static_cast<int>(kId1 | 0x1)), 0);
    EXPECT_EQ(a->currentNode, -1);
    EXPECT_EQ(PATH_trackstatus(kId1 | kFirst | 0x1), 1);
    // The track must go before the test returns, since the fake writes "deleted" into the local
    // log, which no longer exists at TearDown.
    EXPECT_EQ(PATH_destroy(static_cast<int>(kId1 | 0x1)), 1);
    // A single volume line shows that the second volume call did not reach the fake during the
    // fade.
    const std::vector<std::string> expected = {"volume 63", "pause 1", "pause 0", "stop", "deleted"};
    EXPECT_EQ(log, expected);
}

}  // namespace

namespace {

// Fades by curve: 1 linear, 2 easing, 3 a jump that holds until 4% is left, 0 a step at the end; the
// duration's low 16 bits count.
TEST(PathFade, EachCurveGivesItsValueAndTheEndGivesTheTarget) {
    struct Case {
        std::int16_t from, target, curve;
        std::int32_t duration;
        std::uint32_t at;
        int value;
    };
    // A result of -1 means there is no value to set yet. Curve 2 gives 75 halfway in both
    // directions: a rise is quick at first, a fall slow. Curve 0x81 fades like curve 1, and a
    // duration of 0x10000 + 1000 runs as 1000, so 20 to 40 stands at 30 after 500. A duration of 0
    // is over at once.
    const Case cases[] = {
        {0, 100, 1, 1000, 250, 25},    {100, 0, 1, 1000, 250, 75},
        {0, 100, 2, 1000, 500, 75},    {100, 0, 2, 1000, 500, 75},
        {100, 0, 3, 1000, 500, 8},     {100, 0, 3, 1000, 10, -1},
        {100, 0, 0, 1000, 500, -1},    {20, 40, 1, 0x10000 + 1000, 500, 30},
        {100, 0, 0x81, 1000, 250, 75}, {0, 100, 1, 1000, 1000, 100},
        {0, 100, 1, 0, 0, 100},
    };
    for (const Case& c : cases) {
        // The record is built anew for each case because a finished fade clears it. Starting at
        // 1000 makes the reset of start to 0 visible.
        PATHFADESTATS fade = {1000, c.duration, c.from, c.target, c.curve};
        EXPECT_EQ(PATHI_calcfade(&fade, 1000 + c.at), c.value)
            << c.from << "->" << c.target << " curve " << c.curve << " at " << c.at;
        if (c.at >= static_cast<std::uint32_t>(c.duration & 0xFFFF)) {
            EXPECT_EQ(fade.curve, -1);  // over: cleared
            EXPECT_EQ(fade.target, -1);
            EXPECT_EQ(fade.start, 0);
        }
    }
}

// The generator's values from its starting state, as an independent model of its word-wise carries
// computes them (this test takes the process's first numbers).
TEST(PathRandom, TheSequenceFromTheStartingState) {
    EXPECT_EQ(PATHI_random(), 0x559A51EDu);
    EXPECT_EQ(PATHI_random(), 0x274EA7F5u);
    EXPECT_EQ(PATHI_random(), 0xE827F7E0u);
    std::uint32_t last = 0;
    for (int i = 3; i < 1000; ++i) {
        last = PATHI_random();
    }
    // Three draws above and 997 in the loop make this the 1000th number, so an error that builds
    // up slowly in the state shows here.
    EXPECT_EQ(last, 0x9213D468u);
}

TEST(PathDataRate, TheFastestStretchOfATracksSamples) {
    using path_map_fixture::Put32;
    std::vector<std::uint8_t> map = path_map_fixture::SmallMap();
    struct Case {
        std::uint32_t positions[3];
        std::uint32_t durations[3];
        int rate;
    };
    // Positions count units of 128 bytes. In the first row the opening stretch gives 10 x 128 / 20
    // = 64, so the second one's 160 wins.
    const Case cases[] = {
        {{0, 10, 30}, {20, 16, 0}, 160},  // 20 x 128 bytes in 16 ms; the last entry only closes the run
        {{0, 10, 30}, {0, 40, 5}, 64},    // an entry of no duration is passed over
        {{0, 0, 0}, {10, 10, 10}, 0},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i) {
            // Sample entries are 8 bytes each from offset 252, position first and duration 4 bytes
            // later.
            Put32(map, 252 + 8 * static_cast<std::size_t>(i), c.positions[i]);
            Put32(map, 256 + 8 * static_cast<std::size_t>(i), c.durations[i]);
        }
        WENDLOSTATE project{};
        std::string error;
        // The check runs on the rewritten image and supplies the counts that the rate calculation
        // needs, so it comes first.
        ASSERT_TRUE(PATHI_checkmap(map.data(), static_cast<int>(map.size()), project.counts, error)) << error;
        project.image = map.data();
        EXPECT_EQ(PATHI_bytesperms(project, 0), c.rate);
        EXPECT_EQ(PATHI_bytesperms(project, 1), 0);  // no track info
    }
}

}  // namespace
