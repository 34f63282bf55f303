/*
 * Checks the evaluation core of the animation tree and the nodes that choose what plays: type
 * dispatch, variable slots, frame sampling, cycle wrapping, sequences, transitions, primary clips
 * and the selecting nodes. Trees come from the fixture, so a test enters a tree, evaluates it at a
 * frame and its previous frame, and compares the leaf log, the pose's x and the instance
 * variables. Selecting nodes keep their choice in a slot and also consult the view's motion and
 * frame fields, so those tests set the view up by hand. Their cases run in order on the same
 * state. The wrap, restart and weighted-draw rules are tested as plain functions without the
 * fixture.
 */
#include <gtest/gtest.h>

#include "animation/qrt_runtime/anim_select.h"
#include "animation/qrt_runtime/frame_builder.h"
#include "animation/tests/anim_tree_fixture.h"

namespace {

using tree_test::TreeTest;

// Value of variable 0 for this file. It survives from test to test, so each use sets it first.
float gVariable = 0.0f;
float TestVariable(ChrCntl_AnimViewInfo_s*, std::int32_t) {
    return gVariable;
}
// Entry 1 has a name but no function, for the lookup that must yield 0. Tests that register a
// count of 1 leave it out.
const ChrCntl_VariableFnTableEntry kVariables[] = {{"test", TestVariable}, {"none", nullptr}};

TEST_F(TreeTest, TypesBeyondTheTableYieldNothingAndHideTheirSubtree) {
    const ChrCntl_VariableBlendInfo blend{0, 0.0f, 1.0f, 40};
    const ChrCntl_AnimNode_s* hidden = Node(kNodeVariableBlend, &blend, {Leaf(4), Leaf(4)});
    // Without its top two bits 0x5A is 26, a type that has no node function.
    const ChrCntl_AnimNode_s* bad = Node(0x5A, nullptr, {hidden});
    ChrCntl_RegisterVariableFnTable(kVariables, 2);
    gVariable = 0.5f;
    // An unknown type measures 1 frame, not 0, without asking its child. Had the variables pass
    // gone down, slot 40 would hold the blend's factor of 0.5.
    EXPECT_EQ(Enter(bad), 1.0f);
    EXPECT_EQ(Eval(bad, 0.0f, -1.0f), nullptr);
    EXPECT_EQ(mVars.Get(40), 0.0f);  // the variables pass did not reach the blend

    // The top two bits do not change the type.
    const ChrCntl_AnimNode_s* sequence = Node(0xC0 | kNodeSequence, nullptr, {Leaf(10)});
    EXPECT_EQ(Enter(sequence), 10.0f);
    EXPECT_NE(Eval(sequence, 3.0f, 2.0f), nullptr);

    ChrCntl_InstVars fresh;
    EXPECT_EQ(fresh.Get(7), 0.0f);
    // Reading slot 7 grows the storage to 8 entries, so a slot that was not written yet reads as
    // 0.
    EXPECT_EQ(fresh.mStorage.size(), 8u);
    fresh.Set(-1, 5.0f);  // refused when a bank is read; never written
    EXPECT_EQ(fresh.Get(-1), 0.0f);
    EXPECT_EQ(ChrCntl_Variable_EvalValue(1, &mView), 0.0f);  // no function
    EXPECT_EQ(ChrCntl_Variable_EvalValue(2, &mView), 0.0f);  // no entry
}

// A slerp names two whole frames and a factor between them. With the view's nearest flag one frame
// is picked, and 0.5 itself still goes to the left. Without the flag a factor as close to an end
// as 0.0005 samples that end alone, which saves an evaluation and a blend. Otherwise both are
// sampled: 3 + 0.5 x (4 - 3) = 3.5.
TEST_F(TreeTest, SlerpedEvaluationSamplesOneOrBothWholeFrames) {
    struct Case {
        float factor;
        bool nearest;
        std::vector<float> frames;
        float x;
    };
    const Case cases[] = {{0.5f, true, {3.0f}, 3.0f},
                          {0.51f, true, {4.0f}, 4.0f},
                          {0.9995f, false, {4.0f}, 4.0f},
                          {0.0005f, false, {3.0f}, 3.0f},
                          {0.5f, false, {3.0f, 4.0f}, 3.5f}};
    const ChrCntl_AnimNode_s* leaf = Leaf(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.factor << (c.nearest ? " nearest" : ""));
        mView.flags = c.nearest ? kChrCntlViewNearestFrame : 0;
        ChrCntl_FrameSlerp slerp;
        slerp.m_left = 3;
        slerp.m_right = 4;
        slerp.m_factor = c.factor;
        sCalls.clear();
        ChrCntl_AnimFrameRef* frame = AnimTree_EvaluateSlerped(&mView, leaf, &mVars, slerp, 2.0f, 0, 1.0f);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(sCalls.size(), c.frames.size());
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            EXPECT_EQ(sCalls[i].frameNum, c.frames[i]);
        }
        EXPECT_FLOAT_EQ(frame->frame.transform[0].translation.x, c.x);
        ChrCntl_AnimFrame_ReleaseFrame(frame);
        // When two frames were blended, a count of 0 after one release shows that the inputs were
        // given back as well.
        EXPECT_EQ(gpAnimFrameBlendStack->m_CurAnimFrameCount, 0);
    }
}

