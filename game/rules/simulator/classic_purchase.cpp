// The offer of an unowned property, its purchase, and the auction among the players when the offer
// is declined, the buyer cannot pay or every property goes to auction.
#include "game/rules/board/square_description.h"
#include "game/rules/classic/classic_game_state.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/simulator/classic_simulator.h"
#include "game/rules/simulator/simulator_presentation.h"

namespace Vant {

namespace sim_purchase_detail {

// Gives null for a missing player, a player without a tile and a tile that is not a property, so
// callers need a single null check. The tile type has to be tested before the static_cast, because
// the cast itself checks nothing.
cVNPropertyTile* PropertyUnder(const cVNPlayerState* player) {
    cVNTile* square = player != nullptr ? player->GetCurrentTile() : nullptr;
    return square != nullptr && square->m_TileType == eTT_Property ? static_cast<cVNPropertyTile*>(square) : nullptr;
}

// Unowned has two forms, a null owner or the banker as owner, and both must count or a property
// could be taken for a rival's. The property itself must not be null, so callers test that first.
bool OwnedByBank(const cVNPropertyTile* property) {
    return property->m_pOwnedPlayer == nullptr || property->m_pOwnedPlayer->IsBanker();
}

}  // namespace sim_purchase_detail

// Chooses the next turn state from the owner of the tile under seat p, and moves no money or
// property itself. The seat has to exist, as every branch writes to the player.
void cVNCSimulator::PlayerBuyProperty(std::int32_t p) {
    cVNPlayerState* player = Seat(p);
    const cVNPropertyTile* property = sim_purchase_detail::PropertyUnder(player);
    if (property == nullptr) {
        player->m_ePlayerState = ePTS_StartAccounts;
    } else if (property->m_pOwnedPlayer == player) {
        // This test has to come before the bank test: the player is not the bank, so an owner on
        // their own property would otherwise fall through to the rent branch.
        player->m_ePlayerState = ePTS_StartAccounts;
    } else if (!sim_purchase_detail::OwnedByBank(property)) {
        player->m_ePlayerState = ePTS_PayRent;
    } else if (Rules().mForceAuctions != 0) {
        // With forced auctions no offer is sent at all, and the property goes straight to
        // PlayerAuction's state.
        player->m_ePlayerState = ePTS_Auction;
    } else {
        SendBuyPropertyMessage(static_cast<std::uint32_t>(p), property->m_TileID);
        player->m_ePlayerState = ePTS_BuyProperty;
    }
}

// Only passes the answer on as a property-bought message. Ownership, money and turn state change
// in ProcessPropertyBought, which reads the same kind of body.
void cVNCSimulator::ProcessBuyProperty(const sPacket& packet) {
    sAccepted body;
    if (Read(packet, body)) {
        SendPropertyBoughtMessage(body.playerID, body.bAccepted);
    }
}

void cVNCSimulator::ProcessPropertyBought(const sPacket& packet) {
    sAccepted body;
    if (!Read(packet, body)) {
        return;
    }
    cVNPlayerState* player = Seat(static_cast<std::int32_t>(body.playerID));
    cVNPropertyTile* property = sim_purchase_detail::PropertyUnder(player);
    // The message carries only a player and a yes or no, so the property is looked up again from
    // where the player stands. Testing the owner again drops an answer that arrives once the
    // property belongs to a player, so it is not sold a second time.
    if (player == nullptr || property == nullptr || !sim_purchase_detail::OwnedByBank(property)) {
        VantPrint(u"cVNCSimulator::ProcessPropertyBought - WARNING nothing to buy for player %u\n", body.playerID);
        return;
    }
    if (!body.bAccepted) {
        player->m_ePlayerState = ePTS_Auction;
        return;
    }
    // After the check above the owner is either null or the banker, so this resolves to the banker
    // in both cases and gives Pay a payee.
    auto* owner = static_cast<cVNPlayerState*>(property->m_pOwnedPlayer != nullptr ? property->m_pOwnedPlayer
                                                                                   : m_pGameState->GetBanker());
    // On true the transfer is finished right here. On false this handler leaves owner and turn
    // state alone; the two states handed over lead to PlayerBoughtPropertyTransaction, which
    // completes the transfer, and to PlayerFailedToBuy, which opens the auction.
    if (Pay(player, owner, property->m_Value, ePTS_BuyPropertyTransaction, ePTS_FailedToBuy, false, true)) {
        if (iScreensServices* screens = SimPresentation::Screens()) {
            screens->PushMoveProperty(-1, player->GetPlayerID(), property->m_TileID);
        }
        player->BuyProperty(property);
        VantPrint(u"%ls bought %ls\n", player->GetName(), property->GetName());
        if (iBoardSceneServices* board = SimPresentation::Board()) {
            board->TriggerEvent(eVNE_PropertyTransferred, player, property, false, false);
            board->CollectStamp(property, player);
        }
        player->m_ePlayerState = ePTS_PostBuyProperty;
    }
}

// Completes a purchase whose payment went through a transaction, for direct sales and auctions
// alike. The buyer is the payer of the transaction, while p only tells which tile is sold and
// whose go moves on. If seat 0 lands on a property and seat 2 wins it, the tile comes from seat 0,
// the deed goes to seat 2 and seat 0's turn state advances.
void cVNCSimulator::PlayerBoughtPropertyTransaction(std::int32_t p) {
    cVNPlayerState* buyer = m_MoneyTransaction.m_pPayer;
    cVNPropertyTile* property = sim_purchase_detail::PropertyUnder(Seat(p));
    if (buyer != nullptr && property != nullptr) {
        buyer->BuyProperty(property);
        VantPrint(u"%ls bought %ls\n", buyer->GetName(), property->GetName());
        SimPresentation::ShowGameMessage(buyer, 5,
                                         {SimPresentation::MessageArg::Text(buyer->GetName()),
                                          SimPresentation::MessageArg::Text(property->GetName())});
        if (iBoardSceneServices* board = SimPresentation::Board()) {
            board->TriggerEvent(eVNE_PropertyTransferred, buyer, property, false, false);
            board->CollectStamp(property, buyer);
        }
    }
    // Runs even when there was no payer or property, so the go moves on instead of staying in the
    // transaction state.
    SetPlayerTurnState(p, ePTS_PostBuyProperty);
}

// Can run several times for one purchase: it leaves the turn state alone until the scene is done,
// then announces the result once and moves on to the accounts.
void cVNCSimulator::PlayerPostBuyProperty(std::int32_t p) {
    cVNPlayerState* player = Seat(p);
    cVNPropertyTile* property = sim_purchase_detail::PropertyUnder(player);
    if (property == nullptr) {
        player->m_ePlayerState = ePTS_StartAccounts;
        return;
    }
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        const cVNSquareDescription* scene = board->GetSceneTile(static_cast<std::int32_t>(property->m_TileID));
        // Returning without a new state makes this a wait for the tag to be placed. With no board
        // or no scene tile there is nothing to wait for, and the step goes through at once.
        if (scene != nullptr && scene->GetTagState() != cVNSquareDescription::PLACED) {
            return;
        }
        if (property->IsSetComplete()) {
            board->TriggerEvent(eVNE_VantorFormed, player, property, false, false);
        }
    }
    SimPresentation::PlaySpeech(property->IsSetComplete()
                                    ? Sounds::Voice::Classic::LandOn::UnownedProperty::BoughtVantor
                                    : Sounds::Voice::Classic::LandOn::UnownedProperty::Bought);
    // The owner's ID is used instead of p because, after an auction, the new owner may be another
    // seat than the one whose go it is.
    if (property->m_pOwnedPlayer != nullptr) {
        CheckTakingSides(property->m_pOwnedPlayer->GetPlayerID(), property);
    }
    player->m_ePlayerState = ePTS_StartAccounts;
}

