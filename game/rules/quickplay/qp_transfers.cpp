// Quick-play property selections, changes of ownership and the simulator's side of trading.
#include "game/rules/quickplay/qp_messages.h"
#include "game/rules/quickplay/qp_simulator.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/services/screens_services.h"
#include "game/rules/simulator/outgoing_message.h"
#include "game/rules/simulator/simulator_presentation.h"

namespace Vant {

using SimPresentation::MessageArg;
using TransactionHelper::sMultiSelectProperties;
using TransactionHelper::sQPBeginTrading;
using TransactionHelper::sQPTradeProposed;
using TransactionHelper::sSelectedProperty;

namespace qp_transfers_detail {

// A null set or null player counts as not owning, so callers can pass a property's m_pVantor
// unchecked. A true result also guarantees that set is non-null, which TransferProperties relies
// on when it walks the set straight afterwards.
bool OwnsAll(const cVNVantor* set, const cVNBasePlayer* player) {
    return set != nullptr && player != nullptr && set->PlayerHoldsVantor(player);
}

}  // namespace qp_transfers_detail

using namespace qp_transfers_detail;

// Asks one seat to pick a single property from the given choice. A seat without a local simulator
// player, or a null choice, sends nothing, and the caller gets no sign of it.
void cVNQPSimulator::SendSelectPropertyMessage(std::uint32_t seat, std::uint32_t message,
                                               const sPropertyChoiceInfo* choice) {
    const sQPSimulatorPlayer* sim = GetLocalSimPlayerByGlobalID(seat);
    if (sim == nullptr || choice == nullptr) {
        return;
    }
    sMultiSelectProperties body;
    body.selectingPlayerID = seat;
    body.targetPlayerID = static_cast<std::uint32_t>(choice->m_TargetPlayer);
    body.message = message;
    body.numPropertiesToPick = 1;
    // Bounded by both the choice's own count and kNumProperties, so at most kNumProperties tiles
    // are written. numProperties doubles as the write index and must start at zero.
    for (std::int32_t i = 0; i < choice->m_NumProperties && i < cVNGameState::kNumProperties; ++i) {
        body.tile[body.numProperties++] = choice->m_ppProperties[i]->m_TileID;
    }
    OutgoingMessage::Send(m_PacketHandler, m_MessageBuffer, static_cast<std::uint32_t>(sim->m_ClientID),
                          static_cast<std::uint32_t>(sim->m_ClientID), eVNT_SelectProperty, body);
}

// Builds the request from the giver's unlocked properties and hands it to the overload below.
// False means nobody was asked: the giver is no known seat, there is nothing to pick, or the send
// did not go through.
bool cVNQPSimulator::SendMultiSelectPropertyMessage(std::uint32_t selecting, std::uint32_t giving, std::uint32_t target,
                                                    std::int32_t count, std::uint32_t message) {
    const cVNPlayerState* giver = Seat(static_cast<std::int32_t>(giving));
    if (giver == nullptr) {
        return false;
    }
    cVNTile* list[cVNGameState::kNumProperties] = {};
    std::int32_t offered = 0;
    giver->GetUnlockedProperties(list, offered);
    // Nobody can be asked for more than the giver has. With count 3 and 2 properties offered, pick
    // becomes 2; with 5 offered it stays 3. A zero or negative count ends in the early return.
    const std::int32_t pick = count < offered ? count : offered;
    if (pick <= 0) {
        return false;
    }
    sMultiSelectProperties body;
    body.selectingPlayerID = selecting;
    body.targetPlayerID = target;
    body.message = message;
    body.numPropertiesToPick = static_cast<std::uint32_t>(pick);
    // Every offered tile is listed, not just as many as must be picked, because the choice is left
    // to the selecting player.
    for (std::int32_t i = 0; i < offered; ++i) {
        body.tile[body.numProperties++] = list[i]->m_TileID;
    }
    return SendMultiSelectPropertyMessage(body);
}

// The request is routed by selectingPlayerID; the giver and the target play no part in the
// addressing.
bool cVNQPSimulator::SendMultiSelectPropertyMessage(const sMultiSelectProperties& body) {
    const sQPSimulatorPlayer* sim = GetLocalSimPlayerByGlobalID(body.selectingPlayerID);
    if (sim == nullptr) {
        return false;
    }
    return OutgoingMessage::Send(m_PacketHandler, m_MessageBuffer, static_cast<std::uint32_t>(sim->m_ClientID),
                                 static_cast<std::uint32_t>(sim->m_ClientID), eVNT_MultiSelectProperties, body);
}

// Only passes the answer on; no ownership changes here.
void cVNQPSimulator::ProcessSelectProperty(const sPacket& packet) {
    sSelectedProperty body;
    if (Read(packet, body)) {
        SendPropertySelectedMessage(body.playerID, body.tile);
    }
}

void cVNQPSimulator::ResetTransferTags(const std::uint32_t* tiles, std::uint32_t count) const {
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        for (std::uint32_t i = 0; i < count; ++i) {
            board->ResetTransferTag(tiles[i]);
        }
    }
}