TEST(AnimTreeRulesTest, CycleWrapAndRestart) {
    struct Wrap {
        float frame, length, wrapped;
    };
    // The last frame coincides with the first, so a cycle steps by the length minus 1: 7.5 by 5
    // gives 7.5 - 4 = 3.5. A length of 1 would leave a step of 0, so it steps by 1 and 3.75 gives
    // 0.75. The last frame itself, 4 of 5, is not folded, and negative frames are returned
    // unchanged.
    for (const Wrap& w : {Wrap{7.5f, 5.0f, 3.5f}, Wrap{0.25f, 1.0f, 0.25f}, Wrap{3.75f, 1.0f, 0.75f},
                          Wrap{4.0f, 5.0f, 4.0f}, Wrap{-2.0f, 5.0f, -2.0f}}) {
        EXPECT_FLOAT_EQ(ChrCntl_AnimTree_CycleWrap(w.frame, w.length), w.wrapped) << w.frame << " by " << w.length;
    }
    struct Restart {
        float frame, prev;
        std::uint32_t flags;
        bool restarted;
    };
    // A restart is a jump against the direction of play. Backwards and reversed each turn that
    // direction round, so together they cancel and 29.5 after 0.5 is plain forward motion. An
    // equal frame is no restart. A previous frame of -1 marks a fresh start and counts as one,
    // although 0 after -1 moves forwards.
    for (const Restart& r : {Restart{0.5f, 29.5f, 0, true}, Restart{0.0f, -1.0f, 0, true},
                             Restart{3.0f, 3.0f, 0, false}, Restart{29.5f, 0.5f, kChrCntlTreeBackwards, true},
                             Restart{29.5f, 0.5f, kChrCntlTreeReversed, true},
                             Restart{29.5f, 0.5f, kChrCntlTreeBackwards | kChrCntlTreeReversed, false}}) {
        EXPECT_EQ(ChrCntl_AnimTree_CycleRestarted(r.frame, r.prev, r.flags), r.restarted)
            << r.frame << " after " << r.prev << " flags " << r.flags;
    }
}

