// Going to jail (the go-to square, a card, a third double), the choice before rolling in jail, the
// roll made in jail and the forced card or fine after the last allowed turn.
#include "entities/entity_services.h"
#include "framework/achievements/achievement_manager.h"
#include "game/rules/classic/classic_game_state.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/simulator/classic_simulator.h"
#include "game/rules/simulator/simulator_presentation.h"

namespace Vant {

// Primes the board's one jail animation without moving anything yet: speed zero, first state, the
// token with its present height, and the first jail tile as destination. PlayerJail then polls
// UpdateGotoJailAnim until it reports the end. Without a board nothing is armed, and PlayerJail
// skips the wait to match.
void cVNCSimulator::ArmGotoJailAnim(cVNPlayerState* player) {
    iBoardSceneServices* board = SimPresentation::Board();
    if (board == nullptr) {
        return;
    }
    GotoJainAnim& anim = board->GetGotoJailAnim();
    anim.mToken = player->m_TokenID;
    anim.mpDest = &m_pGameState->m_JailTiles[0];
    anim.mMoveSpeed = 0.0f;
    iEntityServices* entities = Service<iEntityServices>::Get();
    // An id of 0 stands for "no model"; SwitchJailModelOff tests for it before it asks the entity
    // services anything.
    anim.mHybridRefJail = entities != nullptr ? entities->FindHybrid("TheJail") : 0;
    anim.mReady = GotoJainAnim::eGJA_State_PlayerOff;
    anim.mOrigYPos = board->TokenGetYPos(player->m_TokenID);
    anim.mIsOn = false;
}

// Puts the player on the jail tile at once but leaves m_CurrentPlayerStatus alone. PlayerJail
// relies on that: a player still ePS_OnBoard is an arrival to animate and lock up, while
// ePS_InJail would be taken for a roll made in jail.
void cVNCSimulator::SendToJail(cVNPlayerState* player) {
    player->m_ePlayerState = ePTS_Jail;
    player->SetCurrentTile(&m_pGameState->m_JailTiles[0]);
    ArmGotoJailAnim(player);
}

// Does nothing unless mIsOn is set, and clears it first, so PlayerStartAccounts can call this on
// every go and the model is switched off at most once.
void cVNCSimulator::SwitchJailModelOff() {
    iBoardSceneServices* board = SimPresentation::Board();
    if (board == nullptr || !board->GetGotoJailAnim().mIsOn) {
        return;
    }
    GotoJainAnim& anim = board->GetGotoJailAnim();
    anim.mIsOn = false;
    iEntityServices* entities = Service<iEntityServices>::Get();
    if (entities != nullptr && anim.mHybridRefJail != 0 && !entities->IsHybridOff(anim.mHybridRefJail)) {
        entities->SwitchHybridOff(anim.mHybridRefJail);
    }
}

// Changes only the status. Turn state, m_eJailState and the messages belong to the callers,
// because the ways out of jail go on differently: a double leads to the move, a card used before
// the roll to the ready exchange.
void cVNCSimulator::ReleaseFromJail(cVNPlayerState* player) {
    player->m_CurrentPlayerStatus = ePS_OnBoard;
    SimPresentation::PlaySFX(Sounds::SFX::Jail::g_JailRelease);
    VantPrint(u"%ls is out of jail\n", player->GetName());
}

// Jail is recognised by address, not by type or id, so a go-to square must point at m_JailTiles[0]
// itself to cause an arrest. Any other destination is an ordinary move by tile id. On a different
// square, or without a destination, the turn state stays as it was.
void cVNCSimulator::PlayerGoTo(std::int32_t p) {
    cVNPlayerState* player = Seat(p);
    const cVNTile* square = player->GetCurrentTile();
    if (square == nullptr || square->m_TileType != eTT_GoTo) {
        return;
    }
    const cVNTile* destination = static_cast<const cVNGoToTile*>(square)->m_pDestination;
    if (destination == nullptr) {
        return;
    }
    if (destination == &m_pGameState->m_JailTiles[0]) {
        SimPresentation::PlaySpeech(Sounds::Voice::Classic::LandOn::GoToJail);
        SendToJail(player);
    } else {
        MoveToTile(player, static_cast<std::int32_t>(destination->m_TileID), false);
    }
}

// Completes the arrest. The turn count restarts at 0 so that each stay gets the full allowance,
// and the go continues with the accounts instead of a move.
void cVNCSimulator::LockUp(cVNPlayerState* player) {
    player->m_CurrentPlayerStatus = ePS_InJail;
    player->m_TurnsInJail = 0;
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        board->PutPlayerInJail(player);
    }
    VantPrint(u"%ls is in jail\n", player->GetName());
    player->m_ePlayerState = ePTS_StartAccounts;
}

void cVNCSimulator::AnnounceCardUsed(cVNPlayerState* player) {
    VantPrint(u"%ls used Get Out Of Jail Free Card\n", player->GetName());
    SimPresentation::ClearGameMessage();
    SimPresentation::ShowGameMessage(player, 27, {SimPresentation::MessageArg::Text(player->GetName())});
}

