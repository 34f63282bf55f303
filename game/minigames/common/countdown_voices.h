// The countdown's voice lines and their timelines: one line a second for three, two, one, go; one every
// one and a half seconds for the three-word counts.
#pragma once
#include <cstdint>

#include "audio/game/game_sound_services.h"
#include "game/minigames/common/timeline.h"

enum eCountdownType : std::int32_t {
    eCountdownType_321Go = 0,
    eCountdownType_ReadySteadyGo = 1,
    eCountdownType_OnYourMarksGetSetGo = 2,
};

namespace MGCountDownComponent {
namespace voice = Sounds::Voice::MiniGame::Start::Countdown;
inline constexpr cTimelineEvent ka321SoundTimelineEvents[] = {{0, cTime(0), &voice::_321Go::_3},
                                                              {0, cTime(3000), &voice::_321Go::_2},
                                                              {0, cTime(6000), &voice::_321Go::_1},
                                                              {0, cTime(9000), &voice::_321Go::_0}};
inline constexpr cTimelineEvent kaRSGSoundTimelineEvents[] = {{0, cTime(0), &voice::ReadySteadyGo::_2},
                                                              {0, cTime(4500), &voice::ReadySteadyGo::_1},
                                                              {0, cTime(9000), &voice::ReadySteadyGo::_0}};
inline constexpr cTimelineEvent kaOYMSoundTimelineEvents[] = {{0, cTime(0), &voice::OnYourMarksGetSetGo::_2},
                                                              {0, cTime(4500), &voice::OnYourMarksGetSetGo::_1},
                                                              {0, cTime(9000), &voice::OnYourMarksGetSetGo::_0}};

struct cVoiceTimeline {
    const cTimelineEvent* mpEvents;
    std::uint32_t muCount;
};
// The table of a count; any other value speaks the on-your-marks count.
[[nodiscard]] constexpr cVoiceTimeline GetVoiceTimeline(const eCountdownType type) {
    switch (type) {
        case eCountdownType_321Go:
            return {ka321SoundTimelineEvents, 4};
        case eCountdownType_ReadySteadyGo:
            return {kaRSGSoundTimelineEvents, 3};
        default:
            return {kaOYMSoundTimelineEvents, 3};
    }
}
}  // namespace MGCountDownComponent
