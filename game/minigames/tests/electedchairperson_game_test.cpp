// The ballot game launched through the real manager with the demo disc's packages: a ballot goes into its
// owner's box whoever clicks it, the computers press and hold on their targets, a human is prompted to
// click, and the results come when the unseen clock runs out.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "framework/clocks/clocks.h"
#include "framework/clocks/dispatcher.h"
#include "game/minigames/electedchairperson/electedchairperson_sounds.h"
#include "game/minigames/electedchairperson/minigame_electedchairperson.h"
#include "game/minigames/manager/minigame_manager.h"
#include "game/minigames/tests/demo_packages.h"
#include "game/minigames/tests/minigame_launch_fixture.h"
#include "game/rules/vantor.h"
#include "input/input_manager.h"
#include "render/framework/render_framework.h"

namespace {

// Shared launch path for the tests below. Launch() walks the real manager from the first screen to
// play, Frame() advances one step of the game clock, and the tests then read or set the game's own
// members directly.
class ElectedChairpersonGameTest : public MiniGameLaunchTest {
protected:
    static constexpr const char* kFolder = "electedchairperson";
    using PerPlayer = cMGComponentElectedChairpersonPerPlayer;

    void SetUp() override {
        MiniGameLaunchTest::SetUp();
        // A missing object is told to this flag, which the tests read.
        FETestObjects::sInvalidRequested = false;
        // Played sounds are counted over the whole program, so the record is emptied for each
        // test.
        gSoundRecording.Reset();
        // In this mode the wealths come from maeMinigameModeWealth. Four different ones are set so
        // that each player's share of ballots can be told apart.
        manager.mbIsMinigameOnlyMode = true;
        const eMiniGameWealth wealth[4] = {eMiniGameWealth_Richest, eMiniGameWealth_Rich, eMiniGameWealth_Average,
                                           eMiniGameWealth_Poor};
        std::copy(std::begin(wealth), std::end(wealth), std::begin(manager.maeMinigameModeWealth));
    }
    void TearDown() override {
        // Launch() may have lowered the player count on the shared manager, so it goes back to 4
        // for the tests that follow.
        manager.GetManager().mu8NumPlayers = 4;
        MiniGameLaunchTest::TearDown();
    }
    // A frame drawn, then stepped, with the game clock running on.
    void Frame(const bool start = false) {
        PressStart(start);
        cTime& clock = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
        // 150 ticks at 3000 a second are 0.05 s, so 20 frames make one second. The frame counts in
        // the tests rest on this.
        clock = clock + cTime(150);
        const cTime now(0);
        manager.Render();
        manager.Update(&now);
        // Start is let go again within the frame, so one Frame(true) is one press and cannot skip
        // two screens.
        PressStart(false);
    }
    void Frames(const int count) {
        for (int i = 0; i < count; ++i) {
            Frame();
        }
    }
    // Launches the game with its packages in, and runs it to its first update of play.
    cMiniGameElectedChairperson* Launch(const std::uint8_t players, const bool humans) {
        manager.GetManager().mu8NumPlayers = players;
        std::fill(std::begin(manager.GetManager().mabIsPlayerHuman), std::end(manager.GetManager().mabIsPlayerHuman),
                  humans);
        manager.LaunchMiniGame(eMiniGame_ElectedChairperson);
        // The cast also proves that the manager built the right game. The null return lets the
        // caller stop with its own assertion.
        auto* game = dynamic_cast<cMiniGameElectedChairperson*>(manager.CurrentGame());
        EXPECT_NE(game, nullptr);
        if (game == nullptr) {
            return nullptr;
        }
        // The load callback is called by hand with the package, standing in for the loader. The
        // component packages are then handed over one by one.
        cMiniGameBase::PackageLoadedCallback(mPackages.Load(kFolder, cMiniGameElectedChairperson::kPackage), game);
        Load(game->mIntroScreenComponent.mForeground, kFolder, cMiniGameElectedChairperson::kIntroPackage);
        Load(game->mCountDownComponent, "common", "CountDown_KPW_.fng");
        Load(game->mScreenBorders, "common", "ScreenBorders.fng");
        Load(*game->m_pTimerComponent, "common", "TimerComponent.fng");
        Load(game->mResultsScreenComponent, "common", "ResultsScreen_KPW_.fng");
        for (cMGComponentEndStates& endState : game->mResultsScreenComponent.maEndStatesComponent) {
            Load(endState, kFolder, cMiniGameElectedChairperson::kEndStatesPackage);
        }
        // Only the players taking part have a component, so the loop stops at the player count.
        for (std::uint32_t p = 0; p < players; ++p) {
            PerPlayer* player = game->PerPlayer(p);
            EXPECT_NE(player, nullptr);
            if (player != nullptr) {
                Load(*player, kFolder, PerPlayer::kPackage);
                Load(player->m_PointerComponent, kFolder, PerPlayer::kPointerPackage);
                Load(player->m_ControlPromptComponent, "common", "PressAWii.fng");
                Load(player->m_PlayerFlashComponent, kFolder, PerPlayer::kFlashPackage);
            }
        }
        Frame();
        EXPECT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_IntroScreen);
        // The first press of start leaves the intro screen.
        Frame(true);
        Frame();
        // The instruction packages go in only once the intro has been left, not with the others
        // above.
        Load(game->mInstructionScreenComponent.mBackground, "common", "InstructionScreenTemplate.fng");
        Load(game->mInstructionScreenComponent.mForeground, kFolder, cMiniGameElectedChairperson::kInstructionPackage);
        Frame();
        // The second press leaves the instructions, and the countdown then runs by itself.
        Frame(true);
        // At most 200 frames, 10 s, so a game that never reaches play fails the check below
        // instead of hanging the test.
        for (int frames = 0; frames < 200 && game->meMiniGameFrameworkState != eMiniGameFrameworkState_Update;
             ++frames) {
            Frame();
        }
        EXPECT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_Update);
        return game;
    }
    // A ballot of row owner dealt at a standstill where no pointer is, and clickable.
    static BallotPaper& StandingBallot(cMiniGameElectedChairperson& game, const std::uint32_t owner) {
        // Uses the last slot of the owner's row and returns a reference into the game's own array,
        // so it holds only while the game lives.
        BallotPaper& ballot = game.m_Ballots[owner][ElectedChairperson::kBallotsPerRow - 1];
        const FEVector3 at{560.0f, -150.0f, 60.0f};
        // The same point is passed twice, so the ballot has nowhere to travel and stays put.
        ballot.SetupBallot(owner, static_cast<std::int32_t>(ElectedChairperson::kBallotsPerRow - 1), at, at, 30.0f);
        return ballot;
    }
    [[nodiscard]] static std::array<std::int32_t, 4> Scores(const cMiniGameElectedChairperson& game) {
        std::array<std::int32_t, 4> scores{};
        for (std::uint32_t p = 0; p < 4; ++p) {
            // -1 marks a player who is not in the game, which a score of 0 could not show.
            scores[p] = game.PerPlayer(p) != nullptr ? game.PerPlayer(p)->m_BallotCount : -1;
        }
        return scores;
    }
};

