// Music path map images ("WDLx" 5.2, big-endian, read in place): a graph of nodes joined by branches,
// events made of actions, a variable table, routing tables, track infos with their sub-banks and a sample
// table. The check walks every index and offset the player follows, so that a map that passes is never
// read past its end.
#pragma once
#include <cstdint>
#include <string>

inline constexpr int PATH_MAP_HEADER = 60;
inline constexpr int PATH_MAX_TRACKS = 24;
inline constexpr int PATH_NODE_BYTES = 16;
inline constexpr int PATH_EVENT_BYTES = 20;
inline constexpr int PATH_ACTION_BYTES = 12;
inline constexpr int PATH_TRACKINFO_BYTES = 20;
inline constexpr int PATH_SUBBANKINFO_BYTES = 16;
inline constexpr int PATH_SAMPLE_BYTES = 8;

enum : int { kPathNodeAudio = 1, kPathNodeSection = 0, kPathNodeLoop = -1, kPathNodeRandom = -2, kPathNodeEvent = -3 };

// Offsets of the header's section pointers.
enum : int {
    kPathMapNodeIndex = 20,
    kPathMapEventIndex = 28,
    kPathMapVariables = 36,
    kPathMapRoutingStarts = 40,
    kPathMapTrackInfoIndex = 44,
    kPathMapSamples = 52,
    kPathMapSamplesEnd = 56,
};

struct PathMapCounts {
    int nodes = 0;
    int events = 0;
    int tracks = 0;
    int samples = 0;
    int routingTables = 0;  // the highest routing table a node names
    int projectId = 0;
    int compatibility = 0;
};

// Checks a map image of `size` bytes: the magic, version 5.2, then every index, offset, count and
// reference; false with the error naming the offset and what is wrong.
[[nodiscard]] bool PATHI_checkmap(const std::uint8_t* image, int size, PathMapCounts& counts, std::string& error);
