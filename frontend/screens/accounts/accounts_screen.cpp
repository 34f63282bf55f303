/*
 * Runs the accounts screen as a set of flags driven by messages. Outside callers write the static
 * ms flags through Enable, EnableButtons and ResignShutdown; on kMsgUpdate, UpdateSteps compares
 * them with the mb members and applies the difference to the package. NotificationMessage puts
 * every message through a chain of waiting states first, so a press counts only when no question
 * or exit is pending. Presses record an intent and hide the buttons, and the exit completes only
 * once msExternalExit is set from outside. Client, debt and deal live in the shared accounts and
 * trading records, which Initialize reads and Uninitialize partly resets.
 */
#include "frontend/screens/accounts/accounts_screen.h"

#include "audio/game/audio_interface.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/feng/fe_script.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/interfaces/fe_platform_renderer.h"
#include "frontend/engine/interfaces/scene_pointer.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/accounts/screen_text.h"
#include "frontend/screens/accounts/trade_view.h"
#include "frontend/screens/hud/hud_support.h"
#include "frontend/screens/hud/player_corners.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/board/game_state.h"
#include "game/rules/client/classic_client.h"
#include "game/rules/format/locale.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/services/board_scene_services.h"
#include "game/rules/services/screens_services.h"
#include "render/shader/render_region_manager.h"

namespace {

// May yield null, so callers test the result and fall back, for instance by taking a pending
// question as answered with 0.
iBoardSceneServices* AccountsBoard() {
    return Service<iBoardSceneServices>::Get();
}

FEInterface* AccountsInterface() {
    return gFEngManager.mpFEInterface;
}

// Evaluated at compile time, so the script lookups in PopupBox::Find compare ready hashes.
constexpr std::uint32_t kScriptInit = FEHashUpper("Init");
constexpr std::uint32_t kScriptShow = FEHashUpper("Show");
constexpr std::uint32_t kScriptHide = FEHashUpper("Hide");

}  // namespace

// A missing group leaves all three scripts null, and a missing script leaves just its own pointer
// null. Show and Hide test for both, so a package without the box needs no special handling by
// callers.
void cFeAccounts2::PopupBox::Find(const cFeMenuScreen& screen, const std::uint32_t hash) {
    m_pPackage = screen.GetPackage();
    m_pGroup = screen.FindObject(hash);
    m_pScriptInit = m_pGroup != nullptr ? m_pGroup->FindScript(kScriptInit) : nullptr;
    m_pScriptShow = m_pGroup != nullptr ? m_pGroup->FindScript(kScriptShow) : nullptr;
    m_pScriptHide = m_pGroup != nullptr ? m_pGroup->FindScript(kScriptHide) : nullptr;
}

// The screen's updates come after the package's own in a frame, so a script set here would first be applied
// after the frame is drawn: its tracks are applied at once.
void cFeAccounts2::PopupBox::Play(FEScript* script) const {
    // UpdateStrings asks for Show or Hide again on nearly every update. Without this test the
    // script would be set afresh each time and never get past its start.
    if (m_pGroup->pCurrentScript == script) {
        return;
    }
    // The group and script must not be null here; Show and Hide check both before calling.
    m_pGroup->SetScript(script, false);
    if (m_pPackage != nullptr) {
        m_pPackage->UpdateObjectTracks(m_pGroup, script);
    }
}

void cFeAccounts2::PopupBox::Show() const {
    if (m_pGroup != nullptr && m_pScriptShow != nullptr) {
        Play(m_pScriptShow);
    }
}

// A group still on its "Init" script has not been shown yet, so there is nothing to hide and the
// leaving script must not run.
void cFeAccounts2::PopupBox::Hide() const {
    if (m_pGroup != nullptr && m_pScriptHide != nullptr && m_pGroup->pCurrentScript != m_pScriptInit) {
        Play(m_pScriptHide);
    }
}

