/*
 * Adapts the cut-scene runtime's plain float arrays and C-style services to the game's vector,
 * matrix and quaternion classes, the C library and the game audio. Where a maths call needs those
 * classes, it copies the arrays in, computes on locals and copies the result out. Vectors travel
 * as x, y, z, w and matrices as rows of four floats in the order xa, ya, za, wa. Services without
 * an implementation end in CorvelAssertF and return a fixed value or leave their output untouched.
 * None of the methods keeps state between calls, so they need no particular order.
 */
#include "world/corvel_igc/corvel_runtime_services.h"

#include <strings.h>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "foundation/maths/fast_trig.h"
#include "foundation/maths/geometry.h"
#include "foundation/maths/matrix.h"
#include "foundation/maths/quat.h"
#include "framework/services/game_audio_services.h"

namespace {
const char kCorvelTestText[] = "test";

// Reads four floats whatever the caller uses, so even the three-component products below need
// arrays of four.
cVector CorvelToVector(const float* v) {
    return cVector(v[0], v[1], v[2], v[3]);
}
void CorvelFromVector(const cVector& v, float* out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = v.w;
}
// Needs sixteen floats: 0 to 3 are xa, 4 to 7 ya, 8 to 11 za and 12 to 15 wa.
cMatrix CorvelToMatrix(const float* m) {
    cMatrix out;
    out.xa = CorvelToVector(m);
    out.ya = CorvelToVector(m + 4);
    out.za = CorvelToVector(m + 8);
    out.wa = CorvelToVector(m + 12);
    return out;
}
void CorvelFromMatrix(const cMatrix& m, float* out) {
    CorvelFromVector(m.xa, out);
    CorvelFromVector(m.ya, out + 4);
    CorvelFromVector(m.za, out + 8);
    CorvelFromVector(m.wa, out + 12);
}
// The maths class is not itself a core, so it reports through the registered core interface and
// stays quiet while none is registered. Callers of this function return with their output arrays
// unwritten.
void CorvelReportMissing() {
    if (QV::Corvel::CorvelCore* core = QV::Corvel::CorvelCore::smpInterface) {
        core->CorvelAssertF("%s", NQCorvelCore::kNotImplemented);
    }
}
}  // namespace

// ---- core

