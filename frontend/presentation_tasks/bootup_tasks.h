// The first two tasks of the boot flow: the one that starts the strap reminder, and the reminder, which
// hides the start-up screen and hands over to the game module's language selection.
#pragma once

#include "foundation/maths/time.h"
#include "frontend/engine/ui/ui_component.h"
#include "frontend/engine/ui/ui_component_bitmap.h"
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

    // Only the activation time and the state are used: no reminder picture is loaded or drawn, so the
    // streams, backdrops and groups keep their constructed values.
    char m_StreamNameA[64] = {};
    char m_StreamNameB[64] = {};
    FE::UIComponentBitmap m_BackdropStrapA;
    FE::UIComponentBitmap m_BackdropStrapB;
    FE::UIComponentBitmap* m_pBackdropStrap = nullptr;
    cTime m_StateActivatedTime{0};
    EState m_bState = eState_Loading;
    FE::UIComponentGroup m_RootGroupStrapA;
    FE::UIComponentGroup m_RootGroupStrapB;
    FE::UIComponentGroup* m_pRootGroupStrap = nullptr;
    bool m_bLocalisedStrapReminderLoadFailed = false;

    static inline Task_WiiStrapReminder* ms_pThis = nullptr;
    static inline bool m_bShowingWiiStrapReminder = false;  // stays false: no reminder picture is shown
};

}  // namespace Presentation
