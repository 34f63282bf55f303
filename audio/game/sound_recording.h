// A recording stand-in for the game's sound interface, for tests: it keeps every request in order and plays
// nothing. A speech line ends (wholly streamed) at the next Update, so that whoever waits for it goes on.
// The one instance takes the empty slot when it is made; Reset takes the slot whatever holds it.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/game/game_sound_services.h"

class SoundRecording final : public iGameSoundServices {
public:
    static constexpr long kWhollyStreamed = 100;  // percent

    enum class Kind {
        PlaySFX,
        StopSFX,
        PlayMusic,
        BranchMusic,
        HoldSnapshot,
        ReleaseSnapshot,
        Speech,
        PauseAll,
        UnPauseAll,
        PauseMusic,
        UnPauseMusic,
        PlayAmbience,
        SpeakerSample
    };
    struct Event {
        // The names are copied into strings, so a recorded event does not depend on the definition
        // it came from.
        Kind kind;
        std::string category;  // or the speech line's or the sample's name
        std::string event;
        std::int64_t value = 0;  // unique flag, branch, snapshot hash, player or remote
    };

    SoundRecording() {
        // An implementation already in the slot is left alone; a test that wants this one
        // regardless calls Reset.
        if (Service<iGameSoundServices>::Get() == nullptr) {
            Service<iGameSoundServices>::Install(this);
        }
    }
    ~SoundRecording() override {
        // Empties the slot only if it still holds this object, so a service installed later is not
        // removed by mistake.
        if (Service<iGameSoundServices>::Get() == this) {
            Service<iGameSoundServices>::Install(nullptr);
        }
    }
    // The slot stores this object's address, which a copy would not share.
    SoundRecording(const SoundRecording&) = delete;
    SoundRecording& operator=(const SoundRecording&) = delete;

    std::int32_t PlaySFX(const Def* sound, bool unique) override {
        // A null sound gives -1 and leaves no event. Otherwise the result is 0 for every sound, so
        // it does not identify a particular one.
        if (sound == nullptr) {
            return -1;
        }
        Record(Kind::PlaySFX, *sound, unique ? 1 : 0);
        return 0;
    }
    void PlaySFXOnSlot(std::int32_t slot, const Def* sound) override {
        if (sound != nullptr) {
            // Recorded under the same kind as PlaySFX, with the slot in value, so a play on slot 1
            // looks just like a unique play.
            Record(Kind::PlaySFX, *sound, slot);
        }
    }
    void StopSFX(const Def* sound) override {
        if (sound != nullptr) {
            Record(Kind::StopSFX, *sound, 0);
        }
    }
    void PlayMusic(const Def* music) override {
        // Compares addresses. Asking again for the current music records nothing and also leaves a
        // paused track paused.
        if (music == nullptr || music == mpMusic) {
            return;
        }
        mpMusic = music;
        mbMusicPaused = false;
        Record(Kind::PlayMusic, *music, 0);
    }
    // Paused music still counts as playing; only MusicEnded or Reset makes this false.
    [[nodiscard]] bool IsMusicPlaying() override { return mpMusic != nullptr; }
    // The current music has ended (the mixer would report it; tests say so).
    void MusicEnded() {
        mpMusic = nullptr;
        mbMusicPaused = false;
    }
    void PauseMusic() override {
        // Only a real change is recorded: two pauses in a row give one event, and a pause without
        // music gives none.
        if (mpMusic != nullptr && !mbMusicPaused) {
            mbMusicPaused = true;
            Record(Kind::PauseMusic, *mpMusic, 0);
        }
    }
    void UnPauseMusic() override {
        if (mpMusic != nullptr && mbMusicPaused) {
            mbMusicPaused = false;
            Record(Kind::UnPauseMusic, *mpMusic, 0);
        }
    }
    [[nodiscard]] bool IsMusicPaused() const { return mbMusicPaused; }
    void BranchMusic(std::int32_t branch, std::int32_t) override {
        // Recorded whether or not music is current; the second argument is dropped.
        mEvents.push_back({Kind::BranchMusic, "", "", branch});
    }
    void PlayAmbience(const Def* ambience) override {
        if (ambience != nullptr) {
            Record(Kind::PlayAmbience, *ambience, 0);
        }
    }
    void HoldSnapshot(std::uint32_t hash, std::uint32_t) override {
        mEvents.push_back({Kind::HoldSnapshot, "", "", hash});
    }
    void ReleaseSnapshot(std::uint32_t hash, std::uint32_t) override {
        mEvents.push_back({Kind::ReleaseSnapshot, "", "", hash});
    }
    void PauseAll() override { mEvents.push_back({Kind::PauseAll, "", "", 0}); }
    void UnPauseAll() override { mEvents.push_back({Kind::UnPauseAll, "", "", 0}); }
    void PlayWiimoteSFXUnique(const Hash* sample, std::uint32_t controller, std::int32_t) override {
        if (sample != nullptr) {
            mEvents.push_back({Kind::SpeakerSample, sample->mName != nullptr ? sample->mName : "", "", controller});
        }
    }