// Applies the answer to a multi-select request. A listed property with a condition above zero
// costs its whole set one level, and the others are gathered and moved as one batch. Only then is
// the chooser marked ready and the outstanding rent cleared.
void cVNQPSimulator::ProcessPropertiesSelectedMessage(const sPacket& packet) {
    sMultiSelectProperties body;
    if (!Read(packet, body)) {
        return;
    }
    cVNPlayerState* chooser = Seat(static_cast<std::int32_t>(body.selectingPlayerID));
    // An ID of -1, carried as the largest unsigned value, stands for the bank, which is fetched
    // through GetBanker instead of a seat lookup.
    const bool toBank = body.targetPlayerID == static_cast<std::uint32_t>(-1);
    cVNPlayerState* receiver =
        toBank ? m_pGameState->GetBanker() : Seat(static_cast<std::int32_t>(body.targetPlayerID));
    // Returning here leaves tags, ownership, the ready flag and the rent untouched.
    if (chooser == nullptr || receiver == nullptr) {
        VantPrint(u"cVNQPSimulator - WARNING a list answer names no seat; ignored\n");
        return;
    }
    const cVNTile* square = m_pGameState->GetCurrentlyProcessingTile();
    // Considered once per answer, not per tile, and never when the bank is the receiver.
    if (!toBank && square != nullptr && square->m_TileType == eTT_Property) {
        Achievement(receiver->GetPlayerID(), 30);
    }
    ResetTransferTags(body.tile, body.numProperties);
    cVNMultiPropertyTransferInfo list;
    for (std::uint32_t i = 0; i < body.numProperties; ++i) {
        // The position is unsigned, so a negative number in the message turns into a huge one and
        // fails the single upper-bound check.
        const std::uint32_t position = body.tile[i];
        cVNTile* tile = position < static_cast<std::uint32_t>(cVNGameState::kNumTiles)
                            ? m_pGameState->GetTile(static_cast<std::int32_t>(position))
                            : nullptr;
        if (tile == nullptr || tile->m_TileType != eTT_Property) {
            VantPrint(u"cVNQPSimulator - WARNING square %u in a list answer is not a property; skipped\n", position);
            continue;
        }
        auto* property = static_cast<cVNPropertyTile*>(tile);
        // The reduction takes effect at once, while transfers wait in the list until the loop has
        // finished.
        if (property->m_PropertyCondition > 0) {
            RemoveHouseSet(property->m_pVantor);
        } else {
            // The giver is the property's current owner, not the chooser. TransferProperties skips
            // any entry whose giver is null.
            list.Add(property, property->m_pOwnedPlayer, receiver);
        }
    }
    TransferProperties(&list);
    // Reached even if every tile was skipped, so an answer with no usable squares still completes
    // the chooser's turn to answer.
    SetPlayerReady(body.selectingPlayerID, true);
    chooser->m_iRentRemaining = 0;
    chooser->m_iNumTargetPlayers = 0;
}

// The one selected tile stands for its whole set: each property in that set with a condition above
// zero loses a level.
void cVNQPSimulator::ProcessHousesSelected(const sPacket& packet) {
    sSelectedProperty body;
    if (!Read(packet, body) || body.tile >= static_cast<std::uint32_t>(cVNGameState::kNumTiles)) {
        return;
    }
    const cVNTile* tile = m_pGameState->GetTile(static_cast<std::int32_t>(body.tile));
    if (tile != nullptr && tile->m_TileType == eTT_Property) {
        RemoveHouseSet(static_cast<const cVNPropertyTile*>(tile)->m_pVantor);
    }
}

// Wraps a single move in a list so that it takes the same path, with the same achievements and
// board update, as a batch.
void cVNQPSimulator::TransferProperty(cVNBasePlayer* from, cVNBasePlayer* to, cVNPropertyTile* property) {
    cVNMultiPropertyTransferInfo list;
    list.Add(property, from, to);
    TransferProperties(&list);
}

