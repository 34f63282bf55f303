/*
 * Reserves one block of graphics memory and sets up two local heaps inside it, each followed by a
 * gap. Init must succeed before GetHeap returns anything but null, and DeInit undoes it so that
 * Init can run again.
 */
#include "render/framework/memory/heap_manager.h"

#include "foundation/memory/graphics_allocator.h"
#include "render/shader/platform_trace.h"

namespace {

// The scene heap is the display lists' 0x4FFC00 bytes and the reserve beside them.
constexpr std::uint32_t kSizes[cHeapManager::kHeapCount] = {0x1C0000, 0x4FFC00 + cHeapManager::kSceneHeapReserve};
// Two surfaces of 640 x 528 x 4 bytes make 0x294000, and the records add 0x400. The scene heap
// thus comes to 0x794000 bytes.
static_assert(cHeapManager::kSceneHeapReserve == 0x294400);
// Powers of two: 3 aligns to 8 bytes, 7 to 128.
constexpr std::uint32_t kAlignmentExponents[cHeapManager::kHeapCount] = {3, 7};
constexpr const char* kNames[cHeapManager::kHeapCount] = {"ShaderCore::Render_Allocator",
                                                          "ShaderCore::Scene_Allocator"};

void Flash(std::uint32_t a, std::uint32_t b) {
    BorderFlash::FlashColours(static_cast<BorderFlash::eBorderColours>(a), static_cast<BorderFlash::eBorderColours>(b),
                              true);
}

}  // namespace

cHeapManager* cHeapManager::GetMe() {
    static cHeapManager manager;
    return &manager;
}

void cHeapManager::Init() {
    if (mInitialised) {
        return;
    }
    // Set before the allocation, so a failed Init is not retried until DeInit, and IsInitialised
    // alone does not prove that the heaps exist.
    mInitialised = true;
    mHeapTotalSize = 0;
    for (int i = 0; i < kHeapCount; ++i) {
        HeapSizes[i] = kSizes[i];
        // The total comes to 0x1C0000 + 0x794000 + 2 x 0x1000 = 0x956000 bytes.
        mHeapTotalSize += kSizes[i] + kHeapGap;
    }
    if (mHeapTotalSize != 0) {
        mHeapMemBase =
            KRELL::GraphicsAllocator::GetSingleton()->Alloc(mHeapTotalSize, "RenderFrameworkMainHeap::", 0, 128, 0);
    }
    if (mHeapMemBase == nullptr) {
        Flash(0xFF00FF00, 0xFF000000);
        CliInit();
        return;
    }
    auto* at = static_cast<std::uint8_t*>(mHeapMemBase);
    for (int i = 0; i < kHeapCount; ++i) {
        HeapAddrs[i] = at;
        // The second heap starts 0x1C1000 bytes into the block, a multiple of its 128-byte
        // alignment. If one heap fails, the loop still goes on to the next.
        at += HeapSizes[i] + kHeapGap;
        const auto alignment = static_cast<std::int32_t>(1u << (kAlignmentExponents[i] & 63));
        if (!Heaps[i].Init(static_cast<std::int32_t>(HeapSizes[i]), HeapAddrs[i], kNames[i], alignment, true, true)) {
            Flash(0xFF00FF00, 0xFF0000FF);
        }
    }
    CliInit();
}

void cHeapManager::DeInit() {
    // The heaps go first, because they live inside the block freed below.
    for (KRELL::LocalAllocator& heap : Heaps) {
        heap.DeInit();
    }
    if (mHeapMemBase != nullptr) {
        KRELL::GraphicsAllocator::GetSingleton()->Free(mHeapMemBase, 0);
    }
    mHeapMemBase = nullptr;
    mHeapTotalSize = 0;
    for (int i = 0; i < kHeapCount; ++i) {
        HeapSizes[i] = 0;
        HeapAddrs[i] = nullptr;
    }
    mInitialised = false;
}

KRELL::LocalAllocator* cHeapManager::GetHeap(int index) {
    // A heap whose own Init failed gives null here, although GetHeapAddr and GetHeapSize still
    // report its place.
    if (index < 0 || index >= kHeapCount || !Heaps[index].IsInitialised()) {
        return nullptr;
    }
    return &Heaps[index];
}
