// The cockroach that wanders across the jail break: off screen for a while, then crawling up or down one
// of three columns with a sideways wobble, pausing now and then, until it leaves the screen. Pure decoration.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "frontend/engine/feng/fe_maths.h"

namespace GetOutOfJail {

enum CockroachState : std::int32_t { eCS_Offscreen = 0, eCS_Crawling = 1, eCS_Pausing = 2 };

struct cCockroachRange {
    float mLo;
    float mHi;
};
inline constexpr cCockroachRange kCockroachOffscreenTime{0.5f, 3.5f};
inline constexpr cCockroachRange kCockroachCrawlTime{1.5f, 3.5f};
inline constexpr cCockroachRange kCockroachPauseTime{1.0f, 3.0f};
inline constexpr FEVector3 kCockroachHidden{0.0f, -9000.0f, 56.0f};
inline constexpr float kCockroachEdge = 460.0f;   // half the screen's height and 100 more
inline constexpr float kCockroachStep = 6.6667f;  // along the column, per update
inline constexpr float kCockroachFramePeriod = 0.2f;

struct cCockroach {
    FEVector3 mPosition = kCockroachHidden;
    float mAngle = 0.0f;
    CockroachState m_CockroachState = eCS_Offscreen;
    cTime m_CockroachPauseTime{0};
    float m_CockroachPauseDelay = 0.0f;
    float m_CockroachXVel = 0.0f;
    std::int32_t m_CockroachColumn = -1;
    std::int32_t m_CockroachColumnPrev = -1;
    bool m_CockroachDirection = false;  // true: up the screen from the bottom

    // Enters state at now on a screen width wide; draws from the shared random table.
    void SetState(CockroachState state, const cTime& now, float width);
    // One update.
    void Update(const cTime& now, float width);
    [[nodiscard]] bool IsAnimating() const { return m_CockroachState == eCS_Crawling; }
};

}  // namespace GetOutOfJail
