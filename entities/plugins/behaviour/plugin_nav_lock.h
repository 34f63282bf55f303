// Keeps its hybrid on the walkable surface of the navigation meshes. In normal mode its own update casts a
// short vertical segment through the hybrid and, once the hybrid has left the mesh, puts the body back on
// the border of the last triangle; in advanced mode the navigation manager runs ProcessAdvanced twice a
// tick, which follows the physics body and corrects its height. It also tracks the hybrid's visibility
// cell and can keep the hybrid in it.
#pragma once
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"

class iNavigationServices;
class PluginAgent;
class PluginPhysics;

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
    static constexpr float kRetryUpHeightIncrease = 0.5f;

    void Init(HybridPluginSeed* seed) override;
    void DeInit() override;
    void SimUpdate(const cTime& time) override;
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    void HybridTurnedOn() override { m_LastTriangle = kNoTriangle; }
    void HybridTurnedOff() override { m_LastTriangle = kNoTriangle; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }

    void ProcessNormal();
    // The advanced locking step, run by the navigation manager for hybrids registered with it.
    void ProcessAdvanced();

    // Forgets the triangle and cell: the next step finds them again from position.
    void Reset(const cVector& position);
    void SetLocking(bool on);
    void SetOverride(bool on, float distance);
    // Fades the override back to the normal distance over 1 to 10 seconds (both excluded); else nothing.
    void FadeOverride(float seconds);
    [[nodiscard]] float GetUpDistance() const;
    [[nodiscard]] float GetNormalCheckDistance() const;
    [[nodiscard]] float GetAdvancedCheckDistance() const;

    cVector m_LastPosition;
    std::int32_t m_LastTriangle = kNoTriangle;
    std::uint32_t m_CellId = kNoCell;
    bool m_Active = false;
    bool m_AdvancedLocking = false;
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
    float m_OverrideFadeRatio = 0.0f;

    static inline std::uint32_t mBaseID = 0;

private:
    [[nodiscard]] PluginPhysics* Physics() const;
    // The hybrid's agent plug-in, which takes the height-check distance; null for none.
    [[nodiscard]] PluginAgent* Agent() const;
    // The three distances of a cell from the navigation manager.
    void TakeCellDistances(const iNavigationServices& nav, std::uint32_t cell);
    // m_LastPosition moved to the nearest point on the edges of a static last triangle.
    void MoveToTriangleBorder(const iNavigationServices& nav);
    void TeleportToLastPosition(PluginPhysics& physics);
};
