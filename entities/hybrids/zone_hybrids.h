// Areas of a level for zone streaming and movement: a load zone that asks for a named zone while the
// tracked position is inside, a no-load box that records whether the position has left it, and walk
// regions on one class-wide list. Nothing here reads the box's flag or the list, and the load zone's
// containment query answers false, so none of them changes what is streamed.
#pragma once
#include <cstdint>

#include "entities/hybrid_reference/hybrid_ref.h"
#include "entities/hybrid_system/hybrid.h"
#include "entities/plugins/behaviour/plugin_region.h"

struct alignas(16) cHybridLoadZoneSeed : HybridSeed {
    const char* m_LoadZone;
    const char* m_PlayerEntity;
};

class cHybridLoadZone final : public Hybrid {
public:
    static constexpr int kZoneNameSize = 120;

    bool Init(HybridSeed* seed) override;
    void PostInit();
    void SimUpdate(const cTime& time) override;

    PluginRegion mTriggerBox;
    bool m_FirstUpdate = false;
    HybridRef m_PlayerRef;
    char m_LoadZone[kZoneNameSize] = {};  // always terminated: a longer name is cut
    cTime m_ShowTextTime;
    bool m_ShowText = false;
    bool m_leftTrigger = false;
    bool m_LoadSucceed = false;  // holds a zone request that succeeded

    static inline std::uint32_t mBaseID = 0;

private:
    void RequestZone();
};

class cHybridNoLoadBox final : public Hybrid {
public:
    bool Init(HybridSeed* seed) override;
    // Follows the tracked position; the region plug-in gets no step from here.
    void SimUpdate(const cTime& time) override;

    PluginRegion m_Region;
    bool m_LeftTrigger = true;  // the tracked position is outside

    static inline std::uint32_t mBaseID = 0;
};

class cHybridWalkRegion final : public Hybrid {
public:
    bool Init(HybridSeed* seed) override;
    int DeInit() override;

    // The head of the list is the region registered last; a null region does nothing.
    static void RegisterWalkRegion(cHybridWalkRegion* region);
    static void UnregisterWalkRegion(cHybridWalkRegion* region);

    PluginRegion mRegion;
    cHybridWalkRegion* m_pNext = nullptr;
    cHybridWalkRegion* m_pPrev = nullptr;

    static inline cHybridWalkRegion* m_WalkRegionList = nullptr;
    static inline std::uint32_t mBaseID = 0;
};
