// The quick-play round: the round's start, the table's dice, the dice picks, the counters dealt, the
// presenter's walk from square to square, the end of the round and the end of the game.
#include "framework/achievements/achievement_manager.h"
#include "game/rules/quickplay/qp_messages.h"
#include "game/rules/quickplay/qp_simulator.h"
#include "game/rules/random/random_channels.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/services/minigame_services.h"
#include "game/rules/services/screens_services.h"
#include "game/rules/simulator/simulator_presentation.h"
#include "game/rules/vantor.h"
#include "save/save_services.h"

namespace Vant {

using TransactionHelper::sCounterLayout;
using TransactionHelper::sDiceRoll;
using TransactionHelper::sPickedDie;
using TransactionHelper::sQPBeginRound;

namespace qp_round_flow_detail {

// A set bit in m_FirstTimeFlags means the line is still to be said: the code that speaks clears
// its bit, and ProcessRollDice sets it again.
constexpr std::uint32_t kSpeechDiceAdvice = 2;
constexpr std::uint32_t kSpeechDiceSelection = 4;
constexpr std::uint32_t kSpeechWalking = 8;
constexpr std::uint32_t kSpeechRollBits = 2 | 4 | 8 | 16;

// These flags live outside the simulator object and outlast a round. gRunningMiniGame must start
// false because ProcessRollDice toggles it, and a leftover delay flag would make StateRollDice
// skip its wait.
void ResetProcessFlags() {
    VNQPSimulator_Internal::gRunningMiniGame = false;
    VNQPSimulator_Internal::gRollStateDelayRunning = false;
    VNQPSimulator_Internal::gReadyForMiniGameStateDelayRunning = false;
    VNQPSimulator_Internal::gFadeDone = false;
}

bool PopupShown(std::uint32_t popup) {
    iSaveServices* save = Service<iSaveServices>::Get();
    const cVantorProfile* profile = save != nullptr ? save->GetSlot() : nullptr;
    return profile != nullptr && profile->mMetaGame.mbfShownPopups.IsShown(popup);
}

}  // namespace qp_round_flow_detail

using namespace qp_round_flow_detail;

// With a board this only raises the event, and the walk goes on when TokenMoveFinished(-1) is
// called. Without one that call happens before this method returns, so callers must set both
// states first.
void cVNQPSimulator::MovePresenter(std::int32_t square) {
    iBoardSceneServices* board = SimPresentation::Board();
    if (board == nullptr) {
        TokenMoveFinished(-1);  // nothing to watch: the presenter is there at once
        return;
    }
    board->TriggerEvent(eVNE_MoveMrVant, nullptr, m_pGameState->GetTile(square), false, false);
}

// Without a board the four dice are drawn here and reported as seat 0's throw, so DiceRollFinished
// has run before this method returns.
void cVNQPSimulator::ThrowTableDice() {
    if (SimPresentation::Board() != nullptr) {
        Event(eVNE_RollDice, nullptr, nullptr);
        return;
    }
    std::int32_t dice[4];
    for (std::int32_t& die : dice) {
        die = g_RandomNumberChannelManager.Rand(RAND_DICE, 1, 7);
    }
    DiceRollFinished(0, 4, dice);
}

// Beginning the game and a round

void cVNQPSimulator::StateBeginGame() {
    // Above 0, clients still wait for a seat; below 0, the game has already begun. Only 0 raises
    // the event, and the -1 set afterwards also makes AddClient turn late clients away.
    if (m_NumClientsWaitingToConnect > 0 || m_NumClientsWaitingToConnect < 0) {
        return;
    }
    Event(eVNE_BeginGame, nullptr, nullptr);
    m_NumClientsWaitingToConnect = -1;
}

void cVNQPSimulator::ProcessBeginRound(const sPacket& packet) {
    sQPBeginRound body;
    if (!Read(packet, body)) {
        return;
    }
    // The saved round index is the profile's: a value the winners' table cannot hold ends the game.
    const std::int32_t last = Rules().mNumRounds - 1;
    // The index counts from 0: with five rounds last is 4, so a saved 7 becomes 4 and a saved -2
    // becomes 0.
    m_pGameState->m_CurrentTurnIndex = body.roundIndex < 0 ? 0 : (body.roundIndex > last ? last : body.roundIndex);
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        board->ChangeToOverheadCamera(false, true, -1);
    }
    m_pGameState->SetState(eVNQP_BeginRound);
    m_eSimulatorState = eSSS_Ready;
    if (iScreensServices* screens = SimPresentation::Screens()) {
        screens->SwitchPackage("round_number_screen_KPW.fng", screens->DetermineControlMask());
    } else {
        BeginRound();  // no get-ready screen to wait for
    }
}

