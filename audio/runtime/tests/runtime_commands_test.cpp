#include "audio/runtime/brisel/runtime_commands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "audio/runtime/brisel/brisel_main.h"
#include "audio/runtime/tests/runtime_fixture.h"

namespace runtime_commands_test {

namespace rt = audio::BriselRT;
namespace cmd = audio::BriselRT::TbSysCommand;
using runtime_fixture::Event;
using runtime_fixture::kShort;
using runtime_fixture::Sound;

class Commands : public runtime_fixture::Runtime {
protected:
    bool Send(const cmd::Command& command) { return mMain.SystemCommand(command); }
};

TEST_F(Commands, VolumesAreStoredAndReadBackButAnswerFalse) {
    struct Case {
        bool (*set)(rt::BriselMain&, const std::uint32_t&);
        std::uint32_t percent;
        std::uint32_t sfx;
    };
    for (const Case c : {Case{cmd::Do::SetSFXVolume, 150, 100}, Case{cmd::Do::SetUser2Volume, 150, 150},
                         Case{cmd::Do::SetSFXVolume, 40, 40}, Case{cmd::Do::SetMasterVolume, 10, 40}}) {
        EXPECT_FALSE(c.set(mMain, c.percent)) << c.percent;
        std::uint32_t sfx = 0;
        EXPECT_TRUE(Send(cmd::GetSFXVolume(sfx)));
        EXPECT_EQ(sfx, c.sfx) << c.percent;
    }
    EXPECT_FALSE(Send(cmd::SetMusicVolume(250)));
    std::uint32_t music = 0;
    EXPECT_TRUE(Send(cmd::GetMusicVolume(music)));
    EXPECT_EQ(music, 100u);
    EXPECT_TRUE(Send(cmd::ToggleUser2(false)));
    EXPECT_EQ(mMain.GetSoundManager().mVolumeToggles[rt::eEffectsVolume], 0);
}

TEST_F(Commands, CategoriesRegisterAndLeaveThroughCommands) {
    Tools::CategoryLayout layout;
    layout.bankName = "Game/tones";
    layout.events = {Event(1, {Sound(kShort)})};
    runtime_fixture::ConsoleImage image("category", Tools::WriteCategoryImage(layout));
    std::uint32_t slot = 0;
    const rt::TRegisterCategoryDataInfo info{nullptr, image.Data(), static_cast<int>(image.Bytes().size()), &slot, 7};
    ASSERT_TRUE(Send(cmd::FixUpCategoryData(info)));
    ASSERT_TRUE(Send(cmd::RegisterFixedUpCategoryData(info)));
    EXPECT_EQ(slot, 1u);
    int bank = -1;
    EXPECT_TRUE(Send(cmd::RegisterMemoryBankData(
        {"Game/tones", reinterpret_cast<char*>(mBank->Data()), static_cast<int>(mBank->Bytes().size()), &bank})));
    EXPECT_EQ(bank, 0);

    EXPECT_TRUE(Send(cmd::DoesEventExistInCategory(rt::TbAudioEvent(slot, 1))));
    EXPECT_FALSE(Send(cmd::DoesEventExistInCategory(rt::TbAudioEvent(slot, 2))));
    EXPECT_FALSE(Send(cmd::DoesEventExistInCategory(rt::TbAudioEvent(0, 1))));
    const int breaks = mCapture.Breaks();
    EXPECT_FALSE(Send(cmd::DoesEventExistInCategory(rt::TbAudioEvent(9, 1))));  // reported
    EXPECT_EQ(mCapture.Breaks(), breaks + 1);

    EXPECT_TRUE(Send(cmd::SetConcurrentInstanceLimit({slot, 1, 3})));
    EXPECT_TRUE(Send(cmd::SetConcurrentInstanceLimit({slot, 2, 3})));  // no such event: nothing changes
    EXPECT_TRUE(Send(cmd::SetMinRetriggerTime({slot, 1, 80})));
    const rt::CEventData& event = rt::Events(*rt::CategoryRecord(image.Data()))[0];
    EXPECT_EQ(event.mInstanceLimit, 3);
    EXPECT_EQ(event.mMinRetriggerTime.Get(), 80u);

    const std::uint32_t h = Play(slot, 1);
    EXPECT_TRUE(Send(cmd::SetEventCategoryId({h, 5})));
    EXPECT_FALSE(Send(cmd::SetEventCategoryId({h + 1, 5})));
    struct Counter final : rt::IPlaceholderQuery {
        bool Query(const rt::TPlaceholderProperty& p) override {
            seen.push_back(p.mHandle);
            return false;
        }
        std::vector<std::uintptr_t> seen;
    } counter;
    Play(slot, 1);
    EXPECT_TRUE(Send(cmd::QueryPlaceholderProperties(&counter)));
    EXPECT_EQ(counter.seen.size(), 1u);  // the answer false ends the query

    EXPECT_TRUE(Send(cmd::FlushCategoryData(0)));
    EXPECT_TRUE(Send(cmd::FlushCategoryData(slot)));
    EXPECT_EQ(Play(slot, 1), 0u);
}

TEST_F(Commands, QueriesAndSettingsAnswerAsTheirTableSays) {
    std::uint32_t channels = 77;
    EXPECT_TRUE(Send(cmd::GetMaxNumberOfChannels(channels)));
    EXPECT_EQ(channels, 77u);
    bool loaded = false;
    EXPECT_TRUE(Send(cmd::GetCategoryLoadInfo(loaded)));
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(Send(cmd::SetDistanceMapping(2.5f)));
    EXPECT_EQ(mMain.GetSoundManager().mDistanceMultiplier, 2.5f);
    EXPECT_TRUE(Send(cmd::SetOffScreenDucking({1, 2, 3, 4, 5, 6, 7})));
    EXPECT_EQ(mMain.GetSoundManager().mOffScreenDucking.mDuckVolume, 7);
    EXPECT_FALSE(Send(cmd::SetListenerDopplerScale()));
    EXPECT_FALSE(Send(cmd::SetEAX()));
    EXPECT_TRUE(Send(cmd::StartOutput()));
    EXPECT_FALSE(Send(cmd::RegisterReverbPresetData({nullptr, rt::eMaxReverb})));
    EXPECT_TRUE(Send(cmd::PauseAll()));
    EXPECT_TRUE(mMain.GetOrvikModule().IsPaused());
    EXPECT_TRUE(Send(cmd::RestartAll()));
    EXPECT_FALSE(mMain.GetOrvikModule().IsPaused());
}

}  // namespace runtime_commands_test
