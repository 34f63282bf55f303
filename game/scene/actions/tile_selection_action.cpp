/*
 * Lets a player point at a square, or at another player's corner, from the overhead camera and
 * leaves the outcome in mResult. A single selection pans up, reads input, fades out, pans down and
 * finishes, with mState telling Trigger and Update which step is due. Multi-select skips the pans
 * and stays in its slot until Close. Tile and corner selection are switched on and off together,
 * and in accounts mode a pick opens the accounts screen instead of ending the action.
 */
#include "game/scene/actions/tile_selection_action.h"

#include "audio/game/audio_interface.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/accounts/accounts_screen.h"
#include "game/rules/board/game_state.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/camera/camera_system.h"
#include "game/scene/message/message_box.h"
#include "game/scene/selection/region_selection.h"

namespace {

// Pan buttons 0-3 move the board camera along world -X, -Z, +X and +Z.
const cVector kPanDirections[4] = {cVector(-1.0f, 0.0f, 0.0f), cVector(0.0f, 0.0f, -1.0f), cVector(1.0f, 0.0f, 0.0f),
                                   cVector(0.0f, 0.0f, 1.0f)};

}  // namespace

void cTileSelectionAction::EnableTileSelection() {
    mTileSelection.Enable(pPlayerState, &mPropertiesInfo, false, mbShowAllPropInfo);
}

void cTileSelectionAction::Init() {
    mResult = kNoResult;
    gVnGameSceneBoard.ChangeToOverheadCamera(false, false, -1);
    // A single selection waits for the camera to rise before it enables anything. Multi-select
    // enables at once, but only if the selection is disabled, so a repeated Init does not restart
    // one already in use.
    if (!mbMultiSelect) {
        SetTrigger(kPanUpSeconds);
        mState = PANNING_UP;
    } else if (mTileSelection.GetState() == cVNGameSceneTileSelection::DISABLED) {
        EnableTileSelection();
        EnableCornerSelection();
    }
    // The order must match the indices that UpdateInputs gives to Pan: 0 left, 1 up, 2 right, 3
    // down.
    mTileSelection.SetPanDirs(kPanDirections[0], kPanDirections[1], kPanDirections[2], kPanDirections[3]);
    mbProcessInputs = true;
}

// Collects the players who may be picked, leaving out the one choosing, the bankrupt and, in the
// QV edition, those without unlocked properties. The list is packed: with four players of whom one
// is bankrupt, the two candidates take entries 0 and 1. Without a game state an empty list is
// passed on.
void cTileSelectionAction::EnableCornerSelection() {
    mOtherPlayers = Vant::sPlayerChoiceInfo{};
    if (mpGameState != nullptr) {
        const std::uint32_t count = mpGameState->GetNumPlayers();
        for (std::uint32_t i = 0; i < count && mOtherPlayers.m_NumPlayers < 4; ++i) {
            Vant::cVNPlayerState* player = mpGameState->GetPlayer(i);
            if (player == pPlayerState || player->GetPlayerStatus() == Vant::ePS_Bankrupt) {
                continue;
            }
            if (gVnGameSceneBoard.IsQVEdition() && player->CalcNumUnlockedOwnedProperties() <= 0) {
                continue;
            }
            mOtherPlayers.m_pPlayers[static_cast<std::size_t>(mOtherPlayers.m_NumPlayers++)] = player;
        }
    }
    cVNGameSceneCornerSelection::StartSelectingPlayer(pPlayerState, mOtherPlayers);
}

// Acts only at the end of a pan and ignores a trigger that arrives in any other state, such as
// after Close has reset mState.
void cTileSelectionAction::Trigger() {
    if (mState == PANNING_UP) {
        EnableTileSelection();
        EnableCornerSelection();
        mState = NONE;
    } else if (mState == PANNING_DOWN) {
        mTileSelection.Disable();
        cVNGameSceneCornerSelection::StopSelectingPlayer();
        mState = NONE;
        SetFinished(0.0f);
    }
}

void cTileSelectionAction::Update(const cTime& time) {
    cVNGameSceneCornerSelection::mbActiveSelection = mbProcessInputs;
    if (mbProcessInputs) {
        mTileSelection.Update(time);
    }
    // The corner index is also checked against the player count: in a two-player game corners 2
    // and 3 highlight nothing.
    if (cVNGameSceneCornerSelection::HasValidSelectedCorner() && mpGameState != nullptr &&
        static_cast<std::uint32_t>(cVNGameSceneCornerSelection::mCurrentlySelectedCorner) <
            mpGameState->GetNumPlayers()) {
        mTileSelection.HighlightPlayerProperties(
            mpGameState->GetPlayer(static_cast<std::uint32_t>(cVNGameSceneCornerSelection::mCurrentlySelectedCorner)));
    } else {
        mTileSelection.HighlightPlayerProperties(nullptr);
    }
    // Highlights keep following the corner while the camera moves, but input and the end of the
    // fade wait until it rests.
    if (!gVNCameraSystem.IsIdle()) {
        return;
    }
    if (mState == NONE && mbProcessInputs) {
        UpdateInputs();
    } else if (mState == FADING_OUT && mTileSelection.HasFinishedFadeOut() &&
               !Vant::gVNGameSceneMessageBox.IsMessagePopupDisplayed()) {
        // mState stays at FADING_OUT on this path, so no further input is read.
        if (mbMultiSelect) {
            mTileSelection.Disable();
            cVNGameSceneCornerSelection::StopSelectingPlayer();  // stays in its slot until Close
        } else {
            mState = PANNING_DOWN;
            SetTrigger(&cVNAction::CameraWaitCallback);
        }
    }
}

