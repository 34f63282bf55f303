// A list of timed events fired on the mini-game clock: the countdown's voice lines and the games'
// scripted sequences. The events are the caller's array, not copied.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "game/minigames/base/minigame_component.h"

struct cTimelineEvent {
    std::int32_t mnEventID = 0;  // free for the callback's use
    cTime mEventTime{0};         // ticks after the timeline's start
    const void* mpData = nullptr;
};

class cMGComponentTimeline : public cMiniGameComponent {
public:
    using Callback = void (*)(const cTimelineEvent* event);

    void Create() override;
    using cMiniGameComponent::Init;
    void Init(const cTimelineEvent* events, std::uint32_t count, Callback callback);
    // From the first event, timed from the game's current time.
    void Start();
    // Fires, in order, every event that is due.
    void PreUpdate(const cTime* now) override;

    [[nodiscard]] bool IsActive() const { return mbActive; }

    cTime mStartTime{0};
    Callback mfpTimelineEventCallback = nullptr;
    const cTimelineEvent* mpaTimelineEvents = nullptr;
    std::uint32_t muCurrentTimeLineEventIndex = 0;
    std::uint32_t muNumTimeLineEvents = 0;
    bool mbActive = false;
};
