// Motion, Primary, Transition, Sequence, EventCheck, Stitch and Ragdoll nodes.
#include <cmath>

#include "animation/qrt_runtime/anim_nodes.h"
#include "animation/qrt_runtime/frame_builder.h"
#include "animation/qrt_runtime/frame_ops.h"

namespace {

// What Motion and Primary share: the view's model, the builder over the motion's filters, the view's
// record of what played.
ChrCntl_AnimFrameRef* PlayMotion(ChrCntl_AnimViewInfo_s* view, const ChrCntl_MotionRef_s* motion, float frameNum,
                                 float prevFrameNum, float numAnimFrames, float scaleFactor, std::uint32_t flags) {
    // Both filters are looked up on the view's character by the ids the motion carries, so one
    // motion can be played under the filters of whichever character the view shows.
    ChrCntl_FrameBuilder builder(view, motion,
                                 QV::QRT::Character_GetSkeletonFilterById(view->character, motion->skeletonFilterId),
                                 QV::QRT::Character_GetAnimatedUVFilterById(view->character, motion->animatedUVFilterId));
    // The flag gathers over all motions played into this view: one looping motion sets it and a
    // later one that does not loop leaves it set. curMotion, in contrast, is overwritten, so the
    // last motion played is the one that remains.
    view->loopFlag |= motion->isLooping;
    view->curMotion = motion;
    const auto dataFrames = static_cast<float>(motion->motion.numFrames);
    // When only the game movement is asked for, the builder is sent down its shorter path and the
    // full frame is not constructed. Both paths take the same numbers.
    if ((flags & kChrCntlTreeGmOnly) != 0) {
        return builder.ConstructGameMovementFrame(frameNum, prevFrameNum, numAnimFrames, dataFrames, scaleFactor,
                                                  flags);
    }
    return builder.ConstructFullAnimationFrame(frameNum, prevFrameNum, numAnimFrames, dataFrames, scaleFactor, flags);
}

// The first motion to reach the view decides the model index; -1 marks it as not yet taken. In a
// blend this is the motion evaluated first, which is the first child's.
void TakeModelIndex(ChrCntl_AnimViewInfo_s* view, const ChrCntl_MotionRef_s* motion) {
    if (view->modelIndex == -1) {
        view->modelIndex = motion->motion.modelIndex;
    }
}

}  // namespace

ChrCntl_AnimFrameRef* AnimTree_MotionFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                        ChrCntl_InstVars* vars, float frameNum, float prevFrameNum, std::uint32_t flags,
                                        float) {
    const ChrCntl_MotionRef_s* motion = node->motionRef;
    if (motion == nullptr) {
        return nullptr;
    }
    TakeModelIndex(view, motion);
    const float numAnimFrames = ChrCntl_AnimTree_StoredNumFrames(node, vars);
    // The ratio of the length the node now has to the length of the data. A motion of 30 frames
    // stretched to 60 by a parent gives 2.
    const float scaleFactor = numAnimFrames / static_cast<float>(motion->motion.numFrames);
    return PlayMotion(view, motion, frameNum, prevFrameNum, numAnimFrames, scaleFactor, flags);
}

float AnimTree_numFramesMotionFn(ChrCntl_AnimViewInfo_s*, const ChrCntl_AnimNode_s* node, ChrCntl_InstVars*) {
    return node->motionRef != nullptr ? static_cast<float>(node->motionRef->motion.numFrames) : 1.0f;
}

ChrCntl_AnimFrameRef* AnimTree_PrimaryFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                         ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                         std::uint32_t flags, float) {
    const ChrCntl_MotionRef_s* motion = node->motionRef;
    const auto* info = node->InfoAs<ChrCntl_PrimaryInfo>();
    if (motion == nullptr || info == nullptr) {
        return nullptr;
    }
    TakeModelIndex(view, motion);
    // A length pass wants no frame, and stopping here also keeps the events from being processed
    // once for the pass and again for the real evaluation.
    if ((flags & kChrCntlTreeLengthPass) != 0) {
        return nullptr;
    }
    const float numAnimFrames = ChrCntl_AnimTree_StoredNumFrames(node, vars);
    // Events belong to the current state only. They are processed before the clamp below, so they
    // see the frame number as the parent gave it, even where the pose is held on the last frame.
    if ((flags & kChrCntlTreePrevState) == 0) {
        ChrCntl_Motion_ProcessEvents(motion, view, frameNum, prevFrameNum, numAnimFrames, flags);
    }
    // The last frame that may be shown depends on where the range starts: with endFrame 10 it is
    // 10 for a startFrame of 0 and 9 for any other. Later frames are held there, while
    // prevFrameNum is passed on as it came.
    const float last = info->startFrame == 0.0f ? info->endFrame : info->endFrame - 1.0f;
    if (frameNum > last) {
        frameNum = last;
    }
    return PlayMotion(view, motion, frameNum, prevFrameNum, numAnimFrames, info->factor, flags);
}

