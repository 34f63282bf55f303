/*
 * Hands out consecutive aligned pieces of one block by moving a cursor forward; a failed request
 * leaves the cursor and the remaining size as they were.
 */
#include "physics/dynamics/buffer_allocator.h"

#include <cstdint>

#include "platform/os/os_report.h"

zt::Resource BufferAllocator::DoAllocate(const zt::ResourceDescriptor& descriptor, const char*) {
    const std::uint32_t size = descriptor.Size();
    const std::uint32_t alignment = descriptor.Alignment();
    std::uintptr_t padding = 0;
    if (alignment > 1 && mCursor != nullptr) {
        const auto address = reinterpret_cast<std::uintptr_t>(mCursor);
        // The outer remainder turns a full step into 0: with alignment 16, address 20 needs 12
        // bytes and address 32 needs none.
        padding = (alignment - address % alignment) % alignment;
    }
    // The block's size comes with serialized data: a request beyond it must not write past the end.
    if (mCursor == nullptr || padding > mRemaining || size > mRemaining - padding) {
        OSReport("BufferAllocator::DoAllocate - ERROR %u bytes (alignment %u) do not fit in the %u left\n",
                 static_cast<unsigned>(size), static_cast<unsigned>(alignment), static_cast<unsigned>(mRemaining));
        return zt::Resource();
    }
    std::uint8_t* const memory = mCursor + padding;
    mCursor = memory + size;
    // Padding is used up too, so the count always matches the space after the cursor.
    mRemaining -= static_cast<std::uint32_t>(padding) + size;
    return zt::Resource(memory);
}
