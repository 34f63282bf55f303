/*
 * Runs three scene actions: choosing a trade partner, a human's pick of a die and a forced pick by
 * value. Each starts in Init, moves on in Update and ends through SetFinished, leaving its answer
 * in mResult. The partner choice waits for the trading screen to fill in a player id. Both die
 * actions work on the board's shared dice: they send the chosen one flying, hide the rest and
 * finish when it reaches the corner.
 */
#include "game/scene/selection/selection_actions.h"

#include "audio/game/audio_interface.h"
#include "frontend/screens/accounts/first_trading.h"
#include "frontend/screens/hud/player_corners.h"
#include "frontend/screens/hud/prop_info.h"
#include "frontend/screens/vantor_feng.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/camera/camera_system.h"
#include "game/scene/dice/die.h"
#include "game/scene/events/game_scene_manager.h"

namespace {

// The player's corner panel lights and the scene hears whose turn it is.
void HighlightPlayer(const Vant::cVNPlayerState* player) {
    cPlayerCorners::SetCurrentPlayerHighlightIndex(PlayerIdOf(player));
    Vant::cVNGameSceneManager::m_Manager.TriggerEvent(Vant::eVNE_HighlightPlayer, PlayerIdOf(player), nullptr, nullptr);
}

cVNBoardDie* FirstDice() {
    // Callers index onward from this pointer, so the board must keep its dice next to each other
    // in memory.
    return &gVnGameSceneBoard.GetDie(0);
}

}  // namespace

bool IsDieOffered(const cVNBoardDie& die) {
    // The entity is tested first, so the isOff hook is not asked about a die without one.
    if (die.m_pEntity == nullptr) {
        return false;
    }
    return gDieSelectionHooks.isOff == nullptr || !gDieSelectionHooks.isOff(die);
}

void cPlayerSelectionAction::Init() {
    mState = PANNING_UP;
    mResult = -1;
    gVnGameSceneBoard.ChangeToOverheadCamera(false, false, -1);
    mPropertiesInfo = Vant::sPropertyChoiceInfo{};
    // The trading screen waits for this trigger; Trigger opens it while the state is still
    // PANNING_UP.
    SetTrigger(kPanUpSeconds);
}

void cPlayerSelectionAction::Trigger() {
    if (mState == PANNING_UP) {
        cFePropInfo::Create();
        VantorFEng::PushPackage(kPackage, VantorFEng::DetermineControlMask(), nullptr, nullptr);
        // From here NONE means that the screen is up and Update may accept a choice.
        mState = NONE;
    } else if (mState == PANNING_DOWN) {
        mState = NONE;
        SetFinished(0.0f);
    }
}

void cPlayerSelectionAction::Update(const cTime& /*time*/) {
    if (!gVNCameraSystem.IsIdle()) {
        return;
    }
    // The trading screen reports its choice through mToPlayerID, where -1 stands for none. A
    // trigger still pending holds the choice back.
    if (mState == NONE && cFeTrading::smTradingData.mToPlayerID != -1 && !mTrigger.active) {
        gAudioInterface.PlaySFX(&Sounds::SFX::GUI::g_Select, false);
        mResult = cFeTrading::smTradingData.mToPlayerID;
        SetFinished(0.0f);
    } else if (mState == FADING_OUT) {
        mState = NONE;
        SetFinished(0.0f);
    }
}

void cPlayerSelectionAction::Close() {
    mState = NONE;
    if (IsActive()) {
        SetFinished(0.0f);
    }
}

void cDieSelectionAction::Init() {
    mResult = -1;
    cVNBoardDie* dice = FirstDice();
    cVNBoardDie::ShowIfNotUsed(dice, kNumDice);
    cVNBoardDie* candidates[kNumDice] = {};
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < kNumDice; ++i) {
        if (IsDieOffered(dice[i])) {
            // The offered dice are packed together: if dice 0 and 2 qualify, they become
            // candidates 0 and 1 with count 2. A position in this list is therefore not a die
            // number.
            candidates[count++] = &dice[i];
        }
    }
    mDieSelection.EnableSelection(pPlayerState, candidates, count);
    mState = SELECTING;
    mpSelectedDie = nullptr;
    HighlightPlayer(pPlayerState);
}

