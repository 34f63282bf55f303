/*
 * Checks how the inner nodes of an animation tree map a parent frame onto their children: blends,
 * rate changes, ranges, reversal, repeats, additive layers, scaling, overlay and pose adjustment.
 * A typical test builds a small tree over the fixture's leaves, runs the variables and length
 * passes through Enter, evaluates one frame with Eval and reads back which frames the leaves were
 * asked for. A leaf returns its frame number as x, so the resulting pose also shows the
 * arithmetic. Some cases overwrite the stored length between the two steps to act out a length
 * that has changed since. Variable values come from gSpeed.
 */
#include <gtest/gtest.h>

#include "animation/tests/anim_tree_fixture.h"

namespace {

using tree_test::TreeTest;

// Value handed out for variable 0. The fixture does not reset this global, so a test has to set it
// before the pass that reads it.
float gSpeed = 1.0f;
float SpeedVariable(ChrCntl_AnimViewInfo_s*, std::int32_t) {
    return gSpeed;
}
const ChrCntl_VariableFnTableEntry kSpeed[] = {{"speed", SpeedVariable}};

// Fixture for two-child blends. Entering first and then replacing the stored length separates the
// length the tree computes, kept in mEntered, from the one the next evaluation finds in the slot.
class BlendNodeTest : public TreeTest {
protected:
    // A blend of children of lengths 20 and 40 whose stored length is set to `stored`.
    const ChrCntl_AnimNode_s* Blend(std::uint8_t type, const void* info, float stored) {
        mA = Leaf(20);
        mB = Leaf(40);
        const ChrCntl_AnimNode_s* blend = Node(type, info, {mA, mB});
        mEntered = Enter(blend);
        // A value other than the entered length makes the next evaluation see a change: with 25
        // computed and 30 stored, the current frame has to be rescaled.
        mVars.Set(blend->numFramesInstVarIndex, stored);
        return blend;
    }
    const ChrCntl_AnimNode_s* mA = nullptr;
    const ChrCntl_AnimNode_s* mB = nullptr;
    float mEntered = 0.0f;
};

TEST_F(BlendNodeTest, BothChildrenPlayTheSameFractionOfTheirCycles) {
    const ChrCntl_BlendInfo quarter{0.25f};
    // The common length is 20 + 0.25 x (40 - 20) = 25, so frame 10 is 0.4 of the cycle: frame 8 of
    // 20 and frame 16 of 40. The rates are 20 / 25 = 0.8 and 40 / 25 = 1.6.
    const ChrCntl_AnimNode_s* blend = Blend(kNodeBlend, &quarter, 25.0f);
    EXPECT_EQ(mEntered, 25.0f);
    ChrCntl_AnimFrameRef* frame = Eval(blend, 10.0f, 9.0f);
    ASSERT_NE(frame, nullptr);
    ChrCntl_AnimFrame_ReleaseFrame(frame);
    EXPECT_EQ(gpAnimFrameBlendStack->m_CurAnimFrameCount, 0);  // the length pass kept nothing
    const auto a = CallsOf(mA);
    const auto b = CallsOf(mB);
    ASSERT_EQ(a.size(), 2u);  // the length-refresh pass, then the frame
    EXPECT_NE(a[0].flags & kChrCntlTreeLengthPass, 0u);
    EXPECT_FLOAT_EQ(a[1].frameNum, 8.0f);
    EXPECT_FLOAT_EQ(a[1].frameRateScale, 0.8f);
    EXPECT_FLOAT_EQ(b[1].frameNum, 16.0f);
    EXPECT_FLOAT_EQ(b[1].frameRateScale, 1.6f);
    // Stored and computed length are both 25, so the view's frame needs no shift.
    EXPECT_EQ(gNumFramesFrameRateAdjust, 0.0f);

    // Start 0 and range 4 turn a variable of 1 into the factor 0.25. The pose form takes the
    // longer child's length, 40, instead of a weighted 25, so frame 10 is a quarter of the cycle:
    // frames 5 and 10.
    const ChrCntl_VariableBlendInfo pose{0, 0.0f, 4.0f, 90};
    ChrCntl_RegisterVariableFnTable(kSpeed, 1);
    gSpeed = 1.0f;  // factor 0.25
    const ChrCntl_AnimNode_s* blendPose = Blend(kNodeVariableBlendPose, &pose, 40.0f);
    EXPECT_EQ(mEntered, 40.0f);
    ChrCntl_AnimFrame_ReleaseFrame(Eval(blendPose, 10.0f, 9.0f));
    EXPECT_FLOAT_EQ(CallsOf(mA)[1].frameNum, 5.0f);
    EXPECT_FLOAT_EQ(CallsOf(mB)[1].frameNum, 10.0f);
}

// Frame 15 of the stored 30 is half the cycle, which is frame 12.5 of the new 25, so the view has
// to move by 12.5 - 15 = -2.5. With the previous-state flag the children are re-timed and 25 is
// stored just the same, but the global shift is left alone.
TEST_F(BlendNodeTest, AChangedCommonLengthShiftsTheViewUnlessBlendingOut) {
    const ChrCntl_BlendInfo quarter{0.25f};
    struct Case {
        std::uint32_t flags;
        float shift;
    };
    for (const Case& c : {Case{0, -2.5f}, Case{kChrCntlTreePrevState, 0.0f}}) {
        // The shift is a global, so without this reset the first case's -2.5 would still be there
        // when the second expects 0.
        gNumFramesFrameRateAdjust = 0.0f;
        const ChrCntl_AnimNode_s* blend = Blend(kNodeBlend, &quarter, 30.0f);
        ChrCntl_AnimFrame_ReleaseFrame(Eval(blend, 15.0f, 14.0f, c.flags));
        EXPECT_FLOAT_EQ(CallsOf(mA).back().frameNum, 10.0f) << c.flags;  // 12.5 of 25 re-timed by 1.25
        EXPECT_FLOAT_EQ(gNumFramesFrameRateAdjust, c.shift) << c.flags;
        EXPECT_EQ(Stored(blend), 25.0f);
    }
}

// The info holds a start of 10 and a range of 20, so the blend spans 10 to 30. At 0 only A plays
// and at 40 only B, with rate 1 and that child's length as the common one. Half of the stored 30
// becomes frame 10 of 20, a shift of -5, or frame 20 of 40, a shift of +5.
TEST_F(BlendNodeTest, FactorsOutsideTheRangePlayOneChildAtItsOwnSpeed) {
    const ChrCntl_VariableBlendInfo info{0, 10.0f, 20.0f, 91};
    ChrCntl_RegisterVariableFnTable(kSpeed, 1);
    struct Case {
        float variable;
        bool onlyB;
        float childFrame, shift, length;
    };
    for (const Case& c : {Case{0.0f, false, 10.0f, -5.0f, 20.0f}, Case{40.0f, true, 20.0f, 5.0f, 40.0f}}) {
        SCOPED_TRACE(c.variable);
        gSpeed = c.variable;
        gNumFramesFrameRateAdjust = 0.0f;
        const ChrCntl_AnimNode_s* blend = Blend(kNodeVariableBlend, &info, 30.0f);
        ChrCntl_AnimFrame_ReleaseFrame(Eval(blend, 15.0f, 14.0f));
        const auto played = CallsOf(c.onlyB ? mB : mA);
        // A single call also shows that no separate length pass went over the child being played.
        ASSERT_EQ(played.size(), 1u);
        EXPECT_TRUE(CallsOf(c.onlyB ? mA : mB).empty());
        EXPECT_FLOAT_EQ(played[0].frameNum, c.childFrame);
        EXPECT_FLOAT_EQ(played[0].frameRateScale, 1.0f);
        EXPECT_FLOAT_EQ(gNumFramesFrameRateAdjust, c.shift);
        EXPECT_EQ(Stored(blend), c.length);
    }
    gSpeed = 15.0f;
    // (15 - 10) / 20 = 0.25. The second number is a width; read as the upper end it would give
    // 0.5.
    ChrCntl_AnimTree_EvalVariables(&mView, Blend(kNodeVariableBlend, &info, 30.0f), &mVars);
    EXPECT_FLOAT_EQ(mVars.Get(91), 0.25f);

    // Children of one length: no re-timing, the stored length stays.
    const ChrCntl_BlendInfo half{0.5f};
    const ChrCntl_AnimNode_s* even = Node(kNodeBlend, &half, {Leaf(12), Leaf(12)});
    Enter(even);
    // The children agree with each other but not with the stored 30. Frame 7 still reaches both
    // unscaled, in contrast to the blends of unequal children above.
    mVars.Set(even->numFramesInstVarIndex, 30.0f);
    ChrCntl_AnimFrame_ReleaseFrame(Eval(even, 7.0f, 6.0f));
    ASSERT_EQ(sCalls.size(), 2u);
    EXPECT_EQ(sCalls[0].frameNum, 7.0f);
    EXPECT_EQ(sCalls[1].frameNum, 7.0f);
    EXPECT_EQ(Stored(even), 30.0f);
}

// A whole-frame child is stretched between its first and last frame: 9 x 2 + 1 = 19, while 9 x
// 1.25 + 1 = 12.25 is stored as 12 and 9 x 1.3 + 1 = 12.7 as 13. A fractional child scales its
// full length, 10 x 1.25 = 12.5. A factor of 0 would give 0, so the length is held at 1.
TEST_F(TreeTest, FrameRateStretchesItsChild) {
    struct Case {
        float factor;
        std::int32_t fractional;
        float length;
    };
    for (const Case& c : {Case{2.0f, 0, 19.0f}, Case{1.25f, 0, 12.0f}, Case{1.25f, 1, 12.5f}, Case{1.3f, 0, 13.0f},
                          Case{1.3f, 1, 13.0f}, Case{0.0f, 1, 1.0f}}) {
        const ChrCntl_FrameRateInfo info{c.factor};
        const ChrCntl_RateChildInfo childInfo{c.fractional};
        const ChrCntl_AnimNode_s* rate = Node(kNodeFrameRate, &info, {Leaf(10)});
        // The whole or fractional choice is read from the child's record, not from the rate node's
        // own info, so it has to be in place before Enter measures the length.
        SetChildInfo(rate->Child(0), &childInfo);
        EXPECT_FLOAT_EQ(Enter(rate), c.length) << c.factor << " " << c.fractional;
    }
    const ChrCntl_FrameRateInfo twice{2.0f};
    const ChrCntl_RateChildInfo whole{0};
    const ChrCntl_AnimNode_s* leaf = Leaf(10);
    SetChildInfo(leaf, &whole);
    const ChrCntl_AnimNode_s* rate = Node(kNodeFrameRate, &twice, {leaf});
    Enter(rate);
    // Stretching by 2 halves the child's time: frame 9 becomes 4.5 and the rate scale 0.5.
    ChrCntl_AnimFrame_ReleaseFrame(Eval(rate, 9.0f, 8.0f));
    EXPECT_EQ(sCalls[0].frameNum, 4.5f);
    EXPECT_EQ(sCalls[0].frameRateScale, 0.5f);

    // The whole-frame form samples the child at frames 4 and 5 and blends them.
    const ChrCntl_AnimNode_s* whole5 = Node(kNodeFrameRateInt, &twice, {leaf});
    Enter(whole5);
    ChrCntl_AnimFrameRef* frame = Eval(whole5, 9.0f, 8.0f);
    ASSERT_NE(frame, nullptr);
    EXPECT_FLOAT_EQ(frame->frame.transform[0].translation.x, 4.5f);
    // The pose cannot tell this form from the plain one, since both give x = 4.5; the requested
    // frame numbers can.
    for (const auto& call : sCalls) {
        EXPECT_EQ(call.frameNum, std::trunc(call.frameNum));
    }
    ChrCntl_AnimFrame_ReleaseFrame(frame);
    EXPECT_EQ(gpAnimFrameBlendStack->m_CurAnimFrameCount, 0);
}

// The factor is the inverse of the speed, so 2 gives 0.5. Speed 0 gets 1000 instead of a division,
// a tiny speed is capped at 10000 where 1 / 0.00005 would be 20000, and a negative speed keeps its
// sign. Lengths follow 9 x factor + 1: 5.5 is stored as 5, and -1 gives -8 with no floor at 1.
TEST_F(TreeTest, VariableFrameRateFollowsTheSpeedAtRestarts) {
    ChrCntl_RegisterVariableFnTable(kSpeed, 1);
    struct Case {
        float speed, factor, length;
    };
    for (const Case& c : {Case{2.0f, 0.5f, 5.0f}, Case{0.0f, 1000.0f, 9001.0f}, Case{0.00005f, 10000.0f, 90001.0f},
                          Case{-1.0f, -1.0f, -8.0f}}) {
        gSpeed = c.speed;
        const ChrCntl_VariableFrameRateInfo info{100, 0, 0};
        const ChrCntl_RateChildInfo whole{0};
        const ChrCntl_AnimNode_s* leaf = Leaf(10);
        SetChildInfo(leaf, &whole);
        const ChrCntl_AnimNode_s* rate = Node(kNodeVariableFrameRate, &info, {leaf});
        EXPECT_FLOAT_EQ(Enter(rate), c.length) << c.speed;
        EXPECT_FLOAT_EQ(mVars.Get(100), c.factor) << c.speed;
    }
    gSpeed = 1.0f;
    const ChrCntl_VariableFrameRateInfo info{101, 0, 0};
    const ChrCntl_AnimNode_s* leaf = Leaf(10);
    const ChrCntl_RateChildInfo whole{0};
    SetChildInfo(leaf, &whole);
    const ChrCntl_AnimNode_s* rate = Node(kNodeVariableFrameRate, &info, {leaf});
    EXPECT_EQ(Enter(rate), 10.0f);
    // Frame 4 is child frame 4 at factor 1 but would be 8 at factor 0.5, so taking up the new
    // speed in mid cycle would make the pose jump.
    gSpeed = 2.0f;
    ChrCntl_AnimFrame_ReleaseFrame(Eval(rate, 4.0f, 3.0f));  // no restart: the old speed holds
    EXPECT_EQ(mVars.Get(101), 1.0f);
    EXPECT_EQ(Stored(rate), 10.0f);
    ChrCntl_AnimFrame_ReleaseFrame(Eval(rate, 0.0f, 9.0f));  // restart
    EXPECT_EQ(mVars.Get(101), 0.5f);
    EXPECT_EQ(Stored(rate), 5.0f);
}

TEST_F(TreeTest, FrameRangeReverseAndRepeatPlaceTheirChildren) {
    const ChrCntl_FrameRangeInfo range{5.0f, 12.0f};
    const ChrCntl_AnimNode_s* window = Node(kNodeFrameRange, &range, {Leaf(30)});
    // Both ends count, so 5 to 12 is 8 frames.
    EXPECT_EQ(Enter(window), 8.0f);
    // The child frame is the frame plus 5, held at 12: 3 gives 8, and 10 gives 12 instead of 15.
    // The previous frame is passed on without the offset.
    for (const auto& [frame, prev, child, childPrev] :
         {std::tuple{3.0f, 2.0f, 8.0f, 2.0f}, std::tuple{10.0f, 9.0f, 12.0f, 9.0f}, std::tuple{0.0f, 7.0f, 5.0f, 7.0f}}) {
        ChrCntl_AnimFrame_ReleaseFrame(Eval(window, frame, prev));
        EXPECT_EQ(sCalls[0].frameNum, child) << frame;
        EXPECT_EQ(sCalls[0].prevFrameNum, childPrev) << frame;
    }

    const ChrCntl_AnimNode_s* reverse = Node(kNodeReverse, nullptr, {Leaf(10)});
    EXPECT_EQ(Enter(reverse), 10.0f);
    // Frame f becomes 10 - 1 - f. The reversed flag is toggled rather than set, so reversing an
    // already reversed evaluation clears it again.
    ChrCntl_AnimFrame_ReleaseFrame(Eval(reverse, 0.0f, -1.0f));
    EXPECT_EQ(sCalls[0].frameNum, 9.0f);
    EXPECT_NE(sCalls[0].flags & kChrCntlTreeReversed, 0u);
    ChrCntl_AnimFrame_ReleaseFrame(Eval(reverse, 9.0f, 8.0f, kChrCntlTreeReversed));
    EXPECT_EQ(sCalls[0].frameNum, 0.0f);
    EXPECT_EQ(sCalls[0].flags & kChrCntlTreeReversed, 0u);

    // The first draw of the shared cycle is 0.941957: 1 + 0.941957 x 3 extra repeats.
    const ChrCntl_RepeatInfo repeat{0, 110, 1.0f, 3.0f};
    const ChrCntl_AnimNode_s* first = Leaf(10);
    const ChrCntl_AnimNode_s* repeated = Node(kNodeRepeat, &repeat, {first, Leaf(5)});
    // Before a draw the repeat count in slot 110 is 0, so entering measures one pass over both
    // children, 10 + 5.
    EXPECT_EQ(Enter(repeated), 15.0f);
    mVars.Set(110, 1.0f);
    // The count of 1 and the length of 30 stand for an earlier cycle. The previous frame of -1
    // makes the node draw anew, although frame 20 is far past the start.
    mVars.Set(repeated->numFramesInstVarIndex, 30.0f);
    ChrCntl_AnimFrame_ReleaseFrame(Eval(repeated, 20.0f, -1.0f));
    const float repeats = 1.0f + 0.941957f * 3.0f;
    EXPECT_FLOAT_EQ(mVars.Get(110), repeats);
    EXPECT_FLOAT_EQ(Stored(repeated), 15.0f * (1.0f + repeats));
    EXPECT_EQ(sCalls[0].node, first);
    // Folding steps by the length minus 1, so 20 - 14 = 6, which lies inside the first child.
    EXPECT_FLOAT_EQ(sCalls[0].frameNum, 6.0f);  // 20 folded by a cycle of 15

    // Two equal values give a fixed count of 2 with no drawn share on top: 15 x (1 + 2) = 45. A
    // later length pass uses that count too and returns the same 45.
    const ChrCntl_RepeatInfo fixed{0, 111, 2.0f, 2.0f};
    const ChrCntl_AnimNode_s* thrice = Node(kNodeRepeat, &fixed, {Leaf(10), Leaf(5)});
    Enter(thrice);
    ChrCntl_AnimFrame_ReleaseFrame(Eval(thrice, 0.0f, -1.0f));
    EXPECT_EQ(Stored(thrice), 45.0f);
    EXPECT_EQ(ChrCntl_AnimTree_EvalNumFrames(&mView, thrice, &mVars), 45.0f);
}

TEST_F(TreeTest, AddAndSubtractLoopEachChildOnItsOwnLength) {
    const ChrCntl_AnimNode_s* a = Leaf(30);
    const ChrCntl_AnimNode_s* b = Leaf(10);
    const ChrCntl_AnimNode_s* add = Node(kNodeAdd, nullptr, {a, b});
    EXPECT_EQ(Enter(add), 30.0f);
    // The longest child sets the length. Frame 25 in the child of 10 steps back by 9 twice to 7,
    // and the previous frame 24 follows to 6, so the sum is 25 + 7 = 32.
    ChrCntl_AnimFrameRef* frame = Eval(add, 25.0f, 24.0f);
    EXPECT_EQ(CallsOf(a)[0].frameNum, 25.0f);
    EXPECT_EQ(CallsOf(a)[0].prevFrameNum, 24.0f);
    EXPECT_FLOAT_EQ(CallsOf(b)[0].frameNum, 7.0f);
    EXPECT_FLOAT_EQ(CallsOf(b)[0].prevFrameNum, 6.0f);
    EXPECT_FLOAT_EQ(frame->frame.transform[0].translation.x, 32.0f);
    ChrCntl_AnimFrame_ReleaseFrame(frame);

    ChrCntl_AnimFrame_ReleaseFrame(Eval(add, 5.3f, 5.2f));
    EXPECT_EQ(CallsOf(a)[0].prevFrameNum, 5.2f);  // no rounding error passed on

    // Three children: A + (B - C) and A - (B - C); a fourth is measured, never played.
    const ChrCntl_AnimNode_s* c = Leaf(40);
    const ChrCntl_AnimNode_s* d = Leaf(50);
    // At frame 5 the leaves played give x = 5, so both groupings come to 5. A plain sum of three
    // would give 15, and A - B - C would give -5. The child of 50 still sets the length.
    for (const auto& [type, x] : {std::pair{kNodeAdd, 5.0f + (5.0f - 5.0f)}, std::pair{kNodeSubtract, 5.0f}}) {
        const ChrCntl_AnimNode_s* three = Node(type, nullptr, {a, b, c, d});
        EXPECT_EQ(Enter(three), 50.0f);
        frame = Eval(three, 5.0f, 4.0f);
        EXPECT_FLOAT_EQ(frame->frame.transform[0].translation.x, x);
        EXPECT_TRUE(CallsOf(d).empty());
        ChrCntl_AnimFrame_ReleaseFrame(frame);
        EXPECT_EQ(gpAnimFrameBlendStack->m_CurAnimFrameCount, 0);
    }
}

TEST_F(TreeTest, ScalingNodesAndOverlay) {
    ChrCntl_RegisterVariableFnTable(kSpeed, 1);
    const ChrCntl_VariableScaleInfo info{0, 0.0f, 10.0f};
    const ChrCntl_AnimNode_s* scale = Node(kNodeVariableScale, &info, {Leaf(10)});
    Enter(scale);
    // The scale is variable / 10, held between 0 and 1, times the leaf's x of 4: 5 gives 2, 12
    // gives 4 rather than 4.8, and -3 gives 0.
    for (const auto& [variable, x] : {std::pair{5.0f, 2.0f}, std::pair{12.0f, 4.0f}, std::pair{-3.0f, 0.0f}}) {
        gSpeed = variable;
        ChrCntl_AnimFrameRef* frame = Eval(scale, 4.0f, 3.0f);
        EXPECT_FLOAT_EQ(frame->frame.transform[0].translation.x, x) << variable;
        ChrCntl_AnimFrame_ReleaseFrame(frame);
    }

    const ChrCntl_GameMovementTranslationScaleInfo axes{2.0f, 1.0f, 0.0f};
    const ChrCntl_AnimNode_s* gm = Node(kNodeScaleGMTrans, &axes, {Leaf(10)});
    Enter(gm);
    // The leaf's game movement is (1, 2, 3), so axis scales of 2, 1 and 0 give (2, 2, 0). The node
    // also leaves its scales in the view.
    ChrCntl_AnimFrameRef* frame = Eval(gm, 1.0f, 0.0f);
    EXPECT_EQ(frame->frame.gameMovement.translation.x, 2.0f);
    EXPECT_EQ(frame->frame.gameMovement.translation.y, 2.0f);
    EXPECT_EQ(frame->frame.gameMovement.translation.z, 0.0f);
    EXPECT_EQ(mView.scaleGMTranslation.x, 2.0f);
    EXPECT_EQ(mView.scaleGMTranslation.z, 0.0f);
    ChrCntl_AnimFrame_ReleaseFrame(frame);

    const ChrCntl_AnimNode_s* base = Leaf(40);
    const ChrCntl_AnimNode_s* over = Leaf(10);
    const ChrCntl_AnimNode_s* overlay = Node(kNodeOverlay, nullptr, {base, over});
    // The overlay child alone sets the length. The base gets frame 25 as it stands; the overlay
    // folds it to 25 - 18 = 7 but keeps the previous frame 24, unlike the additive nodes.
    EXPECT_EQ(Enter(overlay), 10.0f);
    ChrCntl_AnimFrame_ReleaseFrame(Eval(overlay, 25.0f, 24.0f));
    EXPECT_EQ(CallsOf(base)[0].frameNum, 25.0f);
    EXPECT_FLOAT_EQ(CallsOf(over)[0].frameNum, 7.0f);
    EXPECT_EQ(CallsOf(over)[0].prevFrameNum, 24.0f);
    EXPECT_NE(CallsOf(over)[0].flags & kChrCntlTreeOverlay, 0u);
}

// The lift of 3 on y applies for id 4; id 5 has no entry, so its pose passes through. The length
// is the first child's 10, yet frame 15 runs on into the second child at 15 - 10 = 5.
TEST_F(TreeTest, AdjustPoseWalksItsChildrenThenAdjusts) {
    ChrCntl_PoseDelta_s lift;
    lift.translation[1] = 3.0f;
    lift.boneIdx = 0;
    mCharacter.poseAdjustments = {{4, {lift}}};
    const ChrCntl_AnimNode_s* first = Leaf(10);
    const ChrCntl_AnimNode_s* second = Leaf(20);
    for (const auto& [id, y] : {std::pair{4, 3.0f}, std::pair{5, 0.0f}}) {
        const ChrCntl_AdjustPoseInfo info{id};
        const ChrCntl_AnimNode_s* adjust = Node(kNodeAdjustPose, &info, {first, second});
        EXPECT_EQ(Enter(adjust), 10.0f);
        ChrCntl_AnimFrameRef* frame = Eval(adjust, 15.0f, 14.0f);
        EXPECT_EQ(sCalls[0].node, second);
        EXPECT_EQ(sCalls[0].frameNum, 5.0f);
        EXPECT_EQ(frame->frame.transform[0].translation.y, y);
        ChrCntl_AnimFrame_ReleaseFrame(frame);
    }
}

TEST_F(TreeTest, ChangeNumFramesStoresTheLengthOnlyWhenItChanges) {
    const ChrCntl_AnimNode_s* node = Leaf(10);
    Enter(node);
    mView.flags = 0;
    // New and old length are both 10, so flags and adjustment stay untouched even with the
    // backwards flag. Growing to 12 below stores the length and sets both view flags, while frame
    // 3, which exists in either length, comes back unchanged.
    EXPECT_EQ(ChrCntl_AnimView_ChangeNumFrames(&mView, node, &mVars, 10.0f, 10.0f, 3.0f, kChrCntlTreeBackwards), 3.0f);
    EXPECT_EQ(mView.flags, 0u);
    EXPECT_EQ(gNumFramesAdjust, 0.0f);
    EXPECT_EQ(ChrCntl_AnimView_ChangeNumFrames(&mView, node, &mVars, 12.0f, 10.0f, 3.0f, 0), 3.0f);
    EXPECT_EQ(Stored(node), 12.0f);
    EXPECT_EQ(mView.flags, kChrCntlViewLengthChanged | kChrCntlViewNumFramesChanged);
}

}  // namespace
