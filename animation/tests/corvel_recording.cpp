/*
 * Test doubles for the Corvel runtime's interfaces, which turn calls into lines of text a test can
 * search, while the maths functions compute real results. Manager passes its member doubles to
 * Initialize, and Creation binds its actors, cameras and effects to a log and a slot number, so
 * their lines start with text such as "Actor0.". Step moves the log's clock and then runs Process,
 * so the time stamp on a line tells which step produced it. Tests read the outcome back through
 * Log::With and Log::Has. Matrices are flat arrays of four floats per row, and vectors multiply
 * from the left.
 */
#include "animation/tests/corvel_recording.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace CorvelRecording {

namespace {

// Text beyond 511 characters is cut off, since the buffer also holds the terminator. The args list
// is used up by this call, so a caller can't format from it a second time.
std::string Vformat(const char* format, va_list args) {
    char buffer[512];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    return buffer;
}

// Rows are four floats apart even in the 3x4 form, so row 3 starts at index 12.
float* Row(float* m, int r) {
    return m + 4 * r;
}

}  // namespace

// The stamp is the current value of now to two decimals, then one space: at 1.5 a call with
// "Assert" stores "1.50 Assert". With depends on that first space to find where the message
// begins.
void Log::Add(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.2f ", static_cast<double>(now));
    lines.push_back(stamp + Vformat(format, args));
    va_end(args);
}

// Compares the prefix with the message after the stamp, but returns whole lines, stamp included.
// "Actor1.Hide" finds "0.50 Actor1.Hide". Keep the dot when selecting a slot, because "Actor1"
// would match "Actor10." as well. An empty prefix matches every line.
std::vector<std::string> Log::With(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        // If a line had no space, find would give npos, and adding one wraps to 0, so the
        // comparison would start at the beginning of the line.
        const std::size_t space = line.find(' ');
        if (line.compare(space + 1, prefix.size(), prefix) == 0) {
            out.push_back(line);
        }
    }
    return out;
}

