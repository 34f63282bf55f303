// FrameRate, FrameRateInt, VariableFrameRate, FrameRange, Reverse and Repeat nodes.
#include <algorithm>
#include <cmath>

#include "animation/qrt_runtime/anim_nodes.h"

namespace {

// Stored in place of 1 / speed when the speed is exactly 0, which avoids the division.
constexpr float kStandStillFactor = 1000.0f;
// Upper limit of the stored factor, reached by positive speeds of 0.0001 and below.
constexpr float kSlowestFactor = 10000.0f;
// Any one of these flags makes AnimTree_VariableFrameRateFn keep the frame it was given and report
// no adjustment.
constexpr std::uint32_t kRateNoShiftFlags = kChrCntlTreePrevState | kChrCntlTreeLengthPass | kChrCntlTreeOverlay;

// Without a child or a child record the length counts as whole frames.
bool FractionalLength(const ChrCntl_AnimNode_s* child) {
    const auto* info = child != nullptr ? static_cast<const ChrCntl_RateChildInfo*>(child->childInfo) : nullptr;
    return info != nullptr && info->fractionalLength != 0;
}

// A node without a record plays at factor 1, unchanged.
float RateFactor(const ChrCntl_AnimNode_s* node) {
    const auto* info = node->InfoAs<ChrCntl_FrameRateInfo>();
    return info != nullptr ? info->factor : 1.0f;
}

// The stretched length of a variable rate: whole frames by truncation unless the child keeps fractions.
float VariableRateLength(float childLength, float scale, bool fractional) {
    // For whole frames the gaps between frames are stretched, not their count, so one frame stays
    // one frame at any finite scale. A child of 30 at scale 1.5 gives 29 * 1.5 + 1 = 44.5, cut to
    // 44; with fractions kept it gives 45.
    const float length = fractional ? childLength * scale : std::trunc((childLength - 1.0f) * scale + 1.0f);
    // A length of 0 is raised to 1, since node lengths are used as divisors.
    return length == 0.0f ? 1.0f : length;
}

}  // namespace

ChrCntl_AnimFrameRef* AnimTree_FrameRateFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                           ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                           std::uint32_t flags, float frameRateScale) {
    // The child is handed over unevaluated: the rate helper receives the frame numbers and the
    // factor together and returns the frame.
    return node->numChildren > 0 ? ChrCntl_AnimFrame_AdjustFrameRate(view, node->Child(0), vars, frameNum, prevFrameNum,
                                                                     flags, RateFactor(node), frameRateScale)
                                 : nullptr;
}

ChrCntl_AnimFrameRef* AnimTree_FrameRateIntFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                              ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                              std::uint32_t flags, float frameRateScale) {
    return node->numChildren > 0 ? ChrCntl_AnimFrame_AdjustFrameRateInt(view, node->Child(0), vars, frameNum,
                                                                        prevFrameNum, flags, RateFactor(node),
                                                                        frameRateScale)
                                 : nullptr;
}

float AnimTree_numFramesFrameRateFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                    ChrCntl_InstVars* vars) {
    if (node->numChildren <= 0) {
        return 1.0f;
    }
    const float childLength = ChrCntl_AnimTree_EvalNumFrames(view, node->Child(0), vars);
    const float factor = RateFactor(node);
    float length = 0.0f;
    if (!FractionalLength(node->Child(0))) {
        // Stretches the gaps between frames as VariableRateLength does, but rounds instead of
        // cutting: 30 frames at factor 1.5 give 44.5 and so 45, where the variable rate gives 44.
        const float x = factor * (childLength - 1.0f) + 1.0f;
        length = std::trunc(x);
        if (x - length >= 0.5f) {
            length += 1.0f;  // half rounds up
        }
    } else {
        length = factor * childLength;
    }
    return length == 0.0f ? 1.0f : length;
}

