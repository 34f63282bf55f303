// State changes and the blend out of the states a view left, over logging leaves whose frame puts bone 0
// at (frame, 0, 0).
#include <gtest/gtest.h>

#include <cmath>

#include "animation/chr_cntl.h"
#include "animation/qrt_runtime/transition.h"
#include "animation/tests/anim_tree_fixture.h"

namespace {

ChrCntl_AnimFn gFixtureLeaf = nullptr;

// A clip names the model it plays as it is evaluated; the fixture's leaves stand in for clips.
ChrCntl_AnimFrameRef* ClipLeaf(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node, ChrCntl_InstVars* vars,
                               float frameNum, float prevFrameNum, std::uint32_t flags, float frameRateScale) {
    view->modelIndex = 0;
    return gFixtureLeaf(view, node, vars, frameNum, prevFrameNum, flags, frameRateScale);
}

class TransitionTest : public tree_test::TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        QV::QRT::Character_Init(&mCharacter);
        mOldLeaf = Leaf(30);
        mNewLeaf = Leaf(20);
        mOld = AddState("old", mOldLeaf);
        mNew = AddState("new", mNewLeaf);
        gFixtureLeaf = mView.m_RagdollAnimFnCallback;
        const ChrCntl_AnimFramesFn length = mView.m_RagdollAnimFramesFnCallback;
        ASSERT_TRUE(Character_InitAnimViewInfo(&mView, nullptr, &mCharacter));
        mView.skeletonIndex = 0;
        mView.m_RagdollAnimFnCallback = ClipLeaf;
        mView.m_RagdollAnimFramesFnCallback = length;
    }
    void TearDown() override {
        Character_DeInitAnimViewInfo(&mView);
        QV::QRT::Character_DeInit(&mCharacter);
        TreeTest::TearDown();
    }
    std::int32_t AddState(const char* name, const ChrCntl_AnimNode_s* tree) {
        const std::int32_t id = QV::QRT::Character_MakeStateId(name);
        mCharacter.m_nameNodeHash->Insert(static_cast<std::uint32_t>(id), {name, tree});
        return id;
    }
    // The old state at fromFrame, then a blended change to the new one starting at its frame 0.
    void Blend(float fromFrame, float delay, float duration, ChrCntl_MotionOut out, ChrCntl_MotionIn in) {
        ASSERT_TRUE(ChrCntl_AnimView_EnterState(&mView, mOld, fromFrame));
        ChrCntl_Transition_TransitionToStateDynamic(&mView, mNew, 0.0f, delay, duration, out, in, false);
        ASSERT_EQ(mView.stateId, mNew);
        ASSERT_FLOAT_EQ(mView.frameNum, 0.0f);
    }
    // The view's frame at frameNum (one frame on from the last): bone 0's x, and the leaves' calls.
    float FrameAt(float frameNum) {
        sCalls.clear();
        mView.frameNum = frameNum;
        mView.prevFrameNum = frameNum - 1.0f;
        ChrCntl_AnimFrame_ResetBlendStack();
        const ChrCntl_AnimFrameRef* frame = ChrCntl_AnimView_CalcFrame(&mView, nullptr);
        return frame != nullptr ? frame->frame.transform[0].translation.x : NAN;
    }
    [[nodiscard]] std::vector<float> FramesOf(const ChrCntl_AnimNode_s* leaf) const {
        std::vector<float> frames;
        for (const tree_test::LeafCall& call : CallsOf(leaf)) {
            frames.push_back(call.frameNum);
        }
        return frames;
    }

    const ChrCntl_AnimNode_s* mOldLeaf = nullptr;
    const ChrCntl_AnimNode_s* mNewLeaf = nullptr;
    std::int32_t mOld = 0;
    std::int32_t mNew = 0;
};

