// The stocking game launched through the manager with the demo disc's packages: computer players filling
// their stockings, where a let-go present goes, what a hand can grab, the stuck present, and time-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "foundation/maths/rand_table.h"
#include "game/minigames/christmasfund/christmasfund_sounds.h"
#include "game/minigames/christmasfund/minigame_christmasfund.h"
#include "game/minigames/tests/minigame_launch_fixture.h"

namespace {

constexpr const char* kChristmasFundFolder = "christmasfund";
using Stocking = cMGComponentChristmasFundPerPlayer;

// Every test launches the game through the manager, then moves it on with Step and reads the game,
// its stockings and its presents directly. Tests that need a special situation write the fill or
// the present's fields themselves between steps, so the next Step acts on them.
class ChristmasFundGameTest : public MiniGameLaunchTest {
protected:
    // count players, the first humans of them human, every one of the given wealth, loaded and past the
    // screens and the countdown.
    cMiniGameChristmasFund* Launch(const std::uint8_t count, const std::uint8_t humans, const eMiniGameWealth wealth) {
        // The player count, human flags and wealth are set before LaunchMiniGame, because each
        // stocking's size and target come from the wealth. All four slots are written even when
        // count is smaller. With Launch(3, 0, ...) p < 0 is never true, so every player is a
        // computer.
        manager.mData.mu8NumPlayers = count;
        manager.mbIsMinigameOnlyMode = true;
        for (std::uint8_t p = 0; p < 4; ++p) {
            manager.mData.mabIsPlayerHuman[p] = p < humans;
            manager.maeMinigameModeWealth[p] = wealth;
        }
        manager.LaunchMiniGame(eMiniGame_ChristmasFund);
        auto* game = dynamic_cast<cMiniGameChristmasFund*>(manager.CurrentGame());
        // EXPECT is used here because gtest's ASSERT can only return from a void function. Null
        // goes back to the caller instead, and each test asserts on it before touching the game.
        EXPECT_NE(game, nullptr);
        if (game == nullptr) {
            return nullptr;
        }
        LoadOwn(*game, kChristmasFundFolder, cMiniGameChristmasFund::kPackage);
        LoadFramework(*game, kChristmasFundFolder, cMiniGameChristmasFund::kIntroPackage,
                      cMiniGameChristmasFund::kEndStatesPackage);
        Load(game->m_TimerComponent, "common", "TimerComponent.fng");
        // Only the first count players are asked for a stocking. Each one needs three packages:
        // its own, its pointer's and its control prompt's.
        for (std::uint32_t p = 0; p < count; ++p) {
            Stocking* stocking = game->PerPlayer(p);
            EXPECT_NE(stocking, nullptr);
            Load(*stocking, kChristmasFundFolder, Stocking::kPackage);
            Load(stocking->m_PointerComponent, kChristmasFundFolder, Stocking::kPointerPackage);
            Load(stocking->m_ControlPromptsComponent, "common", "PushWiimoteDownWii.fng");
        }
        PassScreens(*game, kChristmasFundFolder, cMiniGameChristmasFund::kInstructionPackage);
        RunUntil(*game, eMiniGameFrameworkState_Update, 20 * 10);
        return game;
    }
    void Step() {
        manager.Render();
        Frame();
    }
    // A present carried to the mouth of player's stocking and let go by holder.
    static void DropAt(cMiniGameChristmasFund& game, Present& present, const std::uint32_t player,
                       const std::uint32_t holder) {
        // Sets by hand the fields a real carry would leave behind: grabbed before, idle again, and
        // still marked with its last holder. No pointer takes part. Player and holder are separate
        // so that a test can drop one player's present over another's stocking.
        const FEVector3 mouth = game.PerPlayer(player)->LandAreaCentre();
        present.m_BeenGrabbedBefore = true;
        present.m_PlayerIndex = holder;
        present.m_State = EPS_Idle;
        present.SetPosition(FEVector3{mouth.x, mouth.y, 50.0f});
    }
};

TEST_F(ChristmasFundGameTest, ComputersFillTheirStockingsAndTheLastOneIsStopped) {
    // Cleared before the launch so that the sound counts at the end cover this game alone.
    gSoundRecording.Reset();
    cMiniGameChristmasFund* game = Launch(3, 0, eMiniGameWealth_Poor);
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(manager.mbInvalidFEngObjectRequested) << "the game names an object its packages lack";
    for (std::uint32_t p = 0; p < 3; ++p) {
        EXPECT_EQ(game->PerPlayer(p)->m_Fill.midSections, 2u);
        EXPECT_EQ(game->PerPlayer(p)->m_Fill.target, 30000.0f);
    }
    std::vector<std::uint32_t> finishedOrder;
    bool stuck = false;
    // Runs at most 800 steps, and stops sooner once the game leaves the Update state. The assert
    // after the loop tells a finished game from one that ran out of steps.
    for (int frame = 0; frame < 20 * 40 && game->meMiniGameFrameworkState == eMiniGameFrameworkState_Update; ++frame) {
        Step();
        for (std::uint32_t p = 0; p < 3; ++p) {
            // Latched on every step, since a present is stuck only for a while and a look after
            // the loop could miss it.
            stuck = stuck || game->PerPlayer(p)->m_BeatingDownPresent;
            // Each player is added once, on the first step its finished flag is seen. Two players
            // finishing within one step are added in index order.
            if (game->m_aChristmasFundPerPlayerFinished[p] &&
                std::find(finishedOrder.begin(), finishedOrder.end(), p) == finishedOrder.end()) {
                finishedOrder.push_back(p);
            }
        }
    }
    ASSERT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_WaitForExit);
    ASSERT_EQ(finishedOrder.size(), 3u);
    EXPECT_TRUE(stuck) << "each filling present sticks first";
    const Stocking* last = game->PerPlayer(finishedOrder[2]);
    EXPECT_TRUE(game->PerPlayer(finishedOrder[0])->m_Succeeded);
    EXPECT_TRUE(game->PerPlayer(finishedOrder[1])->m_Succeeded);
    EXPECT_FALSE(last->m_Succeeded) << "stopped once two stockings are full";
    EXPECT_TRUE(last->m_ForcedToFinish);
    // One such sound for each of the two full stockings; the player who was stopped adds none.
    EXPECT_EQ(gSoundRecording.CountPlayed(Sounds::SFX::Minigame::g_Safe), 2);
    EXPECT_GE(gSoundRecording.CountPlayed(Sounds::SFX::Minigame::ChristmasFund::g_ParcelPop), 2);
    // Places are indexed by player, not by rank. A finishing order of 2, 0, 1 needs places[2] = 0,
    // places[0] = 1 and places[1] = 2.
    const std::vector<int> places = Places();
    for (std::uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(places[finishedOrder[k]], static_cast<int>(k));
    }
}

