// The options of the file layer: pool sizes, stack size, slice size and the allocator it takes all
// its memory from. Callers read the current record, change fields and write it back before FILE_init.
#pragma once
#include <cstdint>

namespace QV::Allocator {
class IAllocator;
}

struct FILESYSOPTS {
    std::int32_t size;                          // bytes of the caller's record (kFileSysOptsSize for a whole one)
    QV::Allocator::IAllocator* allocator;       // null: the containers' default allocator
    std::int32_t MaxOpenFiles;                  // handle records, and disc driver handles
    std::int32_t MaxFileOps;                    // operation records
    std::int32_t nSearchLocs;                   // entries of the search location table
    std::int32_t nSearchPathLength;             // characters of the search path buffer
    std::int32_t MaxDevices;                    // device records
    std::int32_t ThreadStackSize;               // bytes of each worker's stack
    std::int32_t (*decompresssize)(void*);      // not called by the file layer
    std::int32_t (*decompress)(void*, void*);   // not called by the file layer
    std::uint32_t LargeReadSliceSize;           // largest piece of a sliced read and of a whole-file load
    std::uint32_t AllocAlignBoundary;           // alignment of the buffers whole-file loads allocate
    std::int32_t mErrorRetryCount;              // not read by the file layer
};

// The size of a whole record on this host (the console's 32-bit record is 52 bytes; pointers are
// wider here). Shorter or longer records are exchanged by their own `size`.
inline constexpr std::int32_t kFileSysOptsSize = static_cast<std::int32_t>(sizeof(FILESYSOPTS));

// The defaults.
[[nodiscard]] FILESYSOPTS FileSysDefaultOptions();

// The current options.
extern FILESYSOPTS gFileSysOpts;

// Copies `options->size` bytes of the current options (at most a whole record) into the caller's
// record and clears the rest of a larger one; returns 1.
int FILE_getopts(FILESYSOPTS* options);
// A record shorter than a whole one clears the current options first; then its first `size` bytes
// (at most a whole record) replace them. Returns 1.
int FILE_setopts(const FILESYSOPTS* options);
