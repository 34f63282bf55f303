// The audio manager's pause and chapter fades: a game pause fades the mix to the pause snapshot and holds
// speech and cut-scene sound, un-pausing fades back; a level load fades out over the chapter snapshot and
// back in once the next level runs. Deadlines are on the render clock (milliseconds), which runs on while
// the game is paused; Step ends the fades whose deadline has passed.
#pragma once
#include <cstdint>

#include "framework/services/flow_neighbour_services.h"

namespace audio {

// The legacy music category (a name of ours): its "Fadeout1s" ends the music at a chapter's end and its
// "ResetMusicLogic" when a game is quit.
inline constexpr const char* kLegacyMusicCategory = "vantor-legacy";
inline constexpr const char* kChapterSnapshot = "chapter-cutscene-in";
inline constexpr const char* kDefaultSnapshot = "default";
inline constexpr std::int32_t kUnPauseFadeMs = 1000;

// What the fades act on: the managers of the audio manager and the audio module.
class IAudioFadeTargets {
public:
    virtual ~IAudioFadeTargets() = default;
    virtual void SetSnapshot(std::uint32_t snapshot, std::int32_t fade) = 0;
    virtual void PauseCutscene() = 0;
    virtual void ResumeCutscene() = 0;
    virtual void PauseSpeech() = 0;
    virtual void ResumeSpeech() = 0;
    virtual void PauseAmbience(bool pause) = 0;
    virtual void PauseAllSFX() = 0;
    virtual void UnPauseAllSFX() = 0;
    virtual void PlayMusicEvent(std::uint32_t category, std::uint32_t event) = 0;
    virtual void StopSpeech() = 0;  // the speech player's emergency stop and the sequencer cleared
    virtual void ResetMusic(std::uint32_t category) = 0;  // holds released, the category's channel stopped
    virtual void ResetLowPass() = 0;
};

class AudioManagerFades {
public:
    using State = iFlowAudioServices::AudioPauseState;

    explicit AudioManagerFades(IAudioFadeTargets& targets) : mTargets(targets) {}

    void PauseGame(std::int32_t fade, std::int32_t now);
    void UnPauseGame(std::int32_t now);
    void StartChapterEndFade(std::int32_t fade, std::int32_t now);
    void StartChapterBeginFade(std::int32_t fade, std::int32_t now);
    // Ends the fade whose deadline is at most `now`.
    void Step(std::int32_t now);
    // Quitting a game: back from a pause, the music logic reset, speech stopped.
    void Reset(std::int32_t now);

    [[nodiscard]] State GetState() const { return mPauseState; }
    [[nodiscard]] std::int32_t GetDeadline() const { return mPauseStateChangeTime; }
    void SetState(State state) { mPauseState = state; }

private:
    IAudioFadeTargets& mTargets;
    State mPauseState = iFlowAudioServices::eAudioUnPaused;
    std::int32_t mPauseStateChangeTime = 0;
};

}  // namespace audio
