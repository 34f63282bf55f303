/*
 * Turns keyed channels into positions, rotations and camera fields of view. A setter arms an
 * interpolator and lowers the matching done flag; while the flag is down, a tick advances time
 * first and then evaluates, and the flag goes up once the final value has been read. Keys come
 * either combined in one interpolator or split into three float channels. If the sequence is
 * instance relative, the result is carried through its relative matrix. CorvelCamera builds on
 * this base, keeps the latest values in its own members and ends each tick with BeginUpdate.
 */
#include <cmath>

#include "animation/corvel/corvel_runtime.h"

namespace QV::Corvel {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
// One millimetre in inches, used to bring the focal length to inches.
constexpr float kInchesPerMillimetre = 0.03937f;
constexpr float kFocalLengthZeroFov = 60.0f;
// Tangent scale for camera positions; it matters only for split channels, as combined keys do not
// take one.
constexpr float kCameraTangentScale = 100.0f;

const char* const kCameraBeginUpdateReport =
    "Game-specific version of BeginUpdate (CorvelCamera) function needs to be implemented.";
const char* const kCameraEndUpdateReport =
    "Game-specific version of EndUpdate (CorvelCamera) function needs to be implemented.";
const char* const kCameraStopReport =
    "Game-specific version of StopCamera (CorvelCamera) function needs to be implemented.";
const char* const kCameraStopInterpolationReport =
    "Game-specific version of StopInterpolation (CorvelCamera) function needs to be implemented.";

}  // namespace

// Clears all six interpolators and raises the done flags, so a tick has nothing to do until keys
// are set. Setters must therefore be called after this, or their keys are lost.
void CorvelTransformBase::InitBase(Sequence* pSequence) {
    mpSequence = pSequence;
    mHaveSeperateChannels = false;
    for (Interpolator* interp :
         {&mTransInterp, &mTransInterpY, &mTransInterpZ, &mRotInterp, &mRotInterpY, &mRotInterpZ}) {
        interp->Reset();
    }
    mTransDone = true;
    mRotDone = true;
    mFOVDone = true;
}

// The layout flag is shared by translation and rotation, and the setter called last decides it for
// both. Both therefore have to use the same layout, combined or split.
void CorvelTransformBase::SetTranslationKeys(long n, const Key3d* keys) {
    mTransInterp.Arm(n, keys, Interpolator::kKey3d);
    mTransDone = false;
    mHaveSeperateChannels = false;
}

void CorvelTransformBase::SetRotationKeys(long n, const Key4d* keys) {
    mRotInterp.Arm(n, keys, Interpolator::kKey4d);
    mRotDone = false;
    mHaveSeperateChannels = false;
}

// The X channel shares its interpolator with the combined keys, so setting one replaces the other.
// Y and Z have their own.
void CorvelTransformBase::SetXTransKeys(long n, const Coeff* keys) {
    mTransInterp.Arm(n, keys, Interpolator::kCoeff);
    mTransDone = false;
    mHaveSeperateChannels = true;
}

void CorvelTransformBase::SetYTransKeys(long n, const Coeff* keys) {
    mTransInterpY.Arm(n, keys, Interpolator::kCoeff);
    mTransDone = false;
    mHaveSeperateChannels = true;
}

void CorvelTransformBase::SetZTransKeys(long n, const Coeff* keys) {
    mTransInterpZ.Arm(n, keys, Interpolator::kCoeff);
    mTransDone = false;
    mHaveSeperateChannels = true;
}

void CorvelTransformBase::SetXRotKeys(long n, const Coeff* keys) {
    mRotInterp.Arm(n, keys, Interpolator::kCoeff);
    mRotDone = false;
    mHaveSeperateChannels = true;
}

void CorvelTransformBase::SetYRotKeys(long n, const Coeff* keys) {
    mRotInterpY.Arm(n, keys, Interpolator::kCoeff);
    mRotDone = false;
    mHaveSeperateChannels = true;
}

void CorvelTransformBase::SetZRotKeys(long n, const Coeff* keys) {
    mRotInterpZ.Arm(n, keys, Interpolator::kCoeff);
    mRotDone = false;
    mHaveSeperateChannels = true;
}

// Only moves time on; GetPosition reads the value afterwards. Y and Z are idle in the combined
// layout and are not ticked.
void CorvelTransformBase::TickTransBase(float dt) {
    mTransInterp.Tick(dt);
    if (mHaveSeperateChannels) {
        mTransInterpY.Tick(dt);
        mTransInterpZ.Tick(dt);
    }
}

void CorvelTransformBase::TickRotBase(float dt) {
    mRotInterp.Tick(dt);
    if (mHaveSeperateChannels) {
        mRotInterpY.Tick(dt);
        mRotInterpZ.Tick(dt);
    }
}

