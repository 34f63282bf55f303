// The simulator of the Classic rule set: seats and their clients, the game steps the dealer orders,
// every player's turn states, payments, purchases, auctions, jail, cards, buildings and trade relays.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "game/rules/board/player_state.h"
#include "game/rules/simulator/simulator.h"
#include "game/rules/transaction/packet_handler.h"
#include "game/rules/transaction/transactions.h"
#include "game/rules/vantor_profile.h"

// The tile classes live outside the Vant namespace. Declaring them inside it would create
// different types, and calls passing real tiles would no longer match.
class cVNTile;
class cVNPropertyTile;

namespace Vant {

class cVNCGameState;

// Ties one seat to its player and, once bound, to its client. The two flags are independent: a
// seat can be ready without being active, and AllActivePlayersReady then ignores it.
struct sSimulatorPlayer {
    std::int32_t m_ClientID = -1;         // mailbox id of the seat's client; -1 while none is bound
    std::uint32_t m_GlobalPlayerID = 0;   // seat 0-3
    cVNPlayerState* m_pPlayer = nullptr;  // owned by the game state
    bool m_bActive = false;               // takes part in the current step
    bool m_bReady = false;                // has finished the current step (out of a turn-based auction)
};

// The payment that waits for cash to be raised.
struct sMoneyTransaction {
    // Doubles as the marker for a pending payment: null means nobody is being waited for. Init
    // resets only this field, so the others mean something only while it is set.
    cVNPlayerState* m_pPayer = nullptr;
    cVNPlayerState* m_pPayee = nullptr;
    std::int32_t m_Amount = 0;
    eVNPlayerTurnState m_NextState = ePTS_None;  // ePTS_None: leave the turn state alone
    eVNPlayerTurnState m_NextStateIfBankrupt = ePTS_Bankrupt;
};

enum eDiceState : std::int32_t {
    eDiceState_None = 0,
    eDiceState_Rolling = 1,
    eDiceState_Zooming = 2,
    eDiceState_StallCentreScreen = 3,
};

// Entries in the seat table are addressed in three ways that must not be mixed: by seat number, by
// position in the local list, and by the slot where a client waits. Pointers to the game state,
// players and clients are borrowed, not owned.
class cVNCSimulator : public cVNSimulator {
public:
    // Lies outside the seat range 0-3, so the dealer's id cannot be mistaken for a seat number.
    static constexpr std::uint32_t kDealerID = 8;
    static constexpr std::uint32_t kOwnMailboxID = 13;
    static constexpr std::int32_t kMessageBufferSize = 1024;
    // Counted in game clock ticks, 3000 to the second: 6000 / 3000 = 2 s. Changing the clock rate
    // would change the length of the stall.
    static constexpr std::int32_t kDiceStallTicks = 6000;  // 2 s of the game clock
    // Milliseconds, unlike the tick constant above. These 3000 ms are 3 s, which would be 9000
    // ticks of the game clock, so the two values cannot be compared directly.
    static constexpr std::int32_t kCardDisplayMilliseconds = 3000;

    cVNCSimulator();
    // Defaulted, so it deletes none of the raw pointers held here. Call Deinit to shut down the
    // message buffer and the packet handler.
    ~cVNCSimulator() override = default;

    // cVNSimulator
    [[nodiscard]] eType GetType() const override { return eST_Classic; }
    // Returns true on every path, so the result says nothing about whether a game state was
    // supplied.
    bool Init(cVNGameState* gameState, std::int32_t id) override;
    // Closes the message buffer and then the packet handler, the reverse of the order in Init. The
    // game state pointer and the seat table keep their contents.
    void Deinit() override;
    // The mode is ignored: setting it leaves this simulator unchanged.
    void SetGameMode(std::uint32_t) override {}
    // The index must be 0-3. Anything else is traced and dropped, with no count change and no
    // announcement.
    void AddClient(cVNClient* client, std::int32_t index) override;
    void ChangeClient(cVNClient* client, std::int32_t index) override;
    bool Update() override;
    // Unknown message types are consumed without an error, and the result is true even for a null
    // packet, so it cannot be used to detect an unhandled transaction.
    bool ProcessTransaction(std::uint32_t senderID, cPacketHandler::sPacket* packet) override;
    void QueryGameState(void** state, std::uint32_t& size) override;
    [[nodiscard]] cVNGameState* GetGameState() const override;
    void DiceRollFinished(std::int32_t playerID, std::int32_t numDice, const std::int32_t* dice) override;
    // This notification and the two below do nothing here, so a step must not wait for them to
    // move the game on.
    void DealCountersFinished(std::int32_t) override {}
    void TokenMoveFinished(std::int32_t) override {}
    void ContinueFromFrontEnd() override {}
    void SaveGame(cVNBoardSaveData* saveData) override;

