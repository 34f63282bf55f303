// The presenter beside the podium during an auction, the gavel of a sale, the lines whose streaming starts
// his cut-scenes and his payoff-screen pose.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/game/auction_sounds.h"
#include "audio/game/sound_recording.h"
#include "entities/plugins/rfw/plugin_render.h"
#include "foundation/core/service.h"
#include "frontend/screens/hud/mr_vant_speech_client.h"
#include "game/scene/camera/camera_system.h"
#include "game/scene/presenter/tests/presenter_fixture.h"
#include "render/framework/render_framework.h"

namespace {

// Checks the presenter's auction mode against the fixture's board, scripted clips and recorded
// sounds. A test places him with StandOn, enters a mode, and lets Step carry his request into his
// state. Speech reaches him as streaming progress, either handed straight to VorblePlayStreaming
// with a chosen percentage or delivered by Stream through the audio interface. The wait flag set
// when a line is asked for decides whether that progress may start a cut-scene. The sound
// recording, the display aspect and the presenter are globals, so tests reset or restore what they
// change.
const BrimboAudio::AudioEventDefinition& kGavel = Sounds::SFX::Auction::g_Sold;

class AuctionTest : public PresenterFixture {
protected:
    void SetUp() override {
        PresenterFixture::SetUp();
        // Comes after the fixture's set-up so that gavel counts start from zero for each test.
        gSoundRecording.Reset();
    }
    PluginRender* PodiumRender() {
        // The lookup by kEnum is what makes the unchecked cast valid; mPodium must have been
        // created first.
        return static_cast<PluginRender*>(gHybridManager.GetpPlugin(mPodium, PluginRender::kEnum));
    }
    // The line streams wholly and ends.
    static void Stream() { gAudioInterface.Update(); }

