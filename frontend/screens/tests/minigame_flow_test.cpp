#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/screens/menus/minigame_flow.h"
#include "frontend/screens/tests/screen_fixture.h"
#include "game/rules/vantor_profile.h"
#include "input/input_manager.h"
#include "platform/wpad/wpad_host.h"
#include "save/save_services.h"

namespace minigame_flow_test {

using namespace ScreenTest;

class Profile final : public iSaveServices {
public:
    // Hands out the address of the member itself, so what a test writes into profile is what the
    // screens read.
    cVantorProfile* GetSlot() override { return &profile; }
    [[nodiscard]] std::uint32_t GetManagerFlags() const override { return 0; }
    cVantorProfile profile;
};

// The session's flow as the menus drive it.
class Flow final : public iMiniGameServices {
public:
    cMiniGameManagerData& GetManager() override { return manager; }
    void Init() override {}
    void Deinit() override {}
    void Update(const cTime*) override {}
    void Render() override {}
    void LaunchMiniGame(eMiniGame) override {}
    void ExitMiniGame(bool) override {}
    [[nodiscard]] bool CanPauseMinigame() const override { return true; }
    void FlowCreate() override {}
    void FlowUpdate(const cTime*) override {}
    void OnUnpause() override {}
    void GoToNextStateInFlow() override { calls.emplace_back("next"); }
    void GoBackInFlow() override { calls.emplace_back("back"); }
    // Logs the count in the text, so choosing two players gives "players 2"; SetFlowMiniGame
    // likewise gives "game 0" for the first game.
    void SetFlowNumHumanPlayers(std::uint32_t count) override { calls.push_back("players " + std::to_string(count)); }
    void SetFlowMiniGame(eMiniGame game) override { calls.push_back("game " + std::to_string(game)); }
    cMiniGameManagerData manager;
    std::vector<std::string> calls;
};

// Serves both packages for each test and holds the helpers that look objects up by hash in a
// running package.
class MiniGameFlow : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        ServeDemo(cFeSelectNumPlayers::kPackage);
        ServeDemo(cFeSelectMiniGame::kPackage);
        SetDpadMode(true);
    }
    // mControllersAssigned is static and would carry over into the next test if a count had been
    // chosen.
    void TearDown() override {
        InputManager::mControllersAssigned = false;
        ScreenFixture::TearDown();
    }
    // Null means either that the package is not running or that it has no object with this hash;
    // OpenCarousel and Shows dereference the result unchecked, so the package must be running by
    // then.
    [[nodiscard]] FEObject* Object(const char* package, const std::uint32_t hash) const {
        const FEPackage* running = Running(package);
        return running != nullptr ? running->FindObjectByHash(hash) : nullptr;
    }
    // One entry per count button, in kCountButtons order, so entry 0 is the one-player button. A
    // button that cannot be found counts as unusable.
    [[nodiscard]] std::vector<bool> CountsUsable() const {
        std::vector<bool> usable;
        for (const std::uint32_t hash : cFeSelectNumPlayers::kCountButtons) {
            const FEObject* button = Object(cFeSelectNumPlayers::kPackage, hash);
            usable.push_back(button != nullptr && (button->Flags & cFeMenuScreen::kFlagIgnore) == 0);
        }
        return usable;
    }
    // Returns 0 when the package is not running or nothing has focus.
    [[nodiscard]] std::uint32_t Focused(const char* package) const {
        const FEPackage* running = Running(package);
        const FEObject* focus = running != nullptr ? running->GetCurrentButton() : nullptr;
        return focus != nullptr ? focus->NameHash : 0;
    }
    // The unlock mask has to be in the profile before Show. It holds one bit per game: 0xFFF opens
    // all twelve, 1 opens just the first.
    cFeSelectMiniGame* OpenCarousel(const std::int32_t unlocked) {
        mProfile.profile.mMetaGame.mn16UnlockedMinigames = unlocked;
        EXPECT_NE(Show(cFeSelectMiniGame::kPackage), nullptr);
        // Each game's picture gets a texture of its own, so the slots show which one they copy.
        for (std::uint32_t i = 0; i < kMiniGames; ++i) {
            Object(cFeSelectMiniGame::kPackage, gMinigameInfo[i].image)->Handle = 100 + i;
        }
        // 99 lies below the games' range of 100 to 111, so a locked slot cannot be mistaken for a
        // game.
        Object(cFeSelectMiniGame::kPackage, cFeSelectMiniGame::kLockedImage)->Handle = 99;
        auto* carousel = static_cast<cFeSelectMiniGame*>(ScreenOf(cFeSelectMiniGame::kPackage));
        // The handles were changed after the screen came up, so the slots must copy them again. A
        // null result is left for the calling test to assert on.
        if (carousel != nullptr) {
            carousel->UpdateImages();
        }
        return carousel;
    }
    [[nodiscard]] std::uint32_t Shows(const std::uint32_t slot) const {
        return Object(cFeSelectMiniGame::kPackage, slot)->Handle;
    }
    // Goes directly to the screen's handler, past focus and button flags. The screen must be
    // running, as its pointer is used unchecked.
    void Send(const char* package, const std::uint32_t msg) {
        ScreenOf(package)->BaseNotify(msg, nullptr, 0, Running(package));
    }

    Profile mProfile;
    Flow mFlow;
    ScopedService<iSaveServices> mSaveSlot{&mProfile};
    ScopedService<iMiniGameServices> mFlowSlot{&mFlow};
};

