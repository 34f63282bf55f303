/*
 * Drives a chapter load through the flow controller one tick at a time and checks the load step
 * reached, the state and the order of the work done. The fake neighbours, the service hooks and
 * the bus recorder write into one log, which the tests filter and compare. LoadChapter puts the
 * controller into its enter-loading state, and each Step then sends one running tick. The fakes
 * finish nothing by themselves, so a test reports a streamed level, a started movie or a change in
 * the audio by calling a stored callback or setting a field between ticks.
 */
#include "framework/flow/load_level_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/chapters/agent_manager.h"
#include "framework/chapters/chapter_manager.h"
#include "framework/chapters/environment_manager.h"
#include "framework/events/event_manager.h"
#include "framework/flow/game_state.h"
#include "framework/flow/game_states.h"
#include "framework/loop/loop_messages.h"
#include "framework/loop/main_loop.h"
#include "framework/services/game_services.h"
#include "framework/services/service_hooks.h"
#include "framework/tests/flow_fakes.h"

namespace {

using flow_fakes::BusRecorder;
using flow_fakes::FakeNeighbours;
using flow_fakes::Log;
using KRELL::ExternalService;

// The hooks capture nothing and reach the fixture's log through this pointer. It is set before
// they are installed and cleared after they have been replaced.
Log* gLevelHookLog = nullptr;

// Gives a service an open, and where it has one a close, that only logs and reports success.
// CameraManagerClean gets no close, and a service not named here gets an empty hook.
void LevelHookInstall(ExternalService service) {
    KRELL::ServiceHook hook;
    switch (service) {
        case ExternalService::FadableGeometryManager:
            hook.open = [](const char*) {
                gLevelHookLog->Add("OpenFadable");
                return true;
            };
            hook.close = [] { gLevelHookLog->Add("CloseFadable"); };
            break;
        case ExternalService::CameraManagerClean:
            hook.open = [](const char*) {
                gLevelHookLog->Add("CleanCameras");
                return true;
            };
            break;
        case ExternalService::GameCamera:
            hook.open = [](const char*) {
                gLevelHookLog->Add("OpenGameCamera");
                return true;
            };
            hook.close = [] { gLevelHookLog->Add("CloseGameCamera"); };
            break;
        default:
            break;
    }
    KRELL::InstallServiceHook(service, hook);
}

class LevelLoadTest : public testing::Test {
protected:
    // The log pointer comes first because the hooks write through it. The managers are initialised
    // before the level services are opened, and the log is emptied last so that a test sees only
    // entries of its own making.
    void SetUp() override {
        gLevelHookLog = &log;
        for (ExternalService s : {ExternalService::FadableGeometryManager, ExternalService::CameraManagerClean,
                                  ExternalService::GameCamera}) {
            LevelHookInstall(s);
        }
        ZTS::MainLoop::Logic::Open();
        GameState::ResetPauseFlags();
        data.Initialise();
        events.Initialise();
        chapters.Initialise();
        controller.Initialise();
        PAVLevelServicesOpen();
        // Listening to each event in the table puts event names such as "LevelStarting" into the
        // same log as the service calls. It also makes the recorder one of the listeners that the
        // first test counts for Process.
        for (const EventManager::EventEntry& e : EventManager::kEvents) {
            recorder.LinkEvent(*e.id);
        }
        log.entries.clear();
    }
    // The level services are closed while the logging hooks are still in place, then the hooks are
    // replaced by empty ones, and only then is the log pointer cleared. The first-run and pause
    // flags are reset through static calls, so that they do not carry over into the next test.
    void TearDown() override {
        PAVLevelServicesClose();
        for (ExternalService s : {ExternalService::FadableGeometryManager, ExternalService::CameraManagerClean,
                                  ExternalService::GameCamera}) {
            KRELL::InstallServiceHook(s, {});
        }
        ChapterData::ResetFirstRun();
        GameState::ResetPauseFlags();
        gLevelHookLog = nullptr;
    }
    // One message is one tick of the flow. Tests that care about single load steps call this with
    // the default count.
    void Step(int count = 1) {
        for (int i = 0; i < count; ++i) {
            ZTS::SendMsg(ZTS::iMsgGSCRunningTick);
        }
    }
    // The raw step number, which the first test lists as 4, 5, 8, 9, 11, 12, 15, 18 and then 0.
    [[nodiscard]] std::int32_t LoadStep() { return controller.GetLoadLevelState().m_LoadLevelState; }
    // Every fade of the picture and the audio, in order.
    [[nodiscard]] std::vector<std::string> Fades() const {
        std::vector<std::string> out;
        for (const std::string& e : log.entries) {
            // A substring search, so it finds "EndFade500" and "BeginFade1000" as well as
            // "Fade1:0.000000:0". "OpenFadable" and "CloseFadable" stay out, as they contain
            // "Fada" and not "Fade".
            if (e.find("Fade") != std::string::npos) {
                out.push_back(e);
            }
        }
        return out;
    }
    // Runs a chapter load from the menus to the running game, the zone manager streaming the level.
    void LoadFromTheMenus() {
        chapters.LoadChapter("Frontend");
        // The first tick moves from enter-loading to the level load, the second brings it to step
        // 4.
        Step(2);
        // Eight ticks are just enough: 5, 8, 9, 11, 12, 15, 18 and then 0 with the game running.
        // The limit keeps a stuck load from looping for ever; callers check the state afterwards.
        for (int i = 0; i < 8 && controller.GetState() == GAMESTATE_LOAD_LEVEL; ++i) {
            if (LoadStep() == 12) {
                neighbours.callbacks.mLevelStreamCallback();
            }
            Step();
        }
    }
    // Keeps the log's order and its repeats, so comparing the result with an expected list also
    // catches a step that ran twice.
    [[nodiscard]] std::vector<std::string> Only(std::initializer_list<const char*> names) const {
        std::vector<std::string> out;
        for (const std::string& e : log.entries) {
            if (std::find(names.begin(), names.end(), e) != names.end()) {
                out.push_back(e);
            }
        }
        return out;
    }

