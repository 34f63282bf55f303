// The game's audio manager module over the real audio module: what it makes and installs, the helpers that
// reach the module through it, which steps run the managers, and its pause and chapter fades.
#include "audio/game/audio_manager.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "assets/tests/stream_test_fixture.h"
#include "audio/game/audio_snapshots.h"
#include "audio/game/entity_audio.h"
#include "audio/game/tests/pool_audio_main.h"
#include "audio/runtime/services/audio_module.h"
#include "audio/runtime/services/audio_services.h"
#include "framework/clocks/clocks.h"
#include "framework/commandline/command_line.h"
#include "framework/flow/game_flow_state_controller.h"
#include "framework/flow/game_state.h"
#include "framework/fsm/fsm_state.h"
#include "framework/movie/movie_player_controller.h"
#include "framework/movie/tests/fake_movie_render.h"
#include "framework/movie/tests/test_vp6_backend.h"
#include "frontend/engine/overlays/home_menu_controller.h"
#include "frontend/screens/boot/opening_splash.h"
#include "platform/ax/ax.h"
#include "platform/os/os_arena.h"
#include "tools/formats/movie_writer.h"

namespace audio_manager_test {

using KRELL::Framework::CommandLine;
using Flow = iFlowAudioServices;

// Counts the audio module's emitter updates: one each time the managers are stepped.
class CountingEmitter final : public audio::IEmitter {
public:
    void Update() override { ++mUpdates; }
    void SetPos(const cVector&) override {}
    void PlayEvent(std::uint32_t) override {}
    void Stop() override {}
    [[nodiscard]] bool IsPlaying() const override { return false; }
    void AttachResource(const audio::ResourceId&) override {}
    int mUpdates = 0;
};

class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Host::Ax::Reset();
        mSavedClock = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_RENDER];
        At(0);
    }
    void TearDown() override {
        if (mEmitters != nullptr) {
            (void)mEmitters->Remove(&mCounter);
        }
        gAudioManagerModule.DeInit();
        gAudioManagerModule.PostDeInit();
        CommandLine::GetSingleton().Clear();
        GameState::ResetPauseFlags();
        FE::gUpdateTimes = 1;
        m_aviFlag = 0;
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_RENDER] = mSavedClock;
        Host::Ax::Reset();
    }
    static void Options(std::vector<const char*> words) {
        words.insert(words.begin(), "vantor");
        CommandLine::GetSingleton().Clear();
        CommandLine::GetSingleton().Parse(static_cast<int>(words.size()), const_cast<char**>(words.data()));
    }
    static void At(std::int32_t ms) { KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_RENDER] = cTime(ms * 3); }
    void Start() {
        ASSERT_EQ(gAudioManagerModule.PreInit(nullptr), eCALL_SUCCESS);
        ASSERT_EQ(gAudioManagerModule.Init(), eCALL_SUCCESS);
        audio::AudioModule* module = gAudioManagerModule.GetAudioModule();
        ASSERT_NE(module, nullptr);
        if (module->GetServices() != nullptr) {
            mEmitters = module->GetServices()->GetEmitterManager();
            mEmitters->Add(&mCounter);
        }
    }

    CountingEmitter mCounter;
    audio::EmitterManager* mEmitters = nullptr;
    cTime mSavedClock{0};
};

TEST_F(AudioManagerTest, MakesTheAudioModuleAndReachesItThroughTheHelpers) {
    EXPECT_STREQ(gAudioManagerModule.GetpModuleName(), "AudioManager");
    EXPECT_EQ(Service<iGameAudioServices>::Get(), &gAudioManagerModule);
    EXPECT_EQ(Service<iFlowAudioServices>::Get(), &gAudioManagerModule);  // the level flow waits on its fades
    Start();
    audio::AudioModule* module = gAudioManagerModule.GetAudioModule();
    EXPECT_EQ(KRELL::Framework::gAudioMain, module);
    EXPECT_EQ(Service<iAudioRuntimeServices>::Get(), module);
    EXPECT_EQ(Flow::eAudioUnPaused, gAudioManagerModule.PauseState());

    // One hash for every caller, the module's.
    EXPECT_EQ(audio::helper::MakeHash("Vantor"), audio::SoundNameHash("vantor"));
    EXPECT_EQ(audio::AudioModule::MakeHash("tor", audio::helper::MakeHash("Van")), audio::SoundNameHash("vantor"));

    // The game's music channel is open on the module's music handler.
    audio::MusicHandler* music = module->GetMusicHandler();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->GetChannel(audio::SoundNameHash(audio::kMusicCategory)), 0);

    // Emitters come from the sound-effect handler and go back to it.
    audio::IEmitter* emitter = audio::helper::CreateSFXEmitter(audio::SoundNameHash("common"));
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->GetTypeId(), audio::CatEmitter::kTypeId);
    audio::helper::RemoveEmitter(emitter);
    EXPECT_NE(module->GetMixerHandler(), nullptr);

    gAudioManagerModule.DeInit();
    EXPECT_EQ(Service<iAudioRuntimeServices>::Get(), nullptr);
    mEmitters = nullptr;
    gAudioManagerModule.PostDeInit();
    EXPECT_EQ(KRELL::Framework::gAudioMain, nullptr);
    EXPECT_EQ(gAudioManagerModule.GetAudioModule(), nullptr);
}