void AnimTree_variablesFrameRateFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                   ChrCntl_InstVars* vars) {
    const auto* info = node->InfoAs<ChrCntl_VariableFrameRateInfo>();
    if (info == nullptr) {
        return;
    }
    const float speed = ChrCntl_Variable_EvalValue(info->varIndex, view);
    // The factor stretches length, so it is the inverse of speed: speed 2 stores 0.5 and halves
    // the child's time, speed 0.5 stores 2 and doubles it.
    vars->Set(info->scaleFactorInstVarIndex, speed == 0.0f ? kStandStillFactor : std::min(1.0f / speed, kSlowestFactor));
}

ChrCntl_AnimFrameRef* AnimTree_VariableFrameRateFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                                   ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                                   std::uint32_t flags, float frameRateScale) {
    const auto* info = node->InfoAs<ChrCntl_VariableFrameRateInfo>();
    if (node->numChildren <= 0 || info == nullptr) {
        return nullptr;
    }
    // A node that is not continuous reads its variable at a cycle restart and keeps that rate for
    // the rest of the cycle. The update must come before the slot is read below.
    if (info->continuous != 0 || ChrCntl_AnimTree_CycleRestarted(frameNum, prevFrameNum, flags)) {
        AnimTree_variablesFrameRateFn(view, node, vars);
    }
    const float scale = vars->Get(info->scaleFactorInstVarIndex);
    // required is the length that the present scale asks for, while n is the length stored for
    // this node so far. They differ when the scale has changed since n was stored.
    const float required = VariableRateLength(ChrCntl_AnimTree_StoredNumFrames(node->Child(0), vars), scale,
                                              FractionalLength(node->Child(0)));
    const float n = ChrCntl_AnimTree_StoredNumFrames(node, vars);
    float f = frameNum;
    if ((flags & kRateNoShiftFlags) == 0) {
        // Keeps the same fraction of the cycle under the new length: frame 10 of 40 becomes frame
        // 15 of 60. The shift of 5 is reported divided by frameRateScale, so a scale of 0.5
        // reports 10.
        f = required * (frameNum / n);
        ChrCntl_AnimView_AddNumFramesFrameRateAdjust((f - frameNum) / frameRateScale);
    }
    ChrCntl_AnimFrameRef* frame =
        ChrCntl_AnimFrame_AdjustFrameRate(view, node->Child(0), vars, f, prevFrameNum, flags, scale, frameRateScale);
    // Announces the new length after the child has been evaluated. The frame it returns is
    // dropped, because f has already been used.
    static_cast<void>(ChrCntl_AnimView_ChangeNumFrames(view, node, vars, required, n, f, flags));
    return frame;
}

float AnimTree_numFramesVariableFrameRateFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                            ChrCntl_InstVars* vars) {
    const auto* info = node->InfoAs<ChrCntl_VariableFrameRateInfo>();
    if (node->numChildren <= 0 || info == nullptr) {
        return 1.0f;
    }
    const float childLength = ChrCntl_AnimTree_EvalNumFrames(view, node->Child(0), vars);
    // Uses the factor in the slot and does not read the variable, so the length agrees with the
    // rate a node that is not continuous is holding.
    return VariableRateLength(childLength, vars->Get(info->scaleFactorInstVarIndex), FractionalLength(node->Child(0)));
}

ChrCntl_AnimFrameRef* AnimTree_FrameRangeFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                            ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                            std::uint32_t flags, float frameRateScale) {
    const auto* info = node->InfoAs<ChrCntl_FrameRangeInfo>();
    if (node->numChildren <= 0 || info == nullptr) {
        return nullptr;
    }
    // Frames count from startFrame and stop at endFrame: with a range of 10 to 20, frame 5 reads
    // 15 and frame 15 stays at 20.
    const float f = std::min(frameNum + info->startFrame, info->endFrame);
    return AnimTree_Evaluate(view, node->Child(0), vars, f, prevFrameNum, flags, frameRateScale);
}

