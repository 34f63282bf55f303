// Blend, VariableBlend and VariableBlendPose nodes.
#include <algorithm>

#include "animation/qrt_runtime/anim_nodes.h"
#include "animation/qrt_runtime/anim_select.h"
#include "animation/qrt_runtime/frame_ops.h"

namespace {

// Under either of these flags a re-timed child keeps the frame number it was given and the view is
// told of no shift.
constexpr std::uint32_t kBlendNoShiftFlags = kChrCntlTreeLengthPass | kChrCntlTreeOverlay;

// The length both children are stretched or squeezed to. For 20 and 40 frames at interp 0.25 it is
// 25 when lengths are interpolated and 40 when the longer one wins.
float CommonLength(float na, float nb, float interp, bool interpolateLengths) {
    if (!interpolateLengths) {
        return na > nb ? na : nb;
    }
    return na + interp * (nb - na);
}

// Where a re-timed child plays: the same fraction of the new length, the shift told to the view.
float RetimedFrame(float length, float frameNum, float nodeLength, float frameRateScale, std::uint32_t flags) {
    // Tested first, so a previous state is rescaled even when one of the no-shift flags is set
    // too. It returns before the view is told anything, because only the current state may add to
    // the shift.
    if ((flags & kChrCntlTreePrevState) != 0) {
        return (frameNum / nodeLength) * length;
    }
    if ((flags & kBlendNoShiftFlags) != 0) {
        return frameNum;
    }
    // With a node length of 20, a new length of 30 and frame 10, the child plays at 15. The shift
    // of 5 is divided by frameRateScale before it is reported, so at scale 2 the view gets 2.5.
    const float f = length * (frameNum / nodeLength);
    ChrCntl_AnimView_AddNumFramesFrameRateAdjust((f - frameNum) / frameRateScale);
    return f;
}

// Brings both children to one length, evaluates them at the same fraction of it and slerps the two
// frames. When that length differs from the one stored for the node, the view is told, so that
// later evaluations divide by the right number.
ChrCntl_AnimFrameRef* BlendChildren(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                    ChrCntl_InstVars* vars, float frameNum, float prevFrameNum, std::uint32_t flags,
                                    float interp, float frameRateScale, bool interpolateLengths) {
    if (node->numChildren < 2) {
        return nullptr;
    }
    const ChrCntl_AnimNode_s* childA = node->Child(0);
    const ChrCntl_AnimNode_s* childB = node->Child(1);
    const float n = ChrCntl_AnimTree_StoredNumFrames(node, vars);
    float na = ChrCntl_AnimTree_StoredNumFrames(childA, vars);
    float nb = ChrCntl_AnimTree_StoredNumFrames(childB, vars);
    // The factor may lie outside 0 to 1, as the variable blends store it without a limit. Anything
    // at or past an end plays one child at its own length and takes no second record from the
    // stack. With n 30, a child of 20 frames and frame 15, the child is played at 10.
    if (interp <= 0.0f || interp >= 1.0f) {
        const ChrCntl_AnimNode_s* only = interp <= 0.0f ? childA : childB;
        const float length = interp <= 0.0f ? na : nb;
        const float f = RetimedFrame(length, frameNum, n, frameRateScale, flags);
        const float p = (prevFrameNum / n) * length;
        ChrCntl_AnimFrameRef* frame = AnimTree_Evaluate(view, only, vars, f, p, flags, frameRateScale);
        if (n != length) {
            static_cast<void>(ChrCntl_AnimView_ChangeNumFrames(view, node, vars, length, n, f, flags));
        }
        return frame;
    }
    ChrCntl_AnimFrameRef* a = nullptr;
    ChrCntl_AnimFrameRef* b = nullptr;
    // Equal lengths need no re-timing, so both children take the frame numbers as they are and the
    // length pass is left out.
    if (na == nb) {
        a = AnimTree_Evaluate(view, childA, vars, frameNum, prevFrameNum, flags, frameRateScale);
        b = AnimTree_Evaluate(view, childB, vars, frameNum, prevFrameNum, flags, frameRateScale);
    } else {
        // A first estimate from the lengths stored so far. For 20 and 40 frames at interp 0.25 it
        // is 25, which gives the children the ratios 1.25 and 0.625.
        float required = CommonLength(na, nb, interp, interpolateLengths);
        // The children may change their lengths while they play; a pass that yields no frames settles them.
        ChrCntl_AnimFrame_ReleaseFrame(ChrCntl_AnimFrame_AdjustFrameRate(
            view, childA, vars, frameNum, prevFrameNum, flags | kChrCntlTreeLengthPass, required / na, frameRateScale));
        ChrCntl_AnimFrame_ReleaseFrame(ChrCntl_AnimFrame_AdjustFrameRate(
            view, childB, vars, frameNum, prevFrameNum, flags | kChrCntlTreeLengthPass, required / nb, frameRateScale));
        // The lengths are read again because the pass above may have changed them. The common
        // length and both ratios must come from these new values, or the two children would drift
        // out of step.
        na = ChrCntl_AnimTree_StoredNumFrames(childA, vars);
        nb = ChrCntl_AnimTree_StoredNumFrames(childB, vars);
        required = CommonLength(na, nb, interp, interpolateLengths);
        const float f = RetimedFrame(required, frameNum, n, frameRateScale, flags);
        const float p = required * (prevFrameNum / n);
        a = ChrCntl_AnimFrame_AdjustFrameRate(view, childA, vars, f, p, flags, required / na, frameRateScale);
        b = ChrCntl_AnimFrame_AdjustFrameRate(view, childB, vars, f, p, flags, required / nb, frameRateScale);
        // Comes after both children have been evaluated and is given the old length n together
        // with the new one, as f was derived from that pair.
        if (required != n) {
            static_cast<void>(ChrCntl_AnimView_ChangeNumFrames(view, node, vars, required, n, f, flags));
        }
    }
    ChrCntl_AnimFrameRef* result = ChrCntl_AnimFrame_SlerpFrames(view, a, b, interp, flags);
    // The slerp may hand back a itself as the result. Releasing it then would free a record the
    // caller is about to use, so a goes back only when the result is another record.
    if (result != a) {
        ChrCntl_AnimFrame_ReleaseFrame(a);
    }
    ChrCntl_AnimFrame_ReleaseFrame(b);
    return result;
}

// Evaluates both children even where one length would decide, then applies the same rules as
// BlendChildren for factors at or past an end. Fewer than two children count as one frame.
float NumFramesBlendChildren(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node, ChrCntl_InstVars* vars,
                             float interp, bool interpolateLengths) {
    if (node->numChildren < 2) {
        return 1.0f;
    }
    const float na = ChrCntl_AnimTree_EvalNumFrames(view, node->Child(0), vars);
    const float nb = ChrCntl_AnimTree_EvalNumFrames(view, node->Child(1), vars);
    if (!interpolateLengths) {
        return na > nb ? na : nb;
    }
    if (interp <= 0.0f || na == nb) {
        return na;
    }
    if (interp >= 1.0f) {
        return nb;
    }
    return na + interp * (nb - na);
}

// Reads the slot that AnimTree_variablesBlendFn wrote. Without info the factor is 0, which selects
// the first child.
float StoredFactor(const ChrCntl_AnimNode_s* node, ChrCntl_InstVars* vars) {
    const auto* info = node->InfoAs<ChrCntl_VariableBlendInfo>();
    return info != nullptr ? vars->Get(info->interpInstVarIndex) : 0.0f;
}

// The factor from the variable (refreshed at every evaluation), then the blend.
ChrCntl_AnimFrameRef* VariableBlend(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                    ChrCntl_InstVars* vars, float frameNum, float prevFrameNum, std::uint32_t flags,
                                    float frameRateScale, bool interpolateLengths) {
    if (node->info == nullptr) {
        return nullptr;
    }
    // Must come before StoredFactor below: the factor passed on is read back from the slot this
    // call fills.
    AnimTree_variablesBlendFn(view, node, vars);
    return BlendChildren(view, node, vars, frameNum, prevFrameNum, flags, StoredFactor(node, vars), frameRateScale,
                         interpolateLengths);
}

}  // namespace

