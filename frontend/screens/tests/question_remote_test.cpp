// The save flows' questions on the demo disc's dialog, answered as a person answers them: remote 0's
// d-pad lights and moves the focus, A chooses, and the pointer presses a button. The remote's buttons go
// the whole way a frame reads them: the remote's samples, the pad manager, the menu mapping, the front
// end's pads and the package's own responses.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/screens/question_dialogs.h"
#include "frontend/screens/tests/question_fixture.h"
#include "frontend/screens/tests/remote_pointer.h"
#include "frontend/screens/vantor_feng.h"
#include "input/input_manager.h"
#include "input/pad/pad_manager.h"
#include "platform/wpad/wpad_host.h"

namespace question_remote_test {

using namespace ScreenTest;

constexpr const char* kWrapper = cWrapperScalableDialog::kPackage;
constexpr const char* kTellusSplash = "vant_KPW_Tellus_splash.fng";
constexpr const char* kSelectBoard = "SelectBoard.fng";
constexpr const char* kIntro = "XKIntroFMV.fng";

class QuestionRemoteTest : public QuestionFixture {
protected:
    using ScreenFixture::Press;  // the remote's buttons, not the fixture's dialog presses
    void SetUp() override {
        QuestionFixture::SetUp();
        LoadDemoStrings();
        for (const char* package : {kTellusSplash, kSelectBoard, kIntro}) {
            Serve(package, {Picture("Backdrop")});
        }
        // A saved Classic game of one person and three computers, remote 0 in the person's hand.
        cVantorProfile::LoadData& seats = mProfile.profile.mClassicGameSlot.mLoadData;
        seats.mControllerMode = 0;
        seats.mPlayerTypes[0] = cVantorProfile::LoadData::ePT_Human;
        for (int seat = 1; seat < 4; ++seat) {
            seats.mPlayerTypes[seat] = cVantorProfile::LoadData::ePT_MediumAI;
        }
        mProfile.profile.mClassicGameSlot.mFlags = cVantorProfile::kSlotInProgress;
        Plug(0);
        MapPlayers({0});
        Hold(0);  // the mappers start from a released remote
    }
    [[nodiscard]] bool DemoDialogs() const override { return true; }

    // The dialog is up, faded in and taking input.
    bool Asking(const char* name = kWrapper) {
        for (int i = 0; i < 20; ++i) {
            const FEPackage* package = Running(name);
            const auto* dialog = dynamic_cast<const DialogBase*>(ScreenOf(name));
            if (dialog != nullptr && package != nullptr && !dialog->IsFading() && package->bInputEnabled) {
                return true;
            }
            Hold(0);
        }
        return false;
    }
    // Runs the answer's fade and the package changes it queued.
    void Settle() {
        for (int i = 0; i < 20; ++i) {
            Hold(0);
        }
    }
    [[nodiscard]] std::uint32_t Focus(const char* name = kWrapper) const {
        const FEPackage* package = Running(name);
        const FEObject* button = package != nullptr ? package->GetCurrentButton() : nullptr;
        return button != nullptr ? button->NameHash : 0;
    }
    [[nodiscard]] static const IScalableDialogCallback* Asked() {
        return cWrapperScalableDialog::sm_WrapperInstance != nullptr
                   ? cWrapperScalableDialog::sm_WrapperDialogData.m_pCallback
                   : nullptr;
    }
    void AskLoad() {
        LoadGameQueryDialog::AllocateAndSwitchTo(nullptr);
        ASSERT_TRUE(Asking());
        ASSERT_EQ(Asked(), &gLoadGameQueryDialog);
    }
    // What a person does at a question: the d-pad lights the first button (and Right moves to the
    // second), A chooses it.
    void Answer(const int button) {
        Press(WPAD_BUTTON_DOWN);
        for (int n = 0; n < button; ++n) {
            Press(WPAD_BUTTON_RIGHT);
        }
        Press(WPAD_BUTTON_A);
    }

