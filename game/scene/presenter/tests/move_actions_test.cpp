// The move actions: the four-dice roll's start and report, the presenter's timed walk, a token's walk that
// ends once the presenter and the camera rest, and the fast first round's claims along the walk.
#include "game/scene/actions/move_actions.h"
#include "game/scene/tests/null_simulator.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/clocks/clocks.h"
#include "game/rules/board/player_state.h"
#include "game/rules/board/tile.h"
#include "game/rules/simulator/simulator.h"
#include "game/scene/actions/action_manager.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/events/game_scene_manager.h"
#include "game/scene/presenter/tests/presenter_fixture.h"

namespace {

// A die showing one value, at rest.
class ShowingDie final : public iDieEntity {
public:
    // The identity pose shows 2. For a 1 the axes are turned a quarter about z, which points +X up
    // and keeps the matrix a proper rotation.
    explicit ShowingDie(bool two) {
        mWorld.BuildIdentity();
        if (!two) {  // +X up shows 1
            mWorld.xa = cVector(0.0f, 1.0f, 0.0f, 0.0f);
            mWorld.ya = cVector(-1.0f, 0.0f, 0.0f, 0.0f);
        }
    }
    cMatrix& WorldMatrix() override { return mWorld; }
    void SetOff(bool) override {}
    // Records where the die was sent and leaves mWorld alone, so the throw cannot change the face
    // it shows.
    void Teleport(const cMatrix& m, bool, bool, bool) override { mTeleported = m.wa; }
    bool HasPhysics() const override { return false; }
    void SetStatic(bool) override {}
    void SetUpdateWorldMatrix(bool) override {}
    void SetCentreOfMass(const cVector&) override {}
    float GetMass() const override { return 1.0f; }
    void ApplyImpulse(const cVector&) override {}
    void ApplyTorqueImpulse(const cVector&) override {}
    // Zero velocities, here and below, make the die count as at rest from the first update.
    cVector GetLinearVelocity() const override { return VectorZero; }
    cVector GetAngularVelocity() const override { return VectorZero; }
    void Publish(std::uint32_t) override {}
    void SetPublishName(const char*) override {}
    void SetShadow(std::int32_t) override {}
    void CreateOutline() override {}
    void DestroyOutline() override {}

    cMatrix mWorld;
    cVector mTeleported = VectorZero;
};

// Keeps the last reported roll, so a test can check who rolled and in which order the values came.
class RollLog final : public scene_test::NullSimulator {
public:
    void DiceRollFinished(std::int32_t player, std::int32_t numDice, const std::int32_t* dice) override {
        mPlayer = player;
        // Copies the values, so they can be read after the call that passed the pointer.
        mValues.assign(dice, dice + numDice);
    }

    // Starts at -1 because player 0 is a real answer: the test can tell a report from none.
    std::int32_t mPlayer = -1;
    std::vector<std::int32_t> mValues;
};

class MoveActionTest : public PresenterFixture {
protected:
    void SetUp() override {
        PresenterFixture::SetUp();
        // The board's dice are one set for the process: an earlier test may have left them zoomed or at a
        // corner, where a new roll would not pick them up.
        for (int i = 0; i < 4; ++i) {
            gVnGameSceneBoard.GetDie(i).SetRenderState(cVNBoardDie::DIESTATE_WORLD);
        }
    }
    // The action is cancelled while the mover's hooks are still in place. Resetting the mover then
    // removes the functions a test installed, which would otherwise stay for the next one.
    void TearDown() override {
        gVNActionManager.CancelCurrentAction();
        gSceneTokenMover = sSceneTokenMover{};
        PresenterFixture::TearDown();
    }
    // One step of the board: the camera, the presenter, then the actions, at the game clock's time.
    void BoardStep() {
        // The clock is not moved here. A test calls Seconds first when time should pass; steps
        // without it all run at the same instant.
        Step();
        gVNActionManager.Update(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]);
    }
};

