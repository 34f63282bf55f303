// The game's audio manager module over the real audio module: what it makes and installs, the helpers that
// reach the module through it, which steps run the managers, and its pause and chapter fades.
#include "audio/game/audio_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "assets/tests/stream_test_fixture.h"
#include "audio/game/ambience_manager.h"
#include "audio/game/audio_snapshots.h"
#include "audio/game/conversation_interface.h"
#include "audio/game/game_sound_services.h"
#include "audio/game/game_speech.h"
#include "audio/game/qrt_audio_manager.h"
#include "audio/game/speech_element.h"
#include "audio/game/speech_player.h"
#include "audio/game/tests/pool_audio_main.h"
#include "audio/game/vorble2_manager.h"
#include "audio/runtime/brisel/user_data_notifier.h"
#include "audio/runtime/services/audio_module.h"
#include "audio/runtime/services/audio_services.h"
#include "audio/runtime/services/sfx_handler.h"
#include "entities/entity_audio.h"
#include "entities/tests/test_arena.h"
#include "foundation/hash/fnv.h"
#include "foundation/memory/global_allocator.h"
#include "framework/clocks/clocks.h"
#include "framework/commandline/command_line.h"
#include "framework/flow/game_flow_state_controller.h"
#include "framework/flow/game_state.h"
#include "framework/fsm/fsm_state.h"
#include "framework/mail/mailbox.h"
#include "framework/mail/post_office.h"
#include "framework/modules/module_manager.h"
#include "framework/movie/movie_player_controller.h"
#include "framework/movie/tests/fake_movie_render.h"
#include "framework/movie/tests/test_vp6_backend.h"
#include "frontend/engine/overlays/home_menu_controller.h"
#include "frontend/engine/overlays/subtitles.h"
#include "frontend/screens/boot/opening_splash.h"
#include "platform/ax/ax.h"
#include "platform/os/os_arena.h"
#include "platform/os/os_thread.h"
#include "tools/formats/movie_writer.h"
#include "tools/sound/speech_bank_writer.h"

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

    // The module's music handler is there; its channel opens with the game's project, which this disc lacks.
    audio::MusicHandler* music = module->GetMusicHandler();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->GetChannel(audio::SoundNameHash(audio::kMusicCategory)), -1);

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

    KRELL::Framework::gAudioMain = module;
}

// The game's speech holds with a game pause and comes back with it; a pause during a level load's fade
// leaves it alone, since the fade's end stops it anyway.
TEST_F(AudioManagerTest, AGamePauseHoldsTheSpeechUntilItEnds) {
    Start();
    struct Step {
        const char* op;
        bool speechPaused;
    };
    const Step steps[] = {{"pause", true},    {"unpause", false}, {"end", false},  {"pause", false},
                          {"unpause", false}, {"begin", false},   {"pause", true}, {"end", false}};
    for (const Step& step : steps) {
        const std::string op = step.op;
        if (op == "pause") {
            gAudioManagerModule.PauseGame(500);
        } else if (op == "unpause") {
            gAudioManagerModule.UnPauseGame();
        } else if (op == "end") {
            gAudioManagerModule.StartChapterEndFade(500);
        } else {
            gAudioManagerModule.StartChapterBeginFade(500);
        }
        EXPECT_EQ(gVorble2Manager.IsPaused(), step.speechPaused)
            << op << " in state " << gAudioManagerModule.PauseState();
    }
    gVorble2Manager.Pause(false);
}

// What the home menu holds through the services the module installs: the sound interface's calls in order,
// the game module, and only the render modules that ran.
class RecordedSounds final : public iGameSoundServices {
public:
    std::int32_t PlaySFX(const Def*, bool) override { return -1; }
    void PlayMusic(const Def*) override {}
    void PlayAmbience(const Def*) override {}
    void PlaySpeech(const Hash*) override {}
    void PlaySpeechByPlayerId(const Hash*, std::uint32_t) override {}
    void StopSFX(const Def* sound) override { mCalls.push_back(std::string("stop ") + sound->mEvent.mName); }
    void PauseAll() override { mCalls.emplace_back("pause"); }
    void UnPauseAll() override { mCalls.emplace_back("unpause"); }
    void MuteAll() override { mCalls.emplace_back("mute"); }
    void UnMuteAll() override { mCalls.emplace_back("unmute"); }
    std::vector<std::string> mCalls;
};

class NamedModule final : public iModule {
public:
    explicit NamedModule(const char* name) : mName(name) {}
    [[nodiscard]] const char* GetpModuleName() const override { return mName; }
    const char* mName;
};

