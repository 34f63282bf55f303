// The stream allocator: lends the environment, board, pieces and rules buffers (ids 6 to 9) to the
// movie player while they hold no stream, as four local heaps over their memory.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace KRELL {
class LocalAllocator;
}

struct cSovZoneAllocator {
    std::uint32_t mSize = 0;
    std::byte* mpBase = nullptr;
    KRELL::LocalAllocator* mpLocalAllocator = nullptr;
    bool mbLocked = false;  // skipped by every operation
};

class cSovAllocator {
public:
    static constexpr int kZoneAllocators = 4;
    static constexpr int kFirstBuffer = 6;

    // Makes a sub-heap over each unlocked buffer that has none; the flag goes to the sub-heaps. A buffer
    // that still holds a stream is left alone (reported), so its content is never overwritten.
    void Activate(bool flag);
    // A block from the first sub-heap whose largest free block is larger than the size; null when none.
    [[nodiscard]] void* Alloc(std::size_t size);
    // Frees a block in the first unlocked sub-heap whose range holds it; nothing for other pointers.
    void DeAlloc(void* block);
    void DeActivate();
    // The buffer of that id is lent to the movie player: its memory holds the player's blocks and the
    // sub-heap's own records, so no stream may load into it until DeActivate gives it back.
    [[nodiscard]] bool Lends(int bufferId) const;
    // A stream wants the buffer of that id: true when it may load there, giving a lent buffer back when the
    // movie holds no block in it (its sub-heap goes and it stays locked until DeActivate); false while one
    // of the movie's blocks lies there.
    [[nodiscard]] bool Reclaim(int bufferId);
    // All four back to zero (the module's Init).
    void Clear() { mZoneAllocator.fill(cSovZoneAllocator{}); }

    std::array<cSovZoneAllocator, kZoneAllocators> mZoneAllocator{};
};

extern cSovAllocator gSovAllocator;
