/*
 * Hands out equal slots of one block in ring order and takes them back oldest first. mNextFree and
 * mLastFree are equal both when the ring is empty and when it is full, so mAllocCount tells the
 * two apart.
 */
#include "frontend/engine/feng/fe_ring_buffer.h"

#include "frontend/engine/feng/fe_memory.h"

bool RingBufferAllocBase::BaseInit(const std::int32_t count, const std::int32_t elementSize) {
    // The old storage is gone even if the new sizes are refused.
    DeInit();
    if (count <= 0 || elementSize <= 0) {
        return false;
    }
    // Rounds up to a multiple of 4, so 10 bytes take 12.
    mDataSize = (elementSize + 3) & ~3;
    mData =
        static_cast<std::uint8_t*>(FEngMallocImpl(static_cast<std::size_t>(count) * static_cast<std::size_t>(mDataSize),
                                                  "RingBufferAllocBase", __FILE__, __LINE__));
    mCount = (mData != nullptr) ? count : 0;
    Purge();
    return mData != nullptr;
}

void RingBufferAllocBase::DeInit() {
    FEngFree(mData);
    mData = nullptr;
    mCount = 0;
    Purge();
}

void RingBufferAllocBase::Purge() {
    mNextFree = 0;
    mLastFree = 0;
    mAllocCount = 0;
}

void* RingBufferAllocBase::BaseAlloc() {
    // Also catches a ring without storage, where 0 equals 0, before the modulo by mCount.
    if (mAllocCount == mCount) {
        return nullptr;
    }
    void* const p = mData + static_cast<std::size_t>(mNextFree) * static_cast<std::size_t>(mDataSize);
    mNextFree = (mNextFree + 1) % mCount;
    ++mAllocCount;
    return p;
}

void RingBufferAllocBase::BaseDelete() {
    if (mAllocCount == 0) {
        return;
    }
    mLastFree = (mLastFree + 1) % mCount;
    --mAllocCount;
}

// The index is a slot position, not an age, and free slots are returned too; the oldest element is
// at mLastFree.
void* RingBufferAllocBase::GetData(const std::int32_t index) const {
    if (index < 0 || index >= mCount) {
        return nullptr;
    }
    return mData + static_cast<std::size_t>(index) * static_cast<std::size_t>(mDataSize);
}
