// The walkable-surface data of the loaded level: up to twenty navigation meshes (one visibility cell each,
// or a dynamic mesh with a made-up cell), one world map of zones and their connections, the walking heights
// of each cell, and ten hybrids whose navigation lock runs in advanced mode. Bodies stay with the asset
// clients that hand them over; the manager checks each one whole before it points into it, then tags and
// joins it in place.
#pragma once
#include <array>
#include <cstdint>

#include "entities/hybrid_reference/hybrid_ref.h"
#include "entities/navigation_services.h"
#include "entities/plugins/navigation/nav_format.h"
#include "entities/plugins/navigation/nav_queries.h"
#include "framework/modules/module.h"

struct NavigationSlot {
    bool m_InUse = false;
    bool m_Dynamic = false;
    bool m_Connected = false;  // a dynamic slot joined to the static meshes
    std::uint32_t m_ZoneId = 0;
    std::uint32_t m_CellId = 0;
    char m_Filename[Nav::kNameSize] = {};
    float m_UpHeightDistance = 0.0f;
    float m_Height = 0.0f;
    float m_AdvancedHeight = 0.0f;
    Nav::NavHeader* m_pHeader = nullptr;
    Nav::NavVertex* m_pVertices = nullptr;
    Nav::NavVertex* m_pDynamicVertices = nullptr;  // the untransformed copy; null for a static mesh
    Nav::NavTriangle* m_pTriangles = nullptr;
    Nav::NavListEntry* m_pConnection = nullptr;
    Nav::NavListEntry* m_pDynamic = nullptr;
    Nav::NavListEntry* m_pAirlocks = nullptr;
    Nav::NavListEntry* m_pSpecialConnections = nullptr;

    [[nodiscard]] std::int32_t TriangleCount() const { return m_pHeader->m_NumberOfTriangles; }
    // Triangle i of the mesh, or null past the count.
    [[nodiscard]] Nav::NavTriangle* Triangle(std::int32_t local) const {
        return local >= 0 && local < TriangleCount() ? m_pTriangles + local : nullptr;
    }
};

struct NavigationWorld {
    bool m_InUse = false;
    char m_Filename[Nav::kNameSize] = {};
    Nav::WorldHeader* m_pHeader = nullptr;
    Nav::WorldZone* m_pZones = nullptr;
    Nav::WorldZoneConnections* m_pConnections = nullptr;
    bool m_ObstructionsLoaded = false;
    Nav::WorldObstruction* m_pObstructions = nullptr;
    Image::BeU32* m_pObstructionState = nullptr;
};

struct BitArrayAccessor32 {
    Image::BeU32* m_Data = nullptr;
    std::int32_t m_DataSize = 0;   // words
    std::uint32_t m_MaxIndex = 0;  // bits
};

class NavigationManager final : public iModule, public iNavigationServices {
public:
    static constexpr std::int32_t kSlots = 20;
    static constexpr std::int32_t kNavLocked = 10;
    static constexpr float kJoinDistanceSq = 0.01f;
    static constexpr float kDynamicConnectionDistance = 0.09f;
    static constexpr float kWorldConnectionReach = 10.0f;

    [[nodiscard]] const char* GetpModuleName() const override { return "NavigationManager"; }
    eCallResult Init() override { return eCALL_SUCCESS; }
    eCallResult DeInit() override { return eCALL_SUCCESS; }
    eCallResult SimUpdate(const cTime& /*time*/) override { return eCALL_SUCCESS; }

    // Meshes. A refused body (see nav_validate.h) fills no slot.
    void RegisterNavigation(std::uint32_t zone, std::uint32_t cell, bool dynamic, float upHeightDistance, float height,
                            float advancedHeight, const char* filename, void* data, std::uint32_t size) override;
    void UnRegisterNavigation(std::uint32_t zone, std::uint32_t cell) override;
    void UnRegisterNavigation(std::int32_t slot) override;
    void UpdateNavigation(std::int32_t slot, const cMatrix& transform);

