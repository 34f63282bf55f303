// The camera slots: simulation code writes camera updates into a slot's value channel, and rendering
// reads the slot selected for a view interpolated to render time, with the one-build camera shake.
#pragma once
#include <array>
#include <cstdint>

#include "assets/zone/camera_man_services.h"

class cScubiReader;
class cScubiWriter;

class CameraMan {
public:
    static constexpr std::uint16_t kSlots = 16;
    static constexpr std::uint16_t kNone = 0xFFFF;

    struct sCam {
        cScubiReader* mpReader = nullptr;
        cScubiWriter* mpWriter = nullptr;
        std::uint16_t mWorldIndex = 0;
        std::uint16_t mActiveFlag = 0;
    };
    struct sCamSelection {
        cTime mSelectionTime{0};
        sCam* mpCamOld = nullptr;
        sCam* mpCamNew = nullptr;
    };

    // The first free slot, or kNone when all are taken.
    [[nodiscard]] static std::uint16_t CameraCreate();
    static void CameraDestroy(std::uint16_t slot);
    static void CameraUpdate(std::uint16_t slot, const sCameraUpdate* update, const cTime& time, bool teleport);
    static void CameraSelect(std::uint16_t camera, std::uint16_t selection, const cTime& time);
    static void CameraFlush(std::uint16_t slot);
    // Reads the selected camera into out (left as it is when nothing is read), then applies and
    // clears the shake.
    static void CameraBuild(sCameraUpdate* out, std::uint16_t selection, const cTime& time);
    // Destroys every slot and clears the selections and the shake (start-up and shut-down).
    static void Reset();

    static std::array<sCam, kSlots> mCameras;
    static std::array<sCamSelection, kSlots> mSelections;
    static cVector mCameraShakePos;  // camera-local, for the next build only
    static cVector mCameraShakeRot;
};
