// The render framework's two named heaps, carved out of one block of graphics memory at start-up,
// before the display opens: heap 0 serves the texture and material managers, the modules' PreInit and
// the model renderer; the scene receives both.
#pragma once
#include <cstdint>

#include "foundation/memory/local_heap.h"

class cHeapManager {
public:
    static constexpr int kHeapCount = 2;
    static constexpr std::uint32_t kHeapGap = 4096;  // between the heaps, and after the last

    static cHeapManager* GetMe();
    cHeapManager() = default;
    // Destroys the heaps only: at exit the graphics allocator may already be gone.
    ~cHeapManager() {
        for (KRELL::LocalAllocator& heap : Heaps) {
            heap.DeInit();
        }
    }
    cHeapManager(const cHeapManager&) = delete;
    cHeapManager& operator=(const cHeapManager&) = delete;

    // Creates both heaps from the graphics allocator; a second call does nothing. Failures flash the
    // border and leave the heaps that could not be made unset.
    void Init();
    void CliInit() {}
    // Destroys the heaps and returns their block (shut-down and tests).
    void DeInit();

    [[nodiscard]] bool IsInitialised() const { return mInitialised; }
    // A render heap's allocator; null until it exists.
    [[nodiscard]] KRELL::LocalAllocator* GetHeap(int index);
    [[nodiscard]] std::uint32_t GetHeapSize(int index) const {
        return index >= 0 && index < kHeapCount ? HeapSizes[index] : 0;
    }
    [[nodiscard]] void* GetHeapAddr(int index) const {
        return index >= 0 && index < kHeapCount ? HeapAddrs[index] : nullptr;
    }
    [[nodiscard]] void* GetHeapMemBase() const { return mHeapMemBase; }

private:
    KRELL::LocalAllocator Heaps[kHeapCount];
    std::uint32_t HeapSizes[kHeapCount] = {};
    void* HeapAddrs[kHeapCount] = {};
    void* mHeapMemBase = nullptr;
    std::uint32_t mHeapTotalSize = 0;
    bool mInitialised = false;
};
