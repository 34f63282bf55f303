#include "world/effects/effect_array_pools.h"

#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/hybrids/effects/effect_hybrids.h"
#include "foundation/memory/global_allocator.h"
#include "platform/os/os_report.h"

namespace {

struct InstallEffectArrayPools {
    explicit InstallEffectArrayPools(cEffectArrayPools* pools) { Service<iEffectArrayServices>::Install(pools); }
};

}  // namespace

cEffectArrayPools gEffectArrayPools;
static const InstallEffectArrayPools gInstallEffectArrayPools(&gEffectArrayPools);

cEffectArrayPools::~cEffectArrayPools() {
    for (std::int32_t pool = 0; pool < kMaxPools; ++pool) {
        DestroyPool(pool);
    }
    if (Service<iEffectArrayServices>::Get() == this) {
        Service<iEffectArrayServices>::Install(nullptr);
    }
}

std::int32_t cEffectArrayPools::CreatePool(const char* templateName, std::int32_t count) {
    const char* name = templateName != nullptr ? templateName : "(none)";
    Hybrid* found = templateName != nullptr ? gHybridManager.GetpHybridFromEntityName(templateName, 0) : nullptr;
    if (found == nullptr || found->mTypeID != cHybridPyraEffect::mBaseID) {
        OSReport("EffectArray: no effect entity \"%s\" in the level; its effects are not shown\n", name);
        return kNoPool;
    }
    if (count < 1 || count > kMaxCopies) {
        OSReport("EffectArray: a pool of %d copies of \"%s\" is refused\n", static_cast<int>(count), name);
        return kNoPool;
    }
    std::int32_t pool = 0;
    while (pool < kMaxPools && mPools[static_cast<std::size_t>(pool)].copies != nullptr) {
        ++pool;
    }
    if (pool == kMaxPools) {
        OSReport("EffectArray: no pool left for \"%s\"\n", name);
        return kNoPool;
    }
    const std::size_t bytes = sizeof(cHybridPyraEffect) * static_cast<std::size_t>(count);
    void* block = KRELL::GlobalAllocator::GetSingleton()->Alloc(bytes, "EffectArray", 0, alignof(cHybridPyraEffect), 0);
    if (block == nullptr) {
        OSReport("EffectArray: no memory for %d copies of \"%s\"\n", static_cast<int>(count), name);
        return kNoPool;
    }
    const auto* effect = static_cast<const cHybridPyraEffect*>(found);
    auto* copies = static_cast<cHybridPyraEffect*>(block);
    for (std::int32_t n = 0; n < count; ++n) {
        effect->Clone(&copies[n]);
        copies[n].mPyra.TurnOff();  // a pool starts with every effect off
    }
    mPools[static_cast<std::size_t>(pool)] = Pool{copies, count};
    return pool;
}

void cEffectArrayPools::DestroyPool(std::int32_t pool) {
    if (pool < 0 || pool >= kMaxPools) {
        return;
    }
    Pool& entry = mPools[static_cast<std::size_t>(pool)];
    if (entry.copies == nullptr) {
        return;
    }
    for (std::int32_t n = 0; n < entry.count; ++n) {
        entry.copies[n].~cHybridPyraEffect();
    }
    KRELL::GlobalAllocator::GetSingleton()->Free(entry.copies,
                                                 sizeof(cHybridPyraEffect) * static_cast<std::size_t>(entry.count));
    entry = Pool{};
}

std::int32_t cEffectArrayPools::PoolSize(std::int32_t pool) const {
    return pool >= 0 && pool < kMaxPools ? mPools[static_cast<std::size_t>(pool)].count : 0;
}

cHybridPyraEffect* cEffectArrayPools::Copy(std::int32_t pool, std::int32_t n) const {
    if (pool < 0 || pool >= kMaxPools) {
        return nullptr;
    }
    const Pool& entry = mPools[static_cast<std::size_t>(pool)];
    return n >= 0 && n < entry.count ? &entry.copies[n] : nullptr;
}

void cEffectArrayPools::Trigger(std::int32_t pool, std::int32_t n, const cMatrix& at) {
    if (cHybridPyraEffect* copy = Copy(pool, n)) {
        copy->mPosition = at;
        copy->mPyra.TurnOff();  // restarts an effect that is still on
        copy->mPyra.TurnOn();
    }
}

void cEffectArrayPools::TurnOff(std::int32_t pool, std::int32_t n, bool /*destroyParticles*/) {
    // Particles already emitted live out their time either way.
    if (cHybridPyraEffect* copy = Copy(pool, n)) {
        copy->mPyra.TurnOff();
    }
}

bool cEffectArrayPools::IsOn(std::int32_t pool, std::int32_t n) const {
    const cHybridPyraEffect* copy = Copy(pool, n);
    return copy != nullptr && copy->mPyra.mDesiredActive;
}

void cEffectArrayPools::MoveRunning(std::int32_t pool, std::int32_t n, const cMatrix& at, const cTime& now) {
    cHybridPyraEffect* copy = Copy(pool, n);
    if (copy == nullptr) {
        return;
    }
    copy->mPosition = at;  // where it starts when switched on later
    if (copy->mPyra.mPyraEffect.mpLocator != nullptr) {
        copy->mPyra.mPyraEffect.mpLocator->Update(at, now);
    }
}

std::int32_t cEffectArrayPools::LivePools() const {
    std::int32_t live = 0;
    for (const Pool& entry : mPools) {
        live += entry.copies != nullptr ? 1 : 0;
    }
    return live;
}
