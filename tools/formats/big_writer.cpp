/*
 * Collects named byte blocks and lays them out as one BIG archive. Build first settles the field
 * widths for the layout, then measures the directory, places each entry's data behind it, and only
 * then allocates and fills the output. The measuring and writing passes must agree on the size of
 * a directory entry, because the data offsets depend on it. Entries keep the order in which Add
 * received them.
 */
#include "tools/formats/big_writer.h"

#include <algorithm>

namespace Tools {

namespace big_writer {

// Fills from the last byte backwards, so the lowest byte ends up last. Higher bytes that do not
// fit the width are dropped silently, which is why entry fields go through Fits first.
void PutBig(std::vector<std::uint8_t>& out, std::size_t at, std::uint64_t value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value);
        value >>= 8;
    }
}

[[nodiscard]] bool Fits(std::uint64_t value, int width) {
    // Widths of 8 and more hold any 64-bit value, and shifting by 64 or more would be undefined.
    // For width 3 the first value refused is 16777216.
    return width >= 8 || value < (std::uint64_t{1} << (8 * width));
}

}  // namespace big_writer

void BigWriter::Add(std::string name, std::vector<std::uint8_t> data) {
    mEntries.push_back(Entry{std::move(name), std::move(data)});
}

bool BigWriter::Build(const BigWriterOptions& options, std::vector<std::uint8_t>& archive, std::string& error) const {
    using big_writer::Fits;
    using big_writer::PutBig;
    int offsetWidth = 4;
    int sizeWidth = 4;
    std::size_t first = 16;
    switch (options.layout) {
        case BigWriterLayout::Compact:
            offsetWidth = sizeWidth = 3;
            first = 6;
            break;
        case BigWriterLayout::Standard:
            break;
        case BigWriterLayout::Widened:
            if (options.offsetWidth < 1 || options.offsetWidth > 9) {
                error = "widened offsets take 1 to 9 bytes";
                return false;
            }
            offsetWidth = options.offsetWidth;
            // Sizes follow the offset width only up to four bytes: a width of 2 gives 2-byte
            // sizes, a width of 6 gives 4-byte ones.
            sizeWidth = std::min(offsetWidth, 4);
            break;
    }
    if (options.trailer && (options.version < 0 || options.version > 999 ||
                            !((options.trailerLetter >= 'A' && options.trailerLetter <= 'Z') ||
                              (options.trailerLetter >= 'a' && options.trailerLetter <= 'z')))) {
        error = "a trailer needs a letter and a version from 0 to 999";
        return false;
    }
    // An alignment of 0 counts as 1, since it is a divisor below.
    const std::uint32_t alignment = std::max<std::uint32_t>(options.alignment, 1);

    std::size_t directorySize = first + (options.trailer ? 8 : 0);
    for (const Entry& entry : mEntries) {
        // A NUL inside a name would end it early for a reader and throw off the entries after it.
        if (entry.name.empty() || entry.name.find('\0') != std::string::npos) {
            error = "entry names must be non-empty text";
            return false;
        }
        directorySize += static_cast<std::size_t>(offsetWidth + sizeWidth) + entry.name.size() + 1;
    }
    std::vector<std::uint64_t> offsets;
    std::uint64_t end = directorySize;
    for (const Entry& entry : mEntries) {
        // Rounds up by division, so the alignment need not be a power of two. With the standard
        // layout, a trailer and one entry "a.txt", the directory takes 24 + 8 + 6 = 38 bytes, and
        // at alignment 32 the data starts at 64.
        end = (end + alignment - 1) / alignment * alignment;
        offsets.push_back(end);
        end += entry.data.size();
    }
    if (end > 0x7FFFFFFF) {
        error = "archives stay below 2 GiB";
        return false;
    }
    // The compact header stores the directory size less 4 in two bytes, hence 65535 + 4.
    const std::size_t sizeLimit = options.layout == BigWriterLayout::Compact ? 0xFFFF + 4 : 0xFFFFFFFF;
    if (directorySize > sizeLimit) {
        error = "the directory is too large for the layout";
        return false;
    }

    // Zero filling supplies the NUL after each name and the padding between data blocks, neither
    // of which is written later. From here on a false return leaves a partly written archive
    // behind.
    archive.assign(static_cast<std::size_t>(end), 0);
    switch (options.layout) {
        case BigWriterLayout::Compact:
            archive[0] = 0xC0;
            archive[1] = 0xFB;
            PutBig(archive, 2, directorySize - 4, 2);
            PutBig(archive, 4, mEntries.size(), 2);  // not read: the list is scanned to its end
            break;
        case BigWriterLayout::Standard:
        case BigWriterLayout::Widened:
            archive[0] = 'B';
            archive[1] = 'I';
            archive[2] = 'G';
            archive[3] =
                options.layout == BigWriterLayout::Standard ? 'F' : static_cast<std::uint8_t>('0' + offsetWidth);
            PutBig(archive, 4, end, 4);              // not read
            PutBig(archive, 8, mEntries.size(), 4);  // not read
            PutBig(archive, 12, directorySize, 4);
            break;
    }
    std::size_t at = first;
    for (std::size_t i = 0; i < mEntries.size(); ++i) {
        const Entry& entry = mEntries[i];
        // Offsets are known only after the directory is measured, so the field check waits until
        // now. The compact layout stops at offsets of 16 MiB.
        if (!Fits(offsets[i], offsetWidth) || !Fits(entry.data.size(), sizeWidth)) {
            error = "entry '" + entry.name + "' does not fit the layout's fields";
            return false;
        }
        PutBig(archive, at, offsets[i], offsetWidth);
        PutBig(archive, at + static_cast<std::size_t>(offsetWidth), entry.data.size(), sizeWidth);
        at += static_cast<std::size_t>(offsetWidth + sizeWidth);
        std::copy(entry.name.begin(), entry.name.end(), archive.begin() + static_cast<std::ptrdiff_t>(at));
        at += entry.name.size() + 1;
        std::copy(entry.data.begin(), entry.data.end(), archive.begin() + static_cast<std::ptrdiff_t>(offsets[i]));
    }
    if (options.trailer) {
        archive[at] = static_cast<std::uint8_t>(options.trailerLetter);
        // Always three digits, with leading zeros: version 37 is written as 037.
        archive[at + 1] = static_cast<std::uint8_t>('0' + options.version / 100);
        archive[at + 2] = static_cast<std::uint8_t>('0' + options.version / 10 % 10);
        archive[at + 3] = static_cast<std::uint8_t>('0' + options.version % 10);
        PutBig(archive, at + 4, options.trailerValue, 4);
    } else if (directorySize >= first + 8) {
        // Without a trailer, a last name that ends like one would lose its entry to it.
        const auto letter = [](std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
        const auto digit = [](std::uint8_t c) { return c >= '0' && c <= '9'; };
        // The trailer's place is the directory's last 8 bytes. A last name ending in "L001abc"
        // fills them together with its NUL, so it is refused.
        const std::size_t t = directorySize - 8;
        if (letter(archive[t]) && digit(archive[t + 1]) && digit(archive[t + 2]) && digit(archive[t + 3])) {
            error = "the last entry's name would read as a version trailer";
            return false;
        }
    }
    return true;
}

}  // namespace Tools
