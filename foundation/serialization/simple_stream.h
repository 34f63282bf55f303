// The in-memory stream a binary archive reads from. A read that would pass the end copies nothing and
// leaves sticky error bits, so a truncated archive never reads outside its buffer.
#pragma once
#include <cstdint>

class SimpleStream {
public:
    static constexpr std::int32_t kReadPastEnd = 3;  // both error flags, or-ed in on a short read

    SimpleStream(const void* buffer, std::uint32_t size)
        : mBuffer(static_cast<const std::uint8_t*>(buffer)), mSize(size) {}

    // Copies n bytes and advances, or sets the error bits and copies nothing.
    bool Read(void* destination, std::uint32_t n);

    // For a caller that knows a block cannot be there: the same state as a short Read.
    void MarkReadPastEnd() { mState |= kReadPastEnd; }

    [[nodiscard]] std::uint32_t Position() const { return mPos; }
    [[nodiscard]] std::uint32_t Size() const { return mSize; }
    [[nodiscard]] std::int32_t State() const { return mState; }

private:
    const std::uint8_t* mBuffer;
    std::uint32_t mSize;
    std::uint32_t mPos = 0;
    std::int32_t mState = 0;  // 0 good; stays set once a read ran short
};