TEST_F(ChristmasFundGameTest, ALetGoPresentFallsIntoTheStockingBelowItAndOnlyFreePresentsAreGrabbed) {
    cMiniGameChristmasFund* game = Launch(2, 2, eMiniGameWealth_Richest);
    ASSERT_NE(game, nullptr);
    Present& present = game->m_Presents[3];
    // Player 0 was the holder but the present hangs over player 1's stocking, so the index must
    // change from 0 to 1 and only player 1's fill may grow.
    DropAt(*game, present, 1, 0);
    Step();
    EXPECT_EQ(present.m_State, EPS_Collecting);
    EXPECT_EQ(present.m_PlayerIndex, 1u) << "it goes to the stocking it is over";
    for (int frame = 0; frame < 20 && present.m_State != EPS_Collected; ++frame) {
        Step();
    }
    EXPECT_EQ(present.m_State, EPS_Collected);
    EXPECT_GT(game->PerPlayer(1)->m_Fill.sum, 0.0f);
    EXPECT_EQ(game->PerPlayer(0)->m_Fill.sum, 0.0f);
    EXPECT_EQ(game->m_uNumPresentsLeft, ChristmasFund::kNumPresents - 1);

    // A present another hand holds is not taken: the hand closes on nothing.
    cMGComponentChristmasFundPointer& hand = game->PerPlayer(0)->m_PointerComponent;
    Present& held = game->m_Presents[7];
    // Marks the present as held by player 1 without using that player's pointer. Player 0's press
    // must then leave the owner alone.
    held.m_State = EPS_Grabbed;
    held.m_PlayerIndex = 1;
    hand.OnPointerBtnDown(&held, cMGComponentPointer::EPB_Accept, true);
    EXPECT_FALSE(hand.m_HandOpen);
    EXPECT_EQ(hand.m_pPresentGrabbed, nullptr);
    EXPECT_EQ(held.m_PlayerIndex, 1u);
    // The hand closed on nothing, so it is let go before the next press is tried.
    hand.OnPointerBtnUp(nullptr, cMGComponentPointer::EPB_Accept, true);
    Present& free = game->m_Presents[8];
    hand.OnPointerBtnDown(&free, cMGComponentPointer::EPB_Accept, true);
    // A successful grab is recorded on both sides: the hand points at the present, and the present
    // holds the grabbed state and the player's index. All three must agree.
    EXPECT_EQ(hand.m_pPresentGrabbed, &free);
    EXPECT_EQ(free.m_State, EPS_Grabbed);
    EXPECT_EQ(free.m_PlayerIndex, 0u);
}

