// Two save tasks the command table never creates: the player's own switch of autosave, and a trigger
// that only keeps the time (it starts no save).
#pragma once
#include <cstdint>

#include "world/presentation/task.h"

namespace Presentation {

class Task_UserSelectAutosaveMode final : public ITask {
public:
    enum EState : std::int32_t {
        eState_PollDeactivatePauseMenuScreen = 0,
        eState_Prepare = 1,
        eState_PollSetAutosaveModeOn = 2,
        eState_PollSetAutosaveModeOff = 3,
        eState_Complete = 4,
    };
    // The global save flag that remembers the switch.
    static constexpr std::int32_t GAME_OPTIONS_AUTOSAVE_ENABLED = 556;

    bool Init() override;
    bool Update() override;
    bool HandleInput(unsigned long /*responseIndex*/) override { return true; }

    EState m_State = eState_PollDeactivatePauseMenuScreen;
    bool m_AutosaveEnable = false;
    bool m_bSetAutoSaveFailed = false;
};

class Task_PeriodicAutosaveTrigger final : public ITask {
public:
    bool Init() override;
    bool Update() override;
    bool HandleInput(unsigned long /*responseIndex*/) override { return true; }

    std::int32_t m_Elapsed = 0;
    std::int32_t m_LastTime = 0;  // milliseconds of the game clock
};

}  // namespace Presentation
