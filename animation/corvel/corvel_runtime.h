// The cut-scene sequence runtime at its least: it parses sequence binaries, starts a sequence from one
// (taking its actors), advances running sequences (stepping the active camera through the binary's camera
// keys, running the effect operations that fall due and ticking the effects), stops them and chains one to
// the next. Everything it needs of the game it reaches through the interfaces below, which
// the game implements: core services, maths, the creation interface with its pools of actors, cameras and
// effects, audio timing and scripted events.
#pragma once
#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "animation/corvel/sequence_bin.h"

namespace QV::Corvel {

class Sequence;
class CorvelManager;

class Interpolator {
public:
    void Reset() {
        mStart = 0.0f;
        mEnd = 0.0f;
        mTime = 0.0f;
        mDuration = 0.0f;
    }
    float mStart = 0.0f;
    float mEnd = 0.0f;
    float mTime = 0.0f;
    float mDuration = 0.0f;
};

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

// Vectors are 4 floats (x, y, z, w), matrices 4 rows of 4 floats, quaternions 4 floats (x, y, z, w).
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
};

class CorvelActor {
public:
    virtual ~CorvelActor() = default;
    virtual void InitActor() {
        mGUID = 0;
        mActorName = nullptr;
    }
    virtual void InitActor(std::uint32_t guid, const char* pActorName, Sequence* /*pSequence*/, float /*actorScale*/,
                           bool /*bRestoreActorState*/, bool /*bSpawnedActorPersist*/, const float* /*initSpawnPos*/) {
        mGUID = guid;
        mActorName = pActorName;
    }
    virtual void ReInitActor() {}
    virtual void GetActorPos(float* pos) = 0;
    virtual void SetActorPos(const float* pos) = 0;
    virtual void GetActorMat(float* mat) = 0;
    // What a sequence asks of its actor beyond placing it; the game answers what it supports.
    virtual void ActivateHeadTracking() = 0;
    virtual void DeactivateHeadTracking() = 0;
    virtual void SetHeadTrackingLookAtPos(const float* pos) = 0;
    virtual void ActorEvent(std::int32_t event, const char* text) = 0;
    virtual void SetActorMat(const float* mat) = 0;
    [[nodiscard]] virtual float GetActorScale() = 0;
    virtual void SetActorScale(float scale) = 0;
    [[nodiscard]] virtual float GetAnimSpeed() = 0;
    virtual void SetAnimSpeed(float speed) = 0;
    [[nodiscard]] virtual bool IsAnimDone() = 0;
    virtual void PlayAnim(const char* name, float blendTime, float startFrame) = 0;
    virtual void AttachToActor(CorvelActor* parent, const char* bone) = 0;
    virtual void DetachFromActor() = 0;
    virtual bool CastRayWorldTerrain(const float* pos1, const float* pos2, float* contact, float* contactNormal) = 0;
    virtual void Dispossess() = 0;
    [[nodiscard]] virtual bool IsPossessed() = 0;
    virtual void Hide() = 0;
    virtual void Show() = 0;
    virtual std::int32_t RegisterJawMod() = 0;
    virtual std::int32_t UnregisterJawMod() = 0;
    virtual void TickActor(float dt, bool transDone, bool sequenceIsStart) = 0;

    std::uint32_t mGUID = 0;  // the entity-name hash of the actor
    const char* mActorName = nullptr;
};

class CorvelCamera {
public:
    virtual ~CorvelCamera() = default;
    virtual void InitCamera() { ReInitCamera(); }
    virtual void ReInitCamera() {
        mCameraId = -1;
        mTransDone = false;
    }
    [[nodiscard]] virtual float GetFOV() const { return mCamFOV; }
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() {}
    virtual void StopCamera() = 0;
    virtual void StopInterpolation(bool flag) = 0;

    std::int32_t mCameraId = -1;
    float mLerpOutTime = 0.0f;
    float mFocusDistance = 0.0f;
    Interpolator mFOVInterp;
    float mvCamPos[3] = {};
    float mvCamRot[3] = {};  // degrees
    float mvCamRotQ[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float mCamFOV = 0.0f;  // radians
    bool mTransDone = false;
};

class CorvelVfx {
public:
    virtual ~CorvelVfx() = default;
    // Takes the effect into a sequence, still and unplaced until its operations move it.
    virtual void InitVfx(Sequence* pSequence, std::int32_t vfxId, const char* pVfxName, const float* pInitialPos);
    // Back to idle: no sequence, id 0, no name and no initial position.
    virtual void ReInitVfx();
    // Moves it along its translation and hands the placement to UpdateMatrix while it moves.
    virtual void Tick(float fDeltaSec);
    // Places it at its start position and has the game create it; a failure is reported, nothing more.
    virtual void Start();
    virtual void Stop() = 0;
    virtual void Kill() = 0;
    virtual void UpdateMatrix(const float* mat) = 0;
    virtual bool CreateVfx(const char* name) = 0;
    // Hooks the game may implement; the runtime's own only report.
    virtual void AttachToActor(CorvelActor* actor, const char* boneName, const float* offset);
    [[nodiscard]] virtual bool IsVfxAttachedToActor();

