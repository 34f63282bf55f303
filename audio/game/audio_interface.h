// The game's sound interface as the screens, the board scene and the mini-games call it. Its work is done by
// game audio behind the iGameSoundServices slot; while the slot is empty nothing plays, no slot is used
// and no music is playing.
#pragma once
#include <cstdint>

#include "audio/game/game_sound_services.h"
#include "foundation/maths/time.h"

namespace BrimboAudio {

class AudioInterface {
public:
    static constexpr long kWhollyStreamed = 100;  // percent
    static constexpr std::int32_t kNumSfxSlots = 16;

    // The slot used, or -1 when nothing started.
    std::int32_t PlaySFX(const AudioEventDefinition* sound, bool unique) {
        iGameSoundServices* s = Get();
        return s != nullptr ? s->PlaySFX(sound, unique) : -1;
    }
    // Plays on that slot unless it is busy.
    void PlaySFX(std::int32_t slot, const AudioEventDefinition* sound) {
        if (iGameSoundServices* s = Get()) {
            s->PlaySFXOnSlot(slot, sound);
        }
    }
    void StopSFX(const AudioEventDefinition* sound) {
        if (iGameSoundServices* s = Get()) {
            s->StopSFX(sound);
        }
    }
    void StopSFX(std::int32_t slot) {
        if (iGameSoundServices* s = Get()) {
            s->StopSFXOnSlot(slot);
        }
    }
    void SetSFXPitch(std::int32_t slot, std::uint32_t pitch) {
        if (iGameSoundServices* s = Get()) {
            s->SetSFXPitch(slot, pitch);
        }
    }

    // The current music is never restarted by asking for it again.
    void PlayMusic(const AudioEventDefinition* music) {
        if (iGameSoundServices* s = Get()) {
            s->PlayMusic(music);
        }
    }
    void PauseMusic() {
        if (iGameSoundServices* s = Get()) {
            s->PauseMusic();
        }
    }
    void UnPauseMusic() {
        if (iGameSoundServices* s = Get()) {
            s->UnPauseMusic();
        }
    }
    // With a time-out above 0, the music returns to branch 0 once it has passed.
    void BranchMusic(long branch, long timeOutMs) {
        if (iGameSoundServices* s = Get()) {
            s->BranchMusic(static_cast<std::int32_t>(branch), static_cast<std::int32_t>(timeOutMs));
        }
    }
    [[nodiscard]] bool IsMusicPlaying() {
        iGameSoundServices* s = Get();
        return s != nullptr && s->IsMusicPlaying();
    }

    void PlayAmbience(const AudioEventDefinition* ambience) {
        if (iGameSoundServices* s = Get()) {
            s->PlayAmbience(ambience);
        }
    }
    void StopAmbience(std::uint32_t fadeTime) {
        if (iGameSoundServices* s = Get()) {
            s->StopAmbience(fadeTime);
        }
    }

    void PlaySpeech(const AudioHash* line, Vorble2Callback* callback) { Speak(line, -1, -1, callback, true); }
    void PlaySpeechByPlayerId(const AudioHash* line, long player, Vorble2Callback* callback) {
        Speak(line, static_cast<std::int32_t>(player), -1, callback, true);
    }
    void PlaySpeechByNumber(const AudioHash* line, long number, Vorble2Callback* callback) {
        Speak(line, -1, static_cast<std::int32_t>(number), callback, true);
    }
    void PlaySpeechWithoutDuck(const AudioHash* line, Vorble2Callback* callback) {
        Speak(line, -1, -1, callback, false);
    }
    void ClearCallback(const Vorble2Callback* callback) {
        if (iGameSoundServices* s = Get()) {
            s->ClearCallback(callback);
        }
    }
    [[nodiscard]] bool SpeechQueued() {
        iGameSoundServices* s = Get();
        return s != nullptr && s->SpeechQueued();
    }
    void EmergencyStop() {
        if (iGameSoundServices* s = Get()) {
            s->EmergencyStop();
        }
    }

    void PauseAll() {
        if (iGameSoundServices* s = Get()) {
            s->PauseAll();
        }
    }
    void UnPauseAll() {
        if (iGameSoundServices* s = Get()) {
            s->UnPauseAll();
        }
    }
    void MuteAll() {
        if (iGameSoundServices* s = Get()) {
            s->MuteAll();
        }
    }
    void UnMuteAll() {
        if (iGameSoundServices* s = Get()) {
            s->UnMuteAll();
        }
    }
    // Requests, applied by the next Update; a hold and a release of the same snapshot in one frame cancel.
    void HoldSnapshot(std::uint32_t hash, std::uint32_t fadeTime) {
        if (iGameSoundServices* s = Get()) {
            s->HoldSnapshot(hash, fadeTime);
        }
    }
    void ReleaseSnapshot(std::uint32_t hash, std::uint32_t fadeTime) {
        if (iGameSoundServices* s = Get()) {
            s->ReleaseSnapshot(hash, fadeTime);
        }
    }

    // Volume on a 0 to 32768 scale.
    void PlayWiimoteSFXUnique(const AudioHash* sample, std::uint32_t controller, long volume) {
        if (iGameSoundServices* s = Get()) {
            s->PlayWiimoteSFXUnique(sample, controller, static_cast<std::int32_t>(volume));
        }
    }
    void ResetWiimoteSpeaker(std::uint32_t controller) {
        if (iGameSoundServices* s = Get()) {
            s->ResetWiimoteSpeaker(controller);
        }
    }

    void Initialise() {
        if (iGameSoundServices* s = Get()) {
            s->Initialise();
        }
    }
    bool SimUpdate(const cTime& now) {
        if (iGameSoundServices* s = Get()) {
            s->SimUpdate(now.mTicks);
        }
        return true;
    }
    bool Update(const cTime& now) {
        if (iGameSoundServices* s = Get()) {
            s->Update(now.mTicks);
        }
        return true;
    }
    // At the clock's start: for callers that only need lines moved on.
    bool Update() { return Update(cTime(0)); }

private:
    [[nodiscard]] static iGameSoundServices* Get() { return Service<iGameSoundServices>::Get(); }
    static void Speak(const AudioHash* line, std::int32_t player, std::int32_t number, Vorble2Callback* callback,
                      bool duck) {
        if (iGameSoundServices* s = Get()) {
            s->Speak(line, player, number, callback, duck);
        }
    }
};

}  // namespace BrimboAudio

inline BrimboAudio::AudioInterface gAudioInterface;
