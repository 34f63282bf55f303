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
    // What the scene heap keeps beside the display lists: the full-screen region's anti-alias colour and
    // depth surfaces, 32 bits a pixel each, at the largest screen (640 x 528, 50 Hz), and 1 KiB for the
    // surface records. (Room for 640 x 512 only, 0x280400, left the depth surface out at 50 Hz.)
    static constexpr std::uint32_t kSceneHeapReserve = 2 * 640 * 528 * 4 + 0x400;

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
