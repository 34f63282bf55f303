/*
 * Runs a Classic game as a step machine driven by messages. An Update that is not paused first
 * drains the waiting packets through ProcessTransaction, which either sets the game state or
 * passes the packet to a handler, and then runs the step for whatever state results. Init has to
 * come first, because it ties the seat table to the players of the game state. Clients join in two
 * stages: AddClient parks the pointer and announces it, and a later eVNT_SetPlayer packet binds it
 * to a seat. The ready and active flags in the seat table are shared by the handlers and the
 * queries that tell whether a step is complete.
 */
#include "game/rules/simulator/classic_simulator.h"

#include "framework/clocks/clocks.h"
#include "game/rules/board/game_options.h"
#include "game/rules/classic/classic_game_state.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/simulator/client.h"
#include "game/rules/simulator/simulator_presentation.h"

namespace Vant {

cVNCSimulator::cVNCSimulator() {
    for (sSimulatorPlayer& seat : m_SimPlayers) {
        seat = sSimulatorPlayer{};
    }
}

bool cVNCSimulator::Init(cVNGameState* gameState, std::int32_t id) {
    // The cast is unchecked, so the caller must pass a cVNCGameState. A null pointer is tolerated:
    // NumSeats then gives 0 and the seat loop below does not run.
    m_pGameState = static_cast<cVNCGameState*>(gameState);
    m_SimUID = id;
    m_NumLocalPlayers = 0;
    m_NumClientsWaitingToConnect = 0;
    for (cVNClient*& waiting : m_pClientsWaitingToConnect) {
        waiting = nullptr;
    }
    // Read only after m_pGameState is set, since NumSeats asks the game state for its player
    // count.
    const std::uint32_t seats = NumSeats();
    for (std::uint32_t i = 0; i < seats; ++i) {
        // Seat index and global id start out equal, which lets the flag setters index the table
        // directly with a player id.
        m_SimPlayers[i].m_GlobalPlayerID = i;
        m_SimPlayers[i].m_pPlayer = m_pGameState->GetPlayer(i);
        m_pLocalPlayers[i] = nullptr;
    }
    m_PacketHandler.Init(true, static_cast<std::uint32_t>(m_SimUID));
    m_MessageBuffer.Init(kMessageBufferSize);
    // A null payer makes GetPayingPlayer report that nobody owes a payment, so a payer left from
    // an earlier game must not survive here.
    m_MoneyTransaction.m_pPayer = nullptr;
    return true;
}

void cVNCSimulator::Deinit() {
    m_MessageBuffer.Deinit();
    m_PacketHandler.Deinit();
}

// Parks the client in the slot given by index and announces it. The slot is not the seat:
// ProcessSetPlayer later pairs a parked client with the seat named in the packet.
void cVNCSimulator::AddClient(cVNClient* client, std::int32_t index) {
    if (index < 0 || index >= 4) {
        VantPrint(u"cVNCSimulator::AddClient - WARNING client index %d out of range\n", index);
        return;
    }
    ++m_NumClientsWaitingToConnect;
    m_pClientsWaitingToConnect[index] = client;
    SendNewPlayerMessage();
}

// Replaces only the parked pointer. The waiting count stays as it is and no message goes out,
// unlike AddClient, so the call suits a slot that is already counted.
void cVNCSimulator::ChangeClient(cVNClient* client, std::int32_t index) {
    if (index >= 0 && index < 4) {
        m_pClientsWaitingToConnect[index] = client;
    }
}

void cVNCSimulator::QueryGameState(void** state, std::uint32_t& size) {
    *state = m_pGameState;
    // The caller receives the live object, not a serialized block, so the size of 0 must not be
    // taken as a byte count to copy.
    size = 0;
}

cVNGameState* cVNCSimulator::GetGameState() const {
    return m_pGameState;
}

void cVNCSimulator::SaveGame(cVNBoardSaveData* saveData) {
    if (m_pGameState != nullptr) {
        m_pGameState->SaveGame(saveData);
    }
}

std::uint32_t cVNCSimulator::NumSeats() const {
    if (m_pGameState == nullptr) {
        return 0;
    }
    const std::uint32_t seats = m_pGameState->GetNumPlayers();
    // The seat tables hold four entries, so a larger player count is cut here: 6 players give 4
    // seats, 3 give 3. Loops bounded by NumSeats rely on this to stay inside the arrays.
    return seats < 4 ? seats : 4;
}

cVNPlayerState* cVNCSimulator::Seat(std::int32_t player) const {
    // Negative numbers are refused before the cast, which would otherwise turn -1 into 4294967295.
    // Numbers past the last seat come back as null from the search.
    return player >= 0 ? GetPlayerByGlobalID(static_cast<std::uint32_t>(player)) : nullptr;
}

std::int32_t cVNCSimulator::MoneyUnit() const {
    return GetMoneyUnit();
}

const cVantorProfile::ClassicRuleSet& cVNCSimulator::Rules() const {
    // Before Init has supplied a game state, the general Classic rules stand in, so callers get a
    // valid reference either way.
    return m_pGameState != nullptr ? m_pGameState->GetRuleSet() : GetClassicRules();
}

// ---- Seat queries and flags ----

cVNPlayerState* cVNCSimulator::GetPlayerByGlobalID(std::uint32_t playerID) const {
    for (std::uint32_t i = 0; i < NumSeats(); ++i) {
        if (m_SimPlayers[i].m_GlobalPlayerID == playerID) {
            return m_SimPlayers[i].m_pPlayer;
        }
    }
    return nullptr;
}

sSimulatorPlayer* cVNCSimulator::GetGlobalSimPlayerByGlobalID(std::uint32_t playerID) {
    for (std::uint32_t i = 0; i < NumSeats(); ++i) {
        if (m_SimPlayers[i].m_GlobalPlayerID == playerID) {
            return &m_SimPlayers[i];
        }
    }
    return nullptr;
}

// Searches only seats bound to a client through this simulator. A seat that exists in the game but
// has no such client gives null.
sSimulatorPlayer* cVNCSimulator::GetLocalSimPlayerByGlobalID(std::uint32_t playerID) const {
    for (std::int32_t i = 0; i < m_NumLocalPlayers; ++i) {
        if (m_pLocalPlayers[i] != nullptr && m_pLocalPlayers[i]->m_GlobalPlayerID == playerID) {
            return m_pLocalPlayers[i];
        }
    }
    return nullptr;
}

// Returns the lowest active seat when several are active. The result 0 is ambiguous: it means seat
// 0 is active or no seat is, so check GetPlayerActive(0) where the difference matters.
std::int32_t cVNCSimulator::GetActivePlayerID() const {
    for (std::uint32_t i = 0; i < NumSeats(); ++i) {
        if (m_SimPlayers[i].m_bActive) {
            return static_cast<std::int32_t>(i);
        }
    }
    return 0;
}

void cVNCSimulator::SetPlayerReady(std::int32_t playerID, bool ready) {
    if (playerID >= 0 && static_cast<std::uint32_t>(playerID) < NumSeats()) {
        m_SimPlayers[playerID].m_bReady = ready;
    }
}

// Writes all four entries, including those beyond the current seat count. AllPlayersReady and
// AllActivePlayersReady stop at NumSeats, so the extra entries do not affect them.
void cVNCSimulator::SetAllPlayerReady(bool ready) {
    for (sSimulatorPlayer& seat : m_SimPlayers) {
        seat.m_bReady = ready;
    }
}

void cVNCSimulator::SetPlayerActive(std::int32_t playerID, bool active) {
    if (playerID >= 0 && static_cast<std::uint32_t>(playerID) < NumSeats()) {
        m_SimPlayers[playerID].m_bActive = active;
    }
}

void cVNCSimulator::SetAllPlayerActive(bool active) {
    for (sSimulatorPlayer& seat : m_SimPlayers) {
        seat.m_bActive = active;
    }
}

bool cVNCSimulator::GetPlayerActive(std::int32_t playerID) const {
    return playerID >= 0 && playerID < 4 && m_SimPlayers[playerID].m_bActive;
}

// Takes a position in the local list, which follows the order of binding, not a seat number. If
// seat 2 was bound first, index 0 asks about seat 2.
bool cVNCSimulator::IsPlayerReady(std::int32_t localIndex) const {
    return localIndex >= 0 && localIndex < m_NumLocalPlayers && m_pLocalPlayers[localIndex] != nullptr &&
           m_pLocalPlayers[localIndex]->m_bReady;
}

bool cVNCSimulator::AllPlayersReady() const {
    for (std::uint32_t i = 0; i < NumSeats(); ++i) {
        if (!m_SimPlayers[i].m_bReady) {
            return false;
        }
    }
    return true;
}

// Inactive seats cannot hold up a step. With nobody active the result is true, so a caller that
// waits on this must set the active flags first.
bool cVNCSimulator::AllActivePlayersReady() const {
    for (std::uint32_t i = 0; i < NumSeats(); ++i) {
        if (m_SimPlayers[i].m_bActive && !m_SimPlayers[i].m_bReady) {
            return false;
        }
    }
    return true;
}

bool cVNCSimulator::AllLocalPlayersReady() const {
    for (std::int32_t i = 0; i < m_NumLocalPlayers; ++i) {
        if (m_pLocalPlayers[i] != nullptr && !m_pLocalPlayers[i]->m_bReady) {
            return false;
        }
    }
    return true;
}

bool cVNCSimulator::AllActiveLocalPlayersReady() const {
    for (std::int32_t i = 0; i < m_NumLocalPlayers; ++i) {
        if (m_pLocalPlayers[i] != nullptr && m_pLocalPlayers[i]->m_bActive && !m_pLocalPlayers[i]->m_bReady) {
            return false;
        }
    }
    return true;
}

void cVNCSimulator::SetPlayerTurnState(std::int32_t player, eVNPlayerTurnState state) {
    if (cVNPlayerState* seat = Seat(player)) {
        seat->m_ePlayerState = state;
    }
}

std::int32_t cVNCSimulator::TileIndexOf(const cVNPlayerState* player) const {
    const cVNTile* tile = player != nullptr ? player->GetCurrentTile() : nullptr;
    // A missing player or tile yields 0, which a caller cannot tell apart from a tile whose id is
    // 0.
    return tile != nullptr ? static_cast<std::int32_t>(tile->m_TileID) : 0;
}

// ---- Update ----

bool cVNCSimulator::IsUpdatePaused() const {
    // The board services may be absent; the two scene pauses are then skipped and the remaining
    // checks still apply.
    if (const iBoardSceneServices* board = SimPresentation::Board()) {
        if (board->IsPausedForEvent() || board->IsPausedForMessage()) {
            return true;
        }
    }
    // Moving money holds the game only while the accounts data is not initialised; once it is,
    // this check lets updates continue.
    if (cPlayerCornersRecords::sm_bMoneyMoving && !cFeAccountsRecords::smAccountsData.mbInitialised) {
        return true;
    }
    return cFeBankruptcyRecords::ms_bScreenStarted;
}

bool cVNCSimulator::Update() {
    // A paused update leaves before the drain, so packets stay in the mailbox, in order, until the
    // pause ends. The return value is true here as well and does not reveal the pause.
    if (m_pGameState == nullptr || IsUpdatePaused()) {
        return true;
    }
    // Only what waits now is read: what this update sends to its own mailbox is read by the next one.
    m_PacketHandler.Drain([this](std::uint32_t sender, sPacket& packet) { ProcessTransaction(sender, &packet); });

    // The state is read after the drain, so a packet takes effect in the same update:
    // eVNT_IntroStart sets eVNC_IntroStart above and StateIntroStart runs right here.
    switch (m_pGameState->GetCurrentState()) {
        case eVNC_BeginGame:
            StateBeginGame();
            break;
        case eVNC_IntroIntro:
            StateIntroIntro();
            break;
        case eVNC_IntroStart:
            StateIntroStart();
            break;
        case eVNC_IntroRollDicePrompt:
            StateIntroRollDicePrompt();
            break;
        case eVNC_IntroRollDice:
            StateIntroRollDice();
            break;
        case eVNC_IntroDecideFirstPlayer:
            StateIntroDecideFirstPlayer();
            break;
        case eVNC_BeginRound:
            StateBeginRound();
            break;
        case eVNC_CheckJailOptions:
            StateCheckJailOptions();
            break;
        case eVNC_RollDice:
            StateRollDice();
            break;
        case eVNC_ProcessBoard:
            StateProcessBoard();
            break;
        case eVNC_Trading:
            StateTrading();
            break;
        default:
            break;  // the auction, the end of a round and the end of the game wait for transactions
    }
    return true;
}

bool cVNCSimulator::ProcessTransaction(std::uint32_t senderID, cPacketHandler::sPacket* packet) {
    // Handlers below use the game state without testing it themselves, as the direct SetState
    // cases show, so this check has to stay ahead of the switch.
    if (packet == nullptr || m_pGameState == nullptr) {
        return true;
    }
    const sPacket& p = *packet;
    switch (p.uiMessageID) {
        case eVNT_SetPlayer:
            ProcessSetPlayer(p);
            break;
        case eVNT_Ready:
            ProcessReady(p);
            break;
        case eVNT_BeginReroll:
            ProcessBeginReroll(p);
            break;
        case eVNT_CheckJailOptions:
            ProcessCheckJailOptions();
            break;
        case eVNT_RollDice:
            ProcessRollDice();
            break;
        case eVNT_DiceRolled:
            ProcessDiceRolled(p);
            break;
        case eVNT_ProcessBoard:
            m_pGameState->SetState(eVNC_ProcessBoard);
            break;
        case eVNT_C_BeginRound:
            ProcessBeginRound(p);
            break;
        case eVNT_IntroIntro:
            m_pGameState->SetState(eVNC_IntroIntro);
            break;
        case eVNT_IntroStart:
            m_pGameState->SetState(eVNC_IntroStart);
            break;
        case eVNT_IntroRollDice:
            m_pGameState->SetState(eVNC_IntroRollDice);
            break;
        case eVNT_IntroDecideFirstPlayer:
            m_pGameState->SetState(eVNC_IntroDecideFirstPlayer);
            break;
        case eVNT_RollDiceForIntroPrompt:
            m_pGameState->SetState(eVNC_IntroRollDicePrompt);
            break;
        case eVNT_BuyProperty:
            ProcessBuyProperty(p);
            break;
        case eVNT_PropertyBought:
            ProcessPropertyBought(p);
            break;
        case eVNT_MortgageProperty:
            ProcessMortgageProperty(senderID, p);
            break;
        case eVNT_BuySellHouse:
            ProcessBuySellHouse(p);
            break;
        case eVNT_BuySellHouseSet:
            ProcessBuySellHouseSet(p);
            break;
        case eVNT_HouseBoughtSold:
            ProcessHouseBoughtSold(p);
            break;
        case eVNT_PropertyMortgaged:
            ProcessPropertyMortgaged(p);
            break;
        case eVNT_UseGetOutOfJailFree:
            ProcessUseGetOutOfJailFreeCard(p);
            break;
        case eVNT_GetOutOfJailFreeUsed:
            ProcessGetOutOfJailFreeCardUsed(p);
            break;
        case eVNT_PayFine:
            ProcessPayFine(p);
            break;
        case eVNT_FinePaid:
            ProcessFinePaid(p);
            break;
        case eVNT_UseGetOutOfJailFreeTimeUp:
            ProcessUseGetOutOfJailFreeCardTimeUp(p);
            break;
        case eVNT_PayFineTimeUp:
            ProcessPayFineTimeUp(p);
            break;
        case eVNT_ProposeTradeOffer:
            ProcessProposeTradeOffer(p);
            break;
        case eVNT_SendTradeOffer:
            ProcessTradeOfferSent(p);
            break;
        case eVNT_StartBidding:
            ProcessStartBidding(p);
            break;
        case eVNT_NewBid:
            ProcessNewBid(p);
            break;
        case eVNT_CurrentBid:
            ProcessCurrentBid(p);
            break;
        case eVNT_WinningBid:
            ProcessWinningBid(p);
            break;
        case eVNT_DrawCard:
            ProcessDrawCard(p);
            break;
        case eVNT_BuildHouses:
            ProcessBuildHouses(p);
            break;
        case eVNT_ChooseAccounts:
            ProcessChooseAccounts(p);
            break;
        case eVNT_FinishGame:
            ProcessFinishGame();
            break;
        default:
            break;  // consumed and ignored, quick-play transactions included
    }
    return true;
}

void cVNCSimulator::ProcessSetPlayer(const sPacket& packet) {
    TransactionHelper::sSetPlayer body;
    if (!TransactionHelper::GetSetPlayerMessage(packet.pData, packet.uiSize, body)) {
        VantPrint(u"cVNCSimulator::ProcessSetPlayer - WARNING short body\n");
        return;
    }
    // Packets meant for another simulator id are ignored. The count test covers both 0, nobody
    // waiting, and -1, which marks that the game has begun, so late joins are refused too.
    if (body.simID != static_cast<std::uint32_t>(m_SimUID) || m_NumClientsWaitingToConnect <= 0) {
        return;
    }
    sSimulatorPlayer* seat = GetGlobalSimPlayerByGlobalID(body.playerID);
    // The limit on local players protects the append to m_pLocalPlayers below, which has room for
    // four.
    if (seat == nullptr || m_NumLocalPlayers >= 4) {
        VantPrint(u"cVNCSimulator::ProcessSetPlayer - WARNING no seat %u\n", body.playerID);
        return;
    }
    // Takes the first parked client by slot order. With four seats and clients in slots 0 and 2,
    // the first accepted packet binds slot 0 and the second binds slot 2, whichever seats they
    // name.
    for (std::uint32_t i = 0; i < 4 && i <= NumSeats(); ++i) {
        cVNClient* client = m_pClientsWaitingToConnect[i];
        if (client == nullptr) {
            continue;
        }
        m_pLocalPlayers[m_NumLocalPlayers++] = seat;
        seat->m_ClientID = client->GetClientID();
        client->Setup(static_cast<std::int32_t>(seat->m_GlobalPlayerID), this);
        // Clearing the slot keeps the next eVNT_SetPlayer from binding the same client again, and
        // the count must drop with it.
        m_pClientsWaitingToConnect[i] = nullptr;
        --m_NumClientsWaitingToConnect;
        VantPrint(u"Player %d successfully connected\n", body.playerID + 1);
        return;
    }
}

void cVNCSimulator::ProcessReady(const sPacket& packet) {
    TransactionHelper::sReady body;
    if (TransactionHelper::GetReadyMessage(packet.pData, packet.uiSize, body)) {
        // Readiness is only ever raised by this packet, never cleared. An id that names no seat is
        // dropped by the range check in SetPlayerReady.
        SetPlayerReady(static_cast<std::int32_t>(body.id), true);
    }
}

}  // namespace Vant
