/*
 * Keeps the table of registered shots, runs the director over it and hands the resulting view to
 * the renderer and the level streamer. Shots register by unique name, and the director looks them
 * up here by name or index. Process drives a tick: aspect ratio, director, then renderer camera.
 * Two render cameras take turns as the live one, swapping on a cut. Service hooks at the end
 * create the manager and clean it.
 */
#include "world/camera_system/camera_manager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/memory/named_new.h"

#include "entities/hybrid_system/game_camera_services.h"
#include "foundation/core/service.h"
#include "framework/clocks/clocks.h"
#include "framework/clocks/dispatcher.h"
#include "framework/events/event_manager.h"
#include "framework/events/message_data.h"
#include "framework/flow/game_flow_state_controller.h"
#include "framework/loop/loop_messages.h"
#include "framework/services/level_stream_services.h"
#include "framework/services/service_hooks.h"
#include "render/framework/camera_man.h"
#include "render/framework/render_framework.h"

namespace {
constexpr std::uint32_t kLinkPriority = 0x8000;

bool InterfacePaused() {
    const GameFlowStateController* const flow = GameFlowStateController::GetInstance();
    return flow != nullptr && flow->GetState() == GAMESTATE_GUI_CONTROL_GAME_PAUSED;
}

void SetStreamerCameraPosition(const cVector& position) {
    if (iLevelStreamServices* const streams = Service<iLevelStreamServices>::Get()) {
        streams->SetTrackedPosition(position);
    }
}
}  // namespace

cTime CameraManager::GameTime() {
    return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
}

CameraManager::CameraManager() {
    SetInstance(this);
    (void)Service<iCameraShotServices>::Install(this);  // the shots' slot follows the instance
    m_pDirector = new (std::nothrow) CameraDirector();
    m_ViewMatrix.BuildIdentity();
    m_InvViewMatrix.BuildIdentity();
    // Both cameras must exist before SetDefaultRenderCamValues, which updates and selects them.
    m_BridgeCamArray[0] = CameraMan::CameraCreate();
    m_BridgeCamArray[1] = CameraMan::CameraCreate();
    SetDefaultRenderCamValues();
}

CameraManager::~CameraManager() {
    CameraMan::CameraDestroy(m_BridgeCamArray[1]);
    CameraMan::CameraDestroy(m_BridgeCamArray[0]);
    delete m_pDirector;
    // Only the pointer table is owned; the shots themselves are not deleted.
    delete[] m_ppShots;
    (void)Service<iCameraShotServices>::Install(nullptr);
}

void CameraManager::SetDefaultRenderCamValues() {
    // These defaults also seed m_LastCameraUpdate, which the camera that is not live receives on
    // the first renderer update.
    m_LastCameraUpdate = sCameraUpdate{};
    m_LastCameraUpdate.Pos = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    m_LastCameraUpdate.Up = cVector(0.0f, 1.0f, 0.0f, 0.0f);
    m_LastCameraUpdate.Dir = cVector(0.0f, 0.0f, -1.0f, 0.0f);
    m_LastCameraUpdate.Right = cVector(1.0f, 0.0f, 0.0f, 0.0f);
    m_LastCameraUpdate.FovV = 45.0f;
    m_LastCameraUpdate.Near = 1.0f;
    m_LastCameraUpdate.Far = 100.0f;
    m_LastCameraUpdate.FocusDistance = 20.0f;
    m_LastCameraUpdate.FocusRange = 20.0f;
    m_LastCameraUpdate.Index = 0;
    m_LastCameraUpdate.CutFlag = false;
    m_LastCameraUpdate.ProjectionType = PERSPECTIVE;
    const cTime now = GameTime();
    for (const std::uint16_t slot : m_BridgeCamArray) {
        CameraMan::CameraUpdate(slot, &m_LastCameraUpdate, now, false);
        CameraMan::CameraUpdate(slot, &m_LastCameraUpdate, now, false);
    }
    CameraMan::CameraSelect(m_BridgeCamArray[0], 0, now);
}

