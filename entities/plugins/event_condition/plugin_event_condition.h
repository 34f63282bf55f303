// An event condition of a kind and a value, kept for whoever asks; nothing in this game does.
#pragma once
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"

struct alignas(16) PluginEventConditionSeed : HybridPluginSeed {
    std::uint32_t mEventConditionType;
    float mEventConditionValue;
};

void HybridPluginSeedEventCondition_Init(HybridPluginSeed* seed);

class PluginEventCondition final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 117;

    void Init(HybridPluginSeed* seed) override;
    [[nodiscard]] bool HasSimUpdate() const override { return false; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }

    std::uint32_t mEventConditionType = 0;
    float mEventConditionValue = 0.0f;

    static inline std::uint32_t mBaseID = 0;
};
