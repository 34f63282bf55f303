// What lower subsystems call of the front-end engine.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"

class iFrontEndEngineServices {
public:
    virtual ~iFrontEndEngineServices() = default;
    // FE::FadeScreen::Fade: fades the whole-screen fade layer towards the alpha over the milliseconds.
    virtual void Fade(float targetAlpha, std::uint32_t milliseconds, bool showProgress) = 0;
};