    [[nodiscard]] std::int32_t GetVfxId() const { return mVfxId; }
    // Arms a move from where the effect is to the point over the duration (none: at once, next tick).
    void SetTranslation(const float* to, float duration);

    Sequence* mpSequence = nullptr;
    bool mTransDone = true;
    bool mRotDone = true;
    float mPosition[3] = {};
    float mTransFrom[3] = {};
    float mTransTo[3] = {};
    float mTransTime = 0.0f;
    float mTransDuration = 0.0f;
    std::int32_t mType = 0;
    std::int32_t mVfxId = -1;
    const char* mpVfxName = nullptr;
    const float* mpInitialPos = nullptr;
};

// Fixed lists of the game's actors, cameras and effects; the runtime takes the first unused element.
class CorvelCreationInterface {
public:
    static constexpr std::int32_t kMaxActors = 32;
    static constexpr std::int32_t kMaxCameras = 32;
    static constexpr std::int32_t kMaxVfx = 64;
    static constexpr std::int32_t kElementUnused = -1;
    static constexpr std::int32_t kElementInUse = -2;

    virtual ~CorvelCreationInterface() = default;
    virtual void Initialize();
    // Every actor, camera and effect back to unused.
    virtual void Reinitialize();
    virtual void Shutdown() { mInitialized = false; }
    virtual CorvelActor* CreateCorvelActor(std::int32_t index) = 0;
    virtual CorvelCamera* CreateCorvelCamera(std::int32_t index) = 0;
    virtual CorvelVfx* CreateCorvelVfx(std::int32_t index) = 0;
    virtual void DeleteCorvelActor(CorvelActor* actor) = 0;
    virtual void DeleteCorvelCamera(CorvelCamera* camera) = 0;
    virtual void DeleteCorvelVfx(CorvelVfx* vfx) = 0;

    // Hand out the first unused element, null when all are in use or the game gives none; index (when
    // asked) is its slot.
    CorvelActor* AllocateActor(std::int32_t* index = nullptr);
    CorvelCamera* AllocateCamera(std::int32_t* index = nullptr);
    CorvelVfx* AllocateVfx(std::int32_t* index = nullptr);
    // The slot back to unused (a slot outside the lists: nothing).
    void ReleaseActor(std::int32_t index);
    void ReleaseVfx(std::int32_t index);

    bool mInitialized = false;
    std::int32_t mMaxActors = kMaxActors;
    std::int32_t mMaxCameras = kMaxCameras;
    std::int32_t mMaxVfx = kMaxVfx;
    std::array<CorvelActor*, kMaxActors> mActorList{};
    std::array<std::int32_t, kMaxActors> mActorStates{};
    std::array<CorvelCamera*, kMaxCameras> mCameraList{};
    std::array<std::int32_t, kMaxCameras> mCameraStates{};
    std::array<CorvelVfx*, kMaxVfx> mVfxList{};
    std::array<std::int32_t, kMaxVfx> mVfxStates{};
    std::int32_t mNextFreeActor = 0;
    std::int32_t mNextFreeCamera = 0;
    std::int32_t mNextFreeVfx = 0;
};

class CorvelAudioManager {
public:
    virtual ~CorvelAudioManager() = default;
    virtual void Initialize() {}
    virtual void Shutdown() {}
    // The sequence's sound time in milliseconds, -1 while it has not started.
    virtual std::int32_t GetMillisecondPostionForSequence(signed char index) = 0;
};

class CorvelScriptedEvents {
public:
    virtual ~CorvelScriptedEvents() = default;
    virtual void Initialize() = 0;
    virtual void Shutdown() = 0;
    virtual void ScriptedEvents(std::int32_t type, std::int32_t id, const char* text, std::int32_t value,
                                const char* text2) = 0;
};

struct CorvelScreenFx {
    CorvelScreenFx() { Reset(); }
    void Reset();

