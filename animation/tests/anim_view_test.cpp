/*
 * Tests how a view plays a state: wrapping a position into its length, entering a state, stepping
 * it, taking transition rules and evaluating the state's node tree. The fixture gives one
 * character two leaf states and can reset the view between cases. A test enters a state, steps it
 * with NextFrame, which is expected to return 1 when a rule moves the view to another state and 0
 * when it does not, and then checks frame, flags and state.
 */
#include <gtest/gtest.h>

#include "animation/chr_cntl.h"
#include "animation/qrt_runtime/anim_view.h"
#include "animation/tests/anim_tree_fixture.h"

namespace {

class AnimViewTest : public tree_test::TreeTest {
protected:
    // The leaf callbacks must be saved before Reinit runs, because Reinit wipes them and then
    // copies them back from these members.
    void SetUp() override {
        TreeTest::SetUp();
        QV::QRT::Character_Init(&mCharacter);
        mIdle = AddState("idle", Leaf(30));
        mWalk = AddState("walk", Leaf(20));
        // The view's initialisation clears the leaves' callbacks: keep them.
        mLeafFrame = mView.m_RagdollAnimFnCallback;
        mLeafLength = mView.m_RagdollAnimFramesFnCallback;
        Reinit();
    }
    void TearDown() override {
        ChrCntl_AnimView_DeInitInstVars(&mView);
        QV::QRT::Character_DeInit(&mCharacter);
        TreeTest::TearDown();
    }
    // Resets the view over the same character, so states and rules added earlier stay in place.
    // The callbacks go in last, since the initialisation would clear them again.
    void Reinit() {
        ChrCntl_AnimView_DeInitInstVars(&mView);
        ChrCntl_AnimView_Init(&mView, &mCharacter, nullptr);
        ASSERT_TRUE(ChrCntl_AnimView_InitInstVars(&mView));
        mView.skeletonIndex = 0;
        mView.m_RagdollAnimFnCallback = mLeafFrame;
        mView.m_RagdollAnimFramesFnCallback = mLeafLength;
    }
    std::int32_t AddState(const char* name, const ChrCntl_AnimNode_s* tree) {
        const std::int32_t id = QV::QRT::Character_MakeStateId(name);
        mCharacter.m_nameNodeHash->Insert(static_cast<std::uint32_t>(id), {name, tree});
        return id;
    }
    // One rule from idle to walk on an event code.
    void AddRule(std::int32_t onEvent) {
        mRule.fromStateId = mIdle;
        mRule.toStateId = mWalk;
        mRule.onEventIndex = onEvent;
        // The window of 0 to 1000 covers both states (30 and 20 frames), so the event code decides
        // unless a test narrows the window.
        mRule.startFrame = 0.0f;
        mRule.endFrame = 1000.0f;
        mRules[0] = &mRule;
        ASSERT_TRUE(mCharacter.transitionRulesList->AddTransitionBlock(mRules, 1));
    }

