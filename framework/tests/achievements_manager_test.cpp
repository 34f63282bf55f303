/*
 * Checks which achievement triggers reach the manager's waiting queue, using a fake input service
 * that maps players to controllers. Each test installs its service before building and
 * initialising a manager, then marks controllers as tracked by writing the manager's fields
 * directly. The queue and the earned flags are read back after the triggers.
 */
#include "framework/achievements/achievement_manager.h"

#include <gtest/gtest.h>

#include "foundation/core/service.h"
#include "framework/services/input_services.h"

namespace achievements_manager_test {

// Player p plays on controller 3 - p; player 3 has none.
class FakeInput final : public iInputServices {
public:
    void InputManagerInit() override {}
    void InputManagerUpdate() override {}
    void StopAllRumble() override {}
    // The reversed mapping keeps player and controller numbers apart: player 0 is on controller 3
    // and player 1 on controller 2, so mixing the two up fails the checks below.
    int GetControllerIndexFromPlayerIndex(int player) const override { return player < 3 ? 3 - player : -1; }
    bool HardStopMotor(int) override { return false; }
    void SpeakerStopAllSounds() override {}
};

TEST(Achievements, NothingIsQueuedWhileNoControllerIsTracked) {
    FakeInput input;
    ScopedService<iInputServices> scoped(&input);
    Vant::cVNAchievementManager m;
    m.Init();
    for (std::int32_t player = -1; player <= 4; ++player) {
        for (std::uint32_t a = 0; a <= 37; ++a) {
            m.TriggerAchievement(player, a, false);
            m.TriggerAchievement(player, a, true);
        }
    }
    EXPECT_EQ(m.m_NumWaitingUnlocks, 0);
    for (const auto& controller : m.m_bAchievementUnlocked) {
        for (const bool unlocked : controller) {
            EXPECT_FALSE(unlocked);
        }
    }
}

TEST(Achievements, TrackedControllerQueuesEachAchievementOnceAndFourAFrame) {
    FakeInput input;
    ScopedService<iInputServices> scoped(&input);
    Vant::cVNAchievementManager m;
    m.Init();
    // The index is a controller, not a player.
    m.m_bPlayerInitialised[3] = true;  // player 0
    m.m_bPlayerInitialised[2] = true;  // player 1

    m.TriggerAchievement(0, 36, false);
    m.TriggerAchievement(0, 36, false);  // already earned on controller 3
    m.TriggerAchievement(3, 1, false);   // no controller
    m.TriggerAchievement(3, 2, true);    // flag: player 0's controller
    m.TriggerAchievement(1, 36, false);  // another controller earns it too
    // Of five triggers, the repeat and the one from player 3 add nothing, which leaves three.
    ASSERT_EQ(m.m_NumWaitingUnlocks, 3);
    EXPECT_EQ(m.m_WaitingUnlocks[0].gamerIndex, 3);
    EXPECT_EQ(m.m_WaitingUnlocks[0].achievement, 36u);
    EXPECT_EQ(m.m_WaitingUnlocks[1].achievement, 2u);
    EXPECT_EQ(m.m_WaitingUnlocks[2].gamerIndex, 2);

    m.TriggerAchievement(0, 5, false);
    m.TriggerAchievement(0, 6, false);  // a fifth in one frame is dropped and stays unearned
    EXPECT_EQ(m.m_NumWaitingUnlocks, 4);
    EXPECT_FALSE(m.m_bAchievementUnlocked[3][5]);

    // Update empties the queue, so achievement 6, dropped above without being marked as earned,
    // can now be queued.
    m.Update();
    EXPECT_EQ(m.m_NumWaitingUnlocks, 0);
    m.TriggerAchievement(0, 6, false);
    EXPECT_EQ(m.m_NumWaitingUnlocks, 1);
}

TEST(Achievements, WithoutInputServiceEverythingIsIgnored) {
    ScopedService<iInputServices> scoped(nullptr);
    Vant::cVNAchievementManager m;
    m.Init();
    // With controller 0 marked as tracked, missing tracking cannot be the reason that nothing is
    // queued.
    m.m_bPlayerInitialised[0] = true;
    m.TriggerAchievement(0, 1, false);
    EXPECT_EQ(m.m_NumWaitingUnlocks, 0);
}

}  // namespace achievements_manager_test
