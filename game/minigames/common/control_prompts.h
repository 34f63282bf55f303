// An on-screen hint of how to play (press A, saw the remote, push it down), hidden until the game asks.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_maths.h"
#include "game/minigames/base/minigame_component_fe_package.h"

enum eMiniGameControlPrompts : std::int32_t {
    eMiniGameControlPrompts_NULL = -1,
    eMiniGameControlPrompts_FlipSaw = 0,
    eMiniGameControlPrompts_SawMotion = 1,
    eMiniGameControlPrompts_TrainAccelerate = 2,
    eMiniGameControlPrompts_Run = 3,
    eMiniGameControlPrompts_PressA = 4,
    eMiniGameControlPrompts_ClickBallot = 5,
    eMiniGameControlPrompts_FillBag = 6,
    eMiniGameControlPrompts_FillStocking = 7,
    eMiniGameControlPrompts_SIZE = 8,
};

// The package of a prompt; a value outside the list shows press A.
[[nodiscard]] const char* GetControlPromptPackage(eMiniGameControlPrompts prompt);

class cMGComponentControlPrompts : public cMiniGameComponentFEPackage {
public:
    using cMiniGameComponentFEPackage::Create;
    virtual void Create(eMiniGameControlPrompts prompt);
    using cMiniGameComponentFEPackage::Init;
    virtual void Init(const FEVector3& position);
    void Deinit() override;
    void Destroy() override;
    void OnMinigameEnd() override { HidePrompt(); }

    void ShowPrompt();
    void HidePrompt();
    [[nodiscard]] bool IsPromptActive() const { return m_IsPromptActive; }

    bool m_IsPromptActive = false;
};
