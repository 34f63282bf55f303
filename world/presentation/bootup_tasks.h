// The first two tasks of the boot flow: the one that starts the strap reminder, and the reminder, which
// hides the start-up screen and hands over to the game module's language selection.
#pragma once

#include "foundation/maths/time.h"
#include "world/presentation/task.h"

namespace Presentation {

class Task_BootupFlowControl final : public ITask {
public:
    bool Init() override { return true; }
    // Runs "WiiStrapReminder" and finishes.
    bool Update() override;
    bool HandleInput(unsigned long /*responseIndex*/) override { return true; }
};

class Task_WiiStrapReminder final : public ITask {
public:
    enum EState : int { eState_Loading = 0, eState_FadeIn = 1, eState_Idle = 2, eState_FadeOut = 3, eState_Exit = 4 };

    ~Task_WiiStrapReminder() override;
    bool Init() override;
    bool Update() override;
    bool HandleInput(unsigned long /*responseIndex*/) override { return true; }
    [[nodiscard]] static Task_WiiStrapReminder* GetInstance() { return ms_pThis; }

    cTime m_StateActivatedTime{0};
    EState m_bState = eState_Loading;

    static inline Task_WiiStrapReminder* ms_pThis = nullptr;
    static inline bool m_bShowingWiiStrapReminder = false;  // stays false: no reminder picture is shown
};

}  // namespace Presentation