// Lack of cash ends where a refusal does: the property is auctioned, and the player whose go it is
// becomes the auction starter.
void cVNCSimulator::PlayerFailedToBuy(std::int32_t p) {
    cVNPlayerState* player = Seat(p);
    const cVNPropertyTile* property = sim_purchase_detail::PropertyUnder(player);
    VantPrint(u"%ls failed to buy %ls (not enough cash)\n", player->GetName(),
              property != nullptr ? property->GetName() : u"");
    player->m_ePlayerState = ePTS_Auction;
}

// ---- Auction ----

void cVNCSimulator::PlayerAuction(std::int32_t p) {
    // Everything the auction needs later is fixed here. The starter is kept because
    // ProcessWinningBid hands the go back to that seat whoever wins, and the tile is kept so that
    // bids and payment refer to the same property throughout.
    sAuctionInfo& auction = m_pGameState->m_AuctionInfo;
    auction.uiAuctionStarter = static_cast<std::uint32_t>(p);
    // A bidder of -1 means that nobody has bid yet. ResolveBidToClients relies on it to tell a
    // last remaining seat that has won from one that has yet to make a first bid.
    auction.iHighestBidder = -1;
    auction.pAuctionTile = sim_purchase_detail::PropertyUnder(Seat(p));
    auction.iBid = 0;
    auction.iNextBid = 0;
    m_pGameState->SetState(eVNC_Auction);
    SendReadyMessage();
}

