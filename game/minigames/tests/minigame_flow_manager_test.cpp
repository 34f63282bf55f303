// The stand-alone flow: its menus, back stack and quit target, the seats it launches a game with, and how it
// comes back to the choice of game once the game is gone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "foundation/memory/allocator.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_memory.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/manager/fe_manager.h"
#include "game/minigames/flow/minigame_flow_manager.h"
#include "game/minigames/manager/minigame_manager.h"
#include "game/rules/vantor.h"
#include "platform/os/os_report.h"

namespace {

// Serves both the game manager and the front end's pool from the C heap. It is a member of the
// fixture, so the reference calls count nothing and never delete it.
class FlowHeap : public QV::Allocator::ITaggedAllocator {
public:
    void* Alloc(std::size_t size, const char*, unsigned int) override { return Take(size); }
    // The alignment asked for is ignored; each block is aligned to 16.
    void* Alloc(std::size_t size, const char*, unsigned int, unsigned int, unsigned int) override { return Take(size); }
    void* Alloc(std::size_t size, const QV::TagValuePair*) override { return Take(size); }
    void Free(void* block, std::size_t) override { std::free(block); }
    int AddRef() override { return 1; }
    int Release() override { return 1; }

private:
    // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 20
    // bytes become 32.
    static void* Take(std::size_t size) { return std::aligned_alloc(16, (size + 15) / 16 * 16); }
};

// An empty package with static lifetime, so a game's pointer to it stays valid however late the
// game goes.
FEPackage gFlowGamePackage;

// Loaded at once; it stays until the test exits it.
class FlowTestGame : public cMiniGameBase {
public:
    void Create(std::uint8_t numPlayers, bool* humans) override {
        cMiniGameBase::Create(numPlayers, humans);
        // Set after the base's Create, so that nothing done there can overwrite it.
        mpFEngScreen = &gFlowGamePackage;
    }
    void Update(const cTime*) override {}
};

// Connects the real manager and flow to a private heap and front-end engine. No engine runs the
// queued package commands, so tests can read them back as text and compare the flow's screens
// without loading any.
class MiniGameFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        gMiniGameManager.SetAllocator(&heap);
        // Both calls answer 1 at once, so no real stream is needed.
        gMiniGameManager.SetStreamCalls({[](std::int32_t, const char*) { return 1; }, [](std::int32_t) { return 1; }});
        gMiniGameManager.Create();
        // Clears the entry of each game first and fills in SchoolTax afterwards; in the other
        // order the loop would wipe it out. Any other game has no class to launch.
        for (int g = 0; g < eMiniGame_NumGames; ++g) {
            cMiniGameManager::RegisterMiniGame(static_cast<eMiniGame>(g), {});
        }
        cMiniGameManager::RegisterMiniGame(eMiniGame_SchoolTax, MiniGameClassInfoOf<FlowTestGame>());
        gMiniGameManager.FlowCreate();
        // A known start, so that the change to MINIGAMES_ONLY and the way back can both be seen.
        gVantor.m_State = Vantor::FRONTEND;
        // Has to be read before the next line replaces the pool's allocator.
        savedFEHeap = gpAllocator;
        InitFEngMemoryPool(&heap);  // the queued package commands come from it
        gFEngManager.mpFEngine = &engine;
        gSoundRecording.Reset();
    }
    void TearDown() override {
        // A test may end with its game still running; the game must go while its allocator is
        // still set.
        gMiniGameManager.ExitMiniGame(false);
        gMiniGameManager.mbIsMinigameOnlyMode = false;  // the mode would change the next tests' handicaps
        gMiniGameManager.mData.mbInMiniGame = false;
        // The heap dies with the fixture, so the global manager must let go of it.
        gMiniGameManager.SetAllocator(nullptr);
        gMiniGameManager.SetStreamCalls({});
        gFEngManager.mpFEngine = nullptr;
        // Deletes commands a test left behind. They came from this heap, so this has to happen
        // before the old pool is put back.
        TakeCommands();
        InitFEngMemoryPool(savedFEHeap);
        gVantor.m_State = Vantor::SET_CONTROLLER_MAPPING;
        gSoundRecording.Reset();
    }

    // The package commands queued since the last call, as "push name", "switch name" or "pop".
    std::vector<std::string> TakeCommands() {
        std::vector<std::string> commands;
        // Takes commands from the head, oldest first. Removing one passes it to this loop, which
        // deletes it once its name has been copied into a string.
        while (auto* command = static_cast<FEPackageCommand*>(engine.PackageCommands.RemHead())) {
            const char* name = command->GetName() != nullptr ? command->GetName() : "";
            switch (command->iCommand) {
                case FEPackageCmd::kPush:
                    commands.push_back(std::string("push ") + name);
                    break;
                case FEPackageCmd::kSwitch:
                    commands.push_back(std::string("switch ") + name);
                    break;
                // Each command other than a push or a switch is listed as a pop, without its name.
                default:
                    commands.emplace_back("pop");
                    break;
            }
            delete command;
        }
        return commands;
    }
    // Counts the starts since SetUp cleared the recording; other music and sounds are passed over.
    [[nodiscard]] int FrontEndMusicStarts() const {
        int count = 0;
        for (const SoundRecording::Event& e : gSoundRecording.Events()) {
            count += e.kind == SoundRecording::Kind::PlayMusic && e.event == Sounds::Music::g_FrontendLong.mEvent.mName
                         ? 1
                         : 0;
        }
        return count;
    }
    // Game select, two humans, SchoolTax.
    void EnterAndPickTheGame(std::uint32_t humans) {
        // Walks from the number of players to the choice of game and on into the game. Each choice
        // is set before the step that acts on it. The commands queued on the way are left for the
        // caller to take.
        gMiniGameManager.FlowInit();
        gMiniGameManager.SetFlowNumHumanPlayers(humans);
        gMiniGameManager.GoToNextStateInFlow();
        gMiniGameManager.SetFlowMiniGame(eMiniGame_SchoolTax);
        gMiniGameManager.GoToNextStateInFlow();
    }

    FlowHeap heap;
    QV::Allocator::ITaggedAllocator* savedFEHeap = nullptr;
    FEngine engine;
    cMiniGameFlowManager& flow = gMiniGameFlowManager;
    // Each FlowUpdate gets the same time, so what the flow does can depend only on the game's
    // state.
    const cTime now{0};
    Host::ReportCapture report;
};