bool CorvelTransformBase::InstanceRelative() const {
    return mpSequence != nullptr && mpSequence->mInstanceRelative;
}

// Dereferences the sequence, so call it only after InstanceRelative has returned true.
const float* CorvelTransformBase::RelativeMatrix() const {
    return &mpSequence->mRelativeMatrix[0][0];
}

// Writes four floats and raises mTransDone when the final value has been reached. It never lowers
// the flag; only setting keys or starting an effect does that.
void CorvelTransformBase::GetPosition(float* out, float tangentScale) {
    bool done = false;
    if (mHaveSeperateChannels) {
        const bool x = mTransInterp.GetFloatValue(out[0], tangentScale);
        const bool y = mTransInterpY.GetFloatValue(out[1], tangentScale);
        const bool z = mTransInterpZ.GetFloatValue(out[2], tangentScale);
        // The three results were stored first, so all channels are evaluated even when an earlier
        // one is unfinished. The position is done only when the slowest channel is.
        done = x && y && z;
    } else {
        float v[3];
        done = mTransInterp.GetVector3Value(v);
        out[0] = v[0];
        out[1] = v[1];
        out[2] = v[2];
    }
    // With w at 1 the translation part of the relative matrix takes effect in the multiplication
    // below.
    out[3] = 1.0f;
    if (InstanceRelative()) {
        // A separate result keeps the multiplication from overwriting the input it is still
        // reading.
        float carried[4];
        CorvelMaths().Vec4flt_Mat44fltMultiply44(out, RelativeMatrix(), carried);
        CorvelMaths().Vec4flt_Copy4(carried, out);
    }
    if (done) {
        mTransDone = true;
    }
}

// Always fills the three Euler angles. The quaternion is written only for combined keys without a
// relative matrix; in the other cases it keeps what the caller had in it.
void CorvelTransformBase::GetRotation(float* euler, float* quat) {
    CorvelMath& maths = CorvelMaths();
    bool done = false;
    float rows[4][4];
    if (mHaveSeperateChannels) {
        const bool x = mRotInterp.GetFloatValue(euler[0], 1.0f);
        const bool y = mRotInterpY.GetFloatValue(euler[1], 1.0f);
        const bool z = mRotInterpZ.GetFloatValue(euler[2], 1.0f);
        done = x && y && z;
        if (InstanceRelative()) {
            maths.Mat44flt_SetIdentity44(&rows[0][0]);
            // The second angle goes in before the first. GetRotation34 uses the same order, and
            // the two must agree for the same keys to give the same rotation.
            maths.Mat44flt_EulerAngles34(euler[1], euler[0], euler[2], &rows[0][0]);
            float relative[4][4];
            maths.Mat44flt_SetIdentity44(&relative[0][0]);
            // Only the 3x3 part is multiplied, so the instance turns the rotation without adding
            // its position. The identity set beforehand supplies the remaining elements.
            maths.Mat44flt_Multiply33(&rows[0][0], RelativeMatrix(), &relative[0][0]);
            maths.Mat44flt_ExtractEulerAngles33(&relative[0][0], &euler[0], &euler[1], &euler[2]);
        }
    } else {
        float q[4];
        done = mRotInterp.GetVector4Value(q);
        if (InstanceRelative()) {
            maths.Mat44flt_SetIdentity44(&rows[0][0]);
            maths.Quat_ToMatrix34(q, &rows[0][0]);
            float relative[4][4];
            maths.Mat44flt_SetIdentity44(&relative[0][0]);
            maths.Mat44flt_Multiply33(&rows[0][0], RelativeMatrix(), &relative[0][0]);
            maths.Mat44flt_ExtractEulerAngles33(&relative[0][0], &euler[0], &euler[1], &euler[2]);
        } else {
            maths.Vec4flt_Copy4(q, quat);
            maths.Quat_ExtractEulerAngles(q, &euler[0], &euler[1], &euler[2]);
        }
    }
    if (done) {
        mRotDone = true;
    }
}

// Matrix form of GetRotation, without the detour through Euler angles for combined keys.
void CorvelTransformBase::GetRotation34(float (*matrix)[4]) {
    CorvelMath& maths = CorvelMaths();
    bool done = false;
    if (mHaveSeperateChannels) {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        const bool dx = mRotInterp.GetFloatValue(x, 1.0f);
        const bool dy = mRotInterpY.GetFloatValue(y, 1.0f);
        const bool dz = mRotInterpZ.GetFloatValue(z, 1.0f);
        done = dx && dy && dz;
        maths.Mat44flt_EulerAngles34(y, x, z, &matrix[0][0]);
    } else {
        float q[4];
        done = mRotInterp.GetVector4Value(q);
        maths.Quat_ToMatrix34(q, &matrix[0][0]);
    }
    if (InstanceRelative()) {
        // The product goes to a temporary first, since matrix is also an input.
        float t[4][4];
        maths.Mat44flt_SetIdentity44(&t[0][0]);
        maths.Mat44flt_Multiply33(&matrix[0][0], RelativeMatrix(), &t[0][0]);
        maths.Mat44flt_Copy34(&t[0][0], &matrix[0][0]);
    }
    if (done) {
        mRotDone = true;
    }
}

