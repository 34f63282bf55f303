// Building, selling, mortgaging and unmortgaging from the accounts screen, and the relays of trade
// offers between the clients and the dealer. A request is carried out only for the owner's own
// property, within the building rules and the owner's cash; anything else is refused and traced.
#include "framework/achievements/achievement_manager.h"
#include "game/rules/board/vantor_set.h"
#include "game/rules/classic/classic_game_state.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/simulator/classic_simulator.h"
#include "game/rules/simulator/simulator_presentation.h"

namespace Vant {

namespace sim_buildings_detail {

// The seat that owns the property, or null for the bank's properties.
cVNPlayerState* SeatOwner(const cVNPropertyTile* property) {
    // An unowned property also gives null, so callers have a single "no seat" case to handle. The
    // banker test must come before the cast, since only other owners are treated as seats here.
    cVNBasePlayer* owner = property->m_pOwnedPlayer;
    return owner != nullptr && !owner->IsBanker() ? static_cast<cVNPlayerState*>(owner) : nullptr;
}

// The property of a request when the index names one and a seat owns it (that seat, unless seat is
// negative); null, and traced, otherwise.
cVNPropertyTile* RequestedProperty(cVNCGameState* state, std::uint32_t index, std::int64_t seat,
                                   cVNPlayerState*& owner) {
    // Cleared first so that a refused index leaves no stale owner with the caller.
    owner = nullptr;
    // Compared as unsigned, before the signed cast below: an index such as 0xFFFFFFFF is refused
    // here instead of reaching GetProperty as -1.
    if (index >= static_cast<std::uint32_t>(state->GetNumProperties())) {
        VantPrint(u"cVNCSimulator - WARNING request for property %u refused: no such property\n", index);
        return nullptr;
    }
    cVNPropertyTile* property = state->GetProperty(static_cast<std::int32_t>(index));
    owner = SeatOwner(property);
    // A negative seat accepts whichever seat owns the property. The parameter is 64 bits wide, so
    // an unsigned 32-bit ID of 0xFFFFFFFF stays a large positive number, matches no owner and
    // cannot pass for the -1 that skips the comparison.
    if (owner == nullptr || (seat >= 0 && owner->GetPlayerID() != seat)) {
        VantPrint(u"cVNCSimulator - WARNING request for %ls refused: not the player's property\n", property->GetName());
        // SeatOwner may have found another player's seat; it is dropped so that a null return goes
        // with a null owner.
        owner = nullptr;
        return nullptr;
    }
    return property;
}

// Called after a change to an owner's property or cash. Only human owners raise the flag; a
// computer player's change leaves the accounts record alone.
void MarkAccountsDirty(const cVNPlayerState* owner) {
    if (owner->GetPlayerType() == ePT_Human) {
        cFeAccountsRecords::smAccountsData.mbDataDirty = true;
    }
}

}  // namespace sim_buildings_detail

// ---- Mortgages ----

void cVNCSimulator::ProcessMortgageProperty(std::uint32_t senderID, const sPacket& packet) {
    // First of two stages: this one settles who is asking and changes nothing on the board. The
    // mortgage rules and the cash are judged in ProcessPropertyMortgaged, when the message sent at
    // the end is handled.
    sMortgageProperty body;
    if (!Read(packet, body)) {
        return;
    }
    // The request names no player: only the client of the owner's seat may make it.
    cVNPlayerState* owner = nullptr;
    if (sim_buildings_detail::RequestedProperty(m_pGameState, body.TileID, -1, owner) == nullptr) {
        return;
    }
    // The owner's seat leads to the client that plays it, and that client must be the sender. An
    // owner with no local simulator entry is refused as well.
    const sSimulatorPlayer* seat = GetLocalSimPlayerByGlobalID(static_cast<std::uint32_t>(owner->GetPlayerID()));
    if (seat == nullptr || static_cast<std::uint32_t>(seat->m_ClientID) != senderID) {
        VantPrint(u"cVNCSimulator - WARNING mortgage of property %u refused: not asked by its owner\n", body.TileID);
        return;
    }
    SendPropertyMortgagedMessage(body.TileID, body.bMortgage);
}

void cVNCSimulator::ProcessPropertyMortgaged(const sPacket& packet) {
    // Second stage, where the property and the money change. The packet carries only the property
    // and the direction, so the owner is looked up again from the current state, and -1 accepts
    // whichever seat that is.
    sMortgageProperty body;
    if (!Read(packet, body)) {
        return;
    }
    cVNPlayerState* owner = nullptr;
    cVNPropertyTile* property = sim_buildings_detail::RequestedProperty(m_pGameState, body.TileID, -1, owner);
    if (property == nullptr) {
        return;
    }
    cVNPlayerState* banker = m_pGameState->GetBanker();
    if (body.bMortgage) {
        // The rule is tested before the flag is set, so a refused mortgage leaves both the flag
        // and the money untouched.
        if (!property->CanMortgage()) {
            VantPrint(u"cVNCSimulator - WARNING mortgage of %ls refused\n", property->GetName());
            return;
        }
        property->m_Mortgaged = true;
        // Pay is called on the payer with the receiver as argument: here the bank pays the owner,
        // and in the unmortgage branch the owner pays the bank.
        banker->Pay(owner, property->m_MortgageValue);
        SimPresentation::PlaySpeech(Sounds::Voice::Classic::Action::Mortgage);
    } else {
        // The price of lifting the mortgage depends on the rate in the rules, not on the mortgage
        // value alone. Exact cash is enough: with a cost of 110, an owner holding 110 may pay and
        // one holding 109 is refused.
        const std::int32_t cost = property->GetUnMortgageValue(Rules().mMortgageRate);
        if (!property->m_Mortgaged || owner->GetMoney() < cost) {
            VantPrint(u"cVNCSimulator - WARNING unmortgage of %ls refused\n", property->GetName());
            return;
        }
        VantPrint(u"Player %d is unmortgaging for %d\n", owner->GetPlayerID() + 1, cost);
        property->m_Mortgaged = false;
        owner->Pay(banker, cost);
        SimPresentation::PlaySpeech(Sounds::Voice::Classic::Action::Unmortgage);
    }
    sim_buildings_detail::MarkAccountsDirty(owner);
}

// ---- Single buildings ----

void cVNCSimulator::ProcessBuySellHouse(const sPacket& packet) {
    // Passes the request on unchanged. Ownership, building rules and cash are checked in
    // ProcessHouseBoughtSold, so a refusal shows up there and not here.
    sBuySellHouse body;
    if (Read(packet, body)) {
        SendHouseBoughtSoldMessage(body.playerID, body.tile, body.number, body.bBuy);
    }
}

void cVNCSimulator::ProcessHouseBoughtSold(const sPacket& packet) {
    sBuySellHouse body;
    if (!Read(packet, body)) {
        return;
    }
    cVNPlayerState* owner = nullptr;
    // Unlike a mortgage, this message names a player, and the property must belong to that very
    // seat.
    cVNPropertyTile* property = sim_buildings_detail::RequestedProperty(m_pGameState, body.tile, body.playerID, owner);
    if (property == nullptr) {
        return;
    }
    cVNPlayerState* banker = m_pGameState->GetBanker();
    // The value of m_PropertyCondition that counts as a hotel; lower values from 1 up are houses.
    const std::int32_t lock = Rules().mHotelLockLevel;
    if (body.bBuy) {
        // Read before AddBuilding, because afterwards the same call would price the following
        // level.
        const std::int32_t cost = property->GetCostOfNextUpgrade();
        if (property->m_Mortgaged || !property->IsSetComplete() || !property->CanBuild() || owner->GetMoney() < cost) {
            VantPrint(u"cVNCSimulator - WARNING building on %ls refused\n", property->GetName());
            return;
        }
        // AddBuilding can still decline. Then nothing is paid, and no achievement or speech
        // follows.
        if (property->AddBuilding()) {
            VantPrint(u"Player %d is buying house for %d\n", owner->GetPlayerID() + 1, cost);
            owner->Pay(banker, cost);
            const cVNVantor* set = property->m_pVantor;
            // Both flags start false without a set, so no achievement can come from one. The loop
            // runs after the new building stands and so counts it. With a lock of 5, conditions 1,
            // 1, 1 trigger achievement 3 and 5, 5, 5 trigger achievement 4, while 1, 1, 2 trigger
            // neither.
            bool allOne = set != nullptr;
            bool allLock = set != nullptr;
            for (std::int32_t i = 0; set != nullptr && i < set->m_NumProperties; ++i) {
                const cVNPropertyTile* member = set->m_ppaProperties[i];
                allOne = allOne && member != nullptr && member->m_PropertyCondition == 1;
                allLock = allLock && member != nullptr && member->m_PropertyCondition == lock;
            }
            if (allOne) {
                gAchievementManager.TriggerAchievement(owner->GetPlayerID(), 3, false);
            } else if (allLock) {
                gAchievementManager.TriggerAchievement(owner->GetPlayerID(), 4, false);
            }
            SimPresentation::PlaySpeech(property->m_PropertyCondition == lock
                                            ? Sounds::Voice::Classic::Action::Build::Hotel
                                            : Sounds::Voice::Classic::Action::Build::House);
        }
    } else {
        if (!property->CanSellHouse()) {
            VantPrint(u"cVNCSimulator - WARNING sale on %ls refused\n", property->GetName());
            return;
        }
        // SellBuilding both removes the building and returns the amount to refund, so it must be
        // called exactly once per sale.
        banker->Pay(owner, property->SellBuilding());
        SimPresentation::PlaySpeech(Sounds::Voice::Classic::Action::Sell);
    }
    sim_buildings_detail::MarkAccountsDirty(owner);
}

// ---- Whole colour sets ----

void cVNCSimulator::ProcessBuySellHouseSet(const sPacket& packet) {
    sBuySellHouse body;
    if (!Read(packet, body)) {
        return;
    }
    cVNPlayerState* owner = nullptr;
    // The request names one property, which stands for its whole colour set from here on.
    cVNPropertyTile* property = sim_buildings_detail::RequestedProperty(m_pGameState, body.tile, body.playerID, owner);
    if (property == nullptr) {
        return;
    }
    cVNPlayerState* banker = m_pGameState->GetBanker();
    cVNVantor* set = property->m_pVantor;
    if (set == nullptr || !set->PlayerHoldsVantor(owner)) {
        VantPrint(u"cVNCSimulator - WARNING building on the set of %ls refused: not the player's set\n",
                  property->GetName());
        return;
    }
    const std::int32_t lock = Rules().mHotelLockLevel;
    if (body.bBuy) {
        // The whole set is priced before anything is built, so lack of cash cannot leave it half
        // done: three upgrades at 100 each with 250 in hand are refused outright instead of
        // stopping after two.
        std::int32_t price = 0;
        for (std::int32_t i = 0; i < set->m_NumProperties; ++i) {
            price = AddMoney(price, set->m_ppaProperties[i]->GetCostOfNextUpgrade());
        }
        if (!property->CanBuySet() || owner->GetMoney() < price) {
            VantPrint(u"cVNCSimulator - WARNING building on the set of %ls refused\n", property->GetName());
            return;
        }
        // Added up afresh from the buildings really placed: if one of three upgrades at 100 is
        // declined by AddBuilding, the owner pays 200 and not the 300 quoted above.
        std::int32_t total = 0;
        bool hotelSet = true;
        for (std::int32_t i = 0; i < set->m_NumProperties; ++i) {
            cVNPropertyTile* member = set->m_ppaProperties[i];
            const std::int32_t cost = member->GetCostOfNextUpgrade();
            if (member->AddBuilding()) {
                total += cost;
            }
            // Tested for each member, whether or not it was just upgraded; a single one off the
            // lock level makes the set a house set.
            hotelSet = hotelSet && member->m_PropertyCondition == lock;
        }
        VantPrint(u"Player %d is buying a house for %d\n", owner->GetPlayerID() + 1, total);
        owner->Pay(banker, total);
        gAchievementManager.TriggerAchievement(owner->GetPlayerID(), hotelSet ? 4 : 3, false);
        // The last member alone decides the speech. The index relies on the set having at least
        // one property.
        const cVNPropertyTile* last = set->m_ppaProperties[set->m_NumProperties - 1];
        SimPresentation::PlaySpeech(last->m_PropertyCondition == lock ? Sounds::Voice::Classic::Action::Build::Hotel
                                                                      : Sounds::Voice::Classic::Action::Build::House);
    } else {
        // Calls SellBuilding once for each member that has a building and skips bare ones, then
        // refunds the sum in one payment.
        std::int32_t total = 0;
        for (std::int32_t i = 0; i < set->m_NumProperties; ++i) {
            cVNPropertyTile* member = set->m_ppaProperties[i];
            if (member->m_PropertyCondition >= 1) {
                total += member->SellBuilding();
            }
        }
        banker->Pay(owner, total);
        SimPresentation::PlaySpeech(Sounds::Voice::Classic::Action::Sell);
    }
    sim_buildings_detail::MarkAccountsDirty(owner);
}

void cVNCSimulator::ProcessBuildHouses(const sPacket& packet) {
    // Presentation and turn state only: no building is added and no money moves here.
    sHouseBuilt body;
    if (!Read(packet, body)) {
        return;
    }
    cVNPlayerState* player = Seat(static_cast<std::int32_t>(body.playerID));
    // The tile is an index into all board squares, not the property index that the buy, sell and
    // mortgage messages use, hence GetNumTiles and GetTile.
    if (player == nullptr || body.tile >= static_cast<std::uint32_t>(m_pGameState->GetNumTiles())) {
        return;
    }
    const cVNTile* square = m_pGameState->GetTile(static_cast<std::int32_t>(body.tile));
    // The type test guards the cast. A square that is not a property counts as level 0 and gets
    // the house message.
    const std::int32_t level =
        square->m_TileType == eTT_Property ? static_cast<const cVNPropertyTile*>(square)->m_PropertyCondition : 0;
    // With a lock of 5, level 4 shows message 7 and level 5 shows message 8.
    SimPresentation::ShowGameMessage(
        player, level < Rules().mHotelLockLevel ? 7 : 8,
        {SimPresentation::MessageArg::Text(player->GetName()), SimPresentation::MessageArg::Text(square->GetName())});
    player->m_ePlayerState = ePTS_BuyHouse;
    // Without a board scene the camera move is skipped; the message and the state still apply.
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        board->ChangeCamera(board->GetMrVantCameraName(static_cast<std::int32_t>(body.tile)), false, 1.0f);
    }
}