TEST_F(AudioManagerTest, TheHomeMenuHoldsTheGameAudioTheGameAndTheRenderModulesThatRan) {
    EXPECT_EQ(FE::WiiHomeMenuController::Services(), nullptr);
    Start();
    FE::HomeMenuServices* home = FE::WiiHomeMenuController::Services();
    ASSERT_NE(home, nullptr);
    audio::AudioModule* module = gAudioManagerModule.GetAudioModule();
    audio_game_test::PoolAudioMain observer;
    KRELL::Framework::gAudioMain = &observer;
    iGameSoundServices* const savedSounds = Service<iGameSoundServices>::Get();
    RecordedSounds sounds;
    Service<iGameSoundServices>::Install(&sounds);

    At(1000);
    home->PauseAudio();
    EXPECT_EQ(observer.mMixer.mSet, audio::SoundNameHash("chapter-cutscene-in"));
    EXPECT_EQ(observer.mMixer.mSetFade, 100);
    EXPECT_EQ(gAudioManagerModule.PauseState(), Flow::eAudioFadeToPause);
    EXPECT_EQ(sounds.mCalls,
              (std::vector<std::string>{"pause", "mute", "stop diceshake_2dice", "stop diceshake_4dice"}));
    sounds.mCalls.clear();
    At(1100);
    gAudioManagerModule.SimUpdate(cTime(0));
    EXPECT_EQ(gAudioManagerModule.PauseState(), Flow::eAudioPaused);
    home->UnPauseAudio();
    EXPECT_EQ(observer.mMixer.mSet, audio::SoundNameHash("default"));
    EXPECT_EQ(observer.mMixer.mSetFade, 1000);
    EXPECT_EQ(sounds.mCalls, (std::vector<std::string>{"unpause", "unmute"}));
    Service<iGameSoundServices>::Install(savedSounds);
    KRELL::Framework::gAudioMain = module;

    NamedModule game(AudioHomeMenuServices::kGameModule);
    home->SetGameModuleEnabled(false);
    EXPECT_TRUE(game.IsDisabled());
    home->SetGameModuleEnabled(true);
    EXPECT_FALSE(game.IsDisabled());

    std::vector<std::unique_ptr<NamedModule>> made;  // those this binary lacks
    std::vector<iModule*> render;
    for (const char* name : AudioHomeMenuServices::kRenderModules) {
        iModule* found = cModuleManager::GetMe()->FindByName(name);
        if (found == nullptr) {
            made.push_back(std::make_unique<NamedModule>(name));
            found = made.back().get();
        }
        render.push_back(found);
    }
    render[1]->SetDisabled(true);  // the skins already off, as a movie leaves them
    const FE::HomeMenuModuleState ran = home->StopRenderModules();
    EXPECT_TRUE(ran.ModelIns);
    EXPECT_FALSE(ran.ModelSkin);
    EXPECT_TRUE(ran.Pyra);
    for (const iModule* m : render) {
        EXPECT_TRUE(m->IsDisabled()) << m->GetpModuleName();
    }
    home->RestartRenderModules(ran);
    EXPECT_FALSE(render[0]->IsDisabled());
    EXPECT_TRUE(render[1]->IsDisabled());
    EXPECT_FALSE(render[2]->IsDisabled());
    render[1]->SetDisabled(false);

    (void)mEmitters->Remove(&mCounter);
    mEmitters = nullptr;
    gAudioManagerModule.DeInit();
    EXPECT_EQ(FE::WiiHomeMenuController::Services(), nullptr);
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

// The asset manager's handler list as the module sees it.
class HandlerRegistry final : public iVoskAssetHandlerRegistry {
public:
    void AssetHandlerAdd(cVoskAssetHandler* handler, const char* typeName) override { mHandlers[typeName] = handler; }
    void AssetHandlerRemove(cVoskAssetHandler* handler) override {
        std::erase_if(mHandlers, [handler](const auto& entry) { return entry.second == handler; });
    }
    std::map<std::string, cVoskAssetHandler*> mHandlers;
};

// Emitters that start whatever they are given, for the managers stepped through the helpers' view.
class StartingEmitter final : public audio::IEmitter {
public:
    void SetPos(const cVector&) override {}
    void PlayEvent(std::uint32_t event) override {
        mEvent = event;
        mPlaying = true;
    }
    void Stop() override { mPlaying = false; }
    [[nodiscard]] bool IsPlaying() const override { return mPlaying; }
    void AttachResource(const audio::ResourceId&) override {}
    bool mPlaying = false;
    std::uint32_t mEvent = 0;
};

class StartingPool final : public audio::SFXHandler {
public:
    audio::IEmitter* CreateSFXEmitter(int&) override { return &mEmitters.emplace_back(); }
    std::deque<StartingEmitter> mEmitters;
};

class AudioManagerManagersTest : public AudioManagerTest {
protected:
    void SetUp() override {
        AudioManagerTest::SetUp();
        mSavedRegistry = Service<iVoskAssetHandlerRegistry>::Install(&mRegistry);
        ASSERT_EQ(mOffice.PreInit(&mHeap), eCALL_SUCCESS);
        ASSERT_EQ(mOffice.Init(), eCALL_SUCCESS);
    }
    void TearDown() override {
        KRELL::Framework::gAudioMain = gAudioManagerModule.GetAudioModule();
        AudioManagerTest::TearDown();
        mOffice.PostDeInit();
        Service<iVoskAssetHandlerRegistry>::Install(mSavedRegistry);
    }

    HandlerRegistry mRegistry;
    iVoskAssetHandlerRegistry* mSavedRegistry = nullptr;
    probe::Heap mHeap;
    cPostOffice mOffice;
};

TEST_F(AudioManagerManagersTest, TheModuleMakesEveryManagerNamesThemInTheRecordAndTakesCollisionTables) {
    Start();
    ASSERT_NE(gAudioManagerModule.GetMusicConductor(), nullptr);
    ASSERT_NE(gAudioManagerModule.GetAmbienceManager(), nullptr);
    ASSERT_NE(gAudioManagerModule.GetQRTAudioManager(), nullptr);
    EXPECT_EQ(gAudioManager.mpMusicConductor, gAudioManagerModule.GetMusicConductor());
    EXPECT_EQ(gAudioManager.mpAmbienceManager, gAudioManagerModule.GetAmbienceManager());
    EXPECT_EQ(gAudioManager.mpCollisionManager, &gAudioManagerModule.GetCollisionManager());
    // The animation events' emitters come from the module at once.
    EXPECT_NE(gAudioManagerModule.GetQRTAudioManager()->Slot(QRTAudioManagerImpl::kEmitters - 1).mpEmitter, nullptr);

    // A loaded "CAD" table becomes the collision manager's.
    ASSERT_EQ(mRegistry.mHandlers.count("CAD"), 1u);
    std::vector<std::uint8_t> table(4 + 2 * sizeof(CollisionSound), 0);
    table[3] = 2;
    EXPECT_TRUE(mRegistry.mHandlers["CAD"]->Init(table.data(), static_cast<std::uint32_t>(table.size()), nullptr));
    EXPECT_EQ(gAudioManagerModule.GetCollisionManager().Database().Count(), 2u);
    EXPECT_TRUE(mRegistry.mHandlers["CAD"]->DeInit(table.data(), static_cast<std::uint32_t>(table.size()), nullptr));
    EXPECT_EQ(gAudioManagerModule.GetCollisionManager().Database().Count(), 0u);

    gAudioManagerModule.DeInit();
    EXPECT_EQ(mRegistry.mHandlers.count("CAD"), 0u);
    mEmitters = nullptr;
    gAudioManagerModule.PostDeInit();
    EXPECT_EQ(gAudioManager.mpMusicConductor, nullptr);
    EXPECT_EQ(gAudioManager.mpAmbienceManager, nullptr);
    EXPECT_EQ(gAudioManager.mpCollisionManager, nullptr);
    EXPECT_EQ(gAudioManagerModule.GetQRTAudioManager(), nullptr);
}

// One simulation step reaches every manager: the animation events' mailbox is read, a queued ambience
// starts fading in, the collision reports are played and the conductor leaves its idle state.
TEST_F(AudioManagerManagersTest, AStepRunsTheAnimationAmbienceCollisionAndMusicManagers) {
    Start();
    audio::AudioModule* module = gAudioManagerModule.GetAudioModule();
    StartingPool pool;
    audio_game_test::PoolAudioMain view(&pool);  // categories loaded, emitters that start

    cMailboxHandle writer;
    writer.Init(&QRTAudioManager::smMailbox, false, true);
    cQRTAudioMailMessage* step = cQRTAudioMailMessage::CreateNewMessage();
    ASSERT_NE(step, nullptr);
    step->m_MessageId = 0;
    step->m_CategoryId = audio::SoundNameHash("door_creak");
    step->m_SurfaceId = 0;
    step->m_ObjectType = 0;
    step->m_PlayerCharacter = true;
    step->m_EventId = audio::SoundNameHash("creak");
    step->m_CharacterId = 7;
    step->m_Position = cMatrix{};
    writer.SendMail(step);

    KRELL::Framework::gAudioMain = &view;
    auto* stream = static_cast<audio::StreamEmitter*>(
        gAudioManager.mpAmbienceManager->Play(audio::SoundNameHash("themed_ambience"), 1, AudioPriority::ePriorityHigh,
                                              false, cVector(0.0f, 0.0f, 0.0f, 1.0f)));
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(stream->mState, audio::StreamEmitter::eState_Queued);
    AudioCollisionInfo hit;
    hit.mMyId = 3;
    gAudioManager.mpCollisionManager->Notify(&hit, true);
    ASSERT_EQ(gAudioManagerModule.GetCollisionManager().Queue().Size(), 1);
    ASSERT_EQ(gAudioManagerModule.GetMusicConductor()->GetState(), GameMusicConductor::eIdle);

    At(100);
    gAudioManagerModule.SimUpdate(cTime(0));
    EXPECT_EQ(gAudioManagerModule.GetQRTAudioManager()->Slot(0).mCharacterId, 7u);
    EXPECT_NE(stream->mState, audio::StreamEmitter::eState_Queued);
    EXPECT_TRUE(stream->IsPlaying());
    EXPECT_EQ(gAudioManagerModule.GetCollisionManager().Queue().Size(), 0);
    EXPECT_EQ(gAudioManagerModule.GetMusicConductor()->GetState(), GameMusicConductor::eWander);
    writer.Deinit();
    gAudioManagerModule.GetAmbienceManager()->DeInit();  // its emitters are the pool's
    KRELL::Framework::gAudioMain = module;

    // A scripted music event goes through the conductor, whose host answers the module's music handler.
    gAudioManager.mpMusicConductor->PlayMusicEvent(audio::SoundNameHash(audio::kMusicCategory),
                                                   audio::SoundNameHash("theme"));
    EXPECT_EQ(gAudioManagerModule.GetMusicConductor()->GetState(), GameMusicConductor::eScripted);
    ASSERT_NE(module->GetMusicHandler(), nullptr);
    EXPECT_EQ(gAudioManagerModule.GetMusicConductor()->Host().GetMusicHandler(), module->GetMusicHandler());

    // The end of a chapter stops the wander and empties the collision queue.
    gAudioManager.mpCollisionManager->Notify(&hit, true);
    gAudioManagerModule.ChapterEnd();
    EXPECT_EQ(gAudioManagerModule.GetMusicConductor()->GetState(), GameMusicConductor::eIdle);
    EXPECT_EQ(gAudioManagerModule.GetMusicConductor()->Wander().GetState(), MusicWanderHandler::eWanderState_DeActive);
    EXPECT_EQ(gAudioManagerModule.GetCollisionManager().Queue().Size(), 0);
}

// Movies and cut-scenes ask the module for their soundtrack; one the disc does not carry is refused, so the
// picture keeps its own clock and the cut-scene does not wait for sound.
TEST_F(AudioManagerManagersTest, ASoundtrackTheDiscLacksIsRefusedAndLeavesTheMovieOnItsOwnClock) {
    Start();
    iGameAudioServices* audio = Service<iGameAudioServices>::Get();
    ASSERT_EQ(audio, &gAudioManagerModule);
    EXPECT_FALSE(audio->CutscenePlayByMovieName("VantorLogo"));
    EXPECT_FALSE(audio->CutscenePlay(audio::SoundNameHash("cutscenes"), audio::SoundNameHash("qv_logo")));
    std::int32_t time = 5;
    EXPECT_FALSE(audio->CutsceneStreamTime(time));
    ASSERT_NE(audio->CutsceneAudioClock(), nullptr);
    EXPECT_EQ(audio->CutsceneAudioClock()->GetAudioTime(), 0);
    audio->CutsceneStop();
    gAudioManagerModule.SimUpdate(cTime(0));
    EXPECT_EQ(gAudioManagerModule.GetCutscenePlayer().GetLastPlayedHash(), 0u);  // nothing retried
}

// A level load ends every conversation through the flow's audio service.
TEST_F(AudioManagerManagersTest, ALevelLoadEndsEveryConversation) {
    Start();
    GameVorbleConversation& conversation = gGameVorbleInterface.Conversations()[2];
    conversation.m_DialogueHandle = reinterpret_cast<std::uintptr_t>(&gVorble2Manager.GetQueue().Sequence(0));
    conversation.m_State = GameVorbleConversation::eCS_REGISTERED;
    gGameVorbleInterface.SetCurrentConversation(conversation.m_DialogueHandle);
    Service<iFlowAudioServices>::Get()->KillAllConversations();
    EXPECT_EQ(conversation.m_State, GameVorbleConversation::eCS_EMPTY);
    conversation.m_DialogueHandle = 0;
}

// The presenter's line as the game plays it: the header of a streamed speech bank registered under the bank's
// name on the disc, the line's sample found by its id in the slot that name has, its sound streamed from the
// bank's file for as long as it lasts, and its subtitle handed over as the stream starts.
class AudioManagerSpeechTest : public stream_test::StreamFixture {
protected:
    static constexpr const char* kBank = "Game/Speech/Vantor/EN-GB_S.sdt";
    static constexpr int kToneHz = 440;
    static constexpr int kLineMs = 600;
    static constexpr int kHeardFloor = 1000;

    void SetUp() override {
        // The game's heap first, as in the program: the stream memory then takes the top of the arena.
        KRELL::GlobalAllocator::GetSingleton()->InitAlloc();
        mArena = {OSGetMEM1ArenaLo(), OSGetMEM1ArenaHi(), OSGetMEM2ArenaLo(), OSGetMEM2ArenaHi()};
        StreamFixture::SetUp();
        CommandLine::GetSingleton().Clear();
        Host::Ax::Reset();
        Host::Ax::SetFrameSink(
            [](const std::int16_t* samples, void* context) {
                auto& peak = *static_cast<int*>(context);
                for (int i = 0; i < AX_SAMPLES_PER_FRAME; ++i) {
                    peak = std::max(peak, std::abs(static_cast<int>(samples[4 * i])));
                }
            },
            &mFrontLeftPeak);
        mSavedClock = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_RENDER];
    }
    void TearDown() override {
        mPlayer.Deinit();
        gAudioManagerModule.DeInit();
        gAudioManagerModule.PostDeInit();
        if (mHeader.first != nullptr) {
            KRELL::GlobalAllocator::GetSingleton()->Free(mHeader.first, mHeader.second);
        }
        Host::Ax::SetFrameSink(nullptr, nullptr);
        Host::Ax::Reset();
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_RENDER] = mSavedClock;
        StreamFixture::TearDown();
        OSSetMEM1ArenaLo(mArena[0]);
        OSSetMEM1ArenaHi(mArena[1]);
        OSSetMEM2ArenaLo(mArena[2]);
        OSSetMEM2ArenaHi(mArena[3]);
    }
    // The game's step of 15 ms: the module, then the player, then the audio frames the time makes due.
    // Answers the loudest front-left sample those frames mixed.
    int Step() { return Step(mPlayer); }
    int Step(SpeechPlayer& player) {
        mFrontLeftPeak = 0;
        mMs += 15;
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_RENDER] = cTime(mMs * 3);
        gAudioManagerModule.GetAudioModule()->Update();
        player.Update(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_RENDER]);
        for (int f = 0; f < 5; ++f) {
            Host::Ax::RunFrame();
            Host::SettleThreads();
        }
        return mFrontLeftPeak;
    }

    // Lines of one bank played as the game plays them, each 300 ms of tone; answers the bank's slot.
    std::int32_t WriteLines(const std::vector<std::string>& ids) {
        std::vector<Tools::SpeechBankLine> lines;
        for (const std::string& id : ids) {
            Tools::SpokenSound tone{{}, 11025};
            for (int i = 0; i < 11025 * 300 / 1000; ++i) {
                tone.samples.push_back(static_cast<std::int16_t>(12000.0 * std::sin(2.0 * M_PI * 440 * i / 11025.0)));
            }
            lines.push_back({id, id, tone, {}});
        }
        Tools::StreamedBank bank;
        std::string error;
        if (!Tools::WriteSpeechBank(lines, 1280, bank, error)) {
            ADD_FAILURE() << error;
            return -1;
        }
        Write(kBank, bank.data);
        if (gAudioManagerModule.PreInit(nullptr) != eCALL_SUCCESS || gAudioManagerModule.Init() != eCALL_SUCCESS) {
            ADD_FAILURE() << "no audio module";
            return -1;
        }
        auto* header = static_cast<std::uint8_t*>(
            KRELL::GlobalAllocator::GetSingleton()->Alloc(bank.header.size(), "SpeechHeader", 0, 32, 0));
        if (header == nullptr) {
            ADD_FAILURE() << "no memory for the header";
            return -1;
        }
        mHeader = {header, bank.header.size()};
        std::copy(bank.header.begin(), bank.header.end(), header);
        if (!gAudioManagerModule.GetAudioModule()->GetServicesSFXHandler()->CreateBankHeaderResource(
                "Game/Speech/Vantor/", "EN-GB_S", 0x5EEC, header, static_cast<unsigned int>(bank.header.size()))) {
            ADD_FAILURE() << "header refused";
            return -1;
        }
        return gAudioManagerModule.GetSpeechHost().BankExists(kBank);
    }

    class HeardSubtitles final : public FE::SubtitleCallbacks {
    public:
        void OnMultiSubtitleStart(const char* data, int size) override { mHeard.emplace_back(data, data + size); }
        std::vector<std::string> mHeard;
    };

    std::pair<void*, std::size_t> mHeader{nullptr, 0};
    SpeechPlayer mPlayer{gAudioManagerModule.GetSpeechHost()};
    HeardSubtitles mSubtitles;
    std::int32_t mMs = 0;
    int mFrontLeftPeak = 0;
    cTime mSavedClock{0};
    std::array<void*, 4> mArena{};
};

