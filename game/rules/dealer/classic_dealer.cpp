/*
 * Paces a Classic game by answering simulator transactions and then running the step that fits the
 * game's current state. Packets are drained first in Update, so a ready report or a bid counts in
 * that same pass. Most steps wait until the connected simulators have reported ready, send one
 * message that starts the next phase, and clear the flags so that phase needs fresh reports. The
 * steps share those flags, m_eState and m_ActivePlayer. Init must run before anything is sent,
 * since it sets up the packet handler and the message buffer.
 */
#include "game/rules/dealer/classic_dealer.h"

#include "audio/game/game_sound_services.h"
#include "framework/achievements/achievement_manager.h"
#include "framework/clocks/clocks.h"
#include "game/rules/board/game_options.h"
#include "game/rules/board/vantor_set.h"
#include "game/rules/classic/classic_game_state.h"
#include "game/rules/random/random_channels.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/services/board_scene_services.h"
#include "game/rules/services/screens_services.h"
#include "game/rules/simulator/classic_simulator.h"
#include "game/rules/simulator/outgoing_message.h"
#include "game/rules/vantor.h"

namespace Vant {

// A null game state is accepted: the active seat starts at 0 and Update then does nothing. Auction
// data is not reset here, because StepAuction refills it whenever an auction opens.
bool cVNCDealer::Init(cVNGameState* gameState) {
    // The cast is unchecked, so the caller must pass a Classic game state or null.
    m_pGameState = static_cast<cVNCGameState*>(gameState);
    for (std::int32_t i = 0; i < kMaxSimulators; ++i) {
        m_bSimulatorsReady[i] = false;
        m_bSimulatorsConnected[i] = false;
    }
    m_NumSimulators = 0;
    m_NumPlayersConnected = 0;
    m_PacketHandler.Init(true, kDealerID);
    m_MessageBuffer.Init(kMessageBufferSize);
    m_eState = eGSSS_Ready;
    m_bSynchronousPlay = true;
    m_ActivePlayer = m_pGameState != nullptr ? static_cast<std::uint32_t>(m_pGameState->GetCurrentPlayerIdx()) : 0;
    return true;
}

void cVNCDealer::Deinit() {
    m_MessageBuffer.Deinit();
}

// A simulator given through SetSimulator wins. Otherwise the module's own is used, and only when
// its type says Classic, which is what makes the downcast valid. Callers must handle null.
cVNCSimulator* cVNCDealer::Simulator() const {
    if (m_pSimulator != nullptr) {
        return m_pSimulator;
    }
    cVNSimulator* simulator = gVantor.GetSimulator();
    return simulator != nullptr && simulator->GetType() == cVNSimulator::eST_Classic
               ? static_cast<cVNCSimulator*>(simulator)
               : nullptr;
}

// Auction times all come from this reading, in which three game clock ticks make one unit: 18000
// ticks read as 6000, the kGoingOnceAfter limit.
std::int32_t cVNCDealer::NowMilliseconds() {
    return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME].mTicks / 3;
}

// The range test comes first, so seat numbers taken straight from a packet can be passed in. A
// seat in jail still counts as in the game.
bool cVNCDealer::IsInGame(std::uint32_t seat) const {
    if (seat >= m_pGameState->GetNumPlayers()) {
        return false;
    }
    const ePlayerStatus status = m_pGameState->GetPlayer(seat)->GetPlayerStatus();
    return status != ePS_Inactive && status != ePS_Bankrupt;
}

// Slots without a connection are skipped, and with none connected the answer is false, so no step
// advances before a simulator has joined. With slots 0 and 2 connected, both must be ready and
// slot 1 is ignored.
bool cVNCDealer::SimulatorsReady() const {
    bool any = false;
    for (std::int32_t i = 0; i < kMaxSimulators; ++i) {
        if (m_bSimulatorsConnected[i]) {
            any = true;
            if (!m_bSimulatorsReady[i]) {
                return false;
            }
        }
    }
    return any;
}

