// Camera shots: anything that can frame the scene registers by name with the camera manager and hands
// the director its state each tick.
#pragma once
#include <cstdint>

#include "foundation/maths/matrix.h"
#include "foundation/maths/projection_type.h"
#include "foundation/maths/time.h"
#include "foundation/maths/vector.h"
#include "foundation/strings/constant_string.h"

struct CameraShotState {
    static constexpr float ms_DefaultNearClipDistance = 0.1f;
    static constexpr float ms_DefaultFarClipDistance = 5000.0f;

    CameraShotState() { SetDefaults(); }
    void SetDefaults();
    // Orients m from the position towards the target (up +Y). With measure, returns the distance
    // between them; with fix as well, a target on the position is moved one unit along +Z.
    float SetOrientFromTarget(cMatrix& m, bool measure, bool fix);
    // The camera frame (axes and position), or the ready matrix when m_UseViewMatrix.
    void BuildViewMatrix(cMatrix& m);

    cVector m_Position;
    cVector m_TargetPosition;
    cMatrix m_ViewMatrix;
    cVector m_StreamingPosition;
    float m_Fov = 90.0f;  // degrees
    float m_FocusDistance = 0.0f;
    float m_FocusRange = 0.0f;
    float m_Roll = 0.0f;  // degrees
    float m_NearClipDistance = ms_DefaultNearClipDistance;
    float m_FarClipDistance = ms_DefaultFarClipDistance;
    bool m_UseStreamingPosition = false;
    bool m_UseViewMatrix = false;
    eProjectionType m_ProjectionType = PERSPECTIVE;
    std::uint32_t m_WorldIndex = 0;
};

class CameraShotBase {
public:
    static constexpr float ms_DefaultNearClipDistance = CameraShotState::ms_DefaultNearClipDistance;
    static constexpr float ms_DefaultFarClipDistance = CameraShotState::ms_DefaultFarClipDistance;

    CameraShotBase() = default;
    CameraShotBase(const CameraShotBase&) = delete;
    CameraShotBase& operator=(const CameraShotBase&) = delete;

    // The state to use this tick.
    virtual CameraShotState& UpdateShotState() = 0;
    virtual void EnterShot() {}
    virtual void ExitShot() {}
    virtual void ForceInstantCut() {}
    [[nodiscard]] virtual bool IsFollowCam() const { return false; }
    virtual ~CameraShotBase();

    void Init(const char* name, bool registerShot);
    void DeInit();

    [[nodiscard]] const char* GetName() const { return m_Name.c_str(); }

    ConstantStringBase m_Name;
    std::int32_t m_ID = 0;
    bool m_IsOn = false;
    cTime m_OnTime{0};
    bool m_UpdateAlways = false;
    bool m_InTransition = false;
    bool m_SkipRenderInterpolation = false;
    CameraShotState m_State;

private:
    void LeaveManager();
};
