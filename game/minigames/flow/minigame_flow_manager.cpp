/*
 * Steps the stand-alone mini-game mode through choosing the number of players, choosing a game and
 * playing it. A member function pointer holds the rule for the next step, and SetState does the
 * work of entering a state: switching packages or launching the game. Going back restores a state
 * together with its rule from a small stack. Update notices when the game is gone and steps on to
 * the choice of game.
 */
#include "game/minigames/flow/minigame_flow_manager.h"

#include "audio/game/audio_interface.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/vantor_feng.h"
#include "game/minigames/manager/minigame_manager.h"
#include "game/rules/vantor.h"
#include "input/input_manager.h"

cMiniGameFlowManager gMiniGameFlowManager;

namespace {

// The stand-alone mode as the manager and the pause menu see it: the pause menu's quit of a game in this
// mode goes back to the choice of game rather than ending a board game.
void SetMiniGameOnlyMode(bool on) {
    gMiniGameManager.mbIsMinigameOnlyMode = on;
    gMiniGameManager.mData.mbInMiniGame = on;
}

}  // namespace

void cMiniGameFlowManager::Create() {
    meCurrentFlowState = eMiniGameFlowState_None;
    // With no rule set, GoToNextStateInFlow does nothing until Init has run.
    mfpGoToNextStateInFlow = nullptr;
    meQuitToFlowState = eMiniGameFlowState_None;
    mfpQuitToStateInFlow = nullptr;
    muCurrentDepthInBackStack = 0;
}

void cMiniGameFlowManager::Init() {
    gVantor.m_State = Vantor::MINIGAMES_ONLY;
    SetMiniGameOnlyMode(true);
    meCurrentFlowState = eMiniGameFlowState_None;
    muCurrentDepthInBackStack = 0;
    // The rule and the None state must both be in place before the step below, which opens the
    // player-count menu only from None.
    mfpGoToNextStateInFlow = &cMiniGameFlowManager::GoToNextStateInFlowInitialMenus;
    GoToNextStateInFlow();
}

void cMiniGameFlowManager::GoToNextStateInFlow() {
    if (mfpGoToNextStateInFlow != nullptr) {
        (this->*mfpGoToNextStateInFlow)();
    }
}

void cMiniGameFlowManager::GoToNextStateInFlowInitialMenus() {
    if (meCurrentFlowState == eMiniGameFlowState_None) {
        SetState(eMiniGameFlowState_SelectNumPlayers);
    } else if (meCurrentFlowState == eMiniGameFlowState_SelectNumPlayers) {
        // Saves the rule with the state, since the rule changes two lines down and the
        // player-count menu only advances under this one.
        PushOnBackStack(eMiniGameFlowState_SelectNumPlayers, &cMiniGameFlowManager::GoToNextStateInFlowInitialMenus);
        SetState(eMiniGameFlowState_SelectMiniGame);
        mfpGoToNextStateInFlow = &cMiniGameFlowManager::GoToNextStateInFlowSinglePlay;
    }
}

void cMiniGameFlowManager::GoToNextStateInFlowSinglePlay() {
    if (meCurrentFlowState == eMiniGameFlowState_SelectMiniGame) {
        // Set before entering the game; SetState clears the quit target only when leaving
        // PlayGame, so it survives this call.
        meQuitToFlowState = eMiniGameFlowState_SelectMiniGame;
        mfpQuitToStateInFlow = &cMiniGameFlowManager::GoToNextStateInFlowSinglePlay;
        SetState(eMiniGameFlowState_PlayGame);
    } else if (meCurrentFlowState == eMiniGameFlowState_PlayGame) {
        // The back stack is untouched by playing, so going back from here still leads to the
        // player-count menu.
        SetState(eMiniGameFlowState_SelectMiniGame);
    }
}

