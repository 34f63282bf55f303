// The movie player controller's start, which the runtime's start makes but the movie library builds.
#pragma once

#include "foundation/core/service.h"

class iMovieStartServices {
public:
    virtual ~iMovieStartServices() = default;
    virtual void CreateController() = 0;  // new ("RuntimeInit::FMV") CMoviePlayerController, Initialise
};