TEST_F(MiniGameFlowTest, MenusLeadToTheGameWhoseEndPushesTheChoiceWithFrontEndMusic) {
    gMiniGameManager.FlowInit();
    EXPECT_EQ(gVantor.m_State, Vantor::MINIGAMES_ONLY);
    EXPECT_TRUE(gMiniGameManager.mbIsMinigameOnlyMode);
    EXPECT_TRUE(gMiniGameManager.mData.mbInMiniGame) << "the pause menu's quit goes back to the choice";
    EXPECT_EQ(flow.CurrentState(), eMiniGameFlowState_SelectNumPlayers);
    // The whole queue is compared, so a second, unwanted command would fail as well. Taking the
    // commands also empties the queue for the next check.
    EXPECT_EQ(TakeCommands(), std::vector<std::string>{"switch SelectNumPlayers.fng"});

    gMiniGameManager.SetFlowNumHumanPlayers(2);
    gMiniGameManager.GoToNextStateInFlow();
    EXPECT_EQ(flow.CurrentState(), eMiniGameFlowState_SelectMiniGame);
    // The menu just left is now on the back stack.
    EXPECT_EQ(flow.BackStackDepth(), 1u);
    EXPECT_EQ(TakeCommands(), std::vector<std::string>{"switch SelectMiniGame.fng"});

    gMiniGameManager.SetFlowMiniGame(eMiniGame_SchoolTax);
    gMiniGameManager.GoToNextStateInFlow();
    EXPECT_EQ(flow.CurrentState(), eMiniGameFlowState_PlayGame);
    EXPECT_EQ(flow.QuitState(), eMiniGameFlowState_SelectMiniGame);
    // The menu is taken off and nothing replaces it, which is why the way back has to push a
    // screen: there is none left to switch.
    EXPECT_EQ(TakeCommands(), std::vector<std::string>{"pop"});
    ASSERT_NE(gMiniGameManager.CurrentGame(), nullptr);
    const cMiniGameManagerData& data = gMiniGameManager.GetManager();
    // Four seats are always filled here; the number of humans only decides who is a computer.
    EXPECT_EQ(data.mu8NumPlayers, 4);
    const bool humans[4] = {data.mabIsPlayerHuman[0], data.mabIsPlayerHuman[1], data.mabIsPlayerHuman[2],
                            data.mabIsPlayerHuman[3]};
    EXPECT_TRUE(humans[0] && humans[1] && !humans[2] && !humans[3]) << "players 2 and 3 are computers";
    EXPECT_EQ(gVantor.m_State, Vantor::MINIGAMES_ONLY) << "a stand-alone launch keeps the module's state";

    gMiniGameManager.FlowUpdate(&now);
    EXPECT_EQ(flow.CurrentState(), eMiniGameFlowState_PlayGame) << "the game still runs";
    // Asking the game to exit does not remove it. The flow waits until the manager has no current
    // game, so the menu and its music do not start over the fade.
    gMiniGameManager.CurrentGame()->ExitGame();  // fading out: the game is still current
    gMiniGameManager.FlowUpdate(&now);
    EXPECT_EQ(flow.CurrentState(), eMiniGameFlowState_PlayGame);
    EXPECT_EQ(FrontEndMusicStarts(), 0);

    // Now the game is gone, but the flow notices only at its next update.
    gMiniGameManager.ExitMiniGame(false);
    gMiniGameManager.FlowUpdate(&now);
    EXPECT_EQ(flow.CurrentState(), eMiniGameFlowState_SelectMiniGame);
    EXPECT_EQ(TakeCommands(), std::vector<std::string>{"push SelectMiniGame.fng"}) << "pushed, not switched";
    EXPECT_EQ(FrontEndMusicStarts(), 1);
    EXPECT_EQ(flow.QuitState(), eMiniGameFlowState_None);

    gMiniGameManager.SetFlowMiniGame(eMiniGame_SchoolTax);  // and again
    gMiniGameManager.GoToNextStateInFlow();
    EXPECT_EQ(flow.CurrentState(), eMiniGameFlowState_PlayGame);
    // A second launch from the pushed menu shows that the return left the flow ready to play
    // again.
    EXPECT_NE(gMiniGameManager.CurrentGame(), nullptr);
}

