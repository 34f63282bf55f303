/*
 * Runs the board's camera as a state machine on a small stack. Camera changes, pushes and pops
 * mostly just record a transition and a state; the movement itself happens in UpdateShotState,
 * which hands the current entry's transition the seconds since mLastTime and goes on to the next
 * state when it reports that it is done. One start time serves all entries. Changes and pops also
 * make sure that the shot is registered and active, and the hooks at the end let other scene code
 * query the system.
 */
#include "game/scene/camera/camera_system.h"

#include <cstring>

#include "framework/clocks/clocks.h"
#include "game/scene/actions/action.h"
#include "game/scene/entities/board_entities.h"
#include "world/camera_system/camera_manager.h"

cVNCameraSystem gVNCameraSystem;

namespace {

cTime Now() {
    return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
}

// Ticks are subtracted before the conversion to float, since a large tick count would lose its
// small steps as a float.
float SecondsSince(const cTime& start) {
    return static_cast<float>(Now().mTicks - start.mTicks) * (1.0f / static_cast<float>(cTime::kTicksPerSecond));
}

}  // namespace

// Negating the rows takes the view back to the form of an entity transform, which looks along its
// negative z axis.
cMatrix cVNCameraSystem::CameraInfo::GetMatrix() {
    cMatrix view;
    shotState.BuildViewMatrix(view);
    view.xa = cVector(-view.xa.x, -view.xa.y, -view.xa.z, 0.0f);
    view.za = cVector(-view.za.x, -view.za.y, -view.za.z, 0.0f);
    return view;
}

// Writes in whichever form the shot already uses and does not switch it. The position form stores
// just two points, so any roll in the matrix is dropped. With the position at (0, 5, 0) and a z
// row of (0, 0, 1), the target becomes (0, 5, -1).
void cVNCameraSystem::CameraInfo::SetMatrix(const cMatrix& m) {
    if (shotState.m_UseViewMatrix) {
        shotState.m_ViewMatrix = m;
        shotState.m_ViewMatrix.xa = cVector(-m.xa.x, -m.xa.y, -m.xa.z, 0.0f);
        shotState.m_ViewMatrix.za = cVector(-m.za.x, -m.za.y, -m.za.z, 0.0f);
    } else {
        shotState.m_Position = m.wa;
        shotState.m_TargetPosition = cVector(m.wa.x - m.za.x, m.wa.y - m.za.y, m.wa.z - m.za.z, 0.0f);
    }
}

void cVNCameraSystem::Init() {
    CameraShotBase::Init(kShotName, false);
}

void cVNCameraSystem::Deinit() {
    if (CameraManager* const manager = CameraManager::GetInstance()) {
        // Another shot could hold the name, so it is unregistered only when it is this one.
        if (manager->GetShotByName(kShotName) == this) {
            manager->UnRegisterShot(this);  // also clears the director's current shot when it is this one
        }
    }
    // This only lets go of the pointers; no transition's Deinit is called from here.
    mCameraShotStateStack = {};
    mCutTransition = {};
    mCameraShotStateStackPosition = 0;
}

void cVNCameraSystem::ChangeCamera(iVNCameraTransiiton* transition) {
    CameraInfo& entry = Current();
    // The clock is left alone so that the outro does not start over. If B is replaced by C while A
    // is leaving, A finishes, C comes in and B is never initialised.
    if (entry.state == CameraInfo::OUTRO) {
        entry.pIntroOutroCameraTransition = transition;  // the outro running goes on towards the new target
        return;
    }
    mLastTime = Now();
    // The transition being left is kept apart from the new one because its Outro must still run
    // over the coming updates. A null new transition is allowed and ends in IDLE.
    entry.pLastIntroOutroCameraTransition = entry.pIntroOutroCameraTransition;
    entry.pIntroOutroCameraTransition = transition;
    entry.state = CameraInfo::OUTRO;
    Register();
}

void cVNCameraSystem::ChangeCamera(const char* name) {
    // Each stack level has its own cut, because the entry keeps pointing at it after this call and
    // a push must not change the cut of the level below.
    cVNCutTransition& cut = mCutTransition[mCameraShotStateStackPosition];
    cut.Set(name);
    ChangeCamera(&cut);
}

bool cVNCameraSystem::PushCamera(iVNCameraTransiiton* transition) {
    if (mCameraShotStateStackPosition + 1 >= kStackSize) {
        return false;
    }
    mLastTime = Now();
    // The new entry starts from the camera now in use, so the push transition begins where the
    // view already is.
    const CameraShotState copy = Current().shotState;
    CameraInfo& next = mCameraShotStateStack[mCameraShotStateStackPosition + 1];
    next.pPushPopCameraTransition = transition;
    next.pIntroOutroCameraTransition = nullptr;
    next.pLastIntroOutroCameraTransition = nullptr;
    next.state = CameraInfo::PUSH;
    next.shotState = copy;
    if (transition != nullptr) {
        // Runs before the position moves up, so during Init Current() is still the entry being
        // covered.
        transition->Init(next.shotState);
    }
    ++mCameraShotStateStackPosition;
    return true;
}

