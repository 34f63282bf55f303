/*
 * Decides whether a block of bytes can be used as a path map, by following its offsets and
 * references and stopping at the first one that doesn't fit. PATHI_checkmap reads the header into
 * the counts, then runs the node, event, routing and track checks in turn. They share one Checker,
 * which holds the image, its size and the caller's error text, and the counts, which supply the
 * limits for references. The node pass must precede the routing pass, because it finds how many
 * routing tables are in use.
 */
#include "audio/engine/music/path_map.h"

#include "audio/engine/core/snd_util.h"

#include <algorithm>
#include <cstdio>

namespace path_map {

class Checker {
public:
    // Keeps a pointer to the image and a reference to the error string and copies neither, so both
    // must outlive the checker.
    Checker(const std::uint8_t* image, int size, std::string& error) : mImage(image), mSize(size), mError(error) {}

    // Returns false in every case, so a check can record its error and leave in one return
    // statement. Text beyond the buffer is cut off by snprintf.
    bool Fail(std::int64_t offset, const char* what) {
        char text[160];
        std::snprintf(text, sizeof(text), "map offset 0x%llX: %s", static_cast<unsigned long long>(offset), what);
        mError = text;
        return false;
    }
    // bytes [at, at + length) lie in the image
    [[nodiscard]] bool Holds(std::int64_t at, std::int64_t length) const {
        // The sum is done in 64 bits, so a 32-bit offset scaled by 4 can't wrap round and appear
        // to fit. A zero length passes even when `at` equals the size.
        return at >= 0 && length >= 0 && at + length <= mSize;
    }
    // Word and Half do no range check of their own; callers must first have the bytes covered by
    // Holds or by the header size test.
    [[nodiscard]] std::uint32_t Word(std::int64_t at) const { return SNDI_be32(mImage + at); }
    [[nodiscard]] std::uint32_t Half(std::int64_t at) const { return SNDI_be16(mImage + at); }

private:
    const std::uint8_t* mImage;
    int mSize;
    std::string& mError;
};

// The records a 16-bit index (at the header field) places at 4 x entry: each must hold `bytes`, then
// `each` (at) checks the rest.
template <typename Each>
bool Indexed(Checker& c, int field, int count, int bytes, const char* indexLeaves, const char* recordLeaves,
             Each each) {
    const std::int64_t index = c.Word(field);
    if (!c.Holds(index, 2LL * count)) {
        return c.Fail(field, indexLeaves);
    }
    for (int i = 0; i < count; ++i) {
        // Index entries count 4-byte units from the start of the image: an entry of 10 places its
        // record at byte 40.
        const std::int64_t at = 4LL * c.Half(index + 2LL * i);
        if (!c.Holds(at, bytes)) {
            return c.Fail(index + 2LL * i, recordLeaves);
        }
        // Runs only once the fixed part of the record is known to fit, so the callback may read
        // that part freely but must check whatever trails it. The callback sets the error itself.
        if (!each(at)) {
            return false;
        }
    }
    return true;
}

bool Nodes(Checker& c, PathMapCounts& counts) {
    return Indexed(c, kPathMapNodeIndex, counts.nodes, PATH_NODE_BYTES, "the node index leaves the image",
                   "a node past the image's end", [&](std::int64_t at) {
                       const std::uint32_t w0 = c.Word(at);
                       const std::uint32_t w1 = c.Word(at + 4);
                       const std::uint32_t w2 = c.Word(at + 8);
                       // The signed cast matters: 0xFFFD becomes -3, the lowest type accepted,
                       // while positive types are sample entries counted from 1, so type 1 needs a
                       // table of at least one sample.
                       const auto type = static_cast<std::int16_t>(w0 >> 16);
                       const int branches = static_cast<int>((w1 >> 15) & 0x1F);
                       if (type < kPathNodeEvent) {
                           return c.Fail(at, "an unknown node type");
                       }
                       if (type > 0 && type - 1 >= counts.samples) {
                           return c.Fail(at, "a node plays a sample entry the table does not have");
                       }
                       if (static_cast<int>((w0 >> 11) & 0x1F) >= PATH_MAX_TRACKS) {
                           return c.Fail(at, "a node on a track slot above 23");
                       }
                       if (static_cast<int>(w2 >> 16) >= counts.nodes) {
                           return c.Fail(at + 8, "a node's section node is not in the map");
                       }
                       // Keeps the highest table number seen so far, from the top 12 bits. Zero
                       // means the node names no table, and if all nodes have zero the routing
                       // check has nothing to do.
                       counts.routingTables = std::max(counts.routingTables, static_cast<int>(w1 >> 20));
                       if (!c.Holds(at + PATH_NODE_BYTES, 4LL * branches)) {
                           return c.Fail(at + 4, "a node's branches leave the image");
                       }
                       // Each branch is 4 bytes with its target node in the low half, hence the 2
                       // added to the offset.
                       for (int b = 0; b < branches; ++b) {
                           // A negative target (0x8000 and up) is allowed: it ends the walk.
                           const auto target = static_cast<int>(c.Half(at + PATH_NODE_BYTES + 4LL * b + 2));
                           if (target < 0x8000 && target >= counts.nodes) {
                               return c.Fail(at + PATH_NODE_BYTES + 4LL * b, "a branch to a node not in the map");
                           }
                       }
                       return true;
                   });
}

bool Events(Checker& c, const PathMapCounts& counts) {
    return Indexed(c, kPathMapEventIndex, counts.events, PATH_EVENT_BYTES, "the event index leaves the image",
                   "an event past the image's end", [&](std::int64_t at) {
                       const int actions = static_cast<int>(c.Word(at + 12) & 0xFF);
                       const int first = static_cast<int>(c.Word(at + 16) >> 24);
                       if (!c.Holds(at + PATH_EVENT_BYTES, static_cast<std::int64_t>(PATH_ACTION_BYTES) * actions)) {
                           return c.Fail(at + 12, "an event's actions leave the image");
                       }
                       // The starting action is tested only when there are actions; an event with
                       // none passes whatever its start says.
                       if (actions > 0 && first >= actions) {
                           return c.Fail(at + 16, "an event starts at an action it does not have");
                       }
                       return true;
                   });
}

bool Routing(Checker& c, const PathMapCounts& counts) {
    if (counts.routingTables == 0) {
        return true;
    }
    const std::int64_t starts = c.Word(kPathMapRoutingStarts);
    // One start more than there are tables, since table k runs from start k - 1 to start k. Two
    // tables need three starts, 12 bytes.
    if (!c.Holds(starts, 4LL * (counts.routingTables + 1))) {
        return c.Fail(kPathMapRoutingStarts, "the routing start table leaves the image");
    }
    for (int k = 1; k <= counts.routingTables; ++k) {
        const std::int64_t from = 4LL * c.Word(starts + 4LL * (k - 1));
        const std::int64_t to = 4LL * c.Word(starts + 4LL * k);
        if (from > to || !c.Holds(from, to - from)) {
            return c.Fail(starts + 4LL * (k - 1), "a routing table leaves the image or runs backwards");
        }
        // Both ends are multiples of 4, so the last word read ends exactly at `to`; an empty
        // table, with equal ends, skips the loop.
        for (std::int64_t at = from; at < to; at += 4) {
            const std::uint32_t entry = c.Word(at);
            // Read as signed, so an upper half of 0x8000 or more is negative and passes the node
            // test. The lower half stays unsigned and must name a real node.
            const auto replaced = static_cast<std::int16_t>(entry >> 16);
            if (replaced >= counts.nodes || static_cast<int>(entry & 0xFFFF) >= counts.nodes) {
                return c.Fail(at, "a routing entry names a node not in the map");
            }
        }
    }
    return true;
}

bool Tracks(Checker& c, const PathMapCounts& counts) {
    const std::int64_t index = c.Word(kPathMapTrackInfoIndex);
    if (!c.Holds(index, 4LL * counts.tracks)) {
        return c.Fail(kPathMapTrackInfoIndex, "the track info index leaves the image");
    }
    std::int64_t previous = 0;
    for (int t = 0; t < counts.tracks; ++t) {
        const std::int64_t at = 4LL * c.Word(index + 4LL * t);
        if (!c.Holds(at, PATH_TRACKINFO_BYTES)) {
            return c.Fail(index + 4LL * t, "a track info past the image's end");
        }
        const std::int64_t starting = c.Word(at);
        const int subBanks = static_cast<int>(c.Half(at + 4));
        // First entries may repeat but not fall: 0, 4, 4 passes and 0, 4, 3 fails. With an empty
        // sample table, any track fails here.
        if (starting >= counts.samples || starting < previous) {
            return c.Fail(at, "a track's first sample entry is not in the table or comes before the last track's");
        }
        previous = starting;
        if (!c.Holds(at + PATH_TRACKINFO_BYTES, static_cast<std::int64_t>(PATH_SUBBANKINFO_BYTES) * subBanks)) {
            return c.Fail(at + 4, "a track's sub-bank infos leave the image");
        }
    }
    return true;
}

}  // namespace path_map

