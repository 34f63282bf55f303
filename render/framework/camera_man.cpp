/*
 * Keeps a fixed table of camera slots, each pairing a SCUBI writer for incoming updates with a
 * SCUBI reader for rendering. A slot is created first, then written through CameraUpdate and tied
 * to a view by CameraSelect; CameraBuild follows the view's selection back to that slot's reader
 * and adds the pending shake. Selections hold pointers into the static slot table, so slots are
 * reused in place and never move. Other subsystems come in through the service object, which turns
 * signed slot numbers into the table's unsigned ones.
 */
#include "render/framework/camera_man.h"

#include <cstdio>

#include "foundation/maths/matrix.h"
#include "framework/clocks/clocks.h"
#include "render/framework/scubi/scubi.h"

std::array<CameraMan::sCam, CameraMan::kSlots> CameraMan::mCameras{};
std::array<CameraMan::sCamSelection, CameraMan::kSlots> CameraMan::mSelections{};
cVector CameraMan::mCameraShakePos{0.0f, 0.0f, 0.0f, 0.0f};
cVector CameraMan::mCameraShakeRot{0.0f, 0.0f, 0.0f, 0.0f};

namespace camera_man {

// Creation and destruction are stamped with the game clock; updates, selections and builds use the
// time their caller passes.
[[nodiscard]] const cTime& Now() {
    return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
}

// The service lower subsystems reach the slots through; their "no camera" is -1.
class cCameraManServices final : public iCameraManServices {
public:
    cCameraManServices() { Service<iCameraManServices>::Install(this); }

    std::int32_t CameraCreate() override {
        const std::uint16_t slot = CameraMan::CameraCreate();
        // Without this test kNone would widen to 65535 instead of the interface's -1.
        return slot == CameraMan::kNone ? kNoCamera : slot;
    }
    void CameraDestroy(std::int32_t slot) override { CameraMan::CameraDestroy(Slot(slot)); }
    void CameraUpdate(std::int32_t slot, const sCameraUpdate& update, const cTime& time, bool teleport) override {
        CameraMan::CameraUpdate(Slot(slot), &update, time, teleport);
    }
    void CameraSelect(std::int32_t camera, std::int32_t view, const cTime& time) override {
        CameraMan::CameraSelect(Slot(camera), Slot(view), time);
    }

private:
    // The range is checked before the cast because narrowing wraps: 65536 would become slot 0.
    // Both -1 and 16 become kNone, which CameraMan's own bounds checks then ignore.
    [[nodiscard]] static std::uint16_t Slot(std::int32_t n) {
        return n >= 0 && n < CameraMan::kSlots ? static_cast<std::uint16_t>(n) : CameraMan::kNone;
    }
};

cCameraManServices gCameraManServices;

}  // namespace camera_man

std::uint16_t CameraMan::CameraCreate() {
    for (std::uint16_t slot = 0; slot < kSlots; ++slot) {
        sCam& cam = mCameras[slot];
        if (cam.mActiveFlag != 0) {
            continue;
        }
        cam.mActiveFlag = 1;
        cam.mWorldIndex = 0;
        char name[16];
        std::snprintf(name, sizeof name, "Camera%d", slot);
        // Reader and writer are opened under the same group, name and type, so what CameraUpdate
        // writes is what CameraBuild reads. Slot 3 uses "Camera3".
        cam.mpReader = SCUBI::ReaderCreate(nullptr, "RFW_Cameras", name, "sCameraUpdate", camera_man::Now(), 0);
        cam.mpWriter = SCUBI::WriterCreate(nullptr, "RFW_Cameras", name, "sCameraUpdate", camera_man::Now(),
                                           sizeof(sCameraUpdate), 1, 0);
        return slot;
    }
    return kNone;
}

