/*
 * Drives the main loop from three clocks: real time moves by the measured delta, the simulation
 * clock follows it in fixed steps, and the render clock trails the simulation. AppInit has to set
 * both periods before Update is called. A simulation step stores its time and game time in
 * mStamper, and a render later in the same pass, or in another one, interpolates between the last
 * two entries. Both publish their results to m_Clocks before their callback runs.
 */
#include "framework/clocks/dispatcher.h"

#include "foundation/core/service.h"
#include "framework/clocks/clocks.h"
#include "framework/services/render_framework_services.h"
#include "framework/services/shader_core_services.h"

namespace KRELL::Clocks {

TimeStamp Dispatcher::mClocks[3] = {TimeStamp::FromTicks(0), TimeStamp::FromTicks(0), TimeStamp::FromTicks(0)};
TimeStamp Dispatcher::mSteps[3] = {TimeStamp::FromTicks(0), TimeStamp::FromTicks(0), TimeStamp::FromTicks(0)};
TimeStamp Dispatcher::mSimStamps[2] = {TimeStamp::FromTicks(0), TimeStamp::FromTicks(0)};
std::uint32_t Dispatcher::mSimStampIndex = 0;
Dispatcher::iDispatch* Dispatcher::mpDispatch = nullptr;
bool Dispatcher::sHavePrevious = false;
TimeStamp Dispatcher::sPrevious = TimeStamp::FromTicks(0);

namespace {
constexpr std::int64_t kMaxFrame = 100 * 65536;  // 100 ms
}

void Dispatcher::AppInit(float simRate, float renderRate) {
    for (TimeStamp& clock : mClocks) {
        clock = TimeStamp::FromTicks(0);
    }
    mSimStamps[0] = mSimStamps[1] = TimeStamp::FromTicks(0);
    mSimStampIndex = 0;
    mpDispatch = nullptr;
    sHavePrevious = false;
    // simRate counts steps per second while SetSimRate takes a period, so 30 becomes about 0.0333
    // s.
    SetSimRate(1.0f / simRate);
    ResetRenderRate(renderRate);
}

void Dispatcher::SetCallbacks(iDispatch* dispatch) { mpDispatch = dispatch; }

void Dispatcher::SetSimRate(float seconds) { mSteps[kSimClock].Set_s(seconds); }

void Dispatcher::SetRenderRate(float seconds) { mSteps[kRenderClock].Set_s(seconds); }

void Dispatcher::ResetRenderRate(float refreshRate) {
    const iShaderCoreServices* shader = Service<iShaderCoreServices>::Get();
    // Without the shader service a render is due every refresh; a cap of 2 at 60 Hz would give
    // 1/30 s.
    const int cap = shader != nullptr ? shader->GetMaxDisplayRate() : 1;
    SetRenderRate(static_cast<float>(cap) / refreshRate);
}

float Dispatcher::GetSimRate() { return mSteps[kSimClock].Get_s(); }

bool Dispatcher::Update() {
    if (iRenderFrameworkServices* render = Service<iRenderFrameworkServices>::Get()) {
        render->ModelRenderUpdate();
    }

    const TimeStamp now = Time::GetTimeStamp();
    // The first pass measures a delta of 0, so time spent before the loop started is not counted.
    if (!sHavePrevious) {
        sPrevious = now;
        sHavePrevious = true;
    }
    TimeStamp delta = now - sPrevious;
    if (delta.ticks > kMaxFrame) {
        delta.ticks = kMaxFrame;
    }
    mClocks[kRealClock] += delta;
    sPrevious = now;
    mClocks[kRealClock].To_cTime(m_Clocks[CLOCK_REAL]);

    bool ran = false;
    // A step is due once real time reaches the simulation clock, which the step then moves one
    // period ahead. Both start at 0, so the first pass steps at once.
    if (!(mClocks[kRealClock] < mClocks[kSimClock])) {
        mClocks[kSimClock] += mSteps[kSimClock];
        mSimStampIndex ^= 1u;
        mSimStamps[mSimStampIndex] = mClocks[kSimClock];
        cTime t;
        mClocks[kSimClock].To_cTime(t);

        // The mode read here was set by the previous step's ticks.
        const TimeState state = TimeManager_GetState();
        if (state == TIMESTATE_RUNNING) {
            // Cut to whole milliseconds: a period of 1/30 s gives 33, and game time gains 99 units
            // of a third of a millisecond.
            const auto periodMs = static_cast<std::int32_t>(mSteps[kSimClock].Get_s() * 1000.0f);
            m_Clocks[CLOCK_GAME] = m_Clocks[CLOCK_GAME] + cTime(3 * periodMs);
        }
        m_State = state;
        // Stamped in every mode: after two steps without game time both values are equal, and the
        // interpolated clock stands still too.
        mStamper.mIndex ^= 1u;
        mStamper.mTime[mStamper.mIndex] = t;
        mStamper.mValues[mStamper.mIndex] = m_Clocks[CLOCK_GAME];
        if (mpDispatch != nullptr) {
            mpDispatch->SimUpdate(t);
        }
        ran = true;
    }
    // A backlog is dropped, not caught up.
    if (mClocks[kSimClock] < mClocks[kRealClock]) {
        mClocks[kSimClock] = mClocks[kRealClock];
    }

    // Renders only when a whole render period fits behind the simulation clock, so there are steps
    // to interpolate between.
    if (!(mClocks[kSimClock] < mClocks[kRenderClock] + mSteps[kRenderClock])) {
        mClocks[kRenderClock] += mSteps[kRenderClock];
        const TimeStamp& previousStep = mSimStamps[mSimStampIndex ^ 1u];
        // After dropped time the render clock may lie before the older stamp; pulling it up keeps
        // the interpolation factor from going negative.
        if (mClocks[kRenderClock] < previousStep) {
            mClocks[kRenderClock] = previousStep;
        }
        cTime t;
        mClocks[kRenderClock].To_cTime(t);
        m_Clocks[CLOCK_RENDER] = t;

        const std::uint32_t c = mStamper.mIndex;
        const std::uint32_t p = c ^ 1u;
        const std::int32_t span = (mStamper.mTime[c] - mStamper.mTime[p]).mTicks;
        const std::int32_t into = (t - mStamper.mTime[p]).mTicks;
        // With steps at 300 and 400 and a render at 350, f is 0.5; game values 297 and 396 then
        // give 297 + 49 = 346. The test for a zero span prevents a division by zero.
        const float f = (span == 0 || into == 0) ? 0.0f : static_cast<float>(into) / static_cast<float>(span);
        const std::int32_t valueSpan = (mStamper.mValues[c] - mStamper.mValues[p]).mTicks;
        m_Clocks[CLOCK_GAME_RENDER] = mStamper.mValues[p] + cTime(static_cast<std::int32_t>(static_cast<float>(valueSpan) * f));
        if (mpDispatch != nullptr) {
            mpDispatch->RenderUpdate(t);
        }
        ran = true;
    }
    return ran;
}

}  // namespace KRELL::Clocks