void AnimTree_variablesBlendFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node, ChrCntl_InstVars* vars) {
    const auto* info = node->InfoAs<ChrCntl_VariableBlendInfo>();
    if (info == nullptr) {
        return;
    }
    // Stored without a limit, so a value beyond the range stays beyond 0 or 1 and the blend
    // recognises it as an end.
    vars->Set(info->interpInstVarIndex,
              ChrCntl_VariableToFactor(ChrCntl_Variable_EvalValue(info->varIndex, view), info->startVal, info->range,
                                       false));
}

void AnimTree_variablesBlendPoseFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                   ChrCntl_InstVars* vars) {
    AnimTree_variablesBlendFn(view, node, vars);
}

ChrCntl_AnimFrameRef* AnimTree_BlendFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                       ChrCntl_InstVars* vars, float frameNum, float prevFrameNum, std::uint32_t flags,
                                       float frameRateScale) {
    const auto* info = node->InfoAs<ChrCntl_BlendInfo>();
    if (info == nullptr) {
        return nullptr;
    }
    return BlendChildren(view, node, vars, frameNum, prevFrameNum, flags, info->interp, frameRateScale, true);
}

ChrCntl_AnimFrameRef* AnimTree_VariableBlendFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                               ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                               std::uint32_t flags, float frameRateScale) {
    return VariableBlend(view, node, vars, frameNum, prevFrameNum, flags, frameRateScale, true);
}

ChrCntl_AnimFrameRef* AnimTree_VariableBlendPoseFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                                   ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                                   std::uint32_t flags, float frameRateScale) {
    return VariableBlend(view, node, vars, frameNum, prevFrameNum, flags, frameRateScale, false);
}

float AnimTree_numFramesBlendFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node, ChrCntl_InstVars* vars) {
    const auto* info = node->InfoAs<ChrCntl_BlendInfo>();
    return NumFramesBlendChildren(view, node, vars, info != nullptr ? info->interp : 0.0f, true);
}

float AnimTree_numFramesVariableBlendFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                        ChrCntl_InstVars* vars) {
    return NumFramesBlendChildren(view, node, vars, StoredFactor(node, vars), true);
}

float AnimTree_numFramesVariableBlendPoseFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                            ChrCntl_InstVars* vars) {
    return NumFramesBlendChildren(view, node, vars, StoredFactor(node, vars), false);
}

// Maps startVal to 0 and startVal + range to 1. With startVal 10 and range 20, a value of 25 gives
// 0.75 and a value of 40 gives 1.5, or 1 when limit is set. A negative range works too and makes
// the factor fall as the value rises.
float ChrCntl_VariableToFactor(float value, float startVal, float range, bool limit) {
    if (range == 0.0f) {
        return value >= startVal ? 1.0f : 0.0f;  // a step at startVal rather than a division by zero
    }
    const float factor = (value - startVal) / range;
    return limit ? std::clamp(factor, 0.0f, 1.0f) : factor;
}
