// What lower subsystems call of the input manager's player-to-controller mapping.
#pragma once

#include "foundation/core/service.h"

class iInputMappingServices {
public:
    virtual ~iInputMappingServices() = default;
    virtual void ClearPlayerToControllerInputMapping(int player) = 0;  // InputManager
    virtual void DisconnectNonmappedControllers() = 0;                 // InputManager
};