// Moves every property in the set that the given one belongs to. All entries name the same giver
// without a look at the actual owner, so the caller must know that this player holds them. A null
// set gives an empty list.
void cVNQPSimulator::TransferVantor(cVNBasePlayer* from, cVNBasePlayer* to, cVNPropertyTile* property) {
    cVNMultiPropertyTransferInfo list;
    const cVNVantor* set = property->m_pVantor;
    for (std::int32_t i = 0; set != nullptr && i < set->m_NumProperties; ++i) {
        list.Add(set->m_ppaProperties[i], from, to);
    }
    TransferProperties(&list);
}

// The common path for every ownership change in this file. Screens and board are both optional;
// ownership moves without them.
void cVNQPSimulator::TransferProperties(cVNMultiPropertyTransferInfo* list) {
    iScreensServices* screens = SimPresentation::Screens();
    if (screens != nullptr) {
        screens->DisableUpcount();
        screens->DisableDowncount();
    }
    cVNBasePlayer* before[cVNGameState::kNumProperties] = {};
    // Must be taken before the loop, since the board is later given the ownership before and after
    // the whole batch, not after each move.
    m_pGameState->GetPropertyOwnership(before);
    for (std::int32_t i = 0; i < list->m_iNumTransfers; ++i) {
        const cVNPropertyTransferInfo& transfer = list->m_Transfer[i];
        cVNPropertyTile* property = transfer.pProperty;
        cVNBasePlayer* from = transfer.pFromPlayer;
        cVNBasePlayer* to = transfer.pToPlayer;
        if (property == nullptr || from == nullptr || to == nullptr) {
            continue;
        }
        if (screens != nullptr) {
            screens->PushMoveProperty(from->GetPlayerID(), to->GetPlayerID(), property->m_TileID);
        }
        const cVNVantor* set = property->m_pVantor;
        // Has to be tested before BuyProperty, while the giver still holds the full set. Breaking
        // up a set clears the condition of all its properties, including those that stay behind.
        // When a set of three moves in one batch, only the first move finds it complete, so
        // achievement 20 is considered once.
        if (OwnsAll(set, from)) {
            for (std::int32_t k = 0; k < set->m_NumProperties; ++k) {
                set->m_ppaProperties[k]->m_PropertyCondition = 0;
            }
            if (!from->IsBanker()) {
                Achievement(to->GetPlayerID(), 20);
            }
        }
        to->BuyProperty(property);
        // Tested after BuyProperty so that the new property counts. In a batch of three that forms
        // a set, this first holds on the last move. Properties coming from the bank do not
        // qualify.
        if (OwnsAll(set, to) && from != m_pGameState->GetBanker()) {
            Achievement(to->GetPlayerID(), 19);
        }
        if (to->GetNumOwnedProperties() == m_pGameState->GetNumProperties()) {
            Achievement(to->GetPlayerID(), 27);
        }
        const std::int32_t position = static_cast<std::int32_t>(property->m_TileID);
        // Integer division rounds down to a multiple of ten: position 27 gives 2, then 20, so the
        // range passed is 20 to 30.
        const std::int32_t side = position / 10 * 10;
        if (m_pGameState->DoesPlayerOwnTileRange(to->GetPlayerID(), side, side + 10)) {
            Achievement(to->GetPlayerID(), 9);
        }
    }
    cVNBasePlayer* after[cVNGameState::kNumProperties] = {};
    m_pGameState->GetPropertyOwnership(after);
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        board->TriggerPropertiesTransferred(before, after);
    }
}

// Lowers each property separately and stops at zero, so conditions 3, 2 and 0 become 2, 1 and 0. A
// null set does nothing.
void cVNQPSimulator::RemoveHouseSet(const cVNVantor* set) {
    for (std::int32_t i = 0; set != nullptr && i < set->m_NumProperties; ++i) {
        if (set->m_ppaProperties[i] != nullptr && set->m_ppaProperties[i]->m_PropertyCondition > 0) {
            --set->m_ppaProperties[i]->m_PropertyCondition;
        }
    }
}

// Trading