TEST_F(MoveActionTest, TheRollThrowsFourDiceFromTheirPlacesAndReportsThemInOrder) {
    std::vector<ShowingDie> dice = {ShowingDie(true), ShowingDie(false), ShowingDie(false), ShowingDie(true)};
    RollLog simulator;
    gVnGameSceneBoard.SetSimulator(&simulator);
    for (int i = 0; i < 4; ++i) {
        // The board's dice outlive this test, so these pointers to local dice are cleared again at
        // its end, as is the simulator.
        gVnGameSceneBoard.GetDie(i).m_pEntity = &dice[static_cast<std::size_t>(i)];
    }
    ASSERT_TRUE(gVNActionManager.SetAction(&gRollDiceAction));
    for (int i = 0; i < 4; ++i) {
        const cVNBoardDie& die = gVnGameSceneBoard.GetDie(i);
        EXPECT_EQ(die.m_Owner, static_cast<std::uint32_t>(i));
        // The dice start in a diagonal row, two units apart in x and z: die 0 at (24, 15, -30) and
        // die 3 at (30, 15, -24).
        EXPECT_FLOAT_EQ(die.m_Position.x, 24.0f + 2.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(die.m_Position.y, 15.0f);
        EXPECT_FLOAT_EQ(die.m_Position.z, -30.0f + 2.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(dice[static_cast<std::size_t>(i)].mTeleported.x, 24.0f + 2.0f * static_cast<float>(i));
    }
    gVNActionManager.Update(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]);  // at rest: zoomed up
    EXPECT_EQ(gRollDiceAction.mState, cRollDiceAction::WAIT_SELECTION);
    EXPECT_TRUE(gRollDiceAction.IsActive());
    // Puts die 0 into the selection state by hand in place of waiting for its zoom. The next
    // update then reports the roll and ends the action.
    cVNBoardDie::SetRenderState(&gVnGameSceneBoard.GetDie(0), cVNBoardDie::DIESTATE_SELECTION, 4);
    gVNActionManager.Update(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]);
    EXPECT_FALSE(gRollDiceAction.IsActive());
    EXPECT_EQ(simulator.mPlayer, 0);
    EXPECT_EQ(simulator.mValues, (std::vector<std::int32_t>{2, 1, 1, 2}));
    for (int i = 0; i < 4; ++i) {
        gVnGameSceneBoard.GetDie(i).m_pEntity = nullptr;
    }
    gVnGameSceneBoard.SetSimulator(nullptr);
}

TEST_F(MoveActionTest, ThePresenterSentTo43WalksTo3WithTimedProgress) {
    StandOn(1);
    // The action is set without an event, so the pause is raised by hand; the last check shows
    // that the action lowers it.
    Vant::cVNGameSceneManager::m_Manager.m_bPausedForEvent = true;
    gMoveMrVantAction.mTargetTileIndex = 43;
    ASSERT_TRUE(gVNActionManager.SetAction(&gMoveMrVantAction));
    // The target is wrapped as the action starts, 43 % 40 = 3, and the presenter receives the
    // wrapped square.
    EXPECT_EQ(gMoveMrVantAction.mTargetTileIndex, 3);
    EXPECT_EQ(mPresenter.mToken.mTargetTile, 3);
    const struct {
        float at;
        float progress;
    } checks[] = {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {1.5f, 1.0f}};
    // Progress equals the seconds since the start and stops at 1, so 1.5 s still reads 1.0.
    for (const auto& check : checks) {
        Seconds(check.at);
        BoardStep();
        EXPECT_FLOAT_EQ(mPresenter.mMoveTime, check.progress) << check.at;
    }
    int steps = 0;
    // The clock stays at 1.5 s, so the rest of the move needs steps and no more time. The bound of
    // 100 turns a move that never ends into a failed check and not a hang.
    while (gMoveMrVantAction.IsActive() && steps++ < 100) {
        BoardStep();
    }
    EXPECT_FALSE(gMoveMrVantAction.IsActive());
    EXPECT_TRUE(mPresenter.ReachedTarget());
    EXPECT_TRUE(gVNCameraSystem.IsIdle());
    EXPECT_EQ(mPresenter.GetCurrentTile(), 3);
    EXPECT_FALSE(Vant::cVNGameSceneManager::m_Manager.m_bPausedForEvent);
}

TEST_F(MoveActionTest, ATokenMoveEndsOnlyOncePresenterAndCameraRest) {
    // Static because the lambdas below capture nothing and could not reach ordinary locals. They
    // keep their values between runs in one process, hence the reset that follows.
    static std::vector<std::pair<std::int32_t, bool>> moves;
    static bool arrived = false;
    moves.clear();
    arrived = false;
    gSceneTokenMover.move = [](std::int32_t, std::int32_t position, bool backwards) {
        moves.emplace_back(position, backwards);
    };
    gSceneTokenMover.isAtTarget = [](std::int32_t) { return arrived; };
    StandOn(30);
    cVNTile tile;
    tile.m_TileID = 26;  // backwards from 30
    Vant::cVNPlayerState player;
    gMoveTokenAction.pPlayerState = &player;
    gMoveTokenAction.pTile = &tile;
    gMoveTokenAction.m_bBackwards = true;
    ASSERT_TRUE(gVNActionManager.SetAction(&gMoveTokenAction));
    // Stops the test when nothing was recorded, before the first entry is read.
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], std::make_pair(26, true));
    // 300 steps cover about ten seconds, long enough for the presenter to arrive, so that only the
    // token can still be holding the action.
    for (int i = 0; i < 300; ++i) {
        Seconds(static_cast<float>(i) / 30.0f);
        BoardStep();
    }
    EXPECT_TRUE(mPresenter.ReachedTarget());
    EXPECT_TRUE(gMoveTokenAction.IsActive()) << "the token is still on its way";
    // The one thing changed before the last step, so the end of the action is due to the token's
    // arrival.
    arrived = true;
    BoardStep();
    EXPECT_FALSE(gMoveTokenAction.IsActive());
}

