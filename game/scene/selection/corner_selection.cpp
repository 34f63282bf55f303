/*
 * Turns the position of the selecting player's pointer into a screen corner from 0 to 3, or -1,
 * and checks it against the players on offer. StartSelectingPlayer stores the offered list and
 * opens the region pick, SimUpdate advances that pick, and StopSelectingPlayer clears both. Each
 * render pass works out the corner again and tells the player panels which one to light. The
 * stored corner is static and shared by all callers, so the validity test and the highlight are
 * only as fresh as the last time it was computed.
 */
#include "game/scene/selection/corner_selection.h"

#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/hud/player_corners.h"
#include "game/rules/board/game_state.h"
#include "game/rules/board/player_state.h"
#include "game/rules/vantor.h"
#include "game/scene/board/game_scene_board.h"

cVNGameSceneRegionSelection cVNGameSceneCornerSelection::msRegionSelection;
cVNGameSceneCornerSelection gVNGameSceneCornerSelection;

eCallResult cVNGameSceneCornerSelection::Init() {
    mCornerWidth = kCornerWidth;
    mCornerHeight = kCornerHeight;
    // The static copies are what GetPointedAtCorner reads, as it has no instance; a later change
    // to the members alone would not reach it.
    msCornerWidth = mCornerWidth;
    msCornerHeight = mCornerHeight;
    mCurrentlySelectedCorner = -1;
    mbActiveSelection = false;
    mpPlayerSelecting = nullptr;
    return eCALL_SUCCESS;
}

eCallResult cVNGameSceneCornerSelection::DeInit() {
    Reset();
    return eCALL_SUCCESS;
}

// Runs the full stop only for an active pick. Otherwise it just drops the player, which
// SetSelectingPlayer can set without a pick, and the stored corner is kept.
void cVNGameSceneCornerSelection::Reset() {
    if (mbActiveSelection) {
        StopSelectingPlayer();
    } else {
        mpPlayerSelecting = nullptr;
    }
}

void cVNGameSceneCornerSelection::StartSelectingPlayer(Vant::cVNBasePlayer* player,
                                                       const Vant::sPlayerChoiceInfo& choice) {
    // Holding the count between 0 and 4 keeps the loop in HasValidSelectedCorner inside the array.
    mPlayerSelectionList.iNumPlayers = choice.m_NumPlayers < 0 ? 0 : choice.m_NumPlayers;
    if (mPlayerSelectionList.iNumPlayers > static_cast<std::int32_t>(mPlayerSelectionList.pPlayers.size())) {
        mPlayerSelectionList.iNumPlayers = static_cast<std::int32_t>(mPlayerSelectionList.pPlayers.size());
    }
    mPlayerSelectionList.pPlayers = choice.m_pPlayers;
    mbActiveSelection = true;
    // The region pick also remembers the player: GetPointedAtCorner asks it, not
    // mpPlayerSelecting, whose pointer to read.
    msRegionSelection.Init(player, DCMT_VIRTUAL_POINTER, true, false);
    mpPlayerSelecting = player;
}

void cVNGameSceneCornerSelection::StopSelectingPlayer() {
    mbActiveSelection = false;
    msRegionSelection.Deinit();
    mpPlayerSelecting = nullptr;
    mPlayerSelectionList.iNumPlayers = 0;
    mCurrentlySelectedCorner = -1;
}

eCallResult cVNGameSceneCornerSelection::SimUpdate(const cTime& /*time*/) {
    if (mbActiveSelection) {
        msRegionSelection.Update();
    }
    return eCALL_SUCCESS;
}

