// The movie library's player over the chunk stream reader and a disc of our own movie files: chunk
// routing, the first frame, pacing, audio sync, pausing and restarts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/tests/file_test_disc.h"
#include "framework/clocks/clocks.h"
#include "framework/movie/av_player.h"
#include "framework/movie/tests/fake_sound_engine.h"
#include "framework/movie/tests/movie_memory.h"
#include "framework/movie/tests/test_vp6_backend.h"
#include "framework/movie/vp6_codec.h"
#include "platform/os/os_report.h"
#include "platform/os/os_time.h"
#include "tests/support/wait_until.h"
#include "tools/formats/movie_writer.h"

namespace movie_player_test {

using Bytes = std::vector<std::uint8_t>;
using movie_test::FakeSoundEngine;

constexpr int kVideoBuffer = 0x100000;

// A 25-frames-a-second movie whose frame i has the seed i; an audio chunk after every frame, and a
// chunk of no one's between the first two frames.
Bytes Movie(int frames, bool withAudio = true) {
    Tools::MovieWriter writer;
    writer.Header(16, 8, 25, 1);
    for (int i = 0; i < frames; ++i) {
        const Bytes payload = {static_cast<std::uint8_t>(i), 1, 2};
        i == 0 ? writer.KeyFrame(payload) : writer.Frame(payload);
        if (withAudio) {
            writer.Chunk("SCdt", Bytes(12, static_cast<std::uint8_t>(i)));
        }
        if (i == 0) {
            writer.Chunk("XXzz", Bytes(4, 0));
            writer.Chunk("Mzzz", Bytes(4, 0));  // an 'M' chunk the codec does not know
        }
    }
    return writer.Bytes();
}

class MoviePlayer : public file_test::StartedDiscFixture {
protected:
    void SetUp() override {
        StartedDiscFixture::SetUp();
        KRELL::Clocks::Time::Reset();
        (void)KRELL::Clocks::Time::GetTime();  // time 0 is now
    }

    // Frames of the player up to its end: the seeds the decoder was given.
    static std::vector<int> PlayToEnd(MOVRA::AV_PLAYER& player, MOVRA::FRAME* first) {
        std::vector<int> shown;
        for (MOVRA::FRAME* frame = first; frame != nullptr; frame = player.GetFrame(0.0f)) {
            shown.push_back(MOVRA::FRAME::m_Shp->data[48 * 112 + 48]);
            player.Decoder()->ReleaseFrame(frame);
            if (shown.size() > 100) {
                break;
            }
        }
        return shown;
    }

