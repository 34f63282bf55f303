// The simulator's calls into the board scene, the screens, the front end and the game's sounds. Each
// call checks its service: with none installed nothing is shown, played or waited for.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "audio/game/game_sound_services.h"
#include "game/rules/services/board_scene_services.h"
#include "game/rules/services/screens_services.h"

namespace Vant {

class cVNBasePlayer;

namespace SimPresentation {

[[nodiscard]] inline iBoardSceneServices* Board() {
    return Service<iBoardSceneServices>::Get();
}
[[nodiscard]] inline iScreensServices* Screens() {
    return Service<iScreensServices>::Get();
}

inline void PlaySFX(const BrimboAudio::AudioEventDefinition& sound) {
    if (iGameSoundServices* sounds = Service<iGameSoundServices>::Get()) {
        sounds->PlaySFX(&sound, false);
    }
}
inline void PlaySpeech(const BrimboAudio::AudioHash& line) {
    if (iGameSoundServices* sounds = Service<iGameSoundServices>::Get()) {
        sounds->PlaySpeech(&line);
    }
}
inline void PlaySpeechByPlayerId(const BrimboAudio::AudioHash& line, std::uint32_t player) {
    if (iGameSoundServices* sounds = Service<iGameSoundServices>::Get()) {
        sounds->PlaySpeechByPlayerId(&line, player);
    }
}

// One parameter of a game message or popup: a display name, or an amount shown as money.
struct MessageArg {
    static MessageArg Text(const char16_t* text) { return MessageArg{text, 0, false}; }
    static MessageArg Money(std::int32_t amount) { return MessageArg{nullptr, amount, true}; }
    // A count in the default number format.
    static MessageArg Number(std::int32_t amount) { return MessageArg{nullptr, amount, false, true}; }
    const char16_t* text;
    std::int32_t amount;
    bool isMoney;
    bool isNumber = false;
};

// Numbered Classic game message, shown for the focus player (default: the zoomed-out board position).
void ShowGameMessage(cVNBasePlayer* focus, std::uint32_t message, std::initializer_list<MessageArg> args,
                     eVN_GAME_MESSAGE_POS position = eVNGMPos_ZOOMED_OUT_BOARD_SCREEN);
void ClearGameMessage();
// The message's text kept as the board's dialog text, not shown.
void SetCurrentDialogMessage(std::uint32_t message, std::initializer_list<MessageArg> args);
// The board's reminder for a player who picks squares; false when it could not be set up.
bool SetupReminder(cVNBasePlayer* player, std::uint32_t message, std::initializer_list<MessageArg> args);
// A message popup of a text key (or of a wide text format) filled with the arguments.
void ShowMessagePopupKey(const char* key, std::initializer_list<MessageArg> args);
void ShowMessagePopupFormat(const char16_t* format, std::initializer_list<MessageArg> args);
void SetupMessagePopup(std::int32_t titleBar, std::int32_t cardType, std::int32_t cardColour, cVNBasePlayer* focus);
// Formats a wide template with %1.. parameters into dst (capacity characters); false when it did not fit.
bool FormatText(char16_t* dst, std::uint32_t capacity, const char16_t* format, std::initializer_list<MessageArg> args);

}  // namespace SimPresentation

}  // namespace Vant
