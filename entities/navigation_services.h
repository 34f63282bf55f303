// What the entity model uses of the world's navigation and script progress. An empty slot means no
// nav-locked entities, no navigation data and no completed scripts.
#pragma once
#include <cstdint>

#include "entities/plugins/navigation/nav_queries.h"
#include "foundation/core/service.h"

class Hybrid;

class iNavigationServices {
public:
    virtual ~iNavigationServices() = default;
    // NavigationManager::ProcessNavLockedEntities: the advanced step of each nav-locked entity that is on.
    virtual void ProcessNavLockedEntities() = 0;
    // NavigationManager::IsCellLoaded: whether the navigation data of a visibility cell is loaded.
    [[nodiscard]] virtual bool IsCellLoaded(std::uint32_t /*cell*/) const { return true; }

    // The meshes and the world map. A body stays with its caller while registered; a body that does not hold
    // what its counts say is refused with a diagnostic.
    virtual void RegisterNavigation(std::uint32_t /*zone*/, std::uint32_t /*cell*/, bool /*dynamic*/,
                                    float /*upHeightDistance*/, float /*height*/, float /*advancedHeight*/,
                                    const char* /*filename*/, void* /*data*/, std::uint32_t /*size*/) {}
    virtual void UnRegisterNavigation(std::uint32_t /*zone*/, std::uint32_t /*cell*/) {}
    virtual void UnRegisterNavigation(std::int32_t /*slot*/) {}
    [[nodiscard]] virtual std::int32_t FindSlotIndex(const void* /*data*/) const { return -1; }
    virtual void RegisterWorldMap(const char* /*filename*/, void* /*data*/, std::uint32_t /*size*/) {}
    virtual void UnRegisterWorldMap() {}

    [[nodiscard]] virtual float GetUpHeightForCellId(std::uint32_t /*cell*/) const { return Nav::kDefaultHeight; }
    [[nodiscard]] virtual float GetBaseHeightForCellId(std::uint32_t /*cell*/) const { return Nav::kDefaultHeight; }
    [[nodiscard]] virtual float GetAdvancedHeightForCellId(std::uint32_t /*cell*/) const { return Nav::kDefaultHeight; }

    // False when all places are taken.
    virtual bool RegisterNavLocked(Hybrid* /*hybrid*/) { return false; }
    virtual void UnRegisterNavLocked(Hybrid* /*hybrid*/) {}

    [[nodiscard]] virtual const Nav::NavTriangle* GetNavTriangle(std::int32_t /*triangleId*/) const { return nullptr; }
    [[nodiscard]] virtual const Nav::NavVertex* GetNavVertices(std::int32_t /*triangleId*/) const { return nullptr; }
    virtual bool DoesRayIntersect(const cVector& /*p1*/, const cVector& /*p2*/, cVector& /*hit*/,
                                  std::int32_t /*triangleId*/) const {
        return false;
    }
    // The first triangle the segment crosses, or -1.
    virtual std::int32_t RayCast(std::int32_t /*unused*/, NavRayData& /*info*/) const { return Nav::kNoTriangle; }
    virtual NavLineOfSightResult IsLineOfSight(std::int32_t /*triangle*/, NavLOSData& /*los*/) const {
        return NavLOS_Error;
    }
};

class iScriptProgressServices {
public:
    virtual ~iScriptProgressServices() = default;
    // The script's bit in the script manager's completed set; script 0 is never complete.
    [[nodiscard]] virtual bool IsScriptComplete(std::int32_t script) const = 0;
};
