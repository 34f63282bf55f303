// The walk into jail: the piece rises faster each call until it is above 15, switches to the jail square
// under the jail camera, drops faster each call to its starting height, and the sequence ends when the jail
// model has nothing to play.
#include "game/scene/presenter/goto_jail_anim.h"

#include <gtest/gtest.h>

#include "audio/game/sound_recording.h"
#include "game/rules/board/tile.h"
#include "game/rules/sound_pieces.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/camera/camera_system.h"
#include "game/scene/presenter/tests/presenter_fixture.h"

namespace {

const BrimboAudio::AudioEventDefinition& kJailDown = Sounds::SFX::Jail::g_JailDown;

class GotoJailTest : public PresenterFixture {
protected:
    void SetUp() override {
        PresenterFixture::SetUp();
        gSoundRecording.Reset();
        mJailCamera = Camera("GotoJail", cVector(3.0f, 40.0f, 4.0f, 1.0f));
        mToken = gVnGameSceneBoard.GetToken(5);
        mToken->AddToTile(gVnGameSceneBoard.GetSceneTile(30), true, false);
        mJail.m_TileID = 10;
        mAnim = Vant::GotoJainAnim{};
        mAnim.mToken = 5;
        mAnim.mpDest = &mJail;
        mAnim.mReady = Vant::GotoJainAnim::eGJA_State_PlayerOff;
        mAnim.mOrigYPos = mToken->GetYPos();
    }
    void TearDown() override {
        mToken->RemoveFromTile();
        PresenterFixture::TearDown();
    }

    cVNCameraHybrid* mJailCamera = nullptr;
    cVNGameSceneToken* mToken = nullptr;
    cVNTile mJail;
    Vant::GotoJainAnim mAnim;
};

TEST_F(GotoJailTest, ThePieceRisesEighteenCallsAndLandsInJailOnTheTwentiethCallDown) {
    for (int call = 1; call <= 17; ++call) {
        EXPECT_FALSE(Vant::UpdateGotoJailAnim(mAnim));
        EXPECT_EQ(mAnim.mReady, Vant::GotoJainAnim::eGJA_State_PlayerOff) << call;
    }
    EXPECT_NEAR(mToken->GetYPos(), 13.6f, 1e-4f);
    EXPECT_FALSE(Vant::UpdateGotoJailAnim(mAnim));
    EXPECT_EQ(mAnim.mReady, Vant::GotoJainAnim::eGJA_State_PlayerOn);
    EXPECT_NEAR(mToken->GetYPos(), 15.3f, 1e-4f);
    EXPECT_EQ(mToken->mCurrentTile, 10u);
    EXPECT_FLOAT_EQ(mAnim.mMoveSpeed, 0.1f);
    (void)gVNCameraSystem.UpdateShotState();
    EXPECT_FLOAT_EQ(gVNCameraSystem.Current().GetMatrix().wa.y, 40.0f);  // the jail camera

    int calls = 0;
    while (mAnim.mReady == Vant::GotoJainAnim::eGJA_State_PlayerOn && calls < 100) {
        EXPECT_FALSE(Vant::UpdateGotoJailAnim(mAnim));
        ++calls;
    }
    EXPECT_EQ(calls, 20);
    EXPECT_EQ(mToken->GetYPos(), mAnim.mOrigYPos);
    EXPECT_EQ(gSoundRecording.CountPlayed(*Sounds::SFX::Pieces::PieceMove(static_cast<std::int32_t>(mToken->GetTokenIndex()))), 1);
    EXPECT_EQ(gSoundRecording.CountPlayed(kJailDown), 1);
    EXPECT_FALSE(mAnim.mIsOn);
    EXPECT_TRUE(Vant::UpdateGotoJailAnim(mAnim));  // no jail model: over on landing
    EXPECT_TRUE(Vant::UpdateGotoJailAnim(mAnim));
}

// A jail model without an animation ends the sequence as none does; a sequence never started is over.
TEST_F(GotoJailTest, AJailWithoutAnimationOrNoSequenceAtAllIsOverAtOnce) {
    Hybrid* const jail = Create("HybridRender", "TheJail");
    ASSERT_NE(jail, nullptr);
    mAnim.mHybridRefJail = jail->mEntityNameHash;
    mAnim.mReady = Vant::GotoJainAnim::eGJA_State_PlayAnim;
    EXPECT_TRUE(Vant::UpdateGotoJailAnim(mAnim));
    EXPECT_FALSE(mAnim.mIsOn);
    Vant::GotoJainAnim idle;
    EXPECT_TRUE(Vant::UpdateGotoJailAnim(idle));
}

// Through the board: the rules poll it, and it answers from the animation.
TEST_F(GotoJailTest, TheBoardStepsTheSequence) {
    Vant::GotoJainAnim& anim = gVnGameSceneBoard.GetGotoJailAnim();
    anim = mAnim;
    EXPECT_FALSE(gVnGameSceneBoard.UpdateGotoJailAnim());
    EXPECT_EQ(anim.mReady, Vant::GotoJainAnim::eGJA_State_PlayerOff);
    anim = Vant::GotoJainAnim{};
    EXPECT_TRUE(gVnGameSceneBoard.UpdateGotoJailAnim());
}

}  // namespace
