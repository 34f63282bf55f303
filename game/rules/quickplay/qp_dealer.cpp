/*
 * Paces a quick-play game by telling the simulators when to move to the next step. Update first
 * drains the mailbox, which records seats, ready reports, dice and picks, and then runs the
 * handler of the game state's current state. Most handlers wait until the simulators have reported
 * ready, send the message for the next step and clear the reports, so that one report cannot
 * release two steps. A dice roll fixes the round's squares at once, and each seat's picked die
 * then takes the next slice of them. The pacing flags of the dice step are shared outside the
 * object and have to be reset between rounds.
 */
#include "game/rules/quickplay/qp_dealer.h"

#include "game/rules/quickplay/qp_simulator.h"
#include "game/rules/random/library_rand.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/services/screens_services.h"
#include "game/rules/simulator/outgoing_message.h"
#include "game/rules/simulator/simulator_presentation.h"
#include "game/rules/transaction/transactions.h"

namespace Vant {

using TransactionHelper::sCounterLayout;
using TransactionHelper::sDiceRoll;
using TransactionHelper::sPickedDie;
using TransactionHelper::sQPBeginRound;
using TransactionHelper::sQPBeginTrading;
using TransactionHelper::sReady;
using TransactionHelper::sSetPlayer;
using sPacket = cPacketHandler::sPacket;

// These flags steer RollDiceState. They are cleared between rounds as well as at the end of a
// game, because a gRunningMiniGame left true would make the next round skip its mini-game launch.
void VNQPDealer_Internal::ResetAll() {
    gRunningMiniGame = false;
    gWaitingForDealingCounters = false;
    gWaitingForPlayerCounterDeal = false;
    gWasDealingCounters = false;
    gDealingCountersChanged = false;
    gCountersSent = false;
}

namespace qp_dealer_detail {

// On false the callers drop the message and leave the dealer's state as it was, so body must not
// be used then.
template <class Body>
bool ReadBody(const sPacket& packet, Body& body) {
    if (TransactionHelper::GetMessage(packet.pData, packet.uiSize, body)) {
        return true;
    }
    VantPrint(u"cVNQPDealer - WARNING body of transaction %u is short or malformed; ignored\n", packet.uiMessageID);
    return false;
}

}  // namespace qp_dealer_detail

using qp_dealer_detail::ReadBody;

// The state is cast down without a check, so the caller must pass a cVNQPGameState. With
// m_NumSimulators at 1, just the first ready flag counts in AllSimulatorsReady. The dice start at
// 0, the value that marks a die as taken or absent.
bool cVNQPDealer::Init(cVNGameState* gameState) {
    m_pGameState = static_cast<cVNQPGameState*>(gameState);
    SetAllSimulatorsReady(false);
    m_NumSimulators = 1;
    m_NumPlayersConnected = 0;
    m_PacketHandler.Init(true, 0);
    m_MessageBuffer.Init(kMessageBufferSize);
    m_eState = eGSSS_Ready;
    for (std::uint32_t& die : m_DiceRoll) {
        die = 0;
    }
    return true;
}

void cVNQPDealer::Deinit() {
    m_MessageBuffer.Deinit();
    m_PacketHandler.Deinit();
    VNQPDealer_Internal::ResetAll();
}

bool cVNQPDealer::AllSimulatorsReady() const {
    for (std::int32_t i = 0; i < m_NumSimulators && i < 4; ++i) {
        if (!m_bSimulatorsReady[i]) {
            return false;
        }
    }
    return true;
}

void cVNQPDealer::SetAllSimulatorsReady(bool ready) {
    for (bool& flag : m_bSimulatorsReady) {
        flag = ready;
    }
}

// Messages

void cVNQPDealer::SendSimpleMessage(std::uint32_t type) {
    OutgoingMessage::SendComposed(m_PacketHandler, m_MessageBuffer, kSimulatorsID, kSimulatorsID, type, 0);
}

void cVNQPDealer::SendBeginRoundMessage(std::int32_t round) {
    OutgoingMessage::Send(m_PacketHandler, m_MessageBuffer, kSimulatorsID, kSimulatorsID, eVNT_QP_BeginRound,
                          sQPBeginRound{round});
}

void cVNQPDealer::SendBeginTradingMessage(std::uint32_t seat) {
    OutgoingMessage::Send(m_PacketHandler, m_MessageBuffer, kSimulatorsID, kSimulatorsID, eVNT_QP_BeginTrading,
                          sQPBeginTrading{seat});
}

// Offers the dice still on the table, closing the gaps left by taken ones: a roll of 3, 5, 2, 6
// whose 5 is gone is held as 3, 0, 2, 6 and goes out as 3, 2, 6 with numDice 3.
void cVNQPDealer::SendPickDieMessage(std::uint32_t seat) {
    sDiceRoll body;
    body.playerID = seat;
    for (const std::uint32_t die : m_DiceRoll) {
        if (die != 0) {
            body.dice[body.numDice++] = die;
        }
    }
    OutgoingMessage::Send(m_PacketHandler, m_MessageBuffer, kSimulatorsID, kSimulatorsID, eVNT_PickDice, body);
}

// Copies at most 40 squares into the body. A count of 0 sends an empty layout and never reads
// squares.
void cVNQPDealer::SendCounterLayout(std::uint32_t seat, std::uint32_t count, const std::int32_t* squares) {
    sCounterLayout body;
    body.playerID = seat;
    for (std::uint32_t i = 0; i < count && i < 40; ++i) {
        body.counters[body.numCounters++] = static_cast<std::uint32_t>(squares[i]);
    }
    OutgoingMessage::Send(m_PacketHandler, m_MessageBuffer, kSimulatorsID, kSimulatorsID, eVNT_DealCounters, body);
}

void cVNQPDealer::SendSetPlayerMessage(std::uint32_t simID, std::uint32_t seat) {
    VantPrint(u"Set player %u\n", seat + 1);
    OutgoingMessage::Send(m_PacketHandler, m_MessageBuffer, simID, simID, eVNT_SetPlayer, sSetPlayer{simID, seat});
}

// Transactions

bool cVNQPDealer::ProcessTransaction(std::uint32_t, cPacketHandler::sPacket* packet) {
    if (packet == nullptr || m_pGameState == nullptr) {
        return true;
    }
    switch (packet->uiMessageID) {
        // Seats are handed out in order of arrival, starting at 0. A malformed request uses up no
        // seat, and one that comes after the table is full gets no answer.
        case eVNT_NewPlayer: {
            sReady body;
            if (ReadBody(*packet, body) && m_NumPlayersConnected < cVNGameState::kNumPlayers) {
                const std::uint32_t seat = static_cast<std::uint32_t>(m_NumPlayersConnected++);
                SendSetPlayerMessage(body.id, seat);
            }
            break;
        }
        case eVNT_SimReady: {
            sReady body;
            if (ReadBody(*packet, body)) {
                // The sender's id is turned into a simulator index, and the bound keeps an
                // unexpected id from writing past the four flags.
                const std::uint32_t sim = GetSimulatorIDFromSenderID(body.id);
                if (sim < 4) {
                    m_bSimulatorsReady[sim] = true;
                }
            }
            break;
        }
        case eVNT_DiceRolled: {
            sDiceRoll body;
            if (!ReadBody(*packet, body)) {
                break;
            }
            std::int32_t total = 0;
            for (std::uint32_t i = 0; i < body.numDice && i < 4; ++i) {
                m_DiceRoll[i] = body.dice[i];
                // A die counts for at most 6 in the total, which is the number of squares to
                // choose for the whole round.
                total += static_cast<std::int32_t>(body.dice[i] <= 6 ? body.dice[i] : 6);
            }
            // Ready lets RollDiceState get past its state check.
            m_eState = eGSSS_Ready;
            DealCounters(total);
            break;
        }
        case eVNT_DiePicked: {
            sPickedDie body;
            if (!ReadBody(*packet, body)) {
                break;
            }
            VantPrint(u"Player %d picked %d\n", static_cast<int>(body.playerID) + 1, static_cast<int>(body.die));
            // Just the first match is cleared, so with two equal dice, such as 4 and 4, the second
            // stays on offer for a later seat.
            for (std::uint32_t& die : m_DiceRoll) {
                if (die == body.die) {
                    die = 0;
                    break;
                }
            }
            // The counters handed out never run past the squares chosen for the round.
            const std::int32_t left = m_NumLandedTiles - m_LandedTilesCurrentPos;
            // The count is the die or what is left, whichever is smaller: a 5 with 3 squares left
            // deals 3, and with none left it deals 0.
            const std::int32_t count = static_cast<std::int32_t>(body.die) < left ? static_cast<std::int32_t>(body.die)
                                                                                  : (left > 0 ? left : 0);
            SendCounterLayout(body.playerID, static_cast<std::uint32_t>(count),
                              &m_LandedTiles[m_LandedTilesCurrentPos]);
            // Moving the position on gives the next seat fresh squares: after picks of 5 and 6 it
            // stands at 11, so the third seat starts at the twelfth square.
            m_LandedTilesCurrentPos += count;
            VNQPDealer_Internal::gCountersSent = true;
            break;
        }
        default:
            break;
    }
    return true;
}

// Pacing

bool cVNQPDealer::Update() {
    if (m_pGameState == nullptr) {
        return true;
    }
    // Messages are handled before the state's step, so a ready report or a pick that has arrived
    // already counts in this same update.
    m_PacketHandler.Drain([this](std::uint32_t sender, sPacket& packet) { ProcessTransaction(sender, &packet); });
    switch (m_pGameState->GetCurrentState()) {
        case eVNQP_BeginGame:
            BeginGameState();
            break;
        case eVNQP_BeginRound:
            BeginRoundState();
            break;
        case eVNQP_RollDice:
            RollDiceState();
            break;
        case eVNQP_DealCounters:
            DealCountersState();
            break;
        case eVNQP_PrepareMrVant:
            HandleEndTurnState();
            break;
        case eVNQP_TradingPopup:
        case eVNQP_Trading:
            HandleTradingState();
            break;
        case eVNQP_EndRound:
            EndRoundState();
            break;
        default:
            break;
    }
    return true;
}

void cVNQPDealer::BeginNextRound() {
    SendBeginRoundMessage(m_CurrentTurnIndex);
    m_eState = eGSSS_Waiting;
    m_ProcessingPlayer = 0;
}

// Waits for a full table as well as ready simulators. The round index is taken from the game state
// instead of starting at 0, so play goes on from the round the state holds.
void cVNQPDealer::BeginGameState() {
    if (!AllSimulatorsReady() || m_NumPlayersConnected != cVNGameState::kNumPlayers) {
        return;
    }
    m_CurrentTurnIndex = m_pGameState->m_CurrentTurnIndex;
    BeginNextRound();
    SetAllSimulatorsReady(false);
}

void cVNQPDealer::BeginRoundState() {
    if (!AllSimulatorsReady()) {
        return;
    }
    SendSimpleMessage(eVNT_RollDice);
    SetAllSimulatorsReady(false);
    m_eState = eGSSS_Waiting;
}

// Called repeatedly while the state lasts, doing one small step per call: take the ready report,
// launch the mini-game, then offer the dice seat by seat. From then on gWaitingForDealingCounters
// keeps the first test from consuming ready reports, which stay set for DealCountersState.
void cVNQPDealer::RollDiceState() {
    using namespace VNQPDealer_Internal;
    if (gRunningMiniGame) {
        m_eState = eGSSS_Ready;
    }
    if (!gWaitingForDealingCounters && AllSimulatorsReady()) {
        m_eState = eGSSS_Ready;
        SetAllSimulatorsReady(false);
        return;
    }
    if (m_eState != eGSSS_Ready) {
        return;
    }
    if (!gRunningMiniGame) {
        if (m_pSimulator != nullptr) {
            m_pSimulator->LaunchNextMiniGame();
        }
        gRunningMiniGame = true;
        return;
    }
    gWaitingForDealingCounters = true;
    // With a podium, a card result index other than -1 means counters are being dealt, and a seat
    // is finished when that turns from true to false. The change is found by comparing with the
    // value kept from the previous call.
    bool dealing = cFePodiumRecords::mCurrentCardResultIdx != -1;
    if (SimPresentation::Screens() == nullptr) {
        // No podium: a seat's counters are dealt as soon as they are sent.
        dealing = gWaitingForPlayerCounterDeal && !gCountersSent;
        gDealingCountersChanged = gWaitingForPlayerCounterDeal && gCountersSent;
    } else {
        gDealingCountersChanged = dealing != gWasDealingCounters;
    }
    gWasDealingCounters = dealing;
    // m_ProcessingPlayer is a position in the pick order here, not a seat. Without a podium, one
    // seat goes like this: the offer sets the waiting flag, calls before the pick see dealing as
    // true and do nothing, the pick sets gCountersSent, and the same update then clears the
    // waiting flag. The following update offers the dice to the next seat.
    if (!gWaitingForPlayerCounterDeal && m_ProcessingPlayer < 4) {
        if (iBoardSceneServices* board = SimPresentation::Board()) {
            board->TriggerEvent(eVNE_HideCurrentCardResult, nullptr, nullptr, false, false);
        }
        const std::int32_t seat = m_pGameState->m_iDicePickOrder[m_ProcessingPlayer];
        SendPickDieMessage(static_cast<std::uint32_t>(seat));
        ++m_ProcessingPlayer;
        gWaitingForPlayerCounterDeal = true;
        gCountersSent = false;
    } else if (!dealing && gDealingCountersChanged) {
        gWaitingForPlayerCounterDeal = false;
    }
}

void cVNQPDealer::DealCountersState() {
    if (!AllSimulatorsReady()) {
        return;
    }
    SendSimpleMessage(eVNT_MoveMrVant);
    SetAllSimulatorsReady(false);
    m_eState = eGSSS_Ready;
}

// The index is raised first, so it equals the number of rounds played. With 10 rounds and a
// trading frequency of 3, trading can follow rounds 3, 6 and 9, and the game ends at 10. The end
// is tested before trading, so the last round has none, and the test for a frequency of at least 1
// keeps the remainder from dividing by zero.
void cVNQPDealer::HandleEndTurnState() {
    if (!AllSimulatorsReady()) {
        return;
    }
    SetAllSimulatorsReady(false);
    ++m_CurrentTurnIndex;
    const QuickPlayRuleSet& rules = m_pGameState->GetRuleSet();
    if (m_CurrentTurnIndex >= rules.mNumRounds) {
        EndGame();
    } else if (rules.mTradingEnabled != 0 && rules.mTradingFrequency >= 1 &&
               m_CurrentTurnIndex % rules.mTradingFrequency == 0) {
        if (!StartNextPlayerTradingPhase(0)) {
            EndRound();
        }
    } else {
        EndRound();
    }
}

void cVNQPDealer::HandleTradingState() {
    if (!AllSimulatorsReady()) {
        return;
    }
    // m_ProcessingPlayer holds the seat that has just traded, so the search goes on behind it:
    // after seat 1 come 2 and 3. When nobody is left, the round ends.
    if (!StartNextPlayerTradingPhase(m_ProcessingPlayer + 1)) {
        EndRound();
    }
    SetAllSimulatorsReady(false);
}

void cVNQPDealer::EndRoundState() {
    if (!AllSimulatorsReady()) {
        return;
    }
    VNQPDealer_Internal::ResetAll();
    SetAllSimulatorsReady(false);
    BeginNextRound();
}

// Finds the next seat from first on that may trade: a human with at least one unlocked property,
// while some other seat owns one too. Computer seats get no phase of their own but still count as
// partners. False means that no message went out and the caller has to end the round.
bool cVNQPDealer::StartNextPlayerTradingPhase(std::uint32_t first) {
    for (std::uint32_t seat = first; seat < static_cast<std::uint32_t>(cVNGameState::kNumPlayers); ++seat) {
        const cVNPlayerState* player = m_pGameState->GetPlayer(seat);
        if (player->CalcNumUnlockedOwnedProperties() == 0 || player->GetPlayerType() != ePT_Human) {
            continue;
        }
        bool partner = false;
        for (std::uint32_t other = 0; other < static_cast<std::uint32_t>(cVNGameState::kNumPlayers); ++other) {
            partner =
                partner || (other != seat && m_pGameState->GetPlayer(other)->CalcNumUnlockedOwnedProperties() > 0);
        }
        if (!partner) {
            continue;
        }
        SendBeginTradingMessage(seat);
        m_eState = eGSSS_Waiting;
        m_ProcessingPlayer = seat;
        return true;
    }
    return false;
}

void cVNQPDealer::EndRound() {
    SendSimpleMessage(eVNT_QP_FinishRound);
    m_eState = eGSSS_Waiting;
    m_ProcessingPlayer = 0;
}

void cVNQPDealer::EndGame() {
    SendSimpleMessage(eVNT_QP_FinishGame);
    m_eState = eGSSS_Waiting;
    m_ProcessingPlayer = 0;
    VNQPDealer_Internal::ResetAll();
}

// Swaps each position with one drawn from itself to the end. The last position needs no draw, so 5
// values take 4 draws and a count of 0 or 1 takes none. The generator is seeded with the game, so
// changing the number or order of draws changes how a seed replays.
void cVNQPDealer::Shuffle(std::int32_t* values, std::int32_t count) {
    for (std::int32_t p = 0; p + 1 < count; ++p) {
        const std::int32_t r = g_LibraryRandom.Below(count - p);
        const std::int32_t swap = values[p];
        values[p] = values[p + r];
        values[p + r] = swap;
    }
}

// Chooses which squares get a counter this round and in what order they are handed out. With
// candidates 3, 5, 8, 9 and a total of 2, the marks start as 1, 1, 0, 0; if shuffling leaves 0, 1,
// 0, 1, squares 5 and 9 are taken.
void cVNQPDealer::DealCounters(std::int32_t total) {
    const std::int32_t* excluded = nullptr;
    std::int32_t numExcluded = 0;
    m_pGameState->GetExcludedTilesList(&excluded, &numExcluded);
    std::int32_t candidates[cVNGameState::kNumTiles] = {};
    std::int32_t count = 0;
    for (std::int32_t square = 0; square < cVNGameState::kNumTiles; ++square) {
        if (!m_pGameState->IsTileInExcludedTilesList(square)) {
            candidates[count++] = square;
        }
    }
    // Four dice never ask for more than 24 squares; a total beyond the table or the candidates is cut.
    if (total > kMaxLandedTiles) {
        total = kMaxLandedTiles;
    }
    // Each square is used once at most, so a total of 20 with 18 candidates becomes 18.
    if (total > count) {
        total = count;
    }
    if (total < 0) {
        total = 0;
    }
    m_NumLandedTiles = total;
    std::int32_t marks[cVNGameState::kNumTiles] = {};
    for (std::int32_t i = 0; i < count; ++i) {
        marks[i] = i < total ? 1 : 0;
    }
    Shuffle(marks, count);
    Shuffle(marks, count);
    std::int32_t chosen = 0;
    // Shuffling moves the marks but keeps their number, so chosen ends equal to total and stays
    // within m_LandedTiles.
    for (std::int32_t i = 0; i < count; ++i) {
        if (marks[i] != 0) {
            m_LandedTiles[chosen++] = candidates[i];
        }
    }
    // The squares were gathered in board order; without this shuffle the first seat to pick would
    // get the lowest ones.
    Shuffle(m_LandedTiles, chosen);
    m_LandedTilesCurrentPos = 0;
}

}  // namespace Vant
