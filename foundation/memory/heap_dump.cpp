/*
 * Turns a walk over a general heap into lines of text, and moves buffered text to a file.
 * WriteHeapDump does not know where its lines go: it hands each to the caller's print function,
 * which may gather them and call FlushHeapDumpBuffer. The buffer, its length and the file offset
 * stay the caller's own.
 */
#include "foundation/memory/heap_dump.h"

#include <cstddef>
#include <cstdint>

#include "foundation/memory/general_allocator.h"
#include "foundation/memory/light_weight_context.h"
#include "platform/os/os_address_space.h"
#include "platform/os/os_file.h"

namespace KRELL {

namespace heap_dump {

constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 6;
constexpr int kVersionPatch = 2;
constexpr std::size_t kContextBufferBytes = 256;

// Addresses are written as console addresses, the engine's 32-bit view of memory.
unsigned int DumpAddress(const void* address) {
    // A result of 0 means there is no console address; the low 32 bits of the host address are
    // printed instead.
    const Host::ConsoleAddress console = Host::AddressSpace::ToConsole(address);
    return console != 0 ? console : static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(address));
}

const char* TypeText(const QV::Allocator::GeneralAllocator::BlockInfo& info) {
    using Heap = QV::Allocator::GeneralAllocator;
    switch (info.mBlockType) {
        case Heap::kBlockTypeCore:
            return "Core";
        case Heap::kBlockTypeAllocated: {
            // The name slot is found from the end of the data, so the lookup needs the size as
            // well as the address.
            const char* name = LightWeightContext::GetMemBlockName(info.mpData, info.mnDataSize);
            return name != nullptr ? name : "(no name)";
        }
        case Heap::kBlockTypeFree:
            return "SPACE";
        default:
            return "Invalid";
    }
}

}  // namespace heap_dump

void WriteHeapDump(QV::Allocator::GeneralAllocator& heap, const char* title, HeapDumpPrintFunction print,
                   void* context, bool skipNullData) {
    using Heap = QV::Allocator::GeneralAllocator;
    print(context, "QV Core Heap Dump\t%d.%02d.%02d\t%s\t%s\t%s\n", heap_dump::kVersionMajor, heap_dump::kVersionMinor,
          heap_dump::kVersionPatch, "Release", "Wii", title);
    print(context, "Address\tType\tData size\tBlock size\n");
    alignas(16) std::byte buffer[heap_dump::kContextBufferBytes];
    void* report = heap.ReportBegin(nullptr, Heap::kBlockTypeAll, false, buffer, sizeof buffer);
    while (const Heap::BlockInfo* info = heap.ReportNext(report, Heap::kBlockTypeAll)) {
        // The internal mark is tested only on blocks that are not cores, so a core keeps its line
        // whatever its mark.
        if ((info->mBlockType != Heap::kBlockTypeCore && Heap::HasInternalMark(info->mpBlock)) ||
            (skipNullData && info->mpData == nullptr)) {
            continue;
        }
        print(context, "%08x\t%s\t%d\t%d\n", heap_dump::DumpAddress(info->mpData), heap_dump::TypeText(*info),
              static_cast<int>(info->mnDataSize), static_cast<int>(info->mnBlockSize));
    }
    heap.ReportEnd(report);
}

void FlushHeapDumpBuffer(std::int32_t file, const std::uint8_t* buffer, std::int32_t& length, std::int32_t& offset) {
    if (buffer == nullptr || length == 0 || file == 0) {
        return;
    }
    const std::int32_t written =
        OSWriteFile(file, buffer, static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(offset));
    // A failed write leaves the offset alone, but the length is cleared either way, so the buffer
    // has room for the next line.
    if (written > 0) {
        offset += written;
    }
    length = 0;
}

}  // namespace KRELL
