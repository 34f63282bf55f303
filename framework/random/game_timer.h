// Timers over the game clock (entry 1 of the engine clocks), counting in milliseconds.
#pragma once
#include <cstdint>

class GameTimer {
public:
    enum State : std::uint32_t { STATE_STOPPED = 0, STATE_COUNTING_UP = 1, STATE_COUNTING_DOWN = 2 };

    GameTimer() { Reset(); }

    void Reset();
    void CountDownSeconds(float seconds);
    void Update();
    void UpdateMilliseconds(std::uint32_t ms);
    void ForceTimeOut();
    // True once per time-out: reading clears it.
    [[nodiscard]] bool TimedOut();
    void Stop() { m_State = STATE_STOPPED; }

    State m_State = STATE_STOPPED;
    bool m_TimedOut = false;
    bool m_bPaused = false;
    bool m_bDeferredReset = false;
    std::uint32_t m_Time = 0;
    std::uint32_t m_TimeOut = 0;
    std::uint32_t m_LastTickTime = 0;
};

class BasicGameTimer {
public:
    void Start(float seconds);
    void Stop() { m_Time = 0.0f; }
    [[nodiscard]] bool IsRunning() const { return m_Time != 0.0f; }
    // Seconds since the last update.
    float Update();

    float m_Time = 0.0f;
    std::uint32_t m_LastTickTime = 0;
};

// The game time in milliseconds: the game clock's ticks divided by 3, toward zero.
[[nodiscard]] std::uint32_t GameTimeMilliseconds();