    // Remote 0's pointer, and the render region the front end measures it and the d-pad's mode in.
    const RemotePointer mPointer{0};
};

TEST_F(QuestionRemoteTest, TheDpadLightsTheDefaultButtonAndMovesAcrossTheRow) {
    AskLoad();
    EXPECT_EQ(Focus(), 0u) << "nothing lit before the d-pad is used";
    Press(WPAD_BUTTON_DOWN);
    EXPECT_EQ(Focus(), cFeScalableDialog::kButtonBody0);
    Press(WPAD_BUTTON_RIGHT);
    EXPECT_EQ(Focus(), cFeScalableDialog::kButtonBody0 + 1);
    Press(WPAD_BUTTON_LEFT);
    EXPECT_EQ(Focus(), cFeScalableDialog::kButtonBody0);
}

// Each way through the load question and the overwrite question it turns into, by d-pad and A.
TEST_F(QuestionRemoteTest, TheLoadAndOverwriteQuestionsAnswerTheRemote) {
    struct Case {
        const char* what;
        std::vector<int> buttons;  // the button chosen at each question in turn
        const char* shown;         // the package that follows
        bool reset;                // the saved game given up
    };
    const Case cases[] = {
        {"load it", {0}, kIntro, false},
        {"start afresh over it", {1, 0}, kSelectBoard, true},
        {"neither", {1, 1}, kTellusSplash, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mProfile.resets.clear();
        mProfile.profile.mClassicGameSlot.mFlags = cVantorProfile::kSlotInProgress;
        ASSERT_NE(Show("Board.fng"), nullptr);
        AskLoad();
        for (std::size_t q = 0; q < c.buttons.size(); ++q) {
            ASSERT_TRUE(Asking()) << "question " << q;
            Answer(c.buttons[q]);
            if (q + 1 < c.buttons.size()) {
                EXPECT_TRUE(Asking());
                EXPECT_EQ(Asked(), &gOverwriteWarningDialog) << "the same dialog asks the next question";
            }
        }
        Settle();
        EXPECT_EQ(Running(kWrapper), nullptr);
        EXPECT_NE(Running(c.shown), nullptr);
        EXPECT_EQ(!mProfile.resets.empty(), c.reset);
        EXPECT_EQ((mProfile.profile.mClassicGameSlot.mFlags & cVantorProfile::kSlotInProgress) == 0, c.reset);
        VantorFEng::SwitchPackage("Board.fng");
        Settle();
    }
}

// B is no answer to a question: it stays up, and nothing of the saved game is lost.
TEST_F(QuestionRemoteTest, BLeavesTheQuestionOpen) {
    AskLoad();
    Press(WPAD_BUTTON_DOWN);
    Press(WPAD_BUTTON_B);
    Settle();
    EXPECT_TRUE(Asking());
    EXPECT_EQ(Asked(), &gLoadGameQueryDialog);
    EXPECT_TRUE(mProfile.resets.empty());
}

TEST_F(QuestionRemoteTest, ThePointerPressesTheButtonUnderIt) {
    AskLoad();
    gFEngManager.mpFEInterface->SetPointerEnabled(0, true);
    const FEObject* no = Running(kWrapper)->FindObjectByHash(cFeScalableDialog::kButtonBody0 + 1);
    ASSERT_NE(no, nullptr);
    mPointer.PointAt(no->GetPosition(), true);
    Step();
    mPointer.PointAt(no->GetPosition(), false);
    Step();
    ASSERT_TRUE(Asking());
    EXPECT_EQ(Asked(), &gOverwriteWarningDialog);
}

// Too few remotes for the people of the saved game: Try again by A checks again, Back returns to the splash.
TEST_F(QuestionRemoteTest, TheRemotesQuestionAnswersTheRemote) {
    cVantorProfile::LoadData& seats = mProfile.profile.mClassicGameSlot.mLoadData;
    seats.mControllerMode = 1;
    seats.mPlayerTypes[1] = cVantorProfile::LoadData::ePT_Human;
    AskLoad();
    Answer(0);
    Settle();
    ASSERT_TRUE(Asking());
    ASSERT_EQ(Asked(), &gControllerCheckDialog);
    Answer(0);  // still one remote
    Settle();
    ASSERT_TRUE(Asking());
    EXPECT_EQ(Asked(), &gControllerCheckDialog);
    Answer(1);
    Settle();
    EXPECT_EQ(Running(kWrapper), nullptr);
    EXPECT_NE(Running(kTellusSplash), nullptr);
}

// Quitting from the pause menu: the d-pad reaches its quit button, and the question that follows, with
// or without the autosave as the profile has it, quits on its second button. No leaves the menu open.
TEST_F(QuestionRemoteTest, QuittingFromThePauseMenuAnswersTheRemote) {
    constexpr const char* kPause = cPauseScalableDialog::kPackage;
    constexpr std::uint32_t kQuit = cFeScalableDialog::kButtonBody0 + 2;
    for (const bool autosave : {true, false}) {
        SCOPED_TRACE(autosave);
        std::uint32_t& options = mProfile.profile.mOptions.mFlags;
        options =
            autosave ? options | cVantorProfile::Options::kAutosave : options & ~cVantorProfile::Options::kAutosave;
        const IScalableDialogCallback* question =
            autosave ? static_cast<DialogWrapper*>(&gExitAutoSave) : static_cast<DialogWrapper*>(&gExitNoAutoSave);
        Paused();
        Pause::AllocateAndPush({Pause::Data::CONTINUE_OPTIONS_QUIT, 0});
        ASSERT_TRUE(Asking(kPause));
        for (int no = 0; no < 2; ++no) {
            for (int i = 0; i < 3 && Focus(kPause) != kQuit; ++i) {
                Press(WPAD_BUTTON_DOWN);
            }
            ASSERT_EQ(Focus(kPause), kQuit);
            Press(WPAD_BUTTON_A);
            ASSERT_TRUE(Asking());
            EXPECT_EQ(Asked(), question);
            Answer(no == 0 ? 0 : 1);
            Settle();
            EXPECT_EQ(Running(kWrapper), nullptr);
            EXPECT_EQ(gVantor.m_State == Vantor::DEINIT_GAME, no == 1);
            if (no == 0) {
                EXPECT_NE(Running(kPause), nullptr) << "No leaves the menu open";
            }
        }
        VantorFEng::PopPackage(kPause);  // the game module's unpause closes it in the program
        Settle();
    }
}

}  // namespace question_remote_test
