// The pools that hand out particle locators, scalers and triggers. The names given at registration are
// not kept.
#pragma once
#include <cstdint>
#include <new>

#include "effects/pyra_instance.h"
#include "foundation/memory/pyra_block_alloc.h"

// Hands out locators from a fixed pool: AppInit sizes the blocks and sets the limit, which the
// pool is never asked to extend later. AppInit has to come before the first RegisterLocator.
class cParticleLocatorManager {
public:
    bool AppInit(QV::Allocator::ICoreAllocator* allocator, std::uint32_t count) {
        return mPool.Init(allocator, sizeof(cParticleLocator), count);
    }
    void AppDeInit() { mPool.DeInit(); }
    // Returns null when the pool has no block to give, so callers must test the result.
    [[nodiscard]] cParticleLocator* RegisterLocator(const char*) {
        void* const block = mPool.Alloc();
        if (block == nullptr) {
            return nullptr;
        }
        auto* const locator = new (block) cParticleLocator;
        // Plain new leaves members without initialisers unset in a reused block, so Reset follows
        // before the locator is handed out.
        locator->Reset();
        return locator;
    }
    // No destructor is run here; the block simply goes back to the pool.
    void UnRegisterLocator(cParticleLocator* locator) { mPool.DeAlloc(locator); }
    [[nodiscard]] std::uint32_t GetLocatorCount() const { return mPool.UsedCount(); }
    [[nodiscard]] std::uint32_t GetLocatorLimit() const { return mPool.BlockCount(); }

    // One value serves all locators: cParticleRender overwrites it in each Update and in each
    // Render that has a renderer.
    static inline cTime mTime{0};  // the time locators are bridged to, set by the render driver

private:
    cPyraBlockAlloc mPool;
};

class cParticleScalerManager {
public:
    bool AppInit(QV::Allocator::ICoreAllocator* allocator, std::uint32_t count) {
        return mPool.Init(allocator, sizeof(cParticleScaler), count);
    }
    void AppDeInit() { mPool.DeInit(); }
    [[nodiscard]] cParticleScaler* RegisterScaler(const char*) {
        void* const block = mPool.Alloc();
        // The braces initialise the scaler in place, so no separate Reset is needed; null means
        // the pool gave no block.
        return block != nullptr ? new (block) cParticleScaler{} : nullptr;
    }
    void UnRegisterScaler(cParticleScaler* scaler) { mPool.DeAlloc(scaler); }
    [[nodiscard]] std::uint32_t GetScalerCount() const { return mPool.UsedCount(); }
    [[nodiscard]] std::uint32_t GetScalerLimit() const { return mPool.BlockCount(); }

private:
    cPyraBlockAlloc mPool;
};

class cParticleTriggerManager {
public:
    bool AppInit(QV::Allocator::ICoreAllocator* allocator, std::uint32_t count) {
        return mPool.Init(allocator, sizeof(cParticleTrigger), count);
    }
    void AppDeInit() { mPool.DeInit(); }
    // Same contract as RegisterScaler: a freshly initialised trigger, or null without a block.
    [[nodiscard]] cParticleTrigger* RegisterTrigger(const char*) {
        void* const block = mPool.Alloc();
        return block != nullptr ? new (block) cParticleTrigger{} : nullptr;
    }
    void UnRegisterTrigger(cParticleTrigger* trigger) { mPool.DeAlloc(trigger); }
    [[nodiscard]] std::uint32_t GetTriggerLimit() const { return mPool.BlockCount(); }
    [[nodiscard]] std::uint32_t GetTriggerCount() const { return mPool.UsedCount(); }

private:
    cPyraBlockAlloc mPool;
};