// Clears only the reports, not the connections. A step that skipped this would let reports for the
// finished phase release the next one as well.
void cVNCDealer::ClearReady() {
    for (bool& ready : m_bSimulatorsReady) {
        ready = false;
    }
}

// The limits are exclusive, so a bid exactly on one takes the larger step. With a unit of 1, a bid
// of 90 steps by 10, 100 by 20, 200 by 25 and 400 by 50; a larger unit scales limits and steps
// alike.
std::int32_t cVNCDealer::BidStep(std::int32_t highestBid, std::int32_t unit) {
    if (highestBid < 100 * unit) {
        return 10 * unit;
    }
    if (highestBid < 200 * unit) {
        return 20 * unit;
    }
    if (highestBid < 400 * unit) {
        return 25 * unit;
    }
    return 50 * unit;
}

// ---- Messages ----

void cVNCDealer::SendBytes(std::uint32_t receiver, std::uint32_t type, std::uint32_t size) {
    OutgoingMessage::SendComposed(m_PacketHandler, m_MessageBuffer, receiver, receiver, type, size);
}

template <class Body>
void cVNCDealer::Send(std::uint32_t receiver, std::uint32_t type, const Body& body) {
    OutgoingMessage::Send(m_PacketHandler, m_MessageBuffer, receiver, receiver, type, body);
}

void cVNCDealer::SendSimpleMessage(std::uint32_t type) {
    SendBytes(kSimulatorID, type, 0);
}

void cVNCDealer::SendBeginRoundMessage(const std::uint32_t* seats, std::uint32_t count, std::int32_t seed) {
    TransactionHelper::sCBeginRound body;
    // A larger count is cut to four, and the body carries the reduced number, so the receiver
    // never reads past the seats copied here.
    body.numPlayers = count < 4 ? count : 4;
    for (std::uint32_t i = 0; i < body.numPlayers; ++i) {
        body.playerIDs[i] = seats[i];
    }
    body.simSeed = seed;
    Send(kSimulatorID, eVNT_C_BeginRound, body);
}

void cVNCDealer::SendRerollMessage(const std::uint32_t* seats, std::uint32_t count) {
    // Shares the begin-round body but leaves simSeed at its default, since a reroll draws no new
    // seed.
    TransactionHelper::sCBeginRound body;
    body.numPlayers = count < 4 ? count : 4;
    for (std::uint32_t i = 0; i < body.numPlayers; ++i) {
        body.playerIDs[i] = seats[i];
    }
    Send(kSimulatorID, eVNT_BeginReroll, body);
}

void cVNCDealer::SendDrawCardMessage(std::uint32_t seat, std::uint32_t card) {
    Send(kSimulatorID, eVNT_DrawCard, TransactionHelper::sDrawCard{seat, card});
}

void cVNCDealer::SendStartBiddingMessage(std::int32_t openingBid) {
    // The opening bid travels in the one number of a ready body; it is not an id here.
    Send(kSimulatorID, eVNT_StartBidding, TransactionHelper::sReady{static_cast<std::uint32_t>(openingBid)});
}

void cVNCDealer::SendCurrentBidMessage(std::uint32_t seat, std::int32_t highestBid, std::int32_t nextBid) {
    Send(kSimulatorID, eVNT_CurrentBid, TransactionHelper::sBid{seat, highestBid, nextBid});
}

void cVNCDealer::SendWinningBidMessage(std::uint32_t seat, std::int32_t bid) {
    // No bid follows a winning one, so the next-bid field is sent as 0.
    Send(kSimulatorID, eVNT_WinningBid, TransactionHelper::sBid{seat, bid, 0});
}

void cVNCDealer::SendSetPlayerMessage(std::uint32_t simulator, std::uint32_t seat) {
    Send(simulator, eVNT_SetPlayer, TransactionHelper::sSetPlayer{simulator, seat});
    VantPrint(u"Dealer: Set player %u\n", seat + 1);
}

// ---- Incoming transactions ----