bool cVNCameraSystem::PushCamera(const char* name) {
    // Checked here as well, because at position 3 the cut index below would be 4, past the end of
    // the array.
    if (mCameraShotStateStackPosition + 1 >= kStackSize) {
        return false;
    }
    cVNCutTransition& cut = mCutTransition[mCameraShotStateStackPosition + 1];
    cut.Set(name);
    return PushCamera(&cut);
}

void cVNCameraSystem::PopCamera() {
    mLastTime = Now();
    // Only marks the entry. It stays current until its Outro is done, and UpdateShotState then
    // steps down.
    Current().state = CameraInfo::POP;
    Register();
}

// The transition pointer is kept after the intro ends, since the next change needs it to play the
// outro.
void cVNCameraSystem::RunIntro(CameraInfo& entry, float seconds) {
    if (entry.pIntroOutroCameraTransition == nullptr ||
        entry.pIntroOutroCameraTransition->Intro(entry.shotState, seconds)) {
        entry.state = CameraInfo::IDLE;
    }
}

CameraShotState& cVNCameraSystem::UpdateShotState() {
    m_SkipRenderInterpolation = false;
    CameraInfo& entry = Current();
    const float seconds = SecondsSince(mLastTime);
    switch (entry.state) {
        case CameraInfo::INTRO:
            RunIntro(entry, seconds);
            break;
        case CameraInfo::OUTRO:
            // With nothing to leave, as on the first change, the outro counts as finished at once.
            if (entry.pLastIntroOutroCameraTransition == nullptr ||
                entry.pLastIntroOutroCameraTransition->Outro(entry.shotState, seconds)) {
                if (entry.pLastIntroOutroCameraTransition != nullptr) {
                    entry.pLastIntroOutroCameraTransition->Deinit(entry.shotState);
                }
                entry.pLastIntroOutroCameraTransition = nullptr;
                entry.state = CameraInfo::INTRO;
                // The intro needs its own start time. Otherwise a 2 s outro would already have
                // used up a 1 s intro.
                mLastTime = Now();
                if (entry.pIntroOutroCameraTransition != nullptr) {
                    entry.pIntroOutroCameraTransition->Init(entry.shotState);
                    // Set for this one update, as the view may jump here. The intro then runs at 0
                    // s, so a cut is in place and IDLE within the same call.
                    m_SkipRenderInterpolation = true;
                    RunIntro(entry, 0.0f);
                }
            }
            break;
        case CameraInfo::PUSH:
            if (entry.pPushPopCameraTransition == nullptr ||
                entry.pPushPopCameraTransition->Intro(entry.shotState, seconds)) {
                entry.state = CameraInfo::IDLE;
            }
            break;
        case CameraInfo::POP:
            if (entry.pPushPopCameraTransition == nullptr ||
                entry.pPushPopCameraTransition->Outro(entry.shotState, seconds)) {
                if (entry.pPushPopCameraTransition != nullptr) {
                    entry.pPushPopCameraTransition->Deinit(entry.shotState);
                }
                entry.pPushPopCameraTransition = nullptr;
                entry.state = CameraInfo::IDLE;
                // The bottom entry is never removed; the unsigned position would wrap round below
                // 0.
                if (mCameraShotStateStackPosition > 0) {
                    --mCameraShotStateStackPosition;
                }
            }
            break;
        case CameraInfo::IDLE:
        default:
            break;
    }
    // Looked up again, because after a finished pop the entry above is no longer the current one.
    return Current().shotState;
}

void cVNCameraSystem::Register() {
    CameraManager* const manager = CameraManager::GetInstance();
    if (manager == nullptr) {
        return;
    }
    if (std::strcmp(GetName(), kShotName) != 0) {
        Init();  // a change before the board named the shot
    }
    // The search by name keeps repeated calls from adding the shot twice, which is why the name
    // must be set first.
    if (manager->GetShotByName(kShotName) == nullptr) {
        (void)manager->RegisterShot(this);  // refused when the list is full
    }
    if (manager->GetDirector() != nullptr) {
        manager->GetDirector()->ActivateShot(kShotName, 0.0f, 0);
    }
}

namespace {

// The scene below answers its camera questions through these hooks once the camera system is linked in.
const bool s_HooksInstalled = [] {
    // The flag exists so that its initialiser runs at start-up and fills in the hooks.
    gpCameraSystemIsIdle = [] { return gVNCameraSystem.IsIdle(); };
    gpBoardCameraMatrix = [](cMatrix& out) {
        // Until the first change has registered the shot there is no board camera to report, so
        // the caller gets false and its matrix is not written.
        if (CameraManager* const manager = CameraManager::GetInstance();
            manager == nullptr || manager->GetShotByName(cVNCameraSystem::kShotName) != &gVNCameraSystem) {
            return false;
        }
        out = gVNCameraSystem.Current().GetMatrix();
        return true;
    };
    return true;
}();

}  // namespace
