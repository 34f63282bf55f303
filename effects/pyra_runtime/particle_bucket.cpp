/*
 * Stores particles in buckets with one bit per slot and hands out buckets and their matrix or
 * vector storage from fixed pools. The manager allocates the pools in AppInit; BucketAlloc gives a
 * free bucket or takes over a used one, and Free returns a bucket with its storage. ParticleInsert
 * fills slots, while GetFirst and GetNext rebuild the live particles and clear the bits of those
 * that ended. The iteration state is static and shared, so one bucket can be walked at a time.
 * Matrices and vectors are carved from the same memory and tracked in one bitmap.
 */
#include "effects/pyra_runtime/particle_bucket.h"

#include <cstdlib>
#include <new>

#include "effects/pyra_runtime/particle_descriptor.h"

cParticleBucketManager cParticleBucketManager::mSingleton;
cParticleBucket::Iteration cParticleBucket::msIteration;

void cParticleBucket::ResetIteration() {
    msIteration = Iteration{};
    for (cMatrix& m : msIteration.mBatchMats) {
        m.BuildIdentity();
    }
    msIteration.mParentMat.BuildIdentity();
}

namespace {

// A missing emitter or descriptor gives no flags, so such a bucket is treated as an ordinary one,
// not a ribbon.
[[nodiscard]] std::uint32_t DescriptorFlags(const cParticleEmitter* emitter) {
    return emitter != nullptr && emitter->mpDescriptor != nullptr ? emitter->mpDescriptor->mFlags.Get() : 0u;
}

}  // namespace

// Returns the slot number plus one, leaving 0 to mean that nothing was inserted.
std::uint32_t cParticleBucket::ParticleInsert(const cMatrix& m, const cTime& time, const cVector& velocity) {
    const std::uint32_t flags = DescriptorFlags(mpEmitter);
    const bool ribbon = (flags & Pyra::kRibbon) != 0;
    // An empty bucket accepts ribbon particles again. Until then a ribbon that was refused once
    // stays refused, even if slots come free in the meantime.
    if (mActiveBits == 0) {
        mBlocked = 0;
    }
    if (mActiveBits == 0xFFFFFFFFu || mActiveRibbonBits == 0xFFFFFFFFu || (ribbon && mBlocked != 0)) {
        if (ribbon) {
            mBlocked = 1;
        }
        return 0;
    }
    // GetNext leaves the ribbon bits set when a particle ends, so a ribbon does not reuse the gap.
    // With active bits 0110 and ribbon bits 0111 a ribbon takes slot 3, while an ordinary emitter
    // takes slot 0.
    const std::uint32_t taken = ribbon ? (mActiveBits | mActiveRibbonBits) : mActiveBits;
    if (taken == 0xFFFFFFFFu) {
        mBlocked = ribbon ? 1 : mBlocked;
        return 0;
    }
    // Lowest free slot. The test above matters here, since __builtin_ctz is undefined for 0.
    const auto i = static_cast<std::uint32_t>(__builtin_ctz(~taken));
    mpParticles[i].mTime = time;
    if (mpMatrices != nullptr) {
        cMatrix& birth = mpMatrices[i];
        // Keeps the birth position and drops the rotation and scale.
        if ((flags & Pyra::kDoIgnoreRot) != 0) {
            birth.BuildIdentity();
            birth.wa = m.wa;
            birth.wa.w = 1.0f;
        } else {
            birth = m;
        }
        // The unused w of the three axes carries the birth velocity, so code reading this matrix
        // as a plain transform has to allow for it.
        birth.xa.w = velocity.x;
        birth.ya.w = velocity.y;
        birth.za.w = velocity.z;
    } else if (mpVectors != nullptr) {
        // Vector storage has room for the position alone; GetNext turns it back into a matrix.
        mpVectors[i] = m.wa;
    }
    // BucketAlloc judges by this time which used bucket to take over.
    mLatestBirthTime = time;
    mActiveBits |= 1u << i;
    if (ribbon) {
        mActiveRibbonBits |= 1u << i;
    }
    return i + 1;
}

