/*
 * Runs the edition splashes and the intro inside a screen fixture and checks where each one leads.
 * A test serves the packages it may reach, shows a splash, sends it a message or a press, steps
 * the screens, and then reads the top of the package stack or the game state. The game's options
 * and state, the command line and the save service are global, so fixtures and tests put them back
 * afterwards. The last fixture adds a save profile of its own, to see which slot an accept resets.
 */
#include <gtest/gtest.h>

#include <string>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "framework/commandline/command_line.h"
#include "framework/commandline/launch_edition.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/boot/edition_splashes.h"
#include "frontend/screens/question_dialogs.h"
#include "frontend/screens/tests/question_fixture.h"
#include "frontend/screens/tests/screen_fixture.h"
#include "game/rules/vantor.h"
#include "input/input_manager.h"

namespace edition_splashes_test {

constexpr std::uint32_t kMsgPadBack = 0x911AB364u;

// Queues the engine's message for accept on a splash's initial button, or for the remote's back button.
void QueueSplashPress(FEPackage* package, const bool accept) {
    // A failed ASSERT returns from this helper only, not from the test that called it. Nothing is
    // queued then, and the caller goes on to fail at its own check of the stack.
    FEObject* play = package->FindObjectByHash(kSplashInitialButton);
    ASSERT_NE(play, nullptr);
    // Accept names the initial button as its object and is broadcast, while back names no object
    // and goes to the package alone.
    gFEngManager.mpFEngine->QueueMessage(accept ? cFeMenuScreen::kMsgAccept : kMsgPadBack, nullptr, package,
                                         accept ? play : nullptr,
                                         accept ? FEMsgTarget::kBroadcast : FEMsgTarget::kOwnPackage, 1);
}

using namespace ScreenTest;

// Keeps the game state from before the test and puts it back, since the intro tests change it. The
// sound recording is reset at the start and its music ended at the finish, so no test begins with
// music left playing.
class EditionSplashes : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        gSoundRecording.Reset();
        mStateBefore = gVantor.m_State;
    }
    void TearDown() override {
        gVantor.m_State = mStateBefore;
        gSoundRecording.MusicEnded();
        ScreenFixture::TearDown();
    }
    decltype(gVantor.m_State) mStateBefore{};
};

TEST_F(EditionSplashes, TheRichestSplashGoesOnToTheModeSelectOrBackToTheWideGameSelect) {
    Serve(cFeRichestSplash::kPackage, {Picture("Splash")});
    Serve(cFeRichestSplash::kAcceptPackage, {Picture("Modes")});
    Serve(kSplashBackPackage, {Picture("Menu")});
    ASSERT_NE(Show(cFeRichestSplash::kPackage), nullptr);
    // Handed straight to the screen, so this test covers the answer to the message and needs no
    // button in the stub package.
    ScreenOf(cFeRichestSplash::kPackage)->BaseNotify(kMsgSplashBack, nullptr, 0, Running(cFeRichestSplash::kPackage));
    Step();
    Step();
    EXPECT_EQ(Stack().back(), kSplashBackPackage);
    // The back message has left the splash, so it is shown again before accept is tried.
    ASSERT_NE(Show(cFeRichestSplash::kPackage), nullptr);
    ScreenOf(cFeRichestSplash::kPackage)->BaseNotify(kMsgSplashAccept, nullptr, 0, Running(cFeRichestSplash::kPackage));
    Step();
    Step();
    EXPECT_EQ(Stack().back(), cFeRichestSplash::kAcceptPackage);
}

// The disc's own splash of the richest game: accepting its first button goes on to the mode select, the
// remote's back to the game select.
TEST_F(EditionSplashes, TheDemoDiscsRichestSplashAnswersPlayAndTheRemotesBack) {
    // Both destinations are served before the loop, as the first pass goes to one and the second
    // to the other.
    Serve(cFeRichestSplash::kAcceptPackage, {Picture("Modes")});
    Serve(kSplashBackPackage, {Picture("Menu")});
    ServeDemo(cFeRichestSplash::kPackage);
    for (const bool accept : {true, false}) {
        FEPackage* package = Show(cFeRichestSplash::kPackage);
        ASSERT_NE(package, nullptr);
        QueueSplashPress(package, accept);
        Step();
        Step();
        EXPECT_EQ(Stack().back(), accept ? cFeRichestSplash::kAcceptPackage : kSplashBackPackage) << accept;
    }
}

