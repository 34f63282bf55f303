#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/game/audio_interface.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/dialog_popups.h"
#include "frontend/screens/small_scalable_dialog.h"
#include "frontend/screens/tests/dialog_packages.h"
#include "frontend/screens/tests/screen_fixture.h"
#include "frontend/screens/vantor_feng.h"

namespace {

using namespace ScreenTest;

constexpr const char* kSmall = cFeSmallScalableDialog::kPackage;

// Clears both dialog records before and after a test, because they are static and would otherwise
// carry texts, buttons or pointers over to the next one. Board.fng is shown first, so a dialog
// opens above another package as the stack's second entry.
class SmallDialogTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        small().Clear();
        cFeTutorialSmallScalableDialog::sm_TutorialDialogData.Clear();
        Serve("Board.fng", {Picture("Backdrop")});
        Serve(kSmall, SmallDialogObjects());
        Serve(cFeTutorialSmallScalableDialog::kPackage, SmallDialogObjects());
        ASSERT_NE(Show("Board.fng"), nullptr);
    }
    void TearDown() override {
        small().Clear();
        cFeTutorialSmallScalableDialog::sm_TutorialDialogData.Clear();
        ScreenFixture::TearDown();
    }
    static SmallScalableDialogData& small() { return cFeSmallScalableDialog::sm_DialogData; }
    // Pushes the package and returns its screen. The record has to be filled beforehand, since the
    // dialog takes its content when it opens. The cast is unchecked, so the result may be used
    // only for a package whose screen is a cFeSmallScalableDialog. A failed push is recorded but
    // does not stop the test.
    cFeSmallScalableDialog* Open(const char* package = kSmall) {
        EXPECT_NE(VantorFEng::PushDialogPackage(package, false), nullptr);
        return static_cast<cFeSmallScalableDialog*>(ScreenOf(package));
    }
    [[nodiscard]] FEObject* Obj(const char* name) const { return Find(kSmall, name); }
    // Either flag alone is enough to count as not shown. The name must be one of the objects
    // served for the small dialog; the tutorial's package is not looked at.
    [[nodiscard]] bool Shown(const char* name) const {
        return (Obj(name)->Flags & (cFeMenuScreen::kFlagHide | cFeMenuScreen::kFlagIgnore)) == 0;
    }
};

TEST(SmallDialogData, PopUpsChooseTheirTitleBar) {
    const std::pair<std::int32_t, TitleBarType::Enum> cases[] = {
        {DialogPopup::eQPGP_PayRentOnHotel, TitleBarType::PayRent},
        {DialogPopup::eQPGP_PayRent, TitleBarType::PayRent},
        {DialogPopup::eQPGP_Ziruru, TitleBarType::Ziruru},
        {DialogPopup::eQPGP_ZevaderizOdiveEarthquake, TitleBarType::ZevOdive},
        {DialogPopup::eQPGP_GoToJail, TitleBarType::Default},
        {DialogPopup::eQPGP_HotelBuiltNonDeveloper, TitleBarType::Default},  // no row: a cleared record
    };
    // One record serves for all the cases, so each initialisation must also overwrite what the one
    // before it left.
    SmallScalableDialogData data;
    for (const auto& [popup, bar] : cases) {
        data.InitialiseFromPopup(popup, -1);
        EXPECT_EQ(data.m_TitleBarType, bar) << popup;
    }
    // Go sets an opening speech, which makes the next step meaningful: a pop-up without a row must
    // wipe the speech and title, not keep those of Go.
    data.InitialiseFromPopup(DialogPopup::eQPGP_Go, -1);
    ASSERT_NE(data.m_pAudioHash, nullptr);
    data.InitialiseFromPopup(DialogPopup::eQPGP_HotelBuiltNonDeveloper, -1);
    EXPECT_EQ(data.m_pAudioHash, nullptr);
    EXPECT_EQ(data.m_TitleText, nullptr);
}

