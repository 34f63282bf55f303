// The ambience streams over stand-in emitters: queueing, the two audible places, pre-emption and fades.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/game/ambience_manager.h"
#include "audio/game/tests/pool_audio_main.h"

namespace {

using audio::StreamEmitter;

class InnerEmitter final : public audio::IEmitter {
public:
    // Records what a stream asks of its emitter. mPlaying stays set after PlayEvent until Stop, or
    // until a test clears it by hand, which is how a test makes a sound run out.
    void SetPos(const cVector&) override {}
    void SetVolume(float volume) override { mVolume = volume; }
    void PlayEvent(std::uint32_t) override { mPlaying = true; }
    void Stop() override { mPlaying = false; }
    void Pause() override { mPaused = true; }
    void UnPause() override { mPaused = false; }
    [[nodiscard]] bool IsPlaying() const override { return mPlaying; }
    void AttachResource(const audio::ResourceId& resource) override { mResource = resource; }
    [[nodiscard]] audio::ResourceId GetResourceId() const override { return mResource; }
    audio::ResourceId mResource;
    float mVolume = -1.0f;
    bool mPlaying = false;
    bool mPaused = false;
};

class InnerEmitters final : public audio::SFXHandler {
public:
    audio::IEmitter* CreateSFXEmitter(int& category) override {
        mMade.push_back(std::make_unique<InnerEmitter>());
        mMade.back()->mResource.mCategory = static_cast<std::uint32_t>(category);
        return mMade.back().get();
    }
    // Emitters handed back stay in mMade, so a test can still look at one after its stream let go.
    void RemoveEmitter(audio::IEmitter*) override {}
    std::vector<std::unique_ptr<InnerEmitter>> mMade;
};

constexpr std::uint32_t kCat = 0x100;

class AmbienceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before Init and taken away after DeInit, so the manager has the module to hand
        // for as long as it holds emitters.
        KRELL::Framework::gAudioMain = &mModule;
        mAmbience.Init();
    }
    void TearDown() override {
        mAmbience.DeInit();
        KRELL::Framework::gAudioMain = nullptr;
    }
    // The manager is given three clock ticks for each millisecond: StepAt(2000) passes 6000, while
    // its end times read in milliseconds.
    void StepAt(std::int32_t ms) { mAmbience.SimUpdate(ms * 3); }
    audio::IEmitter* Play(std::uint32_t event, AudioPriority::EAudioPriority priority, bool leave = false) {
        return mAmbience.Play(kCat, event, priority, leave, cVector(0.0f, 0.0f, 0.0f, 1.0f));
    }
    [[nodiscard]] StreamEmitter::EEmitterState State(std::size_t i) const { return mAmbience.Stream(i).mState; }

    // The order matters: the module takes the pool's address, and the manager, declared last, is
    // destroyed before both.
    InnerEmitters mPool;
    audio_game_test::PoolAudioMain mModule{&mPool};
    StreamAmbienceManager mAmbience;
};

TEST_F(AmbienceTest, QueuedStreamsStartOnePerStepWhileAnAudiblePlaceIsFree) {
    ASSERT_NE(Play(1, AudioPriority::ePriorityHigh), nullptr);
    ASSERT_NE(Play(2, AudioPriority::ePriorityHigh), nullptr);
    ASSERT_NE(Play(3, AudioPriority::ePriorityHigh), nullptr);
    StepAt(0);
    EXPECT_EQ(State(0), StreamEmitter::eState_FadingIn);
    EXPECT_EQ(State(1), StreamEmitter::eState_Queued);
    StepAt(16);
    EXPECT_EQ(State(1), StreamEmitter::eState_FadingIn);
    StepAt(32);
    EXPECT_EQ(State(2), StreamEmitter::eState_Queued);  // both places taken
    EXPECT_EQ(mAmbience.Active(0), &mAmbience.Stream(0));

    // Both fades of 1000 ms are over, the second having begun at 16, yet the third stream waits:
    // reaching full volume frees no place.
    StepAt(1100);
    EXPECT_EQ(State(0), StreamEmitter::eState_Playing);
    EXPECT_EQ(State(2), StreamEmitter::eState_Queued);
    mPool.mMade[0]->mPlaying = false;  // the first stream ends
    // Two steps let the manager notice the end and give the free place to the waiting stream.
    StepAt(1116);
    StepAt(1132);
    EXPECT_EQ(State(0), StreamEmitter::eState_Idle);
    EXPECT_EQ(State(2), StreamEmitter::eState_FadingIn);
}

TEST_F(AmbienceTest, AHighRequestFadesTheOtherHighOutUnlessTheCurrentIsLeftPlaying) {
    Play(1, AudioPriority::ePriorityHigh);
    StepAt(0);
    StepAt(1000);
    EXPECT_EQ(State(0), StreamEmitter::eState_Playing);
    Play(2, AudioPriority::ePriorityHigh, true);
    EXPECT_EQ(State(0), StreamEmitter::eState_Playing);
    // Without leave, the audible high stream starts a 2000 ms fade out at 1000, so it is halfway
    // at 2000 and idle at 3000.
    Play(3, AudioPriority::ePriorityHigh);
    EXPECT_EQ(State(0), StreamEmitter::eState_FadingOut);
    StepAt(2000);  // halfway: the quarter sine
    EXPECT_EQ(mAmbience.Stream(0).mVolume, 70u);
    StepAt(3000);
    EXPECT_EQ(State(0), StreamEmitter::eState_Idle);
    EXPECT_FALSE(mPool.mMade[0]->mPlaying);
}

