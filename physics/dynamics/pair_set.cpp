/*
 * Keeps pairs and per-part lists in one memory block, linked by index instead of pointer. ClearAll
 * chains all pairs as free; LinkParts takes the first free one and puts its two links at the heads
 * of the parts' lists, and UnlinkPair undoes this. Part and pair indices are not range-checked, so
 * callers must pass valid ones.
 */
#include "physics/dynamics/pair_set.h"

#include <memory>
#include <new>

namespace zt::physics {

ResourceDescriptor PairSet::GetResourceDescriptor(std::uint32_t maxParts, std::uint32_t maxPairs) {
    // For 100 parts and 50 pairs, the links take 1600 bytes and the list heads 400, after the
    // header. Initialize must lay out the block the same way.
    const auto size = static_cast<std::uint32_t>(sizeof(PairSet) + 2u * maxPairs * sizeof(Link) +
                                                 maxParts * sizeof(std::uint32_t));
    return ResourceDescriptor(size, 4);
}

PairSet* PairSet::Initialize(const Resource& resource, std::uint32_t maxParts, std::uint32_t maxPairs) {
    if (resource.GetMemory() == nullptr) {
        return nullptr;
    }
    auto* set = new (resource.GetMemory()) PairSet();
    auto* behind = reinterpret_cast<unsigned char*>(set + 1);
    set->m_links = reinterpret_cast<Link*>(behind);
    set->m_linkLists = reinterpret_cast<std::uint32_t*>(behind + 2u * maxPairs * sizeof(Link));
    std::uninitialized_default_construct_n(set->m_links, 2u * maxPairs);
    std::uninitialized_default_construct_n(set->m_linkLists, maxParts);
    set->m_maxPairs = maxPairs;
    set->m_maxParts = maxParts;
    // Needs both capacities set, and gives the still indeterminate links and heads their first
    // values.
    set->ClearAll();
    return set;
}

void PairSet::ClearAll() {
    m_freePair = m_maxPairs > 0 ? 0 : kNone;
    for (std::uint32_t pair = 0; pair < m_maxPairs; ++pair) {
        m_links[2 * pair].partIndex = kNone;
        // Three pairs chain as 0, 1, 2, kNone.
        m_links[2 * pair].next = pair + 1 < m_maxPairs ? pair + 1 : kNone;
    }
    for (std::uint32_t part = 0; part < m_maxParts; ++part) {
        m_linkLists[part] = kNone;
    }
}

std::uint32_t PairSet::LinkParts(std::uint32_t partA, std::uint32_t partB, std::uint32_t flags) {
    const std::uint32_t pair = m_freePair;
    if (pair == kNone) {
        return kNone;
    }
    // Read before InitializeLink overwrites this link's next.
    m_freePair = m_links[2 * pair].next;
    InitializeLink(2 * pair, partA);
    InitializeLink(2 * pair + 1, partB);
    // Comes after InitializeLink, which zeroes the flags.
    m_links[2 * pair].flags = flags;
    return pair;
}

void PairSet::InitializeLink(std::uint32_t link, std::uint32_t part) {
    const std::uint32_t head = m_linkLists[part];
    // The new link becomes the head, marked by prev being kNone.
    m_links[link] = Link{part, 0, head, kNone};
    if (head != kNone) {
        m_links[head].prev = link;
    }
    m_linkLists[part] = link;
}

void PairSet::ReleaseLink(std::uint32_t link) {
    const Link& l = m_links[link];
    if (l.prev != kNone) {
        m_links[l.prev].next = l.next;
    } else {
        // A link without a predecessor is the head, so the part's list must now start at its
        // successor.
        m_linkLists[l.partIndex] = l.next;
    }
    if (l.next != kNone) {
        m_links[l.next].prev = l.prev;
    }
}

void PairSet::UnlinkPair(std::uint32_t pair) {
    // Both releases come first, as they still need the next and partIndex overwritten below.
    ReleaseLink(2 * pair);
    ReleaseLink(2 * pair + 1);
    m_links[2 * pair].next = m_freePair;
    m_links[2 * pair].partIndex = kNone;
    m_freePair = pair;
}

std::uint32_t PairSet::UnlinkPart(std::uint32_t part) {
    std::uint32_t removed = 0;
    while (m_linkLists[part] != kNone) {
        // Links 6 and 7 both give pair 3. Unlinking moves the head on, so the loop ends when the
        // list is empty.
        UnlinkPair(m_linkLists[part] / 2);
        ++removed;
    }
    return removed;
}

}  // namespace zt::physics
