// The receiver of the achievements players earn in a game: per controller, which of the 36 have been
// earned, and the unlocks of the current frame.
#pragma once
#include <cstdint>

namespace Vant {

class cVNAchievementManager {
public:
    static constexpr int kControllers = 4;
    static constexpr int kAchievements = 36;
    static constexpr int kMaxWaiting = 4;  // the queue has five entries; four are used

    struct sWaitingUnlocks {
        std::int32_t gamerIndex;    // controller
        std::uint32_t achievement;  // 1 to 36
    };

    void Init();
    void Deinit() {}
    // Empties the queue of the frame.
    void Update();
    // Queues the achievement for the controller of the player (of player 0 when flag is set), once per
    // controller and at most four a frame; ignored for a controller that is not tracked.
    void TriggerAchievement(std::int32_t player, std::uint32_t achievement, bool flag);

    sWaitingUnlocks m_WaitingUnlocks[5] = {};
    std::int32_t m_NumWaitingUnlocks = 0;
    bool m_bPlayerInitialised[kControllers] = {};
    bool m_bAchievementUnlocked[kControllers][kAchievements] = {};
};

extern cVNAchievementManager gAchievementManager;

}  // namespace Vant