TEST_F(AudioManagerSpeechTest, ALineStreamsFromItsBanksSlotWithItsSubtitleAtItsStart) {
    Tools::SpokenSound tone{{}, 11025};
    for (int i = 0; i < 11025 * kLineMs / 1000; ++i) {
        tone.samples.push_back(static_cast<std::int16_t>(12000.0 * std::sin(2.0 * M_PI * kToneHz * i / 11025.0)));
    }
    Tools::StreamedBank bank;
    std::string error;
    ASSERT_TRUE(Tools::WriteSpeechBank({{"Classic-Intro-Welcome", "Welcome!", tone, {}}}, 1280, bank, error)) << error;
    Write(kBank, bank.data);

    ASSERT_EQ(gAudioManagerModule.PreInit(nullptr), eCALL_SUCCESS);
    ASSERT_EQ(gAudioManagerModule.Init(), eCALL_SUCCESS);
    RuntimeSpeechHost& host = gAudioManagerModule.GetSpeechHost();
    ASSERT_TRUE(host.Ready());
    EXPECT_EQ(host.BankExists(kBank), -1);
    // The header stays where it was loaded for as long as it is registered.
    auto* header = static_cast<std::uint8_t*>(
        KRELL::GlobalAllocator::GetSingleton()->Alloc(bank.header.size(), "SpeechHeader", 0, 32, 0));
    ASSERT_NE(header, nullptr);
    mHeader = {header, bank.header.size()};
    std::copy(bank.header.begin(), bank.header.end(), header);
    audio::services::SFXHandler* sfx = gAudioManagerModule.GetAudioModule()->GetServicesSFXHandler();
    // Registered under the name the runtime completes with ".sdt", as the disc's localised stream names it;
    // two other banks first, so that the line's bank is not in slot 1.
    const auto size = static_cast<unsigned int>(bank.header.size());
    ASSERT_TRUE(sfx->CreateBankHeaderResource("Game/Speech/Vantor/", "FR-FR_S", 0x5EEA, header, size));
    ASSERT_TRUE(sfx->CreateBankHeaderResource("Game/Speech/Vantor/", "DE-DE_S", 0x5EEB, header, size));
    ASSERT_TRUE(sfx->CreateBankHeaderResource("Game/Speech/Vantor/", "EN-GB_S", 0x5EEC, header, size));
    const std::int32_t slot = host.BankExists(kBank);
    EXPECT_EQ(slot, 2);

    mPlayer.Init();
    mPlayer.UserDataHandler().SetSubtitleCallbacks(&mSubtitles);
    ASSERT_NE(mPlayer.MainEmitter().GetEmitter(), nullptr);
    Vorble2Element line;
    line.m_Id.Set(Hash::Fnv1Folded("Classic-Intro-Welcome"));
    ASSERT_TRUE(mPlayer.MainEmitter().Play(line, nullptr, kBank, slot));

    std::int32_t startedMs = -1;
    std::size_t subtitlesAtStart = 0;
    int loudestHeard = 0;
    int stepsHeard = 0;  // steps whose mix carried the line
    while (mMs < 3000 && (startedMs < 0 || mPlayer.MainEmitter().IsPlaying())) {
        const int peak = Step();
        loudestHeard = std::max(loudestHeard, peak);
        stepsHeard += peak > kHeardFloor ? 1 : 0;
        if (startedMs < 0 && mPlayer.MainEmitter().GetStartState() == SNDSpeechEmitter::STARTED) {
            startedMs = mMs;
            subtitlesAtStart = mSubtitles.mHeard.size();
        }
    }
    ASSERT_GE(startedMs, 0) << "the line never started";
    EXPECT_EQ(subtitlesAtStart, 1u) << "the subtitle comes with the stream's start";
    ASSERT_EQ(mSubtitles.mHeard.size(), 1u);
    std::string welcome;  // the subtitle's text is 16-bit, high byte first
    for (const char c : std::string("Welcome!")) {
        welcome += '\0';
        welcome += c;
    }
    EXPECT_NE(mSubtitles.mHeard[0].find(welcome), std::string::npos);
    EXPECT_FALSE(mPlayer.MainEmitter().IsPlaying()) << "the line ends once its sound has played";
    const std::int32_t endedMs = mMs;
    EXPECT_GE(endedMs - startedMs, kLineMs - 100) << "the line lasts as long as its sound";

    // Heard in the mix at the line's full volume (three quarters of the tone, centred), for as long as it lasts.
    EXPECT_GT(loudestHeard, 12000 * 3 / 4 * 6 / 10);
    EXPECT_LT(loudestHeard, 12000 * 3 / 4);
    EXPECT_GE(stepsHeard * 15, kLineMs - 30);
    EXPECT_LE(stepsHeard * 15, kLineMs + 30);
    int after = 0;
    for (int i = 0; i < 10; ++i) {
        after = std::max(after, Step());
    }
    EXPECT_EQ(after, 0) << "silence once the line has ended";
}