float AnimTree_numFramesFrameRangeFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                     ChrCntl_InstVars* vars) {
    const auto* info = node->InfoAs<ChrCntl_FrameRangeInfo>();
    if (node->numChildren <= 0 || info == nullptr) {
        return 1.0f;
    }
    const float childLength = ChrCntl_AnimTree_EvalNumFrames(view, node->Child(0), vars);
    // Both ends of the range belong to it, so 10 to 20 is 11 frames. A shorter child limits the
    // length to its own.
    return std::min(1.0f + info->endFrame - info->startFrame, childLength);
}

ChrCntl_AnimFrameRef* AnimTree_ReverseFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                         ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                         std::uint32_t flags, float frameRateScale) {
    if (node->numChildren <= 0) {
        return nullptr;
    }
    // Mirrors both frame numbers around the last frame: with 31 frames, frame 5 after 4 becomes 25
    // after 26.
    const float last = ChrCntl_AnimTree_StoredNumFrames(node, vars) - 1.0f;
    // The flag is flipped and not set, so a Reverse inside another Reverse runs forward again.
    return ChrCntl_AnimTree_SequenceWalk(view, node, vars, last - frameNum, last - prevFrameNum,
                                         flags ^ kChrCntlTreeReversed, frameRateScale);
}

// Plays its children as a sequence 1 + repeats times within the node's length. The slot holds the
// extra plays, so 0 means one pass. A new count is settled when the cycle restarts.
ChrCntl_AnimFrameRef* AnimTree_RepeatFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                        ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                        std::uint32_t flags, float frameRateScale) {
    const auto* info = node->InfoAs<ChrCntl_RepeatInfo>();
    if (info == nullptr) {
        return nullptr;
    }
    const std::int32_t slot = info->numRepeatsInstVarIndex;
    if (ChrCntl_AnimTree_CycleRestarted(frameNum, prevFrameNum, flags)) {
        // Read before the slot is overwritten, because the stored length was built with the old
        // count and one pass can only be recovered from it.
        const float previous = vars->Get(slot);
        // When the maximum does not exceed the minimum, the minimum is used and no random number
        // is drawn.
        const float repeats =
            info->maxNumRepeats > info->minNumRepeats
                ? info->minNumRepeats + ChrCntl_RandFloatZeroToOne() * (1.0f + info->maxNumRepeats - info->minNumRepeats)
                : info->minNumRepeats;
        vars->Set(slot, repeats);
        if (repeats != previous) {
            const float n = ChrCntl_AnimTree_StoredNumFrames(node, vars);
            // A length of 60 with 1 repeat holds passes of 30 frames; changing to 2 repeats makes
            // the new length 90. An unchanged count leaves the length and the frame as they are.
            const float cycle = n / (1.0f + previous);
            frameNum = ChrCntl_AnimView_ChangeNumFrames(view, node, vars, cycle * (1.0f + repeats), n, frameNum, flags);
        }
    }
    // The length and the count are read again here, after a possible change, so that they belong
    // together.
    const float perCycle = ChrCntl_AnimTree_StoredNumFrames(node, vars) / (1.0f + vars->Get(slot));
    // Both frames are wrapped on one pass: with passes of 30, frame 31 after 29 becomes 1 after
    // 29. The previous frame can therefore be the larger one where a pass begins again.
    const float f = ChrCntl_AnimTree_CycleWrap(frameNum, perCycle);
    const float p = ChrCntl_AnimTree_CycleWrap(prevFrameNum, perCycle);
    return ChrCntl_AnimTree_SequenceWalk(view, node, vars, f, p, flags, frameRateScale);
}

float AnimTree_numFramesRepeatFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                 ChrCntl_InstVars* vars) {
    const auto* info = node->InfoAs<ChrCntl_RepeatInfo>();
    const float cycle = AnimTree_numFramesSumChildrenFn(view, node, vars);
    // One pass is the sum of the children's lengths. The count comes from the slot and is not
    // drawn here, so asking for the length does not change it.
    return info != nullptr ? cycle * (1.0f + vars->Get(info->numRepeatsInstVarIndex)) : cycle;
}
