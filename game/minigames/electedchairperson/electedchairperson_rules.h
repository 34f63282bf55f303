// The ballot game's rules apart from its objects: how many ballots each player is dealt, who is dealt the
// next one, where the boxes, scores and results stand, and the finishing order.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_maths.h"
#include "game/minigames/base/minigame_base.h"

namespace ElectedChairperson {

inline constexpr std::uint32_t kLanes = 3;
inline constexpr std::uint32_t kBallotsPerRow = 10;
inline constexpr float kGameSeconds = 26.0f;
// Seconds a ballot takes to cross the screen in each lane.
inline constexpr float kBallotLifeSpans[kLanes] = {2.1f, 2.8f, 1.4f};
// The clock's reading each lane counts its first ballot from.
inline constexpr float kFirstBallotTimes[kLanes] = {26.0f, 26.0f, 25.7f};
inline constexpr float kLaneSpacing = 150.0f;
inline constexpr float kLaneEndFraction = 0.6f;  // of the screen width, off screen
inline constexpr float kBallotZ = 60.0f;
inline constexpr float kBoxZ = 25.0f;
inline constexpr float kInBoxZ = 53.0f;
inline constexpr float kBoxFrontZ = 52.0f;
inline constexpr float kTargetBand = 400.0f;  // a computer only goes for ballots within this of the centre

// The share of the ballots a wealth is dealt; poorer players are dealt more.
[[nodiscard]] float WealthFactor(eMiniGameWealth wealth);

// Ballots the lanes issue over the game, from the times their counts start at.
[[nodiscard]] std::int32_t TotalBallots(const float (&lastBallotTimes)[kLanes]);

// Each taking player's share of total, by wealth; players beyond numPlayers get none.
void BallotShares(std::int32_t total, const eMiniGameWealth (&wealth)[4], std::uint32_t numPlayers,
                  std::int32_t (&shares)[4]);

// The player dealt the next ballot, with odds in proportion to what each still has to be dealt (remaining,
// 0 for absent players); once nothing remains, a uniform choice. draw returns fractions in [0, 1].
template <typename Draw>
[[nodiscard]] std::uint32_t WhoGetsNextBallot(const std::int32_t (&remaining)[4], const std::uint32_t numPlayers,
                                              Draw&& draw) {
    const auto uniform = [&] { return static_cast<std::uint32_t>((static_cast<float>(numPlayers) - 0.01f) * draw()); };
    const std::int32_t total = remaining[0] + remaining[1] + remaining[2] + remaining[3];
    if (total <= 0) {
        return uniform();
    }
    auto e = static_cast<std::int32_t>((static_cast<float>(total) - 0.01f) * draw());
    for (std::uint32_t p = 0; p < 4; ++p) {
        if (e < remaining[p]) {
            return p;
        }
        e -= remaining[p];
    }
    return uniform();
}

// The centre of a player's box: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
[[nodiscard]] FEVector3 BoxPosition(std::uint32_t player, float screenWidth);
// Where a player's score stands: beside the box, toward the screen's centre.
[[nodiscard]] FEVector3 ScorePosition(std::uint32_t player, float screenWidth);
// Where a player's result is shown: the player's corner.
[[nodiscard]] FEVector3 ResultPosition(std::uint32_t player, float screenWidth);

struct cResultEntry {
    std::uint32_t player = 0;
    std::int32_t ballots = 0;
};
// The player's place among the entries: more ballots first, equal counts to the higher index.
[[nodiscard]] std::uint32_t PlaceOf(std::uint32_t player, const cResultEntry* entries, std::uint32_t count);

}  // namespace ElectedChairperson
