// What a cut-scene moves: the transform base (keyed translation and rotation, whole-vector or per axis),
// cameras, actors and effects, the screen effects, and the creation interface whose fixed pools hold the
// game's objects. The game derives from each and implements the hooks.
#pragma once
#include <array>
#include <cstdint>

#include "animation/corvel/corvel_interpolator.h"

namespace QV::Corvel {

class Sequence;

// Cameras, actors and effects all build on this. A channel arrives either as whole vectors (Key3d,
// Key4d) or as one Coeff list per axis. Y and Z have interpolators of their own; there is none for
// X alone beside the general one.
class CorvelTransformBase {
public:
    virtual ~CorvelTransformBase() = default;

    void InitBase(Sequence* pSequence);
    void SetTranslationKeys(long n, const Key3d* keys);
    void SetRotationKeys(long n, const Key4d* keys);
    void SetXTransKeys(long n, const Coeff* keys);
    void SetYTransKeys(long n, const Coeff* keys);
    void SetZTransKeys(long n, const Coeff* keys);
    void SetXRotKeys(long n, const Coeff* keys);
    void SetYRotKeys(long n, const Coeff* keys);
    void SetZRotKeys(long n, const Coeff* keys);
    void TickTransBase(float dt);
    void TickRotBase(float dt);
    // (x, y, z, 1), carried by the sequence's relative matrix when it is instance-relative.
    void GetPosition(float* out4, float tangentScale);
    void GetRotation(float* euler3, float* quat4);
    void GetRotation34(float (*matrix)[4]);

    bool mHaveSeperateChannels = false;
    // The done flags start out true, so an object that was given no keys counts as finished. In
    // the runtime, CorvelVfx::Tick returns at once while mTransDone is true, and SetTranslation
    // clears it.
    bool mTransDone = true;
    bool mRotDone = true;
    bool mFOVDone = true;
    // Plain back pointer, null until the object is tied to a sequence. The defaulted destructor
    // deletes nothing, so the object does not own the sequence.
    Sequence* mpSequence = nullptr;
    Interpolator mTransInterp;
    Interpolator mTransInterpY;
    Interpolator mTransInterpZ;
    Interpolator mRotInterp;
    Interpolator mRotInterpY;
    Interpolator mRotInterpZ;

protected:
    [[nodiscard]] bool InstanceRelative() const;
    [[nodiscard]] const float* RelativeMatrix() const;
};

class CorvelCamera : public CorvelTransformBase {
public:
    virtual void InitCamera(Sequence* pSequence, long id, float lerpOutTime, const char* name);
    virtual void ReInitCamera();
    // The field of view of a focal-length channel (key types 2 and 3); others give the value as read.
    virtual void GetFOV(float& value);
    // StepCamera writes mCameraId, mvCamPos, mvCamRot and mCamFOV first and then calls BeginUpdate
    // and EndUpdate back to back, so an override finds the new values already in the fields.
    virtual void BeginUpdate();
    virtual void EndUpdate();
    // Sequence::Stop calls this and then drops its pointer to the camera, so an override should
    // not count on a further call from that sequence.
    virtual void StopCamera();
    virtual void StopInterpolation(bool flag);

    // The key type picks the overload, so a literal nullptr is ambiguous and does not compile; a
    // caller with no keys has to pass a typed pointer.
    void SetFOVKeys(long n, const Key1d* keys);
    void SetFOVKeys(long n, const Coeff* keys);
    [[nodiscard]] long GetCameraId() const { return mCameraId; }
    void Tick(float dt);

    // Intrusive link: the node is the camera itself, so a camera can be in only one such chain at
    // a time.
    CorvelCamera* mpNext = nullptr;
    long mCameraId = 0;
    float mLerpOutTime = 0.0f;
    float mFocusDistance = 0.0f;
    Interpolator mFOVInterp;
    float mvCamPos[3] = {};
    float mvCamRot[3] = {};  // Euler angles, radians
    // Identity quaternion with w last. StepCamera sets the Euler angles above and does not write
    // this one.
    float mvCamRotQ[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float mCamFOV = 0.0f;  // radians
};

// The defaults amount to no change: an identity quaternion, a zero offset and a scale of one on
// three axes, with the fourth float of the scale at 0.
struct BoneMod_Transform {
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float translation[4] = {};
    float scale[4] = {1.0f, 1.0f, 1.0f, 0.0f};
};

// An actor adds to the keyed transform its own channels for head tracking, lip sync and eye
// blinks, and a target to walk or turn to. What touches the game's character goes through virtual
// hooks, while the setters, Tick and the private steps are fixed.
class CorvelActor : public CorvelTransformBase {
public:
    struct TargetPosParams {
        float mTargetPos[4] = {};
        const char* mpMoveAnim = nullptr;
        float mMoveSpeed = 0.0f;
        long mMoveStartFrame = 0;
        long mMoveBlendDuration = 0;
        long mMoveSourceBehavior = 0;
        long mMoveDestBehavior = 0;
        const char* mpStopAnim = nullptr;
        // Same name but another unit than CorvelActor::mStopDist, which holds the square: a
        // distance of 3 here corresponds to 9 there, so the value cannot be copied straight
        // across.
        float mStopDist = 0.0f;  // plain distance
        float mLerpDuration = 0.0f;
        bool mbMoveCustomTransition = false;
        bool mbStopCustomTransition = false;
        bool mbDoGroundCollision = false;
        bool mbLerpToTarget = false;
    };

