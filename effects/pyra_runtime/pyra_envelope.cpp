/*
 * Works the state out afresh from the trigger's start and stop times on each call and stores
 * nothing between calls.
 */
#include "effects/pyra_runtime/pyra_envelope.h"

#include "effects/pyra_instance.h"
#include "foundation/maths/float_convert.h"

namespace Pyra {

namespace {

float Seconds(const cTime& from, const cTime& to) {
    return static_cast<float>((to - from).mTicks) / static_cast<float>(cTime::kTicksPerSecond);
}

}  // namespace

std::uint32_t EnvelopeState(const sEnvelope& e, const cParticleTrigger& trigger, const cTime& time, float& t) {
    t = Seconds(trigger.mTimeStart, time) - e.mPause;
    std::uint32_t state = kDark;
    if (t >= 0.0f) {
        if (e.mLoop != 0.0f) {
            // With a 4-second loop, t = 9.5 drops two whole loops and becomes 1.5.
            t -= static_cast<float>(TruncateToInt32(t / e.mLoop)) * e.mLoop;
        }
        if (t < e.mFadeIn) {
            state = kFadingIn;
        } else if (t - e.mFadeIn < e.mDuration || e.mInfinite) {
            state = kRunning;
        } else if (t - e.mFadeIn - e.mDuration < e.mFadeOut) {
            state = kFadingOut;
        }
    }
    if (trigger.mFlag == 0) {
        const float u = Seconds(trigger.mTimeStop, time);
        if (u >= 0.0f) {
            // The envelope's clock runs on after switch-off, so an element dark by that clock
            // stays dark instead of starting a fade.
            state = u >= e.mFadeOut || state == kDark ? kDark : kFadingOut;
        }
    }
    return state;
}

}  // namespace Pyra