// The static flags outlive any one screen, so a new screen has to clear what the last one left
// behind. The two trading pointers aim at members of this same object, so a copied screen would
// still point into its source.
cFeAccounts2::cFeAccounts2(const ScreenConstructorData& data) : cFeMenuScreen(data) {
    m_pPlayerTradingInfo = &m_TopPlayerInfo;
    m_pPlayerTradingWithInfo = &m_BottomPlayerInfo;
    smpThis = this;
    msExitPending = false;
    msExternalExit = false;
    msButtonsEnabledChanged = false;
    msResignShutdown = false;
    mspActiveScript = nullptr;
    msExternalButtonsEnabled = true;
}

cFeAccounts2::~cFeAccounts2() {
    // The popup outlives the screen: it must not keep pointing into this screen's package, which the
    // next accounts screen's start would otherwise close through.
    if (smpPopup != nullptr) {
        smpPopup->ScreenGone();
    }
    // Uninitialize does this as well; the call here covers a screen destroyed without it, and the
    // registration flag makes a second call harmless.
    UnregisterNav();
    msbPopupUp = false;
    msResignShutdown = false;
    mspActiveScript = nullptr;
    smpThis = nullptr;
}

Vant::cVNCClient* cFeAccounts2::Client() {
    // Only the Classic clients fill the accounts record.
    return static_cast<Vant::cVNCClient*>(cFeAccounts::smAccountsData.mpClient);
}

// Null when the accounts record has no client, or when the client has no player; callers must
// handle both.
Vant::cVNPlayerState* cFeAccounts2::ClientPlayer() {
    const Vant::cVNCClient* client = Client();
    return client != nullptr ? client->GetPlayer() : nullptr;
}

bool cFeAccounts2::IsTradingMode() {
    return cFeAccounts::smAccountsData.mbTradingMode;
}

void cFeAccounts2::Create() {
    VantorFEng::PushPackage(kPackage, VantorFEng::DetermineControlMask(), &OnAccounts2Loaded, nullptr);
}

void cFeAccounts2::OnAccounts2Loaded(FEPackage* package, void* /*user*/) {
    const std::int32_t priority = cPlayerCorners::GetPackagePriority();
    // Placed one step below the corners: a corner priority of 5 gives this package 4. At 0 or less
    // there is no step below to take, so the package keeps its own priority.
    if (package != nullptr && priority > 0) {
        package->Priority = priority - 1;  // under the player corners
    }
}

void cFeAccounts2::Destroy() {
    VantorFEng::PopPackage(kPackage);
}

// Opens nothing itself. It stores the tile and position and raises msExternalEnabled, and the next
// update that gets through to UpdateSteps sees it differ from mbInternalEnabled and opens the
// popup. If the popup is already up the two flags match, so a new tile reaches it through
// RefreshCard instead.
void cFeAccounts2::Enable(const long tile) {
    msTileID = static_cast<std::int32_t>(tile);
    // Position as a fraction of the screen, 0 to 1 on each axis, with the centre as default.
    float x = 0.5f;
    float y = 0.5f;
    const Vant::cVNCClient* client = Client();
    const Vant::cVNPlayerState* player = ClientPlayer();
    FEInterface* fe = AccountsInterface();
    const cVNGameScenePointer* pointer =
        fe != nullptr && client != nullptr && player != nullptr ? fe->GetPointer(player->GetPlayerID()) : nullptr;
    const RenderRegion* region = RenderRegionManager::Find(RenderRegionManager::active_RenderRegion);
    // The size checks also keep the divisions below from dividing by zero.
    if (pointer != nullptr && region != nullptr && region->VirtualWidth > 0 && region->VirtualHeight > 0) {
        // Without an active region (or a pointer) the popup opens at the centre.
        x = pointer->GetPosition().x / static_cast<float>(region->VirtualWidth);
        y = pointer->GetPosition().y / static_cast<float>(region->VirtualHeight);
    }
    float width = 0.0f;
    float height = 0.0f;
    (void)cFEInterfacePlatform::DetermineFEngScreenDimensions(&width, &height, true);
    // Turns the fraction into an offset from the screen's centre. A pointer at 480 in a region 640
    // wide gives x = 0.75, and on a screen 640 units wide that is (0.75 - 0.5) * 640 = 160 to the
    // right. The default 0.5 gives 0.
    msvPopupPosition = FEVector3{(x - 0.5f) * width, (y - 0.5f) * height, 10.0f};
    msExternalEnabled = true;
    if (IsTradingMode()) {
        // Marks the deal as changed; Uninitialize passes this flag on with the proposal.
        cFeTrading::smTradingData.mbDataDirty = true;
    }
}

