/*
 * Measures the particle system's memory and pool use against budgets taken from the pool limits.
 * AppInit clears the counters, GameInit turns the limits into budgets, and Update recounts the
 * effect and bucket lists from scratch, then passes one value per counter to StatUpdate. The
 * allocator supplies the one running total, the bytes it has handed out and not yet had back.
 * Budget and value of the pool bytes share the same weights per record, so the two can be
 * compared. GameInit has to follow both AppInit, which wipes budgets, and the sizing of the pools,
 * whose limits it reads once.
 */
#include "effects/pyra_runtime/particle_stats.h"

#include <bit>
#include <cstring>
#include <limits>

#include "effects/pyra_runtime/particle_bucket.h"
#include "effects/pyra_runtime/particle_descriptor.h"
#include "effects/pyra_runtime/particle_effect_manager.h"
#include "effects/pyra_runtime/particle_handles.h"
#include "effects/pyra_runtime/pyra_fx.h"
#include "effects/pyra_runtime/pyra_links.h"
#include "platform/os/os_time.h"

cParticleStatsManager cParticleStatsManager::mSingleton;

// The size is kept in 32 bits ahead of the caller's memory, which is why the limit is tested
// before anything is added to it. A request for 100 bytes takes 116 from the wrapped allocator,
// counts 100 and returns the address 16 bytes into the block.
void* cParticleStatsAllocator::Alloc(std::size_t size, const QV::TagValuePair* tags) {
    if (mpAllocator == nullptr || size > std::numeric_limits<std::uint32_t>::max() - kHeaderBytes) {
        return nullptr;
    }
    auto* const block = static_cast<std::uint8_t*>(mpAllocator->Alloc(size + kHeaderBytes, tags));
    if (block == nullptr) {
        return nullptr;
    }
    const auto stored = static_cast<std::uint32_t>(size);
    std::memcpy(block, &stored, sizeof(stored));
    // Free leaves this count alone, so it totals successful allocations, not live blocks.
    ++mAllocCount;
    mAllocBytes += stored;
    return block + kHeaderBytes;
}

// The caller's size is ignored in favour of the stored one, so the byte total falls by exactly
// what Alloc added. The block must come from this Alloc, since the header is found by stepping
// back 16 bytes, and the wrapped allocator must still be the one that served it.
void cParticleStatsAllocator::Free(void* block, std::size_t) {
    if (block == nullptr || mpAllocator == nullptr) {
        return;
    }
    std::uint8_t* const header = static_cast<std::uint8_t*>(block) - kHeaderBytes;
    std::uint32_t stored = 0;
    std::memcpy(&stored, header, sizeof(stored));
    mAllocBytes -= stored;
    mpAllocator->Free(header, stored + kHeaderBytes);
}

namespace {

using Pyra::Follow;
using Pyra::Bin::cParticleBehaviour;
using Pyra::Bin::cParticleDescriptor;

struct DescriptorCounts {
    std::uint32_t mDescriptors = 0;
    std::uint32_t mBehaviours = 0;
};

// Siblings are walked in the loop and children by recursion, so stack depth follows the nesting
// and not the length of a list. A root with one child and one sibling counts as three descriptors.
void CountTree(const cParticleDescriptor* d, DescriptorCounts& counts) {
    for (; d != nullptr; d = Follow<cParticleDescriptor>(d->mpNext)) {
        ++counts.mDescriptors;
        for (auto* b = Follow<cParticleBehaviour>(d->mpBehaviours); b != nullptr;
             b = Follow<cParticleBehaviour>(b->mpNext)) {
            ++counts.mBehaviours;
        }
        CountTree(Follow<cParticleDescriptor>(d->mpChild), counts);
    }
}

}  // namespace

// Assigning fresh counters also drops their budgets. The byte total of the statistics allocator is
// not reset, so blocks still out stay counted.
void cParticleStatsManager::AppInit(QV::Allocator::ITaggedAllocator* allocator) {
    mStatsAllocator.SetAllocator(allocator);
    for (sProfilerCounter& stat : mStats) {
        stat = sProfilerCounter{};
    }
    mEnabledFlag = 0;
}

void cParticleStatsManager::GameInit() {
    const std::uint32_t emitters = cParticleEmitterManager::mSingleton.EmitterLimit();
    const cParticleBucketManager& buckets = cParticleBucketManager::mSingleton;
    const std::uint32_t bucketCount = buckets.BucketCount();
    const std::uint32_t matrixBuckets = buckets.MatrixBucketCount();
    const std::uint32_t vectorBuckets = buckets.VectorBucketCount();
    const std::uint32_t instances = cPyraEffectManager::mSingleton.InstanceLimit();
    // The pool with every record in use. A bucket holds 32 particles, so each matrix bucket adds
    // 64 * 32 = 2048 bytes of storage on top of its 180-byte record.
    const std::uint32_t pool =
        kEmitterBytes * emitters + kBucketBytes * bucketCount + kStorageBytesPerParticle * 32 * matrixBuckets +
        kEffectInstanceBytes * instances + kLocatorBytes * cPyraFX::Locators().GetLocatorLimit() +
        kScalerBytes * cPyraFX::Scalers().GetScalerLimit() + kTriggerBytes * cPyraFX::Triggers().GetTriggerLimit();
    // Indexed by Stat, so the order must follow that enum. The two leading zeros only hold the
    // places of the timing counters, which the loop below skips.
    const std::uint32_t budgets[kStatCount] = {
        0,
        0,
        kAllocatedBytesBudget,
        pool,
        emitters,
        emitters,
        emitters,
        instances,
        emitters,
        bucketCount,
        matrixBuckets,
        32 * bucketCount,
        32 * matrixBuckets,
        vectorBuckets,
        32 * vectorBuckets,
        matrixBuckets,
        32 * matrixBuckets,
    };
    for (std::uint32_t i = kAllocatedBytes; i < kStatCount; ++i) {
        StatSetBudget(i, budgets[i]);
    }
}