    // Stays null except in the podium test; the other tests enter auction mode without a podium.
    Hybrid* mPodium = nullptr;
};

TEST_F(AuctionTest, HeTurnsBesideThePodiumAndLeavingPutsHimBackOnHisSquare) {
    mPodium = Create("HybridRender", Vant::cVNGameSceneMrVant::kPodiumName);
    ASSERT_NE(mPodium, nullptr);
    mPresenter.Register();  // hides the podium
    // Assigned after registering, the same order as in the fixture, so that the scripted clips
    // drive him.
    mPresenter.mpAnimation = &mAnimation;
    StandOn(12);
    const cMatrix before = mPresenter.mTransform;
    mPresenter.EnterAuctionMode();
    EXPECT_EQ(mPresenter.mRequest.mState, Vant::MR_VANT_AUCTION_IDLE);

    // A reference, unlike the copy in before: it shows the turned pose only until LeaveAuctionMode
    // runs, so the checks that use it come first.
    const cMatrix& after = mPresenter.mTransform;
    EXPECT_EQ(after.wa.x, before.wa.x);
    EXPECT_EQ(after.wa.z, before.wa.z);
    EXPECT_NEAR(after.za.Dot(before.za), std::cos(0.349066f), 1e-5f);  // 20 degrees about the vertical
    // The cosine is the same for a turn either way; the negative sine, about -0.342, fixes the
    // direction.
    EXPECT_NEAR(after.xa.Dot(before.za), std::sin(-0.349066f), 1e-5f);
    EXPECT_EQ(mEntity->mPosition.wa.x, after.wa.x);

    // Two units along his turned x axis and 0.2 back along his z axis, so the podium follows the
    // turn.
    const cVector podium = after.xa * 2.0f - after.za * 0.2f + after.wa;
    EXPECT_NEAR(mPodium->mPosition.wa.x, podium.x, 1e-5f);
    EXPECT_NEAR(mPodium->mPosition.wa.z, podium.z, 1e-5f);
    EXPECT_NEAR(mPodium->mPosition.za.Dot(after.za), 1.0f, 1e-5f);
    ASSERT_NE(PodiumRender(), nullptr);
    EXPECT_FALSE(PodiumRender()->mHidden);

    const cVNCustomCameraPath& path = mPresenter.GetCameraPath();
    EXPECT_EQ(path.mPositions.GetNumNodes(), 2);  // the square's camera, then the fixed shot
    EXPECT_FLOAT_EQ(path.mBlendTime, 0.01f);

    mPresenter.LeaveAuctionMode();
    EXPECT_NEAR(mPresenter.mTransform.za.Dot(before.za), 1.0f, 1e-5f);
    EXPECT_TRUE(PodiumRender()->mHidden);
}

TEST_F(AuctionTest, WithoutTheSquaresCameraHeStaysAsHeStands) {
    StandOn(12);
    // Clearing the hash makes the lookup by name fail while the camera entity itself stays in the
    // world.
    gHybridManager.GetpHybridFromEntityName(mCameraNames[12].c_str(), 0)->mEntityNameHash = 0;  // not found
    const cMatrix before = mPresenter.mTransform;
    mPresenter.EnterAuctionMode();
    EXPECT_EQ(mPresenter.mRequest.mState, Vant::MR_VANT_AUCTION_IDLE);
    EXPECT_NEAR(mPresenter.mTransform.za.Dot(before.za), 1.0f, 1e-6f);
    EXPECT_EQ(mPresenter.GetCameraPath().mPositions.GetNumNodes(), 0);
}

// A line starts its cut-scene once it has streamed; a sale's strikes the gavel once, from frame 72.
TEST_F(AuctionTest, TheSoldLineStrikesTheGavelOncePerSale) {
    StandOn(12);
    mPresenter.EnterAuctionMode();
    Step();
    for (int sale = 0; sale < 2; ++sale) {
        mPresenter.Say_Auction_Gone(0);
        EXPECT_TRUE(mPresenter.mWaitingForSpeechStream);
        // Clips last one step by default; 100 keeps this one playing through the five steps below.
        mAnimation.mLengths["cutscene_S6_0347A_MRV_ALL"] = 100;
        Vorble2Element element;
        element.m_Id = audio::SoundNameHash("S6_0347A_MRV_ALL-1");
        Vorble2CallState state;
        mPresenter.VorblePlayStreaming(&element, state, 99);
        EXPECT_TRUE(mPresenter.mWaitingForSpeechStream) << "not streamed far enough yet";
        // Checked for the first sale only: five steps use up 5 of the clip's 100, so the second
        // sale can find him still in the first's cut-scene.
        if (sale == 0) {
            EXPECT_EQ(mPresenter.mState, Vant::MR_VANT_AUCTION_IDLE);
        }
        mPresenter.VorblePlayStreaming(&element, state, 100);
        EXPECT_EQ(mPresenter.mState, Vant::MR_VANT_CUTSCENE_S6_0347A_MRV_ALL);
        EXPECT_FALSE(mPresenter.mWaitingForSpeechStream);
        // Tick never moves mFrame, so the test picks the frames: 71 is just short of the strike,
        // 72 is on it, and 80 and 90 would show a repeat. Starting again at 10 lets the second
        // sale strike anew.
        for (const float frame : {10.0f, 71.0f, 72.0f, 80.0f, 90.0f}) {
            mAnimation.mFrame = frame;
            Step();
            EXPECT_EQ(gSoundRecording.CountPlayed(kGavel), sale + (frame >= 72.0f ? 1 : 0)) << frame;
        }
    }
}

TEST_F(AuctionTest, OnlyALineHeWaitsForWithAKnownNonZeroIdStartsACutScene) {
    StandOn(3);
    Vorble2Element element;
    Vorble2CallState state;
    element.m_Id = audio::SoundNameHash("S6_0338A_MRV_ALL-1");
    mPresenter.VorblePlayStreaming(&element, state, 100);  // not asked for
    EXPECT_EQ(mPresenter.mState, Vant::MR_VANT_IDLE);
    // With a zero in the table, an id of 0 would match an entry unless zero is refused outright.
    mPresenter.mAudioHashes[3] = 0;
    for (const std::uint32_t id : {0u, audio::SoundNameHash("Classic-Auction-NewBid")}) {
        mPresenter.mWaitingForSpeechStream = true;
        element.m_Id = id;
        mPresenter.VorblePlayStreaming(&element, state, 100);
        EXPECT_EQ(mPresenter.mState, Vant::MR_VANT_IDLE) << id;
        // The wait ends even when no cut-scene matches the line.
        EXPECT_FALSE(mPresenter.mWaitingForSpeechStream);
    }
    mPresenter.Say_Auction_NewBid();
    Stream();                                          // the stand-in speech streams it wholly
    EXPECT_EQ(mPresenter.mState, Vant::MR_VANT_IDLE);  // no cut-scene belongs to it
}

// The auction screen's lines have the one presenter as their client: their end reaches him.
TEST_F(AuctionTest, TheScreensLinesAreHis) {
    Vant::cMrVantSpeechClient* const client = Service<Vant::cMrVantSpeechClient>::Get();
    ASSERT_EQ(client, &mPresenter);
    // Set by hand because the line is played directly, not through one of his Say methods.
    mPresenter.mWaitingForSpeechStream = true;
    gAudioInterface.PlaySpeech(&Sounds::Voice::Classic::Auction::GoingOnce, client);
    Stream();
    EXPECT_FALSE(mPresenter.mWaitingForSpeechStream);
    EXPECT_TRUE(mPresenter.mPlayedSound);
}

TEST_F(AuctionTest, OnTheNarrowDisplayThePayoffUsesItsOwnCamera) {
    cRenderFrameWork& frame = *cRenderFrameWork::GetMe();
    const float saved = frame.GetDisplayAspect();
    Camera("GUICam", cVector(1.0f, 2.0f, 3.0f, 1.0f));
    Camera("GUICam43", cVector(7.0f, 8.0f, 9.0f, 1.0f));
    StandOn(7);
    // The narrow camera still applies at exactly 1.5; 1.51 already takes the wide one. The x
    // values tell the two cameras apart.
    const struct {
        float aspect;
        float x;
    } cases[] = {{1.5f, 7.0f}, {1.51f, 1.0f}, {16.0f / 9.0f, 1.0f}};
    for (const auto& c : cases) {
        frame.SetDisplayAspect(c.aspect);
        mPresenter.EnterPayoffMode();
        (void)gVNCameraSystem.UpdateShotState();
        EXPECT_FLOAT_EQ(gVNCameraSystem.Current().GetMatrix().wa.x, c.x) << c.aspect;
        EXPECT_TRUE(mEntity->IsOff());
        EXPECT_EQ(mPresenter.mState, Vant::MR_VANT_REST);
        // Square 7 lies at x = 50 - 70 = -20, so zero cannot be left over from standing there.
        EXPECT_EQ(mEntity->mPosition.wa.x, 0.0f);
    }
    // The checks above do not leave the test on failure, so the shared aspect is put back either
    // way.
    frame.SetDisplayAspect(saved);
}

}  // namespace
