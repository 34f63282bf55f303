// What the entity model reads of the camera manager: where the current camera is (the position row of its
// view matrix). The camera module installs it; an empty slot means no camera, and nothing follows it.
#pragma once
#include "foundation/core/service.h"
#include "foundation/maths/matrix.h"
#include "foundation/maths/vector.h"

class iCameraPositionServices {
public:
    virtual ~iCameraPositionServices() = default;
    // CameraManager::m_ViewMatrix.wa.
    [[nodiscard]] virtual cVector CameraPosition() const = 0;
    // CameraManager::m_ViewMatrix: side, up and viewing axes and position in its rows.
    [[nodiscard]] virtual cMatrix CameraView() const {
        cMatrix view;
        view.BuildIdentity();
        view.wa = CameraPosition();
        return view;
    }
};
