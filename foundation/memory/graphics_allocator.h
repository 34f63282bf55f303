// The graphics heap: one general heap over the MEM1 arena, where the graphics processor reads textures
// and display lists. It keeps no names. When it runs out, the picture blinks black until a reset.
// The engine's C allocation functions (c_allocation.h) serve from it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/memory/allocator.h"

namespace QV::Allocator {
class GeneralAllocator;
}

namespace KRELL {

inline constexpr std::uint32_t kGraphicsPlatformReserve = 0x40000;  // left to the platform's own heap
inline constexpr std::uint32_t kGraphicsDefaultAlignment = 32;
inline constexpr char kGenericAllocName[] = "GenericAlloc";

class GraphicsAllocator : public QV::Allocator::ITaggedAllocator {
public:
    // The one instance, made on the first call; its heap comes with the first allocation.
    [[nodiscard]] static GraphicsAllocator* GetSingleton();

    GraphicsAllocator();
    ~GraphicsAllocator() override;
    GraphicsAllocator(const GraphicsAllocator&) = delete;
    GraphicsAllocator& operator=(const GraphicsAllocator&) = delete;

    // Creates the heap once, over all of the MEM1 arena but the platform's reserve.
    void InitAlloc();
    // Destroys the heap and forgets it; the arena is not returned (tests reset the arenas).
    void DestroyHeap();

    void* Alloc(std::size_t size, const char* name, unsigned int flags) override;  // the name is ignored
    void* Alloc(std::size_t size, const char* name, unsigned int flags, unsigned int align,
                unsigned int alignOffset) override;
    // Tags 2 alignment (default 32), 3 offset, 4 flags; the name tag is ignored.
    void* Alloc(std::size_t size, const QV::TagValuePair* tags) override;
    void Free(void* block, std::size_t size) override;
    int AddRef() override { return 1; }
    int Release() override { return 1; }

    [[nodiscard]] void* GetHeapMemory() const { return m_pMainHeap; }

    static GraphicsAllocator* s_pInstance;

private:
    void* m_pLocalAllocatorRootCommand = nullptr;  // not used
    void* m_pMainHeap = nullptr;
    void* m_ReportFileHandler = nullptr;  // not used
};

extern QV::Allocator::GeneralAllocator* gGA_pAllocator;
extern std::uint32_t GH_MainHeapSize;

// The failure hook: never returns; blinks the picture black and back, 16 retraces each, for ever.
bool GA_MallocFailureFunction(QV::Allocator::GeneralAllocator* heap, std::size_t requested, std::size_t required,
                              void* context);
// One blink of the failure hook.
void GA_BlinkOnce();

}  // namespace KRELL