// Through the board module's own hooks: its pool token hops square by square, and the action holds the
// scene event until the token has landed, even with the presenter and the camera already at rest.
TEST_F(MoveActionTest, ATokenMoveWalksTheBoardsOwnTokenToItsSquare) {
    cVNGameSceneBoard& board = gVnGameSceneBoard;
    // Puts the board's own functions into gSceneTokenMover, in place of the lambdas of the test
    // above; ModuleDeInit takes them out again, as the last check shows.
    board.ModuleInit();
    constexpr std::int32_t kToken = 3;
    board.ActivateToken(kToken, 30);
    cVNGameSceneToken* const token = board.GetToken(kToken);
    // He already stands on the destination, which leaves the token's four hops as the long part of
    // the move.
    StandOn(26);
    cVNTile tile;
    tile.m_TileID = 26;
    Vant::cVNPlayerState player;
    player.m_TokenID = kToken;
    gMoveTokenAction.pPlayerState = &player;
    gMoveTokenAction.pTile = &tile;
    gMoveTokenAction.m_bBackwards = true;
    Vant::cVNGameSceneManager::m_Manager.WaitForEvent(Vant::eVNE_MoveToken);
    ASSERT_TRUE(gVNActionManager.SetAction(&gMoveTokenAction));
    EXPECT_FALSE(token->IsAtTarget());
    // The board gives the destination as soon as the move starts, while the token is still on its
    // way. Arrival has to be read from IsAtTarget and not from this number.
    EXPECT_EQ(board.GetTokenTile(kToken), 26);
    std::vector<std::uint32_t> squares;
    for (int i = 0; i < 100 && gMoveTokenAction.IsActive(); ++i) {
        Seconds(static_cast<float>(i) / 30.0f);
        // The token is stepped before the actions, so an action may end in the very step in which
        // the token lands, but in no earlier one.
        token->Update(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]);
        BoardStep();
        if (!token->IsAtTarget()) {
            EXPECT_TRUE(gMoveTokenAction.IsActive()) << "step " << i;
        }
        // Notes a square only when it differs from the last one, however many steps a hop takes.
        // The list starts at 29 because the token's current square has already moved on from 30 by
        // the first look.
        if (squares.empty() || squares.back() != token->mCurrentTile) {
            squares.push_back(token->mCurrentTile);
        }
    }
    EXPECT_FALSE(gMoveTokenAction.IsActive());
    EXPECT_EQ(squares, (std::vector<std::uint32_t>{29, 28, 27, 26}));
    EXPECT_TRUE(token->IsAtTarget());
    EXPECT_EQ(token->mpCurrentTile, board.GetSceneTile(26));
    EXPECT_EQ(board.GetSceneTile(26)->GetNumTokens(), 2u);  // beside the presenter's own piece
    EXPECT_EQ(board.GetSceneTile(30)->GetNumTokens(), 0u);
    EXPECT_TRUE(mPresenter.ReachedTarget());
    EXPECT_TRUE(gVNCameraSystem.IsIdle());
    EXPECT_FALSE(Vant::cVNGameSceneManager::m_Manager.m_bPausedForEvent);

    // A token the board does not step, or a square off the board, never holds the event.
    for (const std::int32_t square : {-1, 40}) {
        board.MoveToken(kToken, square, false);
        EXPECT_TRUE(board.IsTokenAtTarget(kToken)) << square;
    }
    // kNumTokens is one past the last valid token index.
    board.MoveToken(cVNGameSceneBoard::kNumTokens, 5, false);
    EXPECT_TRUE(board.IsTokenAtTarget(cVNGameSceneBoard::kNumTokens));
    // Takes the piece off square 26, so that it is not left there for a later test.
    token->RemoveFromTile();
    board.ModuleDeInit();
    EXPECT_EQ(gSceneTokenMover.move, nullptr);
}