void cVNQPSimulator::ProcessBeginTrading(const sPacket& packet) {
    sQPBeginTrading body;
    // Only player IDs 0 to 3 are accepted; anything else leaves the state machine as it was.
    if (!Read(packet, body) || body.playerID >= 4) {
        return;
    }
    m_uiTradingPlayerID = body.playerID;
    // Ready makes StateTradingPopup show its popup on the first pass, using the player ID stored
    // just above.
    m_eSimulatorState = eSSS_Ready;
    m_pGameState->SetState(eVNQP_TradingPopup);
}

// Works in two passes. The first, in Ready, shows the popup and switches to Waiting; the next
// announces the trade and moves on to eVNQP_Trading, restoring Ready so that the new state starts
// fresh.
void cVNQPSimulator::StateTradingPopup() {
    if (m_eSimulatorState == eSSS_Ready) {
        SimPresentation::ClearGameMessage();
        Popup(eQPGP_Trading, static_cast<std::int32_t>(m_uiTradingPlayerID));
        m_eSimulatorState = eSSS_Waiting;
        return;
    }
    SendBeginTradingMessage();
    m_eSimulatorState = eSSS_Ready;
    m_pGameState->SetState(eVNQP_Trading);
}

// Forwards the proposal unchanged to the target seat. No property moves until the answer reaches
// ProcessTradeAcceptedMessage.
void cVNQPSimulator::ProcessTradeProposedMessage(const sPacket& packet) {
    sQPTradeProposed body;
    if (!Read(packet, body)) {
        return;
    }
    if (const sQPSimulatorPlayer* partner = GetLocalSimPlayerByGlobalID(body.targetPlayerID)) {
        OutgoingMessage::Send(m_PacketHandler, m_MessageBuffer, static_cast<std::uint32_t>(partner->m_ClientID),
                              static_cast<std::uint32_t>(partner->m_ClientID), eVNT_QP_TradeProposed, body);
    }
}

// Handles both answers, told apart by type: anything but eVNT_QP_TradeAccepted counts as a
// refusal. Either way the tags are reset, a message is shown and the proposer is told to continue.
void cVNQPSimulator::ProcessTradeAcceptedMessage(const sPacket& packet, std::uint32_t type) {
    sQPTradeProposed body;
    if (!Read(packet, body)) {
        return;
    }
    cVNPlayerState* source = Seat(static_cast<std::int32_t>(body.sourcePlayerID));
    cVNPlayerState* partner = Seat(static_cast<std::int32_t>(body.targetPlayerID));
    if (source == nullptr || partner == nullptr || source == partner) {
        VantPrint(u"cVNQPSimulator - WARNING a trade answer names no pair of seats; ignored\n");
        return;
    }
    ResetTransferTags(body.tile, body.numTiles);
    const bool accepted = type == eVNT_QP_TradeAccepted;
    if (accepted) {
        cVNMultiPropertyTransferInfo list;
        for (std::uint32_t i = 0; i < body.numTiles; ++i) {
            cVNTile* tile = body.tile[i] < static_cast<std::uint32_t>(cVNGameState::kNumTiles)
                                ? m_pGameState->GetTile(static_cast<std::int32_t>(body.tile[i]))
                                : nullptr;
            // A bad square is dropped on its own; the rest of the trade still goes through.
            if (tile == nullptr || tile->m_TileType != eTT_Property) {
                continue;
            }
            auto* property = static_cast<cVNPropertyTile*>(tile);
            // Only what one of the two seats owns changes hands; a property listed twice moves once.
            bool listed = false;
            for (std::int32_t k = 0; k < list.m_iNumTransfers; ++k) {
                listed = listed || list.m_Transfer[k].pProperty == property;
            }
            if (listed) {
                continue;
            }
            // The direction follows from the present owner, so one flat tile list carries both
            // halves of the deal. If the source owns tile 6 and the partner tile 11, then 6 goes
            // to the partner and 11 to the source.
            if (property->m_pOwnedPlayer == source) {
                list.Add(property, source, partner);
            } else if (property->m_pOwnedPlayer == partner) {
                list.Add(property, partner, source);
            }
        }
        // Both directions travel in one batch, so the board gets a single before-and-after pair
        // for the whole deal.
        TransferProperties(&list);
    }
    SimPresentation::ShowGameMessage(source, accepted ? eQPGM_TradingDealAccepted : eQPGM_TradingDealRefused,
                                     {MessageArg::Text(source->GetName()), MessageArg::Text(partner->GetName())});
    SendSimpleClientMessage(body.sourcePlayerID, eVNT_QP_ContinueClientTrading);
}

}  // namespace Vant