TEST_F(TreeTest, SequencePlaysChildrenInTurn) {
    const ChrCntl_AnimNode_s* first = Leaf(10);
    const ChrCntl_AnimNode_s* second = Leaf(20);
    const ChrCntl_AnimNode_s* sequence = Node(kNodeSequence, nullptr, {first, second});
    EXPECT_EQ(Enter(sequence), 30.0f);
    struct Case {
        float frame;
        const ChrCntl_AnimNode_s* child;
        float childFrame;
    };
    // Frame 10 is already frame 0 of the second child, since the first covers 0 up to but not
    // including 10. Past the total of 30 the sequence does not return to the first child: 35 is 25
    // in the second, which loops on its own length of 20 to 5. The previous frame moves by the
    // same amount, even below 0.
    for (const Case& c : {Case{9.5f, first, 9.5f}, Case{10.0f, second, 0.0f}, Case{29.5f, second, 19.5f},
                          Case{35.0f, second, 5.0f}}) {
        ChrCntl_AnimFrame_ReleaseFrame(Eval(sequence, c.frame, c.frame - 1.0f));
        ASSERT_EQ(sCalls.size(), 1u);
        EXPECT_EQ(sCalls[0].node, c.child) << c.frame;
        EXPECT_EQ(sCalls[0].frameNum, c.childFrame) << c.frame;
        EXPECT_EQ(sCalls[0].prevFrameNum, c.childFrame - 1.0f) << c.frame;
    }
    const ChrCntl_AnimNode_s* empty = Node(kNodeSequence, nullptr, {});
    // With no children the length is held at 1 and there is nothing to return.
    EXPECT_EQ(Enter(empty), 1.0f);
    EXPECT_EQ(Eval(empty, 0.0f, -1.0f), nullptr);
}

// The delay is 5 and the blend lasts 10 frames, so child 0 plays alone before 5 and child 1 alone
// from 15. In between, the weight is (frame - 5 + 1) / (10 + 1): 1/11 at frame 5 and 10/11 at
// frame 14, so neither end of the blend repeats a pure pose.
TEST_F(TreeTest, TransitionHoldsThenBlendsIntoItsSecondChild) {
    struct Case {
        ChrCntl_MotionIn in;
        float frame;
        float fromFrame;  // -1: child 0 not evaluated
        float fromPrev;   // held, child 0 stands still
        float toFrame;    // -1: child 1 not evaluated
        float toPrev;
        float interp;     // slot 0's x reveals the blend
    };
    // With looping, child 1 starts at the delay and is at frame - 5. With hold-first it waits at
    // frame 0 until the blend is over and then runs from frame - 15, so 16 gives 1. Its previous
    // frame trails by 0.5 even while it waits, whereas the held child 0 gets equal frames.
    const Case cases[] = {
        {CHRCNTL_PLAY_LOOP, 4.5f, 4.5f, 4.0f, -1.0f, 0.0f, 0.0f},
        {CHRCNTL_PLAY_LOOP, 5.0f, 5.0f, 5.0f, 0.0f, -0.5f, 1.0f / 11.0f},
        {CHRCNTL_PLAY_LOOP, 14.0f, 5.0f, 5.0f, 9.0f, 8.5f, 10.0f / 11.0f},
        {CHRCNTL_PLAY_LOOP, 15.0f, -1.0f, -1.0f, 10.0f, 9.5f, 1.0f},
        {CHRCNTL_HOLD_FIRST, 8.0f, 5.0f, 5.0f, 0.0f, -0.5f, 4.0f / 11.0f},
        {CHRCNTL_HOLD_FIRST, 15.0f, -1.0f, -1.0f, 0.0f, -0.5f, 1.0f},
        {CHRCNTL_HOLD_FIRST, 16.0f, -1.0f, -1.0f, 1.0f, 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame << (c.in == CHRCNTL_HOLD_FIRST ? " hold first" : ""));
        const ChrCntl_TransitionInfo_s info{5.0f, 10.0f, CHRCNTL_HOLD, c.in, 0};  // child 0 held at the delay
        const ChrCntl_AnimNode_s* from = Leaf(40);
        const ChrCntl_AnimNode_s* to = Leaf(30);
        const ChrCntl_AnimNode_s* transition = Node(kNodeTransition, &info, {from, to});
        // Hold-first adds the blend to the length, 5 + 10 + 30 = 45. Otherwise child 1 plays
        // during the blend and the total is 5 + 30 = 35.
        EXPECT_EQ(Enter(transition), c.in == CHRCNTL_HOLD_FIRST ? 45.0f : 35.0f);
        ChrCntl_AnimFrameRef* frame = Eval(transition, c.frame, c.frame - 0.5f);
        ASSERT_NE(frame, nullptr);
        const auto fromCalls = CallsOf(from);
        const auto toCalls = CallsOf(to);
        EXPECT_EQ(fromCalls.size(), c.fromFrame >= 0.0f ? 1u : 0u);
        if (!fromCalls.empty()) {
            EXPECT_FLOAT_EQ(fromCalls[0].frameNum, c.fromFrame);
            EXPECT_FLOAT_EQ(fromCalls[0].prevFrameNum, c.fromPrev);
        }
        ASSERT_EQ(toCalls.size(), c.toFrame >= 0.0f ? 1u : 0u);
        if (!toCalls.empty()) {
            EXPECT_FLOAT_EQ(toCalls[0].frameNum, c.toFrame);
            EXPECT_FLOAT_EQ(toCalls[0].prevFrameNum, c.toPrev);
        }
        if (!fromCalls.empty() && !toCalls.empty()) {
            // Each leaf's x is its own frame, so the mix can be worked out from the two requests:
            // at frame 14 it is 5 + 10/11 x (9 - 5), about 8.64.
            const float expected = c.fromFrame + c.interp * (c.toFrame - c.fromFrame);
            EXPECT_NEAR(frame->frame.transform[0].translation.x, expected, 1e-4f);
        }
        ChrCntl_AnimFrame_ReleaseFrame(frame);
    }
    // A short second child: the blend's length wins.
    const ChrCntl_TransitionInfo_s info{5.0f, 10.0f, CHRCNTL_PLAY_TILL_LAST, CHRCNTL_PLAY_LOOP, 0};
    // The blend ends at 5 + 10 = 15, later than the second child at 5 + 8 = 13. With one child the
    // node is incomplete and measures 1.
    EXPECT_EQ(Enter(Node(kNodeTransition, &info, {Leaf(40), Leaf(8)})), 15.0f);
    EXPECT_EQ(Enter(Node(kNodeTransition, &info, {Leaf(40)})), 1.0f);
}

