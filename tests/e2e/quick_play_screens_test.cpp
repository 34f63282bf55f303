#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "framework/text/wide_format.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/hud/leaderboard.h"
#include "frontend/screens/hud/player_corners.h"
#include "frontend/screens/hud/podium.h"
#include "frontend/screens/menus/round_start.h"
#include "frontend/screens/screens_services_impl.h"
#include "frontend/screens/tests/corners_fixture.h"
#include "frontend/screens/transition.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/format/locale.h"
#include "game/rules/quickplay/qp_computer_game.h"
#include "game/rules/services/minigame_services.h"
#include "game/rules/tests/qp_test_support.h"
#include "platform/os/os_report.h"

namespace {

using namespace ScreenTest;
using Corners = cPlayerCorners;
using Leaderboard = cFeQVEditionLeaderboardKPW;

// The board scene's part of a quick-play game, played by the test: the presenter's walk, the table's
// dice and the building changes finish an update later; the podium comes up with the corners under it
// when the mini-game's results are shown and goes when the dice are all picked; its deeds are asked for
// each seat's counters, and each dealt counter lands an update later; at the end of a round the test
// swaps the corners for the leaderboard once their counting has settled.
class ScreensScene final : public qp_test::QPScene {
public:
    void TriggerEvent(Vant::eVNEvent event, Vant::cVNPlayerState* player, cVNTile* tile, bool stamp,
                      bool flag) override {
        switch (event) {
            case Vant::eVNE_ShowPodium:
                if (!VantorFEng::IsPackagePushed(Corners::kPackage)) {
                    VantorFEng::PushPackage(Corners::kPackage, 0xFF, nullptr, nullptr);
                }
                VantorFEng::PushPackage(cFePodium::kPackage, 0xFF, nullptr, nullptr);
                break;
            case Vant::eVNE_AllDicePicked:
                VantorFEng::PopPackage(cFePodium::kPackage);
                break;
            case Vant::eVNE_HideCurrentCardResult:
                cFePodium::HideCurrentCardResult();
                break;
            case Vant::eVNE_EndRound:
                VantorFEng::PopPackage(cFePodium::kPackage);
                mbRoundEnded = true;
                break;
            default:
                break;
        }
        QPScene::TriggerEvent(event, player, tile, stamp, flag);
    }
    // The seat's picked die has flown to it (which lights its podium place and the corners' money), then
    // its deeds come up.
    void ShowPlayerCardResult(std::int32_t seat, std::int32_t count, const std::int32_t* positions) override {
        cFePodium::HighlightPlayer(static_cast<unsigned char>(seat));
        unsigned long tiles[40] = {};
        for (std::int32_t i = 0; i < count && i < 40; ++i) {
            tiles[i] = static_cast<unsigned long>(positions[i]);
        }
        cFePodium::ShowPlayerCardResult(static_cast<unsigned char>(seat), count, tiles);
    }
    void StartEndGameAction(bool humanWinner) override {
        ++mEndGames;
        mbHumanWinner = humanWinner;
    }
    // The transfer tags land an update later and let the corners count again.
    void TriggerPropertiesTransferred(Vant::cVNBasePlayer* const* before, Vant::cVNBasePlayer* const* after) override {
        QPScene::TriggerPropertiesTransferred(before, after);
        mbTagsLanding = true;
    }
    void PlaceCounter(std::int32_t seat, std::int32_t tile, bool stamp, bool flag) override {
        QPScene::PlaceCounter(seat, tile, stamp, flag);
        ++mLandings;
    }
    void Update() {
        if (mLandings > 0) {
            --mLandings;
            cFePodium::CounterPlacedCallback();
        }
        if (mbTagsLanding) {
            mbTagsLanding = false;
            Corners::EnableUpcount();
            Corners::EnableDowncount();
        }
        mPresenter.Update();
    }
    // The end of the round has been shown: the corners go and the leaderboard comes.
    void SwapToLeaderboard() {
        VantorFEng::PopPackage(Corners::kPackage);
        VantorFEng::PushPackage(Leaderboard::kPackage, 0xFF, nullptr, nullptr);
        mbRoundEnded = false;
    }

