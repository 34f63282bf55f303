// The dealer of a quick-play game: admits the players, begins each round, has the table's dice thrown
// and the mini-game started, offers the dice in the dice-pick order, deals the counters onto random
// squares, and after each walk ends the round, starts a trading phase or ends the game.
#pragma once
#include <cstdint>

#include "game/rules/dealer/dealer.h"
#include "game/rules/quickplay/qp_game_state.h"
#include "game/rules/transaction/packet_handler.h"

namespace Vant {

class cVNQPSimulator;

// The process-wide flags of the quick-play dealer (one dealer at a time).
namespace VNQPDealer_Internal {
inline bool gRunningMiniGame = false;
inline bool gWaitingForDealingCounters = false;
inline bool gWaitingForPlayerCounterDeal = false;
inline bool gWasDealingCounters = false;
inline bool gDealingCountersChanged = false;
// Without a podium screen the counters of an offered seat are dealt as soon as they are sent.
inline bool gCountersSent = false;
void ResetAll();
}  // namespace VNQPDealer_Internal

class cVNQPDealer final : public cVNDealer {
public:
    static constexpr std::uint32_t kSimulatorsID = 13;
    static constexpr std::int32_t kMessageBufferSize = 1024;
    static constexpr std::int32_t kMaxLandedTiles = 24;

    bool Init(cVNGameState* gameState) override;
    void Deinit() override;
    bool Update() override;
    bool ProcessTransaction(std::uint32_t sender, cPacketHandler::sPacket* packet) override;
    // The simulator whose LaunchNextMiniGame starts the round's mini-game.
    void SetSimulator(cVNQPSimulator* simulator) { m_pSimulator = simulator; }

    void BeginNextRound();
    [[nodiscard]] std::int32_t GetNumPlayersConnected() const { return m_NumPlayersConnected; }
    [[nodiscard]] static std::uint32_t GetSimulatorIDFromSenderID(std::uint32_t id) { return id - 9; }
    [[nodiscard]] bool AllSimulatorsReady() const;
    void SetAllSimulatorsReady(bool ready);
    bool StartNextPlayerTradingPhase(std::uint32_t first);
    void EndRound();
    void EndGame();
    // Chooses total distinct squares that are not excluded this round, in random order.
    void DealCounters(std::int32_t total);

    cVNQPGameState* m_pGameState = nullptr;
    bool m_bSimulatorsReady[4] = {};
    std::int32_t m_NumSimulators = 1;
    std::int32_t m_NumPlayersConnected = 0;
    cSharedMemoryPacketHandler m_PacketHandler;
    cMessageBuffer m_MessageBuffer;
    eDealerSubState m_eState = eGSSS_Ready;
    std::uint32_t m_ProcessingPlayer = 0;
    std::uint32_t m_DiceRoll[4] = {};
    std::int32_t m_CurrentTurnIndex = 0;
    std::int32_t m_LandedTiles[kMaxLandedTiles] = {};
    std::int32_t m_LandedTilesCurrentPos = 0;
    std::int32_t m_NumLandedTiles = 0;

private:
    void SendSimpleMessage(std::uint32_t type);
    void SendBeginRoundMessage(std::int32_t round);
    void SendBeginTradingMessage(std::uint32_t seat);
    void SendPickDieMessage(std::uint32_t seat);
    void SendCounterLayout(std::uint32_t seat, std::uint32_t count, const std::int32_t* squares);
    void SendSetPlayerMessage(std::uint32_t simID, std::uint32_t seat);
    void BeginGameState();
    void BeginRoundState();
    void RollDiceState();
    void DealCountersState();
    void HandleEndTurnState();
    void HandleTradingState();
    void EndRoundState();
    void Shuffle(std::int32_t* values, std::int32_t count);

    cVNQPSimulator* m_pSimulator = nullptr;
};

}  // namespace Vant
