/*
 * Turns up to four zone names into level indices and, on each tick, notes whether the first of
 * those zones is resident. Names arrive from the seed in Init or one at a time through Tweak, and
 * both go through GetZoneIdFromName, which falls back to SwitchZoneName when the exact name is not
 * found. SimUpdate then tests the stored index, so no name is looked up during a tick.
 */
#include "entities/plugins/streaming_aware/plugin_streaming_aware.h"

#include <cstring>

#include "assets/zone/zone_manager.h"
#include "entities/hybrid_system/hybrid_registry.h"
#include "render/framework/visibility/visibility.h"

void PluginStreamingAware::SwitchZoneName(const char* src, char* dst) {
    const std::size_t length = src != nullptr ? std::strlen(src) : 0;
    if (length >= 2) {
        const char* ending = src + length - 2;
        const char* swapped = std::strcmp(ending, "DD") == 0 ? "UH" : (std::strcmp(ending, "UH") == 0 ? "DD" : nullptr);
        if (swapped != nullptr) {
            // The copy keeps at most 126 characters; the ending replaces its last two.
            const std::size_t kept = length < kSwitchedNameSize - 1 ? length : kSwitchedNameSize - 1;
            // For "parkDD" kept is 6: four characters are copied, "UH" lands at 4 and 5, and the
            // terminator at 6. A 130-character name gives kept 126, so its terminator falls on the
            // buffer's last byte.
            std::memcpy(dst, src, kept - 2);
            std::memcpy(dst + kept - 2, swapped, 2);
            dst[kept] = 0;
        }
    }
    dst[kSwitchedNameSize - 1] = 0;
}

std::uint32_t PluginStreamingAware::GetZoneIdFromName(const char* name) {
    if (name == nullptr) {
        return kNoZone;
    }
    const Visibility::VisibilityModule& visibility = Visibility::VisibilityModule::msSingleton;
    int index = visibility.FindZoneIndex(name);
    if (index < 0) {
        // Zeroed because SwitchZoneName leaves the buffer untouched when the name has neither
        // ending, and the second lookup reads it regardless.
        char switched[kSwitchedNameSize] = {};
        SwitchZoneName(name, switched);
        index = visibility.FindZoneIndex(switched);
    }
    return index < 0 ? kNoZone : static_cast<std::uint32_t>(index);
}

void PluginStreamingAware::Init(HybridPluginSeed* seed) {
    const auto* aware = static_cast<const PluginSeedStreamingAware*>(seed);
    m_ZoneIds[0] = kNoZone;
    m_ZonesLoaded = false;
    const char* const names[kZones] = {aware->m_ZoneName1, aware->m_ZoneName2, aware->m_ZoneName3, aware->m_ZoneName4};
    for (std::uint32_t i = 0; i < kZones; ++i) {
        if (names[i] != nullptr) {
            m_ZoneIds[i] = GetZoneIdFromName(names[i]);
        }
    }
}

void PluginStreamingAware::Tweak(std::uint32_t attribute, const void* value) {
    if (attribute < kZones) {
        m_ZoneIds[attribute] = GetZoneIdFromName(static_cast<const char*>(value));
    }
}

// With no first zone there is nothing to wait for, so the flag becomes true. Init leaves it false,
// so it means nothing until the first tick.
void PluginStreamingAware::SimUpdate(const cTime& /*time*/) {
    // Only the first zone takes part.
    m_ZonesLoaded =
        m_ZoneIds[0] == kNoZone || SOV::ZoneManager::It().mResidentZonesMask.Test(static_cast<int>(m_ZoneIds[0]));
}

namespace {

HybridAttributeEntry gPluginStreamingAwareMetaTags[] = {
    AttrString(0, "Zone 1", SeedOffset(&PluginSeedStreamingAware::m_ZoneName1)),
    AttrString(1, "Zone 2", SeedOffset(&PluginSeedStreamingAware::m_ZoneName2)),
    AttrString(2, "Zone 3", SeedOffset(&PluginSeedStreamingAware::m_ZoneName3)),
    AttrString(3, "Zone 4", SeedOffset(&PluginSeedStreamingAware::m_ZoneName4)),
    AttrEnd(),
};
HybridAttributeTable gPluginStreamingAwareAttributeTable(gPluginStreamingAwareMetaTags);
HybridPluginInfo gPluginStreamingAwareInfo("PluginStreamingAware", &PluginStreamingAware::mBaseID,
                                           PluginStreamingAware::kEnum, sizeof(PluginStreamingAware),
                                           sizeof(PluginSeedStreamingAware), &gPluginStreamingAwareAttributeTable,
                                           nullptr);

}  // namespace
