/*
 * Decodes the directory at the front of a BIG archive, looks entries up in it and refuses damaged
 * ones. BIG_layout turns the magic into a size, a first position and two field widths; the lookup,
 * the trailer query and the checks work from that result, computed afresh on each call, so no
 * state is kept between calls. Lookup and check share ListEnd and ReadEntry and thus walk the same
 * entries, but the lookup just stops at a broken entry where the check reports it. A mount calls
 * CheckBigHeader on the first bytes to learn the directory size, then CheckBigDirectory on the
 * whole directory.
 */
#include "assets/archive/big_directory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "assets/archive/big_endian.h"

namespace big_directory {

constexpr std::uint32_t kTrailerSize = 8;

[[nodiscard]] std::uint8_t ByteAt(std::span<const std::byte> bytes, std::size_t i) {
    return std::to_integer<std::uint8_t>(bytes[i]);
}

// Folds ASCII letters only and ignores the locale, so other bytes must match exactly.
[[nodiscard]] char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

[[nodiscard]] bool IsLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
[[nodiscard]] bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// One entry of the list, read without leaving the directory.
struct BigEntry {
    std::uint32_t start = 0;  // position of the entry in the directory
    std::uint32_t next = 0;   // position of the entry after it
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    const char* name = nullptr;
};

// The directory a lookup may read: the layout and the bytes up to the directory size. False when the
// bytes given do not hold the whole directory.
[[nodiscard]] bool UsableDirectory(std::span<const std::byte> directory, BigLayout& layout) {
    layout = BIG_layout(directory);
    // A size of 0 marks a layout that could not be read. Once this test passes, the callers can
    // bound their reads by directorySize, since the span covers it.
    return layout.directorySize != 0 && layout.directorySize <= directory.size();
}

[[nodiscard]] std::uint32_t TrailerLength(std::span<const std::byte> directory, const BigLayout& layout) {
    const std::uint32_t size = layout.directorySize;
    // Keeps the subtraction below from wrapping and the trailer from overlapping the header: with
    // firstEntry 16, a directory under 24 bytes has no trailer.
    if (size < layout.firstEntry + kTrailerSize) {
        return 0;
    }
    const std::uint32_t at = size - kTrailerSize;
    const bool trailer = IsLetter(ByteAt(directory, at)) && IsDigit(ByteAt(directory, at + 1)) &&
                         IsDigit(ByteAt(directory, at + 2)) && IsDigit(ByteAt(directory, at + 3));
    return trailer ? kTrailerSize : 0;
}

// Entries start below this position, so trailer bytes are not parsed as an entry: a 100-byte
// directory with a trailer ends its list at 92.
[[nodiscard]] std::uint32_t ListEnd(std::span<const std::byte> directory, const BigLayout& layout) {
    return layout.directorySize - TrailerLength(directory, layout);
}

// Reads the entry at a position below the list end. False when its fields or its name run past the
// directory's end.
[[nodiscard]] bool ReadEntry(std::span<const std::byte> directory, const BigLayout& layout, std::uint32_t at,
                             BigEntry& entry) {
    // Added in 64 bits, so a position near the 32-bit limit cannot wrap back into the directory.
    const std::uint64_t nameAt = std::uint64_t{at} + layout.offsetWidth + layout.sizeWidth;
    if (nameAt >= layout.directorySize) {
        return false;
    }
    const auto* base = reinterpret_cast<const char*>(directory.data());
    const void* end = std::memchr(base + nameAt, 0, layout.directorySize - nameAt);
    if (end == nullptr) {
        return false;
    }
    entry.start = at;
    entry.offset = QV::Endian::big_get64(base + at, layout.offsetWidth);
    entry.size = QV::Endian::big_get64(base + at + layout.offsetWidth, layout.sizeWidth);
    entry.name = base + nameAt;
    // One past the terminator: an entry at 16 with two 4-byte fields has its name at 24, and the
    // name "a.b" ends at 27, so next is 28. It is larger than the entry's own position, which lets
    // the walks finish.
    entry.next = static_cast<std::uint32_t>(static_cast<const char*>(end) - base) + 1;
    return true;
}

[[nodiscard]] bool NamesMatch(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (FoldCase(*a) != FoldCase(*b)) {
            return false;
        }
        // The folded characters are equal here, so a terminator in one name is a terminator in
        // both.
        if (*a == '\0') {
            return true;
        }
    }
}

