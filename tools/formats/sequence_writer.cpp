#include "tools/formats/sequence_writer.h"

#include <algorithm>
#include <bit>

#include "tools/formats/byte_put.h"

namespace Tools {

namespace {
constexpr std::size_t kSequenceHeaderSize = 0xA8;
constexpr std::size_t kSequenceNameSize = 128;
constexpr std::size_t kSequenceObjectNameSize = 32;
constexpr std::size_t kSequenceCameraKeySize = 0x24;
constexpr std::size_t kSequenceActorSize = 0x24;
}  // namespace

std::vector<std::uint8_t> WriteSequenceBin(const SequenceSource& source) {
    const std::size_t keyOffset = kSequenceHeaderSize;
    const std::size_t actorOffset = keyOffset + source.cameraKeys.size() * kSequenceCameraKeySize;
    const std::size_t operationOffset = actorOffset + source.actors.size() * kSequenceActorSize;

    std::vector<std::uint8_t> out = {'C', 'V', 'S', 'Q'};
    AppendBe(out, 1, 4);
    AppendFixedText(out, source.name, kSequenceNameSize);
    AppendFloatBe(out, source.length);
    AppendBe(out, source.cameraKeys.size(), 4);
    AppendBe(out, source.cameraKeys.empty() ? 0 : keyOffset, 4);
    AppendBe(out, source.actors.size(), 4);
    AppendBe(out, source.actors.empty() ? 0 : actorOffset, 4);
    AppendBe(out, source.vfxOperations.size(), 4);
    AppendBe(out, source.vfxOperations.empty() ? 0 : operationOffset, 4);
    AppendBe(out, source.killVfxAtEnd ? 1 : 0, 4);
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
    for (const SequenceActorSource& actor : source.actors) {
        AppendBe(out, actor.guid, 4);
        AppendFixedText(out, actor.name, kSequenceObjectNameSize);
    }
    for (const SequenceVfxOperationSource& op : source.vfxOperations) {
        AppendFloatBe(out, op.time);
        AppendBe(out, op.operation, 4);
        AppendBe(out, op.vfxId, 4);
        AppendBe(out, static_cast<std::uint32_t>(op.actorIndex), 4);
        AppendFixedText(out, op.name, kSequenceObjectNameSize);
        for (const float v : op.vector) {
            AppendFloatBe(out, v);
        }
        AppendFloatBe(out, op.duration);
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