void cVNQPSimulator::BeginRound() {
    if (gVantor.m_bStorageOperations) {
        gVantor.SaveProfile(false);
    }
    if (Rules().mMinigamesActive != 0) {
        if (iMiniGameServices* games = Service<iMiniGameServices>::Get()) {
            for (std::int32_t seat = 0; seat < 4; ++seat) {
                games->GetManager().manPlayerTotalWealth[seat] = Seat(seat)->CalcTotalWealth();
            }
        }
    }
    m_pGameState->SetState(eVNQP_BeginRound);
    // Nobody has to answer here: setting the flags is what lets StateBeginRound through on a
    // following update.
    SetAllPlayerReady(true);
    ResetProcessFlags();
    Popup(eQPGP_ReadyForDiceRoll, 0);
}

// The flags are cleared at the end, so with a local player the next update stops at the check and
// the round is reset once. The state stays as it is until a message such as eVNT_RollDice changes
// it.
void cVNQPSimulator::StateBeginRound() {
    if (!AllLocalPlayersReady()) {
        return;
    }
    m_pGameState->ResetForNewRound();
    Event(eVNE_BeginRound, nullptr, nullptr);
    SetAllPlayerReady(false);
    SendReadyMessage();
}

// The table's dice and the dice picks

void cVNQPSimulator::ProcessRollDice() {
    // The toggle tells two messages apart: after BeginRound's reset the first turns the flag on
    // and throws the dice, while a second turns it off and just enters the state again.
    VNQPSimulator_Internal::gRunningMiniGame = !VNQPSimulator_Internal::gRunningMiniGame;
    g_VN_SpeechLogic.m_FirstTimeFlags |= kSpeechRollBits;
    m_pGameState->SetState(eVNQP_RollDice);
    if (VNQPSimulator_Internal::gRunningMiniGame) {
        ThrowTableDice();
    }
}

void cVNQPSimulator::DiceRollFinished(std::int32_t playerID, std::int32_t numDice, const std::int32_t* dice) {
    if (m_pGameState == nullptr || dice == nullptr) {
        return;
    }
    if (m_pGameState->GetCurrentState() == eVNQP_RollForLowestPriority) {
        DiceRollFinishedLowestPriority(playerID, numDice, dice);
        return;
    }
    // The sign is tested before the cast, since -1 would turn into 4294967295. Fewer than four
    // dice are refused because four entries are read below.
    if (playerID < 0 || GetLocalSimPlayerByGlobalID(static_cast<std::uint32_t>(playerID)) == nullptr || numDice < 4) {
        return;
    }
    std::uint32_t faces[4];
    for (std::int32_t i = 0; i < 4; ++i) {
        // A face is a die's value: anything else from the scene is clamped to a die.
        faces[i] = static_cast<std::uint32_t>(dice[i] < 1 ? 1 : (dice[i] > 6 ? 6 : dice[i]));
    }
    m_pGameState->SetPlayerDice(static_cast<std::uint32_t>(playerID), static_cast<std::uint8_t>(faces[0]),
                                static_cast<std::uint8_t>(faces[1]), static_cast<std::uint8_t>(faces[2]),
                                static_cast<std::uint8_t>(faces[3]));
    SendDiceRolledMessage(faces);
}

