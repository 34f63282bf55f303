// Opening the game, the start roll, the rounds of each player's go (begin, jail options, dice,
// board), the end of a go and the end of the game.
#include "framework/achievements/achievement_manager.h"
#include "framework/clocks/clocks.h"
#include "framework/text/tx_data.h"
#include "game/rules/board/game_options.h"
#include "game/rules/classic/classic_game_state.h"
#include "game/rules/random/random_channels.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/services/frontend_engine_services.h"
#include "game/rules/simulator/classic_simulator.h"
#include "game/rules/simulator/simulator_presentation.h"
#include "game/rules/vantor.h"

namespace Vant {

namespace sim_round_flow_detail {

// A null player counts as out of the game, so callers can pass an empty seat. A jailed player is
// still in.
bool IsInGame(const cVNPlayerState* player) {
    return player != nullptr && player->GetPlayerStatus() != ePS_Inactive && player->GetPlayerStatus() != ePS_Bankrupt;
}

void FadeIn() {
    if (iFrontEndEngineServices* frontEnd = Service<iFrontEndEngineServices>::Get()) {
        frontEnd->Fade(0.0f, 0, false);
    }
}

void EnableCornerTexts() {
    if (iScreensServices* screens = SimPresentation::Screens()) {
        screens->EnableText();
    }
}

}  // namespace sim_round_flow_detail

// ---- Opening the game ----

void cVNCSimulator::StateBeginGame() {
    // Any value but 0 stops the step, so the -1 written at the end keeps the opening from running
    // twice as well as marking it done.
    if (m_NumClientsWaitingToConnect != 0) {
        return;  // every client must be bound first; -1 once this step has run
    }
    iBoardSceneServices* board = SimPresentation::Board();
    if (board != nullptr) {
        board->ClearAllDice();
        board->TeleportMrVant(0, true);
    }
    const std::int32_t theme = GetBoardTheme();
    if (iGameSoundServices* sounds = Service<iGameSoundServices>::Get()) {
        // The bound matches the indices 0 to 8 used for the music table. Ambience is chosen
        // separately: theme 0 has music but no ambience, and a theme outside the range has
        // ambience but no music.
        if (theme >= 0 && theme < 9) {
            sounds->PlayMusic(&Sounds::Music::g_Main[theme]);
        }
        if (theme != 0) {
            sounds->PlayAmbience(&Sounds::SFX::g_Ambience);
        }
    }
    for (std::uint32_t i = 0; i < NumSeats(); ++i) {
        cVNPlayerState* player = m_SimPlayers[i].m_pPlayer;
        if (sim_round_flow_detail::IsInGame(player)) {
            if (board != nullptr && player->GetCurrentTile() != nullptr) {
                board->TokenAddToTile(player->m_TokenID, board->GetSceneTile(TileIndexOf(player)), true, false);
            }
        } else if (player != nullptr) {
            // The scene is told first, because it needs the token's ID, which is then replaced by
            // -1.
            if (board != nullptr) {
                board->TokenSwitchOff(player->m_TokenID);
            }
            player->m_TokenID = -1;
        }
    }
    const cVantorProfile::ClassicRuleSet& rules = Rules();
    // Only 0 means that nothing is dealt. A value of -1 passes this test too, and
    // DealOutProperties turns it into an equal share for each player.
    if (rules.mPropertiesDealtAtStart != 0) {
        DealOutProperties(rules.mPropertiesDealtAtStart);
    }
    if (board != nullptr) {
        board->SwitchToScreen(1);
        board->ChangeToOverheadCamera(true, false, -1);
    }
    sim_round_flow_detail::EnableCornerTexts();
    sim_round_flow_detail::FadeIn();
    SendReadyMessage();
    m_NumClientsWaitingToConnect = -1;
}

// ---- Start roll ----

void cVNCSimulator::StateIntroIntro() {
    // Returns without changing anything until the text is loaded, so the instruction popup and the
    // start roll cannot begin before it.
    if (!gVantor.CheckChapterLocalisationLoaded()) {
        return;
    }
    sim_round_flow_detail::EnableCornerTexts();
    sim_round_flow_detail::FadeIn();
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        board->DisplayGamePopup(eCGP_PlayerOrderInstruction, nullptr, -1);
    }
    for (std::int32_t& roll : m_StartDiceRoll) {
        roll = 0;
    }
    // One bit for each of four seats. Empty and bankrupt seats are set as well;
    // GetNextInStartPlayer leaves them out by testing each seat with IsInGame.
    m_PlayersInStartRoll = 0xF;
    SetAllPlayerReady(false);
    SendReadyMessage();
    SetPlayerActive(0, true);
    SimPresentation::PlaySpeech(Sounds::Voice::Classic::Intro::Roll::Pre);
}

