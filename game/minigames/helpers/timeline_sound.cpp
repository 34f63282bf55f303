#include "game/minigames/helpers/timeline_sound.h"

#include "audio/game/audio_interface.h"
#include "game/minigames/common/timeline.h"

// One play, on the sound interface's slots: a second play of its own would start the sound twice, and an
// event with an instance limit keeps only one of the two.
void TimelineSoundEvent(const cTimelineEvent* event) {
    if (event == nullptr || event->mpData == nullptr) {
        return;
    }
    gAudioInterface.PlaySFX(static_cast<const BrimboAudio::AudioEventDefinition*>(event->mpData), false);
}
