/*
 * Moves a view from one state to another and evaluates the blend that follows. A change measures
 * the destination into scratch variables, stores the state being left in a ring slot and then
 * makes the destination current, in that order, because each step reads what the next one
 * overwrites. Evaluation walks the ring backwards from the current state, so a source that was
 * itself still blending is blended in turn. The blend's clock is the view's frame number minus the
 * start frame kept in the snapshot. Length changes along the way rescale both the position and the
 * running blend.
 */
#include "animation/qrt_runtime/transition.h"

#include <cmath>
#include <limits>

#include "animation/chr_cntl.h"
#include "animation/qrt_runtime/anim_trace.h"
#include "animation/qrt_runtime/condition_tree.h"
#include "animation/qrt_runtime/frame_ops.h"

namespace {

constexpr float kDefaultBlendDuration = 10.0f;  // frames
constexpr float kEnterBias = 2.384185791e-7f;   // 2^-22: an event at the start frame fires on the first step
constexpr float kTransitionSameFrame = std::numeric_limits<float>::epsilon();
constexpr std::int32_t kDynamicRuleEvent = -3;
constexpr std::uint8_t kSingleFrameTree = 0x80;

// Rule flags: toFrame is a fraction of the destination's length, and relative to the source's position.
constexpr std::int32_t kRuleFraction = 0x1;
constexpr std::int32_t kRuleRelative = 0x2;

constexpr std::int32_t kRing = ChrCntl_AnimViewInfo_s::kPrevStates;

// The ring slot behind slot k.
std::int32_t Behind(std::int32_t k) {
    // The remainder of a negative number is negative in C++, hence the added ring size: for k = 0
    // and three slots, -1 + 3 gives slot 2.
    return ((k - 1) % kRing + kRing) % kRing;
}

// The snapshot behind slot k when it still blends: not the head, with a tree, left by a blend.
template <class View>
auto* UsableBehind(View& view, std::int32_t k) {
    // The walk ends at the head slot, which is the next to be overwritten. Started from the head,
    // it therefore reaches at most the two newest of three snapshots, and a snapshot left by a cut
    // ends it earlier.
    const std::int32_t slot = Behind(k);
    auto& p = view.prevState[slot];
    return slot != view.prevStateHeadIndex && p.animTree != nullptr && p.flagValidTransition == 1 ? &p : nullptr;
}

bool SingleFrame(const ChrCntl_AnimNode_s* tree) {
    // Both tests are needed: the bit alone does not make a tree with children a single frame.
    return (tree->animFnIndex & kSingleFrameTree) != 0 && tree->numChildren == 0;
}

float Wrap(float frame, float numFrames) {
    return ChrCntl_AnimView_WrapFrame(frame, numFrames);
}

ChrCntl_AnimFrameRef* EvaluateTree(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* tree, ChrCntl_InstVars* vars,
                                   float frame, float prevFrame, std::uint32_t flags) {
    QV::QRT::AnimTrace_EnterTree(tree);
    return AnimTree_Evaluate(view, tree, vars, frame, prevFrame, flags, 1.0f);
}

// The previous position of a frame moved into the cycle: one step back, or the caller's own when that is
// where it already stood inside the cycle (so a node sees no false restart).
float PreviousOf(float wrapped, float delta, float prevFrame, bool inCycle) {
    // Subtracting the step can miss the caller's value by a rounding error. Within the tolerance
    // the caller's exact number is returned instead.
    const float p = wrapped - delta;
    return inCycle && std::fabs(p - prevFrame) <= kTransitionSameFrame ? prevFrame : p;
}

ChrCntl_AnimFrameRef* FromPrev(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* tree, ChrCntl_InstVars* vars,
                               float frame, float prevFrame, float numFrames, std::uint32_t flags,
                               std::int32_t prevStateId) {
    // The type index and the variable index are checked before use, since the length is read from
    // vars below and the same checks run for each older snapshot on the way down.
    if (tree == nullptr || tree->animFnIndex >= kChrCntlNodeTypes || tree->numFramesInstVarIndex < 0 ||
        tree->numFramesInstVarIndex > 255 || vars == nullptr) {
        return nullptr;
    }
    ChrCntl_PrevStateInfo* p = UsableBehind(*view, prevStateId);
    if (p == nullptr) {
        // With no snapshot to blend, the tree plays alone. A negative frame is held at 0 instead
        // of being wrapped to the end of the cycle.
        if (frame < 0.0f) {
            return EvaluateTree(view, tree, vars, 0.0f, prevFrame, flags);
        }
        const float f = Wrap(frame, numFrames);
        return EvaluateTree(view, tree, vars, f, PreviousOf(f, frame - prevFrame, prevFrame, frame < numFrames), flags);
    }
    const std::int32_t older = Behind(prevStateId);
    const float start = p->startFrame;
    // Time since the change, in frames of the current state. It picks one of three phases: source
    // alone during the delay, destination alone after the blend, both in between.
    const float t = frame - start;
    const float delta = frame - prevFrame;
    const float delay = p->transitionInfo.delay;
    const float duration = p->transitionInfo.duration;
    const bool holdFirst = p->transitionInfo.inType == CHRCNTL_HOLD_FIRST;
    const float currentLength = vars->Get(tree->numFramesInstVarIndex);
    if (t < delay) {
        // The source runs on from where it was left: left at frame 40 with start 5, view frame 8
        // plays its frame 43. Passing the older slot lets an unfinished blend into the source
        // continue.
        return FromPrev(view, p->animTree, p->instVars, p->frameNum + frame - start, p->frameNum + prevFrame - start,
                        p->numFrames, flags | kChrCntlTreePrevState, older);
    }
    if (t >= delay + duration) {
        // A held destination starts its clock when the blend ends, any other when the delay ends.
        // With start 0, delay 2 and duration 10, view frame 15 gives frame 3 or frame 13 before
        // wrapping.
        const float a = Wrap(holdFirst ? frame - (delay + duration) : frame - delay, currentLength);
        return EvaluateTree(view, tree, vars, a, a - delta, flags);
    }
    // Under this view flag the source is not evaluated, and the destination is returned unblended.
    const bool cut = (view->flags & kChrCntlViewCutChanges) != 0;
    ChrCntl_AnimFrameRef* a = nullptr;
    float interp = 1.0f;
    if (!cut) {
        // Its previous frame is where its out-type had it a step ago: held, it stands still and carries
        // the root no further.
        const float fA = ChrCntl_Transition_PrevNodeFrameNum(&p->transitionInfo, p->frameNum, p->numFrames, t);
        const float pA = ChrCntl_Transition_PrevNodeFrameNum(&p->transitionInfo, p->frameNum, p->numFrames, t - delta);
        a = FromPrev(view, p->animTree, p->instVars, fA, pA, p->numFrames, flags | kChrCntlTreePrevState, older);
        if (duration > 0.0f) {
            // Runs from 0 up to, but not including, 1, because the phases before and after have
            // returned already. With delay 2 and duration 10, t = 7 gives 0.5.
            interp = (t - delay) / duration;
        }
    }
    // A source whose length changed keeps its relative position: frame 10 of 20 becomes 15 of 30.
    // The source frame above was worked out before this, so the new numbers count from the next
    // evaluation.
    if ((view->flags & kChrCntlViewLengthChanged) != 0) {
        const float length = ChrCntl_AnimTree_EvalNumFrames(view, p->animTree, p->instVars);
        if (length != p->numFrames) {
            p->frameNum *= length / p->numFrames;
            p->numFrames = length;
        }
    }
    // A held destination stays at its frame 0 for the whole blend and is evaluated with events
    // off.
    const float fB = Wrap(holdFirst ? 0.0f : frame - delay, currentLength);
    // The destination's tree starts from unit scale, whatever evaluating the source left here; w
    // is kept.
    view->scaleGMTranslation = cVector(1.0f, 1.0f, 1.0f, view->scaleGMTranslation.w);
    ChrCntl_AnimFrameRef* b = EvaluateTree(view, tree, vars, fB, PreviousOf(fB, delta, prevFrame, fB < currentLength),
                                           holdFirst ? flags | kChrCntlTreeNoEvents : flags);
    if (cut) {
        return b;
    }
    // The result may be one of the two inputs, so only an input that is not returned is released.
    ChrCntl_AnimFrameRef* r = ChrCntl_AnimFrame_SlerpFrames(view, a, b, interp, flags);
    if (a != r) {
        ChrCntl_AnimFrame_ReleaseFrame(a);
    }
    if (b != r) {
        ChrCntl_AnimFrame_ReleaseFrame(b);
    }
    return r;
}

// The destination's variables and length, evaluated into scratch variables.
float MeasureDestination(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* root, ChrCntl_InstVars& vars) {
    // Variables come first because the length is evaluated from them. Using scratch storage leaves
    // the view's own variables intact for Snapshot to copy.
    vars.mStorage.clear();
    ChrCntl_AnimTree_EvalVariables(view, root, &vars);
    return ChrCntl_AnimTree_EvalNumFrames(view, root, &vars);
}

// The state being left goes into ring slot head; the head moves on. A blend out of a state that just
// wrapped starts from where it stood before the wrap.
void Snapshot(ChrCntl_AnimViewInfo_s* view, const ChrCntl_TransitionInfo_s& parameters, bool valid, float start) {
    // Must run before Enter, which replaces the tree, variables, length and frame number read
    // here.
    std::int32_t head = view->prevStateHeadIndex;
    if (head < 0 || head >= kRing) {
        head = 0;
    }
    ChrCntl_PrevStateInfo& slot = view->prevState[head];
    if (slot.instVars != nullptr) {
        if (view->instVars != nullptr) {
            slot.instVars->mStorage = view->instVars->mStorage;
        } else {
            slot.instVars->mStorage.clear();
        }
    }
    slot.animTree = view->animTreeRoot;
    slot.frameNum = view->frameNum;
    if (valid && (view->flags & kChrCntlViewLooped) != 0) {
        slot.frameNum = view->prevFrameNum;
        view->flags &= ~kChrCntlViewLooped;
    }
    slot.numFrames = view->numFrames;
    slot.transitionInfo = parameters;
    // A cut stores 0 here, which makes UsableBehind stop at this slot, so older blends behind it
    // are dropped too.
    slot.flagValidTransition = valid ? 1 : 0;
    slot.startFrame = valid ? start : 0.0f;
    view->prevStateHeadIndex = (head + 1) % kRing;
}

void Enter(ChrCntl_AnimViewInfo_s* view, std::int32_t stateId, const ChrCntl_AnimNode_s* root,
           ChrCntl_InstVars& scratch, float frameNum) {
    view->stateId = stateId;
    view->animTreeRoot = root;
    if (view->instVars != nullptr) {
        // A swap instead of a copy: scratch ends up with the old variables, which Snapshot has
        // already stored.
        view->instVars->mStorage.swap(scratch.mStorage);
    }
    // The changed-length flag forces a new measurement just below. The first-change flag keeps
    // that measurement, which compares against the old state's length, from rescaling the blend
    // that has just been set up.
    view->flags = (view->flags & ~kChrCntlViewEnded) | kChrCntlViewNumFramesChanged | kChrCntlViewGmFromStart |
                  kChrCntlViewFirstLengthChange;
    // A view without its records (never set up) measures the state but plays nothing.
    static_cast<void>(
        ChrCntl_Transition_EvaluateCurrentNumFrames(view, root, view->instVars != nullptr ? view->instVars : &scratch));
    view->lastSelectChild = -1;
    view->loopFlag = 0;
    // Set after the measurement, because that may move frameNum by the cycles counted in the old
    // state.
    view->frameNum = frameNum;
    view->prevFrameNum = frameNum - kEnterBias;
}

// Reads the view's frame number and length as those of the state being left, so it has to be
// called before Enter.
float StartFrame(const ChrCntl_AnimViewInfo_s& view, const ChrCntl_StateTransition_s& rule, float length) {
    const std::int32_t flags = rule.parameters.flags;
    const float t = rule.toFrame;
    if ((flags & kRuleFraction) != 0) {
        // A fraction of 0.25 in a destination of 40 frames starts at 10. A negative one counts
        // from the end: -0.25 starts at 30.
        float start = t * length;
        if ((flags & kRuleRelative) != 0) {
            const float r = view.numFrames != 0.0f ? view.frameNum / view.numFrames : 0.0f;
            // Only the part of the source position within its cycle counts: frame 45 of 30 is 1.5
            // cycles, so 0.5, and with toFrame 1 a destination of 40 frames starts at 20.
            start = length * (r - std::trunc(r)) * t;
        }
        return t < 0.0f ? length + start : start;
    }
    if ((flags & kRuleRelative) != 0) {
        const float start = view.frameNum * t;
        return start < 0.0f ? start + length : start;
    }
    return t;
}

// A blended change along a rule, its duration shortened to the destination's length - 1 when longer.
void ExecuteTransition(ChrCntl_AnimViewInfo_s* view, ChrCntl_StateTransition_s& rule, bool override,
                       float startOverride) {
    // A destination without a tree leaves the view as it was.
    const ChrCntl_AnimNode_s* root = QV::QRT::Character_GetStateTree(view->character, rule.toStateId);
    if (root == nullptr) {
        return;
    }
    ChrCntl_InstVars scratch;
    const float length = MeasureDestination(view, root, scratch);
    // The negated test also catches a duration equal to the length, and one that is not a number.
    // Length 10 with duration 10 gives 9, and length 1 gives 0. The rule itself is written, so
    // callers pass a copy.
    if (!(rule.parameters.duration < length)) {
        rule.parameters.duration = length > 0.0f ? length - 1.0f : 0.0f;
    }
    // The same start goes into the snapshot and the view, so the blend's clock begins at 0.
    const float start = override ? startOverride : StartFrame(*view, rule, length);
    Snapshot(view, rule.parameters, true, start);
    Enter(view, rule.toStateId, root, scratch, start);
}

}  // namespace

