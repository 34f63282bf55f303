/*
 * Keeps one program-wide pair of flags for guarded entry points; a nested scope gets false from
 * EnterMain, so its destructor leaves the flags for the outer scope to clear.
 */
#include "audio/runtime/brisel/sound_semaphore.h"

namespace audio::BriselRT {

TbSoundSemaphore TbAudioSemaphore;

bool TbSoundSemaphore::EnterMain() {
    if (mMainLock) {
        return false;
    }
    mMainLock = true;
    mLocked = true;
    return true;
}

void TbSoundSemaphore::LeaveMain() {
    mMainLock = false;
    mLocked = false;
}

CMTLockMain::CMTLockMain(const char* file, const int line) : mUnlock(TbAudioSemaphore.EnterMain()) {
    if (!mUnlock) {
        ack(file, line);
    }
}

CMTLockMain::~CMTLockMain() {
    if (mUnlock) {
        TbAudioSemaphore.LeaveMain();
    }
}

}  // namespace audio::BriselRT
