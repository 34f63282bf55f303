// A person's prompt as their remote's speaker sounds it: their token's prompt sample, on the board theme of
// the game being played.
#pragma once
#include <cstdint>

namespace Vant {

class cVNBasePlayer;

inline constexpr std::int32_t kPromptSampleVolume = 0x8000;  // full volume on the 0 to 32768 scale

// Plays the sample on the controller's speaker unless it is already playing there; a seat without a
// controller hears nothing.
void PlayPromptSample(const cVNBasePlayer& player, std::int32_t controller);

}  // namespace Vant
