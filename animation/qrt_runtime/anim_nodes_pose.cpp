// Add, Subtract, Scale, VariableScale, ScaleGMTrans, Overlay and AdjustPose nodes.
#include <cmath>

#include "animation/qrt_runtime/anim_nodes.h"
#include "animation/qrt_runtime/anim_select.h"
#include "animation/qrt_runtime/frame_ops.h"
#include "animation/qrt_runtime/game_movement.h"

namespace {

// Largest gap, bound included, that LoopedChild still takes for rounding when it rebuilds the
// previous frame.
constexpr float kPrevFrameRounding = 1.1920929e-07f;

// A child of Add or Subtract loops on its own length.
ChrCntl_AnimFrameRef* LoopedChild(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* child,
                                  ChrCntl_InstVars* vars, float frameNum, float prevFrameNum, std::uint32_t flags,
                                  float frameRateScale) {
    // The parent's frame is wrapped on the child's stored length, and the step is then taken back
    // from the wrapped frame. With length 20, frame 25 and previous frame 24, f is 5 and p is 4.
    // Across the seam, frame 20.5 after 19.5 gives f = 0.5 and p = -0.5: the step stays 1, and p
    // may be negative.
    const float length = ChrCntl_AnimTree_StoredNumFrames(child, vars);
    const float f = ChrCntl_AnimTree_CycleWrap(frameNum, length);
    float p = f - (frameNum - prevFrameNum);
    // Applies while frameNum is still below the child's length. After a wrap p differs from
    // prevFrameNum by the wrapped distance, and that difference has to stay.
    if (frameNum < length && std::fabs(p - prevFrameNum) <= kPrevFrameRounding) {
        p = prevFrameNum;  // the subtraction's rounding error is not a step
    }
    return AnimTree_Evaluate(view, child, vars, f, p, flags, frameRateScale);
}

// Yields a + b or a - b for two children, and a + (b - c) or a - (b - c) for three; a child past
// the third is not evaluated. The caller takes over the returned frame, while the intermediate
// frames are released here. Fewer than two children give null.
ChrCntl_AnimFrameRef* Combine(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node, ChrCntl_InstVars* vars,
                              float frameNum, float prevFrameNum, std::uint32_t flags, float frameRateScale,
                              bool subtract) {
    if (node->numChildren < 2) {
        return nullptr;
    }
    ChrCntl_AnimFrameRef* a = LoopedChild(view, node->Child(0), vars, frameNum, prevFrameNum, flags, frameRateScale);
    ChrCntl_AnimFrameRef* b = LoopedChild(view, node->Child(1), vars, frameNum, prevFrameNum, flags, frameRateScale);
    ChrCntl_AnimFrameRef* c = node->numChildren > 2
                                  ? LoopedChild(view, node->Child(2), vars, frameNum, prevFrameNum, flags, frameRateScale)
                                  : nullptr;
    // With two children c and bMinusC stay null, and b itself is the second operand.
    ChrCntl_AnimFrameRef* bMinusC = nullptr;
    ChrCntl_AnimFrameRef* second = b;
    if (node->numChildren > 2) {
        bMinusC = ChrCntl_AnimFrame_SubtractFrames(view, b, c, flags);
        second = bMinusC;
    }
    ChrCntl_AnimFrameRef* result = subtract ? ChrCntl_AnimFrame_SubtractFrames(view, a, second, flags)
                                            : ChrCntl_AnimFrame_AddFrames(view, a, second, flags);
    // A frame operation may hand back one of its inputs, so a frame that is also the result is
    // skipped; the caller still needs it.
    for (ChrCntl_AnimFrameRef* used : {a, b, c, bMinusC}) {
        if (used != result) {
            ChrCntl_AnimFrame_ReleaseFrame(used);
        }
    }
    return result;
}

// Serves both scale nodes. They must have checked that a child exists, because Child(0) is taken
// here without a test.
ChrCntl_AnimFrameRef* ScaleChild(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node, ChrCntl_InstVars* vars,
                                 float frameNum, float prevFrameNum, std::uint32_t flags, float frameRateScale,
                                 float factor) {
    ChrCntl_AnimFrameRef* frame =
        AnimTree_Evaluate(view, node->Child(0), vars, frameNum, prevFrameNum, flags, frameRateScale);
    ChrCntl_AnimFrameRef* scaled = ChrCntl_AnimFrame_ScaleFrame(view, frame, factor, flags);
    // When scaling returned another frame, the child's own frame is no longer needed. When it
    // returned the same one, a release would take away the frame being returned.
    if (scaled != frame) {
        ChrCntl_AnimFrame_ReleaseFrame(frame);
    }
    return scaled;
}

}  // namespace

ChrCntl_AnimFrameRef* AnimTree_AddFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                     ChrCntl_InstVars* vars, float frameNum, float prevFrameNum, std::uint32_t flags,
                                     float frameRateScale) {
    return Combine(view, node, vars, frameNum, prevFrameNum, flags, frameRateScale, false);
}

ChrCntl_AnimFrameRef* AnimTree_SubtractFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                          ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                          std::uint32_t flags, float frameRateScale) {
    return Combine(view, node, vars, frameNum, prevFrameNum, flags, frameRateScale, true);
}