TEST_F(AmbienceTest, ALowRequestNeverPreemptsAndAHigherOneMakesRoom) {
    Play(1, AudioPriority::ePriorityNormal);
    StepAt(0);
    Play(2, AudioPriority::ePriorityNormal);
    StepAt(16);
    StepAt(2000);
    Play(3, AudioPriority::ePriorityLow);
    EXPECT_EQ(State(0), StreamEmitter::eState_Playing);
    EXPECT_EQ(State(1), StreamEmitter::eState_Playing);
    Play(4, AudioPriority::ePriorityHigh);  // the lowest audible one gives way quickly
    EXPECT_EQ(State(0), StreamEmitter::eState_FadingOut);
    // The fade that makes room takes 500 ms, from 2000 to 2500, not the 2000 ms of one high
    // request replacing another. Of two equal normal streams the first gives way.
    EXPECT_EQ(mAmbience.Stream(0).mEndTime, 2500);
    EXPECT_EQ(State(1), StreamEmitter::eState_Playing);
}

TEST_F(AmbienceTest, AFadeOutAskedToPlayAgainFadesInFromNothing) {
    Play(1, AudioPriority::ePriorityHigh);
    StepAt(0);
    StepAt(1000);
    Play(2, AudioPriority::ePriorityHigh);  // fades the first out
    StepAt(1500);
    const std::uint32_t fading = mAmbience.Stream(0).mVolume;
    EXPECT_GT(fading, 0u);
    EXPECT_LT(fading, 100u);
    // The same event takes up its old stream again. Its volume is about 92 at 1500, and the fade
    // in starts from 0 rather than from there, so 1 ms later it is still below 5.
    Play(1, AudioPriority::ePriorityHigh, true);
    EXPECT_EQ(State(0), StreamEmitter::eState_FadingIn);
    StepAt(1501);
    EXPECT_LT(mAmbience.Stream(0).mVolume, 5u);
}

TEST_F(AmbienceTest, StopStreamCutsAtOnceAndPauseReachesOnlyAudibleStreams) {
    Play(1, AudioPriority::ePriorityHigh);
    Play(2, AudioPriority::ePriorityHigh, true);
    Play(3, AudioPriority::ePriorityHigh, true);
    // One stream starts in each step, so after two steps the third is still queued when the pause
    // comes.
    StepAt(0);
    StepAt(16);
    StepAt(2000);  // both audible ones at full volume
    mAmbience.Pause(true);
    EXPECT_TRUE(mPool.mMade[0]->mPaused);
    EXPECT_TRUE(mPool.mMade[1]->mPaused);
    EXPECT_FALSE(mPool.mMade[2]->mPaused);
    mAmbience.Pause(false);
    EXPECT_FALSE(mPool.mMade[0]->mPaused);

    EXPECT_FALSE(mAmbience.SetEmitterPosition(kCat, 9, cVector(1.0f, 0.0f, 0.0f, 1.0f)));
    EXPECT_TRUE(mAmbience.SetEmitterPosition(kCat, 2, cVector(1.0f, 0.0f, 0.0f, 1.0f)));
    // The emitter stops within the call, while the stream's state is idle by the next step.
    mAmbience.StopStream(kCat, 2);
    EXPECT_FALSE(mPool.mMade[1]->mPlaying);
    StepAt(2016);
    EXPECT_EQ(State(1), StreamEmitter::eState_Idle);
}

TEST_F(AmbienceTest, NothingIsQueuedWithoutAudioOrWhenDisabled) {
    KRELL::Framework::gAudioMain = nullptr;
    EXPECT_EQ(Play(1, AudioPriority::ePriorityHigh), nullptr);
    // Put back so that the second refusal can come from SetDisabled alone.
    KRELL::Framework::gAudioMain = &mModule;
    mAmbience.SetDisabled(true);
    EXPECT_EQ(Play(1, AudioPriority::ePriorityHigh), nullptr);
    EXPECT_EQ(State(0), StreamEmitter::eState_Idle);
}

TEST(StreamEmitterTest, FadesFollowAQuarterSine) {
    // At 500 of 1000 both curves stand at 45 degrees: 100 * 0.707 is 70.7, cut to 70. Past the
    // end, at 1500, each holds its last value.
    const struct {
        std::int32_t now;
        std::uint32_t in, out;
    } cases[] = {{0, 0, 100}, {500, 70, 70}, {1000, 100, 0}, {1500, 100, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(StreamEmitter::FadeInAmount(c.now, 0, 1000, 0), c.in) << c.now;
        EXPECT_EQ(StreamEmitter::FadeOutAmount(c.now, 0, 1000, 100), c.out) << c.now;
    }
    EXPECT_EQ(StreamEmitter::FadeOutAmount(0, 0, 1000, 99), 0u);  // from below full: gone at once
    EXPECT_EQ(StreamEmitter::FadeOutAmount(5, 5, 5, 100), 0u);    // a fade of no length
    // Compared letter for letter; 8 still has a name and 9 answers the error text.
    EXPECT_STREQ(StreamEmitter::GetEmitterState(8), "Maunal Fade");
    EXPECT_STREQ(StreamEmitter::GetEmitterState(9), "#Error");
}

}  // namespace
