// Writes cut-scene sequence binaries (the runtime's least form: name, length and camera keys) and the
// speech user-data blocks that carry one: the cut-scene's name hash, then the binary.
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

struct SequenceSource {
    std::string name;  // at most 127 characters are kept
    float length = 1.0f;
    std::vector<SequenceCameraKeySource> cameraKeys;
};

[[nodiscard]] std::vector<std::uint8_t> WriteSequenceBin(const SequenceSource& source);
// The name hash (big-endian) followed by the binary.
[[nodiscard]] std::vector<std::uint8_t> WriteSpeechCutsceneBlock(std::uint32_t nameHash,
                                                                 const std::vector<std::uint8_t>& sequenceBin);

}  // namespace Tools