void CameraMan::CameraDestroy(std::uint16_t slot) {
    if (slot >= kSlots) {
        return;
    }
    sCam& cam = mCameras[slot];
    SCUBI::ReaderDestroy(cam.mpReader, camera_man::Now());
    SCUBI::WriterDestroy(cam.mpWriter, camera_man::Now());
    cam.mpReader = nullptr;
    cam.mpWriter = nullptr;
    // Clearing the flag is what lets CameraCreate hand the slot out again.
    cam.mActiveFlag = 0;
}

void CameraMan::CameraUpdate(std::uint16_t slot, const sCameraUpdate* update, const cTime& time, bool teleport) {
    if (update == nullptr || slot >= kSlots) {
        return;
    }
    if (teleport) {
        SCUBI::WriterUpdateForTeleport(mCameras[slot].mpWriter, update, time);
    } else {
        SCUBI::WriterUpdate(mCameras[slot].mpWriter, update, time);
    }
}

void CameraMan::CameraSelect(std::uint16_t camera, std::uint16_t selection, const cTime& time) {
    if (camera >= kSlots || selection >= kSlots) {
        return;
    }
    sCamSelection& s = mSelections[selection];
    sCam* cam = &mCameras[camera];
    // A view's first selection has no predecessor, so old and new are the same camera. Selecting
    // camera 2 and then 5 leaves old at 2 and new at 5.
    s.mpCamOld = s.mpCamNew != nullptr ? s.mpCamNew : cam;
    s.mpCamNew = cam;
    s.mSelectionTime = time;
}

void CameraMan::CameraFlush(std::uint16_t slot) {
    if (slot < kSlots) {
        SCUBI::WriterFlushInterpolationTime(mCameras[slot].mpWriter);
    }
}

void CameraMan::CameraBuild(sCameraUpdate* out, std::uint16_t selection, const cTime& time) {
    // Returning here leaves the shake pending for a later build.
    if (out == nullptr || selection >= kSlots || mSelections[selection].mpCamNew == nullptr) {
        return;
    }
    SCUBI::ReaderUpdate(mSelections[selection].mpCamNew->mpReader, out, time);
    // The shake, camera-local, turned into world space through the camera's basis.
    cMatrix basis;
    basis.BuildIdentity();
    basis.SetAxisX(out->Right);
    basis.SetAxisY(out->Up);
    basis.SetAxisZ(out->Dir);
    cMatrix rotation;
    rotation.BuildRotate(basis.ApplyAxes(mCameraShakeRot));
    const cMatrix shaken = basis * rotation;
    // Only x, y and z are replaced; each vector keeps the w that was read.
    out->Right = cVector(shaken.GetAxisX().x, shaken.GetAxisX().y, shaken.GetAxisX().z, out->Right.w);
    out->Up = cVector(shaken.GetAxisY().x, shaken.GetAxisY().y, shaken.GetAxisY().z, out->Up.w);
    out->Dir = cVector(shaken.GetAxisZ().x, shaken.GetAxisZ().y, shaken.GetAxisZ().z, out->Dir.w);
    // The offset goes through the unshaken basis, so the rotational shake does not bend it: with
    // Dir at (1, 0, 0), an offset of (0, 0, 2) moves the camera by (2, 0, 0).
    const cVector move = basis.ApplyAxes(mCameraShakePos);
    out->Pos = cVector(out->Pos.x + move.x, out->Pos.y + move.y, out->Pos.z + move.z, out->Pos.w);
    // All views share one shake, so the first build to get this far uses it up.
    mCameraShakePos = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    mCameraShakeRot = cVector(0.0f, 0.0f, 0.0f, 0.0f);
}

void CameraMan::Reset() {
    for (std::uint16_t slot = 0; slot < kSlots; ++slot) {
        if (mCameras[slot].mActiveFlag != 0) {
            CameraDestroy(slot);
        }
    }
    // Selections must go along with the slots, as they would otherwise point at cameras whose
    // reader is now null.
    mSelections.fill(sCamSelection{});
    mCameraShakePos = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    mCameraShakeRot = cVector(0.0f, 0.0f, 0.0f, 0.0f);
}