    // The hooks from here through Hide are pure, so a game actor that leaves one out stays
    // abstract and cannot be created. Those from InitActor on are not pure, and overriding them is
    // optional.
    virtual void ActivateHeadTracking() = 0;
    virtual void ActorEvent(long id, long size, const char* data) = 0;
    [[nodiscard]] virtual unsigned long GetActorId() = 0;
    // A reference to an array of four lets the compiler reject an array of another length.
    // SetActorMat takes a row pointer instead, so there the caller alone must make sure that four
    // rows follow.
    virtual void GetActorPos(float (&pos)[4]) = 0;
    virtual void SetActorPos(const float (&pos)[4]) = 0;
    virtual void GetActorMat(float (&mat)[4][4]) = 0;
    virtual void SetActorMat(const float (*mat)[4]) = 0;
    [[nodiscard]] virtual float GetActorScale() = 0;
    virtual void SetActorScale(float scale) = 0;
    [[nodiscard]] virtual float GetAnimSpeed() = 0;
    virtual void SetAnimSpeed(float speed) = 0;
    [[nodiscard]] virtual bool IsAnimDone() = 0;
    virtual void AttachToActor(unsigned long id, const char* childBone, const char* parentBone) = 0;
    virtual bool CastRayWorldTerrain(const float (&from)[4], const float (&to)[4], float (&hitPos)[4],
                                     float (&hitNormal)[4]) = 0;
    virtual void DeactivateHeadTracking() = 0;
    virtual void DetachFromActor() = 0;
    virtual void Dispossess() = 0;
    virtual void SetHeadTrackingLookAtPos(const float (&pos)[4]) = 0;
    virtual void Hide() = 0;
    virtual void InitActor();
    // A derived class that declares only one of the two InitActor overloads hides the other for
    // calls through the derived type; calls through a CorvelActor pointer still see both.
    virtual bool InitActor(unsigned long guid, const char* pActorName, Sequence* pSequence, float actorScale,
                           bool bRestoreActorState, bool bSpawnedActorPersist, const float (&initSpawnPos)[3]);
    virtual void ReInitActor();
    virtual void PlayAnim(const char* name, bool customTransition, long startFrame, long blendDuration,
                          long sourceBehavior, long destBehavior);
    [[nodiscard]] virtual bool IsPossessed();
    virtual bool RegisterJawMod(void* mod);
    virtual void Show();
    virtual void TickActor(float dt, bool transDone, bool sequenceIsStart);
    virtual bool UnregisterJawMod(void* mod);
    [[nodiscard]] virtual bool IsHybridActorRefSet();
    virtual bool FixHybridRef();
    [[nodiscard]] virtual bool IsThisHybrid(void* hybrid);

    void SetHeadTrackKeys(long n, const Key3d* keys);
    void SetLipSyncKeys(float maxJawAngle, long n, const Key1d* keys);
    void SetEyeBlink(long type, long n, const Key3d* keys);
    void SetTargetPosition(const TargetPosParams& params);
    void SetTargetRotation(const float (&q)[4]);
    // Not virtual: a Tick declared in a derived actor is not reached through a CorvelActor
    // pointer. Game behavior belongs in TickActor, which can be overridden.
    void Tick(float dt);

