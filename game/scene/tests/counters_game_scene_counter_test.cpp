// A quick-play counter's drop onto its square: the plinth first, the piece once the plinth is well on its
// way, one bounce each, and who is told when each part rests.
#include <gtest/gtest.h>

#include <vector>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "framework/clocks/dispatcher.h"
#include "frontend/screens/hud/end_game_scene_services.h"
#include "game/rules/sound_pieces.h"
#include "game/scene/counters/game_scene_counter.h"
#include "game/scene/entities/board_entities.h"
#include "game/scene/tests/scene_board_state.h"

namespace {

// Stands in for the scene services and keeps the player index of every deal callback, so a test
// can check who was told and how often. The other overrides are empty because these tests read
// nothing from them.
class DealLog final : public iEndGameSceneServices {
public:
    void EnterPayoffMode() override {}
    void LeavePayoffMode() override {}
    void ShowPresenter(bool) override {}
    void PresenterSimUpdate() override {}
    void PushCamera(const char*) override {}
    void PopCamera() override {}
    void PlacingCounterCallBack(std::int32_t player) override { mPlayers.push_back(player); }
    void SetPushedPackage(void*, FEPackage*) override {}
    std::vector<std::int32_t> mPlayers;
};

// One simulation step in seconds. The sim rate and the clock times passed to StepAt both use it,
// so the counter's motion and its clock advance together.
constexpr float kStep = 1.0f / 30.0f;

class CounterTest : public testing::Test {
protected:
    // Square 5 is an upright unit square at (10, 0, 20), so half its height is 0.5; the resting
    // heights expected below follow from that.
    void SetUp() override {
        gSoundRecording.Reset();
        KRELL::Clocks::Dispatcher::SetSimRate(kStep);
        mSquare.mIndex = 5;
        mSquare.mType = PROPERTY;
        mSquare.mPosition.BuildIdentity();
        mSquare.mPosition.wa = cVector(10.0f, 0.0f, 20.0f, 1.0f);
        gVnGameSceneBoard.GetSceneTile(5)->SetHybrid(&mSquare);
        // The tag differs from the player index 2, so a mix-up of the two would show in the
        // callback or in the piece's sound.
        mToken.mPlayerTagIndex = 3;
        mPlayer.mPlayerIndex = 2;
    }
    // The board is global and outlives the fixture: tile 5 must let go of mSquare before it is
    // destroyed, and the counter is emptied while its tile is still whole.
    void TearDown() override {
        counter.Deinit();
        gVnGameSceneBoard.GetSceneTile(5)->SetHybrid(nullptr);
    }
    // Takes an absolute time, not a step length; the caller advances it by kStep between calls.
    void StepAt(float seconds) {
        scene_test::BoardState::SetClock(seconds);
        counter.Update(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]);
    }

    scene_test::BoardState board;
    cHybridVNTile mSquare;
    cHybridVNToken mToken;
    cHybridVNPlayer mPlayer;
    DealLog mDeal;
    // Declared after mDeal, so the slot is released before the log it points to is destroyed.
    ScopedService<iEndGameSceneServices> mDealSlot{&mDeal};
    cVNGameSceneCounter counter;
};