// Needs an exact match of the full line, time stamp included, unlike With.
bool Log::Has(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// ---- core

void Core::CorvelAssert() {
    ++mAsserts;
    mLog.Add("Assert");
}

// Leaves mAsserts alone; the text is seen only in the log. The message is formatted first and then
// passed through "%s", so a percent sign in the finished text isn't read as a format again.
void Core::CorvelAssertF(const char* format, ...) {
    va_list args;
    va_start(args, format);
    mLog.Add("AssertF %s", Vformat(format, args).c_str());
    va_end(args);
}

void Core::CorvelReport(const char* format, ...) {
    va_list args;
    va_start(args, format);
    mLog.Add("Report %s", Vformat(format, args).c_str());
    va_end(args);
}

void Core::CorvelMemCopy(void* dst, const void* src, std::size_t n) {
    std::memcpy(dst, src, n);
}

void Core::CorvelMemMove(void* dst, const void* src, std::size_t n) {
    std::memmove(dst, src, n);
}

std::size_t Core::CorvelStringLength(const char* s) {
    return std::strlen(s);
}

// ---- maths

void Maths::Vec4flt_Set4(float x, float y, float z, float w, float* out) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}
void Maths::Vec4flt_Zero4(float* out) {
    std::fill(out, out + 4, 0.0f);
}
void Maths::Vec4flt_Copy3(const float* a, float* out) {
    std::copy(a, a + 3, out);
}
void Maths::Vec4flt_Copy4(const float* a, float* out) {
    std::copy(a, a + 4, out);
}
// Rotates v as a row vector by the upper 3x3 part, ignoring translation. The result is built in r
// first, so out may be the same array as v.
void Maths::Vec4flt_Mat44fltMultiply33(const float* v, const float* m, float* out) {
    float r[4];
    for (int j = 0; j < 3; ++j) {
        r[j] = v[0] * m[j] + v[1] * m[4 + j] + v[2] * m[8 + j];
    }
    r[3] = 0.0f;
    std::copy(r, r + 4, out);
}
// Treats v as a point: v[3] is not read, the translation in m[12] to m[14] is added in full, and
// the fourth output is 0.
void Maths::Vec4flt_Mat44fltMultiply44(const float* v, const float* m, float* out) {
    float r[4];
    for (int j = 0; j < 3; ++j) {
        r[j] = v[0] * m[j] + v[1] * m[4 + j] + v[2] * m[8 + j] + m[12 + j];
    }
    r[3] = 0.0f;
    std::copy(r, r + 4, out);
}
void Maths::Vec4flt_Subtract3(const float* a, const float* b, float* out) {
    for (int i = 0; i < 3; ++i) {
        out[i] = a[i] - b[i];
    }
}
void Maths::Vec4flt_Subtract4(const float* a, const float* b, float* out) {
    for (int i = 0; i < 4; ++i) {
        out[i] = a[i] - b[i];
    }
}
// A zero vector gives zeros instead of a division by zero. The length is taken before the first
// write, so normalizing in place works. out[3] is not touched.
void Maths::Vec4flt_Normalize3(const float* a, float* out) {
    const float l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    for (int i = 0; i < 3; ++i) {
        out[i] = l > 0.0f ? a[i] / l : 0.0f;
    }
}
void Maths::Vec4flt_Normalize4(const float* a, float* out) {
    const float l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2] + a[3] * a[3]);
    for (int i = 0; i < 4; ++i) {
        out[i] = l > 0.0f ? a[i] / l : 0.0f;
    }
}
// Right-handed order: (1,0,0) with (0,1,0) gives (0,0,1). The temporary allows out to be a or b.
void Maths::Vec4flt_Crossproduct3(const float* a, const float* b, float* out) {
    const float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    std::copy(r, r + 3, out);
}
float Maths::Vec4flt_Dotproduct3(const float* a, const float* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
void Maths::Vec3flt_Set3(float x, float y, float z, float* out) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
}
void Maths::Vec3flt_Copy3(const float* a, float* out) {
    std::copy(a, a + 3, out);
}
// Inverts by transposing the 3x3 part, which is correct only when its rows are orthonormal; a
// scaled matrix would not come out inverted.
void Maths::Mat44flt_InvertNormalize44(const float* m, float* out) {
    float r[16];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[4 * i + j] = m[4 * j + i];
        }
        r[4 * i + 3] = 0.0f;
    }
    for (int j = 0; j < 3; ++j) {
        // The new translation is the old one, negated and turned by the transposed rotation, so
        // r's upper part must be filled first. With no rotation, (1,2,3) becomes (-1,-2,-3).
        r[12 + j] = -(m[12] * r[j] + m[13] * r[4 + j] + m[14] * r[8 + j]);
    }
    r[15] = 1.0f;
    std::copy(r, r + 16, out);
}
// Writes twelve floats only, so a fourth row in out keeps its old contents. For row vectors the
// product applies a first, then b.
void Maths::Mat44flt_Multiply33(const float* a, const float* b, float* out) {
    float r[12];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[4 * i + j] = a[4 * i] * b[j] + a[4 * i + 1] * b[4 + j] + a[4 * i + 2] * b[8 + j];
        }
        r[4 * i + 3] = 0.0f;
    }
    std::copy(r, r + 12, out);
}
// Rows from angles about x, then y, then z: M = Rx · Ry · Rz for row vectors.
void Maths::Mat44flt_EulerAngles34(float x, float y, float z, float* m) {
    const float cx = std::cos(x), sx = std::sin(x), cy = std::cos(y), sy = std::sin(y), cz = std::cos(z),
                sz = std::sin(z);
    const float rx[16] = {1, 0, 0, 0, 0, cx, sx, 0, 0, -sx, cx, 0, 0, 0, 0, 1};
    const float ry[16] = {cy, 0, -sy, 0, 0, 1, 0, 0, sy, 0, cy, 0, 0, 0, 0, 1};
    const float rz[16] = {cz, sz, 0, 0, -sz, cz, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Only the first twelve elements get filled, which is enough because the next multiply reads
    // just the 3x3 part.
    float t[16];
    Mat44flt_Multiply33(rx, ry, t);
    Mat44flt_Multiply33(t, rz, m);
}
// Undoes Mat44flt_EulerAngles34, where m[2] is -sin(y), m[6] and m[10] are sin(x) and cos(x) times
// cos(y), and m[1] and m[0] are the same for z. The clamp keeps rounding slightly past 1 from
// making asin return NaN. y lies within a quarter turn either way; at its limits cos(y) vanishes
// and x and z can no longer be told apart.
void Maths::Mat44flt_ExtractEulerAngles33(const float* m, float* x, float* y, float* z) {
    *y = std::asin(std::clamp(-m[2], -1.0f, 1.0f));
    *x = std::atan2(m[6], m[10]);
    *z = std::atan2(m[1], m[0]);
}
void Maths::Mat44flt_Copy34(const float* m, float* out) {
    std::copy(m, m + 12, out);
}
void Maths::Mat44flt_SetIdentity44(float* m) {
    std::fill(m, m + 16, 0.0f);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}
void Maths::Mat44flt_SetIdentity34(float* m) {
    std::fill(m, m + 12, 0.0f);
    m[0] = m[5] = m[10] = 1.0f;
}
void Maths::Mat44flt_Multiply44(const float* a, const float* b, float* out) {
    float r[16];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r[4 * i + j] =
                a[4 * i] * b[j] + a[4 * i + 1] * b[4 + j] + a[4 * i + 2] * b[8 + j] + a[4 * i + 3] * b[12 + j];
        }
    }
    std::copy(r, r + 16, out);
}
// Expects a unit quaternion stored as x, y, z, w. A quarter turn about z has z and w near 0.7071,
// which makes the first row (0,1,0), the same as Mat44flt_EulerAngles34 gives for that angle.
void Maths::Quat_ToMatrix34(const float* q, float* m) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float rows[12] = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z),     2 * (x * z - w * y),     0,
                            2 * (x * y - w * z),     1 - 2 * (x * x + z * z), 2 * (y * z + w * x),     0,
                            2 * (x * z + w * y),     2 * (y * z - w * x),     1 - 2 * (x * x + y * y), 0};
    std::copy(rows, rows + 12, m);
}
void Maths::Quat_ToMatrix44(const float* q, float* m) {
    Quat_ToMatrix34(q, m);
    // The 3x4 conversion stops after twelve floats, so the last row has to be set here.
    Vec4flt_Set4(0, 0, 0, 1, Row(m, 3));
}
// Picks the formula whose square root is well away from zero, since the other components are
// divided by it. Identity has trace 3, so s is 0.25 and w is 0.25 / 0.25 = 1. A half turn about x
// has diagonal (1,-1,-1) and trace -1, so the x branch runs with s = 4 and x = 1.
void Maths::Quat_FromMatrix44(const float* m, float* q) {
    const float trace = m[0] + m[5] + m[10];
    if (trace > 0.0f) {
        const float s = 0.5f / std::sqrt(trace + 1.0f);
        Vec4flt_Set4((m[6] - m[9]) * s, (m[8] - m[2]) * s, (m[1] - m[4]) * s, 0.25f / s, q);
    } else if (m[0] > m[5] && m[0] > m[10]) {
        const float s = 2.0f * std::sqrt(1.0f + m[0] - m[5] - m[10]);
        Vec4flt_Set4(0.25f * s, (m[4] + m[1]) / s, (m[8] + m[2]) / s, (m[6] - m[9]) / s, q);
    } else if (m[5] > m[10]) {
        const float s = 2.0f * std::sqrt(1.0f + m[5] - m[0] - m[10]);
        Vec4flt_Set4((m[4] + m[1]) / s, 0.25f * s, (m[9] + m[6]) / s, (m[8] - m[2]) / s, q);
    } else {
        const float s = 2.0f * std::sqrt(1.0f + m[10] - m[0] - m[5]);
        Vec4flt_Set4((m[8] + m[2]) / s, (m[9] + m[6]) / s, 0.25f * s, (m[1] - m[4]) / s, q);
    }
}
void Maths::Quat_Slerp(float t, const float* a, const float* b, float* out) {
    float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    float bb[4] = {b[0], b[1], b[2], b[3]};
    // q and -q are the same rotation, so a negative dot product means the flipped b is nearer.
    // Flipping it makes the blend take the shorter way round.
    if (d < 0.0f) {
        d = -d;
        for (float& v : bb) {
            v = -v;
        }
    }
    // Plain linear weights stay in use for nearly equal inputs, where sin(angle) would approach
    // zero as a divisor. This also keeps acos away from a dot product rounded above 1. At d = 0
    // and t = 0.5 the other path gives both weights about 0.7071.
    float wa = 1.0f - t;
    float wb = t;
    if (d < 0.9995f) {
        const float angle = std::acos(d);
        const float s = std::sin(angle);
        wa = std::sin((1.0f - t) * angle) / s;
        wb = std::sin(t * angle) / s;
    }
    for (int i = 0; i < 4; ++i) {
        out[i] = wa * a[i] + wb * bb[i];
    }
}
void Maths::Quat_ExtractEulerAngles(const float* q, float* x, float* y, float* z) {
    float m[16];
    Quat_ToMatrix44(q, m);
    Mat44flt_ExtractEulerAngles33(m, x, y, z);
}
float Maths::Trig_Tan(float a) {
    return std::tan(a);
}
float Maths::Trig_Atan(float a) {
    return std::atan(a);
}

