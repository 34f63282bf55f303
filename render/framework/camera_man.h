// The render framework's camera slots: sixteen cameras, each written by its owner every frame, and the
// view slots they feed. Nothing draws from them yet; their state is kept for the views to read.
#pragma once
#include <array>
#include <cstdint>

#include "render/framework/camera_man_services.h"

class CameraMan {
public:
    struct Camera {
        bool mInUse = false;
        bool mTeleported = false;  // the last update was a cut
        sCameraUpdate mUpdate;
        cTime mTime{0};
    };

    [[nodiscard]] static std::int32_t CameraCreate();
    static void CameraDestroy(std::int32_t slot);
    static void CameraUpdate(std::int32_t slot, const sCameraUpdate& update, const cTime& time, bool teleport);
    static void CameraSelect(std::int32_t camera, std::int32_t view, const cTime& time);

    // Null for a slot outside the table.
    [[nodiscard]] static const Camera* GetCamera(std::int32_t slot);
    // The camera feeding a view slot, kNoCamera when none (or the view is outside the table).
    [[nodiscard]] static std::int32_t GetViewSource(std::int32_t view);
    // Frees every slot (tests).
    static void Reset();
};
