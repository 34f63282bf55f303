// The game's side of the cut-scene runtime's core, maths, audio and scripted-event interfaces. Most core
// services report through the silent assertion and do nothing: the runtime neither allocates, prints nor
// drives the main loop through them.
#pragma once
#include "animation/corvel/corvel_runtime.h"

class NQCorvelCore : public QV::Corvel::CorvelCore {
public:
    static constexpr const char* kNotImplemented = "Game-specific version of this function needs to be implemented.";
    static constexpr std::size_t kAssertBufferSize = 2048;

    void CorvelAssert() override {}
    void CorvelAssertF(const char* format, ...) override;
    void CorvelReport(const char* /*format*/, ...) override {}
    void CorvelMemCopy(void* dst, const void* src, std::size_t n) override;
    void CorvelMemMove(void* dst, const void* src, std::size_t n) override;
    void* CorvelMalloc(std::size_t size) override;
    void CorvelFree(void* block) override;
    int CorvelSprintf(char* out, const char* format, ...) override;
    int CorvelSnprintf(char* out, std::size_t size, const char* format, ...) override;
    // The length: callers test names with it.
    std::size_t CorvelStringLength(const char* s) override;
    int CorvelStringCompare(const char* a, const char* b) override;
    int CorvelStringICompare(const char* a, const char* b) override;
    int CorvelStringNCompare(const char* a, const char* b, std::size_t n) override;
    const char* CorvelStrStr(const char* a, const char* b) override;
    const char* CorvelStrChr(const char* s, int c) override;
    int CorvelSscanf(const char* text, const char* format, ...) override;
    int CorvelPrintf(const char* format, ...) override;
    void CorvelPauseMainLoop() override;
    void CorvelRunMainLoop() override;
    void CorvelSetSimTimeScale(float scale) override;
    float CorvelGetAspectRatio() override;
    float CorvelGetHorizontalAspect() override { return 1.6f; }
};

class NQCorvelMath : public QV::Corvel::CorvelMath {
public:
    void Vec4flt_Set4(float x, float y, float z, float w, float* out) override;
    void Vec4flt_Zero4(float* out) override;
    void Vec4flt_Copy3(const float* a, float* out) override;
    void Vec4flt_Copy4(const float* a, float* out) override;
    void Vec4flt_Mat44fltMultiply33(const float* v, const float* m, float* out) override;
    void Vec4flt_Mat44fltMultiply44(const float* v, const float* m, float* out) override;
    void Vec4flt_Subtract3(const float* a, const float* b, float* out) override;
    void Vec4flt_Subtract4(const float* a, const float* b, float* out) override;
    void Vec4flt_Normalize3(const float* a, float* out) override;
    void Vec4flt_Normalize4(const float* a, float* out) override;
    void Vec4flt_Crossproduct3(const float* a, const float* b, float* out) override;
    float Vec4flt_Dotproduct3(const float* a, const float* b) override;
    void Vec3flt_Set3(float x, float y, float z, float* out) override;
    void Vec3flt_Copy3(const float* a, float* out) override;
    void Mat44flt_Invert44(const float* m, float* out) override;
    void Mat44flt_Invert33(const float* m, float* out) override;
    void Mat44flt_InvertNormalize44(const float* m, float* out) override;
    void Mat44flt_Multiply33(const float* a, const float* b, float* out) override;
    void Mat44flt_ExtractEulerAngles33(const float* m, float* x, float* y, float* z) override;
    void Mat44flt_Copy34(const float* m, float* out) override;
    void Mat44flt_SetIdentity44(float* m) override;
    void Mat44flt_SetIdentity34(float* m) override;
    void Mat44flt_Multiply44(const float* a, const float* b, float* out) override;
    void Mat44flt_EulerAngles34(float x, float y, float z, float* m) override;
    void Quat_ToMatrix44(const float* q, float* m) override;
    void Quat_ToMatrix34(const float* q, float* m) override;
    void Quat_FromMatrix44(const float* m, float* q) override;
    void Quat_Slerp(float t, const float* a, const float* b, float* out) override;
    void Quat_ExtractEulerAngles(const float* q, float* x, float* y, float* z) override;
    float Trig_Tan(float a) override;
    float Trig_Atan(float a) override;
};

class NQCorvelAudioManager final : public QV::Corvel::CorvelAudioManager {
public:
    // The cut-scene stream's time whatever the index; -1 until it has started.
    std::int32_t GetMillisecondPostionForSequence(signed char index) override;
};

class NQCorvelScriptedEvents final : public QV::Corvel::CorvelScriptedEvents {
public:
    void Initialize() override {}
    void Shutdown() override {}
    // Events raised by sequences have no effect in this game.
    void ScriptedEvents(std::int32_t, std::int32_t, const char*, std::int32_t, const char*) override {}

    // Splits data in place at the first separator: value = data, the separator becomes a zero and rest
    // points after it (at the terminator when there is none).
    static void ExtractDataValue(char* data, char separator, char*& value, char*& rest);
    static void ExtractFirstDataValue(char* data, char*& value, char*& rest) {
        ExtractDataValue(data, '/', value, rest);
    }
};

// The cut-scene stream time (-1 before it starts), from the game audio's cut-scene player.
[[nodiscard]] std::int32_t CutsceneStreamCurrentTime();
