/*
 * Drives DialogBase through a minimal dialog and checks its fades, time out, closing, restart,
 * hiding, speech and use of pointers. A test fills the shared static record, opens the dialog,
 * then sends update messages with chosen amounts of time, so results do not depend on a clock.
 * Closing goes in stages: the callback is asked, the dialog fades, the pop is queued, and OnClose
 * comes once the package has gone. The listener records those calls so that tests can check their
 * order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/game/audio_interface.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/dialog_base.h"
#include "frontend/screens/screen_registry.h"
#include "frontend/screens/tests/screen_fixture.h"
#include "frontend/screens/vantor_feng.h"

namespace {

using namespace ScreenTest;

constexpr const char* kDialog = "RollDice.fng";  // a spare row, driven by the test's own dialog
constexpr const char* kBoard = "Board.fng";

// A dialog whose default button is "Yes" and whose content is its record alone.
class TestDialog final : public DialogBase {
public:
    using DialogBase::DialogBase;
    void Initialize() override { DialogBase::Initialize(FEHashUpper("Yes"), FEHashUpper("YesText")); }
    [[nodiscard]] DialogDataBase* GetDialogDataInternal() override { return &sm_Data; }
    // Static, so a test can fill it before the dialog exists and still read it afterwards. Every
    // TestDialog shares it, so only one should be open at a time.
    static inline DialogDataBase sm_Data;
};

// What the callback heard, and whether the dialog's package was still there when it heard OnClose.
class Listener final : public IScalableDialogCallback {
public:
    void OnUpdate(DialogBase*) override { ++updates; }
    bool OnClosing(DialogBase*, DialogResult::Enum result) override {
        // Recorded before the answer is given, so a refused close appears in the list as well.
        closing.push_back(result);
        return allowClose;
    }
    void OnClose(DialogBase* dialog, DialogResult::Enum result) override {
        closed.push_back(result);
        // Sampled during the call, because a check made after the step could not tell whether the
        // pop or OnClose came first.
        packageGoneAtClose = !VantorFEng::IsPackagePushed(kDialog);
        (void)dialog;
    }
    int updates = 0;
    bool allowClose = true;
    std::vector<DialogResult::Enum> closing;
    std::vector<DialogResult::Enum> closed;
    bool packageGoneAtClose = false;
};

class DialogBaseTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // The whole row is copied so that TearDown can restore it. The table is global, and a row
        // left changed would build a TestDialog in later tests.
        saved = ScreenFactoryData[1];
        ScreenFactoryData[1].ConstructorFunction = [](const ScreenConstructorData& data) -> cFeMenuScreen* {
            return new TestDialog(data);
        };
        TestDialog::sm_Data.Clear();
        // Set after Clear, so that clearing the record cannot undo it.
        TestDialog::sm_Data.m_pCallback = &listener;
        Serve(kBoard, {Picture("Backdrop")});
        Serve(kDialog, {Picture("Panel"), Button("Yes"), Text("YesText", u"Yes")});
        ASSERT_NE(Show(kBoard), nullptr);
    }
    void TearDown() override {
        ScreenFactoryData[1] = saved;
        TestDialog::sm_Data.Clear();
        ScreenFixture::TearDown();
    }
    TestDialog* Open() {
        // EXPECT is used because ASSERT works only in functions that return void. A failed push is
        // therefore reported here, but the function still goes on to return a pointer.
        EXPECT_NE(VantorFEng::PushDialogPackage(kDialog, false), nullptr);
        // The unchecked cast relies on SetUp having put TestDialog in the registry row.
        return static_cast<TestDialog*>(ScreenOf(kDialog));
    }
    // Sends the update straight to the dialog, with the elapsed units as the message's parameter,
    // so time moves by exactly the amount given.
    void Update(TestDialog* dialog, std::int32_t units) {
        dialog->BaseNotify(cFeMenuScreen::kMsgUpdate, nullptr, static_cast<std::uint32_t>(units), Running(kDialog));
    }
    [[nodiscard]] std::int32_t Alpha() const { return Find(kDialog, "Panel")->GetColor().a; }

    ScreenFactoryDatum saved;
    Listener listener;
};

TEST_F(DialogBaseTest, FadesUpOverFiveHundredUnits) {
    TestDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->FadeState(), DialogFadeState::FadingUp);
    EXPECT_EQ(Alpha(), 0);
    Update(dialog, 250);
    // The fade still to come is subtracted from full: 250 * 255 / 500 is 127 in whole numbers,
    // which leaves 128. Working up from zero would give 127, so the form of the sum matters.
    EXPECT_EQ(Alpha(), 255 - 250 * 255 / 500);
    Update(dialog, 250);
    EXPECT_EQ(Alpha(), 255);
    EXPECT_EQ(dialog->FadeState(), DialogFadeState::None);
    EXPECT_GE(listener.updates, 2);
}

TEST_F(DialogBaseTest, ATimeOutClosesWithNoChoiceAndOnCloseFollowsThePop) {
    TestDialog::sm_Data.m_TimeoutMs = 600;
    TestDialog* dialog = Open();
    Update(dialog, 500);
    // 500 + 99 is 599, one unit short of the time out, so nothing may have closed yet.
    Update(dialog, 99);
    EXPECT_TRUE(listener.closing.empty());
    Update(dialog, 1);  // time out: the closing fade starts
    EXPECT_EQ(listener.closing, (std::vector<DialogResult::Enum>{DialogResult::UNINITIALISED}));
    EXPECT_EQ(dialog->FadeState(), DialogFadeState::FadingDownToClose);
    EXPECT_FALSE(Running(kDialog)->bInputEnabled);
    EXPECT_EQ(TestDialog::sm_Data.m_Result, DialogResult::UNINITIALISED);

    Update(dialog, 500);  // the fade ends: the pop is queued and the callback moves to the dialog
    EXPECT_EQ(TestDialog::sm_Data.m_pCallback, nullptr);
    EXPECT_TRUE(listener.closed.empty());
    // The queued pop is carried out in this step, and only then does the listener hear OnClose.
    Step();
    EXPECT_EQ(listener.closed, (std::vector<DialogResult::Enum>{DialogResult::UNINITIALISED}));
    EXPECT_TRUE(listener.packageGoneAtClose);
}

TEST_F(DialogBaseTest, ARefusedCloseLeavesTheDialogOpen) {
    listener.allowClose = false;
    TestDialog* dialog = Open();
    Update(dialog, 500);
    // The listener answers false, so no fade starts, input stays on and the record's result is
    // left as it was.
    dialog->ClosingDialog(DialogResult::BUTTON2);
    EXPECT_EQ(dialog->FadeState(), DialogFadeState::None);
    EXPECT_TRUE(Running(kDialog)->bInputEnabled);
    EXPECT_EQ(TestDialog::sm_Data.m_Result, DialogResult::UNINITIALISED);
}

TEST_F(DialogBaseTest, ARestartReversesAClosingFadeFromTheSameAlphaAndRestartsTheTimeOut) {
    TestDialog::sm_Data.m_TimeoutMs = 1000;
    TestDialog* dialog = Open();
    Update(dialog, 500);
    dialog->ClosingDialog(DialogResult::OKBUTTON);
    Update(dialog, 200);
    const std::int32_t alpha = Alpha();
    // 200 of the 500 units have gone, so 300 * 255 / 500 gives 153.
    EXPECT_EQ(alpha, 300 * 255 / 500);
    TestDialog::sm_Data.m_Restart = true;
    // An update of zero units lets the dialog act on the flag without moving the fade or the time
    // out, so the values below can be exact.
    Update(dialog, 0);
    EXPECT_FALSE(TestDialog::sm_Data.m_Restart);
    // Up again from the alpha it had reached: the 200 units it had gone down.
    EXPECT_EQ(dialog->FadeState(), DialogFadeState::FadingUp);
    EXPECT_EQ(dialog->RemainingFadeTime(), 200);
    // With 200 units still to rise, 255 - 200 * 255 / 500 is again 153, so the picture does not
    // jump when the fade turns round.
    EXPECT_EQ(Alpha(), alpha);
    EXPECT_EQ(dialog->TimeoutRemaining(), 1000);
    EXPECT_TRUE(Running(kDialog)->bInputEnabled);  // open again, so it takes its answer
    // 50 units remain after this one, which puts the alpha at 255 - 50 * 255 / 500 = 230.
    Update(dialog, 150);
    EXPECT_LT(Alpha(), 255);
    Update(dialog, 50);
    EXPECT_EQ(Alpha(), 255);
    EXPECT_EQ(dialog->FadeState(), DialogFadeState::None);
}

TEST_F(DialogBaseTest, HidingFadesOutAndARestartWhileHiddenDoesNothing) {
    TestDialog::sm_Data.m_TimeoutMs = 1000;
    TestDialog* dialog = Open();
    Update(dialog, 500);
    TestDialog::sm_Data.m_Hidden = true;
    Update(dialog, 100);
    EXPECT_EQ(dialog->FadeState(), DialogFadeState::FadingDownToHide);
    // Kept to show that a restart which arrives while the dialog is hidden does not refill the
    // time out.
    const std::int32_t timeout = dialog->TimeoutRemaining();
    TestDialog::sm_Data.m_Restart = true;
    Update(dialog, 0);
    EXPECT_FALSE(TestDialog::sm_Data.m_Restart);
    EXPECT_EQ(dialog->FadeState(), DialogFadeState::FadingDownToHide);
    EXPECT_EQ(dialog->TimeoutRemaining(), timeout);
    // 500 units is a whole fade, enough to finish however much of this one remains.
    Update(dialog, 500);
    EXPECT_EQ(Alpha(), 0);
    EXPECT_NE(Running(kDialog), nullptr);  // hidden, not closed
    TestDialog::sm_Data.m_Hidden = false;
    Update(dialog, 500);
    EXPECT_EQ(Alpha(), 255);
}

TEST_F(DialogBaseTest, WithoutATimeOutTheDialogStays) {
    TestDialog* dialog = Open();
    // Twenty updates of 1000 units make 20000, forty times the length of a fade, with no time out
    // set in the record.
    for (int i = 0; i < 20; ++i) {
        Update(dialog, 1000);
    }
    EXPECT_TRUE(listener.closing.empty());
    EXPECT_NE(Running(kDialog), nullptr);
}

TEST_F(DialogBaseTest, SpeechHoldsInputUntilItEndsThenFocusesTheDefaultButton) {
    // Static because the record keeps only a pointer to it.
    static constexpr BrimboAudio::AudioHash kLine{"Test-Line"};
    TestDialog::sm_Data.m_pAudioHash = &kLine;
    SetDpadMode(true);
    TestDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    FEPackage* package = Running(kDialog);
    EXPECT_FALSE(package->bInputEnabled);
    EXPECT_NE(Find(kDialog, "Yes")->Flags & cFeMenuScreen::kFlagHide, 0u);
    EXPECT_NE(Find(kDialog, "YesText")->Flags & cFeMenuScreen::kFlagIgnore, 0u);
    gAudioInterface.Update();  // the line has no speech data: it ends
    EXPECT_TRUE(package->bInputEnabled);
    // Both flags must be clear on the button, since either one alone would make this result
    // nonzero.
    EXPECT_EQ(Find(kDialog, "Yes")->Flags & (cFeMenuScreen::kFlagHide | cFeMenuScreen::kFlagIgnore), 0u);
    EXPECT_EQ(package->GetCurrentButton(), Find(kDialog, "Yes"));
}

TEST_F(DialogBaseTest, ClosingFromOutsideRemovesTheDialogWithoutAFade) {
    TestDialog* dialog = Open();
    Update(dialog, 500);
    // The caller writes the result into the record before closing, and OnClose then reports that
    // value.
    TestDialog::sm_Data.m_Result = DialogResult::BUTTON1;
    dialog->CloseDialog();
    Step();
    EXPECT_EQ(Running(kDialog), nullptr);
    EXPECT_EQ(listener.closed, (std::vector<DialogResult::Enum>{DialogResult::BUTTON1}));
}

TEST_F(DialogBaseTest, ThePointersAreTakenForThePlayerAndGivenBack) {
    for (int chan = 0; chan < 4; ++chan) {
        Plug(chan);
    }
    // Player 0 has controller 0 and player 1 has controller 2, so a player's number and controller
    // differ and a mix-up between them would show.
    MapPlayers({0, 2});
    FEInterface* iface = gFEngManager.mpFEInterface;
    // Pointer 3 is on beforehand, so giving the pointers back can be told apart from turning them
    // all off.
    iface->SetPointerEnabled(3, true);
    TestDialog::sm_Data.m_PlayerId = 1;
    TestDialog* dialog = Open();
    // The mask has one bit per controller: player 1 uses controller 2, and 1 << 2 is 0x04. The
    // pointer index below is the player's number, 1, and not the controller's.
    EXPECT_EQ(Running(kDialog)->Controllers, 0x04u);
    EXPECT_EQ(iface->GetCurrentPointerIdx(), 1);
    const std::vector<bool> open = {iface->GetPointerEnabled(0), iface->GetPointerEnabled(1),
                                    iface->GetPointerEnabled(2), iface->GetPointerEnabled(3)};
    EXPECT_EQ(open, (std::vector<bool>{false, true, false, false}));
    Update(dialog, 500);
    dialog->CloseDialog();
    // Read without a Step after CloseDialog, so the pointers must be given back during that call
    // and not when the queued pop runs.
    const std::vector<bool> after = {iface->GetPointerEnabled(0), iface->GetPointerEnabled(1),
                                     iface->GetPointerEnabled(2), iface->GetPointerEnabled(3)};
    EXPECT_EQ(after, (std::vector<bool>{false, false, false, true}));
}

}  // namespace
