/*
 * Turns spoken lines into sections of a streamed bank. Each line is checked first, then its
 * subtitle and optional cut-scene are packed into one user data block, which goes to the streamed
 * bank writer with the sound and the hash of the line's id. The first line that fails ends the
 * work before the bank writer is called.
 */
#include "tools/sound/speech_bank_writer.h"

#include <cstddef>
#include <cstring>

#include "animation/corvel/sequence_bin.h"
#include "foundation/hash/fnv.h"
#include "foundation/strings/utf8.h"
#include "tools/formats/sequence_writer.h"
#include "tools/formats/subtitle_writer.h"
#include "tools/sound/speech_user_data_writer.h"

namespace Tools {

namespace {

constexpr std::uint32_t kSubtitleTag = 0x53554233;   // "SUB3"
constexpr std::uint32_t kCutsceneTag = 0x43525631;   // "CRV1"
constexpr std::size_t kCutsceneMaxBytes = 4 + 2048;  // the name hash and the largest binary a line may run
constexpr std::size_t kBlockHeaderBytes = 12;        // "ADAT", format, length: the streamed bank writes these

}  // namespace

std::vector<std::uint8_t> SpeechCutsceneOfSequence(const std::vector<std::uint8_t>& sequenceBin) {
    constexpr std::size_t kName = offsetof(QV::Corvel::SequenceBin, maName);
    constexpr std::size_t kNameLength = QV::Corvel::kSequenceNameLength;
    if (sequenceBin.size() < kName + kNameLength) {
        return {};
    }
    const char* name = reinterpret_cast<const char*>(sequenceBin.data() + kName);
    // The name may fill its whole field with no terminator, so its length is bounded before the
    // hash reads it as a C string.
    const std::string terminated(name, strnlen(name, kNameLength));
    return WriteSpeechCutsceneBlock(Hash::Fnv1Folded(terminated.c_str()), sequenceBin);
}

std::string SpeechLineUserData(const SpeechBankLine& line) {
    std::u16string text;
    (void)KRELL::DecodeUtf8(line.text, text);
    // A rate of zero or less counts as 1, which keeps the division defined. 22050 samples at 11025
    // a second give 22050 * 1000 / 11025 = 2000 ms.
    const std::uint64_t rate = line.sound.sampleRate > 0 ? static_cast<std::uint64_t>(line.sound.sampleRate) : 1;
    const auto endMs = static_cast<std::uint32_t>(line.sound.samples.size() * 1000 / rate);
    SubtitleWriter subtitle;
    subtitle.Line(0, endMs, 0, text);
    std::vector<SpeechUserDataRecord> records{{kSubtitleTag, subtitle.Bytes()}};
    if (!line.cutscene.empty()) {
        records.push_back({kCutsceneTag, line.cutscene});
    }
    const std::vector<std::uint8_t> block = WriteSpeechUserData(records);
    // The block has to be at least as long as the header, or this start would lie past its end.
    return {block.begin() + kBlockHeaderBytes, block.end()};
}

bool WriteSpeechBank(const std::vector<SpeechBankLine>& lines, const int framesPerChunk, StreamedBank& bank,
                     std::string& error) {
    std::vector<StreamedSection> sections;
    for (const SpeechBankLine& line : lines) {
        std::u16string text;
        // SpeechLineUserData drops the result of its own decoding, so bad text has to be stopped
        // here. The decoded copy itself is not used.
        if (!KRELL::DecodeUtf8(line.text, text)) {
            error = line.id + ": the text is not UTF-8";
            return false;
        }
        // The limit is inclusive: 2052 bytes pass, 2053 do not.
        if (line.cutscene.size() > kCutsceneMaxBytes) {
            error = line.id + ": a cut-scene of " + std::to_string(line.cutscene.size()) + " bytes, over " +
                    std::to_string(kCutsceneMaxBytes);
            return false;
        }
        // Spoken lines are coded in the engine's speech codec.
        sections.push_back({line.sound.samples, line.sound.sampleRate, Hash::Fnv1Folded(line.id.c_str()),
                            SpeechLineUserData(line), true});
    }
    // Sections are counted in the order of the lines.
    return WriteStreamedBank(sections, framesPerChunk, bank, error);
}

}  // namespace Tools
