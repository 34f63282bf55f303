/*
 * Checks the screen that names the winner at the end of a game. The fixture records what the
 * screen asks of the board scene and of the entities, and gives three seats with names and tokens;
 * loading the screen picks the wealthiest seat, writes the text, shows one piece, sets the camera
 * and starts the sounds. Leaving has to undo the scene changes. The winner is chosen while
 * loading, so money must be set before Load().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/game/end_game_sounds.h"
#include "audio/game/sound_recording.h"
#include "entities/entity_services.h"
#include "foundation/hash/elf_hash.h"
#include "framework/modules/module_manager.h"
#include "frontend/screens/hud/end_game_scene_services.h"
#include "frontend/screens/hud/payoff_screen.h"
#include "frontend/screens/tests/end_game_fixture.h"

namespace {

using namespace ScreenTest;
using Payoff = cPayOff_Screen;

// What the screen asks of the board scene, in order.
class SceneLog final : public iEndGameSceneServices {
public:
    void EnterPayoffMode() override { mCalls.push_back("enter"); }
    void LeavePayoffMode() override { mCalls.push_back("leave"); }
    void ShowPresenter(bool show) override { mCalls.push_back(show ? "show" : "hide"); }
    // Counted apart from the call list, because it comes with the screen's updates and would bury
    // the calls whose order is compared.
    void PresenterSimUpdate() override { ++mPresenterSteps; }
    void PushCamera(const char* name) override { mCalls.push_back(std::string("push ") + name); }
    void PopCamera() override { mCalls.push_back("pop"); }
    void PlacingCounterCallBack(std::int32_t) override {}
    void SetPushedPackage(void*, FEPackage*) override {}
    std::vector<std::string> mCalls;
    int mPresenterSteps = 0;
};

class EntityLog final : public iEntityServices {
public:
    std::uint32_t FindHybrid(const char*) override { return 0; }
    [[nodiscard]] bool IsHybridOff(std::uint32_t) const override { return false; }
    void SwitchHybridOff(std::uint32_t) override {}
    // Keeps the arguments of the latest call, with no count of how many calls were made.
    void SwitchOffActiveHybridsOfType(std::uint32_t type, std::uint32_t keep) override {
        mType = type;
        mKeep = keep;
    }
    std::uint32_t mType = 0xFFFFFFFFu;
    std::uint32_t mKeep = 0;
};

class PayoffTest : public EndGameFixture {
protected:
    void SetUp() override {
        EndGameFixture::SetUp();
        std::vector<ScreenTest::Object> objects;
        objects.push_back(Text("WinnerText", u"as packaged"));
        for (int t = 1; t <= 30; ++t) {
            ScreenTest::Object piece = Picture("Payoff_Piece_" + std::to_string(t));
            // All thirty pieces start hidden, so a visible one must have been shown by the screen.
            piece.flags = cFeMenuScreen::kFlagHide | cFeMenuScreen::kFlagIgnore;
            objects.push_back(piece);
        }
        Serve(Payoff::kPackage, objects);
        LoadStrings({{"$PlayerXWins", u"%1 wins!"}});
        mGame.m_uiNumPlayers = 3;
        const char16_t* names[3] = {u"Ash", u"Birch", u"Cedar"};
        for (int i = 0; i < 3; ++i) {
            std::u16string name = names[i];
            // Copies the letters without a terminator, so the name relies on zeros already in the
            // seat's buffer.
            std::copy(name.begin(), name.end(), mGame.mSeats[i].m_szDisplayName);
            mGame.mSeats[i].m_PlayerID = i;
            // Tokens count from 0 and piece names from 1: seat 0 has token 10 and so
            // Payoff_Piece_11, and seat 2 has token 12 and so Payoff_Piece_13.
            mGame.mSeats[i].m_TokenID = 10 + i;
        }
        // The display aspect belongs to the shared render framework, and one test changes it, so
        // it is saved here and put back in TearDown.
        mSavedDisplay = cRenderFrameWork::GetMe()->GetDisplayAspect();
    }
    void TearDown() override {
        cRenderFrameWork::GetMe()->SetDisplayAspect(mSavedDisplay);
        EndGameFixture::TearDown();
    }
    // Gives null both when the package does not come up and when its screen is of another class.
    Payoff* Load() {
        return Show(Payoff::kPackage) != nullptr ? dynamic_cast<Payoff*>(ScreenOf(Payoff::kPackage)) : nullptr;
    }

    SceneLog mScene;
    EntityLog mEntities;
    // Declared after the logs, so the slots are filled once the logs exist and are emptied before
    // the logs are destroyed.
    ScopedService<iEndGameSceneServices> mSceneSlot{&mScene};
    ScopedService<iEntityServices> mEntitySlot{&mEntities};

private:
    float mSavedDisplay = 4.0f / 3.0f;
};

TEST_F(PayoffTest, NamesTheWealthiestAndTheFirstOfEqualOnes) {
    mGame.mSeats[0].m_Money = 900;
    mGame.mSeats[1].m_Money = 500;
    // Holdings count towards wealth: seat 1 has 500 + 400 = 900, equal to the 900 in cash of seat
    // 0. The earlier seat wins the tie.
    mGame.mSeats[1].mHoldings = 400;
    mGame.mSeats[2].m_Money = 100;
    ASSERT_NE(Load(), nullptr);
    EXPECT_EQ(TextIn(Payoff::kPackage, "WinnerText"), u"Ash wins!");
    EXPECT_FALSE(HiddenIn(Payoff::kPackage, "Payoff_Piece_11"));
    EXPECT_TRUE(HiddenIn(Payoff::kPackage, "Payoff_Piece_12"));
    EXPECT_EQ(Speech(), (std::vector<std::pair<std::string, std::int64_t>>{
                            {Sounds::Voice::Richest::SuperFast::Results::Winner::Px.mName, 0}}));
    Close(Payoff::kPackage);

    // With 2000 the last seat is now ahead. The screen was closed first, since the winner is
    // worked out again on loading.
    mGame.mSeats[2].m_Money = 2000;
    ASSERT_NE(Load(), nullptr);
    EXPECT_EQ(TextIn(Payoff::kPackage, "WinnerText"), u"Cedar wins!");
    EXPECT_FALSE(HiddenIn(Payoff::kPackage, "Payoff_Piece_13"));
}

TEST_F(PayoffTest, NoWinnerShowsNoneAndABadTokenShowsTheFirstPiece) {
    Payoff* payoff = Load();
    ASSERT_NE(payoff, nullptr);
    Close(Payoff::kPackage);

    // Without players there is no wealthiest one, and the new load keeps the packaged text and the
    // hidden pieces. Showing a null winner must change neither.
    mGame.m_uiNumPlayers = 0;
    payoff = Load();
    ASSERT_NE(payoff, nullptr);
    EXPECT_EQ(Payoff::FindWealthiestPlayer(), nullptr);
    payoff->ShowWinner(nullptr);
    EXPECT_EQ(TextIn(Payoff::kPackage, "WinnerText"), u"as packaged");
    for (int t = 1; t <= 30; ++t) {
        EXPECT_TRUE(HiddenIn(Payoff::kPackage, "Payoff_Piece_" + std::to_string(t))) << t;
    }
    // Token 44 is beyond the thirty pieces. The screen falls back to piece 1 and leaves a trace
    // with the bad number, so the mistake can be found.
    mGame.mSeats[1].m_TokenID = 44;
    payoff->ShowWinner(&mGame.mSeats[1]);
    EXPECT_FALSE(HiddenIn(Payoff::kPackage, "Payoff_Piece_1"));
    EXPECT_NE(Traces().find("token 44"), std::string::npos);
}

TEST_F(PayoffTest, CameraByAspectOnlyThePresenterMovesAndLeavingUndoesIt) {
    struct Case {
        float aspect;
        const char* camera;
    };
    // An aspect of 1.5 lies between 4:3, about 1.33, and 16:9, about 1.78, and still takes the
    // camera for 4:3.
    const Case cases[] = {{16.0f / 9.0f, "push GUICam"}, {4.0f / 3.0f, "push GUICam43"}, {1.5f, "push GUICam43"}};
    // The module may not be registered, in which case the checks on it are skipped.
    iModule* models = cModuleManager::GetMe()->FindByName("ModelInstanceManager");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camera);
        mScene.mCalls.clear();
        cRenderFrameWork::GetMe()->SetDisplayAspect(c.aspect);
        ASSERT_NE(Load(), nullptr);
        const auto enter = std::find(mScene.mCalls.begin(), mScene.mCalls.end(), "enter");
        const auto push = std::find(mScene.mCalls.begin(), mScene.mCalls.end(), c.camera);
        // Both positions come from the same list, so comparing them compares the order of the
        // calls. A missing "enter" gives the end position, which is not before the push, so the
        // check fails then too.
        EXPECT_TRUE(enter < push && push != mScene.mCalls.end());
        EXPECT_EQ(mEntities.mType, gVNAnimatedEntityTypeID);
        // The hybrid with this hash is the one of its type that is kept while the others are
        // switched off.
        EXPECT_EQ(mEntities.mKeep, ELFHASH::BuildHash("Vantor_MrVant"));
        if (models != nullptr) {
            EXPECT_TRUE(models->IsDisabled());
        }
        // Read after loading, because updates during the load may have stepped the presenter
        // already. At least one step per update is required from here.
        const int steps = mScene.mPresenterSteps;
        Step();
        Step();
        EXPECT_GE(mScene.mPresenterSteps, steps + 2);  // stepped by the screen's own updates
        Close(Payoff::kPackage);
        const auto leave = std::find(mScene.mCalls.begin(), mScene.mCalls.end(), "leave");
        const auto pop = std::find(mScene.mCalls.begin(), mScene.mCalls.end(), "pop");
        // Leaving is not the mirror image of entering: payoff mode ends first, and the camera is
        // popped after it.
        EXPECT_TRUE(leave < pop && pop != mScene.mCalls.end());
        if (models != nullptr) {
            EXPECT_FALSE(models->IsDisabled());
        }
    }
    EXPECT_TRUE(gSoundRecording.Played(Sounds::SFX::Leaderboard::g_SparkleLoop));
    EXPECT_EQ(Music(), std::vector<std::string>{"main_cardboard_win"});
}

TEST_F(PayoffTest, TheFinishingMessagePopsTheScreenAndLeavesTheGame) {
    Payoff* payoff = Load();
    ASSERT_NE(payoff, nullptr);
    gVantor.m_State = Vantor::IN_GAME;
    // The game state changes and the presenter is hidden inside this call, while the package is
    // still loaded.
    payoff->NotificationMessage(Payoff::kMsgPayoffFinished, nullptr, 0, Running(Payoff::kPackage));
    EXPECT_EQ(gVantor.m_State, Vantor::DEINIT_GAME);
    EXPECT_EQ(mScene.mCalls.back(), "hide");
    // The pop takes effect in a later step. The limit of four rounds makes a screen that never
    // goes away fail the test instead of hanging it.
    for (int i = 0; i < 4 && Running(Payoff::kPackage) != nullptr; ++i) {
        Step(0);
    }
    EXPECT_EQ(Running(Payoff::kPackage), nullptr);
    // A looping sound does not end by itself, so the screen has to stop it when it goes.
    EXPECT_TRUE(Stopped(Sounds::SFX::Leaderboard::g_SparkleLoop));
}

}  // namespace
