/*
 * Moves one camera between named shots by writing its view matrix on each UpdateCamera.
 * ChangeCamera records the starting view, the blend method and the new name; later updates turn
 * the blend timer into a weight, an animation time or a spring step. Blending works in the entity
 * convention, so the view matrix is flipped on the way in and the result is flipped on the way
 * out. The same timer serves both modes, which makes the order of steps in UpdateCamera matter.
 */
#include "world/camera_system/brimbo_rail_camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "animation/anim_manager/anim_manager.h"
#include "entities/hybrid_system/hybrid_manager.h"
#include "foundation/maths/quat.h"
#include "world/camera_system/camera_manager.h"

namespace {
cVector RailNormalised(const cVector& v) {
    // A zero vector stays zero instead of being divided by its length.
    const float length = std::sqrt(v.Dot(v));
    return length > 0.0f ? cVector(v.x / length, v.y / length, v.z / length, 0.0f) : cVector(0.0f, 0.0f, 0.0f, 0.0f);
}
}  // namespace

BrimboRailCamera::BrimboRailCamera() {
    m_BlendFromMatrix.BuildIdentity();
    m_DestinationMatrix.BuildIdentity();
    m_CameraBlendTimer.Reset();
}

PluginBrimboRailCamera* BrimboRailCamera::RailPluginOfShot(const char* name) {
    const CameraManager* const manager = CameraManager::GetInstance();
    if (manager == nullptr || name == nullptr) {
        return nullptr;
    }
    auto* const shot = dynamic_cast<PluginBaseCamera*>(manager->GetShotByName(name));
    if (shot == nullptr || shot->mpHybrid == nullptr) {
        return nullptr;
    }
    return static_cast<PluginBrimboRailCamera*>(
        gHybridManager.GetpPlugin(shot->mpHybrid, PluginBrimboRailCamera::kEnum));
}

// The active name is emptied before ChangeCamera so that the first camera counts as having no
// predecessor. With no transition animation it then gets a linear blend of zero length, which
// InterpolateCamera treats as complete.
void BrimboRailCamera::Init(Hybrid* hybrid, const char* activeCamName) {
    m_CameraType = e_CAM_TYPE_STANDARD;
    mpHybrid = hybrid;
    CameraShotBase::Init(kShotName, true);
    m_ActiveCamName[0] = '\0';
    m_BlendFromMatrix.BuildIdentity();
    m_Blending = e_NONE;
    ChangeCamera(activeCamName, 0.0f);
    if (const PluginBrimboRailCamera* rail = RailPluginOfShot(activeCamName)) {
        // Clip distances and field of view are taken over only here; ChangeCamera copies just the
        // springs and the look offset.
        m_State.m_NearClipDistance = rail->m_State.m_NearClipDistance;
        m_State.m_FarClipDistance = rail->m_State.m_FarClipDistance;
        m_State.m_Fov = rail->mFOV;
        m_LookOffset = rail->mOffset;
        m_LookAtSpring.responsiveness = rail->mLookSpringStiffness;
        m_PositionSpring.responsiveness = rail->mPositionSpringStiffness;
    }
    m_CameraBlendTimer.Reset();
    m_IsDynamicCamera = false;
}

void BrimboRailCamera::ChangeCamera(const char* cameraName, float blendDuration) {
    const char* const name = cameraName != nullptr ? cameraName : "";
    // Dropping to standard makes UpdateType enter rail mode again if that is still wanted, which
    // restarts the springs from the present view.
    if (m_CameraType == e_CAM_TYPE_RAIL) {
        m_CameraType = e_CAM_TYPE_STANDARD;
    }
    m_BlendFromMatrix = FlipCameraFrame(m_State.m_ViewMatrix);
    m_CameraBlendDuration = blendDuration;
    // The look-up must come before m_ActiveCamName is overwritten, because that name is the "from"
    // half: active "a" and new "b" ask for "a_To_b". An animation that is found replaces
    // blendDuration with its own length.
    if (AnimAssetClient* anim = GetAnimation(name)) {
        StartPlayingAnimFile(anim, nullptr);
    } else {
        // A first camera, or no time to blend, is a linear blend complete at once.
        m_Blending = (m_ActiveCamName[0] != '\0' && blendDuration > 0.0f) ? e_COSINE : e_LINEAR;
        m_CameraBlendTimer.CountDownSeconds(blendDuration);
    }
    // Names are cut to 127 characters to leave room for the terminator, and the look-up below uses
    // the cut name.
    const std::size_t length = std::min(std::char_traits<char>::length(name), kNameLength - 1);
    std::copy_n(name, length, m_ActiveCamName);
    m_ActiveCamName[length] = '\0';
    m_IsDynamicCamera = false;
    if (const PluginBrimboRailCamera* rail = RailPluginOfShot(m_ActiveCamName)) {
        m_LookAtSpring.responsiveness = rail->mLookSpringStiffness;
        m_PositionSpring.responsiveness = rail->mPositionSpringStiffness;
        m_LookOffset = rail->mOffset;
    }
}

