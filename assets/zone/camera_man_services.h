// What lower subsystems call of the render framework's camera slots: a camera is taken, written each
// frame and made the source of a view slot. The zone manager's debug camera is the one caller.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/core/service.h"
#include "foundation/maths/projection_type.h"
#include "foundation/maths/time.h"
#include "foundation/maths/vector.h"

// One camera as written into its slot and carried by the value channels ("sCameraUpdate", 96 bytes).
struct sCameraUpdate {
    cVector Pos{0.0f, 0.0f, 0.0f, 0.0f};
    cVector Up{0.0f, 1.0f, 0.0f, 0.0f};
    cVector Dir{0.0f, 0.0f, 1.0f, 0.0f};
    cVector Right{1.0f, 0.0f, 0.0f, 0.0f};
    float FovV = 60.0f;  // full vertical angle, degrees
    float Near = 0.1f;
    float Far = 1000.0f;
    float FocusDistance = 0.0f;
    float FocusRange = 0.0f;
    std::uint32_t Index = 0;
    bool CutFlag = false;  // not a member: interpolated reads always see false
    eProjectionType ProjectionType = PERSPECTIVE;
};
static_assert(sizeof(sCameraUpdate) == 96);
static_assert(offsetof(sCameraUpdate, FovV) == 64 && offsetof(sCameraUpdate, Index) == 84 &&
              offsetof(sCameraUpdate, CutFlag) == 88 && offsetof(sCameraUpdate, ProjectionType) == 92);

class iCameraManServices {
public:
    static constexpr std::int32_t kNoCamera = -1;
    static constexpr std::int32_t kCameraSlots = 16;
    static constexpr std::int32_t kViewSlots = 16;  // camera selections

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