    // Declaration order matters here. The reset runs before the fakes open their services, and the
    // log exists before the fakes and the recorder that point to it. The recorder is last, so it
    // is destroyed first and unlinks itself while the managers still exist.
    flow_fakes::ResetGameServices reset;
    Log log;
    FakeNeighbours neighbours{&log};
    MessageDataManager data;
    EventManager events;
    ChapterData chapterData;
    ChapterManager chapters;
    GameFlowStateController controller;
    BusRecorder recorder{&log};
};

TEST_F(LevelLoadTest, AChapterLoadFromTheMenusRunsEveryStepAndRebuildsTheLevelServices) {
    chapters.LoadChapter("Frontend");
    EXPECT_EQ(controller.GetState(), GAMESTATE_ENTER_LOADING);
    EXPECT_STREQ(controller.GetStateData().m_LoadLevelData.m_LevelName, "Frontend");
    // Set by the request itself, before any tick has run.
    EXPECT_EQ(log.Count("SetCurrentChapter9"), 1);

    Step();  // no current chapter: straight on to the level load
    EXPECT_EQ(controller.GetState(), GAMESTATE_LOAD_LEVEL);
    EXPECT_TRUE(controller.GetLoadLevelState().m_IsLoadingFromMenu);
    EXPECT_TRUE(GameState::IsPaused());
    // One tick per entry: a step that took two ticks, or was skipped, would shift each later
    // comparison.
    const std::vector<std::int32_t> steps{4, 5, 8, 9, 11, 12};
    for (const std::int32_t expected : steps) {
        Step();
        EXPECT_EQ(LoadStep(), expected);
        if (expected == 12) {
            // Fired after step 12 has been checked and before the next tick, which brings the load
            // to 15.
            neighbours.callbacks.mLevelStreamCallback();  // the zone manager has streamed the level
        }
    }
    Step();
    EXPECT_EQ(LoadStep(), 15);
    EXPECT_TRUE(controller.GetLoadLevelState().m_IsChapterLoaded);
    Step();
    EXPECT_EQ(LoadStep(), 18);
    Step();
    EXPECT_EQ(LoadStep(), 0);
    EXPECT_EQ(controller.GetState(), GAMESTATE_GAME_RUNNING);
    EXPECT_FALSE(GameState::IsPaused());

    // The old services must close after the unload and before the heap is defragmented, and the
    // new ones open after that and before the level is requested. The language is empty, hence the
    // trailing colon in the load entry.
    EXPECT_EQ(
        Only({"EndFade500", "UnloadLevel", "DeferredDestruction", "CloseFadable", "CloseGameCamera", "DefragFirstHeap",
              "OpenFadable", "CleanCameras", "OpenGameCamera", "LoadLevel:Frontend:", "LevelStreamEnd", "CloseStream",
              "LevelStarting"}),
        (std::vector<std::string>{"EndFade500", "UnloadLevel", "DeferredDestruction", "CloseFadable", "CloseGameCamera",
                                  "DefragFirstHeap", "OpenFadable", "CleanCameras", "OpenGameCamera",
                                  "LoadLevel:Frontend:", "LevelStreamEnd", "CloseStream", "LevelStarting"}));
    // Loading steps send no running events: only the step before the load began did.
    EXPECT_EQ(log.Count("PreProcess"), 1);
    EXPECT_EQ(log.Count("PausedPreProcess"), 2);  // steps 12 and 15
    // The first tick of the running game, whose last event is the camera update.
    Step();
    EXPECT_EQ(log.entries.back(), "UpdateCameras");
    // One of each level service, and one listener of Process: the new agent manager.
    ASSERT_NE(AgentManager::GetInstance(), nullptr);
    ASSERT_NE(EnvironmentManager::GetInstance(), nullptr);
    // A third listener would mean that the agent manager from before the load was still linked.
    EXPECT_EQ(ZTS::GetMsgLinkCount(EventManager::ms_Process.pEventId), 2u);  // the agents and this test
    // No message body may still be held once the load is over.
    EXPECT_EQ(data.HeldCount(), 0);
}

// The picture goes black at once on entering and stays black through the load; the audio's
// chapter-begin fades start only while the audio is held, and the picture fades back in at the end.
TEST_F(LevelLoadTest, ALevelLoadFadesThePictureAndTheHeldAudio) {
    // A pause state of the audio and the full list of fades that a load must log under it.
    struct Case {
        iFlowAudioServices::AudioPauseState audio;
        std::vector<std::string> fades;
    };
    // Direction 1 over zero seconds with colour 0, in the format of the fake's FadeRequest.
    const std::string black = "Fade1:0.000000:0";
    // The two lists differ only in the three "BeginFade" entries, which appear when the audio is
    // paused.
    const Case cases[] = {
        {iFlowAudioServices::eAudioPaused,
         {black, "EndFade500", black, black, "BeginFade1000", "BeginFade500", "BeginFade1000", "Fade0:1.000000:0",
          "Fade0:0.500000:0"}},
        {iFlowAudioServices::eAudioUnPaused,
         {black, "EndFade500", black, black, "Fade0:1.000000:0", "Fade0:0.500000:0"}},
    };
    // The second case starts from the running game that the first one left. The fake does not
    // store the chapter it is told to set, so scriptChapter is still 0 and the load takes the menu
    // route again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.audio);
        log.entries.clear();
        neighbours.pauseState = c.audio;
        LoadFromTheMenus();
        ASSERT_EQ(controller.GetState(), GAMESTATE_GAME_RUNNING);
        EXPECT_EQ(Fades(), c.fades);
        // The level is announced before the picture fades in.
        const auto at = [this](const char* name) {
            // A name that was not logged gives the position past the end, so a missing
            // "LevelStarting" fails the comparison below.
            return std::find(log.entries.begin(), log.entries.end(), name) - log.entries.begin();
        };
        EXPECT_LT(at("LevelStarting"), at("Fade0:1.000000:0"));
    }
}