bool cVNCDealer::Update() {
    if (m_pGameState == nullptr) {
        return true;
    }
    m_PacketHandler.Drain([this](std::uint32_t sender, sPacket& packet) { ProcessTransaction(sender, &packet); });
    // The state is only read here. After a step has sent its message, the same case runs on later
    // passes until the game state moves on, and the cleared ready flags hold back a repeat until
    // new reports arrive.
    switch (m_pGameState->GetCurrentState()) {
        case eVNC_BeginGame:
            StepBeginGame();
            break;
        case eVNC_IntroIntro:
            StepWaitThenSend(eVNT_IntroStart);
            break;
        case eVNC_IntroStart:
            StepWaitThenSend(eVNT_RollDiceForIntroPrompt);
            break;
        case eVNC_IntroRollDicePrompt:
            StepWaitThenSend(eVNT_IntroRollDice);
            break;
        case eVNC_IntroRollDice:
            StepIntroRollDice();
            break;
        case eVNC_IntroDecideFirstPlayer:
            StepIntroDecideFirstPlayer();
            break;
        case eVNC_BeginRound:
            StepWaitThenSend(eVNT_CheckJailOptions);
            break;
        case eVNC_CheckJailOptions:
            StepWaitThenSend(eVNT_RollDice);
            break;
        case eVNC_RollDice:
            StepRollDice();
            break;
        case eVNC_ProcessBoard:
            // Sends nothing, but leaves m_eState ready, which StepAuction needs in order to open
            // an auction instead of running its clock.
            m_eState = eGSSS_Ready;
            break;
        case eVNC_Auction:
            StepAuction();
            break;
        case eVNC_EndRound:
            EndTurnState();
            break;
        default:
            break;
    }
    return true;
}

bool cVNCDealer::ProcessTransaction(std::uint32_t sender, cPacketHandler::sPacket* packet) {
    if (packet == nullptr) {
        return true;
    }
    switch (packet->uiMessageID) {
        case eVNT_NewPlayer:
            ProcessNewPlayer(sender, *packet);
            break;
        case eVNT_SimReady: {
            // Sender ids 9 to 12 map to slots 0 to 3; a report from any other id is dropped.
            const std::int32_t simulator = GetSimulatorIDFromSenderID(sender);
            if (simulator >= 0 && simulator < kMaxSimulators) {
                m_bSimulatorsReady[simulator] = true;
            }
            break;
        }
        case eVNT_SendTradeOffer:
            ProcessTradeOffer(*packet);
            break;
        case eVNT_NewBid:
            ProcessNewBid(*packet);
            break;
        case eVNT_BiddingComplete:
            // Marking the auction gone makes ProcessNewBid refuse later bids. Without a highest
            // bidder on record, the message names the starting seat.
            cFeAuction::smAuctionData.meState = EAS_Gone;
            SendWinningBidMessage(m_AuctionData.pHighestBidder != nullptr
                                      ? static_cast<std::uint32_t>(m_AuctionData.pHighestBidder->GetPlayerID())
                                      : m_AuctionData.uiStartPlayer,
                                  m_AuctionData.iHighestBid);
            break;
        case eVNT_ResetBiddingTimer:
            // Moving the start time is enough, because the timed step works out the elapsed time
            // from it on its next pass.
            m_AuctionData.iStartTime = NowMilliseconds();
            break;
        case eVNT_DrawCard:
            ProcessDrawCard(*packet);
            break;
        default:
            break;
    }
    return true;
}

// The simulator is identified by the id in the body, not by the sender. Repeated requests count as
// one connection, but each takes another seat: three from id 9 leave m_NumSimulators at 1 and hand
// out seats 0, 1 and 2.
void cVNCDealer::ProcessNewPlayer(std::uint32_t sender, const sPacket& packet) {
    TransactionHelper::sReady body;
    if (!TransactionHelper::GetReadyMessage(packet.pData, packet.uiSize, body)) {
        VantPrint(u"cVNCDealer::ProcessNewPlayer - WARNING short body from %u\n", sender);
        return;
    }
    const std::int32_t simulator = GetSimulatorIDFromSenderID(body.id);
    if (simulator < 0 || simulator >= kMaxSimulators) {
        VantPrint(u"cVNCDealer::ProcessNewPlayer - WARNING unknown simulator %u\n", body.id);
        return;
    }
    if (!m_bSimulatorsConnected[simulator]) {
        m_bSimulatorsConnected[simulator] = true;
        ++m_NumSimulators;
    }
    if (m_NumPlayersConnected >= 4) {
        VantPrint(u"cVNCDealer::ProcessNewPlayer - WARNING every seat is taken\n");
        return;
    }
    // The count before the increment is the seat index, so the first player gets seat 0.
    SendSetPlayerMessage(body.id, static_cast<std::uint32_t>(m_NumPlayersConnected));
    ++m_NumPlayersConnected;
}

