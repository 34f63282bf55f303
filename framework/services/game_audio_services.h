// What lower subsystems call of game audio.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"
#include "foundation/hash/fnv.h"
#include "framework/services/audio_main.h"

namespace MOVRA {
class iAV_PLAYER_ExternalAudioSync;
}  // namespace MOVRA

class iGameAudioServices {
public:
    virtual ~iGameAudioServices() = default;
    virtual void HoldSnapshot(std::uint32_t snapshot, float fade) = 0;     // audio::helper::HoldSnapshot
    virtual void ReleaseSnapshot(std::uint32_t snapshot, float fade) = 0;  // audio::helper::ReleaseSnapshot
    // CutscenePlayer::PlayByMovieName: plays the cut-scene sound of a movie; true when it took the movie.
    virtual bool CutscenePlayByMovieName(const char* /*movieName*/) { return false; }
    virtual void CutsceneStop() {}  // CutscenePlayer::Stop
    // CutscenePlayer::Play: true when the cut-scene sound of that category and event started on its emitter.
    virtual bool CutscenePlay(std::uint32_t /*categoryHash*/, std::uint32_t /*eventHash*/) { return false; }
    // AudioManager::UnPauseGame: the un-pause mixer snapshot, and cut-scene audio, speech, ambience and
    // sound effects resumed.
    virtual void UnPauseGame() {}
    // The cut-scene player's audio clock (m_CutScene_AudioSync), which a movie's picture follows.
    [[nodiscard]] virtual MOVRA::iAV_PLAYER_ExternalAudioSync* CutsceneAudioClock() { return nullptr; }
    // SpeechEmitter and CutscenePlayer: whether the main speech emitter (the cut-scene sound) plays, and
    // its current stream time (-1 when unknown).
    [[nodiscard]] virtual bool SpeechStreamTime(std::int32_t& /*time*/) { return false; }
    [[nodiscard]] virtual bool CutsceneStreamTime(std::int32_t& /*time*/) { return false; }
    // AudioManager's pause state is eAudioPaused.
    [[nodiscard]] virtual bool AudioPaused() { return false; }
    // Vorble2Manager::Play of a speech line by its sound-name hash, with no input, callback or sequence.
    virtual void PlaySpeechLine(std::uint32_t /*lineHash*/) {}
};

namespace audio {
// The sound-name hash of a name (folded FNV-1; an absent name is 0), known at compile time. Names that pick
// data (cut-scenes, speech lines, commentary) use it, so that they pick the same whether audio runs or not.
[[nodiscard]] constexpr std::uint32_t SoundNameHash(const char* name) {
    return name == nullptr ? 0u : Hash::Fnv1Folded(name);
}
}  // namespace audio

namespace audio::helper {
// The audio module's hash of a sound name (the same value as SoundNameHash); 0xFFFFFFFF while there is no
// audio module, so nothing plays by it.
[[nodiscard]] inline std::uint32_t MakeHash(const char* name) {
    return KRELL::Framework::gAudioMain != nullptr ? KRELL::Framework::gAudioMain->MakeHash(name) : 0xFFFFFFFFu;
}
}  // namespace audio::helper
