#include <gtest/gtest.h>

#include <vector>

#include "game/rules/classic/classic_game_state.h"
#include "game/rules/random/random_channels.h"
#include "game/rules/simulator/simulator.h"
#include "game/rules/tests/rules_test_board.h"
#include "game/rules/tests/simulator_test_support.h"
#include "game/scene/least/zero_time_scene.h"
#include "game/scene/least/zero_time_tile_selection.h"
#include "game/scene/tests/null_simulator.h"
#include "platform/os/os_report.h"

namespace {

// A simulator that only takes the scene's reports.
class DiceSink : public scene_test::NullSimulator {
public:
    void DiceRollFinished(std::int32_t player, std::int32_t numDice, const std::int32_t* dice) override {
        mPlayer = player;
        mFaces.assign(dice, dice + numDice);
    }

    std::int32_t mPlayer = -1;
    std::vector<std::int32_t> mFaces;
};

void SetStandard(cVNZeroTimeScene& board) {
    cVNZeroTimeScene::SquareData squares[40];
    for (int i = 0; i < 40; ++i) {
        const rules_test::SquareSpec& s = rules_test::kStandardBoard[i];
        squares[i] = {s.type, s.value, s.propertyType, s.group, s.name};
    }
    board.SetSquares(squares);
}

TEST(ZeroTimeScene, TheRulesBuildTheirBoardFromItsFortySquares) {
    cVNZeroTimeScene board;
    SetStandard(board);
    ScopedService<iBoardSceneServices> scene(&board);
    rules_test::ScopedValuesTable table(rules_test::MakeValuesTable(rules_test::StandardValues()));
    Vant::cVNCGameState state;
    state.Load(&board);
    for (std::int32_t i = 0; i < 40; ++i) {
        EXPECT_EQ(state.GetTile(i)->m_pSceneTile, board.GetSceneTile(i));
        EXPECT_EQ(state.GetTile(i)->m_TileType, rules_test::kStandardBoard[i].type);
    }
    EXPECT_EQ(state.GetNumVantors(), 10);
    EXPECT_EQ(board.GetSceneTile(40), nullptr);

    // A purchase puts the ownership tag down at once; a completed set shows its flags.
    cVantorProfile::ClassicRuleSet rules;
    cVNBoardSaveData save;
    save.ClearTurn();
    save.m_pPropertyTiles[0].m_PlayerOwnerIdx = 2;
    save.m_pPropertyTiles[1].m_PlayerOwnerIdx = 2;
    save.m_pPlayers[1].m_CurrentTileIdx = 10;
    cVantorProfile::LoadData options;
    options.mPlayerTokenID[1] = 7;
    state.Initialise(options, &save, &rules);
    EXPECT_EQ(board.GetSceneTile(1)->mTag.state, cVNGameSceneTile::PLACED);
    EXPECT_EQ(board.GetSceneTile(3)->mTag.state, cVNGameSceneTile::PLACED);
    EXPECT_EQ(board.GetSceneTile(5)->mTag.state, cVNGameSceneTile::EMPTY);
    EXPECT_EQ(board.GetNumVantorFlags(), 2);
    EXPECT_EQ(board.GetTokenTile(7), 10);
    board.PutPlayerInJail(state.GetPlayer(0));
    EXPECT_EQ(board.GetTokenTile(state.GetPlayer(0)->GetTokenID()), 10);
    // A property won at auction or traded shows its stamp at once too.
    board.TriggerEvent(Vant::eVNE_PropertyTransferred, state.GetPlayer(1), state.GetTile(5), true, false);
    EXPECT_EQ(board.GetSceneTile(5)->mTag.state, cVNGameSceneTile::PLACED);
    state.Deinit();
}

TEST(ZeroTimeScene, ThrownDiceRestOnTheNextUpdateWithFacesOfTheDiceChannel) {
    cVNZeroTimeScene board;
    SetStandard(board);
    DiceSink sink;
    board.SetSimulator(&sink);
    g_RandomNumberChannelManager.SetSeed(RAND_DICE, 12345);
    board.StartDiceRoll(2, 2, 4);
    board.Update();  // the step it was thrown in: still rolling
    EXPECT_TRUE(sink.mFaces.empty());
    board.Update();
    EXPECT_EQ(sink.mPlayer, 2);
    EXPECT_EQ(sink.mFaces, (std::vector<std::int32_t>{2, 6}));
    EXPECT_EQ(board.GetDieFace(4), 2);
    EXPECT_EQ(board.GetDieFace(5), 6);
    sink.mFaces.clear();
    board.Update();  // one report per throw
    EXPECT_TRUE(sink.mFaces.empty());
    board.StartDiceRoll(0, 2, 15);  // past the sixteen dice: refused
    board.Update();
    board.Update();
    EXPECT_TRUE(sink.mFaces.empty());

    board.DieFlyToPlayerCorner(2, 0);
    board.DieFlyToPlayerCorner(2, 1);
    EXPECT_TRUE(board.AreAllDiceStatesSet(4, cVNDie::DIESTATE_AT_CORNER, 2));
    board.DiceZoom(4, 2, 0);
    EXPECT_TRUE(board.AreAllDiceStatesSet(4, cVNDie::DIESTATE_SELECTION, 2));
    board.DiceHide(4, 2);
    EXPECT_TRUE(board.AreAllDiceStatesSet(0, cVNDie::DIESTATE_WORLD, 16));
    EXPECT_FALSE(board.AreAllDiceStatesSet(15, cVNDie::DIESTATE_WORLD, 2));
}

TEST(ZeroTimeScene, TheDiceOfAClassicGoShowWhatTheSimulatorDrew) {
    cVNZeroTimeScene board;
    SetStandard(board);
    rules_test::RulesWorld world;
    Vant::cVNCGameState state;
    state.Load(&board);
    DiceSink sink;
    sink.mpState = &state;
    board.SetSimulator(&sink);
    state.SetPlayerDice(3, 4, 4);
    state.SetState(Vant::eVNC_RollDice);
    board.StartDiceRoll(3, 2, 0);
    board.Update();
    board.Update();
    EXPECT_EQ(sink.mFaces, (std::vector<std::int32_t>{4, 4}));

    // The start roll draws its own faces.
    g_RandomNumberChannelManager.SetSeed(RAND_DICE, 12345);
    state.SetState(Vant::eVNC_IntroRollDicePrompt);
    board.StartDiceRoll(3, 2, 0);  // thrown while the prompt is still the state
    board.Update();
    state.SetState(Vant::eVNC_IntroRollDice);
    board.Update();
    EXPECT_EQ(sink.mFaces, (std::vector<std::int32_t>{2, 6}));
}

// After the nearest-utility card the rent is paid by a new throw of this scene: its faces come from the
// dice channel, not from the roll that brought the player to the card.
TEST(ZeroTimeScene, TheRollForUtilityRentShowsItsOwnDice) {
    Host::ReportCapture trace;
    sim_test::ClassicGame game;
    cVNZeroTimeScene board;
    SetStandard(board);
    ScopedService<iBoardSceneServices> scene(&board);
    game.StartWithoutBuying();
    board.SetSimulator(&game.mSimulator);
    game.Give(1, 28);
    sim_test::ClassicGame::StackDeck(game.mState.m_ZiruruCards, 12);  // advance to the nearest utility
    game.Place(0, 22);
    game.mState.SetPlayerDice(0, 3, 3);  // the go's roll
    game.EnterGo(0, Vant::ePTS_DrawCard);
    g_RandomNumberChannelManager.SetSeed(RAND_DICE, 12345);  // the next two faces: 2 and 6
    for (std::int32_t tick = 0; tick < 2000 && game.mState.GetCurrentState() != Vant::eVNC_EndRound; ++tick) {
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] =
            KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] + cTime(150);
        game.mDealer.Update();
        game.mSimulator.Update();
        for (sim_test::ScriptedClient& client : game.mClients) {
            client.Update();
        }
        board.Update();
    }
    ASSERT_EQ(game.mState.GetCurrentState(), Vant::eVNC_EndRound);
    EXPECT_EQ(game.Square(0), 28);
    EXPECT_EQ(board.GetDieFace(0), 2);
    EXPECT_EQ(board.GetDieFace(1), 6);
    EXPECT_EQ(game.Player(0)->GetMoney(), 1500 - (2 + 6) * 10);
    EXPECT_EQ(game.Player(1)->GetMoney(), 1500 + (2 + 6) * 10);
    EXPECT_EQ(game.Player(0)->m_iDice[0], 3);  // the go's dice are back
    EXPECT_EQ(game.Player(0)->m_iDieValue, 6);
}

