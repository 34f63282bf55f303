// The effect pools behind EffectArray: copies of a level's effect entity (cHybridPyraEffect), made on the
// game heap when a pool is created and given back when it is destroyed. Each copy joins the front of the
// hybrid manager's active list, so that its effect plug-in is updated as the level's own effects are, and
// leaves it through HybridDestroy.
#pragma once
#include <array>
#include <cstdint>

#include "world/effects/effect_array.h"

class cHybridPyraEffect;

class cEffectArrayPools final : public iEffectArrayServices {
public:
    static constexpr std::int32_t kMaxPools = 64;    // the board holds 31 arrays
    static constexpr std::int32_t kMaxCopies = 256;  // per pool

    cEffectArrayPools() = default;
    ~cEffectArrayPools() override;
    cEffectArrayPools(const cEffectArrayPools&) = delete;
    cEffectArrayPools& operator=(const cEffectArrayPools&) = delete;

    [[nodiscard]] std::int32_t CreatePool(const char* templateName, std::int32_t count) override;
    void DestroyPool(std::int32_t pool) override;
    [[nodiscard]] std::int32_t PoolSize(std::int32_t pool) const override;
    void Trigger(std::int32_t pool, std::int32_t n, const cMatrix& at) override;
    void TriggerAt(std::int32_t pool, std::int32_t n, const cVector& position) override;
    void TurnOff(std::int32_t pool, std::int32_t n, bool destroyParticles) override;
    [[nodiscard]] bool IsOn(std::int32_t pool, std::int32_t n) const override;
    void MoveRunning(std::int32_t pool, std::int32_t n, const cMatrix& at, const cTime& now) override;

    [[nodiscard]] std::int32_t LivePools() const;

private:
    struct Pool {
        cHybridPyraEffect* copies = nullptr;
        std::int32_t count = 0;
    };
    [[nodiscard]] cHybridPyraEffect* Copy(std::int32_t pool, std::int32_t n) const;

    std::array<Pool, kMaxPools> mPools{};
};

// The pools the program's effect arrays use; installed as the iEffectArrayServices at start-up.
extern cEffectArrayPools gEffectArrayPools;
