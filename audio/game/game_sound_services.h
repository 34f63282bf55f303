// What lower subsystems call of the game's sound interface: sound effects, music and ambience by event
// definition, and the presenter's speech lines by hash, with the names the rules engine plays.
#pragma once
#include <cstdint>

#include "audio/game/game_audio_services.h"
#include "foundation/core/service.h"

namespace BrimboAudio {

struct AudioEventDefinition {
    const char* mCategory;
    const char* mEvent;
};

struct AudioHash {
    constexpr explicit AudioHash(const char* name) : mHash(audio::SoundNameHash(name)), mName(name) {}
    std::uint32_t mHash;
    const char* mName;
};

}  // namespace BrimboAudio

class iGameSoundServices {
public:
    virtual ~iGameSoundServices() = default;
    virtual void PlaySFX(const BrimboAudio::AudioEventDefinition* sound, bool unique) = 0;
    virtual void PlayMusic(const BrimboAudio::AudioEventDefinition* music) = 0;
    virtual void PlayAmbience(const BrimboAudio::AudioEventDefinition* ambience) = 0;
    virtual void PlaySpeech(const BrimboAudio::AudioHash* line) = 0;
    virtual void PlaySpeechByPlayerId(const BrimboAudio::AudioHash* line, std::uint32_t player) = 0;

    // BrimboAudio::AudioInterface, run by the game module.
    virtual void Initialise() {}
    virtual void SimUpdate(std::int32_t ticks) { (void)ticks; }
    virtual void Update(std::int32_t ticks) { (void)ticks; }
    virtual void PauseAll() {}
    virtual void UnPauseAll() {}
    // Vorble2Manager::Play with Vorble2GameInputData(player, number): a speech line naming a seat and a
    // number (-1 for none); kept as the interface's current speech.
    virtual void PlaySpeechLine(std::uint32_t line, std::uint32_t player, std::int32_t number) {
        (void)line;
        (void)player;
        (void)number;
    }
    // AmbienceManager::StopStream.
    virtual void StopAmbienceStream(std::uint32_t category, std::uint32_t event) {
        (void)category;
        (void)event;
    }
    // gAudioManager's module switch (iModule::mIsModuleDisabled).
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
