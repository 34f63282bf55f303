// The ways the board camera moves, each a transition the camera system plays: a cut to a camera entity, a
// blend along a spline through camera entities, an animated move from an animation asset, and an orbit.
// Intro writes the shot state for the time since the transition began and answers whether it is over.
#pragma once
#include <cstdint>

#include "animation/anim_manager/brimbo_anim_player.h"
#include "animation/spline/non_uniform_spline.h"
#include "entities/camera_shot.h"

class AnimAssetClient;
class cVNCameraPlugin;

class iVNCameraTransiiton {
public:
    virtual bool Intro(CameraShotState& state, float seconds) = 0;
    virtual bool Outro(CameraShotState& state, float seconds) {
        (void)state;
        (void)seconds;
        return true;
    }
    virtual void Init(CameraShotState& state) { (void)state; }
    virtual void Deinit(CameraShotState& state) { (void)state; }
    virtual ~iVNCameraTransiiton() = default;
};

// A matrix between a and b: rotations blended on the sphere, positions in a line.
[[nodiscard]] cMatrix CameraMatrixLerp(const cMatrix& a, const cMatrix& b, float f);

class cVNCutTransition final : public iVNCameraTransiiton {
public:
    // Points at the named camera entity; none when there is no such camera.
    void Set(const char* name);
    // Finishes in the frame it starts; without a camera it leaves the state as it was.
    bool Intro(CameraShotState& state, float seconds) override;

    cVNCameraPlugin* mpCameraPlugin = nullptr;
};

class cVNCustomCameraPath final : public iVNCameraTransiiton {
public:
    using ProcessCallback = void (*)(void* user);

    cVNCustomCameraPath() { Clear(); }
    void Clear();
    // A node where the entity stood when it was made, with its camera's lens; nothing without a camera.
    void AddCamera(const char* entityName);
    void AddPoint(const cVector& position, const cQuat& orient);
    // Called with user each time the path enters a node; null restores the do-nothing callback.
    void AddProcessCallback(ProcessCallback callback, void* user);
    bool Intro(CameraShotState& state, float seconds) override;

    SmoothNonUniformSpline mPositions;
    float mFOV = 100.0f;
    float mNear = CameraShotState::ms_DefaultNearClipDistance;
    float mFar = CameraShotState::ms_DefaultFarClipDistance;
    float mBlendTime = 1.0f;
    ProcessCallback mProcessCallback = nullptr;
    void* mpProcessUser = nullptr;
    std::int32_t mCurrentProcessedPoint = -1;
};

class cVNAnimatedCameraPath final : public iVNCameraTransiiton {
public:
    struct StartingData {
        cMatrix mStartMatrix{};
        const char* pStartCamera = nullptr;
        const char* pEndCamera = nullptr;
        float PlayBackSpeed = 1.0f;
        cMatrix* pOriginMatrix = nullptr;
        bool hasStartMatrix = false;
        bool loop = false;
    };

    // Nothing when no animation of that name is loaded: the path stays unbuilt.
    void Build(const char* animName, const StartingData& data);
    void Build(AnimAssetClient* anim, const StartingData& data);
    bool Intro(CameraShotState& state, float seconds) override;
    [[nodiscard]] bool IsBuilt() const { return mAnimationPlayer.GetAnim() != nullptr; }

    StartingData mStartingData;
    cVNCameraPlugin* mpCamPlugin = nullptr;
    BrimboAnimPlayer mAnimationPlayer;
};

class cVNOrbitCamera final : public iVNCameraTransiiton {
public:
    struct StartingData {
        float orbitTime = 1.0f;  // seconds a turn
        cVector offset = VectorZero;
        cVector target = VectorZero;
        cMatrix origin{};
    };

    void Build(const char* cameraEntityName, const StartingData& data);
    // Turns until told to stop (mStop).
    bool Intro(CameraShotState& state, float seconds) override;

    StartingData mStartingData;
    cVNCameraPlugin* mpCamera = nullptr;
    bool mStop = false;
};