void NQCorvelCore::CorvelAssertF(const char* format, ...) {
    // Formatted and discarded: assertions show nothing in this game.
    char buffer[kAssertBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    buffer[kAssertBufferSize - 1] = '\0';
}

void NQCorvelCore::CorvelMemCopy(void* dst, const void* src, std::size_t n) {
    std::memcpy(dst, src, n);
}

void NQCorvelCore::CorvelMemMove(void* dst, const void* src, std::size_t n) {
    std::memmove(dst, src, n);
}

void* NQCorvelCore::CorvelMalloc(std::size_t /*size*/) {
    CorvelAssertF("%s",
                  "The cut-scene runtime must not allocate memory dynamically; CorvelMalloc must never be called.");
    // The runtime gets null for any size, so nothing it does may depend on this allocation.
    return nullptr;
}

void NQCorvelCore::CorvelFree(void* /*block*/) {
    CorvelAssertF("%s", "The cut-scene runtime must not free memory dynamically; CorvelFree must never be called.");
}

int NQCorvelCore::CorvelSprintf(char* /*out*/, const char* /*format*/, ...) {
    CorvelAssertF("%s", kNotImplemented);
    return -1;
}

int NQCorvelCore::CorvelSnprintf(char* /*out*/, std::size_t /*size*/, const char* /*format*/, ...) {
    CorvelAssertF("%s", kNotImplemented);
    return -1;
}

std::size_t NQCorvelCore::CorvelStringLength(const char* s) {
    // A null string counts as length 0 here, while the two comparisons below hand their pointers
    // straight to the C library and need real strings.
    return s != nullptr ? std::strlen(s) : 0;
}

int NQCorvelCore::CorvelStringCompare(const char* a, const char* b) {
    return std::strcmp(a, b);
}

int NQCorvelCore::CorvelStringICompare(const char* a, const char* b) {
    return strcasecmp(a, b);
}

int NQCorvelCore::CorvelStringNCompare(const char* /*a*/, const char* /*b*/, std::size_t /*n*/) {
    CorvelAssertF("%s", kNotImplemented);
    return -1;
}

const char* NQCorvelCore::CorvelStrStr(const char* /*a*/, const char* /*b*/) {
    CorvelAssertF("%s", kNotImplemented);
    // The result is this fixed text and not a position inside the searched string, so pointer
    // arithmetic against the argument has no meaning.
    return kCorvelTestText;
}

const char* NQCorvelCore::CorvelStrChr(const char* /*s*/, int /*c*/) {
    CorvelAssertF("%s", kNotImplemented);
    return kCorvelTestText;
}

int NQCorvelCore::CorvelSscanf(const char* /*text*/, const char* /*format*/, ...) {
    CorvelAssertF("%s", kNotImplemented);
    return -1;
}

int NQCorvelCore::CorvelPrintf(const char* /*format*/, ...) {
    CorvelAssertF("%s", kNotImplemented);
    return -1;
}

void NQCorvelCore::CorvelPauseMainLoop() {
    CorvelAssertF("%s", kNotImplemented);
}

void NQCorvelCore::CorvelRunMainLoop() {
    CorvelAssertF("%s", kNotImplemented);
}

void NQCorvelCore::CorvelSetSimTimeScale(float /*scale*/) {
    CorvelAssertF("%s", kNotImplemented);
}

float NQCorvelCore::CorvelGetAspectRatio() {
    CorvelAssertF("%s", "Function No Longer in use.  Need to provide correct implamantation if in use again");
    // The value is 16 / 9, returned whatever the real display shape is.
    return 1.7777778f;
}

// ---- maths

void NQCorvelMath::Vec4flt_Set4(float x, float y, float z, float w, float* out) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}

void NQCorvelMath::Vec4flt_Zero4(float* out) {
    Vec4flt_Set4(0.0f, 0.0f, 0.0f, 0.0f, out);
}

void NQCorvelMath::Vec4flt_Copy3(const float* a, float* out) {
    // Moving instead of copying allows the arrays to overlap; the fourth float of out keeps its
    // old value.
    std::memmove(out, a, 3 * sizeof(float));
}

void NQCorvelMath::Vec4flt_Copy4(const float* a, float* out) {
    std::memmove(out, a, 4 * sizeof(float));
}

void NQCorvelMath::Vec4flt_Mat44fltMultiply33(const float* v, const float* m, float* out) {
    const cVector r = CorvelToMatrix(m).ApplyAxes(CorvelToVector(v));
    // The product is complete before out is written, so out may be v or m itself. The fourth
    // component is forced to 0 and does not carry v's w.
    CorvelFromVector(cVector(r.x, r.y, r.z, 0.0f), out);
}

void NQCorvelMath::Vec4flt_Mat44fltMultiply44(const float* v, const float* m, float* out) {
    const cVector r = CorvelToMatrix(m).Apply(CorvelToVector(v));
    // As in the 3x3 version, w comes out as 0 even though the whole matrix takes part.
    CorvelFromVector(cVector(r.x, r.y, r.z, 0.0f), out);
}

void NQCorvelMath::Vec4flt_Subtract3(const float* a, const float* b, float* out) {
    for (int i = 0; i < 3; ++i) {
        out[i] = a[i] - b[i];
    }
}

void NQCorvelMath::Vec4flt_Subtract4(const float*, const float*, float*) {
    CorvelReportMissing();
}

// Scales x, y and z to unit length and passes w through: (3, 0, 4, 7) has length 5 and gives (0.6,
// 0, 0.8, 7). A vector of length 0 gives zeros instead of a division by zero.
void NQCorvelMath::Vec4flt_Normalize3(const float* a, float* out) {
    const float length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const float w = a[3];
    for (int i = 0; i < 3; ++i) {
        out[i] = length > 0.0f ? a[i] / length : 0.0f;
    }
    out[3] = w;
}

