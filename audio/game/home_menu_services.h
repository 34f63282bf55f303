// What the home menu pauses outside the front end (the game audio, the game module, render and effects
// modules): the game's audio manager installs it while it runs. Without it only the front end is paused.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"

namespace FE {

// Which render modules ran before the menu stopped them.
struct HomeMenuModuleState {
    bool ModelIns = false;
    bool ModelSkin = false;
    bool Pyra = false;
};

// The paused steps the game's audio manager still runs once the opening splash screen has started; the home
// menu sets it back to 1 when it resumes the game.
inline std::int32_t gUpdateTimes = 1;

class HomeMenuServices {
public:
    virtual ~HomeMenuServices() = default;
    // The game audio paused (with a 100 ms fade), the game sounds paused, muted and the dice stopped.
    virtual void PauseAudio() = 0;
    virtual void UnPauseAudio() = 0;
    virtual void ResumeCutsceneAudio() = 0;
    virtual void SetGameModuleEnabled(bool on) = 0;
    [[nodiscard]] virtual HomeMenuModuleState StopRenderModules() = 0;
    virtual void RestartRenderModules(const HomeMenuModuleState& state) = 0;
};

}  // namespace FE