    CorvelActor* mpNext = nullptr;
    bool mRestoreActorState = false;
    bool mRestoreRandomEyeBlink = false;
    bool mSpawnedActorPersist = false;
    bool mActorFromGame = false;
    bool mDoGroundCollision = false;
    bool mTransToTarget = false;
    bool mRotToTarget = false;
    bool mLerpToTarget = false;
    // These start true, like the done flags of the base, so a channel without keys does not read
    // as unfinished. The target flags above start false for the same reason: no target is pending.
    bool mHeadTrackDone = true;
    bool mLipSyncDone = true;
    bool mEyeBlinkDone = true;
    bool mAnimLooped = false;
    bool mStopCustomTransition = false;
    bool mCullingDisabled = false;
    float mActorFacing[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    float mTargetPos[4] = {};
    float mTargetRot[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // The default of 1.0 is the same in both units (1 * 1 = 1) and would not reveal a forgotten
    // conversion; a distance of 0.5 has to be stored as 0.25.
    float mStopDist = 1.0f;  // squared
    float mLerpTime = 0.25f;
    // Only the pointer is held, so the text has to stay alive for as long as it is set here.
    const char* mpStopAnim = nullptr;
    long mOriginalAnimState = 0;
    BoneMod_Transform mJawMod;
    Interpolator mLipSyncInterp;
    Interpolator mHeadTrackInterp;
    // Two keys stored in the actor itself, enough for one segment from a start to an end, so no
    // outside array has to be kept alive for it.
    std::array<Key3d, 2> mLerpKeys{};
    float mAnimSpeed = 1.0f;
    float mPrevAnimSpeed = 1.0f;
    float mTurnRate = 3.1415927f;
    long mStartFrame = 0;
    long mBlendDuration = 8;
    long mSourceBehavior = 0;
    long mDestBehavior = 0;
    // Points at an array the actor does not free. The pointer and mNumEyeBlinkKeys describe it
    // together and must change together.
    const Key3d* mpEyeBlinkKeys = nullptr;
    long mNumEyeBlinkKeys = 0;
    float mEyeBlinkKeysTime = 0.0f;
    float mMaxJawAngle = 0.0f;
    float mPrevActorScale = 0.0f;
    unsigned long mGUID = 0;
    const char* mActorName = nullptr;

private:
    void SetDefaults();
    void WalkStep();
    void TurnStep(float dt);
};

// The runtime calls InitVfx when it takes an effect from the pool, and Start, Stop, Kill or
// AttachToActor as operations come due. Objects are reused, so InitVfx has to clear whatever the
// previous use left behind.
class CorvelVfx : public CorvelTransformBase {
public:
    virtual void InitVfx(Sequence* pSequence, long id, const char* name, const float (*initialPos)[3]);
    virtual void ReInitVfx();
    virtual void Tick(float fDeltaSec);
    virtual void Start();
    virtual void Stop();
    virtual void Kill();
    // The position sits in the fourth row: in flat order, elements 12, 13 and 14 are x, y and z.
    virtual void UpdateMatrix(const float (*matrix)[4]);
    virtual bool CreateVfx(const char* name);
    virtual void AttachToActor(CorvelActor* actor, const char* boneName, const float (*offset)[3]);
    [[nodiscard]] virtual bool IsVfxAttachedToActor();

    [[nodiscard]] long GetVfxId() const { return mVfxId; }

    CorvelVfx* mpNext = nullptr;
    signed char mType = 0;
    long mVfxId = 0;
    const char* mpVfxName = nullptr;
    // The address is kept, not just the values, so the storage must outlive the effect's use.
    // Sequence holds an mVfxInitialPos entry per effect for this.
    const float (*mpInitialPos)[3] = nullptr;

private:
    // The position channel's value into the matrix's translation row; whether it is final.
    bool PlaceTranslation(float (*matrix)[4]);
};

// Blur, bloom and depth of field share one pattern: a start and a stop hook, setter hooks for
// single values, and keyed channels that Tick advances through the interpolators.
class CorvelScreenFx {
public:
    virtual ~CorvelScreenFx() = default;
    virtual void Initialize();
    // Shutdown and the off and stop hooks have empty bodies, so a game without that effect can
    // ignore them.
    virtual void Shutdown() {}
    virtual void LetterBoxOn(float duration);
    virtual void LetterBoxOff(float /*duration*/) {}
    virtual void BlurStart(bool, bool, float);
    virtual void BlurStop(float /*duration*/) {}
    virtual void BlurSetIntensity(float intensity);
    virtual void BlurSetColor(float r, float g, float b);
    virtual void BloomStart(bool, bool, float);
    virtual void BloomStop(float /*duration*/) {}
    virtual void BloomSetIntensity(float intensity);
    virtual void BloomSetColor(float r, float g, float b);
    virtual void DepthStart(bool, bool, float);
    virtual void DepthStop(float /*duration*/) {}
    virtual void DepthSetIntensity(float intensity);
    virtual void DepthSetColor(float r, float g, float b);
    virtual void ScreenFadeIn(float r, float g, float b, float duration);
    virtual void ScreenFadeOut(float r, float g, float b, float duration);

    void Tick(float fDeltaSec);
    void SetBlurIntensityKeys(long n, const Key1d* keys);
    void SetBlurColorKeys(long n, const Key3d* keys);
    void SetBloomIntensityKeys(long n, const Key1d* keys);
    void SetBloomColorKeys(long n, const Key3d* keys);
    void SetDepthIntensityKeys(long n, const Key1d* keys);
    // Depth distance is the one keyed channel with no matching setter hook above; the focus
    // distance belongs to the cameras of mpSequence.
    void SetDepthDistanceKeys(long n, const Key1d* keys);
    void SetDepthColorKeys(long n, const Key3d* keys);

    // One flag for each of the seven interpolators below, in the same order. A new channel needs
    // its flag, its interpolator and its key setter, and an entry in the list that Reset walks.
    bool mDoBlurIntensityInterp = false;
    bool mDoBlurColorInterp = false;
    bool mDoBloomIntensityInterp = false;
    bool mDoBloomColorInterp = false;
    bool mDoDepthIntensityInterp = false;
    bool mDoDepthDistanceInterp = false;
    bool mDoDepthColorInterp = false;
    bool mLetterBoxIsOn = false;
    // The sequence whose cameras take the focus distance: the one that last started depth of field.
    Sequence* mpSequence = nullptr;
    Interpolator mBlurIntensityInterp;
    Interpolator mBlurColorInterp;
    Interpolator mBloomIntensityInterp;
    Interpolator mBloomColorInterp;
    Interpolator mDepthIntensityInterp;
    Interpolator mDepthDistanceInterp;
    Interpolator mDepthColorInterp;

private:
    void TickFocusDistance(float dt);
};

class CorvelCreationInterface {
public:
    static constexpr long kMaxActors = 32;
    static constexpr long kMaxCameras = 32;
    static constexpr long kMaxVfx = 64;
    // Both markers are negative, so neither can be mistaken for a slot index, which starts at 0.
    static constexpr long kSlotEnd = -1;
    static constexpr long kSlotInUse = -2;

    virtual ~CorvelCreationInterface() = default;
    // In the runtime this marks the pools as initialized and then calls the virtual Reinitialize,
    // so an override of Reinitialize also runs on the first set-up.
    virtual void Initialize();
    virtual void Reinitialize();
    virtual void Shutdown();
    // The game hands back its pre-built object for the slot; without one the slot stays empty and taking
    // it reports an empty pool entry.
    virtual CorvelActor* CreateCorvelActor(long index) = 0;
    virtual CorvelCamera* CreateCorvelCamera(long index) = 0;
    virtual CorvelVfx* CreateCorvelVfx(long index) = 0;
    // Empty by default, which suits objects the game built beforehand and keeps. A game that
    // allocates in the Create hooks has to free the objects itself.
    virtual void DeleteCorvelActor(CorvelActor* /*actor*/) {}
    virtual void DeleteCorvelCamera(CorvelCamera* /*camera*/) {}
    virtual void DeleteCorvelVfx(CorvelVfx* /*vfx*/) {}

    // A slot index, or -1 when the pool is exhausted (or holds no object there).
    long GetNewActorIndex();
    long GetNewCameraIndex();
    long GetNewVfxIndex();
    void FreeThisActorIndex(long index);
    void FreeThisCameraIndex(long index);
    void FreeThisVfxIndex(long index);
    // The pooled object; a slot outside the pool gives null, one not in use is asserted.
    [[nodiscard]] CorvelActor* GetActorByIndex(long index);
    [[nodiscard]] CorvelCamera* GetCameraByIndex(long index);
    [[nodiscard]] CorvelVfx* GetVfxByIndex(long index);

    bool mIsInitialized = false;
    // The arrays below are sized by the constants, so these limits may be lowered but must not go
    // above them.
    long mMaxActor = kMaxActors;
    long mMaxCamera = kMaxCameras;
    long mMaxVfx = kMaxVfx;
    std::array<CorvelActor*, kMaxActors> mpCorvelActorList{};
    // Runs parallel to the object list: entry i here describes the object at entry i there.
    std::array<long, kMaxActors> mActorsListElements{};
    long mNextActor = -1;
    std::array<CorvelCamera*, kMaxCameras> mpCorvelCameraList{};
    std::array<long, kMaxCameras> mCamerasListElements{};
    long mNextCamera = -1;
    std::array<CorvelVfx*, kMaxVfx> mpCorvelVfxList{};
    std::array<long, kMaxVfx> mVfxListElements{};
    long mNextVfx = -1;
};

}  // namespace QV::Corvel
