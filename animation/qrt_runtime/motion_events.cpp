/*
 * Finds the event markers a clip passed between two frames and delivers each to the registered
 * callback first and the view's handler second. The previous frame is first wrapped into the clip,
 * then each event is tested against the window, which may run across the loop point. Events with a
 * history slot can block that slot for a while; the slots live in the view, while the callback is
 * shared by all views.
 */
#include "animation/qrt_runtime/motion_events.h"

#include <cmath>

#include "animation/qrt_event_handler.h"
#include "animation/qrt_runtime/anim_tree.h"
#include "animation/qrt_runtime/anim_view.h"
#include "animation/qrt_runtime/frame_builder.h"

namespace {

constexpr float kSameFrame = 0.001f;
constexpr float kNoExclusion = 1.1920929e-07f;
constexpr float kFramesPerSecond = 59.94f;

ChrCntl_EventCallback gEventCallback = nullptr;

// The previous frame brought into the clip's cycle.
float WrapPrevious(const ChrCntl_AnimViewInfo_s& view, float previous, float numFrames, std::uint32_t flags) {
    const float last = numFrames - 1.0f;
    if (previous > last) {
        const ChrCntl_PrevStateInfo& snapshot = ChrCntl_AnimView_NewestPrevState(view);
        // A clip whose transition holds the first frame has a cycle longer by the transition's
        // duration, so the wrap must use that length.
        const float length = snapshot.transitionInfo.inType == CHRCNTL_HOLD_FIRST
                                 ? numFrames + snapshot.transitionInfo.duration
                                 : numFrames;
        return ChrCntl_AnimView_WrapFrame(previous, length);
    }
    if (previous < 0.0f) {
        // A single-frame clip has last equal to 0, which the division below could not take. Here
        // -0.25 becomes 0.75.
        if (numFrames == 1.0f) {
            return 1.0f + (previous - std::trunc(previous));
        }
        if ((flags & kChrCntlTreeGmFromStart) != 0) {
            return previous;  // the state was just entered: the window starts just below its first frame
        }
        // Wraps over numFrames - 1: with 31 frames, -2 becomes 28.
        return previous - std::floor(previous / last) * last;
    }
    return previous;
}

// Forwards the window excludes previous and includes current, so consecutive windows do not fire a
// marker twice; a marker at frame 0 also fires when the window starts there. When previous is not
// below current the clip has looped, and the test is turned round: from 28 to 3, markers at 29 and
// 2 fire while 10 and 28 do not. Backwards mirrors this.
bool InWindow(float e, float previous, float current, bool backwards) {
    if (!backwards) {
        if (previous < current) {
            return (previous < e && e <= current) || (e == 0.0f && previous <= 0.0f && 0.0f <= current);
        }
        return !(current < e && e <= previous);
    }
    if (current < previous) {
        return current <= e && e < previous;
    }
    return !(previous <= e && e < current);
}

float ParamAsFloat(const ChrCntl_EventParam& param) {
    return param.type == CHRCNTL_EVENT_PARAM_FLOAT ? param.floatVal : static_cast<float>(param.intVal);
}

}  // namespace

void ChrCntl_EventsOut_RegisterEventHandler(ChrCntl_EventCallback callback) {
    gEventCallback = callback;
}

void ChrCntl_EventsOut_ClearEventHistory(ChrCntl_AnimViewInfo_s* view) {
    for (float& until : view->eventHistory) {
        until = 0.0f;
    }
}

void ChrCntl_Motion_ProcessEvents(const ChrCntl_MotionRef_s* motionRef, ChrCntl_AnimViewInfo_s* view, float frameNum,
                                  float prevFrameNum, float numFrames, std::uint32_t flags) {
    if (motionRef == nullptr || view == nullptr || motionRef->numEvents <= 0 || motionRef->events == nullptr ||
        std::fabs(prevFrameNum - frameNum) < kSameFrame || (view->flags & kChrCntlViewNoEvents) != 0 ||
        (flags & kChrCntlTreeNoEvents) != 0) {
        return;
    }
    const float previous = WrapPrevious(*view, prevFrameNum, numFrames, flags);
    const bool backwards = (view->flags & kChrCntlViewPlaysBackwards) != 0 || (flags & kChrCntlTreeReversed) != 0;
    for (std::int32_t i = 0; i < motionRef->numEvents; ++i) {
        const ChrCntl_EventInfo_s& event = motionRef->events[i];
        if (!InWindow(event.frameNum, previous, frameNum, backwards) || view->secBlendDirection < 0) {
            continue;
        }
        const ChrCntl_EventParamBlock& block = event.paramBlock;
        const std::int32_t slot = block.exclusionHistoryIdx;
        const bool hasSlot = slot >= 0 && slot < ChrCntl_AnimViewInfo_s::kEventHistory;
        // The slot holds the time until which it is blocked. Events sharing a slot block one
        // another, even within one call.
        if (hasSlot && view->eventHistory[slot] > view->curTime) {
            continue;
        }
        const std::int32_t timeParam = block.exclusionTimeIdx;
        if (hasSlot && timeParam >= 0 && timeParam < block.numParams && block.params != nullptr) {
            const float frames = ParamAsFloat(block.params[timeParam]);
            if (frames > kNoExclusion) {
                // Turns frames into seconds: 30 frames at a curTime of 10 block the slot until
                // about 10.5. This is stored before delivery, so the receivers already see the
                // slot blocked.
                view->eventHistory[slot] = view->curTime + frames / kFramesPerSecond;
            }
        }
        if (gEventCallback != nullptr) {
            gEventCallback(view, &event);
        }
        if (view->pQRTEventHandler != nullptr) {
            view->pQRTEventHandler->HandleEvent(event.eventName, &block);
        }
    }
}
