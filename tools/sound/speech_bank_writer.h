// The streamed speech bank of one language ("<language>_S.sdt" and its header table): a section per line,
// named by the hash the speech data sets give the line's id, whose user data carries the line's subtitle
// for the whole of its sound ("SUB3") and, for a line given one, the cut-scene that runs with it ("CRV1"),
// and whose sound is coded in MT blocks, the engine's speech codec.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sound/sound_streamed_bank_writer.h"
#include "tools/sound/speech_synth.h"

namespace Tools {

struct SpeechBankLine {
    std::string id;
    std::string text;  // UTF-8
    SpokenSound sound;
    std::vector<std::uint8_t> cutscene;  // the cut-scene's name hash and sequence binary; empty: none
};

// The cut-scene record of a sequence binary: the hash of the name inside it, by which the cut-scene manager
// finds it, then the binary. Empty for a binary too short to hold its name.
[[nodiscard]] std::vector<std::uint8_t> SpeechCutsceneOfSequence(const std::vector<std::uint8_t>& sequenceBin);

// The user data of one line: the record count and the records, as a streamed section carries them.
[[nodiscard]] std::string SpeechLineUserData(const SpeechBankLine& line);

// False with the reason (naming the line) for text that is not UTF-8, a cut-scene over 2,052 bytes, or a
// section the streamed bank refuses.
[[nodiscard]] bool WriteSpeechBank(const std::vector<SpeechBankLine>& lines, int framesPerChunk, StreamedBank& bank,
                                   std::string& error);

}  // namespace Tools