float AnimTree_numFramesPrimaryFn(ChrCntl_AnimViewInfo_s*, const ChrCntl_AnimNode_s* node, ChrCntl_InstVars*) {
    const auto* info = node->InfoAs<ChrCntl_PrimaryInfo>();
    if (node->motionRef == nullptr || info == nullptr) {
        return 1.0f;
    }
    return 1.0f + info->endFrame - info->startFrame;
}

ChrCntl_AnimFrameRef* AnimTree_TransitionFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                            ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                            std::uint32_t flags, float frameRateScale) {
    const auto* info = node->InfoAs<ChrCntl_TransitionInfo_s>();
    if (node->numChildren < 2 || info == nullptr) {
        return nullptr;
    }
    const ChrCntl_AnimNode_s* prevNode = node->Child(0);
    const ChrCntl_AnimNode_s* nextNode = node->Child(1);
    // The children run on frame numbers of their own, so the distance travelled is kept here and
    // subtracted from a child's frame to find where it was before.
    const float step = frameNum - prevFrameNum;
    const bool holdFirst = info->inType == CHRCNTL_HOLD_FIRST;
    // The second child is not evaluated yet, and the first plays on the node's own frame numbers.
    if (frameNum < info->delay) {
        return AnimTree_Evaluate(view, prevNode, vars, frameNum, prevFrameNum, flags, frameRateScale);
    }
    // A second child that was held on its first frame starts moving only now, so the duration is
    // subtracted as well. With delay 10 and duration 4, node frame 14 is its frame 0 when held and
    // its frame 4 when it ran during the blend. Either way it continues from where the blend left
    // it.
    if (frameNum >= info->delay + info->duration) {
        const float after = holdFirst ? frameNum - info->delay - info->duration : frameNum - info->delay;
        return AnimTree_Evaluate(view, nextNode, vars, after, after - step, flags, frameRateScale);
    }
    const float length = ChrCntl_AnimTree_StoredNumFrames(node, vars);
    // The out-type in the info decides where the first child stands while it fades out; the node's
    // stored length is passed as the length to work with.
    float frameA = ChrCntl_Transition_PrevNodeFrameNum(info, info->delay, length, frameNum);
    // A looping child is wrapped into the cycle, and its previous frame is then taken as one step
    // back from the wrapped one. It may fall below zero: wrapped to 0.5 with a step of 1 it is
    // -0.5. Wrapping it separately would look like a leap back over the whole cycle.
    if (info->outType == CHRCNTL_LOOP) {
        frameA = ChrCntl_AnimTree_CycleWrap(frameA, length);
    }
    // The child left behind was a step ago where its out-type had it then: held, it carries the root no further.
    const float prevA = info->outType == CHRCNTL_LOOP
                            ? frameA - step
                            : ChrCntl_Transition_PrevNodeFrameNum(info, info->delay, length, prevFrameNum);
    ChrCntl_AnimFrameRef* a = AnimTree_Evaluate(view, prevNode, vars, frameA, prevA, flags, frameRateScale);
    // Held, the second child stays on frame 0 for the whole blend; otherwise it has been running
    // since the delay ended.
    const float frameB = holdFirst ? 0.0f : frameNum - info->delay;
    ChrCntl_AnimFrameRef* b = AnimTree_Evaluate(view, nextNode, vars, frameB, frameB - step, flags, frameRateScale);
    // The added ones keep the weight strictly between 0 and 1 for the whole blend. With duration 4
    // it is 0.2 on the first blended frame and 0.8 three frames later; one frame on, the second
    // child plays alone.
    const float interp = (1.0f + (frameNum - info->delay)) / (1.0f + info->duration);
    ChrCntl_AnimFrameRef* result = ChrCntl_AnimFrame_SlerpFrames(view, a, b, interp, flags);
    // The result can be the record of a, which must then stay in use for the caller; b has served
    // its purpose and goes back in both cases.
    if (result != a) {
        ChrCntl_AnimFrame_ReleaseFrame(a);
    }
    ChrCntl_AnimFrame_ReleaseFrame(b);
    return result;
}

