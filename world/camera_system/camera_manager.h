// The camera manager: up to 100 named shots, the director choosing among them, and each tick the
// chosen shot turned into a view matrix and written to one of two render camera slots, alternating
// on a change of shot so that the change is a hard cut instead of an interpolation.
#pragma once
#include <cstdint>

#include "assets/zone/camera_man_services.h"
#include "entities/camera_shot_services.h"
#include "foundation/core/singleton.h"
#include "foundation/maths/matrix.h"
#include "framework/messages/event_handler.h"
#include "framework/modules/module.h"
#include "world/camera_system/camera_director.h"

class CameraManager final : public iModule,
                            public BasicSingleton<CameraManager>,
                            public ZTS::CEventHandler,
                            public iCameraShotServices {
public:
    static constexpr std::int32_t kMaxShots = 100;
    static inline float m_FarClipPlaneMax = 100000.0f;
    static constexpr float kMinNearClip = 0.1f;
    static constexpr std::uint32_t kNoTimerValue = 0xFFFFFFFFu;

    CameraManager();
    // The game clock (stands still while paused).
    [[nodiscard]] static cTime GameTime();
    ~CameraManager() override;

    [[nodiscard]] const char* GetpModuleName() const override { return "CameraManager"; }
    eCallResult Init() override { return eCALL_SUCCESS; }
    eCallResult DeInit() override { return eCALL_SUCCESS; }
    eCallResult SimUpdate(const cTime& time) override;
    eCallResult RenderUpdate(sRenderScene& scene, const cTime& time) override;
    void HandleEvents(ZTS::CMsg& msg) override;

    void Initialise();
    void Clean();
    void Process(bool paused);
    void UpdateRendererCamera(bool force);
    void SetDefaultRenderCamValues();
    void BuildCameraUpdate(const cMatrix& m, const CameraShotBase* shot, float fov, float nearClip, float farClip,
                           sCameraUpdate& out) const;

    // False when the array is full or a shot of the same name is registered.
    bool RegisterShot(CameraShotBase* shot) override;
    void UnRegisterShot(CameraShotBase* shot) override;
    [[nodiscard]] CameraShotBase* GetShotByName(const char* name) const override;
    [[nodiscard]] CameraShotBase* GetShotByID(std::int32_t index) const;

    [[nodiscard]] CameraDirector* GetDirector() const { return m_pDirector; }
    [[nodiscard]] bool GetDirectorShot(CameraShotBase*& shot) const override;
    void SetDirectorShot(CameraShotBase* shot) override;
    [[nodiscard]] std::int32_t GetNumActiveShots() const { return m_NumActiveShots; }
    [[nodiscard]] std::int32_t GetLiveBridgeCam() const { return m_BridgeRenderCam; }
    [[nodiscard]] std::uint16_t GetBridgeCam(std::int32_t i) const { return m_BridgeCamArray[i & 1]; }
    [[nodiscard]] const sCameraUpdate& GetLastCameraUpdate() const { return m_LastCameraUpdate; }
    [[nodiscard]] const cMatrix& GetViewMatrix() const override { return m_ViewMatrix; }
    [[nodiscard]] const cMatrix& GetInvViewMatrix() const { return m_InvViewMatrix; }
    [[nodiscard]] float GetAspectRatio() const { return m_AspectRatio; }
    [[nodiscard]] bool IsDirectorCameraEnabled() const { return m_ZTSDirectorCameraEnabled; }
    [[nodiscard]] std::uint32_t GetLastTimerValue() const { return m_LastTimerValue; }
    [[nodiscard]] float GetTimeStep() const { return m_TimeStep; }

private:
    CameraShotBase** m_ppShots = nullptr;
    std::int32_t m_NumAvailableShots = 0;
    std::int32_t m_NumActiveShots = 0;
    bool m_ZTSDirectorCameraEnabled = false;
    cMatrix m_ViewMatrix;
    cMatrix m_InvViewMatrix;
    CameraDirector* m_pDirector = nullptr;
    float m_AspectRatio = 16.0f / 9.0f;
    std::int32_t m_BridgeRenderCam = 0;
    std::uint16_t m_BridgeCamArray[2] = {};
    cVector m_LastNonDebugCamCameraPosition = VectorZero;
    sCameraUpdate m_LastCameraUpdate;
    CameraShotBase* m_pLastRenderedShot = nullptr;
    std::uint32_t m_LastTimerValue = kNoTimerValue;  // no timer read since the last clean
    float m_TimeStep = 0.0f;
};