// Both axes must pass their threshold, so a cross through the middle of the screen belongs to no
// corner. With sizes 0.4 and 0.6, (-0.5, -0.7) gives 0, while (-0.5, 0.5) gives -1 because 0.5 is
// not beyond 0.6.
std::int32_t cVNGameSceneCornerSelection::CornerAt(const float nx, const float ny, const float cornerWidth,
                                                   const float cornerHeight) {
    if (nx < -cornerWidth && ny < -cornerHeight) {
        return 0;
    }
    if (nx > cornerWidth && ny < -cornerHeight) {
        return 1;
    }
    if (nx < -cornerWidth && ny > cornerHeight) {
        return 2;
    }
    if (nx > cornerWidth && ny > cornerHeight) {
        return 3;
    }
    return -1;
}

std::int32_t cVNGameSceneCornerSelection::GetPointedAtCorner() {
    FEInterface* fe = gFEngManager.mpFEInterface;
    Vant::cVNBasePlayer* player = msRegionSelection.GetSelectingPlayer();
    const cVNGameScenePointer* pointer =
        fe != nullptr && player != nullptr ? fe->GetPointer(player->GetPlayerID()) : nullptr;
    if (pointer == nullptr) {
        return -1;
    }
    float w = 0.0f;
    float h = 0.0f;
    ActiveRenderRegionSize(w, h);
    // Guards the divisions below against a render region without a size.
    if (w <= 0.0f || h <= 0.0f) {
        return -1;
    }
    // Maps pixels to -1..+1. In a 640 by 480 region, the point (64, 432) becomes (-0.8, 0.8),
    // which is corner 2 with the default sizes.
    const float nx = 2.0f * (pointer->GetPosition().x / w - 0.5f);
    const float ny = 2.0f * (pointer->GetPosition().y / h - 0.5f);
    return CornerAt(nx, ny, msCornerWidth, msCornerHeight);
}

std::int32_t cVNGameSceneCornerSelection::GetCurrentlySelectedCorner() {
    mCurrentlySelectedCorner = GetPointedAtCorner();
    return mCurrentlySelectedCorner;
}

bool cVNGameSceneCornerSelection::HasValidSelectedCorner() {
    if (mCurrentlySelectedCorner == -1) {
        return false;
    }
    // With no pick running there is no list to check, so any pointed corner counts and its panel
    // can still light up.
    if (!mbActiveSelection) {
        return true;
    }
    for (std::int32_t i = 0; i < mPlayerSelectionList.iNumPlayers; ++i) {
        const Vant::cVNBasePlayer* player = mPlayerSelectionList.pPlayers[static_cast<std::size_t>(i)];
        // Corner numbers are compared directly with player IDs: corner n belongs to the player
        // whose ID is n.
        if (player != nullptr && player->GetPlayerID() == mCurrentlySelectedCorner) {
            return true;
        }
    }
    return false;
}

std::int32_t cVNGameSceneCornerSelection::HighlightIndex() {
    if (!HasValidSelectedCorner()) {
        return -1;
    }
    // In a Classic game the players out of the game keep their panels dark.
    const Vant::cVNGameState* state = gVantor.GetGameState();
    // The validity test above has ruled out -1, so the cast is sound. A corner beyond the player
    // count skips the status check.
    if (!gVnGameSceneBoard.IsQVEdition() && state != nullptr &&
        static_cast<std::uint32_t>(mCurrentlySelectedCorner) < state->GetNumPlayers()) {
        const Vant::ePlayerStatus status =
            state->GetPlayer(static_cast<std::uint32_t>(mCurrentlySelectedCorner))->GetPlayerStatus();
        if (status == Vant::ePS_Bankrupt || status == Vant::ePS_Inactive) {
            return -1;
        }
    }
    return mCurrentlySelectedCorner;
}

eCallResult cVNGameSceneCornerSelection::RenderUpdate(sRenderScene& scene, const cTime& /*time*/) {
    if (mbActiveSelection) {
        msRegionSelection.Render(scene);
    }
    // The corner must be stored before HighlightIndex reads it. This runs without a pick too, and
    // passes -1 when no panel should be lit.
    mCurrentlySelectedCorner = GetPointedAtCorner();
    cPlayerCorners::OverrideCurrentPlayerHighlightIndex(HighlightIndex());
    return eCALL_SUCCESS;
}
