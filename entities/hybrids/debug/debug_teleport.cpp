/*
 * Keeps an intrusive singly linked list of teleport locators and answers whether a place or entity
 * of a given name exists. Each locator adds itself to the global module in Init and takes itself
 * out in DeInit, so the list holds bare pointers and owns nothing. The lookups report a result
 * only and move nothing.
 */
#include "entities/hybrids/debug/debug_teleport.h"

#include <cstring>

#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/hybrid_system/hybrid_registry.h"

DebugTeleport gDebugTeleport;

eCallResult DebugTeleport::Init() {
    // Forgets the list without visiting its members, so a locator added before this call can no
    // longer be found.
    m_pDebugTeleportLocators = nullptr;
    m_CreatedCLICommand = false;
    return eCALL_SUCCESS;
}

// Pushes at the front. The locator must not be listed already: adding the current head again would
// make it point to itself, and a walk of the list might never end.
void DebugTeleport::AddTeleportLocator(cHybridDebugTeleportLocator* locator) {
    if (locator == nullptr) {
        return;
    }
    locator->m_pNext = m_pDebugTeleportLocators;
    m_pDebugTeleportLocators = locator;
}

void DebugTeleport::RemoveTeleportLocator(cHybridDebugTeleportLocator* locator) {
    // Walks the links rather than the nodes, so removing the head needs no special case. A locator
    // that is not listed changes nothing.
    for (cHybridDebugTeleportLocator** link = &m_pDebugTeleportLocators; *link != nullptr; link = &(*link)->m_pNext) {
        if (*link == locator) {
            *link = locator->m_pNext;
            locator->m_pNext = nullptr;
            return;
        }
    }
}

std::int32_t DebugTeleport::TeleportToLocation(const char* name) const {
    if (name == nullptr) {
        return -1;
    }
    for (const cHybridDebugTeleportLocator* locator = m_pDebugTeleportLocators; locator != nullptr;
         locator = locator->m_pNext) {
        if (std::strcmp(locator->m_Name, name) == 0) {
            return 0;
        }
    }
    return -1;
}

std::int32_t DebugTeleport::TeleportToEntity(const char* name) const {
    return name != nullptr && gHybridManager.GetpHybridFromEntityName(name, 0) != nullptr ? 0 : -1;
}

bool cHybridDebugTeleportLocator::Init(HybridSeed* seed) {
    Hybrid::Init(seed);
    const char* name = static_cast<const HybridSeedDebugTeleportLocator*>(seed)->mpName;
    // The name is copied into the locator, at most 47 characters plus the terminator. A longer
    // name is listed in its cut form, so looking up the full one fails.
    std::memset(m_Name, 0, sizeof m_Name);
    if (name != nullptr) {
        std::strncpy(m_Name, name, kNameSize - 1);  // cut, and always terminated
    }
    gDebugTeleport.AddTeleportLocator(this);
    return true;
}

int cHybridDebugTeleportLocator::DeInit() {
    // Unlinked before the base teardown, so the list keeps no pointer to a locator that is going
    // away.
    gDebugTeleport.RemoveTeleportLocator(this);
    return Hybrid::DeInit();
}

namespace {

void HybridSeedDebugTeleportLocator_Init(HybridSeed* seed) {
    HybridSeed_Init(seed);
    static_cast<HybridSeedDebugTeleportLocator*>(seed)->mpName = "";
}

HybridAttributeEntry gHybridDebugTeleportLocatorMetaTags[] = {
    AttrString(0, "Name", SeedOffset(&HybridSeedDebugTeleportLocator::mpName)),
    AttrEnd(),
};
HybridAttributeTable gHybridDebugTeleportLocatorAttributeTable(gHybridDebugTeleportLocatorMetaTags);
HybridPluginOffset gHybridDebugTeleportLocatorOffsetEntries[] = {HybridPluginOffset::End()};
// Tag array, table and info are initialised in the order they are defined, so the info must stay
// last.
HybridInfo gHybridDebugTeleportLocatorInfo("HybridDebugTeleportLocator", &ConstructHybrid<cHybridDebugTeleportLocator>,
                                           gHybridDebugTeleportLocatorOffsetEntries,
                                           &cHybridDebugTeleportLocator::mBaseID, sizeof(cHybridDebugTeleportLocator),
                                           sizeof(HybridSeedDebugTeleportLocator),
                                           &gHybridDebugTeleportLocatorAttributeTable,
                                           &HybridSeedDebugTeleportLocator_Init);

}  // namespace
