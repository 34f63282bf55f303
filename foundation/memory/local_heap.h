// Named local heaps: a general heap over one block taken from a parent allocator (or supplied by the
// owner). It grows by whole pages from the parent when it runs out; when the parent has nothing left it
// writes a heap dump and the request fails. Blocks carry the allocation-name slot.
#pragma once
#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "foundation/memory/allocator.h"

namespace QV::Allocator {
class GeneralAllocator;
}

namespace KRELL {

class LocalAllocator : public QV::Allocator::ITaggedAllocator {
public:
    static constexpr int kMaxLocalAllocators = 128;
    static constexpr std::size_t kNameLength = 256;
    static constexpr std::int32_t kDefaultAlignment = 16;
    static constexpr std::size_t kDumpBufferSize = 8192;

    using HeapInitCallback = std::int32_t (*)(const char* name, std::int32_t size);
    using HeapDeinitCallback = void (*)(std::int32_t heapId);
    using TideCallback = void (*)(std::int32_t heapId, std::uint32_t figure);

    LocalAllocator();
    // The parent form: the first block from the parent; grows by pages of extraPageSize (0: never; a
    // negative size: no failure hook at all).
    LocalAllocator(std::int32_t size, const char* name, unsigned int flags, std::int32_t alignment,
                   std::int32_t alignmentOffset, std::int32_t extraPageSize, QV::Allocator::ITaggedAllocator* parent);
    // The block form: over memory the owner supplies; never grows.
    LocalAllocator(std::int32_t size, void* block, const char* name, std::int32_t alignment, bool console);
    ~LocalAllocator() override;
    LocalAllocator(const LocalAllocator&) = delete;
    LocalAllocator& operator=(const LocalAllocator&) = delete;

    // False (and nothing changed) when already initialised.
    bool Init(std::int32_t size, const char* name, unsigned int flags, std::int32_t alignment,
              std::int32_t alignmentOffset, std::int32_t extraPageSize, QV::Allocator::ITaggedAllocator* parent);
    bool Init(std::int32_t size, void* block, const char* name, std::int32_t alignment, bool threadSafe, bool console);
    void DeInit();

    void* Alloc(std::size_t size, const char* name, unsigned int flags) override;
    void* Alloc(std::size_t size, const char* name, unsigned int flags, unsigned int align,
                unsigned int alignOffset) override;
    // Tags 1 name, 2 alignment (default the heap's), 3 offset, 4 flags.
    void* Alloc(std::size_t size, const QV::TagValuePair* tags) override;
    void Free(void* block, std::size_t size) override;
    int AddRef() override { return 1; }
    int Release() override { return 1; }

    // Grows by the required size rounded up to whole pages; false when it cannot.
    bool AddNewCorePage(std::size_t required);
    [[nodiscard]] bool IsPartOfCore(const void* address) const;
    // Total is the first block's size only; largest is the largest free block.
    void GrabMemInfo(std::int32_t* total, std::int32_t* largest) const;
    // Empties the fast bins into the bins, so that freed small blocks merge.
    void DefragFreeSpace();
    // Writes "logs\<name>.txt" listing the heap's blocks.
    void DumpHeap(const char* name);
    void RegisterAllocator();
    void DeregisterAllocator();
    // Every character that is not A-Z (either case), a digit or '_' becomes '_'.
    void InitCLI();
    void DeinitCLI();

    [[nodiscard]] const char* GetName() const { return m_strHeapName.data(); }
    [[nodiscard]] bool IsInitialised() const { return m_bInitialised; }
    [[nodiscard]] QV::Allocator::GeneralAllocator* GetHeap() const { return m_pAllocator; }
    [[nodiscard]] std::uint32_t GetCurrentMemUsage() const { return m_CurrentMemUsage; }
    [[nodiscard]] std::uint32_t GetMemUsageHighTide() const { return m_MemUsageHighTide; }
    [[nodiscard]] std::uint32_t GetLargestFreeBlockLowTide() const { return m_LargestFreeBlockLowTide; }
    [[nodiscard]] std::int32_t GetHeapId() const { return m_HeapID; }

    static std::array<LocalAllocator*, kMaxLocalAllocators> s_pLocalAllocators;
    static HeapInitCallback ms_HeapInitCallback;
    static HeapDeinitCallback ms_HeapDeinitCallback;
    static TideCallback ms_LowTideCallback;
    static TideCallback ms_HighTideCallback;

private:
    void* AllocFrom(std::size_t size, const char* name, unsigned int align, unsigned int alignOffset,
                    unsigned int flags);
    bool CreateHeap(void* block, std::int32_t size);
    void PrintLine(const char* format, std::va_list args);
    static void DumpLine(void* context, const char* format, ...);
    static void ReportLine(void* context, const char* format, ...);
    void Flush();

    QV::Allocator::GeneralAllocator* m_pAllocator = nullptr;
    std::array<char, kNameLength> m_strHeapName{};
    bool m_bInitialised = false;
    bool m_bShutdown = false;
    std::int32_t m_Alignment = kDefaultAlignment;
    std::int32_t m_ReportFileHandler = 0;
    std::int32_t m_ReportOffset = 0;
    std::int32_t m_SubHeapSize = 0;
    std::uint32_t m_ExtraCorePageSize = 0;
    QV::Allocator::ITaggedAllocator* m_pCoreAllocator = nullptr;
    std::uint8_t* m_DumpBuffer = nullptr;
    std::int32_t m_DumpBufferLength = 0;
    bool m_CLIInitted = false;
    std::uint32_t m_LargestFreeBlockLowTide = 0;
    std::uint32_t m_CurrentMemUsage = 0;
    std::uint32_t m_MemUsageHighTide = 0;
    std::int32_t m_HeapID = -1;
};

// The failure hook of every local heap: grow by pages, else dump and fail.
bool LA_MallocFailureFunction(QV::Allocator::GeneralAllocator* heap, std::size_t requested, std::size_t required,
                              void* localHeap);

}  // namespace KRELL
