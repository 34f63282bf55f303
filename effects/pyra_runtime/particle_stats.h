// The particle statistics: seventeen counters of the particle system's time, memory and pool use against their
// budgets. They start switched off and nothing in the game switches them on; a debugging build would.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "foundation/hash/profiler_counter.h"
#include "foundation/memory/allocator.h"

// Counts the bytes that pass through it: each block carries its size in a header of 16 bytes.
class cParticleStatsAllocator final : public QV::Allocator::ITaggedAllocator {
public:
    static constexpr std::size_t kHeaderBytes = 16;

    void SetAllocator(QV::Allocator::ITaggedAllocator* wrapped) { mpAllocator = wrapped; }
    [[nodiscard]] QV::Allocator::ITaggedAllocator* GetAllocator() const { return mpAllocator; }

    // Null without a wrapped allocator, for a size whose header would not fit, or when the wrapped one refuses.
    void* Alloc(std::size_t size, const QV::TagValuePair* tags) override;
    void Free(void* block, std::size_t size) override;
    // Only the tagged entry allocates.
    void* Alloc(std::size_t, const char*, unsigned int) override { return nullptr; }
    void* Alloc(std::size_t, const char*, unsigned int, unsigned int, unsigned int) override { return nullptr; }
    int AddRef() override { return 0; }
    int Release() override { return 0; }

    std::uint32_t mAllocCount = 0;
    std::uint32_t mAllocBytes = 0;

private:
    QV::Allocator::ITaggedAllocator* mpAllocator = nullptr;
};

class cParticleStatsManager {
public:
    enum Stat : std::uint32_t {
        kUpdateTime = 0,
        kRenderTime = 1,
        kAllocatedBytes = 2,
        kPoolBytes = 3,
        kBehaviours = 4,
        kDescriptors = 5,
        kDefinitions = 6,
        kEffectInstances = 7,
        kEmitters = 8,
        kLiveBuckets = 9,
        kDynamicBuckets = 10,
        kLiveParticles = 11,
        kDynamicParticles = 12,
        kVectorBuckets = 13,
        kVectorParticles = 14,
        kMatrixBuckets = 15,
        kMatrixParticles = 16,
        kStatCount = 17,
    };
    // Bytes of pool memory per record, the budget's and the value's weights.
    static constexpr std::uint32_t kEmitterBytes = 160;
    static constexpr std::uint32_t kBucketBytes = 180;
    static constexpr std::uint32_t kStorageBytesPerParticle = 64;
    static constexpr std::uint32_t kEffectInstanceBytes = 40;
    static constexpr std::uint32_t kLocatorBytes = 176;
    static constexpr std::uint32_t kScalerBytes = 4;
    static constexpr std::uint32_t kTriggerBytes = 16;
    static constexpr std::uint32_t kAllocatedBytesBudget = 1572864;

    // Every counter cleared and the statistics off; the allocator is the one the statistics allocator wraps.
    void AppInit(QV::Allocator::ITaggedAllocator* allocator);
    // The budgets, from the pools' sizes.
    void GameInit();
    // The values, after a particle update; nothing while off.
    void Update();
    // Both ignore indices past the last counter; the update also does nothing while off.
    void StatUpdate(std::uint32_t index, std::uint32_t value);
    void StatSetBudget(std::uint32_t index, std::uint32_t value);
    // The timing counters, in time-base ticks.
    void StatStart(std::uint32_t index);
    void StatStop(std::uint32_t index);

    void SetEnabled(bool on) { mEnabledFlag = on ? 1u : 0u; }
    [[nodiscard]] bool IsEnabled() const { return mEnabledFlag != 0; }
    [[nodiscard]] const sProfilerCounter& GetStat(std::uint32_t index) const { return mStats[index]; }
    [[nodiscard]] cParticleStatsAllocator& StatsAllocator() { return mStatsAllocator; }

    static cParticleStatsManager mSingleton;

private:
    std::uint32_t mEnabledFlag = 0;
    cParticleStatsAllocator mStatsAllocator;
    std::array<sProfilerCounter, kStatCount> mStats{};
};
