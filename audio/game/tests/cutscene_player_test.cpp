// The soundtrack of cut-scenes and movies: the movie table, retries, the delayed start and stop, and the stream
// position the picture follows.
#include "audio/game/cutscene_player.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/services/audio_main.h"
#include "framework/services/game_audio_services.h"

namespace {

// Categories, events and snapshots are compared by hash, as the player passes them on.
std::uint32_t C(const char* name) {
    return audio::SoundNameHash(name);
}

// An emitter whose starts can be made to fail: with mSounds false an event is still recorded but
// nothing plays, so a test can count attempts and successes apart.
class SoundtrackEmitter final : public audio::IEmitter {
public:
    void SetPos(const cVector&) override {}
    void PlayEvent(std::uint32_t event) override {
        mEvents.push_back(event);
        // A failed start also ends what was playing before it.
        mPlaying = mSounds;
    }
    void Stop() override { mPlaying = false; }
    void Pause() override { mPaused = true; }
    void UnPause() override { mPaused = false; }
    bool IsPlaying() const override { return mPlaying; }
    void AttachResource(const audio::ResourceId& r) override { mCategory = r.mCategory; }

    bool mSounds = true;  // whether a start is heard
    bool mPlaying = false, mPaused = false;
    std::uint32_t mCategory = 0;
    std::vector<std::uint32_t> mEvents;
};

// Serves the player one emitter, handed out again at each request, and writes the other calls to
// one log so that their order can be checked. It must outlive the player, which is given a
// reference to it.
class SoundtrackHost final : public iCutsceneAudioHost {
public:
    audio::IEmitter* CreateEmitter(std::uint32_t category) override {
        mEmitter.mCategory = category;
        return mHasAudio ? &mEmitter : nullptr;
    }
    void RemoveEmitter(audio::IEmitter*) override { mLog.push_back("removed"); }
    void SetSnapshot(std::uint32_t hash, std::uint32_t fade) override {
        mLog.push_back(hash == C("fmv-in") ? "fmv-in " + std::to_string(fade) : "snapshot");
    }
    // Answers the same position whether or not the emitter plays; the player has to look at the
    // emitter itself to notice a sound that dropped out.
    std::int32_t StreamCurrentTime(audio::IEmitter&) override { return mTime; }
    void SubtitlesEnd() override { mLog.push_back("subtitles end"); }
    void SubtitlesPause() override { mLog.push_back("subtitles pause"); }
    void SubtitlesUnpause() override { mLog.push_back("subtitles unpause"); }
    void Report(const char* line) override { mLog.push_back(line); }

