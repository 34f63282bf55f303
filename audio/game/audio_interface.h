// The game's sound interface as the screens use it: sound effects and music by event definition, music
// branches, mixer snapshots and speech lines with progress callbacks. This form records every request and
// plays nothing; a speech line without speech data ends on the next update, so that whoever waits for it
// goes on. The mixing itself comes with the audio runtime.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/game/game_sound_services.h"
#include "audio/game/speech_element.h"

struct Vorble2CallState {
    std::int32_t mState = 0;
};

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

namespace BrimboAudio {

class AudioInterface {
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
        PauseMusic,
        UnPauseMusic
    };
    struct Event {
        Kind kind;
        std::string category;  // or the speech line's name
        std::string event;
        std::int64_t value = 0;  // loop flag, branch, snapshot hash or player
    };

    void PlaySFX(const AudioEventDefinition* sound, bool loop) {
        if (sound != nullptr) {
            mEvents.push_back({Kind::PlaySFX, sound->mCategory, sound->mEvent, loop ? 1 : 0});
        }
    }
    void StopSFX(const AudioEventDefinition* sound) {
        if (sound != nullptr) {
            mEvents.push_back({Kind::StopSFX, sound->mCategory, sound->mEvent, 0});
        }
    }
    // A music event that is already current is not restarted.
    void PlayMusic(const AudioEventDefinition* music) {
        if (music == nullptr || music == mpMusic) {
            return;
        }
        mpMusic = music;
        mbMusicPaused = false;
        mEvents.push_back({Kind::PlayMusic, music->mCategory, music->mEvent, 0});
    }
    [[nodiscard]] bool IsMusicPlaying() const { return mpMusic != nullptr; }
    // The current music has ended (the mixer reports it; tests say so).
    void MusicEnded() {
        mpMusic = nullptr;
        mbMusicPaused = false;
    }
    // Holds the current music where it is, and lets it go on; each only when there is something to do.
    void PauseMusic() {
        if (mpMusic != nullptr && !mbMusicPaused) {
            mbMusicPaused = true;
            mEvents.push_back({Kind::PauseMusic, mpMusic->mCategory, mpMusic->mEvent, 0});
        }
    }
    void UnPauseMusic() {
        if (mpMusic != nullptr && mbMusicPaused) {
            mbMusicPaused = false;
            mEvents.push_back({Kind::UnPauseMusic, mpMusic->mCategory, mpMusic->mEvent, 0});
        }
    }
    [[nodiscard]] bool IsMusicPaused() const { return mbMusicPaused; }
    void BranchMusic(long branch, long ms) {
        (void)ms;
        mEvents.push_back({Kind::BranchMusic, "", "", branch});
    }
    void HoldSnapshot(std::uint32_t hash, std::uint32_t) { mEvents.push_back({Kind::HoldSnapshot, "", "", hash}); }
    void ReleaseSnapshot(std::uint32_t hash, std::uint32_t) {
        mEvents.push_back({Kind::ReleaseSnapshot, "", "", hash});
    }
    void PauseAll() { mEvents.push_back({Kind::PauseAll, "", "", 0}); }

    void PlaySpeech(const AudioHash* line, Vorble2Callback* callback) { PlaySpeechByPlayerId(line, -1, callback); }
    void PlaySpeechByPlayerId(const AudioHash* line, long player, Vorble2Callback* callback) {
        if (line == nullptr) {
            return;
        }
        mEvents.push_back({Kind::Speech, line->mName != nullptr ? line->mName : "", "", player});
        Vorble2CallState state;
        auto element = std::make_unique<Vorble2Element>();
        element->m_Id = line->mHash;
        if (callback != nullptr) {
            callback->VorbleQueued(element.get(), state);
        }
        mSpeech.push_back({line, callback, std::move(element)});
    }
    // Removes the callback from every queued line: nothing more reaches it.
    void ClearCallback(const Vorble2Callback* callback) {
        for (Speech& s : mSpeech) {
            if (s.callback == callback) {
                s.callback = nullptr;
            }
        }
    }
    // Lines without speech data end here, at once wholly streamed.
    void Update() {
        std::vector<Speech> ending;
        ending.swap(mSpeech);
        for (const Speech& s : ending) {
            if (s.callback != nullptr) {
                Vorble2CallState state;
                s.callback->VorblePlayStart(s.element.get(), state);
                s.callback->VorblePlayStreaming(s.element.get(), state, kWhollyStreamed);
                s.callback->VorblePlayEnd(s.element.get(), state);
            }
        }
    }
    [[nodiscard]] bool SpeechQueued() const { return !mSpeech.empty(); }
    // SpeechPlayer::EmergencyStop: every queued line ends now.
    void EmergencyStop() { Update(); }

