// The timer service: one thread of its own, the timer thread, counting ticks at a fixed rate (100 a
// second in this system) from a periodic operating-system alarm. The alarm only posts a message; all
// counting happens on the timer thread, so ticks the thread cannot take in time are lost, never
// queued beyond the queue's size: the counts may run slow, never fast.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/os/os_alarm.h"
#include "platform/os/os_message_queue.h"
#include "platform/os/os_thread.h"

enum TIMERMSG : std::int32_t {
    TIMERMSG_TICK = 0,
    TIMERMSG_VBLTICK = 1,  // nothing posts it
    TIMERMSG_EXIT = 2,
};

// Rate in ticks per second, 0 meaning 100. The first call starts the service; later calls change
// nothing. Returns the running rate.
std::int32_t TIMER_init(std::int32_t rate);
// Stops the service when it runs.
void TIMER_restore();
[[nodiscard]] std::int32_t TIMER_gettick();
[[nodiscard]] std::int32_t TIMER_getfrequency();

// Starts the timer thread when no start is counted; counts every call.
void ttInit();
// Takes one start back; the last one tells the timer thread to end.
void ttKill();
// Posts a message to the timer thread without blocking (a full queue drops it).
void ttMsg(TIMERMSG message);

// The service's state. The counts are written only by the timer thread.
namespace SystemTimer {

inline constexpr std::int32_t kDefaultRate = 100;
inline constexpr std::int32_t kThreadStackSize = 4096;
inline constexpr std::int32_t kThreadPriority = 4;  // operating-system priority
inline constexpr std::int32_t kQueueSize = 32;
inline constexpr int kHandlerSlots = 8;

using TimerHandler = void (*)();

extern std::atomic<std::int32_t> TIMERhz;
extern std::atomic<std::uint8_t> bIsTimerInited;
extern std::atomic<std::int32_t> ticks;
extern std::atomic<std::int32_t> libticks;  // the clock of the sync tasks
extern std::atomic<std::int32_t> vblticks;
extern TimerHandler tmrsub[kHandlerSlots];     // called on each tick; nothing registers one
extern TimerHandler vbltmrsub[kHandlerSlots];  // called on each virtual tick
extern std::atomic<std::int32_t> TimesInited;
extern OSThread TimerThread;
extern OSMessageQueue TimerThreadMsgQ;
extern OSAlarm TimerAlarm;

}  // namespace SystemTimer
