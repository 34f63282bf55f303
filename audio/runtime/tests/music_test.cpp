// The music channel and how the game starts music on it: only the category the channel serves, never the
// current event again, nothing while music is off.
#include <gtest/gtest.h>

#include "audio/runtime/audio_runtime.h"
#include "foundation/hash/fnv.h"

namespace {

const unsigned int kVantor = Hash::Fnv1Folded("vantor");
const unsigned int kTheme = Hash::Fnv1Folded("minigame_christmas");
const unsigned int kEnd = Hash::Fnv1Folded("minigame_christmas_end");

class MusicRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio::gAudioRuntime.SetNoMusic(true);  // closes the channel and forgets its music
        audio::gAudioRuntime.SetNoMusic(false);
    }
    void TearDown() override { audio::gAudioRuntime.SetNoMusic(false); }
    audio::ChannelMusicHandler& music = audio::gAudioRuntime.Music();
};

TEST(MusicChannel, ServesOneCategoryOnChannelZeroOnly) {
    audio::ChannelMusicHandler music;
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

TEST_F(MusicRuntimeTest, MusicStartsOnceAndNotWhileOff) {
    ASSERT_EQ(Service<iAudioRuntimeServices>::Get(), &audio::gAudioRuntime);
    EXPECT_TRUE(audio::PlayMusicEvent(kVantor, kTheme));
    EXPECT_FALSE(audio::PlayMusicEvent(kVantor, kTheme)) << "already the current music";
    EXPECT_FALSE(audio::PlayMusicEvent(kTheme, kEnd)) << "a category the channel does not serve";
    EXPECT_TRUE(audio::PlayMusicEvent(kVantor, kEnd));
    const std::vector<int> played = {static_cast<int>(kTheme), static_cast<int>(kEnd)};
    EXPECT_EQ(music.PlayedEvents(), played);

    audio::gAudioRuntime.SetNoMusic(true);
    EXPECT_TRUE(audio::gAudioRuntime.GetNoMusic());
    EXPECT_EQ(audio::gAudioRuntime.GetMusicHandler(), nullptr);
    EXPECT_FALSE(audio::PlayMusicEvent(kVantor, kTheme));
    audio::gAudioRuntime.SetNoMusic(false);
    EXPECT_TRUE(audio::PlayMusicEvent(kVantor, kTheme)) << "music back on starts afresh";
    EXPECT_EQ(music.PlayedEvents().size(), 3u);
}

}  // namespace
