// The game heap: two general heaps in one block of the MEM2 arena, a main heap and a small second heap
// for requests tagged 0x10000. Every block carries a name slot. When the main heap runs out the program
// prints a report and halts. Get it with KRELL::GlobalAllocator::GetSingleton().
#pragma once
#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "foundation/memory/allocator.h"

namespace QV::Allocator {
class GeneralAllocator;
}

namespace KRELL {

inline constexpr std::uint32_t kGameMainHeapSize = 0x32C0000;
inline constexpr std::uint32_t kGameSecondHeapSize = 0x100000;
inline constexpr std::uint32_t kGameSecondHeapSizeSmall = 0x40000;  // without extended debugging
inline constexpr std::uint32_t kGameHeapDefaultAlignment = 16;
inline constexpr char kUnnamedAllocation[] = "Unnamed::";

class GlobalAllocator : public QV::Allocator::ITaggedAllocator {
public:
    using TideCallback = void (*)(std::uint32_t figure);

    // The one instance, made on the first call; its heaps come with the first allocation.
    [[nodiscard]] static GlobalAllocator* GetSingleton();

    GlobalAllocator();
    ~GlobalAllocator() override;
    GlobalAllocator(const GlobalAllocator&) = delete;
    GlobalAllocator& operator=(const GlobalAllocator&) = delete;

    // Creates both heaps once.
    void InitAlloc();
    // Destroys both heaps and forgets them, as the destructor does; the MEM2 block is not returned.
    // Tests reset the arenas and start again from fresh heaps.
    void DestroyHeaps();

    void* Alloc(std::size_t size, const char* name, unsigned int flags) override;
    void* Alloc(std::size_t size, const char* name, unsigned int flags, unsigned int align,
                unsigned int alignOffset) override;
    // Tags 1 name, 2 alignment (default 16), 3 offset, 4 flags, 0x10000 the second heap.
    void* Alloc(std::size_t size, const QV::TagValuePair* tags) override;
    void Free(void* block, std::size_t size) override;
    int AddRef() override { return 1; }
    int Release() override { return 1; }

    // The heap whose memory holds the block; halts the program for any other address.
    [[nodiscard]] QV::Allocator::GeneralAllocator* GetCorrectAllocator(const void* block) const;
    void GrabMemInfo(std::int32_t* total, std::int32_t* largest) const;
    void TrackLargestFreeLowTide();
    void TrackMemUsedHighTide(const void* block, bool freeing);

    // Writes "logs\<name>.txt" listing every block of the main heap.
    void DumpHeap(const char* name);
    bool OpenFile(const char* path);
    void PrintToFile(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void VPrintToFile(const char* format, std::va_list args);
    void FlushDumpBuffer();
    void CloseFile();

    [[nodiscard]] static bool ExtendedDebug() { return true; }

    [[nodiscard]] std::uint32_t GetLargestFreeBlockLowTide() const { return m_LargestFreeBlockLowTide.load(); }
    [[nodiscard]] std::uint32_t GetCurrentMemUsage() const { return m_CurrentMemUsage.load(); }
    [[nodiscard]] std::uint32_t GetMemUsageHighTide() const { return m_MemUsageHighTide.load(); }
    [[nodiscard]] void* GetMainHeapMemory() const { return m_pMainHeap; }
    [[nodiscard]] void* GetSecondHeapMemory() const { return m_pOptionalDebugHeap; }

    static GlobalAllocator* s_pInstance;
    static TideCallback ms_LowTideCallback;
    static TideCallback ms_HighTideCallback;

private:
    void* AllocFrom(QV::Allocator::GeneralAllocator* heap, std::size_t size, const char* name, unsigned int align,
                    unsigned int alignOffset, unsigned int flags);

    void* m_pLocalAllocatorRootCommand = nullptr;  // not used
    std::byte* m_pMainHeap = nullptr;
    std::byte* m_pOptionalDebugHeap = nullptr;
    std::int32_t m_ReportFileHandler = 0;
    std::int32_t m_ReportOffset = 0;
    std::uint8_t* m_DumpBuffer = nullptr;  // never made: lines are written straight through
    std::int32_t m_DumpBufferLength = 0;
    // Updated outside any lock; atomic so that racing updates stay defined.
    std::atomic<std::uint32_t> m_LargestFreeBlockLowTide{0};
    std::atomic<std::uint32_t> m_CurrentMemUsage{0};
    std::atomic<std::uint32_t> m_MemUsageHighTide{0};
    std::int32_t m_ReportToolFileHandle = 0;
};

// The main and second general heaps, made in static storage of their own by InitAlloc.
extern QV::Allocator::GeneralAllocator* g_pAllocator;
extern QV::Allocator::GeneralAllocator* g_pOptionalDebugAllocator;
extern std::uint32_t MainHeapSize;
extern std::uint32_t OptionalDebugHeapSize;

// The failure hooks of the main heap (prints the report and halts) and the second heap (always retries).
bool MallocFailureFunction(QV::Allocator::GeneralAllocator* heap, std::size_t requested, std::size_t required,
                           void* context);
bool OptionalMallocFailureFunction(QV::Allocator::GeneralAllocator* heap, std::size_t requested, std::size_t required,
                                   void* context);

}  // namespace KRELL
