/*
 * Serves allocations from two fixed heaps cut from one MEM2 block: the main heap, and a second one
 * for requests whose tags ask for it. InitAlloc builds both at the latest on the first Alloc;
 * requests then pass through LightWeightContext, and Free finds the heap again from the address
 * alone. Around these calls, shared figures follow the memory in use and the main heap's largest
 * free block, with callbacks on a new extreme. A heap dump goes line by line to a log file, and a
 * failed request ends in the hook of its heap.
 */
#include "foundation/memory/global_allocator.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "foundation/debug/abort.h"
#include "foundation/memory/general_allocator.h"
#include "foundation/memory/heap_dump.h"
#include "foundation/memory/light_weight_context.h"
#include "platform/os/os_address_space.h"
#include "platform/os/os_arena.h"
#include "platform/os/os_file.h"
#include "platform/os/os_report.h"

namespace KRELL {

GlobalAllocator* GlobalAllocator::s_pInstance = nullptr;
GlobalAllocator::TideCallback GlobalAllocator::ms_LowTideCallback = nullptr;
GlobalAllocator::TideCallback GlobalAllocator::ms_HighTideCallback = nullptr;
QV::Allocator::GeneralAllocator* g_pAllocator = nullptr;
QV::Allocator::GeneralAllocator* g_pOptionalDebugAllocator = nullptr;
std::uint32_t MainHeapSize = 0;
std::uint32_t OptionalDebugHeapSize = 0;

namespace global_allocator {

using Heap = QV::Allocator::GeneralAllocator;

alignas(Heap) std::byte g_AllocatorMemory[sizeof(Heap)];
alignas(Heap) std::byte g_OptionalDebugAllocatorMemory[sizeof(Heap)];

// Both the size of the text VPrintToFile formats at once and the fill limit of m_DumpBuffer, so
// that a line fits a buffer just emptied.
constexpr std::size_t kPrintBufferBytes = 8192;
constexpr char kDumpTitle[] = "Global Heap Memory Dump";
// Host pointers need 8-byte alignment for the heap's core record; the console asked for 4.
constexpr std::uint32_t kMem2BlockAlignment = 32;

// Heap creation may race when several threads allocate first; the figures need no lock.
std::mutex& CreationLock() {
    static std::mutex lock;
    return lock;
}

void DumpLine(void* context, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    static_cast<GlobalAllocator*>(context)->VPrintToFile(format, args);
    va_end(args);
}

}  // namespace global_allocator

// Never destroyed: blocks freed by static destructors that run after it would otherwise reach heaps
// that are gone. The MEM2 block is never returned either way.
GlobalAllocator* GlobalAllocator::GetSingleton() {
    alignas(GlobalAllocator) static std::byte storage[sizeof(GlobalAllocator)];
    static GlobalAllocator* const instance = new (storage) GlobalAllocator();
    return instance;
}

GlobalAllocator::GlobalAllocator() {
    s_pInstance = this;
}

GlobalAllocator::~GlobalAllocator() {
    DestroyHeaps();
}

void GlobalAllocator::InitAlloc() {
    if (g_pAllocator != nullptr || g_pOptionalDebugAllocator != nullptr) {
        return;
    }
    std::lock_guard guard(global_allocator::CreationLock());
    // Checked again under the lock: a thread that waited while another built the heaps must not
    // build them a second time over the same static memory.
    if (g_pAllocator != nullptr || g_pOptionalDebugAllocator != nullptr) {
        return;
    }
    OptionalDebugHeapSize = ExtendedDebug() ? kGameSecondHeapSize : kGameSecondHeapSizeSmall;
    MainHeapSize = kGameMainHeapSize;
    auto* block = static_cast<std::byte*>(
        OSAllocFromMEM2ArenaLo(MainHeapSize + OptionalDebugHeapSize, global_allocator::kMem2BlockAlignment));
    m_pMainHeap = block;
    m_pOptionalDebugHeap = block != nullptr ? block + MainHeapSize : nullptr;
    // Without the block the heaps have no core and every request goes to the failure hooks.
    auto* main = new (global_allocator::g_AllocatorMemory)
        global_allocator::Heap(m_pMainHeap, m_pMainHeap != nullptr ? MainHeapSize : 0, true, false, nullptr, nullptr);
    auto* second = new (global_allocator::g_OptionalDebugAllocatorMemory)
        global_allocator::Heap(m_pOptionalDebugHeap, m_pOptionalDebugHeap != nullptr ? OptionalDebugHeapSize : 0, true,
                               false, nullptr, nullptr);
    // GetCorrectAllocator knows only the two ranges inside the MEM2 block, so a heap that took
    // memory from elsewhere would hand out blocks on which Free halts.
    for (global_allocator::Heap* heap : {main, second}) {
        heap->SetOption(global_allocator::Heap::kOptionEnableHighAllocation, 1);
        heap->SetOption(global_allocator::Heap::kOptionEnableSystemAlloc, 0);
    }
    main->SetMallocFailureFunction(&MallocFailureFunction, nullptr);
    second->SetMallocFailureFunction(&OptionalMallocFailureFunction, nullptr);
    LightWeightContext::Init();
    m_LargestFreeBlockLowTide = MainHeapSize;
    m_CurrentMemUsage = 0;
    m_MemUsageHighTide = 0;
    g_pOptionalDebugAllocator = second;
    g_pAllocator = main;
}

// Runs the destructors in place, as the heap objects lie in static memory. With the pointers null
// again, a later InitAlloc builds both heaps from a further MEM2 block.
void GlobalAllocator::DestroyHeaps() {
    std::lock_guard guard(global_allocator::CreationLock());
    if (g_pAllocator != nullptr) {
        g_pAllocator->~GeneralAllocator();
        g_pAllocator = nullptr;
    }
    if (g_pOptionalDebugAllocator != nullptr) {
        g_pOptionalDebugAllocator->~GeneralAllocator();
        g_pOptionalDebugAllocator = nullptr;
    }
    m_pMainHeap = nullptr;
    m_pOptionalDebugHeap = nullptr;
}

void* GlobalAllocator::AllocFrom(QV::Allocator::GeneralAllocator* heap, std::size_t size, const char* name,
                                 unsigned int align, unsigned int alignOffset, unsigned int flags) {
    void* block =
        LightWeightContext::Alloc(heap, size, name != nullptr ? name : kUnnamedAllocation, align, alignOffset, flags);
    TrackMemUsedHighTide(block, false);
    TrackLargestFreeLowTide();
    return block;
}

void* GlobalAllocator::Alloc(std::size_t size, const char* name, unsigned int flags) {
    InitAlloc();
    return AllocFrom(g_pAllocator, size, name, 0, 0, flags);
}

void* GlobalAllocator::Alloc(std::size_t size, const char* name, unsigned int flags, unsigned int align,
                             unsigned int alignOffset) {
    InitAlloc();
    return AllocFrom(g_pAllocator, size, name, align, alignOffset, flags);
}

void* GlobalAllocator::Alloc(std::size_t size, const QV::TagValuePair* tags) {
    InitAlloc();
    QV::TagRequest request;
    request.mName = kUnnamedAllocation;
    request.mAlignment = kGameHeapDefaultAlignment;
    request.Read(tags);
    QV::Allocator::GeneralAllocator* heap = request.mSecondHeap ? g_pOptionalDebugAllocator : g_pAllocator;
    return AllocFrom(heap, size, request.mName, request.mAlignment, request.mAlignmentOffset, request.mFlags);
}

// The address is checked before its header is read for the figures: a foreign address halts at once.
void GlobalAllocator::Free(void* block, std::size_t) {
    if (block == nullptr) {
        return;
    }
    QV::Allocator::GeneralAllocator* heap = GetCorrectAllocator(block);
    // Has to come before the release: it reads the block's size from its header, which the heap
    // may merge or reuse once the block is free. The size passed by the caller is ignored.
    TrackMemUsedHighTide(block, true);
    heap->Free(block);
    TrackLargestFreeLowTide();
}

QV::Allocator::GeneralAllocator* GlobalAllocator::GetCorrectAllocator(const void* block) const {
    const auto* address = static_cast<const std::byte*>(block);
    // Both ranges exclude their end, since m_pMainHeap + MainHeapSize is already the first byte of
    // the second heap.
    if (m_pMainHeap != nullptr && address >= m_pMainHeap && address < m_pMainHeap + MainHeapSize) {
        return g_pAllocator;
    }
    if (m_pOptionalDebugHeap != nullptr && address >= m_pOptionalDebugHeap &&
        address < m_pOptionalDebugHeap + OptionalDebugHeapSize) {
        return g_pOptionalDebugAllocator;
    }
    OSReport("GlobalAllocator::GetCorrectAllocator() - failure, %x \n",
             static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(block)));
    // No value is returned after this call, so the function relies on DEBUG_break not coming back.
    DEBUG_break();
}