// The game's lines stream through the runtime once it has started, and the subtitles follow the line's time
// while it speaks: never back to the start once it has run, and nothing after.
TEST_F(AudioManagerSpeechTest, TheGamesLineStreamsAndItsTimeRunsForwardUntilItEnds) {
    const std::int32_t slot = WriteLines({"Classic-Intro-Welcome"});
    ASSERT_GE(slot, 0);
    GameSpeech::Deinit();  // afresh, over this module
    GameSpeech::Init();
    SpeechPlayer& game = GameSpeech::Player();
    EXPECT_EQ(game.UserDataHandler().GetSubtitleCallbacks(), &FE::gSubtitles);
    std::int32_t time = 5;
    EXPECT_FALSE(gAudioManagerModule.SpeechStreamTime(time));
    EXPECT_EQ(time, 5);

    Vorble2Element line;
    line.m_Id.Set(Hash::Fnv1Folded("Classic-Intro-Welcome"));
    ASSERT_TRUE(game.MainEmitter().Play(line, nullptr, kBank, slot));
    std::vector<std::int32_t> times;  // while it speaks
    bool started = false;
    while (mMs < 3000 && (!started || game.MainEmitter().IsPlaying())) {
        Step(game);
        started = started || game.MainEmitter().GetStartState() == SNDSpeechEmitter::STARTED;
        if (gAudioManagerModule.SpeechStreamTime(time)) {
            times.push_back(time);
        }
    }
    ASSERT_TRUE(started) << "the game's line never started through the runtime";
    ASSERT_FALSE(times.empty());
    EXPECT_GE(times.back(), 200) << "the line's time reaches its end";
    std::int32_t last = -1;
    for (const std::int32_t t : times) {
        if (last >= 0) {
            EXPECT_GE(t, last) << "the line's time went back once it had run";
        }
        last = std::max(last, t);
    }
    EXPECT_FALSE(gAudioManagerModule.SpeechStreamTime(time));
    GameSpeech::Deinit();
}

