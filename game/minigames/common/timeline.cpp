/*
 * Walks an array of timed events with one index, calling back for those whose time has come. Init
 * sets the list and leaves the timeline stopped; Start takes the start time and rewinds, and
 * PreUpdate does the firing. The array must outlive the timeline's use of it and be sorted by
 * time, since an event waits for those before it.
 */
#include "game/minigames/common/timeline.h"

#include "game/minigames/fe/minigame_fe_link.h"

void cMGComponentTimeline::Create() {
    cMiniGameComponent::Create();
    mfpTimelineEventCallback = nullptr;
    mpaTimelineEvents = nullptr;
    muNumTimeLineEvents = 0;
    muCurrentTimeLineEventIndex = 0;
    mbActive = false;
}

void cMGComponentTimeline::Init(const cTimelineEvent* events, const std::uint32_t count, const Callback callback) {
    cMiniGameComponent::Init();
    mpaTimelineEvents = events;
    // A null list counts as empty, whatever count was given.
    muNumTimeLineEvents = events != nullptr ? count : 0;
    mfpTimelineEventCallback = callback;
    mbActive = false;
}

void cMGComponentTimeline::Start() {
    mStartTime = GetMiniGameFEngTime();
    mbActive = true;
    muCurrentTimeLineEventIndex = 0;
}

void cMGComponentTimeline::PreUpdate(const cTime* now) {
    if (!mbActive) {
        return;
    }
    const std::int32_t elapsed = (*now - mStartTime).mTicks;
    // The loop catches up after a long frame by firing several events in one call. The timeline
    // stays active after the last one.
    while (muCurrentTimeLineEventIndex < muNumTimeLineEvents &&
           elapsed >= mpaTimelineEvents[muCurrentTimeLineEventIndex].mEventTime.mTicks) {
        const cTimelineEvent* event = &mpaTimelineEvents[muCurrentTimeLineEventIndex++];
        if (mfpTimelineEventCallback != nullptr) {
            mfpTimelineEventCallback(event);
        }
    }
}
