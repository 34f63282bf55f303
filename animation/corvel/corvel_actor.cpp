/*
 * Drives one cut-scene actor: callers arm targets and key tracks, and Tick carries them out in a
 * fixed order. Keyed translation and rotation come first, then the head, jaw and blink tracks,
 * then walking and turning, and last the TickActor hook and the ground snap. WalkStep steers by
 * writing mTargetRot, which TurnStep turns toward in the same Tick. Done flags and request flags
 * are the shared state that switches the steps on and off. The maths component must be installed
 * before Tick runs.
 */
#include <algorithm>
#include <cmath>

#include "animation/corvel/corvel_runtime.h"

namespace QV::Corvel {

namespace {

// Ground rays run from 2 above a point to 30 below it, so a point at height 5 is probed from 7
// down to -25. Starting above lets a point slightly under the surface still find it.
constexpr float kRayAbove = 2.0f;
constexpr float kRayBelow = 30.0f;

// Height is left out, so a target up a slope can still be reached: (0, 5, 0) to (3, 0, 4) gives 9
// + 16 = 25. The result is squared and must be compared with a squared distance.
float CorvelGroundDistanceSquared(const float (&a)[4], const float* b) {
    const float dx = a[0] - b[0];
    const float dz = a[2] - b[2];
    return dx * dx + dz * dz;
}

}  // namespace

void CorvelActor::SetDefaults() {
    mRestoreActorState = false;
    mDoGroundCollision = false;
    mTransToTarget = false;
    mRotToTarget = false;
    mLerpToTarget = false;
    mAnimLooped = false;
    mHeadTrackDone = true;
    mLipSyncDone = true;
    mEyeBlinkDone = true;
    // Radians per second, half a turn; TurnStep multiplies it by dt.
    mTurnRate = 3.1415927f;
    mAnimSpeed = 1.0f;
    mPrevAnimSpeed = 1.0f;
    mBlendDuration = 8;
    // Held squared, like the value SetTargetPosition stores; 1 is its own square.
    mStopDist = 1.0f;
    mLerpTime = 0.25f;
    mpStopAnim = nullptr;
    mpEyeBlinkKeys = nullptr;
    mPrevActorScale = 0.0f;
    const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // The forward axis in the actor's own space, +z, with w 0 as for a direction. WalkStep puts
    // the walking direction in the z row, so the two must agree.
    const float facing[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    std::copy(identity, identity + 4, mTargetRot);
    std::copy(facing, facing + 4, mActorFacing);
}

void CorvelActor::InitActor() {
    SetDefaults();
}

bool CorvelActor::InitActor(unsigned long guid, const char* pActorName, Sequence* pSequence, float /*actorScale*/,
                            bool /*bRestoreActorState*/, bool bSpawnedActorPersist,
                            const float (&/*initSpawnPos*/)[3]) {
    mGUID = guid;
    mActorName = pActorName;
    InitBase(pSequence);
    mActorFromGame = true;
    mRestoreActorState = false;
    mSpawnedActorPersist = bSpawnedActorPersist;
    SetDefaults();
    RegisterJawMod(&mJawMod);
    return true;
}

// Besides restoring defaults, this drops the pointers to keys and names that the actor borrows,
// and takes back the jaw modifier that InitActor registered.
void CorvelActor::ReInitActor() {
    InitBase(nullptr);
    mRestoreActorState = mRestoreRandomEyeBlink = mSpawnedActorPersist = mActorFromGame = false;
    mDoGroundCollision = mTransToTarget = mRotToTarget = mLerpToTarget = false;
    mAnimLooped = mStopCustomTransition = mCullingDisabled = false;
    mHeadTrackDone = mLipSyncDone = mEyeBlinkDone = true;
    mStopDist = 1.0f;
    mLerpTime = 0.25f;
    mpStopAnim = nullptr;
    mOriginalAnimState = 0;
    const float facing[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    std::copy(facing, facing + 4, mActorFacing);
    // Zero is no valid rotation, but mRotToTarget is false here, and both SetTargetRotation and
    // WalkStep write a new target before they set it.
    std::fill(mTargetRot, mTargetRot + 4, 0.0f);
    UnregisterJawMod(&mJawMod);
    mLipSyncInterp.Reset();
    mHeadTrackInterp.Reset();
    mAnimSpeed = mPrevAnimSpeed = 1.0f;
    mTurnRate = 3.1415927f;
    mStartFrame = 0;
    mBlendDuration = 8;
    mSourceBehavior = mDestBehavior = 0;
    mpEyeBlinkKeys = nullptr;
    mNumEyeBlinkKeys = 0;
    mEyeBlinkKeysTime = 0.0f;
    mMaxJawAngle = 0.0f;
    mPrevActorScale = 0.0f;
    mGUID = 0;
}

// Like the hooks after it, this reports through the core and returns; those with a result answer
// false. Execution goes on, so callers cannot rely on an effect.
void CorvelActor::PlayAnim(const char*, bool, long, long, long, long) {
    CorvelAssertFormat(kCorvelHookReport);
}
bool CorvelActor::IsPossessed() {
    CorvelAssertFormat(kCorvelHookReport);
    return false;
}
bool CorvelActor::RegisterJawMod(void*) {
    CorvelAssertFormat(kCorvelHookReport);
    return false;
}
void CorvelActor::Show() {
    CorvelAssertFormat(kCorvelHookReport);
}
void CorvelActor::TickActor(float, bool, bool) {
    CorvelAssertFormat(kCorvelHookReport);
}
bool CorvelActor::UnregisterJawMod(void*) {
    CorvelAssertFormat(kCorvelHookReport);
    return false;
}
bool CorvelActor::IsHybridActorRefSet() {
    CorvelAssertFormat(kCorvelHookReport);
    return false;
}
bool CorvelActor::FixHybridRef() {
    CorvelAssertFormat(kCorvelHookReport);
    return false;
}
bool CorvelActor::IsThisHybrid(void*) {
    CorvelAssertFormat(kCorvelHookReport);
    return false;
}

// The interpolator keeps the pointer and copies nothing, so the keys must outlive the tracking.
// The same holds for the lip-sync and blink keys.
void CorvelActor::SetHeadTrackKeys(long n, const Key3d* keys) {
    mHeadTrackInterp.Arm(n, keys, Interpolator::kKey3d);
    mHeadTrackDone = false;
    ActivateHeadTracking();
}

void CorvelActor::SetLipSyncKeys(float maxJawAngle, long n, const Key1d* keys) {
    mMaxJawAngle = maxJawAngle;
    mLipSyncInterp.Arm(n, keys, Interpolator::kKey1d);
    mLipSyncDone = false;
}

// Types other than 0 are ignored. Refusing n <= 0 matters because Tick reads the key at
// mNumEyeBlinkKeys - 1.
void CorvelActor::SetEyeBlink(long type, long n, const Key3d* keys) {
    if (type != 0 || n <= 0 || keys == nullptr) {
        return;
    }
    mEyeBlinkDone = false;
    mEyeBlinkKeysTime = 0.0f;
    mNumEyeBlinkKeys = n;
    mpEyeBlinkKeys = keys;
}

void CorvelActor::SetTargetPosition(const TargetPosParams& p) {
    mDoGroundCollision = p.mbDoGroundCollision;
    mLerpToTarget = p.mbLerpToTarget;
    mStopCustomTransition = p.mbStopCustomTransition;
    // Squared once here so that the distance tests need no square root: a stop distance of 3 is
    // stored as 9.
    mStopDist = p.mStopDist * p.mStopDist;
    mLerpTime = p.mLerpDuration;
    mpStopAnim = p.mpStopAnim;
    // The target is kept in world space, since it is compared with GetActorPos on each walking
    // step.
    if (InstanceRelative()) {
        CorvelMaths().Vec4flt_Mat44fltMultiply44(p.mTargetPos, RelativeMatrix(), mTargetPos);
    } else {
        std::copy(p.mTargetPos, p.mTargetPos + 4, mTargetPos);
    }
    float q[4] = {};
    GetActorPos(q);
    // An actor already within the stop distance gets no move animation; the next Tick then handles
    // the arrival.
    if (CorvelGroundDistanceSquared(q, mTargetPos) > mStopDist) {
        PlayAnim(p.mpMoveAnim, p.mbMoveCustomTransition, p.mMoveStartFrame, p.mMoveBlendDuration, p.mMoveSourceBehavior,
                 p.mMoveDestBehavior);
    }
    mTransToTarget = true;
}

// Normalised because TurnStep passes the target straight to the slerp and the matrix conversion.
// While a walk is active, WalkStep overwrites this target.
void CorvelActor::SetTargetRotation(const float (&q)[4]) {
    CorvelMaths().Vec4flt_Normalize4(q, mTargetRot);
    mRotToTarget = true;
}

void CorvelActor::WalkStep() {
    CorvelMath& maths = CorvelMaths();
    float q[4] = {};
    GetActorPos(q);
    // Still walking: aim at the target again on each step, so drift off the line is corrected.
    // With a positive stop distance the horizontal offset is not zero here, which gives the cross
    // product below a length.
    if (CorvelGroundDistanceSquared(q, mTargetPos) >= mStopDist) {
        float dir[4] = {mTargetPos[0] - q[0], mTargetPos[1] - q[1], mTargetPos[2] - q[2], 0.0f};
        // The height comes from the ground ray in this mode, so the actor must stay upright and
        // not pitch toward a higher or lower target.
        if (mDoGroundCollision) {
            dir[1] = 0.0f;
        }
        float rows[4][4];
        maths.Mat44flt_SetIdentity44(&rows[0][0]);
        // Forward goes in the z row, then right = up x forward and up = forward x right. For a
        // target along +x, right becomes (0, 0, -1).
        maths.Vec4flt_Normalize3(dir, rows[2]);
        const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
        float right[4] = {};
        maths.Vec4flt_Crossproduct3(up, rows[2], right);
        maths.Vec4flt_Normalize3(right, rows[0]);
        maths.Vec4flt_Crossproduct3(rows[2], rows[0], rows[1]);
        float quat[4];
        maths.Quat_FromMatrix44(&rows[0][0], quat);
        maths.Vec4flt_Normalize4(quat, mTargetRot);
        mRotToTarget = true;
        return;
    }
    // Cleared first so that the arrival runs once. A turn still in progress is not cancelled and
    // goes on through mRotToTarget.
    mTransToTarget = false;
    if (mpStopAnim != nullptr && CorvelCore::smpInterface != nullptr &&
        CorvelCore::smpInterface->CorvelStringLength(mpStopAnim) != 0) {
        SetAnimSpeed(1.0f);
        PlayAnim(mpStopAnim, mStopCustomTransition, mStartFrame, mBlendDuration, mSourceBehavior, mDestBehavior);
    }
    if (!mLerpToTarget) {
        return;
    }
    const float from[4] = {mTargetPos[0], mTargetPos[1] + kRayAbove, mTargetPos[2], 1.0f};
    const float to[4] = {mTargetPos[0], mTargetPos[1] - kRayBelow, mTargetPos[2], 1.0f};
    float hit[4] = {};
    float normal[4] = {};
    // With no ground under the target, the glide ends at the target's own height.
    if (!CastRayWorldTerrain(from, to, hit, normal)) {
        std::copy(mTargetPos, mTargetPos + 3, hit);
    }
    // Points are row vectors, so w must be 1 for the matrix below to apply its translation.
    hit[3] = 1.0f;
    if (mLerpTime > 0.0f) {
        float c[4] = {};
        GetActorPos(c);
        if (InstanceRelative()) {
            float inverse[4][4];
            maths.Mat44flt_InvertNormalize44(RelativeMatrix(), &inverse[0][0]);
            float local[4];
            maths.Vec4flt_Mat44fltMultiply44(c, &inverse[0][0], local);
            std::copy(local, local + 3, c);
            maths.Vec4flt_Mat44fltMultiply44(hit, &inverse[0][0], local);
            std::copy(local, local + 3, hit);
        }
        // The keys are stored in the wrapped form the interpolator reads. Tick's translation step
        // has already passed when WalkStep runs, so the glide cannot move the actor before the
        // next Tick.
        mLerpKeys[0] = Key3d{BeF32(0.0f), BeF32(c[0]), BeF32(c[1]), BeF32(c[2])};
        mLerpKeys[1] = Key3d{BeF32(mLerpTime), BeF32(hit[0]), BeF32(hit[1]), BeF32(hit[2])};
        SetTranslationKeys(2, mLerpKeys.data());
        return;
    }
    // The snap takes the world point, as the translation step does.
    SetActorPos(hit);
}

// Turns by at most dt * mTurnRate radians. At the default rate, a dt of 1/30 allows about 0.105,
// or 6 degrees.
void CorvelActor::TurnStep(float dt) {
    const float allowance = dt * mTurnRate;
    if (allowance <= 0.0f) {
        return;
    }
    CorvelMath& maths = CorvelMaths();
    float mat[4][4];
    maths.Mat44flt_SetIdentity44(&mat[0][0]);
    GetActorMat(mat);
    float current[4] = {};
    float wanted[4] = {};
    float rotated[4] = {};
    // The angle is measured between the current and wanted facing directions, so a difference in
    // roll about that axis does not count toward it.
    maths.Vec4flt_Mat44fltMultiply33(mActorFacing, &mat[0][0], rotated);
    maths.Vec4flt_Normalize3(rotated, current);
    float target[4][4];
    maths.Mat44flt_SetIdentity44(&target[0][0]);
    maths.Quat_ToMatrix34(mTargetRot, &target[0][0]);
    maths.Vec4flt_Mat44fltMultiply33(mActorFacing, &target[0][0], rotated);
    maths.Vec4flt_Normalize3(rotated, wanted);
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
    const float c = std::clamp(maths.Vec4flt_Dotproduct3(current, wanted), -1.0f, 1.0f);
    const float angle = std::acos(c);
    float next[4];
    // Close enough to finish: take the exact target and end the turn. As allowance is positive,
    // the other branch cannot divide by zero.
    if (angle <= allowance) {
        std::copy(mTargetRot, mTargetRot + 4, next);
        mRotToTarget = false;
    } else {
        float q0[4];
        float q0n[4];
        maths.Quat_FromMatrix44(&mat[0][0], q0);
        maths.Vec4flt_Normalize4(q0, q0n);
        float slerped[4];
        // The fraction covers this tick's share: 0.105 allowed out of a 1.571 angle gives about
        // 0.067 of the way.
        maths.Quat_Slerp(allowance / angle, q0n, mTargetRot, slerped);
        maths.Vec4flt_Normalize4(slerped, next);
    }
    float rows[4][4];
    maths.Mat44flt_SetIdentity44(&rows[0][0]);
    maths.Quat_ToMatrix34(next, &rows[0][0]);
    float pos[4] = {};
    GetActorPos(pos);
    // SetActorMat takes the whole matrix, so the current position must go into the translation row
    // or the actor would jump to the origin.
    std::copy(pos, pos + 4, rows[3]);
    SetActorMat(rows);
}

void CorvelActor::Tick(float dt) {
    CorvelMath& maths = CorvelMaths();
    if (!mTransDone) {
        TickTransBase(dt);
        float p[4];
        GetPosition(p, 1.0f);
        SetActorPos(p);
    }
    if (!mRotDone) {
        TickRotBase(dt);
        float rows[4][4];
        maths.Mat44flt_SetIdentity44(&rows[0][0]);
        GetRotation34(rows);
        float pos[4] = {};
        GetActorPos(pos);
        std::copy(pos, pos + 4, rows[3]);
        SetActorMat(rows);
    }
    if (!mHeadTrackDone) {
        mHeadTrackInterp.Tick(dt);
        float v[3];
        // The flag is updated before the point is used, so the last key is still applied once
        // before tracking is switched off.
        mHeadTrackDone = mHeadTrackInterp.GetVector3Value(v);
        float point[4] = {v[0], v[1], v[2], 1.0f};
        if (InstanceRelative()) {
            float carried[4];
            maths.Vec4flt_Mat44fltMultiply44(point, RelativeMatrix(), carried);
            std::copy(carried, carried + 4, point);
        }
        SetHeadTrackingLookAtPos(point);
        if (mHeadTrackDone) {
            DeactivateHeadTracking();
        }
    }
    if (!mLipSyncDone) {
        mLipSyncInterp.Tick(dt);
        float v = 0.0f;
        mLipSyncDone = mLipSyncInterp.GetFloatValue(v, 1.0f);
        // The key value scales the maximum angle: 0.5 with a maximum of 0.4 gives 0.2.
        maths.Vec4flt_Set4(0.0f, v * mMaxJawAngle, 0.0f, 1.0f, mJawMod.rotation);
    }
    if (!mEyeBlinkDone && dt > 0.0f && mpEyeBlinkKeys != nullptr) {
        mEyeBlinkKeysTime += dt;
        if (mEyeBlinkKeysTime > mpEyeBlinkKeys[mNumEyeBlinkKeys - 1].mTime.Get()) {
            mEyeBlinkDone = true;
        }
    }
    if (mTransToTarget) {
        WalkStep();
    }
    if (mRotToTarget) {
        TurnStep(dt);
    }
    TickActor(dt, mTransDone, mpSequence != nullptr && mpSequence->mIsStart);
    // Runs after TickActor so that the snap works on the position the hook leaves. A ray that
    // misses keeps the actor where it is.
    if (mDoGroundCollision && dt > 0.0f) {
        float p[4] = {};
        GetActorPos(p);
        const float from[4] = {p[0], p[1] + kRayAbove, p[2], 1.0f};
        const float to[4] = {p[0], p[1] - kRayBelow, p[2], 1.0f};
        float hit[4] = {};
        float normal[4] = {};
        if (CastRayWorldTerrain(from, to, hit, normal)) {
            SetActorPos(hit);
        }
    }
    mAnimLooped = IsAnimDone();
}

}  // namespace QV::Corvel
