// The recorded music of a disc without the game's project: one category on channel 0, what it was asked to
// play kept in order.
#include <gtest/gtest.h>

#include "audio/runtime/music_recorder.h"
#include "foundation/hash/fnv.h"

namespace {

const unsigned int kVantor = Hash::Fnv1Folded("vantor");
const unsigned int kTheme = Hash::Fnv1Folded("minigame_christmas");

TEST(MusicRecorder, ServesOneCategoryOnChannelZeroOnly) {
    audio::MusicRecorder music;
    EXPECT_EQ(music.GetChannel(kVantor), -1) << "closed";
    EXPECT_EQ(music.CreateChannel(0), -1);
    EXPECT_EQ(music.CreateChannel(kVantor), 0);
    EXPECT_EQ(music.CreateChannel(kTheme), -1) << "one channel";
    EXPECT_EQ(music.GetChannel(kVantor), 0);
    EXPECT_EQ(music.GetChannel(kTheme), -1);

    music.PlayEvent(-1, static_cast<int>(kTheme));
    music.PlayEvent(1, static_cast<int>(kTheme));
    music.PlayEvent(0, 0);
    EXPECT_TRUE(music.PlayedEvents().empty());
    EXPECT_FALSE(music.IsPlaying());

    music.PlayEvent(0, static_cast<int>(kTheme));
    music.PauseChannel(0);
    music.PlayEvent(0, static_cast<int>(kTheme));  // resumes and plays again
    EXPECT_EQ(music.PlayedEvents().size(), 2u);
    EXPECT_EQ(music.GetCurrentEvent(0), static_cast<int>(kTheme));
    music.StopChannel(0);
    EXPECT_EQ(music.GetCurrentEvent(0), -1);
    music.CloseChannel(kTheme);
    EXPECT_EQ(music.GetChannel(kVantor), 0) << "another category's close leaves it open";
    music.CloseChannel(kVantor);
    EXPECT_EQ(music.GetChannel(kVantor), -1);
}

}  // namespace
