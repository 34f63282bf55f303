// The cut-scene runtime through recording components: sequences from binaries of our text source, the
// log of every hook the runtime calls, stamped with the step's time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "animation/corvel/corvel_runtime.h"
#include "animation/tests/corvel_recording.h"
#include "tools/formats/sequence_writer.h"

namespace {

using namespace QV::Corvel;
using CorvelRecording::Manager;

std::vector<std::uint8_t> Seqb(const std::string& text) {
    std::string error;
    std::vector<std::uint8_t> bin = Tools::WriteSequenceBin(text, error);
    EXPECT_EQ(error, "") << text;
    return bin;
}

// Owns the binaries and the manager that plays them. mBins is declared before mManager and so is
// destroyed after it, which keeps the bytes alive as long as the manager. Growing mBins moves only
// the pointers, so earlier binaries stay at their address.
class CorvelSequenceTest : public testing::Test {
protected:
    // Parses and keeps the binary; null when refused.
    SequenceBin* Load(const std::string& text) {
        mBins.push_back(std::make_unique<std::vector<std::uint8_t>>(Seqb(text)));
        return mManager->ParseSequenceBin(mBins.back()->data(), mBins.back()->size());
    }
    // Starting already runs what is due at time 0, so the log holds lines stamped 0.00 before the
    // first Step.
    Sequence* Play(const std::string& text) {
        SequenceBin* bin = Load(text);
        EXPECT_NE(bin, nullptr);
        return mManager->StartSequenceFromBinary(bin);
    }
    // The prefix is matched behind the time stamp, but the lines come back with the stamp still on
    // them.
    std::vector<std::string> Lines(const std::string& prefix) const { return mManager->mLog.With(prefix); }

