// What the entity model uses of the world's navigation and script progress. An empty slot means no
// nav-locked entities and no completed scripts.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"

class iNavigationServices {
public:
    virtual ~iNavigationServices() = default;
    // NavigationManager::ProcessNavLockedEntities: the advanced step of each nav-locked entity that is on.
    virtual void ProcessNavLockedEntities() = 0;
    // NavigationManager::IsCellLoaded: whether the navigation data of a visibility cell is loaded.
    [[nodiscard]] virtual bool IsCellLoaded(std::uint32_t /*cell*/) const { return true; }
};

class iScriptProgressServices {
public:
    virtual ~iScriptProgressServices() = default;
    // The script's bit in the script manager's completed set; script 0 is never complete.
    [[nodiscard]] virtual bool IsScriptComplete(std::int32_t script) const = 0;
};