TEST_F(TreeTest, PrimaryLimitsItsFrameAndSkipsTheLengthPass) {
    // In this clip x equals the frame number, so the pose shows which frame was played.
    const std::vector<std::uint8_t> clip = frame_test::MakeUncompressedClip(
        30, 2, [](std::int32_t f, std::int32_t) { return frame_test::Translation(static_cast<float>(f), 0.0f, 0.0f); });
    ChrCntl_MotionRef_s motion = frame_test::MakeMotion(clip, 5, 30, false);
    motion.skeletonFilterId = 3;
    frame_test::OwnedFilter filter(2, {0, 1});
    // The motion names filter 3 by id, so the character has to list a filter under the same id.
    mCharacter.skeletonFilterArr.push_back({3, &filter.filter});
    struct Case {
        float start, end, length, asked, played;
    };
    // Both ends count in the length: 0 to 20 is 21 frames and 5 to 20 is 16. A request within the
    // limit passes unchanged, so 7 plays 7 and the start of 5 is not added to it.
    for (const Case& c : {Case{0.0f, 20.0f, 21.0f, 25.0f, 20.0f}, Case{5.0f, 20.0f, 16.0f, 25.0f, 19.0f},
                          Case{5.0f, 20.0f, 16.0f, 7.0f, 7.0f}}) {
        SCOPED_TRACE(c.asked);
        const ChrCntl_PrimaryInfo info{c.start, c.end, 1.0f};
        // Built directly in the fixture's deque because Node has no parameter for a motion
        // reference.
        ChrCntl_AnimNode_s& primary = mNodes.emplace_back();
        primary.animFnIndex = kNodePrimary;
        primary.numFramesInstVarIndex = mNextSlot++;
        primary.info = &info;
        primary.motionRef = &motion;
        EXPECT_EQ(Enter(&primary), c.length);
        // Preset to a value the evaluation has to replace, so the 0 seen below was written by it.
        mView.modelIndex = -1;
        ChrCntl_AnimFrameRef* frame = Eval(&primary, c.asked, c.asked - 1.0f);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->frame.transform[1].translation.x, c.played);
        EXPECT_EQ(mView.modelIndex, 0);
        EXPECT_EQ(mView.curMotion, &motion);
        ChrCntl_AnimFrame_ReleaseFrame(frame);
        // A length pass gives no frame from a primary. Evaluation for the previous state still
        // does, so the two flags must not be treated alike.
        EXPECT_EQ(Eval(&primary, c.asked, c.asked - 1.0f, kChrCntlTreeLengthPass), nullptr);
        ChrCntl_AnimFrameRef* previous = Eval(&primary, c.asked, c.asked - 1.0f, kChrCntlTreePrevState);
        EXPECT_NE(previous, nullptr);
        ChrCntl_AnimFrame_ReleaseFrame(previous);
    }
}

