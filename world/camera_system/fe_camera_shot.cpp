#include "world/camera_system/fe_camera_shot.h"

#include "world/camera_system/camera_manager.h"

CameraShotState& FEngCameraShot::UpdateShotState() {
    m_State.m_UseViewMatrix = true;
    return m_State;
}

FEngCameraShot& FEngCameraShot::Instance() {
    static FEngCameraShot shot;
    return shot;
}

void FEngCameraShot::SwitchTo() {
    CameraManager* const manager = CameraManager::GetInstance();
    if (manager == nullptr) {
        return;
    }
    if (manager->GetShotByName(NAME) == nullptr) {
        (void)manager->RegisterShot(&Instance());
    }
    if (CameraDirector* const director = manager->GetDirector()) {
        director->ActivateShot(NAME, 0.0f, 0);
    }
}