// The module's end hands the game's speech emitters back while their handler is still there: none is left
// pointing into the runtime that went, and the next module's player starts afresh with emitters of its own.
TEST_F(AudioManagerSpeechTest, TheGamesSpeechHandsItsEmittersBackAsTheModuleGoes) {
    ASSERT_GE(WriteLines({"Classic-Intro-Welcome"}), 0);
    GameSpeech::Deinit();  // afresh, over this module
    GameSpeech::Init();
    SpeechPlayer& game = GameSpeech::Player();
    ASSERT_NE(game.MainEmitter().GetEmitter(), nullptr);
    ASSERT_TRUE(game.EmoteEmitter(0).Play(audio::SoundNameHash("emotes"), 1, 0, 0));
    ASSERT_NE(game.EmoteEmitter(0).GetEmitter(), nullptr);

    ASSERT_EQ(gAudioManagerModule.DeInit(), eCALL_SUCCESS);
    EXPECT_EQ(game.MainEmitter().GetEmitter(), nullptr);
    for (std::size_t i = 0; i < SpeechPlayer::kEmoteEmitters; ++i) {
        EXPECT_EQ(game.EmoteEmitter(i).GetEmitter(), nullptr) << "emote emitter " << i;
    }
    ASSERT_EQ(gAudioManagerModule.PostDeInit(), eCALL_SUCCESS);

    ASSERT_EQ(gAudioManagerModule.PreInit(nullptr), eCALL_SUCCESS);
    ASSERT_EQ(gAudioManagerModule.Init(), eCALL_SUCCESS);
    GameSpeech::Init();
    EXPECT_NE(game.MainEmitter().GetEmitter(), nullptr) << "the next module's player has no main emitter";
    GameSpeech::Deinit();
}

