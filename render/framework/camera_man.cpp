#include "render/framework/camera_man.h"

namespace camera_man {

std::array<CameraMan::Camera, iCameraManServices::kCameraSlots> gCameras{};
std::array<std::int32_t, iCameraManServices::kViewSlots> gViewSources = [] {
    std::array<std::int32_t, iCameraManServices::kViewSlots> views{};
    views.fill(iCameraManServices::kNoCamera);
    return views;
}();

[[nodiscard]] bool IsTaken(std::int32_t slot) {
    return slot >= 0 && slot < iCameraManServices::kCameraSlots && gCameras[static_cast<std::size_t>(slot)].mInUse;
}

class cCameraManServices final : public iCameraManServices {
public:
    cCameraManServices() { Service<iCameraManServices>::Install(this); }

    std::int32_t CameraCreate() override { return CameraMan::CameraCreate(); }
    void CameraDestroy(std::int32_t slot) override { CameraMan::CameraDestroy(slot); }
    void CameraUpdate(std::int32_t slot, const sCameraUpdate& update, const cTime& time, bool teleport) override {
        CameraMan::CameraUpdate(slot, update, time, teleport);
    }
    void CameraSelect(std::int32_t camera, std::int32_t view, const cTime& time) override {
        CameraMan::CameraSelect(camera, view, time);
    }
};

cCameraManServices gCameraManServices;

}  // namespace camera_man

std::int32_t CameraMan::CameraCreate() {
    for (std::size_t slot = 0; slot < camera_man::gCameras.size(); ++slot) {
        if (!camera_man::gCameras[slot].mInUse) {
            camera_man::gCameras[slot] = Camera{};
            camera_man::gCameras[slot].mInUse = true;
            return static_cast<std::int32_t>(slot);
        }
    }
    return iCameraManServices::kNoCamera;
}

void CameraMan::CameraDestroy(std::int32_t slot) {
    if (!camera_man::IsTaken(slot)) {
        return;
    }
    camera_man::gCameras[static_cast<std::size_t>(slot)] = Camera{};
    for (std::int32_t& source : camera_man::gViewSources) {
        if (source == slot) {
            source = iCameraManServices::kNoCamera;
        }
    }
}

void CameraMan::CameraUpdate(std::int32_t slot, const sCameraUpdate& update, const cTime& time, bool teleport) {
    if (!camera_man::IsTaken(slot)) {
        return;
    }
    Camera& camera = camera_man::gCameras[static_cast<std::size_t>(slot)];
    camera.mUpdate = update;
    camera.mTime = time;
    camera.mTeleported = teleport;
}

void CameraMan::CameraSelect(std::int32_t camera, std::int32_t view, const cTime&) {
    if (!camera_man::IsTaken(camera) || view < 0 || view >= iCameraManServices::kViewSlots) {
        return;
    }
    camera_man::gViewSources[static_cast<std::size_t>(view)] = camera;
}

const CameraMan::Camera* CameraMan::GetCamera(std::int32_t slot) {
    return slot >= 0 && slot < iCameraManServices::kCameraSlots ? &camera_man::gCameras[static_cast<std::size_t>(slot)]
                                                                : nullptr;
}

std::int32_t CameraMan::GetViewSource(std::int32_t view) {
    return view >= 0 && view < iCameraManServices::kViewSlots ? camera_man::gViewSources[static_cast<std::size_t>(view)]
                                                              : iCameraManServices::kNoCamera;
}

void CameraMan::Reset() {
    camera_man::gCameras.fill(Camera{});
    camera_man::gViewSources.fill(iCameraManServices::kNoCamera);
}
