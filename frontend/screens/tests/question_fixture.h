// What the question dialogs and the pause menu reach outside the front end, made observable: a profile,
// the presentation commands run, a mini-game manager, and the game module's pause state.
#pragma once
#include <string>
#include <vector>

#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/scalable_dialog.h"
#include "frontend/screens/tests/dialog_packages.h"
#include "frontend/screens/tests/screen_fixture.h"
#include "game/rules/services/minigame_services.h"
#include "game/rules/vantor.h"
#include "save/save_services.h"
#include "world/world_services.h"

namespace ScreenTest {

class FakeProfile final : public iSaveServices {
public:
    cVantorProfile* GetSlot() override { return &profile; }
    [[nodiscard]] std::uint32_t GetManagerFlags() const override { return 0; }
    void ResetGameSlot(std::int32_t type) override {
        resets.push_back(type);
        if (type == -1) {
            profile.mClassicGameSlot.mFlags = 0;
            profile.mClassicGameSlot.mHouseRules.SetDefaults(cVantorProfile::LoadData::THEME_CLASSIC);
        }
    }
    cVantorProfile profile;
    std::vector<std::int32_t> resets;
};

class FakeWorld final : public iWorldServices {
public:
    int RunCommandString(const char* command) override {
        commands.emplace_back(command);
        return 1;
    }
    std::vector<std::string> commands;
};

class FakeMiniGames final : public iMiniGameServices {
public:
    cMiniGameManagerData& GetManager() override { return manager; }
    void Init() override {}
    void Deinit() override {}
    void Update(const cTime*) override {}
    void Render() override {}
    void LaunchMiniGame(eMiniGame) override {}
    void ExitMiniGame(bool aborted) override { calls.push_back(aborted ? "exit aborted" : "exit"); }
    [[nodiscard]] bool CanPauseMinigame() const override { return true; }
    void FlowCreate() override {}
    void FlowUpdate(const cTime*) override {}
    void QuitToQuitStateInFlow() override { calls.emplace_back("quit flow"); }
    void OnUnpause() override {}
    cMiniGameManagerData manager;
    std::vector<std::string> calls;
};

class QuestionFixture : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        Service<iSaveServices>::Install(&mProfile);
        Service<iWorldServices>::Install(&mWorld);
        Service<iMiniGameServices>::Install(&mMiniGames);
        mSavedState = gVantor.m_State;
        mSavedOptions = gVantor.m_StartGameOptions;
        gVantor.m_StartGameOptions = {};
        cWrapperScalableDialog::sm_WrapperDialogData.Clear();
        cPauseScalableDialog::sm_PauseDialogData.Clear();
        Serve("Board.fng", {Picture("Backdrop")});
        if (DemoDialogs()) {
            ServeDemo(cWrapperScalableDialog::kPackage);
            ServeDemo(cPauseScalableDialog::kPackage);
        } else {
            Serve(cWrapperScalableDialog::kPackage, ScalableDialogObjects());
            Serve(cPauseScalableDialog::kPackage, ScalableDialogObjects());
        }
        ASSERT_NE(Show("Board.fng"), nullptr);
    }
    void TearDown() override {
        cWrapperScalableDialog::sm_WrapperDialogData.Clear();
        cPauseScalableDialog::sm_PauseDialogData.Clear();
        gVantor.m_State = mSavedState;
        gVantor.m_StartGameOptions = mSavedOptions;
        Service<iMiniGameServices>::Install(nullptr);
        Service<iWorldServices>::Install(nullptr);
        Service<iSaveServices>::Install(nullptr);
        ScreenFixture::TearDown();
    }
    // The demo disc's dialog packages, with their responses to the remote, in place of bare test ones.
    [[nodiscard]] virtual bool DemoDialogs() const { return false; }
    // The game module as it stands while paused, to be resumed into IN_GAME.
    static void Paused() {
        gVantor.m_TempState = Vantor::IN_GAME;
        gVantor.m_State = Vantor::PAUSE_GAME;
    }
    // Steps until a package already requested runs.
    FEPackage* Await(const char* package) {
        for (int i = 0; i < 8 && Running(package) == nullptr; ++i) {
            Step(0);
        }
        return Running(package);
    }
    // Lets the dialog finish its fade, then sends it the message of its button n (or OK for -1), as its
    // package does for a press; the remote's own way there is tested on the demo packages.
    void Press(cFeScalableDialog* dialog, const char* package, int n) {
        ASSERT_NE(dialog, nullptr);
        Settle(dialog, package);
        dialog->BaseNotify(n < 0 ? cFeScalableDialog::kMsgOk : cFeScalableDialog::kMsgButton[n], nullptr, 0,
                           Running(package));
    }
    void Settle(cFeScalableDialog* dialog, const char* package) {
        dialog->BaseNotify(cFeMenuScreen::kMsgUpdate, nullptr, 500, Running(package));
    }
    // Runs the fades and the queued package changes out.
    void Finish() {
        for (int i = 0; i < 6; ++i) {
            if (cWrapperScalableDialog* w = cWrapperScalableDialog::sm_WrapperInstance) {
                Settle(w, cWrapperScalableDialog::kPackage);
            }
            if (cPauseScalableDialog* p = cPauseScalableDialog::sm_PauseInstance) {
                Settle(p, cPauseScalableDialog::kPackage);
            }
            Step();
        }
    }
    [[nodiscard]] static std::u16string Text(const char16_t* text) { return text != nullptr ? text : u"(none)"; }
    [[nodiscard]] static FEInterface& Pointers() { return *gFEngManager.mpFEInterface; }

    FakeProfile mProfile;
    FakeWorld mWorld;
    FakeMiniGames mMiniGames;
    Vantor::State mSavedState = Vantor::SET_CONTROLLER_MAPPING;
    Vantor::StartGameOptions mSavedOptions;
};

}  // namespace ScreenTest
