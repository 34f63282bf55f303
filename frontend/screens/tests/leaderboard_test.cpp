/*
 * Takes the leaderboard shown after a round through its start order, its sort and its Continue
 * button, and checks the slots, sounds, speech and scene calls on the way. The package is built
 * from the board's own hash constants, so the screen finds its panels and texts in it. Load shows
 * the board while the game is paused, which lets a test look at the start order first. After that
 * a test either sets the game running and calls Step, or calls UpdateResultSort itself. One call
 * makes at most one swap, and the call that finds nothing to swap ends the sort.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "audio/game/end_game_sounds.h"
#include "audio/game/sound_recording.h"
#include "frontend/screens/hud/leaderboard.h"
#include "frontend/screens/tests/quick_play_fixture.h"
#include "game/scene/least/zero_time_scene.h"

namespace {

using namespace ScreenTest;
using Board = cFeQVEditionLeaderboardKPW;
namespace Lines = Sounds::Voice::Richest::SuperFast;

// The board scene's calls the leaderboard makes.
class SceneLog final : public cVNZeroTimeScene {
public:
    void StartEndGameAction(bool humanWinner) override { mEndGame.push_back(humanWinner); }
    void ShowingNonInGameScreen(bool showing) override { mShowing.push_back(showing); }
    std::vector<bool> mEndGame;
    std::vector<bool> mShowing;
};

std::vector<ScreenTest::Object> LeaderboardPackage() {
    std::vector<ScreenTest::Object> objects = PiecePictures();
    // Takes the object by value, so only the copy put into the package gets the new hash.
    auto byHash = [&](ScreenTest::Object o, std::uint32_t hash) {
        o.hash = hash;
        objects.push_back(o);
    };
    // The panels lie 100 units apart, so a panel's height tells its slot: 0 for slot 0, 300 for
    // slot 3. Names, wealths and icons use consecutive hashes counted up from the first of their
    // kind.
    for (std::uint32_t i = 0; i < 4; ++i) {
        const int n = static_cast<int>(i) + 1;
        byHash(Picture(Numbered("Panel", n), {0.0f, 100.0f * static_cast<float>(i), 0.0f}), Board::kPanels[i]);
        byHash(Text(Numbered("Name", n)), Board::kFirstNameText + i);
        byHash(Text(Numbered("Wealth", n)), Board::kFirstWealthText + i);
        byHash(Picture(Numbered("Icon", n)), Board::kFirstTokenIcon + i);
    }
    // The title starts with a text no round uses, so a test can tell that the screen replaced it.
    byHash(Text("Title", u"as packaged"), Board::kRoundTitle);
    ScreenTest::Object button = Button("Continue");
    byHash(button, Board::kContinueButton);
    byHash(Picture("Prompt"), Board::kContinuePrompt);
    return objects;
}

class LeaderboardTest : public QuickPlayFixture {
protected:
    void SetUp() override {
        QuickPlayFixture::SetUp();
        Serve(Board::kPackage, LeaderboardPackage());
        // The flag is static and outlives the screen; it is cleared here and in TearDown so that
        // one test's confirmation does not reach the next.
        Board::sm_IsFinished = false;
        mQuick.m_pRuleSet = &mRules;
        // With four rounds, turn index 3 is the last one; the title test depends on this.
        mRules.mNumRounds = 4;
        // These amounts rank seat 3 first with 400, then seat 1, seat 2 and seat 0, so the start
        // order 0, 1, 2, 3 needs real sorting.
        SetWealth({100, 300, 200, 400});
        mSavedGameState = gVantor.m_State;
    }
    void TearDown() override {
        gVantor.m_State = mSavedGameState;
        QuickPlayFixture::TearDown();
        Board::sm_IsFinished = false;
    }
    void SetWealth(const std::array<std::int32_t, 4>& wealth) {
        for (int i = 0; i < 4; ++i) {
            Seat(i).m_Money = wealth[static_cast<std::size_t>(i)];
        }
    }
    // Shown while the game is paused, so that no sorting step is taken yet.
    Board* Load() {
        gVantor.m_State = Vantor::PAUSE_GAME;
        if (Show(Board::kPackage) == nullptr) {
            return nullptr;
        }
        return dynamic_cast<Board*>(ScreenOf(Board::kPackage));
    }
    // Element i is the player shown in slot i, counted from the top; the copy lets a test compare
    // all four at once.
    [[nodiscard]] static std::array<std::int32_t, 4> Slots(const Board* board) {
        return {board->SlotPlayers()[0], board->SlotPlayers()[1], board->SlotPlayers()[2], board->SlotPlayers()[3]};
    }
    // Both halves are needed: the prompt has to be visible and the button has to accept input.
    [[nodiscard]] bool ContinueShown() const {
        return !HiddenIn(Board::kPackage, "Prompt") &&
               (Find(Board::kPackage, "Continue")->Flags & cFeMenuScreen::kFlagIgnore) == 0;
    }

    cVantorProfile::QuickPlayRuleSet mRules;
    SceneLog mScene;
    // Declared after mScene, so it is destroyed before the scene it points to.
    ScopedService<iBoardSceneServices> mSceneSlot{&mScene};

private:
    Vantor::State mSavedGameState = Vantor::IN_GAME;
};

TEST_F(LeaderboardTest, FirstRoundSortsByFiveSingleSwapsAndNoneWhilePaused) {
    Board* board = Load();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(Slots(board), (std::array<std::int32_t, 4>{0, 1, 2, 3}));
    Step();
    EXPECT_EQ(Slots(board), (std::array<std::int32_t, 4>{0, 1, 2, 3}));  // paused

    gVantor.m_State = Vantor::IN_GAME;
    // Each swap takes the first neighbouring pair in which the lower player has more. Seat 0 with
    // 100 sinks past 300, 200 and 400 in three swaps, then seat 3 with 400 climbs past 200 and 300
    // in two.
    const std::array<std::int32_t, 4> steps[] = {
        {1, 0, 2, 3}, {1, 2, 0, 3}, {1, 2, 3, 0}, {1, 3, 2, 0}, {3, 1, 2, 0},
    };
    for (const auto& expected : steps) {
        EXPECT_FALSE(board->FinishedSorting());
        Step();
        EXPECT_EQ(Slots(board), expected);
    }
    EXPECT_EQ(gSoundRecording.CountPlayed(Sounds::SFX::Leaderboard::g_Move), 5);
    // The sixth step finds no pair to swap; only then does the sort count as finished and the
    // closing sounds play.
    Step();
    EXPECT_TRUE(board->FinishedSorting());
    EXPECT_TRUE(gSoundRecording.Played(Sounds::SFX::Leaderboard::g_EndMove));
    EXPECT_TRUE(gSoundRecording.Played(Sounds::SFX::Leaderboard::g_SparkleLoop));
    EXPECT_TRUE(ContinueShown());
    // Ranks count from 0 for the wealthiest, so seat 3 gets 0 and seat 0 gets 3.
    EXPECT_EQ(Seat(3).m_iLastRoundRank, 0);
    EXPECT_EQ(Seat(0).m_iLastRoundRank, 3);
    EXPECT_EQ(Speech(), (std::vector<std::pair<std::string, std::int64_t>>{
                            {Lines::EndOfRound::First.mName, -1}, {Lines::Leaderboard::Comment::PxLeading.mName, 3}}));
    EXPECT_EQ(Music(), std::vector<std::string>{"main_cardboard_endround"});
    EXPECT_EQ(mScene.mShowing, std::vector<bool>{true});
}

TEST_F(LeaderboardTest, EqualWealthNeverSwapsAndAbsentPlayersStayOut) {
    // Seat 3 climbs three slots in three swaps. Seats 0 and 1 both hold 200 and keep their order,
    // since a swap needs strictly more wealth.
    SetWealth({200, 200, 100, 300});
    Board* board = Load();
    ASSERT_NE(board, nullptr);
    gVantor.m_State = Vantor::IN_GAME;
    for (int i = 0; i < 6; ++i) {
        Step();
    }
    EXPECT_EQ(Slots(board), (std::array<std::int32_t, 4>{3, 0, 1, 2}));
    Close(Board::kPackage);

    // Seat 3 would lead with 900 if it were counted. With three players it stays in slot 3, its
    // panel is hidden, and only the first three slots are sorted.
    mQuick.m_uiNumPlayers = 3;
    SetWealth({100, 300, 200, 900});
    board = Load();
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(HiddenIn(Board::kPackage, "Panel4"));
    gVantor.m_State = Vantor::IN_GAME;
    for (int i = 0; i < 6; ++i) {
        Step();
    }
    EXPECT_TRUE(board->FinishedSorting());
    EXPECT_EQ(Slots(board), (std::array<std::int32_t, 4>{1, 2, 0, 3}));
}

TEST_F(LeaderboardTest, RoundsPickTitleLineAndStartOrder) {
    LoadStrings({{"$EndRound2", u"Round two over"}, {"$EndGame", u"Game over"}});
    mQuick.m_CurrentTurnIndex = 2;
    // Seat 1 opens in slot 0, seat 3 in slot 1 and seat 0 in slot 3; that leaves slot 2 for the
    // seat with -1.
    const std::int32_t lastRanks[4] = {3, 0, -1, 1};
    for (int i = 0; i < 4; ++i) {
        Seat(i).m_iLastRoundRank = lastRanks[i];
    }
    Board* board = Load();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(TextIn(Board::kPackage, "Title"), u"Round two over");
    // Last round's ranks; player 2 had none and takes its new rank's slot (2).
    EXPECT_EQ(Slots(board), (std::array<std::int32_t, 4>{1, 3, 2, 0}));
    // Panel2 belongs to seat 1. It was packaged at 100 and now stands at 0, so the panels move
    // with their players before the first sorting step.
    EXPECT_EQ(Find(Board::kPackage, "Panel2")->GetPosition().y, 0.0f);
    EXPECT_EQ(Speech().front().first, Lines::EndOfRound::Subsequent.mName);
    Close(Board::kPackage);

    // Without the reset, Speech would still hold the lines of the first board, and the exact
    // comparison below would fail.
    gSoundRecording.Reset();
    mQuick.m_CurrentTurnIndex = 3;
    board = Load();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(TextIn(Board::kPackage, "Title"), u"Game over");
    EXPECT_EQ(Speech(), (std::vector<std::pair<std::string, std::int64_t>>{{Lines::EndOfRound::Final.mName, -1}}));
}

TEST_F(LeaderboardTest, ContinueWaitsForSpeechAndConfirmationEndsTheRoundOrTheGame) {
    Board* board = Load();
    ASSERT_NE(board, nullptr);
    for (int i = 0; i < 6; ++i) {
        // Called directly and not through Step, so the sort runs although the game is paused, and
        // the speech stays pending until the audio is updated below.
        board->UpdateResultSort();
    }
    EXPECT_TRUE(board->FinishedSorting());
    // Two lines are pending here, and Continue stays closed for them even though the sort is done.
    EXPECT_EQ(board->SpeechToWaitFor(), 2);
    EXPECT_FALSE(ContinueShown());
    gAudioInterface.Update();  // both lines end
    EXPECT_TRUE(ContinueShown());

    board->NotificationMessage(Board::kMsgConfirm, nullptr, 0, Running(Board::kPackage));
    EXPECT_TRUE(Board::sm_IsFinished);
    EXPECT_TRUE(mSimulator.IsPlayerReady(0));
    // Outside the end-game state a confirmation marks the board finished and the player ready, but
    // starts no end-game action.
    EXPECT_TRUE(mScene.mEndGame.empty());
    Close(Board::kPackage);
    EXPECT_EQ(mScene.mShowing, (std::vector<bool>{true, false}));

    mQuick.SetState(Vant::eVNQP_EndGame);
    Seat(0).SetPlayerType(Vant::ePT_AI);
    board = Load();
    ASSERT_NE(board, nullptr);
    board->NotificationMessage(Board::kMsgConfirm, nullptr, 0, Running(Board::kPackage));
    EXPECT_EQ(mScene.mEndGame, std::vector<bool>{false});  // the state names seat 0 the wealthiest: a computer
}

}  // namespace