    // Seat queries
    [[nodiscard]] cVNPlayerState* GetPlayerByGlobalID(std::uint32_t playerID) const;
    // Returns a pointer into m_SimPlayers, so changes made through it alter the live seat. Null
    // when no current seat carries the id.
    sSimulatorPlayer* GetGlobalSimPlayerByGlobalID(std::uint32_t playerID);
    sSimulatorPlayer* GetLocalSimPlayerByGlobalID(std::uint32_t playerID) const;
    // Local means that ProcessSetPlayer has bound a client to the seat. Before that packet arrives
    // the answer is false for every seat.
    [[nodiscard]] bool IsPlayerLocal(std::uint32_t playerID) const {
        return GetLocalSimPlayerByGlobalID(playerID) != nullptr;
    }
    [[nodiscard]] std::int32_t GetActivePlayerID() const;

    // Ready and active flags
    void SetPlayerReady(std::int32_t playerID, bool ready);
    void SetAllPlayerReady(bool ready);
    void SetPlayerActive(std::int32_t playerID, bool active);
    void SetAllPlayerActive(bool active);
    // Unlike the setter, this checks against the four table entries and not the current seat
    // count, so entries past the last seat can be read too.
    [[nodiscard]] bool GetPlayerActive(std::int32_t playerID) const;
    [[nodiscard]] bool IsPlayerReady(std::int32_t localIndex) const;
    [[nodiscard]] bool AllPlayersReady() const;
    [[nodiscard]] bool AllActivePlayersReady() const;
    // Covers only the seats bound here, and is true while none are bound, so it does not prove
    // that the whole table is ready.
    [[nodiscard]] bool AllLocalPlayersReady() const;
    [[nodiscard]] bool AllActiveLocalPlayersReady() const;
    // Any single cause is enough to pause. Update asks this again on each call that has a game
    // state, so play resumes by itself once the causes clear.
    [[nodiscard]] bool IsUpdatePaused() const;

    // Called by the dealer, the game module, the scene and the screens
    [[nodiscard]] std::uint32_t GetFirstPlayer() const;
    [[nodiscard]] bool IsStartTied() const;
    void EndRound();
    [[nodiscard]] cVNPlayerState* GetPayingPlayer() const { return m_MoneyTransaction.m_pPayer; }
    void BankruptPlayer(cVNPlayerState* payer, cVNPlayerState* payee);
    void CheckTakingSides(std::int32_t playerID, const cVNTile* tile);
    void PlayerBidFromAuctionScreen(std::int32_t player);
    void CloseAccounts();

    // Start roll
    std::uint32_t CalculateStartPlayer();
    [[nodiscard]] std::int32_t GetNextInStartPlayer(std::int32_t player) const;
    void DealOutProperties(std::int32_t propertiesDealtAtStart);

    // Movement (also used by jail and cards)
    void MoveToTile(cVNPlayerState* player, std::int32_t index, bool backwards);
    void AdvanceToPropertyType(cVNPlayerState* player, std::int32_t propertyType);
    [[nodiscard]] std::int32_t GetNextPlayer(std::int32_t player) const;

    // The one payment operation: true when the money moved at once.
    bool Pay(cVNPlayerState* payer, cVNPlayerState* payee, std::int32_t amount, eVNPlayerTurnState nextState,
             eVNPlayerTurnState nextStateIfBankrupt, bool payOnBankrupt, bool useAccounts);
    void PayRent(cVNPlayerState* player, cVNPropertyTile* tile, std::int32_t rent);
    void TriggerPayRentSpeech(const cVNPropertyTile* tile, const cVNPlayerState* player);
    [[nodiscard]] bool ResolveBidToClients(std::int32_t newBid, std::int32_t bidderID);
    void UpdateJail(std::int32_t player, bool release);
    void PutPlayerInJail(std::int32_t index, bool inJail);

