// A skinned character or prop that exists for cut-scenes: it switches itself off after its first update
// and is switched on, animated and off again by the cut-scene system.
#pragma once
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"
#include "entities/plugins/behaviour/plugin_groper.h"
#include "entities/plugins/rfw/plugin_render.h"

struct alignas(16) HybridSeedCorvelObject : HybridSeed {
    const char* mIdentifier;  // not read: cut-scene data names actors by entity name
};

class cHybridCorvelObject final : public Hybrid {
public:
    bool Init(HybridSeed* seed) override;
    // Off from the end of the first update; used once, so switching it on later keeps it on.
    void SimUpdate(const cTime& time) override;
    void Tweak(std::uint32_t /*attribute*/, const void* /*value*/) override {}

    PluginRenderSkinned mSkin;
    PluginRenderSkinnedSubordinate mSkinSubordinate;
    PluginGroper mGroper;
    bool m_TurnOff = false;

    static inline std::uint32_t mBaseID = 0;
};
