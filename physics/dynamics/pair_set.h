// A fixed-capacity set of part pairs with a doubly linked list of links per part, so every pair a part is
// in can be found and dropped; the world keeps its overlaps, joints and drives in three of them. Pair k owns
// links 2k and 2k + 1, one in each part's list; its flags live in link 2k. Free pairs chain through link
// 2k's next, the last freed first.
#pragma once
#include <cstdint>

#include "foundation/resources/resource.h"

namespace zt::physics {

class PairSet {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    struct Link {
        std::uint32_t partIndex;
        std::uint32_t flags;
        std::uint32_t next;
        std::uint32_t prev;
    };

    static ResourceDescriptor GetResourceDescriptor(std::uint32_t maxParts, std::uint32_t maxPairs);
    // Null when the resource has no memory.
    static PairSet* Initialize(const Resource& resource, std::uint32_t maxParts, std::uint32_t maxPairs);
    bool Release() { return true; }

    void ClearAll();
    // The new pair's index, or kNone when the set is full (nothing is linked then). No duplicate check.
    std::uint32_t LinkParts(std::uint32_t partA, std::uint32_t partB, std::uint32_t flags);
    void InitializeLink(std::uint32_t link, std::uint32_t part);
    void UnlinkPair(std::uint32_t pair);
    void ReleaseLink(std::uint32_t link);
    // Drops every pair the part is in; returns how many.
    std::uint32_t UnlinkPart(std::uint32_t part);

    Link* m_links;
    std::uint32_t* m_linkLists;
    std::uint32_t m_maxPairs;
    std::uint32_t m_maxParts;
    std::uint32_t m_freePair;
};

class Part;

// What the narrow phase is handed for one overlapping pair.
struct Pair {
    static constexpr std::uint32_t kNewPair = 1;  // the pair was new when handed on

    [[nodiscard]] Part* GetPartA() const { return m_partA; }
    [[nodiscard]] Part* GetPartB() const { return m_partB; }

    Part* m_partA;
    Part* m_partB;
    std::uint32_t m_index;  // in the world's overlap set
    std::uint32_t m_flags;
};

}  // namespace zt::physics
