/*
 * Carries out mixer commands on the faders of a bus list that it is given. Init hands this handler
 * to the mixer object, and loading goes through that object. Fader calls find a bus by its tag and
 * change its fade, hold or mute state, and UpdateBuses then moves the fades along. Snapshot calls
 * touch no bus here but go to the active mixer.
 */
#include "audio/runtime/services/mixer_handler.h"

#include "foundation/hash/fnv.h"

namespace audio::services {

bool MixerHandler::Init(MixerManager* buses, KRELL::audio::Mixer* mixer, QV::Allocator::IAllocator* allocator) {
    if (buses == nullptr || mixer == nullptr || allocator == nullptr) {
        return false;
    }
    MixerImpl::SetClassAllocator(allocator);
    mpBuses = buses;
    mpMixerObj = mixer;
    mpMixerObj->SetHandler(this);
    return true;
}

bool MixerHandler::Deinit() {
    // The buses are deleted while their class allocator is still set.
    RemoveAll();
    MixerImpl::SetClassAllocator(nullptr);
    return true;
}

void MixerHandler::TrimMemory() {
    MixerImpl::TrimAllocatorPages();
}

bool MixerHandler::Load(void* data, const unsigned long size) {
    return mpMixerObj != nullptr && mpMixerObj->Load(data, static_cast<int>(size));
}

void MixerHandler::Unload() {
    if (mpMixerObj != nullptr) {
        mpMixerObj->Unload();
    }
}

void MixerHandler::UpdateBuses(const unsigned int now) {
    if (mpBuses != nullptr) {
        for (IMixerBus* bus : *mpBuses) {
            bus->Update(now);
        }
    }
}

MixerImpl* MixerHandler::GetFader(const int name) const {
    if (mpBuses == nullptr) {
        return nullptr;
    }
    for (IMixerBus* bus : *mpBuses) {
        if (bus->GetTagId() == name) {
            // The type id is checked before the cast, so a bus of another kind with this tag gives
            // null, and the fader calls then do nothing.
            return bus->GetTypeId() == MixerImpl::kTypeId ? static_cast<MixerImpl*>(bus) : nullptr;
        }
    }
    return nullptr;
}

void MixerHandler::RemoveAll() {
    if (mpBuses == nullptr) {
        return;
    }
    // Only this handler's kind of bus is deleted and unlinked; others stay in the list.
    mpBuses->remove_if([](IMixerBus* bus) {
        if (bus->GetTypeId() != MixerImpl::kTypeId) {
            return false;
        }
        delete static_cast<MixerImpl*>(bus);
        return true;
    });
}

void MixerHandler::AddFader(const int name, const int parentName, const float value, const bool muted) {
    if (mpBuses == nullptr) {
        return;
    }
    auto* bus = new MixerImpl(name);
    if (bus == nullptr) {
        return;  // the pool is full and has no allocator
    }
    bus->SetPosition(value);
    bus->SetMute(muted);
    // Parent name 0 means a top bus. The parent must have been added before its child: a name not
    // found leaves the parent null, and the bus then scales by its own position alone.
    if (parentName != 0) {
        IMixerBus* parent = nullptr;
        for (IMixerBus* candidate : *mpBuses) {
            if (candidate->GetTagId() == parentName) {
                parent = candidate;
                break;
            }
        }
        bus->SetParentBus(parent);
    }
    // Added after the parent search, so a bus cannot become its own parent. Being first in the
    // list, it also hides an older bus with the same tag from lookups.
    mpBuses->push_front(bus);
}

void MixerHandler::SetFader(const int name, const float value, const int fadeTime) {
    if (MixerImpl* bus = GetFader(name); bus != nullptr) {
        if (bus->IsHeld()) {
            bus->SetHoldPoint(value);  // returns there on release, does not move now
        } else {
            bus->StartFade(value, mCurrentTime, fadeTime);
        }
    }
}

// For a bus not yet held, SetFader starts the fade and thereby records the position it left, which
// becomes the hold point. At 0.8, a hold to 0.3 stores 0.8, and the release fades back to 0.8.
void MixerHandler::HoldFader(const int name, const float value, const int fadeTime) {
    if (MixerImpl* bus = GetFader(name); bus != nullptr) {
        SetFader(name, value, fadeTime);
        bus->SetHoldPoint(bus->GetFadeStart());
    }
}

void MixerHandler::ReleaseFader(const int name, const int fadeTime) {
    MixerImpl* bus = GetFader(name);
    if (bus == nullptr || !bus->IsHeld()) {
        return;
    }
    const float back = bus->GetHoldPoint();
    // The hold is cleared before the fade back, so that later SetFader calls move the bus again.
    bus->SetHoldPoint(MixerImpl::kNotHeld);
    bus->StartFade(back, mCurrentTime, fadeTime);
}

void MixerHandler::Mutefader(const int name, const bool muted) {
    if (MixerImpl* bus = GetFader(name); bus != nullptr) {
        bus->SetMute(muted);
    }
}

void MixerHandler::SetAllBusesSoloMuteState(const bool muted) {
    if (mpBuses == nullptr) {
        return;
    }
    for (IMixerBus* bus : *mpBuses) {
        if (bus->GetTypeId() == MixerImpl::kTypeId) {
            static_cast<MixerImpl*>(bus)->SetSoloMuteState(muted);
        }
    }
}

void MixerHandler::SetMixerSoloState(const bool on) {
    // Acts only on a change, so asking for solo mode twice does not mute again the faders picked
    // since.
    if (on != mSolo) {
        mSolo = on;
        SetAllBusesSoloMuteState(on);
    }
}

// The first solo mutes all faders, then opens the named one and the buses above it. In solo mode
// each further call flips the named fader: after soloing A and then B, where neither lies above
// the other, both are heard, and naming A again mutes A alone. The name "off" ends solo mode and
// clears every solo mute.
void MixerHandler::SoloFader(const int name) {
    if (mpBuses != nullptr && name == static_cast<int>(Hash::Fnv1Folded("off"))) {
        SetMixerSoloState(false);
    }
    MixerImpl* bus = GetFader(name);
    if (bus == nullptr) {
        return;
    }
    if (!mSolo) {
        SetMixerSoloState(true);
        bus->SetSoloMuteState(false);
    } else {
        bus->SetSoloMuteState(!bus->IsSoloMuted());
    }
}

// An override, when set, takes the snapshot calls in place of the handler's own mixer object; Load
// and Unload do not look at it. With neither set this is null, and the snapshot calls do nothing.
const KRELL::audio::IMixerControl* MixerHandler::ActiveMixer() const {
    return mpOverride != nullptr ? mpOverride : mpMixerObj;
}

void MixerHandler::SetSnapshot(const unsigned int name, const int fadeTime) {
    if (const KRELL::audio::IMixerControl* mixer = ActiveMixer(); mixer != nullptr) {
        mixer->ApplyPreset(static_cast<int>(name), fadeTime);
    }
}

void MixerHandler::HoldSnapshot(const unsigned int name, const int fadeTime) {
    if (const KRELL::audio::IMixerControl* mixer = ActiveMixer(); mixer != nullptr) {
        mixer->HoldPreset(static_cast<int>(name), fadeTime);
    }
}

void MixerHandler::ReleaseSnapshot(const unsigned int name, const int fadeTime) {
    if (const KRELL::audio::IMixerControl* mixer = ActiveMixer(); mixer != nullptr) {
        mixer->ReleasePreset(static_cast<int>(name), fadeTime);
    }
}

}  // namespace audio::services
