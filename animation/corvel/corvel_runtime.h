// The cut-scene runtime: a sequence walks the operation stream of its "seqb" binary against its own clock,
// commanding actors, cameras, effects and the screen effects; the sequencer (process-wide) keeps 16
// sequences, the parsed binaries and a short queue of starts; the manager is where the game enters it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "animation/corvel/corvel_components.h"
#include "animation/corvel/corvel_objects.h"
#include "animation/corvel/sequence_bin.h"

namespace QV::Corvel {

class CorvelManager;

struct SequenceParams {
    float mInstanceMatrix[4][4] = {};
    bool mNonSequenceActorsActive = true;
    bool mDelayTilSimulate = false;
    bool mInstanceRelative = false;
    long mSequenceId = 0;
    SequenceBin* mpSequenceBin = nullptr;
    float mStartDelta = 0.0f;
};

using ChainCallback = void (*)(unsigned long sequenceHash);

class Sequence {
public:
    static constexpr std::size_t kMaxObjects = 32;

    void Initialize();
    void Start(const SequenceParams& seqParams, SequenceBin* pSequenceBin);
    void Tick(float fDeltaSec);
    void TickObjects(float fDeltaSec);
    void Stop(bool wasInterrupted, float unused = 0.0f);
    [[nodiscard]] CorvelActor* GetSequenceActor(unsigned long id);
    [[nodiscard]] CorvelCamera* GetSequenceCamera(long id);
    [[nodiscard]] CorvelVfx* GetSequenceVfx(long id);
    [[nodiscard]] bool IsAllActorsFinished();
    [[nodiscard]] static unsigned long CalculateActorId(const SequenceBin::Operation* op, std::size_t offset);
    unsigned long BaseTransformSpline(CorvelTransformBase* object, const std::uint8_t* block);
    [[nodiscard]] bool IsRunning() const { return mRunning; }
    [[nodiscard]] const char* Name() const { return mpSeqBin != nullptr ? mpSeqBin->maName : ""; }
    // The most recently created camera, or null; the others follow through mpNext.
    [[nodiscard]] CorvelCamera* LastCamera();

    void SetComponents(CorvelCreationInterface* creation, CorvelScreenFx* screenFx, CorvelScriptedEvents* events,
                       CorvelAudioManager* audio);

    // One member per operation code; each reads the operation at mpOperation.
    void ActorCreate();
    void ActorTranslate();
    void ActorRotate();
    void ActorSetTargetPosition();
    void ActorSetTargetRotation();
    void ActorPlayAnim();
    void ActorTransformSampled();
    void ActorTransformSpline();
    void ActorHeadTrack();
    void ActorLipSync();
    void ActorEyeBlink();
    void ActorAttach();
    void ActorShowHide();
    void ActorEvent();
    void CameraCreate();
    void CameraTransformSampled();
    void CameraTransformSpline();
    void CameraFOVSampled();
    void CameraFOVSpline();
    void ScriptExecute();
    void ScriptExecuteText();
    void ScriptEvent();
    void NoInterrupt();
    void LetterBox();
    void ScreenFade();
    void ScreenBlur();
    void ScreenBloom();
    void ScreenDepth();
    void VfxCreate();
    void VfxTransformSampled();
    void VfxTransformSpline();
    void VfxOnOff();
    void VfxAttachToActor();
    void VfxAttachToScreen();
    void VfxAttachToAlert();
    void AudioPlaySeq();
    void AudioPrimeStream();
    void AudioPlayStream();
    void TimeGradient();
    void FadeAlpha();
    void VoidCallback();

