/*
 * Measures time as differences between readings of the game clock. GameTimer counts whole
 * milliseconds up or down, while BasicGameTimer holds float seconds in which 0 means stopped.
 * Neither runs by itself: passing time is counted only when an update is called.
 */
#include "framework/random/game_timer.h"

#include <limits>

#include "framework/clocks/clocks.h"

std::uint32_t GameTimeMilliseconds() {
    return static_cast<std::uint32_t>(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME].mTicks / 3);
}

void GameTimer::Reset() {
    m_State = STATE_STOPPED;
    m_TimedOut = false;
    m_bPaused = false;
    m_bDeferredReset = false;
    m_Time = 0;
    m_TimeOut = 0;
}

void GameTimer::CountDownSeconds(float seconds) {
    m_State = STATE_COUNTING_DOWN;
    // A negative or not-a-number time counts down from 0, and a huge one is capped: converting
    // either to unsigned directly is undefined.
    const float ms = 1000.0f * seconds;
    if (!(ms > 0.0f)) {
        m_Time = 0;
    } else if (ms >= 4294967295.0f) {
        // The float limit rounds to 4294967296, so what reaches the cast below fits in 32 bits.
        m_Time = std::numeric_limits<std::uint32_t>::max();
    } else {
        m_Time = static_cast<std::uint32_t>(ms);
    }
    m_TimeOut = 0;
    m_TimedOut = false;
    m_bPaused = false;
    m_bDeferredReset = false;
    m_LastTickTime = GameTimeMilliseconds();
}

void GameTimer::Update() {
    UpdateMilliseconds(GameTimeMilliseconds() - m_LastTickTime);
}

void GameTimer::UpdateMilliseconds(std::uint32_t ms) {
    // Moved on even while paused, so paused time is not counted afterwards; a deferred reset also
    // waits for the pause to end.
    m_LastTickTime = GameTimeMilliseconds();
    if (m_bPaused) {
        return;
    }
    if (m_bDeferredReset) {
        Reset();
        return;
    }
    switch (m_State) {
        case STATE_COUNTING_UP:
            m_Time += ms;
            // A limit of 0 means counting up without a time-out.
            if (m_TimeOut != 0 && m_Time >= m_TimeOut) {
                ForceTimeOut();
            }
            break;
        case STATE_COUNTING_DOWN:
            if (ms < m_Time) {
                m_Time -= ms;
            } else {
                ForceTimeOut();
            }
            break;
        case STATE_STOPPED:
            break;
    }
}

void GameTimer::ForceTimeOut() {
    // Drops any overshoot: 990 + 16 against a limit of 1000 ends at 1000, and a countdown from
    // CountDownSeconds ends at 0.
    m_Time = m_TimeOut;
    m_TimedOut = true;
    m_State = STATE_STOPPED;
}

bool GameTimer::TimedOut() {
    const bool timedOut = m_TimedOut;
    m_TimedOut = false;
    return timedOut;
}

void BasicGameTimer::Start(float seconds) {
    m_Time = seconds;
    m_LastTickTime = GameTimeMilliseconds();
}

float BasicGameTimer::Update() {
    const std::uint32_t now = GameTimeMilliseconds();
    const float elapsed = 0.001f * static_cast<float>(now - m_LastTickTime);
    if (m_Time <= elapsed) {
        // Exactly 0, because IsRunning compares with it.
        m_Time = 0.0f;
    } else {
        m_LastTickTime = now;
        m_Time -= elapsed;
    }
    return elapsed;
}
