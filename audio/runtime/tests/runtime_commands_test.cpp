/*
 * Sends command objects to the running event runtime and checks both the answer and the state left
 * behind, since the two do not always agree. A command goes through Send to the main object's
 * SystemCommand, and results come back through references or pointers held in the command. The
 * state is then read from the sound manager, the back end or the category image itself. Order
 * matters within a test: categories are fixed up before they are registered, and a reverb preset
 * must be registered before that reverb can be set up.
 */
#include "audio/runtime/brisel/runtime_commands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio/engine/platform/snd_globalfx.h"
#include "audio/runtime/brisel/brisel_main.h"
#include "audio/runtime/tests/fx_preset_fixture.h"
#include "audio/runtime/tests/runtime_fixture.h"

namespace runtime_commands_test {

namespace rt = audio::BriselRT;
namespace cmd = audio::BriselRT::TbSysCommand;
using runtime_fixture::Event;
using runtime_fixture::kShort;
using runtime_fixture::Sound;

// Adds only a shorthand for sending to the fixture's started runtime, whose bank, clock and Play
// helper the tests also use.
class Commands : public runtime_fixture::Runtime {
protected:
    // Taking the command by const reference lets a test pass a temporary, which lives until the
    // call has returned.
    bool Send(const cmd::Command& command) { return mMain.SystemCommand(command); }
};

// A false answer from a volume setter does not mean that the value was dropped, so each write is
// checked by reading it back.
TEST_F(Commands, VolumesAreStoredAndReadBackButAnswerFalse) {
    struct Case {
        bool (*set)(rt::BriselMain&, const std::uint32_t&);
        std::uint32_t percent;
        std::uint32_t sfx;
    };
    // The rows run in order on shared state. An effects volume of 150 is held to 100, while the
    // second user volume writes the same value without that limit and reads back as 150. The last
    // row expects 40 because the row before stored it and the master volume leaves it alone.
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
    // The music volume has the same upper limit: 250 is stored as 100.
    EXPECT_EQ(music, 100u);
    EXPECT_TRUE(Send(cmd::ToggleUser2(false)));
    // The second user toggle acts on the effects entry, just as its volume does.
    EXPECT_EQ(mMain.GetSoundManager().mVolumeToggles[rt::eEffectsVolume], 0);
}

// Follows one category from fix-up to flush: registered, joined by its bank, queried, changed,
// played and removed.
TEST_F(Commands, CategoriesRegisterAndLeaveThroughCommands) {
    Tools::CategoryLayout layout;
    layout.bankName = "Game/tones";
    layout.events = {Event(1, {Sound(kShort)})};
    runtime_fixture::ConsoleImage image("category", Tools::WriteCategoryImage(layout));
    std::uint32_t slot = 0;
    // The slot is returned through the address held here, so the variable must outlive the
    // registration call.
    const rt::TRegisterCategoryDataInfo info{nullptr, image.Data(), static_cast<int>(image.Bytes().size()), &slot, 7};
    ASSERT_TRUE(Send(cmd::FixUpCategoryData(info)));
    ASSERT_TRUE(Send(cmd::RegisterFixedUpCategoryData(info)));
    EXPECT_EQ(slot, 1u);
    int bank = -1;
    // The bank is registered under the same name as the category's bankName, "Game/tones".
    EXPECT_TRUE(Send(cmd::RegisterMemoryBankData(
        {"Game/tones", reinterpret_cast<char*>(mBank->Data()), static_cast<int>(mBank->Bytes().size()), &bank})));
    EXPECT_EQ(bank, 0);

    EXPECT_TRUE(Send(cmd::DoesEventExistInCategory(rt::TbAudioEvent(slot, 1))));
    EXPECT_FALSE(Send(cmd::DoesEventExistInCategory(rt::TbAudioEvent(slot, 2))));
    // Slot 0 and an event id absent from the category both get a plain false. The unregistered
    // slot 9 also answers false, but adds one break to the trace.
    EXPECT_FALSE(Send(cmd::DoesEventExistInCategory(rt::TbAudioEvent(0, 1))));
    const int breaks = mCapture.Breaks();
    EXPECT_FALSE(Send(cmd::DoesEventExistInCategory(rt::TbAudioEvent(9, 1))));  // reported
    EXPECT_EQ(mCapture.Breaks(), breaks + 1);

    EXPECT_TRUE(Send(cmd::SetConcurrentInstanceLimit({slot, 1, 3})));
    EXPECT_TRUE(Send(cmd::SetConcurrentInstanceLimit({slot, 2, 3})));  // no such event: nothing changes
    EXPECT_TRUE(Send(cmd::SetMinRetriggerTime({slot, 1, 80})));
    // The new limits are read from the image's own memory, which shows that the runtime works on
    // the registered data in place and not on a copy. The image therefore has to stay alive while
    // its category is registered.
    const rt::CEventData& event = rt::Events(*rt::CategoryRecord(image.Data()))[0];
    EXPECT_EQ(event.mInstanceLimit, 3);
    EXPECT_EQ(event.mMinRetriggerTime.Get(), 80u);

    const std::uint32_t h = Play(slot, 1);
    EXPECT_TRUE(Send(cmd::SetEventCategoryId({h, 5})));
    // The handle after h belongs to no instance at this point, so the command has nothing to
    // change and answers false.
    EXPECT_FALSE(Send(cmd::SetEventCategoryId({h + 1, 5})));
    struct Counter final : rt::IPlaceholderQuery {
        // The handle is noted before the answer is given, so a query that stops at the first false
        // leaves exactly one entry.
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
    // With its category flushed, the event can no longer start, and the handle returned is 0.
    EXPECT_EQ(Play(slot, 1), 0u);
}

TEST_F(Commands, QueriesAndSettingsAnswerAsTheirTableSays) {
    // The 77 is a marker: the command for the maximum answers true but leaves the caller's
    // variable untouched, so a caller must not take true to mean that a value was written.
    std::uint32_t channels = 77;
    EXPECT_TRUE(Send(cmd::GetMaxNumberOfChannels(channels)));
    EXPECT_EQ(channels, 77u);
    const std::uint32_t slot = Load({Event(1, {Sound(runtime_fixture::kLong)})});
    ASSERT_NE(Play(slot, 1), 0u);
    // Even 2 ms takes one full stride of 10 ms, because the loop in Run starts at 0 and tests
    // before it steps. That gives the runtime one pass to get the sound going before voices are
    // counted.
    Run(2);
    EXPECT_TRUE(Send(cmd::GetNumberOfPlayingChannels(channels)));
    SNDPROFVOICES voices{};
    SNDPROFILE_voices(&voices);
    // The engine's main-processor voices, not the instances: the bank's sound plays on a DSP voice.
    EXPECT_EQ(channels, static_cast<std::uint32_t>(voices.currentmaincpu));
    EXPECT_EQ(voices.currentdsp, 1);
    bool loaded = false;
    EXPECT_TRUE(Send(cmd::GetCategoryLoadInfo(loaded)));
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(Send(cmd::SetDistanceMapping(2.5f)));
    EXPECT_EQ(mMain.GetSoundManager().mDistanceMultiplier, 2.5f);
    // Seven different values make a mixed-up field visible; the last one must arrive as the duck
    // volume.
    EXPECT_TRUE(Send(cmd::SetOffScreenDucking({1, 2, 3, 4, 5, 6, 7})));
    EXPECT_EQ(mMain.GetSoundManager().mOffScreenDucking.mDuckVolume, 7);
    EXPECT_FALSE(Send(cmd::SetListenerDopplerScale()));
    EXPECT_FALSE(Send(cmd::SetEAX()));
    EXPECT_TRUE(Send(cmd::StartOutput()));
    // Refused with a null block and a preset number just past the last valid one.
    EXPECT_FALSE(Send(cmd::RegisterReverbPresetData({nullptr, rt::eMaxReverb, 0})));
    EXPECT_TRUE(Send(cmd::PauseAll()));
    EXPECT_TRUE(mMain.GetOrvikModule().IsPaused());
    EXPECT_TRUE(Send(cmd::RestartAll()));
    EXPECT_FALSE(mMain.GetOrvikModule().IsPaused());
}

namespace {

// One object serves as all three hook kinds. The callbacks do nothing, since the test only
// compares addresses.
struct Hooks final : rt::IStreamingDebug, rt::ICriticalDebug, rt::IFileFat {
    void OnStreamingProcess(rt::TStreamingProperties&) override {}
    void OnBankLoadFailed(const char*) override {}
};

// A buffer that offers no memory: locking fails and the size is 0. Only its address matters here.
struct NoBuffer final : rt::ISharedBuffer {
    bool Lock() const override { return false; }
    void UnLock() const override {}
    [[nodiscard]] bool IsLocked() const override { return false; }
    [[nodiscard]] void* GetBuffer() const override { return nullptr; }
    [[nodiscard]] int GetSize() const override { return 0; }
};

}  // namespace

// The hooks are handed to the back end and kept; the buffer reaches the back end and the asynchronous
// bank kind; the speaker setting runs the system command, whose mask the back end acts on with nothing.
TEST_F(Commands, HooksBufferAndSpeakersReachTheBackEnd) {
    rt::TbOrvik& orvik = mMain.GetOrvikModule();
    Hooks hooks;
    struct Case {
        const char* name;
        bool sent;
        bool kept;
    };
    // Values inside braces are evaluated from left to right, so each command has been sent before
    // the getter beside it is read.
    const Case cases[] = {
        {"SetFileFat", Send(cmd::SetFileFat(&hooks)), orvik.GetFat() == &hooks},
        {"SetCriticalDebugHandler", Send(cmd::SetCriticalDebugHandler(&hooks)),
         orvik.GetCriticalDebugHandler() == &hooks},
        {"SetStreamingDebugHandler", Send(cmd::SetStreamingDebugHandler(&hooks)),
         orvik.GetStreamingDebugHandler() == &hooks},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.sent) << c.name;
        EXPECT_TRUE(c.kept) << c.name;
    }
    const NoBuffer buffer;
    EXPECT_TRUE(Send(cmd::AsyncBankLoadingBuffer(&buffer)));
    EXPECT_EQ(rt::TbOrvik::mpAsyncSharedBuf, &buffer);
    EXPECT_EQ(rt::Bank::CASyncBank::mpAsyncSharedBuf, &buffer);
    // Both pointers are static and would outlive the local buffer, so they are cleared before the
    // test ends.
    EXPECT_TRUE(Send(cmd::AsyncBankLoadingBuffer(nullptr)));
    EXPECT_EQ(rt::Bank::CASyncBank::mpAsyncSharedBuf, nullptr);

    // The listener count is compared before and after, to show that the speaker command succeeds
    // without changing it.
    const std::uint32_t listeners = orvik.GetNumListeners();
    rt::TbSpeaker::Config config;
    EXPECT_TRUE(Send(cmd::SetSpeakerConfig(&config)));
    EXPECT_EQ(orvik.GetNumListeners(), listeners);
}

// Reverb through commands: a preset beyond the table is refused; with no block registered nothing is
// wanted and the call succeeds; with one, the software reverb is made on bus 0 at the level asked, and the
// level command holds its value to 0..1.
TEST_F(Commands, ReverbIsSetUpFromARegisteredPreset) {
    rt::TbOrvik& orvik = mMain.GetOrvikModule();
    // Preset number 10 lies outside the table, so this fails, while the valid number below
    // succeeds even with no block registered.
    EXPECT_FALSE(Send(cmd::SetReverb({10, 0.5f, 0.0f, 0.0f})));
    EXPECT_TRUE(Send(cmd::SetReverb({rt::eHall, 0.5f, 0.0f, 0.0f})));
    EXPECT_EQ(orvik.GetSoftwareReverb(), nullptr);
    EXPECT_TRUE(Send(cmd::SetReverbLevel(0.3f)));  // no processor: nothing fails

    runtime_fixture::ConsoleImage hall("hall", audio_runtime_test::HallPreset());
    const int size = static_cast<int>(hall.Bytes().size());
    // A block is refused for a preset number at the limit, and also for a size of 0, before the
    // valid registration goes through.
    EXPECT_FALSE(Send(cmd::RegisterReverbPresetData({reinterpret_cast<char*>(hall.Data()), rt::eMaxReverb, size})));
    EXPECT_FALSE(Send(cmd::RegisterReverbPresetData({reinterpret_cast<char*>(hall.Data()), rt::eHall, 0})));
    ASSERT_TRUE(Send(cmd::RegisterReverbPresetData({reinterpret_cast<char*>(hall.Data()), rt::eHall, size})));
    EXPECT_EQ(orvik.GetReverbStatus(), 0x1);
    // A preset without a block: the processor is made but nothing set up yet, so this fails.
    EXPECT_FALSE(Send(cmd::SetReverb({rt::eCorridor, 0.5f, 0.0f, 0.0f})));
    ASSERT_TRUE(Send(cmd::SetReverb({rt::eHall, 0.75f, 0.0f, 0.0f})));
    // The status was 0x1 after registration; with the reverb set up, 0x8 has been added and the
    // first bit is kept.
    EXPECT_EQ(orvik.GetReverbStatus(), 0x9);
    const Snd::GlobalFxProcessor* reverb = orvik.GetSoftwareReverb();
    ASSERT_NE(reverb, nullptr);
    EXPECT_EQ(reverb->Bus(), 0);
    EXPECT_FLOAT_EQ(reverb->Level(static_cast<Snd::Channel>(0)), 0.75f);
    EXPECT_TRUE(reverb->Instance() != nullptr);
    EXPECT_TRUE(Send(cmd::SetReverbLevel(2.0f)));
    // The level of 2.0 is held to 1.0. The processor is fetched again here and not taken from the
    // earlier pointer.
    EXPECT_FLOAT_EQ(orvik.GetSoftwareReverb()->Level(static_cast<Snd::Channel>(0)), 1.0f);
    // Once set up, a later preset without a block still counts as done.
    EXPECT_TRUE(Send(cmd::SetReverb({rt::eCorridor, 0.5f, 0.0f, 0.0f})));
}

}  // namespace runtime_commands_test