TEST_F(MiniGameFlow, TheCountButtonsFollowTheRemotesConnected) {
    Plug(0);
    Plug(1);
    InputManager::Update();
    ASSERT_NE(Show(cFeSelectNumPlayers::kPackage), nullptr);
    // Two remotes allow one or two players; the buttons for three and four stay unusable.
    EXPECT_EQ(CountsUsable(), (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(Focused(cFeSelectNumPlayers::kPackage), cFeSelectNumPlayers::kCountButtons[0]);

    Plug(2);
    InputManager::Update();
    Step();
    EXPECT_EQ(CountsUsable(), (std::vector<bool>{true, true, true, false}));

    Host::Wpad::Disconnect(0);
    // Runs callbacks until none is left, so the disconnect has been delivered before InputManager
    // updates.
    while (Host::Wpad::RunCallbacks() > 0) {
    }
    InputManager::Update();
    Step();
    // Remotes 1 and 2 are still connected here, yet no count is usable without remote 0, and the
    // focus falls to the back button.
    EXPECT_EQ(CountsUsable(), (std::vector<bool>{false, false, false, false})) << "player 0's remote is gone";
    EXPECT_EQ(Focused(cFeSelectNumPlayers::kPackage), cFeSelectNumPlayers::kBackButton);
}

TEST_F(MiniGameFlow, ChoosingACountGivesEachPlayerARemoteAndGoesOn) {
    Plug(0);
    Plug(1);
    Plug(2);
    InputManager::Update();
    ASSERT_NE(Show(cFeSelectNumPlayers::kPackage), nullptr);
    // Index 1 is the two-player button. Three remotes are plugged in, which lets the checks below
    // show that the third gets no player.
    Send(cFeSelectNumPlayers::kPackage, cFeSelectNumPlayers::kMsgChosen[1]);
    EXPECT_EQ(mFlow.calls, (std::vector<std::string>{"players 2", "next"}));
    EXPECT_TRUE(InputManager::mControllersAssigned);
    // Player indices start at 0, so player 1 is the second player and has a remote, while player 2
    // has a negative index, meaning none.
    EXPECT_GE(InputManager::GetControllerIndexFromPlayerIndex(1), 0);
    EXPECT_LT(InputManager::GetControllerIndexFromPlayerIndex(2), 0);

    // Going back also undoes the assignment made by the choice, so the flag is false again.
    Send(cFeSelectNumPlayers::kPackage, cFeSelectNumPlayers::kMsgBack);
    EXPECT_EQ(mFlow.calls.back(), "back");
    EXPECT_FALSE(InputManager::mControllersAssigned);
}

TEST_F(MiniGameFlow, TheCarouselWrapsBothWays) {
    cFeSelectMiniGame* carousel = OpenCarousel(0xFFF);
    ASSERT_NE(carousel, nullptr);
    EXPECT_EQ(Shows(cFeSelectMiniGame::kCentre), 100u);
    // Left of game 0 comes game 11, whose handle is 100 + 11 = 111.
    EXPECT_EQ(Shows(cFeSelectMiniGame::kLeft[0]), 111u);
    Send(cFeSelectMiniGame::kPackage, cFeSelectMiniGame::kMsgPrevious);
    EXPECT_EQ(carousel->m_uCurrentIdx, 11u);
    EXPECT_EQ(Shows(cFeSelectMiniGame::kCentre), 111u);
    // With game 11 in the centre, the left slots run outward through games 10, 9 and 8, and the
    // right neighbour wraps round to game 0.
    EXPECT_EQ((std::vector<std::uint32_t>{Shows(cFeSelectMiniGame::kLeft[0]), Shows(cFeSelectMiniGame::kLeft[1]),
                                          Shows(cFeSelectMiniGame::kLeft[2])}),
              (std::vector<std::uint32_t>{110, 109, 108}));
    EXPECT_EQ(Shows(cFeSelectMiniGame::kRight[0]), 100u);
    const auto* title = static_cast<const FEString*>(Object(cFeSelectMiniGame::kPackage, cFeSelectMiniGame::kTitle));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(std::u16string(title->string.Get()), u"MiniGame_Title_ChristmasFundMatures") << "the key without a text";

    Send(cFeSelectMiniGame::kPackage, cFeSelectMiniGame::kMsgNext);
    EXPECT_EQ(carousel->m_uCurrentIdx, 0u);
    // The game has to be set before the flow moves on, hence the order of the two logged calls.
    Send(cFeSelectMiniGame::kPackage, cFeSelectMiniGame::kMsgPlay);
    EXPECT_EQ(mFlow.calls, (std::vector<std::string>{"game 0", "next"}));
}

TEST_F(MiniGameFlow, ALockedGameShowsTheLockAndCannotStart) {
    cFeSelectMiniGame* carousel = OpenCarousel(1);  // the first game only
    ASSERT_NE(carousel, nullptr);
    // The right neighbour is game 1, whose bit is clear in the mask 1, so it shows the lock's
    // handle.
    EXPECT_EQ(Shows(cFeSelectMiniGame::kRight[0]), 99u);
    // Focus is put on the play button first, so that the move to a locked game has to take it away
    // and give it to the back button.
    Running(cFeSelectMiniGame::kPackage)
        ->SetCurrentButton(Object(cFeSelectMiniGame::kPackage, cFeSelectMiniGame::kPlayButton), true, true, nullptr);
    Send(cFeSelectMiniGame::kPackage, cFeSelectMiniGame::kMsgNext);
    EXPECT_EQ(Shows(cFeSelectMiniGame::kCentre), 99u);
    const FEObject* play = Object(cFeSelectMiniGame::kPackage, cFeSelectMiniGame::kPlayButton);
    EXPECT_NE(play->Flags & cFeMenuScreen::kFlagHide, 0u);
    EXPECT_EQ(Focused(cFeSelectMiniGame::kPackage), cFeSelectMiniGame::kBackButton);
    // The message reaches the screen although the button is hidden, so the screen itself must
    // refuse to start a locked game.
    Send(cFeSelectMiniGame::kPackage, cFeSelectMiniGame::kMsgPlay);
    EXPECT_TRUE(mFlow.calls.empty());

    // Back on game 0, which is open, the play button must lose both flags and not just become
    // visible.
    Send(cFeSelectMiniGame::kPackage, cFeSelectMiniGame::kMsgPrevious);
    EXPECT_EQ(play->Flags & (cFeMenuScreen::kFlagHide | cFeMenuScreen::kFlagIgnore), 0u);
}

// The carousel as the disc's package draws it with every game open: the pictures the disc's build draws.
class MiniGameCarouselPicture : public MiniGameFlow,
                                public testing::WithParamInterface<std::pair<std::uint32_t, const char*>> {
protected:
    [[nodiscard]] bool DrawsPictures() const override { return true; }
};

TEST_P(MiniGameCarouselPicture, EachSlotShowsItsGamesOwnPicture) {
    // The parameter pairs the number of Next messages with the golden's name. No turns leave game
    // 0 in the centre; six turns bring game 6 there.
    const auto [turns, golden] = GetParam();
    mProfile.profile.mMetaGame.mn16UnlockedMinigames = 0xFFF;
    ASSERT_NE(Show(cFeSelectMiniGame::kPackage), nullptr);
    for (std::uint32_t turn = 0; turn < turns; ++turn) {
        Send(cFeSelectMiniGame::kPackage, cFeSelectMiniGame::kMsgNext);
    }
    // Advances 24 steps of 50, so the comparison is not made on the frame right after the last
    // turn.
    for (int i = 0; i < 24; ++i) {
        Step(50);
    }
    EXPECT_TRUE(MatchesGolden(golden));
}

// The first game in the middle, then the seventh: seven games a picture, all twelve between them.
INSTANTIATE_TEST_SUITE_P(Turned, MiniGameCarouselPicture,
                         testing::Values(std::pair<std::uint32_t, const char*>{0, "minigame_carousel_first"},
                                         std::pair<std::uint32_t, const char*>{6, "minigame_carousel_seventh"}));

}  // namespace minigame_flow_test