// Serves two situations, told apart by the player's status. A player still on the board is
// arriving, so the animation runs out before the lock-up; a player in jail has rolled, and the
// dice in m_iDice are judged. Any other status is locked up directly, without animation or popup.
void cVNCSimulator::PlayerJail(std::int32_t p) {
    cVNPlayerState* player = Seat(p);
    iBoardSceneServices* board = SimPresentation::Board();
    switch (player->GetPlayerStatus()) {
        case ePS_OnBoard:
            // Returning with the turn state unchanged keeps the player in this step, so the popup
            // and the lock-up wait until the animation has ended.
            if (board != nullptr && !board->UpdateGotoJailAnim()) {
                return;
            }
            SimPresentation::ClearGameMessage();
            SimPresentation::SetupMessagePopup(TitleBarType::GoToJail, CardType::None, CardColour::None, player);
            SimPresentation::ShowMessagePopupKey("CLA_GOTO_JAIL",
                                                 {SimPresentation::MessageArg::Text(player->GetName())});
            LockUp(player);
            return;
        case ePS_InJail: {
            // The state is eJS_WaitForInput while the card or fine question is open. UpdateJail
            // and PlayerPaidJail put it back to eJS_Enter, and only then is a roll judged.
            if (player->m_eJailState != eJS_Enter) {
                return;
            }
            const std::int32_t turns = player->m_TurnsInJail;
            // m_TurnsInJail counts the failed rolls before this one. With a maximum of 3, counts 0
            // and 1 still allow another try, and a count of 2 makes this roll the last.
            const bool lastTurn = turns >= Rules().mMaxNumTurnsInJail - 1;
            const bool isDouble = player->m_iDice[0] == player->m_iDice[1];
            player->m_bWasInJail = true;
            if (isDouble) {
                gAchievementManager.TriggerAchievement(p, 7, false);
                SimPresentation::PlaySpeech(Sounds::Voice::Classic::InJail::Roll::Win);
                ReleaseFromJail(player);
                player->m_ePlayerState = ePTS_Move;
            } else if (lastTurn) {
                // The forced way out goes through a message, so the player is parked in ePTS_Wait
                // until the matching TimeUp handler moves it on. A held card is spent before money
                // is asked for.
                const auto current = static_cast<std::uint32_t>(m_pGameState->GetCurrentPlayerIdx());
                if (player->GetNumGetOutOfJailCards() > 0) {
                    SendUseGetOutOfJailFreeCardTimeUpMessage(current);
                } else {
                    SendPayFineTimeUpMessage(current);
                }
                player->m_ePlayerState = ePTS_Wait;
            } else {
                player->m_TurnsInJail = turns + 1;
                player->m_ePlayerState = ePTS_StartAccounts;
                SimPresentation::PlaySpeech(Sounds::Voice::Classic::InJail::Roll::Loose);
            }
            return;
        }
        default:
            LockUp(player);
            return;
    }
}

// Asks a jailed player for the card or the fine before the roll. Moving m_eJailState from
// eJS_Enter to eJS_WaitForInput makes repeated calls harmless, since the question goes out once. A
// player who is not in jail passes straight to the ready exchange.
void cVNCSimulator::ProcessCheckJailOptions() {
    m_pGameState->SetState(eVNC_CheckJailOptions);
    cVNPlayerState* player = Seat(m_pGameState->GetCurrentPlayerIdx());
    if (player != nullptr && player->GetPlayerStatus() == ePS_InJail) {
        if (player->m_eJailState == eJS_Enter) {
            const auto seat = static_cast<std::uint32_t>(player->GetPlayerID());
            if (player->GetNumGetOutOfJailCards() > 0) {
                SendUseGetOutOfJailFreeCardMessage(seat);
            } else {
                SendPayFineMessage(seat);
            }
            player->m_eJailState = eJS_WaitForInput;
        }
        return;
    }
    SetAllPlayerReady(false);
    SendReadyMessage();
}

// Changes nothing itself: the answer is posted to the simulator's own mailbox, and
// ProcessGetOutOfJailFreeCardUsed applies it.
void cVNCSimulator::ProcessUseGetOutOfJailFreeCard(const sPacket& packet) {
    sAccepted body;
    if (Read(packet, body)) {
        SendGetOutOfJailFreeCardUsedMessage(body.playerID, body.bAccepted);
    }
}

void cVNCSimulator::ProcessPayFine(const sPacket& packet) {
    sAccepted body;
    if (Read(packet, body)) {
        SendFinePaidMessage(body.playerID, body.bAccepted);
    }
}

// Applies the answer about the card. UseGetOutOfJailCard both checks and consumes, so its result
// decides the release. A refusal also runs through UpdateJail, because m_eJailState must return to
// eJS_Enter before the roll can be judged.
void cVNCSimulator::ProcessGetOutOfJailFreeCardUsed(const sPacket& packet) {
    sAccepted body;
    cVNPlayerState* player = ReadSeatBody(packet, body, body.playerID);
    if (player == nullptr) {
        return;
    }
    bool release = body.bAccepted;
    // Only a card the player holds frees it.
    if (release && !player->UseGetOutOfJailCard()) {
        VantPrint(u"cVNCSimulator - WARNING %ls holds no get out of jail free card\n", player->GetName());
        release = false;
    }
    if (release) {
        AnnounceCardUsed(player);
    }
    UpdateJail(static_cast<std::int32_t>(body.playerID), release);
}