void cVNCDealer::ProcessDrawCard(const sPacket& packet) {
    TransactionHelper::sReady body;
    if (!TransactionHelper::GetReadyMessage(packet.pData, packet.uiSize, body) ||
        body.id >= m_pGameState->GetNumPlayers()) {
        return;
    }
    // The deck follows from the square the seat stands on; the packet names only the seat.
    const cVNTile* square = m_pGameState->GetPlayer(body.id)->GetCurrentTile();
    // A seat on neither kind of card square still gets an answer, with card 0 and no deck touched.
    std::int32_t card = 0;
    if (square != nullptr && square->m_TileType == eTT_Ziruru) {
        card = m_pGameState->m_ZiruruCards.DrawCardID();
    } else if (square != nullptr && square->m_TileType == eTT_ZevaderizOdive) {
        card = m_pGameState->m_ZevaderizOdiveCards.DrawCardID();
    }
    SendDrawCardMessage(body.id, static_cast<std::uint32_t>(card));
}

// A bid packet says only yes or no. The amount is the dealer's own iNextBid, so a bidder cannot
// name a price. Bids outside an auction, or after it is gone, are ignored.
void cVNCDealer::ProcessNewBid(const sPacket& packet) {
    if (m_pGameState->GetCurrentState() != eVNC_Auction || cFeAuction::smAuctionData.meState == EAS_Gone) {
        return;
    }
    TransactionHelper::sAccepted body;
    // The limit of 4 guards the m_PlayersBid array, and the player count guards GetPlayer.
    if (!TransactionHelper::GetAcceptedMessage(packet.pData, packet.uiSize, body) || body.playerID >= 4 ||
        body.playerID >= m_pGameState->GetNumPlayers()) {
        return;
    }
    sAuctionPlayerState& answer = m_PlayersBid[body.playerID];
    answer.m_bBidded = true;
    answer.m_bAccepted = body.bAccepted;
    if (!body.bAccepted) {
        return;
    }
    cVNPlayerState* bidder = m_pGameState->GetPlayer(body.playerID);
    // The seat stays marked as having answered, but a bid beyond its assets turns into a refusal
    // and leaves the clock running.
    if (bidder->CalcMoneyFromAssets() < m_AuctionData.iNextBid) {
        answer.m_bAccepted = false;
        return;
    }
    m_AuctionData.pHighestBidder = bidder;
    // The highest bid must take over iNextBid before iNextBid is raised. With a unit of 1,
    // accepting 100 makes the highest bid 100 and the next one 120.
    m_AuctionData.iHighestBid = m_AuctionData.iNextBid;
    m_AuctionData.iElapsedTime = 0;
    m_AuctionData.iNextBid = m_AuctionData.iHighestBid + BidStep(m_AuctionData.iHighestBid, GetMoneyUnit());
    m_AuctionData.iStartTime = NowMilliseconds();
    SendCurrentBidMessage(body.playerID, m_AuctionData.iHighestBid, m_AuctionData.iNextBid);
}

// ---- Trades ----

