/*
 * Counts ticks on a thread of its own. TIMER_init starts a periodic alarm whose handler posts
 * through ttMsg; the timer thread takes each message, raises the counts and then calls the
 * handlers in the matching table. ttInit and ttKill share a start count, so the thread begins with
 * the first start and is told to end with the last kill. After TIMER_restore the service can be
 * started again, and the tick counts go on from their old values.
 */
#include "foundation/threads/timer.h"

#include "foundation/threads/system_exit.h"
#include "foundation/threads/thread.h"
#include "platform/os/os_time.h"

namespace SystemTimer {

std::atomic<std::int32_t> TIMERhz{0};
std::atomic<std::uint8_t> bIsTimerInited{0};
std::atomic<std::int32_t> ticks{0};
std::atomic<std::int32_t> libticks{0};
std::atomic<std::int32_t> vblticks{0};
TimerHandler tmrsub[kHandlerSlots] = {};
TimerHandler vbltmrsub[kHandlerSlots] = {};
std::atomic<std::int32_t> TimesInited{0};
// Zeroed on purpose: the first ttInit waits on this record before a thread exists, and a zero
// state counts as terminated.
OSThread TimerThread{};
OSMessageQueue TimerThreadMsgQ{};
OSAlarm TimerAlarm{};

}  // namespace SystemTimer

namespace system_timer {

using namespace SystemTimer;

alignas(32) std::byte TimerThreadStack[kThreadStackSize];
OSMessage TimerThreadMsgData[kQueueSize];

void RunHandlers(const TimerHandler (&table)[kHandlerSlots]) {
    for (const TimerHandler handler : table) {
        if (handler != nullptr) {
            handler();
        }
    }
}

void* TimerThreadMain(void*) {
    for (;;) {
        OSMessage message = nullptr;
        (void)OSReceiveMessage(&TimerThreadMsgQ, &message, OS_MESSAGE_BLOCK);
        // The message pointer carries the number itself, so a tick travels as a null pointer.
        switch (static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(message))) {
        case TIMERMSG_TICK:
            // The counts rise before the handlers run, so a handler that calls TIMER_gettick sees
            // the tick being served.
            ticks.fetch_add(1, std::memory_order_relaxed);
            libticks.fetch_add(1, std::memory_order_relaxed);
            RunHandlers(tmrsub);
            break;
        case TIMERMSG_VBLTICK:
            vblticks.fetch_add(1, std::memory_order_relaxed);
            RunHandlers(vbltmrsub);
            break;
        case TIMERMSG_EXIT:
            return nullptr;
        default:
            break;
        }
    }
}

// The operating system calls this in interrupt context, where blocking is not allowed; ttMsg does
// not block.
void TimerAlarmHandler(OSAlarm*, OSContext*) { ttMsg(TIMERMSG_TICK); }

}  // namespace system_timer

std::int32_t TIMER_init(std::int32_t rate) {
    using namespace SystemTimer;
    if (bIsTimerInited.load() != 0) {
        return TIMERhz.load();
    }
    TIMERhz.store(rate != 0 ? rate : kDefaultRate);
    const OSTime start = OSGetTime();
    // Single precision, truncated: at 100 a second, 607500 time-base ticks.
    const float seconds = 1.0f / static_cast<float>(TIMERhz.load());
    const auto period = static_cast<OSTime>(seconds * static_cast<float>(OSGetBusClock() / 4));
    // The queue must be ready before the alarm starts posting to it.
    ttInit();
    OSCreateAlarm(&TimerAlarm);
    // The start time was read before ttInit, so ticks stay on the grid start + n * period however
    // long the thread took to create.
    OSSetPeriodicAlarm(&TimerAlarm, start, period, &system_timer::TimerAlarmHandler);
    bIsTimerInited.store(1);
    // SYSTEM_addexit ignores duplicates, so a restart takes no second slot.
    SYSTEM_addexit(&TIMER_restore);
    return TIMERhz.load();
}

void TIMER_restore() {
    using namespace SystemTimer;
    if (bIsTimerInited.load() == 0) {
        return;
    }
    bIsTimerInited.store(0);
    // The alarm stops first, so that it posts no more ticks behind the exit message.
    OSCancelAlarm(&TimerAlarm);
    ttKill();
}

std::int32_t TIMER_gettick() { return SystemTimer::ticks.load(std::memory_order_relaxed); }

std::int32_t TIMER_getfrequency() { return SystemTimer::TIMERhz.load(); }

void ttInit() {
    using namespace SystemTimer;
    if (TimesInited.load() == 0) {
        // A thread told to end may still be on its way out; its record is reused only afterwards.
        (void)THREAD_waitexit(&TimerThread, 0);
        if (OSCreateThread(&TimerThread, &system_timer::TimerThreadMain, nullptr,
                           system_timer::TimerThreadStack + kThreadStackSize, kThreadStackSize, kThreadPriority,
                           OS_THREAD_ATTR_DETACH)) {
            // The new thread is suspended until it is resumed, so its first receive finds an
            // initialised queue.
            OSInitMessageQueue(&TimerThreadMsgQ, system_timer::TimerThreadMsgData, kQueueSize);
            OSResumeThread(&TimerThread);
        }
    }
    TimesInited.fetch_add(1);
}

void ttKill() {
    // fetch_sub returns the count before the subtraction: 1 means this was the last start, while
    // going from 2 to 1 posts nothing.
    if (SystemTimer::TimesInited.fetch_sub(1) == 1) {
        ttMsg(TIMERMSG_EXIT);
    }
}

void ttMsg(TIMERMSG message) {
    (void)OSSendMessage(&SystemTimer::TimerThreadMsgQ, reinterpret_cast<OSMessage>(static_cast<std::intptr_t>(message)),
                        OS_MESSAGE_NOBLOCK);
}