// Lines cut short by the next, stopped before their stream starts or heard to their end give their stream
// back: the runtime has three, and every line after them still starts.
TEST_F(AudioManagerSpeechTest, EveryLineStartsAfterLinesCutShortStoppedOrEnded) {
    const std::vector<std::string> ids{"Classic-Intro-Welcome", "Classic-Intro-Rules", "Classic-Intro-Dice"};
    const std::int32_t slot = WriteLines(ids);
    ASSERT_GE(slot, 0);
    mPlayer.Init();
    mPlayer.UserDataHandler().SetSubtitleCallbacks(&mSubtitles);
    enum Follow { kCutByTheNext, kStoppedAtOnce, kHeardOut };
    const std::vector<Follow> follows{kCutByTheNext, kStoppedAtOnce, kHeardOut,     kCutByTheNext, kStoppedAtOnce,
                                      kHeardOut,     kCutByTheNext,  kCutByTheNext, kHeardOut};
    for (std::size_t n = 0; n < follows.size(); ++n) {
        Vorble2Element line;
        line.m_Id.Set(Hash::Fnv1Folded(ids[n % ids.size()].c_str()));
        ASSERT_TRUE(mPlayer.MainEmitter().Play(line, nullptr, kBank, slot)) << "line " << n;
        if (follows[n] == kStoppedAtOnce) {
            Step();
            ASSERT_NE(mPlayer.MainEmitter().GetStartState(), SNDSpeechEmitter::STARTED) << "line " << n;
            mPlayer.MainEmitter().Stop(0);
            continue;
        }
        const std::int32_t from = mMs;
        bool started = false;
        while (mMs - from < 3000 && !(started && follows[n] == kCutByTheNext) &&
               (!started || mPlayer.MainEmitter().IsPlaying())) {
            Step();
            started = started || mPlayer.MainEmitter().GetStartState() == SNDSpeechEmitter::STARTED;
        }
        EXPECT_TRUE(started) << "line " << n << " never started";
        if (follows[n] == kHeardOut) {
            EXPECT_FALSE(mPlayer.MainEmitter().IsPlaying()) << "line " << n << " never ended";
        }
    }
}

