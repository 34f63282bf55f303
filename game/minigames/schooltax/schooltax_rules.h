// The school-bag game apart from what is drawn: how many books each class bags, a book's fall and its
// catch by its own bag, a shake, and the order of the results.
#pragma once
#include <cstdint>

#include "foundation/maths/vector.h"

namespace SchoolTax {

// By wealth, richest first: the richer the player, the more books to bag.
inline constexpr std::int32_t kNumBooksPerWealth[4] = {6, 5, 4, 3};
inline constexpr std::uint32_t kBooksPerPlayer = 6;
inline constexpr std::uint32_t kNumBooks = 4 * kBooksPerPlayer;

inline constexpr float kTimeLimit = 30.0f;
inline constexpr float kBellSeconds = 20.0f;
inline constexpr float kFallSpeed = 980.0f;  // units a second
inline constexpr float lscDeltaMultiplier = 3.0f;
inline constexpr float kShakeThreshold = 0.05f;  // squared length of the motion delta

enum EBookState : std::int32_t {
    eBS_NotUsed = 0,
    eBS_Idle = 1,
    eBS_Grabbed = 2,
    eBS_Collecting = 3,
    eBS_BeatingDown = 4,
    eBS_Collected = 5,
};

enum AIState : std::int32_t {
    eAI_Human = 0,
    eAI_NoGoal = 1,
    eAI_GoingForBook = 2,
    eAI_CheckingBook = 3,
    eAI_HoldingBook = 4,
    eAI_Shaking = 5,
};

// The books a class needs; a wealth naming no class counts as the poorest.
[[nodiscard]] std::int32_t BooksFor(std::int32_t wealth);

// A rectangle by its centre and size.
struct cBox {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};
// Whether a book lies over a bag's landing area: its bottom edge at or above the area's and its centre
// within half the area's width (y grows downwards).
[[nodiscard]] bool IsOverLandingArea(const cBox& book, const cBox& area);

// The motion delta reverses direction with a squared length above the threshold.
[[nodiscard]] bool IsShake(const cVector& delta, const cVector& previous);

// A result entry: the player, books still to bag and how his game ended.
struct cBagResult {
    std::uint32_t mPlayer = 0;
    std::int32_t mBooksLeft = 0;
    bool mGotAllBooks = false;
    bool mFinished = false;  // all books or forced to finish
    std::int32_t mFinishTicks = 0;
};
// First = best: all books, then finished, then the earlier finish, then fewer books left, then lower index.
[[nodiscard]] bool CompareSchoolTaxResults(const cBagResult& a, const cBagResult& b);
[[nodiscard]] std::uint32_t RankOf(std::uint32_t player, const cBagResult* results, std::uint32_t count);

}  // namespace SchoolTax
