/*
 * Turns the current shot's state into the output state once per tick. CallMeSpielberg finds a shot
 * if none is current, updates it into the target state, copies that to the current state, shakes
 * the copy and publishes it. Shots are borrowed from the manager's table, so Initialise must
 * supply the manager before shots can be found by name.
 */
#include "world/camera_system/camera_director.h"

#include "framework/clocks/dispatcher.h"
#include "world/camera_system/camera_manager.h"

namespace {
// Shots switched on within this many ticks (1 ms) of each other count as simultaneous.
constexpr std::int32_t kOnTimeTieTicks = 3;
}  // namespace

void CameraDirector::Initialise(CameraManager* manager) {
    m_pManager = manager;
    m_pCurrentShot = nullptr;
}

void CameraDirector::Shutdown() {
    m_Shake.Reset();
    m_pCurrentShot = nullptr;
}

void CameraDirector::ActivateShot(const char* name, float /*blendTime*/, std::int32_t /*priority*/) {
    CameraShotBase* const shot = m_pManager != nullptr ? m_pManager->GetShotByName(name) : nullptr;
    // Activating the shot that is already current changes nothing, not even its on time.
    if (shot == nullptr || shot == m_pCurrentShot) {
        return;
    }
    // Only ExitShot is called on the old shot; its on flag is not cleared here, so it can remain a
    // candidate for the fallback.
    if (m_pCurrentShot != nullptr) {
        m_pCurrentShot->ExitShot();
    }
    m_pCurrentShot = shot;
    shot->m_IsOn = true;
    shot->m_OnTime = CameraManager::GameTime();
    shot->EnterShot();
}

void CameraDirector::ActivateShot(const char* name, float blendTime, std::int32_t /*unused*/, std::int32_t priority) {
    ActivateShot(name, blendTime, priority);
}

void CameraDirector::DeactivateShot(const char* name) {
    CameraShotBase* const shot = m_pManager != nullptr ? m_pManager->GetShotByName(name) : nullptr;
    if (shot == nullptr) {
        return;
    }
    // Current pointer and on flag are cleared before the fallback search, so the search does not
    // see this shot as switched on.
    if (shot == m_pCurrentShot) {
        m_pCurrentShot = nullptr;
    }
    shot->m_IsOn = false;
    shot->ExitShot();
    if (m_pCurrentShot == nullptr) {
        PickFallbackShot();
    }
}

CameraShotBase* CameraDirector::FindMostRecentlyActivatedShotThatIsOn() {
    CameraShotBase* best = nullptr;
    const std::int32_t count = m_pManager != nullptr ? m_pManager->GetNumActiveShots() : 0;
    for (std::int32_t i = 0; i < count; ++i) {
        CameraShotBase* const shot = m_pManager->GetShotByID(i);
        // The count is read once, and an index past the end of a table that has shrunk gives null.
        if (shot == nullptr) {
            continue;
        }
        if ((shot->m_UpdateAlways || shot->m_InTransition) && shot != m_pCurrentShot) {
            (void)shot->UpdateShotState();
        }
        if (m_pCurrentShot == nullptr && shot->m_IsOn) {
            // A later shot in the table wins a near tie: on at 100 it replaces a best of 102
            // (difference 2), but not one of 103.
            if (best == nullptr || (best->m_OnTime - shot->m_OnTime).mTicks < kOnTimeTieTicks) {
                best = shot;
            }
        }
    }
    return best;
}

void CameraDirector::PickFallbackShot() {
    m_pCurrentShot = FindMostRecentlyActivatedShotThatIsOn();
    if (m_pCurrentShot != nullptr) {
        m_pCurrentShot->EnterShot();
    }
}

void CameraDirector::CallMeSpielberg(float /*dt*/) {
    // The fallback search updates the always-updated shots itself; the other branch does it when a
    // current shot makes that search needless.
    if (m_pCurrentShot == nullptr) {
        PickFallbackShot();
    } else {
        const std::int32_t count = m_pManager->GetNumActiveShots();
        for (std::int32_t i = 0; i < count; ++i) {
            CameraShotBase* const shot = m_pManager->GetShotByID(i);
            if (shot != nullptr && shot != m_pCurrentShot && shot->m_UpdateAlways) {
                (void)shot->UpdateShotState();
            }
        }
    }
    if (m_pCurrentShot != nullptr) {
        UpdateShotTarget(m_pCurrentShot->UpdateShotState());
        // The replacement is updated in the same tick, so its state reaches the output without a
        // tick's delay. This is tried once.
        if (m_pCurrentShot == nullptr) {  // the shot switched itself off
            PickFallbackShot();
            if (m_pCurrentShot != nullptr) {
                UpdateShotTarget(m_pCurrentShot->UpdateShotState());
            }
        }
    }
    // Shake is applied to a copy, so offsets do not build up in the target state. With no current
    // shot the last target is used again.
    m_CurrentState = m_TargetState;
    ProcessShake();
    ProcessOutputState();
}

void CameraDirector::UpdateShotTarget(const CameraShotState& state) {
    m_TargetState = state;
}

void CameraDirector::ProcessShake() {
    m_Shake.Process(KRELL::Clocks::Dispatcher::GetSimRate());
    if (m_Shake.m_Active) {
        m_Shake.Apply(m_CurrentState.m_Position, m_CurrentState.m_TargetPosition);
    }
}

void CameraDirector::ProcessOutputState() {
    m_OutputState = m_CurrentState;
}
