// The manager's share of the stand-alone flow: what the game module and the screens ask of it, passed on to
// the flow manager.
#include "game/minigames/flow/minigame_flow_manager.h"
#include "game/minigames/manager/minigame_manager.h"

void cMiniGameManager::FlowCreate() {
    // The game module's start, before any screen writes the seats: the engine program's games are
    // registered here unless a program created the manager itself.
    if (!mbCreated) {
        Create();
    }
    gMiniGameFlowManager.Create();
}

void cMiniGameManager::FlowInit() {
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
