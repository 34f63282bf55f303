#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio/game/auction_sounds.h"
#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "framework/clocks/dispatcher.h"
#include "framework/text/wide_format.h"
#include "frontend/screens/accounts/first_accounts.h"
#include "frontend/screens/hud/auction.h"
#include "frontend/screens/hud/player_corners.h"
#include "frontend/screens/hud/prop_info.h"
#include "frontend/screens/screens_services_impl.h"
#include "frontend/screens/tests/corners_fixture.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/ai/classic_computer_game.h"
#include "game/rules/client/classic_player_client.h"
#include "game/rules/format/locale.h"
#include "game/rules/tests/simulator_test_support.h"
#include "game/rules/vantor.h"
#include "input/motion/motion.h"
#include "platform/os/os_report.h"
#include "tests/support/quiet_level_streams.h"

namespace {

using namespace ScreenTest;
using Corners = cPlayerCorners;

// The game's calls of the player corners go to the real screens; its package calls are dropped, so that
// the corners stay up for the test to read at the end.
class CornerScreens final : public iScreensServices {
public:
    void MoveMoney(std::int32_t fromID, std::int32_t toID, std::int32_t amount) override {
        ++moves;
        mReal.MoveMoney(fromID, toID, amount);
    }
    void ShowCornerUpToPlayer(std::int32_t player) override { mReal.ShowCornerUpToPlayer(player); }
    void SetCurrentPlayerHighlightIndex(std::int32_t player) override { mReal.SetCurrentPlayerHighlightIndex(player); }
    void EnableText() override { mReal.EnableText(); }
    void PushMoveProperty(std::int32_t fromID, std::int32_t toID, std::uint32_t tile) override {
        mReal.PushMoveProperty(fromID, toID, tile);
    }
    void RemoveCorner(std::int32_t player) override { mReal.RemoveCorner(player); }
    void DisableUpcount() override { mReal.DisableUpcount(); }
    void DisableDowncount() override { mReal.DisableDowncount(); }
    void PopPackage(const char*) override {}
    void PopDialogPackage(const char*) override {}

    std::int32_t moves = 0;

private:
    cVantorScreensServices mReal;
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

// The Classic game of the game module with a person at seat 0 and the real corners and auction screen
// up: the board scene's part is played by the test, which pushes the auction package when bidding starts
// and pops it when the auction ends, as the board scene will.
class ClassicScene final : public sim_test::ScriptedScene {
public:
    void TriggerEvent(Vant::eVNEvent event, Vant::cVNPlayerState* player, cVNTile* tile, bool stamp,
                      bool flag) override {
        if (event == Vant::eVNE_StartAuction) {
            cFePropInfo::Create();
            VantorFEng::PushPackage(cFeAuctionScreen::kPackage, 0xFF, nullptr, nullptr);
            ++auctions;
            return;
        }
        if (event == Vant::eVNE_FinishAuction) {
            VantorFEng::PopPackage(cFeAuctionScreen::kPackage);
            ++finished;
        }
        sim_test::ScriptedScene::TriggerEvent(event, player, tile, stamp, flag);
    }
    void DisplayChoiceDialog(Vant::cVNBasePlayer*, std::int32_t, std::uint32_t message, const char* const*,
                             std::int32_t, std::uint32_t, const Param* const*) override {
        dialog = message;
        open = true;
    }
    bool IsModalDialogUp() const override { return open; }
    std::int32_t GetChoicePopupResult() override {
        const std::int32_t answer = choice;
        choice = kNoChoice;
        return answer;
    }
    void Answer(std::int32_t answer) {
        open = false;
        choice = answer;
    }
    void StartTileSelection(Vant::cVNPlayerState*, std::int32_t, std::int32_t, cVNTile* const*, bool) override {
        selecting = true;
    }
    bool IsTileSelectionActive() const override { return selecting; }
    std::int32_t TakeTileSelectionResult() override {
        if (!selecting) {
            return -1;
        }
        selecting = false;
        return -2;  // the person leaves the accounts at once
    }