// ---- Trade relays ----

void cVNCSimulator::ProcessProposeTradeOffer(const sPacket& packet) {
    sCTradeOffer offer;
    if (!Read(packet, offer)) {
        return;
    }
    // Either seat may be null; the names and the human lookup below allow for it, and the offer is
    // still relayed.
    cVNPlayerState* from = Seat(static_cast<std::int32_t>(offer.FromPlayerID));
    cVNPlayerState* to = Seat(static_cast<std::int32_t>(offer.ToPlayerID));
    // The proposer wins when both sides are human, so only one of them is given the message.
    cVNPlayerState* human = from != nullptr && from->GetPlayerType() == ePT_Human ? from
                            : to != nullptr && to->GetPlayerType() == ePT_Human   ? to
                                                                                  : nullptr;
    // Any nonzero flag becomes 1, so the later handlers receive plain 0 or 1.
    offer.bOffer = offer.bOffer != 0 ? 1 : 0;
    offer.bAccept = offer.bAccept != 0 ? 1 : 0;
    // Who answers: a deal goes out from "from" to "to" and comes back with the answer.
    const char16_t* const fromName = from != nullptr ? from->GetName() : u"";
    const char16_t* const toName = to != nullptr ? to->GetName() : u"";
    // Acceptance is tested first: an offer with both flags set counts as accepted, and one with
    // neither as turned down.
    if (offer.bAccept != 0) {
        VantPrint(u"%ls accepted the trade with %ls\n", fromName, toName);
    } else if (offer.bOffer != 0) {
        VantPrint(u"%ls offered %ls a trade\n", fromName, toName);
    } else {
        VantPrint(u"%ls turned down the trade with %ls\n", fromName, toName);
    }
    // Only an accepted deal goes to the dealer. A new offer shows no message here.
    if (offer.bAccept != 0) {
        SendSendTradeOfferMessageToDealer(offer);
        if (human != nullptr) {
            SimPresentation::ShowGameMessage(human, 15, {}, eVNGMPos_DICE_ROLL_SCREEN);
        }
    } else if (offer.bOffer == 0 && human != nullptr) {
        SimPresentation::ShowGameMessage(human, 16, {}, eVNGMPos_DICE_ROLL_SCREEN);
    }
    // Sent for offers, acceptances and refusals alike, in addition to the dealer's copy.
    SendSendTradeOfferMessage(offer);
}

void cVNCSimulator::ProcessTradeOfferSent(const sPacket& packet) {
    // The next leg of the relay: the offer sent by ProcessProposeTradeOffer is handed on to the
    // client as it stands.
    sCTradeOffer offer;
    if (Read(packet, offer)) {
        SendSendTradeOfferMessageToClient(offer);
    }
}

}  // namespace Vant
