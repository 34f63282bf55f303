/*
 * Shows one control prompt from its own interface package. Create chooses and pushes the package,
 * Init places it hidden, and ShowPrompt and HidePrompt switch it while keeping m_IsPromptActive in
 * step.
 */
#include "game/minigames/common/control_prompts.h"

const char* GetControlPromptPackage(const eMiniGameControlPrompts prompt) {
    switch (prompt) {
        case eMiniGameControlPrompts_SawMotion:
        case eMiniGameControlPrompts_TrainAccelerate:
        case eMiniGameControlPrompts_Run:
            return "SawMotionWii.fng";
        case eMiniGameControlPrompts_FillBag:
        case eMiniGameControlPrompts_FillStocking:
            return "PushWiimoteDownWii.fng";
        // Any prompt without a case of its own falls back to pressing A.
        default:
            return "PressAWii.fng";
    }
}

void cMGComponentControlPrompts::Create(const eMiniGameControlPrompts prompt) {
    cMiniGameComponentFEPackage::Create();
    PushPackage(GetControlPromptPackage(prompt));
}

void cMGComponentControlPrompts::Init(const FEVector3& position) {
    cMiniGameComponentFEPackage::Init();
    mRootGroupWrapper.GetObject()->SetPosition(position, false);
    HidePrompt();
}

void cMGComponentControlPrompts::ShowPrompt() {
    m_IsPromptActive = true;
    mRootGroupWrapper.Show();
}

void cMGComponentControlPrompts::HidePrompt() {
    m_IsPromptActive = false;
    // The flag is cleared even without a root object, so hiding is allowed then; Init and
    // ShowPrompt make no such check.
    if (mRootGroupWrapper.GetObject() != nullptr) {
        mRootGroupWrapper.Hide();
    }
}

void cMGComponentControlPrompts::Deinit() {
    cMiniGameComponentFEPackage::Deinit();
}

void cMGComponentControlPrompts::Destroy() {
    cMiniGameComponentFEPackage::Destroy();
}