// The changed flag forces the next update to apply the button state even if the enabled flag
// already had this value. Until then NotificationMessage lets no press through.
void cFeAccounts2::EnableButtons() {
    msExternalButtonsEnabled = true;
    msButtonsEnabledChanged = true;
}

void cFeAccounts2::DisableButtons() {
    msExternalButtonsEnabled = false;
    msButtonsEnabledChanged = true;
}

// UpdateSteps shows the buttons only when they are enabled and the view is not zoomed in, so both
// flags are moved together.
void cFeAccounts2::CheckButtonsOnZoomToggle(const bool zoomedIn) {
    SetZoomedIn(zoomedIn);
    zoomedIn ? DisableButtons() : EnableButtons();
}

void cFeAccounts2::SetZoomedIn(const bool zoomedIn) {
    msZoomedIn = zoomedIn;
    if (gpTradingPlayerSelectZoomChanged != nullptr) {
        gpTradingPlayerSelectZoomChanged(zoomedIn);
    }
}

// Called from both Uninitialize and the destructor; the flag ensures the manager is asked to
// remove this screen only once per registration.
void cFeAccounts2::UnregisterNav() {
    if (m_NavRegistered) {
        (void)ButtonNavManager::Get().RemoveButtonNav(this);
        m_NavRegistered = false;
    }
}

// Returns how many targets were written to the array: 1 for the two fixed moves between back and
// trade, otherwise 0. A null array or zero capacity also gives 0, so nothing is written out of
// bounds.
std::uint32_t cFeAccounts2::FindNav(const std::uint32_t from, const ButtonNavDirection::Enum direction,
                                    std::uint32_t* to, const std::uint32_t capacity) const {
    if (to == nullptr || capacity < 1) {
        return 0;
    }
    if (from == kBackButton && direction == ButtonNavDirection::Right) {
        to[0] = kTradeButton;
        return 1;
    }
    if (from == kTradeButton && direction == ButtonNavDirection::Left) {
        to[0] = kBackButton;
        return 1;
    }
    return 0;  // everything else by the buttons' places
}

