// Writes "ANIM" curve animations: named channels, each a curve of keys, big-endian with the curves'
// evaluation cache stored cleared; and reads them from our text source:
//
//   anim START END                  (optional: the exported time range, else the keys' first and last)
//   channel NODE.ATTRIBUTE [tangents smooth|linear|flat] [pre RULE] [post RULE] [weighted] [static]
//   key TIME VALUE [INTANX INTANY OUTTANX OUTTANY]
//
// RULE is constant, linear, cycle, cycle_offset or oscillate. Keys without tangents take the channel's:
// smooth (the default) slopes through the neighbours and is flat at the ends, so a move eases in and out;
// linear points at the neighbours; flat holds still at every key.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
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

// False with "line N: reason" for an unknown word, a malformed or non-finite number, a key outside a
// channel or not later than the one before, a channel named twice, without a node or without keys, or an
// empty source.
[[nodiscard]] bool ParseAnimText(std::string_view text, AnimSource& source, std::string& error);

}  // namespace Tools