ChrCntl_AnimFrameRef* ChrCntl_Transition_EvaluateCurrentTransition(ChrCntl_AnimViewInfo_s* view,
                                                                   const ChrCntl_AnimNode_s* tree,
                                                                   ChrCntl_InstVars* vars, float frameNum,
                                                                   float prevFrameNum, std::uint32_t flags,
                                                                   std::int32_t prevStateId) {
    if (tree == nullptr || SingleFrame(tree)) {
        return nullptr;
    }
    // The flag is cleared here and set again below only if the length really differs. FromPrev
    // then uses it to decide whether the source has to be measured again.
    if ((view->flags & kChrCntlViewLengthChanged) != 0) {
        view->flags = (view->flags & ~kChrCntlViewLengthChanged) | kChrCntlViewNumFramesChanged;
        const float old = view->numFrames;
        const float length = ChrCntl_Transition_EvaluateCurrentNumFrames(view, tree, vars);
        if (length != old) {
            // Going from 30 to 24 frames while playing backwards adds 6 to the global adjustment.
            if ((flags & kChrCntlTreeBackwards) != 0) {
                gNumFramesAdjust += old - length;
            }
            // When exactly one of the two flags is set, evaluation moves to the last frame of the
            // new length: 23 for 24 frames.
            if (((flags & kChrCntlTreeBackwards) != 0) != ((flags & kChrCntlTreeReversed) != 0)) {
                frameNum = length - 1.0f;
            }
            view->flags |= kChrCntlViewLengthChanged | kChrCntlViewNumFramesChanged;
            // FromPrev takes the current length from this variable, so it has to hold the new
            // value before the call.
            vars->Set(tree->numFramesInstVarIndex, length);
        }
    }
    return FromPrev(view, tree, vars, frameNum, prevFrameNum, view->numFrames, flags, prevStateId);
}

