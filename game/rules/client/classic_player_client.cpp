/*
 * Runs one person's seat through the current task in two halves. InternalUpdate puts up the
 * prompt, once per task, and GetPlayerInput reads the answer, giving -1 while the person is still
 * deciding. m_iDialogBoxHandle links them: -1 means a prompt is still due, 1 that it has been
 * shown, and a decision sets it back through InternalEndCurrentTask. Accounts and trading span
 * many ticks instead, so AccountsTurn steps m_AccountsSubState along while the shared
 * cFeAccountsRecords and cFeTradingRecords data hold what the screens work on. The board scene,
 * screens, input, sound and save services are looked up at each use and may be absent.
 */
#include "game/rules/client/classic_player_client.h"

#include <initializer_list>

#include "audio/game/game_sound_services.h"
#include "framework/services/input_services.h"
#include "game/rules/board/tile.h"
#include "game/rules/classic/classic_game_state.h"
#include "game/rules/classic/scene_card.h"
#include "game/rules/client/prompt_sample.h"
#include "game/rules/format/locale.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/services/board_scene_services.h"
#include "game/rules/services/screens_services.h"
#include "game/rules/vantor.h"
#include "save/save_services.h"

namespace Vant {

namespace player_client_detail {

// Pop-up ids for ShowTutorial; the same number picks the pop-up to display and the profile flag
// that records it as shown.
constexpr std::uint32_t kAccountsInstruction = 36;
constexpr std::uint32_t kTradingInstruction = 37;

// May return null, so callers test the pointer at each use rather than keeping it.
iBoardSceneServices* Board() {
    return Service<iBoardSceneServices>::Get();
}
iScreensServices* Screens() {
    return Service<iScreensServices>::Get();
}

// The next choice of the message box, consumed.
std::int32_t TakeChoice() {
    // Without a board the answer is kNoChoice, which the callers have to tell apart from a button
    // index such as 0 or 1.
    iBoardSceneServices* board = Board();
    return board != nullptr ? board->GetChoicePopupResult() : iBoardSceneServices::kNoChoice;
}

void ClearMessagePause() {
    if (iBoardSceneServices* board = Board()) {
        board->ClearMessagePause();
    }
}

// True while an event or a message pauses the scene. With no board it is false, just as CameraIdle
// is then true, so a missing scene does not stall the steps that wait on these tests.
bool SceneHeld() {
    iBoardSceneServices* board = Board();
    return board != nullptr && (board->IsPausedForEvent() || board->IsPausedForMessage());
}

bool ActionRuns() {
    iBoardSceneServices* board = Board();
    return board != nullptr && board->IsActionActive();
}

bool CameraIdle() {
    iBoardSceneServices* board = Board();
    return board == nullptr || board->IsCameraIdle();
}

// A button's place in the list is the choice index GetPlayerInput later decodes, so reordering the
// labels of a task means changing its mapping there too. The list and the parameters live only in
// the caller's frame and are passed on as plain pointers.
void ShowChoice(cVNPlayerState* player, std::int32_t titleBar, std::uint32_t message,
                std::initializer_list<const char*> buttons, std::uint32_t numParams = 0,
                const Locale::Param* const* params = nullptr) {
    if (iBoardSceneServices* board = Board()) {
        board->DisplayChoiceDialog(player, titleBar, message, buttons.begin(),
                                   static_cast<std::int32_t>(buttons.size()), numParams, params);
    }
}

// A line of the presenter's heard as a question is put; nothing waits on it.
void Say(const BrimboAudio::AudioHash& line) {
    if (iGameSoundServices* sounds = Service<iGameSoundServices>::Get()) {
        sounds->PlaySpeech(&line);
    }
}

// The tutorial pop-up, once per profile.
void ShowTutorial(cVNPlayerState* player, std::uint32_t popup) {
    iSaveServices* save = Service<iSaveServices>::Get();
    cVantorProfile* profile = save != nullptr ? save->GetSlot() : nullptr;
    // With no profile there is nowhere to remember the pop-up, so it is skipped rather than shown
    // each time.
    if (profile == nullptr || profile->mMetaGame.mbfShownPopups.IsShown(popup)) {
        return;
    }
    if (iBoardSceneServices* board = Board()) {
        board->DisplayGamePopup(popup, player, -1);
    }
    profile->mMetaGame.mbfShownPopups.SetShown(popup);
}

}  // namespace player_client_detail

using namespace player_client_detail;

bool cVNCPlayerClient::Init() {
    cVNCClient::Init();
    m_iDialogBoxHandle = -1;
    m_WaitingForTimer = false;
    return true;
}

bool cVNCPlayerClient::Init(cVNClient* previous) {
    // Deinit comes first, so this seat lets go of its old state and its controller index returns
    // to -1 before the base takes over from the previous client.
    Deinit();
    cVNCClient::Init(previous);
    m_iDialogBoxHandle = -1;
    if (m_pPlayer != nullptr) {
        m_pPlayer->SetPlayerType(ePT_Human);
    }
    return true;
}

void cVNCPlayerClient::Deinit() {
    cVNCClient::Deinit();
    m_iControllerIndex = -1;
}

bool cVNCPlayerClient::Setup(std::int32_t playerIndex, cVNSimulator* simulator) {
    if (cVNCClient::Setup(playerIndex, simulator)) {
        const iInputServices* input = Service<iInputServices>::Get();
        // Only seats 0 to 3 are looked up. Any other seat, a missing input service or a negative
        // answer ends as -1, the one value that stands for no controller.
        m_iControllerIndex = playerIndex >= 0 && playerIndex < 4 && input != nullptr
                                 ? input->GetControllerIndexFromPlayerIndex(playerIndex)
                                 : -1;
        if (m_iControllerIndex < 0) {
            m_iControllerIndex = -1;
        }
        // Relies on a successful base Setup having filled m_pPlayer, as there is no null test
        // here.
        m_pPlayer->SetPlayerType(ePT_Human);
    }
    return true;
}

// Reports at most one button per call. When several are newly pressed in the same tick the order
// of the tests decides: Accept before Decline, Decline before Finish.
std::int32_t cVNCPlayerClient::GetPlayerButtonPress() const {
    const iInputServices* input = Service<iInputServices>::Get();
    const sLocalGameInput* game = input != nullptr ? input->GetControllerGameInput(m_iControllerIndex) : nullptr;
    if (game == nullptr) {
        return kNoButton;
    }
    // Both flags are required, so a button that is merely held down does not count as another
    // press.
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

void cVNCPlayerClient::ShowRollPrompt() {
    VantPrint(u"Press A to roll dice\n");
    if (iBoardSceneServices* board = Board()) {
        const Locale::StringParam name(m_pPlayer->GetName());
        const Locale::Param* params[1] = {&name};
        board->DisplayGameMessage(eVNGMPos_DICE_ROLL_SCREEN, m_pPlayer, kMsgPressAToRollDice, 1, params);
        board->EnableDiceShaking(m_pPlayer->GetPlayerID());
    }
    // Set even when there is no board to show the message on; otherwise the prompt would be
    // attempted again on every update.
    m_iDialogBoxHandle = 1;
}

// True after a first or second double, with the player still in the game and neither in jail nor
// marked as having been there. A third double fails the count test: 2 passes, 3 does not.
// ShowTaskPrompt uses this just to word the accounts question.
bool cVNCPlayerClient::MayRollAgain() const {
    const ePlayerStatus status = m_pPlayer->GetPlayerStatus();
    return m_pPlayer->WasDoubleRolled() && m_pPlayer->GetNumDoublesRolled() < 3 && status != ePS_Inactive &&
           status != ePS_Bankrupt && !m_pPlayer->m_bInJail && status != ePS_InJail && !m_pPlayer->m_bWasInJail;
}

// Called on each update until the handle is set. A case that returns early, because the camera
// moves or the text is not loaded, is therefore tried again next time, while a case that breaks
// reaches the last line and is shown once.
void cVNCPlayerClient::ShowTaskPrompt() {
    switch (m_CurrentTransaction) {
        case eVNT_C_BeginRound:
            // A jailed player gets no roll prompt, since GetPlayerInput answers the start of the
            // round for them at once.
            if (m_pPlayer->GetPlayerStatus() == ePS_InJail || !gVantor.CheckChapterLocalisationLoaded() ||
                !CameraIdle()) {
                return;
            }
            // The first pass that gets here starts a half-second pause; later passes show the
            // prompt once the timer has stopped.
            if (!m_WaitingForTimer) {
                m_WaitingForTimer = true;
                m_Timer.Start(0.5f);
            } else if (!m_Timer.IsRunning()) {
                ShowRollPrompt();
            }
            return;
        case eVNT_RollDiceForIntroPrompt:
            ShowRollPrompt();
            return;
        case eVNT_RollDiceForFinePrompt:
            if (CameraIdle()) {
                ShowRollPrompt();
            }
            return;
        case eVNT_BuyProperty: {
            // The remainder keeps the square within 0 to 39. The cast below it is unchecked, so a
            // buy task must name a property square.
            const cVNTile* tile = m_pGameState->GetTile(static_cast<std::int32_t>(RequestWord() % 40));
            const auto* property = static_cast<const cVNPropertyTile*>(tile);
            VantPrint(u"Do you want to buy %s?\n", tile->GetName());
            ClearMessagePause();
            // Decides the second label only: with 100 in hand and a price of 120 it reads
            // Accounts, with 120 it reads Buy. Either way that button is choice 1 and gives
            // decision 1.
            const bool canPay = m_pPlayer->GetMoney() >= property->m_Value;
            const Locale::StringParam name(tile->GetName());
            const Locale::MoneyParam price(property->m_Value);
            const Locale::Param* params[2] = {&name, &price};
            ShowChoice(m_pPlayer, TitleBarType::Default, kMsgBuyProperty, {"Auction", canPay ? "Buy" : "Accounts"}, 2,
                       params);
            // The line is spoken only if the player can pay and the banker still holds the
            // property, as it speaks of buying or auctioning.
            if (canPay && property->m_pOwnedPlayer == m_pGameState->GetBanker()) {
                Say(Sounds::Voice::Classic::LandOn::UnownedProperty::BuyOrAuction);
            }
            break;
        }
        case eVNT_UseGetOutOfJailFree:
            VantPrint(u"Use card to leave jail?\n");
            ShowChoice(m_pPlayer, TitleBarType::GetOutOfJail, kMsgGetOutOfJail,
                       {"CLA_Pay_Bail", "CLA_Roll_Dice", "CLA_Use_Card"});
            Say(Sounds::Voice::Classic::InJail::Choose);
            break;
        case eVNT_PayFine:
            VantPrint(u"Pay to leave jail?\n");
            ShowChoice(m_pPlayer, TitleBarType::GetOutOfJail, kMsgGetOutOfJail, {"CLA_Pay_Bail", "CLA_Roll_Dice"});
            Say(Sounds::Voice::Classic::InJail::Choose);
            break;
        case eVNT_UseGetOutOfJailFreeTimeUp:
            VantPrint(u"Use card to leave jail?\n");
            ShowChoice(m_pPlayer, TitleBarType::GetOutOfJail, kMsgLastTurnOutOfJailOptions,
                       {"CLA_Use_Card", "CLA_Pay_Bail"});
            Say(Sounds::Voice::Classic::InJail::Choose);
            break;
        case eVNT_PayFineTimeUp:
            VantPrint(u"Pay to leave jail?\n");
            ShowChoice(m_pPlayer, TitleBarType::GetOutOfJail, kMsgLastTurnOutOfJailBail, {"CLA_Pay_Bail"});
            Say(Sounds::Voice::Classic::InJail::Choose);
            break;
        case eVNT_ChooseAccounts:
            VantPrint(MayRollAgain() ? u"Accounts or roll again?\n" : u"Accounts or next turn?\n");
            ClearMessagePause();
            ShowChoice(m_pPlayer, TitleBarType::Default, kMsgChooseAccounts,
                       {"Accounts", MayRollAgain() ? "Rollagain" : "Nextturn"});
            break;
        default:
            return;
    }
    m_iDialogBoxHandle = 1;
}

void cVNCPlayerClient::InternalUpdate() {
    // Ticked before the player test and whatever the task is, because ShowTaskPrompt only polls
    // IsRunning and does not advance the timer itself.
    m_Timer.Update();
    if (m_pPlayer == nullptr) {
        return;
    }
    // eVNT_NumTransactions marks that no task is set, so what is left is a small dialog of this
    // player's to time out.
    if (m_CurrentTransaction == eVNT_NumTransactions) {
        if (iScreensServices* screens = Screens()) {
            screens->TimeOutSmallDialogFor(m_pPlayer->GetPlayerID(), 500);
        }
    } else if (m_iDialogBoxHandle == -1) {
        ShowTaskPrompt();
    }
    UpdatePromptPlayer();
}

// Maps the person's answer to the task's decision number. A result of -1 leaves the task open for
// the next tick; any other value first takes the prompt down. While a modal dialog is up no input
// is read, so a press meant for that dialog does not answer the task as well.
std::int32_t cVNCPlayerClient::GetPlayerInput() {
    iBoardSceneServices* board = Board();
    if (m_pPlayer == nullptr || (board != nullptr && board->IsModalDialogUp())) {
        return -1;
    }
    std::int32_t decision = -1;
    switch (m_CurrentTransaction) {
        case eVNT_C_BeginRound:
            // A new round starts with no accounts turn under way and an empty record, so nothing
            // from the last turn reaches the next accounts screen.
            m_AccountsSubState = EAS_None;
            cFeAccountsRecords::smAccountsData.Clear();
            decision = m_pPlayer->GetPlayerStatus() == ePS_InJail || GetPlayerButtonPress() == kButtonAccept ? 1 : -1;
            break;
        case eVNT_RollDiceForIntroPrompt:
            decision = GetPlayerButtonPress() == kButtonAccept ? 1 : -1;
            break;
        case eVNT_RollDiceForFinePrompt:
            decision = GetPlayerButtonPress() != kNoButton ? 1 : -1;
            break;
        case eVNT_BuyProperty: {
            const std::int32_t choice = TakeChoice();
            decision = choice == 0 ? 0 : choice == 1 ? 1 : -1;
            break;
        }
        case eVNT_UseGetOutOfJailFree:
        case eVNT_PayFine:
        case eVNT_UseGetOutOfJailFreeTimeUp:
        case eVNT_PayFineTimeUp: {
            const std::int32_t choice = TakeChoice();
            // The first button gives 1 and the second 0. A choice of -1 becomes decision 2 here,
            // although for the buy and accounts questions it leaves the task undecided.
            decision = choice == 0 ? 1 : choice == 1 ? 0 : choice == -1 ? 2 : -1;
            break;
        }
        case eVNT_ChooseAccounts: {
            const std::int32_t choice = TakeChoice();
            decision = choice == 0 ? 1 : choice == 1 ? 0 : -1;
            break;
        }
        case eVNT_NewBid:
            if (!cFeAuction::smAuctionData.mbTurnBased) {
                // In an auction without turns the highest bidder answers 0 without being asked, so
                // they do not bid against themselves.
                if (m_pGameState->GetCurrentAuctionInfo().iHighestBidder == m_pPlayer->GetPlayerID()) {
                    decision = 0;
                } else {
                    const std::int32_t button = GetPlayerButtonPress();
                    decision = button == kButtonAccept ? 1 : button == kButtonDecline ? 0 : -1;
                }
            } else {
                const std::int32_t result = cFeAuctionTurnBased::ms_Result;
                decision = result == 1 ? 1 : result == 2 ? 0 : -1;
                // Cleared once read, so that one result cannot answer the next bid task too.
                cFeAuctionTurnBased::ms_Result = 0;
            }
            break;
        case eVNT_SendTradeOffer: {
            TransactionHelper::sCTradeOffer offer;
            if (!TransactionHelper::GetMessage(m_CurrentPacket.pData, m_CurrentPacket.uiSize, offer)) {
                break;
            }
            // An accepted offer, or a message that is not an offer, needs no answer from the
            // person: the client returns to the accounts task and decides 1 at once. Only an open
            // offer goes on to the trading screen.
            if (offer.bAccept != 0 || offer.bOffer == 0) {
                m_CurrentTransaction = eVNT_Accounts;
                m_AccountsSubState = EAS_BuyHouses;
                decision = 1;
            } else {
                cTradingData& trading = cFeTradingRecords::smTradingData;
                trading.Clear();
                // The offer is turned round to the receiver's view: the players and the two
                // property lists change places and the amounts change sign. An offer from seat 2
                // to seat 0 with Money 50 is entered as 0, 2 and -50.
                trading.Initialise(static_cast<std::int32_t>(offer.ToPlayerID),
                                   static_cast<std::int32_t>(offer.FromPlayerID), offer.WantPropertyList,
                                   offer.GivePropertyList, -offer.Money, -offer.NumGOJ, this);
                cAccountsData& accounts = cFeAccountsRecords::smAccountsData;
                accounts.Clear();
                // Must follow Clear. AccountsTurn reads this flag to choose the trading pop-up and
                // to leave out the start-accounts event.
                accounts.mbTradingMode = true;
                accounts.mTradingPlayerID = -1;
                accounts.mPropertyList = cVNC_PropertyList{};
                ClearMessagePause();
                m_AccountsSubState = EAS_None;
                // The decision stays -1, so the offer is not answered yet; later ticks go to
                // AccountsTurn with the trade loaded.
                m_CurrentTransaction = eVNT_Accounts;
            }
            break;
        }
        case eVNT_Accounts:
            AccountsTurn();
            break;
        case eVNT_GenerateCash:
            GenerateCash();
            decision = 1;
            break;
        default:
            break;
    }
    if (decision != -1) {
        InternalEndCurrentTask();
    }
    return decision;
}

// One step per tick, in the order None, PreScreen, WaitForTransition, InScreen, CloseAccounts,
// Finished. Each opening step waits for the scene to be free, and TileSelectionStep makes the move
// to CloseAccounts. No decision is returned from here; the closing calls finish the turn.
void cVNCPlayerClient::AccountsTurn() {
    cAccountsData& record = cFeAccountsRecords::smAccountsData;
    iBoardSceneServices* board = Board();
    iScreensServices* screens = Screens();
    switch (m_AccountsSubState) {
        case EAS_None:
            if (!SceneHeld()) {
                ClearMessagePause();
                ShowTutorial(m_pPlayer, record.mbTradingMode ? kTradingInstruction : kAccountsInstruction);
                m_AccountsSubState = EAS_PreScreen;
            }
            break;
        case EAS_PreScreen:
            // Tested again because the tutorial of the step before may itself have paused the
            // scene.
            if (!SceneHeld()) {
                if (!record.mbGoingTrading && !record.mbTradingMode && board != nullptr) {
                    board->TriggerEvent(eVNE_StartAccounts, nullptr, nullptr, false, false);
                }
                m_AccountsSubState = EAS_WaitForTransition;
            }
            break;
        case EAS_WaitForTransition:
            // Waits for the running board action as well as for pauses, so the screen does not
            // open in the middle of a transition.
            if (!ActionRuns() && !SceneHeld()) {
                if (record.mbTradingMode && record.mbInitialised) {
                    SetupNewTrading();
                } else if (screens != nullptr) {
                    screens->EnableAccountsButtons();
                }
                m_AccountsSubState = EAS_InScreen;
            }
            break;
        case EAS_InScreen:
        case EAS_BuyHouses:
        case EAS_BuyHouses2:
            record.mbTradingMode ? ProcessNewTrading() : ProcessNewAccounts();
            break;
        case EAS_Trading:
            if (record.mbActive && !record.mbInitialised) {
                record.Initialise(this);
            }
            ProcessNewTrading();
            break;
        case EAS_CloseAccounts:
            if (!ActionRuns()) {
                if (record.mbTradingMode) {
                    // Ready is sent only if the trade was left unchanged. The accounts branch
                    // below likewise holds it back when the player is heading into a trade or
                    // waiting on one with changed data.
                    CloseTrading(!cFeTradingRecords::smTradingData.mbDataDirty);
                } else if (record.mbGoingTrading || (m_pPlayer->m_ePlayerState == ePTS_WaitForTrade &&
                                                     cFeTradingRecords::smTradingData.mbDataDirty)) {
                    CloseAccounts(false);
                } else {
                    CloseAccounts(true);
                }
                m_AccountsSubState = EAS_Finished;
            }
            break;
        case EAS_WaitingForTradeReply:
        case EAS_Finished:
        default:
            break;
    }
}

void cVNCPlayerClient::CopyOwnedProperties() {
    m_NumProperties = 0;
    // Stops at kMaxProperties, the size of the array. The entries are borrowed pointers to the
    // player's tiles and go stale when ownership changes, hence the full rebuild.
    for (std::int32_t i = 0; i < m_pPlayer->GetNumOwnedProperties() && i < kMaxProperties; ++i) {
        m_pProperties[m_NumProperties++] = m_pPlayer->m_apOwnedProperties[i];
    }
}

// Fills the record and then builds the screen from it. A restart of the accounts screen skips the
// filling, which keeps the record as it stands. For a trade the debt comes from the base's
// m_AmountOwed and m_PlayerOwedID; for accounts it comes from the task's packet, and if that
// cannot be read the record keeps its cleared values.
void cVNCPlayerClient::OpenAccountsScreen(bool trading) {
    cAccountsData& record = cFeAccountsRecords::smAccountsData;
    if (!trading && record.mbRestart) {
        record.mbRestart = false;
    } else {
        ClearMessagePause();
        record.Clear();
        record.mTradingPlayerID = -1;
        record.mPropertyList = cVNC_PropertyList{};
        if (trading) {
            record.mbTradingMode = true;
            if (m_AmountOwed > 0) {
                record.mPlayerOwedID = m_PlayerOwedID;
                record.mAmountOwed = m_AmountOwed;
            }
        } else {
            TransactionHelper::sAccounts body;
            if (TransactionHelper::GetMessage(m_CurrentPacket.pData, m_CurrentPacket.uiSize, body)) {
                record.mbCanBankrupt = body.bCanBankrupt != 0;
                record.mPlayerOwedID = body.playerOwedID;
                record.mAmountOwed = body.amount;
            }
            record.mbTradingMode = false;
        }
        record.Initialise(this);
    }
    if (iScreensServices* screens = Screens()) {
        screens->CreatePropInfo();
        screens->CreateAccounts();
    }
    VantPrint(u"Started New accounts\n");
    CopyOwnedProperties();
}

void cVNCPlayerClient::TileSelectionStep() {
    const iScreensServices* screens = Screens();
    const bool trading = screens != nullptr && screens->IsAccountsTradingMode();
    // When trading, the partner's id goes along with the selection; otherwise 0 is passed.
    const std::int32_t result = DoTileSelecting(trading ? cFeTradingRecords::smTradingData.mToPlayerID : 0);
    if (result != -1) {
        VantPrint(u"Tile selected %d\n", result);
    }
    // -2 is the signal to leave the screen; AccountsTurn does the closing on a later tick.
    if (result == -2) {
        m_AccountsSubState = EAS_CloseAccounts;
    }
}

void cVNCPlayerClient::ProcessNewAccounts() {
    const cAccountsData& record = cFeAccountsRecords::smAccountsData;
    // A restart reopens the screen even while the scene is held; a first opening waits. The flag
    // is read afresh below, so the selection can begin in the same tick if opening has set the
    // record up.
    if ((!SceneHeld() && !record.mbInitialised) || record.mbRestart) {
        OpenAccountsScreen(false);
    }
    if (record.mbInitialised) {
        TileSelectionStep();
    }
}

void cVNCPlayerClient::ProcessNewTrading() {
    const cAccountsData& record = cFeAccountsRecords::smAccountsData;
    if (!SceneHeld() && !record.mbInitialised) {
        OpenAccountsScreen(true);
    }
    if (record.mbInitialised) {
        TileSelectionStep();
    }
}

void cVNCPlayerClient::SetupNewTrading() {
    cAccountsData& record = cFeAccountsRecords::smAccountsData;
    // A record that is already set up is left alone and only the screen is built, so what it holds
    // is not wiped.
    if (!record.mbInitialised) {
        ClearMessagePause();
        record.Clear();
        record.mbTradingMode = true;
        record.mTradingPlayerID = -1;
        record.mPropertyList = cVNC_PropertyList{};
        if (m_AmountOwed > 0) {
            record.mPlayerOwedID = m_PlayerOwedID;
            record.mAmountOwed = m_AmountOwed;
        }
        record.Initialise(this);
    }
    if (iScreensServices* screens = Screens()) {
        screens->CreatePropInfo();
        screens->CreateAccounts();
    }
}

// Returns -2 to close, the tile id when one of m_pProperties was picked, and -1 otherwise. A
// selection is started only if none is active, which makes this fit to call every tick.
std::int32_t cVNCPlayerClient::DoTileSelecting(std::int32_t targetPlayer) {
    iBoardSceneServices* board = Board();
    if (board == nullptr) {
        return -1;
    }
    const std::int32_t result = board->TakeTileSelectionResult();
    if (result == -2) {
        return -2;
    }
    if (result != -1) {
        for (std::int32_t i = 0; i < m_NumProperties; ++i) {
            if (static_cast<std::int32_t>(m_pProperties[i]->m_TileID) == result) {
                return result;
            }
        }
        // Nothing of ours was picked: the selection starts again.
    }
    if (!board->IsTileSelectionActive()) {
        board->StartAccountsTileSelection(m_pPlayer, targetPlayer, m_NumProperties, m_pProperties, true);
    }
    return -1;
}

// Raises the amount in the packet without asking the person, in rising order of cost: mortgages
// outside complete sets, then buildings, then mortgages on whatever is left. Each pass stops once
// need reaches 0 or less. The message id is checked first because m_CurrentPacket may hold another
// task's body.
void cVNCPlayerClient::GenerateCash() {
    TransactionHelper::sGenerateCash body;
    if (m_CurrentPacket.uiMessageID != eVNT_GenerateCash ||
        !TransactionHelper::GetMessage(m_CurrentPacket.pData, m_CurrentPacket.uiSize, body)) {
        return;
    }
    if (static_cast<std::uint32_t>(m_pPlayer->GetMoney()) > static_cast<std::uint32_t>(body.amount)) {
        return;
    }
    // With 50 in hand and 200 owed, need is 150; mortgages of 60 and 100 bring it to -10 and the
    // pass ends there. Having exactly the amount gives 0, so no pass does anything.
    std::int32_t need = body.amount - m_pPlayer->GetMoney();
    cVNPlayerState* banker = m_pGameState->GetBanker();
    const std::int32_t count = m_pPlayer->GetNumOwnedProperties();
    const auto mortgage = [&](cVNPropertyTile* property) {
        if (!property->m_Mortgaged) {
            property->m_Mortgaged = true;
            const std::int32_t value = property->m_MortgageValue;
            banker->Pay(m_pPlayer, value);
            need -= value;
        }
    };
    for (std::int32_t i = 0; i < count && need > 0; ++i) {
        cVNPropertyTile* property = m_pPlayer->m_apOwnedProperties[i];
        if (!property->IsSetComplete()) {
            mortgage(property);
        }
    }
    for (std::int32_t i = 0; i < count && need > 0; ++i) {
        cVNPropertyTile* property = m_pPlayer->m_apOwnedProperties[i];
        if (property->m_PropertyCondition <= 0) {
            continue;
        }
        cVNPropertyTile* set[4] = {};
        std::int32_t setSize = 0;
        std::int32_t setValue = 0;
        // Gathers the player's tiles of the same colour, at most four, and adds up what their
        // buildings would bring.
        for (std::int32_t j = 0; j < count; ++j) {
            cVNPropertyTile* other = m_pPlayer->m_apOwnedProperties[j];
            if (other->m_TileColour == property->m_TileColour && setSize < 4) {
                set[setSize++] = other;
                setValue += other->GetHousesValue();
            }
        }
        const auto sell = [&](cVNPropertyTile* tile) {
            const std::int32_t value = tile->SellBuilding();
            banker->Pay(m_pPlayer, value);
            need -= value;
        };
        // Strictly greater, so only part of the set has to go. If need is 100 and three tiles each
        // hold one house worth 50, two are sold and the third stays. A total of exactly 100 falls
        // through to the loop below, which sells everything.
        if (setValue > need) {
            // Down evenly until the need is met.
            bool sold = true;
            while (need > 0 && sold) {
                // Each round sells at most one building per tile, and CanSellHouse guards every
                // sale. A round without a sale ends the loop, which would otherwise never finish
                // if nothing more could be sold.
                sold = false;
                for (std::int32_t j = 0; j < setSize && need > 0; ++j) {
                    if (set[j]->CanSellHouse()) {
                        sell(set[j]);
                        sold = true;
                    }
                }
            }
            return;
        }
        for (std::int32_t j = 0; j < setSize; ++j) {
            // The condition test ends the loop when the tile is bare; kMaxLevel also caps the
            // number of sales should the condition not fall.
            for (std::int32_t level = 0; level < cVNPropertyTile::kMaxLevel && set[j]->m_PropertyCondition > 0;
                 ++level) {
                sell(set[j]);
            }
        }
    }
    // Complete sets were spared in the first pass and are now included. The mortgaged test inside
    // the lambda keeps a property from being paid for twice.
    for (std::int32_t i = 0; i < count && need > 0; ++i) {
        mortgage(m_pPlayer->m_apOwnedProperties[i]);
    }
}

// Puts the turn back to its first step in plain accounts mode. The record is not cleared as a
// whole, so its other fields, such as the amount owed, survive.
void cVNCPlayerClient::ResetAccounts() {
    m_pPlayer->m_ePlayerState = ePTS_Accounts;
    m_AccountsSubState = EAS_None;
    cAccountsData& record = cFeAccountsRecords::smAccountsData;
    record.mbTradingMode = false;
    record.mTradingPlayerID = -1;
    record.mPropertyList = cVNC_PropertyList{};
    CopyOwnedProperties();
}

void cVNCPlayerClient::PromptPlayer(float seconds) {
    if (m_pPlayer != nullptr) {
        PlayPromptSample(*m_pPlayer, m_iControllerIndex);
    }
    // The sample above is played even for a seat without a controller; rumble needs a valid index
    // from 0 to 3.
    if (m_iControllerIndex < 0 || m_iControllerIndex > 3) {
        return;
    }
    if (iInputServices* input = Service<iInputServices>::Get()) {
        input->DoRumble(m_iControllerIndex, seconds, 1.0f);
    }
}

void cVNCPlayerClient::InternalEndCurrentTask() {
    // Does nothing when no prompt was shown, so a task such as a bid leaves any message pause
    // alone. Setting the handle to -1 is what lets the next task show its prompt.
    if (m_iDialogBoxHandle != -1) {
        ClearMessagePause();
        m_iDialogBoxHandle = -1;
        if (iBoardSceneServices* board = Board()) {
            board->DisableDiceShaking();
        }
    }
}

void cVNCPlayerClient::Resign() {
    // The small dialog and the message pause are dealt with here only when it is this player's
    // turn, so resigning out of turn does not dismiss what the current player is looking at. The
    // player's own prompt and the calculator are closed in either case.
    if (m_pPlayer != nullptr && gVantor.GetGameState() != nullptr &&
        gVantor.GetGameState()->GetCurrentPlayerIdx() == m_pPlayer->GetPlayerID()) {
        if (iScreensServices* screens = Screens()) {
            screens->TimeOutSmallDialogFor(m_pPlayer->GetPlayerID(), 1);
        }
        ClearMessagePause();
    }
    InternalEndCurrentTask();
    if (iScreensServices* screens = Screens()) {
        screens->ShutdownCalculator();
    }
}

}  // namespace Vant
