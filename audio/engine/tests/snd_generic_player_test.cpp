/*
 * Drives the generic player through its static calls and checks both the codes they return and the
 * fields they leave in the player. The first tests use bare players with no stream, and call the
 * parse function directly with chosen byte counts. The fixture's test instead starts the disc and
 * the engine, opens a stream for its player, and polls GetPlayStatus until the file is over.
 */
#include "audio/engine/streams/snd_generic_player.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "assets/tests/file_test_disc.h"
#include "audio/engine/tests/engine_start.h"
#include "audio/engine/tests/generic_player_stream.h"
#include "platform/os/os_thread.h"

namespace snd_generic_player_test {

using Snd::GenericPlayer;

TEST(GenericPlayer, ANullPlayerIsRefusedEverywhere) {
    Snd::Status status = Snd::STATUS_PLAYING;
    char data[4] = {};
    EXPECT_EQ(GenericPlayer::PlayFile(nullptr, "a"), Snd::kGenericNullPlayer);
    EXPECT_EQ(GenericPlayer::PlayMem(nullptr, data, 4), Snd::kGenericNullPlayer);
    EXPECT_EQ(GenericPlayer::Pause(nullptr), Snd::kGenericNullPlayer);
    EXPECT_EQ(GenericPlayer::Resume(nullptr), Snd::kGenericNullPlayer);
    EXPECT_EQ(GenericPlayer::Stop(nullptr), Snd::kGenericNullPlayer);
    EXPECT_EQ(GenericPlayer::SetVolume(nullptr, 0.5f), Snd::kGenericNullPlayer);
    EXPECT_EQ(GenericPlayer::GetPlayStatus(nullptr, &status), Snd::kGenericNullPlayer);
    // Still the value set at the top: a refused query leaves the caller's variable unwritten.
    EXPECT_EQ(status, Snd::STATUS_PLAYING);
    GenericPlayer noContext;
    EXPECT_EQ(GenericPlayer::PlayFile(&noContext, "a"), Snd::kGenericNullPlayer);
}

TEST(GenericPlayer, WithoutHandlersAMemoryImageIsRefusedAndAFileIsOverAtThirtyFourBytes) {
    GenericPlayer player;
    char data[64] = {};
    EXPECT_EQ(GenericPlayer::PlayMem(&player, data, 0), 0);
    EXPECT_EQ(player.status, Snd::STATUS_OVER);
    // The empty play above already left STATUS_OVER, so the status is reset to show that the
    // refused call sets it too.
    player.status = Snd::STATUS_STOPPED;
    EXPECT_EQ(GenericPlayer::PlayMem(&player, data, 64), Snd::kGenericRefused);
    EXPECT_EQ(player.status, Snd::STATUS_OVER);

    GenericPlayer file;
    // Starts at 99 so that the zero checked below must have been written by the parser.
    unsigned long consumed = 99;
    EXPECT_EQ(Snd::gp_GenericParser(data, 33, 1, &file, 0, 0, &consumed), OrvikFile::Stream::kParseNeedMore);
    EXPECT_EQ(consumed, 0u);
    EXPECT_EQ(file.status, Snd::STATUS_STOPPED);
    // One byte more than the call before turns "need more" into "last chunk"; neither call
    // consumes anything.
    EXPECT_EQ(Snd::gp_GenericParser(data, 34, 1, &file, 0, 0, &consumed), OrvikFile::Stream::kParseLastChunk);
    EXPECT_EQ(file.status, Snd::STATUS_OVER);
    EXPECT_EQ(consumed, 0u);

    // Paused without a handler, a resume leaves the player stopped.
    player.status = Snd::STATUS_PAUSED;
    EXPECT_EQ(GenericPlayer::Resume(&player), 0);
    EXPECT_EQ(player.status, Snd::STATUS_STOPPED);
    EXPECT_EQ(GenericPlayer::SetVolume(&player, 0.25f), 0);
    EXPECT_FLOAT_EQ(player.volume, 0.25f);
}

// Files come through a parse stream over the disc.
class GenericPlayerFile : public file_test::StartedDiscFixture {
protected:
    void SetUp() override {
        StartedDiscFixture::SetUp();
        engine_start::Start();
        ASSERT_TRUE(engine_start::OpenGenericPlayerStream(mPlayer, mBlock));
    }
    // Runs even when an ASSERT in SetUp fails, so the stream may be null here. The player is
    // stopped before its stream is destroyed, and the engine and disc go down in the reverse of
    // their starting order.
    void TearDown() override {
        GenericPlayer::Stop(&mPlayer);
        if (mPlayer.stream != nullptr) {
            OrvikFile::Stream::Destroy(mPlayer.stream);
        }
        engine_start::Stop();
        StartedDiscFixture::TearDown();
    }
    std::vector<std::uint8_t> mBlock;
    GenericPlayer mPlayer;
};

TEST_F(GenericPlayerFile, AFileNoHandlerTakesEndsOverAndTheNextMayPlay) {
    Write("tune.bin", file_test::Pattern(200));
    ASSERT_EQ(GenericPlayer::PlayFile(&mPlayer, "tune.bin"), 0);
    EXPECT_NE(mPlayer.requestId, 0);
    EXPECT_NE(mPlayer.firstTick.function, nullptr);  // asked on every tick until a handler comes
    EXPECT_EQ(mPlayer.fileParameter, -1);
    // While the request is read, another file is refused.
    Snd::Status status = Snd::STATUS_PLAYING;
    // The file may be over by this first query, so a busy answer is expected only while it is not.
    if (GenericPlayer::GetPlayStatus(&mPlayer, &status) == 0 && status != Snd::STATUS_OVER) {
        EXPECT_EQ(GenericPlayer::PlayFile(&mPlayer, "tune.bin"), Snd::kGenericBusy);
    }
    // The bound makes a player that never finishes fail the check below instead of hanging the
    // test.
    for (int pass = 0; pass < 50 && status != Snd::STATUS_OVER; ++pass) {
        Host::SettleThreads();
        ASSERT_EQ(GenericPlayer::GetPlayStatus(&mPlayer, &status), 0);
    }
    EXPECT_EQ(status, Snd::STATUS_OVER);
    EXPECT_EQ(mPlayer.requestId, 0);
    EXPECT_EQ(mPlayer.firstTick.function, nullptr);
    // Accepted only because the finished file left the player free; the 7 replaces the default
    // parameter of -1 seen above.
    ASSERT_EQ(GenericPlayer::PlayFile(&mPlayer, "tune.bin", 0, 7), 0);
    EXPECT_EQ(mPlayer.fileParameter, 7);
    EXPECT_EQ(GenericPlayer::Stop(&mPlayer), 0);
    EXPECT_EQ(mPlayer.status, Snd::STATUS_STOPPED);
    EXPECT_EQ(mPlayer.instance, nullptr);
}

}  // namespace snd_generic_player_test