float ChrCntl_Transition_EvaluateCurrentNumFrames(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* tree,
                                                  ChrCntl_InstVars* vars) {
    if (SingleFrame(tree)) {
        view->numFrames = 1.0f;
        return 1.0f;
    }
    // Until the flag marks the length as stale, the stored one is returned without evaluating the
    // tree.
    if ((view->flags & kChrCntlViewNumFramesChanged) == 0) {
        return view->numFrames;
    }
    const float old = view->numFrames;
    const float length = ChrCntl_AnimTree_EvalNumFrames(view, tree, vars);
    if (length != old) {
        // A cycle counts as length - 1 frames here. At frame 65 with length 31 there are 2 whole
        // cycles and 5 frames; for length 41 the frame becomes 85, again 2 cycles and 5 frames.
        // Length 1 would divide by zero and counts no cycles.
        const float repeats = old != 1.0f ? std::trunc(view->frameNum / (old - 1.0f)) : 0.0f;
        view->frameNum += (length - old) * repeats;
        ChrCntl_PrevStateInfo* p = UsableBehind(*view, view->prevStateHeadIndex);
        if ((view->flags & kChrCntlViewFirstLengthChange) == 0 && p != nullptr) {
            // The running blend keeps its share of the cycle: from 20 to 30 frames, a duration of
            // 10 becomes 15.
            const float scale = length / old;
            p->startFrame *= scale;
            p->transitionInfo.delay *= scale;
            p->transitionInfo.duration *= scale;
        }
        view->flags &= ~kChrCntlViewFirstLengthChange;
    }
    view->numFrames = length;
    view->flags &= ~kChrCntlViewNumFramesChanged;
    return length;
}