AnimAssetClient* BrimboRailCamera::GetAnimation(const char* toCamera) const {
    const std::string name = std::string(m_ActiveCamName) + "_To_" + (toCamera != nullptr ? toCamera : "");
    return AnimManager::GetAnimData(name.c_str());
}

void BrimboRailCamera::StartPlayingAnimFile(AnimAssetClient* anim, const char* /*name*/) {
    if (anim == nullptr) {
        return;
    }
    // The player starts from the present view and plays at its own speed.
    m_AnimPlayer.SetAnim(anim, &m_BlendFromMatrix, true, 1.0f, 1.0f);
    m_Blending = e_ANIM;
    // Duration and timer both take the animation's length, so AnimateCamera can derive the elapsed
    // time as duration minus remainder.
    m_CameraBlendDuration = m_AnimPlayer.GetAnimDuration();
    m_CameraBlendTimer.CountDownSeconds(m_CameraBlendDuration);
    m_CameraType = e_CAM_TYPE_STANDARD;
}

void BrimboRailCamera::UpdateCamera() {
    // The timer advances first because the blend and spring steps below read what remains of it.
    m_CameraBlendTimer.Update();
    UpdateRailData();
    UpdateType();
    if (m_CameraType == e_CAM_TYPE_STANDARD) {
        switch (m_Blending) {
            case e_LINEAR:
            case e_COSINE:
                InterpolateCamera();
                break;
            case e_ANIM:
                AnimateCamera();
                break;
            case e_NONE:
                break;
        }
    } else {
        // Position goes before look, since UpdateLook builds its matrix from the position just
        // written. The timer restarts at one second only after both have read it, so one second
        // minus the remainder is the time counted since the last rail step.
        UpdatePosition();
        UpdateLook();
        m_CameraBlendTimer.CountDownSeconds(1.0f);
    }
}

void BrimboRailCamera::UpdateRailData() {
    if (PluginBrimboRailCamera* rail = RailPluginOfShot(m_ActiveCamName)) {
        rail->SetupRailData();
    }
}

void BrimboRailCamera::UpdateType() {
    if (m_CameraType == m_WantedType) {
        return;
    }
    // After leaving rail mode, InterpolateCamera heads for m_DestinationMatrix instead of the
    // active shot's entity, until ChangeCamera clears the flag.
    if (m_CameraType == e_CAM_TYPE_RAIL) {
        m_CameraType = m_WantedType;
        m_IsDynamicCamera = true;
        return;
    }
    m_CameraType = m_WantedType;
    // Entering rail mode seeds position and look point from the present view, so the springs start
    // without a jump. The fresh one-second countdown makes the first step zero.
    const cVector& position = m_State.m_ViewMatrix.wa;
    m_PositionActual = cVector(position.x, position.y, position.z, position.w);
    m_PositionTarget = m_PositionActual;
    m_LookAtActual = GetLookTargetFromViewMatrix();
    m_CameraBlendTimer.CountDownSeconds(1.0f);
}

cVector BrimboRailCamera::GetLookTargetFromViewMatrix() const {
    const cMatrix& view = m_State.m_ViewMatrix;
    // The look point lies 100 units along the viewing direction: from (1, 2, 3) facing (0, 0, 1)
    // it is (1, 2, 103).
    return cVector(view.wa.x + 100.0f * view.za.x, view.wa.y + 100.0f * view.za.y, view.wa.z + 100.0f * view.za.z,
                   0.0f);
}

float BrimboRailCamera::CosineWeight(float b) {
    // Maps 0 to 0, 0.25 to about 0.146, 0.5 to 0.5 and 1 to 1, so the blend starts and ends
    // slowly.
    return 1.0f - (1.0f + std::cos(std::numbers::pi_v<float> * b)) * 0.5f;
}