// Describes the main heap alone. The total is the size asked for, so it reads the same when the
// MEM2 block could not be had.
void GlobalAllocator::GrabMemInfo(std::int32_t* total, std::int32_t* largest) const {
    *total = static_cast<std::int32_t>(MainHeapSize);
    *largest = g_pAllocator != nullptr ? static_cast<std::int32_t>(g_pAllocator->GetLargestFreeBlock(false)) : 0;
}

void GlobalAllocator::TrackLargestFreeLowTide() {
    if (g_pAllocator == nullptr) {
        return;
    }
    const auto largest = static_cast<std::uint32_t>(g_pAllocator->GetLargestFreeBlock(false));
    std::uint32_t low = m_LargestFreeBlockLowTide.load();
    // A failed exchange reloads low, so the comparison is made again with what another thread
    // stored. With low at 500 and 300 measured, a thread that stores 200 first makes the exchange
    // fail, and the loop ends as 300 is not below 200. The callback runs only in the thread whose
    // value went in.
    while (largest < low) {
        if (m_LargestFreeBlockLowTide.compare_exchange_weak(low, largest)) {
            if (ms_LowTideCallback != nullptr) {
                ms_LowTideCallback(largest);
            }
            break;
        }
    }
}

void GlobalAllocator::TrackMemUsedHighTide(const void* block, bool freeing) {
    if (block == nullptr || g_pAllocator == nullptr) {
        return;
    }
    // Blocks of both heaps arrive here, so the usage is a joint figure. It counts the size the
    // heap reports, not the size requested, which lets the amount added on allocation match the
    // one taken off on release.
    const auto size = static_cast<std::uint32_t>(g_pAllocator->GetBlockSize(block));
    // The fetch operations return the value before the change, so the size is applied once more to
    // get the usage after it: from 100, adding 24 returns 100 and gives 124.
    const std::uint32_t usage =
        freeing ? m_CurrentMemUsage.fetch_sub(size) - size : m_CurrentMemUsage.fetch_add(size) + size;
    std::uint32_t high = m_MemUsageHighTide.load();
    while (usage > high) {
        if (m_MemUsageHighTide.compare_exchange_weak(high, usage)) {
            if (ms_HighTideCallback != nullptr) {
                ms_HighTideCallback(usage);
            }
            break;
        }
    }
}

