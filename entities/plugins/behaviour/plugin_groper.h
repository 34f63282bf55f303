// Publishes one named 32-bit value of its hybrid to the render side through a value-channel writer.
#pragma once
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"

class cScubiWriter;

struct alignas(16) PluginSeedGroper : HybridPluginSeed {
    const char* mpVarName;
    std::uint32_t mValue;
    std::uint32_t mGlobal;
};

class PluginGroper final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 1;

    ~PluginGroper() override { DestroyWriter(); }
    void Init(HybridPluginSeed* seed) override;
    void DeInit() override { DestroyWriter(); }
    // 0 a new variable name, 1 a value written, 2 the global switch.
    void Tweak(std::uint32_t attribute, const void* value) override;
    [[nodiscard]] bool HasSimUpdate() const override { return false; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }

    // A new writer for name under the owner's node (or at the root when global), written with the current
    // value at once; a null name leaves none.
    void SetVarName(const char* name, Hybrid* owner);
    // Written through the writer; the stored value is left as it was.
    void SetValue(std::uint32_t value);

    std::uint32_t mValue = 0;
    cScubiWriter* mpWriter = nullptr;
    const char* mpVarName = nullptr;  // not owned
    bool mbGlobal = false;

    static inline std::uint32_t mBaseID = 0;

private:
    void DestroyWriter();
};
