/*
 * Appends a 4-byte name slot to a block and reads it back. Writer and reader both place the slot
 * by the heap's usable size, so that figure must be the same in Alloc and GetMemBlockName.
 */
#include "foundation/memory/light_weight_context.h"

#include <cstdint>
#include <cstring>

#include "foundation/memory/general_allocator.h"

namespace KRELL {

namespace light_weight_context {

// The slot is 4 bytes, too small for a host pointer, so it holds the number of a fixed text.
constexpr std::uint32_t kNameSlotUnavailable = 1;
constexpr std::size_t kNameSlotBytes = 4;

}  // namespace light_weight_context

void* LightWeightContext::s_pContextRegistry = nullptr;

void LightWeightContext::Init() {}

void* LightWeightContext::Alloc(QV::Allocator::GeneralAllocator* heap, std::size_t size, const char*,
                                std::uint32_t alignment, std::uint32_t alignmentOffset, std::uint32_t flags) {
    // Rounding adds up to 3 bytes and the slot 4; this limit keeps the sum from wrapping round to
    // a tiny request.
    if (size > SIZE_MAX - 8) {
        return nullptr;
    }
    // A size of 10 becomes 12 + 4 = 16, and a size of 0 becomes 4, so even an empty block has its
    // slot.
    const std::size_t request = (size + 3) / 4 * 4 + light_weight_context::kNameSlotBytes;
    void* block =
        alignment != 0 ? heap->MallocAligned(request, alignment, alignmentOffset, flags) : heap->Malloc(request, flags);
    if (block != nullptr) {
        // The heap may give more than was asked. With 20 usable bytes for a request of 16, the
        // slot is bytes 16 to 19.
        const std::size_t usable = heap->GetUsableSize(block);
        std::memcpy(static_cast<std::byte*>(block) + usable - light_weight_context::kNameSlotBytes,
                    &light_weight_context::kNameSlotUnavailable, light_weight_context::kNameSlotBytes);
    }
    return block;
}

const char* LightWeightContext::GetMemBlockName(const void* block, std::size_t usableSize) {
    if (block == nullptr || usableSize < light_weight_context::kNameSlotBytes) {
        return nullptr;
    }
    std::uint32_t slot = 0;
    std::memcpy(&slot, static_cast<const std::byte*>(block) + usableSize - light_weight_context::kNameSlotBytes,
                light_weight_context::kNameSlotBytes);
    return slot == light_weight_context::kNameSlotUnavailable ? kContextRegistryUnavailable : nullptr;
}

}  // namespace KRELL