TEST_F(TreeTest, EventCheckAndSpecialLeaves) {
    const ChrCntl_AnimNode_s* leaf = Leaf(12);
    const ChrCntl_AnimNode_s* check = Node(kNodeEventCheck, nullptr, {Node(kNodeSequence, nullptr, {leaf})});
    // The check takes its child's length and, below, hands on its frame unchanged.
    EXPECT_EQ(Enter(check), 12.0f);
    ChrCntl_AnimFrameRef* frame = Eval(check, 3.0f, 2.0f);  // the chain is two levels short: nothing fires
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->frame.transform[0].translation.x, 3.0f);
    EXPECT_EQ(Eval(check, 3.0f, 2.0f, kChrCntlTreeLengthPass), nullptr);
    EXPECT_TRUE(sCalls.empty());  // the child is not evaluated either

    const ChrCntl_AnimNode_s* stitch = Node(kNodeStitch, nullptr, {});
    EXPECT_EQ(Enter(stitch), 1.0f);
    EXPECT_EQ(Eval(stitch, 0.0f, -1.0f), nullptr);
    // SetUp installed the callbacks; without them a ragdoll leaf has length 0, not the 1 that
    // other empty nodes report, and gives no frame.
    mView.m_RagdollAnimFnCallback = nullptr;
    mView.m_RagdollAnimFramesFnCallback = nullptr;
    const ChrCntl_AnimNode_s* ragdoll = Node(kNodeRagdoll, nullptr, {});
    EXPECT_EQ(Enter(ragdoll), 0.0f);
    EXPECT_EQ(Eval(ragdoll, 0.0f, -1.0f), nullptr);
}