    std::int32_t auctions = 0;
    std::int32_t finished = 0;
    std::uint32_t dialog = 0;
    bool open = false;
    std::int32_t choice = kNoChoice;
    bool selecting = false;
};

// Controller 0's game record: a press lasts one step.
class Remote final : public rules_test::FakeControllers {
public:
    const sLocalGameInput* GetControllerGameInput(int controller) const override {
        return controller == 0 ? &record : nullptr;
    }
    int GetControllerIndexFromPlayerIndex(int player) const override { return player == 0 ? 0 : -1; }
    int GetPlayerIndicesFromControllerIndex(int controller, int* out) const override {
        if (controller != 0) {
            return 0;
        }
        out[0] = 0;
        return 1;
    }
    sLocalGameInput record;
};

class ClassicScreensTest : public CornersFixture {
protected:
    void ServeCorners() override {
        ServeDemo(Corners::kPackage);
        ServeDemo(cFeAuctionScreen::kPackage);
        ServeDemo(cFePropInfo::kPackage);
    }
};

// A push of the remote held for a moment, as the auction screen reads it from the motion history.
void Push(int controller, int frame) {
    Wii::Motion::Data& data = Wii::gMotion.mData[controller];
    Wii::ShiftHistory(data.remoteHistory, 1);
    data.remoteHistory[0] = frame < 20 ? cVector(0.1f, -0.4f, -1.8f) : cVector(0.0f, -1.0f, 0.0f);
}

TEST_F(ClassicScreensTest, APersonBidsThroughTheAuctionScreenWhileTheCornersCountEverySeatsCash) {
    using LoadData = cVantorProfile::LoadData;
    ASSERT_NE(LoadCorners(), nullptr);
    Host::ReportCapture diagnostics;  // the game module's notes on the streams this run has none of
    rules_test::ScopedValuesTable table(rules_test::MakeValuesTable(rules_test::StandardValues()));
    ClassicScene scene;
    rules_test::FakeStrings texts;
    rules_test::FakeSave save;
    Remote remote;
    CornerScreens screens;
    QuietLevelStreams streams;  // the board's streams are not this test's: every load is refused at once
    ScopedService<iLevelStreamServices> streamSlot(&streams);
    ScopedService<iBoardSceneServices> sceneSlot(&scene);
    ScopedService<iStringManagerServices> stringSlot(&texts);
    ScopedService<iSaveServices> saveSlot(&save);
    ScopedService<iInputServices> inputSlot(&remote);
    ScopedService<iGameSoundServices> soundSlot(&gSoundRecording);  // the screens' sounds, as heard
    gSoundRecording.Reset();
    ScopedService<iScreensServices> screenSlot(&screens);
    Plug(0);
    MapPlayers({0});
    for (Wii::Motion::Data& d : Wii::gMotion.mData) {
        for (cVector& v : d.remoteHistory) {
            v = cVector(0.0f, -1.0f, 0.0f);  // lying still
        }
    }
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(0);
    KRELL::Clocks::Dispatcher::SetSimRate(Vant::cVNCComputerGame::kSimulationStep);
    Vant::cPacketHandler::ResetClientUIDs();
    cFeAuction::smAuctionData = cAuctionData{};
    cFeAccounts::smAccountsData.Clear();
    cVantorProfile::ClassicGameSlot& slot = save.mProfile.mClassicGameSlot;
    Vant::cVNCComputerGame::SetupSlot(slot, 4, nullptr, LoadData::THEME_CLASSIC);
    const char16_t* names[4] = {u"Ann", u"Bob", u"Cat", u"Dan"};
    for (std::int32_t i = 0; i < 4; ++i) {
        KRELL::Text::Copy(slot.mLoadData.mPlayerNames[i], LoadData::kNameLength, names[i]);
    }
    slot.mLoadData.mPlayerTypes[0] = LoadData::ePT_Human;
    Vantor::sbRandomNumberSeedRandom = false;
    Vantor::sRandomNumberSeed = 21;

    // The game ends with the test, however it ends, before the fixture's own state returns.
    struct EndGame {
        ~EndGame() {
            gVantor.DeInit();
            gVantor.Init();
            gVantor.m_pGameState = fixtureState;
            gVantor.m_State = Vantor::IN_GAME;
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
    scene.mSimulator = static_cast<Vant::cVNCSimulator*>(gVantor.GetSimulator());
    gVantor.m_State = Vantor::IN_GAME;
    auto* state = static_cast<Vant::cVNCGameState*>(gVantor.GetGameState());
    auto* person = static_cast<Vant::cVNCPlayerClient*>(gVantor.GetClient(0));
    ASSERT_NE(person, nullptr);

    bool auctioned = false;  // the person sent its first offer to auction
    bool screenOpened = false;
    bool personLed = false;  // the person's push made it the highest bidder
    int pushFrame = -1;
    for (int i = 0; i < 40000 && !(scene.finished > 0 && personLed); ++i) {
        if (scene.open) {
            if (scene.dialog == Vant::cVNCPlayerClient::kMsgBuyProperty) {
                scene.Answer(auctioned ? 1 : 0);
                auctioned = true;
            } else {
                scene.Answer(scene.dialog == Vant::cVNCPlayerClient::kMsgChooseAccounts ? 1 : 0);
            }
        }
        const Vant::eVNTransaction task = person->GetCurrentTransaction();
        remote.record = sLocalGameInput{};
        if ((task == Vant::eVNT_C_BeginRound || task == Vant::eVNT_RollDiceForIntroPrompt ||
             task == Vant::eVNT_RollDiceForFinePrompt) &&
            person->m_iDialogBoxHandle == 1) {
            remote.record.Accept = remote.record.AcceptPressed = true;
        }
        const cAuctionData& auction = cFeAuction::smAuctionData;
        if (Running(cFeAuctionScreen::kPackage) != nullptr && auction.meState == EAS_Normal) {
            screenOpened = true;
            if (pushFrame < 0 && auction.mHighestBidPlayer > 0) {
                pushFrame = 0;  // someone else leads: the person pushes the remote
            }
        }
        if (pushFrame >= 0 && pushFrame < 40) {
            Push(0, pushFrame++);
        }
        personLed = personLed || (screenOpened && state->GetCurrentAuctionInfo().iHighestBidder == 0);
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] =
            KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] + cTime(150);
        gVantor.SimUpdate(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]);
        scene.Update();
        Step(50);
    }
    EXPECT_TRUE(auctioned);
    EXPECT_GT(scene.auctions, 0);
    EXPECT_TRUE(screenOpened);  // the screen, not the board, opened the bidding
    EXPECT_TRUE(personLed) << "the push bid for the person";
    EXPECT_GT(scene.finished, 0);
    for (int i = 0; i < 10; ++i) {
        Step(50);
    }
    EXPECT_EQ(Running(cFeAuctionScreen::kPackage), nullptr);
    EXPECT_TRUE(gSoundRecording.Played(Sounds::SFX::Auction::g_Crowd));

    // Once the notes have landed every corner shows its seat's cash.
    for (int i = 0; i < 400 && Corners::sm_bMoneyMoving; ++i) {
        Step(17);
    }
    for (int i = 0; i < 100; ++i) {
        Step(17);
    }
    for (std::uint32_t seat = 0; seat < 4; ++seat) {
        EXPECT_FALSE(Hidden(Numbered("CornerGroup", static_cast<int>(seat) + 1))) << seat;
        EXPECT_EQ(TextOf(Numbered("CornerMoney", static_cast<int>(seat) + 1)),
                  MoneyText(state->GetPlayer(seat)->GetMoney()))
            << seat;
    }
    EXPECT_GT(screens.moves, 0);
}

}  // namespace
