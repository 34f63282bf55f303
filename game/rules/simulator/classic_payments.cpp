// Every payment of the simulator, its settlement once cash was raised, the accounts that end each
// go, rent (also by a new roll), tax and the bankruptcy of a player with the hand-over of its assets.
#include "framework/achievements/achievement_manager.h"
#include "game/rules/board/game_options.h"
#include "game/rules/board/vantor_set.h"
#include "game/rules/classic/classic_game_state.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/simulator/classic_simulator.h"
#include "game/rules/simulator/simulator_presentation.h"
#include "game/rules/vantor.h"
#include "input/input_mapping_services.h"

namespace Vant {

namespace sim_payments_detail {

// Maps "no player" to -1, the value the accounts message uses for a debt without a creditor.
std::int32_t SeatOf(const cVNPlayerState* player) {
    return player != nullptr ? player->GetPlayerID() : -1;
}

}  // namespace sim_payments_detail

// There is a single slot for an open debt, so each call replaces the previous one.
// PlayerGenerateCash, PlayerWaitForTrade and the bankruptcy steps all read payer, creditor and
// follow-up states from it.
void cVNCSimulator::DeferPayment(cVNPlayerState* payer, cVNPlayerState* payee, std::int32_t amount,
                                 eVNPlayerTurnState nextState, eVNPlayerTurnState nextStateIfBankrupt) {
    m_MoneyTransaction = sMoneyTransaction{payer, payee, amount, nextState, nextStateIfBankrupt};
}

// Tries four outcomes in order: pay now, open the accounts of a human, have cash raised from
// assets, go bankrupt. Take a debt of 200 with 150 in cash: a human with useAccounts gets the
// accounts; otherwise assets of 200 or more lead to raising cash, and less to bankruptcy. False
// therefore also means "deferred", and the caller must not treat the debt as settled.
bool cVNCSimulator::Pay(cVNPlayerState* payer, cVNPlayerState* payee, std::int32_t amount, eVNPlayerTurnState nextState,
                        eVNPlayerTurnState nextStateIfBankrupt, bool payOnBankrupt, bool useAccounts) {
    if (payer == nullptr || payee == nullptr) {
        return false;
    }
    const std::int32_t payerSeat = sim_payments_detail::SeatOf(payer);
    const std::int32_t current = m_pGameState->GetCurrentPlayerIdx();
    // The banker skips the cash check and so never reaches the deferral or bankruptcy below.
    if (payer->IsBanker() || payer->GetMoney() >= amount) {
        const bool paid = payer->Pay(payee, amount);
        // ePTS_None means that the caller keeps control of the payer's turn state.
        if (nextState != ePTS_None) {
            payer->m_ePlayerState = nextState;
        }
        return paid;
    }
    if (useAccounts && payer->GetPlayerType() == ePT_Human) {
        SendAccountsMessage(static_cast<std::uint32_t>(payerSeat), sim_payments_detail::SeatOf(payee), amount,
                            payOnBankrupt);
        payer->m_ePlayerState = ePTS_Accounts;
        // The debtor may not be the player whose go it is. The current seat is then parked, so its
        // go does not run on while the debtor's accounts are open.
        if (current != payerSeat) {
            SetPlayerTurnState(current, ePTS_Wait);
        }
        SetAllPlayerReady(false);
        DeferPayment(payer, payee, amount, nextState, nextStateIfBankrupt);
        return false;
    }
    // The asset total is compared with the whole amount, not with the part the cash fails to
    // cover.
    if (payer->CalcMoneyFromAssets() >= amount) {
        SendGenerateCashMessage(static_cast<std::uint32_t>(payerSeat), amount);
        DeferPayment(payer, payee, amount, nextState, nextStateIfBankrupt);
        payer->m_ePlayerState = ePTS_GenerateCash;
        // The current seat gets the same state as the payer because PlayerGenerateCash works for
        // whichever seat runs it and takes the debtor from m_MoneyTransaction.
        if (current != payerSeat) {
            SetPlayerTurnState(current, ePTS_GenerateCash);
        }
        return false;
    }
    // Nothing is paid, yet the debt is recorded: PlayerBankrupt and PlayerPostBankrupt find the
    // debtor and the creditor there.
    DeferPayment(payer, payee, amount, nextState, nextStateIfBankrupt);
    payer->m_ePlayerState = ePTS_Bankrupt;
    // A debtor other than the current player has no step of its own: the active seat runs the
    // bankruptcy, so the debt is handed over and the debtor leaves the game.
    if (current != payerSeat) {
        SetPlayerTurnState(current, ePTS_Bankrupt);
    }
    return false;
}

// Waits until the payer has finished raising cash, then settles the recorded debt. Here p is the
// seat whose go is running, which can differ from the payer, so the follow-up states are set on p.
void cVNCSimulator::PlayerGenerateCash(std::int32_t p) {
    sMoneyTransaction& pending = m_MoneyTransaction;
    if (pending.m_pPayer == nullptr) {
        SetPlayerTurnState(p, ePTS_StartAccounts);
        return;
    }
    const sSimulatorPlayer* payerSeat =
        GetLocalSimPlayerByGlobalID(static_cast<std::uint32_t>(sim_payments_detail::SeatOf(pending.m_pPayer)));
    // A payer without a local seat has no ready flag to wait for and goes on to the next check.
    if (payerSeat != nullptr && !payerSeat->m_bReady) {
        return;
    }
    // The payer's sales and mortgages come back through this mailbox and are applied one update after
    // its ready notice: settle only once none is left to apply.
    if (m_PacketHandler.GetNumMessagesWaiting() > 0) {
        return;
    }
    if (pending.m_pPayer->GetMoney() >= pending.m_Amount) {
        // The accounts' own entry names no creditor: what it owes goes to the bank.
        pending.m_pPayer->Pay(pending.m_pPayee != nullptr ? pending.m_pPayee : m_pGameState->GetBanker(),
                              pending.m_Amount);
        if (pending.m_NextState != ePTS_None) {
            SetPlayerTurnState(p, pending.m_NextState);
        }
    } else if (cFeAccountsRecords::smAccountsData.mbLeavingTrading) {
        // Coming out of trading is not yet a failure to pay. The accounts open again for the same
        // debt, and m_MoneyTransaction stays as it is for the next attempt.
        const std::int32_t payer = sim_payments_detail::SeatOf(pending.m_pPayer);
        SendAccountsMessage(static_cast<std::uint32_t>(payer), sim_payments_detail::SeatOf(pending.m_pPayee),
                            pending.m_Amount, true);
        pending.m_pPayer->m_ePlayerState = ePTS_Accounts;
        if (p != payer) {
            SetPlayerTurnState(p, ePTS_Wait);
        }
        SetAllPlayerReady(false);
    } else {
        // The cash is still short and no trade is involved, so the state chosen by the original
        // caller of Pay takes over.
        SetPlayerTurnState(p, pending.m_NextStateIfBankrupt);
    }
}

// ---- Accounts at the end of a go ----

void cVNCSimulator::PlayerStartAccounts(std::int32_t p) {
    // Offers the accounts at the end of a go and waits for the answer in ePTS_ChooseAccounts,
    // which ProcessChooseAccounts handles.
    cVNPlayerState* player = Seat(p);
    SimPresentation::ClearGameMessage();
    SwitchJailModelOff();
    // A player who is out of the game has no accounts to open, so the turn simply ends.
    if (player->GetPlayerStatus() == ePS_Inactive || player->GetPlayerStatus() == ePS_Bankrupt) {
        player->m_ePlayerState = ePTS_EndTurn;
        return;
    }
    SendChooseAccountsMessage(static_cast<std::uint32_t>(p));
    player->m_ePlayerState = ePTS_ChooseAccounts;
    // Overwrites any earlier debt with an entry of 0 and no creditor. Without this,
    // PlayerWaitForTrade could open the accounts again for a debt from before.
    DeferPayment(player, nullptr, 0, ePTS_None, ePTS_Bankrupt);
    SetAllPlayerReady(false);
}

// Yes opens the accounts with no creditor and no sum; no ends the turn.
void cVNCSimulator::ProcessChooseAccounts(const sPacket& packet) {
    sAccepted body;
    if (!Read(packet, body)) {
        return;
    }
    if (body.bAccepted) {
        SendAccountsMessage(body.playerID, -1, 0, true);
        SetPlayerTurnState(static_cast<std::int32_t>(body.playerID), ePTS_Accounts);
    } else {
        SetPlayerTurnState(static_cast<std::int32_t>(body.playerID), ePTS_EndTurn);
    }
}

// Runs on once every active player is ready. A human returns to ePTS_StartAccounts and is asked
// again, so the go ends only when the offer is declined. Other players end their turn at once,
// which keeps them out of that loop.
void cVNCSimulator::PlayerAccounts(std::int32_t p) {
    if (!AllActivePlayersReady()) {
        return;
    }
    cVNPlayerState* player = Seat(p);
    if (player->GetPlayerType() == ePT_Human) {
        if (iBoardSceneServices* board = SimPresentation::Board()) {
            board->ChangeCamera(board->GetMrVantCameraName(TileIndexOf(player)), true, 0.0f);
        }
        player->m_ePlayerState = ePTS_StartAccounts;
    } else {
        player->m_ePlayerState = ePTS_EndTurn;
    }
}

// After a trade, a debt still on record brings its accounts back with the same creditor and
// amount. The zero entry made by PlayerStartAccounts fails the test on the amount and leads back
// to the choice.
void cVNCSimulator::PlayerWaitForTrade(std::int32_t p) {
    if (!AllActivePlayersReady()) {
        return;
    }
    const sMoneyTransaction& pending = m_MoneyTransaction;
    if (pending.m_Amount > 0 && pending.m_pPayer != nullptr) {
        SendAccountsMessage(static_cast<std::uint32_t>(sim_payments_detail::SeatOf(pending.m_pPayer)),
                            sim_payments_detail::SeatOf(pending.m_pPayee), pending.m_Amount, true);
        SetPlayerTurnState(p, ePTS_Accounts);
        SetAllPlayerReady(false);
    } else {
        SetPlayerTurnState(p, ePTS_StartAccounts);
    }
}

// Opens the accounts with no debt attached, as a yes in ProcessChooseAccounts does.
void cVNCSimulator::PlayerBuyHouse(std::int32_t p) {
    SendAccountsMessage(static_cast<std::uint32_t>(p), -1, 0, true);
    SetPlayerTurnState(p, ePTS_Accounts);
    SetAllPlayerReady(false);
}

// The message goes to the payer on record, not to the current player; without one there is nothing
// to close.
void cVNCSimulator::CloseAccounts() {
    if (m_MoneyTransaction.m_pPayer != nullptr) {
        SendCloseAccountsMessage(static_cast<std::uint32_t>(sim_payments_detail::SeatOf(m_MoneyTransaction.m_pPayer)));
    }
}

// ---- Rent and tax ----

void cVNCSimulator::PlayerPayRent(std::int32_t p) {
    // Decides what the square costs. Anything but a property, and any mortgaged property, costs
    // nothing and leads on to the accounts.
    cVNPlayerState* player = Seat(p);
    cVNTile* square = player->GetCurrentTile();
    if (square == nullptr || square->m_TileType != eTT_Property) {
        player->m_ePlayerState = ePTS_StartAccounts;
        return;
    }
    // This downcast holds only because the tile type was tested just above.
    auto* property = static_cast<cVNPropertyTile*>(square);
    if (property->m_Mortgaged) {
        VantPrint(u"%ls is mortgaged, stay for free!!!\n", property->GetName());
        SimPresentation::PlaySpeech(Sounds::Voice::Classic::LandOn::MortgagedProperty);
        player->m_ePlayerState = ePTS_StartAccounts;
    } else if (property->m_PropertyType == ePT_Utility && m_bAdvanceSpecialRent) {
        // With m_bAdvanceSpecialRent set, a utility's rent depends on a fresh roll. No money moves
        // yet; DiceRollFinishedToPayRent works out the sum.
        player->m_ePlayerState = ePTS_RollDiceForRentPrompt;
    } else if (property->m_PropertyType == ePT_Station && m_bAdvanceSpecialRent) {
        // The same flag doubles a station's rent: a normal 50 becomes 100.
        PayRent(player, property, 2 * property->GetRent(player->m_iDieValue));
    } else {
        PayRent(player, property, property->GetRent(player->m_iDieValue));
    }
}

// Announces and collects a rent already worked out. A property without an owner costs nothing.
void cVNCSimulator::PayRent(cVNPlayerState* player, cVNPropertyTile* tile, std::int32_t rent) {
    auto* owner = static_cast<cVNPlayerState*>(tile->m_pOwnedPlayer);
    if (owner == nullptr) {
        player->m_ePlayerState = ePTS_StartAccounts;
        return;
    }
    VantPrint(u"%ls pays %ls rent\n", player->GetName(), owner->GetName());
    TriggerPayRentSpeech(tile, player);
    SimPresentation::ClearGameMessage();
    SimPresentation::SetupMessagePopup(TitleBarType::PayRent, CardType::None, CardColour::None, player);
    SimPresentation::ShowMessagePopupKey(
        "PayRent", {SimPresentation::MessageArg::Text(player->GetName()), SimPresentation::MessageArg::Money(rent),
                    SimPresentation::MessageArg::Text(owner->GetName())});
    // No turn state is set after this call, because Pay sets one on each of its paths: the
    // accounts at once, or a state that raises cash or ends in bankruptcy.
    Pay(player, owner, rent, ePTS_StartAccounts, ePTS_Bankrupt, true, true);
}

// Picks the spoken line from the kind of property. For a site, the set must be complete before
// buildings matter: condition 0 means none, mHotelLockLevel means a hotel, and the values between
// count as houses.
void cVNCSimulator::TriggerPayRentSpeech(const cVNPropertyTile* tile, const cVNPlayerState*) {
    namespace LandOn = Sounds::Voice::Classic::LandOn;
    switch (tile->m_PropertyType) {
        case ePT_Site:
            if (!tile->IsSetComplete()) {
                SimPresentation::PlaySpeech(LandOn::OthersProperty);
            } else if (tile->m_PropertyCondition == 0) {
                SimPresentation::PlaySpeech(LandOn::Vantor);
            } else if (tile->m_PropertyCondition == Rules().mHotelLockLevel) {
                SimPresentation::PlaySpeech(LandOn::Hotel);
            } else {
                SimPresentation::PlaySpeech(LandOn::Houses);
            }
            break;
        case ePT_Utility:
            SimPresentation::PlaySpeech(tile->IsSetComplete() ? LandOn::UtilityVantor : LandOn::Utility);
            break;
        case ePT_Station: {
            // Without a set to ask, the owner is taken to hold one station, which selects the line
            // for a single one.
            const std::int32_t held =
                tile->m_pVantor != nullptr ? tile->m_pVantor->GetNumPropertiesHeldByPlayer(tile->m_pOwnedPlayer) : 1;
            SimPresentation::PlaySpeech(held <= 1 ? LandOn::Station : LandOn::StationMulti);
            break;
        }
        default:
            break;
    }
}

// Prompts for the extra roll and clears the ready flags, on which PlayerRollDiceForRentStart then
// waits.
void cVNCSimulator::PlayerRollDiceForRentPrompt(std::int32_t p) {
    SimPresentation::ClearGameMessage();
    SendRollDiceForFinePromptMessage(static_cast<std::uint32_t>(p));
    SetPlayerTurnState(p, ePTS_RollDiceForRentStart);
    SetAllPlayerReady(false);
}

void cVNCSimulator::PlayerRollDiceForRentStart(std::int32_t p) {
    if (!AllActivePlayersReady()) {
        return;
    }
    cVNPlayerState* player = Seat(p);
    // The rent roll will overwrite the dice that brought the player here. They are kept so that
    // the rest of the go still sees the roll of the move, including whether it was a double.
    m_iOldDice[0] = player->m_iDice[0];
    m_iOldDice[1] = player->m_iDice[1];
    player->m_ePlayerState = ePTS_RollDiceForRent;
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        board->ChangeToOverheadCamera(true, true, -1);
        board->StartDiceRoll(static_cast<std::uint32_t>(p), 2, 0);
    }
}

