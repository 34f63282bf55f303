// Where an element of a running effect (a shape, a post-processing layer) is on its timing envelope: after
// its pause it fades in, holds for its duration (or without end), fades out; a loop time wraps its clock,
// and switching the trigger off fades it out from then.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"

struct cParticleTrigger;

namespace Pyra {

enum eEnvelopeState : std::uint32_t { kDark, kFadingIn, kRunning, kFadingOut };

struct sEnvelope {
    float mPause = 0.0f;
    float mLoop = 0.0f;  // 0: the clock does not wrap
    float mFadeIn = 0.0f;
    float mDuration = 0.0f;
    float mFadeOut = 0.0f;
    bool mInfinite = false;
};

// The state at time, and in t the element's own time in seconds (from the end of its pause).
[[nodiscard]] std::uint32_t EnvelopeState(const sEnvelope& envelope, const cParticleTrigger& trigger, const cTime& time,
                                          float& t);

}  // namespace Pyra
