/*
 * Looks up the prompt sample for a player's token and hands it to the sound service for one
 * controller's speaker; with no sound service registered, the call does nothing.
 */
#include "game/rules/client/prompt_sample.h"

#include "audio/game/game_sound_services.h"
#include "game/rules/board/player_state.h"
#include "game/rules/sound_pieces.h"

namespace Vant {

void PlayPromptSample(const cVNBasePlayer& player, const std::int32_t controller) {
    if (iGameSoundServices* sounds = Service<iGameSoundServices>::Get()) {
        // The speaker ignores a controller out of range, -1 included.
        sounds->PlayWiimoteSFXUnique(Sounds::Wiimote::GetPiecePrompt(player.GetTokenID()),
                                     static_cast<std::uint32_t>(controller), kPromptSampleVolume);
    }
}

}  // namespace Vant
