/*
 * Shuts the back end down: StopAll runs before the module is closed, then the pointer is cleared,
 * so a repeated Close, such as the destructor's, returns at once.
 */
#include "audio/runtime/brisel/sound_manager.h"

#include "audio/runtime/brisel/audio_debug.h"
#include "audio/runtime/brisel/sound_semaphore.h"

namespace audio::BriselRT {

void TbSoundManager::Close() {
    if (mpSystemModule == nullptr) {
        return;
    }
    if (!TbAudioSemaphore.IsMainLocked()) {
        AudioAssert("SoundManager", 0, "Unguarded entry into re-entrant function.");
    }
    (void)mpSystemModule->StopAll();
    mpSystemModule->Close();
    mpSystemModule = nullptr;
}

}  // namespace audio::BriselRT