void CameraManager::Initialise() {
    MessageDataManager::Link(this, EventManager::ms_UpdateCameras, kLinkPriority);
    MessageDataManager::Link(this, EventManager::ms_CloseStream, kLinkPriority);
    LinkMsg(ZTS::iMsg_SetEnableDirectorsCamera, nullptr, kLinkPriority);
    LinkMsg(ZTS::iMsg_SetDisableDirectorsCamera, nullptr, kLinkPriority);
    m_NumAvailableShots = kMaxShots;
    m_NumActiveShots = 0;
    // A second call reuses the table. The trailing parentheses set all its pointers to null.
    if (m_ppShots == nullptr) {
        m_ppShots = new ("Manager::CameraManager::Initialise::Shots") CameraShotBase*[kMaxShots]();
    }
    if (m_ppShots == nullptr) {
        // Zero capacity makes RegisterShot refuse shots, so the missing table is not written to.
        m_NumAvailableShots = 0;
    }
    if (m_pDirector != nullptr) {
        m_pDirector->Initialise(this);
    }
}

void CameraManager::Clean() {
    if (m_pDirector != nullptr) {
        m_pDirector->Shutdown();
        m_pDirector->Initialise(this);
    }
    // Shots are forgotten, not deleted. Old pointers may stay in the table, but the look-ups stop
    // at m_NumActiveShots.
    m_NumAvailableShots = m_ppShots != nullptr ? kMaxShots : 0;
    m_NumActiveShots = 0;
    m_LastTimerValue = kNoTimerValue;
    m_TimeStep = 0.0f;
}

void CameraManager::HandleEvents(ZTS::CMsg& msg) {
    if (ZTS::iMsg_SetEnableDirectorsCamera.Is(msg)) {
        m_ZTSDirectorCameraEnabled = true;
    } else if (ZTS::iMsg_SetDisableDirectorsCamera.Is(msg)) {
        m_ZTSDirectorCameraEnabled = false;
    }
}

eCallResult CameraManager::SimUpdate(const cTime& /*time*/) {
    // One passing check is enough; the update is deferred only when both fail.
    if (!CheckPrerequisite("HybridClassManager") && !CheckPrerequisite("GameVorbleInterface")) {
        return eCALL_DEFER;
    }
    Process(false);
    return eCALL_SUCCESS;
}

eCallResult CameraManager::RenderUpdate(sRenderScene& /*scene*/, const cTime& /*time*/) {
    // While the interface is paused, the render update also runs the camera, so the view can still
    // change.
    if (InterfacePaused()) {
        Process(true);
    }
    return eCALL_SUCCESS;
}

void CameraManager::Process(bool /*paused*/) {
    if (const cRenderFrameWork* const render = cRenderFrameWork::GetMe()) {
        m_AspectRatio = render->GetRenderAspect();
    }
    // The director needs at least one registered shot, but the renderer step runs regardless and
    // handles having no current shot.
    if (m_NumActiveShots > 0 && m_pDirector != nullptr) {
        m_pDirector->CallMeSpielberg(KRELL::Clocks::Dispatcher::GetSimRate());
    }
    UpdateRendererCamera(false);
}

bool CameraManager::RegisterShot(CameraShotBase* shot) {
    if (shot == nullptr || m_NumActiveShots >= m_NumAvailableShots) {
        return false;
    }
    // Names must be unique because activation finds shots by name; a duplicate is refused and the
    // first one stays.
    if (GetShotByName(shot->GetName()) != nullptr) {
        return false;
    }
    shot->m_ID = m_NumActiveShots;
    m_ppShots[m_NumActiveShots++] = shot;
    return true;
}

