/*
 * Drives cVNGameSceneManager through events, speech lines and updates, and checks when it holds
 * the rules back and when it reports to the simulator. The fixture loads a game state from the
 * standard board and attaches it to a logging simulator before the manager's Init. A line keeps
 * the manager busy until its callback hears the play end, and an installed action does so until
 * its Deinit ends the event; the report follows in a later Update. Theme, sound recording, action
 * starters, controller mapping and reverb requests are global, so tests reset or restore the ones
 * they change.
 */
#include <gtest/gtest.h>

#include <vector>

#include "audio/game/sound_recording.h"
#include "framework/clocks/clocks.h"
#include "game/rules/board/game_options.h"
#include "game/rules/classic/classic_game_state.h"
#include "game/rules/services/minigame_services.h"
#include "game/rules/simulator/simulator.h"
#include "game/rules/tests/rules_test_board.h"
#include "game/scene/actions/action.h"
#include "game/scene/actions/action_manager.h"
#include "game/scene/events/game_scene_manager.h"
#include "game/scene/events/reverb_requests.h"
#include "game/scene/events/scene_sounds.h"
#include "game/scene/least/zero_time_scene.h"
#include "game/scene/tests/null_simulator.h"
#include "input/input_manager.h"

namespace {

using Vant::cVNGameSceneManager;

// Counts the scene's call-backs.
class CallBackLog : public scene_test::NullSimulator {
public:
    void TokenMoveFinished(std::int32_t player) override { mMoves.push_back(player); }
    void ContinueFromFrontEnd() override { ++mContinues; }

    int mContinues = 0;
    std::vector<std::int32_t> mMoves;
};

// Speaks a line that ends at once, inside the play call, or stays queued until ended by hand.
class Speech : public Vant::iSceneSpeech {
public:
    // The callback is stored before it is told anything, since End needs it. With mEndAtOnce the
    // end arrives before Play has returned, so the manager must cope with a line that is over
    // before its own play call is.
    void Play(const BrimboAudio::AudioHash*, long, long, Vorble2Callback* callback) override {
        mpCallback = callback;
        Vorble2CallState state;
        callback->VorbleQueued(&mElement, state);
        if (mEndAtOnce) {
            End();
        }
    }
    void End() {
        Vorble2CallState state;
        mpCallback->VorblePlayEnd(&mElement, state);
    }
    // Ends the line through the same callback as a normal finish; the null check covers a stop
    // before the first line. The callback is kept after a line ends, so a stop at that point sends
    // a second play end.
    void EmergencyStop() override {
        if (mpCallback != nullptr) {
            End();
        }
    }
    bool mEndAtOnce = false;
    Vorble2Callback* mpCallback = nullptr;
    Vorble2Element mElement;
};

// The board, the scene service and the value table are declared ahead of the state, and mSpeech
// ahead of the slot that points to it, so each exists before its user and outlives it.
class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        cVNZeroTimeScene::SquareData squares[40];
        for (int i = 0; i < 40; ++i) {
            const rules_test::SquareSpec& s = rules_test::kStandardBoard[i];
            squares[i] = {s.type, s.value, s.propertyType, s.group, s.name};
        }
        // The squares must be in place before Load, which takes the board as its source, and the
        // state must be attached before the manager gets the simulator in Init.
        mBoard.SetSquares(squares);
        mState.Load(&mBoard);
        mSim.mpState = &mState;
        // The theme is a global load option, so the old value is kept for TearDown; theme 0 is the
        // one in which music branches.
        mSavedTheme = Vant::GetLoadOptions().mVantThemeID;
        Vant::GetLoadOptions().mVantThemeID = 0;
        gSoundRecording.Reset();
        mManager.Init(&mSim);
    }
    void TearDown() override {
        mManager.Deinit();
        Vant::GetLoadOptions().mVantThemeID = mSavedTheme;
        gSoundRecording.Reset();
    }
    // Returns the branch values recorded since the last reset, in order, leaving out other kinds
    // of sound event.
    [[nodiscard]] std::vector<std::int64_t> Branches() const {
        std::vector<std::int64_t> out;
        for (const auto& e : gSoundRecording.Events()) {
            if (e.kind == SoundRecording::Kind::BranchMusic) {
                out.push_back(e.value);
            }
        }
        return out;
    }

    cVNZeroTimeScene mBoard;
    ScopedService<iBoardSceneServices> mScene{&mBoard};
    rules_test::ScopedValuesTable mTable{rules_test::MakeValuesTable(rules_test::StandardValues())};
    Vant::cVNCGameState mState;
    CallBackLog mSim;
    Speech mSpeech;
    ScopedService<Vant::iSceneSpeech> mSpeechSlot{&mSpeech};
    cVNGameSceneManager mManager;
    std::int32_t mSavedTheme = 0;
};