TEST_F(EditionSplashes, TheIntroLoadsTheGameOnTheFirstUpdateAfterItsMusicEnds) {
    // Declared before the slot that points at it. Locals are destroyed in reverse order, so the
    // slot is released while the log still exists.
    FadeLog fades;
    ScopedService<iFrontEndEngineServices> fadeSlot(&fades);
    Serve(cFeXKIntroFMV::kPackage, {Picture("Intro")});
    // Set to a known value first, so that the later change to LOAD_GAME can be told from a state
    // left by something else.
    gVantor.m_State = Vantor::FRONTEND;
    ASSERT_NE(Show(cFeXKIntroFMV::kPackage), nullptr);
    EXPECT_EQ(fades.heard.back(), (FadeLog::Call{1.0f, 500, true}));
    EXPECT_TRUE(gAudioInterface.IsMusicPlaying());
    Step();
    Step();
    EXPECT_EQ(gVantor.m_State, Vantor::FRONTEND) << "the music still plays";
    // Two steps with the music playing changed nothing; once it has ended a single step must be
    // enough.
    gSoundRecording.MusicEnded();
    Step();
    EXPECT_EQ(gVantor.m_State, Vantor::LOAD_GAME);
}

// The host has no mixer to report the music's end: a player's press of accept ends the wait instead, but not
// the press that started the game, still seen as the intro opens.
TEST_F(EditionSplashes, TheIntroLoadsTheGameWhenAPlayerSkipsItsMusic) {
    Serve(cFeXKIntroFMV::kPackage, {Picture("Intro")});
    gVantor.m_State = Vantor::FRONTEND;
    // The press is in place before the intro is shown and is held through its first step, which is
    // the case the intro has to ignore. Both fields are then cleared and one step runs without a
    // press, so the next press counts as a new one.
    sLocalGameInput& input = InputManager::GetControllerGameInput(1);
    input.Accept = true;
    input.AcceptPressed = true;
    ASSERT_NE(Show(cFeXKIntroFMV::kPackage), nullptr);
    Step();
    input.Accept = false;
    input.AcceptPressed = false;
    // The music must still be playing here, or the final change of state could come from its end
    // and not from the press.
    ASSERT_TRUE(gAudioInterface.IsMusicPlaying());
    EXPECT_EQ(gVantor.m_State, Vantor::FRONTEND) << "the press that opened the intro skips nothing";
    Step();
    EXPECT_EQ(gVantor.m_State, Vantor::FRONTEND);
    StepPressingAccept(1);
    EXPECT_EQ(gVantor.m_State, Vantor::LOAD_GAME);
}