TEST_F(SmallDialogTest, ThirteenLinesShowTwelveAndScrollByOne) {
    std::u16string body;
    for (int i = 0; i < 13; ++i) {
        // The break goes before each line but the first, giving 13 lines with 12 breaks and no
        // empty line at the end.
        body += i == 0 ? u"" : u"\n";
        body += u"line";
    }
    small().m_BodyText = body.c_str();
    small().m_OkButtonText = u"OK";
    cFeSmallScalableDialog* dialog = Open();
    // Twelve lines fit, so the last possible top line is 13 - 12 = 1.
    EXPECT_EQ(dialog->MaxTextLine(), 1);
    EXPECT_TRUE(Shown("ArrowUp"));
    dialog->ScrollText(+1);
    EXPECT_EQ(dialog->CurrentTextLine(), 1);
    dialog->ScrollText(+1);
    EXPECT_EQ(dialog->CurrentTextLine(), 1);
}

TEST_F(SmallDialogTest, WithoutATitleNoTitleOrBarShows) {
    small().m_BodyText = u"Body";
    // A bar is chosen although there is no title, to show that the missing title alone hides the
    // bars.
    small().m_TitleBarType = TitleBarType::PayRent;
    Open();
    EXPECT_FALSE(Shown("Title"));
    for (int b = 0; b < 7; ++b) {
        EXPECT_FALSE(Shown(("Bar" + std::to_string(b)).c_str())) << b;
    }
    // Neither OK nor button 1: no button and nothing focused.
    for (const char* name : {"OkGroup", "OkBody", "Button1Group", "Button1Body", "Button2Group", "Button2Body"}) {
        EXPECT_FALSE(Shown(name)) << name;
    }
    EXPECT_EQ(Running(kSmall)->GetCurrentButton(), nullptr);
}

// Opens the dialog afresh for each case and compares it with the layout worked out by hand. The
// PayBail bar moves the title 60 to the left, from 1.5 to -58.5, while two buttons switch to the
// wide frame.
TEST_F(SmallDialogTest, TitleBarsPlaceTheTitleAndAWideFrameGrowsUpward) {
    struct Case {
        TitleBarType::Enum bar;
        bool wide;
        float titleX;
        const char* shownBar;
    };
    const Case cases[] = {
        {TitleBarType::Default, false, 1.5f, "Bar0"},
        {TitleBarType::PayBail, false, -58.5f, "Bar2"},
        {TitleBarType::Default, true, 1.5f, "Bar0"},
    };
    for (const Case& c : cases) {
        small().Clear();
        small().m_TitleText = u"Rent";
        small().m_BodyText = u"Pay up";
        small().m_TitleBarType = c.bar;
        // An offset other than zero proves that OriginY is added to both the frame and the body.
        small().m_OriginY = 7.0f;
        if (c.wide) {
            small().m_Button1Text = u"Yes";
            small().m_Button2Text = u"No";
        }
        Open();
        EXPECT_FLOAT_EQ(FindText(kSmall, "Title")->GetPosition().x, c.titleX) << c.titleX;
        EXPECT_TRUE(Shown(c.shownBar));
        // The narrow frame is 377 less a margin on both sides; the wide one has a fixed width of
        // 600.
        const float W = c.wide ? 600.0f : 377.0f - 2.0f * kSmallSide;
        EXPECT_FLOAT_EQ(Obj("Background")->GetSize().x, W);
        // One body line of 20 plus 40; a button row adds 10 + 30.
        const float H = 20.0f + 40.0f + (c.wide ? 40.0f : 0.0f);
        // The wide frame is made 47.5 taller than its content needs. With buttons H is 20 + 40 +
        // 40 = 100, so the frame is 147.5 high; without them it is 60 and nothing is added.
        const float grow = c.wide ? 47.5f : 0.0f;
        EXPECT_FLOAT_EQ(Obj("Background")->GetSize().y, H + grow);
        // Positions are centres, so moving up by half the growth keeps the lower edge in place. In
        // the wide case the centre is 54.5 - 23.75 = 30.75 and the lower edge 30.75 + 73.75 =
        // 104.5, the same as 54.5 + 50 without the growth.
        EXPECT_FLOAT_EQ(Obj("Background")->GetPosition().y, 47.5f + 7.0f - 0.5f * grow);
        // The body is placed from H without the growth, so the taller frame does not move it: 44.5
        // in the narrow cases, 24.5 in the wide one.
        EXPECT_FLOAT_EQ(FindText(kSmall, "Body")->GetPosition().y, 20.0f - 0.5f * H + 47.5f + 7.0f);
        // The next case needs a newly opened dialog; without the pop its push would meet the one
        // still on the stack.
        VantorFEng::PopDialogPackage(kSmall);
    }
}

