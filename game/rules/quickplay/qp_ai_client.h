// The computer player of a quick-play seat: it answers every task in the tick it looks at it, choosing
// dice by the stage of the game and properties by one scoring rule, with draws from the client channel.
#pragma once
#include <cstdint>

#include "game/rules/quickplay/qp_client.h"

namespace Vant {

class cVNBasePlayer;

// The base client's Update drives this class: it polls the overrides below and sends what they
// choose, so a hook that returns -1 gives no answer in this tick.
class cVNQPAIClient final : public cVNQPClient {
public:
    enum EPersonality : std::int32_t { EP_Noob = 0, EP_PropertyHog = 1, EP_Bidder = 2, EP_NumPersonalities = 3 };

    struct sPropertyWeightings {
        std::int32_t m_PropertyOwned;
        std::int32_t m_CompletesAVantor;
        std::int32_t m_WouldCostThisPlayerRent;
        std::int32_t m_WouldEarnThisPlayerRent;
        std::int32_t m_WillLandOnThisUnownedProperty;
    };
    struct sWeightedProperty {
        std::uint32_t uPropertyID;  // index into the offered list
        std::int32_t iPropertyWeight;
    };

    bool Init() override;
    bool Init(cVNClient* previous) override;
    bool Setup(std::int32_t playerIndex, cVNSimulator* simulator) override;

    // PromptPlayer and BeginTileSelection do nothing here, so neither moves a multi-select request
    // out of eTS_ShowDialog, and UpdateTransfer has no case for that state either.
    void PromptPlayer(float) override {}
    std::int32_t GetPlayerInput() override;
    // UpdateTrading accepts a target from 0 to 3 other than the seat itself, so -1 leaves the
    // trade in eTRS_PickTargetPlayer.
    std::int32_t GetTradeTargetPlayer() override { return -1; }
    std::int32_t GetTradeProperty(std::int32_t) override { return -1; }
    // UpdateTransfer calls this in eTS_ConfirmChoice. Changing the state at once lets that same
    // call clear the transfer tags, and the next call sends the answer.
    void ConfirmTransferChoice() override { m_eTransferState = eTS_Confirmed; }
    void ConfirmHousesPickedChoice() override { m_eTransferState = eTS_HousesPickedConfirmed; }
    void ConfirmTradeBeginChoice() override { m_eTradingState = eTRS_PickTargetPlayer; }
    bool InternalUpdate() override;
    void InternalEndCurrentTask() override {}
    void BeginTileSelection(const sPropertyChoiceInfo*) override {}
    // numberToPick is what the request still lacks. A returned tile index toggles that property,
    // kSelectionDone closes the list, and -1 means nothing was picked yet.
    std::int32_t ProcessTileSelection(std::int32_t numberToPick) override;
    void EndTileSelection() override;

    [[nodiscard]] std::int32_t EvaluateProperties(std::int32_t count, cVNPropertyTile* const* properties,
                                                  const cVNBasePlayer* player) const;
    [[nodiscard]] static bool HypotheticallyOwnedByPlayer(const cVNPropertyTile* tile, const cVNBasePlayer* player,
                                                          std::int32_t count, cVNPropertyTile* const* list);
    [[nodiscard]] const cVNPlayerState* GetPlayerThatLandedOn(const cVNPropertyTile* tile) const;
    [[nodiscard]] bool ShouldPickLowDie() const;
    std::int32_t PickDie();
    std::int32_t PickForcedDie();
    std::int32_t AITakeAProperty(std::uint32_t count, const std::uint32_t* tiles);
    std::int32_t AIGivesAProperty(std::int32_t target, std::uint32_t count, const std::uint32_t* tiles);
    std::int32_t AIEvaluateTrade(const TransactionHelper::sQPTradeProposed& proposal);

    EPersonality m_ePersonality = EP_Noob;

private:
    std::int32_t PickWeighted(sWeightedProperty* weights, std::uint32_t count, const std::uint32_t* tiles);
    std::int32_t ChooseSingle();
};

}  // namespace Vant
