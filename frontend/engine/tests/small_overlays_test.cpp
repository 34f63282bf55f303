/*
 * Steps two small overlays by hand and checks what each step leaves behind. The debug overlay is
 * taken through a reload of the localised stream: a slot is marked as holding a file, then as
 * empty, and a recording stream service shows when the load goes out. The dice overlay is
 * initialised, stepped twice with one screen and deactivated while the entries of its root group
 * are counted.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "assets/stream/slot.h"
#include "framework/services/level_stream_services.h"
#include "frontend/engine/overlays/debug_object.h"
#include "frontend/engine/overlays/dice_score.h"
#include "tests/support/quiet_level_streams.h"

namespace {

// Records the slot loads the reload asks for.
class SlotLoads final : public QuietLevelStreams {
public:
    int SlotLoad(std::int32_t slot, const char* fileName) override {
        loads.push_back(std::to_string(slot) + " " + fileName);
        return 1;
    }

    std::vector<std::string> loads;
};

TEST(DebugObjectTest, TheLocalisedStreamReloadsOnceEverySlotIsEmpty) {
    SlotLoads streams;
    ScopedService<iLevelStreamServices> installed(&streams);
    // The slot list is global, so a state written here outlives the test; it is back at ssEmpty
    // before the end.
    SOV::Slot& slot = SOV::GlobalSlotManager::It().mSlotList[7];
    FE::DebugObject debug;
    EXPECT_EQ(debug.Process(nullptr, 0), 1);
    EXPECT_EQ(debug.State(), FE::DebugObject::eState_Idle);

    debug.RequestLocalisedReload();
    slot.mSlotState = SOV::ssReady;  // still holds a file: the reload waits
    EXPECT_EQ(debug.Process(nullptr, 0), 1);
    EXPECT_EQ(debug.State(), FE::DebugObject::eState_GameLocalisedStreamUnloading);
    EXPECT_TRUE(streams.loads.empty());

    slot.mSlotState = SOV::ssEmpty;
    (void)debug.Process(nullptr, 0);
    // This must be an ASSERT, because the next line reads loads[0].
    ASSERT_EQ(streams.loads.size(), 1u);
    EXPECT_TRUE(std::string_view(streams.loads[0]).starts_with("1 Game/Localised/")) << streams.loads[0];
    // Nothing is pending on the asynchronous queue: back to idle at the next step.
    EXPECT_EQ(debug.State(), FE::DebugObject::eState_GameLocalisedStreamLoading);
    (void)debug.Process(nullptr, 0);
    EXPECT_EQ(debug.State(), FE::DebugObject::eState_Idle);
    EXPECT_EQ(streams.loads.size(), 1u);
}

TEST(DiceScoreTest, TheTotalRegistersOnTheFirstStepAndGoesWithDeactivation) {
    FE::DiceScore dice;
    dice.Initialise();
    EXPECT_TRUE(dice.IsVisible());
    EXPECT_FALSE(dice.IsRegistered());
    FE::Screen screen;
    // Initialise only makes the overlay visible. The total joins the root group in the first
    // Process, which brings the screen.
    EXPECT_EQ(dice.Process(&screen, 0), 1);
    EXPECT_TRUE(dice.IsRegistered());
    EXPECT_EQ(dice.LastScreen(), &screen);
    EXPECT_EQ(dice.RootGroup().Count(), 1u);
    EXPECT_EQ(std::u16string(dice.TotalScore().GetText()), u"0");
    EXPECT_EQ(dice.TotalScore().GetColour(), 0xFFC9C9C9u);
    (void)dice.Process(&screen, 0);
    EXPECT_EQ(dice.RootGroup().Count(), 1u);  // registered once

    dice.DeActivate();
    EXPECT_EQ(dice.RootGroup().Count(), 0u);
    EXPECT_FALSE(dice.TotalScore().IsEnabled());
}

}  // namespace