void cVNCSimulator::ProcessStartBidding(const sPacket& packet) {
    sReady body;  // one 32-bit word: the opening amount
    if (!Read(packet, body)) {
        return;
    }
    const auto start = static_cast<std::int32_t>(body.id);
    sAuctionInfo& auction = m_pGameState->m_AuctionInfo;
    auction.iNextBid = start;
    // During a turn-based auction the ready flag means that a seat is out of the bidding. Flags
    // left from an earlier step would shut those seats out before their first offer.
    SetAllPlayerReady(false);
    m_iCurrentBiddingPlayer = 0;
    const cVNPropertyTile* property = auction.pAuctionTile;
    VantPrint(u"%ls went to auction\n", property != nullptr ? property->GetName() : u"");
    cAuctionData& screen = cFeAuction::smAuctionData;
    screen.mPropertyIdx = property != nullptr ? static_cast<std::int32_t>(property->m_TileID) : 0;
    screen.mCurrentBid = auction.iBid;
    screen.mNextBid = auction.iNextBid;
    screen.mHighestBidPlayer = -1;
    screen.meState = EAS_Start;
    // The mode has to be stored before the first offer goes out, because ResolveBidToClients reads
    // it from the screen data to choose between asking everyone and asking one seat at a time.
    screen.mbTurnBased = m_pGameState->IsTurnBasedAuction();
    (void)ResolveBidToClients(start, -1);
    SimPresentation::ClearGameMessage();
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        board->TriggerEvent(eVNE_StartAuction, nullptr, nullptr, false, false);
    }
}