[[nodiscard]] bool RefuseArchive(std::string& error, std::string_view archive, std::uint64_t offset, const char* what) {
    char where[48];
    std::snprintf(where, sizeof where, "' at offset 0x%llX: ", static_cast<unsigned long long>(offset));
    error = "archive '" + std::string(archive) + where + what;
    return false;
}

}  // namespace big_directory

BigLayout BIG_layout(std::span<const std::byte> directory) {
    using namespace big_directory;
    BigLayout layout;
    const auto has = [&](std::size_t count) { return directory.size() >= count; };
    const auto at = [&](std::size_t i) { return ByteAt(directory, i); };
    if (has(2) && at(0) == 0xC0 && at(1) == 0xFB) {
        layout.type = BIG_HEADER_COMPACT;
        layout.firstEntry = 6;
        layout.offsetWidth = 3;
        layout.sizeWidth = 3;
        if (has(4)) {
            // 4 is added to the stored number: 0x0100 gives 260. With fewer than 4 bytes at hand
            // the size stays 0.
            layout.directorySize = QV::Endian::big_get(directory.data() + 2, 2) + 4;
        }
        return layout;
    }
    const bool bigf = has(4) && at(0) == 'B' && at(1) == 'I' && at(2) == 'G' && at(3) == 'F';
    const bool shp = has(4) && at(0) == 'S' && at(1) == 'h' && at(2) == 'p';
    const bool widened = has(4) && at(0) == 'B' && at(1) == 'I' && at(2) == 'G' && at(3) != 'F';
    if (!bigf && !shp && !widened) {
        return layout;
    }
    layout.type = widened ? BIG_HEADER_WIDENED : BIG_HEADER_STANDARD;
    layout.firstEntry = 16;
    layout.offsetWidth = 4;
    layout.sizeWidth = 4;
    if (widened) {
        layout.widenedDigit = static_cast<int>(at(3)) - '0';
        if (layout.widenedDigit < 0) {
            return layout;  // no usable field width: size stays 0
        }
        layout.offsetWidth = static_cast<std::uint32_t>(layout.widenedDigit);
        // Offsets may be wider than 4 bytes, sizes may not: a digit of 5 gives widths 5 and 4.
        // CheckBigDirectory relies on this when it adds a size to an offset.
        layout.sizeWidth = std::min<std::uint32_t>(layout.offsetWidth, 4);
    }
    if (has(16)) {
        layout.directorySize = QV::Endian::big_get(directory.data() + 12, 4);
    }
    return layout;
}

int BIG_typeofheader(std::span<const std::byte> directory) { return BIG_layout(directory).type; }

std::uint32_t BIG_sizeofheader(std::span<const std::byte> directory) { return BIG_layout(directory).directorySize; }

// The three digits are read as one decimal number, so "V123" gives version 123; the value comes
// from the last 4 bytes of the directory.
int BIG_debuginfo(std::span<const std::byte> directory, int* version, unsigned int* value) {
    using namespace big_directory;
    BigLayout layout;
    if (!UsableDirectory(directory, layout) || TrailerLength(directory, layout) == 0) {
        return 0;
    }
    const std::uint32_t at = layout.directorySize - kTrailerSize;
    if (version != nullptr) {
        *version = (ByteAt(directory, at + 1) - '0') * 100 + (ByteAt(directory, at + 2) - '0') * 10 +
                   (ByteAt(directory, at + 3) - '0');
    }
    if (value != nullptr) {
        *value = QV::Endian::big_get(directory.data() + at + 4, 4);
    }
    return static_cast<int>(kTrailerSize);
}

