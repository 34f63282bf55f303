// The sound pack's remote speaker samples: one "WiiWAV" sample for every speaker sample the game's table
// names, each two tones of its own at once, below what the remotes' 6000 Hz output carries.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/sound/sound_pack.h"

namespace Tools {

// The two tones (Hz) of the n-th speaker sample; distinct for every n below kSpeakerSamples, 40 Hz apart
// below and 60 Hz apart above.
inline constexpr std::size_t kSpeakerSamples = 20;
[[nodiscard]] constexpr TonePair SpeakerTonePair(std::size_t n) {
    return {400.0 + 40.0 * static_cast<double>(n), 1600.0 + 60.0 * static_cast<double>(n)};
}
inline constexpr std::uint32_t kSpeakerSampleRate = 8000;
inline constexpr int kSpeakerSampleMs = 300;

// The n-th speaker sample's "WiiWAV" bytes: both its tones together for kSpeakerSampleMs, played once.
[[nodiscard]] std::vector<std::uint8_t> MakeSpeakerSample(std::size_t n);

}  // namespace Tools
