/*
 * Keeps the file layer's one current options record and exchanges it with callers by the byte
 * count in their own `size` field.
 */
#include "assets/file/file_options.h"

#include <algorithm>
#include <cstring>

FILESYSOPTS FileSysDefaultOptions() {
    FILESYSOPTS options{};
    options.size = kFileSysOptsSize;
    options.allocator = nullptr;
    options.MaxOpenFiles = 8;
    options.MaxFileOps = 128;
    options.nSearchLocs = 2;
    options.nSearchPathLength = 1024;
    options.MaxDevices = 3;
    options.ThreadStackSize = 4096;
    options.decompresssize = nullptr;
    options.decompress = nullptr;
    options.LargeReadSliceSize = 32768;
    options.AllocAlignBoundary = 128;
    options.mErrorRetryCount = 0;
    return options;
}

FILESYSOPTS gFileSysOpts = FileSysDefaultOptions();

int FILE_getopts(FILESYSOPTS* options) {
    if (options == nullptr || options->size <= 0) {
        return 1;
    }
    // Saved before the copy, which overwrites the caller's `size` with the current record's; the
    // clearing below still needs the caller's own count.
    const std::int32_t wanted = options->size;
    const auto copied = static_cast<std::size_t>(std::min(wanted, kFileSysOptsSize));
    std::memcpy(static_cast<void*>(options), &gFileSysOpts, copied);
    if (wanted > kFileSysOptsSize) {
        std::memset(reinterpret_cast<unsigned char*>(options) + kFileSysOptsSize, 0,
                    static_cast<std::size_t>(wanted - kFileSysOptsSize));
    }
    return 1;
}

int FILE_setopts(const FILESYSOPTS* options) {
    if (options == nullptr || options->size <= 0) {
        return 1;
    }
    // Fields past the end of a short record become 0 and do not keep their defaults. A record of 4
    // bytes, for instance, leaves MaxOpenFiles 0, and FILE_init then refuses to start.
    if (options->size < kFileSysOptsSize) {
        std::memset(static_cast<void*>(&gFileSysOpts), 0, sizeof gFileSysOpts);
    }
    std::memcpy(static_cast<void*>(&gFileSysOpts), options,
                static_cast<std::size_t>(std::min(options->size, kFileSysOptsSize)));
    return 1;
}
