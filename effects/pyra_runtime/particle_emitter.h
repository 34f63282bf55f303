// Particles and the emitters that make them. A particle is only a birth time and a seed: its state at any
// age is rebuilt from the emitter's current behaviour (ParticleBuild). An emitter runs one descriptor for
// one effect instance: when it emits, how much, into which buckets, and for a sub-emitter which parent
// particle it rides on.
#pragma once
#include <cstdint>

#include "effects/particle_random.h"
#include "effects/pyra_instance.h"
#include "effects/pyra_runtime/pyra_image.h"
#include "foundation/maths/matrix.h"
#include "foundation/maths/time.h"
#include "foundation/maths/vector.h"

class cParticleBucket;

struct sParticleNucleus {
    cTime mTime{0};  // birth, or the release of a ribbon point
};

// One evaluated particle, as the renderer gets it.
struct sParticle {
    cVector mPos;   // w: strip fraction of an attached ribbon point, else 1
    cVector mPos1;  // second point of tilted and axis shapes; w: flip and release bits
    float mRotX, mRotY, mRotZ;
    std::uint32_t mRGBA;  // red in bits 0-7, alpha in 24-31
    float mSizeX, mSizeY, mSizeZ;
    float mFrame;  // texture frame, or mesh index
};

class cParticleEmitter {
public:
    static constexpr std::uint32_t kActive = 0x1;
    static constexpr std::uint32_t kGenerating = 0x4;
    static constexpr std::uint32_t kSubEmitter = 0x8;
    static constexpr std::uint32_t kVisible = 0x10;
    static constexpr std::uint32_t kEmissionBudget = 256;  // particles per update at most

    void Reset();
    // 0 once the emitter has finished and is to be unregistered.
    [[nodiscard]] std::uint32_t Update(const cTime& now);
    void Generate(const cTime& now);
    [[nodiscard]] bool IsGenerating(cParticleRandomSeed& seed, const cTime& previous, const cTime& now);
    void Emit(cParticleRandomSeed& seed, const cTime& time);
    // Selects or blends the current behaviour from the instance's scaler.
    void Blend();
    void SpawnSubEmitter(cParticleBucket* bucket, std::uint32_t slot);
    [[nodiscard]] std::uint32_t GetParticleCount() const;
    // The seed of a particle born at birth into a slot whose seed is slotSeed.
    [[nodiscard]] std::uint32_t ParticleSeed(std::uint32_t slotSeed, const cTime& birth) const {
        return static_cast<std::uint32_t>((birth - mSeedTimeBase).mTicks) + slotSeed;
    }
    void ParentMatrixCurrentBuild(cMatrix& out, const cTime& time);
    // 1 with the particle filled in when it is alive at msNow, 0 when it is dead.
    std::uint32_t ParticleBuild(sParticle& particle, const cMatrix& m, cParticleRandomSeedHW seed,
                                const sParticleNucleus& birth, const Pyra::Bin::cParticleDescriptor& descriptor,
                                bool released) const;

    [[nodiscard]] Pyra::Bin::cParticleDescriptor* Descriptor() const { return mpDescriptor; }
    [[nodiscard]] Pyra::Bin::cParticleBehaviour* Behaviour() const;

    static inline cTime msNow{0};  // the time particles are evaluated for

    cMatrix mParentBaseMatrix;
    cVector mParentVel{0.0f, 0.0f, 0.0f, 0.0f};
    cVector mForce{0.0f, 0.0f, 0.0f, 0.0f};
    sParticleNucleus mParentEmitterNucleus;
    cParticleRandomSeed mParentRandomSeed;
    cTime mParentTime{0};
    cTime mLastTime{0};
    cTime mUpdateLastTime{0};
    std::int32_t mNextEmissionTime = 0;  // milliseconds
    cParticleRandomSeed mEmitterSeed;
    // Its first update: particle seeds count their birth ticks from here, so that an effect started later
    // (after a longer load) draws the same particles.
    cTime mSeedTimeBase{0};
    bool mSeedTimeSet = false;
    std::uint32_t mFlags = 0;
    std::uint32_t mEmissionCount = 0;
    Pyra::Bin::cParticleDescriptor* mpDescriptor = nullptr;
    cPyraBindings* mpBindings = nullptr;
    cParticleBucket* mpBucket = nullptr;
    cParticleEmitter* mpNext = nullptr;
    cParticleBucket* mpPrevRemovedBucket = nullptr;
    std::uint32_t mBucketsUsed = 0;

private:
    void ForceUpdate(const Pyra::Bin::cParticleDescriptor& descriptor);
    // Evaluates the parent particle for a sub-emitter; false once it has died.
    bool ParentBuild(sParticle& parent, const cTime& time);
    void ReleaseLastRibbonPoint(const cTime& time);
    [[nodiscard]] cParticleBucket* TakeBucket(const cTime& time);
};

class cParticleEmitterManager {
public:
    bool AppInit(QV::Allocator::ICoreAllocator* allocator, std::uint32_t count);
    void AppDeInit();
    // Null without a descriptor that has behaviours, a current one and a material, or with the pool empty.
    // A shared (clone) descriptor gives the emitter it already has.
    [[nodiscard]] cParticleEmitter* Register(Pyra::Bin::cParticleDescriptor* descriptor);
    // A new emitter's seed follows from its instance's and its place among the effect's descriptors.
    [[nodiscard]] cParticleEmitter* Register(Pyra::Bin::cParticleDescriptor* descriptor, cPyraBindings* bindings,
                                             std::uint32_t place = 0);
    [[nodiscard]] cParticleEmitter* RegisterSubEmitter(Pyra::Bin::cParticleDescriptor* child);
    void UnRegister(const Pyra::Bin::cParticleDescriptor* descriptor, const cPyraBindings* bindings,
                    cPyraBindings* replacement);
    void UnRegister(cParticleEmitter* emitter);
    // The sub-emitter's seed follows from its parent particle's and the child's place among its siblings.
    void SubEmitterCreate(Pyra::Bin::cParticleDescriptor* child, cParticleBucket* bucket, std::uint32_t slot,
                          cPyraBindings* bindings, std::int32_t nextEmissionMs, std::uint32_t place = 0);

    [[nodiscard]] cParticleEmitter* Used() const { return mpUsed; }
    [[nodiscard]] std::uint32_t UsedCount() const { return mUsedCount; }
    [[nodiscard]] std::uint32_t EmitterLimit() const { return mEmitterCount; }

    static cParticleEmitterManager mSingleton;

private:
    [[nodiscard]] cParticleEmitter* Pop(Pyra::Bin::cParticleDescriptor* descriptor);

    QV::Allocator::ICoreAllocator* mpAllocator = nullptr;
    cParticleEmitter* mpEmitters = nullptr;
    cParticleEmitter* mpFree = nullptr;
    cParticleEmitter* mpUsed = nullptr;
    std::uint32_t mEmitterCount = 0;
    std::uint32_t mUsedCount = 0;
};

namespace Pyra {
// True when ancestor is d's parent or any further ancestor.
[[nodiscard]] bool IsChildOf(const Bin::cParticleDescriptor& d, const Bin::cParticleDescriptor* ancestor);
}  // namespace Pyra
