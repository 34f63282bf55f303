// What the cut-scene preload trigger uses of the cut-scene memory manager: its zone-control bits and the
// requests that take zones from the streaming zone manager. The world services install it when the
// cut-scene memory manager is built; an empty slot holds no bits and takes no request.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"

class iCutsceneZoneServices {
public:
    static constexpr std::uint32_t kCutsceneControl = 0x8;
    static constexpr std::uint32_t kCutscenePreload = 0x40;

    virtual ~iCutsceneZoneServices() = default;
    // CutsceneMemoryManager::mZoneControlReferenceBitfield.
    [[nodiscard]] virtual std::uint32_t ZoneControlBits() const = 0;
    // NQCorvelManager::PreloadCutsceneZone and CancelPreload.
    virtual void PreloadCutsceneZone(const char* loadZone, const char* unloadZone) = 0;
    virtual void CancelPreload() = 0;
    // CutsceneMemoryManager::IsZoneLoadedOrPending.
    [[nodiscard]] virtual bool IsZoneLoadedOrPending(const char* /*zone*/) const { return false; }
    // CutsceneMemoryManager::TakeControlFromZoneManager and RequestForceLoadZones.
    virtual void TakeControlFromZoneManager(std::uint32_t bits) = 0;
    virtual void RequestForceLoadZones(std::uint32_t bits, const char* zone1, const char* zone2, const char* zone3,
                                       const char* zone4, bool flag) = 0;
};