TEST_F(ChristmasFundGameTest, OnlyThePresentThatWouldOverfillSticksAndIsShakenIn) {
    cMiniGameChristmasFund* game = Launch(3, 3, eMiniGameWealth_Poor);
    ASSERT_NE(game, nullptr);
    Stocking* stocking = game->PerPlayer(0);
    Present& exact = game->m_Presents[13];
    // Leaves room for exactly this present, so sum plus area equals the target. Only a sum above
    // the target makes a present stick.
    stocking->m_Fill.sum = stocking->m_Fill.target - exact.Area();
    DropAt(*game, exact, 0, 0);
    for (int frame = 0; frame < 20 && exact.m_State != EPS_Collected; ++frame) {
        Step();
        // Checked inside the loop because a present that stuck and then came free would still end
        // as collected.
        ASSERT_NE(exact.m_State, EPS_BeatingDown) << "reaching the target exactly does not stick";
    }
    EXPECT_EQ(exact.m_State, EPS_Collected);
    EXPECT_TRUE(stocking->HasReachedRankTarget());

    Stocking* other = game->PerPlayer(1);
    Present& over = game->m_Presents[14];  // one of the smallest
    // One unit less room than the present needs: sum plus area comes to the target plus 1, which
    // is enough to stick.
    other->m_Fill.sum = other->m_Fill.target - over.Area() + 1.0f;
    DropAt(*game, over, 1, 1);
    for (int frame = 0; frame < 20 && over.m_State != EPS_BeatingDown; ++frame) {
        Step();
    }
    ASSERT_EQ(over.m_State, EPS_BeatingDown);
    EXPECT_TRUE(other->m_BeatingDownPresent);
    EXPECT_FALSE(other->m_PointerComponent.m_PointerVisible);
    // With no shake given, ten steps must leave the height exactly the same, so time alone does
    // not free the present.
    const float stuckAt = over.GetPosition().y;
    for (int frame = 0; frame < 10; ++frame) {
        Step();
    }
    EXPECT_EQ(over.GetPosition().y, stuckAt) << "it waits for a shake";
    // The sign flips on every step because a shake is a reversal of the previous movement; a
    // steady 3.0 would not count as one. The delta is written anew before each Step.
    for (int frame = 0; frame < 20 * 5 && over.m_State == EPS_BeatingDown; ++frame) {
        // The remote swung to and fro.
        other->m_ShakeComponent.mvDelta = cVector(frame % 2 == 0 ? 3.0f : -3.0f, 0.0f, 0.0f, 0.0f);
        Step();
    }
    EXPECT_EQ(over.m_State, EPS_Collected);
    EXPECT_EQ(other->m_Fill.sum, other->m_Fill.target) << "capped at the target";
}

TEST_F(ChristmasFundGameTest, AtTimeOutEveryoneStillPlayingIsRankedInPlayerOrder) {
    cMiniGameChristmasFund* game = Launch(4, 4, eMiniGameWealth_Average);
    ASSERT_NE(game, nullptr);
    // All four players are human and get no input, so nobody fills a stocking and the game ends by
    // time alone. They finish together, and the tie goes to the lower index.
    RunUntil(*game, eMiniGameFrameworkState_WaitForExit, 20 * 32);
    EXPECT_EQ(Places(), (std::vector<int>{0, 1, 2, 3}));
    for (std::uint32_t p = 0; p < 4; ++p) {
        // Finished and succeeded are separate flags: time-out sets the first and leaves the second
        // false.
        EXPECT_TRUE(game->m_aChristmasFundPerPlayerFinished[p]);
        EXPECT_FALSE(game->PerPlayer(p)->m_Succeeded);
    }
}

}  // namespace