std::int32_t ChrCntl_Transition_ConsiderTransitions(ChrCntl_AnimViewInfo_s* view, std::int32_t eventCode) {
    if ((view->flags & kChrCntlViewNoTransitions) != 0 || view->character == nullptr ||
        view->character->transitionRulesList == nullptr) {
        return 0;
    }
    // Rule windows are compared with the position inside the cycle, not with the running frame
    // number.
    const float position = Wrap(view->frameNum, view->numFrames);
    ChrCntl_TransitionRulesList& rules = *view->character->transitionRulesList;
    if (!rules.BuildOrderedTransitionsIfDirty()) {
        return 0;
    }
    const auto& ordered = rules.Ordered();
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        const ChrCntl_StateTransition_s& rule = *ordered[i];
        // The first rule to pass every test wins, so the order of the list decides. A source state
        // of -1 fits any state, a missing condition counts as met, and both ends of the window
        // belong to it. A rule whose destination has no tree is passed over, so a later rule can
        // still fire.
        if ((rule.fromStateId != -1 && rule.fromStateId != view->stateId) ||
            QV::QRT::Character_GetStateTree(view->character, rule.toStateId) == nullptr ||
            (rule.onEventIndex != kChrCntlEventAnyTime && rule.onEventIndex != eventCode) ||
            (rule.condition != nullptr && ChrCntl_ConditionTree_Evaluate(rule.condition, view) == 0.0f) ||
            position < rule.startFrame || position > rule.endFrame) {
            continue;
        }
        // A copy: banks stay read-only, and a shortened duration is shortened the same way at every use.
        ChrCntl_StateTransition_s taken = rule;
        ExecuteTransition(view, taken, false, 0.0f);
        // One more than the index in the ordered list, because 0 means that no rule fired.
        return static_cast<std::int32_t>(i) + 1;
    }
    return 0;
}