void cVNCSimulator::StateIntroStart() {
    const std::int32_t active = GetActivePlayerID();
    iBoardSceneServices* board = SimPresentation::Board();
    // Old dice are cleared only when the first seat of a pass is up, so the dice of earlier
    // rollers stay in their corners. In a replay between seats 1 and 3 they go when seat 1 is up
    // and remain when seat 3 follows.
    if ((static_cast<std::uint32_t>(active) == GetFirstPlayer() || active == 0) && board != nullptr) {
        board->ClearAllDice();
    }
    if (iScreensServices* screens = SimPresentation::Screens()) {
        screens->ShowCornerUpToPlayer(active);
        screens->SetCurrentPlayerHighlightIndex(active);
    }
    m_pGameState->m_CurrentPlayer = active;
    SimPresentation::ClearGameMessage();
    SendRollDiceForIntroPromptMessage(static_cast<std::uint32_t>(active));
    SetAllPlayerReady(false);
    SendReadyMessage();
}

void cVNCSimulator::StateIntroRollDicePrompt() {
    if (!AllActivePlayersReady()) {
        return;
    }
    const std::int32_t active = GetActivePlayerID();
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        board->ChangeToOverheadCamera(true, true, -1);
        // Each seat throws its own pair in the start roll, beginning at die 2 * active, so seat 2
        // uses dice 4 and 5 and earlier pairs are not disturbed.
        board->StartDiceRoll(static_cast<std::uint32_t>(active), 2, 2 * active);
    }
    SetAllPlayerReady(false);
    SendReadyMessage();
}

// Called from DiceRollFinished once the faces are stored in the player, as the sum is read from
// there. The ready flag set at the end is what lets StateIntroRollDice go on.
void cVNCSimulator::DiceRollFinishedIntro(std::int32_t player) {
    const cVNPlayerState* seat = Seat(player);
    if (seat != nullptr && player >= 0 && player < 4) {
        m_StartDiceRoll[player] = seat->m_iDice[0] + seat->m_iDice[1];
    }
    SetPlayerReady(player, true);
}

// Works over several calls. Once the roller is ready, dice lying on the board are sent to the
// corner; while they fly neither test holds and nothing happens; when both have arrived the next
// seat is chosen. The ready flags stay set until then, so each call gets past the first check.
void cVNCSimulator::StateIntroRollDice() {
    if (!AllActivePlayersReady()) {
        return;
    }
    const std::int32_t active = GetActivePlayerID();
    iBoardSceneServices* board = SimPresentation::Board();
    const std::int32_t first = 2 * active;
    // Without a scene the dice are neither on the board nor parked: they count as parked.
    const bool resting = board != nullptr && board->AreAllDiceStatesSet(first, cVNDie::DIESTATE_WORLD, 2);
    const bool parked = board == nullptr || board->AreAllDiceStatesSet(first, cVNDie::DIESTATE_AT_CORNER, 2);
    if (resting) {
        board->DieFlyToPlayerCorner(active, 0);
        board->DieFlyToPlayerCorner(active, 1);
    } else if (parked) {
        SetPlayerActive(active, false);
        const std::int32_t next = GetNextInStartPlayer(active);
        // The search wraps, so a result that is not higher than the current seat means the pass is
        // over. From seat 3 it may return seat 0; nobody is made active then, and the rolls can be
        // compared.
        if (next > active) {
            SetPlayerActive(next, true);
        }
        SetAllPlayerReady(false);
        SendReadyMessage();
    }
}