    // Outgoing messages
    void SendSimpleMessage(std::uint32_t type);
    void SendReadyMessage();
    void SendNewPlayerMessage();
    void SendBeginRoundMessage(std::uint32_t player);
    void SendCheckJailOptionsMessage(std::uint32_t player);
    void SendDiceRolledMessage(std::uint32_t player, std::int32_t die1, std::int32_t die2);
    void SendBuyPropertyMessage(std::uint32_t player, std::uint32_t tile);
    void SendPropertyBoughtMessage(std::uint32_t player, bool accepted);
    void SendHousesBuiltMessage(std::uint32_t player, std::uint32_t tile, std::uint32_t number);
    void SendSendTradeOfferMessage(const TransactionHelper::sCTradeOffer& offer);
    void SendSendTradeOfferMessageToClient(const TransactionHelper::sCTradeOffer& offer);
    void SendSendTradeOfferMessageToDealer(const TransactionHelper::sCTradeOffer& offer);
    void SendPayFineTimeUpMessage(std::uint32_t player);
    void SendUseGetOutOfJailFreeCardTimeUpMessage(std::uint32_t player);
    void SendUseGetOutOfJailFreeCardMessage(std::uint32_t player);
    void SendAccountsMessage(std::uint32_t player, std::int32_t owed, std::int32_t amount, bool canBankrupt);
    void SendGenerateCashMessage(std::uint32_t player, std::int32_t amount);
    void SendCloseAccountsMessage(std::uint32_t player);
    void SendPayFineMessage(std::uint32_t player);
    void SendGetOutOfJailFreeCardUsedMessage(std::uint32_t player, bool accepted);
    void SendFinePaidMessage(std::uint32_t player, bool accepted);
    void SendPropertyMortgagedMessage(std::uint32_t tileID, bool mortgage);
    void SendHouseBoughtSoldMessage(std::uint32_t player, std::uint32_t tile, std::uint32_t number, bool buy);
    void SendChooseAccountsMessage(std::uint32_t player);
    void SendRollDiceForFinePromptMessage(std::uint32_t player);
    void SendRollDiceForIntroPromptMessage(std::uint32_t player);
    void SendDrawCardMessage(std::uint32_t player);
    void SendBidToClient(std::uint32_t player, std::int32_t amount);
    void SendBidToDealer(std::uint32_t player, bool accepted);
    void SendCancelMessage(std::uint32_t player);
    void SendRestoreGameMessage(const void* data, std::uint32_t size);

    // Set by Init and left in place by Deinit. While it is null, Update and ProcessTransaction
    // return early and NumSeats is 0.
    cVNCGameState* m_pGameState = nullptr;
    // Indexed by seat. Init fills only as many entries as the game has seats; with 2 players,
    // entries 2 and 3 keep what they held before.
    sSimulatorPlayer m_SimPlayers[4];
    // Points into m_SimPlayers and is packed from index 0 in binding order. Copying the simulator
    // would leave the copy's pointers aimed at the original's seats.
    sSimulatorPlayer* m_pLocalPlayers[4] = {};
    // Both the length of the used part of m_pLocalPlayers and the index for the next binding.
    // ProcessSetPlayer refuses to take it past 4.
    std::int32_t m_NumLocalPlayers = 0;
    cSharedMemoryPacketHandler m_PacketHandler;
    cMessageBuffer m_MessageBuffer;
    // Opens the packet handler in Init and is compared with the simID of each eVNT_SetPlayer body,
    // so it must match the id that the sender of those packets uses.
    std::int32_t m_SimUID = 0;
    // Holds a client only between AddClient and its binding; null marks a free slot. Setup then
    // hands the client its seat number and this simulator.
    cVNClient* m_pClientsWaitingToConnect[4] = {};
    std::int32_t m_NumClientsWaitingToConnect = 0;  // -1 once the game-begin step has run
    sMoneyTransaction m_MoneyTransaction;
    std::int32_t m_iOldDice[4] = {};
    std::int32_t m_CardPlayer = 0;
    std::int32_t m_CardValue = 0;
    std::int32_t m_StartDiceRoll[4] = {};
    std::uint32_t m_PlayersInStartRoll = 0;
    eDiceState m_eDiceState = eDiceState_None;
    cTime m_DiceTime;
    bool m_bAdvanceSpecialRent = false;
    std::int32_t m_iCurrentBiddingPlayer = 0;

private:
    using sPacket = cPacketHandler::sPacket;
    using sReady = TransactionHelper::sReady;
    using sSetPlayer = TransactionHelper::sSetPlayer;
    using sCBeginRound = TransactionHelper::sCBeginRound;
    using sDiceRoll = TransactionHelper::sDiceRoll;
    using sSelectedProperty = TransactionHelper::sSelectedProperty;
    using sAccepted = TransactionHelper::sAccepted;
    using sDrawCard = TransactionHelper::sDrawCard;
    using sBid = TransactionHelper::sBid;
    using sHouseBuilt = TransactionHelper::sHouseBuilt;
    using sBuySellHouse = TransactionHelper::sBuySellHouse;
    using sGenerateCash = TransactionHelper::sGenerateCash;
    using sMortgageProperty = TransactionHelper::sMortgageProperty;
    using sRestoreGame = TransactionHelper::sRestoreGame;
    using sCTradeOffer = TransactionHelper::sCTradeOffer;
    using sAccounts = TransactionHelper::sAccounts;

