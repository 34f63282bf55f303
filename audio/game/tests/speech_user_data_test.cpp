// The user data of speech streams: subtitle records to the subtitle display, the cut-scene record to its
// handler, other formats ignored, and blocks that run short cut where they end.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "audio/game/speech_cutscene_handler.h"
#include "audio/runtime/brisel/stream_header.h"
#include "framework/services/game_audio_services.h"
#include "frontend/engine/overlays/subtitles.h"
#include "tools/formats/sequence_writer.h"
#include "tools/sound/speech_bank_writer.h"
#include "tools/sound/speech_user_data_writer.h"
#include "world/corvel_igc/corvel_manager.h"

namespace {

constexpr std::uint32_t kSub3 = SpeechUserDataHandler::kSubtitle;
constexpr std::uint32_t kMul2 = SpeechUserDataHandler::kMulti;

class HeardSubtitles final : public FE::SubtitleCallbacks {
public:
    void OnMultiSubtitleStart(const char* data, int size) override { mHeard.emplace_back(data, data + size); }
    std::vector<std::string> mHeard;
};

std::vector<std::uint8_t> Text(const char* text) {
    return std::vector<std::uint8_t>(text, text + std::char_traits<char>::length(text));
}

TEST(SpeechUserDataTest, SubtitleRecordsReachTheDisplayInOrderAndOtherTagsAndFormatsAreSkipped) {
    SpeechUserDataHandler handler;
    EXPECT_EQ(audio::g_pUserDataNotifier, &handler);
    std::vector<std::uint8_t> block = Tools::WriteSpeechUserData(
        {{kSub3, Text("one")}, {0x4C495053, Text("lips")}, {kMul2, Text("two")}, {kSub3, {}}});
    handler.UserDataNotify(block.data(), static_cast<int>(block.size()));  // nobody registered: nothing

    HeardSubtitles heard;
    handler.SetSubtitleCallbacks(&heard);
    handler.UserDataNotify(block.data(), static_cast<int>(block.size()));
    EXPECT_EQ(heard.mHeard, (std::vector<std::string>{"one", "two", ""}));

    heard.mHeard.clear();
    const std::vector<std::uint8_t> old = Tools::WriteSpeechUserData({{kSub3, Text("one")}}, 1);
    handler.UserDataNotify(const_cast<std::uint8_t*>(old.data()), static_cast<int>(old.size()));
    std::vector<std::uint8_t> other = block;
    other[0] = 'B';
    handler.UserDataNotify(other.data(), static_cast<int>(other.size()));
    EXPECT_TRUE(heard.mHeard.empty());

    // Without a cut-scene manager a line's cut-scene ends at once.
    const std::vector<std::uint8_t> cutscene =
        Tools::WriteSpeechUserData({{SpeechUserDataHandler::kCutscene, {0, 0, 0, 1, 9, 9}}});
    handler.UserDataNotify(const_cast<std::uint8_t*>(cutscene.data()), static_cast<int>(cutscene.size()));
    EXPECT_FALSE(handler.GetCorvelHandler().IsActive());
    handler.Process();
}

// A second speech player (a test's, a tool's) takes the blocks while it lives and gives them back when it goes,
// in whatever order the handlers end.
TEST(SpeechUserDataTest, WhenTheReceivingHandlerGoesTheNewestLeftReceivesAgain) {
    const void* gone = nullptr;
    {
        SpeechUserDataHandler game;
        gone = &game;
        {
            auto second = std::make_unique<SpeechUserDataHandler>();
            auto third = std::make_unique<SpeechUserDataHandler>();
            EXPECT_EQ(audio::g_pUserDataNotifier, third.get());
            second.reset();  // not the receiver: nothing changes
            EXPECT_EQ(audio::g_pUserDataNotifier, third.get());
            third.reset();
            EXPECT_EQ(audio::g_pUserDataNotifier, &game);
            auto fourth = std::make_unique<SpeechUserDataHandler>();
            EXPECT_EQ(audio::g_pUserDataNotifier, fourth.get());
        }
        EXPECT_EQ(audio::g_pUserDataNotifier, &game);

        class Other final : public audio::IUserDataNotifier {
            void UserDataNotify(void*, int) override {}
        } other;
        {
            SpeechUserDataHandler later;
            audio::RegisterUserDataNotifier(&other);
        }
        EXPECT_EQ(audio::g_pUserDataNotifier, &other);  // a receiver of another kind is left alone
        audio::RegisterUserDataNotifier(&game);
    }
    EXPECT_NE(static_cast<const void*>(audio::g_pUserDataNotifier), gone);  // never left pointing at a gone one
}

TEST(SpeechUserDataTest, ABlockThatRunsShortIsReadOnlyAsFarAsItGoes) {
    SpeechUserDataHandler handler;
    HeardSubtitles heard;
    handler.SetSubtitleCallbacks(&heard);
    const std::vector<std::uint8_t> good =
        Tools::WriteSpeechUserData({{kSub3, Text("first")}, {kMul2, Text("second")}});
    // Every prefix, each in a buffer of exactly its size, so that a read past it is caught.
    for (std::size_t size = 0; size <= good.size(); ++size) {
        std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        heard.mHeard.clear();
        handler.UserDataNotify(cut.data(), static_cast<int>(size));
        const std::size_t whole = size >= good.size() ? 2 : (size >= 16 + 8 + 5 ? 1 : 0);
        EXPECT_EQ(heard.mHeard.size(), whole) << size;
    }
    // A count beyond the records, and a payload length beyond the block.
    std::vector<std::uint8_t> more = good;
    Tools::PatchBe(more, 12, 0xFFFFFFFF, 4);
    heard.mHeard.clear();
    handler.UserDataNotify(more.data(), static_cast<int>(more.size()));
    EXPECT_EQ(heard.mHeard.size(), 2u);
    std::vector<std::uint8_t> longer = good;
    Tools::PatchBe(longer, 16 + 4, 0xFFFFFFF0, 4);
    heard.mHeard.clear();
    handler.UserDataNotify(longer.data(), static_cast<int>(longer.size()));
    EXPECT_TRUE(heard.mHeard.empty());
    handler.UserDataNotify(nullptr, 0);
    handler.UserDataNotify(longer.data(), -1);
}

// What the streamed speech banks carry reaches the display and the cut-scene manager as the stream player
// hands it over: the block up to the section's sound header.
TEST(SpeechUserDataTest, ASpeechBanksLineHandsItsSubtitleToTheDisplayAndItsCutsceneToTheManager) {
    std::string error;
    const std::vector<std::uint8_t> sequence =
        Tools::WriteSequenceBin("name SpeechLine\nCameraCreate 1 Shot 0\nSequenceWait 0.5\n", error);
    ASSERT_EQ(error, "");
    const Tools::SpeechBankLine line{"Classic-Auction-Sold",
                                     "Sold!",
                                     {std::vector<std::int16_t>(3200, 900), 32000},
                                     Tools::SpeechCutsceneOfSequence(sequence)};
    Tools::StreamedBank bank;
    ASSERT_TRUE(Tools::WriteSpeechBank({line}, 1280, bank, error)) << error;
    const audio::BriselRT::StreamHeaderSearch found = audio::BriselRT::FindStreamHeader(
        bank.data.data(), static_cast<std::uint32_t>(std::min<std::size_t>(bank.data.size(), 9216)));
    ASSERT_EQ(found.mError, 0);
    ASSERT_GT(found.mUserDataBytes, 0u);

    NQCorvelManager manager;
    SpeechUserDataHandler handler;
    HeardSubtitles heard;
    handler.SetSubtitleCallbacks(&heard);
    std::vector<std::uint8_t> block(bank.data.begin(), bank.data.begin() + found.mUserDataBytes);
    handler.UserDataNotify(block.data(), static_cast<int>(block.size()));
    ASSERT_EQ(heard.mHeard.size(), 1u);
    const std::string& sub = heard.mHeard[0];
    const auto word = [&sub](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(sub[at])) << 24 |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(sub[at + 1])) << 16 |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(sub[at + 2])) << 8 |
               static_cast<std::uint8_t>(sub[at + 3]);
    };
    EXPECT_EQ(word(0), 1u);    // one line
    EXPECT_EQ(word(8), 100u);  // shown for the line's 100 ms
    EXPECT_EQ(word(16), 5u);
    EXPECT_EQ(sub.size(), 4u + 16u + 10u);
    EXPECT_TRUE(handler.GetCorvelHandler().IsActive()) << "the manager found the cut-scene by its name";
    EXPECT_EQ(handler.GetCorvelHandler().GetHash(), audio::SoundNameHash("SpeechLine"));
    EXPECT_TRUE(manager.IsIGCRunning());
    handler.GetCorvelHandler().Abort();
}

}  // namespace
