#include "tools/formats/sequence_writer.h"

#include <algorithm>
#include <bit>

#include "tools/formats/byte_put.h"

namespace Tools {

namespace {
constexpr std::size_t kSequenceHeaderSize = 0x94;
constexpr std::size_t kSequenceNameSize = 128;

void AppendFloatBe(std::vector<std::uint8_t>& out, float value) {
    AppendBe(out, std::bit_cast<std::uint32_t>(value), 4);
}
}  // namespace

std::vector<std::uint8_t> WriteSequenceBin(const SequenceSource& source) {
    std::vector<std::uint8_t> out = {'C', 'V', 'S', 'Q'};
    AppendBe(out, 1, 4);
    const std::size_t nameLength = std::min(source.name.size(), kSequenceNameSize - 1);
    out.insert(out.end(), source.name.begin(), source.name.begin() + static_cast<std::ptrdiff_t>(nameLength));
    out.resize(8 + kSequenceNameSize, 0);
    AppendFloatBe(out, source.length);
    AppendBe(out, source.cameraKeys.size(), 4);
    AppendBe(out, source.cameraKeys.empty() ? 0 : kSequenceHeaderSize, 4);
    for (const SequenceCameraKeySource& key : source.cameraKeys) {
        AppendFloatBe(out, key.time);
        AppendBe(out, key.cameraId, 4);
        for (const float v : key.position) {
            AppendFloatBe(out, v);
        }
        for (const float v : key.rotation) {
            AppendFloatBe(out, v);
        }
        AppendFloatBe(out, key.fov);
    }
    return out;
}

std::vector<std::uint8_t> WriteSpeechCutsceneBlock(std::uint32_t nameHash,
                                                   const std::vector<std::uint8_t>& sequenceBin) {
    std::vector<std::uint8_t> out;
    AppendBe(out, nameHash, 4);
    out.insert(out.end(), sequenceBin.begin(), sequenceBin.end());
    return out;
}

}  // namespace Tools
