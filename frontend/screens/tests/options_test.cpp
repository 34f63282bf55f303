#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/containers/callback.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/screens/menus/options.h"
#include "frontend/screens/question_dialogs.h"
#include "frontend/screens/scalable_dialog.h"
#include "frontend/screens/tests/dialog_packages.h"
#include "frontend/screens/tests/screen_fixture.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/services/save_flow_services.h"
#include "save/save_services.h"

namespace options_test {

using namespace ScreenTest;

class Profile final : public iSaveServices {
public:
    cVantorProfile* GetSlot() override { return &profile; }
    [[nodiscard]] std::uint32_t GetManagerFlags() const override { return 0; }
    // Takes a copy of the flags at the time of the call, so a test can tell what was applied and
    // how often.
    void RefreshOptions() override { applied.push_back(profile.mOptions.mFlags); }
    cVantorProfile profile;
    std::vector<std::uint32_t> applied;  // the options' flags each time they were applied
};

// Records the save flows asked for; a flow's completion runs when the test says.
class Saves final : public iSaveFlowServices {
public:
    // Keeps the callback without running it, so the save counts as still running until the test
    // calls pending.
    void StartSaveLoadThen(int mode, Callback0 done) override {
        modes.push_back(mode);
        pending = done;
    }
    // A null screen name is stored as an empty string, because a std::string must not be assigned
    // from a null pointer.
    void StartSaveLoadShowing(int mode, const char* nextScreen) override {
        modes.push_back(mode);
        shows = nextScreen != nullptr ? nextScreen : "";
    }
    std::vector<int> modes;
    Callback0 pending;
    std::string shows;
};

constexpr std::uint32_t kSubtitles = cVantorProfile::Options::kSubtitles;

class Options : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // The dialog flag and the wrapper dialog's data are static, so they are cleared both here
        // and in TearDown to keep tests apart.
        cFeOptions::sIsDialog = false;
        cWrapperScalableDialog::sm_WrapperDialogData.Clear();
        ServeDemo(cFeOptions::kPackage);
        Serve(cFeOptions::kGameSelectPackage, {Picture("Menu")});
        Serve(cFeOptions::kCreditsPackage, {Picture("Names")});
        Serve(cWrapperScalableDialog::kPackage, ScalableDialogObjects());
    }
    void TearDown() override {
        cFeOptions::sIsDialog = false;
        ConfirmLoseRuleChange::sOptions = false;
        cWrapperScalableDialog::sm_WrapperDialogData.Clear();
        ScreenFixture::TearDown();
    }
    // Mode and flags must be set before Show, since the tests expect the screen to come up already
    // reflecting them. The result is null if the screen did not open.
    cFeOptions* Open(const bool dialog, const std::uint32_t flags) {
        cFeOptions::sIsDialog = dialog;
        mProfile.profile.mOptions.mFlags = flags;
        EXPECT_NE(Show(cFeOptions::kPackage), nullptr);
        return static_cast<cFeOptions*>(ScreenOf(cFeOptions::kPackage));
    }
    void Send(cFeOptions* screen, const std::uint32_t msg) {
        screen->BaseNotify(msg, nullptr, 0, Running(cFeOptions::kPackage));
    }
    // Needs both the hide and the ignore flag clear; an object that is missing counts as not
    // shown.
    [[nodiscard]] bool Shown(const std::uint32_t hash) const {
        const FEPackage* package = Running(cFeOptions::kPackage);
        const FEObject* object = package != nullptr ? package->FindObjectByHash(hash) : nullptr;
        return object != nullptr && (object->Flags & (cFeMenuScreen::kFlagHide | cFeMenuScreen::kFlagIgnore)) == 0;
    }
    [[nodiscard]] std::u16string OnOff() const {
        const FEString* text = FindText(cFeOptions::kPackage, "SUBTITLES_ONOFF_TEXT");
        return text != nullptr && text->string.Get() != nullptr ? text->string.Get() : u"(none)";
    }

    // Declared ahead of the slots that point at them, so the services outlive their registration.
    Profile mProfile;
    Saves mSaves;
    ScopedService<iSaveServices> mSaveSlot{&mProfile};
    ScopedService<iSaveFlowServices> mSavesSlot{&mSaves};
};

