// Keeps its hybrid on the walkable surface of the navigation meshes. Nothing in this game answers a
// navigation query yet, so the plug-in only keeps the place it was last reset to.
#pragma once
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"

struct alignas(16) PluginSeedNavLock : HybridPluginSeed {
    std::uint32_t mActive;
    std::uint32_t mAdvanced;
    std::uint32_t mZoneLocked;
};

void HybridPluginSeedNavLock_Init(HybridPluginSeed* seed);

class PluginNavLock final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 63;
    static constexpr std::int32_t kNoTriangle = -1;
    static constexpr std::uint32_t kNoCell = 0x7FFF;

    void Init(HybridPluginSeed* seed) override;
    void SimUpdate(const cTime& /*time*/) override {}
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    void HybridTurnedOn() override { m_LastTriangle = kNoTriangle; }
    void HybridTurnedOff() override { m_LastTriangle = kNoTriangle; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }

    // Forgets the triangle and cell: the next step finds them again from position.
    void Reset(const cVector& position);
    void SetLocking(bool on);
    // The advanced locking step, run by the navigation manager for hybrids registered with it.
    void ProcessAdvanced() {}

    cVector m_LastPosition;
    std::int32_t m_LastTriangle = kNoTriangle;
    std::uint32_t m_CellId = kNoCell;
    bool m_Active = false;
    bool m_AdvancedLocking = false;  // no navigation manager takes registrations here
    bool m_ZoneLocked = false;
    bool m_HeightOverride = false;
    bool m_OverrideFadeActive = false;
    bool m_VerticalTeleportEnabled = true;
    bool m_OffNavMesh = false;
    float m_NavUpStartDistance = 0.5f;
    float m_NavCheckDistance = 1.0f;
    float m_AdvancedNavCheckDistance = 1.0f;
    float m_OverrideNavCheckDistance = 0.0f;
    float m_OverrideFadeDuration = 0.0f;
    float m_OverrideFadeAccumulator = 0.0f;

    static inline std::uint32_t mBaseID = 0;
};
