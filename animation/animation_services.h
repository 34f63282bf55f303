// What lower subsystems call of animation.
#pragma once

#include "foundation/core/service.h"

class iAnimationServices {
public:
    virtual ~iAnimationServices() = default;
    using EventCallback = void (*)(void* event);
    virtual void QRTInitialise(EventCallback callback) = 0;  // QV::QRT::Initialise
    virtual void QRTUtilsInit() = 0;                         // QRTUtils::Init
};
