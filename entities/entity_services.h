// What lower subsystems call of the entity object model: entities found by name and switched off.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"

class iEntityServices {
public:
    virtual ~iEntityServices() = default;
    // HybridRef::Register: a handle of the entity of that name, 0 when there is none.
    [[nodiscard]] virtual std::uint32_t FindHybrid(const char* name) = 0;
    [[nodiscard]] virtual bool IsHybridOff(std::uint32_t hybrid) const = 0;
    // Hybrid::SetOff(true): sets the off flag, calls TurnedOff and moves it to the inactive list.
    virtual void SwitchHybridOff(std::uint32_t hybrid) = 0;
    // Switches off every active hybrid of the type (neither deferred loading nor unloading) except the
    // one whose entity-name hash is `keep`; type 0 names no type.
    virtual void SwitchOffActiveHybridsOfType(std::uint32_t type, std::uint32_t keep) {
        (void)type;
        (void)keep;
    }
};