// Ends a pass of the start roll. CalculateStartPlayer either names a winner, who is announced, or
// returns 255 for a tie and leaves the tied seats in the mask for another pass.
void cVNCSimulator::StateIntroDecideFirstPlayer() {
    const std::uint32_t starter = CalculateStartPlayer();
    if (starter != 255) {
        const char16_t* text =
            KRELL::TxData::GetLocalizedString(KRELL::TxData::GetLocalizedStringHash("IntroWinnerText"));
        if (text != nullptr) {
            char16_t formatted[64];
            const cVNPlayerState* winner = Seat(static_cast<std::int32_t>(starter));
            SimPresentation::FormatText(
                formatted, 64, text, {SimPresentation::MessageArg::Text(winner != nullptr ? winner->GetName() : u"")});
            SimPresentation::SetupMessagePopup(TitleBarType::Default, CardType::None, CardColour::None, Seat(0));
            if (iBoardSceneServices* board = SimPresentation::Board()) {
                board->DisplayMessagePopupText(formatted);
            }
        }
        SimPresentation::PlaySpeechByPlayerId(Sounds::Voice::Classic::Intro::Roll::PxWins, starter);
        SimPresentation::PlaySpeech(Sounds::Voice::Classic::Intro::Roll::Post);
    } else {
        if (iBoardSceneServices* board = SimPresentation::Board()) {
            board->DisplayGamePopup(eCGP_PlayerOrderTie, nullptr, -1);
        }
        // All rolls are cleared, including those of seats now out. After 9, 9, 4 and 3 only seats
        // 0 and 1 roll again, and an old 4 left in place could beat a new roll of 3.
        for (std::int32_t& roll : m_StartDiceRoll) {
            roll = 0;
        }
        // Starting from -1 makes the search begin at seat 0, so the lowest tied seat that is still
        // in the game rolls first.
        SetPlayerActive(GetNextInStartPlayer(-1), true);
    }
    SetAllPlayerReady(false);
    SendReadyMessage();
    m_pGameState->m_bGameStarted = true;
}

// Finds the highest roll in one pass and rebuilds m_PlayersInStartRoll to hold the seats that
// share it. An equal roll adds a seat and makes the result 255; a higher one starts the mask
// afresh. For 5, 8, 8 and 3 the mask goes from 1 to 2 to 6, and 255 is returned for the tie of
// seats 1 and 2.
std::uint32_t cVNCSimulator::CalculateStartPlayer() {
    m_PlayersInStartRoll = 0;
    std::int32_t highest = 0;
    std::uint32_t result = 255;
    for (std::uint32_t seat = 0; seat < 4; ++seat) {
        const std::int32_t roll = m_StartDiceRoll[seat];
        if (roll == highest) {
            m_PlayersInStartRoll |= 1u << seat;
            result = 255;
        } else if (roll > highest) {
            m_PlayersInStartRoll = 1u << seat;
            highest = roll;
            result = seat;
        }
    }
    return result;
}

// Searches round the table for the next seat that is both in the mask and in the game, and returns
// the given seat when there is no other. With seats 1 and 3 in the mask, 1 leads to 3 and 3 leads
// back to 1.
std::int32_t cVNCSimulator::GetNextInStartPlayer(std::int32_t player) const {
    const std::int32_t seats = static_cast<std::int32_t>(NumSeats());
    if (seats == 0) {
        return player;
    }
    std::int32_t seat = player;
    // The extra step covers a start from -1, which is not a seat and so never ends the search by
    // being met again.
    for (std::int32_t step = 0; step < seats + 1; ++step) {
        seat = seat + 1 >= seats ? 0 : seat + 1;
        if (seat == player) {
            return player;
        }
        if ((m_PlayersInStartRoll >> seat & 1u) != 0 && sim_round_flow_detail::IsInGame(Seat(seat))) {
            return seat;
        }
    }
    return player;
}

// Returns the lowest set bit, without asking whether that player is still in the game.
std::uint32_t cVNCSimulator::GetFirstPlayer() const {
    for (std::uint32_t seat = 0; seat < 32; ++seat) {
        if ((m_PlayersInStartRoll >> seat & 1u) != 0) {
            return seat;
        }
    }
    return 0;  // an empty start roll: seat 0
}