TEST_F(ElectedChairpersonGameTest, ABallotCountsOnceForItsOwnerWhoeverClicksIt) {
    cMiniGameElectedChairperson* game = Launch(4, true);
    ASSERT_NE(game, nullptr);
    ASSERT_FALSE(FETestObjects::sInvalidRequested) << "a package lacks an object the game asks for";
    // The same shares as in the rules test for these four wealths: the richest has the fewest
    // ballots and the poorest the most.
    EXPECT_EQ(game->m_AvailableBallots[0], 37);
    EXPECT_EQ(game->m_AvailableBallots[3], 49);

    BallotPaper& ballot = StandingBallot(*game, 2);
    // Players 1 and 3 press on player 2's ballot in one update: the first takes it, the second is refused.
    game->PerPlayer(1)->m_PointerComponent.ProcessBtn(&ballot, cMGComponentPointer::EPB_Accept, true, true);
    // Runs before any update, so the refusal comes from the state the first press left on the
    // ballot and not from the passing of time.
    game->PerPlayer(3)->m_PointerComponent.ProcessBtn(&ballot, cMGComponentPointer::EPB_Accept, true, true);
    EXPECT_EQ(ballot.meState, eBallotState_Shrinking);
    namespace Sfx = Sounds::SFX::Minigame::ElectedChairperson;
    EXPECT_EQ(gSoundRecording.CountPlayed(Sfx::g_VoteStamp3), 1) << "the owner's stamp, once";
    // The stamp goes by the ballot's owner, counted from 1: player 2 owns it, so stamp 3 sounds
    // and stamp 2, that of the clicker, does not.
    EXPECT_EQ(gSoundRecording.CountPlayed(Sfx::g_VoteStamp2), 0);

    // 1.6 s from the click to the bottom of the box (each stage seen on the update after its end), then
    // counted.
    Frames(31);
    // 31 frames are 1.55 s, just short of the 1.6 s, so the ballot is still falling.
    EXPECT_EQ(ballot.meState, eBallotState_DroppingIntoBox);
    const FEVector3 box = BallotPaper::mgaPlayerBallotBoxPositions[2];
    EXPECT_FLOAT_EQ(ballot.GetPosition().x, box.x);
    int frames = 31;
    // Until the ballot is counted nobody's score may move, the clickers' included. The limit of 60
    // ends the loop if it is never counted.
    for (; frames < 60 && Scores(*game)[2] == 0; ++frames) {
        EXPECT_EQ(Scores(*game), (std::array<std::int32_t, 4>{0, 0, 0, 0})) << frames;
        Frame();
    }
    // 1.6 s is 32 frames. The window of 33 to 37 leaves room for each stage ending one update
    // late.
    EXPECT_GE(frames, 33);
    EXPECT_LE(frames, 37);
    EXPECT_EQ(Scores(*game), (std::array<std::int32_t, 4>{0, 0, 1, 0}));
    EXPECT_EQ(ballot.meState, eBallotState_Inactive);
    // Dealt again, it is free for anyone's press.
    BallotPaper& again = StandingBallot(*game, 2);
    // Player 0 presses this time, which shows that dealing the ballot again clears the earlier
    // claim on it.
    game->PerPlayer(0)->m_PointerComponent.ProcessBtn(&again, cMGComponentPointer::EPB_Accept, true, true);
    EXPECT_EQ(again.meState, eBallotState_Shrinking);
}

