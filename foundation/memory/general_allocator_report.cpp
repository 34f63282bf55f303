// Reports: live walks and copied snapshots of a heap's blocks, and the address check.
#include <cstring>

#include "foundation/memory/general_allocator.h"
#include "foundation/memory/general_allocator_internal.h"
#include "platform/os/os_mutex.h"

namespace QV::Allocator {

using namespace general_allocator_internal;

namespace general_allocator_report {

// The header of a report context; its records follow it. A live walk has one record (the current one).
struct SnapshotHeader {
    // Header() accepts a context only while this holds kSnapshotMagic; FreeSnapshot zeroes it
    // before giving the memory back.
    std::uint32_t mnMagic;
    std::uint32_t mnSize;
    std::uint32_t mnTypeMask;
    std::uint8_t mbCallerMemory;
    std::uint8_t mbReleaseAtEnd;
    std::uint8_t mbLive;
    std::uint8_t mbCoreReported;
    GeneralAllocator::CoreBlock* mpCurrentCore;
    GeneralAllocator::Chunk* mpCurrentChunk;
    GeneralAllocator::Chunk* mpCurrentMMapChunk;
    std::uint32_t mnRecordCount;
    std::uint32_t mnNextRecord;
};

constexpr std::size_t kRecordsOffset = (sizeof(SnapshotHeader) + alignof(GeneralAllocator::BlockInfo) - 1) /
                                       alignof(GeneralAllocator::BlockInfo) * alignof(GeneralAllocator::BlockInfo);

[[nodiscard]] std::size_t ContextSize(std::size_t records) {
    return kRecordsOffset + records * sizeof(GeneralAllocator::BlockInfo);
}

[[nodiscard]] SnapshotHeader* Header(void* context) {
    auto* header = static_cast<SnapshotHeader*>(context);
    return header != nullptr && header->mnMagic == GeneralAllocator::kSnapshotMagic ? header : nullptr;
}

[[nodiscard]] GeneralAllocator::BlockInfo* Records(SnapshotHeader* header) {
    return reinterpret_cast<GeneralAllocator::BlockInfo*>(reinterpret_cast<std::byte*>(header) + kRecordsOffset);
}

// A null, short or misaligned buffer is no error: TakeSnapshot then allocates the context from the
// heap itself.
[[nodiscard]] bool UsableBuffer(const void* buffer, std::size_t size, std::size_t needed) {
    return buffer != nullptr && size >= needed &&
           reinterpret_cast<std::uintptr_t>(buffer) % alignof(SnapshotHeader) == 0;
}

void FillCoreRecord(GeneralAllocator::BlockInfo* info, const GeneralAllocator::CoreBlock* core) {
    info->mpCore = core->mpCore;
    info->mpBlock = core->mpCore;
    info->mnBlockSize = core->mnSize;
    info->mBlockType = GeneralAllocator::kBlockTypeCore;
    info->mbMemoryMapped = false;
}

// Clears a snapshot's memory and fills its header.
SnapshotHeader* InitSnapshot(void* memory, std::size_t size, int typeMask, bool callerMemory) {
    // Zero is a meaningful start for the fields not set below: no record read yet, no current
    // chunk, a copied snapshot rather than a live one, no release at the end.
    std::memset(memory, 0, size);
    auto* header = static_cast<SnapshotHeader*>(memory);
    header->mnMagic = GeneralAllocator::kSnapshotMagic;
    header->mnSize = static_cast<std::uint32_t>(size);
    header->mnTypeMask = static_cast<std::uint32_t>(typeMask);
    header->mbCallerMemory = callerMemory ? 1 : 0;
    return header;
}

}  // namespace general_allocator_report

namespace report = general_allocator_report;

std::size_t GeneralAllocator::LiveReportContextSize() {
    return report::ContextSize(1);
}

// The mark keeps this memory out of reports that do not ask for internal blocks, since
// ChunkMatches tests it first. TakeSnapshot calls this with the heap's lock held.
void* GeneralAllocator::AllocateInternalBlock(std::size_t size) {
    void* block = MallocInternal(size, 0);
    if (block != nullptr) {
        MemToChunk(block)->mnSize |= kInternalMark;
    }
    return block;
}

// A chunk with the internal mark only under mask 16; then, unless the mask takes both, a chunk in use
// only under 2 and a free chunk only under 4.
bool GeneralAllocator::ChunkMatches(const Chunk* chunk, int typeMask) const {
    if ((chunk->mnSize & kInternalMark) != 0 && (typeMask & kBlockTypeInternal) == 0) {
        return false;
    }
    constexpr int kBoth = kBlockTypeAllocated | kBlockTypeFree;
    if ((typeMask & kBoth) == kBoth) {
        return true;
    }
    // An internal block in use therefore passes only when the mask has both 16 and 2, as in 18;
    // under 16 alone it is turned down here.
    return InUse(chunk) ? (typeMask & kBlockTypeAllocated) != 0 : (typeMask & kBlockTypeFree) != 0;
}

void GeneralAllocator::GetBlockInfoForChunk(const Chunk* chunk, BlockInfo* info, const CoreBlock* core) const {
    const std::uint32_t size = ChunkSize(chunk);
    info->mpCore = core != nullptr ? core->mpCore : nullptr;
    info->mpBlock = chunk;
    info->mnBlockSize = size;
    info->mbMemoryMapped = false;
    // A chunk cached in a fast bin is reported as free, because InUse also tests kFastBinMark.
    if (InUse(chunk)) {
        info->mBlockType = (chunk->mnSize & kInternalMark) != 0 ? kBlockTypeInternal : kBlockTypeAllocated;
        info->mpData = ChunkToMem(chunk);
        // The block starts 8 bytes into the chunk and runs 4 into the next one, hence size - 8 +
        // 4. A request of 20 gets a chunk of (20 + 11) & ~7 = 24 and reads back as 20 here.
        info->mnDataSize = size - 4;
    } else {
        info->mBlockType = kBlockTypeFree;
        // The first 16 bytes of a free chunk hold its header and list links, so a chunk of 16 has
        // a data size of 0. The side links of larger chunks lie within the data given here.
        info->mpData = reinterpret_cast<std::byte*>(const_cast<Chunk*>(chunk)) + 16;
        info->mnDataSize = size - 16;
    }
}

// A copied snapshot keeps the state of this moment after the lock is gone, while a live one holds
// just a position and reads the heap as it then is. Both give null when no memory can be had.
void* GeneralAllocator::TakeSnapshot(int typeMask, bool makeCopy, void* buffer, std::size_t bufferSize) {
    LockScope lock(*this);
    if (!makeCopy) {
        const std::size_t needed = report::ContextSize(1);
        const bool callerMemory = report::UsableBuffer(buffer, bufferSize, needed);
        void* memory = callerMemory ? buffer : AllocateInternalBlock(needed);
        if (memory == nullptr) {
            return nullptr;
        }
        auto* header = report::InitSnapshot(memory, needed, typeMask, callerMemory);
        header->mbLive = 1;
        header->mpCurrentCore = mHeadCoreBlock.mpNextCoreBlock;
        return memory;
    }

    ConsolidateFastBins();
    // Each pass walks every core to its end: blocks taken from high memory lie beyond the top.
    auto walk = [&](auto&& visit) {
        for (CoreBlock* core = mHeadCoreBlock.mpNextCoreBlock; core != &mHeadCoreBlock; core = core->mpNextCoreBlock) {
            if ((typeMask & kBlockTypeCore) != 0) {
                visit(nullptr, core);
            }
            Chunk* end = CoreLastChunkEnd(core);
            for (Chunk* chunk = core->mpCore; chunk < end; chunk = At(chunk, ChunkSize(chunk))) {
                if (ChunkMatches(chunk, typeMask)) {
                    visit(chunk, core);
                }
            }
        }
    };
    std::size_t count = 0;
    walk([&](const Chunk*, const CoreBlock*) { ++count; });
    // Allocating the context can itself change the chunks, for instance by splitting a free one in
    // two, so the second pass may find more than were counted. With 10 matches there is room for
    // 14.
    const std::size_t room = count + 4;
    const std::size_t needed = report::ContextSize(room);
    const bool callerMemory = report::UsableBuffer(buffer, bufferSize, needed);
    void* memory = callerMemory ? buffer : AllocateInternalBlock(needed);
    if (memory == nullptr) {
        return nullptr;
    }
    auto* header = report::InitSnapshot(memory, needed, typeMask, callerMemory);
    BlockInfo* records = report::Records(header);
    std::size_t written = 0;
    walk([&](const Chunk* chunk, const CoreBlock* core) {
        // This leaves the visitor, not the walk: matches beyond the room are dropped instead of
        // being written past the memory.
        if (written == room) {
            return;
        }
        if (chunk == nullptr) {
            report::FillCoreRecord(&records[written], core);
        } else {
            GetBlockInfoForChunk(chunk, &records[written], core);
        }
        ++written;
    });
    header->mnRecordCount = static_cast<std::uint32_t>(written);
    return memory;
}

// With a context given, the other arguments are ignored and its release flag is left as it is, so
// one from TakeSnapshot can be read several times. A context made here lasts until ReportEnd.
void* GeneralAllocator::ReportBegin(void* context, int typeMask, bool makeCopy, void* buffer, std::size_t bufferSize) {
    if (context != nullptr) {
        return report::Header(context);
    }
    void* snapshot = TakeSnapshot(typeMask, makeCopy, buffer, bufferSize);
    if (snapshot != nullptr) {
        static_cast<report::SnapshotHeader*>(snapshot)->mbReleaseAtEnd = 1;
    }
    return snapshot;
}

const GeneralAllocator::BlockInfo* GeneralAllocator::ReportNext(void* context, int typeMask) {
    report::SnapshotHeader* header = report::Header(context);
    if (header == nullptr) {
        return nullptr;
    }
    // The caller can narrow the snapshot's mask but not widen it: mask 6 on a snapshot taken with
    // 2 gives 2.
    const int mask = typeMask & static_cast<int>(header->mnTypeMask);
    if (header->mbLive != 0) {
        return LiveReportNext(context, mask);
    }
    BlockInfo* records = report::Records(header);
    while (header->mnNextRecord < header->mnRecordCount) {
        // The position moves on before the type is tested, so a record skipped under one mask does
        // not come back under another until ReportEnd rewinds.
        BlockInfo* record = &records[header->mnNextRecord++];
        if ((record->mBlockType & mask) != 0) {
            return record;
        }
    }
    return nullptr;
}

// Takes no lock: the owner keeps the heap unchanged between ReportBegin and ReportEnd.
const GeneralAllocator::BlockInfo* GeneralAllocator::LiveReportNext(void* context, int mask) {
    auto* header = static_cast<report::SnapshotHeader*>(context);
    // One record serves the whole walk: a call that finds something overwrites what the previous
    // call returned.
    BlockInfo* record = report::Records(header);
    while (header->mpCurrentCore != &mHeadCoreBlock) {
        CoreBlock* core = header->mpCurrentCore;
        if (core->mnSize != 0) {
            if ((mask & kBlockTypeCore) != 0 && header->mbCoreReported == 0) {
                header->mbCoreReported = 1;
                report::FillCoreRecord(record, core);  // the data fields keep the previous record's values
                return record;
            }
            Chunk* end = CoreLastChunkEnd(core);
            // Resumes by adding the size now in the last returned chunk's header, which is why the
            // heap must not change between two calls.
            Chunk* chunk = header->mpCurrentChunk != nullptr
                               ? At(header->mpCurrentChunk, ChunkSize(header->mpCurrentChunk))
                               : core->mpCore;
            while (chunk < end && !ChunkMatches(chunk, mask)) {
                chunk = At(chunk, ChunkSize(chunk));
            }
            if (chunk < end) {
                header->mpCurrentChunk = chunk;
                GetBlockInfoForChunk(chunk, record, core);
                return record;
            }
        }
        // These three fields move together; a chunk left over from the old core would be taken as
        // the resume point in the new one.
        header->mpCurrentCore = core->mpNextCoreBlock;
        header->mpCurrentChunk = nullptr;
        header->mbCoreReported = 0;
    }
    return nullptr;
}

void GeneralAllocator::ReportEnd(void* context) {
    report::SnapshotHeader* header = report::Header(context);
    if (header == nullptr) {
        return;
    }
    if (header->mbReleaseAtEnd != 0) {
        FreeSnapshot(context);
        return;
    }
    // A context that is not released here is rewound for another reading and lasts until
    // FreeSnapshot.
    header->mnNextRecord = 0;
    if (header->mbLive != 0) {
        header->mpCurrentCore = mHeadCoreBlock.mpNextCoreBlock;
        header->mpCurrentChunk = nullptr;
        header->mbCoreReported = 0;
    }
}

void GeneralAllocator::FreeSnapshot(void* context) {
    report::SnapshotHeader* header = report::Header(context);
    if (header == nullptr || header->mbCallerMemory != 0) {
        return;
    }
    // Cleared first, as the memory belongs to the heap again after Free.
    header->mnMagic = 0;
    Free(context);
}

void* GeneralAllocator::ValidateAddress(const void* address, int mode) {
    LockScope lock(*this);
    const CoreBlock* core = FindCoreLocked(address);
    if (core == nullptr) {
        return nullptr;
    }
    if (mode == kValidateCoreOnly) {
        return const_cast<void*>(address);
    }
    const auto* target = static_cast<const std::byte*>(address);
    const Chunk* end = CoreLastChunkEnd(core);
    const Chunk* chunk = core->mpCore;
    while (chunk < end) {
        const Chunk* next = At(chunk, ChunkSize(chunk));
        if (reinterpret_cast<const std::byte*>(next) >= target) {
            break;
        }
        chunk = next;
    }
    if (chunk >= end || !InUse(chunk)) {
        return nullptr;
    }
    auto* start = static_cast<std::byte*>(ChunkToMem(chunk));
    if (mode == kValidateBlockStart) {
        return target == start ? start : nullptr;
    }
    const auto* next = reinterpret_cast<const std::byte*>(At(chunk, ChunkSize(chunk)));
    // For a chunk of 24 bytes at 0x100, start is 0x108 and next is 0x118: addresses 0x108 to 0x117
    // give 0x108, while 0x104 in the header and 0x118 give null.
    return target >= start && target < next ? start : nullptr;
}

}  // namespace QV::Allocator