void cFeAccounts2::Initialize() {
    cFeMenuScreen::Initialize();
    if (!m_NavRegistered) {
        m_FilenameHash = ButtonNavManager::GetFilenameHash(PackageFilename);
        // Keeps the manager's answer, so a refused registration is not removed later.
        m_NavRegistered = ButtonNavManager::Get().AddButtonNav(this);
    }
    cAccountsData& record = cFeAccounts::smAccountsData;
    mTradeMoney = 2000000000;  // no deal reaches it: the first trade update redraws the cash
    mbDisableTradeButton = false;

    const Vant::cVNCClient* client = Client();
    const Vant::cVNPlayerState* player = ClientPlayer();
    // With 500 owed and assets worth 450, both flags become true; with assets of exactly 500 the
    // player may still trade. UpdateSteps shows the message on the first update it handles, while
    // mbDisableTradeButton lasts, so the button stays off each time the buttons are shown again.
    if (player != nullptr) {
        // Someone who cannot raise the amount even by selling everything is told so and may not trade.
        mbShowBankruptcyDialog = mbDisableTradeButton = player->CalcMoneyFromAssets() < record.mAmountOwed;
    }
    DisablePopup();

    // The mask holds one bit per controller, so index 2 gives 4 and the package listens to that
    // controller alone. A negative index cannot be shifted by and leaves the mask as it was.
    if (FEPackage* package = GetPackage(); package != nullptr && client != nullptr && client->m_iControllerIndex >= 0) {
        package->Controllers = 1u << client->m_iControllerIndex;
    }
    if (const Vant::cVNGameState* state = Hud::GameState();
        state != nullptr && player != nullptr && AccountsInterface()) {
        // Among human players only the client's own pointer stays enabled. Pointers of other
        // player types are not touched.
        for (std::uint32_t i = 0; i < state->GetNumPlayers(); ++i) {
            if (state->GetPlayer(i)->GetPlayerType() == Vant::ePT_Human) {
                AccountsInterface()->SetPointerEnabled(static_cast<long>(i),
                                                       static_cast<std::int32_t>(i) == player->GetPlayerID());
            }
        }
    }
    // Nothing is owed, or a deal is being edited: the owed amount and both its boxes have no use.
    if (record.mAmountOwed <= 0 || record.mbTradingMode) {
        IgnoreAndHideObject(kOwedString);
        IgnoreAndHideObject(kOwedBox[0]);
        IgnoreAndHideObject(kOwedBox[1]);
    }
    SetupAddCashBox();

    // Internal and external flags are cleared together so that the first update sees no difference
    // and opens nothing. This also drops an Enable made before the screen was initialised.
    mbDataDirty = msExitPending = mbShutdown = mbTrading = mbInternalEnabled = msExternalEnabled = false;
    msResignShutdown = msbPopupUp = mbBankruptConfirmation = mbCancelTrade = msZoomedIn = mbProposeTrade = false;
    for (bool& alternate : mbAlternate) {
        alternate = false;
    }
    record.mbGoingTrading = false;
    msExternalButtonsEnabled = mbInternalButtonsEnabled = true;
    mspActiveScript = nullptr;
    mpPropCountGroup = nullptr;
    m_AccountsScreenState = eASS_Normal;
    m_CurrentButton = EBT_None;

    // Comes after the resets above, so whatever the hook sets up on the screen is not wiped by
    // them.
    if (smpPopup != nullptr) {
        smpPopup->InitCardInfo(*this);
    }
    SetupTinyCards();
    mspActiveScript = nullptr;
    SetupTradeInfo();

    cPlayerCorners::EnableText();
    if (record.mbTradingMode) {
        SetTransferCounters();
        cPlayerCorners::SetCurrentPlayerHighlightIndex(cFeTrading::smTradingData.mFromPlayerID);
    } else {
        record.mbLeavingTrading = false;
    }
    ScaleFEStringToFit(kTitle, 57.0f);
    if (player != nullptr) {
        cPlayerCorners::SetCurrentPlayerHighlightIndex(player->GetPlayerID());
    }
    gAudioInterface.BranchMusic(kMusicBranch, 0);
    // The screen is drawn once before its first update: without its texts and boxes then, a trade would open
    // with its buttons over the bare board and the panels a frame later.
    UpdateStrings();
}

void cFeAccounts2::SetupTinyCards() {
    // One image per entry of m_apImages. The result is cast without a type check, so each hash
    // must name an image object.
    for (std::int32_t p = 0; p < 40; ++p) {
        m_apImages[p] = static_cast<FEImage*>(FindObject(TradeView::TinyCardHash(p)));
    }
}

// With a hook installed, hiding is left entirely to it, and msbPopupUp is not changed here.
// Without one, the group is hidden and the flag cleared directly.
void cFeAccounts2::DisablePopup() {
    if (smpPopup != nullptr) {
        smpPopup->DisablePopup(*this);
        return;
    }
    IgnoreAndHideObject(kPopupBox);
    msbPopupUp = false;
}