// Charges by the new roll and then hides it from the rest of the go. Moved with 4 and 4, rolled 2
// and 5 for rent: the total is 7, the dice go back to 4 and 4 and m_iDieValue to 8. The rent is
// 700000 with board theme 0 and 70 with any other.
void cVNCSimulator::DiceRollFinishedToPayRent(std::int32_t p) {
    cVNPlayerState* player = Seat(p);
    // Must be taken before SetPlayerDice puts the old dice back; afterwards the rent would follow
    // the roll of the move.
    const std::int32_t total = player->m_iDice[0] + player->m_iDice[1];
    VantPrint(u"Die %d roll: %d\n", 1, player->m_iDice[0]);
    VantPrint(u"Die %d roll: %d\n", 2, player->m_iDice[1]);
    m_pGameState->SetPlayerDice(static_cast<std::uint32_t>(p), static_cast<std::uint8_t>(m_iOldDice[0]),
                                static_cast<std::uint8_t>(m_iOldDice[1]));
    player->m_iDieValue = m_iOldDice[0] + m_iOldDice[1];
    const std::int32_t square = TileIndexOf(player);
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        board->ChangeCamera(board->GetMrVantCameraName(square), false, 1.0f);
    }
    const std::int32_t rent = total * (GetBoardTheme() == 0 ? 100000 : 10);
    PayRent(player, static_cast<cVNPropertyTile*>(player->GetCurrentTile()), rent);
}