    std::vector<std::unique_ptr<std::vector<std::uint8_t>>> mBins;
    std::unique_ptr<Manager> mManager = std::make_unique<Manager>();
};

constexpr const char* kActorA = "ActorCreate 1 A 1 0 0 0 0 0\n";

// With a wait of 2 and steps of 0.75, the third step covers 1.5 to 2.25: actor 0 ticks 0.5 up to
// the end of the wait, actor B is created, and both tick the remaining 0.25. When the wait ends
// exactly on the step's end, as with four steps of 0.5, there is no split and B ticks the full
// 0.5.
TEST_F(CorvelSequenceTest, WaitsSplitTheStepSoObjectsTickByThePartsBeforeAndAfter) {
    struct Case {
        const char* waits;
        float step;
        int steps;
        std::vector<std::string> lastStep;  // actor 0's ticks in the last step
        bool secondActorInLastStep;
    };
    const Case cases[] = {
        {"SequenceWait 2\n", 0.75f, 3, {"2.25 Actor0.TickActor 0.500 1 0", "2.25 Actor0.TickActor 0.250 1 0"}, true},
        {"SequenceWait 2\n", 0.5f, 4, {"2.00 Actor0.TickActor 0.500 1 0"}, true},
        {"SequenceWait 0.25\nSequenceWait 0.25\n",
         1.0f,
         1,
         {"1.00 Actor0.TickActor 0.250 1 0", "1.00 Actor0.TickActor 0.250 1 0", "1.00 Actor0.TickActor 0.500 1 0"},
         true},
    };
    for (const Case& c : cases) {
        mManager = std::make_unique<Manager>();
        Play(std::string("name Split\n") + kActorA + c.waits + "ActorCreate 2 B 1 0 0 0 0 0\nSequenceWait 10\n");
        EXPECT_EQ(Lines("Actor0.TickActor"), std::vector<std::string>{"0.00 Actor0.TickActor 0.000 1 1"})
            << "the start tick runs what is due at 0";
        for (int i = 0; i < c.steps - 1; ++i) {
            mManager->Step(c.step);
        }
        EXPECT_TRUE(Lines("Actor1").empty()) << c.waits << c.step;
        mManager->mLog.Clear();
        mManager->Step(c.step);
        EXPECT_EQ(Lines("Actor0.TickActor"), c.lastStep) << c.waits << c.step;
        const std::vector<std::string> second = Lines("Actor1.TickActor");
        ASSERT_EQ(second.size(), 1u) << c.waits << c.step;
        // The last 9 characters are the tick length and the two flags, such as "0.250 1 0", so the
        // comparison leaves out the actor's name.
        EXPECT_EQ(second[0].substr(second[0].size() - 9), c.lastStep.back().substr(c.lastStep.back().size() - 9))
            << "the new actor ticks with the rest of the step";
    }
}

TEST_F(CorvelSequenceTest, AZeroSizedOperationRunsAgainEveryStepAndIsReported) {
    // Refused at load, so it can only reach a sequence started directly.
    std::vector<std::uint8_t> bytes = Seqb(std::string("name Zero\n") + kActorA + "NoInterrupt 1\n");
    // Counts back over the 4 bytes of SequenceEnd and the 5 of NoInterrupt itself. The size is
    // big-endian and its high byte is already 0, so clearing the low byte makes it 0.
    const std::size_t noInterrupt = bytes.size() - 4 - 5;
    bytes[noInterrupt + 3] = 0;  // its size
    EXPECT_EQ(mManager->ParseSequenceBin(bytes.data(), bytes.size()), nullptr);
    EXPECT_EQ(Lines("AssertF").size(), 1u);
    EXPECT_NE(Lines("AssertF")[0].find("an operation of size 0 at byte"), std::string::npos) << Lines("AssertF")[0];

    // Takes a slot of the pool by hand, which gets round the load check; the manager's Step still
    // reaches it there. The position cannot move past an operation of size 0, so each step runs it
    // again, reports it once and neither advances nor ends the sequence.
    Sequence& sequence = CorvelSequencer::gaSequenceList[0];
    sequence.Initialize();
    sequence.SetComponents(&mManager->mCreation, &mManager->mScreenFx, &mManager->mEvents, &mManager->mAudio);
    sequence.Start(SequenceParams{}, reinterpret_cast<SequenceBin*>(bytes.data()));
    mManager->mLog.Clear();
    mManager->Step(0.5f);
    mManager->Step(0.5f);
    EXPECT_EQ(Lines("AssertF Corvel sequence [Zero] operation size is 0").size(), 2u);
    EXPECT_EQ(Lines("Actor0.TickActor").size(), 2u) << "the objects still tick";
    EXPECT_TRUE(sequence.mNoInterrupt);
    EXPECT_TRUE(sequence.IsRunning());
}

// A delta of 1.5 passes the first wait at 1.0 and runs the hide, then stops halfway through the
// second wait, which ends at 2.0. The show is therefore not yet due, and the wait has 0.5 behind
// it and 0.5 to go.
TEST_F(CorvelSequenceTest, AStartDeltaRunsWhatFallsDueWithinItAtOnce) {
    SequenceBin* bin = Load(std::string("name Delta\n") + kActorA +
                            "SequenceWait 1\nActorShowHide 1 1\nSequenceWait 1\nActorShowHide 1 0\n");
    SequenceParams params;
    params.mpSequenceBin = bin;
    params.mStartDelta = 1.5f;
    Sequence* sequence = CorvelSequencer::Start(params);
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(Lines("Actor0.Hide").size(), 1u);
    EXPECT_TRUE(Lines("Actor0.Show").empty());
    EXPECT_FLOAT_EQ(sequence->mfSequenceTime, 1.5f);
    EXPECT_FLOAT_EQ(sequence->mfWaitDeltaTime, 0.5f);
}

// The chain callback is a plain function pointer and cannot carry state, so it reports through
// this global. Tests set it to 0 before the part they check.
unsigned long gChained = 0;
void RecordChain(unsigned long hash) {
    gChained = hash;
}

// The second step of 0.5 reaches the end at 1.0 but, with mWaitAtEnd set and the actor's animation
// unfinished, the sequence stays alive. Later steps keep ticking the actor until mAnimDone is
// true; then the chain callback runs and the actor is given up.
TEST_F(CorvelSequenceTest, WaitingAtTheEndHoldsUntilEveryAnimationIsDoneThenEndsNormally) {
    Sequence* sequence = Play(std::string("name Hold\n") + kActorA + "SequenceWait 1\n");
    ASSERT_NE(sequence, nullptr);
    sequence->mWaitAtEnd = true;
    sequence->mChainCallbackFn = &RecordChain;
    sequence->mChainSequenceHash = 77;
    gChained = 0;
    CorvelRecording::Actor& actor = mManager->mCreation.mActors[0];
    actor.mAnimDone = false;
    mManager->Step(0.5f);
    mManager->mLog.Clear();
    mManager->Step(0.5f);
    EXPECT_TRUE(sequence->mReachedEnd);
    EXPECT_TRUE(Lines("Actor0.TickActor").empty()) << "the step that reaches the end ticks nothing";
    mManager->Step(0.5f);
    EXPECT_EQ(Lines("Actor0.TickActor").size(), 1u);
    EXPECT_TRUE(sequence->IsRunning());
    actor.mAnimDone = true;
    mManager->Step(0.5f);
    EXPECT_FALSE(sequence->IsRunning());
    EXPECT_EQ(gChained, 77u);
    EXPECT_EQ(Lines("Actor0.Dispossess").size(), 1u);
}

// Plays one source twice to compare both ways out. Running to the end calls the chain and leaves
// effect and letter box alone; StopSequence kills the effect, closes the letter box and skips the
// chain, so gChained keeps the 5 of the first run.
TEST_F(CorvelSequenceTest, AnInterruptedStopClosesTheLetterBoxKillsEffectsAndNeverChains) {
    const std::string source = "name Stop\nLetterBox 1 0.5\nVfxCreate 4 Glow 0 0 0\nVfxOnOff 4 0\nSequenceWait 1\n";
    Sequence* ends = Play(source);
    ends->mChainCallbackFn = &RecordChain;
    ends->mChainSequenceHash = 5;
    gChained = 0;
    mManager->Step(1.0f);
    mManager->Step(0.1f);
    EXPECT_FALSE(ends->IsRunning());
    EXPECT_EQ(gChained, 5u);
    EXPECT_TRUE(Lines("Vfx0.Kill").empty()) << "a normal end lets the effect finish";
    EXPECT_TRUE(Lines("LetterBoxOff").empty());

    // The ended run gave its effect slot back, so this one's effect is Vfx0 in the log again.
    Sequence* stopped = Play(source);
    stopped->mChainCallbackFn = &RecordChain;
    stopped->mChainSequenceHash = 6;
    mManager->StopSequence(stopped);
    EXPECT_EQ(gChained, 5u);
    EXPECT_EQ(Lines("Vfx0.Kill").size(), 1u);
    EXPECT_EQ(Lines("LetterBoxOff").size(), 1u);
    mManager->StopSequence(stopped);
    EXPECT_EQ(Lines("Vfx0.Kill").size(), 1u) << "a stopped sequence is left alone";
}

// One loaded binary can feed many sequences at once, and slots are handed out in list order.
// Asking for the next sequence after the last slot, or after one outside the pool, gives null.
TEST_F(CorvelSequenceTest, StartsFindTheirBinaryAndAFullPoolRefusesTheSeventeenth) {
    SequenceBin* bin = Load("name Long\nid 9\nSequenceWait 100\n");
    for (std::size_t i = 0; i < CorvelSequencer::kMaxSequences; ++i) {
        EXPECT_EQ(mManager->StartSequenceFromBinary(bin), &CorvelSequencer::gaSequenceList[i]);
    }
    EXPECT_EQ(Lines("StartIGC").size(), 16u);
    EXPECT_EQ(mManager->StartSequenceFromBinary(bin), nullptr);
    EXPECT_TRUE(mManager->mLog.lines.back().ends_with("unable to find open sequence slot"));
    EXPECT_EQ(CorvelSequencer::GetNextRunningSequence(&CorvelSequencer::gaSequenceList[15]), nullptr);
    Sequence stranger;
    EXPECT_EQ(CorvelSequencer::GetNextRunningSequence(&stranger), nullptr);
    // The sequence pool is static and shared between managers. The assignment below builds the new
    // manager before it destroys the old one, so the old one is shut down first.
    mManager->Shutdown();

    mManager = std::make_unique<Manager>();
    // Without a binary pointer, Start searches the loaded binaries by id. The same parameters fail
    // while 12 is not loaded and work once it is.
    SequenceParams byId;
    byId.mSequenceId = 12;
    EXPECT_EQ(CorvelSequencer::Start(byId), nullptr);
    EXPECT_EQ(Lines("Report CORVEL - Can't find seq binary 12").size(), 1u);
    EXPECT_TRUE(Lines("StartIGC").empty()) << "nothing started, so the game is not told of a start";
    Load("name Twelve\nid 12\nSequenceWait 1\n");
    EXPECT_NE(CorvelSequencer::Start(byId), nullptr);
}

// Freeing a binary moves the last one into its place, so A, B, C becomes C, B. Code that keeps an
// index into the list cannot rely on it after a free.
TEST_F(CorvelSequenceTest, BinaryListAndMasters) {
    SequenceBin* bins[3] = {Load("name A\nid 1\n"), Load("name B\nid 2\n"), Load("name C\nid 3\n")};
    mManager->FreeSequenceBin(bins[0]);
    EXPECT_EQ(CorvelSequencer::smLoadedSequenceBinCount, 2);
    EXPECT_EQ(CorvelSequencer::smapLoadedSequenceBinList[0], bins[2]);
    EXPECT_EQ(CorvelSequencer::smapLoadedSequenceBinList[1], bins[1]);

    SequenceBin* table[2] = {bins[1], bins[2]};
    const SequenceMaster master{{'s', 'e', 'q', 'm'}, 0, 2, table};
    Sequence* last = mManager->StartSequenceFromMasterByIndex(&master, 2);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->mpSeqBin, bins[2]) << "an index past the end starts the last binary";
    const SequenceMaster empty{};
    const std::size_t asserts = Lines("Assert").size();
    EXPECT_EQ(mManager->StartSequenceFromMasterByIndex(&empty, 0), nullptr);
    EXPECT_EQ(Lines("Assert").size(), asserts + 1);

