/*
 * Builds and sends the simulator's outgoing messages, each a type number with a small typed body
 * or none, through one packet handler and one shared message buffer. There are three routes: to
 * the dealer, to the client that holds a seat, and to the simulator's own mailbox. The last route
 * separates a decision from its effect, since the jail answers, for example, are posted there and
 * applied when they are read back. Client messages depend on a lookup of the local seat and are
 * dropped without notice when no client holds it.
 */
#include <cstring>

#include "game/rules/random/vant_print.h"
#include "game/rules/simulator/classic_simulator.h"
#include "game/rules/simulator/outgoing_message.h"

namespace Vant {

// Only logs. Dropping the packet is up to the caller.
void cVNCSimulator::ReportShortBody(std::uint32_t type) {
    VantPrint(u"cVNCSimulator - WARNING body of transaction %u is short; ignored\n", type);
}

// Used with size 0 for messages whose type says everything.
void cVNCSimulator::SendBytes(std::uint32_t receiver, std::uint32_t destination, std::uint32_t type,
                              std::uint32_t size) {
    OutgoingMessage::SendComposed(m_PacketHandler, m_MessageBuffer, receiver, destination, type, size);
}

// This template and SendToClient are defined in a source file, so they are instantiated from here;
// a new kind of message needs its own named wrapper beside the others.
template <class Body>
void cVNCSimulator::Send(std::uint32_t receiver, std::uint32_t destination, std::uint32_t type, const Body& body) {
    OutgoingMessage::Send(m_PacketHandler, m_MessageBuffer, receiver, destination, type, body);
}

// Translates a global player number into the client id that receives the message. The sign is
// tested before the cast, because -1 would turn into 4294967295 as an unsigned receiver.
template <class Body>
void cVNCSimulator::SendToClient(std::uint32_t player, std::uint32_t type, const Body& body) {
    const sSimulatorPlayer* seat = GetLocalSimPlayerByGlobalID(player);
    if (seat == nullptr || seat->m_ClientID < 0) {
        return;  // no local seat: nothing is sent
    }
    Send(static_cast<std::uint32_t>(seat->m_ClientID), cPacketHandler::kNoDestination, type, body);
}

void cVNCSimulator::SendSimpleMessage(std::uint32_t type) {
    SendToDealer(type);
}
void cVNCSimulator::SendReadyMessage() {
    SendToDealer(eVNT_SimReady);
}

// The id field of sReady carries the simulator's own m_SimUID here, not a player number.
void cVNCSimulator::SendNewPlayerMessage() {
    Send(kDealerID, kDealerID, eVNT_NewPlayer, sReady{static_cast<std::uint32_t>(m_SimUID)});
}

// Follows the same seat rule as SendToClient but has no body to pass, hence the direct call of
// SendBytes.
void cVNCSimulator::SendBeginRoundMessage(std::uint32_t player) {
    const sSimulatorPlayer* seat = GetLocalSimPlayerByGlobalID(player);
    if (seat != nullptr && seat->m_ClientID >= 0) {
        SendBytes(static_cast<std::uint32_t>(seat->m_ClientID), cPacketHandler::kNoDestination, eVNT_C_BeginRound, 0);
    }
}

void cVNCSimulator::SendCheckJailOptionsMessage(std::uint32_t player) {
    const sSimulatorPlayer* seat = GetLocalSimPlayerByGlobalID(player);
    if (seat != nullptr && seat->m_ClientID >= 0) {
        SendBytes(static_cast<std::uint32_t>(seat->m_ClientID), cPacketHandler::kNoDestination, eVNT_CheckJailOptions,
                  0);
    }
}

// Posted to the own mailbox, so the roll is handled as a message like the others. The body has a
// dice count, always 2 here.
void cVNCSimulator::SendDiceRolledMessage(std::uint32_t player, std::int32_t die1, std::int32_t die2) {
    sDiceRoll body;
    body.playerID = player;
    body.numDice = 2;
    body.dice[0] = static_cast<std::uint32_t>(die1);
    body.dice[1] = static_cast<std::uint32_t>(die2);
    Send(kOwnMailboxID, kOwnMailboxID, eVNT_DiceRolled, body);
}

void cVNCSimulator::SendBuyPropertyMessage(std::uint32_t player, std::uint32_t tile) {
    SendToClient(player, eVNT_BuyProperty, sSelectedProperty{player, tile});
}

// The refusal is posted as well as the acceptance, with the flag telling them apart.
void cVNCSimulator::SendPropertyBoughtMessage(std::uint32_t player, bool accepted) {
    Send(kOwnMailboxID, kOwnMailboxID, eVNT_PropertyBought, sAccepted{player, accepted});
}

void cVNCSimulator::SendHousesBuiltMessage(std::uint32_t player, std::uint32_t tile, std::uint32_t number) {
    Send(kOwnMailboxID, kOwnMailboxID, eVNT_BuildHouses, sHouseBuilt{player, tile, number});
}

void cVNCSimulator::SendSendTradeOfferMessage(const sCTradeOffer& offer) {
    Send(kOwnMailboxID, kOwnMailboxID, eVNT_SendTradeOffer, offer);
}

// Addressed to the player the offer is made to, taken from the offer itself. The other two
// variants send the same body to the own mailbox and to the dealer.
void cVNCSimulator::SendSendTradeOfferMessageToClient(const sCTradeOffer& offer) {
    SendToClient(offer.ToPlayerID, eVNT_SendTradeOffer, offer);
}

void cVNCSimulator::SendSendTradeOfferMessageToDealer(const sCTradeOffer& offer) {
    Send(kDealerID, kDealerID, eVNT_SendTradeOffer, offer);
}

// Sent after the last failed roll in jail when no card is held, and again as the fallback when the
// forced card turns out to be missing.
void cVNCSimulator::SendPayFineTimeUpMessage(std::uint32_t player) {
    SendToClient(player, eVNT_PayFineTimeUp, sReady{player});
}

void cVNCSimulator::SendUseGetOutOfJailFreeCardTimeUpMessage(std::uint32_t player) {
    SendToClient(player, eVNT_UseGetOutOfJailFreeTimeUp, sReady{player});
}

void cVNCSimulator::SendUseGetOutOfJailFreeCardMessage(std::uint32_t player) {
    SendToClient(player, eVNT_UseGetOutOfJailFree, sReady{player});
}

// Here owed is the seat of the creditor, not a sum. A call with -1 and 0 opens the accounts
// without a debt.
void cVNCSimulator::SendAccountsMessage(std::uint32_t player, std::int32_t owed, std::int32_t amount,
                                        bool canBankrupt) {
    SendToClient(player, eVNT_Accounts, sAccounts{player, owed, amount, canBankrupt ? 1u : 0u});
}

// Pay passes the whole debt, not the shortfall: owing 200 with 150 in cash sends 200.
void cVNCSimulator::SendGenerateCashMessage(std::uint32_t player, std::int32_t amount) {
    SendToClient(player, eVNT_GenerateCash, sGenerateCash{player, amount});
}

void cVNCSimulator::SendCloseAccountsMessage(std::uint32_t player) {
    SendToClient(player, eVNT_CloseAccounts, sReady{player});
}

void cVNCSimulator::SendPayFineMessage(std::uint32_t player) {
    SendToClient(player, eVNT_PayFine, sReady{player});
}

// A refusal must be posted too, since its handler is what sets the jail state back for the roll.
void cVNCSimulator::SendGetOutOfJailFreeCardUsedMessage(std::uint32_t player, bool accepted) {
    Send(kOwnMailboxID, kOwnMailboxID, eVNT_GetOutOfJailFreeUsed, sAccepted{player, accepted});
}

void cVNCSimulator::SendFinePaidMessage(std::uint32_t player, bool accepted) {
    Send(kOwnMailboxID, kOwnMailboxID, eVNT_FinePaid, sAccepted{player, accepted});
}

// Names the tile and the new mortgage state but no player.
void cVNCSimulator::SendPropertyMortgagedMessage(std::uint32_t tileID, bool mortgage) {
    Send(kOwnMailboxID, kOwnMailboxID, eVNT_PropertyMortgaged, sMortgageProperty{tileID, mortgage});
}

void cVNCSimulator::SendHouseBoughtSoldMessage(std::uint32_t player, std::uint32_t tile, std::uint32_t number,
                                               bool buy) {
    Send(kOwnMailboxID, kOwnMailboxID, eVNT_HouseBoughtSold, sBuySellHouse{player, tile, number, buy});
}

void cVNCSimulator::SendChooseAccountsMessage(std::uint32_t player) {
    SendToClient(player, eVNT_ChooseAccounts, sReady{player});
}

void cVNCSimulator::SendRollDiceForFinePromptMessage(std::uint32_t player) {
    SendToClient(player, eVNT_RollDiceForFinePrompt, sReady{player});
}

void cVNCSimulator::SendRollDiceForIntroPromptMessage(std::uint32_t player) {
    SendToClient(player, eVNT_RollDiceForIntroPrompt, sReady{player});
}

void cVNCSimulator::SendDrawCardMessage(std::uint32_t player) {
    Send(kDealerID, kDealerID, eVNT_DrawCard, sReady{player});
}

void cVNCSimulator::SendBidToClient(std::uint32_t player, std::int32_t amount) {
    SendToClient(player, eVNT_NewBid, sBid{player, 0, amount});
}

// The dealer gets only the player and a yes or no; the amount travels in SendBidToClient.
void cVNCSimulator::SendBidToDealer(std::uint32_t player, bool accepted) {
    Send(kDealerID, kDealerID, eVNT_NewBid, sAccepted{player, accepted});
}

void cVNCSimulator::SendCancelMessage(std::uint32_t player) {
    SendToClient(player, eVNT_Cancel, sReady{player});
}

// The body has a fixed buffer, so the size is limited to its capacity before the copy. A longer
// block is cut there, and uiSize gives the limited length.
void cVNCSimulator::SendRestoreGameMessage(const void* data, std::uint32_t size) {
    sRestoreGame body;
    body.uiSize = size < sizeof(body.pData) ? size : static_cast<std::uint32_t>(sizeof(body.pData));
    if (data != nullptr) {
        std::memcpy(body.pData, data, body.uiSize);
    }
    Send(kOwnMailboxID, kOwnMailboxID, eVNT_RestoreGame, body);
}

}  // namespace Vant