TEST_F(ElectedChairpersonGameTest, AHumanIsPromptedToClickUntilHisFirstPress) {
    cMiniGameElectedChairperson* game = Launch(2, true);
    ASSERT_NE(game, nullptr);
    PerPlayer* player = game->PerPlayer(0);
    // The states below are read after one more frame of play.
    Frame();
    EXPECT_EQ(player->m_AIState, PerPlayer::eAI_Human);
    EXPECT_EQ(player->m_PromptState, PerPlayer::ePS_Not_Yet);
    // The object is fetched once and its flags are read afresh after each run of frames, so the
    // test follows what the game does to it.
    const FEObject* prompt = player->m_ControlPromptComponent.mRootGroupWrapper.GetObject();
    ASSERT_NE(prompt, nullptr);
    Frames(194);
    // 195 frames have run since Launch() returned, 9.75 s. The ten frames that follow make it
    // 10.25 s, so the prompt has to appear between the two.
    EXPECT_NE(prompt->Flags & kFEngHiddenFlags, 0u) << "not yet, 10 s in";
    Frames(10);
    EXPECT_EQ(player->m_PromptState, PerPlayer::ePS_Prompting);
    EXPECT_EQ(prompt->Flags & kFEngHiddenFlags, 0u) << "shown while prompting";

    // A press anywhere (here over nothing) ends it for good.
    player->m_PointerComponent.ProcessBtn(nullptr, cMGComponentPointer::EPB_Accept, true, true);
    // The press only records itself. The prompt goes away on the next update.
    Frame();
    EXPECT_EQ(player->m_PromptState, PerPlayer::ePS_Not_Needed);
    EXPECT_NE(prompt->Flags & kFEngHiddenFlags, 0u);

    // The score stands beside the box, toward the centre, showing the count.
    const FEObject* score = player->m_ScoreString.GetObject();
    // Asserted, because the object is cast to FEString without a check further down.
    ASSERT_EQ(score->Type, FE_String);
    const FEVector3 root = player->mRootGroupWrapper.GetObject()->GetPosition();
    // The score's own position is relative to the player's root group, so the two are added. The
    // sum is the score position the rules give player 0 at a width of 1280.
    EXPECT_FLOAT_EQ(root.x + score->GetPosition().x, -460.0f);
    EXPECT_FLOAT_EQ(root.y + score->GetPosition().y, -255.0f);
    EXPECT_EQ(score->Flags & kFEngHiddenFlags, 0u);
    // The count is set directly, and one frame is needed before the text shows it.
    player->m_BallotCount = 12;
    Frame();
    EXPECT_EQ(std::u16string(static_cast<const FEString*>(score)->string.Get()), u"12");
}

