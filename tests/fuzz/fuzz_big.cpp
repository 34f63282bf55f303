// BIG archive directories: the header check, the directory check and every lookup, on any bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "assets/archive/big_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
    std::string error;
    const std::uint32_t directorySize = OrvikFile::CheckBigHeader(bytes, size, "fuzz.big", error);
    const bool good = OrvikFile::CheckBigDirectory(bytes, size, "fuzz.big", error);
    (void)directorySize;
    int version = 0;
    unsigned int value = 0;
    (void)BIG_debuginfo(bytes, &version, &value);
    // Every entry by index, and each one found again by its name.
    for (int index = 0; index < 64; ++index) {
        int offset = 0;
        int length = 0;
        const char* name = BIG_locateentryz(bytes, nullptr, index, &offset, &length);
        if (name == nullptr) {
            break;
        }
        const std::string copy(name);
        if (BIG_locateentryz(bytes, copy.c_str(), 0, &offset, &length) == nullptr) {
            __builtin_trap();  // a listed name must be found
        }
        if (good && (offset < 0 || static_cast<std::uint64_t>(static_cast<std::uint32_t>(offset)) +
                                           static_cast<std::uint32_t>(length) >
                                       size)) {
            __builtin_trap();  // a checked directory keeps its entries inside the archive
        }
    }
    (void)BIG_locateentryz(bytes, "data/board.str", 0, nullptr, nullptr);
    return 0;
}
