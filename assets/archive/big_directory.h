// BIG archive directories. An archive is one file whose first bytes are a directory of named entries,
// each a byte range of the file; all numbers are big-endian. Three layouts exist, told apart by the
// magic. The directory is kept in memory whole, so a lookup is a scan with case-folded comparison.
//
// Every function takes the directory bytes it may read: nothing past them, nor past the directory's
// own size, is ever touched. A directory is checked once, before it is mounted (CheckBigDirectory),
// so that a damaged archive is refused with a reason instead of yielding entries outside the file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum BigHeaderType : int {
    BIG_HEADER_NONE = 0,      // not an archive
    BIG_HEADER_COMPACT = 1,   // 0xC0 0xFB: 16-bit size plus 4, 3-byte fields from byte 6
    BIG_HEADER_STANDARD = 2,  // "BIGF" or "Shp" and any byte: 32-bit size at byte 12, 4-byte fields from byte 16
    BIG_HEADER_WIDENED = 3,   // "BIG" and a digit w: w-byte offsets, sizes of the smaller of w and 4 bytes
};

struct BigLayout {
    int type = BIG_HEADER_NONE;
    std::uint32_t directorySize = 0;  // 0 when not an archive or the fields cannot be read
    std::uint32_t firstEntry = 0;
    std::uint32_t offsetWidth = 0;
    std::uint32_t sizeWidth = 0;
    int widenedDigit = 0;  // w of the widened layout (negative for a byte below '0': unusable)
};

// The layout the first bytes of a directory select.
[[nodiscard]] BigLayout BIG_layout(std::span<const std::byte> directory);

// 1 compact, 2 standard, 3 widened, 0 not an archive.
[[nodiscard]] int BIG_typeofheader(std::span<const std::byte> directory);
// The directory size; 0 when not an archive (or its size field lies beyond the bytes given).
[[nodiscard]] std::uint32_t BIG_sizeofheader(std::span<const std::byte> directory);
// 8 when the directory ends with a version trailer (a letter, three digits and a 32-bit value),
// filling the outputs that are not null; else 0.
[[nodiscard]] int BIG_debuginfo(std::span<const std::byte> directory, int* version, unsigned int* value);
// Finds an entry by name (ignoring letter case), or by index when the name is null. Returns the
// entry's name inside the directory and fills offset (the low 32 bits) and size; null and 0, 0 when
// there is none.
[[nodiscard]] const char* BIG_locateentryz(std::span<const std::byte> directory, const char* name, int index,
                                           int* offset, int* size);

namespace OrvikFile {

// The first step of a mount: from the first bytes of an archive file (at least the header), the
// directory size to read. 0 with a reason naming the archive when it is not an archive, its field
// widths are unusable, or its directory is smaller than its header or longer than the file.
[[nodiscard]] std::uint32_t CheckBigHeader(std::span<const std::byte> prefix, std::uint64_t archiveLength,
                                           std::string_view archiveName, std::string& error);

// The whole directory before it is mounted: the header as above, then every entry complete inside the
// directory and its data inside the archive (offsets are used as signed 32-bit values). False with a
// reason naming the archive and the entry's offset.
[[nodiscard]] bool CheckBigDirectory(std::span<const std::byte> directory, std::uint64_t archiveLength,
                                     std::string_view archiveName, std::string& error);

}  // namespace OrvikFile
