/*
 * Feeds cut-scene camera values into a camera shot and switches the director to that shot and
 * back. SetShotState converts the units and fills the shot's state, while ActivateCamera and
 * DeactivateCamera tell the director and keep the activated flag in step. The service hook at the
 * end ties the instance to the level's opening and closing.
 */
#include "world/camera_system/corvel_game_camera.h"

#include "foundation/maths/matrix.h"
#include "foundation/memory/named_new.h"
#include "framework/services/service_hooks.h"
#include "world/camera_system/camera_frame.h"
#include "world/camera_system/camera_manager.h"
#include "world/corvel_igc/corvel_manager.h"

CorvelGameCamera::CorvelGameCamera() {
    SetInstance(this);
    CameraShotBase::Init(kShotName, true);
    m_State.m_UseViewMatrix = true;
    mIsActivated = false;
}

CorvelGameCamera::~CorvelGameCamera() {
    DeInit();
}

void CorvelGameCamera::SetShotState(const float* position, float fov, const float* rotation,
                                    const float* /*rotationQuat*/) {
    // Radians to degrees, so 1.0 becomes about 57.3.
    m_State.m_Fov = fov * 57.29578f;
    // Without a cut-scene manager there is no cut-scene, so no offset either.
    const NQCorvelManager* const manager = NQCorvelManager::GetInstance();
    const cVector offset = manager != nullptr ? manager->m_CurrentCutsceneOffset : VectorZero;
    // The incoming position is scaled by 0.01 but the offset is not: 250 with an offset of 10
    // gives 12.5.
    const cVector p(offset.x + 0.01f * position[0], offset.y + 0.01f * position[1], offset.z + 0.01f * position[2],
                    1.0f);
    cMatrix m;
    // Degrees to radians with the sign reversed, so 90 becomes about -1.571.
    m.BuildRotate(cVector(-0.017453292f * rotation[0], -0.017453292f * rotation[1], -0.017453292f * rotation[2], 0.0f));
    m = FlipCameraFrame(m);
    // The position goes in after the flip, so that the flip cannot alter it.
    m.wa = p;
    m_State.m_ViewMatrix = m;
    m_State.m_StreamingPosition = p;
    m_State.m_UseStreamingPosition = true;
}

void CorvelGameCamera::ActivateCamera(bool firstCamera) {
    // The camera calls this on each update; only the first call after a deactivation gets through.
    if (mIsActivated) {
        return;
    }
    if (NQCorvelManager* manager = NQCorvelManager::GetInstance()) {
        manager->CorvelCameraActivated(firstCamera);
    }
    if (CameraManager* cameras = CameraManager::GetInstance();
        cameras != nullptr && cameras->GetDirector() != nullptr) {
        cameras->GetDirector()->ActivateShot(GetName(), 0.0f, 0);
    }
    mIsActivated = true;
}

void CorvelGameCamera::DeactivateCamera() {
    const NQCorvelManager* const manager = NQCorvelManager::GetInstance();
    const bool queued = manager != nullptr && manager->IsCutsceneQueued();
    CameraManager* const cameras = CameraManager::GetInstance();
    // With another cut-scene queued the director keeps this shot, but the flag is still cleared so
    // that the next ActivateCamera runs in full.
    if (cameras != nullptr && cameras->GetDirector() != nullptr && !queued) {
        cameras->GetDirector()->DeactivateShot(GetName());
    }
    mIsActivated = false;
}

namespace {
// The level services make the one instance when a level opens and destroy it when it closes.
bool OpenCorvelGameCamera(const char* allocationName) {
    if (CorvelGameCamera::GetInstance() != nullptr) {
        return true;
    }
    return new (allocationName) CorvelGameCamera() != nullptr;
}

void CloseCorvelGameCamera() {
    delete CorvelGameCamera::GetInstance();
}

const bool s_CorvelGameCameraHookInstalled = [] {
    KRELL::InstallServiceHook(KRELL::ExternalService::GameCamera, {&OpenCorvelGameCamera, &CloseCorvelGameCamera});
    return true;
}();
}  // namespace