TEST_F(Options, OnlyTheSubtitlesRowShowsAndTheCreditsOnlyFromTheGameSelect) {
    struct Case {
        bool dialog;
        std::uint32_t flags;
        std::u16string label;
    };
    // One pass opens from the game select with subtitles on, the other as a dialog with them off.
    // The credits entry is expected in the first pass alone.
    for (const Case& c : {Case{false, kSubtitles, u"On"}, Case{true, 0, u"Off"}}) {
        cFeOptions* options = Open(c.dialog, c.flags);
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(OnOff(), c.label);
        EXPECT_EQ(options->mSubtitles, c.flags != 0);
        EXPECT_TRUE(Shown(cFeOptions::kSubtitlesBar));
        for (const std::uint32_t hash : cFeOptions::kAutosaveRow) {
            EXPECT_FALSE(Shown(hash)) << std::hex << hash;
        }
        EXPECT_FALSE(Shown(cFeOptions::kRumbleRow[0]));
        EXPECT_FALSE(Shown(cFeOptions::kUnusedObjects[2]));
        EXPECT_EQ(Shown(cFeOptions::kCreditsEntry[0]), !c.dialog);
        // The screen is popped and stepped away, so the next pass opens a new one with its own
        // mode and flags.
        VantorFEng::PopPackage(cFeOptions::kPackage);
        Step();
    }
}

TEST_F(Options, ToggledTwiceAndAcceptedTheProfileIsStillSavedBeforeTheGameSelect) {
    // Autosave is set as well, to check that accepting keeps a flag whose row is hidden.
    cFeOptions* options = Open(false, kSubtitles | cVantorProfile::Options::kAutosave);
    ASSERT_NE(options, nullptr);
    Send(options, cFeOptions::kMsgSubtitlesPlus);
    EXPECT_EQ(OnOff(), u"Off");
    Send(options, cFeOptions::kMsgSubtitlesMinus);
    EXPECT_EQ(OnOff(), u"On");
    // The flags are back at their starting value, yet a save is still requested: having toggled
    // counts, not the net difference.
    Send(options, cFeOptions::kMsgNext);
    EXPECT_EQ(mSaves.modes, std::vector<int>{3});
    EXPECT_EQ(mSaves.shows, cFeOptions::kGameSelectPackage);
    EXPECT_EQ(mProfile.profile.mOptions.mFlags, kSubtitles | cVantorProfile::Options::kAutosave);
    Step();
    EXPECT_EQ(Running(cFeOptions::kPackage), nullptr);
}

TEST_F(Options, AcceptingWithoutAChangeLeavesWithoutASave) {
    cFeOptions* options = Open(false, 0);
    ASSERT_NE(options, nullptr);
    // Without a toggle no save flow takes over, so the screen itself has to lead to the game
    // select.
    Send(options, cFeOptions::kMsgNext);
    Step();
    Step();
    EXPECT_TRUE(mSaves.modes.empty());
    EXPECT_EQ(Stack().back(), cFeOptions::kGameSelectPackage);
}

TEST_F(Options, InGameAChangeIsStoredAndTheScreenWaitsForTheSaveToClose) {
    cFeOptions* options = Open(true, 0);
    ASSERT_NE(options, nullptr);
    Send(options, cFeOptions::kMsgSubtitlesPlus);
    Send(options, cFeOptions::kMsgNext);
    // The new flags are applied exactly once, and this happens on accepting, before the save
    // completes.
    EXPECT_EQ(mProfile.applied, std::vector<std::uint32_t>{kSubtitles});
    EXPECT_EQ(mSaves.modes, std::vector<int>{3});
    EXPECT_FALSE(Shown(cFeOptions::kNextButton)) << "nothing takes input while the save runs";
    Step();
    // A step alone must not close the screen; it goes after the completion has run and one more
    // step has passed.
    ASSERT_NE(Running(cFeOptions::kPackage), nullptr);
    mSaves.pending();
    Step();
    EXPECT_EQ(Running(cFeOptions::kPackage), nullptr);
    mSaves.pending();  // a late completion finds no screen
}

TEST_F(Options, BackWithAChangeAsksFirstAndWithoutOneLeaves) {
    cFeOptions* options = Open(false, 0);
    ASSERT_NE(options, nullptr);
    Send(options, cFeOptions::kMsgSubtitlesPlus);
    Send(options, cFeOptions::kMsgBack);
    EXPECT_TRUE(ConfirmLoseRuleChange::sOptions);
    // The question dialog is given the lose-changes callback, and sOptions marks that the question
    // comes from this screen.
    EXPECT_EQ(cWrapperScalableDialog::sm_WrapperDialogData.m_pCallback, &gConfirmLoseRuleChange);
    EXPECT_EQ(mProfile.profile.mOptions.mFlags, 0u) << "nothing is stored";

    // The dialog is popped before the options screen beneath it, so the second half starts from a
    // newly opened screen without a pending change.
    VantorFEng::PopDialogPackage(cWrapperScalableDialog::kPackage);
    VantorFEng::PopPackage(cFeOptions::kPackage);
    Step();
    options = Open(false, 0);
    ASSERT_NE(options, nullptr);
    Send(options, cFeOptions::kMsgBack);
    Step();
    Step();
    EXPECT_EQ(Stack().back(), cFeOptions::kGameSelectPackage);
}

}  // namespace options_test