// The small jail card type shows the picture Card6 on the card background. The flash is picked by
// the player's number, so player 2 lights Flash2 alone of the two looked at.
TEST_F(SmallDialogTest, JailCardsShareOnePictureAndThePlayerFlashShows) {
    small().m_BodyText = u"Go directly";
    small().m_TitleText = u"Jail";
    small().m_CardType = CardType::Jail_small;
    small().m_PlayerId = 2;
    small().m_OkButtonText = u"OK";
    Open();
    EXPECT_TRUE(Shown("Card6"));
    EXPECT_TRUE(Shown("CardBackground"));
    EXPECT_FALSE(Shown("Card0"));
    EXPECT_TRUE(Shown("Flash2"));
    EXPECT_FALSE(Shown("Flash0"));
    // The body text loses its red part when a card is shown.
    EXPECT_EQ(FindText(kSmall, "Body")->GetColor().r, 0);
    EXPECT_EQ(Running(kSmall)->GetCurrentButton(), nullptr);  // pointer mode: the OK body is only the initial one
    EXPECT_EQ(ScreenOf(kSmall)->InitialButtonHash(), cFeSmallScalableDialog::kOkBody);
}

TEST_F(SmallDialogTest, ARefreshRereadsTheTextsAndShowsTheDialogAgain) {
    small().m_BodyText = u"Before";
    small().m_TimeoutMs = 900;
    cFeSmallScalableDialog* dialog = Open();
    // The fourth argument is the time passed in milliseconds: 900 - 600 leaves 300.
    dialog->BaseNotify(cFeMenuScreen::kMsgUpdate, nullptr, 600, Running(kSmall));
    EXPECT_EQ(dialog->TimeoutRemaining(), 300);
    small().m_BodyText = u"After";
    small().m_Refresh = true;
    dialog->BaseNotify(cFeMenuScreen::kMsgUpdate, nullptr, 10, Running(kSmall));
    // The dialog clears the flag itself once it has reread the record, so one request causes one
    // refresh.
    EXPECT_FALSE(small().m_Refresh);
    EXPECT_EQ(std::u16string(FindText(kSmall, "Body")->string.Get()), u"After");
    // The refresh sets the time back to the full 900 and the same update then takes its 10 off, so
    // 890 remain, not 290.
    EXPECT_EQ(dialog->TimeoutRemaining(), 900 - 10);  // restarted in the same update
}