void cMiniGameFlowManager::GoBackInFlow() {
    if (muCurrentDepthInBackStack > 0) {
        const std::uint32_t top = muCurrentDepthInBackStack - 1;
        // The entry is read before it is popped: at depth 1 the top is index 0, and the depth then
        // falls to 0.
        SetState(maeBackStack[top]);
        mfpGoToNextStateInFlow = mafpBackStackFlowFunctionPointers[top];
        PopOffBackStack();
        return;
    }
    // With nothing left to go back to, the stand-alone mode itself ends and control returns to the
    // front end.
    SetMiniGameOnlyMode(false);
    VantorFEng::SwitchPackage(kLeavePackage);
    gVantor.m_State = Vantor::FRONTEND;
}

void cMiniGameFlowManager::QuitToQuitStateInFlow() {
    // Must come before SetState, which nulls mfpQuitToStateInFlow when leaving a game. The state
    // is passed by value, so clearing its member does no harm.
    mfpGoToNextStateInFlow = mfpQuitToStateInFlow;
    SetState(meQuitToFlowState);
}

void cMiniGameFlowManager::Update(const cTime*) {
    // A game being torn down (its fade-out) is still current: the flow waits for it to be gone.
    if (meCurrentFlowState == eMiniGameFlowState_PlayGame && gMiniGameManager.CurrentGame() == nullptr) {
        GoToNextStateInFlow();
    }
}

void cMiniGameFlowManager::PushOnBackStack(const eMiniGameFlowState state, const FlowFunction function) {
    // A push onto a full stack is dropped, which keeps the write inside the arrays.
    if (muCurrentDepthInBackStack >= kBackStackSize) {
        return;
    }
    maeBackStack[muCurrentDepthInBackStack] = state;
    mafpBackStackFlowFunctionPointers[muCurrentDepthInBackStack] = function;
    ++muCurrentDepthInBackStack;
}

void cMiniGameFlowManager::PopOffBackStack() {
    if (muCurrentDepthInBackStack > 0) {
        --muCurrentDepthInBackStack;
    }
}

void cMiniGameFlowManager::SetState(const eMiniGameFlowState state) {
    // Read before the state is overwritten, because the choice between push and switch below also
    // depends on it.
    const bool fromGame = meCurrentFlowState == eMiniGameFlowState_PlayGame;
    if (fromGame) {
        // The quit target belongs to the game being left.
        meQuitToFlowState = eMiniGameFlowState_None;
        mfpQuitToStateInFlow = nullptr;
        if (FEInterface* fe = gFEngManager.mpFEInterface) {
            fe->SetCurrentPointerToGeneric();
            fe->SetCurrentPointerEnabled(true);
        }
        gAudioInterface.PlayMusic(&Sounds::Music::g_FrontendLong);
    }
    meCurrentFlowState = state;
    if (state == eMiniGameFlowState_SelectNumPlayers || state == eMiniGameFlowState_SelectMiniGame) {
        const char* package = kaStatePackages[state];
        // Entering the game popped a package, so the menu is pushed on return; between two menus
        // the package is switched instead.
        if (fromGame) {
            VantorFEng::PushPackage(package, VantorFEng::DetermineControlMask(), nullptr, nullptr);
        } else {
            VantorFEng::SwitchPackage(package);
        }
    } else if (state == eMiniGameFlowState_PlayGame) {
        VantorFEng::PopPackage(static_cast<FEPackage*>(nullptr));
        cMiniGameManagerData& data = gMiniGameManager.mData;
        data.mu8NumPlayers = 4;
        for (std::uint32_t p = 0; p < 4; ++p) {
            // Humans take the first seats: with two of them the flags are true, true, false,
            // false.
            data.mabIsPlayerHuman[p] = p < mFlowStateData.muNumHumanPlayers;
        }
        // Launched only after the player data is filled in.
        gMiniGameManager.LaunchMiniGame(mFlowStateData.meMiniGame);
        InputManager::DisconnectNonmappedControllers();
    }
}
