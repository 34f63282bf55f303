// The game's sinks for the audio services: its debug sink is silent (assertions neither print nor stop),
// and the statistics and logging sinks do nothing. The audio manager makes them before the audio module
// starts and frees them after it ends.
#pragma once
#include <cstdint>

#include "audio/runtime/services/debug_sink.h"

namespace pav_gamesystems {

class AudioDebug final : public audio::IDebug {
public:
    void Trace(const char*, ...) override {}
    void Assert(bool, const char*, ...) override {}
};

// The one sink given to the audio module.
extern AudioDebug gAudioDebug;

class AudioLogging final : public audio::IAudioLoggy {
public:
    void LogMsg(const char*, ...) override {}
    void LogError(unsigned int, unsigned int, unsigned int, float, float, float) override {}
    void Render() override {}
    void Clear() override {}
    void OnStreamingProcess(audio::StreamingProperties&) {}

    bool mDisplayMixer = false;
};

}  // namespace pav_gamesystems

class AudioStats final : public audio::IAudioStats {
public:
    void Render() override {}
    std::uint32_t mLastTime = 0;
};

extern AudioStats gAudioStats;