// ---- actors

void Actor::ActivateHeadTracking() {
    mLog->Add("Actor%d.ActivateHeadTracking", mSlot);
}
// size caps how many characters of data are logged, so data needs no terminator within that
// length.
void Actor::ActorEvent(long id, long size, const char* data) {
    mLog->Add("Actor%d.ActorEvent %ld %.*s", mSlot, id, static_cast<int>(size), data);
}
void Actor::GetActorPos(float (&pos)[4]) {
    std::copy(mPos, mPos + 4, pos);
}
// Only x, y and z are stored; mPos[3] keeps its value, and GetActorPos returns it with the rest.
void Actor::SetActorPos(const float (&pos)[4]) {
    std::copy(pos, pos + 3, mPos);
    mLog->Add("Actor%d.SetActorPos %.3f %.3f %.3f", mSlot, static_cast<double>(pos[0]), static_cast<double>(pos[1]),
              static_cast<double>(pos[2]));
}
void Actor::GetActorMat(float (&mat)[4][4]) {
    std::copy(&mMat[0][0], &mMat[0][0] + 16, &mat[0][0]);
    // Position lives in mPos alone, so it replaces row 3 of the stored matrix. A translation given
    // to SetActorMat is therefore not what comes back here.
    std::copy(mPos, mPos + 4, mat[3]);
}
void Actor::SetActorMat(const float (*mat)[4]) {
    std::copy(&mat[0][0], &mat[0][0] + 16, &mMat[0][0]);
    mLog->Add("Actor%d.SetActorMat z-axis %.3f %.3f %.3f", mSlot, static_cast<double>(mat[2][0]),
              static_cast<double>(mat[2][1]), static_cast<double>(mat[2][2]));
}
void Actor::SetAnimSpeed(float speed) {
    mAnimSpeed = speed;
    mLog->Add("Actor%d.SetAnimSpeed %.2f", mSlot, static_cast<double>(speed));
}
void Actor::AttachToActor(unsigned long id, const char* childBone, const char* parentBone) {
    mLog->Add("Actor%d.AttachToActor %lu %s %s", mSlot, id, childBone, parentBone);
}
// The terrain is a flat plane at height mGround. A ray hits when it starts at or above the plane
// and ends at or below it, and the hit takes x and z from the start point, which suits vertical
// rays. From y = 5 to y = -5 with ground 0, the hit is at y = 0 with normal (0,1,0). On a miss
// both outputs are left unchanged.
bool Actor::CastRayWorldTerrain(const float (&from)[4], const float (&to)[4], float (&hitPos)[4],
                                float (&hitNormal)[4]) {
    if (from[1] < mGround || to[1] > mGround) {
        return false;
    }
    const float hit[4] = {from[0], mGround, from[2], 1.0f};
    std::copy(hit, hit + 4, hitPos);
    const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    std::copy(up, up + 4, hitNormal);
    return true;
}
void Actor::DeactivateHeadTracking() {
    mLog->Add("Actor%d.DeactivateHeadTracking", mSlot);
}
void Actor::DetachFromActor() {
    mLog->Add("Actor%d.DetachFromActor", mSlot);
}
void Actor::Dispossess() {
    mLog->Add("Actor%d.Dispossess", mSlot);
}
void Actor::SetHeadTrackingLookAtPos(const float (&pos)[4]) {
    mLog->Add("Actor%d.LookAt %.3f %.3f %.3f", mSlot, static_cast<double>(pos[0]), static_cast<double>(pos[1]),
              static_cast<double>(pos[2]));
}
void Actor::Hide() {
    mLog->Add("Actor%d.Hide", mSlot);
}
void Actor::Show() {
    mLog->Add("Actor%d.Show", mSlot);
}
void Actor::PlayAnim(const char* name, bool customTransition, long startFrame, long blendDuration, long sourceBehavior,
                     long destBehavior) {
    mLog->Add("Actor%d.PlayAnim %s %d %ld %ld %ld %ld", mSlot, name, customTransition ? 1 : 0, startFrame,
              blendDuration, sourceBehavior, destBehavior);
}
// Simulates walking: while mTransToTarget is set and mWalkStep is positive, each tick moves the
// actor over the ground towards mTargetPos. The distance per tick is mWalkStep regardless of dt,
// and height doesn't change.
void Actor::TickActor(float dt, bool transDone, bool sequenceIsStart) {
    if (mTransToTarget && mWalkStep > 0.0f) {
        const float dx = mTargetPos[0] - mPos[0];
        const float dz = mTargetPos[2] - mPos[2];
        const float d = std::sqrt(dx * dx + dz * dz);
        // Capping the step at the remaining distance makes the actor land on the target instead of
        // overshooting. With an offset of (3,4) and a step of 1, d is 5 and the move is (0.6,0.8).
        const float step = std::min(mWalkStep, d);
        // On arrival d is 0, and dividing by it would turn the position into NaN.
        if (d > 0.0f) {
            mPos[0] += dx / d * step;
            mPos[2] += dz / d * step;
        }
    }
    mLog->Add("Actor%d.TickActor %.3f %d %d", mSlot, static_cast<double>(dt), transDone ? 1 : 0,
              sequenceIsStart ? 1 : 0);
}

