// What every part of the game calls of the game's sound interface: sound effects on emitter slots, music with
// timed branches, the ambience, speech lines with progress callbacks, mixer snapshots and samples on the
// remotes' speakers. Sounds are named by the definitions and hashes of the sound tables. The interface lives
// in game audio, which the callers cannot link: it is reached through this slot (see audio_interface.h).
#pragma once
#include <cstdint>

#include "audio/game/audio_event_definition.h"
#include "audio/game/sound_tables.h"
#include "audio/game/speech_element.h"
#include "foundation/core/service.h"
#include "framework/services/game_audio_services.h"

// Told as a speech line progresses.
class Vorble2Callback {
public:
    virtual ~Vorble2Callback() = default;
    virtual void VorbleQueued(Vorble2Element* element, Vorble2CallState& state) {
        (void)element;
        (void)state;
    }
    virtual void VorblePlayStart(Vorble2Element* element, Vorble2CallState& state) {
        (void)element;
        (void)state;
    }
    virtual void VorblePlayStreaming(Vorble2Element* element, Vorble2CallState& state) {
        (void)element;
        (void)state;
    }
    // With how much of the line has streamed, in percent.
    virtual void VorblePlayStreaming(Vorble2Element* element, Vorble2CallState& state, long streamTime) {
        (void)element;
        (void)state;
        (void)streamTime;
    }
    virtual void VorblePlayEnd(Vorble2Element* element, Vorble2CallState& state) {
        (void)element;
        (void)state;
    }
};

class iGameSoundServices {
public:
    using Def = BrimboAudio::AudioEventDefinition;
    using Hash = BrimboAudio::AudioHash;

    virtual ~iGameSoundServices() = default;

    // The slot used, or -1 when nothing started (all slots busy, or a unique sound already playing).
    virtual std::int32_t PlaySFX(const Def* sound, bool unique) = 0;
    virtual void PlaySFXOnSlot(std::int32_t slot, const Def* sound) {
        (void)slot;
        (void)sound;
    }
    virtual void StopSFX(const Def* sound) { (void)sound; }
    virtual void StopSFXOnSlot(std::int32_t slot) { (void)slot; }
    virtual void SetSFXPitch(std::int32_t slot, std::uint32_t pitch) {
        (void)slot;
        (void)pitch;
    }

    virtual void PlayMusic(const Def* music) = 0;
    virtual void PauseMusic() {}
    virtual void UnPauseMusic() {}
    virtual void BranchMusic(std::int32_t branch, std::int32_t timeOutMs) {
        (void)branch;
        (void)timeOutMs;
    }
    [[nodiscard]] virtual bool IsMusicPlaying() { return false; }

    virtual void PlayAmbience(const Def* ambience) = 0;
    virtual void StopAmbience(std::uint32_t fadeTime) { (void)fadeTime; }

    virtual void PlaySpeech(const Hash* line) = 0;
    virtual void PlaySpeechByPlayerId(const Hash* line, std::uint32_t player) = 0;
    // A line naming a seat and a number (-1 for none), told to the callback as it goes; with duck set, the rest
    // of the mix is ducked while it is queued or playing.
    virtual void Speak(const Hash* line, std::int32_t player, std::int32_t number, Vorble2Callback* callback,
                       bool duck) {
        (void)line;
        (void)player;
        (void)number;
        (void)callback;
        (void)duck;
    }
    // The rules' form of a line naming a seat and a number, by hash.
    virtual void PlaySpeechLine(std::uint32_t line, std::uint32_t player, std::int32_t number) {
        (void)line;
        (void)player;
        (void)number;
    }
    // Nothing more reaches the callback from lines already queued.
    virtual void ClearCallback(const Vorble2Callback* callback) { (void)callback; }
    [[nodiscard]] virtual bool SpeechQueued() { return false; }
    // Every queued line ends now.
    virtual void EmergencyStop() {}

    virtual void PauseAll() {}
    virtual void UnPauseAll() {}
    virtual void MuteAll() {}
    virtual void UnMuteAll() {}
    virtual void HoldSnapshot(std::uint32_t hash, std::uint32_t fadeTime) {
        (void)hash;
        (void)fadeTime;
    }
    virtual void ReleaseSnapshot(std::uint32_t hash, std::uint32_t fadeTime) {
        (void)hash;
        (void)fadeTime;
    }

    // Volume on a 0 to 32768 scale.
    virtual void PlayWiimoteSFXUnique(const Hash* sample, std::uint32_t controller, std::int32_t volume) {
        (void)sample;
        (void)controller;
        (void)volume;
    }
    virtual void ResetWiimoteSpeaker(std::uint32_t controller) { (void)controller; }

    // Run by the game module: once at start, at every simulation step and at every rendered frame.
    virtual void Initialise() {}
    virtual void SimUpdate(std::int32_t ticks) { (void)ticks; }
    virtual void Update(std::int32_t ticks) { (void)ticks; }

    // The ambience manager's StopStream.
    virtual void StopAmbienceStream(std::uint32_t category, std::uint32_t event) {
        (void)category;
        (void)event;
    }
    // The audio manager module's switch.
    virtual void SetAudioManagerDisabled(bool disabled) { (void)disabled; }
};
