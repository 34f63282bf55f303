// The shot through which cut-scenes show their camera: the cut-scene camera writes its position, rotation
// and field of view into it each update and activates it; the cut-scene manager lets it go when the
// cut-scene ends. One instance, made when a level opens.
#pragma once
#include "entities/camera_shot.h"
#include "foundation/core/singleton.h"

class CorvelGameCamera final : public CameraShotBase, public BasicSingleton<CorvelGameCamera> {
public:
    static constexpr const char* kShotName = "Cutscene_Camera";

    CorvelGameCamera();
    ~CorvelGameCamera() override;

    CameraShotState& UpdateShotState() override { return m_State; }
    // position and rotation are three floats each (rotation in degrees); fov is in radians.
    void SetShotState(const float* position, float fov, const float* rotation, const float* rotationQuat);
    void ActivateCamera(bool firstCamera);
    void DeactivateCamera();

    bool mIsActivated = false;
};