// Delay 5, duration 10, the old state left at its frame 2: alone during the delay, half way at 10, gone at
// 15, where the new state stands at frame - delay, or frame - delay - duration when it held its first frame.
TEST_F(TransitionTest, ABlendRunsOverItsDelayAndDuration) {
    struct Case {
        ChrCntl_MotionIn in;
        float at;
        std::vector<float> oldFrames, newFrames;
        float x;
    };
    const Case cases[] = {
        {CHRCNTL_PLAY_LOOP, 3.0f, {5.0f}, {}, 5.0f},
        {CHRCNTL_PLAY_LOOP, 10.0f, {12.0f}, {5.0f}, 8.5f},
        {CHRCNTL_PLAY_LOOP, 15.0f, {}, {10.0f}, 10.0f},
        {CHRCNTL_HOLD_FIRST, 10.0f, {12.0f}, {0.0f}, 6.0f},
        {CHRCNTL_HOLD_FIRST, 15.0f, {}, {0.0f}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "in-type " << c.in << " at " << c.at);
        Blend(2.0f, 5.0f, 10.0f, CHRCNTL_LOOP, c.in);
        EXPECT_FLOAT_EQ(FrameAt(c.at), c.x);
        EXPECT_EQ(ChrCntl_Transition_CurrentlyTransitioning(&mView, mView.prevStateHeadIndex), c.at < 15.0f);
        EXPECT_EQ(FramesOf(mOldLeaf), c.oldFrames);
        EXPECT_EQ(FramesOf(mNewLeaf), c.newFrames);
    }
}

// The state left moves on by its out-type, and its previous frame is where the out-type had it a step
// before: a state held still (at the end of its cycle, or by its out-type) carries its root no further.
TEST_F(TransitionTest, TheOldStateMovesByItsOutType) {
    struct Case {
        ChrCntl_MotionOut out;
        float from;
        float expected;
        float previous;
    };
    const Case cases[] = {
        {CHRCNTL_PLAY_TILL_LAST, 28.0f, 29.0f, 29.0f},  // held at the last frame of its cycle
        {CHRCNTL_PLAY_TILL_LAST, 20.0f, 25.0f, 24.0f},  // still playing towards it
        {CHRCNTL_LOOP, 28.0f, 4.0f, 3.0f},              // 33 wrapped into 30 frames
        {CHRCNTL_HOLD, 28.0f, 28.0f, 28.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "out-type " << c.out << " from " << c.from);
        Blend(c.from, 0.0f, 10.0f, c.out, CHRCNTL_PLAY_LOOP);
        static_cast<void>(FrameAt(5.0f));
        const std::vector<tree_test::LeafCall> calls = CallsOf(mOldLeaf);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_FLOAT_EQ(calls[0].frameNum, c.expected);
        EXPECT_FLOAT_EQ(calls[0].prevFrameNum, c.previous);
    }
}

TEST_F(TransitionTest, CutChangesEvaluateOnlyTheNewState) {
    Blend(2.0f, 0.0f, 10.0f, CHRCNTL_LOOP, CHRCNTL_PLAY_LOOP);
    mView.flags |= kChrCntlViewCutChanges;
    EXPECT_FLOAT_EQ(FrameAt(4.0f), 4.0f);
    EXPECT_TRUE(FramesOf(mOldLeaf).empty());
    // A cut leaves a snapshot that ends the chain.
    mView.flags &= ~kChrCntlViewCutChanges;
    ChrCntl_Transition_ChangeStateWithoutTransition(&mView, mOld, false, 0.0f);
    EXPECT_FALSE(ChrCntl_Transition_CurrentlyTransitioning(&mView, mView.prevStateHeadIndex));
    EXPECT_FLOAT_EQ(FrameAt(6.0f), 6.0f);
    EXPECT_EQ(FramesOf(mNewLeaf), std::vector<float>{});
}

// Three changes chain three snapshots: the newest blend mixes all of them.
TEST_F(TransitionTest, SnapshotsChainAndTheRingWraps) {
    Blend(2.0f, 0.0f, 10.0f, CHRCNTL_LOOP, CHRCNTL_PLAY_LOOP);
    ChrCntl_Transition_TransitionToStateDynamic(&mView, mOld, 0.0f, 0.0f, 10.0f, CHRCNTL_LOOP, CHRCNTL_PLAY_LOOP, false);
    EXPECT_EQ(mView.prevStateHeadIndex, 0) << "old entered, cut, blended twice: three slots written";
    static_cast<void>(FrameAt(5.0f));
    EXPECT_EQ(FramesOf(mOldLeaf), (std::vector<float>{7.0f, 5.0f})) << "the first old state, then the current";
    EXPECT_EQ(FramesOf(mNewLeaf), std::vector<float>{5.0f});
}