// Chooses the matrix the particles are built against, lists the live slots with their seeds and
// returns the first particle. The list is a snapshot, so particles inserted later are not part of
// this walk. Ribbons need matrix storage and are refused without it.
bool cParticleBucket::GetFirst(sParticle& particle, const cTime& now) {
    cParticleEmitter* const emitter = mpEmitter;
    if (mActiveBits == 0 || emitter == nullptr || emitter->mpDescriptor == nullptr ||
        ((DescriptorFlags(emitter) & Pyra::kRibbon) != 0 && mpMatrices == nullptr)) {
        return false;
    }
    Iteration& it = msIteration;
    const std::uint32_t flags = DescriptorFlags(emitter);
    cParticleLocator* const locator = emitter->mpBindings != nullptr ? emitter->mpBindings->mpLocator : nullptr;
    if ((flags & Pyra::kDynamicPlacement) != 0) {
        it.mpsMat = &it.mBatchMats[0];
    } else if ((emitter->mFlags & cParticleEmitter::kSubEmitter) != 0) {
        emitter->ParentMatrixCurrentBuild(it.mParentMat, now);
        it.mpsMat = &it.mParentMat;
    } else {
        cMatrix& m = (flags & Pyra::kDoIgnoreRot) != 0 ? it.mBatchMats[0] : it.mParentMat;
        if (locator != nullptr) {
            const cMatrix& at = locator->GetMat();
            if ((flags & Pyra::kDoIgnoreRot) != 0) {
                m.BuildIdentity();
                m.wa = at.wa;
                m.wa.w = 1.0f;
            } else {
                m = at;
            }
            // Same layout as in ParticleInsert, with the velocity in the w of the axes.
            m.xa.w = locator->mVel.x;
            m.ya.w = locator->mVel.y;
            m.za.w = locator->mVel.z;
        } else {
            m.BuildIdentity();
        }
        it.mpsMat = &m;
    }
    // Restarts from the bucket's stored seed, so each walk yields the same sequence.
    mIteratorSeed = mRandomSeed;
    it.mListCount = 0;
    const std::uint32_t highest = Pyra::HighestBit(mActiveBits);
    for (std::uint32_t i = 0; i <= highest; ++i) {
        // Steps for empty slots too, which ties a seed to its slot. With slots 0 and 3 live, slot
        // 3 gets the fourth seed, and still does after slot 0 ends; stepping for live slots alone
        // would change its seed.
        const std::uint32_t s = mIteratorSeed.Step();
        if ((mActiveBits & (1u << i)) != 0) {
            it.mSeeds[it.mListCount] = s;
            it.mIndices[it.mListCount] = i;
            ++it.mListCount;
        }
    }
    cParticleEmitter::msNow = now;
    it.mpBucket = this;
    it.mCursor = 0;
    it.mCount = 0;
    return GetNext(particle);
}

bool cParticleBucket::GetNext(sParticle& particle) {
    Iteration& it = msIteration;
    // Another bucket's GetFirst has taken over the shared state, so this walk cannot go on.
    if (it.mpBucket != this) {
        return false;
    }
    while (it.mCursor < it.mListCount) {
        const std::uint32_t i = it.mIndices[it.mCursor];
        cParticleRandomSeedHW seed;
        seed.mSeed = mpEmitter->ParticleSeed(it.mSeeds[it.mCursor], mpParticles[i].mTime);
        ++it.mCursor;
        const bool released = (mReleaseBits & (1u << i)) != 0;
        if (mpEmitter->ParticleBuild(particle, *it.mpsMat, seed, mpParticles[i], *mpEmitter->mpDescriptor, released) !=
            0) {
            // Particles without stored placement share the matrix chosen in GetFirst.
            cMatrix* matrix = const_cast<cMatrix*>(it.mpsMat);
            if (mpMatrices != nullptr) {
                matrix = &mpMatrices[i];
            } else if (mpVectors != nullptr) {
                // The stored position is expanded into a shared batch matrix, which lasts until a
                // later walk writes that entry again.
                matrix = &it.mBatchMats[i];
                matrix->BuildIdentity();
                matrix->wa = mpVectors[i];
                matrix->wa.w = 1.0f;
            }
            it.mapsMatrices[it.mCount++] = matrix;
            return true;
        }
        // A result of 0 from ParticleBuild ends the particle, so slots come free as the bucket is
        // walked. The release bit goes too, or the next particle in this slot would start out
        // released.
        mActiveBits &= ~(1u << i);
        mReleaseBits &= ~(1u << i);
    }
    return false;
}

