// A pool of copies of one effect entity of the level, triggered at places on request. The board scene
// below the world services reaches the pools through the installed iEffectArrayServices; with none
// installed, or no such effect entity in the level, an array stays empty and every call does nothing.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"
#include "foundation/maths/matrix.h"
#include "foundation/maths/time.h"

class iEffectArrayServices {
public:
    static constexpr std::int32_t kNoPool = -1;

    virtual ~iEffectArrayServices() = default;
    // A pool of count copies of the named effect entity, or kNoPool (reported) when there is none.
    [[nodiscard]] virtual std::int32_t CreatePool(const char* templateName, std::int32_t count) = 0;
    virtual void DestroyPool(std::int32_t pool) = 0;
    [[nodiscard]] virtual std::int32_t PoolSize(std::int32_t pool) const = 0;
    // Restarts effect n of the pool at the matrix; n outside the pool is ignored.
    virtual void Trigger(std::int32_t pool, std::int32_t n, const cMatrix& at) = 0;
    // Restarts effect n at the position, its orientation kept. Pools that keep no orientation place it
    // unturned.
    virtual void TriggerAt(std::int32_t pool, std::int32_t n, const cVector& position) {
        cMatrix at;
        at.BuildTranslation(position);
        Trigger(pool, n, at);
    }
    virtual void TurnOff(std::int32_t pool, std::int32_t n, bool destroyParticles) = 0;
    [[nodiscard]] virtual bool IsOn(std::int32_t pool, std::int32_t n) const = 0;
    // Moves effect n of the pool to the matrix without restarting it, its running instance's particle locator
    // at that time. Pools that never move an effect keep this one.
    virtual void MoveRunning(std::int32_t pool, std::int32_t n, const cMatrix& at, const cTime& now) {
        (void)pool;
        (void)n;
        (void)at;
        (void)now;
    }
};

class EffectArray {
public:
    EffectArray() = default;
    ~EffectArray() { Destroy(); }
    EffectArray(const EffectArray&) = delete;
    EffectArray& operator=(const EffectArray&) = delete;

    // False, the array left empty, when there is no such effect entity or no pool for it.
    bool Create(const char* templateName, std::int32_t count) {
        Destroy();
        if (iEffectArrayServices* pools = Service<iEffectArrayServices>::Get()) {
            mPool = pools->CreatePool(templateName, count);
        }
        return IsCreated();
    }
    void Destroy() {
        if (iEffectArrayServices* pools = Pools()) {
            pools->DestroyPool(mPool);
        }
        mPool = iEffectArrayServices::kNoPool;
    }
    [[nodiscard]] std::int32_t Size() const {
        const iEffectArrayServices* pools = Pools();
        return pools != nullptr ? pools->PoolSize(mPool) : 0;
    }
    void Trigger(std::int32_t n, const cMatrix& at) {
        if (iEffectArrayServices* pools = Pools()) {
            pools->Trigger(mPool, n, at);
        }
    }
    void Trigger(std::int32_t n, const cVector& position) {
        if (iEffectArrayServices* pools = Pools()) {
            pools->TriggerAt(mPool, n, position);
        }
    }
    // Triggers the first effect of the pool that is not on; nothing when all are.
    void TriggerNext(const cMatrix& at) {
        const std::int32_t size = Size();
        for (std::int32_t n = 0; n < size; ++n) {
            if (!IsOn(n)) {
                Trigger(n, at);
                return;
            }
        }
    }
    void TurnOff(std::int32_t n, bool destroyParticles) {
        if (iEffectArrayServices* pools = Pools()) {
            pools->TurnOff(mPool, n, destroyParticles);
        }
    }
    // Every effect of the pool off; particles already emitted live out their time.
    void TurnAllOff(bool /*unused*/) {
        const std::int32_t size = Size();
        for (std::int32_t n = 0; n < size; ++n) {
            TurnOff(n, false);
        }
    }
    void MoveRunning(std::int32_t n, const cMatrix& at, const cTime& now) {
        if (iEffectArrayServices* pools = Pools()) {
            pools->MoveRunning(mPool, n, at, now);
        }
    }
    [[nodiscard]] bool IsOn(std::int32_t n) const {
        const iEffectArrayServices* pools = Pools();
        return pools != nullptr && pools->IsOn(mPool, n);
    }
    [[nodiscard]] bool IsCreated() const { return mPool != iEffectArrayServices::kNoPool; }

private:
    [[nodiscard]] iEffectArrayServices* Pools() const {
        return mPool != iEffectArrayServices::kNoPool ? Service<iEffectArrayServices>::Get() : nullptr;
    }

    std::int32_t mPool = iEffectArrayServices::kNoPool;
};