// A length growing from 31 to 41 frames at frame 65 (two cycles of 30 done) keeps the place in the cycle,
// and rescales the blend out of the state before unless the state was only just entered.
TEST_F(TransitionTest, ALengthChangeKeepsThePlaceInTheCycle) {
    sLengths[mOldLeaf] = 31.0f;
    sLengths[mNewLeaf] = 31.0f;  // as long as the state left: entering it changes no length
    Blend(2.0f, 2.0f, 10.0f, CHRCNTL_LOOP, CHRCNTL_PLAY_LOOP);
    mView.frameNum = 65.0f;
    sLengths[mNewLeaf] = 41.0f;
    mView.flags |= kChrCntlViewNumFramesChanged;
    EXPECT_FLOAT_EQ(ChrCntl_Transition_EvaluateCurrentNumFrames(&mView, mNewLeaf, mView.instVars), 41.0f);
    EXPECT_FLOAT_EQ(mView.frameNum, 85.0f);
    EXPECT_FLOAT_EQ(ChrCntl_AnimView_NewestPrevState(mView).transitionInfo.duration, 10.0f) << "just entered";
    EXPECT_EQ(mView.flags & (kChrCntlViewFirstLengthChange | kChrCntlViewNumFramesChanged), 0u);

    sLengths[mNewLeaf] = 82.0f;
    mView.flags |= kChrCntlViewNumFramesChanged;
    static_cast<void>(ChrCntl_Transition_EvaluateCurrentNumFrames(&mView, mNewLeaf, mView.instVars));
    const ChrCntl_PrevStateInfo& before = ChrCntl_AnimView_NewestPrevState(mView);
    EXPECT_FLOAT_EQ(before.transitionInfo.delay, 4.0f);
    EXPECT_FLOAT_EQ(before.transitionInfo.duration, 20.0f);
}

// Rules are tested at the wrapped frame; of two that pass, the lower destination id fires, and for one
// destination the record stored first.
TEST_F(TransitionTest, RulesFireAtTheWrappedFrameInListOrder) {
    sLengths[mOldLeaf] = 31.0f;
    const std::int32_t third = AddState("third", Leaf(25));
    ChrCntl_StateTransition_s rules[3];
    const std::int32_t low = std::min(mNew, third);
    const std::int32_t high = std::max(mNew, third);
    const float durations[3] = {3.0f, 4.0f, 5.0f};
    const std::int32_t targets[3] = {high, low, low};
    const ChrCntl_StateTransition_s* block[3] = {};
    for (int i = 0; i < 3; ++i) {
        rules[i].fromStateId = mOld;
        rules[i].toStateId = targets[i];
        rules[i].onEventIndex = kChrCntlEventAnyTime;
        rules[i].startFrame = 15.0f;
        rules[i].endFrame = 16.0f;
        rules[i].parameters.duration = durations[i];
        block[2 - i] = &rules[i];  // registered back to front: the order comes from the list
    }
    ASSERT_TRUE(mCharacter.transitionRulesList->AddTransitionBlock(block, 3));
    ASSERT_TRUE(ChrCntl_AnimView_EnterState(&mView, mOld, 45.5f));
    EXPECT_EQ(ChrCntl_Transition_ConsiderTransitions(&mView, kChrCntlEventAnyTime), 0) << "automatic changes off";
    mView.flags &= ~kChrCntlViewNoTransitions;
    EXPECT_EQ(ChrCntl_Transition_ConsiderTransitions(&mView, kChrCntlEventAnyTime), 1);
    EXPECT_EQ(mView.stateId, low);
    EXPECT_FLOAT_EQ(ChrCntl_AnimView_NewestPrevState(mView).transitionInfo.duration, 4.0f);
    EXPECT_FLOAT_EQ(ChrCntl_AnimView_NewestPrevState(mView).frameNum, 45.5f);
    EXPECT_FLOAT_EQ(mView.prevFrameNum, -2.384185791e-7f) << "an event at the start frame fires on the first step";

    ASSERT_TRUE(ChrCntl_AnimView_EnterState(&mView, mOld, 47.5f));  // wraps to 17.5: outside every window
    EXPECT_EQ(ChrCntl_Transition_ConsiderTransitions(&mView, kChrCntlEventAnyTime), 0);
}

}  // namespace
