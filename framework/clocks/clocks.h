// The clocks the whole game reads, the time service over the operating system's time base, and the
// time manager that follows the running, paused and frozen modes.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "framework/clocks/time_stamp.h"
#include "framework/messages/event_handler.h"

namespace KRELL::Clocks {

// 0 real time, 1 game time (stands still while paused), 2 game time interpolated to the current
// render, 3 render time.
enum eClock { CLOCK_REAL = 0, CLOCK_GAME = 1, CLOCK_GAME_RENDER = 2, CLOCK_RENDER = 3 };
extern cTime m_Clocks[4];

// The game time and simulation clock after each of the last two steps.
struct cStamper {
    cTime mValues[2];
    cTime mTime[2];
    std::uint32_t mIndex;
};
extern cStamper mStamper;
extern std::uint32_t m_State;  // the time manager's state as read at the last step

void PreOpen();
// Creates the time manager on the first call.
void Open();

class Time {
public:
    static void Open();
    [[nodiscard]] static bool IsOpen();
    // Milliseconds since the first time reading.
    [[nodiscard]] static std::uint32_t GetTime();
    [[nodiscard]] static TimeStamp GetTimeStamp();
    // Forgets the first reading, so the next reading is time 0 (tests).
    static void Reset();
};

enum TimeState : std::uint32_t { TIMESTATE_RUNNING = 0, TIMESTATE_PAUSED = 1, TIMESTATE_FROZEN = 2 };

class TimeManager final : public ZTS::CEventHandler {
public:
    TimeManager();
    ~TimeManager() override;
    void HandleEvents(ZTS::CMsg& msg) override;

    TimeState state = TIMESTATE_RUNNING;
};

extern TimeManager* s_pTM;
void TimeManager_Init();
[[nodiscard]] TimeState TimeManager_GetState();

}  // namespace KRELL::Clocks
