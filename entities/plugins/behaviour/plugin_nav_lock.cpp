#include "entities/plugins/behaviour/plugin_nav_lock.h"

#include "entities/hybrid_system/hybrid_registry.h"

void HybridPluginSeedNavLock_Init(HybridPluginSeed* seed) {
    HybridPluginSeed_Init(seed);
    auto* navLock = static_cast<PluginSeedNavLock*>(seed);
    navLock->mActive = 0;
    navLock->mAdvanced = 0;
    navLock->mZoneLocked = 1;
}

void PluginNavLock::Init(HybridPluginSeed* seed) {
    const auto* navLock = static_cast<const PluginSeedNavLock*>(seed);
    m_LastPosition = mpHybrid->mPosition.wa;
    m_LastTriangle = kNoTriangle;
    m_CellId = kNoCell;
    m_Active = navLock->mActive != 0;
    m_AdvancedLocking = false;
    m_ZoneLocked = navLock->mZoneLocked != 0;
    m_HeightOverride = false;
    m_OverrideFadeActive = false;
    m_VerticalTeleportEnabled = true;
    m_OffNavMesh = false;
    m_NavUpStartDistance = 0.5f;
    m_NavCheckDistance = 1.0f;
    m_AdvancedNavCheckDistance = 1.0f;
    m_OverrideNavCheckDistance = 0.0f;
    m_OverrideFadeDuration = 0.0f;
    m_OverrideFadeAccumulator = 0.0f;
}

void PluginNavLock::Reset(const cVector& position) {
    m_LastPosition = position;
    m_LastTriangle = kNoTriangle;
    m_CellId = kNoCell;
    m_OverrideFadeActive = false;
    m_OffNavMesh = false;
}

void PluginNavLock::SetLocking(bool on) {
    m_Active = on;
    if (on) {
        Reset(mpHybrid->mPosition.wa);
    }
}

namespace {

HybridAttributeEntry gPluginNavLockMetaTags[] = {
    AttrU32(0, "Active", SeedOffset(&PluginSeedNavLock::mActive)),
    AttrU32(1, "AdvancedLocking", SeedOffset(&PluginSeedNavLock::mAdvanced)),
    AttrU32(2, "ZoneLocked", SeedOffset(&PluginSeedNavLock::mZoneLocked)),
    AttrEnd(),
};
HybridAttributeTable gPluginNavLockAttributeTable(gPluginNavLockMetaTags);
HybridPluginInfo gPluginNavLockInfo("PluginNavLock", &PluginNavLock::mBaseID, PluginNavLock::kEnum,
                                    sizeof(PluginNavLock), sizeof(PluginSeedNavLock), &gPluginNavLockAttributeTable,
                                    &HybridPluginSeedNavLock_Init);

}  // namespace