TEST_F(CounterTest, RestsOnTheSquareTurnedAndLiftedByHalfItsHeight) {
    mSquare.mPosition.ya = cVector(0.0f, 2.0f, 0.0f, 0.0f);  // a square twice as tall
    const cMatrix piece = cVNGameSceneCounter::GetPositionForTile(5, true);
    EXPECT_FLOAT_EQ(piece.wa.x, 10.0f);
    EXPECT_FLOAT_EQ(piece.wa.y, 1.0f);
    EXPECT_FLOAT_EQ(piece.wa.z, 20.0f);
    EXPECT_NEAR(piece.xa.z, 1.0f, 1e-6f);  // a quarter turn about the vertical
    EXPECT_NEAR(piece.ya.y, 1.0f, 1e-6f);  // normalised
    const cMatrix plinth = cVNGameSceneCounter::GetPositionForTile(5, false);
    EXPECT_NEAR(plinth.xa.x, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(plinth.wa.y, 1.0f);
}

// Placed 0.5 s ahead: nothing moves until then; the plinth drops 30 units and the piece follows once the
// plinth has covered 40% of it; each bounces once at 12% of its impact speed and rests on the next impact.
TEST_F(CounterTest, AnAnimatedCounterDropsPlinthThenPieceAndTellsDealAndPodium) {
    scene_test::BoardState::SetClock(0.0f);
    counter.Place(gVnGameSceneBoard.GetSceneTile(5), &mPlayer, &mToken, true, 0.5f, false);
    EXPECT_EQ(counter.mState, cVNGameSceneCounter::SPAWNING);
    // Both parts start 30 units above rest: 0.285 + 30 for the plinth, 0.5 + 30 for the piece.
    EXPECT_FLOAT_EQ(counter.mCurrentPlynthPosition.y, 30.285f);
    EXPECT_FLOAT_EQ(counter.mCurrentPosition.y, 30.5f);
    EXPECT_EQ(counter.GetPlayerIndex(), 2);

    float t = 0.0f;
    // t is kept for the next loop, which goes on from the first step past the start time.
    for (; t <= 0.5f; t += kStep) {
        StepAt(t);
        ASSERT_EQ(counter.mState, cVNGameSceneCounter::SPAWNING) << t;
    }
    bool pieceStarted = false;
    float plinthAtPieceStart = 0.0f;
    float plinthRestedAt = -1.0f;
    float pieceRestedAt = -1.0f;
    int plinthBounces = 0;
    // The cap of 300 steps, 10 seconds, turns a counter that never rests into a failed assertion
    // below, not an endless loop.
    for (int step = 0; step < 300 && counter.mState != cVNGameSceneCounter::PLACED; ++step, t += kStep) {
        const float before = counter.mPlynthVelocity.y;
        StepAt(t);
        // A bounce is a change from falling to rising within one step. The rebound is measured
        // from the speed before that step: an impact at 20 must leave at 2.4.
        if (before < 0.0f && counter.mPlynthVelocity.y > 0.0f) {
            ++plinthBounces;
            EXPECT_NEAR(counter.mPlynthVelocity.y, -0.12f * before, 1e-3f);
            EXPECT_GT(-before, cVNGameSceneCounter::kMinVelocity);
        }
        // The states are bits. PLACING is first set while the plinth is still moving, hence the
        // mask here; equality with PLACING alone, below, means the plinth has come to rest.
        if (!pieceStarted && (counter.mState & cVNGameSceneCounter::PLACING) != 0) {
            pieceStarted = true;
            plinthAtPieceStart = counter.mCurrentPlynthPosition.y;
        }
        if (plinthRestedAt < 0.0f && counter.mState == cVNGameSceneCounter::PLACING) {
            plinthRestedAt = t;
            EXPECT_EQ(mDeal.mPlayers, std::vector<std::int32_t>{2});
            EXPECT_FLOAT_EQ(counter.mCurrentPlynthPosition.y, 0.285f);
        }
        if (counter.mState == cVNGameSceneCounter::PLACED) {
            pieceRestedAt = t;
        }
    }
    ASSERT_TRUE(pieceStarted);
    // 40% of 30 units is 12, so the piece starts once the plinth is below 18.285. The lower bound
    // leaves 4 units for what the plinth covers in the step that crosses the mark.
    EXPECT_LT(plinthAtPieceStart, 30.285f - 12.0f);
    EXPECT_GT(plinthAtPieceStart, 30.285f - 16.0f);  // within a step of 40%
    EXPECT_EQ(plinthBounces, 1);
    ASSERT_GT(plinthRestedAt, 0.0f);
    ASSERT_GT(pieceRestedAt, plinthRestedAt);
    EXPECT_FLOAT_EQ(counter.mCurrentPosition.y, 0.5f);
    EXPECT_EQ(mDeal.mPlayers.size(), 1u);  // the piece resting tells the podium, not the deal
    // One sound for each part, although each touches down twice, on its bounce and at rest.
    EXPECT_EQ(gSoundRecording.CountPlayed(Sounds::SFX::Pieces::g_IndicatorDown), 1);
    EXPECT_EQ(gSoundRecording.CountPlayed(*Sounds::SFX::Pieces::PieceDown(3)), 1);
}

TEST_F(CounterTest, AnUnanimatedCounterRestsAtOnceAndTellsNoOne) {
    counter.Place(gVnGameSceneBoard.GetSceneTile(5), &mPlayer, &mToken, false, 0.5f, false);
    EXPECT_EQ(counter.mState, cVNGameSceneCounter::PLACED);
    EXPECT_FLOAT_EQ(counter.mCurrentPosition.y, 0.5f);
    EXPECT_FLOAT_EQ(counter.mCurrentPlynthPosition.y, 0.285f);
    // Nearly two seconds of steps, well past the 0.5 s delay passed to Place, so a drop begun late
    // would be caught.
    for (int step = 0; step < 60; ++step) {
        StepAt(static_cast<float>(step) * kStep);
    }
    EXPECT_EQ(counter.mState, cVNGameSceneCounter::PLACED);
    EXPECT_TRUE(mDeal.mPlayers.empty());
    EXPECT_TRUE(gSoundRecording.Events().empty());
}

TEST_F(CounterTest, PlacingAgainEmptiesTheSlotFirstAndDeinitForgetsThePlayer) {
    counter.Place(gVnGameSceneBoard.GetSceneTile(5), &mPlayer, &mToken, true, 0.0f, false);
    cHybridVNPlayer other;
    other.mPlayerIndex = 1;
    // The first counter is still waiting to drop when the second takes its slot; neither its
    // player nor its state may survive.
    counter.Place(gVnGameSceneBoard.GetSceneTile(5), &other, &mToken, false, 0.0f, false);
    EXPECT_EQ(counter.GetPlayerIndex(), 1);
    EXPECT_EQ(counter.mState, cVNGameSceneCounter::PLACED);
    counter.Deinit();
    EXPECT_EQ(counter.mState, cVNGameSceneCounter::NONE);
    EXPECT_EQ(counter.GetPlayerIndex(), -1);
    EXPECT_EQ(counter.mpSpawnTile, nullptr);
    StepAt(1.0f);  // an empty slot does nothing
    EXPECT_EQ(counter.mState, cVNGameSceneCounter::NONE);
}

// The board's slots: a move wraps round the board and drops the counter anew; a reset empties the slot.
TEST_F(CounterTest, TheBoardMovesCountersModuloFortyAndRefusesUnknownPlayers) {
    // The player's token ID has to match mToken's tag index, 3, for the board to find the piece's
    // entity.
    static_cast<Vant::cVNPlayerState*>(board.state.GetPlayer(2))->m_TokenID = 3;
    gVnGameSceneBoard.AddPlayerToken(&mToken);
    gVnGameSceneBoard.AddPlayer(&mPlayer);
    gVnGameSceneBoard.PlaceCounter(2, 39, false, false);
    ASSERT_EQ(gVnGameSceneBoard.GetCounter(39)->GetPlayerIndex(), 2);
    // 42 modulo 40 is square 2, which only happens to equal the player's index.
    gVnGameSceneBoard.MoveCounter(39, 42);
    EXPECT_FALSE(gVnGameSceneBoard.GetCounter(39)->InUse());
    EXPECT_EQ(gVnGameSceneBoard.GetCounter(2)->GetPlayerIndex(), 2);
    EXPECT_EQ(gVnGameSceneBoard.GetCounter(2)->mState, cVNGameSceneCounter::SPAWNING);
    gVnGameSceneBoard.ResetCounter(2);
    EXPECT_FALSE(gVnGameSceneBoard.GetCounter(2)->InUse());
    gVnGameSceneBoard.ResetCounter(40);             // off the board: ignored
    for (const std::int32_t player : {-1, 4, 0}) {  // 0 has neither token nor marker entity
        gVnGameSceneBoard.PlaceCounter(player, 7, false, false);
        EXPECT_FALSE(gVnGameSceneBoard.GetCounter(7)->InUse()) << player;
    }
    // The global board's lists point to mToken and mPlayer, which are destroyed with this fixture.
    gVnGameSceneBoard.Init();  // forgets the entity lists
}

}  // namespace
