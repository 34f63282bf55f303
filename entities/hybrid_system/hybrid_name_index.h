// A fixed-size index beside the entity-name table: for each entity-name hash, the hybrid its bucket
// chain reaches first. A lookup then costs one probe of a dense key array instead of a walk of a chain
// through hybrids spread over the stream arenas. The chains stay the record; the index only says where
// in them a lookup's answer starts. Open addressing with linear probing and backward-shift removal, in
// storage of its own (no heap), so the heaps' layouts do not change.
#pragma once
#include <array>
#include <cstdint>

class Hybrid;

class HybridNameIndex {
public:
    static constexpr std::uint32_t kSlots = 16384;
    // Past this many hashes the index gives up (lookups walk the chains) until it is rebuilt.
    static constexpr std::uint32_t kMostHashes = kSlots / 4 * 3;

    // The hybrid entered for the hash, or null.
    [[nodiscard]] Hybrid* Find(std::uint32_t hash) const {
        for (std::uint32_t slot = Home(hash);; slot = (slot + 1) & (kSlots - 1)) {
            Hybrid* const hybrid = mHybrids[slot];
            if (hybrid == nullptr || mHashes[slot] == hash) {
                return hybrid;
            }
        }
    }
    // Enters or replaces the hybrid for the hash; false when the index is full.
    bool Set(std::uint32_t hash, Hybrid* hybrid);
    void Erase(std::uint32_t hash);
    void Clear();
    [[nodiscard]] std::uint32_t Size() const { return mCount; }

private:
    [[nodiscard]] static std::uint32_t Home(std::uint32_t hash) {
        // Entity-name hashes leave their top bits clear: the product's high bits spread them.
        return (hash * 0x9E3779B1u) >> (32 - kLog2Slots);
    }
    static constexpr std::uint32_t kLog2Slots = 14;
    static_assert(kSlots == 1u << kLog2Slots);

    std::array<std::uint32_t, kSlots> mHashes{};
    std::array<Hybrid*, kSlots> mHybrids{};
    std::uint32_t mCount = 0;
};
