// The mini-games played on their own: how many humans, which game, the game, then back to the choice of
// game. A short back stack lets the menus' "back" return to the previous choice, and a quit target lets the
// pause menu's quit leave a running game for the choice of game.
#pragma once
#include <cstdint>

#include "game/rules/services/minigame_services.h"

class cTime;

enum eMiniGameFlowState : std::int32_t {
    eMiniGameFlowState_None = -1,
    eMiniGameFlowState_SelectNumPlayers = 0,
    eMiniGameFlowState_SelectMiniGame = 1,
    eMiniGameFlowState_PlayGame = 2,
    eMiniGameFlowState_Count = 3,
};

// What the two menus choose before they advance the flow.
struct cFlowStateData {
    std::uint32_t muNumHumanPlayers = 1;
    eMiniGame meMiniGame = eMiniGame_GoToJail;
};

class cMiniGameFlowManager {
public:
    using FlowFunction = void (cMiniGameFlowManager::*)();
    static constexpr std::uint32_t kBackStackSize = 12;
    static constexpr const char* kaStatePackages[2] = {"SelectNumPlayers.fng", "SelectMiniGame.fng"};
    static constexpr const char* kLeavePackage = "game_select_KPW.fng";

    void Create();
    // The game select's entry: the game module goes to MINIGAMES_ONLY and the first menu shows.
    void Init();
    void GoToNextStateInFlow();
    void GoBackInFlow();
    // The pause menu's quit of a running game (the game has already been left).
    void QuitToQuitStateInFlow();
    void Update(const cTime* time);
    void PopOffBackStack();
    void SetState(eMiniGameFlowState state);

    void GoToNextStateInFlowInitialMenus();
    void GoToNextStateInFlowSinglePlay();

    [[nodiscard]] eMiniGameFlowState CurrentState() const { return meCurrentFlowState; }
    [[nodiscard]] std::uint32_t BackStackDepth() const { return muCurrentDepthInBackStack; }
    [[nodiscard]] eMiniGameFlowState QuitState() const { return meQuitToFlowState; }

    cFlowStateData mFlowStateData;

private:
    // A push beyond the stack's size is dropped rather than written past it.
    void PushOnBackStack(eMiniGameFlowState state, FlowFunction function);

    eMiniGameFlowState maeBackStack[kBackStackSize] = {};
    FlowFunction mafpBackStackFlowFunctionPointers[kBackStackSize] = {};
    eMiniGameFlowState meCurrentFlowState = eMiniGameFlowState_None;
    FlowFunction mfpGoToNextStateInFlow = nullptr;
    eMiniGameFlowState meQuitToFlowState = eMiniGameFlowState_None;
    FlowFunction mfpQuitToStateInFlow = nullptr;
    std::uint32_t muCurrentDepthInBackStack = 0;
};

extern cMiniGameFlowManager gMiniGameFlowManager;
