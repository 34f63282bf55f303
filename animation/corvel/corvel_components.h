// The components a game plugs into the cut-scene runtime: core services (diagnostics, memory, strings,
// display queries), maths on plain float arrays, the audio manager and the scripted-events receiver. The
// runtime reaches the core and maths through process-wide pointers that the manager's Initialize sets.
#pragma once
#include <cstddef>
#include <cstdint>

namespace QV::Corvel {

class CorvelCore {
public:
    virtual ~CorvelCore() = default;
    virtual void CorvelAssert() = 0;
    virtual void CorvelAssertF(const char* format, ...) = 0;
    virtual void CorvelReport(const char* format, ...) = 0;
    virtual void CorvelMemCopy(void* dst, const void* src, std::size_t n) = 0;
    virtual void CorvelMemMove(void* dst, const void* src, std::size_t n) = 0;
    virtual void* CorvelMalloc(std::size_t size) = 0;
    virtual void CorvelFree(void* block) = 0;
    virtual int CorvelSprintf(char* out, const char* format, ...) = 0;
    virtual int CorvelSnprintf(char* out, std::size_t size, const char* format, ...) = 0;
    virtual std::size_t CorvelStringLength(const char* s) = 0;
    virtual int CorvelStringCompare(const char* a, const char* b) = 0;
    virtual int CorvelStringICompare(const char* a, const char* b) = 0;
    virtual int CorvelStringNCompare(const char* a, const char* b, std::size_t n) = 0;
    virtual const char* CorvelStrStr(const char* a, const char* b) = 0;
    virtual const char* CorvelStrChr(const char* s, int c) = 0;
    virtual int CorvelSscanf(const char* text, const char* format, ...) = 0;
    virtual int CorvelPrintf(const char* format, ...) = 0;
    virtual void CorvelPauseMainLoop() = 0;
    virtual void CorvelRunMainLoop() = 0;
    virtual void CorvelSetSimTimeScale(float scale) = 0;
    virtual float CorvelGetAspectRatio() = 0;
    virtual float CorvelGetHorizontalAspect() = 0;

    static inline CorvelCore* smpInterface = nullptr;
};

// Vectors are 4 floats (x, y, z, w), matrices 4 rows of 4 floats (x, y, z axes and the translation; points
// are row vectors), quaternions 4 floats (x, y, z, w).
class CorvelMath {
public:
    virtual ~CorvelMath() = default;
    virtual void Vec4flt_Set4(float x, float y, float z, float w, float* out) = 0;
    virtual void Vec4flt_Zero4(float* out) = 0;
    virtual void Vec4flt_Copy3(const float* a, float* out) = 0;
    virtual void Vec4flt_Copy4(const float* a, float* out) = 0;
    virtual void Vec4flt_Mat44fltMultiply33(const float* v, const float* m, float* out) = 0;
    virtual void Vec4flt_Mat44fltMultiply44(const float* v, const float* m, float* out) = 0;
    virtual void Vec4flt_Subtract3(const float* a, const float* b, float* out) = 0;
    virtual void Vec4flt_Subtract4(const float* a, const float* b, float* out) = 0;
    virtual void Vec4flt_Normalize3(const float* a, float* out) = 0;
    virtual void Vec4flt_Normalize4(const float* a, float* out) = 0;
    virtual void Vec4flt_Crossproduct3(const float* a, const float* b, float* out) = 0;
    virtual float Vec4flt_Dotproduct3(const float* a, const float* b) = 0;
    virtual void Vec3flt_Set3(float x, float y, float z, float* out) = 0;
    virtual void Vec3flt_Copy3(const float* a, float* out) = 0;
    virtual void Mat44flt_Invert44(const float* m, float* out) = 0;
    virtual void Mat44flt_Invert33(const float* m, float* out) = 0;
    virtual void Mat44flt_InvertNormalize44(const float* m, float* out) = 0;
    virtual void Mat44flt_Multiply33(const float* a, const float* b, float* out) = 0;
    virtual void Mat44flt_ExtractEulerAngles33(const float* m, float* x, float* y, float* z) = 0;
    virtual void Mat44flt_Copy34(const float* m, float* out) = 0;
    virtual void Mat44flt_SetIdentity44(float* m) = 0;
    virtual void Mat44flt_SetIdentity34(float* m) = 0;
    virtual void Mat44flt_Multiply44(const float* a, const float* b, float* out) = 0;
    virtual void Mat44flt_EulerAngles34(float x, float y, float z, float* m) = 0;
    virtual void Quat_ToMatrix44(const float* q, float* m) = 0;
    virtual void Quat_ToMatrix34(const float* q, float* m) = 0;
    virtual void Quat_FromMatrix44(const float* m, float* q) = 0;
    virtual void Quat_Slerp(float t, const float* a, const float* b, float* out) = 0;
    virtual void Quat_ExtractEulerAngles(const float* q, float* x, float* y, float* z) = 0;
    virtual float Trig_Tan(float a) = 0;
    virtual float Trig_Atan(float a) = 0;

    static inline CorvelMath* smpInterface = nullptr;
};

class CorvelAudioManager {
public:
    virtual ~CorvelAudioManager() = default;
    virtual void Initialize() {}
    virtual void Shutdown() {}
    // The position in milliseconds of the running cut-scene's audio; 0 or less when there is none.
    virtual std::int32_t GetMillisecondPostionForSequence(signed char index) = 0;
};

class CorvelScriptedEvents {
public:
    virtual ~CorvelScriptedEvents() = default;
    virtual void Initialize() = 0;
    virtual void Shutdown() = 0;
    // The data point into the sequence binary.
    virtual void ScriptedEvents(std::int32_t eventId, std::int32_t dataSize, const char* data, std::int32_t data2Size,
                                const char* data2);
};

// Diagnostics through the core; nothing when no core is installed. None stops execution.
inline void CorvelAssertNow() {
    if (CorvelCore* const core = CorvelCore::smpInterface) {
        core->CorvelAssert();
    }
}
template <class... Args>
void CorvelAssertFormat(const char* format, Args... args) {
    if (CorvelCore* const core = CorvelCore::smpInterface) {
        core->CorvelAssertF(format, args...);
    }
}
template <class... Args>
void CorvelReportFormat(const char* format, Args... args) {
    if (CorvelCore* const core = CorvelCore::smpInterface) {
        core->CorvelReport(format, args...);
    }
}
inline constexpr const char* kCorvelHookReport = "Game-specific version of this function needs to be implemented.";
// The maths component; the runtime is only run after the manager's Initialize installed one.
[[nodiscard]] inline CorvelMath& CorvelMaths() {
    return *CorvelMath::smpInterface;
}

}  // namespace QV::Corvel
