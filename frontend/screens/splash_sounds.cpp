/*
 * Matches a message hash against three known values and plays the sound that belongs to it through
 * the global audio interface.
 */
#include "frontend/screens/splash_sounds.h"

#include "audio/game/audio_interface.h"

namespace SplashSounds {

bool Play(const std::uint32_t msg) {
    const BrimboAudio::AudioEventDefinition* sound = msg == kMsgRenewLoop    ? &Sounds::SFX::GUI::g_RenewLoop
                                                     : msg == kMsgRenewLoopA ? &Sounds::SFX::GUI::g_RenewLoopA
                                                     : msg == kMsgLogoShowUp ? &Sounds::SFX::GUI::g_Logoshowup
                                                                             : nullptr;
    // An unknown message plays nothing, and the false result lets the caller handle it.
    if (sound == nullptr) {
        return false;
    }
    gAudioInterface.PlaySFX(sound, false);
    return true;
}

}  // namespace SplashSounds
