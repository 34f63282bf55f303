#include "entities/hybrid_system/hybrid_name_index.h"

bool HybridNameIndex::Set(std::uint32_t hash, Hybrid* hybrid) {
    std::uint32_t slot = Home(hash);
    for (; mHybrids[slot] != nullptr; slot = (slot + 1) & (kSlots - 1)) {
        if (mHashes[slot] == hash) {
            mHybrids[slot] = hybrid;
            return true;
        }
    }
    if (mCount >= kMostHashes) {
        return false;
    }
    mHashes[slot] = hash;
    mHybrids[slot] = hybrid;
    ++mCount;
    return true;
}

void HybridNameIndex::Erase(std::uint32_t hash) {
    std::uint32_t slot = Home(hash);
    for (; mHashes[slot] != hash || mHybrids[slot] == nullptr; slot = (slot + 1) & (kSlots - 1)) {
        if (mHybrids[slot] == nullptr) {
            return;
        }
    }
    // Backward shift: each later entry of the run moves into the gap when its home does not lie
    // between the gap and itself, so that no probe stops early at the gap.
    std::uint32_t gap = slot;
    for (std::uint32_t next = (gap + 1) & (kSlots - 1); mHybrids[next] != nullptr; next = (next + 1) & (kSlots - 1)) {
        const std::uint32_t home = Home(mHashes[next]);
        if (((next - home) & (kSlots - 1)) >= ((next - gap) & (kSlots - 1))) {
            mHashes[gap] = mHashes[next];
            mHybrids[gap] = mHybrids[next];
            gap = next;
        }
    }
    mHybrids[gap] = nullptr;
    mHashes[gap] = 0;
    --mCount;
}

void HybridNameIndex::Clear() {
    if (mCount != 0) {
        mHashes.fill(0);
        mHybrids.fill(nullptr);
        mCount = 0;
    }
}
