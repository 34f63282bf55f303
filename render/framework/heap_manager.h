// The render framework's two heaps. They are created at start-up, before the display opens; until
// the local heaps exist the manager only records that it was brought up.
#pragma once

#include "foundation/memory/allocator.h"

class cHeapManager {
public:
    static constexpr int kHeapCount = 2;

    static cHeapManager* GetMe();
    void Init() { mInitialised = true; }
    [[nodiscard]] bool IsInitialised() const { return mInitialised; }
    // A render heap's allocator; null until the heaps exist.
    [[nodiscard]] QV::Allocator::ITaggedAllocator* GetHeap(int index) const {
        return index >= 0 && index < kHeapCount ? mHeaps[index] : nullptr;
    }

private:
    bool mInitialised = false;
    QV::Allocator::ITaggedAllocator* mHeaps[kHeapCount] = {};
};
