// What lower subsystems call of animation.
#pragma once

#include "foundation/core/service.h"

// Forward declarations are enough because the callback takes both types by pointer, so a caller
// needs no animation header to use this interface.
struct ChrCntl_AnimViewInfo_s;
struct ChrCntl_EventInfo_s;

class iAnimationServices {
public:
    virtual ~iAnimationServices() = default;
    using EventCallback = void (*)(ChrCntl_AnimViewInfo_s* view, const ChrCntl_EventInfo_s* event);
    virtual void QRTInitialise(EventCallback callback) = 0;  // QV::QRT::Initialise
    virtual void QRTUtilsInit() = 0;                         // QRTUtils::Init
};
