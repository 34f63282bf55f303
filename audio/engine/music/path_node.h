// Views of a map's nodes and sample entries, read where they lie in the image (big-endian). The map check
// has kept every node, branch and sample entry inside the image; lookups still answer null or nothing
// for an index the map does not hold.
#pragma once
#include <cstdint>

#include "audio/engine/core/snd_util.h"
#include "audio/engine/music/path_player.h"

struct PathBranch {
    int low;
    int high;
    std::uint32_t target;  // 16 bits
};

class PathNode {
public:
    explicit PathNode(const std::uint8_t* at) : mAt(at) {}
    [[nodiscard]] int Type() const { return static_cast<std::int16_t>(Word(0) >> 16); }
    [[nodiscard]] bool IsAudio() const { return Type() > 0; }
    [[nodiscard]] int Slot() const { return static_cast<int>((Word(0) >> 11) & 0x1F); }
    [[nodiscard]] int Label() const { return static_cast<int>((Word(0) >> 5) & 0x3F); }
    [[nodiscard]] int Repeat() const {
        const int r = static_cast<int>(Word(0) & 0x1F);
        return r >= 16 ? r - 32 : r;
    }
    [[nodiscard]] int Routing() const { return static_cast<int>(Word(4) >> 20); }
    [[nodiscard]] int Branches() const { return static_cast<int>((Word(4) >> 15) & 0x1F); }
    [[nodiscard]] int RandomMode() const { return static_cast<int>((Word(4) >> 12) & 7); }
    [[nodiscard]] int BeatsPerBar() const { return static_cast<int>((Word(4) >> 8) & 0xF); }
    [[nodiscard]] int Bars() const { return static_cast<int>(Word(4) & 0xFF); }
    [[nodiscard]] int Section() const { return static_cast<std::int16_t>(Word(8) >> 16); }
    [[nodiscard]] int NoteValue() const { return static_cast<int>((Word(8) >> 4) & 0xF); }
    [[nodiscard]] int SyncMode() const { return static_cast<int>((Word(8) >> 2) & 3); }
    [[nodiscard]] bool FollowsMaster() const { return (Word(12) & (1U << 31)) != 0; }
    [[nodiscard]] bool BeatSliced() const { return (Word(12) & (1U << 30)) != 0; }
    [[nodiscard]] std::uint32_t EventId() const { return Word(12) >> 8; }
    [[nodiscard]] PathBranch Branch(int i) const {
        const std::uint8_t* const b = mAt + PATH_NODE_BYTES + 4 * i;
        return {static_cast<std::int8_t>(b[0]), static_cast<std::int8_t>(b[1]), SNDI_be16(b + 2)};
    }
    [[nodiscard]] const std::uint8_t* Bytes() const { return mAt; }

private:
    [[nodiscard]] std::uint32_t Word(int at) const { return SNDI_be32(mAt + at); }
    const std::uint8_t* mAt;
};

// Node n of the project's map, or null when the map has no such node.
[[nodiscard]] const std::uint8_t* PATHI_nodeptr(const WENDLOSTATE& project, int node);
// The sample entry an audio node plays: its position word and duration; false for a node that plays none.
[[nodiscard]] bool PATHI_nodesample(const WENDLOSTATE& project, int node, std::uint32_t& position,
                                    std::uint32_t& durationMs);
// The track info of a slot (none past the map's tracks).
[[nodiscard]] PATHTRACKINFO PATHI_trackinfo(const WENDLOSTATE& project, int slot);