bool cVNCDealer::IsTradeValid(const TransactionHelper::sCTradeOffer& offer) const {
    // The in-game test also bounds both seat numbers before GetPlayer uses them.
    if (offer.FromPlayerID == offer.ToPlayerID || !IsInGame(offer.FromPlayerID) || !IsInGame(offer.ToPlayerID)) {
        return false;
    }
    cVNPlayerState* from = m_pGameState->GetPlayer(offer.FromPlayerID);
    cVNPlayerState* to = m_pGameState->GetPlayer(offer.ToPlayerID);
    const std::int32_t properties = m_pGameState->GetNumProperties();
    for (std::int32_t i = 0; i < 32; ++i) {
        const bool give = offer.GivePropertyList.Contains(i);
        const bool want = offer.WantPropertyList.Contains(i);
        if (!give && !want) {
            continue;
        }
        // A listed index at or past the property count refuses the whole offer before GetProperty
        // is called with it, as does a property that is both given and wanted.
        if (i >= properties || (give && want)) {
            return false;
        }
        const cVNPropertyTile* property = m_pGameState->GetProperty(i);
        if ((give && property->m_pOwnedPlayer != from) || (want && property->m_pOwnedPlayer != to)) {
            return false;
        }
    }
    // Positive money is owed by the To player and negative money by the From player, so -50 needs
    // 50 in the From player's hands. The 64-bit copy keeps the negation from overflowing at the
    // lowest 32-bit value.
    const std::int64_t money = offer.Money;
    if ((money > 0 && to->GetMoney() < money) || (money < 0 && from->GetMoney() < -money)) {
        return false;
    }
    const std::int64_t cards = offer.NumGOJ;
    return !((cards > 0 && to->GetNumGetOutOfJailCards() < cards) ||
             (cards < 0 && from->GetNumGetOutOfJailCards() < -cards));
}

// Every check comes before the first change, so a refused offer leaves both players as they were.
void cVNCDealer::ProcessTradeOffer(const sPacket& packet) {
    TransactionHelper::sCTradeOffer offer;
    if (!TransactionHelper::GetCTradeOfferMessage(packet.pData, packet.uiSize, offer)) {
        VantPrint(u"cVNCDealer - WARNING short trade offer\n");
        return;
    }
    if (!IsTradeValid(offer)) {
        VantPrint(u"cVNCDealer - WARNING trade from player %u to player %u refused: not backed by their holdings\n",
                  offer.FromPlayerID, offer.ToPlayerID);
        return;
    }
    cVNPlayerState* from = m_pGameState->GetPlayer(offer.FromPlayerID);
    cVNPlayerState* to = m_pGameState->GetPlayer(offer.ToPlayerID);
    cVNBasePlayer* before[28];
    // The owners must be recorded before the first transfer, since the board scene is given the
    // lists from before and after.
    m_pGameState->GetPropertyOwnership(before);
    for (std::int32_t i = 0; i < m_pGameState->GetNumProperties(); ++i) {
        cVNPropertyTile* property = m_pGameState->GetProperty(i);
        cVNPlayerState* taker = offer.GivePropertyList.Contains(i)   ? to
                                : offer.WantPropertyList.Contains(i) ? from
                                                                     : nullptr;
        if (taker == nullptr) {
            continue;
        }
        // The houses are sold while the giver still owns the property; only then does it change
        // hands.
        property->SellHousesOnVantor();
        taker->BuyProperty(property);
        if (property->m_pVantor != nullptr && property->m_pVantor->PlayerHoldsVantor(taker)) {
            gAchievementManager.TriggerAchievement(taker->GetPlayerID(), 12, false);
        }
    }
    // Runs after the whole loop so that all transfers count, and for both players, as either may
    // have gained property.
    if (cVNCSimulator* simulator = Simulator()) {
        static constexpr std::int32_t kSideSquares[4] = {1, 11, 21, 31};
        for (const cVNPlayerState* player : {from, to}) {
            for (const std::int32_t square : kSideSquares) {
                simulator->CheckTakingSides(player->GetPlayerID(), m_pGameState->GetTile(square));
            }
        }
    }
    cVNBasePlayer* after[28];
    m_pGameState->GetPropertyOwnership(after);
    if (iBoardSceneServices* board = Service<iBoardSceneServices>::Get()) {
        board->TriggerPropertiesTransferred(before, after);
    }
    if (offer.Money > 0) {
        VantPrint(u"Player %d is trading %d to player %d\n", to->GetPlayerID() + 1, offer.Money,
                  from->GetPlayerID() + 1);
        to->Pay(from, offer.Money);
    } else if (offer.Money < 0) {
        // The payer is named first, so the amount it hands over is printed positive.
        VantPrint(u"Player %d is trading %d to player %d\n", from->GetPlayerID() + 1, -offer.Money,
                  to->GetPlayerID() + 1);
        from->Pay(to, -offer.Money);
    }
    // At most one of these two loops runs, depending on the sign. A value of 2 moves two cards
    // from the To player to the From player, and a card is added only when one was really taken.
    for (std::int32_t i = 0; i < offer.NumGOJ; ++i) {
        if (to->UseGetOutOfJailCard()) {
            from->AddGetOutOfJailCard();
        }
    }
    for (std::int32_t i = 0; i < -offer.NumGOJ; ++i) {
        if (from->UseGetOutOfJailCard()) {
            to->AddGetOutOfJailCard();
        }
    }
    if (iGameSoundServices* sounds = Service<iGameSoundServices>::Get()) {
        sounds->PlaySpeech(&Sounds::Voice::Classic::Deal::Complete);
    }
}