bool cParticleBucketManager::AppInit(QV::Allocator::ICoreAllocator* allocator, std::uint32_t buckets,
                                     std::uint32_t matrixBuckets) {
    // Frees the pools of an earlier call and resets the members, so calling again does not leak.
    AppDeInit();
    if (allocator == nullptr || buckets == 0) {
        return false;
    }
    mpAllocator = allocator;
    mBucketCount = buckets;
    mMatrixBucketCount = matrixBuckets;
    // One matrix bucket equals four vector buckets, and the bitmap has a bit for each of those.
    // Ten matrix buckets give 40 bits, and (40 + 31) / 32 rounds up to 2 words.
    mVectorBucketCount = 4 * matrixBuckets;
    mVectorChunkCount = (mVectorBucketCount + 31) / 32;
    mpBuckets = static_cast<cParticleBucket*>(
        allocator->Alloc(sizeof(cParticleBucket) * buckets, "Pyra::Buckets::", 0, alignof(cParticleBucket), 0));
    mpParticles = static_cast<sParticleNucleus*>(
        allocator->Alloc(sizeof(sParticleNucleus) * cParticleBucket::kSlots * buckets, "Pyra::Particles::", 0));
    mpMatrices = matrixBuckets != 0 ? static_cast<std::uint8_t*>(allocator->Alloc(
                                          std::size_t{kMatrixBytes} * matrixBuckets, "Pyra::Matrices::", 0, 16, 0))
                                    : nullptr;
    mpVectorBucketActiveBits =
        mVectorChunkCount != 0 ? static_cast<std::uint32_t*>(allocator->Alloc(sizeof(std::uint32_t) * mVectorChunkCount,
                                                                              "Pyra::VectorBucketActiveBits::", 0))
                               : nullptr;
    // One failed pool undoes them all. AppDeInit can do that because mpAllocator is already set
    // and null blocks are skipped.
    if (mpBuckets == nullptr || mpParticles == nullptr || (matrixBuckets != 0 && mpMatrices == nullptr) ||
        (mVectorChunkCount != 0 && mpVectorBucketActiveBits == nullptr)) {
        AppDeInit();
        return false;
    }
    for (std::uint32_t w = 0; w < mVectorChunkCount; ++w) {
        mpVectorBucketActiveBits[w] = 0;
    }
    mpFree = nullptr;
    mpUsed = nullptr;
    // Pushing from the last bucket down leaves bucket 0 at the head of the free list. Testing
    // before the decrement keeps the unsigned index from wrapping.
    for (std::uint32_t i = buckets; i-- > 0;) {
        auto* const b = new (&mpBuckets[i]) cParticleBucket;
        // A bucket keeps this slice of the particle pool for good; Free does not touch it.
        b->mpParticles = &mpParticles[cParticleBucket::kSlots * i];
        for (std::uint32_t s = 0; s < cParticleBucket::kSlots; ++s) {
            b->mpParticles[s].mTime = cTime{0};
        }
        b->mpManagerNext = mpFree;
        mpFree = b;
    }
    cParticleBucket::ResetIteration();
    // Seeds in bucket order, 42 apart.
    for (std::uint32_t i = 0; i < buckets; ++i) {
        // Needs its own loop, since the one above runs backwards and the order decides the seeds.
        mpBuckets[i].mRandomSeed.Init();
    }
    return true;
}

// Buckets still held by emitters vanish with the pool and must not be used afterwards. The final
// assignment clears the allocator, so a second call frees nothing.
void cParticleBucketManager::AppDeInit() {
    if (mpAllocator != nullptr) {
        for (void* block : {static_cast<void*>(mpVectorBucketActiveBits), static_cast<void*>(mpBuckets),
                            static_cast<void*>(mpParticles), static_cast<void*>(mpMatrices)}) {
            if (block != nullptr) {
                mpAllocator->Free(block, 0);
            }
        }
    }
    *this = cParticleBucketManager{};
}

void cParticleBucketManager::Take(cParticleBucket* bucket) {
    // Holds the address of the pointer leading to the bucket, so the head and the middle of the
    // list are unlinked the same way.
    cParticleBucket** link = &mpFree;
    while (*link != nullptr && *link != bucket) {
        link = &(*link)->mpManagerNext;
    }
    if (*link == bucket) {
        *link = bucket->mpManagerNext;
    }
    bucket->mpManagerNext = mpUsed;
    mpUsed = bucket;
}

// Prefers a free bucket, then a used one without live particles, then the one whose latest birth
// lies furthest from now.
cParticleBucket* cParticleBucketManager::BucketAlloc(std::uint32_t, const cTime& now) {
    if (mpFree != nullptr) {
        cParticleBucket* const bucket = mpFree;
        Take(bucket);
        return bucket;
    }
    cParticleBucket* best = nullptr;
    std::int32_t bestAge = 0;
    for (cParticleBucket* b = mpUsed; b != nullptr; b = b->mpManagerNext) {
        if (b->mActiveBits == 0) {
            best = b;
            break;
        }
        const std::int32_t age = std::abs((now - b->mLatestBirthTime).mTicks) / 3;
        // Strictly greater, so an age of 0 never wins: if each used bucket got a particle within
        // the last two ticks, the result is null. Of births 12 and 30 ticks ago, ages 4 and 10,
        // the second is taken over.
        if (age > bestAge) {
            bestAge = age;
            best = b;
        }
    }
    if (best == nullptr) {
        return nullptr;
    }
    // Detaches the bucket from its old emitter and storage and puts it on the free list, from
    // where Take moves it back.
    Free(best);
    Take(best);
    return best;
}