// Works as a chain of gates: no client, open dialog, bankruptcy question, popup question,
// shutdown, pending exit, unapplied button change. The first one that holds stops the screen's own
// handling, and their order decides which wins. The base class still gets the message once on
// every path, except for kMsgPointerStays under an open dialog.
void cFeAccounts2::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                       FEPackage* package) {
    const auto base = [&] { cFeMenuScreen::NotificationMessage(msg, object, param, package); };
    cAccountsData& record = cFeAccounts::smAccountsData;
    if (record.mpClient == nullptr) {
        return base();
    }
    // The running script has reached its end. If a count group is waiting, its own script becomes
    // the active one, and when that ends in turn mpPropCountGroup is already null, so the chain
    // stops there.
    if (mspActiveScript != nullptr && mspActiveScript->CurTime >= mspActiveScript->Length) {
        mspActiveScript = nullptr;
        if (mpPropCountGroup != nullptr) {
            // The card that came in over the count group gives way to it.
            PlayerInfo& owner = m_pPlayerTradingInfo->m_pPropCountGroup == mpPropCountGroup ? *m_pPlayerTradingInfo
                                                                                            : *m_pPlayerTradingWithInfo;
            IgnoreAndHideObject(owner.m_pProperties[0]);
            if (FEScript* in = mpPropCountGroup->FindScript(TradeView::kScriptCountIn)) {
                mpPropCountGroup->SetScript(in, true);
                mspActiveScript = in;
            }
            UnIgnoreAndUnHideObject(mpPropCountGroup);
            mpPropCountGroup = nullptr;
        }
    }
    iBoardSceneServices* board = AccountsBoard();
    if (board != nullptr && board->IsModalDialogUp()) {
        // The question covers the screen: the pointer's hover on a button of ours must not keep the pad's
        // directions from the question's buttons.
        ReleaseHoverFocus();
        if (msg == kMsgPointerStays) {
            return;
        }
        return base();
    }
    // Turned into an ordinary pending exit and consumed, so it acts once. In trading mode the deal
    // is also cancelled, but only when the exit completes below.
    if (msResignShutdown) {
        msResignShutdown = false;
        msExitPending = true;
        if (record.mbTradingMode) {
            mbCancelTrade = true;
        } else {
            record.mbGoingTrading = false;
        }
    }
    // Reached only after the dialog gate above has passed. Answer 0 keeps the screen open, 1
    // leaves it, and any other value keeps waiting with the flag still set. Without a board the
    // answer counts as 0, so the screen cannot get stuck here.
    if (mbBankruptConfirmation) {
        const std::int32_t answer = board != nullptr ? board->GetChoicePopupResult() : 0;
        if (answer == 0) {
            mbBankruptConfirmation = false;
        } else if (answer == 1) {
            mbBankruptConfirmation = false;
            msExitPending = true;
            record.mbGoingTrading = false;
            CloseScreen();
        }
        return base();
    }
    // m_CurrentButton is the popup action awaiting confirmation. It is handed to the hook before
    // being cleared, and it stays set while the answer is neither 0 nor 1.
    if (m_CurrentButton != EBT_None) {
        const std::int32_t answer = board != nullptr ? board->GetChoicePopupResult() : 0;
        if (answer == 1 && smpPopup != nullptr) {
            smpPopup->ProcessButton(*this, m_CurrentButton);
        }
        if (answer == 0 || answer == 1) {
            m_CurrentButton = EBT_None;
        }
        return base();
    }
    if (mbShutdown) {
        return base();
    }
    // The exit is held until msExternalExit is raised and no board action is running. Setting
    // mbShutdown makes the gate above catch every later message, so the counters are cleared and
    // the trade cancelled only once.
    if (msExitPending) {
        if (msExternalExit && (board == nullptr || !board->IsActionActive())) {
            mbShutdown = true;
            ClearTransferCounters();
            if (mbCancelTrade) {
                CancelTrade();
                mbCancelTrade = false;
            }
        }
        return base();
    }
    if (msButtonsEnabledChanged && msg != kMsgUpdate) {
        return base();  // not until the next update has applied the change
    }
    switch (msg) {
        case kMsgUpdate:
            UpdateSteps();
            break;
        case kMsgBack:
            BackPressed();
            break;
        // The pad sends this whether or not the button is there, so a hidden or ignored back
        // button must block it. That is the case after CloseScreen.
        case kMsgPadBack:
            if (FEObject* back = FindObject(kBackButton);
                back != nullptr && (back->Flags & (kFlagHide | kFlagIgnore)) == 0) {
                BackPressed();
            }
            break;
        case kMsgTrade:
            TradePressed();
            break;
        // Only lowers the external flag; the next update notices the difference and has the popup
        // closed. In trading mode the message has no effect.
        case kMsgClosePopup:
            if (!record.mbTradingMode && mbInternalEnabled) {
                msExternalEnabled = false;
            }
            break;
        default:
            for (const std::uint32_t button : kMsgPopupButtons) {
                if (msg == button && smpPopup != nullptr) {
                    smpPopup->ButtonPressed(*this, msg);
                }
            }
            // The first index is the player, 0 to 3, and the second one of that player's two jail
            // cards. A message matching none of the tables just goes on to the base class.
            for (std::int32_t i = 0; i < 4; ++i) {
                if (msg == kMsgAddCash[i]) {
                    StartMoneyCalculator(i);
                }
                for (std::int32_t j = 0; j < 2; ++j) {
                    if (msg == kMsgJailCard[i][j]) {
                        ToggleGOOJCard(i, j);
                    }
                }
            }
            break;
    }
    base();
}

