// The Classic game of the game module with a person at seat 1 who plays through the accounts screens:
// the test presses the packages' buttons with the person's pointer, picks squares through the least board
// scene's tile selection and pauses from the remote, as a person would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/clocks/dispatcher.h"
#include "framework/text/wide_format.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/feng/fe_wide_string.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/accounts/accounts_screen.h"
#include "frontend/screens/accounts/calculator.h"
#include "frontend/screens/accounts/first_accounts.h"
#include "frontend/screens/accounts/first_trading.h"
#include "frontend/screens/accounts/property_popup.h"
#include "frontend/screens/accounts/trading_player_select.h"
#include "frontend/screens/hud/auction.h"
#include "frontend/screens/hud/player_corners.h"
#include "frontend/screens/hud/prop_info.h"
#include "frontend/screens/pause_menu.h"
#include "frontend/screens/question_dialogs.h"
#include "frontend/screens/scalable_dialog.h"
#include "frontend/screens/screens_services_impl.h"
#include "frontend/screens/tests/corners_fixture.h"
#include "frontend/screens/tests/remote_pointer.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/ai/classic_computer_game.h"
#include "game/rules/client/classic_player_client.h"
#include "game/rules/tests/rules_test_board.h"
#include "game/rules/tests/simulator_test_support.h"
#include "game/rules/transaction/transactions.h"
#include "game/rules/vantor.h"
#include "game/scene/least/zero_time_scene.h"
#include "game/scene/least/zero_time_tile_selection.h"
#include "platform/os/os_report.h"
#include "tests/support/quiet_level_streams.h"

namespace accounts_play_test {

using namespace ScreenTest;
using Accounts = cFeAccounts2;

constexpr std::int32_t kPerson = 1;   // the human seat; seat 0 is the computer's
constexpr std::int32_t kPartner = 2;  // the computer seat the person trades with
constexpr std::int32_t kSiteA = 1;    // the person's pair of sites
constexpr std::int32_t kSiteB = 3;
constexpr std::int32_t kWanted = 6;  // the partner's site the person buys

// The least board scene with the message box of a human seat played by the test: a choice waits until
// the test answers it. Where the board scene will push the auction screen, the test does, as it will.
class PlayScene final : public cVNZeroTimeScene {
public:
    PlayScene() {
        SquareData squares[kNumTiles];
        for (std::int32_t i = 0; i < kNumTiles; ++i) {
            const rules_test::SquareSpec& s = rules_test::kStandardBoard[i];
            squares[i] = {s.type, s.value, s.propertyType, s.group, s.name};
        }
        SetSquares(squares);
    }
    void TriggerEvent(Vant::eVNEvent event, Vant::cVNPlayerState* player, cVNTile* tile, bool stamp,
                      bool flag) override {
        if (event == Vant::eVNE_StartAuction) {
            cFePropInfo::Create();
            VantorFEng::PushPackage(cFeAuctionScreen::kPackage, 0xFF, nullptr, nullptr);
        } else if (event == Vant::eVNE_FinishAuction) {
            VantorFEng::PopPackage(cFeAuctionScreen::kPackage);
        }
        cVNZeroTimeScene::TriggerEvent(event, player, tile, stamp, flag);
    }
    void DisplayChoicePopup(Vant::cVNBasePlayer*, std::uint32_t message, const char*, const char*, std::uint32_t,
                            const Param* const*) override {
        asked.push_back(message);
        open = true;
    }
    [[nodiscard]] bool IsModalDialogUp() const override { return open; }
    std::int32_t GetChoicePopupResult() override {
        const std::int32_t answer = choice;
        choice = kNoChoice;
        return answer;
    }
    void Answer(std::int32_t answer) {
        open = false;
        choice = answer;
    }

