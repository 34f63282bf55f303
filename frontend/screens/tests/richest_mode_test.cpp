/*
 * Drives three quick-play menu screens by handing them messages directly, then checks which
 * package ends on top of the stack and what is left in the profile and the global start options.
 * The fixture serves the screens with their demo content and gives the packages they lead to a
 * bare backdrop, so a change of screen can be read from a name. Sending a message also steps the
 * front end, because the stack is read straight afterwards. The game mode in the start options
 * picks the profile slot that a screen acts on, so the tests set or check both together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/screens/menus/richest_mode.h"
#include "frontend/screens/question_dialogs.h"
#include "frontend/screens/tests/question_fixture.h"
#include "frontend/screens/vantor_feng.h"

namespace richest_mode_test {

using namespace ScreenTest;
using Combined = cFeRichestSplashCombined;

// The lookups search the running package afresh on each call, so they may be used after a package
// has gone: nothing then counts as shown and texts read "(none)".
class RichestMode : public QuestionFixture {
protected:
    void SetUp() override {
        QuestionFixture::SetUp();
        gVantor.m_StartGameOptions.m_GameType = Vantor::EGT_QuickPlay;
        for (const char* package :
             {cFeSelectRichestMode::kPackage, Combined::kPackage, cFeQVEditionIntroKPW::kPackage}) {
            ServeDemo(package);
        }
        // These two are only the places Back and Continue lead to, so one picture is enough to let
        // them run.
        for (const char* package : {cFeSelectRichestMode::kBackPackage, Combined::kContinuePackage}) {
            Serve(package, {Picture("Backdrop")});
        }
        // Titles are loaded for modes 0 and 2, the ones whose text is compared; mode 1 is used
        // only for its Continue button.
        LoadStrings({{"SuperFast", u"Quickest"}, {"SuperFastDescription", u"A few rounds."}, {"Strategic", u"Full"}});
    }
    void Send(const char* package, const std::uint32_t msg) {
        // The screen must be running, since its pointer is used unchecked. Both steps come before
        // the caller reads the stack, which the message alone need not have changed yet.
        ScreenOf(package)->BaseNotify(msg, nullptr, 0, Running(package));
        Step();
        Step();
    }
    [[nodiscard]] const FEObject* Object(const char* package, const std::uint32_t hash) const {
        const FEPackage* running = Running(package);
        return running != nullptr ? running->FindObjectByHash(hash) : nullptr;
    }
    [[nodiscard]] bool Shown(const std::uint32_t hash) const {
        const FEObject* object = Object(Combined::kPackage, hash);
        // Either flag is enough to count as not shown, and so is an object that cannot be found.
        return object != nullptr && (object->Flags & (cFeMenuScreen::kFlagHide | cFeMenuScreen::kFlagIgnore)) == 0;
    }
    [[nodiscard]] std::u16string TextOf(const std::uint32_t hash) const {
        const auto* text = static_cast<const FEString*>(Object(Combined::kPackage, hash));
        // A missing object and a string without text give the same "(none)", which differs from a
        // text that is present but empty.
        return text != nullptr && text->string.Get() != nullptr ? text->string.Get() : u"(none)";
    }
    cVantorProfile::QuickPlayGameSlot& Slot(int mode) { return mProfile.profile.mQuickPlayGameSlots[mode]; }
};

TEST_F(RichestMode, AModeWithASavedGameAsksToLoadItAndOtherwiseStartsItsSlotAfresh) {
    // Each mode is tried twice: first with a game in progress in its slot, then with the slot's
    // flags cleared.
    for (std::int32_t mode = 0; mode < 3; ++mode) {
        Slot(mode).mFlags = cVantorProfile::kSlotInProgress;
        mProfile.resets.clear();
        ASSERT_NE(Show(cFeSelectRichestMode::kPackage), nullptr);
        Send(cFeSelectRichestMode::kPackage, cFeSelectRichestMode::kMsgModes[mode]);
        EXPECT_EQ(gVantor.m_StartGameOptions.m_GameMode, mode);
        EXPECT_EQ(cWrapperScalableDialog::sm_WrapperDialogData.m_pCallback, &gLoadGameQueryDialog) << mode;
        // Asking must not touch the slot yet: no reset is recorded and the in-progress flag stays
        // until the question is answered.
        EXPECT_TRUE(mProfile.resets.empty()) << mode;
        EXPECT_EQ(Stack().back(), cWrapperScalableDialog::kPackage) << mode;
        EXPECT_EQ(Slot(mode).mFlags, cVantorProfile::kSlotInProgress);
        Finish();
        // The dialog is taken off unanswered, so the second half starts without it on the stack.
        VantorFEng::PopDialogPackage(cWrapperScalableDialog::kPackage);
        Step();

        Slot(mode).mFlags = 0;
        ASSERT_NE(Show(cFeSelectRichestMode::kPackage), nullptr);
        // Clears the sounds of the first half, so that the select sound found below must come from
        // this message.
        gSoundRecording.Reset();
        Send(cFeSelectRichestMode::kPackage, cFeSelectRichestMode::kMsgModes[mode]);
        // The list was cleared at the top of the pass, so exactly one reset is expected, for this
        // mode: {2} on the last pass, not {0, 1, 2}.
        EXPECT_EQ(mProfile.resets, std::vector<std::int32_t>{mode});
        EXPECT_TRUE(gSoundRecording.Played(Sounds::SFX::GUI::g_Select));
        EXPECT_EQ(Stack().back(), Combined::kPackage) << mode;
        // The last pass leaves its description screen up, and the Back checks after the loop start
        // from it.
        if (mode < 2) {
            VantorFEng::PopPackage(Combined::kPackage);
            Step();
        }
    }
    Send(Combined::kPackage, kMsgRichestBack);
    ASSERT_EQ(Stack().back(), cFeSelectRichestMode::kPackage);
    Send(cFeSelectRichestMode::kPackage, kMsgRichestBack);
    EXPECT_EQ(Stack().back(), cFeSelectRichestMode::kBackPackage);
}

TEST_F(RichestMode, TheDescriptionShowsTheChosenModeOnlyAndContinueTurnsTheMiniGamesOn) {
    struct Case {
        std::int32_t mode;
        std::u16string title;
        std::vector<bool> pairs;  // each mode's pictures shown
    };
    // Mode 7 lies outside the three modes: the title stays empty and no picture is hidden, so all
    // three pairs show.
    for (const Case& c : {Case{0, u"Quickest", {true, false, false}}, Case{2, u"Full", {false, false, true}},
                          Case{7, u"", {true, true, true}}}) {
        gVantor.m_StartGameOptions.m_GameMode = c.mode;
        ASSERT_NE(Show(Combined::kPackage), nullptr);
        EXPECT_EQ(TextOf(Combined::kTitle), c.title) << c.mode;
        for (int m = 0; m < 3; ++m) {
            // A mode's two pictures must agree: for mode 2 both pictures of row 2 show and the
            // four of rows 0 and 1 do not.
            EXPECT_EQ(Shown(Combined::kPictures[m][0]), c.pairs[m]) << c.mode << " " << m;
            EXPECT_EQ(Shown(Combined::kPictures[m][1]), c.pairs[m]) << c.mode << " " << m;
        }
        VantorFEng::PopPackage(Combined::kPackage);
        Step();
    }
    EXPECT_EQ(TextOf(Combined::kDescription), u"(none)") << "gone with its package";

    gVantor.m_StartGameOptions.m_GameMode = 1;
    // Starts from 0 so that the 1 found after Continue can only have been written by the screen,
    // into the slot of the chosen mode.
    Slot(1).mHouseRules.mMinigamesActive = 0;
    ASSERT_NE(Show(Combined::kPackage), nullptr);
    Send(Combined::kPackage, kMsgRichestContinue);
    EXPECT_EQ(Slot(1).mHouseRules.mMinigamesActive, 1);
    EXPECT_EQ(Stack().back(), Combined::kContinuePackage);
}

TEST_F(RichestMode, TheIntroLoadsTheGameOnceTheMusicHasEndedAndNoMovieShows) {
    FadeLog fades;
    // Declared after the log it points to, so it is destroyed first and the log outlives its use.
    ScopedService<iFrontEndEngineServices> fadeSlot(&fades);
    gVantor.m_State = Vantor::FRONTEND;
    ASSERT_NE(Show(cFeQVEditionIntroKPW::kPackage), nullptr);
    EXPECT_EQ(fades.heard.back(), (FadeLog::Call{1.0f, 100, true}));
    // Without playing music the next step would prove nothing, as there would be no reason to hold
    // the load back.
    ASSERT_TRUE(gAudioInterface.IsMusicPlaying());
    Step();
    EXPECT_EQ(gVantor.m_State, Vantor::FRONTEND) << "the music still plays";
    gSoundRecording.MusicEnded();
    Step();  // the movie does not decode here: the load follows at once
    EXPECT_EQ(gVantor.m_State, Vantor::LOAD_GAME);
    EXPECT_EQ(fades.heard.back(), (FadeLog::Call{1.0f, 500, true}));
}

}  // namespace richest_mode_test
