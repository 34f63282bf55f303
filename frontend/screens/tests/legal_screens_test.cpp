/*
 * Walks the boot sequence from the first logo through the second to the legal text, and on to the
 * title or the autosave warning. The packages are served in SetUp, and StepUntil runs the engine
 * until the expected one is on top. With movies, the legal text waits for a tick message that Tick
 * sends by hand; with the -NoFMV option it leaves by itself. Two static flags and the command line
 * outlive a test, so SetUp sets the flags and TearDown clears the options.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/hash/fnv.h"
#include "framework/clocks/clocks.h"
#include "framework/commandline/command_line.h"
#include "framework/movie/sm_player.h"
#include "framework/text/locale.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/overlays/system_notification.h"
#include "frontend/screens/boot/legal_screens.h"
#include "frontend/screens/question_dialogs.h"
#include "frontend/screens/tests/screen_fixture.h"
#include "game/rules/services/save_flow_services.h"
#include "world/world_services.h"

namespace {

using namespace ScreenTest;

// One object answers for both services: it logs the world's command strings in order, and
// checkPending decides whether the boot save check is still to come.
class CommandLog final : public iWorldServices, public iSaveFlowServices {
public:
    int RunCommandString(const char* command) override {
        commands.emplace_back(command);
        return 1;
    }
    [[nodiscard]] bool BootSaveCheckPending() const override { return checkPending; }
    std::vector<std::string> commands;
    bool checkPending = false;
};

// The object gets the hash the screen looks for, while the tests find it by its name.
Object LegalLine() {
    Object line = Text("LegalLine", u"legal");
    line.hash = cFeLegalText::kLegalTextObject;
    return line;
}

class LegalScreens : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // The first logo screen of a run uses this up. Without setting it again, only the first
        // test of the program would see the chapter command.
        cFeQVLegalFMV::sFirstConstruction = true;
        // Cleared so that a true value later proves that the legal text's own start ran.
        MOVRA::g_ifPassTheFirstTwoMovie = false;
        Serve(cFeQVLegalFMV::kPackage, {Picture("Logo")});
        Serve(cFeBrimboLegalFMV::kPackage, {Picture("Logo")});
        Serve(cFeLegalText::kPackage, {LegalLine()});
        Serve(cFeLegalText::kNextPackage, {Picture("Title")});
        Serve(cFeAutoSaveWarning::kPackage, {Picture("Warning")});
    }
    void TearDown() override {
        // Otherwise -NoFMV from one test would switch the movies off in the tests after it.
        KRELL::Framework::CommandLine::GetSingleton().Clear();
        ScreenFixture::TearDown();
    }
    // Steps until the package named runs on top, or gives up.
    bool StepUntil(const char* package) {
        // The stack is looked at before each step, so a package already on top costs none. The
        // last look comes after 19 steps; later than that counts as giving up.
        for (int i = 0; i < 20; ++i) {
            if (!Stack().empty() && Stack().back() == package) {
                return true;
            }
            Step();
        }
        return false;
    }
    void Tick() {
        cFeMenuScreen* legal = ScreenOf(cFeLegalText::kPackage);
        ASSERT_NE(legal, nullptr);
        legal->BaseNotify(cFeLegalText::kMsgTick, nullptr, 0, Running(cFeLegalText::kPackage));
    }
    static void NoMovies() {
        // The first argument is the program's name, as in main, so the option has to come second.
        // The arrays are writable because argv holds plain char pointers.
        char program[] = "vantor";
        char option[] = "-NoFMV";
        char* argv[] = {program, option};
        KRELL::Framework::CommandLine::GetSingleton().Parse(2, argv);
    }

    CommandLog mWorld;
    // Both slots point to mWorld and are declared after it, so they are destroyed before it.
    ScopedService<iWorldServices> mWorldSlot{&mWorld};
    ScopedService<iSaveFlowServices> mSavesSlot{&mWorld};
};

TEST_F(LegalScreens, TheLogosLeaveOnceTheirMoviesEndAndTheLegalTextOnceTheBackdropHasLoaded) {
    ASSERT_NE(Show(cFeQVLegalFMV::kPackage), nullptr);
    EXPECT_EQ(mWorld.commands, std::vector<std::string>{"OnActivateFrontEndChapter"});
    ASSERT_TRUE(StepUntil(cFeBrimboLegalFMV::kPackage));
    ASSERT_TRUE(StepUntil(cFeLegalText::kPackage));
    EXPECT_TRUE(MOVRA::g_ifPassTheFirstTwoMovie);
    const FEString* line = FindText(cFeLegalText::kPackage, "LegalLine");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->LabelHash, Hash::Fnv1Folded("WiiVantorLegalText"));
    for (int i = 0; i < 5; ++i) {
        Step();  // no tick from the package: the legal text stays
    }
    EXPECT_EQ(Stack().back(), cFeLegalText::kPackage);
    Tick();
    ASSERT_TRUE(StepUntil(cFeLegalText::kNextPackage));
}

// With the memory card set up and its boot check still to come, the warning whose OK starts the check
// stands between the legal text and the title.
TEST_F(LegalScreens, TheLegalTextLeadsToTheAutosaveWarningWhileTheSaveCheckIsPending) {
    // Without movies the legal text leaves without a tick, so StepUntil alone is enough here.
    NoMovies();
    mWorld.checkPending = true;
    ASSERT_NE(Show(cFeLegalText::kPackage), nullptr);
    ASSERT_TRUE(StepUntil(cFeAutoSaveWarning::kPackage));
    // The warning is alone on the stack: it replaces the legal text and does not lie on top of it.
    EXPECT_EQ(Stack(), std::vector<std::string>{cFeAutoSaveWarning::kPackage});
}

TEST_F(LegalScreens, OnlyTheFirstLogoScreenOfTheRunActivatesTheFrontEndChapter) {
    ASSERT_NE(Show(cFeQVLegalFMV::kPackage), nullptr);
    ASSERT_TRUE(StepUntil(cFeBrimboLegalFMV::kPackage));
    // A second logo screen is built in the same run. The command count stays at one, because the
    // first screen used up sFirstConstruction.
    ASSERT_NE(Show(cFeQVLegalFMV::kPackage), nullptr);
    EXPECT_EQ(mWorld.commands.size(), 1u);
}

TEST_F(LegalScreens, ALogoHeldForBootUnmutesNoticesAfterOneSecond) {
    // Muted first, so that the unmuting can be seen.
    FE::gWiiSystemNotification.SetMute(true);
    // A reference to the game clock itself: assigning to it moves the time, which is why the old
    // value is kept and put back at the end.
    cTime& now = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
    const cTime before = now;
    // Built and updated by hand, without the engine, so that nothing but this test moves the clock
    // between two updates.
    cFeQVLegalFMV logo(ScreenConstructorData{cFeQVLegalFMV::kPackage, nullptr, 0});
    logo.Initialize();
    logo.m_ClosingForBootup = true;  // the end of the movie is not watched
    // Three ticks make a millisecond: 2997 ticks are 999 ms, just short of the limit, and 3000 are
    // the full second.
    now = cTime(logo.m_StateActivatedTime.mTicks + 2997);
    logo.Update();
    EXPECT_TRUE(FE::gWiiSystemNotification.IsMute()) << "999 ms";
    now = cTime(logo.m_StateActivatedTime.mTicks + 3000);
    logo.Update();
    EXPECT_FALSE(FE::gWiiSystemNotification.IsMute());
    EXPECT_EQ(logo.m_State, cFeQVLegalFMV::EQFS_PLAYING_MOVIE);
    now = before;
}

TEST_F(LegalScreens, WithoutMoviesTheLegalTextSkipsItsOwnStartAndLeavesAtOnce) {
    NoMovies();
    ASSERT_NE(Show(cFeLegalText::kPackage), nullptr);
    EXPECT_FALSE(MOVRA::g_ifPassTheFirstTwoMovie) << "its own initialisation did not run";
    const FEString* line = FindText(cFeLegalText::kPackage, "LegalLine");
    ASSERT_NE(line, nullptr);
    EXPECT_NE(line->LabelHash, Hash::Fnv1Folded("WiiVantorLegalText"));
    ASSERT_TRUE(StepUntil(cFeLegalText::kNextPackage));
}

TEST_F(LegalScreens, TheNorthAmericanBuildInFrenchShowsTheFrenchCanadianLine) {
    KRELL::Modules::Locale locale;
    locale.Initialise();
    struct Case {
        bool us;
        const char* language;
        const char* label;
    };
    // The French Canadian line needs both conditions. The second case drops the North American SKU
    // and the third the French language, and each falls back to the common label.
    for (const Case& c : {Case{true, "FR-FR", "FrenchCanadianLegalLine"}, Case{false, "FR-FR", "WiiVantorLegalText"},
                          Case{true, "EN-US", "WiiVantorLegalText"}}) {
        locale.SKU().SetUSSKU(c.us);
        locale.Language().Set(c.language);
        ASSERT_NE(Show(cFeLegalText::kPackage), nullptr);
        auto* legal = dynamic_cast<cFeLegalText*>(ScreenOf(cFeLegalText::kPackage));
        ASSERT_NE(legal, nullptr);
        legal->initLanguage();
        EXPECT_EQ(FindText(cFeLegalText::kPackage, "LegalLine")->LabelHash, Hash::Fnv1Folded(c.label)) << c.language;
    }
}

}  // namespace