TEST_F(SceneManagerTest, BeginGameContinuesOnTheNextIdleUpdate) {
    const struct {
        const char* name;
        bool lineFirst;   // a commentary line is pending when the game begins
        bool endAtOnce;   // the line ends inside the play call
        int heldUpdates;  // updates before the line ends
    } cases[] = {
        {"no line", false, false, 0},
        {"line pending", true, false, 2},
        {"line ended inside play", true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mSim.mContinues = 0;
        mSpeech.mEndAtOnce = c.endAtOnce;
        if (c.lineFirst) {
            mManager.TriggerEvent(Vant::eVNE_CommentaryTrigger, &Sounds::Board::g_LandOnUnowned, 0);
        }
        mManager.TriggerEvent(Vant::eVNE_BeginGame, nullptr, nullptr, false, false);
        // Without a line, or with one that ended inside Play, the manager is idle at once. The
        // game must still not continue from inside TriggerEvent; that waits for an update.
        EXPECT_EQ(mManager.IsBusy(), c.heldUpdates > 0);
        EXPECT_EQ(mSim.mContinues, 0);
        for (int i = 0; i < c.heldUpdates; ++i) {
            // Updates while the line is pending must not let the game continue; only the end of
            // the line releases it.
            mManager.Update();
        }
        EXPECT_EQ(mSim.mContinues, 0);
        if (c.heldUpdates > 0) {
            mSpeech.End();
        }
        EXPECT_FALSE(mManager.IsBusy());
        mManager.Update();
        // The second update shows that the request is used up: the count stays at 1 for the case.
        mManager.Update();
        EXPECT_EQ(mSim.mContinues, 1);
    }
}

TEST_F(SceneManagerTest, MoveMrVantReportsOnceAfterTheEventAndItsLineEnd) {
    mManager.TriggerEvent(Vant::eVNE_MoveMrVant, nullptr, mState.GetTile(5), false, false);
    // The line is added after the event was triggered and still delays its report, so both have to
    // be over before the simulator hears of the move.
    mManager.PlaySpeechAndWait(&Sounds::Board::g_NothingToGive);
    mManager.Update();
    EXPECT_TRUE(mSim.mMoves.empty());
    mSpeech.End();
    mManager.Update();
    mManager.Update();
    // The event has no player, and the simulator receives -1 in place of a player index. The
    // second update must not report again.
    EXPECT_EQ(mSim.mMoves, std::vector<std::int32_t>{-1});
    EXPECT_EQ(mManager.m_eCurrentEvent, Vant::eVNE_NumEvents);
}

// The program installs no speech player: a line then waits in the audio stand-in, which has nothing to
// play, and ends at the next update instead of holding the game for ever.
TEST_F(SceneManagerTest, WithoutASpeechPlayerALineEndsAtTheNextUpdate) {
    // Replaces the fixture's speech player with null for this test only.
    const ScopedService<Vant::iSceneSpeech> noSpeech(nullptr);
    mManager.TriggerEvent(Vant::eVNE_MoveMrVant, nullptr, mState.GetTile(5), false, false);
    mManager.PlaySpeechAndWait(&Sounds::Board::g_NothingToGive);
    EXPECT_TRUE(mManager.IsBusy());
    // This update ends the line and frees the manager; the report is checked after one more.
    mManager.Update();
    EXPECT_FALSE(mManager.IsBusy());
    mManager.Update();
    EXPECT_EQ(mSim.mMoves, std::vector<std::int32_t>{-1});
}

TEST_F(SceneManagerTest, EventsWithoutTheirActionEndAtOnce) {
    for (const Vant::eVNEvent event :
         {Vant::eVNE_MoveToken, Vant::eVNE_BeginTileProcessing, Vant::eVNE_EndTileProcessing,
          Vant::eVNE_PropertyTransferred, Vant::eVNE_StartAuction, Vant::eVNE_ZevaderizOdive}) {
        mManager.TriggerEvent(event, mState.GetPlayer(0), mState.GetTile(1), false, false);
        EXPECT_FALSE(mManager.IsBusy()) << event;
        // The manager is already idle, yet the event stays current until the next Update, which is
        // why the loop updates before it triggers another.
        EXPECT_EQ(mManager.m_eCurrentEvent, event);
        mManager.Update();
    }
    // The banker's set is not celebrated; only the player is recorded.
    mManager.TriggerEvent(Vant::eVNE_VantorFormed, mState.GetBanker(), mState.GetTile(1), false, false);
    EXPECT_EQ(mManager.m_pEventPlayer, mState.GetBanker());
    // Unlike the events above, this one does not become current even before an update.
    EXPECT_EQ(mManager.m_eCurrentEvent, Vant::eVNE_NumEvents);
}

// A move action as the layer above installs it: it records what its starter asked for and, once told to
// finish, ends the scene event from its Deinit as the real ones do.
class StandInMove final : public cVNAction {
public:
    void Init() override { ++mStarts; }
    void Deinit() override {
        if (mpManager != nullptr && mbEndsEvent) {
            // MoveToken is named here even when the running event is MoveMrVant; the test expects
            // the manager to be released in that case too.
            mpManager->EventEnded(Vant::eVNE_MoveToken);
        }
    }
    cVNGameSceneManager* mpManager = nullptr;
    // False for the dice roll, which does not hold the rules and so has no event to end.
    bool mbEndsEvent = true;
    int mStarts = 0;
    Vant::cVNPlayerState* mpPlayer = nullptr;
    cVNTile* mpTile = nullptr;
    bool mbBackwards = false;
    std::int32_t mTarget = -1;
};

TEST_F(SceneManagerTest, TheRollAndTheMovesStartTheirActions) {
    // The starters are lambdas without captures, so the action they return and write to has to be
    // static.
    static StandInMove sAction;
    const Vant::sSceneMoveActions saved = Vant::gSceneMoveActions;
    Vant::gSceneMoveActions.rollDice = []() -> cVNAction* { return &sAction; };
    Vant::gSceneMoveActions.moveToken = [](Vant::cVNPlayerState* player, cVNTile* tile, bool backwards) -> cVNAction* {
        sAction.mpPlayer = player;
        sAction.mpTile = tile;
        sAction.mbBackwards = backwards;
        return &sAction;
    };
    Vant::gSceneMoveActions.moveMrVant = [](std::int32_t tile) -> cVNAction* {
        sAction.mTarget = tile;
        return &sAction;
    };
    const struct {
        Vant::eVNEvent event;
        bool waits;   // the rules hold until the action ends
        int reports;  // TokenMoveFinished calls once it has
    } cases[] = {
        {Vant::eVNE_RollDice, false, 0},
        {Vant::eVNE_MoveToken, true, 0},
        {Vant::eVNE_MoveMrVant, true, 1},
    };
    mSpeech.mEndAtOnce = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        sAction.mStarts = 0;
        sAction.mpManager = &mManager;
        sAction.mbEndsEvent = c.waits;
        mSim.mMoves.clear();
        // Each event gets the same player, square and direction, though a starter takes only some
        // of them: rollDice none, moveMrVant just the tile.
        mManager.TriggerEvent(c.event, mState.GetPlayer(2), mState.GetTile(37), false, true);
        EXPECT_EQ(sAction.mStarts, 1);
        EXPECT_TRUE(sAction.IsActive());
        EXPECT_EQ(mManager.IsBusy(), c.waits);
        mManager.Update();
        EXPECT_TRUE(mSim.mMoves.empty());
        sAction.SetFinished(0.0f);
        // Finishing takes two steps: SetFinished marks the action, and this update takes it out of
        // service, which runs Deinit and so ends the event. The simulator is told in the manager's
        // own next Update, not from inside Deinit.
        gVNActionManager.Update(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]);
        EXPECT_FALSE(sAction.IsActive());
        EXPECT_FALSE(mManager.IsBusy());
        mManager.Update();
        EXPECT_EQ(mSim.mMoves.size(), static_cast<std::size_t>(c.reports));
    }
    // What each starter was handed: the token's player, square and direction; the presenter's square.
    EXPECT_EQ(sAction.mTarget, 37);
    mManager.TriggerEvent(Vant::eVNE_MoveToken, mState.GetPlayer(2), mState.GetTile(37), false, true);
    EXPECT_EQ(sAction.mpPlayer, mState.GetPlayer(2));
    EXPECT_EQ(sAction.mpTile, mState.GetTile(37));
    EXPECT_TRUE(sAction.mbBackwards);
    // The action is still running, so it is cancelled before the test ends; otherwise the global
    // action manager would keep an action whose mpManager points to a destroyed fixture.
    gVNActionManager.CancelCurrentAction();
    Vant::gSceneMoveActions = saved;
}

