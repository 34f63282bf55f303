#include "game/minigames/helpers/timeline_sound.h"

#include "audio/game/audio_interface.h"
#include "game/minigames/common/timeline.h"
#include "game/minigames/helpers/sfx_slots.h"

void TimelineSoundEvent(const cTimelineEvent* event) {
    if (event == nullptr || event->mpData == nullptr) {
        return;
    }
    const auto* sound = static_cast<const BrimboAudio::AudioEventDefinition*>(event->mpData);
    if (gMiniGameSfxSlots.Play(sound->mCategory.mName, sound->mEvent.mName)) {
        gAudioInterface.PlaySFX(sound, false);
    }
}
