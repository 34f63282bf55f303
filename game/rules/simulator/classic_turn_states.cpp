// The per-player turn states of a go: their dispatch, the move of a token and the reaction to the
// square reached.
#include "framework/achievements/achievement_manager.h"
#include "game/rules/board/game_options.h"
#include "game/rules/classic/classic_game_state.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/simulator/classic_simulator.h"
#include "game/rules/simulator/simulator_presentation.h"

namespace Vant {

// Runs at most one turn step for each seat per call. A seat counts only when it is active, has a
// player and is in a state no later than ePTS_EndTurn. The state is read when the loop reaches the
// seat, so a change that an earlier seat's step makes to a later seat takes effect in the same
// pass.
void cVNCSimulator::StateProcessBoard() {
    for (std::uint32_t i = 0; i < NumSeats(); ++i) {
        const cVNPlayerState* player = m_SimPlayers[i].m_pPlayer;
        if (m_SimPlayers[i].m_bActive && player != nullptr && player->m_ePlayerState <= ePTS_EndTurn) {
            RunTurnStep(static_cast<std::int32_t>(i));
        }
    }
}

// Calls the one handler that belongs to the seat's current state. A handler moves the go on by
// writing a new m_ePlayerState, which is acted on at the next call: ePTS_Move places the token and
// leaves ePTS_MoveEnd, and the following step reacts to the square. The seat is dereferenced
// without a test, so p must have a player, as StateProcessBoard has checked.
void cVNCSimulator::RunTurnStep(std::int32_t p) {
    switch (Seat(p)->m_ePlayerState) {
        case ePTS_BuyHouse:
            PlayerBuyHouse(p);
            break;
        case ePTS_Move:
            PlayerBeginMove(p);
            break;
        case ePTS_MoveEnd:
            PlayerEndMove(p);
            break;
        case ePTS_EnterBuyProperty:
            PlayerBuyProperty(p);
            break;
        case ePTS_BuyPropertyTransaction:
            PlayerBoughtPropertyTransaction(p);
            break;
        case ePTS_PostBuyProperty:
            PlayerPostBuyProperty(p);
            break;
        case ePTS_FailedToBuy:
            PlayerFailedToBuy(p);
            break;
        case ePTS_Auction:
            PlayerAuction(p);
            break;
        case ePTS_PayRent:
            PlayerPayRent(p);
            break;
        case ePTS_PayTax:
            PlayerPayTax(p);
            break;
        case ePTS_RollDiceForRentPrompt:
            PlayerRollDiceForRentPrompt(p);
            break;
        case ePTS_RollDiceForRentStart:
            PlayerRollDiceForRentStart(p);
            break;
        case ePTS_DrawCard:
            PlayerDrawCard(p);
            break;
        case ePTS_CardEffect:
            PlayerCardEffect(p);
            break;
        case ePTS_GoTo:
            PlayerGoTo(p);
            break;
        case ePTS_Jail:
            PlayerJail(p);
            break;
        case ePTS_PostJail:
            PlayerPostJail(p);
            break;
        case ePTS_PaidJail:
            PlayerPaidJail(p);
            break;
        case ePTS_StartAccounts:
            PlayerStartAccounts(p);
            break;
        case ePTS_Accounts:
            PlayerAccounts(p);
            break;
        case ePTS_WaitForTrade:
            PlayerWaitForTrade(p);
            break;
        case ePTS_GenerateCash:
            PlayerGenerateCash(p);
            break;
        case ePTS_Trade:
            PlayerTrade(p);
            break;
        case ePTS_Bankrupt:
            PlayerBankrupt(p);
            break;
        case ePTS_PostBankrupt:
            PlayerPostBankrupt(p);
            break;
        case ePTS_CardPayEveryone:
            PlayerCardPayEveryone(p);
            break;
        case ePTS_CardCollectEveryone:
            PlayerCardCollectEveryone(p);
            break;
        case ePTS_EndTurn:
            PlayerEndTurn(p);
            break;
        default:
            break;  // states that wait for a transaction, a client or another seat
    }
}

void cVNCSimulator::PlayerBeginMove(std::int32_t p) {
    cVNPlayerState* player = Seat(p);
    // The sum is passed on without wrapping, because MoveToTile recognises a passed start square
    // by an index beyond the last one.
    MoveToTile(player, TileIndexOf(player) + player->m_iDieValue, false);
}

// Places the player on a square and leaves ePTS_MoveEnd, so that PlayerEndMove reacts in a later
// step. The index may run past the board by up to one lap, and that overshoot is what earns the
// salary; an index already in range pays nothing. The backwards flag only reaches the scene's
// event and does not change the target.
void cVNCSimulator::MoveToTile(cVNPlayerState* player, std::int32_t index, bool backwards) {
    if (player == nullptr) {
        return;
    }
    const std::int32_t tiles = m_pGameState->GetNumTiles();
    if (index >= tiles) {
        // With 40 squares, a move from 35 by 8 arrives as 43 and becomes square 3.
        index -= tiles;
        std::int32_t salary = Rules().mSalary;
        // Zero after the subtraction means the move stopped exactly on the start square, as 33
        // plus 7 does on 40 squares, and the salary is multiplied.
        if (index == 0) {
            salary *= Rules().mSalaryMultiplierOnGo;
        }
        SimPresentation::ShowGameMessage(player, 18, {SimPresentation::MessageArg::Money(salary)});
        // The passing line is left out when the token stops on the start square, since
        // PlayerEndMove plays a line of its own for eTT_Go.
        if (index != 0) {
            SimPresentation::PlaySpeech(Sounds::Voice::Classic::LandOn::PassGo);
        }
        Pay(m_pGameState->GetBanker(), player, salary, ePTS_None, ePTS_Bankrupt, true, false);
    }
    // A move never wraps twice and never goes below the start square.
    if (index < 0 || index >= tiles) {
        VantPrint(u"cVNCSimulator::MoveToTile - WARNING square %d out of range\n", index);
        // A negative index ends on the start square. One still too high is reduced without a
        // second salary: on 40 squares, 85 was paid for once as it became 45, and now becomes 5.
        index = index < 0 ? 0 : index % tiles;
    }
    cVNTile* square = m_pGameState->GetTile(index);
    player->SetCurrentTile(square);
    VantPrint(u"%ls moved to %ls\n", player->GetName(), square->GetName());
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        board->TriggerEvent(eVNE_MoveToken, player, square, false, backwards);
    }
    player->m_ePlayerState = ePTS_MoveEnd;
}

