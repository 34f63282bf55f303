// Zone file substitutes asked for by scripts.
#include "assets/zone/zone_manager.h"
#include "world/script_manager/script_manager.h"

bool ScriptManager::SetZoneSubstitute(const char* zone, const char* substitute) {
    SOV::ZoneManager& zones = SOV::ZoneManager::It();
    const Visibility::Zone* found = zones.FindZone(zone);
    if (found == nullptr) {
        return false;
    }
    zones.SetZoneFileSubstitute(found, substitute);
    return true;
}

void ScriptManager::ClearAllZoneSubstitutes() {
    // The zone manager drops its own substitutes when the next level loads.
    for (ScriptRecords::ZoneModifierInfo& modifier : m_ZoneModifierInfos) {
        modifier.m_pZone = nullptr;
    }
}
