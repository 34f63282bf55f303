/*
 * Holds one open task for a seat and answers the simulator's requests. Update drains the packet
 * handler into ProcessTransaction, which stores the request, and then polls the derived client's
 * hooks until they give an answer to send back. Property transfers and trades take several steps,
 * so they have state machines of their own in UpdateTransfer and UpdateTrading. A hook result of
 * -1 means no answer yet, and eVNT_NumTransactions means no open task. One of the Init methods
 * must run before messages are handled, and Setup binds the seat of a new client.
 */
#include "game/rules/quickplay/qp_client.h"

#include "audio/game/game_sound_services.h"
#include "game/rules/quickplay/qp_game_state.h"
#include "game/rules/quickplay/qp_messages.h"
#include "game/rules/quickplay/qp_simulator.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/services/screens_services.h"
#include "game/rules/simulator/outgoing_message.h"
#include "game/rules/simulator/simulator_presentation.h"

namespace Vant {

using TransactionHelper::sAccepted;
using TransactionHelper::sDiceRoll;
using TransactionHelper::sMultiSelectProperties;
using TransactionHelper::sPickedDie;
using TransactionHelper::sQPTradeProposed;
using TransactionHelper::sReady;
using TransactionHelper::sSelectedProperty;

namespace qp_client_detail {

const BrimboAudio::AudioEventDefinition& kSelectSound = Sounds::SFX::GUI::g_Select;
const BrimboAudio::AudioEventDefinition& kDiceSelectSound = Sounds::SFX::Podium::g_DiceSelect;

}  // namespace qp_client_detail

// Starts a client without a seat, under a newly allocated ID that its packet handler shares. The
// eTS_, eTRS_ and eVNT_ count values serve as the idle state, since the update switches have no
// case for them.
bool cVNQPClient::Init() {
    m_pPlayer = nullptr;
    m_pSimulator = nullptr;
    m_pGameState = nullptr;
    mbForceCameraSwitch = false;
    m_ClientID = static_cast<std::int32_t>(cPacketHandler::AllocClientUID());
    m_PacketHandler.Init(true, static_cast<std::uint32_t>(m_ClientID));
    m_MessageBuffer.Init(kBufferSize);
    m_eTransferState = eTS_NumTransferStates;
    m_CurrentTransaction = eVNT_NumTransactions;
    m_eTradingState = eTRS_NumTradingStates;
    m_iNumTradeGiveProperties = 0;
    m_iNumTradeTakeProperties = 0;
    m_iNumTransferProperties = 0;
    m_iCurrentTransferProperty = -1;
    return true;
}

// Takes over a seat from another client in mid-game, keeping its ID, packet handler and open task
// so the simulator's request can still be answered. previousClient must not be null.
bool cVNQPClient::Init(cVNClient* previousClient) {
    Deinit();
    // Both quick-play clients derive from this base; the game module only hands over between them.
    auto* previous = static_cast<cVNQPClient*>(previousClient);
    m_pPlayer = previous->m_pPlayer;
    m_pSimulator = previous->m_pSimulator;
    m_pGameState = previous->m_pGameState;
    m_ClientID = previous->m_ClientID;
    m_PacketHandler.Init(&previous->m_PacketHandler);
    m_MessageBuffer.Init(kBufferSize);
    m_eTradingState = previous->m_eTradingState;
    m_eTransferState = previous->m_eTransferState;
    // Picks made so far are not carried over: the lists start empty even though the transfer and
    // trading states are taken as they stand.
    m_iNumTransferProperties = 0;
    m_iNumTradeGiveProperties = 0;
    m_iNumTradeTakeProperties = 0;
    m_CurrentTransaction = previous->m_CurrentTransaction;
    // The stored request bodies mean something only while a task is open, so they are copied only
    // then.
    if (m_CurrentTransaction != eVNT_NumTransactions) {
        m_Request = previous->m_Request;
        m_TradeRequest = previous->m_TradeRequest;
        m_DiceRecord = previous->m_DiceRecord;
    }
    return true;
}

void cVNQPClient::Deinit() {
    m_MessageBuffer.Deinit();
    m_PacketHandler.Deinit();
    m_CurrentTransaction = eVNT_NumTransactions;
}

// simulator must be a cVNQPSimulator, as the cast is not checked. With a null simulator or an
// index outside 0 to 3 the seat stays null; the method still returns true, and Update then reads
// messages without answering them.
bool cVNQPClient::Setup(std::int32_t playerIndex, cVNSimulator* simulator) {
    m_pSimulator = static_cast<cVNQPSimulator*>(simulator);
    m_pGameState = m_pSimulator != nullptr ? m_pSimulator->GetQPGameState() : nullptr;
    m_pPlayer = m_pGameState != nullptr && playerIndex >= 0 && playerIndex < 4
                    ? m_pGameState->GetPlayer(static_cast<std::uint32_t>(playerIndex))
                    : nullptr;
    return true;
}

void cVNQPClient::EndCurrentTask() {
    // The task is cleared before the hook runs, so the hook already sees the client as idle.
    m_CurrentTransaction = eVNT_NumTransactions;
    InternalEndCurrentTask();
}

// Senders

template <class Body>
void cVNQPClient::Send(std::uint32_t type, const Body& body) {
    // The senders share m_MessageBuffer for composing, and each message goes to the simulator's
    // endpoint.
    OutgoingMessage::Send(m_PacketHandler, m_MessageBuffer, kSimulatorEndpoint, kSimulatorEndpoint, type, body);
}

void cVNQPClient::SendEmpty(std::uint32_t type) {
    OutgoingMessage::SendComposed(m_PacketHandler, m_MessageBuffer, kSimulatorEndpoint, kSimulatorEndpoint, type, 0);
}

void cVNQPClient::SendReadyMessage() {
    // Like the other senders that name the seat, this needs m_pPlayer; Update returns before its
    // task switch when there is none.
    Send(eVNT_Ready, sReady{static_cast<std::uint32_t>(m_pPlayer->GetPlayerID())});
}

void cVNQPClient::SendEndTradingMessage() {
    SendEmpty(eVNT_QP_ClientTradingComplete);
}

// Repeats the seats, message and number from the request next to the chosen tiles, so the answer
// carries the question it belongs to.
void cVNQPClient::SendPropertiesSelectedMessage() {
    sMultiSelectProperties body;
    body.selectingPlayerID = m_Request.selectingPlayerID;
    body.targetPlayerID = m_Request.targetPlayerID;
    body.message = m_Request.message;
    body.numPropertiesToPick = m_Request.numPropertiesToPick;
    for (std::int32_t i = 0; i < m_iNumTransferProperties && i < kMaxList; ++i) {
        body.tile[body.numProperties++] = m_pTransferProperties[i]->m_TileID;
    }
    Send(eVNT_PropertiesSelected, body);
}

void cVNQPClient::SendTradeProposedMessage() {
    sQPTradeProposed body;
    body.sourcePlayerID = static_cast<std::uint32_t>(m_pPlayer->GetPlayerID());
    body.targetPlayerID = m_uiTradeTargetPlayerIndex;
    // Given and taken properties go into one list, the given ones first. Nothing written here
    // marks where one part ends, so the direction of a tile has to follow from its owner.
    for (std::int32_t i = 0; i < m_iNumTradeGiveProperties; ++i) {
        body.tile[body.numTiles++] = m_pTradeGiveProperties[i]->m_TileID;
    }
    for (std::int32_t i = 0; i < m_iNumTradeTakeProperties; ++i) {
        body.tile[body.numTiles++] = m_pTradeTakeProperties[i]->m_TileID;
    }
    Send(eVNT_QP_TradeProposed, body);
}

void cVNQPClient::SendTradeAcceptedMessage() {
    // The whole proposal is sent back with the answer, so it names the same seats and tiles that
    // were offered.
    Send(eVNT_QP_TradeAccepted, m_TradeRequest);
}

void cVNQPClient::SendTradeRefusedMessage() {
    Send(eVNT_QP_TradeRefused, m_TradeRequest);
}

// type is the request being answered, so one body serves both eVNT_StealProperty and
// eVNT_MoveAToken.
void cVNQPClient::SendAcceptedMessage(std::uint32_t type, bool accepted) {
    Send(type, sAccepted{static_cast<std::uint32_t>(m_pPlayer->GetPlayerID()), accepted});
}

void cVNQPClient::SendPropertySelectedMessage(std::uint32_t tile) {
    Send(eVNT_SelectProperty, sSelectedProperty{static_cast<std::uint32_t>(m_pPlayer->GetPlayerID()), tile});
}

void cVNQPClient::SendHousesSelectedMessage(std::uint32_t tile) {
    Send(eVNT_HousesSelected, sSelectedProperty{static_cast<std::uint32_t>(m_pPlayer->GetPlayerID()), tile});
}

void cVNQPClient::SendDieSelectedMessage(std::uint32_t die) {
    Send(eVNT_DiePicked, sPickedDie{static_cast<std::uint32_t>(m_pPlayer->GetPlayerID()), die});
}

// Tasks

bool cVNQPClient::ProcessTransaction(std::uint32_t, cPacketHandler::sPacket* packet) {
    if (packet == nullptr) {
        return true;
    }
    // Each packet replaces the current task, even one not yet answered. A type without a case in
    // Update simply leaves the client with nothing to do.
    m_CurrentTransaction = static_cast<eVNTransaction>(packet->uiMessageID);
    bool prompt = true;
    switch (packet->uiMessageID) {
        case eVNT_SelectProperty:
        case eVNT_MultiSelectProperties:
            // A body that cannot be read cancels the task; otherwise Update would go on to answer
            // with whatever m_Request held before.
            if (!TransactionHelper::GetMessage(packet->pData, packet->uiSize, m_Request)) {
                VantPrint(u"cVNQPClient - WARNING a property choice with a malformed body is not answered\n");
                m_CurrentTransaction = eVNT_NumTransactions;
                return true;
            }
            if (packet->uiMessageID == eVNT_MultiSelectProperties) {
                m_iNumTransferProperties = 0;
                mbForceCameraSwitch = true;
                // UpdateTransfer does nothing in this state, so picking starts only once a derived
                // client's hook has moved the state on.
                m_eTransferState = eTS_ShowDialog;
                BeginTileSelection(nullptr);
            }
            break;
        case eVNT_QP_StartClientTrading:
        case eVNT_QP_ContinueClientTrading:
            m_eTradingState = eTRS_BeginTradeChoice;
            // Seats run from 0 to 3, so 4 stands for no partner chosen yet.
            m_uiTradeTargetPlayerIndex = 4;
            m_iNumTradeGiveProperties = 0;
            m_iNumTradeTakeProperties = 0;
            break;
        case eVNT_QP_TradeProposed:
            if (!TransactionHelper::GetMessage(packet->pData, packet->uiSize, m_TradeRequest)) {
                VantPrint(u"cVNQPClient - WARNING a trade proposal with a malformed body is not answered\n");
                m_CurrentTransaction = eVNT_NumTransactions;
                return true;
            }
            break;
        case eVNT_PickDice: {
            sDiceRoll body;
            if (!TransactionHelper::GetMessage(packet->pData, packet->uiSize, body)) {
                VantPrint(u"cVNQPClient - WARNING a dice offer with a malformed body is not answered\n");
                m_CurrentTransaction = eVNT_NumTransactions;
                return true;
            }
            // The record is emptied first, so dice from an earlier offer do not remain behind a
            // shorter one. At most four are taken over.
            m_DiceRecord = sQPDiceRecord{};
            for (std::uint32_t i = 0; i < body.numDice && i < 4; ++i) {
                m_DiceRecord.dice[m_DiceRecord.numDice++] = static_cast<std::int32_t>(body.dice[i]);
            }
            break;
        }
        case eVNT_Continue:
        case eVNT_QP_BeginRound:
        case eVNT_RollDiceForPriority:
        case eVNT_StealProperty:
        case eVNT_MoveAToken:
            break;
        default:
            // Other messages need no action from the player, so no prompt is shown for them.
            prompt = false;
            break;
    }
    if (prompt) {
        PromptPlayer(1.0f);
    }
    return true;
}

void cVNQPClient::Update() {
    const iBoardSceneServices* board = SimPresentation::Board();
    // While the board shows an event, a message or an action, packets are left undrained and no
    // task advances; only the prompt is updated. An active tile selection is the exception among
    // actions, because it needs the player's input to end.
    if (board != nullptr && (board->IsPausedForEvent() || board->IsPausedForMessage() ||
                             (board->IsActionActive() && !board->IsTileSelectionActive()))) {
        UpdatePromptPlayer();
        return;
    }
    // Draining comes before the seat test, so a client without a seat still empties its handler.
    m_PacketHandler.Drain(
        [this](std::uint32_t sender, cPacketHandler::sPacket& packet) { ProcessTransaction(sender, &packet); });
    if (m_pPlayer == nullptr) {
        return;
    }
    switch (m_CurrentTransaction) {
        case eVNT_SelectProperty: {
            const std::int32_t d = GetPlayerInput();
            if (d != -1) {
                SimPresentation::PlaySFX(qp_client_detail::kSelectSound);
                SendPropertySelectedMessage(static_cast<std::uint32_t>(d));
                // Clearing the task right after sending is what keeps the same answer from being
                // sent again in the next update.
                m_CurrentTransaction = eVNT_NumTransactions;
            }
            break;
        }
        case eVNT_MultiSelectProperties:
            UpdateTransfer();
            break;
        case eVNT_Continue:
            // Only seat 0 has to confirm; the other seats report ready at once, without their
            // input being read.
            if (m_pPlayer->GetPlayerID() != 0 || GetPlayerInput() != -1) {
                SendReadyMessage();
                m_CurrentTransaction = eVNT_NumTransactions;
            }
            break;
        case eVNT_QP_BeginRound:
        case eVNT_RollDiceForPriority:
            // The value of the input does not matter here, as the ready message carries just the
            // seat.
            if (GetPlayerInput() != -1) {
                SendReadyMessage();
                m_CurrentTransaction = eVNT_NumTransactions;
            }
            break;
        case eVNT_QP_StartClientTrading:
            UpdateTrading();
            break;
        case eVNT_QP_TradeProposed: {
            const std::int32_t d = GetPlayerInput();
            if (d != -1) {
                // Zero refuses the trade and another value accepts it; -1 has already been sorted
                // out as no answer.
                if (d != 0) {
                    SendTradeAcceptedMessage();
                } else {
                    SendTradeRefusedMessage();
                }
                m_CurrentTransaction = eVNT_NumTransactions;
                EndTileSelection();
            }
            break;
        }
        case eVNT_QP_ContinueClientTrading:
            // After the partner's answer the seat's trading phase ends.
            SendEndTradingMessage();
            m_CurrentTransaction = eVNT_NumTransactions;
            break;
        case eVNT_PickDice: {
            const std::int32_t d = GetPlayerInput();
            if (d != -1) {
                VantPrint(u"Player%d picked die\n", m_pPlayer->GetPlayerID() + 1);
                SimPresentation::PlaySFX(qp_client_detail::kDiceSelectSound);
                SendDieSelectedMessage(static_cast<std::uint32_t>(d));
                m_CurrentTransaction = eVNT_NumTransactions;
            }
            break;
        }
        case eVNT_StealProperty:
        case eVNT_MoveAToken: {
            const std::int32_t d = GetPlayerInput();
            if (d != -1) {
                if (m_CurrentTransaction == eVNT_StealProperty) {
                    SimPresentation::PlaySFX(qp_client_detail::kSelectSound);
                }
                // The transaction type doubles as the type of the answer, so it must be sent
                // before the task is cleared below.
                SendAcceptedMessage(m_CurrentTransaction, d != 0);
                m_CurrentTransaction = eVNT_NumTransactions;
            }
            break;
        }
        default:
            break;
    }
    // Runs in each update that gets this far, with or without an open task, but not while the
    // board holds the game or the seat is missing.
    InternalUpdate();
}

void cVNQPClient::UpdateTransfer() {
    switch (m_eTransferState) {
        case eTS_PickProperties:
        case eTS_ModifyProperties: {
            // What is still to be picked: a request for 3 with 1 in the list leaves 2.
            const std::int32_t left =
                static_cast<std::int32_t>(m_Request.numPropertiesToPick) - m_iNumTransferProperties;
            const std::int32_t r = ProcessTileSelection(left);
            if (r == -1) {
                break;
            }
            if (r == kSelectionDone) {
                m_eTransferState = eTS_ConfirmChoice;
                // The first picked property becomes the current one because single-property
                // requests are answered with it in eTS_Confirmed. An empty list gives -1.
                m_iCurrentTransferProperty =
                    m_iNumTransferProperties > 0 ? static_cast<std::int32_t>(m_pTransferProperties[0]->m_TileID) : -1;
                break;
            }
            cVNTile* tile = r >= 0 && r < cVNGameState::kNumTiles ? m_pGameState->GetTile(r) : nullptr;
            if (tile == nullptr || tile->m_TileType != eTT_Property) {
                break;  // not a property: nothing to add
            }
            m_iCurrentTransferProperty = r;
            auto* property = static_cast<cVNPropertyTile*>(tile);
            // A property with a condition above 0 joins the list only as the last pick. For a
            // request of 3 with 1 in the list, 1 + 1 is not 3, so the building is confirmed
            // instead and the request drops to 2. Picking such a property again then gives 1 + 1 =
            // 2, and it is added.
            if (property->m_PropertyCondition > 0 &&
                m_iNumTransferProperties + 1 != static_cast<std::int32_t>(m_Request.numPropertiesToPick)) {
                m_eTransferState = eTS_ConfirmHousesPicked;  // a building of its set goes instead
            } else {
                ToggleTransferTile(property, m_pTransferProperties, &m_iNumTransferProperties,
                                   static_cast<std::int32_t>(m_Request.numPropertiesToPick),
                                   static_cast<std::int32_t>(m_Request.targetPlayerID));
                m_eTransferState = eTS_PickProperties;
            }
            break;
        }
        case eTS_ConfirmChoice: {
            ConfirmTransferChoice();
            // The hook is polled until it changes the state. The tags are then cleared once,
            // whether the choice was confirmed or sent back for another pick.
            if (m_eTransferState != eTS_ConfirmChoice) {
                if (iBoardSceneServices* board = SimPresentation::Board()) {
                    board->ResetAllTransferTags();
                }
            }
            break;
        }
        case eTS_Confirmed:
            // These two messages ask for a single property and get a single-property answer; other
            // requests get the whole list.
            if (m_Request.message == eQPGM_LandedOnZiruruPickAPropertyToSteal ||
                m_Request.message == eQPGM_BuildAHouse) {
                SendPropertySelectedMessage(static_cast<std::uint32_t>(m_iCurrentTransferProperty));
            } else {
                SendPropertiesSelectedMessage();
            }
            m_eTransferState = eTS_NumTransferStates;
            m_CurrentTransaction = eVNT_NumTransactions;
            // Reset after sending, because the single-property answer above reads it.
            m_iCurrentTransferProperty = -1;
            EndTileSelection();
            EndCurrentTask();
            break;
        case eTS_ConfirmHousesPicked:
            ConfirmHousesPickedChoice();
            break;
        case eTS_HousesPickedConfirmed:
            SendHousesSelectedMessage(static_cast<std::uint32_t>(m_iCurrentTransferProperty));
            // A building given up counts as one pick, so the request shrinks by one. The test
            // keeps the number from dropping below zero, and the task stays open for the remaining
            // picks.
            if (m_Request.numPropertiesToPick > 0) {
                --m_Request.numPropertiesToPick;
            }
            m_eTransferState = eTS_PickProperties;
            break;
        default:
            break;
    }
}

void cVNQPClient::UpdateTrading() {
    switch (m_eTradingState) {
        case eTRS_BeginTradeChoice:
            if (iScreensServices* screens = SimPresentation::Screens()) {
                screens->SetCurrentPlayerHighlightIndex(m_pPlayer->GetPlayerID());
            }
            // The hook decides when to move on to eTRS_PickTargetPlayer; the computer client does
            // so in its first call.
            ConfirmTradeBeginChoice();
            break;
        case eTRS_PickTargetPlayer: {
            const std::int32_t t = GetTradeTargetPlayer();
            // A seat cannot trade with itself, and a value outside 0 to 3 leaves the state
            // unchanged, so the hook is asked again in the next update.
            if (t >= 0 && t < 4 && t != m_pPlayer->GetPlayerID()) {
                m_uiTradeTargetPlayerIndex = static_cast<std::uint32_t>(t);
                m_eTradingState = eTRS_PickProperties;
                if (iScreensServices* screens = SimPresentation::Screens()) {
                    screens->SetCurrentPlayerHighlightIndex(t);
                }
            }
            break;
        }
        case eTRS_PickProperties: {
            const std::int32_t r = GetTradeProperty(static_cast<std::int32_t>(m_uiTradeTargetPlayerIndex));
            if (r == -1) {
                break;
            }
            // The hook's result is either a tile to toggle or one of two commands, so
            // kProposeTrade and kStopTrading must not coincide with a tile index or with -1.
            if (r == kProposeTrade) {
                SendTradeProposedMessage();
                m_CurrentTransaction = eVNT_NumTransactions;
                m_eTradingState = eTRS_NumTradingStates;
            } else if (r == kStopTrading) {
                SendEndTradingMessage();
                m_CurrentTransaction = eVNT_NumTransactions;
                m_eTradingState = eTRS_NumTradingStates;
                EndTileSelection();
                EndCurrentTask();
            } else {
                ToggleTradeTile(r);
            }
            break;
        }
        default:
            break;
    }
}

// Adds a property to the list, or takes it out if it is already there, and keeps the board's tag
// in step. The search for an existing entry comes before the size test, so a full list can still
// be reduced.
void cVNQPClient::ToggleTransferTile(cVNPropertyTile* property, cVNPropertyTile** list, std::int32_t* count,
                                     std::int32_t max, std::int32_t player) {
    iBoardSceneServices* board = SimPresentation::Board();
    for (std::int32_t i = 0; i < *count; ++i) {
        if (list[i] == property) {
            // The last entry fills the gap, so the order is not kept: removing the first of {A, B,
            // C} leaves {C, B}. This can change which property stands first in the list.
            list[i] = list[*count - 1];
            --*count;
            if (board != nullptr) {
                board->ResetTransferTag(property->m_TileID);
            }
            return;
        }
    }
    if (*count >= max || *count >= kMaxList) {
        return;  // a full list takes no more
    }
    list[(*count)++] = property;
    if (board != nullptr) {
        const std::int32_t tag =
            player == -1 && property->m_pOwnedPlayer != nullptr ? property->m_pOwnedPlayer->GetPlayerID() : player;
        board->PlaceTransferTag(tag, property->m_TileID);
    }
}

void cVNQPClient::ToggleTradeTile(std::int32_t tile) {
    VantPrint(u"Player%d toggled tile %d\n", m_pPlayer->GetPlayerID() + 1, tile);
    cVNTile* square = tile >= 0 && tile < cVNGameState::kNumTiles ? m_pGameState->GetTile(tile) : nullptr;
    if (square == nullptr || square->m_TileType != eTT_Property) {
        return;
    }
    auto* property = static_cast<cVNPropertyTile*>(square);
    // Ownership picks the list: the seat's own property is offered and tagged with the partner,
    // while another one is asked for and tagged with this seat.
    if (property->m_pOwnedPlayer == m_pPlayer) {
        ToggleTransferTile(property, m_pTradeGiveProperties, &m_iNumTradeGiveProperties, kMaxList,
                           static_cast<std::int32_t>(m_uiTradeTargetPlayerIndex));
    } else {
        ToggleTransferTile(property, m_pTradeTakeProperties, &m_iNumTradeTakeProperties, kMaxList,
                           m_pPlayer->GetPlayerID());
    }
}

}  // namespace Vant