// Offers the amount newBid to the seats that may still bid, and returns true once a turn-based
// auction is decided. In the other mode all eligible seats are asked together and the result is
// always false, so the end of the bidding is not settled here. A bidderID of -1 leaves nobody out.
bool cVNCSimulator::ResolveBidToClients(std::int32_t newBid, std::int32_t bidderID) {
    if (!cFeAuction::smAuctionData.mbTurnBased) {
        // Only seats still in the game bid: an empty seat or a bankrupt one would answer every offer with a pass.
        for (std::int32_t i = 0; i < m_NumLocalPlayers; ++i) {
            const sSimulatorPlayer* seat = m_pLocalPlayers[i];
            const ePlayerStatus status = seat->m_pPlayer->GetPlayerStatus();
            if (static_cast<std::int32_t>(seat->m_GlobalPlayerID) != bidderID && status != ePS_Inactive &&
                status != ePS_Bankrupt) {
                SendBidToClient(seat->m_GlobalPlayerID, newBid);
            }
        }
        return false;
    }
    std::int32_t stillIn = 0;
    // Seats that are out of the game or whose assets fall short of the new price are marked as
    // out. The highest bidder is skipped: it need not afford the next price, only the one it has
    // already bid.
    for (std::int32_t i = 0; i < m_NumLocalPlayers; ++i) {
        sSimulatorPlayer* seat = m_pLocalPlayers[i];
        if (static_cast<std::int32_t>(seat->m_GlobalPlayerID) == bidderID) {
            continue;
        }
        const cVNPlayerState* player = seat->m_pPlayer;
        if (player->GetPlayerStatus() == ePS_Inactive || player->GetPlayerStatus() == ePS_Bankrupt ||
            player->CalcMoneyFromAssets() < newBid) {
            seat->m_bReady = true;
        }
    }
    for (std::int32_t i = 0; i < m_NumLocalPlayers; ++i) {
        stillIn += m_pLocalPlayers[i]->m_bReady ? 0 : 1;
    }
    // The highest bidder is still counted here. If seat 1 leads and seats 0 and 2 are out, stillIn
    // is 1 and the auction ends. If nobody has bid, a lone seat still gets its offer, and only a
    // count of 0 ends the auction, without a buyer.
    if (stillIn == 0 || (stillIn == 1 && m_pGameState->m_AuctionInfo.iHighestBidder != -1)) {
        return true;
    }
    // At least one seat is still in at this point, so a single lap from the cursor finds it. The
    // cursor is then left one past the seat asked, so the next call carries on round the table:
    // with four seats, asking seat 3 sets it back to 0.
    for (std::int32_t step = 0; step < m_NumLocalPlayers; ++step) {
        if (m_iCurrentBiddingPlayer >= m_NumLocalPlayers) {
            m_iCurrentBiddingPlayer = 0;
        }
        const sSimulatorPlayer* seat = m_pLocalPlayers[m_iCurrentBiddingPlayer];
        if (!seat->m_bReady) {
            SendBidToClient(seat->m_GlobalPlayerID, newBid);
            m_iCurrentBiddingPlayer =
                m_iCurrentBiddingPlayer + 1 >= m_NumLocalPlayers ? 0 : m_iCurrentBiddingPlayer + 1;
            return false;
        }
        ++m_iCurrentBiddingPlayer;
    }
    return false;
}

void cVNCSimulator::ProcessNewBid(const sPacket& packet) {
    sAccepted body;
    if (!Read(packet, body)) {
        return;
    }
    // Both answers go to the dealer. An accepted bid needs nothing more here, since the amounts
    // and the next offer are handled when ProcessCurrentBid gets the new bid.
    SendBidToDealer(body.playerID, body.bAccepted);
    if (body.bAccepted) {
        return;
    }
    const cVNPlayerState* player = Seat(static_cast<std::int32_t>(body.playerID));
    VantPrint(u"%ls passed\n", player != nullptr ? player->GetName() : u"");
    // A pass takes the seat out for good only in a turn-based auction. The price and the leader
    // stay the same, so the next seat is offered the same amount; if nobody is left to ask, the
    // bidding is closed.
    if (cFeAuction::smAuctionData.mbTurnBased) {
        if (sSimulatorPlayer* seat = GetLocalSimPlayerByGlobalID(body.playerID)) {
            seat->m_bReady = true;
        }
        if (ResolveBidToClients(cFeAuction::smAuctionData.mNextBid, cFeAuction::smAuctionData.mHighestBidPlayer)) {
            SendSimpleMessage(eVNT_BiddingComplete);
        }
    }
}

void cVNCSimulator::PlayerBidFromAuctionScreen(std::int32_t player) {
    SendBidToDealer(static_cast<std::uint32_t>(player), true);
}

void cVNCSimulator::ProcessCurrentBid(const sPacket& packet) {
    sBid body;
    if (!Read(packet, body)) {
        return;
    }
    sAuctionInfo& auction = m_pGameState->m_AuctionInfo;
    // Both copies of the bid must be up to date before ResolveBidToClients runs, as it tests
    // iHighestBidder to see whether the auction is won. For a bid of 100 with 110 to follow, iBid
    // becomes 100 and the others are offered 110.
    auction.iHighestBidder = static_cast<std::int32_t>(body.playerID);
    auction.iBid = body.currentAmount;
    auction.iNextBid = body.newAmount;
    cAuctionData& screen = cFeAuction::smAuctionData;
    screen.mCurrentBid = body.currentAmount;
    screen.mNextBid = body.newAmount;
    screen.mHighestBidPlayer = static_cast<std::int32_t>(body.playerID);
    const cVNPlayerState* bidder = Seat(static_cast<std::int32_t>(body.playerID));
    VantPrint(u"%ls bid %d\n", bidder != nullptr ? bidder->GetName() : u"", body.currentAmount);
    if (ResolveBidToClients(body.newAmount, static_cast<std::int32_t>(body.playerID))) {
        SendSimpleMessage(eVNT_BiddingComplete);
        return;
    }
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        board->MrVantSayAuctionNewBid();
    }
    static constexpr const BrimboAudio::AudioEventDefinition* kBidSounds[4] = {
        &Sounds::SFX::Auction::g_P1Bids, &Sounds::SFX::Auction::g_P2Bids, &Sounds::SFX::Auction::g_P3Bids,
        &Sounds::SFX::Auction::g_P4Bids};
    // The table holds one sound for each of four seats, so a higher ID plays none instead of
    // reading past its end.
    if (body.playerID < 4) {
        SimPresentation::PlaySFX(*kBidSounds[body.playerID]);
    }
}

