/*
 * Runs the quick-play game as a state machine fed by messages. Update first drains the mailbox,
 * where ProcessTransaction passes each packet to a handler that changes seats or the game state,
 * and then runs the method for the current state unless a delay or a board pause holds it back.
 * The dealer and this simulator take turns: the simulator reports with a ready message, and the
 * answer moves the game on. Clients must be added before the game begins, and ProcessSetPlayer
 * gives them their seats. The ready flags in m_SimPlayers are shared by the steps, so a step
 * clears them before the next one waits.
 */
#include "game/rules/quickplay/qp_simulator.h"

#include "audio/game/game_sound_services.h"
#include "framework/achievements/achievement_manager.h"
#include "framework/clocks/clocks.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/services/screens_services.h"
#include "game/rules/simulator/client.h"
#include "game/rules/simulator/outgoing_message.h"
#include "game/rules/simulator/simulator_presentation.h"

namespace Vant {

using TransactionHelper::sDiceRoll;
using TransactionHelper::sPickedDie;
using TransactionHelper::sReady;
using TransactionHelper::sSelectedProperty;
using TransactionHelper::sSetPlayer;

void cVNQPSimulator::cVNMultiPropertyTransferInfo::Add(cVNPropertyTile* property, cVNBasePlayer* from,
                                                       cVNBasePlayer* to) {
    // A transfer beyond the number of properties is dropped without a sign, so the count cannot
    // pass kNumProperties.
    if (m_iNumTransfers < cVNGameState::kNumProperties) {
        m_Transfer[m_iNumTransfers++] = cVNPropertyTransferInfo{property, from, to};
    }
}

bool cVNQPSimulator::Init(cVNGameState* gameState, std::int32_t id) {
    // The cast is unchecked: the caller must pass a quick-play game state or null. With null the
    // seats get no player and Update does nothing.
    m_pGameState = static_cast<cVNQPGameState*>(gameState);
    m_SimUID = id;
    m_NumLocalPlayers = 0;
    m_NumClientsWaitingToConnect = 0;
    for (std::int32_t i = 0; i < 4; ++i) {
        m_pClientsWaitingToConnect[i] = nullptr;
        m_SimPlayers[i] = sQPSimulatorPlayer{};
        m_SimPlayers[i].m_GlobalPlayerID = static_cast<std::uint32_t>(i);
        m_SimPlayers[i].m_pPlayer = m_pGameState != nullptr ? m_pGameState->GetPlayer(i) : nullptr;
        m_pLocalPlayers[i] = nullptr;
    }
    m_PacketHandler.Init(true, static_cast<std::uint32_t>(id));
    m_MessageBuffer.Init(kMessageBufferSize);
    m_eSimulatorState = eSSS_Ready;
    m_StateDelayActive = false;
    m_iNextMinigame = 0;
    g_VN_SpeechLogic.m_FirstTimeFlags = 0xFFFFFFFFu;
    m_PlayerPriorityInfo = sPlayerPriorityInfo{};
    VNQPSimulator_Internal::gRunningMiniGame = false;
    VNQPSimulator_Internal::gRollStateDelayRunning = false;
    VNQPSimulator_Internal::gReadyForMiniGameStateDelayRunning = false;
    VNQPSimulator_Internal::gFadeDone = false;
    return true;
}

void cVNQPSimulator::Deinit() {
    m_MessageBuffer.Deinit();
    m_PacketHandler.Deinit();
}

void cVNQPSimulator::SetGameMode(std::uint32_t mode) {
    if (m_pGameState != nullptr) {
        m_pGameState->SetGameMode(mode);
    }
}

// The client gets no seat yet: it is parked, and the dealer is asked for a player. Each client
// counted here holds StateBeginGame back until ProcessSetPlayer has seated it. A negative count
// means the game has begun.
void cVNQPSimulator::AddClient(cVNClient* client, std::int32_t index) {
    if (index < 0 || index >= 4 || m_NumClientsWaitingToConnect < 0) {
        return;
    }
    ++m_NumClientsWaitingToConnect;
    m_pClientsWaitingToConnect[index] = client;
    SendNewPlayerMessage();
}

// Replaces a waiting client without raising the count or asking the dealer again, so it suits a
// slot that AddClient has already counted.
void cVNQPSimulator::ChangeClient(cVNClient* client, std::int32_t index) {
    if (index >= 0 && index < 4) {
        m_pClientsWaitingToConnect[index] = client;
    }
}

// Hands out a pointer to the live state, not a copy, and reports its size as 0.
void cVNQPSimulator::QueryGameState(void** state, std::uint32_t& size) {
    *state = m_pGameState;
    size = 0;
}

cVNGameState* cVNQPSimulator::GetGameState() const {
    return m_pGameState;
}

void cVNQPSimulator::SaveGame(cVNBoardSaveData* save) {
    if (m_pGameState != nullptr) {
        m_pGameState->SaveGame(save);
    }
}

// Returns null for a seat outside the table, which lets Popup take -1 for a popup that belongs to
// no player. Callers that use the result directly must pass a valid seat.
cVNPlayerState* cVNQPSimulator::Seat(std::int32_t seat) const {
    return m_pGameState != nullptr && seat >= 0 && seat < cVNGameState::kNumPlayers ? m_pGameState->GetPlayer(seat)
                                                                                    : nullptr;
}

bool cVNQPSimulator::IsLastRound() const {
    return m_pGameState->m_CurrentTurnIndex == Rules().mNumRounds - 1;
}

// All four seats count here, whether or not this simulator plays them. AllLocalPlayersReady looks
// only at the seats given out by ProcessSetPlayer and is true when there are none.
bool cVNQPSimulator::AllPlayersReady() const {
    for (const sQPSimulatorPlayer& sim : m_SimPlayers) {
        if (!sim.m_bReady) {
            return false;
        }
    }
    return true;
}

void cVNQPSimulator::SetPlayerReady(std::uint32_t seat, bool ready) {
    if (seat < 4) {
        m_SimPlayers[seat].m_bReady = ready;
    }
}

void cVNQPSimulator::SetAllPlayerReady(bool ready) {
    for (sQPSimulatorPlayer& sim : m_SimPlayers) {
        sim.m_bReady = ready;
    }
}

bool cVNQPSimulator::AllLocalPlayersReady() const {
    for (std::int32_t i = 0; i < m_NumLocalPlayers; ++i) {
        if (!m_pLocalPlayers[i]->m_bReady) {
            return false;
        }
    }
    return true;
}

sQPSimulatorPlayer* cVNQPSimulator::GetGlobalSimPlayerByGlobalID(std::uint32_t id) {
    for (sQPSimulatorPlayer& sim : m_SimPlayers) {
        if (sim.m_GlobalPlayerID == id) {
            return &sim;
        }
    }
    return nullptr;
}

// Null means that the seat is not played by this simulator. Otherwise the pointer leads into
// m_SimPlayers, so changes through it are seen by the ready checks.
sQPSimulatorPlayer* cVNQPSimulator::GetLocalSimPlayerByGlobalID(std::uint32_t id) const {
    for (std::int32_t i = 0; i < m_NumLocalPlayers; ++i) {
        if (m_pLocalPlayers[i]->m_GlobalPlayerID == id) {
            return m_pLocalPlayers[i];
        }
    }
    return nullptr;
}

// Does not block: it notes the game clock, and Update counts the time down before it runs the
// state method again. A second call replaces the delay in progress.
void cVNQPSimulator::DelayState(std::uint32_t ticks) {
    m_StateDelayLeft = cTime(static_cast<std::int32_t>(ticks));
    m_PreviousGameTime = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
    m_StateDelayActive = true;
}

// The search starts after the current square, so the counters on that square must have been dealt
// with. With the presenter on 5 and current counters on 9 and 12 the result is 9; with none ahead
// it is kNoSquare.
std::int32_t cVNQPSimulator::FindNextActiveTile() const {
    for (std::int32_t square = m_pGameState->m_iCurrentProcessSquare + 1; square < kNoSquare; ++square) {
        for (std::int32_t seat = 0; seat < cVNGameState::kNumPlayers; ++seat) {
            if (m_pGameState->GetPlayer(seat)->IsCurrentCounterOnTile(square)) {
                return square;
            }
        }
    }
    return kNoSquare;
}

bool cVNQPSimulator::IsUpdatePaused() const {
    const iBoardSceneServices* board = SimPresentation::Board();
    return board != nullptr && (board->IsPausedForEvent() || board->IsPausedForMessage());
}

// The order matters: messages are read first, so a state they set is acted on in the same update.
// They are read during a state delay too, but not while the board is paused.
bool cVNQPSimulator::Update() {
    if (m_pGameState == nullptr || IsUpdatePaused()) {
        return true;
    }
    // What this update sends to its own mailbox is read by the next one.
    m_PacketHandler.Drain([this](std::uint32_t sender, sPacket& packet) { ProcessTransaction(sender, &packet); });
    // Asked a second time because a message just handled may have started an event or a message on
    // the board that the state must wait for.
    if (IsUpdatePaused()) {
        return true;
    }
    if (m_StateDelayActive) {
        const cTime now = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
        // Only the time since the last update is taken off: with 100 ticks left and 30 gone by, 70
        // remain and the clock is noted anew. At 0 or below the state runs in this same update.
        m_StateDelayLeft = m_StateDelayLeft - (now - m_PreviousGameTime);
        if (m_StateDelayLeft.mTicks > 0) {
            m_PreviousGameTime = now;
            return true;
        }
        m_StateDelayActive = false;
    }
    switch (m_pGameState->GetCurrentState()) {
        case eVNQP_BeginGame:
            StateBeginGame();
            break;
        case eVNQP_BeginRound:
            StateBeginRound();
            break;
        case eVNQP_RollDice:
            StateRollDice();
            break;
        case eVNQP_DealCounters:
            StateDealCounters();
            break;
        case eVNQP_BeginProcessBoard:
            StateBeginProcessBoard();
            break;
        case eVNQP_FastFirstRound:
            StateFastFirstRound();
            break;
        case eVNQP_ProcessBoard:
            StateProcessBoard();
            break;
        case eVNQP_PrepareMrVant:
            StatePrepareMrVant();
            break;
        case eVNQP_MoveMrVant:
            StateMoveMrVant();
            break;
        case eVNQP_TradingPopup:
            StateTradingPopup();
            break;
        case eVNQP_ResetMrVant:
            StateResetMrVant();
            break;
        case eVNQP_EndRound:
        case eVNQP_EndGame:
            StateEndRound();
            break;
        case eVNQP_ReadyForMiniGame:
            StateReadyForMiniGame();
            break;
        case eVNQP_MiniGameMode:
            StateMiniGame();
            break;
        case eVNQP_RollForLowestPriority:
            StateRollForLowestPriority();
            break;
        default:
            break;  // trading, the podium and mini-games only are driven from outside
    }
    return true;
}

// Handlers here mostly set up data and states; the steady work is done by the state methods in
// Update. The sender is ignored, so a handler has to rely on the ids in the packet's body. Unknown
// messages are dropped, and the result is true in each case.
bool cVNQPSimulator::ProcessTransaction(std::uint32_t, cPacketHandler::sPacket* packet) {
    if (packet == nullptr || m_pGameState == nullptr) {
        return true;
    }
    switch (packet->uiMessageID) {
        case eVNT_SetPlayer:
            ProcessSetPlayer(*packet);
            break;
        case eVNT_Ready: {
            sReady body;
            if (Read(*packet, body)) {
                SetPlayerReady(body.id, true);
            }
            break;
        }
        case eVNT_RollDice:
            ProcessRollDice();
            break;
        case eVNT_SelectProperty:
            ProcessSelectProperty(*packet);
            break;
        case eVNT_PropertySelected:
            ProcessPropertySelected(*packet);
            break;
        case eVNT_PropertiesSelected:
            ProcessPropertiesSelectedMessage(*packet);
            break;
        case eVNT_HousesSelected:
            ProcessHousesSelected(*packet);
            break;
        case eVNT_QP_BeginRound:
            ProcessBeginRound(*packet);
            break;
        case eVNT_QP_BeginTrading:
            ProcessBeginTrading(*packet);
            break;
        case eVNT_QP_TradeProposed:
            ProcessTradeProposedMessage(*packet);
            break;
        case eVNT_QP_TradeAccepted:
        // Both answers share one handler, which is given the message id to tell them apart.
        case eVNT_QP_TradeRefused:
            ProcessTradeAcceptedMessage(*packet, packet->uiMessageID);
            break;
        case eVNT_QP_ClientTradingComplete:
            SendReadyMessage();
            break;
        case eVNT_PickDice:
            ProcessPickDice(*packet);
            break;
        case eVNT_DiePicked:
            ProcessDiePicked(*packet);
            break;
        case eVNT_DealCounters:
            ProcessDealCounters(*packet);
            break;
        case eVNT_MoveMrVant:
            m_pGameState->SetState(eVNQP_BeginProcessBoard);
            break;
        case eVNT_StealProperty:
            ProcessStealProperty(*packet);
            break;
        case eVNT_MoveAToken:
            ProcessMoveAToken(*packet);
            break;
        case eVNT_QP_FinishRound:
            ProcessFinishRound();
            break;
        case eVNT_QP_FinishGame:
            EndGame();
            break;
        default:
            break;
    }
    return true;
}

void cVNQPSimulator::ProcessSetPlayer(const sPacket& packet) {
    sSetPlayer body;
    // An answer meant for another simulator is ignored, as is one that comes when no client waits.
    // The range check matters because playerID indexes m_SimPlayers below.
    if (!Read(packet, body) || body.simID != static_cast<std::uint32_t>(m_SimUID) ||
        m_NumClientsWaitingToConnect <= 0 || body.playerID >= 4 || m_NumLocalPlayers >= 4) {
        return;
    }
    // The seat goes to the first client still waiting, whatever slot it was added in. With clients
    // in slots 0 and 2, the first answer seats slot 0 and the second slot 2; the count falls to 0
    // and StateBeginGame may go on.
    for (std::int32_t i = 0; i < 4; ++i) {
        cVNClient* client = m_pClientsWaitingToConnect[i];
        if (client == nullptr) {
            continue;
        }
        sQPSimulatorPlayer* sim = &m_SimPlayers[body.playerID];
        m_pLocalPlayers[m_NumLocalPlayers++] = sim;
        sim->m_ClientID = client->GetClientID();
        client->Setup(static_cast<std::int32_t>(body.playerID), this);
        m_pClientsWaitingToConnect[i] = nullptr;
        --m_NumClientsWaitingToConnect;
        return;
    }
}

// Outgoing messages

void cVNQPSimulator::SendBytes(std::uint32_t receiver, std::uint32_t type, std::uint32_t size) {
    OutgoingMessage::SendComposed(m_PacketHandler, m_MessageBuffer, receiver, receiver, type, size);
}

void cVNQPSimulator::SendNewPlayerMessage() {
    Send(kDealerID, eVNT_NewPlayer, sReady{static_cast<std::uint32_t>(m_SimUID)});
}

// The body carries the simulator's id, not a seat: it reports a finished step to the dealer and
// leaves the seats' own ready flags alone.
void cVNQPSimulator::SendReadyMessage() {
    Send(kDealerID, eVNT_SimReady, sReady{static_cast<std::uint32_t>(m_SimUID)});
}

// The table's dice are reported under seat 0 whoever threw them. The caller must pass at least
// four values.
void cVNQPSimulator::SendDiceRolledMessage(const std::uint32_t* dice) {
    sDiceRoll body;
    body.playerID = 0;
    body.numDice = 4;
    for (std::int32_t i = 0; i < 4; ++i) {
        body.dice[i] = dice[i];
    }
    Send(kDealerID, eVNT_DiceRolled, body);
}

void cVNQPSimulator::SendDiePickedMessage(std::uint32_t seat, std::uint32_t die) {
    Send(kDealerID, eVNT_DiePicked, sPickedDie{seat, die});
}

// Goes to the simulators and not to the dealer; ProcessTransaction handles the same message type
// on arrival.
void cVNQPSimulator::SendPropertySelectedMessage(std::uint32_t seat, std::uint32_t position) {
    Send(kSimulatorsID, eVNT_PropertySelected, sSelectedProperty{seat, position});
}

// Sends a message without a body. A seat this simulator does not play has no client here, so
// nothing is sent for it.
void cVNQPSimulator::SendSimpleClientMessage(std::uint32_t seat, std::uint32_t type) {
    if (const sQPSimulatorPlayer* sim = GetLocalSimPlayerByGlobalID(seat)) {
        SendBytes(static_cast<std::uint32_t>(sim->m_ClientID), type, 0);
    }
}

void cVNQPSimulator::SendBeginTradingMessage() {
    SendSimpleClientMessage(m_uiTradingPlayerID, eVNT_QP_StartClientTrading);
}

// Presentation

void cVNQPSimulator::Highlight(std::int32_t seat) const {
    if (iScreensServices* screens = SimPresentation::Screens()) {
        screens->SetCurrentPlayerHighlightIndex(seat);
    }
}

// A negative seat is ignored, so a caller may pass -1 when nobody has earned it.
void cVNQPSimulator::Achievement(std::int32_t seat, std::uint32_t number) const {
    if (seat >= 0) {
        gAchievementManager.TriggerAchievement(seat, number, false);
    }
}

void cVNQPSimulator::Popup(std::uint32_t popup, std::int32_t seat, std::int32_t value) const {
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        board->DisplayGamePopup(popup, Seat(seat), value);
    }
}

void cVNQPSimulator::Commentary(const char* line, std::int32_t value) const {
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        board->TriggerCommentary(eVNE_CommentaryTrigger, audio::SoundNameHash(line), value);
    }
}

void cVNQPSimulator::NumberCommentary(const char* line, std::int32_t number) const {
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        board->TriggerCommentary(eVNE_NumberCommentaryTrigger, audio::SoundNameHash(line), number);
    }
}

void cVNQPSimulator::Speech(const char* line, std::int32_t player, std::int32_t number) const {
    if (iGameSoundServices* sounds = Service<iGameSoundServices>::Get()) {
        sounds->PlaySpeechLine(audio::SoundNameHash(line), static_cast<std::uint32_t>(player), number);
    }
}

// Without a board nothing is raised and nothing will answer, so a step that waits for the outcome
// needs a path of its own, as MovePresenter and ThrowTableDice have.
void cVNQPSimulator::Event(std::int32_t event, cVNPlayerState* player, cVNTile* tile) const {
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        board->TriggerEvent(static_cast<eVNEvent>(event), player, tile, false, false);
    }
}

}  // namespace Vant