// ---- Steps ----

void cVNCDealer::StepWaitThenSend(std::uint32_t type) {
    if (!SimulatorsReady()) {
        return;
    }
    SendSimpleMessage(type);
    ClearReady();
    m_eState = eGSSS_Ready;
}

void cVNCDealer::StepBeginGame() {
    // Besides the ready reports, the game needs a connected player for each seat before it starts.
    if (m_eState != eGSSS_Ready || !SimulatorsReady() ||
        m_NumPlayersConnected < static_cast<std::int32_t>(m_pGameState->GetNumPlayers())) {
        return;
    }
    // A game already under way skips the intro and goes straight to a round for the seat that Init
    // took from the game state.
    if (m_pGameState->m_bGameStarted) {
        BeginNextRound();
    } else {
        SendSimpleMessage(eVNT_IntroIntro);
    }
    ClearReady();
}

// Either asks for another intro roll or moves on to the decision. It moves on when the active
// player is the first player or seat 0, or when there is no simulator to ask: with first player 2,
// active player 3 leads to another roll.
void cVNCDealer::StepIntroRollDice() {
    if (!SimulatorsReady()) {
        return;
    }
    const cVNCSimulator* simulator = Simulator();
    const std::int32_t active = simulator != nullptr ? simulator->GetActivePlayerID() : 0;
    const bool decide =
        simulator == nullptr || static_cast<std::uint32_t>(active) == simulator->GetFirstPlayer() || active == 0;
    SendSimpleMessage(decide ? eVNT_IntroDecideFirstPlayer : eVNT_IntroStart);
    ClearReady();
    m_eState = eGSSS_Ready;
}

void cVNCDealer::StepIntroDecideFirstPlayer() {
    if (!SimulatorsReady()) {
        return;
    }
    const cVNCSimulator* simulator = Simulator();
    m_ActivePlayer = simulator != nullptr ? simulator->GetFirstPlayer() : 0;
    ClearReady();
    m_eState = eGSSS_Ready;
    // A tie sends the intro back to its start, and no round begins until a later pass finds a
    // single first player.
    if (simulator != nullptr && simulator->IsStartTied()) {
        SendSimpleMessage(eVNT_IntroStart);
        return;
    }
    std::int32_t inGame = 0;
    for (std::uint32_t seat = 0; seat < m_pGameState->GetNumPlayers(); ++seat) {
        inGame += IsInGame(seat) ? 1 : 0;
    }
    if (iScreensServices* screens = Service<iScreensServices>::Get()) {
        screens->ShowCornerUpToPlayer(inGame);
    }
    BeginNextRound();
}

