/*
 * Carries each system command out as calls on the sound manager's mpSystemModule and turns the
 * module's bool answers into 1 or 0. Commands with no result to pass on answer 1. StopAll also
 * accepts a manager without a system module; the others need one in place.
 */
#include "audio/runtime/brisel/system_command.h"

#include "audio/runtime/brisel/orvik_module.h"

namespace audio::BriselRT::SystemCommand {

int PauseAll::Execute(TbSoundManager* manager) const {
    return manager->mpSystemModule->PauseAll() ? 1 : 0;
}

int RestartAll::Execute(TbSoundManager* manager) const {
    return manager->mpSystemModule->RestartAll() ? 1 : 0;
}

int Stop::Execute(TbSoundManager* manager) const {
    return manager->mpSystemModule->StopChannel(static_cast<int>(mHandle)) ? 1 : 0;
}

int StopAll::Execute(TbSoundManager* manager) const {
    if (manager->mpSystemModule != nullptr) {
        (void)manager->mpSystemModule->StopAll();
    }
    return 1;
}

int Process::Execute(TbSoundManager* manager) const {
    manager->mpSystemModule->Process();
    return 1;
}

int IsHandleValid::Execute(TbSoundManager* manager) const {
    // Handle 0 is answered 0 without asking the module.
    return mHandle != 0 && manager->mpSystemModule->IsHandleValid(static_cast<int>(mHandle)) ? 1 : 0;
}

int SetSystemInfo::Execute(TbSoundManager* manager) const {
    // Only fields whose bit is set are read. A mask of 0x30000 passes on listener positions and
    // directions and leaves the voice count and velocities as they were; bits not tested here,
    // such as kMaskMaxBuffers, have no effect.
    const std::uint32_t mask = mInfo.mMask;
    TbOrvik& backEnd = *manager->mpSystemModule;
    if ((mask & TbSoundSystemInfo::kMaskVoiceCount) != 0) {
        backEnd.SetUsedChannels(static_cast<int>(mInfo.mBuffersToUse));
    }
    if ((mask & TbSoundSystemInfo::kMaskListenerPositions) != 0) {
        backEnd.SetListenerPosition(mInfo.mNumberOfListeners, mInfo.mpListenerPos);
    }
    if ((mask & TbSoundSystemInfo::kMaskListenerDirections) != 0) {
        backEnd.SetListenerDirection(mInfo.mNumberOfListeners, mInfo.mpListenerDirFront, mInfo.mpListenerDirTop);
    }
    if ((mask & TbSoundSystemInfo::kMaskListenerVelocities) != 0) {
        backEnd.SetListenerVelocity(mInfo.mNumberOfListeners, mInfo.mpListenerVelocity);
    }
    return 1;
}

}  // namespace audio::BriselRT::SystemCommand
