// The game state of the Classic rule set: the board plus the step of the game, whose turn it is, the
// round count, the auction in progress, the card on show, the house rules and the two card decks.
#pragma once
#include <cstdint>

#include "game/rules/board/game_state.h"
#include "game/rules/classic/card_deck.h"
#include "game/rules/vantor_profile.h"

namespace Vant {

enum eVNCState : std::uint32_t {
    eVNC_BeginGame = 0,
    eVNC_IntroIntro = 1,
    eVNC_IntroStart = 2,
    eVNC_IntroRollDicePrompt = 3,
    eVNC_IntroRollDice = 4,
    eVNC_IntroDecideFirstPlayer = 5,
    eVNC_BeginRound = 6,
    eVNC_CheckJailOptions = 7,
    eVNC_RollDice = 8,
    eVNC_ProcessBoard = 9,
    eVNC_Trading = 10,
    eVNC_Auction = 11,
    eVNC_EndRound = 12,
    eVNC_EndGame = 13,
    eVNC_NumStates = 14,
};

enum eVNCGameMode : std::uint32_t { eVNC_Classic = 0, eVNC_Custom = 1 };

using ClassicRuleSet = cVantorProfile::ClassicRuleSet;

// The auction as the simulator records it.
struct sAuctionInfo {
    std::uint32_t uiAuctionStarter = 0;  // the seat whose turn led to the auction
    std::int32_t iHighestBidder = -1;
    cVNPropertyTile* pAuctionTile = nullptr;
    std::int32_t iBid = 0;
    std::int32_t iNextBid = 0;
};

class cVNCGameState : public cVNGameState {
public:
    [[nodiscard]] std::uint32_t GetType() const override { return 0; }
    // Seats the players of the set-up options and restores the position of the save (a new game passes
    // a cleared save holding the start cash). ruleSet is the game's ClassicRuleSet; values it holds that
    // the rules cannot use are replaced by the theme's defaults first (CheckClassicRules).
    bool Initialise(const cVantorProfile::LoadData& options, const cVNBoardSaveData* save, void* ruleSet) override;
    void Deinit() override;
    [[nodiscard]] std::uint32_t GetCurrentState() const override { return m_State; }
    [[nodiscard]] std::uint32_t GetPreviousState() const override { return m_LastState; }
    void SetState(std::uint32_t state) override;
    void SetGameMode(std::uint32_t mode) override { m_GameMode = static_cast<eVNCGameMode>(mode); }
    [[nodiscard]] std::uint32_t GetGameMode() const override { return m_GameMode; }
    [[nodiscard]] bool UseWealthForScore() const override { return false; }
    void SetPlayerDice(std::uint32_t player, std::uint8_t die1, std::uint8_t die2) override;
    void SetPlayerDice(std::uint32_t, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) override {}
    void SetSynchronousPlay(bool synchronous) override { m_bSynchronousPlay = synchronous; }
    [[nodiscard]] bool IsInTradeState() const override { return false; }
    cVNCard* GetActiveCard() override { return m_pActiveCard; }
    [[nodiscard]] std::int32_t GetNumRoundsInGame() const override;
    [[nodiscard]] std::int32_t GetCurrentTurnIndex() const override { return m_CurrentTurnIndex; }
    [[nodiscard]] cVNTile* GetCurrentlyProcessingTile() const override;
    void SaveGame(cVNBoardSaveData* save) override;
    [[nodiscard]] std::int32_t GetMaxNumZiruruCards() const override { return m_ZiruruCards.m_NumCards; }
    [[nodiscard]] std::int32_t GetMaxNumZevaderizOdiveCards() const override {
        return m_ZevaderizOdiveCards.m_NumCards;
    }
    [[nodiscard]] std::int32_t GetCurrentPlayerIdx() const override { return m_CurrentPlayer; }
    [[nodiscard]] std::int32_t GetZevaderizOdivePlayerIdx() const override { return m_CurrentPlayer; }
    // Theme 0 plays the Tellus decks, every other theme the Classic ones; each is shuffled from the
    // dealer channel's current seed.
    void CreateZiruruCards() override;
    void CreateChestCards() override;
    bool CustomLoad() override;
    // The property index whose tile id is tile, searched downward; -1 when none.
    [[nodiscard]] virtual std::int32_t GetPropertyIDFromTileID(std::int32_t tile) const;

    void ResetBoard();
    sAuctionInfo& GetCurrentAuctionInfo() { return m_AuctionInfo; }
    // The first board position after tile, going round, that holds a property of that type; -1 when
    // the board has none.
    [[nodiscard]] std::int32_t GetNearestPropertyOfType(std::int32_t tile, ePropertyType type) const;
    // Forgets the table behind GetNearestPropertyOfType; loading a board does it.
    void ForgetNearestProperties() { m_bNearestKnown = false; }
    [[nodiscard]] std::int32_t GetNumHousesLeft() const;
    [[nodiscard]] std::int32_t GetNumHotelsLeft() const;
    // At least two human players sharing controllers (controller mode 0).
    [[nodiscard]] bool IsTurnBasedAuction() const;
    [[nodiscard]] const ClassicRuleSet& GetRuleSet() const;

private:
    void BuildNearestProperties() const;
    // The answers of GetNearestPropertyOfType for every square, built at the first query after a load:
    // the board does not change during a game.
    mutable std::int8_t m_NearestOfType[ePT_NumPropertyTypes][kNumTiles] = {};
    mutable bool m_bNearestKnown = false;

public:
    eVNCState m_State = eVNC_BeginGame;
    eVNCState m_LastState = eVNC_BeginGame;
    eVNCGameMode m_GameMode = eVNC_Classic;
    std::int32_t m_CurrentPlayer = 0;
    sAuctionInfo m_AuctionInfo;
    std::uint32_t m_uTurnHistoryCount = 0;
    cVNCard* m_pActiveCard = nullptr;
    std::int32_t mCardDisplayStartTime = 0;
    bool m_bSynchronousPlay = false;
    std::int32_t m_CurrentTurnIndex = 0;  // completed rounds
    std::int32_t m_TaxBucket = 0;         // money collected by free parking
    ClassicRuleSet* m_pRuleSet = nullptr;
    cVNCCardDeck m_ZiruruCards;
    cVNCCardDeck m_ZevaderizOdiveCards;
};

}  // namespace Vant