    ChrCntl_AnimFn mLeafFrame = nullptr;
    ChrCntl_AnimFramesFn mLeafLength = nullptr;
    std::int32_t mIdle = 0;
    std::int32_t mWalk = 0;
    // A member rather than a local, because the list works from the pointer it was given: a test
    // may change startFrame after AddRule and the list sees it.
    ChrCntl_StateTransition_s mRule;
    const ChrCntl_StateTransition_s* mRules[1] = {};
};

TEST(AnimViewWrapTest, PositionsWrapIntoTheLength) {
    // Wrapping takes off the length minus one: 30.5 in 30 gives 30.5 - 29 = 1.5, while 29, the
    // last frame, stays. A length of 1 keeps just the fraction, and a negative position comes back
    // unchanged.
    for (const auto& [x, length, wrapped] : {std::tuple{3.75f, 1.0f, 0.75f}, std::tuple{29.0f, 30.0f, 29.0f},
                                             std::tuple{30.5f, 30.0f, 1.5f}, std::tuple{-3.0f, 30.0f, -3.0f}}) {
        EXPECT_FLOAT_EQ(ChrCntl_AnimView_WrapFrame(x, length), wrapped) << x << " in " << length;
    }
}

TEST_F(AnimViewTest, TheFirstAdvanceOnlyAsksTheRules) {
    ASSERT_TRUE(ChrCntl_AnimView_EnterState(&mView, mIdle, 0.0f));
    EXPECT_NE(mView.flags & kChrCntlViewFirstAdvance, 0u);
    AddRule(kChrCntlEventAnyTime);
    mRule.startFrame = 5.0f;  // not yet in the window
    // This step of 1 is not applied: it clears the first-advance flag and leaves the frame at 0,
    // so the next step of 2 ends at 2.
    EXPECT_EQ(ChrCntl_AnimView_NextFrame(&mView, 1.0f), 0);
    EXPECT_EQ(mView.frameNum, 0.0f);
    EXPECT_EQ(mView.flags & kChrCntlViewFirstAdvance, 0u);
    EXPECT_EQ(ChrCntl_AnimView_NextFrame(&mView, 2.0f), 0);
    EXPECT_EQ(mView.frameNum, 2.0f);
    mView.prevFrameNum = 4.0f;
    EXPECT_EQ(ChrCntl_AnimView_NextFrame(&mView, 3.0f), 1);  // at 5: the rule is taken
    EXPECT_EQ(mView.stateId, mWalk);
    EXPECT_EQ(mView.numFrames, 20.0f);
}

TEST_F(AnimViewTest, TheEndHoldsOrLoopsAndAsksTheEndRules) {
    struct Case {
        const char* name;
        bool looping, backwards;
        float from, step;
        float held;
        std::uint32_t flags;
    };
    // With 30 frames the last one is 29: 28.5 + 1 passes it and is held at 29, and 2 + 30 is held
    // there too. A looping view keeps 29.5 after the step that reaches the end.
    const Case cases[] = {
        {"forward, held", false, false, 28.5f, 1.0f, 29.0f, kChrCntlViewEnded},
        {"backward past the start, held at 1", false, true, 10.0f, -30.0f, 1.0f, kChrCntlViewEnded},
        {"forward, looping", true, false, 28.5f, 1.0f, 29.5f,
         kChrCntlViewEnded | kChrCntlViewLooped | kChrCntlViewLengthChanged},
        {"a whole length in one step", false, false, 2.0f, 30.0f, 29.0f, kChrCntlViewEnded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reinit();
        ASSERT_TRUE(ChrCntl_AnimView_EnterState(&mView, mIdle, c.from));
        mView.loopFlag = c.looping ? 1 : 0;
        // The assignment also drops the first-advance flag set by EnterState; with it the step
        // would not move the frame.
        mView.flags = c.backwards ? kChrCntlViewPlaysBackwards : 0;
        EXPECT_EQ(ChrCntl_AnimView_NextFrame(&mView, c.step), 0);
        EXPECT_FLOAT_EQ(mView.frameNum, c.held);
        EXPECT_EQ(mView.flags & ~kChrCntlViewPlaysBackwards, c.flags);
        if (c.looping) {
            mView.prevFrameNum = mView.frameNum;
            static_cast<void>(ChrCntl_AnimView_NextFrame(&mView, 0.25f));
            // The end and loop flags describe a single step, so the next step of a looping view
            // clears them.
            EXPECT_EQ(mView.flags & (kChrCntlViewEnded | kChrCntlViewLooped), 0u);
        } else {
            EXPECT_EQ(ChrCntl_AnimView_NextFrame(&mView, 1.0f), 0);  // ended: nothing moves
            EXPECT_FLOAT_EQ(mView.frameNum, c.held);
        }
    }
    // A rule on the end code fires at the end, not before.
    Reinit();
    ASSERT_TRUE(ChrCntl_AnimView_EnterState(&mView, mIdle, 27.0f));
    mView.flags = 0;  // past the first advance
    // Added after the table above because the rule stays in the character: it would have taken
    // those cases to walk at their end. Here 27 + 1 = 28 is short of 29, and 28 + 1.5 passes it.
    AddRule(kChrCntlEventEnd);
    EXPECT_EQ(ChrCntl_AnimView_NextFrame(&mView, 1.0f), 0);
    mView.prevFrameNum = mView.frameNum;
    EXPECT_EQ(ChrCntl_AnimView_NextFrame(&mView, 1.5f), 1);
    EXPECT_EQ(mView.stateId, mWalk);
}

TEST_F(AnimViewTest, CalcFrameEvaluatesTheStateAndAppliesTheReportedShift) {
    EXPECT_EQ(ChrCntl_AnimView_CalcFrame(&mView, nullptr), nullptr);  // no state yet
    // A blend whose common length (25) differs from its stored one (30) shifts the view.
    const ChrCntl_BlendInfo quarter{0.25f};
    const ChrCntl_AnimNode_s* blend = Node(kNodeBlend, &quarter, {Leaf(20), Leaf(40)});
    const std::int32_t id = AddState("blend", blend);
    ASSERT_TRUE(ChrCntl_AnimView_EnterState(&mView, id, 0.0f));
    // A quarter of the way from 20 to 40 frames is 20 + 0.25 * 20 = 25.
    EXPECT_EQ(mView.numFrames, 25.0f);
    mView.instVars->Set(blend->numFramesInstVarIndex, 30.0f);
    mView.frameNum = 15.0f;
    mView.prevFrameNum = 14.0f;
    ChrCntl_Transform movement = ChrCntl_IdentityTransform();
    ChrCntl_AnimFrameRef* frame = ChrCntl_AnimView_CalcFrame(&mView, &movement);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(movement.translation.y, 2.0f);  // the leaves' movement
    EXPECT_FLOAT_EQ(mView.frameNum, 12.5f);
    // The position is rescaled to 15 * 25 / 30 = 12.5. The previous frame ends at the same value,
    // not at its own rescaled 14 * 25 / 30.
    EXPECT_FLOAT_EQ(mView.prevFrameNum, 12.5f);
    EXPECT_EQ(mView.numFrames, 25.0f);
    EXPECT_EQ(mView.modelIndex, 0);
    ChrCntl_AnimFrame_ReleaseFrame(frame);

    // A root whose type lies beyond the table is refused.
    ChrCntl_AnimNode_s bad;
    // The low bits still name a known node type, so masking off 0x40 before the lookup would
    // wrongly accept this root.
    bad.animFnIndex = 0x40 | kNodeSequence;
    mView.animTreeRoot = &bad;
    EXPECT_EQ(ChrCntl_AnimView_CalcFrame(&mView, &movement), nullptr);
}

}  // namespace
