// The boot-up tasks of the save memory: setting up the memory-card layer once the front end is
// active, and the boot-time check that restores the profile or starts a new one.
#pragma once
#include <cstdint>

#include "framework/system/system_queries.h"
#include "world/presentation/task.h"

namespace Presentation {

// Sets up the memory-card layer on its first update and finishes. With the layer already set up it
// finishes at once as well (the legal-movie screen asks once per run).
class Task_Create final : public ITask {
public:
    bool Init() override { return true; }
    bool Update() override;
    bool HandleInput(unsigned long) override { return true; }
};

class Task_Bootup final : public ITask {
public:
    enum EState : std::int32_t {
        eState_Prepare = 0,
        eState_FindEnteries = 1,
        eState_PollFindEnteries = 2,
        eState_LoadEntriesHeaders = 3,
        eState_PollLoadEnteriesHeaders = 4,
        eState_BootupCheck = 5,
        eState_PollBootupCheck = 6,
        eState_PollSetAutosaveModeOn = 7,
        eState_RestoreAutosaveMode = 8,
        eState_SaveCorrupt = 9,
        eState_ChooseProfile = 10,
        eState_Exit = 11,
        eState_InActive = 12,
    };
    static constexpr const char* kNextScreen = "vant_KPW_splash.fng";

    bool Init() override;
    bool Update() override;
    bool HandleInput(unsigned long) override { return true; }

    EState m_State = eState_Prepare;
    KRELL::System::ETime m_LastTime;
    long m_MostRecentProfile = 0;

    static inline bool sStarted = false;  // a check has started in this run
};

// The memory-card layer is set up and no boot-up check has started yet.
[[nodiscard]] bool BootupCheckPending();

// The corrupt-save notice's answer: whatever it is, the check ends.
void HandleResponseSaveCorrupt(void* task, long answer);

}  // namespace Presentation
