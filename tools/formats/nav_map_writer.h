// Writes button-navigation graphs ("BNAV") and colour maps ("CMAP"), both big-endian.
#pragma once
#include <cstdint>
#include <vector>

namespace Tools {

struct BnavButton {
    std::uint32_t key = 0;                                      // the button's name hash
    std::vector<std::pair<std::int32_t, std::uint32_t>> links;  // direction (0 left, 1 right, 2 up, 3 down), target
};

// The buttons go into a search tree in the order given (the first is the root); nodes are laid out in that
// order after the 8-byte header.
[[nodiscard]] std::vector<std::uint8_t> WriteBnav(const std::vector<BnavButton>& buttons);

struct CmapRemap {
    std::uint8_t from[3] = {};
    std::uint8_t to[3] = {};
};

[[nodiscard]] std::vector<std::uint8_t> WriteCmap(const std::vector<CmapRemap>& entries);

}  // namespace Tools