void cParticleStatsManager::Update() {
    if (mEnabledFlag == 0) {
        return;
    }
    std::uint32_t values[kStatCount] = {};
    values[kAllocatedBytes] = mStatsAllocator.mAllocBytes;

    DescriptorCounts counts;
    for (auto* e = cPyraParticleEffectManager::mSingleton.Effects(); e != nullptr;
         e = Follow<Pyra::Bin::cPyraParticleEffect>(e->mpNext)) {
        ++values[kDefinitions];
        CountTree(Follow<cParticleDescriptor>(e->mpDescriptors), counts);
    }
    values[kBehaviours] = counts.mBehaviours;
    values[kDescriptors] = counts.mDescriptors;
    values[kEffectInstances] = cPyraEffectManager::mSingleton.InstancesInUse();
    values[kEmitters] = cParticleEmitterManager::mSingleton.UsedCount();

    std::uint32_t usedBuckets = 0;
    for (const cParticleBucket* b = cParticleBucketManager::mSingleton.Used(); b != nullptr; b = b->mpManagerNext) {
        ++usedBuckets;
        // One bit per particle: active bits of 0x0B mean 3 live ones. A used bucket with no bit
        // set still counts in usedBuckets, but in none of the live figures.
        const auto live = static_cast<std::uint32_t>(std::popcount(b->mActiveBits));
        if (live == 0) {
            continue;
        }
        ++values[kLiveBuckets];
        values[kLiveParticles] += live;
        // The dynamic, vector and matrix figures are separate tests on the same bucket and may
        // overlap, so they need not add up to the live buckets.
        const cParticleDescriptor* d = b->mpEmitter != nullptr ? b->mpEmitter->Descriptor() : nullptr;
        if (d != nullptr && (d->mFlags.Get() & Pyra::kDynamicPlacement) != 0) {
            ++values[kDynamicBuckets];
            values[kDynamicParticles] += live;
        }
        if (b->mpVectors != nullptr) {
            ++values[kVectorBuckets];
            values[kVectorParticles] += live;
        }
        if (b->mpMatrices != nullptr) {
            ++values[kMatrixBuckets];
            values[kMatrixParticles] += live;
        }
    }
    std::uint32_t storageBytes = 0;
    // A second walk, because the first skips empty buckets while these still hold their storage. A
    // bucket with matrices is charged for those alone, even if it has vectors too.
    for (const cParticleBucket* b = cParticleBucketManager::mSingleton.Used(); b != nullptr; b = b->mpManagerNext) {
        storageBytes += b->mpMatrices != nullptr  ? cParticleBucketManager::kMatrixBytes
                        : b->mpVectors != nullptr ? cParticleBucketManager::kSliceBytes
                                                  : 0;
    }
    values[kPoolBytes] =
        kEmitterBytes * values[kEmitters] + kBucketBytes * usedBuckets + storageBytes +
        kEffectInstanceBytes * values[kEffectInstances] + kLocatorBytes * cPyraFX::Locators().GetLocatorCount() +
        kScalerBytes * cPyraFX::Scalers().GetScalerCount() + kTriggerBytes * cPyraFX::Triggers().GetTriggerCount();
    for (std::uint32_t i = kAllocatedBytes; i < kStatCount; ++i) {
        StatUpdate(i, values[i]);
    }
}

void cParticleStatsManager::StatUpdate(std::uint32_t index, std::uint32_t value) {
    if (index < kStatCount && mEnabledFlag != 0) {
        mStats[index].Update(value);
    }
}

// Works while the statistics are off, which lets GameInit set budgets although AppInit has just
// cleared the flag.
void cParticleStatsManager::StatSetBudget(std::uint32_t index, std::uint32_t value) {
    if (index < kStatCount) {
        mStats[index].mBudget = value;
    }
}

// Unlike StatUpdate, the timing pair does not look at the enabled flag. Both ends cut the tick to
// 32 bits in the same way.
void cParticleStatsManager::StatStart(std::uint32_t index) {
    if (index < kStatCount) {
        mStats[index].Start(static_cast<std::uint32_t>(OSGetTick()));
    }
}

void cParticleStatsManager::StatStop(std::uint32_t index) {
    if (index < kStatCount) {
        mStats[index].Stop(static_cast<std::uint32_t>(OSGetTick()));
    }
}
