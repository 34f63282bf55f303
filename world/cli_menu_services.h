// What the world asks of the debug console's menu on the screen layer: whether it is open, and to close it
// (it would keep the player's input from the presentation and from a cut-scene). The menu installs it; an
// empty slot means no menu, never open.
#pragma once

#include "foundation/core/service.h"

class iCLIMenuServices {
public:
    virtual ~iCLIMenuServices() = default;
    [[nodiscard]] virtual bool IsActive() const = 0;  // CLIMenuObject::m_bActive
    virtual void DeActivate() = 0;                    // CLIMenuObject::DeActivate
};