    [[nodiscard]] const std::vector<Event>& Events() const { return mEvents; }
    [[nodiscard]] bool Played(const AudioEventDefinition& sound) const {
        return std::any_of(mEvents.begin(), mEvents.end(), [&](const Event& e) {
            return e.kind == Kind::PlaySFX && e.category == sound.mCategory && e.event == sound.mEvent;
        });
    }
    [[nodiscard]] int CountPlayed(const AudioEventDefinition& sound) const {
        return static_cast<int>(std::count_if(mEvents.begin(), mEvents.end(), [&](const Event& e) {
            return e.kind == Kind::PlaySFX && e.category == sound.mCategory && e.event == sound.mEvent;
        }));
    }
    void Reset() {
        mEvents.clear();
        mSpeech.clear();
        mpMusic = nullptr;
        mbMusicPaused = false;
    }

private:
    struct Speech {
        const AudioHash* line;
        Vorble2Callback* callback;
        std::unique_ptr<Vorble2Element> element;
    };
    std::vector<Event> mEvents;
    std::vector<Speech> mSpeech;
    const AudioEventDefinition* mpMusic = nullptr;
    bool mbMusicPaused = false;
};

}  // namespace BrimboAudio

inline BrimboAudio::AudioInterface gAudioInterface;

// The sounds the screen framework names.
namespace Sounds {
namespace SFX::GUI {
inline constexpr BrimboAudio::AudioEventDefinition g_Highlight{"GUI", "move_left_right"};
inline constexpr BrimboAudio::AudioEventDefinition g_Select{"GUI", "select"};
inline constexpr BrimboAudio::AudioEventDefinition g_ArrowSelect{"GUI", "move_left_right"};
inline constexpr BrimboAudio::AudioEventDefinition g_CantDo{"GUI", "cantdo"};
inline constexpr BrimboAudio::AudioEventDefinition g_PageBack{"GUI", "page_back"};
inline constexpr BrimboAudio::AudioEventDefinition g_PageForward{"GUI", "page_forward"};
inline constexpr BrimboAudio::AudioEventDefinition g_RenewLoop{"GUI", "renew"};
inline constexpr BrimboAudio::AudioEventDefinition g_RenewLoopA{"GUI", "renewfadein"};
inline constexpr BrimboAudio::AudioEventDefinition g_Logoshowup{"GUI", "logoshowup"};
inline constexpr BrimboAudio::AudioEventDefinition g_carshow{"GUI", "carshow"};
inline constexpr BrimboAudio::AudioEventDefinition g_oldmanshow{"GUI", "oldmanshow"};
inline constexpr BrimboAudio::AudioEventDefinition g_vantyshow1{"GUI", "vantyshow1"};
inline constexpr BrimboAudio::AudioEventDefinition g_moneyshow2{"GUI", "vantyshow2"};
inline constexpr BrimboAudio::AudioEventDefinition g_board_flip{"GUI", "board_flipA"};
inline constexpr BrimboAudio::AudioEventDefinition g_ChooseEdition{"GUI", "choose_edition"};
inline constexpr BrimboAudio::AudioEventDefinition g_ChooseRichest{"GUI", "choose_richest"};
inline constexpr BrimboAudio::AudioEventDefinition g_Typewriter{"GUI", "key_click"};
}  // namespace SFX::GUI
namespace SFX::Pieces {
inline constexpr BrimboAudio::AudioEventDefinition g_Selected{"Pieces", "selected"};
}  // namespace SFX::Pieces
namespace SFX::Frontend {
inline constexpr BrimboAudio::AudioEventDefinition g_Carousel{"GUI", "select_board"};
}
namespace SFX::Transitions {
inline constexpr BrimboAudio::AudioEventDefinition g_Whoosh{"GUI", "transition_whoosh"};
}
namespace Music {
inline constexpr BrimboAudio::AudioEventDefinition g_ExitToGame{"vantor", "exit_to_game"};
inline constexpr BrimboAudio::AudioEventDefinition g_FrontendLong{"vantor", "frontend_long"};
}  // namespace Music
}  // namespace Sounds