// With a current chapter set, enter-loading does not go straight on as it does from the menus.
// Three ticks leave it waiting while the audio reports unpaused; one tick after the report changes
// to eAudioTransition, the level load begins.
TEST_F(LevelLoadTest, ALoadFromARunningChapterWaitsForTheAudio) {
    neighbours.scriptChapter = ChapterId::VANT_STANDARD;
    neighbours.fadeActive = true;
    chapters.LoadChapter("Standard");
    Step(3);
    EXPECT_EQ(controller.GetState(), GAMESTATE_ENTER_LOADING);
    EXPECT_EQ(GameState::EnterLoadingState::m_pThis->GetInternalState(),
              GameState::EnterLoadingState::EL_WAITING_FOR_AUDIO_TO_CLEAR);
    EXPECT_EQ(log.Count("Fade1:0.500000:0"), 0);  // a fade was already active
    neighbours.pauseState = iFlowAudioServices::eAudioTransition;
    Step();
    EXPECT_EQ(controller.GetState(), GAMESTATE_LOAD_LEVEL);
    EXPECT_FALSE(controller.GetLoadLevelState().m_IsLoadingFromMenu);
}

// Takes one controller through three ways of being held: a load type that stays at its step,
// streams that are not quiet, and a movie player that has not started or has not gone away.
TEST_F(LevelLoadTest, BusyStreamsAMoviePlayerAndADesignStreamHoldTheLoad) {
    GameFlowStateController::StateData design;
    design.m_LoadLevelData.m_LoadType = LT_LOADING_ZTS_DESIGN_STREAM;
    controller.SetState(GAMESTATE_LOAD_LEVEL, &design);
    // Five ticks to show that the step is held and not merely slow to pass.
    Step(5);
    EXPECT_EQ(LoadStep(), GameState::LOAD_STEP_DESIGN_STREAM);
    EXPECT_EQ(controller.GetState(), GAMESTATE_LOAD_LEVEL);

    // Clears what the design-stream load left in the state, so that the level load below does not
    // begin at that step.
    controller.GetLoadLevelState().SetDefaults();
    GameFlowStateController::StateData level;
    level.m_LoadLevelData.SetLevelName("Standard");
    controller.SetState(GAMESTATE_LOAD_LEVEL, &level);
    // While streams are busy the unload is not even requested: the log has no "UnloadLevel" until
    // the tick after they go quiet.
    neighbours.streamsQuiet = false;
    Step(3);
    EXPECT_EQ(LoadStep(), GameState::LOAD_STEP_WAIT_UNLOAD);
    EXPECT_EQ(log.Count("UnloadLevel"), 0);
    neighbours.streamsQuiet = true;
    Step();
    EXPECT_EQ(LoadStep(), GameState::LOAD_STEP_DESTROY);
    EXPECT_EQ(log.Count("UnloadLevel"), 1);

    // The intro movie: the load goes on once it has started playing.
    neighbours.moviePlayer = true;
    Step(3);
    EXPECT_EQ(LoadStep(), GameState::LOAD_STEP_WAIT_MOVIE);
    // Status 1 leaves the load waiting; status 2, reported below, lets it go on.
    neighbours.movieCallback(1, "intro");
    Step();
    EXPECT_EQ(LoadStep(), GameState::LOAD_STEP_WAIT_MOVIE);
    neighbours.movieCallback(2, "intro");
    Step(5);
    EXPECT_EQ(LoadStep(), GameState::LOAD_STEP_FINISH);
    Step(4);
    EXPECT_EQ(LoadStep(), GameState::LOAD_STEP_FINISH);  // for as long as a movie player exists
    EXPECT_EQ(log.Count("CloseStream"), 0);
    // One tick after the player is gone the stream is closed, exactly once, and the load moves on.
    neighbours.moviePlayer = false;
    Step();
    EXPECT_EQ(LoadStep(), GameState::LOAD_STEP_RUN);
    EXPECT_EQ(log.Count("CloseStream"), 1);
}

}  // namespace
