/*
 * Turns a light descriptor's keyframes and fade timeline into one evaluated behaviour per frame.
 * Update asks IsActive for the place on the timeline, lets the bindings' scaler pick and blend
 * keyframes, mixes the result with the black default during a fade, and last sets the current
 * colour from the two end colours and the waveform. The result lies in the descriptor's own
 * scratch record, so instances of the same effect share it and it holds only until the next
 * Update. Keyframes are added and removed through the light parser's allocator, which has to be
 * set before.
 */
#include "effects/pyra_runtime/lights/pyra_light_descriptor.h"

#include <algorithm>

#include "effects/pyra_instance.h"
#include "effects/pyra_runtime/lights/pyra_light_manager.h"
#include "effects/pyra_runtime/particle_descriptor.h"
#include "effects/pyra_runtime/pyra_links.h"
#include "foundation/maths/colour8.h"

namespace Pyra::Light {
namespace {

using Bin::cPyraLightBehaviour;
using Bin::cPyraLightDescriptor;

// Subtracts in ticks before converting, so a short gap between two large times is not lost to
// float rounding. Negative when to lies before from.
float LightSeconds(const cTime& from, const cTime& to) {
    return static_cast<float>((to - from).mTicks) / static_cast<float>(cTime::kTicksPerSecond);
}

float LightMix(float a, float b, float t) {
    return a + (b - a) * t;
}

void LightMix(Bin::BeF32& out, const Bin::BeF32& a, const Bin::BeF32& b, float t) {
    out.Set(LightMix(a.Get(), b.Get(), t));
}

// x, y and z; w stays.
void LightMix(Bin::Vec& out, const Bin::Vec& a, const Bin::Vec& b, float t) {
    LightMix(out.x, a.x, b.x, t);
    LightMix(out.y, a.y, b.y, t);
    LightMix(out.z, a.z, b.z, t);
}

std::uint32_t LightColourLerp(std::uint32_t a, std::uint32_t b, float t) {
    return cColour8::Lerp(cColour8(a), cColour8(b), t).m_RGBA;
}

std::uint32_t KeyframeCount(const cPyraLightDescriptor& d) {
    std::uint32_t n = 0;
    for (const auto* k = Follow<const cPyraLightBehaviour>(d.mpBehaviours); k != nullptr;
         k = Follow<const cPyraLightBehaviour>(k->mpNext)) {
        ++n;
    }
    return n;
}

// The frame's behaviour by scaler: keyframe i blended towards its successor by the fraction; the first
// keyframe for a scaler outside the list or without one.
void Keyframe(const cPyraLightDescriptor& d, const cPyraBindings& bindings, cPyraLightBehaviour& out) {
    // The list must not be empty, since its head is copied unchecked; Update returns early in that
    // case.
    const auto* first = Follow<const cPyraLightBehaviour>(d.mpBehaviours);
    out = *first;
    if (bindings.mpScaler == nullptr) {
        return;
    }
    const float s = bindings.mpScaler->mScale;
    const auto i = static_cast<std::int32_t>(s);  // toward zero
    const float f = s - static_cast<float>(i);
    // The negative test comes first, so the unsigned cast sees no negative index. With three
    // keyframes a scaler of 3.0 gives i = 3 and falls back to the first keyframe, not the last.
    if (i < 0 || static_cast<std::uint32_t>(i) >= KeyframeCount(d)) {
        return;
    }
    const cPyraLightBehaviour* k = first;
    for (std::int32_t n = 0; n < i; ++n) {
        k = Follow<const cPyraLightBehaviour>(k->mpNext);
    }
    // The full copy supplies what BehaviourLerp leaves alone, such as the cone angle, from
    // keyframe i.
    out = *k;
    const auto* next = Follow<const cPyraLightBehaviour>(k->mpNext);
    // A scaler of 1.25 puts the second keyframe a quarter of the way to the third. The last
    // keyframe has no successor, so its fraction is ignored.
    if (f != 0.0f && next != nullptr) {
        BehaviourLerp(out, *k, *next, f);
    }
}

}  // namespace

void BehaviourDefault(cPyraLightBehaviour& b) {
    b = cPyraLightBehaviour{};
    b.mDir.Set(0.0f, -1.0f, 0.0f, 0.0f);
    // A non-zero type matters: Update evaluates the wave only then and otherwise uses a fixed
    // weight of 1.
    b.mRGBAWave.mType.Set(6);  // SIN
    b.mRGBAWave.mFreq.Set(1.0f);
    b.mRGBAWave.mAmp.Set(1.0f);
    b.mRGBAWave.mClampMax.Set(1.0f);
    b.mSize.Set(1.0f);
}

void BehaviourLerp(cPyraLightBehaviour& out, const cPyraLightBehaviour& a, const cPyraLightBehaviour& b, float t) {
    LightMix(out.mDir, a.mDir, b.mDir, t);
    LightMix(out.mPos, a.mPos, b.mPos, t);
    out.mRGBA0.Set(LightColourLerp(a.mRGBA0.Get(), b.mRGBA0.Get(), t));
    out.mRGBA1.Set(LightColourLerp(a.mRGBA1.Get(), b.mRGBA1.Get(), t));
    LightMix(out.mSize, a.mSize, b.mSize, t);
    const Bin::cParticleWaveForm &wa = a.mRGBAWave, &wb = b.mRGBAWave;
    Bin::cParticleWaveForm& w = out.mRGBAWave;
    // Id and type cannot be blended and come from a. During a fade a is the black default, so the
    // fade runs on the default's wave type.
    w.mID = wa.mID;
    w.mType = wa.mType;
    // A float field missing from this list would keep whatever out held before the blend.
    for (auto field :
         {&Bin::cParticleWaveForm::mBase, &Bin::cParticleWaveForm::mPhase, &Bin::cParticleWaveForm::mFreq,
          &Bin::cParticleWaveForm::mAmp, &Bin::cParticleWaveForm::mClampMin, &Bin::cParticleWaveForm::mClampMax,
          &Bin::cParticleWaveForm::mBaseVariance, &Bin::cParticleWaveForm::mPhaseVariance,
          &Bin::cParticleWaveForm::mFreqVariance, &Bin::cParticleWaveForm::mAmpVariance,
          &Bin::cParticleWaveForm::mClampMinVariance, &Bin::cParticleWaveForm::mClampMaxVariance}) {
        LightMix(w.*field, wa.*field, wb.*field, t);
    }
}

// Time runs from the trigger's start while it is on and from its stop once it is off. With fade-in
// 1, duration 2 and fade-out 1, a trigger left on is full from 1 to 3 seconds, fades until 4 and
// is dark from then on. For kFull, t is the time since the start.
std::uint32_t IsActive(const cPyraLightDescriptor& d, const cTime& time, const cPyraBindings& bindings, float& t) {
    t = 0.0f;
    const cParticleTrigger* const trigger = bindings.mpTrigger;
    if (trigger == nullptr) {
        return kDark;
    }
    const float fadeIn = d.mFadeInTime.Get();
    const float hold = d.mDuration.Get() + fadeIn;
    const float fadeOut = d.mFadeOutTime.Get();
    const bool infinite = (d.mFlags.Get() & kDoInfinite) != 0;
    if (trigger->mFlag != 0) {
        t = LightSeconds(trigger->mTimeStart, time);
        if (t < fadeIn) {
            return kFadingIn;
        }
        if (infinite || t <= hold) {
            return kFull;
        }
        t -= hold;
        return t < fadeOut ? kFadingOut : kDark;
    }
    // Integer division, so 1 or 2 ticks count as none.
    if (trigger->mTime.mTicks / 3 == 0) {
        return kDark;  // never switched on
    }
    // A finite light that already ran through its timeline must not fade a second time when its
    // trigger goes off late. An infinite one skips this test with 0.
    const float elapsed = infinite ? 0.0f : LightSeconds(trigger->mTimeStart, time);
    if (elapsed > hold + fadeOut) {
        return kDark;
    }
    t = LightSeconds(trigger->mTimeStop, time);
    return t < fadeOut ? kFadingOut : kDark;
}

std::uint32_t Update(cPyraLightDescriptor& d, const cTime& time, cPyraBindings& bindings) {
    float t = 0.0f;
    const std::uint32_t state = IsActive(d, time, bindings, t);
    cPyraLightBehaviour& scratch = d.mBehaviourTemp;
    // Set ahead of the early returns, so the link leads to the scratch record even for a dark
    // light.
    SetLink(d.mpBehaviour, &scratch);
    if (d.mpBehaviours.Get() == 0) {
        return state;
    }
    cPyraLightBehaviour frame;
    Keyframe(d, bindings, frame);
    cPyraLightBehaviour black;
    BehaviourDefault(black);
    // The assignments below replace the whole record, so its own link is saved here and put back
    // afterwards.
    const Bin::Link keep = scratch.mpNext;
    switch (state) {
        case kDark:
            return kDark;
        case kFadingIn:
            scratch = black;
            // Copying black first gives a value to the fields the blend does not write. Half a
            // second into a two-second fade, the weight is 0.25.
            BehaviourLerp(scratch, black, frame, std::clamp(t / d.mFadeInTime.Get(), 0.0f, 1.0f));
            break;
        case kFull:
            scratch = frame;
            break;
        default:
            scratch = black;
            // Counts down: 0.25 seconds into a one-second fade-out leaves 0.75 of the frame's
            // behaviour.
            BehaviourLerp(scratch, black, frame, std::clamp(1.0f - t / d.mFadeOutTime.Get(), 0.0f, 1.0f));
            break;
    }
    scratch.mpNext = keep;
    float w = 1.0f;
    if (scratch.mRGBAWave.mType.Get() != 0) {
        // The wave's age counts from the trigger's start in each state, so its phase does not jump
        // when a fade begins or ends.
        const float age = bindings.mpTrigger != nullptr ? LightSeconds(bindings.mpTrigger->mTimeStart, time) : 0.0f;
        w = NativeWaveForm(scratch.mRGBAWave).Evaluate(age, bindings.mSeed);
    }
    scratch.mRGBA.Set(LightColourLerp(scratch.mRGBA0.Get(), scratch.mRGBA1.Get(), w));
    return state;
}

cPyraLightBehaviour* BehaviourAdd(cPyraLightDescriptor& d) {
    auto* const b = static_cast<cPyraLightBehaviour*>(
        RecordAlloc(cPyraLightParser::mSingleton.mpAllocator, sizeof(cPyraLightBehaviour),
                    cPyraLightBehaviour::kAlignment, "cPyraLightParser::BehaviourAdd:"));
    if (b == nullptr) {
        return nullptr;
    }
    // Has to come before Append, because it resets the whole record including the link.
    BehaviourDefault(*b);
    Append(d.mpBehaviours, b);
    return b;
}

// Meant for keyframes from BehaviourAdd, as the memory goes back to the parser's allocator. Later
// keyframes move down one index, which changes what a given scaler value selects.
void BehaviourRemove(cPyraLightDescriptor& d, cPyraLightBehaviour* behaviour) {
    if (behaviour == nullptr) {
        return;
    }
    (void)Unlink(d.mpBehaviours, behaviour);
    RecordFree(cPyraLightParser::mSingleton.mpAllocator, behaviour);
}

}  // namespace Pyra::Light
