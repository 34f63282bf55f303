// The depth sorter of one render pass: entries collected per priority level and put in ascending key order
// by a stable radix sort between two fixed lists, so that a pass allocates nothing.
#pragma once
#include <cstdint>

#include "frontend/engine/interfaces/fe_game_interface.h"

using SFERadixKey = FEObjectListEntry;

template <std::uint32_t N>
class FEObjectSorter {
public:
    void Clear() { mulNumObjects = 0; }
    // False when the list is full: the entry is dropped.
    bool Add(FEObject* object, std::uint32_t key, FEPackage* package) {
        if (mulNumObjects >= N) {
            return false;
        }
        mastFinalList[mulNumObjects++] = {object, key, package};
        return true;
    }
    // Four stable passes of eight bits, lowest byte first; the result is back in the final list.
    void SortObjects() {
        SFERadixKey* from = mastFinalList;
        SFERadixKey* to = mastScratchList;
        for (std::uint32_t shift = 0; shift < 32; shift += 8) {
            std::uint32_t start[256] = {};
            for (std::uint32_t i = 0; i < mulNumObjects; ++i) {
                ++start[(from[i].ulKey >> shift) & 0xFF];
            }
            std::uint32_t offset = 0;
            for (std::uint32_t& s : start) {
                const std::uint32_t count = s;
                s = offset;
                offset += count;
            }
            for (std::uint32_t i = 0; i < mulNumObjects; ++i) {
                to[start[(from[i].ulKey >> shift) & 0xFF]++] = from[i];
            }
            SFERadixKey* swap = from;
            from = to;
            to = swap;
        }
    }
    [[nodiscard]] std::uint32_t Count() const { return mulNumObjects; }
    [[nodiscard]] SFERadixKey* Entries() { return mastFinalList; }

    std::uint32_t mulNumObjects = 0;
    SFERadixKey mastFinalList[N];
    SFERadixKey mastScratchList[N];
};