// Taking away 1 and masking clears the lowest set bit, so anything left means two or more seats. A
// mask of 6 leaves 4 and is a tie; 4 leaves 0 and is not; an empty mask gives 0 as well.
bool cVNCSimulator::IsStartTied() const {
    return (m_PlayersInStartRoll & (m_PlayersInStartRoll - 1)) != 0;
}

// ---- A round of one player's go ----

void cVNCSimulator::ActivateRoundSeats(const sCBeginRound& body, bool newRound) {
    m_pGameState->SetState(eVNC_BeginRound);
    for (std::uint32_t i = 0; i < body.numPlayers; ++i) {
        const std::uint32_t seat = body.playerIDs[i];
        SetPlayerActive(static_cast<std::int32_t>(seat), true);
        // Only a local seat is sent a message. The others are marked ready at once, because
        // StateBeginRound waits for every active seat.
        if (IsPlayerLocal(seat)) {
            SendBeginRoundMessage(seat);
        } else {
            SetPlayerReady(static_cast<std::int32_t>(seat), true);
        }
        cVNPlayerState* player = Seat(static_cast<std::int32_t>(seat));
        if (newRound && player != nullptr) {
            VantPrint(u"Player %d starts a go with %d\n", player->GetPlayerID() + 1, player->GetMoney());
            player->ResetDice();
            // With several seats in the list, the last one that has a player ends up as the
            // current player.
            m_pGameState->m_CurrentPlayer = static_cast<std::int32_t>(seat);
        }
    }
}

void cVNCSimulator::ProcessBeginRound(const sPacket& packet) {
    sCBeginRound body;
    if (!Read(packet, body)) {
        return;
    }
    ActivateRoundSeats(body, true);
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        board->SwitchToScreen(1);
        const bool anyActive = GetPlayerActive(GetActivePlayerID());
        // The camera is given the active player's tile, or -1 when no seat is active and there is
        // no tile to show.
        board->ChangeToOverheadCamera(true, false, anyActive ? TileIndexOf(Seat(GetActivePlayerID())) : -1);
    }
    // The order of these draws matters. The sim channel is seeded from the message and the other
    // three seeds are taken from it in turn, so the same simSeed gives the same values. Swapping
    // two lines, or adding a draw between them, changes those seeds and each later draw from the
    // sim channel, the dice included.
    g_RandomNumberChannelManager.SetSeed(RAND_SIM, body.simSeed);
    g_RandomNumberChannelManager.SetSeed(RAND_CLIENT, g_RandomNumberChannelManager.Rand(RAND_SIM, 0, 0x7FFF));
    g_RandomNumberChannelManager.SetSeed(RAND_SCENE, g_RandomNumberChannelManager.Rand(RAND_SIM, 0, 0x7FFF));
    g_RandomNumberChannelManager.SetSeed(RAND_DICE, g_RandomNumberChannelManager.Rand(RAND_SIM, 0, 0x7FFF));
    if (gVantor.m_bStorageOperations) {
        gVantor.SaveProfile(false);
    }
}

// Another go for the listed seats: their dice, the doubles count, the seeds and the current player
// stay as they are, and nothing is saved.
void cVNCSimulator::ProcessBeginReroll(const sPacket& packet) {
    sCBeginRound body;
    if (!Read(packet, body)) {
        return;
    }
    ActivateRoundSeats(body, false);
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        board->SwitchToScreen(1);
    }
}

void cVNCSimulator::StateBeginRound() {
    if (!AllActivePlayersReady()) {
        return;
    }
    iBoardSceneServices* board = SimPresentation::Board();
    if (board != nullptr) {
        board->ClearAllDice();
    }
    std::int32_t index = -1;
    if (GetPlayerActive(GetActivePlayerID())) {
        // DiceRollFinished uses this flag to recognise a roll made for utility rent. Left set from
        // the last go, it could send a roll on a utility down the rent path.
        m_bAdvanceSpecialRent = false;
        index = TileIndexOf(Seat(GetActivePlayerID()));
    }
    if (board != nullptr) {
        board->ChangeToOverheadCamera(true, false, index);
    }
    // The same flags serve each step in turn. They are cleared before this step reports that it is
    // done, or the next one would find its players ready before they had acted.
    SetAllPlayerReady(false);
    SendReadyMessage();
}

