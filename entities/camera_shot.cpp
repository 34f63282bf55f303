/*
 * Turns a shot's position, target and roll into a view frame, and enters or removes the shot in
 * the camera manager's registry. BuildViewMatrix copies a ready matrix or builds one through
 * SetOrientFromTarget. Init can register the shot, while DeInit and the destructor share
 * LeaveManager, which does nothing when no manager is installed.
 */
#include "entities/camera_shot.h"

#include <numbers>

#include "entities/camera_shot_services.h"
#include "foundation/maths/geometry.h"

void CameraShotState::SetDefaults() {
    m_Position = VectorZero;
    m_TargetPosition = VectorZero;
    m_ViewMatrix.BuildIdentity();
    m_StreamingPosition = VectorZero;
    m_Fov = 90.0f;
    m_FocusDistance = 0.0f;
    m_FocusRange = 0.0f;
    m_Roll = 0.0f;
    m_NearClipDistance = ms_DefaultNearClipDistance;
    m_FarClipDistance = ms_DefaultFarClipDistance;
    m_UseStreamingPosition = false;
    m_UseViewMatrix = false;
    m_ProjectionType = PERSPECTIVE;
    m_WorldIndex = 0;
}

float CameraShotState::SetOrientFromTarget(cMatrix& m, bool measure, bool fix) {
    float distance = 0.0f;
    if (measure) {
        distance = (m_TargetPosition - m_Position).Length();
        // Two coincident points give no direction to look along. The replacement target is written
        // into the state itself, so building a matrix can change m_TargetPosition.
        if (fix && distance < 1e-5f) {
            m_TargetPosition = m_Position + VectorZAxis;
            distance = 1.0f;
        }
    }
    LookAt(m_Position, m_TargetPosition, VectorYAxis, m);
    return distance;
}

void CameraShotState::BuildViewMatrix(cMatrix& m) {
    if (m_UseViewMatrix) {
        m = m_ViewMatrix;
        return;
    }
    (void)SetOrientFromTarget(m, true, true);
    m.SetAxisW(m_Position);
    cMatrix roll;
    roll.BuildRotateZ(m_Roll * std::numbers::pi_v<float> / 180.0f);
    // The roll is the left factor, so it turns the side and up rows about the viewing axis and
    // leaves the position row alone.
    m = roll * m;
}

CameraShotBase::~CameraShotBase() {
    LeaveManager();
}

void CameraShotBase::Init(const char* name, bool registerShot) {
    m_Name.Assign(name);
    m_IsOn = false;
    m_OnTime = cTime(0);
    m_State.m_NearClipDistance = ms_DefaultNearClipDistance;
    m_State.m_FarClipDistance = ms_DefaultFarClipDistance;
    m_UpdateAlways = false;
    m_InTransition = false;
    m_SkipRenderInterpolation = false;
    if (registerShot) {
        if (iCameraShotServices* const cameras = Service<iCameraShotServices>::Get()) {
            (void)cameras->RegisterShot(this);
        }
    }
}

void CameraShotBase::DeInit() {
    LeaveManager();
}

void CameraShotBase::LeaveManager() {
    iCameraShotServices* const cameras = Service<iCameraShotServices>::Get();
    // A shot whose name is not in the registry, such as one set up with registerShot false, skips
    // the removal.
    if (cameras != nullptr && cameras->GetShotByName(GetName()) != nullptr) {
        cameras->UnRegisterShot(this);
    }
}
