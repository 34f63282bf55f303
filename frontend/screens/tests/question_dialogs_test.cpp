/*
 * Drives the question dialogs by handing button messages straight to the live dialog object, then
 * checks three things: the shared static dialog data, which packages run, and what the fake
 * services recorded. A test first sets the saved game or global state, asks a question, waits for
 * its package, and presses a numbered button. Step follows a press when the next question or the
 * menu beneath is to be looked at mid-way; Finish runs out the fades and queued package changes
 * before the end state is read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/screens/options_state.h"
#include "frontend/screens/question_dialogs.h"
#include "frontend/screens/tests/question_fixture.h"
#include "frontend/screens/vantor_feng.h"
#include "input/input_manager.h"

namespace question_dialogs_test {

using namespace ScreenTest;

constexpr const char* kWrapper = cWrapperScalableDialog::kPackage;
constexpr const char* kTellusSplash = "vant_KPW_Tellus_splash.fng";
using Data = cFeScalableDialog::DialogData;

class QuestionDialogsTest : public QuestionFixture {
protected:
    void SetUp() override {
        // Has to come first: it installs the fake services and leaves Board.fng running, which the
        // questions are then asked over.
        QuestionFixture::SetUp();
        // "Yes" and "YES" are separate keys with different texts, so a test can tell which pair a
        // dialog took. The %1 in the body is filled with the number of remotes needed.
        LoadStrings({{"$LoadGameQueryDialogTitle_revolution", u"Saved game"},
                     {"$OverwriteWarningDialogTitle", u"Start afresh"},
                     {"NOT_ENOUGH_CONTROLLERS_TITLE", u"Remotes"},
                     {"NOT_ENOUGH_CONTROLLERS_BODY", u"Connect %1 remotes."},
                     {"TryAgain", u"Try again"},
                     {"Back", u"Back"},
                     {"Yes", u"Yes"},
                     {"No", u"No"},
                     {"YES", u"YES"},
                     {"NO", u"NO"}});
        // A bare backdrop is enough for these, since the tests ask only whether a package is
        // running.
        for (const char* package : {kTellusSplash, "SelectBoard.fng", "XKIntroFMV.fng", "vant_KPW_intro.fng"}) {
            Serve(package, {Picture("Backdrop")});
        }
    }
    // Static and shared by successive questions, so it shows the latest one asked; the fixture
    // clears it before and after each test.
    static Data& data() { return cWrapperScalableDialog::sm_WrapperDialogData; }
    static cWrapperScalableDialog* Wrapper() { return cWrapperScalableDialog::sm_WrapperInstance; }
    // Refers into the fake profile that GetSlot hands out, so values set here before asking are
    // the ones the dialogs read.
    cVantorProfile::ClassicGameSlot& Classic() { return mProfile.profile.mClassicGameSlot; }
    // The load question over the running board, as the edition splash asks it.
    cWrapperScalableDialog* AskLoad() {
        LoadGameQueryDialog::AllocateAndSwitchTo(nullptr);
        // ASSERT_NE returns without a value and so cannot stand in this function. After a failure
        // here the caller may get null, which Press reports as a failure of its own.
        EXPECT_NE(Await(kWrapper), nullptr);
        return Wrapper();
    }
};

TEST_F(QuestionDialogsTest, NoToTheLoadQuestionAsksTheOverwriteInTheSameDialogAndNoThereLeavesForTheSplash) {
    cWrapperScalableDialog* dialog = AskLoad();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Text(data().m_TitleText), u"Saved game");
    // The callback identifies the question being asked, independently of its text.
    EXPECT_EQ(data().m_pCallback, &gLoadGameQueryDialog);

    Press(dialog, kWrapper, 1);
    Step();
    // The same pointer, not just a non-null one: the open dialog is refilled with the second
    // question.
    EXPECT_EQ(Wrapper(), dialog) << "the dialog stays open";
    EXPECT_EQ(Text(data().m_TitleText), u"Start afresh");
    EXPECT_EQ(data().m_pCallback, &gOverwriteWarningDialog);

    Press(dialog, kWrapper, 1);
    Finish();
    EXPECT_EQ(Running(kWrapper), nullptr);
    EXPECT_NE(Running(kTellusSplash), nullptr);
    EXPECT_TRUE(mProfile.resets.empty()) << "nothing of the saved game is lost";
}

TEST_F(QuestionDialogsTest, OverwritingAClassicGameStartsEverySeatWithTheRulesStartCash) {
    Classic().mFlags = cVantorProfile::kSlotInProgress | cVantorProfile::kSlotCustomised;
    // 7 and 123 differ from each other and from the default 1500, so a seat left alone, or paid
    // before the rules were reset, shows up as a wrong amount.
    Classic().mHouseRules.mStartCash = 7;
    for (cVNBoardSaveData::cPlayerInfo& player : Classic().mSaveData.m_pPlayers) {
        player.m_Money = 123;
    }
    cWrapperScalableDialog* dialog = AskLoad();
    Press(dialog, kWrapper, 1);
    Step();
    Press(dialog, kWrapper, 0);
    Finish();

    // -1 stands for the Classic slot. The fake then clears the flags and restores the default
    // rules, but leaves m_Money alone, so the seats' cash below has to be written by the dialog's
    // own code.
    EXPECT_EQ(mProfile.resets, (std::vector<std::int32_t>{-1}));
    EXPECT_EQ(Classic().mFlags, 0u);
    // Asserted first because the loop compares with the same 1500; without it a mismatch there
    // would not tell which side was off.
    ASSERT_EQ(Classic().mHouseRules.mStartCash, 1500);
    for (const cVNBoardSaveData::cPlayerInfo& player : Classic().mSaveData.m_pPlayers) {
        EXPECT_EQ(player.m_Money, 1500);
    }
    EXPECT_NE(Running("SelectBoard.fng"), nullptr);
}

TEST_F(QuestionDialogsTest, OverwritingAQuickPlayGameResetsThatModesSlot) {
    // With Quick Play the reset gets the mode number, here 1, instead of the -1 of a Classic game.
    // The fixture restores these global options afterwards.
    gVantor.m_StartGameOptions.m_GameType = Vantor::EGT_QuickPlay;
    gVantor.m_StartGameOptions.m_GameMode = 1;
    cWrapperScalableDialog* dialog = AskLoad();
    Press(dialog, kWrapper, 1);
    Step();
    Press(dialog, kWrapper, 0);
    Finish();
    EXPECT_EQ(mProfile.resets, (std::vector<std::int32_t>{1}));
    EXPECT_NE(Running("SelectBoard.fng"), nullptr);
}

TEST_F(QuestionDialogsTest, TooFewRemotesForTheHumansAsksForThemAndTryAgainChecksAgain) {
    using LoadData = cVantorProfile::LoadData;
    LoadData& seats = Classic().mLoadData;
    // Mode 1 wants a remote for each human: two humans and two computers make 2, as the body text
    // shows.
    seats.mControllerMode = 1;
    const std::int32_t types[4] = {LoadData::ePT_Human, LoadData::ePT_Human, LoadData::ePT_EasyAI,
                                   LoadData::ePT_EasyAI};
    std::copy(std::begin(types), std::end(types), std::begin(seats.mPlayerTypes));
    Plug(0);
    InputManager::Update();
    // Only the first player is mapped. The second is left for the controller check to map once its
    // remote appears.
    MapPlayers({0});

    cWrapperScalableDialog* dialog = AskLoad();
    Press(dialog, kWrapper, 0);  // yes, load it
    Finish();
    // The instance is read afresh after each Finish, since the pointer from AskLoad may no longer
    // be the open dialog.
    ASSERT_NE(Wrapper(), nullptr) << "one remote for two humans";
    EXPECT_EQ(Text(data().m_BodyText), u"Connect 2 remotes.");
    EXPECT_EQ(Text(data().m_ButtonText[0]), u"Try again");
    EXPECT_EQ(data().m_pCallback, &gControllerCheckDialog);

    Press(Wrapper(), kWrapper, 0);  // still one remote
    Finish();
    ASSERT_NE(Wrapper(), nullptr);
    EXPECT_EQ(Text(data().m_BodyText), u"Connect 2 remotes.");

    Plug(1);
    // Lets the input manager take in the new remote before Try again counts them.
    InputManager::Update();
    Press(Wrapper(), kWrapper, 0);
    Finish();
    EXPECT_EQ(Wrapper(), nullptr);
    EXPECT_NE(Running("XKIntroFMV.fng"), nullptr);
    // Nothing in the test maps player 1, so this shows that the successful check assigned remote 1
    // to that player.
    EXPECT_EQ(InputManager::GetControllerIndexFromPlayerIndex(1), 1);
}

TEST_F(QuestionDialogsTest, SharingOneRemoteNeedsOnlyOneAndBackReturnsToTheSplash) {
    using LoadData = cVantorProfile::LoadData;
    LoadData& seats = Classic().mLoadData;
    // Mode 0 shares one remote, so two humans still need just 1; with none active, even that is
    // not met.
    seats.mControllerMode = 0;
    seats.mPlayerTypes[0] = LoadData::ePT_Human;
    seats.mPlayerTypes[1] = LoadData::ePT_Human;
    InputManager::SetActiveControllerIndex(-1);  // no remote at all

    ControllerCheckDialog::AllocateAndSwitchTo(nullptr);
    ASSERT_NE(Await(kWrapper), nullptr);
    EXPECT_EQ(Text(data().m_BodyText), u"Connect 1 remotes.");
    Press(Wrapper(), kWrapper, 1);
    Finish();
    EXPECT_NE(Running(kTellusSplash), nullptr);
}

TEST_F(QuestionDialogsTest, TheResignQuestionFocusesNoAndYesResignsThePausingPlayerAndResumes) {
    Classic().mLoadData.mPlayerTypes[2] = cVantorProfile::LoadData::ePT_Human;
    Paused();
    // The 2 is the pausing player's seat; it travels through the menu into the resign question's
    // m_PlayerId and picks the seat that turns into a computer.
    Pause::AllocateAndPush({Pause::Data::CONTINUE_RESIGN, 2});
    ASSERT_NE(Await(cPauseScalableDialog::kPackage), nullptr);
    Press(cPauseScalableDialog::sm_PauseInstance, cPauseScalableDialog::kPackage, 1);  // resign
    Step();
    ASSERT_NE(Wrapper(), nullptr);
    EXPECT_NE(cPauseScalableDialog::sm_PauseInstance, nullptr) << "the menu waits underneath";
    // The second button, No, has the focus at first, so a hasty press does not resign.
    EXPECT_EQ(Wrapper()->InitialButtonHash(), cFeScalableDialog::kButtonBody0 + 1);
    EXPECT_EQ(Text(data().m_ButtonText[1]), u"NO");
    EXPECT_EQ(data().m_PlayerId, 2);

    Press(Wrapper(), kWrapper, 0);  // yes
    Finish();
    EXPECT_EQ(Wrapper(), nullptr);
    // Yes closes both layers, the question and the menu under it, and the state returns to the
    // IN_GAME that Paused stored.
    EXPECT_EQ(cPauseScalableDialog::sm_PauseInstance, nullptr);
    EXPECT_EQ(Classic().mLoadData.mPlayerTypes[2], cVantorProfile::LoadData::ePT_MediumAI);
    EXPECT_EQ(gVantor.m_State, Vantor::IN_GAME);
}

TEST_F(QuestionDialogsTest, NoToTheResignQuestionLeavesThePauseMenuOpen) {
    Paused();
    Pause::AllocateAndPush({Pause::Data::CONTINUE_RESIGN, 1});
    ASSERT_NE(Await(cPauseScalableDialog::kPackage), nullptr);
    Press(cPauseScalableDialog::sm_PauseInstance, cPauseScalableDialog::kPackage, 1);
    Step();
    Press(Wrapper(), kWrapper, 1);
    Finish();
    EXPECT_EQ(Wrapper(), nullptr);
    EXPECT_NE(cPauseScalableDialog::sm_PauseInstance, nullptr);
    // Still paused: No takes away the top dialog and nothing else.
    EXPECT_EQ(gVantor.m_State, Vantor::PAUSE_GAME);
}

TEST_F(QuestionDialogsTest, TheQuitQuestionsQuitOnlyOnTheirSecondButton) {
    struct Case {
        void (*push)(Pause::Data);
        int button;
        bool quits;
    };
    for (const Case c :
         {Case{&ExitAutoSave::AllocateAndPush, 1, true}, Case{&ExitAutoSave::AllocateAndPush, 0, false},
          Case{&ExitNoAutoSave::AllocateAndPush, 1, true}, Case{&ExitNoAutoSave::AllocateAndPush, 0, false}}) {
        // Set again for each case, because a quitting case leaves DEINIT_GAME behind and the next
        // case, which must not quit, would then fail.
        gVantor.m_State = Vantor::IN_GAME;
        c.push({Pause::Data::CONTINUE_OPTIONS_QUIT, 0});
        // No Await here: the instance is expected as soon as the push returns.
        ASSERT_NE(Wrapper(), nullptr);
        EXPECT_EQ(data().m_PlayerId, 0);
        Press(Wrapper(), kWrapper, c.button);
        Finish();
        EXPECT_EQ(Wrapper(), nullptr);
        // Compared both ways: button 1 must reach DEINIT_GAME and button 0 must not.
        EXPECT_EQ(gVantor.m_State == Vantor::DEINIT_GAME, c.quits) << c.button;
    }
}

TEST_F(QuestionDialogsTest, LosingRuleChangesLeavesTheScreenTheRulesCameFrom) {
    struct Case {
        bool options;
        bool optionsIsDialog;
        const char* rules;  // the rules screen, shown over the board; null: none
        const char* shown;  // afterwards
    };
    Serve("Options.fng", {Picture("Backdrop")});
    Serve("ClassicHouseRules.fng", {Picture("Backdrop")});
    Serve("game_select_KPW_16_9.fng", {Picture("Backdrop")});
    // In the first two cases the rules screen lies over the board and goes away to show it; in the
    // third, options outside a dialog lead to the game select screen instead.
    for (const Case c :
         {Case{false, false, "ClassicHouseRules.fng", "Board.fng"}, Case{true, true, "Options.fng", "Board.fng"},
          Case{true, false, nullptr, "game_select_KPW_16_9.fng"}}) {
        SCOPED_TRACE(c.shown);
        if (c.rules != nullptr) {
            ASSERT_NE(Show(c.rules), nullptr);
        }
        ConfirmLoseRuleChange::sOptions = c.options;
        cFeOptions::sIsDialog = c.optionsIsDialog;
        ConfirmLoseRuleChange::AllocateAndPush(false);
        Press(Wrapper(), kWrapper, 1);  // no: nothing happens
        Finish();
        // After No, Board.fng is still running from before, while the game select screen must not
        // have appeared yet.
        EXPECT_EQ(Running(c.shown) != nullptr, std::string(c.shown) == "Board.fng");
        if (c.rules != nullptr) {
            EXPECT_NE(Running(c.rules), nullptr);
        }
        // Asked a second time from the unchanged state, now answered with Yes.
        ConfirmLoseRuleChange::AllocateAndPush(false);
        Press(Wrapper(), kWrapper, 0);
        Finish();
        if (c.rules != nullptr) {
            EXPECT_EQ(Running(c.rules), nullptr);
        }
        EXPECT_NE(Running(c.shown), nullptr);
    }
    // These statics outlive the test, so they are put back for whichever runs next.
    ConfirmLoseRuleChange::sOptions = false;
    cFeOptions::sIsDialog = false;
}

TEST_F(QuestionDialogsTest, TheAutoSaveWarningsOkRunsTheBootUpCheckAndItsMessagesPlayTheirSounds) {
    Object ok = Picture("OkBody");
    // Given the hash the screen looks for, so that this object is the one InitialButtonHash names.
    ok.hash = cFeAutoSaveWarning::kOkBody;
    ok.button = true;
    Serve(cFeAutoSaveWarning::kPackage, {Picture("Backdrop"), ok});
    ASSERT_NE(Show(cFeAutoSaveWarning::kPackage), nullptr);
    cFeMenuScreen* screen = ScreenOf(cFeAutoSaveWarning::kPackage);
    ASSERT_NE(dynamic_cast<cFeAutoSaveWarning*>(screen), nullptr);
    EXPECT_EQ(screen->InitialButtonHash(), cFeAutoSaveWarning::kOkBody);

    const std::pair<std::uint32_t, const BrimboAudio::AudioEventDefinition*> sounds[] = {
        {cFeAutoSaveWarning::kMsgRenewLoop, &Sounds::SFX::GUI::g_RenewLoop},
        {cFeAutoSaveWarning::kMsgRenewLoopA, &Sounds::SFX::GUI::g_RenewLoopA},
        {cFeAutoSaveWarning::kMsgLogoShowUp, &Sounds::SFX::GUI::g_Logoshowup}};
    for (const auto& [msg, sound] : sounds) {
        screen->BaseNotify(msg, nullptr, 0, Running(cFeAutoSaveWarning::kPackage));
        EXPECT_EQ(gSoundRecording.CountPlayed(*sound), 1) << sound->mEvent.mName;
    }
    // The sound messages must not start the storage check; only OK does.
    EXPECT_TRUE(mWorld.commands.empty());

    // Fetched once, so both OK messages carry the same package whatever the first one sets going.
    FEPackage* const package = Running(cFeAutoSaveWarning::kPackage);
    screen->BaseNotify(cFeAutoSaveWarning::kMsgOk, nullptr, 0, package);
    screen->BaseNotify(cFeAutoSaveWarning::kMsgOk, nullptr, 0, package);  // a press and a pointer press
    // One command for two OK messages: the second is ignored.
    EXPECT_EQ(mWorld.commands, (std::vector<std::string>{"Storage.Bootup"}));
    Finish();
    EXPECT_EQ(Running(cFeAutoSaveWarning::kPackage), nullptr);
}

}  // namespace question_dialogs_test