TEST_F(MiniGameFlowTest, BackReturnsThroughTheStackThenLeavesForTheGameSelect) {
    gMiniGameManager.FlowInit();
    gMiniGameManager.SetFlowNumHumanPlayers(1);
    gMiniGameManager.GoToNextStateInFlow();
    TakeCommands();

    // Going back takes the previous menu off the stack, so the depth falls from 1 to 0.
    gMiniGameManager.GoBackInFlow();
    EXPECT_EQ(flow.CurrentState(), eMiniGameFlowState_SelectNumPlayers);
    EXPECT_EQ(flow.BackStackDepth(), 0u);
    EXPECT_EQ(TakeCommands(), std::vector<std::string>{"switch SelectNumPlayers.fng"});
    gMiniGameManager.GoToNextStateInFlow();  // the restored next step leads forward again
    EXPECT_EQ(flow.CurrentState(), eMiniGameFlowState_SelectMiniGame);
    // Back at the first menu with an empty stack, where one more step back has nowhere to go but
    // out.
    gMiniGameManager.GoBackInFlow();
    TakeCommands();

    gMiniGameManager.GoBackInFlow();
    EXPECT_EQ(TakeCommands(), std::vector<std::string>{"switch game_select_KPW.fng"});
    EXPECT_EQ(gVantor.m_State, Vantor::FRONTEND);
    EXPECT_FALSE(gMiniGameManager.mbIsMinigameOnlyMode);
    EXPECT_FALSE(gMiniGameManager.mData.mbInMiniGame);
}

TEST_F(MiniGameFlowTest, QuitFromARunningGameGoesToTheChoiceAtOnce) {
    EnterAndPickTheGame(4);
    // Drops the commands of the way in, so that only those of the quit are compared below.
    TakeCommands();
    ASSERT_NE(gMiniGameManager.CurrentGame(), nullptr);

    gMiniGameManager.ExitMiniGame(false);  // as the pause menu does, before the quit
    // The flow moves within this call and needs no update to see that the game is gone.
    gMiniGameManager.QuitToQuitStateInFlow();
    EXPECT_EQ(flow.CurrentState(), eMiniGameFlowState_SelectMiniGame);
    EXPECT_EQ(TakeCommands(), std::vector<std::string>{"push SelectMiniGame.fng"});
    EXPECT_EQ(FrontEndMusicStarts(), 1);
    // There is still no current game, yet the flow is no longer in PlayGame, so it must not push
    // the menu or start the music a second time.
    gMiniGameManager.FlowUpdate(&now);
    EXPECT_EQ(flow.CurrentState(), eMiniGameFlowState_SelectMiniGame) << "nothing more once there";

    gMiniGameManager.SetFlowMiniGame(eMiniGame_SchoolTax);
    gMiniGameManager.GoToNextStateInFlow();
    EXPECT_EQ(flow.CurrentState(), eMiniGameFlowState_PlayGame) << "the next step is the single play's";
}

TEST_F(MiniGameFlowTest, AGameThatCannotLaunchReturnsToTheChoice) {
    gMiniGameManager.FlowInit();
    gMiniGameManager.SetFlowNumHumanPlayers(1);
    gMiniGameManager.GoToNextStateInFlow();
    // SetUp registered this game with an empty entry, so the launch creates nothing.
    gMiniGameManager.SetFlowMiniGame(eMiniGame_DoctorsFee);  // not registered here
    gMiniGameManager.GoToNextStateInFlow();
    EXPECT_EQ(gMiniGameManager.CurrentGame(), nullptr);
    // A game that never started looks to the flow like one that has ended, so the same path leads
    // back to the choice.
    gMiniGameManager.FlowUpdate(&now);
    EXPECT_EQ(flow.CurrentState(), eMiniGameFlowState_SelectMiniGame);
}

}  // namespace
