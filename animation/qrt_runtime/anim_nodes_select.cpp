// RandomSelect, VariableSelect and VariableSelectFrame nodes.
#include <algorithm>
#include <cmath>

#include "animation/qrt_runtime/anim_nodes.h"
#include "animation/qrt_runtime/anim_select.h"
#include "animation/qrt_runtime/frame_ops.h"

namespace {

using SelectChildFn = std::int32_t (*)(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                       ChrCntl_InstVars* vars);

// Instance variables are floats, so a stored child index is cut back to an integer on reading.
std::int32_t SelectedChild(ChrCntl_InstVars* vars, std::int32_t slot) {
    return static_cast<std::int32_t>(vars->Get(slot));
}

// A nonzero selectFlags bars the child chosen last time, which is still in the slot because
// SelectFn overwrites it after this call. The info record is read unchecked;
// AnimTree_RandomSelectFn has tested it.
std::int32_t SelectRandomChild(ChrCntl_AnimViewInfo_s*, const ChrCntl_AnimNode_s* node, ChrCntl_InstVars* vars) {
    const auto* info = node->InfoAs<ChrCntl_SelectRandomInfo>();
    return ChrCntl_ChooseByWeight(node, SelectedChild(vars, info->selectedChildInstVarIndex),
                                  info->selectFlags != 0, ChrCntl_RandFloatZeroToOne());
}

// Picks the first child whose range holds the variable's value. Both ends count, so with ranges 0
// to 1 and 1 to 2 a value of 1 goes to the earlier child. A child without a range is passed over,
// and a value in no range selects child 0.
std::int32_t SelectVariableChild(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node, ChrCntl_InstVars*) {
    const auto* info = node->InfoAs<ChrCntl_VariableRangeInfo>();
    const float value = ChrCntl_Variable_EvalValue(info->varIndex, view);
    for (std::int32_t i = 0; i < node->numChildren; ++i) {
        const ChrCntl_AnimNode_s* child = node->Child(i);
        const auto* range =
            child != nullptr ? static_cast<const ChrCntl_VariableSelectRangeInfo*>(child->childInfo) : nullptr;
        if (range != nullptr && range->min <= value && value <= range->max) {
            return i;
        }
    }
    return 0;
}

// Plays the child whose index is kept in slot sel, choosing a new one when a change is due. With a
// positive duration, the start of the new child is blended with the outgoing child's pose, held at
// the frame where it was left. The view carries the outgoing child and frame between calls.
ChrCntl_AnimFrameRef* SelectFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node, ChrCntl_InstVars* vars,
                               float frameNum, float prevFrameNum, std::uint32_t flags, SelectChildFn selectChildFn,
                               bool selectEveryFrame, float frameRateScale, float duration, std::int32_t sel) {
    const std::int32_t n = node->numChildren;
    // This also covers a node without children, since no index is below zero children. Past this
    // point n is at least 1.
    if (SelectedChild(vars, sel) >= n || SelectedChild(vars, sel) < 0) {
        return nullptr;
    }
    bool changeAnim = selectEveryFrame || ChrCntl_AnimTree_CycleRestarted(frameNum, prevFrameNum, flags);
    // A view of more than one frame that has not moved keeps its selection, even for a node that
    // selects on every frame.
    if (view->numFrames > 1.0f && view->frameNum == view->prevFrameNum) {
        changeAnim = false;
    }
    // Comes after the test above so that it wins: with no current motion a choice is made even
    // when the view stands still.
    if (view->curMotion == nullptr) {
        changeAnim = true;
    }
    const bool doSelectBlend = duration > 0.0f;
    if (changeAnim) {
        if (doSelectBlend) {
            // A negative lastSelectChild means there is no earlier selection to blend from. The
            // flag keeps that fact, because the field is overwritten just below, and it holds off
            // the blend until a later change.
            if (view->lastSelectChild < 0) {
                view->flags |= kChrCntlViewNoSelectSource;
            } else {
                view->flags &= ~kChrCntlViewNoSelectSource;
            }
            view->lastSelectChild = SelectedChild(vars, sel);
            // A negative previous frame lies before the start of the new cycle and is mapped to
            // the end of the old one: with 30 frames, -0.5 becomes 28.5.
            view->lastSelectFrameNum = prevFrameNum < 0.0f ? view->numFrames + prevFrameNum - 1.0f : prevFrameNum;
        }
        std::int32_t chosen = selectChildFn(view, node, vars);
        if (chosen < 0 || chosen >= n) {
            chosen = 0;
        }
        // The chosen child's length is passed as the new length and the node's stored length as
        // the old one. The returned frame replaces frameNum, so the evaluation and the blend ratio
        // below use it.
        frameNum = ChrCntl_AnimView_ChangeNumFrames(view, node, vars,
                                                    ChrCntl_AnimTree_StoredNumFrames(node->Child(chosen), vars),
                                                    ChrCntl_AnimTree_StoredNumFrames(node, vars), frameNum, flags);
        vars->Set(sel, static_cast<float>(chosen));
    }
    const std::int32_t selected = SelectedChild(vars, sel);
    ChrCntl_AnimFrameRef* frame =
        AnimTree_Evaluate(view, node->Child(selected), vars, frameNum, prevFrameNum, flags, frameRateScale);
    // Choosing the same child again needs no blend, as both poses would come from one child.
    if (doSelectBlend && (view->flags & kChrCntlViewNoSelectSource) == 0 && view->lastSelectChild >= 0 &&
        view->lastSelectChild != selected) {
        // The view's field is shared by the select nodes that use this view, so the index may come
        // from a node with more children than this one.
        if (view->lastSelectChild >= n) {
            view->lastSelectChild = 0;
        }
        // With a duration of 8, frame 2 gives 0.25 of the way from the frozen pose to the new
        // child. From frame 8 on the new child plays alone.
        const float ratio = frameNum / duration;
        if (ratio < 1.0f) {
            // Frame and previous frame are the same, so the outgoing child is sampled without a
            // step.
            ChrCntl_AnimFrameRef* frozen =
                AnimTree_Evaluate(view, node->Child(view->lastSelectChild), vars, view->lastSelectFrameNum,
                                  view->lastSelectFrameNum, flags, frameRateScale);
            ChrCntl_AnimFrameRef* blended = ChrCntl_AnimFrame_SlerpFrames(view, frozen, frame, ratio, flags);
            // The blend may return either input, so both are compared before being released.
            if (blended != frozen) {
                ChrCntl_AnimFrame_ReleaseFrame(frozen);
            }
            if (blended != frame) {
                ChrCntl_AnimFrame_ReleaseFrame(frame);
            }
            return blended;
        }
    }
    return frame;
}

}  // namespace

