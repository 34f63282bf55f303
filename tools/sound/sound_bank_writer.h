// Writes the sound engine's sample banks ("BANKVER5": a table of patches, each a tagged header of one or
// more timbres, then the sample data) and generic sample headers ("GSTR"), from samples we make.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Tools {

struct SoundTimbre {
    std::vector<std::vector<std::int16_t>> channels;  // the same length each
    int sampleRate = 32000;
    bool adpcm = false;  // DSP ADPCM, else 16-bit PCM
    bool xa = false;     // XA blocks (no loop), else as adpcm says
    int loopStart = -1;  // in samples; -1 plays once (ADPCM loops start on a whole frame)
    int keyLow = 0, keyHigh = 127, rootKey = 60;
    int priority = 50;
    int volume = 127;
    int pan = 64;
    std::vector<std::pair<int, int>> envelope;  // {100 Hz ticks (-1: for ever), level 0..127}; empty: none
    int releaseSegment = -1;
    int envelopeStart = 127;  // the level the envelope starts from
    std::string userData;
};

struct SoundPatch {
    std::vector<SoundTimbre> timbres;  // none: an empty entry
};

// The bank, or nothing with the error.
[[nodiscard]] std::vector<std::uint8_t> WriteSoundBank(const std::vector<SoundPatch>& patches, std::string& error);
// A generic header for a stream of the given layout. With `stretch`, which a generic header cannot carry, a
// tagged header of the same sound (for the main processor, platform version 3, as a generic header gives it)
// with channel 0's time-stretch analysis.
[[nodiscard]] std::vector<std::uint8_t> WriteGenericSoundHeader(int channels, int sampleRate, int frames, int codec,
                                                                const std::vector<std::uint8_t>& stretch = {});

}  // namespace Tools
