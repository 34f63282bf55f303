/*
 * Implements the fader's linear fade and its effective level, with two helpers for users of the
 * bus list. Update moves only the bus's own position; GetValue climbs the parents each time it is
 * asked, so a position of 0.5 under a parent at 0.8 gives 0.4, and a muted bus silences everything
 * below it.
 */
#include "audio/runtime/services/mixer_bus.h"

namespace audio {

void MixerImpl::SetPosition(const float value) {
    // With the end equal to the position, Update has nothing to do, which also cancels a running
    // fade.
    mEnd = value;
    mPosition = value;
}

float MixerImpl::GetValue() const {
    if (mSoloMute || mMute) {
        return 0.0f;
    }
    return mpParent != nullptr ? mPosition * mpParent->GetValue() : mPosition;
}

void MixerImpl::Update(const unsigned int now) {
    if (mEnd == mPosition) {
        return;
    }
    if (now >= mEndTime || mEndTime == mStartTime) {
        mPosition = mEnd;
    } else {
        // Fading from 1.0 to 0.0 between 1000 and 1400, a call at 1100 gives 1 - 100 / 400 = 0.75.
        const auto done = static_cast<float>(now - mStartTime);
        const auto length = static_cast<float>(mEndTime - mStartTime);
        mPosition = mStart + (mEnd - mStart) * done / length;
    }
}

void MixerImpl::StartFade(const float value, const unsigned int now, const int fadeTime) {
    mStartTime = now;
    mEndTime = now + static_cast<unsigned int>(fadeTime);
    mStart = GetPosition();
    mEnd = value;
}

void MixerImpl::SetSoloMuteState(const bool muted) {
    mSoloMute = muted;
    if (muted) {
        return;
    }
    for (IMixerBus* bus = mpParent; bus != nullptr && bus->GetTypeId() == kTypeId; bus = bus->GetParentBus()) {
        static_cast<MixerImpl*>(bus)->mSoloMute = false;
    }
}

IMixerBus* FindBusByTag(const MixerManager* buses, const int tag) {
    if (buses == nullptr) {
        return nullptr;
    }
    for (IMixerBus* bus : *buses) {
        if (bus->GetTagId() == tag) {
            return bus;
        }
    }
    return nullptr;
}

bool BusLevelChanged(const IMixerBus* bus, float& last) {
    if (bus == nullptr || bus->GetValue() == last) {
        return false;
    }
    last = bus->GetValue();
    return true;
}

}  // namespace audio