// The draw is scaled by the total weight and the first child whose running sum exceeds it wins. Of
// a total of 4, 0.3 is 1.2, past the first sum of 1, so child 1 is chosen. Excluding child 0
// leaves 3, and 0.9 falls within child 1; excluding child 2 leaves 2, and 1.2 again gives child 1.
TEST(SelectTest, WeightedDrawsPickTheFirstChildPastTheDraw) {
    const ChrCntl_RandomChildInfo weights[] = {{1.0f}, {1.0f}, {2.0f}};
    const ChrCntl_RandomChildInfo zeros[] = {{0.0f}, {0.0f}};
    ChrCntl_AnimNode_s children[3];
    const ChrCntl_AnimNode_s* list[3] = {&children[0], &children[1], &children[2]};
    ChrCntl_AnimNode_s node;
    node.numChildren = 3;
    node.child = list;
    struct Case {
        const ChrCntl_RandomChildInfo* infos;
        std::int8_t count;
        std::int32_t last;
        bool exclude;
        float draw;
        std::int32_t chosen;
    };
    // A draw of 1 reaches the total without falling below it, so no child qualifies and the answer
    // is 0, even where child 0 is the excluded one. Weights that are all 0 end the same way.
    for (const Case& c : {Case{weights, 3, 0, false, 0.3f, 1}, Case{weights, 3, 0, false, 0.0f, 0},
                          Case{weights, 3, 0, false, 1.0f, 0}, Case{weights, 3, 0, true, 0.3f, 1},
                          Case{weights, 3, 0, true, 1.0f, 0}, Case{weights, 3, 2, true, 0.6f, 1},
                          Case{zeros, 2, 0, false, 0.7f, 0}}) {
        node.numChildren = c.count;
        // Only count records are read, since the zeros array has just two.
        for (std::int8_t i = 0; i < c.count; ++i) {
            children[i].childInfo = &c.infos[i];
        }
        EXPECT_EQ(ChrCntl_ChooseByWeight(&node, c.last, c.exclude, c.draw), c.chosen)
            << "draw " << c.draw << " excluding " << (c.exclude ? c.last : -1);
    }
}

TEST_F(TreeTest, VariableSelectChoosesByRangeWhenItsCycleRestarts) {
    ChrCntl_RegisterVariableFnTable(kVariables, 1);
    // The ranges meet at 10 and both include it, so the order of the children decides who gets
    // that value.
    const ChrCntl_VariableSelectRangeInfo low{0.0f, 10.0f};
    const ChrCntl_VariableSelectRangeInfo high{10.0f, 20.0f};
    const ChrCntl_AnimNode_s* a = Leaf(20);
    const ChrCntl_AnimNode_s* b = Leaf(30);
    SetChildInfo(a, &low);
    SetChildInfo(b, &high);
    const ChrCntl_VariableRangeInfo info{50, 0, 0, 0.0f};
    const ChrCntl_AnimNode_s* select = Node(kNodeVariableSelect, &info, {a, b});
    gVariable = 15.0f;
    EXPECT_EQ(Enter(select), 20.0f);  // child 0 until a choice is made
    mView.curMotion = nullptr;        // nothing played yet: a choice at once
    ChrCntl_AnimFrame_ReleaseFrame(Eval(select, 4.0f, 3.0f));
    EXPECT_EQ(mVars.Get(50), 1.0f);
    EXPECT_EQ(Stored(select), 30.0f);
    ASSERT_EQ(CallsOf(b).size(), 1u);

    const ChrCntl_MotionRef_s played;
    mView.curMotion = &played;
    // The view fields describe a motion under way at frame 5 of 30, so from here on a new choice
    // needs a restart.
    mView.numFrames = 30.0f;
    mView.frameNum = 5.0f;
    mView.prevFrameNum = 4.0f;
    struct Case {
        float variable, frame, prev;
        float selected;
    };
    // The cases share slot 50. The first finds the 1 chosen above and keeps it though 10 now fits
    // child 0 as well. Choosing child 0 shortens the cycle to 20, which is why the last case
    // restarts from 19.5 and not 29.5.
    for (const Case& c : {Case{10.0f, 5.0f, 4.0f, 1.0f},    // no restart: kept
                          Case{10.0f, 0.5f, 29.5f, 0.0f},   // restart: first range holding 10
                          Case{25.0f, 0.5f, 19.5f, 0.0f}})  // no range holds it: child 0
    {
        gVariable = c.variable;
        ChrCntl_AnimFrame_ReleaseFrame(Eval(select, c.frame, c.prev));
        EXPECT_EQ(mVars.Get(50), c.selected) << c.variable << " at " << c.frame;
    }
    // Continuous: a choice at every evaluation, but not while the view stands still.
    const ChrCntl_VariableRangeInfo continuous{51, 0, 1, 0.0f};
    const ChrCntl_AnimNode_s* every = Node(kNodeVariableSelect, &continuous, {a, b});
    Enter(every);
    gVariable = 15.0f;
    ChrCntl_AnimFrame_ReleaseFrame(Eval(every, 5.0f, 4.0f));
    EXPECT_EQ(mVars.Get(51), 1.0f);
    gVariable = 5.0f;
    // Equal frames in the view mean that it stands still. The variable of 5 would pick child 0, so
    // the 1 that remains shows that no choice was made.
    mView.prevFrameNum = mView.frameNum;
    ChrCntl_AnimFrame_ReleaseFrame(Eval(every, 5.0f, 4.0f));
    EXPECT_EQ(mVars.Get(51), 1.0f);
}