// This state takes two passes. The first call with all seats ready starts the delay and returns;
// Update then holds the state back until the time has run out, and the second call finds the flag
// set and goes on. Clearing the flag makes the next round wait too.
void cVNQPSimulator::StateRollDice() {
    if (!AllPlayersReady()) {
        return;
    }
    if (!VNQPSimulator_Internal::gRollStateDelayRunning) {
        VNQPSimulator_Internal::gRollStateDelayRunning = true;
        DelayState(kRollStateDelay);
        return;
    }
    VNQPSimulator_Internal::gRollStateDelayRunning = false;
    // The flags still stand for the dice picks. They are cleared so that StateDealCounters does
    // not take them for dealt counters.
    SetAllPlayerReady(false);
    SendReadyMessage();
    m_pGameState->SetState(eVNQP_DealCounters);
    Event(eVNE_AllDicePicked, nullptr, nullptr);
}

void cVNQPSimulator::ProcessPickDice(const sPacket& packet) {
    sDiceRoll body;
    if (!Read(packet, body)) {
        return;
    }
    const sQPSimulatorPlayer* sim = GetLocalSimPlayerByGlobalID(body.playerID);
    if (sim == nullptr) {
        return;
    }
    if ((g_VN_SpeechLogic.m_FirstTimeFlags & kSpeechDiceAdvice) != 0) {
        const std::int32_t round = m_pGameState->m_CurrentTurnIndex;
        const char* line = nullptr;
        // With five rounds 5 / 2 is 2, so the middle advice belongs to the third round. In a game
        // of one round the beginning line wins, as it is tested first.
        if (round == 0) {
            line = "Richest-SuperFast-Dice-Roll-Advice-Beginning";
        } else if (round == Rules().mNumRounds / 2) {
            line = "Richest-SuperFast-Dice-Roll-Advice-Middle";
        } else if (IsLastRound()) {
            line = "Richest-SuperFast-Dice-Roll-Advice-End";
        }
        if (line != nullptr) {
            Commentary(line);
        }
        g_VN_SpeechLogic.m_FirstTimeFlags &= ~kSpeechDiceAdvice;
    }
    Send(static_cast<std::uint32_t>(sim->m_ClientID), eVNT_PickDice, body);
}

void cVNQPSimulator::ProcessDiePicked(const sPacket& packet) {
    sPickedDie body;
    if (!Read(packet, body) || body.playerID >= 4) {
        return;
    }
    // The field holds the chosen die only until ProcessDealCounters reuses it for the number of
    // counters. The ready flag set next is what StateRollDice waits for.
    Seat(static_cast<std::int32_t>(body.playerID))->m_iDieValue = static_cast<std::int32_t>(body.die);
    SetPlayerReady(body.playerID, true);
    if ((g_VN_SpeechLogic.m_FirstTimeFlags & kSpeechDiceSelection) != 0) {
        NumberCommentary("Richest-SuperFast-Dice-Selection-x", static_cast<std::int32_t>(body.die));
        g_VN_SpeechLogic.m_FirstTimeFlags &= ~kSpeechDiceSelection;
    }
    SendDiePickedMessage(body.playerID, body.die);
}

// Dealing the counters

void cVNQPSimulator::ProcessDealCounters(const sPacket& packet) {
    sCounterLayout body;
    if (!Read(packet, body) || body.playerID >= 4) {
        return;
    }
    std::int32_t positions[40] = {};
    std::int32_t count = 0;
    for (std::uint32_t i = 0; i < body.numCounters; ++i) {
        // A square outside the board cannot hold a counter.
        if (body.counters[i] < static_cast<std::uint32_t>(cVNGameState::kNumTiles)) {
            positions[count++] = static_cast<std::int32_t>(body.counters[i]);
        }
    }
    // The presenter walks towards higher squares and a seat shows only its current counter, so the
    // order matters. Left as 31, 7, 18, the seat would still point at 31 while he passes 7 and 18,
    // and those two would be missed.
    BubbleSort(positions, count);
    cVNPlayerState* seat = Seat(static_cast<std::int32_t>(body.playerID));
    seat->m_iDieValue = count;
    for (std::int32_t i = 0; i < count; ++i) {
        seat->m_aiCounterPositions[i] = positions[i];
        m_pGameState->GetTile(positions[i])->m_OccupiedPlayer = static_cast<std::int32_t>(body.playerID);
    }
    seat->m_iCurrentCounter = 0;
    seat->m_bCurrentTileProcessed = false;
    // The flag has to be cleared before the counters are shown or dealt: DealCounter sets it with
    // the last counter, and clearing it afterwards would undo that.
    SetPlayerReady(body.playerID, false);
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        board->ShowPlayerCardResult(static_cast<std::int32_t>(body.playerID), count, positions);
    } else {
        // Nothing to show: the counters are dealt at once (a seat with none is ready on the first call).
        for (std::int32_t i = 0; i < (count > 0 ? count : 1); ++i) {
            DealCounter(static_cast<std::int32_t>(body.playerID));
        }
    }
}