// Only a gate: it waits until every active seat is ready, then clears the flags for the next step
// and lets the game go on.
void cVNCSimulator::StateCheckJailOptions() {
    if (AllActivePlayersReady()) {
        SetAllPlayerReady(false);
        SendReadyMessage();
    }
}

void cVNCSimulator::ProcessRollDice() {
    m_pGameState->SetState(eVNC_RollDice);
    // The dice of the last go are done with: until this roll rests, nothing may move by them.
    m_eDiceState = eDiceState_Rolling;
    for (std::int32_t i = 0; i < m_NumLocalPlayers; ++i) {
        const sSimulatorPlayer* seat = m_pLocalPlayers[i];
        if (seat == nullptr || !seat->m_bActive) {
            continue;
        }
        // The upper bound is not included, so 1 and 7 give faces from 1 to 6. The values are only
        // sent here; ProcessDiceRolled stores them in the player.
        const std::int32_t die1 = g_RandomNumberChannelManager.Rand(RAND_SIM, 1, 7);
        const std::int32_t die2 = g_RandomNumberChannelManager.Rand(RAND_SIM, 1, 7);
        SendDiceRolledMessage(seat->m_GlobalPlayerID, die1, die2);
    }
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        board->ChangeToOverheadCamera(true, false, -1);
    }
}

// Stores the rolled values and starts the throw. With a scene, the faces handed to
// DiceRollFinished later replace the stored ones; without one, the roll is finished here with the
// values from the message.
void cVNCSimulator::ProcessDiceRolled(const sPacket& packet) {
    sDiceRoll body;
    if (!Read(packet, body) || body.numDice < 2) {
        return;
    }
    m_pGameState->SetPlayerDice(body.playerID, static_cast<std::uint8_t>(body.dice[0]),
                                static_cast<std::uint8_t>(body.dice[1]));
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        board->StartDiceRoll(body.playerID, 2, 0);
    } else {
        // No scene throws them: the drawn values rest as they are.
        const std::int32_t faces[2] = {static_cast<std::int32_t>(body.dice[0]),
                                       static_cast<std::int32_t>(body.dice[1])};
        m_eDiceState = eDiceState_Rolling;
        // DiceRollFinished moves the dice state on to zooming. The return after it keeps the last
        // line of the method from setting it back to rolling, which would leave StateRollDice
        // waiting for good.
        DiceRollFinished(static_cast<std::int32_t>(body.playerID), 2, faces);
        return;
    }
    m_eDiceState = eDiceState_Rolling;
}

// Every finished throw ends here and is sent on by the game's state: the start roll, the extra
// roll for utility rent, or the ordinary roll that leads to a move. The faces are stored first
// because the first branch reads them from the player.
void cVNCSimulator::DiceRollFinished(std::int32_t playerID, std::int32_t numDice, const std::int32_t* dice) {
    cVNPlayerState* player = Seat(playerID);
    if (player == nullptr || dice == nullptr || numDice < 2) {
        return;
    }
    const std::uint32_t state = m_pGameState->GetCurrentState();
    const cVNTile* square = player->GetCurrentTile();
    m_pGameState->SetPlayerDice(static_cast<std::uint32_t>(playerID), static_cast<std::uint8_t>(dice[0]),
                                static_cast<std::uint8_t>(dice[1]));
    if (state == eVNC_IntroRollDice) {
        // Start rolls skip the zoom, since they move nobody.
        DiceRollFinishedIntro(playerID);
    } else if (state == eVNC_ProcessBoard && square != nullptr && square->m_TileType == eTT_Property &&
               static_cast<const cVNPropertyTile*>(square)->m_PropertyType == ePT_Utility && m_bAdvanceSpecialRent) {
        // All the conditions are needed: the game must be working on the board, the player must
        // stand on a utility, and the special rent must have been asked for. Any other throw
        // counts as a normal roll.
        DiceRollFinishedToPayRent(playerID);
    } else {
        DiceRollFinishedToDiceZoom();
    }
}

