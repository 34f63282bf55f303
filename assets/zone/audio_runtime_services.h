// What lower subsystems call of the audio runtime's main module (KRELL::Framework::AudioMain).
#pragma once
#include <cstdint>

#include "foundation/core/service.h"

namespace audio {
// The music of the running game: one event playing on each channel.
class MusicHandler {
public:
    virtual ~MusicHandler() = default;
    [[nodiscard]] virtual int GetChannel(unsigned int event) const = 0;
    virtual void PlayEvent(int channel, int event) = 0;
    // The event playing now on the channel; -1 for none.
    [[nodiscard]] virtual int GetCurrentEvent(int channel) const = 0;
    virtual void PauseChannel(int /*channel*/) {}
    virtual void UnPauseChannel(int /*channel*/) {}
    virtual void StopChannel(int /*channel*/) {}
    virtual void UnHoldAll() {}
    // The control value the music's branches choose by.
    virtual void PathBranch(int /*value*/) {}
    [[nodiscard]] virtual bool IsPlaying() const { return false; }
};
}  // namespace audio

class iAudioRuntimeServices {
public:
    virtual ~iAudioRuntimeServices() = default;
    // True when every requested emitter stop has finished.
    [[nodiscard]] virtual bool AllStopsComplete() const = 0;
    // Drives pending sound-bank loads; true while they still need time.
    virtual bool ProcessBankLoading() = 0;
    // Releases spare memory of the mixer and of the static allocators of the audio services.
    virtual void TrimStaticAllocators() = 0;
    // The per-frame audio step: mixer, services and synchronous tasks.
    virtual void Update() = 0;
    // AudioMain::GetMusicHandler: none while music is off (GetNoMusic).
    [[nodiscard]] virtual audio::MusicHandler* GetMusicHandler() { return nullptr; }
    [[nodiscard]] virtual bool GetNoMusic() const { return true; }
};
