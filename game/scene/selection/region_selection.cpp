/*
 * Keeps track of which box lies under one player's pointer and rumbles that player's controller
 * when the pointer moves onto a new one. Init binds the player and empties the list, so regions
 * have to be added after it; Deinit releases the player and undoes the pointer change. Render
 * makes the pick and only requests a rumble through mRumbleWanted, while Update starts the motor
 * and times it. Between Deinit and the next Init both leave the selection alone.
 */
#include "game/scene/selection/region_selection.h"

#include "framework/modules/render_scene.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/accounts/accounts_screen.h"
#include "frontend/screens/accounts/calculator.h"
#include "game/rules/board/player_state.h"
#include "input/input_manager.h"
#include "render/shader/render_region.h"
#include "render/shader/render_region_manager.h"

cVNGameSceneRegionSelection gVNGameSceneRegionSelection;

void ActiveRenderRegionSize(float& w, float& h) {
    w = 0.0f;
    h = 0.0f;
    // The index is checked at both ends before the list is read; otherwise the size stays 0 x 0.
    const long active = RenderRegionManager::active_RenderRegion;
    if (active >= 0 && active < RenderRegionManager::kMaxRegions) {
        w = static_cast<float>(RenderRegionManager::RenderRegionList[active].VirtualWidth);
        h = static_cast<float>(RenderRegionManager::RenderRegionList[active].VirtualHeight);
    }
}

std::int32_t PlayerIdOf(const Vant::cVNBasePlayer* player) {
    return player != nullptr ? player->GetPlayerID() : -1;
}

namespace {

FEInterface* Interface() {
    return gFEngManager.mpFEInterface;
}

}  // namespace

cVNGameSceneRegionSelection::cVNGameSceneRegionSelection() {
    mLastViewProj.BuildIdentity();
    // Room for the usual load up front. The list can still grow past it, and a reference from
    // GetSelectedRegion does not survive such growth.
    mRegionSelectionList.reserve(kRegionsInPlace);
}

std::int32_t cVNGameSceneRegionSelection::Controller() const {
    return mpPlayerSelecting != nullptr
               ? InputManager::GetControllerIndexFromPlayerIndex(mpPlayerSelecting->GetPlayerID())
               : -1;
}

bool cVNGameSceneRegionSelection::OverlayUp() {
    return cFeAccounts2::msbPopupUp || cFeCalculator::smbActive || cFeAccounts2::mspActiveScript != nullptr;
}

void cVNGameSceneRegionSelection::Init(Vant::cVNBasePlayer* player, const DigitalControlsMoveType moveType,
                                       const bool rumbleOnActive, const bool /*centrePointer*/) {
    mRegionSelectionList.clear();
    mRumbleOnActive = rumbleOnActive;
    mDigitalControlsMoveType = moveType;
    mpPlayerSelecting = player;
    mAcquired = true;
    mbResetPointer = false;
    mRumbleWanted = false;
    // The virtual pointer and centring the pointer do nothing on this platform.
    FEInterface* fe = Interface();
    // The pointer is switched on, and marked for switching off in Deinit, only if it was off. One
    // that was already on is left as it was found.
    if (fe != nullptr && player != nullptr && !fe->GetPointerEnabled(player->GetPlayerID())) {
        fe->SetPointerEnabled(player->GetPlayerID(), true);
        mbResetPointer = true;
    }
    // With both indices at -1, the first box pointed at counts as a change and may rumble.
    m_iCurrentlySelectedRegion = -1;
    m_iPreviouslySelectedRegion = -1;
    mRumbleTimer.Stop();
    mCurrentlyRumbling = false;
}

void cVNGameSceneRegionSelection::Deinit() {
    if (!mAcquired) {
        return;
    }
    FEInterface* fe = Interface();
    if (mbResetPointer) {
        if (fe != nullptr && mpPlayerSelecting != nullptr) {
            fe->SetPointerEnabled(mpPlayerSelecting->GetPlayerID(), false);
        }
        mbResetPointer = false;
    }
    // This has to come before the player is cleared: FinishSelectFeedback finds the controller
    // through mpPlayerSelecting and could not stop the motor afterwards.
    if (mCurrentlyRumbling) {
        FinishSelectFeedback();
    }
    mpPlayerSelecting = nullptr;
    m_iCurrentlySelectedRegion = -1;
    mAcquired = false;
}

