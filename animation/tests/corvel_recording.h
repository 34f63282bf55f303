// Recording components of the cut-scene runtime: every hook the runtime calls writes one line into a log,
// stamped with the log's clock, so that a test reads what happened when. The maths component is a real
// one (row vectors, quaternions x, y, z, w).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "animation/corvel/corvel_runtime.h"

namespace CorvelRecording {

struct Log {
    // The attribute counts the hidden object pointer as argument 1, so the format is argument 2
    // and its values start at 3. With that the compiler can check calls the way it checks printf,
    // for example a string passed where %d stands.
    void Add(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The lines that start with the prefix (after their time stamp).
    [[nodiscard]] std::vector<std::string> With(const std::string& prefix) const;
    [[nodiscard]] bool Has(const std::string& line) const;
    // Empties the lines but leaves the clock alone, so entries added afterwards go on from the
    // current time instead of starting again at 0.
    void Clear() { lines.clear(); }

    // The time that new lines are stamped with. It is plain data, so it has to be moved on before
    // the runtime is stepped, or the lines of that step would carry the time of the one before.
    float now = 0.0f;
    std::vector<std::string> lines;  // "T what", T with two decimals
};

class Core final : public QV::Corvel::CorvelCore {
public:
    // Keeps a reference, not a copy, so the log must outlive this object.
    explicit Core(Log& log) : mLog(log) {}
    void CorvelAssert() override;
    void CorvelAssertF(const char* format, ...) override;
    void CorvelReport(const char* format, ...) override;
    void CorvelMemCopy(void* dst, const void* src, std::size_t n) override;
    void CorvelMemMove(void* dst, const void* src, std::size_t n) override;
    // No memory is handed out: a request of any size gets null, which is why CorvelFree has
    // nothing to do. A scenario run over this core cannot count on heap memory from it.
    void* CorvelMalloc(std::size_t) override { return nullptr; }
    void CorvelFree(void*) override {}
    // Both formatting stubs return 0 characters and leave the destination as it was, without even
    // a closing zero, so a caller must not read the buffer afterwards.
    int CorvelSprintf(char*, const char*, ...) override { return 0; }
    int CorvelSnprintf(char*, std::size_t, const char*, ...) override { return 0; }
    std::size_t CorvelStringLength(const char* s) override;
    // By the strcmp convention 0 means equal, so the three comparisons call any two strings equal.
    // Scenarios must not depend on names being told apart through them.
    int CorvelStringCompare(const char*, const char*) override { return 0; }
    int CorvelStringICompare(const char*, const char*) override { return 0; }
    int CorvelStringNCompare(const char*, const char*, std::size_t) override { return 0; }
    // Null is the standard answer for "not found", whatever the two strings hold.
    const char* CorvelStrStr(const char*, const char*) override { return nullptr; }
    const char* CorvelStrChr(const char*, int) override { return nullptr; }
    int CorvelSscanf(const char*, const char*, ...) override { return 0; }
    int CorvelPrintf(const char*, ...) override { return 0; }
    void CorvelPauseMainLoop() override {}
    void CorvelRunMainLoop() override {}
    void CorvelSetSimTimeScale(float) override {}
    // Multiplying or dividing by an aspect of 1 leaves a value unchanged, so expected numbers need
    // no correction for the screen's shape.
    float CorvelGetAspectRatio() override { return 1.0f; }
    float CorvelGetHorizontalAspect() override { return 1.0f; }

    int mAsserts = 0;

private:
    Log& mLog;
};

class Maths final : public QV::Corvel::CorvelMath {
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
    // The two general inversions write nothing, so the output keeps whatever the caller had in it.
    // Of the inversions only Mat44flt_InvertNormalize44 has a body elsewhere.
    void Mat44flt_Invert44(const float*, float*) override {}
    void Mat44flt_Invert33(const float*, float*) override {}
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

class Actor final : public QV::Corvel::CorvelActor {
public:
    // Stands in for a constructor argument: the pool holds actors in a std::array, which default
    // constructs them, so the log and the slot number can only arrive later. Until then mLog is
    // null, so bind before any hook that writes a line.
    void Bind(Log& log, int slot) {
        mLog = &log;
        mSlot = slot;
    }
    void ActivateHeadTracking() override;
    void ActorEvent(long id, long size, const char* data) override;
    // The id is the inherited mGUID, not mSlot. The slot says which pool element this is, the GUID
    // says whom it plays.
    [[nodiscard]] unsigned long GetActorId() override { return mGUID; }
    // A reference to an array accepts exactly four floats, checked at compile time. SetActorMat
    // below takes a pointer to rows of four instead, where the number of rows is not checked and
    // the caller must supply the whole matrix.
    void GetActorPos(float (&pos)[4]) override;
    void SetActorPos(const float (&pos)[4]) override;
    void GetActorMat(float (&mat)[4][4]) override;
    void SetActorMat(const float (*mat)[4]) override;
    [[nodiscard]] float GetActorScale() override { return 1.0f; }
    void SetActorScale(float) override {}
    [[nodiscard]] float GetAnimSpeed() override { return mAnimSpeed; }
    void SetAnimSpeed(float speed) override;
    // Answers from a plain flag that starts out true. A test clears mAnimDone to keep an animation
    // running and sets it again to let it finish.
    [[nodiscard]] bool IsAnimDone() override { return mAnimDone; }
    void AttachToActor(unsigned long id, const char* childBone, const char* parentBone) override;
    bool CastRayWorldTerrain(const float (&from)[4], const float (&to)[4], float (&hitPos)[4],
                             float (&hitNormal)[4]) override;
    void DeactivateHeadTracking() override;
    void DetachFromActor() override;
    void Dispossess() override;
    void SetHeadTrackingLookAtPos(const float (&pos)[4]) override;
    void Hide() override;
    void Show() override;
    void PlayAnim(const char* name, bool customTransition, long startFrame, long blendDuration, long sourceBehavior,
                  long destBehavior) override;
    // Both jaw hooks report success without writing a line, so they leave no trace in the log.
    bool RegisterJawMod(void*) override { return true; }
    bool UnregisterJawMod(void*) override { return true; }
    void TickActor(float dt, bool transDone, bool sequenceIsStart) override;