// The run the game select launched opens on the edition's splash with that edition's game type, whatever the
// type was (the richest game's set-up and game are the quick-play ones), once; the next boot's end is the
// opening splash again and leaves the type alone.
TEST_F(EditionSplashes, ALaunchedRunEndsItsFirstBootOnTheEditionsSplashWithItsGameType) {
    struct Case {
        const char* argument;
        const char* splash;
        Vantor::EGameType type;
    };
    // Both are globals that the loop below changes, so they are kept here and put back at the end.
    const Vantor::EGameType typeBefore = gVantor.m_StartGameOptions.m_GameType;
    const bool enterBefore = g_EnterOnce;
    for (const Case c : {Case{"-edition=richest", cFeRichestSplash::kPackage, Vantor::EGT_QuickPlay},
                         Case{"-edition=tellus", cFeXKSplash::kPackage, Vantor::EGT_Classic}}) {
        // Parse takes char pointers that are not const, so the arguments live in local strings
        // whose buffers can be written. The program name fills the first place, as in a real
        // argument list.
        std::string program = "vantor";
        std::string argument = c.argument;
        char* argv[] = {program.data(), argument.data()};
        KRELL::Framework::CommandLine::GetSingleton().Parse(2, argv);
        ZTS::StartUp::ReadLaunchedEdition();
        // Starts from the opposite type, so the check cannot pass by chance: the tellus case
        // begins as quick play and must end as Classic, and the richest case the other way round.
        gVantor.m_StartGameOptions.m_GameType =
            c.type == Vantor::EGT_Classic ? Vantor::EGT_QuickPlay : Vantor::EGT_Classic;
        EXPECT_STREQ(BootEndPackage("Opening.fng"), c.splash) << c.argument;
        EXPECT_EQ(gVantor.m_StartGameOptions.m_GameType, c.type) << c.argument;
        // MiniGames belongs to neither edition, so if the second call set a type again it would
        // show.
        gVantor.m_StartGameOptions.m_GameType = Vantor::EGT_MiniGames;
        EXPECT_STREQ(BootEndPackage("Opening.fng"), "Opening.fng") << c.argument;
        EXPECT_EQ(gVantor.m_StartGameOptions.m_GameType, Vantor::EGT_MiniGames) << c.argument;
    }
    // Cleared before the edition is read again; in the other order the last case's argument would
    // still be there to be read.
    KRELL::Framework::CommandLine::GetSingleton().Clear();
    ZTS::StartUp::ReadLaunchedEdition();
    gVantor.m_StartGameOptions.m_GameType = typeBefore;
    g_EnterOnce = enterBefore;
}

// A profile whose Classic reset brings the theme-0 rules, so that the start cash differs from what a
// cleared board save holds.
class ThemeZeroProfile final : public iSaveServices {
public:
    cVantorProfile* GetSlot() override { return &profile; }
    [[nodiscard]] std::uint32_t GetManagerFlags() const override { return 0; }
    // Records every request, but only -1 changes the profile, and then just the Classic flags and
    // house rules. Any money or property that changes after an accept was therefore changed by the
    // code under test and not by this reset.
    void ResetGameSlot(const std::int32_t type) override {
        resets.push_back(type);
        if (type == -1) {
            profile.mClassicGameSlot.mFlags = 0;
            profile.mClassicGameSlot.mHouseRules.SetDefaults(cVantorProfile::LoadData::THEME_TELLUS);
        }
    }
    cVantorProfile profile;
    std::vector<std::int32_t> resets;
};

// Opens the demo disc's splash over a profile with marks in its Classic slot: 123 for each seat's
// money and owner 2 on tile 3. A test can then tell a slot left alone from one that was reset. The
// profile is installed before the splash is shown, so the screen has it from the start.
class XKSplash : public QuestionFixture {
protected:
    void SetUp() override {
        QuestionFixture::SetUp();
        Service<iSaveServices>::Install(&mSlots);
        for (const char* package : {cFeXKSplash::kAcceptPackage, kSplashBackPackage}) {
            Serve(package, {Picture("Backdrop")});
        }
        ServeDemo(cFeXKSplash::kPackage);
        ASSERT_NE(Show(cFeXKSplash::kPackage), nullptr);
        for (cVNBoardSaveData::cPlayerInfo& player : Classic().mSaveData.m_pPlayers) {
            player.m_Money = 123;
        }
        Classic().mSaveData.m_pPropertyTiles[3].m_PlayerOwnerIdx = 2;
    }
    void TearDown() override {
        // The service holds a pointer to a member of this fixture, so it is taken out before the
        // fixture is destroyed.
        Service<iSaveServices>::Install(nullptr);
        QuestionFixture::TearDown();
    }
    cVantorProfile::ClassicGameSlot& Classic() { return mSlots.profile.mClassicGameSlot; }
    void Press(const bool accept) {
        FEPackage* package = Running(cFeXKSplash::kPackage);
        ASSERT_NE(package, nullptr);
        QueueSplashPress(package, accept);
        Step();
        Step();
    }
    ThemeZeroProfile mSlots;
};

