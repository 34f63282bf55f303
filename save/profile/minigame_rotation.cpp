/*
 * Builds the order in which a profile plays its minigames. RandomiseMinigameOrder starts from the
 * plain order 0, 1, 2 and so on, makes 190 candidates by random swaps, and stores a candidate only
 * if NoNeighbourOfOneKind accepts it.
 */
#include "foundation/maths/rand_table.h"
#include "framework/clocks/clocks.h"
#include "game/rules/services/minigame_services.h"
#include "game/rules/vantor_profile.h"

namespace minigame_rotation_detail {

constexpr int kCandidates = 190;
constexpr int kSwapsPerCandidate = 3;
// Just under the twelve games, so that a draw of 1.0 still gives index 11. It has to be changed by
// hand with the number of games.
constexpr float kIndexScale = 11.9999f;

bool NoNeighbourOfOneKind(const std::int32_t (&order)[eMiniGame_NumGames]) {
    for (int i = 0; i < eMiniGame_NumGames; ++i) {
        // The first entry is compared with the last, so the rule also holds where the order wraps
        // round.
        const int before = i == 0 ? eMiniGame_NumGames - 1 : i - 1;
        if (kaeMiniGameTypes[order[i]] == kaeMiniGameTypes[order[before]]) {
            return false;
        }
    }
    return true;
}

}  // namespace minigame_rotation_detail

static_assert(cVantorProfile::MiniGameData::kNumMiniGames == eMiniGame_NumGames);

void cVantorProfile::MiniGameData::RandomiseMinigameOrder() {
    using namespace minigame_rotation_detail;
    for (std::int32_t i = 0; i < kNumMiniGames; ++i) {
        m_MiniGamePlayOrder[i] = i;
    }
    m_CurrentMiniGameIndex = 0;
    // Seeded by the real-time clock in milliseconds: two orders made at the same moment are the same.
    RandTablePos =
        static_cast<std::uint32_t>(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_REAL].mTicks / 3) & RandTableMask;
    // Each candidate starts from the last accepted order, or from the plain one while none has
    // passed. Swaps keep every game in the order exactly once.
    for (int candidate = 0; candidate < kCandidates; ++candidate) {
        std::int32_t order[kNumMiniGames];
        for (std::int32_t i = 0; i < kNumMiniGames; ++i) {
            order[i] = m_MiniGamePlayOrder[i];
        }
        for (int swap = 0; swap < kSwapsPerCandidate; ++swap) {
            const auto i = static_cast<std::int32_t>(kIndexScale * NextRand01());
            const auto j = static_cast<std::int32_t>(kIndexScale * NextRand01());
            const std::int32_t held = order[i];
            order[i] = order[j];
            order[j] = held;
        }
        if (NoNeighbourOfOneKind(order)) {
            for (std::int32_t i = 0; i < kNumMiniGames; ++i) {
                m_MiniGamePlayOrder[i] = order[i];
            }
        }
    }
}