void cTileSelectionAction::UpdateInputs() {
    // Panning uses the held state of the buttons and goes on while one is down; zoom and accept
    // below use presses.
    switch (GetPlayerButtonState(pPlayerState)) {
        case PanLeft:
            mTileSelection.Pan(0, 1.0f);
            break;
        case PanUp:
            mTileSelection.Pan(1, 1.0f);
            break;
        case PanRight:
            mTileSelection.Pan(2, 1.0f);
            break;
        case PanDown:
            mTileSelection.Pan(3, 1.0f);
            break;
        default:
            break;
    }
    if (!gVnGameSceneBoard.IsQVEdition() && cFeAccounts2::msExitPending && mbCanExit && !cFeAccounts2::msExternalExit) {
        // Setting this flag makes the exit run only once. The early return keeps an Accept in the
        // same pass from replacing kExited with a square.
        cFeAccounts2::msExternalExit = true;
        mResult = kExited;
        mTileSelection.EnableFadeOut();
        mState = FADING_OUT;
        return;
    }
    // Read before the zoom: an Accept that zooms out still picks the square it pointed at.
    const std::int32_t selected = mTileSelection.mFinalSelectedTileIndex;
    const bool tileSelected = selected != -1;
    const Input pressed = GetPlayerButtonPress(pPlayerState);
    if (pressed == Zoom) {
        mTileSelection.ToggleZoomLevel();
        cFeAccounts2::CheckButtonsOnZoomToggle(mTileSelection.GetZoom().zoomLevel != 0);
    } else if (pressed == Accept && mTileSelection.GetZoom().zoomLevel != 0) {
        mTileSelection.ToggleZoomLevel();
        const bool zoomedIn = mTileSelection.GetZoom().zoomLevel != 0;
        if (mbAccountsMode && tileSelected && !cFeAccounts2::IsTradingMode()) {
            cFeAccounts2::SetZoomedIn(zoomedIn);
        } else {
            cFeAccounts2::CheckButtonsOnZoomToggle(zoomedIn);
            mTileSelection.ShowPropertyInfoOverPointer();
        }
    }
    if (tileSelected && pressed == Accept) {
        gAudioInterface.PlaySFX(&Sounds::SFX::GUI::g_Select, false);
        mResult = selected;
        mbTileSelected = true;
        mTileSelection.FinishSelectFeedback();
        if (mbAccountsMode) {
            // Held property information blocks opening the accounts, except while trading, and a
            // region overlay always blocks it.
            if (!(mTileSelection.mbHoldPropInfo && !cFeAccounts2::IsTradingMode()) &&
                !cVNGameSceneRegionSelection::OverlayUp()) {
                cFeAccounts2::Enable(mResult);
            }
        } else if (!mbMultiSelect) {
            mTileSelection.EnableFadeOut();
            mState = FADING_OUT;
        }
    }
    // Comes after the Accept handling, so a hold still counts for a press in this pass and is
    // released only afterwards.
    if (tileSelected && mbAccountsMode && mTileSelection.mbHoldPropInfo && !cFeAccounts2::msExternalEnabled) {
        mTileSelection.mbHoldPropInfo = false;
    }
}

void cTileSelectionAction::Render(sRenderScene& scene, const cTime& time) {
    if (mbProcessInputs) {
        mTileSelection.Render(scene, time);
    }
}

// Ends the selection at once, without fade or pan. The result is set even when the action is not
// active, so a caller reading mResult still sees an exit.
void cTileSelectionAction::Close() {
    mResult = kExited;
    if (!IsActive()) {
        return;
    }
    mTileSelection.Disable();
    cVNGameSceneCornerSelection::StopSelectingPlayer();
    mState = NONE;
    SetFinished(0.0f);
}

void cTileSelectionAction::Deinit() {
    if (FEInterface* fe = gFEngManager.mpFEInterface) {
        // The pointer is switched off while the player is still known; pPlayerState is cleared
        // just below, so it has to be set again before the next start.
        if (pPlayerState != nullptr) {
            fe->SetPointerEnabled(pPlayerState->GetPlayerID(), false);
        } else {
            fe->SetCurrentPointerEnabled(false);
        }
    }
    pPlayerState = nullptr;
    mTileSelection.Disable();
    cVNGameSceneCornerSelection::StopSelectingPlayer();
    mState = NONE;
}
