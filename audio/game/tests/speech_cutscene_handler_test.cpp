// Speech lines' cut-scene blocks, with and without the cut-scene manager.
#include "audio/game/speech_cutscene_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/clocks/dispatcher.h"
#include "framework/services/game_audio_services.h"
#include "tools/formats/sequence_writer.h"
#include "world/corvel_igc/corvel_manager.h"

namespace {

using CorvelHandler = SpeechUserDataHandler::CorvelHandler;

// Builds a block as the handler receives it: a four-byte hash of the name, then the binary
// sequence. The length sets the sequence's wait, and padTo adds zeros up to that size but never
// shortens a longer sequence.
std::vector<std::uint8_t> SpeechBlock(const char* name, float length = 0.5f, std::size_t padTo = 0) {
    std::string error;
    std::vector<std::uint8_t> bin = Tools::WriteSequenceBin(
        std::string("name ") + name + "\nCameraCreate 1 Shot 0\nSequenceWait " + std::to_string(length) + "\n", error);
    EXPECT_EQ(error, "");
    if (bin.size() < padTo) {
        bin.resize(padTo, 0);
    }
    return Tools::WriteSpeechCutsceneBlock(audio::SoundNameHash(name), bin);
}

TEST(SpeechCutsceneTest, WithoutACutsceneManagerTheBlockEndsAtOnce) {
    // The case only means something while no manager is registered, so the test stops here if one
    // is.
    ASSERT_EQ(Service<iCutsceneServices>::Get(), nullptr);
    CorvelHandler handler;
    const std::vector<std::uint8_t> block = SpeechBlock("Line");
    EXPECT_FALSE(handler.Begin(block.data(), block.size()));
    EXPECT_FALSE(handler.Process());
    // Abort must also be accepted when Begin has started nothing.
    handler.Abort();
}

class SpeechCutsceneManagerTest : public testing::Test {
protected:
    // At 0.1 a step, the default wait of 0.5 lasts about five steps, so the ten Process calls in
    // the first test leave a margin.
    void SetUp() override { KRELL::Clocks::Dispatcher::SetSimRate(0.1f); }
    void TearDown() override { KRELL::Clocks::Dispatcher::SetSimRate(mPreviousRate); }
    // Initialised while the fixture is constructed, before SetUp changes the rate. The rate is
    // global, so without restoring it later tests would run at 0.1.
    float mPreviousRate = KRELL::Clocks::Dispatcher::GetSimRate();
    NQCorvelManager mManager;
};

TEST_F(SpeechCutsceneManagerTest, ALineRunsItsCutsceneUntilItEndsAndTakesTheBinaryBack) {
    CorvelHandler handler;
    std::vector<std::uint8_t> block = SpeechBlock("Line");
    ASSERT_TRUE(handler.Begin(block.data(), block.size()));
    block.assign(block.size(), 0xEE);  // the handler keeps its own copy
    EXPECT_TRUE(mManager.IsIGCRunning());
    EXPECT_EQ(mManager.m_CutsceneState, NQCorvelManager::IDLE) << "a speech cut-scene keeps the game's state";
    EXPECT_TRUE(handler.Process());
    for (int i = 0; i < 10; ++i) {
        mManager.Process();
    }
    EXPECT_FALSE(handler.Process());
    EXPECT_FALSE(mManager.RequestCutsceneByHash(audio::SoundNameHash("Line"), true, true))
        << "the manager no longer holds the handler's buffer";
}

TEST_F(SpeechCutsceneManagerTest, AbortStopsTheCutscene) {
    CorvelHandler handler;
    // The wait is long and the manager is never stepped here, so only Abort can have ended the
    // cut-scene.
    const std::vector<std::uint8_t> block = SpeechBlock("Long", 60.0f);
    ASSERT_TRUE(handler.Begin(block.data(), block.size()));
    handler.Abort();
    EXPECT_FALSE(mManager.IsIGCRunning());
    EXPECT_FALSE(handler.Process());
}

TEST_F(SpeechCutsceneManagerTest, BadBlocksEndAtOnceAndLeaveNothingBehind) {
    CorvelHandler handler;
    std::vector<std::uint8_t> wrongHash = SpeechBlock("Line");
    // Changes the stored hash so that it no longer matches the name in the sequence. The request
    // that follows uses the real name's hash, to show that the refused block was not left with the
    // manager.
    wrongHash[0] ^= 0x01;
    EXPECT_FALSE(handler.Begin(wrongHash.data(), wrongHash.size()));
    EXPECT_FALSE(mManager.RequestCutsceneByHash(audio::SoundNameHash("Line"), true, true));

    std::vector<std::uint8_t> badVersion = SpeechBlock("Line");
    // The 4 skips the hash, so this changes byte 7 of the sequence itself.
    badVersion[4 + 7] = 2;
    EXPECT_FALSE(handler.Begin(badVersion.data(), badVersion.size()));

    const std::vector<std::uint8_t> good = SpeechBlock("Line");
    // Tries every shorter size, including those that end inside the hash. The full size is left
    // out because that block would start.
    for (std::size_t size = 0; size < good.size(); ++size) {
        EXPECT_FALSE(handler.Begin(good.data(), size)) << size;
    }
    EXPECT_FALSE(handler.Begin(nullptr, 100));

    // The limit applies to the sequence without its hash: 2,048 bytes make a block of 2,052, which
    // is accepted, and one byte more is refused.
    const std::vector<std::uint8_t> largest = SpeechBlock("Big", 0.5f, CorvelHandler::kMaxSequenceBytes);
    EXPECT_EQ(largest.size(), 4 + CorvelHandler::kMaxSequenceBytes);
    EXPECT_TRUE(handler.Begin(largest.data(), largest.size()));
    // Ends the accepted cut-scene first, so that the refusal below is due to size and not to one
    // still running.
    handler.Abort();
    const std::vector<std::uint8_t> oversized = SpeechBlock("Big", 0.5f, CorvelHandler::kMaxSequenceBytes + 1);
    EXPECT_FALSE(handler.Begin(oversized.data(), oversized.size())) << "over 2,048 bytes is refused, not cut";
}

}  // namespace
