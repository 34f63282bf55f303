/*
 * Opens the setup screens that ask how remotes are shared and how many people play, then checks
 * what they leave in the profile, the input manager and the remotes' host. The fixture swaps both
 * registry rows for recording subclasses, so a test can read which ENABLE and DISABLE messages
 * reached the buttons. A test plugs remotes, sets the controller mode, opens a package with Show,
 * presses a button with Accept and lets queued work run with Step or Settle. Counts and mapping
 * live in static state, so SetUp clears what a previous test may have left and TearDown restores
 * the replaced globals.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/screen_registry.h"
#include "frontend/screens/setup/controllers.h"
#include "frontend/screens/tests/question_fixture.h"
#include "frontend/screens/vantor_feng.h"
#include "input/input_manager.h"
#include "input/pad/pad_manager.h"
#include "platform/wpad/wpad_host.h"

namespace controllers_test {

using namespace ScreenTest;
using Question = cFeHowManyControllers;
using Choose = cFeChoosePlayersKPW;
constexpr const char* kQuestion = Question::kPackage;
constexpr const char* kChoose = Choose::kPackage;
constexpr std::uint32_t kMsgEnable = FEHashUpper("ENABLE");
constexpr std::uint32_t kMsgDisable = FEHashUpper("DISABLE");
constexpr std::uint32_t kMsgAccept = cFeMenuScreen::kMsgAccept;

// Counts calls of the seat reset hook. It sits at namespace scope because the hook is a plain
// function pointer, and only a lambda without captures converts to one.
int gSeatResets = 0;
// Pairs of message and button name hash in order of arrival, so a test can compare the exact
// sequence and notice a message sent twice.
std::vector<std::pair<std::uint32_t, std::uint32_t>> gToggles;

// The screen as the registry makes it, noting the ENABLE and DISABLE messages its buttons pass on.
template <class Screen>
class Recording final : public Screen {
public:
    explicit Recording(const ScreenConstructorData& data) : Screen(data) {}
    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override {
        // A message without an object names no button and is left out of the log, but it still
        // goes on to the screen.
        if ((msg == kMsgEnable || msg == kMsgDisable) && object != nullptr) {
            gToggles.emplace_back(msg, object->NameHash);
        }
        // The screen must get the message after it is logged, or its own reaction to it would be
        // lost and the tests would measure a different screen.
        Screen::NotificationMessage(msg, object, param, package);
    }
    // A registry row holds a function pointer and a constructor has no address, so this static
    // function stands between them.
    static cFeMenuScreen* Create(const ScreenConstructorData& data) { return new Recording(data); }
};

// Our demo packages of both screens, a classic game in the profile, and the screens around them.
class ControllersTest : public ScreenFixture {
protected:
    // Each global is copied before it is overwritten, since TearDown restores from these copies.
    // An override added here needs its counterpart there.
    void SetUp() override {
        ScreenFixture::SetUp();
        Service<iSaveServices>::Install(&mProfile);
        mSavedOptions = gVantor.m_StartGameOptions;
        gVantor.m_StartGameOptions = {};
        mSavedSeatReset = gpResetPlayerSetupSeat;
        gSeatResets = 0;
        gpResetPlayerSetupSeat = [] { ++gSeatResets; };
        // These statics outlive a screen. A value left by an earlier test could otherwise pass for
        // a result of the current one.
        InputManager::mControllersAssigned = false;
        Question::mControllerCount = 0;
        Choose::mPlayerCount = 0;
        gToggles.clear();
        mQuestionRow = ScreenFactoryData[ScreenRow::kHowManyControllers];
        mChooseRow = ScreenFactoryData[ScreenRow::kChoosePlayers];
        // Only the constructor in the row is replaced, after the whole row was copied, so the
        // screen still opens under its usual package.
        ScreenFactoryData[ScreenRow::kHowManyControllers].ConstructorFunction = &Recording<Question>::Create;
        ScreenFactoryData[ScreenRow::kChoosePlayers].ConstructorFunction = &Recording<Choose>::Create;
        ServeDemo(kQuestion);
        ServeDemo(kChoose);
        // The neighbouring packages need no more than a picture, because the tests only ask
        // whether they are running after an accept or a back.
        Serve("SelectBoard.fng", {Picture("Boards")});
        Serve("PlayerSetup.fng", {Picture("Seats")});
    }
    void TearDown() override {
        ScreenFactoryData[ScreenRow::kHowManyControllers] = mQuestionRow;
        ScreenFactoryData[ScreenRow::kChoosePlayers] = mChooseRow;
        gpResetPlayerSetupSeat = mSavedSeatReset;
        gVantor.m_StartGameOptions = mSavedOptions;
        InputManager::mControllersAssigned = false;
        // The profile is a member and dies with the fixture, so the service must let go of its
        // address first.
        Service<iSaveServices>::Install(nullptr);
        ScreenFixture::TearDown();
    }
    // Starts over with only these remotes connected and player 1 on the first controller.
    static void OnlyRemotes(const std::vector<int>& channels) {
        // The order matters: the input manager is shut down before the host and the pad manager
        // are reset beneath it, and started again before the remotes are plugged in. The closing
        // update lets it notice them.
        InputManager::Deinit();
        Host::Wpad::Reset();
        PlatformPadManager::ResetForTests();
        InputManager::Init();
        for (const int chan : channels) {
            Plug(chan);
        }
        InputManager::Update();
    }
    // Adds to the remotes already connected, unlike OnlyRemotes. All are plugged before the one
    // update, so the input manager meets them together.
    static void Remotes(std::initializer_list<int> channels) {
        for (const int chan : channels) {
            Plug(chan);
        }
        InputManager::Update();
    }
    // A reference into the fixture's own profile, so a mode written before Show is there when the
    // screen opens, and a mode written by the screen can be read back.
    cVantorProfile::LoadData& SetUpData() { return mProfile.profile.mClassicGameSlot.mLoadData; }
    // Presses accept on the package's button as the engine does: the button's response tells the screen.
    void Accept(const char* package, const char* button) {
        FEObject* object = Find(package, button);
        // A fatal assertion leaves only this helper, not the test that called it, so the test goes
        // on and fails at its next check as well.
        ASSERT_NE(object, nullptr) << button;
        gFEngManager.mpFEngine->QueueMessage(kMsgAccept, nullptr, Running(package), object,
                                             FEMsgTarget::kPackageObjects, 0);
        // Two updates are needed: one delivers the accept to the button, the next delivers what
        // the button's response sends to the screen.
        Step();
        Step();
    }
    void Settle() {
        for (int i = 0; i < 3; ++i) {
            Step();
        }
    }
    // The ENABLE and DISABLE messages the buttons were sent, by button, taken from the screens.
    [[nodiscard]] static std::vector<std::pair<std::uint32_t, std::uint32_t>> Toggles() {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
        // Swapping empties the log, so each call returns just the messages since the previous
        // call. A test that skips a call finds the older messages in the next one.
        out.swap(gToggles);
        return out;
    }
    [[nodiscard]] bool Ignored(const char* package, const char* button) const {
        const FEObject* object = Find(package, button);
        // A button that is not found counts as not ignored, so a misspelt name shows up as an
        // enabled button.
        return object != nullptr && (object->Flags & cFeMenuScreen::kFlagIgnore) != 0;
    }
    [[nodiscard]] std::vector<bool> CountButtonsEnabled() const {
        std::vector<bool> enabled;
        // The order of the names fixes the order of the result: entry 0 stands for one player,
        // entry 3 for four.
        for (const char* name : {"CHOOSE_PLAYER_1", "CHOOSE_PLAYER_2", "CHOOSE_PLAYER_3", "CHOOSE_PLAYER_4"}) {
            enabled.push_back(!Ignored(kChoose, name));
        }
        return enabled;
    }

    FakeProfile mProfile;
    Vantor::StartGameOptions mSavedOptions;
    void (*mSavedSeatReset)() = nullptr;
    ScreenFactoryDatum mQuestionRow;
    ScreenFactoryDatum mChooseRow;
};

TEST_F(ControllersTest, TheSharedChoiceFollowsTheRemotesAndTheSeparateOneNeedsTwo) {
    Remotes({0});
    ASSERT_NE(Show(kQuestion), nullptr);
    EXPECT_TRUE(Ignored(kQuestion, "BUTTONMULTIPLE"));
    EXPECT_EQ(Toggles(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                             {kMsgDisable, Question::kButtonMultiple}, {kMsgDisable, Question::kButtonMultiple}}))
        << "once from the first count, once from the start-up";
    // With one remote the separate choice is off, so the focus has to start on the shared one.
    EXPECT_EQ(ScreenOf(kQuestion)->InitialButtonHash(), Question::kButtonSingle);

    Step();
    EXPECT_TRUE(Toggles().empty()) << "nothing changed";
    Remotes({1});
    Step(0);  // noticed in this update, delivered in the next
    Step(0);
    EXPECT_FALSE(Ignored(kQuestion, "BUTTONMULTIPLE"));
    EXPECT_EQ(Toggles(),
              (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{kMsgEnable, Question::kButtonMultiple}}));
    EXPECT_EQ(Question::mControllerCount, 2u);
}

TEST_F(ControllersTest, SharingOneRemoteMapsEveryPlayerToItAndLetsTheOthersGo) {
    Remotes({0, 1, 2, 3});
    ASSERT_NE(Show(kQuestion), nullptr);
    // All four remotes are connected here, so the disconnect log below shows that the three others
    // were dropped by this choice.
    Accept(kQuestion, "BUTTONSINGLE");
    EXPECT_EQ(SetUpData().mControllerMode, 0);
    EXPECT_EQ(Question::mControllerCount, 1u);
    // Players without a remote of their own are mapped too: each of the four ends on controller 0.
    for (std::int32_t p = 0; p < 4; ++p) {
        EXPECT_EQ(InputManager::GetControllerIndexFromPlayerIndex(p), 0) << p;
    }
    EXPECT_TRUE(InputManager::mControllersAssigned);
    EXPECT_EQ(Host::Wpad::DisconnectLog(), (std::vector<std::int32_t>{1, 2, 3}));
    Settle();
    EXPECT_NE(Running(kChoose), nullptr);
}

TEST_F(ControllersTest, OneRemoteEachKeepsTheCountAndBackDropsTheOtherPlayers) {
    Remotes({0, 1, 2});
    // Starts from the opposite mode, so the 1 read after the accept can only have been written by
    // the button.
    SetUpData().mControllerMode = 0;
    MapPlayers({0, 1, 2});
    ASSERT_NE(Show(kQuestion), nullptr);
    Accept(kQuestion, "BUTTONMULTIPLE");
    EXPECT_EQ(SetUpData().mControllerMode, 1);
    EXPECT_EQ(Question::mControllerCount, 3u);
    EXPECT_EQ(InputManager::GetControllerIndexFromPlayerIndex(2), 2) << "the mapping waits for the count";
    Settle();
    ASSERT_NE(Running(kChoose), nullptr);

    // Returns to the question directly instead of through the count screen's back button, so the
    // mapping is still the one from before when the question's own back is pressed.
    VantorFEng::SwitchPackage(kQuestion);
    Settle();
    ASSERT_NE(Running(kQuestion), nullptr);
    Accept(kQuestion, "BACKBUTTONBODY");
    // Player 1 keeps controller 0 so that someone can still operate the menus; -1 means that a
    // player has no controller.
    for (std::int32_t p = 1; p < 4; ++p) {
        EXPECT_EQ(InputManager::GetControllerIndexFromPlayerIndex(p), -1) << p;
    }
    EXPECT_EQ(InputManager::GetControllerIndexFromPlayerIndex(0), 0);
    Settle();
    EXPECT_NE(Running("SelectBoard.fng"), nullptr);
}

TEST_F(ControllersTest, CountButtonsFollowTheModeTheRemotesAndPlayerOnesRemote) {
    struct Case {
        std::int32_t mode;
        std::vector<int> remotes;
        std::vector<bool> enabled;
        std::uint32_t initial;
        // Whether the mapping counts as settled as soon as the screen opens. In shared mode it
        // does, even when player 1's remote is absent; with one remote each it waits for the
        // count.
        bool assigned;
    };
    // With one remote each, remotes 0, 1 and 2 offer counts one to three and not four. Shared,
    // remote 0 alone offers all four. Without remote 0 no count is offered in either mode and the
    // focus starts on back.
    const Case cases[] = {
        {1, {0}, {true, false, false, false}, Choose::kChoice[0], false},
        {1, {0, 1, 2}, {true, true, true, false}, Choose::kChoice[0], false},
        {0, {0}, {true, true, true, true}, Choose::kChoice[0], true},
        {1, {1, 2}, {false, false, false, false}, Choose::kBackButton, false},  // player 1's remote is missing
        {0, {1}, {false, false, false, false}, Choose::kBackButton, true},
    };
    for (const Case& c : cases) {
        OnlyRemotes(c.remotes);
        SetUpData().mControllerMode = c.mode;
        ASSERT_NE(Show(kChoose), nullptr);
        EXPECT_EQ(CountButtonsEnabled(), c.enabled) << "mode " << c.mode << ", " << c.remotes.size() << " remotes";
        EXPECT_EQ(ScreenOf(kChoose)->InitialButtonHash(), c.initial);
        EXPECT_EQ(InputManager::mControllersAssigned, c.assigned);
        // The screen is closed before the next round, so that Show opens a new one which reads the
        // new mode and remotes from the start.
        VantorFEng::PopPackage(kChoose);
        Settle();
    }
}

TEST_F(ControllersTest, ButtonsAreToldOnlyWhenTheyChangeAndARemoteArrivingEnablesTheNextCount) {
    Remotes({0});
    SetUpData().mControllerMode = 1;
    ASSERT_NE(Show(kChoose), nullptr);
    // Count one is offered from the beginning and gets no message; just the three that change to
    // disabled are told.
    EXPECT_EQ(Toggles(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{kMsgDisable, Choose::kChoice[1]},
                                                                               {kMsgDisable, Choose::kChoice[2]},
                                                                               {kMsgDisable, Choose::kChoice[3]}}));
    Step();
    Remotes({1});
    Step(0);  // noticed in this update, delivered in the next
    Step(0);
    EXPECT_EQ(CountButtonsEnabled(), (std::vector<bool>{true, true, false, false}));
    // Counts three and four were disabled already and stay so, hence a single message although the
    // screen looked at its counts again.
    EXPECT_EQ(Toggles(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{kMsgEnable, Choose::kChoice[1]}}));
}

// Our package draws the d-pad's count apart from the others and a count not offered at half alpha, also one
// taken away while lit: ignored, it is sent no Unhighlight that would undim it.
TEST_F(ControllersTest, TheLitCountAndTheCountsNotOfferedDrawApart) {
    constexpr const char* kNames[] = {"CHOOSE_PLAYER_1", "CHOOSE_PLAYER_2", "CHOOSE_PLAYER_3", "CHOOSE_PLAYER_4"};
    // Looks the button up and reads its colour on each call, so the same lambda serves before and
    // after the focus moves.
    const auto colour = [this, &kNames](int n) { return Find(kChoose, kNames[n])->GetColor(); };
    OnlyRemotes({0, 1});
    SetUpData().mControllerMode = 1;
    SetDpadMode(true);
    ASSERT_NE(Show(kChoose), nullptr);
    Settle();
    // Count one has the focus after opening and count two is offered but unlit, so these two give
    // the reference colours for the rest of the test.
    const FEColor lit = colour(0);
    const FEColor plain = colour(1);
    // The channels are given in the order blue, green, red, alpha. A dimmed count keeps the plain
    // colour and changes only its alpha, from 255 to 128.
    const FEColor dim{plain.b, plain.g, plain.r, 128};
    EXPECT_NE(lit, plain);
    EXPECT_EQ(plain.a, 255);
    EXPECT_EQ(colour(2), dim);
    EXPECT_EQ(colour(3), dim);

    ScreenOf(kChoose)->SetInitialButton(Choose::kChoice[1]);  // as the d-pad's step right
    Settle();
    EXPECT_EQ(colour(0), plain);
    EXPECT_EQ(colour(1), lit);

    Host::Wpad::Disconnect(1);  // two is no longer offered while lit
    InputManager::Update();
    Settle();
    EXPECT_EQ(CountButtonsEnabled(), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(colour(1), dim);
    EXPECT_EQ(colour(0), lit);  // the focus is back on one
}

TEST_F(ControllersTest, TooManyPlayersForTheRemotesIsIgnored) {
    Remotes({0, 1, 2});
    SetUpData().mControllerMode = 1;
    ASSERT_NE(Show(kChoose), nullptr);
    gSoundRecording.Reset();
    // The select message for four players goes straight to the screen, because the fourth button
    // is ignored and would not send it. This reaches the screen's own check of the count against
    // the three remotes.
    ScreenOf(kChoose)->BaseNotify(Choose::kMsgSelect[3], nullptr, 0, Running(kChoose));
    Settle();
    EXPECT_EQ(Choose::mPlayerCount, 0u);
    // The select sound plays even though the choice is refused, so the sound alone does not tell
    // that a count was accepted.
    EXPECT_EQ(gSoundRecording.CountPlayed(Sounds::SFX::GUI::g_Select), 1);
    EXPECT_NE(Running(kChoose), nullptr);
    EXPECT_EQ(gSeatResets, 0);
    EXPECT_FALSE(InputManager::mControllersAssigned);
}

TEST_F(ControllersTest, ChoosingMapsTheOtherPlayersByModeAndOpensTheFirstSeat) {
    struct Case {
        std::int32_t mode;
        const char* button;
        std::uint32_t players;
        std::vector<std::int32_t> mapping;
        std::vector<std::int32_t> disconnected;
    };
    // In the first case players 2 and 3 take remotes 1 and 2, player 4 gets -1 and remote 3 is
    // disconnected. In the shared cases only the chosen players are put on remote 0: one player
    // leaves the other three at -1.
    const Case cases[] = {
        // Each his own: the first free remotes in turn, the fourth let go.
        {1, "CHOOSE_PLAYER_3", 3, {0, 1, 2, -1}, {3}},
        // Shared: everyone on player 1's remote.
        {0, "CHOOSE_PLAYER_4", 4, {0, 0, 0, 0}, {1, 2, 3}},
        {0, "CHOOSE_PLAYER_1", 1, {0, -1, -1, -1}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        OnlyRemotes({0, 1, 2, 3});
        // Had the old mapping survived, player 2 would still be on remote 3 and the first case
        // would read 0, 3, 2.
        MapPlayers({0, 3, 2, 1});  // an older mapping the choice replaces
        // SetUp runs once for the whole test, so the counter is cleared for each round.
        gSeatResets = 0;
        SetUpData().mControllerMode = c.mode;
        ASSERT_NE(Show(kChoose), nullptr);
        Accept(kChoose, c.button);
        EXPECT_EQ(Choose::mPlayerCount, c.players);
        std::vector<std::int32_t> mapping;
        for (std::int32_t p = 0; p < 4; ++p) {
            mapping.push_back(InputManager::GetControllerIndexFromPlayerIndex(p));
        }
        EXPECT_EQ(mapping, c.mapping) << c.button;
        // The whole log is compared, so it has to start empty in each round, after OnlyRemotes has
        // set up the host again.
        EXPECT_EQ(Host::Wpad::DisconnectLog(), c.disconnected) << c.button;
        EXPECT_TRUE(InputManager::mControllersAssigned);
        EXPECT_EQ(gSeatResets, 1);
        Settle();
        EXPECT_NE(Running("PlayerSetup.fng"), nullptr) << c.button;
        VantorFEng::PopPackage("PlayerSetup.fng");
        Settle();
    }
}

TEST_F(ControllersTest, BackSkipsTheControllerQuestionInQuickPlayAndKeepsTheMapping) {
    for (const auto type : {Vantor::EGT_Classic, Vantor::EGT_QuickPlay}) {
        gVantor.m_StartGameOptions.m_GameType = type;
        EXPECT_EQ(Question::IsSkippable(), type == Vantor::EGT_QuickPlay);
        OnlyRemotes({0, 1});
        MapPlayers({0, 1});
        SetUpData().mControllerMode = 0;
        // The shared mode is set in a quick-play slot as well, since it has to hold for both game
        // types of the loop.
        mProfile.profile.mQuickPlayGameSlots[2].mLoadData.mControllerMode = 0;
        ASSERT_NE(Show(kChoose), nullptr);
        // Shared mode settles the mapping on opening. That makes the false after back meaningful:
        // back withdrew it, while player 2 stays on remote 1.
        ASSERT_TRUE(InputManager::mControllersAssigned);
        Accept(kChoose, "BACKBUTTONBODY");
        EXPECT_FALSE(InputManager::mControllersAssigned);
        EXPECT_EQ(InputManager::GetControllerIndexFromPlayerIndex(1), 1);
        Settle();
        // The question is skippable in quick play, so back passes over it to the board selection.
        const char* expected = type == Vantor::EGT_QuickPlay ? "SelectBoard.fng" : kQuestion;
        EXPECT_NE(Running(expected), nullptr) << expected;
        VantorFEng::PopPackage(expected);
        Settle();
    }
}

}  // namespace controllers_test