    bool mRunning = false;
    bool mNonSequenceActorsActive = true;
    bool mInstanceRelative = false;
    bool mIsIGC = false;
    bool mNoInterrupt = false;
    bool mIsStart = false;
    SequenceBin* mpSeqBin = nullptr;
    const SequenceBin::Operation* mpOperation = nullptr;
    float mRelativeMatrix[4][4] = {};
    float mfSequenceTime = 0.0f;
    float mfWaitDeltaTime = 0.0f;
    std::uint8_t mActorCount = 0;
    std::array<std::uint8_t, kMaxObjects> mActorIndexList{};
    std::uint8_t mCameraCount = 0;
    std::array<std::uint8_t, kMaxObjects> mCameraIndexList{};
    long mActiveCameraId = 0;
    std::uint8_t mVfxCount = 0;
    std::array<std::uint8_t, kMaxObjects> mVfxIndexList{};
    // The effects' initial positions in native floats (the binary's are big-endian).
    std::array<std::array<float, 3>, kMaxObjects> mVfxInitialPos{};
    CorvelCreationInterface* mCreationInterface = nullptr;
    CorvelScreenFx* mScreenFxInterface = nullptr;
    CorvelScriptedEvents* mScriptedEventsInterface = nullptr;
    CorvelAudioManager* mAudioManagerInterface = nullptr;
    ChainCallback mChainCallbackFn = nullptr;
    unsigned long mChainSequenceHash = 0;
    bool mReachedEnd = false;
    bool mWaitAtEnd = false;

private:
    // Compares the operation's size with what its content gives it; a mismatch is asserted.
    void CheckOperationSize(long expected);
    void CheckOperationSize();
    [[nodiscard]] CorvelActor* ActorAt(std::uint8_t i) const;
    [[nodiscard]] CorvelCamera* CameraAt(std::uint8_t i) const;
    [[nodiscard]] CorvelVfx* VfxAt(std::uint8_t i) const;
    // The actor the reference at offset names, reported with the message when missing.
    CorvelActor* OperationActor(const char* missing);
    CorvelCamera* OperationCamera(const char* missing);
    CorvelVfx* OperationVfx(const char* missing);
    void TransformSampled(CorvelTransformBase* object, std::size_t countOffset);
};

using SequenceMemberFn = void (Sequence::*)();
struct SCorvelOpCodeFuncEntry {
    std::uint32_t mOpCode;
    SequenceMemberFn mpFunc;
};
inline constexpr std::size_t kOpCodeFuncCount = 41;
extern const std::array<SCorvelOpCodeFuncEntry, kOpCodeFuncCount> scOpCodeFuncs;

class CorvelSequencer {
public:
    static constexpr std::size_t kMaxSequences = 16;
    static constexpr std::size_t kMaxSequenceBins = 256;
    static constexpr std::size_t kMaxQueued = 8;

    static void Initialize(CorvelManager* manager);
    static void Simulate(float fDeltaSec);
    static Sequence* Start(const SequenceParams& params);
    [[nodiscard]] static SequenceBin* GetSequenceBinFromId(unsigned long id);
    [[nodiscard]] static Sequence* GetNextRunningSequence(const Sequence* previous);
    [[nodiscard]] static Sequence* IsAnySequenceRunning() { return GetNextRunningSequence(nullptr); }
    static void AdjustTimeScale(float fDeltaSec);

    static inline CorvelManager* mCorvelManager = nullptr;
    static inline std::array<Sequence, kMaxSequences> gaSequenceList{};
    static inline std::array<SequenceBin*, kMaxSequenceBins> smapLoadedSequenceBinList{};
    static inline long smLoadedSequenceBinCount = 0;
    static inline std::array<SequenceParams, kMaxQueued> smaQueuedSequences{};
    static inline long smQueuedSequencesCount = 0;
    static inline float smTimeScale = 1.0f;
    static inline bool smbInsideSim = false;
    static inline bool smbSleeping = false;
    static inline bool smbIsIGCRunning = false;
    static inline bool smbIsIGCRunningWithAudio = false;

private:
    // Whether the binary creates a camera before its first SequenceEnd.
    static bool CreatesCamera(const SequenceBin& bin);
};

class CorvelManager {
public:
    virtual ~CorvelManager() = default;

    virtual bool Initialize(CorvelCore* core, CorvelMath* math, CorvelCreationInterface* creationInterface,
                            CorvelAudioManager* audioManager, CorvelScriptedEvents* scriptedEvents,
                            CorvelScreenFx* screenFx);
    virtual void Shutdown();
    virtual void Process(float fDeltaSec);
    virtual bool StartIGC() = 0;
    virtual void StopIGC() = 0;
    virtual bool Interrupt(long id, bool flag) = 0;
    virtual void EnableActors() = 0;
    virtual void DisableActors() = 0;
    virtual void ReportSequenceStartUp(Sequence* sequence) = 0;
    // Null for a master without binaries or a null entry; an index past the end starts the last binary.
    virtual Sequence* StartSequenceFromMasterByIndex(const SequenceMaster* master, unsigned long index);
    virtual void StopSequence(Sequence* sequence);

    [[nodiscard]] CorvelCreationInterface* GetCorvelCreationInterface() const { return mCreationInterface; }
    [[nodiscard]] CorvelAudioManager* GetAudioManagerInterface() const { return mAudioManager; }
    [[nodiscard]] CorvelScriptedEvents* GetScriptedEventsInterface() const { return mScriptedEvents; }
    [[nodiscard]] CorvelScreenFx* GetScreenFxInterface() const { return mScreenFx; }
    // The binary in the bytes when CheckSequenceBin passes it and the list has room; otherwise reported
    // and null, the list unchanged.
    SequenceBin* ParseSequenceBin(void* data, std::size_t size);
    void FreeSequenceBin(const SequenceBin* bin);
    // Null for a null binary, a full pool, or a start that was queued.
    Sequence* StartSequenceFromBinary(SequenceBin* bin);

protected:
    CorvelCreationInterface* mCreationInterface = nullptr;
    CorvelAudioManager* mAudioManager = nullptr;
    CorvelScriptedEvents* mScriptedEvents = nullptr;
    CorvelScreenFx* mScreenFx = nullptr;

private:
    Sequence* StartWith(SequenceParams& params);
};

}  // namespace QV::Corvel
