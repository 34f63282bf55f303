/*
 * Plays back arrays of timed keys. Arm binds an array and its record type, Tick advances the clock
 * and moves the cursor, and the getters evaluate the segment between the key before the cursor and
 * the key at it. Key times must ascend, because the cursor search stops at the first key still
 * ahead. A getter does not advance time, so owners call Tick first and use the returned flag to
 * learn when to stop.
 */
#include "animation/corvel/corvel_interpolator.h"

#include <cmath>

#include "animation/corvel/corvel_components.h"

namespace QV::Corvel {

namespace {

constexpr float kVerticalSlope = 5729578.0f;
constexpr float kSlopeScale = 30.0f;
constexpr float kHalfPi = 1.5707963f;

// cos(angle - pi/2) is sin(angle), so this is 30 * s * tan(angle): an angle of pi/4 with s = 1
// gives 30. A cosine of exactly zero takes the fixed slope, which s does not scale.
float CorvelHermiteSlope(float angle, float s) {
    const float c = std::cos(angle);
    if (c == 0.0f) {
        return kVerticalSlope;
    }
    return kSlopeScale * s * std::cos(angle - kHalfPi) / c;
}

}  // namespace

// With no keys and no type, Tick just adds to the clock and the getters answer at once with their
// default value and true.
void Interpolator::Reset() {
    mfCurrentTime = 0.0f;
    mCurrentKey = 0;
    mNumKeys = 0;
    mKeyType = kNoKeys;
    pad = 0;
    mpKeys = nullptr;
}

void Interpolator::Arm(long count, const void* keys, KeyType type) {
    if (count >= 0x10000) {
        CorvelAssertNow();
    }
    // The cut keeps the low 16 bits: 65537 becomes 1, and 65536 becomes 0 and is dropped below,
    // leaving earlier keys in place.
    const auto n = static_cast<std::uint16_t>(count);
    if (n == 0) {
        return;
    }
    mfCurrentTime = 0.0f;
    // The cursor names the end of a segment, so playback starts between keys 0 and 1. The array is
    // borrowed and must outlive its use here.
    mCurrentKey = 1;
    mNumKeys = n;
    mKeyType = type;
    mpKeys = keys;
}

// Record sizes differ by type, so the cast decides how far an index reaches. The index must be
// below mNumKeys.
float Interpolator::KeyTime(std::uint16_t index) const {
    // Every key record starts with its time.
    switch (mKeyType) {
        case kKey1d:
            return static_cast<const Key1d*>(mpKeys)[index].mTime.Get();
        case kKey3d:
            return static_cast<const Key3d*>(mpKeys)[index].mTime.Get();
        case kKey4d:
            return static_cast<const Key4d*>(mpKeys)[index].mTime.Get();
        case kCoeff:
            return static_cast<const Coeff*>(mpKeys)[index].mTime.Get();
        default:
            return 0.0f;
    }
}

void Interpolator::Tick(float dt) {
    mfCurrentTime += dt;
    if (mKeyType == kNoKeys || mNumKeys == 0) {
        return;
    }
    // The clock has gone back before the current segment, as after a negative dt, so the search
    // restarts from the first one. With keys at 0, 1 and 2 and the cursor at 2, a time of 0.7 puts
    // it back to 1.
    if (mCurrentKey == 0 || mfCurrentTime < KeyTime(static_cast<std::uint16_t>(mCurrentKey - 1))) {
        mCurrentKey = 1;
    }
    // One long step may pass several keys. A time equal to a key's counts as passed, and the
    // cursor ends at mNumKeys once the last key is behind.
    while (mCurrentKey < mNumKeys && !(mfCurrentTime < KeyTime(mCurrentKey))) {
        ++mCurrentKey;
    }
}

float Interpolator::SegmentParameter(float before, float after) const {
    if (after == before) {
        return 1.0f;
    }
    const float t = (mfCurrentTime - before) / (after - before);
    // An out-of-range parameter is reported but not clamped, so a time before the first key
    // extrapolates: keys at 1 and 2 with time 0.5 give -0.5.
    if (t < 0.0f || t > 1.0f) {
        CorvelAssertNow();
    }
    return t;
}

bool Interpolator::GetFloatValue(float& value, float s) const {
    if (mNumKeys == 0 || mKeyType == kNoKeys) {
        value = 0.0f;
        return true;
    }
    if (mKeyType == kKey3d) {
        CorvelAssertFormat("Unsupported key size in 1D interpolator");
        value = 0.0f;
        return true;
    }
    // Past the end the cursor equals mNumKeys, one beyond the array, so the index is brought back
    // to the last key.
    const bool final = mNumKeys == 1 || mCurrentKey >= mNumKeys || mCurrentKey == 0;
    const std::uint16_t fi = final ? static_cast<std::uint16_t>(mNumKeys - 1) : mCurrentKey;
    switch (mKeyType) {
        case kKey1d: {
            const auto* keys = static_cast<const Key1d*>(mpKeys);
            if (final) {
                value = keys[fi].mValue.Get();
                return true;
            }
            const Key1d& p = keys[fi - 1];
            const Key1d& f = keys[fi];
            const float t = SegmentParameter(p.mTime.Get(), f.mTime.Get());
            value = p.mValue.Get() + t * (f.mValue.Get() - p.mValue.Get());
            return false;
        }
        // Here a Key4d holds a cubic in the seconds since its key, with x as the highest power and
        // w as the constant. For (0, 1, 2, 3) at u = 2 this gives ((0 * 2 + 1) * 2 + 2) * 2 + 3 =
        // 11. The last key has no segment after it and gives w.
        case kKey4d: {
            const auto* keys = static_cast<const Key4d*>(mpKeys);
            if (final) {
                value = keys[fi].mW.Get();
                return true;
            }
            const Key4d& p = keys[fi - 1];
            const float u = mfCurrentTime - p.mTime.Get();
            if (u < -0.001f) {
                CorvelAssertNow();
            }
            value = ((p.mX.Get() * u + p.mY.Get()) * u + p.mZ.Get()) * u + p.mW.Get();
            return false;
        }
        default: {  // Coeff: Hermite segments
            const auto* keys = static_cast<const Coeff*>(mpKeys);
            if (final) {
                value = keys[fi].mValue.Get();
                return true;
            }
            const Coeff& p = keys[fi - 1];
            const Coeff& f = keys[fi];
            const float length = f.mTime.Get() - p.mTime.Get();
            // Equal times would divide by zero below, so the later key's value is taken.
            if (length == 0.0f) {
                value = f.mValue.Get();
                return false;
            }
            const float u = mfCurrentTime - p.mTime.Get();
            const float dy = f.mValue.Get() - p.mValue.Get();
            const float m1 = CorvelHermiteSlope(p.outAngle.Get(), s);
            const float m2 = CorvelHermiteSlope(f.inAngle.Get(), s);
            // Slopes are per second and become rises over the whole segment. With length 2, values
            // 0 to 4 and flat slopes, a = -1 and b = 3, so u = 1 gives 2 and u = 2 gives 4.
            const float d1 = length * m1;
            const float d2 = length * m2;
            const float a = (d1 + d2 - 2.0f * dy) / (length * length * length);
            const float b = (3.0f * dy - 2.0f * d1 - d2) / (length * length);
            value = p.mValue.Get() + m1 * u + b * u * u + a * u * u * u;
            return false;
        }
    }
}

bool Interpolator::GetVector3Value(float (&value)[3]) const {
    if (mNumKeys == 0 || mKeyType == kNoKeys) {
        value[0] = value[1] = value[2] = 0.0f;
        return true;
    }
    // The assert does not stop execution and the keys are then read as Key3d anyway, so the owner
    // must arm this type.
    if (mKeyType != kKey3d) {
        CorvelAssertNow();
    }
    const auto* keys = static_cast<const Key3d*>(mpKeys);
    const bool final = mNumKeys == 1 || mCurrentKey >= mNumKeys || mCurrentKey == 0;
    const std::uint16_t fi = final ? static_cast<std::uint16_t>(mNumKeys - 1) : mCurrentKey;
    const Key3d& f = keys[fi];
    if (final) {
        value[0] = f.mX.Get();
        value[1] = f.mY.Get();
        value[2] = f.mZ.Get();
        return true;
    }
    const Key3d& p = keys[fi - 1];
    const float t = SegmentParameter(p.mTime.Get(), f.mTime.Get());
    value[0] = p.mX.Get() + t * (f.mX.Get() - p.mX.Get());
    value[1] = p.mY.Get() + t * (f.mY.Get() - p.mY.Get());
    value[2] = p.mZ.Get() + t * (f.mZ.Get() - p.mZ.Get());
    return false;
}

// With no keys the result is the identity rotation, not a zero vector. The final key is returned
// as stored, while values between keys are slerped and normalised, so stored quaternions should
// already have unit length.
bool Interpolator::GetVector4Value(float (&value)[4]) const {
    if (mNumKeys == 0 || mKeyType == kNoKeys) {
        value[0] = value[1] = value[2] = 0.0f;
        value[3] = 1.0f;
        return true;
    }
    if (mKeyType != kKey4d) {
        CorvelAssertNow();
    }
    const auto* keys = static_cast<const Key4d*>(mpKeys);
    const bool final = mNumKeys == 1 || mCurrentKey >= mNumKeys || mCurrentKey == 0;
    const std::uint16_t fi = final ? static_cast<std::uint16_t>(mNumKeys - 1) : mCurrentKey;
    const Key4d& f = keys[fi];
    const float b[4] = {f.mX.Get(), f.mY.Get(), f.mZ.Get(), f.mW.Get()};
    if (final) {
        for (int i = 0; i < 4; ++i) {
            value[i] = b[i];
        }
        return true;
    }
    const Key4d& p = keys[fi - 1];
    const float a[4] = {p.mX.Get(), p.mY.Get(), p.mZ.Get(), p.mW.Get()};
    const float t = SegmentParameter(p.mTime.Get(), f.mTime.Get());
    float slerped[4];
    CorvelMaths().Quat_Slerp(t, a, b, slerped);
    CorvelMaths().Vec4flt_Normalize4(slerped, value);
    return false;
}

}  // namespace QV::Corvel