    Log* mLog = nullptr;
    int mSlot = 0;
    // The fourth component is 1, which marks a point: multiplied as a row vector by a 4x4 matrix
    // it picks up the translation, while 0 would drop it.
    float mPos[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Identity at first. With row vectors the translation is the last row, so a position sits in
    // mMat[3][0] to mMat[3][2].
    float mMat[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    bool mAnimDone = true;
    float mGround = 0.0f;  // the terrain's height everywhere
    // Each tick of a walk moves the actor this far toward its target in the ground plane.
    float mWalkStep = 0.0f;
};

class Camera final : public QV::Corvel::CorvelCamera {
public:
    void Bind(Log& log, int slot) {
        mLog = &log;
        mSlot = slot;
    }
    void BeginUpdate() override;
    void StopCamera() override;
    void StopInterpolation(bool flag) override;

    Log* mLog = nullptr;
    int mSlot = 0;
};

class Vfx final : public QV::Corvel::CorvelVfx {
public:
    void Bind(Log& log, int slot) {
        mLog = &log;
        mSlot = slot;
    }
    void Stop() override;
    void Kill() override;
    void UpdateMatrix(const float (*matrix)[4]) override;
    bool CreateVfx(const char* name) override;
    void AttachToActor(QV::Corvel::CorvelActor* actor, const char* boneName, const float (*offset)[3]) override;

    Log* mLog = nullptr;
    int mSlot = 0;
};

class ScreenFx final : public QV::Corvel::CorvelScreenFx {
public:
    explicit ScreenFx(Log& log) : mLog(log) {}
    void LetterBoxOn(float duration) override;
    void LetterBoxOff(float duration) override;
    void BlurStart(bool, bool, float) override;
    void BlurStop(float) override;
    void BlurSetIntensity(float intensity) override;
    void BlurSetColor(float r, float g, float b) override;
    void BloomStart(bool, bool, float) override;
    void BloomStop(float) override;
    void BloomSetIntensity(float intensity) override;
    void BloomSetColor(float r, float g, float b) override;
    void DepthStart(bool, bool, float) override;
    void DepthStop(float) override;
    void DepthSetIntensity(float intensity) override;
    void DepthSetColor(float r, float g, float b) override;
    void ScreenFadeIn(float r, float g, float b, float duration) override;
    void ScreenFadeOut(float r, float g, float b, float duration) override;

private:
    Log& mLog;
};

class Audio final : public QV::Corvel::CorvelAudioManager {
public:
    // The argument is ignored, so every sequence reads the same sound position, the one the test
    // last put into mMilliseconds.
    std::int32_t GetMillisecondPostionForSequence(signed char) override { return mMilliseconds; }
    std::int32_t mMilliseconds = 0;
};

class Events final : public QV::Corvel::CorvelScriptedEvents {
public:
    explicit Events(Log& log) : mLog(log) {}
    void Initialize() override {}
    void Shutdown() override {}
    void ScriptedEvents(std::int32_t eventId, std::int32_t dataSize, const char* data, std::int32_t data2Size,
                        const char* data2) override;

private:
    Log& mLog;
};

class Creation final : public QV::Corvel::CorvelCreationInterface {
public:
    explicit Creation(Log& log);
    QV::Corvel::CorvelActor* CreateCorvelActor(long index) override {
        // The index must lie in 0 to kMaxActors - 1, since operator[] does not check it; -1 would
        // become a huge number in the cast. The pool keeps ownership of the actor it returns.
        return &mActors[static_cast<std::size_t>(index)];
    }
    QV::Corvel::CorvelCamera* CreateCorvelCamera(long index) override {
        return &mCameras[static_cast<std::size_t>(index)];
    }
    QV::Corvel::CorvelVfx* CreateCorvelVfx(long index) override { return &mVfx[static_cast<std::size_t>(index)]; }

    // The elements live inside this object, so pointers handed to the runtime stay valid exactly
    // as long as it does, and tests can inspect a slot directly.
    std::array<Actor, kMaxActors> mActors;
    std::array<Camera, kMaxCameras> mCameras;
    std::array<Vfx, kMaxVfx> mVfx;
};

// A manager over all of the above, initialised on construction and shut down on destruction.
class Manager final : public QV::Corvel::CorvelManager {
public:
    Manager();
    ~Manager() override;
    bool StartIGC() override;
    void StopIGC() override;
    // Refuses every interrupt and logs nothing, whatever the arguments.
    bool Interrupt(long, bool) override { return false; }
    void EnableActors() override {}
    void DisableActors() override {}
    void ReportSequenceStartUp(QV::Corvel::Sequence* sequence) override;
    // One step: the log's clock moves on, then the runtime.
    void Step(float dt);

    // Must stay the first member. Members are built in declaration order and destroyed in reverse,
    // so the log exists before the core, pool, events and screen effects take their references,
    // and goes after them.
    Log mLog;
    Core mCore{mLog};
    Maths mMaths;
    Creation mCreation{mLog};
    Audio mAudio;
    Events mEvents{mLog};
    ScreenFx mScreenFx{mLog};
};

}  // namespace CorvelRecording
