/*
 * Keeps numbered pools of cloned effect hybrids, which callers switch on, switch off and move by
 * pool and copy number. A pool is one heap block: CreatePool clones the template into it and hands
 * each copy to the hybrid manager, and DestroyPool takes the copies out of the manager before it
 * frees the block. The slot table mPools is the state the methods share, and a slot is free while
 * its copies pointer is null. A static object installs the global pools as the
 * iEffectArrayServices, and the destructor withdraws them.
 */
#include "world/effects/effect_array_pools.h"

#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/hybrids/effects/effect_hybrids.h"
#include "foundation/memory/global_allocator.h"
#include "platform/os/os_report.h"

namespace {

// Whether the manager still holds the copy: one it already destroyed (the whole level going at once) is
// not destroyed twice.
[[nodiscard]] bool IsListed(const Hybrid* copy) {
    // Only addresses are compared, so a copy that is already destroyed is not read to find this
    // out.
    for (const Hybrid* list : {gHybridManager.ActiveHybrids(), gHybridManager.InactiveHybrids()}) {
        for (const Hybrid* hybrid = list; hybrid != nullptr; hybrid = hybrid->mpNext) {
            if (hybrid == copy) {
                return true;
            }
        }
    }
    return false;
}

struct InstallEffectArrayPools {
    explicit InstallEffectArrayPools(cEffectArrayPools* pools) { Service<iEffectArrayServices>::Install(pools); }
};

}  // namespace

cEffectArrayPools gEffectArrayPools;
// Defined after gEffectArrayPools in the same file, so the pools are constructed before their
// address is installed.
static const InstallEffectArrayPools gInstallEffectArrayPools(&gEffectArrayPools);

cEffectArrayPools::~cEffectArrayPools() {
    for (std::int32_t pool = 0; pool < kMaxPools; ++pool) {
        DestroyPool(pool);
    }
    // Another service may have been installed since; only our own entry is withdrawn.
    if (Service<iEffectArrayServices>::Get() == this) {
        Service<iEffectArrayServices>::Install(nullptr);
    }
}

std::int32_t cEffectArrayPools::CreatePool(const char* templateName, std::int32_t count) {
    const char* name = templateName != nullptr ? templateName : "(none)";
    Hybrid* found = templateName != nullptr ? gHybridManager.GetpHybridFromEntityName(templateName, 0) : nullptr;
    // The type test has to come before the static_cast to cHybridPyraEffect below, which checks
    // nothing itself.
    if (found == nullptr || found->mTypeID != cHybridPyraEffect::mBaseID) {
        OSReport("EffectArray: no effect entity \"%s\" in the level; its effects are not shown\n", name);
        return kNoPool;
    }
    if (count < 1 || count > kMaxCopies) {
        OSReport("EffectArray: a pool of %d copies of \"%s\" is refused\n", static_cast<int>(count), name);
        return kNoPool;
    }
    // The lowest free slot is taken, so the number of a destroyed pool can be handed out again.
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
        gHybridManager.HybridMoveToActive(&copies[n]);
    }
    mPools[static_cast<std::size_t>(pool)] = Pool{copies, count};
    return pool;
}

// An out-of-range number or an empty slot is ignored, so destroying the same pool twice does
// nothing the second time.
void cEffectArrayPools::DestroyPool(std::int32_t pool) {
    if (pool < 0 || pool >= kMaxPools) {
        return;
    }
    Pool& entry = mPools[static_cast<std::size_t>(pool)];
    if (entry.copies == nullptr) {
        return;
    }
    for (std::int32_t n = 0; n < entry.count; ++n) {
        if (IsListed(&entry.copies[n])) {
            gHybridManager.HybridDestroy(&entry.copies[n]);  // destructs it too; the memory stays ours
        }
    }
    KRELL::GlobalAllocator::GetSingleton()->Free(entry.copies,
                                                 sizeof(cHybridPyraEffect) * static_cast<std::size_t>(entry.count));
    // Null copies mark the slot free for CreatePool, and the zero count makes PoolSize and Copy
    // treat it as empty.
    entry = Pool{};
}

std::int32_t cEffectArrayPools::PoolSize(std::int32_t pool) const {
    return pool >= 0 && pool < kMaxPools ? mPools[static_cast<std::size_t>(pool)].count : 0;
}

// The range check behind every trigger, switch and move. An empty slot has count 0, so no n passes
// and the result is null.
cHybridPyraEffect* cEffectArrayPools::Copy(std::int32_t pool, std::int32_t n) const {
    if (pool < 0 || pool >= kMaxPools) {
        return nullptr;
    }
    const Pool& entry = mPools[static_cast<std::size_t>(pool)];
    return n >= 0 && n < entry.count ? &entry.copies[n] : nullptr;
}

void cEffectArrayPools::Trigger(std::int32_t pool, std::int32_t n, const cMatrix& at) {
    if (cHybridPyraEffect* copy = Copy(pool, n)) {
        // The place is set before the effect is switched on, so that it starts there.
        copy->mPosition = at;
        copy->mPyra.TurnOff();  // restarts an effect that is still on
        copy->mPyra.TurnOn();
    }
}

void cEffectArrayPools::TriggerAt(std::int32_t pool, std::int32_t n, const cVector& position) {
    if (cHybridPyraEffect* copy = Copy(pool, n)) {
        // Only the translation row changes; the copy keeps the orientation of its template or of
        // its last Trigger or MoveRunning.
        copy->mPosition.wa = cVector(position.x, position.y, position.z, 1.0f);
        copy->mPyra.TurnOff();
        copy->mPyra.TurnOn();
    }
}

void cEffectArrayPools::TurnOff(std::int32_t pool, std::int32_t n, bool destroyParticles) {
    if (cHybridPyraEffect* copy = Copy(pool, n)) {
        copy->mPyra.TurnOff();
        if (destroyParticles) {
            copy->mPyra.mPyraEffect.EffectDestroy();  // otherwise emitted particles live out their time
        }
    }
}

bool cEffectArrayPools::IsOn(std::int32_t pool, std::int32_t n) const {
    const cHybridPyraEffect* copy = Copy(pool, n);
    return copy != nullptr && copy->mPyra.IsOn();
}

void cEffectArrayPools::MoveRunning(std::int32_t pool, std::int32_t n, const cMatrix& at, const cTime& now) {
    cHybridPyraEffect* copy = Copy(pool, n);
    if (copy == nullptr) {
        return;
    }
    copy->mPosition = at;  // where it starts when switched on later
    // Without a locator there is nothing running to move, and the stored position alone is enough.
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