TEST_F(ElectedChairpersonGameTest, ComputersPressNearTheirTargetsAndHoldBriefly) {
    cMiniGameElectedChairperson* game = Launch(4, false);
    ASSERT_NE(game, nullptr);
    PerPlayer* player = game->PerPlayer(1);
    // A computer starts out of the prompting altogether, so no click prompt is due to it.
    EXPECT_EQ(player->m_PromptState, PerPlayer::ePS_AI);
    int presses = 0;
    // Five presses must come within 400 frames, 20 s. Frames spent holding the button in the inner
    // loop do not count toward that.
    for (int frames = 0; frames < 20 * 20 && presses < 5; ++frames) {
        // The state before the frame is kept so that the press is caught on the very frame it
        // happens, while pointer and target still belong together.
        const PerPlayer::AIState before = player->m_AIState;
        Frame();
        if (before == PerPlayer::eAI_Seeking && player->m_AIState == PerPlayer::eAI_Button_Down) {
            ++presses;
            const FEVector3 pointer = player->m_PointerComponent.ImagePosition();
            const float dx = pointer.x - player->m_AITarget.x;
            const float dy = pointer.y - player->m_AITarget.y;
            // Compares squares to spare a root: the pointer must be less than 60 units from its
            // target.
            EXPECT_LT(dx * dx + dy * dy, 60.0f * 60.0f);
            EXPECT_GE(player->m_AIDownTimeLength, 0.1f);
            EXPECT_LE(player->m_AIDownTimeLength, 0.3f);
            // It keeps the button down its time, then lets go and looks again.
            int held = 0;
            // Stops at 20 frames, so a button that is never released fails the check instead of
            // looping for ever.
            while (player->m_AIState == PerPlayer::eAI_Button_Down && held < 20) {
                EXPECT_TRUE(player->m_PointerComponent.maButtonsDown[0]);
                Frame();
                ++held;
            }
            // 0.1 to 0.3 s is 2 to 6 frames, and one more is allowed because the end is noticed on
            // an update.
            EXPECT_GE(held, 2);
            EXPECT_LE(held, 7);
        }
    }
    EXPECT_EQ(presses, 5);
}

TEST_F(ElectedChairpersonGameTest, ResultsComeAt26SecondsTiesToTheHigherIndex) {
    cMiniGameElectedChairperson* game = Launch(4, true);
    ASSERT_NE(game, nullptr);
    // 515 frames are 25.75 s, just before the end. Nobody has clicked, so the counts set next are
    // the ones the results use.
    Frames(515);
    ASSERT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_Update);
    game->PerPlayer(0)->m_BallotCount = 9;
    game->PerPlayer(1)->m_BallotCount = 4;
    game->PerPlayer(2)->m_BallotCount = 9;
    game->PerPlayer(3)->m_BallotCount = 2;
    int frames = 0;
    // Up to one more second is allowed for the results to come.
    for (; frames < 20 && game->meMiniGameFrameworkState == eMiniGameFrameworkState_Update; ++frames) {
        Frame();
    }
    EXPECT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_WaitForExit);
    // 26 s is 520 frames, and two frames either way are accepted.
    EXPECT_NEAR(515 + frames, 26 * 20, 2);
    // Indexed by player, holding places from 0. Players 0 and 2 both have 9, and the higher index
    // wins, so player 2 is first and player 0 second.
    const std::uint8_t places[4] = {1, 2, 0, 3};
    for (std::uint32_t p = 0; p < 4; ++p) {
        EXPECT_EQ(game->mau8ResultIndicesForPlayer[p], places[p]) << p;
        // The end state is 1 for the winner and 2 for the others, the second of a tie included.
        EXPECT_EQ(game->mResultsScreenComponent.maEndStatesComponent[p].mu8NothingSuccessFail, p == 2 ? 1 : 2) << p;
    }
    EXPECT_EQ(gSoundRecording.CountPlayed(Sounds::SFX::Minigame::g_Safe), 1) << "for the winner only";
    EXPECT_FLOAT_EQ(game->mResultsScreenComponent.maPositions[3].x, 460.0f);
    EXPECT_FLOAT_EQ(game->mResultsScreenComponent.maPositions[3].y, 250.0f);
}

}  // namespace