void cVNCSimulator::AdvanceToPropertyType(cVNPlayerState* player, std::int32_t propertyType) {
    const std::int32_t from = TileIndexOf(player);
    std::int32_t target = m_pGameState->GetNearestPropertyOfType(from, static_cast<ePropertyType>(propertyType));
    // A nearest square with a lower index lies beyond the start square, so a lap is added for
    // MoveToTile to take off again and pay the salary. On 40 squares, going from 36 to 5 is passed
    // as 45. A target equal to the current square adds no lap.
    if (target < from) {
        target += m_pGameState->GetNumTiles();
    }
    MoveToTile(player, target, false);
}

// Picks the next state from the type of the square reached, then writes it once at the end and
// raises the scene event.
void cVNCSimulator::PlayerEndMove(std::int32_t p) {
    cVNPlayerState* player = Seat(p);
    cVNTile* square = player->GetCurrentTile();
    if (square == nullptr) {
        // RunTurnStep has no case for this value, so a player without a square does nothing until
        // other code sets a state. Square types not listed in the switch below end the same way.
        player->m_ePlayerState = ePTS_NumTurnStates;
        return;
    }
    eVNPlayerTurnState next = ePTS_NumTurnStates;
    switch (square->m_TileType) {
        case eTT_Property: {
            const auto* property = static_cast<const cVNPropertyTile*>(square);
            if (property->m_pOwnedPlayer == player) {
                SimPresentation::PlaySpeech(Sounds::Voice::Classic::LandOn::OwnProperty);
                // A property without an owner and one held by the banker are both offered for
                // sale.
                next = ePTS_StartAccounts;
            } else if (property->m_pOwnedPlayer == nullptr || property->m_pOwnedPlayer->IsBanker()) {
                next = ePTS_EnterBuyProperty;
            } else {
                next = ePTS_PayRent;
            }
            // The landing is reported before the check for all properties, so that the check can
            // take this square into account.
            m_pGameState->PlayerLandsOnProperty(p, static_cast<std::int32_t>(square->m_TileID));
            if (m_pGameState->HasPlayerLandedOnAllProperties(p) && GetBoardTheme() == 0) {
                gAchievementManager.TriggerAchievement(p, 8, false);
            }
            break;
        }
        case eTT_Ziruru:
            SimPresentation::PlaySFX(Sounds::SFX::Ziruru::g_ZiruruCard);
            next = ePTS_DrawCard;
            break;
        case eTT_ZevaderizOdive:
            SimPresentation::PlaySFX(Sounds::SFX::ZevaderizOdive::g_ZevaderizOdiveCard);
            next = ePTS_DrawCard;
            break;
        case eTT_Free: {
            SimPresentation::PlaySpeech(Sounds::Voice::Classic::LandOn::FreeParking);
            std::int32_t payout = Rules().mFreeParkingPayout;
            // A negative setting selects the collected taxes instead of a fixed sum: at -1 with
            // 150 in the bucket the player gets 150. A payout of zero skips both the payment and
            // the message.
            if (payout < 0) {
                payout = m_pGameState->m_TaxBucket;
            }
            if (payout > 0) {
                Pay(m_pGameState->GetBanker(), player, payout, ePTS_None, ePTS_Bankrupt, true, false);
                SimPresentation::ShowGameMessage(player, 24, {SimPresentation::MessageArg::Money(payout)});
            }
            // The bucket is emptied on each landing here, also when a fixed sum was paid.
            m_pGameState->m_TaxBucket = 0;
            next = ePTS_StartAccounts;
            break;
        }
        case eTT_GoTo:
            next = ePTS_GoTo;
            break;
        case eTT_Jail:
            SimPresentation::PlaySpeech(Sounds::Voice::Classic::LandOn::JustVisiting);
            next = ePTS_StartAccounts;
            break;
        case eTT_Tax:
            next = ePTS_PayTax;
            break;
        case eTT_Go:
            SimPresentation::PlaySpeech(Sounds::Voice::Classic::LandOn::Go);
            next = ePTS_StartAccounts;
            break;
        default:
            break;
    }
    player->m_ePlayerState = next;
    // The state is already written when the event is raised, so a handler that reads it sees the
    // new one.
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        board->TriggerEvent(eVNE_BeginTileProcessing, player, square, false, false);
    }
}

