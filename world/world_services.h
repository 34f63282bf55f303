// What the screens and the programs call of the world services: its command strings and the front end's camera.
#pragma once

#include "foundation/core/service.h"

class iWorldServices {
public:
    virtual ~iWorldServices() = default;
    // Presentation::EventHandler::RunCommandString: 1 when a command of that name ran and did its work, else 0.
    virtual int RunCommandString(const char* command) = 0;
    // VantorFEng::SwitchToFEngCamera's camera part: the front end's shot registered once, then made current
    // through the camera director with no blend.
    virtual void SwitchToFEngCamera() {}
};
