// The manager's share of the stand-alone flow: what the game module and the screens ask of it, passed on to
// the flow manager.
#include "game/minigames/flow/minigame_flow_manager.h"
#include "game/minigames/manager/minigame_manager.h"

void cMiniGameManager::FlowCreate() {
    gMiniGameFlowManager.Create();
}

void cMiniGameManager::FlowInit() {
    // The engine program's games are registered when its player first asks for the mini-games, unless a
    // program created the manager itself; a board game's start leaves the manager as it is.
    if (!mbCreated) {
        Create();
    }
    gMiniGameFlowManager.Init();
}

void cMiniGameManager::FlowUpdate(const cTime* time) {
    gMiniGameFlowManager.Update(time);
}

void cMiniGameManager::QuitToQuitStateInFlow() {
    gMiniGameFlowManager.QuitToQuitStateInFlow();
}

void cMiniGameManager::GoToNextStateInFlow() {
    gMiniGameFlowManager.GoToNextStateInFlow();
}

void cMiniGameManager::GoBackInFlow() {
    gMiniGameFlowManager.GoBackInFlow();
}

void cMiniGameManager::SetFlowNumHumanPlayers(const std::uint32_t count) {
    gMiniGameFlowManager.mFlowStateData.muNumHumanPlayers = count;
}

void cMiniGameManager::SetFlowMiniGame(const eMiniGame game) {
    gMiniGameFlowManager.mFlowStateData.meMiniGame = game;
}