    void PlaySpeech(const Hash* line) override { Speak(line, -1, -1, nullptr, true); }
    void PlaySpeechByPlayerId(const Hash* line, std::uint32_t player) override {
        Speak(line, static_cast<std::int32_t>(player), -1, nullptr, true);
    }
    // Records the line, tells the callback that it is queued, and keeps it until EndSpeech. The
    // callback is borrowed and may be null.
    void Speak(const Hash* line, std::int32_t player, std::int32_t, Vorble2Callback* callback, bool) override {
        if (line == nullptr) {
            return;
        }
        mEvents.push_back({Kind::Speech, line->mName != nullptr ? line->mName : "", "", player});
        Vorble2CallState state;
        auto element = std::make_unique<Vorble2Element>();
        element->m_Id = line->mHash;
        if (callback != nullptr) {
            // Called before the line joins mSpeech, so SpeechQueued does not count it yet. The
            // element lives on the heap, and its address stays the same when the vector grows.
            callback->VorbleQueued(element.get(), state);
        }
        mSpeech.push_back({callback, std::move(element)});
    }
    void ClearCallback(const Vorble2Callback* callback) override {
        for (Speech& s : mSpeech) {
            if (s.callback == callback) {
                // The line itself stays queued, so SpeechQueued remains true until it ends; it
                // merely ends without telling anyone.
                s.callback = nullptr;
            }
        }
    }
    [[nodiscard]] bool SpeechQueued() override { return !mSpeech.empty(); }
    void EmergencyStop() override { EndSpeech(); }
    // Lines without speech data end here, at once wholly streamed.
    void Update(std::int32_t) override { EndSpeech(); }

    [[nodiscard]] const std::vector<Event>& Events() const { return mEvents; }
    [[nodiscard]] bool Played(const Def& sound) const { return CountPlayed(sound) > 0; }
    [[nodiscard]] int CountPlayed(const Def& sound) const {
        // Matches by category and event name, not by address, so two definitions with equal names
        // count as one sound here. Plays through PlaySFXOnSlot are included.
        return static_cast<int>(std::count_if(mEvents.begin(), mEvents.end(), [&](const Event& e) {
            return e.kind == Kind::PlaySFX && e.category == sound.mCategory.mName && e.event == sound.mEvent.mName;
        }));
    }
    // Forgets everything and takes the slot.
    void Reset() {
        // The pending lines are dropped without the end calls that EndSpeech would make.
        mEvents.clear();
        mSpeech.clear();
        mpMusic = nullptr;
        mbMusicPaused = false;
        Service<iGameSoundServices>::Install(this);
    }

private:
    struct Speech {
        Vorble2Callback* callback;
        std::unique_ptr<Vorble2Element> element;
    };
    void Record(Kind kind, const Def& sound, std::int64_t value) {
        mEvents.push_back({kind, sound.mCategory.mName, sound.mEvent.mName, value});
    }
    void EndSpeech() {
        std::vector<Speech> ending;
        // Swapping first lets a callback speak again: the new line goes into the emptied mSpeech
        // without disturbing this loop, and ends at the next call.
        ending.swap(mSpeech);
        for (const Speech& s : ending) {
            if (s.callback != nullptr) {
                Vorble2CallState state;
                // The three calls keep the order of a real playback, so a listener that waits for
                // start or streaming before the end is served as well.
                s.callback->VorblePlayStart(s.element.get(), state);
                s.callback->VorblePlayStreaming(s.element.get(), state, kWhollyStreamed);
                s.callback->VorblePlayEnd(s.element.get(), state);
            }
        }
    }

    std::vector<Event> mEvents;
    std::vector<Speech> mSpeech;
    const Def* mpMusic = nullptr;
    bool mbMusicPaused = false;
};

// Inline gives the whole program one object, however many sources include the header.
inline SoundRecording gSoundRecording;
