// A fixed ring of equal elements handed out and released in order: the message queue's storage, with
// no allocation per message.
#pragma once
#include <cstdint>

class RingBufferAllocBase {
public:
    RingBufferAllocBase() = default;
    RingBufferAllocBase(const RingBufferAllocBase&) = delete;
    RingBufferAllocBase& operator=(const RingBufferAllocBase&) = delete;
    ~RingBufferAllocBase() { DeInit(); }

    bool BaseInit(std::int32_t count, std::int32_t elementSize);  // false when the storage cannot be had
    void DeInit();
    void Purge();

    [[nodiscard]] void* BaseAlloc();  // null when full
    void BaseDelete();                // releases the oldest element
    [[nodiscard]] void* GetData(std::int32_t index) const;
    [[nodiscard]] std::int32_t GetNumElements() const { return mAllocCount; }

    std::int32_t mCount = 0;
    std::int32_t mDataSize = 0;
    std::int32_t mNextFree = 0;
    std::uint8_t* mData = nullptr;
    std::int32_t mLastFree = 0;
    std::int32_t mAllocCount = 0;
};

template <typename T>
class RingBufferAlloc : public RingBufferAllocBase {
public:
    bool Init(std::int32_t count) { return BaseInit(count, static_cast<std::int32_t>(sizeof(T))); }
    [[nodiscard]] T* Alloc() { return static_cast<T*>(BaseAlloc()); }
    [[nodiscard]] T* Get(std::int32_t index) const { return static_cast<T*>(GetData(index)); }
};
