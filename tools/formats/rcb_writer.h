// Character animation data ("RCB"): 16 reserved bytes for the data manager's record, then big-endian:
// version, bone count, blend-shape count, state count; the bone names and blend-shape names (32 bytes
// each, zero-padded); then each state: its id (the case-folded hash x 65599 of its name), name (32 bytes),
// frame count, flags (bit 0: loops) and a zero word, then per frame each bone's position and the root
// motion, three floats each.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Tools {

struct RcbStateSource {
    std::string name;
    bool loops = false;
    // frames x (bones + 1) positions: each frame's bones, then its root motion.
    std::vector<std::array<float, 3>> motion;
};

struct RcbSource {
    std::uint32_t version = 26;
    std::vector<std::string> bones;
    std::vector<std::string> blendShapes;
    std::vector<RcbStateSource> states;
};

[[nodiscard]] std::uint32_t RcbStateId(const std::string& name);
// Names longer than 31 characters are cut.
[[nodiscard]] std::vector<std::uint8_t> WriteRcb(const RcbSource& source);

}  // namespace Tools
