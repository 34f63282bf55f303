// Hybrids that only place render plug-ins in a level, and the billboard: a render mesh that stays hidden
// until up to four named visibility zones are all resident, then fades in.
#pragma once
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"
#include "entities/plugins/lights/plugin_light.h"
#include "entities/plugins/lights/plugin_light_modulator.h"
#include "entities/plugins/post/plugin_bloom.h"
#include "entities/plugins/post/plugin_fade.h"
#include "entities/plugins/post/plugin_fog_map.h"
#include "entities/plugins/rfw/plugin_model.h"
#include "entities/plugins/rfw/plugin_render.h"

class cHybridModel final : public Hybrid {
public:
    cPluginModel mModel;
    static inline std::uint32_t mBaseID = 0;
};

// A model that its fade plug-in can fade in or out.
class cHybridModelFading final : public Hybrid {
public:
    cPluginModel mModel;
    PluginFade mFade;
    static inline std::uint32_t mBaseID = 0;
};

class cHybridLight final : public Hybrid {
public:
    cPluginLight mLight;
    static inline std::uint32_t mBaseID = 0;
};

class cHybridLightModulator final : public Hybrid {
public:
    cPluginLightModulator mLightModulator;
    static inline std::uint32_t mBaseID = 0;
};

class cHybridBloom final : public Hybrid {
public:
    cPluginBloom mBloom;
    static inline std::uint32_t mBaseID = 0;
};

class cHybridBloomRay final : public Hybrid {
public:
    cPluginBloomRay mBloomRay;
    static inline std::uint32_t mBaseID = 0;
};

class cHybridFogMap final : public Hybrid {
public:
    cPluginFogMap mFogMap;
    static inline std::uint32_t mBaseID = 0;
};

class cHybridRender final : public Hybrid {
public:
    PluginRender mRender;
    static inline std::uint32_t mBaseID = 0;
};

struct alignas(16) HybridSeedBillboard : HybridSeed {
    float mFadeOutTimeInSec;
    const char* mpLoadZone1;
    const char* mpLoadZone2;
    const char* mpLoadZone3;
    const char* mpLoadZone4;
};

class cHybridBillboard final : public Hybrid {
public:
    static constexpr int kZones = 4;

    bool Init(HybridSeed* seed) override;
    // Only switches culling off for the model: no start-off rule, no plug-in pre-update.
    void PreUpdate() override;
    // Sets the model's fade level every step; the render plug-in is not updated.
    void SimUpdate(const cTime& time) override;

    // The zone slots counted in order up to the first named zone that is not resident; 4 when all are.
    [[nodiscard]] int GetLoadedZoneNum() const;

    PluginRender mRender;
    float mFadeOutTimeInSec = 0.0f;
    std::int32_t mLoadZoneArray[kZones] = {-1, -1, -1, -1};
    cTime mFadeStartTime{0};  // 0: not begun

    static inline std::uint32_t mBaseID = 0;
};