    // The list holds 256: a 257th is refused, listed nowhere.
    std::vector<std::uint8_t> one = Seqb("name Many\nid 500\n");
    // Two binaries are still listed, so 254 of these 256 copies fit and the last two are refused.
    // Their common id 500 does not keep a copy off the list.
    std::vector<std::vector<std::uint8_t>> copies(CorvelSequencer::kMaxSequenceBins, one);
    std::size_t listed = 0;
    for (auto& copy : copies) {
        listed += mManager->ParseSequenceBin(copy.data(), copy.size()) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(listed, CorvelSequencer::kMaxSequenceBins - 2);
    EXPECT_EQ(CorvelSequencer::smLoadedSequenceBinCount, 256);
}

// The sequence stands at 1.0 second. Sound at 1550 ms is far ahead and the scale stops at its
// upper bound of 2; at 550 ms it is far behind and stops at 0.5. A gap of 10 ms is small enough to
// leave the scale alone, and so does a position of 0, though taken as a time it would be a full
// second behind.
TEST_F(CorvelSequenceTest, TheAudioTimeScaleFollowsTheSoundWithinItsBounds) {
    Sequence* sequence = Play("name Sound\nSequenceWait 10\n");
    ASSERT_NE(sequence, nullptr);
    mManager->Step(1.0f);
    struct Case {
        std::int32_t ms;
        float scale;
    };
    for (const Case c : {Case{1550, 2.0f}, Case{550, 0.5f}, Case{1010, 1.0f}, Case{0, 1.0f}}) {
        // The scale is static, so it is put back to 1 before each case.
        CorvelSequencer::smTimeScale = 1.0f;
        mManager->mAudio.mMilliseconds = c.ms;
        sequence->mfSequenceTime = 1.0f;
        CorvelSequencer::AdjustTimeScale(0.05f);
        EXPECT_FLOAT_EQ(CorvelSequencer::smTimeScale, c.scale) << c.ms;
    }
    mManager->mAudio.mMilliseconds = 0;
    const float before = sequence->mfSequenceTime;
    mManager->Process(0.000001f);
    EXPECT_FLOAT_EQ(sequence->mfSequenceTime, before) << "a step this small runs as 0";
}

// The numbers behind Stride and Halt are speeds and animation arguments; the closing 2 and 0.5 are
// the stop distance and the length of the final slide. ActorWait holds back the lip sync until the
// walk has arrived.
TEST_F(CorvelSequenceTest, WalksTurnsAndLipSync) {
    Sequence* sequence = Play(std::string("name Walk\n") + kActorA +
                              "ActorSetTargetPosition 1 10 0 0 0 0 0 0 0 0 1 1 Stride 1.5 0 4 1 Halt 2 3 5 2 0.5\n"
                              "ActorWait 1 0\nActorLipSync 1 0.4 [0 0.5 10 0.5]\nSequenceWait 5\n");
    ASSERT_NE(sequence, nullptr);
    CorvelRecording::Actor& actor = mManager->mCreation.mActors[0];
    EXPECT_TRUE(mManager->mLog.Has("0.00 Actor0.PlayAnim Stride 0 0 4 0 0")) << mManager->mLog.lines.size();
    EXPECT_TRUE(mManager->mLog.Has("0.00 Actor0.SetAnimSpeed 2.00")) << "the stop speed follows the move";
    EXPECT_TRUE(actor.mTransToTarget);
    EXPECT_FLOAT_EQ(actor.mStopDist, 4.0f) << "the stop distance is kept squared";
    // The recording actor moves 3 per step toward x = 10. The squared distance left is 49, then
    // 16, then 1, which is below the squared stop distance of 4. The step after that notices it,
    // ends the walk and starts the slide at 0.4.
    actor.mWalkStep = 3.0f;
    mManager->Step(0.1f);  // to x = 3
    mManager->Step(0.1f);  // to 6
    EXPECT_TRUE(actor.mTransToTarget);
    mManager->Step(0.1f);  // to 9: within 2 of the target
    mManager->Step(0.1f);
    EXPECT_FALSE(actor.mTransToTarget);
    EXPECT_EQ(Lines("Actor0.PlayAnim Halt 0 3 5 0 0").size(), 1u);
    EXPECT_EQ(actor.mLerpKeys[1].mTime.Get(), 0.5f) << "the slide onto the terrain below the target";
    EXPECT_EQ(actor.mLerpKeys[1].mX.Get(), 10.0f);
    mManager->Step(0.25f);
    EXPECT_FALSE(actor.mLipSyncDone) << "the actor wait passed once the walk arrived";
    // The slide runs from 9 to 10 in 0.5 seconds, so 0.25 seconds after its start the actor is at
    // 9.5.
    EXPECT_EQ(Lines("Actor0.SetActorPos").back(), "0.65 Actor0.SetActorPos 9.500 0.000 0.000");
    // Both lip keys hold 0.5, so the moment the wait passed does not matter: 0.4 * 0.5 = 0.2.
    EXPECT_FLOAT_EQ(actor.mJawMod.rotation[1], 0.2f);
    EXPECT_FLOAT_EQ(actor.mJawMod.rotation[3], 1.0f);
    (void)sequence;
}

// The target is a quarter turn about y, 1.5708 radians. Fifteen steps of 0.1 reach 1.5, and the
// sixteenth would overshoot to 1.6, so it lands on the target instead. The angle is read back from
// the matrix as the arc cosine of element [2][2].
TEST_F(CorvelSequenceTest, ATurnAtOneRadianASecondTakesSixteenTenthSteps) {
    Play(std::string("name Turn\n") + kActorA +
         "ActorSetTargetRotation 1 0 0.70710678 0 0.70710678 1\nSequenceWait 9\n");
    CorvelRecording::Actor& actor = mManager->mCreation.mActors[0];
    for (int i = 0; i < 15; ++i) {
        mManager->Step(0.1f);
    }
    EXPECT_TRUE(actor.mRotToTarget);
    EXPECT_NEAR(std::acos(actor.mMat[2][2]), 1.5f, 1e-3f);
    mManager->Step(0.1f);
    EXPECT_FALSE(actor.mRotToTarget);
    EXPECT_NEAR(actor.mMat[2][0], 1.0f, 1e-5f) << "snapped to the target facing";
}

// Each channel has a key at 0 and one at 1. The start and the first two steps log 0, 0.5 and 1;
// the step to 1.5 logs nothing, since the channel has ended. The focus ends on exactly 0.25, which
// is kept as it is.
TEST_F(CorvelSequenceTest, ScreenEffectChannelsHandOverEachStepAndEndOnTheirLastKey) {
    Play(
        "name Screen\nCameraCreate 0 Shot 0\nScreenBlur [0 0 1 1] [0 0 0 0 1 1 1 1]\n"
        "ScreenDepth [0 1 1 1] [0 0.1 1 0.25] [0 0 0 0 1 0 0 0]\nSequenceWait 5\n");
    mManager->Step(0.5f);
    mManager->Step(0.5f);
    mManager->Step(0.5f);
    EXPECT_EQ(Lines("BlurSetIntensity"),
              (std::vector<std::string>{"0.00 BlurSetIntensity 0.000", "0.50 BlurSetIntensity 0.500",
                                        "1.00 BlurSetIntensity 1.000"}))
        << "the final value once more, then the channel ends";
    EXPECT_FALSE(mManager->mScreenFx.mDoBlurIntensityInterp);
    EXPECT_FLOAT_EQ(mManager->mCreation.mCameras[0].mFocusDistance, 0.25f);
    EXPECT_EQ(Lines("BlurSetColor").back(), "1.00 BlurSetColor 1.000 1.000 1.000");
}

TEST_F(CorvelSequenceTest, FocusBelowAQuarterGivesTen) {
    Play("name Focus\nCameraCreate 0 Shot 0\nScreenDepth [0 1] [0 0.1] [0 0 0 0]\nSequenceWait 5\n");
    EXPECT_FLOAT_EQ(mManager->mCreation.mCameras[0].mFocusDistance, 10.0f);
}

// After 1 of 2 seconds the position is halfway to 10 20 30. The log shows both numbers of the
// camera: slot 0 in its name and id 2 from the text behind BeginUpdate.
TEST_F(CorvelSequenceTest, CamerasPublishTheirKeysAndFieldOfView) {
    Play(
        "name Cam\nCameraCreate 2 Shot 1\nCameraTransformSampled 2 [0 0 0 0 2 10 20 30] [0 0 0 0 1 2 0 0 0 1]\n"
        "CameraFOVSampled 2 [0 45]\nSequenceWait 5\n");
    mManager->Step(1.0f);
    const std::string update = Lines("Camera0.BeginUpdate").back();
    EXPECT_TRUE(update.starts_with("1.00 Camera0.BeginUpdate 2 pos 5.000 10.000 15.000 ")) << update;
    EXPECT_TRUE(update.ends_with(" fov 0.7854")) << "45 degrees in radians: " << update;
    mManager->StopSequence(CorvelSequencer::IsAnySequenceRunning());
    EXPECT_EQ(Lines("Camera0.StopCamera").size(), 1u);
}

// Effect 0 and the 32 from the loop make 33 creates for 32 slots; the refused one is reported and
// not counted. Effect 0 is created at 1 2 3, but its first key puts it at the origin, and halfway
// to x = 4 it is at 2.
TEST_F(CorvelSequenceTest, EffectsMoveAlongTheirKeysAndAThirtyThirdCreateIsRefused) {
    std::string source =
        "name Sparks\nVfxCreate 0 Glow 1 2 3\nVfxTransformSampled 0 [0 0 0 0 1 4 0 0] [0 0 0 0 1 1 0 0 0 1]\n"
        "VfxOnOff 0 0\nVoidCallback 4660\nVfxOnOff 0 3\n";
    for (int i = 1; i <= 32; ++i) {
        source += "VfxCreate " + std::to_string(i) + " Glow 0 0 0\n";
    }
    source += "SequenceWait 5\n";
    Sequence* sequence = Play(source);
    EXPECT_EQ(sequence->mVfxCount, 32);
    EXPECT_EQ(Lines("AssertF ERROR : Sequence::vfxCreate : Unable to create VFX").size(), 1u);
    EXPECT_EQ(Lines("Vfx0.UpdateMatrix")[0], "0.00 Vfx0.UpdateMatrix 0.000 0.000 0.000") << "placed before it is made";
    EXPECT_EQ(Lines("Vfx0.CreateVfx").size(), 1u);
    mManager->Step(0.5f);
    EXPECT_EQ(Lines("Vfx0.UpdateMatrix").back(), "0.50 Vfx0.UpdateMatrix 2.000 0.000 0.000");
    mManager->StopSequence(sequence);
    EXPECT_EQ(Lines("Kill").size(), 0u) << "prefix check";
    EXPECT_EQ(mManager->mCreation.mNextVfx, 31) << "all 32 slots back on the free list, the last freed first";
}

// Drives the interpolator alone, without a manager, so the static interfaces it calls are pointed
// at local objects. The getters return true once the last key is reached and false before that.
TEST(CorvelInterpolatorTest, EvaluationsAsTables) {
    CorvelRecording::Log log;
    CorvelRecording::Core core(log);
    CorvelRecording::Maths maths;
    CorvelCore::smpInterface = &core;
    CorvelMath::smpInterface = &maths;
    const auto f = [](float v) { return BeF32(v); };
    {
        // Ticks add up: 0.5 of 2 seconds is a quarter of the way to 10, so 2.5.
        const Key1d keys[] = {{f(0), f(0)}, {f(2), f(10)}};
        Interpolator in;
        in.Reset();
        in.Arm(2, keys, Interpolator::kKey1d);
        in.Tick(0.25f);
        in.Tick(0.25f);
        float v = 0.0f;
        EXPECT_FALSE(in.GetFloatValue(v, 1.0f));
        EXPECT_FLOAT_EQ(v, 2.5f);
        in.Tick(1.5f);
        EXPECT_TRUE(in.GetFloatValue(v, 1.0f));
        EXPECT_FLOAT_EQ(v, 10.0f);
    }
    {
        // Time 0 lies before the first key. The segment rises 2 per second, so half a second
        // before the value 1 gives 1 - 0.5 * 2 = 0, and an assert is raised.
        const Key1d keys[] = {{f(0.5f), f(1)}, {f(1.5f), f(3)}};
        Interpolator in;
        in.Reset();
        in.Arm(2, keys, Interpolator::kKey1d);
        in.Tick(0.0f);
        float v = 0.0f;
        EXPECT_FALSE(in.GetFloatValue(v, 1.0f));
        EXPECT_FLOAT_EQ(v, 0.0f) << "the first segment runs backwards";
        EXPECT_EQ(core.mAsserts, 1);
    }
    {
        const Key1d keys[] = {{f(0), f(0)}, {f(1), f(4)}, {f(1), f(8)}, {f(2), f(8)}};
        Interpolator in;
        in.Reset();
        in.Arm(4, keys, Interpolator::kKey1d);
        in.Tick(1.0f);
        float v = 0.0f;
        (void)in.GetFloatValue(v, 1.0f);
        EXPECT_FLOAT_EQ(v, 8.0f) << "keys of equal time give the later value";
    }
    struct HermiteCase {
        float outAngle;
        float u;
        float value;
    };
    // With flat tangents the curve is at 0.5 halfway. An outgoing angle of 45 degrees has a
    // tangent of 1, yet the value at 0.001 is about 0.03: the slope is the tangent times 30. The
    // tolerance takes up the small curved part.
    for (const HermiteCase c : {HermiteCase{0.0f, 0.5f, 0.5f}, HermiteCase{0.7853982f, 0.001f, 0.03f}}) {
        const Coeff keys[] = {{f(0), f(0), f(c.outAngle), f(0), f(0), f(0)}, {f(1), f(0), f(0), f(0), f(0), f(1)}};
        Interpolator in;
        in.Reset();
        in.Arm(2, keys, Interpolator::kCoeff);
        in.Tick(c.u);
        float v = 0.0f;
        EXPECT_FALSE(in.GetFloatValue(v, 1.0f));
        EXPECT_NEAR(v, c.value, 2e-4f) << c.outAngle;
    }
    {
        // Half of a half turn about y is a quarter turn, with y and w both 0.7071. Plain mixing
        // without normalising would give 0.5 for both.
        const Key4d keys[] = {{f(0), f(0), f(0), f(0), f(1)}, {f(1), f(0), f(1), f(0), f(0)}};
        Interpolator in;
        in.Reset();
        in.Arm(2, keys, Interpolator::kKey4d);
        in.Tick(0.5f);
        float q[4];
        EXPECT_FALSE(in.GetVector4Value(q));
        EXPECT_NEAR(q[1], 0.70710678f, 1e-5f);
        EXPECT_NEAR(q[3], 0.70710678f, 1e-5f);
    }
    {
        // Asking for a float from keys of another kind overwrites the 5 with 0 and reports done.
        // An interpolator that was reset but not armed answers the same way.
        const Key3d keys[] = {{f(0), f(1), f(2), f(3)}};
        Interpolator in;
        in.Reset();
        in.Arm(1, keys, Interpolator::kKey3d);
        float v = 5.0f;
        EXPECT_TRUE(in.GetFloatValue(v, 1.0f));
        EXPECT_FLOAT_EQ(v, 0.0f);
        EXPECT_EQ(log.With("AssertF Unsupported key size in 1D interpolator").size(), 1u);
        in.Reset();
        in.Tick(3.0f);
        float p[3] = {7, 7, 7};
        EXPECT_TRUE(in.GetVector3Value(p));
        EXPECT_FLOAT_EQ(p[0], 0.0f);
    }
    // The interfaces point at locals that are about to go. The checks above are EXPECTs, so a
    // failing one does not return before this reset.
    CorvelCore::smpInterface = nullptr;
    CorvelMath::smpInterface = nullptr;
}

// An empty pool answers -1, and freeing a slot that is already free is refused, so 5 cannot be
// handed out twice. These two refusals make up the two asserts counted.
TEST_F(CorvelSequenceTest, PoolsHandOutFromTheHeadAndRefuseWhatIsNotTheirs) {
    CorvelCreationInterface& pools = mManager->mCreation;
    for (long i = 0; i < 32; ++i) {
        EXPECT_EQ(pools.GetNewActorIndex(), i);
    }
    const int asserts = mManager->mCore.mAsserts;
    EXPECT_EQ(pools.GetNewActorIndex(), -1);
    pools.FreeThisActorIndex(5);
    pools.FreeThisActorIndex(5);
    EXPECT_EQ(mManager->mCore.mAsserts, asserts + 2);
    EXPECT_EQ(pools.GetNewActorIndex(), 5);
    EXPECT_EQ(pools.GetNewVfxIndex(), 0);
    pools.FreeThisVfxIndex(0);
    EXPECT_EQ(pools.mNextCamera, 0) << "each kind on its own list";
    EXPECT_EQ(pools.GetCameraByIndex(3), &mManager->mCreation.mCameras[3]);
    EXPECT_EQ(pools.GetCameraByIndex(99), nullptr);
}

}  // namespace
