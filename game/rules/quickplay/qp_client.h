// The base of the two quick-play clients of a seat: it drains the seat's mailbox, keeps the current
// task and its body, asks the concrete client for each step's choice and sends the answers. It runs
// two small flows itself: choosing several properties to hand over or take, and a seat's trading phase.
#pragma once
#include <cstdint>

#include "game/rules/board/player_state.h"
#include "game/rules/simulator/client.h"
#include "game/rules/transaction/packet_handler.h"
#include "game/rules/transaction/transactions.h"

class cVNPropertyTile;

namespace Vant {

class cVNQPSimulator;
class cVNQPGameState;

enum eTransferState : std::int32_t {
    eTS_ShowDialog = 0,
    eTS_PickProperties = 1,
    eTS_ModifyProperties = 2,
    eTS_ConfirmChoice = 3,
    eTS_Confirmed = 4,
    eTS_ConfirmHousesPicked = 5,
    eTS_HousesPickedConfirmed = 6,
    eTS_NumTransferStates = 7,
};

enum eTradingState : std::int32_t {
    eTRS_BeginTradeChoice = 0,
    eTRS_PickTargetPlayer = 1,
    eTRS_PickProperties = 2,
    eTRS_NumTradingStates = 3,
};

// The dice of a pick task: the dice offered, in their order.
struct sQPDiceRecord {
    std::int32_t dice[4] = {};
    std::int32_t numDice = 0;
};

class cVNQPClient : public cVNClient {
public:
    static constexpr std::int32_t kBufferSize = 1024;
    static constexpr std::uint32_t kSimulatorEndpoint = 1;
    static constexpr std::int32_t kMaxList = 28;
    static constexpr std::int32_t kProposeTrade = -2;
    static constexpr std::int32_t kStopTrading = -3;
    static constexpr std::int32_t kSelectionDone = -2;

    cVNQPClient() = default;
    cVNQPClient(const cVNQPClient&) = delete;
    cVNQPClient& operator=(const cVNQPClient&) = delete;
    virtual ~cVNQPClient() = default;

    // cVNClient
    bool Init() override;
    bool Init(cVNClient* previous) override;
    void Deinit() override;
    void Update() override;
    bool ProcessTransaction(std::uint32_t senderID, cPacketHandler::sPacket* packet) override;
    [[nodiscard]] std::int32_t GetClientID() const override { return m_ClientID; }
    bool Setup(std::int32_t playerIndex, cVNSimulator* simulator) override;
    bool Ready() override { return m_pPlayer != nullptr; }
    [[nodiscard]] cVNPlayerState* GetPlayer() const override { return m_pPlayer; }
    void Resign() override {}

    // Each step's choice, from the concrete client.
    virtual void PromptPlayer(float seconds) = 0;
    virtual std::int32_t GetPlayerInput() = 0;  // -1: no decision yet
    virtual std::int32_t GetTradeTargetPlayer() = 0;
    // A board position to toggle, -1 nothing yet, kProposeTrade or kStopTrading.
    virtual std::int32_t GetTradeProperty(std::int32_t targetPlayer) = 0;
    virtual void ConfirmTransferChoice() = 0;
    virtual void ConfirmHousesPickedChoice() = 0;
    virtual void ConfirmTradeBeginChoice() = 0;
    virtual bool InternalUpdate() = 0;
    virtual void InternalEndCurrentTask() = 0;
    virtual void BeginTileSelection(const sPropertyChoiceInfo* info) = 0;
    // A board position, -1 nothing yet, kSelectionDone when finished.
    virtual std::int32_t ProcessTileSelection(std::int32_t numberToPick) = 0;
    virtual void EndTileSelection() = 0;
    virtual void UpdatePromptPlayer() {}

    // Senders: every body goes to the simulator (endpoint 1).
    void SendReadyMessage();
    void SendEndTradingMessage();
    void SendPropertiesSelectedMessage();
    void SendTradeProposedMessage();
    void SendTradeAcceptedMessage();
    void SendTradeRefusedMessage();
    void SendAcceptedMessage(std::uint32_t type, bool accepted);
    void SendPropertySelectedMessage(std::uint32_t tile);
    void SendHousesSelectedMessage(std::uint32_t tile);
    void SendDieSelectedMessage(std::uint32_t die);
    void EndCurrentTask();

    [[nodiscard]] eVNTransaction GetCurrentTransaction() const { return m_CurrentTransaction; }

    cVNPlayerState* m_pPlayer = nullptr;
    eVNTransaction m_CurrentTransaction = eVNT_NumTransactions;
    cVNQPSimulator* m_pSimulator = nullptr;
    cVNQPGameState* m_pGameState = nullptr;
    std::int32_t m_ClientID = 0;
    cSharedMemoryPacketHandler m_PacketHandler;
    cMessageBuffer m_MessageBuffer;
    // The current task's body as received.
    TransactionHelper::sMultiSelectProperties m_Request;
    TransactionHelper::sQPTradeProposed m_TradeRequest;
    sQPDiceRecord m_DiceRecord;
    cVNPropertyTile* m_pTransferProperties[kMaxList] = {};
    std::int32_t m_iNumTransferProperties = 0;
    bool mbForceCameraSwitch = false;
    eTransferState m_eTransferState = eTS_NumTransferStates;
    std::int32_t m_iCurrentTransferProperty = -1;
    eTradingState m_eTradingState = eTRS_NumTradingStates;
    std::uint32_t m_uiTradeTargetPlayerIndex = 4;
    cVNPropertyTile* m_pTradeGiveProperties[kMaxList] = {};
    std::int32_t m_iNumTradeGiveProperties = 0;
    cVNPropertyTile* m_pTradeTakeProperties[kMaxList] = {};
    std::int32_t m_iNumTradeTakeProperties = 0;

protected:
    // Adds the property to the list, or takes it out when it is there (with its transfer tag).
    static void ToggleTransferTile(cVNPropertyTile* property, cVNPropertyTile** list, std::int32_t* count,
                                   std::int32_t max, std::int32_t player);
    void ToggleTradeTile(std::int32_t tile);

private:
    template <class Body>
    void Send(std::uint32_t type, const Body& body);
    void SendEmpty(std::uint32_t type);
    void UpdateTransfer();
    void UpdateTrading();
};

}  // namespace Vant
