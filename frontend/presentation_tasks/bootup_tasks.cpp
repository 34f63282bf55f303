/*
 * Runs the start of the boot flow: one task issues the strap reminder command, and the reminder
 * task switches off the start screen in Init and asks for language selection in Update. Init must
 * run first, since Update returns false until the state is eState_Exit.
 */
#include "frontend/presentation_tasks/bootup_tasks.h"

#include "framework/clocks/clocks.h"
#include "framework/services/rules_engine_services.h"
#include "render/framework/start_screen.h"
#include "world/presentation/event_handler.h"

namespace Presentation {

bool Task_BootupFlowControl::Update() {
    char command[] = "WiiStrapReminder";
    (void)EventHandler::RunCommandString(command);
    return true;
}

Task_WiiStrapReminder::~Task_WiiStrapReminder() {
    // Another instance's Init may have taken the pointer over, so only its current holder clears
    // it.
    if (ms_pThis == this) {
        ms_pThis = nullptr;
    }
}

bool Task_WiiStrapReminder::Init() {
    ms_pThis = this;
    cStartScreen* const start = cStartScreen::GetMe();
    start->mActiveFlag = 0;
    start->mTransitionedFlag |= 1;
    m_StateActivatedTime = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
    m_bState = eState_Exit;
    return true;
}

bool Task_WiiStrapReminder::Update() {
    if (m_bState != eState_Exit) {
        return false;
    }
    // With no rules service the task still finishes, but no language selection is loaded.
    if (iRulesEngineServices* rules = Service<iRulesEngineServices>::Get()) {
        rules->LoadLanguageSelect();
    }
    ms_pThis = nullptr;
    return true;
}

}  // namespace Presentation
