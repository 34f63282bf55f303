/*
 * The moves played on the board's shot: a cut, a path through points, an animation and an orbit.
 * Each is first set up by name or data, then its Intro is called with the seconds since it began,
 * writes the pose and lens into the shot state and returns true once finished. Poses are worked
 * out from the elapsed time rather than added up, so uneven frame times cause no drift. The cut
 * keeps the form the shot already uses, while the others choose between view matrix and position
 * with target themselves.
 */
#include "game/scene/camera/camera_transitions.h"

#include <algorithm>
#include <cmath>

#include "animation/anim_manager/anim_manager.h"
#include "entities/hybrid_system/hybrid_manager.h"
#include "game/scene/camera/camera_entities.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kStartBlendRate = 0.5f;  // the start camera blends into the animation over 2 s

// Without a camera the shot keeps the lens it had.
void TakeLens(const cVNCameraPlugin* camera, CameraShotState& state) {
    if (camera != nullptr) {
        state.m_Fov = camera->m_State.m_Fov;
        state.m_NearClipDistance = camera->m_State.m_NearClipDistance;
        state.m_FarClipDistance = camera->m_State.m_FarClipDistance;
    }
}

// Forces w to 1, whatever a subtraction or matrix product left there.
cVector Point(const cVector& v) {
    return cVector(v.x, v.y, v.z, 1.0f);
}

}  // namespace

// Rotation goes through quaternions, because blending the rows directly would shrink and skew them
// halfway. Position is linear: from x = 2 to x = 10 at f = 0.25 gives 4. f is not clamped here, so
// callers keep it between 0 and 1.
cMatrix CameraMatrixLerp(const cMatrix& a, const cMatrix& b, float f) {
    cQuat qa;
    cQuat qb;
    qa.FromMatrix(a);
    qb.FromMatrix(b);
    cQuat q;
    q.Slerp(qa, qb, f);
    cMatrix out;
    q.ToMatrix(out);
    out.wa =
        cVector(a.wa.x + f * (b.wa.x - a.wa.x), a.wa.y + f * (b.wa.y - a.wa.y), a.wa.z + f * (b.wa.z - a.wa.z), 1.0f);
    return out;
}

void cVNCutTransition::Set(const char* name) {
    // The look-up is done once and the pointer kept, so the camera must still exist when Intro
    // runs.
    mpCameraPlugin = FindBoardCamera(name);
}

bool cVNCutTransition::Intro(CameraShotState& state, float) {
    // A missing camera counts as finished and leaves the view as it was, so the camera system does
    // not wait on it.
    if (mpCameraPlugin == nullptr || mpCameraPlugin->mpHybrid == nullptr) {
        return true;
    }
    // The entity's present position, unlike the custom path, which uses the original one.
    const cMatrix& transform = mpCameraPlugin->mpHybrid->mPosition;
    if (state.m_UseViewMatrix) {
        state.m_ViewMatrix = CameraFromTransform(transform);
    } else {
        state.m_Position = Point(transform.wa);
        state.m_TargetPosition = Point(transform.wa - transform.za);
    }
    TakeLens(mpCameraPlugin, state);
    return true;
}

void cVNCustomCameraPath::Clear() {
    mPositions.Clear();
    mFOV = 100.0f;
    mBlendTime = 1.0f;
    // No node has this number, so the first Intro runs the callback even at node 0.
    mCurrentProcessedPoint = -1;
    mProcessCallback = nullptr;
    mpProcessUser = nullptr;
}

// An unknown name adds no node. The path has a single lens, taken from the last camera added: with
// fields of view 60 and then 40, the whole path is shown at 40.
void cVNCustomCameraPath::AddCamera(const char* entityName) {
    const cVNCameraPlugin* const camera = FindBoardCamera(entityName);
    if (camera == nullptr) {
        return;
    }
    cQuat orient;
    orient.FromMatrix(camera->m_OriginalPos);
    (void)mPositions.AddNode(camera->m_OriginalPos.wa, orient);
    mFOV = camera->m_State.m_Fov;
    mNear = camera->m_State.m_NearClipDistance;
    mFar = camera->m_State.m_FarClipDistance;
}

void cVNCustomCameraPath::AddPoint(const cVector& position, const cQuat& orient) {
    (void)mPositions.AddNode(position, orient);
}

void cVNCustomCameraPath::AddProcessCallback(ProcessCallback callback, void* user) {
    mProcessCallback = callback;
    mpProcessUser = user;
}