// Places one counter per call. With three counters the calls move m_iCurrentCounter to 1, 2 and 3;
// the third reaches m_iDieValue, marks the seat ready and puts the index back to 0 for the walk.
// The ready message goes out on each call, not just the last.
void cVNQPSimulator::DealCounter(std::int32_t seatID) {
    cVNPlayerState* seat = Seat(seatID);
    if (seat == nullptr) {
        return;
    }
    if (seat->m_iDieValue > 0) {
        if (seat->m_iCurrentCounter < seat->m_iDieValue) {
            if (iBoardSceneServices* board = SimPresentation::Board()) {
                board->PlaceCounter(seat->GetPlayerID(), seat->m_aiCounterPositions[seat->m_iCurrentCounter], true,
                                    true);
            }
            ++seat->m_iCurrentCounter;
        }
    }
    if (seat->m_iCurrentCounter >= seat->m_iDieValue) {
        SetPlayerReady(static_cast<std::uint32_t>(seatID), true);
        seat->m_iCurrentCounter = 0;
    }
    SendReadyMessage();
}

void cVNQPSimulator::DealCountersFinished(std::int32_t playerID) {
    if (playerID != -1 || m_pGameState == nullptr) {
        return;
    }
    SendReadyMessage();
    if (m_pGameState->m_CurrentTurnIndex == 0) {
        Popup(eQPGP_FirstRound, 0);
    }
}

void cVNQPSimulator::StateDealCounters() {
    if (AllPlayersReady()) {
        SetAllPlayerReady(false);
    }
}

// The presenter's walk

bool cVNQPSimulator::SetAboutToBeCompleted() const {
    for (std::int32_t i = 0; i < m_pGameState->GetNumVantors(); ++i) {
        const cVNVantor* set = m_pGameState->GetVantor(i);
        if (set == nullptr || set->m_NumProperties == 0 || set->m_ppaProperties[0] == nullptr) {
            continue;
        }
        // The counter on the first property names the one seat that could complete the set. An
        // empty square, another seat's counter or another player's ownership rules it out. Two
        // properties with seat 1's counters, one unowned and one already seat 1's, do count as
        // about to be completed.
        const std::int32_t seat = set->m_ppaProperties[0]->m_OccupiedPlayer;
        bool completes = seat >= 0;
        for (std::int32_t k = 0; completes && k < set->m_NumProperties; ++k) {
            const cVNPropertyTile* property = set->m_ppaProperties[k];
            const cVNBasePlayer* owner = property->m_pOwnedPlayer;
            completes = property->m_OccupiedPlayer == seat &&
                        (owner == nullptr || owner->IsBanker() || owner->GetPlayerID() == seat);
        }
        if (completes) {
            return true;
        }
    }
    return false;
}