// Takes at least two passes: the first only changes ready to waiting, and later ones look at the
// reports. Reports that came early are kept, because the first pass does not clear them.
void cVNCDealer::StepRollDice() {
    if (m_eState == eGSSS_Ready) {
        m_eState = eGSSS_Waiting;
        return;
    }
    if (SimulatorsReady()) {
        SendSimpleMessage(eVNT_ProcessBoard);
        ClearReady();
        m_eState = eGSSS_Ready;
    }
}

void cVNCDealer::StepAuction() {
    cAuctionData& screen = cFeAuction::smAuctionData;
    // Ready means the auction has yet to open; waiting means it is open and the code below runs
    // its clock.
    if (m_eState == eGSSS_Ready) {
        if (!SimulatorsReady()) {
            return;
        }
        const sAuctionInfo& info = m_pGameState->GetCurrentAuctionInfo();
        m_AuctionData.uiStartPlayer = info.uiAuctionStarter;
        m_AuctionData.uiBiddingPlayer = info.uiAuctionStarter;
        // The starter stands as highest bidder from the outset with a bid of 0, so if nobody bids,
        // the winning message names that seat and 0.
        m_AuctionData.pHighestBidder = info.uiAuctionStarter < m_pGameState->GetNumPlayers()
                                           ? m_pGameState->GetPlayer(info.uiAuctionStarter)
                                           : nullptr;
        const cVNTile* square =
            m_AuctionData.pHighestBidder != nullptr ? m_AuctionData.pHighestBidder->GetCurrentTile() : nullptr;
        // The auctioned tile is the starter's current square, and the type test is what permits
        // the downcast.
        m_AuctionData.mpAuctionTile = square != nullptr && square->m_TileType == eTT_Property
                                          ? static_cast<cVNPropertyTile*>(const_cast<cVNTile*>(square))
                                          : nullptr;
        m_AuctionData.iHighestBid = 0;
        m_AuctionData.iNextBid = 10 * GetMoneyUnit();
        m_AuctionData.iStartTime = NowMilliseconds();
        m_AuctionData.iElapsedTime = 0;
        for (sAuctionPlayerState& answer : m_PlayersBid) {
            answer = sAuctionPlayerState{};
        }
        SendStartBiddingMessage(m_AuctionData.iNextBid);
        ClearReady();
        m_eState = eGSSS_Waiting;
        return;
    }
    if (screen.mbTurnBased) {
        return;  // a turn-based auction ends when the simulator says bidding is complete
    }
    // The start time moves along with the clock during this state, so the countdown begins only
    // when the screen leaves it.
    if (screen.meState == EAS_Start) {
        m_AuctionData.iStartTime = NowMilliseconds();
        return;
    }
    m_AuctionData.iElapsedTime = NowMilliseconds() - m_AuctionData.iStartTime;
    const std::int32_t elapsed = m_AuctionData.iElapsedTime;
    const EAuctionState before = screen.meState;
    // The limits are tested from longest to shortest, so the first match is the latest stage
    // reached. At 9000 the state is going twice; exactly 6000 is still normal and 6001 is going
    // once.
    if (elapsed > kClosedAfter) {
        SendWinningBidMessage(m_AuctionData.pHighestBidder != nullptr
                                  ? static_cast<std::uint32_t>(m_AuctionData.pHighestBidder->GetPlayerID())
                                  : m_AuctionData.uiStartPlayer,
                              m_AuctionData.iHighestBid);
        m_AuctionData.iElapsedTime = 0;
        // Restarting the clock keeps the very next pass from sending the winner again.
        m_AuctionData.iStartTime = NowMilliseconds();
    } else if (elapsed > kGoneAfter) {
        // Bids are refused from here on, though the winner is announced only once kClosedAfter has
        // passed.
        screen.meState = EAS_Gone;
    } else if (elapsed > kGoingTwiceAfter) {
        screen.meState = EAS_GoingTwice;
    } else if (elapsed < kGoingOnceAfter + 1) {
        screen.meState = EAS_Normal;
    } else {
        screen.meState = EAS_GoingOnce;
    }
    // The hammer's countdown, as a run's log shows it: each call once, as the one before it passes.
    static constexpr const char16_t* kCountdown[] = {u"Going once\n", u"Going twice\n", u"Gone\n"};
    // Prints only on a move of exactly one stage, so a pass that jumps over a stage logs nothing.
    if (screen.meState >= EAS_GoingOnce && screen.meState <= EAS_Gone && before == screen.meState - 1) {
        VantPrint(u"%ls", kCountdown[screen.meState - EAS_GoingOnce]);
    }
}

