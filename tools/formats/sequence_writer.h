// Writes cut-scene sequence binaries (the runtime's least form: name, length, camera keys, actors and
// timed effect operations) and the speech user-data blocks that carry one: the cut-scene's name hash,
// then the binary.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Tools {

struct SequenceCameraKeySource {
    float time = 0.0f;  // seconds
    std::uint32_t cameraId = 0;
    float position[3] = {};
    float rotation[3] = {};  // degrees
    float fov = 1.0f;        // radians
};

struct SequenceActorSource {
    std::uint32_t guid = 0;  // the entity-name hash
    std::string name;        // at most 31 characters are kept
};

// Operation codes as the runtime reads them: 0 create, 1 start, 2 stop, 3 kill, 4 attach, 5 move to.
struct SequenceVfxOperationSource {
    float time = 0.0f;  // seconds
    std::uint32_t operation = 0;
    std::uint32_t vfxId = 0;
    std::int32_t actorIndex = -1;
    std::string name;  // the effect (create) or the bone (attach); at most 31 characters are kept
    float vector[3] = {};
    float duration = 0.0f;
};

struct SequenceSource {
    std::string name;  // at most 127 characters are kept
    float length = 1.0f;
    std::vector<SequenceCameraKeySource> cameraKeys;
    std::vector<SequenceActorSource> actors;
    std::vector<SequenceVfxOperationSource> vfxOperations;
    bool killVfxAtEnd = false;
};

[[nodiscard]] std::vector<std::uint8_t> WriteSequenceBin(const SequenceSource& source);
// The name hash (big-endian) followed by the binary.
[[nodiscard]] std::vector<std::uint8_t> WriteSpeechCutsceneBlock(std::uint32_t nameHash,
                                                                 const std::vector<std::uint8_t>& sequenceBin);

}  // namespace Tools
