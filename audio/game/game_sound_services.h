// What every part of the game calls of the game's sound interface: sound effects on emitter slots, music with
// timed branches, the ambience, speech lines with progress callbacks, mixer snapshots and samples on the
// remotes' speakers. Sounds are named by the definitions and hashes of the sound tables. The interface lives
// in game audio, which the callers cannot link: it is reached through this slot (see audio_interface.h).
#pragma once
#include <cstdint>

#include "audio/game/game_audio_services.h"
#include "audio/game/speech_element.h"
#include "foundation/core/service.h"

namespace BrimboAudio {

// The sound-name hash of a name, with the name kept beside it for the recordings and the sound pack.
struct AudioHash {
    constexpr explicit AudioHash(const char* name) : mHash(audio::SoundNameHash(name)), mName(name) {}
    std::uint32_t mHash;
    const char* mName;
};

// A game sound: which category (bank or music project) serves it, and which event of it plays. The interface
// tells sounds apart by the address of their definition, never by hash: two definitions with equal names are
// two sounds.
struct AudioEventDefinition {
    constexpr AudioEventDefinition(const char* category, const char* event) : mCategory(category), mEvent(event) {}
    AudioEventDefinition(const AudioEventDefinition&) = delete;
    AudioEventDefinition& operator=(const AudioEventDefinition&) = delete;
    AudioHash mCategory;
    AudioHash mEvent;
};

}  // namespace BrimboAudio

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

namespace Sounds {
using Def = BrimboAudio::AudioEventDefinition;
using Line = BrimboAudio::AudioHash;

namespace Music {
inline constexpr Def g_Main[9] = {{"Music", "Main-Theme0"}, {"Music", "Main-Theme1"}, {"Music", "Main-Theme2"},
                                  {"Music", "Main-Theme3"}, {"Music", "Main-Theme4"}, {"Music", "Main-Theme5"},
                                  {"Music", "Main-Theme6"}, {"Music", "Main-Theme7"}, {"Music", "Main-Theme8"}};
}  // namespace Music

namespace SFX {
inline constexpr Def g_Ambience{"SFX", "Ambience"};
namespace Jail {
inline constexpr Def g_JailRelease{"SFX", "Jail-Release"};
}
namespace Podium {
inline constexpr Def g_DiceUp{"SFX", "Podium-DiceUp"};
}
namespace Ziruru {
inline constexpr Def g_ZiruruCard{"SFX", "Ziruru-Card"};
}
namespace ZevaderizOdive {
inline constexpr Def g_ZevaderizOdiveCard{"SFX", "ZevaderizOdive-Card"};
}
namespace Auction {
inline constexpr Def g_P1Bids{"SFX", "Auction-P1Bids"};
inline constexpr Def g_P2Bids{"SFX", "Auction-P2Bids"};
inline constexpr Def g_P3Bids{"SFX", "Auction-P3Bids"};
inline constexpr Def g_P4Bids{"SFX", "Auction-P4Bids"};
}  // namespace Auction
}  // namespace SFX

namespace Voice::Classic {
namespace Intro::Roll {
inline constexpr Line Pre{"Classic-Intro-Roll-Pre"};
inline constexpr Line PxWins{"Classic-Intro-Roll-PxWins"};
inline constexpr Line Post{"Classic-Intro-Roll-Post"};
}  // namespace Intro::Roll
namespace Doubles {
inline constexpr Line One{"Classic-Doubles-One"};
inline constexpr Line Two{"Classic-Doubles-Two"};
inline constexpr Line Three{"Classic-Doubles-Three"};
}  // namespace Doubles
namespace InJail {
inline constexpr Line Pay{"Classic-InJail-Pay"};
namespace Roll {
inline constexpr Line Win{"Classic-InJail-Roll-Win"};
inline constexpr Line Loose{"Classic-InJail-Roll-Loose"};
inline constexpr Line LoosePay{"Classic-InJail-Roll-LoosePay"};
}  // namespace Roll
}  // namespace InJail
namespace Action {
namespace Build {
inline constexpr Line House{"Classic-Action-Build-House"};
inline constexpr Line Hotel{"Classic-Action-Build-Hotel"};
}  // namespace Build
inline constexpr Line Sell{"Classic-Action-Sell"};
inline constexpr Line Mortgage{"Classic-Action-Mortgage"};
inline constexpr Line Unmortgage{"Classic-Action-Unmortgage"};
}  // namespace Action
namespace Deal {
inline constexpr Line Complete{"Classic-Deal-Complete"};
}
namespace LandOn {
inline constexpr Line Go{"Classic-LandOn-Go"};
inline constexpr Line PassGo{"Classic-LandOn-PassGo"};
inline constexpr Line JustVisiting{"Classic-LandOn-JustVisiting"};
inline constexpr Line FreeParking{"Classic-LandOn-FreeParking"};
inline constexpr Line GoToJail{"Classic-LandOn-GoToJail"};
inline constexpr Line Ziruru{"Classic-LandOn-Ziruru"};
inline constexpr Line ZevaderizOdive{"Classic-LandOn-ZevaderizOdive"};
inline constexpr Line IncomeTax{"Classic-LandOn-IncomeTax"};
inline constexpr Line OwnProperty{"Classic-LandOn-OwnProperty"};
inline constexpr Line OthersProperty{"Classic-LandOn-OthersProperty"};
inline constexpr Line MortgagedProperty{"Classic-LandOn-MortgagedProperty"};
inline constexpr Line Vantor{"Classic-LandOn-Vantor"};
inline constexpr Line Houses{"Classic-LandOn-Houses"};
inline constexpr Line Hotel{"Classic-LandOn-Hotel"};
inline constexpr Line Station{"Classic-LandOn-Station"};
inline constexpr Line StationMulti{"Classic-LandOn-StationMulti"};
inline constexpr Line Utility{"Classic-LandOn-Utility"};
inline constexpr Line UtilityVantor{"Classic-LandOn-UtilityVantor"};
namespace UnownedProperty {
inline constexpr Line Bought{"Classic-LandOn-UnownedProperty-Bought"};
inline constexpr Line BoughtVantor{"Classic-LandOn-UnownedProperty-BoughtVantor"};
}  // namespace UnownedProperty
}  // namespace LandOn
}  // namespace Voice::Classic
namespace Voice::MiniGame {
inline constexpr Line ResultsFirstTimeOnly{"MiniGame-Results-FirstTimeOnly"};
inline constexpr Line ResultsPre{"MiniGame-Results-Pre"};
inline constexpr Line ResultsPxWin{"MiniGame-Results-PxWin"};
}  // namespace Voice::MiniGame
}  // namespace Sounds
