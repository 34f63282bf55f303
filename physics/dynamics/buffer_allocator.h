// A resource allocator over a block the caller supplies: objects read from serialized data are laid
// out one after another in it, and nothing is freed on its own. Header-only, so that the asset clients
// of the entity plug-ins, below physics in the library order, can use it.
#pragma once
#include <cstdint>

#include "foundation/resources/resource_allocator.h"
#include "platform/os/os_report.h"

class BufferAllocator final : public zt::IResourceAllocator {
public:
    BufferAllocator(void* block, std::uint32_t size) : mCursor(static_cast<std::uint8_t*>(block)), mRemaining(size) {}

    // Entry 0 only: the cursor rounded up to the alignment (above 1), then advanced by the size. The
    // block's size comes with serialized data, so a request that does not fit in what is left gets a
    // null entry and changes nothing.
    [[nodiscard]] zt::Resource DoAllocate(const zt::ResourceDescriptor& descriptor, const char*) override {
        const std::uint32_t size = descriptor.Size();
        const std::uint32_t alignment = descriptor.Alignment();
        std::uintptr_t padding = 0;
        if (alignment > 1 && mCursor != nullptr) {
            const auto address = reinterpret_cast<std::uintptr_t>(mCursor);
            padding = (alignment - address % alignment) % alignment;
        }
        if (mCursor == nullptr || padding > mRemaining || size > mRemaining - padding) {
            OSReport("BufferAllocator::DoAllocate - ERROR %u bytes (alignment %u) do not fit in the %u left\n",
                     static_cast<unsigned>(size), static_cast<unsigned>(alignment), static_cast<unsigned>(mRemaining));
            return zt::Resource();
        }
        std::uint8_t* const memory = mCursor + padding;
        mCursor = memory + size;
        mRemaining -= static_cast<std::uint32_t>(padding) + size;
        return zt::Resource(memory);
    }
    void DoFree(const zt::Resource&) override {}

    [[nodiscard]] std::uint32_t Remaining() const { return mRemaining; }

private:
    std::uint8_t* mCursor;
    std::uint32_t mRemaining;
};