void BrimboRailCamera::InterpolateCamera() {
    float b = 1.0f;
    // A zero duration keeps the weight at 1 and avoids the division. With 1.5 of 2 seconds left
    // the linear weight is 0.25; the clamp holds it at 1 once time has run out.
    if (m_CameraBlendDuration > 0.0f) {
        b = std::clamp(1.0f - RemainingSeconds() / m_CameraBlendDuration, 0.0f, 1.0f);
        if (m_Blending == e_COSINE) {
            b = CosineWeight(b);
        }
    }
    cMatrix target;
    if (m_IsDynamicCamera) {
        target = m_DestinationMatrix;
    } else {
        const CameraManager* const manager = CameraManager::GetInstance();
        const auto* const shot = manager != nullptr
                                     ? dynamic_cast<const PluginBaseCamera*>(manager->GetShotByName(m_ActiveCamName))
                                     : nullptr;
        // Without a usable entity the view matrix keeps its last value.
        if (shot == nullptr || shot->mpHybrid == nullptr) {
            return;
        }
        // The transform is read on each update, so a moving entity is followed during the blend
        // and after it.
        target = shot->mpHybrid->mPosition;
    }
    // Rotation is blended as quaternions and position linearly; blending matrix rows directly
    // would not keep them orthonormal.
    cQuat from;
    from.FromMatrix(m_BlendFromMatrix);
    cQuat to;
    to.FromMatrix(target);
    cQuat rotation;
    rotation.Slerp(from, to, b);
    const cVector& a = m_BlendFromMatrix.wa;
    const cVector position(a.x + b * (target.wa.x - a.x), a.y + b * (target.wa.y - a.y), a.z + b * (target.wa.z - a.z),
                           1.0f);
    cMatrix view;
    rotation.ToMatrix(view);
    view.wa = position;
    m_PositionActual = position;
    m_PositionTarget = position;
    m_State.m_ViewMatrix = FlipCameraFrame(view);
    m_State.m_UseViewMatrix = true;
}

void BrimboRailCamera::AnimateCamera() {
    // Once the timer has run out the time stays at the end, so the last frame stays.
    m_AnimPlayer.Evaluate(m_CameraBlendDuration - RemainingSeconds());
    m_State.m_ViewMatrix = FlipCameraFrame(m_AnimPlayer.GetAnimatedMatrix());
    m_State.m_UseViewMatrix = true;
}

void BrimboRailCamera::UpdatePosition() {
    const float s = 1.0f - RemainingSeconds();
    const cVector a = (m_PositionTarget - m_PositionActual) * m_PositionSpring.responsiveness;
    // Half of acceleration times time squared, with no velocity carried over. A gap of 10 at
    // responsiveness 100 over 0.02 s gives 1000 * 0.5 * 0.0004 = 0.2.
    const cVector step = a * (0.5f * s * s);
    m_PositionActual =
        cVector(m_PositionActual.x + step.x, m_PositionActual.y + step.y, m_PositionActual.z + step.z, 1.0f);
    m_State.m_ViewMatrix.wa = m_PositionActual;
    m_State.m_UseViewMatrix = true;
}

void BrimboRailCamera::UpdateLook() {
    const float s = 1.0f - RemainingSeconds();
    const cVector a = (m_LookAtTarget - m_LookAtActual) * m_LookAtSpring.responsiveness;
    const cVector step = a * (0.5f * s * s);
    m_LookAtActual = cVector(m_LookAtActual.x + step.x + m_LookOffset.x, m_LookAtActual.y + step.y + m_LookOffset.y,
                             m_LookAtActual.z + step.z + m_LookOffset.z, 0.0f);
    m_State.m_ViewMatrix = CreateLookAt(m_State.m_ViewMatrix.wa, m_LookAtActual);
    m_State.m_UseViewMatrix = true;
}

cMatrix BrimboRailCamera::CreateLookAt(const cVector& from, const cVector& to) {
    const cVector up(0.0f, 1.0f, 0.0f, 0.0f);
    const cVector f = RailNormalised(to - from);
    // The products are cross products: f = (0, 0, 1) gives side (1, 0, 0) and u (0, 1, 0). If f is
    // parallel to up, side and u come out as zero rows.
    const cVector side = RailNormalised(up * f);
    const cVector u = RailNormalised(f * side);
    cMatrix m;
    m.xa = cVector(side.x, side.y, side.z, 0.0f);
    m.ya = cVector(u.x, u.y, u.z, 0.0f);
    m.za = cVector(f.x, f.y, f.z, 0.0f);
    m.wa = cVector(from.x, from.y, from.z, 1.0f);
    return m;
}