TEST_F(SceneManagerTest, MusicBranchesOnFlavouredPropertiesInThemeZeroOnly) {
    const struct {
        std::int32_t theme;
        std::int32_t tile;
        std::vector<std::int64_t> branches;
    } cases[] = {
        {0, 3, {114}},  // property id 1
        {0, 1, {}},     // property id 0 has no branch
        {0, 4, {}},     // not a property
        {1, 3, {}},
    };
    for (const auto& c : cases) {
        gSoundRecording.Reset();
        Vant::GetLoadOptions().mVantThemeID = c.theme;
        mManager.PlayMusicFlavour(mState.GetTile(static_cast<std::uint32_t>(c.tile)));
        EXPECT_EQ(Branches(), c.branches) << c.theme << " " << c.tile;
    }
}

// The seats of the mini-game manager, the only part of it the scene asks about.
class Seats final : public iMiniGameServices {
public:
    cMiniGameManagerData& GetManager() override { return mData; }
    void Init() override {}
    void Deinit() override {}
    void Update(const cTime*) override {}
    void Render() override {}
    void LaunchMiniGame(eMiniGame) override {}
    void ExitMiniGame(bool) override {}
    [[nodiscard]] bool CanPauseMinigame() const override { return false; }
    void FlowCreate() override {}
    void FlowUpdate(const cTime*) override {}
    void OnUnpause() override {}
    // GetManager returns this object by reference, so a seat changed by the test is seen at the
    // manager's next query.
    cMiniGameManagerData mData;
};

