/*
 * Lays out both tables in memory. WriteBnav first appends the nodes with empty child fields, then
 * patches offsets into those fields to link the nodes into a binary tree by key; WriteCmap writes
 * a count and fixed eight-byte entries.
 */
#include "tools/formats/nav_map_writer.h"

#include "tools/formats/byte_put.h"

namespace Tools {

std::vector<std::uint8_t> WriteBnav(const std::vector<BnavButton>& buttons) {
    std::vector<std::uint8_t> out;
    AppendBe(out, 0x56414E42u, 4);
    AppendBe(out, 2, 4);
    std::vector<std::size_t> at;          // each node's offset
    std::vector<std::size_t> childField;  // each node's left-child field; the right one follows
    for (const BnavButton& b : buttons) {
        at.push_back(out.size());
        AppendBe(out, b.key, 4);
        AppendBe(out, b.links.size(), 4);
        for (const auto& [direction, target] : b.links) {
            AppendBe(out, static_cast<std::uint32_t>(direction), 4);
            AppendBe(out, target, 4);
        }
        childField.push_back(out.size());
        AppendBe(out, 0xFFFFFFFFu, 4);
        AppendBe(out, 0xFFFFFFFFu, 4);
    }
    // Each button walks down from the root until it meets an empty field. Keys 5, 3, 8 put the
    // second node left of the root and the third right; an equal key goes right.
    for (std::size_t i = 1; i < buttons.size(); ++i) {
        std::size_t node = 0;
        for (;;) {
            const bool left = buttons[i].key < buttons[node].key;
            const std::size_t field = childField[node] + (left ? 0 : 4);
            const std::uint32_t child = static_cast<std::uint32_t>(out[field]) << 24 | out[field + 1] << 16 |
                                        out[field + 2] << 8 | out[field + 3];
            if (child == 0xFFFFFFFFu) {
                PatchBe(out, field, at[i], 4);
                break;
            }
            // Fields hold file offsets, so the child's index is looked up again. The search ends
            // because only offsets from `at` are ever patched in.
            for (node = 0; at[node] != child; ++node) {
            }
        }
    }
    return out;
}

std::vector<std::uint8_t> WriteCmap(const std::vector<CmapRemap>& entries) {
    std::vector<std::uint8_t> out = {'C', 'M', 'A', 'P', 0, 0, 0, 1};
    AppendBe(out, entries.size(), 4);
    for (const CmapRemap& e : entries) {
        out.insert(out.end(), e.from, e.from + 3);
        out.insert(out.end(), e.to, e.to + 3);
        AppendBe(out, 0, 2);
    }
    return out;
}

}  // namespace Tools
