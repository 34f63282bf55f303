// A line of debug text held for a hybrid; whoever draws debug labels reads it from here.
#pragma once
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"

struct alignas(16) PluginSeedDebugText : HybridPluginSeed {
    const char* mTextMessage;
};

class PluginDebugText final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 89;
    static constexpr std::uint32_t kTextSize = 256;
    enum Attribute : std::uint32_t { kTextMessage = 0 };

    void Tweak(std::uint32_t attribute, const void* value) override;
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    const cVector* mpPosition = nullptr;  // null: the label stands at the hybrid
    char mTextMessage[kTextSize] = {};

    static inline std::uint32_t mBaseID = 0;

private:
    // Keeps at most 255 characters and the terminator; a null text changes nothing.
    void SetText(const char* text);
};