void cDieSelectionAction::Update(const cTime& time) {
    mDieSelection.Update(time);
    if (mState == SELECTING) {
        // The selection was updated just above, so the press applies to the die pointed at in this
        // step.
        if (mDieSelection.CurrentlySelectedDieAvailable() && GetPlayerButtonPress(pPlayerState) == Accept) {
            cVNBoardDie* die = mDieSelection.CurrentlySelectedDie();
            mResult = die->GetResult();
            mpSelectedDie = die;
            die->Fly(PlayerIdOf(pPlayerState), gVnGameSceneBoard.GetView());
            mDieSelection.Disable();
            // Hide covers all four dice, the picked one included, so ShowDie has to follow it to
            // keep the flying die in view.
            cVNBoardDie::Hide(FirstDice(), kNumDice);
            die->ShowDie();
            mState = FLYING;
        }
    } else if (mpSelectedDie != nullptr && mpSelectedDie->m_State == cVNBoardDie::DIESTATE_AT_CORNER_DEALING_TOKENS &&
               !mTrigger.active) {
        SetFinished(0.0f);
    }
}

void cDieSelectionAction::Render(sRenderScene& scene, const cTime& time) {
    mDieSelection.Render(scene, time);
}

void cDieSelectionAction::Close() {
    if (!IsActive()) {
        return;
    }
    // mResult is left alone, so closing before a pick reports the -1 set by Init.
    mDieSelection.Disable();
    mState = SELECTING;
    SetFinished(0.0f);
}

void cDieSelectionAction::Deinit() {
    mpSelectedDie = nullptr;
    // After a pick Update has already called Disable, so it must tolerate being called again.
    mDieSelection.Disable();
}

void cForcedDieSelection::Init() {
    cVNBoardDie* dice = FirstDice();
    cVNBoardDie::ShowIfNotUsed(dice, cDieSelectionAction::kNumDice);
    mpSelectedDie = nullptr;
    for (std::int32_t i = 0; i < cDieSelectionAction::kNumDice; ++i) {
        cVNBoardDie& die = dice[i];
        // mResult is an input here and is not reset. With values 3, 5, 5, 1 and mResult 5, die 1
        // is taken and the break leaves die 2 alone.
        if (!IsDieOffered(die) || die.GetResult() != mResult) {
            continue;
        }
        mpSelectedDie = &die;
        // The effect is requested directly because EnableSelected merely sets the selection's
        // state and ignores the die it is given.
        if (gDieSelectionHooks.highlight != nullptr) {
            gDieSelectionHooks.highlight(die, PlayerIdOf(pPlayerState));
        }
        die.Fly(PlayerIdOf(pPlayerState), gVnGameSceneBoard.GetView());
        cVNBoardDie::Hide(dice, cDieSelectionAction::kNumDice);
        die.ShowDie();
        mDieSelection.EnableSelected(&die);
        Vant::cVNGameSceneManager::m_Manager.TriggerEvent(Vant::eVNE_HighlightPlayer, PlayerIdOf(pPlayerState), nullptr,
                                                          nullptr);
        break;
    }
    // Outside the loop, so the player's corner lights up even when no die matched.
    cPlayerCorners::SetCurrentPlayerHighlightIndex(PlayerIdOf(pPlayerState));
}

void cForcedDieSelection::Update(const cTime& /*time*/) {
    // The die's own state drives the ending; this action does not step mDieSelection.
    if (mpSelectedDie != nullptr && mpSelectedDie->m_State == cVNBoardDie::DIESTATE_AT_CORNER_DEALING_TOKENS &&
        !mTrigger.active) {
        SetFinished(0.0f);
    }
}
