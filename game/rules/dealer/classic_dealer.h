// The dealer of the Classic rule set.
#pragma once
#include <cstdint>

#include "game/rules/dealer/dealer.h"
#include "game/rules/transaction/packet_handler.h"
#include "game/rules/transaction/transactions.h"

class cVNPropertyTile;

namespace Vant {

class cVNCGameState;
class cVNCSimulator;
class cVNPlayerState;

struct sAuctionData {
    std::uint32_t uiStartPlayer = 0;
    std::uint32_t uiBiddingPlayer = 0;
    cVNPlayerState* pHighestBidder = nullptr;
    cVNPropertyTile* mpAuctionTile = nullptr;
    std::int32_t iHighestBid = 0;
    std::int32_t iNextBid = 0;      // what the next bid must offer
    std::int32_t iStartTime = 0;    // milliseconds: the last bid or reset
    std::int32_t iElapsedTime = 0;  // milliseconds since then
};

struct sAuctionPlayerState {
    bool m_bBidded = false;    // the seat has answered
    bool m_bAccepted = false;  // its answer was a bid it could pay
};

class cVNCDealer final : public cVNDealer {
public:
    static constexpr std::uint32_t kDealerID = 0;
    static constexpr std::uint32_t kSimulatorID = 13;
    static constexpr std::uint32_t kFirstSimulatorID = 9;
    static constexpr std::int32_t kMaxSimulators = 4;
    static constexpr std::int32_t kMessageBufferSize = 1024;
    // Auction clock, milliseconds without a new bid.
    static constexpr std::int32_t kGoingOnceAfter = 6000;
    static constexpr std::int32_t kGoingTwiceAfter = 8000;
    static constexpr std::int32_t kGoneAfter = 10000;
    static constexpr std::int32_t kClosedAfter = 14000;

    virtual ~cVNCDealer() = default;

    bool Init(cVNGameState* gameState) override;
    void Deinit() override;
    bool Update() override;
    bool ProcessTransaction(std::uint32_t sender, cPacketHandler::sPacket* packet) override;

    // The simulator whose queries the dealer reads (the game module's Classic simulator by default).
    void SetSimulator(cVNCSimulator* simulator) { m_pSimulator = simulator; }
    [[nodiscard]] static std::int32_t GetSimulatorIDFromSenderID(std::uint32_t sender) {
        return static_cast<std::int32_t>(sender) - static_cast<std::int32_t>(kFirstSimulatorID);
    }
    // The step by which the next bid rises over the highest bid, for a money unit.
    [[nodiscard]] static std::int32_t BidStep(std::int32_t highestBid, std::int32_t unit);

    cVNCGameState* m_pGameState = nullptr;
    bool m_bSimulatorsReady[kMaxSimulators] = {};
    std::int32_t m_NumSimulators = 0;
    bool m_bSimulatorsConnected[kMaxSimulators] = {};
    std::int32_t m_NumPlayersConnected = 0;
    cSharedMemoryPacketHandler m_PacketHandler;
    cMessageBuffer m_MessageBuffer;
    eDealerSubState m_eState = eGSSS_Ready;
    bool m_bSynchronousPlay = true;
    std::uint32_t m_ActivePlayer = 0;
    sAuctionData m_AuctionData;
    sAuctionPlayerState m_PlayersBid[4];

private:
    using sPacket = cPacketHandler::sPacket;

    [[nodiscard]] cVNCSimulator* Simulator() const;
    [[nodiscard]] bool SimulatorsReady() const;
    void ClearReady();
    [[nodiscard]] static std::int32_t NowMilliseconds();
    [[nodiscard]] bool IsInGame(std::uint32_t seat) const;

    void SendBytes(std::uint32_t receiver, std::uint32_t type, std::uint32_t size);
    template <class Body>
    void Send(std::uint32_t receiver, std::uint32_t type, const Body& body);
    void SendSimpleMessage(std::uint32_t type);
    void SendBeginRoundMessage(const std::uint32_t* seats, std::uint32_t count, std::int32_t seed);
    void SendRerollMessage(const std::uint32_t* seats, std::uint32_t count);
    void SendDrawCardMessage(std::uint32_t seat, std::uint32_t card);
    void SendStartBiddingMessage(std::int32_t openingBid);
    void SendCurrentBidMessage(std::uint32_t seat, std::int32_t highestBid, std::int32_t nextBid);
    void SendWinningBidMessage(std::uint32_t seat, std::int32_t bid);
    void SendSetPlayerMessage(std::uint32_t simulator, std::uint32_t seat);

    void ProcessNewPlayer(std::uint32_t sender, const sPacket& packet);
    void ProcessNewBid(const sPacket& packet);
    void ProcessDrawCard(const sPacket& packet);
    void ProcessTradeOffer(const sPacket& packet);
    // False (and nothing changed) when the offer is not backed by what the seats own and hold.
    [[nodiscard]] bool IsTradeValid(const TransactionHelper::sCTradeOffer& offer) const;

    void StepBeginGame();
    void StepWaitThenSend(std::uint32_t type);
    void StepIntroRollDice();
    void StepIntroDecideFirstPlayer();
    void StepRollDice();
    void StepAuction();
    void BeginNextRound();
    void EndTurnState();

    cVNCSimulator* m_pSimulator = nullptr;
};

}  // namespace Vant