void NQCorvelMath::Vec4flt_Normalize4(const float* a, float* out) {
    // All four components count towards the length, which must not be 0, since the scale is its
    // reciprocal.
    const float scale = 1.0f / std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2] + a[3] * a[3]);
    for (int i = 0; i < 4; ++i) {
        out[i] = a[i] * scale;
    }
}

void NQCorvelMath::Vec4flt_Crossproduct3(const float* a, const float* b, float* out) {
    // Both inputs are copied first, so out may be either of them; its fourth float is not written.
    const cVector c = CorvelToVector(a) * CorvelToVector(b);
    out[0] = c.x;
    out[1] = c.y;
    out[2] = c.z;
}

float NQCorvelMath::Vec4flt_Dotproduct3(const float* a, const float* b) {
    return CorvelToVector(a).Dot(CorvelToVector(b));
}

void NQCorvelMath::Vec3flt_Set3(float x, float y, float z, float* out) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

void NQCorvelMath::Vec3flt_Copy3(const float*, float*) {
    CorvelReportMissing();
}
void NQCorvelMath::Mat44flt_Invert44(const float*, float*) {
    CorvelReportMissing();
}
void NQCorvelMath::Mat44flt_Invert33(const float*, float*) {
    CorvelReportMissing();
}
void NQCorvelMath::Mat44flt_InvertNormalize44(const float*, float*) {
    CorvelReportMissing();
}
void NQCorvelMath::Mat44flt_Multiply33(const float*, const float*, float*) {
    CorvelReportMissing();
}
void NQCorvelMath::Mat44flt_ExtractEulerAngles33(const float*, float*, float*, float*) {
    CorvelReportMissing();
}
void NQCorvelMath::Mat44flt_Copy34(const float*, float*) {
    CorvelReportMissing();
}

void NQCorvelMath::Mat44flt_SetIdentity44(float* m) {
    cMatrix identity;
    identity.BuildIdentity();
    CorvelFromMatrix(identity, m);
}

// Writes twelve floats, three rows of four, so a 3x4 matrix array is large enough.
void NQCorvelMath::Mat44flt_SetIdentity34(float* m) {
    Vec4flt_Set4(1.0f, 0.0f, 0.0f, 0.0f, m);
    Vec4flt_Set4(0.0f, 1.0f, 0.0f, 0.0f, m + 4);
    Vec4flt_Set4(0.0f, 0.0f, 1.0f, 0.0f, m + 8);
}

void NQCorvelMath::Mat44flt_Multiply44(const float* a, const float* b, float* out) {
    // The local product lets out be the same array as a or b.
    cMatrix product;
    product.Mul(CorvelToMatrix(a), CorvelToMatrix(b));
    CorvelFromMatrix(product, out);
}

void NQCorvelMath::Mat44flt_EulerAngles34(float x, float y, float z, float* m) {
    cMatrix rotation;
    rotation.BuildRotate(cVector(x, y, z, 0.0f));
    // Sixteen floats are written here, unlike the twelve of Mat44flt_SetIdentity34, so m must have
    // room for a full 4x4 matrix.
    CorvelFromMatrix(rotation, m);
}

void NQCorvelMath::Quat_ToMatrix44(const float* q, float* m) {
    cMatrix rotation;
    cQuat(q[0], q[1], q[2], q[3]).ToMatrix(rotation);
    CorvelFromMatrix(rotation, m);
}

void NQCorvelMath::Quat_ToMatrix34(const float* q, float* m) {
    cMatrix rotation;
    // Negating x, y and z turns the quaternion into its conjugate, which for a unit quaternion is
    // the opposite rotation. The rows are therefore the transpose of those Quat_ToMatrix44 gives
    // for the same q.
    cQuat(-q[0], -q[1], -q[2], q[3]).ToMatrix(rotation);
    CorvelFromVector(cVector(rotation.xa.x, rotation.xa.y, rotation.xa.z, 0.0f), m);
    CorvelFromVector(cVector(rotation.ya.x, rotation.ya.y, rotation.ya.z, 0.0f), m + 4);
    CorvelFromVector(cVector(rotation.za.x, rotation.za.y, rotation.za.z, 0.0f), m + 8);
}

