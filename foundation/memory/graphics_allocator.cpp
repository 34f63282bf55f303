/*
 * Serves the graphics heap and the C allocation functions from one general heap laid over the MEM1
 * arena. Each Alloc overload and Free runs InitAlloc first, so the heap is built by whichever
 * request comes first, and malloc and free here go through the same singleton. InitAlloc hands the
 * whole arena to a platform heap and then takes its own block out of that heap. The hook it
 * installs never returns, so running out of memory stops the caller instead of giving it null.
 */
#include "foundation/memory/graphics_allocator.h"

#include <mutex>
#include <new>

#include "foundation/memory/c_allocation.h"
#include "foundation/memory/general_allocator.h"
#include "platform/os/os_arena.h"
#include "platform/os/os_heap.h"
#include "platform/vi/vi.h"

namespace KRELL {

GraphicsAllocator* GraphicsAllocator::s_pInstance = nullptr;
QV::Allocator::GeneralAllocator* gGA_pAllocator = nullptr;
std::uint32_t GH_MainHeapSize = 0;

namespace graphics_allocator {

using Heap = QV::Allocator::GeneralAllocator;

alignas(Heap) std::byte gGA_AllocatorMemory[sizeof(Heap)];
constexpr int kRetracesPerBlink = 16;

// Made on first use, so an allocation from another file's static initialiser finds the lock ready.
std::mutex& CreationLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace graphics_allocator

// Never destroyed, like the game heap: frees from late static destructors must still find the heap.
GraphicsAllocator* GraphicsAllocator::GetSingleton() {
    alignas(GraphicsAllocator) static std::byte storage[sizeof(GraphicsAllocator)];
    static GraphicsAllocator* const instance = new (storage) GraphicsAllocator();
    return instance;
}

GraphicsAllocator::GraphicsAllocator() {
    s_pInstance = this;
}

GraphicsAllocator::~GraphicsAllocator() {
    DestroyHeap();
}

void GraphicsAllocator::InitAlloc() {
    if (gGA_pAllocator != nullptr) {
        return;
    }
    std::lock_guard guard(graphics_allocator::CreationLock());
    // Tested again under the lock, because another thread may have built the heap while this one
    // waited.
    if (gGA_pAllocator != nullptr) {
        return;
    }
    auto* lo = static_cast<std::byte*>(OSGetArenaLo());
    auto* hi = static_cast<std::byte*>(OSGetArenaHi());
    const std::ptrdiff_t arena = hi - lo;
    // Measured before the heap table moves the arena's low end, so the reserve also pays for that
    // table and the platform heap's headers. An arena of 0x1000000 bytes gives 0xFC0000; one of
    // 0x40000 or less gives 0.
    GH_MainHeapSize =
        arena > kGraphicsPlatformReserve ? static_cast<std::uint32_t>(arena - kGraphicsPlatformReserve) : 0;
    void* tableEnd = OSInitAlloc(lo, hi, 1);
    OSSetArenaLo(tableEnd);
    const OSHeapHandle platformHeap = OSCreateHeap(tableEnd, hi);
    OSSetCurrentHeap(platformHeap);
    // Low end raised to the high end: the arena is now empty, since the platform heap owns the
    // whole range.
    OSSetArenaLo(hi);
    m_pMainHeap = GH_MainHeapSize != 0 ? OSAllocFromHeap(platformHeap, GH_MainHeapSize) : nullptr;
    // Without its block the heap has no core, and every request ends in the failure hook.
    auto* heap = new (graphics_allocator::gGA_AllocatorMemory) graphics_allocator::Heap(
        m_pMainHeap, m_pMainHeap != nullptr ? GH_MainHeapSize : 0, true, false, nullptr, nullptr);
    heap->SetMallocFailureFunction(&GA_MallocFailureFunction, nullptr);
    heap->SetOption(graphics_allocator::Heap::kOptionEnableHighAllocation, 1);
    heap->SetOption(graphics_allocator::Heap::kOptionEnableSystemAlloc, 0);
    // Set last, because the first test in InitAlloc takes a non-null pointer to mean a heap with
    // its hook and options in place.
    gGA_pAllocator = heap;
}

void GraphicsAllocator::DestroyHeap() {
    std::lock_guard guard(graphics_allocator::CreationLock());
    if (gGA_pAllocator != nullptr) {
        // The heap was built in static bytes, so its destructor is called directly; delete would
        // try to free storage that no heap gave out.
        gGA_pAllocator->~GeneralAllocator();
        gGA_pAllocator = nullptr;
    }
    m_pMainHeap = nullptr;
}

void* GraphicsAllocator::Alloc(std::size_t size, const char*, unsigned int flags) {
    InitAlloc();
    return gGA_pAllocator->Malloc(size, flags);
}

void* GraphicsAllocator::Alloc(std::size_t size, const char*, unsigned int flags, unsigned int align,
                               unsigned int alignOffset) {
    InitAlloc();
    return gGA_pAllocator->MallocAligned(size, align, alignOffset, flags);
}

void* GraphicsAllocator::Alloc(std::size_t size, const QV::TagValuePair* tags) {
    InitAlloc();
    QV::TagRequest request;
    // Set before Read so that a tag can replace it. The lone name tag from malloc leaves 32 in
    // place, while an explicit 0 selects plain Malloc.
    request.mAlignment = kGraphicsDefaultAlignment;
    request.Read(tags);
    return request.mAlignment != 0
               ? gGA_pAllocator->MallocAligned(size, request.mAlignment, request.mAlignmentOffset, request.mFlags)
               : gGA_pAllocator->Malloc(size, request.mFlags);
}

void GraphicsAllocator::Free(void* block, std::size_t) {
    InitAlloc();
    gGA_pAllocator->Free(block);
}

void GA_BlinkOnce() {
    VISetBlack(true);
    VIFlush();
    for (int i = 0; i < graphics_allocator::kRetracesPerBlink; ++i) {
        VIWaitForRetrace();
    }
    VISetBlack(false);
    VIFlush();
    for (int i = 0; i < graphics_allocator::kRetracesPerBlink; ++i) {
        VIWaitForRetrace();
    }
}

bool GA_MallocFailureFunction(QV::Allocator::GeneralAllocator*, std::size_t, std::size_t, void*) {
    for (;;) {  // until the console is reset
        GA_BlinkOnce();
    }
}

// ---- the C allocation functions -----------------------------------------------------------------

void* malloc(std::size_t size) {
    const QV::TagValuePair name{QV::TagValuePair::kName, reinterpret_cast<std::uintptr_t>(kGenericAllocName), nullptr};
    return GraphicsAllocator::GetSingleton()->Alloc(size, &name);
}

void free(void* block) {
    GraphicsAllocator::GetSingleton()->Free(block, 0);
}

}  // namespace KRELL