    movie_test::ScopedMovieHeap heap;
    movie_test::TestVp6Backend backend;
};

TEST_F(MoviePlayer, StreamsVideoToTheDecoderAndSoundToTheSoundEngine) {
    Write("Movies/EN-GB/intro.vp6", Movie(4));
    FakeSoundEngine sound;
    {
        MOVRA::AV_PLAYER player("Movies/EN-GB/intro.vp6", kVideoBuffer, MOVRA::STREAM, MOVRA::SOUND_ON, nullptr);
        MOVRA::FRAME* first = player.GetFirstFrame(1, 33);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(player.CurrentFrame(), 2u);
        EXPECT_EQ(player.GetSubtitle(), nullptr);  // nothing builds a table
        ASSERT_NE(player.AudioPlayer(), nullptr);
        // The sound stream on the audio tap, queued held and released at once.
        ASSERT_GE(sound.log.size(), 3u);
        EXPECT_EQ(sound.log[0], "create 1 30 1030");
        EXPECT_EQ(sound.log[2], "hold 77 0 (critical)");
        EXPECT_EQ(sound.log[3], "pitch 4096 (critical)");

        EXPECT_EQ(PlayToEnd(player, first), (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(backend.decoded, (std::vector<int>{0, 1, 2, 3}));
        // Every "SC" chunk reached the audio tap, in order.
        std::vector<int> audio;
        while (STREAMCHUNKHDR* chunk = STREAM_get(sound.lastTap)) {
            audio.push_back(reinterpret_cast<const std::uint8_t*>(chunk)[8]);
            STREAM_release(sound.lastTap, chunk);
        }
        EXPECT_EQ(audio, (std::vector<int>{0, 1, 2, 3}));
    }
    EXPECT_EQ(sound.log.back(), "destroy 1");
    EXPECT_EQ(movie_test::MovieHeap::outstanding, 0);
}

TEST_F(MoviePlayer, PlaysSilentlyWhenTheSoundEngineIsNotStarted) {
    Write("m.vp6", Movie(3));
    FakeSoundEngine sound;
    sound.inited = false;
    MOVRA::AV_PLAYER player("m.vp6", kVideoBuffer, MOVRA::STREAM, MOVRA::SOUND_ON, nullptr);
    EXPECT_EQ(player.SoundMode(), MOVRA::SOUND_OFF);
    MOVRA::FRAME* first = player.GetFirstFrame(1, 33);
    EXPECT_EQ(player.AudioPlayer(), nullptr);
    EXPECT_EQ(PlayToEnd(player, first), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(sound.log.empty());
}

TEST_F(MoviePlayer, SoundFromItsOwnFileGoesThroughItsOwnStream) {
    Write("v.vp6", Movie(2, false));
    Write("a.snd", Tools::MovieWriter().Chunk("SCdt", Bytes(8, 5)).Chunk("MV0K", Bytes(3, 9)).Bytes());
    FakeSoundEngine sound;
    MOVRA::AV_PLAYER player("v.vp6", kVideoBuffer, "a.snd", 204800, MOVRA::STREAM, MOVRA::SOUND_ON);
    MOVRA::FRAME* first = player.GetFirstFrame(1, 33);
    EXPECT_EQ(PlayToEnd(player, first), (std::vector<int>{0, 1}));
    std::vector<int> audio;
    EXPECT_TRUE(test_wait::Until([&] {
        if (STREAMCHUNKHDR* chunk = STREAM_get(sound.lastTap)) {
            audio.push_back(reinterpret_cast<const std::uint8_t*>(chunk)[8]);
            STREAM_release(sound.lastTap, chunk);
        }
        return !audio.empty();
    }));
    EXPECT_EQ(audio, std::vector<int>{5});
}

TEST_F(MoviePlayer, MoviesWithoutAPlayableHeaderHaveNoFirstFrame) {
    struct Case {
        const char* what;
        Bytes movie;
    };
    const std::vector<Case> cases = {
        {"no header", Tools::MovieWriter().KeyFrame({1, 2, 3}).Bytes()},
        {"denominator 0", Tools::MovieWriter().Header(16, 8, 25, 0).KeyFrame({1, 2, 3}).Bytes()},
        {"height 0", Tools::MovieWriter().Header(16, 0, 25, 1).KeyFrame({1, 2, 3}).Bytes()},
        {"huge", Tools::MovieWriter().Header(40000, 40000, 25, 1).KeyFrame({1, 2, 3}).Bytes()},
    };
    for (const Case& c : cases) {
        Write("bad.vp6", c.movie);
        {
            MOVRA::AV_PLAYER player("bad.vp6", kVideoBuffer, MOVRA::STREAM, MOVRA::SOUND_OFF, nullptr);
            EXPECT_EQ(player.GetFirstFrame(1, 33), nullptr) << c.what;
        }
        EXPECT_EQ(movie_test::MovieHeap::outstanding, 0) << c.what;
    }
    Host::ReportCapture report;
    MOVRA::AV_PLAYER missing("nothing-here.vp6", kVideoBuffer, MOVRA::STREAM, MOVRA::SOUND_OFF, nullptr);
    EXPECT_EQ(missing.GetFirstFrame(1, 33), nullptr);
}

// Every prefix of a memory movie plays what it holds and ends: nothing is read past the block.
TEST_F(MoviePlayer, TruncatedMemoryMoviesEndCleanly) {
    const Bytes movie = Movie(3);
    for (std::size_t n = 0; n <= movie.size(); ++n) {
        const Bytes prefix(movie.begin(), movie.begin() + static_cast<std::ptrdiff_t>(n));
        {
            MOVRA::AV_PLAYER player(prefix.data(), static_cast<int>(n), 0x8000, nullptr, 0, 0, MOVRA::FROM_MEM,
                                    MOVRA::SOUND_OFF);
            const std::vector<int> shown = PlayToEnd(player, player.GetFirstFrame(1, 33));
            EXPECT_LE(shown.size(), 3u) << n;
        }
        ASSERT_EQ(movie_test::MovieHeap::outstanding, 0) << n;
    }
}

TEST_F(MoviePlayer, GoalFrameFollowsTheClockAndPausingHoldsIt) {
    const Bytes movie = Movie(60, false);
    MOVRA::AV_PLAYER player(movie.data(), static_cast<int>(movie.size()), kVideoBuffer, nullptr, 0, 0, MOVRA::FROM_MEM,
                            MOVRA::SOUND_OFF);
    MOVRA::FRAME* first = player.GetFirstFrame(1, 0);  // no latency: the goal is the clock's
    player.Decoder()->ReleaseFrame(first);
    EXPECT_FALSE(player.IsTimeForDecode());  // frame 2 at time 0
    Host::Clock::AdvanceMilliseconds(120);
    EXPECT_TRUE(player.IsTimeForDecode());
    EXPECT_NEAR(player.GoalFrame(), 3.0f, 1e-4f);

    player.Pause();
    EXPECT_TRUE(player.IsPaused());
    Host::Clock::AdvanceMilliseconds(1000);
    player.UnPause();
    EXPECT_TRUE(player.IsTimeForDecode());
    EXPECT_NEAR(player.GoalFrame(), 3.0f, 1e-4f);  // the paused second does not count
}

// The engine's latency is taken off the sound's position; a negative figure is its "not supported" code
// (the host's driver answers -15) and takes nothing off.
TEST_F(MoviePlayer, AudioAheadMovesTheReferenceOnceTheSmoothedErrorIsTooLarge) {
    struct Case {
        int latency;
        int subtracted;
    };
    for (const Case c : {Case{10, 10}, Case{-15, 0}}) {
        SCOPED_TRACE(c.latency);
        Write("m.vp6", Movie(5));
        FakeSoundEngine sound;
        sound.latency = c.latency;
        MOVRA::AV_PLAYER player("m.vp6", kVideoBuffer, MOVRA::STREAM, MOVRA::SOUND_ON, nullptr);
        MOVRA::FRAME* first = player.GetFirstFrame(1, 33);
        ASSERT_NE(first, nullptr);
        player.Decoder()->ReleaseFrame(first);
        const std::int32_t ref = player.ReferenceMs();
        std::vector<std::int32_t> errors;
        for (int update = 1; update <= 3; ++update) {
            Host::Clock::AdvanceMilliseconds(40);
            const std::int32_t now = static_cast<std::int32_t>(KRELL::Clocks::Time::GetTime());
            sound.position = now - ref + 100 + c.subtracted;  // the sound plays 100 ms ahead of the clock
            (void)player.SyncedAudioTime();
            errors.push_back(player.FilteredError());
        }
        EXPECT_EQ(errors, (std::vector<std::int32_t>{100, 188, 0}));
        EXPECT_EQ(player.ReferenceMs(), ref - 265 / 8);

        // A position that does not advance is not an update.
        const std::int32_t moved = player.ReferenceMs();
        (void)player.SyncedAudioTime();
        EXPECT_EQ(player.ReferenceMs(), moved);
        EXPECT_EQ(player.FilteredError(), 0);
    }
}

TEST_F(MoviePlayer, SpeedIsCappedAndPausingStopsTheSound) {
    Write("m.vp6", Movie(3));
    FakeSoundEngine sound;
    MOVRA::AV_PLAYER player("m.vp6", kVideoBuffer, MOVRA::STREAM, MOVRA::SOUND_ON, nullptr);
    ASSERT_NE(player.GetFirstFrame(1, 33), nullptr);
    sound.log.clear();
    player.SetSpeed(0x5000);
    player.Pause();
    player.UnPause();
    EXPECT_EQ(sound.log,
              (std::vector<std::string>{"pitch 16384 (critical)", "pitch 0 (critical)", "pitch 4096 (critical)"}));
}

// An outside audio clock gives the time; the player's own sound is never started or slowed.
class FixedClock final : public MOVRA::iAV_PLAYER_ExternalAudioSync {
public:
    std::int32_t GetAudioTime() override { return time; }
    std::int32_t time = 0;
};

TEST_F(MoviePlayer, AnOutsideAudioClockLeadsThePicture) {
    Write("m.vp6", Movie(3));
    FakeSoundEngine sound;
    FixedClock clock;
    MOVRA::AV_PLAYER player("m.vp6", kVideoBuffer, MOVRA::STREAM, MOVRA::SOUND_ON, &clock);
    ASSERT_NE(player.GetFirstFrame(1, 0), nullptr);
    for (const std::string& call : sound.log) {
        EXPECT_EQ(call.rfind("hold", 0), std::string::npos) << call;
        EXPECT_EQ(call.rfind("pitch", 0), std::string::npos) << call;
    }
    clock.time = 400;  // far ahead: the reference jumps by an eighth of the error
    EXPECT_EQ(player.SyncedAudioTime(), 50);
    EXPECT_EQ(player.FilteredError(), 0);
    EXPECT_EQ(player.ReferenceMs(), -50);
}

TEST_F(MoviePlayer, RestartPlaysAMemoryMovieFromItsStart) {
    const Bytes movie = Movie(2, false);
    MOVRA::AV_PLAYER player(movie.data(), static_cast<int>(movie.size()), kVideoBuffer, nullptr, 0, 0, MOVRA::FROM_MEM,
                            MOVRA::SOUND_OFF);
    EXPECT_EQ(PlayToEnd(player, player.GetFirstFrame(1, 33)), (std::vector<int>{0, 1}));
    player.restart();
    EXPECT_EQ(PlayToEnd(player, player.GetFrame(0.0f)), (std::vector<int>{0, 1}));
    EXPECT_EQ(MOVRA::sVideoData, movie.data());
}

// A memory movie with sound: each start over gives the sound a new stream on the new request, released at
// once, and its chunks reach the tap again from the first.
TEST_F(MoviePlayer, AMemoryMovieRestartsItsSoundWithThePicture) {
    const Bytes movie = Movie(2);
    FakeSoundEngine sound;
    MOVRA::AV_PLAYER player(movie.data(), static_cast<int>(movie.size()), kVideoBuffer, nullptr, 0, 0, MOVRA::FROM_MEM,
                            MOVRA::SOUND_ON);
    const auto drain = [&sound] {
        std::vector<int> audio;
        while (STREAMCHUNKHDR* chunk = STREAM_get(sound.lastTap)) {
            audio.push_back(reinterpret_cast<const std::uint8_t*>(chunk)[8]);
            STREAM_release(sound.lastTap, chunk);
        }
        return audio;
    };
    MOVRA::FRAME* first = player.GetFirstFrame(1, 33);
    ASSERT_NE(player.AudioPlayer(), nullptr);
    EXPECT_EQ(PlayToEnd(player, first), (std::vector<int>{0, 1}));
    EXPECT_EQ(drain(), (std::vector<int>{0, 1}));
    sound.log.clear();
    player.restart();
    ASSERT_EQ(sound.log.size(), 4u);
    EXPECT_EQ(sound.log[0], "destroy 1");
    EXPECT_EQ(sound.log[1], "create 1 30 1030");
    EXPECT_EQ(sound.log[2].rfind("queue ", 0), 0u) << sound.log[2];
    EXPECT_EQ(sound.log[3], "hold 77 0 (critical)");
    EXPECT_EQ(PlayToEnd(player, player.GetFrame(0.0f)), (std::vector<int>{0, 1}));
    EXPECT_EQ(drain(), (std::vector<int>{0, 1}));
}

}  // namespace movie_player_test