// Has three outcomes: cancel the deal, ask about bankruptcy, or leave. With 300 in cash, 500 owed
// and mbCanBankrupt set, the question comes up and the screen stays; with 500 in cash, or without
// mbCanBankrupt, it leaves. UpdateStrings picks the button's label by the same conditions, so
// change both together.
void cFeAccounts2::BackPressed() {
    VantPrint(u"BACK BUTTON PRESSED pressed\n");
    cAccountsData& record = cFeAccounts::smAccountsData;
    const Vant::cVNPlayerState* player = ClientPlayer();
    if (record.mbTradingMode) {
        msExitPending = true;
        // CancelTrade is not called yet; it runs when the pending exit completes in
        // NotificationMessage.
        mbCancelTrade = true;
        CloseScreen();
    } else if (player != nullptr && player->GetMoney() < record.mAmountOwed && record.mbCanBankrupt) {
        VantPrint(u"Declare bankruptcy?\n");
        if (iBoardSceneServices* board = AccountsBoard()) {
            board->DisplayChoicePopup(const_cast<Vant::cVNPlayerState*>(player), kBankruptConfirmation, "No", "Yes", 0,
                                      nullptr);
        }
        // From here NotificationMessage holds back the screen's own handling until the question is
        // answered.
        mbBankruptConfirmation = true;
    } else {
        msExitPending = true;
        record.mbGoingTrading = false;
        CloseScreen();
    }
}

// In trading mode mbProposeTrade makes Uninitialize send the deal, so the message goes out at
// teardown and not on this press. Otherwise mbGoingTrading is left in the shared record, where it
// outlasts this screen.
void cFeAccounts2::TradePressed() {
    VantPrint(u"TRADE BUTTON PRESSED pressed\n");
    if (cFeAccounts::smAccountsData.mbTradingMode) {
        mbProposeTrade = true;
        ProposeTrade();
    } else {
        msExitPending = true;
        mbTrading = true;
        cFeAccounts::smAccountsData.mbGoingTrading = true;
    }
    CloseScreen();
}

// Hides the two buttons and their labels and destroys nothing; the screen stays up until the exit
// flags are answered.
void cFeAccounts2::CloseScreen() const {
    for (const std::uint32_t hash : {kTradeButton, kTradeLabel, kBackButton, kBackLabel}) {
        const_cast<cFeAccounts2*>(this)->IgnoreAndHideObject(hash);
    }
}

// An overlay that was never linked in counts as hidden.
bool cFeAccounts2::PropInfoHidden() const {
    return gpIsPropInfoShowing == nullptr || !gpIsPropInfoShowing();
}