std::int32_t ChrCntl_ChooseByWeight(const ChrCntl_AnimNode_s* node, std::int32_t lastSelected, bool excludeLast,
                                    float draw) {
    const auto weightOf = [node](std::int32_t i) {
        const ChrCntl_AnimNode_s* child = node->Child(i);
        const auto* info = child != nullptr ? static_cast<const ChrCntl_RandomChildInfo*>(child->childInfo) : nullptr;
        return info != nullptr ? info->weight : 0.0f;
    };
    // The sum leaves out the same child as the loop below, or the draw would not span the
    // remaining weights. With weights 1, 2, 1 and a draw of 0.5 the target is 2, and child 1 takes
    // it at a running total of 3. With child 1 left out the target is 1 and child 2 is picked.
    float sum = 0.0f;
    for (std::int32_t i = 0; i < node->numChildren; ++i) {
        if (!(excludeLast && i == lastSelected)) {
            sum += weightOf(i);
        }
    }
    const float target = draw * sum;
    float running = 0.0f;
    for (std::int32_t i = 0; i < node->numChildren; ++i) {
        if (excludeLast && i == lastSelected) {
            continue;
        }
        running += weightOf(i);
        // The comparison is strict, so with a draw of 0 a leading child of weight 0 is not picked.
        if (running > target) {
            return i;
        }
    }
    return 0;
}

