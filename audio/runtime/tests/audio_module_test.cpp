/*
 * Tests how two bank sources take turns at loading, and how the audio module starts, reads its
 * options and shuts down. The first two tests need no module: one steps a turn over two fake
 * sources, the other tries paths on a static check. The rest share a fixture. There the command
 * line words go into a singleton before Init, because what Init starts depends on them, and
 * TearDown then undoes the global state: the module, the global pointer to it, the options, the
 * trace channels and the platform layer.
 */
#include "audio/runtime/services/audio_module.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "audio/runtime/brisel/audio_heap.h"
#include "audio/runtime/services/audio_services.h"
#include "audio/runtime/services/bank_loading_turn.h"
#include "audio/runtime/services/debug_sink.h"
#include "audio/runtime/services/listener_handler.h"
#include "audio/runtime/tests/runtime_fixture.h"
#include "framework/commandline/command_line.h"
#include "platform/ax/ax.h"

namespace audio_module_test {

namespace rt = audio::BriselRT;
using KRELL::Framework::CommandLine;

// A source of bank loads whose pending count the test sets.
class Source final : public audio::IBankLoading {
public:
    // A turn ends when the test sets mPending back to 0, since loading itself changes nothing
    // here.
    [[nodiscard]] bool Pending() override { return mPending > 0; }
    // The log keeps the order of the calls as well as their number: "+-" means one allow followed
    // by one stop, and "" means the source was never touched.
    void AllowBankLoading() override { mLog.push_back('+'); }
    void StopBankLoading() override { mLog.push_back('-'); }
    int mPending = 0;
    std::string mLog;
};

// Traced through: both sources have one load pending and only the services are allowed; their
// count drops to 0, and the next Step both stops them and allows music; when music's count drops
// too, Step returns false.
TEST(BankLoadingTurn, TheServicesBanksGoFirstAndHandOverInTheSameStep) {
    Source services, music;
    audio::BankLoadingTurn turn;
    EXPECT_FALSE(turn.Step(&services, &music));
    services.mPending = 1;
    music.mPending = 1;
    EXPECT_TRUE(turn.Step(&services, &music));
    EXPECT_EQ(turn.Current(), audio::BankLoadingTurn::kServices);
    EXPECT_EQ(music.mLog, "");
    services.mPending = 0;
    EXPECT_TRUE(turn.Step(&services, &music));  // the services stop and music starts in one step
    EXPECT_EQ(services.mLog, "+-");
    EXPECT_EQ(turn.Current(), audio::BankLoadingTurn::kMusic);
    EXPECT_EQ(music.mLog, "+");
    music.mPending = 0;
    EXPECT_FALSE(turn.Step(&services, &music));
    // Null sources count as sources with nothing pending, so the result is false.
    EXPECT_FALSE(turn.Step(nullptr, nullptr));
}

// Two dots are refused only as a whole path component, with either kind of slash around them:
// "a/..b/" passes while "a\..\b" fails. A leading slash or a drive letter makes a path absolute,
// and an empty or null path names no folder.
TEST(AudioModulePaths, ExternalFoldersAreRelativeAndStayInside) {
    struct Case {
        const char* path;
        bool ok;
    };
    for (const Case c : {Case{"audio/patch2/", true}, Case{"patch", true}, Case{"a/..b/", true},
                         Case{"../secret/", false}, Case{"audio/../../x", false}, Case{"a\\..\\b", false},
                         Case{"/etc/", false}, Case{"c:/x", false}, Case{"", false}, Case{nullptr, false}}) {
        EXPECT_EQ(audio::AudioModule::IsAcceptableExternalPath(c.path), c.ok) << (c.path ? c.path : "(null)");
    }
    // Plain letters break none of the other rules, so only the length of 201 can cause this
    // refusal.
    EXPECT_FALSE(audio::AudioModule::IsAcceptableExternalPath(std::string(201, 'a').c_str()));
}

class Module : public ::testing::Test {
protected:
    void SetUp() override { Host::Ax::Reset(); }
    void TearDown() override {
        // A test may have called DeInit already, so a second call has to be harmless.
        mModule.DeInit();
        // The module is a member of the fixture and goes with it, so the global must not keep
        // pointing at it.
        KRELL::Framework::gAudioMain = nullptr;
        CommandLine::GetSingleton().Clear();
        runtime_fixture::TraceChannelsOff();
        audio::loggy::SetChannelState(audio::loggy::kSfxEvents, false);
        Host::Ax::Reset();
    }
    // The program name takes the first place, as in a real argv, so one option gives an argument
    // count of 2. Clearing before parsing lets a test call this repeatedly without options adding
    // up.
    void Options(const std::vector<const char*>& words) {
        std::vector<char*> argv = {const_cast<char*>("vantor")};
        for (const char* w : words) {
            argv.push_back(const_cast<char*>(w));
        }
        CommandLine::GetSingleton().Clear();
        CommandLine::GetSingleton().Parse(static_cast<int>(argv.size()), argv.data());
    }

