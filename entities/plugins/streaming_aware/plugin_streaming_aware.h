// Follows whether the first of up to four named zones is loaded. A zone name the level does not know is
// tried again with its two-letter ending swapped (DD for UH and back).
#pragma once
#include <cstddef>
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"

struct alignas(16) PluginSeedStreamingAware : HybridPluginSeed {
    const char* m_ZoneName1;
    const char* m_ZoneName2;
    const char* m_ZoneName3;
    const char* m_ZoneName4;
};

class PluginStreamingAware final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 73;
    static constexpr std::uint32_t kZones = 4;
    static constexpr std::uint32_t kNoZone = 0xFFFFFFFFu;
    static constexpr std::size_t kSwitchedNameSize = 127;

    void Init(HybridPluginSeed* seed) override;
    // Attribute n looks zone n up again; numbers beyond the four zones are ignored.
    void Tweak(std::uint32_t attribute, const void* value) override;
    void SimUpdate(const cTime& time) override;
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }

    // The zone's index in the level, kNoZone for a null or unknown name.
    [[nodiscard]] static std::uint32_t GetZoneIdFromName(const char* name);
    // dst (kSwitchedNameSize bytes) gets src with an ending DD made UH or UH made DD, cut to 126
    // characters; any other name leaves dst as it was. The last byte is always 0.
    static void SwitchZoneName(const char* src, char* dst);

    std::uint32_t m_ZoneIds[kZones] = {kNoZone, kNoZone, kNoZone, kNoZone};
    bool m_ZonesLoaded = false;

    static inline std::uint32_t mBaseID = 0;
};
