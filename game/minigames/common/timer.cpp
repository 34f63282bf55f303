/*
 * Counts seconds down by the simulation step and writes them into a text object on every update.
 * Init leaves the clock stopped, so the display holds the starting value until StartClock is
 * called.
 */
#include "game/minigames/common/timer.h"

#include <cstdio>

#include "foundation/maths/float_convert.h"
#include "framework/clocks/dispatcher.h"
#include "frontend/engine/feng/fe_hash.h"

namespace {

constexpr std::uint32_t kTimerText = FEHashUpper("TimerText");
static_assert(kTimerText == 0x61C38B25);

}  // namespace

void cMGComponentTimer::Create() {
    cMiniGameComponentFEPackage::Create();
    PushPackage(kPackage);
}

void cMGComponentTimer::Init(const float seconds) {
    m_SecondsLeft = seconds;
    m_ClockActive = false;
    cMiniGameComponentFEPackage::Init();
    m_TimeString.Init(GetFEngObject(kTimerText));
    ShowTime();
}

void cMGComponentTimer::Deinit() {
    m_TimeString.Deinit();
    cMiniGameComponentFEPackage::Deinit();
}

void cMGComponentTimer::Update(const cTime* /*time*/) {
    if (m_ClockActive) {
        m_SecondsLeft -= KRELL::Clocks::Dispatcher::GetSimRate();
    }
    ShowTime();
}

void cMGComponentTimer::ShowTime() const {
    FEObject* object = m_TimeString.GetObject();
    if (object == nullptr) {
        return;
    }
    // The placeholder of a missing text is no string to write to.
    if (object->Type == FE_String) {
        char text[16];
        // The fraction is cut off: 2.9 shows 2, and 0.5 already shows 0 although HasTimeRunOut is
        // still false. The buffer holds the longest 32-bit value with its sign.
        std::snprintf(text, sizeof(text), "%d", TruncateToInt32(m_SecondsLeft));
        static_cast<FEString*>(object)->string = text;
    }
    object->Flags |= FEObjFlags::kContentChanged;
    // The position is reset on every call, so one set elsewhere does not last.
    object->SetPosition(FEVector3{0.0f, 0.0f, 0.0f}, false);
}