// A name takes precedence over the index, and of several entries with the same name the first is
// found. The returned pointer lies inside the directory, so it is valid only as long as those
// bytes are.
const char* BIG_locateentryz(std::span<const std::byte> directory, const char* name, int index, int* offset,
                             int* size) {
    using namespace big_directory;
    const auto found = [&](const BigEntry& entry) {
        if (offset != nullptr) {
            *offset = static_cast<int>(static_cast<std::uint32_t>(entry.offset));
        }
        if (size != nullptr) {
            *size = static_cast<int>(static_cast<std::uint32_t>(entry.size));
        }
        return entry.name;
    };
    BigLayout layout;
    if (UsableDirectory(directory, layout) && (name != nullptr || index >= 0)) {
        const std::uint32_t end = ListEnd(directory, layout);
        BigEntry entry;
        int number = 0;
        // A broken entry ends the loop just as the list end does, and the caller sees "not found".
        for (std::uint32_t at = layout.firstEntry; at < end && ReadEntry(directory, layout, at, entry);
             at = entry.next, ++number) {
            if (name != nullptr ? NamesMatch(entry.name, name) : number == index) {
                return found(entry);
            }
        }
    }
    if (offset != nullptr) {
        *offset = 0;
    }
    if (size != nullptr) {
        *size = 0;
    }
    return nullptr;
}

namespace OrvikFile {

std::uint32_t CheckBigHeader(std::span<const std::byte> prefix, std::uint64_t archiveLength,
                             std::string_view archiveName, std::string& error) {
    const BigLayout layout = BIG_layout(prefix);
    char what[128];
    if (layout.type == BIG_HEADER_NONE) {
        (void)big_directory::RefuseArchive(error, archiveName, 0, "not a BIG archive (unknown magic)");
        return 0;
    }
    // Tested before the size, which is 0 in this case too and would hide the real reason.
    if (layout.widenedDigit < 0) {
        (void)big_directory::RefuseArchive(error, archiveName, 3, "unusable field width in the magic");
        return 0;
    }
    const std::uint32_t sizeFieldEnd = layout.type == BIG_HEADER_COMPACT ? 4 : 16;
    if (prefix.size() < sizeFieldEnd || archiveLength < sizeFieldEnd) {
        (void)big_directory::RefuseArchive(error, archiveName, 0, "header cut short");
        return 0;
    }
    // An accepted size is therefore at least 6 or 16, which leaves 0 free to mean refusal.
    if (layout.directorySize < layout.firstEntry) {
        std::snprintf(what, sizeof what, "directory size %u is smaller than its header", layout.directorySize);
        (void)big_directory::RefuseArchive(error, archiveName, layout.type == BIG_HEADER_COMPACT ? 2 : 12, what);
        return 0;
    }
    if (layout.directorySize > archiveLength) {
        std::snprintf(what, sizeof what, "directory of %u bytes is longer than the archive (%llu bytes)",
                      layout.directorySize, static_cast<unsigned long long>(archiveLength));
        (void)big_directory::RefuseArchive(error, archiveName, layout.type == BIG_HEADER_COMPACT ? 2 : 12, what);
        return 0;
    }
    return layout.directorySize;
}

bool CheckBigDirectory(std::span<const std::byte> directory, std::uint64_t archiveLength,
                       std::string_view archiveName, std::string& error) {
    const std::uint32_t size = CheckBigHeader(directory, archiveLength, archiveName, error);
    if (size == 0) {
        return false;
    }
    // CheckBigHeader compares the size with the archive's length, not with the directory bytes
    // given, so that is tested here before the entries are walked.
    if (directory.size() < size) {
        return big_directory::RefuseArchive(error, archiveName, directory.size(), "directory cut short");
    }
    using namespace big_directory;
    const BigLayout layout = BIG_layout(directory);
    const std::uint32_t end = ListEnd(directory, layout);
    BigEntry entry;
    char what[160];
    for (std::uint32_t at = layout.firstEntry; at < end; at = entry.next) {
        if (!ReadEntry(directory, layout, at, entry)) {
            return big_directory::RefuseArchive(error, archiveName, at, "entry runs past the end of the directory");
        }
        // The same low 32 bits that BIG_locateentryz hands out, so the check covers the offset a
        // reader will use.
        const std::uint64_t offset = static_cast<std::uint32_t>(entry.offset);
        // A size has at most 4 bytes, so the 64-bit sum cannot wrap. In an archive of 0x110 bytes,
        // offset 0x100 with size 0x10 passes and with size 0x11 is refused.
        if (offset > 0x7FFFFFFF || offset + entry.size > archiveLength) {
            std::snprintf(what, sizeof what, "data of entry '%.64s' (0x%llX + 0x%llX) lies outside the archive", entry.name,
                          static_cast<unsigned long long>(offset), static_cast<unsigned long long>(entry.size));
            return big_directory::RefuseArchive(error, archiveName, at, what);
        }
    }
    return true;
}

}  // namespace OrvikFile
