// A group that collects, in the order of its references, the named presentation entities of the hybrids
// they are bound to, once, at its first update.
#pragma once
#include <cstdint>
#include <vector>

#include "entities/hybrid_system/hybrid.h"

class HybridRef;
class PresentationBase;

struct alignas(16) PluginSeedPresentationOrderedGroup : HybridPluginSeed {
    HybridArrayRef m_HybridRefs;  // a run of live references
};

class PluginPresentationOrderedGroup final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 80;
    enum Attribute : std::uint32_t { kHybridRefs = 0 };

    void DeInit() override { m_presentationInterfaces.clear(); }
    void SimUpdate(const cTime& time) override;
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    bool m_FirstUpdate = true;
    std::uint32_t m_RefCount = 0;
    const HybridRef* m_HybridRefs = nullptr;
    std::vector<PresentationBase*> m_presentationInterfaces;

    static inline std::uint32_t mBaseID = 0;
};