const ChrCntl_StateTransition_s* ChrCntl_Transition_TransitionToState(ChrCntl_AnimViewInfo_s* view,
                                                                      std::int32_t toStateId, bool override,
                                                                      float startFrame) {
    const float frame = Wrap(view->frameNum, view->numFrames);
    ChrCntl_TransitionRulesList* rules = view->character != nullptr ? view->character->transitionRulesList : nullptr;
    if (rules != nullptr && rules->BuildOrderedTransitionsIfDirty()) {
        for (const ChrCntl_StateTransition_s* found : rules->Ordered()) {
            // Unlike ConsiderTransitions, this looks at neither the rule's event nor its
            // condition, since the change was asked for directly.
            if (found->toStateId == toStateId && (found->fromStateId == -1 || found->fromStateId == view->stateId) &&
                found->startFrame <= frame && frame <= found->endFrame) {
                ChrCntl_StateTransition_s rule = *found;
                ExecuteTransition(view, rule, override, startFrame);
                // The stored rule is returned, not the copy, so its duration may be longer than
                // the one actually used.
                return found;
            }
        }
    }
    ChrCntl_StateTransition_s fallback;
    fallback.toStateId = toStateId;
    fallback.parameters.duration = kDefaultBlendDuration;
    ExecuteTransition(view, fallback, override, startFrame);
    return nullptr;
}