    SoundtrackEmitter mEmitter;
    bool mHasAudio = true;
    std::int32_t mTime = 40;
    std::vector<std::string> mLog;
};

TEST(CutscenePlayerTest, MoviesFindTheirSoundtrackByTheNameBeforeTheDot) {
    const struct {
        const char* name;
        const char* category;
        const char* event;
    } cases[] = {
        {"PassportIce.vp6", "cutscenes", "passport_ice"},
        {"Passport", "cutscenes", "passport_explaination"},  // the first row it begins
        {"VantorLogo", "logomovie", "brimbo_logo"},
        {"DunmoorLogo.en.vp6", "cutscenes", "qv_logo"},
    };
    for (const auto& c : cases) {
        // A new host for each movie, so its event list and the front of its log belong to that
        // movie alone.
        SoundtrackHost host;
        CutscenePlayer player(host);
        EXPECT_TRUE(player.PlayByMovieName(c.name));
        EXPECT_EQ(host.mEmitter.mCategory, C(c.category)) << c.name;
        EXPECT_EQ(host.mEmitter.mEvents, std::vector<std::uint32_t>{C(c.event)}) << c.name;
        EXPECT_EQ(host.mLog.front(), "fmv-in 0");
    }
    SoundtrackHost host;
    CutscenePlayer player(host);
    // A movie without a row still counts as started: event 0 is played and the answer is true.
    EXPECT_TRUE(player.PlayByMovieName("Credits.vp6"));
    EXPECT_EQ(host.mEmitter.mEvents, std::vector<std::uint32_t>{0});

    SoundtrackHost silent;
    silent.mHasAudio = false;
    CutscenePlayer none(silent);
    EXPECT_FALSE(none.Play(C("cutscenes"), C("qv_logo")));
    // The player answers -1 for "no position", while the sync object turns it into 0 and calls the
    // audio finished, so the picture gets a usable time even without sound.
    EXPECT_EQ(none.GetStreamCurrentTime(), -1);
    EXPECT_TRUE(CutScene_AudioSync(none).IsAudioFinished());
    EXPECT_EQ(CutScene_AudioSync(none).GetStreamCurrentTime(), 0);
}

TEST(CutscenePlayerTest, ASoundtrackThatDoesNotStartIsRetriedFiveTimes) {
    SoundtrackHost host;
    CutscenePlayer player(host);
    host.mEmitter.mSounds = false;  // an event the runtime does not find: refused, never retried
    EXPECT_FALSE(player.Play(C("cutscenes"), C("passport_deco")));
    player.Update(0);
    // Still the one attempt made by Play(): the update adds none, as a refused start leaves no
    // hash to retry.
    EXPECT_EQ(host.mEmitter.mEvents.size(), 1u);
    EXPECT_EQ(player.GetLastPlayedHash(), 0u);

    host.mEmitter.mSounds = true;
    host.mEmitter.mEvents.clear();
    ASSERT_TRUE(player.Play(C("cutscenes"), C("passport_deco")));
    host.mEmitter.mSounds = false;  // it drops out before its stream shows a position
    host.mEmitter.mPlaying = false;
    // Eight updates, three more than the retries allowed, show that the player gives up. Retries
    // are numbered from 0, so the fifth is logged as #4.
    for (int step = 0; step < 8; ++step) {
        player.Update(step * 40);
    }
    EXPECT_EQ(host.mEmitter.mEvents.size(), 6u);  // the start and five retries
    EXPECT_EQ(host.mLog.back(), "Cutscene player failed - Retry #4\n");
    EXPECT_EQ(player.GetLastPlayedHash(), 0u);

    host.mEmitter.mSounds = true;
    ASSERT_TRUE(player.Play(C("cutscenes"), C("passport_deco")));
    player.Update(400);
    // The hash is 0 after giving up as well; it is the event count, up by just this start, that
    // shows no retry was made.
    EXPECT_EQ(player.GetLastPlayedHash(), 0u);  // confirmed by its stream position
    EXPECT_EQ(host.mEmitter.mEvents.size(), 7u);
}

TEST(CutscenePlayerTest, ADelayedStartHoldsTheSoundAndADelayedStopEndsIt) {
    SoundtrackHost host;
    CutscenePlayer player(host);
    CutScene_AudioSync sync(player);
    // Delays count from the time of the last update, so this one makes the start due at 1000 +
    // 2000 = 3000.
    player.Update(1000);
    ASSERT_TRUE(player.DelayedStart(C("intro"), 2000));
    // The sound is started at once and held, not started late; the update at 3000 only has to
    // release it.
    EXPECT_TRUE(host.mEmitter.mPaused);
    EXPECT_EQ(player.GetStreamCurrentTime(), -1);
    // While the start is pending the picture sees position 0 instead of the player's -1.
    EXPECT_EQ(sync.GetStreamCurrentTime(), 0);
    player.Update(2999);
    EXPECT_TRUE(host.mEmitter.mPaused);
    player.Update(3000);
    EXPECT_FALSE(host.mEmitter.mPaused);
    EXPECT_EQ(host.mLog.back(), "subtitles unpause");
    EXPECT_EQ(sync.GetStreamCurrentTime(), 40);

    // A stop 500 ms on, even with another delayed start pending.
    ASSERT_TRUE(player.DelayedStart(C("intro"), 2000));
    // Counted from the update at 3000: the stop is due at 3500, before the second start at 5000,
    // and cancels it.
    player.DelayedStop(500);
    player.Update(3499);
    // Playing although still held: a paused soundtrack counts as playing.
    EXPECT_TRUE(player.IsPlaying());
    player.Update(3500);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(host.mLog.back(), "subtitles end");
    EXPECT_EQ(player.GetStreamCurrentTime(), 40);  // no start pending any more
    EXPECT_TRUE(sync.IsAudioFinished());
}

}  // namespace