// With weights 1, 0 and 0 the draw can only land on child 0, so the test does not depend on the
// random cycle. The children share one length, which keeps re-timing out of the picture.
TEST_F(TreeTest, SelectionCrossFadesFromTheFrozenPreviousChild) {
    const ChrCntl_RandomChildInfo only{1.0f};
    const ChrCntl_RandomChildInfo never{0.0f};
    const ChrCntl_AnimNode_s* a = Leaf(20);
    const ChrCntl_AnimNode_s* b = Leaf(20);
    const ChrCntl_AnimNode_s* c = Leaf(20);
    SetChildInfo(a, &only);
    SetChildInfo(b, &never);
    SetChildInfo(c, &never);
    const ChrCntl_SelectRandomInfo info{60, 0, 10.0f};
    const ChrCntl_AnimNode_s* select = Node(kNodeRandomSelect, &info, {a, b, c});
    Enter(select);
    mVars.Set(60, 2.0f);  // child 2 playing
    const ChrCntl_MotionRef_s played;
    mView.curMotion = &played;
    // Any child index here means a change has happened before; -1, used at the end, means none
    // has.
    mView.lastSelectChild = 1;  // not the first change since the state began
    mView.numFrames = 20.0f;
    // The restart replaces child 2 in slot 60 and records it, with the previous frame 19, as the
    // source of the fade.
    ChrCntl_AnimFrameRef* frame = Eval(select, 0.0f, 19.0f);  // restart: child 0 chosen
    ASSERT_NE(frame, nullptr);
    ChrCntl_AnimFrame_ReleaseFrame(frame);
    EXPECT_EQ(mView.lastSelectChild, 2);
    EXPECT_EQ(mView.lastSelectFrameNum, 19.0f);
    frame = Eval(select, 5.0f, 4.0f);
    ASSERT_EQ(CallsOf(c).size(), 1u);
    EXPECT_EQ(CallsOf(c)[0].frameNum, 19.0f);  // frozen where it was left
    // Frame 5 of a 10 frame fade weighs the new child by 0.5: 19 + 0.5 x (5 - 19) = 12. At frame
    // 10 the weight reaches 1 and the old child is not evaluated at all.
    EXPECT_FLOAT_EQ(frame->frame.transform[0].translation.x, 19.0f + 0.5f * (5.0f - 19.0f));
    ChrCntl_AnimFrame_ReleaseFrame(frame);
    frame = Eval(select, 10.0f, 9.0f);
    EXPECT_TRUE(CallsOf(c).empty());
    EXPECT_EQ(frame->frame.transform[0].translation.x, 10.0f);
    ChrCntl_AnimFrame_ReleaseFrame(frame);
    EXPECT_EQ(gpAnimFrameBlendStack->m_CurAnimFrameCount, 0);

    // The first change since the state began has no source to fade from.
    mView.lastSelectChild = -1;
    // Slot 60 is put back to 2 so that the restart makes a real change again and only the missing
    // source differs.
    mVars.Set(60, 2.0f);
    ChrCntl_AnimFrame_ReleaseFrame(Eval(select, 0.0f, 19.0f));
    frame = Eval(select, 5.0f, 4.0f);
    EXPECT_TRUE(CallsOf(c).empty());
    ChrCntl_AnimFrame_ReleaseFrame(frame);
}