// Accepting does not release the player here. The release hangs on ePTS_PaidJail, the state Pay
// sets now or after cash has been raised, so both cases end alike.
void cVNCSimulator::ProcessFinePaid(const sPacket& packet) {
    sAccepted body;
    cVNPlayerState* player = ReadSeatBody(packet, body, body.playerID);
    if (player == nullptr) {
        return;
    }
    if (body.bAccepted) {
        VantPrint(u"%ls paid to get out of jail\n", player->GetName());
        Pay(player, m_pGameState->GetBanker(), Rules().mBailAmount, ePTS_PaidJail, ePTS_Bankrupt, true, true);
        m_pGameState->SetState(eVNC_ProcessBoard);
    } else {
        UpdateJail(static_cast<std::int32_t>(body.playerID), false);
    }
}

// Closes the question whether or not the player goes free. Resetting m_eJailState lets PlayerJail
// judge the coming roll and lets the question be asked again on a later go.
void cVNCSimulator::UpdateJail(std::int32_t p, bool release) {
    cVNPlayerState* player = Seat(p);
    if (player == nullptr) {
        return;
    }
    if (release) {
        ReleaseFromJail(player);
    }
    SetAllPlayerReady(false);
    SendReadyMessage();
    player->m_eJailState = eJS_Enter;
}

// Ends a fine paid by choice. The player is on the board again when eVNC_CheckJailOptions returns,
// so ProcessCheckJailOptions takes its path for free players and asks nothing.
void cVNCSimulator::PlayerPaidJail(std::int32_t p) {
    cVNPlayerState* player = Seat(p);
    ReleaseFromJail(player);
    SimPresentation::ClearGameMessage();
    SimPresentation::ShowGameMessage(player, 28, {SimPresentation::MessageArg::Text(player->GetName())});
    SimPresentation::PlaySpeech(Sounds::Voice::Classic::InJail::Pay);
    SetAllPlayerReady(false);
    SendReadyMessage();
    player->m_eJailState = eJS_Enter;
    player->m_bWasInJail = false;
    m_pGameState->SetState(eVNC_CheckJailOptions);
}

// Card forced after the last failed roll. The player leaves with ePTS_Move and uses the dice
// already rolled, without a new roll.
void cVNCSimulator::ProcessUseGetOutOfJailFreeCardTimeUp(const sPacket& packet) {
    sReady body;
    cVNPlayerState* player = ReadSeatBody(packet, body, body.id);
    if (player == nullptr) {
        return;
    }
    if (!player->UseGetOutOfJailCard()) {
        // No card to use after all: the fine is forced instead.
        VantPrint(u"cVNCSimulator - WARNING %ls holds no get out of jail free card\n", player->GetName());
        SendPayFineTimeUpMessage(body.id);
        return;
    }
    AnnounceCardUsed(player);
    ReleaseFromJail(player);
    player->m_ePlayerState = ePTS_Move;
}

// Fine forced after the last failed roll. ePTS_PostJail is handed to Pay for the case where cash
// must be raised first; PlayerPostJail then starts the move.
void cVNCSimulator::ProcessPayFineTimeUp(const sPacket& packet) {
    sReady body;
    cVNPlayerState* player = ReadSeatBody(packet, body, body.id);
    if (player == nullptr) {
        return;
    }
    VantPrint(u"%ls paid to get out of jail\n", player->GetName());
    const bool paid =
        Pay(player, m_pGameState->GetBanker(), Rules().mBailAmount, ePTS_PostJail, ePTS_Bankrupt, true, true);
    SimPresentation::PlaySpeech(Sounds::Voice::Classic::InJail::Roll::LoosePay);
    m_pGameState->SetState(eVNC_ProcessBoard);
    ReleaseFromJail(player);
    // A fine that waits for cash keeps the payment states; paid at once, the player moves by its roll.
    if (paid) {
        player->m_ePlayerState = ePTS_Move;
    }
}

void cVNCSimulator::PlayerPostJail(std::int32_t p) {
    cVNPlayerState* player = Seat(p);
    SimPresentation::ClearGameMessage();
    SimPresentation::ShowGameMessage(player, 28, {SimPresentation::MessageArg::Text(player->GetName())});
    ReleaseFromJail(player);
    player->m_ePlayerState = ePTS_Move;
}

// Sets the flag and the tile only. Status, turn count and turn state are untouched, unlike in
// LockUp.
void cVNCSimulator::PutPlayerInJail(std::int32_t index, bool inJail) {
    cVNPlayerState* player = Seat(index);
    if (player == nullptr) {
        return;
    }
    player->m_bInJail = inJail;
    // The cast gives both branches of the conditional one pointer type, cVNTile*.
    player->SetCurrentTile(inJail ? static_cast<cVNTile*>(&m_pGameState->m_JailTiles[0])
                                  : &m_pGameState->m_FreeTiles[0]);
}

}  // namespace Vant
