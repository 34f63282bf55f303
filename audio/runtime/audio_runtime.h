// The audio runtime's main module as the game's lower subsystems reach it: the music handler (none while
// music is off) and the per-frame calls, which have no work while no sound data is loaded.
#pragma once

#include "audio/runtime/audio_runtime_services.h"
#include "audio/runtime/music_handler.h"

namespace audio {

class AudioRuntime final : public iAudioRuntimeServices {
public:
    // The music project every music event of the game belongs to.
    static constexpr const char* kMusicCategory = "vantor";

    AudioRuntime();  // music on, its channel open for the game's music category; installed as the service
    ~AudioRuntime() override;
    AudioRuntime(const AudioRuntime&) = delete;
    AudioRuntime& operator=(const AudioRuntime&) = delete;

    [[nodiscard]] bool AllStopsComplete() override { return true; }
    int ProcessBankLoading() override { return 0; }
    void TrimStaticAllocators() override {}
    void Update() override {}
    [[nodiscard]] MusicHandler* GetMusicHandler() override { return mNoMusic ? nullptr : &mMusic; }
    [[nodiscard]] bool GetNoMusic() const override { return mNoMusic; }
    // Music off drops the handler; on again gives it back with its channel open.
    void SetNoMusic(bool off);

    [[nodiscard]] ChannelMusicHandler& Music() { return mMusic; }

private:
    ChannelMusicHandler mMusic;
    bool mNoMusic = false;
};

extern AudioRuntime gAudioRuntime;

// Starts a music event as the game's sound interface starts music: nothing while music is off, when the
// channel does not serve the category, or when the event is already the current music. True when started.
bool PlayMusicEvent(unsigned int categoryHash, unsigned int eventHash);

}  // namespace audio