// Starts from the luxury tax and switches to the income tax only on a tax tile of that type.
void cVNCSimulator::PlayerPayTax(std::int32_t p) {
    cVNPlayerState* player = Seat(p);
    const cVNTile* square = player->GetCurrentTile();
    std::int32_t amount = Rules().mLuxuryTaxAmount;
    if (square != nullptr && square->m_TileType == eTT_Tax &&
        static_cast<const cVNTaxTile*>(square)->m_eTaxType == eTT_Income) {
        amount = Rules().mIncomeTaxAmount;
        SimPresentation::PlaySpeech(Sounds::Voice::Classic::LandOn::IncomeTax);
    }
    SimPresentation::ShowGameMessage(
        player, 20, {SimPresentation::MessageArg::Text(player->GetName()), SimPresentation::MessageArg::Money(amount)});
    Pay(player, m_pGameState->GetBanker(), amount, ePTS_StartAccounts, ePTS_Bankrupt, true, true);
    m_pGameState->m_TaxBucket = AddMoney(m_pGameState->m_TaxBucket, amount);
}

// ---- Bankruptcy ----

void cVNCSimulator::PlayerBankrupt(std::int32_t p) {
    // Only announces the bankruptcy. The hand-over waits for PlayerPostBankrupt, so the payer
    // still has its token and properties when the event is triggered.
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        board->TriggerEvent(eVNE_Bankrupt, m_MoneyTransaction.m_pPayer, nullptr, false, false);
    }
    SetPlayerTurnState(p, ePTS_PostBankrupt);
}