    bool mbRoundEnded = false;
    std::int32_t mEndGames = 0;
    bool mbHumanWinner = true;

private:
    std::int32_t mLandings = 0;
    bool mbTagsLanding = false;
};

// A money amount as the corners write it, in the game's currency format.
std::u16string MoneyText(std::int32_t value) {
    using namespace Vant::Locale;
    char16_t text[64] = {};
    const CountryFormatting* country = g_pDefaultCountryFormatting;
    if (country == nullptr || country->m_pCurrencyFormat == nullptr ||
        !country->m_pCurrencyFormat->Format(text, 64, g_pDefaultNumberFormat, g_pDefaultCurrencySymbol, value)) {
        return u"<no format>";
    }
    return text;
}

class QuickPlayScreensTest : public CornersFixture {
protected:
    void ServeCorners() override {
        for (const char* package : {Corners::kPackage, cFePodium::kPackage, Leaderboard::kPackage,
                                    cFeGetReadyToPlay::kPackage, cFeTransition::kPackage}) {
            ServeDemo(package);
        }
    }
    // Each corner shows its seat's total wealth.
    [[nodiscard]] bool CornersShowWealth(Vant::cVNQPGameState& state) const {
        for (std::uint32_t seat = 0; seat < 4; ++seat) {
            if (TextOf(Numbered("CornerMoney", static_cast<int>(seat) + 1)) !=
                MoneyText(state.GetPlayer(seat)->CalcTotalWealth())) {
                return false;
            }
        }
        return true;
    }
    [[nodiscard]] std::u16string RoundText() const {
        const FEPackage* round = Running(cFeGetReadyToPlay::kPackage);
        const auto* text = round != nullptr
                               ? static_cast<const FEString*>(round->FindObjectByHash(cFeGetReadyToPlay::kRoundText))
                               : nullptr;
        return text != nullptr && text->string.Get() != nullptr ? text->string.Get() : u"(none)";
    }
    // Accepts the package's button as a remote's press does, when the package is up and the button
    // takes presses.
    bool Accept(const char* package, std::uint32_t button) {
        FEPackage* running = Running(package);
        FEObject* object = running != nullptr ? running->FindObjectByHash(button) : nullptr;
        if (object == nullptr || (object->Flags & cFeMenuScreen::kFlagIgnore) != 0) {
            return false;
        }
        gFEngManager.mpFEngine->QueueMessage(cFeMenuScreen::kMsgAccept, nullptr, running, object,
                                             FEMsgTarget::kPackageObjects, 0);
        return true;
    }
};

TEST_F(QuickPlayScreensTest, ComputerSeatsPlayAWholeGameThroughTheRoundPodiumAndLeaderboardScreens) {
    Host::ReportCapture diagnostics;
    LoadDemoStrings();
    qp_test::QPWorld world;  // its own scene stays out of the slot below
    ScreensScene scene;
    ScopedService<iBoardSceneServices> sceneSlot(&scene);
    cVantorScreensServices screens;
    ScopedService<iScreensServices> screenSlot(&screens);
    Plug(0);
    MapPlayers({0});
    Leaderboard::sm_IsFinished = false;
    cFePodium::mCurrentCardResultIdx = -1;

    constexpr std::int32_t kMode = Vant::eVNQP_SuperQuick;
    cVantorProfile::QuickPlayGameSlot& slot = world.save.mProfile.mQuickPlayGameSlots[kMode];
    Vant::cVNQPComputerGame::SetupSlot(slot, kMode, nullptr);
    // Mini-game rounds as the mode has them; with no mini-game manager to run one (the engine that would
    // play it is not running here), each round's dice order is drawn.
    slot.mHouseRules.mMinigamesActive = 1;
    const ScopedService<iMiniGameServices> noMiniGames(nullptr);
    const char16_t* names[4] = {u"Ann", u"Bob", u"Cat", u"Dan"};
    for (std::int32_t i = 0; i < 4; ++i) {
        KRELL::Text::Copy(slot.mLoadData.mPlayerNames[i], cVantorProfile::LoadData::kNameLength, names[i]);
    }
    const std::int32_t rounds = slot.mHouseRules.mNumRounds;
    Vant::cVNSimulator* const fixtureSimulator = gVantor.m_pSimulator;
    struct Restore {
        ~Restore() { gVantor.m_pSimulator = simulator; }
        Vant::cVNSimulator* simulator;
    } restore{fixtureSimulator};

    Vant::cVNQPComputerGame game;
    scene.mPresenter.SetSimulator(&game.GetSimulator());
    ASSERT_TRUE(game.Start(kMode, 5));
    Vant::cVNQPGameState& state = game.GetGameState();

    std::int32_t roundScreens = 0;  // round screens accepted, one per round
    std::int32_t leaderboards = 0;  // leaderboards confirmed, one per round
    std::int32_t podiums = 0;       // podiums that came up
    std::int32_t roundOnScreen = -1;
    bool pressed = false;  // the leaderboard's button was pressed and not yet heard
    bool counted = false;  // a corner was seen counting towards its seat's wealth
    std::int32_t wealthChecks = 0;
    std::int32_t waited = 0;  // updates since the round ended
    bool podiumUp = false;
    for (int i = 0; i < 200000 && !(game.IsOver() && leaderboards == rounds); ++i) {
        game.Step();
        scene.Update();
        Step(50);
        const bool podiumNow = Running(cFePodium::kPackage) != nullptr;
        podiums += podiumNow && !podiumUp ? 1 : 0;
        podiumUp = podiumNow;
        const bool showingWealth = CornersShowWealth(state);
        counted = counted || (Running(Corners::kPackage) != nullptr && Corners::sm_bTextEnabled && !showingWealth);
        if (scene.mbRoundEnded && (showingWealth || ++waited > 200)) {
            // Every corner shows its seat's total wealth once the round's changes have been counted.
            EXPECT_TRUE(showingWealth) << "round " << state.GetCurrentTurnIndex();
            ++wealthChecks;
            waited = 0;
            scene.SwapToLeaderboard();
        }
        if (Running(cFeGetReadyToPlay::kPackage) != nullptr && roundOnScreen != state.GetCurrentTurnIndex() &&
            Accept(cFeGetReadyToPlay::kPackage, cFeGetReadyToPlay::kStartButton)) {
            roundOnScreen = state.GetCurrentTurnIndex();
            ++roundScreens;
            EXPECT_EQ(RoundText(), u"Round " + std::u16string(1, static_cast<char16_t>(u'0' + roundScreens)) + u" of " +
                                       std::u16string(1, static_cast<char16_t>(u'0' + rounds)));
        }
        if (!pressed && !Leaderboard::sm_IsFinished) {
            pressed = Accept(Leaderboard::kPackage, Leaderboard::kContinueButton);
        } else if (pressed && Leaderboard::sm_IsFinished) {
            pressed = false;
            ++leaderboards;
        }
    }
    ASSERT_TRUE(game.IsOver()) << "stuck in quick-play state " << state.GetCurrentState() << " after " << roundScreens
                               << " round screens, " << podiums << " podiums and " << leaderboards << " leaderboards";
    EXPECT_EQ(roundScreens, rounds);
    EXPECT_EQ(podiums, rounds);
    EXPECT_EQ(leaderboards, rounds);
    EXPECT_EQ(wealthChecks, rounds);
    EXPECT_TRUE(counted);
    // The last leaderboard led into the end of the game, which no person won.
    EXPECT_EQ(scene.mEndGames, 1);
    EXPECT_FALSE(scene.mbHumanWinner);
}

}  // namespace