void CameraManager::UnRegisterShot(CameraShotBase* shot) {
    // Closes the gap in place and keeps the order: removing index 1 of 4 moves 2 and 3 down to 1
    // and 2. An index for GetShotByID therefore holds only until a removal. An unknown shot leaves
    // the table as it was.
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < m_NumActiveShots; ++i) {
        if (m_ppShots[i] != shot) {
            m_ppShots[kept++] = m_ppShots[i];
        }
    }
    for (std::int32_t i = kept; i < m_NumActiveShots; ++i) {
        m_ppShots[i] = nullptr;
    }
    m_NumActiveShots = kept;
    // The director must not keep a pointer to a shot that has left the table. No fallback is
    // chosen here; its next step does that.
    if (m_pDirector != nullptr && m_pDirector->GetCurrentShot() == shot) {
        m_pDirector->ClearCurrentShot();
    }
}

CameraShotBase* CameraManager::GetShotByName(const char* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    for (std::int32_t i = m_NumActiveShots - 1; i >= 0; --i) {
        if (std::strcmp(m_ppShots[i]->GetName(), name) == 0) {
            return m_ppShots[i];
        }
    }
    return nullptr;
}

bool CameraManager::GetDirectorShot(CameraShotBase*& shot) const {
    // False means there is no director; true can still come with a null shot.
    if (m_pDirector == nullptr) {
        return false;
    }
    shot = m_pDirector->GetCurrentShot();
    return true;
}

void CameraManager::SetDirectorShot(CameraShotBase* shot) {
    if (m_pDirector != nullptr) {
        m_pDirector->SetCurrentShot(shot);
    }
}

CameraShotBase* CameraManager::GetShotByID(std::int32_t index) const {
    return index >= 0 && index < m_NumActiveShots ? m_ppShots[index] : nullptr;
}

void CameraManager::UpdateRendererCamera(bool force) {
    CameraShotBase* const current = m_pDirector != nullptr ? m_pDirector->GetCurrentShot() : nullptr;
    // With nothing to show, the streamer is sent to the origin and the renderer keeps its last
    // camera.
    if (current == nullptr && !force) {
        SetStreamerCameraPosition(VectorZero);
        return;
    }
    bool cut = false;
    // The request is used up here, so it causes one cut and not one on each update.
    if (current != nullptr && current->m_SkipRenderInterpolation) {
        current->m_SkipRenderInterpolation = false;
        cut = true;
    }
    // A change of shot is a cut, except when no shot was rendered before.
    if (current != m_pLastRenderedShot && m_pLastRenderedShot != nullptr) {
        cut = true;
    }
    if (cut) {
        // Toggles the index between 0 and 1, so the new view goes to the camera that was not live.
        m_BridgeRenderCam ^= 1;
    }
    CameraShotState state = m_pDirector->GetOutputState();
    // A shot can stream around a point other than its camera position.
    const cVector streamPosition = state.m_UseStreamingPosition ? state.m_StreamingPosition : state.m_Position;
    cMatrix view;
    state.BuildViewMatrix(view);
    m_ViewMatrix = view;
    m_InvViewMatrix = view.Invert4x3();
    m_LastNonDebugCamCameraPosition = view.GetAxisW();
    SetStreamerCameraPosition(streamPosition);

    sCameraUpdate update;
    BuildCameraUpdate(view, current, state.m_Fov, state.m_NearClipDistance, state.m_FarClipDistance, update);

    const std::uint16_t live = m_BridgeCamArray[m_BridgeRenderCam];
    const std::uint16_t other = m_BridgeCamArray[m_BridgeRenderCam ^ 1];
    cTime time = GameTime();
    // In a pause the times come from the real clock instead of the game clock. Both cameras are
    // flushed before receiving them, and the update is marked as a cut.
    if (InterfacePaused()) {
        time = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_REAL];
        cut = true;
        CameraMan::CameraFlush(live);
        CameraMan::CameraFlush(other);
    }
    CameraMan::CameraUpdate(live, &update, time, cut);
    // The other camera gets the previous update, so this must precede the assignment below. After
    // a swap it is the formerly live camera and receives the old shot's last view.
    CameraMan::CameraUpdate(other, &m_LastCameraUpdate, time, false);
    m_LastCameraUpdate = update;
    m_pLastRenderedShot = current;
    // While the directors' camera is enabled, both cameras are still updated but the selection is
    // left alone.
    if (!m_ZTSDirectorCameraEnabled) {
        CameraMan::CameraSelect(live, 0, time);
    }
}