void cVNQPSimulator::StateBeginProcessBoard() {
    const bool firstRound = m_pGameState->m_CurrentTurnIndex == 0;
    const bool aboutToComplete = firstRound && !PopupShown(eQPGP_VantorFormed) && SetAboutToBeCompleted();
    // The fast first round is for a profile that has already seen these three popups. It is also
    // refused while the popup for a formed set is unseen and a set is about to be completed; the
    // ordinary walk is taken then.
    if (firstRound && PopupShown(eQPGP_BuyProperty) && PopupShown(eQPGP_CollectedStamp) &&
        PopupShown(eQPGP_TabAppears) && !aboutToComplete) {
        m_eFirstRoundState = eFRS_MoveToFirst;
        m_pGameState->SetState(eVNQP_FastFirstRound);
        return;
    }
    if ((g_VN_SpeechLogic.m_FirstTimeFlags & kSpeechWalking) != 0) {
        Commentary(firstRound      ? "Richest-SuperFast-MrVantorWalking-FirstTime"
                   : IsLastRound() ? "Richest-SuperFast-MrVantorWalking-FinalRound"
                                   : "Richest-SuperFast-MrVantorWalking-SubsequentTimes");
        g_VN_SpeechLogic.m_FirstTimeFlags &= ~kSpeechWalking;
    }
    m_pGameState->SetState(eVNQP_MoveMrVant);
}

void cVNQPSimulator::StateMoveMrVant() {
    if (m_eSimulatorState != eSSS_Ready) {
        return;
    }
    for (sQPSimulatorPlayer& sim : m_SimPlayers) {
        sim.m_eState = eLSSS_Ready;
    }
    // While the simulator waits, the check at the top keeps later updates from sending the
    // presenter off again.
    m_eSimulatorState = eSSS_Waiting;
    MovePresenter(m_pGameState->m_iCurrentProcessSquare);
}

void cVNQPSimulator::TokenMoveFinished(std::int32_t playerID) {
    if (playerID != -1 || m_pGameState == nullptr) {
        return;
    }
    // What an arrival means depends on the state he was sent off in: at the end of a round it lets
    // StateResetMrVant close the round, in the fast first round it advances that round's own step,
    // and otherwise the square he reached is processed next.
    switch (m_pGameState->GetCurrentState()) {
        case eVNQP_ResetMrVant:
            m_eSimulatorState = eSSS_Ready;
            Popup(eQPGP_FirstRoundEnds, -1);
            break;
        case eVNQP_FastFirstRound:
            if (m_eFirstRoundState == eFRS_MoveToFirstWaiting) {
                m_eFirstRoundState = eFRS_BuyFirst;
            }
            break;
        default:
            m_pGameState->SetState(eVNQP_ProcessBoard);
            m_eSimulatorState = eSSS_Ready;
            break;
    }
}

void cVNQPSimulator::StateProcessBoard() {
    const std::int32_t square = m_pGameState->m_iCurrentProcessSquare;
    // A square can take several updates. When ProcessTile returns false the method leaves at once,
    // and m_bCurrentTileProcessed keeps the seats already dealt with from being processed twice on
    // the next pass.
    for (std::int32_t i = 0; i < cVNGameState::kNumPlayers; ++i) {
        cVNPlayerState* seat = Seat(i);
        if (!seat->IsCurrentCounterOnTile(square) || seat->m_bCurrentTileProcessed) {
            continue;
        }
        if (!ProcessTile(seat, m_pGameState->GetTile(square))) {
            return;  // the same seat goes on next time
        }
        seat->m_bCurrentTileProcessed = true;
        // Processing a tile may itself change the state. The seat is already marked as done, so
        // once eVNQP_ProcessBoard is set again the loop goes on with the seats after it.
        if (m_pGameState->GetCurrentState() != eVNQP_ProcessBoard) {
            return;
        }
    }
    m_pGameState->SetState(eVNQP_PrepareMrVant);
    m_eSimulatorState = eSSS_Ready;
}