    // Declared before the module, so it is built first and destroyed after it.
    audio_runtime_test::TraceCapture mCapture;
    audio::AudioModule mModule{TOLV::Common::DefaultIAllocator::GetSingletonPtr()};
};

// Nothing has been loaded, so the true answers for an invented bank and category come from the
// no-audio state alone. Music counts as off too, though only -noaudio was given.
TEST_F(Module, NoAudioAnswersAsIfEverySoundsDataWerePresent) {
    Options({"-noaudio"});
    mModule.Init(nullptr);
    EXPECT_TRUE(mModule.GetNoAudio());
    EXPECT_TRUE(mModule.GetNoMusic());
    EXPECT_EQ(mModule.GetServices(), nullptr);
    EXPECT_EQ(mModule.GetSFXHandler(), nullptr);
    EXPECT_FALSE(mModule.ProcessBankLoading());
    EXPECT_TRUE(mModule.BankExists("anything"));
    EXPECT_TRUE(mModule.IsCategoryLoaded(1234));
    // Must be callable while there are no services to update.
    mModule.Update();
}

// -audiodebug logs the sound events by name hash; -fullaudiodebug adds the runtime's traces.
TEST_F(Module, TheDebugOptionsTurnOnTheEventLogAndTheRuntimesTraces) {
    // The first row is an option that has nothing to do with debugging, which shows that both logs
    // are off by default.
    const struct {
        const char* option;
        bool events;
        bool traces;
    } cases[] = {{"-Language=EN-GB", false, false}, {"-audiodebug", true, false}, {"-fullaudiodebug", true, true}};
    for (const auto& c : cases) {
        Options({c.option});
        mModule.Init(nullptr);
        ASSERT_NE(mModule.GetServices(), nullptr) << c.option;
        EXPECT_EQ(mModule.GetServices()->mbHashDebug, c.events) << c.option;
        EXPECT_EQ(audio::loggy::IsChannelOn(audio::loggy::kSfxEvents), c.events) << c.option;
        EXPECT_EQ(rt::gAudioDebug->IsTraceOn(rt::kTraceMemory), c.traces) << c.option;
        // Each row starts from a stopped module and closed channels. Otherwise the event log
        // opened by -audiodebug would still be open for the next row, and that row would pass
        // without its own option doing anything.
        mModule.DeInit();
        runtime_fixture::TraceChannelsOff();
        audio::loggy::SetChannelState(audio::loggy::kSfxEvents, false);
    }
}

TEST_F(Module, StartsTheServicesAndHandlersAndRefusesABadExternalPath) {
    // The path climbs out through "..", so the module keeps its default path and does not count
    // external files as in use.
    Options({"-nomusic", "-audioextpath=../elsewhere/"});
    mModule.Init(nullptr);
    EXPECT_FALSE(mModule.GetNoAudio());
    EXPECT_TRUE(mModule.GetNoMusic());
    EXPECT_EQ(mModule.ExternalPath(), audio::kDefaultExternalPath);
    EXPECT_FALSE(mModule.UsesExternalFiles());
    ASSERT_NE(mModule.GetServices(), nullptr);
    ASSERT_NE(mModule.GetSFXHandler(), nullptr);
    ASSERT_NE(mModule.GetListenerHandler(), nullptr);
    EXPECT_EQ(mModule.GetMusicHandler(), nullptr) << "music off";
    EXPECT_NE(mModule.GetMixerHandler(), nullptr);
    EXPECT_NE(mModule.GetReverbHandler(), nullptr);
    // The debug handlers' idle emitters, before the game makes any.
    const auto& emitters = mModule.GetServices()->GetEmitterManager()->List();
    EXPECT_EQ(std::distance(emitters.begin(), emitters.end()), 11);
    // This reference is read again after DeInit, so the runtime object has to outlive the module's
    // shutdown.
    rt::BriselMain& runtime = mModule.GetServices()->Runtime();
    EXPECT_TRUE(runtime.IsStarted());
    EXPECT_FALSE(mModule.IsCategoryLoaded(1234));
    EXPECT_FALSE(mModule.BankExists("Game/none.sdt"));
    EXPECT_FALSE(mModule.ProcessBankLoading());  // nothing pending

    // The handler passes the position on to the first listener entry of the sound manager at once,
    // without an Update in between.
    mModule.GetListenerHandler()->SetPosition(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(runtime.GetSoundManager().mpListenerPosition[0].z, 3.0f);
    mModule.SetDistanceScalar(2.0f);
    EXPECT_EQ(runtime.GetSoundManager().mDistanceMultiplier, 2.0f);

    // The function is static and depends on the global module pointer; with none set it returns 0.
    // The path mixes both slashes and has two dots: the folders go, the name ends at its first
    // dot, and "dice" hashes like "DICE".
    KRELL::Framework::gAudioMain = &mModule;
    EXPECT_EQ(audio::AudioModule::GetNameHashFromFullPath("Game\\Sound/dice.roll.map"), mModule.MakeHash("DICE"));
    KRELL::Framework::gAudioMain = nullptr;
    EXPECT_EQ(audio::AudioModule::GetNameHashFromFullPath("Game/dice.map"), 0u);

    mModule.DeInit();
    EXPECT_FALSE(runtime.IsStarted());
    EXPECT_FALSE(rt::gHeap.HasMemory());
}

// The external path option is read even when audio is off, so this needs no running services.
TEST_F(Module, AnAcceptedExternalPathMarksExternalFilesInUse) {
    Options({"-noaudio", "-audioextpath=audio/other/"});
    mModule.Init(nullptr);
    EXPECT_EQ(mModule.ExternalPath(), "audio/other/");
    EXPECT_TRUE(mModule.UsesExternalFiles());  // whether or not its map.txt exists
}

}  // namespace audio_module_test