void cVNCSimulator::DiceRollFinishedToDiceZoom() {
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        board->DiceZoom(0, 2, 1);
    }
    SimPresentation::PlaySFX(Sounds::SFX::Podium::g_DiceUp);
    m_eDiceState = eDiceState_Zooming;
}

// Takes the ordinary roll through its last stages, one call at a time: zooming until both dice are
// in place, a short stall so they can be read, then the move. Without a board the zoom counts as
// done at once, but the stall still applies.
void cVNCSimulator::StateRollDice() {
    const iBoardSceneServices* board = SimPresentation::Board();
    if (m_eDiceState == eDiceState_Zooming &&
        (board == nullptr || board->AreAllDiceStatesSet(0, cVNDie::DIESTATE_SELECTION, 2))) {
        m_eDiceState = eDiceState_StallCentreScreen;
        // m_DiceTime holds the moment the stall ends, not when it began, so the test below only
        // asks whether the game clock has passed it.
        m_DiceTime = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] + cTime(kDiceStallTicks);
    }
    if (m_eDiceState == eDiceState_StallCentreScreen &&
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME].mTicks - m_DiceTime.mTicks > 0) {
        if (iBoardSceneServices* scene = SimPresentation::Board()) {
            scene->DiceHide(0, 2);
        }
        DiceZoomFinishedToMove(GetActivePlayerID());
    }
    // DiceZoomFinishedToMove marks the roller ready, so this can succeed in the same call in which
    // the stall ends.
    if (AllActivePlayersReady()) {
        SetAllPlayerReady(false);
        SendReadyMessage();
    }
}

void cVNCSimulator::DiceZoomFinishedToMove(std::int32_t p) {
    cVNPlayerState* player = Seat(p);
    if (player == nullptr) {
        return;
    }
    SetPlayerReady(p, true);
    // The state is chosen before the doubles are looked at, so that a third double can still send
    // the player to jail without this line overwriting the result.
    player->m_ePlayerState = player->GetPlayerStatus() == ePS_InJail ? ePTS_Jail : ePTS_Move;
    player->m_iDieValue = player->m_iDice[0] + player->m_iDice[1];
    VantPrint(u"Die %d roll: %d\n", 1, player->m_iDice[0]);
    VantPrint(u"Die %d roll: %d\n", 2, player->m_iDice[1]);
    VantPrint(u"Total value of dice roll: %d\n", player->m_iDieValue);
    // A double rolled in jail is not counted towards the three that lead there.
    if (player->WasDoubleRolled() && !player->m_bInJail && player->GetPlayerStatus() != ePS_InJail) {
        // The count carries over between rolls of the same go. With two doubles already counted, a
        // roll of 4 and 4 makes it 3, and the player is sent to jail instead of getting the speech
        // for one or two.
        ++player->m_iDoubleCount;
        if (player->m_iDoubleCount == 1) {
            SimPresentation::PlaySpeech(Sounds::Voice::Classic::Doubles::One);
        } else if (player->m_iDoubleCount == 2) {
            SimPresentation::PlaySpeech(Sounds::Voice::Classic::Doubles::Two);
        } else {
            SimPresentation::PlaySpeech(Sounds::Voice::Classic::Doubles::Three);
            SimPresentation::ShowGameMessage(player, 12, {SimPresentation::MessageArg::Text(player->GetName())});
            SendToJail(player);
            gAchievementManager.TriggerAchievement(p, 6, false);
        }
        // Two dice reach 12 only as a double six, so testing the sum inside the doubles branch is
        // enough. It is reached on a third double too.
        if (player->m_iDieValue == 12) {
            gAchievementManager.TriggerAchievement(p, 5, false);
        }
    }
}

// ---- End of a go and of the game ----

void cVNCSimulator::EndRound() {
    // The go ends only when every active seat has reached the end of its turn; seats that are not
    // active do not hold it up. Until then the method returns with nothing changed and can be
    // called again.
    for (std::uint32_t i = 0; i < NumSeats(); ++i) {
        if (m_SimPlayers[i].m_bActive && m_SimPlayers[i].m_pPlayer->m_ePlayerState != ePTS_EndTurn) {
            return;
        }
    }
    m_pGameState->SetState(eVNC_EndRound);
    SetAllPlayerReady(false);
    // No seat stays active past the end of a go. The next one is switched on by ActivateRoundSeats
    // from the list in the round message.
    SetAllPlayerActive(false);
    SendReadyMessage();
    SimPresentation::ClearGameMessage();
}