// ---- camera

void CorvelCamera::InitCamera(Sequence* pSequence, long id, float lerpOutTime, const char* /*name*/) {
    // Wipes the transform keys, so InitCamera has to precede the key setters.
    InitBase(pSequence);
    mCameraId = id;
    mLerpOutTime = lerpOutTime;
}

// Returns a pooled camera to an idle state with no sequence attached. The field of view
// interpolator is the camera's own and is not covered by InitBase.
void CorvelCamera::ReInitCamera() {
    InitBase(nullptr);
    mCameraId = 0;
    mLerpOutTime = 0.0f;
    mFocusDistance = 0.0f;
    mFOVInterp.Reset();
    for (int i = 0; i < 3; ++i) {
        mvCamPos[i] = 0.0f;
        mvCamRot[i] = 0.0f;
    }
    mCamFOV = 0.0f;
}

// Coefficient and 4D keys hold a focal length in millimetres, which becomes an angle here; other
// key types pass through unconverted. With an aspect of 1 and a focal length of 25.4, the divisor
// is about 1 inch, so the result is 2 * atan(0.5), about 0.927 radians or 53 degrees.
void CorvelCamera::GetFOV(float& value) {
    if (mFOVInterp.GetFloatValue(value, 1.0f)) {
        mFOVDone = true;
    }
    if (mFOVInterp.mKeyType != Interpolator::kKey4d && mFOVInterp.mKeyType != Interpolator::kCoeff) {
        return;
    }
    // A zero focal length would make the division below fail, so a fixed value is returned.
    if (value == 0.0f) {
        value = kFocalLengthZeroFov;
        return;
    }
    const float aspect =
        CorvelCore::smpInterface != nullptr ? CorvelCore::smpInterface->CorvelGetHorizontalAspect() : 1.0f;
    value = 2.0f * CorvelMaths().Trig_Atan(0.5f * aspect / (kInchesPerMillimetre * value));
}

void CorvelCamera::BeginUpdate() {
    CorvelAssertFormat(kCameraBeginUpdateReport);
}

void CorvelCamera::EndUpdate() {
    CorvelAssertFormat(kCameraEndUpdateReport);
}

void CorvelCamera::StopCamera() {
    CorvelAssertFormat(kCameraStopReport);
}

void CorvelCamera::StopInterpolation(bool /*flag*/) {
    CorvelAssertFormat(kCameraStopInterpolationReport);
}

void CorvelCamera::SetFOVKeys(long n, const Key1d* keys) {
    mFOVInterp.Arm(n, keys, Interpolator::kKey1d);
    mFOVDone = false;
}

void CorvelCamera::SetFOVKeys(long n, const Coeff* keys) {
    mFOVInterp.Arm(n, keys, Interpolator::kCoeff);
    mFOVDone = false;
}

// Handles the three channels independently. A finished one is skipped and its last value stays in
// the members. The flag is tested before evaluation, so the final value is still stored on the
// tick that ends the channel. BeginUpdate is called even when all three are finished.
void CorvelCamera::Tick(float dt) {
    if (!mTransDone) {
        TickTransBase(dt);
        float p[4];
        GetPosition(p, kCameraTangentScale);
        mvCamPos[0] = p[0];
        mvCamPos[1] = p[1];
        mvCamPos[2] = p[2];
    }
    if (!mRotDone) {
        TickRotBase(dt);
        GetRotation(mvCamRot, mvCamRotQ);
    }
    if (!mFOVDone) {
        mFOVInterp.Tick(dt);
        float v = 0.0f;
        mFOVDone = mFOVInterp.GetFloatValue(v, 1.0f);
        // For focal lengths GetFOV evaluates the channel again and converts it. Plain 1D keys are
        // in degrees and are converted here: 90 becomes about 1.571.
        if (mFOVInterp.mKeyType == Interpolator::kKey4d || mFOVInterp.mKeyType == Interpolator::kCoeff) {
            GetFOV(v);
        } else {
            v *= kDegreesToRadians;
        }
        mCamFOV = v;
    }
    BeginUpdate();
}

}  // namespace QV::Corvel