// ---- cameras and effects

void Camera::BeginUpdate() {
    mLog->Add("Camera%d.BeginUpdate %ld pos %.3f %.3f %.3f rot %.3f %.3f %.3f fov %.4f", mSlot, mCameraId,
              static_cast<double>(mvCamPos[0]), static_cast<double>(mvCamPos[1]), static_cast<double>(mvCamPos[2]),
              static_cast<double>(mvCamRot[0]), static_cast<double>(mvCamRot[1]), static_cast<double>(mvCamRot[2]),
              static_cast<double>(mCamFOV));
}
void Camera::StopCamera() {
    mLog->Add("Camera%d.StopCamera", mSlot);
}
void Camera::StopInterpolation(bool flag) {
    mLog->Add("Camera%d.StopInterpolation %d", mSlot, flag ? 1 : 0);
}

void Vfx::Stop() {
    mLog->Add("Vfx%d.Stop", mSlot);
}
void Vfx::Kill() {
    mLog->Add("Vfx%d.Kill", mSlot);
}
// Logs row 3, the translation, so rotation changes don't show in the log.
void Vfx::UpdateMatrix(const float (*matrix)[4]) {
    mLog->Add("Vfx%d.UpdateMatrix %.3f %.3f %.3f", mSlot, static_cast<double>(matrix[3][0]),
              static_cast<double>(matrix[3][1]), static_cast<double>(matrix[3][2]));
}
bool Vfx::CreateVfx(const char* name) {
    mLog->Add("Vfx%d.CreateVfx %s", mSlot, name);
    return true;
}
// A null actor is accepted and logged as "null", but offset is dereferenced and must be valid.
// Only its first component is recorded.
void Vfx::AttachToActor(QV::Corvel::CorvelActor* actor, const char* boneName, const float (*offset)[3]) {
    mLog->Add("Vfx%d.AttachToActor %s %s %.2f", mSlot, actor != nullptr ? "actor" : "null", boneName,
              static_cast<double>((*offset)[0]));
}