// ---- heap dump ----------------------------------------------------------------------------------

void GlobalAllocator::DumpHeap(const char* name) {
    char path[256];
    std::snprintf(path, sizeof path, "logs\\%s.txt", name);
    (void)OpenFile(path);  // the lines are formatted even when nothing can be written
    if (g_pAllocator != nullptr) {
        WriteHeapDump(*g_pAllocator, global_allocator::kDumpTitle, &global_allocator::DumpLine, this);
    }
    CloseFile();
}

bool GlobalAllocator::OpenFile(const char* path) {
    OSFileHandle handle = OSOpenFile(path, kOSFileModeCreate);
    if (handle == 0) {
        handle = OSOpenFile(path, kOSFileModeWrite);
    }
    m_ReportFileHandler = handle;
    m_ReportOffset = 0;
    if (handle != 0) {
        m_DumpBufferLength = 0;
    }
    return handle != 0;
}

void GlobalAllocator::PrintToFile(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    VPrintToFile(format, args);
    va_end(args);
}

void GlobalAllocator::VPrintToFile(const char* format, std::va_list args) {
    char text[global_allocator::kPrintBufferBytes];
    // The result is the length the full text would have, even when it was cut: 9000 is brought
    // down to 8191 below, leaving out the terminator. Zero or a negative result writes nothing.
    const int formatted = std::vsnprintf(text, sizeof text, format, args);
    if (formatted <= 0 || m_ReportFileHandler == 0) {
        return;
    }
    const auto length = static_cast<std::uint32_t>(
        static_cast<std::size_t>(formatted) < sizeof text ? formatted : sizeof text - 1);  // cut at the buffer
    if (m_DumpBuffer != nullptr) {
        // With 8000 bytes held and a line of 300, 8300 exceeds 8192, so the buffer is written out
        // first. The copy below then counts on the flush having reset the length.
        if (static_cast<std::uint32_t>(m_DumpBufferLength) + length > global_allocator::kPrintBufferBytes) {
            FlushDumpBuffer();
        }
        std::memcpy(m_DumpBuffer + m_DumpBufferLength, text, length);
        m_DumpBufferLength += static_cast<std::int32_t>(length);
        return;
    }
    const std::int32_t written =
        OSWriteFile(m_ReportFileHandler, text, length, static_cast<std::uint32_t>(m_ReportOffset));
    // The offset moves by what was actually written, so after a failed write the next line goes to
    // the same place.
    if (written > 0) {
        m_ReportOffset += written;
    }
}

