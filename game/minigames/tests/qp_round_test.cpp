// The quick-play simulator's mini-game round against the real manager: it waits while the game runs and
// takes the game's places as the dice-pick order; a game that is not built leaves the default order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "foundation/memory/allocator.h"
#include "framework/clocks/clocks.h"
#include "frontend/engine/feng/fe_package.h"
#include "game/minigames/manager/minigame_manager.h"
#include "game/rules/tests/qp_test_support.h"
#include "platform/os/os_report.h"

namespace {

// Plays one quick-play round on a simulator table while the global manager runs a stub game, then
// reads the dice-pick order the table ends up with. The heap gives the manager its memory, and the
// stub reports its places on its third update. Each frame updates the manager before the
// simulator, so the simulator sees the game's latest state. The manager and the game clock outlive
// the test, so it sets the clock back to 0 and clears the allocator and the registration at the
// end.
class HostHeap : public QV::Allocator::ITaggedAllocator {
public:
    void* Alloc(std::size_t size, const char*, unsigned int) override { return std::aligned_alloc(16, Round(size)); }
    void* Alloc(std::size_t size, const char*, unsigned int, unsigned int, unsigned int) override {
        return std::aligned_alloc(16, Round(size));
    }
    void* Alloc(std::size_t size, const QV::TagValuePair*) override { return std::aligned_alloc(16, Round(size)); }
    void Free(void* block, std::size_t) override { std::free(block); }
    // The heap is a local of the test, so references are not counted and Release destroys nothing.
    int AddRef() override { return 1; }
    int Release() override { return 1; }

private:
    // std::aligned_alloc wants a size that is a multiple of the alignment, so sizes go up to the
    // next 16: 20 becomes 32, and 32 stays 32.
    static std::size_t Round(std::size_t size) { return (size + 15) / 16 * 16; }
};

FEPackage gPackage;

// Finishes on its third update: seat 2 first, seat 0 second, seat 3 third, seat 1 last.
class RaceGame : public cMiniGameBase {
public:
    void Create(std::uint8_t numPlayers, bool* humans) override {
        cMiniGameBase::Create(numPlayers, humans);
        mpFEngScreen = &gPackage;
    }
    void Update(const cTime*) override {
        // Equality, not >=, keeps the results and the exit to one update even if the game is
        // updated again during its fade.
        if (++mUpdates == 3) {
            // Indexed by seat, holding the zero-based place. The pick order is the inverse: {1, 3,
            // 0, 2} reads back as seats 2, 0, 3, 1.
            const std::uint8_t places[4] = {1, 3, 0, 2};
            for (std::uint8_t p = 0; p < 4; ++p) {
                SetResult({}, p, places[p]);
            }
            FillOutMiniGameManagerResults();
            ExitGame();  // the manager's exit fade
        }
    }
    int mUpdates = 0;
};

std::vector<std::int32_t> PickOrder(const Vant::cVNQPGameState& state) {
    return std::vector<std::int32_t>(state.m_iDicePickOrder, state.m_iDicePickOrder + 4);
}

TEST(QuickPlayRoundWithManager, TakesTheFinishedGamesPlacesOrTheDefaultOrder) {
    const Host::ReportCapture quiet;
    HostHeap heap;
    gMiniGameManager.SetAllocator(&heap);
    gMiniGameManager.SetStreamCalls({[](std::int32_t, const char*) { return 1; }, [](std::int32_t) { return 1; }});
    // Clearing every slot first leaves only the game registered below, which the launch of an
    // unbuilt game further down relies on.
    for (int g = 0; g < eMiniGame_NumGames; ++g) {
        cMiniGameManager::RegisterMiniGame(static_cast<eMiniGame>(g), {});
    }
    cMiniGameManager::RegisterMiniGame(eMiniGame_AdvanceToGo, MiniGameClassInfoOf<RaceGame>());
    ScopedService<iMiniGameServices> slot(&gMiniGameManager);

    qp_test::QPTable table(Vant::eVNQP_SuperQuick);
    table.rules.mMinigamesActive = 1;
    // The previous round's places are left behind; the launch starts from the default order.
    const std::uint8_t stale[4] = {3, 2, 1, 0};
    std::copy(stale, stale + 4, gMiniGameManager.GetManager().mau8ResultIndicesForPlayer);
    gMiniGameManager.LaunchMiniGame(eMiniGame_AdvanceToGo);
    table.state.SetState(Vant::eVNQP_MiniGameMode);
    const cTime now(0);
    for (int frame = 0; frame < 2; ++frame) {
        gMiniGameManager.Update(&now);
        table.sim.Update();
        ASSERT_EQ(table.state.GetCurrentState(), Vant::eVNQP_MiniGameMode) << "waits while the game runs";
    }
    gMiniGameManager.Update(&now);
    table.sim.Update();
    EXPECT_EQ(table.state.GetCurrentState(), Vant::eVNQP_MiniGameMode) << "the game stays through its fade";
    // The fade is ended by moving the game clock, not by more frames; 1500 is half a second at
    // 3000 ticks a second.
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(1500);
    gMiniGameManager.Update(&now);
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(0);
    EXPECT_EQ(gMiniGameManager.CurrentGame(), nullptr);
    table.sim.Update();
    EXPECT_EQ(PickOrder(table.state), (std::vector<std::int32_t>{2, 0, 3, 1}));

    std::copy(stale, stale + 4, gMiniGameManager.GetManager().mau8ResultIndicesForPlayer);
    gMiniGameManager.LaunchMiniGame(eMiniGame_DoctorsFee);  // not built
    table.state.SetState(Vant::eVNQP_MiniGameMode);
    table.sim.Update();
    EXPECT_EQ(PickOrder(table.state), (std::vector<std::int32_t>{0, 1, 2, 3}));

    // The manager is global and the heap is not, so the pointer must go before the heap does.
    gMiniGameManager.SetAllocator(nullptr);
    cMiniGameManager::RegisterMiniGame(eMiniGame_AdvanceToGo, {});
}

}  // namespace