void cVNQPSimulator::StatePrepareMrVant() {
    const std::int32_t square = m_pGameState->m_iCurrentProcessSquare;
    iBoardSceneServices* board = SimPresentation::Board();
    for (std::int32_t i = 0; i < cVNGameState::kNumPlayers; ++i) {
        cVNPlayerState* seat = Seat(i);
        seat->m_bCurrentTileProcessed = false;
        if (seat->IsCurrentCounterOnTile(square)) {
            if (board != nullptr) {
                board->ResetCounter(square);
            }
            // The counter must advance before FindNextActiveTile looks, since that search asks for
            // each seat's current counter. With counters on 7 and 18, leaving 7 makes 18 current,
            // and the presenter goes there next unless another seat has a counter in between.
            ++seat->m_iCurrentCounter;
        }
    }
    SimPresentation::ClearGameMessage();
    m_pGameState->m_iCurrentProcessSquare = FindNextActiveTile();
    if (m_pGameState->m_iCurrentProcessSquare == kNoSquare) {
        SendReadyMessage();
        m_pGameState->m_iCurrentProcessSquare = 0;  // the state stays until the dealer answers
        return;
    }
    m_pGameState->SetState(eVNQP_MoveMrVant);
}

// The end of a round and of the game

void cVNQPSimulator::ProcessFinishRound() {
    // Both states are set before the move because without a board the arrival is reported inside
    // MovePresenter. TokenMoveFinished reads the game state to choose its branch, and setting
    // eSSS_Waiting afterwards would undo its eSSS_Ready and leave StateResetMrVant waiting.
    m_pGameState->SetState(eVNQP_ResetMrVant);
    m_pGameState->m_iCurrentProcessSquare = 0;
    m_eSimulatorState = eSSS_Waiting;
    MovePresenter(0);
}

void cVNQPSimulator::StateResetMrVant() {
    if (m_eSimulatorState == eSSS_Ready) {
        EndRound();
    }
}

void cVNQPSimulator::EndRound() {
    m_pGameState->ResetPlayerDice();
    m_pGameState->ResetTileOccupation();
    Event(eVNE_EndRound, nullptr, nullptr);
    m_pGameState->SetState(eVNQP_EndRound);
    SetAllPlayerReady(false);
    if (cVantorProfile::QuickPlayGameSlot* slot = gVantor.GetQuickPlayGameSlot()) {
        slot->mMiniGameData.NextRound();
    }
    if (SimPresentation::Screens() == nullptr) {
        cFeLeaderboardRecords::sm_IsFinished = true;  // no leaderboard to wait for
        FinishedLeaderboardScreen();
    }
}

// Clearing the flags after the message means that, with a local player, it is sent once and not on
// each update. Update runs this method for eVNQP_EndGame as well.
void cVNQPSimulator::StateEndRound() {
    if (AllLocalPlayersReady() && cFeLeaderboardRecords::sm_IsFinished) {
        SendReadyMessage();
        SetAllPlayerReady(false);
    }
}

void cVNQPSimulator::EndGame() {
    ResetProcessFlags();
    m_pGameState->ResetTileOccupation();
    Event(eVNE_EndRound, nullptr, nullptr);
    m_pGameState->SetState(eVNQP_EndGame);
    SetAllPlayerReady(false);
    for (std::int32_t i = 0; i < m_NumLocalPlayers; ++i) {
        SendSimpleClientMessage(m_pLocalPlayers[i]->m_GlobalPlayerID, eVNT_Continue);
    }
    const std::int32_t winner = m_pGameState->GetWealthiestPlayer();
    VantPrint(u"%ls wins the game\n", Seat(winner)->GetName());
    if (m_pGameState->HasPlayerLostAllMinigames(winner)) {
        Achievement(winner, 25);
    }
    if (Seat(winner)->m_iLastRoundRank == 3) {
        Achievement(winner, 26);
    }
    switch (m_pGameState->GetGameMode()) {
        case eVNQP_SuperQuick:
            Achievement(winner, 21);
            break;
        case eVNQP_Fast:
            Achievement(winner, 22);
            break;
        case eVNQP_Richest:
            Achievement(winner, 24);
            break;
        default:
            break;
    }
    // In this mode a player who won all the mini-games is rewarded too, unless he is also the
    // winner of the game; -1 stands for nobody.
    if (m_pGameState->GetGameMode() == eVNQP_SuperQuick) {
        const std::int32_t allWinner = m_pGameState->GetPlayerWhoWonAllMinigames();
        if (allWinner != -1 && allWinner != winner) {
            Achievement(allWinner, 17);
        }
    }
}

}  // namespace Vant
