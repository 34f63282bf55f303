/*
 * Drives one view of a character: a tree, a play position and the states it is blending out of.
 * NextFrame moves the position, decides whether the cycle ended and lets the transition rules
 * react; CalcFrame then evaluates the tree there and makes that position the previous one. The
 * next advance finds the end of a cycle by comparing the two, so the calls are meant to alternate.
 * State trees are looked up in a table owned by the character, which Character_Init has to create
 * first.
 */
#include "animation/qrt_runtime/anim_view.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "animation/qrt_runtime/skeleton_filter_cache.h"
#include "animation/qrt_runtime/transition.h"
#include "foundation/memory/named_new.h"

namespace {

// Translates view bits into the tree's own bits, which are numbered differently; view bits without
// an entry are dropped. One view bit may set several: 0x10000 gives 0x400 and 0x100, the latter
// turning events off.
std::uint32_t EvaluationFlags(std::uint32_t viewFlags) {
    struct Map {
        std::uint32_t view;
        std::uint32_t eval;
    };
    static constexpr Map kMap[] = {{0x40, 0x1},     {0x800, 0x80}, {0x1000, 0x4},
                                   {0x8000, 0x200}, {0x20, 0x10},  {0x10000, 0x500}};
    std::uint32_t flags = 0;
    for (const Map& m : kMap) {
        if ((viewFlags & m.view) != 0) {
            flags |= m.eval;
        }
    }
    return flags;
}

bool ValidTree(const ChrCntl_AnimNode_s* root) {
    // Compares the whole byte, not Type(), so a root with either of the two high bits set is
    // refused.
    return root != nullptr && root->animFnIndex < kChrCntlNodeTypes && root->numFramesInstVarIndex >= 0 &&
           root->numFramesInstVarIndex <= 255;
}

}  // namespace

float ChrCntl_AnimView_WrapFrame(float frameNum, float numFrames) {
    return ChrCntl_AnimTree_CycleWrap(frameNum, numFrames);  // the view wraps as a node's cycle does
}

// The newest record sits just before the head, wrapping to the last slot when the head is 0. The
// -1 set by Init also leads to the last slot, so there is always a record to read.
const ChrCntl_PrevStateInfo& ChrCntl_AnimView_NewestPrevState(const ChrCntl_AnimViewInfo_s& view) {
    const std::int32_t head = view.prevStateHeadIndex;
    const bool set = head > 0 && head <= ChrCntl_AnimViewInfo_s::kPrevStates;
    return view.prevState[set ? head - 1 : ChrCntl_AnimViewInfo_s::kPrevStates - 1];
}

// Leaves instVars null, so CalcFrame returns no frame until the view is given its variable
// records.
void ChrCntl_AnimView_Init(ChrCntl_AnimViewInfo_s* view, const ChrCntl_ChrInfo_s* character, void* parentObject) {
    view->flags = kChrCntlViewFirstAdvance;
    view->character = character;
    view->modelIndex = -1;
    view->skeletonIndex = -1;
    view->animTreeRoot = nullptr;
    view->stateId = -1;
    view->prevStateHeadIndex = -1;
    view->frameNum = 0.0f;
    // Exactly -1 marks a view that has not been evaluated yet; NextFrame tests for this value.
    view->prevFrameNum = -1.0f;
    view->numFrames = 1.0f;
    view->parentObject = parentObject;
    view->lastSelectChild = -1;
    view->lastSelectFrameNum = -1.0f;
    view->loopFlag = 0;
    view->scaleGMTranslation = cVector(1.0f, 1.0f, 1.0f, view->scaleGMTranslation.w);
    view->instVars = nullptr;
    view->m_RagdollAnimFnCallback = nullptr;
    view->m_RagdollAnimFramesFnCallback = nullptr;
    view->m_AnimSpeed = 1.0f;
    view->next = nullptr;
    view->m_AnimatedUVViewInfo = nullptr;
    view->m_WorldBone = -1;
    view->m_WorldTransform.BuildIdentity();
    view->gameMovement = ChrCntl_IdentityTransform();
}

std::int32_t ChrCntl_AnimView_NextFrame(ChrCntl_AnimViewInfo_s* view, float step) {
    // A looping view is marked ended at each wrap, so the mark must be cleared here or the check
    // below would stop it.
    if (view->loopFlag != 0) {
        view->flags &= ~kChrCntlViewEnded;
    }
    if ((view->flags & (kChrCntlViewEnded | kChrCntlViewFrozen)) != 0) {
        return 0;
    }
    if (view->animTreeRoot == nullptr) {
        view->frameNum += step;
        return 0;
    }
    view->flags &= ~kChrCntlViewLooped;
    // The first advance does not move the position, so the starting frame gets played.
    if ((view->flags & kChrCntlViewFirstAdvance) != 0) {
        view->flags &= ~kChrCntlViewFirstAdvance;
        return ChrCntl_Transition_ConsiderTransitions(view, kChrCntlEventAnyTime);
    }
    view->frameNum += step;
    const ChrCntl_PrevStateInfo& newest = ChrCntl_AnimView_NewestPrevState(*view);
    // If the newest transition holds the first frame, the blend time lengthens the cycle.
    const float holdFirst = newest.transitionInfo.inType == CHRCNTL_HOLD_FIRST ? newest.transitionInfo.duration : 0.0f;
    const float length = view->numFrames + holdFirst;
    const float current = ChrCntl_AnimView_WrapFrame(view->frameNum, length);
    const float previous = ChrCntl_AnimView_WrapFrame(view->prevFrameNum, length);
    // From -1 straight to the last frame the position only rises, so comparing would miss the end.
    const bool justStarted = view->prevFrameNum == -1.0f && view->frameNum >= view->numFrames - 1.0f;
    const bool backwards = (view->flags & kChrCntlViewPlaysBackwards) != 0;
    // A wrap shows as the position moving against the play direction. A step as long as the state
    // can hide it: with 10 frames, going from 2 to 14 wraps to 5, still above 2.
    const bool ended = backwards ? (previous < current || -step >= view->numFrames || justStarted)
                                 : (previous > current || step >= view->numFrames || justStarted);
    std::int32_t eventCode = kChrCntlEventAnyTime;
    if (ended) {
        if (view->loopFlag == 0) {
            view->flags |= kChrCntlViewEnded;
            // Pins the position so it cannot run past the end: 30 frames with a hold of 5 stop at
            // 34.
            view->frameNum = backwards ? 1.0f : view->numFrames - 1.0f + holdFirst;
        } else {
            view->flags |= kChrCntlViewEnded | kChrCntlViewLooped | kChrCntlViewLengthChanged;
            if (backwards) {
                view->frameNum = view->numFrames - 1.0f;
            }
        }
        eventCode = kChrCntlEventEnd;
    }
    return ChrCntl_Transition_ConsiderTransitions(view, eventCode);
}