// One update's work, in a fixed order: popup first, then buttons, then texts. The texts come last
// because UpdateStrings reads the button state settled just before it.
void cFeAccounts2::UpdateSteps() {
    const cAccountsData& record = cFeAccounts::smAccountsData;
    if (mbShowBankruptcyDialog) {
        mbShowBankruptcyDialog = false;
        if (iBoardSceneServices* board = AccountsBoard()) {
            (void)board->DisplayGamePopup(kBankruptPopup, ClientPlayer(), -1);
        }
        SetButtonState(false, kTradeButton, kTradeLabel);
    }
    // Runs only when the popup is asked to open or close, not on every update. Without a hook only
    // closing has any effect outside trading mode.
    if (mbInternalEnabled != msExternalEnabled) {
        mbInternalEnabled = msExternalEnabled;
        if (record.mbTradingMode) {
            UpdateTradePopup();
            if (mbInternalButtonsEnabled && PropInfoHidden()) {
                m_TradeSummaryBox.Show();
            } else {
                m_TradeSummaryBox.Hide();
            }
        } else if (smpPopup != nullptr) {
            smpPopup->UpdatePopup(*this);
        } else if (!mbInternalEnabled) {
            DisablePopup();
        }
    }
    if (mbInternalEnabled && smpPopup != nullptr) {
        smpPopup->RefreshCard(*this);
    }
    if (msButtonsEnabledChanged || mbInternalButtonsEnabled != msExternalButtonsEnabled) {
        mbInternalButtonsEnabled = msExternalButtonsEnabled;
        if (mbInternalButtonsEnabled && !msZoomedIn) {
            ShowButton(true, kTradeButton, kTradeLabel);
            ShowButton(true, kBackButton, kBackLabel);
            // Must follow ShowButton, which lifts the ignore flag: a disabled trade button would
            // otherwise become pressable again.
            SetButtonState(!mbDisableTradeButton, kTradeButton, kTradeLabel);
            SetButtonState(true, kBackButton, kBackLabel);
        } else {
            // Tested before the flags are cleared on the next line, or an open popup would be left
            // on screen. Clearing both flags together also keeps the next update from seeing a
            // difference and closing it twice.
            if (mbInternalEnabled) {
                DisablePopup();
            }
            mbInternalEnabled = msExternalEnabled = false;
            ShowButton(false, kTradeButton, kTradeLabel);
            ShowButton(false, kBackButton, kBackLabel);
        }
        msButtonsEnabledChanged = false;
    }
    // Outside trading mode a change in the data goes to the popup's buttons first, and the texts
    // follow on the next update. In trading mode the texts are refreshed either way.
    if (cFeAccounts::smAccountsData.mbDataDirty) {
        if (record.mbTradingMode) {
            UpdateStrings();
        } else if (smpPopup != nullptr) {
            smpPopup->SetupButtons(*this);
        }
        cFeAccounts::smAccountsData.mbDataDirty = false;
    } else {
        UpdateStrings();
    }
}

void cFeAccounts2::ShowButton(const bool show, const std::uint32_t button, const std::uint32_t label) const {
    auto* self = const_cast<cFeAccounts2*>(this);
    for (const std::uint32_t hash : {button, label}) {
        show ? self->UnIgnoreAndUnHideObject(hash) : self->IgnoreAndHideObject(hash);
    }
}

// A disabled button stays visible at about half opacity (alpha 128 of 255) and is ignored for
// input. A hash of 0 or an object that is not found is skipped, so a button without a label can
// pass 0.
void cFeAccounts2::SetButtonState(const bool enabled, const std::uint32_t button, const std::uint32_t label) const {
    for (const std::uint32_t hash : {button, label}) {
        FEObject* object = hash != 0 ? FindObject(hash) : nullptr;
        if (object == nullptr) {
            continue;
        }
        FEColor colour = object->GetColor();
        colour.a = enabled ? 255 : 128;
        SetObjectColour(object, colour);
        enabled ? UnIgnoreObject(object) : IgnoreObject(object);
    }
}

// With currency set, the money formatter writes the text; otherwise the amount becomes a plain
// number in the locale's default format. If formatting fails the text is emptied, so no
// half-written buffer is shown.
void cFeAccounts2::GenerateMoneyString(const std::uint32_t hash, const std::int32_t amount, const bool currency) const {
    FEString* text = FindString(hash);
    if (text == nullptr) {
        return;
    }
    if (currency) {
        Hud::SetMoneyText(text, amount, 256);
        return;
    }
    char16_t buffer[256] = {};
    const Vant::Locale::IntParam value(amount, Vant::Locale::g_pDefaultNumberFormat);
    const Vant::Locale::Param* params[] = {&value};
    if (!Vant::Locale::FormatParams(buffer, 256, u"%1", 1, params)) {
        buffer[0] = u'\0';
    }
    SetObjectString(text, buffer);
}

