// The director keeps the current shot: the one activated last by name or, when none is current, the
// most recently switched-on shot. It does no blending; a shot that wants a transition does it itself.
#pragma once
#include <cstdint>

#include "entities/camera_shot.h"
#include "world/camera_system/camera_shake.h"

class CameraManager;

class CameraDirector {
public:
    void Initialise(CameraManager* manager);
    void Shutdown();

    // The blend time and priority are accepted and not used.
    void ActivateShot(const char* name, float blendTime, std::int32_t priority);
    void ActivateShot(const char* name, float blendTime, std::int32_t unused, std::int32_t priority);
    void DeactivateShot(const char* name);
    // The per-tick step.
    void CallMeSpielberg(float dt);
    [[nodiscard]] CameraShotBase* FindMostRecentlyActivatedShotThatIsOn();
    void UpdateShotTarget(const CameraShotState& state);
    void ProcessShake();
    void ProcessOutputState();

    [[nodiscard]] CameraShotBase* GetCurrentShot() const { return m_pCurrentShot; }
    void ClearCurrentShot() { m_pCurrentShot = nullptr; }
    // Makes a shot current without activating it (no enter or exit calls, on flag untouched).
    void SetCurrentShot(CameraShotBase* shot) { m_pCurrentShot = shot; }
    [[nodiscard]] const CameraShotState& GetOutputState() const { return m_OutputState; }
    [[nodiscard]] CameraShake& GetShake() { return m_Shake; }

private:
    void PickFallbackShot();

    CameraManager* m_pManager = nullptr;
    CameraShotState m_CurrentState;
    CameraShotState m_TargetState;
    CameraShotState m_OutputState;
    CameraShotBase* m_pCurrentShot = nullptr;
    CameraShake m_Shake;
};