    std::uint32_t mFlags = 0;  // blur, bloom and depth interpolation and the letter box, one bit each from the top
    Sequence* mpSequence = nullptr;
    Interpolator mBlurIntensityInterp;
    Interpolator mBlurColorInterp;
    Interpolator mBloomIntensityInterp;
    Interpolator mBloomColorInterp;
    Interpolator mDepthIntensityInterp;
    Interpolator mDepthDistanceInterp;
    Interpolator mDepthColorInterp;
};

using ChainCallback = void (*)(std::uint32_t sequenceHash);

class Sequence {
public:
    static constexpr std::uint32_t kRunning = 0x80000000u;

    [[nodiscard]] bool IsRunning() const { return (mFlags & kRunning) != 0; }
    // Ends the sequence: its camera stops; its effects are killed when the binary asks for it or the stop
    // interrupts, and its actors and effects go back to the pool; a sequence that ends by itself starts
    // its chained one; the manager's StopIGC hook follows.
    void Stop(bool wasInterrupted, float time);
    // The first effect of that id, or null.
    [[nodiscard]] CorvelVfx* FindVfx(std::uint32_t vfxId) const;

    std::uint32_t mFlags = 0;  // mRunning is the top bit
    const SequenceBin* mpSeqBin = nullptr;
    ChainCallback mChainCallbackFn = nullptr;
    std::uint32_t mChainSequenceHash = 0;
    bool mWaitAtEnd = false;
    float mTime = 0.0f;
    CorvelCamera* mpCamera = nullptr;
    CorvelManager* mpManager = nullptr;
    // Actors by the binary's actor index (null when the pool gave none), and effects in creation order.
    std::array<CorvelActor*, kMaxSequenceActors> mActors{};
    std::array<std::int32_t, kMaxSequenceActors> mActorSlots{};
    std::array<CorvelVfx*, kMaxSequenceVfx> mVfx{};
    std::array<std::int32_t, kMaxSequenceVfx> mVfxSlots{};
    // Initial positions in native floats: the binary's are big-endian.
    std::array<std::array<float, 3>, kMaxSequenceVfx> mVfxInitialPos{};
    std::uint32_t mVfxCount = 0;
    std::uint32_t mNextVfxOperation = 0;  // the first operation not yet run
};

class CorvelSequencer {
public:
    static constexpr std::size_t kMaxSequences = 4;

    // The next running sequence after seq (from the start for null), or null.
    [[nodiscard]] Sequence* GetNextRunningSequence(const Sequence* seq);
    // A running sequence, or null.
    [[nodiscard]] Sequence* IsAnySequenceRunning() { return GetNextRunningSequence(nullptr); }
    [[nodiscard]] Sequence* FreeSequence();

    std::array<Sequence, kMaxSequences> mSequences{};
};

class CorvelManager {
public:
    virtual ~CorvelManager() = default;

    void Initialize(CorvelCore* core, CorvelMath* math, CorvelCreationInterface* creationInterface,
                    CorvelAudioManager* audioManager, CorvelScriptedEvents* scriptedEvents, CorvelScreenFx* screenFx);
    void Shutdown();
    // Advances every running sequence by the step.
    void Process(float fDeltaSec);
    // The binary in data when it checks out (CheckSequenceBin), else null.
    [[nodiscard]] const SequenceBin* ParseSequenceBin(const void* data, std::size_t size) const;
    // The binary stays in the caller's memory: nothing to free.
    void FreeSequenceBin(const void* /*bin*/) const {}
    // The started sequence; null for a null binary, a full pool or a game that refuses (StartIGC false).
    Sequence* StartSequenceFromBinary(const SequenceBin* pSeqBin);

    virtual bool StartIGC() { return true; }
    virtual void StopIGC() {}
    virtual bool Interrupt(std::int32_t /*id*/, bool /*flag*/) { return false; }
    virtual void EnableActors() {}
    virtual void DisableActors() {}
    virtual void ReportSequenceStartUp(Sequence* /*seq*/) {}

    [[nodiscard]] CorvelSequencer& GetSequencer() { return mSequencer; }
    [[nodiscard]] CorvelCreationInterface* GetCreationInterface() const { return mpCreationInterface; }

protected:
    CorvelMath* mpMath = nullptr;
    CorvelCreationInterface* mpCreationInterface = nullptr;
    CorvelAudioManager* mpAudioManager = nullptr;
    CorvelScriptedEvents* mpScriptedEvents = nullptr;
    CorvelScreenFx* mpScreenFx = nullptr;
    CorvelSequencer mSequencer;

private:
    void StepCamera(Sequence& seq);
    void TakeActors(Sequence& seq);
    // Runs the effect operations due by the sequence's time, in order.
    void RunVfxOperations(Sequence& seq);
    void RunVfxOperation(Sequence& seq, const SequenceVfxOperation& op);
};

}  // namespace QV::Corvel