// Hands over the assets, then picks how the go of seat p continues. It ends if p itself went
// bankrupt. If p was waiting for another player's money, it carries on with the accounts or with
// the remaining payers of the card.
void cVNCSimulator::PlayerPostBankrupt(std::int32_t p) {
    cVNPlayerState* payer = m_MoneyTransaction.m_pPayer;
    BankruptPlayer(payer, m_MoneyTransaction.m_pPayee);
    eVNPlayerTurnState next = ePTS_StartAccounts;  // a creditor's go goes on
    if (payer == Seat(p)) {
        next = ePTS_EndTurn;
    } else if (m_MoneyTransaction.m_NextState == ePTS_CardCollectEveryone) {
        // One payer of a collect-from-everyone card went bankrupt: the others still pay.
        next = ePTS_CardCollectEveryone;
    }
    SetPlayerTurnState(p, next);
}

// Strips a player in a fixed order: buildings and properties, cash, jail cards, token, then
// profile slot and controller. The checks at the top make a second call for the same player do
// nothing, and the banker can never go bankrupt.
void cVNCSimulator::BankruptPlayer(cVNPlayerState* payer, cVNPlayerState* payee) {
    if (payer == nullptr || payer->IsBanker() || payer->GetPlayerStatus() == ePS_Inactive ||
        payer->GetPlayerStatus() == ePS_Bankrupt) {
        return;
    }
    // A debt without a creditor falls to the bank, which then receives everything.
    cVNPlayerState* creditor = payee != nullptr ? payee : m_pGameState->GetBanker();
    cVNPlayerState* banker = m_pGameState->GetBanker();
    VantPrint(u"Player %d went bankrupt\n", payer->GetPlayerID() + 1);
    gAchievementManager.TriggerAchievement(creditor->GetPlayerID(), 13, false);
    gAchievementManager.TriggerAchievement(payer->GetPlayerID(), 14, false);
    // Ownership is recorded before and after the hand-over, so the board can show the transfer
    // from the difference. Both arrays must have room for every entry GetPropertyOwnership writes.
    cVNBasePlayer* before[28];
    m_pGameState->GetPropertyOwnership(before);
    const auto owned = static_cast<std::int16_t>(payer->GetNumOwnedProperties());
    // Counts down from a number taken beforehand, so the indices still to come stay valid if
    // BuyProperty takes a property out of the payer's list.
    for (std::int32_t i = owned - 1; i >= 0; --i) {
        cVNPropertyTile* property = payer->GetOwnedProperties()[i];
        if (property == nullptr) {
            continue;
        }
        // Buildings are sold one at a time until the condition is 0. The bank pays the proceeds
        // straight to the creditor, so they never become the payer's cash.
        while (property->m_PropertyCondition > 0) {
            banker->Pay(creditor, property->SellBuilding());
        }
        // Only a property that returns to the bank loses its mortgage; another player takes it
        // over still mortgaged.
        if (creditor == banker && property->m_Mortgaged) {
            property->m_Mortgaged = false;
        }
        creditor->BuyProperty(property);
        // Has to follow BuyProperty, because the check looks at what the creditor owns by then.
        CheckTakingSides(creditor->GetPlayerID(), property);
    }
    cVNBasePlayer* after[28];
    m_pGameState->GetPropertyOwnership(after);
    iBoardSceneServices* board = SimPresentation::Board();
    if (board != nullptr) {
        board->TriggerPropertiesTransferred(before, after);
    }
    // More than the bankrupt holds: all its cash goes to the creditor and it is marked bankrupt.
    payer->Pay(creditor, AddMoney(payer->GetMoney(), GetBoardTheme() == 0 ? 10000 : 1));
    // Each card is taken from the payer before the creditor gets one, so their number stays the
    // same. The loop also stops if a card cannot be used.
    while (payer->GetNumGetOutOfJailCards() > 0 && payer->UseGetOutOfJailCard()) {
        creditor->AddGetOutOfJailCard();
    }
    if (iScreensServices* screens = SimPresentation::Screens()) {
        screens->RemoveCorner(payer->GetPlayerID());
    }
    // The token is switched off by its id, so this comes before the id is set to -1.
    if (board != nullptr) {
        board->TokenSwitchOff(payer->m_TokenID);
    }
    payer->m_TokenID = -1;
    if (board != nullptr) {
        board->ActivateCounterPlanMarkers();
    }
    // Only human players occupy a profile slot and a controller.
    if (payer->GetPlayerType() == ePT_Human) {
        const std::int32_t seat = payer->GetPlayerID();
        // The seat is checked against the range 0 to 3 before it indexes mPlayerTypes; -1 marks
        // the slot as empty.
        if (cVantorProfile::LoadData* options = gVantor.GetProfileLoadOptions();
            options != nullptr && seat >= 0 && seat < 4) {
            options->mPlayerTypes[seat] = -1;
        }
        if (iInputMappingServices* input = Service<iInputMappingServices>::Get()) {
            // The seat's mapping is cleared first, so that its controller counts among the
            // nonmapped ones in the next call.
            input->ClearPlayerToControllerInputMapping(seat);
            input->DisconnectNonmappedControllers();
        }
    }
}

// Awards the achievement for owning a whole side of the board, so it belongs after each change of
// ownership.
void cVNCSimulator::CheckTakingSides(std::int32_t playerID, const cVNTile* tile) {
    if (tile == nullptr || GetPlayerByGlobalID(static_cast<std::uint32_t>(playerID)) == nullptr || playerID < 0) {
        return;
    }
    const std::int32_t index = static_cast<std::int32_t>(tile->m_TileID);
    // Rounds the tile down to the start of its side: tile 37 gives 30 and the range 30 to 40, tile
    // 12 gives 10 and the range 10 to 20.
    const std::int32_t first = index >= 30 ? 30 : index >= 20 ? 20 : index >= 10 ? 10 : 0;
    if (m_pGameState->DoesPlayerOwnTileRange(playerID, first, first + 10)) {
        gAchievementManager.TriggerAchievement(playerID, 9, false);
    }
}

}  // namespace Vant