    // Reads a received body; a body shorter than its fields is traced and refused.
    template <class Body>
    static bool Read(const sPacket& packet, Body& body) {
        // Callers must use the body only when this returns true, because a refused packet leaves
        // no guarantee about its fields.
        if (TransactionHelper::GetMessage(packet.pData, packet.uiSize, body)) {
            return true;
        }
        ReportShortBody(packet.uiMessageID);
        return false;
    }
    // Kept out of the template so that tracing needs no extra include in this header.
    static void ReportShortBody(std::uint32_t type);
    // Reads a body whose first field names a seat: that seat's player, or null for a short body or a
    // seat that does not exist.
    template <class Body>
    cVNPlayerState* ReadSeatBody(const sPacket& packet, Body& body, const std::uint32_t& seat) {
        // The seat parameter is a reference to a field of body, and it is read only after Read has
        // filled that field. Passed by value, it would still hold what the field contained before
        // the packet was read. A body naming seat 7 passes Read but gives null, since no seat has
        // that id.
        return Read(packet, body) ? Seat(static_cast<std::int32_t>(seat)) : nullptr;
    }

    // Clamped to 4 and recomputed from the game state on each call, so it is the bound to use for
    // loops over m_SimPlayers.
    [[nodiscard]] std::uint32_t NumSeats() const;
    cVNPlayerState* Seat(std::int32_t player) const;
    // Sends a body (or none) to a receiver id; the body is copied into the receiver's mailbox at once.
    void SendBytes(std::uint32_t receiver, std::uint32_t destination, std::uint32_t type, std::uint32_t size);
    // Only declared here, like SendToClient below. A source file that calls either one needs its
    // definition, or an instantiation for that body type to link against.
    template <class Body>
    void Send(std::uint32_t receiver, std::uint32_t destination, std::uint32_t type, const Body& body);
    template <class Body>
    void SendToClient(std::uint32_t player, std::uint32_t type, const Body& body);
    // For messages that consist of their type alone: the size is 0 and the dealer is both receiver
    // and destination.
    void SendToDealer(std::uint32_t type) { SendBytes(kDealerID, kDealerID, type, 0); }

    // Game steps (game and round flow)
    void StateBeginGame();
    void StateIntroIntro();
    void StateIntroStart();
    void StateIntroRollDicePrompt();
    void StateIntroRollDice();
    void StateIntroDecideFirstPlayer();
    void StateBeginRound();
    void StateCheckJailOptions();
    void StateRollDice();
    void StateProcessBoard();
    void StateTrading();
    void DiceRollFinishedIntro(std::int32_t player);
    void DiceRollFinishedToDiceZoom();
    void DiceZoomFinishedToMove(std::int32_t player);
    void DiceRollFinishedToPayRent(std::int32_t player);

