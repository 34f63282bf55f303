/*
 * Plays one seat of a quick-play game for a person, turning the current transaction into dialogs,
 * prompts and tile picks and the answers into decision numbers. InternalUpdate puts up what the
 * transaction needs, and GetPlayerInput polls for the answer, giving -1 until there is one. The
 * two share m_iDialogBoxHandle: -1 means that nothing has been put up for this task yet, so it
 * must go back to -1 before the next question can open. Tile picks are checked against the list
 * that was offered, and reminders are built from the stored message and the number of properties
 * left. Transfers and trades are stepped by their own state fields, which the confirmations here
 * move on.
 */
#include "game/rules/quickplay/qp_player_client.h"

#include "framework/services/input_services.h"
#include "game/rules/client/prompt_sample.h"
#include "game/rules/format/locale.h"
#include "game/rules/quickplay/qp_game_state.h"
#include "game/rules/quickplay/qp_messages.h"
#include "game/rules/quickplay/qp_simulator.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/services/screens_services.h"
#include "game/rules/simulator/simulator_presentation.h"
#include "game/rules/vantor.h"

namespace Vant {

namespace qp_player_client_detail {

iBoardSceneServices* Board() {
    return Service<iBoardSceneServices>::Get();
}

}  // namespace qp_player_client_detail

using qp_player_client_detail::Board;

bool cVNQPPlayerClient::Init() {
    cVNQPClient::Init();
    m_iDialogBoxHandle = -1;
    m_eTradeState = eTS_None;
    return true;
}

// Deinit comes first, so that the trade panel lets go of this client and the controller index is
// back at -1 before the base class takes over from the previous client.
bool cVNQPPlayerClient::Init(cVNClient* previous) {
    Deinit();
    cVNQPClient::Init(previous);
    m_iDialogBoxHandle = -1;
    if (m_pPlayer != nullptr) {
        m_pPlayer->SetPlayerType(ePT_Human);
    }
    m_eTradeState = eTS_None;
    return true;
}

void cVNQPPlayerClient::Deinit() {
    // The pointer is shared by all clients, so it is cleared only when it is this one's; another
    // client may have the trade panel open.
    if (cFeQVEditionTradeRecords::s_pClient == this) {
        cFeQVEditionTradeRecords::s_pClient = nullptr;  // the trade panel must not outlive its client
    }
    cVNQPClient::Deinit();
    m_iControllerIndex = -1;
}

bool cVNQPPlayerClient::Setup(std::int32_t playerIndex, cVNSimulator* simulator) {
    if (cVNQPClient::Setup(playerIndex, simulator) && m_pPlayer != nullptr) {
        const iInputServices* input = Service<iInputServices>::Get();
        // Without an input service the index is -1, which PromptPlayer takes as no controller to
        // rumble.
        m_iControllerIndex = input != nullptr ? input->GetControllerIndexFromPlayerIndex(playerIndex) : -1;
        m_pPlayer->SetPlayerType(ePT_Human);
    }
    return true;
}

// The sample is played for any player, even one without a controller. The rumble needs an index
// from 0 to 3.
void cVNQPPlayerClient::PromptPlayer(float seconds) {
    if (m_pPlayer != nullptr) {
        PlayPromptSample(*m_pPlayer, m_iControllerIndex);
    }
    if (m_iControllerIndex < 0 || m_iControllerIndex > 3) {
        return;
    }
    if (iInputServices* input = Service<iInputServices>::Get()) {
        input->DoRumble(m_iControllerIndex, seconds, kPromptRumble);
    }
}

// A button counts when both it and its Pressed flag are set. If several are pressed at once,
// Accept wins over Decline and Decline over Finish.
std::int32_t cVNQPPlayerClient::GetPlayerButtonPress() const {
    const iInputServices* input = Service<iInputServices>::Get();
    const sLocalGameInput* game = input != nullptr ? input->GetControllerGameInput(m_iControllerIndex) : nullptr;
    if (game == nullptr) {
        return kNoButton;
    }
    if (game->Accept && game->AcceptPressed) {
        return kButtonAccept;
    }
    if (game->Decline && game->DeclinePressed) {
        return kButtonDecline;
    }
    if (game->Finish && game->FinishPressed) {
        return kButtonFinish;
    }
    return kNoButton;
}

// Reduces the popup's result to the index of the button, 0 for the first and 1 for the second.
// Everything else, kNoChoice included, becomes -1 for no answer yet.
std::int32_t cVNQPPlayerClient::TakeChoice() const {
    iBoardSceneServices* board = Board();
    const std::int32_t result = board != nullptr ? board->GetChoicePopupResult() : iBoardSceneServices::kNoChoice;
    return result == 0 || result == 1 ? result : -1;
}

// Made to be called again and again with the same arguments. The first call opens the dialog and
// gives -1; later calls give -1 while it is up, and then the index of the button. The caller has
// to put m_iDialogBoxHandle back to -1 afterwards, or the next question is not shown.
std::int32_t cVNQPPlayerClient::Choice(std::uint32_t message, const char* yes, const char* no, const char16_t* second) {
    iBoardSceneServices* board = Board();
    if (m_iDialogBoxHandle == -1) {
        // The value is a mark that the question has been asked, not a handle from the board. It is
        // set even without a board, so the opening step is not repeated.
        m_iDialogBoxHandle = 1;
        if (board != nullptr) {
            SimPresentation::ClearGameMessage();
            const Locale::StringParam name(m_pPlayer->GetName());
            const Locale::StringParam other(second != nullptr ? second : u"");
            const Locale::Param* params[2] = {&name, &other};
            const char* buttons[2] = {yes, no};
            // The message gets one parameter, the player's name, or two when a second name is
            // given. The parameters are locals of this block, and params holds only pointers to
            // them.
            board->DisplayChoiceDialog(m_pPlayer, 0, message, buttons, 2, second != nullptr ? 2 : 1, params);
        }
        return -1;
    }
    if (board != nullptr && board->IsModalDialogUp()) {
        return -1;
    }
    return TakeChoice();
}

void cVNQPPlayerClient::SetSelectPromptText() {
    // A target with all bits set stands for the banker, and 0 to 3 for a seat. Any other value
    // leaves no receiver, and the text gets an empty name.
    const cVNBasePlayer* receiver =
        m_Request.targetPlayerID == static_cast<std::uint32_t>(-1)
            ? m_pGameState->GetBanker()
            : (m_Request.targetPlayerID < 4 ? m_pGameState->GetPlayer(m_Request.targetPlayerID) : nullptr);
    // The plural is written back into the request itself, so the tile selection that
    // GetPlayerInput starts later works with the same message. A rent of 2 properties changes it;
    // a rent of 1 does not.
    if (m_Request.message == eQPGM_OwesAPropertyInRent && m_pPlayer->m_iRentRemaining > 1) {
        m_Request.message = eQPGM_OwesPropertiesInRent;
    }
    using SimPresentation::MessageArg;
    // These messages take the number as their second argument, straight after the player's name.
    // The others have the receiver's name in between and the number third, so a message in the
    // wrong group would get its arguments in the wrong places.
    switch (m_Request.message) {
        case eQPGM_OwesAPropertyInTaxes:
        case eQPGM_OwesPropertiesInTaxes:
        case eQPGM_ZevaderizOdiveLoserTakesThree:
        case eQPGM_OwesAPropertyToTheBailiff:
        case eQPGM_OwesPropertiesToTheBailiff:
            SimPresentation::SetCurrentDialogMessage(
                m_Request.message,
                {MessageArg::Text(m_pPlayer->GetName()), MessageArg::Number(m_pPlayer->m_iRentRemaining)});
            break;
        default:
            SimPresentation::SetCurrentDialogMessage(m_Request.message,
                                                     {MessageArg::Text(m_pPlayer->GetName()),
                                                      MessageArg::Text(receiver != nullptr ? receiver->GetName() : u""),
                                                      MessageArg::Number(m_pPlayer->m_iRentRemaining)});
            break;
    }
}

bool cVNQPPlayerClient::InternalUpdate() {
    if (m_pPlayer == nullptr) {
        return true;
    }
    // Taken before the switch, because the cases below set the handle. It keeps each prompt from
    // being put up again on every update.
    const bool first = m_iDialogBoxHandle == -1;
    switch (m_CurrentTransaction) {
        case eVNT_QP_BeginRound:
            // While the text is not loaded the handle stays at -1, so the prompt is tried again on
            // the next update.
            if (first && gVantor.CheckChapterLocalisationLoaded()) {
                m_iDialogBoxHandle = 1;
                VantPrint(u"Press A to roll dice\n");
                SimPresentation::ShowGameMessage(m_pPlayer, eQPGM_PressAToRollDice,
                                                 {SimPresentation::MessageArg::Text(m_pPlayer->GetName())},
                                                 eVNGMPos_DICE_ROLL_SCREEN);
            }
            break;
        case eVNT_SelectProperty:
            if (first) {
                m_iDialogBoxHandle = 1;
                SetSelectPromptText();
            }
            break;
        case eVNT_MultiSelectProperties:
            // The dialog step lasts a single update before the picking of properties begins.
            if (m_eTransferState == eTS_ShowDialog) {
                m_eTransferState = eTS_PickProperties;
            }
            break;
        case eVNT_PickDice:
            // No dialog is opened for the dice. The handle is marked all the same, because
            // InternalEndCurrentTask does nothing while it is -1.
            m_iDialogBoxHandle = 1;
            break;
        case eVNT_Continue:
            if (first) {
                m_iDialogBoxHandle = 1;
                VantPrint(u"Press A to continue\n");
            }
            break;
        case eVNT_StealProperty:
            if (first) {
                // The result can be ignored, as the opening call gives -1. GetPlayerInput reads
                // the answer through TakeChoice, where the first button becomes 1 and the second
                // 0.
                Choice(eQPGM_BuildOrSteal, "$TAKE_PROPERTY", "$BUILD_HOUSES");
            }
            break;
        case eVNT_MoveAToken:
            if (first) {
                Choice(eQPGM_DoYouWantToMoveACounter, "$MOVE_COUNTER", "$SKIP");
            }
            break;
        case eVNT_QP_TradeProposed:
            if (first) {
                if (iBoardSceneServices* board = Board()) {
                    // The tile selection stops listening while the offer is on screen, so a press
                    // meant for the dialog does not pick a square.
                    board->SetTileSelectionInputs(false);
                }
                const cVNPlayerState* proposer = m_TradeRequest.sourcePlayerID < 4
                                                     ? m_pGameState->GetPlayer(m_TradeRequest.sourcePlayerID)
                                                     : nullptr;
                Choice(eQPGM_TradingDoYouWantToTrade, "$TRADING_DEAL", "$TRADING_NO_DEAL",
                       proposer != nullptr ? proposer->GetName() : u"");
            }
            break;
        case eVNT_RollDiceForPriority:
            if (first && gVantor.CheckChapterLocalisationLoaded()) {
                m_iDialogBoxHandle = 1;
                SimPresentation::ShowGameMessage(m_pPlayer, eQPGM_ZevaderizOdivePlayerRollDice,
                                                 {SimPresentation::MessageArg::Text(m_pPlayer->GetName())},
                                                 eVNGMPos_DICE_ROLL_SCREEN);
            }
            break;
        default:
            break;
    }
    UpdatePromptPlayer();
    return true;
}

std::int32_t cVNQPPlayerClient::GetPlayerInput() {
    iBoardSceneServices* board = Board();
    // No input is taken while a modal dialog is up, whatever the transaction.
    if (m_pPlayer == nullptr || (board != nullptr && board->IsModalDialogUp())) {
        return -1;
    }
    std::int32_t decision = -1;
    switch (m_CurrentTransaction) {
        case eVNT_PickDice:
            if (board == nullptr) {
                break;
            }
            // The result is taken before a new selection is considered. In the other order, a
            // selection that had just closed with a result would be opened again.
            decision = board->TakeDieSelectionResult();
            if (decision == -1 && !board->IsDieSelectionActive()) {
                board->StartDieSelection(m_pPlayer);
            }
            break;
        case eVNT_QP_BeginRound:
        case eVNT_Continue:
        case eVNT_RollDiceForPriority:
            // Any of the three buttons will do here, so Decline rolls or continues just as Accept
            // does.
            decision = GetPlayerButtonPress() != kNoButton ? 1 : -1;
            break;
        case eVNT_SelectProperty:
            // The number left is what was asked for less what has been transferred: 3 asked and 1
            // transferred leaves 2 for the reminder.
            decision = DoTileSelecting(
                m_Request.message, static_cast<std::int32_t>(m_Request.numPropertiesToPick) - m_iNumTransferProperties);
            if (decision != -1) {
                EndTileSelection();
            }
            break;
        case eVNT_QP_TradeProposed:
        case eVNT_StealProperty:
        case eVNT_MoveAToken:
            // The popup is read only once the question has been marked as put up. With the handle
            // at -1, a result there could not belong to this task.
            if (m_iDialogBoxHandle != -1) {
                const std::int32_t choice = TakeChoice();
                // Button order and decision run opposite ways: the first button, at 0, is the yes
                // and gives 1, and the second gives 0. With no button pressed the decision stays
                // at -1.
                decision = choice == 0 ? 1 : (choice == 1 ? 0 : -1);
            }
            break;
        default:
            break;
    }
    // A decision of 0 is an answer too, so the task is closed for everything but -1.
    if (decision != -1) {
        InternalEndCurrentTask();
    }
    return decision;
}

// Tile selection

void cVNQPPlayerClient::StartSelection(const sPropertyChoiceInfo& info, const bool multiSelect) {
    // The tiles are copied into m_pOffered because callers build their lists on the stack, while
    // Offers needs them on later calls. Tiles beyond kMaxList * 2 are dropped.
    m_iNumOffered = 0;
    for (std::int32_t i = 0; i < info.m_NumProperties && m_iNumOffered < kMaxList * 2; ++i) {
        m_pOffered[m_iNumOffered++] = info.m_ppProperties[i];
    }
    iBoardSceneServices* board = Board();
    if (board == nullptr) {
        return;
    }
    if (multiSelect) {
        // The last argument is true outside a trade and false within one. GetTradeProperty
        // therefore has to set m_eTradeState before it comes here.
        board->StartMultiTileSelection(m_pPlayer, info.m_TargetPlayer, m_iNumOffered, m_pOffered,
                                       m_eTradeState == eTS_None);
    } else {
        board->StartTileSelection(m_pPlayer, info.m_TargetPlayer, m_iNumOffered, m_pOffered, true);
    }
}

// Guards against results that are not on offer. A negative position, such as the -1 for no result,
// is refused before the list is searched.
bool cVNQPPlayerClient::Offers(const std::int32_t position) const {
    for (std::int32_t i = 0; position >= 0 && i < m_iNumOffered; ++i) {
        if (static_cast<std::int32_t>(m_pOffered[i]->m_TileID) == position) {
            return true;
        }
    }
    return false;
}

// Turns the tile numbers of the request into tiles, leaving out numbers of 40 and above: 5, 40 and
// 12 give two tiles. The list belongs to the caller and needs room for kMaxList tiles; the
// returned value points into it and must not outlive it.
sPropertyChoiceInfo cVNQPPlayerClient::RequestedChoice(cVNTile** list) const {
    std::int32_t count = 0;
    for (std::uint32_t i = 0; i < m_Request.numProperties && count < kMaxList; ++i) {
        if (m_Request.tile[i] < 40u) {
            list[count++] = m_pGameState->GetTile(static_cast<std::int32_t>(m_Request.tile[i]));
        }
    }
    return sPropertyChoiceInfo{static_cast<std::int32_t>(m_Request.targetPlayerID), count, list};
}

// Opens the selection when none is active and polls it otherwise. It returns -1 until an offered
// square has been picked.
std::int32_t cVNQPPlayerClient::DoTileSelecting(const std::uint32_t message, const std::int32_t numberLeft) {
    iBoardSceneServices* board = Board();
    if (board == nullptr) {
        return -1;
    }
    if (board->IsTileSelectionActive()) {
        const std::int32_t result = board->TakeTileSelectionResult();
        // The property card goes for any picked square, even one that turns out not to be on
        // offer.
        if (result >= 0) {
            if (iScreensServices* screens = SimPresentation::Screens()) {
                screens->DestroyPropInfo();
            }
        }
        if (Offers(result)) {
            ClearReminder();
            return result;
        }
    }
    // Nothing yet, or a square that was not offered: the selection goes on.
    m_iPreviousMessage = static_cast<std::int32_t>(message);
    // The message and the number must be stored before DisplayReminder, which builds its text from
    // both.
    m_iNumPropertiesLeftToPick = numberLeft;
    // Asked again, because the selection may have closed with the result just taken. A refused
    // square then opens a new selection in the same call.
    if (!board->IsTileSelectionActive()) {
        cVNTile* list[kMaxList] = {};
        StartSelection(RequestedChoice(list), false);
        DisplayReminder();
    }
    return -1;
}

void cVNQPPlayerClient::BeginTileSelection(const sPropertyChoiceInfo* info) {
    iBoardSceneServices* board = Board();
    if (board != nullptr && board->IsTileSelectionActive()) {
        // An open selection is left as it is, so this can be called repeatedly without losing what
        // has been picked.
        return;
    }
    // The flag is cleared once the camera has switched, so one request moves the camera once.
    if (board != nullptr && mbForceCameraSwitch) {
        board->ChangeToOverheadCamera(false, false, -1);
        mbForceCameraSwitch = false;
    }
    // Several properties, or the trade: the selection stays up until the client closes it.
    cVNTile* list[kMaxList] = {};
    StartSelection(info != nullptr ? *info : RequestedChoice(list), true);
    // A trade has no set number of properties to pick, so it gets no reminder.
    if (m_CurrentTransaction != eVNT_QP_StartClientTrading) {
        m_iPreviousMessage = static_cast<std::int32_t>(m_Request.message);
        m_iNumPropertiesLeftToPick = static_cast<std::int32_t>(m_Request.numPropertiesToPick);
        DisplayReminder();
    }
}

// Polls the open multiple selection. It gives kSelectionDone when nothing is left, an offered
// square when one was picked, and -1 otherwise. A trade passes -1 for the number left, so it does
// not end by count, and SetupReminder turns that value away.
std::int32_t cVNQPPlayerClient::ProcessTileSelection(std::int32_t numberLeft) {
    iBoardSceneServices* board = Board();
    if (board != nullptr) {
        board->SetTileSelectionInputs(true);
    }
    if (numberLeft == 0) {
        return kSelectionDone;
    }
    // The text is rebuilt only when the number changes, as when it falls from 3 to 2 after a pick.
    if (numberLeft != m_iNumPropertiesLeftToPick) {
        m_iNumPropertiesLeftToPick = numberLeft;
        (void)SetupReminder();  // the open reminder takes the new count
    }
    const std::int32_t result = board != nullptr ? board->TakeTileSelectionResult() : -1;
    return Offers(result) ? result : -1;
}

void cVNQPPlayerClient::EndTileSelection() {
    if (iBoardSceneServices* board = Board()) {
        board->ResetAllTransferTags();
        board->CloseTileSelection();
    }
    ClearReminder();
}

// Reminders

void cVNQPPlayerClient::ClearReminder() {
    if (iBoardSceneServices* board = Board()) {
        board->ClearReminder();
    }
    // With the number at -1, SetupReminder refuses to build a text, so no reminder can come back
    // until a new selection stores its own.
    m_iPreviousMessage = -1;
    m_iNumPropertiesLeftToPick = -1;
}

void cVNQPPlayerClient::DisplayReminder() {
    if (SetupReminder()) {
        if (iBoardSceneServices* board = Board()) {
            board->DisplayReminder();
        }
    }
}

// Chooses the reminder from the message that started the selection, the target of the request and
// the number left. It returns false when no number is set, and DisplayReminder then shows nothing.
bool cVNQPPlayerClient::SetupReminder() {
    const std::int32_t left = m_iNumPropertiesLeftToPick;
    if (left < 0) {
        return false;
    }
    const std::int32_t previous = m_iPreviousMessage;
    const std::int32_t target = static_cast<std::int32_t>(m_Request.targetPlayerID);
    std::int32_t message = 0;
    const cVNBasePlayer* second = nullptr;
    if (target == -1) {  // paying the bank
        if (previous == eQPGM_GenericOweSinglePropertyToTheBanker) {
            message = previous;
        } else {
            // A number of 0 takes the singular text as well as 1; the plural starts at 2.
            message = left <= 1 ? eQPGM_GenericOwesPropertiesToTheBankerSingular
                                : eQPGM_GenericOwesPropertiesToTheBankerPlural;
        }
    } else {
        second = target >= 0 && target < 4 ? m_pGameState->GetPlayer(static_cast<std::uint32_t>(target)) : nullptr;
        // The first group keeps its own message as the reminder. The second changes to a text
        // about taking properties, and the rest to one about owing them, both by the number left.
        switch (previous) {
            case eQPGM_PassedGoChooseAProperty:
            case eQPGM_LandedOnZiruruPickAPropertyToSteal:
            case eQPGM_ZevaderizOdiveLoserStealsVantor:
            case eQPGM_BuildAHouse:
            case eQPGM_SelectACounter:
            case eQPGM_SelectADestination:
                message = previous;
                break;
            case eQPGM_ZevaderizOdiveLoserStealsFromEach:
            case eQPGM_ZevaderizOdiveLoserTakesThree:
                message = left <= 1 ? eQPGM_GenericTakePropertiesSingular : eQPGM_GenericTakePropertiesPlural;
                break;
            default:
                message = left <= 1 ? eQPGM_GenericOwesPropertiesSingular : eQPGM_GenericOwesPropertiesPlural;
                break;
        }
    }
    using SimPresentation::MessageArg;
    return SimPresentation::SetupReminder(m_pPlayer, static_cast<std::uint32_t>(message),
                                          {MessageArg::Text(m_pPlayer->GetName()), MessageArg::Number(left),
                                           MessageArg::Text(second != nullptr ? second->GetName() : u"")});
}

// Confirmations

// The square pick stops taking presses and the property card goes, so that the question stands alone.
void cVNQPPlayerClient::QuietenSelection() {
    if (iBoardSceneServices* board = Board()) {
        board->SetTileSelectionInputs(false);
    }
    if (iScreensServices* screens = SimPresentation::Screens()) {
        screens->HidePropInfo();
    }
}

std::int32_t cVNQPPlayerClient::SureChoice(const std::uint32_t message) {
    // The handle is still -1 only on the first call, before Choice marks it, so the selection is
    // quietened once and not on every poll.
    if (m_iDialogBoxHandle == -1) {
        QuietenSelection();
    }
    return Choice(message, "$YES_IM_SURE", "$NO_NOT_SURE");
}

// Polled until the player answers. The wording depends on whose property is moving and whether it
// has houses; with no current property the general question is used.
void cVNQPPlayerClient::ConfirmTransferChoice() {
    std::uint32_t message = eQPGM_TransferAreYouSure;
    if (m_iCurrentTransferProperty >= 0) {
        const cVNTile* tile = m_pGameState->GetTile(m_iCurrentTransferProperty);
        const auto* property = static_cast<const cVNPropertyTile*>(tile);
        // Houses are named only when a single property is moving. With two or more the text speaks
        // of properties, even if the current one is built on.
        const bool built = property->m_PropertyCondition > 0 && m_iNumTransferProperties == 1;
        if (property->m_pOwnedPlayer == m_pPlayer) {
            const cVNTile* square = m_pGameState->GetCurrentlyProcessingTile();
            // On the eTT_Ziruru square, choosing one's own property means building on it, so it is
            // not called giving.
            message = square != nullptr && square->m_TileType == eTT_Ziruru ? eQPGM_VerifyBuildHouses
                      : built                                               ? eQPGM_VerifyGiveHouses
                                                                            : eQPGM_VerifyGiveProperties;
        } else {
            message = built ? eQPGM_VerifyTakeHouses : eQPGM_VerifyTakeProperties;
        }
    }
    const std::int32_t answer = SureChoice(message);
    if (answer == 0) {
        VantPrint(u"Transfer Confirmed\n");
        SimPresentation::ClearGameMessage();
        m_eTransferState = eTS_Confirmed;
    } else if (answer == 1) {
        VantPrint(u"Transfer refused\n");
        SimPresentation::ClearGameMessage();
        if (iBoardSceneServices* board = Board()) {
            // A refusal starts the pick over: the tags are taken off the board, the count goes
            // back to 0 and the reminder returns. The handle is reset as well, so that the next
            // confirmation opens a new dialog.
            board->ResetAllTransferTags();
        }
        DisplayReminder();
        m_eTransferState = eTS_ModifyProperties;
        m_iNumTransferProperties = 0;
        m_iDialogBoxHandle = -1;
    }
}

// Unlike ConfirmTransferChoice, a refusal here keeps the transfer tags and the count, and just one
// step is taken back. Both answers bring the reminder back and free the handle for the next
// question.
void cVNQPPlayerClient::ConfirmHousesPickedChoice() {
    const cVNTile* tile = m_pGameState->GetTile(m_iCurrentTransferProperty);
    const bool own = static_cast<const cVNPropertyTile*>(tile)->m_pOwnedPlayer == m_pPlayer;
    const std::int32_t answer = SureChoice(own ? eQPGM_VerifyGiveHouses : eQPGM_VerifyTakeHouses);
    if (answer == 0) {
        VantPrint(u"Transfer Confirmed\n");
        SimPresentation::ClearGameMessage();
        DisplayReminder();
        m_eTransferState = eTS_HousesPickedConfirmed;
        m_iDialogBoxHandle = -1;
    } else if (answer == 1) {
        VantPrint(u"Transfer refused\n");
        SimPresentation::ClearGameMessage();
        DisplayReminder();
        m_eTransferState = eTS_ModifyProperties;
        m_iDialogBoxHandle = -1;
    }
}

// Trading

void cVNQPPlayerClient::ConfirmTradeBeginChoice() {
    // The set-up runs on the first call alone. The handle is marked inside Choice below, so this
    // test has to stand before it.
    if (m_iDialogBoxHandle == -1) {
        QuietenSelection();
        if (iBoardSceneServices* board = Board()) {
            board->ChangeToOverheadCamera(true, false, -1);
        }
    }
    const std::int32_t answer = Choice(eQPGM_TradingBeginTrading, "YES", "NO");
    if (answer == 0) {
        SimPresentation::ClearGameMessage();
        m_eTradingState = eTRS_PickTargetPlayer;
        m_iDialogBoxHandle = -1;
    } else if (answer == 1) {
        // A no ends the whole trade: the end message is sent, the task is closed and the player
        // selection is taken down.
        SimPresentation::ClearGameMessage();
        SendEndTradingMessage();
        EndCurrentTask();
        if (iBoardSceneServices* board = Board()) {
            board->ClosePlayerSelection();
        }
        m_iDialogBoxHandle = -1;
    }
}

std::int32_t cVNQPPlayerClient::GetTradeTargetPlayer() {
    iBoardSceneServices* board = Board();
    if (m_pPlayer == nullptr || board == nullptr || board->IsModalDialogUp()) {
        return -1;
    }
    // The result is taken before the selection is tested for being active, so a finished choice is
    // returned and not followed by a new selection.
    const std::int32_t result = board->TakePlayerSelectionResult();
    if (result != -1) {
        board->ClosePlayerSelection();
        InternalEndCurrentTask();
        return result;
    }
    if (!board->IsPlayerSelectionActive()) {
        std::int32_t seats[4] = {};
        std::int32_t count = 0;
        for (std::uint32_t seat = 0; seat < m_pGameState->GetNumPlayers(); ++seat) {
            const cVNPlayerState* other = m_pGameState->GetPlayer(seat);
            // Only players with something to trade are offered, and not the player asking. The
            // count can be 0, in which case the selection opens without a seat.
            if (other != m_pPlayer && other->CalcNumUnlockedOwnedProperties() > 0) {
                seats[count++] = static_cast<std::int32_t>(seat);
            }
        }
        // The partner screen reads its client from the accounts record and reports its choice through the
        // trading record: without these it disables this player's pointer and never reports a partner.
        cFeAccountsRecords::smAccountsData.Initialise(this);
        cFeTradingRecords::smTradingData.Clear();
        board->StartPlayerSelection(m_pPlayer, seats, count);
    }
    return -1;
}

// The first call opens the selection and returns -1. Later calls follow m_eTradeState: a picked
// square while the trade is in progress, kProposeTrade once it is proposed, and kStopTrading in
// any other state or without a board.
std::int32_t cVNQPPlayerClient::GetTradeProperty(std::int32_t targetPlayer) {
    iBoardSceneServices* board = Board();
    if (board == nullptr) {
        return kStopTrading;
    }
    if (!board->IsTileSelectionActive()) {
        m_eTradeState = eTS_InProgress;
        cVNTile* list[kMaxList * 2] = {};
        std::int32_t count = 0;
        m_pPlayer->GetUnlockedProperties(list, count);
        if (targetPlayer >= 0 && targetPlayer < 4) {
            std::int32_t more = 0;
            // The partner's properties are written behind the player's own, with a count of their
            // own. With 3 own properties they start at index 3, and 2 of them make 5 in all.
            m_pGameState->GetPlayer(static_cast<std::uint32_t>(targetPlayer))
                ->GetUnlockedProperties(list + count, more);
            count += more;
        }
        const sPropertyChoiceInfo info{0, count, list};
        BeginTileSelection(&info);
        cFeQVEditionTradeRecords::s_pClient = this;
        return -1;
    }
    switch (m_eTradeState) {
        case eTS_InProgress:
            return ProcessTileSelection(-1);
        case eTS_Proposed:
            return kProposeTrade;
        default:
            return kStopTrading;
    }
}

void cVNQPPlayerClient::CancelTradeState() {
    SendEndTradingMessage();
    EndCurrentTask();
    if (iBoardSceneServices* board = Board()) {
        board->ClosePlayerSelection();
    }
}

// Does its work only when something was put up for the task. The trade state is reset along with
// the handle, so a finished task leaves no trade in progress.
void cVNQPPlayerClient::InternalEndCurrentTask() {
    if (m_iDialogBoxHandle != -1) {
        SimPresentation::ClearGameMessage();
        m_iDialogBoxHandle = -1;
        m_eTradeState = eTS_None;
    }
}

void cVNQPPlayerClient::Resign() {
    ClearReminder();
    if (iBoardSceneServices* board = Board()) {
        board->CloseTileSelection();
        board->CloseDieSelection();
        // The message on screen belongs to the player whose turn it is, so a player who resigns
        // out of turn leaves it and its pause alone.
        if (m_pGameState != nullptr && m_pPlayer != nullptr &&
            m_pGameState->GetCurrentPlayerIdx() == m_pPlayer->GetPlayerID()) {
            board->ClearGameMessage();
            board->ClearMessagePause();
        }
    }
    InternalEndCurrentTask();
}

}  // namespace Vant
