/*
 * Checks the pause menu from the push to the state it leaves the game in. A mode and a player go
 * into PushPause, which fills a static dialog record with the title, the buttons and the callback
 * gPause; the chosen button index then decides between resuming, options and quitting. Pressing
 * Quit may put a second dialog on top, while the menu stays open below it. Closing takes effect
 * after Finish, and resuming changes the game state, so a test that opens the menu again after
 * that calls Paused() first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/screens/options_state.h"
#include "frontend/screens/pause_menu.h"
#include "frontend/screens/question_dialogs.h"
#include "frontend/screens/screens_services_impl.h"
#include "frontend/screens/tests/question_fixture.h"

namespace pause_menu_test {

using namespace ScreenTest;

constexpr const char* kPause = cPauseScalableDialog::kPackage;
constexpr const char* kWrapper = cWrapperScalableDialog::kPackage;
using Mode = Pause::Data::Mode;

class PauseMenuTest : public QuestionFixture {
protected:
    void SetUp() override {
        QuestionFixture::SetUp();
        LoadStrings({{"$PauseTitle", u"Paused"},
                     {"$PauseResponseContinue", u"Continue"},
                     {"$PauseResponseOptions", u"Options"},
                     {"$PauseResponseQuit", u"Quit"},
                     {"$PauseResponseResign", u"Resign"}});
        // Seats 0 and 3 have names, so the title can be checked with a player other than the
        // first. The copies write no terminator, so a name ends where the seat's buffer already
        // holds zero.
        cVantorProfile::LoadData& seats = mProfile.profile.mClassicGameSlot.mLoadData;
        std::u16string(u"Ann").copy(seats.mPlayerNames[0], 3);
        std::u16string(u"Dov").copy(seats.mPlayerNames[3], 3);
        Serve("Options.fng", {Picture("Backdrop")});
        Paused();
    }
    static cFeScalableDialog::DialogData& data() { return cPauseScalableDialog::sm_PauseDialogData; }
    // The returned instance is the static one and is of use only while the menu is up. The wait
    // comes first because the push does not bring the menu up at once.
    cPauseScalableDialog* Open(Mode mode, std::int32_t player) {
        PushPause(mode, player);
        EXPECT_NE(Await(kPause), nullptr);
        EXPECT_TRUE(IsPauseOpen());
        return cPauseScalableDialog::sm_PauseInstance;
    }
    // m_MaxButtonIdx is the last index and not a count, so the loop includes it: a menu with the
    // single Continue button has the value 0.
    [[nodiscard]] static std::vector<std::u16string> Buttons() {
        std::vector<std::u16string> texts;
        for (int n = 0; n <= data().m_MaxButtonIdx; ++n) {
            texts.push_back(Text(data().m_ButtonText[n]));
        }
        return texts;
    }
};

TEST_F(PauseMenuTest, TheTitleNamesThePausingPlayerAndTheModeChoosesTheButtons) {
    struct Case {
        Mode mode;
        std::vector<std::u16string> buttons;
    };
    const Case cases[] = {{Mode::CONTINUE_OPTIONS_QUIT, {u"Continue", u"Options", u"Quit"}},
                          {Mode::CONTINUE_RESIGN, {u"Continue", u"Resign"}},
                          {Mode::CONTINUE_QUIT, {u"Continue", u"Quit"}},
                          {Mode::CONTINUE, {u"Continue"}}};
    // Each round closes the menu and lets it finish, because the dialog record and the instance
    // are shared by all openings.
    for (const Case& c : cases) {
        Open(c.mode, 3);
        EXPECT_EQ(Text(data().m_TitleText), u"Paused - Dov");
        EXPECT_EQ(Buttons(), c.buttons) << c.mode;
        EXPECT_TRUE(data().m_SingleColumnButtons);
        // The dialog leaves the pointers alone on closing, since the callback puts back the states
        // it saved.
        EXPECT_FALSE(data().m_TurnOffPointerOnClose);
        EXPECT_EQ(data().m_PlayerId, 3);
        EXPECT_EQ(data().m_pCallback, &gPause);
        ClosePause();
        Finish();
        EXPECT_FALSE(IsPauseOpen());
    }
}

TEST_F(PauseMenuTest, ThePausingPlayersPointerIsOnWhileTheMenuIsUpAndAllFourComeBackAfter) {
    cPauseScalableDialog* menu = Open(Mode::CONTINUE_RESIGN, 1);
    // Switched off before the menu settles, so that finding it on afterwards shows the menu's own
    // update at work.
    Pointers().SetPointerEnabled(1, false);
    Settle(menu, kPause);
    EXPECT_TRUE(Pointers().GetPointerEnabled(1));

    // The states the menu saw when it turned the pointer on are the ones it puts back.
    const bool seen[4] = {true, false, true, false};
    cFeScalableDialog::DialogData scratch;
    // Setting up the dialog data again makes the callback forget that it has turned the pointer
    // on, so the next update saves the states and acts once more. The scratch record keeps the
    // open menu's own data untouched.
    gPause.SetupDialogData(scratch);
    for (long p = 0; p < 4; ++p) {
        Pointers().SetPointerEnabled(p, seen[p]);
    }
    gPause.OnUpdate(menu);
    EXPECT_TRUE(Pointers().GetPointerEnabled(1));
    // A second save would now record {true, true, false, false}. Getting {true, false, true,
    // false} back after the close shows that the first save is the one in use.
    Pointers().SetPointerEnabled(2, false);
    gPause.OnUpdate(menu);  // on already: nothing saved again
    // The callback is called by hand, so the dialog itself is still up afterwards and has to be
    // closed separately below.
    gPause.OnClose(menu, DialogResult::BUTTON1);
    for (long p = 0; p < 4; ++p) {
        EXPECT_EQ(Pointers().GetPointerEnabled(p), seen[p]) << p;
    }
    EXPECT_EQ(gVantor.m_State, Vantor::IN_GAME);
    ClosePause();
    Finish();
}

TEST_F(PauseMenuTest, QuitInAMiniGameLeavesItWithoutAskingAndOutsideOneAsksFirst) {
    mMiniGames.manager.mbInMiniGame = true;
    int game = 0;
    mMiniGames.manager.mpCurrentMiniGame = &game;
    // Index 1 is Quit in this mode. With Options in between, as in CONTINUE_OPTIONS_QUIT, Quit
    // moves to index 2.
    Press(Open(Mode::CONTINUE_QUIT, 0), kPause, 1);
    Finish();
    EXPECT_EQ(cWrapperScalableDialog::sm_WrapperInstance, nullptr) << "no confirmation";
    EXPECT_FALSE(IsPauseOpen());
    EXPECT_EQ(mMiniGames.calls, (std::vector<std::string>{"exit", "quit flow"}));
    EXPECT_EQ(gVantor.m_State, Vantor::IN_GAME);

    mMiniGames.calls.clear();
    // The current mini game pointer stays set here, so the flag alone makes the difference between
    // leaving at once and asking first.
    mMiniGames.manager.mbInMiniGame = false;
    Paused();
    Press(Open(Mode::CONTINUE_QUIT, 0), kPause, 1);
    Step();
    ASSERT_NE(cWrapperScalableDialog::sm_WrapperInstance, nullptr);
    EXPECT_EQ(cWrapperScalableDialog::sm_WrapperDialogData.m_pCallback, &gExitNoAutoSave);
    EXPECT_TRUE(IsPauseOpen()) << "the menu waits under the question";
    EXPECT_TRUE(mMiniGames.calls.empty());
}

TEST_F(PauseMenuTest, QuitAsksWithTheAutoSaveQuestionWhenAutoSaveIsOn) {
    mProfile.profile.mOptions.mFlags |= cVantorProfile::Options::kAutosave;
    Press(Open(Mode::CONTINUE_OPTIONS_QUIT, 0), kPause, 2);
    Step();
    EXPECT_EQ(cWrapperScalableDialog::sm_WrapperDialogData.m_pCallback, &gExitAutoSave);
    // The question keeps the mode of the menu it came from. Its own button 1 is the answer that
    // takes the game out of play.
    EXPECT_EQ(gExitAutoSave.m_PauseData.mode, Mode::CONTINUE_OPTIONS_QUIT);
    Press(cWrapperScalableDialog::sm_WrapperInstance, kWrapper, 1);
    Finish();
    EXPECT_EQ(gVantor.m_State, Vantor::DEINIT_GAME);
}

TEST_F(PauseMenuTest, OptionsOpenOverTheMenuAsADialog) {
    // The flag is static, so it is cleared before the press to prove the change and again at the
    // end to keep it from later tests.
    cFeOptions::sIsDialog = false;
    Press(Open(Mode::CONTINUE_OPTIONS_QUIT, 0), kPause, 1);
    Step();
    EXPECT_TRUE(cFeOptions::sIsDialog);
    EXPECT_NE(Running("Options.fng"), nullptr);
    EXPECT_TRUE(IsPauseOpen());
    EXPECT_EQ(gVantor.m_State, Vantor::PAUSE_GAME);
    cFeOptions::sIsDialog = false;
}

TEST_F(PauseMenuTest, EveryButtonResumesInContinueModeAndClosingWithoutAChoiceDoesNothing) {
    Press(Open(Mode::CONTINUE, 0), kPause, 0);
    Finish();
    EXPECT_EQ(gVantor.m_State, Vantor::IN_GAME);

    Paused();
    // Index -1 closes the menu without a result. The menu goes away, but the game stays in
    // PAUSE_GAME, unlike after Continue.
    Press(Open(Mode::CONTINUE, 0), kPause, -1);  // the OK message is no choice
    Finish();
    EXPECT_FALSE(IsPauseOpen());
    EXPECT_EQ(gVantor.m_State, Vantor::PAUSE_GAME);
}

TEST_F(PauseMenuTest, TheGameReachesTheMenuThroughTheScreensServices) {
    // The calls go through the service object and are read back from the same static dialog data,
    // which shows that mode and state pass through unchanged.
    cVantorScreensServices services;
    services.PushPause(Mode::CONTINUE_QUIT, 0);
    ASSERT_NE(Await(kPause), nullptr);
    EXPECT_TRUE(services.IsPauseOpen());
    EXPECT_EQ(Buttons(), (std::vector<std::u16string>{u"Continue", u"Quit"}));
    services.ClosePause();
    Finish();
    EXPECT_FALSE(services.IsPauseOpen());
}

}  // namespace pause_menu_test