ChrCntl_AnimFrameRef* AnimTree_RandomSelectFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                              ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                              std::uint32_t flags, float frameRateScale) {
    const auto* info = node->InfoAs<ChrCntl_SelectRandomInfo>();
    if (info == nullptr) {
        return nullptr;
    }
    return SelectFn(view, node, vars, frameNum, prevFrameNum, flags, SelectRandomChild, false, frameRateScale,
                    info->duration, info->selectedChildInstVarIndex);
}

ChrCntl_AnimFrameRef* AnimTree_VariableSelectFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                                ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                                std::uint32_t flags, float frameRateScale) {
    const auto* info = node->InfoAs<ChrCntl_VariableRangeInfo>();
    if (info == nullptr) {
        return nullptr;
    }
    // A continuous node selects again on each evaluation that moves the view; otherwise the choice
    // waits for a cycle restart.
    return SelectFn(view, node, vars, frameNum, prevFrameNum, flags, SelectVariableChild, info->continuous != 0,
                    frameRateScale, info->duration, info->selectedChildInstVarIndex);
}

float AnimTree_numFramesSelectFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                 ChrCntl_InstVars* vars) {
    if (node->numChildren <= 0 || node->info == nullptr) {
        return 1.0f;
    }
    // The children are evaluated for the effect and not the result, including those not selected:
    // SelectFn may switch to another child and then reads its stored length.
    for (std::int32_t i = 0; i < node->numChildren; ++i) {
        static_cast<void>(ChrCntl_AnimTree_EvalNumFrames(view, node->Child(i), vars));
    }
    // Both selection records begin with the selection's slot.
    const std::int32_t selected = static_cast<std::int32_t>(vars->Get(*static_cast<const std::int32_t*>(node->info)));
    if (selected < 0 || selected >= node->numChildren) {
        return 1.0f;  // only foreign data stores such a selection; no child outside the list is read
    }
    return ChrCntl_AnimTree_StoredNumFrames(node->Child(selected), vars);
}

void AnimTree_variablesSelectFrameFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                     ChrCntl_InstVars* vars) {
    const auto* info = node->InfoAs<ChrCntl_VariableSelectFrameInfo>();
    if (info == nullptr) {
        return;
    }
    // Stores a position from 0 to 1, not a frame number. With startVal 10 and range 20, a value of
    // 15 stores 0.25.
    vars->Set(info->framePositionVarIndex,
              ChrCntl_VariableToFactor(ChrCntl_Variable_EvalValue(info->varIndex, view), info->startVal, info->range,
                                       true));
}

ChrCntl_AnimFrameRef* AnimTree_VariableSelectFrameFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                                     ChrCntl_InstVars* vars, float, float, std::uint32_t flags,
                                                     float frameRateScale) {
    const auto* info = node->InfoAs<ChrCntl_VariableSelectFrameInfo>();
    if (node->numChildren <= 0 || info == nullptr) {
        return nullptr;
    }
    // Refreshed first, so the frame follows the variable's present value.
    AnimTree_variablesSelectFrameFn(view, node, vars);
    // Position 0 is the first frame and 1 the last: a child of 41 frames at 0.25 is read at frame
    // 10. The same frame is passed as the previous one, so the child sees no step however far the
    // variable jumps.
    const float selected =
        (ChrCntl_AnimTree_StoredNumFrames(node->Child(0), vars) - 1.0f) * vars->Get(info->framePositionVarIndex);
    return AnimTree_Evaluate(view, node->Child(0), vars, selected, selected, flags, frameRateScale);
}

// The variable and not time picks the frame, so the node counts as one frame long. The child's
// length is still evaluated, because the frame above is worked out from its stored length.
float AnimTree_numFramesVariableSelectFrameFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                              ChrCntl_InstVars* vars) {
    if (node->numChildren > 0) {
        static_cast<void>(ChrCntl_AnimTree_EvalNumFrames(view, node->Child(0), vars));
    }
    return 1.0f;
}