    std::vector<std::uint32_t> asked;  // every message the box was asked to show
    bool open = false;
    std::int32_t choice = kNoChoice;
};

// The person's remote: controller 0, held by seat 1 alone. A press lasts one step.
class Remote final : public rules_test::FakeControllers {
public:
    const sLocalGameInput* GetControllerGameInput(int controller) const override {
        return controller == 0 ? &record : nullptr;
    }
    int GetControllerIndexFromPlayerIndex(int player) const override { return player == kPerson ? 0 : -1; }
    int GetPlayerIndicesFromControllerIndex(int controller, int* out) const override {
        if (controller != 0) {
            return 0;
        }
        out[0] = kPerson;
        return 1;
    }
    sLocalGameInput record;
};

class AccountsPlayTest : public CornersFixture {
protected:
    void ServeCorners() override {
        for (const char* package :
             {cPlayerCorners::kPackage, cFeAuctionScreen::kPackage, cFePropInfo::kPackage, Accounts::kPackage,
              cFeCalculator::kPackage, cFePropertyTradingPlayerSelect::kPackage, cPauseScalableDialog::kPackage,
              cWrapperScalableDialog::kPackage}) {
            ServeDemo(package);
        }
    }
};

TEST_F(AccountsPlayTest, APersonManagesTradesPausesAndResignsThroughTheScreensAndTheGameEnds) {
    using LoadData = cVantorProfile::LoadData;
    LoadDemoStrings();
    ASSERT_NE(LoadCorners(), nullptr);
    Host::ReportCapture diagnostics;  // the game module's notes on the streams this run has none of
    rules_test::ScopedValuesTable table(rules_test::MakeValuesTable(rules_test::StandardValues()));
    PlayScene scene;
    rules_test::FakeStrings texts;
    rules_test::FakeSave save;
    Remote remote;
    sim_test::SoundLog sounds;
    cVantorScreensServices screens;
    QuietLevelStreams streams;
    ScopedService<iLevelStreamServices> streamSlot(&streams);
    ScopedService<iBoardSceneServices> sceneSlot(&scene);
    ScopedService<iStringManagerServices> stringSlot(&texts);
    ScopedService<iSaveServices> saveSlot(&save);
    ScopedService<iInputServices> inputSlot(&remote);
    ScopedService<iGameSoundServices> soundSlot(&sounds);
    ScopedService<iScreensServices> screenSlot(&screens);
    Plug(0);
    MapPlayers({-1, 0});
    const RemotePointer pointer(kPerson);
    gZeroTimeTileSelection = cZeroTimeTileSelection{};
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(0);
    KRELL::Clocks::Dispatcher::SetSimRate(Vant::cVNCComputerGame::kSimulationStep);
    Vant::cPacketHandler::ResetClientUIDs();
    cFeAuction::smAuctionData = cAuctionData{};
    cFeAccounts::smAccountsData = cAccountsData{};
    cFeTrading::smTradingData = cTradingData{};
    cVantorProfile::ClassicGameSlot& slot = save.mProfile.mClassicGameSlot;
    Vant::cVNCComputerGame::SetupSlot(slot, 4, nullptr, LoadData::THEME_CLASSIC);
    const char16_t* names[4] = {u"Ann", u"Bob", u"Cat", u"Dan"};
    for (std::int32_t i = 0; i < 4; ++i) {
        KRELL::Text::Copy(slot.mLoadData.mPlayerNames[i], LoadData::kNameLength, names[i]);
    }
    slot.mLoadData.mPlayerTypes[kPerson] = LoadData::ePT_Human;
    slot.mHouseRules.mMaxNumTurns = 8;  // the computers finish the game soon after the person resigns
    Vantor::sbRandomNumberSeedRandom = false;
    Vantor::sRandomNumberSeed = 33;

    struct EndGame {
        ~EndGame() {
            gVantor.DeInit();
            gVantor.Init();
            gVantor.m_pGameState = fixtureState;
            gVantor.m_State = Vantor::IN_GAME;
            gZeroTimeTileSelection = cZeroTimeTileSelection{};
            cFeAccounts::smAccountsData = cAccountsData{};
            cFeTrading::smTradingData = cTradingData{};
        }
        Vant::cVNGameState* fixtureState;
    } endGame{&mGame};
    gVantor.Init();
    gVantor.SimUpdate(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]);
    gVantor.LoadFrontEnd();
    gVantor.LoadGame();
    for (int i = 0; i < 10 && gVantor.m_State != Vantor::GAME_INTRO; ++i) {
        gVantor.SimUpdate(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]);
    }
    ASSERT_EQ(gVantor.m_State, Vantor::GAME_INTRO);
    scene.SetSimulator(gVantor.GetSimulator());
    gVantor.m_State = Vantor::IN_GAME;
    auto* state = static_cast<Vant::cVNCGameState*>(gVantor.GetGameState());
    auto* person = dynamic_cast<Vant::cVNCPlayerClient*>(gVantor.GetClient(kPerson));
    ASSERT_NE(person, nullptr);

    // The squares the test names: the person holds a pair of sites, the partner one site.
    const auto give = [state](std::int32_t seat, std::int32_t position) {
        auto* property = static_cast<cVNPropertyTile*>(state->GetTile(position));
        property->m_pOwnedPlayer = state->GetPlayer(static_cast<std::uint32_t>(seat));
        state->GetPlayer(static_cast<std::uint32_t>(seat))->AddProperty(property);
    };
    give(kPerson, kSiteA);
    give(kPerson, kSiteB);
    give(kPartner, kWanted);
    auto* siteA = static_cast<cVNPropertyTile*>(state->GetTile(kSiteA));
    auto* wanted = static_cast<cVNPropertyTile*>(state->GetTile(kWanted));

    // The script: what the person does next, each step taken once the screens show what it needs.
    enum Stage : int {
        kOpenAccounts,  // answer "Manage your accounts?" with the accounts
        kPickSite,      // point at the first site on the board
        kMortgage,      // mortgage it, confirming
        kUnmortgage,    // lift the mortgage: no question
        kBuild,         // build a house
        kSell,          // sell it again, confirming
        kClosePopup,
        kTrade,          // leave for a trade
        kPickPartner,    // point at the partner's site on the board
        kAddCash,        // open the calculator on the person's side
        kType,           // type 1, 5, 0 and enter
        kPropose,        // offer the deal
        kLeaveAccounts,  // back to the board once the answer is in
        kPause,          // pause from the remote
        kResume,         // carry on
        kPauseAgain,     // pause once more
        kResign,         // resign from the pause menu
        kConfirmResign,  // yes, in the question that follows
        kWatch,          // the computers play on to the end
    };
    int step = kOpenAccounts;
    std::vector<std::string> done;
    int pressFrame = -1;  // the pointer's button is down this step and up the next
    FEVector3 pressAt{};
    int typed = 0;  // keys pressed on the calculator
    std::int32_t moneyBeforeTrade = 0;
    std::int32_t moneyAfterTrade = 0;
    const Vant::cVNBasePlayer* ownerAfterTrade = nullptr;
    std::u16string pauseTitle;
    // Presses at the middle of the object as the package places it on the screen.
    const auto press = [&](const FEPackage* package, const FEObject* target) {
        const FEObjectMouseState* spot =
            package != nullptr && target != nullptr ? package->GetMouseObjectState(target) : nullptr;
        if (spot != nullptr && pressFrame < 0) {
            pressAt = FEVector3{spot->Offset.h, spot->Offset.v, 0.0f};
            pressFrame = 0;
        }
    };
    const auto object = [this](const char* package, std::uint32_t hash) -> const FEObject* {
        const FEPackage* running = Running(package);
        return running != nullptr ? running->FindObjectByHash(hash) : nullptr;
    };
    const auto shown = [](const FEObject* o) {
        return o != nullptr && (o->Flags & (cFeMenuScreen::kFlagHide | cFeMenuScreen::kFlagIgnore)) == 0;
    };
    const auto ready = [] {  // the accounts screen takes input
        return Accounts::smpThis != nullptr && !Accounts::msExitPending && !Accounts::smpThis->mbShutdown &&
               Accounts::smpThis->mbInternalButtonsEnabled && !Accounts::msButtonsEnabledChanged;
    };
    const auto next = [&](const char* what) {
        done.emplace_back(what);
        ++step;
    };

    const auto over = [&] { return scene.mbEndGameStarted || state->GetCurrentState() == Vant::eVNC_EndGame; };
    for (int i = 0; i < 60000 && !over(); ++i) {
        // The remote: the person rolls when asked, and lets every auction go.
        const Vant::eVNTransaction task = person->GetCurrentTransaction();
        remote.record = sLocalGameInput{};
        if (step < kConfirmResign + 1 && person->m_iDialogBoxHandle == 1 &&
            (task == Vant::eVNT_C_BeginRound || task == Vant::eVNT_RollDiceForIntroPrompt ||
             task == Vant::eVNT_RollDiceForFinePrompt)) {
            remote.record.Accept = remote.record.AcceptPressed = true;
        }
        if (task == Vant::eVNT_NewBid) {
            remote.record.Decline = remote.record.DeclinePressed = true;
        }
        // The message box: the person buys nothing, takes the accounts once, and says yes to the
        // accounts screen's questions.
        if (scene.open) {
            const std::uint32_t message = scene.asked.back();
            if (message == Vant::cVNCPlayerClient::kMsgChooseAccounts) {
                scene.Answer(step == kOpenAccounts ? 0 : 1);
                if (step == kOpenAccounts) {
                    next("accounts");
                }
            } else if (message == cFePropertyPopup::kAskMortgage || message == cFePropertyPopup::kAskSellHouse) {
                scene.Answer(1);
            } else {
                scene.Answer(0);
            }
        }

        switch (step) {
            case kPickSite:
                if (ready() && !Accounts::msbPopupUp && !Accounts::IsTradingMode()) {
                    scene.SelectTile(kSiteA);
                    next("site");
                }
                break;
            case kMortgage:
                if (ready() && Accounts::msbPopupUp && pressFrame < 0) {
                    press(Running(Accounts::kPackage), object(Accounts::kPackage, 0x8E651580u));
                    next("mortgage");
                }
                break;
            case kUnmortgage:
                if (siteA->m_Mortgaged && ready() && pressFrame < 0 && !cFeAccounts::smAccountsData.mbDataDirty &&
                    Accounts::smpThis->mbAlternate[0]) {
                    press(Running(Accounts::kPackage), object(Accounts::kPackage, 0x8E651580u));
                    next("unmortgage");
                }
                break;
            case kBuild:
                if (!siteA->m_Mortgaged && ready() && pressFrame < 0 &&
                    shown(object(Accounts::kPackage, 0x8E651581u))) {
                    press(Running(Accounts::kPackage), object(Accounts::kPackage, 0x8E651581u));
                    next("build");
                }
                break;
            case kSell:
                if (siteA->m_PropertyCondition == 1 && ready() && pressFrame < 0 &&
                    shown(object(Accounts::kPackage, 0x8E651583u))) {
                    press(Running(Accounts::kPackage), object(Accounts::kPackage, 0x8E651583u));
                    next("sell");
                }
                break;
            case kClosePopup:
                if (siteA->m_PropertyCondition == 0 && ready() && pressFrame < 0) {
                    press(Running(Accounts::kPackage), object(Accounts::kPackage, 0xD79B07A0u));
                    next("close");
                }
                break;
            case kTrade:
                if (ready() && !Accounts::msbPopupUp && pressFrame < 0 &&
                    shown(object(Accounts::kPackage, Accounts::kTradeButton))) {
                    press(Running(Accounts::kPackage), object(Accounts::kPackage, Accounts::kTradeButton));
                    next("trade");
                }
                break;
            case kPickPartner:
                if (Running(cFePropertyTradingPlayerSelect::kPackage) != nullptr && scene.IsTileSelectionActive() &&
                    Accounts::smpThis == nullptr) {
                    scene.SelectTile(kWanted);
                    next("partner");
                }
                break;
            case kAddCash:
                if (ready() && Accounts::IsTradingMode() && pressFrame < 0 &&
                    shown(object(Accounts::kPackage, 0x1F057BC6u + kPerson))) {
                    moneyBeforeTrade = state->GetPlayer(kPerson)->GetMoney();
                    press(Running(Accounts::kPackage), object(Accounts::kPackage, 0x1F057BC6u + kPerson));
                    next("add cash");
                }
                break;
            case kType: {
                constexpr const char* keys[] = {"Key5", "Key0", "Key0", "KeyEnter"};
                if (cFeCalculator::smbActive && pressFrame < 0 && typed < 4) {
                    press(Running(cFeCalculator::kPackage),
                          object(cFeCalculator::kPackage, FEHashUpper(keys[typed++])));
                }
                if (typed == 4 && !cFeCalculator::smbActive && Running(cFeCalculator::kPackage) == nullptr) {
                    next("typed");
                }
                break;
            }
            case kPropose:
                if (ready() && pressFrame < 0) {
                    press(Running(Accounts::kPackage), object(Accounts::kPackage, Accounts::kTradeButton));
                    next("propose");
                }
                break;
            case kLeaveAccounts:
                // The partner's answer is in once the site has changed hands; a screen still up is left.
                if (wanted->m_pOwnedPlayer != state->GetPlayer(kPartner) && ownerAfterTrade == nullptr) {
                    ownerAfterTrade = wanted->m_pOwnedPlayer;
                    moneyAfterTrade = state->GetPlayer(kPerson)->GetMoney();
                }
                if (ownerAfterTrade != nullptr && Accounts::smpThis == nullptr) {
                    next("traded");
                } else if (ownerAfterTrade != nullptr && ready() && !Accounts::IsTradingMode() && pressFrame < 0 &&
                           shown(object(Accounts::kPackage, Accounts::kBackButton))) {
                    press(Running(Accounts::kPackage), object(Accounts::kPackage, Accounts::kBackButton));
                }
                break;
            case kPause:
            case kPauseAgain:
                if (Accounts::smpThis == nullptr && gVantor.m_State == Vantor::IN_GAME && !scene.open &&
                    !IsPauseOpen()) {
                    remote.record.PauseState = remote.record.PauseStateChanged = true;
                    next(step == kPause ? "pause" : "pause again");
                }
                break;
            case kResume:
            case kResign:
                if (IsPauseOpen() && cPauseScalableDialog::sm_PauseInstance != nullptr &&
                    !cPauseScalableDialog::sm_PauseInstance->IsFading() && pressFrame < 0) {
                    if (const char16_t* title = cPauseScalableDialog::sm_PauseDialogData.m_TitleText;
                        pauseTitle.empty() && title != nullptr) {
                        pauseTitle = title;
                    }
                    const FEObject* button = object(cPauseScalableDialog::kPackage,
                                                    cFeScalableDialog::kButtonBody0 + (step == kResume ? 0 : 1));
                    if (shown(button)) {
                        press(Running(cPauseScalableDialog::kPackage), button);
                        next(step == kResume ? "resume" : "resign");
                    }
                }
                break;
            case kConfirmResign:
                if (cWrapperScalableDialog::sm_WrapperInstance != nullptr &&
                    !cWrapperScalableDialog::sm_WrapperInstance->IsFading() && pressFrame < 0) {
                    const FEObject* yes = object(cWrapperScalableDialog::kPackage, cFeScalableDialog::kButtonBody0);
                    if (shown(yes)) {
                        press(Running(cWrapperScalableDialog::kPackage), yes);
                        next("yes");
                    }
                }
                break;
            default:
                break;
        }
        if (pressFrame >= 0) {
            pointer.PointAt(pressAt, pressFrame == 0);
            pressFrame = pressFrame == 0 ? 1 : -1;
        }
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] =
            KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] + cTime(150);
        gVantor.SimUpdate(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]);
        scene.Update();
        Step(50);
    }

    std::string trail;
    for (const std::string& s : done) {
        trail += s + " ";
    }
    EXPECT_EQ(step, kWatch) << trail;
    EXPECT_TRUE(over()) << trail;
    // The confirmations the screens asked for: the mortgage and the sale, nothing for the rest.
    EXPECT_EQ(std::count(scene.asked.begin(), scene.asked.end(), cFePropertyPopup::kAskMortgage), 1);
    EXPECT_EQ(std::count(scene.asked.begin(), scene.asked.end(), cFePropertyPopup::kAskSellHouse), 1);
    // The partner took 500 for its site.
    EXPECT_EQ(ownerAfterTrade, state->GetPlayer(kPerson));
    EXPECT_EQ(moneyAfterTrade, moneyBeforeTrade - 500);
    EXPECT_EQ(pauseTitle, u"Paused - Bob");
    // The seat is the computer's now.
    EXPECT_EQ(dynamic_cast<Vant::cVNCPlayerClient*>(gVantor.GetClient(kPerson)), nullptr);
}

}  // namespace accounts_play_test