void cVNCSimulator::PlayerTrade(std::int32_t p) {
    SetPlayerTurnState(p, ePTS_EndTurn);
}

// With a board scene this only raises the event and does not call EndRound itself.
void cVNCSimulator::PlayerEndTurn(std::int32_t p) {
    cVNPlayerState* player = Seat(p);
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        board->TriggerEvent(eVNE_EndTileProcessing, player, player->GetCurrentTile(), false, false);
    } else {
        EndRound();  // no scene to present the end of the go
    }
}

// Walks upwards from the given seat, wrapping to 0, and skips empty, inactive and bankrupt seats.
// With four seats, starting at 3 while seat 0 is bankrupt gives 1. Getting the same seat back
// means no other seat can play.
std::int32_t cVNCSimulator::GetNextPlayer(std::int32_t player) const {
    const std::int32_t seats = static_cast<std::int32_t>(NumSeats());
    std::int32_t seat = player;
    for (std::int32_t step = 0; step < seats; ++step) {
        seat = seat + 1 >= seats ? 0 : seat + 1;
        if (seat == player) {
            return player;
        }
        const cVNPlayerState* other = Seat(seat);
        if (other != nullptr && other->GetPlayerStatus() != ePS_Inactive && other->GetPlayerStatus() != ePS_Bankrupt) {
            return seat;
        }
    }
    // Reached only when the walk never meets the starting value, as with -1, which starts the
    // search at seat 0.
    return player;
}

}  // namespace Vant
