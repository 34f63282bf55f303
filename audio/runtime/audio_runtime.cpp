/*
 * Sets up the music channel, publishes the runtime as a service and starts music events through
 * that service. PlayMusicEvent uses whichever runtime is installed, not gAudioRuntime directly.
 */
#include "audio/runtime/audio_runtime.h"

#include "foundation/hash/fnv.h"

namespace audio {

AudioRuntime gAudioRuntime;

namespace {

unsigned int MusicCategoryHash() {
    return Hash::Fnv1Folded(AudioRuntime::kMusicCategory);
}

}  // namespace

AudioRuntime::AudioRuntime() {
    (void)mMusic.CreateChannel(MusicCategoryHash());
    Service<iAudioRuntimeServices>::Install(this);
}

AudioRuntime::~AudioRuntime() {
    // If another runtime was installed after this one, its registration must survive this
    // destructor.
    if (Service<iAudioRuntimeServices>::Get() == this) {
        Service<iAudioRuntimeServices>::Install(nullptr);
    }
}

void AudioRuntime::SetNoMusic(const bool off) {
    if (off) {
        mMusic.CloseChannel(MusicCategoryHash());
    } else {
        (void)mMusic.CreateChannel(MusicCategoryHash());
    }
    mNoMusic = off;
}

bool PlayMusicEvent(const unsigned int categoryHash, const unsigned int eventHash) {
    iAudioRuntimeServices* runtime = Service<iAudioRuntimeServices>::Get();
    MusicHandler* music = runtime != nullptr ? runtime->GetMusicHandler() : nullptr;
    if (music == nullptr) {
        return false;
    }
    const int channel = music->GetChannel(categoryHash);
    const int event = static_cast<int>(eventHash);
    // An event that is already current is not restarted. Only zero is refused as an event:
    // 0xFFFFFFFF becomes -1 and still plays.
    if (channel < 0 || event == 0 || music->GetCurrentEvent(channel) == event) {
        return false;
    }
    music->PlayEvent(channel, event);
    return true;
}

}  // namespace audio
