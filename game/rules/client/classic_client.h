// The base of the two Classic clients: it drains the seat's mailbox, keeps the current task, asks the
// concrete client for a decision once per tick and turns that decision into the reply transaction. It
// also owns the senders and the accounts bookkeeping both Classic clients share.
#pragma once
#include <cstdint>

#include "game/rules/simulator/client.h"
#include "game/rules/transaction/packet_handler.h"
#include "game/rules/transaction/transactions.h"

namespace Vant {

class cVNCSimulator;
class cVNCGameState;

class cVNCClient : public cVNClient {
public:
    static constexpr std::int32_t kBufferSize = 1024;
    static constexpr std::uint32_t kSimulatorEndpoint = 1;

    // Progress of an accounts turn. Nested: the auction screen's states use the same prefix.
    enum EAccountsSubState : std::int32_t {
        EAS_None = 0,
        EAS_PreScreen = 1,
        EAS_WaitForTransition = 2,
        EAS_InScreen = 3,
        EAS_Trading = 4,
        EAS_WaitingForTradeReply = 5,
        EAS_BuyHouses = 6,
        EAS_BuyHouses2 = 7,
        EAS_Finished = 8,
        EAS_CloseAccounts = 9,
    };

    cVNCClient() = default;
    cVNCClient(const cVNCClient&) = delete;
    cVNCClient& operator=(const cVNCClient&) = delete;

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

    virtual void OpenAccounts();
    virtual void ResetAccounts() {}
    virtual void CloseAccounts(bool bSendReady);
    virtual void CloseTrading(bool bSendReady);
    virtual void MortgageProperty(std::int32_t tile, bool bMortgage);
    virtual void BuyHouse(std::int32_t tile);
    virtual void SellHouse(std::int32_t tile);
    virtual void BuyHouseSet(std::int32_t tile);
    virtual void SellHouseSet(std::int32_t tile);
    virtual void PromptPlayer(float delay) = 0;
    // The decision for the current task; -1 while there is none yet.
    virtual std::int32_t GetPlayerInput() = 0;
    virtual void InternalUpdate() = 0;
    virtual void InternalEndCurrentTask() = 0;

    // Senders: every body goes to the simulator (endpoint 1).
    void SendReadyMessage();
    void SendAcceptedMessage(std::uint32_t type, bool bAccepted);
    void SendHousesBoughtMessage(std::int32_t tile, std::int32_t number);
    void SendProposeTradeMessage(std::int32_t from, std::int32_t to, cVNC_PropertyList give, cVNC_PropertyList want,
                                 std::int32_t money, std::int32_t numGOJ, bool bOffer, bool bAccept);
    void EndCurrentTask();

    [[nodiscard]] eVNTransaction GetCurrentTransaction() const { return m_CurrentTransaction; }
    [[nodiscard]] EAccountsSubState GetAccountsSubState() const { return m_AccountsSubState; }

    cVNPlayerState* m_pPlayer = nullptr;
    eVNTransaction m_CurrentTransaction = eVNT_NumTransactions;
    cVNCSimulator* m_pSimulator = nullptr;
    cVNCGameState* m_pGameState = nullptr;
    std::int32_t m_ClientID = 0;
    cSharedMemoryPacketHandler m_PacketHandler;
    cMessageBuffer m_MessageBuffer;
    // Task data for the subclass: the first word holds the board square of a buy task. (The auction
    // record of a bid task is read from the game state: a pointer does not fit a 32-bit word.)
    cMessageBuffer m_PlayerRequestBuffer;
    cPacketHandler::sPacket m_CurrentPacket;
    float m_fTimeInState = 0.0f;
    EAccountsSubState m_AccountsSubState = EAS_None;
    std::int32_t m_AmountOwed = 0;
    std::int32_t m_PlayerOwedID = -1;

protected:
    ~cVNCClient() = default;

    // The first word of the request buffer, 0 when there is no buffer.
    [[nodiscard]] std::uint32_t RequestWord() const;
    void SetRequestWord(std::uint32_t word);

private:
    template <class Body>
    void Send(std::uint32_t type, const Body& body);
    [[nodiscard]] std::uint32_t PlayerID() const;
};

}  // namespace Vant
