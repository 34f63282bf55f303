#include "frontend/screens/input_time_out.h"

#include "framework/clocks/clocks.h"
#include "input/input_manager.h"

namespace {

cTime Now() {
    return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
}

}  // namespace

void InputTimeOut::Init() {
    m_TimeOut = Now();
}

void InputTimeOut::Update() {
    if (InputManager::DetectMenuInputButtonPressAnyValidController()) {
        m_TimeOut = Now();
    }
}

// Ticks of 1/3000 s, each side divided by 3 before the difference.
std::int32_t InputTimeOut::GetIdleTime() const {
    return Now().mTicks / 3 - m_TimeOut.mTicks / 3;
}
