/*
 * Puts the allocator interfaces in front of other heaps, mostly by forwarding the size alone or
 * with a fixed name. The debug and shape allocators do more: they take a larger raw block, round
 * up an address inside it and keep the raw block's console address just before the block they hand
 * out. Their Free finds the raw block through that word, so a block must go back to the adaptor
 * type that made it, with the bytes before it intact. The shape allocator also depends on two
 * hooks that start as null.
 */
#include "foundation/memory/allocator_adaptors.h"

#include <cstring>

#include "foundation/memory/c_allocation.h"
#include "foundation/memory/global_allocator.h"
#include "foundation/memory/graphics_allocator.h"
#include "platform/os/os_address_space.h"

namespace allocator_adaptors {

// The least room before a debug block: its header words start at block - 16, so a smaller room
// could put them before the raw block.
constexpr std::uint32_t kHeaderRoom = 16;
constexpr std::uint32_t kSlotBytes = 4;

void* GenericGraphicsBlock(std::size_t size) {
    const QV::TagValuePair name{QV::TagValuePair::kName, reinterpret_cast<std::uintptr_t>(KRELL::kGenericAllocName),
                                nullptr};
    return KRELL::GraphicsAllocator::GetSingleton()->Alloc(size, &name);
}

// Copying bytes keeps the access valid at an address that is not a multiple of 4, which an odd
// alignment offset gives the shape allocator's slot.
void WriteWord(void* at, std::uint32_t value) {
    std::memcpy(at, &value, sizeof value);
}
std::uint32_t ReadWord(const void* at) {
    std::uint32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

}  // namespace allocator_adaptors

// ---- cLeftismAllocator --------------------------------------------------------------------------

cLeftismAllocator gLeftismAllocator;

void* cLeftismAllocator::Alloc(std::size_t size, const char*, unsigned int) {
    return allocator_adaptors::GenericGraphicsBlock(size);
}
void* cLeftismAllocator::Alloc(std::size_t size, const char*, unsigned int, unsigned int, unsigned int) {
    return allocator_adaptors::GenericGraphicsBlock(size);
}
void* cLeftismAllocator::Alloc(std::size_t size, const QV::TagValuePair*) {
    return allocator_adaptors::GenericGraphicsBlock(size);
}
void cLeftismAllocator::Free(void* block, std::size_t) {
    KRELL::GraphicsAllocator::GetSingleton()->Free(block, 0);
}

// ---- SMemory ------------------------------------------------------------------------------------

SMemory gSmem;

void* SMemory::Alloc(std::size_t size, const char*, unsigned int) {
    return KRELL::malloc(size);
}
void* SMemory::Alloc(std::size_t size, const char*, unsigned int, unsigned int, unsigned int) {
    return KRELL::malloc(size);
}
void* SMemory::Alloc(std::size_t size, const QV::TagValuePair*) {
    return KRELL::malloc(size);
}
void SMemory::Free(void* block, std::size_t) {
    KRELL::free(block);
}

// ---- DebugAllocator -----------------------------------------------------------------------------

DebugAllocator g_DebugAllocator;

void* DebugAllocator::Alloc(std::size_t size, const char* name, unsigned int flags) {
    return Alloc(size, name, flags, kDefaultAlignment, 0);
}

// The chain is not read, so an alignment record has no effect and the block is aligned to 128
// regardless.
void* DebugAllocator::Alloc(std::size_t size, const QV::TagValuePair*) {
    return Alloc(size, nullptr, 0, kDefaultAlignment, 0);
}

// Size 100 at alignment 128 takes room 128 and a total of 356. A raw block at 0x1010 gives 0x1090
// after the room, rounded up to 0x1100; the block ends at 0x1164, inside the raw end of 0x1174.
// The extra align bytes in the total pay for the rounding.
void* DebugAllocator::Alloc(std::size_t size, const char*, unsigned int, unsigned int align, unsigned int) {
    mMemUsage += static_cast<std::int32_t>(size);
    if (mMemUsage > mHighWater) {
        mHighWater = mMemUsage;
    }
    ++mAllocCount;
    const std::uint32_t room = align > allocator_adaptors::kHeaderRoom ? align : allocator_adaptors::kHeaderRoom;
    const std::size_t total = std::size_t{room} + align + size;
    auto* raw = static_cast<std::byte*>(KRELL::malloc(total));
    if (raw == nullptr) {
        return nullptr;
    }
    std::memset(raw, kFill, total);
    auto start = reinterpret_cast<std::uintptr_t>(raw) + room;
    // Alignment 0 means no rounding, and the test keeps zero out of the division.
    if (align != 0) {
        start = (start + align - 1) / align * align;
    }
    auto* block = reinterpret_cast<std::byte*>(start);
    allocator_adaptors::WriteWord(block - 8, static_cast<std::uint32_t>(size));
    allocator_adaptors::WriteWord(block - 12, room);
    // A console address fits the 4-byte word, where a 64-bit host pointer would not; Free turns it
    // back into a host pointer.
    allocator_adaptors::WriteWord(block - 16, Host::AddressSpace::ToConsole(raw));
    return block;
}

void DebugAllocator::Free(void* block, std::size_t) {
    std::uint32_t size = 0;
    void* raw = nullptr;
    if (block != nullptr) {
        const auto* bytes = static_cast<const std::byte*>(block);
        // The size comes from the header, not from the caller. Both words must be read before the
        // fill below, which can overwrite them.
        size = allocator_adaptors::ReadWord(bytes - 8);
        raw = Host::AddressSpace::ToHost(allocator_adaptors::ReadWord(bytes - 16));
    }
    mMemUsage -= static_cast<std::int32_t>(size);
    --mAllocCount;
    if (raw != nullptr) {
        std::memset(raw, kFill, size);
        KRELL::free(raw);
    }
}

// The count stops at 0, and reaching it releases nothing.
int DebugAllocator::Release() {
    if (mRefcount != 0) {
        --mRefcount;
    }
    return mRefcount;
}

// ---- qvstl_overflow_error_allocator ---------------------------------------------------------------

qvstl_overflow_error_allocator::qvstl_overflow_error_allocator(const char*) {}

// The chain holds the name alone, so the flags have no effect on the request.
void* qvstl_overflow_error_allocator::allocate(std::size_t size, int) {
    const QV::TagValuePair name{QV::TagValuePair::kName, reinterpret_cast<std::uintptr_t>(kName), nullptr};
    return KRELL::GlobalAllocator::GetSingleton()->Alloc(size, &name);
}

void* qvstl_overflow_error_allocator::allocate(std::size_t size, std::size_t, std::size_t, int flags) {
    return allocate(size, flags);
}

void qvstl_overflow_error_allocator::deallocate(void* block, std::size_t) {
    KRELL::GlobalAllocator::GetSingleton()->Free(block, 0);
}

// ---- ShapeAlignedAllocator ------------------------------------------------------------------------

namespace KRELL::FMV {
// Until these are set, the shape allocator's Alloc returns null and its Free does nothing.
AllocMemFunction AllocMemFunc = nullptr;
FreeMemFunction FreeMemFunc = nullptr;
}  // namespace KRELL::FMV

namespace KRELL::Framework {

ShapeAlignedAllocator SAA;
ShapeAlignedAllocator* ShapeAlignedAllocator::s_pInstance = &SAA;

void* ShapeAlignedAllocator::Alloc(std::size_t size, const QV::TagValuePair* tags) {
    std::uintptr_t alignment = kDefaultAlignment;
    std::uintptr_t offset = 0;
    (void)QV::FindTag(tags, QV::TagValuePair::kAlignment, &alignment, QV::TagChainEnd::kFirstEndTag);
    (void)QV::FindTag(tags, QV::TagValuePair::kAlignmentOffset, &offset, QV::TagChainEnd::kFirstEndTag);
    // Bounding each term first keeps the sum below from wrapping in 64 bits, so the check on the
    // total can be relied on.
    if (FMV::AllocMemFunc == nullptr || size > 0x7FFFFFFFu || alignment > 0x7FFFFFFFu || offset > 0x7FFFFFFFu) {
        return nullptr;
    }
    const std::size_t total = size + alignment + offset + allocator_adaptors::kSlotBytes;
    // The hook takes a 32-bit size; the cast would cut a larger total down to a block that is too
    // small.
    if (total > 0xFFFFFFFFu) {
        return nullptr;
    }
    auto* raw = static_cast<std::byte*>(FMV::AllocMemFunc(kName, static_cast<std::uint32_t>(total), 0, 0, 0));
    if (raw == nullptr) {
        return nullptr;  // the callers see no block
    }
    const Host::ConsoleAddress rawAddress = Host::AddressSpace::ToConsole(raw);
    if (rawAddress == 0) {  // the slot holds a console address; memory outside the region cannot be kept
        if (FMV::FreeMemFunc != nullptr) {
            FMV::FreeMemFunc(raw);
        }
        return nullptr;
    }
    // It is the block plus offset that gets aligned, so offset is added before rounding and taken
    // off after. With alignment 128, offset 16 and raw at 0x2000, 0x2014 rounds to 0x2080 and the
    // block is 0x2070, its slot at 0x206C. Adding the slot's 4 bytes first guarantees room for it
    // even when rounding moves nothing.
    std::uintptr_t block = reinterpret_cast<std::uintptr_t>(raw) + offset + allocator_adaptors::kSlotBytes;
    if (alignment != 0) {
        block = (block + alignment - 1) / alignment * alignment;
    }
    block -= offset;
    auto* result = reinterpret_cast<std::byte*>(block);
    allocator_adaptors::WriteWord(result - allocator_adaptors::kSlotBytes, rawAddress);
    return result;
}

void ShapeAlignedAllocator::Free(void* block, std::size_t) {
    if (block == nullptr || FMV::FreeMemFunc == nullptr) {
        return;
    }
    const auto* bytes = static_cast<const std::byte*>(block);
    // The hook must get the raw address it handed out, not the aligned one inside it.
    FMV::FreeMemFunc(Host::AddressSpace::ToHost(allocator_adaptors::ReadWord(bytes - allocator_adaptors::kSlotBytes)));
}

}  // namespace KRELL::Framework