void cVNCSimulator::StateTrading() {
    EndRound();
}

void cVNCSimulator::ProcessFinishGame() {
    SimPresentation::ClearGameMessage();
    if (iScreensServices* screens = SimPresentation::Screens()) {
        screens->PopPackage("PlayerCorners.fng");
    }
    bool humanWinner = false;
    for (std::uint32_t i = 0; i < NumSeats(); ++i) {
        const cVNPlayerState* player = m_SimPlayers[i].m_pPlayer;
        // True as soon as one seat still in the game is human. Bankrupt humans do not count, so a
        // game left to computer players ends without a human winner.
        humanWinner = humanWinner || (sim_round_flow_detail::IsInGame(player) && player->GetPlayerType() == ePT_Human);
    }
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        board->StartEndGameAction(humanWinner);
    }
    m_pGameState->SetState(eVNC_EndGame);
}

// Gives out properties at random and free of charge before the first turn. It does so only while
// the bank holds every one of them, so calling it on a game in progress changes nothing.
void cVNCSimulator::DealOutProperties(std::int32_t propertiesDealtAtStart) {
    const std::int32_t count = m_pGameState->GetNumProperties();
    // The deck and both ownership lists have room for 28 entries, so a larger count must be turned
    // away before they are filled.
    if (m_pGameState->GetCurrentTurnIndex() != 0 || count > 28) {
        return;
    }
    cVNPlayerState* banker = m_pGameState->GetBanker();
    for (std::int32_t i = 0; i < count; ++i) {
        if (m_pGameState->GetProperty(i)->m_pOwnedPlayer != banker) {
            return;  // a resumed game or one already under way
        }
    }
    std::int32_t deck[28];
    for (std::int32_t i = 0; i < count; ++i) {
        deck[i] = i;
    }
    std::int32_t remaining = count;
    cVNBasePlayer* before[28];
    // The owners are noted before the first property is given out and again after the last, and
    // the scene receives both lists to show what changed hands.
    m_pGameState->GetPropertyOwnership(before);
    std::int32_t inGame = 0;
    for (std::uint32_t i = 0; i < NumSeats(); ++i) {
        inGame += sim_round_flow_detail::IsInGame(m_SimPlayers[i].m_pPlayer) ? 1 : 0;
    }
    if (propertiesDealtAtStart == -1) {
        // The division rounds down and the rest stays with the bank: 28 properties among 3 players
        // give 9 each and leave 1. The test keeps an empty table from dividing by zero.
        propertiesDealtAtStart = inGame > 0 ? count / inGame : 0;
    }
    for (std::uint32_t i = 0; i < NumSeats(); ++i) {
        cVNPlayerState* player = m_SimPlayers[i].m_pPlayer;
        if (!sim_round_flow_detail::IsInGame(player)) {
            continue;
        }
        // More than the deck holds is never dealt.
        for (std::int32_t n = 0; n < propertiesDealtAtStart && remaining > 0; ++n) {
            // The upper bound is not included, so k is an index below remaining. The last undealt
            // entry then fills the gap and the deck shrinks by one, so no property comes up twice.
            // If k is 5 with 28 left, entry 27 moves to place 5 and the next draw covers 0 to 26.
            const std::int32_t k = g_RandomNumberChannelManager.Rand(RAND_SIM, 0, remaining);
            cVNPropertyTile* property = m_pGameState->GetProperty(deck[k]);
            player->BuyProperty(property);
            CheckTakingSides(static_cast<std::int32_t>(i), property);
            deck[k] = deck[remaining - 1];
            --remaining;
        }
    }
    cVNBasePlayer* after[28];
    m_pGameState->GetPropertyOwnership(after);
    sim_round_flow_detail::FadeIn();
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        board->TriggerPropertiesTransferred(before, after);
    }
}

}  // namespace Vant
