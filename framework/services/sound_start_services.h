// The sound engine's start, which the runtime's start makes but the audio runtime builds.
#pragma once

#include "foundation/core/service.h"

class iSoundStartServices {
public:
    virtual ~iSoundStartServices() = default;
    virtual bool StartEngine() = 0;  // true when the engine runs (started now or before)
};
