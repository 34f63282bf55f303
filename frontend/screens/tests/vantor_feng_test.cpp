/*
 * Tests the front end's helper calls: which controllers may operate a package, and when pushes,
 * switches and pops take effect. The mask tests vary the mini-game, the pause state, the message's
 * player and the controller mapping, then compare the resulting bits. The package tests step the
 * engine between a request and its check, because ordinary commands are queued while dialogs act
 * immediately. The last test swaps a constructor in the shared screen table and restores it
 * afterwards.
 */
#include <gtest/gtest.h>

#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/message_box_record.h"
#include "frontend/screens/screen_registry.h"
#include "frontend/screens/tests/screen_fixture.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/board/player_state.h"
#include "game/rules/services/minigame_services.h"
#include "game/rules/vantor.h"

namespace {

using namespace ScreenTest;

// Only GetManager matters to the mask; the other overrides do nothing. The test edits the manager
// directly between cases.
class FakeMiniGames final : public iMiniGameServices {
public:
    cMiniGameManagerData& GetManager() override { return manager; }
    void Init() override {}
    void Deinit() override {}
    void Update(const cTime*) override {}
    void Render() override {}
    void LaunchMiniGame(eMiniGame) override {}
    void ExitMiniGame(bool) override {}
    [[nodiscard]] bool CanPauseMinigame() const override { return false; }
    void FlowCreate() override {}
    void FlowUpdate(const cTime*) override {}
    void OnUnpause() override {}
    cMiniGameManagerData manager;
};

// A seat of the given type.
Vant::cVNPlayerState Seat(std::int32_t id, Vant::eVNPlayerType type) {
    Vant::cVNPlayerState seat;
    seat.m_PlayerID = id;
    seat.SetPlayerType(type);
    return seat;
}

class VantorFEngTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // All four controllers are plugged in, so that a mask depends on the mapping under test
        // and not on an absent controller.
        for (int chan = 0; chan < 4; ++chan) {
            Plug(chan);
        }
        savedState = gVantor.m_State;
    }
    void TearDown() override {
        gVantor.m_State = savedState;
        ScreenFixture::TearDown();
    }
    FakeMiniGames minigames;
    Vantor::State savedState{};
    Vant::cMessageBoxRecord mBox;
    // Declared after mBox, so the box exists before it is installed and is still there when the
    // slot is released.
    ScopedService<Vant::cMessageBoxRecord> mInstalled{&mBox};
};

TEST_F(VantorFEngTest, ControlMaskFollowsMiniGamePlayersPauseAndTheMessagePlayer) {
    ScopedService<iMiniGameServices> installed(&minigames);
    Vant::cVNPlayerState computer = Seat(1, Vant::ePT_AI);
    Vant::cVNPlayerState human = Seat(1, Vant::ePT_Human);
    int running = 0;

    struct Case {
        const char* what;
        // The position is the player and the value is the controller; -1 means the player has
        // none.
        std::vector<int> controllers;  // of players 0, 1, 2, ...
        bool miniGame;
        std::uint8_t miniGamePlayers;
        bool paused;
        const Vant::cVNBasePlayer* focus;
        std::uint32_t mask;
    };
    // Controller n gives bit n, so controllers 0 and 2 give 0x01 | 0x04 = 0x05, and 0xFF stands in
    // when no controller is found. A mini-game is considered first, then the pause, then the
    // message's player, and finally player 0. In the paused case the message concerns player 1 on
    // controller 1, yet the mask is 0x08 for player 0's controller 3.
    const Case cases[] = {
        {"mini-game players on 0 and 2", {0, 2}, true, 2, false, nullptr, 0x05},
        {"mini-game players on 0 and 2, one more without a controller", {0, 2, -1}, true, 3, false, nullptr, 0x05},
        {"mini-game without mapped controllers", {-1, -1}, true, 2, false, nullptr, 0xFF},
        {"paused: player 0's, whoever the message concerns", {3, 1}, false, 0, true, &human, 0x08},
        {"a computer's message", {0, 1}, false, 0, false, &computer, 0xFF},
        {"a human's message", {0, 2}, false, 0, false, &human, 0x04},
        {"otherwise player 0's", {1}, false, 0, false, nullptr, 0x02},
        {"player 0 without a controller", {-1}, false, 0, false, nullptr, 0xFF},
    };
    for (const Case& c : cases) {
        MapPlayers(c.controllers);
        // The address only has to be non-null to mean that a mini-game is running.
        minigames.manager.mpCurrentMiniGame = c.miniGame ? &running : nullptr;
        minigames.manager.mu8NumPlayers = c.miniGamePlayers;
        gVantor.m_State = c.paused ? Vantor::PAUSE_GAME : Vantor::IN_GAME;
        mBox.m_pMessageFocusPlayer = const_cast<Vant::cVNBasePlayer*>(c.focus);
        EXPECT_EQ(VantorFEng::DetermineControlMask(), c.mask) << c.what;
    }
}