bool PATHI_checkmap(const std::uint8_t* image, int size, PathMapCounts& counts, std::string& error) {
    path_map::Checker c(image, size, error);
    counts = PathMapCounts{};
    // Must come before any read: the header fields used below end at byte 60, which is the size
    // required here.
    if (image == nullptr || size < PATH_MAP_HEADER) {
        return c.Fail(0, "the header is cut short");
    }
    if (image[0] != 'W' || image[1] != 'D' || image[2] != 'L' || image[3] != 'x') {
        return c.Fail(0, "not a map (no \"WDLx\")");
    }
    if (image[4] != 5 || image[5] != 2) {
        return c.Fail(4, "not version 5.2");
    }
    counts.compatibility = static_cast<std::int16_t>(SNDI_be16(image + 10));
    counts.projectId = image[12];
    counts.tracks = image[13];
    counts.events = image[15];
    counts.nodes = static_cast<int>(SNDI_be16(image + 18));
    if (counts.projectId > 3) {
        return c.Fail(12, "a project id above 3");
    }
    if (counts.tracks > PATH_MAX_TRACKS) {
        return c.Fail(13, "more than 24 tracks");
    }
    const std::int64_t samples = c.Word(kPathMapSamples);
    const std::int64_t samplesEnd = c.Word(kPathMapSamplesEnd);
    // The order test comes first, so the length is not negative when divided. Offsets 100 and 124
    // give 24 bytes, or 3 entries.
    if (samplesEnd < samples || (samplesEnd - samples) % PATH_SAMPLE_BYTES != 0 ||
        !c.Holds(samples, samplesEnd - samples)) {
        return c.Fail(kPathMapSamples, "the sample table leaves the image or is not whole entries");
    }
    counts.samples = static_cast<int>((samplesEnd - samples) / PATH_SAMPLE_BYTES);
    if (!c.Holds(c.Word(kPathMapVariables), 0)) {
        return c.Fail(kPathMapVariables, "the variable table starts past the image");
    }
    // The chain stops at the first failure, so the error describes that one; the counts filled in
    // by then stay set even though the result is false.
    return path_map::Nodes(c, counts) && path_map::Events(c, counts) && path_map::Routing(c, counts) &&
           path_map::Tracks(c, counts);
}