TEST_F(AudioManagerTest, WithAudioOffTheHelpersMakeNothingAndTheFlowNeverWaits) {
    Options({"-noaudio"});
    Start();
    EXPECT_TRUE(gAudioManagerModule.GetAudioModule()->GetNoAudio());
    EXPECT_EQ(audio::helper::CreateSFXEmitter(audio::SoundNameHash("common")), nullptr);
    EXPECT_EQ(gAudioManagerModule.GetAudioModule()->GetMusicHandler(), nullptr);
    EXPECT_FALSE(gAudioManagerModule.ProcessBankLoading());
    EXPECT_TRUE(gAudioManagerModule.AllStopsComplete());
    gAudioManagerModule.Update();
    audio::helper::SetSnapshot(audio::SoundNameHash("default"), 0);  // no mixer handler: nothing happens
}

// Which simulation steps run the managers: a paused game skips them once the splash screen has started and
// the one step the home menu allows is spent; the first such step pauses the movie.
TEST_F(AudioManagerTest, PausedStepsRunTheManagersOnlyWhileAllowed) {
    Start();
    ASSERT_NE(mEmitters, nullptr);
    struct Step {
        bool paused;
        std::int32_t aviFlag;
        std::int32_t updateTimesBefore;
        bool runs;
        std::int32_t updateTimesAfter;
    };
    const Step steps[] = {
        {false, 0, 1, true, 1},                          // running
        {true, 0, 1, true, 1},                           // paused before the splash screen started
        {true, 0, 0, false, 0},                          // nothing left to spend
        {true, 2, 1, true, 0},                           // the splash has started: the one step spends the counter
        {true, 2, 0, false, 0}, {false, 2, 0, true, 0},  // running again, whatever the counter
    };
    for (const Step& s : steps) {
        GameState::SetPausedONLYCallFromGameFlowStateController(s.paused);
        m_aviFlag = s.aviFlag;
        FE::gUpdateTimes = s.updateTimesBefore;
        const int before = mCounter.mUpdates;
        gAudioManagerModule.SimUpdate(cTime(0));
        EXPECT_EQ(mCounter.mUpdates - before, s.runs ? 1 : 0) << s.paused << " " << s.aviFlag;
        EXPECT_EQ(FE::gUpdateTimes, s.updateTimesAfter) << s.paused << " " << s.aviFlag;
    }
}

TEST_F(AudioManagerTest, ALoadBetweenSteps12And15LeavesTheManagersAlone) {
    Start();
    ASSERT_NE(mEmitters, nullptr);
    GameFlowStateController flow;
    for (const std::int32_t step : {0, 11, 12, 13, 15, 16}) {
        flow.GetLoadLevelState().m_LoadLevelState = step;
        const int before = mCounter.mUpdates;
        gAudioManagerModule.LoadUpdate(cTime(0));
        EXPECT_EQ(mCounter.mUpdates - before, step >= 12 && step <= 15 ? 0 : 1) << step;
    }
    GameState::SetPausedONLYCallFromGameFlowStateController(true);
    flow.GetLoadLevelState().m_LoadLevelState = 13;
    const int before = mCounter.mUpdates;
    gAudioManagerModule.LoadUpdate(cTime(0));
    EXPECT_EQ(mCounter.mUpdates - before, 1) << "a paused load still steps";
}