void ChrCntl_Transition_TransitionToStateDynamic(ChrCntl_AnimViewInfo_s* view, std::int32_t toStateId, float toFrame,
                                                 float delay, float duration, ChrCntl_MotionOut outType,
                                                 ChrCntl_MotionIn inType, bool relative) {
    // The rule is built on the stack and executed directly; its source state, window and event are
    // not tested on this path.
    ChrCntl_StateTransition_s rule;
    rule.fromStateId = view->stateId;
    rule.startFrame = 0.0f;
    rule.endFrame = view->numFrames + 1.0f;
    rule.onEventIndex = kDynamicRuleEvent;
    rule.toStateId = toStateId;
    rule.toFrame = toFrame;
    rule.parameters.delay = delay;
    rule.parameters.duration = duration;
    rule.parameters.outType = outType;
    rule.parameters.inType = inType;
    // With relative set, toFrame scales the source's position in its cycle, so 1 keeps the same
    // phase in the destination. Otherwise it is a plain frame number.
    rule.parameters.flags = relative ? kRuleFraction | kRuleRelative : 0;
    ExecuteTransition(view, rule, false, 0.0f);
}

void ChrCntl_Transition_ChangeStateWithoutTransition(ChrCntl_AnimViewInfo_s* view, std::int32_t toStateId,
                                                     bool override, float startFrame) {
    const ChrCntl_AnimNode_s* root = QV::QRT::Character_GetStateTree(view->character, toStateId);
    if (root == nullptr) {
        return;
    }
    ChrCntl_InstVars scratch;
    // The length is dropped; the call is made for the variables it puts into scratch, which Enter
    // hands to the view.
    static_cast<void>(MeasureDestination(view, root, scratch));
    Snapshot(view, ChrCntl_TransitionInfo_s{}, false, 0.0f);
    // The carried-over frame number is read as an argument, before Enter's measurement can move
    // it.
    Enter(view, toStateId, root, scratch, override ? startFrame : view->frameNum);
}

bool ChrCntl_Transition_CurrentlyTransitioning(const ChrCntl_AnimViewInfo_s* view, std::int32_t layer) {
    if (view == nullptr) {
        return false;
    }
    const ChrCntl_PrevStateInfo* p = UsableBehind(*view, layer);
    // The delay counts as part of the transition: start 5, delay 2 and duration 10 give true for
    // frames below 17.
    return p != nullptr && view->frameNum - p->startFrame < p->transitionInfo.delay + p->transitionInfo.duration;
}