bool cVNCustomCameraPath::Intro(CameraShotState& state, float seconds) {
    // A path of no length finishes at once rather than divide by it.
    const float u = mBlendTime > 0.0f ? std::clamp(seconds / mBlendTime, 0.0f, 1.0f) : 1.0f;
    const std::int32_t node = mPositions.GetCurrentNode(u);
    // The callback runs when the node changes, not on every update. If one update passes two
    // nodes, it runs once.
    if (node != mCurrentProcessedPoint) {
        mCurrentProcessedPoint = node;
        if (mProcessCallback != nullptr) {
            mProcessCallback(mpProcessUser);
        }
    }
    const cVector position = mPositions.GetPosition(u);
    cMatrix orient;
    mPositions.GetOrient(u).ToMatrix(orient);
    state.m_UseViewMatrix = false;
    state.m_Position = Point(position);
    state.m_TargetPosition = Point(position - orient.za);
    state.m_Fov = mFOV;
    state.m_NearClipDistance = mNear;
    state.m_FarClipDistance = mFar;
    // The exact comparison works because the clamp returns precisely 1 once the time is up; 0.5 s
    // into a 2 s path, u is 0.25.
    return u == 1.0f;
}

// If the animation is not found, the previous build stays in place.
void cVNAnimatedCameraPath::Build(const char* animName, const StartingData& data) {
    if (AnimAssetClient* const anim = AnimManager::GetAnimData(animName)) {
        Build(anim, data);
    }
}

void cVNAnimatedCameraPath::Build(AnimAssetClient* anim, const StartingData& data) {
    // The copy includes the pOriginMatrix pointer, which Intro reads on each update, so that
    // matrix must outlive the path.
    mStartingData = data;
    mStartingData.hasStartMatrix = false;
    if (data.pStartCamera != nullptr) {
        if (Hybrid* const entity = gHybridManager.GetpHybridFromEntityName(data.pStartCamera, 0)) {
            cVNCameraPlugin* const camera = FindBoardCamera(data.pStartCamera);
            if (camera != nullptr) {
                // The start view is fixed now; later movement of the entity does not change it.
                mStartingData.mStartMatrix = CameraFromTransform(entity->mPosition);
                mStartingData.hasStartMatrix = true;
            }
            mpCamPlugin = camera;
        }
    }
    mAnimationPlayer.SetAnim(anim, nullptr, false, mStartingData.PlayBackSpeed, 1.0f);
    if (data.pEndCamera != nullptr) {
        if (const cVNCameraPlugin* const end = FindBoardCamera(data.pEndCamera); end != nullptr && end->mpHybrid) {
            cMatrix destination = end->mpHybrid->mPosition;
            if (data.pOriginMatrix != nullptr) {
                // In the origin's space, facing as the origin does.
                destination = destination * data.pOriginMatrix->Invert4x3();
                destination.xa = VectorXAxis;
                destination.ya = VectorYAxis;
                destination.za = VectorZAxis;
            }
            mAnimationPlayer.SetDestination(destination, 1.0f);
        }
    }
}

bool cVNAnimatedCameraPath::Intro(CameraShotState& state, float seconds) {
    const float duration = mAnimationPlayer.GetAnimDuration();
    if (mStartingData.loop && duration > 0.0f) {
        // The wrapped time stays below the duration, so a looping animation never reports that it
        // is finished.
        seconds = std::fmod(seconds, duration);
    }
    state.m_UseViewMatrix = true;
    mAnimationPlayer.Evaluate(seconds);
    cMatrix view = CameraFromTransform(mAnimationPlayer.GetAnimatedMatrix());
    if (mStartingData.pOriginMatrix != nullptr) {
        view = view * *mStartingData.pOriginMatrix;
    }
    const float blend = kStartBlendRate * seconds;
    // The start matrix is in world space, so this blend has to follow the move into the origin's
    // space. At 0.5 s the view is a quarter of the way to the animation.
    if (mStartingData.hasStartMatrix && blend < 1.0f) {
        view = CameraMatrixLerp(mStartingData.mStartMatrix, view, blend);
    }
    state.m_ViewMatrix = view;
    TakeLens(mpCamPlugin, state);
    return seconds > duration;
}

void cVNOrbitCamera::Build(const char* cameraEntityName, const StartingData& data) {
    mStartingData = data;
    // Clears an earlier stop so that the same orbit can run again. The named camera supplies just
    // the lens.
    mStop = false;
    mpCamera = FindBoardCamera(cameraEntityName);
}

bool cVNOrbitCamera::Intro(CameraShotState& state, float seconds) {
    // With an orbit time of 8 s, 2 s gives a quarter turn. A time of 0 means no turning instead of
    // a division by zero.
    const float turn = mStartingData.orbitTime != 0.0f ? kTwoPi * seconds / mStartingData.orbitTime : 0.0f;
    cMatrix rotate;
    rotate.BuildRotateY(turn);
    // Turning first and placing second makes the camera circle the origin's own y axis; the other
    // order would swing it round the world's.
    const cMatrix m = rotate * mStartingData.origin;
    state.m_UseViewMatrix = false;
    state.m_Position = Point(m.Apply(mStartingData.offset));
    state.m_TargetPosition = Point(m.Apply(mStartingData.target));
    TakeLens(mpCamera, state);
    // The orbit has no end of its own and runs until mStop is set.
    return mStop;
}
