/*
 * Forwards snapshot requests to the mixer handler, which is looked up anew for each request, so
 * one made while there is no handler is dropped and not kept for later.
 */
#include "audio/game/audio_snapshots.h"

#include "framework/services/audio_main.h"

namespace audio::helper {

namespace {

MixerHandler* Mixer() {
    KRELL::Framework::AudioMain* module = KRELL::Framework::gAudioMain;
    return sg_AllowMixerSnapshots && module != nullptr ? module->GetMixerHandler() : nullptr;
}

}  // namespace

void SetSnapshot(const std::uint32_t snapshot, const int fade) {
    if (MixerHandler* mixer = Mixer()) {
        mixer->SetSnapshot(snapshot, fade);
    }
}

void HoldSnapshot(const std::uint32_t snapshot, const float fade) {
    if (MixerHandler* mixer = Mixer()) {
        // The fraction of a millisecond is cut off: 250.9 becomes 250.
        mixer->HoldSnapshot(snapshot, static_cast<int>(fade));
    }
}

void ReleaseSnapshot(const std::uint32_t snapshot, const float fade) {
    if (MixerHandler* mixer = Mixer()) {
        mixer->ReleaseSnapshot(snapshot, static_cast<int>(fade));
    }
}

}  // namespace audio::helper