void cParticleBucketManager::Free(cParticleBucket* bucket) {
    if (bucket == nullptr) {
        return;
    }
    MatrixBucketFree(bucket->mpMatrices);
    VectorBucketFree(bucket->mpVectors);
    // Cleared so that a second Free cannot release storage that has since gone to another bucket.
    bucket->mpMatrices = nullptr;
    bucket->mpVectors = nullptr;
    if (cParticleEmitter* const emitter = bucket->mpEmitter) {
        cParticleBucket** link = &emitter->mpBucket;
        while (*link != nullptr && *link != bucket) {
            link = &(*link)->mpEmitterNext;
        }
        if (*link == bucket) {
            *link = bucket->mpEmitterNext;
        }
        // The emitter must not keep a pointer to a bucket that may soon belong to another.
        if (emitter->mpPrevRemovedBucket == bucket) {
            emitter->mpPrevRemovedBucket = nullptr;
        }
    }
    bucket->mpEmitter = nullptr;
    bucket->mpEmitterNext = nullptr;
    cParticleBucket** link = &mpUsed;
    while (*link != nullptr && *link != bucket) {
        link = &(*link)->mpManagerNext;
    }
    // Pushing a bucket that is already free would link the free list into a loop.
    if (*link != bucket) {
        return;  // already free
    }
    *link = bucket->mpManagerNext;
    bucket->mpManagerNext = mpFree;
    mpFree = bucket;
}

cMatrix* cParticleBucketManager::MatrixBucketAlloc() {
    for (std::uint32_t m = 0; m < mMatrixBucketCount; ++m) {
        // Eight matrix buckets share a word, four bits each from the top down. Bucket 9 is word 1
        // with mask 0x0F000000, and the four bits must be clear together because vectors may
        // occupy a single quarter.
        const std::uint32_t mask = 0xF0000000u >> (4 * (m % 8));
        if ((mpVectorBucketActiveBits[m / 8] & mask) == 0) {
            SetMatrixBucketActiveBit(m, true);
            return reinterpret_cast<cMatrix*>(mpMatrices + std::size_t{kMatrixBytes} * m);
        }
    }
    return nullptr;
}

cVector* cParticleBucketManager::VectorBucketAlloc() {
    // Searches from the end while matrices are searched from the start, so single vectors break up
    // few matrix buckets. Index 39 is bit 24 of word 1, the last quarter of matrix bucket 9.
    for (std::uint32_t j = mVectorBucketCount; j-- > 0;) {
        if ((mpVectorBucketActiveBits[j / 32] & (1u << (31 - j % 32))) == 0) {
            SetVectorBucketActiveBit(j, true);
            return reinterpret_cast<cVector*>(mpMatrices + std::size_t{kSliceBytes} * j);
        }
    }
    return nullptr;
}

void cParticleBucketManager::MatrixBucketFree(cMatrix* matrices) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(matrices);
    // Null and pointers outside the pool are ignored, which lets Free pass whatever the bucket
    // holds. The offset divided by the bucket size gives back the index.
    if (p != nullptr && p >= mpMatrices && p < mpMatrices + std::size_t{kMatrixBytes} * mMatrixBucketCount) {
        SetMatrixBucketActiveBit(static_cast<std::uint32_t>((p - mpMatrices) / kMatrixBytes), false);
    }
}

void cParticleBucketManager::VectorBucketFree(cVector* vectors) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(vectors);
    if (p != nullptr && p >= mpMatrices && p < mpMatrices + std::size_t{kSliceBytes} * mVectorBucketCount) {
        SetVectorBucketActiveBit(static_cast<std::uint32_t>((p - mpMatrices) / kSliceBytes), false);
    }
}

void cParticleBucketManager::SetVectorBucketActiveBit(std::uint32_t index, bool on) {
    // Index 0 is the top bit, matching the nibble order of the matrix masks; the two have to
    // agree, as they guard the same memory.
    const std::uint32_t bit = 1u << (31 - index % 32);
    std::uint32_t& word = mpVectorBucketActiveBits[index / 32];
    word = on ? word | bit : word & ~bit;
}

void cParticleBucketManager::SetMatrixBucketActiveBit(std::uint32_t index, bool on) {
    // Sets or clears four vector buckets at once, so a matrix bucket and its quarters cannot be
    // handed out together.
    const std::uint32_t mask = 0xF0000000u >> (4 * (index % 8));
    std::uint32_t& word = mpVectorBucketActiveBits[index / 8];
    word = on ? word | mask : word & ~mask;
}
