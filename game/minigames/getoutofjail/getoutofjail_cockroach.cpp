/*
 * Moves one cockroach by a small state machine fed with random numbers. SetState stamps the entry
 * time and draws how long the state may last; Update compares the time since then with that delay
 * and, while crawling, takes one step. Off screen and pausing both lead back to crawling, but a
 * new column and direction are drawn just when it comes from off screen.
 */
#include "game/minigames/getoutofjail/getoutofjail_cockroach.h"

#include <algorithm>
#include <cmath>

#include "foundation/maths/rand_table.h"

namespace GetOutOfJail {

namespace {

constexpr float kHalfTurn = 3.14159265f;
constexpr float kMaxXVel = 30.0f;
constexpr float kWobbleWidth = 15.0f;

[[nodiscard]] float Draw(const cCockroachRange& range) {
    return range.mLo + NextRand01() * (range.mHi - range.mLo);
}

// A width of 640 puts columns 0, 1 and 2 at -160, 0 and 160.
[[nodiscard]] float ColumnX(const std::int32_t column, const float width) {
    return static_cast<float>(column - 1) * width / 4.0f;
}

}  // namespace

void cCockroach::SetState(const CockroachState state, const cTime& now, const float width) {
    const CockroachState previous = m_CockroachState;
    m_CockroachState = state;
    m_CockroachPauseTime = now;
    switch (state) {
        case eCS_Offscreen:
            m_CockroachPauseDelay = Draw(kCockroachOffscreenTime);
            mPosition = kCockroachHidden;
            break;
        case eCS_Crawling:
            m_CockroachPauseDelay = Draw(kCockroachCrawlTime);
            m_CockroachXVel = 0.0f;
            if (previous == eCS_Offscreen) {
                m_CockroachColumnPrev = m_CockroachColumn;
                do {
                    // The factor stays below 3 so that the cast gives 0, 1 or 2. The initial
                    // column of -1 matches none of them, so the first draw stands.
                    m_CockroachColumn = static_cast<std::int32_t>(2.9999f * NextRand01());
                } while (m_CockroachColumn == m_CockroachColumnPrev);
                m_CockroachDirection = NextRand01() >= 0.5f;
                mPosition = {ColumnX(m_CockroachColumn, width), m_CockroachDirection ? kCockroachEdge : -kCockroachEdge,
                             56.0f};
            }
            break;
        case eCS_Pausing:
            m_CockroachPauseDelay = Draw(kCockroachPauseTime);
            break;
    }
}

void cCockroach::Update(const cTime& now, const float width) {
    const float elapsed = static_cast<float>((now - m_CockroachPauseTime).mTicks) / 3000.0f;
    if (m_CockroachState != eCS_Crawling) {
        if (elapsed > m_CockroachPauseDelay) {
            SetState(eCS_Crawling, now, width);
        }
        return;
    }
    if (elapsed > m_CockroachPauseDelay) {
        SetState(eCS_Pausing, now, width);
        return;
    }
    const float s = m_CockroachDirection ? -1.0f : 1.0f;
    m_CockroachXVel = std::clamp(m_CockroachXVel + 60.0f * NextRand01() - 30.0f, -kMaxXVel, kMaxXVel);
    FEVector3 next{mPosition.x + (m_CockroachXVel / 30.0f) * s, mPosition.y + kCockroachStep * s, mPosition.z};
    const float c = ColumnX(m_CockroachColumn, width);
    // Reaching the edge of the band ends the sideways drift, so the angle below points straight
    // along the column.
    if (next.x < c - kWobbleWidth || next.x > c + kWobbleWidth) {
        next.x = std::clamp(next.x, c - kWobbleWidth, c + kWobbleWidth);
        m_CockroachXVel = 0.0f;
    }
    float angle = -std::atan(m_CockroachXVel / 200.0f);
    if (!m_CockroachDirection) {
        angle += kHalfTurn;
    }
    // Multiplying by s lets one test serve both directions: going up, s is -1 and a y of -461
    // gives 461. The return keeps the hidden position SetState has just set.
    if (next.y * s > kCockroachEdge) {
        SetState(eCS_Offscreen, now, width);
        return;
    }
    mPosition = next;
    mAngle = angle;
}

}  // namespace GetOutOfJail
