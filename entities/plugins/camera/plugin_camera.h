// Camera plug-ins: an entity that is also a shot of the camera manager. The base names its shot from
// level data; the generic camera is a fixed shot that takes over the director while entered; the rail
// camera's plug-in carries the settings and paths the rail camera reads.
#pragma once
#include <cstdint>

#include "entities/camera_shot.h"
#include "entities/hybrid_system/hybrid.h"
#include "foundation/maths/matrix.h"
#include "render/framework/memory/resources.h"

struct alignas(16) PluginSeedBaseCamera : HybridPluginSeed {
    const char* mCameraName;
};

struct alignas(16) PluginSeedGenericCamera : HybridPluginSeed {
    float mRadius;
    float mMinYaw;
    float mMaxYaw;
    float mMinPitch;
    float mMaxPitch;
};
void PluginSeedGenericCamera_Init(HybridPluginSeed* seed);

struct alignas(16) PluginSeedBrimboRailCamera : HybridPluginSeed {
    float mFOV;
    float mNearClip;
    float mFarClip;
    ResourceIdentifier mRailBezier;
    ResourceIdentifier mGuideBezier;
    float mForwardWanderLimit;
    float mForwardWanderGuide;
    float mLookSpringStiffness;
    float mPositionSpringStiffness;
    cVector mOffset;
};

class PluginBaseCamera : public HybridPlugin, public CameraShotBase {
public:
    static constexpr std::uint32_t kEnum = 15;

    ~PluginBaseCamera() override = default;
    void DeInit() override {}
    void Tweak(std::uint32_t /*attribute*/, const void* /*value*/) override {}
    [[nodiscard]] bool HasSimUpdate() const override { return false; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;
    CameraShotState& UpdateShotState() override { return m_State; }
    virtual void ProcessFadableGeometry(CameraShotState& /*state*/) {}

    static inline std::uint32_t mBaseID = 0;
};

class PluginGenericCamera final : public PluginBaseCamera {
public:
    static constexpr std::uint32_t kEnum = 71;
    static constexpr const char* kShotName = "Generic";

    void DeInit() override { CameraShotBase::DeInit(); }
    void SimUpdate(const cTime& /*time*/) override {}
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;
    CameraShotState& UpdateShotState() override;
    // Takes the director over directly, remembering the shot it replaces; a second call before
    // ExitShot does nothing.
    void EnterShot() override;
    void ExitShot() override;

    void SetCameraTarget(const cMatrix& target) { m_Target = target; }
    // Stick input with a dead band of 0.2 either side of 0, rescaled to reach ±1 at the ends.
    [[nodiscard]] static float DeadZone(float x);

    cVector mFrom = VectorZero;
    cVector mTo = VectorZero;
    float mFOV = 90.0f;
    CameraShotBase* m_pOldCamShot = nullptr;
    cMatrix m_Target;
    float m_Radius = 0.0f;
    float m_MinYaw = 0.0f;
    float m_MaxYaw = 0.0f;
    float m_MinPitch = 0.0f;
    float m_MaxPitch = 0.0f;
    float m_Yaw = 0.0f;
    float m_Pitch = 0.0f;
    float m_YawSpeed = 0.0f;
    float m_PitchSpeed = 0.0f;

    static inline std::uint32_t mBaseID = 0;
};

class PluginBrimboRailCamera final : public PluginBaseCamera {
public:
    static constexpr std::uint32_t kEnum = 118;

    ~PluginBrimboRailCamera() override = default;
    void DeInit() override;
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    // Looks both paths up again while either is missing.
    void SetupRailData();
    // The camera position for a subject at position: its progress along the guide's chord picks the
    // point on the rail, its distance to one side of the chord moves it sideways.
    [[nodiscard]] cVector SpecifyGuidePosition(const cVector& position) const;

    float mFOV = 0.0f;
    float mForwardWanderLimit = 0.0f;
    float mForwardWanderGuide = 0.0f;
    float mLookSpringStiffness = 0.0f;
    float mPositionSpringStiffness = 0.0f;
    Hybrid* mpRailBezier = nullptr;
    Hybrid* mpGuideBezier = nullptr;
    cVector mOffset = VectorZero;
    ResourceIdentifier mGuideID;
    ResourceIdentifier mRailID;

    static inline std::uint32_t mBaseID = 0;
};