// A question refreshed into a dialog that had no buttons shows its buttons with their texts, and an answer
// refreshed back into a notice hides them again.
TEST_F(SmallDialogTest, ARefreshBringsTheButtonsOfTheNewContent) {
    small().m_BodyText = u"Pick a square";
    cFeSmallScalableDialog* dialog = Open();
    dialog->BaseNotify(cFeMenuScreen::kMsgUpdate, nullptr, 600, Running(kSmall));  // faded in
    EXPECT_FALSE(Shown("Button1Body"));
    small().m_BodyText = u"Sure?";
    small().m_Button1Text = u"Yes";
    small().m_Button2Text = u"No";
    small().m_Refresh = true;
    // A single update must both reread the record and show the button objects, which were hidden
    // when the dialog opened.
    dialog->BaseNotify(cFeMenuScreen::kMsgUpdate, nullptr, 10, Running(kSmall));
    for (const char* name : {"Button1Group", "Button1Body", "Button2Group", "Button2Body"}) {
        EXPECT_TRUE(Shown(name)) << name;
    }
    EXPECT_EQ(std::u16string(FindText(kSmall, "Button1Text")->string.Get()), u"Yes");
    EXPECT_EQ(std::u16string(FindText(kSmall, "Button2Text")->string.Get()), u"No");
    // The initial button follows the new content too; otherwise the focus would have no button of
    // the question to start on.
    EXPECT_EQ(ScreenOf(kSmall)->InitialButtonHash(), cFeSmallScalableDialog::kButton1Body);

    // A null text is what marks a button as absent.
    small().m_Button1Text = nullptr;
    small().m_Button2Text = nullptr;
    small().m_Refresh = true;
    dialog->BaseNotify(cFeMenuScreen::kMsgUpdate, nullptr, 10, Running(kSmall));
    EXPECT_FALSE(Shown("Button1Body"));
}

// A pop-up with an opening speech shows its OK button, body and word, only once the speech has ended.
TEST_F(SmallDialogTest, TheOkButtonWaitsWhollyForTheOpeningSpeech) {
    // Static, because the record keeps its address and is cleared only in TearDown, after the
    // test's locals are gone.
    static constexpr BrimboAudio::AudioHash kLine{"Test-Line"};
    small().m_BodyText = u"Rent is due";
    small().m_OkButtonText = u"OK";
    small().m_pAudioHash = &kLine;
    ASSERT_NE(Open(), nullptr);
    EXPECT_FALSE(Shown("OkBody"));
    EXPECT_FALSE(Shown("OkText"));
    // The dialog learns of the end of the speech from this update of the audio interface; no
    // update message is sent to the dialog itself.
    gAudioInterface.Update();  // the line has no speech data: it ends
    EXPECT_TRUE(Shown("OkBody"));
    EXPECT_TRUE(Shown("OkText"));
}

// What the question's owner hears when the dialog closes.
class Answers final : public IScalableDialogCallback {
public:
    void OnUpdate(DialogBase*) override {}
    bool OnClosing(DialogBase*, DialogResult::Enum) override { return true; }
    void OnClose(DialogBase*, DialogResult::Enum result) override { closed.push_back(result); }
    std::vector<DialogResult::Enum> closed;
};

