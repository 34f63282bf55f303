/*
 * Works out the ballot game's numbers from its arguments alone and keeps no state. For dealing,
 * TotalBallots gives the figure that BallotShares then splits by WealthFactor. Positions are
 * measured from the screen's centre with y growing downward, odd players on the right and players
 * 2 and 3 at the bottom.
 */
#include "game/minigames/electedchairperson/electedchairperson_rules.h"

#include "foundation/maths/float_convert.h"

namespace ElectedChairperson {

namespace {

[[nodiscard]] bool IsOdd(const std::uint32_t player) {
    return (player & 1u) != 0;
}
[[nodiscard]] bool IsBottom(const std::uint32_t player) {
    return player == 2 || player == 3;
}
[[nodiscard]] bool IsWide(const float screenWidth) {
    return screenWidth > 960.0f;
}

}  // namespace

float WealthFactor(const eMiniGameWealth wealth) {
    switch (wealth) {
        case eMiniGameWealth_Richest:
            return 0.9f;
        case eMiniGameWealth_Rich:
            return 1.0f;
        case eMiniGameWealth_Average:
            return 1.1f;
        case eMiniGameWealth_Poor:
            return 1.2f;
        default:
            return 1.0f;
    }
}

std::int32_t TotalBallots(const float (&lastBallotTimes)[kLanes]) {
    std::int32_t total = 0;
    for (std::uint32_t k = 0; k < kLanes; ++k) {
        const float life = kBallotLifeSpans[k];
        // One ballot per fifth of a life span, until a life span plus one second is left. Lane 0
        // gives (26 - 3.1) / 0.42 = 54.5, so 54 - 1 = 53; lanes 1 and 2 give 38 and 82, 173 in
        // all.
        total += TruncateToInt32((lastBallotTimes[k] - (1.0f + life)) / (life / 5.0f)) - 1;
    }
    return total;
}

void BallotShares(const std::int32_t total, const eMiniGameWealth (&wealth)[4], const std::uint32_t numPlayers,
                  std::int32_t (&shares)[4]) {
    float sum = 0.0f;
    for (std::uint32_t p = 0; p < 4 && p < numPlayers; ++p) {
        sum += WealthFactor(wealth[p]);
    }
    for (std::uint32_t p = 0; p < 4; ++p) {
        // Truncation can leave the shares short of the total: 173 over factors 0.9, 1.0, 1.1 and
        // 1.2 gives 37, 41, 45 and 49, which is 172. The test on sum avoids dividing by zero when
        // nobody plays.
        shares[p] = p < numPlayers && sum > 0.0f
                        ? TruncateToInt32(static_cast<float>(total) * WealthFactor(wealth[p]) / sum)
                        : 0;
    }
}

FEVector3 BoxPosition(const std::uint32_t player, const float screenWidth) {
    const float x = screenWidth / 2.0f - 120.0f;
    const float y = 360.0f - 105.0f;
    return {IsOdd(player) ? x : -x, IsBottom(player) ? y : -y, kBoxZ};
}

FEVector3 ScorePosition(const std::uint32_t player, const float screenWidth) {
    const FEVector3 box = BoxPosition(player, screenWidth);
    const float toCentre = IsWide(screenWidth) ? 60.0f : 46.0f;
    return {IsOdd(player) ? box.x - toCentre : box.x + toCentre, box.y, 20.0f};
}

FEVector3 ResultPosition(const std::uint32_t player, const float screenWidth) {
    const float x = IsWide(screenWidth) ? 460.0f : 314.0f;
    return {IsOdd(player) ? x : -x, IsBottom(player) ? 250.0f : -250.0f, 30.0f};
}

std::uint32_t PlaceOf(const std::uint32_t player, const cResultEntry* entries, const std::uint32_t count) {
    const cResultEntry* own = nullptr;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (entries[i].player == player) {
            own = &entries[i];
        }
    }
    if (own == nullptr) {
        return 0;
    }
    std::uint32_t place = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const cResultEntry& other = entries[i];
        // Counts the entries that beat this one. With 5, 5 and 3 ballots for players 0, 1 and 2,
        // player 1 is placed 0, player 0 is placed 1 and player 2 is placed 2.
        if (other.ballots > own->ballots || (other.ballots == own->ballots && other.player > player)) {
            ++place;
        }
    }
    return place;
}

}  // namespace ElectedChairperson
