// What the chapter manager calls of the front end to show a chapter's first screen. The in-game screens
// install it; with the slot empty no screen is switched.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"

class iPackageSwitchServices {
public:
    virtual ~iPackageSwitchServices() = default;
    // VantorFEng::DetermineControlMask: the controller mask for a package about to be shown.
    [[nodiscard]] virtual std::uint32_t DetermineControlMask() = 0;
    // VantorFEng::SwitchPackage(package, mask, no callback, no user data, no package): queues a switch.
    virtual void SwitchPackage(const char* package, std::uint32_t controlMask) = 0;
};
