// The share game's rules apart from its objects: the scores, the chances shown before a day, the choice of
// the day's graph piece, the share stacks' heights and the final order.
#pragma once
#include <array>
#include <cstdint>

#include "game/minigames/base/minigame_base.h"

enum eStockBid : std::int32_t { eStockBid_None = -1, eStockBid_Down = 0, eStockBid_Up = 1 };
enum eStock : std::int32_t { eStock_Down = 0, eStock_Up = 1, eStock_Count = 2 };

namespace SaleOfStock {

inline constexpr std::uint32_t kNumDays = 5;
inline constexpr std::uint32_t kNumPieces = 8;
inline constexpr std::int32_t kanScorePerStockDay[kNumDays] = {30, 35, 40, 45, 50};
inline constexpr std::int32_t kanCostPerStockDay[kNumDays] = {5, 5, 5, 5, 5};
inline constexpr std::int32_t kanStartingStockForWealth[eMiniGameWealth_SIZE] = {25, 29, 33, 37};
inline constexpr std::int32_t kMaxPossibleScore = 237;  // the poorest start and every day right
inline constexpr float krOneOverMaxPossibleScore = 1.0f / static_cast<float>(kMaxPossibleScore);

// The graph band: centred on kGraphCentreY, kGraphHalfHeight either side; y grows downward.
inline constexpr float kGraphCentreY = -44.0f;
inline constexpr std::int32_t kGraphHalfHeight = 167;
inline constexpr std::uint16_t ku16StockGraphDayWidth = 162;

// The pieces' end level, highest and lowest point, relative to where each starts; rows by eStock.
inline constexpr std::int8_t kaan8StockGraphEndYDelta[eStock_Count][kNumPieces] = {
    {47, 119, 61, 107, 53, 36, 92, 17}, {-106, -30, -56, -28, -84, -59, -44, -103}};
inline constexpr std::int8_t kaan8StockGraphHighY[eStock_Count][kNumPieces] = {
    {-43, -18, -62, 0, -118, -22, -87, -17}, {-115, -107, -71, -60, -84, -66, -44, -118}};
inline constexpr std::int8_t kaan8StockGraphLowY[eStock_Count][kNumPieces] = {{50, 127, 81, 109, 53, 39, 99, 58},
                                                                              {0, 24, 22, 28, 47, 58, 103, 31}};

using PiecesInUse = std::array<std::array<bool, kNumPieces>, eStock_Count>;

// A wealth outside the table counts as the poorest.
[[nodiscard]] std::int32_t StartingScore(eMiniGameWealth wealth);

struct cDayScore {
    std::int32_t score = 0;
    bool correct = false;
    bool locked = false;
};
// The day's scoring of one player; a player without a call keeps score and last day's flag.
[[nodiscard]] cDayScore ScoreDay(std::int32_t score, bool wasCorrect, eStockBid bid, eStock result, std::uint32_t day);

// The chance in percent that a day opening at startY (relative to the centre line) rises.
[[nodiscard]] std::int32_t RiseChance(std::int32_t startY);
// "   %" with the value's digits: 100 as "100%", otherwise tens (when not zero) and units right-aligned.
[[nodiscard]] std::array<char16_t, 5> FormatChance(std::int32_t percent);

// The day's target level from a 0-1 random value, in -167..167.
[[nodiscard]] std::int32_t TargetLevel(float random);

struct cPieceChoice {
    eStock row = eStock_Up;
    std::uint32_t index = 0;
    bool found = false;
};
// The unused piece that stays inside the band from startY and ends nearest target; when none stays
// inside, the unused piece ending nearest target. Nothing only when every piece is used.
[[nodiscard]] cPieceChoice ChoosePiece(std::int32_t startY, std::int32_t target, const PiecesInUse& inUse);
// Where the next day opens after the piece, kept within the band.
[[nodiscard]] std::int32_t NextStartLevel(std::int32_t startY, const cPieceChoice& piece);

// The share stack's height for a score (62 empty, 132 at the highest score).
[[nodiscard]] float StackHeight(std::int32_t score);

// Players in finishing order by the exchange sort: equal scores keep no player order.
[[nodiscard]] std::array<std::uint32_t, 4> FinishingOrder(const std::int32_t* scores, std::uint32_t count);

}  // namespace SaleOfStock