// A question put to a notice whose time ran out, while it fades away: the notice comes back as the
// question and takes its answer, where it used to close with the question unshown and unanswered.
TEST_F(SmallDialogTest, AQuestionPutToANoticeOnItsWayOutIsShownAndAnswered) {
    small().m_BodyText = u"Player 2 bought Saltmarsh Road";
    small().m_TimeoutMs = 2000;
    small().m_bTakePointerControl = false;
    cFeSmallScalableDialog* dialog = Open();
    // 1000 + 999 leaves one millisecond of the 2000, and the third update uses it up, so the fade
    // begins exactly there.
    dialog->BaseNotify(cFeMenuScreen::kMsgUpdate, nullptr, 1000, Running(kSmall));
    dialog->BaseNotify(cFeMenuScreen::kMsgUpdate, nullptr, 999, Running(kSmall));
    dialog->BaseNotify(cFeMenuScreen::kMsgUpdate, nullptr, 1, Running(kSmall));  // timed out
    ASSERT_EQ(dialog->FadeState(), DialogFadeState::FadingDownToClose);
    // Moves the fade on, so that the question arrives in the middle of it rather than at its
    // start.
    dialog->BaseNotify(cFeMenuScreen::kMsgUpdate, nullptr, 200, Running(kSmall));

    Answers answers;
    // Nothing of the notice may stay in the record, above all its time-out and its refusal of the
    // pointer, as the question has to wait for an answer and take input.
    small().Clear();
    small().m_BodyText = u"Accounts or next turn?";
    small().m_Button1Text = u"Accounts";
    small().m_Button2Text = u"Next turn";
    small().m_pCallback = &answers;
    small().m_Refresh = true;
    for (int i = 0; i < 12; ++i) {  // longer than the rest of the closing fade
        Step();
    }
    ASSERT_NE(Running(kSmall), nullptr) << "the notice closed with the question";
    // The same screen object must still be there: the dialog was brought back, not closed and
    // opened anew.
    ASSERT_EQ(ScreenOf(kSmall), dialog);
    EXPECT_FALSE(small().m_Refresh);
    EXPECT_EQ(dialog->FadeState(), DialogFadeState::None);
    EXPECT_TRUE(Running(kSmall)->bInputEnabled);
    EXPECT_EQ(std::u16string(FindText(kSmall, "Body")->string.Get()), u"Accounts or next turn?");
    EXPECT_TRUE(Shown("Button2Body"));
    // Nor may the interrupted closing have reported a result to the question's callback.
    EXPECT_TRUE(answers.closed.empty());

    // Sends the message of the second button straight to the dialog, in place of a press.
    dialog->BaseNotify(cFeSmallScalableDialog::kMsgButton2, nullptr, 0, Running(kSmall));
    // Closing takes a fade, so it needs several steps; the loop ends as soon as the package is
    // gone, and 12 is just the limit.
    for (int i = 0; i < 12 && Running(kSmall) != nullptr; ++i) {
        Step();
    }
    EXPECT_EQ(Running(kSmall), nullptr);
    // Comparing the whole list requires exactly one answer.
    EXPECT_EQ(answers.closed, (std::vector<DialogResult::Enum>{DialogResult::BUTTON2}));
}

// Tries the pointer of controller 0 both ways. Off beforehand, it is on during the hint and off
// again after it; on beforehand, it stays on throughout, so closing must restore the earlier state
// and not simply switch the pointer off.
TEST_F(SmallDialogTest, ATutorialHintLendsThePlayersPointerAndTakesItBackOnlyIfItWasOff) {
    FEInterface* iface = gFEngManager.mpFEInterface;
    auto& data = cFeTutorialSmallScalableDialog::sm_TutorialDialogData;
    for (const bool before : {false, true}) {
        data.Clear();
        // The hint does not take pointer control, yet the pointer must still be on while it is
        // open.
        data.m_bTakePointerControl = false;
        data.m_BodyText = u"Point at a square";
        iface->SetPointerEnabled(0, before);
        Open(cFeTutorialSmallScalableDialog::kPackage);
        EXPECT_TRUE(iface->GetPointerEnabled(0));
        VantorFEng::PopDialogPackage(cFeTutorialSmallScalableDialog::kPackage);
        EXPECT_EQ(iface->GetPointerEnabled(0), before);
    }
}

// The board's questions and notices name their buttons and title bars by key: without a text for a key
// the demo disc shows a question with no button to answer it, and the game waits for ever.
TEST_F(SmallDialogTest, TheDemoDiscHasATextForEveryButtonAndTitleBarOfTheBoardsQuestions) {
    LoadDemoStrings();
    constexpr const char* kKeys[] = {
        // buttons of the quick-play person's questions and of the round's speed-up question
        "$YES_IM_SURE", "$NO_NOT_SURE", "$TAKE_PROPERTY", "$BUILD_HOUSES", "$MOVE_COUNTER", "$SKIP", "$TRADING_DEAL",
        "$TRADING_NO_DEAL", "YES", "NO", "OK",
        // the message box's title bars
        "$PayRentTitle", "PayBailTitle", "ZiruruTitle", "ZevOdiveTitle", "CLA_GO_TO_JAIL_TITLE",
        "CLA_GET_OUT_OF_JAIL_TITLE"};
    // A key without a text gives null. EXPECT rather than ASSERT lets one run name all the missing
    // keys.
    for (const char* key : kKeys) {
        EXPECT_NE(SmallScalableDialogData::GetLocalisedText(key), nullptr) << key;
    }
}

}  // namespace
