// What the audio manager's cut-scene player and music conductor reach of the running game: the audio module's
// emitters, mixer and music, the subtitle display and the script's chapter.
#pragma once
#include <cstdint>

#include "audio/game/cutscene_player.h"
#include "audio/game/music_conductor.h"
#include "audio/game/speech_player.h"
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

// The speech player's lines over the module's sound-effect handler: its emitters, the one-event category image
// and the streamed bank's slot. Without a started runtime every call answers "nothing".
class RuntimeSpeechHost final : public iSpeechAudioHost {
public:
    explicit RuntimeSpeechHost(audio::AudioModule* const& module) : mModule(module) {}

    // True while the module's runtime has started and its sound-effect handler takes emitters.
    [[nodiscard]] bool Ready() const;
    [[nodiscard]] audio::IEmitter* CreateEmitter(std::uint32_t category) override;
    void RemoveEmitter(audio::IEmitter* emitter) override;
    // The image is listed as already fixed up and registered under the hash, with no bank path.
    bool RegisterImage(std::uint32_t hash, void* image, std::uint32_t size) override;
    void RemoveResource(std::uint32_t hash) override;
    [[nodiscard]] std::int32_t StreamCurrentTime(audio::IEmitter& emitter) override;
    // The bank's slot, which the line's sample is pointed at; -1 while the runtime has no such bank.
    [[nodiscard]] std::int32_t BankExists(const char* bankName) override;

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