ChrCntl_AnimFrameRef* AnimTree_ScaleFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                       ChrCntl_InstVars* vars, float frameNum, float prevFrameNum, std::uint32_t flags,
                                       float frameRateScale) {
    const auto* info = node->InfoAs<ChrCntl_ScaleInfo>();
    if (node->numChildren <= 0 || info == nullptr) {
        return nullptr;
    }
    // The stored factor goes through as it is, without the 0 to 1 limit that the variable scale
    // applies.
    return ScaleChild(view, node, vars, frameNum, prevFrameNum, flags, frameRateScale, info->factor);
}

ChrCntl_AnimFrameRef* AnimTree_VariableScaleFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                               ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                               std::uint32_t flags, float frameRateScale) {
    const auto* info = node->InfoAs<ChrCntl_VariableScaleInfo>();
    if (node->numChildren <= 0 || info == nullptr) {
        return nullptr;
    }
    // The final argument limits the factor to 0 to 1, so the variable can fade the child's frame
    // but not enlarge it. With startVal 2 and range 4, a value of 3 gives 0.25 and a value of 10
    // gives 1.
    const float factor =
        ChrCntl_VariableToFactor(ChrCntl_Variable_EvalValue(info->varIndex, view), info->startVal, info->range, true);
    return ScaleChild(view, node, vars, frameNum, prevFrameNum, flags, frameRateScale, factor);
}

ChrCntl_AnimFrameRef* AnimTree_ScaleGMTransFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                              ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                              std::uint32_t flags, float frameRateScale) {
    const auto* info = node->InfoAs<ChrCntl_GameMovementTranslationScaleInfo>();
    if (node->numChildren <= 0 || info == nullptr) {
        return nullptr;
    }
    // Set before the child is evaluated, so the scale is in the view while the nodes below run. It
    // replaces the earlier x, y and z instead of multiplying them, and keeps w.
    view->scaleGMTranslation = cVector(info->x, info->y, info->z, view->scaleGMTranslation.w);
    ChrCntl_AnimFrameRef* frame =
        AnimTree_Evaluate(view, node->Child(0), vars, frameNum, prevFrameNum, flags, frameRateScale);
    // The scale is applied in place to the game movement of the child's frame, so the same frame
    // is returned and nothing is released.
    if (frame != nullptr) {
        ChrCntl_GameMovement_ScaleTranslation(&frame->frame.gameMovement, info->x, info->y, info->z);
    }
    return frame;
}

ChrCntl_AnimFrameRef* AnimTree_OverlayFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                         ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                         std::uint32_t flags, float frameRateScale) {
    if (node->numChildren < 2) {
        return nullptr;
    }
    // The overlay child loops on its own length while the base gets frameNum unchanged: at frame
    // 25 an overlay of 20 frames is read at frame 5.
    const float overlayFrame =
        ChrCntl_AnimTree_CycleWrap(frameNum, ChrCntl_AnimTree_StoredNumFrames(node->Child(1), vars));
    ChrCntl_AnimFrameRef* a = AnimTree_Evaluate(view, node->Child(0), vars, frameNum, prevFrameNum, flags, frameRateScale);
    // The overlay flag goes to this child alone. Among its effects, a VariableFrameRate node below
    // it neither shifts its frame nor reports an adjustment.
    ChrCntl_AnimFrameRef* b = AnimTree_Evaluate(view, node->Child(1), vars, overlayFrame, prevFrameNum,
                                                flags | kChrCntlTreeOverlay, frameRateScale);
    ChrCntl_AnimFrameRef* result = ChrCntl_AnimFrame_OverlayFrames(view, a, b, flags);
    // The overlay may have been written into a, in which case a is the result and belongs to the
    // caller.
    if (result != a) {
        ChrCntl_AnimFrame_ReleaseFrame(a);
    }
    ChrCntl_AnimFrame_ReleaseFrame(b);
    return result;
}

float AnimTree_numFramesOverlayFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                  ChrCntl_InstVars* vars) {
    if (node->numChildren <= 0) {
        return 1.0f;
    }
    const float base = ChrCntl_AnimTree_EvalNumFrames(view, node->Child(0), vars);
    if (node->numChildren < 2) {
        return base;
    }
    const float overlay = ChrCntl_AnimTree_EvalNumFrames(view, node->Child(1), vars);
    // The shorter child sets the node's length: a base of 60 and an overlay of 40 give 40.
    return overlay < base ? overlay : base;
}

ChrCntl_AnimFrameRef* AnimTree_AdjustPoseFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                            ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                            std::uint32_t flags, float frameRateScale) {
    const auto* info = node->InfoAs<ChrCntl_AdjustPoseInfo>();
    // The children are first played as a sequence, and the adjustment then works on the finished
    // frame. Without an info record that frame is returned unadjusted.
    ChrCntl_AnimFrameRef* frame =
        ChrCntl_AnimTree_SequenceWalk(view, node, vars, frameNum, prevFrameNum, flags, frameRateScale);
    return info != nullptr ? ChrCntl_AnimFrame_AdjustPose(view, frame, info->adjustmentId) : frame;
}
