/*
 * Runs named sub-heaps, each a general heap over a block taken from a parent allocator or supplied
 * by the caller. An Init overload sets a heap up, and DeInit undoes it and allows another Init.
 * The Alloc overloads meet in AllocFrom, which adds the name slot and raises the usage figures
 * that Free lowers again. When a heap with a failure hook runs out, LA_MallocFailureFunction tries
 * AddNewCorePage and, failing that, writes a dump through DumpHeap. The table of heaps and the
 * callbacks are shared by all instances.
 */
#include "foundation/memory/local_heap.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/memory/general_allocator.h"
#include "foundation/memory/global_allocator.h"
#include "foundation/memory/heap_dump.h"
#include "foundation/memory/light_weight_context.h"
#include "foundation/memory/named_new.h"
#include "platform/os/os_file.h"
#include "platform/os/os_report.h"

namespace KRELL {

std::array<LocalAllocator*, LocalAllocator::kMaxLocalAllocators> LocalAllocator::s_pLocalAllocators{};
LocalAllocator::HeapInitCallback LocalAllocator::ms_HeapInitCallback = nullptr;
LocalAllocator::HeapDeinitCallback LocalAllocator::ms_HeapDeinitCallback = nullptr;
LocalAllocator::TideCallback LocalAllocator::ms_LowTideCallback = nullptr;
LocalAllocator::TideCallback LocalAllocator::ms_HighTideCallback = nullptr;

LocalAllocator::LocalAllocator() = default;

// The result of Init is dropped here. A heap left without an allocator answers each Alloc with
// null.
LocalAllocator::LocalAllocator(std::int32_t size, const char* name, unsigned int flags, std::int32_t alignment,
                               std::int32_t alignmentOffset, std::int32_t extraPageSize,
                               QV::Allocator::ITaggedAllocator* parent) {
    (void)Init(size, name, flags, alignment, alignmentOffset, extraPageSize, parent);
}

LocalAllocator::LocalAllocator(std::int32_t size, void* block, const char* name, std::int32_t alignment, bool console) {
    (void)Init(size, block, name, alignment, true, console);
}

LocalAllocator::~LocalAllocator() {
    DeInit();
}

// The allocator object is made apart from the block, which is left whole for the core.
// m_pAllocator stays set even if the allocator refuses the block, so the Init overloads test the
// pointer separately from the result.
bool LocalAllocator::CreateHeap(void* block, std::int32_t size) {
    char name[kNameLength + 32];
    std::snprintf(name, sizeof name, "LocalAllocator::%s::Allocator", m_strHeapName.data());
    m_pAllocator = new (name) QV::Allocator::GeneralAllocator();
    if (m_pAllocator == nullptr) {
        return false;
    }
    return m_pAllocator->Init(block, static_cast<std::size_t>(size), false, false, nullptr, nullptr);
}

bool LocalAllocator::Init(std::int32_t size, const char* name, unsigned int flags, std::int32_t alignment,
                          std::int32_t alignmentOffset, std::int32_t extraPageSize,
                          QV::Allocator::ITaggedAllocator* parent) {
    // A second Init is refused before anything is changed; DeInit must come first.
    if (m_bInitialised) {
        return false;
    }
    m_bInitialised = true;
    m_bShutdown = false;
    m_SubHeapSize = size;
    // A negative page size keeps the heap without a failure hook; it never grows either way.
    m_ExtraCorePageSize = extraPageSize > 0 ? static_cast<std::uint32_t>(extraPageSize) : 0;
    m_pCoreAllocator = parent;
    // Copied through "%s" so that a percent sign in the name is plain text. A longer name is cut
    // to kNameLength - 1 characters.
    std::snprintf(m_strHeapName.data(), kNameLength, "%s", name != nullptr ? name : "");
    m_Alignment = alignment != 0 ? alignment : kDefaultAlignment;

    char blockName[kNameLength + 32];
    std::snprintf(blockName, sizeof blockName, "LocalAllocator::%s::HeapMem", m_strHeapName.data());
    void* block = parent != nullptr && size > 0 ? parent->Alloc(static_cast<std::size_t>(size), blockName, flags,
                                                                static_cast<unsigned int>(m_Alignment),
                                                                static_cast<unsigned int>(alignmentOffset))
                                                : nullptr;
    // Failure does not end Init: the heap is still registered, counted as initialised and
    // announced to the callback, and DeInit later undoes all of that.
    const bool ok = block != nullptr && CreateHeap(block, size);
    if (m_pAllocator != nullptr) {
        if (extraPageSize >= 0) {
            m_pAllocator->SetMallocFailureFunction(&LA_MallocFailureFunction, this);
        }
        m_pAllocator->SetOption(QV::Allocator::GeneralAllocator::kOptionEnableHighAllocation, 1);
        m_pAllocator->SetOption(QV::Allocator::GeneralAllocator::kOptionEnableSystemAlloc, 0);
    }
    RegisterAllocator();
    // Rewrites the stored name in place. The block and the allocator were named before this and
    // keep the original spelling; the callback below gets the cleaned one.
    InitCLI();
    // Starts at the full size and can only fall, as Free replaces it with smaller figures only.
    m_LargestFreeBlockLowTide = static_cast<std::uint32_t>(size);
    m_CurrentMemUsage = 0;
    m_MemUsageHighTide = 0;
    if (ms_HeapInitCallback != nullptr) {
        m_HeapID = ms_HeapInitCallback(m_strHeapName.data(), size);
    }
    return ok;
}

bool LocalAllocator::Init(std::int32_t size, void* block, const char* name, std::int32_t alignment, bool threadSafe,
                          bool console) {
    if (m_bInitialised) {
        return false;
    }
    m_bInitialised = true;
    m_bShutdown = false;
    m_SubHeapSize = size;
    // With no page size and no parent, AddNewCorePage refuses, so the failure hook of such a heap
    // can only write the dump.
    m_ExtraCorePageSize = 0;
    m_pCoreAllocator = nullptr;
    std::snprintf(m_strHeapName.data(), kNameLength, "%s", name != nullptr ? name : "");
    m_Alignment = alignment != 0 ? alignment : kDefaultAlignment;
    const bool ok = block != nullptr && size > 0 && CreateHeap(block, size);
    if (m_pAllocator != nullptr) {
        m_pAllocator->SetMallocFailureFunction(&LA_MallocFailureFunction, this);
        m_pAllocator->SetOption(QV::Allocator::GeneralAllocator::kOptionEnableHighAllocation, 1);
        m_pAllocator->SetOption(QV::Allocator::GeneralAllocator::kOptionEnableSystemAlloc, 0);
        m_pAllocator->SetOption(QV::Allocator::GeneralAllocator::kOptionEnableThreadSafety, threadSafe ? 1 : 0);
    }
    RegisterAllocator();
    // Without a console the name is kept exactly as given, apart from the cut to length.
    if (console) {
        InitCLI();
        m_CLIInitted = true;
    }
    m_LargestFreeBlockLowTide = static_cast<std::uint32_t>(size);
    m_CurrentMemUsage = 0;
    m_MemUsageHighTide = 0;
    if (ms_HeapInitCallback != nullptr) {
        m_HeapID = ms_HeapInitCallback(m_strHeapName.data(), size);
    }
    return ok;
}

// Does nothing on a heap that is not initialised, so the destructor may follow an explicit call.
// The callback runs first, while the heap is still listed and its allocator still exists.
void LocalAllocator::DeInit() {
    if (m_bShutdown || !m_bInitialised) {
        return;
    }
    if (ms_HeapDeinitCallback != nullptr) {
        ms_HeapDeinitCallback(m_HeapID);
    }
    m_bShutdown = true;
    m_bInitialised = false;
    // Taken out of the table before the allocator is deleted, so that no listed heap is left with
    // a deleted one.
    DeregisterAllocator();
    DeinitCLI();
    m_CLIInitted = false;
    if (m_pAllocator != nullptr) {
        // The first block and the pages stay with the parent's heap until the run ends.
        delete m_pAllocator;
        m_pAllocator = nullptr;
    }
}

void* LocalAllocator::AllocFrom(std::size_t size, const char* name, unsigned int align, unsigned int alignOffset,
                                unsigned int flags) {
    if (m_pAllocator == nullptr) {
        return nullptr;
    }
    void* block = LightWeightContext::Alloc(m_pAllocator, size, name != nullptr ? name : kUnnamedAllocation, align,
                                            alignOffset, flags);
    if (block != nullptr) {
        // Counts the block's size in the heap, not the size asked for; Free must use the same
        // measure or the total drifts. With usage 100, a high tide of 120 and a block of 32, usage
        // becomes 132, which is the new high tide and is reported.
        m_CurrentMemUsage += static_cast<std::uint32_t>(m_pAllocator->GetBlockSize(block));
        if (m_CurrentMemUsage > m_MemUsageHighTide) {
            m_MemUsageHighTide = m_CurrentMemUsage;
            if (ms_HighTideCallback != nullptr) {
                ms_HighTideCallback(m_HeapID, m_MemUsageHighTide);
            }
        }
    }
    return block;
}

void* LocalAllocator::Alloc(std::size_t size, const char* name, unsigned int flags) {
    // Passes alignment 0, so the heap's m_Alignment is not applied here; only the tag overload
    // uses it as a default.
    return AllocFrom(size, name, 0, 0, flags);
}

void* LocalAllocator::Alloc(std::size_t size, const char* name, unsigned int flags, unsigned int align,
                            unsigned int alignOffset) {
    return AllocFrom(size, name, align, alignOffset, flags);
}

void* LocalAllocator::Alloc(std::size_t size, const QV::TagValuePair* tags) {
    QV::TagRequest request;
    request.mName = kUnnamedAllocation;
    // Defaults go in before Read, so tags override them. An alignment tag of 0 asks for no
    // alignment at all.
    request.mAlignment = static_cast<std::uint32_t>(m_Alignment);
    request.Read(tags);
    return AllocFrom(size, request.mName, request.mAlignment, request.mAlignmentOffset, request.mFlags);
}

void LocalAllocator::Free(void* block, std::size_t) {
    if (m_pAllocator == nullptr) {
        return;
    }
    if (block != nullptr) {
        // Read before the block is freed, since afterwards its size no longer belongs to the
        // caller's block.
        const auto size = static_cast<std::uint32_t>(m_pAllocator->GetBlockSize(block));
        // Held at 0 rather than wrapping: usage 40 less a block of 48 gives 0, not a figure near
        // four billion.
        m_CurrentMemUsage = size <= m_CurrentMemUsage ? m_CurrentMemUsage - size : 0;
        if (m_CurrentMemUsage > m_MemUsageHighTide) {
            m_MemUsageHighTide = m_CurrentMemUsage;
            if (ms_HighTideCallback != nullptr) {
                ms_HighTideCallback(m_HeapID, m_MemUsageHighTide);
            }
        }
    }
    m_pAllocator->Free(block);
    // The low tide is sampled here, once the block is back in the heap; AllocFrom does not touch
    // it. A null block skips the usage count but still reaches this point.
    const auto largest = static_cast<std::uint32_t>(m_pAllocator->GetLargestFreeBlock(false));
    if (largest < m_LargestFreeBlockLowTide) {
        m_LargestFreeBlockLowTide = largest;
        if (ms_LowTideCallback != nullptr) {
            ms_LowTideCallback(m_HeapID, largest);
        }
    }
}

// Grows the heap by a block from the parent, rounded up to whole pages. It refuses when no page
// size is set, when there is no parent or allocator, and when required is 0, which would wrap in
// the subtraction below.
bool LocalAllocator::AddNewCorePage(std::size_t required) {
    if (m_ExtraCorePageSize == 0 || m_pCoreAllocator == nullptr || m_pAllocator == nullptr || required == 0) {
        return false;
    }
    const std::size_t page = m_ExtraCorePageSize;
    // With pages of 4096, a need of 5000 gives 4999 / 4096 + 1 = 2 pages, or 8192 bytes.
    // Subtracting 1 first keeps a need of exactly 4096 at one page.
    const std::size_t size = ((required - 1) / page + 1) * page;
    char name[kNameLength + 32];
    std::snprintf(name, sizeof name, "LocalAllocator::%s::Core", m_strHeapName.data());
    const QV::TagValuePair nameTag{QV::TagValuePair::kName, reinterpret_cast<std::uintptr_t>(name)};
    // The alignment tag links to the name tag, so the parent gets both from one pointer. Tags and
    // name live on this stack frame and end with the call.
    const QV::TagValuePair alignTag{QV::TagValuePair::kAlignment, static_cast<std::uintptr_t>(m_Alignment), &nameTag};
    void* core = m_pCoreAllocator->Alloc(size, &alignTag);
    if (core == nullptr) {
        return false;
    }
    if (m_pAllocator->AddCore(core, size, false, false, nullptr, nullptr)) {
        return true;
    }
    // The allocator did not take the page, so it goes back to the parent here; nothing else holds
    // its address.
    m_pCoreAllocator->Free(core, size);
    return false;
}

bool LocalAllocator::IsPartOfCore(const void* address) const {
    return m_pAllocator != nullptr &&
           m_pAllocator->ValidateAddress(address, QV::Allocator::GeneralAllocator::kValidateAnyAddress) != nullptr;
}

// Either pointer may be null. The total is the size given to Init; pages added later are not
// counted in it, though the largest free block may lie in one.
void LocalAllocator::GrabMemInfo(std::int32_t* total, std::int32_t* largest) const {
    if (total != nullptr) {
        *total = m_SubHeapSize;
    }
    if (largest != nullptr) {
        *largest = m_pAllocator != nullptr ? static_cast<std::int32_t>(m_pAllocator->GetLargestFreeBlock(false)) : 0;
    }
}

void LocalAllocator::DefragFreeSpace() {
    if (m_pAllocator != nullptr) {
        m_pAllocator->ClearCache();
    }
}

// Takes the first empty entry. When the table is full the heap still works but is not listed.
void LocalAllocator::RegisterAllocator() {
    for (LocalAllocator*& entry : s_pLocalAllocators) {
        if (entry == nullptr) {
            entry = this;
            return;
        }
    }
}

// Leaves a hole rather than moving the other entries; the next heap to register fills the first
// one.
void LocalAllocator::DeregisterAllocator() {
    for (LocalAllocator*& entry : s_pLocalAllocators) {
        if (entry == this) {
            entry = nullptr;
        }
    }
}

// Replaces each character other than a letter, digit or underscore: "Sound fx-2" becomes
// "Sound_fx_2". The upper-case copy serves only the test, so letters keep their case.
void LocalAllocator::InitCLI() {
    for (char* c = m_strHeapName.data(); *c != 0; ++c) {
        const char upper = (*c >= 'a' && *c <= 'z') ? static_cast<char>(*c - 32) : *c;
        if (!((upper >= 'A' && upper <= 'Z') || (upper >= '0' && upper <= '9') || upper == '_')) {
            *c = '_';
        }
    }
}

void LocalAllocator::DeinitCLI() {
    (void)GlobalAllocator::GetSingleton();
}

// ---- heap dump ----

void LocalAllocator::Flush() {
    FlushHeapDumpBuffer(m_ReportFileHandler, m_DumpBuffer, m_DumpBufferLength, m_ReportOffset);
}

void LocalAllocator::PrintLine(const char* format, std::va_list args) {
    char text[512];
    // The result is the full length of the line, even when the text was cut. A line of 600
    // characters is therefore stored as 511.
    const int formatted = std::vsnprintf(text, sizeof text, format, args);
    if (formatted <= 0 || m_DumpBuffer == nullptr) {
        return;
    }
    const auto length =
        static_cast<std::int32_t>(static_cast<std::size_t>(formatted) < sizeof text ? formatted : sizeof text - 1);
    // Flushed before the copy, so a line is never split between two writes of the buffer or copied
    // past its end. This needs a buffer that holds at least one full line of 511.
    if (m_DumpBufferLength + length > static_cast<std::int32_t>(kDumpBufferSize)) {
        Flush();
    }
    std::memcpy(m_DumpBuffer + m_DumpBufferLength, text, static_cast<std::size_t>(length));
    m_DumpBufferLength += length;
}

// Static, because the dump takes a plain function pointer; the heap itself arrives as the context.
void LocalAllocator::DumpLine(void* context, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    static_cast<LocalAllocator*>(context)->PrintLine(format, args);
    va_end(args);
}

void LocalAllocator::ReportLine(void*, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    OSVReport(format, args);
    va_end(args);
}

void LocalAllocator::DumpHeap(const char* name) {
    if (!m_bInitialised || m_pAllocator == nullptr) {
        return;
    }
    if (Host::GetWriteRoot().empty()) {
        // No place for files was chosen: the dump goes with the program's other diagnostics.
        WriteHeapDump(*m_pAllocator, name != nullptr ? name : "", &LocalAllocator::ReportLine, nullptr, true);
        return;
    }
    char path[kNameLength + 16];
    // The fixed text takes nine characters and the terminator one, which leaves kNameLength + 6
    // for the name.
    const int length = std::snprintf(path, sizeof path, "logs\\%s.txt", name != nullptr ? name : "");
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof path) {
        return;  // a cut name would write some other heap's file
    }
    OSFileHandle handle = OSOpenFile(path, kOSFileModeCreate);
    if (handle == 0) {
        handle = OSOpenFile(path, kOSFileModeWrite);
    }
    if (handle == 0) {
        return;
    }
    m_ReportFileHandler = handle;
    m_ReportOffset = 0;
    // Made before the walk starts, as PrintLine drops its lines when there is no buffer.
    m_DumpBuffer = new ("GlobalAllocator::DumpBuffer::") std::uint8_t[kDumpBufferSize];
    m_DumpBufferLength = 0;
    WriteHeapDump(*m_pAllocator, name != nullptr ? name : "", &LocalAllocator::DumpLine, this, true);
    // Writes what is left since the last full buffer; it must come before the file is closed.
    Flush();
    OSCloseFile(m_ReportFileHandler);
    // With the handle at 0 and the buffer null, a later Flush or PrintLine does nothing.
    m_ReportFileHandler = 0;
    delete[] m_DumpBuffer;
    m_DumpBuffer = nullptr;
}

// True asks the heap to try the request again, now with the new page; false lets it fail. The
// context is the LocalAllocator that Init passed, so that object must not move while its allocator
// lives.
bool LA_MallocFailureFunction(QV::Allocator::GeneralAllocator*, std::size_t, std::size_t required, void* localHeap) {
    auto* heap = static_cast<LocalAllocator*>(localHeap);
    if (heap->AddNewCorePage(required)) {
        return true;
    }
    char name[LocalAllocator::kNameLength + 48];
    std::snprintf(name, sizeof name, "local_allocator_malloc_failure_dump_%s", heap->GetName());
    heap->DumpHeap(name);
    return false;  // the border flash of the shader core shows nothing here
}

}  // namespace KRELL
