// The common helpers: distinct random lists from the shared table, and the timeline's sound call-back.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "foundation/maths/rand_table.h"
#include "game/minigames/common/timeline.h"
#include "game/minigames/helpers/timeline_sound.h"
#include "game/minigames/helpers/unique_random_list.h"
#include "game/minigames/tests/fake_emitter_pool.h"
#include "platform/os/os_report.h"

namespace {

TEST(UniqueRandomList, DrawsDistinctValuesInRange) {
    const std::uint32_t saved = RandTablePos;
    for (std::uint32_t start = 0; start < 1024; start += 7) {
        RandTablePos = start;
        std::uint32_t out[4] = {9, 9, 9, 9};
        ASSERT_TRUE(GetUniqueRandomList(out, 4, 0, 3));
        std::sort(out, out + 4);
        ASSERT_EQ(out[0], 0u);
        ASSERT_EQ(out[1], 1u);
        ASSERT_EQ(out[2], 2u);
        ASSERT_EQ(out[3], 3u);

        std::uint32_t some[3] = {};
        ASSERT_TRUE(GetUniqueRandomList(some, 3, 10, 19));
        for (const std::uint32_t v : some) {
            ASSERT_GE(v, 10u);
            ASSERT_LE(v, 19u);
        }
        ASSERT_TRUE(some[0] != some[1] && some[1] != some[2] && some[0] != some[2]);
    }
    std::uint32_t one = 0;
    ASSERT_TRUE(GetUniqueRandomList(&one, 1, 5, 5));
    EXPECT_EQ(one, 5u);

    // More values than the range holds would draw for ever: refused, the list untouched.
    const Host::ReportCapture quiet;
    std::uint32_t five[5] = {7, 7, 7, 7, 7};
    EXPECT_FALSE(GetUniqueRandomList(five, 5, 0, 3));
    EXPECT_EQ(five[0], 7u);
    RandTablePos = saved;
}

// A timeline sound is one play on the sound interface's slots (which drop a seventeenth while sixteen
// play), never a second play on emitters of the helper's own.
TEST(TimelineSound, PlaysItsSoundOnceThroughTheSoundInterface) {
    FakeEmitterPool pool;
    gSoundRecording.Reset();
    static constexpr BrimboAudio::AudioEventDefinition kTick{"Minigame", "tick"};
    cTimelineEvent tick;
    tick.mpData = &kTick;
    for (int i = 1; i <= 3; ++i) {
        TimelineSoundEvent(&tick);
        EXPECT_EQ(gSoundRecording.CountPlayed(kTick), i);
    }
    EXPECT_EQ(pool.Created(), 0) << "the helper started the sound on an emitter of its own too";
    cTimelineEvent silent;
    TimelineSoundEvent(&silent);
    TimelineSoundEvent(nullptr);
    EXPECT_EQ(gSoundRecording.CountPlayed(kTick), 3);
    gSoundRecording.Reset();
}

}  // namespace