// ---- screen effects, events

void ScreenFx::LetterBoxOn(float duration) {
    mLog.Add("LetterBoxOn %.2f", static_cast<double>(duration));
}
void ScreenFx::LetterBoxOff(float duration) {
    mLog.Add("LetterBoxOff %.2f", static_cast<double>(duration));
}
// The unnamed arguments of the start and stop calls are left out of the log, so a test can check
// that an effect started or stopped, but not with which settings.
void ScreenFx::BlurStart(bool, bool, float) {
    mLog.Add("BlurStart");
}
void ScreenFx::BlurStop(float) {
    mLog.Add("BlurStop");
}
void ScreenFx::BlurSetIntensity(float intensity) {
    mLog.Add("BlurSetIntensity %.3f", static_cast<double>(intensity));
}
void ScreenFx::BlurSetColor(float r, float g, float b) {
    mLog.Add("BlurSetColor %.3f %.3f %.3f", static_cast<double>(r), static_cast<double>(g), static_cast<double>(b));
}
void ScreenFx::BloomStart(bool, bool, float) {
    mLog.Add("BloomStart");
}
void ScreenFx::BloomStop(float) {
    mLog.Add("BloomStop");
}
void ScreenFx::BloomSetIntensity(float intensity) {
    mLog.Add("BloomSetIntensity %.3f", static_cast<double>(intensity));
}
void ScreenFx::BloomSetColor(float r, float g, float b) {
    mLog.Add("BloomSetColor %.3f %.3f %.3f", static_cast<double>(r), static_cast<double>(g), static_cast<double>(b));
}
void ScreenFx::DepthStart(bool, bool, float) {
    mLog.Add("DepthStart");
}
void ScreenFx::DepthStop(float) {
    mLog.Add("DepthStop");
}
void ScreenFx::DepthSetIntensity(float intensity) {
    mLog.Add("DepthSetIntensity %.3f", static_cast<double>(intensity));
}
void ScreenFx::DepthSetColor(float r, float g, float b) {
    mLog.Add("DepthSetColor %.3f %.3f %.3f", static_cast<double>(r), static_cast<double>(g), static_cast<double>(b));
}
void ScreenFx::ScreenFadeIn(float r, float g, float b, float duration) {
    mLog.Add("ScreenFadeIn %.2f %.2f %.2f %.2f", static_cast<double>(r), static_cast<double>(g), static_cast<double>(b),
             static_cast<double>(duration));
}
void ScreenFx::ScreenFadeOut(float r, float g, float b, float duration) {
    mLog.Add("ScreenFadeOut %.2f %.2f %.2f %.2f", static_cast<double>(r), static_cast<double>(g),
             static_cast<double>(b), static_cast<double>(duration));
}

