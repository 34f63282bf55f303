// What lower subsystems call of the render framework's camera slots: a camera is taken, written each
// frame and made the source of a view slot. The zone manager's debug camera is the one caller.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"
#include "foundation/maths/time.h"
#include "foundation/maths/vector.h"

// One camera as written into its slot: where it is, where it looks and its vertical field of view.
struct sCameraUpdate {
    cVector mPosition{0.0f, 0.0f, 0.0f};
    cVector mTarget{0.0f, 0.0f, 1.0f};
    float mFieldOfView = 1.0f;  // radians
};

class iCameraManServices {
public:
    static constexpr std::int32_t kNoCamera = -1;
    static constexpr std::int32_t kCameraSlots = 16;
    static constexpr std::int32_t kViewSlots = 4;

    virtual ~iCameraManServices() = default;
    // CameraMan::CameraCreate: a free slot's number, kNoCamera when all are taken.
    [[nodiscard]] virtual std::int32_t CameraCreate() = 0;
    // CameraMan::CameraDestroy: frees the slot; views it fed lose their source.
    virtual void CameraDestroy(std::int32_t slot) = 0;
    // CameraMan::CameraUpdate: writes a taken slot; teleport marks a cut rather than a move.
    virtual void CameraUpdate(std::int32_t slot, const sCameraUpdate& update, const cTime& time, bool teleport) = 0;
    // CameraMan::CameraSelect: makes a taken camera the source of a view slot.
    virtual void CameraSelect(std::int32_t camera, std::int32_t view, const cTime& time) = 0;
};
