// The camera director's current shot as the hybrid manager reads it. The world services install it; an
// empty slot means no shot.
#pragma once

#include "foundation/core/service.h"
#include "foundation/maths/matrix.h"

struct GameCameraShot {
    cMatrix view;  // the shot's view matrix
    float fovDegrees = 90.0f;
    float nearClip = 0.1f;
    float farClip = 5000.0f;
};

class iGameCameraServices {
public:
    virtual ~iGameCameraServices() = default;
    // False while the director has no current shot.
    [[nodiscard]] virtual bool CurrentShot(GameCameraShot& shot) const = 0;
};