// Each size limits how much of its own buffer is printed, so neither needs a terminator within
// that length.
void Events::ScriptedEvents(std::int32_t eventId, std::int32_t dataSize, const char* data, std::int32_t data2Size,
                            const char* data2) {
    mLog.Add("ScriptedEvents %d %.*s %.*s", eventId, dataSize, data, data2Size, data2);
}

// ---- pools and the manager

Creation::Creation(Log& log) {
    for (std::size_t i = 0; i < mActors.size(); ++i) {
        mActors[i].Bind(log, static_cast<int>(i));
        mCameras[i].Bind(log, static_cast<int>(i));
    }
    for (std::size_t i = 0; i < mVfx.size(); ++i) {
        mVfx[i].Bind(log, static_cast<int>(i));
    }
}

Manager::Manager() {
    (void)Initialize(&mCore, &mMaths, &mCreation, &mAudio, &mEvents, &mScreenFx);
}

// Members are still alive while this body runs, so Shutdown can work with the doubles. The static
// pointers are cleared afterwards because mCore is destroyed with this object and a pointer to it
// would dangle.
Manager::~Manager() {
    // A manager that replaced this one keeps the runtime.
    if (QV::Corvel::CorvelCore::smpInterface != &mCore) {
        return;
    }
    Shutdown();
    QV::Corvel::CorvelCore::smpInterface = nullptr;
    QV::Corvel::CorvelMath::smpInterface = nullptr;
}

bool Manager::StartIGC() {
    mLog.Add("StartIGC");
    return true;
}

void Manager::StopIGC() {
    mLog.Add("StopIGC");
}

// A null sequence is logged as "null" instead of being asked for its name.
void Manager::ReportSequenceStartUp(QV::Corvel::Sequence* sequence) {
    mLog.Add("ReportSequenceStartUp %s", sequence != nullptr ? sequence->Name() : "null");
}

// The clock moves before Process, so lines logged during the step carry its end time: from 1.0,
// Step(0.5) stamps them "1.50".
void Manager::Step(float dt) {
    mLog.now += dt;
    Process(dt);
}

}  // namespace CorvelRecording