void GlobalAllocator::FlushDumpBuffer() {
    FlushHeapDumpBuffer(m_ReportFileHandler, m_DumpBuffer, m_DumpBufferLength, m_ReportOffset);
}

void GlobalAllocator::CloseFile() {
    if (m_ReportFileHandler == 0) {
        return;
    }
    // The flush needs the open handle, so it precedes the close. Zeroing the handle then makes
    // later prints drop their text.
    FlushDumpBuffer();
    OSCloseFile(m_ReportFileHandler);
    m_ReportFileHandler = 0;
}

// ---- failure hooks ------------------------------------------------------------------------------

bool MallocFailureFunction(QV::Allocator::GeneralAllocator*, std::size_t requested, std::size_t, void*) {
    std::int32_t total = 0;
    std::int32_t largest = 0;
    GlobalAllocator::GetSingleton()->GrabMemInfo(&total, &largest);
    OSReport("\n!-!-!-!-!-!-!-!-!-!-!-!-!-!-!-!-!-!-!-!-!-!-!-!\n");
    OSReport(" GlobalAllocator\n Failed to allocate %d bytes.\n Heap size %d, largest free %d.\n",
             static_cast<int>(requested), total, largest);
    OSReport("!-!-!-!-!-!-!-!-!-!-!-!-!-!-!-!-!-!-!-!-!-!-!-!\n");
    // The console halts here and only a debugger resumes it (to write a dump); the host never resumes.
    DEBUG_break();
}

// The second heap's hook neither reports nor halts, so a failed request there returns to the heap
// with true. AllocFrom copes with a null block: the usage tracking ignores it.
bool OptionalMallocFailureFunction(QV::Allocator::GeneralAllocator*, std::size_t, std::size_t, void*) {
    return true;
}

}  // namespace KRELL