TEST(ZeroTimeScene, AThrowStartedAfterAnUpdateRestsInTheSecondUpdateAfterIt) {
    cVNZeroTimeScene board;
    SetStandard(board);
    DiceSink sink;
    board.SetSimulator(&sink);
    board.Update();
    board.StartDiceRoll(1, 2, 0);  // between two steps
    board.Update();
    EXPECT_TRUE(sink.mFaces.empty());
    board.Update();
    EXPECT_EQ(sink.mFaces.size(), 2u);
    // A second throw in the step the first rested in waits its own turn.
    sink.mFaces.clear();
    board.StartDiceRoll(2, 2, 0);
    board.Update();
    EXPECT_TRUE(sink.mFaces.empty());
    board.Update();
    EXPECT_EQ(sink.mPlayer, 2);
    board.ClearAllDice();
}

TEST(ZeroTimeScene, SquaresComeAsFortyOrNotAtAll) {
    cVNZeroTimeScene board;
    std::vector<cVNGameSceneTile> tiles(39);
    EXPECT_FALSE(board.SetSquares(tiles));
    tiles.emplace_back(eTT_Go, 0, 0, -1, "Go");
    tiles[0] = cVNGameSceneTile(eTT_Tax, 100, 0, -1, "Tax");
    EXPECT_TRUE(board.SetSquares(tiles));
    EXPECT_EQ(board.GetSceneTile(0)->GetType(), eTT_Tax);
    EXPECT_EQ(board.GetSceneTile(39)->GetType(), eTT_Go);
}

}  // namespace

namespace {

// Away from the accounts screen the square the pointer picks is the answer, taken once; a pick outside
// the board or after the selection closed is no answer.
TEST(ZeroTimeScene, TheTileSelectionAnswersWithThePickedSquareOnce) {
    gZeroTimeTileSelection = cZeroTimeTileSelection{};
    cVNZeroTimeScene board;
    EXPECT_FALSE(board.IsTileSelectionActive());
    board.StartTileSelection(nullptr, -1, 0, nullptr, true);
    EXPECT_TRUE(board.IsTileSelectionActive());
    EXPECT_TRUE(board.IsActionActive());
    EXPECT_EQ(board.TakeTileSelectionResult(), -1);
    board.SelectTile(40);
    EXPECT_EQ(board.TakeTileSelectionResult(), -1);
    board.SelectTile(6);
    board.Update();
    EXPECT_EQ(board.TakeTileSelectionResult(), 6);
    EXPECT_EQ(board.TakeTileSelectionResult(), -1);
    board.SetTileSelectionResult(9);
    EXPECT_EQ(board.TakeTileSelectionResult(), 9);
    board.CloseTileSelection();
    EXPECT_FALSE(board.IsActionActive());
    board.SelectTile(6);
    EXPECT_EQ(board.TakeTileSelectionResult(), -1);
}

}  // namespace
