// The game's cut-scene actors, cameras and effects, pooled in the cut-scene manager and handed to the
// runtime by index: an actor moves a hybrid of the world, a camera drives the cut-scene game camera, an
// effect runs as an effect instance.
#pragma once
#include <cstdint>

#include "animation/corvel/corvel_runtime.h"
#include "effects/pyra_instance.h"
#include "entities/hybrid_reference/hybrid_ref.h"
#include "foundation/maths/matrix.h"

class Hybrid;

class NQCorvelActor final : public QV::Corvel::CorvelActor {
public:
    static constexpr std::uint8_t kOriginallyOff = 0x80;
    static constexpr std::uint8_t kOriginallyForcedUpright = 0x40;
    static constexpr std::uint8_t kOriginalFootIk = 0x20;
    static constexpr std::uint8_t kSpareBit = 0x10;

    ~NQCorvelActor() override { mCorvelObjectHybrid.UnRegister(); }

    void InitActor() override;
    bool InitActor(unsigned long guid, const char* pActorName, QV::Corvel::Sequence* pSequence, float actorScale,
                   bool bRestoreActorState, bool bSpawnedActorPersist, const float (&initSpawnPos)[3]) override;
    void ReInitActor() override;
    void GetActorPos(float (&pos)[4]) override;
    void SetActorPos(const float (&pos)[4]) override;
    void GetActorMat(float (&mat)[4][4]) override;
    [[nodiscard]] unsigned long GetActorId() override { return mGUID; }
    // Casts against the static world only; the normal is written even without a hit.
    bool CastRayWorldTerrain(const float (&from)[4], const float (&to)[4], float (&hitPos)[4],
                             float (&hitNormal)[4]) override;
    [[nodiscard]] bool IsAnimDone() override;
    [[nodiscard]] float GetAnimSpeed() override { return 1.0f; }
    // No game behaviour in this game.
    void ActorEvent(long, long, const char*) override {}
    void SetActorMat(const float (*)[4]) override {}
    void SetAnimSpeed(float) override {}
    void Dispossess() override {}
    void Hide() override {}
    void Show() override {}
    void PlayAnim(const char*, bool, long, long, long, long) override {}
    void TickActor(float, bool, bool) override {}
    bool RegisterJawMod(void*) override { return false; }
    bool UnregisterJawMod(void*) override { return false; }
    // Not provided by this game: they report through the silent assertion.
    void ActivateHeadTracking() override;
    void DeactivateHeadTracking() override;
    void SetHeadTrackingLookAtPos(const float (&)[4]) override;
    void AttachToActor(unsigned long, const char*, const char*) override;
    void DetachFromActor() override;
    void SetActorScale(float) override;
    [[nodiscard]] float GetActorScale() override;
    [[nodiscard]] bool IsPossessed() override;

    // Binds by the entity-name hash, then by the actor name; whether a hybrid is bound.
    bool FixHybridRef() override;
    [[nodiscard]] bool IsHybridActorRefSet() override { return mHybridRefSet; }
    [[nodiscard]] bool IsThisHybrid(void* hybrid) override { return IsThisHybrid(static_cast<const Hybrid*>(hybrid)); }
    [[nodiscard]] bool IsThisHybrid(const Hybrid* hybrid) const;
    [[nodiscard]] Hybrid* GetActorHybrid() const { return mCorvelObjectHybrid.GetHybrid(); }
    // The script system's teleport, with no offset and a render cut.
    void Teleport(const cMatrix& mat);
    // "Entity[/OFFSET=x,y,z,...]" or "WORLD=x,y,z,...", split in place: the entity's transform (or the
    // identity) times the offset. False for an empty entity, an unknown one or a wrong key after WORLD.
    static bool GetCmdReferenceAndOffset(char* pCommand, cMatrix& matDestination);

    HybridRef mCorvelObjectHybrid;
    bool mHybridRefSet = false;
    std::uint8_t mFlags = 0;
    std::uint32_t mAIActionId = 0;
    cMatrix mOriginalMat{};
};

class NQCorvelCamera final : public QV::Corvel::CorvelCamera {
public:
    static constexpr std::int32_t MS_TO_FREEZE_LAST_FRAME = 100;

    void BeginUpdate() override;
    void StopCamera() override;
    void StopInterpolation(bool flag) override;

    static inline std::int32_t m_CurrentCameraId = -1;  // -1: no cut-scene camera shown yet
};

class NQCorvelVFX final : public QV::Corvel::CorvelVfx {
public:
    NQCorvelVFX();
    ~NQCorvelVFX() override { mPyraInstance.DeInit(); }

    void InitVfx(QV::Corvel::Sequence* pSequence, long vfxId, const char* pVfxName,
                 const float (*pInitialPos)[3]) override;
    void ReInitVfx() override;
    void Stop() override;
    void Kill() override;
    void UpdateMatrix(const float (*mat)[4]) override;
    bool CreateVfx(const char* name) override;

    cPyraInstance mPyraInstance;
    std::int32_t mEffectSlotId = -1;
    cMatrix mWorldMat{};
    bool mAttachedToBone = false;
};

class NQCorvelManager;

class NQCorvelCreationInterface final : public QV::Corvel::CorvelCreationInterface {
public:
    explicit NQCorvelCreationInterface(NQCorvelManager& manager) : mManager(manager) {}

    // Null for an index outside the pool.
    QV::Corvel::CorvelActor* CreateCorvelActor(long index) override;
    QV::Corvel::CorvelCamera* CreateCorvelCamera(long index) override;
    QV::Corvel::CorvelVfx* CreateCorvelVfx(long index) override;
    void DeleteCorvelActor(QV::Corvel::CorvelActor*) override {}
    void DeleteCorvelCamera(QV::Corvel::CorvelCamera*) override {}
    void DeleteCorvelVfx(QV::Corvel::CorvelVfx*) override {}
    [[nodiscard]] bool IsActorInScene(const Hybrid* hybrid) const;

private:
    NQCorvelManager& mManager;
};