void cVNCSimulator::ProcessWinningBid(const sPacket& packet) {
    sBid body;
    if (!Read(packet, body)) {
        return;
    }
    // Open offers are withdrawn first, whatever the outcome, so no client is left with a bid to
    // answer while the sale is settled.
    for (std::int32_t i = 0; i < m_NumLocalPlayers; ++i) {
        SendCancelMessage(m_pLocalPlayers[i]->m_GlobalPlayerID);
    }
    sAuctionInfo& auction = m_pGameState->m_AuctionInfo;
    const auto starter = static_cast<std::int32_t>(auction.uiAuctionStarter);
    cVNPropertyTile* property = auction.pAuctionTile;
    iBoardSceneServices* board = SimPresentation::Board();
    cVNPlayerState* winner = Seat(static_cast<std::int32_t>(body.playerID));
    // An amount of 0 means no sale, whichever player the message names. A missing winner or
    // property ends the same way, with the starter going on to the accounts and no owner changed.
    if (body.currentAmount == 0 || winner == nullptr || property == nullptr) {
        VantPrint(u"Nobody bought %ls at auction\n", property != nullptr ? property->GetName() : u"");
        if (cFeAuction::smAuctionData.mbTurnBased) {
            if (iScreensServices* screens = SimPresentation::Screens()) {
                screens->PopDialogPackage("Auction_TurnBased.fng");
            }
            if (board != nullptr) {
                board->MrVantLeaveAuctionMode();
            }
        } else if (board != nullptr) {
            board->TriggerEvent(eVNE_FinishAuction, nullptr, nullptr, false, false);
        }
        SetPlayerTurnState(starter, ePTS_StartAccounts);
        m_pGameState->SetState(eVNC_ProcessBoard);
        return;
    }
    SimPresentation::ShowGameMessage(
        winner, 25,
        {SimPresentation::MessageArg::Text(winner->GetName()), SimPresentation::MessageArg::Text(property->GetName()),
         SimPresentation::MessageArg::Money(body.currentAmount)});
    if (board != nullptr) {
        board->TriggerEvent(eVNE_FinishAuction, nullptr, nullptr, false, false);
    }
    auto* owner = static_cast<cVNPlayerState*>(property->m_pOwnedPlayer != nullptr ? property->m_pOwnedPlayer
                                                                                   : m_pGameState->GetBanker());
    // The failure state is bankruptcy here, not ePTS_FailedToBuy, which would put the same
    // property up for auction again. When Pay returns false, ownership is left for
    // PlayerBoughtPropertyTransaction to change.
    if (Pay(winner, owner, body.currentAmount, ePTS_BuyPropertyTransaction, ePTS_Bankrupt, true, true)) {
        winner->BuyProperty(property);
        VantPrint(u"%ls won %ls at auction for %d\n", winner->GetName(), property->GetName(), body.currentAmount);
        if (board != nullptr) {
            board->TriggerEvent(eVNE_PropertyTransferred, winner, property, true, false);
        }
        // The starter moves on, not the winner, because the go still belongs to the starter. That
        // seat also stands on the auctioned tile, which is where PlayerPostBuyProperty looks for
        // the property.
        SetPlayerTurnState(starter, ePTS_PostBuyProperty);
    }
    m_pGameState->SetState(eVNC_ProcessBoard);
}

}  // namespace Vant
