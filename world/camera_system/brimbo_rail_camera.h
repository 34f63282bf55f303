// A camera that moves between rail-camera entities: told the name of such an entity's shot, it blends from
// its present view to that entity's transform (linearly, with a cosine ease, or along a transition
// animation named "<from>_To_<to>"), and in rail mode its position and look point follow targets on
// springs. Not embedded in an entity: its owner starts it with Init and advances it with UpdateCamera.
#pragma once
#include <cstddef>

#include "animation/anim_manager/brimbo_anim_player.h"
#include "entities/plugins/camera/plugin_camera.h"
#include "foundation/maths/matrix.h"
#include "foundation/maths/vector.h"
#include "framework/random/game_timer.h"
#include "world/camera_system/camera_frame.h"

class AnimAssetClient;

class BrimboRailCamera : public PluginBaseCamera {
public:
    static constexpr std::size_t kNameLength = 128;
    static constexpr const char* kShotName = "brimbocam";

    struct Spring {
        float responsiveness = 100.0f;  // the only setting used
        float heaviness = 1.0f;
        float dampening = 0.1f;
    };
    enum CameraType : std::int32_t { e_CAM_TYPE_STANDARD = 0, e_CAM_TYPE_RAIL = 1, e_MAX_CAM_TYPES = 2 };
    enum BlendingMethod : std::int32_t { e_NONE = 0, e_LINEAR = 1, e_COSINE = 2, e_ANIM = 3 };

    BrimboRailCamera();
    ~BrimboRailCamera() override = default;

    using PluginBaseCamera::Init;
    virtual void Init(Hybrid* hybrid, const char* activeCamName);
    virtual void UpdateCamera();

    void ChangeCamera(const char* cameraName, float blendDuration);
    void UpdateRailData();
    void UpdateType();
    void InterpolateCamera();
    void AnimateCamera();
    void UpdatePosition();
    void UpdateLook();
    [[nodiscard]] static cMatrix CreateLookAt(const cVector& from, const cVector& to);
    [[nodiscard]] cVector GetLookTargetFromViewMatrix() const;
    [[nodiscard]] AnimAssetClient* GetAnimation(const char* toCamera) const;
    void StartPlayingAnimFile(AnimAssetClient* anim, const char* name);

    // The blend weight for a linear weight b: b itself, or eased for a cosine blend.
    [[nodiscard]] static float CosineWeight(float b);

    Spring m_LookAtSpring;
    cVector m_LookOffset = VectorZero;
    cVector m_LookAtTarget = VectorZero;
    cVector m_LookAtActual = VectorZero;
    Spring m_PositionSpring;
    cVector m_PositionTarget = VectorZero;
    cVector m_PositionActual = VectorZero;
    CameraType m_CameraType = e_CAM_TYPE_STANDARD;
    CameraType m_WantedType = e_CAM_TYPE_STANDARD;
    char m_ActiveCamName[kNameLength] = {};
    cMatrix m_BlendFromMatrix;
    BlendingMethod m_Blending = e_NONE;
    float m_CameraBlendDuration = 0.0f;
    GameTimer m_CameraBlendTimer;
    cMatrix m_DestinationMatrix;
    bool m_IsDynamicCamera = false;
    BrimboAnimPlayer m_AnimPlayer;

private:
    // The rail plug-in of the entity whose shot has that name, or null.
    [[nodiscard]] static PluginBrimboRailCamera* RailPluginOfShot(const char* name);
    // The remaining blend time in seconds.
    [[nodiscard]] float RemainingSeconds() const { return static_cast<float>(m_CameraBlendTimer.m_Time) / 1000.0f; }
};
