// Writes "ANIM" curve animations: named channels, each a curve of keys, big-endian with the curves'
// evaluation cache stored cleared.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Tools {

struct AnimKeySource {
    float time = 0.0f;
    float value = 0.0f;
    float inTanX = 0.0f;
    float inTanY = 0.0f;
    float outTanX = 0.0f;
    float outTanY = 0.0f;
};

struct AnimChannelSource {
    std::string name;  // node name, '.', attribute
    bool weighted = false;
    bool isStatic = false;
    std::uint8_t preInfinity = 0;
    std::uint8_t postInfinity = 0;
    std::vector<AnimKeySource> keys;
};

struct AnimSource {
    float startTime = 0.0f;
    float endTime = 0.0f;
    std::vector<AnimChannelSource> channels;
};

// Keys joined by straight lines: each key's tangents point at its neighbours.
[[nodiscard]] AnimChannelSource LinearAnimChannel(const std::string& name,
                                                  const std::vector<std::pair<float, float>>& timesAndValues);
[[nodiscard]] std::vector<std::uint8_t> WriteAnim(const AnimSource& source);

}  // namespace Tools