// The presenter speaks from where he stands on the board, and a line beyond its reach from the listener never
// sounds: it waits unheard until the emitter gives it up. The disc's lines reach across the board from any of
// its cameras.
TEST_F(AudioManagerSpeechTest, ALineStartsOnlyWithinItsReachAndTheDiscsReachesAcrossTheBoard) {
    std::ifstream text(std::string(VANTOR_DEMO_DIR_PATH) + "/sounds/speech_vantor.txt");
    std::string row;
    std::array<int, 9> disc{};
    while (std::getline(text, row) && row.rfind("brisel ", 0) != 0) {
    }
    std::istringstream numbers(row.substr(7));
    for (int& n : disc) {
        ASSERT_TRUE(numbers >> n) << "the disc's speech data set has no brisel patch";
    }
    const auto patchOf = [](const std::array<int, 9>& v) {
        return Vorble2Format::BriselPatch{static_cast<std::uint8_t>(v[0]), static_cast<std::uint8_t>(v[1]),
                                          static_cast<std::uint8_t>(v[2]), static_cast<std::uint8_t>(v[3]),
                                          static_cast<std::uint8_t>(v[4]), static_cast<std::int8_t>(v[5]),
                                          static_cast<std::int8_t>(v[6]),  static_cast<std::uint8_t>(v[7]),
                                          static_cast<std::uint8_t>(v[8]), {}};
    };
    const std::int32_t slot = WriteLines({"Classic-Intro-Welcome"});
    ASSERT_GE(slot, 0);
    mPlayer.Init();
    struct Case {
        std::array<int, 9> patch;
        float distance;
        bool starts;
    };
    const Case cases[] = {
        {{5, 24, 0, 100, 100, 0, 0, 20, 100}, 10.0f, true},
        {{5, 24, 0, 100, 100, 0, 0, 20, 100}, 60.0f, false},  // the camera over a corner square is farther
        {disc, 60.0f, true},
        {disc, 150.0f, true},  // from across the whole board
    };
    for (const Case& c : cases) {
        const Vorble2Format::BriselPatch patch = patchOf(c.patch);
        Vorble2Element line;
        line.m_Id.Set(Hash::Fnv1Folded("Classic-Intro-Welcome"));
        ASSERT_TRUE(mPlayer.MainEmitter().Play(line, &patch, kBank, slot));
        mPlayer.MainEmitter().GetEmitter()->SetPos(cVector(c.distance, 0.0f, 0.0f));
        const std::int32_t from = mMs;
        bool started = false;
        while (mMs - from < 3000 && (!started || mPlayer.MainEmitter().IsPlaying())) {
            Step();
            started = started || mPlayer.MainEmitter().GetStartState() == SNDSpeechEmitter::STARTED;
        }
        EXPECT_EQ(started, c.starts) << "reach " << c.patch[1] << " at " << c.distance;
        mPlayer.MainEmitter().Stop(0);  // one that never starts waits for the speech clock's give-up
    }
}

}  // namespace audio_manager_test
