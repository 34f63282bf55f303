// The spoken and shown count to the start of play: a four-frame flip-book over four seconds of game time
// and the count's voice lines on a timeline of its own.
#pragma once
#include "game/minigames/base/minigame_component_fe_package.h"
#include "game/minigames/common/countdown_voices.h"
#include "game/minigames/common/timeline.h"
#include "game/minigames/fe/feng_animated_image.h"

class cMGComponentCountDown : public cMiniGameComponentFEPackage {
public:
    static constexpr const char* kPackage = "CountDown_KPW_.fng";
    static constexpr float kDuration = 4.0f;

    void Create() override;
    void Destroy() override;
    using cMiniGameComponentFEPackage::Init;
    // Restarts the flip-book and the voices on the mini-game clock.
    virtual void Init(eCountdownType type);
    void Deinit() override;
    void Update(const cTime* now) override;

    // Speaks the event's line.
    static void TimelineSoundEvent_PlaySpeech(const cTimelineEvent* event);

    cFEngAnimatedImage mCountDownObject;
    cMGComponentTimeline mTimelineComponent;  // driven by the countdown, not in the game's list
};
