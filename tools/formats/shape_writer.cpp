/*
 * Serialises shape entries into one growing buffer. The header and a table sized by the entry
 * count come first as zeros; each entry is then appended as a chain of item headers with their
 * blocks, and table offsets and links are patched in as positions become known.
 */
#include "tools/formats/shape_writer.h"

#include "tools/formats/byte_put.h"
namespace Tools {

namespace {

std::size_t Align16(std::size_t value) {
    return (value + 15) & ~std::size_t{15};
}

// An item's texels or palette entries follow its 16-byte header and are read where they lie, on 32-byte
// boundaries: the header starts 16 bytes before one (the file itself is loaded on one).
std::size_t AlignItem(std::size_t value) {
    // The 16 is added before rounding and taken off after: 24 gives 64 - 16 = 48, and a value
    // already in place, such as 48, stays.
    return ((value + 16 + 31) & ~std::size_t{31}) - 16;
}

}  // namespace

ShapeItem ShapeItem::Image(std::uint8_t type, std::uint16_t width, std::uint16_t height,
                           std::vector<std::vector<std::uint8_t>> levels, bool twiddled) {
    ShapeItem item;
    item.type = type;
    item.width = width;
    item.height = height;
    const auto mipMaps = static_cast<std::uint32_t>(levels.empty() ? 0 : levels.size() - 1);
    // Bit 29 marks twiddled texels and bits 12 to 15 hold the mip-map count, one less than the
    // levels: four twiddled levels give 0x20003000.
    item.lastWord = (twiddled ? 1u << 29 : 0u) | (mipMaps & 0xFu) << 12;
    item.blocks = std::move(levels);
    return item;
}

ShapeItem ShapeItem::Palette(std::uint8_t type, std::uint16_t width, std::uint16_t height,
                             std::vector<std::uint8_t> entries) {
    ShapeItem item;
    item.type = type;
    item.width = width;
    item.height = height;
    item.blocks.push_back(std::move(entries));
    return item;
}

std::vector<std::uint8_t> ShapeWriter::Build() const {
    // Only the count, table offsets and links go through here; the other numeric fields are
    // big-endian in both variants.
    const auto put = [this](std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value, int bytes) {
        if (mLittle) {
            PatchLe(out, at, value, bytes);
        } else {
            PatchBe(out, at, value, bytes);
        }
    };
    std::vector<std::uint8_t> out(16 + 8 * mEntries.size(), 0);
    const char* magic = mLittle ? "SPHS" : "SHPG";
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<std::uint8_t>(magic[i]);
    }
    put(out, 8, static_cast<std::uint32_t>(mEntries.size()), 4);
    PatchBe(out, 12, 0x56414E54, 4);  // creator: ours
    for (std::size_t e = 0; e < mEntries.size(); ++e) {
        // Aligned before the offset is recorded, so the table points at the first item's header;
        // the same step in the item loop then changes nothing for that item.
        out.resize(AlignItem(out.size()), 0);
        PatchBe(out, 16 + 8 * e, static_cast<std::uint32_t>(e), 4);
        put(out, 16 + 8 * e + 4, static_cast<std::uint32_t>(out.size()), 4);
        const std::vector<ShapeItem>& items = mEntries[e];
        std::size_t previous = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const ShapeItem& item = items[i];
            out.resize(AlignItem(out.size()), 0);
            const std::size_t at = out.size();
            if (i > 0) {
                // The link is the distance between the two headers, held in the 3 bytes after the
                // type byte; the last item's stays 0.
                put(out, previous + 1, static_cast<std::uint32_t>(at - previous), 3);
            }
            previous = at;
            out.resize(at + 16, 0);
            out[at] = item.type;
            PatchBe(out, at + 4, item.width, 2);
            PatchBe(out, at + 6, item.height, 2);
            PatchBe(out, at + 12, item.lastWord, 4);
            for (const std::vector<std::uint8_t>& block : item.blocks) {
                out.resize(Align16(out.size()), 0);
                out.insert(out.end(), block.begin(), block.end());
            }
            out.resize(Align16(out.size()), 0);
        }
    }
    PatchBe(out, 4, static_cast<std::uint32_t>(out.size()), 4);
    return out;
}

}  // namespace Tools