    [[nodiscard]] bool IsLoaded(std::uint32_t zone, std::uint32_t cell) const;
    [[nodiscard]] bool IsCellLoaded(std::uint32_t cell) const override;
    [[nodiscard]] bool IsZoneLoaded(std::uint32_t zone) const;
    [[nodiscard]] std::int32_t FindSlotIndex(const void* data) const override;
    [[nodiscard]] bool ValidTriIndex(std::int32_t triangleId) const;
    [[nodiscard]] const Nav::NavTriangle* GetNavTriangle(std::int32_t triangleId) const override;
    [[nodiscard]] const Nav::NavVertex* GetNavVertices(std::int32_t triangleId) const override;
    [[nodiscard]] float GetUpHeightForCellId(std::uint32_t cell) const override;
    [[nodiscard]] float GetBaseHeightForCellId(std::uint32_t cell) const override;
    [[nodiscard]] float GetAdvancedHeightForCellId(std::uint32_t cell) const override;

    void ConnectSlot(std::int32_t slot);
    void DisconnectSlot(std::int32_t slot);
    void ConnectDynamicSlot(std::int32_t slot);
    void DisconnectDynamicSlot(std::int32_t slot);
    void ConnectSpecialTriangles(std::int32_t slot);
    void DisconnectSpecialTriangles(std::int32_t slot);
    void ValidateNetwork() {}

    // The world map.
    void RegisterWorldMap(const char* filename, void* data, std::uint32_t size) override;
    void UnRegisterWorldMap() override;
    [[nodiscard]] std::int32_t GetZoneId(std::uint32_t cell) const;
    [[nodiscard]] Nav::WorldZone* GetZoneInfo(std::int32_t zoneIndex) const;
    void ChangeWorldConnectionStatus(bool connect, std::uint32_t cell, const cVector& position);
    void ChangeWorldConnectionStatus(bool connect, const cVector& from, const cVector& position);
    void ChangePortraitWorldConnectionStatus(bool connect, std::uint32_t startCell, std::uint32_t endCellId,
                                             const cVector& startPosition);

    // Nav-locked hybrids.
    bool RegisterNavLocked(Hybrid* hybrid) override;
    void UnRegisterNavLocked(Hybrid* hybrid) override;
    void ProcessNavLockedEntities() override;

    // Queries over the meshes (nav_raycast.cpp).
    bool DoesRayIntersect(const cVector& p1, const cVector& p2, cVector& hit, std::int32_t triangleId) const override;
    std::int32_t RayCast(std::int32_t unused, NavRayData& info) const override;
    std::int32_t RayCastDynamicsOnly(std::int32_t unused, NavRayData& info) const;
    NavLineOfSightResult IsLineOfSight(std::int32_t triangle, NavLOSData& los) const override;
    NavLineOfSightResult NavLineOfSight(std::int32_t triangle, NavLOSData& los) const;
    NavLineOfSightResult LineOfSightWithBoxConstrain(std::int32_t triangle, NavLOSData& los) const;

    [[nodiscard]] const NavigationSlot& Slot(std::int32_t i) const { return m_Slots[static_cast<std::size_t>(i)]; }
    [[nodiscard]] const NavigationWorld& WorldMap() const { return m_WorldMap; }
    [[nodiscard]] const BitArrayAccessor32& ObstructionBits() const { return m_ObstructionBitArray; }

private:
    [[nodiscard]] NavigationSlot* InUseSlot(std::int32_t slot);
    [[nodiscard]] const NavigationSlot* SlotForTriangle(std::int32_t triangleId) const;
    [[nodiscard]] Nav::NavTriangle* MutableTriangle(std::int32_t triangleId);
    void Release(NavigationSlot& slot);
    // Joins each triangle of `own` in slot a to the first triangle of `other` in slot b that shares an edge.
    void JoinLists(NavigationSlot& a, const Nav::NavListEntry* own, std::int32_t ownCount, NavigationSlot& b,
                   const Nav::NavListEntry* other, std::int32_t otherCount, float distanceSq);
    void CutEdgesOf(NavigationSlot& slot, Nav::NavTriangle& triangle, bool onlyOtherCells, bool skipSpecial);

    BitArrayAccessor32 m_ObstructionBitArray;
    std::array<HybridRef, kNavLocked> m_NavLockedEntities;
    NavigationWorld m_WorldMap;
    std::array<NavigationSlot, kSlots> m_Slots;
    std::uint32_t m_DynamicCounter = 0;
    std::int32_t m_WorldPushed = 0;
};

extern NavigationManager gNavManager;