// Callers set m_ActivePlayer first, as it is the one seat named in the message.
void cVNCDealer::BeginNextRound() {
    std::uint32_t count = 0;
    for (std::uint32_t seat = 0; seat < m_pGameState->GetNumPlayers(); ++seat) {
        count += IsInGame(seat) ? 1 : 0;
    }
    // One seat left has won; with none left there is nobody to play on.
    if (count <= 1) {
        SendSimpleMessage(eVNT_FinishGame);
        m_eState = eGSSS_Waiting;
        return;
    }
    // Two draws are used per round: the first reseeds the channel and the second becomes the
    // round's seed. Dropping or swapping them would change every later seed from the same start.
    g_RandomNumberChannelManager.SetSeed(RAND_DEALER, g_RandomNumberChannelManager.Rand(RAND_DEALER, 0, 32767));
    const std::int32_t seed = g_RandomNumberChannelManager.Rand(RAND_DEALER, 0, 32767);
    SendBeginRoundMessage(&m_ActivePlayer, 1, seed);
    m_eState = eGSSS_Waiting;
}

void cVNCDealer::EndTurnState() {
    const std::int32_t limit = m_pGameState->GetNumRoundsInGame();
    // A limit below 1 means no limit. Once it is reached there is nothing left to send, since the
    // finish message went out when the turn index got there.
    if (limit >= 1 && m_pGameState->GetCurrentTurnIndex() >= limit) {
        return;
    }
    if (!SimulatorsReady()) {
        return;
    }
    ClearReady();
    const std::int32_t seats = static_cast<std::int32_t>(m_pGameState->GetNumPlayers());
    const std::int32_t current = m_pGameState->GetCurrentPlayerIdx();
    if (current < 0 || current >= seats) {
        return;
    }
    m_ActivePlayer = static_cast<std::uint32_t>(current);
    cVNPlayerState* player = m_pGameState->GetPlayer(m_ActivePlayer);
    // A double earns another roll only below three in a row and only for a seat that is neither in
    // jail nor marked as having been there.
    const bool rerolls = player->WasDoubleRolled() && player->GetNumDoublesRolled() < 3 && IsInGame(m_ActivePlayer) &&
                         !player->m_bInJail && player->GetPlayerStatus() != ePS_InJail && !player->m_bWasInJail;
    if (rerolls) {
        SendRerollMessage(&m_ActivePlayer, 1);
        m_eState = eGSSS_Waiting;
    } else {
        bool limitReached = false;
        std::int32_t seat = current;
        // Walks to the next seat still in the game, for at most one lap. With four seats, current
        // seat 2 and seat 3 bankrupt, it passes 3, wraps to 0 and raises the turn index by one.
        for (std::int32_t step = 0; step < seats; ++step) {
            seat = seat + 1;
            if (seat >= seats) {
                seat = 0;
                ++m_pGameState->m_CurrentTurnIndex;
                if (limit >= 1 && m_pGameState->m_CurrentTurnIndex >= limit) {
                    SendSimpleMessage(eVNT_FinishGame);
                    // The walk goes on to settle m_ActivePlayer, but no new round may follow the
                    // finish message.
                    limitReached = true;
                }
            }
            if (seat == current || IsInGame(static_cast<std::uint32_t>(seat))) {
                break;
            }
        }
        m_ActivePlayer = static_cast<std::uint32_t>(seat);
        if (!limitReached) {
            BeginNextRound();
        }
    }
    // Stored last, so the reroll test above sees the earlier value. It concerns the seat whose
    // turn just ended, even though m_ActivePlayer may already name the next one.
    player->m_bWasInJail = player->GetPlayerStatus() == ePS_InJail;
}

}  // namespace Vant
