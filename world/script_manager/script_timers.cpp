// Callback timers bound to a hybrid.
#include "world/script_manager/script_manager.h"

std::int32_t ScriptManager::StartTimer(float seconds, std::int32_t data, TimerCallback callback, Hybrid* script) {
    for (std::uint32_t i = 0; i < kTimerCount; ++i) {
        ScriptRecords::TimerInfo& timer = m_TimerInfos[i];
        // The callback doubles as the mark of use: a record with a null callback is free, whatever
        // its other fields hold.
        if (timer.m_fpCallback != nullptr) {
            continue;
        }
        timer.m_fpCallback = callback;
        timer.m_Hybrid.Register(script);
        // The expiry is a point in time counted from the last tick, not a remainder that is
        // counted down.
        const float nowSeconds = static_cast<float>(m_LastTick.mTicks) / static_cast<float>(cTime::kTicksPerSecond);
        timer.m_Expiry.SetTimeSeconds(nowSeconds + seconds);
        timer.m_Data = data;
        return static_cast<std::int32_t>(i);
    }
    return -1;
}

void ScriptManager::StopTimer(std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(kTimerCount)) {
        return;
    }
    ScriptRecords::TimerInfo& timer = m_TimerInfos[static_cast<std::size_t>(index)];
    timer.m_fpCallback = nullptr;
    timer.m_Hybrid.UnRegister();
}

void ScriptManager::RemoveTimerCallbacks(const Hybrid* hybrid) {
    if (hybrid == nullptr) {
        return;
    }
    for (ScriptRecords::TimerInfo& timer : m_TimerInfos) {
        // The loop runs on after a match, since one hybrid may have several timers.
        if (timer.m_Hybrid.GetHybrid() == hybrid) {
            timer.m_fpCallback = nullptr;
            timer.m_Hybrid.UnRegister();
        }
    }
}

void ScriptManager::RemoveAllTimerCallbacks() {
    for (ScriptRecords::TimerInfo& timer : m_TimerInfos) {
        timer.m_fpCallback = nullptr;
        timer.m_Hybrid.UnRegister();
    }
}

void ScriptManager::UpdateCallbackTimers(const cTime& now) {
    for (ScriptRecords::TimerInfo& timer : m_TimerInfos) {
        Hybrid* const hybrid = timer.m_Hybrid.GetHybrid();
        // A timer whose hybrid has gone waits: the hybrid may stream back in before it is stopped.
        if (timer.m_fpCallback == nullptr || timer.m_Expiry.mTicks >= now.mTicks || hybrid == nullptr) {
            continue;
        }
        const TimerCallback callback = timer.m_fpCallback;
        // The record is freed before the call, so the callback may start a timer that lands in
        // this same record. Freeing it afterwards would wipe that new timer.
        timer.m_fpCallback = nullptr;
        timer.m_Hybrid.UnRegister();
        callback(hybrid, timer.m_Data);
    }
}
