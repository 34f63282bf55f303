// Speaks the presenter's lines at build time with espeak-ng (Debian's espeak-ng program). Each line's
// sound is kept in a cache folder under a name made from the voice and the text, so a build speaks again
// only the lines whose text changed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sound/speech_bank_source.h"

namespace Tools {

struct SpokenSound {
    std::vector<std::int16_t> samples;  // mono
    int sampleRate = 0;
};

// The samples of a mono 16-bit PCM WAV file; false, with the reason, for any other file or one cut short.
[[nodiscard]] bool ReadMonoWav(const std::vector<std::uint8_t>& bytes, SpokenSound& sound, std::string& error);

// Cuts the quiet before the first sound and after the last but for short margins (espeak-ng ends every
// line with a long pause, which would hold the queue and the subtitle).
void TrimSilence(SpokenSound& sound);

// Halves the sample rate through a [1 2 1] low-pass: the presenter's lines need no more than 11 kHz, and the
// banks are stored as plain 16-bit samples.
void HalveRate(SpokenSound& sound);

// The cache file's name of a line spoken by `voice`: the same for the same voice and text.
[[nodiscard]] std::string SpokenCacheName(const std::string& voice, const std::string& text);

// One sound per line, in order, trimmed and at half espeak-ng's rate; false with the reason (naming the line) when the
// voice or cache folder is unusable, espeak-ng fails or a line speaks nothing.
[[nodiscard]] bool SpeakLines(const std::vector<SpokenLine>& lines, const std::string& voice,
                              const std::string& cacheDir, std::vector<SpokenSound>& sounds, std::string& error);

}  // namespace Tools
