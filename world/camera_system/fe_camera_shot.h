// The front end's camera shot: the world camera switches to it while a front-end screen fills the view.
#pragma once
#include "entities/camera_shot.h"

class FEngCameraShot final : public CameraShotBase {
public:
    static constexpr const char* NAME = "FEng";

    FEngCameraShot() { Init(NAME, false); }

    // Uses the view matrix the state holds.
    CameraShotState& UpdateShotState() override;

    // The one shot, registered with the camera manager when no shot has its name, made current at once.
    static void SwitchTo();
    [[nodiscard]] static FEngCameraShot& Instance();
};
