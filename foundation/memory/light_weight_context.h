// Allocation names. A heap that records names (the game heap and the local heaps) keeps a name in the
// last 4 bytes of each block's usable space; no name registry is ever installed, so every slot names
// the one fixed text.
#pragma once
#include <cstddef>
#include <cstdint>

namespace QV::Allocator {
class GeneralAllocator;
}

namespace KRELL {

inline constexpr char kContextRegistryUnavailable[] = "CONTEXTREGISTRYUNAVAILABLE";

class LightWeightContext {
public:
    static void Init();
    // A named block: the size is rounded up to 4 and the name word added; alignment 0 asks for none.
    // Null (and nothing written) when the heap has no memory.
    [[nodiscard]] static void* Alloc(QV::Allocator::GeneralAllocator* heap, std::size_t size, const char* name,
                                     std::uint32_t alignment, std::uint32_t alignmentOffset, std::uint32_t flags);
    // The name a block's slot holds, given the block's usable size; null for a slot that holds no name.
    [[nodiscard]] static const char* GetMemBlockName(const void* block, std::size_t usableSize);

    static void* s_pContextRegistry;  // stays null
};

}  // namespace KRELL