TEST_F(VantorFEngTest, ExplicitMasksGiveOneBitOrAnyone) {
    // Indices 0 to 3 each give their own bit; 4 and -1 lie just outside that range and let anyone
    // through.
    const std::pair<long, std::uint32_t> cases[] = {{0, 0x01}, {3, 0x08}, {4, 0xFF}, {-1, 0xFF}};
    for (const auto& [index, mask] : cases) {
        EXPECT_EQ(VantorFEng::DetermineControlMaskByControllerIdx(index), mask) << index;
    }
    MapPlayers({0, 3});
    EXPECT_EQ(VantorFEng::DetermineControlMaskByPlayerId(1), 0x08u);
    EXPECT_EQ(VantorFEng::DetermineControlMaskByPlayerId(2), 0xFFu);  // no controller
}

// The user pointer must be the address of an FEPackage pointer, which receives the loaded package.
void Loaded(FEPackage* package, void* user) {
    *static_cast<FEPackage**>(user) = package;
}

TEST_F(VantorFEngTest, QueuedCommandsActOnTheNextUpdateAndDialogsAtOnce) {
    Serve("Base.fng", {Picture("A")});
    Serve("Next.fng", {Picture("B")});
    Serve("Popup.fng", {Picture("C")});

    FEPackage* loaded = nullptr;
    VantorFEng::PushPackage("Base.fng", 0x01, &Loaded, &loaded);
    EXPECT_FALSE(VantorFEng::IsPackagePushed("Base.fng"));
    Step();
    // The lookup ignores case, so the capitals still find Base.fng.
    ASSERT_TRUE(VantorFEng::IsPackagePushed("BASE.FNG"));
    EXPECT_EQ(loaded, Running("Base.fng"));
    EXPECT_EQ(Running("Base.fng")->Controllers, 0x01u);

    FEPackage* dialog = VantorFEng::PushDialogPackage("Popup.fng", true);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(VantorFEng::IsPackagePushed("Popup.fng"));
    EXPECT_TRUE(dialog->bErrorScreen);
    // A dialog becomes the child of the package that was running when it was pushed.
    EXPECT_EQ(dialog->pParentPackage, Running("Base.fng"));
    VantorFEng::PopDialogPackage("Popup.fng");
    EXPECT_FALSE(VantorFEng::IsPackagePushed("Popup.fng"));
    // Popping a null package must be harmless, just like popping a name that is not loaded.
    VantorFEng::PopDialogPackage(static_cast<FEPackage*>(nullptr));
    VantorFEng::PopDialogPackage("Popup.fng");  // not loaded: nothing

    // Names the package to replace, so a single step both removes Base.fng and brings up Next.fng.
    VantorFEng::SwitchPackage("Next.fng", 0xFF, nullptr, nullptr, Running("Base.fng"));
    Step();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"Next.fng"}));
    VantorFEng::PopPackage("Base.fng");  // not loaded: nothing
    EXPECT_FALSE(VantorFEng::IsPackageBeingPopped("Next.fng"));
    VantorFEng::PopPackage("next.fng");
    EXPECT_TRUE(VantorFEng::IsPackagePushed("Next.fng"));
    EXPECT_TRUE(VantorFEng::IsPackageBeingPopped("NEXT.FNG"));  // up until the update, but on its way out
    Step();
    EXPECT_TRUE(Stack().empty());
    EXPECT_FALSE(VantorFEng::IsPackageBeingPopped("Next.fng"));
}

// Adds no behaviour; being a type of its own lets the dynamic_cast below prove that the registry's
// constructor made the screen.
class Named : public cFeMenuScreen {
public:
    explicit Named(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
};

// A package streamed from the disc takes the name its file holds, without ".fng"; the game's calls and the
// registry name it by its file, and still find it and give it its screen.
TEST_F(VantorFEngTest, AStreamedPackageNamedWithoutItsExtensionGetsItsScreen) {
    ScreenFactoryDatum& row = ScreenFactoryData[0];
    // Stops the test if row 0 is no longer the one for this file, before its constructor is
    // replaced.
    ASSERT_STREQ(row.FEngPackageFilename, "PlayersNames.fng");
    // The table is shared by the whole program, so the original constructor is kept and put back
    // at the end.
    const auto saved = row.ConstructorFunction;
    row.ConstructorFunction = [](const ScreenConstructorData& data) -> cFeMenuScreen* { return new Named(data); };
    // The third argument is the name the package carries inside, which differs from the file name
    // it is requested by.
    Serve("PlayersNames.fng", {Picture("A")}, "PlayersNames");

    VantorFEng::PushPackage("PlayersNames.fng", 0xFF, nullptr, nullptr);
    Step();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"PlayersNames"}));
    EXPECT_TRUE(VantorFEng::IsPackagePushed("PlayersNames.fng"));
    EXPECT_TRUE(VantorFEng::IsPackagePushed("playersnames"));
    const cFeMenuScreen* screen = ScreenOf("PlayersNames.fng");
    EXPECT_NE(dynamic_cast<const Named*>(screen), nullptr);
    // Both spellings must lead to the same screen object, not to two screens for one package.
    EXPECT_EQ(ScreenOf("PlayersNames"), screen);
    VantorFEng::PopPackage("PLAYERSNAMES.FNG");
    Step();
    EXPECT_TRUE(Stack().empty());
    row.ConstructorFunction = saved;
}

}  // namespace