void cFeAccounts2::UpdateStrings() {
    const cAccountsData& record = cFeAccounts::smAccountsData;
    const Vant::cVNPlayerState* player = ClientPlayer();
    if (record.mpClient == nullptr || player == nullptr) {
        return;
    }
    // Trading with the buttons disabled takes the other branch, which hides both boxes, since the
    // controls box also needs enabled buttons. While the popup is up the controls box is left as
    // it is.
    if (record.mbTradingMode && mbInternalButtonsEnabled) {
        UpdateTradeStrings();
    } else {
        m_TradeSummaryBox.Hide();
        if (!msbPopupUp) {
            if (mbInternalButtonsEnabled && !msZoomedIn && PropInfoHidden()) {
                m_ControlsBox.Show();
            } else {
                m_ControlsBox.Hide();
            }
        }
    }
    if (record.mAmountOwed >= 1) {
        GenerateMoneyString(kOwedString, record.mAmountOwed, true);
    }
    // Outside trading, the cash decides the back label. Owing 200 with 150 in hand gives
    // "ACC_BANKRUPT", or "Auction" where bankruptcy is not allowed; with 250 in hand it is
    // "ACC_PAY"; owing nothing gives "$ACCOUNTS_BACK". In trading mode both labels depend on
    // whether the deal can be accepted as it stands.
    const char* back = nullptr;
    const char* trade = "$ACCOUNTS_TRADE";
    if (record.mbTradingMode) {
        const bool deal = TradeView::IsAcceptableUnchanged();
        back = deal ? "$TRADING_NO_DEAL" : "TRA_CANCEL";
        trade = deal ? "ACC_DEAL" : "TRA_PROPOSE";
    } else if (player->GetMoney() < record.mAmountOwed) {
        back = record.mbCanBankrupt ? "ACC_BANKRUPT" : "Auction";
    } else {
        back = record.mAmountOwed >= 1 ? "ACC_PAY" : "$ACCOUNTS_BACK";
    }
    SetObjectString(kBackLabel, ScreenText::Get(back).c_str());
    // Fitted again after each change, because the labels differ in length.
    ScaleFEStringToFit(kBackLabel, 30.0f);
    SetObjectString(kTradeLabel, ScreenText::Get(trade).c_str());
    ScaleFEStringToFit(kTradeLabel, 30.0f);
    if (record.mbTradingMode) {
        UpdateTradeCash();
    }
}

// Sends the proposed deal if there is one, then gives back the music, pointers and controller mode
// that the screen had taken over.
void cFeAccounts2::Uninitialize() {
    UnregisterNav();
    cAccountsData& record = cFeAccounts::smAccountsData;
    cTradingData& deal = cFeTrading::smTradingData;
    if (record.mbTradingMode && mbProposeTrade) {
        if (auto* client = static_cast<Vant::cVNCClient*>(deal.mpClient)) {
            // The last two arguments are the changed flag and its opposite, so exactly one of them
            // is true. The flag must be read here before it is cleared below.
            client->SendProposeTradeMessage(deal.mFromPlayerID, deal.mToPlayerID, deal.mFromPropertyList,
                                            deal.mToPropertyList, deal.mMoney, deal.mNumGOJ, deal.mbDataDirty,
                                            !deal.mbDataDirty);
        }
        deal.mbDataDirty = false;
        // The trading state is reset even if there was no client to send through, so the next
        // accounts screen does not open in trading mode with old properties.
        record.mbTradingMode = false;
        record.mTradingPlayerID = -1;
        record.mPropertyList = Vant::cVNC_PropertyList{};
    }
    gAudioInterface.BranchMusic(0, 0);
    if (FEInterface* fe = AccountsInterface()) {
        // Switches off the pointers of all four player slots, including those Initialize left
        // alone.
        for (long i = 0; i < 4; ++i) {
            fe->SetPointerEnabled(i, false);
        }
    }
    RestoreControllerMode();
    mspActiveScript = nullptr;
    msResignShutdown = false;
}
