/*
 * Holds the clocks that the dispatcher advances, measures time from the first reading of the
 * operating system's timer, and follows the game's mode. PreOpen zeroes the clocks and Open
 * creates the time manager, which turns three loop messages into a state. The dispatcher reads
 * that state at a simulation step to decide whether game time moves.
 */
#include "framework/clocks/clocks.h"

#include "foundation/memory/named_new.h"
#include "framework/loop/loop_messages.h"
#include "platform/os/os_time.h"

namespace KRELL::Clocks {

cTime m_Clocks[4] = {cTime(0), cTime(0), cTime(0), cTime(0)};
cStamper mStamper{{cTime(0), cTime(0)}, {cTime(0), cTime(0)}, 0};
std::uint32_t m_State = 0;
TimeManager* s_pTM = nullptr;

namespace {

bool gTimeOpen = false;
bool gFirstTaken = false;
OSTime gFirst = 0;

// The first call, and the first after Reset, takes its own reading as the origin and so returns 0.
OSTime SinceFirst() {
    const OSTime now = OSGetTime();
    if (!gFirstTaken) {
        gFirst = now;
        gFirstTaken = true;
    }
    return now - gFirst;
}

// The timer runs at a quarter of the bus clock: a 200,000,000 Hz bus gives 50,000 ticks per
// millisecond. Callers divide by the result, so it must not be 0.
std::uint64_t TicksPerMillisecond() { return (OSGetBusClock() / 4) / 1000; }

}  // namespace

void PreOpen() {
    Time::Open();
    m_State = 0;
    for (cTime& clock : m_Clocks) {
        clock = cTime(0);
    }
    mStamper = cStamper{{cTime(0), cTime(0)}, {cTime(0), cTime(0)}, 0};
}

void Open() { TimeManager_Init(); }

void Time::Open() { gTimeOpen = true; }
bool Time::IsOpen() { return gTimeOpen; }

std::uint32_t Time::GetTime() {
    // The 32-bit result wraps to 0 after about 49.7 days.
    return static_cast<std::uint32_t>(SinceFirst() / static_cast<std::int64_t>(TicksPerMillisecond()));
}

TimeStamp Time::GetTimeStamp() { return TimeStamp(static_cast<std::uint64_t>(SinceFirst()), TicksPerMillisecond()); }

void Time::Reset() { gFirstTaken = false; }

TimeManager::TimeManager() {
    // The highest priority, so the mode is known before every other handler sees the tick.
    LinkMsg(ZTS::iMsgRunningPreTick, nullptr, 0xFFFF);
    LinkMsg(ZTS::iMsgPausedPreTick, nullptr, 0xFFFF);
    LinkMsg(ZTS::iMsgSetFrozenMode, nullptr, 0xFFFF);
}

TimeManager::~TimeManager() {
    UnLinkMsg(ZTS::iMsgRunningPreTick);
    UnLinkMsg(ZTS::iMsgPausedPreTick);
    UnLinkMsg(ZTS::iMsgSetFrozenMode);
}

void TimeManager::HandleEvents(ZTS::CMsg& msg) {
    if (ZTS::iMsgRunningPreTick.Is(msg)) {
        state = TIMESTATE_RUNNING;
    } else if (ZTS::iMsgPausedPreTick.Is(msg)) {
        state = TIMESTATE_PAUSED;
    } else if (ZTS::iMsgSetFrozenMode.Is(msg)) {
        state = TIMESTATE_FROZEN;
    }
}

void TimeManager_Init() {
    if (s_pTM == nullptr) {
        s_pTM = new ("TimeManager::Instance") TimeManager;
    }
}

// Before the manager exists the game counts as running, so game time advances.
TimeState TimeManager_GetState() { return s_pTM != nullptr ? s_pTM->state : TIMESTATE_RUNNING; }

}  // namespace KRELL::Clocks
