// A music path map assembled byte by byte, for the map check and the map writer's tests.
#pragma once
#include <cstdint>
#include <vector>

#include "audio/engine/music/path_map.h"

namespace path_map_fixture {

inline void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) {
        b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
    }
}
inline void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}

// A map assembled byte by byte: a section node and two audio nodes (section -> 1 -> 2), one event of one
// action, two variables, one routing table (1 becomes 2), one track with one sub-bank, three samples.
inline std::vector<std::uint8_t> SmallMap(int projectId = 1, int compatibility = 7) {
    std::vector<std::uint8_t> b(276, 0);
    b[0] = 'W', b[1] = 'D', b[2] = 'L', b[3] = 'x', b[4] = 5, b[5] = 2;
    Put16(b, 10, static_cast<std::uint32_t>(compatibility));
    b[12] = static_cast<std::uint8_t>(projectId);
    b[13] = 1;  // tracks
    b[15] = 1;  // events
    Put16(b, 18, 3);
    Put32(b, kPathMapNodeIndex, 60);
    Put32(b, kPathMapEventIndex, 124);
    Put32(b, kPathMapVariables, 160);
    Put32(b, kPathMapRoutingStarts, 200);
    Put32(b, kPathMapTrackInfoIndex, 212);
    Put32(b, kPathMapSamples, 252);
    Put32(b, kPathMapSamplesEnd, 276);
    Put16(b, 60, 68 / 4), Put16(b, 62, 88 / 4), Put16(b, 64, 108 / 4);
    // node 0: section, routing table 1, one branch, 4 beats a bar, 2 bars; its branch 0..127 to node 1
    Put32(b, 68, 0), Put32(b, 72, (1U << 20) | (1U << 15) | (4U << 8) | 2U), Put32(b, 76, (4U << 4) | (1U << 2));
    b[84] = 0, b[85] = 127, Put16(b, 86, 1);
    // node 1: audio of sample entry 0, on to node 2; node 2: audio of entry 1, no branch
    Put32(b, 88, 1U << 16), Put32(b, 92, (1U << 15) | (4U << 8) | 1U), b[105] = 127, Put16(b, 106, 2);
    Put32(b, 108, 2U << 16), Put32(b, 112, (4U << 8) | 1U);
    Put16(b, 124, 128 / 4);
    Put32(b, 128 + 12, (5U << 8) | 1U);  // event 5, one action
    Put32(b, 200, 208 / 4), Put32(b, 204, 212 / 4), Put32(b, 208, (1U << 16) | 2U);
    Put32(b, 212, 216 / 4);
    Put32(b, 216, 0), Put16(b, 220, 1);
    return b;
}

}  // namespace path_map_fixture
