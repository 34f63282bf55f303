/*
 * Makes the front end's shot current on request, registering the single instance first if no shot
 * holds its name.
 */
#include "world/camera_system/fe_camera_shot.h"

#include "foundation/core/start_up_object.h"
#include "world/camera_system/camera_manager.h"

CameraShotState& FEngCameraShot::UpdateShotState() {
    m_State.m_UseViewMatrix = true;
    return m_State;
}

namespace {
constinit StartUpObject<FEngCameraShot> gFEngCameraShotStartUp{"VantorFEng::sm_FEngCamera"};
const StartUpFallback gFEngCameraShotOwnStartUp(gFEngCameraShotStartUp);
}  // namespace

FEngCameraShot& FEngCameraShot::Instance() {
    return gFEngCameraShotStartUp.Construct();
}

void FEngCameraShot::SwitchTo() {
    CameraManager* const manager = CameraManager::GetInstance();
    if (manager == nullptr) {
        return;
    }
    // RegisterShot refuses a second shot of the same name, hence the lookup. Registration precedes
    // activation because the director is given only the name.
    if (manager->GetShotByName(NAME) == nullptr) {
        (void)manager->RegisterShot(&Instance());
    }
    if (CameraDirector* const director = manager->GetDirector()) {
        director->ActivateShot(NAME, 0.0f, 0);
    }
}
