/*
 * Plays one sound event, named by category and event hashes, through the emitters held in
 * mpEmitter. Init hashes the seed's names, Play and PlayStreamed fill slots, and the per-tick
 * SimUpdate moves live emitters to Position() and frees finished ones. A null slot means free, so
 * code that removes an emitter must also clear or refill its slot.
 */
#include "entities/plugins/audio/plugin_audio.h"

#include "entities/hybrid_system/hybrid_registry.h"

void PluginAudio::Init(HybridPluginSeed* seed) {
    const auto* audio = static_cast<const PluginSeedAudio*>(seed);
    mCategory = audio::helper::MakeHash(audio->mCategory);
    mEvent = audio::helper::MakeHash(audio->mEvent);
    mPlayOnStart = audio->mStartOn != 0;
    // Slots are cleared without releasing anything, so emitters from an earlier run must already
    // have gone through DeInit.
    mpEmitter.fill(nullptr);
    mpPosition = nullptr;
    mMultiInstance = true;
}

cVector PluginAudio::Position() const {
    return mpPosition != nullptr ? *mpPosition : mpHybrid->mPosition.wa;
}

void PluginAudio::Play() {
    std::uint32_t slot = 0;
    // Slot 0 is used first. While it is held, the first free slot from 1 up is taken: with 0, 1
    // and 2 held the sound goes to 3. If all five are held, slot stays 0 and that emitter is
    // restarted.
    if (mMultiInstance && mpEmitter[0] != nullptr) {
        for (std::uint32_t i = 1; i < kSlots; ++i) {
            if (mpEmitter[i] == nullptr) {
                slot = i;
                break;
            }
        }
    }
    audio::IEmitter*& emitter = mpEmitter[slot];
    if (emitter != nullptr) {
        // Tweak may have changed mCategory since this emitter was created, so the current one is
        // attached again.
        emitter->AttachResource({mCategory});
    } else {
        emitter = audio::helper::CreateSFXEmitter(mCategory);
        if (emitter == nullptr) {
            return;
        }
    }
    emitter->Stop();
    emitter->SetPos(Position());
    emitter->PlayEvent(mEvent);
}

void PluginAudio::PlayStreamed(AudioPriority::EAudioPriority priority) {
    // Streams use slot 0 only. While it is playing, a further call just moves it, and the new
    // priority is not applied.
    audio::IEmitter*& emitter = mpEmitter[0];
    if (emitter == nullptr || !emitter->IsPlaying()) {
        // A stopped emitter still held is let go before the new one takes its slot.
        audio::helper::RemoveEmitter(emitter);
        emitter = audio::helper::CreateStreamingEmitter(mCategory, mEvent, priority);
        if (emitter == nullptr) {
            return;
        }
    }
    emitter->SetPos(Position());
}

void PluginAudio::SimUpdate(const cTime&) {
    // The start request stays pending until the category is loaded, then is spent on a single
    // Play, even if no emitter could be created.
    if (mPlayOnStart && IsReady()) {
        Play();
        mPlayOnStart = false;
    }
    const std::uint32_t slots = mMultiInstance ? kSlots : 1;
    for (std::uint32_t slot = 0; slot < slots; ++slot) {
        SimUpdate(slot);
    }
}

void PluginAudio::SimUpdate(std::uint32_t slot) {
    audio::IEmitter*& emitter = mpEmitter[slot];
    if (emitter == nullptr) {
        return;
    }
    // An emitter silenced by an internal pause reports not playing, yet must keep its slot to be
    // resumed.
    if (emitter->IsPlaying() || mInternalPause) {
        emitter->SetPos(Position());
    } else {
        audio::helper::RemoveEmitter(emitter);
        emitter = nullptr;
    }
}

void PluginAudio::Stop() {
    const std::uint32_t slots = mMultiInstance ? kSlots : 1;
    for (std::uint32_t slot = 0; slot < slots; ++slot) {
        audio::helper::RemoveEmitter(mpEmitter[slot]);
        mpEmitter[slot] = nullptr;
    }
}

bool PluginAudio::IsPlaying() const {
    const std::uint32_t slots = mMultiInstance ? kSlots : 1;
    for (std::uint32_t slot = 0; slot < slots; ++slot) {
        if (mpEmitter[slot] != nullptr && mpEmitter[slot]->IsPlaying()) {
            return true;
        }
    }
    return false;
}

bool PluginAudio::IsReady() const {
    return KRELL::Framework::gAudioMain != nullptr && KRELL::Framework::gAudioMain->IsCategoryLoaded(mCategory);
}

void PluginAudio::Tweak(std::uint32_t attribute, const void* value) {
    const auto* name = static_cast<const char*>(value);
    if (attribute == 0) {
        mCategory = audio::helper::MakeHash(name);
    } else if (attribute == 1) {
        mEvent = audio::helper::MakeHash(name);
    }
    // Stop comes first so that Play finds slot 0 free; several overlapping plays therefore restart
    // as one.
    if (IsPlaying()) {
        Stop();
        Play();
    }
}

namespace {

// The ids must match the attribute numbers tested in Tweak.
HybridAttributeEntry gPluginAudioMetaTags[] = {
    AttrString(0, "CatName", SeedOffset(&PluginSeedAudio::mCategory)),
    AttrString(1, "EventName", SeedOffset(&PluginSeedAudio::mEvent)),
    AttrU32(2, "StartOn", SeedOffset(&PluginSeedAudio::mStartOn)),
    AttrEnd(),
};
HybridAttributeTable gPluginAudioAttributeTable(gPluginAudioMetaTags);
HybridPluginInfo gPluginAudioInfo("PluginAudio", &PluginAudio::mBaseID, PluginAudio::kEnum, sizeof(PluginAudio),
                                  sizeof(PluginSeedAudio), &gPluginAudioAttributeTable, nullptr);

}  // namespace
