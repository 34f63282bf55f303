// A resource allocator over a block the caller supplies: objects read from serialized data are laid
// out one after another in it, and nothing is freed on its own.
#pragma once
#include <cstdint>

#include "foundation/resources/resource_allocator.h"

class BufferAllocator final : public zt::IResourceAllocator {
public:
    BufferAllocator(void* block, std::uint32_t size) : mCursor(static_cast<std::uint8_t*>(block)), mRemaining(size) {}

    // Entry 0 only: the cursor rounded up to the alignment (above 1), then advanced by the size. A
    // request that does not fit in what is left gets a null entry and changes nothing.
    [[nodiscard]] zt::Resource DoAllocate(const zt::ResourceDescriptor& descriptor, const char* name) override;
    void DoFree(const zt::Resource&) override {}

    [[nodiscard]] std::uint32_t Remaining() const { return mRemaining; }

private:
    std::uint8_t* mCursor;
    std::uint32_t mRemaining;
};