TEST_F(TreeTest, SelectingAShorterChildBackwardsRestartsItAtItsEnd) {
    // Wide enough to hold the 0 that a variable without a registered function yields.
    const ChrCntl_VariableSelectRangeInfo all{-100.0f, 100.0f};
    const ChrCntl_AnimNode_s* shorter = Leaf(20);
    SetChildInfo(shorter, &all);
    const ChrCntl_VariableRangeInfo info{70, 0, 1, 0.0f};
    const ChrCntl_AnimNode_s* select = Node(kNodeVariableSelect, &info, {shorter});
    Enter(select);
    // The stored 30 stands for a longer child that was playing before, so choosing this one of 20
    // counts as a change of length.
    mVars.Set(select->numFramesInstVarIndex, 30.0f);
    ChrCntl_AnimFrame_ReleaseFrame(Eval(select, 5.0f, 6.0f, kChrCntlTreeBackwards));
    // Played backwards, a cycle begins at its last frame, 20 - 1 = 19. The adjustment is the old
    // length minus the new, 30 - 20 = 10.
    EXPECT_EQ(CallsOf(shorter)[0].frameNum, 19.0f);
    EXPECT_EQ(Stored(select), 20.0f);
    EXPECT_EQ(gNumFramesAdjust, 10.0f);
    EXPECT_NE(mView.flags & (kChrCntlViewLengthChanged | kChrCntlViewNumFramesChanged), 0u);
}

// The variable picks the frame: its place in the range, held between 0 and 1, times the child's
// last frame. With 11 frames, 1 of 2 gives 0.5 x 10 = 5, 3 gives 10 and -1 gives 0. The node
// itself measures 1 frame, while the child's slot keeps the 11 needed for this sum.
TEST_F(TreeTest, VariableSelectFrameShowsOnePose) {
    ChrCntl_RegisterVariableFnTable(kVariables, 1);
    const ChrCntl_VariableSelectFrameInfo info{0, 0.0f, 2.0f, 80};
    const ChrCntl_AnimNode_s* child = Leaf(11);
    const ChrCntl_AnimNode_s* pose = Node(kNodeVariableSelectFrame, &info, {child});
    EXPECT_EQ(Enter(pose), 1.0f);
    EXPECT_EQ(Stored(child), 11.0f);
    for (const auto& [variable, shown] : {std::pair{1.0f, 5.0f}, std::pair{3.0f, 10.0f}, std::pair{-1.0f, 0.0f}}) {
        gVariable = variable;
        ChrCntl_AnimFrame_ReleaseFrame(Eval(pose, 7.0f, 6.0f));
        ASSERT_EQ(sCalls.size(), 1u);
        EXPECT_EQ(sCalls[0].frameNum, shown) << variable;
        // The previous frame equals the shown one, so the child stands still whatever frames the
        // parent passes in.
        EXPECT_EQ(sCalls[0].prevFrameNum, shown) << variable;
    }
    // A range of 0 is a step at the start value.
    const ChrCntl_VariableSelectFrameInfo step{0, 4.0f, 0.0f, 81};
    const ChrCntl_AnimNode_s* stepped = Node(kNodeVariableSelectFrame, &step, {child});
    Enter(stepped);
    // With a range of 0 there is nothing to divide by: values below 4 show the first frame, and 4
    // itself already shows the last.
    for (const auto& [variable, shown] : {std::pair{3.9f, 0.0f}, std::pair{4.0f, 10.0f}}) {
        gVariable = variable;
        ChrCntl_AnimFrame_ReleaseFrame(Eval(stepped, 0.0f, 0.0f));
        EXPECT_EQ(sCalls[0].frameNum, shown) << variable;
    }
}

}  // namespace
