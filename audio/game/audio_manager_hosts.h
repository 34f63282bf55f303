// What the audio manager's cut-scene player and music conductor reach of the running game: the audio module's
// emitters, mixer and music, the subtitle display and the script's chapter.
#pragma once
#include <cstdint>

#include "audio/game/cutscene_player.h"
#include "audio/game/music_conductor.h"
#include "framework/movie/av_player.h"

namespace audio {
class AudioModule;
}

// Over the module the audio manager made; with none, nothing plays.
class RuntimeCutsceneHost final : public iCutsceneAudioHost {
public:
    explicit RuntimeCutsceneHost(audio::AudioModule* const& module) : mModule(module) {}

    [[nodiscard]] audio::IEmitter* CreateEmitter(std::uint32_t category) override;
    void RemoveEmitter(audio::IEmitter* emitter) override;
    void SetSnapshot(std::uint32_t hash, std::uint32_t fadeMs) override;
    [[nodiscard]] std::int32_t StreamCurrentTime(audio::IEmitter& emitter) override;
    void SubtitlesEnd() override;
    void SubtitlesPause() override;
    void SubtitlesUnpause() override;
    void Report(const char* line) override;

private:
    audio::AudioModule* const& mModule;
};

class RuntimeConductorHost final : public iMusicConductorHost {
public:
    explicit RuntimeConductorHost(audio::AudioModule* const& module) : mModule(module) {}

    [[nodiscard]] bool HasAudioModule() override { return mModule != nullptr; }
    [[nodiscard]] audio::MusicHandler* GetMusicHandler() override;
    [[nodiscard]] bool IsMusicPlaying() override;
    // The script's chapter; none without a script manager.
    [[nodiscard]] std::int32_t CurrentChapter() override;

private:
    audio::AudioModule* const& mModule;
};

// The movie player's audio clock: the cut-scene soundtrack's position, 0 while it has none.
class CutsceneMovieClock final : public MOVRA::iAV_PLAYER_ExternalAudioSync {
public:
    explicit CutsceneMovieClock(CutscenePlayer& player) : mSync(player) {}
    [[nodiscard]] std::int32_t GetAudioTime() override { return mSync.GetStreamCurrentTime(); }

private:
    CutScene_AudioSync mSync;
};
