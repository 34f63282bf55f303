// What the rules engine uses of the mini-games: the one mini-game manager (its shared fields and its
// calls) and the flow of a mini-games-only session. The mini-games install the implementation; with
// none installed no mini-game runs.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"

class cTime;

enum eMiniGame : std::int32_t {
    eMiniGame_GoToJail = 0,
    eMiniGame_TrainRide = 1,
    eMiniGame_GoToHospital = 2,
    eMiniGame_BankDividend = 3,
    eMiniGame_GetOutOfJail = 4,
    eMiniGame_ElectedChairperson = 5,
    eMiniGame_AdvanceToGo = 6,
    eMiniGame_NearestRailroad = 7,
    eMiniGame_SchoolTax = 8,
    eMiniGame_SaleOfStock = 9,
    eMiniGame_ChristmasFund = 10,
    eMiniGame_DoctorsFee = 11,
    eMiniGame_NumGames = 12,
    eMiniGame_Random = 12,  // the manager picks the game of the profile's rotation
};

// The kind (0 to 6) of each mini-game: the rotation never puts two of one kind side by side.
using eMiniGameType = std::int32_t;
inline constexpr eMiniGameType kaeMiniGameTypes[eMiniGame_NumGames] = {0, 2, 0, 4, 0, 4, 3, 6, 1, 5, 1, 4};

// A front-end position (x, y, depth).
struct cMiniGameResultPosition {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// The manager's fields the rules and the screens read and write in place.
struct cMiniGameManagerData {
    void* mpCurrentMiniGame = nullptr;  // the running mini-game; none once it has ended
    std::uint8_t mu8NumPlayers = 0;
    bool mabIsPlayerHuman[4] = {};
    bool mbIsPaused = false;
    bool mbInMiniGame = false;  // a mini-game is being played (its pause menu quits without asking)
    std::uint8_t mau8ResultIndicesForPlayer[4] = {};        // finishing position 0-3 of each seat, 0 the winner
    std::int32_t manPlayerTotalWealth[4] = {};              // each seat's total wealth at the round's start
    cMiniGameResultPosition maResultPositionsForPlayer[4];  // where the result screen showed each seat's result
};

class iMiniGameServices {
public:
    virtual ~iMiniGameServices() = default;

    // cMiniGameManager
    virtual cMiniGameManagerData& GetManager() = 0;
    virtual void Init() = 0;
    virtual void Deinit() = 0;
    virtual void Update(const cTime* time) = 0;
    virtual void Render() = 0;
    // Switches the game module to MINIGAMES; ExitMiniGame back to IN_GAME.
    virtual void LaunchMiniGame(eMiniGame game) = 0;
    virtual void ExitMiniGame(bool aborted) = 0;
    [[nodiscard]] virtual bool CanPauseMinigame() const = 0;

    // cMiniGameFlowManager: a session of mini-games only (MINIGAMES_ONLY, back to FRONTEND).
    virtual void FlowCreate() = 0;
    // cMiniGameFlowManager::Init: the game select's entry into a mini-games session.
    virtual void FlowInit() {}
    virtual void FlowUpdate(const cTime* time) = 0;
    // cMiniGameFlowManager::QuitToQuitStateInFlow: the session goes to its quit state.
    virtual void QuitToQuitStateInFlow() {}
    // cMiniGameFlowManager: the session's menus step forward and back, and record the number of human
    // players (muNumHumanPlayers) and the game chosen (meMiniGame).
    virtual void GoToNextStateInFlow() {}
    virtual void GoBackInFlow() {}
    virtual void SetFlowNumHumanPlayers(std::uint32_t count) { (void)count; }
    virtual void SetFlowMiniGame(eMiniGame game) { (void)game; }

    // cMiniGameFramework::OnUnpause: resumes the running mini-game.
    virtual void OnUnpause() = 0;
};