    // Transaction handlers
    void ProcessSetPlayer(const sPacket& packet);
    void ProcessReady(const sPacket& packet);
    void ActivateRoundSeats(const sCBeginRound& body, bool newRound);
    void ProcessBeginRound(const sPacket& packet);
    void ProcessBeginReroll(const sPacket& packet);
    // Takes no packet, as the transaction type alone carries the request; ProcessFinishGame and
    // ProcessCheckJailOptions work the same way.
    void ProcessRollDice();
    void ProcessDiceRolled(const sPacket& packet);
    void ProcessFinishGame();
    void ProcessCheckJailOptions();
    void ProcessUseGetOutOfJailFreeCard(const sPacket& packet);
    void ProcessPayFine(const sPacket& packet);
    void ProcessGetOutOfJailFreeCardUsed(const sPacket& packet);
    void ProcessFinePaid(const sPacket& packet);
    void ProcessUseGetOutOfJailFreeCardTimeUp(const sPacket& packet);
    void ProcessPayFineTimeUp(const sPacket& packet);
    void ProcessBuyProperty(const sPacket& packet);
    void ProcessPropertyBought(const sPacket& packet);
    void ProcessStartBidding(const sPacket& packet);
    void ProcessNewBid(const sPacket& packet);
    void ProcessCurrentBid(const sPacket& packet);
    void ProcessWinningBid(const sPacket& packet);
    void ProcessDrawCard(const sPacket& packet);
    void ProcessChooseAccounts(const sPacket& packet);
    // The one handler that also receives the sender id, which the packet's body does not supply to
    // the others.
    void ProcessMortgageProperty(std::uint32_t senderID, const sPacket& packet);
    void ProcessPropertyMortgaged(const sPacket& packet);
    void ProcessBuySellHouse(const sPacket& packet);
    void ProcessHouseBoughtSold(const sPacket& packet);
    void ProcessBuySellHouseSet(const sPacket& packet);
    void ProcessBuildHouses(const sPacket& packet);
    void ProcessProposeTradeOffer(const sPacket& packet);
    void ProcessTradeOfferSent(const sPacket& packet);

    // Turn-state steps
    void RunTurnStep(std::int32_t player);
    void PlayerBeginMove(std::int32_t player);
    void PlayerEndMove(std::int32_t player);
    void PlayerTrade(std::int32_t player);
    void PlayerEndTurn(std::int32_t player);
    void PlayerBuyProperty(std::int32_t player);
    void PlayerBoughtPropertyTransaction(std::int32_t player);
    void PlayerPostBuyProperty(std::int32_t player);
    void PlayerFailedToBuy(std::int32_t player);
    void PlayerAuction(std::int32_t player);
    void PlayerPayRent(std::int32_t player);
    void PlayerPayTax(std::int32_t player);
    void PlayerRollDiceForRentPrompt(std::int32_t player);
    void PlayerRollDiceForRentStart(std::int32_t player);
    void PlayerDrawCard(std::int32_t player);
    void PlayerCardEffect(std::int32_t player);
    void PlayerCardPayEveryone(std::int32_t player);
    void PlayerCardCollectEveryone(std::int32_t player);
    void PlayerGoTo(std::int32_t player);
    void PlayerJail(std::int32_t player);
    void PlayerPostJail(std::int32_t player);
    void PlayerPaidJail(std::int32_t player);
    void PlayerStartAccounts(std::int32_t player);
    void PlayerAccounts(std::int32_t player);
    void PlayerWaitForTrade(std::int32_t player);
    void PlayerGenerateCash(std::int32_t player);
    void PlayerBuyHouse(std::int32_t player);
    void PlayerBankrupt(std::int32_t player);
    void PlayerPostBankrupt(std::int32_t player);

    void SendToJail(cVNPlayerState* player);
    void ArmGotoJailAnim(cVNPlayerState* player);
    void SwitchJailModelOff();
    void ReleaseFromJail(cVNPlayerState* player);
    void LockUp(cVNPlayerState* player);
    void AnnounceCardUsed(cVNPlayerState* player);
    // The five arguments correspond one for one to the fields of sMoneyTransaction; there is a
    // single such record, so only one payment can be held at a time.
    void DeferPayment(cVNPlayerState* payer, cVNPlayerState* payee, std::int32_t amount, eVNPlayerTurnState nextState,
                      eVNPlayerTurnState nextStateIfBankrupt);
    // Does nothing when the number names no seat, so callers need not test the seat first.
    void SetPlayerTurnState(std::int32_t player, eVNPlayerTurnState state);
    [[nodiscard]] std::int32_t TileIndexOf(const cVNPlayerState* player) const;
    [[nodiscard]] std::int32_t MoneyUnit() const;
    // The reference belongs to the game state once there is one, so do not keep it across an Init
    // with a different game state.
    [[nodiscard]] const cVantorProfile::ClassicRuleSet& Rules() const;
};

}  // namespace Vant
