/*
 * Checks the operations that combine, scale or adjust whole animation frames. Inputs are records
 * taken from the blend stack and filled by hand, with the presence mask saying which slots and
 * whether the game movement count. An operation reads them through the view, which supplies the
 * character and the number of blend shapes, and the tests compare the slots, mask, weights,
 * movement and flags of the frame it returns. Combining leaves its inputs in use, so a test can
 * feed the same pair to several operations. Records not released go away with the fixture's stack.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "animation/qrt_runtime/frame_ops.h"
#include "animation/tests/frame_fixture.h"

namespace {

using frame_test::Translation;

class FrameOpsTest : public frame_test::FrameRuntime {
protected:
    void SetUp() override {
        // Has to run first, since it creates the stack that Frame() allocates from.
        FrameRuntime::SetUp();
        mCharacter = frame_test::MakeCharacter(4);
        mView.character = &mCharacter;
        // Sets how many weights the operations handle, so index 2 and above lie outside the view.
        mView.numBlendShapes = 2;
    }
    // A record whose listed slots (and game movement, when gm) carry translation (base + slot, 0, 0).
    ChrCntl_AnimFrameRef* Frame(std::initializer_list<std::int32_t> slots, bool gm, float base,
                                std::uint32_t flags = 0xFFFF0000u) {
        // Callers build their inputs while the stack still has free records, because the result is
        // used at once.
        ChrCntl_AnimFrameRef* f = ChrCntl_AnimFrame_AllocateFrame();
        // Starts from an empty mask so that just the listed slots count; the transforms of the
        // other slots keep whatever the record held.
        f->Mask().DisconnectAll();
        f->frame.flags = flags;
        for (const std::int32_t s : slots) {
            f->Mask().Set(s);
            f->frame.transform[s] = Translation(base + static_cast<float>(s), 0.0f, 0.0f);
        }
        // The movement is written even when gm is false, so an operation that ignored the mask
        // would show it: base 1 leaves a movement of 10 that must not reach a result.
        f->Mask().Assign(kChrCntlGameMovementBit, gm);
        f->frame.gameMovement = Translation(base * 10.0f, 0.0f, 0.0f);
        return f;
    }

    // Marks what the next record handed out holds before an operation writes it.
    template <class Mark>
    static void MarkFreeRecords(Mark mark) {
        // A negative id marks a free record. Marking them after the inputs are allocated and just
        // before the operation shows which fields it leaves alone, because a field it skips still
        // holds the mark. Records in use are passed over.
        for (std::int32_t i = 0; i < gpAnimFrameBlendStack->m_maxBlendFrames; ++i) {
            if (gpAnimFrameBlendStack->m_frames[i].id < 0) {
                mark(gpAnimFrameBlendStack->m_frames[i].frame);
            }
        }
    }

    ChrCntl_ChrInfo_s mCharacter;
    ChrCntl_AnimViewInfo_s mView;
};

// A quaternion holds the half angle, so AboutY(0.6f) has y = sin(0.3). The expected sines below
// are halves for the same reason.
cQuat AboutY(float angle) {
    return cQuat(0.0f, std::sin(angle / 2.0f), 0.0f, std::cos(angle / 2.0f));
}

TEST_F(FrameOpsTest, ChannelsCombineByPresenceInEitherFrame) {
    // Slot 0 in both, 1 in A only, 2 in B only, 3 in neither.
    ChrCntl_AnimFrameRef* a = Frame({0, 1}, false, 1.0f, 0x00070000);
    ChrCntl_AnimFrameRef* b = Frame({0, 2}, true, 5.0f, 0x00030000);
    struct Expect {
        const char* name;
        // The lambdas capture nothing, so they convert to this one pointer type, with flags and
        // ratio fixed inside them.
        ChrCntl_AnimFrameRef* (*op)(const ChrCntl_AnimViewInfo_s*, ChrCntl_AnimFrameRef*, ChrCntl_AnimFrameRef*);
        float both;
    };
    // Slot 0 is 1 in A and 5 in B: 1 + 5 = 6, 1 - 5 = -4, B's own 5 for the overlay, and 1 + 0.25
    // * (5 - 1) = 2 for the slerp.
    const Expect cases[] = {
        {"add", [](auto* v, auto* x, auto* y) { return ChrCntl_AnimFrame_AddFrames(v, x, y, 0); }, 6.0f},
        {"subtract", [](auto* v, auto* x, auto* y) { return ChrCntl_AnimFrame_SubtractFrames(v, x, y, 0); }, -4.0f},
        {"overlay", [](auto* v, auto* x, auto* y) { return ChrCntl_AnimFrame_OverlayFrames(v, x, y, 0); }, 5.0f},
        {"slerp", [](auto* v, auto* x, auto* y) { return ChrCntl_AnimFrame_SlerpFrames(v, x, y, 0.25f, 0); }, 2.0f},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.name);
        ChrCntl_AnimFrameRef* r = c.op(&mView, a, b);
        ASSERT_NE(r, nullptr);
        EXPECT_FLOAT_EQ(r->frame.transform[0].translation.x, c.both);
        // A slot that one input lacks is copied whole, with no ratio or sign applied: A gives 1 +
        // 1 = 2 and B gives 5 + 2 = 7, in the slerp too.
        EXPECT_EQ(r->frame.transform[1].translation.x, 2.0f);  // A's own
        EXPECT_EQ(r->frame.transform[2].translation.x, 7.0f);  // B's own, also when subtracting
        // A slot in neither input gets the rest pose although its mask bit stays clear.
        EXPECT_EQ(r->frame.transform[3].translation.x, 0.0f);
        EXPECT_EQ(r->frame.transform[3].rotation.w, 1.0f);
        EXPECT_TRUE(r->Mask().Has(0) && r->Mask().Has(1) && r->Mask().Has(2));
        EXPECT_FALSE(r->Mask().Has(3));
        // Only B moves: its movement is taken, and the result carries movement.
        EXPECT_EQ(r->frame.gameMovement.translation.x, 50.0f);
        EXPECT_TRUE(r->Mask().Has(kChrCntlGameMovementBit));
        // The bits both inputs have: 0x00070000 & 0x00030000.
        EXPECT_EQ(r->frame.flags, 0x00030000u);
        // Gives the record back so that the four passes don't use up the stack; a and b stay
        // allocated for the next case.
        ChrCntl_AnimFrame_ReleaseFrame(r);
    }
}

TEST_F(FrameOpsTest, RotationsComposeInTheDocumentedOrder) {
    ChrCntl_AnimFrameRef* a = Frame({0}, false, 0.0f);
    ChrCntl_AnimFrameRef* b = Frame({0}, false, 0.0f);
    a->frame.transform[0].rotation = AboutY(0.6f);
    b->frame.transform[0].rotation = AboutY(0.2f);
    // About a shared axis the angles simply add: 0.6 + 0.2 = 0.8, so y is sin(0.4). A minus B is
    // 0.4 and the midpoint is also 0.4, both giving sin(0.2); the positive sign shows that B is
    // taken from A.
    ChrCntl_AnimFrameRef* sum = ChrCntl_AnimFrame_AddFrames(&mView, a, b, 0);
    ChrCntl_AnimFrameRef* difference = ChrCntl_AnimFrame_SubtractFrames(&mView, a, b, 0);
    ChrCntl_AnimFrameRef* half = ChrCntl_AnimFrame_SlerpFrames(&mView, a, b, 0.5f, 0);
    EXPECT_NEAR(sum->frame.transform[0].rotation.y, std::sin(0.4f), 1e-5f);
    EXPECT_NEAR(difference->frame.transform[0].rotation.y, std::sin(0.2f), 1e-5f);
    EXPECT_NEAR(half->frame.transform[0].rotation.y, std::sin(0.2f), 1e-5f);
}

// The masks are empty here: weights combine without a mask bit of their own.
TEST_F(FrameOpsTest, BlendShapeWeightsFollowEachOperation) {
    ChrCntl_AnimFrameRef* a = Frame({}, false, 0.0f);
    ChrCntl_AnimFrameRef* b = Frame({}, false, 0.0f);
    a->frame.blendShapeWeight[0] = 0.7f;
    b->frame.blendShapeWeight[0] = 0.6f;
    a->frame.blendShapeWeight[1] = 0.2f;
    b->frame.blendShapeWeight[1] = 0.6f;
    a->frame.blendShapeWeight[2] = 0.3f;  // beyond the view's two shapes
    ChrCntl_AnimFrameRef* add = ChrCntl_AnimFrame_AddFrames(&mView, a, b, 0);
    // 0.7 + 0.6 = 1.3 is clamped to 1, and below 0.2 - 0.6 = -0.4 is clamped to 0.
    EXPECT_EQ(add->frame.blendShapeWeight[0], 1.0f);
    ChrCntl_AnimFrameRef* sub = ChrCntl_AnimFrame_SubtractFrames(&mView, a, b, 0);
    EXPECT_EQ(sub->frame.blendShapeWeight[1], 0.0f);
    ChrCntl_AnimFrameRef* over = ChrCntl_AnimFrame_OverlayFrames(&mView, a, b, 0);
    EXPECT_EQ(over->frame.blendShapeWeight[1], 0.6f);
    ChrCntl_AnimFrameRef* blend = ChrCntl_AnimFrame_BlendedOverlayFrames(&mView, a, b, 0.5f);
    // Halfway from A's 0.2 to B's 0.6.
    EXPECT_FLOAT_EQ(blend->frame.blendShapeWeight[1], 0.4f);
    // 9 lies outside the clamped range, so no addition could produce it; a real sum here would be
    // 1.
    MarkFreeRecords([](ChrCntl_AnimFrame& f) { f.blendShapeWeight[0] = 9.0f; });
    ChrCntl_AnimFrameRef* gmOnly = ChrCntl_AnimFrame_AddFrames(&mView, a, b, kChrCntlTreeGmOnly);
    EXPECT_EQ(gmOnly->frame.blendShapeWeight[0], 9.0f);  // the record's own: weights untouched
}

TEST_F(FrameOpsTest, ScalingByZeroLeavesRestPoseOnCarriedChannels) {
    ChrCntl_AnimFrameRef* a = Frame({0, 2}, true, 3.0f, 0x00010000);
    a->frame.transform[0].rotation = AboutY(1.0f);
    a->frame.blendShapeWeight[0] = 0.8f;
    ChrCntl_AnimFrameRef* r = ChrCntl_AnimFrame_ScaleFrame(&mView, a, 0.0f, 0);
    for (const int slot : {0, 2}) {
        // Scaling to nothing still keeps the channel: its mask bit stays set and it carries the
        // rest pose, while slot 1 stays absent.
        EXPECT_TRUE(r->Mask().Has(slot));
        EXPECT_NEAR(r->frame.transform[slot].rotation.y, 0.0f, 1e-6f);
        EXPECT_NEAR(r->frame.transform[slot].rotation.w, 1.0f, 1e-6f);
        EXPECT_EQ(r->frame.transform[slot].translation.x, 0.0f);
    }
    EXPECT_FALSE(r->Mask().Has(1));
    EXPECT_EQ(r->frame.blendShapeWeight[0], 0.0f);
    EXPECT_EQ(r->frame.flags, 0x00010000u);
    // Scaling reads the same input again, so the first call must have left it alone. The weight
    // 0.8 * 2 is clamped to 1, but slot 2 goes from 5 to 10 and the movement from 30 to 60 without
    // a limit.
    ChrCntl_AnimFrameRef* doubled = ChrCntl_AnimFrame_ScaleFrame(&mView, a, 2.0f, 0);
    EXPECT_EQ(doubled->frame.blendShapeWeight[0], 1.0f);
    EXPECT_EQ(doubled->frame.transform[2].translation.x, 10.0f);
    EXPECT_EQ(doubled->frame.gameMovement.translation.x, 60.0f);
}

TEST_F(FrameOpsTest, SlerpOfEqualMasksAtZeroReproducesA) {
    ChrCntl_AnimFrameRef* a = Frame({1, 3}, true, 2.0f);
    ChrCntl_AnimFrameRef* b = Frame({1, 3}, true, 8.0f);
    a->frame.transform[1].rotation = AboutY(0.5f);
    ChrCntl_AnimFrameRef* r = ChrCntl_AnimFrame_SlerpFrames(&mView, a, b, 0.0f, 0);
    EXPECT_TRUE(r->Mask() == a->Mask());
    for (const int slot : {1, 3}) {
        EXPECT_FLOAT_EQ(r->frame.transform[slot].translation.x, a->frame.transform[slot].translation.x);
        EXPECT_FLOAT_EQ(r->frame.transform[slot].rotation.y, a->frame.transform[slot].rotation.y);
    }
    EXPECT_EQ(r->frame.gameMovement.translation.x, 20.0f);

    // 0x80 takes B's movement whatever the ratio; 0x200 leaves the record's.
    ChrCntl_AnimFrameRef* copied = ChrCntl_AnimFrame_SlerpFrames(&mView, a, b, 0.0f, kChrCntlTreeCopyGmOfB);
    EXPECT_EQ(copied->frame.gameMovement.translation.x, 80.0f);
    // A blend at 0.5 would give 50, halfway between 20 and 80, so -1 can only be the record's
    // earlier content.
    MarkFreeRecords([](ChrCntl_AnimFrame& f) { f.gameMovement = Translation(-1.0f, 0.0f, 0.0f); });
    ChrCntl_AnimFrameRef* untouched = ChrCntl_AnimFrame_SlerpFrames(&mView, a, b, 0.5f, kChrCntlTreeNoGm);
    EXPECT_EQ(untouched->frame.gameMovement.translation.x, -1.0f);
}

TEST_F(FrameOpsTest, MissingInputsGiveNullAndAnEmptyStackGivesTheFirstInput) {
    ChrCntl_AnimFrameRef* a = Frame({0}, false, 1.0f);
    EXPECT_EQ(ChrCntl_AnimFrame_AddFrames(&mView, a, nullptr, 0), nullptr);
    EXPECT_EQ(ChrCntl_AnimFrame_SlerpFrames(&mView, nullptr, a, 0.5f, 0), nullptr);
    EXPECT_EQ(ChrCntl_AnimFrame_ScaleFrame(&mView, nullptr, 1.0f, 0), nullptr);
    EXPECT_EQ(ChrCntl_AnimFrame_AdjustPose(&mView, nullptr, 1), nullptr);
    // Allocated before the loop below drains the stack, or there would be no record left for it.
    ChrCntl_AnimFrameRef* b = Frame({0}, true, 2.0f);
    while (ChrCntl_AnimFrame_AllocateFrame() != nullptr) {
    }
    // With no free record the operation hands back its first input itself, not a copy, so a result
    // may be the same record as an input.
    EXPECT_EQ(ChrCntl_AnimFrame_SubtractFrames(&mView, a, b, 0), a);
    EXPECT_EQ(a->frame.transform[0].translation.x, 1.0f);  // untouched
    // B carries movement, so a subtraction that had run would have set this bit.
    EXPECT_FALSE(a->Mask().Has(kChrCntlGameMovementBit));
    EXPECT_EQ(ChrCntl_AnimFrame_ScaleFrame(&mView, b, 0.5f, 0), b);
}

TEST_F(FrameOpsTest, AdjustPoseAppliesTheFirstMatchingAdjustment) {
    ChrCntl_PoseDelta_s turn;
    turn.rotation[1] = std::sin(0.25f);
    turn.rotation[3] = std::cos(0.25f);
    turn.translation[0] = 1.0f;
    turn.boneIdx = 1;
    ChrCntl_PoseDelta_s shift;  // w exactly 1: translation only
    shift.translation[2] = 2.0f;
    shift.boneIdx = 2;
    ChrCntl_PoseDelta_s outside;
    // Far above the 130 channels a frame can have; the adjustment must pass over it and still
    // apply the others.
    outside.boneIdx = 400;
    // Two adjustments share id 7. The first moves slot 2 by 2 in z; running the second as well
    // would add 4 more and give 6.
    mCharacter.poseAdjustments = {{7, {turn, shift, outside}}, {7, {shift, shift}}};
    ChrCntl_AnimFrameRef* f = Frame({1, 2}, false, 0.0f);
    f->frame.transform[2].rotation = AboutY(0.3f);
    // Works in place and returns the same record, unlike the operations above that fill a new one.
    EXPECT_EQ(ChrCntl_AnimFrame_AdjustPose(&mView, f, 7), f);
    EXPECT_NEAR(f->frame.transform[1].rotation.y, std::sin(0.25f), 1e-6f);
    // Slot 1 starts at x = 1 and the delta adds 1.
    EXPECT_EQ(f->frame.transform[1].translation.x, 2.0f);
    EXPECT_FLOAT_EQ(f->frame.transform[2].rotation.y, std::sin(0.15f));
    // The delta is added as it stands, not turned by the slot's own 0.3 radian rotation, so z is
    // exactly 2.
    EXPECT_EQ(f->frame.transform[2].translation.z, 2.0f);
    EXPECT_EQ(ChrCntl_AnimFrame_AdjustPose(&mView, f, 8), f);  // no such adjustment: unchanged
    EXPECT_EQ(f->frame.transform[2].translation.z, 2.0f);
}

}  // namespace