TEST_F(XKSplash, AcceptOverASavedClassicGameAsksToLoadItAndLeavesTheSlotAlone) {
    // Two flags are set, so the check at the end also shows that accept drops neither of them
    // while the question is open.
    Classic().mFlags = cVantorProfile::kSlotInProgress | cVantorProfile::kSlotCustomised;
    gVantor.m_StartGameOptions.m_GameType = Vantor::EGT_QuickPlay;  // the Classic slot decides all the same
    Press(true);
    EXPECT_NE(Running(cWrapperScalableDialog::kPackage), nullptr);
    EXPECT_EQ(cWrapperScalableDialog::sm_WrapperDialogData.m_pCallback, &gLoadGameQueryDialog);
    EXPECT_EQ(Running(cFeXKSplash::kAcceptPackage), nullptr);
    EXPECT_TRUE(mSlots.resets.empty());
    EXPECT_EQ(Classic().mFlags, cVantorProfile::kSlotInProgress | cVantorProfile::kSlotCustomised);
    EXPECT_EQ(Classic().mSaveData.m_pPlayers[0].m_Money, 123);
    EXPECT_EQ(Classic().mSaveData.m_pPropertyTiles[3].m_PlayerOwnerIdx, 2);
}

TEST_F(XKSplash, AcceptWithoutASavedGameResetsTheCurrentSlotAndGoesToTheBoardChoice) {
    struct Case {
        Vantor::EGameType type;
        std::int32_t mode;
        std::int32_t reset;
        std::int32_t classicMoney;  // each Classic seat's money afterwards
    };
    // The reset argument is -1 for Classic although the mode is 2, and the mode itself for quick
    // play. Only the Classic case deals new cash, so there each seat goes from 123 to 15000000,
    // while in the quick-play case the Classic seats keep their 123.
    for (const Case c : {Case{Vantor::EGT_Classic, 2, -1, 15000000}, Case{Vantor::EGT_QuickPlay, 2, 2, 123}}) {
        // Emptied for each case, so the list compared below holds that case's reset alone.
        mSlots.resets.clear();
        gVantor.m_StartGameOptions.m_GameType = c.type;
        gVantor.m_StartGameOptions.m_GameMode = c.mode;
        // Marked afresh on each pass, because the Classic pass overwrites both the money and the
        // tile's owner.
        for (cVNBoardSaveData::cPlayerInfo& player : Classic().mSaveData.m_pPlayers) {
            player.m_Money = 123;
        }
        Classic().mSaveData.m_pPropertyTiles[3].m_PlayerOwnerIdx = 2;
        // Owner 2 goes into both slots, so that the played one turning to -1 and the other staying
        // at 2 can be told apart.
        mSlots.profile.mQuickPlayGameSlots[2].mSaveData.m_pPropertyTiles[3].m_PlayerOwnerIdx = 2;
        ASSERT_NE(Show(cFeXKSplash::kPackage), nullptr);
        Press(true);
        EXPECT_EQ(Stack().back(), cFeXKSplash::kAcceptPackage) << c.type;
        EXPECT_EQ(mSlots.resets, (std::vector<std::int32_t>{c.reset})) << c.type;
        for (const cVNBoardSaveData::cPlayerInfo& player : Classic().mSaveData.m_pPlayers) {
            EXPECT_EQ(player.m_Money, c.classicMoney) << c.type;
        }
        cVNBoardSaveData& played =
            c.type == Vantor::EGT_Classic ? Classic().mSaveData : mSlots.profile.mQuickPlayGameSlots[2].mSaveData;
        const cVNBoardSaveData& other =
            c.type == Vantor::EGT_Classic ? mSlots.profile.mQuickPlayGameSlots[2].mSaveData : Classic().mSaveData;
        EXPECT_EQ(played.m_pPropertyTiles[3].m_PlayerOwnerIdx, -1) << "the saved turn is cleared";
        EXPECT_EQ(other.m_pPropertyTiles[3].m_PlayerOwnerIdx, 2) << "the other slot keeps its turn";
    }
}

TEST_F(XKSplash, TheRemotesBackReturnsToTheWideGameSelect) {
    Press(false);
    EXPECT_EQ(Stack().back(), kSplashBackPackage);
    // Going back must not ask for a reset, even though no saved game was set up here.
    EXPECT_TRUE(mSlots.resets.empty());
}

}  // namespace edition_splashes_test
