/*
 * Computes the share game's numbers from arguments and constant tables alone. Nothing is
 * remembered between calls, so the caller keeps the score, the opening level and the used pieces.
 * For a day's graph, TargetLevel gives a level, ChoosePiece finds a piece ending near it, and
 * NextStartLevel gives the following day's opening. Levels are relative to the centre line, and
 * smaller ones are higher.
 */
#include "game/minigames/saleofstock/saleofstock_rules.h"

#include <cstdlib>
#include <utility>

namespace SaleOfStock {

std::int32_t StartingScore(const eMiniGameWealth wealth) {
    const bool known = wealth >= eMiniGameWealth_Richest && wealth <= eMiniGameWealth_Poor;
    return kanStartingStockForWealth[known ? wealth : eMiniGameWealth_Poor];
}

cDayScore ScoreDay(const std::int32_t score, const bool wasCorrect, const eStockBid bid, const eStock result,
                   const std::uint32_t day) {
    if (bid == eStockBid_None) {
        return {score, wasCorrect, false};
    }
    // A day past the last scores like the last: 50 for a right call, 5 off for a wrong one.
    const std::uint32_t d = day < kNumDays ? day : kNumDays - 1;
    // Works because down is 0 and up is 1 in both enums; their values must stay matched.
    const bool correct = static_cast<std::int32_t>(bid) == static_cast<std::int32_t>(result);
    const std::int32_t next = correct ? score + kanScorePerStockDay[d] : score - kanCostPerStockDay[d];
    // The score stops at 0: a wrong call at 3 gives -2, stored as 0.
    return {next < 0 ? 0 : next, correct, true};
}

std::int32_t RiseChance(const std::int32_t startY) {
    const std::int32_t y =
        startY < -kGraphHalfHeight ? -kGraphHalfHeight : (startY > kGraphHalfHeight ? kGraphHalfHeight : startY);
    // The lower a day opens, the more of the band lies above it, so 167 gives 100, 0 gives 50 and
    // -167 gives 0. Division truncates: -84 gives 8300 / 334, so 24.
    return (y + kGraphHalfHeight) * 100 / (2 * kGraphHalfHeight);
}

std::array<char16_t, 5> FormatChance(const std::int32_t percent) {
    std::array<char16_t, 5> text{u' ', u' ', u' ', u'%', u'\0'};
    if (percent >= 100) {
        text[0] = u'1';
        text[1] = u'0';
        text[2] = u'0';
        return text;
    }
    const std::int32_t p = percent < 0 ? 0 : percent;
    // A zero tens digit stays a space, so 7 becomes "  7%" and 45 becomes " 45%".
    if (p / 10 != 0) {
        text[1] = static_cast<char16_t>(u'0' + p / 10);
    }
    text[2] = static_cast<char16_t>(u'0' + p % 10);
    return text;
}

std::int32_t TargetLevel(const float random) {
    // Just under 335, so a random value of 1 truncates to 334 and gives 167, not 168; 0 gives -167
    // and 0.5 gives 0.
    return static_cast<std::int32_t>(334.9999f * random) - kGraphHalfHeight;
}

cPieceChoice ChoosePiece(const std::int32_t startY, const std::int32_t target, const PiecesInUse& inUse) {
    cPieceChoice fitting;
    cPieceChoice nearest;
    // Shuts out no piece that fits: its end and the target both lie in the band, at most 333
    // apart.
    std::int32_t fittingDistance = 2 * kGraphHalfHeight;
    std::int32_t nearestDistance = 0;
    for (std::int32_t row = eStock_Down; row < eStock_Count; ++row) {
        for (std::uint32_t i = 0; i < kNumPieces; ++i) {
            if (inUse[row][i]) {
                continue;
            }
            const std::int32_t distance = std::abs(startY + kaan8StockGraphEndYDelta[row][i] - target);
            const std::int32_t high = startY + kaan8StockGraphHighY[row][i];
            const std::int32_t low = startY + kaan8StockGraphLowY[row][i];
            const bool inside = high > -kGraphHalfHeight && high < kGraphHalfHeight && low > -kGraphHalfHeight &&
                                low < kGraphHalfHeight;
            // Strictly nearer, so the first of two equals wins. From 0 with target -50 and all
            // pieces unused, rising pieces 2 and 6 end at -56 and -44, both 6 away, and piece 2 is
            // taken.
            if (inside && distance < fittingDistance) {
                fittingDistance = distance;
                fitting = {static_cast<eStock>(row), i, true};
            }
            // The first unused piece gets in whatever its distance, as nearestDistance starts at
            // 0.
            if (!nearest.found || distance < nearestDistance) {
                nearestDistance = distance;
                nearest = {static_cast<eStock>(row), i, true};
            }
        }
    }
    return fitting.found ? fitting : nearest;
}

std::int32_t NextStartLevel(const std::int32_t startY, const cPieceChoice& piece) {
    if (!piece.found) {
        return startY;
    }
    const std::int32_t next = startY + kaan8StockGraphEndYDelta[piece.row][piece.index % kNumPieces];
    // Needed because a fallback piece may leave the band: 100 plus 119 is 219, held at 167.
    return next < -kGraphHalfHeight ? -kGraphHalfHeight : (next > kGraphHalfHeight ? kGraphHalfHeight : next);
}

float StackHeight(const std::int32_t score) {
    // Linear and not clamped: 25 gives about 69.4, and a score above the maximum would pass 132.
    return 70.0f * static_cast<float>(score) * krOneOverMaxPossibleScore + 62.0f;
}

std::array<std::uint32_t, 4> FinishingOrder(const std::int32_t* scores, const std::uint32_t count) {
    // With fewer than four players, the places past count keep their own index.
    std::array<std::uint32_t, 4> order{0, 1, 2, 3};
    std::array<std::int32_t, 4> score{};
    const std::uint32_t n = count < 4 ? count : 4;
    for (std::uint32_t i = 0; i < n; ++i) {
        score[i] = scores[i];
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t j = i; j < n; ++j) {
            // Equal scores are not swapped with each other, but a swap can still reorder them: 10,
            // 10, 20 ends as players 2, 1, 0.
            if (score[i] < score[j]) {
                std::swap(score[i], score[j]);
                std::swap(order[i], order[j]);
            }
        }
    }
    return order;
}

}  // namespace SaleOfStock
