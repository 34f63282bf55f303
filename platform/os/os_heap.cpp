/*
 * Runs first-fit heaps over address ranges given by the caller. OSInitAlloc must come first,
 * because it sizes the table whose slots OSCreateHeap fills; with no table, creation returns
 * kOSNoHeap. In each heap the free and allocated ranges together cover start to end without
 * overlap, and allocating or freeing moves a range from one map to the other. A handle is a slot
 * index, so the handle of a destroyed heap may later name a new one. One lock guards the table,
 * the heaps and the current handle.
 */
#include "platform/os/os_heap.h"

#include <cstddef>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Must stay a power of two, as the alignment masks depend on it.
constexpr std::uintptr_t kHeapAlign = 32;
constexpr std::uintptr_t kTableEntryBytes = 32;  // room the table takes per heap in the arena

// The bookkeeping stays on the host; only the blocks live in the arena.
struct OSHeap {
    bool used = false;
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    // Ordered by address, which gives first fit from the bottom and makes neighbours easy to find.
    // Two free ranges never touch, because OSFreeToHeap merges them.
    std::map<std::uintptr_t, std::uintptr_t> free;       // start -> size
    std::map<std::uintptr_t, std::uintptr_t> allocated;  // start -> size
};

struct OSHeaps {
    std::mutex lock;
    std::vector<OSHeap> heaps;
    OSHeapHandle current = kOSNoHeap;
};

OSHeaps& GetOSHeaps() {
    static OSHeaps heaps;
    return heaps;
}

std::uintptr_t AlignUp(std::uintptr_t value) { return (value + kHeapAlign - 1) & ~(kHeapAlign - 1); }
std::uintptr_t AlignDown(std::uintptr_t value) { return value & ~(kHeapAlign - 1); }

// Call with the lock held. The negative kOSNoHeap is refused here, so allocating from it gives
// null.
OSHeap* Find(OSHeaps& heaps, OSHeapHandle handle) {
    if (handle < 0 || static_cast<std::size_t>(handle) >= heaps.heaps.size() || !heaps.heaps[handle].used) {
        return nullptr;
    }
    return &heaps.heaps[handle];
}

}  // namespace

void* OSInitAlloc(void* arenaStart, void*, int maxHeaps) {
    OSHeaps& heaps = GetOSHeaps();
    std::lock_guard guard(heaps.lock);
    // Replaces the whole table, so earlier heaps and their handles are forgotten.
    heaps.heaps.assign(static_cast<std::size_t>(maxHeaps > 0 ? maxHeaps : 0), OSHeap{});
    heaps.current = kOSNoHeap;
    // The room is only skipped over, not written: 3 heaps move the start by 96 bytes.
    const std::uintptr_t table = AlignUp(static_cast<std::uintptr_t>(maxHeaps > 0 ? maxHeaps : 0) * kTableEntryBytes);
    return static_cast<std::byte*>(arenaStart) + table;
}

OSHeapHandle OSCreateHeap(void* start, void* end) {
    OSHeaps& heaps = GetOSHeaps();
    std::lock_guard guard(heaps.lock);
    // Start 0x1004 and end 0x10FF give a heap from 0x1020 to 0x10E0. The range is not compared
    // with other heaps, so the caller must keep them apart.
    const std::uintptr_t lo = AlignUp(reinterpret_cast<std::uintptr_t>(start));
    const std::uintptr_t hi = AlignDown(reinterpret_cast<std::uintptr_t>(end));
    if (hi <= lo) {
        return kOSNoHeap;
    }
    for (std::size_t i = 0; i < heaps.heaps.size(); ++i) {
        OSHeap& heap = heaps.heaps[i];
        if (!heap.used) {
            heap = OSHeap{};
            heap.used = true;
            heap.start = lo;
            heap.end = hi;
            heap.free.emplace(lo, hi - lo);
            return static_cast<OSHeapHandle>(i);
        }
    }
    return kOSNoHeap;
}

// Blocks still allocated are forgotten with the heap, and the slot becomes free for OSCreateHeap.
// The current handle is left as it is.
void OSDestroyHeap(OSHeapHandle handle) {
    OSHeaps& heaps = GetOSHeaps();
    std::lock_guard guard(heaps.lock);
    if (OSHeap* heap = Find(heaps, handle)) {
        *heap = OSHeap{};
    }
}

OSHeapHandle OSSetCurrentHeap(OSHeapHandle handle) {
    OSHeaps& heaps = GetOSHeaps();
    std::lock_guard guard(heaps.lock);
    const OSHeapHandle previous = heaps.current;
    // Stored unchecked; a bad handle shows only when it is used.
    heaps.current = handle;
    return previous;
}

OSHeapHandle OSGetCurrentHeap() {
    OSHeaps& heaps = GetOSHeaps();
    std::lock_guard guard(heaps.lock);
    return heaps.current;
}

void* OSAllocFromHeap(OSHeapHandle handle, std::uint32_t size) {
    OSHeaps& heaps = GetOSHeaps();
    std::lock_guard guard(heaps.lock);
    OSHeap* heap = Find(heaps, handle);
    if (heap == nullptr) {
        return nullptr;
    }
    // A size of 0 still takes 32 bytes, so each block has an address of its own; 40 bytes take 64.
    const std::uintptr_t needed = AlignUp(size == 0 ? 1 : size);
    for (auto it = heap->free.begin(); it != heap->free.end(); ++it) {
        if (it->second >= needed) {
            // Copied out first, since erasing the entry invalidates the iterator. Taking 64 bytes
            // from a free range of 256 at 0x1000 leaves 192 at 0x1040.
            const std::uintptr_t block = it->first;
            const std::uintptr_t rest = it->second - needed;
            heap->free.erase(it);
            if (rest != 0) {
                heap->free.emplace(block + needed, rest);
            }
            heap->allocated.emplace(block, needed);
            return reinterpret_cast<void*>(block);
        }
    }
    return nullptr;
}

void OSFreeToHeap(OSHeapHandle handle, void* block) {
    OSHeaps& heaps = GetOSHeaps();
    std::lock_guard guard(heaps.lock);
    OSHeap* heap = Find(heaps, handle);
    if (heap == nullptr) {
        return;
    }
    // Only the exact start of a live block matches, so null, a pointer into a block or one already
    // freed changes nothing.
    const auto found = heap->allocated.find(reinterpret_cast<std::uintptr_t>(block));
    if (found == heap->allocated.end()) {
        return;  // not a block of this heap
    }
    std::uintptr_t start = found->first;
    std::uintptr_t size = found->second;
    heap->allocated.erase(found);
    // Finds the free range above the block and joins it first, then the one below. With 64 free
    // bytes at 0x1000 and at 0x1080, freeing 64 at 0x1040 grows to 128 bytes and then to 192 at
    // 0x1000.
    auto next = heap->free.lower_bound(start);
    if (next != heap->free.end() && start + size == next->first) {
        size += next->second;
        next = heap->free.erase(next);
    }
    // After the erase, next is the entry that followed, so the one before it is still the range
    // below the block.
    if (next != heap->free.begin()) {
        auto previous = std::prev(next);
        if (previous->first + previous->second == start) {
            start = previous->first;
            size += previous->second;
            heap->free.erase(previous);
        }
    }
    heap->free.emplace(start, size);
}

namespace Host {
void ResetOSHeaps() {
    OSHeaps& heaps = GetOSHeaps();
    std::lock_guard guard(heaps.lock);
    heaps.heaps.clear();
    heaps.current = kOSNoHeap;
}
}  // namespace Host