void CameraManager::BuildCameraUpdate(const cMatrix& m, const CameraShotBase* shot, float fov, float nearClip,
                                      float farClip, sCameraUpdate& out) const {
    // Drops each row's fourth component, so the position goes out with w = 0 like the directions.
    const auto row = [](const cVector& v) { return cVector(v.x, v.y, v.z, 0.0f); };
    out.Pos = row(m.GetAxisW());
    out.Up = row(m.GetAxisY());
    out.Dir = row(m.GetAxisZ());
    out.Right = row(m.GetAxisX());
    out.FovV = fov;
    out.Near = nearClip;
    out.Far = farClip;
    if (shot != nullptr) {
        // For a shot, the near distance is raised to the minimum and the far distance lowered to
        // the maximum; without one both pass unchanged. Projection, world index and focus come
        // from the shot's own state, while field of view and clip distances come from the caller.
        out.Near = std::max(nearClip, kMinNearClip);
        out.Far = std::min(farClip, m_FarClipPlaneMax);
        out.ProjectionType = shot->m_State.m_ProjectionType;
        out.Index = shot->m_State.m_WorldIndex;
        out.FocusDistance = shot->m_State.m_FocusDistance;
        out.FocusRange = shot->m_State.m_FocusRange;
    } else {
        out.ProjectionType = PERSPECTIVE;
        out.Index = 0;
        out.FocusDistance = 0.0f;
        out.FocusRange = 0.0f;
    }
}

namespace {
bool OpenCameraManager(const char* allocationName) {
    // Opening again is harmless: the existing manager is kept. The constructor registers the
    // instance, so the pointer need not be stored here.
    if (CameraManager::GetInstance() != nullptr) {
        return true;
    }
    CameraManager* const manager = new (allocationName) CameraManager();
    if (manager == nullptr) {
        return false;
    }
    manager->Initialise();
    return true;
}

bool CleanCameraManager(const char* /*allocationName*/) {
    if (CameraManager* const manager = CameraManager::GetInstance()) {
        manager->Clean();
    }
    return true;
}

// The director's current shot as the hybrid manager reads it.
class cGameCameraServices final : public iGameCameraServices {
public:
    [[nodiscard]] bool CurrentShot(GameCameraShot& out) const override {
        const CameraManager* const manager = CameraManager::GetInstance();
        CameraShotBase* const shot = manager != nullptr && manager->GetDirector() != nullptr
                                         ? manager->GetDirector()->GetCurrentShot()
                                         : nullptr;
        if (shot == nullptr) {
            return false;
        }
        // This is the shot's own state, without the director's shake. The view is built on a copy,
        // which leaves the shot unchanged.
        CameraShotState state = shot->m_State;
        state.BuildViewMatrix(out.view);
        out.fovDegrees = state.m_Fov;
        out.nearClip = state.m_NearClipDistance;
        out.farClip = state.m_FarClipDistance;
        return true;
    }
};
cGameCameraServices gGameCameraServices;

// The flag exists to run this code during static initialisation. It stands after
// gGameCameraServices, so that object is initialised before its address is installed.
const bool s_HooksInstalled = [] {
    Service<iGameCameraServices>::Install(&gGameCameraServices);
    KRELL::InstallServiceHook(KRELL::ExternalService::CameraManager, {&OpenCameraManager, nullptr});
    KRELL::InstallServiceHook(KRELL::ExternalService::CameraManagerClean, {&CleanCameraManager, nullptr});
    return true;
}();
}  // namespace
