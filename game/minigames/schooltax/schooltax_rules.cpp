/*
 * Works out book quotas, landing hits, shakes and the final order purely from the arguments,
 * keeping no state between calls.
 */
#include "game/minigames/schooltax/schooltax_rules.h"

#include <algorithm>

namespace SchoolTax {

std::int32_t BooksFor(const std::int32_t wealth) {
    return wealth >= 0 && wealth <= 3 ? kNumBooksPerWealth[wealth] : kNumBooksPerWealth[3];
}

bool IsOverLandingArea(const cBox& book, const cBox& area) {
    // Bottom edges are compared: a book at y 100, 40 high, ends at 120 and passes over an area at
    // y 110, 30 high, which ends at 125.
    const bool above = book.y + book.h / 2.0f <= area.y + area.h / 2.0f;
    const bool within = book.x >= area.x - area.w / 2.0f && book.x <= area.x + area.w / 2.0f;
    return above && within;
}

// A delta of 0.3 along x after one of -0.1 gives 0.09 and -0.03, a shake. A zero previous delta
// gives a dot of 0 and never counts.
bool IsShake(const cVector& delta, const cVector& previous) {
    const float squared = delta.x * delta.x + delta.y * delta.y + delta.z * delta.z;
    const float dot = delta.x * previous.x + delta.y * previous.y + delta.z * previous.z;
    return squared > kShakeThreshold && dot < 0.0f;
}

bool CompareSchoolTaxResults(const cBagResult& a, const cBagResult& b) {
    if (a.mGotAllBooks != b.mGotAllBooks) {
        return a.mGotAllBooks;
    }
    if (a.mFinished != b.mFinished) {
        return a.mFinished;
    }
    // Both entries have the same finished flag by now, so finish times are compared only between
    // finished players.
    if (a.mFinished && a.mFinishTicks != b.mFinishTicks) {
        return a.mFinishTicks < b.mFinishTicks;
    }
    if (!a.mFinished && a.mBooksLeft != b.mBooksLeft) {
        return a.mBooksLeft < b.mBooksLeft;
    }
    return a.mPlayer < b.mPlayer;
}

// Sorts a copy, so the caller's order stays. A player not among the entries gets the entry count
// back.
std::uint32_t RankOf(const std::uint32_t player, const cBagResult* results, const std::uint32_t count) {
    cBagResult sorted[4];
    const std::uint32_t n = std::min<std::uint32_t>(count, 4);
    std::copy(results, results + n, sorted);
    std::sort(sorted, sorted + n, &CompareSchoolTaxResults);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (sorted[i].mPlayer == player) {
            return i;
        }
    }
    return n;
}

}  // namespace SchoolTax
