// The game state of the quick-play rule set: the board plus the quick-play step, the round, the mode's
// rule set, the square the presenter stands on, the dice-pick order, the squares that get no counters,
// the five Zevaderiz Odive cards and the winner of each round's mini-game.
#pragma once
#include <cstdint>

#include "game/rules/board/game_state.h"
#include "game/rules/classic/scene_card.h"
#include "game/rules/vantor_profile.h"

namespace Vant {

enum eVNQPState : std::uint32_t {
    eVNQP_BeginGame = 0,
    eVNQP_BeginRound = 1,
    eVNQP_RollDice = 2,
    eVNQP_DealCounters = 3,
    eVNQP_BeginProcessBoard = 4,
    eVNQP_FastFirstRound = 5,
    eVNQP_ProcessBoard = 6,
    eVNQP_PrepareMrVant = 7,
    eVNQP_MoveMrVant = 8,
    eVNQP_TradingPopup = 9,
    eVNQP_Trading = 10,
    eVNQP_ResetMrVant = 11,
    eVNQP_EndRound = 12,
    eVNQP_EndGame = 13,
    eVNQP_ReadyForMiniGame = 14,
    eVNQP_MiniGameMode = 15,
    eVNQP_PodiumResults = 16,
    eVNQP_MiniGamesOnly = 17,
    eVNQP_RollForLowestPriority = 18,
    eVNQP_NumStates = 19,
};

enum eVNQPGameMode : std::uint32_t {
    eVNQP_SuperQuick = 0,
    eVNQP_Fast = 1,
    eVNQP_Richest = 2,
    eVNQP_Custom = 3,
    eVNQP_NumGameModes = 4,
};

using QuickPlayRuleSet = cVantorProfile::QuickPlayRuleSet;

// Replaces each value of a quick-play rule set that the rules cannot use by the default of the mode
// (SuperQuick's for a mode outside the three) and reports each one: a round count outside 1 to 12 (the
// mini-game winners hold 12), a lock level outside 1 to 5, a card range outside 0 to 4, reversed, or
// without the always-drawable card 2, a negative utility rent other than -1. A trading frequency below
// 1 while trading is on switches trading off (two modes default to frequency 0). Returns the number of
// values replaced.
std::int32_t CheckQuickPlayRules(QuickPlayRuleSet& rules, std::int32_t mode);

class cVNQPGameState : public cVNGameState {
public:
    static constexpr std::int32_t kMaxRounds = 12;
    static constexpr std::int32_t kNumChestCards = 5;
    static constexpr std::int32_t kNumZiruruCards = 4;
    static constexpr std::int32_t kMaxExcludedTiles = 12;

    ~cVNQPGameState() override = default;

    [[nodiscard]] std::uint32_t GetType() const override { return 1; }
    // ruleSet is the mode's QuickPlayRuleSet, checked here first (CheckQuickPlayRules).
    bool Initialise(const cVantorProfile::LoadData& options, const cVNBoardSaveData* save, void* ruleSet) override;
    void Deinit() override { m_Ready = false; }
    [[nodiscard]] std::uint32_t GetCurrentState() const override { return m_State; }
    [[nodiscard]] std::uint32_t GetPreviousState() const override { return m_LastState; }
    void SetState(std::uint32_t state) override {
        m_LastState = m_State;
        m_State = static_cast<eVNQPState>(state);
    }
    void SetGameMode(std::uint32_t mode) override { m_GameMode = static_cast<eVNQPGameMode>(mode); }
    [[nodiscard]] std::uint32_t GetGameMode() const override { return m_GameMode; }
    [[nodiscard]] bool UseWealthForScore() const override { return true; }
    void SetPlayerDice(std::uint32_t player, std::uint8_t die1, std::uint8_t die2) override;
    void SetPlayerDice(std::uint32_t player, std::uint8_t d1, std::uint8_t d2, std::uint8_t d3,
                       std::uint8_t d4) override;
    void SetSynchronousPlay(bool) override {}
    [[nodiscard]] bool IsInTradeState() const override { return false; }
    cVNCard* GetActiveCard() override { return m_pActiveCard; }
    [[nodiscard]] std::int32_t GetNumRoundsInGame() const override { return GetRuleSet().mNumRounds; }
    [[nodiscard]] std::int32_t GetCurrentTurnIndex() const override { return m_CurrentTurnIndex; }
    [[nodiscard]] cVNTile* GetCurrentlyProcessingTile() const override;
    void SaveGame(cVNBoardSaveData* save) override;
    [[nodiscard]] std::int32_t GetMaxNumZiruruCards() const override { return kNumZiruruCards; }
    [[nodiscard]] std::int32_t GetMaxNumZevaderizOdiveCards() const override { return kNumChestCards; }
    [[nodiscard]] std::int32_t GetCurrentPlayerIdx() const override { return m_CurrentPlayer; }
    [[nodiscard]] std::int32_t GetZevaderizOdivePlayerIdx() const override { return m_iZevaderizOdivePlayerIndex; }
    void CreateZiruruCards() override {}
    void CreateChestCards() override;
    bool CustomLoad() override {
        m_Ready = true;
        return true;
    }
    [[nodiscard]] virtual const char* GetBoardPiecesType() const { return "Tellus"; }

    void ResetPlayerDice();
    void ResetTileOccupation();
    [[nodiscard]] std::int32_t GetPlayerDicePickPosition(std::int32_t seat) const;
    [[nodiscard]] bool AllPropertiesOwned() const;
    [[nodiscard]] bool VantorsActive() const;
    void ResetForNewRound();
    [[nodiscard]] std::int32_t GetWealthiestPlayer() const;
    [[nodiscard]] bool IsTileInExcludedTilesList(std::int32_t position) const;
    void GetExcludedTilesList(const std::int32_t** list, std::int32_t* count) const;
    void UpdateExcludedTilesList();
    void RunningMiniGamesOnly() { SetState(eVNQP_MiniGamesOnly); }
    [[nodiscard]] bool HasPlayerWonAllMinigames(std::int32_t seat) const;
    [[nodiscard]] bool HasPlayerLostAllMinigames(std::int32_t seat) const;
    [[nodiscard]] std::int32_t GetPlayerWhoWonAllMinigames() const;
    // The mode's rule set, or SuperQuick's defaults while none is given.
    [[nodiscard]] const QuickPlayRuleSet& GetRuleSet() const;

    eVNQPState m_State = eVNQP_BeginGame;
    eVNQPState m_LastState = eVNQP_BeginGame;
    eVNQPGameMode m_GameMode = eVNQP_SuperQuick;
    cVNCard* m_pActiveCard = nullptr;
    std::int32_t mCardDisplayStartTime = 0;
    std::int32_t m_CurrentTurnIndex = 0;
    QuickPlayRuleSet* m_pRuleSet = nullptr;
    std::int32_t m_iCurrentProcessSquare = 0;  // 40: past the last square
    std::int32_t m_iZevaderizOdivePlayerIndex = -1;
    std::int32_t m_iDicePickOrder[kNumPlayers] = {0, 1, 2, 3};
    bool m_Ready = false;
    cVNCard m_ZiruruCards[kNumZiruruCards];
    cVNCard m_ZevaderizOdiveCards[kNumChestCards];
    std::int32_t m_iNumExcludedTiles = 0;
    std::int32_t m_pExcludedTiles[kMaxExcludedTiles] = {};
    std::int32_t m_CurrentPlayer = -1;
    std::int32_t m_MinigameWinners[kMaxRounds] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

}  // namespace Vant
