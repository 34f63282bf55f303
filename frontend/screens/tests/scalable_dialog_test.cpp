/*
 * Tests the scalable message dialog: its layout, scrolling, buttons, fades and navigation, and the
 * ways its texts are filled in. A test writes to the wrapper dialog's static data, opens the
 * package, and then reads the objects' positions, flags and texts or sends the dialog messages.
 * The data must be filled before opening, because the layout is made from it then. That data is
 * shared between tests, so the fixture clears it on both sides of each one. A dialog also fades,
 * and buttons are heard only once it has settled.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/screens/dialog_popups.h"
#include "frontend/screens/dialog_wrapper.h"
#include "frontend/screens/scalable_dialog.h"
#include "frontend/screens/tests/dialog_packages.h"
#include "frontend/screens/tests/screen_fixture.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/format/locale.h"

namespace {

using namespace ScreenTest;

constexpr const char* kWrapper = cWrapperScalableDialog::kPackage;
using WrapperData = cFeScalableDialog::DialogData;

// Lines "L00" to "Lnn", one a line.
std::u16string Lines(int count) {
    // The last line gets no break after it, which the scrolling test relies on when it compares
    // the final window.
    std::u16string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            text += u'\n';
        }
        text += u'L';
        text += static_cast<char16_t>(u'0' + (i / 100) % 10);
        text += static_cast<char16_t>(u'0' + (i / 10) % 10);
        text += static_cast<char16_t>(u'0' + i % 10);
    }
    return text;
}

// The helpers look objects up by name and use them unchecked, so a name must exist in the served
// package and the dialog must be open.
class ScalableDialogTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        data().Clear();
        // Clear leaves the button text pointers as they are, so they are set to null here to keep
        // an earlier test's texts out.
        for (const char16_t*& text : data().m_ButtonText) {
            text = nullptr;
        }
        Serve("Board.fng", {Picture("Backdrop")});
        Serve(kWrapper, ScalableDialogObjects());
        ASSERT_NE(Show("Board.fng"), nullptr);
    }
    void TearDown() override {
        data().Clear();
        ScreenFixture::TearDown();
    }
    static WrapperData& data() { return cWrapperScalableDialog::sm_WrapperDialogData; }
    // Returns the instance pointer that the dialog sets for itself. A failed push is only
    // reported, not stopped, so the result may then be null.
    cWrapperScalableDialog* Open() {
        EXPECT_NE(VantorFEng::PushDialogPackage(kWrapper, false), nullptr);
        EXPECT_NE(cWrapperScalableDialog::sm_WrapperInstance, nullptr);
        return cWrapperScalableDialog::sm_WrapperInstance;
    }
    // One update of 500 is enough to finish a fade. After opening it makes the buttons answer;
    // after a button press it carries the fade down to its end.
    void Settle(cFeScalableDialog* dialog) {
        dialog->BaseNotify(cFeMenuScreen::kMsgUpdate, nullptr, 500, Running(kWrapper));
    }
    [[nodiscard]] FEObject* Obj(const char* name) const { return Find(kWrapper, name); }
    // Both flags must be set. An object with just one of them counts as not hidden here.
    [[nodiscard]] bool Hidden(const char* name) const {
        return (Obj(name)->Flags & (cFeMenuScreen::kFlagHide | cFeMenuScreen::kFlagIgnore)) ==
               (cFeMenuScreen::kFlagHide | cFeMenuScreen::kFlagIgnore);
    }
    [[nodiscard]] float Height() const { return Obj("Background")->GetSize().y; }
};

// Each dialog class keeps its own static instance pointer, which must name the running screen
// while the package is up and be null again once it is popped, so stale pointers cannot be used to
// refresh a dialog that has gone.
TEST_F(ScalableDialogTest, TheRegistryMakesTheDialogsAndTheirInstancePointersFollowThem) {
    Serve(cPauseScalableDialog::kPackage, ScalableDialogObjects());
    Serve(cTRCScalableDialog::kPackage, ScalableDialogObjects());
    for (const char* name : {kWrapper, cPauseScalableDialog::kPackage, cTRCScalableDialog::kPackage}) {
        ASSERT_NE(VantorFEng::PushDialogPackage(name, false), nullptr) << name;
    }
    EXPECT_EQ(ScreenOf(kWrapper), cWrapperScalableDialog::sm_WrapperInstance);
    EXPECT_EQ(ScreenOf(cPauseScalableDialog::kPackage), cPauseScalableDialog::sm_PauseInstance);
    EXPECT_EQ(ScreenOf(cTRCScalableDialog::kPackage), cTRCScalableDialog::sm_TRCInstance);
    for (const char* name : {kWrapper, cPauseScalableDialog::kPackage, cTRCScalableDialog::kPackage}) {
        VantorFEng::PopDialogPackage(name);
    }
    EXPECT_EQ(cWrapperScalableDialog::sm_WrapperInstance, nullptr);
    EXPECT_EQ(cPauseScalableDialog::sm_PauseInstance, nullptr);
    EXPECT_EQ(cTRCScalableDialog::sm_TRCInstance, nullptr);
}

TEST_F(ScalableDialogTest, WithoutABodyTheLineHeightIsMeasuredAndTheBodyAreaIsEmpty) {
    data().m_OkButtonText = u"OK";
    data().m_TitleText = u"Notice";
    Open();
    // 20 + 2.5 lines + one row (button height + half a line); no body lines.
    EXPECT_FLOAT_EQ(Height(), 20.0f + 50.0f + (kButtonHeight + 10.0f));
    EXPECT_FLOAT_EQ(Obj("Background")->GetSize().x, 600.0f);
    EXPECT_EQ(std::u16string(FindText(kWrapper, "Body")->string.Get()), u"");
    EXPECT_TRUE(Hidden("Body"));
    EXPECT_FALSE(Hidden("OkBody"));
    EXPECT_EQ(std::u16string(FindText(kWrapper, "OkText")->string.Get()), u"OK");
    EXPECT_TRUE(Hidden("ArrowUp"));
    EXPECT_TRUE(Hidden("TailA"));
    EXPECT_TRUE(Hidden("Button0"));
    // Positions are measured from the centre of the frame, so the top edge is at minus half the
    // height and the title sits 10 below it.
    EXPECT_FLOAT_EQ(FindText(kWrapper, "Title")->GetPosition().y, -Height() / 2.0f + 10.0f);
}

TEST_F(ScalableDialogTest, ShortBodiesTakeFourLinesAndLongOnesScrollInAWindow) {
    struct Case {
        int lines;
        int buttons;       // two columns
        bool singleAndOk;  // one column of four and an OK button: five rows
        int visible;
        int maxTextLine;
        float bodyHeight;
    };
    const Case cases[] = {
        {2, 0, false, 14, 0, 80.0f},
        {20, 4, false, 6, 14, 120.0f},
        {10, 4, true, 1, 9, 20.0f},  // fewer lines than rows would leave: one, never a wrapped count
    };
    for (const Case& c : cases) {
        // The data outlives the dialog, so without this a pass would inherit the buttons and texts
        // of the one before.
        data().Clear();
        const std::u16string body = Lines(c.lines);
        // The data keeps the pointer and not the characters, so the string has to live until the
        // dialog is popped at the end of the pass.
        data().m_BodyText = body.c_str();
        for (int n = 0; n < c.buttons; ++n) {
            data().SetButtonText(n, u"Go");
        }
        if (c.singleAndOk) {
            data().m_SingleColumnButtons = true;
            data().m_OkButtonText = u"OK";
        }
        cWrapperScalableDialog* dialog = Open();
        EXPECT_EQ(dialog->MaxVisibleLines(), c.visible) << c.lines;
        EXPECT_EQ(dialog->MaxTextLine(), c.maxTextLine) << c.lines;
        // Two columns put up to two buttons in a row, so four make two rows. In one column four
        // buttons take four rows and OK the fifth.
        const float rows = c.singleAndOk ? 5.0f : (c.buttons > 2 ? 2.0f : (c.buttons > 0 ? 1.0f : 0.0f));
        const float area = rows * (kButtonHeight + 10.0f);
        // A body adds 10 more below it than the layout without one. The second case comes to 20 +
        // 50 + 120 + 100 + 10 = 300 with rows of 50.
        EXPECT_FLOAT_EQ(Height(), 20.0f + 50.0f + c.bodyHeight + area + 10.0f) << c.lines;
        VantorFEng::PopDialogPackage(kWrapper);
    }
}

TEST_F(ScalableDialogTest, ScrollingShowsEachWindowAndRefusesPastTheEnds) {
    const std::u16string body = Lines(20);
    data().m_BodyText = body.c_str();
    for (int n = 0; n < 4; ++n) {
        data().SetButtonText(n, u"Go");
    }
    cWrapperScalableDialog* dialog = Open();
    Settle(dialog);
    EXPECT_FALSE(Hidden("ArrowUp"));
    // A window that stops before the end of the text keeps the break after its last line, hence
    // the extra one after six lines.
    EXPECT_EQ(std::u16string(dialog->ShownBody()), Lines(6) + u"\n");

    // The text is already at its first line, so Up is refused with a sound and the position stays.
    dialog->BaseNotify(cFeScalableDialog::kMsgArrowUp, nullptr, 0, Running(kWrapper));
    EXPECT_TRUE(gSoundRecording.Played(Sounds::SFX::GUI::g_CantDo));
    // 20 lines less the 6 visible allow 14 moves, so the last of these lands exactly on the limit.
    for (int i = 0; i < 14; ++i) {
        dialog->BaseNotify(cFeScalableDialog::kMsgArrowDown, nullptr, 0, Running(kWrapper));
    }
    EXPECT_EQ(dialog->CurrentTextLine(), 14);
    // The last window runs to the end of the text, which has no break after it.
    EXPECT_EQ(std::u16string(dialog->ShownBody()), body.substr(body.find(u"L014")));
    // The refused Up is already in the recording, so the check is for one more refusal and not for
    // a total.
    const int refusals = gSoundRecording.CountPlayed(Sounds::SFX::GUI::g_CantDo);
    dialog->ScrollText(+1);
    EXPECT_EQ(dialog->CurrentTextLine(), 14);
    EXPECT_EQ(gSoundRecording.CountPlayed(Sounds::SFX::GUI::g_CantDo), refusals + 1);
}

TEST_F(ScalableDialogTest, OversizedBodiesAreCutAndNeverReadPastTheLineTable) {
    const std::u16string many = Lines(300);
    data().m_BodyText = many.c_str();
    cWrapperScalableDialog* dialog = Open();
    Settle(dialog);
    EXPECT_LE(dialog->MaxTextLine(), 256);
    // 400 moves are more than the 300 lines and the limit of 256 together with any window would
    // allow, so most are refused and the position must hold at the end.
    for (int i = 0; i < 400; ++i) {
        dialog->ScrollText(+1);
    }
    // Copied before the pop, as the text is still needed for the search. Finding it within the
    // original shows that the window holds a real stretch of the body and nothing from elsewhere.
    const std::u16string shown = dialog->ShownBody();
    EXPECT_FALSE(shown.empty());
    EXPECT_NE(many.find(shown), std::u16string::npos);
    VantorFEng::PopDialogPackage(kWrapper);

    // One long word wraps into lines of 56; fourteen of them are more than the window holds.
    const std::u16string wide(2000, u'x');
    data().m_BodyText = wide.c_str();
    dialog = Open();
    // 14 lines of 56 make 784 characters. The shown text is cut to one less than the capacity,
    // which leaves room for the terminating null.
    EXPECT_EQ(std::u16string(dialog->ShownBody()).size(), cFeScalableDialogBase::kBodyWindowCapacity - 1);
}

TEST_F(ScalableDialogTest, ThreeButtonsInTwoColumnsSitSideBySideWithTheThirdCentredBelow) {
    for (int n = 0; n < 3; ++n) {
        data().SetButtonText(n, u"Go");
    }
    Open();
    // Frame 600 wide; two rows of 50 make the button area; no body.
    const float H = 20.0f + 50.0f + 100.0f;
    // The top of the button area: two rows of 50 and a margin of 10 up from the bottom edge. With
    // H = 170 it is 85 - 110 = -25, so the row centres are at 0 and 50.
    const float y0 = H / 2.0f - 110.0f;
    const std::vector<std::pair<const char*, FEVector3>> places = {{"Button0", {-150.0f, y0 + 25.0f, 0}},
                                                                   {"Button1", {150.0f, y0 + 25.0f, 0}},
                                                                   {"Button2", {0.0f, y0 + 75.0f, 0}}};
    for (const auto& [name, at] : places) {
        EXPECT_FLOAT_EQ(Obj(name)->GetPosition().x, at.x) << name;
        EXPECT_FLOAT_EQ(Obj(name)->GetPosition().y, at.y) << name;
    }
    // The third button itself is centred at 0, so its text sits 16 to the right of the button's
    // centre.
    EXPECT_FLOAT_EQ(Obj("ButtonText2")->GetPosition().x, 16.0f);
    EXPECT_TRUE(Hidden("Button3"));
    EXPECT_TRUE(Hidden("OkBody"));
}

TEST_F(ScalableDialogTest, ButtonTextsAreTakenOnlyForValidIndicesAndAClearHidesOldOnes) {
    // Valid indices are 0 to 3. An index on either side of them, or an empty text, leaves the
    // highest used index at -1, which means no buttons.
    data().SetButtonText(-1, u"No");
    data().SetButtonText(4, u"No");
    data().SetButtonText(1, u"");
    EXPECT_EQ(data().m_MaxButtonIdx, -1);
    data().SetButtonText(1, u"Yes");
    EXPECT_EQ(data().m_MaxButtonIdx, 1);
    data().Clear();
    // Clearing lowers the highest index but leaves the pointer. What is shown depends on the
    // index, so a text that is still present does not bring its button back.
    EXPECT_NE(data().m_ButtonText[1], nullptr);  // kept, but out of range
    Open();
    EXPECT_TRUE(Hidden("Button1"));
    EXPECT_TRUE(Hidden("ButtonText1"));
}

TEST_F(ScalableDialogTest, ButtonsCloseWithTheirResultButNotDuringAFade) {
    data().SetButtonText(0, u"Yes");
    data().SetButtonText(1, u"No");
    data().m_OkButtonText = u"Back";
    cWrapperScalableDialog* dialog = Open();
    dialog->BaseNotify(cFeScalableDialog::kMsgButton[1], nullptr, 0, Running(kWrapper));  // still fading up
    EXPECT_EQ(dialog->FadeState(), DialogFadeState::FadingUp);
    Settle(dialog);
    dialog->BaseNotify(cFeScalableDialog::kMsgButton[1], nullptr, 0, Running(kWrapper));
    // Button index 1 gives BUTTON2, as the results count from one. The result is stored at once,
    // while the dialog is still only starting to fade down.
    EXPECT_EQ(data().m_Result, DialogResult::BUTTON2);
    EXPECT_EQ(dialog->FadeState(), DialogFadeState::FadingDownToClose);
}

TEST_F(ScalableDialogTest, DownFromTheThirdButtonReachesOkOnlyWhenThereIsOne) {
    cWrapperScalableDialog* dialog = Open();
    std::uint32_t to = 0;
    // FindNav returns 0 when there is nowhere to go. The OK text is set after opening and changes
    // the answer, so the navigation reads the data at the time of the call and not a copy made
    // when the dialog opened.
    EXPECT_EQ(dialog->FindNav(cFeScalableDialog::kButtonBody0 + 2, ButtonNavDirection::Down, &to, 1), 0u);
    data().m_OkButtonText = u"OK";
    EXPECT_EQ(dialog->FindNav(cFeScalableDialog::kButtonBody0 + 2, ButtonNavDirection::Down, &to, 1), 1u);
    EXPECT_EQ(to, cFeScalableDialog::kOkBody);
    // Even with an OK button present, the second button gets no target from here; the link down to
    // OK belongs to the third.
    EXPECT_EQ(dialog->FindNav(cFeScalableDialog::kButtonBody0 + 1, ButtonNavDirection::Down, &to, 1), 0u);
    EXPECT_TRUE(dialog->MatchesFilename(ButtonNavManager::GetFilenameHash(kWrapper)));
}

TEST_F(ScalableDialogTest, AMixerSnapshotIsHeldWhileOpen) {
    data().m_MixerSnapshot = 0x1234;
    Open();
    VantorFEng::PopDialogPackage(kWrapper);
    std::vector<SoundRecording::Kind> kinds;
    // The recording holds other events too, so only those carrying this snapshot's value are kept.
    // Their order matters: one hold on opening, then one release on closing.
    for (const auto& e : gSoundRecording.Events()) {
        if (e.value == 0x1234) {
            kinds.push_back(e.kind);
        }
    }
    EXPECT_EQ(kinds, (std::vector<SoundRecording::Kind>{SoundRecording::Kind::HoldSnapshot,
                                                        SoundRecording::Kind::ReleaseSnapshot}));
}

}  // namespace

namespace {

// A yes/no question that supplies its texts when asked and remembers the answers it hears. Its
// body can be changed between pushes to see whether the dialog is filled again.
class Question final : public DialogWrapper {
public:
    void SetupDialogData(cFeScalableDialog::DialogData& data) override {
        data.m_BodyText = body;
        data.SetButtonText(0, u"Yes");
        data.SetButtonText(1, u"No");
    }
    void OnClose(DialogBase*, DialogResult::Enum result) override { answers.push_back(result); }
    const char16_t* body = u"Sure?";
    std::vector<DialogResult::Enum> answers;
};

TEST_F(ScalableDialogTest, AWrapperPushesItsDialogRefreshesItWhenOpenAndHearsTheAnswer) {
    Question question;
    // No dialog is open yet, so the instance passed is null and PushThis has to open one. With an
    // instance it fills the data again and refreshes that dialog, as the second call shows.
    question.PushThis(cWrapperScalableDialog::sm_WrapperInstance, kWrapper, data(), true, false);
    cWrapperScalableDialog* dialog = cWrapperScalableDialog::sm_WrapperInstance;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(data().m_pCallback, &question);
    EXPECT_EQ(data().m_PlayerId, 0);  // player 0 holds controller 0
    EXPECT_FALSE(data().m_TurnOffPointerOnClose);

    question.body = u"Really sure?";
    question.PushThis(cWrapperScalableDialog::sm_WrapperInstance, kWrapper, data(), false, false);
    EXPECT_EQ(cWrapperScalableDialog::sm_WrapperInstance, dialog);  // the same dialog, refreshed
    EXPECT_EQ(std::u16string(FindText(kWrapper, "Body")->string.Get()), u"Really sure?");

    Settle(dialog);
    dialog->BaseNotify(cFeScalableDialog::kMsgButton[0], nullptr, 0, Running(kWrapper));
    // Finishes the fade down; after this and a step the dialog has gone and the wrapper has heard
    // its answer once.
    Settle(dialog);
    Step();
    EXPECT_EQ(question.answers, (std::vector<DialogResult::Enum>{DialogResult::BUTTON1}));
    EXPECT_EQ(cWrapperScalableDialog::sm_WrapperInstance, nullptr);
}

}  // namespace

namespace {

TEST_F(ScalableDialogTest, FormattedBodiesFillTheSharedBufferOrLeaveItAsItWas) {
    LoadStrings({{"RentDue", u"Player %1 pays"},
                 {"TwoThings", u"%1 and %2"},
                 {"Plain", u"Nothing to fill"},
                 {"Long", std::u16string(300, u'z') + u"%1"}});
    const Vant::Locale::IntParam three(3, Vant::Locale::g_pDefaultNumberFormat);
    WrapperData& d = data();
    // The %1 is replaced by the number's text and the result goes into a buffer that the body
    // pointer then refers to.
    d.SetBodyTextLocalised("RentDue", 1, &three);
    ASSERT_NE(d.m_BodyText, nullptr);
    const char16_t* buffer = d.m_BodyText;
    EXPECT_EQ(std::u16string(buffer), u"Player 3 pays");

    // More %n than parameters, a missing key, a text past the buffer: the buffer keeps its text.
    d.SetBodyTextLocalised("TwoThings", 1, &three);
    d.SetBodyTextLocalised("NoSuchKey", 1, &three);
    // 300 letters and the number make 301 characters, too many for the buffer, so the whole text
    // is refused and not cut short.
    d.SetBodyTextLocalised("Long", 1, &three);
    EXPECT_EQ(d.m_BodyText, buffer);
    EXPECT_EQ(std::u16string(buffer), u"Player 3 pays");

    d.SetBodyTextLocalised("Plain", 0);
    EXPECT_EQ(std::u16string(d.m_BodyText), u"Nothing to fill");
    // Without parameters a missing key clears the body pointer, unlike the same key with a
    // parameter above, which leaves the old text in place.
    d.SetBodyTextLocalised("NoSuchKey", 0);
    EXPECT_EQ(d.m_BodyText, nullptr);
}

TEST_F(ScalableDialogTest, APopUpFillsTitleBodyAndSpeechAndAPlayerFillsTheBody) {
    LoadStrings({{"PayRentOnHotelTitle", u"Hotel rent"}, {"PayRentOnHotelText", u"Player %1 pays the hotel"}});
    data().InitialiseFromPopup(DialogPopup::eQPGP_PayRentOnHotel, 2);
    EXPECT_EQ(std::u16string(data().m_TitleText), u"Hotel rent");
    EXPECT_EQ(std::u16string(data().m_BodyText), u"Player 2 pays the hotel");
    // A player of -1 means that no number is given, so the placeholder stays in the body as
    // written.
    data().InitialiseFromPopup(DialogPopup::eQPGP_PayRentOnHotel, -1);
    EXPECT_EQ(std::u16string(data().m_BodyText), u"Player %1 pays the hotel");
    data().InitialiseFromPopup(DialogPopup::eCGP_Bankrupt, -1);
    // A pop-up without a title text must set the title to null, or the "Hotel rent" of the one
    // before would stay.
    EXPECT_EQ(data().m_TitleText, nullptr);
}

// The disc's own pop-up texts as the game shows them: only the rent pop-ups are given a number (the rent),
// every other pop-up comes without one, so its body must not carry a placeholder that stays unfilled.
class DemoPopupTextTest : public ScalableDialogTest, public testing::WithParamInterface<const char*> {};

TEST_P(DemoPopupTextTest, EveryPopUpBodyReadsWholeAsTheGameFillsIt) {
    LoadDemoStrings(GetParam());
    using namespace DialogPopup;
    const auto isRent = [](const std::int32_t popup) {
        return popup == eQPGP_PayRent || popup == eQPGP_PayRentOnVantor || popup == eQPGP_PayRentOnHouse ||
               popup == eQPGP_PayRentOnHotel;
    };
    // Goes through the ids 0 to 41; an id without a row in the table is skipped.
    for (std::int32_t popup = 0; popup < 42; ++popup) {
        const Row* row = DialogPopup::Find(popup);
        // The first-player line is filled with the winner's name by the Classic game itself.
        if (row == nullptr || popup == eCGP_PlayerOrder) {
            continue;
        }
        // Names the body key in a failure message, since the checks below look the same for every
        // pop-up.
        SCOPED_TRACE(row->bodyKey);
        // 7 serves as a marker: it must appear in the rent texts, which shows the number was put
        // in, and in no other, so the texts themselves may not contain that digit.
        data().InitialiseFromPopup(popup, isRent(popup) ? 7 : -1);
        ASSERT_NE(data().m_BodyText, nullptr);
        const std::u16string body(data().m_BodyText);
        EXPECT_EQ(body.find(u'%'), std::u16string::npos);
        EXPECT_EQ(body.find(u'7') != std::u16string::npos, isRent(popup));
    }
}

// The whole check runs once for each language, whose name is handed to the string loader, so a
// placeholder left over in one translation fails that language alone.
INSTANTIATE_TEST_SUITE_P(Languages, DemoPopupTextTest, testing::Values("en", "fr"));

}  // namespace