// Expects a pure rotation in the upper 3x3 part and divides by the largest convenient component to
// keep precision. The identity has trace 3, so s is 2, w is 1 and x, y, z are 0.
void NQCorvelMath::Quat_FromMatrix44(const float* m, float* q) {
    const auto at = [m](int row, int column) { return m[row * 4 + column]; };
    const float trace = at(0, 0) + at(1, 1) + at(2, 2);
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f);
        q[3] = 0.5f * s;
        s = 0.5f / s;
        q[0] = (at(1, 2) - at(2, 1)) * s;
        q[1] = (at(2, 0) - at(0, 2)) * s;
        q[2] = (at(0, 1) - at(1, 0)) * s;
        return;
    }
    // With w small, the largest diagonal entry picks the component to solve first. A half turn
    // about x has diagonal (1, -1, -1): i is 0, s is sqrt(1 + 2 + 1) = 2, and x becomes 1. kNext
    // gives the other two axes in cyclic order, which keeps the signs of the differences right.
    constexpr int kNext[3] = {1, 2, 0};
    int i = 0;
    if (at(1, 1) > at(0, 0)) {
        i = 1;
    }
    if (at(2, 2) > at(i, i)) {
        i = 2;
    }
    const int j = kNext[i];
    const int k = kNext[j];
    float s = std::sqrt(at(i, i) - (at(j, j) + at(k, k)) + 1.0f);
    q[i] = 0.5f * s;
    // When s is 0 it stays 0, so the remaining components become 0 without a division.
    if (s != 0.0f) {
        s = 0.5f / s;
    }
    q[3] = (at(j, k) - at(k, j)) * s;
    q[j] = (at(i, j) + at(j, i)) * s;
    q[k] = (at(i, k) + at(k, i)) * s;
}

void NQCorvelMath::Quat_Slerp(float t, const float* a, const float* b, float* out) {
    cQuat result;
    result.Slerp(cQuat(a[0], a[1], a[2], a[3]), cQuat(b[0], b[1], b[2], b[3]), t);
    Vec4flt_Set4(result.x, result.y, result.z, result.w, out);
}

void NQCorvelMath::Quat_ExtractEulerAngles(const float* q, float* x, float* y, float* z) {
    cVector angles;
    EulerFromQuaternion(cQuat(q[0], q[1], q[2], q[3]), angles);
    *x = angles.x;
    *y = angles.y;
    *z = angles.z;
}

float NQCorvelMath::Trig_Tan(float a) {
    // The cosine is the divisor, so the result grows without bound near a quarter turn.
    return qsinf(a) / qcosf(a);
}

float NQCorvelMath::Trig_Atan(float a) {
    return qatanf(a);
}

// ---- audio and scripted events

std::int32_t CutsceneStreamCurrentTime() {
    std::int32_t time = -1;
    iGameAudioServices* const audio = Service<iGameAudioServices>::Get();
    // A missing audio service and a refused query give the same -1, whatever the query left in
    // time.
    if (audio == nullptr || !audio->CutsceneStreamTime(time)) {
        return -1;
    }
    return time;
}

std::int32_t NQCorvelAudioManager::GetMillisecondPostionForSequence(signed char /*index*/) {
    return CutsceneStreamCurrentTime();
}

// Data must be writable and non-null, and both results point into it. "door/12/x" split at '/'
// gives "door" and "12/x", so calling again on rest walks the fields until rest is empty.
void NQCorvelScriptedEvents::ExtractDataValue(char* data, char separator, char*& value, char*& rest) {
    value = data;
    char* p = data;
    while (*p != '\0' && *p != separator) {
        ++p;
    }
    // The second test matters when the separator is itself zero: without it, rest would point past
    // the terminator.
    if (*p == separator && *p != '\0') {
        *p = '\0';
        rest = p + 1;
    } else {
        rest = p;
    }
}