// The frame is returned unreleased and becomes the caller's to release.
ChrCntl_AnimFrameRef* ChrCntl_AnimView_CalcFrame(ChrCntl_AnimViewInfo_s* view, ChrCntl_Transform* gameMovement) {
    // A view whose set-up could not have all its variable records plays nothing (the snapshots' are read
    // while blending).
    const bool records = view->instVars != nullptr &&
                         std::all_of(std::begin(view->prevState), std::end(view->prevState),
                                     [](const ChrCntl_PrevStateInfo& slot) { return slot.instVars != nullptr; });
    if (!ValidTree(view->animTreeRoot) || !records) {
        return nullptr;
    }
    // Nodes add to these sums during evaluation, so leftovers from another view would shift this
    // one.
    gNumFramesAdjust = 0.0f;
    gNumFramesFrameRateAdjust = 0.0f;
    const std::uint32_t flags = EvaluationFlags(view->flags);
    // Stands for no model chosen yet; if evaluation leaves it so, model 0 is used below.
    view->modelIndex = -1;
    view->scaleGMTranslation = cVector(1.0f, 1.0f, 1.0f, view->scaleGMTranslation.w);
    ChrCntl_AnimFrameRef* frame = ChrCntl_Transition_EvaluateCurrentTransition(
        view, view->animTreeRoot, view->instVars, view->frameNum, view->prevFrameNum, flags, view->prevStateHeadIndex);
    if (view->modelIndex == -1) {
        view->modelIndex = 0;
    }
    if (frame != nullptr && gameMovement != nullptr) {
        *gameMovement = frame->frame.gameMovement;
    }
    // Measured after the frame, which may have changed lengths, and before the sums are read, so
    // corrections made here count too.
    static_cast<void>(ChrCntl_Transition_EvaluateCurrentNumFrames(view, view->animTreeRoot, view->instVars));
    if (view->frameNum != view->prevFrameNum) {
        view->frameNum -= gNumFramesAdjust;
    }
    view->frameNum += gNumFramesFrameRateAdjust;
    // Taken after the corrections, so the next advance does not mistake them for movement.
    view->prevFrameNum = view->frameNum;
    view->flags &= ~kChrCntlViewGmFromStart;
    return frame;
}

bool ChrCntl_AnimView_EnterState(ChrCntl_AnimViewInfo_s* view, std::int32_t stateId, float startFrame) {
    // Checked first, so an unknown state leaves the view as it was.
    if (QV::QRT::Character_GetStateTree(view->character, stateId) == nullptr) {
        return false;
    }
    ChrCntl_Transition_ChangeStateWithoutTransition(view, stateId, true, startFrame);
    return true;
}

namespace QV::QRT {
void Character_Init(ChrCntl_ChrInfo_s* character) {
    // A second call keeps the existing tables and does not leak them.
    if (character == nullptr || character->m_nameNodeHash != nullptr) {
        return;
    }
    character->m_nameNodeHash = new ("QRT::Character_Init") ChrCntl_NameNodeHash;
    character->transitionRulesList = new ("QRT::Character_Init") ChrCntl_TransitionRulesList;
}

void Character_DeInit(ChrCntl_ChrInfo_s* character) {
    if (character == nullptr) {
        return;
    }
    // The cache is told by skeleton address, so this must happen while the skeletons still exist.
    if (SkeletonFilterCache* cache = SkeletonFilterCache::GetSingleton()) {
        for (const Skeleton& skeleton : character->skeletons) {
            cache->ForgetSkeleton(&skeleton);
        }
    }
    delete character->m_nameNodeHash;
    delete character->transitionRulesList;
    // Cleared so that a repeated call deletes nothing and Character_Init can build the tables
    // again.
    character->m_nameNodeHash = nullptr;
    character->transitionRulesList = nullptr;
}

const ChrCntl_AnimNode_s* Character_GetStateTree(const ChrCntl_ChrInfo_s* character, std::int32_t stateId) {
    if (character == nullptr || character->m_nameNodeHash == nullptr) {
        return nullptr;
    }
    const QRTNameNode* found = character->m_nameNodeHash->Find(static_cast<std::uint32_t>(stateId));
    return found != nullptr ? found->m_pNode : nullptr;
}
}  // namespace QV::QRT
