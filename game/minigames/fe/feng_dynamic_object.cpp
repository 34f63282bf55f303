/*
 * Blends flagged channels of a front-end object between start and end values. Animate stamps the
 * start time, and each Update turns the elapsed time into a fraction that ApplyChannels writes to
 * the object. At the end the final values are written, the flags are cleared and the call-back
 * runs. The image class overrides the two channel methods, calling the base version first and then
 * handling its own texture corners.
 */
#include "game/minigames/fe/feng_dynamic_object.h"

#include <algorithm>

#include "game/minigames/fe/minigame_fe_link.h"

namespace {

float Lerp(const float a, const float b, const float t) {
    // Returns b itself at the end, since a + (b - a) can miss b by a rounding error.
    return t >= 1.0f ? b : a + (b - a) * t;
}
FEVector2 Lerp(const FEVector2& a, const FEVector2& b, const float t) {
    return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t)};
}
FEVector3 Lerp(const FEVector3& a, const FEVector3& b, const float t) {
    return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}
cVector Lerp(const cVector& a, const cVector& b, const float t) {
    return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t), Lerp(a.w, b.w, t)};
}

// A channel × 255 as an unsigned byte; out-of-range values are held at the ends rather than converted
// out of range.
std::uint32_t ColourByte(const float channel) {
    const float scaled = channel * 255.0f;
    // Written as a negated test so that NaN also gives 0.
    if (!(scaled > 0.0f)) {
        return 0;
    }
    return std::min(static_cast<std::uint32_t>(std::min(scaled, 255.0f)), 255u);
}

}  // namespace

std::uint32_t PackFEngColour(const cVector& colour) {
    // Opaque red, {1, 0, 0, 1}, packs to 0xFFFF0000.
    return ColourByte(colour.w) << 24 | ColourByte(colour.x) << 16 | ColourByte(colour.y) << 8 | ColourByte(colour.z);
}

void cFEngDynamicObject::Init(FEObject* object) {
    mFEngObject.Init(object);
    mbAnimating = false;
    mx8Flags = 0;
    m_pAnimateCallback = nullptr;
}

void cFEngDynamicObject::Animate(const float seconds, const AnimateCallback callback) {
    // Leaves the flags and channel values alone. Calling it during a running animation restarts
    // the clock and replaces the earlier call-back, which then never runs.
    mrAnimDuration = seconds;
    mAnimationStartTime = GetMiniGameFEngTime();
    mbAnimating = true;
    m_pAnimateCallback = callback;
}

float cFEngDynamicObject::Progress(const cTime& now) const {
    const float elapsed = static_cast<float>((now - mAnimationStartTime).mTicks) / 3000.0f;
    // A zero duration counts as complete, which also avoids dividing by it.
    if (!(mrAnimDuration > 0.0f)) {
        return 1.0f;
    }
    return std::clamp(elapsed / mrAnimDuration, 0.0f, 1.0f);
}

void cFEngDynamicObject::Update(const cTime* now) {
    if (!mbAnimating) {
        return;
    }
    const float elapsed = static_cast<float>((*now - mAnimationStartTime).mTicks) / 3000.0f;
    if (elapsed >= mrAnimDuration) {
        mbAnimating = false;
        ApplyChannels(1.0f);
        // Cleared after ApplyChannels, which still needs the flags, and before the call-back,
        // which may flag channels and call Animate for a follow-up.
        mx8Flags = 0;
        if (m_pAnimateCallback != nullptr) {
            const AnimateCallback callback = m_pAnimateCallback;
            // Emptied before the call, so a call-back that the callee registers through Animate is
            // not wiped afterwards.
            m_pAnimateCallback = nullptr;
            callback();
        }
        return;
    }
    ApplyChannels(Progress(*now));
}

void cFEngDynamicObject::UseCurrentStateAsInitialState() {
    // Does nothing when idle, so start values then stay as the caller left them. During an
    // animation the flags and the clock are untouched: the object holds still until new end values
    // are written.
    if (mbAnimating) {
        FreezeChannels(Progress(GetMiniGameFEngTime()));
    }
}

void cFEngDynamicObject::ApplyChannels(const float t) {
    FEObject* object = mFEngObject.GetObject();
    if (object == nullptr) {
        return;
    }
    if ((mx8Flags & kPosition) != 0) {
        object->SetPosition(Lerp(mStartPosition, mEndPosition, t), false);
    }
    if ((mx8Flags & kColour) != 0) {
        object->SetColor(FEColor(PackFEngColour(Lerp(mStartColour, mEndColour, t))), false);
    }
    if ((mx8Flags & kSize) != 0) {
        const FEVector2 size = Lerp(mStartSize, mEndSize, t);
        object->SetSize(FEVector3{size.x, size.y, 0.0f}, false);
    }
    if ((mx8Flags & kRotation) != 0) {
        mFEngObject.SetRotation(Lerp(mrStartRotation, mrEndRotation, t), false);
    }
}

void cFEngDynamicObject::FreezeChannels(const float t) {
    if ((mx8Flags & kPosition) != 0) {
        // The blend is computed from both old values before either is overwritten. From 0 to 10 at
        // t = 0.4, both become 4, so any later t gives 4 as well.
        mStartPosition = mEndPosition = Lerp(mStartPosition, mEndPosition, t);
    }
    if ((mx8Flags & kColour) != 0) {
        mStartColour = mEndColour = Lerp(mStartColour, mEndColour, t);
    }
    if ((mx8Flags & kSize) != 0) {
        mStartSize = mEndSize = Lerp(mStartSize, mEndSize, t);
    }
    if ((mx8Flags & kRotation) != 0) {
        mrStartRotation = mrEndRotation = Lerp(mrStartRotation, mrEndRotation, t);
    }
}

void cFEngDynamicImage::ApplyChannels(const float t) {
    cFEngDynamicObject::ApplyChannels(t);
    FEObject* object = mFEngObject.GetObject();
    if (object == nullptr) {
        return;
    }
    if ((mx8Flags & kUpperLeftUV) != 0) {
        object->SetUpperLeftUV(Lerp(mStartUpperLeftUV, mEndUpperLeftUV, t));
    }
    if ((mx8Flags & kLowerRightUV) != 0) {
        object->SetLowerRightUV(Lerp(mStartLowerRightUV, mEndLowerRightUV, t));
    }
}

void cFEngDynamicImage::FreezeChannels(const float t) {
    cFEngDynamicObject::FreezeChannels(t);
    if ((mx8Flags & kUpperLeftUV) != 0) {
        mStartUpperLeftUV = mEndUpperLeftUV = Lerp(mStartUpperLeftUV, mEndUpperLeftUV, t);
    }
    if ((mx8Flags & kLowerRightUV) != 0) {
        mStartLowerRightUV = mEndLowerRightUV = Lerp(mStartLowerRightUV, mEndLowerRightUV, t);
    }
}