// The fades act on the audio module: snapshots through its mixer handler, sound effects held and let go, the
// state moved on by the render clock in the simulation step.
TEST_F(AudioManagerTest, PauseAndChapterFadesReachTheMixerOnTheRenderClock) {
    Start();
    audio::AudioModule* module = gAudioManagerModule.GetAudioModule();
    audio_game_test::PoolAudioMain observer;  // the helpers' view of the module, to see the snapshots
    KRELL::Framework::gAudioMain = &observer;

    At(1000);
    gAudioManagerModule.PauseGame(500);
    EXPECT_EQ(observer.mMixer.mSet, audio::SoundNameHash("chapter-cutscene-in"));
    EXPECT_EQ(observer.mMixer.mSetFade, 500);
    EXPECT_EQ(gAudioManagerModule.PauseState(), Flow::eAudioFadeToPause);
    At(1499);
    gAudioManagerModule.SimUpdate(cTime(0));
    EXPECT_EQ(gAudioManagerModule.PauseState(), Flow::eAudioFadeToPause);
    At(1500);
    gAudioManagerModule.SimUpdate(cTime(0));
    EXPECT_EQ(gAudioManagerModule.PauseState(), Flow::eAudioPaused);
    EXPECT_TRUE(gAudioManagerModule.AudioPaused());

    gAudioManagerModule.UnPauseGame();
    EXPECT_EQ(observer.mMixer.mSet, audio::SoundNameHash("default"));
    EXPECT_EQ(observer.mMixer.mSetFade, 1000);
    At(2500);
    gAudioManagerModule.SimUpdate(cTime(0));
    EXPECT_EQ(gAudioManagerModule.PauseState(), Flow::eAudioUnPaused);

    gAudioManagerModule.StartChapterBeginFade(300);  // nothing while in the game
    EXPECT_EQ(gAudioManagerModule.PauseState(), Flow::eAudioUnPaused);
    gAudioManagerModule.StartChapterEndFade(2000);
    EXPECT_EQ(observer.mMixer.mSet, audio::SoundNameHash("chapter-cutscene-in"));
    At(4500);
    gAudioManagerModule.SimUpdate(cTime(0));
    EXPECT_EQ(gAudioManagerModule.PauseState(), Flow::eAudioTransition);
    gAudioManagerModule.StartChapterBeginFade(1000);
    EXPECT_EQ(observer.mMixer.mSet, audio::SoundNameHash("default"));
    EXPECT_EQ(gAudioManagerModule.PauseState(), Flow::eAudioFadeToGame);

    // Quitting a game stops the music channel of the legacy category; the game's own channel plays on.
    audio::MusicHandler* music = module->GetMusicHandler();
    ASSERT_NE(music, nullptr);
    music->PlayEvent(0, static_cast<int>(audio::SoundNameHash("theme")));
    gAudioManagerModule.Reset();
    EXPECT_TRUE(music->IsPlaying());
    KRELL::Framework::gAudioMain = module;
}

template <GameFlowStateId kId>
class BareState final : public FSMState {
public:
    [[nodiscard]] std::int32_t GetFSMStateId() const override { return kId; }
};

// The first paused step pauses a playing movie, but not while the flow loads a level: the load pauses the
// game too, and a paused movie would keep the stream buffers the level's streams wait for.
class AudioManagerMovieTest : public stream_test::StreamFixture {
protected:
    void SetUp() override {
        mArena = {OSGetMEM1ArenaLo(), OSGetMEM1ArenaHi(), OSGetMEM2ArenaLo(), OSGetMEM2ArenaHi()};
        StreamFixture::SetUp();
        CommandLine::GetSingleton().Clear();
        KRELL::Clocks::Time::Reset();
        mMovies.Initialise();
    }
    void TearDown() override {
        mMovies.Stop();
        MOVRA::movra_sys = MOVRA::MOVRA_SYSTEM{};
        GameState::ResetPauseFlags();
        FE::gUpdateTimes = 1;
        m_aviFlag = 0;
        StreamFixture::TearDown();
        // The stream memory came from the arenas; later tests take their own from there.
        OSSetMEM1ArenaLo(mArena[0]);
        OSSetMEM1ArenaHi(mArena[1]);
        OSSetMEM2ArenaLo(mArena[2]);
        OSSetMEM2ArenaHi(mArena[3]);
    }

    movie_test::TestVp6Backend mBackend;
    movie_test::FakeMovieRender mRender;
    KRELL::FMV::CMoviePlayerController mMovies;
    std::array<void*, 4> mArena{};
};

TEST_F(AudioManagerMovieTest, APausedStepPausesTheMovieUnlessALevelIsLoading) {
    Tools::MovieWriter writer;
    writer.Header(16, 8, 1000, 1);
    for (int i = 0; i < 30; ++i) {
        writer.KeyFrame({static_cast<std::uint8_t>(i), 0, 0});
    }
    Write("Movies/Neutral/intro.vp6", writer.Bytes());
    KRELL::FMV::SPlayMovieInfo info("intro");
    info.bCheckForLocalisedData = false;
    mMovies.Play(info, nullptr);
    ASSERT_TRUE(mMovies.IsStarted());

    GameFlowStateController flow;
    FiniteStateMachine& machine = flow.GetStateMachine();  // owns its states
    ASSERT_TRUE(machine.Initialise(GAMESTATE_AMOUNT, 1, "flow"));
    ASSERT_TRUE(machine.RegisterState(new BareState<GAMESTATE_LOAD_LEVEL>));
    ASSERT_TRUE(machine.RegisterState(new BareState<GAMESTATE_GUI_CONTROL_GAME_PAUSED>));
    GameState::SetPausedONLYCallFromGameFlowStateController(true);
    m_aviFlag = 2;

    ASSERT_TRUE(machine.SetState(GAMESTATE_LOAD_LEVEL, 0));
    FE::gUpdateTimes = 1;
    gAudioManagerModule.SimUpdate(cTime(0));
    EXPECT_EQ(FE::gUpdateTimes, 0);
    EXPECT_FALSE(mMovies.IsPaused());

    ASSERT_TRUE(machine.SetState(GAMESTATE_GUI_CONTROL_GAME_PAUSED, 0));
    FE::gUpdateTimes = 1;
    gAudioManagerModule.SimUpdate(cTime(0));
    EXPECT_TRUE(mMovies.IsPaused());
}

}  // namespace audio_manager_test