// A pending line stops only when skipping is allowed and a human seat with a controller presses Accept.
TEST_F(SceneManagerTest, AHumanPressCutsAPendingLineShortOnlyWhenAllowed) {
    static constexpr BrimboAudio::AudioHash kLine{"Board-Test-Line"};
    const struct {
        bool allowed, human, mapped, pressed, stops;
    } cases[] = {
        {true, true, true, true, true},   {false, true, true, true, false}, {true, false, true, true, false},
        {true, true, false, true, false}, {true, true, true, false, false},
    };
    Seats seats;
    const ScopedService<iMiniGameServices> seatsSlot(&seats);
    for (const auto& c : cases) {
        mManager.m_bAllowSpeechSkipping = c.allowed;
        seats.mData.mabIsPlayerHuman[1] = c.human;
        if (c.mapped) {
            // Seat 1 is mapped to controller 2, so code that mistook the seat number for the
            // controller number would read the wrong input. The mapping is global, hence the
            // explicit clearing in the other branch.
            InputManager::SetPlayerControllerIndex(1, 2);
        } else {
            InputManager::ClearPlayerToControllerInputMapping(1);
        }
        sLocalGameInput& input = InputManager::GetControllerGameInput(2);
        input.Accept = c.pressed;
        input.AcceptPressed = c.pressed;
        mManager.PlaySpeechAndWait(&kLine);
        ASSERT_TRUE(mManager.IsBusy());
        mManager.Update();
        EXPECT_EQ(!mManager.IsBusy(), c.stops) << c.allowed << c.human << c.mapped << c.pressed;
        // A line that was not cut short is ended by hand, so the next case starts from an idle
        // manager.
        if (mManager.IsBusy()) {
            mSpeech.End();
        }
    }
    InputManager::ClearPlayerToControllerInputMapping(1);
    InputManager::GetControllerGameInput(2) = sLocalGameInput{};
}

TEST_F(SceneManagerTest, ANonGameScreenMutesTheEnvironmentAndItsReverb) {
    // Requests are global flags; clearing them first ensures that the ones seen below come from
    // this manager. Showing the screen must ask only for a stop, and leaving it asks for a start.
    Vant::SceneReverb::ClearRequests();
    mManager.ShowingNonInGameScreen(true);
    EXPECT_TRUE(Vant::SceneReverb::StopRequested());
    EXPECT_FALSE(Vant::SceneReverb::StartRequested());
    mManager.ShowingNonInGameScreen(false);
    EXPECT_TRUE(Vant::SceneReverb::StartRequested());
    Vant::SceneReverb::ClearRequests();
}

}  // namespace