void cVNGameSceneRegionSelection::Update() {
    if (!mAcquired) {
        return;
    }
    FEInterface* fe = Interface();
    // In virtual pointer mode the pointer is switched back on if it was turned off since the last
    // step, and Deinit then owes the switch-off.
    if (mDigitalControlsMoveType == DCMT_VIRTUAL_POINTER && fe != nullptr && mpPlayerSelecting != nullptr &&
        !fe->GetPointerEnabled(mpPlayerSelecting->GetPlayerID())) {
        fe->SetPointerEnabled(mpPlayerSelecting->GetPlayerID(), true);
        mbResetPointer = true;
    }
    const std::int32_t controller = Controller();
    // Several render passes may have asked since the last step; the flag folds them into one
    // rumble.
    if (mRumbleWanted) {
        mRumbleTimer.Start(kRumbleSeconds);
        InputManager::DoRumble(controller, kRumbleSeconds, kRumbleStrength, false);
        mCurrentlyRumbling = true;
        mRumbleWanted = false;
    }
    if (mCurrentlyRumbling && controller >= 0) {
        (void)mRumbleTimer.Update();
        if (mRumbleTimer.m_Time <= 0.0f) {
            mCurrentlyRumbling = false;  // the motor stops by its own duration
            mRumbleTimer.Stop();
        }
    }
}

void cVNGameSceneRegionSelection::Render(const sRenderScene& scene) {
    const sRenderView& view = scene.mViews[0];
    if (mAcquired) {
        const bool overlay = OverlayUp();
        if (!overlay) {
            // The old index is saved before the new pick overwrites it. Moving from box 3 to box 5
            // gives previous 3 and current 5 for one pass; on the next pass both are 5 and nothing
            // is requested.
            m_iPreviouslySelectedRegion = m_iCurrentlySelectedRegion;
            m_iCurrentlySelectedRegion = GetPointedAtRegion(view.mCam, mRegionSelectionList);
            // HasValidSelectedRegion must stay ahead of GetSelectedRegion, which would index the
            // list with -1. A box entered while the motor still runs gets no rumble of its own, as
            // the change is gone by the next pass.
            if (mRumbleOnActive && !mCurrentlyRumbling && HasValidSelectedRegion() && HasValidRegionChanged() &&
                Controller() >= 0 && GetSelectedRegion().rumbleOver) {
                mRumbleWanted = true;
            }
        } else {
            // Dropping the selection means that the box under the pointer counts as newly entered
            // once the overlay closes.
            m_iCurrentlySelectedRegion = -1;
        }
    }
    // Stored even when no player is selecting, so GetLastViewProj follows the latest pass.
    mLastViewProj = view.mViewProjMat;
}

void cVNGameSceneRegionSelection::FinishSelectFeedback() {
    if (!mCurrentlyRumbling) {
        return;
    }
    const std::int32_t controller = Controller();
    if (controller >= 0) {
        InputManager::StopRumble(static_cast<std::uint8_t>(controller));
    }
    mRumbleTimer.Stop();
    mCurrentlyRumbling = false;
}

void cVNGameSceneRegionSelection::SetWorldDirections(const cVector& left, const cVector& up, const cVector& right,
                                                     const cVector& down) {
    mMoveDirectionLeft = left;
    mMoveDirectionUp = up;
    mMoveDirectionRight = right;
    mMoveDirectionDown = down;
}

std::int32_t cVNGameSceneRegionSelection::GetPointedAtRegion(const cCamera& camera,
                                                             const std::vector<SelectRegion>& list) const {
    FEInterface* fe = Interface();
    const cVNGameScenePointer* pointer =
        fe != nullptr && mpPlayerSelecting != nullptr ? fe->GetPointer(mpPlayerSelecting->GetPlayerID()) : nullptr;
    // No front end, no selecting player or no pointer all end as "nothing pointed at".
    if (pointer == nullptr) {
        return -1;
    }
    float w = 0.0f;
    float h = 0.0f;
    // The pointer position is measured against the region being drawn, so the result depends on
    // which render region is active at the call.
    ActiveRenderRegionSize(w, h);
    cVector start;
    cVector dir;
    PointerRay(camera, pointer->GetPosition().x, pointer->GetPosition().y, w, h, start, dir);
    return PickRegion(start, dir, list);
}
