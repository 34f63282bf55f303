// The computer player of a Classic seat: it decides purchases, bids, jail, building, mortgages, cash
// raising and trades for its seat at the seat's difficulty (easy, medium or hard).
#pragma once
#include <cstdint>

#include "framework/random/game_timer.h"
#include "game/rules/ai/square_evaluator.h"
#include "game/rules/client/classic_client.h"

class cVNVantor;
class cVNPropertyTile;

namespace Vant {

enum EPersonality : std::int32_t { EP_Noob = 0, EP_PropertyHog = 1, EP_Bidder = 2, EP_NumPersonalities = 3 };

struct AIPlayer_Internal_PersonalityInfo {
    std::int32_t m_ZiruruPayOutOfJail;  // percentage
};
extern const AIPlayer_Internal_PersonalityInfo gcaAIPlayer_Internal_Personalities[EP_NumPersonalities];

struct cThisTradeInfo {
    std::int32_t mPlayerID = -1;
    std::int32_t mDifference = 0;
    std::int32_t mLastBid = 0;
};

struct cTradeOffer {
    cVNPlayerState* mpTradePlayer = nullptr;       // the partner
    cVNPropertyTile* mpTradeProperty = nullptr;    // wanted from the partner
    cVNPropertyTile* mpPropertyToTrade = nullptr;  // offered
    [[nodiscard]] bool IsComplete() const {
        return mpTradePlayer != nullptr && mpTradeProperty != nullptr && mpPropertyToTrade != nullptr;
    }
    void Clear() { *this = cTradeOffer{}; }
};

class cVNCAIClient final : public cVNCClient {
public:
    static constexpr std::int32_t kNumTradeOffers = 6;
    static constexpr float msEasyAIBuyProb = 0.9f;
    static constexpr float smfMinBidTime = 1.0f;
    static constexpr float smfMinMaxBidTime = 2.0f;
    static constexpr float smfMaxBidTime = 5.0f;
    static constexpr float smfProbBuildThreshold = 0.15f;
    static constexpr float kMortgageToBuildThreshold = 0.25f;
    static constexpr std::int32_t kEasyBuildingLimit = 3;
    // Desirability by set number, and the sets from most to least desirable.
    static constexpr std::int32_t smVantorValue[10] = {1, 3, 6, 9, 8, 7, 2, 4, 5, 0};
    static constexpr std::int32_t smVantorOrder[10] = {3, 4, 5, 2, 8, 7, 1, 6, 0, 9};

    cVNCAIClient() = default;
    ~cVNCAIClient() = default;

    bool Init() override;
    bool Init(cVNClient* previous) override;
    void Deinit() override;
    bool Setup(std::int32_t playerIndex, cVNSimulator* simulator) override;
    void PromptPlayer(float) override {}
    std::int32_t GetPlayerInput() override;
    void InternalUpdate() override {}
    void InternalEndCurrentTask() override {}

    // The seat's level from the profile's Classic slot (1 easy, 2 medium, 3 hard).
    [[nodiscard]] std::int32_t GetDifficulty() const;
    // Money plus the mortgage value of every unmortgaged, unbuilt property.
    [[nodiscard]] std::int32_t CashPlusMortgagePotential() const;

    // Decisions
    [[nodiscard]] std::int32_t DecideBuy();
    [[nodiscard]] std::int32_t DecideFine();
    [[nodiscard]] std::int32_t DecideBid();
    [[nodiscard]] std::int32_t DoAccounts();
    bool CheckToBuildHouses();
    void CheckToUnmortgage();
    void GenerateCashFromMortgaging(const cVNVantor* excluded, std::int32_t amount);
    void GenerateCash();

    // Trading
    [[nodiscard]] bool IsAcceptableTradeOffer(const cTradeOffer* offer) const;
    void AddToTradeOfferHistory(const cTradeOffer* offer);
    static void SortVantList(std::int32_t* list, std::int32_t count);
    bool CheckToTrade();
    bool CheckToTrade2();
    bool FindOffer(std::int32_t partnerID, std::int32_t wantedSet, cTradeOffer& offer);
    bool FindBestValueProperty(std::int32_t partnerID, std::int32_t wantedSet, cTradeOffer& offer);
    bool DoTrade(cTradeOffer& offer, cTradeOffer& extra);
    bool CheckOffer(const TransactionHelper::sCTradeOffer& offer, bool& bCounter);
    [[nodiscard]] std::int32_t HandleTradeReply();
    // The money of an offer: a multiple of the theme's small difference, toward zero, and a negative
    // result one step higher.
    [[nodiscard]] static std::int32_t RoundOfferMoney(std::int32_t amount);

    std::int32_t mNumHousesBuiltThisTurn = 0;
    cThisTradeInfo mThisTradeInfo;
    cTradeOffer maTradeOffers[kNumTradeOffers];
    EPersonality m_ePersonality = EP_Noob;
    float m_fTimeToBid = 0.0f;
    cVNCSquareEvaluator m_Evaluator;
    bool mabTradeOffersInUse[kNumTradeOffers] = {};
    bool m_bAuctionStarted = false;
    BasicGameTimer m_Timer;
    bool m_WaitingOnTimer = false;

private:
    // A timed wait of a to b seconds: -1 while it runs, 1 once it has run out.
    std::int32_t TimedWait(float low, float high);
    [[nodiscard]] std::int32_t Seat() const;
    // The seat type of another seat (its difficulty), a human valued as `human`.
    [[nodiscard]] std::int32_t SeatLevel(std::int32_t seat, std::int32_t human) const;
    // Own properties gathered set by set, least desirable set first.
    std::int32_t DisposalOrder(cVNPropertyTile** list) const;
    [[nodiscard]] std::int32_t PropertyBit(const cVNPropertyTile* property) const;
    [[nodiscard]] cVNPropertyTile* PropertyFromBit(std::int32_t bit) const;
    [[nodiscard]] cVNPropertyTile* FirstOwnedIn(std::int32_t setNumber, std::int32_t seat) const;
    // The searches through a third player q who holds what the partner lacks in a set of list: an
    // offer to q of a property of a set q could complete (or, with threesomes, of q's even splits).
    bool ThroughThirdPlayer(std::int32_t partnerID, std::int32_t wantedSet, const std::int32_t* list, std::int32_t n,
                            bool threesomes, cTradeOffer& offer);
};

}  // namespace Vant