float AnimTree_numFramesTransitionFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                     ChrCntl_InstVars* vars) {
    const auto* info = node->InfoAs<ChrCntl_TransitionInfo_s>();
    if (node->numChildren < 2 || info == nullptr) {
        return 1.0f;
    }
    // The returned length is dropped on purpose: the call is made for what evaluating the first
    // child leaves behind, and the node's own length comes from the second child.
    static_cast<void>(ChrCntl_AnimTree_EvalNumFrames(view, node->Child(0), vars));
    return ChrCntl_Transition_numFramesTransitionDo(view, node->Child(1), vars, info);
}

ChrCntl_AnimFrameRef* AnimTree_SequenceFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                          ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                          std::uint32_t flags, float frameRateScale) {
    return ChrCntl_AnimTree_SequenceWalk(view, node, vars, frameNum, prevFrameNum, flags, frameRateScale);
}

float AnimTree_numFramesSumChildrenFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                      ChrCntl_InstVars* vars) {
    if (node->numChildren <= 0) {
        return 1.0f;
    }
    float sum = 0.0f;
    // Every child is evaluated, not only the one about to play, as the total needs them all.
    for (std::int32_t i = 0; i < node->numChildren; ++i) {
        sum += ChrCntl_AnimTree_EvalNumFrames(view, node->Child(i), vars);
    }
    return sum;
}

float AnimTree_numFramesFirstChildFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                     ChrCntl_InstVars* vars) {
    return node->numChildren > 0 ? ChrCntl_AnimTree_EvalNumFrames(view, node->Child(0), vars) : 1.0f;
}

float AnimTree_numFramesMaxChildFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                   ChrCntl_InstVars* vars) {
    if (node->numChildren <= 0) {
        return 1.0f;
    }
    // Starting from 0 means that children which all report 0 give a node length of 0, while a node
    // without any children gives 1.
    float longest = 0.0f;
    for (std::int32_t i = 0; i < node->numChildren; ++i) {
        const float length = ChrCntl_AnimTree_EvalNumFrames(view, node->Child(i), vars);
        if (length > longest) {
            longest = length;
        }
    }
    return longest;
}

ChrCntl_AnimFrameRef* AnimTree_EventCheckFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                            ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                            std::uint32_t flags, float frameRateScale) {
    // Stopping before the events matters: parents run a length pass and then a real one for the
    // same frame, and the events would otherwise be processed twice.
    if ((flags & kChrCntlTreeLengthPass) != 0 || node->numChildren <= 0) {
        return nullptr;
    }
    if ((flags & kChrCntlTreePrevState) == 0) {
        const ChrCntl_AnimNode_s* child = node->Child(0);
        // Each level is tested before the next is read, so a shorter chain or one that does not
        // end in a motion simply runs no events. Only first children are followed.
        const ChrCntl_AnimNode_s* grandChild = child != nullptr ? child->Child(0) : nullptr;
        const ChrCntl_AnimNode_s* greatGrandChild = grandChild != nullptr ? grandChild->Child(0) : nullptr;
        if (greatGrandChild != nullptr && greatGrandChild->motionRef != nullptr) {
            // The event times are measured against this node's stored length, not against that of
            // the motion node further down.
            ChrCntl_Motion_ProcessEvents(greatGrandChild->motionRef, view, frameNum, prevFrameNum,
                                         ChrCntl_AnimTree_StoredNumFrames(node, vars), flags);
        }
    }
    return AnimTree_Evaluate(view, node->Child(0), vars, frameNum, prevFrameNum, flags, frameRateScale);
}

ChrCntl_AnimFrameRef* AnimTree_StitchFn(ChrCntl_AnimViewInfo_s*, const ChrCntl_AnimNode_s*, ChrCntl_InstVars*, float,
                                        float, std::uint32_t, float) {
    return nullptr;
}

float AnimTree_numFramesStitchFn(ChrCntl_AnimViewInfo_s*, const ChrCntl_AnimNode_s*, ChrCntl_InstVars*) {
    return 1.0f;
}

ChrCntl_AnimFrameRef* AnimTree_RagdollFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                         ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                         std::uint32_t flags, float frameRateScale) {
    // The callback is optional, and the node yields no frame until the view has one.
    if (view->m_RagdollAnimFnCallback == nullptr) {
        return nullptr;
    }
    return view->m_RagdollAnimFnCallback(view, node, vars, frameNum, prevFrameNum, flags, frameRateScale);
}

float AnimTree_numFramesRagdollFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                  ChrCntl_InstVars* vars) {
    // Tested apart from the pose callback, so a view may supply either one without the other.
    return view->m_RagdollAnimFramesFnCallback != nullptr ? view->m_RagdollAnimFramesFnCallback(view, node, vars)
                                                           : 0.0f;
}
