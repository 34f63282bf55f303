// Particle storage: buckets of 32 slots, each holding a birth time and, for emitters that leave their
// particles in the world, a birth position or matrix from storage shared by all buckets. A shortage of
// buckets steals the one whose newest particle is the oldest.
#pragma once
#include <array>
#include <cstdint>

#include "effects/pyra_runtime/particle_emitter.h"
#include "foundation/memory/allocator.h"

class cParticleBucket {
public:
    static constexpr std::uint32_t kSlots = 32;

    // The 1-based slot it went into; 0 when there is no room.
    std::uint32_t ParticleInsert(const cMatrix& m, const cTime& time, const cVector& velocity);
    // Iterates the live particles, building each; slots found dead are cleared on the way.
    bool GetFirst(sParticle& particle, const cTime& now);
    bool GetNext(sParticle& particle);
    // The birth matrices of the particles built so far in this iteration.
    [[nodiscard]] static cMatrix** Matrices() { return msIteration.mapsMatrices.data(); }
    [[nodiscard]] static std::uint32_t IteratedCount() { return msIteration.mCount; }
    // The scratch matrices start as identities.
    static void ResetIteration();

    std::uint32_t mActiveBits = 0;
    std::uint32_t mActiveRibbonBits = 0;
    std::uint32_t mReleaseBits = 0;
    cTime mLatestBirthTime{0};
    cParticleRandomSeed mIteratorSeed;
    cParticleRandomSeed mRandomSeed;
    cParticleEmitter* mpEmitter = nullptr;
    sParticleNucleus* mpParticles = nullptr;
    cMatrix* mpMatrices = nullptr;
    cVector* mpVectors = nullptr;
    cParticleBucket* mpManagerNext = nullptr;
    cParticleBucket* mpEmitterNext = nullptr;
    std::uint8_t mBlocked = 0;

private:
    struct Iteration {
        std::array<std::uint32_t, kSlots> mSeeds{};
        std::array<std::uint32_t, kSlots> mIndices{};
        std::array<cMatrix*, kSlots> mapsMatrices{};
        std::array<cMatrix, kSlots> mBatchMats{};
        cMatrix mParentMat;
        const cMatrix* mpsMat = nullptr;
        cParticleBucket* mpBucket = nullptr;
        std::uint32_t mListCount = 0;
        std::uint32_t mCursor = 0;
        std::uint32_t mCount = 0;
    };
    static Iteration msIteration;
};

class cParticleBucketManager {
public:
    static constexpr std::uint32_t kSliceBytes = 512;               // one vector bucket
    static constexpr std::uint32_t kMatrixBytes = 4 * kSliceBytes;  // one matrix bucket

    bool AppInit(QV::Allocator::ICoreAllocator* allocator, std::uint32_t buckets, std::uint32_t matrixBuckets);
    void AppDeInit();
    [[nodiscard]] cParticleBucket* BucketAlloc(std::uint32_t lodGroup, const cTime& now);
    void Free(cParticleBucket* bucket);
    // Storage for a bucket, the matrices from the lowest free place, the vectors from the highest; null
    // when none is left.
    [[nodiscard]] cMatrix* MatrixBucketAlloc();
    [[nodiscard]] cVector* VectorBucketAlloc();
    void MatrixBucketFree(cMatrix* matrices);
    void VectorBucketFree(cVector* vectors);

    [[nodiscard]] std::uint32_t BucketCount() const { return mBucketCount; }
    [[nodiscard]] std::uint32_t Capacity() const { return mBucketCount * cParticleBucket::kSlots; }
    [[nodiscard]] std::uint32_t MatrixBucketCount() const { return mMatrixBucketCount; }
    [[nodiscard]] std::uint32_t VectorBucketCount() const { return mVectorBucketCount; }
    [[nodiscard]] cParticleBucket* Bucket(std::uint32_t i) const { return i < mBucketCount ? &mpBuckets[i] : nullptr; }
    [[nodiscard]] cParticleBucket* Used() const { return mpUsed; }

    static cParticleBucketManager mSingleton;

private:
    void SetVectorBucketActiveBit(std::uint32_t index, bool on);
    void SetMatrixBucketActiveBit(std::uint32_t index, bool on);
    void Take(cParticleBucket* bucket);

    QV::Allocator::ICoreAllocator* mpAllocator = nullptr;
    cParticleBucket* mpBuckets = nullptr;
    sParticleNucleus* mpParticles = nullptr;
    std::uint8_t* mpMatrices = nullptr;  // the shared storage
    std::uint32_t* mpVectorBucketActiveBits = nullptr;
    cParticleBucket* mpFree = nullptr;
    cParticleBucket* mpUsed = nullptr;
    std::uint32_t mBucketCount = 0;
    std::uint32_t mMatrixBucketCount = 0;
    std::uint32_t mVectorBucketCount = 0;
    std::uint32_t mVectorChunkCount = 0;
};