// The scene event manager below reaches these actions through the starters they install.
TEST_F(MoveActionTest, TheSceneEventsStartTheMoveActions) {
    StandOn(5);
    cVNTile tile;
    tile.m_TileID = 8;
    Vant::cVNPlayerState player;
    Vant::cVNGameSceneManager& manager = Vant::cVNGameSceneManager::m_Manager;
    // All three events get the same player, tile and flags. The checks after the loop show what
    // was passed on: the last flag becomes m_bBackwards, and the tile's ID becomes the presenter's
    // target.
    const struct {
        Vant::eVNEvent event;
        cVNAction* action;
    } cases[] = {
        {Vant::eVNE_RollDice, &gRollDiceAction},
        {Vant::eVNE_MoveToken, &gMoveTokenAction},
        {Vant::eVNE_MoveMrVant, &gMoveMrVantAction},
    };
    for (const auto& c : cases) {
        manager.TriggerEvent(c.event, &player, &tile, false, true);
        EXPECT_TRUE(gVNActionManager.IsActionActive(c.action)) << c.event;
        // The action is stopped before it has run its course, so its event is ended by hand to
        // leave the manager ready for the next case.
        gVNActionManager.CancelCurrentAction();
        manager.EventEnded(c.event);
    }
    EXPECT_EQ(gMoveTokenAction.pPlayerState, &player);
    EXPECT_EQ(gMoveTokenAction.pTile, &tile);
    EXPECT_TRUE(gMoveTokenAction.m_bBackwards);
    EXPECT_EQ(gMoveMrVantAction.mTargetTileIndex, 8);
}

TEST_F(MoveActionTest, WithoutAnAnimationPluginTheMoveStillEnds) {
    StandOn(5);
    // With no animation to play, the walk must still finish and carry him to the square.
    mPresenter.mpAnimation = nullptr;
    gMoveMrVantAction.mTargetTileIndex = 9;
    ASSERT_TRUE(gVNActionManager.SetAction(&gMoveMrVantAction));
    for (int i = 0; i < 120 && gMoveMrVantAction.IsActive(); ++i) {
        Seconds(static_cast<float>(i) / 30.0f);
        BoardStep();
    }
    EXPECT_FALSE(gMoveMrVantAction.IsActive());
    EXPECT_EQ(mPresenter.GetCurrentTile(), 9);
    // Checks the entity's own place, so a change of the tile number alone would not pass.
    EXPECT_FLOAT_EQ(mEntity->mPosition.wa.x, -40.0f);
}

// Drives the action by hand, one callback and one update per round. It starts on the square after
// m_CurrentTile and reports square by square: from 3 with the list {5, 7} that is 4, 5, 6 and 7,
// four reports. From 8 with {11} it is 9 and 11, two reports, since corner 10 is passed without
// one.
TEST(FastFirstRound, PassesSquaresAndEndsWithItsListOrTheBoard) {
    const struct {
        const char* what;
        std::int32_t start;
        std::vector<std::int32_t> list;
        int callbacks;  // reports until the action ends, or -1 when it runs on
        // Zero means the last square is not checked.
        std::int32_t lastTile;
    } cases[] = {
        {"each listed square met in turn", 3, {5, 7}, 4, 7},
        {"corners are never counted", 8, {11}, 2, 11},
        {"a position behind the walk is passed over", 12, {4, 14}, 2, 14},
        {"the walk goes past the last square", 36, {39, 45}, 3, 41},
        {"not yet met", 1, {20}, -1, 0},
    };
    for (const auto& c : cases) {
        gFastFirstRoundAction.m_CurrentTile = c.start;
        gFastFirstRoundAction.m_NumTiles = static_cast<std::int32_t>(c.list.size());
        // Writes only this case's entries. Longer lists of earlier cases leave theirs behind, so
        // m_NumTiles marks where the list ends.
        for (std::size_t i = 0; i < c.list.size(); ++i) {
            gFastFirstRoundAction.m_TileList[i] = c.list[i];
        }
        ASSERT_TRUE(gVNActionManager.SetAction(&gFastFirstRoundAction)) << c.what;
        // Starting the action already takes the first step, before any callback.
        EXPECT_EQ(gFastFirstRoundAction.m_CurrentTile, c.start + 1) << c.what;
        int calls = 0;
        // Eight rounds are more than any ending case needs, yet too few for the last case to get
        // from 1 to square 20.
        for (; calls < 8 && gFastFirstRoundAction.IsActive(); ++calls) {
            cFastFirstRoundActionCallBack(&gFastFirstRoundAction);
            gVNActionManager.Update(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]);
        }
        if (c.callbacks < 0) {
            EXPECT_TRUE(gFastFirstRoundAction.IsActive()) << c.what;
            // This case is meant to run on, so it is cancelled here, and the checks for an ended
            // action are skipped.
            gVNActionManager.CancelCurrentAction();
            continue;
        }
        EXPECT_EQ(calls, c.callbacks) << c.what;
        EXPECT_FALSE(gFastFirstRoundAction.IsActive()) << c.what;
        EXPECT_TRUE(gFastFirstRoundAction.m_ProcessTile) << c.what;
        if (c.lastTile > 0) {
            EXPECT_EQ(gFastFirstRoundAction.m_CurrentTile, c.lastTile) << c.what;
        }
    }
}

}  // namespace
