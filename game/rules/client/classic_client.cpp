/*
 * Runs one seat's side of a Classic game as a conversation with the simulator. Update drains the
 * waiting packets into ProcessTransaction, which makes each one the current task, then polls
 * GetPlayerInput and sends the answer back as a ready or accepted message. One task is held at a
 * time, and eVNT_NumTransactions means there is none. A client is started by Init and tied to its
 * seat by Setup, or it takes over everything from a previous client. Debts pass between the
 * accounts and trading screens through the shared record in cFeAccountsRecords.
 */
#include "game/rules/client/classic_client.h"

#include <cstring>

#include "framework/clocks/dispatcher.h"
#include "game/rules/classic/classic_game_state.h"
#include "game/rules/services/screens_services.h"
#include "game/rules/simulator/classic_simulator.h"
#include "game/rules/vantor.h"

namespace Vant {

namespace client_base_detail {

using LoadData = cVantorProfile::LoadData;

// May return null when no screens service is registered, so callers test the result before using
// it.
iScreensServices* Screens() {
    return Service<iScreensServices>::Get();
}

}  // namespace client_base_detail

// Starts a new client with an ID of its own. Player, simulator and game state stay null until
// Setup, and a PlayerOwedID of -1 means nobody is owed.
bool cVNCClient::Init() {
    m_pPlayer = nullptr;
    m_pSimulator = nullptr;
    m_pGameState = nullptr;
    m_ClientID = static_cast<std::int32_t>(cPacketHandler::AllocClientUID());
    m_PacketHandler.Init(true, static_cast<std::uint32_t>(m_ClientID));
    m_MessageBuffer.Init(kBufferSize);
    m_PlayerRequestBuffer.Init(kBufferSize);
    m_fTimeInState = 0.0f;
    m_AmountOwed = 0;
    m_PlayerOwedID = -1;
    m_AccountsSubState = EAS_None;
    m_CurrentTransaction = eVNT_NumTransactions;
    return true;
}

// Hands a running seat to this client. It keeps the previous client's ID instead of allocating
// one, and copies the debt, the packet and the current task, so a prompt can be finished here. The
// previous client must not be null. Deinit comes first to release this client's buffers before
// they are set up again.
bool cVNCClient::Init(cVNClient* previousClient) {
    Deinit();
    // Both Classic clients derive from this base; the game module only hands over between them.
    auto* previous = static_cast<cVNCClient*>(previousClient);
    m_pPlayer = previous->m_pPlayer;
    m_pSimulator = previous->m_pSimulator;
    m_pGameState = previous->m_pGameState;
    m_ClientID = previous->m_ClientID;
    m_AccountsSubState = previous->m_AccountsSubState;
    m_PacketHandler.Init(&previous->m_PacketHandler);
    m_MessageBuffer.Init(kBufferSize);
    m_PlayerRequestBuffer.Init(kBufferSize);
    m_fTimeInState = 0.0f;
    m_AmountOwed = previous->m_AmountOwed;
    m_PlayerOwedID = previous->m_PlayerOwedID;
    m_CurrentPacket = previous->m_CurrentPacket;
    m_CurrentTransaction = previous->m_CurrentTransaction;
    // The buffer contents matter only while a task is open, for example the tile stored for a
    // purchase prompt; otherwise the new buffers are left as Init made them.
    if (m_CurrentTransaction != eVNT_NumTransactions) {
        m_MessageBuffer.Copy(previous->m_MessageBuffer);
        m_PlayerRequestBuffer.Copy(previous->m_PlayerRequestBuffer);
    }
    return true;
}

void cVNCClient::Deinit() {
    m_MessageBuffer.Deinit();
    m_PlayerRequestBuffer.Deinit();
}

// The simulator must be non-null and a Classic one, because both it and its game state are
// downcast without a check.
bool cVNCClient::Setup(std::int32_t playerIndex, cVNSimulator* simulator) {
    m_pSimulator = static_cast<cVNCSimulator*>(simulator);
    m_pGameState = static_cast<cVNCGameState*>(simulator->GetGameState());
    m_pPlayer = m_pGameState->GetPlayer(static_cast<std::uint32_t>(playerIndex));
    m_AmountOwed = 0;
    m_PlayerOwedID = -1;
    if (cVantorProfile::LoadData* options = gVantor.GetProfileLoadOptions();
        options != nullptr && playerIndex >= 0 && playerIndex < 4) {
        std::int32_t* types = options->mPlayerTypes;
        // An empty seat empties the one after it. The change is written into the shared options,
        // so it spreads only when seats are set up in ascending order: with seat 1 empty, setting
        // up seat 2 and then seat 3 empties both.
        if (playerIndex > 0 && types[playerIndex - 1] == client_base_detail::LoadData::ePT_None) {
            types[playerIndex] = client_base_detail::LoadData::ePT_None;
        }
        // An unused seat still has a player object, so it is made inactive and its money is taken
        // away.
        if (types[playerIndex] == client_base_detail::LoadData::ePT_None ||
            types[playerIndex] == client_base_detail::LoadData::ePT_Invalid) {
            m_pPlayer->m_CurrentPlayerStatus = ePS_Inactive;
            m_pPlayer->SetMoney(0);
        }
    }
    return true;
}

// Packets are handled before input, so a prompt can be answered in the update in which it arrives.
// If several packets are waiting, each replaces the task set by the one before.
void cVNCClient::Update() {
    m_PacketHandler.Drain([this](std::uint32_t sender, cPacketHandler::sPacket& packet) {
        m_CurrentPacket = packet;
        ProcessTransaction(sender, &m_CurrentPacket);
    });

    switch (m_CurrentTransaction) {
        case eVNT_Cancel:
            EndCurrentTask();
            break;
        case eVNT_CheckJailOptions:
        case eVNT_Continue:
        case eVNT_C_BeginRound:
        case eVNT_RollDiceForIntroPrompt:
        case eVNT_BuyProperty:
        case eVNT_UseGetOutOfJailFree:
        case eVNT_RollDiceForFinePrompt:
        case eVNT_PayFine:
        case eVNT_UseGetOutOfJailFreeTimeUp:
        case eVNT_PayFineTimeUp:
        case eVNT_SendTradeOffer:
        case eVNT_NewBid:
        case eVNT_ChooseAccounts:
        case eVNT_Accounts:
        case eVNT_GenerateCash: {
            // Copied before input is requested, so the answer is matched to the prompt that was
            // open even if the member changes during the call.
            const eVNTransaction task = m_CurrentTransaction;
            const std::int32_t input = GetPlayerInput();
            // -1 means no answer yet: the task stays open and is asked again next update, while
            // the timer and InternalUpdate below still run.
            if (input == -1) {
                break;
            }
            switch (task) {
                case eVNT_C_BeginRound:
                    SendReadyMessage();
                    m_AmountOwed = 0;
                    m_PlayerOwedID = -1;
                    break;
                case eVNT_BuyProperty:
                case eVNT_PayFine:
                case eVNT_NewBid:
                    SendAcceptedMessage(task, input > 0);
                    break;
                case eVNT_UseGetOutOfJailFree:
                    // Three answers share this prompt: 2 uses the card, 1 pays the fine and 0
                    // refuses to pay. The last two are sent as answers to eVNT_PayFine, not to the
                    // card prompt.
                    if (input == 2) {
                        SendAcceptedMessage(eVNT_UseGetOutOfJailFree, true);
                    } else {
                        SendAcceptedMessage(eVNT_PayFine, input > 0);
                    }
                    break;
                case eVNT_UseGetOutOfJailFreeTimeUp:
                    // Time has run out, so refusing is not possible: 1 uses the card, any other
                    // answer pays, and both are sent as accepted.
                    SendAcceptedMessage(input == 1 ? eVNT_UseGetOutOfJailFreeTimeUp : eVNT_PayFineTimeUp, true);
                    break;
                case eVNT_PayFineTimeUp:
                    SendAcceptedMessage(eVNT_PayFineTimeUp, true);
                    break;
                case eVNT_ChooseAccounts:
                    SendAcceptedMessage(eVNT_ChooseAccounts, input > 0);
                    m_AccountsSubState = EAS_None;
                    break;
                // These tasks only need to know that the player is done, so the input value is not
                // passed on.
                default:
                    SendReadyMessage();
                    break;
            }
            // Without this the next update would ask for input again and answer the same task
            // twice.
            m_CurrentTransaction = eVNT_NumTransactions;
            break;
        }
        default:
            break;
    }

    // Added after the packets, whose arrival resets the timer, so InternalUpdate already sees one
    // step of time in the update that brought a new task.
    m_fTimeInState += KRELL::Clocks::Dispatcher::GetSimRate();
    InternalUpdate();
}

// Sets the task from the message ID before looking at the body, even for IDs without a case here;
// Update then decides whether that task waits for input. The sender is not used and the result is
// always true.
bool cVNCClient::ProcessTransaction(std::uint32_t, cPacketHandler::sPacket* packet) {
    m_fTimeInState = 0.0f;
    m_CurrentTransaction = static_cast<eVNTransaction>(packet->uiMessageID);
    switch (packet->uiMessageID) {
        case eVNT_Cancel:
            EndCurrentTask();
            break;
        case eVNT_C_BeginRound:
            if (m_pPlayer != nullptr) {
                if (iScreensServices* screens = client_base_detail::Screens()) {
                    screens->SetCurrentPlayerHighlightIndex(m_pPlayer->GetPlayerID());
                    screens->EnableText();
                }
                // Taken when the round begins, so the flag still tells where the turn started if
                // the player's status changes during it.
                m_pPlayer->m_bWasInJail = m_pPlayer->GetPlayerStatus() == ePS_InJail;
            }
            PromptPlayer(1.0f);
            break;
        case eVNT_RollDiceForIntroPrompt:
            PromptPlayer(1.0f);
            break;
        case eVNT_BuyProperty: {
            TransactionHelper::sSelectedProperty body;
            // A body that cannot be read leaves the earlier request word in place.
            if (TransactionHelper::GetMessage(packet->pData, packet->uiSize, body)) {
                SetRequestWord(body.tile);
            }
            break;
        }
        case eVNT_NewBid:  // the auction record stays in the game state
            if (m_pPlayer != nullptr) {
                cFeAuctionTurnBased::ms_ActivePlayerID = m_pPlayer->GetPlayerID();
            }
            break;
        case eVNT_Accounts: {
            TransactionHelper::sAccounts body;
            // An amount of zero or less leaves the accounts step as it was.
            if (TransactionHelper::GetMessage(packet->pData, packet->uiSize, body) && body.amount > 0) {
                m_AccountsSubState = EAS_None;
            }
            break;
        }
        case eVNT_CloseAccounts:
            m_AccountsSubState = EAS_Finished;
            if (iScreensServices* screens = client_base_detail::Screens()) {
                screens->SwitchPackage("PlayerCorners.fng", screens->DetermineControlMask());
            }
            // Answered at once and the task cleared, so Update does not wait for input on it.
            SendReadyMessage();
            m_CurrentTransaction = eVNT_NumTransactions;
            break;
        default:
            break;
    }
    return true;
}

// The task is cleared before the hook runs, so InternalEndCurrentTask already sees no open task.
void cVNCClient::EndCurrentTask() {
    m_CurrentTransaction = eVNT_NumTransactions;
    InternalEndCurrentTask();
}

void cVNCClient::OpenAccounts() {
    if (m_pPlayer != nullptr) {
        m_pPlayer->m_ePlayerState = ePTS_Accounts;
    }
    m_AccountsSubState = EAS_None;
}

// Closes the accounts screen, either for good or on the way to trading. The shared record is read
// throughout, so it is cleared last, and only when no trade follows.
void cVNCClient::CloseAccounts(bool bSendReady) {
    cAccountsData& record = cFeAccountsRecords::smAccountsData;
    if (iScreensServices* screens = client_base_detail::Screens()) {
        screens->DestroyAccounts();
        if (record.mbGoingTrading) {
            screens->CreatePropInfo();
            screens->PushPackage("TradingPlayerSelect.fng", screens->DetermineControlMask());
        }
    }
    if (bSendReady) {
        SendReadyMessage();
    }
    // An open debt puts the current player, who need not be this client's, into the cash-raising
    // state. With bSendReady a second ready message then goes out in that player's name.
    if (record.mAmountOwed > 0 && m_pGameState != nullptr) {
        const std::int32_t current = m_pGameState->GetCurrentPlayerIdx();
        m_pGameState->GetPlayer(static_cast<std::uint32_t>(current))->m_ePlayerState = ePTS_GenerateCash;
        if (bSendReady) {
            Send(eVNT_Ready, TransactionHelper::sReady{static_cast<std::uint32_t>(current)});
        }
    }
    // When trading follows, the record keeps the debt for CloseTrading to pick up: 150 owed here
    // is still 150 after the trade.
    if (!record.mbGoingTrading) {
        m_AmountOwed = 0;
        m_PlayerOwedID = -1;
        record.Clear();
        m_CurrentTransaction = eVNT_NumTransactions;
    }
}

void cVNCClient::CloseTrading(bool bSendReady) {
    cAccountsData& record = cFeAccountsRecords::smAccountsData;
    if (iScreensServices* screens = client_base_detail::Screens()) {
        screens->DestroyAccounts();
    }
    if (bSendReady) {
        SendReadyMessage();
    }
    // Copied out before Clear wipes the record, so the client still knows what is owed and to
    // whom.
    m_AmountOwed = record.mAmountOwed;
    m_PlayerOwedID = record.mPlayerOwedID;
    record.Clear();
    m_CurrentTransaction = eVNT_NumTransactions;
}

// Writes the body into m_MessageBuffer and sends a packet that points to those bytes, so Init must
// have run and each send overwrites the previous body. The template is defined here, which limits
// its use to this source file.
template <class Body>
void cVNCClient::Send(std::uint32_t type, const Body& body) {
    cPacketHandler::sPacket packet;
    packet.uiDestinationID = cPacketHandler::kNoDestination;
    packet.uiMessageID = type;
    packet.uiSize = TransactionHelper::SetMessage(body, m_MessageBuffer.m_pBuffer,
                                                  static_cast<std::uint32_t>(m_MessageBuffer.m_Size));
    packet.pData = m_MessageBuffer.m_pBuffer;
    m_PacketHandler.SendMsg(kSimulatorEndpoint, &packet, cPacketHandler::kNoDestination);
}

std::uint32_t cVNCClient::PlayerID() const {
    return m_pPlayer != nullptr ? static_cast<std::uint32_t>(m_pPlayer->GetPlayerID()) : 0;
}

void cVNCClient::SendReadyMessage() {
    Send(eVNT_Ready, TransactionHelper::sReady{PlayerID()});
}

// The type names the question being answered and may differ from the open task, as with the jail
// prompts in Update.
void cVNCClient::SendAcceptedMessage(std::uint32_t type, bool bAccepted) {
    Send(type, TransactionHelper::sAccepted{PlayerID(), bAccepted});
}

void cVNCClient::SendHousesBoughtMessage(std::int32_t tile, std::int32_t number) {
    Send(eVNT_BuildHouses, TransactionHelper::sHouseBuilt{PlayerID(), static_cast<std::uint32_t>(tile),
                                                          static_cast<std::uint32_t>(number)});
}

void cVNCClient::SendProposeTradeMessage(std::int32_t from, std::int32_t to, cVNC_PropertyList give,
                                         cVNC_PropertyList want, std::int32_t money, std::int32_t numGOJ, bool bOffer,
                                         bool bAccept) {
    TransactionHelper::sCTradeOffer offer;
    offer.FromPlayerID = static_cast<std::uint32_t>(from);
    offer.ToPlayerID = static_cast<std::uint32_t>(to);
    offer.GivePropertyList = give;
    offer.WantPropertyList = want;
    offer.Money = money;
    offer.NumGOJ = numGOJ;
    offer.bOffer = bOffer ? 1u : 0u;
    offer.bAccept = bAccept ? 1u : 0u;
    Send(eVNT_ProposeTradeOffer, offer);
    // Only an offer waits for a reply; an answer to someone else's offer leaves the accounts step
    // alone.
    if (bOffer) {
        m_AccountsSubState = EAS_WaitingForTradeReply;
    }
}

// Unlike the house messages, this one carries no player ID, only the tile and the direction.
void cVNCClient::MortgageProperty(std::int32_t tile, bool bMortgage) {
    Send(eVNT_MortgageProperty, TransactionHelper::sMortgageProperty{static_cast<std::uint32_t>(tile), bMortgage});
}

// The count is fixed at 1, so several houses take several calls. The last field is the direction:
// true buys, false sells.
void cVNCClient::BuyHouse(std::int32_t tile) {
    Send(eVNT_BuySellHouse, TransactionHelper::sBuySellHouse{PlayerID(), static_cast<std::uint32_t>(tile), 1, true});
}

void cVNCClient::SellHouse(std::int32_t tile) {
    Send(eVNT_BuySellHouse, TransactionHelper::sBuySellHouse{PlayerID(), static_cast<std::uint32_t>(tile), 1, false});
}

// Uses the same body as a single house; only the message ID tells the simulator that the whole set
// is meant.
void cVNCClient::BuyHouseSet(std::int32_t tile) {
    Send(eVNT_BuySellHouseSet, TransactionHelper::sBuySellHouse{PlayerID(), static_cast<std::uint32_t>(tile), 1, true});
}

void cVNCClient::SellHouseSet(std::int32_t tile) {
    Send(eVNT_BuySellHouseSet,
         TransactionHelper::sBuySellHouse{PlayerID(), static_cast<std::uint32_t>(tile), 1, false});
}

// Reads the word with memcpy because the buffer is raw bytes. A missing buffer or one under 4
// bytes gives 0, which cannot be told apart from a stored 0.
std::uint32_t cVNCClient::RequestWord() const {
    std::uint32_t word = 0;
    if (m_PlayerRequestBuffer.m_pBuffer != nullptr && m_PlayerRequestBuffer.m_Size >= 4) {
        std::memcpy(&word, m_PlayerRequestBuffer.m_pBuffer, 4);
    }
    return word;
}

// Does nothing when the buffer is missing or too small, under the same test as RequestWord, so the
// two agree on when a word exists.
void cVNCClient::SetRequestWord(std::uint32_t word) {
    if (m_PlayerRequestBuffer.m_pBuffer != nullptr && m_PlayerRequestBuffer.m_Size >= 4) {
        std::memcpy(m_PlayerRequestBuffer.m_pBuffer, &word, 4);
    }
}

}  // namespace Vant
