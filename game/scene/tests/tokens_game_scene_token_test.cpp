/*
 * Moves a piece around the global scene board under a hand-set clock and checks its path, its
 * distance to the target, its landing sounds and its place on the square. Entities attached to
 * squares give them positions; squares without one lie at the origin. The board's squares outlive
 * each test, so the fixture has to detach the piece and the entities again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "game/rules/sound_pieces.h"
#include "game/scene/entities/board_entities.h"
#include "game/scene/tests/scene_board_state.h"
#include "game/scene/tokens/game_scene_token.h"

namespace {

class SceneTokenTest : public testing::Test {
protected:
    void SetUp() override {
        gSoundRecording.Reset();
        gVnGameSceneBoard.SetQVEdition(true);  // no seat offsets unless a test asks for them
    }
    void TearDown() override {
        // The piece is a member of the fixture but is linked into a list held by a global square,
        // so it must leave that list before it is destroyed.
        token.RemoveFromTile();
        gVnGameSceneBoard.SetQVEdition(false);
        for (std::int32_t i = 0; i < 40; ++i) {
            gVnGameSceneBoard.GetSceneTile(i)->SetHybrid(nullptr);
            // Detaching an entity leaves the copied type in place, so the type is reset
            // separately.
            gVnGameSceneBoard.GetSceneTile(i)->mType = FREE;
        }
    }
    // Puts square i of the board at (x, 0, z) with an identity frame.
    void PlaceSquare(cHybridVNTile& entity, std::int32_t i, float x, float z) {
        // Index, type and position are filled in before SetHybrid, which copies the first two into
        // the scene square.
        entity.mIndex = i;
        entity.mType = PROPERTY;
        entity.mPosition.BuildIdentity();
        entity.mPosition.wa = cVector(x, 0.0f, z, 1.0f);
        gVnGameSceneBoard.GetSceneTile(i)->SetHybrid(&entity);
    }
    void Run(float seconds) {
        scene_test::BoardState::SetClock(seconds);
        token.Update(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]);
    }

    scene_test::BoardState board;
    cVNGameSceneToken token;
};

TEST_F(SceneTokenTest, ABackwardMovePassesGoTheOtherWay) {
    token.AddToTile(gVnGameSceneBoard.GetSceneTile(2), true, false);
    token.Move(38, true);
    std::vector<std::uint32_t> squares;
    // The cap of 100 steps ends the test with a failure instead of a hang if the piece does not
    // arrive.
    for (int step = 0; step < 100 && !token.IsAtTarget(); ++step) {
        Run(static_cast<float>(step) * 0.1f);
        // Several updates can fall on one square, so only changes are recorded. The list starts
        // with 1, because the first update already leaves square 2.
        if (squares.empty() || squares.back() != token.mCurrentTile) {
            squares.push_back(token.mCurrentTile);
        }
    }
    EXPECT_EQ(squares, (std::vector<std::uint32_t>{1, 0, 39, 38}));
    EXPECT_TRUE(token.IsAtTarget());
    EXPECT_EQ(gVnGameSceneBoard.GetSceneTile(38)->GetHeadToken(), &token);
    EXPECT_EQ(gVnGameSceneBoard.GetSceneTile(2)->GetNumTokens(), 0u);
    EXPECT_EQ(gSoundRecording.CountPlayed(Sounds::SFX::Pieces::g_Move[0]), 4);  // one landing a square
}

TEST_F(SceneTokenTest, AMoveToItsOwnSquareEndsAtOnce) {
    token.AddToTile(gVnGameSceneBoard.GetSceneTile(5), true, false);
    token.Move(5, false);
    // Move only sets the goal; arrival is noticed by the next update, even with no distance to
    // cover.
    EXPECT_FALSE(token.IsAtTarget());
    Run(0.0f);
    EXPECT_TRUE(token.IsAtTarget());
    EXPECT_EQ(token.mCurrentTile, 5u);
    EXPECT_EQ(gVnGameSceneBoard.GetSceneTile(5)->GetNumTokens(), 1u);
}

// A hop covers 0.4 a step at first, 0.9 once the move is 1.5 s old, and ends exactly on its slot.
TEST_F(SceneTokenTest, HopsSpeedUpAndEndOnTheSlot) {
    cHybridVNTile from, to;
    PlaceSquare(from, 0, 0.0f, 0.0f);
    // Ten units apart, so the distances left read directly: 10 - 0.4 = 9.6, then 9.2, then 8.3 and
    // 7.4 with steps of 0.9. Each step belongs to an update, however much time has passed.
    PlaceSquare(to, 1, 10.0f, 0.0f);
    token.AddToTile(gVnGameSceneBoard.GetSceneTile(0), true, false);
    token.Move(1, false);

    Run(0.0f);
    EXPECT_FLOAT_EQ(token.mTotalDistanceToTarget, 10.0f);
    EXPECT_FLOAT_EQ(token.mCurrDistanceToTarget, 9.6f);
    Run(0.5f);
    EXPECT_FLOAT_EQ(token.mCurrDistanceToTarget, 9.2f);
    EXPECT_GT(token.GetYPos(), 0.0f);  // in the air
    Run(1.5f);
    EXPECT_FLOAT_EQ(token.mCurrDistanceToTarget, 8.3f);
    Run(4.0f);
    EXPECT_FLOAT_EQ(token.mCurrDistanceToTarget, 7.4f);
    float seconds = 4.0f;
    while (token.mCurrDistanceToTarget > 0.0f && seconds < 100.0f) {
        EXPECT_FALSE(token.IsAtTarget());
        seconds += 0.1f;
        Run(seconds);
    }
    // Exact comparisons: the last step must land on the slot itself, with no rounding left over.
    EXPECT_EQ(token.mCurrDistanceToTarget, 0.0f);
    EXPECT_EQ(token.mCurrentPosition.x, 10.0f);
    EXPECT_EQ(token.mCurrentPosition.z, 0.0f);
    EXPECT_EQ(token.GetYPos(), 0.0f);
    // Landing and finishing the move take separate updates.
    EXPECT_FALSE(token.IsAtTarget());
    Run(seconds + 0.1f);
    EXPECT_TRUE(token.IsAtTarget());
    EXPECT_EQ(gSoundRecording.CountPlayed(Sounds::SFX::Pieces::g_Move[0]), 1);
}

// In a Classic game a seat's piece stands in its own place on the square, apart in jail and visiting.
TEST_F(SceneTokenTest, ClassicSeatsStandInTheirOwnPlaces) {
    // Seat offsets are added only outside this edition, so the fixture's setting is undone.
    gVnGameSceneBoard.SetQVEdition(false);
    // The board finds a piece's seat through the rules' token id, so a piece of the board itself
    // is used here.
    static_cast<Vant::cVNPlayerState*>(board.state.GetPlayer(1))->m_TokenID = 7;
    cVNGameSceneToken& piece = *gVnGameSceneBoard.GetToken(7);
    ASSERT_EQ(gVnGameSceneBoard.GetPlayerIDFromToken(&piece), 1);
    // On a square at the origin with identity axes, an offset turns into minus half of itself in x
    // and z. A total offset of -0.27 in z therefore gives 0.135.
    const struct {
        std::int32_t square;
        bool inJail;
        float x, z;  // half the seat's offset, turned
    } cases[] = {
        {3, false, 0.0f, 0.135f},
        {10, true, -0.15f, -0.05f},
        {10, false, 0.06f, 0.3f},
    };
    for (const auto& c : cases) {
        piece.AddToTile(gVnGameSceneBoard.GetSceneTile(c.square), true, c.inJail);
        EXPECT_FLOAT_EQ(piece.mCurrentPosition.x, c.x) << c.square << c.inJail;
        EXPECT_FLOAT_EQ(piece.mCurrentPosition.z, c.z) << c.square << c.inJail;
    }
    // TearDown takes off only the fixture's own piece.
    piece.RemoveFromTile();
}

TEST_F(SceneTokenTest, APieceWithoutEntityHasTokenIdZeroAndNoMesh) {
    token.Init(nullptr);
    EXPECT_EQ(token.GetTokenIndex(), 0u);
    EXPECT_EQ(token.mpInstanceMesh, nullptr);
    token.AddToTile(gVnGameSceneBoard.GetSceneTile(4), true, false);
    token.SetYPos(2.0f);
    EXPECT_EQ(token.GetYPos(), 2.0f);
    token.Deinit();
    EXPECT_EQ(gVnGameSceneBoard.GetSceneTile(4)->GetNumTokens(), 0u);
}

}  // namespace
